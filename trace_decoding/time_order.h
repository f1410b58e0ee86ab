// Time order of raw records: the comparison the message list sorts its output list of raw-record
// indices with. Messages come first by their relative time, equal times by trace stream (channel),
// then by raw index, so the order is total and equal-time messages of one stream keep their order.
//
// The comparator holds the two arrays it reads (no process-wide state), so sorts of different
// lists never interfere.
#pragma once

#include <cstdint>

#include "raw_message.h"

namespace zept {

// Returns a negative value when record a comes before record b, a positive value when after, 0 when
// they are the same record: the smaller time first (64-bit values compared as they are, so -1 "no
// time" sorts first), then the smaller channel (signed 8-bit), then the smaller index.
int compare_time_order(int64_t time_a, int8_t channel_a, uint32_t index_a, int64_t time_b,
                       int8_t channel_b, uint32_t index_b);

// Comparator over a raw-record array and the flow-record array beside it (one flow record per raw
// record, at the same index); `Flow` is any record with an int64_t `time_r` (the relative time, -1
// for none). Every index given to it must be valid in both arrays; the arrays are not owned and
// must outlive the comparator's use. Usable with std::sort as a less-than.
template <class Flow>
class TimeOrder {
public:
    TimeOrder(const RawMessage* raw, const Flow* flow) : raw_(raw), flow_(flow) {}

    // Returns the three-way comparison of raw indices a and b (compare_time_order).
    int compare(uint32_t a, uint32_t b) const {
        return compare_time_order(flow_[a].time_r, static_cast<int8_t>(raw_[a].channel), a,
                                  flow_[b].time_r, static_cast<int8_t>(raw_[b].channel), b);
    }

    bool operator()(uint32_t a, uint32_t b) const { return compare(a, b) < 0; }

private:
    const RawMessage* raw_;
    const Flow* flow_;
};

}  // namespace zept
