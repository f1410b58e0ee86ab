// The trace-module kinds: their profiles and the choice of a device's kind.
#include "trace_module_kind.h"

#include "message_lengths.h"
#include "zept_types.h"

namespace zept {

namespace {

// One profile per kind, in TraceModuleKind order: kind, name, version, mini, data format, streams,
// second module's offset, family id, register window size, EMEM control base, trace-memory base,
// FIFO offset, status bits ignored, suspend bit, message lengths; CPU 0 start; continuous module
// base, CPU register base, EMEM region, EMEM tile size, EMEM clock enable, window
// address mask, trace-memory window; bus status bits ignored; scan lengths; the A-step's facts (SPB
// point, DST width, extended time counts, sideband master bits). The kind none takes the status
// bits and the CPU 0 start of generations 1 and 2.
// clang-format off
constexpr TraceModuleProfile profiles[trace_module_kind_count] = {
    {TraceModuleKind::none,       "none",             0,     false, ZCTRL_TDF_ERR,  0, 0,       zept_device_none,
     0,        0,           0,           0,       0x700,  4,      nullptr,
     0xF0000490u, 0,           0,           0,           0,       false, 0xFFFFFFFFu, 0,           0,
     nullptr,             false, 0,  false, false},
    {TraceModuleKind::k1g_full,   "K1g full",         0x310, false, ZCTRL_TDF_TDR,  1, 0,       zept_device_k1g_full,
     0x10000,  0xF90E6000u, 0x9F000000u, 0xE000,  0x700,  4,      message_lengths_k1g,
     0xF0000490u, 0xF00E8000u, 0xF00000E8u, 0x9F100000u, 0x10000, false, 0xF0FFFFFFu, 0xAF000000u, 8,
     message_lengths_k1g, false, 0,  false, false},
    {TraceModuleKind::k1g_mini,   "K1g mini",         0x320, true,  ZCTRL_TDF_TDR,  1, 0,       zept_device_k1g_mini,
     0x3015,   0xF90E6000u, 0x9F000000u, 0,       0x700,  4,      message_lengths_k1g,
     0xF0000490u, 0xF00E8000u, 0xF00000E8u, 0x9F100000u, 0x10000, false, 0xF0FFFFFFu, 0xAF000000u, 8,
     message_lengths_k1g, false, 0,  false, false},
    {TraceModuleKind::k2g_full,   "K2g full",         0x410, false, ZCTRL_TDF_TDR,  1, 0,       zept_device_k2g_full,
     0x20000,  0xFA006000u, 0xB9000000u, 0x3E000, 0x700,  4,      message_lengths_k2g,
     0xF0000490u, 0xFA010000u, 0xF00010E8u, 0xB9400000u, 0x40000, true,  0xFFFFFFFFu, 0,           8,
     message_lengths_k2g, false, 0,  false, false},
    {TraceModuleKind::k2g_mini,   "K2g mini",         0x420, true,  ZCTRL_TDF_TDR,  1, 0,       zept_device_k2g_mini,
     0x3015,   0xFA006000u, 0xB9000000u, 0,       0x700,  4,      message_lengths_k2g,
     0xF0000490u, 0xFA010000u, 0xF00010E8u, 0xB9400000u, 0x40000, true,  0xFFFFFFFFu, 0,           8,
     message_lengths_k2g, false, 0,  false, false},
    {TraceModuleKind::k3g,        "K3g",              0x500, false, ZCTRL_TDF_QBRX, 2, 0x40000, zept_device_k3g,
     0x102000, 0,           0,           0,       0xE000, 0x1000, message_lengths_k3g,
     0xFA101010u, 0,           0,           0,           0,       false, 0xFFFFFFFFu, 0,           0,
     scan_lengths_k3g,    false, 0,  true,  false},
    {TraceModuleKind::k3g_a_step, "K3g QV3Fx A-step", 0x500, false, ZCTRL_TDF_QBRX, 2, 0x40000, zept_device_k3g,
     0x102000, 0,           0,           0,       0xE000, 0x1000, message_lengths_k2g,
     0xFA101010u, 0,           0,           0,           0,       false, 0xFFFFFFFFu, 0,           8,
     message_lengths_k2g, true,  15, false, true},
};
// clang-format on

}  // namespace

const TraceModuleProfile& trace_module_profile(TraceModuleKind kind) {
    const auto i = static_cast<size_t>(kind);
    return profiles[i < trace_module_kind_count ? i : 0];
}

TraceModuleKind trace_module_kind_of_version(uint32_t zept_version) {
    switch (zept_version) {
        case 0x310: return TraceModuleKind::k1g_full;
        case 0x320: return TraceModuleKind::k1g_mini;
        case 0x410: return TraceModuleKind::k2g_full;
        case 0x420: return TraceModuleKind::k2g_mini;
        case 0x500: return TraceModuleKind::k3g;
        default: return TraceModuleKind::none;
    }
}

TraceModuleKind trace_module_kind_of_record(const DeviceDescriptor& record, uint32_t device_type) {
    if (device_type == device_type_qv3fx_a_step) return TraceModuleKind::k3g_a_step;
    return trace_module_kind_of_version(record.zept_version);
}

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

const TraceModuleProfile& emem_profile(const DeviceDescriptor& record, uint32_t device_type) {
    const TraceModuleProfile& p = device_profile(record, device_type);
    return p.emem_control_base != 0 ? p : trace_module_profile(TraceModuleKind::k2g_full);
}

bool is_mini_family_id(uint32_t id) {
    for (const TraceModuleProfile& p : profiles) {
        if (p.mini && p.family_id == id) return true;
    }
    return false;
}

const TraceModuleProfile& record_module_profile(const DeviceDescriptor& record) {
    return trace_module_profile(trace_module_kind_of_version(record.zept_version));
}

TraceModuleKind trace_module_kind(uint32_t device_type, uint8_t mini) {
    const DeviceDescriptor* record =
        mini != 0 ? find_mini_device_descriptor(device_type) : find_device_descriptor(device_type);
    return trace_module_kind_of_record(*record, device_type);
}

}  // namespace zept
