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

// Roles of a CPU observation block's registers shared by its traces (numbers relative to the
// block, k12g::tc).
struct CpuBlockRegs {
    uint32_t evt_always;  // event value that holds in every state: status and program trace
    uint16_t status_evt;  // status-trace event
    uint32_t status_on;   // ACT0 value that switches the status trace on
    uint16_t rec_act;     // trace-recording action: low byte IP trigger, second byte data trigger
    uint16_t ts_act;      // time-stamp action, bytes as rec_act
};

// Program trace and instruction-pointer trigger of a CPU observation block.
struct PtuRegs {
    uint16_t pt_evt;         // program-trace event
    uint16_t pt_act[3];      // program-trace actions: first, second (call flow), third
    uint8_t window_field;    // event field of IP window 0 (windows 0-2 follow)
    uint8_t state_field;     // event field of the program-trace state condition
    uint32_t mode_on;        // action value that switches a part of the program trace on
    uint32_t flow_value;     // third action value of flow trace
    uint8_t suspend_field;   // field raised to 3 while the buffer suspends the device when full
    uint32_t disabled_mask;  // event bits that a disabled program trace still carries
    uint16_t ip_evt;         // IP-trigger event
    uint32_t ip_pattern;     // IP-trigger event pattern
    uint8_t ip_range_field;  // IP-trigger range field
    uint8_t ip_state_field;  // IP-trigger state field
    uint16_t ip_act;         // IP-trigger watchpoint action
    uint32_t ip_code;        // its code (action value 0xC0 | code)
    uint32_t rec_value;      // low byte of the recording action that the IP trigger sets
    uint32_t ts_value;       // low byte of the time-stamp action that the IP trigger sets
};

struct Layout {
    Window window;
    MemoryGeometry memory;
    uint32_t not_set_marker;     // ZEPT_MCXEVT0 after a reset: buffer event logic unused
    uint32_t reg_offset_mask;    // module offsets that reach a register (generation 1 folds
                                 // offsets from 0x8000 onto the block below: no TCZ block)
    uint16_t cpu2_reg_distance;  // distance of CPU block 2's registers from TCX's; 0: no block
    CpuBlockRegs cpu;
    PtuRegs ptu;
};

inline constexpr Layout layout_k1g = {
    .window = {0xF90E8000u, 0xF90F8000u, 0xF90E6000u, 0x9F000000u},
    .memory = {0, 0, 0},
    .not_set_marker = 0xFDFDFDFDu,
    .reg_offset_mask = 0x7FFFu,
    .cpu2_reg_distance = 0,
    .cpu = {.evt_always = 0xFF7FFFFFu,
            .status_evt = tc::evt(7),
            .status_on = 0xC7000000u,
            .rec_act = tc::act(18),
            .ts_act = tc::act(22)},
    .ptu = {.pt_evt = tc::evt(6),
            .pt_act = {tc::act(5), tc::act(6), tc::act(7)},
            .window_field = 6,
            .state_field = 12,
            .mode_on = 0xC6000000u,
            .flow_value = 0xCCCAu,
            .suspend_field = 11,
            .disabled_mask = 0xFC7D5FFFu,
            .ip_evt = tc::evt(8),
            .ip_pattern = 0xFCF3FFFFu,
            .ip_range_field = 9,
            .ip_state_field = 12,
            .ip_act = tc::act(16),
            .ip_code = 8,
            .rec_value = 0xC8,
            .ts_value = 0x48},
};

inline constexpr Layout layout_k2g = {
    .window = {0xFA010000u, 0xFA030000u, 0xFA006000u, 0xB9000000u},
    .memory = {16, 256, 0x400000u},
    .not_set_marker = 0xFFDDDDFDu,
    .reg_offset_mask = 0xFFFFu,
    .cpu2_reg_distance = tcz_distance,
    .cpu = {.evt_always = 0xF7FFFFFFu,
            .status_evt = tc::evt(9),
            .status_on = 0xC9000000u,
            .rec_act = tc::act(19),
            .ts_act = tc::act(23)},
    .ptu = {.pt_evt = tc::evt(8),
            .pt_act = {tc::act(6), tc::act(7), tc::act(8)},
            .window_field = 2,
            .state_field = 14,
            .mode_on = 0xC8000000u,
            .flow_value = 0xC600u,
            .suspend_field = 13,
            .disabled_mask = 0xC7FFFD5Fu,
            .ip_evt = tc::evt(5),
            .ip_pattern = 0xCFFFF3FFu,
            .ip_range_field = 5,
            .ip_state_field = 14,
            .ip_act = tc::act(17),
            .ip_code = 5,
            .rec_value = 0xC5,
            .ts_value = 0x45},
};

}  // namespace zept::k12g
