// Range texts: an address range written in terms of symbols, and read back.
//
//   0x80001000  0x8000101F      the range's first and last address
//   main+0                      the symbol at the first address with the offset into it
//   main+1F                     the symbol at the last address ("+all": its last address)
//
// A range that is exactly one symbol gives its bare name on the second line; one address gives one
// address and one name; the whole address space gives ".ALL".
#include <cctype>
#include <cstdio>
#include <cstring>

#include "program_image.h"

namespace zept {

namespace {

constexpr size_t max_name_chars = 127;
constexpr size_t max_number_digits = 16;
constexpr size_t max_line_chars = 255;
constexpr size_t suffix_size = 16;

bool name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.';
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

enum class HexRead { none, value, too_large };

// Reads a hexadecimal number at `text`: an optional "0x" or "0X", then hexadecimal digits up to
// the first other character. `none` when no digit stands there; `too_large` when the value does
// not fit in 32 bits.
HexRead read_hex(const char* text, uint32_t* value) {
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && hex_value(text[2]) >= 0) text += 2;
    uint64_t v = 0;
    size_t digits = 0;
    for (; hex_value(text[digits]) >= 0; ++digits) {
        v = (v << 4) | static_cast<uint64_t>(hex_value(text[digits]));
        if (v > 0xFFFFFFFFu) return HexRead::too_large;
    }
    if (digits == 0) return HexRead::none;
    *value = static_cast<uint32_t>(v);
    return HexRead::value;
}

// A whole word of hexadecimal digits, with or without "0x", of at most 16 digits and a value of
// at most 32 bits.
bool whole_hex_number(const char* word, uint32_t* value) {
    if (word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) word += 2;
    const size_t digits = std::strlen(word);
    if (digits == 0 || digits > max_number_digits) return false;
    for (size_t i = 0; i < digits; ++i) {
        if (hex_value(word[i]) < 0) return false;
    }
    return read_hex(word, value) == HexRead::value;
}

// The suffix of an address in the symbol whose record starts at `record_start` and whose range by
// name is [s, e]: none for a symbol of one address, "+all" for its last address, else "+" and the
// offset within the segment.
void address_suffix(char (&suffix)[suffix_size], uint32_t address, uint32_t record_start,
                    uint32_t s, uint32_t e) {
    if (address == e && s == e)
        suffix[0] = '\0';
    else if (address == e)
        std::snprintf(suffix, sizeof suffix, "+all");
    else
        std::snprintf(suffix, sizeof suffix, "+%X",
                      (address & 0x0FFFFFFFu) - (record_start & 0x0FFFFFFFu));
}

}  // namespace

const char* ProgramImage::format_range_text(bool is_code, uint32_t first, uint32_t last) {
    char* const text = range_text_;
    const size_t size = sizeof range_text_;
    if (first == (is_code ? 2u : 0u) && last == 0xFFFFFFFFu) {
        std::snprintf(text, size, "0x%8.8X  0x%8.8X\n.ALL", first, last);
        return text;
    }

    SymbolInfo symbol{};
    if (is_code)
        get_code_symbol(0, first, 0, &symbol, nullptr, nullptr);
    else
        get_data_symbol(0, first, &symbol, last);
    const char* const name1 = symbol.name;
    uint32_t s1 = 0, e1 = 0;
    find_symbol_range(is_code, name1, &s1, &e1, static_cast<uint8_t>(first >> 28));
    char suffix1[suffix_size];
    address_suffix(suffix1, first, symbol.start, s1, e1);

    if (first == last) {
        if (name1 != nullptr)
            std::snprintf(text, size, "0x%8.8X\n%.128s%s", first, name1, suffix1);
        else
            std::snprintf(text, size, "0x%8.8X", first);
        return text;
    }

    const char* name2 = nullptr;
    char suffix2[suffix_size] = "";
    if (name1 != nullptr && last == e1) {
        // The last address is the first symbol's last address.
        if (first == s1) {
            std::snprintf(text, size, "0x%8.8X  0x%8.8X\n%.128s", first, last, name1);
            return text;
        }
        name2 = name1;
        std::snprintf(suffix2, sizeof suffix2, "+all");
    } else {
        if (is_code)
            get_code_symbol(0, last, 0, &symbol, nullptr, nullptr);
        else
            get_data_symbol(0, last, &symbol, 0);
        name2 = symbol.name;
        uint32_t s2 = 0, e2 = 0;
        find_symbol_range(is_code, name2, &s2, &e2, static_cast<uint8_t>(last >> 28));
        address_suffix(suffix2, last, symbol.start, s2, e2);
    }

    if (name1 != nullptr && name2 != nullptr)
        std::snprintf(text, size, "0x%8.8X  0x%8.8X\n%.128s%s\n%.128s%s", first, last, name1,
                      suffix1, name2, suffix2);
    else if (name1 != nullptr)
        std::snprintf(text, size, "0x%8.8X  0x%8.8X\n%.128s%s\n??", first, last, name1, suffix1);
    else if (name2 != nullptr)
        std::snprintf(text, size, "0x%8.8X  0x%8.8X\n??\n%.128s%s", first, last, name2, suffix2);
    else
        std::snprintf(text, size, "0x%8.8X  0x%8.8X", first, last);
    return text;
}

bool ProgramImage::parse_range_text(bool is_code, const char* text, uint32_t* start,
                                    uint32_t* end) {
    *start = 0;
    *end = 0;
    if (text == nullptr) return false;
    char line[max_line_chars + 1];
    size_t n = 0;
    while (n < max_line_chars && text[n] != '\0' && text[n] != '\n') {
        line[n] = text[n];
        ++n;
    }
    line[n] = '\0';

    // At most two words, separated by white space.
    char* words[2] = {};
    int count = 0;
    char* p = line;
    while (count < 2) {
        while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (*p == '\0') break;
        words[count++] = p;
        while (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (*p != '\0') *p++ = '\0';
    }
    if (count == 0) return false;
    if (!parse_symbol_expression(is_code, words[0], start, end)) return false;
    uint32_t s2 = 0, e2 = 0;
    if (count == 2 && parse_symbol_expression(is_code, words[1], &s2, &e2)) *end = e2;
    return true;
}

bool ProgramImage::parse_symbol_expression(bool is_code, const char* word, uint32_t* start,
                                           uint32_t* end) {
    *start = 0;
    *end = 0;
    if (word == nullptr) return false;
    size_t length = 0;
    while (name_char(word[length])) ++length;
    if (length == 0 || length > max_name_chars) return false;
    char name[max_name_chars + 1];
    std::memcpy(name, word, length);
    name[length] = '\0';
    const char* const rest = word + length;

    // What follows the name: "+all", '+' and an offset, or anything else, which is not read.
    const bool all = std::strncmp(rest, "+all", 4) == 0 || std::strncmp(rest, "+ALL", 4) == 0;
    uint32_t offset = 0;
    HexRead offset_read = HexRead::none;
    if (rest[0] == '+' && !all) offset_read = read_hex(rest + 1, &offset);
    if (offset_read == HexRead::too_large) return false;
    const bool alone = !all && offset_read == HexRead::none;

    if (alone && std::strcmp(name, "0") == 0) return true;
    uint32_t s = 0, e = 0;
    if (!find_symbol_range(is_code, name, &s, &e, 255)) {
        uint32_t value = 0;
        if (!alone || !whole_hex_number(name, &value)) return false;
        *start = value;
        *end = value;
        return true;
    }
    if (offset_read == HexRead::value) {
        if (offset > 0xFFFFFFFFu - s)
            return false;  // the address would lie beyond the address space
        *start = s + offset;
        *end = *start;
    } else {
        *start = all ? e : s;
        *end = e;
    }
    return true;
}

}  // namespace zept
