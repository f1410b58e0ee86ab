// The walk of a register set over one source of its table, both ways (RegisterSet::read_source and
// RegisterSet::write_source). Included by the lane translation (ts16_regs.cpp) only.
#pragma once

#include <cstdint>

#include "ts16_common.h"
#include "ts16_register_set.h"
#include "ts16_regs.h"
#include "ts16_source.h"

namespace zept::ts16 {

// Walks each written instance register of the source and decodes its kind and lane. It fills that
// lane of `part` with the item the kind names, then lets `read_params` decode the parameters; a
// kind of 0 leaves the lane untouched.
template <uint32_t N, const RegisterTable& register_table>
template <class ReadParams>
void RegisterSet<N, register_table>::read_source(const Source& s, zctrl_otgb_ctrl_st& part,
                                                 ReadParams read_params) const {
    for (uint16_t instance = 0; instance < s.instances; ++instance) {
        const uint32_t index = s.reg + instance;
        if (written_[index] == 0) continue;
        const uint32_t v = values_[index];
        if (s.layout == Layout::lane_field) {
            for (uint32_t l = 0; l < 2; ++l) {
                // A lane-field register holds one kind per lane, with lane l in byte l: with
                // kind_mask 0xF, v = 0x0201 gives kind 1 on lane 0 and kind 2 on lane 1.
                const uint32_t kind = (v >> (8 * l)) & s.kind_mask;
                if (kind == 0) continue;
                // set_lane clears the lane first, so a later instance decoded onto the same lane
                // replaces an earlier one.
                zctrl_otgb16_ctrl& lane = set_lane(part, l, s.src, instance, item_of(s, kind));
                read_params(kind, l, v, lane);
            }
        } else {
            const uint32_t kind = v & s.kind_mask;
            if (kind == 0) continue;
            // Other layouts hold one kind in the low bits and its lane in bit lane_bit: with
            // lane_bit 14 and kind_mask 0xF, v = 0x4003 gives kind 3 on lane 1.
            const uint32_t l = (v >> s.lane_bit) & 1;
            zctrl_otgb16_ctrl& lane = set_lane(part, l, s.src, instance, item_of(s, kind));
            read_params(kind, l, v, lane);
        }
    }
}

template <uint32_t N, const RegisterTable& register_table>
template <class WriteParams>
void RegisterSet<N, register_table>::write_source(const Source& s, const zctrl_otgb_ctrl_st& in,
                                                  WriteParams write_params) {
    // A picked-lane source serves only the lane find_source_lane chooses; no_lane matches neither
    // 0 nor 1, so nothing is written.
    const uint32_t picked = s.layout == Layout::picked_lane ? find_source_lane(in, s.src) : no_lane;
    for (uint32_t l = 0; l < 2; ++l) {
        const zctrl_otgb16_ctrl& c = in.otgb16[l];
        if (s.layout == Layout::picked_lane ? l != picked : c.src != s.src) continue;
        const uint32_t kind = kind_of(s, c.ts16);
        // With kindless_left_out, a lane whose item maps to kind 0 is dropped: no write and no
        // enable.
        if (kind == 0 && (s.flags & kindless_left_out) != 0) continue;
        const bool beyond = c.instance >= s.instances;
        // For an instance at or past s.instances, lane_left_out drops the lane. not_written skips
        // only the register write and still writes parameters and enables the lane; any other
        // choice lets register_of pick the register.
        if (beyond && s.beyond == Beyond::lane_left_out) continue;
        if (!beyond || s.beyond != Beyond::not_written) {
            const uint32_t index = register_of(s, c.instance);
            if (s.layout == Layout::lane_field) {
                // The OR keeps the other lane's byte, so two lanes sharing one register
                // accumulate.
                write(index, values_[index] | kind << (8 * l));
            } else {
                // Replaces the whole value: kind 2 on lane 1 with lane_bit 14 writes 0x4002.
                write(index, kind | l << s.lane_bit);
            }
        }
        if (kind != 0) write_params(kind, l, c.param);
        // kindless_enabled enables the lane even when its kind is 0.
        if (kind != 0 || (s.flags & kindless_enabled) != 0) enable_lane(l);
    }
}

}  // namespace zept::ts16
