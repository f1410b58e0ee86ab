// The trace-module registers the recorder reads and writes are named by the register maps'
// generated constants (their byte offsets from a module's base). The registers of every trace
// module lie at the same offsets in the full, mini and generation-3 maps, so the recorder names
// them by the full module's constants (k12g_regs::zept_fifoctl); the assertions below hold the
// maps to that. Besides: the commands it writes into the FIFO control register and the distance
// of generation 3's second module.
#pragma once

#include <cstdint>

#include "config_model/regmaps/regs_k12g_full.h"
#include "config_model/regmaps/regs_k12g_mini.h"
#include "config_model/regmaps/regs_k3g.h"

namespace zept::recorder {

// Commands written into FIFOCTL.
inline constexpr uint32_t fifo_control_restart = 0x4400;      // restart the FIFO
inline constexpr uint32_t fifo_control_stop_module = 0x8400;  // stop the module's recording
inline constexpr uint32_t fifo_control_stop_fifo =
    0x8800;  // stop the FIFO at the end of a continuous recording

// Generation 3: the second trace module lies this far behind the first; the trace buffer and its
// state are read through registers of the first module.
inline constexpr uint32_t second_module_offset = k3g_regs::zept2p_clc.offset;

// The fill of the generation-3 trace buffer (low 16 bits, in 32-byte units) is read at 0x101030 on
// purpose. The register map names that address TRIF_TBTMESR and puts TRIF_TBUF0FLV at 0x101020;
// the read of the fill stays at TRIF_TBTMESR: do not move it to the map's TBUF0FLV.
static_assert(k3g_regs::trif_tbtmesr.offset == 0x101030);

// The registers of every trace module lie at the same offsets in each map.
static_assert(mz_regs::minizept_ocs.offset == k12g_regs::zept_ocs.offset &&
              k3g_regs::zept4p_ocs.offset == k12g_regs::zept_ocs.offset);
static_assert(mz_regs::minizept_fifonow.offset == k12g_regs::zept_fifonow.offset &&
              k3g_regs::zept4p_fifonow.offset == k12g_regs::zept_fifonow.offset);
static_assert(mz_regs::minizept_fifobot.offset == k12g_regs::zept_fifobot.offset &&
              k3g_regs::zept4p_fifobot.offset == k12g_regs::zept_fifobot.offset);
static_assert(mz_regs::minizept_fifopre.offset == k12g_regs::zept_fifopre.offset &&
              k3g_regs::zept4p_fifopre.offset == k12g_regs::zept_fifopre.offset);
static_assert(mz_regs::minizept_fifotop.offset == k12g_regs::zept_fifotop.offset &&
              k3g_regs::zept4p_fifotop.offset == k12g_regs::zept_fifotop.offset);
static_assert(mz_regs::minizept_fifoctl.offset == k12g_regs::zept_fifoctl.offset &&
              k3g_regs::zept4p_fifoctl.offset == k12g_regs::zept_fifoctl.offset);
static_assert(mz_regs::minizept_fifowarn0.offset == k12g_regs::zept_fifowarn0.offset);
// The MCX registers from which the trace setup reads the recording mode lie at the same offsets in
// the full and generation-3 modules.
static_assert(k3g_regs::zept4p_mcxevt23.offset == k12g_regs::zept_mcxevt23.offset &&
              k3g_regs::zept4p_mcxact29.offset == k12g_regs::zept_mcxact29.offset &&
              k3g_regs::zept4p_mcxact31.offset == k12g_regs::zept_mcxact31.offset);
static_assert(k3g_regs::zept2p_clc.offset - k3g_regs::zept4p_clc.offset == second_module_offset);

}  // namespace zept::recorder
