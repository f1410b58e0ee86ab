// Device ids (the JTAG ids a device answers with) that the tests choose, each by the name of its
// device. A generation-1 id names both the production device (no trace module, or the mini module
// on the QV1Fx) and its emulation device "ED" with the full module. Bits 28..31 carry the silicon
// step.
#pragma once

#include <cstdint>

namespace zept_devices {

// Generation 1.
inline constexpr uint32_t qv1fx_id = 0x001E9083;  // 3 CPUs; ED: full module 0x310, 2 CPU blocks
inline constexpr uint32_t qv1ex_id = 0x001DA083;  // 3 CPUs; its core reports no emulation extension
inline constexpr uint32_t qv1dx_id = 0x001E8083;  // 2 CPUs
inline constexpr uint32_t qv1cx_id = 0x00200083;  // 1 CPU
inline constexpr uint32_t qv1bx_id = 0x00201083;  // no trace module

// Generation 2.
inline constexpr uint32_t qv2fx_id = 0x00205083;  // full module 0x410: 3 CPU blocks, SPB
inline constexpr uint32_t qv2fx_a_step_id =
    0x10205083;  // the A step: module 0x320 in generation-2 windows
inline constexpr uint32_t qv2gx_id = 0x00215083;      // mini module 0x420 only
inline constexpr uint32_t qv2ex_id = 0x00206083;      // mini module 0x420 only
inline constexpr uint32_t qv2dx_id = 0x00207083;      // mini module 0x420 only
inline constexpr uint32_t qv2dx_ext_id = 0x00208083;  // full module
inline constexpr uint32_t qv2cx_id = 0x00209083;      // no trace module
inline constexpr uint32_t qv2bx_id = 0x0020A083;      // reduced module: 2 CPU blocks, no SPB
inline constexpr uint32_t qv2ax_ext_id = 0x0020C083;  // full module, 2 CPU blocks

// Generation 3.
inline constexpr uint32_t qv3gx_id = 0x00225083;          // 6 blocks: ZEPT4P and ZEPT2P
inline constexpr uint32_t qv3gx_step1_id = 0x10225083;    // pretrigger in whole 4 KB units
inline constexpr uint32_t qv3fx_id = 0x0022B083;          // 6 CPU blocks, two streams, 48 KB
inline constexpr uint32_t qv3fx_a_id = 0x0021E083;        // QV3FxA: 6 CPU blocks
inline constexpr uint32_t qv3fx_a_step1_id = 0x1021E083;  // SPB observation, own source table
inline constexpr uint32_t qv3ex_id = 0x0021C083;          // 4 blocks: ZEPT4P only, no SPB point
inline constexpr uint32_t qv3dx_id = 0x0021B083;          // 4 blocks, 4 cores
inline constexpr uint32_t qv3cx_id = 0x0021A083;          // 4 blocks, 3 cores
inline constexpr uint32_t qv3bx_id = 0x00226083;          // 2 blocks: ZEPT2P only, own source table
inline constexpr uint32_t qv3ax_id = 0x00219083;          // 2 blocks

// Not in the catalogue: a device without trace module.
inline constexpr uint32_t no_trace_device = 0x0021D083;

// Generic ids of a module family.
inline constexpr uint32_t k1g_mini_id = 0x0A00DD83;  // generation-1 mini module (the QV1Fx's)
inline constexpr uint32_t k2g_mini_id = 0x0A20DD83;  // generation-2 mini module

}  // namespace zept_devices
