// The device catalogue's constant data. Data only: the look-ups are in device_catalogue.cpp.
#include "device_table.h"

#include <iterator>

namespace zept {

// Fields: name, device_type, num_cpus, num_cpu_blocks, trace_buf_kb, generation, zept_version,
// trace_data_format, debug_base, zept_base, range_first, range_last.
// clang-format off
constinit const DeviceDescriptor device_table[device_table_count] = {
    {"Unknown", 0x0BADBAD0, 0, 0, 0, 0, 0x000, 0x00, 0x00000000, 0x00000000, 0x00000000, 0x00000000},
    {"QV1xx", 0x0A00ED83, 3, 2, 16, 1, 0x310, 0x00, 0xF0000400, 0xF90E8000, 0x8FE70000, 0x8FE77FFF},
    {"QV1xx", 0x0A00DD83, 3, 1, 8, 1, 0x320, 0x00, 0xF0000400, 0xF9100000, 0x8FE70000, 0x8FE77FFF},
    {"QV1Fx", 0x001E9083, 3, 1, 8, 1, 0x320, 0x00, 0xF0000400, 0xF9100000, 0x8FE70000, 0x8FE77FFF},
    {"QV1FxED", 0x001E9083, 3, 2, 16, 1, 0x310, 0x00, 0xF0000400, 0xF90E8000, 0x8FE70000, 0x8FE77FFF},
    {"QV1Ex", 0x001DA083, 3, 0, 0, 1, 0x000, 0xEE, 0xF0000400, 0x00000000, 0x8FE70000, 0x8FE77FFF},
    {"QV1ExED", 0x001DA083, 3, 2, 0, 1, 0x310, 0x00, 0xF0000400, 0xF90E8000, 0x8FE70000, 0x8FE77FFF},
    {"QV1Dx", 0x001E8083, 2, 0, 0, 1, 0x000, 0xEE, 0xF0000400, 0x00000000, 0x8FE70000, 0x8FE77FFF},
    {"QV1DxED", 0x001E8083, 2, 2, 16, 1, 0x310, 0x00, 0xF0000400, 0xF90E8000, 0x8FE70000, 0x8FE77FFF},
    {"QV1Cx", 0x00200083, 1, 0, 0, 1, 0x000, 0xEE, 0xF0000400, 0x00000000, 0x8FE70000, 0x8FE77FFF},
    {"QV1CxED", 0x00200083, 1, 2, 16, 1, 0x310, 0x00, 0xF0000400, 0xF90E8000, 0x8FE70000, 0x8FE77FFF},
    {"QV1Bx", 0x00201083, 1, 0, 0, 1, 0x000, 0xEE, 0xF0000400, 0x00000000, 0x8FE70000, 0x8FE77FFF},
    {"QV1Ax", 0x00202083, 1, 0, 0, 1, 0x000, 0xEE, 0xF0000400, 0x00000000, 0x8FE70000, 0x8FE77FFF},
    {"QV2xx", 0x0A20ED83, 6, 3, 16, 2, 0x410, 0x00, 0xF0000400, 0xFA010000, 0x8FE00000, 0x8FE7FFFF},
    {"QV2xx", 0x0A20DD83, 6, 1, 8, 2, 0x420, 0x00, 0xF0000400, 0xFB718000, 0x8FE00000, 0x8FE7FFFF},
    {"QV2Fx", 0x00205083, 6, 3, 16, 2, 0x410, 0x00, 0xF0000400, 0xFA010000, 0x8FE00000, 0x8FE7FFFF},
    {"QV2Fx", 0x00205083, 6, 1, 8, 2, 0x320, 0x00, 0xF0000400, 0xFB718000, 0x8FE00000, 0x8FE7FFFF},
    {"QV2Gx", 0x00215083, 4, 1, 8, 2, 0x420, 0x00, 0xF0000400, 0xFB718000, 0x8FE00000, 0x8FE7FFFF},
    {"QV2Ex", 0x00206083, 4, 1, 8, 2, 0x420, 0x00, 0xF0000400, 0xFB718000, 0x8FE00000, 0x8FE7FFFF},
    {"QV2Dx", 0x00207083, 3, 1, 8, 2, 0x420, 0x00, 0xF0000400, 0xFB718000, 0x8FE00000, 0x8FE7FFFF},
    {"QV2DxEXT", 0x00208083, 3, 3, 16, 2, 0x410, 0x00, 0xF0000400, 0xFA010000, 0x8FE00000, 0x8FE7FFFF},
    {"QV2Cx", 0x00209083, 3, 0, 0, 2, 0x000, 0xEE, 0xF0000400, 0x00000000, 0x8FE00000, 0x8FE7FFFF},
    {"QV2Bx", 0x0020A083, 3, 2, 16, 2, 0x410, 0x00, 0xF0000400, 0xFA010000, 0x8FE00000, 0x8FE7FFFF},
    {"QV2AxEXT", 0x0020C083, 2, 2, 16, 2, 0x410, 0x00, 0xF0000400, 0xFA010000, 0x8FE00000, 0x8FE7FFFF},
    {"QV2xx", 0x0020B083, 3, 0, 0, 2, 0x000, 0xEE, 0xF0000400, 0x00000000, 0x8FE00000, 0x8FE7FFFF},
    {"QV3xx", 0x0A30ED83, 6, 6, 48, 3, 0x500, 0x10, 0xFA180000, 0xFA000000, 0x8FE00000, 0x8FE7FFFF},
    {"QV3Gx", 0x00225083, 6, 6, 48, 3, 0x500, 0x10, 0xFA180000, 0xFA000000, 0x8FE00000, 0x8FE7FFFF},
    {"QV3FxA", 0x0021E083, 6, 6, 48, 3, 0x500, 0x10, 0xFA180000, 0xFA000000, 0x8FE00000, 0x8FE7FFFF},
    {"QV3Fx", 0x0022B083, 6, 6, 48, 3, 0x500, 0x10, 0xFA180000, 0xFA000000, 0x8FE00000, 0x8FE7FFFF},
    {"QV3Ex", 0x0021C083, 4, 4, 32, 3, 0x500, 0x10, 0xFA180000, 0xFA000000, 0x8FE00000, 0x8FE7FFFF},
    {"QV3Dx", 0x0021B083, 4, 4, 32, 3, 0x500, 0x10, 0xFA180000, 0xFA000000, 0x8FE00000, 0x8FE7FFFF},
    {"QV3Cx", 0x0021A083, 3, 4, 32, 3, 0x500, 0x10, 0xFA180000, 0xFA000000, 0x8FE00000, 0x8FE7FFFF},
    {"QV3Bx", 0x00226083, 2, 2, 16, 3, 0x500, 0x10, 0xFA180000, 0xFA000000, 0x8FE00000, 0x8FE7FFFF},
    {"QV3Ax", 0x00219083, 2, 2, 16, 3, 0x500, 0x10, 0xFA180000, 0xFA000000, 0x8FE00000, 0x8FE7FFFF},
};
// clang-format on

// The generic family ids select their family records, and the DAPE id 0xDA9E of the K2g emulation
// device selects the K2g full-module family record. The generation-1 devices that exist both as
// emulation and as production device answer with their emulation-device record here.
// clang-format off
constinit const DeviceKey main_device_keys[] = {
    {0x001E9083, DeviceRecord::qv1fx_ed},
    {0x001DA083, DeviceRecord::qv1ex_ed},
    {0x001E8083, DeviceRecord::qv1dx_ed},
    {0x00200083, DeviceRecord::qv1cx_ed},
    {0x00201083, DeviceRecord::qv1bx},
    {0x00202083, DeviceRecord::qv1ax},
    {0x00205083, DeviceRecord::qv2fx},
    {0x00215083, DeviceRecord::qv2gx},
    {0x00206083, DeviceRecord::qv2ex},
    {0x00207083, DeviceRecord::qv2dx},
    {0x00208083, DeviceRecord::qv2dx_ext},
    {0x00209083, DeviceRecord::qv2cx},
    {0x0020A083, DeviceRecord::qv2bx},
    {0x0020C083, DeviceRecord::qv2ax_ext},
    {0x0020B083, DeviceRecord::qv2ax},
    {0x00225083, DeviceRecord::qv3gx},
    {0x0021E083, DeviceRecord::qv3fx_a},
    {0x0022B083, DeviceRecord::qv3fx},
    {0x0021C083, DeviceRecord::qv3ex},
    {0x0021B083, DeviceRecord::qv3dx},
    {0x0021A083, DeviceRecord::qv3cx},
    {0x00226083, DeviceRecord::qv3bx},
    {0x00219083, DeviceRecord::qv3ax},
    {zept_device_k1g_full, DeviceRecord::qv1xx_full},
    {zept_device_k1g_mini, DeviceRecord::qv1xx_mini},
    {zept_device_k2g_full, DeviceRecord::qv2xx_full},
    {zept_device_k2g_mini, DeviceRecord::qv2xx_mini},
    {zept_device_k3g, DeviceRecord::qv3xx},
    {0x0000DA9E, DeviceRecord::qv2xx_full},
};
// clang-format on
const size_t main_device_key_count = std::size(main_device_keys);

// Mini-module records by masked id. Only the QV1Fx has a separate production record here: qv1fx,
// with the 0x320 module at 0xF9100000 and one CPU block. The main look-up gives its emulation
// record instead, with the 0x310 module at 0xF90E8000. The QV2Ex, QV2Dx and QV2Gx answer with
// their only record, and the two mini family ids with their family records. An id found in no row
// gets the "Unknown" record.
constinit const DeviceKey mini_device_keys[] = {
    {0x001E9083, DeviceRecord::qv1fx},
    {0x00206083, DeviceRecord::qv2ex},
    {0x00207083, DeviceRecord::qv2dx},
    {0x00215083, DeviceRecord::qv2gx},
    {zept_device_k1g_mini, DeviceRecord::qv1xx_mini},
    {zept_device_k2g_mini, DeviceRecord::qv2xx_mini},
};
// std::size keeps the count in step with the rows, so adding a row needs no second edit. Every
// count in this file is derived the same way.
const size_t mini_device_key_count = std::size(mini_device_keys);

// clang-format off
constinit const DeviceKey production_device_keys[] = {
    {0x001E9083, DeviceRecord::qv1fx},
    {0x001DA083, DeviceRecord::qv1ex},
    {0x001E8083, DeviceRecord::qv1dx},
    {0x00200083, DeviceRecord::qv1cx},
    {0x00201083, DeviceRecord::qv1bx},
    {0x00202083, DeviceRecord::qv1ax},
};
// clang-format on
const size_t production_device_key_count = std::size(production_device_keys);

// Names written into files; they differ from the records' names in places (emulation-device
// variants of generation 2 are called "ED" here, the QV2Ax id names both of its devices).
// clang-format off
constinit const DeviceNameRow device_name_rows[] = {
    {0x001DA083, "QV1Ex", "QV1ExED"},
    {0x001E8083, "QV1Dx", "QV1DxED"},
    {0x001E9083, "QV1Fx", "QV1FxED"},
    {0x00200083, "QV1Cx", "QV1CxED"},
    {0x00201083, "QV1Bx", "QV1Bx"},
    {0x00202083, "QV1Ax", "QV1Ax"},
    {0x00205083, "QV2Fx", "QV2Fx"},
    {0x00206083, "QV2Ex", "QV2Ex"},
    {0x00207083, "QV2Dx", "QV2Dx"},
    {0x00208083, "QV2DxED", "QV2DxED"},
    {0x00209083, "QV2Cx", "QV2Cx"},
    {0x0020A083, "QV2Bx", "QV2Bx"},
    {0x0020B083, "QV2Ax/2Hx", "QV2Ax/2Hx"},
    {0x0020C083, "QV2AxED", "QV2AxED"},
    {0x00215083, "QV2Gx", "QV2Gx"},
    {0x00219083, "QV3Ax", "QV3Ax"},
    {0x0021A083, "QV3Cx", "QV3Cx"},
    {0x0021B083, "QV3Dx", "QV3Dx"},
    {0x0021C083, "QV3Ex", "QV3Ex"},
    {0x0021E083, "QV3FxA", "QV3FxA"},
    {0x00225083, "QV3Gx", "QV3Gx"},
    {0x00226083, "QV3Bx", "QV3Bx"},
    {0x0022B083, "QV3FxN", "QV3FxN"},
    {0x0A00ED83, "QV1XX_ED", "QV1XX_ED"},
    {0x0A00DD83, "QV1XX_MINIZEPT", "QV1XX_MINIZEPT"},
    {0x0A20ED83, "QV2XX_ED", "QV2XX_ED"},
    {0x0A20DD83, "QV2XX_MINIZEPT", "QV2XX_MINIZEPT"},
    {0x0A30ED83, "QV3XX", "QV3XX"},
};
// clang-format on
const size_t device_name_row_count = std::size(device_name_rows);

// EMEM addresses of the six generation-1 ids, by masked id. The QV1Ex, QV1Bx and QV1Ax map to 0
// because their main records have no XTM. The QV1Dx and QV1Cx map to 0xAF100000 and the QV1Fx to
// 0xAF200000. Every id not listed, the generic family ids included, falls back to
// emem_base_default.
constinit const DeviceAddressRow emem_base_rows[] = {
    {0x001DA083, 0x00000000}, {0x00201083, 0x00000000}, {0x00202083, 0x00000000},
    {0x001E8083, 0xAF100000}, {0x00200083, 0xAF100000}, {0x001E9083, 0xAF200000},
};
// Number of rows in the EMEM table.
const size_t emem_base_row_count = std::size(emem_base_rows);

// Masked ids of the eight concrete generation-3 devices, the same ids as the generation-3 rows of
// device_table except the family id 0x0A30ED83. That family id is left out, so device_generation
// gives it 0 even though its record says 3. Example: 0x1022B083 masks to 0x0022B083, is found here
// and gives 3.
constinit const uint32_t generation3_ids[] = {
    0x00219083, 0x0021A083, 0x0021B083, 0x0021C083, 0x0021E083, 0x00225083, 0x00226083, 0x0022B083,
};
// Number of concrete generation-3 ids.
const size_t generation3_id_count = std::size(generation3_ids);

// Masked ids of the six concrete generation-1 devices, the same six that production_device_keys
// lists. The K1g family ids 0x0A00ED83 and 0x0A00DD83 are absent, so they count as generation 0.
constinit const uint32_t generation1_ids[] = {
    0x001DA083, 0x001E8083, 0x001E9083, 0x00200083, 0x00201083, 0x00202083,
};
// Number of concrete generation-1 ids.
const size_t generation1_id_count = std::size(generation1_ids);

// Ids for which device_family_code returns true: the DAPE id 0xDA9E and nine concrete generation-2
// device ids, 0x0020B083 ("QV2Ax/2Hx") among them. The generic K2g family ids 0x0A20ED83 and
// 0x0A20DD83 are not listed, so they give false. 0xDA9E has no step bits, so masking leaves it
// unchanged.
constinit const uint32_t family_code_ids[] = {
    0x0000DA9E, 0x00205083, 0x00206083, 0x00207083, 0x00208083,
    0x00209083, 0x0020A083, 0x0020B083, 0x0020C083, 0x00215083,
};
// Number of generation-2 family ids.
const size_t family_code_id_count = std::size(family_code_ids);

}  // namespace zept
