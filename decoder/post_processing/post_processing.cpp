// Post-processor: construction, the driver (the order of the passes), the counting and time
// passes, the ordering by time, the trace markers, the hand-over of data addresses and the error
// counters.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "config_model/catalogue/opoint_helpers.h"
#include "config_model/config_object/config_regs.h"
#include "decoder/message_list.h"
#include "post_processor.h"
#include "trace_decoding/time_order.h"

namespace zept {

namespace {

// Writes a flow record that is zero but for its time, virtual machine, flags and related record,
// as six 8-byte stores (a record assembled field by field takes a store per field).
inline void write_cleared_flow_record(FlowRecord& out, int64_t time_r, uint8_t vm, uint16_t flags,
                                      int32_t related) {
    static_assert(offsetof(FlowRecord, time_r) == 0 && offsetof(FlowRecord, vm) == 14 &&
                  offsetof(FlowRecord, flags) == 16 && offsetof(FlowRecord, related) == 32);
    const uint64_t words[6] = {static_cast<uint64_t>(time_r),
                               uint64_t{vm} << 48,
                               flags,
                               0,
                               static_cast<uint32_t>(related),
                               0};
    unsigned char* const p = reinterpret_cast<unsigned char*>(&out);
    for (size_t w = 0; w < 6; ++w) std::memcpy(p + 8 * w, &words[w], 8);
}

// The records of a run that count as errors or gaps.
struct ErrorRecordCounts {
    uint32_t restarts = 0;
    uint32_t overruns_program = 0;
    uint32_t overruns_other = 0;
};

// Counts a restart (a gap of the trace) or a FIFO overrun (etfo counts those of other sources than
// program trace).
inline void count_error_record(const RawMessage& m, ErrorRecordCounts& counts) {
    switch (m.msg_kind) {
        case raw_kind_restart: ++counts.restarts; break;
        case raw_kind_fifo_overrun_program: ++counts.overruns_program; break;
        case raw_kind_fifo_overrun_other: ++counts.overruns_other; break;
        default: break;
    }
}

// The time lines of the two channels during the time pass, and the records seen on them.
struct ChannelLines {
    int64_t tick[2] = {};         // per channel its ticks so far
    int32_t first[2] = {};        // per channel its first record, -1 none
    int32_t first_stamp[2] = {};  // per channel its first time stamp with a value, -1 none
    uint32_t on_channel[2] = {};  // per channel its records in this run
};

// The switches of the time pass and what it found, kept apart from the channels' arrays so that
// they stay in registers.
struct TimeSwitches {
    bool timing;        // the timing switch (task-qualified time): records get times
    const bool deltas;  // some record carries a time delta
    const bool task_qualified;
    bool complete = true;     // every record so far got a time
    bool stamp_seen = false;  // a time stamp was met
};

// A time stamp's value (the low 32 bits of the time) on channel c's time line: the first one of
// a channel sets the line; a value below the line's low bits carries into the high ones.
inline void take_time_stamp(const RawMessage& m, uint32_t j, uint32_t c, ChannelLines& lines,
                            TimeSwitches& switches) {
    int64_t& tick = lines.tick[c];
    switches.stamp_seen = true;
    const uint32_t v = m.value_b;
    if (lines.first_stamp[c] < 0) {
        tick = v;
        if (v != 0) lines.first_stamp[c] = static_cast<int32_t>(j);
    }
    uint64_t u = static_cast<uint64_t>(tick);
    if (v < static_cast<uint32_t>(u)) u += uint64_t{1} << 32;
    u = (u & 0xFFFFFFFF00000000ull) | v;
    tick = static_cast<int64_t>(u);
}

// Moves channel c's time line by a record of the time unit and gives the record's time (-1
// none): a time stamp sets the line, a TSA record restarts it at 0; in the task-qualified mode
// watch 6 switches timing on and watch 7 off after its own record.
inline int64_t time_of_time_unit_record(const RawMessage& m, uint32_t j, uint32_t c,
                                        ChannelLines& lines, TimeSwitches& switches) {
    const uint8_t kind = m.msg_kind;
    int64_t time_r = -1;
    if (kind == raw_kind_time_stamp) {
        take_time_stamp(m, j, c, lines, switches);
        time_r = lines.tick[c];
    } else {
        lines.tick[c] += m.time_delta;
    }
    if (kind == raw_kind_time_tsa) lines.tick[c] = 0;
    const bool watch = switches.task_qualified && kind == raw_kind_watch_number;
    if (watch && m.value_b == 6) switches.timing = true;
    if (switches.timing && switches.deltas) time_r = lines.tick[c];
    if (watch && m.value_b == 7) switches.timing = false;
    return time_r;
}

// The time of record j on its channel's time line (-1 none), moving the line on; counts the
// record on its channel and notes a record without time.
inline int64_t time_on_channel(const RawMessage& m, uint32_t j, ChannelLines& lines,
                               TimeSwitches& switches) {
    const uint32_t c = m.channel & 1;
    if (lines.first[c] < 0) lines.first[c] = static_cast<int32_t>(j);
    ++lines.on_channel[c];
    int64_t time_r = -1;
    if (m.msg_class != raw_class_time) {
        lines.tick[c] += m.time_delta;
        if (switches.timing && switches.deltas) time_r = lines.tick[c];
    } else {
        time_r = time_of_time_unit_record(m, j, c, lines, switches);
    }
    if (time_r < 0) switches.complete = false;
    return time_r;
}

// What the status links read and keep: per observation point its last status message (`last`),
// per core its walk (interrupt state and virtual machine).
struct StatusLinks {
    int32_t* last;
    CoreWalk* walks;
    const RawMessage* raw;
    bool gen3;
    uint32_t ignored;  // status bits of the cores that change without making the status new
    bool post_processing;
};

// The fields of a flow record that the status links set; the others are zero.
struct StatusLink {
    int32_t related = 0;
    uint16_t flags = 0;
    uint8_t vm = 0;
};

// Links record j: a status message to the previous one of its source (an end of trace below
// generation 3, or a restart, forgets them all); a core's status gives its interrupt state and
// virtual machine, and hides when nothing but ignored bits changed; every record of a core
// carries the core's virtual machine.
inline StatusLink link_status(const RawMessage& m, uint32_t j, const StatusLinks& links) {
    StatusLink link;
    const uint8_t kind = m.msg_kind;
    if ((!links.gen3 && kind == raw_kind_end_of_trace) || kind == raw_kind_restart) {
        std::fill(links.last, links.last + 256, -1);
        return link;
    }
    const bool status = kind == raw_kind_status;
    if (status) {
        link.related = links.last[m.source];
        links.last[m.source] = static_cast<int32_t>(j);
        link.vm = 255;
    }
    if (!is_cpu_trace_opoint(m.source)) return link;
    CoreWalk& walk = links.walks[m.source - 192];
    if (status) {
        if (links.gen3) {
            if (m.value_b & 0xF) link.flags |= FLOW_IN_ISR;
            walk.vm = static_cast<uint8_t>((m.value_b >> 5) & 7);
        } else if (m.value_b & 8) {
            link.flags |= FLOW_IN_ISR;
        }
        if (links.post_processing && link.related >= 0 &&
            ((m.value_b ^ links.raw[link.related].value_b) & ~links.ignored) == 0)
            link.flags |= FLOW_HIDDEN;
    }
    link.vm = walk.vm;
    return link;
}

}  // namespace

PostProcessor::PostProcessor(MessageList& list)
    : list_(list),
      carried_(new CarriedRecord[carried_capacity]()),
      call_stacks_(new CallStack[opoint_slot_count]()) {
    reset_carried_state();
}

PostProcessor::~PostProcessor() = default;

void PostProcessor::forget_core_walks() {
    for (CoreWalk& w : walks_) w = CoreWalk{};
}

void PostProcessor::forget_output() {
    context_count_ = 0;
    std::memset(&trace_markers_, 0xFF, sizeof trace_markers_);
    trace_markers_.num_msg = 0;
}

void PostProcessor::run(bool setup) {
    // A decoding that sets up starts its own counters and markers, also when it has no messages.
    if (setup) reset_running_state();
    trigger_seen_earlier_ = trigger_seen_;
    earlier_trigger_time_base_ = trigger_time_base_;
    outputs_before_ = output_base_;
    raw_count_ = list_.raw_count();
    if (raw_count_ == 0) {
        list_.set_output_count(0);
        return;
    }
    // The flow records are cleared by the time pass, the first pass that writes them. A run that
    // continues the stream places the carried records behind the raw messages.
    list_.ensure_flow_capacity();
    if (!setup) list_.grow_raw_keeping(raw_count_ + carried_capacity);
    raw_ = list_.mutable_raw();
    flow_ = list_.mutable_flow();
    output_order_ = list_.mutable_output_order();
    for (int32_t& i : last_ptu_index_) i = -1;
    names_.clear();

    if (!setup) resume_carried_state();
    // The passes over the whole raw array are memory-bound: the work of several passes is done
    // in one walk wherever the order of their effects allows.
    // The index of core records needs each core's count first when several cores trace; with
    // one core (or none) every core record goes to one list that starts at 0.
    const bool several_cores = map_core_slots();
    if (several_cores) count_core_records();
    find_time_delta();
    time_and_status_pass(several_cores);
    for (uint32_t k = 0; k < opoint_slot_count; ++k) {
        if (list_.opoint_slot(k).opoint == 0) continue;
        reconstruct_core_flow(k);
        hide_empty_increments(k);
        track_calls(k);
    }
    if (list_.post_processing()) {
        // Only devices with more than four CPU observation blocks order the output by time;
        // otherwise the output list is final as the filter writes it and the trace markers are
        // worked out on the way.
        const bool reorder = times_complete_ && list_.cpu_block_count() > 4;
        filter_output(setup, !reorder);
        if (reorder) {
            order_by_time();
            trace_marker_pass();
        }
    } else {
        for (uint32_t j = 0; j < raw_count_; ++j) output_order_[j] = j;
        list_.set_output_count(raw_count_);
        trace_marker_pass();
    }
    CodeSource* const code = list_.code_source();
    if (code != nullptr && code->collects_data_addresses()) data_address_pass();
    ended_with_end_of_trace_ = raw_[raw_count_ - 1].msg_kind == raw_kind_end_of_trace ? 1 : 0;
    trace_markers_.num_msg = static_cast<int32_t>(list_.output_count());
    keep_recording_trigger();
    keep_carried_state();
}

void PostProcessor::reset_running_state() {
    error_counters_ = zeptdl_error_counter_st{};
    std::memset(call_stacks_.get(), 0, sizeof(CallStack) * opoint_slot_count);
    time_delta_seen_ = 0;
    time_stamp_seen_ = 0;
    times_complete_ = 0;
    std::memset(&trace_markers_, 0xFF, sizeof trace_markers_);
    trace_markers_.num_msg = 0;
    channel_tick_[0] = channel_tick_[1] = 0;
    // The time mode as the configuration object has it before its registers are read again.
    CZeptConfigRegs* const config = list_.config();
    const uint32_t time_mode = config != nullptr ? config->get_mcx_time() : list_.time_mode();
    task_qualified_time_ = time_mode == ZCTRL_TIME_TASK_QUAL ? 1 : 0;
    list_.refresh_from_config();
    timing_on_ = task_qualified_time_ ? 0 : 1;
    has_gaps_ = list_.recbuf().zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFTG ? 1 : 0;
    ended_with_end_of_trace_ = 1;
    reset_carried_state();
    for (uint32_t c = 0; c < channel_count_max; ++c) {
        channel_count_[c] = 0;
        channel_first_[c] = -1;
        channel_first_time_stamp_[c] = -1;
    }
}

bool PostProcessor::map_core_slots() {
    // Each observation point's records go to the first slot that traces it (a later slot of the
    // same point is skipped by the per-core passes).
    std::memset(slot_of_, no_slot, sizeof slot_of_);
    uint32_t slots = 0;
    for (uint32_t k = 0; k < opoint_slot_count; ++k) {
        const uint8_t p = list_.opoint_slot(k).opoint;
        if (p != 0 && slot_of_[p] == no_slot) {
            slot_of_[p] = static_cast<uint8_t>(k);
            ++slots;
        }
    }
    return slots > 1;
}

void PostProcessor::count_core_records() {
    uint32_t per_slot[opoint_slot_count + 1] = {};
    const RawMessage* const raw = raw_;
    for (uint32_t j = 0; j < raw_count_; ++j) {
        const RawMessage& m = raw[j];
        ++per_slot[m.msg_class == raw_class_cpu ? slot_of_[m.source] : no_slot];
    }
    core_begin_[0] = 0;
    for (uint32_t k = 0; k < opoint_slot_count; ++k)
        core_begin_[k + 1] = core_begin_[k] + per_slot[k];
}

void PostProcessor::find_time_delta() {
    // Usually among the first records; only a trace without any time reads all of them.
    const RawMessage* const raw = raw_;
    for (uint32_t j = 0; j < raw_count_ && !time_delta_seen_; ++j) {
        if (raw[j].time_delta != 0) time_delta_seen_ = 1;
    }
}

void PostProcessor::time_and_status_pass(bool several_cores) {
    // Four things per record, each in raw order:
    // - the index of core records: the raw index goes to its core's list in the output array.
    //   Records of no core go to the single place past the last record, written again and again,
    //   so that the loop has no branch on the record;
    // - the records that count as errors or gaps (FIFO overruns, restarts);
    // - the time pass: the record's time on its channel's time line. It is the first writer of
    //   the flow record in this run: every other field starts at zero;
    // - the status links: per observation point the previous status message, and for the CPU
    //   points the interrupt state and virtual machine.
    // With one core its list starts at 0; every other slot's list is empty.
    uint32_t next[opoint_slot_count + 1];
    if (several_cores)
        std::memcpy(next, core_begin_, sizeof(uint32_t) * opoint_slot_count);
    else
        std::fill(next, next + opoint_slot_count, 0u);
    next[no_slot] = raw_count_;
    ErrorRecordCounts errors;
    // In the task-qualified time mode the timing switch goes on from the previous buffer.
    TimeSwitches switches{timing_on_ != 0, time_delta_seen_ != 0, task_qualified_time_ != 0};
    ChannelLines lines;
    for (uint32_t c = 0; c < channel_count_max; ++c) {
        lines.tick[c] = channel_tick_[c];
        lines.first[c] = channel_first_[c];
        lines.first_stamp[c] = channel_first_time_stamp_[c];
    }
    // The last status message of each source, from earlier buffers too (placed behind the raw
    // messages of this one).
    const bool gen3 = list_.generation() >= 3;
    const uint32_t ignored = list_.module_profile().status_ignored_bits;
    const StatusLinks links{status_last_, walks_, raw_, gen3, ignored, list_.post_processing()};

    // The loop stores through these: taken into locals, they are not loaded again after each store.
    const RawMessage* const raw = raw_;
    FlowRecord* const flow = flow_;
    uint32_t* const order = output_order_;
    const uint8_t* const slot_of = slot_of_;
    const uint32_t count = raw_count_;
    for (uint32_t j = 0; j < count; ++j) {
        const RawMessage& m = raw[j];
        const uint8_t k = m.msg_class == raw_class_cpu ? slot_of[m.source] : no_slot;
        order[next[k]] = j;
        next[k] += k != no_slot;
        count_error_record(m, errors);
        const int64_t time_r = time_on_channel(m, j, lines, switches);
        const StatusLink link = link_status(m, j, links);
        write_cleared_flow_record(flow[j], time_r, link.vm, link.flags, link.related);
    }

    if (!several_cores) {
        // Every list started at 0 and only one of them grew: each list begins where the ones
        // before it end.
        core_begin_[0] = 0;
        for (uint32_t k = 0; k < opoint_slot_count; ++k)
            core_begin_[k + 1] = core_begin_[k] + next[k];
    }
    error_counters_.ecthg += errors.restarts;
    error_counters_.etfop += errors.overruns_program;
    error_counters_.etfo += errors.overruns_other;
    if (errors.restarts != 0) has_gaps_ = 1;
    timing_on_ = switches.timing ? 1 : 0;
    times_complete_ = switches.complete ? 1 : 0;
    if (switches.stamp_seen) time_stamp_seen_ = 1;
    for (uint32_t c = 0; c < channel_count_max; ++c) {
        channel_tick_[c] = lines.tick[c];
        channel_first_here_[c] = channel_first_[c] < 0 ? lines.first[c] : -1;
        channel_stamped_earlier_[c] = channel_first_time_stamp_[c] >= 0;
        channel_first_[c] = lines.first[c];
        channel_first_time_stamp_[c] = lines.first_stamp[c];
        channel_count_[c] += static_cast<int32_t>(lines.on_channel[c]);
    }
}

void PostProcessor::order_by_time() {
    // Only devices with more than four CPU observation blocks record two streams whose messages
    // interleave by time.
    if (list_.cpu_block_count() <= 4) return;
    const TimeOrder<FlowRecord> order(raw_, flow_);
    uint32_t* const out = output_order_;
    const uint32_t n = list_.output_count();
    // The output list is in raw order. A stream's times mostly rise, and then its messages are
    // already in time order among themselves: the two streams are merged. Otherwise (a time line
    // restarted, or a record of another channel) the whole list is sorted.
    const std::unique_ptr<uint32_t[]> streams(
        new uint32_t[n]);  // the two streams, one after the other
    uint32_t* const scratch = streams.get();
    uint32_t n0 = 0;
    bool two_streams = true;
    for (uint32_t i = 0; i < n && two_streams; ++i) {
        const uint8_t c = raw_[out[i]].channel;
        n0 += c == 0;
        two_streams = c <= 1;
    }
    if (two_streams) {
        uint32_t* s0 = scratch;
        uint32_t* s1 = scratch + n0;
        for (uint32_t i = 0; i < n; ++i) *(raw_[out[i]].channel == 0 ? s0++ : s1++) = out[i];
        if (std::is_sorted(scratch, scratch + n0, order) &&
            std::is_sorted(scratch + n0, scratch + n, order)) {
            std::merge(scratch, scratch + n0, scratch + n0, scratch + n, out, order);
            return;
        }
    }
    std::sort(out, out + n, order);
}

void PostProcessor::data_address_pass() {
    CodeSource* const code = list_.code_source();
    for (uint32_t j = 0; j < raw_count_; ++j) {
        const RawMessage& m = raw_[j];
        if (raw_kind_has_address(m.msg_kind) && m.source != ZCTRL_OPOINT_OTGB)
            code->record_data_access(m.value_b);
    }
}

const zeptdl_error_counter_st* PostProcessor::get_error_counter() {
    zeptdl_error_counter_st& e = error_counters_;
    e.sum_of_all = e.wced + e.eiaa + e.eitm + e.edem + e.etfo + e.etfop + e.ecthg;
    return &e;
}

}  // namespace zept
