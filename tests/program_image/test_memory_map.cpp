// Memory maps: table selection and invariants, row look-ups, region names, scratchpad translation
// and address aliases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "program_image/memory_map.h"

namespace zept {
namespace {

// Pairs a region table with the row count it is expected to hold; the count is checked against the
// table's own count field before its rows are walked.
struct TableCase {
    const MemoryRegionTable* table;
    uint32_t count;
};

// Every table is sorted, free of overlaps, keeps each row inside one segment, names every row with
// a leading '.', and covers the task-state area with its ".OLDAcached" row.
TEST(MemoryRegionTables, CountsAndRules) {
    // Two tables, the qv2fx A-step and qv2xx, both expect 139 rows, so the count alone does not
    // tell them apart.
    const TableCase tables[] = {
        {&memory_region_table_qv2fx_a_step, 139}, {&memory_region_table_qv1cx, 38},
        {&memory_region_table_qv1dx, 52},         {&memory_region_table_qv1ex, 64},
        {&memory_region_table_qv1fx, 66},         {&memory_region_table_qv2xx, 139},
        {&memory_region_table_qv3gx, 158},        {&memory_region_table_qv3fx, 165},
    };
    // Tables are numbered from 1 for the trace message, so a failure names the table by its place
    // in this array.
    int n = 1;
    for (const TableCase& t : tables) {
        SCOPED_TRACE("table " + std::to_string(n++));
        EXPECT_EQ(t.table->count, t.count);
        bool task_area = false;
        for (uint32_t i = 0; i < t.table->count; ++i) {
            const MemoryRegion& r = t.table->rows[i];
            // Ends are inclusive, so start equal to end is a one-byte row; start above end would
            // be an empty or reversed row.
            EXPECT_LE(r.start, r.end) << r.name;
            // Comparing the top four bits keeps a row inside one 256 MiB segment: 0x8FE70000 and
            // 0x8FE77FFF both give 8.
            EXPECT_EQ(r.start >> 28, r.end >> 28) << r.name;
            EXPECT_EQ(r.name[0], '.') << r.name;
            if (i + 1 < t.table->count) {
                // Strict less-than against the next row's start gives ascending order and no
                // overlap in one check, while rows may still touch: an end of 0x7FFF followed by a
                // start of 0x8000 passes.
                EXPECT_LT(r.end, t.table->rows[i + 1].start) << r.name;
            }
            // The flag is set only when one ".OLDAcached" row covers the whole range
            // 0x8FE71000..0x8FE710FF; a row covering just part of it does not count.
            if (std::strcmp(r.name, ".OLDAcached") == 0 && r.start <= 0x8FE71000 &&
                r.end >= 0x8FE710FF)
                task_area = true;
            // Only the cached view of the task-state area and its mirror carry 0xBF.
            if (r.opoint == 0xBF) {
                // Only the first five characters are compared, so both ".OLDA" and ".OLDAcached"
                // satisfy it.
                EXPECT_TRUE(std::strncmp(r.name, ".OLDA", 5) == 0) << r.name;
            }
            // Only rows lying wholly inside 0xF0000000..0xF7FFFFFF must carry 0; a row reaching
            // past 0xF7FFFFFF is not checked here.
            if (r.start >= 0xF0000000 && r.end <= 0xF7FFFFFF) {
                EXPECT_EQ(r.opoint, 0u) << r.name;
            }
        }
        // Checked once per table after every row, so a table without the covering row fails even
        // when each row passes its own checks.
        EXPECT_TRUE(task_area);
    }
}

// The rows the tables are known by, and the table each id selects.
TEST(MemoryRegionTables, TellingRows) {
    // Each row pairs a device id with one row that must appear in the table that id selects, with
    // exact bounds, code and name.
    struct Row {
        uint32_t device;
        uint32_t start, end, opoint;
        const char* name;
    } rows[] = {
        {0x200083, 0x70000000, 0x7002DFFF, 0xC0, ".CPU0.DSPR"},
        {0x0A00ED83, 0x70100000, 0x70101FFF, 0xC0, ".CPU0.PSPR"},
        {0x0A00DD83, 0x80000000, 0x801FFFFF, 0xF0, ".PF0"},
        {0x200083, 0x8FE70000, 0x8FE77FFF, 0xF8, ".OLDAcached"},
        {0x200083, 0xA0000000, 0xA01FFFFF, 0xF0, ".PF0"},
        {0x200083, 0xAFE70000, 0xAFE77FFF, 0xF8, ".OLDA"},
        {0x200083, 0xF0000000, 0xF00000FF, 0, ".STM0"},
        {0x200083, 0xF90E8000, 0xF90EFFFF, 0xF8, ".ZEPT"},
        {0x1E9083, 0xF9100000, 0xF9103FFF, 0xF8, ".MINIZEPT"},
        {0x1E9083, 0x80000000, 0x801FFFFF, 0xF1, ".PF0"},
        {0x1E9083, 0x80200000, 0x803FFFFF, 0xF1, ".PF1"},
        {0x1E8083, 0x80200000, 0x803FFFFF, 0xF4, ".PF1"},
        {0x1DA083, 0x50000000, 0x5001DFFF, 0xC2, ".CPU2.DSPR"},
        {0x10205083, 0x10000000, 0x10017FFF, 0, ".CPU5.DSPR"},
        {0x10205083, 0x8FE70000, 0x8FE7FFFF, 0xBF, ".OLDAcached"},
        {0x10205083, 0xFA010000, 0xFA01FFFF, 0, ".ZEPT"},
        {0x10205083, 0xFB718000, 0xFB71FFFF, 0, ".MINIZEPT"},
        {0x205083, 0x8FE00000, 0x8FE7FFFF, 0xBF, ".OLDAcached"},
        {0x0A20ED83, 0x8FE00000, 0x8FE7FFFF, 0xBF, ".OLDAcached"},
        {0x21E083, 0x10000000, 0x1003FFFF, 0, ".CPUcs.DSPR"},
        {0x22B083, 0x70100000, 0x70117FFF, 0, ".CPU0.PSPR"},
        {0x21E083, 0xFA000000, 0xFA01FFFF, 0, ".ZEPT4P"},
        {0x21E083, 0xFA040000, 0xFA05FFFF, 0, ".ZEPT2P"},
        {0x21E083, 0xFB070000, 0xFB07FFFF, 0, ".LMU7.SFR"},
        {0x0A30ED83, 0xE0000000, 0xE003FFFF, 0, ".CANXL0"},
    };
    // A fresh map is selected for each row, so no state left by an earlier case carries into the
    // look-up.
    for (const Row& r : rows) {
        MemoryMap map;
        map.select(r.device);
        const char* name = nullptr;
        uint32_t start = 0, size = 0;
        ASSERT_TRUE(map.region_at(r.start, &name, &start, &size)) << r.name;
        EXPECT_STREQ(name, r.name);
        EXPECT_EQ(start, r.start);
        // The size region_at reports is end minus start, one less than the byte count: 0x7002DFFF
        // - 0x70000000 gives 0x2DFFF for ".CPU0.DSPR".
        EXPECT_EQ(size, r.end - r.start) << r.name;
        // Reading the code through find_index at the inclusive end also checks that the end maps
        // to the same row as the start.
        EXPECT_EQ(map.rows()[map.find_index(r.end)].opoint, r.opoint) << r.name;
    }
    // First and last rows where the tables say so.
    EXPECT_STREQ(memory_region_table_qv1cx.rows[memory_region_table_qv1cx.count - 1].name, ".ZEPT");
    EXPECT_STREQ(memory_region_table_qv2fx_a_step.rows[0].name, ".CPU5.DSPR");
    EXPECT_STREQ(
        memory_region_table_qv2fx_a_step.rows[memory_region_table_qv2fx_a_step.count - 1].name,
        ".MINIZEPT");
    EXPECT_STREQ(memory_region_table_qv3fx.rows[0].name, ".CPUcs.DSPR");
    EXPECT_STREQ(memory_region_table_qv3fx.rows[memory_region_table_qv3fx.count - 1].name,
                 ".LMU7.SFR");
    // Eight banks of CPU0's program scratchpad, 0x20000 apart, on the largest tables.
    MemoryMap map;
    // Device 0x22B083 selects the qv3fx table, as the Selection test confirms.
    map.select(0x22B083);
    for (uint32_t bank = 0; bank < 8; ++bank) {
        const char* name = nullptr;
        uint32_t start = 0, size = 0;
        // Probes 0x70100000, 0x70120000 and so on up to 0x701E0000; each must carry the
        // ".CPU0.PSPR" name.
        ASSERT_TRUE(map.region_at(0x70100000 + bank * 0x20000, &name, &start, &size));
        EXPECT_STREQ(name, ".CPU0.PSPR");
    }
}

TEST(MemoryMap, Selection) {
    struct Case {
        uint32_t device;
        const MemoryRegionTable* table;
        uint32_t generation;
    } cases[] = {
        {0x10205083, &memory_region_table_qv2fx_a_step, 2},  // the A-step by its whole id
        {0x00205083, &memory_region_table_qv2xx, 2},
        {0x20205083, &memory_region_table_qv2xx, 2},  // another step of QV2Fx
        {0x1E9083, &memory_region_table_qv1fx, 1},
        {0x1DA083, &memory_region_table_qv1ex, 1},
        {0x1E8083, &memory_region_table_qv1dx, 1},
        {0x225083, &memory_region_table_qv3gx, 3},
        {0x21E083, &memory_region_table_qv3fx, 3},
        {0x22B083, &memory_region_table_qv3fx, 3},
        {0x201083, nullptr, 1},
        {0x226083, nullptr, 3},
        {0x0BADBAD0, nullptr, 0},
    };
    // The free function and a selected map are checked against each other; a map without a table
    // still reports a generation and a count of zero.
    for (const Case& c : cases) {
        EXPECT_EQ(memory_region_table_of(c.device), c.table) << std::hex << c.device;
        MemoryMap map;
        map.select(c.device);
        EXPECT_EQ(map.generation(), c.generation) << std::hex << c.device;
        EXPECT_EQ(map.count(), c.table ? c.table->count : 0u);
    }
}

TEST(MemoryMap, DeviceWithoutTableMissesEverything) {
    MemoryMap map;
    // 0x201083 has generation 1 in the Selection cases but no table.
    map.select(0x201083);
    EXPECT_EQ(map.find_index(0x70000000), MemoryMap::no_rows);
    // The outputs start non-null and non-zero so the test shows that a miss clears them: name
    // becomes null and index -1.
    const char* name = "x";
    uint32_t start = 1, size = 1;
    int index = 0;
    EXPECT_FALSE(map.region_at(0x70000000, &name, &start, &size, &index));
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(index, -1);
    uint32_t end = 1;
    // A failed find_region writes zero to both start and end rather than leaving the caller's
    // values.
    EXPECT_FALSE(map.find_region(".PF0", &start, &end, 255));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
}

TEST(MemoryMap, RowBoundariesAndCodes) {
    MemoryMap map;
    map.select(0x200083);
    const MemoryRegion* rows = map.rows();
    // The last index is kept signed because find_index returns int and its miss codes are compared
    // in the same loop.
    const int last = static_cast<int>(map.count()) - 1;
    EXPECT_EQ(map.find_index(0x7002DFFF), 0);  // a row's end belongs to it
    // 0x7002E000 is one past ".CPU0.DSPR" and below the next row's start, so it falls in a gap.
    EXPECT_EQ(map.find_index(0x7002E000), MemoryMap::in_gap);
    EXPECT_EQ(map.find_index(0x6FFFFFFF), MemoryMap::below_first);
    EXPECT_EQ(map.find_index(0xFFFFFFFF), MemoryMap::above_last);
    EXPECT_EQ(map.find_index(rows[last].end), last);
    // Adjacent rows: the next address belongs to the next row when it starts there.
    for (int i = 0; i < last; ++i) {
        EXPECT_EQ(map.find_index(rows[i].start), i);
        EXPECT_EQ(map.find_index(rows[i].end), i);
        // Where the next row starts right after this one's end, the address belongs to it;
        // otherwise it lies in a gap.
        EXPECT_EQ(map.find_index(rows[i].end + 1),
                  rows[i + 1].start == rows[i].end + 1 ? i + 1 : MemoryMap::in_gap);
    }
    // The cached row answers again after a search elsewhere.
    EXPECT_EQ(map.find_index(0x80000010), map.find_index(0x801FFFFF));
}

TEST(MemoryMap, RegionAtReportsEndMinusStart) {
    MemoryMap map;
    map.select(0x200083);
    const char* name = nullptr;
    uint32_t start = 0, size = 0;
    int index = -9;
    // The index starts at -9 so the test shows that region_at writes the row index 0 on a hit.
    ASSERT_TRUE(map.region_at(0x70000010, &name, &start, &size, &index));
    EXPECT_STREQ(name, ".CPU0.DSPR");
    EXPECT_EQ(start, 0x70000000u);
    EXPECT_EQ(size, 0x2DFFFu);
    EXPECT_EQ(index, 0);
}

TEST(MemoryMap, FindRegionBySegment) {
    MemoryMap map;
    map.select(0x200083);
    // With segment 255 the first row of that name in table order answers; with a given segment a
    // row is found only in that segment.
    struct Case {
        const char* name;
        uint8_t segment;
        bool found;
        uint32_t start, end;
    } cases[] = {
        {".PF0", 0xA, true, 0xA0000000, 0xA01FFFFF},
        {".PF0", 9, false, 0, 0},  // the next ".PF0" after segment 9 lies in segment 0xA
        {".PF0", 8, true, 0x80000000, 0x801FFFFF},
        {".PF0", 255, true, 0x80000000, 0x801FFFFF},
        {".PF0", 0xB, false, 0, 0},
        {".OLDA", 255, true, 0xAFE70000, 0xAFE77FFF},
        {".pf0", 255, false, 0, 0},  // names are case-sensitive
        {".PF", 255, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Start and end start at 7 so every miss must reset them to 0.
        uint32_t start = 7, end = 7;
        EXPECT_EQ(map.find_region(c.name, &start, &end, c.segment), c.found)
            << c.name << " " << int(c.segment);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

TEST(MemoryMap, RegionOpoint) {
    MemoryMap map;
    // 0x1E9083 selects the qv1fx table.
    map.select(0x1E9083);
    bool peripheral = false;
    uint32_t opoint = 7;
    EXPECT_TRUE(map.region_opoint(0xF0036000, &peripheral, &opoint));
    EXPECT_TRUE(peripheral);
    EXPECT_EQ(opoint, 0u);
    EXPECT_TRUE(map.region_opoint(0x60000010, &peripheral, &opoint));
    EXPECT_FALSE(peripheral);
    EXPECT_EQ(opoint, 0xC1u);
    // An address in no row returns false and writes 0 to the code; the peripheral flag is not
    // checked on this path.
    EXPECT_FALSE(map.region_opoint(0x12345678, &peripheral, &opoint));
    EXPECT_EQ(opoint, 0u);
    // A device without a table knows the peripheral segment all the same.
    map.select(0x201083);
    // 0xF7FFFFFF is the top of the range that CountsAndRules requires to carry code 0.
    EXPECT_TRUE(map.region_opoint(0xF7FFFFFF, &peripheral, &opoint));
    EXPECT_TRUE(peripheral);
}

TEST(AddressHelpers, ScratchpadToGlobal) {
    struct Case {
        uint32_t generation, core, address, global;
    } cases[] = {
        {1, 1, 0xD0000100, 0x60000100},
        {1, 0, 0xC0000010, 0x70100010},
        {3, 2, 0xD03FFFFF, 0x503FFFFF},
        {2, 5, 0xC0000010, 0x10100010},
        {2, 5, 0xD0000010, 0x10000010},
        {2, 4, 0xD0000010, 0x30000010},
        {1, 0, 0xC0100000, 0x70100000},  // bit 20 of the offset stays in place
        {1, 1, 0xD0400000, 0},           // outside the 4 MiB window
        {1, 1, 0x70000000, 0},
        {0, 1, 0xD0000100, 0},
        {4, 1, 0xD0000100, 0},
        {1, 8, 0xD0000000, 0xF0000000},  // the product is taken modulo 2^32
    };
    // As the cases show, core 1's 0xD0000100 maps to 0x60000100 and core 0's 0xC0000010 to
    // 0x70100010. Generation 0 or 4, a non-scratchpad address, or an offset of 4 MiB or more gives
    // 0.
    for (const Case& c : cases)
        EXPECT_EQ(scratchpad_to_global(c.generation, c.core, c.address), c.global)
            << c.generation << " " << c.core << " " << std::hex << c.address;
    MemoryMap map;
    map.select(0x1E9083);
    // to_global uses the generation of the selected map, which is 1 for qv1fx, so core 2's
    // 0xD0000010 becomes 0x50000010.
    EXPECT_EQ(map.to_global(2, 0xD0000010), 0x50000010u);
}

TEST(AddressHelpers, Alias) {
    struct Case {
        uint32_t address;
        bool has;
        uint32_t alias;
    } cases[] = {
        {0x80001000, true, 0xA0001000},  {0xB0000004, true, 0x90000004},
        {0x9FFFFFFF, true, 0xBFFFFFFF},  {0xA0000000, true, 0x80000000},
        {0x70000000, false, 0x70000000}, {0xC0000000, false, 0xC0000000},
    };
    // Segments 8 and 9 swap with 0xA and 0xB, keeping the offset. Other addresses return false and
    // still write the address itself as the alias, since alias starts at 0.
    for (const Case& c : cases) {
        uint32_t alias = 0;
        EXPECT_EQ(address_alias(c.address, &alias), c.has) << std::hex << c.address;
        EXPECT_EQ(alias, c.alias);
    }
}

}  // namespace
}  // namespace zept
