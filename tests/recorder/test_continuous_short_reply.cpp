// A block read of a continuous recording's thread that the access server answers with fewer bytes
// than asked and no error bit (a good reply status, or a failed one without an error word), through
// the recorder's C interface against the simulated access server: the recording ends with 16 "Data
// access failed", reported by the next state query or by the stop, and the ring or the trace file
// holds exactly the whole blocks read before the short one, none of the bytes read after it. Also
// run under ThreadSanitizer.
#include "continuous_failed_read.h"

namespace zept_test {
namespace {

constexpr uint32_t k3g_window = k3g_base + 0x100000;

class ContinuousShortReply : public ContinuousFailedRead {
protected:
    // Starts the configurator's continuous recording of the connected device into the ring, or
    // into `file` when it is not empty.
    static void start(uint32_t id, const std::string& file) {
        ASSERT_EQ(start_continuous(id, file), uint32_t{ZEPTL_RET_SUCCESS}) << error_text();
    }

    static uint32_t delivered_bytes() { return sim().trace_delivered(nullptr, 0); }

    // Ends the recording, by a state query that finds it ended by itself or by the stop (see
    // end_failed). Then the ring or `file` (when not empty, its data section after `keyword`) must
    // hold exactly the first `kb` KB the server delivered, `kb` the size reported.
    void expect_trace_of(uint32_t kb, bool by_stop, const std::string& file, const char* keyword,
                         const std::vector<uint32_t>& ocs) {
        zeptrl_trace_state_st ts{};
        end_failed(by_stop, ocs, &ts);
        if (HasFatalFailure()) return;
        EXPECT_EQ(ts.trace_size_kb, kb);
        const std::string got = kept_trace(file, keyword);
        const std::string sent = delivered();
        const size_t bytes = size_t{kb} * 1024;
        ASSERT_GE(sent.size(), bytes);
        EXPECT_EQ(got.size(), bytes);
        EXPECT_TRUE(got == sent.substr(0, bytes));
    }
};

// Generation 3: 20 blocks wait in the trace buffer when the recording starts; the thread reads
// them in two batches of 16 and 4 blocks. Block k (counted from 0) comes back with 512 of its 1024
// bytes: the trace ends with the k blocks before it.
TEST_F(ContinuousShortReply, Generation3TraceEndsBeforeTheShortBlock) {
    const std::vector<uint32_t>& ocs = k3g_ocs;
    std::vector<uint8_t> blocks(20 * 1024);
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<uint8_t>(i / 1024 + 7 * i);
    for (uint32_t k = 0; k < 20; ++k) {
        for (const uint8_t status : {1, 2}) {
            for (const bool by_stop : {false, true}) {
                for (const bool to_file : {true, false}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "short block " << k << ", reply status " << int{status}
                                 << (by_stop ? ", by the stop" : ", by a query")
                                 << (to_file ? ", into a file" : ", into the ring"));
                    connect_k3g_with_buffer();
                    sim().produce(blocks.data(), static_cast<uint32_t>(blocks.size()));
                    sim().add_short_reply(0, k3g_window, k + 1, 512, status);
                    const std::string file = to_file ? path(".zept") : std::string();
                    start(qv3fx_id, file);
                    if (HasFatalFailure()) return;
                    if (by_stop) {
                        // The thread met the short block.
                        ASSERT_TRUE(
                            eventually([&] { return delivered_bytes() >= k * 1024 + 512; }));
                    }
                    expect_trace_of(k, by_stop, file, "\nSTART_OF_QBRX\n", ocs);
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
}

// Generations 1 and 2: the device writes 12 KB into the 16 KB FIFO; the thread drains its first
// half (8 blocks in one batch), and the stop's final drain reads the second up to the FIFO's fill
// (4 blocks). Block p of the FIFO (counted from 0) comes back with 512 of its 1024 bytes: the trace
// ends with the p blocks before it, in the thread's batch and in the stop's alike.
TEST_F(ContinuousShortReply, Generation1And2TraceEndsBeforeTheShortBlock) {
    std::vector<uint8_t> produced(12 * 1024);
    for (size_t i = 0; i < produced.size(); ++i) produced[i] = static_cast<uint8_t>(i * 7 + 1);
    for (const FifoDevice& d : fifo_devices) {
        const std::vector<uint32_t> ocs = {d.base + 4};
        for (uint32_t p = 0; p < 12; ++p) {
            for (const uint8_t status : {1, 2}) {
                for (const bool by_stop : {false, true}) {
                    // The second half is read by the stop alone.
                    if (p >= 8 && !by_stop) continue;
                    for (const bool to_file : {true, false}) {
                        SCOPED_TRACE(::testing::Message()
                                     << d.name << ", short block " << p << ", reply status "
                                     << int{status} << (by_stop ? ", by the stop" : ", by a query")
                                     << (to_file ? ", into a file" : ", into the ring"));
                        connect_with_fifo(d);
                        const std::string file = to_file ? path(".zept") : std::string();
                        start(d.id, file);
                        if (HasFatalFailure()) return;
                        sim().add_short_reply(0, d.emem_system + p * 1024, 1, 512, status);
                        sim().produce(produced.data(), static_cast<uint32_t>(produced.size()));
                        if (p < 8 && by_stop) {
                            // The thread met the short block.
                            ASSERT_TRUE(
                                eventually([&] { return delivered_bytes() >= p * 1024 + 512; }));
                        } else if (p >= 8) {
                            // The thread took the first half.
                            ASSERT_TRUE(eventually([] { return running_kb() >= 8; }));
                        }
                        expect_trace_of(p, by_stop, file, "\nSTART_OF_TDR\n", ocs);
                        if (HasFatalFailure()) return;
                        // What was kept is the device's own trace.
                        const size_t own = std::min<size_t>(p * 1024, produced.size());
                        EXPECT_TRUE(delivered().compare(0, own,
                                                        std::string(produced.begin(),
                                                                    produced.begin() + own)) == 0);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace zept_test
