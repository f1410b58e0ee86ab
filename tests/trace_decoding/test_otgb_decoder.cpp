// Trigger-bus decoders: texts of lane values by the lanes' sources for generations 1 and 2 and for
// generation 3, and the lane set-up read from the real configuration classes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config_model/k12g/config_regs_k12g.h"
#include "config_model/k3g/config_regs_k3g.h"
#include "trace_decoding/otgb_decoder_k1g2g.h"
#include "trace_decoding/otgb_decoder_k3g.h"
#include "tests/devices.h"

namespace zept {
namespace {

using namespace zept_devices;

// One lane's set-up: its source, its 16-bit selection, and the parameter list that make_lanes
// copies in.
struct LaneSetup {
    uint8_t src = 0;
    uint16_t ts16 = 0;
    // Its size becomes num_param, and the values go to value[0] onward.
    std::vector<uint32_t> param = {};
};

// Builds a trigger-bus control block with lanes 0 and 1 set up as given; every other field stays
// zero from the memset.
zctrl_otgb_ctrl_st make_lanes(const LaneSetup& lane0, const LaneSetup& lane1) {
    zctrl_otgb_ctrl_st c;
    std::memset(&c, 0, sizeof c);
    const LaneSetup* l[2] = {&lane0, &lane1};
    for (int i = 0; i < 2; ++i) {
        c.otgb16[i].src = l[i]->src;
        c.otgb16[i].ts16 = l[i]->ts16;
        c.otgb16[i].param.num_param = static_cast<uint16_t>(l[i]->param.size());
        for (size_t k = 0; k < l[i]->param.size(); ++k) c.otgb16[i].param.value[k] = l[i]->param[k];
    }
    return c;
}

// Packs lane 1 into bits 16-31, lane 0 into bits 0-15 and the upper word into bits 32-63, e.g.
// value(0x12, 0x34) gives 0x00120034. Lane values must fit 16 bits, since the shift of lane1 is
// done in 32 bits.
RawMessage value(uint32_t lane1, uint32_t lane0, uint32_t upper = 0) {
    RawMessage r{};
    r.data = (static_cast<uint64_t>(upper) << 32) | (lane1 << 16) | lane0;
    // Marks the message as coming from the trigger-bus observation point.
    r.source = ZCTRL_OPOINT_OTGB;
    return r;
}

// One byte beyond size is preset to 'x', so any write past size shows up. With size 0 the buffer
// is not read back, since nothing in it is terminated.
std::string text_of(const CZeptOtgbDecoder& d, const RawMessage& r, size_t size = 128) {
    std::vector<char> buf(size + 1, 'x');
    d.format_value(r, buf.data(), size);
    EXPECT_EQ(buf[size], 'x') << "written beyond the buffer";
    return size ? std::string(buf.data()) : std::string();
}

// Source 0 and selection 0, so the lane is not set up; the decoder shows its value raw as "OTGBn
// hhhh" when it shows it at all.
const LaneSetup off{};
// Source 255 with the complex selection; in LaneTexts its zero value still prints as OTGB0 0000.
const LaneSetup complex_lane{255, ZCTRL_OTGB_TS16_COMPLEX};
const LaneSetup dma_pf{ZCTRL_OTGB_SRC_DMA, ZCTRL_OTGB_TS16_DMA_PF};
const LaneSetup dma_err{ZCTRL_OTGB_SRC_DMA, ZCTRL_OTGB_TS16_DMA_ERR};
const LaneSetup dma_c31{ZCTRL_OTGB_SRC_DMA, ZCTRL_OTGB_TS16_DMA_C31};
const LaneSetup dma_c127{ZCTRL_OTGB_SRC_DMA, ZCTRL_OTGB_TS16_DMA_C127};
const LaneSetup pms_evrcon{ZCTRL_OTGB_SRC_PMS, ZCTRL_OTGB_TS16_PMS_EVRCON};
const LaneSetup pms_adcmon{ZCTRL_OTGB_SRC_PMS, ZCTRL_OTGB_TS16_PMS_ADCMON};
const LaneSetup pms_pms{ZCTRL_OTGB_SRC_PMS, ZCTRL_OTGB_TS16_PMS_PMS};
const LaneSetup pms_evrc{ZCTRL_OTGB_SRC_PMS, ZCTRL_OTGB_TS16_PMS_EVRC};
const LaneSetup smu{ZCTRL_OTGB_SRC_SMU, ZCTRL_OTGB_TS16_SMU_SMU};
const LaneSetup smu_safe0{ZCTRL_OTGB_SRC_SMU, ZCTRL_OTGB_TS16_SMU_SAFE0};
const LaneSetup smu_safe1{ZCTRL_OTGB_SRC_SMU, ZCTRL_OTGB_TS16_SMU_SAFE1};
const LaneSetup smu_cs{ZCTRL_OTGB_SRC_SMU, ZCTRL_OTGB_TS16_SMU_CS};
const LaneSetup vadc_c{ZCTRL_OTGB_SRC_VADC, ZCTRL_OTGB_TS16_VADC_SSIGC};
const LaneSetup vadc_f{ZCTRL_OTGB_SRC_VADC, ZCTRL_OTGB_TS16_VADC_SSIGF};
const LaneSetup int_ssi{ZCTRL_OTGB_SRC_INT, ZCTRL_OTGB_TS16_INT_SSI};
// The single parameter picks the provider. 0 shows as CPU0; 1 shows as DMA on generation 2 and on
// qv1cx, and as CPU1 on generation 3.
const LaneSetup int_sp0{ZCTRL_OTGB_SRC_INT, ZCTRL_OTGB_TS16_INT_SP, {0}};
const LaneSetup int_sp1{ZCTRL_OTGB_SRC_INT, ZCTRL_OTGB_TS16_INT_SP, {1}};
// With value 0x3F these five parameters print as SI10 to SI13 and SIL99.
const LaneSetup int_is{ZCTRL_OTGB_SRC_INT, ZCTRL_OTGB_TS16_INT_IS, {10, 11, 12, 13, 99}};
const LaneSetup int_spa{ZCTRL_OTGB_SRC_INT, ZCTRL_OTGB_TS16_INT_SPA};
const LaneSetup eray{ZCTRL_OTGB_SRC_ERAY, ZCTRL_OTGB_TS16_ERAY_SEP};

// One formatting case; v1 and v0 are the raw 16-bit values of lanes 1 and 0.
struct TextCase {
    const char* label;
    uint32_t device;
    LaneSetup lane0;
    LaneSetup lane1;
    uint32_t v1;
    uint32_t v0;
    const char* text;
};

TEST(OtgbDecoderK1g2g, LaneTexts) {
    // Lane 1 prints first, and the lanes are joined by three spaces. An unset lane 1 with value
    // zero is left out together with its separator. An empty lane-0 text still leaves the
    // separator behind, as in "PMS on lane 1, lane 0 off".
    const TextCase cases[] = {
        {"no lane set up: both lanes, lane 1 first", qv1fx_id, off, off, 0x12, 0x34,
         "OTGB1 0012   OTGB0 0034"},
        {"no lane set up, zero values", qv1fx_id, off, off, 0, 0, "OTGB1 0000   OTGB0 0000"},
        {"DMA on lane 0 alone", qv1fx_id, dma_pf, off, 0, 0x0085, "DMA_TS16_PF ME0=5"},
        {"disabled lane with a value", qv1fx_id, dma_pf, off, 3, 0,
         "OTGB1 0003   DMA_TS16_PF none"},
        {"PMS on lane 1, lane 0 off", qv2fx_id, off, pms_evrcon, 7, 0, "PMS_TS16_EVRCON 7   "},
        {"complex lane always shows its value", qv1fx_id, complex_lane, dma_pf, 0x8000, 0,
         "DMA_TS16_PF ME1=0   OTGB0 0000"},
        {"PF both enables", qv1fx_id, dma_pf, off, 0, 0x8085, "DMA_TS16_PF ME0=5 ME1=0"},
        {"PF enable 0 only", qv1fx_id, dma_pf, off, 0, 0x0080, "DMA_TS16_PF ME0=0"},
        {"PF enable 1 only", qv1fx_id, dma_pf, off, 0, 0xA300, "DMA_TS16_PF ME1=35"},
        {"ERR below 0x1000", qv1fx_id, dma_err, off, 0, 0x0FFF, "DMA_TS16_ERR none"},
        {"ERR flags", qv1fx_id, dma_err, off, 0, 0x5003, "DMA_TS16_ERR LEC=3 ME0SE ME1SE"},
        {"channels from bit 15 down", qv1fx_id, dma_c31, off, 0, 0x8001, "DMA_TS16_C31 C31 C16"},
        {"channels none", qv1fx_id, dma_c127, off, 0, 0, "DMA_TS16_C127 none"},
        {"SMU first alarm", qv1fx_id, smu, off, 0, 0x0101, "SMU_TS16 ALM0[0]"},
        {"SMU alarms", qv1fx_id, smu, off, 0, 0x8335, "SMU_TS16 ALM3[8] ALM3[9] ALM3[15]"},
        {"SMU AA", qv1fx_id, smu, off, 0, 1, "SMU_TS16 AA"},
        {"SMU none", qv1fx_id, smu, off, 0, 0xFF00, "SMU_TS16 none"},
        {"VADC group channels", qv2fx_id, vadc_c, off, 0, 0x1805, "ADC_TS16_SSIGC 0 2 11"},
        {"VADC other: bits 0-7", qv2fx_id, vadc_f, off, 0, 0x1F81, "ADC_TS16_SSIGF 0 7"},
        {"PMS ADC monitor", qv2fx_id, pms_adcmon, off, 0, 0x1234, "PMS_TS16_ADCMON SG1 18 SG0 52"},
        {"PMS other", qv2fx_id, pms_pms, off, 0, 0x1234, "PMS_TS16"},
        {"SSI on generation 1", qv1fx_id, int_ssi, off, 0, 3, "INT_TS16_SSI SPB SRI"},
        {"SSI on generation 2", qv2fx_id, int_ssi, off, 0, 3, "INT_TS16_SSI SPB BBB"},
        {"SSI none", qv2fx_id, int_ssi, off, 0, 0, "INT_TS16_SSI none"},
        {"SP with SIP", qv1fx_id, int_sp0, off, 0, 0x8005, "INT_TS16_SP CPU0=5 SIP"},
        {"SP without SIP", qv1fx_id, int_sp0, off, 0, 0x7123, "INT_TS16_SP CPU0=291"},
        {"SP on generation 2, provider 1", qv2fx_id, off, int_sp1, 0x0042, 0,
         "INT_TS16_SP DMA=66   "},
        {"SP none", qv2fx_id, int_sp1, off, 0, 0, "INT_TS16_SP none"},
        {"IS", qv1fx_id, int_is, off, 0, 0x3F, "INT_TS8_IS AIL SIL99 SI10 SI11 SI12 SI13"},
        {"IS none", qv1fx_id, int_is, off, 0, 0, "INT_TS8_IS none"},
        {"SPA, generation 1, three CPUs", qv1fx_id, int_spa, off, 0, 0x1F,
         "INT_TS8_SPA AIL CPU0 CPU1 CPU2 DMA"},
        {"SPA, one CPU", qv1cx_id, int_spa, off, 0, 0x0C, "INT_TS8_SPA DMA CPU2"},
        {"SPA, two CPUs", qv1dx_id, int_spa, off, 0, 0x0C, "INT_TS8_SPA CPU1 DMA"},
        {"SPA, generation 2", qv2fx_id, int_spa, off, 0, 0xFF,
         "INT_TS8_SPA DMA PDMA CPU0 CPU1 CPU2 CPU3 CPU4 CPU5"},
        {"SPA none", qv2fx_id, int_spa, off, 0, 0, "INT_TS8_SPA none"},
        {"a source without texts gives nothing", qv2fx_id, eray, off, 0, 0x55, ""},
        {"generation-3 selections give nothing", qv2fx_id, pms_evrc, smu_cs, 0, 0x55,
         "SMU_TS16 none   PMS_TS16"},
    };
    // A fresh decoder per case, so no set-up carries over. In the PF cases bits 7 and 15 switch
    // ME0 and ME1 on, e.g. 0xA300 has bit 15 set and 0x23 = 35 in bits 8-14, giving ME1=35.
    for (const TextCase& c : cases) {
        CZeptOtgbDecoderK1g2g d;
        d.configure_lanes(c.device, make_lanes(c.lane0, c.lane1));
        EXPECT_EQ(text_of(d, value(c.v1, c.v0)), c.text) << c.label;
    }
}

// Only the device id differs between these calls. The last id differs from the third only in bits
// 28 and up and still counts as generation 1, while 0 does not.
TEST(OtgbDecoderK1g2g, DeviceFamilyAndProviderNames) {
    CZeptOtgbDecoderK1g2g d;
    for (uint32_t id : {0x001DA083u, 0x001E8083u, 0x001E9083u, 0x00200083u, 0x00201083u,
                        0x00202083u, 0x101E9083u}) {
        d.configure_lanes(id, make_lanes(off, off));
        EXPECT_TRUE(d.k1g_device()) << std::hex << id;
    }
    for (uint32_t id : {0x00205083u, 0x00215083u, 0x0022B083u, 0u}) {
        d.configure_lanes(id, make_lanes(off, off));
        EXPECT_FALSE(d.k1g_device()) << std::hex << id;
    }
    // Provider names only for lanes that show interrupt service providers.
    d.configure_lanes(qv2fx_id, make_lanes(int_sp1, dma_pf));
    EXPECT_STREQ(d.lane_name(0), "DMA");
    EXPECT_EQ(d.lane_name(1), nullptr);
    // True here, since both lanes are set up.
    EXPECT_TRUE(d.any_lane_set());
    // Reconfiguring replaces the earlier lanes: now only lane 1 has a name.
    d.configure_lanes(qv1cx_id, make_lanes(off, int_sp1));
    EXPECT_STREQ(d.lane_name(1), "DMA");
    EXPECT_EQ(d.lane_name(0), nullptr);
}

TEST(OtgbDecoderK3g, LaneTexts) {
    // With value 0xC00F these parameters print as SI1 to SI4, SIL7 and AIL.
    const LaneSetup is3{ZCTRL_OTGB_SRC_INT, ZCTRL_OTGB_TS16_INT_IS, {1, 2, 3, 4, 7}};
    const TextCase cases[] = {
        {"SP wait, ack and AIL", qv3fx_id, int_sp1, off, 0, 0x8053,
         "INT_TS16_SP CPU1=5 wait ack AIL"},
        {"SP ack only", qv3fx_id, int_sp1, off, 0, 0x0101, "INT_TS16_SP CPU1=16 ack"},
        {"SP neither", qv3fx_id, int_sp1, off, 0, 0x8050, "INT_TS16_SP CPU1=none AIL"},
        {"SP none", qv3fx_id, int_sp1, off, 0, 0, "INT_TS16_SP none"},
        {"IS", qv3fx_id, is3, off, 0, 0xC00F, "INT_TS16_IS SI1 SI2 SI3 SI4 SIL7 AIL"},
        {"IS none", qv3fx_id, is3, off, 0, 0, "INT_TS16_IS none"},
        {"SPA DMA0 DMA1 GTM", qv3fx_id, int_spa, off, 0, 0x0380, "INT_TS16_SPA DMA0 DMA1 GTM"},
        {"SPA others", qv3fx_id, int_spa, off, 0, 0x847F,
         "INT_TS16_SPA CPU0 CPU1 CPU2 CPU3 CPU4 CPU5 CPUcs PPU AIL"},
        {"SPA none", qv3fx_id, int_spa, off, 0, 0, "INT_TS16_SPA none"},
        {"SSI has no text", qv3fx_id, int_ssi, off, 0, 3, ""},
        {"DMA as generations 1 and 2", qv3fx_id, dma_c31, dma_pf, 0x8085, 0x8001,
         "DMA_TS16_PF ME0=5 ME1=0   DMA_TS16_C31 C31 C16"},
        {"SMU CS", qv3fx_id, smu_cs, off, 0, 0x0101, "SMU_TS16_CS ALM0[0]"},
        {"SMU CS group and index", qv3fx_id, smu_cs, off, 0, 0x82DB,
         "SMU_TS16_CS ALM3[25] ALM3[31]"},
        {"SMU SAFE1 group", qv3fx_id, smu_safe1, off, 0, 0x0303, "SMU_TS16_SAFE1 ALM1[0] ALM1[1]"},
        {"SMU SAFE0 no alarm bits", qv3fx_id, smu_safe0, off, 0, 0x00C3, "SMU_TS16_SAFE0"},
        {"SMU none and AA", qv3fx_id, smu, smu_safe0, 1, 0, "SMU_TS16_SAFE0 AA   SMU_TS16 none"},
        {"VADC", qv3fx_id, vadc_c, off, 0, 0xFFF, "ADC_TS16"},
        {"PMS", qv3fx_id, pms_pms, pms_evrc, 1, 1, "PMS_TS16_EVRC   PMS_TS16_PMS"},
        {"PMS of generations 1 and 2 has no text", qv3fx_id, pms_adcmon, off, 0, 1, ""},
        {"no lane set up", qv3fx_id, off, off, 0xFFFF, 1, "OTGB1 FFFF   OTGB0 0001"},
    };
    // A fresh decoder per case, so no set-up carries over.
    for (const TextCase& c : cases) {
        CZeptOtgbDecoderK3g d;
        d.configure_lanes(c.device, make_lanes(c.lane0, c.lane1));
        EXPECT_EQ(text_of(d, value(c.v1, c.v0)), c.text) << c.label;
    }
}

// format_value keeps at most size - 1 characters plus a terminator. Size 1 leaves just the
// terminator, and size 0 writes nothing.
TEST(OtgbDecoder, TextIsCutToTheBufferAndUpperWordIsAppended) {
    CZeptOtgbDecoderK3g d;
    d.configure_lanes(qv3fx_id, make_lanes(int_spa, int_spa));
    // 0x87FF on both SPA lanes gives the longest text.
    const std::string full =
        "INT_TS16_SPA CPU0 CPU1 CPU2 CPU3 CPU4 CPU5 CPUcs DMA0 DMA1 GTM PPU AIL   "
        "INT_TS16_SPA CPU0 CPU1 CPU2 CPU3 CPU4 CPU5 CPUcs DMA0 DMA1 GTM PPU AIL";
    EXPECT_EQ(text_of(d, value(0x87FF, 0x87FF), 200), full);
    // The default size of 128 keeps 127 characters.
    EXPECT_EQ(text_of(d, value(0x87FF, 0x87FF)),
              full.substr(0, 127));  // the comment field of the list
    EXPECT_EQ(text_of(d, value(0x87FF, 0x87FF), 40), full.substr(0, 39));
    EXPECT_EQ(text_of(d, value(0x87FF, 0x87FF), 1), "");
    EXPECT_EQ(text_of(d, value(0x87FF, 0x87FF), 0), "");

    char text[64] = "";
    // With an empty text, only "OTGB[2] " and eight hex digits of bits 32-63 are written.
    d.append_upper_word(value(0, 0, 0x12AB34CD), text, sizeof text);
    EXPECT_STREQ(text, "OTGB[2] 12AB34CD");
    std::strcpy(text, "DMA");
    // A non-empty text gets three spaces before the word, and the value is zero-padded to eight
    // digits.
    d.append_upper_word(value(0, 0, 0xFF), text, sizeof text);
    EXPECT_STREQ(text, "DMA   OTGB[2] 000000FF");
    std::strcpy(text, "DMA");
    // With size 8 only seven characters fit, giving "DMA   O".
    d.append_upper_word(value(0, 0, 0xFF), text, 8);
    EXPECT_STREQ(text, "DMA   O");
}

// The decoder is owned through a base-class unique_ptr, and reassigning it destroys the K1g2g
// decoder first.
TEST(OtgbDecoder, DeletedThroughTheBase) {
    std::unique_ptr<CZeptOtgbDecoder> d = std::make_unique<CZeptOtgbDecoderK1g2g>();
    d->configure_lanes(qv1fx_id, make_lanes(dma_pf, off));
    EXPECT_EQ(text_of(*d, value(0, 0x80)), "DMA_TS16_PF ME0=0");
    d = std::make_unique<CZeptOtgbDecoderK3g>();
    // An unconfigured generation-3 decoder shows both lane values raw.
    EXPECT_EQ(text_of(*d, value(0, 0x80)), "OTGB1 0000   OTGB0 0080");
}

// ----- lanes from the configuration classes ---------------------------------------------------

zctrl_otgb_ctrl_st read_back(CZeptConfigRegs& cfg) {
    // Zero-filled before get_otgb_ctrl so that unwritten fields compare as zero.
    zctrl_otgb_ctrl_st c;
    std::memset(&c, 0, sizeof c);
    cfg.get_otgb_ctrl(&c);
    return c;
}

// Generation 1 reports the lane set-up only while CPU block 1 observes the trigger bus.
TEST(OtgbDecoderConfigured, Generation1ReadsTheLanesWhileBlock1ObservesTheBus) {
    CZeptConfigRegsK1g cfg;
    cfg.init_device(qv1fx_id);
    // Block 1 is set to observe the bus before the lanes are written.
    cfg.set_cpu_block_opoint(1, ZCTRL_OPOINT_OTGB);
    const zctrl_otgb_ctrl_st lanes = make_lanes(dma_pf, int_sp0);
    cfg.set_otgb_ctrl(&lanes);
    const zctrl_otgb_ctrl_st back = read_back(cfg);
    // ASSERT stops the test when the configuration did not keep the lanes, since the texts below
    // depend on them.
    ASSERT_EQ(back.otgb16[0].ts16, ZCTRL_OTGB_TS16_DMA_PF);
    ASSERT_EQ(back.otgb16[1].ts16, ZCTRL_OTGB_TS16_INT_SP);

    CZeptOtgbDecoderK1g2g d;
    // configure takes the device and lanes from cfg and keeps a pointer to it, as config() shows.
    d.configure(cfg);
    EXPECT_EQ(d.config(), &cfg);
    EXPECT_EQ(d.device_type(), qv1fx_id);
    EXPECT_TRUE(d.k1g_device());
    // For value(0x8005, 0x0085), lane 1 (CPU0=5, with SIP from bit 15) prints before lane 0
    // (ME0=5).
    EXPECT_EQ(text_of(d, value(0x8005, 0x0085)), "INT_TS16_SP CPU0=5 SIP   DMA_TS16_PF ME0=5");

    // Block 1 released: the lanes read as cleared, and the values show raw again.
    cfg.set_cpu_block_opoint(1, 0);
    // configure is called again so the decoder reads the changed configuration.
    d.configure(cfg);
    EXPECT_FALSE(d.any_lane_set());
    EXPECT_EQ(text_of(d, value(0x8005, 0x0085)), "OTGB1 8005   OTGB0 0085");
}

TEST(OtgbDecoderConfigured, Generation2) {
    CZeptConfigRegsK2g cfg;
    cfg.init_device(qv2fx_id);
    // Generation 2 uses CPU block 0 here.
    cfg.set_cpu_block_opoint(0, ZCTRL_OPOINT_OTGB);
    const zctrl_otgb_ctrl_st lanes = make_lanes(int_sp1, dma_c31);
    cfg.set_otgb_ctrl(&lanes);
    const zctrl_otgb_ctrl_st back = read_back(cfg);
    ASSERT_EQ(back.otgb16[0].ts16, ZCTRL_OTGB_TS16_INT_SP);
    ASSERT_EQ(back.otgb16[1].ts16, ZCTRL_OTGB_TS16_DMA_C31);

    CZeptOtgbDecoderK1g2g d;
    d.configure(cfg);
    EXPECT_FALSE(d.k1g_device());
    // Lane 0 carries provider parameter 1, which is named DMA on generation 2.
    EXPECT_STREQ(d.lane_name(0), "DMA");
    // Lane 1 value 0x0001 is bit 0, shown as C16 for the C31 selection; lane 0 value 0x42 is 66.
    EXPECT_EQ(text_of(d, value(0x0001, 0x0042)), "DMA_TS16_C31 C16   INT_TS16_SP DMA=66");
}

TEST(OtgbDecoderConfigured, Generation3) {
    CZeptConfigRegsK3g cfg;
    // No block observation point is set on generation 3 before the lanes are written.
    cfg.init_device(qv3fx_id);
    const zctrl_otgb_ctrl_st spa = make_lanes(int_spa, dma_pf);
    cfg.set_otgb_ctrl(&spa);
    zctrl_otgb_ctrl_st back = read_back(cfg);
    ASSERT_EQ(back.otgb16[0].ts16, ZCTRL_OTGB_TS16_INT_SPA);
    ASSERT_EQ(back.otgb16[1].ts16, ZCTRL_OTGB_TS16_DMA_PF);

    CZeptOtgbDecoderK3g d;
    d.configure(cfg);
    // Lane 1 value 0x0080 gives ME0=0, and lane 0 value 0x0380 gives DMA0, DMA1 and GTM.
    EXPECT_EQ(text_of(d, value(0x0080, 0x0380)), "DMA_TS16_PF ME0=0   INT_TS16_SPA DMA0 DMA1 GTM");

    const zctrl_otgb_ctrl_st sp = make_lanes(off, int_sp1);
    // The new set-up replaces the SPA lanes, so lane 0 is now unset.
    cfg.set_otgb_ctrl(&sp);
    back = read_back(cfg);
    ASSERT_EQ(back.otgb16[1].ts16, ZCTRL_OTGB_TS16_INT_SP);
    d.configure(cfg);
    // Parameter 1 names CPU1 on generation 3.
    EXPECT_STREQ(d.lane_name(1), "CPU1");
    EXPECT_EQ(d.lane_name(0), nullptr);
    // Lane 1 value 0x11 gives CPU1=1 with ack; the unset lane 0 at zero leaves only the separator.
    EXPECT_EQ(text_of(d, value(0x0011, 0)), "INT_TS16_SP CPU1=1 ack   ");
}

}  // namespace
}  // namespace zept
