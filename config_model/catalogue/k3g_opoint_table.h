// Which observation point feeds each of the 48 source positions of a generation-3 trace module.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zept {

// Number of source positions of a generation-3 trace module.
inline constexpr std::size_t k3g_source_count = 48;

// Returns the table of the k3g_source_count observation points (zctrl_opoint_et values, 0 for an
// unconnected position) connected to the source positions of the device's trace module: the QV3Fx
// A-step (the whole id 0x1021E083), every device whose main record has two CPU observation blocks
// (the QV3Bx and QV3Ax, whose blocks select their two cores through the last two columns) and
// every other device each have their own table. Never null; the table is constant and lives for the
// whole run. Any id may be given.
const uint32_t* k3g_opoint_table(uint32_t device_type);

}  // namespace zept
