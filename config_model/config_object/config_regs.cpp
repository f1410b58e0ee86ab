// Base part of the configuration-register object: construction, the default operations, the
// base rules for combining trigger actions, and the library's current-object slot.
#include "config_regs.h"

#include "config_model/register_database/register_database.h"

namespace zept {

CZeptConfigRegs::CZeptConfigRegs(uint32_t register_count)
    : descriptor_(find_device_descriptor(zept_device_none)), regs_(register_count) {}

CZeptConfigRegs::~CZeptConfigRegs() = default;

void CZeptConfigRegs::adopt_device(uint32_t device_type, const DeviceDescriptor* descriptor) {
    device_type_ = device_type;
    descriptor_ = descriptor != nullptr ? descriptor : find_device_descriptor(zept_device_none);
    // The trigger-source registers find their addresses by name in the device's register table:
    // make that table current whenever the object's device is set.
    g_register_database.select_device(device_type);
}

bool CZeptConfigRegs::set_regs_one_by_one(const uint32_t* addresses, const uint32_t* values,
                                          uint16_t count, uint16_t* accepted) {
    uint16_t taken = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (set_reg(addresses[i], values[i])) ++taken;
    }
    if (accepted != nullptr) *accepted = taken;
    return taken == count;
}

// ----- default operations: no effect, outputs untouched ------------------------------------------

void CZeptConfigRegs::get_memory_tiles(uint32_t*, uint32_t*) {}
void CZeptConfigRegs::get_spb_dcu(uint32_t*) {}
void CZeptConfigRegs::set_spb_dcu(uint32_t) {}
void CZeptConfigRegs::get_spb_error_trigger(uint32_t*) {}
void CZeptConfigRegs::set_spb_error_trigger(uint32_t) {}
void CZeptConfigRegs::get_spb_dtu_ctrl(zeptcl_dtu_ctrl_st*) {}
void CZeptConfigRegs::set_spb_dtu_ctrl(const zeptcl_dtu_ctrl_st*) {}
void CZeptConfigRegs::get_bus_block_opoint(uint32_t, uint32_t*) {}
void CZeptConfigRegs::set_bus_block_opoint(uint32_t, uint32_t) {}
void CZeptConfigRegs::get_bus_block_dcu(uint32_t*) {}
void CZeptConfigRegs::set_bus_block_dcu(uint32_t) {}
void CZeptConfigRegs::get_sri_error_trigger(uint32_t*) {}
void CZeptConfigRegs::set_sri_error_trigger(uint32_t) {}
void CZeptConfigRegs::get_bus_block_dtu_ctrl(uint32_t, zeptcl_dtu_ctrl_st*) {}
void CZeptConfigRegs::set_bus_block_dtu_ctrl(uint32_t, const zeptcl_dtu_ctrl_st*) {}
void CZeptConfigRegs::get_bus_block_task_dtu_ctrl(uint32_t, TaskDtuCtrl*) {}
void CZeptConfigRegs::set_bus_block_task_dtu_ctrl(uint32_t, const TaskDtuCtrl*) {}
uint32_t CZeptConfigRegs::get_bus_block_state(uint32_t) { return 0; }

// A class whose configuration list writes the image as it is: its copy reads the same buffer.
void CZeptConfigRegs::get_exported_recbuf(zctrl_recbuf_ctrl_st* out) const {
    clone()->get_recbuf(out);
}

void CZeptConfigRegs::read_recbuf(zctrl_recbuf_ctrl_st* out) {
    get_recbuf(out);
    get_exported_recbuf(out);
}

const char* CZeptConfigRegs::recbuf_refusal(const zctrl_recbuf_ctrl_st&) const { return nullptr; }

const char* CZeptConfigRegs::spb_dtu_refusal(const zeptcl_dtu_ctrl_st&) const { return nullptr; }
const char* CZeptConfigRegs::cpu_block_dtu_refusal(uint32_t, const zeptcl_dtu_ctrl_st&) const {
    return nullptr;
}
const char* CZeptConfigRegs::bus_block_dtu_refusal(uint32_t, const zeptcl_dtu_ctrl_st&) const {
    return nullptr;
}

void CZeptConfigRegs::clear_spb_settings() {}

bool CZeptConfigRegs::lacks_register(uint32_t) const { return false; }

uint32_t CZeptConfigRegs::otgb_registers_without_address(const zctrl_otgb_ctrl_st&, const char**,
                                                         uint32_t) {
    return 0;
}

// Trigger actions: t from the trigger's own condition registers, w from its watchpoint routing,
// r from its trace-recording routing.
uint32_t CZeptConfigRegs::combine_tgact(uint32_t t, uint32_t w, uint32_t r) {
    constexpr uint32_t complex = ZCTRL_TGACT_COMPLEX;
    if (t == complex || w == complex || r == complex) return complex;
    switch (t) {
        case ZCTRL_TGACT_DISABLED:
            return (w == 0 && r == 0) ? static_cast<uint32_t>(ZCTRL_TGACT_DISABLED) : complex;
        case ZCTRL_TGACT_TIMESTAMP:
            return (w == 0 && r == 0) ? static_cast<uint32_t>(ZCTRL_TGACT_TIMESTAMP) : complex;
        case ZCTRL_TGACT_COND_4DT:
            if (w != 0) return complex;
            if (r == 0) return ZCTRL_TGACT_COND_4DT;
            if (r == ZCTRL_TGACT_TRACE_REC) return ZCTRL_TGACT_TRACE_REC;
            return complex;
        default: break;
    }
    if (w == 0) return r == 0 ? static_cast<uint32_t>(ZCTRL_TGACT_TIMESTAMP) : complex;
    if (w == ZCTRL_TGACT_WATCHPOINT) {
        return r == ZCTRL_TGACT_TRACE_REC ? static_cast<uint32_t>(ZCTRL_TGACT_TRACE_REC)
                                          : static_cast<uint32_t>(ZCTRL_TGACT_WATCHPOINT);
    }
    return complex;
}

}  // namespace zept
