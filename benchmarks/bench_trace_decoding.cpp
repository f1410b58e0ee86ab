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

#include "trace_decoding/raw_message.h"
#include "trace_decoding/trace_decoder.h"
#include "trace_encoder.h"

namespace {

using zept::CZeptDecoder;
using zept::RawMessage;
using zept::test::TdrEncoder;
using zept::test::TraceItem;

struct Stream {
    std::vector<uint8_t> bytes;
    uint32_t messages = 0;
};

// A stream of about `target` bytes as a CPU's program and data trace looks: mostly compressed
// instruction increments and data accesses near the previous ones, now and then a full address,
// a call or return, a status message and a time count.
Stream make_stream(uint32_t device, std::size_t target)
{
    TdrEncoder enc(device);
    std::mt19937_64 rng(12345);
    auto id_of = [&](const char* name) { return enc.find_message(name); };
    const int ipi = id_of("PTU_TCX.IPI");
    const int ipa = id_of("PTU_TCX.IPA");
    const int ipc = id_of("PTU_TCX.IPC");
    const int ipr = id_of("PTU_TCX.IPR");
    const int dst = id_of("DCU_TCX.DST");
    int writes[2] = {id_of("DTU0_TCX.DTW"), id_of("DTU_SPB.DTW")};
    int reads[2] = {id_of("DTU0_TCX.DTR"), id_of("DTU_SPB.DTR")};
    if (reads[0] < 0)
        reads[0] = id_of("DTU0_TCX.DTRA");  // the CPU data units of generation 1 trace read addresses
    uint32_t ip = 0x80000000;
    uint32_t address = 0x70000000;
    auto add = [&](int id, bool compressed, uint32_t a, uint32_t b, uint64_t d, uint8_t size) {
        TraceItem item;
        item.id = static_cast<uint16_t>(id + (compressed ? 32 : 0));
        item.value_a = a;
        item.value_b = b;
        item.data = d;
        item.size = size;
        std::string error;
        if (!enc.add(item, &error)) {
            std::fprintf(stderr, "encoder: %s (id %d)\n", error.c_str(), id);
            std::abort();
        }
    };
    // References for every compressed message.
    add(ipa, false, 0, ip, 0, 0);
    add(ipi, false, 0, 4, 0, 0);
    for (int k = 0; k < 2; ++k) {
        add(writes[k], false, 0, address, 0x12, 1);
        add(reads[k], false, 0, address, 0x34, 1);
    }
    while (enc.nibble_count() / 2 < target) {
        const uint32_t pick = static_cast<uint32_t>(rng() % 100);
        const uint8_t sizes[] = {1, 2, 4, 4};
        if (pick < 40) {
            add(ipi, true, 0, static_cast<uint32_t>(2 + rng() % 30), 0, 0);
        } else if (pick < 45) {
            ip += static_cast<uint32_t>(rng() % 4096);
            add(ipa, true, 0, ip, 0, 0);
        } else if (pick < 48) {
            const uint32_t target_ip = ip + static_cast<uint32_t>(rng() % 0x10000);
            add(ipc, true, 0, ip + 4, target_ip, 0);
            ip = target_ip;
        } else if (pick < 50) {
            const uint32_t back = ip - static_cast<uint32_t>(rng() % 0x10000);
            add(ipr, true, 0, ip + 2, back, 0);
            ip = back;
        } else if (pick < 51) {
            add(dst, false, 0, static_cast<uint32_t>(rng() % 64), 0, 0);
        } else if (pick < 55) {
            TraceItem t;
            t.kind = TraceItem::Kind::time_count;
            t.count = static_cast<uint32_t>(rng() % 200);
            enc.add(t);
        } else {
            const int unit = pick < 90 ? 0 : 1;
            const bool write = rng() % 2 == 0;
            address += static_cast<uint32_t>(rng() % 64) * 4;
            const uint8_t size = sizes[rng() % 4];
            const uint64_t data = rng() & (size == 4 ? 0xFFFFFFFFull : size == 2 ? 0xFFFF : 0xFF);
            const int id = write ? writes[unit] : reads[unit];
            const bool has_data = enc.tables().definition(id).data_width > 0;
            add(id, true, static_cast<uint32_t>(rng() % 8), address, has_data ? data : 0, has_data ? size : 0);
        }
    }
    Stream s;
    s.bytes = enc.bytes();
    s.messages = static_cast<uint32_t>(enc.expected_records().size());
    return s;
}

const Stream& stream_for(uint32_t device)
{
    static std::vector<std::pair<uint32_t, std::unique_ptr<Stream>>> cache;
    for (auto& entry : cache) {
        if (entry.first == device)
            return *entry.second;
    }
    cache.emplace_back(device, std::make_unique<Stream>(make_stream(device, 4u << 20)));
    return *cache.back().second;
}

// Reads every nibble of the buffer once; returns a value that depends on all of them.
__attribute__((noinline)) uint64_t nibble_pass(const uint8_t* data, std::size_t n)
{
    uint64_t zero_nibbles = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const uint8_t b = data[i];
        zero_nibbles += (b & 0x0F) == 0;
        zero_nibbles += (b >> 4) == 0;
    }
    return zero_nibbles;
}

// CPU time of the calling thread in seconds (the benchmarks report CPU time too).
double thread_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double seconds_of_nibble_pass(const std::vector<uint8_t>& bytes)
{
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
void BM_Decode(benchmark::State& state, uint32_t device)
{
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
            uint32_t length = static_cast<uint32_t>(std::min<std::size_t>(block, s.bytes.size() - offset));
            uint32_t capacity = CZeptDecoder::block_capacity(length);
            uint8_t carry = 0, block_end = 0, eot = 0, fatal = 0;
            uint32_t status = 0;
            decoder->decode_block(s.bytes.data() + offset, length, records.get() + count, capacity, carry, block_end,
                                  eot, status, fatal, static_cast<int32_t>(offset));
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
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.bytes.size()));
    state.counters["messages"] =
        benchmark::Counter(static_cast<double>(produced) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["bytes_per_message"] = static_cast<double>(s.bytes.size()) / static_cast<double>(s.messages);
    // Ratio of the decoding time to the time of a plain pass over every nibble.
    const double pass = seconds_of_nibble_pass(s.bytes);
    state.counters["nibble_pass_ratio"] = decode_seconds / static_cast<double>(state.iterations()) / pass;
}

void BM_NibblePass(benchmark::State& state, uint32_t device)
{
    const Stream& s = stream_for(device);
    for (auto _ : state)
        benchmark::DoNotOptimize(nibble_pass(s.bytes.data(), s.bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.bytes.size()));
}

// With --benchmark_repetitions=N the "min" row holds the least time and the "max" row the most
// bytes and messages per second of the repetitions: on a shared machine they are the figures
// least disturbed by others.
double best_of(const std::vector<double>& v, bool larger)
{
    return larger ? *std::max_element(v.begin(), v.end()) : *std::min_element(v.begin(), v.end());
}

void configure(benchmark::internal::Benchmark* b)
{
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
