// Fuzz target of the trace-file lines: the symbol and code line readers. The fields they read must
// be those of the C library's scanf of the same forms, and a line written back from the fields read
// must read back to the same fields.
//
// Input: one line, up to its first NUL.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "config_model/config_object/zept_file_lines.h"
#include "fuzz_support.h"

namespace {

using zept::fuzz::check;

// Checks parse_symbol_line against sscanf of the same format. The name buffer holds the whole line
// plus its NUL, so %s can never write past it.
void symbol_line(const char* line, zept::ZeptSymbolKind kind) {
    const char* format = kind == zept::ZeptSymbolKind::code ? "CS@%8X %X %s" : "DS@%8X %X %s";
    unsigned int start = 0, size = 0;
    std::vector<char> name(std::strlen(line) + 1, '\0');
    int expected = std::sscanf(line, format, &start, &size, name.data());
    // sscanf gives EOF, a negative value, when input ends before the first conversion (an empty
    // line, for one); the reader must then report 0 fields.
    if (expected < 0) expected = 0;
    zept::ZeptSymbolLine out;
    const int fields = zept::parse_symbol_line(line, kind, out);
    check(fields == expected, "symbol field count");
    // Fields are read in order, so a count of n means only the first n outputs hold values; each
    // check is skipped beyond that count.
    check(fields < 1 || out.start == start, "symbol start");
    check(fields < 2 || out.size == size, "symbol size");
    check(fields < 3 || out.name == std::string_view(name.data()), "symbol name");
    if (fields != 3) return;

    // The name is cut to the length a writer keeps before it is written back, so the read-back
    // name is compared with the cut name, not the full one.
    const std::string cut(out.name.substr(0, zept::zept_symbol_name_chars));
    char written[zept::zept_symbol_line_capacity];
    check(zept::format_symbol_line(written, sizeof written, kind, out.start, out.size,
                                   cut.c_str()) > 0,
          "symbol line fits");
    zept::ZeptSymbolLine again;
    check(zept::parse_symbol_line(written, kind, again) == 3, "symbol line reads back");
    check(again.start == out.start && again.size == out.size && again.name == cut,
          "symbol fields read back");
}

void code_line(const char* line) {
    unsigned int w[9] = {};
    int expected = std::sscanf(line, "C@%8X %8X %8X %8X %8X %8X %8X %8X %8X", &w[0], &w[1], &w[2],
                               &w[3], &w[4], &w[5], &w[6], &w[7], &w[8]);
    if (expected < 0) expected = 0;
    uint32_t address = 0;
    uint8_t bytes[zept::zept_code_line_bytes];
    const int fields = zept::parse_code_line(line, address, bytes);
    check(fields == expected, "code field count");
    check(fields < 1 || address == w[0], "code address");
    for (int k = 1; k < fields; ++k) {
        // Word k is taken from offset (8 - k) * 4, so the words sit last-first in bytes: word 1 at
        // 28..31, word 8 at 0..3. Each word is little-endian within its four bytes.
        const uint8_t* b = bytes + (8 - k) * 4;
        const uint32_t word = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
        check(word == w[k], "code word");
    }
    // The write-back runs only when the address and all eight words were read, since
    // format_code_line writes every byte of the array.
    if (fields != 9) return;

    char written[zept::zept_code_line_capacity];
    check(zept::format_code_line(written, sizeof written, address, bytes) > 0, "code line fits");
    uint32_t address_again = 0;
    uint8_t bytes_again[zept::zept_code_line_bytes];
    check(zept::parse_code_line(written, address_again, bytes_again) == 9, "code line reads back");
    check(address_again == address && std::memcmp(bytes, bytes_again, sizeof bytes) == 0,
          "code bytes read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs over 4096 bytes are skipped. The three readers then get the same line, cut at its
    // first NUL by c_str.
    if (size > 4096) return 0;
    const std::string line(reinterpret_cast<const char*>(data), size);
    symbol_line(line.c_str(), zept::ZeptSymbolKind::code);
    symbol_line(line.c_str(), zept::ZeptSymbolKind::data);
    code_line(line.c_str());
    zept::line_has_keyword(line.c_str(), zept::zept_code_keyword);
    return 0;
}
