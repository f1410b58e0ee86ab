// Python-side helpers that the generated module calls from the typesystem's conversions and
// injected code: range-checked integer conversions, the attribute guard, the constructor rule of
// the classes and the check for unbound library functions.
#ifndef ZEPT_PY_BINDING_SUPPORT_H
#define ZEPT_PY_BINDING_SUPPORT_H

#include <sbkpython.h>
#include <shiboken.h>

#include <cstdint>
#include <limits>
#include <type_traits>

#include <QList>

#include "call_scope.h"
#include "lib_callback.h"
#include "owned_records.h"
#include "record_lifetime.h"

namespace zept_py {

// Converts a Python integer to T. A value outside T's range raises OverflowError and leaves `out`
// unchanged (so a refused attribute keeps its value and a refused argument stops the call).
template <class T>
void int_to_native(PyObject* object, T& out, const char* type_word) {
    // The generated code converts every argument before it looks for an error: a refusal of an
    // earlier argument must survive this conversion (it clears only what it raises itself).
    if (PyErr_Occurred() != nullptr) return;
    // Any integer-like object (an int, an enum item) is taken by its integer value.
    Shiboken::AutoDecRef number(PyNumber_Index(object));
    if (number.isNull()) return;
    PyObject* in = number.object();
    bool fits = false;
    T value{};
    if constexpr (std::is_signed_v<T>) {
        int overflow = 0;
        const long long v = PyLong_AsLongLongAndOverflow(in, &overflow);
        if (overflow == 0 && !(v == -1 && PyErr_Occurred()) &&
            v >= static_cast<long long>(std::numeric_limits<T>::min()) &&
            v <= static_cast<long long>(std::numeric_limits<T>::max())) {
            fits = true;
            value = static_cast<T>(v);
        }
    } else {
        int overflow = 0;
        const long long small = PyLong_AsLongLongAndOverflow(in, &overflow);
        if (!(small == -1 && PyErr_Occurred())) {
            if (overflow == 0) {
                if (small >= 0 &&
                    static_cast<unsigned long long>(small) <= std::numeric_limits<T>::max()) {
                    fits = true;
                    value = static_cast<T>(small);
                }
            } else if (overflow > 0) {
                const unsigned long long big = PyLong_AsUnsignedLongLong(in);
                if (!(big == static_cast<unsigned long long>(-1) && PyErr_Occurred()) &&
                    big <= std::numeric_limits<T>::max()) {
                    fits = true;
                    value = static_cast<T>(big);
                }
            }
        }
    }
    PyErr_Clear();
    if (!fits) {
        PyErr_Format(PyExc_OverflowError, "value out of range for %s", type_word);
        return;
    }
    out = value;
}

// Hooks around one attribute's generated getter and setter (see guard_attributes).
struct AttributeHooks {
    PyTypeObject* type = nullptr;
    const char* name = nullptr;
    getter get = nullptr;
    setter set = nullptr;
    // Runs before the setter (on the snapshot of a list attribute's items); returns -1 with a
    // Python error set to refuse the value.
    int (*check)(const AttributeHooks& hooks, PyObject* value) = nullptr;
    // For list attributes: the list's length before an assignment, the step after it (the
    // generated conversion appends the new items to the old ones), and the step that takes the
    // appended items off again when the assignment runs out of memory.
    int (*list_size)(void* cpp) = nullptr;
    void (*after_set)(void* cpp, int old_size) = nullptr;
    void (*drop_appended)(void* cpp, int old_size) = nullptr;
    // A list of numbers: each item is taken by its integer value when the snapshot is made.
    bool numeric_items = false;
    // A field of an integer type: an integer-like value is taken by its integer value first (see
    // classify_attributes).
    bool integer_field = false;
    // Makes the items of a list that was read children of the object.
    bool items_are_children = false;
};

// Wraps every attribute setter of `type`, so that no script code runs once the generated setter
// holds the object's native record, and a refused value leaves the field as it was (also a value
// whose conversion runs out of memory, which raises MemoryError; so does a read of an attribute
// whose conversion runs out of memory):
// - a deleted object of the module is refused with the runtime's deleted-object RuntimeError;
// - for a field of an integer type, an integer-like object (an object of the module with __index__
//   too) is taken by its integer value first (its __index__ runs here);
// - a list attribute takes one snapshot of the given items (a tuple made from the object, whatever
//   its __len__ says; any iterable), and exactly the items of that snapshot are checked and
//   converted;
// - the object itself is checked alive after all that;
// - a conversion that leaves a Python error pending makes the assignment fail with that error,
//   instead of reporting success with an error set.
// Call once per type, before the functions below.
void guard_attributes(PyTypeObject* type);

// The hooks of attribute `name` of a guarded type.
AttributeHooks& attribute_hooks(PyTypeObject* type, const char* name);

// Marks the attributes of every guarded type whose field has an integer type: read on a new
// object of the type, such a field gives an int. Call once, after every type and conversion of
// the module is registered.
void classify_attributes();

// For a field of C type int: refuses with the wrong-type TypeError what is neither an int nor an
// enum item (a float, say, which the runtime's int conversion would truncate or turn into
// INT_MIN), and with OverflowError an int outside the range of a C int.
int check_c_int(const AttributeHooks& hooks, PyObject* value);
// Refuses, with OverflowError, a tuple that holds an int outside the range of uint32_t.
int check_u32_items(const AttributeHooks& hooks, PyObject* value);

// A list of numbers: an assignment replaces the list by the given items.
template <class Owner, QList<uint32_t> Owner::*List>
void replace_value_list(PyTypeObject* type, const char* name) {
    AttributeHooks& hooks = attribute_hooks(type, name);
    hooks.check = check_u32_items;
    hooks.numeric_items = true;
    hooks.list_size = [](void* cpp) {
        return static_cast<int>((static_cast<Owner*>(cpp)->*List).size());
    };
    hooks.after_set = [](void* cpp, int old_size) {
        QList<uint32_t>& list = static_cast<Owner*>(cpp)->*List;
        list.erase(list.begin(), list.begin() + old_size);
    };
    hooks.drop_appended = [](void* cpp, int old_size) {
        QList<uint32_t>& list = static_cast<Owner*>(cpp)->*List;
        if (list.size() > old_size) list.erase(list.begin() + old_size, list.end());
    };
}

// A list of records owned by the object: an assignment replaces the list by copies of the given
// records; the records read from the list are the object's own, as children of the object.
template <class Owner, class T, QList<T*> Owner::*List, OwnedRecords<T> Owner::*Records>
void own_record_list(PyTypeObject* type, const char* name) {
    AttributeHooks& hooks = attribute_hooks(type, name);
    hooks.items_are_children = true;
    hooks.list_size = [](void* cpp) {
        return static_cast<int>((static_cast<Owner*>(cpp)->*List).size());
    };
    hooks.after_set = [](void* cpp, int old_size) {
        auto* owner = static_cast<Owner*>(cpp);
        QList<T*>& list = owner->*List;
        // Copies of the records given (behind the old ones) become the whole list, or (the memory
        // run out) nothing changes here.
        const QList<T*> given = list.mid(old_size);
        (owner->*Records).adopt(list, given).release();
    };
    hooks.drop_appended = [](void* cpp, int old_size) {
        QList<T*>& list = static_cast<Owner*>(cpp)->*List;
        if (list.size() > old_size) list.erase(list.begin() + old_size, list.end());
    };
}

// Lets an object of a reference value type be assigned to a field of that type held by value: the
// field takes a copy of the object's record (lists included).
template <class T>
void add_copy_assignment(PyTypeObject* type) {
    static PyTypeObject* const wrapped = type;
    static const PythonToCppFunc copy = [](PyObject* in, void* out) {
        *static_cast<T*>(out) = *static_cast<const T*>(
            Shiboken::Conversions::cppPointer(wrapped, reinterpret_cast<SbkObject*>(in)));
    };
    Shiboken::Conversions::addPythonToCppValueConversion(
        reinterpret_cast<SbkObjectType*>(type), copy, [](PyObject* in) -> PythonToCppFunc {
            if (PyObject_TypeCheck(in, wrapped) && Shiboken::Object::isValid(in, false))
                return copy;
            return nullptr;
        });
}

// The constructor rule of the three classes: two or more arguments in all raise
// "<full name>(): too many arguments"; a single keyword other than `keyword` is ignored.
void apply_constructor_rule(PyTypeObject* type, const char* full_name, const char* keyword);

// Makes every constructor of the module's types (`count` of them at `types`) raise MemoryError
// when it runs out of memory, also where the generated constructor would let std::bad_alloc out
// or turn it into RuntimeError. Call once, after the constructor rule.
void guard_constructors(PyTypeObject* const* types, int count);

// After a call into generated code that failed: a RuntimeError that the generated catch made of
// std::bad_alloc becomes MemoryError. Interpreter lock held.
void memory_error_for_bad_alloc();

// Raises the runtime's wrong-arguments TypeError for `args` (the argument tuple, or the single
// argument) of `full_name` and returns true when `arg` is None; returns false otherwise. For record
// arguments that the library always reads or writes.
bool refuse_none(PyObject* arg, PyObject* args, const char* full_name);

// Raises RuntimeError "<export> is not bound: not found in <path>" and returns true when `member`
// has no function; returns false otherwise.
bool raise_if_unbound(const ZeptLibCallbackBase& member);

// A record that the object `parent` handed out from a method (and keeps) as a new Python object of
// `type`, a child of `parent` that goes with it; None for a null record. Null with MemoryError set
// when the memory for the object or for the relation runs out (no object is left then).
PyObject* child_to_python(PyObject* parent, const void* record, PyTypeObject* type);

// Sets the doc text of a wrapped class.
void set_class_doc(PyTypeObject* type, const char* text);

// The doc texts of the three classes.
extern const char* const configurator_doc;
extern const char* const decoder_doc;
extern const char* const recorder_doc;

// Installs the hook through which a record list detaches the Python objects of records it frees.
void install_record_release_hook();

// Names the module's integer type words for the runtime's signature texts (introspection and the
// wrong-arguments error), which otherwise warn about them as unknown.
void register_signature_types();

}  // namespace zept_py

#endif  // ZEPT_PY_BINDING_SUPPORT_H
