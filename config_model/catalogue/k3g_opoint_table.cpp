// Source positions of the generation-3 trace modules.
#include "k3g_opoint_table.h"

#include "trace_module_kind.h"

namespace zept {
namespace {

// QV3Fx A-step silicon.
constexpr uint32_t sources_qv3fx_a[k3g_source_count] = {
    192, 193, 194, 195, 196, 197, 168, 20, 168, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0,  191, 0, 191, 0, 0,
    145, 145, 146, 146, 147, 147, 0,   0,  0,   0,  0, 0, 0, 0, 0, 0, 0, 0, 22, 22,  0, 0,   0, 207,
};

// Every generation-3 device without a table of its own.
constexpr uint32_t sources_default[k3g_source_count] = {
    192, 193, 194, 195, 196, 197, 168, 0,   168, 0,   20,  20,  0,   0,   0, 0,
    0,   0,   0,   191, 0,   191, 148, 148, 145, 145, 146, 146, 147, 147, 0, 0,
    0,   0,   0,   0,   178, 176, 176, 178, 0,   0,   0,   0,   0,   0,   0, 207,
};

// Every device with two CPU observation blocks (QV3Bx, QV3Ax): its blocks are the trace cores of
// ZEPT2P, which select through the last two columns, so those columns hold the device's own cores.
constexpr uint32_t sources_two_blocks[k3g_source_count] = {
    0, 0, 0, 0, 192, 193, 0, 0, 0, 0, 20,  20,  0, 0, 0, 0, 168, 168, 0, 0, 0, 0, 191, 191,
    0, 0, 0, 0, 145, 145, 0, 0, 0, 0, 154, 154, 0, 0, 0, 0, 176, 176, 0, 0, 0, 0, 164, 207,
};

}  // namespace

const uint32_t* k3g_opoint_table(uint32_t device_type) {
    if (trace_module_kind(device_type, 0) == TraceModuleKind::k3g_a_step) return sources_qv3fx_a;
    if (find_device_descriptor(device_type)->num_cpu_blocks == 2) return sources_two_blocks;
    return sources_default;
}

}  // namespace zept
