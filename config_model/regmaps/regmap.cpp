// Look-ups of the three trace-module register maps over their constant rows (generated at build
// time from regmaps/data/*.txt). Every map's rows are in ascending offset order, so an offset is
// found by binary search.
#include "regmap.h"

#include <algorithm>

#include "regmap_k12g_full.h"
#include "regmap_k3g.h"
#include "regmap_mini.h"

namespace zept {

namespace {

// The number of the row whose offset is `offset`, or reg_number_none.
uint16_t index_of(const RegMapRow* rows, uint16_t count, uint32_t offset) {
    const RegMapRow* end = rows + count;
    const RegMapRow* it = std::lower_bound(
        rows, end, offset, [](const RegMapRow& row, uint32_t value) { return row.offset < value; });
    if (it == end || it->offset != offset) return reg_number_none;
    return static_cast<uint16_t>(it - rows);
}

}  // namespace

uint16_t k12g_reg_index(uint32_t offset) { return index_of(k12g_reg_map, k12g_num_regs, offset); }

uint32_t k12g_reg_offset(uint16_t number) {
    return number < k12g_num_regs ? k12g_reg_map[number].offset : reg_offset_none;
}

uint32_t k12g_reg_default(uint16_t number) {
    return number < k12g_num_regs ? k12g_reg_map[number].default_value : 0;
}

bool k12g_reg_exists(uint16_t number) {
    return number < k12g_num_regs && (k12g_reg_map[number].flags & k12g_flag_absent_k1g) == 0;
}

bool k2g_reg_exists(uint16_t number) {
    return number < k12g_num_regs &&
           (k12g_reg_map[number].flags & k12g_flag_absent_k2g_reduced) == 0;
}

uint16_t mz_reg_index(uint32_t offset) { return index_of(mz_reg_map, mz_num_regs, offset); }

uint32_t mz_reg_offset(uint16_t number) {
    return number < mz_num_regs ? mz_reg_map[number].offset : reg_offset_none;
}

uint32_t mz_reg_default(uint16_t number) {
    return number < mz_num_regs ? mz_reg_map[number].default_value : 0;
}

uint16_t k3g_reg_index(uint32_t offset) { return index_of(k3g_reg_map, k3g_num_regs, offset); }

uint32_t k3g_reg_offset(uint16_t number) {
    return number < k3g_num_regs ? k3g_reg_map[number].offset : reg_offset_none;
}

uint32_t k3g_reg_default(uint16_t number) {
    return number < k3g_num_regs ? k3g_reg_map[number].default_value : 0;
}

}  // namespace zept
