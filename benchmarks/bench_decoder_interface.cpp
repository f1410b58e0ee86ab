// Message and message-text queries through the decoder's C interface, over a 20 MB generation-2
// .zept trace file (program and data trace, code and symbols sections): libzept_decoder.so loaded
// by path as a caller loads it, then zeptdl_get_msg over every message and zeptdl_get_msg_str
// (all options, line 0) over the messages. The figures stand beside those of the Python binding
// (benchmarks/python_decoder_messages.py, which runs this program for them).
//
//   bench_decoder_interface [--sample FILE.zept] [--write-sample FILE.zept] [benchmark options]
//
// --write-sample writes the sample file and exits; --sample uses the given file instead of a new one.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config_factory.h"
#include "config_regs.h"
#include "device_catalogue.h"
#include "trace_stream.h"
#include "zept_decoder.h"
#include "zept_sample.h"
#include "realistic_sample.h"

namespace {

constexpr uint32_t kDevice = 0x00205083;  // QV2Fx
constexpr size_t kTraceBytes = 20u << 20;
constexpr uint32_t kCodeStart = 0x80000000;
constexpr uint32_t kCodeBytes = 1u << 20;

std::string g_sample_path;

// Writes the sample file: the configuration of a QV2Fx with program trace of CPU 0 and data trace
// of the SPB, 4000 functions and 1000 objects, code over the traced range, 20 MB of TDR data.
bool write_sample(const std::string& path)
{
    zept::CZeptConfigRegs& regs = zept::bench::configure_program_and_spb_trace(zept::zept_device_k2g_full, kDevice);
    zept::test::ZeptSample s = zept::bench::sample_with_symbols_and_code(kCodeStart, kCodeBytes);
    s.form = zept::test::SampleDataForm::tdr;
    s.stream = zept::test::make_trace_stream(kDevice, kTraceBytes).bytes;
    std::string error;
    if (!zept::test::write_zept_sample_file(path, regs, s, &error)) {
        std::fprintf(stderr, "cannot write the sample: %s\n", error.c_str());
        return false;
    }
    return true;
}

struct Library {
    void* handle = nullptr;
    zeptl_return_et (*zept_file_load)(const char*) = nullptr;
    int (*get_num_msg)(void) = nullptr;
    int (*get_msg)(int, zeptdl_msg_st*) = nullptr;
    unsigned (*get_msg_str)(const zeptdl_msg_st*, zeptdl_msg_str_option_et, unsigned, zeptdl_msg_str_st*) = nullptr;
    int messages = 0;

    template <class F>
    void bind(F& field, const char* name)
    {
        void* address = dlsym(handle, name);
        std::memcpy(&field, &address, sizeof address);
    }

    Library()
    {
        handle = dlopen(ZEPT_DECODER_LIB, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        bind(zept_file_load, "zeptdl_zept_file_load");
        bind(get_num_msg, "zeptdl_get_num_msg");
        bind(get_msg, "zeptdl_get_msg");
        bind(get_msg_str, "zeptdl_get_msg_str");
        if (zept_file_load != nullptr && get_num_msg != nullptr) {
            zept_file_load(g_sample_path.c_str());
            messages = get_num_msg();
        }
    }
};

Library& library()
{
    static Library lib;
    return lib;
}

void BM_GetMsg(benchmark::State& state)
{
    Library& lib = library();
    if (lib.get_msg == nullptr || lib.messages <= 0) {
        state.SkipWithError("no decoder library or no messages");
        return;
    }
    zeptdl_msg_st msg;
    int mi = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lib.get_msg(mi, &msg));
        mi = mi + 1 < lib.messages ? mi + 1 : 0;
    }
    state.counters["messages"] = lib.messages;
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetMsg)->MinTime(2.0);

void BM_GetMsgStr(benchmark::State& state)
{
    Library& lib = library();
    if (lib.get_msg_str == nullptr || lib.messages <= 0) {
        state.SkipWithError("zeptdl_get_msg_str not exported or no messages");
        return;
    }
    zeptdl_msg_st msg;
    zeptdl_msg_str_st text;
    int mi = 0;
    for (auto _ : state) {
        lib.get_msg(mi, &msg);
        benchmark::DoNotOptimize(lib.get_msg_str(&msg, ZEPTDL_MSO_BSCMAT, 0, &text));
        mi = mi + 1 < lib.messages ? mi + 1 : 0;
    }
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetMsgStr)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    bool own_sample = true;
    for (int i = 0; i < argc; ++i) {
        if (i + 1 < argc && std::strcmp(argv[i], "--write-sample") == 0)
            return write_sample(argv[i + 1]) ? 0 : 1;
        if (i + 1 < argc && std::strcmp(argv[i], "--sample") == 0) {
            g_sample_path = argv[++i];
            own_sample = false;
            continue;
        }
        rest.push_back(argv[i]);
    }
    if (own_sample) {
        g_sample_path = (std::filesystem::temp_directory_path() /
                         ("bench_decoder_interface_" + std::to_string(getpid()) + ".zept"))
                            .string();
        if (!write_sample(g_sample_path))
            return 1;
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (own_sample)
        std::remove(g_sample_path.c_str());
    return 0;
}
