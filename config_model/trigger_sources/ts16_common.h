// Lane-translation helpers of the trigger-source register sets (TriggerSourceRegs).
#pragma once

#include <cstdint>
#include <cstring>

#include "zept_types.h"

namespace zept::ts16 {

// A lane that several classes claim: src 255, ts16 0xC000, everything else 0.
inline void make_complex(zctrl_otgb16_ctrl& lane) {
    std::memset(&lane, 0, sizeof lane);
    lane.src = ZCTRL_OTGB_SRC_COMPLEX;
    lane.ts16 = ZCTRL_OTGB_TS16_COMPLEX;
}

// Merges the partial description of one source class into the result: a lane the class uses is
// copied when the result's lane is still free, else the result's lane becomes complex.
inline void merge(zctrl_otgb_ctrl_st& out, const zctrl_otgb_ctrl_st& partial) {
    for (int l = 0; l < 2; ++l) {
        if (partial.otgb16[l].src == 0) continue;
        if (out.otgb16[l].src == 0) {
            out.otgb16[l] = partial.otgb16[l];
        } else {
            make_complex(out.otgb16[l]);
        }
    }
}

// Sets a lane of a partial description to one source item (lane cleared first).
inline zctrl_otgb16_ctrl& set_lane(zctrl_otgb_ctrl_st& partial, uint32_t lane, uint8_t src,
                                   uint16_t instance, uint16_t ts16) {
    zctrl_otgb16_ctrl& l = partial.otgb16[lane & 1];
    std::memset(&l, 0, sizeof l);
    l.src = src;
    l.instance = instance;
    l.ts16 = ts16;
    return l;
}

// Values of the interrupt router's OIXMS, OIXS0 and OIXS1 registers for the IS item.
struct IntIsRegs {
    uint32_t oixms, oixs0, oixs1;
};

// The IS item's parameters as register values: mirq in OIXMS bits 0-11, irq0/irq1 in OIXS0 bits
// 0-11/16-27, irq2/irq3 in OIXS1 the same; all 0 for a reset.
inline IntIsRegs int_is_regs(const zctrl_otgb_param& p) {
    if (p.reset != 0) return {0, 0, 0};
    const zctrl_otgb_int_is_st& is = p.int_is;
    return {is.mirq & 0xFFF, (is.irq1 & 0xFFF) << 16 | (is.irq0 & 0xFFF),
            (is.irq3 & 0xFFF) << 16 | (is.irq2 & 0xFFF)};
}

// Fills the IS item's five parameters from the OIXMS, OIXS0 and OIXS1 values.
inline void read_int_is(zctrl_otgb_param& p, const IntIsRegs& regs) {
    p.num_param = 5;
    p.int_is.irq0 = regs.oixs0 & 0xFFF;
    p.int_is.irq1 = (regs.oixs0 >> 16) & 0xFFF;
    p.int_is.irq2 = regs.oixs1 & 0xFFF;
    p.int_is.irq3 = (regs.oixs1 >> 16) & 0xFFF;
    p.int_is.mirq = regs.oixms & 0xFFF;
}

// True when `text` ends with `suffix`; neither may be null.
inline bool ends_with(const char* text, const char* suffix) {
    const size_t n = std::strlen(text);
    const size_t m = std::strlen(suffix);
    return n >= m && std::strcmp(text + n - m, suffix) == 0;
}

}  // namespace zept::ts16
