// The devices of the catalogue (config_model/catalogue/devices.txt): every per-device fact, each
// given once; what follows from other facts is derived and cannot be written.
//
// Two kinds of row. A record row describes one catalogue record (one trace module of a device, or
// none), in catalogue order; the first is the "Unknown" record:
//     record NAME DISPLAY ID CPUS CPU_BLOCKS BUFFER_KB GENERATION VERSION FORMAT DEBUG_BASE
//            MODULE_BASE RANGE_FIRST RANGE_LAST [FACT...]
// NAME is a lower-case identifier (the DeviceRecord enumerator), DISPLAY the record's name (at
// most 15 printable characters), the numbers decimal (CPUS to GENERATION) and hexadecimal (VERSION
// to RANGE_LAST). VERSION is 0 (no trace module), 0x310, 0x320, 0x410, 0x420 or 0x500, FORMAT 0x00
// (TDR), 0x10 (QBRX) or 0xEE (none). The facts of the module's kind, each KEY=VALUE, are required
// and only allowed there:
//     full module of generation 1 (0x310): tcm_kb=KB xtm_kb=16 xtm_offset=HEX, or tcm_kb=KB
//                                           xtm_kb=none for a module without XTM
//     full module of generation 2 (0x410): tcm_kb=KB bus_blocks=N reduced=0|1
//     mini module (0x320, 0x420):           window=MODULE_BASE/TRAM_ADDRESS (hexadecimal)
// The XTM of a generation-1 module is the 16 KB FIFO of the continuous trace and lies in the 4 MB
// trace memory, xtm_offset bytes from its start; a family record that names no chip may say
// xtm_kb=0 (an XTM of unknown size, which its configuration addresses as one of 0 KB), a record of
// a concrete device may not. A mini module has one CPU block, and its trace RAM lies in segment
// 0xB (the read-out reaches it through segment 0x9).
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
// Every record but the first is named by a device or step row.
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
    uint32_t range_last = 0;
    // Trace memory of a full module of generations 1 and 2.
    bool has_memory = false;
    uint32_t tcm_kb = 0;
    uint32_t xtm_kb = 0;
    uint32_t xtm_offset = 0;
    bool xtm_absent = false;  // xtm_kb=none
    uint32_t bus_blocks = 0;
    uint32_t reduced = 0;
    // Register window and trace RAM of a mini module.
    bool has_window = false;
    uint32_t window_base = 0;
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
