// Failures on the road of a one-shot recording, through the recorder's C interface against the
// simulated access server: every failure is reported by the call that meets it, a failure leaves
// the trace that was read, and a refused call changes nothing.
#include "recording_helpers.h"
#include "tests/devices.h"

namespace zept_test {
namespace {

using namespace zept_devices;

// Generation 2, full module: 16 KB of trace in EMEM tiles 0 and 1 from offset 0xF8 KB.
zeptl_zeptc_st k2g_stop_full() {
    return make_record(
        0x0A20ED83, qv2fx_id,
        {{0xFA006020, 1}, {0xFA010204, 0x3E000}, {0xFA01020C, 0x41FFF}, {0xFA0108F4, 0xE0}});
}

// Continuous configurations of generations 2 and 3 (MCXACT29 80).
zeptl_zeptc_st k2g_continuous() {
    return make_record(
        0x0A20ED83, qv2fx_id,
        {{0xFA006020, 1}, {0xFA010204, 0x3E000}, {0xFA01020C, 0x41FFF}, {0xFA0108F4, 80}});
}
zeptl_zeptc_st k3g_continuous() {
    return make_record(
        0x0A30ED83, qv3fx_id,
        {{0xFA00020C, 0x3FFF}, {0xFA04020C, 0x3FFF}, {0xFA0008F4, 80}, {0xFA0408F4, 80}});
}

const zeptl_zeptc_st& k3g_marked_cleanup() {
    static const zeptl_zeptc_st r = make_record(0x0A30ED83, qv3fx_id, {{k3g_base + 0x30, 0xC1EA}});
    return r;
}

class RecordingFailures : public Recording {
protected:
    // `n` KB of trace blocks in the generation-3 device's buffer.
    void produce_k3g(uint32_t n) {
        std::vector<uint8_t> v(n * 1024);
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i % 251 + 1);
        sim().produce(v.data(), static_cast<uint32_t>(v.size()));
    }
    std::string delivered() const {
        std::string out(sim().trace_delivered(nullptr, 0), '\0');
        sim().trace_delivered(out.data(), static_cast<uint32_t>(out.size()));
        return out;
    }

    uint32_t state = 99;
    zeptrl_trace_state_st ts{};
};

// A one-shot start that fails on a device access closes the trace file the caller opened for it,
// wherever the failing packet lies among the start's packets and whatever its error word: the file
// is no longer open (a trace buffer is accepted), nothing runs, and the next recording, into the
// buffer, leaves the file as the failed start left it. A start that the fault does not fail
// records into its file.
TEST_F(RecordingFailures, FailedStartClosesItsTraceFile) {
    struct Device {
        const char* name;
        uint32_t id;
        uint32_t base;
        zeptl_zeptc_st config;
    };
    const Device devices[] = {
        {"generation 1", qv1fx_id, 0xF90E8000,
         make_record(0x0A00ED83, qv1fx_id,
                     {{0xF90E6020, 1}, {0xF90E8204, 0}, {0xF90E820C, 0x3FFF}, {0xF90E88F4, 0xE0}})},
        {"generation 2", qv2fx_id, k2g_base, k2g_stop_full()},
        {"generation 3", qv3fx_id, k3g_base, k3g_tbuf()},
    };
    const uint32_t words[] = {0x200, 8, 4, 2, 1};
    for (const Device& d : devices) {
        // The packets of a start that meets no fault.
        reset_world();
        connect(d.id);
        const zeptl_zeptc_st cleanup =
            make_record(d.config.zept_device, d.id, {{d.base + 0x30, 7}});
        ASSERT_EQ(rec().set_zeptconfig(&d.config, &cleanup), ZEPTL_RET_SUCCESS) << error_text();
        ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        sim().log_clear();
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        const uint32_t packets = static_cast<uint32_t>(sim().calls(OBXSIM_PACKET).size());
        ASSERT_GE(packets, 2u);
        for (const uint32_t word : words) {
            uint32_t failed = 0;
            for (uint32_t n = 1; n <= packets; ++n) {
                SCOPED_TRACE(::testing::Message() << d.name << ", error word " << std::hex << word
                                                  << " on packet " << std::dec << n);
                reset_world();
                connect(d.id);
                sim().set_module_status(d.base + 0x210, 1);
                if (d.id == qv3fx_id) sim().set_module_status(d.base + 0x40210, 1);
                ASSERT_EQ(rec().set_zeptconfig(&d.config, &cleanup), ZEPTL_RET_SUCCESS);
                const std::string file = path(".zept");
                ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
                sim().add_fault(word, OBXSIM_FAULT_PACKET, n, 0);
                const zeptl_return_et rc = rec().start_recording(nullptr);
                sim().clear_faults();
                if (rc == ZEPTL_RET_SUCCESS) {
                    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                    EXPECT_NE(read_file(file).find("\nSTART_OF_"), std::string::npos);
                    continue;
                }
                ++failed;
                EXPECT_EQ(rc, ZEPTL_RET_FUNCTION_FAILED) << error_text();
                const bool connected = rec().device_connected(nullptr) != nullptr;
                EXPECT_EQ(sim().open_handles(), connected ? 1 : 0);
                if (!connected) {
                    const mcd_core_con_info_st r = request(d.id);
                    ASSERT_EQ(rec().connect_device(&r, nullptr), ZEPTL_RET_SUCCESS) << error_text();
                    ASSERT_EQ(rec().set_zeptconfig(&d.config, &cleanup), ZEPTL_RET_SUCCESS);
                }
                EXPECT_ZEPT(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS, "(null)");
                const std::string left = read_file(file);
                EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
                EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                EXPECT_TRUE(read_file(file) == left);
            }
            // Every error word but the reset bit, which a counter that did not move turns into a
            // success, fails some start; 0x200 on the first packet always does.
            EXPECT_EQ(failed == 0, word == 1) << d.name << std::hex << ", error word " << word;
        }
    }
}

// A device without a trace module stays connected after its refused connect, but no recording of
// any kind starts on it: no thread, no second handle, nothing written; and no continuous-trace
// object of a device connected earlier is left to read from.
TEST_F(RecordingFailures, NoStartOnADeviceWithoutTraceModule) {
    struct Config {
        const char* name;
        zeptl_zeptc_st config;
        bool continuous;
    };
    const Config configs[] = {
        {"generation-2 continuous", k2g_continuous(), true},
        {"generation-3 continuous", k3g_continuous(), true},
        {"one-shot", k3g_tbuf(), false},
    };
    for (const bool after_qv3fx : {false, true}) {
        for (const Config& c : configs) {
            SCOPED_TRACE(::testing::Message()
                         << c.name << (after_qv3fx ? ", after a QV3Fx" : ", first connection"));
            reset_world();
            if (after_qv3fx) {
                connect(qv3fx_id);
                ASSERT_EQ(rec().disconnect_device(), ZEPTL_RET_SUCCESS);
            }
            add_device(qv1ex_id, 0);
            const mcd_core_con_info_st r = request(qv1ex_id);
            EXPECT_ZEPT(rec().connect_device(&r, nullptr), ZEPTL_RET_FUNCTION_FAILED,
                        "Device has no on-chip trace HW");
            ASSERT_NE(rec().device_connected(nullptr), nullptr);
            ASSERT_EQ(rec().set_zeptconfig(&c.config, &c.config), ZEPTL_RET_SUCCESS)
                << error_text();
            ASSERT_EQ(rec().set_trace_buf(buffer.data(), 8), ZEPTL_RET_SUCCESS);
            sim().log_clear();
            EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_FUNCTION_FAILED,
                        "Device has no on-chip trace HW");
            EXPECT_TRUE(sim().calls(OBXSIM_OPEN_EXTRA_HANDLE).empty());
            EXPECT_TRUE(sim().device_writes().empty());
            EXPECT_EQ(sim().open_handles(), 1);
            uint32_t kb = 99;
            EXPECT_ZEPT(rec().get_data_from_fifo(buffer.data(), 8, &kb),
                        ZEPTL_RET_FUNCTION_USED_WRONGLY, "No continuous trace was started before");
            EXPECT_EQ(kb, 0u);
            EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_EQ(state, 0u);
        }
    }
}

// A one-shot recording into a trace file, stopped without a query before: a packet of the stop's
// read-out fails. The stop returns that failure; the file keeps the trace read before it; the
// clean-up is still written.
TEST_F(RecordingFailures, ReadOutFailureInsideStopIsItsResult) {
    struct Step {
        const char* name;
        uint32_t packet;  // packet of the stop that fails, counted from its first
        uint32_t kb;      // KB read before the failure
    };
    // The trace-module enable, the stop command, the status read, the stop command of the
    // read-out, the fill read, then one window read per KB.
    const Step steps[] = {
        {"stop command", 2, 0},
        {"status read", 3, 0},
        {"fill read", 5, 0},
        {"third window read", 8, 2},
    };
    struct Word {
        uint32_t word;
        zeptl_return_et rc;
        const char* text;
    };
    const Word words[] = {{8, ZEPTL_RET_DEVICE_DATA, "Data access failed"},
                          {4, ZEPTL_RET_DEVICE_CONNECTION, "Device connection lost"}};
    for (const Step& step : steps) {
        for (const Word& w : words) {
            SCOPED_TRACE(::testing::Message() << step.name << ", error word " << w.word);
            reset_world();
            connect_k3g(1, 1);
            sim().trace_setup(3, k3g_base, 48, 0, 0);
            produce_k3g(6);
            const zeptl_zeptc_st config = k3g_tbuf();
            ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_marked_cleanup()), ZEPTL_RET_SUCCESS);
            const std::string file = path(".zept");
            ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
            ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
            sim().add_fault(w.word, OBXSIM_FAULT_PACKET, step.packet, 0);
            EXPECT_ZEPT(rec().stop_recording(&ts), w.rc, w.text);
            EXPECT_EQ(ts.trace_size_kb, step.kb);
            EXPECT_EQ(sim().peek(k3g_base + 0x30), 0xC1EAu);
            const std::string data = data_section(read_file(file));
            EXPECT_EQ(data.size(), step.kb * 1024u);
            EXPECT_EQ(data, delivered().substr(0, data.size()));
        }
    }
}

// The first state query of a one-shot recording into a trace file fails in its module-state read
// or its size read: the failure is reported, and the recording and its file stay for the read-out
// of the query after the device ended.
TEST_F(RecordingFailures, TransientQueryFailureKeepsTheFileForTheReadOut) {
    struct Kind {
        const char* name;
        uint32_t device;
        uint32_t base;
        bool ram;  // generation 3, trace into system RAM
        uint32_t kb;
        const char* keyword;
    };
    const Kind kinds[] = {
        {"generation-3 trace buffer", qv3fx_id, k3g_base, false, 12, "\nSTART_OF_QBRX\n"},
        {"generation-3 trace to RAM", qv3fx_id, k3g_base, true, 5, "\nSTART_OF_QBRX\n"},
        {"generation-2 EMEM", qv2fx_id, k2g_base, false, 16, "\nSTART_OF_TDR\n"},
    };
    struct Failure {
        const char* name;
        uint32_t packet;  // of the first query: 1 the module-state read, 2 the size read
    };
    const Failure failures[] = {{"module-state read", 1}, {"size read", 2}};
    struct Word {
        uint32_t word;
        zeptl_return_et rc;
        const char* text;
    };
    const Word words[] = {{2, ZEPTL_RET_FUNCTION_FAILED, "Device is locked"},
                          {4, ZEPTL_RET_DEVICE_CONNECTION, "Device connection lost"},
                          {8, ZEPTL_RET_DEVICE_DATA, "Data access failed"}};
    const Records ram =
        configurator_records(qv3fx_id, ZCTRL_RECBUF_STOP_FULL, ZEPTL_CRSV_HOT, mem_ram);
    for (const Kind& k : kinds) {
        for (const Failure& f : failures) {
            for (const Word& w : words) {
                SCOPED_TRACE(::testing::Message()
                             << k.name << ", " << f.name << ", error word " << w.word);
                reset_world();
                const bool k3g = k.device == qv3fx_id;
                connect(k.device);
                sim().set_module_status(k.base + 0x210, 0);
                if (k3g) sim().set_module_status(k.base + 0x40210, 0);
                zeptl_zeptc_st config = k2g_stop_full();
                zeptl_zeptc_st cleanup = config;
                if (k3g && k.ram) {
                    config = ram.config;
                    cleanup = ram.cleanup;
                    for (uint32_t i = 0; i < 8 * 1024; i += 4)
                        sim().poke(ram_buffer_address + i, 0xA5000000u + i);
                    sim().poke(k.base + 0x101050, ram_buffer_address + 5000);
                } else if (k3g) {
                    config = k3g_tbuf();
                    cleanup = k3g_cleanup();
                    sim().trace_setup(3, k.base, 48, 0, 0);
                    produce_k3g(10);
                } else {
                    for (uint32_t i = 0; i < 16 * 1024; i += 4)
                        sim().poke(0xB9000000 + 0xF8 * 1024 + i, 0x5A000000u + i);
                    sim().poke(k.base + 0x200, 0x3E000 + 0x1000);
                }
                ASSERT_EQ(rec().set_zeptconfig(&config, &cleanup), ZEPTL_RET_SUCCESS)
                    << error_text();
                const std::string file = path(".zept");
                ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
                ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
                const size_t header = read_file(file).size();
                sim().add_fault(w.word, OBXSIM_FAULT_PACKET, f.packet, 0);
                EXPECT_ZEPT(rec().get_recstate(&state, &ts), w.rc, w.text);
                sim().clear_faults();
                // The device ends the recording; the next query reads it out into the file.
                sim().set_module_status(k.base + 0x210, 0x2000);
                if (k3g) sim().set_module_status(k.base + 0x40210, 0x2000);
                EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
                EXPECT_EQ(state, 0u);
                EXPECT_EQ(ts.trace_size_kb, k.kb);
                const std::string got = read_file(file);
                EXPECT_GT(got.size(), header);
                const std::string data = data_section(got, k.keyword);
                EXPECT_EQ(data.size(), k.kb * 1024u);
                if (k3g && !k.ram) {
                    EXPECT_EQ(data.substr(0, 10 * 1024), delivered());
                } else if (!data.empty()) {
                    uint32_t first = 0;
                    std::memcpy(&first, data.data(), 4);
                    EXPECT_EQ(first, k.ram ? 0xA5000000u : 0x5A000000u);
                }
                EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
            }
        }
    }
}

// A query that meets a power-on reset of the device reports it and ends the recording, whose trace
// went with the reset: the file is closed with what it had, and later queries find no recording.
TEST_F(RecordingFailures, PowerOnResetEndsTheRecording) {
    connect_k3g(1, 1);
    const zeptl_zeptc_st config = k3g_tbuf();
    ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), ZEPTL_RET_SUCCESS);
    const std::string file = path(".zept");
    ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
    const std::string header = read_file(file);
    sim().set_reset_counter(5, 1);
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_DEVICE_PORST,
                "Power-on reset (PORST) detected");
    EXPECT_EQ(state, 0u);
    // The reset module reports a recording going on.
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(state, 0u);
    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(read_file(file), header);
}

// A second start during a one-shot recording with a time limit is refused and changes nothing:
// the recording's limit still ends it.
TEST_F(RecordingFailures, RefusedStartLeavesTheRunningRecordingAlone) {
    connect_k3g();
    sim().poke(k3g_base + 0x101030, 64);
    const zeptl_zeptc_st config = k3g_tbuf();
    ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
    const zeptrl_trace_state_st stop_at{0, 300, 0};
    ASSERT_EQ(rec().start_recording(&stop_at), ZEPTL_RET_SUCCESS) << error_text();
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(ts.trace_size_kb, 3u);
    const zeptrl_trace_state_st other{0, 0, 0};
    EXPECT_ZEPT(rec().start_recording(&other), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                "Call zeptrl_stop_recording() before calling zeptrl_start_recording again");
    // The state is the recording's, and its time limit ends it at the first query after it.
    bool ended = eventually([&] {
        EXPECT_EQ(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS) << error_text();
        if (state != 0) {
            EXPECT_EQ(ts.trace_size_kb, 3u);
            return ts.recording_time_ms > 1500;
        }
        return true;
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(state, 0u);
    EXPECT_GE(ts.recording_time_ms, 300u);
    EXPECT_LT(ts.recording_time_ms, 1500u);
}

// A trace file cannot be opened between the start and the stop of a one-shot recording, also when
// a query read the recording out already: the stop would close it empty. After the stop the file
// opens and takes the next recording.
TEST_F(RecordingFailures, TraceFileOpensOnlyAfterTheStop) {
    for (const bool read_out : {false, true}) {
        SCOPED_TRACE(read_out ? "read out by a query" : "running");
        reset_world();
        connect_k3g(read_out ? 0x2000 : 1, read_out ? 0x2000 : 1);
        sim().trace_setup(3, k3g_base, 48, 0, 0);
        produce_k3g(3);
        const zeptl_zeptc_st config = k3g_tbuf();
        ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), ZEPTL_RET_SUCCESS);
        const std::string first = path("1.zept");
        const std::string second = path("2.zept");
        ASSERT_EQ(rec().open_trace_file(first.c_str()), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        if (read_out) {
            EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_EQ(state, 0u);
        }
        EXPECT_ZEPT(rec().open_trace_file(second.c_str()), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                    "Call zeptrl_stop_recording() before calling zeptrl_open_trace_file()");
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
        // 3 KB of trace and the trailer block.
        EXPECT_EQ(data_section(read_file(first)).size(), 5u * 1024);
        EXPECT_ZEPT(rec().open_trace_file(second.c_str()), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
        produce_k3g(3);
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
        const std::string got = read_file(second);
        EXPECT_EQ(got.find("ZeptDevice="), 0u);
        EXPECT_EQ(data_section(got).size(), 5u * 1024);
    }
}

// A generation-2 read-out of 32 KB of EMEM that ends early keeps the bytes read and the size of
// their whole blocks and reports the failure.
TEST_F(RecordingFailures, Generation2ReadOutEndedEarly) {
    const uint32_t trace_at = 0xB9000000 + 0xF8 * 1024;
    struct Case {
        const char* name;
        int kind;
        uint32_t word;
        uint32_t done;  // bytes of the failing 1 KB read that arrive
        const char* text;
    };
    const Case cases[] = {
        {"window read fails, error word 2", OBXSIM_FAULT_RANGE, 2, 0, "Device is locked"},
        {"window read fails, error word 8", OBXSIM_FAULT_RANGE, 8, 0, "Data access failed"},
        {"short read", OBXSIM_FAULT_SHORT, 8, 512, "Data access failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_world();
        connect(qv2fx_id);
        sim().set_module_status(k2g_base + 0x210, 0x2000);
        for (uint32_t i = 0; i < 32 * 1024; i += 4) sim().poke(trace_at + i, 0x5A000000u + i);
        const zeptl_zeptc_st config = k2g_stop_full_32k();
        ASSERT_EQ(rec().set_zeptconfig(&config, &config), ZEPTL_RET_SUCCESS) << error_text();
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        const uint32_t cut = trace_at + 12 * 1024;
        if (c.kind == OBXSIM_FAULT_SHORT) {
            sim().add_fault(c.word, OBXSIM_FAULT_SHORT, cut, c.done);
        } else {
            sim().add_fault(c.word, OBXSIM_FAULT_RANGE, cut, cut + 1023);
        }
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_FUNCTION_FAILED, c.text);
        EXPECT_EQ(state, 0u);
        // The size is that of the whole blocks read.
        const uint32_t read = 12 * 1024 + c.done;
        EXPECT_EQ(ts.trace_size_kb, read / 1024);
        for (uint32_t i = 0; i < read; i += 4) {
            uint32_t v;
            std::memcpy(&v, buffer.data() + i, 4);
            ASSERT_EQ(v, 0x5A000000u + i) << i;
        }
        EXPECT_EQ(buffer[read], 0xEE);
        sim().clear_faults();
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
    }
}

// Configurations refused while a one-shot recording into a trace file runs change nothing: the
// recording reads out as it would without them (into its file, with its size), and the stop writes
// the clean-up of the configuration it was started with.
TEST_F(RecordingFailures, RefusedConfigurationLeavesTheRunningRecordingAlone) {
    zeptl_zeptc_st no_registers = k2g_stop_full_32k();
    no_registers.num_reg = 0;
    const zeptl_zeptc_st no_emem =
        make_record(0x0A20ED83, qv2fx_id, {{0xFA010204, 0x3E000}, {0xFA01020C, 0x45FFF}});
    struct Refusal {
        const char* name;
        bool k3g;
        zeptl_zeptc_st record;
        int times;
        const char* text;
    };
    const Refusal refusals[] = {
        {"generation 2, the same record without registers", false, no_registers, 1,
         "Invalid FIFOBOT and FIFOTOP configuration"},
        {"generation 3, a generation-2 record without EMEM twice", true, no_emem, 2,
         "No EMEM configuration found in ZEPT configuration"},
    };
    const zeptl_zeptc_st k2g_cleanup =
        make_record(0x0A20ED83, qv2fx_id, {{k2g_base + 0x30, 0xC1EA}});
    for (const Refusal& f : refusals) {
        for (const bool by_stop : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << f.name << (by_stop ? ", by the stop" : ", by a query"));
            reset_world();
            const uint32_t status = by_stop ? 1 : 0x2000;
            const uint32_t base = f.k3g ? k3g_base : k2g_base;
            std::string expected;
            if (f.k3g) {
                connect_k3g(status, status);
                sim().trace_setup(3, k3g_base, 48, 0, 0);
                produce_k3g(10);
                const zeptl_zeptc_st config = k3g_tbuf();
                ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_marked_cleanup()), ZEPTL_RET_SUCCESS);
            } else {
                connect(qv2fx_id);
                sim().set_module_status(k2g_base + 0x210, status);
                for (uint32_t i = 0; i < 32 * 1024; i += 4) {
                    const uint32_t v = 0x5A000000u + i;
                    sim().poke(0xB9000000 + 0xF8 * 1024 + i, v);
                    expected.append(reinterpret_cast<const char*>(&v), 4);
                }
                const zeptl_zeptc_st config = k2g_stop_full_32k();
                ASSERT_EQ(rec().set_zeptconfig(&config, &k2g_cleanup), ZEPTL_RET_SUCCESS);
            }
            const std::string file = path(".zept");
            ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
            ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
            for (int i = 0; i < f.times; ++i) {
                EXPECT_ZEPT(rec().set_zeptconfig(&f.record, &f.record),
                            ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, f.text);
            }
            const uint32_t kb = f.k3g ? 12 : 32;
            if (by_stop) {
                EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
            } else {
                EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
                EXPECT_EQ(state, 0u);
                EXPECT_EQ(ts.trace_size_kb, kb);
                EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
            }
            EXPECT_EQ(ts.trace_size_kb, kb);
            EXPECT_EQ(sim().peek(base + 0x30), 0xC1EAu);
            const std::string data =
                data_section(read_file(file), f.k3g ? "\nSTART_OF_QBRX\n" : "\nSTART_OF_TDR\n");
            EXPECT_EQ(data.size(), kb * 1024u);
            if (f.k3g) expected = delivered();
            EXPECT_TRUE(data.substr(0, expected.size()) == expected);
        }
    }
}

}  // namespace
}  // namespace zept_test
