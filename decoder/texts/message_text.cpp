// Message texts of zeptdl_get_msg_str: the columns made from the message record itself (times,
// observation point, origin, operation, address, data, trace state, symbols, the comments of most
// message types, CPU and bus status) and the program-trace listing protocol; the comments of
// program-trace, data-access and trigger-bus messages come from the renderer's message comments.
#include "message_text.h"

#include <cstring>

#include "arti_context.h"
#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/opoint_helpers.h"
#include "config_model/catalogue/trigger_bus_names.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/texts/value_texts.h"
#include "decoder/message_list.h"
#include "text_format.h"

// The column must be a char array, because sizeof supplies its capacity; a pointer column would
// pass the pointer's size instead.
#define PUT(column, ...) put_text(column, sizeof(column), __VA_ARGS__)
#define APPEND(column, ...) append_text(column, sizeof(column), __VA_ARGS__)

namespace zept {
namespace {

// Every cleared column points at this one static literal, so a caller never gets a null pointer
// for a column that this renderer did not fill.
constexpr const char* empty_text = "";

// Option bits.
constexpr uint32_t mso_basic = ZEPTDL_MSO_BASIC;
constexpr uint32_t mso_symbol = ZEPTDL_MSO_SYMBOL;
constexpr uint32_t mso_comment = ZEPTDL_MSO_COMMENT;
// Selects the multi-line listing form; format_ptu_comment uses it only when mso_comment is also
// set.
constexpr uint32_t mso_multiline = 8;
constexpr uint32_t mso_advanced = ZEPTDL_MSO_ADVANCED;
constexpr uint32_t mso_tdr = ZEPTDL_MSO_TDR;

// Resets all 18 text pointers of the output to the empty text; `index` is not among them, so
// render sets it separately.
void clear_msg_str(zeptdl_msg_str_st& out) {
    const char** fields[] = {&out.time_a,       &out.time_r,      &out.ticks,         &out.opoint,
                             &out.origin,       &out.operation,   &out.addr,          &out.data,
                             &out.trace_state,  &out.symbol,      &out.symbol_offset, &out.comment,
                             &out.stream_state, &out.cft,         &out.tdr_msg,       &out.tdr_addr,
                             &out.tdr_len,      &out.tdr_msg_head};
    for (const char** f : fields) *f = empty_text;
}

// Hexadecimal text of a data value by its byte count.
void format_value_by_width(char* text, size_t size, uint64_t value, uint32_t bytes) {
    // Widths of up to 4 bytes print only the low 32 bits. For example, 2 bytes of 0x1234 gives
    // "1234", and 3 bytes of 0x1234 gives "00001234". A width of 0 takes the 2-digit branch.
    const uint32_t low = static_cast<uint32_t>(value);
    if (bytes <= 1)
        put_text(text, size, "%2.2X", low);
    else if (bytes == 2)
        put_text(text, size, "%4.4X", low);
    else if (bytes <= 4)
        put_text(text, size, "%8.8X", low);
    else if (bytes <= 8)
        put_text(text, size, "%16.16llX", static_cast<unsigned long long>(value));
    else
        put_text(text, size, "?%X (%u)?", low, bytes);
}

const char* k3g_unit(uint32_t s) {
    switch (s) {
        case 0: return "D";
        case 1: return "DS";
        case 2: return "IIM";
        case 3: return "D";
        case 4: return "P";
        default: return "??";
    }
}

// Without a device descriptor the count is 0, so format_operation never uses the two-module names.
uint32_t cpu_blocks_of(const MessageList& list) {
    return list.descriptor() != nullptr ? list.descriptor()->num_cpu_blocks : 0;
}

// Interrupt level of a CPU status word.
uint32_t isr_level(uint32_t generation, uint32_t value) {
    if (generation == 1) return (value >> 3) & 1;
    if (generation == 2) return (value >> 11) & 0xF;
    return value & 0xF;
}

}  // namespace

void bus_master_name(uint32_t generation, uint32_t sideband, uint32_t sideband_bits, uint8_t opoint,
                     char* text, size_t size) {
    // The text starts out empty, so a master that no branch names leaves an empty string.
    text[0] = '\0';
    if (generation == 1 || generation == 2) {
        // Generations 1 and 2 keep the master in bits 1..4 and the sub-field from bit 5 up. For
        // example, generation 1 with sideband 0x104 gives m=2 and s=8, which names "CPU1.DS".
        const uint32_t m = (sideband >> 1) & 0xF;
        const uint32_t s = generation == 1 ? (sideband >> 5) & 0x1F : (sideband >> 5) & 0x7F;
        // A master counts as a CPU only with sub-field 0, 8 or 16. Any other sub-field falls
        // through to the branches below and usually ends in the generic "M%u.SC%u" form.
        const uint32_t cpu_masters = generation == 1 ? 3 : 6;
        if (m == 0) {
            put_text(text, size, "CBS");
        } else if (m <= cpu_masters && (s == 0 || s == 8 || s == 16)) {
            put_text(text, size,
                     s == 0   ? "CPU%d.D"
                     : s == 8 ? "CPU%d.DS"
                              : "CPU%d.P",
                     static_cast<int>(m - 1));
        } else if (m == 7) {
            if (generation == 1)
                put_text(text, size, "AMU");
            else
                put_text(text, size, "AMU%u", s);
        } else if (m >= 8 && m <= 11) {
            if (generation == 1)
                put_text(text, size, "DMA.RP%d.C%u", static_cast<int>(m - 8), s);
            else
                put_text(text, size, "DMA.C%u", s);
        } else if (m == 12) {
            if (generation == 1)
                put_text(text, size, "HSSL");
            else
                put_text(text, size, "HSSL%u", s);
        } else if (m == 13) {
            put_text(text, size, "GETH");
        } else if (m == 15 && generation == 2) {
            put_text(text, size, "HSM");
        } else {
            put_text(text, size, "M%u.SC%u", m, s);
        }
        // Returning here keeps the V/P suffix of generation 3 off the names of generations 1 and
        // 2.
        return;
    }
    // Any generation other than 1, 2 or 3 gets no name.
    if (generation != 3) return;
    // Generation 3 keeps the master in bits 1..5, the sub-field in bits 6..12, V in bits 13..15
    // and P in bits 16..18.
    const uint32_t m = (sideband >> 1) & 0x1F;
    const uint32_t s = (sideband >> 6) & 0x7F;
    const uint32_t v = (sideband >> 13) & 0x7;
    const uint32_t p = (sideband >> 16) & 0x7;
    switch (m) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: put_text(text, size, "CPU%u.%s", m, k3g_unit(s)); break;
        case 6: put_text(text, size, "CPUcs.%s", k3g_unit(s)); break;
        case 8:
        case 9:
            if (opoint < 191)
                put_text(text, size, "DMA%d.C%u", static_cast<int>(m - 8), s);
            else
                put_text(text, size, "DMA%d", static_cast<int>(m - 8));
            break;
        case 12: put_text(text, size, "HSSL%u", s); break;
        case 13: put_text(text, size, "GETH.C%u", s); break;
        case 14: put_text(text, size, "DRE.T%u", s); break;
        // Sub-fields that are not listed leave the name empty, yet the V/P suffix below is still
        // appended.
        case 15:
            if (s == 0)
                put_text(text, size, "CBS");
            else if (s == 1)
                put_text(text, size, "IOCE");
            else if (s == 4)
                put_text(text, size, "OTGB");
            break;
        case 20:
            if (s == 0)
                put_text(text, size, "PPU.CBU");
            else if (s == 1)
                put_text(text, size, "PPU.STU");
            else if (s == 2)
                put_text(text, size, "PPU.IIM");
            else if (s == 4)
                put_text(text, size, "PPU.RTT");
            break;
        case 25: put_text(text, size, "SDMMC"); break;
        case 26: put_text(text, size, "XSPI"); break;
        case 27:
            if (s == 0)
                put_text(text, size, "GTM");
            else if (s == 4)
                put_text(text, size, "GTM.OTGBM");
            break;
        case 29: put_text(text, size, "PCIE"); break;
        case 30: put_text(text, size, "TRIF"); break;
        default: break;
    }
    // The suffix depends on how many sideband bits are valid. With 19 bits and a nonzero P, both
    // fields are shown (for example " V2 P1"); with 16 or more bits, only V is shown; below 16
    // bits, nothing is added.
    if (sideband_bits == 19 && p != 0)
        append_text(text, size, " V%u P%u", v, p);
    else if (sideband_bits >= 16)
        append_text(text, size, " V%u", v);
}

uint32_t MessageTextRenderer::render(const MessageTextSources& src, const zeptdl_msg_st* msg,
                                     uint32_t mso, uint32_t line, zeptdl_msg_str_st* out) {
    // A null message, output or list returns 0, and no field of the output is written.
    if (msg == nullptr || out == nullptr || src.list == nullptr) return 0;
    const zeptdl_msg_st& m = *msg;

    // The watch state is reset on every call, so a message that is not a watch message never sees
    // the trigger of an earlier one.
    trigger_ = nullptr;
    watch_index_ = 0;
    watch_multi_ = false;
    if (m.msg_type == ZCTRL_MT_WATCH) {
        const uint32_t mask = m.mt_watch.watchpoints;
        // 238 marks that none of the low 16 bits is set.
        watch_index_ = 238;
        for (uint32_t b = 0; b < 16; ++b) {
            if (mask & (1u << b)) {
                watch_index_ = b;
                break;
            }
        }
        // The flag is set for an empty low half and for any mask that is not exactly the single
        // found bit. For example, 0x0A gives index 1 and is multi, and 0x10001 is multi because of
        // bit 16.
        watch_multi_ = watch_index_ == 238 || mask != (1u << watch_index_);
        // The trigger is looked up by observation point and lowest index, and only when a
        // configuration object is present.
        if (src.config != nullptr) trigger_ = src.config->get_trigger_info(m.opoint, watch_index_);
    }

    // The index is written before clearing because clear_msg_str does not touch it.
    out->index = m.index;
    clear_msg_str(*out);
    // The order matters here. format_origin reads the opoint column that format_basic sets, and
    // format_comment then overwrites columns that the earlier steps filled, such as operation,
    // addr, symbol and symbol_offset.
    if (mso & mso_basic) format_basic(src, m, *out);
    if (mso & mso_symbol) format_symbols(src, m, mso, *out);
    uint32_t count = 1;
    bool record_formatted = false;
    if (mso & mso_comment) count = format_comment(src, m, mso, line, *out, record_formatted);
    // These record columns belong to this message only when a format_msg call ran during this
    // call; otherwise record_ still holds the previous message.
    if ((mso & mso_advanced) && record_formatted) {
        out->stream_state = record_.stream_state;
        out->cft = record_.cft;
    }
    if (mso & mso_tdr) {
        // The columns are zeroed before the callback so that nothing from the previous message's
        // raw view is left behind.
        std::memset(&tdr_, 0, sizeof tdr_);
        if (src.tdr_columns != nullptr) src.tdr_columns(src.tdr_context, m.index, tdr_);
        out->tdr_msg = tdr_.tdr_msg;
        out->tdr_addr = tdr_.tdr_addr;
        out->tdr_len = tdr_.tdr_len;
        out->tdr_msg_head = tdr_.tdr_msg_head;
        // This makes record_ hold this message's ticks even when no comment was requested.
        if (!record_formatted) comments_.format_msg(*src.list, m.index, record_, nullptr, nullptr);
        // A non-empty raw delta replaces the ticks column; for example, ticks "12" becomes "12
        // tdr".
        if (record_.ticks[0] != '\0') {
            PUT(raw_delta_, "%s tdr", record_.ticks);
            out->ticks = raw_delta_;
        }
    }
    return count;
}

void MessageTextRenderer::format_times(const MessageTextSources& src, const zeptdl_msg_st& m,
                                       zeptdl_msg_str_st& out) {
    const int64_t t = m.time_r;
    // A negative time means the message has none, and every time column stays empty.
    if (t < 0) return;
    const MessageList& list = *src.list;
    // The previous output message; for the first one of a buffer that continues a stream, the
    // last one of the earlier buffers.
    int64_t p = list.post_processor().time_before_first();
    if (m.index > 0) {
        const int32_t r = list.raw_index(m.index - 1);
        p = r >= 0 ? list.flow()[r].time_r : -1;
    }
    // Ticks appear only when the time is strictly later than the previous one; for example, 100
    // then 130 gives "30", and equal times give nothing.
    if (p >= 0 && t > p) {
        PUT(ticks_, "%lld", static_cast<long long>(t - p));
        out.ticks = ticks_;
    }
    // Relative to the message that triggered recording, in this buffer or an earlier one.
    const int64_t base = list.post_processor().time_base();
    // The value is printed signed, so a message before the base shows a negative relative time.
    PUT(time_r_, "%lld", static_cast<long long>(t - base));
    out.time_r = time_r_;

    // The clock in whole Hz. A clock that no 64-bit count of Hz holds (2^64 Hz or more, infinite)
    // gives no absolute time, as one of 1000 Hz or less, none or one that is not a number does.
    constexpr float beyond_64_bits = 18446744073709551616.0f;  // 2^64
    const float hz = src.config != nullptr ? src.config->trace_clock_hz() : 0.0f;
    const uint64_t c = hz > 0.0f && hz < beyond_64_bits ? static_cast<uint64_t>(hz) : 0;
    if (c <= 1000) return;
    // The product with 10^9, and the quotient too, can exceed 64 bits: every field comes from the
    // exact quotient (the seconds then taken as 32 bits).
    const unsigned __int128 ns =
        static_cast<unsigned __int128>(static_cast<uint64_t>(t)) * 1000000000u / c;
    PUT(time_a_, "%u.%03u.%03u.%03u", static_cast<uint32_t>(ns / 1000000000u),
        static_cast<uint32_t>((ns % 1000000000u) / 1000000u),
        static_cast<uint32_t>((ns % 1000000u) / 1000u), static_cast<uint32_t>(ns % 1000u));
    // A TSA time message shows its raw time value instead of the converted time.
    if (m.msg_type == ZCTRL_MT_TIME && m.mt_time.is_tsa)
        PUT(time_a_, "TSA %10llu", static_cast<unsigned long long>(m.mt_time.time));
    out.time_a = time_a_;
}

const char* MessageTextRenderer::otgb_origin(const zeptdl_msg_st& m) {
    const uint8_t* s = m.mt_otgb.otgb_sources;
    // The text is rebuilt only when the three source bytes differ from the last ones rendered.
    if (otgb_cached_ && std::memcmp(s, otgb_sources_, 3) == 0) return otgb_origin_;
    std::memcpy(otgb_sources_, s, 3);
    otgb_cached_ = true;
    otgb_origin_[0] = '\0';
    // Lane 2 is named only when nonzero, and the lanes are printed from 2 down to 0. Each name is
    // cut to 8 characters, so the longest text (26 characters) fits the 48-byte buffer.
    if (s[2] != 0) PUT(otgb_origin_, "%.8s ", ts16_source_name(s[2], 2));
    APPEND(otgb_origin_, "%.8s %.8s", ts16_source_name(s[1], 1), ts16_source_name(s[0], 0));
    return otgb_origin_;
}

void MessageTextRenderer::format_origin(const MessageTextSources& src, const zeptdl_msg_st& m,
                                        zeptdl_msg_str_st& out) {
    // The default origin is the opoint column, which format_basic has already set before calling
    // here.
    out.origin = out.opoint;
    switch (m.msg_type) {
        case ZCTRL_MT_DATA:
            // The count of valid sideband bits doubles as the bit count that decides the V/P
            // suffix.
            if (m.mt_data.sideband_valid != 0) {
                bus_master_name(src.list->generation(), m.mt_data.sideband,
                                m.mt_data.sideband_valid, m.opoint, origin_, sizeof origin_);
                out.origin = origin_;
            } else if (!is_cpu_trace_opoint(m.opoint) && !(m.opoint >= 144 && m.opoint <= 154)) {
                out.origin = empty_text;
            }
            break;
        case ZCTRL_MT_OTGB: out.origin = otgb_origin(m); break;
        case ZCTRL_MT_TIME: out.origin = "ZEPT Time"; break;
        case ZCTRL_MT_COUNTER: out.origin = "ZEPT Counter"; break;
        case ZCTRL_MT_PTU:
        case ZCTRL_MT_STATUS: {
            const uint8_t vm = m.msg_type == ZCTRL_MT_PTU ? m.mt_ptu.vm : m.mt_status.vm;
            // A VM of 255 keeps the plain opoint label; any other value appends it, as in "<label>
            // V3".
            if (vm != 255) {
                PUT(origin_, "%s V%u", out.opoint, vm);
                out.origin = origin_;
            }
            break;
        }
        default: break;
    }
}

void MessageTextRenderer::format_operation(const MessageTextSources& src, const zeptdl_msg_st& m,
                                           zeptdl_msg_str_st& out) {
    operation_[0] = '\0';
    // The module number comes from the bits of the channel above bit 5.
    const uint32_t channel = m.channel >> 6;
    // More than four CPU blocks makes end-of-trace and ZEPT watch texts name the module.
    const bool two_modules = cpu_blocks_of(*src.list) > 4;
    switch (m.msg_type) {
        case ZCTRL_MT_ENDOFTRACE:
            if (two_modules)
                PUT(operation_, "EOT ZEPT%u", channel);
            else
                PUT(operation_, "EndOfTrace");
            break;
        case ZCTRL_MT_IFTG: PUT(operation_, "IFTG TB%u", m.mt_iftg.tb); break;
        case ZCTRL_MT_ERROR_MSG_FIFO: PUT(operation_, "ERR msg"); break;
        case ZCTRL_MT_ERROR_MSG_FIFO_PTU: PUT(operation_, "IP ERR msg"); break;
        case ZCTRL_MT_ERROR_MSG_OTHER: PUT(operation_, "ERR other"); break;
        case ZCTRL_MT_DATA: {
            // An r_not_w of 0 gives W, 1 gives R, and any other value gives no direction.
            const char* dir = m.mt_data.r_not_w == 0 ? "W" : m.mt_data.r_not_w == 1 ? "R" : "";
            const int bits = m.mt_data.num_bytes * 8;
            // Privilege (bit 0 of the sideband) is shown only for points that are not CPU trace
            // points and only with a valid sideband; for example, "R32 SV".
            if (m.mt_data.sideband_valid != 0 && !is_cpu_trace_opoint(m.opoint)) {
                const char* privilege = (m.mt_data.sideband & 1) ? "SV" : "U";
                if (m.mt_data.num_bytes != 0)
                    PUT(operation_, "%s%d %s", dir, bits, privilege);
                else
                    PUT(operation_, "%s %s", dir, privilege);
            }
            // This is the fallback when the privilege form wrote nothing; 4 bytes read gives
            // "R32".
            if (operation_[0] == '\0') {
                if (m.mt_data.num_bytes != 0)
                    PUT(operation_, "%s%d", dir, bits);
                else
                    PUT(operation_, "%s", dir);
            }
            break;
        }
        case ZCTRL_MT_OTGB:
            PUT(operation_, "%s", m.mt_otgb.otgb_three_lanes ? "O210" : "O10");
            break;
        case ZCTRL_MT_WATCH: {
            const uint32_t mask = m.mt_watch.watchpoints;
            const bool zept_point = m.opoint == ZCTRL_OPOINT_ZEPT && two_modules;
            // The choices are tried in this order: multi, then no trigger descriptor, then a named
            // trigger, then a ZEPT point with two modules, then a plain index.
            if (watch_multi_) {
                if (zept_point)
                    PUT(operation_, "Watch ZEPT%u multi %2.2X", channel, mask);
                else
                    PUT(operation_, "Watch multi %2.2X", mask);
            } else if (trigger_ == nullptr) {
                PUT(operation_, "Watch %s %u", opoint_label(m.opoint), watch_index_);
            } else if (trigger_->name != nullptr) {
                PUT(operation_, "%s", trigger_->name);
            } else if (zept_point) {
                PUT(operation_, "Watch ZEPT%u %u", channel, watch_index_);
            } else {
                PUT(operation_, "Watch %u", watch_index_);
            }
            // The text is cut to 23 characters, so a long trigger name shows only its start.
            operation_[23] = '\0';
            break;
        }
        case ZCTRL_MT_COUNTER:
            PUT(operation_, "Counter %u", m.mt_counter.index);
            operation_[23] = '\0';
            break;
        case ZCTRL_MT_TIME:
            PUT(operation_, "%s", m.mt_time.is_tsa ? "Time absolute" : "Time stamp");
            break;
        case ZCTRL_MT_STATUS: PUT(operation_, "STATE"); break;
        case ZCTRL_MT_PTU:
            // Subtype 0 gives "IPx", and subtypes that are not listed leave the operation empty.
            switch (m.mt_ptu.subtype) {
                case 0: PUT(operation_, "IPx"); break;
                case ZCTRL_MSTP_SEQUENCE: PUT(operation_, "IP"); break;
                case ZCTRL_MSTP_CFT_CALL: PUT(operation_, "IP CALL"); break;
                case ZCTRL_MSTP_CFT_RET: PUT(operation_, "IP RET"); break;
                case ZCTRL_MSTP_CFT_SAMPLE: PUT(operation_, "IP"); break;
                default: break;
            }
            break;
        default: break;
    }
    out.operation = operation_;
}

void MessageTextRenderer::format_basic(const MessageTextSources& src, const zeptdl_msg_st& m,
                                       zeptdl_msg_str_st& out) {
    const MessageList& list = *src.list;
    format_times(src, m, out);
    // Opoint 0 keeps the empty label, and format_origin copies whatever this line leaves.
    if (m.opoint != 0) out.opoint = opoint_label(m.opoint);
    format_origin(src, m, out);
    format_operation(src, m, out);

    addr_[0] = '\0';
    data_[0] = '\0';
    // The addr column always points at addr_, even when empty, while data stays on the shared
    // empty text unless a branch fills it.
    out.addr = addr_;
    switch (m.msg_type) {
        // OTGB messages are read through the mt_data fields as well.
        case ZCTRL_MT_DATA:
        case ZCTRL_MT_OTGB:
            if (m.mt_data.addr_valid) {
                // OTGB points print the address without padding, and every other point pads it to
                // 8 digits.
                if (m.opoint == ZCTRL_OPOINT_OTGB || m.opoint == ZCTRL_OPOINT_OTGBM)
                    PUT(addr_, "%X", m.mt_data.addr);
                else
                    PUT(addr_, "%8.8X", m.mt_data.addr);
            }
            if (m.mt_data.num_bytes != 0) {
                format_value_by_width(data_, sizeof data_, m.mt_data.data, m.mt_data.num_bytes);
                out.data = data_;
            }
            break;
        case ZCTRL_MT_PTU:
            // Sequence messages show the last address. Other nonzero subtypes show the first
            // address, and only when it is nonzero.
            if (m.mt_ptu.subtype == ZCTRL_MSTP_SEQUENCE)
                PUT(addr_, "%8.8X", m.mt_ptu.mstp_sequence.last);
            else if (m.mt_ptu.subtype != 0 && m.mt_ptu.mstp_sequence.first != 0)
                PUT(addr_, "%8.8X", m.mt_ptu.mstp_sequence.first);
            break;
        case ZCTRL_MT_STATUS:
            // Generations 1 and 2 print the status word with 4 digits; later generations print 8.
            if (list.generation() == 1 || list.generation() == 2)
                PUT(data_, "%4.4X", m.mt_status.value);
            else
                PUT(data_, "%8.8X", m.mt_status.value);
            out.data = data_;
            break;
        case ZCTRL_MT_COUNTER:
            // The counter prints at least 4 digits and grows wider for larger values.
            PUT(data_, "%4.4X", static_cast<uint32_t>(m.mt_counter.value));
            out.data = data_;
            break;
        default: break;
    }

    switch (m.msg_type) {
        case ZCTRL_MT_WATCH:
            // IFSD takes precedence over a trigger-trace flag when both are set.
            if (m.mt_watch.ifsd)
                out.trace_state = "IFSD";
            else if (m.mt_watch.trigger_trace)
                out.trace_state = "TRIGGER TRACE";
            break;
        case ZCTRL_MT_PTU:
            if (m.mt_ptu.subtype == ZCTRL_MSTP_SEQUENCE) {
                if (m.mt_ptu.start_of_trace)
                    out.trace_state = "IP START";
                else if (m.mt_ptu.end_of_trace)
                    out.trace_state = "IP END";
            } else if (m.mt_ptu.subtype >= ZCTRL_MSTP_CFT_CALL &&
                       m.mt_ptu.subtype <= ZCTRL_MSTP_CFT_SAMPLE) {
                // The start flag takes precedence over the end flag, and with neither set the
                // state is plain "CFT".
                out.trace_state = m.mt_ptu.start_of_trace ? "CFT IP START"
                                  : m.mt_ptu.end_of_trace ? "CFT IP END"
                                                          : "CFT";
            }
            break;
        case ZCTRL_MT_IFTG: out.trace_state = "IFTG"; break;
        default: break;
    }
}

void MessageTextRenderer::format_symbols(const MessageTextSources& src, const zeptdl_msg_st& m,
                                         uint32_t mso, zeptdl_msg_str_st& out) {
    const MessageList& list = *src.list;
    CodeSource* code = list.code_source();
    if (m.msg_type == ZCTRL_MT_PTU) {
        // With the comment option, format_ptu_comment supplies the program-trace symbol, so
        // nothing is done here.
        if ((mso & mso_comment) || code == nullptr) return;
        const uint32_t a = m.mt_ptu.subtype == ZCTRL_MSTP_SEQUENCE ? m.mt_ptu.mstp_sequence.last
                                                                   : m.mt_ptu.mstp_sequence.first;
        if (m.opoint == 0 || a == 0) return;
        CodeSymbol symbol{};
        code->get_code_symbol(opoint_core_index(list.generation(), m.opoint), a, 2, symbol, nullptr,
                              nullptr);
        // A start of 0 means no symbol was found, and both symbol columns stay empty.
        if (symbol.start != 0) {
            out.symbol = symbol.name != nullptr ? symbol.name : empty_text;
            // The offset is relative to the symbol start; for example, 0x80001234 in a symbol
            // starting at 0x80001200 gives "34".
            PUT(symbol_offset_, "%X", a - symbol.start);
            out.symbol_offset = symbol_offset_;
        }
    } else if (m.msg_type == ZCTRL_MT_DATA && m.mt_data.addr_valid) {
        if (code == nullptr) return;
        // Data symbols of points that are not CPU trace points are looked up under core 0.
        const uint8_t core =
            is_cpu_trace_opoint(m.opoint) ? opoint_core_index(list.generation(), m.opoint) : 0;
        CodeSymbol symbol{};
        code->get_data_symbol(core, m.mt_data.addr, symbol);
        if (symbol.start != 0) {
            out.symbol = symbol.name != nullptr ? symbol.name : empty_text;
            // The top four bits of both values are dropped before subtracting, so 0xD0000108
            // against a start of 0x70000100 gives 8.
            const uint32_t offset = (m.mt_data.addr & 0x0FFFFFFFu) - (symbol.start & 0x0FFFFFFFu);
            symbol_offset_[0] = '\0';
            // An exact hit on a symbol of size 0 leaves the offset text empty.
            if (symbol.size != 0 || offset != 0) PUT(symbol_offset_, "%X", offset);
            out.symbol_offset = symbol_offset_;
        }
    } else if (m.msg_type == ZCTRL_MT_STATUS && is_cpu_opoint(m.opoint)) {
        // The buffer is cleared first, so a status with no level change shows an empty symbol.
        isr_[0] = '\0';
        if (m.mt_status.value_last_valid) {
            const uint32_t level = isr_level(list.generation(), m.mt_status.value);
            const uint32_t before = isr_level(list.generation(), m.mt_status.value_last);
            // A rise to level 1 (or 0) gives ISR_START and a higher level gives the nested form
            // with that level. On a fall, 0 gives ISR_END and any other level gives END_NESTED
            // with level+1; for example, 3 falling to 2 gives "ISR_END_NESTED3".
            if (level > before) {
                if (level <= 1)
                    PUT(isr_, "ISR_START");
                else
                    PUT(isr_, "ISR_START_NESTED%u", level);
            } else if (level < before) {
                if (level == 0)
                    PUT(isr_, "ISR_END");
                else
                    PUT(isr_, "ISR_END_NESTED%d", static_cast<int>(level + 1));
            }
        }
        out.symbol = isr_;
    }
}

uint32_t MessageTextRenderer::format_comment(const MessageTextSources& src, const zeptdl_msg_st& m,
                                             uint32_t mso, uint32_t line, zeptdl_msg_str_st& out,
                                             bool& record_formatted) {
    const MessageList& list = *src.list;
    switch (m.msg_type) {
        // Only program-trace messages can give more than one comment line.
        case ZCTRL_MT_PTU: return format_ptu_comment(src, m, mso, line, out, record_formatted);
        case ZCTRL_MT_STATUS: out.comment = format_status_comment(src, m); break;
        case ZCTRL_MT_WATCH:
            if (m.mt_watch.ifsd)
                out.comment = "Device suspended due to fill level of on-chip trace buffer";
            else if (trigger_ != nullptr && trigger_->text != nullptr)
                out.comment = trigger_->text;
            break;
        case ZCTRL_MT_DATA: {
            comments_.format_msg(list, m.index, record_, nullptr, nullptr);
            record_formatted = true;
            out.comment = record_.comment;
            // The record's offset replaces the one that format_symbols wrote.
            out.symbol_offset = record_.symbol_offset;
            const uint32_t sideband = m.mt_data.sideband;
            // In generation 1 a DMA master's comment lists the channel and its three aliases; for
            // example, c=5 gives "DMA C5/37/69/101". Generation 1 with a valid sideband never
            // reaches the ARTI text.
            if (list.generation() == 1 && m.mt_data.sideband_valid != 0) {
                const uint32_t master = (sideband >> 1) & 0xF;
                if (master >= 8 && master <= 11) {
                    const uint32_t c = (sideband >> 5) & 0x1F;
                    PUT(dma_, "DMA C%u/%d/%d/%d", c, static_cast<int>(c + 32),
                        static_cast<int>(c + 64), static_cast<int>(c + 96));
                    out.comment = dma_;
                }
            } else if (src.arti != nullptr) {
                // The ARTI context may replace the record's comment for an event write.
                src.arti->format_write(m, out.comment);
            }
            break;
        }
        case ZCTRL_MT_OTGB:
            comments_.format_msg(list, m.index, record_, nullptr, nullptr);
            record_formatted = true;
            out.comment = record_.comment;
            break;
        case ZCTRL_MT_TIME:
            if (m.mt_time.is_tsa) out.comment = "ZEPT TSA time stamp";
            break;
        case ZCTRL_MT_ERROR_MSG_FIFO:
            out.comment = "ZEPT message fifo overrun in observation block";
            break;
        case ZCTRL_MT_ERROR_MSG_FIFO_PTU:
            out.comment = "ZEPT message fifo overrun in observation block (PTU)";
            break;
        case ZCTRL_MT_IFTG:
            out.comment = "Trace gap due to fill level of on-chip trace buffer";
            break;
        case ZCTRL_MT_ERROR_MSG_OTHER: out.comment = "Message can't be decoded"; break;
        default: break;
    }
    return 1;
}

uint32_t MessageTextRenderer::format_ptu_comment(const MessageTextSources& src,
                                                 const zeptdl_msg_st& m, uint32_t mso,
                                                 uint32_t line, zeptdl_msg_str_st& out,
                                                 bool& record_formatted) {
    const MessageList& list = *src.list;
    // A CFT sample that ends the trace counts one line and writes no listing text.
    if (m.mt_ptu.subtype == ZCTRL_MSTP_CFT_SAMPLE && m.mt_ptu.end_of_trace) return 1;
    uint32_t c = line == 0 ? 0 : 1;
    if ((mso & (mso_comment | mso_multiline)) == (mso_comment | mso_multiline)) {
        // In the multi-line form the count enters as the line limit, and format_msg returns the
        // actual line count through it.
        c = line;
        const Listing* listing = nullptr;
        comments_.format_msg(list, m.index, record_, &c, &listing);
        record_formatted = true;
        out.operation = record_.operation;
        // When a listing is given, it supplies the address, symbol, offset and comment columns in
        // place of the record.
        if (listing != nullptr) {
            out.addr = listing->text(Listing::address);
            out.symbol = listing->text(Listing::symbol);
            out.symbol_offset = listing->text(Listing::offset);
            out.comment = listing->text(Listing::comment);
        } else {
            out.addr = record_.address;
            out.symbol = record_.symbol;
            out.symbol_offset = record_.symbol_offset;
            out.comment = record_.comment;
        }
        return c;
    }
    if (line == 0) comments_.format_msg(list, m.index, record_, &c, nullptr);
    comments_.listing_line(list, m.index, line, record_);
    record_formatted = true;
    out.operation = record_.operation;
    out.addr = record_.address;
    out.symbol = record_.symbol;
    out.symbol_offset = record_.symbol_offset;
    out.comment = record_.comment;
    if (c > 1 && line < c - 1) {
        const bool cft =
            m.mt_ptu.subtype >= ZCTRL_MSTP_CFT_CALL && m.mt_ptu.subtype <= ZCTRL_MSTP_CFT_SAMPLE;
        out.trace_state = cft ? "CFT" : empty_text;
    }
    return c;
}

const char* MessageTextRenderer::format_status_comment(const MessageTextSources& src,
                                                       const zeptdl_msg_st& m) {
    const MessageList& list = *src.list;
    status_[0] = '\0';
    const uint32_t v = m.mt_status.value;
    const uint32_t last = m.mt_status.value_last;
    const bool has_last = m.mt_status.value_last_valid != 0;
    // A flag counts as previously set only when the previous value is valid, so the "=0" texts
    // need a valid earlier value.
    auto was_set = [&](uint32_t bit) { return has_last && (last & (1u << bit)) != 0; };
    auto is_set = [&](uint32_t bit) { return (v & (1u << bit)) != 0; };
    enum { none, cpu_k12g, cpu_k3g, bus } kind = none;
    const uint32_t g = list.generation();
    if (g == 1 || g == 2) {
        if (is_cpu_opoint(m.opoint))
            kind = cpu_k12g;
        else if (m.opoint == ZCTRL_OPOINT_SPB || (m.opoint >= 240 && m.opoint <= 250))
            kind = bus;
    } else {
        if (is_cpu_opoint(m.opoint))
            kind = cpu_k3g;
        else if (m.opoint == ZCTRL_OPOINT_SPB)
            kind = list.device_profile().spb_opoint ? bus : cpu_k3g;
    }
    switch (kind) {
        case cpu_k12g: {
            // The level comes from bits 11..14 and falls back to bit 3 when those are zero; for
            // example, v=0x0088 gives "ISR=1 IEN=1".
            const uint32_t level = (v >> 11) & 0xF ? (v >> 11) & 0xF : (v >> 3) & 1;
            PUT(status_, "ISR=%u IEN=%u", level, (v >> 7) & 1);
            // A set flag is named. A flag cleared since the previous value gets "=0", and a flag
            // that stays clear adds nothing.
            if (is_set(1))
                APPEND(status_, " IDLE");
            else if (was_set(1))
                APPEND(status_, " IDLE=0");
            if (is_set(0))
                APPEND(status_, " SUS");
            else if (was_set(0))
                APPEND(status_, " SUS=0");
            if (is_set(2))
                APPEND(status_, " HALT");
            else if (was_set(2))
                APPEND(status_, " HALT=0");
            if (is_set(4)) APPEND(status_, " HBRK");
            if (is_set(5)) APPEND(status_, " SBRK");
            break;
        }
        case cpu_k3g:
            // Worked example: v=0x1013 gives "IEN=1 NESTED=3 VM=0 PRS=0 CpuStopped".
            PUT(status_, "IEN=%u NESTED=%u VM=%u PRS=%u", (v >> 4) & 1, v & 0xF, (v >> 5) & 7,
                (v >> 8) & 7);
            if (is_set(12))
                APPEND(status_, " CpuStopped");
            else if (was_set(12))
                APPEND(status_, " CpuStart");
            if (is_set(16)) APPEND(status_, " BusError");
            if (is_set(17)) APPEND(status_, " ResetRq");
            break;
        case bus:
            PUT(status_, "EI=%u SAFEEI=%u", v & 1, (v >> 8) & 1);
            if (is_set(4)) APPEND(status_, " SYSRST");
            if (is_set(5)) APPEND(status_, " APPRST");
            if (is_set(2)) APPEND(status_, " ERR");
            if (is_set(3)) APPEND(status_, " RTY");
            if (is_set(9)) APPEND(status_, " SLEEP");
            if (is_set(1)) APPEND(status_, " SUS");
            break;
        // Status words of other points get an empty, non-null comment.
        case none: break;
    }
    return status_;
}

}  // namespace zept
