// The QBRX block container: 1024-byte blocks of 31 frames of 32 bytes and a trailer with a 4-bit
// tag per frame (stream and state), a 16-bit block sequence number and a block value. Generation-3
// trace modules write two interleaved trace streams this way; a circular trace memory that filled
// up shows as a break in the sequence numbers.
//
// Block layout (a storage and file format):
//   0     992 bytes  frames 0-30, 32 bytes each
//   992   16 bytes   frame tags: frame i in byte 992 + i/2, low nibble for even i, high for odd i
//                    (the high nibble of byte 1007 belongs to no frame)
//   1008  u16        sequence number (little-endian); consecutive blocks count up modulo 0x10000
//   1010  u16        0 in packed blocks
//   1012  u32        0xFFFFFFFF in packed blocks
//   1016  u64        block value; all ones in packed blocks
// A tag's bits 0-1 are the stream (only 0 and 1 are decoded), bits 2-3 the state: 0 empty, 1 data,
// 2 start (a stream may begin to be decoded here), 3 start after a gap.
//
// Every operation is a plain function over the caller's buffers; nothing is allocated.
#pragma once

#include <cstdint>

#include "config_model/catalogue/device_catalogue.h"

namespace zept {

inline constexpr uint32_t qbrx_block_size = 1024;
inline constexpr uint32_t qbrx_frame_size = 32;
inline constexpr uint32_t qbrx_frames_per_block = 31;
inline constexpr uint32_t qbrx_frame_area = qbrx_frame_size * qbrx_frames_per_block;  // 992
inline constexpr uint32_t qbrx_tags_offset = 992;
inline constexpr uint32_t qbrx_tags_size = 16;
inline constexpr uint32_t qbrx_sequence_offset = 1008;
inline constexpr uint32_t qbrx_reserved16_offset = 1010;
inline constexpr uint32_t qbrx_reserved32_offset = 1012;
inline constexpr uint32_t qbrx_value_offset = 1016;

// Frame states (tag bits 2-3).
inline constexpr uint8_t qbrx_state_empty = 0;
inline constexpr uint8_t qbrx_state_data = 1;
inline constexpr uint8_t qbrx_state_start = 2;
inline constexpr uint8_t qbrx_state_restart = 3;

// Stream reported for an empty frame or when no frame is left.
inline constexpr uint8_t qbrx_no_stream = 255;

// Result of qbrx_split_streams. Arrays are indexed by stream (0, 1).
struct QbrxStreamStats {
    uint64_t first_value;        // block value of block 0
    uint64_t last_value;         // block value of the last block (0 when there is one block)
    uint64_t start_value[2];     // block value of the block holding the stream's first start frame
    int32_t first_block[2];      // index of that block; -1 while the stream has not started
    uint32_t block_count;        // blocks examined
    uint32_t empty_frames;       // frames of streams 0 and 1 in state empty
    uint32_t frames[2];          // frames delivered to the stream, padding frames included
    uint32_t skipped_frames[2];  // data frames before the stream's first start frame
    uint32_t ended[2];           // 1 once a start-after-gap frame ended the started stream
};
static_assert(sizeof(QbrxStreamStats) == 72, "QbrxStreamStats is a 72-byte record");

// Where qbrx_split_streams writes one stream: `capacity` bytes at `data`; `written` is set to the
// bytes written (whole 32-byte frames only).
struct QbrxStreamOutput {
    uint8_t* data;
    uint32_t capacity;
    uint32_t written;
};

// Returns the sequence number of the block at `block` (1024 bytes). `block` must not be null.
uint16_t qbrx_sequence(const uint8_t* block);

// Returns the block value (u64 at offset 1016) of the block at `block`. `block` must not be null.
uint64_t qbrx_block_value(const uint8_t* block);

// Reads the tag of frame `frame` from the 16 tag bytes at `tags`. Returns true for a non-empty
// frame, with its stream (0-3), start (state 2 or 3) and restart (state 3) flags; false for an
// empty frame or a frame index above 30, with stream qbrx_no_stream and both flags 0. `tags` must
// hold 16 bytes; the outputs must not be null.
bool qbrx_frame_tag(const uint8_t* tags, uint32_t frame, uint8_t* stream, uint8_t* start,
                    uint8_t* restart);

// Finds, from frame `frame` on (0-30), the first non-empty frame f and the run of frames that
// belong with it: the following non-empty frames of the same stream up to the next empty frame,
// start frame or frame of another stream. On return `frame` is f (31 when none is left),
// `run_length` the run's frame count (0 when none), `stream`, `start`, `restart` those of f
// (qbrx_no_stream, 0, 0 when none). Returns true when the run is not empty. `tags` must hold 16
// bytes.
bool qbrx_next_frame_run(const uint8_t* tags, uint32_t& frame, uint32_t& run_length,
                         uint8_t& stream, uint8_t& start, uint8_t& restart);

// Checks the sequence numbers of `count` blocks. `run` is set to the number of blocks to decode:
// the length of the ascending run from block 0, or `count` when the blocks form one wrapped
// circular recording (the numbers ascend from block 0 to a break, restart at the number that makes
// the whole count one sequence, and ascend to the last block). Returns true only for such a wrap;
// false for one ascending run (run = count) or a break that is no clean wrap (run = blocks before
// it). `blocks` must hold count * 1024 bytes (may be null when count is 0).
bool qbrx_find_wrap(const uint8_t* blocks, uint32_t count, uint32_t& run);

// True when one of the `count` blocks holds a frame of stream 0 or 1 (a frame that is not empty):
// trace that a decoding of the blocks would read. `blocks` must hold count * 1024 bytes (may be
// null when count is 0).
bool qbrx_blocks_hold_stream_frames(const uint8_t* blocks, uint32_t count);

// Copies `count` blocks to `out` so that the sequence numbers ascend from the first block: the
// blocks from the first break of the sequence to the end, then those before it (all in order when
// there is no break). No result. `blocks` and `out` must each hold count * 1024 bytes and must not
// overlap.
void qbrx_rotate_blocks(const uint8_t* blocks, uint8_t* out, uint32_t count);

// Returns the number of blocks pack_tdr_into_qbrx writes for `size` bytes: one per 31 frames of 32
// bytes, a final partial frame counted as a frame.
uint32_t qbrx_packed_block_count(uint32_t size);

// Packs `size` bytes of one TDR stream into QBRX blocks as frames of stream `stream` (0 or 1).
// Block k of the packing is written at block index sequence + k of `blocks` and carries the
// sequence number (sequence + k) modulo 0x10000; on success `sequence` becomes the number after
// the last block. Every block gets the trailer of a packed block, every frame state data, and
// stream frames 0, 128, 256, ... of this packing state start. The last block's unused frames are
// zero bytes tagged empty; a final partial frame is padded with zero bytes (idle nibbles).
// `descriptor` is not used (may be null). Returns true on success; false, writing nothing and
// leaving `sequence` unchanged, when stream is above 1 or the blocks would not fit in the
// `capacity` blocks at `blocks`. `data` must hold size bytes (null when size is 0).
bool pack_tdr_into_qbrx(const DeviceDescriptor* descriptor, uint8_t stream, const uint8_t* data,
                        uint32_t size, uint8_t* blocks, uint32_t capacity, uint16_t& sequence);

// Splits `count` blocks into the frames of streams 0 and 1 and fills `stats`. A stream starts at
// its first start frame (earlier data frames are skipped); from then on its data frames are
// delivered, a start frame at a stream frame that is not a multiple of 128 is preceded by padding
// frames of 0xFF bytes up to the next multiple, and a start-after-gap frame ends the stream with
// one frame of 0xFF bytes. Frames of streams 2 and 3 are ignored. Each stream with an output (null:
// the stream is only counted) gets its frames written while they fit in the output's capacity;
// counting goes on when an output is full. Returns true when every frame fit; false when some
// frame was not written for lack of room. `blocks` must hold count * 1024 bytes.
bool qbrx_split_streams(const uint8_t* blocks, uint32_t count, QbrxStreamStats& stats,
                        QbrxStreamOutput* out0, QbrxStreamOutput* out1);

}  // namespace zept
