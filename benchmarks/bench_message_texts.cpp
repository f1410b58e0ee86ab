// Message texts over a whole trace: every output message of a .zept file with program and data
// trace, code and symbols rendered as zeptdl_get_msg_str renders it (all texts, line 0:
// program-trace comments with their whole listings). Two traces: the generated benchmark stream
// (2 MB, generation 2; its program trace gives one-line listings) and, on generation 1, a script
// of sequences over the sample's
// code of 2 to 16 instructions each, with data writes and time counts between them.
//
// Reported: texts/s, messages, and the listing lines rendered per message.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/config_factory.h"
#include "config_model/config_object/config_regs.h"
#include "decoder/texts/arti_context.h"
#include "decoder/decoder_context.h"
#include "decoder/texts/message_text.h"
#include "realistic_sample.h"
#include "tools/trace_encoder/trace_encoder.h"
#include "tools/trace_encoder/trace_stream.h"
#include "tools/trace_encoder/zept_sample.h"

namespace {

constexpr uint32_t bench_device = 0x00205083;  // QV2Fx: the generated stream
constexpr uint32_t device1 = 0x001E9083;       // QV1FxED: the script trace
constexpr size_t sample_trace_bytes = 2u << 20;
constexpr uint32_t sample_code_start = 0x80000000;
constexpr uint32_t sample_code_bytes = 1u << 20;

// The script trace: sequences of 2 to 16 instructions (NOP and ADD pairs of 6 bytes), each
// followed by a data write and a time count.
std::vector<uint8_t> sequence_stream() {
    std::string script;
    for (uint32_t i = 0; i < 40000; ++i) {
        // Each sequence starts below the previous one, as after a backward branch: an IP message
        // then stands for its own instruction only.
        const uint32_t at = sample_code_start + (39999u - i) * 24u;
        const uint32_t pairs = 1 + i % 8;
        script += "PTU_TCX.IPA b=" + std::to_string(at) +
                  "\nPTU_TCX.IPI b=" + std::to_string(pairs * 6) +
                  "\nDTU_SPB.DTW a=0x3FF b=" + std::to_string(0x70000000u + (i % 1000) * 0x10) +
                  " d=0x12 size=4\ntime 7\n";
    }
    script += "eot\n";
    zept::test::TdrEncoder encoder(device1);
    std::string error;
    if (!encoder.add_script(script, &error))
        std::fprintf(stderr, "cannot encode the script: %s\n", error.c_str());
    return encoder.bytes();
}

// Writes and loads a sample (0: the generated stream, 1: the script trace) when it is not the
// one loaded; true when it loaded.
bool load_sample(int which) {
    static int loaded_sample = -1;
    if (loaded_sample == which) return true;
    loaded_sample = -1;
    const bool ok = [which] {
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("bench_message_texts_" + std::to_string(getpid()) + ".zept"))
                                     .string();
        const std::unique_ptr<zept::CZeptConfigRegs> made =
            zept::bench::configure_program_and_spb_trace(
                which == 0 ? zept::zept_device_k2g_full : zept::zept_device_k1g_full,
                which == 0 ? bench_device : device1);
        zept::CZeptConfigRegs& regs = *made;
        zept::test::ZeptSample s =
            zept::bench::sample_with_symbols_and_code(sample_code_start, sample_code_bytes);
        s.form = zept::test::SampleDataForm::tdr;
        s.stream = which == 0
                       ? zept::test::make_trace_stream(bench_device, sample_trace_bytes).bytes
                       : sequence_stream();
        std::string error;
        if (!zept::test::write_zept_sample_file(path, regs, s, &error)) {
            std::fprintf(stderr, "cannot write the sample: %s\n", error.c_str());
            return false;
        }
        std::FILE* f = std::fopen(path.c_str(), "rb");
        const char* text = nullptr;
        const int result = f != nullptr ? zept::g_decoder_context.read_zept_file(f, &text) : -1;
        if (f != nullptr) std::fclose(f);
        std::remove(path.c_str());
        zept::g_arti_context.refresh();
        return result == 0;
    }();
    if (ok) loaded_sample = which;
    return ok;
}

void tdr_columns(void*, uint32_t index, zept::RawHeaderColumns& out) {
    zept::g_decoder_context.format_tdr_columns(index, out);
}

void BM_TextsOfAWholeTrace(benchmark::State& state) {
    if (!load_sample(static_cast<int>(state.range(1)))) {
        state.SkipWithError("the load failed");
        return;
    }
    static zept::MessageTextRenderer renderer;
    zept::MessageList& list = zept::g_decoder_context.list();
    const zept::MessageTextSources src{&list, zept::g_decoder_context.config(),
                                       &zept::g_arti_context, tdr_columns, nullptr};
    const uint32_t n = zept::g_decoder_context.output_count();
    const auto mso = static_cast<uint32_t>(state.range(0));
    uint64_t lines = 0;
    zeptdl_msg_st m;
    zeptdl_msg_str_st s;
    for (auto _ : state) {
        for (uint32_t i = 0; i < n; ++i) {
            list.get_msg(i, m);
            lines += renderer.render(src, &m, mso, 0, &s);
        }
        benchmark::DoNotOptimize(s.comment);
    }
    state.counters["messages"] = n;
    state.counters["texts/s"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["lines/msg"] =
        static_cast<double>(lines) / (static_cast<double>(n) * state.iterations());
}
BENCHMARK(BM_TextsOfAWholeTrace)
    ->Args({ZEPTDL_MSO_BSCM, 0})
    ->Args({ZEPTDL_MSO_BSC, 0})
    ->Args({ZEPTDL_MSO_BASIC, 0})
    ->Args({ZEPTDL_MSO_BSCM, 1})
    ->Args({ZEPTDL_MSO_BSC, 1})
    ->Args({ZEPTDL_MSO_BASIC, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
