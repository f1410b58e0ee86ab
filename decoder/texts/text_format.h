// Bounded formatting into fixed text columns: every write is cut at the column's capacity.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace zept {

// Formats into `text` (`size` bytes), cut to size - 1 characters.
__attribute__((format(printf, 3, 4))) inline void put_text(char* text, size_t size,
                                                           const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, size, format, args);
    va_end(args);
}

// Appends to the text already in `text` (`size` bytes), cut to size - 1 characters.
__attribute__((format(printf, 3, 4))) inline void append_text(char* text, size_t size,
                                                              const char* format, ...) {
    const size_t n = std::strlen(text);
    if (n + 1 >= size) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + n, size - n, format, args);
    va_end(args);
}

// Copies `from` into `text` (`size` bytes, size > 0), cut to size - 1 characters: "%s" without
// the formatting machinery.
inline void copy_text(char* text, size_t size, const char* from) {
    size_t n = std::strlen(from);
    if (n > size - 1) n = size - 1;
    std::memcpy(text, from, n);
    text[n] = '\0';
}

// Writes `value` as upper-case hexadecimal into `text` (at least 9 bytes): exactly eight digits
// ("%8.8X") with `all_digits`, else without leading zeros ("%X").
inline void put_hex(char* text, uint32_t value, bool all_digits) {
    static constexpr char digits[] = "0123456789ABCDEF";
    int n = 8;
    if (!all_digits) {
        n = 1;
        while (n < 8 && (value >> (4 * n)) != 0) ++n;
    }
    for (int i = 0; i < n; ++i) text[i] = digits[(value >> (4 * (n - 1 - i))) & 0xF];
    text[n] = '\0';
}

}  // namespace zept
