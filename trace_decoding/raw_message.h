// The raw record of one decoded trace message, as the trace decoders write it into the message
// list's record array, and the special ids, classes and kinds that the decoders give it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zept {

// One parsed trace message. The decoder fills every field; a field the message does not carry is 0.
struct RawMessage {
    uint16_t id;            // message id (10 bits), or one of the special ids below
    uint8_t size;           // byte size of `data` (1, 2, 4, 8; 0 when the layout does not set it)
    uint8_t value_a_width;  // width in bits of `value_a` (0: the record carries no value A)
    uint32_t value_a;       // value A; the 7-bit count of a FIFO-overrun record
    uint8_t channel;        // trace stream (0 or 1) of the decoder that produced the record
    uint8_t msg_class;      // class (raw_class_* or the definition row's class)
    uint8_t msg_kind;       // kind (raw_kind_* or the definition row's kind)
    uint8_t source;         // observation point (zctrl_opoint_et value)
    uint16_t header;        // the first 16 bits of the message, from its first nibble on
    uint16_t
        position;  // bits 0-14: byte offset of the first nibble (mod 0x8000); bit 15: high nibble
    uint32_t time_delta;  // idle nibbles and time counts accumulated since the previous record
    uint32_t value_b;     // value B (address, instruction pointer, status or counter value)
    uint64_t data;        // data value
};
static_assert(sizeof(RawMessage) == 32, "RawMessage is a 32-byte record");
static_assert(offsetof(RawMessage, size) == 2);
static_assert(offsetof(RawMessage, value_a_width) == 3);
static_assert(offsetof(RawMessage, value_a) == 4);
static_assert(offsetof(RawMessage, channel) == 8);
static_assert(offsetof(RawMessage, msg_class) == 9);
static_assert(offsetof(RawMessage, msg_kind) == 10);
static_assert(offsetof(RawMessage, source) == 11);
static_assert(offsetof(RawMessage, header) == 12);
static_assert(offsetof(RawMessage, position) == 14);
static_assert(offsetof(RawMessage, time_delta) == 16);
static_assert(offsetof(RawMessage, value_b) == 20);
static_assert(offsetof(RawMessage, data) == 24);

// Special message ids.
inline constexpr uint16_t raw_id_skip = 0;               // skip message (and block-end marker)
inline constexpr uint16_t raw_id_end_of_trace = 224;     // end-of-trace message
inline constexpr uint16_t raw_id_fifo_overrun = 0x5000;  // + source number: FIFO overrun
inline constexpr uint16_t raw_id_missing_reference =
    0xE00C;                                               // compressed message without reference
inline constexpr uint16_t raw_id_header_error = 0xE0F0;   // header syntax error (never in a record)
inline constexpr uint16_t raw_id_layout_error = 0xE0F1;   // payload but no payload layout
inline constexpr uint16_t raw_id_payload_error = 0xE0F2;  // payload does not fit the layout

// Record classes the decoders set themselves.
inline constexpr uint8_t raw_class_control = 16;
inline constexpr uint8_t raw_class_missing_reference = 225;
inline constexpr uint8_t raw_class_error = 227;

// Record classes of the definition rows that post-processing tells apart.
inline constexpr uint8_t raw_class_time = 17;    // time unit: time stamps, watchpoints
inline constexpr uint8_t raw_class_bus_a = 160;  // bus observation blocks
inline constexpr uint8_t raw_class_bus_b = 176;
inline constexpr uint8_t raw_class_cpu = 192;         // program trace and status of a core
inline constexpr uint8_t raw_class_cpu_data_0 = 193;  // data trace of a core
inline constexpr uint8_t raw_class_cpu_data_1 = 194;

// Record kinds the decoders (and the message list) set themselves.
inline constexpr uint8_t raw_kind_skip = 1;
inline constexpr uint8_t raw_kind_end_of_trace = 2;
inline constexpr uint8_t raw_kind_restart = 12;  // inserted by the message list on a restart
inline constexpr uint8_t raw_kind_fifo_overrun_program = 241;
inline constexpr uint8_t raw_kind_fifo_overrun_other = 254;

// Record kinds of the definition rows that post-processing tells apart: the program-trace kinds of
// a core (49 to 53, in this order) and its status message.
inline constexpr uint8_t raw_kind_ip = 49;            // instruction pointer
inline constexpr uint8_t raw_kind_ip_call = 50;       // instruction pointer of a call
inline constexpr uint8_t raw_kind_ip_end = 51;        // instruction pointer at the end of trace
inline constexpr uint8_t raw_kind_ip_increment = 52;  // instruction-pointer increment
inline constexpr uint8_t raw_kind_ip_return = 53;     // instruction pointer of a return
inline constexpr uint8_t raw_kind_status = 176;       // core status

// Record kinds of the time unit's time stamps.
inline constexpr uint8_t raw_kind_time_tsa = 17;    // TSA time stamp
inline constexpr uint8_t raw_kind_time_stamp = 18;  // time stamp, a 32-bit tick count in value B

// Record kinds of the data accesses of a bus or a core: bit 2 tells a read (132 to 135) from a
// write (129 to 131); 136 is an address whose data follows in a data-only record.
inline constexpr uint8_t raw_kind_write_address = 129;  // write, address only
inline constexpr uint8_t raw_kind_write_data = 130;     // write, data only
inline constexpr uint8_t raw_kind_write = 131;          // write with address and data
inline constexpr uint8_t raw_kind_read_first = 132;     // first read kind; no message gives it
inline constexpr uint8_t raw_kind_read_address = 133;   // read, address only
inline constexpr uint8_t raw_kind_read_data = 134;      // read, data only
inline constexpr uint8_t raw_kind_read = 135;           // read with address and data
inline constexpr uint8_t raw_kind_address_only = 136;   // address of an access, direction unknown

// Record kinds of watch messages (value B: a watchpoint number or a mask of watchpoints) and of
// event counters (value A: the counter, value B: its value).
inline constexpr uint8_t raw_kind_watch_number = 160;
inline constexpr uint8_t raw_kind_watch_mask = 161;
inline constexpr uint8_t raw_kind_counter = 168;

// The view of the exported message record that a record kind fills.
enum class RawRecordView : uint8_t {
    other,                 // none: reported as an error message of another kind
    ignore,                // skip record
    end_of_trace,          // end of trace
    restart,               // restart after a gap
    time,                  // time stamp
    program,               // program trace of a core (raw_kind_ip to raw_kind_ip_return)
    data,                  // data access (raw_kind_write_address to raw_kind_read, but 132)
    pair,                  // address-only access, completed by a later data-only record
    watch,                 // watchpoints
    counter,               // event counter
    status,                // status of a unit or a core
    fifo_overrun_program,  // FIFO overrun of a program-trace unit
    fifo_overrun_other,    // FIFO overrun of any other unit
};

// Returns the view of the exported message record that records of `kind` fill.
constexpr RawRecordView raw_record_view(uint8_t kind) {
    switch (kind) {
        case raw_kind_skip: return RawRecordView::ignore;
        case raw_kind_end_of_trace: return RawRecordView::end_of_trace;
        case raw_kind_restart: return RawRecordView::restart;
        case raw_kind_time_tsa:
        case raw_kind_time_stamp: return RawRecordView::time;
        case raw_kind_ip:
        case raw_kind_ip_call:
        case raw_kind_ip_end:
        case raw_kind_ip_increment:
        case raw_kind_ip_return: return RawRecordView::program;
        case raw_kind_write_address:
        case raw_kind_write_data:
        case raw_kind_write:
        case raw_kind_read_address:
        case raw_kind_read_data:
        case raw_kind_read: return RawRecordView::data;
        case raw_kind_address_only: return RawRecordView::pair;
        case raw_kind_watch_number:
        case raw_kind_watch_mask: return RawRecordView::watch;
        case raw_kind_counter: return RawRecordView::counter;
        case raw_kind_status: return RawRecordView::status;
        case raw_kind_fifo_overrun_program: return RawRecordView::fifo_overrun_program;
        case raw_kind_fifo_overrun_other: return RawRecordView::fifo_overrun_other;
        default: return RawRecordView::other;
    }
}

// Whether records of a data-access kind carry an address in value B (all but the data-only kinds).
constexpr bool raw_kind_has_address(uint8_t kind) {
    return kind == raw_kind_write_address || kind == raw_kind_write ||
           kind == raw_kind_read_address || kind == raw_kind_read || kind == raw_kind_address_only;
}

// Whether records of a data-access kind carry data (all but the address-only kinds).
constexpr bool raw_kind_has_data(uint8_t kind) {
    return kind == raw_kind_write_data || kind == raw_kind_write || kind == raw_kind_read_data ||
           kind == raw_kind_read;
}

// Observation point of the control records (skip, end of trace, restart): the trace module itself.
inline constexpr uint8_t raw_source_control = 16;

}  // namespace zept
