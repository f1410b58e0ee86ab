// Opening a caller's file in an export. A file that cannot be opened because the memory ran out
// (the C library's stream, or the system's, could not be allocated) is no fault of the file: the
// export reports the memory, as for any other allocation that fails.
#pragma once

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

namespace zept {

// A file the call opened, closed when the call ends, also when it stops at an exception.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// std::fopen(path, mode); null when the file cannot be opened, std::bad_alloc (nothing opened)
// when the failure was for memory (ENOMEM).
inline OpenFile open_file(const char* path, const char* mode) {
    errno = 0;
    OpenFile file(std::fopen(path, mode));
    if (file == nullptr && errno == ENOMEM) throw std::bad_alloc();
    return file;
}

}  // namespace zept
