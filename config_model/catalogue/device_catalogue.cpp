// Look-ups of the device catalogue over the constant tables of device_table.cpp.
#include "device_catalogue.h"

#include "device_table.h"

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

bool contains(const uint32_t* ids, size_t count, uint32_t id) {
    for (size_t i = 0; i < count; ++i) {
        if (ids[i] == id) return true;
    }
    return false;
}

}  // namespace

const DeviceDescriptor* find_device_descriptor(uint32_t device_type) {
    // The QV2Fx A-step is told apart from later steps by its whole id.
    if (device_type == device_type_qv2fx_a_step) return record(DeviceRecord::qv1xx_full);
    return find_in(main_device_keys, main_device_key_count, device_type & device_id_mask);
}

const DeviceDescriptor* find_mini_device_descriptor(uint32_t device_type) {
    if (device_type == device_type_qv2fx_a_step) return record(DeviceRecord::qv2fx_a_step_mini);
    return find_in(mini_device_keys, mini_device_key_count, device_type & device_id_mask);
}

const DeviceDescriptor* find_production_device_descriptor(uint32_t device_type) {
    return find_in(production_device_keys, production_device_key_count,
                   device_type & device_id_mask);
}

uint32_t device_zept_version(uint32_t device_type, uint8_t mini) {
    const DeviceDescriptor* descriptor =
        mini != 0 ? find_mini_device_descriptor(device_type) : find_device_descriptor(device_type);
    return descriptor->zept_version;
}

const char* device_display_name(uint32_t device_type, uint8_t ed_form) {
    const uint32_t id = device_type & device_id_mask;
    for (size_t i = 0; i < device_name_row_count; ++i) {
        const DeviceNameRow& row = device_name_rows[i];
        if (row.id == id) return ed_form != 0 ? row.ed_name : row.name;
    }
    return "UNKNOWN";
}

uint32_t device_emem_base(uint32_t device_type) {
    const uint32_t id = device_type & device_id_mask;
    for (size_t i = 0; i < emem_base_row_count; ++i) {
        if (emem_base_rows[i].id == id) return emem_base_rows[i].address;
    }
    return emem_base_default;
}

int device_generation(uint32_t device_type) {
    const uint32_t id = device_type & device_id_mask;
    if (contains(generation3_ids, generation3_id_count, id)) return 3;
    if (device_family_code(id)) return 2;
    if (contains(generation1_ids, generation1_id_count, id)) return 1;
    return 0;
}

bool device_family_code(uint32_t device_type) {
    return contains(family_code_ids, family_code_id_count, device_type & device_id_mask);
}

}  // namespace zept
