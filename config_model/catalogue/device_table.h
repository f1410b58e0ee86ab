// Constant tables behind the device catalogue, generated at build time from the catalogue's data
// file devices.txt (config_model/device_data_gen/devices.h gives its format): the device records,
// the facts of each record's trace module, the id look-up tables that choose among the records, the
// facts of every device id and the silicon steps told apart by their whole id. Data only; the
// look-up logic lives in device_catalogue.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config_model/catalogue/device_records.h"
#include "device_catalogue.h"

namespace zept {

// Every record of the catalogue, in DeviceRecord order; the first is the "Unknown" record.
extern const DeviceDescriptor device_table[device_table_count];

// The facts of each record's trace module that its kind does not fix, in DeviceRecord order.
struct DeviceRecordFacts {
    bool has_trace_memory;  // full module of generations 1 and 2
    DeviceTraceMemory trace_memory;
    bool has_window;  // mini module
    DeviceModuleWindow window;
};
extern const DeviceRecordFacts device_record_facts[device_table_count];

// One row of an id look-up: the (masked) JTAG id and the record it selects.
struct DeviceKey {
    uint32_t id;
    DeviceRecord record;
};

// Records of the main trace module, by masked id (find_device_descriptor).
extern const DeviceKey main_device_keys[];
extern const size_t main_device_keys_count;

// Records of the mini trace module, by masked id (find_mini_device_descriptor).
extern const DeviceKey mini_device_keys[];
extern const size_t mini_device_keys_count;

// Records of the production variants of generation-1 devices, by masked id.
extern const DeviceKey production_device_keys[];
extern const size_t production_device_keys_count;

// The facts of one device id (its low 28 bits).
struct DeviceRow {
    uint32_t id;
    const char* name;        // name written into files; null: none ("UNKNOWN")
    const char* ed_name;     // emulation-device name
    bool generic;            // a family id: no concrete device
    uint32_t stands_for;     // a family id: the device its configuration is made for; 0: none
    const char* registers;   // register-name table; null: none
    const char* memory_map;  // memory-region table; null: none
    bool paired_flash;       // generation 1: flash ports observed in pairs (PMU_PF01, PMU_PF23)
};

extern const DeviceRow device_rows[];
extern const size_t device_row_count;

// A silicon step told apart by its whole id: the records and memory-region table it gives in place
// of those of its device's row, and its own facts.
struct DeviceStep {
    uint32_t id;    // whole id, step bits included
    bool has_main;  // else the device's main record
    DeviceRecord main;
    bool has_mini;  // else the device's mini record
    DeviceRecord mini;
    const char* memory_map;  // null: the device's
    bool refused;            // refused wherever a caller chooses a device
    bool coarse_pretrigger;  // generation 3: pretrigger in whole 4 KB units
    bool no_window_writes;   // generation 1: trace memory written directly, not through the window
};

extern const DeviceStep device_steps[];
extern const size_t device_step_count;

}  // namespace zept
