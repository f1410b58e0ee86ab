// A status read of a continuous recording's thread (FIFO-now and FIFO control on generations 1 and
// 2, the trace buffer's fill and status on generation 3) that the access server answers with fewer
// bytes than asked and no error bit, through the recorder's C interface against the simulated
// access server: it is a failed read. The recording ends as a failed read ends it, and the next
// state query or the stop reports 16 "Data access failed"; the ring or the trace file holds what
// the server delivered, nothing else. Also run under ThreadSanitizer.
#include "continuous_failed_read.h"

namespace zept_test {
namespace {

constexpr uint32_t k3g_fill = k3g_base + 0x101030;
constexpr uint32_t k3g_status = k3g_base + 0x101014;

// A short reply: its bytes done and its reply status (0 or 1 good, 2 failed), no error word.
struct ShortReply {
    uint32_t done;
    uint8_t status;
};
constexpr ShortReply short_replies[] = {{0, 1}, {2, 2}};

class ContinuousShortStatus : public ContinuousFailedRead {
protected:
    // Waits until the access server has answered the read that the short-read rule for only the
    // nth read covers: the recording thread meets the short reply. The server's controls share
    // its lock with the thread's accesses, so the wait sleeps between its looks.
    static bool answered(int rule, uint32_t nth) {
        return eventually([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return sim().fault_count(rule) >= nth;
        });
    }

    // Ends the recording, by a state query that finds it ended by itself or by the stop (see
    // end_failed). Then the ring or `file` (when not empty, its data section after `keyword`)
    // must hold exactly what the server delivered, and its size be the one reported.
    void expect_end(bool by_stop, const std::string& file, const char* keyword,
                    const std::vector<uint32_t>& ocs) {
        zeptrl_trace_state_st ts{};
        end_failed(by_stop, ocs, &ts);
        if (HasFatalFailure()) return;
        const std::string got = kept_trace(file, keyword);
        const std::string sent = delivered();
        EXPECT_EQ(ts.trace_size_kb * 1024u, got.size());
        EXPECT_EQ(got.size(), sent.size());
        EXPECT_TRUE(got == sent);
    }
};

// Generations 1 and 2, FIFO with trace gaps: FIFO-now read short by a poll while no trace has come,
// or by a poll after the thread drained the first half of 12 KB; FIFO control read short by a poll
// that found no progress after that half. (A short read of the start's FIFO restart fails the
// start: test_continuous_fifo.)
TEST_F(ContinuousShortStatus, Generation1And2RecordingEndsAtTheShortRead) {
    enum class When { poll_before_trace, poll_after_half, control_after_half };
    struct Row {
        const char* name;
        When when;
    };
    const Row rows[] = {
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
                        connect_with_fifo(d);
                        const auto short_read = [&](uint32_t address, uint32_t nth) {
                            return std::make_pair(
                                sim().add_short_reply(0, address, nth, reply.done, reply.status),
                                nth);
                        };
                        // The start's restart reads FIFO-now first, and FIFO control; the polls
                        // read FIFO-now after, and FIFO control when they find no progress.
                        std::pair<int, uint32_t> rule{-1, 0};
                        if (row.when == When::poll_before_trace) rule = short_read(fifo_now, 3);
                        const std::string file = to_file ? path(".zept") : std::string();
                        ASSERT_EQ(start_continuous(d.id, file), uint32_t{ZEPTL_RET_SUCCESS})
                            << error_text();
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
    const std::vector<uint32_t>& ocs = k3g_ocs;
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
                    connect_k3g_with_buffer();
                    sim().produce(blocks.data(), static_cast<uint32_t>(blocks.size()));
                    if (row.when == When::status_at_trace_end) {
                        sim().trace_end();
                        // The start's check of the session reads the status first.
                        sim().add_short_reply(0, k3g_status, 2, reply.done, reply.status);
                    }
                    const std::string file = to_file ? path(".zept") : std::string();
                    ASSERT_EQ(start_continuous(qv3fx_id, file), uint32_t{ZEPTL_RET_SUCCESS})
                        << error_text();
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
    const std::vector<uint32_t>& ocs = k3g_ocs;
    for (const ShortReply& reply : short_replies) {
        for (const bool to_file : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << reply.done << " bytes done, reply status " << int{reply.status}
                         << (to_file ? ", into a file" : ", into the ring"));
            connect_k3g_with_buffer();
            sim().add_short_reply(0, k3g_fill, 1, reply.done, reply.status);
            const std::string file = to_file ? path(".zept") : std::string();
            EXPECT_EQ(start_continuous(qv3fx_id, file), uint32_t{ZEPTL_RET_FUNCTION_FAILED});
            EXPECT_EQ(error_text(), "Data access failed");
            EXPECT_EQ(sim().open_handles(), 1);
            for (const uint32_t at : ocs) EXPECT_EQ(sim().peek(at), 0u) << std::hex << at;
            uint32_t state = 99;
            zeptrl_trace_state_st ts{};
            EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_EQ(state, 0u);
            // The failed start closed its file; the retried one records into the ring.
            sim().clear_faults();
            ASSERT_EQ(start_continuous(qv3fx_id, std::string()), uint32_t{ZEPTL_RET_SUCCESS})
                << error_text();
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
