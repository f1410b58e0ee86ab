// Helpers shared by the two trigger-source register sets (Ts16Regs, Ts16RegsK3g).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "zept_types.h"

namespace zept::ts16 {

// Index of the first lane enable mask register (P) and of the second (N) in both tables.
inline constexpr uint32_t kMaskP = 0;
inline constexpr uint32_t kMaskN = 1;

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

inline bool ends_with(const char* text, const char* suffix) {
    const size_t n = std::strlen(text);
    const size_t m = std::strlen(suffix);
    return n >= m && std::strcmp(text + n - m, suffix) == 0;
}

// Block of a register name: the part before the first underscore, at most 63 characters.
inline void block_of(const char* name, char (&block)[64]) {
    size_t n = 0;
    while (n < sizeof block - 1 && name[n] != '\0' && name[n] != '_') {
        block[n] = name[n];
        ++n;
    }
    block[n] = '\0';
}

}  // namespace zept::ts16
