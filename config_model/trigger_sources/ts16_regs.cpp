// Trigger-source registers of generations 1 and 2 (full and mini modules).
#include "ts16_regs.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>

#include "ts16_common.h"
#include "ts16_source.h"
#include "ts16_source_walk.h"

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

// Rows shared by both generations.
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
    .read_generation = 2,
};

// The trigger sources of generation 1 (and of any device of another generation): the SP item's
// tos has two bits.
constexpr Source gen1_sources[] = {
    dma_source, {.src = ZCTRL_OTGB_SRC_INT, .layout = Layout::interrupt, .tos_mask = 3},
    smu_source, pms_source,
    adc_source,
};
// The trigger sources of generation 2: the SP item's tos has three bits.
constexpr Source gen2_sources[] = {
    dma_source, {.src = ZCTRL_OTGB_SRC_INT, .layout = Layout::interrupt, .tos_mask = 7},
    smu_source, pms_source,
    adc_source,
};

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
};
// clang-format on
static_assert(regs_table.count == Ts16Regs::set_size);
}  // namespace ts16

uint32_t find_source_lane(const zctrl_otgb_ctrl_st& lanes, uint32_t src) {
    const zctrl_otgb16_ctrl& l0 = lanes.otgb16[0];
    const zctrl_otgb16_ctrl& l1 = lanes.otgb16[1];
    if (l0.src == src) {
        if (l0.ts16 != 0) return 0;
        if (l1.src == src && l1.ts16 != 0) return 1;
        return 0;
    }
    if (l1.src == src) return 1;
    return no_lane;
}

std::span<const Source> Ts16Regs::source_table() const {
    if (descriptor_->generation == 2) return gen2_sources;
    return gen1_sources;
}

void Ts16Regs::get_otgb_ctrl(zctrl_otgb_ctrl_st& out) {
    std::memset(&out, 0, sizeof out);
    for (const Source& s : source_table()) {
        if (s.read_generation != 0 && s.read_generation != descriptor_->generation) continue;
        zctrl_otgb_ctrl_st part{};
        if (s.layout == Layout::interrupt) {
            read_interrupt(s, part);
        } else {
            read_source(s, part,
                        [this, &s](uint32_t kind, uint32_t lane, uint32_t /*value*/,
                                   zctrl_otgb16_ctrl& out_lane) {
                            read_params(s.params, kind, lane, out_lane.param);
                        });
        }
        ts16::merge(out, part);
    }
    note_sources(out);
}

void Ts16Regs::set_otgb_ctrl(const zctrl_otgb_ctrl_st& in) {
    clear_all();
    for (const Source& s : source_table()) {
        if (s.layout == Layout::interrupt) {
            write_interrupt(s, in);
        } else {
            write_source(s, in,
                         [this, &s](uint32_t kind, uint32_t lane, const zctrl_otgb_param& p) {
                             write_params(s.params, kind, lane, p);
                         });
        }
    }
}

void Ts16Regs::read_interrupt(const Source& s, zctrl_otgb_ctrl_st& part) const {
    if (written_[int_oixts] != 0) {
        const uint32_t v = values_[int_oixts];
        const uint32_t kind = v & 3;
        if (kind != 0) {
            uint16_t item = ZCTRL_OTGB_TS16_COMPLEX;
            if ((v & 0x100) == 0 && kind == 1) item = ZCTRL_OTGB_TS16_INT_IS;
            if ((v & 0x100) == 0 && kind == 2) item = ZCTRL_OTGB_TS16_INT_SPA;
            zctrl_otgb16_ctrl& lane = ts16::set_lane(part, (v >> 9) & 1, s.src, 0, item);
            if (item == ZCTRL_OTGB_TS16_INT_IS) {
                ts16::read_int_is(lane.param,
                                  {value_if_written(int_oixms), value_if_written(int_oixs0),
                                   value_if_written(int_oixs1)});
            }
        }
    }
    if (written_[int_ossic] != 0) {
        const uint32_t v = values_[int_ossic];
        const uint32_t kind = v & 3;
        if (kind != 0) {
            const uint16_t item = kind == 1 ? ZCTRL_OTGB_TS16_INT_SSI : ZCTRL_OTGB_TS16_COMPLEX;
            zctrl_otgb16_ctrl& lane = part.otgb16[(v >> 2) & 1];
            lane.src = s.src;
            lane.ts16 = lane.ts16 != 0 ? static_cast<uint16_t>(ZCTRL_OTGB_TS16_COMPLEX) : item;
        }
    }
    if (written_[int_oit] != 0) {
        const uint32_t v = values_[int_oit];
        for (uint32_t l = 0; l < 2; ++l) {
            if (((v >> (8 * l + 7)) & 1) == 0) continue;
            zctrl_otgb16_ctrl& lane = part.otgb16[l];
            lane.src = s.src;
            if (lane.ts16 != 0) {
                lane.ts16 = ZCTRL_OTGB_TS16_COMPLEX;
            } else {
                lane.ts16 = ZCTRL_OTGB_TS16_INT_SP;
                lane.param.num_param = 1;
                lane.param.int_sp.tos = (v >> (8 * l)) & s.tos_mask;
            }
        }
    }
}

void Ts16Regs::write_interrupt(const Source& s, const zctrl_otgb_ctrl_st& in) {
    for (uint32_t l = 0; l < 2; ++l) {
        const zctrl_otgb16_ctrl& c = in.otgb16[l];
        if (c.src != s.src) continue;
        switch (c.ts16) {
            case ZCTRL_OTGB_TS16_INT_SSI:
                write(int_ossic, l << 2 | 1);
                enable_lane(l);
                break;
            case ZCTRL_OTGB_TS16_INT_IS: {
                write(int_oixts, l << 9 | 1);
                const ts16::IntIsRegs is = ts16::int_is_regs(c.param);
                write(int_oixms, is.oixms);
                write(int_oixs0, is.oixs0);
                write(int_oixs1, is.oixs1);
                enable_lane(l);
                break;
            }
            case ZCTRL_OTGB_TS16_INT_SPA:
                write(int_oixts, l << 9 | 2);
                enable_lane(l);
                break;
            case ZCTRL_OTGB_TS16_INT_SP: {
                uint32_t v = values_[int_oit] | 1u << (8 * l + 7);
                if (c.param.reset == 0) v |= (c.param.int_sp.tos & s.tos_mask) << (8 * l);
                write(int_oit, v);
                enable_lane(l);
                break;
            }
            default: break;
        }
    }
}

void Ts16Regs::read_params(Params params, uint32_t kind, uint32_t lane, zctrl_otgb_param& p) const {
    if (params != Params::pms_adcmon_evrcon) return;
    if (kind == 1) {
        const uint32_t c0 = value_if_written(pms_otsc0);
        p.num_param = 2;
        p.pms_adcmon.lam = (c0 >> (16 * lane)) & 0xF;
        p.pms_adcmon.ham = (c0 >> (16 * lane + 8)) & 0xF;
    } else {
        const uint32_t c1 = value_if_written(pms_otsc1);
        p.num_param = 3;
        p.pms_evrcon.ec = (c1 >> (8 * lane)) & 0xF;
        p.pms_evrcon.dmonad = (c1 >> 16) & 0xFF;
        p.pms_evrcon.smcdbg = (c1 >> 24) & 0xFF;
    }
}

void Ts16Regs::write_params(Params params, uint32_t kind, uint32_t lane,
                            const zctrl_otgb_param& p) {
    if (params != Params::pms_adcmon_evrcon) return;
    uint32_t c0 = values_[pms_otsc0];
    uint32_t c1 = values_[pms_otsc1];
    if (p.reset != 0) {
        c0 = 0;
        c1 = 0;
    } else if (kind == 1) {
        const uint32_t half = (p.pms_adcmon.lam & 0xF) | (p.pms_adcmon.ham & 0xF) << 8;
        c0 = (c0 & ~(0xFFFFu << (16 * lane))) | half << (16 * lane);
    } else {
        c1 = (c1 & ~(0xFu << (8 * lane))) | (p.pms_evrcon.ec & 0xF) << (8 * lane);
        c1 = (c1 & 0x0000FFFFu) | (p.pms_evrcon.dmonad & 0xFF) << 16 |
             (p.pms_evrcon.smcdbg & 0xFF) << 24;
    }
    write(pms_otsc0, c0);
    write(pms_otsc1, c1);
}

}  // namespace zept
