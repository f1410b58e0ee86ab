// Trace setup from a configuration record: where the trace will lie (buffer kind, address, offset,
// size), which recording mode the configuration sets up and whether it is consistent. Nothing is
// written into the device here.
#pragma once

#include <cstdint>
#include <memory>

#include "config_model/catalogue/device_catalogue.h"
#include "zept_types.h"

namespace zept::recorder {

// Recording modes; 2 and 3 are the continuous ones.
inline constexpr uint32_t trace_mode_stop_full = 0;
inline constexpr uint32_t trace_mode_circular = 1;
inline constexpr uint32_t trace_mode_fifo_gaps = 2;
inline constexpr uint32_t trace_mode_fifo_suspend = 3;
inline constexpr uint32_t trace_mode_unknown = 255;

// Where the trace lies.
inline constexpr uint32_t buffer_kind_emem_tiles = 1;
inline constexpr uint32_t buffer_kind_emem_region = 2;
inline constexpr uint32_t buffer_kind_reduced_ram = 3;
inline constexpr uint32_t buffer_kind_k3g_tbuf = 4;
inline constexpr uint32_t buffer_kind_k3g_ram = 8;

struct TraceSetup {
    const DeviceDescriptor* config_descriptor = nullptr;  // catalogue record of the zept_device
    uint32_t fifo_bottom = 0;        // trace RAM start (4 KB aligned); 0 in generation 3
    uint32_t fifo_top = 0;           // generations 1 and 2: FIFOTOP as written (0xF0000000: none)
    uint32_t fifo_previous = 0;      // generations 1 and 2: value of the FIFO-previous register
    uint32_t offset_kb = 0;          // trace start within the trace RAM
    uint32_t size_kb = 0;            // configured trace size
    uint32_t trace_ram_address = 0;  // where the trace lies
    uint32_t trace_mode = 0;         // trace_mode_*
    uint32_t buffer_kind = 0;        // buffer_kind_*
    uint32_t tile_mask = 0;          // EMEM tiles holding the trace (kind 1); 0x30000 for kind 2
    uint32_t emem_control_base = 0;
    uint32_t emem_trace_base = 0;
    uint32_t reduced_ram_address = 0;
    uint32_t emem_region_address = 0;
};

// A configuration of the recorder: compact copies of a configuration and its clean-up record
// (heap) and the setup derived from the configuration. The copies are never changed once made:
// a recording shares those it was started with, while a later set_config makes new ones.
struct TraceConfig {
    std::shared_ptr<zeptl_zeptc_st> config;
    std::shared_ptr<zeptl_zeptc_st> cleanup;
    // Whether the last set_config succeeded: a start needs a configuration that passed the checks.
    bool valid = false;
    TraceSetup setup;
};

// Copies both records compactly and derives the trace setup. Returns 0 with `text` null; else
// 0x20000000 (null record, a register count beyond the record, an inconsistent configuration) or
// 0x200000 "Unknown device" with `text` set; `tc.valid` tells whether a start may use it.
uint32_t set_config(TraceConfig& tc, const zeptl_zeptc_st* config, const zeptl_zeptc_st* cleanup,
                    const char** text);

// The setup rules of generations 1 and 2 (also generation 0) and of generation 3, over the compact
// configuration copy. Each returns the code and sets `text`.
uint32_t parse_trace_setup_k1g2g(const zeptl_zeptc_st& config, TraceSetup& setup,
                                 const char** text);
uint32_t parse_trace_setup_k3g(const zeptl_zeptc_st& config, TraceSetup& setup, const char** text);

}  // namespace zept::recorder
