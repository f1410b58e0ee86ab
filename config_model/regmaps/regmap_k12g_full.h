// Register map of the full trace module of generations 1 and 2 (trace-module versions 0x310 and
// 0x410): 863 registers, numbers 0 to 862, offsets 0x0000 to 0x9054.
//
// One numbering serves both generations. The generation-1 module and the reduced generation-2
// module (QV2Bx and QV2AxEXT, which have no bus observation blocks) lack some of the registers; the
// row flags and the two predicates below tell which.
#pragma once

#include <cstdint>

#include "regmap.h"
#include "config_model/regmaps/regs_k12g_full.h"

namespace zept {

inline constexpr uint16_t k12g_num_regs = 863;

// Row flags of this map: set when the module variant LACKS the register.
inline constexpr uint32_t k12g_flag_absent_k1g = 0x1;  // not on the generation-1 module
inline constexpr uint32_t k12g_flag_absent_k2g_reduced =
    0x2;  // not on the reduced generation-2 module

// First register numbers of the map's six blocks.
inline constexpr uint16_t k12g_first_tcx = k12g_regs::zept_tcxdcsts.number;
inline constexpr uint16_t k12g_first_tcy = k12g_regs::zept_tcydcsts.number;
inline constexpr uint16_t k12g_first_spb = k12g_regs::zept_spbdcsts.number;
inline constexpr uint16_t k12g_first_sri = k12g_regs::zept_sridcsts.number;
inline constexpr uint16_t k12g_first_tcz = k12g_regs::zept_tczdcsts.number;

// Rows and names by register number (constant data, valid for the whole run), generated from
// data/k12g_full.txt.
extern const RegMapRow k12g_reg_map[k12g_num_regs];
extern const char* const k12g_reg_names[k12g_num_regs];  // e.g. "ZEPT_CLC", at most 16 characters

// Returns the number of the register at byte offset `offset` from the module base; reg_number_none
// for any value that is no register's offset (gaps, offsets not a multiple of 4, offsets above
// 0x9054, full bus addresses). Any value may be given.
uint16_t k12g_reg_index(uint32_t offset);

// Returns the byte offset of register `number`; reg_offset_none (0xFFFF) for numbers above 862.
uint32_t k12g_reg_offset(uint16_t number);

// Returns the default value of register `number`; 0 for numbers above 862.
uint32_t k12g_reg_default(uint16_t number);

// Returns whether the generation-1 module has register `number`; false for numbers above 862.
bool k12g_reg_exists(uint16_t number);

// Returns whether the reduced generation-2 module (QV2Bx, QV2AxEXT) has register `number`; false
// for numbers above 862. Every other generation-2 module has every register.
bool k2g_reg_exists(uint16_t number);

}  // namespace zept
