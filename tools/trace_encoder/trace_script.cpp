// The readable form of a trace stream: one item per line, parsed into encoder items.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "trace_encoder.h"

namespace zept::test {

namespace {

// Reads a decimal or 0x-hexadecimal number that fills the whole text. Returns false when the
// text is not such a number or does not fit 64 bits.
bool parse_number(const std::string& text, uint64_t& value) {
    // Signs are refused before strtoull because strtoull would accept "-1" and negate it into a
    // huge unsigned value.
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    // strtoull sets errno (to ERANGE) on overflow but never clears it, so a stale value left by an
    // earlier call would fail a valid number.
    errno = 0;
    char* end = nullptr;
    // Base 0 lets strtoull choose the base from the prefix: "0x10" reads as 16, "10" as 10, and a
    // leading 0 as in "010" reads as octal 8.
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // end at the start means no digits were read; a non-null *end means trailing text such as
    // "12k", so only whole-text numbers pass.
    if (errno != 0 || end == text.c_str() || *end != '\0') return false;
    value = v;
    return true;
}

// Stores the reason only when the caller gave a place for it, and always returns false so callers
// can write return fail(...).
bool fail(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

}  // namespace

bool TdrEncoder::add_line(const std::string& line, std::string* error) {
    // find returns npos when the line has no '#', and substr(0, npos) then keeps the whole line.
    std::string text = line.substr(0, line.find('#'));
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // Blank and comment-only lines succeed without adding an item.
    if (w.empty()) return true;

    TraceItem item;
    const std::string& head = w[0];
    // Fails both when word i is absent and when it is not a number, so "idle" alone gets the same
    // error as "idle x".
    auto number_arg = [&](std::size_t i, uint64_t& v) {
        return i < w.size() && parse_number(w[i], v);
    };
    uint64_t v = 0;
    if (head == "idle" || head == "time") {
        // The count must fit 32 bits and be the only argument: "idle 5" gives count 5, while "idle
        // 5 6" and "time 0x100000000" fail.
        if (!number_arg(1, v) || v > 0xFFFFFFFFu || w.size() != 2)
            return fail(error, "expected one count");
        item.kind = head == "idle" ? TraceItem::Kind::idle : TraceItem::Kind::time_count;
        item.count = static_cast<uint32_t>(v);
        return add(item, error);
    }
    if (head == "fifo") {
        if (!number_arg(1, v) || v > 31) return fail(error, "expected a source number 0-31");
        item.kind = TraceItem::Kind::fifo_overrun;
        item.source = static_cast<uint8_t>(v);
        for (std::size_t i = 2; i < w.size(); ++i) {
            uint64_t c = 0;
            // rfind with position 0 is a starts-with test; count= may repeat, and each one
            // overwrites item.count, so the last wins, e.g. "fifo 3 count=5 count=9" gives count
            // 9.
            if (w[i].rfind("count=", 0) != 0 || !parse_number(w[i].substr(6), c) || c > 127)
                return fail(error, "bad argument '" + w[i] + "'");
            item.count = static_cast<uint32_t>(c);
        }
        return add(item, error);
    }
    if (head == "nibbles") {
        item.kind = TraceItem::Kind::nibbles;
        for (std::size_t i = 1; i < w.size(); ++i) {
            // Every character of every word is one nibble, so "nibbles 1a f" and "nibbles 1af"
            // both give raw values 1, 10, 15.
            for (char ch : w[i]) {
                // The cast to unsigned char keeps negative char values out of the ctype functions,
                // where they are undefined.
                if (!std::isxdigit(static_cast<unsigned char>(ch)))
                    return fail(error, "bad nibble '" + std::string(1, ch) + "'");
                const int d = std::isdigit(static_cast<unsigned char>(ch))
                                  ? ch - '0'
                                  : std::tolower(static_cast<unsigned char>(ch)) - 'a' + 10;
                item.raw.push_back(static_cast<uint8_t>(d));
            }
        }
        return add(item, error);
    }

    std::size_t first_arg = 1;
    if (head == "skip") {
        item.kind = TraceItem::Kind::skip;
    } else if (head == "block_end") {
        item.kind = TraceItem::Kind::block_end;
    } else if (head == "eot") {
        item.kind = TraceItem::Kind::end_of_trace;
    } else if (head.rfind("id=", 0) == 0) {
        if (!parse_number(head.substr(3), v) || v >= message_definition_count)
            return fail(error, "bad message id");
        item.id = static_cast<uint16_t>(v);
    } else {
        const int id = find_message(head);
        if (id < 0) return fail(error, "unknown message '" + head + "'");
        item.id = static_cast<uint16_t>(id);
    }
    // Each argument is key=value and sets one field; a repeated key overwrites the earlier one,
    // and a value outside its key's range falls to the last branch and fails, e.g. "size=3" or
    // "code=16".
    for (std::size_t i = first_arg; i < w.size(); ++i) {
        const std::size_t eq = w[i].find('=');
        if (eq == std::string::npos || !parse_number(w[i].substr(eq + 1), v))
            return fail(error, "bad argument '" + w[i] + "'");
        const std::string key = w[i].substr(0, eq);
        if (key == "a" && v <= 0xFFFFFFFFu) {
            item.value_a = static_cast<uint32_t>(v);
        } else if (key == "b" && v <= 0xFFFFFFFFu) {
            item.value_b = static_cast<uint32_t>(v);
        } else if (key == "d") {
            item.data = v;
        } else if (key == "size" && (v == 1 || v == 2 || v == 4 || v == 8)) {
            item.size = static_cast<uint8_t>(v);
        } else if (key == "code" && v <= 15) {
            item.length_code = static_cast<int16_t>(v);
        } else if (key == "len" && v >= 1 && v <= 244) {
            // len= always forces length code 15 and stores the length apart, so "len=20" gives
            // length_code 15 and ext_length 20; a later code= replaces the 15.
            item.length_code = 15;
            item.ext_length = static_cast<uint8_t>(v);
        } else if (key == "low" && v <= 15) {
            item.low_bits = static_cast<uint8_t>(v);
        } else {
            return fail(error, "bad argument '" + w[i] + "'");
        }
    }
    return add(item, error);
}

bool TdrEncoder::add_script(const std::string& script, std::string* error) {
    std::istringstream lines(script);
    std::string line;
    // Lines are numbered from 1; the first failing line stops the script, and items from earlier
    // lines stay added to the encoder.
    for (uint32_t number = 1; std::getline(lines, line); ++number) {
        std::string reason;
        if (!add_line(line, &reason))
            return fail(error, "line " + std::to_string(number) + ": " + reason);
    }
    return true;
}

}  // namespace zept::test
