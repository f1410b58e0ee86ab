// Register numbers of the full trace module of generations 1 and 2, as the configuration classes
// CZeptConfigRegsK1g and CZeptConfigRegsK2g use them to index their register image.
//
// The numbers follow the 863-register map of regmap_k12g_full.h (ascending offset). Registers of a
// CPU observation block are given relative to the block's first register (k12g::tc); add the
// block's first number (k1g_first_tcx, plus the block offset of the CPU block) to get the number.
// The two comparator groups of the SRI block lie 48 numbers apart (SRI1, SRI2).
#pragma once

#include <cstdint>

#include "config_model/regmaps/regmap_k12g_full.h"

namespace zept::k12g {

// ----- module registers --------------------------------------------------------------------------
inline constexpr uint16_t CLC = 0;
inline constexpr uint16_t OCS = 1;
inline constexpr uint16_t ID = 2;
inline constexpr uint16_t CT = 3;
inline constexpr uint16_t MUX = 4;
inline constexpr uint16_t SESSIDL = 5;
inline constexpr uint16_t SESSIDH = 6;
inline constexpr uint16_t MUX_TC_RC = 7;
inline constexpr uint16_t FIFONOW = 8;
inline constexpr uint16_t FIFOBOT = 9;
inline constexpr uint16_t FIFOPRE = 10;
inline constexpr uint16_t FIFOTOP = 11;
inline constexpr uint16_t FIFOCTL = 12;
inline constexpr uint16_t FIFOOVRCNT = 15;
inline constexpr uint16_t FIFONTNNOW = 16;
inline constexpr uint16_t TSUREFCNT = 17;
inline constexpr uint16_t TSUEMUCNT = 19;

// MCX unit: events 0-23, actions 0-80, counters 0-31 (control, limit, count).
constexpr uint16_t mcx_evt(uint16_t k) { return static_cast<uint16_t>(20 + k); }
constexpr uint16_t mcx_act(uint16_t k) { return static_cast<uint16_t>(44 + k); }
constexpr uint16_t mcx_ccl(uint16_t k) { return static_cast<uint16_t>(125 + 3 * k); }
constexpr uint16_t mcx_lmt(uint16_t k) { return static_cast<uint16_t>(126 + 3 * k); }
constexpr uint16_t mcx_cnt(uint16_t k) { return static_cast<uint16_t>(127 + 3 * k); }
inline constexpr uint16_t mcx_counters = 32;

// ----- CPU observation blocks (relative to the block's first register) ---------------------------
namespace tc {
inline constexpr uint16_t DCSTS = 0;
inline constexpr uint16_t CFT = 3;
constexpr uint16_t eabnd(uint16_t k) { return static_cast<uint16_t>(18 + 2 * k); }
constexpr uint16_t earng(uint16_t k) { return static_cast<uint16_t>(19 + 2 * k); }
// Write-data comparators: low words, each followed by its high word (WDBND, WDHBND, ...).
constexpr uint16_t wdbnd(uint16_t k) { return static_cast<uint16_t>(34 + 7 * k); }
constexpr uint16_t wdrng(uint16_t k) { return static_cast<uint16_t>(36 + 7 * k); }
constexpr uint16_t wdmsk(uint16_t k) { return static_cast<uint16_t>(38 + 7 * k); }
constexpr uint16_t wdsgn(uint16_t k) { return static_cast<uint16_t>(40 + 7 * k); }
constexpr uint16_t acbnd(uint16_t k) { return static_cast<uint16_t>(62 + 3 * k); }
constexpr uint16_t acrng(uint16_t k) { return static_cast<uint16_t>(63 + 3 * k); }
constexpr uint16_t acmsk(uint16_t k) { return static_cast<uint16_t>(64 + 3 * k); }
constexpr uint16_t evt(uint16_t k) { return static_cast<uint16_t>(75 + k); }
constexpr uint16_t act(uint16_t k) { return static_cast<uint16_t>(91 + k); }
constexpr uint16_t ipbnd(uint16_t k) { return static_cast<uint16_t>(123 + 2 * k); }
constexpr uint16_t iprng(uint16_t k) { return static_cast<uint16_t>(124 + 2 * k); }
}  // namespace tc

// Distance of the TCY and TCZ blocks from TCX.
inline constexpr uint16_t tcy_distance = k1g_first_tcy - k1g_first_tcx;  // 135
inline constexpr uint16_t tcz_distance = k1g_first_tcz - k1g_first_tcx;  // 506

// ----- SPB observation block ---------------------------------------------------------------------
constexpr uint16_t spb_eabnd(uint16_t k) { return static_cast<uint16_t>(493 + 2 * k); }
constexpr uint16_t spb_earng(uint16_t k) { return static_cast<uint16_t>(494 + 2 * k); }
constexpr uint16_t spb_wdbnd(uint16_t k) { return static_cast<uint16_t>(501 + 4 * k); }
constexpr uint16_t spb_wdrng(uint16_t k) { return static_cast<uint16_t>(502 + 4 * k); }
constexpr uint16_t spb_wdmsk(uint16_t k) { return static_cast<uint16_t>(503 + 4 * k); }
constexpr uint16_t spb_wdsgn(uint16_t k) { return static_cast<uint16_t>(504 + 4 * k); }
constexpr uint16_t spb_acbnd(uint16_t k) { return static_cast<uint16_t>(517 + 3 * k); }
constexpr uint16_t spb_acrng(uint16_t k) { return static_cast<uint16_t>(518 + 3 * k); }
constexpr uint16_t spb_acmsk(uint16_t k) { return static_cast<uint16_t>(519 + 3 * k); }
constexpr uint16_t spb_evt(uint16_t k) { return static_cast<uint16_t>(529 + k); }
constexpr uint16_t spb_act(uint16_t k) { return static_cast<uint16_t>(545 + k); }

// ----- SRI observation block: comparator group SRI1 (add sri2_distance for SRI2) -----------------
inline constexpr uint16_t sri2_distance = 48;
constexpr uint16_t sri1_eabnd(uint16_t k) { return static_cast<uint16_t>(589 + 2 * k); }
constexpr uint16_t sri1_earng(uint16_t k) { return static_cast<uint16_t>(590 + 2 * k); }
constexpr uint16_t sri1_wdbnd(uint16_t k) { return static_cast<uint16_t>(597 + 7 * k); }
constexpr uint16_t sri1_wdhbnd(uint16_t k) { return static_cast<uint16_t>(598 + 7 * k); }
constexpr uint16_t sri1_wdrng(uint16_t k) { return static_cast<uint16_t>(599 + 7 * k); }
constexpr uint16_t sri1_wdhrng(uint16_t k) { return static_cast<uint16_t>(600 + 7 * k); }
constexpr uint16_t sri1_wdmsk(uint16_t k) { return static_cast<uint16_t>(601 + 7 * k); }
constexpr uint16_t sri1_wdhmsk(uint16_t k) { return static_cast<uint16_t>(602 + 7 * k); }
constexpr uint16_t sri1_wdsgn(uint16_t k) { return static_cast<uint16_t>(603 + 7 * k); }
constexpr uint16_t sri1_acbnd(uint16_t k) { return static_cast<uint16_t>(625 + 3 * k); }
constexpr uint16_t sri1_acrng(uint16_t k) { return static_cast<uint16_t>(626 + 3 * k); }
constexpr uint16_t sri1_acmsk(uint16_t k) { return static_cast<uint16_t>(627 + 3 * k); }
constexpr uint16_t sri_evt(uint16_t k) { return static_cast<uint16_t>(685 + k); }
constexpr uint16_t sri_act(uint16_t k) { return static_cast<uint16_t>(701 + k); }

inline constexpr uint16_t SPBDCSTS = k1g_first_spb;
inline constexpr uint16_t SRIDCSTS = k1g_first_sri;

}  // namespace zept::k12g
