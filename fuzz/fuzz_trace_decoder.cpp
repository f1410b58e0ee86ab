// Fuzz target of the trace-stream decoder of one generation (ZEPT_FUZZ_DEVICE, the JTAG id): the
// stream is decoded whole and again in blocks of random lengths, each call with the capacity the
// decoder recommends; records, the fatal mark, the carried nibbles and the time left over must be
// the same. Streams with a block-end marker are only decoded (the marker skips the rest of its
// block, which depends on the block lengths).
//
// Input: mux_first (u8), mux_second (u8), block-length seed (u8), flags (u8: bit 0 the mini
// module), then the stream bytes.
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "trace_decoding/decoder_factory.h"
#include "trace_decoding/raw_message.h"
#include "trace_decoding/trace_decoder.h"

namespace {

using zept::CZeptDecoder;
using zept::RawMessage;

struct Outcome {
    std::vector<RawMessage> records;
    uint8_t carry_nibbles = 0;
    uint8_t fatal = 0;
    uint8_t end_of_trace = 0;
    bool block_end = false;
    uint32_t time_left = 0;
    uint32_t status = 0;
};

Outcome decode(CZeptDecoder& d, const uint8_t* bytes, uint32_t size, zept::fuzz::Choices* blocks) {
    Outcome out;
    uint32_t offset = 0;
    while (offset < size) {
        uint32_t len = size - offset;
        if (blocks != nullptr) {
            const uint32_t pick = blocks->below(8);
            const uint32_t want = pick < 5   ? 1 + blocks->below(8)
                                  : pick < 7 ? 1 + blocks->below(64)
                                             : 1 + blocks->below(4096);
            len = want < len ? want : len;
        }
        // An exactly sized copy of the block: any read beyond it is an error of the sanitizer.
        std::vector<uint8_t> block(bytes + offset, bytes + offset + len);
        std::vector<RawMessage> room(CZeptDecoder::block_capacity(len));
        uint32_t length = len;
        uint32_t capacity = static_cast<uint32_t>(room.size());
        uint8_t block_end = 0;
        d.decode_block(block.data(), length, room.data(), capacity, out.carry_nibbles, block_end,
                       out.end_of_trace, out.status, out.fatal, static_cast<int32_t>(offset));
        zept::fuzz::check(length <= len, "consumed more than the block");
        zept::fuzz::check(capacity < room.size(), "the recommended capacity was reached");
        zept::fuzz::check(out.status != CZeptDecoder::status_capacity_reached, "capacity status");
        zept::fuzz::check(d.carry_length() < CZeptDecoder::max_item_bytes, "carry too long");
        out.records.insert(out.records.end(), room.begin(), room.begin() + capacity);
        out.block_end = out.block_end || block_end;
        offset += len;
        if (out.end_of_trace || out.fatal) break;
    }
    out.time_left = d.time_acc();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<CZeptDecoder> whole_decoder[2];
    static std::unique_ptr<CZeptDecoder> split_decoder[2];
    zept::fuzz::Input in(data, size);
    const uint32_t mux_first = in.byte();
    const uint32_t mux_second = in.byte();
    const uint32_t seed = in.byte();
    const uint8_t mini = (in.byte() & 1) && ZEPT_FUZZ_HAS_MINI;
    if (in.rest_size() > (1u << 16)) return 0;
    const uint32_t device = ZEPT_FUZZ_DEVICE;
    if (!whole_decoder[mini]) {
        whole_decoder[mini] = zept::make_decoder_for_device(device, mini);
        split_decoder[mini] = zept::make_decoder_for_device(device, mini);
    }
    // Decoders are reused from input to input, as the message list reuses them across decodes:
    // init must give the same results as a new decoder.
    CZeptDecoder& whole_d = *whole_decoder[mini];
    CZeptDecoder& split_d = *split_decoder[mini];
    whole_d.init(0, device, mux_first, mux_second, mini, 1, nullptr);
    split_d.init(0, device, mux_first, mux_second, mini, 1, nullptr);
    const uint32_t n = static_cast<uint32_t>(in.rest_size());
    const Outcome whole = decode(whole_d, in.rest(), n, nullptr);
    zept::fuzz::Choices blocks(seed);
    const Outcome split = decode(split_d, in.rest(), n, &blocks);
    if (whole.block_end || split.block_end) return 0;
    zept::fuzz::check(whole.records.size() == split.records.size(),
                      "record count differs between splits");
    for (std::size_t i = 0; i < whole.records.size(); ++i) {
        const RawMessage& a = whole.records[i];
        const RawMessage& b = split.records[i];
        if (std::memcmp(&a, &b, sizeof a) != 0) {
            std::fprintf(
                stderr,
                "record %zu: id %04X/%04X a %X/%X aw %u/%u b %X/%X d %llX/%llX size %u/%u src %u/%u "
                "class %u/%u hdr %04X/%04X pos %04X/%04X dt %u/%u\n",
                i, a.id, b.id, a.value_a, b.value_a, a.value_a_width, b.value_a_width, a.value_b,
                b.value_b, static_cast<unsigned long long>(a.data),
                static_cast<unsigned long long>(b.data), a.size, b.size, a.source, b.source,
                a.msg_class, b.msg_class, a.header, b.header, a.position, b.position, a.time_delta,
                b.time_delta);
            zept::fuzz::finding("record differs between splits");
        }
    }
    zept::fuzz::check(whole.fatal == split.fatal, "fatal differs between splits");
    zept::fuzz::check(whole.status == split.status, "missing references differ between splits");
    if (!whole.fatal && !whole.end_of_trace) {
        zept::fuzz::check(whole.carry_nibbles == split.carry_nibbles,
                          "carry differs between splits");
        zept::fuzz::check(whole.time_left == split.time_left, "time left differs between splits");
    }
    return 0;
}
