// Fixed values of the debug interface that the configuration lists write before they touch a trace
// module: the enable pattern of the debug system's enable-control register "CBS_OEC" and the two
// ids with which the host claims the full trace module (ZEPT_SESSIDL, ZEPT_SESSIDH).
//
// Kept in this one place so that every configuration class (full module of generations 1 and 2,
// mini module, generation 3) writes the same values.
#pragma once

#include <cstdint>

namespace zept {

// Address of "CBS_OEC" on the devices of generations 1 and 2 (full and mini module alike).
inline constexpr uint32_t cbs_oec_address = 0xF0000478u;

// The debug system is enabled by writing this 8-bit pattern into the pattern field (bits 0-7) of
// "CBS_OEC", one write per value, in this order. Any other sequence leaves the debug system off,
// so a stray single write cannot enable it.
inline constexpr uint32_t cbs_oec_enable_pattern[4] = {0xA1u, 0x5Eu, 0xA1u, 0x5Eu};
inline constexpr uint32_t cbs_oec_enable_pattern_length = 4;

// Ids with which the host claims the full trace module: written to ZEPT_SESSIDL (first) and
// ZEPT_SESSIDH (second), the pair twice. They read as the ASCII texts "ZEPT" and "HOST" in a
// little-endian register dump, so a claimed module is recognisable as claimed by this software.
inline constexpr uint32_t zept_claim_id_low = 0x5450455Au;   // "ZEPT"
inline constexpr uint32_t zept_claim_id_high = 0x54534F48u;  // "HOST"

// Generation 3: "CBS_OEC" lies at the debug base + 0x68 and takes the enable pattern as 16-bit
// words (pattern field bits 0-15), the same sequence as above. Lists that need the debug system's
// halt and suspend functions (halt after reset, the suspend trigger, a buffer that suspends the
// device) write the four words in this order; every other list writes the single word below once,
// which sets only the trace-output enable (bit 16, outside the pattern field) and so leaves the
// debug system's halt and suspend functions as they are.
inline constexpr uint32_t cbs_oec_k3g_enable_pattern[4] = {0x00A1u, 0x005Eu, 0x00A1u, 0x005Eu};
inline constexpr uint32_t cbs_oec_k3g_enable_pattern_length = 4;
inline constexpr uint32_t cbs_oec_k3g_trace_enable = 0x00010000u;

}  // namespace zept
