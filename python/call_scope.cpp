#include "call_scope.h"

#include <basewrapper.h>

namespace zept_py {

namespace {

// The innermost scope of the calls that run on this thread.
thread_local const CallScope* current_scope = nullptr;

}  // namespace

CallScope::CallScope(PyObject* self, std::initializer_list<PyObject*> args)
    : outer_(current_scope) {
    objects_[count_++] = self;
    for (PyObject* arg : args) {
        if (arg != nullptr && count_ < max_objects) objects_[count_++] = arg;
    }
    current_scope = this;
}

CallScope::~CallScope() { current_scope = outer_; }

bool CallScope::alive() const {
    for (size_t i = 0; i < count_; ++i) {
        // Raises the runtime's error for an object of the module whose native object is gone;
        // true for every other object.
        if (!Shiboken::Object::isValid(objects_[i])) return false;
    }
    return true;
}

PythonSide::PythonSide() : alive_(current_scope == nullptr || current_scope->alive()) {}

}  // namespace zept_py
