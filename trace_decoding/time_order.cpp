// Time order of raw records.
#include "time_order.h"

namespace zept {

// Compares key by key and returns at the first difference, e.g. equal times and channels with
// indices 4 and 7 give -1.
int compare_time_order(int64_t time_a, int8_t channel_a, uint32_t index_a, int64_t time_b,
                       int8_t channel_b, uint32_t index_b) {
    if (time_a != time_b) return time_a < time_b ? -1 : 1;
    if (channel_a != channel_b) return channel_a < channel_b ? -1 : 1;
    if (index_a != index_b) return index_a < index_b ? -1 : 1;
    return 0;
}

}  // namespace zept
