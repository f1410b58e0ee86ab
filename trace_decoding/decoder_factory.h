// Choice of the trace-decoder class for a device: the message list makes its decoders with it, and
// the test-stream encoder takes its message tables from the same class.
#pragma once

#include <cstdint>
#include <memory>

#include "trace_decoder.h"

namespace zept {

// JTAG id of the QV3Fx A-step silicon, which has its own generation-3 decoder variant.
inline constexpr uint32_t device_type_qv3fx_a = 0x1021E083u;

// Returns a new, not yet initialised decoder of the class that decodes the device's trace: by the
// trace-module version (of the mini module when `mini` is set) with its low byte masked off, 0x300
// generation 1, 0x400 generation 2, any other (0x500 and devices without a known module)
// generation 3, the QV3Fx A-step variant for the id 0x1021E083. Never null; the caller owns it.
std::unique_ptr<CZeptDecoder> make_decoder_for_device(uint32_t device_type, uint8_t mini);

}  // namespace zept
