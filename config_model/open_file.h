// Opening a caller's file in an export. A file that cannot be opened because the memory ran out
// (the C library's stream, or the system's, could not be allocated) is no fault of the file: the
// export reports the memory, as for any other allocation that fails.
#pragma once

#include <cerrno>
#include <cstdio>
#include <new>

namespace zept {

// std::fopen(path, mode); null when the file cannot be opened, std::bad_alloc (nothing opened)
// when the failure was for memory (ENOMEM).
inline std::FILE* open_file(const char* path, const char* mode) {
    errno = 0;
    std::FILE* file = std::fopen(path, mode);
    if (file == nullptr && errno == ENOMEM) throw std::bad_alloc();
    return file;
}

}  // namespace zept
