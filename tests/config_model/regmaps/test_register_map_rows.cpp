// Every row of the three trace-module register maps, compared with its reviewed listing
// (register_map_rows/NAME.txt: register number, offset, default value, flags, name).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config_model/regmaps/regmap_k12g_full.h"
#include "config_model/regmaps/regmap_k3g.h"
#include "config_model/regmaps/regmap_mini.h"
#include "tests/expected_rows.h"

namespace zept {
namespace {

// Turns each map into one text line per register and compares the lines with the listing, so any
// change in a row's number, offset, default, flags or name fails the test.
TEST(RegisterMapRows, EveryMapAsListed) {
    // The listing field is also the file stem. rows and names are parallel arrays with count
    // entries each.
    const struct {
        const char* listing;
        const RegMapRow* rows;
        const char* const* names;
        uint16_t count;
    } maps[] = {
        {"k12g_reg_map", k12g_reg_map, k12g_reg_names, k12g_num_regs},
        {"mz_reg_map", mz_reg_map, mz_reg_names, mz_num_regs},
        {"k3g_reg_map", k3g_reg_map, k3g_reg_names, k3g_num_regs},
    };
    for (const auto& m : maps) {
        SCOPED_TRACE(m.listing);
        std::vector<std::string> rows;
        for (uint16_t n = 0; n < m.count; ++n) {
            const RegMapRow& r = m.rows[n];
            // Writes the number in decimal, the offset as six hex digits, the default as eight hex
            // digits, the flags in minimal hex, then the name.
            rows.push_back(test::row_line("%u 0x%06X 0x%08X 0x%X %s", n, r.offset, r.default_value,
                                          r.flags, m.names[n]));
        }
        // The path is built from ZEPT_SOURCE_DIR, so the test finds the listings wherever the
        // build directory is.
        test::expect_rows_as_listed(std::string(ZEPT_SOURCE_DIR) +
                                        "/tests/config_model/regmaps/register_map_rows/" +
                                        m.listing + ".txt",
                                    rows);
    }
}

}  // namespace
}  // namespace zept
