// A start that runs out of memory fails as every failed start does. The program replaces the
// throwing allocation functions, which the recorder library (loaded at run time) takes from the
// program, so that a test can make one allocation of the recorder's own code fail: the n-th one
// it makes while armed. Allocations of the simulated access server, of the C++ library on its own
// behalf and of the test itself never fail.
#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "continuous_failed_read.h"

namespace {

// While armed (g_fail_at > 0): the g_fail_at-th allocation whose caller lies in the recorder
// library fails; g_counted counts them.
std::atomic<int> g_fail_at{0};
std::atomic<int> g_counted{0};
std::atomic<const void*> g_recorder_base{nullptr};

bool called_from_recorder(const void* caller) {
    const void* base = g_recorder_base.load();
    Dl_info info{};
    return base != nullptr && dladdr(caller, &info) != 0 && info.dli_fbase == base;
}

void* allocate(std::size_t size, const void* caller) {
    const int fail_at = g_fail_at.load();
    if (fail_at > 0 && called_from_recorder(caller) && g_counted.fetch_add(1) + 1 == fail_at)
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size, __builtin_return_address(0)); }

void* operator new[](std::size_t size) { return allocate(size, __builtin_return_address(0)); }

// The non-throwing forms, which a start does not use, never fail here; they are replaced so that
// every allocation goes with the deallocation below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* p) noexcept { std::free(p); }

void operator delete[](void* p) noexcept { std::free(p); }

void operator delete(void* p, std::size_t) noexcept { std::free(p); }

void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace zept_test {
namespace {

class StartAllocation : public ContinuousFailedRead {
protected:
    static void SetUpTestSuite() {
        ContinuousFailedRead::SetUpTestSuite();
        Dl_info info{};
        ASSERT_NE(dladdr(reinterpret_cast<void*>(rec().start_recording), &info), 0);
        g_recorder_base.store(info.dli_fbase);
    }

    void TearDown() override {
        g_fail_at.store(0);
        ContinuousFailedRead::TearDown();
    }

    // Starts the recording with the n-th allocation of the recorder failing.
    static zeptl_return_et start_failing_at(int n) {
        g_counted.store(0);
        g_fail_at.store(n);
        const zeptl_return_et rc = rec().start_recording(nullptr);
        g_fail_at.store(0);
        return rc;
    }
};

// Every allocation that a start makes fails in turn (a continuous start's recording thread; the
// device accesses allocate nothing, and a one-shot start nothing at all), one start each: the start
// returns 0x80000000 "Not enough memory for this call" and ends as a start that fails on a device
// access: nothing runs, the trace module is free again (the clean-up written), the trace file holds
// its one header and is closed (a trace buffer is accepted), the FIFO still hands out what the
// continuous recording before left in it, and the retried start records (into the buffer or the
// ring), leaving the file as the failed start left it. The start whose allocations all succeed
// records into its file.
TEST_F(StartAllocation, FailedStartClosesItsTraceFile) {
    enum class Road { emem, trace_buffer, system_ram, fifo, k3g_fifo };
    const struct Row {
        const char* name;
        uint32_t id;
        Road road;
    } rows[] = {
        {"QV1FxED, EMEM", qv1fx_id, Road::emem},
        {"QV2Fx, EMEM", qv2fx_id, Road::emem},
        {"QV3Fx, trace buffer", qv3fx_id, Road::trace_buffer},
        {"QV3Fx, system RAM", qv3fx_id, Road::system_ram},
        {"QV1FxED, continuous", qv1fx_id, Road::fifo},
        {"QV2Fx, continuous", qv2fx_id, Road::fifo},
        {"QV3Fx, continuous", qv3fx_id, Road::k3g_fifo},
    };
    const std::string before(0x2000, '\x3C');
    for (const Row& row : rows) {
        const bool k3g = row.id == qv3fx_id;
        const bool continuous = row.road == Road::fifo || row.road == Road::k3g_fifo;
        const FifoDevice* fifo = nullptr;
        for (const FifoDevice& d : fifo_devices) {
            if (d.id == row.id) fifo = &d;
        }
        ASSERT_TRUE(k3g || fifo != nullptr);
        const std::vector<uint32_t> ocs = k3g ? k3g_ocs : std::vector<uint32_t>{fifo->base + 4};
        const uint32_t memory =
            row.road == Road::system_ram ? mem_ram : (row.road == Road::emem ? 0 : mem_tbuf);
        const Records r = configurator_records(
            row.id, continuous ? ZCTRL_RECBUF_FIFO_IFTG : ZCTRL_RECBUF_STOP_FULL, ZEPTL_CRSV_HOT,
            memory);
        int failed = 0;
        bool recorded = false;
        for (int n = 1; n <= 16 && !recorded; ++n) {
            SCOPED_TRACE(::testing::Message() << row.name << ", allocation " << n << " fails");
            if (row.road == Road::emem) {
                reset_world();
                connect(row.id);
                sim().set_ocs_register(fifo->base + 4);
                sim().set_module_status(fifo->base + 0x210, 1);
            } else if (row.road == Road::fifo) {
                connect_with_fifo(*fifo);
            } else {
                connect_k3g_with_buffer();
                // Trace to read out: 3 KB in the trace buffer, or up to the RAM's write pointer.
                const std::string blocks(3 * 1024, '\x5A');
                if (row.road == Road::trace_buffer) sim().produce(blocks.data(), 3 * 1024);
                sim().poke(k3g_base + 0x101050, ram_buffer_address + 3000);
            }
            // A continuous recording before, whose last 8 KB are left in the ring.
            std::string left_before;
            if (continuous) {
                ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS)
                    << error_text();
                ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
                sim().produce(before.data(), static_cast<uint32_t>(before.size()));
                ASSERT_TRUE(eventually([] { return running_kb() >= 8; }));
                zeptrl_trace_state_st ts{};
                ASSERT_EQ(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS) << error_text();
                left_before = delivered();
                ASSERT_EQ(left_before.size(), before.size());
            }
            ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS)
                << error_text();
            const std::string file = path(".zept");
            ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
            const zeptl_return_et rc = start_failing_at(n);
            zeptrl_trace_state_st ts{};
            if (rc == ZEPTL_RET_SUCCESS) {
                // Past the start's allocations: it records into its file.
                EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                EXPECT_NE(read_file(file).find("\nSTART_OF_"), std::string::npos);
                recorded = true;
                continue;
            }
            ++failed;
            EXPECT_GE(g_counted.load(), n);
            EXPECT_ZEPT(rc, ZEPTL_RET_UNKNOWN_ERROR, "Not enough memory for this call");
            EXPECT_EQ(sim().open_handles(), 1);
            for (const uint32_t at : ocs) EXPECT_EQ(sim().peek(at), 0u) << std::hex << at;
            const std::string left = read_file(file);
            EXPECT_EQ(left.find("ZeptDevice="), 0u);
            EXPECT_EQ(left.find("ZeptDevice=", 1), std::string::npos);
            // The file is closed: a trace buffer is accepted, before any other call could close it.
            EXPECT_ZEPT(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS, "(null)");
            uint32_t state = 99;
            EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_EQ(state, 0u);
            if (continuous) {
                EXPECT_TRUE(kept_trace(std::string(), nullptr) == left_before);
            }
            // The retried start, into the buffer (or the ring).
            EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_TRUE(read_file(file) == left);
        }
        EXPECT_TRUE(recorded) << row.name;
        // A one-shot start allocates nothing (its device accesses neither); a continuous one its
        // recording thread.
        EXPECT_GE(failed, continuous ? 2 : 0) << row.name;
    }
}

}  // namespace
}  // namespace zept_test
