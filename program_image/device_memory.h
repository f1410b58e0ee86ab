// The memory of one device as the data-symbol look-ups read it: its memory map (with its chip
// generation, which translates core-local scratchpad addresses and tells where register names
// apply) and its register names.
//
// The program image answers for its current device with its own map and the library's register
// names. A holder of decoded messages keeps a DeviceMemory of the device they were decoded on, so
// that the data symbols of their texts do not follow a later change of the image's device (another
// configuration applied after the decoding).
#pragma once

#include <cstdint>
#include <memory>

#include "config_model/register_database/register_database.h"
#include "memory_map.h"

namespace zept {

class DeviceMemory {
public:
    // Nothing selected: no map rows, no register names, generation 0.
    constexpr DeviceMemory() noexcept = default;
    DeviceMemory(const DeviceMemory&) = delete;
    DeviceMemory& operator=(const DeviceMemory&) = delete;

    // Selects the memory map and generation of `device_type` and the register names of
    // `names_device` (none for 0 or an id without a register table). Selecting what is selected
    // already changes nothing (the map keeps its cached row). std::bad_alloc, nothing changed, when
    // the memory for the register names runs out.
    void select(uint32_t device_type, uint32_t names_device);

    // Whether select was called.
    bool selected() const { return selected_; }
    uint32_t device() const { return map_.device(); }
    uint32_t names_device() const { return names_device_; }
    uint32_t generation() const { return map_.generation(); }

    // The map (its look-ups remember the last row found) and the register names (an empty database
    // before the first select).
    MemoryMap& map() { return map_; }
    const RegisterDatabase& names() const;

private:
    MemoryMap map_;
    std::unique_ptr<RegisterDatabase> names_;
    uint32_t names_device_ = 0;
    bool selected_ = false;
};

}  // namespace zept
