// Recording through the recorder's C interface against the simulated access server: the start's
// refusals, the configuration and clean-up writes, the trace file, state and stop, continuous
// trace through the exports.
#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "recorder_library.h"
#include "zept_configurator.h"

namespace zept_test {
namespace {

constexpr uint32_t kK3gBase = 0xFA000000;
constexpr uint32_t kK2gBase = 0xFA010000;
constexpr uint32_t kMemTbuf = 4;
constexpr uint32_t kMemRam = 8;
constexpr uint32_t kRamAddress = 0x90000000;
constexpr const char* kTextWriteFile = "Could not write trace file";

struct Configurator {
    void* handle = dlopen(ZEPT_CONFIGURATOR_LIB, RTLD_NOW | RTLD_LOCAL);
    decltype(&zeptcl_init) init = fn<decltype(&zeptcl_init)>("zeptcl_init");
    decltype(&zeptcl_get_zeptconfig) get = fn<decltype(&zeptcl_get_zeptconfig)>("zeptcl_get_zeptconfig");
    decltype(&zeptcl_get_recbuf) get_recbuf = fn<decltype(&zeptcl_get_recbuf)>("zeptcl_get_recbuf");
    decltype(&zeptcl_set_recbuf) set_recbuf = fn<decltype(&zeptcl_set_recbuf)>("zeptcl_set_recbuf");

    template <typename F>
    F fn(const char* name) {
        return handle != nullptr ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
    }
};

Configurator& conf() {
    static Configurator c;
    return c;
}

struct Records {
    zeptl_zeptc_st config{};
    zeptl_zeptc_st cleanup{};
};

// The configurator's records of a device whose recording buffer is the trace buffer in `recbuf`.
Records configurator_records(uint32_t device, uint32_t recbuf, zeptl_crsv_et variant = ZEPTL_CRSV_HOT,
                             uint32_t memory = kMemTbuf) {
    Records out;
    EXPECT_NE(conf().handle, nullptr) << dlerror();
    EXPECT_EQ(conf().init(device), ZEPTL_RET_SUCCESS);
    zctrl_recbuf_ctrl_st rb{};
    conf().get_recbuf(&rb);
    rb.zctrl_recbuf = recbuf;
    rb.zctrl_tritra = 0;
    rb.trace_memory = memory;
    if (memory == kMemRam) {
        rb.base_addr = kRamAddress;
        rb.size_kb = 64;
    }
    EXPECT_EQ(conf().set_recbuf(&rb), ZEPTL_RET_SUCCESS);
    const zeptl_zeptc_st* config = nullptr;
    const zeptl_zeptc_st* cleanup = nullptr;
    EXPECT_EQ(conf().get(variant, &config, &cleanup), ZEPTL_RET_SUCCESS);
    if (config != nullptr) out.config = *config;
    if (cleanup != nullptr) out.cleanup = *cleanup;
    return out;
}

// A compact record of register pairs.
zeptl_zeptc_st make_record(uint32_t zept_device, uint32_t device_type,
                           const std::vector<std::pair<uint32_t, uint32_t>>& regs, uint32_t crsv = ZEPTL_CRSV_HOT) {
    zeptl_zeptc_st r{};
    r.zept_device = zept_device;
    r.device_type = device_type;
    r.crsv = crsv;
    r.num_reg = static_cast<uint32_t>(regs.size());
    r.vsi = r.num_reg;
    for (size_t i = 0; i < regs.size(); ++i) {
        r.reg_data[i] = regs[i].first;
        r.reg_data[r.vsi + i] = regs[i].second;
    }
    return r;
}

// Generation 3, both modules, 32 KB of trace buffer, stop when full.
zeptl_zeptc_st k3g_tbuf(uint32_t crsv = ZEPTL_CRSV_HOT, uint32_t last = 0) {
    std::vector<std::pair<uint32_t, uint32_t>> regs = {{0xFA00020C, 0x3FFF}, {0xFA04020C, 0x3FFF},
                                                       {0xFA0008F4, 0xE0}, {0xFA0408F4, 0xE0}};
    if (last != 0) regs.push_back({last, 1});
    return make_record(0x0A30ED83, kQv3Fx, regs, crsv);
}

const zeptl_zeptc_st& k3g_cleanup() {
    static const zeptl_zeptc_st r = make_record(0x0A30ED83, kQv3Fx, {{0xFA000004, 0}, {0xFA040004, 0}});
    return r;
}

template <typename F>
bool eventually(F condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::pair<uint32_t, uint32_t>> writes_of(const std::vector<obxsim_log_entry>& log) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const obxsim_log_entry& e : log) out.push_back({e.address, e.value});
    return out;
}

std::vector<std::pair<uint32_t, uint32_t>> pairs_of(const zeptl_zeptc_st& r, uint32_t skip_last = 0) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t i = 0; i + skip_last < r.num_reg; ++i) out.push_back({r.reg_data[i], r.reg_data[r.vsi + i]});
    return out;
}

class Recording : public RecorderTest {
protected:
    void TearDown() override {
        zeptrl_trace_state_st ts{};
        rec().stop_recording(&ts);
        RecorderTest::TearDown();
    }

    // Connects a generation-3 device with both modules' status words.
    void connect_k3g(uint32_t status0 = 0, uint32_t status1 = 0) {
        connect(kQv3Fx);
        sim().set_module_status(kK3gBase + 0x210, status0);
        sim().set_module_status(kK3gBase + 0x40210, status1);
    }

    std::string path(const char* name) const {
        return ::testing::TempDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + name;
    }

    std::vector<uint8_t> buffer = std::vector<uint8_t>(64 * 1024);
};

TEST_F(Recording, StartRefusalsInTheirOrder) {
    // Before any device.
    const zeptl_zeptc_st good = k3g_tbuf();
    EXPECT_ZEPT(rec().start_recording(nullptr), 0x1000000, kTextNoDevice);

    connect_k3g();
    // A refused configuration leaves none to start with.
    EXPECT_EQ(rec().set_zeptconfig(nullptr, &k3g_cleanup()), 0x20000000);
    EXPECT_ZEPT(rec().start_recording(nullptr), 0x1000000, "Set zeptconfig first");

    struct Case {
        const char* name;
        zeptl_zeptc_st config;
        bool halted;
        uint32_t ocs;
        uint32_t pd;
        zeptrl_trace_state_st stop_at;
        bool with_buffer;
        uint32_t rc;
        const char* text;
    };
    const Case cases[] = {
        {"HAR without halt", k3g_tbuf(ZEPTL_CRSV_HAR, 0xFA101010), false, 0, 0, {}, true, 0x1000000,
         "zeptconfig variant is ZEPTL_CRSV_HAR but device is not in Halt After Reset (HAR) state"},
        {"OCS set", good, false, 1, 0, {}, true, 16,
         "ZEPT init state is not as expected (OCS register). Possible causes:\n1. The last session terminated "
         "without calling zeptrl_stop_recording()\nThis can be resolved by a device reset.\n2. Another tool or SW "
         "configured ZEPT"},
        {"PD used", good, false, 0, 0x30000000, {}, true, 16,
         "The device is a PD which supports only one trace session after reset.\nPlease apply a reset, before "
         "starting a new trace"},
        {"one PD bit only", good, false, 0, 0x10000000, {}, true, 0, "(null)"},
        {"size limit one-shot", good, false, 0, 0, {4, 0, 0}, true, 0x1000000,
         "trace_state_stop_at.trace_size_kb must be 0 if trace mode is not continuous"},
        {"gap limit one-shot", good, false, 0, 0, {0, 0, 1}, true, 0x1000000,
         "trace_state_stop_at.num_trace_gaps must be 0 if trace mode is not continuous"},
        {"no buffer, no file", good, false, 0, 0, {}, false, 0x1000000,
         "Call zeptrl_set_trace_buf() or zeptrl_open_trace_file() first"},
        {"HAR not starting CPU 0", k3g_tbuf(ZEPTL_CRSV_HAR, 0xF0000490), true, 0, 0, {}, true, 16,
         "Reset requested but last write in ZEPT config does not start CPU0"},
        {"HAR starting CPU 0", k3g_tbuf(ZEPTL_CRSV_HAR, 0xFA101010), true, 0, 0, {}, true, 0, "(null)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec().disconnect_device();
        sim().reset();
        server = sim().add_server("localhost:5000", "5000", "EOBX server", 1);
        connect_k3g();
        sim().set_halted(c.halted ? 1 : 0);
        sim().poke(kK3gBase + 4, c.ocs);
        sim().poke(kK3gBase + 0x101014, c.pd);
        ASSERT_EQ(rec().set_zeptconfig(&c.config, &k3g_cleanup()), 0u) << error_text();
        if (c.with_buffer) {
            ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), 0u);
        }
        sim().log_clear();
        EXPECT_ZEPT(rec().start_recording(&c.stop_at), c.rc, c.text);
        if (c.rc != 0) {
            // A refused start writes nothing into the device.
            EXPECT_TRUE(sim().device_writes().empty());
        } else {
            EXPECT_ZEPT(rec().start_recording(nullptr), 0x1000000,
                        "Call zeptrl_stop_recording() before calling zeptrl_start_recording again");
            zeptrl_trace_state_st ts{};
            EXPECT_ZEPT(rec().stop_recording(&ts), 0, "(null)");
        }
    }
}

TEST_F(Recording, ConfigurationWrittenWithHarLastWriteSplitOffAndCleanupAtStop) {
    connect_k3g();
    sim().set_halted(1);
    const zeptl_zeptc_st config = k3g_tbuf(ZEPTL_CRSV_HAR, 0xFA101010);
    ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), 0u);
    ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), 0u);
    ASSERT_EQ(rec().start_recording(nullptr), 0u) << error_text();
    const auto writes = sim().device_writes();
    ASSERT_EQ(writes.size(), 5u);
    EXPECT_EQ(writes_of(writes), pairs_of(config));
    // The list went in one packet, the CPU-0 start on its own after it.
    const auto packets = sim().calls(OBXSIM_PACKET);
    ASSERT_GE(packets.size(), 2u);
    EXPECT_EQ(packets[packets.size() - 1].arg, 1u);

    sim().log_clear();
    zeptrl_trace_state_st ts{};
    ASSERT_EQ(rec().stop_recording(&ts), 0u) << error_text();
    const auto stop_writes = writes_of(sim().device_writes());
    // Clock enable of both modules, the stop of both modules, then the clean-up list.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {kK3gBase, 0}, {kK3gBase + 0x40000, 0},
        {kK3gBase + 0x210, 0x8400}, {kK3gBase + 0x40210, 0x8400},
        {kK3gBase + 0x210, 0x8400}, {kK3gBase + 0x40210, 0x8400},
        {0xFA000004, 0}, {0xFA040004, 0}};
    EXPECT_EQ(stop_writes, expected);
}

TEST_F(Recording, ConfiguratorHarRecordsEndWithTheCpu0Start) {
    for (uint32_t device : {kQv3Fx, kQv2Fx, kQv1FxEd}) {
        SCOPED_TRACE(device);
        const Records r = configurator_records(device, ZCTRL_RECBUF_STOP_FULL, ZEPTL_CRSV_HAR);
        ASSERT_GT(r.config.num_reg, 0u);
        EXPECT_EQ(r.config.reg_data[r.config.num_reg - 1], device == kQv3Fx ? 0xFA101010u : 0xF0000490u);
    }
}

TEST_F(Recording, Generation2ClearsTheDebugMonitorBeforeTheConfiguration) {
    const zeptl_zeptc_st config = make_record(0x0A20ED83, kQv2Fx,
                                              {{0xFA006020, 1}, {0xFA010204, 0x3E000}, {0xFA01020C, 0x41FFF},
                                               {0xFA0108F4, 0xE0}});
    for (uint32_t stuck : {0u, 5u}) {
        SCOPED_TRACE(stuck);
        rec().disconnect_device();
        sim().reset();
        server = sim().add_server("localhost:5000", "5000", "EOBX server", 1);
        connect(kQv2Fx);
        sim().set_module_status(kK2gBase + 0x210, 0);
        // The word reads back `stuck` after the first clearing write.
        if (stuck != 0) sim().set_module_status(0xFA006000, stuck);
        ASSERT_EQ(rec().set_zeptconfig(&config, &config), 0u) << error_text();
        ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), 0u);
        sim().log_clear();
        ASSERT_EQ(rec().start_recording(nullptr), 0u) << error_text();
        auto writes = writes_of(sim().device_writes());
        std::vector<std::pair<uint32_t, uint32_t>> expected = {{0xFA006000, 0}};
        if (stuck != 0) {
            expected.insert(expected.end(), {{0xF000047C, 0xC0}, {0xFA006000, 0}, {0xF000047C, 0x40}});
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
    sim().trace_setup(3, kK3gBase, 48, 0, 0);
    std::vector<uint8_t> blocks(3 * 1024);
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<uint8_t>(i * 7 + 1);
    sim().produce(blocks.data(), static_cast<uint32_t>(blocks.size()));
    const zeptl_zeptc_st config = k3g_tbuf();
    ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), 0u);
    const std::string file = path(".zept");
    ASSERT_EQ(rec().open_trace_file(file.c_str()), 0u);
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(rec().start_recording(nullptr), 0u) << error_text();
    const std::time_t after = std::time(nullptr);
    uint32_t state = 99;
    zeptrl_trace_state_st ts{};
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), 0, "(null)");
    EXPECT_EQ(state, 0u);

    auto header = [&](std::time_t t) {
        char date[64];
        std::tm tm{};
        localtime_r(&t, &tm);
        std::strftime(date, sizeof date, "RecordingDate=%Y-%m-%d\nRecordingTime=%H:%M:%S\n", &tm);
        // Files carry the display name of the device (QV3FxN), not its record name.
        std::string h = "ZeptDevice=QV3XX\nZeptDeviceUsed=0x0022B083  (QV3FxN)\n"
                        "ZeptToolUsed=\"ZEPT Recorder Library 3.0.0\"\n";
        h += date;
        h += "\nSTART_OF_ZEPT_CONFIG\n"
             "FA00020C 00003FFF\nFA04020C 00003FFF\nFA0008F4 000000E0\nFA0408F4 000000E0\n"
             "\nSTART_OF_QBRX\n";
        return h;
    };
    const std::string got = read_file(file);
    const std::string expected_head = got.compare(0, header(before).size(), header(before)) == 0 ? header(before)
                                                                                               : header(after);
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
    ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), 0u);
    EXPECT_ZEPT(rec().open_trace_file("/dev/full"), 0, "(null)");
    EXPECT_ZEPT(rec().start_recording(nullptr), 0x400000, kTextWriteFile);
    // Rolled back: a new start is not refused as a second one, and the file is closed (a trace
    // buffer is accepted again).
    ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), 0u) << error_text();
    EXPECT_ZEPT(rec().start_recording(nullptr), 0, "(null)");
}

TEST_F(Recording, FailedConfigurationWriteRollsBack) {
    connect_k3g();
    const zeptl_zeptc_st config = k3g_tbuf();
    ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), 0u);
    const std::string file = path(".zept");
    ASSERT_EQ(rec().open_trace_file(file.c_str()), 0u);
    const int fault = sim().add_fault(4, OBXSIM_FAULT_RANGE, 0xFA04020C, 0xFA04020F);
    EXPECT_ZEPT(rec().start_recording(nullptr), 0x100, "Device connection lost");
    sim().clear_faults();
    (void)fault;
    // The trace file was closed: a trace buffer is accepted, and a second start writes no second
    // header into the old file.
    EXPECT_EQ(rec().set_trace_buf(buffer.data(), 64), 0u) << error_text();
    EXPECT_ZEPT(rec().start_recording(nullptr), 0, "(null)");
    const std::string got = read_file(file);
    EXPECT_EQ(got.find("ZeptDevice="), 0u);
    EXPECT_EQ(got.find("ZeptDevice=", 1), std::string::npos);
}

TEST_F(Recording, TraceBufferRefusalsKeepNothing) {
    EXPECT_ZEPT(rec().set_trace_buf(buffer.data(), 6), 0x20000000,
                "Buffer size must be a multiple of 4 kByte ZEPT paragraphs");
    EXPECT_ZEPT(rec().set_trace_buf(buffer.data(), 3), 0x20000000, "Minimum buffer size is 4 kByte");
    EXPECT_ZEPT(rec().set_trace_buf(nullptr, 4), 0x20000000, kTextNullPointer);
    connect_k3g();
    const zeptl_zeptc_st config = k3g_tbuf();
    ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), 0u);
    // The refused buffers were not kept.
    EXPECT_ZEPT(rec().set_trace_buf(buffer.data(), 6), 0x20000000,
                "Buffer size must be a multiple of 4 kByte ZEPT paragraphs");
    EXPECT_ZEPT(rec().start_recording(nullptr), 0x1000000, "Call zeptrl_set_trace_buf() or zeptrl_open_trace_file() first");
    const std::string file = path(".zept");
    ASSERT_EQ(rec().open_trace_file(file.c_str()), 0u);
    EXPECT_ZEPT(rec().set_trace_buf(buffer.data(), 4), 0x1000000, "Open trace file exists");
    EXPECT_ZEPT(rec().open_trace_file(nullptr), 0x20000000, kTextNullPointer);
    EXPECT_ZEPT(rec().open_trace_file("/nonexistent-dir/x.zept"), 0x400000, "Could not open trace file");
}

TEST_F(Recording, FifoReadOnlyForContinuousConfigurations) {
    connect_k3g();
    const zeptl_zeptc_st config = k3g_tbuf();
    ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), 0u);
    uint32_t kb = 77;
    EXPECT_ZEPT(rec().get_data_from_fifo(buffer.data(), 4, &kb), 0x1000000, "No continuous trace was started before");
    EXPECT_EQ(kb, 0u);
    EXPECT_ZEPT(rec().get_data_from_fifo(buffer.data(), 4, nullptr), 0x20000000, kTextNullPointer);
    uint32_t state = 0;
    EXPECT_ZEPT(rec().get_recstate(nullptr, nullptr), 0x20000000, kTextNullPointer);
    EXPECT_ZEPT(rec().get_recstate(&state, nullptr), 0x20000000, kTextNullPointer);
    EXPECT_ZEPT(rec().stop_recording(nullptr), 0x20000000, kTextNullPointer);
}

// Continuous recordings through the exports.
class ContinuousRecording : public Recording {
protected:
    void begin(const char* file = nullptr) {
        connect_k3g();
        sim().trace_setup(3, kK3gBase, 48, 0, 0);
        const Records r = configurator_records(kQv3Fx, ZCTRL_RECBUF_FIFO_IFTG);
        ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), 0u) << error_text();
        if (file != nullptr) {
            ASSERT_EQ(rec().open_trace_file(file), 0u);
        }
        ASSERT_EQ(rec().start_recording(nullptr), 0u) << error_text();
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
};

TEST_F(ContinuousRecording, FifoStateAndStop) {
    begin();
    const auto data = blocks(20);
    sim().produce(data.data(), static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> got;
    std::vector<uint8_t> buf(64 * 1024);
    ASSERT_TRUE(eventually([&] {
        uint32_t kb = 0;
        EXPECT_EQ(rec().get_data_from_fifo(buf.data(), 64, &kb), 0u);
        got.insert(got.end(), buf.begin(), buf.begin() + kb * 1024);
        return got.size() >= data.size();
    }));
    uint32_t state = 0;
    zeptrl_trace_state_st ts{};
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), 0, "(null)");
    EXPECT_EQ(state, uint32_t{ZEPTRL_RECSTATE_CONTINUOUS});
    EXPECT_EQ(ts.trace_size_kb, 20u);
    // A trace file cannot be opened under a running recording.
    EXPECT_ZEPT(rec().open_trace_file(path(".zept").c_str()), 0x1000000, "Recording already started");
    sim().log_clear();
    EXPECT_ZEPT(rec().stop_recording(&ts), 0, "(null)");
    EXPECT_EQ(ts.trace_size_kb, 20u);
    std::vector<uint8_t> served(sim().trace_delivered(nullptr, 0));
    sim().trace_delivered(served.data(), static_cast<uint32_t>(served.size()));
    ASSERT_GE(served.size(), got.size());
    EXPECT_TRUE(got == std::vector<uint8_t>(served.begin(), served.begin() + got.size()));
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), 0, "(null)");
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
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), 0, "(null)");
    EXPECT_EQ(state, uint32_t{ZEPTRL_RECSTATE_CONTINUOUS});
    EXPECT_ZEPT(rec().stop_recording(&ts), 0, "(null)");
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
    EXPECT_ZEPT(rec().stop_recording(&ts), 0x1000000, kTextNoDevice);
    EXPECT_EQ(ts.trace_size_kb, 0u);
    EXPECT_EQ(sim().open_handles(), 0);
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
        {"generation 1, buffer", kQv1FxEd, kMemTbuf, 0xF90E8000, false, nullptr},
        {"generation 1, file", kQv1FxEd, kMemTbuf, 0xF90E8000, true, "\nSTART_OF_TDR\n"},
        {"generation 2, file", kQv2Fx, kMemTbuf, kK2gBase, true, "\nSTART_OF_TDR\n"},
        {"generation 3 trace buffer, file", kQv3Fx, kMemTbuf, kK3gBase, true, "\nSTART_OF_QBRX\n"},
        {"generation 3 system RAM, buffer", kQv3Fx, kMemRam, kK3gBase, false, nullptr},
        {"generation 3 system RAM, file", kQv3Fx, kMemRam, kK3gBase, true, "\nSTART_OF_QBRX\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec().disconnect_device();
        sim().reset();
        server = sim().add_server("localhost:5000", "5000", "EOBX server", 1);
        connect(c.device);
        const bool k3g = c.device == kQv3Fx;
        sim().set_module_status(c.base + 0x210, 1);
        if (k3g) {
            sim().set_module_status(c.base + 0x40210, 1);
            sim().poke(c.base + 0x101030, 96);                // three blocks in the trace buffer
            sim().poke(c.base + 0x101050, kRamAddress + 3000);  // RAM write pointer
        }
        const Records r = configurator_records(c.device, ZCTRL_RECBUF_STOP_FULL, ZEPTL_CRSV_HOT, c.memory);
        ASSERT_GT(r.config.num_reg, 0u);
        ASSERT_GT(r.cleanup.num_reg, 0u);
        ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), 0u) << error_text();
        const std::string file = path(".zept");
        if (c.to_file) {
            ASSERT_EQ(rec().open_trace_file(file.c_str()), 0u);
        } else {
            ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), 0u);
        }
        ASSERT_EQ(rec().start_recording(nullptr), 0u) << error_text();
        uint32_t state = 0;
        zeptrl_trace_state_st ts{};
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), 0, "(null)");
        EXPECT_EQ(state, 2u);
        // The recording ends in the device and the next query reads it out.
        sim().set_module_status(c.base + 0x210, 0x2001);
        if (k3g) sim().set_module_status(c.base + 0x40210, 0x2001);
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), 0, "(null)");
        EXPECT_EQ(state, 0u);
        EXPECT_GT(ts.trace_size_kb, 0u);
        sim().log_clear();
        EXPECT_ZEPT(rec().stop_recording(&ts), 0, "(null)");
        // The clean-up record was written (the device memory holds its values; the batch may merge
        // neighbouring words into one command).
        std::map<uint32_t, uint32_t> last;
        for (const auto& [address, value] : pairs_of(r.cleanup)) last[address] = value;
        for (const auto& [address, value] : last) {
            if (address == c.base + 0x210 || address == c.base + 0x40210) continue;
            EXPECT_EQ(sim().peek(address), value) << std::hex << address;
        }
        EXPECT_ZEPT(rec().disconnect_device(), 0, "(null)");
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

// One-shot recordings: states from the status words, sizes, read-out of every buffer kind.
class OneShot : public Recording {
protected:
    // Starts a generation-3 recording of `config` into the test's buffer (or `kb` KB of it).
    void begin_k3g(const zeptl_zeptc_st& config, uint32_t kb = 64, zeptrl_trace_state_st stop_at = {}) {
        ASSERT_EQ(rec().set_zeptconfig(&config, &k3g_cleanup()), 0u) << error_text();
        ASSERT_EQ(rec().set_trace_buf(buffer.data(), kb), 0u);
        ASSERT_EQ(rec().start_recording(&stop_at), 0u) << error_text();
        sim().log_clear();
    }

    int window_reads() const {
        int n = 0;
        for (const obxsim_log_entry& e : sim().calls(OBXSIM_ACCESS)) {
            if (e.write == 0 && e.address == kK3gBase + 0x100000 && e.size == 1024) ++n;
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
        rec().disconnect_device();
        sim().reset();
        server = sim().add_server("localhost:5000", "5000", "EOBX server", 1);
        connect_k3g(c.status0, c.status1);
        sim().poke(kK3gBase + 0x101030, 64);  // trace buffer fill: 64 units of 32 bytes
        begin_k3g(k3g_tbuf());
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), 0, "(null)");
        EXPECT_EQ(state, c.state);
        // States 1 and 2 report the size so far; a read-out reads 3 KB plus the trailer block.
        EXPECT_EQ(ts.trace_size_kb, c.state == 0 ? 4u : 3u);
        EXPECT_EQ(window_reads(), c.state == 0 ? 4 : 0);
        EXPECT_EQ(rec().stop_recording(&ts), 0u) << error_text();
    }
}

TEST_F(OneShot, PowerOnResetDuringTheRecording) {
    connect_k3g();
    begin_k3g(k3g_tbuf());
    sim().set_reset_counter(5, 1);
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), 1, "Power-on reset (PORST) detected");
    EXPECT_EQ(state, 0u);
}

TEST_F(OneShot, TraceBufferReadOutWithTrailerBlock) {
    connect_k3g(0x2000, 0x2000);
    sim().trace_setup(3, kK3gBase, 48, 0, 0);
    std::vector<uint8_t> blocks(2 * 1024);
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<uint8_t>(i % 251 + 1);
    sim().produce(blocks.data(), static_cast<uint32_t>(blocks.size()));
    begin_k3g(k3g_tbuf());
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), 0, "(null)");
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
    sim().trace_setup(3, kK3gBase, 48, 0, 0);
    begin_k3g(k3g_tbuf());
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), 16, "No trace data recorded");
    EXPECT_EQ(window_reads(), 2);
}

TEST_F(OneShot, SystemRamReadOut) {
    const Records r = configurator_records(kQv3Fx, ZCTRL_RECBUF_STOP_FULL, ZEPTL_CRSV_HOT, kMemRam);
    struct Case {
        const char* name;
        uint32_t pointer;
        uint32_t status;
        uint32_t rc;
        const char* text;
        uint32_t kb;
    } cases[] = {
        {"5000 bytes written", kRamAddress + 5000, 0, 0, "(null)", 5},
        {"pointer below the RAM", kRamAddress - 4, 0, 0x80000000, "Trace to RAM is out of range", 0},
        {"pointer far above", kRamAddress + 0x1000004, 0, 0x80000000, "Trace to RAM is out of range", 0},
        {"SRI error", kRamAddress + 1024, 1u << 9, 16, "SRI error occurred when writing trace data to RAM", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec().disconnect_device();
        sim().reset();
        server = sim().add_server("localhost:5000", "5000", "EOBX server", 1);
        connect_k3g(0x2000, 0x2000);
        for (uint32_t i = 0; i < 8 * 1024; i += 4) sim().poke(kRamAddress + i, 0xA5000000u + i);
        ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), 0u) << error_text();
        ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), 0u);
        ASSERT_EQ(rec().start_recording(nullptr), 0u) << error_text();
        sim().poke(kK3gBase + 0x101050, c.pointer);
        sim().poke(kK3gBase + 0x101014, c.status);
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
    return make_record(0x0A20ED83, kQv2Fx, {{0xFA006020, 1}, {0xFA010204, 0x3E000}, {0xFA01020C, 0x41FFF},
                                            {0xFA0108F4, 0xE0}});
}

TEST_F(OneShot, EmemReadOutSequenceAndNothingPastTheBuffer) {
    connect(kQv2Fx);
    sim().set_module_status(kK2gBase + 0x210, 0x2000);
    const uint32_t trace_at = 0xB9000000 + 0xF8 * 1024;
    for (uint32_t i = 0; i < 16 * 1024; i += 4) sim().poke(trace_at + i, 0x5A000000u + i);
    const zeptl_zeptc_st config = k2g_stop_full();
    ASSERT_EQ(rec().set_zeptconfig(&config, &config), 0u) << error_text();
    // The caller's buffer holds 4 KB of the 16 KB configured.
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    ASSERT_EQ(rec().set_trace_buf(buffer.data(), 4), 0u);
    ASSERT_EQ(rec().start_recording(nullptr), 0u) << error_text();
    sim().log_clear();
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), 0, "(null)");
    EXPECT_EQ(state, 0u);
    // EMEM control 0x100, mode 2, 6, 14, the tile mask, the block read, then the tiles released (the
    // addresses are logged as sent in the window).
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

TEST_F(OneShot, TimeLimitEndsAtTheFirstQueryAfterIt) {
    connect_k3g();
    sim().poke(kK3gBase + 0x101030, 64);
    const auto started = std::chrono::steady_clock::now();
    begin_k3g(k3g_tbuf(), 64, {0, 500, 0});
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), 0, "(null)");
    if (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(450)) {
        EXPECT_EQ(state, 1u);
        EXPECT_TRUE(sim().device_writes().empty());
    }
    // Waits for the limit to pass (bounded), then the next query stops the module and reads out.
    while (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(520)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sim().log_clear();
    EXPECT_ZEPT(rec().get_recstate(&state, &ts), 0, "(null)");
    EXPECT_EQ(state, 0u);
    const auto writes = writes_of(sim().device_writes());
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes[0], std::make_pair(kK3gBase + 0x210, 0x8400u));
    EXPECT_EQ(writes[1], std::make_pair(kK3gBase + 0x40210, 0x8400u));
    EXPECT_GE(ts.recording_time_ms, 500u);
}

}  // namespace
}  // namespace zept_test
