// Per-generation layout records of the full trace module of generations 1 and 2: every fact in
// which the two generations differ only by an address, a register number, a field position or a
// bit pattern. CZeptConfigRegsK12g reads them through layout(); where the generations differ in
// what the code does, the code keeps its own branch.
#pragma once

#include <cstdint>
#include <span>

#include "config_regs_k12g_regs.h"
#include "zept_types.h"

namespace zept::k12g {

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

// Which data-trace actions (from ACT2) a data-trace mode switches on. Generation 1: D, W, R;
// generation 2: WD, W, RD, R.
struct DtuModeRow {
    uint32_t obdtm;  // zctrl_obdtm_et
    bool on[4];
};

// Data trace and data trigger of a CPU observation block.
struct DtuRegs {
    uint16_t evt;                       // data-trace event: ranges and state condition
    uint8_t window_field;               // event field of data window 0 (windows 0-2 follow)
    uint8_t state_field;                // event field of the data-trace state condition
    std::span<const DtuModeRow> modes;  // the modes the generation can encode, in reading order
    uint16_t mode_acts;                 // number of data-trace actions the rows switch
    uint32_t act_on;                    // action value of an access traced by its range
    uint32_t act_qualified;             // action value of an access traced while the program
                                        // trace qualifies (or-ed with act_on: either)
    uint16_t trig_window;               // address window k (EABND/EARNG) of the data trigger
    uint16_t trig_comparator;           // value comparator k (64 bits) of the data trigger
    uint16_t trig_evt;                  // data-trigger event
    uint8_t trig_addr_field, trig_data_field, trig_state_field;
    uint32_t trig_pattern;  // data-trigger event pattern
    uint8_t trig_ip_field;  // data-trigger field of the block's IP trigger
    uint16_t wp_act;        // data-trigger watchpoint action
    uint32_t wp_code;       // its code (action value 0xC0 | code)
    uint32_t rec_value;     // second byte of the recording and time-stamp actions
                            // that the data trigger sets
};

// Comparator of an SPB or bus data trigger that counts accesses by kind (bound, range, mask).
struct AccessKindRegs {
    uint32_t bnd, rng;         // bound and range registers of a trigger that counts by kind
    uint32_t writes, reads;    // mask bits of writes and of reads (both: all accesses)
    uint32_t kind_bits;        // bits of the mask register that hold the kind
    bool mask_default_counts;  // whether an unused trigger also keeps the mask's default
};

// Bus-master code (bits 1-4 of the qualification's bound register) of a master record value.
struct MasterCode {
    uint32_t busma;  // zctrl_busma_et
    uint32_t code;
};

// Bus-master qualification of an observation block.
struct MasterRegs {
    std::span<const MasterCode> codes;  // masters the generation can name; others encode as 15
    uint32_t value_bits;                // bits of the mask and range registers that hold the master
    uint32_t cpu_c0_range;              // range code of "CPU 0, core 0" (code 1 with this range)
};

// clang-format off
inline constexpr MasterCode master_codes_k1g[] = {
    {ZCTRL_BUSMA_CBS, 0}, {ZCTRL_BUSMA_CPU0, 1}, {ZCTRL_BUSMA_CPU1, 2}, {ZCTRL_BUSMA_CPU2, 3},
    {ZCTRL_BUSMA_AMU, 7}, {ZCTRL_BUSMA_DMA0, 8}, {ZCTRL_BUSMA_HSSL0, 12},
    {ZCTRL_BUSMA_GETH0, 13}, {ZCTRL_BUSMA_ERR, 15},
};
inline constexpr MasterCode master_codes_k2g[] = {
    {ZCTRL_BUSMA_CBS, 0}, {ZCTRL_BUSMA_CPU0, 1}, {ZCTRL_BUSMA_CPU1, 2}, {ZCTRL_BUSMA_CPU2, 3},
    {ZCTRL_BUSMA_CPU3, 4}, {ZCTRL_BUSMA_CPU4, 5}, {ZCTRL_BUSMA_CPU5, 6}, {ZCTRL_BUSMA_AMU, 7},
    {ZCTRL_BUSMA_DMA0, 8}, {ZCTRL_BUSMA_HSSL0, 12}, {ZCTRL_BUSMA_GETH0, 13},
    {ZCTRL_BUSMA_HSM, 14}, {ZCTRL_BUSMA_ERR, 15},
};

inline constexpr DtuModeRow dtu_modes_k1g[] = {
    {ZCTRL_OBDTM_DISABLED, {false, false, false, false}},
    {ZCTRL_OBDTM_A__W, {false, true, false, false}},
    {ZCTRL_OBDTM_A_R, {false, false, true, false}},
    {ZCTRL_OBDTM_A_RW, {false, true, true, false}},
    {ZCTRL_OBDTM_AD_W, {true, true, false, false}},
    {ZCTRL_OBDTM_ADRW, {true, true, true, false}},
};
inline constexpr DtuModeRow dtu_modes_k2g[] = {
    {ZCTRL_OBDTM_DISABLED, {false, false, false, false}},
    {ZCTRL_OBDTM_A__W, {false, true, false, false}},
    {ZCTRL_OBDTM_A_R, {false, false, false, true}},
    {ZCTRL_OBDTM_A_RW, {false, true, false, true}},
    {ZCTRL_OBDTM_AD_W, {true, true, false, false}},
    {ZCTRL_OBDTM_ADR, {false, false, true, true}},
    {ZCTRL_OBDTM_ADRW, {true, true, true, true}},
};
// clang-format on

// Everything CZeptConfigRegsK12g reads per generation besides the profile of the generation's full
// module (register window, EMEM control registers, trace memory).
struct Layout {
    MemoryGeometry memory;
    uint32_t not_set_marker;     // ZEPT_MCXEVT0 after a reset: buffer event logic unused
    uint32_t reg_offset_mask;    // module offsets that reach a register (generation 1 folds
                                 // offsets from 0x8000 onto the block below: no TCZ block)
    uint16_t cpu2_reg_distance;  // distance of CPU block 2's registers from TCX's; 0: no block
    CpuBlockRegs cpu;
    PtuRegs ptu;
    DtuRegs dtu;
    AccessKindRegs access;
    MasterRegs masters;
};

inline constexpr Layout layout_k1g = {
    .memory = {0, 0, 0},
    .not_set_marker = 0xFDFDFDFDu,
    .reg_offset_mask = 0x7FFFu,
    .cpu2_reg_distance = 0,
    .cpu = {.evt_always = 0xFF7FFFFFu,
            .status_evt = in_tcx(k12g_regs::zept_tcxevt(7)),
            .status_on = 0xC7000000u,
            .rec_act = in_tcx(k12g_regs::zept_tcxact(18)),
            .ts_act = in_tcx(k12g_regs::zept_tcxact(22))},
    .ptu = {.pt_evt = in_tcx(k12g_regs::zept_tcxevt(6)),
            .pt_act = {in_tcx(k12g_regs::zept_tcxact(5)), in_tcx(k12g_regs::zept_tcxact(6)),
                       in_tcx(k12g_regs::zept_tcxact(7))},
            .window_field = 6,
            .state_field = 12,
            .mode_on = 0xC6000000u,
            .flow_value = 0xCCCAu,
            .suspend_field = 11,
            .disabled_mask = 0xFC7D5FFFu,
            .ip_evt = in_tcx(k12g_regs::zept_tcxevt(8)),
            .ip_pattern = 0xFCF3FFFFu,
            .ip_range_field = 9,
            .ip_state_field = 12,
            .ip_act = in_tcx(k12g_regs::zept_tcxact(16)),
            .ip_code = 8,
            .rec_value = 0xC8,
            .ts_value = 0x48},
    .dtu = {.evt = in_tcx(k12g_regs::zept_tcxevt(10)),
            .window_field = 5,
            .state_field = 12,
            .modes = dtu_modes_k1g,
            .mode_acts = 3,
            .act_on = 0xCCCAu,
            .act_qualified = 0xC60000u,
            .trig_window = 4,
            .trig_comparator = 1,
            .trig_evt = in_tcx(k12g_regs::zept_tcxevt(11)),
            .trig_addr_field = 6,
            .trig_data_field = 8,
            .trig_state_field = 12,
            .trig_pattern = 0xFCACCFF3u,
            .trig_ip_field = 1,
            .wp_act = in_tcx(k12g_regs::zept_tcxact(17)),
            .wp_code = 11,
            .rec_value = 0xCB00u},
    .access = {.bnd = 0x3FFu,
               .rng = 0xFFFu,
               .writes = 0x400u,
               .reads = 0x800u,
               .kind_bits = 0xFFFFFFFFu,
               .mask_default_counts = true},
    .masters = {.codes = master_codes_k1g, .value_bits = 0xFFFFFFFFu, .cpu_c0_range = 2},
};

inline constexpr Layout layout_k2g = {
    .memory = {16, 256, 0x400000u},
    .not_set_marker = 0xFFDDDDFDu,
    .reg_offset_mask = 0xFFFFu,
    .cpu2_reg_distance = tcz_distance,
    .cpu = {.evt_always = 0xF7FFFFFFu,
            .status_evt = in_tcx(k12g_regs::zept_tcxevt(9)),
            .status_on = 0xC9000000u,
            .rec_act = in_tcx(k12g_regs::zept_tcxact(19)),
            .ts_act = in_tcx(k12g_regs::zept_tcxact(23))},
    .ptu = {.pt_evt = in_tcx(k12g_regs::zept_tcxevt(8)),
            .pt_act = {in_tcx(k12g_regs::zept_tcxact(6)), in_tcx(k12g_regs::zept_tcxact(7)),
                       in_tcx(k12g_regs::zept_tcxact(8))},
            .window_field = 2,
            .state_field = 14,
            .mode_on = 0xC8000000u,
            .flow_value = 0xC600u,
            .suspend_field = 13,
            .disabled_mask = 0xC7FFFD5Fu,
            .ip_evt = in_tcx(k12g_regs::zept_tcxevt(5)),
            .ip_pattern = 0xCFFFF3FFu,
            .ip_range_field = 5,
            .ip_state_field = 14,
            .ip_act = in_tcx(k12g_regs::zept_tcxact(17)),
            .ip_code = 5,
            .rec_value = 0xC5,
            .ts_value = 0x45},
    .dtu = {.evt = in_tcx(k12g_regs::zept_tcxevt(6)),
            .window_field = 6,
            .state_field = 14,
            .modes = dtu_modes_k2g,
            .mode_acts = 4,
            .act_on = 0xC6u,
            .act_qualified = 0xC80000u,
            .trig_window = 5,
            .trig_comparator = 0,
            .trig_evt = in_tcx(k12g_regs::zept_tcxevt(4)),
            .trig_addr_field = 8,
            .trig_data_field = 9,
            .trig_state_field = 14,
            .trig_pattern = 0xCFB0F3FFu,
            .trig_ip_field = 5,
            .wp_act = in_tcx(k12g_regs::zept_tcxact(18)),
            .wp_code = 4,
            .rec_value = 0xC400u},
    .access = {.bnd = 0x1000u,
               .rng = 0x2000u,
               .writes = 0x1000u,
               .reads = 0x2000u,
               .kind_bits = 0x3000u,
               .mask_default_counts = false},
    .masters = {.codes = master_codes_k2g, .value_bits = 0xFFFu, .cpu_c0_range = 5},
};

}  // namespace zept::k12g
