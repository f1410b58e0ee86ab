// Peripheral trigger-source registers of the 16-bit trigger-bus lanes.
//
// The trace module's trigger bus has two 16-bit lanes; each carries the trigger signals of one
// peripheral source (interrupt router, DMA, safety unit, converter, power management ...), which
// is switched on by registers in the peripheral itself, outside the trace module. A
// TriggerSourceRegs holds the values that a configuration writes into those registers, translates
// between them and the lane description zctrl_otgb_ctrl_st, serves single-register access by
// target address and contributes the registers to the configuration and clean-up lists. It is
// built from a register table (ts16::RegisterTable): the registers' names and list bits and the
// table of trigger sources, whose rows name the registers of each source, the interrupt router's
// included. Ts16Regs serves the full and mini modules of generations 1 and 2, Ts16RegsK3g
// generation 3.
//
// Register addresses come from the register-name database of the selected device (by register
// name); a register whose address the database cannot give is left out of both lists, so that it
// is never written to a wrong address.
#pragma once

#include <cstdint>

#include "ts16_register_set.h"
#include "ts16_source.h"
#include "zept_types.h"

namespace zept {

// No lane carries the class (find_source_lane).
inline constexpr uint32_t no_lane = 0xFFFF;

// Returns the lane (0 or 1) that carries source class `src`: lane 0 when it has that class and a
// source item, else lane 1 when it has the class and an item, else lane 0 when it has the class;
// else lane 1 when it has the class; else no_lane. Callers treat every answer above 1 as none.
uint32_t find_source_lane(const zctrl_otgb_ctrl_st& lanes, uint32_t src);

namespace ts16 {
// The 28 registers of generations 1 and 2: names, the converter's fixed address, the "_OCS" bit 3
// in the lists, the converter's clock register under its generation-1 name "VADC_CLC", and the
// sources (ts16_table_k12g.cpp).
extern const RegisterTable regs_table;
// The 43 registers of generation 3: names, the extra list bits ("_OCS" bit 3, the DMA "_OTSS"
// bit 15, "OCSTM" bit 7) and the sources (ts16_table_k3g.cpp).
extern const RegisterTable regs_k3g_table;
}  // namespace ts16

// Trigger-source registers of one register table. Besides the lane translation it has the shared
// register set's members: set_size (N), init, set_reg, get_reg, get_reg_name, add_config_regs and
// add_cleanup_regs (with the table's extra bits in both lists), sources, index_of, address_of and
// name_of.
template <uint32_t N, const ts16::RegisterTable& table>
class TriggerSourceRegs : public ts16::RegisterSet<N, table> {
public:
    // A fresh set: no device, every register unwritten, lane summary 0.
    TriggerSourceRegs() = default;

    // Fills `out` (cleared first) from the written registers and updates the lane summary. Within
    // one source a later register on the same lane replaces an earlier one; two classes on one
    // lane read back as a complex lane (src 255, ts16 0xC000).
    void get_otgb_ctrl(zctrl_otgb_ctrl_st& out);
    // Replaces the whole trigger-source configuration by the one the lanes ask for (registers
    // written earlier through set_reg are dropped). A lane that switches nothing on, so that it
    // reads back disabled (an item its source class lacks, a source the device's module does not
    // read back), writes no register: the configuration is that of the other lane alone.
    void set_otgb_ctrl(const zctrl_otgb_ctrl_st& in);
    // The registers that set_otgb_ctrl(in) writes for a lane it switches on and for which the
    // device's register-name database gives no address, so that the lane would not reach the
    // device whole: their table names (constant texts) in index order, the first `capacity` of
    // them stored in `names`, and their count as the result. 0 when the lanes switch nothing on
    // (no lane enable is written), or when every register written has an address. Changes
    // nothing. `names` may be null only when `capacity` is 0.
    uint32_t registers_without_address(const zctrl_otgb_ctrl_st& in, const char** names,
                                       uint32_t capacity) const;

private:
    using Base = ts16::RegisterSet<N, table>;

    // Replaces the configuration by the registers that the lanes write, whatever they read back.
    void write_lanes(const zctrl_otgb_ctrl_st& in);
    // The interrupt router (source `s` of an interrupt layout), both ways.
    void read_interrupt(const ts16::Source& s, zctrl_otgb_ctrl_st& part) const;
    void write_interrupt(const ts16::Source& s, const zctrl_otgb_ctrl_st& in);
    // A lane's parameters of kind `kind` on lane `lane` from the parameter registers of source `s`
    // (and the selection register's `value`), and back.
    void read_params(const ts16::Source& s, uint32_t kind, uint32_t lane, uint32_t value,
                     zctrl_otgb_param& p) const;
    void write_params(const ts16::Source& s, uint32_t kind, uint32_t lane,
                      const zctrl_otgb_param& p);
    // The bits of the SP item's tos on the device.
    uint32_t tos_mask(const ts16::Source& s) const;
};

using Ts16Regs = TriggerSourceRegs<28, ts16::regs_table>;
using Ts16RegsK3g = TriggerSourceRegs<43, ts16::regs_k3g_table>;

extern template class TriggerSourceRegs<28, ts16::regs_table>;
extern template class TriggerSourceRegs<43, ts16::regs_k3g_table>;

}  // namespace zept
