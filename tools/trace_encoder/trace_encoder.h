// Test-stream encoder: turns a readable list of trace messages into the TDR nibble stream that a
// ZEPT trace module of a given device would write, using the decoders' own message-definition
// tables. Tests decode the bytes and compare the records; tools use it to make sample trace data.
//
// Usage:
// clang-format off
//   TdrEncoder enc(0x0022B083);           // the device's generation decides the tables
//   enc.add_script("PTU_TCX.IPA b=0x80000100\n"
//                  "idle 3\n"
//                  "PTU_TCX.IPI b=4\n"
//                  "DTU0_TCX.DTW b=0x70000010 d=0x1234 size=2\n"
//                  "DTU0_TCX.DTWc b=0x70000014 d=0x5678 size=2\n"   // compressed twin
//                  "eot\n", &error);
//   std::vector<uint8_t> bytes = enc.bytes();
// clang-format on
//
// Messages are given by their record values; the encoder delta-compresses a compressed twin (name
// with "c") against its own copy of the reference slots (a twin whose slot holds no reference is
// sent with its values as given, and decodes as a missing reference), and picks the shortest
// length code that holds the values, unless the item forces one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "trace_decoding/decoder_factory.h"
#include "trace_decoding/raw_message.h"
#include "trace_decoding/trace_decoder.h"

namespace zept::test {

// One item of a trace stream.
struct TraceItem {
    enum class Kind : uint8_t {
        message,       // a message of the tables, by `id`
        idle,          // `count` idle nibbles
        time_count,    // `count` time units (split into as many time counts as needed)
        fifo_overrun,  // FIFO overrun of source `source` with the 7-bit `count`
        skip,          // skip message (id with source number 0)
        block_end,     // block-end marker
        end_of_trace,  // end-of-trace message
        nibbles,       // `raw` nibbles, written as they are
    };
    Kind kind = Kind::message;
    uint16_t id = 0;       // message: 10-bit id (a compressed twin is compressed by the encoder)
    uint32_t value_a = 0;  // message: record value A
    uint32_t value_b = 0;  // message: record value B
    uint64_t data = 0;     // message: record data
    uint8_t size = 0;      // message: data size 1, 2, 4 or 8; 0 lets the encoder choose
    uint32_t count = 0;    // idle, time_count, fifo_overrun
    uint8_t source = 0;    // fifo_overrun
    int16_t length_code =
        -1;                  // message, skip, block_end: force a length code 2-13, or 15 (extended)
    uint8_t ext_length = 0;  // with length_code 15: the length byte (1-244)
    uint8_t low_bits = 0;    // layout-7 messages: the four payload bits the decoder ignores
    std::vector<uint8_t> raw;  // nibbles: the nibbles (0-15)
};

// What the encoder wrote for one item.
struct EncodedItem {
    uint32_t first_nibble = 0;     // nibble index of the item's first nibble in the stream
    uint32_t nibbles = 0;          // nibbles the item takes
    uint32_t payload_bits = 0;     // message: payload bits after the id
    bool produces_record = false;  // messages, FIFO overruns, skips, block ends, end of trace
    // For record items, the record as far as the encoding decides it: id, size, value_a,
    // value_a_width, value_b, data, time_delta, position (from the stream start) and header. Class,
    // kind, source and channel come from the tables and the multiplexers and are left 0; the
    // finishing rules of value A (generation 1 and 2 sources, generation-3 fix-up) are not applied.
    RawMessage expected{};
};

class TdrEncoder {
public:
    // Encoder for the device's stream (`mini` selects the mini trace module of generations 1/2).
    explicit TdrEncoder(uint32_t device_type, uint8_t mini = 0);

    // The decoder whose tables the encoder uses (initialised for the device, multiplexers 0).
    const CZeptDecoder& tables() const { return *tables_; }

    // Returns the 10-bit id of the message named `name` ("PTU_TCX.IPA"; compressed twins end in
    // "c"), or -1 when the tables have no such message.
    int find_message(const std::string& name) const;

    // Appends one item. Returns true on success; on failure (a value that the message cannot carry,
    // an unknown id, a forced length that cannot hold the header) returns false, appends nothing
    // and writes a reason to `error` when it is not null.
    bool add(const TraceItem& item, std::string* error = nullptr);

    // Appends the items of a script, one per line ('#' starts a comment); the script lines of a
    // sample description's trace:
    // clang-format off
    //   NAME [a=N] [b=N] [d=N] [size=N] [code=N] [len=N] [low=N]   a message
    //   id=N [...]                                                a message by id
    //   idle N | time N | fifo SOURCE [count=N] | skip | block_end | eot | nibbles HEXDIGITS
    // clang-format on
    // Numbers are decimal or 0x-hexadecimal. Returns true on success; on failure returns false,
    // keeps the items of the lines before the bad one and writes "line N: reason" to `error`.
    bool add_script(const std::string& script, std::string* error = nullptr);

    // Forgets every reference, as the trace module does when a stream restarts.
    void reset_references();

    // Returns the stream bytes (low nibble first), padded with one idle nibble when the nibble
    // count is odd.
    std::vector<uint8_t> bytes() const;

    // The items written so far, in order, with their expected records. A record's header holds the
    // message's first four nibbles (zeros after the last nibble of a shorter message).
    const std::vector<EncodedItem>& items() const { return items_; }

    // Records the items should decode to, in order (the record items only).
    std::vector<RawMessage> expected_records() const;

    // Nibbles written so far.
    uint32_t nibble_count() const { return static_cast<uint32_t>(nibbles_.size()); }

private:
    struct Slot {
        uint64_t data = 0;
        uint32_t value_b = 0;
        uint32_t value_a = 0;
        uint8_t size = 0;
        uint32_t valid = 0;
    };

    bool add_message(const TraceItem& item, std::string* error);
    bool write_header_and_payload(uint32_t code, uint32_t ext_length, uint16_t id,
                                  uint32_t id_ext_bits, const std::vector<uint8_t>& payload_bits,
                                  EncodedItem& encoded);
    void push_bits(uint64_t value, uint32_t count);
    void push_record(EncodedItem& encoded);
    void refresh_headers();
    bool add_line(const std::string& line, std::string* error);

    std::unique_ptr<CZeptDecoder> tables_;
    std::vector<uint8_t> nibbles_;
    std::vector<EncodedItem> items_;
    std::vector<Slot> slots_;
    uint32_t pending_time_ = 0;
    uint32_t bit_fill_ = 0;     // bits already used in the last nibble while pushing bits
    uint32_t header_done_ = 0;  // records starting before this nibble have their final header
};

}  // namespace zept::test
