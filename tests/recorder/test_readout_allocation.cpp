// The one-shot read-out into a trace file through a temporary buffer of the configured size: when
// that buffer cannot be allocated the read-out fails cleanly. The program replaces the non-throwing
// array allocation, which the recorder library (loaded at run time) takes from the program, so that
// a test can make large requests fail.
#include <atomic>
#include <cstddef>
#include <new>

#include "recording_helpers.h"

namespace {

// Requests of at least this many bytes fail while armed; the refused sizes are counted.
std::atomic<bool> g_refuse_large{false};
std::atomic<size_t> g_refused_size{0};
std::atomic<int> g_refused{0};
constexpr size_t large_request = 1024;

}  // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (g_refuse_large.load() && size >= large_request) {
        g_refused_size.store(size);
        g_refused.fetch_add(1);
        return nullptr;
    }
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace zept_test {
namespace {

class ReadOutAllocation : public Recording {
protected:
    void TearDown() override {
        g_refuse_large.store(false);
        Recording::TearDown();
    }
};

TEST_F(ReadOutAllocation, FailedTemporaryBufferEndsTheRecordingWithItsText) {
    connect_k3g(0x2000, 0x2000);  // the recording has ended at the first query
    sim().trace_setup(3, k3g_base, 48, 0, 0);
    std::vector<uint8_t> blocks(3 * 1024, 0x5A);
    sim().produce(blocks.data(), static_cast<uint32_t>(blocks.size()));
    const zeptl_zeptc_st config = k3g_tbuf();  // 32 KB
    const zeptl_zeptc_st cleanup = make_record(0x0A30ED83, qv3fx_id, {{k3g_base + 0x30, 0xC1EA}});
    ASSERT_EQ(rec().set_zeptconfig(&config, &cleanup), ZEPTL_RET_SUCCESS);
    const std::string file = path(".zept");
    ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
    const size_t header = read_file(file).size();
    sim().log_clear();

    g_refuse_large.store(true);
    uint32_t state = 99;
    zeptrl_trace_state_st ts{1, 1, 1};
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_FUNCTION_FAILED,
                "Could not allocate the read-out buffer");
    g_refuse_large.store(false);
    EXPECT_EQ(g_refused.load(), 1);
    EXPECT_EQ(g_refused_size.load(), 32u * 1024);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(ts.trace_size_kb, 0u);
    // Nothing was read out of the device, the file holds the header alone and is closed (a trace
    // buffer is accepted), the recording is over.
    int window_reads = 0;
    for (const obxsim_log_entry& e : sim().calls(OBXSIM_ACCESS)) {
        if (e.write == 0 && e.address == k3g_base + 0x100000) ++window_reads;
    }
    EXPECT_EQ(window_reads, 0);
    EXPECT_EQ(read_file(file).size(), header);
    EXPECT_ZEPT(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(state, 0u);
    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(sim().peek(k3g_base + 0x30), 0xC1EAu);
}

}  // namespace
}  // namespace zept_test
