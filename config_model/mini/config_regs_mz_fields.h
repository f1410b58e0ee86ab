// Register numbers of the mini trace module that the mini-module class works with, and the field
// helpers of its event and action registers. Internal to the config_regs_mz*.cpp files.
//
// An MCX event register holds sixteen 2-bit condition fields (field k in bits 2k and 2k+1); a
// condition field holds 2 for "in range" / "state active", 1 for "out of range" / "state inactive"
// and 3 for "no condition" (a reader also takes 0 as no condition). An MCX action register holds up
// to four action bytes.
#pragma once

#include <cstdint>

#include "zept_types.h"

namespace zept::mz {

// Register numbers (regmap_mini.h).
inline constexpr uint32_t kClc = 0;
inline constexpr uint32_t kOcs = 1;
inline constexpr uint32_t kCt = 3;
inline constexpr uint32_t kMux = 4;
inline constexpr uint32_t kMuxTcRc = 5;
inline constexpr uint32_t kFifoBot = 7;
inline constexpr uint32_t kFifoPre = 8;
inline constexpr uint32_t kFifoTop = 9;
inline constexpr uint32_t kFifoCtl = 10;
inline constexpr uint32_t kTcxCft = 101;
inline constexpr uint32_t kEaBnd0 = 102;
inline constexpr uint32_t kEaRng0 = 103;
inline constexpr uint32_t kEaBnd1 = 104;
inline constexpr uint32_t kEaRng1 = 105;
inline constexpr uint32_t kWdBnd0 = 106;
inline constexpr uint32_t kWdBnd1 = 110;
inline constexpr uint32_t kWdRng1 = 111;
inline constexpr uint32_t kWdMsk1 = 112;
inline constexpr uint32_t kWdSgn1 = 113;
inline constexpr uint32_t kAcBnd0 = 114;
inline constexpr uint32_t kAcRng0 = 115;
inline constexpr uint32_t kAcMsk0 = 116;
inline constexpr uint32_t kAcBnd1 = 117;
inline constexpr uint32_t kAcRng1 = 118;
inline constexpr uint32_t kAcMsk1 = 119;
inline constexpr uint32_t kIpBnd0 = 120;
inline constexpr uint32_t kIpRng0 = 121;
inline constexpr uint32_t kIpBnd1 = 122;
inline constexpr uint32_t kIpRng1 = 123;

// MCX event register k (0..15) and action register k (0..41).
constexpr uint32_t event_reg(uint32_t k) { return 17 + k; }
constexpr uint32_t action_reg(uint32_t k) { return 33 + k; }

// Registers of the observation block and the module by role.
inline constexpr uint32_t kEvtProgram = event_reg(2);      // program-trace event
inline constexpr uint32_t kEvtEnable = event_reg(3);       // trace enable
inline constexpr uint32_t kEvtData = event_reg(8);         // data-trace events
inline constexpr uint32_t kEvtDataB = event_reg(9);
inline constexpr uint32_t kEvtDataTrig = event_reg(10);    // data trigger
inline constexpr uint32_t kEvtIpTrig = event_reg(11);      // instruction-pointer trigger
inline constexpr uint32_t kEvtSuspend = event_reg(15);     // suspend trigger
inline constexpr uint32_t kActTime = action_reg(0);        // time-stamp mode
inline constexpr uint32_t kActTimestamp = action_reg(4);   // byte 0 IP trigger, byte 1 data trigger
inline constexpr uint32_t kActSuspend = action_reg(9);
inline constexpr uint32_t kActIpWatch = action_reg(11);
inline constexpr uint32_t kActDataWatch = action_reg(12);
inline constexpr uint32_t kActTimeB = action_reg(21);      // time-stamp mode, second register
inline constexpr uint32_t kActRecord = action_reg(22);     // trace recording and stop-when-full
inline constexpr uint32_t kActEnable = action_reg(25);     // trace enable
inline constexpr uint32_t kActWriteData = action_reg(27);
inline constexpr uint32_t kActWriteAddress = action_reg(28);

// No register (the read-data action of version 0x320).
inline constexpr uint32_t kNoRegister = 0xFFFFFFFF;

// Condition codes of event fields.
inline constexpr uint32_t kCondIn = 2;
inline constexpr uint32_t kCondOut = 1;
inline constexpr uint32_t kCondNone = 3;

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

// Code of a range (zctrl_range_et) in a condition field; kCondNone for "no range" and any other
// value.
constexpr uint32_t range_code(uint32_t ctrl) {
    return ctrl == ZCTRL_RANGE_IN ? kCondIn : ctrl == ZCTRL_RANGE_OO ? kCondOut : kCondNone;
}
// zctrl_range_et of a condition field: 2 in, 1 out, 3 and 0 none.
constexpr uint32_t range_of_code(uint32_t code) {
    return code == kCondIn    ? static_cast<uint32_t>(ZCTRL_RANGE_IN)
           : code == kCondOut ? static_cast<uint32_t>(ZCTRL_RANGE_OO)
                              : static_cast<uint32_t>(ZCTRL_RANGE_DISABLED);
}
// zctrl_statecdtn_et of a condition field: 2 active, 1 inactive, 3 and 0 no condition.
constexpr uint32_t state_of_code(uint32_t code) {
    return code == kCondIn    ? static_cast<uint32_t>(ZCTRL_STATECDTN_IN)
           : code == kCondOut ? static_cast<uint32_t>(ZCTRL_STATECDTN_OO)
                              : static_cast<uint32_t>(ZCTRL_STATECDTN_NOCO);
}

}  // namespace zept::mz
