// Trace-module kinds: the one key by which the libraries choose the classes that serve a device
// (configuration class, stream decoder, trigger-bus decoder, continuous-trace class, recorder
// capability) and the profile of facts every kind shares.
//
// A device's kind follows the trace-module version of its catalogue record; the QV3Fx A-step is
// the one device whose kind is told by its whole JTAG id.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device_catalogue.h"
#include "message_lengths.h"
#include "zept_types.h"

namespace zept {

// JTAG id of the QV3Fx A-step silicon (all 32 bits compared): a generation-3 module whose DST
// messages, length codes, bus status and sideband words follow rules of their own.
inline constexpr uint32_t device_type_qv3fx_a_step = 0x1021E083u;

// The kinds of trace module.
enum class TraceModuleKind : uint8_t {
    none,        // no trace module (version 0, unknown devices)
    k1g_full,    // full module of generation 1 (version 0x310)
    k1g_mini,    // mini module of version 0x320 (generation 1, and the QV2Fx A-step's)
    k2g_full,    // full module of generation 2 (version 0x410)
    k2g_mini,    // mini module of generation 2 (version 0x420)
    k3g,         // generation-3 module pair (version 0x500)
    k3g_a_step,  // the generation-3 module pair of the QV3Fx A-step (version 0x500)
};
inline constexpr size_t trace_module_kind_count = 7;

// Constant facts of one kind of trace module.
struct TraceModuleProfile {
    TraceModuleKind kind;
    const char* name;               // short name of the kind, for messages and test output
    uint32_t zept_version;          // trace-module version (0 for none)
    bool mini;                      // true for the mini modules
    uint32_t trace_data_format;     // zctrl_trace_data_format_et: TDR, QBRX, or ERR for none
    uint32_t stream_count;          // trace streams the message list decodes (one per module)
    uint32_t second_module_offset;  // register offset of the second module's window (0: none)
    uint32_t family_id;             // generic id of the module family (`zept_device`)
    uint32_t window_size;           // bytes of the module's register window (0: none)
    // EMEM control registers and the trace memory of generations 1 and 2 (0: none). The mini
    // modules write no EMEM register; their generation's addresses tell such registers apart in
    // a configuration.
    uint32_t emem_control_base;
    uint32_t trace_mem_base;
    // Where the FIFO of the continuous trace (16 KB, the XTM) starts in the module's FIFO address
    // space and in the trace memory (0: none).
    uint32_t fifo_offset;
    // Bits of a core's status word whose change does not make the status new, and the bit that
    // tells a core suspended by a full FIFO.
    uint32_t status_ignored_bits;
    uint32_t status_suspend_bit;
    // Length in bits after the header nibble by header length code (message_length_code_count
    // entries; message_lengths.h); null for none.
    const uint8_t* message_lengths;
    // The register whose write starts CPU 0 after a halt after reset (the last write of such a
    // configuration).
    uint32_t cpu0_start_address;
    // Facts of the chip that a module of generations 1 and 2 records into (0: none): the window
    // address of the module's registers and of the CPUs' debug status as the continuous trace
    // reaches them, the EMEM region that trace to the EMEM lies in where the device's record places
    // no XTM, the size of an EMEM tile, and whether the EMEM's clock is enabled before a recording.
    // (A mini module's trace RAM is its catalogue record's.)
    uint32_t cont_module_base;
    uint32_t cont_cpu_register_base;
    uint32_t emem_region_address;
    uint32_t emem_tile_size;
    bool emem_clock_enable;
    // Bits of a module register's bus address that the access window keeps, and where the window
    // reaches the trace memory (its 4 MB from trace_mem_base; 0: the trace memory is reached
    // directly).
    uint32_t window_address_mask;
    uint32_t trace_memory_window;
    // Bits of a bus observation's status that do not make it new (0: none).
    uint32_t bus_status_ignored_bits;
    // Facts of the QV3Fx A-step: its SPB observation point (which reports bus status, and whose
    // comparator masks count with those of the CPU blocks in a trace trigger), DST messages 15
    // bits wide (0: the table's width), time counts without the extension of generation 3, and
    // sideband words whose low master numbers carry bits 6 and 7.
    bool spb_opoint;
    uint32_t dst_width;
    bool extended_time_counts;
    bool sideband_master_bits;
    // Facts of the chip generation the kind belongs to (0 for none), which every catalogue record
    // of that generation has, with a module or without: the base of the debug-system registers
    // and the device's target address range (first and last address, inclusive).
    uint32_t generation;
    uint32_t debug_base;
    uint32_t range_first;
    uint32_t range_last;
    // Base of the module's register window (0: none), and the size in bytes of the trace memory
    // from trace_mem_base (0: none).
    uint32_t module_base;
    uint32_t trace_memory_size;
    // CPU observation blocks and trace buffer (KB, as the recorder reports it) of the kind's
    // modules: a single module has at most cpu_blocks[0] blocks (a mini module exactly that
    // many) and the buffer buffer_kb[0] (generation 1: its XTM, none without one); of the module
    // pair of generation 3 a device has the first, the second or both, each with its blocks and
    // its buffer.
    uint32_t cpu_blocks[2];
    uint32_t buffer_kb[2];
};

// Size in KB of the XTM, the FIFO of the continuous trace of generations 1 and 2 (a generation-1
// module's buffer).
inline constexpr uint32_t xtm_fifo_kb = 16;

// Tiles of the EMEM, counted from the trace memory's start, that a configuration sets up for a TCM
// buffer: the tile configuration has a pair of bits for each of the first 16 (the tile mask a bit
// for each of 32), so a TCM buffer lies in them.
inline constexpr uint32_t emem_config_tiles = 16;

// The smallest recording buffer of a full module of generations 1 and 2, in KB; a TCM holds one.
inline constexpr uint32_t min_tcm_buffer_kb = 8;

// The granule of a recording buffer of a full module of generations 1 and 2, in KB: a buffer
// starts on one (the recorder reads a buffer out from the start of the granule its start lies in)
// and is a whole number of them, so a TCM, whose last buffer ends at its end, is one too.
inline constexpr uint32_t tcm_buffer_granule_kb = 4;

// One profile per kind, in TraceModuleKind order: kind, name, version, mini, data format, streams,
// second module's offset, family id, register window size, EMEM control base, trace-memory base,
// FIFO offset, status bits ignored, suspend bit, message lengths; CPU 0 start; continuous module
// base, CPU register base, EMEM region, EMEM tile size, EMEM clock enable, window
// address mask, trace-memory window; bus status bits ignored; the A-step's facts (SPB point, DST
// width, extended time counts, sideband master bits); the generation's facts
// (generation, debug base, address range); module base, trace-memory size; CPU blocks and buffers.
// The kind none takes the status bits and the CPU 0 start of generations 1 and 2.
// clang-format off
inline constexpr TraceModuleProfile trace_module_profiles[trace_module_kind_count] = {
    {TraceModuleKind::none,       "none",             0,     false, ZCTRL_TDF_ERR,  0, 0,       zept_device_none,
     0,        0,           0,           0,       0x700,  4,      nullptr,
     0xF0000490u, 0,           0,           0,           0,       false, 0xFFFFFFFFu, 0,           0,
     false, 0,  false, false,
     0, 0,           0,           0,
     0,           0,         {0, 0}, {0, 0}},
    {TraceModuleKind::k1g_full,   "K1g full",         0x310, false, ZCTRL_TDF_TDR,  1, 0,       zept_device_k1g_full,
     0x10000,  0xF90E6000u, 0x9F000000u, 0xE000,  0x700,  4,      message_lengths_k1g,
     0xF0000490u, 0xF00E8000u, 0xF00000E8u, 0x9F100000u, 0x10000, false, 0xF0FFFFFFu, 0xAF000000u, 8,
     false, 0,  false, false,
     1, 0xF0000400u, 0x8FE70000u, 0x8FE77FFFu,
     0xF90E8000u, 0x400000u, {2, 0}, {xtm_fifo_kb, 0}},
    {TraceModuleKind::k1g_mini,   "K1g mini",         0x320, true,  ZCTRL_TDF_TDR,  1, 0,       zept_device_k1g_mini,
     0x3015,   0xF90E6000u, 0x9F000000u, 0,       0x700,  4,      message_lengths_k1g,
     0xF0000490u, 0xF00E8000u, 0xF00000E8u, 0x9F100000u, 0x10000, false, 0xF0FFFFFFu, 0xAF000000u, 8,
     false, 0,  false, false,
     1, 0xF0000400u, 0x8FE70000u, 0x8FE77FFFu,
     0xF9100000u, 0x400000u, {1, 0}, {8, 0}},
    {TraceModuleKind::k2g_full,   "K2g full",         0x410, false, ZCTRL_TDF_TDR,  1, 0,       zept_device_k2g_full,
     0x20000,  0xFA006000u, 0xB9000000u, 0x3E000, 0x700,  4,      message_lengths_k2g,
     0xF0000490u, 0xFA010000u, 0xF00010E8u, 0xB9400000u, 0x40000, true,  0xFFFFFFFFu, 0,           8,
     false, 0,  false, false,
     2, 0xF0000400u, 0x8FE00000u, 0x8FE7FFFFu,
     0xFA010000u, 0x400000u, {3, 0}, {16, 0}},
    {TraceModuleKind::k2g_mini,   "K2g mini",         0x420, true,  ZCTRL_TDF_TDR,  1, 0,       zept_device_k2g_mini,
     0x3015,   0xFA006000u, 0xB9000000u, 0,       0x700,  4,      message_lengths_k2g,
     0xF0000490u, 0xFA010000u, 0xF00010E8u, 0xB9400000u, 0x40000, true,  0xFFFFFFFFu, 0,           8,
     false, 0,  false, false,
     2, 0xF0000400u, 0x8FE00000u, 0x8FE7FFFFu,
     0xFB718000u, 0x400000u, {1, 0}, {8, 0}},
    {TraceModuleKind::k3g,        "K3g",              0x500, false, ZCTRL_TDF_QBRX, 2, 0x40000, zept_device_k3g,
     0x102000, 0,           0,           0,       0xE000, 0x1000, message_lengths_k3g,
     0xFA101010u, 0,           0,           0,           0,       false, 0xFFFFFFFFu, 0,           0,
     false, 0,  true,  false,
     3, 0xFA180000u, 0x8FE00000u, 0x8FE7FFFFu,
     0xFA000000u, 0,         {4, 2}, {32, 16}},
    {TraceModuleKind::k3g_a_step, "K3g QV3Fx A-step", 0x500, false, ZCTRL_TDF_QBRX, 2, 0x40000, zept_device_k3g,
     0x102000, 0,           0,           0,       0xE000, 0x1000, message_lengths_k2g,
     0xFA101010u, 0,           0,           0,           0,       false, 0xFFFFFFFFu, 0,           8,
     true,  15, false, true,
     3, 0xFA180000u, 0x8FE00000u, 0x8FE7FFFFu,
     0xFA000000u, 0,         {4, 2}, {32, 16}},
};
// clang-format on

// Returns the profile of a kind. Never fails; the profile is static and belongs to the catalogue.
constexpr const TraceModuleProfile& trace_module_profile(TraceModuleKind kind) {
    const auto i = static_cast<size_t>(kind);
    return trace_module_profiles[i < trace_module_kind_count ? i : 0];
}

// Returns the kind of a trace-module version: 0x310, 0x320, 0x410, 0x420, 0x500 (never the A-step
// kind, which needs the device's id); TraceModuleKind::none for every other version.
constexpr TraceModuleKind trace_module_kind_of_version(uint32_t zept_version) {
    switch (zept_version) {
        case 0x310: return TraceModuleKind::k1g_full;
        case 0x320: return TraceModuleKind::k1g_mini;
        case 0x410: return TraceModuleKind::k2g_full;
        case 0x420: return TraceModuleKind::k2g_mini;
        case 0x500: return TraceModuleKind::k3g;
        default: return TraceModuleKind::none;
    }
}

// Returns the profile whose generation facts, module base and data format a catalogue record of
// chip generation `generation` has: that of the generation's mini module when `mini` is true, else
// that of its full module (generation 3: its module pair); the profile of no module for
// generation 0 and for a generation without such a module. A record's module base and data format
// follow its chip generation, not its module's version: the mini module of the QV2Fx A-step
// carries generation 1's version on a generation-2 chip.
constexpr const TraceModuleProfile& generation_module_profile(uint32_t generation, bool mini) {
    for (const TraceModuleProfile& p : trace_module_profiles) {
        if (p.kind != TraceModuleKind::k3g_a_step && p.zept_version != 0 &&
            p.generation == generation && p.mini == mini)
            return p;
    }
    return trace_module_profiles[0];
}

// Whether a module of profile `p` may have `blocks` CPU observation blocks: a mini module exactly
// its one, another single module at most its count, the module pair of generation 3 the blocks of
// its first module, of its second or of both; a record without module none.
constexpr bool module_cpu_blocks_fit(const TraceModuleProfile& p, uint32_t blocks) {
    if (p.cpu_blocks[1] != 0) {
        return blocks == p.cpu_blocks[0] || blocks == p.cpu_blocks[1] ||
               blocks == p.cpu_blocks[0] + p.cpu_blocks[1];
    }
    return p.mini ? blocks == p.cpu_blocks[0] : blocks <= p.cpu_blocks[0];
}

// The trace-buffer size in KB, as the recorder reports it, of a module of profile `p` with `blocks`
// CPU observation blocks (module_cpu_blocks_fit) and, on generation 1, an XTM or none (`no_xtm`):
// its module's buffer; of the module pair of generation 3 the buffers of the modules it has.
constexpr uint32_t module_trace_buffer_kb(const TraceModuleProfile& p, uint32_t blocks,
                                          bool no_xtm) {
    if (p.cpu_blocks[1] != 0) {
        const bool both = blocks == p.cpu_blocks[0] + p.cpu_blocks[1];
        return (both || blocks == p.cpu_blocks[0] ? p.buffer_kb[0] : 0) +
               (both || blocks == p.cpu_blocks[1] ? p.buffer_kb[1] : 0);
    }
    return no_xtm ? 0 : p.buffer_kb[0];
}

// Size in KB of a mini module's trace RAM, which is its whole recording buffer (both mini kinds).
inline constexpr uint32_t mini_trace_ram_kb =
    trace_module_profile(TraceModuleKind::k1g_mini).buffer_kb[0];
static_assert(trace_module_profile(TraceModuleKind::k2g_mini).buffer_kb[0] == mini_trace_ram_kb);

// Returns the kind of the module that a catalogue record describes on the device `device_type`:
// by the record's trace-module version, except that the whole id device_type_qv3fx_a_step gives
// TraceModuleKind::k3g_a_step whatever the record. A record's own device_type never names the
// A-step (it is masked), so a caller without the device's id may pass it and gets the kind by
// version. Any record and id may be given.
TraceModuleKind trace_module_kind_of_record(const DeviceDescriptor& record, uint32_t device_type);

// Returns the profile that serves a device whose catalogue record is `record`: that of the kind of
// its module (trace_module_kind_of_record), and for a record without a trace module that of the
// full module of its chip generation (generation 3's module pair for generation 3), so that such a
// device is reached by its chip's rules; the "Unknown" record (generation 0) gets the profile of no
// module. Never fails; the profile belongs to the catalogue.
const TraceModuleProfile& device_profile(const DeviceDescriptor& record, uint32_t device_type);

// Returns the profile whose EMEM serves a record: device_profile, and generation 2's full module
// for a record whose profile has no EMEM (the "Unknown" record). Never fails.
const TraceModuleProfile& emem_profile(const DeviceDescriptor& record, uint32_t device_type);

// Whether `id` is the family id of a mini module (zept_device_k1g_mini, zept_device_k2g_mini).
bool is_mini_family_id(uint32_t id);

// Whether a profile is that of a full module of generations 1 and 2, whose trace lies in the EMEM.
inline bool is_emem_full_module(const TraceModuleProfile& p) {
    return !p.mini && p.emem_control_base != 0;
}

// Returns the profile of the module a catalogue record describes, by the record's version alone
// (for the facts that the A-step shares with its generation, such as whether the module is a mini
// module). Never fails; the profile belongs to the catalogue.
const TraceModuleProfile& record_module_profile(const DeviceDescriptor& record);

// Returns the kind of the device's mini module when `mini` is nonzero, else of its main module
// (find_mini_device_descriptor / find_device_descriptor). Any id may be given; an unknown one or
// one without such a module gives TraceModuleKind::none (the QV3Fx A-step id always gives its own
// kind).
TraceModuleKind trace_module_kind(uint32_t device_type, uint8_t mini);

}  // namespace zept
