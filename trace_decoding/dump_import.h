// Import of the data section of a .zept trace file. The section normally holds the raw trace
// bytes, but it may hold a text dump of the trace memory instead: rows of hexadecimal bytes, rows
// of an address and words, a memory-window table, monitor text, or frames between "#SOF" markers.
// import_trace_data recognises the form from the first lines and reads it into a byte buffer.
//
// Files must be opened in binary mode ("rb"): the readers find line ends themselves, accept "\n"
// and "\r\n" alike, and seek back to where the sniffer started. The sniffer and every reader make
// one forward pass, reading the file in blocks into a fixed buffer; the caller's buffer is filled
// in place and nothing is allocated.
// No reader reports an error: a line that does not fit its form ends the import, and what was read
// so far is the result.
#pragma once

#include <cstdint>
#include <cstdio>

namespace zept {

// Forms of a data section, as sniff_dump_format reports them.
enum DumpFormat : uint32_t {
    DUMP_HEX_ROWS = 160,     // lines of 32 hexadecimal bytes, each followed by a blank (or a
                             // short last row with its trailer)
    DUMP_ADDR_WORDS = 161,   // lines "0x<address> <word> <word> <word> <word>"
    DUMP_WINDOW_4 = 164,     // memory-window export, four words per line
    DUMP_WINDOW_8 = 168,     // memory-window export, eight words per line
    DUMP_MONITOR_TEXT = 80,  // monitor text with lines "... EMEM dump: <32 hexadecimal bytes>"
    DUMP_SOF_FRAMES = 81,    // frames after "#SOF" lines, two hexadecimal bytes per line
    DUMP_RAW = 176,          // anything else: raw bytes
};

// Start address reported for the forms that carry none.
inline constexpr uint32_t dump_unknown_address = 0xEEEEEEEEu;

// Decides the form of the data section that begins at the file's current position, reading ahead
// as far as it must. The row forms are told by their first line, whose fields must stand apart as
// the dumps write them (a run of hexadecimal digits is no row); the monitor and "#SOF" markers are
// looked for in the lines of text that begin the section, up to the first line that holds a byte
// no text has (NUL or another control character than white space and the escape byte), so that
// raw trace bytes stay raw whatever they hold. One exception: a first line whose only such bytes
// are a terminal's (NUL, BEL, backspace: a logged session's first line) is read, with the lines of
// text after it, for stronger signs of a dump: a monitor row (the marker and a whole row of bytes,
// also on that first line, wherever the terminal's bytes stand), else a "#SOF" line followed by a
// whole first chunk of frame data (lines of two bytes up to a line of one byte, or 512 of them).
// Returns the form. On return the file stands where that form's reader must start: after the
// header line of a memory-window export that has one, at the marker line of monitor text,
// otherwise where it stood on entry. `file` must be open for reading in binary mode and seekable.
uint32_t sniff_dump_format(std::FILE* file);

// Recognises the form of the data section at the file's current position and reads its bytes into
// `buffer`, at most `capacity` of them. `count` receives the bytes written; `start_address` the
// address of the first row for the address-word and memory-window forms, 0 for raw bytes and
// dump_unknown_address for the other forms. Returns the form (a DumpFormat value). Cannot fail: a
// section in none of the text forms is read as raw bytes. `file` as for sniff_dump_format;
// `buffer` must hold capacity bytes (may be null when capacity is 0).
uint32_t import_trace_data(std::FILE* file, uint8_t* buffer, uint32_t capacity, uint32_t& count,
                           uint32_t& start_address);

// The readers, one per form; each starts at the file's current position, sets `count` to the bytes
// written (never more than `capacity`; a row is appended only when it fits whole, and reading stops
// at the first row that does not) and stops at the end of the file or at the first line that ends
// the form. `buffer` must hold capacity bytes.

// Lines of 32 bytes ("%2X " 32 times), stored last byte first. A line with no byte is skipped, one
// with 1 to 31 bytes ends the import. A short last row as a trace-file writer writes it (1 to 31
// bytes "%2.2X " followed by the row's trailer: two blanks and the hexadecimal offset, "QBRX  <n>"
// or "qline <n>") is stored too before the import ends, so that data of any length reads back
// whole.
void read_dump_hex_rows(std::FILE* file, uint8_t* buffer, uint32_t capacity, uint32_t& count);

// Lines containing "EMEM dump:" (also behind a NUL in the line), the text after it read like a
// line of read_dump_hex_rows; other lines are skipped.
void read_dump_monitor_text(std::FILE* file, uint8_t* buffer, uint32_t capacity, uint32_t& count);

// Lines "0x%8X %8X %8X %8X %8X": the four words appended as little-endian u32. A line with no
// conversion is skipped; one with other than 5 ends the import, and so does an address that is
// not the previous row's + 16. `start_address` is the first row's address (0 when there is none).
void read_dump_addr_words(std::FILE* file, uint8_t* buffer, uint32_t capacity, uint32_t& count,
                          uint32_t& start_address);

// Memory-window rows ":%8X|%c%8X ..." from a line's first ':' on, with `words` (4 or 8) words per
// row appended as little-endian u32. Lines without ':' or with no conversion are skipped; a row
// with another number of words ends the import, and so does an address that does not continue the
// previous row's. `start_address` is the first row's address (0 when there is none).
void read_dump_window(std::FILE* file, uint32_t words, uint8_t* buffer, uint32_t capacity,
                      uint32_t& count, uint32_t& start_address);

// Frames after lines containing "#SOF" (also behind a NUL in the line): four chunks of "%2X %2X"
// lines each (a line with one byte ends a chunk, a chunk of 1024 bytes ends after two more lines),
// then one line more.
void read_dump_sof_frames(std::FILE* file, uint8_t* buffer, uint32_t capacity, uint32_t& count);

// The bytes as they are, up to the capacity.
void read_dump_raw(std::FILE* file, uint8_t* buffer, uint32_t capacity, uint32_t& count);

}  // namespace zept
