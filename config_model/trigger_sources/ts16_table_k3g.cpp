// The trigger-source registers of generation 3: their names, list bits and sources.
#include <cstring>
#include <iterator>

#include "ts16_common.h"
#include "ts16_regs.h"
#include "ts16_source.h"

namespace zept {

namespace {

// Register indices.
enum : uint32_t {
    // Each value must equal the position of its name in reg_names. Indices 0 and 1 (CBS_OMISP,
    // CBS_OMISN) are the lane mask registers kMaskP and kMaskN and need no enumerator here.
    int_ocs = 2,
    int_oixms = 3,
    int_oixs0 = 4,
    int_oixs1 = 5,
    int_oit = 6,
    // DMA0_OTSS and DMA1_OTSS must stay adjacent, since the DMA source has two instances counted
    // from dma0_otss.
    dma0_otss = 7,
    dma1_otss = 8,
    smu_ocs = 9,
    adc_ocstm = 10,
    // The power-management source takes its parameters from pms_otsc0 and pms_otsc1, the two
    // indices right after pms_otss.
    pms_otss = 11,
    pms_otsc0 = 12,
    pms_otsc1 = 13,
    // The ERAY source has two instances counted from eray0_otss, so ERAY1_OTSS must follow
    // directly.
    eray0_otss = 14,
    eray1_otss = 15,
    // The CAN source spans five instances from here, one register each, so indices 16 to 20 must
    // keep the CAN0 to CAN4 names in order.
    can0_ocs = 16,    // .. 20 CAN4_OCS
    hssl0_ocs = 21,   // 22 HSSL1_OCS
    hsct0_ocs = 23,   // 24 HSCT1_OCS
    // gtm_otbu0t and gtm_otsc0 are the GTM source's parameter registers; GTM_KRAB_OTBU1T to OTBU3T
    // and GTM_KRAB_OTSC1 have no enumerator.
    gtm_otbu0t = 25,  // .. 28 GTM_KRAB_OTBU3T
    gtm_otss = 29,
    gtm_otsc0 = 30,
    // Index 31 is GTM_KRAB_OTSC1, so the EGTM registers start at 32.
    egtm_otbu0t = 32,  // .. 35 EGTM_KRAB_OTBU3T
    egtm_otss = 36,
    egtm_otsc0 = 37,
    sbcu_ocs = 38,
    cbcu_ocs = 39,
    css_dbgcfg = 40,
    pcie_otss = 41,
    // The last index is 42, one below the 43 names. A register added here must also be added to
    // reg_names at the same position, and the static_assert ties that count to
    // Ts16RegsK3g::set_size.
    ppuc_ostbc = 42,
};

// The order fixes each register's index and must match the enumerators above; indices 0 and 1 are
// the lane mask registers.
constexpr const char* reg_names[] = {
    "CBS_OMISP",        "CBS_OMISN",        "INT_OCS",          "INT_OIXMS",
    "INT_OIXS0",        "INT_OIXS1",        "INT_OIT",          "DMA0_OTSS",
    "DMA1_OTSS",        "SMU_OCS",          "ADC_OCSTM",        "PMS_OTSS",
    "PMS_OTSC0",        "PMS_OTSC1",        "ERAY0_OTSS",       "ERAY1_OTSS",
    "CAN0_OCS",         "CAN1_OCS",         "CAN2_OCS",         "CAN3_OCS",
    "CAN4_OCS",         "HSSL0_OCS",        "HSSL1_OCS",        "HSCT0_OCS",
    "HSCT1_OCS",        "GTM_KRAB_OTBU0T",  "GTM_KRAB_OTBU1T",  "GTM_KRAB_OTBU2T",
    "GTM_KRAB_OTBU3T",  "GTM_KRAB_OTSS",    "GTM_KRAB_OTSC0",   "GTM_KRAB_OTSC1",
    "EGTM_KRAB_OTBU0T", "EGTM_KRAB_OTBU1T", "EGTM_KRAB_OTBU2T", "EGTM_KRAB_OTBU3T",
    "EGTM_KRAB_OTSS",   "EGTM_KRAB_OTSC0",  "SBCU_OCS",         "CBCU_OCS",
    "CSS0_DBGCFG",      "PCIE0_DSP_OTSS",   "PPUC_OSTBC",
};

// Extra bits a register needs in both lists, chosen by its name.
uint32_t list_bits(const char* name) {
    // Bit 3 goes to every name ending in _OCS: INT_OCS, SMU_OCS, CAN0_OCS to CAN4_OCS, both HSSL
    // and HSCT registers, SBCU_OCS and CBCU_OCS.
    if (ts16::ends_with(name, "_OCS")) return 0x8;
    if (ts16::ends_with(name, "_OTSS")) {
        // The test is by substring, so GTM also matches EGTM_KRAB_OTSS. Of the table's _OTSS
        // names, only DMA0_OTSS and DMA1_OTSS fall through to bit 15.
        for (const char* other : {"PMS", "ERAY", "GTM", "EGTM", "PCIE"}) {
            if (std::strstr(name, other) != nullptr) return 0;
        }
        return 0x8000;
    }
    // ADC_OCSTM does not end with _OCS, so it reaches this substring test and gets bit 7.
    if (std::strstr(name, "OCSTM") != nullptr) return 0x80;
    // Every other name gets no extra bits, for example the mask registers, the OTBUxT and OTSCx
    // registers, CSS0_DBGCFG and PPUC_OSTBC.
    return 0;
}

using ts16::Beyond;
using ts16::Layout;
using ts16::Params;
using ts16::Source;

// The trigger sources of generation 3. Every source without an interrupt layout has its kind in
// bits 0-1 and its lane in bit 2 unless the row says otherwise.
// clang-format off
constexpr Source sources[] = {
    {.src = ZCTRL_OTGB_SRC_INT, .layout = Layout::interrupt_kind, .reg = int_ocs,
     .interrupt = {.sp = int_oit, .is = int_oixms}, .tos_masks = {0xF, 0xF, 0xF, 0xF}},
    {.src = ZCTRL_OTGB_SRC_DMA, .layout = Layout::picked_lane, .reg = dma0_otss, .instances = 2,
     .beyond = Beyond::last_register, .lane_bit = 14, .kind_mask = 0xF,
     .items = ts16::dma_items, .flags = ts16::kindless_left_out},
    {.src = ZCTRL_OTGB_SRC_SMU, .layout = Layout::picked_lane, .reg = smu_ocs,
     .items = {ZCTRL_OTGB_TS16_SMU_SAFE0, ZCTRL_OTGB_TS16_SMU_SAFE1, ZCTRL_OTGB_TS16_SMU_CS}},
    {.src = ZCTRL_OTGB_SRC_VADC, .layout = Layout::picked_lane, .reg = adc_ocstm,
     .items = {ZCTRL_OTGB_TS16_ADC_TS1, ZCTRL_OTGB_TS16_ADC_TS2}, .params = Params::adc_bits},
    {.src = ZCTRL_OTGB_SRC_PMS, .layout = Layout::lane_field, .reg = pms_otss, .kind_mask = 0xF,
     .items = {ZCTRL_OTGB_TS16_PMS_PMS, ZCTRL_OTGB_TS16_PMS_EVRC}, .params = Params::pms_otsc,
     .param_regs = {pms_otsc0, pms_otsc1}, .read_generation = 3},
    {.src = ZCTRL_OTGB_SRC_ERAY, .layout = Layout::lane_field, .reg = eray0_otss, .instances = 2,
     .beyond = Beyond::last_register,
     .items = {ZCTRL_OTGB_TS16_ERAY_SEP, ZCTRL_OTGB_TS16_ERAY_MC}, .flags = ts16::kindless_enabled},
    {.src = ZCTRL_OTGB_SRC_CAN, .layout = Layout::lane_bit, .reg = can0_ocs, .instances = 5,
     .beyond = Beyond::lane_left_out, .items = {ZCTRL_OTGB_TS16_CAN_CAN},
     .flags = ts16::kindless_enabled},
    {.src = ZCTRL_OTGB_SRC_HSSL, .layout = Layout::lane_bit, .reg = hssl0_ocs, .instances = 2,
     .beyond = Beyond::lane_left_out,
     .items = {ZCTRL_OTGB_TS16_HSSL_STR, ZCTRL_OTGB_TS16_HSSL_ERR}, .flags = ts16::kindless_enabled},
    {.src = ZCTRL_OTGB_SRC_HSCT, .layout = Layout::lane_bit, .reg = hsct0_ocs, .instances = 2,
     .beyond = Beyond::lane_left_out, .items = {ZCTRL_OTGB_TS16_HSCT_HSCT},
     .flags = ts16::any_item | ts16::kindless_left_out},
    {.src = ZCTRL_OTGB_SRC_GTM, .layout = Layout::lane_field, .reg = gtm_otss, .kind_mask = 0xF,
     .items = {ZCTRL_OTGB_TS16_GTM_IOS, ZCTRL_OTGB_TS16_GTM_MCSI, ZCTRL_OTGB_TS16_GTM_MCSE,
               ZCTRL_OTGB_TS16_GTM_MCSO},
     .params = Params::gtm_ios, .param_regs = {gtm_otbu0t, gtm_otsc0},
     .flags = ts16::kindless_enabled},
    {.src = ZCTRL_OTGB_SRC_EGTM, .layout = Layout::lane_field, .reg = egtm_otss, .kind_mask = 0xF,
     .items = {ZCTRL_OTGB_TS16_EGTM_IOS}, .params = Params::egtm_ios,
     .param_regs = {egtm_otbu0t, egtm_otsc0}, .flags = ts16::kindless_enabled},
    {.src = ZCTRL_OTGB_SRC_SBCU, .layout = Layout::picked_lane, .reg = sbcu_ocs,
     .items = {ZCTRL_OTGB_TS16_BCU_BCU}},
    {.src = ZCTRL_OTGB_SRC_CBCU, .layout = Layout::picked_lane, .reg = cbcu_ocs,
     .items = {ZCTRL_OTGB_TS16_BCU_BCU}},
    // An enable bit instead of a kind.
    {.src = ZCTRL_OTGB_SRC_CSS, .layout = Layout::picked_lane, .reg = css_dbgcfg, .kind_mask = 1,
     .items = {ZCTRL_OTGB_TS16_CSS_CSS}},
    // One register: a lane of another instance is enabled but writes nothing.
    {.src = ZCTRL_OTGB_SRC_PCIE, .layout = Layout::lane_field, .reg = pcie_otss,
     .beyond = Beyond::not_written,
     .items = {ZCTRL_OTGB_TS16_PCIE_PCIE0, ZCTRL_OTGB_TS16_PCIE_PCIE1, ZCTRL_OTGB_TS16_PCIE_PCIE2},
     .flags = ts16::kindless_enabled},
    {.src = ZCTRL_OTGB_SRC_PPUC, .layout = Layout::picked_lane, .reg = ppuc_ostbc,
     .items = {ZCTRL_OTGB_TS16_PPU_PPU}},
};
// clang-format on

}  // namespace

namespace ts16 {
// No register has a fixed address, and every block's clock register is named after the block.
// clang-format off
constexpr RegisterTable regs_k3g_table = {
    .names = reg_names,
    .count = std::size(reg_names),
    .fixed_index = std::size(reg_names),
    .fixed_address = 0,
    .list_bits = list_bits,
    .clc_block = nullptr,
    .sources = sources,
};
// clang-format on
static_assert(regs_k3g_table.count == Ts16RegsK3g::set_size);
}  // namespace ts16

}  // namespace zept
