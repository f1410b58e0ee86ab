// Character tests of the configuration and trace-file text readers: white space as the C runtime's
// scanning functions know it, and hexadecimal digits.
#pragma once

namespace zept::text_scan {

// True for the six white-space characters of the "C" locale.
inline bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Value 0-15 of a hexadecimal digit of either case; -1 for any other character.
inline int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Moves p past white space; p must point into a zero-terminated text.
inline void skip_space(const char*& p) {
    while (is_space(*p)) ++p;
}

}  // namespace zept::text_scan
