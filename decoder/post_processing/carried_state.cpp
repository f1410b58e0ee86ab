// The state that post-processing carries from one buffer of a continuous decoding to the next.
// The caller cuts the recorded stream wherever it likes; each buffer's messages must read as they
// would in the stream as a whole. The running state of the passes stays in the post-processor
// between runs; the records that a later buffer refers to (a core's previous program-trace
// message, a source's previous status message) are kept as copies and placed behind the next
// buffer's raw messages.
#include <algorithm>
#include <cstring>
#include <memory>

#include "decoder/message_list.h"
#include "post_processor.h"

namespace zept {

namespace {

constexpr uint32_t first_status_entry = opoint_slot_count;

}  // namespace

void PostProcessor::save_state_before_run(bool setup) {
    if (saved_ == nullptr) saved_ = std::make_unique<SavedState>();
    save_state(*saved_);
    saved_->setup = setup;
}

bool PostProcessor::restore_state_before_run() {
    if (saved_ == nullptr) return false;
    restore_state(*saved_);
    return saved_->setup;
}

void PostProcessor::save_state_after_run() {
    if (saved_after_ == nullptr) saved_after_ = std::make_unique<SavedState>();
    save_state(*saved_after_);
}

void PostProcessor::restore_state_after_run() {
    if (saved_after_ == nullptr) return;
    // The markers describe the output list as it stands.
    const zeptdl_trace_marker_st markers = trace_markers_;
    restore_state(*saved_after_);
    trace_markers_ = markers;
}

void PostProcessor::save_state(SavedState& s) const {
    s.has_gaps = has_gaps_;
    s.task_qualified_time = task_qualified_time_;
    s.time_stamp_seen = time_stamp_seen_;
    s.time_delta_seen = time_delta_seen_;
    s.times_complete = times_complete_;
    s.ended_with_end_of_trace = ended_with_end_of_trace_;
    s.timing_on = timing_on_;
    s.watch7_hidden = watch7_hidden_;
    s.gap_repeat_left = gap_repeat_left_;
    std::copy(std::begin(channel_count_), std::end(channel_count_), s.channel_count);
    std::copy(std::begin(channel_first_), std::end(channel_first_), s.channel_first);
    std::copy(std::begin(channel_first_time_stamp_), std::end(channel_first_time_stamp_),
              s.channel_first_time_stamp);
    std::copy(std::begin(channel_tick_), std::end(channel_tick_), s.channel_tick);
    std::copy(std::begin(status_last_), std::end(status_last_), s.status_last);
    std::copy(std::begin(walks_), std::end(walks_), s.walks);
    s.stream_base = stream_base_;
    s.time_before_first = time_before_first_;
    s.last_output_time = last_output_time_;
    s.trigger_seen = trigger_seen_;
    s.trigger_time_base = trigger_time_base_;
    s.output_base = output_base_;
    s.first_time_stamps = first_time_stamps_;
    s.error_counters = error_counters_;
    s.trace_markers = trace_markers_;
    std::copy(carried_.get(), carried_.get() + carried_capacity, s.carried.get());
    std::copy(call_stacks_.get(), call_stacks_.get() + opoint_slot_count, s.call_stacks.get());
}

void PostProcessor::restore_state(const SavedState& s) {
    has_gaps_ = s.has_gaps;
    task_qualified_time_ = s.task_qualified_time;
    time_stamp_seen_ = s.time_stamp_seen;
    time_delta_seen_ = s.time_delta_seen;
    times_complete_ = s.times_complete;
    ended_with_end_of_trace_ = s.ended_with_end_of_trace;
    timing_on_ = s.timing_on;
    watch7_hidden_ = s.watch7_hidden;
    gap_repeat_left_ = s.gap_repeat_left;
    std::copy(std::begin(s.channel_count), std::end(s.channel_count), channel_count_);
    std::copy(std::begin(s.channel_first), std::end(s.channel_first), channel_first_);
    std::copy(std::begin(s.channel_first_time_stamp), std::end(s.channel_first_time_stamp),
              channel_first_time_stamp_);
    std::copy(std::begin(s.channel_tick), std::end(s.channel_tick), channel_tick_);
    std::copy(std::begin(s.status_last), std::end(s.status_last), status_last_);
    std::copy(std::begin(s.walks), std::end(s.walks), walks_);
    stream_base_ = s.stream_base;
    time_before_first_ = s.time_before_first;
    last_output_time_ = s.last_output_time;
    trigger_seen_ = s.trigger_seen;
    trigger_time_base_ = s.trigger_time_base;
    output_base_ = s.output_base;
    first_time_stamps_ = s.first_time_stamps;
    error_counters_ = s.error_counters;
    trace_markers_ = s.trace_markers;
    std::copy(s.carried.get(), s.carried.get() + carried_capacity, carried_.get());
    std::copy(s.call_stacks.get(), s.call_stacks.get() + opoint_slot_count, call_stacks_.get());
}

void PostProcessor::reset_carried_state() {
    for (uint32_t c = 0; c < carried_capacity; ++c) carried_[c].valid = 0;
    for (CoreWalk& w : walks_) {
        w.started_earlier = 0;
        w.candidate_earlier = 0;
        w.resync = 0;
        w.in_isr = 0;
        w.brom_starts = 0;
    }
    std::fill(std::begin(status_last_), std::end(status_last_), -1);
    context_count_ = 0;
    stream_base_ = 0;
    time_before_first_ = -1;
    last_output_time_ = -1;
    trigger_seen_ = 0;
    trigger_time_base_ = 0;
    output_base_ = 0;
    watch7_hidden_ = list_.is_mini() ? 1 : 0;
    first_time_stamps_ = FirstTimeStamps{};
    gap_repeat_left_ = 0;
}

uint32_t PostProcessor::place_carried_record(uint32_t c) {
    const uint32_t j = raw_count_ + context_count_++;
    raw_[j] = carried_[c].raw;
    flow_[j] = carried_[c].flow;
    // Its own related record stayed in its buffer; the passes only ask whether it had one.
    if (flow_[j].related >= 0) flow_[j].related = static_cast<int32_t>(j);
    return j;
}

void PostProcessor::resume_carried_state() {
    // The raw array has room for the carried records (see run).
    context_count_ = 0;
    time_before_first_ = last_output_time_;
    for (uint32_t k = 0; k < opoint_slot_count; ++k) {
        // A trace start found in an earlier buffer lies before every record of this one.
        CoreWalk& w = walks_[k];
        if (w.first_index != -1) {
            w.first_index = 0;
            w.started_earlier = 1;
        }
        if (carried_[k].valid) last_ptu_index_[k] = static_cast<int32_t>(place_carried_record(k));
    }
    for (uint32_t p = 0; p < 256; ++p) {
        const uint32_t c = first_status_entry + p;
        status_last_[p] = carried_[c].valid ? static_cast<int32_t>(place_carried_record(c)) : -1;
    }
}

void PostProcessor::keep_carried_state() {
    const auto keep = [this](uint32_t c, int32_t j) {
        carried_[c].valid = j >= 0 ? 1 : 0;
        if (j >= 0) {
            carried_[c].raw = raw_[j];
            carried_[c].flow = flow_[j];
        }
    };
    for (uint32_t k = 0; k < opoint_slot_count; ++k) keep(k, last_ptu_index_[k]);
    for (uint32_t p = 0; p < 256; ++p) keep(first_status_entry + p, status_last_[p]);
    stream_base_ += raw_count_;
    const uint32_t output_count = list_.output_count();
    output_base_ += output_count;
    if (output_count > 0) {
        const int32_t last = list_.raw_index(output_count - 1);
        last_output_time_ = last >= 0 ? flow_[last].time_r : -1;
    }
}

}  // namespace zept
