// Range and window conversion, sign extension and the record helpers of the configuration classes.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "config_model/config_object/config_ops.h"

// Ranges compare equal when both are off, or when they agree in all three fields.
bool operator==(const zctrl_addr_range_st& a, const zctrl_addr_range_st& b) {
    // ctrl 0 means the range is off, and its start and end are then ignored. A converted "no
    // range" therefore matches no_range whatever bounds it holds.
    return a.ctrl == b.ctrl && (a.ctrl == 0 || (a.start == b.start && a.end == b.end));
}
// GoogleTest uses this to print a range in a failure message, with ctrl in decimal and both bounds
// in hex.
std::ostream& operator<<(std::ostream& os, const zctrl_addr_range_st& r) {
    return os << "{" << r.ctrl << ", 0x" << std::hex << r.start << ", 0x" << r.end << std::dec
              << "}";
}

namespace zept {
namespace {

constexpr zctrl_addr_range_st no_range{0, 0, 0};
// ctrl 1 marks an in-range, whose addresses are traced. ctrl 2 marks a window of excluded
// addresses, as the coverage test below checks.
constexpr zctrl_addr_range_st in(uint32_t s, uint32_t e) { return {1, s, e}; }
constexpr zctrl_addr_range_st out(uint32_t s, uint32_t e) { return {2, s, e}; }

// what labels the failure message. ranges is the input, and windows is what ranges_to_windows must
// produce from it.
struct WindowCase {
    const char* what;
    zctrl_addr_range_st ranges[2];
    zctrl_addr_range_st windows[3];
    // The two ranges that the windows give back.
    zctrl_addr_range_st back[2];
};

// clang-format off
const WindowCase window_cases[] = {
    {"one in-range",
     {in(0x1000, 0x1FFF), no_range},
     {out(0, 0xFFF), out(0x2000, 0xFFFFFFFF), out(0x2000, 0xFFFFFFFF)},
     {in(0x1000, 0x1FFF), no_range}},
    {"adjacent in-ranges merge",
     {in(0x100, 0x1FF), in(0x200, 0x2FF)},
     {out(0, 0xFF), out(0x300, 0xFFFFFFFF), out(0x300, 0xFFFFFFFF)},
     {in(0x100, 0x2FF), no_range}},
    {"overlapping in-ranges given in reverse order merge",
     {in(0x180, 0x3FF), in(0x100, 0x1FF)},
     {out(0, 0xFF), out(0x400, 0xFFFFFFFF), out(0x400, 0xFFFFFFFF)},
     {in(0x100, 0x3FF), no_range}},
    {"a first range up to the last address swallows the ranges inside it",
     {in(0x1000, 0xFFFFFFFF), in(0x2000, 0x2FFF)},
     {out(0, 0xFFF), no_range, out(0, 0xFFF)},
     {in(0x1000, 0xFFFFFFFF), no_range}},
    {"a first range up to the last address and a second one starting right behind its start",
     {in(0x2000, 0xFFFFFFFF), in(0x2001, 0x10000)},
     {out(0, 0x1FFF), no_range, out(0, 0x1FFF)},
     {in(0x2000, 0xFFFFFFFF), no_range}},
    {"two separate in-ranges",
     {in(0x100, 0x1FF), in(0x300, 0x3FF)},
     {out(0, 0xFF), out(0x200, 0x2FF), out(0x400, 0xFFFFFFFF)},
     {in(0x100, 0x1FF), in(0x300, 0x3FF)}},
    {"a gap of one address keeps the ranges apart",
     {in(0x100, 0x1FF), in(0x201, 0x2FF)},
     {out(0, 0xFF), out(0x200, 0x200), out(0x300, 0xFFFFFFFF)},
     {in(0x100, 0x1FF), in(0x201, 0x2FF)}},
    {"a second range up to the last address",
     {in(0x100, 0x1FF), in(0x300, 0xFFFFFFFF)},
     {out(0, 0xFF), out(0x200, 0x2FF), out(0x200, 0x2FF)},
     {in(0x100, 0x1FF), in(0x300, 0xFFFFFFFF)}},
    {"a range from address 0",
     {in(0, 0xFFF), no_range},
     {no_range, out(0x1000, 0xFFFFFFFF), out(0x1000, 0xFFFFFFFF)},
     {in(0, 0xFFF), no_range}},
    {"a range given end first",
     {in(0x1FFF, 0x1000), no_range},
     {out(0, 0xFFF), out(0x2000, 0xFFFFFFFF), out(0x2000, 0xFFFFFFFF)},
     {in(0x1000, 0x1FFF), no_range}},
    {"only the second range set",
     {no_range, in(0x1000, 0x1FFF)},
     {out(0, 0xFFF), out(0x2000, 0xFFFFFFFF), out(0x2000, 0xFFFFFFFF)},
     {in(0x1000, 0x1FFF), no_range}},
    {"everything in range is no range",
     {in(0, 0xFFFFFFFF), no_range},
     {no_range, no_range, no_range},
     {no_range, no_range}},
    {"out-ranges are windows as they are",
     {out(0x100, 0x1FF), out(0x400, 0x4FF)},
     {out(0x100, 0x1FF), out(0x400, 0x4FF), no_range},
     {out(0x100, 0x1FF), out(0x400, 0x4FF)}},
    {"no range", {no_range, no_range}, {no_range, no_range, no_range}, {no_range, no_range}},
};
// clang-format on

TEST(RangesToWindows, TableOfCases) {
    // Each case is converted to windows and then back, so back shows the normal form. Adjacent or
    // overlapping ranges merge, end-first bounds are put in order, and a lone second range moves
    // to the first slot.
    for (const WindowCase& c : window_cases) {
        zctrl_addr_range_st windows[3];
        ranges_to_windows(c.ranges, windows);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(windows[i], c.windows[i]) << c.what << " window " << i;
        zctrl_addr_range_st back[2];
        windows_to_ranges(windows, back);
        for (int i = 0; i < 2; ++i) EXPECT_EQ(back[i], c.back[i]) << c.what << " range " << i;
    }
}

// The second range holds the first, so the traced set is 0x10 up to the last address. The windows
// may exclude only 0 to 0xF.
TEST(RangesToWindows, EveryAddressIsTracedExactlyWhenARangeHoldsIt) {
    // Sample addresses across the windows of a range up to the last address that holds the
    // second one.
    const zctrl_addr_range_st ranges[2] = {in(0x8000, 0x8FFF), in(0x10, 0xFFFFFFFF)};
    zctrl_addr_range_st windows[3];
    ranges_to_windows(ranges, windows);
    // The outer loop steps by one seventh of 0x0FFFFFFF across the whole 32-bit space. Each pass
    // also rechecks fixed edges: 0xF and 0x10 on either side of the start, and 0x7FFF/0x8000 and
    // 0x9000 around the inner range.
    for (uint64_t a = 0; a <= 0xFFFFFFFFull; a += 0x0FFFFFFFull / 7) {
        for (uint32_t addr :
             {static_cast<uint32_t>(a), 0xFu, 0x10u, 0x7FFFu, 0x8000u, 0x9000u, 0xFFFFFFFFu}) {
            // An address is traced when no window with ctrl 2 covers it, and it must be traced
            // exactly when it is 0x10 or above.
            const bool wanted = addr >= 0x10;
            bool excluded = false;
            for (const auto& w : windows) {
                if (w.ctrl == 2 && addr >= w.start && addr <= w.end) excluded = true;
            }
            EXPECT_EQ(!excluded, wanted) << std::hex << addr;
        }
    }
}

// order_range swaps the bounds only when start exceeds end, here 9 and 3. A second call changes
// nothing, and ctrl keeps its value throughout.
TEST(OrderRange, SwapsOnlyReversedBounds) {
    zctrl_addr_range_st r{1, 9, 3};
    order_range(r);
    EXPECT_EQ(r.start, 3u);
    EXPECT_EQ(r.end, 9u);
    order_range(r);
    EXPECT_EQ(r.start, 3u);
    EXPECT_EQ(r.ctrl, 1u);
}

// bit is the position of the sign bit. When that bit is 1 every higher bit is set and the lower
// bits stay. For example, 0x180 with bit 8 keeps 0x180 and sets bits 9 to 63, giving
// 0xFFFFFFFFFFFFFF80.
TEST(SignExtend, TableOfCases) {
    struct Case {
        uint64_t value;
        uint32_t bit;
        uint64_t expected;
    };
    const Case cases[] = {
        {0x80, 7, 0xFFFFFFFFFFFFFF80ull},
        {0x7F, 7, 0x7F},
        {0x80000000, 31, 0xFFFFFFFF80000000ull},
        {0x7FFFFFFF, 31, 0x7FFFFFFF},
        {0x8000000000000000ull, 63, 0x8000000000000000ull},
        {1, 64, 0xFFFFFFFFFFFFFFFFull},  // bit 64 is bit 0
        {0x180, 8, 0xFFFFFFFFFFFFFF80ull},
        {0x8000, 15, 0xFFFFFFFFFFFF8000ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign_extend(c.value, c.bit), c.expected) << std::hex << c.value << " " << c.bit;
    }
}

TEST(LanesEmpty, OnlyWhenNeitherLaneHasASource) {
    zctrl_otgb_ctrl_st lanes{};
    EXPECT_TRUE(lanes_empty(lanes));
    // A lane with only its ts16 item set still counts as empty. Setting src on either lane is what
    // makes the lanes non-empty.
    lanes.otgb16[0].ts16 = 201;  // an item without a class does not count
    EXPECT_TRUE(lanes_empty(lanes));
    lanes.otgb16[1].src = 2;
    EXPECT_FALSE(lanes_empty(lanes));
}

TEST(InitDtuCtrl, SetsTheInitialForm) {
    zeptcl_dtu_ctrl_st ctrl;
    // Filling with 0x5A means any byte that init_dtu_ctrl leaves alone makes the memcmp below
    // fail. The result must be all zeros except the three busma fields.
    std::memset(&ctrl, 0x5A, sizeof ctrl);
    init_dtu_ctrl(ctrl);
    EXPECT_EQ(ctrl.tq.busma_sub, -1);
    EXPECT_EQ(ctrl.tq.busma_qual1, 255);
    EXPECT_EQ(ctrl.tq.busma_qual2, 255);
    zeptcl_dtu_ctrl_st expected;
    std::memset(&expected, 0, sizeof expected);
    expected.tq.busma_sub = -1;
    expected.tq.busma_qual1 = 255;
    expected.tq.busma_qual2 = 255;
    EXPECT_EQ(std::memcmp(&ctrl, &expected, sizeof ctrl), 0);
}

}  // namespace
}  // namespace zept
