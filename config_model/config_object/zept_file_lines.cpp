// Writers and readers of the symbol, code and keyword lines of a trace file.
#include "zept_file_lines.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "text_scan.h"

namespace zept {

namespace {

using text_scan::hex_digit;
using text_scan::is_space;
using text_scan::skip_space;

// Reads a hexadecimal number as a "%<width>X" conversion does: white space, then at most `width`
// characters of an optional sign, an optional "0x" or "0X" and digits. A "0x" with no digit after
// it reads as 0. A number beyond 64 bits reads as all ones; the result keeps the low 32 bits of the
// (negated, with a minus sign) value. Returns false, with `p` unchanged, when no number is there.
bool scan_hex(const char*& p, size_t width, uint32_t& value) {
    const char* q = p;
    skip_space(q);
    size_t left = width;
    bool negative = false;
    if (left > 0 && (*q == '+' || *q == '-')) {
        negative = *q == '-';
        ++q;
        --left;
    }
    bool digits = false;
    if (left > 0 && *q == '0') {
        // A leading zero is a digit even when an "x" follows it; the "x" then opens the prefix.
        digits = true;
        ++q;
        --left;
        if (left > 0 && (*q == 'x' || *q == 'X')) {
            ++q;
            --left;
        }
    }
    uint64_t v = 0;
    bool overflow = false;
    while (left > 0 && hex_digit(*q) >= 0) {
        if (v > (std::numeric_limits<uint64_t>::max() >> 4)) overflow = true;
        v = (v << 4) | static_cast<uint64_t>(hex_digit(*q));
        digits = true;
        ++q;
        --left;
    }
    if (!digits) return false;
    if (overflow) {
        v = std::numeric_limits<uint64_t>::max();
    } else if (negative) {
        v = 0 - v;
    }
    value = static_cast<uint32_t>(v);
    p = q;
    return true;
}

// Reads a word as a "%s" conversion does: white space, then everything up to the next white space
// or the end. Returns false when the text ends before a word.
bool scan_word(const char*& p, std::string_view& word) {
    const char* q = p;
    skip_space(q);
    const char* first = q;
    while (*q != '\0' && !is_space(*q)) ++q;
    if (q == first) return false;
    word = std::string_view(first, static_cast<size_t>(q - first));
    p = q;
    return true;
}

// The text of snprintf, or an empty text and 0 when it does not fit.
size_t fitted(char* buffer, size_t capacity, int written) {
    if (written >= 0 && static_cast<size_t>(written) < capacity)
        return static_cast<size_t>(written);
    if (capacity > 0) buffer[0] = '\0';
    return 0;
}

const char* symbol_prefix(ZeptSymbolKind kind) {
    return kind == ZeptSymbolKind::code ? "CS@" : "DS@";
}

constexpr size_t code_words = zept_code_line_bytes / 4;

// The little-endian word at byte offset 28 - 4 * k: the k-th word of a code line.
uint32_t line_word(const uint8_t (&bytes)[zept_code_line_bytes], size_t k) {
    const uint8_t* b = bytes + (code_words - 1 - k) * 4;
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

}  // namespace

size_t format_section_keyword_line(char* buffer, size_t capacity, const char* keyword) {
    return fitted(buffer, capacity, std::snprintf(buffer, capacity, "\n%s\n", keyword));
}

bool line_has_keyword(const char* line, const char* keyword) {
    return std::strstr(line, keyword) != nullptr;
}

size_t format_symbol_line(char* buffer, size_t capacity, ZeptSymbolKind kind, uint32_t start,
                          uint32_t size, const char* name) {
    const int written =
        std::snprintf(buffer, capacity, "%s%8.8X %4X %.*s\n", symbol_prefix(kind), start, size,
                      static_cast<int>(zept_symbol_name_chars), name != nullptr ? name : "");
    return fitted(buffer, capacity, written);
}

size_t format_code_line(char* buffer, size_t capacity, uint32_t address,
                        const uint8_t (&bytes)[zept_code_line_bytes]) {
    const int written = std::snprintf(
        buffer, capacity, "C@%8.8X %8.8X %8.8X %8.8X %8.8X %8.8X %8.8X %8.8X %8.8X\n", address,
        line_word(bytes, 0), line_word(bytes, 1), line_word(bytes, 2), line_word(bytes, 3),
        line_word(bytes, 4), line_word(bytes, 5), line_word(bytes, 6), line_word(bytes, 7));
    return fitted(buffer, capacity, written);
}

int parse_symbol_line(const char* line, ZeptSymbolKind kind, ZeptSymbolLine& out) {
    if (std::strncmp(line, symbol_prefix(kind), 3) != 0) return 0;
    const char* p = line + 3;
    if (!scan_hex(p, 8, out.start)) return 0;
    if (!scan_hex(p, std::numeric_limits<size_t>::max(), out.size)) return 1;
    if (!scan_word(p, out.name)) return 2;
    return 3;
}

int parse_code_line(const char* line, uint32_t& address, uint8_t (&bytes)[zept_code_line_bytes]) {
    std::memset(bytes, 0, sizeof bytes);
    if (std::strncmp(line, "C@", 2) != 0) return 0;
    const char* p = line + 2;
    if (!scan_hex(p, 8, address)) return 0;
    for (size_t k = 0; k < code_words; ++k) {
        uint32_t word = 0;
        if (!scan_hex(p, 8, word)) return static_cast<int>(1 + k);
        uint8_t* b = bytes + (code_words - 1 - k) * 4;
        b[0] = static_cast<uint8_t>(word);
        b[1] = static_cast<uint8_t>(word >> 8);
        b[2] = static_cast<uint8_t>(word >> 16);
        b[3] = static_cast<uint8_t>(word >> 24);
    }
    return static_cast<int>(1 + code_words);
}

}  // namespace zept
