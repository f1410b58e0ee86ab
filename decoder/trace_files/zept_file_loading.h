// Reading of a .zept trace file's symbols and code sections into the program image, and the texts
// of a failed trace-file load. DecoderContext::read_zept_file runs the whole load.
#pragma once

#include <cstdint>
#include <cstdio>

namespace zept {

class ProgramImage;

// Texts of a failed trace-file load.
inline constexpr const char* zept_device_missing_text =
    "ZeptDeviceUsed parameter in in .zept file is missing or wrong";
inline constexpr const char* symbols_section_error_text = "ERROR in section SYMBOLS_IN_TRACE)";
inline constexpr const char* code_section_error_text = "ERROR in section CODE_IN_TRACE)";
inline constexpr const char* no_trace_data_text = "ERROR no trace data in file";

// Reads the symbols section from the line after its keyword: "CS@" and "DS@" lines with all three
// fields add code and data symbols to the program image; a line with one or two fields ends it with
// symbols_section_error_text; a line without a field that contains "START_OF_CODE_IN_TRACE",
// "START_OF_TDR" or "START_OF_QBRX" ends it with `section` 3, 4 or 5; other lines are passed over.
// The end of the file ends it with section 0. Lines are read whole, whatever their length; a name
// of 256 characters or more is cut to its first 255 (the longest the program image keeps), and the
// symbol is added with it. Returns null or the error text.
const char* read_symbols_section(std::FILE* file, ProgramImage& image, uint32_t& section);

// Reads the code section from the line after its keyword: each code line with its nine fields is
// stored in the program image; a line with one to eight fields ends it with
// code_section_error_text; a line without a field that contains "START_OF_TDR" or "START_OF_QBRX"
// ends it with `section` 4 or 5; other lines (the ruler, blank lines, symbols) are passed over. The
// end of the file ends it with no_trace_data_text. Returns null or the error text.
const char* read_code_section(std::FILE* file, ProgramImage& image, uint32_t& section);

}  // namespace zept
