// Peripheral trigger-source registers of generation 3 (see ts16_regs.h for the scheme).
#pragma once

#include <cstdint>

#include "ts16_register_set.h"
#include "ts16_regs.h"
#include "ts16_source.h"
#include "zept_types.h"

namespace zept {

namespace ts16 {
// The 43 registers of generation 3: names and the extra list bits ("_OCS" bit 3, the DMA "_OTSS"
// bit 15, "OCSTM" bit 7).
extern const RegisterTable regs_k3g_table;
}  // namespace ts16

// Trigger-source registers of generation 3. Besides the lane translation it has the shared
// register set's members: set_size (43), init, set_reg, get_reg, get_reg_name, add_config_regs and
// add_cleanup_regs (with the extra bits above in both lists), sources, index_of, address_of and
// name_of.
class Ts16RegsK3g : public ts16::RegisterSet<43, ts16::regs_k3g_table> {
public:
    // A fresh set: no device, every register unwritten, lane summary 0.
    Ts16RegsK3g() = default;

    // Fills `out` (cleared first) from the written registers and updates the lane summary. Within
    // one class a later register on the same lane replaces an earlier one; two classes on one lane
    // read back as a complex lane.
    void get_otgb_ctrl(zctrl_otgb_ctrl_st& out);
    // Replaces the whole trigger-source configuration by the one the lanes ask for.
    void set_otgb_ctrl(const zctrl_otgb_ctrl_st& in);

private:
    // The interrupt router (source `s` of the interrupt layout): INT_OCS selects the IS (1) or SPA
    // (2) item on the lane of its bit 2, or (3) the SP item on each lane INT_OIT enables.
    void read_interrupt(const ts16::Source& s, zctrl_otgb_ctrl_st& part) const;
    void write_interrupt(const ts16::Source& s, const zctrl_otgb_ctrl_st& in);
    // A lane's parameters of kind `kind` on lane `lane` from the parameter registers (and the
    // selection register's `value`), and back.
    void read_params(ts16::Params params, uint32_t kind, uint32_t lane, uint32_t value,
                     zctrl_otgb_param& p) const;
    void write_params(ts16::Params params, uint32_t kind, uint32_t lane, const zctrl_otgb_param& p);
};

}  // namespace zept
