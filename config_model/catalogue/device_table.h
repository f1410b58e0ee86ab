// Constant tables behind the device catalogue: the device records and the id look-up tables that
// choose among them. Data only; the look-up logic lives in device_catalogue.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device_catalogue.h"

namespace zept {

// Position of every record in device_table.
enum class DeviceRecord : uint8_t {
    unknown,
    qv1xx_full,
    qv1xx_mini,
    qv1fx,
    qv1fx_ed,
    qv1ex,
    qv1ex_ed,
    qv1dx,
    qv1dx_ed,
    qv1cx,
    qv1cx_ed,
    qv1bx,
    qv1ax,
    qv2xx_full,
    qv2xx_mini,
    qv2fx,
    qv2fx_a_step_mini,
    qv2gx,
    qv2ex,
    qv2dx,
    qv2dx_ext,
    qv2cx,
    qv2bx,
    qv2ax_ext,
    qv2ax,
    qv3xx,
    qv3gx,
    qv3fx_a,
    qv3fx,
    qv3ex,
    qv3dx,
    qv3cx,
    qv3bx,
    qv3ax,
    count
};

inline constexpr size_t device_table_count = static_cast<size_t>(DeviceRecord::count);

// Every record of the catalogue, in DeviceRecord order; the first is the "Unknown" record.
extern const DeviceDescriptor device_table[device_table_count];

// One row of an id look-up: the (masked) JTAG id and the record it selects.
struct DeviceKey {
    uint32_t id;
    DeviceRecord record;
};

// Records of the main trace module, by masked id (find_device_descriptor).
extern const DeviceKey main_device_keys[];
extern const size_t main_device_key_count;

// Records of the mini trace module, by masked id (find_mini_device_descriptor).
extern const DeviceKey mini_device_keys[];
extern const size_t mini_device_key_count;

// Records of the production variants of generation-1 devices, by masked id.
extern const DeviceKey production_device_keys[];
extern const size_t production_device_key_count;

// One row of the display-name table: masked id, plain name, emulation-device name.
struct DeviceNameRow {
    uint32_t id;
    const char* name;
    const char* ed_name;
};

extern const DeviceNameRow device_name_rows[];
extern const size_t device_name_row_count;

// One row of the emulation-memory table: masked id and the bus address of the device's EMEM.
struct DeviceAddressRow {
    uint32_t id;
    uint32_t address;
};

// The devices whose EMEM does not lie at emem_base_default (device_emem_base).
extern const DeviceAddressRow emem_base_rows[];
extern const size_t emem_base_row_count;

// Masked ids of the concrete devices of generation 3 and of generation 1; the generation-2 ids are
// the family-code ids.
extern const uint32_t generation3_ids[];
extern const size_t generation3_id_count;
extern const uint32_t generation1_ids[];
extern const size_t generation1_id_count;
extern const uint32_t family_code_ids[];
extern const size_t family_code_id_count;

}  // namespace zept
