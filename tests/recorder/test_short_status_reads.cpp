// The status reads of a one-shot recording that the access server answers with fewer bytes than
// asked and no error bit, through the recorder's C interface against the simulated access server.
// Such a read is a failed access: the state query and the stop fail with 16 "Data access failed"
// and read out nothing the device did not deliver; a query leaves the recording for a later call
// to read out whole.
#include <functional>

#include "recording_helpers.h"
#include "tests/devices.h"

namespace zept_test {
namespace {

using namespace zept_devices;

constexpr uint32_t k1g_base = 0xF90E8000;

// A device recording one-shot with the configurator's record, and its trace in place.
struct OneShotRoad {
    const char* name;
    uint32_t id;
    uint32_t base;                      // trace-module base
    std::vector<uint32_t> words;        // the status words of its state read
    std::vector<uint32_t> short_words;  // those the access server answers short
    uint32_t trace_at;                  // generations 1 and 2: where the trace lies

    // The OCS registers that the configuration claims and the clean-up releases.
    std::vector<uint32_t> ocs() const {
        if (trace_at != 0) return {base + 4};
        return {base + 4, base + 0x40004};
    }
};

// A short reply: its bytes done and its reply status (0 or 1 good, 2 failed), no error word.
struct ShortReply {
    uint32_t done;
    uint8_t status;
};
constexpr ShortReply short_replies[] = {{0, 1}, {1, 0}, {2, 1}, {3, 2}};

class ShortStatusRead : public Recording {
protected:
    // The configurator's one-shot record of the device (stop when full; the trace buffer on
    // generation 3).
    static const Records& records(uint32_t id) {
        static std::map<uint32_t, Records> made;
        auto it = made.find(id);
        if (it != made.end()) return it->second;
        EXPECT_EQ(conf().init(id), ZEPTL_RET_SUCCESS);
        zctrl_recbuf_ctrl_st rb{};
        conf().get_recbuf(&rb);
        rb.zctrl_recbuf = ZCTRL_RECBUF_STOP_FULL;
        rb.zctrl_tritra = 0;
        if (zept::device_generation(id) == 3) rb.trace_memory = mem_tbuf;
        EXPECT_EQ(conf().set_recbuf(&rb), ZEPTL_RET_SUCCESS);
        return made.emplace(id, exported_records()).first->second;
    }

    // Connects the road's device with its status words reading `status`, puts its trace in
    // place and starts the recording into the trace file `file` or, when that is empty, into the
    // test's buffer (filled with 0xEE first).
    void start(const OneShotRoad& road, uint32_t status, const std::string& file) {
        reset_world();
        connect(road.id);
        for (const uint32_t w : road.words) sim().set_module_status(w, status);
        for (const uint32_t at : road.ocs()) sim().set_ocs_register(at);
        if (road.trace_at == 0) {
            sim().trace_setup(3, road.base, 48, 0, 0);
            std::vector<uint8_t> v(10 * 1024);
            for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i % 251 + 1);
            sim().produce(v.data(), static_cast<uint32_t>(v.size()));
        } else {
            for (uint32_t i = 0; i < 64 * 1024; i += 4)
                sim().poke(road.trace_at + i, 0x5A000000u + i);
        }
        const Records& r = records(road.id);
        EXPECT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS) << error_text();
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        if (!file.empty()) {
            EXPECT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
        } else {
            EXPECT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        }
        EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
    }

    // The device's trace as a read-out of `kb` KB meets it: on generation 3 the bytes the server
    // delivered (a read of the emptied buffer gives zeros), else the memory where the trace lies
    // (the configuration writes into it too).
    static std::string device_trace(const OneShotRoad& road, uint32_t kb) {
        if (road.trace_at == 0) {
            std::string out = delivered();
            out.resize(kb * 1024u, '\0');
            return out;
        }
        std::string out;
        for (uint32_t i = 0; i < kb * 1024u; i += 4) {
            const uint32_t v = sim().peek(road.trace_at + i);
            out.append(reinterpret_cast<const char*>(&v), 4);
        }
        return out;
    }

    static std::string delivered() {
        std::string out(sim().trace_delivered(nullptr, 0), '\0');
        sim().trace_delivered(out.data(), static_cast<uint32_t>(out.size()));
        return out;
    }

    // The trace the recording put into the buffer or `file`: `kb` KB, read out whole.
    std::string trace_of(const OneShotRoad& road, const std::string& file, uint32_t kb) const {
        if (!file.empty()) {
            return data_section(read_file(file),
                                road.trace_at == 0 ? "\nSTART_OF_QBRX\n" : "\nSTART_OF_TDR\n");
        }
        return std::string(buffer.begin(), buffer.begin() + std::min<size_t>(kb * 1024u, 65536u));
    }

    // Nothing was read out: no trace left the device, and the buffer or `file` holds none.
    void expect_nothing_read_out(const OneShotRoad& road, const std::string& file) const {
        EXPECT_EQ(delivered().size(), 0u);
        if (!file.empty()) {
            EXPECT_EQ(trace_of(road, file, 0).size(), 0u);
        } else {
            EXPECT_TRUE(
                std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xEE; }));
        }
    }

    // Whether the configuration holds the trace module's OCS registers (else the clean-up
    // released them).
    static bool claimed(const OneShotRoad& road) {
        for (const uint32_t at : road.ocs()) {
            if (sim().peek(at) != 0) return true;
        }
        return false;
    }
};

const OneShotRoad one_shot_roads[] = {
    {"QV1FxED", qv1fx_id, k1g_base, {k1g_base + 0x210}, {k1g_base + 0x210}, 0x9F20E000},
    {"QV2Fx", qv2fx_id, k2g_base, {k2g_base + 0x210}, {k2g_base + 0x210}, 0xB943E000},
    {"QV3Ex (first module only)", qv3ex_id, k3g_base, {k3g_base + 0x210}, {k3g_base + 0x210}, 0},
    {"QV3Bx (second module only)",
     qv3bx_id,
     k3g_base,
     {k3g_base + 0x40210},
     {k3g_base + 0x40210},
     0},
    {"QV3Fx (both modules, both words short)",
     qv3fx_id,
     k3g_base,
     {k3g_base + 0x210, k3g_base + 0x40210},
     {k3g_base + 0x210, k3g_base + 0x40210},
     0},
    {"QV3Fx (both modules, the first word short)",
     qv3fx_id,
     k3g_base,
     {k3g_base + 0x210, k3g_base + 0x40210},
     {k3g_base + 0x210},
     0},
    {"QV3Fx (both modules, the second word short)",
     qv3fx_id,
     k3g_base,
     {k3g_base + 0x210, k3g_base + 0x40210},
     {k3g_base + 0x40210},
     0},
};

// The status words of the state read come back short, in a state query that finds the recording
// ended and in the stop. The query fails with 16 "Data access failed" and reads nothing out: the
// recording stays, and once the server answers in full the next query reads the whole trace out.
// The stop fails with the same code and text and reads nothing out either; its clean-up is
// written.
TEST_F(ShortStatusRead, StateReadAnsweredShortFailsTheQueryAndTheStop) {
    for (const OneShotRoad& road : one_shot_roads) {
        // The recording without a short reply: what a read-out gives.
        const std::string file = path(".zept");
        start(road, 0x2001, std::string());
        if (HasFatalFailure()) return;
        uint32_t state = 99;
        zeptrl_trace_state_st ts{};
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
        ASSERT_EQ(state, 0u) << road.name;
        const uint32_t kb = ts.trace_size_kb;
        ASSERT_GT(kb, 0u) << road.name;
        ASSERT_TRUE(device_trace(road, kb) == trace_of(road, std::string(), kb)) << road.name;
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");

        for (const ShortReply& reply : short_replies) {
            for (const bool by_stop : {false, true}) {
                for (const bool to_file : {true, false}) {
                    SCOPED_TRACE(::testing::Message()
                                 << road.name << ", " << reply.done << " bytes done, reply status "
                                 << int{reply.status}
                                 << (by_stop ? ", by the stop" : ", by a query")
                                 << (to_file ? ", into a file" : ", into a buffer"));
                    // A running recording (the stop ends it in the module) or an ended one.
                    start(road, by_stop ? 1 : 0x2001, to_file ? file : std::string());
                    if (HasFatalFailure()) return;
                    EXPECT_TRUE(claimed(road));
                    for (const uint32_t w : road.short_words)
                        sim().add_short_reply(0, w, 0, reply.done, reply.status);
                    const std::string into = to_file ? file : std::string();
                    if (by_stop) {
                        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_FUNCTION_FAILED,
                                    "Data access failed");
                        EXPECT_EQ(ts.trace_size_kb, 0u);
                        expect_nothing_read_out(road, into);
                        EXPECT_FALSE(claimed(road));
                        sim().clear_faults();
                        state = 99;
                        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
                        EXPECT_EQ(state, 0u);
                        continue;
                    }
                    state = 99;
                    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_FUNCTION_FAILED,
                                "Data access failed");
                    EXPECT_EQ(state, uint32_t{ZEPTRL_RECSTATE_UNKNOWN});
                    expect_nothing_read_out(road, into);
                    // The recording stays: the next query reads it out whole.
                    sim().clear_faults();
                    state = 99;
                    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
                    EXPECT_EQ(state, 0u);
                    EXPECT_EQ(ts.trace_size_kb, kb);
                    EXPECT_TRUE(trace_of(road, into, kb) == device_trace(road, kb));
                    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                    EXPECT_EQ(ts.trace_size_kb, kb);
                    EXPECT_FALSE(claimed(road));
                }
            }
        }
    }
}

// The other status reads of a one-shot query and read-out come back short: the fill pointer that
// sizes a running recording's trace (FIFO-now on generations 1 and 2, the trace buffer's fill on
// generation 3), and the fill that sizes a generation-3 read-out. The call fails with 16 "Data
// access failed" and keeps nothing that a short value would size: a query of a running recording
// leaves it for the stop to read out whole; a read-out that fails there reads nothing, and the
// recording is over.
TEST_F(ShortStatusRead, SizeReadAnsweredShortFailsTheCall) {
    struct Row {
        const char* name;
        const OneShotRoad& road;
        uint32_t address;  // the status read answered short
        bool ended;        // the module reports the recording ended (else it runs)
        bool by_stop;
    };
    const OneShotRoad& qv1fxed = one_shot_roads[0];
    const OneShotRoad& qv2fx = one_shot_roads[1];
    const OneShotRoad& qv3fx = one_shot_roads[4];
    const Row rows[] = {
        {"QV1FxED, FIFO-now of a running recording", qv1fxed, k1g_base + 0x200, false, false},
        {"QV2Fx, FIFO-now of a running recording", qv2fx, k2g_base + 0x200, false, false},
        {"QV3Fx, fill of a running recording", qv3fx, k3g_base + 0x101030, false, false},
        {"QV3Fx, fill of the read-out by a query", qv3fx, k3g_base + 0x101030, true, false},
        {"QV3Fx, fill of the read-out by the stop", qv3fx, k3g_base + 0x101030, false, true},
    };
    for (const Row& row : rows) {
        for (const ShortReply& reply : short_replies) {
            for (const bool to_file : {true, false}) {
                SCOPED_TRACE(::testing::Message()
                             << row.name << ", " << reply.done << " bytes done, reply status "
                             << int{reply.status}
                             << (to_file ? ", into a file" : ", into a buffer"));
                const std::string into = to_file ? path(".zept") : std::string();
                start(row.road, row.ended ? 0x2001 : 1, into);
                if (HasFatalFailure()) return;
                if (row.road.trace_at != 0) {
                    // The module has written 5000 bytes from the FIFO's bottom.
                    const Records& r = records(row.road.id);
                    for (uint32_t i = 0; i < r.config.num_reg; ++i) {
                        if (r.config.reg_data[i] == row.road.base + 0x204)
                            sim().poke(row.address, r.config.reg_data[r.config.vsi + i] + 5000);
                    }
                }
                sim().add_short_reply(0, row.address, 0, reply.done, reply.status);
                uint32_t state = 99;
                zeptrl_trace_state_st ts{};
                if (row.by_stop) {
                    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_FUNCTION_FAILED,
                                "Data access failed");
                } else {
                    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_FUNCTION_FAILED,
                                "Data access failed");
                }
                expect_nothing_read_out(row.road, into);
                sim().clear_faults();
                if (row.ended || row.by_stop) {
                    // The read-out failed: the recording is over, with nothing kept.
                    EXPECT_EQ(ts.trace_size_kb, 0u);
                    if (!row.by_stop) {
                        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                    }
                    EXPECT_EQ(ts.trace_size_kb, 0u);
                    expect_nothing_read_out(row.road, into);
                } else {
                    // The recording stays; the stop reads it out whole.
                    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                    EXPECT_GT(ts.trace_size_kb, 0u);
                    EXPECT_TRUE(trace_of(row.road, into, ts.trace_size_kb) ==
                                device_trace(row.road, ts.trace_size_kb));
                }
                EXPECT_FALSE(claimed(row.road));
            }
        }
    }
}

// The start's checks read the trace module's OCS register (and, on generation 3, its session
// status); a read of theirs that comes back short is a failed read, and the start takes the road a
// failed read takes (error word 8): the bytes that arrived decide nothing. The device's OCS holds
// a value whose bits lie in the word's first byte, which a short reply may bring; the session
// status's refusing bits lie in its last byte, which none brings.
TEST_F(ShortStatusRead, StartCheckAnsweredShortTakesTheRoadOfAFailedRead) {
    struct Row {
        const char* name;
        const OneShotRoad& road;
        uint32_t address;  // the register read answered short
        uint32_t value;    // what it holds
    };
    const Row rows[] = {
        {"QV2Fx, OCS", one_shot_roads[1], k2g_base + 4, 1},
        {"QV3Fx, OCS", one_shot_roads[4], k3g_base + 4, 1},
        {"QV3Fx, session status", one_shot_roads[4], k3g_base + 0x101014, 0x30000000},
    };
    // The start's code, text and device writes when the access server answers the read as `fault`
    // sets it.
    struct Outcome {
        uint32_t code;
        std::string text;
        std::vector<std::pair<uint32_t, uint32_t>> writes;
    };
    const auto start_with = [this](const Row& row, const std::function<void()>& fault) {
        reset_world();
        connect(row.road.id);
        sim().poke(row.address, row.value);
        const Records& r = records(row.road.id);
        EXPECT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS) << error_text();
        EXPECT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        fault();
        Outcome out;
        out.code = rec().start_recording(nullptr);
        out.text = error_text();
        out.writes = writes_of(sim().device_writes());
        zeptrl_trace_state_st ts{};
        rec().stop_recording(&ts);
        return out;
    };
    for (const Row& row : rows) {
        // Every read of the register fails with error word 8 (its writes go through).
        const Outcome failed = start_with(row, [&] { sim().add_short_read(8, row.address, 0, 0); });
        // A failed read refuses nothing: the start goes on and writes its configuration.
        EXPECT_EQ(failed.code, 0u) << row.name;
        EXPECT_FALSE(failed.writes.empty()) << row.name;
        for (const ShortReply& reply : short_replies) {
            SCOPED_TRACE(::testing::Message() << row.name << ", " << reply.done
                                              << " bytes done, reply status " << int{reply.status});
            const Outcome shortened = start_with(
                row, [&] { sim().add_short_reply(0, row.address, 0, reply.done, reply.status); });
            EXPECT_EQ(shortened.code, failed.code);
            EXPECT_EQ(shortened.text, failed.text);
            EXPECT_TRUE(shortened.writes == failed.writes);
        }
    }
}

}  // namespace
}  // namespace zept_test
