// Registers of the trace module that the recorder reads and writes, as byte offsets from a module's
// base address, and the commands it writes into the FIFO control register. Data only; the offsets
// come from the register maps' generated constants.
#pragma once

#include <cstdint>

#include "config_model/regmaps/regs_k12g_full.h"
#include "config_model/regmaps/regs_k12g_mini.h"
#include "config_model/regmaps/regs_k3g.h"

namespace zept::recorder {

// Registers of every trace module (the same offsets in the full, mini and generation-3 modules).
inline constexpr uint32_t reg_ocs =
    k1g_regs::zept_ocs.offset;  // OCS: nonzero once the module was configured
inline constexpr uint32_t reg_fifo_now = k1g_regs::zept_fifonow.offset;  // FIFO write position
inline constexpr uint32_t reg_fifo_bottom =
    k1g_regs::zept_fifobot.offset;  // first address of the trace FIFO
inline constexpr uint32_t reg_fifo_previous =
    k1g_regs::zept_fifopre.offset;  // FIFO position before the last wrap
inline constexpr uint32_t reg_fifo_top =
    k1g_regs::zept_fifotop.offset;  // last address of the trace FIFO
inline constexpr uint32_t reg_fifo_control =
    k1g_regs::zept_fifoctl.offset;  // FIFOCTL: FIFO control; bits 0 and 13 tell the recording state
inline constexpr uint32_t reg_fifo_warning = k1g_regs::zept_fifowarn0.offset;  // FIFO warning level
inline constexpr uint32_t reg_event =
    k1g_regs::zept_mcxevt17.offset;  // event register of generations 1 and 2

// Commands written into FIFOCTL.
inline constexpr uint32_t fifo_control_restart = 0x4400;      // restart the FIFO
inline constexpr uint32_t fifo_control_stop_module = 0x8400;  // stop the module's recording
inline constexpr uint32_t fifo_control_stop_fifo =
    0x8800;  // stop the FIFO at the end of a continuous recording

// Generation 3: the second trace module lies this far behind the first; the trace buffer and its
// state are read through registers of the first module.
inline constexpr uint32_t second_module_offset = k3g_regs::zept2p_clc.offset;
inline constexpr uint32_t reg_tbuf_window =
    k3g_regs::trif_tfifread.offset;  // 1 KB window through which the trace buffer is read
inline constexpr uint32_t reg_k3g_status = k3g_regs::trif_tsr.offset;  // trace status
// Fill of the trace buffer (low 16 bits, in 32-byte units), read at 0x101030 on purpose. The
// register map names that address TRIF_TBTMESR and puts TRIF_TBUF0FLV at 0x101020; the read of
// the fill stays at 0x101030: do not move it to the map's TBUF0FLV.
inline constexpr uint32_t reg_tbuf_fill = k3g_regs::trif_tbtmesr.offset;
static_assert(reg_tbuf_fill == 0x101030);
inline constexpr uint32_t reg_k3g_trace_control =
    k3g_regs::trif_tmectrl.offset;  // where the trace goes (buffer or system RAM)
inline constexpr uint32_t reg_k3g_trace_ram_address =
    k3g_regs::trif_tmebase.offset;  // first address of the trace in system RAM
inline constexpr uint32_t reg_ram_write_pointer =
    k3g_regs::trif_tmedest.offset;  // write pointer of the trace in system RAM

// MCX registers from which the trace setup reads the recording mode of a configuration (the same
// offsets in the full and generation-3 modules).
inline constexpr uint32_t reg_mcxevt23 = k1g_regs::zept_mcxevt23.offset;
inline constexpr uint32_t reg_mcxact29 = k1g_regs::zept_mcxact29.offset;
inline constexpr uint32_t reg_mcxact31 = k1g_regs::zept_mcxact31.offset;
inline constexpr uint32_t reg_mcxccl14 = k1g_regs::zept_mcxccl14.offset;
inline constexpr uint32_t reg_mcxlmt14 = k1g_regs::zept_mcxlmt14.offset;

// The registers of every trace module lie at the same offsets in each map.
static_assert(mz_regs::minizept_ocs.offset == reg_ocs && k3g_regs::zept4p_ocs.offset == reg_ocs);
static_assert(mz_regs::minizept_fifonow.offset == reg_fifo_now &&
              k3g_regs::zept4p_fifonow.offset == reg_fifo_now);
static_assert(mz_regs::minizept_fifobot.offset == reg_fifo_bottom &&
              k3g_regs::zept4p_fifobot.offset == reg_fifo_bottom);
static_assert(mz_regs::minizept_fifopre.offset == reg_fifo_previous &&
              k3g_regs::zept4p_fifopre.offset == reg_fifo_previous);
static_assert(mz_regs::minizept_fifotop.offset == reg_fifo_top &&
              k3g_regs::zept4p_fifotop.offset == reg_fifo_top);
static_assert(mz_regs::minizept_fifoctl.offset == reg_fifo_control &&
              k3g_regs::zept4p_fifoctl.offset == reg_fifo_control);
static_assert(mz_regs::minizept_fifowarn0.offset == reg_fifo_warning);
static_assert(k3g_regs::zept4p_mcxact29.offset == reg_mcxact29);
static_assert(k3g_regs::zept2p_clc.offset - k3g_regs::zept4p_clc.offset == second_module_offset);

}  // namespace zept::recorder
