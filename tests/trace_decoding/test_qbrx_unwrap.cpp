// Unwrapping full circular TDR buffers and the stream scanner it uses: hand-made buffers for the
// block decisions, and encoded trace that must decode to the same messages as the linear stream
// once the circular buffer is unwrapped.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "config_model/catalogue/device_catalogue.h"
#include "decoding_fixture.h"
#include "trace_decoding/buffer_unwrap.h"
#include "trace_decoding/tdr_scanner.h"

namespace zept::test {
namespace {

constexpr uint32_t k_block = 4096;

// Bytes of the end-of-trace message at parity 0 (nibbles F, F, F, then an idle nibble).
void put_end_of_trace(std::vector<uint8_t>& buf, uint32_t at) {
    buf[at] = 0xFF;
    buf[at + 1] = 0x0F;
}

// An extended-length message whose length byte (6) is no multiple of 4: undecodable for the
// scanner.
void put_bad_header(std::vector<uint8_t>& buf, uint32_t at) {
    buf[at] = 0x6F;
    buf[at + 1] = 0x00;
}

// A short message of header code 2 (12 bits after the header, 4 nibbles in all).
void put_message(std::vector<uint8_t>& buf, uint32_t at, uint8_t marker) {
    buf[at] = static_cast<uint8_t>(0x02 | (marker << 4));
    buf[at + 1] = static_cast<uint8_t>(0x10 | (marker >> 4));
}

// A buffer of `blocks` blocks, each starting with a message that names the block.
std::vector<uint8_t> marked_blocks(uint32_t blocks, uint32_t block = k_block) {
    std::vector<uint8_t> buf(blocks * block, 0);
    for (uint32_t b = 0; b < blocks; ++b)
        put_message(buf, b * block, static_cast<uint8_t>(0x10 + b));
    return buf;
}

TEST(TdrScanner, MessageLengthsByTable) {
    struct Case {
        uint32_t device;
        uint32_t word;
        uint8_t nibbles;
    };
    // clang-format off
    const Case cases[] = {
        {qv1fx_id, 0x1, 4},            // FIFO overrun
        {qv1fx_id, 0xFFF, 3},          // end of trace
        {qv1fx_id, 0x08F, 5},          // extended, L = 8
        {qv1fx_id, 0x06F, 0},          // extended, L not a multiple of 4
        {qv1fx_id, 0x00F, 0},          // extended, L = 0
        {qv1fx_id, 0xF5F, 0},          // extended, L = 245
        {qv1fx_id, 0xF4F, 64},         // extended, L = 244
        {qv1fx_id, 0x9, 14},           // 52 bits
        {qv2fx_id, 0x9, 15},           // 56 bits
        {qv3fx_id, 0x5, 7},            // 24 bits, as the decoder reads them
        {qv3fx_id, 0x9, 16},           // 60 bits
        {qv3fx_id, 0xC, 25},           // 96 bits
        {qv3fx_a_step1_id, 0x5, 7},      // 24 bits
        {qv2fx_a_step_id, 0xD, 28},
        {qv1fx_id, 0xE, 0},            // code 14 has no length
        {0x0BADBAD0, 0x2, 0},            // unknown device: no table
    };
    // clang-format on
    for (const Case& c : cases) {
        TdrScanner s;
        s.init(c.device);
        EXPECT_EQ(s.message_nibbles(c.word), c.nibbles) << std::hex << c.device << " " << c.word;
    }
}

// The length table the scanner walks by, for every id the catalogue knows, stepped silicon, the
// family ids and unknown ids: the tables are spelled out here, so that a changed table or a changed
// choice of table fails.
TEST(TdrScanner, LengthTableOfEveryId) {
    static constexpr uint8_t gen1[16] = {0,  0,  12, 16, 20, 24,  32, 40,
                                         44, 52, 64, 76, 88, 108, 0,  0};
    static constexpr uint8_t gen2[16] = {0,  0,  12, 16, 20, 24,  32, 40,
                                         44, 56, 64, 76, 92, 112, 0,  0};
    static constexpr uint8_t gen3[16] = {0,  0,  12, 16, 20, 24,  32, 40,
                                         48, 60, 68, 80, 96, 112, 0,  0};
    struct Case {
        uint32_t device;
        const uint8_t* lengths;  // null: no table
    };
    // clang-format off
    const Case cases[] = {
        {0x001E9083, gen1}, {0x001DA083, gen1}, {0x001E8083, gen1}, {0x00200083, gen1},
        {0x00201083, gen1}, {0x00202083, gen1},                      // QV1Fx .. QV1Ax
        {0x00205083, gen2}, {0x00215083, gen2}, {0x00206083, gen2}, {0x00207083, gen2},
        {0x00208083, gen2}, {0x00209083, gen2}, {0x0020A083, gen2}, {0x0020C083, gen2},
        {0x0020B083, gen2}, {0x0000DA9E, gen2},                      // QV2Fx .. QV2Ax, DAPE id
        {0x00225083, gen3}, {0x0021E083, gen3}, {0x0022B083, gen3}, {0x0021C083, gen3},
        {0x0021B083, gen3}, {0x0021A083, gen3}, {0x00226083, gen3}, {0x00219083, gen3},
        {0x3021E083, gen3}, {0x5022B083, gen3},  // stepped silicon
        {0x30205083, gen2}, {0x201E9083, gen1},
        {qv2fx_a_step_id, gen1},                                    // K1g module
        {device_type_qv3fx_a_step, gen2},                            // lengths of generation 2
        {zept_device_k1g_full, nullptr}, {zept_device_k1g_mini, nullptr},
        {zept_device_k2g_full, nullptr}, {zept_device_k2g_mini, nullptr},
        {zept_device_k3g, nullptr}, {zept_device_none, nullptr}, {0x00000000, nullptr},
        {0x0FFFFFFF, nullptr},
    };
    // clang-format on
    const std::vector<uint8_t> end = {0xFF, 0x0F, 0x00, 0x00};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.device);
        TdrScanner s;
        s.init(c.device);
        if (c.lengths == nullptr) {
            EXPECT_EQ(s.length_table(), nullptr);
            uint32_t pos = 0;
            EXPECT_FALSE(s.find_end(end.data(), static_cast<uint32_t>(end.size()), pos));
            continue;
        }
        ASSERT_NE(s.length_table(), nullptr);
        for (uint32_t code = 2; code < 15; ++code) {
            EXPECT_EQ(s.length_table()[code], c.lengths[code]) << "code " << code;
            const uint8_t nibbles = c.lengths[code] == 0 ? 0 : c.lengths[code] / 4 + 1;
            EXPECT_EQ(s.message_nibbles(code), nibbles) << "code " << code;
        }
    }
}

TEST(TdrScanner, FindsTheEndAfterIdleTimeCountsAndMessages) {
    // idle, time count 0xE 5 3, message code 2 (4 nibbles), then end of trace at parity 1.
    const std::vector<uint8_t> bytes = {0x00, 0x5E, 0x23, 0x01, 0xF0, 0xFF, 0x00};
    TdrScanner s;
    s.init(qv1fx_id);
    uint32_t pos = 0;
    ASSERT_TRUE(s.find_end(bytes.data(), static_cast<uint32_t>(bytes.size()), pos));
    EXPECT_EQ(pos, 4u);
    EXPECT_EQ(s.stop_offset(), -1);

    // Cut before the end: fewer than two bytes at the item end the scan without a stop offset.
    EXPECT_FALSE(s.find_end(bytes.data(), 5, pos));
    EXPECT_EQ(s.stop_offset(), -1);
    EXPECT_EQ(s.last_header(), 2);

    TdrScanner none;
    none.init(0x0BADBAD0);
    EXPECT_FALSE(none.find_end(bytes.data(), static_cast<uint32_t>(bytes.size()), pos));
    EXPECT_EQ(none.stop_offset(), -1);
}

// Time counts as the device's decoder reads them: generation 3 extends them (bit 0 of the first
// count nibble set: 15 bits, five nibbles in all), the QV3Fx A-step and the other generations do
// not. Nibbles E 1 0 2 0, then the end of trace: a 15-bit count, or an 8-bit count (E 1 0) and a
// message of code 2 (2 0 F F) followed by an extended header of length 0, which is undecodable.
TEST(TdrScanner, TimeCountsOfTheDevice) {
    const std::vector<uint8_t> bytes = {0x1E, 0x20, 0xF0, 0xFF, 0x00, 0x00};
    struct Case {
        uint32_t device;
        bool extended;
    };
    const Case cases[] = {
        {qv3fx_id, true},          {0x0021E083, true}, {0x00225083, true},
        {qv3fx_a_step1_id, false}, {qv1fx_id, false},  {qv2fx_id, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.device);
        TdrScanner s;
        s.init(c.device);
        uint32_t pos = 0;
        EXPECT_EQ(s.find_end(bytes.data(), static_cast<uint32_t>(bytes.size()), pos), c.extended);
        if (c.extended) {
            EXPECT_EQ(pos, 2u);
            EXPECT_EQ(s.stop_offset(), -1);
        } else {
            EXPECT_EQ(s.stop_offset(), 3);
        }
    }
}

TEST(TdrScanner, ScanMatchesMaskAndValue) {
    std::vector<uint8_t> bytes(64, 0);
    put_message(bytes, 10, 0xA5);
    put_message(bytes, 20, 0x5A);
    TdrScanner s;
    s.init(qv2fx_id);
    uint32_t pos = 0, word = 0;
    uint8_t nibbles = 0;
    ASSERT_TRUE(s.scan(bytes.data(), 64, 0xFFF, 0x5A2, pos, word, &nibbles));
    EXPECT_EQ(pos, 20u);
    EXPECT_EQ(word & 0xFFFF, 0x15A2u);
    EXPECT_EQ(nibbles, 4);
}

struct UnwrapCase {
    const char* label;
    uint32_t blocks;
    uint32_t end_block;               // block holding the end of trace, or ~0u for none
    uint32_t bad_block;               // block holding an undecodable header, or ~0u for none
    uint32_t later_end;               // another end of trace after the first one, or ~0u
    uint32_t want_size;               // in blocks
    std::vector<uint8_t> want_order;  // block markers after the call, for a rotation
};

TEST(UnwrapCircularBuffer, BlockDecisions) {
    const UnwrapCase cases[] = {
        {"end in the last block", 4, 3, ~0u, ~0u, 4, {0, 1, 2, 3}},
        {"end in block 1, clean tail: wrapped", 4, 1, ~0u, ~0u, 4, {2, 3, 0, 1}},
        {"end in block 0, clean tail: wrapped", 3, 0, ~0u, ~0u, 3, {1, 2, 0}},
        {"end in block 1, bad header after it: stale tail", 4, 1, 3, ~0u, 2, {0, 1}},
        {"end in block 1, another end after it: stale tail", 4, 1, ~0u, 2, 2, {0, 1}},
        {"no end, bad header in block 2", 4, ~0u, 2, ~0u, 3, {0, 1, 2}},
        {"no end, nothing bad", 4, ~0u, ~0u, ~0u, 4, {0, 1, 2, 3}},
    };
    for (const UnwrapCase& c : cases) {
        std::vector<uint8_t> buf = marked_blocks(c.blocks);
        if (c.end_block != ~0u) put_end_of_trace(buf, c.end_block * k_block + 100);
        if (c.bad_block != ~0u) put_bad_header(buf, c.bad_block * k_block + 200);
        if (c.later_end != ~0u) put_end_of_trace(buf, c.later_end * k_block + 300);
        uint32_t size = static_cast<uint32_t>(buf.size());
        unwrap_circular_buffer(find_device_descriptor(qv1fx_id), qv1fx_id, buf.data(), size);
        EXPECT_EQ(size, c.want_size * k_block) << c.label;
        for (uint32_t b = 0; b < c.want_order.size() && b * k_block < buf.size(); ++b)
            EXPECT_EQ(buf[b * k_block] >> 4 | (buf[b * k_block + 1] & 0xF) << 4,
                      0x10 + c.want_order[b])
                << c.label << ", block " << b;
    }
}

TEST(UnwrapCircularBuffer, MiniModulesUseKilobyteBlocksAndPartialBuffersRoundUp) {
    // QV1Fx mini module (0x320): blocks of 1024 bytes.
    std::vector<uint8_t> buf = marked_blocks(4, 1024);
    put_end_of_trace(buf, 1024 + 50);
    uint32_t size = static_cast<uint32_t>(buf.size());
    unwrap_circular_buffer(find_mini_device_descriptor(qv1fx_id), qv1fx_id, buf.data(), size);
    ASSERT_EQ(size, 4096u);
    EXPECT_EQ(buf[0] >> 4 | (buf[1] & 0xF) << 4, 0x12);

    // The same bytes on the full module are one block: nothing changes.
    std::vector<uint8_t> same = marked_blocks(4, 1024);
    put_end_of_trace(same, 1024 + 50);
    const std::vector<uint8_t> before = same;
    size = 4096;
    unwrap_circular_buffer(find_device_descriptor(qv1fx_id), qv1fx_id, same.data(), size);
    EXPECT_EQ(size, 4096u);
    EXPECT_EQ(same, before);

    // A bad header in the last, partial block does not make the buffer longer.
    std::vector<uint8_t> partial = marked_blocks(3);
    partial.resize(2 * k_block + 500);
    put_bad_header(partial, 2 * k_block + 100);
    size = static_cast<uint32_t>(partial.size());
    unwrap_circular_buffer(find_device_descriptor(qv1fx_id), qv1fx_id, partial.data(), size);
    EXPECT_EQ(size, 2 * k_block + 500);
}

// Random trace of a generation-1 or generation-2 device, whose first `split_blocks` blocks end at
// a message boundary and whose end of trace lies in its last block; `total_blocks` blocks in all.
std::vector<uint8_t> encode_linear_trace(TdrEncoder& enc, uint32_t split_blocks,
                                         uint32_t total_blocks, uint32_t block, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<uint16_t> ids;
    for (uint32_t id = 0; id < message_definition_count; ++id)
        if ((id & 0x20) == 0 && enc.tables().definition(id).layout >= 2 &&
            enc.tables().definition(id).name)
            ids.push_back(static_cast<uint16_t>(id));
    auto fill_until = [&](uint32_t nibbles) {
        while (enc.nibble_count() + 64 < nibbles) {
            TraceItem item;
            const uint32_t pick = static_cast<uint32_t>(rng() % 10);
            if (pick == 0) {
                item.kind = TraceItem::Kind::time_count;
                item.count = static_cast<uint32_t>(rng() % 300);
            } else {
                const uint16_t base = ids[rng() % ids.size()];
                const MessageDefinition& row = enc.tables().definition(base);
                item.id = static_cast<uint16_t>(rng() % 2 ? base + 0x20 : base);
                item.value_b = static_cast<uint32_t>(rng() & ((1ull << row.value_b_width) - 1));
                item.data = row.data_width > 0 ? (rng() & 0xFF) : 0;
                item.size = row.data_width > 0 ? 1 : 0;
            }
            enc.add(item);  // an item the message cannot carry is left out
        }
        TraceItem idle;
        idle.kind = TraceItem::Kind::idle;
        idle.count = nibbles - enc.nibble_count();
        enc.add(idle);
    };
    fill_until(split_blocks * block * 2);
    fill_until(total_blocks * block * 2 - 600);
    TraceItem end;
    end.kind = TraceItem::Kind::end_of_trace;
    enc.add(end);
    std::vector<uint8_t> bytes = enc.bytes();
    bytes.resize(total_blocks * block, 0);
    return bytes;
}

struct CircularCase {
    uint32_t device;
    uint8_t mini;
    uint32_t blocks;
    uint32_t split;  // blocks before the message boundary where the memory wrapped
};

TEST(UnwrapCircularBuffer, UnwrappedBufferDecodesToTheLinearMessages) {
    const CircularCase cases[] = {
        {qv1fx_id, 0, 4, 1},
        {qv1fx_id, 0, 5, 3},
        {qv2fx_id, 0, 4, 2},
        {qv2ex_id, 1, 6, 4},
    };
    for (const CircularCase& c : cases) {
        const DeviceDescriptor* d =
            c.mini ? find_mini_device_descriptor(c.device) : find_device_descriptor(c.device);
        const uint32_t block = circular_block_size(d);
        TdrEncoder enc(c.device, c.mini);
        const std::vector<uint8_t> linear =
            encode_linear_trace(enc, c.split, c.blocks, block, c.device + c.split);
        ASSERT_EQ(linear.size(), c.blocks * block);

        // The scanner walks the whole linear stream to its end without meeting an unknown header.
        TdrScanner scanner;
        scanner.init(d->device_type);
        uint32_t end = 0;
        ASSERT_TRUE(scanner.find_end(linear.data(), static_cast<uint32_t>(linear.size()), end));
        ASSERT_EQ(end / block, c.blocks - 1);

        // The memory wrapped at the boundary: it holds the blocks from the boundary on (the
        // end-of-trace block last among them), then the oldest blocks.
        std::vector<uint8_t> circular(linear.begin() + c.split * block, linear.end());
        circular.insert(circular.end(), linear.begin(), linear.begin() + c.split * block);
        ASSERT_NE(circular, linear);
        uint32_t size = static_cast<uint32_t>(circular.size());
        unwrap_circular_buffer(d, d->device_type, circular.data(), size);
        ASSERT_EQ(size, linear.size());
        EXPECT_EQ(circular, linear);

        auto dec_linear = make_decoder(c.device, 0, 0, c.mini);
        auto dec_unwrapped = make_decoder(c.device, 0, 0, c.mini);
        const Decoded a = decode_in_blocks(*dec_linear, linear, {block});
        const Decoded b = decode_in_blocks(*dec_unwrapped, circular, {block});
        EXPECT_EQ(a.fatal, 0);
        EXPECT_EQ(a.end_of_trace, 1);
        EXPECT_GT(a.records.size(), 50u);
        expect_same_records(b.records, a.records, "unwrapped");
        // And the linear decoding is what was encoded.
        std::vector<RawMessage> expected;
        for (const RawMessage& r : enc.expected_records())
            expected.push_back(complete_expected(*dec_linear, r));
        expect_same_records(a.records, expected, "linear");
    }
}

}  // namespace
}  // namespace zept::test
