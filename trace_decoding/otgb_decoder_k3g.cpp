// CZeptOtgbDecoderK3g: trigger-bus texts of generation 3.
#include "otgb_decoder_k3g.h"

#include "config_model/catalogue/trigger_bus_names.h"

namespace zept {

// Delegates to k3g_tos_name from the trigger-bus name catalogue.
const char* CZeptOtgbDecoderK3g::provider_name(uint32_t provider) const {
    return k3g_tos_name(provider);
}

// Decodes one 16-bit lane value `v` by the lane's source and ts16 mode and appends the text to
// `out`. An unknown source appends nothing, and so does an unknown ts16 mode of the INT or PMS
// source.
void CZeptOtgbDecoderK3g::append_lane(Text& out, uint32_t lane, const zctrl_otgb16_ctrl& setup,
                                      uint32_t v) const {
    const uint32_t* param = setup.param.value;
    switch (setup.src) {
        case ZCTRL_OTGB_SRC_INT:
            if (setup.ts16 == ZCTRL_OTGB_TS16_INT_SP) {
                // A lane without a name prints as an empty string, and %.8s limits the name to 8
                // characters.
                const char* name = lane_name(lane) != nullptr ? lane_name(lane) : "";
                // Bit 15 adds AIL in every form. Bits 0-1 are wait and ack, and bits 4-13 are a
                // number that is printed only when bit 0 or 1 is set. For example, v = 0x8053
                // gives "INT_TS16_SP name=5 wait ack AIL".
                const char* ail = (v & 0x8000) ? " AIL" : "";
                if (v == 0)
                    out.add("INT_TS16_SP none");
                else if (v & 3)
                    out.add("INT_TS16_SP %.8s=%u%s%s%s", name, (v >> 4) & 0x3FF,
                            (v & 2) ? " wait" : "", (v & 1) ? " ack" : "", ail);
                else
                    out.add("INT_TS16_SP %.8s=none%s", name, ail);
            } else if (setup.ts16 == ZCTRL_OTGB_TS16_INT_IS) {
                if (v == 0) {
                    out.add("INT_TS16_IS none");
                    return;
                }
                out.add("INT_TS16_IS");
                // Bits 0-3 print the parameter words param[0..3], and bit 14 prints param[4]. For
                // example, v = 0x4005 gives " SI<param0> SI<param2> SIL<param4>".
                for (uint32_t k = 0; k < 4; ++k)
                    if (v & (1u << k)) out.add(" SI%u", param[k]);
                if (v & 0x4000) out.add(" SIL%u", param[4]);
                if (v & 0x8000) out.add(" AIL");
            } else if (setup.ts16 == ZCTRL_OTGB_TS16_INT_SPA) {
                if (v == 0) {
                    out.add("INT_TS16_SPA none");
                    return;
                }
                // Bits 0-10 stand for the generation's service providers.
                static const char* const providers[] = {" CPU0", " CPU1", " CPU2",  " CPU3",
                                                        " CPU4", " CPU5", " CPUcs", " DMA0",
                                                        " DMA1", " GTM",  " PPU"};
                out.add("INT_TS16_SPA");
                // Only bits 0-10 and bit 15 are read; bits 11-14 are ignored.
                for (uint32_t k = 0; k < 11; ++k)
                    if (v & (1u << k)) out.add("%s", providers[k]);
                if (v & 0x8000) out.add(" AIL");
            }
            return;
        case ZCTRL_OTGB_SRC_DMA: append_dma(out, setup.ts16, v); return;
        case ZCTRL_OTGB_SRC_SMU: {
            const char* name = setup.ts16 == ZCTRL_OTGB_TS16_SMU_SAFE0   ? "SMU_TS16_SAFE0"
                               : setup.ts16 == ZCTRL_OTGB_TS16_SMU_SAFE1 ? "SMU_TS16_SAFE1"
                               : setup.ts16 == ZCTRL_OTGB_TS16_SMU_CS    ? "SMU_TS16_CS"
                                                                         : "SMU_TS16";
            // With bit 0 clear, the value reads as none whatever its other bits hold.
            if ((v & 1) == 0) {
                out.add("%s none", name);
            } else if (v == 1) {
                out.add("%s AA", name);
            } else {
                out.add("%s", name);
                // The CS mode takes the group from bits 3-5, the other modes from bits 1-5. Each
                // of bits 8-15 names alarm ((v >> 6) & 3) * 8 + j. For example, v = 0x0147 (not
                // CS) gives group 3, base 8, and bit 8 set, so the text is " ALM3[8]".
                const uint32_t group =
                    setup.ts16 == ZCTRL_OTGB_TS16_SMU_CS ? (v >> 3) & 7 : (v >> 1) & 0x1F;
                for (uint32_t j = 0; j < 8; ++j)
                    if (v & (0x100u << j))
                        out.add(" ALM%u[%d]", group, static_cast<int>(((v >> 6) & 3) * 8 + j));
            }
            return;
        }
        // Only the source name is printed; the value is not decoded.
        case ZCTRL_OTGB_SRC_VADC: out.add("ADC_TS16"); return;
        case ZCTRL_OTGB_SRC_PMS:
            if (setup.ts16 == ZCTRL_OTGB_TS16_PMS_PMS)
                out.add("PMS_TS16_PMS");
            else if (setup.ts16 == ZCTRL_OTGB_TS16_PMS_EVRC)
                out.add("PMS_TS16_EVRC");
            return;
        default: return;
    }
}

}  // namespace zept
