// Configuration classes of the full trace module of generations 1 and 2: the object, its creation,
// the per-device set-up, register access by address, the refresh of derived settings and the small
// queries.
#include <cstring>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/opoint_helpers.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "config_model/regmaps/regmap_k12g_full.h"
#include "config_regs_k12g.h"
#include "config_regs_k12g_layout.h"
#include "config_regs_k12g_regs.h"

namespace zept {

using namespace k12g;

namespace {

// Whether the record of a device's main module says that the module has no XTM.
bool module_without_xtm(uint32_t device_type) {
    // A device whose catalogue record has no trace-memory entry gives false here, so change_device
    // leaves its buffer where it is.
    const DeviceTraceMemory* memory = device_trace_memory(find_device_descriptor(device_type));
    return memory != nullptr && memory->xtm_absent;
}

}  // namespace

// The geometry fields read layout_, which works because layout_ is declared before them. A gen of
// 2 picks layout_k2g and any other value picks layout_k1g.
CZeptConfigRegsK12g::CZeptConfigRegsK12g(uint32_t gen)
    : CZeptConfigRegs(k12g_num_regs),
      gen_(gen),
      layout_(gen == 2 ? layout_k2g : layout_k1g),
      xtm_kb_(layout_.memory.xtm_kb),
      tile_kb_(layout_.memory.tile_kb),
      xtm_offset_(layout_.memory.xtm_offset) {
    // The object stays marked read-only until init_device clears the mark.
    read_only_ = 1;
}

std::unique_ptr<CZeptConfigRegs> CZeptConfigRegsK1g::create() {
    return make_config_regs<CZeptConfigRegsK1g>();
}
std::unique_ptr<CZeptConfigRegs> CZeptConfigRegsK2g::create() {
    return make_config_regs<CZeptConfigRegsK2g>();
}

// Generation 2 never pairs flash ports, whatever the catalogue row says.
bool CZeptConfigRegsK12g::paired_flash() const {
    return !gen2() && device_paired_flash(device_type_);
}

// Block 0 is TCX itself. Block 1 lies a fixed tcy_distance away on both generations, and block 2
// lies at the generation's own distance.
uint16_t CZeptConfigRegsK12g::cpu_block_reg_offset(uint32_t block) const {
    switch (block) {
        case 1: return tcy_distance;
        case 2: return layout().cpu2_reg_distance;
        default: return 0;
    }
}

uint32_t CZeptConfigRegsK12g::not_set_marker() const { return layout().not_set_marker; }

uint16_t CZeptConfigRegsK12g::cpu_reg(uint32_t block, uint16_t relative) const {
    // For example, block 1 and relative r give k12g_first_tcx + tcy_distance + r.
    return static_cast<uint16_t>(k12g_first_tcx + cpu_block_reg_offset(block) + relative);
}

bool CZeptConfigRegsK12g::reg_exists(uint16_t number) const {
    // Generation 1 asks its table. A full generation-2 module has every map number, while a
    // reduced one asks its own table.
    if (!gen2()) return k12g_reg_exists(number);
    return reduced_module_ ? k2g_reg_exists(number) : number < k12g_num_regs;
}

// ----- device ------------------------------------------------------------------------------------

void CZeptConfigRegsK12g::setup_device() {
    adopt_device(device_type_, find_device_descriptor(device_type_));
    // The trace memory as the catalogue's record of the full module gives it; a record without one
    // (an unknown device) keeps the previous geometry.
    const DeviceTraceMemory* memory = device_trace_memory(descriptor_);
    // Generation 1 always has two bus blocks and 64 KB tiles, replacing the tile size the
    // constructor took from the layout.
    if (!gen2()) {
        bus_block_count_ = 2;
        tile_kb_ = 64;
        if (memory != nullptr) {
            xtm_kb_ = memory->xtm_kb;
            xtm_offset_ = memory->xtm_offset;
            tcm_kb_ = memory->tcm_kb;
        }
        // Unlike the geometry, this is recomputed even for an unknown device, which then counts as
        // having an XTM.
        xtm_absent_ = memory != nullptr && memory->xtm_absent;
    } else {
        // This is cleared first so that an unknown generation-2 device counts as a full module,
        // while its bus-block count stays as before.
        reduced_module_ = 0;
        if (memory != nullptr) {
            tcm_kb_ = memory->tcm_kb;
            bus_block_count_ = memory->bus_blocks;
            reduced_module_ = static_cast<uint8_t>(memory->reduced);
        }
    }
    // The register window, the EMEM control registers and the trace memory of the generation's
    // full module, as its profile gives them (the catalogue's records take their module base from
    // there too).
    const TraceModuleProfile& module =
        trace_module_profile(gen2() ? TraceModuleKind::k2g_full : TraceModuleKind::k1g_full);
    module_start_ = module.module_base;
    // This is an exclusive end: in_window accepts module_start_ up to, but not including, this
    // address.
    module_end_ = module.module_base + module.window_size;
    emem_base_ = module.emem_control_base;
    trace_mem_base_ = module.trace_mem_base;
}

void CZeptConfigRegsK12g::init_device(uint32_t device_type) {
    // This must be assigned before reset_regs, whose ts16_.init reads it. The geometry is only set
    // afterwards by setup_device.
    device_type_ = device_type;
    read_only_ = 0;
    modified_ = 0;
    bus1_claimed_ = 0;
    reset_regs();
    setup_device();
}

bool CZeptConfigRegsK12g::change_device(uint32_t device_type) {
    // A refused device returns false with nothing changed. Unlike init_device, an accepted one
    // keeps the register image.
    if (!accepts_device(device_type, 0)) return false;
    if (module_without_xtm(device_type)) {
        // The new device has no XTM: a buffer there moves to the TCM.
        zctrl_recbuf_ctrl_st buffer;
        // The buffer is read and rewritten while the old device's geometry is still in place,
        // because setup_device runs only afterwards.
        get_recbuf(&buffer);
        if (buffer.trace_memory == 2) {
            buffer.trace_memory = 1;
            set_recbuf(&buffer);
        }
    }
    device_type_ = device_type;
    setup_device();
    return true;
}

// Generation 1 always has the SPB point, while generation 2 has it only on the full module.
bool CZeptConfigRegsK12g::has_spb_opoint() { return !gen2() || reduced_module_ == 0; }

// ----- registers ---------------------------------------------------------------------------------

void CZeptConfigRegsK12g::reset_regs() {
    // When begin_set refuses, nothing is reset, not even the trigger-source registers.
    if (!begin_set()) return;
    for (uint16_t n = 0; n < k12g_num_regs; ++n) regs_[n] = k12g_reg_default(n);
    // This overrides the default of MCXEVT0, so that get_recbuf and the lists can tell a buffer
    // that was never set.
    regs_[k12g_regs::zept_mcxevt(0).number] = not_set_marker();
    // Every block is free after a reset: no block observes a core.
    std::memset(core_flags_, 0, sizeof core_flags_);
    ts16_.init(device_type_);
}

bool CZeptConfigRegsK12g::module_reg_number(uint32_t address, uint16_t* number) const {
    // Small values are taken as offsets into the map, and window addresses as target addresses.
    // For example, module_start_ + 0x40 gives the same number as offset 0x40.
    if (address < 0x10000) {
        *number = k12g_reg_index(address);
    } else if (in_window(address)) {
        *number = k12g_reg_index(address - module_start_);
    } else {
        return false;
    }
    return true;
}

bool CZeptConfigRegsK12g::get_reg(uint32_t address, uint32_t* value) {
    uint16_t number;
    if (!module_reg_number(address, &number)) return ts16_.get_reg(address, value);
    // The address maps into the module, but its number lies beyond the map, so it is neither in
    // the image nor a trigger-source register.
    if (number >= k12g_num_regs) return false;
    *value = regs_[number];
    return true;
}

bool CZeptConfigRegsK12g::set_reg(uint32_t address, uint32_t value) {
    // The refusal is checked before the address is routed, so a read-only object also refuses
    // trigger-source writes.
    if (!begin_set()) return false;
    if (!in_window(address)) return ts16_.set_reg(address, value);
    const uint16_t number = k12g_reg_index(address - module_start_);
    if (number >= k12g_num_regs) return false;
    // The value is stored as given, even for a number that reg_exists denies on this device.
    regs_[number] = value;
    return true;
}

bool CZeptConfigRegsK12g::lacks_register(uint32_t address) const {
    uint16_t number;
    // Trigger-source addresses and numbers beyond the map are not reported, so only map registers
    // that this device's module lacks give true.
    if (!module_reg_number(address, &number)) return false;
    return number < k12g_num_regs && !reg_exists(number);
}

bool CZeptConfigRegsK12g::set_regs(const uint32_t* addresses, const uint32_t* values,
                                   uint16_t count, uint16_t* accepted) {
    return set_regs_one_by_one(addresses, values, count, accepted);
}

const char* CZeptConfigRegsK12g::get_reg_name(uint32_t address) {
    if (in_window(address)) {
        const uint16_t number = k12g_reg_index(address - module_start_);
        return number < k12g_num_regs ? k12g_reg_names[number] : "ERROR";
    }
    const char* name = ts16_.get_reg_name(address);
    return name != nullptr ? name : "ERROR";
}

uint32_t CZeptConfigRegsK12g::get_reg_default(uint32_t offset) {
    // Generation-1 modules have no TCZ block: offsets from 0x8000 fold onto the block below.
    const uint16_t number = k12g_reg_index(offset & layout().reg_offset_mask);
    // A number beyond the map has no default and reads 0.
    return number < k12g_num_regs ? k12g_reg_default(number) : 0;
}

// ----- per-point decoder parameter ---------------------------------------------------------------

uint8_t CZeptConfigRegsK12g::get_opoint_param(uint32_t opoint) {
    if (!gen2()) {
        // Generation 1 answers from this fixed set alone, without reading any register.
        switch (opoint) {
            case 208:
            case 209:
            case 210:
            case 144:
            case 176:
            case 191:
            case 240:
            case 241:
            case 244:
            case 245:
            case 246:
            case 247:
            case 248: return 10;
            default: return 0;
        }
    }
    // Generation 2 rules a different set, adding 250 and dropping 240 to 248. Points outside it
    // give 0.
    const bool ruled = (opoint >= 208 && opoint <= 213) || opoint == 144 || opoint == 176 ||
                       opoint == 191 || opoint == 250;
    if (!ruled) return 0;

    // Find the block that observes the point and look at its four access-id masks.
    auto any_bit14 = [this](const uint16_t masks[4]) {
        for (int i = 0; i < 4; ++i) {
            if (regs_[masks[i]] & 0x4000u) return true;
        }
        return false;
    };
    const bool cpu_point = is_cpu_trace_opoint(static_cast<int>(opoint));
    // A non-CPU point is looked for in the bus blocks first. If no bus block observes it, it still
    // goes on to the CPU blocks and the SPB below.
    if (!cpu_point) {
        for (uint32_t b = 0; b < bus_block_count_; ++b) {
            uint32_t p = 0;
            get_bus_block_opoint(b, &p);
            if (p != opoint) continue;
            // Bus block 1's masks are block 0's shifted by sri2_distance. For example, its mask i
            // is zept_sri1acmsk(i).number + sri2_distance.
            const uint16_t d = b == 0 ? 0 : sri2_distance;
            const uint16_t masks[4] = {
                static_cast<uint16_t>(k12g_regs::zept_sri1acmsk(0).number + d),
                static_cast<uint16_t>(k12g_regs::zept_sri1acmsk(1).number + d),
                static_cast<uint16_t>(k12g_regs::zept_sri1acmsk(2).number + d),
                static_cast<uint16_t>(k12g_regs::zept_sri1acmsk(3).number + d)};
            return any_bit14(masks) ? 0 : 12;
        }
    }
    // The first block whose point matches decides the result.
    for (uint32_t b = 0; b < num_cpu_blocks(); ++b) {
        uint32_t p = 0;
        get_cpu_block_opoint(b, &p);
        if (p != opoint) continue;
        const uint16_t masks[4] = {cpu_reg(b, in_tcx(k12g_regs::zept_tcxacmsk(0))),
                                   cpu_reg(b, in_tcx(k12g_regs::zept_tcxacmsk(1))),
                                   cpu_reg(b, in_tcx(k12g_regs::zept_tcxacmsk(2))),
                                   cpu_reg(b, in_tcx(k12g_regs::zept_tcxacmsk(3)))};
        return any_bit14(masks) ? 0 : 12;
    }
    if (opoint == opoint_spb) {
        const uint16_t masks[4] = {
            k12g_regs::zept_spbacmsk(0).number, k12g_regs::zept_spbacmsk(1).number,
            k12g_regs::zept_spbacmsk(2).number, k12g_regs::zept_spbacmsk(3).number};
        return any_bit14(masks) ? 0 : 12;
    }
    // A ruled point that no block observes gets 12.
    return 12;
}

// ----- refresh -----------------------------------------------------------------------------------

void CZeptConfigRegsK12g::refresh_from_registers() {
    // The point read is discarded. The getter is called for what it leaves in the object, such as
    // bus_opoint_.
    for (uint32_t b = 0; b < bus_block_count_; ++b) {
        uint32_t p = 0;
        get_bus_block_opoint(b, &p);
    }
    // All descriptors are cleared first, so that only triggers that the readers below find set get
    // a descriptor again.
    std::memset(trig_info_, 0, sizeof trig_info_);
    // This is also bounded by max_cpu_blocks, because only five CPU groups of descriptors exist.
    // Each pass rewrites the block's data-trigger and IP-trigger descriptors.
    for (uint32_t b = 0; b < num_cpu_blocks() && b < max_cpu_blocks; ++b) {
        zeptcl_dtu_ctrl_trig_st trig;
        std::memset(&trig, 0, sizeof trig);
        read_cpu_data_trigger(b, trig);
        zeptcl_ptu_ctrl_st ptu;
        std::memset(&ptu, 0, sizeof ptu);
        read_ip_trigger(b, ptu);
    }
    uint32_t action = 0;
    zeptcl_dtu_ctrl_trig_st trig;
    // The two generations read the module's triggers in different orders and conditions.
    // Generation 1 always reads the SPB triggers, while generation 2 reads them only when it has
    // the SPB point.
    if (!gen2()) {
        if (bus_block_count_ != 0) {
            for (uint32_t b = 0; b < bus_block_count_; ++b) {
                std::memset(&trig, 0, sizeof trig);
                get_bus_data_trigger(b, trig);
            }
            get_sri_error_trigger(&action);
        }
        std::memset(&trig, 0, sizeof trig);
        get_spb_data_trigger(trig);
        get_reset_trigger(&action);
        get_krab_suspend_trigger(&action);
        get_spb_error_trigger(&action);
    } else {
        if (bus_block_count_ != 0) {
            get_krab_suspend_trigger(&action);
            get_sri_error_trigger(&action);
            for (uint32_t b = 0; b < bus_block_count_; ++b) {
                std::memset(&trig, 0, sizeof trig);
                get_bus_data_trigger(b, trig);
            }
        }
        if (has_spb_opoint()) {
            std::memset(&trig, 0, sizeof trig);
            get_spb_data_trigger(trig);
            get_reset_trigger(&action);
            get_spb_error_trigger(&action);
        }
    }
    // As with the readers above, the records are discarded; only what the calls leave in the
    // object matters.
    TaskQualifier task;
    std::memset(&task, 0, sizeof task);
    get_task_qualifier(task);
    zctrl_recbuf_ctrl_st buffer;
    get_recbuf(&buffer);
}

}  // namespace zept
