// Continuous recordings through the recorder's C interface against the simulated access server:
// the ring read by the caller, the trace file written by the recording thread, state and stop,
// disconnects and refused reconnects during a recording. Also run under ThreadSanitizer.
#include "recording_helpers.h"

namespace zept_test {
namespace {

// Continuous recordings through the exports.
class ContinuousRecording : public Recording {
protected:
    // Starts a recording of the configurator's continuous records (or of `records`) into the ring
    // or `file`, with the limits `stop_at` (none when null).
    void begin(const char* file = nullptr, const Records* records = nullptr,
               const zeptrl_trace_state_st* stop_at = nullptr) {
        connect_k3g();
        sim().set_ocs_register(k3g_base + 4);
        sim().set_ocs_register(k3g_base + 0x40004);
        sim().trace_setup(3, k3g_base, 48, 0, 0);
        const Records r =
            records != nullptr ? *records : configurator_records(qv3fx_id, ZCTRL_RECBUF_FIFO_IFTG);
        ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS) << error_text();
        if (file != nullptr) {
            ASSERT_EQ(rec().open_trace_file(file), ZEPTL_RET_SUCCESS);
        }
        ASSERT_EQ(rec().start_recording(stop_at), ZEPTL_RET_SUCCESS) << error_text();
    }

    // Queries the state until the recording reports its end; the query's code, text and trace state
    // go to `rc`, `text` and `ts`. False when no end came.
    bool poll_until_ended(uint32_t* rc, std::string* text, zeptrl_trace_state_st* ts) {
        return eventually([&] {
            uint32_t state = 99;
            *rc = rec().get_recstate(&state, ts);
            *text = error_text();
            return state == 0;
        });
    }

    std::vector<uint8_t> blocks(uint32_t n) {
        std::vector<uint8_t> v(n * 1024);
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i / 1024 + 3 * i);
        for (uint32_t b = 0; b < n; ++b) {
            for (int i = 992; i < 1024; ++i) v[b * 1024 + i] = 0;
            v[b * 1024 + 992 + 15] = 0x10;  // buffer not empty
        }
        return v;
    }

    // Reads the FIFO into `ring` (from its start) until it holds `kb` KB or more, each read
    // succeeding; returns the KB read.
    static uint32_t read_fifo(std::vector<uint8_t>& ring, uint32_t kb) {
        uint32_t total = 0;
        eventually([&] {
            uint32_t got = 0;
            const auto max = static_cast<uint32_t>(ring.size() / 1024) - total;
            EXPECT_ZEPT(rec().get_data_from_fifo(ring.data() + total * 1024, max, &got),
                        ZEPTL_RET_SUCCESS, "(null)");
            total += got;
            return total >= kb;
        });
        return total;
    }

    // The bytes the simulated server delivered from the device's trace memory.
    static std::vector<uint8_t> served() {
        std::vector<uint8_t> out(sim().trace_delivered(nullptr, 0));
        sim().trace_delivered(out.data(), static_cast<uint32_t>(out.size()));
        return out;
    }

    // The OCS registers of both modules: the configuration sets them, the clean-up clears them.
    static bool ocs_set() {
        return sim().peek(k3g_base + 4) != 0 && sim().peek(k3g_base + 0x40004) != 0;
    }
    static bool ocs_clear() {
        return sim().peek(k3g_base + 4) == 0 && sim().peek(k3g_base + 0x40004) == 0;
    }
};

TEST_F(ContinuousRecording, FifoStateAndStop) {
    begin();
    const auto data = blocks(20);
    sim().produce(data.data(), static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> got;
    std::vector<uint8_t> buf(64 * 1024);
    ASSERT_TRUE(eventually([&] {
        uint32_t kb = 0;
        EXPECT_EQ(rec().get_data_from_fifo(buf.data(), 64, &kb), ZEPTL_RET_SUCCESS);
        got.insert(got.end(), buf.begin(), buf.begin() + kb * 1024);
        return got.size() >= data.size();
    }));
    uint32_t state = 0;
    zeptrl_trace_state_st ts{};
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(state, uint32_t{ZEPTRL_RECSTATE_CONTINUOUS});
    EXPECT_EQ(ts.trace_size_kb, 20u);
    // A trace file cannot be opened under a running recording.
    EXPECT_ZEPT(rec().open_trace_file(path(".zept").c_str()), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                "Recording already started");
    sim().log_clear();
    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(ts.trace_size_kb, 20u);
    std::vector<uint8_t> served(sim().trace_delivered(nullptr, 0));
    sim().trace_delivered(served.data(), static_cast<uint32_t>(served.size()));
    ASSERT_GE(served.size(), got.size());
    EXPECT_TRUE(got == std::vector<uint8_t>(served.begin(), served.begin() + got.size()));
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(state, 0u);
}

TEST_F(ContinuousRecording, FileGetsHeaderAndStream) {
    const std::string file = path(".zept");
    begin(file.c_str());
    const auto data = blocks(10);
    sim().produce(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(eventually([&] { return sim().trace_delivered(nullptr, 0) >= data.size(); }));
    uint32_t state = 0;
    zeptrl_trace_state_st ts{};
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(state, uint32_t{ZEPTRL_RECSTATE_CONTINUOUS});
    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
    std::vector<uint8_t> served(sim().trace_delivered(nullptr, 0));
    sim().trace_delivered(served.data(), static_cast<uint32_t>(served.size()));
    const std::string got = read_file(file);
    EXPECT_EQ(got.find("ZeptDevice=QV3XX\n"), 0u);
    const size_t data_at = got.find("\nSTART_OF_QBRX\n");
    ASSERT_NE(data_at, std::string::npos);
    EXPECT_EQ(got.size() - data_at - 15, served.size());
    EXPECT_TRUE(got.substr(data_at + 15) == std::string(served.begin(), served.end()));
}

TEST_F(ContinuousRecording, DisconnectDuringTheRecordingThenStop) {
    begin();
    rec().disconnect_device();
    zeptrl_trace_state_st ts{1, 1, 1};
    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                expected_text_no_device);
    EXPECT_EQ(ts.trace_size_kb, 0u);
    EXPECT_EQ(sim().open_handles(), 0);
}

// A refused second connect leaves the recording alone: it goes on in its thread, a start is
// refused as a second one, and stop ends it (thread joined, its handle closed, clean-up written)
// and lets the next start through.
// The configurator's records set OCS, whose check answers first; these records leave it alone.
TEST_F(ContinuousRecording, RefusedReconnectLeavesTheRecordingToStop) {
    Records records;
    records.config = make_record(
        0x0A30ED83, qv3fx_id,
        {{0xFA00020C, 0x3FFF}, {0xFA04020C, 0x3FFF}, {0xFA0008F4, 80}, {0xFA0408F4, 80}});
    records.cleanup = make_record(0x0A30ED83, qv3fx_id, {{k3g_base + 0x30, 0xC1EA}});
    begin(nullptr, &records);
    const auto data = blocks(4);
    sim().produce(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_EQ(sim().open_handles(), 2);
    const mcd_core_con_info_st again = request(qv3fx_id);
    EXPECT_ZEPT(rec().connect_device(&again, nullptr), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                "If a device is connected call zeptrl_disconnect_device() before");
    uint32_t state = 99;
    zeptrl_trace_state_st running{};
    EXPECT_ZEPT(rec().get_recstate(&state, &running), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(state, uint32_t{ZEPTRL_RECSTATE_CONTINUOUS});
    EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                "Call zeptrl_stop_recording() before calling zeptrl_start_recording again");
    EXPECT_ZEPT(rec().open_trace_file(path(".zept").c_str()), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                "Recording already started");
    zeptrl_trace_state_st ts{};
    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(sim().open_handles(), 1);
    EXPECT_EQ(sim().peek(k3g_base + 0x30), 0xC1EAu);
    EXPECT_ZEPT(rec().open_trace_file(path(".zept").c_str()), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
}

// The recording thread's writes fail once the file reaches its limit: stop reports it after the
// clean-up write.
TEST_F(ContinuousRecording, FailedThreadWritesAreReportedByStop) {
    const std::string file = path(".zept");
    begin(file.c_str());
    {
        const FileSizeLimit limit(read_file(file).size() + 100);
        const auto data = blocks(12);
        sim().produce(data.data(), static_cast<uint32_t>(data.size()));
        ASSERT_TRUE(eventually([&] { return sim().trace_delivered(nullptr, 0) >= data.size(); }));
        zeptrl_trace_state_st ts{};
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_ERROR_TRACE_FILE,
                    expected_text_write_file);
        // Not one whole block fitted: the size is what the file holds.
        EXPECT_EQ(ts.trace_size_kb, 0u);
    }
    EXPECT_TRUE(ocs_clear());
    EXPECT_EQ(sim().open_handles(), 1);
    // The file holds the whole blocks that fitted: none, so it is its header alone, without a data
    // section, as every file without trace. Nothing is running: the next recording starts.
    const std::string got = read_file(file);
    EXPECT_EQ(got.find("ZeptDevice="), 0u);
    EXPECT_EQ(got.find("\nSTART_OF_QBRX\n"), std::string::npos);
    EXPECT_ZEPT(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
}

// A recording that ended by itself (at a limit, or by an error of the recording thread) is
// reported by the state query; the stop then hands back the final state that the query reported,
// whatever the caller's record held, and writes the clean-up list; later queries report the same.
TEST_F(ContinuousRecording, StopAfterTheRecordingEndedByItself) {
    struct Case {
        const char* name;
        zeptrl_trace_state_st stop_at;
        zeptl_return_et rc;
        const char* text;
    } cases[] = {
        {"size limit", {4, 0, 0}, ZEPTL_RET_SUCCESS, "(null)"},
        {"time limit", {0, 1, 0}, ZEPTL_RET_SUCCESS, "(null)"},
        {"gap limit", {0, 0, 1}, ZEPTL_RET_SUCCESS, "(null)"},
        {"thread error", {0, 0, 0}, ZEPTL_RET_DEVICE_CONNECTION, "Device connection lost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        begin(nullptr, nullptr, &c.stop_at);
        if (c.stop_at.trace_size_kb != 0) {
            const auto data = blocks(8);
            sim().produce(data.data(), static_cast<uint32_t>(data.size()));
        } else if (c.stop_at.num_trace_gaps != 0) {
            // 60 blocks into the 48 the device buffer holds: the next block stored carries a gap
            // mark.
            const auto flood = blocks(60);
            sim().produce(flood.data(), static_cast<uint32_t>(flood.size()));
            ASSERT_TRUE(eventually([] { return sim().trace_delivered(nullptr, 0) >= 48u * 1024; }));
            const auto more = blocks(3);
            sim().produce(more.data(), static_cast<uint32_t>(more.size()));
        } else if (c.stop_at.recording_time_ms == 0) {
            sim().add_fault(4, OBXSIM_FAULT_EXTRA_HANDLES, 0, 0);
        }
        uint32_t rc = 99;
        std::string text;
        zeptrl_trace_state_st reported{};
        ASSERT_TRUE(poll_until_ended(&rc, &text, &reported));
        sim().clear_faults();
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(text, c.text);
        if (c.stop_at.trace_size_kb != 0) {
            EXPECT_EQ(reported.trace_size_kb, 4u);
        }
        EXPECT_GE(reported.recording_time_ms, c.stop_at.recording_time_ms);
        EXPECT_EQ(reported.num_trace_gaps, c.stop_at.num_trace_gaps);

        zeptrl_trace_state_st ts;
        std::memset(&ts, 0xAB, sizeof ts);
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(std::memcmp(&ts, &reported, sizeof ts), 0)
            << ts.trace_size_kb << " " << ts.recording_time_ms << " " << ts.num_trace_gaps;
        EXPECT_TRUE(ocs_clear());
        EXPECT_EQ(sim().open_handles(), 1);
        std::memset(&ts, 0xAB, sizeof ts);
        uint32_t state = 99;
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(state, 0u);
        EXPECT_EQ(std::memcmp(&ts, &reported, sizeof ts), 0);
        std::memset(&ts, 0xAB, sizeof ts);
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(std::memcmp(&ts, &reported, sizeof ts), 0);
    }
}

// A continuous start whose configuration write fails leaves nothing behind: the recording thread's
// handle is closed again (a connection that the server dropped is closed too), nothing runs and the
// trace file is closed; the retried open and start record.
TEST_F(ContinuousRecording, FailedConfigurationWriteLeavesNothingRunning) {
    Records records;
    records.config = make_record(
        0x0A30ED83, qv3fx_id,
        {{0xFA00020C, 0x3FFF}, {0xFA04020C, 0x3FFF}, {0xFA0008F4, 80}, {0xFA0408F4, 80}});
    records.cleanup = make_record(0x0A30ED83, qv3fx_id, {{k3g_base + 0x30, 0xC1EA}});
    struct Case {
        uint32_t word;
        const char* text;
        bool closed;
    } cases[] = {
        {8, "Data access failed", false},
        {4, "Device connection lost", false},
        {0x200, "Tool HW connection lost", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        reset_world();
        connect_k3g();
        sim().trace_setup(3, k3g_base, 48, 0, 0);
        ASSERT_EQ(rec().set_zeptconfig(&records.config, &records.cleanup), ZEPTL_RET_SUCCESS)
            << error_text();
        const std::string file = path(".zept");
        ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
        const int before = sim().open_handles();
        // The last element of the list fails.
        sim().add_fault(c.word, OBXSIM_FAULT_RANGE, 0xFA0408F4, 0xFA0408F7);
        EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_FUNCTION_FAILED, c.text);
        sim().clear_faults();
        EXPECT_EQ(sim().open_handles(), before - (c.closed ? 1 : 0));
        EXPECT_EQ(rec().device_connected(nullptr) == nullptr, c.closed);
        if (c.closed) {
            const mcd_core_con_info_st r = request(qv3fx_id);
            ASSERT_EQ(rec().connect_device(&r, nullptr), ZEPTL_RET_SUCCESS) << error_text();
        }
        EXPECT_ZEPT(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
        const auto data = blocks(4);
        sim().produce(data.data(), static_cast<uint32_t>(data.size()));
        ASSERT_TRUE(eventually([&] { return sim().trace_delivered(nullptr, 0) >= data.size(); }));
        zeptrl_trace_state_st ts{};
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(sim().peek(k3g_base + 0x30), 0xC1EAu);
        std::vector<uint8_t> served(sim().trace_delivered(nullptr, 0));
        sim().trace_delivered(served.data(), static_cast<uint32_t>(served.size()));
        const std::string got = read_file(file);
        const size_t data_at = got.find("\nSTART_OF_QBRX\n");
        ASSERT_NE(data_at, std::string::npos);
        EXPECT_TRUE(got.substr(data_at + 15) == std::string(served.begin(), served.end()));
    }
}

// A recording ended by a failure of its thread: the query that first reports the end returns the
// code that goes with the text; the next query finds the recording over, and the stop succeeds.
TEST_F(ContinuousRecording, FailureThatEndedTheRecordingIsReportedWithItsCode) {
    struct Case {
        const char* name;
        uint32_t word;  // error word of the thread's accesses
        zeptl_return_et rc;
        const char* text;
    } cases[] = {
        {"connection lost", 4, ZEPTL_RET_DEVICE_CONNECTION, "Device connection lost"},
        {"access hardware lost", 0x200, ZEPTL_RET_TOOL_HW_CONNECTION, "Tool HW connection lost"},
        {"power-on reset", 1, ZEPTL_RET_DEVICE_PORST, "Power-on reset (PORST) detected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        begin();
        const auto data = blocks(2);
        sim().produce(data.data(), static_cast<uint32_t>(data.size()));
        ASSERT_TRUE(eventually([&] { return sim().trace_delivered(nullptr, 0) >= data.size(); }));
        sim().add_fault(c.word, OBXSIM_FAULT_EXTRA_HANDLES, 0, 0);
        uint32_t rc = 99;
        std::string text;
        zeptrl_trace_state_st reported{};
        ASSERT_TRUE(poll_until_ended(&rc, &text, &reported));
        sim().clear_faults();
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(reported.trace_size_kb, 2u);
        uint32_t state = 99;
        zeptrl_trace_state_st ts{};
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(state, 0u);
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(ts.trace_size_kb, 2u);
        EXPECT_TRUE(ocs_clear());
    }
}

// Generation 2 in the suspend mode: the device's FIFO overflows (its control bit 2 stays set while
// it makes no progress); the query that reports the end says so with 16.
TEST_F(ContinuousRecording, FifoOverflowIsReportedAsSuch) {
    connect(qv2fx_id);
    sim().trace_setup(12, k2g_base, 0, 0x3E000, 0xB943E000);
    Records records;
    records.config = make_record(0x0A20ED83, qv2fx_id,
                                 {{0xFA006020, 1},
                                  {0xFA010204, 0x3E000},
                                  {0xFA01020C, 0x41FFF},
                                  {0xFA01085C, 0xEFFFFFFF},
                                  {0xFA0108F4, 0},
                                  {0xFA0108FC, 215},
                                  {0xFA010AE0, 0x1110},
                                  {0xFA010AE4, 0}});
    records.cleanup = make_record(0x0A20ED83, qv2fx_id, {{k2g_base + 0x30, 0xC1EA}});
    ASSERT_EQ(rec().set_zeptconfig(&records.config, &records.cleanup), ZEPTL_RET_SUCCESS)
        << error_text();
    ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
    std::vector<uint8_t> data(0x2100);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 251);
    sim().produce(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(eventually([] {
        uint32_t state = 0;
        zeptrl_trace_state_st ts{};
        rec().get_recstate(&state, &ts);
        return ts.trace_size_kb >= 8;
    }));
    // The module stops at the warning level of half 0 one lap on.
    std::vector<uint8_t> more(0x4000, 0x5A);
    sim().produce(more.data(), static_cast<uint32_t>(more.size()));
    uint32_t rc = 99;
    std::string text;
    zeptrl_trace_state_st reported{};
    ASSERT_TRUE(poll_until_ended(&rc, &text, &reported));
    EXPECT_EQ(rc, uint32_t{ZEPTL_RET_FUNCTION_FAILED});
    EXPECT_EQ(text, "Trace FIFO overflow, recording stopped");
    zeptrl_trace_state_st ts{};
    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(sim().peek(k2g_base + 0x30), 0xC1EAu);
}

// The recording thread's writes fail once the file reaches its limit: the next state query reports
// it while the recording goes on.
TEST_F(ContinuousRecording, FailedThreadWritesAreReportedByTheNextStateQuery) {
    const std::string file = path(".zept");
    begin(file.c_str());
    {
        const FileSizeLimit limit(read_file(file).size() + 100);
        const auto data = blocks(12);
        sim().produce(data.data(), static_cast<uint32_t>(data.size()));
        uint32_t rc = 0;
        uint32_t state = 99;
        zeptrl_trace_state_st ts{};
        EXPECT_TRUE(eventually([&] {
            rc = rec().get_recstate(&state, &ts);
            return rc != 0;
        }));
        EXPECT_EQ(rc, uint32_t{ZEPTL_RET_ERROR_TRACE_FILE});
        EXPECT_EQ(error_text(), expected_text_write_file);
        EXPECT_EQ(state, uint32_t{ZEPTRL_RECSTATE_CONTINUOUS});
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_ERROR_TRACE_FILE,
                    expected_text_write_file);
    }
    EXPECT_TRUE(ocs_clear());
}

// A recording ended by a failure of its thread and stopped with no query between: the stop
// returns the code that ended it, after the clean-up; the next query finds no recording.
TEST_F(ContinuousRecording, StopReportsTheFailureThatEndedTheRecording) {
    struct Case {
        const char* name;
        int kind;
        uint32_t word;
        uint32_t a, b;
        zeptl_return_et rc;
        const char* text;
    } cases[] = {
        {"every packet of the thread's handle", OBXSIM_FAULT_EXTRA_HANDLES, 0x200, 0, 0,
         ZEPTL_RET_TOOL_HW_CONNECTION, "Tool HW connection lost"},
        {"the thread's fill reads", OBXSIM_FAULT_RANGE, 4, k3g_base + 0x101030, k3g_base + 0x101033,
         ZEPTL_RET_DEVICE_CONNECTION, "Device connection lost"},
        {"the thread's status read of its end", OBXSIM_FAULT_RANGE, 4, k3g_base + 0x101014,
         k3g_base + 0x101017, ZEPTL_RET_DEVICE_CONNECTION, "Device connection lost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        const std::string file = path(".zept");
        begin(file.c_str());
        const auto data = blocks(2);
        sim().produce(data.data(), static_cast<uint32_t>(data.size()));
        ASSERT_TRUE(eventually([&] { return sim().trace_delivered(nullptr, 0) >= data.size(); }));
        ASSERT_EQ(sim().wait_polls(3, 10000), 1);
        sim().add_fault(c.word, c.kind, c.a, c.b);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        zeptrl_trace_state_st ts{};
        EXPECT_ZEPT(rec().stop_recording(&ts), c.rc, c.text);
        sim().clear_faults();
        EXPECT_EQ(ts.trace_size_kb, 2u);
        EXPECT_TRUE(ocs_clear());
        EXPECT_EQ(sim().open_handles(), 1);
        uint32_t state = 99;
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(state, 0u);
        EXPECT_EQ(read_file(file).size(),
                  read_file(file).find("\nSTART_OF_QBRX\n") + 15 + data.size());
    }
}

// A recording that ended at its size limit and was not queried: a trace file cannot be opened
// before its stop (the stop would close it empty); after the stop the file takes the next
// recording.
TEST_F(ContinuousRecording, TraceFileOpensOnlyAfterTheStopOfASelfEndedRecording) {
    const std::string first = path("1.zept");
    const std::string second = path("2.zept");
    const zeptrl_trace_state_st stop_at{4, 0, 0};
    begin(first.c_str(), nullptr, &stop_at);
    const auto data = blocks(8);
    sim().produce(data.data(), static_cast<uint32_t>(data.size()));
    // Refused as under a running recording until the recording thread has ended.
    ASSERT_TRUE(eventually([&] {
        return rec().open_trace_file(second.c_str()) != 0 &&
               error_text() != "Recording already started";
    }));
    EXPECT_ZEPT(rec().open_trace_file(second.c_str()), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                "Call zeptrl_stop_recording() before calling zeptrl_open_trace_file()");
    zeptrl_trace_state_st ts{};
    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(ts.trace_size_kb, 4u);
    EXPECT_ZEPT(rec().open_trace_file(second.c_str()), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
    ASSERT_TRUE(eventually([] { return sim().trace_delivered(nullptr, 0) >= 8u * 1024; }));
    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
    const std::string got = read_file(second);
    EXPECT_EQ(got.find("ZeptDevice="), 0u);
    const size_t data_at = got.find("\nSTART_OF_QBRX\n");
    ASSERT_NE(data_at, std::string::npos);
    EXPECT_EQ(got.size() - data_at - 15, 4u * 1024);
}

// A continuous recording into a file that reaches the file-size limit inside a block: the file
// ends at the last whole block, and the size reported is what the file holds.
TEST_F(ContinuousRecording, FileSizeLimitEndsTheFileAtAWholeBlock) {
    const std::string file = path(".zept");
    begin(file.c_str());
    const size_t data_at = read_file(file).size() + 15;
    {
        const FileSizeLimit limit(data_at + 43 * 1024 + 500);
        uint32_t rc = 0;
        zeptrl_trace_state_st ts{};
        for (uint32_t sent = 0; sent < 122; sent += 8) {
            const auto data = blocks(8);
            sim().produce(data.data(), static_cast<uint32_t>(data.size()));
            ASSERT_TRUE(
                eventually([&] { return sim().trace_delivered(nullptr, 0) >= (sent + 8) * 1024; }));
            uint32_t state = 99;
            rc = rec().get_recstate(&state, &ts);
        }
        EXPECT_EQ(rc, uint32_t{ZEPTL_RET_ERROR_TRACE_FILE});
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_ERROR_TRACE_FILE,
                    expected_text_write_file);
        EXPECT_EQ(ts.trace_size_kb, 43u);
    }
    EXPECT_EQ(read_file(file).size(), data_at + 43 * 1024);
}

// A recording that ended at its limit and was never queried nor stopped, then a disconnect: the
// trace file opened next belongs to the next recording, which the reconnect, the start and the stop
// write into it; the ended recording keeps its own file.
TEST_F(ContinuousRecording, FileOpenedAfterADisconnectTakesTheNextRecording) {
    const std::string first = path("1.zept");
    const std::string second = path("2.zept");
    const zeptrl_trace_state_st stop_at{5, 0, 0};
    begin(first.c_str(), nullptr, &stop_at);
    const auto five = blocks(5);
    sim().produce(five.data(), static_cast<uint32_t>(five.size()));
    ASSERT_EQ(rec().disconnect_device(), ZEPTL_RET_SUCCESS);
    // Refused while the recording thread runs; taken once it has ended by its limit.
    ASSERT_TRUE(eventually([&] { return rec().open_trace_file(second.c_str()) == 0; }))
        << error_text();
    const mcd_core_con_info_st r = request(qv3fx_id);
    ASSERT_EQ(rec().connect_device(&r, nullptr), ZEPTL_RET_SUCCESS) << error_text();
    // The ended recording was never cleaned up: its OCS values go as with a device reset.
    sim().poke(k3g_base + 4, 0);
    sim().poke(k3g_base + 0x40004, 0);
    const Records records = configurator_records(qv3fx_id, ZCTRL_RECBUF_FIFO_IFTG);
    ASSERT_EQ(rec().set_zeptconfig(&records.config, &records.cleanup), ZEPTL_RET_SUCCESS);
    EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
    const auto six = blocks(6);
    sim().produce(six.data(), static_cast<uint32_t>(six.size()));
    ASSERT_TRUE(eventually([] { return sim().trace_delivered(nullptr, 0) >= 11u * 1024; }));
    zeptrl_trace_state_st ts{};
    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(ts.trace_size_kb, 6u);
    std::string delivered(sim().trace_delivered(nullptr, 0), '\0');
    sim().trace_delivered(delivered.data(), static_cast<uint32_t>(delivered.size()));
    const std::string got = read_file(second);
    EXPECT_EQ(got.find("ZeptDevice="), 0u);
    const size_t data_at = got.find("\nSTART_OF_QBRX\n");
    ASSERT_NE(data_at, std::string::npos);
    EXPECT_TRUE(got.substr(data_at + 15) == delivered.substr(5 * 1024));
    const std::string old = read_file(first);
    EXPECT_EQ(old.size() - old.find("\nSTART_OF_QBRX\n") - 15, 5u * 1024);
}

// A block read of the recording thread fails in the middle of a batch of two, and the next read of
// the batch is carried out: the trace (in the file or the ring) ends at the last block before the
// failed read, with nothing after it and no hole, and the failure is reported.
TEST_F(ContinuousRecording, FailedBlockReadEndsTheTraceBeforeIt) {
    struct Word {
        uint32_t word;
        zeptl_return_et rc;
        const char* text;
    };
    const Word words[] = {{8, ZEPTL_RET_DEVICE_CONNECTION, "Device connection lost"},
                          {2, ZEPTL_RET_DEVICE_CONNECTION, "Device connection lost"},
                          {0x200, ZEPTL_RET_TOOL_HW_CONNECTION, "Tool HW connection lost"}};
    for (const bool to_file : {true, false}) {
        for (const Word& w : words) {
            SCOPED_TRACE(::testing::Message() << (to_file ? "into a file" : "into the ring")
                                              << ", error word " << w.word);
            reset_world();
            const std::string file = path(".zept");
            begin(to_file ? file.c_str() : nullptr);
            // The third block read of the window fails; its batch goes on with the fourth.
            sim().add_fault(w.word, OBXSIM_FAULT_NTH_ACCESS, k3g_base + 0x100000, 3);
            const auto data = blocks(2);
            sim().produce(data.data(), static_cast<uint32_t>(data.size()));
            ASSERT_TRUE(eventually([&] { return sim().trace_delivered(nullptr, 0) >= 2048u; }));
            sim().produce(data.data(), static_cast<uint32_t>(data.size()));
            uint32_t rc = 0;
            std::string text;
            zeptrl_trace_state_st ts{};
            ASSERT_TRUE(poll_until_ended(&rc, &text, &ts));
            EXPECT_EQ(rc, static_cast<uint32_t>(w.rc));
            EXPECT_EQ(text, w.text);
            EXPECT_EQ(ts.trace_size_kb, 2u);
            EXPECT_EQ(ts.num_trace_gaps, 0u);
            std::string delivered(sim().trace_delivered(nullptr, 0), '\0');
            sim().trace_delivered(delivered.data(), static_cast<uint32_t>(delivered.size()));
            std::string got;
            if (to_file) {
                const std::string all = read_file(file);
                got = all.substr(all.find("\nSTART_OF_QBRX\n") + 15);
            } else {
                got.resize(8 * 1024);
                uint32_t kb = 0;
                EXPECT_EQ(rec().get_data_from_fifo(reinterpret_cast<uint8_t*>(got.data()), 8, &kb),
                          ZEPTL_RET_SUCCESS);
                got.resize(kb * 1024);
            }
            EXPECT_EQ(got.size(), 2048u);
            EXPECT_TRUE(got == delivered.substr(0, 2048));
            rec().stop_recording(&ts);
        }
    }
}

// The stop's flush of the trace file fails (three blocks still buffered, the file-size limit 100
// bytes into the third): the file is cut to the two whole blocks it holds, and the size the stop
// reports is those 2 KB.
TEST_F(ContinuousRecording, FailedFlushOfTheStopReportsWhatTheFileHolds) {
    const std::string file = path(".zept");
    begin(file.c_str());
    const size_t data_at = read_file(file).size() + 15;
    {
        const FileSizeLimit limit(data_at + 2048 + 100);
        const auto data = blocks(3);
        sim().produce(data.data(), static_cast<uint32_t>(data.size()));
        ASSERT_TRUE(eventually([&] { return sim().trace_delivered(nullptr, 0) >= 3u * 1024; }));
        ASSERT_EQ(sim().wait_polls(2, 10000), 1);
        zeptrl_trace_state_st ts{};
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_ERROR_TRACE_FILE,
                    expected_text_write_file);
        EXPECT_EQ(ts.trace_size_kb, 2u);
    }
    EXPECT_EQ(read_file(file).size(), data_at + 2048);
}

// A recording that ended at its size limit with a failed write of its file: the query that reports
// the end reports the failure, and the stop does not report it again.
TEST_F(ContinuousRecording, FailedFileWriteIsReportedOnceWithTheEnd) {
    const std::string file = path(".zept");
    const zeptrl_trace_state_st stop_at{4, 0, 0};
    begin(file.c_str(), nullptr, &stop_at);
    {
        const FileSizeLimit limit(read_file(file).size() + 100);
        const auto data = blocks(8);
        sim().produce(data.data(), static_cast<uint32_t>(data.size()));
        uint32_t rc = 99;
        std::string text;
        zeptrl_trace_state_st reported{};
        ASSERT_TRUE(poll_until_ended(&rc, &text, &reported));
        EXPECT_EQ(rc, uint32_t{ZEPTL_RET_ERROR_TRACE_FILE});
        EXPECT_EQ(text, expected_text_write_file);
        EXPECT_EQ(reported.trace_size_kb, 0u);
    }
    zeptrl_trace_state_st ts{};
    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(ts.trace_size_kb, 0u);
    EXPECT_TRUE(ocs_clear());
}

// A continuous recording into the ring; while it runs, a one-shot configuration with another
// clean-up is accepted. The ring still hands out the recording's trace, the stop ends the
// continuous recording and writes its own clean-up.
TEST_F(ContinuousRecording, ConfigurationSetMeanwhileLeavesTheRecordingAlone) {
    const Records continuous = configurator_records(qv3fx_id, ZCTRL_RECBUF_FIFO_IFTG);
    // The recording's clean-up releases the module (OCS) and leaves a mark; the other one only
    // leaves its own mark.
    auto marked = pairs_of(continuous.cleanup);
    marked.push_back({k3g_base + 0x30, 1});
    const Records records{continuous.config, make_record(continuous.cleanup.zept_device,
                                                         continuous.cleanup.device_type, marked,
                                                         continuous.cleanup.crsv)};
    begin(nullptr, &records);
    const zeptl_zeptc_st one_shot = k3g_tbuf();
    const zeptl_zeptc_st other_cleanup = make_record(0x0A30ED83, qv3fx_id, {{k3g_base + 0x34, 2}});
    EXPECT_ZEPT(rec().set_zeptconfig(&one_shot, &other_cleanup), ZEPTL_RET_SUCCESS, "(null)");
    const auto data = blocks(3);
    sim().produce(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(eventually([&] { return sim().trace_delivered(nullptr, 0) >= data.size(); }));
    std::vector<uint8_t> ring(8 * 1024);
    ASSERT_GE(read_fifo(ring, 3), 3u);
    const std::vector<uint8_t> delivered = served();
    ASSERT_GE(delivered.size(), data.size());
    EXPECT_TRUE(std::equal(delivered.begin(), delivered.begin() + data.size(), ring.begin()));
    uint32_t state = 99;
    zeptrl_trace_state_st ts{};
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(state, uint32_t{ZEPTRL_RECSTATE_CONTINUOUS});
    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(ts.trace_size_kb, 3u);
    EXPECT_TRUE(ocs_clear());
    EXPECT_EQ(sim().peek(k3g_base + 0x30), 1u);
    EXPECT_EQ(sim().peek(k3g_base + 0x34), 0u);
    EXPECT_EQ(sim().open_handles(), 1);
}

// A generation-2 continuous start whose recording thread's first accesses fail on the thread's own
// handle: the start returns 16 with the thread's text, nothing runs, and the device stays
// connected with its one handle: queries answer, and the retried start records.
TEST_F(ContinuousRecording, FailedThreadStartIsAFailedStart) {
    struct Case {
        const char* name;
        uint32_t word;
        const char* text;
    } cases[] = {
        {"access hardware lost", 0x200, "Tool HW connection lost"},
        {"connection lost", 4, "Device connection lost"},
        {"power-on reset", 1, "Power-on reset (PORST) detected"},
    };
    const zeptl_zeptc_st config = make_record(
        0x0A20ED83, qv2fx_id,
        {{0xFA006020, 1}, {0xFA010204, 0x3E000}, {0xFA01020C, 0x41FFF}, {0xFA0108F4, 80}});
    const zeptl_zeptc_st cleanup = make_record(0x0A20ED83, qv2fx_id, {{k2g_base + 0x30, 0xC1EA}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        connect(qv2fx_id);
        sim().trace_setup(12, k2g_base, 0, 0x3E000, 0xB943E000);
        ASSERT_EQ(rec().set_zeptconfig(&config, &cleanup), ZEPTL_RET_SUCCESS) << error_text();
        sim().add_fault(c.word, OBXSIM_FAULT_EXTRA_HANDLES, 0, 0);
        EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_FUNCTION_FAILED, c.text);
        sim().clear_faults();
        EXPECT_NE(rec().device_connected(nullptr), nullptr);
        EXPECT_EQ(sim().open_handles(), 1);
        uint32_t state = 99;
        zeptrl_trace_state_st ts{};
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(state, 0u);
        EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(sim().open_handles(), 2);
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(sim().peek(k2g_base + 0x30), 0xC1EAu);
    }
}

// A continuous start with the configurator's records, which claim the trace module (OCS) and
// release it in the clean-up, whose recording thread fails its first accesses on its own handle:
// the start returns 16 with the thread's text and leaves the device as before it (nothing runs, the
// connection's one handle stays, the clean-up was written and the module is free again), so that
// the retried start records.
TEST_F(ContinuousRecording, FailedThreadStartLeavesTheDeviceAsBefore) {
    struct Device {
        const char* name;
        uint32_t id;
        uint32_t base;
        std::vector<uint32_t> ocs;  // the OCS registers the configuration claims
    };
    const Device devices[] = {
        {"generation 2, XTM", qv2fx_id, k2g_base, {k2g_base + 4}},
        {"generation 3, trace buffer", qv3fx_id, k3g_base, {k3g_base + 4, k3g_base + 0x40004}},
    };
    struct Word {
        uint32_t word;
        const char* text;
    };
    const Word words[] = {
        {0x200, "Tool HW connection lost"},
        {4, "Device connection lost"},
        {1, "Power-on reset (PORST) detected"},
    };
    const auto claimed = [](const Device& d) {
        return std::any_of(d.ocs.begin(), d.ocs.end(),
                           [](uint32_t at) { return sim().peek(at) != 0; });
    };
    for (const Device& d : devices) {
        const Records r = configurator_records(d.id, ZCTRL_RECBUF_FIFO_IFTG);
        for (const Word& w : words) {
            SCOPED_TRACE(::testing::Message() << d.name << ", error word " << std::hex << w.word);
            reset_world();
            connect(d.id);
            for (const uint32_t at : d.ocs) sim().set_ocs_register(at);
            const bool k3g = d.id == qv3fx_id;
            if (k3g) {
                sim().trace_setup(3, d.base, 48, 0, 0);
            } else {
                sim().trace_setup(12, d.base, 0, 0x3E000, 0xB943E000);
            }
            ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS)
                << error_text();
            // The configuration claims the module; a failed start that leaves it so would have
            // every later start refused.
            sim().add_fault(w.word, OBXSIM_FAULT_EXTRA_HANDLES, 0, 0);
            EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_FUNCTION_FAILED, w.text);
            sim().clear_faults();
            EXPECT_NE(rec().device_connected(nullptr), nullptr);
            EXPECT_EQ(sim().open_handles(), 1);
            EXPECT_FALSE(claimed(d));
            uint32_t state = 99;
            zeptrl_trace_state_st ts{};
            EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_EQ(state, 0u);
            // The retried start records into the ring.
            EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_TRUE(claimed(d));
            EXPECT_EQ(sim().open_handles(), 2);
            const std::vector<uint8_t> data = k3g ? blocks(8) : std::vector<uint8_t>(0x2000, 0x5A);
            sim().produce(data.data(), static_cast<uint32_t>(data.size()));
            std::vector<uint8_t> ring(64 * 1024);
            const uint32_t total = read_fifo(ring, static_cast<uint32_t>(data.size() / 1024));
            ASSERT_GE(size_t{total} * 1024, data.size());
            const std::vector<uint8_t> delivered = served();
            ASSERT_GE(delivered.size(), size_t{total} * 1024);
            EXPECT_TRUE(std::equal(ring.begin(), ring.begin() + total * 1024, delivered.begin()));
            EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_FALSE(claimed(d));
        }
    }
}

// After the stop of a continuous recording into the ring, the FIFO hands out the ring's unread
// trace until it is empty, whatever configuration is set meanwhile. The next start ends that: a
// one-shot recording leaves no FIFO to read (also once a continuous configuration is set after
// it), a continuous one hands out its own trace only. A start that fails leaves it.
TEST_F(ContinuousRecording, RingOfTheRecordingStoppedLastIsHandedOutAfterTheStop) {
    const Records continuous = configurator_records(qv3fx_id, ZCTRL_RECBUF_FIFO_IFTG);
    const Records one_shot =
        configurator_records(qv3fx_id, ZCTRL_RECBUF_STOP_FULL, ZEPTL_CRSV_HOT, mem_ram);
    const uint32_t one_shot_last = one_shot.config.reg_data[one_shot.config.num_reg - 1];
    struct Case {
        const char* name;
        const Records* meanwhile;  // set during the recording (null: none)
        const Records* next;       // started after the stop (null: none)
        uint32_t word;             // error word of the next start's fault (0: none)
        int kind;
        uint32_t at;
        zeptl_return_et fifo_rc;
        uint32_t fifo_kb;
    };
    const Case cases[] = {
        {"nothing after the recording", nullptr, nullptr, 0, 0, 0, ZEPTL_RET_SUCCESS, 8},
        {"a one-shot configuration set during it", &one_shot, nullptr, 0, 0, 0, ZEPTL_RET_SUCCESS,
         8},
        {"a continuous configuration set during it", &continuous, nullptr, 0, 0, 0,
         ZEPTL_RET_SUCCESS, 8},
        {"a one-shot recording after it", nullptr, &one_shot, 0, 0, 0,
         ZEPTL_RET_FUNCTION_USED_WRONGLY, 0},
        {"a continuous recording after it", nullptr, &continuous, 0, 0, 0, ZEPTL_RET_SUCCESS, 0},
        {"a one-shot start that fails after it", nullptr, &one_shot, 8, OBXSIM_FAULT_RANGE,
         one_shot_last, ZEPTL_RET_SUCCESS, 8},
        {"a continuous start that fails after it", nullptr, &continuous, 0x200,
         OBXSIM_FAULT_EXTRA_HANDLES, 0, ZEPTL_RET_SUCCESS, 8},
    };
    std::vector<uint8_t> ring(64 * 1024);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        // A continuous recording whose thread took 8 KB into the ring, stopped.
        begin(nullptr, &continuous);
        const auto data = blocks(8);
        sim().produce(data.data(), static_cast<uint32_t>(data.size()));
        ASSERT_TRUE(eventually([&] { return sim().trace_delivered(nullptr, 0) >= data.size(); }));
        if (c.meanwhile != nullptr) {
            EXPECT_ZEPT(rec().set_zeptconfig(&c.meanwhile->config, &c.meanwhile->cleanup),
                        ZEPTL_RET_SUCCESS, "(null)");
        }
        zeptrl_trace_state_st ts{};
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(ts.trace_size_kb, 8u);
        const std::vector<uint8_t> delivered = served();
        if (c.next != nullptr) {
            ASSERT_EQ(rec().set_zeptconfig(&c.next->config, &c.next->cleanup), ZEPTL_RET_SUCCESS);
            if (c.next == &one_shot) {
                ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
            }
            if (c.word != 0) sim().add_fault(c.word, c.kind, c.at, c.at + 3);
            EXPECT_EQ(rec().start_recording(nullptr),
                      c.word != 0 ? ZEPTL_RET_FUNCTION_FAILED : ZEPTL_RET_SUCCESS)
                << error_text();
            sim().clear_faults();
        }
        uint32_t kb = 99;
        EXPECT_EQ(rec().get_data_from_fifo(ring.data(), 64, &kb), c.fifo_rc) << error_text();
        EXPECT_EQ(kb, c.fifo_kb);
        if (c.fifo_kb != 0) {
            ASSERT_GE(delivered.size(), 8u * 1024);
            EXPECT_TRUE(std::equal(ring.begin(), ring.begin() + 8 * 1024, delivered.begin()));
            // Until the ring is empty.
            EXPECT_ZEPT(rec().get_data_from_fifo(ring.data(), 64, &kb), ZEPTL_RET_SUCCESS,
                        "(null)");
            EXPECT_EQ(kb, 0u);
        }
        rec().stop_recording(&ts);
        // A continuous configuration set after a one-shot recording hands out no trace of the
        // recording before it.
        if (c.next == &one_shot && c.word == 0) {
            ASSERT_EQ(rec().set_zeptconfig(&continuous.config, &continuous.cleanup),
                      ZEPTL_RET_SUCCESS);
            EXPECT_ZEPT(rec().get_data_from_fifo(ring.data(), 64, &kb),
                        ZEPTL_RET_FUNCTION_USED_WRONGLY, "No continuous trace was started before");
            EXPECT_EQ(kb, 0u);
        }
    }
}

}  // namespace
}  // namespace zept_test
