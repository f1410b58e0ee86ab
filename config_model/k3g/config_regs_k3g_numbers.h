// What the generation-3 configuration class needs of its register map (regmap_k3g.h) besides the
// generated register constants and family functions (regs_k3g.h, k3g_regs::zept4p_fifoctl,
// k3g_regs::zept4p_mcxevt(k)), by which it names every register. Module registers are given as
// ZEPT4P registers; the same register of ZEPT2P is the number plus twin_offset. Trace-core
// registers are given relative to the first register of a trace core (in_core);
// CZeptConfigRegsK3g::block_reg turns them into a block's number. Also the window's memory areas
// and the registers outside the trace system that the lists write.
#pragma once

#include <cstdint>

#include "config_model/catalogue/trace_module_kind.h"
#include "config_model/regmaps/regs_k3g.h"

namespace zept::k3g {

// ZEPT2P register = ZEPT4P register + twin_offset, for ZEPT4P numbers below 566.
inline constexpr uint32_t twin_offset = k3g_regs::zept2p_clc.number - k3g_regs::zept4p_clc.number;

// Registers per trace core (from DCSTS of one core to DCSTS of the next).
inline constexpr uint32_t core_regs =
    k3g_regs::zept4p_tcydcsts.number - k3g_regs::zept4p_tcxdcsts.number;

// Number of a ZEPT4P TCX trace-core register relative to the core's first register (DCSTS).
constexpr uint32_t in_core(RegisterId tcx_register) {
    return tcx_register.number - k3g_regs::zept4p_tcxdcsts.number;
}

// Byte offset of TRIF_CTRL from the module base.
inline constexpr uint32_t trif_ctrl_offset = k3g_regs::trif_ctrl.offset;

// Offsets from the module base of what lies in the window but outside the register map.
inline constexpr uint32_t window_size = trace_module_profile(TraceModuleKind::k3g).window_size;
// The trace buffers' memory: TBUF0 of ZEPT4P and TBUF1 of ZEPT2P, as large as the profile's
// buffers of the two modules.
inline constexpr uint32_t tbuf0_offset = 0x10000;
inline constexpr uint32_t tbuf0_end =
    tbuf0_offset + trace_module_profile(TraceModuleKind::k3g).buffer_kb[0] * 1024;
inline constexpr uint32_t tbuf1_offset = 0x50000;
inline constexpr uint32_t tbuf1_end =
    tbuf1_offset + trace_module_profile(TraceModuleKind::k3g).buffer_kb[1] * 1024;
static_assert(tbuf0_end <= tbuf1_offset && tbuf1_end <= window_size,
              "the trace buffers lie apart inside the module's window");

// Registers outside the trace system that the configuration list writes: the debug system (at the
// debug base of every generation-3 device) and two registers of core 0.
inline constexpr uint32_t debug_system_base = trace_module_profile(TraceModuleKind::k3g).debug_base;
inline constexpr uint32_t cbs_oec_offset = 0x68;
inline constexpr uint32_t cbs_trmc_offset = 0x1A0;
inline constexpr uint32_t cbs_tl1st_offset = 0x2B8;
// TRMC values: the trace-memory control, and with bit 8 the device also halts on a trace event
// (after reset, or when the FIFO is full).
inline constexpr uint32_t trmc_plain = 0x100000u;
inline constexpr uint32_t trmc_halt = 0x100100u;
inline constexpr uint32_t trmc_halt_bit = 0x100u;
inline constexpr uint32_t cpu0_tr0_evt = 0xF881F000;
inline constexpr uint32_t cpu0_dbg_sr = 0xF881FD00;

}  // namespace zept::k3g
