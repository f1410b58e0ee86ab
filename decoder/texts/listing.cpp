// The listing columns of a program-trace message.
#include <cstring>

#include "message_text_record.h"

namespace zept {
namespace {

// Text of the line that closes a listing that was cut.
constexpr char ellipsis[] = "...";

// Room kept free in every column for the closing line: "\n..." and the terminating zero.
constexpr uint32_t closing_room = sizeof ellipsis + 1;

}  // namespace

// Each column gets a text buffer of capacity[c] bytes and a table of line starts; reset then sets
// the empty state with the largest line limit.
Listing::Listing() {
    for (int c = 0; c < column_count; ++c) {
        text_[c] = std::make_unique<char[]>(capacity[c]);
        starts_[c] = std::make_unique<uint32_t[]>(line_start_capacity);
    }
    reset(max_listing_lines);
}

void Listing::reset(uint32_t limit) {
    for (int c = 0; c < column_count; ++c) {
        text_[c][0] = '\0';
        length_[c] = 0;
        line_[c][0] = '\0';
    }
    count_ = 0;
    // A limit above max_listing_lines is clamped to it.
    limit_ = limit > max_listing_lines ? max_listing_lines : limit;
    open_ = false;
    ended_ = false;
}

void Listing::append(Column c, const char* s) {
    const size_t n = std::strlen(s);
    // No bound check here: end_line and the closing room it keeps make sure the text and its
    // terminating zero fit.
    std::memcpy(text_[c].get() + length_[c], s, n + 1);
    length_[c] += static_cast<uint32_t>(n);
}

void Listing::close_with_ellipsis() {
    for (int c = 0; c < column_count; ++c) {
        const Column col = static_cast<Column>(c);
        if (count_ > 0) append(col, "\n");
        // The ellipsis gets its own start entry, so copy_line reads it as an ordinary last line.
        starts_[c][count_] = length_[c];
        append(col, ellipsis);
    }
    ++count_;
    ended_ = true;
    open_ = false;
}

bool Listing::begin_line() {
    // After the closing line, no further line is taken.
    if (ended_) return false;
    if (count_ >= limit_) {
        close_with_ellipsis();
        return false;
    }
    for (int c = 0; c < column_count; ++c) line_[c][0] = '\0';
    open_ = true;
    return true;
}

void Listing::end_line() {
    if (!open_) return;
    open_ = false;
    for (int c = 0; c < column_count; ++c) {
        // Forces a terminating zero in case a caller filled the line buffer to its end.
        line_[c][sizeof line_[c] - 1] = '\0';
        // The extra 1 is the "\n" that goes before every line but the first.
        const size_t n = std::strlen(line_[c]) + (count_ > 0 ? 1 : 0);
        // Every column is checked before any is appended, so all columns keep the same line count;
        // closing_room (5: "\n...", zero) keeps space for the ellipsis.
        if (length_[c] + n + closing_room > capacity[c]) {
            close_with_ellipsis();
            return;
        }
    }
    for (int c = 0; c < column_count; ++c) {
        const Column col = static_cast<Column>(c);
        if (count_ > 0) append(col, "\n");
        starts_[c][count_] = length_[c];
        append(col, line_[c]);
    }
    ++count_;
}

void Listing::copy_line(Column c, uint32_t k, char* out, size_t size) const {
    if (size == 0) return;
    out[0] = '\0';
    if (k >= count_) return;
    const char* begin = text_[c].get() + starts_[c][k];
    const char* end = std::strchr(begin, '\n');
    // The last line has no '\n' and ends at the terminating zero.
    size_t n = end != nullptr ? static_cast<size_t>(end - begin) : std::strlen(begin);
    if (n > size - 1) n = size - 1;
    std::memcpy(out, begin, n);
    out[n] = '\0';
}

}  // namespace zept
