// Register numbers of the full trace module of generations 1 and 2, as the configuration classes
// CZeptConfigRegsK1g and CZeptConfigRegsK2g use them to index their register image.
//
// The numbers follow the 863-register map of regmap_k12g_full.h (ascending offset) and come from
// its generated register constants (regs_k12g_full.h); a family's helper counts from the family's
// first register. Registers of a CPU observation block are given relative to the block's first
// register (k12g::tc); add the block's first number (k1g_first_tcx, plus the block offset of the
// CPU block) to get the number. The two comparator groups of the SRI block lie 48 numbers apart
// (SRI1, SRI2).
#pragma once

#include <cstdint>

#include "config_model/regmaps/regmap_k12g_full.h"
#include "config_model/regmaps/regs_k12g_full.h"

namespace zept::k12g {

// Number of member k of the register family that begins with `first` and whose members lie
// `stride` numbers apart.
constexpr uint16_t member(RegisterId first, uint16_t stride, uint16_t k) {
    return static_cast<uint16_t>(first.number + stride * k);
}

// ----- module registers --------------------------------------------------------------------------
inline constexpr uint16_t CLC = k1g_regs::zept_clc.number;
inline constexpr uint16_t OCS = k1g_regs::zept_ocs.number;
inline constexpr uint16_t ID = k1g_regs::zept_id.number;
inline constexpr uint16_t CT = k1g_regs::zept_ct.number;
inline constexpr uint16_t MUX = k1g_regs::zept_mux.number;
inline constexpr uint16_t SESSIDL = k1g_regs::zept_sessidl.number;
inline constexpr uint16_t SESSIDH = k1g_regs::zept_sessidh.number;
inline constexpr uint16_t MUX_TC_RC = k1g_regs::zept_mux_tc_rc.number;
inline constexpr uint16_t FIFONOW = k1g_regs::zept_fifonow.number;
inline constexpr uint16_t FIFOBOT = k1g_regs::zept_fifobot.number;
inline constexpr uint16_t FIFOPRE = k1g_regs::zept_fifopre.number;
inline constexpr uint16_t FIFOTOP = k1g_regs::zept_fifotop.number;
inline constexpr uint16_t FIFOCTL = k1g_regs::zept_fifoctl.number;
inline constexpr uint16_t FIFOOVRCNT = k1g_regs::zept_fifoovrcnt.number;
inline constexpr uint16_t FIFONTNNOW = k1g_regs::zept_fifontnnow.number;
inline constexpr uint16_t TSUREFCNT = k1g_regs::zept_tsurefcnt.number;
inline constexpr uint16_t TSUEMUCNT = k1g_regs::zept_tsuemucnt.number;

// MCX unit: events 0-23, actions 0-80, counters 0-31 (control, limit, count).
constexpr uint16_t mcx_evt(uint16_t k) { return member(k1g_regs::zept_mcxevt0, 1, k); }
constexpr uint16_t mcx_act(uint16_t k) { return member(k1g_regs::zept_mcxact0, 1, k); }
constexpr uint16_t mcx_ccl(uint16_t k) { return member(k1g_regs::zept_mcxccl0, 3, k); }
constexpr uint16_t mcx_lmt(uint16_t k) { return member(k1g_regs::zept_mcxlmt0, 3, k); }
constexpr uint16_t mcx_cnt(uint16_t k) { return member(k1g_regs::zept_mcxcnt0, 3, k); }
inline constexpr uint16_t mcx_counters = 32;

// ----- CPU observation blocks (relative to the block's first register) ---------------------------
namespace tc {
// Number of member k of a TCX register family, relative to the block's first register.
constexpr uint16_t in_tcx(RegisterId first, uint16_t stride, uint16_t k) {
    return static_cast<uint16_t>(member(first, stride, k) - k1g_first_tcx);
}
inline constexpr uint16_t DCSTS = in_tcx(k1g_regs::zept_tcxdcsts, 0, 0);
inline constexpr uint16_t CFT = in_tcx(k1g_regs::zept_tcxcft, 0, 0);
constexpr uint16_t eabnd(uint16_t k) { return in_tcx(k1g_regs::zept_tcxeabnd0, 2, k); }
constexpr uint16_t earng(uint16_t k) { return in_tcx(k1g_regs::zept_tcxearng0, 2, k); }
// Write-data comparators: low words, each followed by its high word (WDBND, WDHBND, ...).
constexpr uint16_t wdbnd(uint16_t k) { return in_tcx(k1g_regs::zept_tcxwdbnd0, 7, k); }
constexpr uint16_t wdrng(uint16_t k) { return in_tcx(k1g_regs::zept_tcxwdrng0, 7, k); }
constexpr uint16_t wdmsk(uint16_t k) { return in_tcx(k1g_regs::zept_tcxwdmsk0, 7, k); }
constexpr uint16_t wdsgn(uint16_t k) { return in_tcx(k1g_regs::zept_tcxwdsgn0, 7, k); }
constexpr uint16_t acbnd(uint16_t k) { return in_tcx(k1g_regs::zept_tcxacbnd0, 3, k); }
constexpr uint16_t acrng(uint16_t k) { return in_tcx(k1g_regs::zept_tcxacrng0, 3, k); }
constexpr uint16_t acmsk(uint16_t k) { return in_tcx(k1g_regs::zept_tcxacmsk0, 3, k); }
constexpr uint16_t evt(uint16_t k) { return in_tcx(k1g_regs::zept_tcxevt0, 1, k); }
constexpr uint16_t act(uint16_t k) { return in_tcx(k1g_regs::zept_tcxact0, 1, k); }
constexpr uint16_t ipbnd(uint16_t k) { return in_tcx(k1g_regs::zept_tcxipbnd0, 2, k); }
constexpr uint16_t iprng(uint16_t k) { return in_tcx(k1g_regs::zept_tcxiprng0, 2, k); }
}  // namespace tc

// Distance of the TCY and TCZ blocks from TCX.
inline constexpr uint16_t tcy_distance = k1g_first_tcy - k1g_first_tcx;  // 135
inline constexpr uint16_t tcz_distance = k1g_first_tcz - k1g_first_tcx;  // 506

// ----- SPB observation block ---------------------------------------------------------------------
constexpr uint16_t spb_eabnd(uint16_t k) { return member(k1g_regs::zept_spbeabnd0, 2, k); }
constexpr uint16_t spb_earng(uint16_t k) { return member(k1g_regs::zept_spbearng0, 2, k); }
constexpr uint16_t spb_wdbnd(uint16_t k) { return member(k1g_regs::zept_spbwdbnd0, 4, k); }
constexpr uint16_t spb_wdrng(uint16_t k) { return member(k1g_regs::zept_spbwdrng0, 4, k); }
constexpr uint16_t spb_wdmsk(uint16_t k) { return member(k1g_regs::zept_spbwdmsk0, 4, k); }
constexpr uint16_t spb_wdsgn(uint16_t k) { return member(k1g_regs::zept_spbwdsgn0, 4, k); }
constexpr uint16_t spb_acbnd(uint16_t k) { return member(k1g_regs::zept_spbacbnd0, 3, k); }
constexpr uint16_t spb_acrng(uint16_t k) { return member(k1g_regs::zept_spbacrng0, 3, k); }
constexpr uint16_t spb_acmsk(uint16_t k) { return member(k1g_regs::zept_spbacmsk0, 3, k); }
constexpr uint16_t spb_evt(uint16_t k) { return member(k1g_regs::zept_spbevt0, 1, k); }
constexpr uint16_t spb_act(uint16_t k) { return member(k1g_regs::zept_spbact0, 1, k); }

// ----- SRI observation block: comparator group SRI1 (add sri2_distance for SRI2) -----------------
inline constexpr uint16_t sri2_distance =
    k1g_regs::zept_sri2eabnd0.number - k1g_regs::zept_sri1eabnd0.number;  // 48
constexpr uint16_t sri1_eabnd(uint16_t k) { return member(k1g_regs::zept_sri1eabnd0, 2, k); }
constexpr uint16_t sri1_earng(uint16_t k) { return member(k1g_regs::zept_sri1earng0, 2, k); }
constexpr uint16_t sri1_wdbnd(uint16_t k) { return member(k1g_regs::zept_sri1wdbnd0, 7, k); }
constexpr uint16_t sri1_wdhbnd(uint16_t k) { return member(k1g_regs::zept_sri1wdhbnd0, 7, k); }
constexpr uint16_t sri1_wdrng(uint16_t k) { return member(k1g_regs::zept_sri1wdrng0, 7, k); }
constexpr uint16_t sri1_wdhrng(uint16_t k) { return member(k1g_regs::zept_sri1wdhrng0, 7, k); }
constexpr uint16_t sri1_wdmsk(uint16_t k) { return member(k1g_regs::zept_sri1wdmsk0, 7, k); }
constexpr uint16_t sri1_wdhmsk(uint16_t k) { return member(k1g_regs::zept_sri1wdhmsk0, 7, k); }
constexpr uint16_t sri1_wdsgn(uint16_t k) { return member(k1g_regs::zept_sri1wdsgn0, 7, k); }
constexpr uint16_t sri1_acbnd(uint16_t k) { return member(k1g_regs::zept_sri1acbnd0, 3, k); }
constexpr uint16_t sri1_acrng(uint16_t k) { return member(k1g_regs::zept_sri1acrng0, 3, k); }
constexpr uint16_t sri1_acmsk(uint16_t k) { return member(k1g_regs::zept_sri1acmsk0, 3, k); }
constexpr uint16_t sri_evt(uint16_t k) { return member(k1g_regs::zept_srievt0, 1, k); }
constexpr uint16_t sri_act(uint16_t k) { return member(k1g_regs::zept_sriact0, 1, k); }

inline constexpr uint16_t SPBDCSTS = k1g_regs::zept_spbdcsts.number;
inline constexpr uint16_t SRIDCSTS = k1g_regs::zept_sridcsts.number;

}  // namespace zept::k12g
