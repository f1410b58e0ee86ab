// Choice of the trace-decoder class for a device.
#include "decoder_factory.h"

#include "config_model/catalogue/device_catalogue.h"
#include "trace_decoder_k1g.h"
#include "trace_decoder_k2g.h"
#include "trace_decoder_k3g.h"

namespace zept {

std::unique_ptr<CZeptDecoder> make_decoder_for_device(uint32_t device_type, uint8_t mini) {
    const uint32_t version = device_zept_version(device_type, mini) & 0xFF00;
    if (version == 0x300) return std::make_unique<CZeptDecoderK1g>();
    if (version == 0x400) return std::make_unique<CZeptDecoderK2g>();
    if (device_type == device_type_qv3fx_a) return std::make_unique<CZeptDecoderK3gQv3Fa>();
    return std::make_unique<CZeptDecoderK3g>();
}

}  // namespace zept
