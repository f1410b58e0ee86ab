// Import of memory dumps found in the data section of a .zept trace file.
#include "dump_import.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zept {

namespace {

constexpr char k_header_4[] = "_____address|________0________4________8________C";
constexpr char k_header_8[] =
    "_____address|________0________4________8________C________0________4________8________C";
constexpr char k_monitor_marker[] = "VQT_ZEPT_ZEPT MON: EMEM dump:";
constexpr char k_emem_dump[] = "EMEM dump:";
constexpr char k_sof[] = "#SOF";
constexpr char k_hex_row_format[] =
    "%2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X "
    "%2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X %2X ";
constexpr char k_addr_words_format[] = "0x%8X %8X %8X %8X %8X";
constexpr char k_window_format[] = "%8X|%c%8X %8X %8X %8X %8X %8X %8X %8X";
constexpr char k_byte_pair_format[] = "%2X %2X";

// Longest line each reader looks at (characters, line end excluded).
constexpr size_t k_sniff_line = 1023;
constexpr size_t k_row_line = 255;
constexpr size_t k_addr_line = 127;

// One line of a text file read in binary mode: the characters up to the line end, without "\n"
// and a "\r" before it. A line longer than the reader's limit is cut there and its rest skipped.
struct Line {
    char text[k_sniff_line + 1];
    size_t length = 0;
    bool has_end = false;   // the line ended with "\n" (not at the end of the file)
    bool binary = false;    // the line (also beyond the limit) holds a byte that neither text
                            // nor a terminal's output has
    bool terminal = false;  // it holds a terminal's control bytes (is_terminal_byte)
};

// A byte of text: printable (8-bit characters included), white space, or the escape that starts
// a terminal's colour codes in a logged monitor session. Raw trace bytes hold others (NUL and the
// other control characters) in nearly every line.
bool is_text_byte(unsigned char c) {
    return (c >= 0x20 && c != 0x7F) || c == '\t' || c == '\r' || c == '\v' || c == '\f' ||
           c == 0x1B;
}

// A control byte that a terminal writes into a logged session besides escape sequences: the NUL
// of padding, the BEL that ends a window-title sequence ("ESC ] 0;title BEL"), the backspace.
bool is_terminal_byte(unsigned char c) { return c == 0x00 || c == 0x07 || c == 0x08; }

// Lines of a file read in blocks. The file's own position runs ahead of the lines handed out;
// position() is where the next line starts, and the file is put there when the reader goes.
class LineReader {
public:
    explicit LineReader(std::FILE* file) : file_(file), position_(std::ftell(file)) {}
    ~LineReader() { std::fseek(file_, position_, SEEK_SET); }
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Reads the next line into `line`, keeping at most `limit` characters (at most k_sniff_line).
    // Returns false at the end of the file when no character was left.
    bool next(Line& line, size_t limit);

    // Where the next line starts.
    long position() const { return position_; }

    // Makes the line that starts at `position` (a position handed out before) the next one.
    void go_to(long position) {
        position_ = position;
        std::fseek(file_, position_, SEEK_SET);
        at_ = size_ = 0;
        at_end_ = false;
    }

private:
    std::FILE* file_;
    long position_;
    size_t at_ = 0;    // next unread byte of the block
    size_t size_ = 0;  // bytes in the block
    bool at_end_ = false;
    char block_[16384];
};

bool LineReader::next(Line& line, size_t limit) {
    line.length = 0;
    line.has_end = false;
    line.binary = false;
    line.terminal = false;
    bool any = false;
    while (!line.has_end) {
        if (at_ == size_) {
            if (at_end_) break;
            at_ = 0;
            size_ = std::fread(block_, 1, sizeof block_, file_);
            if (size_ == 0) {
                at_end_ = true;
                break;
            }
        }
        const char* p = block_ + at_;
        const size_t available = size_ - at_;
        const char* end = static_cast<const char*>(std::memchr(p, '\n', available));
        const size_t run = end != nullptr ? static_cast<size_t>(end - p) : available;
        for (size_t i = 0; i < run && !line.binary; ++i) {
            const auto c = static_cast<unsigned char>(p[i]);
            if (is_text_byte(c)) continue;
            if (is_terminal_byte(c))
                line.terminal = true;
            else
                line.binary = true;
        }
        const size_t keep = std::min(run, limit - line.length);
        std::memcpy(line.text + line.length, p, keep);
        line.length += keep;
        const size_t used = end != nullptr ? run + 1 : run;
        at_ += used;
        position_ += static_cast<long>(used);
        line.has_end = end != nullptr;
        any = true;
    }
    if (!any) {
        line.text[0] = '\0';
        return false;
    }
    if (line.length > 0 && line.text[line.length - 1] == '\r') --line.length;
    line.text[line.length] = '\0';
    return true;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Converts `text` by a format of the kinds the dumps use, the way the C library's scanning would:
// a blank in the format skips any white space, "%<w>X" skips white space and reads 1 to w
// hexadecimal digits, "%c" takes one character as it is, any other character must match. Text ends
// at its NUL. With `whole_fields` a field must also stand apart, as the dumps write their fields:
// w digits followed by a further hexadecimal digit are a mismatch (so 64 digits in a row are no
// row of 32 bytes). Returns the number of conversions made before the first mismatch; `values`
// receives them (at most `max_values`).
int scan_fields(const char* text, const char* format, uint32_t* values, int max_values,
                bool whole_fields = false) {
    const char* s = text;
    int n = 0;
    for (const char* f = format; *f != '\0'; ++f) {
        if (is_space(*f)) {
            while (is_space(*s)) ++s;
            continue;
        }
        if (*f != '%') {
            if (*s != *f) return n;
            ++s;
            continue;
        }
        ++f;
        int width = 0;
        while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
        if (*f == 'c') {
            if (*s == '\0' || n >= max_values) return n;
            values[n++] = static_cast<uint8_t>(*s++);
            continue;
        }
        // 'X'
        while (is_space(*s)) ++s;
        if (width == 0) width = 8;
        uint32_t v = 0;
        int digits = 0;
        while (digits < width) {
            const int d = hex_digit(*s);
            if (d < 0) break;
            v = (v << 4) | static_cast<uint32_t>(d);
            ++s;
            ++digits;
        }
        if (digits == 0 || n >= max_values) return n;
        if (whole_fields && hex_digit(*s) >= 0) return n;
        values[n++] = v;
    }
    return n;
}

bool starts_with(const Line& line, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return line.length >= n && std::memcmp(line.text, prefix, n) == 0;
}

// Where `needle` first stands in the line, also behind a NUL of the line (a terminal's padding);
// null when it does not.
const char* find_in(const Line& line, const char* needle) {
    const std::string_view text(line.text, line.length);
    const size_t at = text.find(needle);
    return at != std::string_view::npos ? line.text + at : nullptr;
}

bool contains(const Line& line, const char* needle) { return find_in(line, needle) != nullptr; }

void put_u32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

bool fits(uint32_t count, uint32_t capacity, uint32_t row) {
    return row <= capacity && count <= capacity - row;
}

bool is_decimal(char c) { return c >= '0' && c <= '9'; }

// True when `s` is a row trailer as a trace-file writer puts it behind the bytes: two blanks, then
// the row's offset in hexadecimal or "QBRX  <block>" or "qline <block>" in decimal, and nothing
// but white space after it.
bool is_row_trailer(const char* s) {
    if (s[0] != ' ' || s[1] != ' ') return false;
    s += 2;
    const char* digits = s;
    bool (*digit)(char) = [](char c) { return hex_digit(c) >= 0; };
    if (std::strncmp(s, "QBRX  ", 6) == 0 || std::strncmp(s, "qline ", 6) == 0) {
        digits = s + 6;
        digit = is_decimal;
    }
    const char* p = digits;
    while (digit(*p)) ++p;
    if (p == digits) return false;
    while (is_space(*p)) ++p;
    return *p == '\0';
}

// Reads a short last row as a trace-file writer writes it to keep the true length of its data:
// 1 to 31 bytes, each as two hexadecimal digits and one blank, then the row's trailer. Returns the
// number of bytes (into `bytes` in the order of the text), or 0 when the text is not such a row
// (a full row included). A row whose trailer is missing stays a row of its own form: the trailer's
// digits cannot be told from bytes.
int read_short_hex_row(const char* text, uint32_t (&bytes)[32]) {
    const char* s = text;
    int n = 0;
    while (n < 32 && hex_digit(s[0]) >= 0 && hex_digit(s[1]) >= 0 && s[2] == ' ') {
        bytes[n++] = static_cast<uint32_t>(hex_digit(s[0]) << 4 | hex_digit(s[1]));
        s += 3;
    }
    return n > 0 && n < 32 && is_row_trailer(s) ? n : 0;
}

// Reads the 32 bytes of a hex row from `text`. Returns 0 (no byte), 1 (a short row: the end), 2
// (a full row appended, last byte first), or 3 when the row does not fit. A short last row in the
// writer's form (read_short_hex_row) is appended, last byte first, before it ends the import; any
// other row of 1 to 31 bytes ends it as it stands.
int take_hex_row(const char* text, uint8_t* buffer, uint32_t capacity, uint32_t& count) {
    uint32_t bytes[32];
    int n = read_short_hex_row(text, bytes);
    const bool last = n > 0;
    if (!last) {
        n = scan_fields(text, k_hex_row_format, bytes, 32);
        if (n == 0) return 0;
        if (n < 32) return 1;
    }
    const uint32_t row = static_cast<uint32_t>(n);
    if (!fits(count, capacity, row)) return 3;
    for (uint32_t i = 0; i < row; ++i) buffer[count + i] = static_cast<uint8_t>(bytes[row - 1 - i]);
    count += row;
    return last ? 1 : 2;
}

// True when `text` is a row of 32 bytes as the dumps write it (each byte one or two hexadecimal
// digits, the bytes apart), or a short last row in the writer's form.
bool is_hex_row(const char* text) {
    uint32_t bytes[32];
    return scan_fields(text, k_hex_row_format, bytes, 32, true) == 32 ||
           read_short_hex_row(text, bytes) > 0;
}

// True when `line` holds the monitor marker followed by a row of bytes.
bool is_monitor_row(const Line& line) {
    const char* at = find_in(line, k_monitor_marker);
    return at != nullptr && is_hex_row(at + std::strlen(k_monitor_marker));
}

// The frame bytes a line holds as a "#SOF" chunk reads them, each of one or two hexadecimal digits
// and apart: 2 for a line of frame data, 1 for the line that ends a chunk, 0 for any other line.
int frame_bytes(const Line& line) {
    uint32_t bytes[2];
    return scan_fields(line.text, k_byte_pair_format, bytes, 2, true);
}

// Lines of frame data that fill a chunk (1024 bytes).
constexpr int k_chunk_lines = 512;

}  // namespace

uint32_t sniff_dump_format(std::FILE* file) {
    LineReader lines(file);
    const long p0 = lines.position();
    Line line;
    uint32_t values[32];
    lines.next(line, k_sniff_line);
    // A line end counts as one character in the header length limits, whatever it was; the last
    // line of the file may have none.
    const size_t length_with_end = line.length + (line.has_end ? 1 : 0);

    // The forms told by their first line: a row as the dumps write it, whose fields stand apart
    // (raw bytes that hold a run of hexadecimal digits are no row).
    if (is_hex_row(line.text)) {
        lines.go_to(p0);
        return DUMP_HEX_ROWS;
    }
    if (scan_fields(line.text, k_addr_words_format, values, 5, true) == 5) {
        lines.go_to(p0);
        return DUMP_ADDR_WORDS;
    }
    // A header line makes the rows start after it; a header line that is too long leaves the form
    // open, and the search for the monitor marker below starts after it.
    bool monitor_in_first = true;
    if (starts_with(line, k_header_8)) {
        if (length_with_end < 88) return DUMP_WINDOW_8;
        monitor_in_first = false;
    } else if (starts_with(line, k_header_4)) {
        if (length_with_end < 54) return DUMP_WINDOW_4;
        monitor_in_first = false;
    } else if (starts_with(line, "EEC:") || starts_with(line, "  D:")) {
        const int n = scan_fields(line.text + 4, k_window_format, values, 10, true);
        if (n == 10 || n == 6) {
            lines.go_to(p0);
            return n == 10 ? DUMP_WINDOW_8 : DUMP_WINDOW_4;
        }
    }

    // The markers are looked for in a dump's text, never in raw trace bytes (a data value, stale
    // bytes after the end of trace), which stay raw: a first line with a byte that neither text
    // nor a terminal has makes the section raw.
    if (line.binary) {
        lines.go_to(p0);
        return DUMP_RAW;
    }
    // A first line with a terminal's control bytes (a logged session's window title, backspaces, a
    // NUL) makes a dump only when it and the lines of text after it show one: a row of monitor
    // text (the marker and a whole row of bytes; on that first line too, behind the terminal's
    // bytes), else a "#SOF" line followed by a whole first chunk of frame data (lines of two bytes
    // up to a line of one byte, or 512 of them). Nothing else is looked for behind such a line, so
    // that raw bytes with stale text behind them (a "#SOF" and a few bytes) stay raw.
    if (line.terminal) {
        if (is_monitor_row(line)) {
            lines.go_to(p0);
            return DUMP_MONITOR_TEXT;
        }
        // Lines of frame data since a "#SOF" line; -1 when the line before was neither.
        int frame_lines = contains(line, k_sof) ? 0 : -1;
        bool frames = false;
        for (;;) {
            const long at = lines.position();
            if (!lines.next(line, k_sniff_line) || line.binary || line.terminal) break;
            if (is_monitor_row(line)) {
                lines.go_to(at);
                return DUMP_MONITOR_TEXT;
            }
            if (frame_lines >= 0 && !frames) {
                const int bytes = frame_bytes(line);
                if (bytes == 2 && ++frame_lines < k_chunk_lines) continue;
                frames = bytes == 2 || (bytes == 1 && frame_lines > 0);
            }
            frame_lines = contains(line, k_sof) ? 0 : -1;
        }
        lines.go_to(p0);
        return frames ? DUMP_SOF_FRAMES : DUMP_RAW;
    }
    // One pass over the lines of text that begin the section, the first one included: the first
    // line with the monitor marker decides, else any line with "#SOF". The first line that holds
    // a byte no text has ends the search.
    bool sof = contains(line, k_sof);
    if (monitor_in_first && contains(line, k_monitor_marker)) {
        lines.go_to(p0);
        return DUMP_MONITOR_TEXT;
    }
    for (;;) {
        const long at = lines.position();
        if (!lines.next(line, k_sniff_line) || line.binary || line.terminal) break;
        if (contains(line, k_monitor_marker)) {
            lines.go_to(at);
            return DUMP_MONITOR_TEXT;
        }
        sof = sof || contains(line, k_sof);
    }
    lines.go_to(p0);
    return sof ? DUMP_SOF_FRAMES : DUMP_RAW;
}

void read_dump_hex_rows(std::FILE* file, uint8_t* buffer, uint32_t capacity, uint32_t& count) {
    count = 0;
    LineReader lines(file);
    Line line;
    while (lines.next(line, k_row_line)) {
        const int r = take_hex_row(line.text, buffer, capacity, count);
        if (r == 1 || r == 3) return;
    }
}

void read_dump_monitor_text(std::FILE* file, uint8_t* buffer, uint32_t capacity, uint32_t& count) {
    count = 0;
    LineReader lines(file);
    Line line;
    while (lines.next(line, k_row_line)) {
        const char* at = find_in(line, k_emem_dump);
        if (at == nullptr) continue;
        const int r = take_hex_row(at + std::strlen(k_emem_dump), buffer, capacity, count);
        if (r == 1 || r == 3) return;
    }
}

void read_dump_addr_words(std::FILE* file, uint8_t* buffer, uint32_t capacity, uint32_t& count,
                          uint32_t& start_address) {
    count = 0;
    start_address = 0;
    LineReader lines(file);
    Line line;
    uint32_t v[5];
    bool first = true;
    uint32_t previous = 0;
    while (lines.next(line, k_addr_line)) {
        const int n = scan_fields(line.text, k_addr_words_format, v, 5);
        if (n == 0) continue;
        if (n != 5) return;
        if (first) {
            start_address = v[0];
        } else if (v[0] != previous + 16) {
            return;
        }
        if (!fits(count, capacity, 16)) return;
        for (int i = 0; i < 4; ++i) put_u32(buffer + count + 4 * i, v[1 + i]);
        count += 16;
        previous = v[0];
        first = false;
    }
}

void read_dump_window(std::FILE* file, uint32_t words, uint8_t* buffer, uint32_t capacity,
                      uint32_t& count, uint32_t& start_address) {
    count = 0;
    start_address = 0;
    if (words != 4 && words != 8) return;
    const int expected = static_cast<int>(words) + 2;
    const uint32_t row = words * 4;
    LineReader lines(file);
    Line line;
    uint32_t v[10];
    bool first = true;
    uint32_t previous = 0;
    while (lines.next(line, k_row_line)) {
        const char* colon = std::strchr(line.text, ':');
        if (colon == nullptr) continue;
        const int n = scan_fields(colon + 1, k_window_format, v, 10);
        if (n == 0) continue;
        if (n != expected) return;
        if (first) {
            start_address = v[0];
        } else if (v[0] != previous + row) {
            return;
        }
        if (!fits(count, capacity, row)) return;
        for (uint32_t i = 0; i < words; ++i) put_u32(buffer + count + 4 * i, v[2 + i]);
        count += row;
        previous = v[0];
        first = false;
    }
}

void read_dump_sof_frames(std::FILE* file, uint8_t* buffer, uint32_t capacity, uint32_t& count) {
    count = 0;
    LineReader lines(file);
    Line line;
    uint32_t v[2];
    for (;;) {
        bool found = false;
        while (lines.next(line, k_row_line))
            if (contains(line, k_sof)) {
                found = true;
                break;
            }
        if (!found) return;
        for (int chunk = 0; chunk < 4; ++chunk) {
            uint32_t chunk_bytes = 0;
            for (;;) {
                if (!lines.next(line, k_row_line)) return;  // the end of the file ends everything
                const int n = scan_fields(line.text, k_byte_pair_format, v, 2);
                if (n == 0) continue;
                if (n == 1) break;
                if (!fits(count, capacity, 2)) return;
                buffer[count] = static_cast<uint8_t>(v[0]);
                buffer[count + 1] = static_cast<uint8_t>(v[1]);
                count += 2;
                chunk_bytes += 2;
                if (chunk_bytes >= 1024) {
                    lines.next(line, k_row_line);
                    lines.next(line, k_row_line);
                    break;
                }
            }
        }
        lines.next(line, k_row_line);
    }
}

void read_dump_raw(std::FILE* file, uint8_t* buffer, uint32_t capacity, uint32_t& count) {
    count = 0;
    if (buffer == nullptr || capacity == 0) return;
    count = static_cast<uint32_t>(std::fread(buffer, 1, capacity, file));
}

uint32_t import_trace_data(std::FILE* file, uint8_t* buffer, uint32_t capacity, uint32_t& count,
                           uint32_t& start_address) {
    count = 0;
    start_address = dump_unknown_address;
    const uint32_t form = sniff_dump_format(file);
    switch (form) {
        case DUMP_HEX_ROWS: read_dump_hex_rows(file, buffer, capacity, count); break;
        case DUMP_MONITOR_TEXT: read_dump_monitor_text(file, buffer, capacity, count); break;
        case DUMP_SOF_FRAMES: read_dump_sof_frames(file, buffer, capacity, count); break;
        case DUMP_ADDR_WORDS:
            read_dump_addr_words(file, buffer, capacity, count, start_address);
            break;
        case DUMP_WINDOW_4:
            read_dump_window(file, 4, buffer, capacity, count, start_address);
            break;
        case DUMP_WINDOW_8:
            read_dump_window(file, 8, buffer, capacity, count, start_address);
            break;
        default:
            read_dump_raw(file, buffer, capacity, count);
            start_address = 0;
            break;
    }
    return form;
}

}  // namespace zept
