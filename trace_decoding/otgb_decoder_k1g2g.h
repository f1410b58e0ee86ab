// CZeptOtgbDecoderK1g2g: trigger-bus texts of generations 1 and 2 (interrupt router, DMA, SMU,
// VADC and PMS sources).
#pragma once

#include "otgb_decoder.h"

namespace zept {

class CZeptOtgbDecoderK1g2g final : public CZeptOtgbDecoder {
public:
    CZeptOtgbDecoderK1g2g() = default;

    // True when the configured device is one of the generation-1 devices (by the low 28 bits of
    // its JTAG id), whose interrupt router names its sources differently.
    bool k1g_device() const { return k1g_device_ != 0; }

protected:
    void on_configure() override;
    const char* provider_name(uint32_t provider) const override;
    void append_lane(Text& out, uint32_t lane, const zctrl_otgb16_ctrl& setup,
                     uint32_t v) const override;

private:
    void append_int(Text& out, uint32_t lane, const zctrl_otgb16_ctrl& setup, uint32_t v) const;

    uint8_t k1g_device_ = 0;
    uint16_t num_cpus_ = 0;
};

}  // namespace zept
