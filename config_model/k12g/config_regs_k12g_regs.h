// Register numbers of the full trace module of generations 1 and 2, as the configuration classes
// CZeptConfigRegsK1g and CZeptConfigRegsK2g use them to index their register image.
//
// The classes name every register by its generated constant (k12g_regs::zept_fifoctl of
// regs_k12g_full.h) and every register family by its generated member function
// (k12g_regs::zept_mcxevt(k)). Registers of a CPU observation block are given relative to the
// block's first register: in_tcx of the TCX register (add the block's first number, k12g_first_tcx
// plus the block offset of the CPU block, to get the number). The two comparator groups of the SRI
// block lie sri2_distance numbers apart (SRI1, SRI2).
#pragma once

#include <cstdint>

#include "config_model/regmaps/regmap_k12g_full.h"
#include "config_model/regmaps/regs_k12g_full.h"

namespace zept::k12g {

// Number of a TCX register relative to the block's first register.
constexpr uint16_t in_tcx(RegisterId tcx_register) {
    return static_cast<uint16_t>(tcx_register.number - k12g_first_tcx);
}

// Distance of the TCY and TCZ blocks from TCX.
inline constexpr uint16_t tcy_distance = k12g_first_tcy - k12g_first_tcx;  // 135
inline constexpr uint16_t tcz_distance = k12g_first_tcz - k12g_first_tcx;  // 506

// Distance of the SRI block's second comparator group from its first.
inline constexpr uint16_t sri2_distance =
    k12g_regs::zept_sri2eabnd0.number - k12g_regs::zept_sri1eabnd0.number;  // 48

}  // namespace zept::k12g
