// Loads and message and message-text queries through the decoder's C interface, over a 20 MB
// generation-2 .zept trace file (program and data trace, code and symbols sections):
// libzept_decoder.so loaded by path as a caller loads it, then zeptdl_get_msg over every message
// and zeptdl_get_msg_str (all options, line 0) over the messages. The figures stand beside those of
// the Python binding (benchmarks/python_decoder_messages.py, which runs this program for them).
//
// The load is measured twice: the first load in a fresh process (this program started again for
// each iteration, as a script that decodes one trace per run), and a later load in this process,
// whose arrays already exist. Both come from one run so that their ratio holds on a busy machine;
// the fresh process also times a second load of its own (later_ms), splits both loads into CPU
// time in the program and in the kernel, reports its peak resident memory after the first load,
// and times a first touch of as many new bytes as that load needed (touch_ms): the part of a
// first load that is the system's and not the decoder's.
//
//   bench_decoder_interface [--sample FILE.zept] [--write-sample FILE.zept] [benchmark options]
//   bench_decoder_interface --time-loads FILE.zept   (the fresh process: prints its figures)
//
// --write-sample writes the sample file and exits; --sample uses the given file instead of a new
// one.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/mman.h>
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
    const std::unique_ptr<zept::CZeptConfigRegs> made =
        zept::bench::configure_program_and_spb_trace(zept::zept_device_k2g_full, bench_device);
    zept::CZeptConfigRegs& regs = *made;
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

// Touches `bytes` of memory the process never had, one write per page, and returns the wall
// seconds: what the system charges for first touching as much memory as a first load needed.
double time_first_touch(size_t bytes) {
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return 0;
    volatile char* bytes_of = static_cast<char*>(memory);
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < bytes; i += page) bytes_of[i] = 1;
    const double seconds = seconds_since(start);
    munmap(memory, bytes);
    return seconds;
}

// What the fresh process measures.
struct FreshFigures {
    double first_s = 0;       // wall seconds of the first load
    double later_s = 0;       // wall seconds of the second load
    double first_user_s = 0;  // CPU seconds of the first load in the program itself
    double first_sys_s = 0;   // CPU seconds of the first load in the kernel
    double later_user_s = 0;  // the same two for the second load
    double later_sys_s = 0;
    long first_faults = 0;  // page faults of the first load
    long peak_kb = 0;       // peak resident memory after the first load
    double touch_s = 0;     // wall seconds of first touching as many new bytes as the load needed
};

double seconds_of(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// Times one load: wall, program and kernel CPU seconds and page faults.
zeptl_return_et timed_load(zeptl_return_et (*load)(const char*), const char* path, double& wall_s,
                           double& user_s, double& sys_s, long& faults) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const zeptl_return_et result = load(path);
    wall_s = seconds_since(start);
    getrusage(RUSAGE_SELF, &after);
    user_s = seconds_of(after.ru_utime) - seconds_of(before.ru_utime);
    sys_s = seconds_of(after.ru_stime) - seconds_of(before.ru_stime);
    faults = after.ru_minflt - before.ru_minflt + after.ru_majflt - before.ru_majflt;
    return result;
}

// The fresh process: loads the library, then the file twice; prints the FreshFigures as one line
// of numbers. Returns the exit status.
int time_loads(const char* path) {
    void* handle = dlopen(ZEPT_DECODER_LIB, RTLD_NOW | RTLD_LOCAL);
    void* symbol = handle != nullptr ? dlsym(handle, "zeptdl_zept_file_load") : nullptr;
    if (symbol == nullptr) return 2;
    zeptl_return_et (*load)(const char*) = nullptr;
    std::memcpy(&load, &symbol, sizeof symbol);
    FreshFigures f;
    rusage before{}, usage{};
    getrusage(RUSAGE_SELF, &before);
    const zeptl_return_et first =
        timed_load(load, path, f.first_s, f.first_user_s, f.first_sys_s, f.first_faults);
    getrusage(RUSAGE_SELF, &usage);
    f.peak_kb = usage.ru_maxrss;
    long later_faults = 0;
    const zeptl_return_et later =
        timed_load(load, path, f.later_s, f.later_user_s, f.later_sys_s, later_faults);
    if (first != ZEPTL_RET_SUCCESS || later != ZEPTL_RET_SUCCESS) return 3;
    const long grown_kb = usage.ru_maxrss - before.ru_maxrss;
    if (grown_kb > 0) f.touch_s = time_first_touch(static_cast<size_t>(grown_kb) * 1024);
    std::printf("%.6f %.6f %.6f %.6f %.6f %.6f %ld %ld %.6f\n", f.first_s, f.later_s,
                f.first_user_s, f.first_sys_s, f.later_user_s, f.later_sys_s, f.first_faults,
                f.peak_kb, f.touch_s);
    return 0;
}

// Runs this program again with --time-loads; false when it fails.
bool run_fresh_process(FreshFigures& f) {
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
    return std::sscanf(text.c_str(), "%lf %lf %lf %lf %lf %lf %ld %ld %lf", &f.first_s, &f.later_s,
                       &f.first_user_s, &f.first_sys_s, &f.later_user_s, &f.later_sys_s,
                       &f.first_faults, &f.peak_kb, &f.touch_s) == 9;
}

uint64_t sample_bytes() { return std::filesystem::file_size(g_sample_path); }

void BM_FirstLoadInFreshProcess(benchmark::State& state) {
    FreshFigures sum;
    long peak_kb = 0, faults = 0;
    for (auto _ : state) {
        FreshFigures f;
        if (!run_fresh_process(f)) {
            state.SkipWithError("the fresh process failed");
            return;
        }
        state.SetIterationTime(f.first_s);
        sum.first_s += f.first_s;
        sum.later_s += f.later_s;
        sum.first_user_s += f.first_user_s;
        sum.first_sys_s += f.first_sys_s;
        sum.later_user_s += f.later_user_s;
        sum.later_sys_s += f.later_sys_s;
        sum.touch_s += f.touch_s;
        peak_kb = f.peak_kb;
        faults = f.first_faults;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["later_ms"] = sum.later_s / n * 1e3;
    state.counters["first_per_later"] = sum.first_s / sum.later_s;
    state.counters["file_MB/s"] = static_cast<double>(sample_bytes()) * n / sum.first_s / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak_kb) / 1024.0;
    // Where the first load's extra time goes: its CPU time in the program against a later load's,
    // and its time in the kernel (first-touch page faults).
    state.counters["first_user_ms"] = sum.first_user_s / n * 1e3;
    state.counters["later_user_ms"] = sum.later_user_s / n * 1e3;
    state.counters["first_sys_ms"] = sum.first_sys_s / n * 1e3;
    state.counters["later_sys_ms"] = sum.later_sys_s / n * 1e3;
    state.counters["first_faults"] = static_cast<double>(faults);
    // The system's own share: first touching the bytes a first load needs, without any work on
    // them. (later + touch) / later is about the lowest first_per_later that a load needing that
    // much memory can show here.
    state.counters["touch_ms"] = sum.touch_s / n * 1e3;
    state.counters["touch_floor_per_later"] = (sum.later_s + sum.touch_s) / sum.later_s;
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
