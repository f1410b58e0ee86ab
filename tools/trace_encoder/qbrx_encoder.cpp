// Test-container builder for QBRX blocks.
#include "qbrx_encoder.h"

#include <algorithm>
#include <cstring>

namespace zept::test {

void QbrxBuilder::add_frame(uint8_t stream, uint8_t state, const uint8_t* bytes, size_t count) {
    Frame f{};
    // The tag keeps the state in bits 2-3 and the stream in bits 0-1; stream 1 in state 2, for
    // example, gives 0x09.
    f.tag = static_cast<uint8_t>(((state & 3) << 2) | (stream & 3));
    // Bytes beyond one frame are dropped, not carried into a next frame.
    if (count > qbrx_frame_size) count = qbrx_frame_size;
    if (count > 0) std::memcpy(f.bytes, bytes, count);
    frames_.push_back(f);
    // Frames in the empty state are not counted, so they never shift the every-128th start rule of
    // add_stream_frames.
    if (state != qbrx_state_empty) ++stream_frames_[stream & 3];
}

void QbrxBuilder::add_empty_frame() { frames_.push_back(Frame{}); }

void QbrxBuilder::add_stream_frames(uint8_t stream, const uint8_t* bytes, size_t count,
                                    uint8_t first_state) {
    bool first = true;
    // A count of 70, for example, gives frames of 32, 32 and 6 bytes, the last padded with zeros.
    for (size_t off = 0; off < count; off += qbrx_frame_size) {
        const size_t n = std::min<size_t>(qbrx_frame_size, count - off);
        uint8_t state = qbrx_state_data;
        // The 128 check reads the stream's count before add_frame raises it, so the frame that
        // lands exactly 128, 256 and so on frames into the stream gets the start state.
        if (first)
            state = first_state;
        else if (stream_frames_[stream & 3] % 128 == 0)
            state = qbrx_state_start;
        add_frame(stream, state, bytes + off, n);
        first = false;
    }
}

void QbrxBuilder::close_block() {
    while (frames_.size() % qbrx_frames_per_block != 0) add_empty_frame();
}

void QbrxBuilder::set_block_value(uint64_t value) {
    // Blocks hold 31 frames, so with 31 frames already added the next frame opens block 1; blocks
    // skipped in between get an all-ones value.
    const size_t block = frames_.size() / qbrx_frames_per_block;
    if (values_.size() <= block) values_.resize(block + 1, ~0ull);
    values_[block] = value;
}

std::vector<uint8_t> QbrxBuilder::blocks(uint16_t first_sequence) const {
    const uint32_t n = block_count();
    std::vector<uint8_t> out(static_cast<size_t>(n) * qbrx_block_size, 0);
    for (uint32_t b = 0; b < n; ++b) {
        uint8_t* block = out.data() + static_cast<size_t>(b) * qbrx_block_size;
        for (uint32_t f = 0; f < qbrx_frames_per_block; ++f) {
            const size_t i = static_cast<size_t>(b) * qbrx_frames_per_block + f;
            if (i >= frames_.size()) break;
            std::memcpy(block + f * qbrx_frame_size, frames_[i].bytes, qbrx_frame_size);
            // Tags are packed two per byte: an even frame takes the low nibble and an odd frame
            // the high one.
            uint8_t& t = block[qbrx_tags_offset + f / 2];
            t = static_cast<uint8_t>((f & 1) ? ((t & 0x0F) | (frames_[i].tag << 4))
                                             : ((t & 0xF0) | frames_[i].tag));
        }
        // The sequence number wraps modulo 0x10000 and is stored low byte first.
        const uint16_t seq = static_cast<uint16_t>(first_sequence + b);
        block[qbrx_sequence_offset] = static_cast<uint8_t>(seq);
        block[qbrx_sequence_offset + 1] = static_cast<uint8_t>(seq >> 8);
        std::memset(block + qbrx_reserved32_offset, 0xFF, 4);
        const uint64_t value = b < values_.size() ? values_[b] : ~0ull;
        // The block value is stored little-endian.
        for (int i = 0; i < 8; ++i)
            block[qbrx_value_offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    return out;
}

std::vector<uint8_t> interleave_tdr_streams(const std::vector<uint8_t>& stream0,
                                            const std::vector<uint8_t>& stream1,
                                            uint32_t run_frames, uint16_t first_sequence) {
    // A run length of 0 is treated as 1.
    if (run_frames == 0) run_frames = 1;
    QbrxBuilder qb;
    const std::vector<uint8_t>* streams[2] = {&stream0, &stream1};
    size_t offset[2] = {0, 0};
    const size_t run_bytes = static_cast<size_t>(run_frames) * qbrx_frame_size;
    while (offset[0] < stream0.size() || offset[1] < stream1.size()) {
        for (uint8_t s = 0; s < 2; ++s) {
            const std::vector<uint8_t>& bytes = *streams[s];
            if (offset[s] >= bytes.size()) continue;
            const size_t n = std::min(run_bytes, bytes.size() - offset[s]);
            // A run that resumes a stream starts with the start state only when that stream's
            // frame count is a multiple of 128.
            const uint8_t first_state =
                qb.stream_frames(s) % 128 == 0 ? qbrx_state_start : qbrx_state_data;
            qb.add_stream_frames(s, bytes.data() + offset[s], n, first_state);
            offset[s] += n;
        }
    }
    return qb.blocks(first_sequence);
}

std::vector<uint8_t> wrap_as_circular(const std::vector<uint8_t>& blocks, uint32_t oldest) {
    std::vector<uint8_t> out(blocks.size());
    const size_t count = blocks.size() / qbrx_block_size;
    if (count == 0) return out;
    // With 4 blocks and oldest 1, split is 3 blocks: block 3 comes first, then blocks 0-2, so
    // block 0 lands at index 1. With oldest 0 the order is unchanged.
    const size_t split = (count - oldest % count) * qbrx_block_size;  // the newest blocks
    std::memcpy(out.data(), blocks.data() + split, blocks.size() - split);
    std::memcpy(out.data() + (blocks.size() - split), blocks.data(), split);
    return out;
}

}  // namespace zept::test
