// Import of a raw data section of 20 MB (the largest trace a .zept file carries), as the trace-file
// loader does it: recognising the section's form, then reading its bytes; against the plain read
// of the same bytes.
//
// Reported: bytes/s of the data section (MB/s) for the form check alone, the whole import and the
// plain read; and for a text dump (rows of 32 hexadecimal bytes) of 4 MB of trace, bytes/s of the
// trace bytes imported.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "trace_decoding/dump_import.h"

namespace {

constexpr uint32_t dump_section_bytes = 20u << 20;
constexpr char dump_file_header[] = "ZeptDevice=QV2XX_ED\nSTART_OF_TDR\n";

// A trace file in a temporary file: a header, then a raw data section of random bytes (line ends
// and NULs among them, as in trace data). Stays open for all runs, so the file is in the cache.
struct SectionFile {
    std::FILE* file = nullptr;
    long data_start = 0;

    SectionFile() {
        file = std::tmpfile();
        std::fputs(dump_file_header, file);
        data_start = std::ftell(file);
        std::mt19937 rng(2024);
        std::vector<uint8_t> bytes(dump_section_bytes);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fflush(file);
    }
};

SectionFile& section() {
    static SectionFile s;
    return s;
}

void BM_SniffRawSection(benchmark::State& state) {
    SectionFile& s = section();
    for (auto _ : state) {
        std::fseek(s.file, s.data_start, SEEK_SET);
        benchmark::DoNotOptimize(zept::sniff_dump_format(s.file));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * dump_section_bytes);
}
BENCHMARK(BM_SniffRawSection)->Unit(benchmark::kMillisecond);

void BM_ImportRawSection(benchmark::State& state) {
    SectionFile& s = section();
    std::vector<uint8_t> buffer(dump_section_bytes);
    for (auto _ : state) {
        std::fseek(s.file, s.data_start, SEEK_SET);
        uint32_t count = 0, start = 0;
        benchmark::DoNotOptimize(
            zept::import_trace_data(s.file, buffer.data(), dump_section_bytes, count, start));
        if (count != dump_section_bytes)
            state.SkipWithError("the import did not read the whole section");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * dump_section_bytes);
}
BENCHMARK(BM_ImportRawSection)->Unit(benchmark::kMillisecond);

void BM_ReadRawOnly(benchmark::State& state) {
    SectionFile& s = section();
    std::vector<uint8_t> buffer(dump_section_bytes);
    for (auto _ : state) {
        std::fseek(s.file, s.data_start, SEEK_SET);
        uint32_t count = 0;
        zept::read_dump_raw(s.file, buffer.data(), dump_section_bytes, count);
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * dump_section_bytes);
}
BENCHMARK(BM_ReadRawOnly)->Unit(benchmark::kMillisecond);

constexpr uint32_t dump_bytes = 4u << 20;

// A trace file whose data section is a hex-row dump of random trace bytes (32 bytes per line, last
// byte first).
struct HexDumpFile {
    std::FILE* file = nullptr;
    long data_start = 0;

    HexDumpFile() {
        file = std::tmpfile();
        std::fputs(dump_file_header, file);
        data_start = std::ftell(file);
        std::mt19937 rng(2025);
        uint8_t row[32];
        for (uint32_t at = 0; at < dump_bytes; at += 32) {
            for (uint8_t& b : row) b = static_cast<uint8_t>(rng());
            for (int i = 31; i >= 0; --i) std::fprintf(file, "%02X ", row[i]);
            std::fputs("\n", file);
        }
        std::fflush(file);
    }
};

void BM_ImportHexRows(benchmark::State& state) {
    static HexDumpFile dump;
    std::vector<uint8_t> buffer(dump_bytes);
    for (auto _ : state) {
        std::fseek(dump.file, dump.data_start, SEEK_SET);
        uint32_t count = 0, start = 0;
        benchmark::DoNotOptimize(
            zept::import_trace_data(dump.file, buffer.data(), dump_bytes, count, start));
        if (count != dump_bytes) state.SkipWithError("the import did not read the whole dump");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * dump_bytes);
}
BENCHMARK(BM_ImportHexRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
