// The decoder object: set-up, block decoding, the carry across block seams, the capacity of a
// call and the most records a block can produce.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decoding_fixture.h"
#include "trace_decoding/trace_decoder_k3g.h"

namespace zept::test {
namespace {

// A generation-3 decoder that counts how often its definitions are built.
class CountingDecoder final : public CZeptDecoderK3g {
public:
    void build_message_definitions() override {
        ++builds;
        CZeptDecoderK3g::build_message_definitions();
    }
    int builds = 0;
};

class CountingLog final : public RawMessageLog {
public:
    void write_raw_row(const CZeptDecoder&, const RawMessage& record) override {
        ids.push_back(record.id);
    }
    std::vector<uint16_t> ids;
};

// One decode_block call.
struct Call {
    std::vector<RawMessage> records;
    uint32_t consumed = 0;
    uint8_t carry_nibbles = 0;
    uint8_t block_end = 0;
    uint8_t end_of_trace = 0;
    uint32_t status = 0;
    uint8_t fatal = 0;
};

Call decode(CZeptDecoder& d, const uint8_t* data, uint32_t length, int32_t base,
            uint32_t capacity = 0) {
    Call c;
    if (capacity == 0) capacity = CZeptDecoder::block_capacity(length);
    std::vector<RawMessage> room(capacity);
    uint32_t produced = capacity;
    c.consumed = length;
    d.decode_block(data, c.consumed, room.data(), produced, c.carry_nibbles, c.block_end,
                   c.end_of_trace, c.status, c.fatal, base);
    c.records.assign(room.begin(), room.begin() + produced);
    return c;
}

std::vector<uint8_t> nibble_bytes(const std::string& hex) {
    std::vector<uint8_t> out((hex.size() + 1) / 2, 0);
    for (std::size_t i = 0; i < hex.size(); ++i) {
        const uint8_t v = static_cast<uint8_t>(std::stoi(std::string(1, hex[i]), nullptr, 16));
        out[i / 2] = static_cast<uint8_t>(out[i / 2] | (v << (4 * (i & 1))));
    }
    return out;
}

TEST(DecoderObject, InitBuildsTheDefinitionsOnlyForANewDeviceOrMiniFlag) {
    CountingDecoder* d = new CountingDecoder;
    std::unique_ptr<CZeptDecoder> owner(d);
    d->init(0, qv3fx_id, 0, 0, 0, 1, nullptr);
    d->init(0, qv3fx_id, 0x08, 0, 0, 1, nullptr);
    EXPECT_EQ(d->builds, 1);
    EXPECT_EQ(d->group_opoint(k3g_cell_sel_tcx), 192u);  // the multiplexers are applied every time
    d->init(0, qv3fx_id, 0, 0, 1, 1, nullptr);
    EXPECT_EQ(d->builds, 2);
    d->init(0, 0x00225083, 0, 0, 1, 1, nullptr);
    EXPECT_EQ(d->builds, 3);
    // The first set-up builds the definitions even for the device id 0.
    CountingDecoder* z = new CountingDecoder;
    std::unique_ptr<CZeptDecoder> owner_z(z);
    z->init(0, 0, 0, 0, 0, 1, nullptr);
    EXPECT_EQ(z->builds, 1);
    EXPECT_STREQ(z->definition(12).name, "PTU_TCX.IPA");
}

TEST(DecoderObject, ExtendedCountsFromGenerationThreeExceptTheQv3FxA) {
    struct Case {
        uint32_t device;
        uint8_t extended;
    };
    const Case cases[] = {
        {qv3fx_id, 1},   {0x0021E083, 1}, {qv3fx_a_step1_id, 0},
        {0x2021E083, 1}, {qv2fx_id, 0},   {qv1fx_id, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(make_decoder(c.device)->extended_counts(), c.extended) << std::hex << c.device;
}

TEST(DecoderObject, InitClearsTheStreamState) {
    auto d = make_decoder(qv2fx_id);
    TdrEncoder enc(qv2fx_id);
    // Two compressed messages without reference (the first is forgiven), then an id without a
    // message: a syntax error.
    const std::vector<uint8_t> cut =
        encode(enc, "PTU_TCX.IPAc b=0x20\nPTU_TCX.IPAc b=0x20\nnibbles 2700\n");
    const Call first = decode(*d, cut.data(), static_cast<uint32_t>(cut.size()), 100);
    EXPECT_EQ(first.fatal, 1);
    EXPECT_EQ(d->missing_ref_count(), 1u);
    d->init(0, qv2fx_id, 0, 0, 0, 1, nullptr);
    EXPECT_EQ(d->fatal(), 0);
    EXPECT_EQ(d->missing_ref_count(), 0u);
    EXPECT_EQ(d->block_base(), 0u);
    EXPECT_EQ(d->count(), 0);
    EXPECT_EQ(d->time_acc(), 0u);
}

TEST(DecoderObject, MessageSplitBeforeTheSeamIsTheFirstRecordOfTheNextCall) {
    TdrEncoder enc(qv2fx_id);
    const std::vector<uint8_t> bytes =
        encode(enc, "idle 2\nPTU_TCX.IPA b=0x80000000\nidle 1\nPTU_TCX.IPI b=3\neot\n");
    auto whole = make_decoder(qv2fx_id);
    const Decoded expected = decode_whole(*whole, bytes);
    ASSERT_EQ(expected.records.size(), 3u);

    // The IPA takes bytes 1-6; the first block ends 3 bytes before the IPA does.
    auto d = make_decoder(qv2fx_id);
    const uint32_t split = 4;
    const Call a = decode(*d, bytes.data(), split, 0);
    EXPECT_TRUE(a.records.empty());
    EXPECT_EQ(a.consumed, split);
    EXPECT_EQ(a.carry_nibbles, 6);
    const Call b =
        decode(*d, bytes.data() + split, static_cast<uint32_t>(bytes.size() - split), split);
    ASSERT_EQ(b.records.size(), 3u);
    EXPECT_EQ(b.records[0].position, 0x0001);  // the IPA's first nibble, in the first block
    EXPECT_EQ(b.records[0].time_delta, 2u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(same_record(b.records[i], expected.records[i])) << i;
    EXPECT_EQ(b.carry_nibbles, 0);
}

TEST(DecoderObject, CarriedItemFromARunAtAnotherOffsetKeepsItsPosition) {
    // Streams of a container arrive in runs at unrelated offsets; a carried message keeps the
    // position where it began.
    TdrEncoder enc(qv3fx_id);
    const std::vector<uint8_t> bytes = encode(enc, "PTU_TCX.IPA b=0x12345678\nPTU_TCX.IPI b=1\n");
    auto d = make_decoder(qv3fx_id);
    const Call a = decode(*d, bytes.data(), 3, 0x1000);
    EXPECT_TRUE(a.records.empty());
    const Call b = decode(*d, bytes.data() + 3, static_cast<uint32_t>(bytes.size() - 3), 0x3000);
    ASSERT_EQ(b.records.size(), 2u);
    EXPECT_EQ(b.records[0].position, 0x1000);
    EXPECT_EQ(b.records[0].value_b, 0x12345678u);
    EXPECT_EQ(b.records[1].position & 0x7FFF, 0x3000 + (enc.items()[1].first_nibble / 2) - 3);
}

TEST(DecoderObject, ExtendedTimeCountAcrossTheSeam) {
    // Count 0x1234 with the extension bit (E,9,6,4,2), then an end of trace.
    struct Case {
        std::string first;   // nibbles of the first block
        std::string second;  // nibbles of the second block
        uint16_t position;   // of the end of trace: where the second block resumes
    };
    const Case cases[] = {
        {"00E964", "2FFF",
         0x8000 + 3},  // count begins 2 bytes before the end: resume at byte 0, parity 1
        {"00E9", "642FFF",
         0x8000 + 3},  // count begins 1 byte before the end: resume at byte 1, parity 1
    };
    for (const Case& c : cases) {
        auto d = make_decoder(qv3fx_id);
        const std::vector<uint8_t> a = nibble_bytes(c.first);
        const std::vector<uint8_t> b = nibble_bytes(c.second + "0");
        const Call ca = decode(*d, a.data(), static_cast<uint32_t>(a.size()), 0);
        EXPECT_TRUE(ca.records.empty());
        EXPECT_GT(ca.carry_nibbles, 0);
        const Call cb =
            decode(*d, b.data(), static_cast<uint32_t>(b.size()), static_cast<int32_t>(a.size()));
        ASSERT_EQ(cb.records.size(), 1u) << c.first;
        EXPECT_EQ(cb.records[0].id, raw_id_end_of_trace);
        EXPECT_EQ(cb.records[0].time_delta, 2u + 0x1234u) << c.first;
        EXPECT_EQ(cb.records[0].position, c.position) << c.first;
    }
}

TEST(DecoderObject, TheLongestMessagesCrossSeamsAtEveryPoint) {
    // An extended-length message of 244 bits beginning in a high nibble (33 bytes), and a data
    // message with 64-bit data, a 32-bit address and value A (longer than 16 bytes).
    struct Case {
        uint32_t device;
        std::string script;
    };
    const Case cases[] = {
        {qv2fx_id, "idle 1\nPTU_TCX.IPC b=0x80000001 d=0x80001000 len=244\neot\n"},
        {qv2fx_id, "DTU0_TCX.DTW a=0xABC b=0xFFFFFFF0 d=0xFEDCBA9876543210 size=8\neot\n"},
        {qv3fx_id,
         "idle 1\nDTU1_TCW.DTR a=0x7FFFF b=0xFFFFFFF0 d=0xFEDCBA9876543210 size=8\neot\n"},
        {qv1fx_id, "DTU0_SRI1.DTW a=0x3FF b=0xFFFFFFF0 d=0xFEDCBA9876543210 size=8\neot\n"},
    };
    for (const Case& c : cases) {
        TdrEncoder enc(c.device);
        const std::vector<uint8_t> bytes = encode(enc, c.script);
        auto whole = make_decoder(c.device, 0x01);
        const Decoded expected = decode_whole(*whole, bytes);
        ASSERT_EQ(expected.records.size(), 2u) << c.script;
        EXPECT_GT(bytes.size(), 16u);
        for (uint32_t split = 1; split < bytes.size(); ++split) {
            auto d = make_decoder(c.device, 0x01);
            const Decoded out =
                decode_in_blocks(*d, bytes, {split, static_cast<uint32_t>(bytes.size())});
            expect_same_records(out.records, expected.records,
                                c.script + " split at " + std::to_string(split));
        }
        // Blocks of one byte: the carry grows over many calls.
        auto d = make_decoder(c.device, 0x01);
        const Decoded out = decode_in_blocks(*d, bytes, {1});
        expect_same_records(out.records, expected.records, c.script + " in 1-byte blocks");
    }
}

TEST(DecoderObject, AnIncompleteMessageIsNeverCompletedWithInventedBytes) {
    TdrEncoder enc(qv2fx_id);
    const std::vector<uint8_t> bytes =
        encode(enc, "DTU0_TCX.DTW a=0xABC b=0xFFFFFFF0 d=0xFEDCBA9876543210 size=8\n");
    ASSERT_GT(bytes.size(), 12u);
    auto whole = make_decoder(qv2fx_id);
    const Decoded expected = decode_whole(*whole, bytes);
    ASSERT_EQ(expected.records.size(), 1u);

    auto d = make_decoder(qv2fx_id);
    const uint32_t first = static_cast<uint32_t>(bytes.size() - 3);
    Call c = decode(*d, bytes.data(), first, 0);
    EXPECT_TRUE(c.records.empty());
    // The next block is too short to complete the message: it stays carried, whole block taken.
    c = decode(*d, bytes.data() + first, 1, static_cast<int32_t>(first));
    EXPECT_TRUE(c.records.empty());
    EXPECT_EQ(c.consumed, 1u);
    EXPECT_EQ(c.carry_nibbles, 2 * (first + 1));
    c = decode(*d, bytes.data() + first + 1, 1, static_cast<int32_t>(first + 1));
    EXPECT_TRUE(c.records.empty());
    // An empty call changes nothing.
    c = decode(*d, nullptr, 0, -1);
    EXPECT_TRUE(c.records.empty());
    EXPECT_EQ(c.carry_nibbles, 2 * (first + 2));
    c = decode(*d, bytes.data() + first + 2, 1, static_cast<int32_t>(first + 2));
    ASSERT_EQ(c.records.size(), 1u);
    EXPECT_TRUE(same_record(c.records[0], expected.records[0])) << describe(c.records[0]);
    EXPECT_EQ(c.carry_nibbles, 0);
}

TEST(DecoderObject, TheCallThatFillsItsCapacityReportsNoRecords) {
    TdrEncoder enc(qv2fx_id);
    const std::vector<uint8_t> bytes =
        encode(enc, "PTU_TCX.IPI b=1\nPTU_TCX.IPI b=2\nPTU_TCX.IPI b=3\n");
    for (uint32_t capacity : {3u, 2u}) {
        auto d = make_decoder(qv2fx_id);
        const Call c = decode(*d, bytes.data(), static_cast<uint32_t>(bytes.size()), 0, capacity);
        EXPECT_TRUE(c.records.empty()) << capacity;
        EXPECT_EQ(c.status, CZeptDecoder::status_capacity_reached);
        EXPECT_EQ(d->count(), 0);
        // The bytes of the records that were parsed count as consumed (4 nibbles each).
        EXPECT_EQ(c.consumed, capacity == 3 ? 6u : 4u);
    }
    auto d = make_decoder(qv2fx_id);
    const Call c = decode(*d, bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 4);
    EXPECT_EQ(c.records.size(), 3u);
    EXPECT_EQ(c.status, 0u);

    // Without any place nothing is read.
    auto e = make_decoder(qv2fx_id);
    RawMessage none[1];
    uint32_t length = static_cast<uint32_t>(bytes.size());
    uint32_t capacity = 0;
    uint8_t carry = 0, block_end = 0, eot = 0, fatal = 0;
    uint32_t status = 0;
    e->decode_block(bytes.data(), length, none, capacity, carry, block_end, eot, status, fatal, 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(capacity, 0u);
    EXPECT_EQ(status, CZeptDecoder::status_capacity_reached);
}

TEST(DecoderObject, MaxRecordsForBlock) {
    struct Case {
        uint32_t length;
        uint32_t most;
    };
    const Case cases[] = {{0, 0}, {1, 1},      {2, 2},       {3, 2},
                          {4, 3}, {1024, 683}, {4096, 2731}, {992, 662}};
    for (const Case& c : cases)
        EXPECT_EQ(CZeptDecoder::max_records_for_block(c.length), c.most) << c.length;
    EXPECT_EQ(CZeptDecoder::block_capacity(4096), 2732u);
}

TEST(DecoderObject, ABlockOfShortestMessagesAfterACarryReachesTheMost) {
    // The previous block leaves "F1" carried; its message ends with the first nibble of the next
    // block, which is then filled with three-nibble messages.
    const uint32_t length = 4096;
    std::string hex = "0";
    while (hex.size() + 3 <= 2 * length) hex += "F10";
    hex.resize(2 * length, '0');
    const std::vector<uint8_t> block = nibble_bytes(hex);
    const std::vector<uint8_t> before = {0x1F};
    for (uint32_t capacity :
         {CZeptDecoder::block_capacity(length), CZeptDecoder::max_records_for_block(length)}) {
        auto d = make_decoder(qv2fx_id);
        decode(*d, before.data(), 1, 0);
        const Call c = decode(*d, block.data(), length, 1, capacity);
        if (capacity == CZeptDecoder::block_capacity(length)) {
            EXPECT_EQ(c.records.size(), CZeptDecoder::max_records_for_block(length));
            EXPECT_EQ(c.status, 0u);
        } else {
            EXPECT_TRUE(c.records.empty());
            EXPECT_EQ(c.status, CZeptDecoder::status_capacity_reached);
        }
    }
}

TEST(DecoderObject, BaseMinusOneKeepsThePreviousBase) {
    TdrEncoder enc(qv2fx_id);
    const std::vector<uint8_t> bytes = encode(enc, "PTU_TCX.IPI b=1\nidle 1\n");
    auto d = make_decoder(qv2fx_id);
    decode(*d, bytes.data(), static_cast<uint32_t>(bytes.size()), 0x200);
    const Call c = decode(*d, bytes.data(), static_cast<uint32_t>(bytes.size()), -1);
    ASSERT_EQ(c.records.size(), 1u);
    EXPECT_EQ(c.records[0].position, 0x200);
    EXPECT_EQ(d->block_base(), 0x200u);
}

TEST(DecoderObject, EveryRecordGoesToTheLogAndIsCounted) {
    CountingLog log;
    auto d = make_decoder_for_device(qv3fx_id, 0);
    d->init(1, qv3fx_id, 0, 0, 0, 1, &log);
    TdrEncoder enc(qv3fx_id);
    const std::vector<uint8_t> bytes =
        encode(enc, "PTU_TCX.IPI b=1\nfifo 3\nskip\nPTU_TCX.IPI b=2\neot\n");
    const Decoded out = decode_whole(*d, bytes);
    ASSERT_EQ(out.records.size(), 5u);
    EXPECT_EQ(log.ids, (std::vector<uint16_t>{76, 0x5003, 0, 76, 224}));
    EXPECT_EQ(d->count(), 5);
    for (const RawMessage& r : out.records) EXPECT_EQ(r.channel, 1);
}

TEST(DecoderObject, AfterTheEndOfTraceAResetStartsAfresh) {
    // The message list resets a decoder after an end of trace in FIFO mode and goes on with the
    // next block; references from before the reset are gone.
    TdrEncoder enc(qv2fx_id);
    const std::vector<uint8_t> bytes = encode(enc, "PTU_TCX.IPA b=0x1000\neot\n");
    TdrEncoder enc2(qv2fx_id);
    const std::vector<uint8_t> next = encode(enc2, "PTU_TCX.IPAc b=0x1004\n");
    auto d = make_decoder(qv2fx_id);
    const Call a = decode(*d, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
    EXPECT_EQ(a.end_of_trace, 1);
    d->reset_state();
    const Call b = decode(*d, next.data(), static_cast<uint32_t>(next.size()), 4096);
    ASSERT_EQ(b.records.size(), 1u);
    EXPECT_EQ(b.records[0].id, raw_id_missing_reference);
}

TEST(DecoderObject, AReusedDecoderDecodesLikeANewOne) {
    // The data-write message DTWD stores only data in the slot it shares with DTW; the compressed
    // DTW after it expands value B and value A against that slot as well. After a restart or a new
    // set-up they must be expanded against what a new decoder holds, not against the values an
    // earlier stream left in the slot.
    TdrEncoder first_enc(qv3fx_id);
    const std::vector<uint8_t> first =
        encode(first_enc, "DTU0_TCX.DTW a=0x10 b=0x12345678 d=0x99 size=1\n");
    TdrEncoder second_enc(qv3fx_id);
    const std::vector<uint8_t> second = encode(
        second_enc, "DTU0_TCX.DTWD d=0x11 size=1\nDTU0_TCX.DTWc a=0x4 b=0x40 d=0x22 size=1\n");
    auto fresh = make_decoder(qv3fx_id);
    const Decoded expected = decode_whole(*fresh, second);
    ASSERT_EQ(expected.records.size(), 2u);
    EXPECT_EQ(expected.records[1].value_b, 0x40u);
    for (int restart_by_init = 0; restart_by_init < 2; ++restart_by_init) {
        auto d = make_decoder(qv3fx_id);
        decode_whole(*d, first);
        if (restart_by_init)
            d->init(0, qv3fx_id, 0, 0, 0, 1, nullptr);
        else
            d->reset_state();
        const Decoded again = decode_whole(*d, second);
        expect_same_records(again.records, expected.records,
                            restart_by_init ? "after init" : "after reset_state");
    }
}

}  // namespace
}  // namespace zept::test
