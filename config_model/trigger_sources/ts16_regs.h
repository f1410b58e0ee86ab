// Peripheral trigger-source registers of the 16-bit trigger-bus lanes.
//
// The trace module's trigger bus has two 16-bit lanes; each carries the trigger signals of one
// peripheral source (interrupt router, DMA, safety unit, converter, power management ...), which
// is switched on by registers in the peripheral itself, outside the trace module. Ts16Regs (full
// and mini modules of generations 1 and 2) and Ts16RegsK3g (generation 3) hold the values that a
// configuration writes into those registers, translate between them and the lane description
// zctrl_otgb_ctrl_st, serve single-register access by target address and contribute the registers
// to the configuration and clean-up lists. The storage, the register access and the lists are
// shared (ts16::RegisterSet); each class adds its register table and its lane translation.
//
// Register addresses come from the register-name database of the selected device (by register
// name); a register whose address the database cannot give is left out of both lists, so that it
// is never written to a wrong address.
#pragma once

#include <cstdint>
#include <span>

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
// in the lists, and the converter's clock register under its generation-1 name "VADC_CLC".
extern const RegisterTable regs_table;
}  // namespace ts16

// Trigger-source registers of generations 1 and 2. Besides the lane translation it has the
// shared register set's members: set_size (28), init, set_reg, get_reg, get_reg_name,
// add_config_regs and add_cleanup_regs ("_OCS" registers carry bit 3 in both lists), sources,
// index_of, address_of and name_of.
class Ts16Regs : public ts16::RegisterSet<28, ts16::regs_table> {
public:
    // A fresh set: no device, every register unwritten, lane summary 0.
    Ts16Regs() = default;

    // Fills `out` (cleared first) from the written registers and updates the lane summary. Two
    // classes on one lane read back as a complex lane (src 255, ts16 0xC000).
    void get_otgb_ctrl(zctrl_otgb_ctrl_st& out);
    // Replaces the whole trigger-source configuration by the one the lanes ask for (registers
    // written earlier through set_reg are dropped).
    void set_otgb_ctrl(const zctrl_otgb_ctrl_st& in);

private:
    // The source table of the device's generation (generation 2, else generation 1).
    std::span<const ts16::Source> source_table() const;
    // The interrupt router (source `s` of the interrupt layout): INT_OIXTS selects the IS (1) or
    // SPA (2) item on the lane of its bit 9 (bit 8 set: complex), INT_OSSIC the SSI item on the
    // lane of its bit 2, INT_OIT the SP item on each lane it enables; two of them on one lane read
    // back as a complex INT lane.
    void read_interrupt(const ts16::Source& s, zctrl_otgb_ctrl_st& part) const;
    void write_interrupt(const ts16::Source& s, const zctrl_otgb_ctrl_st& in);
    // A lane's parameters of kind `kind` on lane `lane` from the parameter registers, and back.
    void read_params(ts16::Params params, uint32_t kind, uint32_t lane, zctrl_otgb_param& p) const;
    void write_params(ts16::Params params, uint32_t kind, uint32_t lane, const zctrl_otgb_param& p);
};

}  // namespace zept
