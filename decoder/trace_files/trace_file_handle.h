// A small handle for a .zept trace file being written: the open file, its name, a name for the
// next file, a tool text and the text of the last failure, all in fixed text areas.
#pragma once

#include <cstdint>
#include <cstdio>

namespace zept {

inline constexpr uint32_t trace_handle_error_size = 256;
inline constexpr uint32_t trace_handle_text_size = 1024;
// The number of characters a text area keeps; set_tool_text and set_next_name return it.
inline constexpr int trace_handle_text_chars = static_cast<int>(trace_handle_text_size) - 1;

inline constexpr char trace_file_open_error[] = "Could not open .zept file";

class TraceFileHandle {
public:
    TraceFileHandle() = default;
    ~TraceFileHandle() { close(); }
    TraceFileHandle(const TraceFileHandle&) = delete;
    TraceFileHandle& operator=(const TraceFileHandle&) = delete;

    // Closes what is open and opens the named file for binary writing, truncating it. 0 with the
    // name stored; -1 with trace_file_open_error as error text when it cannot be opened, and also
    // when the name is null or longer than the name area keeps (a shortened name would open
    // another file).
    int open(const char* name);

    // Stores the text (cut to 1023 characters; null stores an empty text). Returns 1023.
    int set_tool_text(const char* text);

    // Closes what is open, then stores the name (cut to 1023 characters; null stores an empty
    // name) as the next file name. Returns 1023.
    int set_next_name(const char* name);

    // Closes the file when one is open; both names become empty. 0, or -1 with the C library's
    // text of the failure as error text when the file's last data could not be written or an
    // earlier write through file() failed (the stream's error state; "Input/output error" when the
    // library no longer knows the cause).
    int close();

    // The next file name when it is not empty, else the file name.
    const char* current_name() const { return next_name_[0] != '\0' ? next_name_ : file_name_; }

    // Flushes the file when one is open. 0, or -1 with the C library's text as error text when the
    // flush fails or an earlier write through file() failed (the stream's error state, which stays
    // set: every later flush fails too).
    int flush();

    std::FILE* file() const { return file_; }
    const char* error_text() const { return error_; }
    const char* tool_text() const { return tool_; }
    const char* file_name() const { return file_name_; }
    const char* next_name() const { return next_name_; }

private:
    void set_error_from_errno(int error);

    char error_[trace_handle_error_size] = {};
    char tool_[trace_handle_text_size] = {};
    char file_name_[trace_handle_text_size] = {};
    char next_name_[trace_handle_text_size] = {};
    std::FILE* file_ = nullptr;
};

}  // namespace zept
