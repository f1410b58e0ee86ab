// The trace-module kinds: the choice of a device's kind and profile.
#include "trace_module_kind.h"

namespace zept {

// The A-step test comes first because that device's record carries version 0x500 and would
// otherwise give k3g; every other id falls through to the version lookup.
TraceModuleKind trace_module_kind_of_record(const DeviceDescriptor& record, uint32_t device_type) {
    if (device_type == device_type_qv3fx_a_step) return TraceModuleKind::k3g_a_step;
    return trace_module_kind_of_version(record.zept_version);
}

// Example: a generation-2 record with version 0 has kind none, so the switch gives the K2g full
// profile; generation 0 or any generation above 3 gives the none profile.
const TraceModuleProfile& device_profile(const DeviceDescriptor& record, uint32_t device_type) {
    const TraceModuleKind kind = trace_module_kind_of_record(record, device_type);
    if (kind != TraceModuleKind::none) return trace_module_profile(kind);
    switch (record.generation) {
        case 1: return trace_module_profile(TraceModuleKind::k1g_full);
        case 2: return trace_module_profile(TraceModuleKind::k2g_full);
        case 3: return trace_module_profile(TraceModuleKind::k3g);
        default: return trace_module_profile(TraceModuleKind::none);
    }
}

// Only none, k3g and the A-step kind have EMEM control base 0, so only records resolving to them
// get generation 2's full module here.
const TraceModuleProfile& emem_profile(const DeviceDescriptor& record, uint32_t device_type) {
    const TraceModuleProfile& p = device_profile(record, device_type);
    return p.emem_control_base != 0 ? p : trace_module_profile(TraceModuleKind::k2g_full);
}

bool is_mini_family_id(uint32_t id) {
    for (const TraceModuleProfile& p : trace_module_profiles) {
        if (p.mini && p.family_id == id) return true;
    }
    return false;
}

// device_type is not consulted, so an A-step record yields the k3g profile, not the A-step one.
const TraceModuleProfile& record_module_profile(const DeviceDescriptor& record) {
    return trace_module_profile(trace_module_kind_of_version(record.zept_version));
}

// A nonzero mini selects the mini descriptor lookup; the A-step id still yields its own kind
// because the record helper tests the id first.
TraceModuleKind trace_module_kind(uint32_t device_type, uint8_t mini) {
    const DeviceDescriptor* record =
        mini != 0 ? find_mini_device_descriptor(device_type) : find_device_descriptor(device_type);
    return trace_module_kind_of_record(*record, device_type);
}

}  // namespace zept
