// Continuous trace against the simulated trace module: the recorder's own overhead (no link
// latency, the device keeping its buffer full) and the gap behaviour at a link that carries the
// probe's bandwidth (each 1 KB read a packet of its own, device time per KB moved).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

#include "recorder/cont_trace.h"
#include "recorder/device_connection.h"
#include "recorder/obx_library.h"
#include "tools/obx_sim/obx_sim.h"

namespace zept::recorder {
namespace {

// The two chip ids select between the two simulator set-ups in Session and between the benchmark
// variants registered below.
constexpr uint32_t qv3fx_id = 0x0022B083;
constexpr uint32_t qv2fx_id = 0x00205083;
// Used as KB per second of the link. In BM_DeviceRate it gives 1000000 / 2666 = 375 µs per KB read
// and 2666 * 1024 / 1000 = 2729 bytes per ms before the percentage.
constexpr uint32_t probe_bandwidth_kb = 2666;  // 80 MHz probe / 30000

// CLOCK_PROCESS_CPUTIME_ID counts CPU time of all threads of the process, not only the calling
// one.
double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Session {
    DeviceConnection connection;
    std::unique_ptr<CZeptrlContTrace> trace;
    std::FILE* file = nullptr;

    // The simulated server, device, core and trace module are all set up before connect, so that
    // the connection and make_cont_trace find them. The core's fifth argument and the trace set-up
    // depend on which of the two ids is given.
    explicit Session(uint32_t jtag) {
        obxsim_reset();
        const int server = obxsim_add_server("localhost:5000", "5000", "EOBX", 1);
        obxsim_add_core(obxsim_add_device(server, 3), jtag, 1, 1, jtag == qv3fx_id ? 3 : 2, "probe",
                        "1");
        if (jtag == qv3fx_id) {
            obxsim_trace_setup(3, 0xFA000000, 48, 0, 0);
        } else {
            obxsim_trace_setup(12, 0xFA010000, 0, 0x3E000, 0xB943E000);
        }
        load_obx_api();
        mcd_core_con_info_st r{};
        std::strcpy(r.host, "localhost");
        connection.connect(r, false);
        trace = make_cont_trace(connection.get_jtag_id(), connection.descriptor());
    }
    // prepare has to run before start.
    void start() {
        const char* text = nullptr;
        trace->prepare(connection.handle(), &file, 2, nullptr, &text);
        trace->start();
    }
    // The trace was made from the connection's descriptor, so it is destroyed while the connection
    // is still open.
    ~Session() {
        trace.reset();
        connection.disconnect();
    }
};

// Reads `bytes` through read_ring as they come.
uint64_t drain(CZeptrlContTrace& trace, uint64_t bytes, std::vector<uint8_t>& buf) {
    // got can end above bytes, because the last read adds whatever it returned. For example, 64
    // MiB at full 2048 KB reads takes 32 calls.
    uint64_t got = 0;
    while (got < bytes) {
        uint32_t kb = 0;
        // 2048 KB is the whole 2 MiB ring_size buffer, so one call can empty it.
        trace.read_ring(buf.data(), 2048, &kb);
        got += uint64_t{kb} * 1024;
        if (kb == 0) std::this_thread::yield();
    }
    return got;
}

void BM_Overhead(benchmark::State& state, uint32_t jtag) {
    Session s(jtag);
    // The arguments are latency and bytes per ms, as in BM_DeviceRate: zero latency and the
    // largest rate.
    obxsim_set_rate(0, 0xFFFFFFFFu);
    s.start();
    std::vector<uint8_t> buf(ring_size);
    std::vector<uint8_t> copy(ring_size);
    const uint64_t per_iteration = 64ull << 20;
    uint64_t total = 0;
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double c0 = cpu_seconds();
        const auto w0 = std::chrono::steady_clock::now();
        total += drain(*s.trace, per_iteration, buf);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
        cpu += cpu_seconds() - c0;
    }
    // The same bytes by memcpy, 2 MiB at a time.
    const auto m0 = std::chrono::steady_clock::now();
    // Copies the same 2 MiB buffer until at least total bytes are done, so the source stays in
    // cache and the copy is a lower bound.
    for (uint64_t done = 0; done < total; done += ring_size) {
        std::memcpy(copy.data(), buf.data(), ring_size);
        benchmark::DoNotOptimize(copy.data());
    }
    const double memcpy_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m0).count();
    s.trace->stop(nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(total));
    const double mb = static_cast<double>(total) / (1 << 20);
    state.counters["MB_per_s"] = mb / wall;
    state.counters["cpu_ms_per_MB"] = cpu * 1000 / mb;
    state.counters["gaps"] = s.trace->gaps();
    // A ratio above 1 is the recorder's time as a multiple of memcpy. For example, 3.0 means
    // draining took three times as long as copying.
    state.counters["x_memcpy_time"] = wall / memcpy_s;
}

void BM_DeviceRate(benchmark::State& state, uint32_t jtag) {
    const uint32_t percent = static_cast<uint32_t>(state.range(0));
    Session s(jtag);
    // The link moves the probe's bandwidth: 1 KB takes 1 / 2666 s.
    const uint32_t latency_us = 1000000 / probe_bandwidth_kb;
    // Integer arithmetic runs left to right. At 90 this gives 2729 * 90 / 100 = 2456 bytes per ms,
    // below what the link carries. At 110 it gives 3001, above it.
    const uint32_t bytes_per_ms = probe_bandwidth_kb * 1024 / 1000 * percent / 100;
    obxsim_set_rate(latency_us, bytes_per_ms);
    s.start();
    std::vector<uint8_t> buf(ring_size);
    uint64_t total = 0;
    for (auto _ : state) {
        // Reads until the simulator's device clock reaches 10 s. With Iterations(1) the loop body
        // runs once; a second iteration would find the clock already past and read nothing.
        while (obxsim_device_time_us() < 10000000ull) {
            uint32_t kb = 0;
            s.trace->read_ring(buf.data(), 2048, &kb);
            total += uint64_t{kb} * 1024;
            if (kb == 0) std::this_thread::yield();
        }
    }
    s.trace->stop(nullptr);
    state.counters["gaps"] = s.trace->gaps();
    state.counters["KB_delivered"] = static_cast<double>(total) / 1024;
    // Divides by 10 because the loop covers 10 s of device time.
    state.counters["device_KB_per_s"] = static_cast<double>(total) / 1024 / 10;
}

BENCHMARK_CAPTURE(BM_Overhead, k3g, qv3fx_id)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Overhead, k1g2g, qv2fx_id)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DeviceRate, k3g, qv3fx_id)
    ->Arg(90)
    ->Arg(110)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeviceRate, k1g2g, qv2fx_id)
    ->Arg(90)
    ->Arg(110)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zept::recorder

BENCHMARK_MAIN();
