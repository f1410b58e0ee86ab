// Post-processing throughput: every pass of the message list (time, status, program-flow
// reconstruction with code from the code image and the library's instruction decoder, calls,
// output filter, context saves, markers) over a long program- and data-trace stream of each
// generation, without ELF files. The stream is decoded once; each iteration post-processes the
// same raw messages with a reset, as a single decoding does.
//
// Each CPU block of the device traces a core (cores 0, 1, ...), as a configuration of program
// trace on every block does.
//
// Reported: messages/s (raw messages post-processed), and ptu_with_address, the share of program-
// trace messages that got an instruction address (so that the figure is known to include the
// walks over code).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>

#include "config_model/k12g/config_regs_k12g.h"
#include "config_model/k3g/config_regs_k3g.h"
#include "decoder/message_list.h"
#include "decoder/program_code.h"
#include "program_image/program_image.h"
#include "tools/trace_encoder/trace_stream.h"

namespace {

using namespace zept;

template <class Config>
void BM_PostProcess(benchmark::State& state, uint32_t device) {
    Config config;
    config.init_device(device);
    // Every CPU block traces a core's program flow, so that the stream's program-trace messages
    // belong to a traced core on every generation.
    for (uint32_t b = 0; b < config.num_cpu_blocks(); ++b) config.setup_opoint(192 + b);
    static ProgramImage image;
    image.set_device(device, nullptr);
    ProgramImageCode code(image);
    MessageList list(std::make_unique<DisasmClassifier>());
    const test::TraceStream stream = test::make_trace_stream(device, 512u << 10);
    list.setup(config, &code);
    uint32_t raw = 0, out = 0;
    uint8_t fatal = 0;
    list.decode_tdr_blocks(stream.bytes.data(), static_cast<uint32_t>(stream.bytes.size()), raw,
                           fatal);

    // Code over the whole range of instruction addresses (16-bit NOPs).
    uint32_t highest = 0x80000000;
    for (uint32_t j = 0; j < raw; ++j) {
        const RawMessage& m = list.raw()[j];
        if (m.msg_class == 192 && m.msg_kind == 49) highest = std::max(highest, m.value_b);
    }
    const std::array<uint8_t, 32> line{};
    for (uint64_t a = 0x7FFF0000u; a < uint64_t{highest} + 0x20000; a += 32)
        image.store_code_line(image.code_image().image_address(0, static_cast<uint32_t>(a)),
                              line.data());

    list.post_process(true, out, true);
    for (auto _ : state) {
        list.post_process(true, out, true);
        benchmark::DoNotOptimize(out);
    }
    uint32_t ptu = 0, with_address = 0;
    for (uint32_t j = 0; j < raw; ++j) {
        const RawMessage& m = list.raw()[j];
        if (m.msg_class == 192 && m.msg_kind >= 49 && m.msg_kind <= 53) {
            ++ptu;
            with_address += list.flow()[j].address != 0;
        }
    }
    if (fatal || raw != stream.messages) state.SkipWithError("the stream did not decode whole");
    state.counters["messages"] =
        benchmark::Counter(static_cast<double>(raw) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["ptu_with_address"] = ptu == 0 ? 0.0 : static_cast<double>(with_address) / ptu;
    state.counters["raw_messages"] = raw;
    image.unload_all();
}

void BM_PostProcessK1g(benchmark::State& state) {
    BM_PostProcess<CZeptConfigRegsK1g>(state, 0x001E9083u);
}
void BM_PostProcessK2g(benchmark::State& state) {
    BM_PostProcess<CZeptConfigRegsK2g>(state, 0x00205083u);
}
void BM_PostProcessK3g(benchmark::State& state) {
    BM_PostProcess<CZeptConfigRegsK3g>(state, 0x0022B083u);
}

BENCHMARK(BM_PostProcessK1g)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostProcessK2g)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostProcessK3g)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
