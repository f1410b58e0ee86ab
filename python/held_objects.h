// Strong references that keep Python objects of the module alive across one of the binding
// runtime's walks. The runtime invalidates an object's children, and detaches a record's object,
// by walking the children (and their children) through copies of raw pointers and dropping each
// child's reference as it goes. The last reference of a child runs its weak-reference callbacks and
// finalisers: script code that can let another thread run, and that thread can free an object that
// is still in such a copy. With every object below the walked one held here, no drop in the walk
// is the last, so the walk runs no script code; that runs when the held references go, once the
// walk is over and nothing refers to the walked objects by a raw pointer.
#ifndef ZEPT_PY_HELD_OBJECTS_H
#define ZEPT_PY_HELD_OBJECTS_H

#include <sbkpython.h>

#include <vector>

namespace zept_py {

class HeldObjects {
public:
    HeldObjects() = default;
    // Lets go of the references (taking the interpreter lock), in the order they were taken: the
    // script code that the last references run, runs here.
    ~HeldObjects();
    HeldObjects(HeldObjects&& other) noexcept;
    HeldObjects& operator=(HeldObjects&&) = delete;
    HeldObjects(const HeldObjects&) = delete;
    HeldObjects& operator=(const HeldObjects&) = delete;

    // Takes a reference to `object` (interpreter lock held).
    void hold(PyObject* object);
    // Takes a reference to every object of the module below `root` (its children, theirs, and the
    // objects they keep), not to `root` itself, which may be in its deallocation. Interpreter lock
    // held; runs no script code.
    // Neither throws: an object that cannot be listed for want of memory keeps the reference taken
    // for good (it leaks rather than being dropped in the walk).
    void hold_below(PyObject* root);

private:
    std::vector<PyObject*> objects_;
};

}  // namespace zept_py

#endif  // ZEPT_PY_HELD_OBJECTS_H
