// CZeptOtgbDecoderK3g: trigger-bus texts of generation 3 (interrupt router, DMA, SMU, VADC and PMS
// sources).
#pragma once

#include "otgb_decoder.h"

namespace zept {

class CZeptOtgbDecoderK3g final : public CZeptOtgbDecoder {
public:
    CZeptOtgbDecoderK3g() = default;

protected:
    const char* provider_name(uint32_t provider) const override;
    void append_lane(Text& out, uint32_t lane, const zctrl_otgb16_ctrl& setup,
                     uint32_t v) const override;
};

}  // namespace zept
