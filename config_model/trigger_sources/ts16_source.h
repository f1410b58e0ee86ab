// One row of a register set's table of trigger sources: the lane class, the registers and bits that
// select it, and how a lane configuration is written to them and read back. TriggerSourceRegs walks
// its set's table both in get_otgb_ctrl and in set_otgb_ctrl, so that each source is described
// once.
#pragma once

#include <array>
#include <cstdint>

#include "zept_types.h"

namespace zept::ts16 {

// How the registers of a source select lanes.
enum class Layout : uint8_t {
    // The interrupt router of generations 1 and 2: the selection register (reg) selects the IS (1)
    // or SPA (2) item on the lane of its bit 9 (bit 8 set: complex), the SSI register the SSI item
    // on the lane of its bit 2, the SP register the SP item on each lane it enables; two of them on
    // one lane read back as a complex lane.
    interrupt_select,
    // The interrupt router of generation 3: the selection register (reg) selects the IS (1) or SPA
    // (2) item on the lane of its bit 2, or (3) the SP item on each lane the SP register enables.
    interrupt_kind,
    // One register per instance: the kind in the bits of kind_mask and the lane in bit lane_bit. A
    // configuration writes only the lane that find_source_lane picks for the class.
    picked_lane,
    // The same registers; every lane of the class writes the register of its instance.
    lane_bit,
    // One register per instance with a kind field per lane (bits 0.. for lane 0, 8.. for lane 1);
    // every lane of the class adds its kind to the register of its instance.
    lane_field,
};

// How a lane whose instance has no register of its own (instance >= instances) is written.
enum class Beyond : uint8_t {
    // The instance is not looked at: every lane writes the first register.
    ignored,
    // The last register takes it.
    last_register,
    // No register is written, but the lane is enabled as any other.
    not_written,
    // The lane is left out altogether.
    lane_left_out,
};

// Parameter registers a source reads back and writes besides its selection register.
enum class Params : uint8_t {
    none,
    // Generation 3 converter: kind 1 has a parameter in bits 3-4, kind 2 one in bits 5-6 (read
    // back only).
    adc_bits,
    // Generation 3 power management: PMS_OTSC0 (kind 1) and PMS_OTSC1 (other kinds).
    pms_otsc,
    // Generations 1 and 2 power management: ADCMON in PMS_OTSC0, EVRCON in PMS_OTSC1.
    pms_adcmon_evrcon,
    // The GTM and EGTM input-output selection (kind 1): the four OTBU registers and OTSC0.
    gtm_ios,
    egtm_ios,
};

// The interrupt router's registers besides its selection register (interrupt layouts).
struct InterruptRegs {
    uint32_t ssi = 0;  // the SSI item's register (interrupt_select only)
    uint32_t sp = 0;   // the SP item's register: tos and enable bit per lane byte
    uint32_t is = 0;   // the IS item's OIXMS, followed by OIXS0 and OIXS1
};

// Flags of a source (Source::flags).
enum SourceFlags : uint8_t {
    // A lane whose item has no kind of this source still has its lane enabled.
    kindless_enabled = 1,
    // A lane whose item has no kind of this source is left out: nothing written, nothing enabled.
    kindless_left_out = 2,
    // Every item other than 0 selects kind 1.
    any_item = 4,
};

struct Source {
    // Class of the lanes (zctrl_otgb16_ctrl::src).
    uint8_t src;
    Layout layout;
    // Register index of instance 0; instance i has register reg + i.
    uint32_t reg = 0;
    uint16_t instances = 1;
    Beyond beyond = Beyond::ignored;
    // The lane number's bit (picked_lane and lane_bit layouts).
    uint8_t lane_bit = 2;
    // The bits of a kind field, from bit 0 (or from bit 8 * lane in the lane_field layout).
    uint32_t kind_mask = 3;
    // items[k - 1] is the item (zctrl_otgb16_ctrl::ts16) of kind k, 0 where kind k has none; a kind
    // without an item reads back as complex.
    std::array<uint16_t, 15> items{};
    Params params = Params::none;
    // The parameter registers: PMS_OTSC0 and PMS_OTSC1 (power management), the first OTBU register
    // and OTSC0 (input-output selection).
    std::array<uint32_t, 2> param_regs{};
    uint8_t flags = 0;
    // Interrupt layouts: the other registers, and the bits of the SP item's tos by the device's
    // chip generation (0 to 3).
    InterruptRegs interrupt{};
    std::array<uint32_t, 4> tos_masks{};
    // 0 when every device reads the source back, else the only generation that does.
    uint32_t read_generation = 0;
};

// The DMA items of the kind codes 1, 2 and 8 to 15 (channel groups); codes 3 to 7 have none.
inline constexpr std::array<uint16_t, 15> dma_items = {ZCTRL_OTGB_TS16_DMA_PF,
                                                       ZCTRL_OTGB_TS16_DMA_ERR,
                                                       0,
                                                       0,
                                                       0,
                                                       0,
                                                       0,
                                                       ZCTRL_OTGB_TS16_DMA_C15,
                                                       ZCTRL_OTGB_TS16_DMA_C31,
                                                       ZCTRL_OTGB_TS16_DMA_C47,
                                                       ZCTRL_OTGB_TS16_DMA_C63,
                                                       ZCTRL_OTGB_TS16_DMA_C79,
                                                       ZCTRL_OTGB_TS16_DMA_C95,
                                                       ZCTRL_OTGB_TS16_DMA_C111,
                                                       ZCTRL_OTGB_TS16_DMA_C127};

// Item of a nonzero kind code; a kind without an item is complex.
inline uint16_t item_of(const Source& s, uint32_t kind) {
    if (kind >= 1 && kind <= s.items.size() && s.items[kind - 1] != 0) return s.items[kind - 1];
    return ZCTRL_OTGB_TS16_COMPLEX;
}

// Kind code of a lane's item, 0 for an item that is none of the source's.
inline uint32_t kind_of(const Source& s, uint32_t ts16) {
    if ((s.flags & any_item) != 0) return ts16 != 0 ? 1 : 0;
    if (ts16 == 0) return 0;
    for (uint32_t k = 0; k < s.items.size(); ++k) {
        if (s.items[k] == ts16) return k + 1;
    }
    return 0;
}

// Register index for a lane of `instance`; callers have dealt with the lanes Beyond leaves without
// a register.
inline uint32_t register_of(const Source& s, uint32_t instance) {
    if (s.beyond == Beyond::ignored) return s.reg;
    return s.reg + (instance < s.instances ? instance : s.instances - 1u);
}

}  // namespace zept::ts16
