// The trigger-source registers of generations 1 and 2 (full and mini modules): their names, list
// bits and sources.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "ts16_common.h"
#include "ts16_regs.h"
#include "ts16_source.h"

namespace zept {

namespace {

// Register indices.
enum : uint32_t {
    int_omisp = 0,
    int_omisn = 1,
    int_ossic = 2,
    int_oixts = 3,
    int_oixms = 4,
    int_oixs0 = 5,
    int_oixs1 = 6,
    int_oit = 7,
    dma_otss = 8,
    smu_ocs = 9,
    evadc_ocs = 10,
    pms_otss = 11,
    pms_otsc0 = 12,
    pms_otsc1 = 13,
};

constexpr const char* reg_names[] = {
    "INT_OMISP", "INT_OMISN",  "INT_OSSIC",  "INT_OIXTS",  "INT_OIXMS",  "INT_OIXS0", "INT_OIXS1",
    "INT_OIT",   "DMA_OTSS",   "SMU_OCS",    "EVADC_OCS",  "PMS_OTSS",   "PMS_OTSC0", "PMS_OTSC1",
    "CCU60_OCS", "CCU61_OCS",  "ERAY1_OTSS", "CAN_OCS",    "ERAY0_OTSS", "CANR_OCS",  "HSSL_OCS",
    "HSCT_OCS",  "GTM_OTBU0T", "GTM_OTBU1T", "GTM_OTBU2T", "GTM_OTSS",   "GTM_OTSC0", "GTM_OTSC1",
};

// The converter's trigger-source register has the same address on every device of these
// generations (the generation-1 tables name it VADC_OCS).
constexpr uint32_t evadc_ocs_address = 0xF0020028;

uint32_t list_bits(const char* name) { return ts16::ends_with(name, "_OCS") ? 8u : 0u; }

// The generation-1 tables name the converter's clock register VADC_CLC.
void clc_block(uint32_t generation, char (&block)[64]) {
    if (generation == 1 && std::strncmp(block, "EVAD", 4) == 0) {
        std::snprintf(block, sizeof block, "VADC");
    }
}

using ts16::Layout;
using ts16::Params;
using ts16::Source;

// The trigger sources, in reading order.
constexpr Source dma_source = {
    .src = ZCTRL_OTGB_SRC_DMA,
    .layout = Layout::picked_lane,
    .reg = dma_otss,
    .lane_bit = 7,
    .kind_mask = 0xF,
    .items = ts16::dma_items,
};
constexpr Source smu_source = {
    .src = ZCTRL_OTGB_SRC_SMU,
    .layout = Layout::picked_lane,
    .reg = smu_ocs,
    .items = {ZCTRL_OTGB_TS16_SMU_SMU},
};
constexpr Source adc_source = {
    .src = ZCTRL_OTGB_SRC_VADC,
    .layout = Layout::picked_lane,
    .reg = evadc_ocs,
    .items = {ZCTRL_OTGB_TS16_VADC_SSIGC, ZCTRL_OTGB_TS16_VADC_SSIGF},
};
// The power-management lanes are written on every generation and read back on generation-2
// devices only.
constexpr Source pms_source = {
    .src = ZCTRL_OTGB_SRC_PMS,
    .layout = Layout::lane_field,
    .reg = pms_otss,
    .kind_mask = 0xF,
    .items = {ZCTRL_OTGB_TS16_PMS_ADCMON, ZCTRL_OTGB_TS16_PMS_EVRCON},
    .params = Params::pms_adcmon_evrcon,
    .param_regs = {pms_otsc0, pms_otsc1},
    .read_generation = 2,
};

// The interrupt router: INT_OIXTS selects IS or SPA, INT_OSSIC SSI, INT_OIT SP. The SP item's tos
// has three bits on generation 2 and two on generation 1 (and on a device of any other
// generation).
constexpr Source int_source = {
    .src = ZCTRL_OTGB_SRC_INT,
    .layout = Layout::interrupt_select,
    .reg = int_oixts,
    .interrupt = {.ssi = int_ossic, .sp = int_oit, .is = int_oixms},
    .tos_masks = {3, 3, 7, 3},
};

constexpr Source sources[] = {dma_source, int_source, smu_source, pms_source, adc_source};

}  // namespace

namespace ts16 {
// clang-format off
constexpr RegisterTable regs_table = {
    .names = reg_names,
    .count = std::size(reg_names),
    .fixed_index = evadc_ocs,
    .fixed_address = evadc_ocs_address,
    .list_bits = list_bits,
    .clc_block = clc_block,
    .sources = sources,
};
// clang-format on
static_assert(regs_table.count == Ts16Regs::set_size);
}  // namespace ts16

}  // namespace zept
