#include "call_scope.h"

#include <basewrapper.h>

#include <new>
#include <unordered_map>

namespace zept_py {

namespace {

// The innermost scope of the calls that run on this thread.
thread_local const CallScope* current_scope = nullptr;

// The method calls that run on a class's native object, and what ends the object once the last
// of them returns (null while its Python object lives). Changed with the interpreter lock held.
struct RunningCalls {
    int count = 0;
    void (*end)(void* native) = nullptr;
};

std::unordered_map<const void*, RunningCalls>& running_calls() {
    static auto* calls = new std::unordered_map<const void*, RunningCalls>;
    return *calls;
}

}  // namespace

CallScope::CallScope(PyObject* self, const void* native, std::initializer_list<PyObject*> args)
    : native_(native), outer_(current_scope) {
    objects_[count_++] = self;
    for (PyObject* arg : args) {
        if (arg != nullptr && count_ < max_objects) objects_[count_++] = arg;
    }
    current_scope = this;
}

CallScope::~CallScope() {
    current_scope = outer_;
    if (!entered_) return;
    auto& calls = running_calls();
    const auto entry = calls.find(native_);
    if (--entry->second.count > 0) return;
    void (*end)(void*) = entry->second.end;
    calls.erase(entry);
    if (end != nullptr) end(const_cast<void*>(native_));
}

bool CallScope::enter() {
    if (!alive()) return false;
    try {
        ++running_calls()[native_].count;
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
        return false;
    }
    entered_ = true;
    return true;
}

bool CallScope::alive() const {
    for (size_t i = 0; i < count_; ++i) {
        // Raises the runtime's error for an object of the module whose native object is gone;
        // true for every other object.
        if (!Shiboken::Object::isValid(objects_[i])) return false;
    }
    return true;
}

bool end_after_calls(void* native, void (*end)(void* native)) {
    const auto entry = running_calls().find(native);
    if (entry == running_calls().end()) return false;
    entry->second.end = end;
    return true;
}

PythonSide::PythonSide() : alive_(current_scope == nullptr || current_scope->alive()) {}

}  // namespace zept_py
