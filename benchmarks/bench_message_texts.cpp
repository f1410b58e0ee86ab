// Message texts over a whole trace: every output message of a 2 MB generation-2 .zept file with
// program and data trace, code and symbols rendered as zeptdl_get_msg_str renders it (all texts,
// the multi-line form, line 0: program-trace comments with their whole listings).
//
// Reported: texts/s, messages, and the listing lines rendered per message.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "config_factory.h"
#include "config_regs.h"
#include "decoder/arti_context.h"
#include "decoder/decoder_context.h"
#include "decoder/message_text.h"
#include "device_catalogue.h"
#include "trace_stream.h"
#include "zept_sample.h"

namespace {

constexpr uint32_t kDevice = 0x00205083;  // QV2Fx
constexpr size_t kTraceBytes = 2u << 20;
constexpr uint32_t kCodeStart = 0x80000000;
constexpr uint32_t kCodeBytes = 1u << 20;

// Writes and loads the sample once; true when it loaded.
bool load_sample()
{
    static const bool loaded = [] {
        const std::string path =
            (std::filesystem::temp_directory_path() / ("bench_message_texts_" + std::to_string(getpid()) + ".zept"))
                .string();
        zeptl_zeptc_st empty{};
        empty.zept_device = zept::zept_device_k2g_full;
        empty.device_type = kDevice;
        empty.vsi = 1500;
        zept::apply_zeptc(empty);
        zept::CZeptConfigRegs& regs = *zept::g_config_regs;
        regs.setup_opoint(192);
        regs.setup_opoint(176);
        regs.set_mcx_time(ZCTRL_TIME_TICKS);

        zept::test::ZeptSample s;
        s.symbols_section = true;
        for (uint32_t i = 0; i < 4000; ++i)
            s.code_symbols.push_back({kCodeStart + i * 0x100, 0x100, "function_" + std::to_string(i)});
        for (uint32_t i = 0; i < 1000; ++i)
            s.data_symbols.push_back({0x70000000 + i * 0x10, 0x10, "object_" + std::to_string(i)});
        // Code over the traced range (image addresses: segment 8 is kept as 0xA): NOPs and ADDs.
        s.code_section = true;
        for (uint32_t a = 0; a + 6 <= kCodeBytes; a += 6) {
            s.code.push_back({kCodeStart + 0x20000000 + a, 0x0000, 2});
            s.code.push_back({kCodeStart + 0x20000000 + a + 2, 0x0000000B, 4});
        }
        s.form = zept::test::SampleDataForm::tdr;
        s.stream = zept::test::make_trace_stream(kDevice, kTraceBytes).bytes;
        std::string error;
        if (!zept::test::write_zept_sample_file(path, regs, s, &error)) {
            std::fprintf(stderr, "cannot write the sample: %s\n", error.c_str());
            return false;
        }
        std::FILE* f = std::fopen(path.c_str(), "rb");
        const char* text = nullptr;
        const int result = f != nullptr ? zept::g_decoder_context.read_zept_file(f, &text) : -1;
        if (f != nullptr)
            std::fclose(f);
        std::remove(path.c_str());
        zept::g_arti_context.refresh();
        return result == 0;
    }();
    return loaded;
}

void tdr_columns(void*, uint32_t index, zept::RawHeaderColumns& out)
{
    zept::g_decoder_context.format_tdr_columns(index, out);
}

void BM_TextsOfAWholeTrace(benchmark::State& state)
{
    if (!load_sample()) {
        state.SkipWithError("the load failed");
        return;
    }
    static zept::MessageTextRenderer renderer;
    zept::MessageList& list = zept::g_decoder_context.list();
    const zept::MessageTextSources src{&list, zept::g_config_regs, &zept::g_arti_context, tdr_columns, nullptr};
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
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lines/msg"] = static_cast<double>(lines) / (static_cast<double>(n) * state.iterations());
}
BENCHMARK(BM_TextsOfAWholeTrace)
    ->Arg(ZEPTDL_MSO_BSCM)
    ->Arg(ZEPTDL_MSO_BSC)
    ->Arg(ZEPTDL_MSO_BASIC)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
