// Post-processor: construction, the driver (the order of the passes), the counting and time
// passes, the ordering by time, the trace markers, the hand-over of data addresses and the error
// counters.
#include <algorithm>
#include <cstring>
#include <memory>

#include "config_model/config_object/config_regs.h"
#include "message_list.h"
#include "post_processor.h"
#include "trace_decoding/time_order.h"

namespace zept {

PostProcessor::PostProcessor(MessageList& list)
    : list_(list), carried_(new CarriedRecord[carried_capacity]()), call_stacks_(new CallStack[opoint_slot_count]())
{
    reset_carried_state();
}

PostProcessor::~PostProcessor() = default;

void PostProcessor::forget_core_walks()
{
    for (CoreWalk& w : walks_)
        w = CoreWalk{};
}

void PostProcessor::forget_output()
{
    context_count_ = 0;
    std::memset(&trace_markers_, 0xFF, sizeof trace_markers_);
    trace_markers_.num_msg = 0;
}

void PostProcessor::run(bool setup)
{
    // A decoding that sets up starts its own counters and markers, also when it has no messages.
    if (setup)
        reset_running_state();
    raw_count_ = list_.raw_count();
    if (raw_count_ == 0) {
        list_.set_output_count(0);
        return;
    }
    // The flow records are cleared by the time pass, the first pass that writes them. A run that
    // continues the stream places the carried records behind the raw messages.
    list_.ensure_flow_capacity();
    if (!setup)
        list_.grow_raw_keeping(raw_count_ + carried_capacity);
    raw_ = list_.mutable_raw();
    flow_ = list_.mutable_flow();
    output_order_ = list_.mutable_output_order();
    for (int32_t& i : last_ptu_index_)
        i = -1;
    names_.clear();

    if (!setup)
        resume_carried_state();
    index_core_records();
    count_pass();
    time_pass();
    link_status_messages();
    for (uint32_t k = 0; k < opoint_slot_count; ++k) {
        if (list_.opoint_slot(k).opoint == 0)
            continue;
        reconstruct_core_flow(k);
        hide_empty_increments(k);
        track_calls(k);
    }
    if (list_.post_processing()) {
        filter_output(setup);
        detect_context_saves();
        if (times_complete_)
            order_by_time();
    } else {
        for (uint32_t j = 0; j < raw_count_; ++j)
            output_order_[j] = j;
        list_.set_output_count(raw_count_);
    }
    trace_marker_pass();
    CodeSource* const code = list_.code_source();
    if (code != nullptr && code->collects_data_addresses())
        data_address_pass();
    ended_with_end_of_trace_ = raw_[raw_count_ - 1].msg_kind == raw_kind_end_of_trace ? 1 : 0;
    trace_markers_.num_msg = static_cast<int32_t>(list_.output_count());
    keep_carried_state();
}

void PostProcessor::reset_running_state()
{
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

void PostProcessor::index_core_records()
{
    // Each observation point's records go to the first slot that traces it (a later slot of the
    // same point is skipped by the per-core passes). Records of no slot count under slot 16, whose
    // single place (past the last record) is written again and again: the loops have no branch on
    // the record, whose class and source vary from record to record.
    constexpr uint8_t none = opoint_slot_count;
    uint8_t slot_of[256];
    std::memset(slot_of, none, sizeof slot_of);
    for (uint32_t k = 0; k < opoint_slot_count; ++k) {
        const uint8_t p = list_.opoint_slot(k).opoint;
        if (p != 0 && slot_of[p] == none)
            slot_of[p] = static_cast<uint8_t>(k);
    }
    uint32_t next[opoint_slot_count + 2] = {};
    for (uint32_t j = 0; j < raw_count_; ++j) {
        const RawMessage& m = raw_[j];
        ++next[(m.msg_class == raw_class_cpu ? slot_of[m.source] : none) + 1];
    }
    for (uint32_t k = 0; k < opoint_slot_count; ++k)
        next[k + 1] += next[k];
    std::memcpy(core_begin_, next, sizeof core_begin_);
    next[none] = raw_count_;
    for (uint32_t j = 0; j < raw_count_; ++j) {
        const RawMessage& m = raw_[j];
        const uint8_t k = m.msg_class == raw_class_cpu ? slot_of[m.source] : none;
        output_order_[next[k]] = j;
        next[k] += k != none;
    }
}

void PostProcessor::count_pass()
{
    for (uint32_t j = 0; j < raw_count_; ++j) {
        const RawMessage& m = raw_[j];
        switch (m.msg_kind) {
        case raw_kind_restart:
            ++error_counters_.ecthg;
            has_gaps_ = 1;
            break;
        case raw_kind_fifo_overrun_program: ++error_counters_.etfop; break;
        case raw_kind_fifo_overrun_other: ++error_counters_.etfo; break;
        default: break;
        }
        // A message cut off by the end of the data: its rest is missing from the trace, which
        // counts as a gap (etfo counts FIFO overruns only).
        if (m.msg_class == raw_class_error && m.id == raw_id_incomplete_message)
            ++error_counters_.ecthg;
        if (m.time_delta != 0)
            time_delta_seen_ = 1;
    }
}

void PostProcessor::time_pass()
{
    // In the task-qualified time mode the switch goes on from the previous buffer.
    bool timing = timing_on_ != 0;
    times_complete_ = 1;
    for (uint32_t j = 0; j < raw_count_; ++j) {
        const RawMessage& m = raw_[j];
        FlowRecord& f = flow_[j];
        // The first write of the record in this run: every other field starts at zero.
        f = FlowRecord{};
        const uint32_t c = m.channel & 1;
        if (channel_first_[c] < 0)
            channel_first_[c] = static_cast<int32_t>(j);
        ++channel_count_[c];
        f.time_r = -1;
        int64_t& tick = channel_tick_[c];
        const bool time_unit = m.msg_class == raw_class_time;
        if (time_unit && m.msg_kind == 18) {
            time_stamp_seen_ = 1;
            const uint32_t v = m.value_b;
            if (channel_first_time_stamp_[c] < 0) {
                tick = v;
                if (v != 0)
                    channel_first_time_stamp_[c] = static_cast<int32_t>(j);
            }
            uint64_t t = static_cast<uint64_t>(tick);
            if (v < static_cast<uint32_t>(t))
                t += uint64_t{1} << 32;
            t = (t & 0xFFFFFFFF00000000ull) | v;
            tick = static_cast<int64_t>(t);
            f.time_r = tick;
        } else {
            tick += m.time_delta;
        }
        if (time_unit && m.msg_kind == 17)
            tick = 0;
        bool off_after = false;
        if (task_qualified_time_ && time_unit && m.msg_kind == 160) {
            if (m.value_b == 6)
                timing = true;
            else if (m.value_b == 7)
                off_after = true;
        }
        if (timing && time_delta_seen_)
            f.time_r = tick;
        if (off_after)
            timing = false;
        if (f.time_r < 0)
            times_complete_ = 0;
    }
    timing_on_ = timing ? 1 : 0;
}

void PostProcessor::order_by_time()
{
    // Only devices with more than four CPU observation blocks record two streams whose messages
    // interleave by time.
    if (list_.cpu_block_count() <= 4)
        return;
    const TimeOrder<FlowRecord> order(raw_, flow_);
    uint32_t* const out = output_order_;
    const uint32_t n = list_.output_count();
    // The output list is in raw order. A stream's times mostly rise, and then its messages are
    // already in time order among themselves: the two streams are merged. Otherwise (a time line
    // restarted, or a record of another channel) the whole list is sorted.
    const std::unique_ptr<uint32_t[]> streams(new uint32_t[n]);  // the two streams, one after the other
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
        for (uint32_t i = 0; i < n; ++i)
            *(raw_[out[i]].channel == 0 ? s0++ : s1++) = out[i];
        if (std::is_sorted(scratch, scratch + n0, order) && std::is_sorted(scratch + n0, scratch + n, order)) {
            std::merge(scratch, scratch + n0, scratch + n0, scratch + n, out, order);
            return;
        }
    }
    std::sort(out, out + n, order);
}

void PostProcessor::trace_marker_pass()
{
    const uint32_t output_count = list_.output_count();
    trace_markers_.num_msg = static_cast<int32_t>(output_count);
    int32_t first[2] = {-1, -1}, last[2] = {-1, -1}, first_real[2] = {-1, -1};
    const zctrl_recbuf_ctrl_st& recbuf = list_.recbuf();
    const bool circular_from_start =
        recbuf.zctrl_recbuf == ZCTRL_RECBUF_CIRCULAR && recbuf.zctrl_tritra == ZCTRL_TRITRA_START;
    CZeptConfigRegs* const config = list_.config();
    if (!circular_from_start) {
        bool trigger_found = false;
        for (uint32_t i = 0; i < output_count; ++i) {
            const RawMessage& m = raw_[output_order_[i]];
            const uint32_t c = m.channel & 1;
            const int32_t oi = static_cast<int32_t>(i);
            if (first[c] < 0)
                first[c] = oi;
            last[c] = oi;
            if (first_real[c] < 0 && m.msg_kind != 18 && m.msg_kind != raw_kind_end_of_trace)
                first_real[c] = oi;
            if (trigger_found || config == nullptr || (m.msg_kind != 160 && m.msg_kind != 161))
                continue;
            zeptdl_msg_st msg;
            list_.get_msg(i, msg);
            for (uint32_t bit = 0; bit < 16 && !trigger_found; ++bit) {
                if (!(msg.mt_watch.watchpoints & (1u << bit)))
                    continue;
                const TriggerInfo* t = config->get_trigger_info(msg.opoint, bit);
                if (t != nullptr && (t->rec_trigger & 1)) {
                    trace_markers_.mi_trigger_trace = oi;
                    trigger_found = true;
                }
            }
        }
    }
    if (list_.post_processing() && list_.cpu_block_count() > 4) {
        const int64_t count = output_count;
        int64_t start = -1, end = count - 1;
        for (uint32_t c = 0; c < channel_count_max; ++c) {
            if (first_real[c] < 0)
                continue;
            start = std::max<int64_t>(start, first[c]);
            if (last[c] > 0)
                end = std::min<int64_t>(end, last[c]);
        }
        if (end >= 0 && end + 1 < count && raw_[output_order_[end]].msg_kind == raw_kind_skip && end > count - 10 &&
            raw_[output_order_[count - 1]].msg_kind == raw_kind_skip)
            end = count - 1;
        trace_markers_.mi_all_zept_start = static_cast<int32_t>(start);
        trace_markers_.mi_all_zept_end = static_cast<int32_t>(end);
    }
}

void PostProcessor::data_address_pass()
{
    CodeSource* const code = list_.code_source();
    for (uint32_t j = 0; j < raw_count_; ++j) {
        const RawMessage& m = raw_[j];
        switch (m.msg_kind) {
        case 129:
        case 131:
        case 133:
        case 135:
        case 136:
            if (m.source != ZCTRL_OPOINT_OTGB)
                code->record_data_access(m.value_b);
            break;
        default: break;
        }
    }
}

const zeptdl_error_counter_st* PostProcessor::get_error_counter()
{
    zeptdl_error_counter_st& e = error_counters_;
    e.sum_of_all = e.wced + e.eiaa + e.eitm + e.edem + e.etfo + e.etfop + e.ecthg;
    return &e;
}

}  // namespace zept
