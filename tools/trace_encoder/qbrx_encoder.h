// Test-container builder: lays trace streams out as QBRX blocks (31 frames of 32 bytes and a
// trailer of frame tags, sequence number and block value per 1024-byte block), frame by frame, so
// that tests can make containers with interleaved streams, start and restart frames, empty frames,
// block values and wrapped sequence numbers.
//
// Usage:
//   QbrxBuilder qb;
//   qb.add_stream_frames(0, s0.data(), s0.size(), qbrx_state_start);   // whole stream 0
//   qb.add_empty_frame();
//   qb.add_stream_frames(1, s1.data(), s1.size(), qbrx_state_start);
//   std::vector<uint8_t> blocks = qb.blocks(0x1234);
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "trace_decoding/qbrx_container.h"

namespace zept::test {

class QbrxBuilder {
public:
    // Appends one frame of `stream` (0-3) in `state` (0-3) holding `count` bytes (at most 32; the
    // rest of the frame is zero). Counts the frame as a frame of that stream.
    void add_frame(uint8_t stream, uint8_t state, const uint8_t* bytes, size_t count);

    // Appends an empty frame (tag 0, zero bytes).
    void add_empty_frame();

    // Appends `count` bytes of a stream as consecutive frames (a final partial frame padded with
    // zero bytes). The first frame gets `first_state`; later frames get the start state when they
    // are a multiple of 128 frames into the stream (counted over all frames this builder gave the
    // stream), else the data state.
    void add_stream_frames(uint8_t stream, const uint8_t* bytes, size_t count, uint8_t first_state);

    // Fills the rest of the current block with empty frames (nothing when the block is untouched).
    void close_block();

    // Sets the block value of the block the next frame goes into.
    void set_block_value(uint64_t value);

    // Blocks started so far (a partly filled block counts).
    uint32_t block_count() const {
        return static_cast<uint32_t>(frames_.size() + qbrx_frames_per_block - 1) /
               qbrx_frames_per_block;
    }

    // Frames given to a stream so far.
    uint32_t stream_frames(uint8_t stream) const { return stream < 4 ? stream_frames_[stream] : 0; }

    // Returns the container: block k carries the sequence number first_sequence + k (mod 0x10000),
    // a partly filled last block is completed with empty frames, the trailer's reserved words are 0
    // and 0xFFFFFFFF, and a block value not set is all ones.
    std::vector<uint8_t> blocks(uint16_t first_sequence = 0) const;

private:
    struct Frame {
        uint8_t tag;
        uint8_t bytes[qbrx_frame_size];
    };
    std::vector<Frame> frames_;
    std::vector<uint64_t> values_;  // per block
    uint32_t stream_frames_[4] = {};
};

// Lays two TDR streams out in one container: runs of `run_frames` frames (at least 1) alternate
// between stream 0 and stream 1 until both are used up, with the stream start rule of
// QbrxBuilder::add_stream_frames (first frame start, then every 128th). Returns the blocks with
// sequence numbers from `first_sequence` on.
std::vector<uint8_t> interleave_tdr_streams(const std::vector<uint8_t>& stream0,
                                            const std::vector<uint8_t>& stream1,
                                            uint32_t run_frames, uint16_t first_sequence = 0);

// Returns the blocks (given in time order) as a circular trace memory of the same size that
// wrapped would hold them with the oldest block at index `oldest`: the last `oldest` blocks first,
// then the others, so that qbrx_rotate_blocks gives the input back. `oldest` must be below the
// block count.
std::vector<uint8_t> wrap_as_circular(const std::vector<uint8_t>& blocks, uint32_t oldest);

}  // namespace zept::test
