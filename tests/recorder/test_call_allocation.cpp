// Calls of the recorder that run out of memory: every allocation that the recorder's own code makes
// in a connect or a stop fails in turn, one call each, until the call runs through. A call that
// fails for memory leaves the state as before, and the next call works. The program's allocation
// functions (failing_allocations.h) serve the recorder it loads; they count only the allocations
// whose caller lies in the recorder library. Sanitizer builds bring their own allocator, which the
// program cannot replace: the tests are skipped there.
#include "tests/failing_allocations.h"

#include <cstdio>
#include <cstring>

#include "config_model/catalogue/trace_module_kind.h"
#include "continuous_failed_read.h"
#include "failing_recorder_allocations.h"
#include "tests/catalogue_ids.h"
#include "tests/child_process.h"

namespace zept_test {
namespace {

using zept::test::arm_failing_allocations;
using zept::test::disarm_failing_allocations;
using zept::test::failing_allocations_available;
using zept::test::run_in_child;

constexpr const char* text_out_of_memory = "Not enough memory for this call";

class CallAllocation : public ContinuousFailedRead {
protected:
    void SetUp() override {
        if (!failing_allocations_available())
            GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";
        ContinuousFailedRead::SetUp();
    }

    void TearDown() override {
        disarm_failing_allocations();
        ContinuousFailedRead::TearDown();
    }
};

// A device of the connect and stop sweeps: its trace modules' registers, OCS registers and
// status words, and where its one-shot trace lies.
struct SweepDevice {
    const char* name;
    uint32_t id;
    uint32_t base;                 // trace-module base of the configuration
    const FifoDevice* fifo;        // generations 1 and 2
    std::vector<uint32_t> ocs;     // OCS registers the configuration claims
    std::vector<uint32_t> status;  // FIFO control (status words) of the used modules
    // Generations 1 and 2: where one-shot trace lies in the EMEM (FIFO bottom above it), in its
    // tiles or its region, as the configuration sets it up.
    std::vector<uint32_t> emem_trace;
};

const std::vector<SweepDevice>& sweep_devices() {
    static const std::vector<SweepDevice> devices = {
        {"QV3Fx", qv3fx_id, k3g_base, nullptr, k3g_ocs, {k3g_base + 0x210, k3g_base + 0x40210}, {}},
        {"QV2Fx",
         qv2fx_id,
         k2g_base,
         &fifo_devices[1],
         {k2g_base + 4},
         {k2g_base + 0x210},
         {0xB9000000, 0xB9400000}},
        {"QV1FxED",
         qv1fx_id,
         0xF90E8000,
         &fifo_devices[0],
         {0xF90E8000 + 4},
         {0xF90E8210},
         {0x9F000000, 0x9F200000}},
    };
    return devices;
}

// Every allocation of a connect fails in turn (the server list, the device's continuous-trace
// object with its 2 MiB ring and its batch): the connect returns 0x80000000 "Not enough memory for
// this call" and fails whole, no device connected and no handle open; the retried connect
// connects, and a continuous recording on the device records into its ring. The connect whose
// allocations all succeed connects.
TEST_F(CallAllocation, ConnectThatRunsOutOfMemoryFailsWhole) {
    for (const SweepDevice& d : sweep_devices()) {
        int failed = 0;
        bool connected = false;
        for (uint64_t n = 1; n <= 16 && !connected; ++n) {
            SCOPED_TRACE(::testing::Message() << d.name << ", allocation " << n << " fails");
            reset_world();
            add_device(d.id);
            for (const uint32_t at : d.ocs) sim().set_ocs_register(at);
            if (d.fifo != nullptr) {
                sim().trace_setup(12, d.fifo->module, 0, d.fifo->fifo_offset, d.fifo->emem);
            } else {
                sim().trace_setup(3, k3g_base, 48, 0, 0);
            }
            const mcd_core_con_info_st request_record = request(d.id);
            fail_recorder_allocation(n);
            const zeptl_return_et rc = rec().connect_device(&request_record, nullptr);
            const uint64_t counted = disarm_failing_allocations();
            if (rc == ZEPTL_RET_SUCCESS) {
                EXPECT_LT(counted, n);
                connected = true;
            } else {
                ++failed;
                EXPECT_ZEPT(rc, ZEPTL_RET_UNKNOWN_ERROR, text_out_of_memory);
                EXPECT_EQ(rec().device_connected(nullptr), nullptr);
                EXPECT_EQ(sim().open_handles(), 0);
                EXPECT_EQ(sim().open_cores(), 0);
                const zeptl_return_et retried = rec().connect_device(&request_record, nullptr);
                EXPECT_ZEPT(retried, ZEPTL_RET_SUCCESS, "(null)");
                if (retried != ZEPTL_RET_SUCCESS) continue;
            }
            // A continuous recording on the device connected now.
            ASSERT_NE(rec().device_connected(nullptr), nullptr);
            EXPECT_ZEPT(start_continuous(d.id, std::string()), ZEPTL_RET_SUCCESS, "(null)");
            const std::string trace(0x2000, '\x5A');
            sim().produce(trace.data(), static_cast<uint32_t>(trace.size()));
            EXPECT_TRUE(eventually([] { return running_kb() >= 8; }));
            zeptrl_trace_state_st ts{};
            EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
            // Generation 3 keeps the blocks as the trace buffer served them (its trailers).
            EXPECT_TRUE(kept_trace(std::string(), nullptr) ==
                        (d.fifo == nullptr ? delivered() : trace));
            for (const uint32_t at : d.ocs) EXPECT_EQ(sim().peek(at), 0u) << std::hex << at;
        }
        EXPECT_TRUE(connected) << d.name;
        EXPECT_GE(failed, 2) << d.name;
    }
}

// A stop on every road, one-shot (into a trace file or a buffer) and continuous (into a file or
// the ring), with every allocation of the stop failing in turn. A stop that fails for memory (the
// read-out buffer of a one-shot recording into its file: 16 "Could not allocate the read-out
// buffer") leaves everything as before: the recording goes on, the trace module stays claimed, the
// trace file holds its header; the retried stop reads out, closes the file and writes the clean-up,
// as the stop whose allocations all succeed does. Then the module takes the next recording.
TEST_F(CallAllocation, StopThatRunsOutOfMemoryLeavesTheRecordingForTheRetriedStop) {
    for (const SweepDevice& d : sweep_devices()) {
        const bool k3g = d.fifo == nullptr;
        for (const bool continuous : {false, true}) {
            const Records r = configurator_records(
                d.id, continuous ? ZCTRL_RECBUF_FIFO_IFTG : ZCTRL_RECBUF_STOP_FULL, ZEPTL_CRSV_HOT,
                k3g ? mem_tbuf : 0);
            for (const bool to_file : {true, false}) {
                bool stopped = false;
                for (uint64_t n = 1; n <= 16 && !stopped; ++n) {
                    SCOPED_TRACE(::testing::Message()
                                 << d.name << (continuous ? ", continuous" : ", one-shot")
                                 << (to_file ? ", into a file" : ", into a buffer or the ring")
                                 << ", allocation " << n << " fails");
                    reset_world();
                    connect(d.id);
                    for (const uint32_t at : d.ocs) sim().set_ocs_register(at);
                    for (const uint32_t at : d.status) sim().set_module_status(at, 1);
                    // The device's trace: produced into the trace buffer or the FIFO, or the
                    // one-shot trace of generations 1 and 2 in their EMEM, the configured size
                    // from the FIFO bottom, where the read-out finds it.
                    if (k3g) {
                        sim().trace_setup(3, k3g_base, 48, 0, 0);
                    } else if (continuous) {
                        sim().trace_setup(12, d.fifo->module, 0, d.fifo->fifo_offset, d.fifo->emem);
                    }
                    uint32_t bottom = 0, top = 0;
                    for (const auto& [address, value] : pairs_of(r.config)) {
                        if (address == d.base + 0x204) bottom = value & ~0xFFFu;
                        if (address == d.base + 0x20C) top = value;
                    }
                    std::string trace(continuous || k3g ? 0x2000 : top - bottom + 1, '\0');
                    for (size_t i = 0; i < trace.size(); ++i)
                        trace[i] = static_cast<char>(i % 251 + 1);
                    ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS)
                        << error_text();
                    const std::string file = to_file ? path(".zept") : std::string();
                    std::fill(buffer.begin(), buffer.end(), 0xEE);
                    if (to_file) {
                        ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
                    } else if (!continuous) {
                        ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
                    }
                    ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
                    const std::string header = to_file ? read_file(file) : std::string();
                    if (continuous || k3g) {
                        sim().produce(trace.data(), static_cast<uint32_t>(trace.size()));
                    } else {
                        for (const uint32_t at : d.emem_trace) {
                            for (uint32_t i = 0; i < trace.size(); i += 4) {
                                uint32_t v = 0;
                                std::memcpy(&v, trace.data() + i, 4);
                                sim().poke(at + bottom + i, v);
                            }
                        }
                    }
                    if (continuous) {
                        ASSERT_TRUE(eventually([] { return running_kb() >= 8; }));
                    }

                    zeptrl_trace_state_st ts{};
                    fail_recorder_allocation(n);
                    const zeptl_return_et rc = rec().stop_recording(&ts);
                    const uint64_t counted = disarm_failing_allocations();
                    if (rc != ZEPTL_RET_SUCCESS) {
                        EXPECT_ZEPT(rc, ZEPTL_RET_FUNCTION_FAILED,
                                    "Could not allocate the read-out buffer");
                        EXPECT_GE(counted, n);
                        // Everything as before the stop.
                        for (const uint32_t at : d.ocs)
                            EXPECT_NE(sim().peek(at), 0u) << std::hex << at;
                        if (to_file) {
                            EXPECT_TRUE(read_file(file) == header);
                        }
                        uint32_t state = 99;
                        zeptrl_trace_state_st running{};
                        EXPECT_ZEPT(rec().get_recstate(&state, &running), ZEPTL_RET_SUCCESS,
                                    "(null)");
                        EXPECT_EQ(state, continuous ? 8u : 2u);
                        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                    } else {
                        EXPECT_LT(counted, n);
                        stopped = true;
                    }
                    // Stopped: the trace read out, the file closed with it, the module free.
                    std::string kept;
                    if (to_file) {
                        kept = data_section(read_file(file),
                                            k3g ? "\nSTART_OF_QBRX\n" : "\nSTART_OF_TDR\n");
                    } else if (continuous) {
                        kept = kept_trace(std::string(), nullptr);
                    } else {
                        kept.assign(buffer.begin(), buffer.begin() + ts.trace_size_kb * 1024);
                    }
                    // Generation 3 keeps the blocks as the trace buffer served them (its
                    // trailers), a one-shot read-out also the trailer blocks read behind them; a
                    // buffer holds at most its 64 KB.
                    const std::string served = k3g ? delivered() : trace;
                    EXPECT_TRUE(kept.substr(0, served.size()) ==
                                served.substr(0, std::min(served.size(), buffer.size())));
                    EXPECT_GE(kept.size(), std::min(served.size(), buffer.size()));
                    EXPECT_EQ(ts.trace_size_kb, kept.size() / 1024);
                    for (const uint32_t at : d.ocs) EXPECT_EQ(sim().peek(at), 0u) << std::hex << at;
                    EXPECT_ZEPT(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS,
                                "(null)");
                    EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
                    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                }
                EXPECT_TRUE(stopped);
            }
        }
    }
}

// The code and text of a call just made, as one text.
std::string result_of(uint32_t rc) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%X ", rc);
    return code + error_text();
}

// A start of the device `id` with the configurator's records of a FIFO with trace gaps (where the
// configurator takes that buffer for the device, else its own first buffer); its code and text.
std::string continuous_start(uint32_t id) {
    conf().init(id);
    zctrl_recbuf_ctrl_st rb{};
    conf().get_recbuf(&rb);
    rb.zctrl_recbuf = ZCTRL_RECBUF_FIFO_IFTG;
    conf().set_recbuf(&rb);
    const zeptl_zeptc_st* config = nullptr;
    const zeptl_zeptc_st* cleanup = nullptr;
    if (conf().get(ZEPTL_CRSV_HOT, &config, &cleanup) != ZEPTL_RET_SUCCESS) return "no records";
    rec().set_zeptconfig(config, cleanup);
    return result_of(rec().start_recording(nullptr));
}

// A connect whose undo cannot close the device: each allocation of the connect fails in turn while
// the client library's close fails, reporting an error or breaking off with an exception, on every
// device of the catalogue that connects. A connect that failed once the device was open (its
// continuous-trace object, with its ring and batch, could not be made) returns 0x80000000 "Not
// enough memory for this call" and leaves no device connected: a continuous start then refuses
// with 0x1000000 "No device connected" (run in a child process, where a crash ends the child
// alone), and with the close working again the retried connect connects, and a continuous start
// answers as on the device connected at once.
TEST_F(CallAllocation, ConnectWhoseUndoCannotCloseLeavesNothingConnected) {
    int devices = 0;
    for (const uint32_t id : catalogue_key_ids(false)) {
        if (zept::trace_module_kind(id, 0) == zept::TraceModuleKind::none ||
            conf().init(id) != ZEPTL_RET_SUCCESS)
            continue;
        const mcd_core_con_info_st record = request(id);
        reset_world();
        add_device(id);
        if (rec().connect_device(&record, nullptr) != ZEPTL_RET_SUCCESS) continue;
        const std::string expected_start = continuous_start(id);
        zeptrl_trace_state_st ts{};
        rec().stop_recording(&ts);
        ++devices;
        for (const bool throws : {false, true}) {
            int undone = 0;
            bool connected = false;
            for (uint64_t n = 1; n <= 16 && !connected; ++n) {
                SCOPED_TRACE(::testing::Message() << std::hex << id << std::dec
                                                  << (throws ? ", close throws" : ", close fails")
                                                  << ", allocation " << n << " fails");
                reset_world();
                add_device(id);
                sim().set_close_failure(throws ? 0 : 0x10, throws ? 1 : 0);
                fail_recorder_allocation(n);
                const zeptl_return_et rc = rec().connect_device(&record, nullptr);
                disarm_failing_allocations();
                sim().set_close_failure(0, 0);
                if (rc == ZEPTL_RET_SUCCESS) {
                    connected = true;
                    continue;
                }
                // Only a connect that opened the device has one to close.
                if (sim().calls(OBXSIM_CLOSE_CORE).empty()) continue;
                ++undone;
                EXPECT_ZEPT(rc, ZEPTL_RET_UNKNOWN_ERROR, text_out_of_memory);
                EXPECT_EQ(rec().device_connected(nullptr), nullptr);
                EXPECT_EQ(run_in_child([id] { return continuous_start(id); }),
                          "0x1000000 No device connected");
                const zeptl_return_et retried = rec().connect_device(&record, nullptr);
                EXPECT_ZEPT(retried, ZEPTL_RET_SUCCESS, "(null)");
                if (retried != ZEPTL_RET_SUCCESS) continue;
                EXPECT_EQ(continuous_start(id), expected_start);
                rec().stop_recording(&ts);
            }
            EXPECT_TRUE(connected) << std::hex << id;
            EXPECT_GE(undone, 3) << std::hex << id;
        }
    }
    EXPECT_GE(devices, 20);
}

// A trace file whose open runs out of memory (each allocation of zeptrl_open_trace_file fails in
// turn, the C library's own included), without a device and with a device of each generation
// connected: 0x80000000 "Not enough memory for this call", as every call that runs out of memory
// answers, and no file is open (a trace buffer is taken); the retried open opens the file.
TEST_F(CallAllocation, TraceFileOpenThatRunsOutOfMemory) {
    const struct Row {
        const char* name;
        uint32_t id;  // 0: no device
    } rows[] = {{"no device", 0}, {"QV3Fx", qv3fx_id}, {"QV2Fx", qv2fx_id}, {"QV1FxED", qv1fx_id}};
    for (const Row& row : rows) {
        int failed = 0;
        bool opened = false;
        for (uint64_t n = 1; n <= 16 && !opened; ++n) {
            SCOPED_TRACE(::testing::Message() << row.name << ", allocation " << n << " fails");
            reset_world();
            if (row.id != 0) connect(row.id);
            const std::string file = path(".zept");
            std::remove(file.c_str());
            zept::test::failing_allocations_state::counts_caller = nullptr;
            arm_failing_allocations(n);
            const zeptl_return_et rc = rec().open_trace_file(file.c_str());
            disarm_failing_allocations();
            if (rc == ZEPTL_RET_SUCCESS) {
                opened = true;
            } else {
                ++failed;
                EXPECT_ZEPT(rc, ZEPTL_RET_UNKNOWN_ERROR, text_out_of_memory);
                EXPECT_ZEPT(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS, "(null)");
                EXPECT_ZEPT(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS, "(null)");
            }
            // The file is closed again by a state query (no recording runs).
            uint32_t state = 99;
            zeptrl_trace_state_st ts{};
            rec().get_recstate(&state, &ts);
        }
        EXPECT_TRUE(opened) << row.name;
        EXPECT_GE(failed, 1) << row.name;
    }
}

}  // namespace
}  // namespace zept_test
