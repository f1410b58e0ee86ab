/*
 * Translates between the decoder's 40-byte message record and the module's value types by working
 * on a raw byte copy of the record at fixed offsets. fill_msg reads the area from byte 16 into
 * every kind-specific member at once, so several members take their values from the same bytes.
 * pack_msg goes the other way from a zero-filled buffer, writing the data member and then the
 * program-trace member over it, so the later writes win where they overlap. fill_msg_str copies
 * the text record field by field into owned strings.
 */
#include "message_conversion.h"

#include <cstring>

namespace zept_py {

namespace {

// Pins the record at 40 bytes, the size that every offset below assumes.
static_assert(sizeof(::zeptdl_msg_st) == 40, "message record");

// Reads a little-endian field of `T` at `offset` of the record (the platform's byte order).
template <class T>
T read_at(const uint8_t* bytes, size_t offset) {
    // memcpy reads at any offset without an alignment or aliasing requirement on the byte array.
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

template <class T>
void write_at(uint8_t* bytes, size_t offset, T value) {
    std::memcpy(bytes + offset, &value, sizeof value);
}

QString text_of(const char* text) { return text != nullptr ? QString::fromUtf8(text) : QString(); }

}  // namespace

void fill_msg(const ::zeptdl_msg_st& record, zeptdl_msg& msg) {
    // A byte copy lets every field be read by offset, whatever layout the record's declared
    // members have.
    uint8_t b[sizeof record];
    std::memcpy(b, &record, sizeof b);

    msg.time_r = read_at<int64_t>(b, 0);
    msg.index = read_at<uint32_t>(b, 8);
    msg.opoint = b[12];
    msg.msg_type = b[14];
    msg.res_dbg = b[15];

    // Overlapping views of the area: wide is bytes 16-23, low 16-19, second 20-23, third 24-27;
    // bytes 16-23 holding 1 then 2 as 32-bit words give low 1, second 2 and wide 0x200000001.
    const uint64_t wide = read_at<uint64_t>(b, 16);
    const uint32_t low = read_at<uint32_t>(b, 16);
    const uint32_t second = read_at<uint32_t>(b, 20);
    const uint32_t third = read_at<uint32_t>(b, 24);

    msg.mt_time.time = wide;
    // Byte 24 is also the low byte of third, so is_tsa and value_last_valid repeat it.
    msg.mt_time.is_tsa = b[24];

    msg.mt_status.value = low;
    msg.mt_status.value_last = second;
    msg.mt_status.value_last_valid = b[24];

    msg.mt_watch.watchpoints = low;
    msg.mt_watch.trigger_trace = b[20];
    msg.mt_watch.ifsd = b[21];

    msg.mt_counter.value = wide;
    msg.mt_counter.index = third;

    msg.mt_data.data = wide;
    msg.mt_data.addr = third;
    msg.mt_data.sideband = read_at<uint32_t>(b, 28);
    msg.mt_data.r_not_w = b[32];
    msg.mt_data.num_bytes = b[33];
    msg.mt_data.addr_valid = b[34];
    msg.mt_data.sideband_valid = b[35];

    msg.mt_ptu.subtype = b[16];
    msg.mt_ptu.start_of_trace = b[17];
    msg.mt_ptu.end_of_trace = b[18];
    msg.mt_ptu.mstp_sequence.first = second;
    msg.mt_ptu.mstp_sequence.last = third;
    msg.mt_ptu.mstp_cft_call.source = second;
    msg.mt_ptu.mstp_cft_call.target = third;
    msg.mt_ptu.mstp_cft_ret.source = second;
    msg.mt_ptu.mstp_cft_ret.target = third;
    msg.mt_ptu.mstp_cft_sample.sample = second;
}

::zeptdl_msg_st pack_msg(const zeptdl_msg& msg) {
    // The zero start leaves byte 13 and bytes 36-39 as 0.
    uint8_t b[sizeof(::zeptdl_msg_st)] = {};

    write_at<int64_t>(b, 0, msg.time_r);
    write_at<uint32_t>(b, 8, msg.index);
    b[12] = msg.opoint;
    b[14] = static_cast<uint8_t>(msg.msg_type & 0xFF);
    b[15] = msg.res_dbg;

    write_at<uint64_t>(b, 16, msg.mt_data.data);
    write_at<uint32_t>(b, 28, msg.mt_data.sideband);
    b[32] = msg.mt_data.r_not_w;
    b[33] = msg.mt_data.num_bytes;
    b[34] = msg.mt_data.addr_valid;
    b[35] = msg.mt_data.sideband_valid;

    // Written after the data member, so bytes 16-18 and 20-27 come from the program-trace member
    // and only byte 19 keeps a byte of data.
    b[16] = msg.mt_ptu.subtype;
    b[17] = msg.mt_ptu.start_of_trace;
    b[18] = msg.mt_ptu.end_of_trace;
    write_at<uint32_t>(b, 20, msg.mt_ptu.mstp_sequence.first);
    write_at<uint32_t>(b, 24, msg.mt_ptu.mstp_sequence.last);

    ::zeptdl_msg_st record;
    std::memcpy(&record, b, sizeof record);
    return record;
}

void fill_msg_str(const ::zeptdl_msg_str_st& record, zeptdl_msg_str& text) {
    text.index = record.index;
    text.time_a = text_of(record.time_a);
    text.time_r = text_of(record.time_r);
    text.ticks = text_of(record.ticks);
    text.opoint = text_of(record.opoint);
    text.origin = text_of(record.origin);
    text.operation = text_of(record.operation);
    text.addr = text_of(record.addr);
    text.data = text_of(record.data);
    text.trace_state = text_of(record.trace_state);
    text.symbol = text_of(record.symbol);
    text.symbol_offset = text_of(record.symbol_offset);
    text.comment = text_of(record.comment);
    text.stream_state = text_of(record.stream_state);
    text.cft = text_of(record.cft);
    text.tdr_msg = text_of(record.tdr_msg);
    text.tdr_addr = text_of(record.tdr_addr);
    text.tdr_len = text_of(record.tdr_len);
    text.tdr_msg_head = text_of(record.tdr_msg_head);
}

}  // namespace zept_py
