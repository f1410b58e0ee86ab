// Loads and message and message-text queries through the decoder's C interface, over a 20 MB
// generation-2 .zept trace file (program and data trace, code and symbols sections):
// libzept_decoder.so loaded by path as a caller loads it, then zeptdl_get_msg over every message
// and zeptdl_get_msg_str (all options, line 0) over the messages. The figures stand beside those of
// the Python binding (benchmarks/python_decoder_messages.py, which runs this program for them).
//
// The load is measured twice: the first load in a fresh process (this program started again for
// each iteration, as a script that decodes one trace per run), and a later load in this process,
// whose arrays already exist. Both come from one run so that their ratio holds on a busy machine;
// the fresh process also times a second load of its own (later_ms) and reports its peak resident
// memory after the first load.
//
//   bench_decoder_interface [--sample FILE.zept] [--write-sample FILE.zept] [benchmark options]
//   bench_decoder_interface --time-loads FILE.zept   (the fresh process: prints its figures)
//
// --write-sample writes the sample file and exits; --sample uses the given file instead of a new
// one.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/config_factory.h"
#include "config_model/config_object/config_regs.h"
#include "realistic_sample.h"
#include "tools/trace_encoder/trace_stream.h"
#include "tools/trace_encoder/zept_sample.h"
#include "zept_decoder.h"

namespace {

constexpr uint32_t bench_device = 0x00205083;  // QV2Fx
constexpr size_t sample_trace_bytes = 20u << 20;
constexpr uint32_t sample_code_start = 0x80000000;
constexpr uint32_t sample_code_bytes = 1u << 20;

std::string g_sample_path;

// Writes the sample file: the configuration of a QV2Fx with program trace of CPU 0 and data trace
// of the SPB, 4000 functions and 1000 objects, code over the traced range, 20 MB of TDR data.
bool write_sample(const std::string& path) {
    zept::CZeptConfigRegs& regs =
        zept::bench::configure_program_and_spb_trace(zept::zept_device_k2g_full, bench_device);
    zept::test::ZeptSample s =
        zept::bench::sample_with_symbols_and_code(sample_code_start, sample_code_bytes);
    s.form = zept::test::SampleDataForm::tdr;
    s.stream = zept::test::make_trace_stream(bench_device, sample_trace_bytes).bytes;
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
    unsigned (*get_msg_str)(const zeptdl_msg_st*, zeptdl_msg_str_option_et, unsigned,
                            zeptdl_msg_str_st*) = nullptr;
    int messages = 0;

    template <class F>
    void bind(F& field, const char* name) {
        void* address = dlsym(handle, name);
        std::memcpy(&field, &address, sizeof address);
    }

    Library() {
        handle = dlopen(ZEPT_DECODER_LIB, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return;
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

Library& library() {
    static Library lib;
    return lib;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The fresh process: loads the library, then the file twice; prints the wall seconds of both
// loads and the peak resident memory in KB after the first one. Returns the exit status.
int time_loads(const char* path) {
    void* handle = dlopen(ZEPT_DECODER_LIB, RTLD_NOW | RTLD_LOCAL);
    void* symbol = handle != nullptr ? dlsym(handle, "zeptdl_zept_file_load") : nullptr;
    if (symbol == nullptr) return 2;
    zeptl_return_et (*load)(const char*) = nullptr;
    std::memcpy(&load, &symbol, sizeof symbol);
    auto start = std::chrono::steady_clock::now();
    const zeptl_return_et first = load(path);
    const double first_s = seconds_since(start);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    start = std::chrono::steady_clock::now();
    const zeptl_return_et later = load(path);
    const double later_s = seconds_since(start);
    if (first != ZEPTL_RET_SUCCESS || later != ZEPTL_RET_SUCCESS) return 3;
    std::printf("%.6f %.6f %ld\n", first_s, later_s, usage.ru_maxrss);
    return 0;
}

// Runs this program again with --time-loads; false when it fails.
bool run_fresh_process(double& first_s, double& later_s, long& peak_kb) {
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    char option[] = "--time-loads";
    char* argv[] = {self.data(), option, g_sample_path.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while (spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return false;
    return std::sscanf(text.c_str(), "%lf %lf %ld", &first_s, &later_s, &peak_kb) == 3;
}

uint64_t sample_bytes() { return std::filesystem::file_size(g_sample_path); }

void BM_FirstLoadInFreshProcess(benchmark::State& state) {
    double later_sum = 0, first_sum = 0;
    long peak_kb = 0;
    for (auto _ : state) {
        double first_s = 0, later_s = 0;
        if (!run_fresh_process(first_s, later_s, peak_kb)) {
            state.SkipWithError("the fresh process failed");
            return;
        }
        state.SetIterationTime(first_s);
        first_sum += first_s;
        later_sum += later_s;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["later_ms"] = later_sum / n * 1e3;
    state.counters["first_per_later"] = first_sum / later_sum;
    state.counters["file_MB/s"] = static_cast<double>(sample_bytes()) * n / first_sum / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak_kb) / 1024.0;
}
BENCHMARK(BM_FirstLoadInFreshProcess)
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);

void BM_LaterLoad(benchmark::State& state) {
    Library& lib = library();
    if (lib.zept_file_load == nullptr || lib.messages <= 0) {
        state.SkipWithError("no decoder library or no messages");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const zeptl_return_et result = lib.zept_file_load(g_sample_path.c_str());
        seconds += seconds_since(start);
        if (result != ZEPTL_RET_SUCCESS) {
            state.SkipWithError("the load failed");
            return;
        }
    }
    state.counters["file_MB/s"] = static_cast<double>(sample_bytes()) *
                                  static_cast<double>(state.iterations()) / seconds / 1e6;
}
BENCHMARK(BM_LaterLoad)->MinTime(4.0)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GetMsg(benchmark::State& state) {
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
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetMsg)->MinTime(2.0);

void BM_GetMsgStr(benchmark::State& state) {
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
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GetMsgStr)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--time-loads") == 0) return time_loads(argv[2]);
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
        if (!write_sample(g_sample_path)) return 1;
    }
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (own_sample) std::remove(g_sample_path.c_str());
    return 0;
}
