// Output filter, context-save detection and trace markers: hides messages that carry nothing new
// or nothing usable, pairs address-only data messages with the data message that completes them,
// writes the output list, marks the bursts of data accesses with which a core saves or restores a
// context-save area, and finds the trace markers in the output list.
#include <algorithm>

#include "config_model/catalogue/opoint_helpers.h"
#include "config_model/config_object/config_regs.h"
#include "decoder/message_list.h"
#include "post_processor.h"

namespace zept {

namespace {

// A watch message of the time unit that reports watchpoint 5 (the trace buffer's fill level).
bool is_watch5(const RawMessage& m) {
    return m.msg_class == raw_class_time &&
           ((m.msg_kind == raw_kind_watch_number && m.value_b == 5) ||
            (m.msg_kind == raw_kind_watch_mask && (m.value_b & 0x20) != 0));
}

// The data trace of a core, whose accesses may make context-save bursts.
bool is_cpu_data_class(uint8_t c) { return c == raw_class_cpu_data_0 || c == raw_class_cpu_data_1; }

// Records after a context-save burst's first one among which its other members are looked for.
constexpr uint32_t context_save_reach = 30;

}  // namespace

PostProcessor::FilterSettings PostProcessor::filter_settings() const {
    const zctrl_recbuf_ctrl_st& recbuf = list_.recbuf();
    FilterSettings s;
    s.generation = list_.generation();
    s.ticks = list_.time_mode() == ZCTRL_TIME_R_AND_TICKS;
    s.gap_mode = recbuf.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFTG;
    s.suspend_mode = recbuf.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFSD;
    s.circular_from_start =
        recbuf.zctrl_recbuf == ZCTRL_RECBUF_CIRCULAR && recbuf.zctrl_tritra == ZCTRL_TRITRA_START;
    s.bus_ignored = list_.device_profile().bus_status_ignored_bits;
    return s;
}

void PostProcessor::hide_before_first_time_stamps(bool setup, const FilterSettings& s) {
    if (!s.ticks) return;
    // The records before each channel's first time stamp, from the channel's first record on: in
    // a later buffer of a recording only for a channel whose first record it brings (the others
    // began in an earlier buffer). A buffer that follows an end of trace in the gap mode goes on
    // from the record after it, as the whole stream does at that end of trace (see
    // hide_control_record), which the end of the earlier buffer cut off. At a channel's first
    // record the other channel may have had its first time stamp already: its records have known
    // times and stay.
    if (!setup && s.gap_mode && ended_with_end_of_trace_) hide_before_time_stamp(0);
    for (uint32_t c = 0; c < channel_count_max; ++c) {
        hide_before_time_stamp(channel_first_here_[c], true);
        if (setup && s.circular_from_start) rebase_channel_ticks(c);
    }
}

inline uint32_t PostProcessor::detect_context_save_behind(uint32_t j, uint32_t next_burst) {
    if (j <= context_save_reach) return next_burst;
    const uint32_t i = j - context_save_reach - 1;
    if (next_burst > i) return next_burst;
    return is_cpu_data_class(raw_[i].msg_class) ? detect_context_save(i) : i + 1;
}

inline void PostProcessor::hide_control_record(uint32_t j, const RawMessage& m,
                                               const FilterSettings& s) {
    if (m.msg_kind == raw_kind_skip) {
        hide_record(j);
    } else if (m.msg_kind == raw_kind_end_of_trace && s.gap_mode) {
        if (s.generation == 1 || s.generation == 2) hide_gap_repeats(j);
        if (s.ticks) hide_before_time_stamp(static_cast<int64_t>(j) + 1);
    }
}

inline void PostProcessor::hide_time_unit_record(uint32_t j, const RawMessage& m,
                                                 const FilterSettings& s) {
    // The first four records of the stream, whichever buffer brings them.
    if (stream_base_ + j <= 3) {
        if (!watch7_hidden_ && m.msg_kind == raw_kind_watch_number && m.value_b == 7) {
            hide_record(j);
            watch7_hidden_ = 1;
        }
    } else if (s.suspend_mode) {
        hide_suspend_status(j);
    }
}

inline void PostProcessor::hide_unchanged_bus_status(uint32_t j, const RawMessage& m,
                                                     const FlowRecord& f, uint32_t ignored) {
    if (f.related >= 0 && ((m.value_b ^ raw_[f.related].value_b) & ~ignored) == 0) hide_record(j);
}

inline void PostProcessor::hide_repeated_bus_address(uint32_t j, const RawMessage& m) {
    const uint8_t complete = m.msg_kind == raw_kind_write_address ? raw_kind_write : raw_kind_read;
    const uint32_t last = std::min(j + 20, raw_count_ - 1);
    for (uint32_t t = j + 1; t <= last; ++t) {
        const RawMessage& o = raw_[t];
        if (o.msg_class != m.msg_class || o.msg_kind == raw_kind_status || o.value_a != m.value_a)
            continue;
        if (o.value_b != m.value_b) break;
        if (o.msg_kind == m.msg_kind) continue;
        if (o.msg_kind == complete) hide_record(j);
        break;
    }
}

inline void PostProcessor::hide_bus_record(uint32_t j, const RawMessage& m, const FlowRecord& f,
                                           const FilterSettings& s) {
    if (m.msg_kind == raw_kind_status) {
        hide_unchanged_bus_status(j, m, f, s.bus_ignored);
    } else if ((m.msg_kind == raw_kind_write_address || m.msg_kind == raw_kind_read_address) &&
               m.msg_class == raw_class_bus_a) {
        hide_repeated_bus_address(j, m);
    }
}

inline void PostProcessor::hide_cpu_ip_record(uint32_t j, const RawMessage& m, const FlowRecord& f,
                                              const FilterSettings& s) {
    const uint32_t core =
        is_cpu_trace_opoint(m.source) ? opoint_core_index(s.generation, m.source) : 0;
    if (j < static_cast<uint32_t>(walks_[core].first_index)) {
        hide_record(j);
    } else if (m.msg_kind == raw_kind_ip_increment && m.value_b != 0 && f.related >= 0 &&
               raw_[f.related].msg_kind == raw_kind_ip && f.address == f.first_address &&
               f.address != 0) {
        // The increment only reported the flow instruction at the IP's own target.
        hide_record(j);
        flow_[f.related].merged_flow_type = f.flow_type;
    }
}

inline void PostProcessor::hide_cpu_record(uint32_t j, const RawMessage& m, const FlowRecord& f,
                                           const FilterSettings& s) {
    if (m.msg_kind == raw_kind_status) {
        if (f.related >= 0 && m.value_b == raw_[f.related].value_b) hide_record(j);
    } else if (m.msg_kind == raw_kind_ip || m.msg_kind == raw_kind_ip_end ||
               m.msg_kind == raw_kind_ip_increment) {
        hide_cpu_ip_record(j, m, f, s);
    }
}

inline void PostProcessor::pair_address_only(uint32_t j, const RawMessage& m, FlowRecord& f) {
    for (uint32_t t = j + 1; t < raw_count_; ++t) {
        const RawMessage& o = raw_[t];
        if (o.msg_class == m.msg_class && o.source == m.source) {
            if (t - j < 17 &&
                (o.msg_kind == raw_kind_write_data || o.msg_kind == raw_kind_read_data)) {
                f.related = static_cast<int32_t>(t);
                f.flags = FLOW_PAIRED;
                flow_[t].flags = FLOW_PAIRED;
            }
            return;
        }
        if (t - j >= 17 || o.time_delta != 0) return;
    }
}

inline void PostProcessor::hide_paired_data(const RawMessage& m, FlowRecord& f) {
    const uint8_t kind = m.msg_kind;
    if ((kind == raw_kind_write_data || kind == raw_kind_read_data) && f.flags == FLOW_PAIRED)
        f.flags |= FLOW_HIDDEN;
}

void PostProcessor::filter_output(bool setup, bool scan_markers) {
    const FilterSettings settings = filter_settings();
    hide_before_first_time_stamps(setup, settings);
    if (settings.generation >= 3) hide_duplicate_time_stamps();
    // A search for a repeated gap that the end of the earlier buffer cut off goes on here.
    const uint8_t gap_repeat_left = setup ? 0 : gap_repeat_left_;
    gap_repeat_left_ = 0;
    if (gap_repeat_left != 0) continue_gap_repeats(gap_repeat_left);

    uint32_t output_count = 0;
    MarkerScan markers;
    if (scan_markers) markers = start_marker_scan();
    uint32_t next_burst = 0;  // where the search for context saves goes on
    for (uint32_t j = 0; j < raw_count_; ++j) {
        next_burst = detect_context_save_behind(j, next_burst);
        const RawMessage& m = raw_[j];
        FlowRecord& f = flow_[j];
        if (!(f.flags & FLOW_HIDDEN)) {
            switch (m.msg_class) {
                case raw_class_control: hide_control_record(j, m, settings); break;
                case raw_class_missing_reference: hide_record(j); break;
                case raw_class_time: hide_time_unit_record(j, m, settings); break;
                case raw_class_bus_a:
                case raw_class_bus_b: hide_bus_record(j, m, f, settings); break;
                case raw_class_cpu: hide_cpu_record(j, m, f, settings); break;
                default: break;
            }
        }
        if (m.msg_kind == raw_kind_address_only) pair_address_only(j, m, f);
        hide_paired_data(m, f);
        if (!(f.flags & FLOW_HIDDEN)) {
            // No later step hides or moves an output message: its output index is final.
            if (markers.active) scan_marker(markers, output_count, j);
            output_order_[output_count++] = j;
        }
    }
    list_.set_output_count(output_count);
    for (uint32_t i = next_burst; i < raw_count_;)
        i = is_cpu_data_class(raw_[i].msg_class) ? detect_context_save(i) : i + 1;
    if (scan_markers) finish_marker_scan(markers);
}

void PostProcessor::hide_before_time_stamp(int64_t a, bool keep_timed) {
    if (a < 0 || a >= raw_count_) return;
    const uint32_t from = static_cast<uint32_t>(a);
    const uint32_t end = std::min(from + 40, raw_count_);
    int64_t first[2] = {-1, -1};
    int64_t last = -1;
    for (uint32_t t = from; t < end; ++t) {
        if (raw_[t].msg_kind != raw_kind_time_stamp) continue;
        const uint32_t c = raw_[t].channel & 1;
        if (first[c] < 0) first[c] = t;
        last = t;
    }
    if (keep_timed) {
        // A channel with a time stamp before the window: none of its records is dropped.
        for (uint32_t c = 0; c < channel_count_max; ++c) {
            bool timed = channel_stamped_earlier_[c];
            for (uint32_t t = 0; t < from && !timed; ++t)
                timed = raw_[t].msg_kind == raw_kind_time_stamp && (raw_[t].channel & 1) == c;
            if (timed) first[c] = -1;
        }
    }
    for (int64_t t = from; t < last; ++t) {
        const int64_t f = first[raw_[t].channel & 1];
        if (f >= 0 && t < f) drop_record(static_cast<uint32_t>(t));
    }
}

void PostProcessor::rebase_channel_ticks(uint32_t c) {
    const int32_t i = channel_first_time_stamp_[c];
    if (channel_count_[c] <= 2 || i < 1 || static_cast<uint32_t>(i) >= raw_count_) return;
    int64_t base = 0;
    for (int32_t t = i - 1; t >= 1; --t) {
        if ((raw_[t].channel & 1) == c) {
            base = std::max<int64_t>(flow_[t].time_r, 0);
            break;
        }
    }
    const int64_t delta = base + raw_[i].time_delta - flow_[i].time_r;
    for (uint32_t t = static_cast<uint32_t>(i); t < raw_count_; ++t) {
        // Records without a time keep "no time".
        if ((raw_[t].channel & 1) == c && flow_[t].time_r >= 0) flow_[t].time_r += delta;
    }
}

void PostProcessor::hide_gap_repeats(uint32_t a) {
    const uint32_t end = std::min(a + 8, raw_count_);
    for (uint32_t t = a + 1; t < end; ++t) {
        if (raw_[t].msg_kind != raw_kind_end_of_trace) {
            // Only records that repeat the gap are dropped, in a recording and in a single
            // decoding alike: the messages of a block between two gaps are trace like any other.
            // The search ends at the first.
            if (raw_[t].msg_class != raw_class_control) return;
            continue;
        }
        for (uint32_t d = a + 1; d <= t; ++d) drop_record(d);
        return;
    }
    // The records after the gap that the buffer's end cut off come with the next buffer.
    if (continuous_ && a + 8 > raw_count_)
        gap_repeat_left_ = static_cast<uint8_t>(a + 8 - raw_count_);
}

void PostProcessor::continue_gap_repeats(uint8_t left) {
    // The earlier buffers ended within the seven records after a gap, with nothing but repeats
    // of the gap after it: the `left` records still to come of the seven are looked at here.
    const uint32_t end = std::min<uint32_t>(left, raw_count_);
    for (uint32_t t = 0; t < end; ++t) {
        if (raw_[t].msg_kind == raw_kind_end_of_trace) {
            for (uint32_t d = 0; d <= t; ++d) drop_record(d);
            return;
        }
        if (raw_[t].msg_class != raw_class_control) return;
    }
    if (left > raw_count_) gap_repeat_left_ = static_cast<uint8_t>(left - raw_count_);
}

void PostProcessor::hide_duplicate_time_stamps() {
    // The stream's first 20 records, whichever buffers bring them.
    FirstTimeStamps& first = first_time_stamps_;
    if (first.done || stream_base_ >= 20) return;
    const uint32_t end = std::min<uint32_t>(20 - static_cast<uint32_t>(stream_base_), raw_count_);
    for (uint32_t t = 0; t < end; ++t) {
        const RawMessage& m = raw_[t];
        if (m.msg_kind != raw_kind_time_stamp) continue;
        if (m.value_b == 0) {
            hide_record(t);
            continue;
        }
        if (!first.seen) {
            first.seen = 1;
            first.channel = m.channel;
            first.value = m.value_b;
            continue;
        }
        if (m.channel != first.channel && m.value_b == first.value) hide_record(t);
        first.done = 1;
        return;
    }
}

void PostProcessor::hide_suspend_status(uint32_t j) {
    if (!is_watch5(raw_[j])) return;
    const uint32_t suspend = list_.module_profile().status_suspend_bit;
    uint32_t limit = 32;
    const uint32_t cpu_count = list_.cpu_count();
    for (uint32_t cpu = 0; cpu < cpu_count; ++cpu) {
        bool first = true;
        for (uint32_t t = j + 1; t < j + limit && t < raw_count_; ++t) {
            const RawMessage& o = raw_[t];
            if (is_watch5(o)) {
                limit = t - j;
                break;
            }
            if (o.msg_kind != raw_kind_status || o.source != 192 + cpu) continue;
            const int32_t rel = flow_[t].related;
            const bool suspend_change = rel >= 0 && (o.value_b ^ raw_[rel].value_b) == suspend;
            if (first) {
                first = false;
                if (!(o.value_b & suspend)) break;
                if (suspend_change) hide_record(t);
                continue;
            }
            if (suspend_change) {
                hide_record(t);
                break;
            }
        }
    }
}

int PostProcessor::csa_normalised_kind(uint32_t j) const {
    switch (raw_[j].msg_kind) {
        case raw_kind_write_address:
        case raw_kind_write: return raw_kind_write_address;
        case raw_kind_read_address:
        case raw_kind_read: return raw_kind_read_address;
        case raw_kind_address_only: {
            const FlowRecord& f = flow_[j];
            if (!(f.flags & FLOW_PAIRED) || f.related <= static_cast<int32_t>(j) ||
                static_cast<uint32_t>(f.related) >= raw_count_)
                return -1;
            const uint8_t paired = raw_[f.related].msg_kind;
            return paired == raw_kind_write_data  ? raw_kind_write_address
                   : paired == raw_kind_read_data ? raw_kind_read_address
                                                  : -1;
        }
        default: return -1;
    }
}

bool PostProcessor::csa_burst_start(uint32_t j, CsaBurst& burst) const {
    const RawMessage& m = raw_[j];
    // The address first: it rules out most data messages.
    const uint32_t low = m.value_b & 0x3F;
    if (low != 0x08 && low != 0x18) return false;
    if (!is_cpu_data_class(m.msg_class) || !raw_kind_has_address(m.msg_kind)) return false;
    const int kind = csa_normalised_kind(j);
    if (kind < 0) return false;
    const uint32_t member = low == 0x08 ? 0 : 1;
    burst = CsaBurst{};
    burst.kind = static_cast<uint8_t>(kind);
    burst.source = m.source;
    burst.members = static_cast<uint8_t>(1u << member);
    burst.frame = m.value_b & ~0x3Fu;
    burst.records[member] = j;
    return true;
}

int PostProcessor::csa_burst_member(uint32_t j, CsaBurst& burst) const {
    const RawMessage& m = raw_[j];
    if (!is_cpu_data_class(m.msg_class) || !raw_kind_has_address(m.msg_kind) ||
        m.source != burst.source)
        return 0;  // passed over
    const int kind = csa_normalised_kind(j);
    if (kind < 0) return -1;
    const uint32_t v = m.value_b;
    const uint32_t frame = burst.frame;
    int member = -1;
    if (kind == burst.kind) {
        if (v == (frame | 0x08))
            member = 0;
        else if (v == (frame | 0x18))
            member = 1;
        else if (v == (frame | 0x38))
            member = 3;
    }
    if (member < 0 && kind == raw_kind_write_address) {
        // Member 2: the third line of a save, or the write of the frame's first word during a
        // restore.
        if ((burst.kind == raw_kind_write_address && v == (frame | 0x28)) ||
            (burst.kind == raw_kind_read_address && v == frame))
            member = 2;
    }
    if (member < 0 || (burst.members & (1u << member))) return -1;
    if (member == 2 && !(burst.members & 1)) return -1;
    if (member == 3 && (burst.members & 3) != 3) return -1;
    burst.members = static_cast<uint8_t>(burst.members | (1u << member));
    burst.records[member] = j;
    return 1;
}

uint32_t PostProcessor::detect_context_save(uint32_t i) {
    CsaBurst burst;
    if (!csa_burst_start(i, burst)) return i + 1;
    uint32_t last = i;
    for (uint32_t t = i + 1; t < raw_count_ && t <= i + context_save_reach && burst.members != 0xF;
         ++t) {
        const int r = csa_burst_member(t, burst);
        if (r < 0) break;
        if (r > 0) last = t;
    }
    if (burst.members != 0xF) return i + 1;
    const uint32_t restore = burst.kind == raw_kind_read_address ? 0x10 : 0;
    for (uint32_t n = 0; n < 4; ++n) flow_[burst.records[n]].target = burst.frame | n | restore;
    return last + 1;
}

PostProcessor::MarkerScan PostProcessor::start_marker_scan() const {
    MarkerScan scan;
    const zctrl_recbuf_ctrl_st& recbuf = list_.recbuf();
    scan.active = !(recbuf.zctrl_recbuf == ZCTRL_RECBUF_CIRCULAR &&
                    recbuf.zctrl_tritra == ZCTRL_TRITRA_START);
    // Recording is triggered once: after an earlier buffer of the recording held the trigger, a
    // later watch message of a recording trigger is none.
    scan.trigger_found = trigger_seen_ != 0;
    return scan;
}

void PostProcessor::scan_trigger(MarkerScan& scan, uint32_t i, uint32_t j) {
    CZeptConfigRegs* const config = list_.config();
    if (config == nullptr) return;
    const int32_t oi = static_cast<int32_t>(i);
    zeptdl_msg_st msg;
    list_.fill_msg(i, j, msg);
    for (uint32_t bit = 0; bit < 16 && !scan.trigger_found; ++bit) {
        if (!(msg.mt_watch.watchpoints & (1u << bit))) continue;
        const TriggerInfo* t = config->get_trigger_info(msg.opoint, bit);
        if (t != nullptr && (t->rec_trigger & 1)) {
            trace_markers_.mi_trigger_trace = oi;
            scan.trigger_found = true;
        }
    }
}

int64_t PostProcessor::time_base() const {
    if (trigger_seen_earlier_) return earlier_trigger_time_base_;
    // The trigger's index counts in the recording: its first output message gives no base.
    const int32_t trigger = trace_markers_.mi_trigger_trace;
    if (trigger < 0 || outputs_before_ + static_cast<uint32_t>(trigger) < 1) return 0;
    const int32_t r = list_.raw_index(static_cast<uint32_t>(trigger));
    return r >= 0 ? list_.flow()[r].time_r : -1;
}

void PostProcessor::keep_recording_trigger() {
    if (trigger_seen_ || trace_markers_.mi_trigger_trace < 0) return;
    trigger_seen_ = 1;
    trigger_time_base_ = time_base();
}

void PostProcessor::finish_marker_scan(const MarkerScan& scan) {
    const uint32_t output_count = list_.output_count();
    trace_markers_.num_msg = static_cast<int32_t>(output_count);
    if (list_.post_processing() && list_.cpu_block_count() > 4) {
        const int64_t count = output_count;
        int64_t start = -1, end = count - 1;
        for (uint32_t c = 0; c < channel_count_max; ++c) {
            if (scan.first_real[c] < 0) continue;
            start = std::max<int64_t>(start, scan.first[c]);
            if (scan.last[c] > 0) end = std::min<int64_t>(end, scan.last[c]);
        }
        if (end >= 0 && end + 1 < count && raw_[output_order_[end]].msg_kind == raw_kind_skip &&
            end > count - 10 && raw_[output_order_[count - 1]].msg_kind == raw_kind_skip)
            end = count - 1;
        trace_markers_.mi_all_zept_start = static_cast<int32_t>(start);
        trace_markers_.mi_all_zept_end = static_cast<int32_t>(end);
    }
}

void PostProcessor::trace_marker_pass() {
    MarkerScan scan = start_marker_scan();
    if (scan.active) {
        const uint32_t output_count = list_.output_count();
        for (uint32_t i = 0; i < output_count; ++i) scan_marker(scan, i, output_order_[i]);
    }
    finish_marker_scan(scan);
}

}  // namespace zept
