// Range, window and record helpers of the configuration classes.
#include "config_ops.h"

#include <cstring>
#include <utility>

namespace zept {

namespace {

constexpr uint32_t address_max = 0xFFFFFFFFu;

// A range counts as set for any ctrl other than ZCTRL_RANGE_DISABLED, so in-ranges and out-ranges
// alike.
bool is_set(const zctrl_addr_range_st& r) { return r.ctrl != ZCTRL_RANGE_DISABLED; }

zctrl_addr_range_st window(uint32_t start, uint32_t end) {
    zctrl_addr_range_st w{};
    w.ctrl = ZCTRL_RANGE_OO;
    w.start = start;
    w.end = end;
    return w;
}

}  // namespace

void order_range(zctrl_addr_range_st& range) {
    if (range.end < range.start) std::swap(range.start, range.end);
}

void ranges_to_windows(const zctrl_addr_range_st ranges[2], zctrl_addr_range_st windows[3]) {
    for (int i = 0; i < 3; ++i) windows[i] = zctrl_addr_range_st{};
    zctrl_addr_range_st r0 = ranges[0];
    zctrl_addr_range_st r1 = ranges[1];
    order_range(r0);
    order_range(r1);

    // Only the second range is set: it moves into the first slot, so the code below only needs to
    // look at r0 when a single range exists.
    if (!is_set(r0) && is_set(r1)) {
        r0 = r1;
        r1 = zctrl_addr_range_st{};
    } else if (is_set(r0) && is_set(r1)) {
        // Orders the pair by start so that the merge test only compares r1.start with r0.end, e.g.
        // 0x1000..0x1FFF and 0x2000..0x2FFF merge into 0x1000..0x2FFF.
        if (r1.start < r0.start) std::swap(r0, r1);
        // Compared in 64 bits: a first range that ends at the last address still swallows the
        // ranges that start inside it.
        if (static_cast<uint64_t>(r1.start) <= static_cast<uint64_t>(r0.end) + 1u) {
            if (r1.end > r0.end) r0.end = r1.end;
            r1 = zctrl_addr_range_st{};
        }
    }

    if (r0.ctrl == ZCTRL_RANGE_IN && r0.start == 0 && r0.end == address_max) {
        r0 = zctrl_addr_range_st{};  // everything in range: nothing to exclude
    }

    if (r0.ctrl == ZCTRL_RANGE_IN) {
        // Example: one in-range 0x1000..0x1FFF gives window 0..0xFFF here and 0x2000..0xFFFFFFFF
        // as windows[1].
        if (r0.start > 0) windows[0] = window(0, r0.start - 1);
        if (r1.ctrl == ZCTRL_RANGE_IN) {
            // r1 starts more than one address above r0's end (else they were merged).
            windows[1] = window(r0.end + 1, r1.start - 1);
            if (r1.end < address_max) windows[2] = window(r1.end + 1, address_max);
        } else if (r0.end < address_max) {
            windows[1] = window(r0.end + 1, address_max);
        }
        // An empty third window is filled with a copy of a set one, because windows_to_ranges
        // reads a set windows[2] as the sign that the windows came from in-ranges; out-ranges
        // leave it empty.
        if (!is_set(windows[2])) windows[2] = is_set(windows[1]) ? windows[1] : windows[0];
    } else if (r0.ctrl == ZCTRL_RANGE_OO) {
        windows[0] = r0;
        windows[1] = r1;
    }
}

void windows_to_ranges(const zctrl_addr_range_st windows[3], zctrl_addr_range_st ranges[2]) {
    ranges[0] = zctrl_addr_range_st{};
    ranges[1] = zctrl_addr_range_st{};
    const zctrl_addr_range_st& w0 = windows[0];
    const zctrl_addr_range_st& w1 = windows[1];
    const zctrl_addr_range_st& w2 = windows[2];
    if (is_set(w2)) {
        ranges[0].ctrl = ZCTRL_RANGE_IN;
        ranges[0].start = is_set(w0) ? w0.end + 1 : 0;
        if (!is_set(w1)) {
            ranges[0].end = address_max;
        } else {
            ranges[0].end = w1.start - 1;
            if (w1.end < address_max) {
                ranges[1].ctrl = ZCTRL_RANGE_IN;
                ranges[1].start = w1.end + 1;
                // A windows[2] above windows[1] bounds the second range, e.g. 0x2000..0x2FFF and
                // 0x4000..max give 0x3000..0x3FFF; a copied windows[2] does not start above, so
                // the range runs to the top.
                ranges[1].end = w2.start > w1.end ? w2.start - 1 : address_max;
            }
        }
    } else if (is_set(w0)) {
        ranges[0] = w0;
        ranges[1] = w1;
    }
}

uint64_t sign_extend(uint64_t value, uint32_t bit) {
    bit %= 64;
    if (((value >> bit) & 1u) == 0) return value;
    // Bit 63 has no bits above it, and shifting ~0 by 64 would be undefined. Example: value 0x80,
    // bit 7 gives 0xFFFFFFFFFFFFFF80.
    if (bit == 63) return value;
    return value | (~0ull << (bit + 1));
}

bool lanes_empty(const zctrl_otgb_ctrl_st& lanes) {
    return lanes.otgb16[0].src == 0 && lanes.otgb16[1].src == 0;
}

void init_dtu_ctrl(zeptcl_dtu_ctrl_st& ctrl) {
    std::memset(&ctrl, 0, sizeof ctrl);
    // The memset zeroes the whole record first; only these three fields then get non-zero initial
    // values.
    ctrl.tq.busma_sub = -1;
    ctrl.tq.busma_qual1 = 255;
    ctrl.tq.busma_qual2 = 255;
}

}  // namespace zept
