// The devices of the catalogue as zept_configurator takes them, for tests over every device: their
// ids, and the catalogue record of the trace module that a configuration record configures.
#pragma once

#include <cstdint>
#include <vector>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "configurator_library.h"
#include "tests/catalogue_ids.h"

namespace zept_test {

// Every id of the catalogue's key tables and step rows that zeptcl_init takes.
inline std::vector<uint32_t> catalogue_ids() {
    std::vector<uint32_t> taken;
    for (uint32_t id : catalogue_key_ids(false)) {
        if (lib().init(id) == ZEPTL_RET_SUCCESS) taken.push_back(id);
    }
    return taken;
}

// The catalogue record of the module that a configuration record configures.
inline const zept::DeviceDescriptor& module_record(const zeptl_zeptc_st& record) {
    return zept::is_mini_family_id(record.zept_device)
               ? *zept::find_mini_device_descriptor(record.device_type)
               : *zept::find_device_descriptor(record.device_type);
}

// The register pairs of a configuration record.
inline std::vector<std::pair<uint32_t, uint32_t>> pairs_of(const zeptl_zeptc_st& record) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t i = 0; i < record.num_reg; ++i)
        pairs.emplace_back(record.reg_data[i], record.reg_data[record.vsi + i]);
    return pairs;
}

}  // namespace zept_test
