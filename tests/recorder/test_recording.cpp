// Recording through the recorder's C interface against the simulated access server: the start's
// refusals, the configuration and clean-up writes, the trace file, state and stop, one-shot
// read-out.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "recording_helpers.h"

namespace zept_test {
namespace {

TEST_F(Recording, StartRefusalsInTheirOrder) {
    // Before any device.
    const zeptl_zeptc_st good = k3g_tbuf();
    EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                expected_text_no_device);

    connect_k3g();
    // A refused configuration leaves none to start with.
    EXPECT_EQ(rec().set_zeptconfig(nullptr, &k3g_cleanup()), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED);
    EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                "Set zeptconfig first");

    struct Case {
        const char* name;
        zeptl_zeptc_st config;
        bool halted;
        uint32_t ocs;
        uint32_t pd;
        zeptrl_trace_state_st stop_at;
        bool with_buffer;
        zeptl_return_et rc;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {"HAR without halt", k3g_tbuf(ZEPTL_CRSV_HAR, 0xFA101010), false, 0, 0, {}, true,
         ZEPTL_RET_FUNCTION_USED_WRONGLY,
         "zeptconfig variant is ZEPTL_CRSV_HAR but device is not in Halt After Reset (HAR) state"},
        {"OCS set", good, false, 1, 0, {}, true, ZEPTL_RET_FUNCTION_FAILED,
         "ZEPT init state is not as expected (OCS register). Possible causes:\n1. The last session terminated "
         "without calling zeptrl_stop_recording()\nThis can be resolved by a device reset.\n2. Another tool or SW "
         "configured ZEPT"},
        {"PD used", good, false, 0, 0x30000000, {}, true, ZEPTL_RET_FUNCTION_FAILED,
         "The device is a PD which supports only one trace session after reset.\nPlease apply a reset, before "
         "starting a new trace"},
        {"one PD bit only", good, false, 0, 0x10000000, {}, true, ZEPTL_RET_SUCCESS, "(null)"},
        {"size limit one-shot", good, false, 0, 0, {4, 0, 0}, true, ZEPTL_RET_FUNCTION_USED_WRONGLY,
         "trace_state_stop_at.trace_size_kb must be 0 if trace mode is not continuous"},
        {"gap limit one-shot", good, false, 0, 0, {0, 0, 1}, true, ZEPTL_RET_FUNCTION_USED_WRONGLY,
         "trace_state_stop_at.num_trace_gaps must be 0 if trace mode is not continuous"},
        {"no buffer, no file", good, false, 0, 0, {}, false, ZEPTL_RET_FUNCTION_USED_WRONGLY,
         "Call zeptrl_set_trace_buf() or zeptrl_open_trace_file() first"},
        {"HAR not starting CPU 0", k3g_tbuf(ZEPTL_CRSV_HAR, 0xF0000490), true, 0, 0, {}, true,
         ZEPTL_RET_FUNCTION_FAILED,
         "Reset requested but last write in ZEPT config does not start CPU0"},
        {"HAR starting CPU 0", k3g_tbuf(ZEPTL_CRSV_HAR, 0xFA101010), true, 0, 0, {}, true,
         ZEPTL_RET_SUCCESS, "(null)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        connect_k3g();
        sim().set_halted(c.halted ? 1 : 0);
        sim().poke(k3g_base + 4, c.ocs);
        sim().poke(k3g_base + 0x101014, c.pd);
        ASSERT_EQ(rec().set_zeptconfig(&c.config, &k3g_cleanup()), ZEPTL_RET_SUCCESS)
            << error_text();
        if (c.with_buffer) {
            ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        }
        sim().log_clear();
        EXPECT_ZEPT(rec().start_recording(&c.stop_at), c.rc, c.text);
        if (c.rc != 0) {
            // A refused start writes nothing into the device.
            EXPECT_TRUE(sim().device_writes().empty());
        } else {
            EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                        "Call zeptrl_stop_recording() before calling zeptrl_start_recording again");
            zeptrl_trace_state_st ts{};
            EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
        }
    }
}

TEST_F(Recording, ConfigurationWrittenWithHarLastWriteSplitOffAndCleanupAtStop) {
    connect_k3g();
    sim().set_halted(1);
    const zeptl_zeptc_st config = k3g_tbuf(ZEPTL_CRSV_HAR, 0xFA101010);
    ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
    const auto writes = sim().device_writes();
    ASSERT_EQ(writes.size(), 5u);
    EXPECT_EQ(writes_of(writes), pairs_of(config));
    // The list went in one packet, the CPU-0 start on its own after it.
    const auto packets = sim().calls(OBXSIM_PACKET);
    ASSERT_GE(packets.size(), 2u);
    EXPECT_EQ(packets[packets.size() - 1].arg, 1u);

    sim().log_clear();
    zeptrl_trace_state_st ts{};
    ASSERT_EQ(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS) << error_text();
    const auto stop_writes = writes_of(sim().device_writes());
    // Clock enable of both modules, the stop of both modules, then the clean-up list.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{k3g_base, 0},
                                                                 {k3g_base + 0x40000, 0},
                                                                 {k3g_base + 0x210, 0x8400},
                                                                 {k3g_base + 0x40210, 0x8400},
                                                                 {k3g_base + 0x210, 0x8400},
                                                                 {k3g_base + 0x40210, 0x8400},
                                                                 {0xFA000004, 0},
                                                                 {0xFA040004, 0}};
    EXPECT_EQ(stop_writes, expected);
}

TEST_F(Recording, ConfiguratorHarRecordsEndWithTheCpu0Start) {
    for (uint32_t device : {qv3fx_id, qv2fx_id, qv1fx_id}) {
        SCOPED_TRACE(device);
        const Records r = configurator_records(device, ZCTRL_RECBUF_STOP_FULL, ZEPTL_CRSV_HAR);
        ASSERT_GT(r.config.num_reg, 0u);
        EXPECT_EQ(r.config.reg_data[r.config.num_reg - 1],
                  device == qv3fx_id ? 0xFA101010u : 0xF0000490u);
    }
}

TEST_F(Recording, Generation2ClearsTheDebugMonitorBeforeTheConfiguration) {
    const zeptl_zeptc_st config = make_record(
        0x0A20ED83, qv2fx_id,
        {{0xFA006020, 1}, {0xFA010204, 0x3E000}, {0xFA01020C, 0x41FFF}, {0xFA0108F4, 0xE0}});
    for (uint32_t stuck : {0u, 5u}) {
        SCOPED_TRACE(stuck);
        reset_world();
        connect(qv2fx_id);
        sim().set_module_status(k2g_base + 0x210, 0);
        // The word reads back `stuck` after the first clearing write.
        if (stuck != 0) sim().set_module_status(0xFA006000, stuck);
        ASSERT_EQ(rec().set_zeptconfig(&config, &config), ZEPTL_RET_SUCCESS) << error_text();
        ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        sim().log_clear();
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        auto writes = writes_of(sim().device_writes());
        std::vector<std::pair<uint32_t, uint32_t>> expected = {{0xFA006000, 0}};
        if (stuck != 0) {
            expected.insert(expected.end(),
                            {{0xF000047C, 0xC0}, {0xFA006000, 0}, {0xF000047C, 0x40}});
        }
        const auto list = pairs_of(config);
        expected.insert(expected.end(), list.begin(), list.end());
        EXPECT_EQ(writes, expected);
        zeptrl_trace_state_st ts{};
        rec().stop_recording(&ts);
    }
}

TEST_F(Recording, TraceFileHeaderByteForByte) {
    connect_k3g(0x2000, 0x2000);  // the recording has ended at the first query
    sim().trace_setup(3, k3g_base, 48, 0, 0);
    std::vector<uint8_t> blocks(3 * 1024);
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<uint8_t>(i * 7 + 1);
    sim().produce(blocks.data(), static_cast<uint32_t>(blocks.size()));
    const zeptl_zeptc_st config = k3g_tbuf();
    ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), ZEPTL_RET_SUCCESS);
    const std::string file = path(".zept");
    ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
    const std::time_t after = std::time(nullptr);
    uint32_t state = 99;
    zeptrl_trace_state_st ts{};
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(state, 0u);

    auto header = [&](std::time_t t) {
        char date[64];
        std::tm tm{};
        localtime_r(&t, &tm);
        std::strftime(date, sizeof date, "RecordingDate=%Y-%m-%d\nRecordingTime=%H:%M:%S\n", &tm);
        // Files carry the display name of the device (QV3FxN), not its record name.
        std::string h =
            "ZeptDevice=QV3XX\nZeptDeviceUsed=0x0022B083  (QV3FxN)\n"
            "ZeptToolUsed=\"ZEPT Recorder Library 3.0.0\"\n";
        h += date;
        h += "\nSTART_OF_ZEPT_CONFIG\n"
             "FA00020C 00003FFF\nFA04020C 00003FFF\nFA0008F4 000000E0\nFA0408F4 000000E0\n"
             "\nSTART_OF_QBRX\n";
        return h;
    };
    const std::string got = read_file(file);
    const std::string expected_head =
        got.compare(0, header(before).size(), header(before)) == 0 ? header(before) : header(after);
    ASSERT_GE(got.size(), expected_head.size());
    EXPECT_EQ(got.substr(0, expected_head.size()), expected_head);
    // Then the served bytes unchanged: a fill of 3 blocks (96 units) counts as 4 KB, and one block
    // more is read for the trailers; the empty buffer serves zero blocks.
    std::vector<uint8_t> served(sim().trace_delivered(nullptr, 0));
    sim().trace_delivered(served.data(), static_cast<uint32_t>(served.size()));
    EXPECT_EQ(served.size(), 3u * 1024);
    const std::string data = got.substr(expected_head.size());
    EXPECT_EQ(data.size(), 5u * 1024);
    EXPECT_TRUE(data == std::string(served.begin(), served.end()) + std::string(2048, '\0'));
    EXPECT_EQ(ts.trace_size_kb, 5u);
}

TEST_F(Recording, UnwritableTraceFileFailsTheStartAndLeavesNothingRunning) {
    connect_k3g();
    const zeptl_zeptc_st config = k3g_tbuf();
    ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), ZEPTL_RET_SUCCESS);
    EXPECT_ZEPT(rec().open_trace_file("/dev/full"), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_ERROR_TRACE_FILE,
                expected_text_write_file);
    // Rolled back: a new start is not refused as a second one, and the file is closed (a trace
    // buffer is accepted again).
    ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS) << error_text();
    EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
}

// A failed configuration write fails the start with 16 and the connection's text, whatever the
// connection's own code; a connection the server dropped is closed.
TEST_F(Recording, FailedConfigurationWriteRollsBack) {
    struct Case {
        uint32_t word;
        const char* text;
        bool closed;
    } cases[] = {
        {4, "Device connection lost", false},
        {8, "Data access failed", false},
        {2, "Device is locked", false},
        {0x200, "Tool HW connection lost", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        reset_world();
        connect_k3g();
        const zeptl_zeptc_st config = k3g_tbuf();
        ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), ZEPTL_RET_SUCCESS);
        const std::string file = path(".zept");
        ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
        sim().add_fault(c.word, OBXSIM_FAULT_RANGE, 0xFA04020C, 0xFA04020F);
        EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_FUNCTION_FAILED, c.text);
        sim().clear_faults();
        EXPECT_EQ(rec().device_connected(nullptr) == nullptr, c.closed);
        if (c.closed) {
            const mcd_core_con_info_st r = request(qv3fx_id);
            ASSERT_EQ(rec().connect_device(&r, nullptr), ZEPTL_RET_SUCCESS) << error_text();
        }
        // The trace file was closed: a trace buffer is accepted, and a second start writes no
        // second header into the old file.
        EXPECT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS) << error_text();
        EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
        const std::string got = read_file(file);
        EXPECT_EQ(got.find("ZeptDevice="), 0u);
        EXPECT_EQ(got.find("ZeptDevice=", 1), std::string::npos);
        zeptrl_trace_state_st ts{};
        rec().stop_recording(&ts);
    }
}

// A start whose configuration went into the device in part (a register of its list, or the
// halt-after-reset start of CPU 0 after it, fails) fails with 16 and the connection's text and
// writes the clean-up record: the trace module that the configurator's record claims (OCS) is free
// again, and the retried start records.
TEST_F(Recording, FailedConfigurationWriteWritesTheCleanUp) {
    struct Case {
        const char* name;
        zeptl_crsv_et variant;
    };
    const Case cases[] = {{"a register of the list", ZEPTL_CRSV_HOT},
                          {"the start of CPU 0", ZEPTL_CRSV_HAR}};
    struct Word {
        uint32_t word;
        const char* text;
    };
    const Word words[] = {
        {8, "Data access failed"}, {4, "Device connection lost"}, {2, "Device is locked"}};
    const auto claimed = [] {
        return sim().peek(k3g_base + 4) != 0 || sim().peek(k3g_base + 0x40004) != 0;
    };
    for (const Case& c : cases) {
        const Records r = configurator_records(qv3fx_id, ZCTRL_RECBUF_STOP_FULL, c.variant);
        // The list's last register, which the halt-after-reset variant writes on its own.
        const uint32_t last = r.config.reg_data[r.config.num_reg - 1];
        for (const Word& w : words) {
            SCOPED_TRACE(::testing::Message() << c.name << ", error word " << w.word);
            reset_world();
            connect_k3g();
            sim().set_ocs_register(k3g_base + 4);
            sim().set_ocs_register(k3g_base + 0x40004);
            sim().set_halted(1);
            ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS)
                << error_text();
            ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
            sim().add_fault(w.word, OBXSIM_FAULT_RANGE, last, last + 3);
            EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_FUNCTION_FAILED, w.text);
            sim().clear_faults();
            EXPECT_FALSE(claimed());
            EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_TRUE(claimed());
            zeptrl_trace_state_st ts{};
            EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_FALSE(claimed());
        }
    }
}

// An access whose error mapping closes the connection (the access server dropped it) in the middle
// of a start or a stop: the export's further accesses are refused as without a device, no closed
// handle reaches the client library, and the export returns with the text of the dropped
// connection.
TEST_F(Recording, ConnectionDroppedDuringStartOrStopTakesNoFurtherAccess) {
    const zeptl_zeptc_st continuous = make_record(
        0x0A30ED83, qv3fx_id,
        {{0xFA00020C, 0x3FFF}, {0xFA04020C, 0x3FFF}, {0xFA0008F4, 80}, {0xFA0408F4, 80}});
    struct Case {
        const char* name;
        zeptl_zeptc_st config;
        uint32_t fault_at;  // system address whose access the server drops
        bool at_stop;
        zeptl_return_et rc;
        uint32_t device = qv3fx_id;
    } cases[] = {
        {"EMEM-enable write of a generation-2 start",
         make_record(
             0x0A20ED83, qv2fx_id,
             {{0xFA006020, 1}, {0xFA010204, 0x3E000}, {0xFA01020C, 0x41FFF}, {0xFA0108F4, 0xE0}}),
         0xFA006000, false, ZEPTL_RET_FUNCTION_FAILED, qv2fx_id},
        {"OCS read of the start", k3g_tbuf(), k3g_base + 4, false, ZEPTL_RET_FUNCTION_FAILED},
        {"PD status read of the start", k3g_tbuf(), k3g_base + 0x101014, false,
         ZEPTL_RET_FUNCTION_FAILED},
        {"OCS read of a continuous start", continuous, k3g_base + 4, false,
         ZEPTL_RET_FUNCTION_FAILED},
        {"trace-module enable write of the stop", k3g_tbuf(), k3g_base, true,
         ZEPTL_RET_TOOL_HW_CONNECTION},
        {"stop command of the stop", k3g_tbuf(), k3g_base + 0x210, true,
         ZEPTL_RET_TOOL_HW_CONNECTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        if (c.device == qv3fx_id) {
            connect_k3g();
        } else {
            connect(c.device);
            sim().set_module_status(k2g_base + 0x210, 0);
        }
        ASSERT_EQ(rec().set_zeptconfig(&c.config, &k3g_cleanup()), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        if (c.at_stop) {
            ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        }
        sim().add_fault(0x200, OBXSIM_FAULT_RANGE, c.fault_at, c.fault_at + 3);
        zeptrl_trace_state_st ts{};
        const zeptl_return_et rc =
            c.at_stop ? rec().stop_recording(&ts) : rec().start_recording(nullptr);
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(error_text(), "Tool HW connection lost");
        EXPECT_EQ(sim().unknown_handle_calls(), 0);
        EXPECT_EQ(rec().device_connected(nullptr), nullptr);
        EXPECT_EQ(sim().open_handles(), 0);
    }
}

TEST_F(Recording, TraceBufferRefusalsKeepNothing) {
    EXPECT_ZEPT(rec().set_trace_buf(buffer.data(), 6), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                "Buffer size must be a multiple of 4 kByte ZEPT paragraphs");
    EXPECT_ZEPT(rec().set_trace_buf(buffer.data(), 3), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                "Minimum buffer size is 4 kByte");
    EXPECT_ZEPT(rec().set_trace_buf(nullptr, 4), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                expected_text_null_pointer);
    connect_k3g();
    const zeptl_zeptc_st config = k3g_tbuf();
    ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), ZEPTL_RET_SUCCESS);
    // The refused buffers were not kept.
    EXPECT_ZEPT(rec().set_trace_buf(buffer.data(), 6), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                "Buffer size must be a multiple of 4 kByte ZEPT paragraphs");
    EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                "Call zeptrl_set_trace_buf() or zeptrl_open_trace_file() first");
    const std::string file = path(".zept");
    ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
    EXPECT_ZEPT(rec().set_trace_buf(buffer.data(), 4), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                "Open trace file exists");
    EXPECT_ZEPT(rec().open_trace_file(nullptr), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                expected_text_null_pointer);
    EXPECT_ZEPT(rec().open_trace_file("/nonexistent-dir/x.zept"), ZEPTL_RET_ERROR_TRACE_FILE,
                "Could not open trace file");
}

TEST_F(Recording, FifoReadOnlyForContinuousConfigurations) {
    connect_k3g();
    const zeptl_zeptc_st config = k3g_tbuf();
    ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), ZEPTL_RET_SUCCESS);
    uint32_t kb = 77;
    EXPECT_ZEPT(rec().get_data_from_fifo(buffer.data(), 4, &kb), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                "No continuous trace was started before");
    EXPECT_EQ(kb, 0u);
    EXPECT_ZEPT(rec().get_data_from_fifo(buffer.data(), 4, nullptr),
                ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, expected_text_null_pointer);
    uint32_t state = 0;
    EXPECT_ZEPT(rec().get_recstate(nullptr, nullptr), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                expected_text_null_pointer);
    EXPECT_ZEPT(rec().get_recstate(&state, nullptr), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                expected_text_null_pointer);
    EXPECT_ZEPT(rec().stop_recording(nullptr), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                expected_text_null_pointer);
}

// The reduced module records one-shot only.
TEST_F(Recording, ReducedModuleRefusesContinuousRecording) {
    constexpr uint32_t base = 0xFB718000;  // the reduced module of the QV2Ex
    struct Case {
        const char* name;
        uint32_t act29;
        zeptl_return_et rc;
        const char* text;
    } cases[] = {
        {"continuous with gaps", 80, ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
         "Continuous recording not supported for miniZEPT"},
        {"stop when full", 224, ZEPTL_RET_SUCCESS, "(null)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        connect(qv2ex_id);
        sim().set_module_status(base + 0x210, 0);
        const zeptl_zeptc_st config =
            make_record(qv2ex_id, qv2ex_id,
                        {{base + 0x204, 0}, {base + 0x20C, 0x3FFF}, {base + 0x8F4, c.act29}});
        ASSERT_EQ(rec().set_zeptconfig(&config, &config), ZEPTL_RET_SUCCESS) << error_text();
        ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        sim().log_clear();
        EXPECT_ZEPT(rec().start_recording(nullptr), c.rc, c.text);
        if (c.rc != 0) {
            EXPECT_TRUE(sim().device_writes().empty());
            EXPECT_EQ(sim().open_handles(), 1);  // no recording thread
        }
        zeptrl_trace_state_st ts{};
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
    }
}

// The configurator's records set the modules' OCS registers and the clean-up records clear them: a
// recording that was never stopped makes the next session's start fail, a stopped one does not.
TEST_F(Recording, OcsSetByTheConfigurationUntilTheCleanUp) {
    struct Case {
        uint32_t device;
        std::vector<uint32_t> ocs;
        std::vector<uint32_t> status;
    } cases[] = {
        {qv3fx_id, {k3g_base + 4, k3g_base + 0x40004}, {k3g_base + 0x210, k3g_base + 0x40210}},
        {qv2fx_id, {k2g_base + 4}, {k2g_base + 0x210}},
    };
    const char* const refused =
        "ZEPT init state is not as expected (OCS register). Possible causes:\n1. The last session terminated "
        "without calling zeptrl_stop_recording()\nThis can be resolved by a device reset.\n2. Another tool or SW "
        "configured ZEPT";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const Records r = configurator_records(c.device, ZCTRL_RECBUF_STOP_FULL);
        const auto ocs_of = [&c] {
            std::vector<uint32_t> v;
            for (uint32_t address : c.ocs) v.push_back(sim().peek(address));
            return v;
        };
        const std::vector<uint32_t> clear(c.ocs.size(), 0);
        const auto start = [&] {
            ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS)
                << error_text();
            ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        };
        for (bool stop_first : {false, true}) {
            SCOPED_TRACE(stop_first ? "stopped" : "never stopped");
            reset_world();
            add_device(c.device);
            for (uint32_t address : c.ocs) sim().set_ocs_register(address);
            for (uint32_t address : c.status) sim().set_module_status(address, 0);
            const mcd_core_con_info_st req = request(c.device);
            ASSERT_EQ(rec().connect_device(&req, nullptr), ZEPTL_RET_SUCCESS) << error_text();
            start();
            EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_NE(ocs_of(), clear);
            if (stop_first) {
                zeptrl_trace_state_st ts{};
                EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                EXPECT_EQ(ocs_of(), clear);
            }
            // The next session.
            rec().disconnect_device();
            ASSERT_EQ(rec().connect_device(&req, nullptr), ZEPTL_RET_SUCCESS) << error_text();
            start();
            sim().log_clear();
            if (stop_first) {
                EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
            } else {
                EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_FUNCTION_FAILED, refused);
                EXPECT_TRUE(sim().device_writes().empty());
            }
        }
    }
}

// Configurator to recorder through the C interfaces only: configuration with its clean-up record,
// trace buffer or trace file, start, state, stop, disconnect.
TEST_F(Recording, EndToEndFromTheConfigurator) {
    struct Case {
        const char* name;
        uint32_t device;
        uint32_t memory;
        uint32_t base;
        bool to_file;
        const char* keyword;
    } cases[] = {
        {"generation 1, buffer", qv1fx_id, mem_tbuf, 0xF90E8000, false, nullptr},
        {"generation 1, file", qv1fx_id, mem_tbuf, 0xF90E8000, true, "\nSTART_OF_TDR\n"},
        {"generation 2, file", qv2fx_id, mem_tbuf, k2g_base, true, "\nSTART_OF_TDR\n"},
        {"generation 3 trace buffer, file", qv3fx_id, mem_tbuf, k3g_base, true,
         "\nSTART_OF_QBRX\n"},
        {"generation 3 system RAM, buffer", qv3fx_id, mem_ram, k3g_base, false, nullptr},
        {"generation 3 system RAM, file", qv3fx_id, mem_ram, k3g_base, true, "\nSTART_OF_QBRX\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        connect(c.device);
        const bool k3g = c.device == qv3fx_id;
        sim().set_module_status(c.base + 0x210, 1);
        if (k3g) {
            sim().set_module_status(c.base + 0x40210, 1);
            sim().poke(c.base + 0x101030, 96);  // three blocks in the trace buffer
            sim().poke(c.base + 0x101050, ram_buffer_address + 3000);  // RAM write pointer
        }
        const Records r =
            configurator_records(c.device, ZCTRL_RECBUF_STOP_FULL, ZEPTL_CRSV_HOT, c.memory);
        ASSERT_GT(r.config.num_reg, 0u);
        ASSERT_GT(r.cleanup.num_reg, 0u);
        ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS) << error_text();
        const std::string file = path(".zept");
        if (c.to_file) {
            ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
        } else {
            ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        }
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        uint32_t state = 0;
        zeptrl_trace_state_st ts{};
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(state, 2u);
        // The recording ends in the device and the next query reads it out.
        sim().set_module_status(c.base + 0x210, 0x2001);
        if (k3g) sim().set_module_status(c.base + 0x40210, 0x2001);
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(state, 0u);
        EXPECT_GT(ts.trace_size_kb, 0u);
        sim().log_clear();
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
        // The clean-up record was written (the device memory holds its values; the batch may merge
        // neighbouring words into one command).
        std::map<uint32_t, uint32_t> last;
        for (const auto& [address, value] : pairs_of(r.cleanup)) last[address] = value;
        for (const auto& [address, value] : last) {
            if (address == c.base + 0x210 || address == c.base + 0x40210) continue;
            EXPECT_EQ(sim().peek(address), value) << std::hex << address;
        }
        EXPECT_ZEPT(rec().disconnect_device(), ZEPTL_RET_SUCCESS, "(null)");
        if (c.to_file) {
            const std::string got = read_file(file);
            EXPECT_EQ(got.find("ZeptDevice="), 0u);
            EXPECT_NE(got.find("\nSTART_OF_ZEPT_CONFIG\n"), std::string::npos);
            const size_t at = got.find(c.keyword);
            ASSERT_NE(at, std::string::npos);
            EXPECT_EQ(got.size() - at - std::strlen(c.keyword), ts.trace_size_kb * 1024u);
        }
    }
}

// A second connect is refused without touching the one-shot recording of the connected device, in
// every buffer kind: the recording ends in the device and is read out, and the stop writes the
// clean-up list.
TEST_F(Recording, RefusedConnectLeavesAOneShotRecordingAlone) {
    constexpr uint32_t mini_base = 0xFB718000;  // the reduced module of the QV2Ex
    const Records ram =
        configurator_records(qv3fx_id, ZCTRL_RECBUF_STOP_FULL, ZEPTL_CRSV_HOT, mem_ram);
    struct Case {
        const char* name;
        uint32_t device;
        uint32_t base;  // trace-module base: status words, the clean-up marker
        zeptl_zeptc_st config;
        uint32_t trace_at;  // where the device holds the trace (0: the generation-3 trace buffer)
        uint32_t kb;        // size read out
    } cases[] = {
        {"EMEM tiles", qv2fx_id, k2g_base,
         make_record(
             0x0A20ED83, qv2fx_id,
             {{0xFA006020, 1}, {0xFA010204, 0x3E000}, {0xFA01020C, 0x41FFF}, {0xFA0108F4, 0xE0}}),
         0xB9000000 + 0x3E000, 16},
        {"EMEM region", qv2fx_id, k2g_base,
         make_record(
             0x0A20ED83, qv2fx_id,
             {{0xFA006020, 0}, {0xFA010204, 0x3E000}, {0xFA01020C, 0x41FFF}, {0xFA0108F4, 0xE0}}),
         0xB9400000 + 0x3E000, 16},
        {"reduced module RAM", qv2ex_id, mini_base,
         make_record(
             qv2ex_id, qv2ex_id,
             {{mini_base + 0x204, 0}, {mini_base + 0x20C, 0x3FFF}, {mini_base + 0x8F4, 224}}),
         0x98000000, 16},
        {"generation-3 trace buffer", qv3fx_id, k3g_base, k3g_tbuf(), 0, 4},
        {"generation-3 trace to RAM", qv3fx_id, k3g_base, ram.config, ram_buffer_address, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        connect(c.device);
        const bool k3g = c.device == qv3fx_id;
        const std::vector<uint32_t> status =
            k3g ? std::vector<uint32_t>{c.base + 0x210, c.base + 0x40210}
                : std::vector<uint32_t>{c.base + 0x210};
        for (uint32_t address : status) sim().set_module_status(address, 1);
        if (c.trace_at == 0) {
            sim().trace_setup(3, k3g_base, 48, 0, 0);
            std::vector<uint8_t> blocks(2 * 1024);
            for (size_t i = 0; i < blocks.size(); ++i)
                blocks[i] = static_cast<uint8_t>(i % 251 + 1);
            sim().produce(blocks.data(), static_cast<uint32_t>(blocks.size()));
        } else {
            for (uint32_t i = 0; i < c.kb * 1024; i += 4)
                sim().poke(c.trace_at + i, 0x7E000000u + i);
        }
        if (k3g) sim().poke(k3g_base + 0x101050, ram_buffer_address + 5000);  // RAM write pointer
        const zeptl_zeptc_st cleanup =
            make_record(c.config.zept_device, c.device, {{c.base + 0x30, 0xC1EA}});
        ASSERT_EQ(rec().set_zeptconfig(&c.config, &cleanup), ZEPTL_RET_SUCCESS) << error_text();
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();

        const mcd_core_con_info_st again = request(c.device);
        EXPECT_ZEPT(rec().connect_device(&again, nullptr), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                    "If a device is connected call zeptrl_disconnect_device() before");
        uint32_t state = 99;
        zeptrl_trace_state_st ts{};
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(state, 2u);
        // The recording ends in the device; the next query reads it out into the buffer.
        for (uint32_t address : status) sim().set_module_status(address, 0x2001);
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(state, 0u);
        EXPECT_EQ(ts.trace_size_kb, c.kb);
        uint32_t first = 0;
        std::memcpy(&first, buffer.data(), 4);
        EXPECT_EQ(first, c.trace_at == 0 ? 0x04030201u : 0x7E000000u);
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(sim().peek(c.base + 0x30), 0xC1EAu);
    }
}

// One-shot recordings: states from the status words, sizes, read-out of every buffer kind.
class OneShot : public Recording {
protected:
    // Starts a generation-3 recording of `config` into the test's buffer (or `kb` KB of it).
    void begin_k3g(const zeptl_zeptc_st& config, uint32_t kb = 64,
                   zeptrl_trace_state_st stop_at = {}) {
        ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), ZEPTL_RET_SUCCESS) << error_text();
        ASSERT_EQ(rec().set_trace_buf(buffer.data(), kb), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(rec().start_recording(&stop_at), ZEPTL_RET_SUCCESS) << error_text();
        sim().log_clear();
    }

    // System RAM from the buffer's start: `kb` KB of words that each hold their own offset, above
    // 0xC3000000.
    void fill_ram_pattern(uint32_t kb) {
        for (uint32_t i = 0; i < kb * 1024; i += 4)
            sim().poke(ram_buffer_address + i, 0xC3000000u + i);
    }

    // The first `kb` KB of the test's buffer hold that pattern, from its second word on, except at
    // the offsets `changed`, which the test poked.
    void expect_ram_pattern(uint32_t kb, std::initializer_list<uint32_t> changed) {
        for (uint32_t i = 4; i < kb * 1024; i += 4) {
            if (std::find(changed.begin(), changed.end(), i) != changed.end()) continue;
            uint32_t v;
            std::memcpy(&v, buffer.data() + i, 4);
            ASSERT_EQ(v, 0xC3000000u + i) << i;
        }
    }

    // The recording goes into the trace file `file`, or into the test's buffer.
    void record_into(bool to_file, const std::string& file) {
        if (to_file) {
            ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
        } else {
            ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        }
    }

    int window_reads() const {
        int n = 0;
        for (const obxsim_log_entry& e : sim().calls(OBXSIM_ACCESS)) {
            if (e.write == 0 && e.address == k3g_base + 0x100000 && e.size == 1024) ++n;
        }
        return n;
    }

    uint32_t state = 99;
    zeptrl_trace_state_st ts{};
};

TEST_F(OneShot, StatesFromTheStatusWordsOfBothModules) {
    struct Case {
        uint32_t status0, status1, state;
    } cases[] = {
        {0, 0, 1}, {1, 1, 2}, {1, 0, 1}, {0, 1, 1}, {0x2000, 0, 0}, {1, 0x2001, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.status0 << " " << c.status1);
        reset_world();
        connect_k3g(c.status0, c.status1);
        sim().poke(k3g_base + 0x101030, 64);  // trace buffer fill: 64 units of 32 bytes
        begin_k3g(k3g_tbuf());
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(state, c.state);
        // States 1 and 2 report the size so far; a read-out reads 3 KB plus the trailer block.
        EXPECT_EQ(ts.trace_size_kb, c.state == 0 ? 4u : 3u);
        EXPECT_EQ(window_reads(), c.state == 0 ? 4 : 0);
        EXPECT_EQ(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS) << error_text();
    }
}

TEST_F(OneShot, PowerOnResetDuringTheRecording) {
    connect_k3g();
    begin_k3g(k3g_tbuf());
    sim().set_reset_counter(5, 1);
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_DEVICE_PORST,
                "Power-on reset (PORST) detected");
    EXPECT_EQ(state, 0u);
}

TEST_F(OneShot, TraceBufferReadOutWithTrailerBlock) {
    connect_k3g(0x2000, 0x2000);
    sim().trace_setup(3, k3g_base, 48, 0, 0);
    std::vector<uint8_t> blocks(2 * 1024);
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<uint8_t>(i % 251 + 1);
    sim().produce(blocks.data(), static_cast<uint32_t>(blocks.size()));
    begin_k3g(k3g_tbuf());
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(state, 0u);
    // Fill 64 units: 3 KB, and one block more for the trailers.
    EXPECT_EQ(window_reads(), 4);
    EXPECT_EQ(ts.trace_size_kb, 4u);
    std::vector<uint8_t> served(sim().trace_delivered(nullptr, 0));
    sim().trace_delivered(served.data(), static_cast<uint32_t>(served.size()));
    ASSERT_EQ(served.size(), 2048u);
    EXPECT_TRUE(std::equal(served.begin(), served.end(), buffer.begin()));
    EXPECT_EQ(buffer[4096], 0xEE);  // nothing behind the bytes read
}

TEST_F(OneShot, TwoEmptyTrailersMeanNoTrace) {
    connect_k3g(0x2000, 0x2000);
    sim().trace_setup(3, k3g_base, 48, 0, 0);
    begin_k3g(k3g_tbuf());
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_FUNCTION_FAILED,
                "No trace data recorded");
    EXPECT_EQ(window_reads(), 2);
}

// The same on an empty device with a trace file: the file gets no data section, and the size
// reported is the 0 KB it holds (a buffer holds the two blocks read).
TEST_F(OneShot, TwoEmptyTrailersIntoAFileReportNoTrace) {
    for (const bool to_file : {true, false}) {
        SCOPED_TRACE(to_file ? "into a file" : "into a buffer");
        reset_world();
        connect_k3g(0x2000, 0x2000);
        sim().trace_setup(3, k3g_base, 48, 0, 0);
        const zeptl_zeptc_st config = k3g_tbuf();
        ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), ZEPTL_RET_SUCCESS);
        const std::string file = path(".zept");
        record_into(to_file, file);
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_FUNCTION_FAILED,
                    "No trace data recorded");
        EXPECT_EQ(ts.trace_size_kb, to_file ? 0u : 2u);
        if (to_file) {
            EXPECT_EQ(read_file(file).find("START_OF_QBRX"), std::string::npos);
        }
        EXPECT_EQ(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS) << error_text();
        EXPECT_EQ(ts.trace_size_kb, to_file ? 0u : 2u);
    }
}

// A read-out of 12 KB into a trace file that fills up 300 bytes into its sixth block: the file is
// cut back to the 5 whole blocks it holds, and the size reported is those 5 KB, by the state query
// that reads out and by the stop. The failure is reported once: by the call that read out.
TEST_F(OneShot, TraceFileThatFillsUpEndsAtAWholeBlock) {
    for (const bool ended : {true, false}) {
        SCOPED_TRACE(ended ? "read-out by the state query" : "read-out by the stop");
        reset_world();
        connect_k3g(ended ? 0x2000 : 1, ended ? 0x2000 : 1);
        sim().trace_setup(3, k3g_base, 48, 0, 0);
        std::vector<uint8_t> blocks(10 * 1024);
        for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<uint8_t>(i % 251 + 1);
        sim().produce(blocks.data(), static_cast<uint32_t>(blocks.size()));
        const zeptl_zeptc_st config = k3g_tbuf();
        ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), ZEPTL_RET_SUCCESS);
        const std::string file = path(".zept");
        ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        const size_t data_at = read_file(file).size() + std::strlen("\nSTART_OF_QBRX\n");
        {
            const FileSizeLimit limit(data_at + 5 * 1024 + 300);
            if (ended) {
                EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_ERROR_TRACE_FILE,
                            expected_text_write_file);
            } else {
                EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_ERROR_TRACE_FILE,
                            expected_text_write_file);
            }
        }
        EXPECT_EQ(ts.trace_size_kb, 5u);
        const std::string got = read_file(file);
        ASSERT_EQ(got.size(), data_at + 5 * 1024);
        std::string delivered(sim().trace_delivered(nullptr, 0), '\0');
        sim().trace_delivered(delivered.data(), static_cast<uint32_t>(delivered.size()));
        EXPECT_TRUE(got.substr(data_at) == delivered.substr(0, 5 * 1024));
        if (ended) {
            // The query reported the failure: the stop reports it no more.
            EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_EQ(ts.trace_size_kb, 5u);
        }
    }
}

TEST_F(OneShot, SystemRamReadOut) {
    const Records r =
        configurator_records(qv3fx_id, ZCTRL_RECBUF_STOP_FULL, ZEPTL_CRSV_HOT, mem_ram);
    struct Case {
        const char* name;
        uint32_t pointer;
        uint32_t status;
        zeptl_return_et rc;
        const char* text;
        uint32_t kb;
    } cases[] = {
        {"5000 bytes written", ram_buffer_address + 5000, 0, ZEPTL_RET_SUCCESS, "(null)", 5},
        {"pointer below the RAM", ram_buffer_address - 4, 0, ZEPTL_RET_UNKNOWN_ERROR,
         "Trace to RAM is out of range", 0},
        {"pointer far above", ram_buffer_address + 0x1000004, 0, ZEPTL_RET_UNKNOWN_ERROR,
         "Trace to RAM is out of range", 0},
        {"SRI error", ram_buffer_address + 1024, 1u << 9, ZEPTL_RET_FUNCTION_FAILED,
         "SRI error occurred when writing trace data to RAM", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        connect_k3g(0x2000, 0x2000);
        for (uint32_t i = 0; i < 8 * 1024; i += 4)
            sim().poke(ram_buffer_address + i, 0xA5000000u + i);
        ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS) << error_text();
        ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        sim().poke(k3g_base + 0x101050, c.pointer);
        sim().poke(k3g_base + 0x101014, c.status);
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), c.rc, c.text);
        if (c.rc == 0) {
            EXPECT_EQ(ts.trace_size_kb, c.kb);
            for (uint32_t i = 0; i < c.kb * 1024; i += 4) {
                uint32_t v;
                std::memcpy(&v, buffer.data() + i, 4);
                ASSERT_EQ(v, 0xA5000000u + i) << i;
            }
        }
        rec().stop_recording(&ts);
    }
}

// Generation 2, full module: 16 KB of trace in EMEM tiles 0 and 1 at offset 0xF8 KB.
zeptl_zeptc_st k2g_stop_full() {
    return make_record(
        0x0A20ED83, qv2fx_id,
        {{0xFA006020, 1}, {0xFA010204, 0x3E000}, {0xFA01020C, 0x41FFF}, {0xFA0108F4, 0xE0}});
}

TEST_F(OneShot, EmemReadOutSequenceAndNothingPastTheBuffer) {
    connect(qv2fx_id);
    sim().set_module_status(k2g_base + 0x210, 0x2000);
    const uint32_t trace_at = 0xB9000000 + 0xF8 * 1024;
    for (uint32_t i = 0; i < 16 * 1024; i += 4) sim().poke(trace_at + i, 0x5A000000u + i);
    const zeptl_zeptc_st config = k2g_stop_full();
    ASSERT_EQ(rec().set_zeptconfig(&config, &config), ZEPTL_RET_SUCCESS) << error_text();
    // The caller's buffer holds 4 KB of the 16 KB configured.
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    ASSERT_EQ(rec().set_trace_buf(buffer.data(), 4), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
    sim().log_clear();
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(state, 0u);
    // EMEM control 0x100, mode 2, 6, 14, the tile mask, the block read, then the tiles released
    // (the addresses are logged as sent in the window).
    std::vector<uint32_t> values;
    for (const obxsim_log_entry& e : sim().device_writes()) values.push_back(e.value);
    EXPECT_EQ(values, (std::vector<uint32_t>{0x100, 2, 6, 14, 3, 0}));
    EXPECT_EQ(ts.trace_size_kb, 4u);
    for (uint32_t i = 0; i < 4 * 1024; i += 4) {
        uint32_t v;
        std::memcpy(&v, buffer.data() + i, 4);
        ASSERT_EQ(v, 0x5A000000u + i) << i;
    }
    EXPECT_EQ(buffer[4096], 0xEE);
}

// Every query before the limit reports the recording going on and writes nothing; the first query
// whose recording time reaches the limit stops the module and reads out. The queries follow the
// times the recorder reports, never the test's own clock.
TEST_F(OneShot, TimeLimitEndsAtTheFirstQueryAfterIt) {
    connect_k3g();
    sim().poke(k3g_base + 0x101030, 64);
    begin_k3g(k3g_tbuf(), 64, {0, 100, 0});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int queries = 0;
    do {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        sim().log_clear();
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
        ++queries;
        if (ts.recording_time_ms < 100) {
            ASSERT_EQ(state, 1u) << ts.recording_time_ms;
            ASSERT_TRUE(sim().device_writes().empty());
            // Polls at a modest pace: each query is one more round of the log.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    } while (ts.recording_time_ms < 100);
    EXPECT_EQ(state, 0u);
    const auto writes = writes_of(sim().device_writes());
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes[0], std::make_pair(k3g_base + 0x210, 0x8400u));
    EXPECT_EQ(writes[1], std::make_pair(k3g_base + 0x40210, 0x8400u));
    EXPECT_EQ(ts.trace_size_kb, 4u);
    EXPECT_GE(queries, 1);
}

// Circular recording into system RAM: the first word (226 in its low half) and the word at 992
// (2 in bits 2-3) mark a wrapped buffer, whose read-out size comes from the write pointer; without
// both marks the configured size counts.
TEST_F(OneShot, CircularSystemRamSizeFromTheMarkers) {
    const Records r =
        configurator_records(qv3fx_id, ZCTRL_RECBUF_CIRCULAR, ZEPTL_CRSV_HOT, mem_ram);
    constexpr uint32_t configured = 64;
    struct Case {
        const char* name;
        uint32_t first, marker, pointer;
        zeptl_return_et rc;
        const char* text;
        uint32_t kb;
    } cases[] = {
        {"both marks", 226, 8, ram_buffer_address + 3000, ZEPTL_RET_SUCCESS, "(null)", 3},
        {"marks among other bits", 0xABCD00E2, 0xFFFFFFFB, ram_buffer_address + 1025,
         ZEPTL_RET_SUCCESS, "(null)", 2},
        {"first word not marked", 225, 8, ram_buffer_address + 3000, ZEPTL_RET_SUCCESS, "(null)",
         configured},
        {"second word not marked", 226, 4, ram_buffer_address + 3000, ZEPTL_RET_SUCCESS, "(null)",
         configured},
        {"no marks, pointer ignored", 0, 0, ram_buffer_address - 4, ZEPTL_RET_SUCCESS, "(null)",
         configured},
        {"marks, pointer out of range", 226, 8, ram_buffer_address - 4, ZEPTL_RET_UNKNOWN_ERROR,
         "Trace to RAM is out of range", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        connect_k3g(1, 1);
        ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS) << error_text();
        ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        // What the device writes during the recording.
        fill_ram_pattern(configured);
        sim().poke(ram_buffer_address, c.first);
        sim().poke(ram_buffer_address + 992, c.marker);
        sim().poke(k3g_base + 0x101050, c.pointer);
        // Only stop-when-full recordings report a size while they run.
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(state, 2u);
        EXPECT_EQ(ts.trace_size_kb, 0u);
        // The recording ends; the read-out takes the size's KB from the start of the RAM.
        sim().set_module_status(k3g_base + 0x210, 0x2001);
        sim().set_module_status(k3g_base + 0x40210, 0x2001);
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), c.rc, c.text);
        EXPECT_EQ(state, 0u);
        if (c.rc != 0) continue;
        EXPECT_EQ(ts.trace_size_kb, c.kb);
        expect_ram_pattern(c.kb, {992});
        if (c.kb < 64) {
            EXPECT_EQ(buffer[c.kb * 1024], 0xEE);
        }
    }
}

// A circular buffer in system RAM written exactly once round: the pointer is back at the start and
// the first block still carries the marks, but the last block follows the first in the blocks'
// sequence numbers, so the whole buffer is trace and is read out; without that sequence the
// pointer at the start means that nothing was recorded.
TEST_F(OneShot, CircularSystemRamWrittenOnceRound) {
    const Records r =
        configurator_records(qv3fx_id, ZCTRL_RECBUF_CIRCULAR, ZEPTL_CRSV_HOT, mem_ram);
    constexpr uint32_t configured = 64;
    struct Case {
        const char* name;
        uint32_t first_seq, last_seq;
        zeptl_return_et rc;
        const char* text;
        uint32_t kb;
    } cases[] = {
        {"once round", 0x0005, 0x0005 + configured - 1, ZEPTL_RET_SUCCESS, "(null)", configured},
        {"once round, sequence wrapping", 0xFFF0, 0x002F, ZEPTL_RET_SUCCESS, "(null)", configured},
        {"last block of no sequence", 0x0005, 0x0005, ZEPTL_RET_FUNCTION_FAILED,
         "No trace data recorded", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        connect_k3g(1, 1);
        ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS) << error_text();
        ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        // What the device writes during the recording.
        fill_ram_pattern(configured);
        sim().poke(ram_buffer_address, 226);
        sim().poke(ram_buffer_address + 992, 8);
        sim().poke(ram_buffer_address + 1008, 0xFFFF0000u | c.first_seq);
        sim().poke(ram_buffer_address + (configured - 1) * 1024 + 1008, c.last_seq);
        sim().poke(k3g_base + 0x101050, ram_buffer_address);
        sim().set_module_status(k3g_base + 0x210, 0x2001);
        sim().set_module_status(k3g_base + 0x40210, 0x2001);
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), c.rc, c.text);
        EXPECT_EQ(state, 0u);
        EXPECT_EQ(ts.trace_size_kb, c.kb);
        if (c.kb == 0) {
            EXPECT_EQ(buffer[0], 0xEE);
            continue;
        }
        expect_ram_pattern(c.kb, {992, 1008, (configured - 1) * 1024 + 1008});
    }
}

// A recording into system RAM of which the device recorded nothing: its write pointer reads the
// start of the RAM (in the circular mode behind the marks of a buffer whose size the pointer
// tells). Nothing is read out, as from an empty trace buffer: the query that finds the recording
// ended reports 16 "No trace data recorded" and 0 KB, the stop 0 and 0 KB, and the trace file
// keeps its header alone, with no data section, and is closed.
TEST_F(OneShot, RecordingOfNothingIntoSystemRam) {
    const struct Mode {
        const char* name;
        uint32_t recbuf;
    } modes[] = {{"stop when full", ZCTRL_RECBUF_STOP_FULL}, {"circular", ZCTRL_RECBUF_CIRCULAR}};
    for (const Mode& mode : modes) {
        const Records r = configurator_records(qv3fx_id, mode.recbuf, ZEPTL_CRSV_HOT, mem_ram);
        for (const bool to_file : {false, true}) {
            for (const bool by_query : {true, false}) {
                SCOPED_TRACE(::testing::Message()
                             << mode.name << (to_file ? ", into a file" : ", into a buffer")
                             << (by_query ? ", ended in the device" : ", ended by the stop"));
                reset_world();
                connect_k3g(by_query ? 0x2000 : 1, by_query ? 0x2000 : 1);
                sim().poke(ram_buffer_address, 226);
                sim().poke(ram_buffer_address + 992, 8);
                sim().poke(k3g_base + 0x101050, ram_buffer_address);
                ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS)
                    << error_text();
                const std::string file = path(".zept");
                record_into(to_file, file);
                ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
                const std::string header = to_file ? read_file(file) : std::string();
                sim().log_clear();
                ts = {1, 1, 1};
                if (by_query) {
                    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_FUNCTION_FAILED,
                                "No trace data recorded");
                    EXPECT_EQ(state, 0u);
                    EXPECT_EQ(ts.trace_size_kb, 0u);
                }
                EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                EXPECT_EQ(ts.trace_size_kb, 0u);
                for (const obxsim_log_entry& e : sim().calls(OBXSIM_ACCESS)) {
                    EXPECT_FALSE(e.write == 0 && e.address >= ram_buffer_address && e.size == 1024)
                        << std::hex << e.address;
                }
                EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
                EXPECT_EQ(state, 0u);
                if (to_file) {
                    EXPECT_TRUE(read_file(file) == header);
                    EXPECT_EQ(header.find("START_OF_QBRX"), std::string::npos);
                    EXPECT_ZEPT(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS,
                                "(null)");
                }
            }
        }
    }
}

// Generations 1 and 2 report the size so far from the FIFO-now register, from the FIFO bottom on;
// a pointer below the bottom leaves the last size.
TEST_F(OneShot, Generation12SizeFromFifoNow) {
    struct Case {
        const char* name;
        uint32_t device;
        uint32_t base;
    } cases[] = {
        {"generation 1", qv1fx_id, 0xF90E8000},
        {"generation 2", qv2fx_id, k2g_base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        connect(c.device);
        sim().set_module_status(c.base + 0x210, 1);
        // The configurator's default trace memory: the FIFO in the emulation memory above its
        // bottom.
        const Records r = configurator_records(c.device, ZCTRL_RECBUF_STOP_FULL, ZEPTL_CRSV_HOT, 0);
        uint32_t bottom = 0;
        for (const auto& [address, value] : pairs_of(r.config)) {
            if (address == c.base + 0x204) bottom = value & ~0xFFFu;
        }
        ASSERT_NE(bottom, 0u);
        ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS) << error_text();
        ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        const struct {
            uint32_t status, now, state, kb;
        } steps[] = {
            {1, bottom, 2, 0},      {1, bottom + 5000, 2, 5}, {1, bottom + 0x3001, 2, 13},
            {1, bottom - 4, 2, 13}, {0, bottom + 1, 1, 1},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(::testing::Message()
                         << "now = bottom + " << static_cast<int32_t>(step.now - bottom));
            sim().set_module_status(c.base + 0x210, step.status);
            sim().poke(c.base + 0x200, step.now);
            EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_EQ(state, step.state);
            EXPECT_EQ(ts.trace_size_kb, step.kb);
        }
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
    }
}

// A trace file that fills up at the read-out: the state query that reads the ended recording out,
// or the stop of a running one, returns 0x400000; the stop still writes the clean-up list and the
// file is closed. The file ends at its data-section line, with no torn block, and the size reported
// is the 0 KB it holds. A stop after the query that reported the failure returns 0.
TEST_F(OneShot, TraceFileFailingAtReadOutOrStop) {
    const zeptl_zeptc_st cleanup = make_record(0x0A30ED83, qv3fx_id, {{k3g_base + 0x30, 0xC1EA}});
    for (bool ended : {true, false}) {
        SCOPED_TRACE(ended ? "read-out by the state query" : "read-out by the stop");
        reset_world();
        connect_k3g(ended ? 0x2000 : 1, ended ? 0x2000 : 1);
        sim().trace_setup(3, k3g_base, 48, 0, 0);
        std::vector<uint8_t> blocks(3 * 1024, 0x5A);
        sim().produce(blocks.data(), static_cast<uint32_t>(blocks.size()));
        const zeptl_zeptc_st config = k3g_tbuf();
        ASSERT_EQ(rec().set_zeptconfig(&config, &cleanup), ZEPTL_RET_SUCCESS);
        const std::string file = path(".zept");
        ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        const size_t header = read_file(file).size();
        {
            const FileSizeLimit limit(header + 100);
            if (ended) {
                EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_ERROR_TRACE_FILE,
                            expected_text_write_file);
                EXPECT_EQ(state, 0u);
            } else {
                EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_ERROR_TRACE_FILE,
                            expected_text_write_file);
                EXPECT_EQ(sim().peek(k3g_base + 0x30), 0xC1EAu);
            }
        }
        EXPECT_EQ(read_file(file).size(), header + std::strlen("\nSTART_OF_QBRX\n"));
        EXPECT_EQ(ts.trace_size_kb, 0u);
        // The file was closed: a trace buffer is accepted.
        EXPECT_ZEPT(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS, "(null)");
        if (ended) {
            // The query reported the failure: the stop reports it no more.
            EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_EQ(sim().peek(k3g_base + 0x30), 0xC1EAu);
        }
    }
}

}  // namespace
}  // namespace zept_test
