// The Python side of one wrapped method call, as the native side of the method sees it. The native
// side runs with the interpreter lock released, while other Python threads may change or delete
// the objects passed to the call, and the object whose method runs.
#ifndef ZEPT_PY_CALL_SCOPE_H
#define ZEPT_PY_CALL_SCOPE_H

#include <sbkpython.h>
#include <gilstate.h>

#include <cstddef>
#include <initializer_list>

namespace zept_py {

// Made by a method's injected code once every argument is converted (interpreter lock held) and
// kept until the method's result is converted. Converting an argument can run script code, an
// __index__ for example, that deletes the receiver or a record argument: enter() checks them all
// before the library is called, and the scope keeps them so that PythonSide can check them again
// during the call. The objects are borrowed from the call, which holds them until it returns.
class CallScope {
public:
    // `self`, its native object (not touched before enter() found `self` alive) and the argument
    // objects; null entries (arguments left out) are skipped.
    CallScope(PyObject* self, const void* native, std::initializer_list<PyObject*> args);
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

    // True when the receiver and every argument object of the module still carry their native
    // objects; otherwise false with the runtime's deleted-object RuntimeError set (or MemoryError,
    // when the call cannot be registered for want of memory). From a true
    // answer on, the receiver's native object stays until the scope ends: a delete of the
    // receiver meanwhile (by another thread, or by script code that the call runs) marks it deleted
    // at once and leaves its end to the last call on it (see end_after_calls). Needs the
    // interpreter lock, as does the scope's end.
    bool enter();

    // The check of enter() alone, for PythonSide.
    bool alive() const;

private:
    static constexpr size_t max_objects = 8;
    PyObject* objects_[max_objects] = {};
    size_t count_ = 0;
    const void* native_;
    bool entered_ = false;
    const CallScope* outer_;
};

// Called with the interpreter lock held by the end of a class's native object, after its Python
// object was marked deleted: when method calls still run on `native`, the last of them to return
// calls `end` with it (interpreter lock held) and this returns true; otherwise false, and the
// caller ends the object itself.
bool end_after_calls(void* native, void (*end)(void* native));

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
