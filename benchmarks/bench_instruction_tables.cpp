// Building the instruction tables: every decoder builds its block at construction and again at
// every version set, so a set-up runs at each decoding set-up. Rebuilds of one block (storage
// reused) and fresh blocks, for the default core version; and look-ups of a mixed word stream
// straight on the tables (no decode cache).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "isa/instruction_block.h"

namespace {

using zept::InstructionBlock;
using zept::ISA_VERSION_DEFAULT;

void BM_RebuildBlock(benchmark::State& state) {
    InstructionBlock block(ISA_VERSION_DEFAULT);
    for (auto _ : state) {
        block.setup_instructions(ISA_VERSION_DEFAULT);
        benchmark::DoNotOptimize(block.record_count());
    }
}
BENCHMARK(BM_RebuildBlock);

void BM_NewBlock(benchmark::State& state) {
    for (auto _ : state) {
        auto block = std::make_unique<InstructionBlock>(ISA_VERSION_DEFAULT);
        benchmark::DoNotOptimize(block->record_count());
    }
}
BENCHMARK(BM_NewBlock);

void BM_LookUp(benchmark::State& state) {
    InstructionBlock block(ISA_VERSION_DEFAULT);
    std::mt19937 rng(7);
    std::vector<uint32_t> words;
    while (words.size() < (1u << 16)) {
        const uint32_t word = static_cast<uint32_t>(rng());
        if (block.lookup(word) != 0) words.push_back(word);
    }
    int64_t sum = 0;
    for (auto _ : state) {
        for (uint32_t word : words) sum += block.record_by_id(block.lookup(word))->format;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words.size()));
}
BENCHMARK(BM_LookUp);

}  // namespace

BENCHMARK_MAIN();
