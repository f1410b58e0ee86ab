// Register numbers of the generation-3 register map (regmap_k3g.h) that the generation-3
// configuration class uses by name, from the map's generated register constants (regs_k3g.h); a
// family's helper counts from the family's first register. Module registers are given as ZEPT4P
// numbers; the same register of ZEPT2P is the number plus twin_offset. Trace-core registers are
// given relative to the first register of a trace core (DCSTS); CZeptConfigRegsK3g::block_reg
// turns them into a block's number.
#pragma once

#include <cstdint>

#include "config_model/regmaps/regs_k3g.h"

namespace zept::k3g {

// Number of member k of the register family that begins with `first` and whose members lie
// `stride` numbers apart.
constexpr uint32_t member(RegisterId first, uint32_t stride, uint32_t k) {
    return first.number + stride * k;
}

// ZEPT2P register = ZEPT4P register + twin_offset, for ZEPT4P numbers below 566.
inline constexpr uint32_t twin_offset = k3g_regs::zept2p_clc.number - k3g_regs::zept4p_clc.number;

// Module registers (ZEPT4P numbers).
inline constexpr uint32_t regnum_clc = k3g_regs::zept4p_clc.number;
inline constexpr uint32_t regnum_ocs = k3g_regs::zept4p_ocs.number;
inline constexpr uint32_t regnum_mux = k3g_regs::zept4p_mux.number;
inline constexpr uint32_t regnum_mux_tc_rc = k3g_regs::zept4p_muxtcrc.number;
inline constexpr uint32_t regnum_pal_timer = k3g_regs::zept4p_paltimer.number;
inline constexpr uint32_t regnum_rst_ctrl_a = k3g_regs::zept4p_rstctrla.number;
inline constexpr uint32_t regnum_rst_ctrl_b = k3g_regs::zept4p_rstctrlb.number;
inline constexpr uint32_t regnum_fifo_bot = k3g_regs::zept4p_fifobot.number;
inline constexpr uint32_t regnum_fifo_pre = k3g_regs::zept4p_fifopre.number;
inline constexpr uint32_t regnum_fifo_top = k3g_regs::zept4p_fifotop.number;
inline constexpr uint32_t regnum_fifo_ctl = k3g_regs::zept4p_fifoctl.number;
// MCXEVT0..23 and MCXACT0..84.
constexpr uint32_t mcx_evt(uint32_t k) { return member(k3g_regs::zept4p_mcxevt0, 1, k); }
constexpr uint32_t mcx_act(uint32_t k) { return member(k3g_regs::zept4p_mcxact0, 1, k); }

// First register (DCSTS) of the ZEPT4P TCX trace core, and registers per trace core.
inline constexpr uint32_t tcx_first = k3g_regs::zept4p_tcxdcsts.number;
inline constexpr uint32_t core_regs = k3g_regs::zept4p_tcydcsts.number - tcx_first;

// Trace-core registers, relative to DCSTS (counted in the ZEPT4P TCX trace core).
constexpr uint32_t in_core(RegisterId first, uint32_t stride, uint32_t k) {
    return member(first, stride, k) - tcx_first;
}
inline constexpr uint32_t regnum_dcsts = in_core(k3g_regs::zept4p_tcxdcsts, 0, 0);
inline constexpr uint32_t regnum_cft = in_core(k3g_regs::zept4p_tcxcft, 0, 0);
// EABND0..7.
constexpr uint32_t ea_bnd(uint32_t k) { return in_core(k3g_regs::zept4p_tcxeabnd0, 2, k); }
constexpr uint32_t ea_rng(uint32_t k) { return in_core(k3g_regs::zept4p_tcxearng0, 2, k); }
// WD comparators 0..3.
constexpr uint32_t wd_bnd(uint32_t k) { return in_core(k3g_regs::zept4p_tcxwdbnd0, 7, k); }
constexpr uint32_t wdh_bnd(uint32_t k) { return in_core(k3g_regs::zept4p_tcxwdhbnd0, 7, k); }
constexpr uint32_t wd_rng(uint32_t k) { return in_core(k3g_regs::zept4p_tcxwdrng0, 7, k); }
constexpr uint32_t wdh_rng(uint32_t k) { return in_core(k3g_regs::zept4p_tcxwdhrng0, 7, k); }
constexpr uint32_t wd_msk(uint32_t k) { return in_core(k3g_regs::zept4p_tcxwdmsk0, 7, k); }
constexpr uint32_t wdh_msk(uint32_t k) { return in_core(k3g_regs::zept4p_tcxwdhmsk0, 7, k); }
constexpr uint32_t wd_sgn(uint32_t k) { return in_core(k3g_regs::zept4p_tcxwdsgn0, 7, k); }
// AC comparators 0..3.
constexpr uint32_t ac_bnd(uint32_t k) { return in_core(k3g_regs::zept4p_tcxacbnd0, 3, k); }
constexpr uint32_t ac_rng(uint32_t k) { return in_core(k3g_regs::zept4p_tcxacrng0, 3, k); }
constexpr uint32_t ac_msk(uint32_t k) { return in_core(k3g_regs::zept4p_tcxacmsk0, 3, k); }
// EVT0..15, ACT0..23, IPBND0..5 and IPRNG0..5.
constexpr uint32_t evt(uint32_t k) { return in_core(k3g_regs::zept4p_tcxevt0, 1, k); }
constexpr uint32_t act(uint32_t k) { return in_core(k3g_regs::zept4p_tcxact0, 1, k); }
constexpr uint32_t ip_bnd(uint32_t k) { return in_core(k3g_regs::zept4p_tcxipbnd0, 2, k); }
constexpr uint32_t ip_rng(uint32_t k) { return in_core(k3g_regs::zept4p_tcxiprng0, 2, k); }
// Registers a release of a block resets: DCSTS to IPBND5 (IPRNG5 keeps its value).
inline constexpr uint32_t reset_core_regs = in_core(k3g_regs::zept4p_tcxiprng5, 0, 0);

// SPB registers of ZEPT2P (absolute numbers).
inline constexpr uint32_t spb2_first = k3g_regs::zept2p_spbeabnd0.number;
inline constexpr uint32_t spb2_last = k3g_regs::zept2p_spbact14.number;
// EABND0..3.
constexpr uint32_t spb_ea_bnd(uint32_t k) { return member(k3g_regs::zept2p_spbeabnd0, 2, k); }
constexpr uint32_t spb_ea_rng(uint32_t k) { return member(k3g_regs::zept2p_spbearng0, 2, k); }
// WD comparators 0..3.
constexpr uint32_t spb_wd_bnd(uint32_t k) { return member(k3g_regs::zept2p_spbwdbnd0, 4, k); }
constexpr uint32_t spb_wd_rng(uint32_t k) { return member(k3g_regs::zept2p_spbwdrng0, 4, k); }
constexpr uint32_t spb_wd_msk(uint32_t k) { return member(k3g_regs::zept2p_spbwdmsk0, 4, k); }
constexpr uint32_t spb_wd_sgn(uint32_t k) { return member(k3g_regs::zept2p_spbwdsgn0, 4, k); }
// AC comparators 0..3.
constexpr uint32_t spb_ac_bnd(uint32_t k) { return member(k3g_regs::zept2p_spbacbnd0, 3, k); }
constexpr uint32_t spb_ac_rng(uint32_t k) { return member(k3g_regs::zept2p_spbacrng0, 3, k); }
constexpr uint32_t spb_ac_msk(uint32_t k) { return member(k3g_regs::zept2p_spbacmsk0, 3, k); }
// EVT0..15 and ACT0..14.
constexpr uint32_t spb_evt(uint32_t k) { return member(k3g_regs::zept2p_spbevt0, 1, k); }
constexpr uint32_t spb_act(uint32_t k) { return member(k3g_regs::zept2p_spbact0, 1, k); }

// TRIF registers.
inline constexpr uint32_t regnum_trif_clc = k3g_regs::trif_clc.number;
inline constexpr uint32_t regnum_trif_ctrl = k3g_regs::trif_ctrl.number;
inline constexpr uint32_t regnum_trif_tme_ctrl = k3g_regs::trif_tmectrl.number;
inline constexpr uint32_t regnum_trif_tme_base = k3g_regs::trif_tmebase.number;
inline constexpr uint32_t regnum_trif_tme_pre = k3g_regs::trif_tmepre.number;
inline constexpr uint32_t regnum_trif_rst_ctrl_a = k3g_regs::trif_rstctrla.number;
inline constexpr uint32_t regnum_trif_rst_ctrl_b = k3g_regs::trif_rstctrlb.number;
// Byte offset of TRIF_CTRL from the module base.
inline constexpr uint32_t trif_ctrl_offset = k3g_regs::trif_ctrl.offset;

// Offsets from the module base of what lies in the window but outside the register map.
inline constexpr uint32_t window_size = 0x102000;
inline constexpr uint32_t tbuf0_offset = 0x10000;  // TBUF0 memory, 32 KB
inline constexpr uint32_t tbuf0_end = 0x18000;
inline constexpr uint32_t tbuf1_offset = 0x50000;  // TBUF1 memory, 16 KB
inline constexpr uint32_t tbuf1_end = 0x54000;

// Registers outside the trace system that the configuration list writes: the debug system (at the
// debug base of every generation-3 device) and two registers of core 0.
inline constexpr uint32_t debug_system_base = 0xFA180000;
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
