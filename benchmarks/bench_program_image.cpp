// Symbol providers: load of an ELF file with 20,000 functions whose code calls each other (the
// entry-function scan decodes every instruction), and look-ups by address over 100,000 symbols of
// a trace file.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "program_image/elf_file_provider.h"
#include "program_image/trace_file_symbols.h"
#include "tests/program_image/elf_fixture.h"

namespace {

constexpr uint32_t function_count = 20000;
constexpr uint32_t function_size = 0x40;
constexpr uint32_t code_base = 0x80000000;

// A 32-bit CALL of the traced architecture from `from` to `to` (24-bit halfword displacement).
uint32_t call_word(uint32_t from, uint32_t to) {
    // The halfword displacement is cut to 24 bits, so a backward call wraps: from 0x80000004 to
    // 0x80000000 the difference 0xFFFFFFFC shifts to 0x7FFFFFFE and masks to 0xFFFFFE, which is -2
    // halfwords in 24-bit two's complement.
    const uint32_t v = ((to - from) >> 1) & 0xFFFFFF;
    // Opcode 0x6D sits in the low byte, displacement bits 16 to 23 in the second byte, and the low
    // 16 displacement bits in the upper half of the word.
    return 0x6D | (((v >> 16) & 0xFF) << 8) | ((v & 0xFFFF) << 16);
}

const std::string& calling_elf() {
    static zept::test::TempDir dir;
    // The lambda runs once per process, and the fixed seed gives the same call targets each run;
    // the static TempDir keeps the file alive while the path is in use.
    static const std::string path = [] {
        std::mt19937 rng(5);
        std::string s = ".section .text,\"ax\"\n";
        char line[64];
        for (uint32_t f = 0; f < function_count; ++f) {
            // Each function holds function_size / 4 = 16 call words, so the entry scan decodes
            // 320,000 instructions.
            for (uint32_t i = 0; i < function_size / 4; ++i) {
                const uint32_t from = code_base + f * function_size + i * 4;
                const uint32_t to = code_base + (rng() % function_count) * function_size;
                std::snprintf(line, sizeof line, ".long 0x%08X\n", call_word(from, to));
                s += line;
            }
        }
        s += ".section .data,\"aw\"\n.fill 0x10,1,0\n";
        for (uint32_t f = 0; f < function_count; ++f)
            s += zept::test::symbol_line("function_" + std::to_string(f), "function",
                                         code_base + f * function_size, function_size);
        return zept::test::build_elf(dir, "calls", {s},
                                     zept::test::two_segment_script(code_base, 0x70000000));
    }();
    return path;
}

void BM_ElfLoadWithEntryScan(benchmark::State& state) {
    // An empty path is taken as a failed build.
    if (calling_elf().empty()) {
        state.SkipWithError("the ELF file could not be made");
        return;
    }
    for (auto _ : state) {
        // The provider is made inside the loop, so each iteration times a fresh load plus the
        // entry scan.
        zept::CZeptElfFileLoaderOv provider;
        char text[256];
        if (provider.load(calling_elf().c_str(), text, sizeof text) != 0) {
            state.SkipWithError(text);
            return;
        }
        uint32_t count = 0;
        const zept::SymbolInfo* table = nullptr;
        provider.get_entry_functions(&count, &table);
        benchmark::DoNotOptimize(count);
    }
    state.counters["functions"] = function_count;
}
BENCHMARK(BM_ElfLoadWithEntryScan)->Unit(benchmark::kMillisecond);

constexpr uint32_t trace_symbol_count = 100000;

// 100,000 code symbols, mostly side by side, every tenth spanning its neighbours.
void fill(zept::CZeptElfFromZeptFile& symbols) {
    symbols.reset();
    // Symbols lie 0x20 apart; every tenth is 0x100 long and so covers its own slot and the next
    // seven, e.g. s0 spans 0x80000000 to 0x800000FF over s1 to s7.
    for (uint32_t i = 0; i < trace_symbol_count; ++i)
        symbols.add_code_symbol(code_base + i * 0x20, i % 10 == 0 ? 0x100 : 0x20,
                                ("s" + std::to_string(i)).c_str());
}

void BM_TraceFileIndex(benchmark::State& state) {
    zept::CZeptElfFromZeptFile symbols;
    for (auto _ : state) {
        // Filling is paused out of the timing, so only the index build is measured.
        state.PauseTiming();
        fill(symbols);
        state.ResumeTiming();
        zept::SymbolInfo out;
        symbols.get_code_symbol(code_base, 0, &out, nullptr);  // the first look-up builds the index
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_TraceFileIndex)->Unit(benchmark::kMillisecond);

void BM_TraceFileLookupByAddress(benchmark::State& state) {
    zept::CZeptElfFromZeptFile symbols;
    fill(symbols);
    std::mt19937 rng(9);
    std::vector<uint32_t> addresses(4096);
    // Addresses stay below 100,000 * 0x20 bytes past code_base, so each one falls inside some
    // symbol.
    for (uint32_t& a : addresses) a = code_base + rng() % (trace_symbol_count * 0x20);
    zept::SymbolInfo out;
    // This look-up builds the index before timing starts, so the loop measures searches only.
    symbols.get_code_symbol(code_base, 0, &out, nullptr);
    std::size_t i = 0;
    for (auto _ : state) {
        // Masking with 4095 cycles through the 4096 addresses because the vector size is a power
        // of two.
        symbols.get_code_symbol(addresses[i++ & 4095], 0, &out, nullptr);
        benchmark::DoNotOptimize(out);
    }
    state.counters["lookups/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TraceFileLookupByAddress);

}  // namespace

BENCHMARK_MAIN();
