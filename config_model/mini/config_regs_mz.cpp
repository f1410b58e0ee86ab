// Mini-module configuration class: construction, device set-up, refresh, register access, defaults
// and the per-point decoder value.
#include "config_regs_mz.h"

#include <cstring>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "config_model/config_object/config_ops.h"
#include "config_model/regmaps/regmap_mini.h"
#include "config_regs_mz_fields.h"

namespace zept {

std::unique_ptr<CZeptConfigRegs> CZeptConfigRegsMz::create() {
    return make_config_regs<CZeptConfigRegsMz>();
}

// The image holds mz_num_regs registers. read_only_ 1 makes setters that go through begin_set
// refuse until init_device.
CZeptConfigRegsMz::CZeptConfigRegsMz() : CZeptConfigRegs(mz_num_regs) {
    // Until a device is set the object follows the rules of version 0x420, whose action registers
    // all exist, so that a getter on a fresh object reads defined registers.
    actions_ = {mz_regs::minizept_mcxact(29).number, mz_regs::minizept_mcxact(30).number,
                mz_regs::minizept_mcxact(31).number, mz_regs::minizept_mcxact(32).number,
                mz_regs::minizept_mcxact(33).number};
    read_only_ = 1;
}

CZeptConfigRegsMz::~CZeptConfigRegsMz() = default;

// The read-only mark is cleared before reset_regs, whose begin_set would otherwise refuse and
// leave the image without defaults. device_type_ is stored first because ts16_.init reads it.
void CZeptConfigRegsMz::init_device(uint32_t device_type) {
    device_type_ = device_type;
    read_only_ = 0;
    modified_ = 0;
    reset_regs();
    setup_device(device_type);
}

bool CZeptConfigRegsMz::change_device(uint32_t device_type) {
    // accepts_device with 1 admits only mini-module ids. On success the image is kept and only the
    // catalogue record, the windows and the action registers change.
    if (!accepts_device(device_type, 1)) return false;
    setup_device(device_type);
    return true;
}

void CZeptConfigRegsMz::setup_device(uint32_t device_type) {
    const DeviceDescriptor* descriptor = find_mini_device_descriptor(device_type);
    adopt_device(device_type, descriptor);
    mini_ = 1;

    // Where the module's registers and its trace RAM lie, as the catalogue's mini-module record
    // gives them. A record without a trace RAM (the "Unknown" one) gets an empty module window:
    // every bus address then lies outside the module.
    module_base_ = 0;
    module_end_ = 0;
    tram_address_ = 0;
    tram_read_address_ = 0;
    if (const DeviceModuleWindow* w = device_module_window(descriptor_)) {
        module_base_ = descriptor_->zept_base;
        // Example: zept_base B and window_size S give the window [B, B+S). An address equal to B+S
        // is already outside.
        module_end_ = module_base_ + record_module_profile(*descriptor_).window_size;
        tram_address_ = w->tram_address;
        tram_read_address_ = trace_ram_read_address(*w);
    }

    // Version 0x320 has no read-data register, so read_data becomes no_register and the other four
    // move down one register each: MCXACT29 to MCXACT32 instead of 30 to 33.
    if (is_v320()) {
        actions_ = {mz::no_register, mz_regs::minizept_mcxact(29).number,
                    mz_regs::minizept_mcxact(30).number, mz_regs::minizept_mcxact(31).number,
                    mz_regs::minizept_mcxact(32).number};
    } else {
        actions_ = {mz_regs::minizept_mcxact(29).number, mz_regs::minizept_mcxact(30).number,
                    mz_regs::minizept_mcxact(31).number, mz_regs::minizept_mcxact(32).number,
                    mz_regs::minizept_mcxact(33).number};
    }
}

void CZeptConfigRegsMz::refresh_from_registers() {
    // The flag decides whether program-trace settings may be written; a configuration loaded from
    // a record or file must behave as the one that was saved, so it follows the observed point.
    program_trace_ = program_trace_of_observed();

    // These reads run for their side effects: read_data_trigger rewrites descriptor 7,
    // read_ip_trigger descriptor 6 and get_krab_suspend_trigger descriptor 4. The filled records
    // and tgact are discarded.
    zeptcl_dtu_ctrl_st dtu;
    init_dtu_ctrl(dtu);
    read_data_trigger(dtu.trig);
    zeptcl_ptu_ctrl_st ptu;
    std::memset(&ptu, 0, sizeof ptu);
    read_ip_trigger(ptu);
    uint32_t tgact = 0;
    get_reset_trigger(&tgact);
    get_krab_suspend_trigger(&tgact);
}

bool CZeptConfigRegsMz::has_spb_opoint() { return false; }

// ----- register access ---------------------------------------------------------------------------

bool CZeptConfigRegsMz::get_reg(uint32_t address, uint32_t* value) {
    uint32_t offset = address;
    // A key up to 0xFFFF is an offset and never reaches ts16_. A larger key is a bus address and
    // is rebased on module_base_ when it lies inside the window.
    if (address > 0xFFFF) {
        if (!in_module_window(address)) {
            if (is_v320()) return false;
            return ts16_.get_reg(address, value);
        }
        offset = address - module_base_;
    }
    const uint16_t number = mz_reg_index(offset);
    // A number at or above mz_num_regs means the offset names no register; the read fails and
    // *value is left untouched.
    if (number >= mz_num_regs) return false;
    *value = regs_[number];
    return true;
}

bool CZeptConfigRegsMz::set_reg(uint32_t address, uint32_t value) {
    if (!begin_set()) return false;
    // Unlike get_reg, every key is treated as a bus address, so a small offset reaches the image
    // only if it lies inside the window.
    if (!in_module_window(address)) {
        if (is_v320()) return false;
        return ts16_.set_reg(address, value);
    }
    const uint16_t number = mz_reg_index(address - module_base_);
    if (number >= mz_num_regs) return false;
    regs_[number] = value;
    return true;
}

bool CZeptConfigRegsMz::set_regs(const uint32_t* addresses, const uint32_t* values, uint16_t count,
                                 uint16_t* accepted) {
    return set_regs_one_by_one(addresses, values, count, accepted);
}

const char* CZeptConfigRegsMz::get_reg_name(uint32_t address) {
    if (in_module_window(address)) {
        const uint16_t number = mz_reg_index(address - module_base_);
        return number < mz_num_regs ? mz_reg_names[number] : "ERROR";
    }
    // Version 0x320 has no trigger-source registers, so an address outside the window names
    // nothing.
    if (is_v320()) return "ERROR";
    const char* name = ts16_.get_reg_name(address);
    return name != nullptr ? name : "ERROR";
}

uint32_t CZeptConfigRegsMz::get_reg_default(uint32_t offset) {
    // The key's bits above 16 are dropped before the lookup.
    return mz_reg_default(mz_reg_index(offset & 0xFFFF));
}

void CZeptConfigRegsMz::reset_regs() {
    if (!begin_set()) return;
    // Each register takes its own default from mz_reg_default, then ts16_.init clears the
    // trigger-source side for the current device.
    for (uint16_t n = 0; n < mz_num_regs; ++n) regs_[n] = mz_reg_default(n);
    ts16_.init(device_type_);
}

uint8_t CZeptConfigRegsMz::get_opoint_param(uint32_t opoint) {
    if (is_v320()) return 0;
    const bool bus_side = opoint == ZCTRL_OPOINT_OLDA || opoint == ZCTRL_OPOINT_LMU0 ||
                          (opoint >= ZCTRL_OPOINT_SRICPU0 && opoint <= ZCTRL_OPOINT_SRICPU5);
    if (!bus_side) return 0;
    const uint32_t masks =
        regs_[mz_regs::minizept_tcxacmsk0.number] | regs_[mz_regs::minizept_tcxacmsk1.number];
    // Bit 14 in either mask suppresses the value. For example, masks 0x4001 give 0 and masks
    // 0x0001 give 12.
    return (masks & 0x4000) != 0 ? 0 : 12;
}

TriggerInfo* CZeptConfigRegsMz::reset_descriptor(uint32_t number) {
    // Callers keep number below trigger_count. memset clears every field, then the index is put
    // back.
    TriggerInfo* info = &trig_info_[number];
    std::memset(info, 0, sizeof *info);
    info->index = number;
    return info;
}

CZeptConfigRegsMz::SavedState CZeptConfigRegsMz::save_state() const {
    SavedState state;
    state.regs = regs_;
    state.recbuf = recbuf_;
    state.program_trace = program_trace_;
    std::memcpy(state.trig_info, trig_info_, sizeof trig_info_);
    // The condition texts are saved alongside the descriptors, because descriptors 6 and 7 take
    // their texts from these buffers.
    std::memcpy(state.data_trig_text, data_trig_text_, sizeof data_trig_text_);
    std::memcpy(state.ip_trig_text, ip_trig_text_, sizeof ip_trig_text_);
    return state;
}

void CZeptConfigRegsMz::restore_state(const SavedState& state) {
    // restore_state puts back exactly the members that save_state took. The trigger-source
    // registers in ts16_, the windows and the action registers are not part of the state.
    regs_ = state.regs;
    recbuf_ = state.recbuf;
    program_trace_ = state.program_trace;
    std::memcpy(trig_info_, state.trig_info, sizeof trig_info_);
    std::memcpy(data_trig_text_, state.data_trig_text, sizeof data_trig_text_);
    std::memcpy(ip_trig_text_, state.ip_trig_text, sizeof ip_trig_text_);
}

}  // namespace zept
