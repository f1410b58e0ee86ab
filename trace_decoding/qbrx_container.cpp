// QBRX block container: tags, runs, sequence checks, rotation, packing and splitting.
#include "qbrx_container.h"

#include <cstring>

namespace zept {

namespace {

// Little-endian: p[0] is the low byte.
uint16_t read_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Shifts in from byte 7 down to byte 0, so p[0] ends up least significant (little-endian).
uint64_t read_u64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

void write_u16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Even frames use the low nibble and odd frames the high nibble of byte frame/2; for example,
// frame 5 reads the high nibble of byte 2.
uint8_t tag_nibble(const uint8_t* tags, uint32_t frame) {
    const uint8_t b = tags[frame / 2];
    return (frame & 1) ? static_cast<uint8_t>(b >> 4) : static_cast<uint8_t>(b & 0x0F);
}

// Rewrites only the frame's own nibble and keeps the neighbour's.
void set_tag_nibble(uint8_t* tags, uint32_t frame, uint8_t nibble) {
    uint8_t& b = tags[frame / 2];
    if (frame & 1)
        b = static_cast<uint8_t>((b & 0x0F) | (nibble << 4));
    else
        b = static_cast<uint8_t>((b & 0xF0) | (nibble & 0x0F));
}

// Writes the trailer of a packed block of `stream`: every frame in state data, the sequence
// number, the fixed reserved words and an all-ones block value.
void write_packed_trailer(uint8_t* block, uint8_t stream, uint16_t sequence) {
    uint8_t* tags = block + qbrx_tags_offset;
    // 0x4 is the tag for state data of stream 0 and 0x5 for stream 1, two per byte. In the last
    // byte, the low nibble is frame 30 and the high nibble, which belongs to no frame, gets 1 or
    // 2.
    const uint8_t pair = stream == 0 ? 0x44 : 0x55;
    std::memset(tags, pair, qbrx_tags_size - 1);
    tags[qbrx_tags_size - 1] = stream == 0 ? 0x14 : 0x25;
    write_u16(block + qbrx_sequence_offset, sequence);
    write_u16(block + qbrx_reserved16_offset, 0);
    std::memset(block + qbrx_reserved32_offset, 0xFF, 4);
    std::memset(block + qbrx_value_offset, 0xFF, 8);
}

// Appends one frame (32 bytes, or 32 bytes of `fill` when frame is null) to an output, when the
// output exists. Returns false when the output is full.
bool put_frame(QbrxStreamOutput* out, const uint8_t* frame, uint8_t fill) {
    // A missing output counts as a fit, so a stream that is only counted never makes
    // qbrx_split_streams return false.
    if (out == nullptr) return true;
    // Checking the capacity first keeps capacity - 32 from wrapping, and comparing against it
    // avoids overflowing written + 32.
    if (out->data == nullptr || out->capacity < qbrx_frame_size ||
        out->written > out->capacity - qbrx_frame_size)
        return false;
    if (frame != nullptr)
        std::memcpy(out->data + out->written, frame, qbrx_frame_size);
    else
        std::memset(out->data + out->written, fill, qbrx_frame_size);
    out->written += qbrx_frame_size;
    return true;
}

}  // namespace

uint16_t qbrx_sequence(const uint8_t* block) { return read_u16(block + qbrx_sequence_offset); }

uint64_t qbrx_block_value(const uint8_t* block) { return read_u64(block + qbrx_value_offset); }

// The outputs are reset before any check, so a false result always comes with qbrx_no_stream and
// both flags 0.
bool qbrx_frame_tag(const uint8_t* tags, uint32_t frame, uint8_t* stream, uint8_t* start,
                    uint8_t* restart) {
    *stream = qbrx_no_stream;
    *start = 0;
    *restart = 0;
    if (frame >= qbrx_frames_per_block) return false;
    const uint8_t tag = tag_nibble(tags, frame);
    // The state is bits 2-3 (0-3); states 2 and 3 both count as start.
    const uint8_t state = static_cast<uint8_t>(tag >> 2);
    if (state == qbrx_state_empty) return false;
    *stream = static_cast<uint8_t>(tag & 3);
    *start = state >= qbrx_state_start ? 1 : 0;
    *restart = state == qbrx_state_restart ? 1 : 0;
    return true;
}

// `first` stays 31 when no non-empty frame is found. For example, frame 0 empty, 1 start of stream
// 0, 2 data of stream 0 and 3 of stream 1 give frame = 1 and run_length 2. A start frame ends a
// run even for the same stream.
bool qbrx_next_frame_run(const uint8_t* tags, uint32_t& frame, uint32_t& run_length,
                         uint8_t& stream, uint8_t& start, uint8_t& restart) {
    uint32_t first = qbrx_frames_per_block;
    run_length = 0;
    stream = qbrx_no_stream;
    start = 0;
    restart = 0;
    for (uint32_t f = frame; f < qbrx_frames_per_block; ++f) {
        uint8_t s = 0, st = 0, rs = 0;
        const bool used = qbrx_frame_tag(tags, f, &s, &st, &rs);
        if (run_length == 0) {
            if (!used) continue;  // empty frames before a run are skipped
            first = f;
            stream = s;
            start = st;
            restart = rs;
            run_length = 1;
            continue;
        }
        if (!used || st != 0 || s != stream) break;  // the run ends before this frame
        ++run_length;
    }
    frame = first;
    return run_length > 0;
}

// For example, sequence numbers 10, 11, 8, 9 stop the scan at i = 2; 8 equals 11 + 1 - 4 and 9
// follows it, so run = 4 and the result is true. A count of 0 gives run 0 and a count of 1 gives
// run 1, both false.
bool qbrx_find_wrap(const uint8_t* blocks, uint32_t count, uint32_t& run) {
    auto seq = [blocks](uint32_t i) {
        return qbrx_sequence(blocks + static_cast<size_t>(i) * qbrx_block_size);
    };
    uint32_t i = count == 0 ? 0 : 1;
    while (i < count && seq(i) == static_cast<uint16_t>(seq(i - 1) + 1)) ++i;
    run = i;
    // With no break, run is already count and the result is false.
    if (i >= count) return false;
    if (seq(i) != static_cast<uint16_t>(seq(i - 1) + 1 - count)) return false;
    for (uint32_t j = i + 1; j < count; ++j)
        if (seq(j) != static_cast<uint16_t>(seq(j - 1) + 1)) return false;
    run = count;
    return true;
}

bool qbrx_blocks_hold_stream_frames(const uint8_t* blocks, uint32_t count) {
    for (uint32_t b = 0; b < count; ++b) {
        const uint8_t* tags = blocks + static_cast<size_t>(b) * qbrx_block_size + qbrx_tags_offset;
        for (uint32_t f = 0; f < qbrx_frames_per_block; ++f) {
            uint8_t stream = 0, start = 0, restart = 0;
            // frame_tag yields streams 0-3; only 0 and 1 count.
            if (qbrx_frame_tag(tags, f, &stream, &start, &restart) && stream <= 1) return true;
        }
    }
    return false;
}

// The blocks after the first break are moved to the front without checking whether they ascend.
// For example, 10, 11, 8, 9 becomes 8, 9, 10, 11.
void qbrx_rotate_blocks(const uint8_t* blocks, uint8_t* out, uint32_t count) {
    if (count == 0) return;
    uint32_t i = 1;
    while (i < count &&
           qbrx_sequence(blocks + static_cast<size_t>(i) * qbrx_block_size) ==
               static_cast<uint16_t>(
                   qbrx_sequence(blocks + static_cast<size_t>(i - 1) * qbrx_block_size) + 1))
        ++i;
    if (i >= count) {
        std::memcpy(out, blocks, static_cast<size_t>(count) * qbrx_block_size);
        return;
    }
    const size_t head = static_cast<size_t>(i) * qbrx_block_size;
    const size_t tail = static_cast<size_t>(count - i) * qbrx_block_size;
    std::memcpy(out, blocks + head, tail);
    std::memcpy(out + tail, blocks, head);
}

// Both divisions round up: size 1000 gives 32 frames (31 full and one partial), hence 2 blocks;
// size 0 gives 0.
uint32_t qbrx_packed_block_count(uint32_t size) {
    const uint32_t frames = size / qbrx_frame_size + (size % qbrx_frame_size != 0 ? 1 : 0);
    return frames / qbrx_frames_per_block + (frames % qbrx_frames_per_block != 0 ? 1 : 0);
}

bool pack_tdr_into_qbrx(const DeviceDescriptor* /*descriptor*/, uint8_t stream, const uint8_t* data,
                        uint32_t size, uint8_t* blocks, uint32_t capacity, uint16_t& sequence) {
    if (stream > 1) return false;
    const uint32_t n = qbrx_packed_block_count(size);
    // Block indices follow the sequence number without wrapping, so a packing that crosses the
    // 16-bit wrap of the sequence numbers never overwrites its own first blocks.
    if (static_cast<uint64_t>(sequence) + n > capacity) return false;
    // Null `blocks` passes only when there is nothing to write.
    if (n > 0 && blocks == nullptr) return false;

    // The index is 32-bit, so it keeps counting past 0xFFFF. Only the number written into the
    // block and returned in `sequence` is truncated to 16 bits.
    uint32_t index = sequence;
    uint32_t packed_frames = 0;  // stream frames packed so far
    uint32_t next_start = 0;     // next stream frame that gets the start state
    uint32_t offset = 0;         // bytes of data consumed
    for (uint32_t b = 0; b < n; ++b, ++index) {
        uint8_t* block = blocks + static_cast<size_t>(index) * qbrx_block_size;
        const uint32_t left = size - offset;
        // Every block but the last takes a full 992 bytes (31 frames), so the stream frames of
        // block b are 31b to 31b + 30.
        const uint32_t bytes = left < qbrx_frame_area ? left : qbrx_frame_area;
        const uint32_t frames = bytes / qbrx_frame_size + (bytes % qbrx_frame_size != 0 ? 1 : 0);
        std::memcpy(block, data + offset, bytes);
        std::memset(block + bytes, 0, qbrx_frame_area - bytes);
        offset += bytes;
        write_packed_trailer(block, stream, static_cast<uint16_t>(index));
        packed_frames += frames;
        uint8_t* tags = block + qbrx_tags_offset;
        // Since 128 > 31, a block holds at most one start frame. For example, stream frame 128
        // falls in block 4 (frames 124-154, after which packed_frames = 155 > 128), at frame 128 %
        // 31 = 4.
        if (packed_frames > next_start) {
            set_tag_nibble(tags, next_start % qbrx_frames_per_block,
                           static_cast<uint8_t>(8 + stream));
            next_start += 128;
        }
        // The trailer tagged every frame data, so the frames past the end of the data are set back
        // to empty.
        for (uint32_t f = frames; f < qbrx_frames_per_block; ++f) set_tag_nibble(tags, f, 0);
    }
    sequence = static_cast<uint16_t>(index);
    return true;
}

bool qbrx_split_streams(const uint8_t* blocks, uint32_t count, QbrxStreamStats& stats,
                        QbrxStreamOutput* out0, QbrxStreamOutput* out1) {
    // Zeroing makes last_value 0 for one block and first_value 0 for no blocks.
    std::memset(&stats, 0, sizeof stats);
    stats.first_block[0] = -1;
    stats.first_block[1] = -1;
    stats.block_count = count;
    QbrxStreamOutput* outs[2] = {out0, out1};
    // Each output's `written` is reset, so a call replaces earlier output rather than appending to
    // it.
    for (QbrxStreamOutput* o : outs)
        if (o != nullptr) o->written = 0;
    bool all_fit = true;
    bool started[2] = {false, false};

    for (uint32_t b = 0; b < count; ++b) {
        const uint8_t* block = blocks + static_cast<size_t>(b) * qbrx_block_size;
        const uint8_t* tags = block + qbrx_tags_offset;
        for (uint32_t f = 0; f < qbrx_frames_per_block; ++f) {
            const uint8_t tag = tag_nibble(tags, f);
            const uint8_t t = tag & 3;
            const uint8_t z = static_cast<uint8_t>(tag >> 2);
            // Streams 2 and 3 are dropped before the empty check, so empty_frames counts only
            // streams 0 and 1. An all-zero tag counts as an empty frame of stream 0.
            if (t > 1) continue;
            const uint8_t* frame = block + static_cast<size_t>(f) * qbrx_frame_size;
            if (z == qbrx_state_empty) {
                ++stats.empty_frames;
                continue;
            }
            // Before a stream starts, its data frames are only counted. A start or start-after-gap
            // frame begins the stream and records its block index and block value.
            if (!started[t]) {
                if (z == qbrx_state_data) {
                    ++stats.skipped_frames[t];
                    continue;
                }
                started[t] = true;
                ++stats.frames[t];
                stats.first_block[t] = static_cast<int32_t>(b);
                stats.start_value[t] = qbrx_block_value(block);
                all_fit &= put_frame(outs[t], frame, 0);
                continue;
            }
            // After a start-after-gap frame, the stream's later frames are neither counted nor
            // written.
            if (stats.ended[t] != 0) continue;
            if (z == qbrx_state_restart) {
                ++stats.ended[t];
                all_fit &= put_frame(outs[t], nullptr, 0xFF);
                continue;
            }
            // For example, with frames = 130 a start frame adds 128 - 2 = 126 padding frames, so
            // frames becomes 256 and then 257. Packed streams put starts at multiples of 128 and
            // never get padding.
            if (z == qbrx_state_start && stats.frames[t] % 128 != 0) {
                const uint32_t pad = 128 - stats.frames[t] % 128;
                for (uint32_t k = 0; k < pad; ++k) all_fit &= put_frame(outs[t], nullptr, 0xFF);
                stats.frames[t] += pad;
            }
            ++stats.frames[t];
            all_fit &= put_frame(outs[t], frame, 0);
        }
    }
    if (count > 0) stats.first_value = qbrx_block_value(blocks);
    if (count > 1)
        stats.last_value =
            qbrx_block_value(blocks + static_cast<size_t>(count - 1) * qbrx_block_size);
    return all_fit;
}

}  // namespace zept
