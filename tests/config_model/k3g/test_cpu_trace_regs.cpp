// Per-core trace registers of generation-3 devices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_model/k3g/cpu_trace_regs.h"
#include "tests/devices.h"

namespace zept {
namespace {

using namespace zept_devices;

// One register as a list reports it; the defaulted equality compares address, value and name, so
// whole lists can be checked with one EXPECT_EQ.
struct Entry {
    uint32_t address, value;
    std::string name;
    bool operator==(const Entry&) const = default;
};

// Runs add_config_regs into three 20-slot arrays and copies out the first count() entries; 20
// slots hold the 14 entries that SetRegByAddress fills.
std::vector<Entry> config_list(const CpuTraceRegs& regs) {
    uint32_t a[20], v[20];
    const char* n[20];
    RegisterList list(a, v, n, 20);
    regs.add_config_regs(list);
    std::vector<Entry> out;
    for (uint32_t i = 0; i < list.count(); ++i) out.push_back({a[i], v[i], n[i]});
    return out;
}

// Works like config_list for add_cleanup_regs, but passes no name array, so every entry's name is
// set to empty here.
std::vector<Entry> cleanup_list(const CpuTraceRegs& regs) {
    uint32_t a[20], v[20];
    RegisterList list(a, v, nullptr, 20);
    regs.add_cleanup_regs(list);
    std::vector<Entry> out;
    for (uint32_t i = 0; i < list.count(); ++i) out.push_back({a[i], v[i], ""});
    return out;
}

TEST(CpuTraceRegs, CoreIndexOfObservationPoints) {
    CpuTraceRegs six;
    six.setup(qv3fx_a_id);
    CpuTraceRegs four;
    four.setup(qv3dx_id);
    struct Case {
        uint32_t opoint, six, four;
    };
    // 193 and 209 both give core 1, and 207, 223 and 239 all give 6 on both devices; 196, 197 and
    // 229 give cores 4 and 5 on the six-core device but 0 on the four-core one; points of no core
    // (176, 20) give 0.
    const Case cases[] = {
        {192, 0, 0}, {193, 1, 1}, {195, 3, 3}, {196, 4, 0}, {197, 5, 0}, {198, 0, 0}, {207, 6, 6},
        {209, 1, 1}, {223, 6, 6}, {229, 5, 0}, {239, 6, 6}, {176, 0, 0}, {20, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(six.core_index(c.opoint), c.six) << c.opoint;
        EXPECT_EQ(four.core_index(c.opoint), c.four) << c.opoint;
    }
}

TEST(CpuTraceRegs, SourcesAndFiltersReachTheLists) {
    CpuTraceRegs regs;
    regs.setup(qv3fx_a_id);
    // A fresh setup lists nothing; only cores with a source or a filter flag reach the list.
    EXPECT_TRUE(config_list(regs).empty());
    regs.set_source(207, 0xFF);
    regs.set_source(223, 0xFF);  // the SRI point of CPUCS: the same register
    regs.set_exclude_csa(193, true);
    regs.set_source(194, 0x5A);
    EXPECT_EQ(regs.get_source(194), 0x5A);
    EXPECT_EQ(regs.get_source(239), 0xFF);
    EXPECT_TRUE(regs.get_exclude_csa(209));
    EXPECT_FALSE(regs.get_exclude_csa(192));
    // Traced values: source 0x5A on 194 gives CPU2_TRCCFG 0x5A8003, the source in bits 16 to 23
    // above 0x8003; exclude_csa on 193 gives CPU1_TRCFILT 0x103, bit 8 over 3. Entries come in
    // ascending address order.
    EXPECT_EQ(config_list(regs), (std::vector<Entry>{{0xF885FD54, 0x103, "CPU1_TRCFILT"},
                                                     {0xF889FD50, 0x5A8003, "CPU2_TRCCFG"},
                                                     {0xF899FD50, 0xFF8003, "CPUCS_TRCCFG"}}));
    // Cleanup writes 2 to each register the configuration list carries.
    EXPECT_EQ(cleanup_list(regs),
              (std::vector<Entry>{{0xF885FD54, 2, ""}, {0xF889FD50, 2, ""}, {0xF899FD50, 2, ""}}));
    // Clearing 194 drops core 2's source, and unsetting the flag drops CPU1_TRCFILT, so only the
    // CPUCS entry is left.
    regs.clear(194);
    regs.set_exclude_csa(193, false);
    EXPECT_EQ(config_list(regs), (std::vector<Entry>{{0xF899FD50, 0xFF8003, "CPUCS_TRCCFG"}}));
    // A second setup resets every value.
    regs.setup(qv3fx_a_id);
    EXPECT_TRUE(config_list(regs).empty());
}

TEST(CpuTraceRegs, CoresTheDeviceLacksNeverReachTheLists) {
    CpuTraceRegs regs;
    regs.setup(qv3dx_id);
    // set_reg accepts addresses of cores the four-core device lacks, yet the list shows no CPU4 or
    // CPU5 entry; CPUCS is kept.
    EXPECT_TRUE(regs.set_reg(0xF891FD50, 1));  // CPU4_TRCCFG
    EXPECT_TRUE(regs.set_reg(0xF895FD54, 2));  // CPU5_TRCFILT
    EXPECT_TRUE(regs.set_reg(0xF899FD54, 3));  // CPUCS_TRCFILT
    regs.set_source(196, 7);                   // no core 4 here: core 0
    EXPECT_EQ(config_list(regs), (std::vector<Entry>{{0xF881FD50, 0x078003, "CPU0_TRCCFG"},
                                                     {0xF899FD54, 3, "CPUCS_TRCFILT"}}));
}

TEST(CpuTraceRegs, SetRegByAddress) {
    CpuTraceRegs regs;
    regs.setup(qv3fx_a_id);
    // The filter value reaches get_exclude_csa only through bit 8.
    EXPECT_TRUE(regs.set_reg(0xF881FD54, 5));
    EXPECT_FALSE(regs.get_exclude_csa(192));  // 5 has no bit 8
    EXPECT_EQ(config_list(regs), (std::vector<Entry>{{0xF881FD54, 5, "CPU0_TRCFILT"}}));
    // Only the FD50 and FD54 offsets are accepted: FD58 and the unaligned FD51 both return false.
    EXPECT_FALSE(regs.set_reg(0xF881FD58, 5));
    EXPECT_FALSE(regs.set_reg(0xF881FD51, 5));
    for (uint32_t core = 0; core < CpuTraceRegs::core_count; ++core) {
        EXPECT_TRUE(regs.set_reg(CpuTraceRegs::trccfg_address(core), 1));
        EXPECT_TRUE(regs.set_reg(CpuTraceRegs::trcfilt_address(core), 1));
    }
    // Two registers for each core give 14 entries.
    EXPECT_EQ(config_list(regs).size(), 14u);
}

}  // namespace
}  // namespace zept
