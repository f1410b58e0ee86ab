// Every row of every memory-region table, compared with its reviewed listing
// (memory_region_rows/memory_region_table_N.txt: row number, start, end, observation point, name).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_image/memory_region_tables.h"
#include "tests/expected_rows.h"

namespace zept {
namespace {

TEST(MemoryRegionRows, EveryTableAsListed) {
    // Each listing name is also the base of the text file holding that table's rows.
    const struct {
        const char* listing;
        const MemoryRegionTable* table;
    } tables[] = {
        {"memory_region_table_qv2fx_a_step", &memory_region_table_qv2fx_a_step},
        {"memory_region_table_qv1cx", &memory_region_table_qv1cx},
        {"memory_region_table_qv1dx", &memory_region_table_qv1dx},
        {"memory_region_table_qv1ex", &memory_region_table_qv1ex},
        {"memory_region_table_qv1fx", &memory_region_table_qv1fx},
        {"memory_region_table_qv2xx", &memory_region_table_qv2xx},
        {"memory_region_table_qv3gx", &memory_region_table_qv3gx},
        {"memory_region_table_qv3fx", &memory_region_table_qv3fx},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.listing);
        std::vector<std::string> rows;
        for (uint32_t i = 0; i < t.table->count; ++i) {
            const MemoryRegion& r = t.table->rows[i];
            // One line per row, in the listing's column order: index, both bounds as eight hex
            // digits, the two-digit code and the name.
            rows.push_back(
                test::row_line("%u 0x%08X 0x%08X 0x%02X %s", i, r.start, r.end, r.opoint, r.name));
        }
        // The listing path is built from ZEPT_SOURCE_DIR, so the comparison reads the file from
        // the source tree rather than the build directory.
        test::expect_rows_as_listed(std::string(ZEPT_SOURCE_DIR) +
                                        "/tests/program_image/memory_region_rows/" + t.listing +
                                        ".txt",
                                    rows);
    }
}

}  // namespace
}  // namespace zept
