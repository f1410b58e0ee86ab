#include "held_objects.h"

#include <basewrapper.h>
#include <gilstate.h>

#include <new>
#include <unordered_set>
#include <utility>

namespace zept_py {

namespace {

// One walk of hold_below(): the objects found are held in `found`, each once.
struct Walk {
    PyObject* root;
    std::vector<PyObject*>& found;
    std::unordered_set<PyObject*> seen;
};

int visit(PyObject* object, void* arg) {
    auto& walk = *static_cast<Walk*>(arg);
    // The runtime's walks follow its own objects only (not a dict's items, nor the type).
    if (object == nullptr || object == walk.root || !Shiboken::Object::checkType(object)) return 0;
    try {
        if (!walk.seen.insert(object).second) return 0;
    } catch (const std::bad_alloc&) {
        // Not remembered: the object may be held twice, which holds it as well.
    }
    Py_INCREF(object);
    try {
        walk.found.push_back(object);
    } catch (const std::bad_alloc&) {
        // Without memory to list it the object stays held for good (a leak): no drop in the walk
        // is its last, and no script code runs there.
    }
    return 0;
}

// Visits what `object` refers to: for an object of the module, its children and the objects it
// keeps (and its dict).
void visit_referents(PyObject* object, Walk& walk) {
    const traverseproc traverse = Py_TYPE(object)->tp_traverse;
    if (traverse != nullptr) traverse(object, visit, &walk);
}

}  // namespace

HeldObjects::~HeldObjects() {
    // After the interpreter's end the references go with it.
    if (objects_.empty() || !Py_IsInitialized()) return;
    Shiboken::GilState gil;
    const std::vector<PyObject*> objects = std::move(objects_);
    for (PyObject* object : objects) Py_DECREF(object);
}

HeldObjects::HeldObjects(HeldObjects&& other) noexcept : objects_(std::move(other.objects_)) {
    other.objects_.clear();
}

void HeldObjects::hold(PyObject* object) {
    Py_INCREF(object);
    try {
        objects_.push_back(object);
    } catch (const std::bad_alloc&) {
        // Held for good, as in visit().
    }
}

void HeldObjects::hold_below(PyObject* root) {
    Walk walk{root, objects_, {}};
    size_t next = objects_.size();
    visit_referents(root, walk);
    // Breadth first: each object found is visited once, and what it refers to is appended.
    for (; next < objects_.size(); ++next) visit_referents(objects_[next], walk);
}

}  // namespace zept_py
