// Per-core trace registers of generation-3 devices.
//
// Each core has two trace registers of its own, outside the trace module: TRCCFG (which trace
// source of the core is active) and TRCFILT (filters such as the exclusion of context-save-area
// accesses from data trace). CpuTraceRegs holds their values for the six cores and the CPUCS core
// (index 6) and appends the ones away from their defaults to the configuration and clean-up lists.
// The registers have addresses but no place in the trace module's register image.
#pragma once

#include <cstdint>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/config_object/config_regs.h"

namespace zept {

class CpuTraceRegs {
public:
    static constexpr uint32_t core_count = 7;  // cores 0..5 and CPUCS

    // Fills the register addresses and names; the values are set by setup.
    CpuTraceRegs();

    // Stores the device and its catalogue record; all 14 values become 0.
    void setup(uint32_t device_type);

    // Index of the core an observation point belongs to: n for the points of core n that the
    // device has (CPU, SRI and IIM forms), 6 for the CPUCS points, 0 for every other point.
    uint32_t core_index(uint32_t opoint) const;

    // Whether the point is of a core the device has (or of CPUCS): core_index gives its own core,
    // not core 0 in its place.
    bool has_core(uint32_t opoint) const;

    // TRCCFG of the point's core = (source << 16) | 0x8003.
    void set_source(uint32_t opoint, uint8_t source);
    // Bits 16..23 of the point's core's TRCCFG.
    uint8_t get_source(uint32_t opoint) const;
    // TRCCFG of the point's core = its default (0).
    void clear(uint32_t opoint);
    // Whether the point's core excludes context-save-area accesses (TRCFILT bit 8).
    bool get_exclude_csa(uint32_t opoint) const;
    // TRCFILT of the point's core = 0x103 when `exclude`, else its default (0).
    void set_exclude_csa(uint32_t opoint, bool exclude);

    // Stores a value by target address (the first TRCCFG or TRCFILT address that matches): true;
    // false when no address matches.
    bool set_reg(uint32_t address, uint32_t value);
    // Reads the value stored for such an address into *value: true; false (value untouched) when
    // no address matches. `value` must not be null.
    bool get_reg(uint32_t address, uint32_t* value) const;
    // Whether the address is the TRCCFG or TRCFILT of a core the device does not have: the lists
    // never write it.
    bool lacks_register(uint32_t address) const;

    // Called when a block starts or stops observing the trigger bus; nothing to do here.
    void otgb_added() {}
    void otgb_removed() {}

    // Appends, for the device's cores and then CPUCS, each TRCCFG and TRCFILT that differs from its
    // default (address, value, name).
    void add_config_regs(RegisterList& list) const;
    // The same walk for the clean-up list: every appended entry has the value 2.
    void add_cleanup_regs(RegisterList& list) const;

    // Register addresses and names by core index (for callers that list or test them).
    static uint32_t trccfg_address(uint32_t core) { return 0xF881FD50u + core * 0x40000u; }
    static uint32_t trcfilt_address(uint32_t core) { return trccfg_address(core) + 4; }

private:
    template <class Add>
    void walk(Add add) const;
    // Number of the device's own cores whose registers the lists walk (at most 6).
    uint32_t device_cores() const;
    // The core index of the register at `address` and whether it is the core's TRCFILT: true;
    // false when no address matches.
    bool locate(uint32_t address, uint32_t& core, bool& filter) const;

    uint32_t device_ = 0;
    const DeviceDescriptor* descriptor_;
    uint32_t trccfg_address_[core_count];
    const char* trccfg_name_[core_count];
    uint32_t trccfg_[core_count] = {};
    uint32_t trccfg_default_ = 0;
    uint32_t trcfilt_address_[core_count];
    const char* trcfilt_name_[core_count];
    uint32_t trcfilt_[core_count] = {};
    uint32_t trcfilt_default_ = 0;
};

}  // namespace zept
