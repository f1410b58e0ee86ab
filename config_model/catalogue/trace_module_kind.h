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
    // Lengths by which the stream scanner walks the module's TDR messages (message_lengths.h);
    // null for none.
    const uint8_t* scan_lengths;
    // Facts of the QV3Fx A-step: its SPB observation point (which reports bus status, and whose
    // comparator masks count with those of the CPU blocks in a trace trigger), DST messages 15
    // bits wide (0: the table's width), time counts without the extension of generation 3, and
    // sideband words whose low master numbers carry bits 6 and 7.
    bool spb_opoint;
    uint32_t dst_width;
    bool extended_time_counts;
    bool sideband_master_bits;
};

// Returns the profile of a kind. Never fails; the profile is static and belongs to the catalogue.
const TraceModuleProfile& trace_module_profile(TraceModuleKind kind);

// Returns the kind of a trace-module version: 0x310, 0x320, 0x410, 0x420, 0x500 (never the A-step
// kind, which needs the device's id); TraceModuleKind::none for every other version.
TraceModuleKind trace_module_kind_of_version(uint32_t zept_version);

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
