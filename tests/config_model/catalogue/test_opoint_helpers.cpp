// Observation-point helpers, the generation-3 source tables and the trigger-bus names.
#include <gtest/gtest.h>

#include <cstdint>

#include "config_model/catalogue/k3g_opoint_table.h"
#include "config_model/catalogue/opoint_helpers.h"
#include "config_model/catalogue/trigger_bus_names.h"

namespace zept {
namespace {

// Membership of every point 0-255 (and values outside) in the point classes.
TEST(OpointHelpers, PointClassesOverEveryValue) {
    // The loop starts at -1 and ends at 256 so that values just outside a byte are checked too.
    // None of the expected conditions hold there, so all three predicates must report false for
    // them.
    for (int p = -1; p <= 256; ++p) {
        const bool cpu_family = p >= 192 && p <= 239;
        const bool cpu_trace = p >= 192 && p <= 207;
        // Data points take the CPU block only from 192 to 223, while the CPU family reaches 239.
        // So a point such as 230 must count as a CPU point but not as a data point.
        const bool data = p == 176 || p == 177 || p == 178 || p == 191 || (p >= 192 && p <= 223) ||
                          p == 240 || p == 241 || (p >= 244 && p <= 248) || p == 250;
        EXPECT_EQ(is_cpu_opoint(p), cpu_family) << p;
        EXPECT_EQ(is_cpu_trace_opoint(p), cpu_trace) << p;
        EXPECT_EQ(is_data_opoint(p), data) << p;
    }
}

// The cases fix which points fold. 208, 213 and 223 map 16 lower, to 192, 197 and 207, and 224,
// 229 and 239 map 32 lower to the same three. 214, 222, 230 and 238 stay as they are, as do
// non-CPU points and values above a byte such as 0x1D0.
TEST(OpointHelpers, CpuOpointFoldsSriAndIimPoints) {
    struct Case {
        uint32_t point;
        uint32_t cpu;
    };
    const Case cases[] = {
        {208, 192}, {213, 197}, {223, 207}, {224, 192}, {229, 197}, {239, 207},  // folded
        {192, 192}, {197, 197}, {207, 207}, {214, 214}, {222, 222}, {230, 230},  // unchanged
        {238, 238}, {240, 240}, {250, 250}, {176, 176}, {0, 0},     {0x1D0, 0x1D0},
    };
    for (const Case& c : cases) EXPECT_EQ(cpu_opoint(c.point), c.cpu) << c.point;
}

TEST(OpointHelpers, SameCpuOpoint) {
    struct Case {
        int first;
        int second;
        bool same;
    };
    // A pair is the same only when both sides give one CPU point after folding: 209 and 225 both
    // give 193. Identical points outside the CPU family, such as 176/176 or 240/240, are not the
    // same. Neither is 239 against 255, since 255 does not fold onto 207.
    const Case cases[] = {
        {209, 225, true},  {207, 239, true},  {192, 208, true},  {197, 229, true},
        {223, 207, true},  {193, 193, true},  {192, 193, false}, {192, 176, false},
        {176, 176, false}, {0, 0, false},     {240, 240, false}, {191, 191, false},
        {239, 255, false}, {192, 240, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(same_cpu_opoint(c.first, c.second), c.same) << c.first << "," << c.second;
}

TEST(OpointHelpers, CoreIndexOfAPoint) {
    struct Case {
        uint32_t point;
        uint8_t index;
    };
    // The expected indices match the low byte of the point: 0xC0 to 0xC5 (192 to 197) give 0 to 5,
    // and every other low byte gives 6. So 0x1C5 and 0xFFFFFFC3 give 5 and 3, the same as 197 and
    // 195.
    const Case cases[] = {
        {192, 0}, {193, 1}, {196, 4}, {197, 5}, {198, 6},   {207, 6},   {208, 6},        {20, 6},
        {0, 6},   {176, 6}, {255, 6}, {191, 6}, {0x1C0, 0}, {0x1C5, 5}, {0xFFFFFFC3, 3},
    };
    for (const Case& c : cases) {
        // Each case runs under generations 1, 2 and 3, so the index must come out the same for
        // every generation.
        for (uint32_t generation : {1u, 2u, 3u}) {
            EXPECT_EQ(opoint_core_index(generation, c.point), c.index)
                << c.point << " gen " << generation;
        }
    }
}

// A signature of each of the three tables: its count of connected positions and some samples.
TEST(K3gOpointTable, TableChosenByDevice) {
    // These two device codes differ only in the top four bits, yet each must get its own table.
    const uint32_t* a_step = k3g_opoint_table(0x1021E083);
    const uint32_t* other = k3g_opoint_table(0x0021E083);  // same part, other silicon step
    const uint32_t* bx = k3g_opoint_table(0x00226083);
    ASSERT_NE(a_step, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(bx, nullptr);
    EXPECT_NE(a_step, other);
    EXPECT_NE(bx, other);
    EXPECT_EQ(k3g_opoint_table(0x20226083), bx);  // the QV3Bx table ignores the silicon step
    EXPECT_EQ(k3g_opoint_table(0x2021E083), other);
    // Device 0 and 0xFFFFFFFF also get this table, so none of these lookups yields null.
    EXPECT_EQ(k3g_opoint_table(0), other);
    EXPECT_EQ(k3g_opoint_table(0xFFFFFFFF), other);
    EXPECT_EQ(k3g_source_count, 48u);

    // A position counts as connected when its entry is nonzero. The lambda reads k3g_source_count
    // entries from each table.
    auto connected = [](const uint32_t* table) {
        int n = 0;
        for (std::size_t i = 0; i < k3g_source_count; ++i) n += table[i] != 0;
        return n;
    };
    EXPECT_EQ(connected(a_step), 21);
    EXPECT_EQ(connected(other), 25);
    EXPECT_EQ(connected(bx), 16);

    struct Sample {
        std::size_t position;
        uint32_t a_step, other, bx;
    };
    // Each sample gives one position's entry in all three tables, with 0 meaning unconnected. One
    // point can sit at different positions: 20 is at position 7 in the first table but at position
    // 10 in the other two.
    const Sample samples[] = {
        {0, 192, 192, 0}, {4, 196, 196, 192}, {7, 20, 0, 0},       {10, 0, 20, 20},
        {16, 0, 0, 168},  {19, 191, 191, 0},  {22, 0, 148, 191},   {29, 147, 147, 145},
        {34, 0, 0, 154},  {36, 0, 178, 0},    {37, 0, 176, 0},     {40, 0, 0, 176},
        {42, 22, 0, 0},   {46, 0, 0, 164},    {47, 207, 207, 207},
    };
    for (const Sample& s : samples) {
        EXPECT_EQ(a_step[s.position], s.a_step) << s.position;
        EXPECT_EQ(other[s.position], s.other) << s.position;
        EXPECT_EQ(bx[s.position], s.bx) << s.position;
    }
}

TEST(TriggerBusNames, SourceNamesByClassAndLane) {
    struct Case {
        uint8_t source_class;
        uint8_t lane;
        const char* name;
    };
    const Case cases[] = {
        {0, 0, "noO0"},  {0, 1, "noO1"},     {0, 2, "??"},        {255, 0, "O0"}, {255, 1, "O1"},
        {255, 7, "??"},  {3, 0, "SMU"},      {3, 1, "SMU"},       {3, 9, "SMU"},  {4, 0, "ADC"},
        {17, 1, "PPUC"}, {6, 0, "Disabled"}, {18, 0, "Disabled"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(ts16_source_name(c.source_class, c.lane), c.name)
            << int{c.source_class} << "/" << int{c.lane};
    }
}

TEST(TriggerBusNames, Generation1ProvidersDependOnTheDevice) {
    struct Case {
        uint32_t device;
        uint32_t provider;
        const char* name;
    };
    // The same provider number names different sources per device. Provider 3 is "DMA" on 0x1DA083
    // but "ERROR" on 0x1E8083, where 0x101E8083 has "DMA" at provider 2. Device 0 gives "ERROR".
    const Case cases[] = {
        {0x1DA083, 0, "CPU0"},           {0x1DA083, 2, "CPU2"},  {0x1DA083, 3, "DMA"},
        {0x1DA083, 4, "ERROR"},          {0x1E9083, 1, "CPU1"},  {0x1E9083, 3, "DMA"},
        {0x1E8083, 1, "CPU1"},           {0x101E8083, 2, "DMA"}, {0x1E8083, 3, "ERROR"},
        {0x200083, 0, "CPU0"},           {0x201083, 1, "DMA"},   {0x202083, 1, "DMA"},
        {0x202083, 2, "ERROR"},          {0x205083, 0, "ERROR"}, {0, 0, "ERROR"},
        {0x1E9083, 0xFFFFFFFF, "ERROR"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(k1g_tos_name(c.device, c.provider), c.name)
            << std::hex << c.device << " " << c.provider;
    }
}

TEST(TriggerBusNames, Generation2And3Providers) {
    // Provider numbers index this list directly, so generation 2 has DMA at 1 and CPU1 at 2.
    // Number 7, one past the end, and 0xFFFFFFFF both give "ERROR".
    const char* k2g[] = {"CPU0", "DMA", "CPU1", "CPU2", "CPU3", "CPU4", "CPU5"};
    for (uint32_t p = 0; p < 7; ++p) EXPECT_STREQ(k2g_tos_name(p), k2g[p]) << p;
    EXPECT_STREQ(k2g_tos_name(7), "ERROR");
    EXPECT_STREQ(k2g_tos_name(0xFFFFFFFF), "ERROR");

    // In generation 3 the six CPUs come first, then CPUcs, the two DMAs, GTM and PPU. Number 11
    // and 0x80000000 give "ERROR".
    const char* k3g[] = {"CPU0",  "CPU1", "CPU2", "CPU3", "CPU4", "CPU5",
                         "CPUcs", "DMA0", "DMA1", "GTM",  "PPU"};
    for (uint32_t p = 0; p < 11; ++p) EXPECT_STREQ(k3g_tos_name(p), k3g[p]) << p;
    EXPECT_STREQ(k3g_tos_name(11), "ERROR");
    EXPECT_STREQ(k3g_tos_name(0x80000000), "ERROR");
}

}  // namespace
}  // namespace zept
