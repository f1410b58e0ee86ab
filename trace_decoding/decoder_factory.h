// Choice of the trace-decoder class for a device: the message list makes its decoders with it, and
// the test-stream encoder takes its message tables from the same class.
#pragma once

#include <cstdint>
#include <memory>

#include "config_model/catalogue/trace_module_kind.h"
#include "otgb_decoder.h"
#include "trace_decoder.h"

namespace zept {

// Returns a new, not yet initialised decoder of the class that decodes trace of a module kind:
// generation 1 for both K1g kinds, generation 2 for both K2g kinds, the QV3Fx A-step variant for
// its kind, generation 3 for every other kind (none included). Never null; the caller owns it.
std::unique_ptr<CZeptDecoder> make_decoder_for_kind(TraceModuleKind kind);

// Returns a new, not yet configured trigger-bus decoder of the class of a module kind: the one of
// generations 1 and 2 for the K1g and K2g kinds, that of generation 3 for every other kind (none
// included). Never null; the caller owns it.
std::unique_ptr<CZeptOtgbDecoder> make_otgb_decoder_for_kind(TraceModuleKind kind);

// Returns make_decoder_for_kind of the device's kind (of its mini module when `mini` is set).
std::unique_ptr<CZeptDecoder> make_decoder_for_device(uint32_t device_type, uint8_t mini);

}  // namespace zept
