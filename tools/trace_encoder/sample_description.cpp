// The text form of a sample: settings, symbols, instruction words, then the encoder script.
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "zept_sample.h"

namespace zept::test {

namespace {

// Reads a decimal or 0x-hexadecimal number of at most 32 bits that fills the whole text.
bool parse_u32(const std::string& text, uint32_t& value) {
    // Signs are refused before strtoull runs, because strtoull would accept a leading '-' and wrap
    // it to a huge unsigned value; base 0 lets the prefix choose the base.
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    // errno is cleared so that only an ERANGE from this call fails the parse.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // Rejects trailing characters ("12k" stops at 'k') and anything above 32 bits, such as
    // 0x100000000.
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// Reads a non-negative decimal number (with a fraction) that fills the whole text. The text is
// read without the process locale: digits, at most one '.', digits.
bool parse_mhz(const std::string& text, double& value) {
    double whole = 0.0;
    // scale stays 0 until the '.' is seen; after it, each digit divides scale by ten. For "12.5":
    // whole becomes 12, then '.' sets scale 1, then '5' makes scale 0.1 and whole 12.5.
    double scale = 0.0;
    bool digits = false;
    for (const char c : text) {
        if (c == '.' && scale == 0.0) {
            scale = 1.0;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (scale == 0.0) {
                whole = whole * 10.0 + (c - '0');
            } else {
                scale /= 10.0;
                whole += (c - '0') * scale;
            }
        } else {
            // A second '.' lands here because scale is no longer 0, as does any sign, exponent or
            // space.
            return false;
        }
    }
    value = whole;
    // "5." gives 5 and succeeds, while "" and "." fail because no digit was seen.
    return digits;
}

// Always returns false so that a caller can write `return fail_line(...)`.
bool fail_line(std::string* error, size_t line, const std::string& reason) {
    if (error != nullptr) *error = "line " + std::to_string(line) + ": " + reason;
    return false;
}

}  // namespace

// Reads the text line by line, counting from 1, drops everything after '#', and splits the rest
// into words; the first word picks the setting. Earlier lines' settings stay in `sample` when a
// later line fails. Reaching the end of the text without a trace line still succeeds, leaving the
// script unchanged.
bool parse_sample_description(const std::string& text, ZeptSample& sample, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    size_t number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Without a '#', find returns npos and substr keeps the whole line.
        std::istringstream in(line.substr(0, line.find('#')));
        std::vector<std::string> w;
        for (std::string s; in >> s;) w.push_back(s);
        // Blank and comment-only lines are skipped but still counted in `number`, so error lines
        // match the text.
        if (w.empty()) continue;

        const std::string& head = w[0];
        if (head == "trace") {
            if (w.size() != 1) return fail_line(error, number, "trace takes no argument");
            std::string script;
            while (std::getline(lines, line)) script += line + "\n";
            sample.script = script;
            return true;
        }
        if (head == "clock") {
            double mhz = 0.0;
            if (w.size() != 2 || !parse_mhz(w[1], mhz))
                return fail_line(error, number, "expected the clock in MHz");
            // MHz to Hz, for example "12.5" gives 12500000.
            sample.clock_hz = static_cast<float>(mhz * 1000000.0);
        } else if (head == "form") {
            static const std::pair<const char*, SampleDataForm> forms[] = {
                {"auto", SampleDataForm::by_generation},
                {"tdr", SampleDataForm::tdr},
                {"qbrx", SampleDataForm::qbrx},
                {"qbrx_blocks", SampleDataForm::qbrx_blocks},
            };
            bool known = false;
            for (const auto& [name, form] : forms) {
                // The argument count is checked inside the loop, so a missing or extra argument
                // ends up as "not known".
                if (w.size() == 2 && w[1] == name) {
                    sample.form = form;
                    known = true;
                }
            }
            if (!known) return fail_line(error, number, "expected auto, tdr, qbrx or qbrx_blocks");
        } else if (head == "recordings") {
            // parse_u32 writes straight into sample.recordings, so zero is refused only after it
            // is stored.
            if (w.size() != 2 || !parse_u32(w[1], sample.recordings) || sample.recordings == 0)
                return fail_line(error, number, "expected the number of recordings");
        } else if (head == "code_symbol" || head == "data_symbol") {
            SampleSymbol symbol;
            // Example: "code_symbol 0x80000000 0x100 main".
            if (w.size() != 4 || !parse_u32(w[1], symbol.start) || !parse_u32(w[2], symbol.size))
                return fail_line(error, number, "expected START SIZE NAME");
            symbol.name = w[3];
            (head == "code_symbol" ? sample.code_symbols : sample.data_symbols).push_back(symbol);
            // Set by any symbol line, of either kind.
            sample.symbols_section = true;
        } else if (head == "code16" || head == "code32") {
            // Size in bytes of each word; the address advances by it, so "code16 0x1000 0x1234
            // 0x5678" places words at 0x1000 and 0x1002.
            const uint8_t size = head == "code16" ? 2 : 4;
            uint32_t address = 0;
            if (w.size() < 3 || !parse_u32(w[1], address))
                return fail_line(error, number, "expected ADDRESS WORD...");
            for (size_t i = 2; i < w.size(); ++i) {
                uint32_t code = 0;
                // code16 words must fit in 16 bits.
                if (!parse_u32(w[i], code) || (size == 2 && code > 0xFFFF))
                    return fail_line(error, number, "bad instruction word " + w[i]);
                sample.code.push_back({address, code, size});
                address += size;
            }
            sample.code_section = true;
        } else {
            return fail_line(error, number, "unknown item " + head);
        }
    }
    return true;
}

}  // namespace zept::test
