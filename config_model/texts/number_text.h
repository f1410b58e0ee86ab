// Reading and printing the numbers of comparison expressions. Independent of the process locale:
// only the ASCII digits, "-" and the prefix "0x" are recognised, and output uses fixed formats.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zept {

// Smallest output buffer that holds every text of format_signed_value and format_hex_value.
inline constexpr std::size_t number_text_size = 24;

// Finds the first occurrence of `keyword` in `text` and reads the first number from there: with
// `skip` nonzero the search starts right after the keyword (and one character further when that
// character is "="); with `skip` 0 it starts at the beginning of `text`. The number begins at the
// first "-" or digit found; "0x" or "-0x" there makes it hexadecimal (`decimal` 0), anything else
// a signed decimal number (`decimal` 1). Both are 64 bits wide, negative numbers in two's
// complement; a decimal number out of range saturates at the signed 64-bit limits and a
// hexadecimal one at all ones.
// Returns true and writes `value` and `decimal` when a number was read; returns false and writes
// neither when the keyword is absent, no "-" or digit follows, or a "-" is followed by no digit.
// `text` and `keyword` must be null-terminated and not null.
bool parse_number_after(const char* text, const char* keyword, uint8_t skip, uint64_t& value,
                        uint32_t& decimal);

// Writes a decimal number into `out` (at most out_size bytes, always terminated when out_size > 0):
// values up to 9 as they are; otherwise the low `width` bits of the value read as a signed number
// for the widths 8, 16, 32 and 64, and the empty text for any other width. `out` must not be null
// unless out_size is 0; number_text_size bytes always suffice.
void format_signed_value(char* out, std::size_t out_size, uint64_t value, uint32_t width);

// Writes a hexadecimal number into `out` (at most out_size bytes, always terminated when out_size
// > 0): values up to 9 in decimal; for widths 1 to 32 the low 32 bits of the value as "0x" and at
// least 2 (widths up to 8), 4 (up to 16) or 8 upper-case digits; for any other width all 64 bits as
// "0x" and 16 digits. `out` must not be null unless out_size is 0; number_text_size bytes suffice.
void format_hex_value(char* out, std::size_t out_size, uint64_t value, uint32_t width);

}  // namespace zept
