/*
 * Keeps an open trace-file stream together with its name, the next file name, a tool text and the
 * last failure text, all in fixed arrays inside the handle. Every text is written through
 * store_text, so it is always cut to fit and zero-terminated. open and set_next_name close first,
 * and close empties both names.
 */
#include "trace_file_handle.h"

#include <cerrno>
#include <cstring>

namespace zept {

namespace {

// Copies at most size - 1 characters and always terminates.
void store_text(char* area, size_t size, const char* text) {
    if (text == nullptr) text = "";
    // strnlen stops at size - 1, so a 2000-character text in a 1024-byte area copies 1023
    // characters and puts the zero at index 1023; size must be at least 1.
    const size_t n = strnlen(text, size - 1);
    std::memcpy(area, text, n);
    area[n] = '\0';
}

}  // namespace

void TraceFileHandle::set_error_from_errno(int error) {
    store_text(error_, sizeof error_, std::strerror(error));
}

int TraceFileHandle::open(const char* name) {
    close();
    // strnlen up to the full area size tells a fitting name from a long one: 1023 characters pass,
    // 1024 or more give 1024 and are refused.
    if (name == nullptr || strnlen(name, sizeof file_name_) >= sizeof file_name_) {
        store_text(error_, sizeof error_, trace_file_open_error);
        return -1;
    }
    file_ = std::fopen(name, "wb+");
    if (file_ == nullptr) {
        store_text(error_, sizeof error_, trace_file_open_error);
        return -1;
    }
    store_text(file_name_, sizeof file_name_, name);
    return 0;
}

int TraceFileHandle::set_tool_text(const char* text) {
    store_text(tool_, sizeof tool_, text);
    return trace_handle_text_chars;
}

int TraceFileHandle::set_next_name(const char* name) {
    close();
    store_text(next_name_, sizeof next_name_, name);
    return trace_handle_text_chars;
}

int TraceFileHandle::close() {
    int result = 0;
    if (file_ != nullptr) {
        // A write through file() that failed before (the stream's error state) fails the close
        // too, although the stream may have nothing left to write.
        const bool failed_before = std::ferror(file_) != 0;
        // Cleared so that a failure that leaves errno untouched, or a stream error flag set by an
        // earlier write, falls back to EIO.
        errno = 0;
        if (std::fclose(file_) != 0 || failed_before) {
            set_error_from_errno(errno != 0 ? errno : EIO);
            result = -1;
        }
        file_ = nullptr;
    }
    file_name_[0] = '\0';
    next_name_[0] = '\0';
    return result;
}

int TraceFileHandle::flush() {
    if (file_ == nullptr) return 0;
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0) {
        set_error_from_errno(errno != 0 ? errno : EIO);
        return -1;
    }
    return 0;
}

}  // namespace zept
