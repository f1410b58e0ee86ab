// Line formats of the symbols and code sections of a .zept trace file, and the keywords of all its
// sections. The trace-file loader parses these lines and the trace-file writers (the decoder's and
// the recorder's) produce them; all use the functions and keywords here, so each format exists
// once. The header and the configuration section in front of these sections are written and read
// by zeptc_format.h.
//
//   ...                                         header lines, an empty line
//   START_OF_ZEPT_CONFIG
//   FA010000 00000003 ZEPT_CLC                  register lines
//   <empty line>
//   START_OF_SYMBOLS_IN_TRACE
//   CS@80001000   1A main                       code symbols: start, size, name
//   CS@80001020  100 helper
//   <empty line>                                only when data symbols follow
//   DS@70000010    4 counter                    data symbols
//   <empty line>
//   START_OF_CODE_IN_TRACE
//              31    28 27    24 ...  3     0   the ruler
//   C@80001000 0000001C 00000018 ... 00000000   a 32-byte line: address, the words at byte
//                                               offsets 28, 24, ..., 0 (little-endian values)
//   <empty line>
//   START_OF_TDR                                or START_OF_QBRX; trace bytes to the end of file
//
// Every function is pure: it writes into or reads from the caller's memory only. Numbers are
// written and read independently of the process locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zept_types.h"

namespace zept {

// Section keywords of a trace file. A reader recognises a section by its keyword anywhere in a line
// (line_has_keyword).
inline constexpr char zept_config_keyword[] = "START_OF_ZEPT_CONFIG";
inline constexpr char zept_symbols_keyword[] = "START_OF_SYMBOLS_IN_TRACE";
inline constexpr char zept_code_keyword[] = "START_OF_CODE_IN_TRACE";
inline constexpr char zept_tdr_keyword[] = "START_OF_TDR";
inline constexpr char zept_qbrx_keyword[] = "START_OF_QBRX";

// The data-section keyword of trace bytes in a data format (zctrl_trace_data_format_et): QBRX for
// ZCTRL_TDF_QBRX, TDR for every other format.
constexpr const char* data_section_keyword(uint32_t trace_data_format) {
    return trace_data_format == ZCTRL_TDF_QBRX ? zept_qbrx_keyword : zept_tdr_keyword;
}

// The ruler line that follows the code keyword, line end included: eleven blanks, then the bit
// positions of each word column.
inline constexpr char zept_code_ruler_line[] =
    "           31    28 27    24 23    20 19    16 15    12 11     8  7     4  3     0\n";

// The two kinds of symbol line: "CS@" code symbols and "DS@" data symbols.
enum class ZeptSymbolKind : uint8_t { code, data };

// Characters of a symbol name that a symbol line carries (the longest name that the symbol
// tables keep); a longer name is cut.
inline constexpr size_t zept_symbol_name_chars = 255;

// Buffer sizes that hold every line the writers produce, line end and terminating zero included.
inline constexpr size_t zept_symbol_line_capacity =
    3 + 8 + 1 + 8 + 1 + zept_symbol_name_chars + 1 + 1;
inline constexpr size_t zept_code_line_capacity = 2 + 8 + 8 * 9 + 1 + 1;

// Bytes of target code in one code line.
inline constexpr size_t zept_code_line_bytes = 32;

// Fields of a symbol line as read. `name` points into the parsed line: it is valid only while the
// line's text is, and it is not zero-terminated.
struct ZeptSymbolLine {
    uint32_t start = 0;     // first address of the symbol
    uint32_t size = 0;      // size in bytes
    std::string_view name;  // name, up to the first white space
};

// Writes the keyword line of a section, "\n<keyword>\n" (an empty line, then the keyword), into
// `buffer`. Returns the text's length; when the text and its terminating zero do not fit in
// `capacity` bytes, the buffer receives an empty text (when capacity > 0) and 0 is returned.
// `keyword` must not be null.
size_t format_section_keyword_line(char* buffer, size_t capacity, const char* keyword);

// True when the line contains the keyword anywhere: that is how a reader recognises a section
// start. Neither pointer may be null.
bool line_has_keyword(const char* line, const char* keyword);

// Writes a symbol line "CS@%8.8X %4X %.255s\n" (or "DS@..." for a data symbol) into `buffer`: the
// start in eight upper-case hexadecimal digits, the size in upper-case hexadecimal padded with
// blanks to at least four characters, the name cut to 255 characters (a null name is written as
// empty). Returns the line's length; when it does not fit in `capacity` bytes with its
// terminating zero, the buffer receives an empty text (when capacity > 0) and 0 is returned.
// zept_symbol_line_capacity bytes always suffice.
size_t format_symbol_line(char* buffer, size_t capacity, ZeptSymbolKind kind, uint32_t start,
                          uint32_t size, const char* name);

// Writes a code line for the 32 bytes at `address` into `buffer`: "C@" and the address, then the
// eight words at the byte offsets 28, 24, ..., 0, each the little-endian value of its four bytes,
// all in eight upper-case hexadecimal digits separated by one blank, and a line end. Returns the
// line's length, or 0 with an empty text as format_symbol_line does when it does not fit;
// zept_code_line_capacity bytes always suffice.
size_t format_code_line(char* buffer, size_t capacity, uint32_t address,
                        const uint8_t (&bytes)[zept_code_line_bytes]);

// Reads a symbol line of the given kind from the line's start as the form "CS@%8X %X %s" (or
// "DS@%8X %X %s") reads it: the three characters "CS@" (or "DS@") must open the line; then the
// start (white space skipped, an optional sign and "0x", at most eight characters of the number),
// the size (the same without the length limit; digits beyond 32 bits keep the low 32 bits) and the
// name (white space skipped, then everything up to the next white space or the end). Returns the
// number of fields read, 0 to 3: reading stops at the first field that is missing, and a line that
// does not open with the kind's three characters reads 0. Only the fields read are set in `out`.
// `line` must be zero-terminated and not null.
int parse_symbol_line(const char* line, ZeptSymbolKind kind, ZeptSymbolLine& out);

// Reads a code line from its start as the form "C@%8X %8X %8X %8X %8X %8X %8X %8X %8X" reads it:
// "C@" must open the line, then nine numbers of at most eight characters each, read like the start
// of a symbol line. The first is the line's address, the next eight are words whose little-endian
// bytes are stored from byte offset 28 down to byte offset 0 of `bytes` (the first word read gives
// bytes 28 to 31, the last bytes 0 to 3). Returns the number of fields read, 0 to 9; `address` is
// set when at least one field was read, `bytes` is cleared and then receives the words read.
// `line` must be zero-terminated and not null.
int parse_code_line(const char* line, uint32_t& address, uint8_t (&bytes)[zept_code_line_bytes]);

}  // namespace zept
