// Load of a 20 MB generation-2 .zept trace file with program and data trace, a code section over
// the traced range and a symbols section of 4000 functions and 1000 objects, no ELF file: the
// decoder context's whole trace-file load (configuration, symbols, code, data import, decoding,
// post-processing), as zeptdl_zept_file_load runs it.
//
// Reported: MB/s of the file, messages/s, the output messages, the bytes per message of the raw,
// flow and output arrays, and the peak memory of a load in a process of its own (a forked child's
// ru_maxrss) against a child that loads nothing, also as a multiple of the trace size.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/config_factory.h"
#include "config_model/config_object/config_regs.h"
#include "decoder/decoder_context.h"
#include "realistic_sample.h"
#include "tools/trace_encoder/trace_stream.h"
#include "tools/trace_encoder/zept_sample.h"

namespace {

constexpr uint32_t bench_device = 0x00205083;  // QV2Fx
constexpr size_t sample_trace_bytes = 20u << 20;
constexpr uint32_t sample_code_start = 0x80000000;
constexpr uint32_t sample_code_bytes = 1u << 20;

struct SampleFile {
    std::string path;
    uint64_t size = 0;
    uint64_t trace_bytes = 0;

    SampleFile() {
        path = (std::filesystem::temp_directory_path() /
                ("bench_zept_load_" + std::to_string(getpid()) + ".zept"))
                   .string();
        const std::unique_ptr<zept::CZeptConfigRegs> made =
            zept::bench::configure_program_and_spb_trace(zept::zept_device_k2g_full, bench_device);
        zept::CZeptConfigRegs& regs = *made;
        zept::test::ZeptSample s =
            zept::bench::sample_with_symbols_and_code(sample_code_start, sample_code_bytes);
        s.form = zept::test::SampleDataForm::tdr;
        s.stream = zept::test::make_trace_stream(bench_device, sample_trace_bytes).bytes;
        trace_bytes = s.stream.size();
        std::string error;
        if (!zept::test::write_zept_sample_file(path, regs, s, &error))
            std::fprintf(stderr, "cannot write the sample: %s\n", error.c_str());
        size = std::filesystem::file_size(path);
    }
    ~SampleFile() { std::remove(path.c_str()); }
};

SampleFile& sample() {
    static SampleFile s;
    return s;
}

// Loads the sample once; returns the loader's result.
int load_once() {
    std::FILE* f = std::fopen(sample().path.c_str(), "rb");
    if (f == nullptr) return -100;
    const char* text = nullptr;
    const int result = zept::g_decoder_context.read_zept_file(f, &text);
    std::fclose(f);
    return result;
}

// Peak resident memory in KB of a child process that loads the sample (or does nothing).
long child_peak_kb(bool load) {
    const pid_t pid = fork();
    if (pid == 0) _exit(load ? (load_once() == 0 ? 0 : 1) : 0);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

void BM_PeakMemoryOfOneLoad(benchmark::State& state) {
    SampleFile& s = sample();
    long baseline = 0, peak = 0;
    for (auto _ : state) {
        baseline = child_peak_kb(false);
        peak = child_peak_kb(true);
    }
    const double extra_mb = static_cast<double>(peak - baseline) / 1024.0;
    state.counters["baseline_MB"] = static_cast<double>(baseline) / 1024.0;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    state.counters["load_MB"] = extra_mb;
    state.counters["load_per_trace_size"] =
        extra_mb * 1024.0 * 1024.0 / static_cast<double>(s.trace_bytes);
}
BENCHMARK(BM_PeakMemoryOfOneLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadZeptFile20MB(benchmark::State& state) {
    SampleFile& s = sample();
    int result = 0;
    for (auto _ : state) result = load_once();
    if (result != 0) {
        state.SkipWithError("the load failed");
        return;
    }
    const zept::MessageList& list = zept::g_decoder_context.list();
    const double messages = zept::g_decoder_context.output_count();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size));
    state.counters["messages"] = messages;
    state.counters["raw_messages"] = list.raw_count();
    state.counters["messages/s"] = benchmark::Counter(
        messages * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["file_MB"] = static_cast<double>(s.size) / (1024.0 * 1024.0);
    state.counters["raw_B/msg"] = list.raw_capacity() * sizeof(zept::RawMessage) / messages;
    state.counters["flow_B/msg"] = list.flow_capacity() * sizeof(zept::FlowRecord) / messages;
    state.counters["order_B/msg"] = list.flow_capacity() * sizeof(uint32_t) / messages;
    state.counters["trace_B/msg"] = static_cast<double>(s.trace_bytes) / messages;
}
BENCHMARK(BM_LoadZeptFile20MB)->Unit(benchmark::kMillisecond)->MinTime(8.0);

// The decoding of the loaded trace alone (the file's trace buffer, already imported), without and
// with post-processing: what of the load is decoding and what is post-processing.
void BM_DecodeLoadedTrace(benchmark::State& state) {
    SampleFile& s = sample();
    if (load_once() != 0 || zept::g_decoder_context.last_data() == nullptr) {
        state.SkipWithError("the load failed");
        return;
    }
    const uint32_t mode =
        state.range(0) != 0 ? static_cast<uint32_t>(ZEPTDL_DM_SINGLE) : zept::decoding_mode_raw;
    const uint8_t* data = zept::g_decoder_context.last_data();
    const uint32_t size = zept::g_decoder_context.last_size();
    for (auto _ : state) {
        const char* text = nullptr;
        zept::g_decoder_context.decode_tdr(data, size, &text, mode);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.trace_bytes));
    state.counters["messages"] = zept::g_decoder_context.output_count();
}
BENCHMARK(BM_DecodeLoadedTrace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
