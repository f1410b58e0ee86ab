// Device catalogue: the constant facts of every known KORVA device, looked up by its 32-bit JTAG
// id.
//
// Every look-up is a pure function over constant tables: no state, no allocation, no failure. An id
// the catalogue does not know yields the "Unknown" record (or "UNKNOWN" / 0 for the scalar
// look-ups). The top four bits of a JTAG id are the silicon step and are ignored by every look-up,
// except that the whole ids of the catalogue's step rows are recognised before masking: by the
// record and memory-map look-ups where a step has records or a table of its own (the QV2Fx A-step),
// and by the look-ups of the steps' own facts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zept {

// Constant record of one device (or of one trace-module family for the generic ids). The catalogue
// hands out pointers into its own table only; the records live for the whole run and are never
// copied, modified or freed by callers.
struct DeviceDescriptor {
    const char* name;         // display name of the record
    uint32_t device_type;     // JTAG id of the device (a generic id for the family records)
    uint16_t num_cpus;        // number of CPU cores
    uint16_t num_cpu_blocks;  // CPU observation blocks of the trace module (0: none)
    uint32_t trace_buf_kb;    // trace-buffer size in KB as the recorder reports it
    uint32_t generation;      // chip generation 1, 2 or 3; 0 in the "Unknown" record
    uint32_t zept_version;    // trace-module version 0x310/0x320/0x410/0x420/0x500; 0 = no module
    uint32_t trace_data_format;  // zctrl_trace_data_format_et: 0 TDR, 0x10 QBRX, 0xEE no module
    uint32_t debug_base;         // base address of the debug-system registers
    uint32_t zept_base;          // base address of the trace module's register window (0: none)
    uint32_t range_first;        // first address of the device's target address range
    uint32_t range_last;         // last address of that range, inclusive
};
static_assert(sizeof(DeviceDescriptor) == 48, "DeviceDescriptor is a 48-byte record");
static_assert(offsetof(DeviceDescriptor, device_type) == 8);
static_assert(offsetof(DeviceDescriptor, num_cpus) == 12);
static_assert(offsetof(DeviceDescriptor, num_cpu_blocks) == 14);
static_assert(offsetof(DeviceDescriptor, trace_buf_kb) == 16);
static_assert(offsetof(DeviceDescriptor, generation) == 20);
static_assert(offsetof(DeviceDescriptor, zept_version) == 24);
static_assert(offsetof(DeviceDescriptor, trace_data_format) == 28);
static_assert(offsetof(DeviceDescriptor, debug_base) == 32);
static_assert(offsetof(DeviceDescriptor, zept_base) == 36);
static_assert(offsetof(DeviceDescriptor, range_first) == 40);
static_assert(offsetof(DeviceDescriptor, range_last) == 44);

// Bits of a JTAG id that the look-ups compare; the four bits above them are the silicon step.
inline constexpr uint32_t device_id_mask = 0x0FFFFFFFu;

// The most CPU cores a device has: the observation points, the trigger-bus providers and the
// per-core trace registers name CPUs 0 to 5.
inline constexpr uint32_t device_max_cpus = 6;

// Read-outs and the continuous trace read an XTM or a mini module's trace RAM in whole 1 KB blocks
// counted from its start, which therefore lies on a 1 KB boundary.
inline constexpr uint32_t trace_block_alignment = 0x400;

// Generic trace-module family ids (`zept_device`), used in configuration records and files when no
// concrete device is named.
inline constexpr uint32_t zept_device_k1g_full =
    0x0A00ED83u;  // K1g full module (emulation devices)
inline constexpr uint32_t zept_device_k1g_mini = 0x0A00DD83u;  // K1g mini module
inline constexpr uint32_t zept_device_k2g_full = 0x0A20ED83u;  // K2g full module
inline constexpr uint32_t zept_device_k2g_mini = 0x0A20DD83u;  // K2g mini module
inline constexpr uint32_t zept_device_k3g = 0x0A30ED83u;       // K3g module
inline constexpr uint32_t zept_device_none = 0x0BADBAD0u;      // no device / not in the catalogue

// Returns the record of the device's main (full or only) trace module; for the A-step id the K1g
// full-module family record; for any id the catalogue does not know the "Unknown" record. Never
// null; the record belongs to the catalogue. Any id may be given.
const DeviceDescriptor* find_device_descriptor(uint32_t device_type);

// Returns the record of the device's mini trace module for the devices that have one (the K1g and
// K2g mini-module family ids included); for every other id the "Unknown" record. Never null; the
// record belongs to the catalogue. Any id may be given.
const DeviceDescriptor* find_mini_device_descriptor(uint32_t device_type);

// Returns the record of the production (non-emulation) variant of the six generation-1 devices that
// exist as production devices; for every other id the "Unknown" record. Never null; the record
// belongs to the catalogue. Any id may be given.
const DeviceDescriptor* find_production_device_descriptor(uint32_t device_type);

// Returns the trace-module version of the device: that of find_mini_device_descriptor when `mini`
// is nonzero, else that of find_device_descriptor; 0 when the device has no such module or is
// unknown. Any id may be given.
uint32_t device_zept_version(uint32_t device_type, uint8_t mini);

// Returns the device name written into configuration and trace-file headers; a nonzero `ed_form`
// selects the emulation-device name for the generation-1 devices that have one. Unknown ids give
// "UNKNOWN". Never null; the text is static and belongs to the catalogue. Any id may be given.
const char* device_display_name(uint32_t device_type, uint8_t ed_form);

// Returns the chip generation of a concrete device id: 3, 2 or 1, and 0 for every other id (the
// generic family ids included, whatever their records say). Any id may be given.
int device_generation(uint32_t device_type);

// Returns the bus address of the device's emulation memory (EMEM), where the continuous trace of
// generations 1 and 2 keeps its trace FIFO: for a concrete device of generation 1 the XTM of its
// main record as the access window reaches it (0xAF200000 for the QV1Fx, 0xAF100000 for the QV1Dx
// and QV1Cx), or 0 when that record has no XTM (QV1Ex, QV1Bx, QV1Ax); emem_base_default for every
// other id. A silicon step with a main record of its own has that record's. Any id may be given.
uint32_t device_emem_base(uint32_t device_type);

// The EMEM address of every device that the EMEM table does not list.
inline constexpr uint32_t emem_base_default = 0xB9400000u;

// Returns true for the ids of the generation-2 device family (the K2g emulation device's DAPE id
// 0xDA9E included), false for every other id. Any id may be given.
bool device_family_code(uint32_t device_type);

// The trace memory of a full trace module of generations 1 and 2: the size of the trace memory
// (TCM) in KB, the size and offset of its extension (XTM; generation 1), the number of bus
// observation blocks and whether the module is a reduced one (generation 2).
// A generation-1 module either has an XTM (16 KB; 0 KB on the family record, whose XTM is not
// known) at xtm_offset from the trace memory's start, or none (xtm_absent).
struct DeviceTraceMemory {
    uint32_t tcm_kb;
    uint32_t xtm_kb;
    uint32_t xtm_offset;
    bool xtm_absent;
    uint32_t bus_blocks;
    uint32_t reduced;
};

// Whether a trace memory places an XTM: one of a size, at its offset (not absent, and not the
// family record's XTM of unknown size).
inline bool places_xtm(const DeviceTraceMemory* memory) {
    return memory != nullptr && !memory->xtm_absent && memory->xtm_kb != 0;
}

// The trace RAM of a mini trace module: its bus address, in segment 0xB. (The module's register
// window is its record's zept_base.)
struct DeviceModuleWindow {
    uint32_t tram_address;
};

// The address segment (top four bits) that a mini module's trace RAM lies in, whole.
inline constexpr uint32_t trace_ram_segment = 0xB;

// Where a read-out reads a mini module's trace RAM, and where its recording buffer is reported:
// the RAM's cached view in segment 0x9, 0x20000000 below its bus address in segment 0xB.
inline uint32_t trace_ram_read_address(const DeviceModuleWindow& window) {
    return window.tram_address - 0x20000000u;
}

// Returns the trace memory of a record of the catalogue with a full module of generation 1 or 2;
// null for every other record (and for a record that is not the catalogue's).
const DeviceTraceMemory* device_trace_memory(const DeviceDescriptor* record);

// Returns the window of a record of the catalogue with a mini module; null for every other record.
const DeviceModuleWindow* device_module_window(const DeviceDescriptor* record);

// Returns the name of the device's register-name table (a data file of the register database),
// or null for an id without one. Any id may be given.
const char* device_register_table(uint32_t device_type);

// Returns the name of the device's memory-region table (a data file of the program image's memory
// maps), or null for an id without one; a silicon step with a table of its own gives that one.
// Any id may be given.
const char* device_memory_map(uint32_t device_type);

// Returns, for a concrete generation-1 device, the number of CPUs among its trigger-bus providers
// (they come before the DMA): the CPUs of its main record (a silicon step with a main record of
// its own: that record's); 0 for every other id. Any id may be given.
uint32_t device_trigger_bus_providers(uint32_t device_type);

// Whether the device is a generation-1 device whose flash ports are observed in pairs: its bus
// blocks report the points PMU_PF01 and PMU_PF23 in place of PMU_PF0 and PMU_PF1 (the QV1Fx). Any
// id may be given; the silicon step is ignored.
bool device_paired_flash(uint32_t device_type);

// Returns the id whose configuration the configurator makes for `device_type`: for a family id
// that stands for a concrete device (the K1g mini-module id stands for the QV1Fx) that device's
// id, for every other id the id itself. The whole id is compared.
uint32_t device_configured_as(uint32_t device_type);

// Whether the libraries refuse the id wherever a caller chooses a device (the QV2Fx A-step). Any id
// may be given; the whole id is compared.
bool device_refused(uint32_t device_type);

// Whether the id is a silicon step with records of its own (the QV2Fx A-step, whose main record is
// that of the K1g full module). Any id may be given; the whole id is compared.
bool device_step_has_records(uint32_t device_type);

// Whether the id is a silicon step whose generation-3 pretrigger is set in whole 4 KB units. Any id
// may be given; the whole id is compared.
bool device_coarse_pretrigger(uint32_t device_type);

// Whether the id is a generation-1 silicon step whose trace memory is written directly, not through
// the access window (reads still go through it). Any id may be given; the whole id is compared.
bool device_no_window_writes(uint32_t device_type);

}  // namespace zept
