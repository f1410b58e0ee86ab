#include "raw_address_checks.h"

#include <shiboken.h>
#include <gilstate.h>

#include <algorithm>
#include <cstring>

namespace zept_py {

bool is_raw_address(PyObject* object) {
    return object == Py_None || PyObject_CheckBuffer(object) != 0;
}

namespace {

// A buffer export held by a shared handle: released, with the interpreter lock, when the last
// handle goes.
std::shared_ptr<void> held_export(std::unique_ptr<Py_buffer> view) {
    return std::shared_ptr<void>(view.release(), [](void* held) {
        auto* view = static_cast<Py_buffer*>(held);
        Shiboken::GilState gil;
        PyBuffer_Release(view);
        delete view;
    });
}

}  // namespace

void to_raw_address(PyObject* object, zept_void_address& out) {
    out = zept_void_address{};
    // The generated code converts every argument before it looks for an error: a refusal of an
    // earlier argument stays pending (the clears below then touch only this conversion's errors).
    if (PyErr_Occurred() != nullptr || object == Py_None) return;
    try {
        auto view = std::make_unique<Py_buffer>();
        // Ask for a writable buffer first: some objects hand out a copy when asked for a plain one.
        bool writable = true;
        if (PyObject_GetBuffer(object, view.get(), PyBUF_WRITABLE) != 0) {
            PyErr_Clear();
            writable = false;
            if (PyObject_GetBuffer(object, view.get(), PyBUF_SIMPLE) != 0) {
                PyErr_Clear();
                return;
            }
        }
        void* const data = view->buf;
        const size_t size = view->len > 0 ? static_cast<size_t>(view->len) : 0;
        // A handle that cannot be made releases the export at once (the handle's deleter).
        out.export_held = held_export(std::move(view));
        out.data = data;
        out.size = size;
        out.writable = writable;
    } catch (const std::bad_alloc&) {
        out = zept_void_address{};
        PyErr_NoMemory();
    }
}

bool takes_runtime_address(PyObject* object) {
    return Shiboken::Conversions::isPythonToCppConvertible(
               Shiboken::Conversions::PrimitiveTypeConverter<void*>(), object) != nullptr;
}

void to_runtime_address(PyObject* object, zept_runtime_address& out) {
    out = zept_runtime_address{};
    if (PyErr_Occurred() != nullptr) return;
    // Also for an object deleted by an earlier argument's conversion (an __index__, say).
    if (Shiboken::Object::checkType(object) && !Shiboken::Object::isValid(object)) return;
    const PythonToCppFunc convert = Shiboken::Conversions::isPythonToCppConvertible(
        Shiboken::Conversions::PrimitiveTypeConverter<void*>(), object);
    if (convert != nullptr) convert(object, &out.data);
}

std::shared_ptr<void> hold_buffer(PyObject* object) {
    if (object == nullptr || !PyObject_CheckBuffer(object)) return nullptr;
    try {
        auto view = std::make_unique<Py_buffer>();
        if (PyObject_GetBuffer(object, view.get(), PyBUF_SIMPLE) != 0) {
            PyErr_Clear();
            return nullptr;
        }
        return held_export(std::move(view));
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
        return nullptr;
    }
}

bool fits(const zept_void_address& address, size_t size, bool writable) {
    return address.data != nullptr && address.size >= size && (!writable || address.writable);
}

bool refuse_argument(bool ok, PyObject* args, const char* full_name) {
    if (ok) return false;
    Shiboken::setErrorAboutWrongArguments(args, full_name, nullptr);
    return true;
}

void register_argument_signatures() {
    Shiboken::AutoDecRef mapping(PyImport_ImportModule("shibokensupport.signature.mapping"));
    Shiboken::AutoDecRef type_map(mapping.isNull() ? nullptr
                                                   : PyObject_GetAttrString(mapping, "type_map"));
    if (type_map.isNull() || !PyDict_Check(type_map.object())) {
        PyErr_Clear();  // introspection then names the type as unknown; nothing else changes
        return;
    }
    // A type named "void" that no object is an instance of: the signature reads as the library's,
    // and the runtime's wrong-arguments error reports wrong argument types (not values) for every
    // call that a buffer check refuses. A path reads as what the conversion takes.
    Shiboken::AutoDecRef globals(PyDict_New());
    if (globals.isNull()) {
        PyErr_Clear();
        return;
    }
    PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
    Shiboken::AutoDecRef done(
        PyRun_String("import os, typing\n"
                     "class _Untyped(type):\n"
                     "    def __instancecheck__(cls, obj):\n"
                     "        return False\n"
                     "void = _Untyped('void', (), {})\n"
                     "path = typing.Union[str, bytes, os.PathLike, None]\n",
                     Py_file_input, globals, globals));
    PyObject* void_type = done.isNull() ? nullptr : PyDict_GetItemString(globals, "void");
    PyObject* path_type = done.isNull() ? nullptr : PyDict_GetItemString(globals, "path");
    if (void_type == nullptr || path_type == nullptr) {
        PyErr_Clear();
        return;
    }
    PyDict_SetItemString(type_map, "zept_void_address", void_type);
    PyDict_SetItemString(type_map, "zept_runtime_address", void_type);
    PyDict_SetItemString(type_map, "zept_path", path_type);
    PyDict_SetItemString(type_map, "zept_path()", Py_None);  // no path: the default library
}

void copy_text(const char* text, const zept_void_address& address) {
    if (text == nullptr || address.data == nullptr || address.size == 0) return;
    const size_t length = std::min(std::strlen(text), address.size - 1);
    std::memcpy(address.data, text, length);
    static_cast<char*>(address.data)[length] = '\0';
}

}  // namespace zept_py
