// Small facts about observation points (zctrl_opoint_et values) shared by the configuration
// classes, the message decoders and the message texts. Pure functions; any value may be given.
//
// A core n (0-5, and the cross-core "cs" point as core 15) has three points: its CPU point 192 + n,
// its SRI point 208 + n and its IIM point 224 + n.
#pragma once

#include <cstdint>

namespace zept {

// Returns true for the CPU, SRI.CPU and CPU.IIM points (192 to 239), false otherwise. Inline: the
// passes over every message ask it per message.
inline bool is_cpu_opoint(int opoint) { return opoint >= 192 && opoint <= 239; }

// Returns true for the CPU trace points (192 to 207), false otherwise. Inline, as is_cpu_opoint.
inline bool is_cpu_trace_opoint(int opoint) { return opoint >= 192 && opoint < 208; }

// Returns true for the points that trace data accesses: 176, 177, 178, 191, 192 to 223, 240, 241,
// 244 to 248 and 250; false otherwise.
bool is_data_opoint(int opoint);

// Returns the CPU point of the core that an SRI point (208-213, 223) or an IIM point (224-229, 239)
// belongs to (192-197, 207); every other value unchanged.
uint32_t cpu_opoint(uint32_t opoint);

// Returns true when the first point belongs to a core (192 to 239) and the second point belongs to
// the same core; false when the first point belongs to no core or the cores differ.
bool same_cpu_opoint(int first, int second);

// Returns the core index of a point: n for core n's CPU point 192 + n (n 0 to 5), 6 for the
// cross-core point 207 and every point that is not a core's CPU point. The generation is not used.
uint8_t opoint_core_index(uint32_t generation, uint32_t opoint);

}  // namespace zept
