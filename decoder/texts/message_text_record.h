// The text columns of one message as the message list renders them, and the listing of a
// program-trace message: every instruction a sequence stands for, or the source and target of a
// call or return, one line each, in four column buffers of fixed capacity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zept {

// Text columns of one message, each zero-terminated within its capacity. The first six columns are
// those of the trace decoder's raw view.
struct MessageTextRecord {
    char ticks[16];         // raw time delta, "%u"
    char unit[24];          // raw view: unit
    char source[16];        // raw view: source
    char data[24];          // value text of the raw message
    char operation[24];     // flow operation ("IP", "IP CALL", ...)
    char address[16];       // address text
    char comment[128];      // the comment
    char spare_a[16];       // not filled
    char spare_b[16];       // not filled
    char symbol[256];       // function or data symbol, or a task-state name
    char symbol_offset[8];  // offset from the symbol's start, "%X"
    char stream_state[12];  // call depth text
    char flow_marker[64];   // "IP START", "CFT", ...
    char cft[256];          // name of the function that really returned
};
static_assert(sizeof(MessageTextRecord) == 876, "MessageTextRecord is an 876-byte record");
static_assert(offsetof(MessageTextRecord, comment) == 120);
static_assert(offsetof(MessageTextRecord, symbol) == 280);

// Largest number of instruction lines of a listing (and the default line limit).
inline constexpr uint32_t max_listing_lines = 1843;

// The listing columns: address, symbol, symbol offset and comment. Lines are separated by "\n" in
// every column; the buffers are allocated once and written in place. When a line would not fit
// into a column, or the line limit is passed, the listing ends with a line "..." in every column.
class Listing {
public:
    enum Column { address = 0, symbol = 1, offset = 2, comment = 3, column_count = 4 };
    static constexpr uint32_t line_start_capacity = 2048;
    static constexpr uint32_t capacity[column_count] = {20480, 163840, 10240, 61440};
    // Room for the text of one line of a column, terminating zero included.
    static constexpr uint32_t line_size = 400;

    Listing();

    // Empties the listing; `limit` is the largest number of lines before the closing "..." line.
    void reset(uint32_t limit);

    // Begins a new line with empty texts in every column. False when the listing has ended (the
    // limit was passed, or an earlier line did not fit): the "..." line is then written, once.
    bool begin_line();

    // The texts of the current line; the caller writes up to line_size bytes into each.
    char* line_text(Column c) { return line_[c]; }

    // Appends the current line to the columns. When it does not fit into a column the listing
    // ends with the "..." line instead.
    void end_line();

    uint32_t line_count() const { return count_; }
    uint32_t limit() const { return limit_; }
    bool ended() const { return ended_; }
    const char* text(Column c) const { return text_[c].get(); }

    // Copies line `k` of column `c` (without its line end) into `out` (`size` bytes, cut to
    // size - 1 characters). Empty text for a line that does not exist.
    void copy_line(Column c, uint32_t k, char* out, size_t size) const;

private:
    void append(Column c, const char* s);
    void close_with_ellipsis();

    std::unique_ptr<char[]> text_[column_count];
    std::unique_ptr<uint32_t[]> starts_[column_count];
    uint32_t length_[column_count] = {};
    char line_[column_count][line_size] = {};
    uint32_t count_ = 0;
    uint32_t limit_ = max_listing_lines;
    bool open_ = false;
    bool ended_ = false;
};

}  // namespace zept
