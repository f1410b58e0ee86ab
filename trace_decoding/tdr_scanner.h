// TdrScanner: a light walk over a TDR nibble stream that knows only message lengths (by header
// code), idle nibbles and time counts. It finds the end-of-trace message or a header that
// cannot be decoded without building a decoder, which is what unwrapping a full circular trace
// buffer needs.
#pragma once

#include <cstdint>

namespace zept {

class TdrScanner {
public:
    // Chooses the length table and the time counts for the device, those its decoder reads the
    // stream by: the QV2Fx A-step id 0x10205083 takes the generation-1 lengths and the QV3Fx
    // A-step id 0x1021E083 those of generation 2 with 8-bit time counts (each its module's kind);
    // any other id the lengths of its chip generation, generation 3 with its extended time counts;
    // a device of generation 0 (the generic family ids included) gets none, and every scan over it
    // finds nothing. Clears the scan state. Any id may be given.
    void init(uint32_t device_type);

    // Returns the nibble count of the message whose first nibble is bit 0 of `word`: 4 for a FIFO
    // overrun (code 1); for an extended-length message (code 15) with length byte L: L/4 + 3 when
    // L is 1-244 and a multiple of 4, 3 for L 255 (end of trace); table entry / 4 + 1 for other
    // codes. 0 means undecodable (and always without a table).
    uint8_t message_nibbles(uint32_t word) const;

    // Walks `data` (`length` bytes, not kept beyond the call's scans) from offset 0 at parity 0,
    // skipping idle nibbles and time counts (with extended counts, 15-bit ones take five nibbles),
    // and stops at the first message whose 32-bit look-ahead word w (bit 0 = its first nibble;
    // bytes beyond `length` read as zero) satisfies (w & mask) == value: returns true with its byte
    // offset in `position`, w in `word` and its nibble count in `nibbles` (when not null). Returns
    // false at the end of the data (fewer than two bytes left at an item) or at an undecodable
    // header, whose offset then becomes the stop offset. `data` must hold length bytes (may be null
    // when length is 0).
    bool scan(const uint8_t* data, uint32_t length, uint32_t mask, uint32_t value,
              uint32_t& position, uint32_t& word, uint8_t* nibbles);

    // scan for the end-of-trace message (first 12 bits 0xFFF). Returns true with its byte offset.
    bool find_end(const uint8_t* data, uint32_t length, uint32_t& position);

    // Offset of the first undecodable header met by the last scan; -1 when none.
    int64_t stop_offset() const { return stop_offset_; }
    // Offset of the last message header the last scan examined; -1 when none.
    int64_t last_header() const { return last_header_; }
    // Length table in use (16 entries in bits by header code), null when the device has none.
    const uint8_t* length_table() const { return table_; }

private:
    uint32_t device_type_ = 0;
    const uint8_t* table_ = nullptr;
    bool extended_counts_ = false;
    int64_t stop_offset_ = -1;
    int64_t last_header_ = -1;
};

}  // namespace zept
