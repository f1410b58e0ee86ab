// Helpers shared by the trace-decoding tests: decoding a buffer whole or in blocks, the finishing
// rules of value A that the encoder leaves to the tables, and record comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/trace_encoder/trace_encoder.h"
#include "trace_decoding/raw_message.h"
#include "trace_decoding/trace_decoder.h"
#include "tests/devices.h"

namespace zept::test {

using namespace zept_devices;

// The outcome of decoding a whole buffer.
struct Decoded {
    std::vector<RawMessage> records;
    uint8_t carry_nibbles = 0;  // of the last call
    uint8_t block_end = 0;      // of the last call
    uint8_t end_of_trace = 0;   // of the last call
    uint8_t fatal = 0;
    uint32_t status = 0;
    uint32_t consumed = 0;  // bytes consumed over all calls
};

// Decodes `bytes` with consecutive calls of the given block lengths (the last length repeats until
// the data is used up), each with base = the block's offset and the capacity the decoder
// recommends. Stops after an end of trace or a fatal error.
inline Decoded decode_in_blocks(CZeptDecoder& decoder, const std::vector<uint8_t>& bytes,
                                const std::vector<uint32_t>& lengths) {
    Decoded out;
    uint32_t offset = 0;
    std::size_t k = 0;
    while (offset < bytes.size() || (offset == 0 && bytes.empty())) {
        uint32_t len = lengths[k < lengths.size() ? k : lengths.size() - 1];
        ++k;
        if (len > bytes.size() - offset) len = static_cast<uint32_t>(bytes.size() - offset);
        std::vector<RawMessage> room(CZeptDecoder::block_capacity(len));
        uint32_t length = len;
        uint32_t capacity = static_cast<uint32_t>(room.size());
        decoder.decode_block(bytes.data() + offset, length, room.data(), capacity,
                             out.carry_nibbles, out.block_end, out.end_of_trace, out.status,
                             out.fatal, static_cast<int32_t>(offset));
        out.records.insert(out.records.end(), room.begin(), room.begin() + capacity);
        out.consumed += length;
        offset += len;
        if (out.end_of_trace || out.fatal || bytes.empty()) break;
    }
    return out;
}

// Decodes `bytes` in one call.
inline Decoded decode_whole(CZeptDecoder& decoder, const std::vector<uint8_t>& bytes) {
    return decode_in_blocks(decoder, bytes, {static_cast<uint32_t>(bytes.size())});
}

// Observation points whose records keep value A before generation 3.
inline bool keeps_value_a(uint8_t source) {
    return (source >= 144 && source <= 148) || (source >= 176 && source <= 178) || source == 191 ||
           (source >= 208 && source <= 223) || (source >= 240 && source <= 250);
}

// Completes an encoder's expected record with what the tables and the multiplexers decide: class,
// kind, source and channel, and the value-A rules (generations 1 and 2: only some sources keep
// value A; generation 3: its width follows the bus master in bits 1-5).
inline RawMessage complete_expected(const CZeptDecoder& decoder, RawMessage rec) {
    rec.channel = decoder.channel();
    auto source_of = [&](const MessageDefinition& row) {
        return static_cast<uint8_t>(row.opoint_cell >= 0 ? decoder.group_opoint(row.opoint_cell)
                                                         : row.opoint);
    };
    if (rec.id == raw_id_skip || rec.id == raw_id_end_of_trace) {
        rec.msg_class = raw_class_control;
        rec.msg_kind = rec.id == raw_id_skip ? raw_kind_skip : raw_kind_end_of_trace;
        rec.source = raw_source_control;
        return rec;
    }
    if ((rec.id & 0xF000) == raw_id_fifo_overrun) {
        const MessageDefinition& row = decoder.definition(rec.id & 31);
        rec.msg_class = row.msg_class;
        rec.msg_kind = decoder.is_program_trace_source(rec.id & 31) ? raw_kind_fifo_overrun_program
                                                                    : raw_kind_fifo_overrun_other;
        rec.source = source_of(row);
        return rec;
    }
    if (rec.id == raw_id_missing_reference) {
        rec.msg_class = raw_class_missing_reference;
    } else {
        const MessageDefinition& row = decoder.definition(rec.id & ~0x20u);
        rec.msg_class = row.msg_class;
        rec.msg_kind = row.msg_kind;
        rec.source = source_of(row);
        if (decoder.zept_version() < 0x500 && rec.value_a_width != 0 &&
            !keeps_value_a(rec.source)) {
            rec.value_a = 0;
            rec.value_a_width = 0;
        }
    }
    if (decoder.zept_version() >= 0x500 && rec.value_a_width != 0) {
        const uint32_t m = (rec.value_a >> 1) & 31;
        if (m == 8 || m == 9)
            rec.value_a_width = 19;
        else if (m == 12 || m == 13 || m == 14 || m == 15 || m == 20 || m == 25 || m == 26 ||
                 m == 27 || m == 29 || m == 30)
            rec.value_a_width = 13;
        else if (m > 6)
            rec.value_a_width = 0;
    }
    return rec;
}

// Text of a record for failure messages.
inline std::string describe(const RawMessage& r) {
    char text[200];
    std::snprintf(
        text, sizeof(text),
        "{id 0x%X size %u aw %u a 0x%X ch %u class %u kind %u src %u hdr 0x%04X pos 0x%04X "
        "dt %u b 0x%X d 0x%llX}",
        r.id, r.size, r.value_a_width, r.value_a, r.channel, r.msg_class, r.msg_kind, r.source,
        r.header, r.position, r.time_delta, r.value_b, static_cast<unsigned long long>(r.data));
    return text;
}

inline bool same_record(const RawMessage& a, const RawMessage& b) {
    return a.id == b.id && a.size == b.size && a.value_a_width == b.value_a_width &&
           a.value_a == b.value_a && a.channel == b.channel && a.msg_class == b.msg_class &&
           a.msg_kind == b.msg_kind && a.source == b.source && a.header == b.header &&
           a.position == b.position && a.time_delta == b.time_delta && a.value_b == b.value_b &&
           a.data == b.data;
}

// Expects two record lists to be equal, record for record; reports the first difference.
inline void expect_same_records(const std::vector<RawMessage>& actual,
                                const std::vector<RawMessage>& expected,
                                const std::string& context) {
    ASSERT_EQ(actual.size(), expected.size()) << context;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (!same_record(actual[i], expected[i])) {
            ADD_FAILURE() << context << ": record " << i << " is " << describe(actual[i])
                          << ", expected " << describe(expected[i]);
            return;
        }
    }
}

// A decoder initialised for the device with the given multiplexer values (heap: it is large).
inline std::unique_ptr<CZeptDecoder> make_decoder(uint32_t device, uint32_t mux_first = 0,
                                                  uint32_t mux_second = 0, uint8_t mini = 0,
                                                  uint8_t channel = 0) {
    std::unique_ptr<CZeptDecoder> d = make_decoder_for_device(device, mini);
    d->init(channel, device, mux_first, mux_second, mini, 1, nullptr);
    return d;
}

// Encodes a script for the device; fails the test on a script error.
inline std::vector<uint8_t> encode(TdrEncoder& enc, const std::string& script) {
    std::string error;
    EXPECT_TRUE(enc.add_script(script, &error)) << error;
    return enc.bytes();
}

}  // namespace zept::test

namespace zept::test {

// One message of a table of cases: a script line and the record it must decode to.
struct MessageCase {
    const char* line;
    uint16_t id;
    uint8_t msg_class;
    uint8_t msg_kind;
    uint8_t source;
    uint32_t value_a;
    uint8_t value_a_width;
    uint32_t value_b;
    uint64_t data;
    uint8_t size;
};

// Encodes the cases in order as one stream, decodes it with a decoder set up with the given
// multiplexer values and compares every record with its case.
inline void check_cases(uint32_t device, uint32_t mux_first, uint32_t mux_second, uint8_t channel,
                        const std::vector<MessageCase>& cases) {
    TdrEncoder enc(device);
    std::string script;
    for (const MessageCase& c : cases) script += std::string(c.line) + "\n";
    const std::vector<uint8_t> bytes = encode(enc, script);
    auto d = make_decoder(device, mux_first, mux_second, 0, channel);
    const Decoded out = decode_whole(*d, bytes);
    EXPECT_EQ(out.fatal, 0);
    ASSERT_EQ(out.records.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const MessageCase& c = cases[i];
        const RawMessage& r = out.records[i];
        SCOPED_TRACE(c.line);
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.msg_class, c.msg_class);
        EXPECT_EQ(r.msg_kind, c.msg_kind);
        EXPECT_EQ(r.source, c.source);
        EXPECT_EQ(r.value_a, c.value_a);
        EXPECT_EQ(r.value_a_width, c.value_a_width);
        EXPECT_EQ(r.value_b, c.value_b);
        EXPECT_EQ(r.data, c.data);
        EXPECT_EQ(r.size, c.size);
        EXPECT_EQ(r.channel, channel);
    }
}

// Every message of the tables, at the widest values its fields take, followed by its compressed
// twin with other values: each decodes to the record that was encoded.
inline void check_every_message(uint32_t device, uint32_t mux_first, uint32_t mux_second) {
    TdrEncoder enc(device);
    const CZeptDecoder& t = enc.tables();
    std::size_t messages = 0;
    for (uint32_t id = 0; id < message_definition_count; ++id) {
        const MessageDefinition& row = t.definition(id);
        if (row.layout < 2 || (id & 0x20) != 0) continue;
        ++messages;
        for (int twin = 0; twin < 2; ++twin) {
            TraceItem item;
            item.id = static_cast<uint16_t>(id + 32 * twin);
            const uint64_t pattern = twin ? 0x5A5A5A5A5A5A5A5Aull : ~uint64_t{0};
            auto widest = [&](uint32_t width) {
                return width >= 64 ? pattern : pattern & ((uint64_t{1} << width) - 1);
            };
            item.value_a = static_cast<uint32_t>(widest(row.layout == 8 ? 4 : row.value_a_width));
            item.value_b = static_cast<uint32_t>(widest(row.value_b_width));
            if (row.data_width > 0) {
                item.size = static_cast<uint8_t>(row.layout == 9 ? 0 : row.data_width / 8);
                item.data = widest(row.data_width);
            }
            std::string error;
            ASSERT_TRUE(enc.add(item, &error)) << (row.name ? row.name : "?") << ": " << error;
        }
    }
    EXPECT_GT(messages, 70u);
    const std::vector<uint8_t> bytes = enc.bytes();
    auto d = make_decoder(device, mux_first, mux_second);
    std::vector<RawMessage> expected;
    for (const RawMessage& r : enc.expected_records()) expected.push_back(complete_expected(*d, r));
    for (const RawMessage& r : expected)
        EXPECT_NE(r.id, raw_id_missing_reference);  // every twin follows its reference
    const Decoded out = decode_whole(*d, bytes);
    EXPECT_EQ(out.fatal, 0);
    EXPECT_EQ(out.status, 0u);
    expect_same_records(out.records, expected, "every message");
}

}  // namespace zept::test
