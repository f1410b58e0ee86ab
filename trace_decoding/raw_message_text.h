// Text of raw message records: the message columns that the message list's text builds on, the
// raw-header columns (message name, stream position, length, header bits) of the decoder's raw
// view, the tab-separated raw row, and small helpers the message list uses on raw records.
//
// Every operation reads the decoder's definition rows, unit names, length table and trace-module
// version and writes into the caller's records; none keeps state or allocates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "raw_message.h"
#include "trace_decoder.h"

namespace zept {

// Message columns of one record: NUL-terminated texts within their widths. The message list's text
// record begins with the same columns and extends the comment.
struct RawMessageColumns {
    char ticks[16];      // time_delta as "%u", empty when 0
    char opoint[24];     // "ZEPT" for skip and end-of-trace records, else empty
    char origin[16];     // "ZEPT" for skip and end-of-trace records, else empty
    char data[24];       // data value (or value B, by the row's display flags) in hexadecimal
    char operation[24];  // "IPx"; the message list puts its own operation text here
    char addr[16];       // value B in hexadecimal
    char comment[4];     // empty
};
static_assert(sizeof(RawMessageColumns) == 124, "RawMessageColumns is a 124-byte record");

// Raw-header columns of one record.
struct RawHeaderColumns {
    char tdr_msg[24];   // message name
    char tdr_addr[16];  // "%4.4X.%c": stream position, 'N' when the message begins in a high nibble
    char tdr_len[8];    // message length in bits
    char tdr_msg_head[16];  // the message's first 12 or 16 header bits; "+" when it is longer
};
static_assert(sizeof(RawHeaderColumns) == 64, "RawHeaderColumns is a 64-byte record");

// Longest raw row format_raw_row writes, without its terminating NUL.
inline constexpr size_t raw_row_max_length =
    sizeof(RawMessageColumns) + sizeof(RawHeaderColumns) - 11 + 10;

// Clears every column and fills them for `record` by the decoder's definition row of its id: the
// time count, "ZEPT" for skips and the end of trace, data and address texts by the row's widths
// (none for FIFO overruns and error ids), and "IPx" as the operation. No result.
void format_raw_message(const CZeptDecoder& decoder, const RawMessage& record,
                        RawMessageColumns& out);

// Clears every column and fills them for `record`: name, position, length and header bits; all
// empty for a restart record (kind 12). No result.
void format_raw_header(const CZeptDecoder& decoder, const RawMessage& record,
                       RawHeaderColumns& out);

// Writes the message name of `record` into `text` (at most size - 1 characters, NUL-terminated;
// nothing when size is 0): "M<channel> " first on generation 3, then "<skip>", "<endoftrace>",
// "<unit>.ERR" for a FIFO overrun, "ErrMsgCompressed", "ERROR_%4.4X" for other error ids, or the
// definition row's name (empty when it has none). `text` must hold size bytes.
void format_raw_name(const CZeptDecoder& decoder, const RawMessage& record, char* text,
                     size_t size);

// Returns the length in nibbles of the message whose first 16 bits are `header`: 4 for a FIFO
// overrun, ⌊L/4⌋ + 3 for an extended-length message with length byte L of 1-244, 3 for the end of
// trace, 0 for other length bytes, else the decoder's length-table entry / 4 + 1.
uint8_t raw_message_nibbles(const CZeptDecoder& decoder, uint16_t header);

// Writes `value` in hexadecimal into `text` (NUL-terminated, cut to size - 1 characters): for a
// width of 1-32 bits the low 32 bits with ⌈width/4⌉ digits, for 0 or more than 32 bits all 64 bits
// with 16 digits. `text` must hold size bytes; 17 bytes hold every result.
void format_hex_width(char* text, size_t size, uint64_t value, uint32_t width);

// Joins the columns with tabs into `text`: both records give 11 fields (the 7 message columns, then
// the 4 header columns), one record its own fields; neither writes nothing. Returns the number of
// characters written (without the NUL, which is written whenever size > 0); the row is cut to
// size - 1 characters. `text` must hold size bytes; raw_row_max_length + 1 bytes hold every row.
size_t format_raw_row(char* text, size_t size, const RawMessageColumns* message,
                      const RawHeaderColumns* header);

// Writes the row of format_raw_row and a line end to `stream`; nothing when both records are null.
// `stream` must be open for writing.
void print_raw_row(std::FILE* stream, const RawMessageColumns* message,
                   const RawHeaderColumns* header);

// Record log that prints every record a decoder produces as a raw row (both column records) to a
// text stream; give it to CZeptDecoder::init for a diagnostic dump of the parsed stream. The stream
// is not owned and must stay open while the decoder uses the log.
class RawRowPrinter final : public RawMessageLog {
public:
    explicit RawRowPrinter(std::FILE* stream) : stream_(stream) {}
    void write_raw_row(const CZeptDecoder& decoder, const RawMessage& record) override;

private:
    std::FILE* stream_;
};

// Returns true for the read kinds of data accesses (bit 2 of the kind: 133, 134, 135), false for
// the write and address-only kinds (129, 130, 131, 136).
bool raw_kind_is_read(uint8_t kind);

// Returns the index (0-15) of the lowest set bit among bits 0-15 of `mask`, 0 when none is set.
uint32_t lowest_set_bit(uint32_t mask);

}  // namespace zept
