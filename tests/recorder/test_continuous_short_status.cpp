// A status read of a continuous recording's thread (FIFO-now and FIFO control on generations 1 and
// 2, the trace buffer's fill and status on generation 3) that the access server answers with fewer
// bytes than asked and no error bit, through the recorder's C interface against the simulated
// access server: it is a failed read. The recording ends as a failed read ends it, and the next
// state query or the stop reports 16 "Data access failed"; the ring or the trace file holds what
// the server delivered, nothing else. Also run under ThreadSanitizer.
#include "recording_helpers.h"

namespace zept_test {
namespace {

// A device of the FIFO in the emulation memory (generations 1 and 2).
struct FifoDevice {
    const char* name;
    uint32_t id;
    uint32_t base;         // trace-module base as the configuration addresses it
    uint32_t module;       // its registers as the recording thread sends them (translated window)
    uint32_t fifo_offset;  // the FIFO's offset in the emulation memory
    uint32_t emem;         // the FIFO's first half as the thread sends it
};

const FifoDevice fifo_devices[] = {
    {"QV1FxED", qv1fx_id, 0xF90E8000, 0xF00E8000, 0xE000, 0xAF20E000},
    {"QV2Fx", qv2fx_id, k2g_base, k2g_base, 0x3E000, 0xB943E000},
};

constexpr uint32_t k3g_fill = k3g_base + 0x101030;
constexpr uint32_t k3g_status = k3g_base + 0x101014;

// A short reply: its bytes done and its reply status (0 or 1 good, 2 failed), no error word.
struct ShortReply {
    uint32_t done;
    uint8_t status;
};
constexpr ShortReply short_replies[] = {{0, 1}, {2, 2}};

class ContinuousShortStatus : public Recording {
protected:
    // Starts the configurator's continuous recording of the connected device into the ring, or
    // into `file` when it is not empty; returns the start's code.
    static uint32_t start(uint32_t id, const std::string& file) {
        const Records r = configurator_records(id, ZCTRL_RECBUF_FIFO_IFTG);
        EXPECT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS) << error_text();
        if (!file.empty()) {
            EXPECT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
        }
        return rec().start_recording(nullptr);
    }

    static std::string delivered() {
        std::string out(sim().trace_delivered(nullptr, 0), '\0');
        sim().trace_delivered(out.data(), static_cast<uint32_t>(out.size()));
        return out;
    }

    // Waits until the access server has answered the read that the short-read rule for only the
    // nth read covers: the recording thread meets the short reply. The server's controls share
    // its lock with the thread's accesses, so the wait sleeps between its looks.
    static bool answered(int rule, uint32_t nth) {
        return eventually([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return sim().fault_count(rule) >= nth;
        });
    }

    static uint32_t running_kb() {
        uint32_t state = 99;
        zeptrl_trace_state_st ts{};
        rec().get_recstate(&state, &ts);
        return ts.trace_size_kb;
    }

    // Ends the recording, by a state query that finds it ended by itself or by the stop; that call
    // must report 16 "Data access failed" and the other one nothing. Then the ring or `file`
    // (when not empty, its data section after `keyword`) must hold exactly what the server
    // delivered, and its size be the one reported; the clean-up must have released the trace
    // module (its OCS registers at `ocs`) and the thread's handle be closed.
    void expect_end(bool by_stop, const std::string& file, const char* keyword,
                    const std::vector<uint32_t>& ocs) {
        zeptrl_trace_state_st ts{};
        if (by_stop) {
            EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_FUNCTION_FAILED, "Data access failed");
        } else {
            uint32_t rc = 99;
            std::string text;
            ASSERT_TRUE(eventually([&] {
                uint32_t state = 99;
                rc = rec().get_recstate(&state, &ts);
                text = error_text();
                return state == 0;
            }));
            EXPECT_EQ(rc, uint32_t{ZEPTL_RET_FUNCTION_FAILED});
            EXPECT_EQ(text, "Data access failed");
            EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
        }
        uint32_t state = 99;
        zeptrl_trace_state_st after{};
        EXPECT_ZEPT(rec().get_recstate(&state, &after), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(state, 0u);
        EXPECT_EQ(sim().open_handles(), 1);
        for (const uint32_t at : ocs) EXPECT_EQ(sim().peek(at), 0u) << std::hex << at;

        std::string got;
        if (!file.empty()) {
            got = data_section(read_file(file), keyword);
        } else {
            std::vector<uint8_t> buf(64 * 1024);
            uint32_t n = 0;
            do {
                EXPECT_ZEPT(rec().get_data_from_fifo(buf.data(), 64, &n), ZEPTL_RET_SUCCESS,
                            "(null)");
                got.append(buf.begin(), buf.begin() + n * 1024);
            } while (n != 0);
        }
        const std::string sent = delivered();
        EXPECT_EQ(ts.trace_size_kb * 1024u, got.size());
        EXPECT_EQ(got.size(), sent.size());
        EXPECT_TRUE(got == sent);
    }
};

// Generations 1 and 2, FIFO with trace gaps: FIFO-now read short by the start's FIFO restart, by a
// poll while no trace has come, or by a poll after the thread drained the first half of 12 KB;
// FIFO control read short by a poll that found no progress after that half.
TEST_F(ContinuousShortStatus, Generation1And2RecordingEndsAtTheShortRead) {
    enum class When { start_restart, poll_before_trace, poll_after_half, control_after_half };
    struct Row {
        const char* name;
        When when;
    };
    const Row rows[] = {
        {"FIFO-now of the start's FIFO restart", When::start_restart},
        {"FIFO-now of a poll before the trace", When::poll_before_trace},
        {"FIFO-now of a poll after the first half", When::poll_after_half},
        {"FIFO control of a poll after the first half", When::control_after_half},
    };
    std::vector<uint8_t> produced(12 * 1024);
    for (size_t i = 0; i < produced.size(); ++i) produced[i] = static_cast<uint8_t>(i * 7 + 1);
    for (const FifoDevice& d : fifo_devices) {
        const std::vector<uint32_t> ocs = {d.base + 4};
        const uint32_t fifo_now = d.base + 0x200;
        for (const Row& row : rows) {
            for (const ShortReply& reply : short_replies) {
                for (const bool by_stop : {false, true}) {
                    for (const bool to_file : {true, false}) {
                        SCOPED_TRACE(::testing::Message()
                                     << d.name << ", " << row.name << ", " << reply.done
                                     << " bytes done, reply status " << int{reply.status}
                                     << (by_stop ? ", by the stop" : ", by a query")
                                     << (to_file ? ", into a file" : ", into the ring"));
                        reset_world();
                        connect(d.id);
                        for (const uint32_t at : ocs) sim().set_ocs_register(at);
                        sim().trace_setup(12, d.module, 0, d.fifo_offset, d.emem);
                        const auto short_read = [&](uint32_t address, uint32_t nth) {
                            return std::make_pair(
                                sim().add_short_reply(0, address, nth, reply.done, reply.status),
                                nth);
                        };
                        // The start's restart reads FIFO-now first, and FIFO control; the polls
                        // read FIFO-now after, and FIFO control when they find no progress.
                        std::pair<int, uint32_t> rule{-1, 0};
                        if (row.when == When::start_restart) rule = short_read(fifo_now, 1);
                        if (row.when == When::poll_before_trace) rule = short_read(fifo_now, 3);
                        const std::string file = to_file ? path(".zept") : std::string();
                        ASSERT_EQ(start(d.id, file), uint32_t{ZEPTL_RET_SUCCESS}) << error_text();
                        if (row.when == When::poll_after_half ||
                            row.when == When::control_after_half) {
                            sim().produce(produced.data(), static_cast<uint32_t>(produced.size()));
                            ASSERT_TRUE(eventually([] { return running_kb() >= 8; }));
                            rule = short_read(
                                row.when == When::poll_after_half ? fifo_now : d.base + 0x210, 1);
                        }
                        if (by_stop) {
                            ASSERT_TRUE(answered(rule.first, rule.second));
                        }
                        expect_end(by_stop, file, "\nSTART_OF_TDR\n", ocs);
                        if (HasFatalFailure()) return;
                    }
                }
            }
        }
    }
}

// Generation 3: the trace buffer's fill read short by a poll after the thread took 20 blocks, and
// its status read short by the thread's last step, which the stop or the end of the trace asks
// for.
TEST_F(ContinuousShortStatus, Generation3RecordingEndsAtTheShortRead) {
    enum class When { fill_poll, status_at_stop, status_at_trace_end };
    struct Row {
        const char* name;
        When when;
        std::vector<bool> by_stop;  // who reports the end: a query (false), the stop (true)
    };
    const Row rows[] = {
        {"fill of a poll after 20 blocks", When::fill_poll, {false, true}},
        {"status of the last step, at the stop", When::status_at_stop, {true}},
        {"status of the last step, at the trace's end", When::status_at_trace_end, {false}},
    };
    const std::vector<uint32_t> ocs = {k3g_base + 4, k3g_base + 0x40004};
    std::vector<uint8_t> blocks(20 * 1024);
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<uint8_t>(i / 1024 + 7 * i);
    for (const Row& row : rows) {
        for (const ShortReply& reply : short_replies) {
            for (const bool by_stop : row.by_stop) {
                for (const bool to_file : {true, false}) {
                    SCOPED_TRACE(::testing::Message()
                                 << row.name << ", " << reply.done << " bytes done, reply status "
                                 << int{reply.status}
                                 << (by_stop ? ", by the stop" : ", by a query")
                                 << (to_file ? ", into a file" : ", into the ring"));
                    reset_world();
                    connect_k3g();
                    for (const uint32_t at : ocs) sim().set_ocs_register(at);
                    sim().trace_setup(3, k3g_base, 48, 0, 0);
                    sim().produce(blocks.data(), static_cast<uint32_t>(blocks.size()));
                    if (row.when == When::status_at_trace_end) {
                        sim().trace_end();
                        // The start's check of the session reads the status first.
                        sim().add_short_reply(0, k3g_status, 2, reply.done, reply.status);
                    }
                    const std::string file = to_file ? path(".zept") : std::string();
                    ASSERT_EQ(start(qv3fx_id, file), uint32_t{ZEPTL_RET_SUCCESS}) << error_text();
                    if (row.when != When::status_at_trace_end) {
                        ASSERT_TRUE(eventually([] { return running_kb() >= 20; }));
                        if (row.when == When::fill_poll) {
                            const int rule =
                                sim().add_short_reply(0, k3g_fill, 1, reply.done, reply.status);
                            if (by_stop) {
                                ASSERT_TRUE(answered(rule, 1));
                            }
                        } else {
                            sim().add_short_reply(0, k3g_status, 1, reply.done, reply.status);
                        }
                    }
                    expect_end(by_stop, file, "\nSTART_OF_QBRX\n", ocs);
                    if (HasFatalFailure()) return;
                    EXPECT_EQ(delivered().size(), blocks.size());
                }
            }
        }
    }
}

// Generation 3: the thread's first fill read runs in the start; answered short, the start fails as
// when that read fails, with 16 and the thread's text "Data access failed". It leaves the device as
// before (the clean-up written) and one handle open, and a retried start records.
TEST_F(ContinuousShortStatus, Generation3StartFailsAtAShortFirstFillRead) {
    const std::vector<uint32_t> ocs = {k3g_base + 4, k3g_base + 0x40004};
    for (const ShortReply& reply : short_replies) {
        for (const bool to_file : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << reply.done << " bytes done, reply status " << int{reply.status}
                         << (to_file ? ", into a file" : ", into the ring"));
            reset_world();
            connect_k3g();
            for (const uint32_t at : ocs) sim().set_ocs_register(at);
            sim().trace_setup(3, k3g_base, 48, 0, 0);
            sim().add_short_reply(0, k3g_fill, 1, reply.done, reply.status);
            const std::string file = to_file ? path(".zept") : std::string();
            EXPECT_EQ(start(qv3fx_id, file), uint32_t{ZEPTL_RET_FUNCTION_FAILED});
            EXPECT_EQ(error_text(), "Data access failed");
            EXPECT_EQ(sim().open_handles(), 1);
            for (const uint32_t at : ocs) EXPECT_EQ(sim().peek(at), 0u) << std::hex << at;
            uint32_t state = 99;
            zeptrl_trace_state_st ts{};
            EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_EQ(state, 0u);
            // The failed start closed its file; the retried one records into the ring.
            sim().clear_faults();
            ASSERT_EQ(start(qv3fx_id, std::string()), uint32_t{ZEPTL_RET_SUCCESS}) << error_text();
            std::vector<uint8_t> block(1024, 0x5A);
            sim().produce(block.data(), 1024);
            ASSERT_TRUE(eventually([] { return running_kb() >= 1; }));
            EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
            for (const uint32_t at : ocs) EXPECT_EQ(sim().peek(at), 0u) << std::hex << at;
        }
    }
}

}  // namespace
}  // namespace zept_test
