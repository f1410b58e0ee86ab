// Bounded formatting into fixed text columns: every write is cut at the column's capacity.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace zept {

// Formats into `text` (`size` bytes), cut to size - 1 characters.
__attribute__((format(printf, 3, 4))) inline void put_text(char* text, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, size, format, args);
    va_end(args);
}

// Appends to the text already in `text` (`size` bytes), cut to size - 1 characters.
__attribute__((format(printf, 3, 4))) inline void append_text(char* text, size_t size, const char* format, ...)
{
    const size_t n = std::strlen(text);
    if (n + 1 >= size)
        return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + n, size - n, format, args);
    va_end(args);
}

}  // namespace zept
