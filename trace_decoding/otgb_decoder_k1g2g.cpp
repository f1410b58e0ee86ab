// CZeptOtgbDecoderK1g2g: trigger-bus texts of generations 1 and 2.
#include "otgb_decoder_k1g2g.h"

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/trigger_bus_names.h"

namespace zept {

void CZeptOtgbDecoderK1g2g::on_configure() {
    // Both members are set before configure_lanes looks up the lane names, which provider_name
    // bases on k1g_device_.
    k1g_device_ = device_generation(device_type()) == 1 ? 1 : 0;
    num_cpus_ = find_device_descriptor(device_type())->num_cpus;
}

const char* CZeptOtgbDecoderK1g2g::provider_name(uint32_t provider) const {
    // Generation-1 names also depend on the device type; generation-2 names depend only on the
    // provider number.
    return k1g_device_ ? k1g_tos_name(device_type(), provider) : k2g_tos_name(provider);
}

void CZeptOtgbDecoderK1g2g::append_int(Text& out, uint32_t lane, const zctrl_otgb16_ctrl& setup,
                                       uint32_t v) const {
    const uint32_t* param = setup.param.value;
    switch (setup.ts16) {
        case ZCTRL_OTGB_TS16_INT_SSI:
            if (v == 0) {
                out.add("INT_TS16_SSI none");
                return;
            }
            out.add("INT_TS16_SSI");
            if (v & 1) out.add(" SPB");
            // Bit 1 takes a different name on generation-1 devices.
            if (v & 2) out.add(k1g_device_ ? " SRI" : " BBB");
            return;
        case ZCTRL_OTGB_TS16_INT_SP: {
            // A lane without a looked-up name prints an empty name; %.8s keeps at most 8
            // characters, and the number is the low 12 bits, so 0x8005 gives "=5 SIP".
            const char* name = lane_name(lane) != nullptr ? lane_name(lane) : "";
            if (v == 0)
                out.add("INT_TS16_SP none");
            else if (v & 0x8000)
                out.add("INT_TS16_SP %.8s=%u SIP", name, v & 0xFFF);
            else
                out.add("INT_TS16_SP %.8s=%u", name, v & 0xFFF);
            return;
        }
        case ZCTRL_OTGB_TS16_INT_IS:
            if (v == 0) {
                out.add("INT_TS8_IS none");
                return;
            }
            out.add("INT_TS8_IS");
            if (v & 1) out.add(" AIL");
            // Bit 1 and bits 2-5 print the numbers held in the set-up's param words 4 and 0-3, so
            // v = 0x0C prints " SI" with param[0], then with param[1].
            if (v & 2) out.add(" SIL%u", param[4]);
            for (uint32_t k = 0; k < 4; ++k)
                if (v & (4u << k)) out.add(" SI%u", param[k]);
            return;
        case ZCTRL_OTGB_TS16_INT_SPA:
            if (v == 0) {
                out.add("INT_TS8_SPA none");
                return;
            }
            out.add("INT_TS8_SPA");
            // On generation 1 the DMA bit moves with the CPU count: with two CPUs, v = 0x0A prints
            // " CPU0 DMA".
            if (k1g_device_) {
                if (v & 1) out.add(" AIL");
                if (v & 2) out.add(" CPU0");
                if (v & 4) out.add(num_cpus_ == 1 ? " DMA" : " CPU1");
                if (v & 8) out.add(num_cpus_ == 2 ? " DMA" : " CPU2");
                if (v & 16) out.add(" DMA");
            } else {
                // Generation 2 names DMA and PDMA before the CPUs, whatever their bit positions.
                if (v & 0x02) out.add(" DMA");
                if (v & 0x80) out.add(" PDMA");
                if (v & 0x01) out.add(" CPU0");
                if (v & 0x04) out.add(" CPU1");
                if (v & 0x08) out.add(" CPU2");
                if (v & 0x10) out.add(" CPU3");
                if (v & 0x20) out.add(" CPU4");
                if (v & 0x40) out.add(" CPU5");
            }
            return;
        default: return;
    }
}

void CZeptOtgbDecoderK1g2g::append_lane(Text& out, uint32_t lane, const zctrl_otgb16_ctrl& setup,
                                        uint32_t v) const {
    // A source without a case here adds nothing to the text.
    switch (setup.src) {
        case ZCTRL_OTGB_SRC_INT: append_int(out, lane, setup, v); return;
        case ZCTRL_OTGB_SRC_DMA: append_dma(out, setup.ts16, v); return;
        case ZCTRL_OTGB_SRC_SMU:
            // Bit 0 clear means no alarm and exactly 1 means AA; otherwise bits 8-15 list alarms
            // of group (v >> 4) & 7 at index ((v >> 2) & 3) * 8 + bit, so 0x0315 prints "SMU_TS16
            // ALM1[8] ALM1[9]".
            if ((v & 1) == 0) {
                out.add("SMU_TS16 none");
            } else if (v == 1) {
                out.add("SMU_TS16 AA");
            } else {
                out.add("SMU_TS16");
                for (uint32_t j = 0; j < 8; ++j)
                    if (v & (0x100u << j))
                        out.add(" ALM%u[%d]", (v >> 4) & 7,
                                static_cast<int>(((v >> 2) & 3) * 8 + j));
            }
            return;
        case ZCTRL_OTGB_SRC_VADC: {
            // SSIGC lists 12 channel bits; any other VADC selection is labelled SSIGF and lists 8.
            const bool group_channels = setup.ts16 == ZCTRL_OTGB_TS16_VADC_SSIGC;
            out.add(group_channels ? "ADC_TS16_SSIGC" : "ADC_TS16_SSIGF");
            const int bits = group_channels ? 12 : 8;
            for (int j = 0; j < bits; ++j)
                if (v & (1u << j)) out.add(" %d", j);
            return;
        }
        case ZCTRL_OTGB_SRC_PMS:
            // ADCMON splits the value into its high byte (SG1) and low byte (SG0); EVRCON prints
            // it whole; any other PMS selection prints only the label.
            if (setup.ts16 == ZCTRL_OTGB_TS16_PMS_ADCMON)
                out.add("PMS_TS16_ADCMON SG1 %d SG0 %d", static_cast<int>(v >> 8),
                        static_cast<int>(v & 0xFF));
            else if (setup.ts16 == ZCTRL_OTGB_TS16_PMS_EVRCON)
                out.add("PMS_TS16_EVRCON %d", static_cast<int>(v));
            else
                out.add("PMS_TS16");
            return;
        default: return;
    }
}

}  // namespace zept
