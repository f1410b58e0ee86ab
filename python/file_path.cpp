/*
 * Turns a Python argument into a zept_path. is_file_path is only the type test, and to_file_path
 * does the encoding and raises the refusals.
 */
#include "file_path_checks.h"

#include <shiboken.h>

#include <new>

namespace zept_py {

bool is_file_path(PyObject* object) {
    return object == Py_None || PyUnicode_Check(object) || PyBytes_Check(object) ||
           PyObject_HasAttrString(reinterpret_cast<PyObject*>(Py_TYPE(object)), "__fspath__");
}

void to_file_path(PyObject* object, zept_path& out) {
    out = zept_path{};
    // If an earlier argument's error is pending, nothing is converted, and `out` stays as no path.
    if (PyErr_Occurred() != nullptr || object == Py_None) return;
    // The file-system encoding and the refusals of Python's own file functions (open, os.stat).
    PyObject* encoded = nullptr;
    if (PyUnicode_FSConverter(object, &encoded) == 0) return;
    Shiboken::AutoDecRef held(encoded);
    try {
        out.bytes.assign(PyBytes_AS_STRING(encoded),
                         static_cast<size_t>(PyBytes_GET_SIZE(encoded)));
        // `given` separates an empty path from None, even when `bytes` is empty.
        out.given = true;
    } catch (const std::bad_alloc&) {
        out = zept_path{};
        PyErr_NoMemory();
    }
}

}  // namespace zept_py
