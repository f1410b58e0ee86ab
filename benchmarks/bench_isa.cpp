// Instruction decoding speed of one decoder of the default core version, over a mixed stream of
// 16- and 32-bit words that all name an instruction (about 60 % 16-bit words, as compiled code
// has): words/s for decoding alone with the flow query (what flow reconstruction and the entry
// scan do for every instruction) and for decoding with disassembly text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "isa/disasm_decoder.h"

namespace {

using zept::DisasmDecoder;
using zept::ISA_VERSION_DEFAULT;

std::vector<uint64_t> make_stream(DisasmDecoder& decoder, std::size_t count) {
    std::mt19937_64 rng(99);
    std::vector<uint64_t> words;
    words.reserve(count);
    while (words.size() < count) {
        uint64_t code = rng();
        code = (rng() % 10 < 6) ? (code & ~uint64_t{1}) : (code | 1);
        decoder.decode(code);
        if (decoder.decoded().id != 0) words.push_back(code);
    }
    return words;
}

void BM_Decode(benchmark::State& state) {
    DisasmDecoder decoder(ISA_VERSION_DEFAULT);
    decoder.set_version(ISA_VERSION_DEFAULT);
    const std::vector<uint64_t> words = make_stream(decoder, 1 << 16);
    int64_t flows = 0;
    for (auto _ : state) {
        for (uint64_t code : words) {
            decoder.decode(code);
            int type;
            int offset = 0;
            bool absolute = false;
            flows += decoder.get_flow_info(type, offset, absolute) ? offset : 0;
        }
    }
    benchmark::DoNotOptimize(flows);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words.size()));
}
BENCHMARK(BM_Decode);

void BM_Disassemble(benchmark::State& state) {
    DisasmDecoder decoder(ISA_VERSION_DEFAULT);
    decoder.set_version(ISA_VERSION_DEFAULT);
    const std::vector<uint64_t> words = make_stream(decoder, 1 << 16);
    int64_t bytes = 0;
    for (auto _ : state) {
        for (uint64_t code : words) {
            bytes += decoder.disassemble(code);
            bytes += decoder.text()[1];
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words.size()));
}
BENCHMARK(BM_Disassemble);

}  // namespace

BENCHMARK_MAIN();
