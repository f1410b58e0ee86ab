// The devices of the catalogue (config_model/catalogue/devices.txt): every per-device fact, each
// given once; what follows from other facts is derived and cannot be written.
//
// Three kinds of row. A record row describes one catalogue record (one trace module of a device,
// or none), in catalogue order; the first is the "Unknown" record:
//     record NAME DISPLAY ID CPUS CPU_BLOCKS GENERATION VERSION [FACT...]
// NAME is a lower-case identifier (the DeviceRecord enumerator), DISPLAY the record's name (at
// most 15 printable characters), ID and VERSION hexadecimal, CPUS, CPU_BLOCKS and GENERATION
// decimal. The first record is "unknown", of generation 0 with no CPUs, CPU blocks or module;
// every other one is of generation 1 to 3 with 1 to 6 CPUs. VERSION is 0 (no trace module) or a
// version of the record's generation: 0x310 (full module) or 0x320 (mini module) on generation 1,
// 0x410 or 0x420 on generation 2, 0x500 (module pair) on generation 3; only a record that no row
// but refused steps name may carry another generation's version (the QV2Fx A-step's mini module).
// CPU_BLOCKS fits the module (trace_module_kind.h): none without one, one on a mini module, at
// most 2 on a full module of generation 1 and 3 on one of generation 2, and 4 (ZEPT4P), 2 (ZEPT2P)
// or 6 (both) on generation 3.
//
// Derived, not written: from the profile of the record's chip generation and module
// (generation_module_profile) its data format (none without module), its debug-system and module
// bases and its address range; from its module and CPU blocks the trace-buffer size the recorder
// reports (module_trace_buffer_kb: generation 1 its XTM of 16 KB, or none without one; generation
// 2 16 KB; a mini module its 8 KB trace RAM; generation 3 32 KB for ZEPT4P and 16 KB for ZEPT2P).
// A row that writes one of them is refused.
//
// The facts of the module's kind, each KEY=VALUE, are required and only allowed there:
//     full module of generation 1 (0x310): tcm_kb=KB xtm_kb=16 xtm_offset=HEX, or tcm_kb=KB
//                                           xtm_kb=none for a module without XTM
//     full module of generation 2 (0x410): tcm_kb=KB bus_blocks=0..2 reduced=0|1
//     mini module (0x320, 0x420):           trace_ram=HEX (its bus address)
// The TCM, tcm_kb KB from the start of the 4 MB trace memory, holds the smallest buffer (8 KB), is
// a whole number of the 4 KB buffer granule, and lies in the trace memory and in the 16 EMEM tiles
// that a configuration sets up (the pairs of the tile configuration: 1 MB on generation 1, the
// whole 4 MB on generation 2). The XTM of a generation-1 module is the 16 KB FIFO of the continuous
// trace: the module sees it at the FIFO offset 0xE000 of its FIFO address space, and it lies in the
// trace memory at xtm_offset plus that offset, where the read-outs read it. It lies there whole and
// above the TCM, and xtm_offset on a 1 KB boundary. A family record that names no chip may say
// xtm_kb=0 (an XTM of unknown size, which its configuration addresses as one of 0 KB; the buffer it
// reports is still the kind's XTM), a record of a concrete device may not. A mini module's trace
// RAM lies on a 1 KB boundary and whole in segment 0xB (the read-out reaches it through segment
// 0x9).
//
// A device row describes one JTAG id (its low 28 bits), each id once:
//     device ID main=RECORD [mini=RECORD] [production=RECORD] [name=NAME ed_name=NAME] [generic]
//            [stands_for=ID] [registers=TABLE|none] [memory_map=TABLE|none] [paired_flash]
// main, mini and production name the records that the catalogue's look-ups give; name and
// ed_name (together, printable, at most 31 characters) the names written into files; generic
// marks a family id, which counts as no concrete device (generation 0); stands_for, on a family id
// only, the concrete device (with a module of the family's version) whose configuration the
// configurator makes for the family id. registers and memory_map name the register-name table
// (register_database/regdb/TABLE.txt) and the memory-region table (program_image/memory_maps/
// TABLE.txt) of the device; a concrete device whose main record has a trace module must name both
// (none where no table is known), and the devices that name one memory-region table are of one
// chip generation. paired_flash marks a concrete device of generation 1 whose flash ports are
// observed in pairs (points PMU_PF01 and PMU_PF23 in place of PMU_PF0 and PMU_PF1).
//
// Derived, not written: the EMEM of a concrete device of generation 1 is its main record's XTM
// (none without one), every other device's the default; the trigger-bus providers of a concrete
// device of generation 1 are its main record's CPUs (before the DMA).
//
// A step row describes a silicon step that the look-ups tell apart by its whole id (the step bits
// above the low 28 set), after the device row of its low 28 bits:
//     step ID [main=RECORD] [mini=RECORD] [memory_map=TABLE] [refused] [coarse_pretrigger]
//          [no_window_writes]
// The records and table it names replace the device's for that whole id; the rest stays the
// device's. refused marks a step that the libraries refuse wherever a caller chooses a device;
// coarse_pretrigger a step of a generation-3 device whose pretrigger is set in whole 4 KB units;
// no_window_writes a step of a generation-1 device whose trace memory is written directly, not
// through the access window. A step row says at least one of these.
//
// A device or step row names records of its own id (its low 28 bits), or family records (records
// whose id is that of a family id's row); the records of a device row are of its main record's
// generation, and those of a step row of its device's, unless the step is refused (no caller
// reaches its records as those of a device). Every record but the first is named by a device or
// step row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data_lines.h"

namespace zept::device_data {

struct DeviceRecordRow {
    size_t line = 0;
    std::string name;
    std::string display;
    uint32_t device_type = 0;
    uint32_t cpus = 0;
    uint32_t cpu_blocks = 0;
    uint32_t buffer_kb = 0;
    uint32_t generation = 0;
    uint32_t version = 0;
    uint32_t format = 0;
    uint32_t debug_base = 0;
    uint32_t module_base = 0;
    uint32_t range_first = 0;
    uint32_t range_last = 0;  // buffer_kb, format and the bases to range_last are derived
    // Trace memory of a full module of generations 1 and 2.
    bool has_memory = false;
    uint32_t tcm_kb = 0;
    uint32_t xtm_kb = 0;
    uint32_t xtm_offset = 0;
    bool xtm_absent = false;  // xtm_kb=none
    uint32_t bus_blocks = 0;
    uint32_t reduced = 0;
    // Trace RAM of a mini module.
    bool has_window = false;
    uint32_t tram_address = 0;
};

struct DeviceRow {
    size_t line = 0;
    uint32_t id = 0;
    std::string main;
    std::string mini;
    std::string production;
    std::string name;
    std::string ed_name;
    bool generic = false;
    bool has_stands_for = false;
    uint32_t stands_for = 0;
    std::string registers;            // empty: none
    std::string memory_map;           // empty: none
    bool has_registers_key = false;   // the row says registers=, a table or none
    bool has_memory_map_key = false;  // the row says memory_map=, a table or none
    bool paired_flash = false;
};

struct DeviceStepRow {
    size_t line = 0;
    uint32_t id = 0;         // the whole id, step bits included
    std::string main;        // empty: the device's
    std::string mini;        // empty: the device's
    std::string memory_map;  // empty: the device's
    bool refused = false;
    bool coarse_pretrigger = false;
    bool no_window_writes = false;
};

struct DeviceCatalogue {
    std::vector<DeviceRecordRow> records;
    std::vector<DeviceRow> devices;
    std::vector<DeviceStepRow> steps;
};

// Reads the catalogue. `register_tables` and `memory_maps` are the table names that exist (the
// stems of the data files of those folders); a row that names another is refused. Returns false
// with `*error` set for the first malformed, incomplete or inconsistent row.
bool read_devices(const Source& source, const std::vector<std::string>& register_tables,
                  const std::vector<std::string>& memory_maps, DeviceCatalogue* catalogue,
                  std::string* error);

// The header that enumerates the records (DeviceRecord, device_table_count).
std::string device_records_header(const DeviceCatalogue& catalogue);

// The C++ source that defines the catalogue's tables (device_table.h).
std::string device_tables_source(const DeviceCatalogue& catalogue);

}  // namespace zept::device_data
