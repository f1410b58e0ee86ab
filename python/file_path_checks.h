// The binding's conversion of a Python object into a file path (zept_path).
#ifndef ZEPT_PY_FILE_PATH_CHECKS_H
#define ZEPT_PY_FILE_PATH_CHECKS_H

#include <sbkpython.h>

#include "file_path.h"

namespace zept_py {

// True for what the conversion takes (its check): a `str`, a `bytes` object, an object whose type
// has __fspath__ (os.PathLike), or None.
bool is_file_path(PyObject* object);

// Takes the path as os.fsencode(os.fspath(object)) gives it, or no path for None. Raises, leaving
// `out` empty, as Python's file functions do: ValueError for an embedded NUL, UnicodeEncodeError
// for a `str` the file system cannot encode, TypeError for an __fspath__ that gives neither `str`
// nor `bytes`, and MemoryError when the memory for the path runs out. Takes nothing while the
// error of an earlier argument is pending; the method then calls nothing.
void to_file_path(PyObject* object, zept_path& out);

}  // namespace zept_py

#endif  // ZEPT_PY_FILE_PATH_CHECKS_H
