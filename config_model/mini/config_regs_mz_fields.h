// Register numbers of the mini trace module that the mini-module class works with, and the field
// helpers of its event and action registers. Internal to the config_regs_mz*.cpp files.
//
// An MCX event register holds sixteen 2-bit condition fields (field k in bits 2k and 2k+1); a
// condition field holds 2 for "in range" / "state active", 1 for "out of range" / "state inactive"
// and 3 for "no condition" (a reader also takes 0 as no condition). An MCX action register holds up
// to four action bytes.
#pragma once

#include <cstdint>

#include "config_model/regmaps/regs_k12g_mini.h"
#include "zept_types.h"

namespace zept::mz {

// Register numbers (regmap_mini.h), from the map's generated register constants.
inline constexpr uint32_t regnum_clc = mz_regs::minizept_clc.number;
inline constexpr uint32_t regnum_ocs = mz_regs::minizept_ocs.number;
inline constexpr uint32_t regnum_ct = mz_regs::minizept_ct.number;
inline constexpr uint32_t regnum_mux = mz_regs::minizept_mux.number;
inline constexpr uint32_t regnum_mux_tc_rc = mz_regs::minizept_mux_tc_rc.number;
inline constexpr uint32_t regnum_fifo_bot = mz_regs::minizept_fifobot.number;
inline constexpr uint32_t regnum_fifo_pre = mz_regs::minizept_fifopre.number;
inline constexpr uint32_t regnum_fifo_top = mz_regs::minizept_fifotop.number;
inline constexpr uint32_t regnum_fifo_ctl = mz_regs::minizept_fifoctl.number;
inline constexpr uint32_t regnum_tcx_cft = mz_regs::minizept_tcxcft.number;
inline constexpr uint32_t regnum_ea_bnd0 = mz_regs::minizept_tcxeabnd0.number;
inline constexpr uint32_t regnum_ea_rng0 = mz_regs::minizept_tcxearng0.number;
inline constexpr uint32_t regnum_ea_bnd1 = mz_regs::minizept_tcxeabnd1.number;
inline constexpr uint32_t regnum_ea_rng1 = mz_regs::minizept_tcxearng1.number;
inline constexpr uint32_t regnum_wd_bnd0 = mz_regs::minizept_tcxwdbnd0.number;
inline constexpr uint32_t regnum_wd_bnd1 = mz_regs::minizept_tcxwdbnd1.number;
inline constexpr uint32_t regnum_wd_rng1 = mz_regs::minizept_tcxwdrng1.number;
inline constexpr uint32_t regnum_wd_msk1 = mz_regs::minizept_tcxwdmsk1.number;
inline constexpr uint32_t regnum_wd_sgn1 = mz_regs::minizept_tcxwdsgn1.number;
inline constexpr uint32_t regnum_ac_bnd0 = mz_regs::minizept_tcxacbnd0.number;
inline constexpr uint32_t regnum_ac_rng0 = mz_regs::minizept_tcxacrng0.number;
inline constexpr uint32_t regnum_ac_msk0 = mz_regs::minizept_tcxacmsk0.number;
inline constexpr uint32_t regnum_ac_bnd1 = mz_regs::minizept_tcxacbnd1.number;
inline constexpr uint32_t regnum_ac_rng1 = mz_regs::minizept_tcxacrng1.number;
inline constexpr uint32_t regnum_ac_msk1 = mz_regs::minizept_tcxacmsk1.number;
inline constexpr uint32_t regnum_ip_bnd0 = mz_regs::minizept_tcxipbnd0.number;
inline constexpr uint32_t regnum_ip_rng0 = mz_regs::minizept_tcxiprng0.number;
inline constexpr uint32_t regnum_ip_bnd1 = mz_regs::minizept_tcxipbnd1.number;
inline constexpr uint32_t regnum_ip_rng1 = mz_regs::minizept_tcxiprng1.number;

// MCX event register k (0..15) and action register k (0..41).
constexpr uint32_t event_reg(uint32_t k) { return mz_regs::minizept_mcxevt0.number + k; }
constexpr uint32_t action_reg(uint32_t k) { return mz_regs::minizept_mcxact0.number + k; }

// Registers of the observation block and the module by role.
inline constexpr uint32_t evt_program = event_reg(2);  // program-trace event
inline constexpr uint32_t evt_enable = event_reg(3);   // trace enable
inline constexpr uint32_t evt_data = event_reg(8);     // data-trace events
inline constexpr uint32_t evt_data_b = event_reg(9);
inline constexpr uint32_t evt_data_trig = event_reg(10);  // data trigger
inline constexpr uint32_t evt_ip_trig = event_reg(11);    // instruction-pointer trigger
inline constexpr uint32_t evt_suspend = event_reg(15);    // suspend trigger
inline constexpr uint32_t act_time = action_reg(0);       // time-stamp mode
inline constexpr uint32_t act_timestamp = action_reg(4);  // byte 0 IP trigger, byte 1 data trigger
inline constexpr uint32_t act_suspend = action_reg(9);
inline constexpr uint32_t act_ip_watch = action_reg(11);
inline constexpr uint32_t act_data_watch = action_reg(12);
inline constexpr uint32_t act_time_b = action_reg(21);  // time-stamp mode, second register
inline constexpr uint32_t act_record = action_reg(22);  // trace recording and stop-when-full
inline constexpr uint32_t act_enable = action_reg(25);  // trace enable
inline constexpr uint32_t act_write_data = action_reg(27);
inline constexpr uint32_t act_write_address = action_reg(28);

// No register (the read-data action of version 0x320).
inline constexpr uint32_t no_register = 0xFFFFFFFF;

// Condition codes of event fields.
inline constexpr uint32_t cond_in = 2;
inline constexpr uint32_t cond_out = 1;
inline constexpr uint32_t cond_none = 3;

// Field k of an event register.
constexpr uint32_t field(uint32_t word, uint32_t k) { return (word >> (2 * k)) & 3u; }
// `word` with field k replaced by the low two bits of `code`.
constexpr uint32_t with_field(uint32_t word, uint32_t k, uint32_t code) {
    return (word & ~(3u << (2 * k))) | ((code & 3u) << (2 * k));
}
// Byte b (0..3) of an action register.
constexpr uint32_t byte_of(uint32_t word, uint32_t b) { return (word >> (8 * b)) & 0xFFu; }
// `word` with byte b replaced by `value`.
constexpr uint32_t with_byte(uint32_t word, uint32_t b, uint32_t value) {
    return (word & ~(0xFFu << (8 * b))) | ((value & 0xFFu) << (8 * b));
}

// Code of a range (zctrl_range_et) in a condition field; cond_none for "no range" and any other
// value.
constexpr uint32_t range_code(uint32_t ctrl) {
    return ctrl == ZCTRL_RANGE_IN ? cond_in : ctrl == ZCTRL_RANGE_OO ? cond_out : cond_none;
}
// zctrl_range_et of a condition field: 2 in, 1 out, 3 and 0 none.
constexpr uint32_t range_of_code(uint32_t code) {
    return code == cond_in    ? static_cast<uint32_t>(ZCTRL_RANGE_IN)
           : code == cond_out ? static_cast<uint32_t>(ZCTRL_RANGE_OO)
                              : static_cast<uint32_t>(ZCTRL_RANGE_DISABLED);
}
// zctrl_statecdtn_et of a condition field: 2 active, 1 inactive, 3 and 0 no condition.
constexpr uint32_t state_of_code(uint32_t code) {
    return code == cond_in    ? static_cast<uint32_t>(ZCTRL_STATECDTN_IN)
           : code == cond_out ? static_cast<uint32_t>(ZCTRL_STATECDTN_OO)
                              : static_cast<uint32_t>(ZCTRL_STATECDTN_NOCO);
}

}  // namespace zept::mz
