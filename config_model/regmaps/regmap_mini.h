// Register map of the mini trace module of generations 1 and 2 (trace-module versions 0x320 and
// 0x420): 124 registers, numbers 0 to 123, offsets 0x0000 to 0x3014. The rows carry no flags.
#pragma once

#include <cstdint>

#include "regmap.h"
#include "config_model/regmaps/regs_k12g_mini.h"

namespace zept {

inline constexpr uint16_t mz_num_regs = 124;

// First register number of the CPU observation block TCX.
inline constexpr uint16_t mz_first_tcx = mz_regs::minizept_tcxdcsts.number;

// Rows and names by register number (constant data, valid for the whole run), generated from
// data/k12g_mini.txt.
extern const RegMapRow mz_reg_map[mz_num_regs];
extern const char* const mz_reg_names[mz_num_regs];  // e.g. "MINIZEPT_CLC", at most 19 characters

// Returns the number of the register at byte offset `offset` from the module base; reg_number_none
// for any value that is no register's offset (gaps, offsets not a multiple of 4, offsets above
// 0x3014, full bus addresses). Any value may be given.
uint16_t mz_reg_index(uint32_t offset);

// Returns the byte offset of register `number`; reg_offset_none (0xFFFF) for numbers above 123.
uint32_t mz_reg_offset(uint16_t number);

// Returns the default value of register `number`; 0 for numbers above 123.
uint32_t mz_reg_default(uint16_t number);

}  // namespace zept
