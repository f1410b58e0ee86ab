// QBRX container operations on containers built by the test builder or by the packer: tags and
// runs, sequence checks and rotation, packing a linear stream, splitting into streams.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "tools/trace_encoder/qbrx_encoder.h"
#include "trace_decoding/qbrx_container.h"

namespace zept {
namespace {

using test::QbrxBuilder;

// Byte i is seed + 7 * i + i / 251, cut to 8 bits; the i / 251 term shifts the values after every
// 251 bytes, so data copied to an offset that is a multiple of 256 bytes still differs from the
// source.
std::vector<uint8_t> pattern(size_t n, uint8_t seed = 1) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
    return v;
}

// Block i of a container begins i * qbrx_block_size bytes in.
const uint8_t* block_at(const std::vector<uint8_t>& blocks, uint32_t i) {
    return blocks.data() + i * qbrx_block_size;
}

// Tags are packed two to a byte, so frame f uses byte f / 2 of the tag area: an even frame takes
// the low nibble and an odd frame the high one (frame 5 is the high nibble of byte 2).
uint8_t tag_of(const std::vector<uint8_t>& blocks, uint32_t block, uint32_t frame) {
    const uint8_t b = block_at(blocks, block)[qbrx_tags_offset + frame / 2];
    return (frame & 1) ? b >> 4 : b & 0xF;
}

// Blocks whose only content is their sequence number and a marker byte (the block's position).
std::vector<uint8_t> blocks_with_sequences(const std::vector<uint16_t>& seqs) {
    // Zero-filled, so the tag area of each block is zero and only byte 0 and the two sequence
    // bytes are set.
    std::vector<uint8_t> blocks(seqs.size() * qbrx_block_size, 0);
    for (size_t i = 0; i < seqs.size(); ++i) {
        uint8_t* b = blocks.data() + i * qbrx_block_size;
        // The marker is the block's input position cut to 8 bits, so a test can see where each
        // block was moved to.
        b[0] = static_cast<uint8_t>(i);
        // The sequence number is stored low byte first.
        b[qbrx_sequence_offset] = static_cast<uint8_t>(seqs[i]);
        b[qbrx_sequence_offset + 1] = static_cast<uint8_t>(seqs[i] >> 8);
    }
    return blocks;
}

// ----- tags and runs ---------------------------------------------------------------------------

TEST(QbrxFrameRuns, RunsEndAtEmptyFramesStartFramesAndStreamChanges) {
    QbrxBuilder qb;
    const uint8_t none[1] = {0};
    // Five data frames of one stream form a single run; it ends at frame 5 only because the stream
    // changes there.
    for (int i = 0; i < 5; ++i) qb.add_frame(0, qbrx_state_data, none, 0);  // frames 0-4
    qb.add_frame(1, qbrx_state_data, none, 0);                              // frame 5
    // The empty frame belongs to no run, so the expected list jumps from the run at 5 to the run
    // at 7.
    qb.add_empty_frame();                                                   // frame 6
    qb.add_frame(0, qbrx_state_start, none, 0);                             // frame 7
    qb.add_frame(0, qbrx_state_data, none, 0);                              // frame 8
    // A restart frame opens a run of its own, and the expected flags for it are start 1 and
    // restart 1.
    qb.add_frame(0, qbrx_state_restart, none, 0);                           // frame 9
    qb.add_frame(1, qbrx_state_data, none, 0);                              // frame 10
    const std::vector<uint8_t> blocks = qb.blocks();
    // Only block 0 is read; eleven frames fit in the first block.
    const uint8_t* tags = blocks.data() + qbrx_tags_offset;

    struct Run {
        uint32_t frame, length;
        uint8_t stream, start, restart;
    };
    // Each entry is frame, length, stream, start and restart; the data frame 8 joins the start run
    // at 7, giving length 2.
    const Run expected[] = {
        {0, 5, 0, 0, 0}, {5, 1, 1, 0, 0}, {7, 2, 0, 1, 0}, {9, 1, 0, 1, 1}, {10, 1, 1, 0, 0}};
    uint32_t frame = 0;
    for (const Run& e : expected) {
        // The sentinel values 99 and 9 show that every output is written by the call.
        uint32_t length = 99;
        uint8_t stream = 9, start = 9, restart = 9;
        // frame is both input and output: after the run at 5 the loop passes 6, and the call moves
        // it forward to 7, past the empty frame.
        ASSERT_TRUE(qbrx_next_frame_run(tags, frame, length, stream, start, restart))
            << "run at " << e.frame;
        EXPECT_EQ(frame, e.frame);
        EXPECT_EQ(length, e.length);
        EXPECT_EQ(stream, e.stream);
        EXPECT_EQ(start, e.start);
        EXPECT_EQ(restart, e.restart);
        frame += length;
    }
    uint32_t length = 99;
    // stream starts at 0, so the check for qbrx_no_stream proves the failing call overwrites it.
    uint8_t stream = 0, start = 9, restart = 9;
    EXPECT_FALSE(qbrx_next_frame_run(tags, frame, length, stream, start, restart));
    // With no run left, frame ends one past the last of the 31 frame slots, and length and the
    // flags are cleared.
    EXPECT_EQ(frame, 31u);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(stream, qbrx_no_stream);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(restart, 0);
}

TEST(QbrxFrameRuns, TagOfLastFrameAndOutOfRangeFrames) {
    QbrxBuilder qb;
    for (int i = 0; i < 30; ++i) qb.add_empty_frame();
    // Frame 30 is the last of the 31 frames of a block, so its tag is the low nibble of tag byte
    // 15.
    qb.add_frame(1, qbrx_state_restart, nullptr, 0);  // frame 30, low nibble of byte 1007
    std::vector<uint8_t> blocks = qb.blocks();
    uint8_t* tags = blocks.data() + qbrx_tags_offset;
    // Setting the high nibble of tag byte 15 gives a tag to a 32nd frame; the checks below show it
    // is never read as a frame.
    tags[15] |= 0xD0;  // the high nibble of byte 1007 belongs to no frame

    uint8_t stream = 0, start = 0, restart = 0;
    // A restart frame reports start as well as restart.
    ASSERT_TRUE(qbrx_frame_tag(tags, 30, &stream, &start, &restart));
    EXPECT_EQ(stream, 1);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(restart, 1);
    // Frame 31 is out of range: the call fails and reports qbrx_no_stream although its nibble is
    // nonzero.
    EXPECT_FALSE(qbrx_frame_tag(tags, 31, &stream, &start, &restart));
    EXPECT_EQ(stream, qbrx_no_stream);
    // An empty frame also makes the call fail.
    EXPECT_FALSE(qbrx_frame_tag(tags, 29, &stream, &start, &restart));

    uint32_t frame = 0, length = 0;
    // A search from frame 0 skips the 30 empty frames and finds the single frame 30.
    ASSERT_TRUE(qbrx_next_frame_run(tags, frame, length, stream, start, restart));
    EXPECT_EQ(frame, 30u);
    EXPECT_EQ(length, 1u);
    frame = 31;
    // Starting at 31, the search finds nothing; the nibble set above is not taken for a frame.
    EXPECT_FALSE(qbrx_next_frame_run(tags, frame, length, stream, start, restart));
}

// ----- sequence check and rotation ------------------------------------------------------------

TEST(QbrxSequence, FindWrap) {
    // wrapped means the blocks are one ascending 16-bit sequence cut once, with the part after the
    // cut ending one below the first block; run is then the block count, otherwise the length of
    // the first ascending run (5, 6, 7, 2, 3, 4 wraps because 4 + 1 is 5).
    struct Case {
        std::vector<uint16_t> seqs;
        bool wrapped;
        uint32_t run;
    };
    // clang-format off
    const Case cases[] = {
        {{5, 6, 7, 2, 3, 4}, true, 6},
        {{5, 6, 7, 9}, false, 3},
        {{0xFFFE, 0xFFFF, 0, 1}, false, 4},       // one ascending run across the 16-bit wrap
        {{0xFFFF, 0, 0xFFFD, 0xFFFE}, true, 4},   // a wrap whose restart lies across it
        {{3, 4, 5, 1, 2}, true, 5},
        {{5, 6, 7, 2, 3, 9}, false, 3},           // breaks a second time
        {{5, 6, 7, 3, 4, 5}, false, 3},           // restarts at the wrong number
        {{7}, false, 1},
        {{}, false, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::vector<uint8_t> blocks = blocks_with_sequences(c.seqs);
        // Preset to a value no case expects, so even the empty case must write run.
        uint32_t run = 12345;
        EXPECT_EQ(qbrx_find_wrap(blocks.data(), static_cast<uint32_t>(c.seqs.size()), run),
                  c.wrapped)
            << "case of " << c.seqs.size() << " blocks starting "
            << (c.seqs.empty() ? -1 : c.seqs[0]);
        EXPECT_EQ(run, c.run);
    }
}

TEST(QbrxSequence, RotationPutsTheOldestBlockFirst) {
    const std::vector<uint8_t> blocks = blocks_with_sequences({5, 6, 7, 2, 3, 4});
    // Filled with 0xAA so that a block left unwritten would show up.
    std::vector<uint8_t> out(blocks.size(), 0xAA);
    qbrx_rotate_blocks(blocks.data(), out.data(), 6);
    const uint16_t want_seq[] = {2, 3, 4, 5, 6, 7};
    // The markers give the input position of each output block: the block after the cut, input 3,
    // comes first.
    const uint8_t want_marker[] = {3, 4, 5, 0, 1, 2};
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(qbrx_sequence(block_at(out, i)), want_seq[i]);
        EXPECT_EQ(block_at(out, i)[0], want_marker[i]);
    }

    // Without a cut, even across the 16-bit wrap, rotation copies the blocks unchanged.
    const std::vector<uint8_t> linear = blocks_with_sequences({0xFFFE, 0xFFFF, 0, 1});
    std::vector<uint8_t> copy(linear.size(), 0xAA);
    qbrx_rotate_blocks(linear.data(), copy.data(), 4);
    EXPECT_EQ(copy, linear);
}

TEST(QbrxSequence, CircularContainerFromBuilderRotatesBack) {
    // Ten frame areas of stream 0 fill exactly ten blocks.
    const std::vector<uint8_t> s0 = pattern(10 * qbrx_frame_area);
    QbrxBuilder qb;
    qb.add_stream_frames(0, s0.data(), s0.size(), qbrx_state_start);
    // Starting at 0xFFFA, blocks 0 to 5 are numbered 0xFFFA to 0xFFFF and blocks 6 to 9 are
    // numbered 0 to 3.
    const std::vector<uint8_t> linear = qb.blocks(0xFFFA);  // sequence numbers wrap inside
    // Every rotation point from 1 to 9 must be found and undone; 0 would leave the linear
    // container itself.
    for (uint32_t oldest = 1; oldest < 10; ++oldest) {
        const std::vector<uint8_t> circular = test::wrap_as_circular(linear, oldest);
        uint32_t run = 0;
        ASSERT_TRUE(qbrx_find_wrap(circular.data(), 10, run)) << oldest;
        EXPECT_EQ(run, 10u);
        std::vector<uint8_t> out(circular.size());
        qbrx_rotate_blocks(circular.data(), out.data(), 10);
        EXPECT_EQ(out, linear) << oldest;
    }
}

// ----- packing -------------------------------------------------------------------------------

TEST(QbrxPack, PackedKilobytesSplitBackExactly) {
    for (uint32_t k = 4; k <= 40; k += 4) {
        const uint32_t size = k * 1024;
        const std::vector<uint8_t> data = pattern(size, static_cast<uint8_t>(k));
        // Each kilobyte is 32 frames of 32 bytes, and a block holds 31 frames, so n is the 32 * k
        // frames divided by 31, rounded up: k = 4 gives 128 frames and 5 blocks.
        const uint32_t n = (32 * k + 30) / 31;
        ASSERT_EQ(qbrx_packed_block_count(size), n);
        // Filled with 0xCC so that bytes the packer does not write would show up.
        std::vector<uint8_t> blocks(n * qbrx_block_size, 0xCC);
        uint16_t seq = 0;
        // With no device descriptor, stream 0 is packed from block 0; seq gives the first sequence
        // number and comes back advanced by the number of blocks written.
        ASSERT_TRUE(pack_tdr_into_qbrx(nullptr, 0, data.data(), size, blocks.data(), n, seq));
        EXPECT_EQ(seq, n);
        for (uint32_t b = 0; b < n; ++b) {
            EXPECT_EQ(qbrx_sequence(block_at(blocks, b)), b);
            // The expected value of every packed block is all ones.
            EXPECT_EQ(qbrx_block_value(block_at(blocks, b)), ~0ull);
        }
        // Start frames at stream frames 0, 128, 256, ...
        for (uint32_t f = 0; f < 32 * k; ++f)
            EXPECT_EQ(tag_of(blocks, f / 31, f % 31), f % 128 == 0 ? 0x8 : 0x4)
                << "k " << k << " frame " << f;

        // 4096 spare bytes, so the exact count written shows nothing beyond the packed data is
        // delivered.
        std::vector<uint8_t> out(size + 4096, 0xEE);
        QbrxStreamOutput o0{out.data(), static_cast<uint32_t>(out.size()), 0};
        QbrxStreamStats stats{};
        EXPECT_TRUE(qbrx_split_streams(blocks.data(), n, stats, &o0, nullptr));
        ASSERT_EQ(o0.written, size);
        EXPECT_EQ(0, std::memcmp(out.data(), data.data(), size)) << k;
        EXPECT_EQ(stats.frames[0], 32 * k);
        // Slots that hold no stream frame count as empty: for k = 4, 5 blocks of 31 slots less 128
        // frames leaves 27.
        EXPECT_EQ(stats.empty_frames, n * 31 - 32 * k);
        EXPECT_EQ(stats.skipped_frames[0], 0u);
        EXPECT_EQ(stats.first_block[0], 0);
        // first_block is -1 for a stream that never appears.
        EXPECT_EQ(stats.first_block[1], -1);
        EXPECT_EQ(stats.block_count, n);
    }
}

TEST(QbrxPack, SecondStreamContinuesTheSequenceAndBothSplit) {
    const std::vector<uint8_t> a = pattern(8 * 1024, 3);
    const std::vector<uint8_t> b = pattern(8 * 1024, 77);
    // 8 KB is 256 frames, so each stream takes n = 9 blocks.
    const uint32_t n = qbrx_packed_block_count(8 * 1024);
    std::vector<uint8_t> blocks(2 * n * qbrx_block_size);
    uint16_t seq = 0;
    ASSERT_TRUE(pack_tdr_into_qbrx(nullptr, 0, a.data(), 8 * 1024, blocks.data(), 2 * n, seq));
    ASSERT_EQ(seq, n);
    // seq is also the index of the first block written, so this call fills blocks n to 2n - 1
    // right after stream 0.
    ASSERT_TRUE(pack_tdr_into_qbrx(nullptr, 1, b.data(), 8 * 1024, blocks.data(), 2 * n, seq));
    EXPECT_EQ(seq, 2 * n);
    for (uint32_t i = 0; i < 2 * n; ++i) EXPECT_EQ(qbrx_sequence(block_at(blocks, i)), i);
    // The expected tag sets the low bit for stream 1: 0x9 for its start frame and 0x5 for a data
    // frame.
    EXPECT_EQ(tag_of(blocks, n, 0), 0x9);  // stream 1, start
    EXPECT_EQ(tag_of(blocks, n, 1), 0x5);  // stream 1, data

    std::vector<uint8_t> out0(16 * 1024), out1(16 * 1024);
    QbrxStreamOutput o0{out0.data(), static_cast<uint32_t>(out0.size()), 0};
    QbrxStreamOutput o1{out1.data(), static_cast<uint32_t>(out1.size()), 0};
    QbrxStreamStats stats{};
    EXPECT_TRUE(qbrx_split_streams(blocks.data(), 2 * n, stats, &o0, &o1));
    ASSERT_EQ(o0.written, 8u * 1024);
    ASSERT_EQ(o1.written, 8u * 1024);
    EXPECT_EQ(0, std::memcmp(out0.data(), a.data(), a.size()));
    EXPECT_EQ(0, std::memcmp(out1.data(), b.data(), b.size()));
    EXPECT_EQ(stats.first_block[0], 0);
    EXPECT_EQ(stats.first_block[1], static_cast<int32_t>(n));
}

TEST(QbrxPack, BlockCountsAndTheLastPartialFrame) {
    struct Case {
        uint32_t size;
        uint32_t blocks;
        uint32_t frames_in_last;  // tagged frames of the last block
    };
    const Case cases[] = {
        {992, 1, 31}, {1000, 2, 1}, {32, 1, 1}, {33, 1, 2}, {31, 1, 1}, {1984, 2, 31}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> data = pattern(c.size, 9);
        ASSERT_EQ(qbrx_packed_block_count(c.size), c.blocks) << c.size;
        // One byte past the blocks guards against the packer overrunning them.
        std::vector<uint8_t> blocks(c.blocks * qbrx_block_size + 1, 0xCC);
        uint16_t seq = 0;
        ASSERT_TRUE(
            pack_tdr_into_qbrx(nullptr, 0, data.data(), c.size, blocks.data(), c.blocks, seq));
        EXPECT_EQ(blocks.back(), 0xCC) << "wrote beyond the blocks for " << c.size;
        if (c.blocks == 0) continue;
        for (uint32_t f = 0; f < 31; ++f)
            EXPECT_EQ(tag_of(blocks, c.blocks - 1, f) != 0, f < c.frames_in_last)
                << c.size << " frame " << f;
        // The bytes come back whole; a partial frame is padded with idle (zero) bytes.
        std::vector<uint8_t> out(c.blocks * qbrx_frame_area);
        QbrxStreamOutput o0{out.data(), static_cast<uint32_t>(out.size()), 0};
        QbrxStreamStats stats{};
        qbrx_split_streams(blocks.data(), c.blocks, stats, &o0, nullptr);
        // Output grows in whole frames: 1000 bytes come back as 1024.
        ASSERT_EQ(o0.written, (c.size + 31) / 32 * 32) << c.size;
        EXPECT_EQ(0, std::memcmp(out.data(), data.data(), c.size));
        for (uint32_t i = c.size; i < o0.written; ++i) EXPECT_EQ(out[i], 0) << c.size;
    }
}

TEST(QbrxPack, OutputCapacityIsCheckedBeforeAnythingIsWritten) {
    const std::vector<uint8_t> data = pattern(4 * qbrx_frame_area);  // 4 blocks
    struct Case {
        uint16_t start;
        uint32_t capacity;
        bool fits;
    };
    const Case cases[] = {
        {0, 4, true}, {0, 3, false}, {5, 9, true}, {5, 8, false}, {0xFFFE, 16, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> blocks(16 * qbrx_block_size, 0xCC);
        uint16_t seq = c.start;
        EXPECT_EQ(pack_tdr_into_qbrx(nullptr, 0, data.data(), static_cast<uint32_t>(data.size()),
                                     blocks.data(), c.capacity, seq),
                  c.fits)
            << c.start << "/" << c.capacity;
        if (c.fits) {
            EXPECT_EQ(seq, static_cast<uint16_t>(c.start + 4));
            EXPECT_EQ(qbrx_sequence(block_at(blocks, c.start)), c.start);
        } else {
            // When the data does not fit, seq is left unchanged and no byte is written.
            EXPECT_EQ(seq, c.start);
            for (uint8_t v : blocks) ASSERT_EQ(v, 0xCC) << "written although it does not fit";
        }
    }
    uint16_t seq = 0;
    // Stream number 2 is rejected, though one frame would fit in the one block given.
    EXPECT_FALSE(
        pack_tdr_into_qbrx(nullptr, 2, data.data(), 32, std::vector<uint8_t>(1024).data(), 1, seq));
}

TEST(QbrxPack, SixteenBitWrapDoesNotOverwriteTheFirstBlocks) {
    // Block indices go on past 0xFFFF while the sequence numbers wrap.
    const uint32_t capacity = 0x10002;
    std::vector<uint8_t> blocks(static_cast<size_t>(capacity) * qbrx_block_size, 0xCC);
    const std::vector<uint8_t> data = pattern(3 * qbrx_frame_area);
    uint16_t seq = 0xFFFF;
    ASSERT_TRUE(pack_tdr_into_qbrx(nullptr, 0, data.data(), static_cast<uint32_t>(data.size()),
                                   blocks.data(), capacity, seq));
    EXPECT_EQ(seq, 2);
    // Indices keep going past 0xFFFF while the stored sequence numbers wrap to 0 and 1.
    EXPECT_EQ(qbrx_sequence(block_at(blocks, 0xFFFF)), 0xFFFF);
    EXPECT_EQ(qbrx_sequence(block_at(blocks, 0x10000)), 0);
    EXPECT_EQ(qbrx_sequence(block_at(blocks, 0x10001)), 1);
    // Block 0 stays untouched, so the wrapped sequence number was not used as an index.
    EXPECT_EQ(block_at(blocks, 0)[0], 0xCC);
    // The third frame area of the data starts at byte 0 of the third block written.
    EXPECT_EQ(0, std::memcmp(block_at(blocks, 0x10001), data.data() + 2 * qbrx_frame_area,
                             qbrx_frame_area));

    seq = 0xFFFF;
    // One block short, index 0x10001 no longer fits and the call fails.
    EXPECT_FALSE(pack_tdr_into_qbrx(nullptr, 0, data.data(), static_cast<uint32_t>(data.size()),
                                    blocks.data(), capacity - 1, seq));
}

// ----- splitting -----------------------------------------------------------------------------

TEST(QbrxSplit, StartFrameOffTheGridIsPaddedToTheNextMultipleOf128) {
    QbrxBuilder qb;
    const std::vector<uint8_t> first = pattern(100 * qbrx_frame_size, 1);
    const std::vector<uint8_t> second = pattern(5 * qbrx_frame_size, 50);
    qb.add_stream_frames(0, first.data(), first.size(), qbrx_state_start);
    // The second start frame lands at stream frame 100, which is not a multiple of 128.
    qb.add_stream_frames(0, second.data(), second.size(), qbrx_state_start);
    const std::vector<uint8_t> blocks = qb.blocks();

    std::vector<uint8_t> out(200 * qbrx_frame_size, 0xEE);
    QbrxStreamOutput o0{out.data(), static_cast<uint32_t>(out.size()), 0};
    QbrxStreamStats stats{};
    ASSERT_TRUE(qbrx_split_streams(blocks.data(), qb.block_count(), stats, &o0, nullptr));
    // 100 frames, 28 padding frames up to frame 128, then 5 frames give 133.
    EXPECT_EQ(stats.frames[0], 133u);
    ASSERT_EQ(o0.written, 133u * qbrx_frame_size);
    EXPECT_EQ(0, std::memcmp(out.data(), first.data(), first.size()));
    // The padding frames are 0xFF bytes, not the zero bytes that pad a partial frame.
    for (uint32_t i = 100 * 32; i < 128 * 32; ++i) ASSERT_EQ(out[i], 0xFF) << i;
    EXPECT_EQ(0, std::memcmp(out.data() + 128 * 32, second.data(), second.size()));
}

TEST(QbrxSplit, SkippedFramesRestartsIgnoredStreamsAndBlockValues) {
    QbrxBuilder qb;
    const std::vector<uint8_t> d = pattern(6 * qbrx_frame_size, 5);
    const uint8_t* f = d.data();
    // A block value set by the builder belongs to the block being filled.
    qb.set_block_value(0x1111);
    qb.add_frame(0, qbrx_state_data, f, 32);       // skipped: stream 0 not started
    qb.add_frame(1, qbrx_state_data, f + 32, 32);  // skipped: stream 1 not started
    qb.add_frame(2, qbrx_state_start, f, 32);      // stream 2: ignored
    qb.add_empty_frame();
    // Closing block 0 early leaves its remaining slots empty.
    qb.close_block();
    qb.set_block_value(0x2222);
    qb.add_frame(0, qbrx_state_start, f + 64, 32);  // stream 0 starts in block 1
    qb.add_frame(0, qbrx_state_data, f + 96, 32);
    qb.add_frame(3, qbrx_state_data, f, 32);  // stream 3: ignored
    qb.close_block();
    qb.set_block_value(0x3333);
    qb.add_frame(1, qbrx_state_restart, f + 128, 32);  // a restart also starts a stream
    qb.add_frame(0, qbrx_state_restart, f, 32);        // ends stream 0 with one 0xFF frame
    qb.add_frame(0, qbrx_state_data, f, 32);           // ignored after the end
    qb.add_frame(0, qbrx_state_restart, f, 32);        // ignored after the end
    qb.add_frame(1, qbrx_state_data, f + 160, 32);
    qb.set_block_value(0x4444);  // same block: replaces the value
    const std::vector<uint8_t> blocks = qb.blocks();

    std::vector<uint8_t> out0(1024, 0xEE), out1(1024, 0xEE);
    QbrxStreamOutput o0{out0.data(), 1024, 0}, o1{out1.data(), 1024, 0};
    QbrxStreamStats stats{};
    ASSERT_TRUE(qbrx_split_streams(blocks.data(), 3, stats, &o0, &o1));
    EXPECT_EQ(stats.first_value, 0x1111u);
    EXPECT_EQ(stats.last_value, 0x4444u);
    // first_block is the block holding the frame that starts a stream, and start_value is that
    // block's value, 0x4444 for block 2 after the replacement.
    EXPECT_EQ(stats.first_block[0], 1);
    EXPECT_EQ(stats.first_block[1], 2);
    EXPECT_EQ(stats.start_value[0], 0x2222u);
    EXPECT_EQ(stats.start_value[1], 0x4444u);
    EXPECT_EQ(stats.skipped_frames[0], 1u);
    EXPECT_EQ(stats.skipped_frames[1], 1u);
    // Stream 0 writes three frames but frames[0] is 2: the two frames from block 1 count, while
    // the 0xFF frame added when the restart ends the stream does not.
    EXPECT_EQ(stats.frames[0], 2u);
    EXPECT_EQ(stats.frames[1], 2u);
    // ended marks stream 0, whose restart came while it was running; stream 1 was started by its
    // restart and keeps running.
    EXPECT_EQ(stats.ended[0], 1u);
    EXPECT_EQ(stats.ended[1], 0u);
    // Empty frames of streams 0 and 1: block 0 has 31 - 3 used, block 1 has 31 - 3, block 2 31 - 5.
    EXPECT_EQ(stats.empty_frames, 28u + 28u + 26u);
    ASSERT_EQ(o0.written, 3u * 32);
    EXPECT_EQ(0, std::memcmp(out0.data(), f + 64, 64));
    for (int i = 64; i < 96; ++i) EXPECT_EQ(out0[i], 0xFF);
    ASSERT_EQ(o1.written, 2u * 32);
    EXPECT_EQ(0, std::memcmp(out1.data(), f + 128, 64));
}

TEST(QbrxSplit, OneBlockHasNoLastValue) {
    QbrxBuilder qb;
    qb.set_block_value(7);
    qb.add_frame(0, qbrx_state_start, nullptr, 0);
    const std::vector<uint8_t> blocks = qb.blocks();
    QbrxStreamStats stats{};
    // Both outputs may be null; frames are still counted.
    EXPECT_TRUE(qbrx_split_streams(blocks.data(), 1, stats, nullptr, nullptr));
    EXPECT_EQ(stats.first_value, 7u);
    // With one block, first_value takes its value and last_value stays 0.
    EXPECT_EQ(stats.last_value, 0u);
    EXPECT_EQ(stats.frames[0], 1u);
}

TEST(QbrxSplit, CorruptContainerCannotWriteBeyondTheOutput) {
    // Every frame a start frame: each one pads the stream to the next multiple of 128 frames, so
    // 4 blocks of 31 frames ask for about 124 * 128 frames.
    QbrxBuilder qb;
    const std::vector<uint8_t> d = pattern(32, 1);
    for (int i = 0; i < 4 * 31; ++i) qb.add_frame(0, qbrx_state_start, d.data(), 32);
    const std::vector<uint8_t> blocks = qb.blocks();

    // Room for 124 frames, far fewer than the padded stream needs.
    const uint32_t capacity = 4 * qbrx_frame_area;
    std::vector<uint8_t> out(capacity + 64, 0xAB);
    QbrxStreamOutput o0{out.data(), capacity, 0};
    QbrxStreamStats stats{};
    EXPECT_FALSE(qbrx_split_streams(blocks.data(), 4, stats, &o0, nullptr));
    // Writing stops exactly at the capacity and the call returns false.
    EXPECT_EQ(o0.written, capacity);
    for (uint32_t i = capacity; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0xAB) << "written beyond the capacity";
    // The last of the 124 start frames is padded to frame 123 * 128 and counted with it, so
    // counting goes on after the output is full.
    EXPECT_EQ(stats.frames[0], 123u * 128 + 1);  // counting goes on

    // An output whose capacity is not a multiple of a frame takes whole frames only.
    QbrxStreamOutput small{out.data(), 40, 0};
    // A 40-byte output takes one 32-byte frame; the 8 bytes left are not enough for another.
    EXPECT_FALSE(qbrx_split_streams(blocks.data(), 1, stats, &small, nullptr));
    EXPECT_EQ(small.written, 32u);
}

}  // namespace
}  // namespace zept
