// Register maps of the three trace-module kinds: counts, numbering, offsets, names, defaults and
// which registers each module variant has, checked against the published register layouts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "config_model/regmaps/regmap_k12g_full.h"
#include "config_model/regmaps/regmap_k3g.h"
#include "config_model/regmaps/regmap_mini.h"

namespace zept {
namespace {

// One map seen through its public look-ups.
struct MapView {
    const char* label;
    uint16_t count;
    // The offset the map's last register is expected to have.
    uint32_t last_offset;
    const char* const* names;
    const RegMapRow* rows;
    // Gives the number for an offset, or reg_number_none when no register is at that offset.
    uint16_t (*index)(uint32_t);
    uint32_t (*offset)(uint16_t);
    uint32_t (*default_value)(uint16_t);
    // The longest name length allowed in this map.
    size_t name_max;
};

// Later tests pick maps by position: maps[0] is the full module, maps[1] the mini module and
// maps[2] generation 3.
const MapView maps[] = {
    {"full", k12g_num_regs, 0x9054, k12g_reg_names, k12g_reg_map, k12g_reg_index, k12g_reg_offset,
     k12g_reg_default, 16},
    {"mini", mz_num_regs, 0x3014, mz_reg_names, mz_reg_map, mz_reg_index, mz_reg_offset,
     mz_reg_default, 19},
    {"k3g", k3g_num_regs, 0x1010F8, k3g_reg_names, k3g_reg_map, k3g_reg_index, k3g_reg_offset,
     k3g_reg_default, 17},
};

// Number of the register called `name`, or -1.
int number_of(const MapView& map, const char* name) {
    // Linear search by strcmp that returns the first match. Names are unique (checked below), so
    // the first match is the only one.
    for (uint16_t n = 0; n < map.count; ++n) {
        if (std::strcmp(map.names[n], name) == 0) return n;
    }
    return -1;
}

TEST(RegisterMaps, CountsAndOutOfRangeNumbers) {
    EXPECT_EQ(k12g_num_regs, 863);
    EXPECT_EQ(mz_num_regs, 124);
    EXPECT_EQ(k3g_num_regs, 1425);
    EXPECT_EQ(std::size(k12g_reg_map), 863u);
    EXPECT_EQ(std::size(k12g_reg_names), 863u);
    EXPECT_EQ(std::size(mz_reg_map), 124u);
    EXPECT_EQ(std::size(mz_reg_names), 124u);
    EXPECT_EQ(std::size(k3g_reg_map), 1425u);
    EXPECT_EQ(std::size(k3g_reg_names), 1425u);
    for (const MapView& map : maps) {
        SCOPED_TRACE(map.label);
        // Number count is one past the last register. It and 0xFFFF both get offset 0xFFFF and
        // default 0.
        EXPECT_EQ(map.offset(map.count), 0xFFFFu);
        EXPECT_EQ(map.offset(0xFFFF), 0xFFFFu);
        EXPECT_EQ(map.default_value(map.count), 0u);
        EXPECT_EQ(map.offset(map.count - 1), map.last_offset);
    }
}

// Numbers follow ascending offset and each look-up is the inverse of the other.
TEST(RegisterMaps, NumbersFollowAscendingOffsetsAndLookUpsAreInverse) {
    // For every register, the test checks that the offset is word-aligned and above the previous
    // offset, that index maps it back to n, that the row array agrees with the look-up functions,
    // and that the name is within name_max.
    for (const MapView& map : maps) {
        SCOPED_TRACE(map.label);
        std::set<std::string> names;
        for (uint16_t n = 0; n < map.count; ++n) {
            uint32_t off = map.offset(n);
            EXPECT_EQ(off % 4, 0u) << n;
            if (n > 0) {
                EXPECT_GT(off, map.offset(n - 1)) << n;
            }
            EXPECT_EQ(map.index(off), n) << n;
            EXPECT_EQ(map.rows[n].offset, off);
            EXPECT_EQ(map.rows[n].default_value, map.default_value(n));
            ASSERT_NE(map.names[n], nullptr);
            EXPECT_LE(std::strlen(map.names[n]), map.name_max) << map.names[n];
            names.insert(map.names[n]);
        }
        // The set drops duplicates, so its size equals count only if every name is different.
        EXPECT_EQ(names.size(), map.count) << "register names are unique";
    }
}

// Every value that is not one of the offsets (gaps, unaligned values, values past the end, bus
// addresses) has no register.
TEST(RegisterMaps, OnlyRegisterOffsetsHaveANumber) {
    for (const MapView& map : maps) {
        SCOPED_TRACE(map.label);
        uint32_t hits = 0;
        // Scans every byte value up to 0x40 past the last offset, for example up to 0x3054 for the
        // mini map. A hit count equal to count means that gaps and unaligned values never map to a
        // register.
        for (uint32_t off = 0; off <= map.last_offset + 0x40; ++off) {
            uint16_t n = map.index(off);
            if (n == reg_number_none) continue;
            ++hits;
            ASSERT_LT(n, map.count);
            EXPECT_EQ(map.offset(n), off);
        }
        EXPECT_EQ(hits, map.count);
        // Values near the top of the 32-bit range also map to no register.
        EXPECT_EQ(map.index(0xFFFFFFFF), reg_number_none);
        EXPECT_EQ(map.index(0xFFFFFFFC), reg_number_none);
    }
}

struct IndexCase {
    uint32_t offset;
    uint16_t number;
};

// 0xFFFF is what index returns for unaligned values, so it equals reg_number_none. The samples
// cover gaps inside blocks, the first value past the end, and full bus addresses, which give no
// number because only module-relative offsets are looked up.
TEST(RegisterMaps, FullModuleIndexSamples) {
    const IndexCase cases[] = {
        {0x000, 0},       {0x002, 0xFFFF},  {0x00C, 0xFFFF},      {0x010, 3},
        {0x9054, 862},    {0x9058, 0xFFFF}, {0xF90E8000, 0xFFFF}, {0xFA010000, 0xFFFF},
        {0x2498, 0xFFFF}, {0x249C, 262},    {0xA14, 129},         {0x2218, 230},
        {0x6000, 492},    {0x7000, 560},    {0x8000, 728},        {0x0C00, 221},
        {0x0C04, 0xFFFF}, {0x4498, 0xFFFF}, {0x7498, 0xFFFF},     {0x7698, 0xFFFF},
    };
    for (const IndexCase& c : cases)
        EXPECT_EQ(k12g_reg_index(c.offset), c.number) << std::hex << c.offset;
}

TEST(RegisterMaps, MiniModuleIndexSamples) {
    const IndexCase cases[] = {
        {0x000, 0},       {0x020, 5},           {0x018, 0xFFFF},      {0x01C, 0xFFFF},
        {0x2518, 117},    {0x2510, 0xFFFF},     {0x251C, 118},        {0x3014, 123},
        {0x3018, 0xFFFF}, {0xFB718000, 0xFFFF}, {0xF9100000, 0xFFFF}, {0x2004, 0xFFFF},
        {0x2008, 100},    {0x2484, 0xFFFF},     {0x220, 0xFFFF},
    };
    for (const IndexCase& c : cases)
        EXPECT_EQ(mz_reg_index(c.offset), c.number) << std::hex << c.offset;
}

// 0x1010F8 is the last register (1424) and 0x040000 is the first register of the second module
// (829).
TEST(RegisterMaps, Generation3IndexSamples) {
    const IndexCase cases[] = {
        {0x000014, 3},      {0x000010, 0xFFFF}, {0x002004, 0xFFFF},   {0x002020, 237},
        {0x00A000, 0xFFFF}, {0x00A400, 762},    {0x040014, 832},      {0x100000, 1394},
        {0x1010F8, 1424},   {0x1010FC, 0xFFFF}, {0xFA000000, 0xFFFF}, {0x040000, 829},
        {0x044000, 0xFFFF}, {0x046000, 1195},   {0x101004, 0xFFFF},
    };
    for (const IndexCase& c : cases)
        EXPECT_EQ(k3g_reg_index(c.offset), c.number) << std::hex << c.offset;
    EXPECT_EQ(k3g_reg_offset(1424), 0x1010F8u);
    EXPECT_EQ(k3g_reg_offset(829), 0x040000u);
}

// Name, number, offset and default of chosen registers, from the published layouts and default
// tables (zero defaults included, where a neighbouring register of the same block has another).
struct RegisterCase {
    const char* name;
    int number;
    uint32_t offset;
    uint32_t default_value;
};

// The ASSERT returns from check_cases, so a wrong number stops the remaining cases. This also
// keeps -1 from being cast to 0xFFFF and used in the offset and default look-ups.
void check_cases(const MapView& map, const std::vector<RegisterCase>& cases) {
    for (const RegisterCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(number_of(map, c.name), c.number);
        EXPECT_EQ(map.offset(static_cast<uint16_t>(c.number)), c.offset);
        EXPECT_EQ(map.default_value(static_cast<uint16_t>(c.number)), c.default_value);
    }
}

// Numbers written as sums are counted across blocks, for example 357 + 34 + 21 + 5 = 417 and 503 +
// 8 = 511.
TEST(RegisterMaps, FullModuleRegisters) {
    // clang-format off
    check_cases(maps[0], {
        {"ZEPT_CLC", 0, 0x000, 0x3},
        {"ZEPT_OCS", 1, 0x004, 0},
        {"ZEPT_ID", 2, 0x008, 0xED06},
        {"ZEPT_MUX_TC_RC", 7, 0x020, 0},
        {"ZEPT_FIFOTOP", 11, 0x20C, 0xEFEFEFEF},
        {"ZEPT_FIFOCTL", 12, 0x210, 0x2000},
        {"ZEPT_FIFOWARN1", 14, 0x218, 0},
        {"ZEPT_MCXLMT1", 129, 0xA14, 0},
        {"ZEPT_MCXCNT31", 220, 0xBF8, 0},
        {"ZEPT_MCXPERFCFG", 221, 0xC00, 0},
        {"ZEPT_TCXPALMAP0", 230, 0x2218, 0},
        {"ZEPT_TCXEARNG7", 255, 0x2474, 0xFFFFFFFF},
        {"ZEPT_TCXEABND7", 254, 0x2470, 0},
        {"ZEPT_TCXWDSGN0", 262, 0x249C, 0},
        {"ZEPT_TCXWDMSK0", 260, 0x2490, 0xFFFFFFFF},
        {"ZEPT_TCYWDHMSK3", 357 + 34 + 21 + 5, 0x44F4, 0xFFFFFFFF},
        {"ZEPT_TCXACMSK0", 286, 0x2508, 0x7FFF},
        {"ZEPT_TCZIDMSK1", 849, 0x8C18, 0x3},
        {"ZEPT_TCZIDSGN1", 850, 0x8C1C, 0},
        {"ZEPT_TCYIPRNG5", 491, 0x5054, 0xFFFFFFFE},
        {"ZEPT_TCXIPRNG5", 356, 0x3054, 0xFFFFFFFE},
        {"ZEPT_TCZIPRNG5", 862, 0x9054, 0xFFFFFFFE},
        {"ZEPT_SPBDCSTS", 492, 0x6000, 0},
        {"ZEPT_SPBEARNG3", 500, 0x6434, 0xFFFFFFFF},
        {"ZEPT_SPBWDMSK2", 503 + 8, 0x64A8, 0xFFFFFFFF},
        {"ZEPT_SPBWDSGN3", 516, 0x64BC, 0},
        {"ZEPT_SPBACMSK0", 519, 0x6508, 0xFFF},
        {"ZEPT_SPBACT14", 559, 0x68B8, 0},
        {"ZEPT_SRI1BALLUTD", 561, 0x7200, 0},
        {"ZEPT_SRI1EARNG0", 590, 0x7404, 0xFFFFFFFF},
        {"ZEPT_SRI2WDHMSK0", 650, 0x7694, 0xFFFFFFFF},
        {"ZEPT_SRI1ACMSK3", 636, 0x7538, 0xFFF},
        {"ZEPT_SRI2ACMSK3", 684, 0x7738, 0xFFF},
        {"ZEPT_SRIACT26", 727, 0x78E8, 0},
    });
    // clang-format on
}

TEST(RegisterMaps, FullModuleNonzeroDefaultCount) {
    // 4 module registers, EARNG 24+12, WDMSK 12+12, WDHMSK 20, ACMSK 12+12, IDMSK 6, IPRNG 18.
    int nonzero = 0;
    for (uint16_t n = 0; n < k12g_num_regs; ++n) nonzero += k12g_reg_default(n) != 0;
    // 4 + 36 + 24 + 20 + 24 + 6 + 18 = 132.
    EXPECT_EQ(nonzero, 132);
}

// Both ends of each pair are inclusive, and an empty list gives false.
bool in_ranges(uint16_t n, std::initializer_list<std::pair<uint16_t, uint16_t>> ranges) {
    for (auto [first, last] : ranges) {
        if (n >= first && n <= last) return true;
    }
    return false;
}

// Each existence function must be false exactly on its ranges and true on every other number.
TEST(RegisterMaps, FullModuleExistencePerModuleVariant) {
    for (uint16_t n = 0; n < k12g_num_regs; ++n) {
        bool gen1_lacks = in_ranges(
            n, {{15, 16}, {221, 221}, {284, 296}, {336, 336}, {419, 431}, {471, 471}, {728, 862}});
        bool reduced_lacks =
            in_ranges(n, {{221, 221}, {223, 223}, {337, 344}, {358, 358}, {472, 479}, {492, 862}});
        EXPECT_EQ(k12g_reg_exists(n), !gen1_lacks) << n << " " << k12g_reg_names[n];
        EXPECT_EQ(k2g_reg_exists(n), !reduced_lacks) << n << " " << k12g_reg_names[n];
    }
    // Numbers past the map, count itself and 0xFFFF, do not exist.
    EXPECT_FALSE(k12g_reg_exists(863));
    EXPECT_FALSE(k2g_reg_exists(0xFFFF));
    // The registers at the edges, by name.
    EXPECT_STREQ(k12g_reg_names[336], "ZEPT_TCXACT23");
    EXPECT_STREQ(k12g_reg_names[296], "ZEPT_TCXDTUFLV");
    EXPECT_STREQ(k12g_reg_names[223], "ZEPT_TCXCID");
    EXPECT_STREQ(k12g_reg_names[344], "ZEPT_TCXIDSGN1");
}

TEST(RegisterMaps, MiniModuleRegisters) {
    // clang-format off
    check_cases(maps[1], {
        {"MINIZEPT_CLC", 0, 0x000, 0x3},
        {"MINIZEPT_ID", 2, 0x008, 0xD6C007},
        {"MINIZEPT_CT", 3, 0x010, 0xA0},
        {"MINIZEPT_MUX_TC_RC", 5, 0x020, 0},
        {"MINIZEPT_FIFOTOP", 9, 0x20C, 0x1FFF},
        {"MINIZEPT_FIFOCTL", 10, 0x210, 0x2002},
        {"MINIZEPT_FIFOOVRCNT", 13, 0x21C, 0},
        {"MINIZEPT_TSUEMUCNT", 16, 0x408, 0},
        {"MINIZEPT_MCXEVT15", 32, 0x83C, 0},
        {"MINIZEPT_MCXACT41", 74, 0x924, 0},
        {"MINIZEPT_MCXCNT7", 98, 0xA78, 0},
        {"MINIZEPT_TCXDCSTS", 99, 0x2000, 0},
        {"MINIZEPT_TCXEARNG1", 105, 0x2414, 0xFFFFFFFF},
        {"MINIZEPT_TCXWDRNG0", 107, 0x2488, 0},
        {"MINIZEPT_TCXWDMSK0", 108, 0x2490, 0xFFFFFFFF},
        {"MINIZEPT_TCXWDSGN1", 113, 0x24BC, 0},
        {"MINIZEPT_TCXACBND1", 117, 0x2518, 0},
        {"MINIZEPT_TCXACRNG1", 118, 0x251C, 0},
        {"MINIZEPT_TCXACMSK1", 119, 0x2520, 0x7FFF},
        {"MINIZEPT_TCXIPRNG0", 121, 0x3004, 0xFFFFFFFE},
        {"MINIZEPT_TCXIPRNG1", 123, 0x3014, 0xFFFFFFFE},
    });
    // clang-format on
    int nonzero = 0;
    // Only 13 of the mini map's 124 registers have a nonzero default.
    for (uint16_t n = 0; n < mz_num_regs; ++n) nonzero += mz_reg_default(n) != 0;
    EXPECT_EQ(nonzero, 13);
    // Registers the mini module does not have.
    for (const char* absent :
         {"MINIZEPT_SESSIDL", "MINIZEPT_FIFONTNNOW", "MINIZEPT_MCXPERFCFG", "MINIZEPT_TCXCID",
          "MINIZEPT_TCXWDHBND0", "MINIZEPT_TCXEVT0", "MINIZEPT_MCXEVT16", "MINIZEPT_MCXCCL8"}) {
        // number_of returns -1 only when no name in the map matches.
        EXPECT_EQ(number_of(maps[1], absent), -1) << absent;
    }
}

TEST(RegisterMaps, Generation3Registers) {
    // clang-format off
    check_cases(maps[2], {
        {"ZEPT4P_CLC", 0, 0x000000, 0x3},
        {"ZEPT4P_ID", 2, 0x000008, 0x105C001},
        {"ZEPT4P_MUX", 3, 0x000014, 0},
        {"ZEPT4P_MUXTCRC", 4, 0x000020, 0},
        {"ZEPT4P_ACCENWRA", 7, 0x0000C0, 0x10000003},
        {"ZEPT4P_ACCENWRB", 8, 0x0000C4, 0},
        {"ZEPT4P_PROTSE", 13, 0x0000E0, 0x4C000000},
        {"ZEPT4P_FIFOTOP", 20, 0x00020C, 0xFFF},
        {"ZEPT4P_MCXACT84", 137, 0x0009D0, 0},
        {"ZEPT4P_MCXCNT31", 233, 0x000BF8, 0},
        {"ZEPT4P_TCXDCSTS", 234, 0x002000, 0x20},
        {"ZEPT4P_TCXDCUBND0", 237, 0x002020, 0},
        {"ZEPT4P_TCXDCURNG0", 238, 0x002024, 0},
        {"ZEPT4P_TCZDCUMSK1", 638, 0x008038, 0x3FFFF},
        {"ZEPT4P_TCYWDHMSK2", 424, 0x0044D4, 0xFFFFFFFF},
        {"ZEPT4P_TCXIPRNG5", 365, 0x003054, 0},
        {"ZEPT4P_SPBEABND0", 762, 0x00A400, 0},
        {"ZEPT4P_SPBEARNG3", 769, 0x00A434, 0xFFFFFFFF},
        {"ZEPT4P_SPBACMSK0", 788, 0x00A508, 0x80777FFF},
        {"ZEPT4P_SPBACT14", 828, 0x00A8B8, 0},
        {"ZEPT2P_CLC", 829, 0x040000, 0x3},
        {"ZEPT2P_ID", 831, 0x040008, 0x104C001},
        {"ZEPT2P_MUX", 832, 0x040014, 0},
        {"ZEPT2P_PALTIMER", 835, 0x040030, 0x10},
        {"ZEPT2P_ACCENVM", 840, 0x0400D0, 0xFF00FF},
        {"ZEPT2P_FIFOCTL", 850, 0x040210, 0x3002},
        {"ZEPT2P_TCXACMSK3", 1141, 0x042538, 0x80777FFF},
        {"ZEPT2P_TCWDCSTS", 1195, 0x046000, 0x20},
        {"ZEPT2P_SPBWDMSK0", 1337, 0x04A488, 0xFFFFFFFF},
        {"ZEPT2P_SPBACT14", 1393, 0x04A8B8, 0},
        {"TRIF_TFIFREAD", 1394, 0x100000, 0},
        {"TRIF_CLC", 1395, 0x101000, 0x3},
        {"TRIF_ID", 1396, 0x101008, 0x103C001},
        {"TRIF_CTRL", 1397, 0x101010, 0},
        {"TRIF_Q0TO7L", 1410, 0x101060, 0x33333333},
        {"TRIF_Q24TO31L", 1413, 0x10106C, 0x3333333},
        {"TRIF_ACCENRDA", 1417, 0x1010C8, 0xFFFFFFFF},
        {"TRIF_ACCENRDB", 1418, 0x1010CC, 0xFF},
        {"TRIF_ACCENPRS", 1420, 0x1010D4, 0xFF00FF},
        {"TRIF_PROTSE", 1421, 0x1010E0, 0x4C000000},
        {"TRIF_RSTSTAT", 1424, 0x1010F8, 0},
    });
    // clang-format on
    int nonzero = 0;
    for (uint16_t n = 0; n < k3g_num_regs; ++n) nonzero += k3g_reg_default(n) != 0;
    EXPECT_EQ(nonzero, 196);
    for (const char* absent :
         {"ZEPT4P_CT", "ZEPT4P_MUX_TC_RC", "ZEPT4P_TCXCID", "ZEPT4P_TCXIDBND0", "ZEPT4P_SPBDCSTS",
          "ZEPT2P_TCYDCSTS", "ZEPT2P_TCZDCSTS", "ZEPT4P_FIFOWARN0"}) {
        EXPECT_EQ(number_of(maps[2], absent), -1) << absent;
    }
}

// Each register belongs to exactly one part of the generation-3 trace system, by its number range,
// and its name carries that part's prefix.
TEST(RegisterMaps, Generation3PartsByNumber) {
    // Numbers below 829 belong to the four-block module, numbers from 829 to 1393 to the two-block
    // module, and the rest to TRIF. The flags must equal that part's flag exactly.
    for (uint16_t n = 0; n < k3g_num_regs; ++n) {
        uint32_t expected;
        const char* prefix;
        if (n < 829) {
            expected = k3g_flag_four_block_module;
            prefix = "ZEPT4P_";
        } else if (n < 1394) {
            expected = k3g_flag_two_block_module;
            prefix = "ZEPT2P_";
        } else {
            expected = k3g_flag_trif;
            prefix = "TRIF_";
        }
        EXPECT_EQ(k3g_reg_map[n].flags, expected) << n;
        // Compares only the prefix's own length, so the rest of the name is free.
        EXPECT_EQ(std::strncmp(k3g_reg_names[n], prefix, std::strlen(prefix)), 0)
            << k3g_reg_names[n];
    }
    // The named boundaries must equal the numbers the loop above uses.
    EXPECT_EQ(k3g_first_two_block_module, 829);
    EXPECT_EQ(k3g_first_trif, 1394);
}

// The two modules of generation 3 share one layout 0x40000 apart; the four-block module's blocks
// TCX and TCW reappear in the two-block module.
TEST(RegisterMaps, Generation3ModulesShareTheirLayout) {
    // Registers 0 to 233 reappear from 829 onward at offsets 0x40000 higher. Only whether each
    // default is zero is compared, since values such as the ID differ (0x105C001 and 0x104C001).
    // Skipping 7 characters skips "ZEPT4P_" and "ZEPT2P_", which are the same length.
    for (uint16_t n = 0; n < 234; ++n) {
        EXPECT_EQ(k3g_reg_offset(829 + n), k3g_reg_offset(n) + 0x40000) << n;
        EXPECT_EQ(k3g_reg_default(829 + n) == 0, k3g_reg_default(n) == 0) << n;
        EXPECT_STREQ(k3g_reg_names[829 + n] + 7, k3g_reg_names[n] + 7);
    }
    // TCX runs from 234 to 365 and from 1063 to 1194, and TCW from 498 to 629 and from 1195 to
    // 1326. Defaults are compared only for TCW.
    for (uint16_t n = 0; n < 132; ++n) {
        EXPECT_EQ(k3g_reg_offset(1063 + n), k3g_reg_offset(234 + n) + 0x40000) << n;  // TCX
        EXPECT_EQ(k3g_reg_offset(1195 + n), k3g_reg_offset(498 + n) + 0x40000) << n;  // TCW
        EXPECT_EQ(k3g_reg_default(1195 + n), k3g_reg_default(498 + n)) << n;
    }
    // The SPB block runs from 762 to 828 and from 1327 to 1393, ending just before TRIF at 1394.
    for (uint16_t n = 0; n < 67; ++n)
        EXPECT_EQ(k3g_reg_offset(1327 + n), k3g_reg_offset(762 + n) + 0x40000);
}

TEST(RegisterMaps, FullModuleCpuBlocksShareTheirLayout) {
    // Block 222 to 356 repeats at 357 (0x2000 higher) and at 728 (0x6000 higher). For example,
    // TCXIPRNG5 is 356 at 0x3054, TCYIPRNG5 is 491 at 0x5054 and TCZIPRNG5 is 862 at 0x9054.
    for (uint16_t n = 0; n < 135; ++n) {
        EXPECT_EQ(k12g_reg_offset(357 + n), k12g_reg_offset(222 + n) + 0x2000) << n;
        EXPECT_EQ(k12g_reg_offset(728 + n), k12g_reg_offset(222 + n) + 0x6000) << n;
        EXPECT_EQ(k12g_reg_default(357 + n), k12g_reg_default(222 + n)) << n;
        EXPECT_EQ(k12g_reg_default(728 + n), k12g_reg_default(222 + n)) << n;
        // Skipping 8 characters skips the "ZEPT_TC" prefix and the block letter, so only the rest
        // of each name must match.
        EXPECT_STREQ(k12g_reg_names[728 + n] + 8, k12g_reg_names[222 + n] + 8);
    }
}

}  // namespace
}  // namespace zept
