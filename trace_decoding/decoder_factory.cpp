// Choice of the trace-decoder class for a device.
#include "decoder_factory.h"

#include "otgb_decoder_k1g2g.h"
#include "otgb_decoder_k3g.h"
#include "trace_decoder_k1g.h"
#include "trace_decoder_k2g.h"
#include "trace_decoder_k3g.h"

namespace zept {

std::unique_ptr<CZeptDecoder> make_decoder_for_kind(TraceModuleKind kind) {
    switch (kind) {
        case TraceModuleKind::k1g_full:
        case TraceModuleKind::k1g_mini: return std::make_unique<CZeptDecoderK1g>();
        case TraceModuleKind::k2g_full:
        case TraceModuleKind::k2g_mini: return std::make_unique<CZeptDecoderK2g>();
        case TraceModuleKind::k3g_a_step: return std::make_unique<CZeptDecoderK3gQv3Fa>();
        case TraceModuleKind::none:
        // none and k3g break rather than return, so they share the generation-3 fallback below
        // with any value that no case names.
        case TraceModuleKind::k3g: break;
    }
    // The fallback stands after the switch instead of as a default label, so a kind value outside
    // the enumerators still gets a decoder (the result is never null), while a compiler's
    // switch-coverage warning can still flag a new kind left out.
    return std::make_unique<CZeptDecoderK3g>();
}

std::unique_ptr<CZeptOtgbDecoder> make_otgb_decoder_for_kind(TraceModuleKind kind) {
    switch (kind) {
        case TraceModuleKind::k1g_full:
        case TraceModuleKind::k1g_mini:
        case TraceModuleKind::k2g_full:
        case TraceModuleKind::k2g_mini: return std::make_unique<CZeptOtgbDecoderK1g2g>();
        case TraceModuleKind::none:
        case TraceModuleKind::k3g:
        // Unlike make_decoder_for_kind, k3g_a_step gets no trigger-bus class of its own here and
        // takes the generation-3 one.
        case TraceModuleKind::k3g_a_step: break;
    }
    return std::make_unique<CZeptOtgbDecoderK3g>();
}

std::unique_ptr<CZeptDecoder> make_decoder_for_device(uint32_t device_type, uint8_t mini) {
    return make_decoder_for_kind(trace_module_kind(device_type, mini));
}

}  // namespace zept
