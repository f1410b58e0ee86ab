// Per-core trace registers of generation-3 devices.
#include "cpu_trace_regs.h"

#include "config_model/catalogue/opoint_helpers.h"

namespace zept {

namespace {

// Indexed by core index. Entry 6 is CPUCS, matching cs_index.
constexpr const char* trccfg_names[CpuTraceRegs::core_count] = {
    "CPU0_TRCCFG", "CPU1_TRCCFG", "CPU2_TRCCFG", "CPU3_TRCCFG",
    "CPU4_TRCCFG", "CPU5_TRCCFG", "CPUCS_TRCCFG"};
constexpr const char* trcfilt_names[CpuTraceRegs::core_count] = {
    "CPU0_TRCFILT", "CPU1_TRCFILT", "CPU2_TRCFILT", "CPU3_TRCFILT",
    "CPU4_TRCFILT", "CPU5_TRCFILT", "CPUCS_TRCFILT"};

constexpr uint32_t cs_index = 6;
// core_index and has_core compare cpu_opoint's result with this value and with 192 plus the core
// number.
constexpr uint32_t cpu_cs_opoint = 207;

}  // namespace

// descriptor_ starts as the record of zept_device_none, so core_index and device_cores can read
// num_cpus before setup. Addresses and names do not change after construction.
CpuTraceRegs::CpuTraceRegs() : descriptor_(find_device_descriptor(zept_device_none)) {
    for (uint32_t i = 0; i < core_count; ++i) {
        trccfg_address_[i] = trccfg_address(i);
        trccfg_name_[i] = trccfg_names[i];
        trcfilt_address_[i] = trcfilt_address(i);
        trcfilt_name_[i] = trcfilt_names[i];
    }
}

void CpuTraceRegs::setup(uint32_t device_type) {
    device_ = device_type;
    descriptor_ = find_device_descriptor(device_type);
    for (uint32_t i = 0; i < core_count; ++i) {
        // Zero equals both defaults, so immediately after setup the walk appends nothing.
        trccfg_[i] = 0;
        trcfilt_[i] = 0;
    }
}

uint32_t CpuTraceRegs::core_index(uint32_t opoint) const {
    const uint32_t c = cpu_opoint(opoint);
    // Example: with num_cpus 4, point form 195 gives core 3, but 196 falls through to core 0. Any
    // point of a missing core therefore addresses core 0, and callers that must avoid that check
    // has_core first.
    if (c >= 192 && c < 192u + descriptor_->num_cpus) return c - 192;
    if (c == cpu_cs_opoint) return cs_index;
    return 0;
}

bool CpuTraceRegs::has_core(uint32_t opoint) const {
    const uint32_t c = cpu_opoint(opoint);
    return (c >= 192 && c < 192u + descriptor_->num_cpus) || c == cpu_cs_opoint;
}

void CpuTraceRegs::set_source(uint32_t opoint, uint8_t source) {
    // Example: source 5 gives 0x00058003, and get_source reads 5 back from bits 16-23.
    trccfg_[core_index(opoint)] = static_cast<uint32_t>(source) << 16 | 0x8003u;
}

uint8_t CpuTraceRegs::get_source(uint32_t opoint) const {
    return static_cast<uint8_t>(trccfg_[core_index(opoint)] >> 16);
}

void CpuTraceRegs::clear(uint32_t opoint) { trccfg_[core_index(opoint)] = trccfg_default_; }

bool CpuTraceRegs::get_exclude_csa(uint32_t opoint) const {
    return (trcfilt_[core_index(opoint)] & 0x100u) != 0;
}

void CpuTraceRegs::set_exclude_csa(uint32_t opoint, bool exclude) {
    // 0x103 sets bit 8, the bit that get_exclude_csa tests.
    trcfilt_[core_index(opoint)] = exclude ? 0x103u : trcfilt_default_;
}

uint32_t CpuTraceRegs::device_cores() const {
    // Capped at 6 so that CPUCS, which walk visits on its own, is never counted among the device's
    // cores.
    return descriptor_->num_cpus < cs_index ? descriptor_->num_cpus : cs_index;
}

bool CpuTraceRegs::locate(uint32_t address, uint32_t& core, bool& filter) const {
    for (uint32_t i = 0; i < core_count; ++i) {
        if (trccfg_address_[i] == address || trcfilt_address_[i] == address) {
            core = i;
            // TRCFILT lies 4 above TRCCFG and cores are 0x40000 apart, so at most one address
            // matches.
            filter = trcfilt_address_[i] == address;
            return true;
        }
    }
    return false;
}

bool CpuTraceRegs::set_reg(uint32_t address, uint32_t value) {
    uint32_t core = 0;
    bool filter = false;
    if (!locate(address, core, filter)) return false;
    (filter ? trcfilt_ : trccfg_)[core] = value;
    return true;
}

bool CpuTraceRegs::get_reg(uint32_t address, uint32_t* value) const {
    uint32_t core = 0;
    bool filter = false;
    if (!locate(address, core, filter)) return false;
    *value = (filter ? trcfilt_ : trccfg_)[core];
    return true;
}

bool CpuTraceRegs::lacks_register(uint32_t address) const {
    uint32_t core = 0;
    bool filter = false;
    // CPUCS is never reported as lacking. With num_cpus 4, for example, the registers of cores 4
    // and 5 are.
    return locate(address, core, filter) && core >= device_cores() && core != cs_index;
}

template <class Add>
void CpuTraceRegs::walk(Add add) const {
    auto visit = [&](uint32_t i) {
        if (trccfg_[i] != trccfg_default_) add(trccfg_address_[i], trccfg_[i], trccfg_name_[i]);
        if (trcfilt_[i] != trcfilt_default_) {
            add(trcfilt_address_[i], trcfilt_[i], trcfilt_name_[i]);
        }
    };
    // The device's cores are visited in index order, then CPUCS last. Cores at or above
    // device_cores() are skipped even if set_reg stored values for them.
    for (uint32_t i = 0; i < device_cores(); ++i) visit(i);
    visit(cs_index);
}

void CpuTraceRegs::add_config_regs(RegisterList& list) const {
    walk([&list](uint32_t address, uint32_t value, const char* name) {
        list.add(address, value, name);
    });
}

void CpuTraceRegs::add_cleanup_regs(RegisterList& list) const {
    // The clean-up entries match the configuration entries one for one by address, each with value
    // 2.
    walk([&list](uint32_t address, uint32_t, const char*) { list.add(address, 2); });
}

}  // namespace zept
