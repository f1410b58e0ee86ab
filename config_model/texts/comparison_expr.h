// Comparison expressions of data triggers: short texts such as "i8 == -5",
// "(u16 & 0x3FF) != 0x100" or "-27 < i32 < 200" read into a zctrl_data_range_st and printed back
// in a normalised form. Pure functions; numbers are read and printed without the process locale.
//
// Grammar, in free order and spacing: a type ("i" or "u" and one or two digits: the number of bits,
// signed or unsigned), an optional mask ("&" and a number), and either an equality ("==" or "!="
// and a number) or one or two bounds ("<", "<=", ">", ">=" and numbers, on either side of the
// type); a "!" in front of everything negates a range. Numbers are decimal, or hexadecimal after
// "0x", optionally negative.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zept_types.h"

namespace zept {

// Smallest output buffer that format_data_range always fills without cutting the text.
inline constexpr std::size_t data_range_text_size = 128;

// Reads a comparison expression into `range` (cleared first). `width` is the widest value the
// trigger can compare (32 or 64); a wider type is compared at that width. Bounds are adjusted to
// inclusive ones by the mask's lowest set bit ("< 5" is "<= 4"), a missing bound becomes the type's
// limit, and a range whose two bounds are equal becomes an equality. Returns nothing: a text
// without a type, with a type of 0 bits, or without a number to compare with leaves the record all
// zero (ctrl 0). `text` may be null (same as an empty text); otherwise it must be null-terminated.
void parse_data_range(const char* text, uint8_t width, zctrl_data_range_st& range);

// Prints `range`, as read for a value of `width` bits, into `out` (at most out_size bytes, always
// terminated when out_size > 0; data_range_text_size bytes hold every text). The text is empty when
// ctrl is 0 or no bit of the mask lies within `width`; otherwise it is the normalised one-line form
// ("i8 == -5", "-26 <= i32 <= 199", "!(0x0300 <= (u16 & 0xFFF) <= 0x0400)"). When `line_limit` is
// below `total_limit` and the one-line form is longer than `line_limit` characters, a form on three
// lines is printed instead. `out` must not be null unless out_size is 0.
void format_data_range(char* out, std::size_t out_size, uint8_t width,
                       const zctrl_data_range_st& range, uint8_t total_limit, uint8_t line_limit);

}  // namespace zept
