// The roles of the mini trace module's event and action registers, and the field helpers of those
// registers. Internal to the config_regs_mz*.cpp files, which name every register by its generated
// constant (mz_regs::minizept_fifoctl) or family function (mz_regs::minizept_mcxevt(k)).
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

// Registers of the observation block and the module by role.
inline constexpr uint32_t evt_program = mz_regs::minizept_mcxevt(2).number;  // program-trace event
inline constexpr uint32_t evt_enable = mz_regs::minizept_mcxevt(3).number;   // trace enable
inline constexpr uint32_t evt_data = mz_regs::minizept_mcxevt(8).number;     // data-trace events
inline constexpr uint32_t evt_data_b = mz_regs::minizept_mcxevt(9).number;
inline constexpr uint32_t evt_data_trig = mz_regs::minizept_mcxevt(10).number;  // data trigger
inline constexpr uint32_t evt_ip_trig =
    mz_regs::minizept_mcxevt(11).number;  // instruction-pointer trigger
inline constexpr uint32_t evt_suspend = mz_regs::minizept_mcxevt(15).number;  // suspend trigger
inline constexpr uint32_t act_time = mz_regs::minizept_mcxact(0).number;      // time-stamp mode
inline constexpr uint32_t act_timestamp =
    mz_regs::minizept_mcxact(4).number;  // byte 0 IP trigger, byte 1 data trigger
inline constexpr uint32_t act_suspend = mz_regs::minizept_mcxact(9).number;
inline constexpr uint32_t act_ip_watch = mz_regs::minizept_mcxact(11).number;
inline constexpr uint32_t act_data_watch = mz_regs::minizept_mcxact(12).number;
inline constexpr uint32_t act_time_b =
    mz_regs::minizept_mcxact(21).number;  // time-stamp mode, second register
inline constexpr uint32_t act_record =
    mz_regs::minizept_mcxact(22).number;  // trace recording and stop-when-full
inline constexpr uint32_t act_enable = mz_regs::minizept_mcxact(25).number;  // trace enable
inline constexpr uint32_t act_write_data = mz_regs::minizept_mcxact(27).number;
inline constexpr uint32_t act_write_address = mz_regs::minizept_mcxact(28).number;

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
