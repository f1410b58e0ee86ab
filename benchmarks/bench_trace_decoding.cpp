// Raw decoding speed per decoder class on a mixed program- and data-trace stream, against a
// plain pass that only reads every nibble of the same buffer.
//
// Reported per generation: bytes/s (MB/s), messages/s, and nibble_pass_ratio = decoding time /
// plain-pass time for the same bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tools/trace_encoder/trace_encoder.h"
#include "tools/trace_encoder/trace_stream.h"
#include "trace_decoding/raw_message.h"
#include "trace_decoding/trace_decoder.h"

namespace {

using zept::CZeptDecoder;
using zept::RawMessage;
using zept::test::TdrEncoder;
using zept::test::TraceItem;

using Stream = zept::test::TraceStream;

const Stream& stream_for(uint32_t device) {
    static std::vector<std::pair<uint32_t, std::unique_ptr<Stream>>> cache;
    for (auto& entry : cache) {
        if (entry.first == device) return *entry.second;
    }
    cache.emplace_back(device,
                       std::make_unique<Stream>(zept::test::make_trace_stream(device, 4u << 20)));
    return *cache.back().second;
}

// Reads every nibble of the buffer once; returns a value that depends on all of them.
__attribute__((noinline)) uint64_t nibble_pass(const uint8_t* data, std::size_t n) {
    uint64_t zero_nibbles = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const uint8_t b = data[i];
        zero_nibbles += (b & 0x0F) == 0;
        zero_nibbles += (b >> 4) == 0;
    }
    return zero_nibbles;
}

// CPU time of the calling thread in seconds (the benchmarks report CPU time too).
double thread_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double seconds_of_nibble_pass(const std::vector<uint8_t>& bytes) {
    double total = 0;
    const int passes = 20;
    for (int r = 0; r < passes; ++r) {
        const double t0 = thread_seconds();
        benchmark::DoNotOptimize(nibble_pass(bytes.data(), bytes.size()));
        total += thread_seconds() - t0;
    }
    return total / passes;
}

// Decodes the whole stream as the message list does: blocks of the decoder's block size, each
// with the capacity that a block can never fill, into one reserved (not cleared) record array.
void BM_Decode(benchmark::State& state, uint32_t device) {
    const Stream& s = stream_for(device);
    std::unique_ptr<CZeptDecoder> decoder = zept::make_decoder_for_device(device, 0);
    decoder->init(0, device, 0x08080808, 0x1B, 0, 1, nullptr);
    const uint32_t block = decoder->block_size();
    const std::size_t blocks = (s.bytes.size() + block - 1) / block;
    const std::size_t room = blocks * CZeptDecoder::block_capacity(block);
    std::unique_ptr<RawMessage[]> records(new RawMessage[room]);
    auto decode_all = [&]() {
        decoder->init(0, device, 0x08080808, 0x1B, 0, 1, nullptr);
        std::size_t count = 0;
        for (std::size_t offset = 0; offset < s.bytes.size(); offset += block) {
            uint32_t length =
                static_cast<uint32_t>(std::min<std::size_t>(block, s.bytes.size() - offset));
            uint32_t capacity = CZeptDecoder::block_capacity(length);
            uint8_t carry = 0, block_end = 0, eot = 0, fatal = 0;
            uint32_t status = 0;
            decoder->decode_block(s.bytes.data() + offset, length, records.get() + count, capacity,
                                  carry, block_end, eot, status, fatal,
                                  static_cast<int32_t>(offset));
            count += capacity;
        }
        return count;
    };
    // The message list reuses its record array from decode to decode: one decode before the
    // measurement maps its pages.
    uint64_t produced = decode_all();
    double decode_seconds = 0;
    for (auto _ : state) {
        const double t0 = thread_seconds();
        produced = decode_all();
        benchmark::DoNotOptimize(records.get());
        benchmark::ClobberMemory();
        decode_seconds += thread_seconds() - t0;
    }
    if (produced != s.messages)
        state.SkipWithError("decoded record count differs from the encoded one");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(s.bytes.size()));
    state.counters["messages"] =
        benchmark::Counter(static_cast<double>(produced) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["bytes_per_message"] =
        static_cast<double>(s.bytes.size()) / static_cast<double>(s.messages);
    // Ratio of the decoding time to the time of a plain pass over every nibble.
    const double pass = seconds_of_nibble_pass(s.bytes);
    state.counters["nibble_pass_ratio"] =
        decode_seconds / static_cast<double>(state.iterations()) / pass;
}

void BM_NibblePass(benchmark::State& state, uint32_t device) {
    const Stream& s = stream_for(device);
    for (auto _ : state) benchmark::DoNotOptimize(nibble_pass(s.bytes.data(), s.bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(s.bytes.size()));
}

// With --benchmark_repetitions=N the "min" row holds the least time and the "max" row the most
// bytes and messages per second of the repetitions: on a shared machine they are the figures
// least disturbed by others.
double best_of(const std::vector<double>& v, bool larger) {
    return larger ? *std::max_element(v.begin(), v.end()) : *std::min_element(v.begin(), v.end());
}

void configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond);
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return best_of(v, false); });
    b->ComputeStatistics("max", [](const std::vector<double>& v) { return best_of(v, true); });
}

BENCHMARK_CAPTURE(BM_Decode, K1g, 0x001E9083u)->Apply(configure);
BENCHMARK_CAPTURE(BM_Decode, K2g, 0x00205083u)->Apply(configure);
BENCHMARK_CAPTURE(BM_Decode, K3g, 0x0022B083u)->Apply(configure);
BENCHMARK_CAPTURE(BM_Decode, K3gQv3Fa, 0x1021E083u)->Apply(configure);
BENCHMARK_CAPTURE(BM_NibblePass, K3g, 0x0022B083u)->Apply(configure);

}  // namespace

BENCHMARK_MAIN();
