// The nibble-stream parser: idle nibbles, time counts, headers and their syntax errors, the
// special records, payload layouts and their errors, delta compression, positions and parities.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decoding_fixture.h"

namespace zept::test {
namespace {

// Hand-made stream: fields appended least significant bit first, nibbles low first in a byte.
class Bits {
public:
    Bits& put(uint64_t value, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            bits_.push_back(static_cast<uint8_t>(i < 64 ? (value >> i) & 1 : 0));
        return *this;
    }
    Bits& nibbles(const std::string& hex) {
        for (char c : hex) put(static_cast<uint64_t>(std::stoi(std::string(1, c), nullptr, 16)), 4);
        return *this;
    }
    // Pads to a whole nibble and returns the bytes (odd nibble counts end with an idle nibble).
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out((bits_.size() + 7) / 8, 0);
        for (std::size_t i = 0; i < bits_.size(); ++i)
            out[i / 8] = static_cast<uint8_t>(out[i / 8] | (bits_[i] << (i % 8)));
        return out;
    }

private:
    std::vector<uint8_t> bits_;
};

struct ParseResult {
    bool produced = false;
    RawMessage record{};
    uint8_t parity = 0;
    uint32_t consumed = 0;
    uint8_t block_end = 0;
    uint8_t end_of_trace = 0;
};

ParseResult parse(CZeptDecoder& d, const std::vector<uint8_t>& bytes, uint32_t start = 0,
                  uint8_t parity = 0, uint32_t position_override = 0) {
    ParseResult r;
    r.parity = parity;
    r.produced =
        d.parse_message(bytes.data(), start, static_cast<uint32_t>(bytes.size()), r.record,
                        r.parity, r.consumed, r.block_end, r.end_of_trace, position_override);
    return r;
}

TEST(StreamParser, IdleNibblesOnlyAddTime) {
    auto d = make_decoder(qv2fx_id);
    const std::vector<uint8_t> zeros(7, 0);
    ParseResult r = parse(*d, zeros);
    EXPECT_FALSE(r.produced);
    EXPECT_EQ(d->time_acc(), 14u);
    EXPECT_EQ(r.consumed, 7u);
    // Starting in the high nibble, the low nibble of the first byte is not read.
    auto e = make_decoder(qv2fx_id);
    const std::vector<uint8_t> bytes = {0x0F, 0x00};
    r = parse(*e, bytes, 0, 1);
    EXPECT_FALSE(r.produced);
    EXPECT_EQ(e->time_acc(), 3u);
}

struct TimeCountCase {
    uint32_t device;
    const char* nibbles;  // the time count, then an end-of-trace message to carry the time
    uint32_t expected;
};

TEST(StreamParser, TimeCountsAddTheirCountToTheNextRecord) {
    // clang-format off
    const TimeCountCase cases[] = {
        {qv2fx_id, "E53", 0x35},          // 8-bit count
        {qv2fx_id, "EFF", 0xFF},
        {qv1fx_id, "E000", 1},            // a zero count, then one idle nibble
        {qv3fx_id, "EA6", 0x35},          // extension bit clear: 7 bits from bit 5
        {qv3fx_id, "EEF", 0x7F},
        {qv3fx_id, "E9642", 0x1234},      // extension bit set: 15 bits from bit 5
        {qv3fx_id, "EFFFF", 0x7FFF},
        {qv3fx_a_step1_id, "E53", 0x35},    // the QV3FxA keeps 8-bit counts
        {qv3fx_id, "00E9642EA6", 2 + 0x1234 + 0x35},
    };
    // clang-format on
    for (const TimeCountCase& c : cases) {
        auto d = make_decoder(c.device);
        const std::vector<uint8_t> bytes = Bits().nibbles(std::string(c.nibbles) + "FFF").bytes();
        const Decoded out = decode_whole(*d, bytes);
        ASSERT_EQ(out.records.size(), 1u) << c.nibbles;
        EXPECT_EQ(out.records[0].id, raw_id_end_of_trace) << c.nibbles;
        EXPECT_EQ(out.records[0].time_delta, c.expected) << c.nibbles;
    }
}

TEST(StreamParser, ShortTimeCountAtTheEndIsCarried) {
    // Without extended counts E,5,3 is a whole count and the last nibble idle.
    auto k2 = make_decoder(qv2fx_id);
    const std::vector<uint8_t> bytes = {0x5E, 0x03};
    ParseResult r = parse(*k2, bytes);
    EXPECT_FALSE(r.produced);
    EXPECT_EQ(k2->time_acc(), 0x36u);
    EXPECT_EQ(r.consumed, 2u);
    // With extended counts bit 4 is set: a 15-bit count of five nibbles, which is not all here.
    auto k3 = make_decoder(qv3fx_id);
    r = parse(*k3, bytes);
    EXPECT_FALSE(r.produced);
    EXPECT_EQ(k3->time_acc(), 0u);
    EXPECT_EQ(r.consumed, 2u);
    EXPECT_EQ(k3->carry_length(), 2u);
}

TEST(StreamParser, EndOfTraceRecord) {
    auto d = make_decoder(qv1fx_id);
    const std::vector<uint8_t> bytes = Bits().nibbles("00FFF").bytes();
    ParseResult r = parse(*d, bytes);
    ASSERT_TRUE(r.produced);
    EXPECT_EQ(r.record.id, 224);
    EXPECT_EQ(r.record.msg_class, 16);
    EXPECT_EQ(r.record.msg_kind, 2);
    EXPECT_EQ(r.record.source, 16);
    EXPECT_EQ(r.record.time_delta, 2u);
    EXPECT_EQ(r.end_of_trace, 1);
    EXPECT_EQ(r.record.position, 0x0001);  // byte 1, low nibble
}

struct FifoCase {
    uint32_t device;
    uint8_t source;
    uint8_t kind;
};

TEST(StreamParser, FifoOverrunsOfProgramTraceUnitsHaveTheirOwnKind) {
    const FifoCase cases[] = {
        {qv1fx_id, 12, 241}, {qv1fx_id, 20, 241}, {qv1fx_id, 5, 254},  {qv1fx_id, 0, 254},
        {qv2fx_id, 5, 241},  {qv2fx_id, 12, 241}, {qv2fx_id, 30, 254}, {qv3fx_id, 30, 241},
        {qv3fx_id, 5, 241},  {qv3fx_id, 9, 254},
    };
    for (const FifoCase& c : cases) {
        auto d = make_decoder(c.device, 0x08080808);
        TdrEncoder enc(c.device);
        const std::vector<uint8_t> bytes =
            encode(enc, "fifo " + std::to_string(c.source) + " count=0x5A\n");
        ParseResult r = parse(*d, bytes);
        ASSERT_TRUE(r.produced);
        EXPECT_EQ(r.record.id, 0x5000 + c.source);
        EXPECT_EQ(r.record.msg_kind, c.kind) << int(c.source);
        EXPECT_EQ(r.record.value_a, 0x5Au);
        EXPECT_EQ(r.record.msg_class, d->definition(c.source).msg_class);
    }
}

TEST(StreamParser, FifoOverrunOfASourceWithoutMessagesHasNoObservationPoint) {
    // Generation 1, source 3 has no messages: its overrun (bytes 31 04) names no point, not the
    // point that the multiplexers give the first source group.
    auto k1g = make_decoder(qv1fx_id, 0x08080808);
    ParseResult r = parse(*k1g, {0x31, 0x04});
    ASSERT_TRUE(r.produced);
    EXPECT_EQ(r.record.id, 0x5003);
    EXPECT_EQ(r.record.value_a, 2u);
    EXPECT_EQ(r.record.source, 0);
    // Every generation: sources without any message row have no point; the others keep theirs.
    for (uint32_t device : {qv1fx_id, qv2fx_id, qv3fx_id, qv3fx_a_step1_id}) {
        auto d = make_decoder(device, 0x08080808, 0x08080808);
        uint32_t with_point = 0;
        for (uint8_t source = 1; source < 32; ++source) {
            bool has_rows = false;
            for (uint32_t type = 0; type < 32; ++type)
                has_rows = has_rows || d->definition(type * 32 + source).layout != layout_none;
            TdrEncoder enc(device);
            ParseResult o = parse(*d, encode(enc, "fifo " + std::to_string(source) + "\n"));
            ASSERT_TRUE(o.produced);
            if (!has_rows)
                EXPECT_EQ(o.record.source, 0) << "device " << device << " source " << int(source);
            else if (o.record.source != 0)
                ++with_point;
        }
        EXPECT_GT(with_point, 3u) << device;
    }
}

TEST(StreamParser, HeaderSyntaxErrorsProduceNoRecordAndStopDecoding) {
    const char* const streams[] = {
        "2300",  // 8-bit id 3: no message of generation 1 on source 3
        "F00",   // length byte 0
        "F5F",   // length byte 245
        "FEF",   // length byte 254
    };
    for (const char* nibbles : streams) {
        auto d = make_decoder(qv1fx_id);
        const std::vector<uint8_t> bytes =
            Bits().nibbles(std::string(nibbles) + "000000FFF").bytes();
        ParseResult r = parse(*d, bytes);
        EXPECT_FALSE(r.produced) << nibbles;
        EXPECT_EQ(r.record.msg_class, 227) << nibbles;
        EXPECT_EQ(d->fatal(), 1) << nibbles;

        // The block loop stops (also far from the end of the data) and later calls decode nothing
        // until init.
        auto far = make_decoder(qv1fx_id);
        std::vector<uint8_t> padded = bytes;
        padded.resize(bytes.size() + 64, 0);
        EXPECT_TRUE(decode_whole(*far, padded).records.empty()) << nibbles;
        EXPECT_EQ(far->fatal(), 1) << nibbles;
        auto e = make_decoder(qv1fx_id);
        Decoded out = decode_whole(*e, bytes);
        EXPECT_TRUE(out.records.empty());
        EXPECT_EQ(out.fatal, 1);
        out = decode_whole(*e, Bits().nibbles("FFF").bytes());
        EXPECT_TRUE(out.records.empty());
        EXPECT_EQ(out.fatal, 1);
        e->init(0, qv1fx_id, 0, 0, 0, 1, nullptr);
        out = decode_whole(*e, Bits().nibbles("FFF").bytes());
        EXPECT_EQ(out.records.size(), 1u);
        EXPECT_EQ(out.fatal, 0);
    }
}

TEST(StreamParser, SkipAndBlockEndMarkers) {
    auto d = make_decoder(qv2fx_id);
    // skip (id 0), skip of another type (id 64), block end (id 32), then a message that the block
    // no longer decodes.
    const std::vector<uint8_t> bytes = Bits()
                                           .nibbles(
                                               "2000"
                                               "2040"
                                               "2020"
                                               "FFF")
                                           .bytes();
    const Decoded out = decode_whole(*d, bytes);
    ASSERT_EQ(out.records.size(), 3u);
    for (const RawMessage& r : out.records) {
        EXPECT_EQ(r.id, 0);
        EXPECT_EQ(r.msg_class, 16);
        EXPECT_EQ(r.msg_kind, 1);
        EXPECT_EQ(r.source, 16);
    }
    EXPECT_EQ(out.block_end, 1);
    EXPECT_EQ(out.end_of_trace, 0);
    EXPECT_EQ(out.consumed, 6u);
}

TEST(StreamParser, MessageEndingAtTheEndIsProducedOneByteShortIsCarried) {
    TdrEncoder enc(qv2fx_id);
    const std::vector<uint8_t> bytes = encode(enc, "idle 1\nPTU_TCX.IPA b=0x12345678\n");
    ASSERT_EQ(enc.nibble_count() % 2, 0u);
    auto d = make_decoder(qv2fx_id);
    ParseResult r = parse(*d, bytes);
    EXPECT_TRUE(r.produced);
    EXPECT_EQ(r.record.value_b, 0x12345678u);
    EXPECT_EQ(r.consumed, bytes.size());
    EXPECT_EQ(r.parity, 0);

    auto e = make_decoder(qv2fx_id);
    const std::vector<uint8_t> short_bytes(bytes.begin(), bytes.end() - 1);
    r = parse(*e, short_bytes);
    EXPECT_FALSE(r.produced);
    EXPECT_EQ(r.consumed, short_bytes.size());
    EXPECT_EQ(e->carry_length(), short_bytes.size());
}

TEST(StreamParser, PositionsAndParities) {
    // One idle nibble moves the message into the high nibble; the message has an odd number of
    // nibbles, so the next one begins in the high nibble of the message's last byte.
    TdrEncoder enc(qv2fx_id);
    const std::vector<uint8_t> bytes =
        encode(enc, "idle 3\nPTU_TCX.IPI b=0x5A\nPTU_TCX.IPI b=0x11\n");
    ASSERT_EQ(enc.items()[1].nibbles, 5u);
    auto d = make_decoder(qv2fx_id);
    ParseResult r = parse(*d, bytes);
    ASSERT_TRUE(r.produced);
    EXPECT_EQ(r.record.position, 0x8001);
    EXPECT_EQ(r.record.time_delta, 3u);
    EXPECT_EQ(r.parity, 0);
    EXPECT_EQ(r.consumed, 4u);           // nibbles 3-7 are the message; the next begins at byte 4
    EXPECT_EQ(r.record.header, 0xA4C3);  // code 3, id 0x4C, the first value nibble
    r = parse(*d, bytes, r.consumed, r.parity);
    ASSERT_TRUE(r.produced);
    EXPECT_EQ(r.record.position, 0x0004);
    EXPECT_EQ(r.record.value_b, 0x11u);
    EXPECT_EQ(r.parity, 1);
    EXPECT_EQ(r.consumed, 2u);  // from start 4: the message ends in the low nibble of byte 6

    // A position override replaces the computed position, keeping the nibble bit.
    auto e = make_decoder(qv2fx_id);
    r = parse(*e, bytes, 0, 0, 0x1234);
    EXPECT_EQ(r.record.position, 0x9234);
}

TEST(StreamParser, PositionsWrapAt32KiB) {
    auto d = make_decoder(qv2fx_id);
    std::vector<uint8_t> bytes(0x8003, 0);
    bytes[0x8001] = 0xF0;  // end of trace in the high nibble of byte 0x8001
    bytes[0x8002] = 0xFF;
    const Decoded out = decode_whole(*d, bytes);
    ASSERT_EQ(out.records.size(), 1u);
    EXPECT_EQ(out.records[0].position, 0x8001);
}

TEST(StreamParser, CompressedMessageWithoutReference) {
    for (uint8_t forgive : {uint8_t{1}, uint8_t{0}}) {
        auto d = make_decoder_for_device(qv2fx_id, 0);
        d->init(0, qv2fx_id, 0x01, 0, 0, forgive, nullptr);
        TdrEncoder enc(qv2fx_id);
        const std::vector<uint8_t> bytes = encode(enc,
                                                  "PTU_TCX.IPAc b=0x10\n"  // no reference yet
                                                  "PTU_TCX.IPAc b=0x20\n"  // still none
                                                  "PTU_TCX.IPA b=0x80001000\n"
                                                  "PTU_TCX.IPAc b=0x80001040\n");
        const Decoded out = decode_whole(*d, bytes);
        ASSERT_EQ(out.records.size(), 4u);
        EXPECT_EQ(out.records[0].id, raw_id_missing_reference);
        EXPECT_EQ(out.records[0].msg_class, 225);
        EXPECT_EQ(out.records[0].msg_kind, 0);
        EXPECT_EQ(out.records[1].id, raw_id_missing_reference);
        EXPECT_EQ(out.records[3].id, 12 + 32);
        EXPECT_EQ(out.records[3].value_b, 0x80001040u);
        EXPECT_EQ(out.records[3].msg_class, 192);
        EXPECT_EQ(out.records[3].msg_kind, 49);
        EXPECT_EQ(out.records[3].source, 192);
        EXPECT_EQ(out.status, forgive ? 1u : 2u);
    }
}

TEST(StreamParser, ResetForgetsReferencesButKeepsFatalAndDefinitions) {
    auto d = make_decoder(qv3fx_id);
    TdrEncoder enc(qv3fx_id);
    const std::vector<uint8_t> first = encode(enc, "PTU_TCX.IPA b=0x100\n");
    decode_whole(*d, first);
    d->reset_state();
    TdrEncoder enc2(qv3fx_id);
    const Decoded out = decode_whole(*d, encode(enc2, "PTU_TCX.IPAc b=0x104\n"));
    ASSERT_EQ(out.records.size(), 1u);
    EXPECT_EQ(out.records[0].id, raw_id_missing_reference);
    EXPECT_EQ(out.status, 0u);  // the first miss of a slot after a reset is forgiven
}

struct ValueACase {
    uint32_t device;
    uint32_t mux_first;
    const char* message;
    uint32_t value_a;
    uint8_t width;
};

TEST(StreamParser, BeforeGenerationThreeOnlyBusSourcesKeepValueA) {
    const ValueACase cases[] = {
        // Generation 2: a CPU data-trace unit (source 192) loses value A, the SPB keeps it.
        {qv2fx_id, 0x01, "DTU0_TCX.DTA a=0x7 b=0x1000", 0, 0},
        {qv2fx_id, 0x01, "DTU_SPB.DTWA a=0x7 b=0x1000", 0x7, 12},
        {qv2fx_id, 0x01, "DTU_SPB.DTW a=0x7 b=0x1000 d=1 size=1", 0x7, 12},
        // SRI1 at the SRI side of core 2 (210) keeps it; the trace module's counter does not.
        {qv1fx_id, 0x02, "DTU0_SRI1.DTA a=0x3FF b=0x1000", 0x3FF, 10},
        {qv1fx_id, 0x02, "WTU_MCX.EVC a=3 b=9", 0, 0},
        // Generation 3 keeps value A of every source (its width follows the bus master).
        {qv3fx_id, 0x08, "DTU0_TCX.DTA a=0x4 b=0x1000", 0x4, 19},
        {qv3fx_id, 0x08, "WTU_MCX.EVC a=3 b=9", 3, 5},
    };
    for (const ValueACase& c : cases) {
        auto d = make_decoder(c.device, c.mux_first);
        TdrEncoder enc(c.device);
        const Decoded out = decode_whole(*d, encode(enc, std::string(c.message) + "\n"));
        ASSERT_EQ(out.records.size(), 1u) << c.message;
        EXPECT_EQ(out.records[0].value_a, c.value_a) << c.message;
        EXPECT_EQ(out.records[0].value_a_width, c.width) << c.message;
    }
}

struct PayloadCase {
    uint32_t device;
    uint32_t length;  // extended length byte
    uint32_t id8;     // 8-bit id
    int ext;          // the two extension bits, -1 when the id has none
    int width_code;   // first payload nibble (a width code), -1 for none
    uint16_t id;      // expected record id (an error id for errors)
    const char* label;
};

// An extended-length message: header, id, extension bits, width code, then zero bits up to the
// message's last whole nibble.
std::vector<uint8_t> extended_message(const PayloadCase& c) {
    Bits b;
    b.put(0xF, 4).put(c.length, 8).put(c.id8, 8);
    uint32_t used = 8;
    if (c.ext >= 0) {
        b.put(static_cast<uint64_t>(c.ext), 2);
        used += 2;
    }
    if (c.width_code >= 0) {
        b.put(static_cast<uint64_t>(c.width_code), 4);
        used += 4;
    }
    const uint32_t body = (c.length / 4) * 4;
    if (body > used) b.put(0, body - used);
    b.nibbles("FFF");
    return b.bytes();
}

TEST(StreamParser, PayloadsThatDoNotFitTheirLayoutAreErrorRecords) {
    const PayloadCase cases[] = {
        // DST of generation 3: 18 bits + 20 slack; of the QV3FxA 15 + 20.
        {qv3fx_id, 46, 8, -1, -1, 8, "K3g DST 38 bits"},
        {qv3fx_id, 47, 8, -1, -1, raw_id_payload_error, "K3g DST 39 bits"},
        {qv3fx_a_step1_id, 43, 8, -1, -1, 8, "QV3FxA DST 35 bits"},
        {qv3fx_a_step1_id, 44, 8, -1, -1, raw_id_payload_error, "QV3FxA DST 36 bits"},
        // Layout 3 (generation 1 DTU_SPB.DTWA, 8-bit id 69 with extension 1): A 10 + B 32 + 6.
        {qv1fx_id, 58, 69, 1, -1, 325, "layout 3 at its limit"},
        {qv1fx_id, 59, 69, 1, -1, raw_id_payload_error, "layout 3 too long"},
        // Layout 4 (generation 2 DTU0_TCX.DTA, 8-bit id 73): A 12 + B 32 + 19 = 63.
        {qv2fx_id, 73, 73, 0, -1, 73, "layout 4 at its limit"},
        {qv2fx_id, 74, 73, 0, -1, raw_id_payload_error, "layout 4 too long"},
        // Layout 5 (generation 2 DTU0_TCX.DTWD, id 9): D 64 + 19.
        {qv2fx_id, 91, 9, -1, -1, 9, "layout 5 at its limit"},
        {qv2fx_id, 92, 9, -1, -1, raw_id_payload_error, "layout 5 too long"},
        // Layout 6 (generation 1 DTU_SPB.DTWD, id 5): D 32 + 6.
        {qv1fx_id, 46, 5, -1, -1, 5, "layout 6 at its limit"},
        {qv1fx_id, 47, 5, -1, -1, raw_id_payload_error, "layout 6 too long"},
        // Layout 7 (generation 2 PTU_TCX.IPE, id 140): at least 4 bits, at most B 8 + 4.
        {qv2fx_id, 11, 140, -1, -1, raw_id_payload_error, "layout 7 too short"},
        {qv2fx_id, 12, 140, -1, -1, 140, "layout 7 at its shortest"},
        {qv2fx_id, 20, 140, -1, -1, 140, "layout 7 at its limit"},
        {qv2fx_id, 21, 140, -1, -1, raw_id_payload_error, "layout 7 too long"},
        // Layout 8 (generation 2 WTU_MCX.EVC, id 143): a width code above A (5 bits) is an error.
        {qv2fx_id, 24, 143, -1, 1, 143, "layout 8 width 4"},
        {qv2fx_id, 24, 143, -1, 2, raw_id_payload_error, "layout 8 width 8"},
        // Layout 9 (generation 2 PTU_TCX.IPC, 8-bit id 204, extension 0): a width above D (32).
        {qv2fx_id, 54, 204, 0, 8, 204, "layout 9 width 32"},
        {qv2fx_id, 58, 204, 0, 9, raw_id_payload_error, "layout 9 width 36"},
        {qv2fx_id, 12, 204, 0, -1, raw_id_payload_error, "layout 9 shorter than a width code"},
        // Layout 10 (generation 1 DTU0_TCX.DTW, id 137): a width above the payload.
        {qv1fx_id, 24, 137, -1, 3, 137, "layout 10 width 12 in 16 bits"},
        {qv1fx_id, 24, 137, -1, 5, raw_id_payload_error, "layout 10 width 20 in 16 bits"},
        // Layout 11 (generation 2 DTU_SPB.DTW, id 151, D 32): the field may end 2 bits past the
        // payload, no further; a width above D is an error.
        {qv2fx_id, 24, 151, -1, 3, 151, "layout 11 e = n_p + 2"},
        {qv2fx_id, 24, 151, -1, 4, raw_id_payload_error, "layout 11 e beyond n_p + 2"},
        {qv2fx_id, 64, 151, -1, 9, raw_id_payload_error, "layout 11 width 36"},
        // Layout 12 (generation 1 DTU0_SRI1.DTW, id 153): the data field beyond the payload.
        {qv1fx_id, 24, 153, -1, 3, 153, "layout 12 e = n_p"},
        {qv1fx_id, 24, 153, -1, 4, raw_id_payload_error, "layout 12 e beyond n_p"},
        // Generation 1 id 69 with extension 0 is the id-extension marker itself, no message.
        {qv1fx_id, 16, 69, 0, -1, raw_id_layout_error, "marker with payload"},
    };
    for (const PayloadCase& c : cases) {
        // Once as the last bytes of the data, once far from its end (the parser reads whole words
        // there).
        for (uint32_t padding : {0u, 64u}) {
            std::vector<uint8_t> bytes = extended_message(c);
            bytes.resize(bytes.size() + padding, 0);
            auto d = make_decoder(c.device, 0x01);
            const Decoded out = decode_whole(*d, bytes);
            ASSERT_FALSE(out.records.empty()) << c.label;
            const RawMessage& r = out.records[0];
            EXPECT_EQ(r.id, c.id) << c.label;
            const bool error = c.id == raw_id_payload_error || c.id == raw_id_layout_error;
            if (error) {
                EXPECT_EQ(r.msg_class, 227) << c.label;
                EXPECT_EQ(r.value_a | r.value_b | r.data, 0u) << c.label;
                EXPECT_EQ(out.fatal, 1) << c.label;
                EXPECT_EQ(out.records.size(), 1u)
                    << c.label;  // decoding stops after the error record
            } else {
                EXPECT_NE(r.msg_class, 227) << c.label;
                EXPECT_EQ(out.fatal, 0) << c.label;
                EXPECT_EQ(out.records.size(), 2u) << c.label;
            }
        }
    }
}

TEST(StreamParser, ReadsNeverPassTheEnd) {
    // Every prefix of a stream of long messages: decoding a prefix reads only its bytes (checked
    // by the sanitizers with an exactly sized heap copy) and never produces a record that the
    // whole stream does not have.
    TdrEncoder enc(qv2fx_id);
    const std::vector<uint8_t> bytes =
        encode(enc,
               "DTU0_TCX.DTW a=0xFFF b=0xFFFFFFFF d=0xFFFFFFFFFFFFFFFF size=8\n"
               "PTU_TCX.IPC b=0x80000000 d=0x80001234\n"
               "DTU0_TCX.DTWD d=0x123456789 size=8\n");
    auto whole_decoder = make_decoder(qv2fx_id);
    const Decoded whole = decode_whole(*whole_decoder, bytes);
    ASSERT_EQ(whole.records.size(), 3u);
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        auto d = make_decoder(qv2fx_id);
        std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
        prefix.shrink_to_fit();
        const Decoded part = decode_whole(*d, prefix);
        ASSERT_LE(part.records.size(), whole.records.size());
        for (std::size_t i = 0; i < part.records.size(); ++i)
            EXPECT_TRUE(same_record(part.records[i], whole.records[i]))
                << n << " bytes, record " << i;
    }
}

TEST(StreamParser, WholeWordAndCheckedReadsAgreeOnEveryIdAndLength) {
    // Far from the end of the data the parser reads whole words and decodes the payload in one
    // pass for every layout; near the end it reads byte by byte. Every 8-bit id with each of its
    // extension values, at every fixed length, with random payloads, must decode alike both ways,
    // errors and missing references included. A compressed id is preceded by its uncompressed twin
    // in most cases, so that it finds a reference.
    struct Device {
        uint32_t id;
        uint32_t mux_first;
        uint32_t mux_second;
    };
    const Device devices[] = {{qv1fx_id, 0x02, 0},
                              {qv2fx_id, 0x01, 0},
                              {qv3fx_id, 0x08, 0x5},
                              {qv3fx_a_step1_id, 0x08, 0}};
    std::mt19937_64 rng(77);
    for (const Device& dev : devices) {
        auto d = make_decoder(dev.id, dev.mux_first, dev.mux_second);
        const uint8_t* lengths = d->length_table();
        auto message = [&](Bits& b, uint32_t code, uint32_t id8, uint32_t ext, uint32_t ext_bits) {
            b.put(code, 4).put(id8, 8).put(ext, ext_bits);
            // Random payload; the first nibble (a width code in the variable layouts) mostly a
            // valid one.
            int32_t left = static_cast<int32_t>(lengths[code]) - 8 - static_cast<int32_t>(ext_bits);
            bool first = true;
            while (left > 0) {
                const uint32_t n = left < 64 ? static_cast<uint32_t>(left) : 64;
                uint64_t v = rng();
                if (first && rng() % 4 != 0) v = (v & ~uint64_t{15}) | (rng() % 13);
                first = false;
                b.put(v, n);
                left -= static_cast<int32_t>(n);
            }
        };
        std::size_t compared = 0;
        for (uint32_t id8 = 1; id8 < 256; ++id8) {
            if ((id8 & 31) == 0) continue;
            const uint32_t ext_bits = d->definition(id8).id_ext_bits;
            if (d->definition(id8).layout == layout_none) continue;
            for (uint32_t ext = 0; ext < (1u << ext_bits); ++ext) {
                for (uint32_t code = 2; code < 14; ++code) {
                    if (lengths[code] <= 10) continue;
                    for (int rep = 0; rep < 3; ++rep) {
                        Bits b;
                        if (rng() % 2) b.nibbles("0");  // start in the high nibble of a byte
                        if ((id8 & 0x20) != 0 && rep != 0)
                            message(b, code, id8 & ~0x20u, ext, ext_bits);
                        message(b, code, id8, ext, ext_bits);
                        const std::vector<uint8_t> near_end = b.bytes();
                        std::vector<uint8_t> far_from_end = near_end;
                        far_from_end.resize(near_end.size() + 64, 0);
                        d->init(0, dev.id, dev.mux_first, dev.mux_second, 0, 0, nullptr);
                        const Decoded checked = decode_whole(*d, near_end);
                        d->init(0, dev.id, dev.mux_first, dev.mux_second, 0, 0, nullptr);
                        const Decoded whole_words = decode_whole(*d, far_from_end);
                        const std::string context =
                            "device " + std::to_string(dev.id) + " id8 " + std::to_string(id8) +
                            " ext " + std::to_string(ext) + " code " + std::to_string(code);
                        expect_same_records(whole_words.records, checked.records, context);
                        ASSERT_EQ(whole_words.fatal, checked.fatal) << context;
                        ASSERT_EQ(whole_words.status, checked.status) << context;
                        ++compared;
                    }
                    if (::testing::Test::HasFailure()) return;
                }
            }
        }
        EXPECT_GT(compared, 3000u);
    }
}

}  // namespace
}  // namespace zept::test
