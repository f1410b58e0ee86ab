// Trigger-source registers of generation 3.
#include "ts16_regs_k3g.h"

#include <cstring>
#include <iterator>

#include "ts16_common.h"
#include "ts16_source.h"
#include "ts16_source_walk.h"

namespace zept {

namespace {

// Register indices.
enum : uint32_t {
    // Each value is the position of the register's name in reg_names below. Positions 0 and 1
    // (CBS_OMISP and CBS_OMISN) have no constant here, and no source row refers to them.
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
    // CAN instance i has register 16 + i. register_of adds the instance to the row's reg, so the
    // five CAN registers must stay consecutive.
    can0_ocs = 16,    // .. 20 CAN4_OCS
    hssl0_ocs = 21,   // 22 HSSL1_OCS
    hsct0_ocs = 23,   // 24 HSCT1_OCS
    // read_params and write_params reach OTBU1T to OTBU3T as otbu0 + 1 to otbu0 + 3, so these four
    // indices must stay consecutive. The same holds for the EGTM block.
    gtm_otbu0t = 25,  // .. 28 GTM_KRAB_OTBU3T
    gtm_otss = 29,
    gtm_otsc0 = 30,
    // Index 31 is GTM_KRAB_OTSC1, which has no constant and is not read or written by the code
    // below.
    egtm_otbu0t = 32,  // .. 35 EGTM_KRAB_OTBU3T
    egtm_otss = 36,
    egtm_otsc0 = 37,
    sbcu_ocs = 38,
    cbcu_ocs = 39,
    css_dbgcfg = 40,
    pcie_otss = 41,
    ppuc_ostbc = 42,
};

// The order of the names fixes every index above. The table's count is taken from this array, and
// a static_assert checks it against the set size of 43.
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

// The 16 parameters of the GTM and EGTM input-output selection (item 1001 / 1101) from the four
// OTBU registers and OTSC0.
void read_ios_params(zctrl_otgb_param& p, const uint32_t otbu[4], uint32_t otsc0) {
    // value[0] and value[1] come from OTBU0 (the 2-bit field at bit 28 and the low 27 bits). Each
    // pair 2k and 2k+1 comes from OTBU k (bit 28 and the low 24 bits). value[8] to value[15] come
    // from OTSC0.
    p.num_param = 16;
    p.value[0] = (otbu[0] >> 28) & 3;
    p.value[1] = otbu[0] & 0x7FFFFFF;
    for (int k = 1; k < 4; ++k) {
        p.value[2 * k] = (otbu[k] >> 28) & 1;
        p.value[2 * k + 1] = otbu[k] & 0xFFFFFF;
    }
    p.value[8] = otsc0 & 7;
    // OTSC0 holds eight fields, 4 bits apart, and 3 bits of each are read. For example, otsc0 =
    // 0x53 gives value[8] = 3 and value[9] = (0x53 >> 4) & 7 = 5.
    for (int k = 0; k < 7; ++k) p.value[9 + k] = (otsc0 >> (4 + 4 * k)) & 7;
}

// Extra bits a register needs in both lists, chosen by its name.
uint32_t list_bits(const char* name) {
    // "SMU_OCS" gives 0x8 and "ADC_OCSTM" gives 0x80. Among the "_OTSS" names, the substring test
    // also catches "EGTM_KRAB_OTSS" through "GTM", so only DMA0_OTSS and DMA1_OTSS get 0x8000.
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

// The parameter registers of the GTM and EGTM input-output selection: the first of the four OTBU
// registers and OTSC0.
struct IosRegs {
    // Both fields are register indices into this set, not device addresses.
    uint32_t otbu0, otsc0;
};
constexpr IosRegs gtm_ios_regs = {gtm_otbu0t, gtm_otsc0};
constexpr IosRegs egtm_ios_regs = {egtm_otbu0t, egtm_otsc0};

using ts16::Beyond;
using ts16::Layout;
using ts16::Params;
using ts16::Source;

// The trigger sources of generation 3. Every source without an interrupt layout has its kind in
// bits 0-1 and its lane in bit 2 unless the row says otherwise.
// clang-format off
constexpr Source k3g_sources[] = {
    {.src = ZCTRL_OTGB_SRC_INT, .layout = Layout::interrupt, .tos_mask = 0xF},
    {.src = ZCTRL_OTGB_SRC_DMA, .layout = Layout::picked_lane, .reg = dma0_otss, .instances = 2,
     .beyond = Beyond::last_register, .lane_bit = 14, .kind_mask = 0xF,
     .items = ts16::dma_items, .flags = ts16::kindless_left_out},
    {.src = ZCTRL_OTGB_SRC_SMU, .layout = Layout::picked_lane, .reg = smu_ocs,
     .items = {ZCTRL_OTGB_TS16_SMU_SAFE0, ZCTRL_OTGB_TS16_SMU_SAFE1, ZCTRL_OTGB_TS16_SMU_CS}},
    {.src = ZCTRL_OTGB_SRC_VADC, .layout = Layout::picked_lane, .reg = adc_ocstm,
     .items = {ZCTRL_OTGB_TS16_ADC_TS1, ZCTRL_OTGB_TS16_ADC_TS2}, .params = Params::adc_bits},
    {.src = ZCTRL_OTGB_SRC_PMS, .layout = Layout::lane_field, .reg = pms_otss, .kind_mask = 0xF,
     .items = {ZCTRL_OTGB_TS16_PMS_PMS, ZCTRL_OTGB_TS16_PMS_EVRC}, .params = Params::pms_otsc,
     .read_generation = 3},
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
     .params = Params::gtm_ios, .flags = ts16::kindless_enabled},
    {.src = ZCTRL_OTGB_SRC_EGTM, .layout = Layout::lane_field, .reg = egtm_otss, .kind_mask = 0xF,
     .items = {ZCTRL_OTGB_TS16_EGTM_IOS}, .params = Params::egtm_ios,
     .flags = ts16::kindless_enabled},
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
};
// clang-format on
static_assert(regs_k3g_table.count == Ts16RegsK3g::set_size);
}  // namespace ts16

// Sources are read in table order. Each source's lanes are gathered in a fresh part first, so that
// ts16::merge alone decides what happens when two sources claim one lane.
void Ts16RegsK3g::get_otgb_ctrl(zctrl_otgb_ctrl_st& out) {
    std::memset(&out, 0, sizeof out);
    for (const Source& s : k3g_sources) {
        // A row with a read_generation is read back only on devices of that generation. Here that
        // is only the power-management row, which is read on generation 3.
        if (s.read_generation != 0 && s.read_generation != descriptor_->generation) continue;
        zctrl_otgb_ctrl_st part{};
        if (s.layout == Layout::interrupt) {
            read_interrupt(s, part);
        } else {
            // The shared walk decodes kind and lane from the row's registers, and the callback
            // adds that lane's parameters through the row's Params.
            read_source(s, part,
                        [this, &s](uint32_t kind, uint32_t lane, uint32_t value,
                                   zctrl_otgb16_ctrl& out_lane) {
                            read_params(s.params, kind, lane, value, out_lane.param);
                        });
        }
        ts16::merge(out, part);
    }
    // note_sources runs only once every source has been merged into out.
    note_sources(out);
}

void Ts16RegsK3g::set_otgb_ctrl(const zctrl_otgb_ctrl_st& in) {
    // Nothing written before survives. write_interrupt and write_params build INT_OIT, PMS_OTSC0
    // and PMS_OTSC1 from values_, so those merges start from what clear_all leaves.
    clear_all();
    // Unlike reading, writing does not filter on read_generation, so the power-management row is
    // written on every device.
    for (const Source& s : k3g_sources) {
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

void Ts16RegsK3g::read_interrupt(const Source& s, zctrl_otgb_ctrl_st& part) const {
    // An unwritten selection register means the router contributes no lane.
    if (written_[int_ocs] == 0) return;
    const uint32_t v = values_[int_ocs];
    const uint32_t kind = v & 3;
    // Kind 0 yields no lane. For example, v = 5 gives kind 1 on lane (5 >> 2) & 1 = 1, so the IS
    // item is on lane 1.
    if (kind == 1 || kind == 2) {
        zctrl_otgb16_ctrl& lane =
            ts16::set_lane(part, (v >> 2) & 1, s.src, 0,
                           kind == 1 ? ZCTRL_OTGB_TS16_INT_IS : ZCTRL_OTGB_TS16_INT_SPA);
        if (kind == 1) {
            ts16::read_int_is(lane.param, {value_if_written(int_oixms), value_if_written(int_oixs0),
                                           value_if_written(int_oixs1)});
        }
    } else if (kind == 3) {
        // The SP item on each lane whose enable bit (7 of the lane's byte) INT_OIT sets.
        const uint32_t oit = value_if_written(int_oit);
        // For example, oit = 0x8300: lane 0 has bit 7 clear and is skipped, while lane 1 has bit
        // 15 set and gets tos 0x83 & 0xF = 3 with the row's mask.
        for (uint32_t l = 0; l < 2; ++l) {
            if (((oit >> (8 * l + 7)) & 1) == 0) continue;
            zctrl_otgb16_ctrl& lane = ts16::set_lane(part, l, s.src, 0, ZCTRL_OTGB_TS16_INT_SP);
            lane.param.num_param = 1;
            lane.param.int_sp.tos = (oit >> (8 * l)) & s.tos_mask;
        }
    }
}

// Lanes of other classes are skipped. An IS lane writes its three parameter registers even when a
// later SP lane overwrites INT_OCS with 3.
void Ts16RegsK3g::write_interrupt(const Source& s, const zctrl_otgb_ctrl_st& in) {
    // INT_OCS is assigned, so the last INT lane decides its value.
    for (uint32_t l = 0; l < 2; ++l) {
        const zctrl_otgb16_ctrl& c = in.otgb16[l];
        if (c.src != s.src) continue;
        if (c.ts16 == ZCTRL_OTGB_TS16_INT_IS) {
            // The lane sits in bit 2, so lane 1 with IS writes 5 and lane 1 with SPA writes 6.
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
            // SP carries no lane in INT_OCS; the lane is chosen by its enable bit in INT_OIT.
            write(int_ocs, 3);
            // INT_OIT is read back so that an SP lane 0 and an SP lane 1 both keep their bytes,
            // giving enable bits 7 and 15.
            uint32_t oit = values_[int_oit] | 1u << (8 * l + 7);
            // With reset set, only the enable bit is added. Otherwise, for example, lane 1 with
            // tos 3 adds 0x8000 | 0x0300.
            if (c.param.reset == 0) oit |= (c.param.int_sp.tos & s.tos_mask) << (8 * l);
            write(int_oit, oit);
            enable_lane(l);
        }
    }
}

// Only the converter uses `value`. The other cases read their own parameter registers.
void Ts16RegsK3g::read_params(Params params, uint32_t kind, uint32_t lane, uint32_t value,
                              zctrl_otgb_param& p) const {
    switch (params) {
        case Params::adc_bits:
            // The parameter of either item sits in its own bits.
            if (kind == 1) {
                p.num_param = 1;
                // For example, value = 0x19 gives (0x19 >> 3) & 3 = 3 for kind 1.
                p.value[0] = (value >> 3) & 3;
            } else if (kind == 2) {
                p.num_param = 1;
                p.value[1] = (value >> 5) & 3;
            }
            break;
        case Params::pms_otsc:
            if (kind == 1) {
                p.num_param = 1;
                // Each lane has 16 bits of PMS_OTSC0, and their low byte is read. Lane 1 reads
                // bits 16 to 23.
                p.value[0] = (value_if_written(pms_otsc0) >> (16 * lane)) & 0xFF;
            } else {
                // A 4-bit field per lane sits at 8 * lane, and a 5-bit field shared by both lanes
                // sits at bit 16. For example, c1 = 0x00120300 on lane 1 gives value[0] = 3 and
                // value[1] = 18.
                const uint32_t c1 = value_if_written(pms_otsc1);
                p.num_param = 2;
                p.value[0] = (c1 >> (8 * lane)) & 0xF;
                p.value[1] = (c1 >> 16) & 0x1F;
            }
            break;
        case Params::gtm_ios:
        case Params::egtm_ios: {
            // Only kind 1, the input-output selection item, has parameters. The other GTM items
            // read back none.
            if (kind != 1) break;
            const IosRegs& r = params == Params::gtm_ios ? gtm_ios_regs : egtm_ios_regs;
            const uint32_t otbu[4] = {value_if_written(r.otbu0), value_if_written(r.otbu0 + 1),
                                      value_if_written(r.otbu0 + 2), value_if_written(r.otbu0 + 3)};
            read_ios_params(p, otbu, value_if_written(r.otsc0));
            break;
        }
        default: break;
    }
}

void Ts16RegsK3g::write_params(Params params, uint32_t kind, uint32_t lane,
                               const zctrl_otgb_param& p) {
    switch (params) {
        case Params::pms_otsc:
            // A reset clears both registers, whatever the kind and lane, including the other
            // lane's fields.
            if (p.reset != 0) {
                write(pms_otsc0, 0);
                write(pms_otsc1, 0);
            } else if (kind == 1) {
                // The other lane's half is kept, and 4 bits of value[0] go into this lane's half.
                // For example, lane 1 with value[0] = 5 turns 0x0000000A into 0x0005000A.
                const uint32_t keep = values_[pms_otsc0] & ~(0xFFFFu << (16 * lane));
                write(pms_otsc0, keep | (p.value[0] & 0xF) << (16 * lane));
            } else {
                // The other lane's nibble in bits 0 to 15 is kept, and everything from bit 16 is
                // dropped before the shared field is set. For example, 0x001F0A07 on lane 0 with
                // values 2 and 4 becomes 0x00040A02.
                uint32_t v = values_[pms_otsc1] & ~(0xFu << (8 * lane)) & 0xFFFFu;
                v |= (p.value[0] & 0xF) << (8 * lane);
                v |= (p.value[1] & 0x1F) << 16;
                write(pms_otsc1, v);
            }
            break;
        case Params::gtm_ios:
        case Params::egtm_ios: {
            if (kind != 1) break;
            const IosRegs& r = params == Params::gtm_ios ? gtm_ios_regs : egtm_ios_regs;
            // A reset zeroes all five registers of the block instead of writing the parameters.
            if (p.reset != 0) {
                for (uint32_t k = 0; k < 4; ++k) write(r.otbu0 + k, 0);
                write(r.otsc0, 0);
                break;
            }
            const uint32_t* e = p.value;
            // This is the inverse of read_ios_params: e[0] goes to bits 28 and 29 and e[1] to bits
            // 0 to 26, and each following pair goes to one OTBU register.
            write(r.otbu0, (e[0] & 3) << 28 | (e[1] & 0x7FFFFFF));
            for (uint32_t k = 1; k < 4; ++k) {
                write(r.otbu0 + k, (e[2 * k] & 1) << 28 | (e[2 * k + 1] & 0xFFFFFF));
            }
            // e[8] to e[15] go to the eight OTSC0 fields at bits 0, 4, 8 and so on up to 28, the
            // layout that read_ios_params reads back.
            write(r.otsc0, (e[8] & 7) | (e[9] & 0xF) << 4 | (e[10] & 7) << 8 | (e[11] & 0xF) << 12 |
                               (e[12] & 7) << 16 | (e[13] & 0xF) << 20 | (e[14] & 7) << 24 |
                               e[15] << 28);
            break;
        }
        default: break;  // the converter's parameter bits are not written
    }
}

}  // namespace zept
