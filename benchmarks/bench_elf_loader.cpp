// ELF reader: load time of a file with 20,000 functions and 20,000 data objects, and look-ups per
// second by address and by name over it. The file is made with binutils when the benchmark starts.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "program_image/elf_loader.h"
#include "tests/program_image/elf_fixture.h"

namespace {

using zept::ElfLoader;

// Gives 20000 functions and 20000 data objects, which is the 40000 reported as symbols.
constexpr uint32_t symbol_count = 20000;

const std::string& big_elf() {
    // Static, so the directory holding the built file lasts for the whole process.
    static zept::test::TempDir dir;
    // Built once on first call. Function i starts at 0x80000000 + i * 0x40 with size 0x30, leaving
    // a 0x10 gap. Object i starts at 0x70000000 + i * 0x10 with size 8. For example, function_3
    // covers 0x800000C0 to 0x800000EF.
    static const std::string path = [] {
        std::string s =
            ".section .text,\"ax\"\n.fill 0x100,1,0x5A\n.section .data,\"aw\"\n.fill 0x10,1,0\n";
        for (uint32_t i = 0; i < symbol_count; ++i) {
            s += zept::test::symbol_line("function_" + std::to_string(i), "function",
                                         0x80000000 + i * 0x40, 0x30);
            s += zept::test::symbol_line("object_" + std::to_string(i), "object",
                                         0x70000000 + i * 0x10, 8);
        }
        return zept::test::build_elf(dir, "big", {s},
                                     zept::test::two_segment_script(0x80000000, 0x70000000));
    }();
    return path;
}

std::unique_ptr<ElfLoader> load_big() {
    auto elf = std::make_unique<ElfLoader>();
    elf->use_physical_address = false;
    elf->set_path(big_elf().c_str());
    // Receives the loader's error text. On failure the caller only sees nullptr.
    char text[zept::elf_error_text_size];
    if (!elf->load(text)) return nullptr;
    return elf;
}

void BM_ElfLoad(benchmark::State& state) {
    // An empty path is taken as a failed build.
    if (big_elf().empty()) {
        state.SkipWithError("the ELF file could not be made");
        return;
    }
    for (auto _ : state) {
        // A fresh loader per iteration, destroyed at the end of it, so both loading and teardown
        // are timed.
        auto elf = load_big();
        benchmark::DoNotOptimize(elf.get());
    }
    state.counters["symbols"] = 2 * symbol_count;
}
BENCHMARK(BM_ElfLoad)->Unit(benchmark::kMillisecond);

// Random addresses inside functions (or data objects), so that every look-up moves the cursor far.
void lookups_by_address(benchmark::State& state, bool data) {
    auto elf = load_big();
    if (!elf) {
        state.SkipWithError("the ELF file could not be loaded");
        return;
    }
    std::mt19937 rng(7);
    std::vector<uint32_t> addresses(4096);
    // The offsets stay below each symbol's size (0x30 for functions, 8 for objects), so every
    // address lies inside some symbol.
    for (uint32_t& a : addresses)
        a = data ? 0x70000000 + (rng() % symbol_count) * 0x10 + rng() % 8
                 : 0x80000000 + (rng() % symbol_count) * 0x40 + rng() % 0x30;
    std::size_t i = 0;
    uint64_t found = 0;
    for (auto _ : state) {
        const char* name;
        uint32_t start, size;
        // 4096 is a power of two, so the mask cycles through the table like a modulo.
        const uint32_t a = addresses[i++ & 4095];
        // found sums the boolean results. DoNotOptimize on it keeps the look-ups from being
        // dropped.
        found += data ? elf->find_data(a, &name, &start, &size)
                      : elf->find_function(a, &name, &start, &size);
    }
    benchmark::DoNotOptimize(found);
    state.counters["lookups/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_FunctionByAddress(benchmark::State& state) { lookups_by_address(state, false); }
void BM_DataByAddress(benchmark::State& state) { lookups_by_address(state, true); }
BENCHMARK(BM_FunctionByAddress);
BENCHMARK(BM_DataByAddress);

void lookups_by_name(benchmark::State& state, bool data) {
    auto elf = load_big();
    if (!elf) {
        state.SkipWithError("the ELF file could not be loaded");
        return;
    }
    std::mt19937 rng(11);
    std::vector<std::string> names(4096);
    // Names are drawn from the same index range as the built symbols, so each one exists in the
    // file.
    for (std::string& n : names)
        n = (data ? "object_" : "function_") + std::to_string(rng() % symbol_count);
    std::size_t i = 0;
    uint64_t found = 0;
    for (auto _ : state) {
        uint32_t start, size;
        const char* n = names[i++ & 4095].c_str();
        found += data ? elf->find_data_address(n, &start, &size)
                      : elf->find_function_address(n, &start, &size);
    }
    benchmark::DoNotOptimize(found);
    state.counters["lookups/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_FunctionByName(benchmark::State& state) { lookups_by_name(state, false); }
void BM_DataByName(benchmark::State& state) { lookups_by_name(state, true); }
BENCHMARK(BM_FunctionByName);
BENCHMARK(BM_DataByName);

}  // namespace

BENCHMARK_MAIN();
