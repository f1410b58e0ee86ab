/*
 * Splits text into numbered lines of blank-separated fields and checks or converts single fields.
 * row_lines produces the fields, the parse and check helpers judge them, refuse builds the error
 * text, and c_literal quotes text for C source.
 */
#include "data_lines.h"

#include "config_model/config_object/text_scan.h"

namespace zept::device_data {

namespace {

using text_scan::hex_digit;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Every physical line is counted, including empty and comment lines, so Line::number matches the
// line in the text.
std::vector<Line> row_lines(const std::string& text) {
    std::vector<Line> lines;
    size_t number = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        ++number;
        size_t stop = end;
        // One trailing '\r' is dropped, so "\r\n" ends give the same fields as "\n".
        if (stop > at && text[stop - 1] == '\r') --stop;
        Line line{number, {}};
        size_t i = at;
        while (i < stop) {
            while (i < stop && is_blank(text[i])) ++i;
            if (i == stop) break;
            // '#' starts a comment only as a line's first field: "a #b" gives the fields "a" and
            // "#b".
            if (line.fields.empty() && text[i] == '#') break;
            size_t start = i;
            while (i < stop && !is_blank(text[i])) ++i;
            line.fields.push_back(text.substr(start, i - start));
        }
        if (!line.fields.empty()) lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

bool refuse(std::string* error, const std::string& file, size_t line, const std::string& what) {
    *error = line == 0 ? file + ": " + what : file + ":" + std::to_string(line) + ": " + what;
    return false;
}

bool parse_hex32(const std::string& field, uint32_t* value) {
    size_t i = 0;
    if (field.size() >= 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X')) i = 2;
    size_t digits = field.size() - i;
    // A bare "0x" has no digits and fails. At most 8 digits keep the result within 32 bits.
    if (digits == 0 || digits > 8) return false;
    uint32_t result = 0;
    for (; i < field.size(); ++i) {
        int digit = hex_digit(field[i]);
        if (digit < 0) return false;
        result = result << 4 | static_cast<uint32_t>(digit);
    }
    *value = result;
    return true;
}

bool is_printable(const std::string& text) {
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        // Space, control characters and bytes above 0x7E are rejected.
        if (c < 0x21 || c > 0x7E) return false;
    }
    return true;
}

bool is_lower_identifier(const std::string& text) {
    if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
    for (char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

std::string c_literal(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Only '"' and '\\' are escaped. Every other character is copied unchanged.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace zept::device_data
