// The build-time generator on memory-map data ("start end opoint name" per line) and trace-module
// register-map data ("offset name default flags" per line): rows that break the rules the look-ups
// rely on, or register names that give no constant name or the same one twice, are refused with the
// file and line, and accepted rows become the constant tables and the named register constants.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "generator_fixture.h"

namespace {

using DeviceDataGenerator = zept::test::DataGenerator;
using zept::test::in_order;

TEST_F(DeviceDataGenerator, RefusesRowsThatBreakTheTableRules) {
    const struct {
        const char* what;
        bool regions;  // memory-map data, else register-map data
        const char* data;
        int line;
        const char* reason;
    } cases[] = {
        {"unsorted regions", true,
         "# regions\n0x80000000 0x8000FFFF 0xF0 .PF0\n0x70000000 0x7000FFFF 0xC0 .CPU0.DSPR\n", 3,
         "not sorted"},
        {"overlapping regions", true, "0x70000000 0x7000FFFF 0 .A\n\n0x7000FFFF 0x7001FFFF 0 .B\n",
         3, "overlaps"},
        {"same start twice", true, "0x70000000 0x7000FFFF 0 .A\n0x70000000 0x7000FFFF 0 .A\n", 2,
         "overlaps"},
        {"segment-crossing region", true, "0x6000 0x60FF 0 .A\n0x7FFF0000 0x8000FFFF 0 .B\n", 2,
         "crosses a 256 MiB segment"},
        {"region ending below its start", true, "0x70001000 0x70000FFF 0 .A\n", 1,
         "ends below its start"},
        {"region name without '.'", true, "0x70000000 0x7000FFFF 0 A\n", 1, "begin with '.'"},
        {"duplicate register offset", false, "0x0000 A 0\n0x0004 B 0 absent_x\n0x0004 C 0\n", 3,
         "duplicate register offset"},
        {"unsorted register offsets", false, "# map\n0x0008 A 0\n0x0004 B 0\n", 3,
         "offsets must ascend"},
        {"flag that is no identifier", false, "0x0000 A 0 ABSENT\n", 1, "no lower-case identifier"},
        {"names that differ in case only", false, "0x0000 TST_A 0\n0x0004 B 0\n0x0008 Tst_a 0\n", 3,
         "constant name 'tst_a' of the register of line 1"},
        {"names that differ in a non-identifier character", false,
         "# map\n0x0000 TST.A 0\n0x0004 TST_A 0\n", 3,
         "constant name 'tst_a' of the register of line 2"},
        {"name beginning with a digit", false, "0x0000 A 0\n0x0004 1ST 0\n", 2,
         "no C++ identifier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = write("bad.txt", c.data);
        // Register-map data is refused alike by the map tables and by the named constants.
        std::vector<std::pair<std::string, std::vector<std::string>>> runs;
        if (c.regions) {
            runs = {{"regions", {"memory_region_table_9=" + path}}};
        } else {
            runs = {{"regmap", {"tst", "tst.h", path}}, {"regids", {"tst", path}}};
        }
        for (const auto& [mode, args] : runs) {
            SCOPED_TRACE(mode);
            std::filesystem::remove(output());
            int status = run(mode, args);
            EXPECT_EQ(status, 1);
            EXPECT_NE(errors().find(path + ":" + std::to_string(c.line) + ": "), std::string::npos)
                << errors();
            EXPECT_NE(errors().find(c.reason), std::string::npos) << errors();
            EXPECT_FALSE(std::filesystem::exists(output()));
        }
    }
}

TEST_F(DeviceDataGenerator, AcceptedRegionsBecomeTablesInFileOrder) {
    // Touching rows and a row that ends at its segment's last address keep the rules.
    std::string data =
        "# start end opoint name\n"
        "0x70000000 0x7000FFFF 0xC0 .CPU0.DSPR\r\n"
        "  0x70010000\t0x7FFFFFFF  0 .CPU0.REST\n"
        "0xF0000000 0xF00000FF 0x00 .STM0\n";
    ASSERT_EQ(run("regions", {"memory_region_table_9=" + write("dev.txt", data),
                              "memory_region_table_10=" + write("none.txt", "# no rows yet\n")}),
              0)
        << errors();
    std::string out = generated();
    const char* order[] = {
        "{0x70000000, 0x7000FFFF, 0xC0, \".CPU0.DSPR\"}",
        "{0x70010000, 0x7FFFFFFF, 0x00, \".CPU0.REST\"}",
        "{0xF0000000, 0xF00000FF, 0x00, \".STM0\"}",
        "const MemoryRegionTable memory_region_table_9 = {rows_of_memory_region_table_9, 3};",
        "const MemoryRegionTable memory_region_table_10 = {nullptr, 0};"};
    ASSERT_TRUE(in_order(out, order));
}

TEST_F(DeviceDataGenerator, AcceptedRegisterMapKeepsNumbersFlagsAndCount) {
    std::string data =
        "0x000000 TST_CLC 0x00000003\n"
        "0x000004 TST_OCS 0 absent_a absent_b\n"
        "0x100000 TST_LAST 0xFFFFFFFF absent_a\n";
    ASSERT_EQ(run("regmap", {"tst", "regmap_tst.h", write("tst_map.txt", data)}), 0) << errors();
    std::string out = generated();
    const char* order[] = {"#include \"regmap_tst.h\"",
                           "static_assert(tst_num_regs == 3,",
                           "const RegMapRow tst_reg_map[tst_num_regs] = {",
                           "{0x000000, 0x00000003, 0},  // 0\n",
                           "{0x000004, 0x00000000, tst_flag_absent_a | tst_flag_absent_b},  // 1\n",
                           "{0x100000, 0xFFFFFFFF, tst_flag_absent_a},  // 2\n",
                           "const char* const tst_reg_names[tst_num_regs] = {",
                           "\"TST_CLC\",  // 0\n",
                           "\"TST_LAST\",  // 2\n"};
    ASSERT_TRUE(in_order(out, order));
}

TEST_F(DeviceDataGenerator, RegisterConstantsNameEveryRegisterWithNumberAndOffset) {
    std::string data =
        "0x000000 TST_CLC 0x00000003\n"
        "# a gap in the offsets\n"
        "0x000210 TST_FIFO.CTL 0 absent_a\n"
        "0x100000 Tst_Last9 0xFFFFFFFF\n";
    ASSERT_EQ(run("regids", {"tst", write("tst_map.txt", data)}), 0) << errors();
    std::string out = generated();
    const char* order[] = {"#pragma once",
                           "#include \"config_model/regmaps/regmap.h\"",
                           "namespace zept::tst_regs {",
                           "\ninline constexpr RegisterId tst_clc{0, 0x000000};\n",
                           "\ninline constexpr RegisterId tst_fifo_ctl{1, 0x000210};\n",
                           "\ninline constexpr RegisterId tst_last9{2, 0x100000};\n",
                           "}  // namespace zept::tst_regs"};
    ASSERT_TRUE(in_order(out, order));
}

// A family is a run of registers STEM0 .. STEMn-1 whose numbers and offsets grow by one stride
// each; it gets a member function and a count. A family with a missing member, an uneven stride,
// a stem that names a register, or an index with a leading zero gets none.
TEST_F(DeviceDataGenerator, RegisterFamiliesGetAMemberFunctionAndACount) {
    const std::string data =
        "0x000000 TST_EVT0 0\n"     // 0: EVT0..2, stride 1 (4 bytes)
        "0x000004 TST_EVT1 0\n"     // 1
        "0x000008 TST_EVT2 0\n"     // 2
        "0x000100 TST_CCL0 0\n"     // 3: CCL/LMT interleaved, stride 2 (8 bytes)
        "0x000104 TST_LMT0 0\n"     // 4
        "0x000108 TST_CCL1 0\n"     // 5
        "0x00010C TST_LMT1 0\n"     // 6
        "0x000200 TST_GAP0 0\n"     // 7: GAP1 missing
        "0x000204 TST_GAP2 0\n"     // 8
        "0x000300 TST_ODD0 0\n"     // 9: uneven stride
        "0x000304 TST_ODD1 0\n"     // 10
        "0x00030C TST_ODD2 0\n"     // 11
        "0x000400 TST_MUX 0\n"      // 12: stem names a register
        "0x000404 TST_MUX0 0\n"     // 13
        "0x000408 TST_MUX1 0\n"     // 14
        "0x000500 TST_LEAD00 0\n"   // 15: leading zero
        "0x000504 TST_LEAD01 0\n";  // 16
    ASSERT_EQ(run("regids", {"tst", write("tst_map.txt", data)}), 0) << errors();
    const std::string out = generated();
    const char* order[] = {
        "constexpr RegisterId tst_evt(uint32_t k) { return {static_cast<uint16_t>(0 + 1 * k), "
        "0x000000 + 0x4 * k}; }\ninline constexpr uint32_t tst_evt_count = 3;\n",
        "constexpr RegisterId tst_ccl(uint32_t k) { return {static_cast<uint16_t>(3 + 2 * k), "
        "0x000100 + 0x8 * k}; }\ninline constexpr uint32_t tst_ccl_count = 2;\n",
        "constexpr RegisterId tst_lmt(uint32_t k) { return {static_cast<uint16_t>(4 + 2 * k), "
        "0x000104 + 0x8 * k}; }\n"};
    EXPECT_TRUE(in_order(out, order)) << out;
    for (const char* none : {"tst_gap(", "tst_odd(", "tst_mux(", "tst_lead(", "tst_lead0("}) {
        EXPECT_EQ(out.find(none), std::string::npos) << none;
    }
}

}  // namespace
