// A file path that a method hands to a library, or the library path a class binds: the bytes the
// file system takes, made from the Python object as Python's own file functions make them.
#ifndef ZEPT_PY_FILE_PATH_H
#define ZEPT_PY_FILE_PATH_H

#include <string>

// The path a `str`, `bytes` or `os.PathLike` object names (a `str` encoded as os.fsencode encodes
// it: UTF-8, with the bytes of a name that is no valid UTF-8 as os.listdir gave them), or None.
struct zept_path {
    std::string bytes;   // without a NUL: a path with one is refused before the library sees it
    bool given = false;  // false for None
};

#endif  // ZEPT_PY_FILE_PATH_H
