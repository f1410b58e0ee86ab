// Message records: the exported zeptdl_msg_st of an output index, filled on request from the raw
// message and its flow record; the search for the next or previous message; the straight-line
// code test of the program-trace view.
#include <cstring>

#include "config_model/catalogue/opoint_helpers.h"
#include "config_model/config_object/config_regs.h"
#include "message_list.h"
#include "trace_decoding/raw_message_text.h"

namespace zept {

namespace {

// Zeroes every field and sets index to 0xFFFFFFFF, which marks a record that names no message;
// each fill starts from this state, so a view that returns early leaves the rest zero.
void clear_record(zeptdl_msg_st& msg) {
    std::memset(&msg, 0, sizeof msg);
    msg.index = 0xFFFFFFFFu;
}

// Keeps the low `size` bytes of data; any size other than 1, 2, 4 or 8 (for example 3) gives 0.
uint64_t cut_to_size(uint64_t data, uint8_t size) {
    switch (size) {
        case 1: return data & 0xFF;
        case 2: return data & 0xFFFF;
        case 4: return data & 0xFFFFFFFFu;
        case 8: return data;
        default: return 0;
    }
}

}  // namespace

// An output index without a raw index (raw_index gives -1) yields the cleared record and -1;
// otherwise the record is filled from that raw message.
int32_t MessageList::get_msg(uint32_t i, zeptdl_msg_st& msg) const {
    const int32_t r = raw_index(i);
    if (r < 0) {
        clear_record(msg);
        return -1;
    }
    fill_msg(i, static_cast<uint32_t>(r), msg);
    return static_cast<int32_t>(i);
}

void MessageList::fill_msg(uint32_t i, uint32_t r, zeptdl_msg_st& msg) const {
    clear_record(msg);
    const RawMessage& m = raw_[r];
    static const FlowRecord no_flow{};
    // The flow array may be shorter than the raw index (for example flow_capacity() 0 after a
    // failed ensure_flow_capacity), so such a message reads an all-zero flow record.
    const FlowRecord& f = r < flow_capacity() ? flow_[r] : no_flow;
    msg.index = i;
    msg.opoint = m.source;
    // The channel moves into bits 6 and up: channel 1 gives 64.
    msg.channel = static_cast<uint8_t>(m.channel * 64);
    msg.res_dbg = static_cast<uint8_t>(m.id & 0xFF);

    // -1 means no time. With time stamps in the trace, only the stamps carry a time unless deltas
    // were seen too; with deltas only, times are given only when the trace has no gaps.
    int64_t t = -1;
    if (post_.time_stamp_seen()) {
        if (m.msg_kind == raw_kind_time_stamp || post_.time_delta_seen()) t = f.time_r;
    } else if (post_.time_delta_seen() && !post_.has_gaps()) {
        t = f.time_r;
    }
    // With task-qualified time a time of 0 is reported as no time.
    if (post_.task_qualified_time() && t == 0) t = -1;
    msg.time_r = t;

    switch (raw_record_view(m.msg_kind)) {
        case RawRecordView::ignore: msg.msg_type = ZCTRL_MT_IGNORE; break;
        case RawRecordView::end_of_trace:
            // In the IFTG recording mode an end of trace is reported as an IFTG record rather than
            // an end of trace.
            msg.msg_type = recbuf_.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFTG ? ZCTRL_MT_IFTG
                                                                          : ZCTRL_MT_ENDOFTRACE;
            break;
        case RawRecordView::restart:
            msg.msg_type = ZCTRL_MT_IFTG;
            msg.mt_iftg.tb = m.channel;
            break;
        case RawRecordView::time:
            msg.msg_type = ZCTRL_MT_TIME;
            msg.mt_time.time = m.value_b;
            msg.mt_time.is_tsa = m.msg_kind == raw_kind_time_tsa ? 1 : 0;
            break;
        case RawRecordView::program: fill_ptu_view(static_cast<uint32_t>(r), msg); break;
        case RawRecordView::data: fill_data_view(static_cast<uint32_t>(r), msg); break;
        case RawRecordView::pair: fill_pair_view(static_cast<uint32_t>(r), msg); break;
        case RawRecordView::watch: fill_watch_view(i, static_cast<uint32_t>(r), msg); break;
        case RawRecordView::counter:
            msg.msg_type = ZCTRL_MT_COUNTER;
            msg.mt_counter.index = m.value_a;
            msg.mt_counter.value = m.value_b;
            break;
        case RawRecordView::status:
            msg.msg_type = ZCTRL_MT_STATUS;
            msg.mt_status.value = m.value_b;
            // The previous status value comes from the related record, which may be a carried
            // record placed behind the raw messages; without one, value_last is 0xFFFFFFFF and
            // flagged invalid.
            if (has_record(f.related)) {
                msg.mt_status.value_last = raw_[f.related].value_b;
                msg.mt_status.value_last_valid = 1;
            } else {
                msg.mt_status.value_last = 0xFFFFFFFFu;
                msg.mt_status.value_last_valid = 0;
            }
            msg.mt_status.vm = f.vm;
            break;
        case RawRecordView::fifo_overrun_program: msg.msg_type = ZCTRL_MT_ERROR_MSG_FIFO_PTU; break;
        case RawRecordView::fifo_overrun_other: msg.msg_type = ZCTRL_MT_ERROR_MSG_FIFO; break;
        case RawRecordView::other: msg.msg_type = ZCTRL_MT_ERROR_MSG_OTHER; break;
    }
}

void MessageList::fill_sideband(const RawMessage& m, zeptdl_msg_st& msg) const {
    uint32_t sideband = m.value_a;
    // The sideband counts as present when it is non-zero, or when a non-zero source has a
    // parameter set; the valid field then holds the value's width.
    const bool valid = m.value_a != 0 || (m.source != 0 && opoint_param_[m.source] != 0);
    msg.mt_data.sideband_valid = valid ? m.value_a_width : 0;
    // On devices whose profile has master bits, bits 6 and 7 are added when bits 1 to 12 of the
    // sideband are at most 12: sideband 0x5 becomes 0xC5, while 0x20 stays as it is.
    if (device_profile_->sideband_master_bits && (sideband & 0x1FFE) <= 12) sideband |= 0xC0;
    msg.mt_data.sideband = sideband;
}

void MessageList::fill_data_view(uint32_t r, zeptdl_msg_st& msg) const {
    const RawMessage& m = raw_[r];
    const uint8_t kind = m.msg_kind;
    if (raw_kind_has_data(kind)) {
        msg.mt_data.num_bytes = m.size;
        msg.mt_data.data = cut_to_size(m.data, m.size);
    }
    // Trigger-bus data carries no address or sideband; three lanes are reported when value_b is 8,
    // and the sources are read only while the list holds its configuration object.
    if (m.source == ZCTRL_OPOINT_OTGB) {
        msg.msg_type = ZCTRL_MT_OTGB;
        msg.mt_otgb.otgb_three_lanes = m.value_b == 8 ? 1 : 0;
        if (config_ != nullptr) config_->get_otgb_sources(msg.mt_otgb.otgb_sources);
        return;
    }
    msg.msg_type = ZCTRL_MT_DATA;
    if (raw_kind_has_address(kind)) {
        msg.mt_data.addr = m.value_b;
        msg.mt_data.addr_valid = 1;
    }
    msg.mt_data.r_not_w = raw_kind_is_read(kind) ? 1 : 0;
    fill_sideband(m, msg);
}

void MessageList::fill_pair_view(uint32_t r, zeptdl_msg_st& msg) const {
    const RawMessage& m = raw_[r];
    const FlowRecord& f = flow_[r];
    msg.msg_type = ZCTRL_MT_DATA;
    // A paired address message takes its data, size and direction from the related data message.
    // That message must come after r and lie below the raw count; otherwise the record stays a
    // bare data record without an address.
    if (f.flags == FLOW_PAIRED) {
        const int32_t j = f.related;
        if (j <= static_cast<int32_t>(r) || static_cast<uint32_t>(j) >= raw_count_) return;
        const RawMessage& d = raw_[j];
        msg.mt_data.addr = m.value_b;
        msg.mt_data.addr_valid = 1;
        msg.mt_data.data = d.data;
        msg.mt_data.num_bytes = d.size;
        msg.mt_data.r_not_w = d.msg_kind == raw_kind_read_data ? 1 : 0;
        fill_sideband(m, msg);
        return;
    }
    msg.mt_data.addr = m.value_b;
    msg.mt_data.addr_valid = 1;
    // 255 marks a direction that is unknown because no data message was paired.
    msg.mt_data.r_not_w = 255;
    fill_sideband(m, msg);
}

void MessageList::fill_watch_view(uint32_t i, uint32_t r, zeptdl_msg_st& msg) const {
    const RawMessage& m = raw_[r];
    msg.msg_type = ZCTRL_MT_WATCH;
    msg.mt_watch.trigger_trace =
        static_cast<int32_t>(i) == post_.trace_markers()->mi_trigger_trace ? 1 : 0;
    // A mask message carries its whole mask in value_b; any other watch message carries one bit
    // number, taken modulo 32, so a value_b of 37 gives mask 0x20.
    uint32_t mask = m.msg_kind == raw_kind_watch_mask ? m.value_b : 1u << (m.value_b % 32);
    uint32_t bit = lowest_set_bit(mask);
    uint32_t opoint = m.source;
    // The trace module's own reset trigger.
    if ((generation_ <= 2 && m.msg_class == raw_class_bus_a && bit == 2) ||
        (generation_ >= 3 && m.msg_class == raw_class_cpu && bit == 5)) {
        // The reset trigger is reported as bit 15 of observation point 16, so that the trigger
        // look-up finds it under that pair.
        opoint = 16;
        bit = 15;
        mask = 0x8000;
    }
    msg.mt_watch.watchpoints = mask;
    // The trigger look-up may replace the message's observation point; after release_config() it
    // is skipped.
    if (config_ != nullptr) {
        const TriggerInfo* t = config_->get_trigger_info(opoint, bit);
        if (t != nullptr) msg.opoint = static_cast<uint8_t>(t->opoint);
    }
    // Only a time-class message in the IFSD recording mode with bit 5 of its mask set is flagged
    // ifsd.
    msg.mt_watch.ifsd = m.msg_class == raw_class_time &&
                                recbuf_.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFSD && (mask & 0x20) != 0
                            ? 1
                            : 0;
    // When neither the message nor the trigger look-up gave an observation point, the remapped one
    // is used.
    if (msg.opoint == 0 && opoint != 0) msg.opoint = static_cast<uint8_t>(opoint);
}

void MessageList::fill_sequence(uint8_t core, uint32_t first, uint32_t last, bool continued,
                                zeptdl_msg_st& msg) const {
    msg.mt_ptu.subtype = ZCTRL_MSTP_SEQUENCE;
    // For a continued sequence, first is the address of the instruction that ended the previous
    // message, so it moves past that instruction: a 4-byte instruction at 0x100 gives 0x104.
    // Unreadable code or another size leaves first unchanged.
    if (continued && first != last) {
        // The sequence starts behind the instruction that ended the previous message.
        uint64_t code = 0, provider = 0;
        if (read_code(core, first, 4, code, provider)) {
            const int size = classifier_->decode(code);
            if (size == 2 || size == 4) first += static_cast<uint32_t>(size);
        }
    }
    msg.mt_ptu.mstp_sequence.first = first;
    msg.mt_ptu.mstp_sequence.last = last;
}

void MessageList::fill_ptu_view(uint32_t r, zeptdl_msg_st& msg) const {
    const RawMessage& m = raw_[r];
    const FlowRecord& f = flow_[r];
    msg.msg_type = ZCTRL_MT_PTU;
    // Only CPU trace observation points map to a core; every other source reads code as core 0.
    const uint8_t core =
        is_cpu_trace_opoint(m.source) ? opoint_core_index(generation_, m.source) : 0;
    msg.mt_ptu.vm = f.vm;
    const int32_t j = f.related;
    const bool has_related = has_record(j);
    // A message counts as a trace start when its related record is an end of trace (the trace
    // restarted), or when the post-processor marked r as the core's start.
    msg.mt_ptu.start_of_trace =
        (has_related && raw_[j].msg_kind == raw_kind_ip_end) || post_.is_trace_start(core, r) ? 1
                                                                                              : 0;
    msg.mt_ptu.end_of_trace = m.msg_kind == raw_kind_ip_end ? 1 : 0;
    const uint8_t kind = m.msg_kind;
    // Flow-change messages give a single sample, call or return, not a sequence.
    if (f.flags & FLOW_CFT) {
        switch (kind) {
            case raw_kind_ip:
                // A flow address worked out by the post-processor wins; when it is 0, the raw
                // address in value_b is sampled instead.
                if (f.address != 0) {
                    if (f.flow_type == ZEPTDL_FIT_CALL) {
                        msg.mt_ptu.subtype = ZCTRL_MSTP_CFT_CALL;
                        msg.mt_ptu.mstp_cft_call.source = f.address;
                        msg.mt_ptu.mstp_cft_call.target = f.target;
                    } else {
                        msg.mt_ptu.subtype = ZCTRL_MSTP_CFT_SAMPLE;
                        msg.mt_ptu.mstp_cft_sample.sample = f.address;
                    }
                } else {
                    msg.mt_ptu.subtype = ZCTRL_MSTP_CFT_SAMPLE;
                    msg.mt_ptu.mstp_cft_sample.sample = m.value_b;
                }
                break;
            case raw_kind_ip_call:
            case raw_kind_ip_return:
                msg.mt_ptu.subtype =
                    kind == raw_kind_ip_call ? ZCTRL_MSTP_CFT_CALL : ZCTRL_MSTP_CFT_RET;
                msg.mt_ptu.mstp_cft_call.target = static_cast<uint32_t>(m.data);
                msg.mt_ptu.mstp_cft_call.source = f.address != 0 ? f.address : m.value_b;
                break;
            case raw_kind_ip_end:
                msg.mt_ptu.subtype = ZCTRL_MSTP_CFT_SAMPLE;
                msg.mt_ptu.mstp_cft_sample.sample = 0;
                break;
            default: break;
        }
        return;
    }
    // A plain address message covers the code from the previous address up to its own. The start
    // is the related address message when that address is lower (continued), or the target of a
    // related increment when that target is not above c.
    if (kind == raw_kind_ip) {
        const uint32_t c = m.value_b;
        uint32_t first = 0;
        bool continued = false;
        if (has_related) {
            const RawMessage& p = raw_[j];
            if (p.msg_kind == raw_kind_ip && p.value_b < c) {
                first = p.value_b;
                continued = true;
            } else if (p.msg_kind == raw_kind_ip_increment && flow_[j].target != 0 &&
                       c >= flow_[j].target) {
                first = flow_[j].target;
            }
        }
        // The sequence keeps its start only when the code between runs straight, as judged by
        // is_linear_code; otherwise it shrinks to the single address c. For example, previous
        // 0x1000 and c 0x1010 with only direct branches between gives 0x1000 to 0x1010, with the
        // first instruction then skipped.
        if (first != 0 && c != 0 && !is_linear_code(core, first, c)) first = 0;
        // An address of 0 leaves the program-trace part without a subtype.
        if (c == 0) return;
        if (first == 0) first = c;
        if (c >= first) fill_sequence(core, first, c, continued, msg);
    } else if (kind == raw_kind_ip_end || kind == raw_kind_ip_increment) {
        const uint32_t b = f.first_address;
        const uint32_t c = f.address;
        if (b == 0 || c == 0) return;
        // The range is the one the post-processor recorded in the flow record; it is continued
        // when the related address message stands at its first address.
        const bool continued =
            c > b && has_related && raw_[j].msg_kind == raw_kind_ip && raw_[j].value_b == b;
        fill_sequence(core, b, c, continued, msg);
    }
}

int32_t MessageList::find_msg(const zeptdl_msg_st& ref, zeptdl_msg_st& out, bool forward) const {
    // A copy is taken because clearing or filling out would otherwise overwrite the search
    // criteria when out is ref.
    const zeptdl_msg_st r = ref;  // out may be ref itself
    // An index at or beyond the output count, or a backward search from 0, finds nothing.
    if (r.index >= output_count_ || (!forward && r.index == 0)) {
        clear_record(out);
        return -1;
    }
    const int64_t step = forward ? 1 : -1;
    // The loop begins at the neighbour of ref.index and moves one output index at a time; a gap in
    // the output order ends it.
    for (int64_t i = static_cast<int64_t>(r.index) + step; i >= 0 && i < output_count_; i += step) {
        const int32_t raw = raw_index(static_cast<uint32_t>(i));
        if (raw < 0) break;
        // The observation point is checked on the raw message before get_msg, so that non-matching
        // messages are not filled; the type can only be checked on the filled record.
        if (r.opoint != 0 && raw_[raw].source != r.opoint) continue;
        get_msg(static_cast<uint32_t>(i), out);
        if (r.msg_type == 0 || r.msg_type == out.msg_type) return static_cast<int32_t>(i);
    }
    clear_record(out);
    return -1;
}

bool MessageList::is_linear_code(uint8_t core, uint32_t from, uint32_t to) const {
    if (to < from) return false;
    if (to == from) return true;
    // Answers worked out before the code or symbols changed are stale.
    const uint32_t revision = code_ != nullptr ? code_->revision() : 0;
    if (revision != linear_revision_) {
        forget_linear_answers();
        linear_revision_ = revision;
    }
    // The cache is direct-mapped: one slot per hash of (from, to, core), and a new answer
    // overwrites whatever the slot held.
    const uint32_t h = (from * 0x9E3779B1u ^ to * 0x85EBCA77u ^ core) & (linear_cache_size - 1);
    LinearAnswer& cached = linear_cache_[h];
    if (cached.valid && cached.from == from && cached.to == to && cached.core == core)
        return cached.answer != 0;
    bool answer = true;
    uint32_t a = from;
    // The walk goes forward from `from`, one decoded instruction at a time, until it reaches or
    // passes `to`. An address without code (always so without a code source) or any flow
    // instruction other than a direct branch makes the answer false.
    for (int n = 0; n < 4000; ++n) {
        CodeSymbol symbol{};
        uint64_t code = 0;
        if (code_ != nullptr) code_->get_code_symbol(core, a, 4, symbol, &code, nullptr);
        if (!(symbol.flags & code_symbol_has_code)) {
            answer = false;
            break;
        }
        int type = 0, offset = 0;
        bool absolute = false, is_flow = false;
        const int size = decode_instruction(code, type, offset, absolute, is_flow);
        if (is_flow && type != ZEPTDL_FIT_BRANCH) {
            answer = false;
            break;
        }
        a += static_cast<uint32_t>(size);
        if (a >= to) break;
    }
    // An answer during which the source changed (a device read) is not kept.
    if (code_ == nullptr || code_->revision() == revision)
        cached = LinearAnswer{from, to, core, 1, static_cast<uint8_t>(answer ? 1 : 0)};
    return answer;
}

void MessageList::forget_linear_answers() const {
    // Only the valid flags are cleared; the stale entries stay in place but no longer match.
    for (uint32_t i = 0; i < linear_cache_size; ++i) linear_cache_[i].valid = 0;
}

}  // namespace zept
