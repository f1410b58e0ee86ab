// Message lengths of the trace-module kinds: the length in bits after the header nibble of a TDR
// message, by its header length code 0-15 (0: the code gives no message of fixed length). Each kind
// of trace module points at one of these tables from its profile; the decoders' message tables and
// the stream scanner read them from here.
#pragma once

#include <cstdint>

namespace zept {

inline constexpr uint32_t message_length_code_count = 16;

// Generation-1 modules (full and mini).
inline constexpr uint8_t message_lengths_k1g[message_length_code_count] = {
    0, 0, 12, 16, 20, 24, 32, 40, 44, 52, 64, 76, 88, 108, 0, 0};

// Generation-2 modules (full and mini) and the QV3Fx A-step's module pair.
inline constexpr uint8_t message_lengths_k2g[message_length_code_count] = {
    0, 0, 12, 16, 20, 24, 32, 40, 44, 56, 64, 76, 92, 112, 0, 0};

// Generation-3 module pair.
inline constexpr uint8_t message_lengths_k3g[message_length_code_count] = {
    0, 0, 12, 16, 20, 24, 32, 40, 48, 60, 68, 80, 96, 112, 0, 0};

}  // namespace zept
