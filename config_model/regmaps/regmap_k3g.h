// Register map of the generation-3 trace system (trace-module version 0x500): 1425 registers,
// numbers 0 to 1424, offsets 0x000000 to 0x1010F8 from the trace-module base. They belong to three
// parts: the module with four CPU observation blocks ("ZEPT4P_", numbers 0-828), the module with
// two CPU observation blocks 0x40000 above it ("ZEPT2P_", numbers 829-1393) and the TRIF block
// 0x100000 above the base ("TRIF_", numbers 1394-1424). The row flags say which part a register
// belongs to.
#pragma once

#include <cstdint>

#include "regmap.h"
#include "config_model/regmaps/regs_k3g.h"

namespace zept {

inline constexpr uint16_t k3g_num_regs = 1425;

// Row flags of this map: the part of the trace system that holds the register (exactly one is set).
inline constexpr uint32_t k3g_flag_four_block_module = 0x1;
inline constexpr uint32_t k3g_flag_two_block_module = 0x2;
inline constexpr uint32_t k3g_flag_trif = 0x4;

// First register numbers of the three parts.
inline constexpr uint16_t k3g_first_four_block_module = k3g_regs::zept4p_clc.number;
inline constexpr uint16_t k3g_first_two_block_module = k3g_regs::zept2p_clc.number;
inline constexpr uint16_t k3g_first_trif = k3g_regs::trif_tfifread.number;

// Rows and names by register number (constant data, valid for the whole run), generated from
// data/k3g.txt.
extern const RegMapRow k3g_reg_map[k3g_num_regs];
extern const char* const k3g_reg_names[k3g_num_regs];  // e.g. "ZEPT4P_CLC", at most 17 characters

// Returns the number of the register at byte offset `offset` from the trace-module base;
// reg_number_none for any value that is no register's offset (gaps, offsets not a multiple of 4,
// offsets above 0x1010F8, full bus addresses). Any value may be given.
uint16_t k3g_reg_index(uint32_t offset);

// Returns the byte offset of register `number` (up to 0x1010F8, beyond 16 bits); reg_offset_none
// (0xFFFF) for numbers above 1424.
uint32_t k3g_reg_offset(uint16_t number);

// Returns the default value of register `number`; 0 for numbers above 1424.
uint32_t k3g_reg_default(uint16_t number);

}  // namespace zept
