// Register numbers of the generation-3 register map (regmap_k3g.h) that the generation-3
// configuration class uses by name. Module registers are given as ZEPT4P numbers; the same register
// of ZEPT2P is the number plus twin_offset. Trace-core registers are given relative to the first
// register of a trace core (DCSTS); CZeptConfigRegsK3g::block_reg turns them into a block's number.
#pragma once

#include <cstdint>

namespace zept::k3g {

// ZEPT2P register = ZEPT4P register + twin_offset, for ZEPT4P numbers below 566.
inline constexpr uint32_t twin_offset = 829;

// Module registers (ZEPT4P numbers).
inline constexpr uint32_t regnum_clc = 0;
inline constexpr uint32_t regnum_ocs = 1;
inline constexpr uint32_t regnum_mux = 3;
inline constexpr uint32_t regnum_mux_tc_rc = 4;
inline constexpr uint32_t regnum_pal_timer = 6;
inline constexpr uint32_t regnum_rst_ctrl_a = 14;
inline constexpr uint32_t regnum_rst_ctrl_b = 15;
inline constexpr uint32_t regnum_fifo_bot = 18;
inline constexpr uint32_t regnum_fifo_pre = 19;
inline constexpr uint32_t regnum_fifo_top = 20;
inline constexpr uint32_t regnum_fifo_ctl = 21;
constexpr uint32_t mcx_evt(uint32_t k) { return 29 + k; }  // MCXEVT0..23
constexpr uint32_t mcx_act(uint32_t k) { return 53 + k; }  // MCXACT0..84

// First register (DCSTS) of the ZEPT4P TCX trace core, and registers per trace core.
inline constexpr uint32_t tcx_first = 234;
inline constexpr uint32_t core_regs = 132;

// Trace-core registers, relative to DCSTS.
inline constexpr uint32_t regnum_dcsts = 0;
inline constexpr uint32_t regnum_cft = 2;
constexpr uint32_t ea_bnd(uint32_t k) { return 23 + 2 * k; }  // EABND0..7
constexpr uint32_t ea_rng(uint32_t k) { return 24 + 2 * k; }
constexpr uint32_t wd_bnd(uint32_t k) { return 39 + 7 * k; }  // WD comparators 0..3
constexpr uint32_t wdh_bnd(uint32_t k) { return 40 + 7 * k; }
constexpr uint32_t wd_rng(uint32_t k) { return 41 + 7 * k; }
constexpr uint32_t wdh_rng(uint32_t k) { return 42 + 7 * k; }
constexpr uint32_t wd_msk(uint32_t k) { return 43 + 7 * k; }
constexpr uint32_t wdh_msk(uint32_t k) { return 44 + 7 * k; }
constexpr uint32_t wd_sgn(uint32_t k) { return 45 + 7 * k; }
constexpr uint32_t ac_bnd(uint32_t k) { return 67 + 3 * k; }  // AC comparators 0..3
constexpr uint32_t ac_rng(uint32_t k) { return 68 + 3 * k; }
constexpr uint32_t ac_msk(uint32_t k) { return 69 + 3 * k; }
constexpr uint32_t evt(uint32_t k) { return 80 + k; }          // EVT0..15
constexpr uint32_t act(uint32_t k) { return 96 + k; }          // ACT0..23
constexpr uint32_t ip_bnd(uint32_t k) { return 120 + 2 * k; }  // IPBND0..5
constexpr uint32_t ip_rng(uint32_t k) { return 121 + 2 * k; }
// Registers a release of a block resets: DCSTS to IPBND5 (IPRNG5 keeps its value).
inline constexpr uint32_t reset_core_regs = 131;

// SPB registers of ZEPT2P (absolute numbers).
inline constexpr uint32_t spb2_first = 1327;
inline constexpr uint32_t spb2_last = 1393;
constexpr uint32_t spb_ea_bnd(uint32_t k) { return 1327 + 2 * k; }  // EABND0..3
constexpr uint32_t spb_ea_rng(uint32_t k) { return 1328 + 2 * k; }
constexpr uint32_t spb_wd_bnd(uint32_t k) { return 1335 + 4 * k; }  // WD comparators 0..3
constexpr uint32_t spb_wd_rng(uint32_t k) { return 1336 + 4 * k; }
constexpr uint32_t spb_wd_msk(uint32_t k) { return 1337 + 4 * k; }
constexpr uint32_t spb_wd_sgn(uint32_t k) { return 1338 + 4 * k; }
constexpr uint32_t spb_ac_bnd(uint32_t k) { return 1351 + 3 * k; }  // AC comparators 0..3
constexpr uint32_t spb_ac_rng(uint32_t k) { return 1352 + 3 * k; }
constexpr uint32_t spb_ac_msk(uint32_t k) { return 1353 + 3 * k; }
constexpr uint32_t spb_evt(uint32_t k) { return 1363 + k; }  // EVT0..15
constexpr uint32_t spb_act(uint32_t k) { return 1379 + k; }  // ACT0..14

// TRIF registers.
inline constexpr uint32_t regnum_trif_clc = 1395;
inline constexpr uint32_t regnum_trif_ctrl = 1397;
inline constexpr uint32_t regnum_trif_tme_ctrl = 1405;
inline constexpr uint32_t regnum_trif_tme_base = 1406;
inline constexpr uint32_t regnum_trif_tme_pre = 1407;
inline constexpr uint32_t regnum_trif_rst_ctrl_a = 1422;
inline constexpr uint32_t regnum_trif_rst_ctrl_b = 1423;

// Offsets from the module base of what lies in the window but outside the register map.
inline constexpr uint32_t window_size = 0x102000;
inline constexpr uint32_t tbuf0_offset = 0x10000;  // TBUF0 memory, 32 KB
inline constexpr uint32_t tbuf0_end = 0x18000;
inline constexpr uint32_t tbuf1_offset = 0x50000;  // TBUF1 memory, 16 KB
inline constexpr uint32_t tbuf1_end = 0x54000;
inline constexpr uint32_t trif_ctrl_offset = 0x101010;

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
