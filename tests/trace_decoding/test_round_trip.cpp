// Random round trips: long random message sequences per decoder class are encoded, decoded as one
// buffer and in blocks of random sizes, and compared record for record with what was encoded.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decoding_fixture.h"

namespace zept::test {
namespace {

struct Stream {
    uint32_t device;
    uint8_t mini;
    uint32_t mux_first;
    uint32_t mux_second;
    uint8_t channel;
    const char* label;
};

// Multiplexer values that give every group of sources an observation point.
const Stream streams[] = {
    {qv1fx_id, 0, 0x00230107, 0, 0, "generation 1"},
    {qv1fx_id, 1, 0x00020000, 0, 0, "generation 1 mini module"},
    {qv2fx_id, 0, 0x14030201, 0, 0, "generation 2"},
    {qv2ex_id, 1, 0x14030201, 0x00000E42, 0, "generation 2 mini module"},
    {qv3fx_id, 0, 0x08080808, 0x1B, 0, "generation 3 channel 0"},
    {qv3fx_id, 0, 0x0F0D0C08, 0xC3, 1, "generation 3 channel 1"},
    {qv3fx_a_step1_id, 0, 0x0F0D0C08, 0xC3, 0, "QV3FxA"},
};

// Random value of at most `width` bits, biased towards short values so that every length code
// and width code is used.
uint64_t random_value(std::mt19937_64& rng, uint32_t width) {
    if (width == 0) return 0;
    const uint32_t bits = static_cast<uint32_t>(rng() % (width + 1));
    if (bits == 0) return 0;
    const uint64_t v = rng();
    return bits >= 64 ? v : (v & ((uint64_t{1} << bits) - 1));
}

// Adds a random message of the tables (or, now and then, another item) to the encoder.
void add_random_item(TdrEncoder& enc, std::mt19937_64& rng, const std::vector<uint16_t>& ids) {
    const uint32_t pick = static_cast<uint32_t>(rng() % 100);
    TraceItem item;
    if (pick < 6) {
        item.kind = TraceItem::Kind::idle;
        item.count = static_cast<uint32_t>(rng() % 6);
    } else if (pick < 10) {
        item.kind = TraceItem::Kind::time_count;
        item.count = static_cast<uint32_t>(rng() % 3 == 0 ? rng() % 70000 : rng() % 200);
    } else if (pick < 12) {
        item.kind = TraceItem::Kind::fifo_overrun;
        item.source = static_cast<uint8_t>(rng() % 32);
        item.count = static_cast<uint32_t>(rng() % 128);
    } else if (pick < 13) {
        item.kind = TraceItem::Kind::skip;
        if (rng() % 2) {
            item.length_code = 15;
            item.ext_length = static_cast<uint8_t>(8 + 4 * (rng() % 10));
        }
    } else {
        const uint16_t base = ids[rng() % ids.size()];
        const bool compressed = rng() % 3 != 0;
        const MessageDefinition& row = enc.tables().definition(base);
        item.id = static_cast<uint16_t>(compressed ? base + 0x20 : base);
        uint32_t a_width = row.value_a_width;
        if (row.layout == 8) a_width = 4;  // the width codes of value A allow 0 or 4 bits
        item.value_a = static_cast<uint32_t>(random_value(rng, a_width));
        item.value_b = static_cast<uint32_t>(random_value(rng, row.value_b_width));
        if (row.data_width > 0) {
            if (row.layout == 9) {
                item.data = random_value(rng, row.data_width);
            } else {
                const uint8_t sizes[] = {1, 2, 4, 8};
                const uint32_t max_index = row.data_width == 64 ? 4 : 3;
                item.size = sizes[rng() % max_index];
                item.data = random_value(rng, 8u * item.size);
            }
        }
    }
    std::string error;
    ASSERT_TRUE(enc.add(item, &error)) << error << " (id " << item.id << ")";
}

std::vector<uint16_t> message_ids(const CZeptDecoder& d) {
    std::vector<uint16_t> ids;
    for (uint32_t id = 0; id < message_definition_count; ++id) {
        if ((id & 0x20) == 0 && d.definition(id).layout >= 2 && d.definition(id).name != nullptr)
            ids.push_back(static_cast<uint16_t>(id));
    }
    return ids;
}

class RoundTrip : public ::testing::TestWithParam<Stream> {};

TEST_P(RoundTrip, RandomSequencesDecodeAlikeWholeAndInBlocks) {
    const Stream s = GetParam();
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        std::mt19937_64 rng(seed * 7919 + s.device);
        TdrEncoder enc(s.device, s.mini);
        const std::vector<uint16_t> ids = message_ids(enc.tables());
        ASSERT_FALSE(ids.empty());
        for (int i = 0; i < 6000; ++i) add_random_item(enc, rng, ids);
        TraceItem end;
        end.kind = TraceItem::Kind::end_of_trace;
        ASSERT_TRUE(enc.add(end));
        const std::vector<uint8_t> bytes = enc.bytes();

        auto whole_decoder = make_decoder(s.device, s.mux_first, s.mux_second, s.mini, s.channel);
        std::vector<RawMessage> expected;
        for (const RawMessage& r : enc.expected_records())
            expected.push_back(complete_expected(*whole_decoder, r));

        const Decoded whole = decode_whole(*whole_decoder, bytes);
        const std::string context = std::string(s.label) + ", seed " + std::to_string(seed);
        EXPECT_EQ(whole.fatal, 0) << context;
        EXPECT_EQ(whole.end_of_trace, 1) << context;
        expect_same_records(whole.records, expected, context + ", one buffer");

        // Blocks of random sizes, tiny ones included, so that every kind of item crosses seams.
        std::vector<uint32_t> lengths;
        for (uint32_t total = 0; total < bytes.size();) {
            const uint32_t len =
                static_cast<uint32_t>(rng() % 4 == 0 ? 1 + rng() % 3 : 1 + rng() % 200);
            lengths.push_back(len);
            total += len;
        }
        auto block_decoder = make_decoder(s.device, s.mux_first, s.mux_second, s.mini, s.channel);
        const Decoded blocks = decode_in_blocks(*block_decoder, bytes, lengths);
        EXPECT_EQ(blocks.fatal, 0) << context;
        EXPECT_EQ(blocks.status, whole.status) << context;
        expect_same_records(blocks.records, expected, context + ", blocks");

        // The message list's block size.
        auto list_decoder = make_decoder(s.device, s.mux_first, s.mux_second, s.mini, s.channel);
        const Decoded listed = decode_in_blocks(*list_decoder, bytes, {list_decoder->block_size()});
        expect_same_records(listed.records, expected, context + ", blocks of the block size");
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, RoundTrip, ::testing::ValuesIn(streams));

}  // namespace
}  // namespace zept::test
