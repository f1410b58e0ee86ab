// Common row type of the trace-module register maps.
//
// A register map numbers the 32-bit registers of one kind of trace module in ascending order of
// their byte offset from the module's base address (`zept_base` of the device). A configuration
// class indexes its register image and its default values by these numbers. The maps themselves
// live in regmap_k12g_full.h (full module of generations 1 and 2), regmap_mini.h (mini module) and
// regmap_k3g.h (generation-3 trace system); their rows and names are generated at build time from
// one data file per map (regmaps/data/k12g_full.txt, k12g_mini.txt, k3g.txt), one register per line
// in register-number order, and the build fails when a file's register count differs from its
// header's.
#pragma once

#include <cstdint>

namespace zept {

// Result of a map look-up that has no register: an offset that is no register's offset, or a number
// beyond the map.
inline constexpr uint16_t reg_number_none = 0xFFFF;
inline constexpr uint32_t reg_offset_none = 0xFFFF;

// One register of a map, at the index of its register number.
struct RegMapRow {
    uint32_t offset;         // byte offset from the trace-module base, a multiple of 4
    uint32_t default_value;  // value of the register after a reset of the configuration
    uint32_t flags;          // map-specific marks (see each map's header); 0 where a map has none
};
static_assert(sizeof(RegMapRow) == 12, "RegMapRow is a 12-byte record");

// One register of a map by name: the generated headers regs_k12g_full.h, regs_k12g_mini.h and
// regs_k3g.h (config_model/regmaps/ of the build's generated include folder) give one constant per
// register, named after the register in lower case (k12g_regs::zept_fifoctl, mz_regs::minizept_mux,
// k3g_regs::trif_ctrl).
struct RegisterId {
    uint16_t number;  // register number in its map
    uint32_t offset;  // byte offset from the trace-module base
};

}  // namespace zept
