// The Python side of one wrapped method call, as the native side of the method sees it. The native
// side runs with the interpreter lock released, while other Python threads may change or delete
// the objects passed to the call.
#ifndef ZEPT_PY_CALL_SCOPE_H
#define ZEPT_PY_CALL_SCOPE_H

#include <sbkpython.h>
#include <gilstate.h>

#include <cstddef>
#include <initializer_list>

namespace zept_py {

// Made by a method's injected code once every argument is converted (interpreter lock held) and
// kept until the method returns. Converting an argument can run script code, an __index__ for
// example, that deletes the receiver or a record argument: the scope checks them all before the
// library is called, and keeps them so that PythonSide can check them again during the call. The
// objects are borrowed from the call, which holds them until it returns.
class CallScope {
public:
    // `self` and the argument objects; null entries (arguments left out) are skipped.
    CallScope(PyObject* self, std::initializer_list<PyObject*> args);
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

    // True when the receiver and every argument object of the module still carry their native
    // objects; otherwise false with the runtime's deleted-object RuntimeError set. Needs the
    // interpreter lock.
    bool alive() const;

private:
    static constexpr size_t max_objects = 8;
    PyObject* objects_[max_objects] = {};
    size_t count_ = 0;
    const CallScope* outer_;
};

// Taken by the native side of a method around every read or write of a Python object (packing a
// record argument, filling one): holds the interpreter lock, so that no Python thread changes the
// object meanwhile, and tells whether the objects of the current call are still alive. When one
// was deleted in the meantime, the deleted-object RuntimeError is set and the method must not
// touch the objects; the error is raised when the method returns.
class PythonSide {
public:
    PythonSide();
    PythonSide(const PythonSide&) = delete;
    PythonSide& operator=(const PythonSide&) = delete;

    explicit operator bool() const { return alive_; }

private:
    Shiboken::GilState gil_;
    bool alive_;
};

}  // namespace zept_py

#endif  // ZEPT_PY_CALL_SCOPE_H
