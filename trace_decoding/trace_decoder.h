// CZeptDecoder: decodes one trace stream (the nibble-coded TDR stream, or one stream of a QBRX
// container) block by block into RawMessage records, carrying a message that crosses a block seam
// into the next block. One subclass per trace-module generation supplies the message definitions,
// the program-trace sources, the mapping of the source multiplexers to observation points and a
// per-message fix-up.
//
// A decoder is large (definitions, reference slots): create it on the heap. It is used by one
// thread at a time and allocates nothing while decoding.
#pragma once

#include <cstdint>

#include "message_definition.h"
#include "raw_message.h"

namespace zept {

class CZeptDecoder;

// Receiver of every record a decoder produces (the decoder's debug stream), for diagnostics.
class RawMessageLog {
public:
    virtual ~RawMessageLog() = default;
    // Called once per produced record, after the record is complete. Must not call back into the
    // decoder's decoding operations.
    virtual void write_raw_row(const CZeptDecoder& decoder, const RawMessage& record) = 0;
};

class CZeptDecoder {
public:
    // Longest item of the stream in bytes: an extended-length message of 64 nibbles that begins in
    // the high nibble of a byte. The carry holds at most this many bytes less one.
    static constexpr uint32_t max_item_bytes = 33;

    // Status of decode_block after a call filled every place it was given.
    static constexpr uint32_t status_capacity_reached = 0xEEEEEEEEu;

    CZeptDecoder(const CZeptDecoder&) = delete;
    CZeptDecoder& operator=(const CZeptDecoder&) = delete;
    virtual ~CZeptDecoder() = default;

    // Returns the most records one decode_block call can produce from a block of `length` bytes,
    // counting a message completed from the carry of the previous block (the shortest message
    // takes three nibbles). 0 for an empty block.
    static constexpr uint32_t max_records_for_block(uint32_t length) {
        return length == 0 ? 0 : 1 + (2 * length - 1) / 3;
    }

    // Returns the capacity to give decode_block for a block of `length` bytes so that it can never
    // reach its capacity: one more than max_records_for_block, because the call that produces its
    // capacity-th record reports no records at all.
    static constexpr uint32_t block_capacity(uint32_t length) {
        return max_records_for_block(length) + 1;
    }

    // Prepares the decoder for a device and a stream: channel (0 or 1, copied into every record),
    // the device's JTAG id, the stream's two multiplexer register values, the mini-module flag, the
    // flag that forgives the first missing reference of each slot, and an optional record log (not
    // owned; must outlive the decoder's use of it, or be null). Builds the message definitions when
    // the device or the mini flag changed, maps the multiplexer values to observation points, and
    // resets the stream state, the fatal mark and the missing-reference count. Cannot fail.
    void init(uint8_t channel, uint32_t device_type, uint32_t mux_first, uint32_t mux_second,
              uint8_t mini, uint8_t forgive_first_miss, RawMessageLog* log);

    // Starts the stream afresh: drops the carried item, the pending time and every reference
    // (validity words and slot values), so that the stream decodes as with a new decoder. Keeps
    // the definitions and the fatal mark.
    void reset_state();

    // Decodes one block of the stream.
    //   data: the block's bytes (`length` of them; may be null when length is 0).
    //   length: in, bytes at data; out, bytes consumed (all of them unless the block stopped early
    //     at a block-end marker, an end of trace, a fatal error or the capacity).
    //   records: where the records go, `capacity` places (not read, need not be cleared).
    //   capacity: in, places at records; out, records produced. When the capacity-th record is
    //     produced the call stops and reports 0 records and status_capacity_reached; give
    //     block_capacity(length) places and this cannot happen.
    //   carry_nibbles: out, nibbles of an incomplete item kept for the next call (0: none). At the
    //     end of the data a nonzero value means the stream ended inside an item.
    //   block_end, end_of_trace: out, a block-end marker / the end-of-trace message was read.
    //   status: out, the count of compressed messages that found no reference, or
    //     status_capacity_reached.
    //   fatal: out, the stream cannot be parsed further (sticky until init).
    //   base: byte offset of the block in the caller's buffer (for record positions); -1 keeps the
    //     previous one.
    void decode_block(const uint8_t* data, uint32_t& length, RawMessage* records,
                      uint32_t& capacity, uint8_t& carry_nibbles, uint8_t& block_end,
                      uint8_t& end_of_trace, uint32_t& status, uint8_t& fatal, int32_t base);

    // Parses one message from data[start, end) into `out` (cleared first), skipping idle nibbles
    // and time counts before it. Returns true when a record was produced. `parity` is the nibble
    // parity at start on entry and that of the next item on return; `consumed` is the offset from
    // start of the byte holding the next item's first nibble after a record, else end - start.
    // `block_end` and `end_of_trace` are set when a block-end marker / the end-of-trace message is
    // read (the caller clears them). A nonzero `position_override` replaces the record's computed
    // stream position. An item that does not fit before end goes to the carry; a header syntax
    // error sets the fatal mark and sets out.msg_class to 227 without producing a record. Never
    // reads at or beyond end. `data` must hold end bytes; start <= end.
    bool parse_message(const uint8_t* data, uint32_t start, uint32_t end, RawMessage& out,
                       uint8_t& parity, uint32_t& consumed, uint8_t& block_end,
                       uint8_t& end_of_trace, uint32_t position_override);

    // Per-record fix-up, the parser's last step for every message record (not for skips, the end
    // of trace and FIFO overruns); it sees the complete record and may change value A and its
    // width. The base class does nothing.
    virtual void fix_up_message(RawMessage& record);

    // Fills the generation members and the definition rows. Called by init.
    virtual void build_message_definitions() = 0;

    // Returns true when the source number (0-31) is a program-trace unit of the generation.
    virtual bool is_program_trace_source(uint16_t source) const = 0;

    // Sets the group_opoint cells from the stream's two multiplexer register values; records
    // produced afterwards take their observation points from the cells. Called by init.
    virtual void apply_source_mux(uint32_t mux_first, uint32_t mux_second) = 0;

    // Read access for the message list, the raw-message text and tests.
    int32_t zept_version() const { return zept_version_; }
    uint8_t channel() const { return channel_; }
    uint32_t device_type() const { return device_type_; }
    uint8_t mini() const { return mini_; }
    uint32_t block_size() const { return block_size_; }
    const uint8_t* length_table() const { return length_table_; }
    uint8_t length_slack() const { return length_slack_; }
    uint8_t extended_counts() const { return extended_counts_; }
    const MessageDefinition* definitions() const { return definitions_; }
    const MessageDefinition& definition(uint32_t id) const { return definitions_[id & 0x3FF]; }
    const char* unit_name(uint32_t source) const { return unit_names_[source & 31]; }
    uint32_t time_acc() const { return time_acc_; }
    uint32_t missing_ref_count() const { return missing_ref_count_; }
    uint8_t fatal() const { return fatal_; }
    int32_t count() const { return count_; }
    uint32_t block_base() const { return block_base_; }
    uint32_t group_opoint(uint32_t cell) const {
        return cell < group_opoint_count_ ? group_opoint_[cell] : 0;
    }
    uint32_t carry_length() const { return carry_len_; }

protected:
    // Most group_opoint cells of a generation.
    static constexpr uint32_t max_group_opoint_cells = 8;

    // A decoder whose generation uses `cell_count` (at most max_group_opoint_cells) group_opoint
    // cells; `fixes_up_records` tells that the generation overrides fix_up_message (the parser
    // skips the call otherwise). Every other member starts at zero.
    explicit CZeptDecoder(uint32_t cell_count, bool fixes_up_records = false);

    // Sets the generation members and the rows from a constant table: block size (1024 for a mini
    // module of generations 1 and 2, else 4096), lengths, slack and definitions.
    void load_message_table(const MessageTable& table, uint32_t block_size);

    uint8_t* length_table_mut() { return length_table_; }
    MessageDefinition* definitions_mut() { return definitions_; }
    uint32_t* cells() { return group_opoint_; }

private:
    // What the parser needs of one definition row, in one place: the row's own widths, layout,
    // compression and slot, and the class, kind and observation point of its uncompressed row.
    struct RowPlan {
        uint8_t layout;       // payload layout of the row (0 none, 1 id-extension marker)
        uint8_t id_ext_bits;  // extension id bits announced by the row
        uint8_t value_a_width;
        uint8_t value_b_width;
        uint8_t data_width;
        uint8_t compress_mode;
        uint8_t msg_class;  // of the uncompressed row
        uint8_t msg_kind;   // of the uncompressed row
        uint8_t opoint;     // fixed observation point of the uncompressed row (0 with a cell)
        uint8_t cell;       // its group_opoint cell, or max_group_opoint_cells (always 0)
        uint16_t ref_slot;
        uint16_t payload_limit;  // largest payload in bits of layouts 2-7 (their error bound)
        uint8_t ext_mask;        // mask of the extension id bits the row announces (0 or 3)
        uint8_t common;          // as an 8-bit id: a message id (source not 0, row in use)
        // Set with the stream (channel and multiplexers):
        uint32_t
            record_word;  // the record's channel, class, kind and source as stored (bytes 8-11)
        uint32_t keep_a;  // ~0 when the record keeps value A, 0 when it drops it
        uint8_t size_mask_base;  // 0 when expanded data is cut to its access size, 16 when not
        // Expansion in compression modes 0 and 2: -1 where the field is taken from the slot.
        int8_t expand_a;
        int8_t expand_b;
        int8_t expand_data;
        int8_t expand_size;
        uint8_t kind;  // layout * 8 + variant (0 uncompressed, 1 + compression mode); 0 unused
        uint8_t spare[2];
    };
    static_assert(sizeof(RowPlan) == 32);

    // Derives the row plans from the definitions; called whenever the definitions change.
    void build_row_plans();
    // Sets what the row plans take from the stream set-up (channel, observation points); called
    // by init after the multiplexers are applied.
    void set_row_sources();

    struct RefSlot {
        uint64_t data;
        uint32_t value_b;
        uint32_t value_a;
        uint8_t size;
    };

    // Result of parsing one item.
    enum class Item : uint8_t {
        record,        // a record was produced
        time_count,    // (single-item mode) a time count was read, no record
        none,          // the data ended without a message
        carried,       // the item at the end does not fit; it went to the carry
        syntax_error,  // header syntax error; fatal set
        near_the_end   // (unchecked reads) too close to the end: parse this item with checked reads
    };

    // The parser's place in the bytes being decoded and the time it has accumulated.
    struct Cursor {
        const uint8_t* s;  // first byte of the range (data + start)
        uint32_t n;        // bytes in the range
        uint32_t p;        // byte offset of the next item from s
        uint32_t q;        // nibble parity of the next item
        uint32_t acc;      // time units not yet given to a record
        bool stop;         // the last record ends the run (block end, end of trace, error)
    };

    // Parses the next item at the cursor. `checked` reads treat bytes at or beyond the end as
    // zero; unchecked reads require 48 readable bytes from the item on. `position_base` is the
    // stream position of byte 0 of the range, or, with `fixed_position`, the record's position.
    template <bool single_item, bool checked>
    Item parse_item(Cursor& c, RawMessage& out, uint8_t& block_end, uint8_t& end_of_trace,
                    bool fixed_position, uint32_t position_base);

    // The common path: parses items from the cursor into out (up to last) while they are
    // messages of a fixed length whose fields decode without error and, when compressed, find
    // their reference, or time counts, and while the cursor is at least unchecked_margin bytes
    // from the end. Returns the place after the last record; the cursor stops at the first item
    // it does not take, with that item's time.
    __attribute__((noinline)) RawMessage* run_common(Cursor& c, RawMessage* out, RawMessage* last,
                                                     uint32_t position_base);

    // Parses the next item at the cursor with parse_item, whole-word reads while at least
    // unchecked_margin bytes remain, checked reads after. Kept out of line: the loop of parse_run
    // holds only the common path.
    __attribute__((noinline)) Item parse_other(Cursor& c, RawMessage& out, uint8_t& block_end,
                                               uint8_t& end_of_trace, uint32_t position_base);

    // Parses records from data[start, end) until the data ends, an item is carried, a block-end
    // marker or the end of trace is read, fatal is set, or `room` records were produced. Returns
    // the records produced; `start` and `parity` advance past what was parsed.
    uint32_t parse_run(const uint8_t* data, uint32_t& start, uint32_t end, uint32_t& parity,
                       RawMessage* records, uint32_t room, uint8_t& block_end,
                       uint8_t& end_of_trace);

    // Completes the carried item with the first bytes of the next block (`available` of them at
    // data). Returns true when it produced a record in `out`; `start` and `parity` tell where the
    // block's own items begin. An item that is still incomplete stays carried with the whole block.
    bool resume_carry(const uint8_t* data, uint32_t available, RawMessage& out, uint32_t& start,
                      uint32_t& parity, uint8_t& block_end, uint8_t& end_of_trace);

    // Field values of a message while it is parsed.
    struct Fields {
        uint32_t value_a;
        uint32_t value_b;
        uint64_t data;
        uint32_t size;
        uint32_t value_a_width;
    };

    // Reads the payload of `payload_bits` bits at `first_bit` of msg by the row's layout. Returns
    // 0, or the error id when the payload does not fit the layout. Only the first `own_bits` bits
    // of the payload lie inside the message (fewer than payload_bits when its length is not a
    // whole number of nibbles); bits beyond them read as zero.
    // `fixed_layout` is the row's layout when the caller knows it, 0 otherwise; `whole_nibbles`
    // tells that own_bits equals payload_bits.
    template <bool checked, uint32_t fixed_layout, bool whole_nibbles>
    uint16_t extract_payload(const uint8_t* msg, uint32_t avail, uint32_t first_bit,
                             uint32_t payload_bits, uint32_t own_bits, const RowPlan& row,
                             bool sized, Fields& f) const;
    // Keeps the fields of an uncompressed message in its reference slot.
    void store_reference(const Fields& f, const RowPlan& row);
    // Expands a compressed message against its reference slot; false when the slot holds no
    // reference (the miss is counted and marked).
    // `fixed_mode` is the row's compression mode when the caller knows it, 4 otherwise.
    template <uint32_t fixed_mode>
    bool expand_compressed(Fields& f, const RowPlan& row);
    // One message of the common path, of a row of the given layout and variant (0 uncompressed,
    // else compressed with compression mode variant - 1): payload, reference and record (with
    // the given time and stream position). Returns false, having changed nothing, when the
    // payload does not fit or the reference is missing.
    template <uint32_t layout, uint32_t variant>
    bool common_message(const uint8_t* at, uint32_t q, uint32_t w, uint32_t id, uint32_t length,
                        const RowPlan& row, uint32_t time, uint32_t position, RawMessage& out);
    void save_carry(const uint8_t* bytes, uint32_t count, uint32_t parity, uint32_t position);

    int32_t zept_version_ = 0;
    uint8_t channel_ = 0;
    uint32_t device_type_ = 0;
    uint8_t mini_ = 0;
    uint32_t block_size_ = 0;
    uint8_t length_table_[16] = {};
    uint8_t length_slack_ = 0;
    MessageDefinition definitions_[message_definition_count] = {};
    char unit_names_[32][16] = {};
    uint8_t extended_counts_ = 0;
    uint8_t drops_value_a_ = 0;  // before generation 3 only some sources keep value A
    uint8_t masks_data_ = 0;     // from generation 2 on expanded data is cut to its access size
    RawMessageLog* debug_stream_ = nullptr;
    uint32_t block_base_ = 0;
    uint8_t carry_[max_item_bytes] = {};
    uint8_t carry_len_ = 0;
    uint8_t carry_parity_ = 0;
    uint32_t carry_pos_ = 0;
    uint32_t time_acc_ = 0;
    uint32_t missing_ref_count_ = 0;
    uint8_t fatal_ = 0;
    uint8_t forgive_first_miss_ = 0;
    int32_t count_ = 0;
    bool fixes_up_records_ = false;
    // The generation's cells, then one cell that stays 0: rows with a fixed observation point
    // read it, so that a row's source is its cell's low byte ORed with its fixed point.
    uint32_t group_opoint_[max_group_opoint_cells + 1] = {};
    uint32_t group_opoint_count_ = 0;
    alignas(32) RowPlan row_plans_[message_definition_count] = {};
    uint8_t fixed_lengths_[16] =
        {};  // length_table_ for the codes of messages with a payload, else 0
    // By the 10 header bits after the length code: the message id, and the kind of its row for
    // the common path (0: not a message the common path takes).
    uint16_t header_ids_[1024] = {};
    uint8_t header_kinds_[1024] = {};
    RefSlot ref_slots_[message_definition_count] = {};
    uint32_t ref_valid_[message_definition_count] = {};
};

}  // namespace zept
