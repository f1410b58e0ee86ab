#include "device_memory.h"

#include <new>

namespace zept {

namespace {

// The names of a DeviceMemory that has none.
constinit const RegisterDatabase no_register_names;

}  // namespace

void DeviceMemory::select(uint32_t device_type, uint32_t names_device) {
    if (selected_ && map_.device() == device_type && names_device_ == names_device) return;
    if (!selected_ || names_device_ != names_device) {
        // A database of its own: selecting the id 0 in one would keep the names it holds. Made
        // whole before it replaces the one held, so that running out of memory changes nothing.
        auto names = std::make_unique<RegisterDatabase>();
        names->select_device(names_device);
        names_ = std::move(names);
        names_device_ = names_device;
    }
    map_.select(device_type);
    selected_ = true;
}

const RegisterDatabase& DeviceMemory::names() const {
    return names_ != nullptr ? *names_ : no_register_names;
}

}  // namespace zept
