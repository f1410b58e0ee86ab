#include "binding_support.h"

#include <basewrapper.h>
#include <bindingmanager.h>
#include <sbkconverter.h>

#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "held_objects.h"

namespace zept_py {

RecordReleaseHook record_release_hook = nullptr;

namespace {

// Keeps the cyclic garbage collector from running for as long as it lives (interpreter lock held).
class NoCollection {
public:
    NoCollection() : was_enabled_(PyGC_Disable() != 0) {}
    ~NoCollection() {
        if (was_enabled_) PyGC_Enable();
    }
    NoCollection(const NoCollection&) = delete;
    NoCollection& operator=(const NoCollection&) = delete;

private:
    bool was_enabled_;
};

void* cpp_of(const AttributeHooks& hooks, PyObject* self) {
    return Shiboken::Conversions::cppPointer(hooks.type, reinterpret_cast<SbkObject*>(self));
}

// `value` as the setter will convert it, with no script code left for the setter to run (the
// generated setter writes through the record it took before converting): for a field of an integer
// type, an integer-like object that is neither an int nor an enum item, an object of the module
// with __index__ included, is taken by its integer value here, so that its __index__ runs before
// the object is checked. The conversions of other fields run no script code: they take the value
// as given (an object of the module as a record). A new reference, or null with an error set.
PyObject* without_script_code(PyObject* value, bool integer_field) {
    if (!integer_field || PyLong_Check(value) || !PyIndex_Check(value) ||
        Shiboken::Enum::check(value)) {
        Py_INCREF(value);
        return value;
    }
    return PyNumber_Index(value);
}

// The items assigned to a list attribute, taken once: a tuple made from the object by iterating
// it (its __len__ is at most a size hint), each item of a list of numbers taken by its integer
// value. A deleted object among the items is refused with the runtime's deleted-object error. A new
// reference, or null with an error set.
PyObject* list_snapshot(const AttributeHooks& hooks, PyObject* value) {
    PyObject* items = PySequence_Tuple(value);
    if (items == nullptr) {
        if (PyErr_ExceptionMatches(PyExc_TypeError)) {
            PyErr_Clear();
            PyErr_Format(PyExc_TypeError,
                         "wrong type attributed to '%s', 'QList' or convertible type expected",
                         hooks.name);
        }
        return nullptr;
    }
    Shiboken::AutoDecRef given(items);
    const Py_ssize_t count = PyTuple_GET_SIZE(items);
    PyObject* snapshot = PyTuple_New(count);
    if (snapshot == nullptr) return nullptr;
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = PyTuple_GET_ITEM(items, i);
        PyObject* taken = nullptr;
        if (Shiboken::Object::isValid(item)) {
            if (hooks.numeric_items) {
                taken = without_script_code(item, true);
            } else {
                Py_INCREF(item);
                taken = item;
            }
        }
        if (taken == nullptr) {
            Py_DECREF(snapshot);
            return nullptr;
        }
        PyTuple_SET_ITEM(snapshot, i, taken);
    }
    return snapshot;
}

int guarded_set(PyObject* self, PyObject* value, void* closure) {
    const auto& hooks = *static_cast<const AttributeHooks*>(closure);
    if (value == nullptr) {
        // The generated setter refuses the deletion.
        const int result = hooks.set(self, nullptr, nullptr);
        return result != 0 || PyErr_Occurred() != nullptr ? -1 : 0;
    }
    // A deleted object of the module has no record to copy from.
    if (!Shiboken::Object::isValid(value)) return -1;
    PyObject* taken = hooks.list_size != nullptr ? list_snapshot(hooks, value)
                                                 : without_script_code(value, hooks.integer_field);
    if (taken == nullptr) return -1;
    Shiboken::AutoDecRef given(taken);
    if (hooks.check != nullptr && hooks.check(hooks, taken) < 0) return -1;
    // The generated setter makes objects while it writes the record (the list conversion appends
    // to the record's list); a collection that such an allocation sets off would run finalisers,
    // script code that could delete the record, or let another thread delete it, in the middle of
    // the write. With the collector off the write completes before any delete.
    NoCollection no_collection;
    // The script code run above (iteration, __index__) may have deleted the object, or the parent
    // whose record a view refers to.
    if (!Shiboken::Object::isValid(self)) return -1;
    const int old_size = hooks.list_size != nullptr ? hooks.list_size(cpp_of(hooks, self)) : 0;
    try {
        const int result = hooks.set(self, taken, nullptr);
        if (result != 0 || PyErr_Occurred() != nullptr) return -1;
        if (hooks.after_set != nullptr) hooks.after_set(cpp_of(hooks, self), old_size);
    } catch (const std::bad_alloc&) {
        // The field keeps its value: a list loses the items the conversion appended to it.
        if (hooks.drop_appended != nullptr) hooks.drop_appended(cpp_of(hooks, self), old_size);
        PyErr_NoMemory();
        return -1;
    }
    return 0;
}

PyObject* guarded_get(PyObject* self, void* closure) {
    const auto& hooks = *static_cast<const AttributeHooks*>(closure);
    // The generated getter makes Python objects (a list and its items' wrappers) while it reads
    // the record; a collection that such an allocation sets off runs finalisers, script code that
    // could delete the record, or let another thread delete it, in the middle of the read.
    NoCollection no_collection;
    PyObject* value = nullptr;
    try {
        value = hooks.get(self, nullptr);
        if (value != nullptr && hooks.items_are_children && PyList_Check(value)) {
            for (Py_ssize_t i = 0; i < PyList_GET_SIZE(value); ++i)
                Shiboken::Object::setParent(self, PyList_GET_ITEM(value, i));
        }
    } catch (const std::bad_alloc&) {
        Py_XDECREF(value);
        PyErr_NoMemory();
        return nullptr;
    }
    return value;
}

PyObject* overflow(const char* type_word) {
    PyErr_Format(PyExc_OverflowError, "value out of range for %s", type_word);
    return nullptr;
}

// Detaches the Python objects of records that a list frees: each becomes invalid (any use raises),
// no longer answers for its record's address and leaves its parent. The runtime detaches an object
// by walking its views (and theirs) and dropping them; every object and its views are held until
// all are detached, so that no drop in those walks runs script code (see HeldObjects). Letting go
// of them comes last, once nothing refers to any of them by a raw pointer. Each object keeps its
// pointer array: a shiboken2.delete of it that another thread began meanwhile reads that array
// when it resumes.
void release_records(const void* const* records, size_t count) {
    // Also called where the interpreter lock is released (the end of a record's owner).
    Shiboken::GilState gil;
    HeldObjects held;
    for (size_t i = 0; i < count; ++i) {
        SbkObject* wrapper = Shiboken::BindingManager::instance().retrieveWrapper(records[i]);
        if (wrapper != nullptr) end_object_alone(wrapper, held);
    }
}

// The hooks of every guarded attribute; they live to the end of the process.
std::vector<AttributeHooks*>& all_hooks() {
    static auto* hooks = new std::vector<AttributeHooks*>;
    return *hooks;
}

}  // namespace

void guard_attributes(PyTypeObject* type) {
    PyObject* key = nullptr;
    PyObject* value = nullptr;
    Py_ssize_t pos = 0;
    while (PyDict_Next(type->tp_dict, &pos, &key, &value)) {
        if (!PyObject_TypeCheck(value, &PyGetSetDescr_Type)) continue;
        PyGetSetDef* def = reinterpret_cast<PyGetSetDescrObject*>(value)->d_getset;
        if (def->set == nullptr || def->set == guarded_set) continue;
        // Lives as long as the type, which lives to the end of the process.
        auto* hooks = new AttributeHooks;
        hooks->type = type;
        hooks->name = def->name;
        hooks->get = def->get;
        hooks->set = def->set;
        def->get = guarded_get;
        def->set = guarded_set;
        def->closure = hooks;
        all_hooks().push_back(hooks);
    }
}

AttributeHooks& attribute_hooks(PyTypeObject* type, const char* name) {
    PyObject* descr = PyDict_GetItemString(type->tp_dict, name);
    auto* def = reinterpret_cast<PyGetSetDescrObject*>(descr)->d_getset;
    return *static_cast<AttributeHooks*>(def->closure);
}

void classify_attributes() {
    PyTypeObject* type = nullptr;
    PyObject* object = nullptr;
    for (AttributeHooks* hooks : all_hooks()) {
        if (hooks->type != type) {
            Py_XDECREF(object);
            type = hooks->type;
            object = PyObject_CallNoArgs(reinterpret_cast<PyObject*>(type));
            if (object == nullptr) PyErr_Clear();
        }
        if (object == nullptr || hooks->list_size != nullptr) continue;
        PyObject* value = hooks->get(object, nullptr);
        // An enum item or a text is no int; a field of a record type gives a view.
        hooks->integer_field = value != nullptr && PyLong_CheckExact(value);
        Py_XDECREF(value);
        PyErr_Clear();
    }
    Py_XDECREF(object);
}

int check_c_int(const AttributeHooks& hooks, PyObject* value) {
    if (!PyLong_Check(value)) {
        if (Shiboken::Enum::check(value)) return 0;
        PyErr_Format(PyExc_TypeError,
                     "wrong type attributed to '%s', 'int' or convertible type expected",
                     hooks.name);
        return -1;
    }
    int overflow_flag = 0;
    const long long v = PyLong_AsLongLongAndOverflow(value, &overflow_flag);
    if (overflow_flag != 0 || v < INT_MIN || v > INT_MAX) {
        overflow("int");
        return -1;
    }
    return 0;
}

int check_u32_items(const AttributeHooks& /*hooks*/, PyObject* value) {
    if (!PyTuple_Check(value)) return 0;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(value); ++i) {
        PyObject* item = PyTuple_GET_ITEM(value, i);
        if (!PyLong_Check(item)) continue;
        uint32_t ignored = 0;
        int_to_native(item, ignored, "uint32_t");
        if (PyErr_Occurred() != nullptr) return -1;
    }
    return 0;
}

namespace {

struct ConstructorRule {
    PyTypeObject* type;
    initproc init;
    const char* full_name;
    const char* keyword;
};

ConstructorRule constructor_rules[3];
int constructor_rule_count = 0;

int init_with_rule(PyObject* self, PyObject* args, PyObject* kwds) {
    const ConstructorRule* rule = nullptr;
    for (PyTypeObject* t = Py_TYPE(self); t != nullptr && rule == nullptr; t = t->tp_base) {
        for (int i = 0; i < constructor_rule_count; ++i) {
            if (constructor_rules[i].type == t) rule = &constructor_rules[i];
        }
    }
    if (rule == nullptr) {
        PyErr_SetString(PyExc_TypeError, "constructor of an unknown type");
        return -1;
    }
    const Py_ssize_t keywords = kwds != nullptr ? PyDict_Size(kwds) : 0;
    if (PyTuple_GET_SIZE(args) + keywords >= 2) {
        PyErr_Format(PyExc_TypeError, "%s(): too many arguments", rule->full_name);
        return -1;
    }
    if (keywords == 1 && PyDict_GetItemString(kwds, rule->keyword) == nullptr)
        return rule->init(self, args, nullptr);  // a keyword of another name is ignored
    return rule->init(self, args, kwds);
}

}  // namespace

namespace {

// The allocation and the initialisation of a type's objects that guard_constructors wrapped; they
// live to the end of the process.
struct Constructor {
    PyTypeObject* type;
    newfunc make;
    initproc init;
};

std::vector<Constructor>& wrapped_constructors() {
    static auto* constructors = new std::vector<Constructor>;
    return *constructors;
}

// The wrapped constructor of `type` or of the nearest of its bases that has one; null when none.
const Constructor* constructor_of(PyTypeObject* type) {
    for (PyTypeObject* t = type; t != nullptr; t = t->tp_base) {
        for (const Constructor& c : wrapped_constructors()) {
            if (c.type == t) return &c;
        }
    }
    return nullptr;
}

// The runtime's allocation of an object records it in structures of its own, which it allocates
// with C++ new; a failure there leaves the half-made object unreachable (a leak).
PyObject* new_guarding_memory(PyTypeObject* subtype, PyObject* args, PyObject* kwds) {
    const Constructor* c = constructor_of(subtype);
    if (c == nullptr || c->make == nullptr) {
        PyErr_SetString(PyExc_TypeError, "allocation of an unknown type");
        return nullptr;
    }
    try {
        return c->make(subtype, args, kwds);
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
        return nullptr;
    }
}

int init_guarding_memory(PyObject* self, PyObject* args, PyObject* kwds) {
    const Constructor* c = constructor_of(Py_TYPE(self));
    const initproc init = c != nullptr ? c->init : nullptr;
    if (init == nullptr) {
        PyErr_SetString(PyExc_TypeError, "constructor of an unknown type");
        return -1;
    }
    try {
        const int result = init(self, args, kwds);
        if (result < 0) memory_error_for_bad_alloc();
        return result;
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
        return -1;
    }
}

}  // namespace

void guard_constructors(PyTypeObject* const* types, int count) {
    for (int i = 0; i < count; ++i) {
        PyTypeObject* type = types[i];
        // Types without a constructor of their own (the enums, whose items take object's) stay
        // as they are.
        if (type == nullptr || type->tp_init == nullptr || type->tp_new == nullptr ||
            type->tp_init == PyBaseObject_Type.tp_init || type->tp_init == init_guarding_memory)
            continue;
        wrapped_constructors().push_back({type, type->tp_new, type->tp_init});
        type->tp_new = new_guarding_memory;
        type->tp_init = init_guarding_memory;
    }
}

void memory_error_for_bad_alloc() {
    if (!PyErr_ExceptionMatches(PyExc_RuntimeError)) return;
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyObject* text = value != nullptr ? PyObject_Str(value) : nullptr;
    const char* message = text != nullptr ? PyUnicode_AsUTF8(text) : nullptr;
    const bool bad_alloc = message != nullptr && std::strcmp(message, std::bad_alloc().what()) == 0;
    Py_XDECREF(text);
    if (!bad_alloc) {
        PyErr_Clear();
        PyErr_Restore(type, value, traceback);
        return;
    }
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    PyErr_NoMemory();
}

void apply_constructor_rule(PyTypeObject* type, const char* full_name, const char* keyword) {
    if (constructor_rule_count == 3 || type->tp_init == init_with_rule) return;
    constructor_rules[constructor_rule_count++] = {type, type->tp_init, full_name, keyword};
    type->tp_init = init_with_rule;
}

bool refuse_none(PyObject* arg, PyObject* args, const char* full_name) {
    if (arg != Py_None) return false;
    Shiboken::setErrorAboutWrongArguments(args, full_name, nullptr);
    return true;
}

bool raise_if_unbound(const ZeptLibCallbackBase& member) {
    if (member.bound()) return false;
    PyErr_Format(PyExc_RuntimeError, "%s is not bound: not found in %s",
                 member.name() != nullptr ? member.name() : "(none)", member.path().c_str());
    return true;
}

PyObject* child_to_python(PyObject* parent, const void* record, PyTypeObject* type) {
    if (record == nullptr) Py_RETURN_NONE;
    PyObject* child = nullptr;
    try {
        child =
            Shiboken::Conversions::pointerToPython(reinterpret_cast<SbkObjectType*>(type), record);
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
        return nullptr;
    }
    if (child == nullptr) return nullptr;
    const Py_ssize_t references = Py_REFCNT(child);
    try {
        Shiboken::Object::setParent(parent, child);
    } catch (const std::bad_alloc&) {
        // The runtime holds the child by a reference of its own while it moves it, which the
        // exception left behind: given back, the child goes with the last one, dropped here.
        if (Py_REFCNT(child) > references) Py_DECREF(child);
        Py_DECREF(child);
        PyErr_NoMemory();
        return nullptr;
    }
    return child;
}

#define ZEPT_PY_ERROR_CONVENTION                                                                   \
    "Library failures never raise: a method returns the library's code (an item of\n"              \
    "zeptl_return_et, or a value no item names) and the text is read with get_error. Argument\n"   \
    "faults raise before the library is called: TypeError for a wrong type or count (None for a\n" \
    "record, a plain int for an enum), OverflowError for an integer outside its C type,\n"         \
    "ValueError for a path (str, bytes or os.PathLike, passed as os.fsencode gives it) with a\n"   \
    "NUL. A method whose function the library lacks raises RuntimeError. Calls into one library\n" \
    "file are serialised: objects bound to the same file share one lock.\n"

const char* const configurator_doc =
    "Configurator(dllPath=None): zept_configurator bound at run time.\n\n" ZEPT_PY_ERROR_CONVENTION
    "lib_loaded() tells beforehand for every method.\n"
    "\nStart a data-trace set-up from zeptcl_get_dtu_ctrl: a zeptcl_dtu_ctrl built from scratch\n"
    "passes 0 in the hidden bus-master fields, which narrows the data trace (master\n"
    "qualification against 0 on generation 3, channel 0 only for a DMA master).\n";
const char* const decoder_doc =
    "Decoder(dllPath=None): zept_decoder bound at run time.\n\n" ZEPT_PY_ERROR_CONVENTION
    "lib_loaded() tells beforehand for every method.\n"
    "\nEvery trace marker that zeptdl_get_trace_marker() returns belongs to this Decoder and holds\n"
    "its memory until the Decoder goes (then it becomes unusable): a loop that polls markers\n"
    "through one long-lived Decoder grows. The void arguments take objects with the buffer\n"
    "protocol (bytearray, ctypes objects); one too short or read-only raises TypeError.\n";
const char* const recorder_doc =
    "Recorder(dllPath=None): zept_recorder_obx bound at run time.\n\n" ZEPT_PY_ERROR_CONVENTION
    "lib_loaded() tells beforehand for every method but zeptrl_zept_frequency_measurement, which\n"
    "no recorder library of this system exports: it is left out of lib_loaded() and raises.\n"
    "\nEvery description that zeptrl_device_connected() returns belongs to this Recorder and holds\n"
    "its memory until the Recorder goes (then it becomes unusable): a loop that polls the\n"
    "connection through one long-lived Recorder grows.\n";

void set_class_doc(PyTypeObject* type, const char* text) {
    Shiboken::AutoDecRef doc(PyUnicode_FromString(text));
    if (doc.isNull() || PyDict_SetItemString(type->tp_dict, "__doc__", doc) < 0) PyErr_Clear();
    PyType_Modified(type);
}

void install_record_release_hook() { record_release_hook = release_records; }

void register_signature_types() {
    Shiboken::AutoDecRef mapping(PyImport_ImportModule("shibokensupport.signature.mapping"));
    Shiboken::AutoDecRef type_map(mapping.isNull() ? nullptr
                                                   : PyObject_GetAttrString(mapping, "type_map"));
    if (type_map.isNull() || !PyDict_Check(type_map.object())) {
        PyErr_Clear();  // introspection then names these types as unknown; nothing else changes
        return;
    }
    for (const char* name :
         {"uint8_t", "uint16_t", "uint32_t", "int32_t", "int64_t", "uint64_t", "zctrl_opoint_et8"})
        PyDict_SetItemString(type_map, name, reinterpret_cast<PyObject*>(&PyLong_Type));
    PyDict_SetItemString(type_map, "mcd_char_t", reinterpret_cast<PyObject*>(&PyUnicode_Type));
}

}  // namespace zept_py
