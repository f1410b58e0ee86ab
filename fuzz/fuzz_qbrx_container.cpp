// Fuzz target of the QBRX container operations and of the circular-buffer unwrapping: tags, frame
// runs, sequence checks, the search for stream frames, rotation and stream splitting over the
// blocks of the input, and the
// unwrapping of the input as a TDR buffer of a chosen device.
//
// Input: output capacities (u8, u8: frames of stream 0 and 1), device choice (u8), then the blocks
// (the last partial block is dropped for the container, kept for the unwrapping).
#include <algorithm>
#include <cstring>
#include <vector>

#include "config_model/catalogue/device_catalogue.h"
#include "fuzz_support.h"
#include "trace_decoding/buffer_unwrap.h"
#include "trace_decoding/qbrx_container.h"

namespace {

// One device per trace-module kind: generation 1 full and mini, generation 2, generation 3.
const uint32_t devices[][2] = {
    {0x001E9083, 0}, {0x001E9083, 1}, {0x00205083, 0},
    {0x00206083, 1}, {0x0022B083, 0}, {0x1021E083, 0},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zept;
    fuzz::Input in(data, size);
    const uint32_t frames0 = in.byte();
    const uint32_t frames1 = in.byte();
    const uint32_t which = in.byte() % (sizeof(devices) / sizeof(devices[0]));
    if (in.rest_size() > 64 * qbrx_block_size) return 0;
    const uint32_t count = static_cast<uint32_t>(in.rest_size() / qbrx_block_size);
    const std::vector<uint8_t> blocks(in.rest(), in.rest() + count * qbrx_block_size);

    for (uint32_t b = 0; b < count; ++b) {
        const uint8_t* block = blocks.data() + b * qbrx_block_size;
        (void)qbrx_sequence(block);
        (void)qbrx_block_value(block);
        const uint8_t* tags = block + qbrx_tags_offset;
        for (uint32_t f = 0; f < 33; ++f) {
            uint8_t stream = 0, start = 0, restart = 0;
            const bool used = qbrx_frame_tag(tags, f, &stream, &start, &restart);
            fuzz::check(used ? stream <= 3 : stream == qbrx_no_stream, "frame tag stream");
        }
        uint32_t frame = 0;
        uint32_t runs = 0;
        for (;;) {
            uint32_t run_length = 0;
            uint8_t stream = 0, start = 0, restart = 0;
            if (!qbrx_next_frame_run(tags, frame, run_length, stream, start, restart)) break;
            fuzz::check(run_length >= 1 && frame + run_length <= qbrx_frames_per_block,
                        "frame run inside the block");
            frame += run_length;
            fuzz::check(++runs <= qbrx_frames_per_block, "more runs than frames");
        }
    }

    uint32_t run = 0;
    const bool wrapped = qbrx_find_wrap(blocks.data(), count, run);
    fuzz::check(run <= count && (!wrapped || run == count), "wrap run");
    // Frames after the run: held by some block after it, so held by the whole.
    const bool after_run =
        qbrx_blocks_hold_stream_frames(blocks.data() + run * qbrx_block_size, count - run);
    fuzz::check(!after_run || qbrx_blocks_hold_stream_frames(blocks.data(), count),
                "frames after the run but not in the blocks");

    std::vector<uint8_t> rotated(blocks.size());
    qbrx_rotate_blocks(blocks.data(), rotated.data(), count);

    QbrxStreamStats stats{};
    std::vector<uint8_t> out0(frames0 * qbrx_frame_size), out1(frames1 * qbrx_frame_size);
    QbrxStreamOutput o0{out0.data(), static_cast<uint32_t>(out0.size()), 0};
    QbrxStreamOutput o1{out1.data(), static_cast<uint32_t>(out1.size()), 0};
    const bool fit = qbrx_split_streams(blocks.data(), count, stats, &o0, &o1);
    fuzz::check(o0.written <= o0.capacity && o1.written <= o1.capacity,
                "stream output beyond its capacity");
    fuzz::check(o0.written % qbrx_frame_size == 0 && o1.written % qbrx_frame_size == 0,
                "partial frames");
    // Every frame a stream takes is written, and so is the one frame of 0xFF bytes that ends it
    // (which is not counted in `frames`).
    for (int t = 0; t < 2; ++t) {
        const QbrxStreamOutput& o = t == 0 ? o0 : o1;
        const uint32_t expected =
            (stats.frames[t] + (stats.ended[t] > 0 ? 1 : 0)) * qbrx_frame_size;
        fuzz::check(!fit || o.written == expected, "all frames fit but not all were written");
    }
    QbrxStreamStats counted{};
    qbrx_split_streams(blocks.data(), count, counted, nullptr, nullptr);
    fuzz::check(std::memcmp(&counted, &stats, sizeof stats) == 0, "counting differs from writing");

    // The whole input as a TDR buffer of the chosen device.
    const DeviceDescriptor* descriptor = devices[which][1]
                                             ? find_mini_device_descriptor(devices[which][0])
                                             : find_device_descriptor(devices[which][0]);
    std::vector<uint8_t> tdr(in.rest(), in.rest() + in.rest_size());
    uint32_t tdr_size = static_cast<uint32_t>(tdr.size());
    (void)circular_block_size(descriptor);
    unwrap_circular_buffer(descriptor, devices[which][0], tdr.data(), tdr_size);
    fuzz::check(tdr_size <= tdr.size(), "unwrapping grew the buffer");
    if (tdr_size == tdr.size()) {
        // Rotated or unchanged: the same bytes in another order.
        std::vector<uint8_t> a(in.rest(), in.rest() + in.rest_size());
        std::sort(a.begin(), a.end());
        std::vector<uint8_t> b = tdr;
        std::sort(b.begin(), b.end());
        fuzz::check(a == b, "unwrapping changed the bytes");
    }
    return 0;
}
