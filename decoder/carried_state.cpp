// The state that post-processing carries from one buffer of a continuous decoding to the next.
// The caller cuts the recorded stream wherever it likes; each buffer's messages must read as they
// would in the stream as a whole. The running state of the passes stays in the post-processor
// between runs; the records that a later buffer refers to (a core's previous program-trace
// message, a source's previous status message) are kept as copies and placed behind the next
// buffer's raw messages.
#include <algorithm>
#include <cstring>

#include "message_list.h"
#include "post_processor.h"

namespace zept {

namespace {

constexpr uint32_t first_status_entry = opoint_slot_count;

}  // namespace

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
    watch7_hidden_ = list_.is_mini() ? 1 : 0;
    first_time_stamps_ = FirstTimeStamps{};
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
    if (output_count > 0) {
        const int32_t last = list_.raw_index(output_count - 1);
        last_output_time_ = last >= 0 ? flow_[last].time_r : -1;
    }
}

}  // namespace zept
