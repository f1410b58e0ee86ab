// The ids the catalogue knows, for tests that go over every device: the ids of its key tables and
// of its step rows, ascending. A test keeps those that the library under test takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

#include "config_model/catalogue/device_table.h"

namespace zept_test {

// The ids of the main and mini key tables and of the step rows, and with `production_keys` those
// of the production key table too.
inline std::set<uint32_t> catalogue_key_ids(bool production_keys) {
    std::set<uint32_t> ids;
    for (size_t i = 0; i < zept::main_device_keys_count; ++i)
        ids.insert(zept::main_device_keys[i].id);
    for (size_t i = 0; i < zept::mini_device_keys_count; ++i)
        ids.insert(zept::mini_device_keys[i].id);
    if (production_keys) {
        for (size_t i = 0; i < zept::production_device_keys_count; ++i)
            ids.insert(zept::production_device_keys[i].id);
    }
    for (size_t i = 0; i < zept::device_step_count; ++i) ids.insert(zept::device_steps[i].id);
    return ids;
}

}  // namespace zept_test
