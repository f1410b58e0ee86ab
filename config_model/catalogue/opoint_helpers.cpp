// Observation-point helpers.
#include "opoint_helpers.h"

namespace zept {
namespace {

constexpr int opoint_cpu_first = 192;
constexpr int opoint_sri_first = 208;
constexpr int opoint_iim_first = 224;
constexpr int opoint_iim_last = 239;
constexpr int no_core = -1;

// The core number of a point within its group of 16 (15 for the cross-core points), or no_core.
int core_of(int opoint) {
    if (opoint < opoint_cpu_first || opoint > opoint_iim_last) return no_core;
    return (opoint - opoint_cpu_first) % 16;
}

}  // namespace

bool is_data_opoint(int opoint) {
    switch (opoint) {
        case 176:  // SPB
        case 177:  // CPB
        case 178:  // COMPB
        case 191:  // OLDA
        case 240:  // SRI.PMU.PF0
        case 241:  // SRI.PMU.PF01
        case 250:  // LMU0
            return true;
        default: break;
    }
    if (opoint >= opoint_cpu_first && opoint < opoint_iim_first) return true;  // CPU and SRI.CPU
    return opoint >= 244 && opoint <= 248;  // SRI.PMU.PF1 to SRI.LMU
}

uint32_t cpu_opoint(uint32_t opoint) {
    const bool sri = (opoint >= 208 && opoint <= 213) || opoint == 223;
    const bool iim = (opoint >= 224 && opoint <= 229) || opoint == 239;
    if (sri) return opoint - (opoint_sri_first - opoint_cpu_first);
    if (iim) return opoint - (opoint_iim_first - opoint_cpu_first);
    return opoint;
}

bool same_cpu_opoint(int first, int second) {
    const int core = core_of(first);
    if (core == no_core) return false;
    return core == core_of(second);
}

uint8_t opoint_core_index(uint32_t /*generation*/, uint32_t opoint) {
    const uint8_t index = static_cast<uint8_t>(opoint + 64u);
    return index > 5 ? 6 : index;
}

}  // namespace zept
