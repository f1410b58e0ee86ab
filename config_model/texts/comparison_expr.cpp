// Reading and printing of comparison expressions.
#include "comparison_expr.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "number_text.h"

namespace zept {
namespace {

// The low `bits` bits set (all 64 for 64 or more).
uint64_t low_mask(unsigned bits) { return bits >= 64 ? UINT64_MAX : (uint64_t{1} << bits) - 1; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The type of an expression: its bit count (0 when there is none) and signedness.
struct ValueType {
    unsigned bits = 0;
    bool is_signed = false;
};

// Reads the one or two digits after a type letter, which must be followed by a digit.
unsigned type_bits_after(const char* letter) {
    // letter[1] is checked by the caller; at most two digits are read, so "u16" gives 16 and
    // "u123" gives 12.
    unsigned bits = static_cast<unsigned>(letter[1] - '0');
    if (is_digit(letter[2])) bits = bits * 10 + static_cast<unsigned>(letter[2] - '0');
    return bits;
}

// A signed type is the first "i" when digits follow it; failing that, an unsigned type is the first
// "u" when digits follow it.
ValueType find_type(const char* text) {
    // Only the first "i" and the first "u" of the whole text are looked at, and a signed type wins
    // even after an earlier "u" type.
    const char* letter = std::strchr(text, 'i');
    if (letter != nullptr && is_digit(letter[1])) return ValueType{type_bits_after(letter), true};
    letter = std::strchr(text, 'u');
    if (letter != nullptr && is_digit(letter[1])) return ValueType{type_bits_after(letter), false};
    return ValueType{};
}

// Position of the first of `chars` in `text`, or the text's length when there is none.
std::size_t position_of(const char* text, const char* chars) { return std::strcspn(text, chars); }

bool contains(const char* text, const char* what) { return std::strstr(text, what) != nullptr; }

// One bound of a range as read from the text.
struct Bound {
    bool found = false;
    uint64_t value = 0;
    uint32_t decimal = 0;
};

// Reads a bound with parse_number_after and moves it inward by `step` unless `inclusive`.
Bound read_bound(const char* text, const char* keyword, uint8_t skip, bool inclusive, uint64_t step,
                 bool lower) {
    Bound bound;
    if (!parse_number_after(text, keyword, skip, bound.value, bound.decimal)) return bound;
    bound.found = true;
    // With mask 0xFF0 the step is 0x10: "> 0x100" gives lower bound 0x110 and "< 0x100" gives
    // upper bound 0xF0.
    if (!inclusive) bound.value = lower ? bound.value + step : bound.value - step;
    return bound;
}

}  // namespace

void parse_data_range(const char* text, uint8_t width, zctrl_data_range_st& range) {
    range = zctrl_data_range_st{};
    if (text == nullptr) return;

    const ValueType type = find_type(text);
    // "u64" with width 32 compares 32 bits.
    const unsigned bits = type.bits < width ? type.bits : width;
    if (bits == 0) return;

    // Size class and the limits of the type's values.
    const unsigned size = bits <= 8 ? 8 : bits <= 16 ? 16 : bits <= 32 ? 32 : 64;
    // Limits follow the size class: "i12" has size 16, so unsigned_max is 0xFFFF, signed_max
    // 0x7FFF and signed_min -32768, while type_mask is 0xFFF.
    const uint64_t unsigned_max = low_mask(size);
    const uint64_t signed_max = unsigned_max >> 1;
    const uint64_t signed_min = ~signed_max;  // two's complement of the negative limit
    const uint64_t type_mask = low_mask(bits);

    // strcspn gives the text length for an absent character, so an absent "!", "<" or ">" compares
    // as coming last.
    const std::size_t pos_bang = position_of(text, "!");
    const std::size_t pos_type = position_of(text, "ui");
    const std::size_t pos_lt = position_of(text, "<");
    const std::size_t pos_gt = position_of(text, ">");
    const std::size_t pos_number = position_of(text, "-0123456789");
    // A type's digits follow its letter, so type_first holds when no "-" or digit precedes the
    // first "u" or "i": true for "i8 == -5", false for "-27 < i32 < 200".
    const bool type_first = pos_type < pos_number;

    // Equality or inequality. With the number in front of the type ("0 != u16") the value is the
    // first number of the text.
    uint64_t value = 0;
    uint32_t value_decimal = 0;
    uint32_t ctrl = 0;
    const char* equality = nullptr;
    // skip 1 reads after the operator, so "i8 == -5" gives -5 with decimal 1.
    if (parse_number_after(text, "==", 1, value, value_decimal)) {
        equality = "==";
        ctrl = ZCTRL_RANGE_IN;
    } else if (parse_number_after(text, "!=", 1, value, value_decimal)) {
        equality = "!=";
        ctrl = ZCTRL_RANGE_OO;
    }
    // Reading after "!=" in "0 != u16" would give the type's digits 16, so the first number of the
    // text is read instead.
    if (equality != nullptr && !type_first)
        parse_number_after(text, equality, 0, value, value_decimal);

    uint64_t and_mask = UINT64_MAX;
    uint32_t and_mask_decimal = 0;
    // Without "&" and a number after it, the mask stays all ones, since parse_number_after then
    // writes nothing.
    parse_number_after(text, "&", 1, and_mask, and_mask_decimal);
    const uint64_t step = and_mask & (0 - and_mask);  // lowest set bit; 0 for a mask of 0
    const uint64_t mask = type_mask & and_mask;

    uint64_t start = value;
    uint64_t end = value;
    uint32_t decimal = value_decimal;
    if (equality == nullptr) {
        // A "!" before the type and before every number negates the range.
        ctrl = (pos_bang < pos_type && pos_bang < pos_number) ? ZCTRL_RANGE_OO : ZCTRL_RANGE_IN;
        Bound lower;
        Bound upper;
        // Type first: one bound, from whichever of ">" and "<" comes first; "u8 > 5" gives lower
        // 6.
        if (type_first) {
            if (pos_gt < pos_lt) {
                lower = read_bound(text, ">", 1, contains(text, ">="), step, true);
            } else {
                upper = read_bound(text, "<", 1, contains(text, "<="), step, false);
            }
        } else {
            // The bound before the type is the first number of head; the one after it is read past
            // the operator in tail, which skips the type's digits.
            const std::string head(text, pos_type);
            const char* tail = text + pos_type;
            if (pos_lt < pos_gt) {
                // "-27 < i32 < 200" gives lower -27 + 1 = -26 and upper 200 - 1 = 199; "200 > i32
                // > -27" below gives the same.
                lower = read_bound(head.c_str(), "<", 0, contains(head.c_str(), "<="), step, true);
                upper = read_bound(tail, "<", 1, contains(tail, "<="), step, false);
            } else {
                upper = read_bound(head.c_str(), ">", 0, contains(head.c_str(), ">="), step, false);
                lower = read_bound(tail, ">", 1, contains(tail, ">="), step, true);
            }
        }

        if (!lower.found && !upper.found) return;
        if (lower.found && upper.found) {
            if (lower.value != upper.value) {
                // Compared as int64_t: for i8, "-200 < i8 < 300" clamps -199 to -128 and 299 to
                // 127; equal bounds are left for the mask.
                if (type.is_signed) {
                    if (static_cast<int64_t>(upper.value) > static_cast<int64_t>(signed_max)) {
                        upper.value = signed_max;
                    }
                    if (static_cast<int64_t>(lower.value) < static_cast<int64_t>(signed_min)) {
                        lower.value = signed_min;
                    }
                } else {
                    if (upper.value > unsigned_max) upper.value = unsigned_max;
                    if (lower.value > unsigned_max) lower.value = unsigned_max;
                }
            }
        } else if (lower.found) {
            // A missing bound takes the type's limit and the other bound's decimal flag, so "u8 >
            // 5" ends at 0xFF and stays decimal.
            upper.value = type.is_signed ? signed_max : unsigned_max;
            upper.decimal = lower.decimal;
        } else {
            lower.value = type.is_signed ? signed_min : 0;
            lower.decimal = upper.decimal;
        }
        start = lower.value;
        end = upper.value;
        // "0x10 < u8 < 200" has one hexadecimal bound and so prints in hexadecimal.
        decimal = (lower.decimal != 0 && upper.decimal != 0) ? 1 : 0;
    }

    range.ctrl = ctrl;
    range.decimal = decimal;
    // 7 for i8, 15 for i12; format_data_range treats any nonzero sign_bit as signed.
    range.sign_bit = type.is_signed ? static_cast<uint8_t>(size - 1) : 0;
    range.mask = mask;
    // "i8 == -5" stores start 0xFB.
    range.start = start & mask;
    range.end = end & mask;
}

void format_data_range(char* out, std::size_t out_size, uint8_t width,
                       const zctrl_data_range_st& range, uint8_t total_limit, uint8_t line_limit) {
    if (out_size == 0) return;
    out[0] = '\0';
    // Mask bits above `width` are dropped; with none left the text stays empty.
    const uint64_t visible = range.mask & low_mask(width);
    if (range.ctrl == ZCTRL_RANGE_DISABLED || visible == 0) return;

    // Mask 0x3FF has bit width 10, so size 16 and the type text "(u16 & 0x3FF)" below.
    const unsigned highest = static_cast<unsigned>(std::bit_width(visible));
    const unsigned size = highest <= 8 ? 8 : highest <= 16 ? 16 : highest <= 32 ? 32 : 64;
    const bool is_signed = range.sign_bit != 0;
    const char letter = is_signed ? 'i' : 'u';

    char type_text[48];
    if (range.mask == low_mask(size)) {
        std::snprintf(type_text, sizeof type_text, "%c%u", letter, size);
    } else {
        std::snprintf(type_text, sizeof type_text, "(%c%u & 0x%" PRIX64 ")", letter, size,
                      range.mask);
    }

    // Signed decimal values are sign-extended from the size class: start 0xFB with size 8 prints
    // "-5".
    auto format_value = [&](char* text, std::size_t text_size, uint64_t value) {
        if (range.decimal == 0) {
            format_hex_value(text, text_size, value, size);
        } else if (is_signed) {
            format_signed_value(text, text_size, value, size);
        } else {
            std::snprintf(text, text_size, "%" PRId64, static_cast<int64_t>(value));
        }
    };
    char start_text[number_text_size];
    char end_text[number_text_size];
    format_value(start_text, sizeof start_text, range.start);
    format_value(end_text, sizeof end_text, range.end);

    // Equal bounds print as an equality, "==" for ZCTRL_RANGE_IN and "!=" for any other ctrl.
    const bool equality = range.start == range.end;
    const char* op = range.ctrl == ZCTRL_RANGE_IN ? "==" : "!=";
    char line[160];
    if (equality) {
        std::snprintf(line, sizeof line, "%s %s %s", type_text, op, start_text);
    } else if (range.ctrl == ZCTRL_RANGE_IN) {
        // An unsigned range from 0 drops its lower bound: "u8 <= 100".
        if (!is_signed && range.start == 0) {
            std::snprintf(line, sizeof line, "%s <= %s", type_text, end_text);
        } else {
            std::snprintf(line, sizeof line, "%s <= %s <= %s", start_text, type_text, end_text);
        }
    } else {
        std::snprintf(line, sizeof line, "!(%s <= %s <= %s)", start_text, type_text, end_text);
    }

    // The wrapped inside-range form always shows the lower bound, even an unsigned 0.
    if (line_limit < total_limit && std::strlen(line) > line_limit) {
        if (equality) {
            std::snprintf(line, sizeof line, "%s\n %s %s", type_text, op, start_text);
        } else if (range.ctrl == ZCTRL_RANGE_IN) {
            std::snprintf(line, sizeof line, "%s <=\n%s\n<= %s", start_text, type_text, end_text);
        } else {
            std::snprintf(line, sizeof line, "!( %s <=\n   %s\n   <= %s )", start_text, type_text,
                          end_text);
        }
    }
    std::snprintf(out, out_size, "%s", line);
}

}  // namespace zept
