// Trigger-source registers of generations 1 and 2 (full and mini modules).
#include "ts16_regs.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "ts16_common.h"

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

void Ts16Regs::get_otgb_ctrl(zctrl_otgb_ctrl_st& out) {
    std::memset(&out, 0, sizeof out);

    // DMA
    {
        zctrl_otgb_ctrl_st part{};
        if (written_[dma_otss] != 0) {
            const uint32_t v = values_[dma_otss];
            const uint32_t kind = v & 0xF;
            if (kind != 0) {
                ts16::set_lane(part, (v >> 7) & 1, ZCTRL_OTGB_SRC_DMA, 0, ts16::dma_item(kind));
            }
        }
        ts16::merge(out, part);
    }
    // INT: three registers describe one partial result.
    {
        zctrl_otgb_ctrl_st part{};
        if (written_[int_oixts] != 0) {
            const uint32_t v = values_[int_oixts];
            const uint32_t kind = v & 3;
            if (kind != 0) {
                uint16_t item = ZCTRL_OTGB_TS16_COMPLEX;
                if ((v & 0x100) == 0 && kind == 1) item = ZCTRL_OTGB_TS16_INT_IS;
                if ((v & 0x100) == 0 && kind == 2) item = ZCTRL_OTGB_TS16_INT_SPA;
                zctrl_otgb16_ctrl& lane =
                    ts16::set_lane(part, (v >> 9) & 1, ZCTRL_OTGB_SRC_INT, 0, item);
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
                lane.src = ZCTRL_OTGB_SRC_INT;
                lane.ts16 = lane.ts16 != 0 ? static_cast<uint16_t>(ZCTRL_OTGB_TS16_COMPLEX) : item;
            }
        }
        if (written_[int_oit] != 0) {
            const uint32_t v = values_[int_oit];
            const uint32_t mask = descriptor_->generation == 2 ? 7 : 3;
            for (uint32_t l = 0; l < 2; ++l) {
                if (((v >> (8 * l + 7)) & 1) == 0) continue;
                zctrl_otgb16_ctrl& lane = part.otgb16[l];
                lane.src = ZCTRL_OTGB_SRC_INT;
                if (lane.ts16 != 0) {
                    lane.ts16 = ZCTRL_OTGB_TS16_COMPLEX;
                } else {
                    lane.ts16 = ZCTRL_OTGB_TS16_INT_SP;
                    lane.param.num_param = 1;
                    lane.param.int_sp.tos = (v >> (8 * l)) & mask;
                }
            }
        }
        ts16::merge(out, part);
    }
    // SMU
    {
        zctrl_otgb_ctrl_st part{};
        if (written_[smu_ocs] != 0) {
            const uint32_t v = values_[smu_ocs];
            const uint32_t kind = v & 3;
            if (kind != 0) {
                ts16::set_lane(part, (v >> 2) & 1, ZCTRL_OTGB_SRC_SMU, 0,
                               kind == 1 ? ZCTRL_OTGB_TS16_SMU_SMU : ZCTRL_OTGB_TS16_COMPLEX);
            }
        }
        ts16::merge(out, part);
    }
    // PMS: read back on generation-2 devices only.
    {
        zctrl_otgb_ctrl_st part{};
        if (descriptor_->generation == 2 && written_[pms_otss] != 0) {
            const uint32_t v = values_[pms_otss];
            const uint32_t c0 = value_if_written(pms_otsc0);
            const uint32_t c1 = value_if_written(pms_otsc1);
            for (uint32_t l = 0; l < 2; ++l) {
                const uint32_t kind = (v >> (8 * l)) & 0xF;
                if (kind == 0) continue;
                uint16_t item = ZCTRL_OTGB_TS16_COMPLEX;
                if (kind == 1) item = ZCTRL_OTGB_TS16_PMS_ADCMON;
                if (kind == 2) item = ZCTRL_OTGB_TS16_PMS_EVRCON;
                zctrl_otgb16_ctrl& lane = ts16::set_lane(part, l, ZCTRL_OTGB_SRC_PMS, 0, item);
                if (item == ZCTRL_OTGB_TS16_PMS_ADCMON) {
                    lane.param.num_param = 2;
                    lane.param.pms_adcmon.lam = (c0 >> (16 * l)) & 0xF;
                    lane.param.pms_adcmon.ham = (c0 >> (16 * l + 8)) & 0xF;
                } else {
                    lane.param.num_param = 3;
                    lane.param.pms_evrcon.ec = (c1 >> (8 * l)) & 0xF;
                    lane.param.pms_evrcon.dmonad = (c1 >> 16) & 0xFF;
                    lane.param.pms_evrcon.smcdbg = (c1 >> 24) & 0xFF;
                }
            }
        }
        ts16::merge(out, part);
    }
    // ADC
    {
        zctrl_otgb_ctrl_st part{};
        if (written_[evadc_ocs] != 0) {
            const uint32_t v = values_[evadc_ocs];
            const uint32_t kind = v & 3;
            if (kind != 0) {
                uint16_t item = ZCTRL_OTGB_TS16_COMPLEX;
                if (kind == 1) item = ZCTRL_OTGB_TS16_VADC_SSIGC;
                if (kind == 2) item = ZCTRL_OTGB_TS16_VADC_SSIGF;
                ts16::set_lane(part, (v >> 2) & 1, ZCTRL_OTGB_SRC_VADC, 0, item);
            }
        }
        ts16::merge(out, part);
    }

    note_sources(out);
}

void Ts16Regs::set_otgb_ctrl(const zctrl_otgb_ctrl_st& in) {
    clear_all();

    // DMA
    uint32_t lane = find_source_lane(in, ZCTRL_OTGB_SRC_DMA);
    if (lane <= 1) {
        const uint32_t kind = ts16::dma_kind(in.otgb16[lane].ts16);
        write(dma_otss, kind | lane << 7);
        if (kind != 0) enable_lane(lane);
    }
    // INT
    const uint32_t tos_mask = descriptor_->generation == 2 ? 7 : 3;
    for (uint32_t l = 0; l < 2; ++l) {
        const zctrl_otgb16_ctrl& c = in.otgb16[l];
        if (c.src != ZCTRL_OTGB_SRC_INT) continue;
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
                if (c.param.reset == 0) v |= (c.param.int_sp.tos & tos_mask) << (8 * l);
                write(int_oit, v);
                enable_lane(l);
                break;
            }
            default: break;
        }
    }
    // SMU
    lane = find_source_lane(in, ZCTRL_OTGB_SRC_SMU);
    if (lane <= 1) {
        const bool smu = in.otgb16[lane].ts16 == ZCTRL_OTGB_TS16_SMU_SMU;
        write(smu_ocs, lane << 2 | (smu ? 1 : 0));
        if (smu) enable_lane(lane);
    }
    // PMS (written on every generation)
    for (uint32_t l = 0; l < 2; ++l) {
        const zctrl_otgb16_ctrl& c = in.otgb16[l];
        if (c.src != ZCTRL_OTGB_SRC_PMS) continue;
        uint32_t kind = 0;
        if (c.ts16 == ZCTRL_OTGB_TS16_PMS_ADCMON) kind = 1;
        if (c.ts16 == ZCTRL_OTGB_TS16_PMS_EVRCON) kind = 2;
        write(pms_otss, values_[pms_otss] | kind << (8 * l));
        if (kind == 0) continue;
        uint32_t c0 = values_[pms_otsc0];
        uint32_t c1 = values_[pms_otsc1];
        if (c.param.reset != 0) {
            c0 = 0;
            c1 = 0;
        } else if (kind == 1) {
            const uint32_t half = (c.param.pms_adcmon.lam & 0xF) | (c.param.pms_adcmon.ham & 0xF)
                                                                       << 8;
            c0 = (c0 & ~(0xFFFFu << (16 * l))) | half << (16 * l);
        } else {
            c1 = (c1 & ~(0xFu << (8 * l))) | (c.param.pms_evrcon.ec & 0xF) << (8 * l);
            c1 = (c1 & 0x0000FFFFu) | (c.param.pms_evrcon.dmonad & 0xFF) << 16 |
                 (c.param.pms_evrcon.smcdbg & 0xFF) << 24;
        }
        write(pms_otsc0, c0);
        write(pms_otsc1, c1);
        enable_lane(l);
    }
    // ADC
    lane = find_source_lane(in, ZCTRL_OTGB_SRC_VADC);
    if (lane <= 1) {
        uint32_t kind = 0;
        if (in.otgb16[lane].ts16 == ZCTRL_OTGB_TS16_VADC_SSIGC) kind = 1;
        if (in.otgb16[lane].ts16 == ZCTRL_OTGB_TS16_VADC_SSIGF) kind = 2;
        write(evadc_ocs, kind | lane << 2);
        if (kind != 0) enable_lane(lane);
    }
}

}  // namespace zept
