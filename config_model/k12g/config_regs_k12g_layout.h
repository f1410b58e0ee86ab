// Per-generation layout records of the full trace module of generations 1 and 2: every fact in
// which the two generations differ only by an address, a register number, a field position or a
// bit pattern. CZeptConfigRegsK12g reads them through layout(); where the generations differ in
// what the code does, the code keeps its own branch.
#pragma once

#include <cstdint>

#include "config_regs_k12g_regs.h"

namespace zept::k12g {

// Register window, EMEM control registers and trace memory.
struct Window {
    uint32_t module_start, module_end, emem_base, trace_mem_base;
};

// Trace-memory geometry that the generation fixes; all zero where each device sets its own.
struct MemoryGeometry {
    uint16_t xtm_kb;      // size of the XTM
    uint16_t tile_kb;     // size of one EMEM tile; the XTM's FIFO addresses straddle its end
    uint32_t xtm_offset;  // distance of the XTM's target address from the trace-memory base
};

struct Layout {
    Window window;
    MemoryGeometry memory;
    uint32_t not_set_marker;     // ZEPT_MCXEVT0 after a reset: buffer event logic unused
    uint32_t reg_offset_mask;    // module offsets that reach a register (generation 1 folds
                                 // offsets from 0x8000 onto the block below: no TCZ block)
    uint16_t cpu2_reg_distance;  // distance of CPU block 2's registers from TCX's; 0: no block
};

inline constexpr Layout layout_k1g = {
    .window = {0xF90E8000u, 0xF90F8000u, 0xF90E6000u, 0x9F000000u},
    .memory = {0, 0, 0},
    .not_set_marker = 0xFDFDFDFDu,
    .reg_offset_mask = 0x7FFFu,
    .cpu2_reg_distance = 0,
};

inline constexpr Layout layout_k2g = {
    .window = {0xFA010000u, 0xFA030000u, 0xFA006000u, 0xB9000000u},
    .memory = {16, 256, 0x400000u},
    .not_set_marker = 0xFFDDDDFDu,
    .reg_offset_mask = 0xFFFFu,
    .cpu2_reg_distance = tcz_distance,
};

}  // namespace zept::k12g
