#include "library_lock.h"

#include <map>

namespace zept_py {

std::shared_ptr<LibraryMutex> library_lock(const void* load) {
    if (load == nullptr) return std::make_shared<LibraryMutex>();
    // Objects are made with the interpreter lock released: the registry has a lock of its own.
    static std::mutex registry_mutex;
    static auto* registry = new std::map<const void*, std::weak_ptr<LibraryMutex>>;
    const std::lock_guard<std::mutex> guard(registry_mutex);
    // A handle can come back for a later load of a file once every earlier holder is gone: an
    // expired entry starts a new lock (and entries of unloaded libraries are dropped).
    for (auto entry = registry->begin(); entry != registry->end();) {
        if (entry->second.expired())
            entry = registry->erase(entry);
        else
            ++entry;
    }
    std::weak_ptr<LibraryMutex>& slot = (*registry)[load];
    std::shared_ptr<LibraryMutex> lock = slot.lock();
    if (lock == nullptr) {
        lock = std::make_shared<LibraryMutex>();
        slot = lock;
    }
    return lock;
}

}  // namespace zept_py
