// Message comments: the text columns of one message rendered from its raw message, the names and
// marks post-processing attached to its flow record, and what the program's symbols and code say
// about it (data symbols, context-save words, task states, disassembly, calls and returns).
#include "message_comments.h"

#include <cstring>

#include "config_model/catalogue/opoint_helpers.h"
#include "decoder/message_list.h"
#include "text_format.h"
#include "trace_decoding/otgb_decoder.h"
#include "trace_decoding/raw_message_text.h"

// Both macros take the capacity from sizeof, so the column must be a real array, not a pointer.
#define PUT(column, ...) put_text(column, sizeof(column), __VA_ARGS__)
#define APPEND(column, ...) append_text(column, sizeof(column), __VA_ARGS__)

namespace zept {
namespace {

// The .STDSW task-state area: the operating system writes the running, waiting, ready, suspended
// and quarantined task of each core here.
constexpr uint32_t task_state_first = 0x8FE71000u;
constexpr uint32_t task_state_end = 0x8FE710FFu;

// Truncates text to its first n characters when it is longer; used to cut an operation such as "IP
// CALL" down to "IP".
void cut_after(char* text, size_t n) {
    if (std::strlen(text) > n) text[n] = '\0';
}

}  // namespace

// Only CPU-trace observation points map to a core index; every other source looks symbols up as
// core 0.
uint8_t MessageComments::text_core(const MessageList& list, uint8_t source) {
    return is_cpu_trace_opoint(source) ? opoint_core_index(list.generation(), source) : 0;
}

void MessageComments::format_msg(const MessageList& list, uint32_t i, MessageTextRecord& rec,
                                 uint32_t* line_count, const Listing** listing) {
    Listing* building = nullptr;
    if (line_count != nullptr) {
        // A limit of 0 or above the largest becomes the largest; a limit of 1 is raised to 2.
        uint32_t limit = *line_count;
        if (limit == 0 || limit > max_listing_lines)
            limit = max_listing_lines;
        else if (limit < 2)
            limit = 2;
        // The listing is allocated by the first call that asks for one and reused afterward.
        if (listing_ == nullptr) listing_ = std::make_unique<Listing>();
        listing_->reset(limit);
        building = listing_.get();
    }
    // Zeroing leaves every column an empty string, so columns a step does not fill print as empty.
    std::memset(&rec, 0, sizeof rec);
    const int32_t r = list.raw_index(i);
    if (r < 0) {
        PUT(rec.comment, "ERROR no msg available");
    } else {
        const RawMessage& m = list.raw()[r];
        const FlowRecord& f = list.flow()[r];
        const CZeptDecoder* decoder = list.decoder(0);
        if (decoder != nullptr) {
            RawMessageColumns columns;
            // The address post-processing reconstructed replaces value_b in a copy only, so the
            // raw columns show it while the list stays unchanged.
            if (f.address != 0) {
                RawMessage copy = m;
                copy.value_b = f.address;
                format_raw_message(*decoder, copy, columns);
            } else {
                format_raw_message(*decoder, m, columns);
            }
            std::memcpy(rec.ticks, columns.ticks, sizeof rec.ticks);
            std::memcpy(rec.unit, columns.opoint, sizeof rec.unit);
            std::memcpy(rec.source, columns.origin, sizeof rec.source);
            std::memcpy(rec.data, columns.data, sizeof rec.data);
            std::memcpy(rec.operation, columns.operation, sizeof rec.operation);
            std::memcpy(rec.address, columns.addr, sizeof rec.address);
        }
        // When post-processing saw time deltas, the ticks column shows this message's delta
        // instead of the raw tick text.
        if (list.post_processor().time_delta_seen()) PUT(rec.ticks, "%u", m.time_delta);
        if (const char* name = list.post_processor().function_name(f); name != nullptr) {
            copy_text(rec.symbol, sizeof rec.symbol, name);
            put_hex(rec.symbol_offset, f.function_offset, false);
        }
        // CPU messages of the program-trace kinds (up to ip_return) go to the CFT formatting when
        // flagged as CFT, else to the plain flow formatting.
        if (m.msg_class == raw_class_cpu && m.msg_kind <= raw_kind_ip_return) {
            if (f.flags & FLOW_CFT)
                format_cft_comment(list, static_cast<uint32_t>(r), rec, building);
            else
                format_flow_comment(list, static_cast<uint32_t>(r), rec, building);
            format_stream_state(list, static_cast<uint32_t>(r), rec);
        } else {
            // Every data access but the read of data only.
            const RawRecordView view = raw_record_view(m.msg_kind);
            // Pair views always get a data comment; data views do except data reads.
            if ((view == RawRecordView::data && m.msg_kind != raw_kind_read_data) ||
                view == RawRecordView::pair)
                format_data_comment(list, static_cast<uint32_t>(r), rec);
        }
        const char* error = nullptr;
        // Marks 0 and WCED add no error text.
        switch (f.error_mark) {
            case 0:
            case WCED: break;
            case EDEM: error = "ERROR Device ELF file Mismatch (EDEM)"; break;
            case EIAA: error = "ERROR Instruction Address Alignment (EIAA)"; break;
            case EITM: error = "ERROR Instruction Type Mismatch (EITM)"; break;
            default: error = "ERROR"; break;
        }
        // The error follows an existing comment only while that comment is under 64 characters;
        // otherwise the mark is not shown.
        if (error != nullptr) {
            const size_t n = std::strlen(rec.comment);
            if (n == 0)
                PUT(rec.comment, "%s", error);
            else if (n < 64)
                APPEND(rec.comment, " %s", error);
        }
    }
    if (line_count != nullptr) {
        // At least 1, so a message without a listing still reads as one line; the record is kept
        // for listing_line.
        const uint32_t n = listing_->line_count();
        *line_count = n != 0 ? n : 1;
        kept_ = rec;
    }
    // Null when no listing was ever built or the last one has no lines.
    if (listing != nullptr)
        *listing = listing_ != nullptr && listing_->line_count() > 0 ? listing_.get() : nullptr;
}

void MessageComments::format_data_comment(const MessageList& list, uint32_t r,
                                          MessageTextRecord& rec) {
    const RawMessage& m = list.raw()[r];
    // OTGB messages are formatted wholly by the OTGB decoder; no symbol look-up is made.
    if (m.source == ZCTRL_OPOINT_OTGB) {
        if (CZeptOtgbDecoder* otgb = list.otgb_decoder(); otgb != nullptr)
            otgb->format_value(m, rec.comment, sizeof rec.comment);
        return;
    }
    const uint32_t address = m.value_b;
    CodeSymbol symbol{};
    if (CodeSource* code = list.code_source(); code != nullptr)
        code->get_data_symbol(text_core(list, m.source), address, symbol);
    const bool named = (symbol.flags & code_symbol_found) != 0 && symbol.name != nullptr;
    // The offset uses only the low 28 bits of both addresses: address 0x80001234 in a symbol
    // starting at 0xA0001200 gives 0x34.
    const uint32_t offset = named ? (address & 0x0FFFFFFFu) - (symbol.start & 0x0FFFFFFFu) : 0;
    // Data writes stop after the look-up and get no symbol columns or comment here.
    if (m.msg_kind == raw_kind_write_data) return;
    // w is the byte offset within a 64-byte block; format_csa_comment may replace it with the
    // position of the context-save word.
    uint32_t w = offset & 63u;
    if (list.flow()[r].target != 0) format_csa_comment(list, r, rec, w);
    if (address >= task_state_first && address < task_state_end) {
        format_task_state(list, r, rec);
    } else if (named) {
        PUT(rec.symbol, "%s", symbol.name);
        // The block part of the offset is kept and w replaces the low part: offset 0x47 with w =
        // 48 shows 0x70.
        if (symbol.size != 0 || offset != 0) PUT(rec.symbol_offset, "%X", (offset & ~63u) | w);
    }
}

void MessageComments::format_csa_comment(const MessageList& list, uint32_t r,
                                         MessageTextRecord& rec, uint32_t& w) {
    // The 64-byte-aligned start of the context-save area.
    const uint32_t a = list.raw()[r].value_b & ~63u;
    // The low 6 bits of the flow target select the word: 0 to 3 are saves, 16 to 19 restores; any
    // other value leaves comment and w unchanged.
    switch (list.flow()[r].target & 63u) {
        case 0:
            PUT(rec.comment, "CSA[23:16] of save at %8.8X", a);
            w = 16;
            break;
        case 1:
            PUT(rec.comment, "CSA[7:0] of save at %8.8X (lower 32 bits are PCXI)", a);
            w = 0;
            break;
        case 2:
            PUT(rec.comment, "CSA[55:48] of save at %8.8X", a);
            w = 48;
            break;
        case 3:
            PUT(rec.comment, "CSA[39:32] of save at %8.8X", a);
            w = 32;
            break;
        case 16:
            PUT(rec.comment, "CSA[23:16] of restore from %8.8X", a);
            w = 16;
            break;
        case 17:
            PUT(rec.comment, "CSA[7:0] of restore from %8.8X", a);
            w = 0;
            break;
        case 18:
            PUT(rec.comment, "CSA[7:0] update of now free CSA (lower 32 bits are PCXI)");
            w = 0;
            break;
        case 19:
            PUT(rec.comment, "CSA[39:32] of restore from %8.8X", a);
            w = 32;
            break;
        default: break;
    }
}

void MessageComments::format_task_state(const MessageList& list, uint32_t r,
                                        MessageTextRecord& rec) {
    const RawMessage& m = list.raw()[r];
    // Offset into the task-state area; names exist only for multiples of 8 up to 32, any other
    // offset gets the generic name and no comment.
    const uint32_t d = m.value_b - task_state_first;
    const char* name = ".STDSW.TASK";
    switch (d) {
        case 0: name = ".STDSW.TASK.RUNNING"; break;
        case 8: name = ".STDSW.TASK.WAITING"; break;
        case 16: name = ".STDSW.TASK.READY"; break;
        case 24: name = ".STDSW.TASK.SUSPENDED"; break;
        case 32: name = ".STDSW.TASK.QUARANTINED"; break;
        default: break;
    }
    PUT(rec.symbol, "%s", name);
    PUT(rec.symbol_offset, "%X", d);
    if (d != 0 && d != 8 && d != 16 && d != 24 && d != 32) return;

    uint8_t core = 0;
    // Messages whose class has high nibble 0xC take the core from the source; others take bits 1
    // to 4 of value_a minus 1, so value_a = 0x6 gives CPU2.
    if ((m.msg_class & 0xF0) == 0xC0)
        core = text_core(list, m.source);
    else
        core = static_cast<uint8_t>(((m.value_a >> 1) & 0xF) - 1);
    PUT(rec.comment, "CPU%u", core);
    const uint32_t bits = m.size * 8u;
    const uint32_t byte3 = static_cast<uint32_t>(m.data >> 24) & 0xFF;
    // A top byte of 128 or more marks a VM number: byte 0x82 gives " VM2".
    if ((bits == 32 || bits == 64) && byte3 >= 128)
        APPEND(rec.comment, " VM%d", static_cast<int>(byte3 - 128));
    // The task number is the low 16 bits of the written data.
    APPEND(rec.comment, " TASK%u", static_cast<uint32_t>(m.data & 0xFFFF));
    // Only 64-bit accesses carry the instruction pointer, in the upper 32 bits.
    if (bits != 64) return;

    const uint32_t ip = static_cast<uint32_t>(m.data >> 32);
    CodeSymbol symbol{};
    if (CodeSource* code = list.code_source(); code != nullptr)
        code->get_code_symbol(core, ip, 4, symbol, nullptr, nullptr);
    const size_t used = std::strlen(rec.comment);
    // Characters that can still be appended, the terminating zero kept.
    const size_t room = sizeof rec.comment - used;
    if (symbol.name == nullptr || (symbol.flags & code_symbol_found) == 0) {
        APPEND(rec.comment, " (IP %8.8X)", ip);
        return;
    }
    const size_t name_length = std::strlen(symbol.name);
    const uint32_t off = ip - symbol.start;
    // Falls back in steps: address and full name, then the name cut with "..." and no address,
    // then the address alone, then nothing.
    if (room >= name_length + 23) {
        APPEND(rec.comment, " (IP %8.8X %s+%u)", ip, symbol.name, off);
    } else if (room > 40) {
        char digits[12];
        const int n = std::snprintf(digits, sizeof digits, "%u", off);
        // " (IP " + name + "...+" + digits + ")" and the terminating zero fill the room.
        const int keep = static_cast<int>(room) - 1 - 5 - 4 - n - 1;
        APPEND(rec.comment, " (IP %.*s...+%s)", keep > 0 ? keep : 0, symbol.name, digits);
    } else if (room > 14) {
        APPEND(rec.comment, " (IP %8.8X)", ip);
    }
}

void MessageComments::format_flow_operation(const MessageList& list, uint32_t r,
                                            MessageTextRecord& rec) {
    const FlowRecord& f = list.flow()[r];
    // The merged flow type takes precedence; types 1 to 3 show "IP", 4 and 5 "IP CALL", 6 to 9 the
    // return kinds, any other leaves the operation empty.
    const uint8_t type = f.merged_flow_type != 0 ? f.merged_flow_type : f.flow_type;
    const char* op = nullptr;
    switch (type) {
        case 1:
        case 2:
        case 3: op = "IP"; break;
        case 4:
        case 5: op = "IP CALL"; break;
        case 6: op = "IP RET"; break;
        case 7: op = "IP RFE"; break;
        case 8: op = "IP RFM"; break;
        case 9: op = "IP RFH"; break;
        default: break;
    }
    if (op != nullptr) PUT(rec.operation, "%s", op);
}

void MessageComments::format_ip_line(const MessageList& list, uint32_t r, uint32_t a,
                                     MessageTextRecord& rec) {
    CodeSource* const source = list.code_source();
    // Address 0 or no code source leaves symbol and comment empty.
    if (a == 0 || source == nullptr) return;
    CodeSymbol symbol{};
    uint64_t code = 0;
    source->get_code_symbol(text_core(list, list.raw()[r].source), a, 4, symbol, &code, nullptr);
    if (symbol.name != nullptr) {
        PUT(rec.symbol, "%s", symbol.name);
        PUT(rec.symbol_offset, "%X", a - symbol.start);
    }
    // Disassembly only when the look-up delivered the instruction's code.
    if (symbol.flags & code_symbol_has_code) {
        const char* text = "";
        list.classifier().disassemble(code, text);
        PUT(rec.comment, "%s", text);
    }
}

void MessageComments::format_flow_comment(const MessageList& list, uint32_t r,
                                          MessageTextRecord& rec, Listing* listing) {
    const RawMessage& m = list.raw()[r];
    const FlowRecord& f = list.flow()[r];
    zeptdl_msg_st v{};
    list.fill_ptu_view(r, v);
    // When both flags are set, "IP END" is written last and wins.
    if (v.mt_ptu.start_of_trace) PUT(rec.flow_marker, "IP START");
    if (v.mt_ptu.end_of_trace) PUT(rec.flow_marker, "IP END");
    // Subtypes other than a sequence give bounds of 0, which means no listing.
    const uint32_t first =
        v.mt_ptu.subtype == ZCTRL_MSTP_SEQUENCE ? v.mt_ptu.mstp_sequence.first : 0;
    const uint32_t last = v.mt_ptu.subtype == ZCTRL_MSTP_SEQUENCE ? v.mt_ptu.mstp_sequence.last : 0;
    switch (m.msg_kind) {
        case raw_kind_ip:
            // Error-marked messages get no operation or comment here; format_msg adds the error
            // text.
            if (f.error_mark != 0) return;
            format_flow_operation(list, r, rec);
            // A plain IP message needs only `last` for a listing, the end and increment kinds need
            // both bounds; otherwise a single line at value_b or the flow address is shown.
            if (last != 0 && listing != nullptr)
                list_sequence_lines(list, r, first, last, *listing);
            else
                format_ip_line(list, r, m.value_b, rec);
            break;
        case raw_kind_ip_end:
        case raw_kind_ip_increment:
            if (f.error_mark != 0) return;
            format_flow_operation(list, r, rec);
            if (first != 0 && last != 0 && listing != nullptr)
                list_sequence_lines(list, r, first, last, *listing);
            else
                format_ip_line(list, r, f.address, rec);
            break;
        default: break;
    }
}

void MessageComments::format_cft_comment(const MessageList& list, uint32_t r,
                                         MessageTextRecord& rec, Listing* listing) {
    const RawMessage& m = list.raw()[r];
    const FlowRecord& f = list.flow()[r];
    if (const char* callee = list.post_processor().callee_name(f); callee != nullptr)
        PUT(rec.cft, "%s", callee);
    PUT(rec.flow_marker, "%s", (f.flags & FLOW_SHORT_CALL) ? "CFT short function call" : "CFT");
    switch (m.msg_kind) {
        case raw_kind_ip: {
            if (f.flow_type == ZEPTDL_FIT_CALL && f.error_mark == 0) {
                if (listing != nullptr) list_call_lines(list, r, rec, f.target, *listing);
                if (f.address != 0) PUT(rec.operation, "IP CALL");
            }
            // has_record guards the related index before it is read.
            const bool after_end =
                list.has_record(f.related) && list.raw()[f.related].msg_kind == raw_kind_ip_end;
            const bool first_of_core =
                list.post_processor().is_trace_start(text_core(list, m.source), r);
            // "CFT IP START" when the related record is an IP end or this is the first trace
            // message of the core.
            if (after_end || first_of_core) {
                PUT(rec.flow_marker, "CFT IP START");
                // Calls keep "IP CALL" rather than being overwritten with plain "IP".
                if (f.flow_type != ZEPTDL_FIT_CALL && f.flow_type != ZEPTDL_FIT_CALLI &&
                    f.address != 0)
                    PUT(rec.operation, "IP");
            }
            break;
        }
        case raw_kind_ip_increment: PUT(rec.address, "%X", m.value_b); break;
        case raw_kind_ip_end:
            if (f.address != 0) PUT(rec.operation, "IP");
            // An IP end in CFT mode shows no comment.
            rec.comment[0] = '\0';
            PUT(rec.flow_marker, "CFT IP END");
            break;
        case raw_kind_ip_call:
        case raw_kind_ip_return: {
            // The call or return target is the low 32 bits of the data; without a reconstructed
            // address, it is shown in the comment instead of a listing.
            const uint32_t t = static_cast<uint32_t>(m.data);
            rec.data[0] = '\0';
            if (f.address != 0) {
                PUT(rec.operation, "%s", m.msg_kind == raw_kind_ip_call ? "IP CALL" : "IP RET");
                if (listing != nullptr) list_call_lines(list, r, rec, t, *listing);
            } else if (m.msg_kind == raw_kind_ip_call) {
                PUT(rec.comment, "CALLI of %8.8X", t);
            } else {
                PUT(rec.comment, "RET to %8.8X", t);
            }
            break;
        }
        default: break;
    }
}

void MessageComments::format_stream_state(const MessageList& list, uint32_t r,
                                          MessageTextRecord& rec) {
    const RawMessage& m = list.raw()[r];
    const FlowRecord& f = list.flow()[r];
    // Only the slot whose observation point is the message's source is used; with none, the column
    // stays empty.
    for (uint32_t k = 0; k < opoint_slot_count; ++k) {
        if (list.opoint_slot(k).opoint != m.source) continue;
        const int32_t d = f.call_depth;
        // Depth is shown relative: inside an ISR to the ISR's base depth, else to the slot's
        // lowest depth, so depth 5 with lowest 2 shows "3"; depth 0 inside an ISR shows "ISR".
        if (d != 0) {
            if (f.flags & FLOW_STACK_ERROR)
                PUT(rec.stream_state, "ERR");
            else if (f.flags & FLOW_IN_ISR)
                PUT(rec.stream_state, "I %d", d - f.isr_base_depth);
            else
                PUT(rec.stream_state, "%d", d - list.post_processor().call_stack(k).min_depth);
        } else if (f.flags & FLOW_IN_ISR) {
            PUT(rec.stream_state, "ISR");
        }
        return;
    }
}

void MessageComments::listing_line(const MessageList& list, uint32_t i, uint32_t line,
                                   MessageTextRecord& out) const {
    // Starts from the kept record, so columns the listing does not replace repeat on every line.
    out = kept_;
    const uint32_t count = listing_ != nullptr ? listing_->line_count() : 0;
    if (count == 0) return;
    if (line >= count) {
        std::memset(&out, 0, sizeof out);
        return;
    }
    listing_->copy_line(Listing::address, line, out.address, sizeof out.address);
    listing_->copy_line(Listing::symbol, line, out.symbol, sizeof out.symbol);
    listing_->copy_line(Listing::offset, line, out.symbol_offset, sizeof out.symbol_offset);
    listing_->copy_line(Listing::comment, line, out.comment, sizeof out.comment);
    // `i` must be the index the listing was built for; its flow record decides how the operation
    // is cut.
    const int32_t r = list.raw_index(i);
    if (r < 0) return;
    const FlowRecord& f = list.flow()[r];
    // In CFT mode, lines after the first keep only "IP" of the operation and no call depth.
    if (f.flags & (FLOW_CFT | FLOW_SHORT_CALL)) {
        if (line > 0) {
            cut_after(out.operation, 2);
            out.stream_state[0] = '\0';
        }
        return;
    }
    const uint8_t type = f.merged_flow_type != 0 ? f.merged_flow_type : f.flow_type;
    if (type >= 4 && type <= 9 && line + 1 < count) cut_after(out.operation, 2);
}

}  // namespace zept
