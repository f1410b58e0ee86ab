// The lane translation of the trigger-source register sets: one walk over the table's sources,
// the interrupt router's two layouts and the parameter registers.
#include "ts16_regs.h"

#include <cstring>

#include "ts16_common.h"
#include "ts16_source.h"
#include "ts16_source_walk.h"

namespace zept {

using ts16::Layout;
using ts16::Params;
using ts16::Source;

namespace {

// The 16 parameters of the GTM and EGTM input-output selection (item 1001 / 1101) from the four
// OTBU registers and OTSC0.
void read_ios_params(zctrl_otgb_param& p, const uint32_t otbu[4], uint32_t otsc0) {
    // Examples: OTBU0 bits 28-29 go to value 0 and bits 0-26 to value 1. OTBU1 to OTBU3 each give
    // bit 28 and bits 0-23. OTSC0 bits 0-2 give value 8, and the 3-bit fields at bits 4, 8, up to
    // 28 give values 9 to 15. With otsc0 = 0x51, value 8 is 1 and value 9 is 5.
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

// Sources with either interrupt-router layout go through read_interrupt and write_interrupt. All
// others use the generic read_source and write_source walk.
bool is_interrupt(const Source& s) {
    return s.layout == Layout::interrupt_select || s.layout == Layout::interrupt_kind;
}

}  // namespace

// When lane 0 matches `src` but has no item, lane 1 is chosen only if it also matches and has an
// item. Otherwise lane 0 is returned. When only lane 1 matches, it is returned even without an
// item. no_lane means neither lane has the class.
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

template <uint32_t N, const ts16::RegisterTable& table>
void TriggerSourceRegs<N, table>::get_otgb_ctrl(zctrl_otgb_ctrl_st& out) {
    // Lanes that no source claims stay at src 0, which merge treats as free.
    std::memset(&out, 0, sizeof out);
    for (const Source& s : table.sources) {
        // A source with read_generation 0 is read on every device generation. Any other source is
        // read only when the device's generation is equal.
        if (s.read_generation != 0 && s.read_generation != this->descriptor_->generation) continue;
        // The partial is zeroed for each source, so merge sees only this source's lanes. A lane
        // that two sources both claim becomes complex.
        zctrl_otgb_ctrl_st part{};
        if (is_interrupt(s)) {
            read_interrupt(s, part);
        } else {
            this->read_source(s, part,
                              [this, &s](uint32_t kind, uint32_t lane, uint32_t value,
                                         zctrl_otgb16_ctrl& out_lane) {
                                  read_params(s, kind, lane, value, out_lane.param);
                              });
        }
        ts16::merge(out, part);
    }
    // The merged result, not the register values, becomes the lane summary.
    this->note_sources(out);
}

template <uint32_t N, const ts16::RegisterTable& table>
void TriggerSourceRegs<N, table>::set_otgb_ctrl(const zctrl_otgb_ctrl_st& in) {
    write_lanes(in);
    // The lanes are read back from a copy, which leaves the lane summary as the set left it.
    TriggerSourceRegs scratch = *this;
    zctrl_otgb_ctrl_st read{};
    // The copy reads back what write_lanes produced, using the same source walk and generation
    // filter as get_otgb_ctrl.
    scratch.get_otgb_ctrl(read);
    zctrl_otgb_ctrl_st kept = in;
    bool dropped = false;
    // A requested lane with a source that reads back with src 0 cannot be expressed by these
    // registers. Such lanes are cleared, and all registers are rewritten so that none of their
    // writes remain.
    for (uint32_t l = 0; l < 2; ++l) {
        if (in.otgb16[l].src == 0 || read.otgb16[l].src != 0) continue;
        std::memset(&kept.otgb16[l], 0, sizeof kept.otgb16[l]);
        dropped = true;
    }
    if (dropped) write_lanes(kept);
}

template <uint32_t N, const ts16::RegisterTable& table>
void TriggerSourceRegs<N, table>::write_lanes(const zctrl_otgb_ctrl_st& in) {
    // Starting from empty keeps values and marks from an earlier configuration out of the result.
    // Sources then write in table order, and enable_lane only ORs bits into the mask registers.
    this->clear_all();
    for (const Source& s : table.sources) {
        if (is_interrupt(s)) {
            write_interrupt(s, in);
        } else {
            this->write_source(s, in,
                               [this, &s](uint32_t kind, uint32_t lane, const zctrl_otgb_param& p) {
                                   write_params(s, kind, lane, p);
                               });
        }
    }
}

template <uint32_t N, const ts16::RegisterTable& table>
uint32_t TriggerSourceRegs<N, table>::registers_without_address(const zctrl_otgb_ctrl_st& in,
                                                                const char** names,
                                                                uint32_t capacity) const {
    // The lanes are written into a copy, and each register written there is looked up.
    TriggerSourceRegs scratch = *this;
    scratch.set_otgb_ctrl(in);
    // With neither mask register written, no lane was enabled, so nothing is listed.
    if (scratch.written_[ts16::mask_p] == 0 && scratch.written_[ts16::mask_n] == 0) return 0;
    uint32_t missing = 0;
    for (uint32_t i = 0; i < N; ++i) {
        // A written register counts as missing when the database gives it no address.
        if (scratch.written_[i] == 0 || this->address_of(i) != 0) continue;
        // Every missing register is counted, but only the first `capacity` names are stored. A
        // result above capacity tells the caller that names were left out.
        if (missing < capacity) names[missing] = this->name_of(i);
        ++missing;
    }
    return missing;
}

template <uint32_t N, const ts16::RegisterTable& table>
uint32_t TriggerSourceRegs<N, table>::tos_mask(const Source& s) const {
    const uint32_t generation = this->descriptor_->generation;
    // A generation beyond the source's mask list falls back to entry 0. For example, generation 3
    // with two masks uses the first mask.
    return s.tos_masks[generation < s.tos_masks.size() ? generation : 0];
}

template <uint32_t N, const ts16::RegisterTable& table>
void TriggerSourceRegs<N, table>::read_interrupt(const Source& s, zctrl_otgb_ctrl_st& part) const {
    const ts16::InterruptRegs& r = s.interrupt;
    // The three IS registers sit at consecutive indices from r.is. An unwritten one counts as 0.
    const auto read_is = [this, &r](zctrl_otgb16_ctrl& lane) {
        ts16::read_int_is(lane.param,
                          {this->value_if_written(r.is), this->value_if_written(r.is + 1),
                           this->value_if_written(r.is + 2)});
    };
    // In this layout one selection register carries the kind in bits 0-1 and the lane in bit 2.
    // For example, v = 5 gives kind 1 and lane 1, which is the IS item on lane 1. Kind 3 hands the
    // lanes over to the SP register.
    if (s.layout == Layout::interrupt_kind) {
        if (this->written_[s.reg] == 0) return;
        const uint32_t v = this->values_[s.reg];
        const uint32_t kind = v & 3;
        if (kind == 1 || kind == 2) {
            zctrl_otgb16_ctrl& lane =
                ts16::set_lane(part, (v >> 2) & 1, s.src, 0,
                               kind == 1 ? ZCTRL_OTGB_TS16_INT_IS : ZCTRL_OTGB_TS16_INT_SPA);
            if (kind == 1) read_is(lane);
        } else if (kind == 3) {
            // The SP item on each lane whose enable bit (7 of the lane's byte) the SP register
            // sets.
            const uint32_t sp = this->value_if_written(r.sp);
            for (uint32_t l = 0; l < 2; ++l) {
                // Each lane owns one byte of the SP register: bit 7 enables the lane and the
                // byte's low bits, cut by tos_mask, give tos. For example, 0x8200 enables lane 1
                // with tos bits 0x82.
                if (((sp >> (8 * l + 7)) & 1) == 0) continue;
                zctrl_otgb16_ctrl& lane = ts16::set_lane(part, l, s.src, 0, ZCTRL_OTGB_TS16_INT_SP);
                lane.param.num_param = 1;
                lane.param.int_sp.tos = (sp >> (8 * l)) & tos_mask(s);
            }
        }
        return;
    }
    // In this layout bits 0-1 are the kind, bit 9 is the lane and bit 8 makes the item complex.
    // For example, 0x202 gives SPA on lane 1 and 0x101 gives complex on lane 0.
    if (this->written_[s.reg] != 0) {
        const uint32_t v = this->values_[s.reg];
        const uint32_t kind = v & 3;
        if (kind != 0) {
            uint16_t item = ZCTRL_OTGB_TS16_COMPLEX;
            if ((v & 0x100) == 0 && kind == 1) item = ZCTRL_OTGB_TS16_INT_IS;
            if ((v & 0x100) == 0 && kind == 2) item = ZCTRL_OTGB_TS16_INT_SPA;
            zctrl_otgb16_ctrl& lane = ts16::set_lane(part, (v >> 9) & 1, s.src, 0, item);
            if (item == ZCTRL_OTGB_TS16_INT_IS) read_is(lane);
        }
    }
    // The SSI register uses kind bits 0-1 and lane bit 2. A lane already set by the selection
    // register becomes complex rather than taking the second item.
    if (this->written_[r.ssi] != 0) {
        const uint32_t v = this->values_[r.ssi];
        const uint32_t kind = v & 3;
        if (kind != 0) {
            const uint16_t item = kind == 1 ? ZCTRL_OTGB_TS16_INT_SSI : ZCTRL_OTGB_TS16_COMPLEX;
            zctrl_otgb16_ctrl& lane = part.otgb16[(v >> 2) & 1];
            lane.src = s.src;
            lane.ts16 = lane.ts16 != 0 ? static_cast<uint16_t>(ZCTRL_OTGB_TS16_COMPLEX) : item;
        }
    }
    if (this->written_[r.sp] != 0) {
        const uint32_t v = this->values_[r.sp];
        for (uint32_t l = 0; l < 2; ++l) {
            if (((v >> (8 * l + 7)) & 1) == 0) continue;
            zctrl_otgb16_ctrl& lane = part.otgb16[l];
            lane.src = s.src;
            // A lane that already holds an item becomes complex, and its parameters are left as
            // they were.
            if (lane.ts16 != 0) {
                lane.ts16 = ZCTRL_OTGB_TS16_COMPLEX;
            } else {
                lane.ts16 = ZCTRL_OTGB_TS16_INT_SP;
                lane.param.num_param = 1;
                lane.param.int_sp.tos = (v >> (8 * l)) & tos_mask(s);
            }
        }
    }
}

template <uint32_t N, const ts16::RegisterTable& table>
void TriggerSourceRegs<N, table>::write_interrupt(const Source& s, const zctrl_otgb_ctrl_st& in) {
    const ts16::InterruptRegs& r = s.interrupt;
    // The selection register is assigned, so the last INT lane decides its value; its lane bit and
    // the SP item's code follow the layout.
    const bool by_kind = s.layout == Layout::interrupt_kind;
    const uint32_t lane_bit = by_kind ? 2 : 9;
    for (uint32_t l = 0; l < 2; ++l) {
        const zctrl_otgb16_ctrl& c = in.otgb16[l];
        if (c.src != s.src) continue;
        switch (c.ts16) {
            case ZCTRL_OTGB_TS16_INT_SSI:
                // The kind layout has no SSI register, so SSI is not written here. It never reads
                // back, and set_otgb_ctrl then drops that lane.
                if (by_kind) break;
                this->write(r.ssi, l << 2 | 1);
                this->enable_lane(l);
                break;
            case ZCTRL_OTGB_TS16_INT_IS: {
                // For example, IS on lane 1 writes 0x201 in the select layout and 5 in the kind
                // layout.
                this->write(s.reg, l << lane_bit | 1);
                const ts16::IntIsRegs is = ts16::int_is_regs(c.param);
                this->write(r.is, is.oixms);
                this->write(r.is + 1, is.oixs0);
                this->write(r.is + 2, is.oixs1);
                this->enable_lane(l);
                break;
            }
            case ZCTRL_OTGB_TS16_INT_SPA:
                this->write(s.reg, l << lane_bit | 2);
                this->enable_lane(l);
                break;
            case ZCTRL_OTGB_TS16_INT_SP: {
                // Kind 3 marks SP in the selection register. The SP value is ORed onto what is
                // already there, so both lanes can hold SP. For example, tos 2 on lane 1 adds
                // 0x8000 | 0x200. With reset, only the enable bit is set.
                if (by_kind) this->write(s.reg, 3);
                uint32_t v = this->values_[r.sp] | 1u << (8 * l + 7);
                if (c.param.reset == 0) v |= (c.param.int_sp.tos & tos_mask(s)) << (8 * l);
                this->write(r.sp, v);
                this->enable_lane(l);
                break;
            }
            default: break;
        }
    }
}

template <uint32_t N, const ts16::RegisterTable& table>
void TriggerSourceRegs<N, table>::read_params(const Source& s, uint32_t kind, uint32_t lane,
                                              uint32_t value, zctrl_otgb_param& p) const {
    // Parameter registers that were not written read as 0.
    const uint32_t first = this->value_if_written(s.param_regs[0]);
    const uint32_t second = this->value_if_written(s.param_regs[1]);
    switch (s.params) {
        case Params::adc_bits:
            // The parameter of either item sits in its own bits.
            if (kind == 1) {
                p.num_param = 1;
                p.value[0] = (value >> 3) & 3;
            } else if (kind == 2) {
                p.num_param = 1;
                p.value[1] = (value >> 5) & 3;
            }
            break;
        case Params::pms_otsc:
            // Kind 1 reads the low byte of the lane's 16-bit half of the first register. Other
            // kinds read the lane's nibble at bit 8*lane of the second register and the 5-bit
            // field at bit 16.
            if (kind == 1) {
                p.num_param = 1;
                p.value[0] = (first >> (16 * lane)) & 0xFF;
            } else {
                p.num_param = 2;
                p.value[0] = (second >> (8 * lane)) & 0xF;
                p.value[1] = (second >> 16) & 0x1F;
            }
            break;
        case Params::pms_adcmon_evrcon:
            // lam comes from bits 0-3 and ham from bits 8-11 of the lane's half. ec is the lane's
            // nibble, while dmonad and smcdbg are the second register's top two bytes, which both
            // lanes share.
            if (kind == 1) {
                p.num_param = 2;
                p.pms_adcmon.lam = (first >> (16 * lane)) & 0xF;
                p.pms_adcmon.ham = (first >> (16 * lane + 8)) & 0xF;
            } else {
                p.num_param = 3;
                p.pms_evrcon.ec = (second >> (8 * lane)) & 0xF;
                p.pms_evrcon.dmonad = (second >> 16) & 0xFF;
                p.pms_evrcon.smcdbg = (second >> 24) & 0xFF;
            }
            break;
        case Params::gtm_ios:
        case Params::egtm_ios: {
            // Only item 1 has parameters here. The four OTBU registers follow param_regs[0] at
            // consecutive indices, and the second parameter register is OTSC0.
            if (kind != 1) break;
            const uint32_t otbu0 = s.param_regs[0];
            const uint32_t otbu[4] = {first, this->value_if_written(otbu0 + 1),
                                      this->value_if_written(otbu0 + 2),
                                      this->value_if_written(otbu0 + 3)};
            read_ios_params(p, otbu, second);
            break;
        }
        case Params::none: break;
    }
}

template <uint32_t N, const ts16::RegisterTable& table>
void TriggerSourceRegs<N, table>::write_params(const Source& s, uint32_t kind, uint32_t lane,
                                               const zctrl_otgb_param& p) {
    const uint32_t first = s.param_regs[0];
    const uint32_t second = s.param_regs[1];
    switch (s.params) {
        case Params::pms_otsc:
            // A reset clears both registers, including the other lane's fields.
            if (p.reset != 0) {
                this->write(first, 0);
                this->write(second, 0);
            } else if (kind == 1) {
                // Only the lane's 16-bit half is replaced. For example, lane 1 with value 5 keeps
                // the low half and sets 0x00050000.
                const uint32_t keep = this->values_[first] & ~(0xFFFFu << (16 * lane));
                this->write(first, keep | (p.value[0] & 0xF) << (16 * lane));
            } else {
                // The lane's nibble is cleared along with bits 16-31, and then the shared 5-bit
                // field is written again.
                uint32_t v = this->values_[second] & ~(0xFu << (8 * lane)) & 0xFFFFu;
                v |= (p.value[0] & 0xF) << (8 * lane);
                v |= (p.value[1] & 0x1F) << 16;
                this->write(second, v);
            }
            break;
        case Params::pms_adcmon_evrcon: {
            // Starting from the current values keeps the other lane's fields. Both registers are
            // written even when only one changes.
            uint32_t c0 = this->values_[first];
            uint32_t c1 = this->values_[second];
            if (p.reset != 0) {
                c0 = 0;
                c1 = 0;
            } else if (kind == 1) {
                const uint32_t half = (p.pms_adcmon.lam & 0xF) | (p.pms_adcmon.ham & 0xF) << 8;
                c0 = (c0 & ~(0xFFFFu << (16 * lane))) | half << (16 * lane);
            } else {
                c1 = (c1 & ~(0xFu << (8 * lane))) | (p.pms_evrcon.ec & 0xF) << (8 * lane);
                // dmonad and smcdbg are shared by both lanes, so the lane written last decides
                // them.
                c1 = (c1 & 0x0000FFFFu) | (p.pms_evrcon.dmonad & 0xFF) << 16 |
                     (p.pms_evrcon.smcdbg & 0xFF) << 24;
            }
            this->write(first, c0);
            this->write(second, c1);
            break;
        }
        case Params::gtm_ios:
        case Params::egtm_ios: {
            if (kind != 1) break;
            if (p.reset != 0) {
                for (uint32_t k = 0; k < 4; ++k) this->write(first + k, 0);
                this->write(second, 0);
                break;
            }
            const uint32_t* e = p.value;
            // Packs the values into the same bit positions that read_ios_params takes them from.
            this->write(first, (e[0] & 3) << 28 | (e[1] & 0x7FFFFFF));
            for (uint32_t k = 1; k < 4; ++k) {
                this->write(first + k, (e[2 * k] & 1) << 28 | (e[2 * k + 1] & 0xFFFFFF));
            }
            this->write(second, (e[8] & 7) | (e[9] & 0xF) << 4 | (e[10] & 7) << 8 |
                                    (e[11] & 0xF) << 12 | (e[12] & 7) << 16 | (e[13] & 0xF) << 20 |
                                    (e[14] & 7) << 24 | e[15] << 28);
            break;
        }
        case Params::adc_bits:  // the converter's parameter bits are not written
        case Params::none: break;
    }
}

// The member templates are defined only in this file, so only these two register sets, with 28 and
// 43 registers, can be used. Each N must equal its table's count.
template class TriggerSourceRegs<28, ts16::regs_table>;
template class TriggerSourceRegs<43, ts16::regs_k3g_table>;

}  // namespace zept
