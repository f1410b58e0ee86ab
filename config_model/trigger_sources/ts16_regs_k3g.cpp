// Trigger-source registers of generation 3.
#include "ts16_regs_k3g.h"

#include <cstring>
#include <initializer_list>
#include <iterator>

#include "ts16_common.h"

namespace zept {

namespace {

// Register indices.
enum : uint32_t {
    int_ocs = 2,
    int_oixms = 3,
    int_oixs0 = 4,
    int_oixs1 = 5,
    int_oit = 6,
    dma0_otss = 7,
    dma1_otss = 8,
    smu_ocs = 9,
    adc_ocstm = 10,
    pms_otss = 11,
    pms_otsc0 = 12,
    pms_otsc1 = 13,
    eray0_otss = 14,
    eray1_otss = 15,
    can0_ocs = 16,    // .. 20 CAN4_OCS
    hssl0_ocs = 21,   // 22 HSSL1_OCS
    hsct0_ocs = 23,   // 24 HSCT1_OCS
    gtm_otbu0t = 25,  // .. 28 GTM_KRAB_OTBU3T
    gtm_otss = 29,
    gtm_otsc0 = 30,
    egtm_otbu0t = 32,  // .. 35 EGTM_KRAB_OTBU3T
    egtm_otss = 36,
    egtm_otsc0 = 37,
    sbcu_ocs = 38,
    cbcu_ocs = 39,
    css_dbgcfg = 40,
    pcie_otss = 41,
    ppuc_ostbc = 42,
};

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

// The GTM and EGTM trigger-source registers: selection, parameter registers and their items (the
// input-output selection first, the others following it by value).
struct TimerRegs {
    uint32_t otss, otbu0, otsc0;
    uint8_t src;
    uint16_t ios_item;
    uint16_t item_count;
};
constexpr TimerRegs timers[] = {
    {gtm_otss, gtm_otbu0t, gtm_otsc0, ZCTRL_OTGB_SRC_GTM, ZCTRL_OTGB_TS16_GTM_IOS, 4},
    {egtm_otss, egtm_otbu0t, egtm_otsc0, ZCTRL_OTGB_SRC_EGTM, ZCTRL_OTGB_TS16_EGTM_IOS, 1},
};

// Item of a kind code from a table of items for kinds 1, 2, ...; kinds beyond it are complex.
uint16_t item_of(uint32_t kind, std::initializer_list<uint16_t> items) {
    if (kind >= 1 && kind <= items.size()) return items.begin()[kind - 1];
    return ZCTRL_OTGB_TS16_COMPLEX;
}

// Extra bits a register needs in both lists, chosen by its name.
uint32_t list_bits(const char* name) {
    if (ts16::ends_with(name, "_OCS")) return 0x8;
    if (ts16::ends_with(name, "_OTSS")) {
        for (const char* other : {"PMS", "ERAY", "GTM", "EGTM", "PCIE"}) {
            if (std::strstr(name, other) != nullptr) return 0;
        }
        return 0x8000;
    }
    if (std::strstr(name, "OCSTM") != nullptr) return 0x80;
    return 0;
}

// The 16 parameters of the GTM and EGTM input-output selection (item 1001 / 1101) from the four
// OTBU registers and OTSC0.
void read_ios_params(zctrl_otgb_param& p, const uint32_t otbu[4], uint32_t otsc0) {
    p.num_param = 16;
    p.value[0] = (otbu[0] >> 28) & 3;
    p.value[1] = otbu[0] & 0x7FFFFFF;
    for (int k = 1; k < 4; ++k) {
        p.value[2 * k] = (otbu[k] >> 28) & 1;
        p.value[2 * k + 1] = otbu[k] & 0xFFFFFF;
    }
    p.value[8] = otsc0 & 7;
    for (int k = 0; k < 7; ++k) p.value[9 + k] = (otsc0 >> (4 + 4 * k)) & 7;
}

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
};
// clang-format on
static_assert(regs_k3g_table.count == Ts16RegsK3g::set_size);
}  // namespace ts16

void Ts16RegsK3g::get_otgb_ctrl(zctrl_otgb_ctrl_st& out) {
    std::memset(&out, 0, sizeof out);
    zctrl_otgb_ctrl_st part;

    // Registers that select one lane with a 2-bit kind in bits 0-1 and the lane in bit 2.
    auto single_lane = [this, &part](uint32_t index, uint8_t src, uint16_t instance,
                                     std::initializer_list<uint16_t> items) {
        if (written_[index] == 0) return;
        const uint32_t v = values_[index];
        const uint32_t kind = v & 3;
        if (kind == 0) return;
        ts16::set_lane(part, (v >> 2) & 1, src, instance, item_of(kind, items));
    };
    // Registers with a kind field per lane (bits 0.. for lane 0, 8.. for lane 1).
    auto per_lane = [this, &part](uint32_t index, uint32_t kind_mask, uint8_t src,
                                  uint16_t instance, std::initializer_list<uint16_t> items) {
        if (written_[index] == 0) return;
        const uint32_t v = values_[index];
        for (uint32_t l = 0; l < 2; ++l) {
            const uint32_t kind = (v >> (8 * l)) & kind_mask;
            if (kind != 0) ts16::set_lane(part, l, src, instance, item_of(kind, items));
        }
    };

    // INT
    part = zctrl_otgb_ctrl_st{};
    if (written_[int_ocs] != 0) {
        const uint32_t v = values_[int_ocs];
        const uint32_t kind = v & 3;
        if (kind == 1 || kind == 2) {
            zctrl_otgb16_ctrl& lane =
                ts16::set_lane(part, (v >> 2) & 1, ZCTRL_OTGB_SRC_INT, 0,
                               kind == 1 ? ZCTRL_OTGB_TS16_INT_IS : ZCTRL_OTGB_TS16_INT_SPA);
            if (kind == 1) {
                ts16::read_int_is(lane.param,
                                  {value_if_written(int_oixms), value_if_written(int_oixs0),
                                   value_if_written(int_oixs1)});
            }
        } else if (kind == 3) {
            const uint32_t oit = value_if_written(int_oit);
            for (uint32_t l = 0; l < 2; ++l) {
                if (((oit >> (8 * l + 7)) & 1) == 0) continue;
                zctrl_otgb16_ctrl& lane =
                    ts16::set_lane(part, l, ZCTRL_OTGB_SRC_INT, 0, ZCTRL_OTGB_TS16_INT_SP);
                lane.param.num_param = 1;
                lane.param.int_sp.tos = (oit >> (8 * l)) & 0xF;
            }
        }
    }
    ts16::merge(out, part);

    // DMA: instance 1 over instance 0 on the same lane.
    part = zctrl_otgb_ctrl_st{};
    for (uint32_t inst = 0; inst < 2; ++inst) {
        const uint32_t index = dma0_otss + inst;
        if (written_[index] == 0) continue;
        const uint32_t v = values_[index];
        const uint32_t kind = v & 0xF;
        if (kind == 0) continue;
        ts16::set_lane(part, (v >> 14) & 1, ZCTRL_OTGB_SRC_DMA, static_cast<uint16_t>(inst),
                       ts16::dma_item(kind));
    }
    ts16::merge(out, part);

    // SMU
    part = zctrl_otgb_ctrl_st{};
    single_lane(smu_ocs, ZCTRL_OTGB_SRC_SMU, 0,
                {ZCTRL_OTGB_TS16_SMU_SAFE0, ZCTRL_OTGB_TS16_SMU_SAFE1, ZCTRL_OTGB_TS16_SMU_CS});
    ts16::merge(out, part);

    // ADC: the parameter of either item sits in its own bits.
    part = zctrl_otgb_ctrl_st{};
    if (written_[adc_ocstm] != 0) {
        const uint32_t v = values_[adc_ocstm];
        const uint32_t kind = v & 3;
        if (kind != 0) {
            zctrl_otgb16_ctrl& lane =
                ts16::set_lane(part, (v >> 2) & 1, ZCTRL_OTGB_SRC_VADC, 0,
                               item_of(kind, {ZCTRL_OTGB_TS16_ADC_TS1, ZCTRL_OTGB_TS16_ADC_TS2}));
            if (kind == 1) {
                lane.param.num_param = 1;
                lane.param.value[0] = (v >> 3) & 3;
            } else if (kind == 2) {
                lane.param.num_param = 1;
                lane.param.value[1] = (v >> 5) & 3;
            }
        }
    }
    ts16::merge(out, part);

    // PMS: read back on generation-3 devices only.
    part = zctrl_otgb_ctrl_st{};
    if (descriptor_->generation == 3 && written_[pms_otss] != 0) {
        const uint32_t v = values_[pms_otss];
        const uint32_t c0 = value_if_written(pms_otsc0);
        const uint32_t c1 = value_if_written(pms_otsc1);
        for (uint32_t l = 0; l < 2; ++l) {
            const uint32_t kind = (v >> (8 * l)) & 0xF;
            if (kind == 0) continue;
            zctrl_otgb16_ctrl& lane =
                ts16::set_lane(part, l, ZCTRL_OTGB_SRC_PMS, 0,
                               item_of(kind, {ZCTRL_OTGB_TS16_PMS_PMS, ZCTRL_OTGB_TS16_PMS_EVRC}));
            if (kind == 1) {
                lane.param.num_param = 1;
                lane.param.value[0] = (c0 >> (16 * l)) & 0xFF;
            } else {
                lane.param.num_param = 2;
                lane.param.value[0] = (c1 >> (8 * l)) & 0xF;
                lane.param.value[1] = (c1 >> 16) & 0x1F;
            }
        }
    }
    ts16::merge(out, part);

    // ERAY: instance 1 over instance 0.
    part = zctrl_otgb_ctrl_st{};
    for (uint16_t inst = 0; inst < 2; ++inst) {
        per_lane(eray0_otss + inst, 3, ZCTRL_OTGB_SRC_ERAY, inst,
                 {ZCTRL_OTGB_TS16_ERAY_SEP, ZCTRL_OTGB_TS16_ERAY_MC});
    }
    ts16::merge(out, part);

    // CAN, HSSL, HSCT: a higher instance over a lower one.
    part = zctrl_otgb_ctrl_st{};
    for (uint16_t inst = 0; inst < 5; ++inst) {
        single_lane(can0_ocs + inst, ZCTRL_OTGB_SRC_CAN, inst, {ZCTRL_OTGB_TS16_CAN_CAN});
    }
    ts16::merge(out, part);
    part = zctrl_otgb_ctrl_st{};
    for (uint16_t inst = 0; inst < 2; ++inst) {
        single_lane(hssl0_ocs + inst, ZCTRL_OTGB_SRC_HSSL, inst,
                    {ZCTRL_OTGB_TS16_HSSL_STR, ZCTRL_OTGB_TS16_HSSL_ERR});
    }
    ts16::merge(out, part);
    part = zctrl_otgb_ctrl_st{};
    for (uint16_t inst = 0; inst < 2; ++inst) {
        single_lane(hsct0_ocs + inst, ZCTRL_OTGB_SRC_HSCT, inst, {ZCTRL_OTGB_TS16_HSCT_HSCT});
    }
    ts16::merge(out, part);

    // GTM and EGTM: the input-output selection carries 16 parameters.
    for (const TimerRegs& t : timers) {
        part = zctrl_otgb_ctrl_st{};
        if (t.src == ZCTRL_OTGB_SRC_GTM) {
            per_lane(t.otss, 0xF, t.src, 0,
                     {ZCTRL_OTGB_TS16_GTM_IOS, ZCTRL_OTGB_TS16_GTM_MCSI, ZCTRL_OTGB_TS16_GTM_MCSE,
                      ZCTRL_OTGB_TS16_GTM_MCSO});
        } else {
            per_lane(t.otss, 0xF, t.src, 0, {ZCTRL_OTGB_TS16_EGTM_IOS});
        }
        const uint32_t otbu[4] = {value_if_written(t.otbu0), value_if_written(t.otbu0 + 1),
                                  value_if_written(t.otbu0 + 2), value_if_written(t.otbu0 + 3)};
        for (zctrl_otgb16_ctrl& lane : part.otgb16) {
            if (lane.src != 0 && lane.ts16 == t.ios_item) {
                read_ios_params(lane.param, otbu, value_if_written(t.otsc0));
            }
        }
        ts16::merge(out, part);
    }

    // SBCU, CBCU
    part = zctrl_otgb_ctrl_st{};
    single_lane(sbcu_ocs, ZCTRL_OTGB_SRC_SBCU, 0, {ZCTRL_OTGB_TS16_BCU_BCU});
    ts16::merge(out, part);
    part = zctrl_otgb_ctrl_st{};
    single_lane(cbcu_ocs, ZCTRL_OTGB_SRC_CBCU, 0, {ZCTRL_OTGB_TS16_BCU_BCU});
    ts16::merge(out, part);

    // CSS: an enable bit instead of a kind.
    part = zctrl_otgb_ctrl_st{};
    if (written_[css_dbgcfg] != 0 && (values_[css_dbgcfg] & 1) != 0) {
        ts16::set_lane(part, (values_[css_dbgcfg] >> 2) & 1, ZCTRL_OTGB_SRC_CSS, 0,
                       ZCTRL_OTGB_TS16_CSS_CSS);
    }
    ts16::merge(out, part);

    // PCIE
    part = zctrl_otgb_ctrl_st{};
    per_lane(pcie_otss, 3, ZCTRL_OTGB_SRC_PCIE, 0,
             {ZCTRL_OTGB_TS16_PCIE_PCIE0, ZCTRL_OTGB_TS16_PCIE_PCIE1, ZCTRL_OTGB_TS16_PCIE_PCIE2});
    ts16::merge(out, part);

    // PPU
    part = zctrl_otgb_ctrl_st{};
    single_lane(ppuc_ostbc, ZCTRL_OTGB_SRC_PPUC, 0, {ZCTRL_OTGB_TS16_PPU_PPU});
    ts16::merge(out, part);

    note_sources(out);
}

void Ts16RegsK3g::set_otgb_ctrl(const zctrl_otgb_ctrl_st& in) {
    clear_all();

    // DMA
    uint32_t lane = find_source_lane(in, ZCTRL_OTGB_SRC_DMA);
    if (lane <= 1) {
        const zctrl_otgb16_ctrl& c = in.otgb16[lane];
        const uint32_t kind = ts16::dma_kind(c.ts16);
        if (kind != 0) {
            write(c.instance != 0 ? dma1_otss : dma0_otss, lane << 14 | kind);
            enable_lane(lane);
        }
    }
    // INT: INT_OCS is assigned, so the last INT lane decides its value.
    for (uint32_t l = 0; l < 2; ++l) {
        const zctrl_otgb16_ctrl& c = in.otgb16[l];
        if (c.src != ZCTRL_OTGB_SRC_INT) continue;
        if (c.ts16 == ZCTRL_OTGB_TS16_INT_IS) {
            write(int_ocs, l << 2 | 1);
            const ts16::IntIsRegs is = ts16::int_is_regs(c.param);
            write(int_oixms, is.oixms);
            write(int_oixs0, is.oixs0);
            write(int_oixs1, is.oixs1);
            enable_lane(l);
        } else if (c.ts16 == ZCTRL_OTGB_TS16_INT_SPA) {
            write(int_ocs, l << 2 | 2);
            enable_lane(l);
        } else if (c.ts16 == ZCTRL_OTGB_TS16_INT_SP) {
            write(int_ocs, 3);
            uint32_t oit = values_[int_oit] | 1u << (8 * l + 7);
            if (c.param.reset == 0) oit |= (c.param.int_sp.tos & 0xF) << (8 * l);
            write(int_oit, oit);
            enable_lane(l);
        }
    }
    // SMU
    lane = find_source_lane(in, ZCTRL_OTGB_SRC_SMU);
    if (lane <= 1) {
        const uint16_t item = in.otgb16[lane].ts16;
        uint32_t kind = 0;
        if (item == ZCTRL_OTGB_TS16_SMU_SAFE0) kind = 1;
        if (item == ZCTRL_OTGB_TS16_SMU_SAFE1) kind = 2;
        if (item == ZCTRL_OTGB_TS16_SMU_CS) kind = 3;
        write(smu_ocs, kind | lane << 2);
        if (kind != 0) enable_lane(lane);
    }
    // PMS
    for (uint32_t l = 0; l < 2; ++l) {
        const zctrl_otgb16_ctrl& c = in.otgb16[l];
        if (c.src != ZCTRL_OTGB_SRC_PMS) continue;
        uint32_t kind = 0;
        if (c.ts16 == ZCTRL_OTGB_TS16_PMS_PMS) kind = 1;
        if (c.ts16 == ZCTRL_OTGB_TS16_PMS_EVRC) kind = 2;
        write(pms_otss, values_[pms_otss] | kind << (8 * l));
        if (kind == 0) continue;
        if (c.param.reset != 0) {
            write(pms_otsc0, 0);
            write(pms_otsc1, 0);
        } else if (kind == 1) {
            const uint32_t keep = values_[pms_otsc0] & ~(0xFFFFu << (16 * l));
            write(pms_otsc0, keep | (c.param.value[0] & 0xF) << (16 * l));
        } else {
            uint32_t v = values_[pms_otsc1] & ~(0xFu << (8 * l)) & 0xFFFFu;
            v |= (c.param.value[0] & 0xF) << (8 * l);
            v |= (c.param.value[1] & 0x1F) << 16;
            write(pms_otsc1, v);
        }
        enable_lane(l);
    }
    // ADC: the parameter bits are not written.
    lane = find_source_lane(in, ZCTRL_OTGB_SRC_VADC);
    if (lane <= 1) {
        const uint16_t item = in.otgb16[lane].ts16;
        uint32_t kind = 0;
        if (item == ZCTRL_OTGB_TS16_ADC_TS1) kind = 1;
        if (item == ZCTRL_OTGB_TS16_ADC_TS2) kind = 2;
        write(adc_ocstm, kind | lane << 2);
        if (kind != 0) enable_lane(lane);
    }
    // ERAY
    for (uint32_t l = 0; l < 2; ++l) {
        const zctrl_otgb16_ctrl& c = in.otgb16[l];
        if (c.src != ZCTRL_OTGB_SRC_ERAY) continue;
        uint32_t kind = 0;
        if (c.ts16 == ZCTRL_OTGB_TS16_ERAY_SEP) kind = 1;
        if (c.ts16 == ZCTRL_OTGB_TS16_ERAY_MC) kind = 2;
        const uint32_t index = c.instance != 0 ? eray1_otss : eray0_otss;
        write(index, values_[index] | kind << (8 * l));
        enable_lane(l);
    }
    // CAN
    for (uint32_t l = 0; l < 2; ++l) {
        const zctrl_otgb16_ctrl& c = in.otgb16[l];
        if (c.src != ZCTRL_OTGB_SRC_CAN || c.instance > 4) continue;
        write(can0_ocs + c.instance, l << 2 | (c.ts16 == ZCTRL_OTGB_TS16_CAN_CAN ? 1 : 0));
        enable_lane(l);
    }
    // HSSL
    for (uint32_t l = 0; l < 2; ++l) {
        const zctrl_otgb16_ctrl& c = in.otgb16[l];
        if (c.src != ZCTRL_OTGB_SRC_HSSL || c.instance > 1) continue;
        uint32_t kind = 0;
        if (c.ts16 == ZCTRL_OTGB_TS16_HSSL_STR) kind = 1;
        if (c.ts16 == ZCTRL_OTGB_TS16_HSSL_ERR) kind = 2;
        write(hssl0_ocs + c.instance, kind | l << 2);
        enable_lane(l);
    }
    // HSCT
    for (uint32_t l = 0; l < 2; ++l) {
        const zctrl_otgb16_ctrl& c = in.otgb16[l];
        if (c.src != ZCTRL_OTGB_SRC_HSCT || c.instance > 1 || c.ts16 == 0) continue;
        write(hsct0_ocs + c.instance, l << 2 | 1);
        enable_lane(l);
    }
    // GTM and EGTM
    for (const TimerRegs& t : timers) {
        for (uint32_t l = 0; l < 2; ++l) {
            const zctrl_otgb16_ctrl& c = in.otgb16[l];
            if (c.src != t.src) continue;
            uint32_t kind = 0;
            if (c.ts16 >= t.ios_item && c.ts16 < t.ios_item + t.item_count) {
                kind = c.ts16 - t.ios_item + 1u;
            }
            if (kind == 1) {
                if (c.param.reset != 0) {
                    for (uint32_t k = 0; k < 4; ++k) write(t.otbu0 + k, 0);
                    write(t.otsc0, 0);
                } else {
                    const uint32_t* e = c.param.value;
                    write(t.otbu0, (e[0] & 3) << 28 | (e[1] & 0x7FFFFFF));
                    for (uint32_t k = 1; k < 4; ++k) {
                        write(t.otbu0 + k, (e[2 * k] & 1) << 28 | (e[2 * k + 1] & 0xFFFFFF));
                    }
                    write(t.otsc0, (e[8] & 7) | (e[9] & 0xF) << 4 | (e[10] & 7) << 8 |
                                       (e[11] & 0xF) << 12 | (e[12] & 7) << 16 |
                                       (e[13] & 0xF) << 20 | (e[14] & 7) << 24 | e[15] << 28);
                }
            }
            write(t.otss, values_[t.otss] | kind << (8 * l));
            enable_lane(l);
        }
    }
    // SBCU, CBCU, CSS, PCIE, PPU
    auto single = [this, &in](uint32_t index, uint8_t src, uint16_t item) {
        const uint32_t l = find_source_lane(in, src);
        if (l > 1) return;
        const bool match = in.otgb16[l].ts16 == item;
        write(index, l << 2 | (match ? 1 : 0));
        if (match) enable_lane(l);
    };
    single(sbcu_ocs, ZCTRL_OTGB_SRC_SBCU, ZCTRL_OTGB_TS16_BCU_BCU);
    single(cbcu_ocs, ZCTRL_OTGB_SRC_CBCU, ZCTRL_OTGB_TS16_BCU_BCU);
    single(css_dbgcfg, ZCTRL_OTGB_SRC_CSS, ZCTRL_OTGB_TS16_CSS_CSS);
    for (uint32_t l = 0; l < 2; ++l) {
        const zctrl_otgb16_ctrl& c = in.otgb16[l];
        if (c.src != ZCTRL_OTGB_SRC_PCIE) continue;
        uint32_t kind = 0;
        if (c.ts16 == ZCTRL_OTGB_TS16_PCIE_PCIE0) kind = 1;
        if (c.ts16 == ZCTRL_OTGB_TS16_PCIE_PCIE1) kind = 2;
        if (c.ts16 == ZCTRL_OTGB_TS16_PCIE_PCIE2) kind = 3;
        if (c.instance == 0) write(pcie_otss, values_[pcie_otss] | kind << (8 * l));
        enable_lane(l);
    }
    single(ppuc_ostbc, ZCTRL_OTGB_SRC_PPUC, ZCTRL_OTGB_TS16_PPU_PPU);
}

}  // namespace zept
