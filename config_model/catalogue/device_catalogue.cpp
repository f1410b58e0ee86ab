// Look-ups of the device catalogue over the constant tables generated from devices.txt.
#include "device_catalogue.h"

#include "device_table.h"
#include "trace_module_kind.h"

namespace zept {

namespace {

const DeviceDescriptor* record(DeviceRecord which) {
    return &device_table[static_cast<size_t>(which)];
}

// The record selected by `id` in a key table, or the "Unknown" record when no row holds the id.
const DeviceDescriptor* find_in(const DeviceKey* keys, size_t count, uint32_t id) {
    for (size_t i = 0; i < count; ++i) {
        if (keys[i].id == id) return record(keys[i].record);
    }
    return record(DeviceRecord::unknown);
}

// The row of a device id (its low 28 bits), or null.
const DeviceRow* find_row(uint32_t device_type) {
    const uint32_t id = device_type & device_id_mask;
    for (size_t i = 0; i < device_row_count; ++i) {
        if (device_rows[i].id == id) return &device_rows[i];
    }
    return nullptr;
}

// The silicon step of a whole id, or null.
const DeviceStep* find_step(uint32_t device_type) {
    for (size_t i = 0; i < device_step_count; ++i) {
        if (device_steps[i].id == device_type) return &device_steps[i];
    }
    return nullptr;
}

// The facts of a record of the catalogue, or null for a pointer outside the table.
const DeviceRecordFacts* facts_of(const DeviceDescriptor* descriptor) {
    if (descriptor < device_table || descriptor >= device_table + device_table_count)
        return nullptr;
    return &device_record_facts[descriptor - device_table];
}

// The main record of a concrete device of generation 1, or null for every other id: a silicon step
// with a record of its own is its own device (its record's XTM and CPUs), one without is its row's.
// The chip generation is the row's: a step whose own record is of another generation (the QV2Fx
// A-step's) stays a device of its row's generation.
const DeviceDescriptor* generation1_device(uint32_t device_type) {
    const DeviceRow* row = find_row(device_type);
    if (row == nullptr || row->generic) return nullptr;
    if (find_device_descriptor(device_type & device_id_mask)->generation != 1) return nullptr;
    const DeviceDescriptor* main = find_device_descriptor(device_type);
    return main->generation == 1 ? main : nullptr;
}

}  // namespace

const DeviceDescriptor* find_device_descriptor(uint32_t device_type) {
    // A silicon step with records of its own is told apart from later steps by its whole id.
    const DeviceStep* step = find_step(device_type);
    if (step != nullptr && step->has_main) return record(step->main);
    return find_in(main_device_keys, main_device_keys_count, device_type & device_id_mask);
}

const DeviceDescriptor* find_mini_device_descriptor(uint32_t device_type) {
    const DeviceStep* step = find_step(device_type);
    if (step != nullptr && step->has_mini) return record(step->mini);
    return find_in(mini_device_keys, mini_device_keys_count, device_type & device_id_mask);
}

const DeviceDescriptor* find_production_device_descriptor(uint32_t device_type) {
    return find_in(production_device_keys, production_device_keys_count,
                   device_type & device_id_mask);
}

uint32_t device_zept_version(uint32_t device_type, uint8_t mini) {
    const DeviceDescriptor* descriptor =
        mini != 0 ? find_mini_device_descriptor(device_type) : find_device_descriptor(device_type);
    return descriptor->zept_version;
}

const char* device_display_name(uint32_t device_type, uint8_t ed_form) {
    const DeviceRow* row = find_row(device_type);
    if (row == nullptr || row->name == nullptr) return "UNKNOWN";
    return ed_form != 0 ? row->ed_name : row->name;
}

uint32_t device_emem_base(uint32_t device_type) {
    const DeviceDescriptor* main = generation1_device(device_type);
    if (main == nullptr) return emem_base_default;
    // The continuous trace of generation 1 drains the XTM, which the recorder reaches through the
    // access window.
    const DeviceTraceMemory* memory = device_trace_memory(main);
    if (!places_xtm(memory)) return 0;
    return trace_module_profile(TraceModuleKind::k1g_full).trace_memory_window + memory->xtm_offset;
}

int device_generation(uint32_t device_type) {
    // A concrete device's generation is its main record's; a family id is no concrete device.
    const DeviceRow* row = find_row(device_type);
    if (row == nullptr || row->generic) return 0;
    return static_cast<int>(find_device_descriptor(device_type & device_id_mask)->generation);
}

bool device_family_code(uint32_t device_type) { return device_generation(device_type) == 2; }

const DeviceTraceMemory* device_trace_memory(const DeviceDescriptor* record) {
    const DeviceRecordFacts* facts = facts_of(record);
    return facts != nullptr && facts->has_trace_memory ? &facts->trace_memory : nullptr;
}

const DeviceModuleWindow* device_module_window(const DeviceDescriptor* record) {
    const DeviceRecordFacts* facts = facts_of(record);
    return facts != nullptr && facts->has_window ? &facts->window : nullptr;
}

const char* device_register_table(uint32_t device_type) {
    const DeviceRow* row = find_row(device_type);
    return row != nullptr ? row->registers : nullptr;
}

const char* device_memory_map(uint32_t device_type) {
    const DeviceStep* step = find_step(device_type);
    if (step != nullptr && step->memory_map != nullptr) return step->memory_map;
    const DeviceRow* row = find_row(device_type);
    return row != nullptr ? row->memory_map : nullptr;
}

uint32_t device_trigger_bus_providers(uint32_t device_type) {
    const DeviceDescriptor* main = generation1_device(device_type);
    return main != nullptr ? main->num_cpus : 0;
}

bool device_paired_flash(uint32_t device_type) {
    const DeviceRow* row = find_row(device_type);
    return row != nullptr && row->paired_flash;
}

uint32_t device_configured_as(uint32_t device_type) {
    const DeviceRow* row = find_row(device_type);
    return row != nullptr && row->id == device_type && row->stands_for != 0 ? row->stands_for
                                                                            : device_type;
}

bool device_refused(uint32_t device_type) {
    const DeviceStep* step = find_step(device_type);
    return step != nullptr && step->refused;
}

bool device_step_has_records(uint32_t device_type) {
    const DeviceStep* step = find_step(device_type);
    return step != nullptr && step->has_main;
}

bool device_coarse_pretrigger(uint32_t device_type) {
    const DeviceStep* step = find_step(device_type);
    return step != nullptr && step->coarse_pretrigger;
}

bool device_no_window_writes(uint32_t device_type) {
    const DeviceStep* step = find_step(device_type);
    return step != nullptr && step->no_window_writes;
}

}  // namespace zept
