// Recordings decoded: the trace a device holds is an encoded stream of known messages (the test
// encoder's records are the oracle); the configurator makes the configuration, the recorder
// records it into a .zept file against the simulated access server, and zept_decoder loads that
// file. Its messages must equal those of the same configuration and the served bytes decoded
// directly, and match the encoded records. Everything goes through the three C interfaces.
#include "decoder_library.h"

namespace zept_test {
namespace {

// The recording road: device, configuration, where the trace lies, how it is recorded.
enum class Road { emem, trace_buffer, system_ram, continuous_fifo };

struct Case {
    const char* name;
    uint32_t device;
    Road road;
    uint32_t base;      // trace-module base
    uint32_t trace_at;  // where the configuration puts the trace
    // Generation 3: the trace buffers' capacity, and the stream of the module whose first block
    // observes CPU 0 (1 on a device with only the second module).
    uint32_t capacity_kb = 48;
    uint32_t stream = 0;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DecodedRecording : public Recording, public ::testing::WithParamInterface<Case> {};

// A short program trace of CPU 0: time, a full address, increments, another full address and,
// when the recording ends in the device, the end of trace.
std::string script(const std::string& ptu, bool ends) {
    std::string s = "time 7\n";
    s += ptu + ".IPA b=0x80000100\n";
    for (int i = 0; i < 1000; ++i) s += ptu + ".IPI b=" + std::to_string(2 + i % 5) + "\n";
    s += ptu + ".IPA b=0x80001000\n";
    return ends ? s + "eot\n" : s;
}

TEST_P(DecodedRecording, FileDecodesToTheEncodedMessages) {
    const Case& c = GetParam();
    ASSERT_NE(decoder().handle, nullptr) << dlerror();
    auto setup_opoint = conf().fn<decltype(&zeptcl_setup_opoint)>("zeptcl_setup_opoint");
    auto set_mcx_time = conf().fn<decltype(&zeptcl_set_mcx_time)>("zeptcl_set_mcx_time");
    ASSERT_NE(setup_opoint, nullptr);

    // The configuration: program trace of CPU 0 with tick time stamps.
    ASSERT_EQ(conf().init(c.device), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(setup_opoint(ZCTRL_OPOINT_CPU0), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(set_mcx_time(ZCTRL_TIME_TICKS), ZEPTL_RET_SUCCESS);
    zctrl_recbuf_ctrl_st rb{};
    conf().get_recbuf(&rb);
    rb.zctrl_tritra = 0;
    rb.zctrl_recbuf =
        c.road == Road::continuous_fifo ? ZCTRL_RECBUF_FIFO_IFTG : ZCTRL_RECBUF_STOP_FULL;
    if (c.road == Road::system_ram) {
        rb.trace_memory = mem_ram;
        rb.base_addr = ram_buffer_address;
        rb.size_kb = 64;
    }
    ASSERT_EQ(conf().set_recbuf(&rb), ZEPTL_RET_SUCCESS);
    const zeptl_zeptc_st* config = nullptr;
    const zeptl_zeptc_st* cleanup = nullptr;
    ASSERT_EQ(conf().get(ZEPTL_CRSV_HOT, &config, &cleanup), ZEPTL_RET_SUCCESS);
    const Records r{*config, *cleanup};

    // The encoded trace, as the device holds it: the configured 16 KB or one 8 KB half of the FIFO
    // on generations 1 and 2, idle after the stream; QBRX blocks on generation 3.
    const bool k3g = c.road == Road::system_ram || c.road == Road::trace_buffer;
    const std::string ptu = cpu0_messages(c.device, r.config, k3g, c.stream);
    ASSERT_FALSE(ptu.empty());
    zept::test::TdrEncoder encoder(c.device);
    std::string error;
    ASSERT_TRUE(encoder.add_script(script(ptu, c.road != Road::continuous_fifo), &error)) << error;
    const size_t expected_count = encoder.expected_records().size();
    // The FIFO of a continuous recording holds the stream as the device wrote it, up to its fill
    // (not a whole KB); the other roads' memory holds it in whole KB.
    const std::vector<uint8_t> trace = c.road == Road::continuous_fifo
                                           ? encoder.bytes()
                                           : device_trace(encoder.bytes(), k3g, 16, c.stream);
    if (k3g) {
        ASSERT_GE(trace.size(), 3u * 1024);  // several blocks
    }

    connect(c.device);
    sim().set_module_status(c.base + 0x210, 1);
    if (k3g) sim().set_module_status(c.base + 0x40210, 1);
    if (c.road == Road::continuous_fifo)
        sim().trace_setup(12, c.base, 0, c.trace_at - 0xB9400000, c.trace_at);
    if (c.road == Road::trace_buffer) {
        sim().trace_setup(3, c.base, c.capacity_kb, 0, 0);
        sim().set_keep_trailers(1);
    }
    ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS) << error_text();
    const std::string file = path(".zept");
    ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
    // The device records (the configuration has been written).
    if (c.road == Road::continuous_fifo || c.road == Road::trace_buffer) {
        sim().produce(trace.data(), static_cast<uint32_t>(trace.size()));
    } else {
        for (size_t i = 0; i < trace.size(); i += 4) {
            uint32_t word = 0;
            std::memcpy(&word, trace.data() + i, 4);
            sim().poke(c.trace_at + static_cast<uint32_t>(i), word);
        }
        if (k3g) sim().poke(c.base + 0x101050, c.trace_at + static_cast<uint32_t>(trace.size()));
    }
    zeptrl_trace_state_st ts{};
    uint32_t state = 0;
    // What the device served: the bytes of its trace memory that the recorder read.
    std::vector<uint8_t> served = trace;
    // What the file's data section holds: the served bytes and, from the trace buffer, the two
    // blocks read behind them for their trailers, which the empty buffer serves as zeros.
    size_t file_data = trace.size();
    if (c.road == Road::continuous_fifo) {
        ASSERT_GT(trace.size() % 1024, 0u);
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
        // The stop drains the FIFO up to its fill: the stream, its last block completed with idle
        // bytes.
        file_data = (trace.size() + 1023) / 1024 * 1024;
        EXPECT_EQ(ts.trace_size_kb * 1024u, file_data);
        served.resize(file_data, 0);
    } else {
        // The recording ends in the device and is read out.
        sim().set_module_status(c.base + 0x210, 0x2001);
        if (k3g) sim().set_module_status(c.base + 0x40210, 0x2001);
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(state, 0u);
        if (c.road == Road::trace_buffer) {
            served.resize(sim().trace_delivered(nullptr, 0));
            sim().trace_delivered(served.data(), static_cast<uint32_t>(served.size()));
            ASSERT_EQ(served.size(), trace.size());
            file_data = served.size() + 2048;
        }
        EXPECT_EQ(ts.trace_size_kb * 1024u, file_data);
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
    }
    EXPECT_ZEPT(rec().disconnect_device(), ZEPTL_RET_SUCCESS, "(null)");
    // The file's data section holds the served bytes.
    const std::string got = read_file(file);
    const char* keyword = k3g ? "\nSTART_OF_QBRX\n" : "\nSTART_OF_TDR\n";
    const size_t at = got.find(keyword);
    ASSERT_NE(at, std::string::npos);
    std::string data(served.begin(), served.end());
    data.resize(file_data, '\0');
    EXPECT_TRUE(got.substr(at + std::strlen(keyword)) == data);

    // The file, loaded by the decoder.
    const zeptl_return_et loaded = decoder().zept_file_load(file.c_str());
    EXPECT_EQ(loaded, ZEPTL_RET_SUCCESS) << decoder().error();
    const std::vector<zeptdl_msg_st> from_file = decoder().messages();
    // The configuration and the served bytes, decoded directly.
    ASSERT_EQ(decoder().set_zeptconfig(&r.config, 0.0f), ZEPTL_RET_SUCCESS) << decoder().error();
    EXPECT_EQ(decoder().decode(served.data(), static_cast<unsigned>(served.size() / 1024),
                               k3g ? ZCTRL_TDF_QBRX : ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE),
              loaded)
        << decoder().error();
    const std::vector<zeptdl_msg_st> direct = decoder().messages();
    ASSERT_EQ(from_file.size(), direct.size());
    for (size_t i = 0; i < direct.size(); ++i)
        EXPECT_EQ(bytes_of(from_file[i]), bytes_of(direct[i])) << i;

    // And those are the encoded records, nothing more: the full addresses and increments of CPU 0,
    // then the end of trace; a continuous recording has no end of its own.
    const bool ends = c.road != Road::continuous_fifo;
    ASSERT_EQ(direct.size(), expected_count);
    const size_t ptu_count = ends ? expected_count - 1 : expected_count;
    for (size_t i = 0; i < ptu_count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(direct[i].msg_type, ZCTRL_MT_PTU);
        EXPECT_EQ(direct[i].opoint, ZCTRL_OPOINT_CPU0);
    }
    EXPECT_EQ(direct.front().mt_ptu.mstp_sequence.first, 0x80000100u);
    EXPECT_EQ(direct[ptu_count - 1].mt_ptu.mstp_sequence.first, 0x80001000u);
    if (ends) {
        EXPECT_EQ(direct.back().msg_type, ZCTRL_MT_ENDOFTRACE);
    }
}

// A one-shot recording into a trace file whose connection ends before its stop: by a disconnect,
// or by an access that made the access server drop it, and then the stop, a state query or the
// next file's open without the device, or straight the next connect. The recording is abandoned
// (its trace stays in the device): its file holds one header and no data section, which the decoder
// refuses as a file without trace data, and the next recording on the device connected again goes
// where its caller says, the trace buffer or the next file, leaving the first file as it was.
TEST_F(Recording, AbandonedRecordingEndsWithItsConnection) {
    ASSERT_NE(decoder().handle, nullptr) << dlerror();
    struct Device {
        const char* name;
        uint32_t id;
        uint32_t memory;                // the configurator's trace memory
        std::vector<uint32_t> modules;  // trace-module bases: status words and OCS registers
    };
    const Device devices[] = {
        {"QV3Fx trace buffer", qv3fx_id, mem_tbuf, {k3g_base, k3g_base + 0x40000}},
        {"QV2Fx TCM", qv2fx_id, 1, {k2g_base}},
        {"QV1FxED TCM", qv1fx_id, 1, {0xF90E8000}},
    };
    enum class End { disconnect, dropped };
    enum class Then { connect, stop, query, open_next };
    const struct Way {
        const char* name;
        End end;
        Then then;
    } ways[] = {
        {"disconnect", End::disconnect, Then::connect},
        {"disconnect, stop", End::disconnect, Then::stop},
        {"dropped, connect", End::dropped, Then::connect},
        {"dropped, stop", End::dropped, Then::stop},
        {"dropped, query", End::dropped, Then::query},
        {"dropped, the next file", End::dropped, Then::open_next},
    };
    for (const Device& d : devices) {
        const Records r =
            configurator_records(d.id, ZCTRL_RECBUF_STOP_FULL, ZEPTL_CRSV_HOT, d.memory);
        const uint32_t base = d.modules.front();
        for (const Way& w : ways) {
            SCOPED_TRACE(::testing::Message() << d.name << ", " << w.name);
            reset_world();
            connect(d.id);
            for (const uint32_t m : d.modules) sim().set_module_status(m + 0x210, 1);
            if (d.id == qv3fx_id) sim().poke(base + 0x101030, 96);  // three blocks of trace
            ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS)
                << error_text();
            const std::string first = path("1.zept");
            const std::string next = path("2.zept");
            ASSERT_EQ(rec().open_trace_file(first.c_str()), ZEPTL_RET_SUCCESS);
            ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
            if (w.end == End::disconnect) {
                EXPECT_ZEPT(rec().disconnect_device(), ZEPTL_RET_SUCCESS, "(null)");
            } else {
                sim().add_fault(0x200, OBXSIM_FAULT_RANGE, base + 0x30, base + 0x33);
                uint32_t value = 0;
                EXPECT_ZEPT(rec().read(base + 0x30, &value), ZEPTL_RET_TOOL_HW_CONNECTION,
                            "Tool HW connection lost");
                sim().clear_faults();
                ASSERT_EQ(rec().device_connected(nullptr), nullptr);
            }
            zeptrl_trace_state_st ts{};
            uint32_t state = 99;
            if (w.then == Then::stop) {
                EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                            expected_text_no_device);
            } else if (w.then == Then::query) {
                EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                            expected_text_no_device);
            } else if (w.then == Then::open_next) {
                EXPECT_ZEPT(rec().open_trace_file(next.c_str()), ZEPTL_RET_SUCCESS, "(null)");
            }
            // The abandoned recording's file: one header, no data section; the decoder refuses it
            // as a file without trace data. It is closed as soon as the connection's end is
            // known: at once after a disconnect, and at the stop, query, open or connect that
            // finds the connection dropped.
            const char* keyword = d.id == qv3fx_id ? "\nSTART_OF_QBRX\n" : "\nSTART_OF_TDR\n";
            const auto expect_abandoned_file = [&] {
                const std::string got = read_file(first);
                EXPECT_EQ(got.find("ZeptDevice="), 0u);
                EXPECT_EQ(got.find("ZeptDevice=", 1), std::string::npos);
                EXPECT_EQ(got.find(keyword), std::string::npos);
                EXPECT_EQ(decoder().zept_file_load(first.c_str()), ZEPTL_RET_ERROR_TRACE_FILE);
                EXPECT_EQ(decoder().error(), "ERROR no trace data in file");
            };
            const bool ended_by_connect = w.end == End::dropped && w.then == Then::connect;
            if (!ended_by_connect) expect_abandoned_file();
            const mcd_core_con_info_st again = request(d.id);
            ASSERT_EQ(rec().connect_device(&again, nullptr), ZEPTL_RET_SUCCESS) << error_text();
            if (ended_by_connect) expect_abandoned_file();
            const std::string abandoned = read_file(first);

            // The next recording, the device's module released meanwhile (a reset).
            for (const uint32_t m : d.modules) sim().poke(m + 4, 0);
            ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS)
                << error_text();
            if (w.then != Then::open_next) {
                EXPECT_ZEPT(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS, "(null)");
            }
            ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
            for (const uint32_t m : d.modules) sim().set_module_status(m + 0x210, 0x2001);
            EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_EQ(state, 0u);
            EXPECT_GT(ts.trace_size_kb, 0u);
            EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_TRUE(read_file(first) == abandoned);
            if (w.then == Then::open_next) {
                const std::string got = read_file(next);
                EXPECT_EQ(got.find("ZeptDevice=", 1), std::string::npos);
                EXPECT_EQ(got.size(),
                          got.find(keyword) + std::strlen(keyword) + ts.trace_size_kb * 1024u);
                EXPECT_EQ(decoder().zept_file_load(next.c_str()), ZEPTL_RET_SUCCESS)
                    << decoder().error();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, DecodedRecording,
    ::testing::Values(
        Case{"Generation1Emem", qv1fx_id, Road::emem, 0xF90E8000, 0x9F20E000},
        Case{"Generation2Emem", qv2fx_id, Road::emem, k2g_base, 0xB943E000},
        Case{"Generation3TraceBuffer", qv3fx_id, Road::trace_buffer, k3g_base, 0},
        Case{"TwoBlockGeneration3TraceBuffer", qv3ax_id, Road::trace_buffer, k3g_base, 0, 16, 1},
        Case{"Generation3SystemRam", qv3fx_id, Road::system_ram, k3g_base, ram_buffer_address},
        Case{"Generation2Continuous", qv2fx_id, Road::continuous_fifo, k2g_base, 0xB943E000}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zept_test
