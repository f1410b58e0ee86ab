// The lock that serialises the calls into one loaded library. The libraries are not reentrant and
// keep process-wide state, so every object bound to the same load of a library file, whatever its
// class, shares one lock; objects bound to different files run their calls side by side.
#ifndef ZEPT_PY_LIBRARY_LOCK_H
#define ZEPT_PY_LIBRARY_LOCK_H

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>

#include "lib_callback.h"

namespace zept_py {

using LibraryMutex = std::recursive_mutex;

// Held by the native side of a method for the whole method: the library call and the object's own
// state. Taken with the interpreter lock released (the native side runs so), so that other Python
// threads go on while a call waits; never waited for with the interpreter lock held. Recursive: a
// finaliser that the native side's work on Python objects sets off runs on the same thread, and a
// call it makes into the library must not wait for the call around it.
using LibraryHold = std::lock_guard<LibraryMutex>;

// The lock of the library load with handle `load`, shared with every other holder of the same
// load; a lock of its own for a null handle (nothing loaded, so no call to serialise).
std::shared_ptr<LibraryMutex> library_lock(const void* load);

// The load handle that the members of a table hold (the first one that loaded the library); null
// when none did.
template <size_t N>
const void* library_load(const std::array<const ZeptLibCallbackBase*, N>& members) {
    for (const ZeptLibCallbackBase* member : members) {
        if (member->handle() != nullptr) return member->handle();
    }
    return nullptr;
}

}  // namespace zept_py

#endif  // ZEPT_PY_LIBRARY_LOCK_H
