// Lines and fields of the device data files that the build turns into constant tables.
//
// A data file is text, one table row per line, fields separated by blanks (spaces or tabs). Empty
// lines and lines whose first non-blank character is '#' are skipped; a carriage return at the end
// of a line is ignored. Every refusal names the file and the line: "FILE:LINE: what".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zept::device_data {

// A data file: the name it is reported under and its whole text.
struct Source {
    std::string name;
    std::string text;
};

// One row line of a data file: its number (from 1) and its blank-separated fields (at least one).
struct Line {
    size_t number;
    std::vector<std::string> fields;
};

// Returns the row lines of `text` in file order (comment and empty lines left out).
std::vector<Line> row_lines(const std::string& text);

// Sets `*error` to "FILE:LINE: what" (no line number when `line` is 0) and returns false.
bool refuse(std::string* error, const std::string& file, size_t line, const std::string& what);

// Parses a 32-bit hexadecimal number: 1 to 8 digits, with or without a "0x" or "0X" prefix.
// Returns false, leaving `*value` as it was, for anything else.
bool parse_hex32(const std::string& field, uint32_t* value);

// Whether every character of `text` is printable ASCII other than the blank (0x21 to 0x7E).
bool is_printable(const std::string& text);

// Whether `text` is a lower-case identifier: a letter or '_' first, then letters, digits and '_'.
bool is_lower_identifier(const std::string& text);

// `text` as a C string literal (printable ASCII: only '"' and '\\' are escaped).
std::string c_literal(const std::string& text);

}  // namespace zept::device_data
