// A stream decodes to the same records whatever the block lengths it is given in: a message's
// fields come from its own nibbles only, never from the item after it, so it does not matter
// whether that item is in the same block, in the next one, or not there yet.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "decoding_fixture.h"

namespace zept::test {
namespace {

struct Outcome {
    Decoded decoded;
    uint32_t time_left = 0;
    uint32_t carried = 0;
};

Outcome decode_split(uint32_t device, const std::vector<uint8_t>& bytes,
                     const std::vector<uint32_t>& lengths) {
    auto d = make_decoder(device);
    Outcome out;
    out.decoded = decode_in_blocks(*d, bytes, lengths);
    out.time_left = d->time_acc();
    out.carried = d->carry_length();
    return out;
}

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string s;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof(b), "%02X ", v);
        s += b;
    }
    return s;
}

// Decodes `bytes` whole, then cut once at every place and twice at every pair of places, and
// expects the same outcome every time. Returns the whole outcome.
Outcome expect_split_independent(uint32_t device, const std::vector<uint8_t>& bytes, bool pairs) {
    const uint32_t n = static_cast<uint32_t>(bytes.size());
    const Outcome whole = decode_split(device, bytes, {n});
    auto compare = [&](const std::vector<uint32_t>& lengths, const std::string& cut) {
        const Outcome part = decode_split(device, bytes, lengths);
        const std::string context =
            "device " + std::to_string(device) + " bytes " + hex(bytes) + "cut " + cut;
        expect_same_records(part.decoded.records, whole.decoded.records, context);
        EXPECT_EQ(part.decoded.fatal, whole.decoded.fatal) << context;
        EXPECT_EQ(part.decoded.end_of_trace, whole.decoded.end_of_trace) << context;
        EXPECT_EQ(part.decoded.status, whole.decoded.status) << context;
        if (!whole.decoded.fatal && !whole.decoded.end_of_trace) {
            EXPECT_EQ(part.decoded.carry_nibbles, whole.decoded.carry_nibbles) << context;
            EXPECT_EQ(part.time_left, whole.time_left) << context;
        }
    };
    for (uint32_t a = 1; a < n && !::testing::Test::HasFailure(); ++a) {
        compare({a, n - a}, std::to_string(a));
        for (uint32_t b = a + 1; pairs && b < n && !::testing::Test::HasFailure(); ++b)
            compare({a, b - a, n - b}, std::to_string(a) + "," + std::to_string(b));
    }
    return whole;
}

const uint32_t all_devices[] = {qv1fx_id, qv2fx_id, qv3fx_id, qv3fx_a_step1_id};

TEST(BlockSplits, MalformedLengthsDecodeAlikeInEverySplit) {
    // An extended length below 8 (the id would lie after the message), one that is not a multiple
    // of 4 (the payload's last bits would), and a layout-11 message too short for its width and
    // size codes; each followed by a time count and the end of trace.
    // clang-format off
    const std::vector<std::vector<uint8_t>> repros = {
        {0x12, 0x08, 0x0E, 0xF0, 0xFF},
        {0xF0, 0x13, 0x0C, 0x00, 0x0E, 0xF0, 0xFF},
        {0xF0, 0x03, 0x0E, 0xF0, 0xFF},
        {0xF0, 0x07, 0xEC, 0xF0, 0xFF},
        {0xF0, 0x09, 0x41, 0xFE, 0xF0, 0xFF},
        {0xF0, 0x0B, 0x81, 0xFE, 0xF0, 0xFF},
    };
    // clang-format on
    for (uint32_t device : all_devices)
        for (const std::vector<uint8_t>& bytes : repros)
            expect_split_independent(device, bytes, true);
}

TEST(BlockSplits, BitsAfterAMessageReadAsZero) {
    // QV3Fx. The length byte 3 leaves no room for an id: the message is a skip, whatever follows.
    // The length byte 0x13 gives the IPA message 8 of its 11 payload bits: the 3 bits of the time
    // count after it are not part of value B. The layout-11 message of code 2 has 4 payload bits:
    // its size code is not taken from the time count after it.
    {
        const Outcome o = expect_split_independent(qv3fx_id, {0xF0, 0x03, 0x0E, 0xF0, 0xFF}, false);
        ASSERT_GE(o.decoded.records.size(), 1u);
        EXPECT_EQ(o.decoded.records[0].id, raw_id_skip);
        EXPECT_EQ(o.decoded.records[0].header, 0x03F);  // its three nibbles only
    }
    {
        const Outcome o =
            expect_split_independent(qv3fx_id, {0xF0, 0x13, 0x0C, 0x00, 0x0E, 0xF0, 0xFF}, false);
        ASSERT_GE(o.decoded.records.size(), 1u);
        EXPECT_EQ(o.decoded.records[0].id, 12);
        EXPECT_EQ(o.decoded.records[0].value_b, 0u);
    }
    {
        const Outcome o = expect_split_independent(qv3fx_id, {0x12, 0x08, 0x0E, 0xF0, 0xFF}, false);
        ASSERT_GE(o.decoded.records.size(), 1u);
        EXPECT_EQ(o.decoded.records[0].id, 129);
        EXPECT_EQ(o.decoded.records[0].size, 1);
    }
}

TEST(BlockSplits, RandomStreamsDecodeAlikeInEverySplit) {
    // Short random streams rich in headers of every kind, extended lengths of every value and
    // time counts, but without block-end markers (after one the rest of its block is skipped,
    // which does depend on where the block ends).
    std::mt19937 rng(12);
    for (uint32_t device : all_devices) {
        for (int round = 0; round < 150 && !::testing::Test::HasFailure(); ++round) {
            std::vector<uint8_t> nibbles;
            while (nibbles.size() < 56) {
                const uint32_t pick = rng() % 8;
                if (pick == 0) {
                    nibbles.push_back(0xE);
                } else if (pick == 1) {
                    const uint32_t len = rng() % 40;
                    nibbles.push_back(0xF);
                    nibbles.push_back(len & 15);
                    nibbles.push_back(len >> 4);
                } else {
                    nibbles.push_back(static_cast<uint8_t>(rng() % 16));
                }
            }
            std::vector<uint8_t> bytes(nibbles.size() / 2);
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<uint8_t>(nibbles[2 * i] | (nibbles[2 * i + 1] << 4));
            // Drop streams with a block-end marker (a skip id with bit 5 set).
            if (decode_whole(*make_decoder(device), bytes).block_end) continue;
            expect_split_independent(device, bytes, false);
        }
    }
}

}  // namespace
}  // namespace zept::test
