// A continuous recording whose device is disconnected and connected again before its stop, through
// the recorder's C interface against the simulated access server, on every catalogue device that
// records continuously: the reconnect ends the recording as its stop would, the trace the caller
// has not read stays in the FIFO, and the next start on the new connection records. A trace file
// that such an end leaves without trace takes the form of every file without trace. Also run under
// ThreadSanitizer.
#include "continuous_failed_read.h"
#include "decoder_library.h"
#include "recorder/cont_trace.h"
#include "tests/catalogue_ids.h"
#include "tests/devices.h"

namespace zept_test {
namespace {

using namespace zept_devices;

// A device that records continuously, with what the simulated server needs of its trace module.
struct ContinuousDevice {
    uint32_t id;
    const char* name;
    uint32_t generation;
    uint32_t base;  // trace-module base as the configuration addresses it
    // Generations 1 and 2: the module's registers, the FIFO's offset and its first half as the
    // recording thread sends them.
    uint32_t module;
    uint32_t fifo_offset;
    uint32_t emem;
};

// The two continuous modes.
constexpr uint32_t continuous_modes[] = {ZCTRL_RECBUF_FIFO_IFTG, ZCTRL_RECBUF_FIFO_IFSD};

class ContinuousReconnect : public ContinuousFailedRead {
protected:
    // Every concrete catalogue device whose connection reports continuous recording and whose
    // continuous records the configurator exports.
    std::vector<ContinuousDevice> continuous_devices() {
        std::vector<ContinuousDevice> out;
        for (const uint32_t id : catalogue_key_ids(false)) {
            // A family id names no device that a core answers with.
            if (zept::device_generation(id) == 0) continue;
            reset_world();
            add_device(id);
            const mcd_core_con_info_st r = request(id);
            if (rec().connect_device(&r, nullptr) != ZEPTL_RET_SUCCESS) continue;
            zeptrl_cplty_st cplty{};
            rec().device_connected(&cplty);
            if (cplty.cplty != ZEPTRL_CPLTY_CONT_TRACE_UNRELIABLE) continue;
            if (conf().init(id) != ZEPTL_RET_SUCCESS) continue;
            const zept::DeviceDescriptor* d = zept::find_device_descriptor(id);
            ContinuousDevice c{id, d->name, d->generation, d->zept_base, 0, 0, 0};
            if (d->generation != 3) {
                const auto trace = zept::recorder::make_cont_trace(id, d);
                const auto* k =
                    dynamic_cast<const zept::recorder::CZeptrlContTraceK1g2g*>(trace.get());
                if (k == nullptr) continue;
                c.module = d->generation == 1 ? 0xF00E8000 : 0xFA010000;
                c.fifo_offset = k->fifo_offset();
                c.emem = k->emem_address(0);
            }
            out.push_back(c);
        }
        reset_world();
        return out;
    }

    // The device's trace module simulated in the current world: its OCS registers (which a
    // configuration claims and its clean-up releases) and its trace buffer or FIFO.
    static void simulate_module(const ContinuousDevice& d) {
        sim().set_ocs_register(d.base + 4);
        if (d.generation == 3) {
            sim().set_ocs_register(d.base + 0x40004);
            sim().trace_setup(3, d.base, 48, 0, 0);
        } else {
            sim().trace_setup(12, d.module, 0, d.fifo_offset, d.emem);
        }
    }

    // The OCS registers of the device's trace modules ORed: a configuration claims those of the
    // modules it uses, its clean-up releases them.
    static uint32_t ocs(const ContinuousDevice& d) {
        return sim().peek(d.base + 4) | (d.generation == 3 ? sim().peek(d.base + 0x40004) : 0);
    }

    // `kb` KB of trace for the device: generation 3 in whole blocks whose trailer says the buffer
    // is not empty, else a stream of counting bytes; `first_kb` numbers the first KB.
    static std::string trace_kb(const ContinuousDevice& d, uint32_t first_kb, uint32_t kb) {
        std::string out(size_t{kb} * 1024, '\0');
        for (size_t i = 0; i < out.size(); ++i) {
            const size_t at = size_t{first_kb} * 1024 + i;
            out[i] = static_cast<char>(at % 251 + 1);
        }
        if (d.generation == 3) {
            for (uint32_t b = 0; b < kb; ++b) {
                for (int i = 992; i < 1024; ++i) out[b * 1024 + i] = 0;
                out[b * 1024 + 992 + 15] = 0x10;
            }
        }
        return out;
    }

    // The device produces `kb` KB; waits until the recording thread has read `delivered_kb` KB of
    // trace in all.
    static bool produce(const ContinuousDevice& d, uint32_t first_kb, uint32_t kb,
                        uint32_t delivered_kb) {
        const std::string t = trace_kb(d, first_kb, kb);
        sim().produce(t.data(), static_cast<uint32_t>(t.size()));
        return eventually([&] { return sim().trace_delivered(nullptr, 0) >= delivered_kb * 1024; });
    }

    // One row of the reconnect test below.
    // `read_kb` KB of the ring are read before the disconnect.
    void reconnect_during_recording(const ContinuousDevice& d, uint32_t mode, bool to_file,
                                    uint32_t read_kb) {
        reset_world();
        connect(d.id);
        simulate_module(d);
        const std::string file = to_file ? path(".zept") : std::string();
        const Records records = configurator_records(d.id, mode);
        ASSERT_EQ(rec().set_zeptconfig(&records.config, &records.cleanup), ZEPTL_RET_SUCCESS)
            << error_text();
        if (to_file) {
            ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
        }
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        ASSERT_NE(ocs(d), 0u);
        ASSERT_TRUE(produce(d, 0, 8, 8));
        std::vector<uint8_t> buf(64 * 1024);
        uint32_t kb = 99;
        if (read_kb != 0) {
            ASSERT_TRUE(eventually([&] { return running_kb() >= 8; }));
            EXPECT_ZEPT(rec().get_data_from_fifo(buf.data(), read_kb, &kb), ZEPTL_RET_SUCCESS,
                        "(null)");
            EXPECT_EQ(kb, read_kb);
        }
        EXPECT_ZEPT(rec().disconnect_device(), ZEPTL_RET_SUCCESS, "(null)");
        ASSERT_TRUE(produce(d, 8, 8, 16));
        const mcd_core_con_info_st again = request(d.id);
        EXPECT_ZEPT(rec().connect_device(&again, nullptr), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(sim().open_handles(), 1);
        EXPECT_EQ(ocs(d), 0u) << "no clean-up";
        if (to_file) {
            EXPECT_ZEPT(rec().get_data_from_fifo(buf.data(), 64, &kb), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_EQ(kb, 0u);
        }
        const char* keyword = d.generation == 3 ? "\nSTART_OF_QBRX\n" : "\nSTART_OF_TDR\n";
        std::string kept = kept_trace(file, keyword);
        EXPECT_EQ(kept.size(), (16u - read_kb) * 1024);
        EXPECT_TRUE(kept == delivered().substr(read_kb * 1024, kept.size()));
        uint32_t state = 99;
        zeptrl_trace_state_st ts{1, 1, 1};
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(state, 0u);
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
        // The next recording, into the ring: it hands out its own trace only.
        simulate_module(d);
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        EXPECT_ZEPT(rec().get_data_from_fifo(buf.data(), 64, &kb), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(kb, 0u);
        ASSERT_TRUE(produce(d, 16, 8, 8));
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(ocs(d), 0u);
        kept = kept_trace("", keyword);
        EXPECT_EQ(kept.size(), 8u * 1024);
        EXPECT_TRUE(kept == delivered().substr(0, kept.size()));
    }
};

// 8 KB recorded, a disconnect, 8 KB more recorded by the thread, a connect of the same device: the
// connect returns 0 and ends the recording as its stop would. The trace file holds all 16 KB, or
// the FIFO hands out the 16 KB that the caller did not read (12 KB after a read of 4 KB before the
// disconnect; 0 KB with a file), as the device delivered them; the recording thread's handle is
// closed, the clean-up has released the trace module, no recording is reported, and a stop has
// nothing to stop. Then a start on the new connection records again, into the ring, which holds
// that recording's trace only.
TEST_F(ContinuousReconnect, EndsTheRecordingAsAStopAndTheNextStartRecords) {
    const std::vector<ContinuousDevice> devices = continuous_devices();
    std::set<std::string> names;
    for (const ContinuousDevice& d : devices) names.insert(d.name);
    for (const char* wanted : {"QV2Fx", "QV1FxED", "QV3Fx", "QV3Ex", "QV3Bx"})
        EXPECT_EQ(names.count(wanted), 1u) << wanted;
    for (const ContinuousDevice& d : devices) {
        for (const uint32_t mode : continuous_modes) {
            const struct Sink {
                const char* name;
                bool to_file;
                uint32_t read_kb;
            } sinks[] = {{"into the ring", false, 0},
                         {"into the ring, 4 KB read before the disconnect", false, 4},
                         {"into a file", true, 0}};
            for (const Sink& sink : sinks) {
                SCOPED_TRACE(::testing::Message() << d.name << " (" << std::hex << d.id << std::dec
                                                  << "), mode " << mode << ", " << sink.name);
                reconnect_during_recording(d, mode, sink.to_file, sink.read_kb);
            }
        }
    }
}

// A reconnect that does not reach the device the recording ran on ends the recording as well and
// hands out its unread trace, but writes its clean-up into no other device: nothing is written at
// the connect but what a connect of that device writes, and the recorded device's trace module
// stays claimed. A clean-up write that fails
// on the recorded device fails the connect with the connection's code and text; the device stays
// connected and the trace is still handed out.
TEST_F(ContinuousReconnect, WritesTheCleanUpIntoTheRecordedDeviceOnly) {
    struct Device {
        const char* name;
        uint32_t id;
        uint32_t other;  // a device of another type
    };
    const Device devices[] = {{"QV1FxED", qv1fx_id, qv1cx_id},
                              {"QV2Fx", qv2fx_id, qv2bx_id},
                              {"QV3Fx", qv3fx_id, qv3ex_id}};
    enum class Then { other_type, other_device, failed_cleanup };
    const struct Row {
        const char* name;
        Then then;
    } rows[] = {{"a device of another type", Then::other_type},
                {"another device of the type", Then::other_device},
                {"the device, its clean-up failing", Then::failed_cleanup}};
    std::map<uint32_t, ContinuousDevice> known;
    for (const ContinuousDevice& d : continuous_devices()) known[d.id] = d;
    for (const Device& device : devices) {
        ASSERT_EQ(known.count(device.id), 1u) << device.name;
        const ContinuousDevice& d = known[device.id];
        for (const Row& row : rows) {
            SCOPED_TRACE(::testing::Message() << device.name << ", then " << row.name);
            reset_world();
            connect(d.id);
            simulate_module(d);
            const Records records = configurator_records(d.id, ZCTRL_RECBUF_FIFO_IFTG);
            ASSERT_EQ(rec().set_zeptconfig(&records.config, &records.cleanup), ZEPTL_RET_SUCCESS)
                << error_text();
            ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
            ASSERT_TRUE(produce(d, 0, 8, 8));
            EXPECT_ZEPT(rec().disconnect_device(), ZEPTL_RET_SUCCESS, "(null)");
            mcd_core_con_info_st next = request(d.id);
            if (row.then == Then::other_type) {
                add_device(device.other);
                next = request(device.other);
            } else if (row.then == Then::other_device) {
                sim().add_core(sim().add_device(server, 3), d.id, 0x5678, 1, generation_of(d.id),
                               "miniVarlock", "SN0002");
                std::snprintf(next.acc_hw, sizeof next.acc_hw, "%s", "miniVarlock SN0002");
            } else {
                sim().add_fault(8, OBXSIM_FAULT_RANGE, d.base + 4, d.base + 4);
            }
            sim().log_clear();
            if (row.then == Then::failed_cleanup) {
                EXPECT_ZEPT(rec().connect_device(&next, nullptr), ZEPTL_RET_FUNCTION_FAILED,
                            "Data access failed");
                sim().clear_faults();
            } else {
                EXPECT_ZEPT(rec().connect_device(&next, nullptr), ZEPTL_RET_SUCCESS, "(null)");
            }
            EXPECT_NE(rec().device_connected(nullptr), nullptr);
            EXPECT_EQ(sim().open_handles(), 1);
            const std::string kept = kept_trace("", "");
            EXPECT_EQ(kept.size(), 8u * 1024);
            EXPECT_TRUE(kept == delivered().substr(0, kept.size()));
            if (row.then != Then::failed_cleanup) {
                // The connect wrote what any connect of that device writes, and nothing more.
                const auto writes = writes_of(sim().device_writes());
                EXPECT_ZEPT(rec().disconnect_device(), ZEPTL_RET_SUCCESS, "(null)");
                sim().log_clear();
                EXPECT_ZEPT(rec().connect_device(&next, nullptr), ZEPTL_RET_SUCCESS, "(null)");
                EXPECT_EQ(writes_of(sim().device_writes()), writes);
                EXPECT_NE(ocs(d), 0u);
            }
        }
    }
}

// A continuous recording into a trace file, on every catalogue device that records continuously, in
// both modes, ended by its stop or by a disconnect and a connect of the device before the stop.
// When the device produced no trace before that end, the file is its header alone, without a data
// section, as the file of every recording that kept no trace: the decoder refuses it with 0x400000
// "ERROR no trace data in file", and the stop reports 0 KB. When the device produced 8 KB, the file
// is its header, the data-section line and those 8 KB as the device delivered them.
TEST_F(ContinuousReconnect, FileWithoutTraceIsItsHeaderAlone) {
    ASSERT_NE(decoder().handle, nullptr) << dlerror();
    const std::vector<ContinuousDevice> devices = continuous_devices();
    std::set<std::string> names;
    for (const ContinuousDevice& d : devices) names.insert(d.name);
    for (const char* wanted : {"QV2Fx", "QV1FxED", "QV3Fx", "QV3Ex", "QV3Bx"})
        EXPECT_EQ(names.count(wanted), 1u) << wanted;
    for (const ContinuousDevice& d : devices) {
        const std::string keyword = d.generation == 3 ? "\nSTART_OF_QBRX\n" : "\nSTART_OF_TDR\n";
        for (const uint32_t mode : continuous_modes) {
            for (const bool by_reconnect : {false, true}) {
                for (const uint32_t kb : {0u, 8u}) {
                    SCOPED_TRACE(::testing::Message()
                                 << d.name << " (" << std::hex << d.id << std::dec << "), mode "
                                 << mode << (by_reconnect ? ", ended by a reconnect" : ", stopped")
                                 << ", " << kb << " KB produced");
                    reset_world();
                    connect(d.id);
                    simulate_module(d);
                    const Records records = configurator_records(d.id, mode);
                    ASSERT_EQ(rec().set_zeptconfig(&records.config, &records.cleanup),
                              ZEPTL_RET_SUCCESS)
                        << error_text();
                    const std::string file = path(".zept");
                    ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
                    ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
                    // The header is in the file once the recording has started.
                    const std::string header = read_file(file);
                    ASSERT_EQ(header.find("ZeptDevice="), 0u);
                    if (kb != 0) {
                        ASSERT_TRUE(produce(d, 0, kb, kb));
                    }
                    zeptrl_trace_state_st ts{1, 1, 1};
                    if (by_reconnect) {
                        EXPECT_ZEPT(rec().disconnect_device(), ZEPTL_RET_SUCCESS, "(null)");
                        const mcd_core_con_info_st again = request(d.id);
                        EXPECT_ZEPT(rec().connect_device(&again, nullptr), ZEPTL_RET_SUCCESS,
                                    "(null)");
                        uint32_t state = 99;
                        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
                        EXPECT_EQ(state, 0u);
                    }
                    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                    // The state of a recording that a connect ended starts over with the new
                    // connection; the stop reports the size of a recording it ends.
                    if (!by_reconnect) {
                        EXPECT_EQ(ts.trace_size_kb, kb);
                    }
                    const std::string got = read_file(file);
                    if (kb == 0) {
                        EXPECT_TRUE(got == header)
                            << "the file ends with: "
                            << (got.size() >= header.size() ? got.substr(header.size())
                                                            : std::string("(shorter)"));
                        EXPECT_EQ(decoder().zept_file_load(file.c_str()),
                                  ZEPTL_RET_ERROR_TRACE_FILE);
                        EXPECT_EQ(decoder().error(), "ERROR no trace data in file");
                    } else {
                        const std::string trace = delivered();
                        EXPECT_EQ(trace.size(), kb * 1024u);
                        EXPECT_TRUE(got == header + keyword + trace);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace zept_test
