// Number reading and printing of the comparison expressions.
#include "number_text.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace zept {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a non-hex character, which ends the hex digit loop.
int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a number starting at `p`, which points at "-" or a digit.
bool read_number(const char* p, uint64_t& value, uint32_t& decimal) {
    const bool negative = *p == '-';
    const char* q = negative ? p + 1 : p;
    // Only a lower-case "x" makes a hex prefix; "0X" reads as decimal 0.
    if (q[0] == '0' && q[1] == 'x') {
        // Hexadecimal: as unsigned 64-bit, saturating at all ones, then negated for a "-". A
        // "0x" without digits reads as the 0 before it.
        uint64_t magnitude = 0;
        bool overflow = false;
        for (const char* d = q + 2; hex_digit_value(*d) >= 0; ++d) {
            // A magnitude above UINT64_MAX >> 4 would lose bits in the shift, so a 17th
            // significant digit sets overflow.
            if (magnitude > (UINT64_MAX >> 4)) overflow = true;
            magnitude = (magnitude << 4) | static_cast<uint64_t>(hex_digit_value(*d));
        }
        if (overflow) {
            // Overflow gives all ones even after a "-".
            value = UINT64_MAX;
        } else {
            value = negative ? 0 - magnitude : magnitude;
        }
        decimal = 0;
        return true;
    }
    if (!is_digit(*q)) return false;
    // Signed decimal, saturating at the 64-bit limits.
    const uint64_t limit = negative ? uint64_t{1} << 63 : static_cast<uint64_t>(INT64_MAX);
    uint64_t magnitude = 0;
    for (const char* d = q; is_digit(*d); ++d) {
        const uint64_t digit = static_cast<uint64_t>(*d - '0');
        // Tests magnitude * 10 + digit > limit without overflowing: "9223372036854775808" reaches
        // 922337203685477580 with digit 8 against (limit - 8) / 10 = 922337203685477579 and
        // saturates; later digits keep failing the test.
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    // Negation is done in unsigned arithmetic: "-5" gives 2^64 - 5, the two's complement.
    value = negative ? 0 - magnitude : magnitude;
    decimal = 1;
    return true;
}

void write_text(char* out, std::size_t out_size, const char* text) {
    if (out_size == 0) return;
    std::snprintf(out, out_size, "%s", text);
}

}  // namespace

bool parse_number_after(const char* text, const char* keyword, uint8_t skip, uint64_t& value,
                        uint32_t& decimal) {
    // With skip 0 the keyword only has to be present; its position does not matter.
    const char* found = std::strstr(text, keyword);
    if (found == nullptr) return false;
    const char* p = text;
    if (skip != 0) {
        p = found + std::strlen(keyword);
        if (*p == '=') ++p;
    }
    while (*p != '\0' && *p != '-' && !is_digit(*p)) ++p;
    if (*p == '\0') return false;
    return read_number(p, value, decimal);
}

void format_signed_value(char* out, std::size_t out_size, uint64_t value, uint32_t width) {
    if (out_size == 0) return;
    // 0 to 9 print as they are, whatever the width.
    if (value <= 9) {
        std::snprintf(out, out_size, "%d", static_cast<int>(value));
        return;
    }
    switch (width) {
        case 8:
            // The cast keeps the low 8 bits as int8_t: 0xFB prints "-5".
            std::snprintf(out, out_size, "%d", static_cast<int>(static_cast<int8_t>(value)));
            return;
        case 16:
            std::snprintf(out, out_size, "%d", static_cast<int>(static_cast<int16_t>(value)));
            return;
        case 32: std::snprintf(out, out_size, "%" PRId32, static_cast<int32_t>(value)); return;
        case 64: std::snprintf(out, out_size, "%" PRId64, static_cast<int64_t>(value)); return;
        default: write_text(out, out_size, ""); return;
    }
}

void format_hex_value(char* out, std::size_t out_size, uint64_t value, uint32_t width) {
    if (out_size == 0) return;
    if (value <= 9) {
        std::snprintf(out, out_size, "%d", static_cast<int>(value));
        return;
    }
    // Widths up to 32 print only these low 32 bits.
    const uint32_t low = static_cast<uint32_t>(value);
    // Pads with zeros to 2, 4 or 8 digits by width: 0x3FF with width 16 prints "0x03FF".
    if (width >= 1 && width <= 8) {
        std::snprintf(out, out_size, "0x%2.2" PRIX32, low);
    } else if (width >= 9 && width <= 16) {
        std::snprintf(out, out_size, "0x%4.4" PRIX32, low);
    } else if (width >= 17 && width <= 32) {
        std::snprintf(out, out_size, "0x%8.8" PRIX32, low);
    } else {
        std::snprintf(out, out_size, "0x%16.16" PRIX64, value);
    }
}

}  // namespace zept
