// QBRX containers end to end: encoded generation-3 trace is packed or interleaved into blocks,
// possibly wrapped as a full circular trace memory, checked and rotated, and decoded run by run of
// frames the way the message list reads containers; the records must be those of the linear
// stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "decoding_fixture.h"
#include "tools/trace_encoder/qbrx_encoder.h"
#include "trace_decoding/qbrx_container.h"

namespace zept::test {
namespace {

// The channel 0 and channel 1 decoders differ in these two values and in the last argument passed
// to make_decoder.
constexpr uint32_t k_mux0_first = 0x08080808, k_mux0_second = 0x1B;
constexpr uint32_t k_mux1_first = 0x0F0D0C08, k_mux1_second = 0xC3;

std::unique_ptr<CZeptDecoder> channel_decoder(uint32_t device, uint8_t channel) {
    // Channel 0 gets the first pair of values; any other channel value gets the second.
    return channel == 0 ? make_decoder(device, k_mux0_first, k_mux0_second, 0, 0)
                        : make_decoder(device, k_mux1_first, k_mux1_second, 0, 1);
}

// Records of both streams of a container, decoded run by run.
struct RunDecoded {
    std::vector<RawMessage> records[2];
    // Set once a run of the stream reports end of trace; later runs of that stream are skipped.
    bool ended[2] = {false, false};
    // Fatal value from the last decode call; a nonzero value stops the walk over frames and
    // blocks.
    uint8_t fatal = 0;
    // Counts restart frames seen only while the stream was already running.
    uint32_t restarts[2] = {0, 0};
};

// Walks the frames of every block with qbrx_next_frame_run and gives each run of stream s to the
// decoder of channel s: runs of a stream before its first start frame and after its end of trace
// are skipped, a restart frame of a running stream resets its decoder.
RunDecoded decode_runs(const std::vector<uint8_t>& blocks, uint32_t count,
                       CZeptDecoder* decoders[2]) {
    RunDecoded out;
    bool started[2] = {false, false};
    // Each block is walked by itself: frame starts again at 0 in every block, since its tags cover
    // only that block.
    for (uint32_t b = 0; b < count && !out.fatal; ++b) {
        const uint8_t* block = blocks.data() + static_cast<size_t>(b) * qbrx_block_size;
        uint32_t frame = 0, length = 0;
        uint8_t s = 0, start = 0, restart = 0;
        while (!out.fatal &&
               qbrx_next_frame_run(block + qbrx_tags_offset, frame, length, s, start, restart)) {
            // The run's first frame is kept before frame moves past the run for the next search.
            const uint32_t first = frame;
            frame += length;
            // Streams numbered above 1 are not decoded.
            if (s > 1 || out.ended[s]) continue;
            // A restart frame of a running stream resets its decoder before the run is decoded;
            // the run itself is then decoded as a new start.
            if (restart && started[s]) {
                ++out.restarts[s];
                decoders[s]->reset_state();
            }
            if (!started[s] && !start) continue;
            started[s] = true;
            // capacity goes in as the room available, 497 records, and comes back as the number
            // decoded, which decides how many are kept below.
            std::vector<RawMessage> room(497);
            uint32_t bytes = length * qbrx_frame_size;
            uint32_t capacity = static_cast<uint32_t>(room.size());
            uint8_t carry = 0, block_end = 0, eot = 0, fatal = 0;
            uint32_t status = 0;
            // The byte offset of the run within the whole container is passed to the decoder as
            // the position of the data.
            const uint32_t base = b * qbrx_block_size + first * qbrx_frame_size;
            decoders[s]->decode_block(block + first * qbrx_frame_size, bytes, room.data(), capacity,
                                      carry, block_end, eot, status, fatal,
                                      static_cast<int32_t>(base));
            out.records[s].insert(out.records[s].end(), room.begin(), room.begin() + capacity);
            if (eot) out.ended[s] = true;
            // Overwritten by each run; the loop conditions end the walk after a fatal run.
            out.fatal = fatal;
        }
    }
    return out;
}

// Random generation-3 trace of about `bytes` bytes ending with the end of trace.
std::vector<uint8_t> encode_trace(TdrEncoder& enc, uint32_t bytes, uint64_t seed) {
    // Seeded, so each device and seed always gives the same trace.
    std::mt19937_64 rng(seed);
    std::vector<uint16_t> ids;
    // Candidate messages are those without bit 0x20, with a layout of at least 2 and a name; bit
    // 0x20 is added at random below.
    for (uint32_t id = 0; id < message_definition_count; ++id)
        if ((id & 0x20) == 0 && enc.tables().definition(id).layout >= 2 &&
            enc.tables().definition(id).name)
            ids.push_back(static_cast<uint16_t>(id));
    // nibble_count counts nibbles, so the loop runs until about bytes bytes are encoded.
    while (enc.nibble_count() < 2 * bytes) {
        TraceItem item;
        // Out of 12 picks, one is a time count, one is idle, and ten are messages.
        const uint32_t pick = static_cast<uint32_t>(rng() % 12);
        if (pick == 0) {
            item.kind = TraceItem::Kind::time_count;
            item.count = static_cast<uint32_t>(rng() % 40000);
        } else if (pick == 1) {
            item.kind = TraceItem::Kind::idle;
            item.count = static_cast<uint32_t>(rng() % 5);
        } else {
            const uint16_t base = ids[rng() % ids.size()];
            const MessageDefinition& row = enc.tables().definition(base);
            item.id = static_cast<uint16_t>(rng() % 2 ? base + 0x20 : base);
            // value_b is drawn within the width of the message's value_b field.
            item.value_b = static_cast<uint32_t>(rng() & ((1ull << row.value_b_width) - 1));
            if (row.data_width > 0) {
                item.size = 4;
                item.data = rng() & 0xFFFFFFFF;
            }
        }
        enc.add(item);  // an item the message cannot carry is left out
    }
    TraceItem end;
    end.kind = TraceItem::Kind::end_of_trace;
    // Ending with end of trace lets decoders report that the stream ended.
    enc.add(end);
    return enc.bytes();
}

// Expects the records to be the reference records apart from the stream position.
void expect_same_but_position(const std::vector<RawMessage>& actual,
                              std::vector<RawMessage> reference, const std::string& context) {
    ASSERT_EQ(actual.size(), reference.size()) << context;
    // reference is a copy, so setting its positions to the actual ones leaves every other field to
    // be compared.
    for (size_t i = 0; i < reference.size(); ++i) reference[i].position = actual[i].position;
    expect_same_records(actual, reference, context);
}

// Position a linear stream position has once the stream is packed from block 0 on.
uint16_t packed_position(uint16_t linear) {
    // Bit 15 of a position is kept as it is; the low 15 bits are a byte offset in the linear
    // stream.
    const uint32_t offset = linear & 0x7FFF;
    // Each block holds qbrx_frame_area stream bytes but takes qbrx_block_size container bytes, so
    // an offset of qbrx_frame_area + 5 becomes qbrx_block_size + 5; the result is cut back to 15
    // bits.
    const uint32_t packed = offset / qbrx_frame_area * qbrx_block_size + offset % qbrx_frame_area;
    return static_cast<uint16_t>((packed & 0x7FFF) | (linear & 0x8000));
}

class QbrxDecode : public ::testing::TestWithParam<uint32_t> {};

TEST_P(QbrxDecode, PackedLinearTraceDecodesToTheLinearRecords) {
    // The parameter is a device id, used for the encoder, the decoders and the descriptor.
    const uint32_t device = GetParam();
    TdrEncoder enc(device);
    const std::vector<uint8_t> linear =
        encode_trace(enc, 24000, device);  // container stays below 32 KB
    auto reference_decoder = channel_decoder(device, 0);
    const Decoded reference = decode_whole(*reference_decoder, linear);
    ASSERT_EQ(reference.fatal, 0);
    ASSERT_EQ(reference.end_of_trace, 1);
    ASSERT_GT(reference.records.size(), 1000u);

    // This time the packer is given the device's descriptor.
    const uint32_t n = qbrx_packed_block_count(static_cast<uint32_t>(linear.size()));
    std::vector<uint8_t> blocks(n * qbrx_block_size);
    uint16_t seq = 0;
    ASSERT_TRUE(pack_tdr_into_qbrx(find_device_descriptor(device), 0, linear.data(),
                                   static_cast<uint32_t>(linear.size()), blocks.data(), n, seq));
    uint32_t run = 0;
    // Packed from sequence 0 the blocks have no cut, so no wrap is found and the run covers all n
    // blocks.
    EXPECT_FALSE(qbrx_find_wrap(blocks.data(), n, run));
    EXPECT_EQ(run, n);

    auto d0 = channel_decoder(device, 0);
    auto d1 = channel_decoder(device, 1);
    CZeptDecoder* decoders[2] = {d0.get(), d1.get()};
    const RunDecoded got = decode_runs(blocks, n, decoders);
    EXPECT_EQ(got.fatal, 0);
    EXPECT_TRUE(got.ended[0]);
    // Nothing is packed for stream 1.
    EXPECT_TRUE(got.records[1].empty());

    std::vector<RawMessage> want = reference.records;
    // Packing moves the data, so reference positions are mapped to where the bytes sit in the
    // container.
    for (RawMessage& r : want) r.position = packed_position(r.position);
    expect_same_records(got.records[0], want, "packed");
}

TEST_P(QbrxDecode, FullCircularContainerRotatesToTheLinearRecords) {
    const uint32_t device = GetParam();
    TdrEncoder enc(device);
    const std::vector<uint8_t> linear = encode_trace(enc, 20000, device + 1);
    const uint32_t n = qbrx_packed_block_count(static_cast<uint32_t>(linear.size()));
    std::vector<uint8_t> blocks(n * qbrx_block_size);
    uint16_t seq = 0xFFF0;  // the sequence numbers also wrap at 16 bits
    // The packer writes from the index given by seq, so the array must hold 0xFFF0 blocks before
    // the n that are kept.
    std::vector<uint8_t> big((0xFFF0 + n) * static_cast<size_t>(qbrx_block_size));
    ASSERT_TRUE(pack_tdr_into_qbrx(nullptr, 0, linear.data(), static_cast<uint32_t>(linear.size()),
                                   big.data(), 0xFFF0 + n, seq));
    // Only the n packed blocks are kept; their sequence numbers pass through 0xFFFF to 0.
    blocks.assign(big.begin() + 0xFFF0 * static_cast<size_t>(qbrx_block_size), big.end());

    auto d0 = channel_decoder(device, 0);
    auto d1 = channel_decoder(device, 1);
    CZeptDecoder* linear_decoders[2] = {d0.get(), d1.get()};
    // The packed blocks read in order give the reference records, positions included, as blocks
    // are only moved back.
    const RunDecoded reference = decode_runs(blocks, n, linear_decoders);
    ASSERT_EQ(reference.fatal, 0);
    ASSERT_GT(reference.records[0].size(), 500u);

    // The rotation point is tried near the start, in the middle and at the end.
    for (uint32_t oldest : {1u, n / 2, n - 1}) {
        const std::vector<uint8_t> circular = wrap_as_circular(blocks, oldest);
        uint32_t run = 0;
        ASSERT_TRUE(qbrx_find_wrap(circular.data(), n, run)) << oldest;
        ASSERT_EQ(run, n);
        std::vector<uint8_t> rotated(circular.size());
        qbrx_rotate_blocks(circular.data(), rotated.data(), n);
        auto c0 = channel_decoder(device, 0);
        auto c1 = channel_decoder(device, 1);
        CZeptDecoder* decoders[2] = {c0.get(), c1.get()};
        // Only the run reported by qbrx_find_wrap is decoded.
        const RunDecoded got = decode_runs(rotated, run, decoders);
        EXPECT_EQ(got.fatal, 0);
        expect_same_records(got.records[0], reference.records[0],
                            "rotated from " + std::to_string(oldest));

        // Read unrotated, the stream starts in the middle and the records differ.
        auto u0 = channel_decoder(device, 0);
        auto u1 = channel_decoder(device, 1);
        CZeptDecoder* unrotated[2] = {u0.get(), u1.get()};
        const RunDecoded wrong = decode_runs(circular, n, unrotated);
        // The check passes if the counts differ or any record differs.
        EXPECT_FALSE(wrong.records[0].size() == reference.records[0].size() &&
                     std::equal(wrong.records[0].begin(), wrong.records[0].end(),
                                reference.records[0].begin(), same_record))
            << oldest;
    }
}

TEST_P(QbrxDecode, InterleavedStreamsDecodePerChannel) {
    const uint32_t device = GetParam();
    TdrEncoder enc0(device), enc1(device);
    // Streams of different lengths and seeds, so one ends before the other.
    const std::vector<uint8_t> s0 = encode_trace(enc0, 9000, device + 2);
    const std::vector<uint8_t> s1 = encode_trace(enc1, 6000, device + 3);
    auto r0 = channel_decoder(device, 0);
    auto r1 = channel_decoder(device, 1);
    const Decoded ref0 = decode_whole(*r0, s0);
    const Decoded ref1 = decode_whole(*r1, s1);
    ASSERT_EQ(ref0.fatal | ref1.fatal, 0);

    // Streams alternate in runs of 1, 3, 31 and 200 frames, giving runs shorter than a block,
    // exactly a block, and longer than a block.
    for (uint32_t run_frames : {1u, 3u, 31u, 200u}) {
        const std::vector<uint8_t> blocks = interleave_tdr_streams(s0, s1, run_frames, 0x2000);
        const uint32_t n = static_cast<uint32_t>(blocks.size() / qbrx_block_size);
        uint32_t run = 0;
        // The interleaved container is numbered without a cut.
        EXPECT_FALSE(qbrx_find_wrap(blocks.data(), n, run));
        EXPECT_EQ(run, n);

        // The splitter delivers each stream whole (frames padded to 32 bytes with idle bytes).
        std::vector<uint8_t> out0(s0.size() + 64), out1(s1.size() + 64);
        QbrxStreamOutput o0{out0.data(), static_cast<uint32_t>(out0.size()), 0};
        QbrxStreamOutput o1{out1.data(), static_cast<uint32_t>(out1.size()), 0};
        QbrxStreamStats stats{};
        EXPECT_TRUE(qbrx_split_streams(blocks.data(), n, stats, &o0, &o1));
        EXPECT_EQ(o0.written, (s0.size() + 31) / 32 * 32);
        EXPECT_TRUE(std::equal(s0.begin(), s0.end(), out0.begin()));
        EXPECT_TRUE(std::equal(s1.begin(), s1.end(), out1.begin()));

        auto d0 = channel_decoder(device, 0);
        auto d1 = channel_decoder(device, 1);
        CZeptDecoder* decoders[2] = {d0.get(), d1.get()};
        const RunDecoded got = decode_runs(blocks, n, decoders);
        EXPECT_EQ(got.fatal, 0);
        EXPECT_TRUE(got.ended[0] && got.ended[1]);
        const std::string context = "runs of " + std::to_string(run_frames) + " frames";
        // Interleaving moves the bytes, so positions are left out of the comparison.
        expect_same_but_position(got.records[0], ref0.records, context + ", stream 0");
        expect_same_but_position(got.records[1], ref1.records, context + ", stream 1");
    }
}

TEST_P(QbrxDecode, BrokenSequenceDecodesOnlyTheFirstRun) {
    const uint32_t device = GetParam();
    TdrEncoder enc(device);
    const std::vector<uint8_t> linear = encode_trace(enc, 8000, device + 4);
    const uint32_t n = qbrx_packed_block_count(static_cast<uint32_t>(linear.size()));
    // Room for two copies of n blocks; the first pack fills blocks 0 to n - 1.
    std::vector<uint8_t> blocks(2 * n * qbrx_block_size);
    uint16_t seq = 0;
    ASSERT_TRUE(pack_tdr_into_qbrx(nullptr, 0, linear.data(), static_cast<uint32_t>(linear.size()),
                                   blocks.data(), 2 * n, seq));
    // Blocks of another recording follow, numbered from 100 on.
    std::vector<uint8_t> other(101 * qbrx_block_size + n * qbrx_block_size);
    seq = 100;
    // seq 100 makes the packer write at indices 100 to 100 + n - 1, so the array must hold 100 + n
    // blocks.
    ASSERT_TRUE(pack_tdr_into_qbrx(nullptr, 0, linear.data(), static_cast<uint32_t>(linear.size()),
                                   other.data(), 100 + n, seq));
    // The second recording's n blocks are placed right after the first one's.
    std::copy(other.begin() + 100 * qbrx_block_size, other.begin() + (100 + n) * qbrx_block_size,
              blocks.begin() + n * qbrx_block_size);
    uint32_t run = 0;
    // The numbers jump from n - 1 to 100 and the second part does not end one below the first
    // block's 0, so no wrap is found and only the first recording's n blocks form the run.
    EXPECT_FALSE(qbrx_find_wrap(blocks.data(), 2 * n, run));
    EXPECT_EQ(run, n);
}

// Each test runs once for each of the three device ids.
INSTANTIATE_TEST_SUITE_P(Generation3, QbrxDecode,
                         ::testing::Values(qv3fx_id, qv3fx_a_step1_id, qv3bx_id));

}  // namespace
}  // namespace zept::test
