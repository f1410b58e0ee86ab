// Continuous trace against the simulated trace module: what reaches the ring or the trace file,
// gaps, limits, errors, and stopping in every situation. The classes are driven directly, over a
// connection made with the recorder's own connection class.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "recorder/cont_trace.h"
#include "recorder/device_connection.h"
#include "recorder/obx_library.h"
#include "recorder/recorder_state.h"
#include "recorder_library.h"
#include "tests/devices.h"

namespace zept::recorder {
namespace {

using zept_test::sim;

using namespace zept_devices;

// Waits (bounded, on the simulated module's polls) until `done` holds; false after `seconds`.
bool eventually(const std::function<bool()>& done, int seconds = 20) {
    // The deadline is taken once. The condition is checked before the deadline, so it gets one
    // more look after each wait, and a true result wins even at the very end. Between looks the
    // loop waits on the simulated module's polls instead of spinning.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        sim().wait_polls(1, 50);
    }
    return true;
}

// Bytes 0..250 repeating from `seed`, never 0xFF.
std::vector<uint8_t> pattern(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    // The modulo 251 keeps each byte at or below 250, so a 0xFF filler can only come from the
    // recorder. For seed 7, index 244 gives 251 % 251 = 0 and the sequence starts over.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((seed + i) % 251);
    return v;
}

std::vector<uint8_t> delivered() {
    // The first call, with no buffer and size 0, returns how many bytes the simulated module
    // delivered. The second call copies that many into a vector sized by the first.
    const uint32_t n = sim().trace_delivered(nullptr, 0);
    std::vector<uint8_t> v(n);
    sim().trace_delivered(v.data(), n);
    return v;
}

// Drives the continuous-trace class over a real DeviceConnection to the simulated module. connect
// must run before begin, and TearDown expects every handle closed once the trace object and the
// connection are gone.
class ContTrace : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The simulator library must be loaded before any test connects; dlerror gives the reason
        // if it is not. The client API must also be bound.
        ASSERT_NE(sim().handle, nullptr) << dlerror();
        ASSERT_TRUE(load_obx_api());
    }

    void connect(uint32_t jtag) {
        // Each connect starts from a reset simulator with one server, one device and one core of
        // the given id, so a loop's earlier round leaves nothing behind.
        sim().reset();
        const int server = sim().add_server("localhost:5000", "5000", "EOBX", 1);
        sim().add_core(sim().add_device(server, 3), jtag, 1, 1, zept_test::generation_of(jtag),
                       "probe", "1");
        // The non-generation-3 branch passes 0x3E000 and 0xB943E000, the FIFO offset and half-0
        // address that the K1g2g tests expect for qv2fx_id.
        if (jtag == qv3fx_id) {
            sim().trace_setup(3, 0xFA000000, 48, 0, 0);
        } else {
            sim().trace_setup(12, 0xFA010000, 0, 0x3E000, 0xB943E000);
        }
        const mcd_core_con_info_st r = zept_test::request(jtag);
        ASSERT_TRUE(connection.connect(r, false)) << connection.error_text();
        // The trace object is built from what the connection found, its JTAG id and its
        // descriptor. So it must follow a successful connect.
        trace = make_cont_trace(connection.get_jtag_id(), connection.descriptor());
    }

    // Prepares and starts a recording.
    void begin(uint32_t mode, zeptrl_trace_state_st stop_at = {}, std::FILE* file = nullptr) {
        // The file goes into the fixture's slot first because prepare takes the slot's address.
        // Stop clears the slot when it closes the file, and TearDown closes the file only if it is
        // still there.
        trace_file = file;
        // A fixed placeholder, so a failed prepare that sets no text still prints a message.
        const char* text = "unset";
        ASSERT_EQ(trace->prepare(connection.handle(), &trace_file, mode, &stop_at, &text), 0u)
            << text;
        ASSERT_EQ(trace->start(), 0u);
    }

    // Produces `data` in steps of `step` bytes, each time waiting until the recorder took all whole
    // units (1 KB blocks, or 8 KB halves on generations 1 and 2) produced so far, at most `limit`
    // bytes (0: no limit).
    void produce_drained(const std::vector<uint8_t>& data, size_t step, uint64_t unit,
                         uint64_t already = 0, uint64_t limit = 0) {
        // want rounds the bytes produced so far down to whole units, so a partly filled unit is
        // never waited for. With step 0x1000 and unit 0x2000 the waits ask for 0, 0x2000, 0x2000,
        // 0x4000 and so on. `already` offsets the count when the data continues a stream, and
        // `limit` caps it when a size limit stops the recorder first.
        for (size_t at = 0; at < data.size(); at += step) {
            const size_t n = std::min(step, data.size() - at);
            sim().produce(data.data() + at, static_cast<uint32_t>(n));
            uint64_t want = (already + at + n) / unit * unit;
            if (limit != 0) want = std::min(want, limit);
            ASSERT_TRUE(eventually([&] { return trace->produced() >= want; })) << "at " << at;
        }
    }

    std::vector<uint8_t> read_all() {
        // Each call asks for at most 2048 KB, and the loop ends on the first call that returns 0
        // KB, which leaves the ring empty. The buffer is sized by ring_size to hold a full
        // request.
        std::vector<uint8_t> out;
        std::vector<uint8_t> buf(ring_size);
        uint32_t kb = 0;
        do {
            trace->read_ring(buf.data(), 2048, &kb);
            out.insert(out.end(), buf.begin(), buf.begin() + kb * 1024);
        } while (kb != 0);
        return out;
    }

    void TearDown() override {
        // The trace goes first, so its thread and second handle are gone before the connection
        // closes. After that, no handle may remain open.
        trace.reset();
        connection.disconnect();
        EXPECT_EQ(sim().open_handles(), 0);
        if (trace_file != nullptr) std::fclose(trace_file);
    }

    // The main connection. Its handle is passed to prepare, and the thread's own handle is counted
    // separately by the simulator.
    DeviceConnection connection;
    std::unique_ptr<CZeptrlContTrace> trace;
    std::FILE* trace_file = nullptr;
};

// The payload bytes (0-991) of each 1 KB block.
std::vector<uint8_t> payloads(const std::vector<uint8_t>& blocks) {
    // Only whole 1 KB blocks count, so a trailing partial block is dropped. The last 32 bytes of
    // each block are left out of the comparison.
    std::vector<uint8_t> out;
    for (size_t at = 0; at + 1024 <= blocks.size(); at += 1024) {
        out.insert(out.end(), blocks.begin() + at, blocks.begin() + at + 992);
    }
    return out;
}

// 200 KB go in 40 KB steps, each waited for, so the ring never fills. Part is read before the stop
// and the rest after, which checks that no byte is lost or doubled across the stop.
TEST_F(ContTrace, K3gRingHoldsTheProducedStream) {
    connect(qv3fx_id);
    begin(2);
    const auto data = pattern(200 * 1024, 7);
    produce_drained(data, 40 * 1024, 1024);
    std::vector<uint8_t> got = read_all();
    zeptrl_trace_state_st ts{};
    trace->stop(&ts);
    const auto rest = read_all();
    got.insert(got.end(), rest.begin(), rest.end());
    // The ring must match byte for byte what the module delivered, while the produced data is
    // compared only by payload.
    EXPECT_EQ(got, delivered());
    EXPECT_EQ(payloads(got), payloads(data));
    EXPECT_EQ(ts.trace_size_kb, 200u);
    EXPECT_EQ(ts.num_trace_gaps, 0u);
    EXPECT_FALSE(trace->running());
}

TEST_F(ContTrace, K3gFileReceivesEverythingAndTheRingNothing) {
    connect(qv3fx_id);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::FILE* keep = f;
    begin(2, {}, f);
    const auto data = pattern(100 * 1024, 3);
    produce_drained(data, 30 * 1024, 1024);
    std::vector<uint8_t> buf(1024 * 1024);
    uint32_t kb = 99;
    // While a file receives the trace, the ring stays empty: a read of up to 1024 KB returns 0.
    trace->read_ring(buf.data(), 1024, &kb);
    EXPECT_EQ(kb, 0u);
    // Handing the file over: the slot is cleared and the file closed after the thread ended, so
    // read it through a duplicate descriptor taken now.
    const int fd = dup(fileno(keep));
    trace->stop(nullptr);
    EXPECT_EQ(trace_file, nullptr);
    std::FILE* in = fdopen(fd, "rb");
    ASSERT_NE(in, nullptr);
    // The duplicate descriptor shares the file offset, which the thread's writes moved to the end,
    // so reading must seek back to the start.
    std::fseek(in, 0, SEEK_SET);
    std::string content;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) content.append(chunk, n);
    std::fclose(in);
    // This header is 15 bytes: two newlines around the 13-character keyword. The same 15 appears
    // in the disconnect test's file length.
    const std::string head = "\nSTART_OF_QBRX\n";
    ASSERT_EQ(content.substr(0, head.size()), head);
    const auto d = delivered();
    EXPECT_EQ(content.substr(head.size()), std::string(d.begin(), d.end()));
    EXPECT_EQ(payloads(std::vector<uint8_t>(d.begin(), d.end())), payloads(data));
}

TEST_F(ContTrace, K3gSlowReaderLosesWholeBlocksAndCountsTheGap) {
    connect(qv3fx_id);
    begin(2);
    // Fill the ring until the thread stops draining (it keeps 16 KB free).
    const auto first = pattern(2032 * 1024, 11);
    // 2032 KB is the 2048 KB ring minus the 16 KB the thread keeps free. After these waits the
    // thread takes no more data.
    produce_drained(first, 16 * 1024, 1024);
    // The device buffer fills (48 KB), then 8 KB find no room.
    const auto held = pattern(48 * 1024, 13);
    sim().produce(held.data(), static_cast<uint32_t>(held.size()));
    const auto lost = pattern(8 * 1024, 17);
    sim().produce(lost.data(), static_cast<uint32_t>(lost.size()));
    // Only the 8 KB beyond the full 48 KB device buffer are dropped. The 48 KB stay in the device
    // until the ring has room.
    EXPECT_EQ(sim().trace_dropped(), 8u * 1024);
    // Emptying the ring lets the thread resume and take the 48 KB held in the device.
    std::vector<uint8_t> got = read_all();
    const auto after = pattern(4 * 1024, 19);
    // Waiting until the held 48 KB are taken frees the device buffer, so the next 4 KB are not
    // dropped too.
    ASSERT_TRUE(eventually([&] { return trace->produced() >= (2032u + 48) * 1024; }));
    sim().produce(after.data(), static_cast<uint32_t>(after.size()));
    ASSERT_TRUE(eventually([&] { return trace->produced() >= (2032u + 48 + 4) * 1024; }));
    zeptrl_trace_state_st ts{};
    trace->stop(&ts);
    const auto rest = read_all();
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, delivered());
    // The expected stream skips the lost 8 KB, which the recorder counts as one gap.
    std::vector<uint8_t> expected = first;
    expected.insert(expected.end(), held.begin(), held.end());
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(payloads(got), payloads(expected));
    EXPECT_EQ(ts.num_trace_gaps, 1u);
    EXPECT_EQ(trace->gaps(), 1u);
}

TEST_F(ContTrace, K3gSizeLimitDeliversExactlyTheLimit) {
    connect(qv3fx_id);
    // stop_at's first field is the size limit in KB. 10 KB are produced, and the recorder must
    // take exactly 6 and then stop by itself.
    begin(2, {6, 0, 0});
    const auto data = pattern(10 * 1024, 5);
    sim().produce(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(eventually([&] { return !trace->running(); }));
    zeptrl_trace_state_st ts{};
    trace->stop(&ts);
    EXPECT_EQ(trace->produced(), 6u * 1024);
    EXPECT_EQ(ts.trace_size_kb, 6u);
    EXPECT_EQ(delivered().size(), 6u * 1024);
}

TEST_F(ContTrace, TimeLimitEndsTheRecordingAlsoBeforeTraceBegins) {
    for (uint32_t jtag : {qv3fx_id, qv2fx_id}) {
        SCOPED_TRACE(jtag);
        // The trace is reset before the disconnect, the same order as TearDown. Each round then
        // reconnects from a reset simulator.
        trace.reset();
        connection.disconnect();
        connect(jtag);
        // The second field is a time limit in ms. With nothing produced, only the timer can end
        // the recording.
        begin(2, {0, 40, 0});
        ASSERT_TRUE(eventually([&] { return !trace->running(); }));
        zeptrl_trace_state_st ts{};
        trace->stop(&ts);
        EXPECT_GE(ts.recording_time_ms, 40u);
        // The device produced nothing: no block, and no half of generations 1 and 2 either.
        EXPECT_EQ(ts.trace_size_kb, 0u);
        EXPECT_EQ(delivered().size(), 0u);
    }
}

TEST_F(ContTrace, TimeLimitAfterTraceBegan) {
    connect(qv3fx_id);
    const auto data = pattern(4 * 1024, 1);
    // Trace produced before the start must still be taken. After that, the 500 ms limit ends the
    // recording with 4 KB.
    sim().produce(data.data(), static_cast<uint32_t>(data.size()));
    begin(2, {0, 500, 0});
    ASSERT_TRUE(eventually([&] { return trace->produced() >= 4 * 1024; }));
    ASSERT_TRUE(eventually([&] { return !trace->running(); }));
    zeptrl_trace_state_st ts{};
    trace->stop(&ts);
    EXPECT_GE(ts.recording_time_ms, 500u);
    EXPECT_EQ(ts.trace_size_kb, 4u);
}

// A continuous-trace object whose ring is filled by the test.
class FilledRing : public CZeptrlContTrace {
public:
    // Built for qv3fx_id with no connection. start launches no thread and the drain hooks do
    // nothing, so only put changes the ring.
    FilledRing() : CZeptrlContTrace(qv3fx_id, find_device_descriptor(qv3fx_id)) {}
    ~FilledRing() override { shutdown(); }
    uint32_t start() override { return 0; }
    void put(uint64_t bytes, uint32_t seed) {
        // Each byte goes to the ring position of the running produced count, and then the count
        // advances by the whole amount.
        for (uint64_t i = 0; i < bytes; ++i)
            *ring_at(produced() + i) = static_cast<uint8_t>((seed + i) % 253);
        add_produced(bytes);
    }

protected:
    bool wait_for_data() override { return true; }
    void drain_step() override {}
    void finish() override {}
};

TEST(RingRead, ThreeThousandKilobytesWithTwoMegabytesBufferedGiveAllAndEmptyTheRing) {
    FilledRing ring;
    std::vector<uint8_t> out(3000 * 1024);
    uint32_t kb = 0;
    // Putting and reading 1 MiB moves the reader to the middle of the ring.
    ring.put(1024 * 1024, 0);
    ring.read_ring(out.data(), 1024, &kb);
    EXPECT_EQ(kb, 1024u);
    // Now 2 MiB from the middle of the ring: the read wraps.
    ring.put(ring_size, 5);
    ring.read_ring(out.data(), 3000, &kb);
    EXPECT_EQ(kb, 2048u);
    // Each checked byte must equal put's value for the same index. This shows the read began at
    // the reader's position and followed the wrap in order.
    for (uint64_t i = 0; i < ring_size; i += 4093)
        ASSERT_EQ(out[i], static_cast<uint8_t>((5 + i) % 253)) << i;
    ring.read_ring(out.data(), 3000, &kb);
    EXPECT_EQ(kb, 0u);
}

// An error word injected on the thread's accesses, the code get_state must report after it, and
// the text error_text gives for that code.
struct ErrorCase {
    uint32_t word;
    int32_t code;
    const char* text;
};

TEST_F(ContTrace, ErrorWordsOfTheThreadsAccessesEndTheRecording) {
    // clang-format off
    const ErrorCase cases[] = {
        {1, 1, "Power-on reset (PORST) detected"},
        {5, 1, "Power-on reset (PORST) detected"},
        {9, 0x300, "Tool HW connection lost"},
        {4, 0x100, "Device connection lost"},
        {8, 0x100, "Device connection lost"},
        {0x10, 0x300, "Tool HW connection lost"},
        {0x200, 0x300, "Tool HW connection lost"},
    };
    // clang-format on
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.word);
        trace.reset();
        connection.disconnect();
        connect(qv3fx_id);
        begin(2);
        // The fault hits only the extra handles. The read through the connection below confirms
        // the main handle is untouched.
        sim().add_fault(c.word, OBXSIM_FAULT_EXTRA_HANDLES, 0, 0);
        ASSERT_TRUE(eventually([&] { return !trace->running(); }));
        uint32_t state = 99;
        zeptrl_trace_state_st ts{};
        // After the thread ended on the error, the state is 0 and the query still returns the
        // error's code.
        const int32_t code = trace->get_state(&state, &ts);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(state, 0u);
        EXPECT_STREQ(CZeptrlContTrace::error_text(code), c.text);
        // The connection's own handle is untouched.
        uint32_t value = 0;
        EXPECT_EQ(connection.read(0x70000000, &value), 0u);
        trace->stop(nullptr);
    }
    // Code 0 has no error text.
    EXPECT_EQ(CZeptrlContTrace::error_text(0), nullptr);
}

TEST_F(ContTrace, ARecordingThatEndedByItselfCanBePreparedAgain) {
    connect(qv3fx_id);
    // A 2 KB size limit makes the recording end by itself once 2 KB are produced.
    begin(2, {2, 0, 0});
    const auto data = pattern(2 * 1024, 8);
    sim().produce(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(eventually([&] { return !trace->running(); }));
    // No stop in between: the ended thread is joined by the next prepare.
    begin(2);
    // The second prepare and start begin afresh: running again, with the produced count back at 0.
    EXPECT_TRUE(trace->running());
    EXPECT_EQ(trace->produced(), 0u);
    trace->stop(nullptr);
}

TEST_F(ContTrace, WhileRunningTheStateIsContinuous) {
    connect(qv3fx_id);
    begin(2);
    uint32_t state = 0;
    zeptrl_trace_state_st ts{};
    EXPECT_EQ(trace->get_state(&state, &ts), 0);
    // 8 while the thread runs, and 0 once it has stopped.
    EXPECT_EQ(state, 8u);
    trace->stop(nullptr);
    EXPECT_EQ(trace->get_state(&state, &ts), 0);
    EXPECT_EQ(state, 0u);
}

// The trace FIFO lies in the device's EMEM: at 0xE000 on generation 1, else at 0x3E000, from the
// device's EMEM base.
TEST(ContTraceK1g2g, FifoAddressesFollowTheDevice) {
    const struct {
        uint32_t jtag;
        uint32_t offset;
        uint32_t half0;
    } cases[] = {
        {0x001E9083, 0xE000, 0xAF20E000},  {0x101E8083, 0xE000, 0xAF10E000},
        {0x00200083, 0xE000, 0xAF10E000},  {0x001DA083, 0xE000, 0x0000E000},
        {0x00202083, 0xE000, 0x0000E000},  {qv2fx_id, 0x3E000, 0xB943E000},
        {0x0020A083, 0x3E000, 0xB943E000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jtag);
        const auto trace = make_cont_trace(c.jtag, find_device_descriptor(c.jtag));
        // The cast succeeding shows make_cont_trace chose the FIFO class for each of these ids.
        const auto* k = dynamic_cast<const CZeptrlContTraceK1g2g*>(trace.get());
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->fifo_offset(), c.offset);
        EXPECT_EQ(k->emem_address(0), c.half0);
        // Half 1 lies 0x2000 above half 0, one 8 KB half.
        EXPECT_EQ(k->emem_address(1), c.half0 + 0x2000);
    }
}

TEST_F(ContTrace, K1g2gWarningLevels) {
    connect(qv2fx_id);
    auto* k = dynamic_cast<CZeptrlContTraceK1g2g*>(trace.get());
    ASSERT_NE(k, nullptr);
    begin(2);
    EXPECT_EQ(k->fifo_offset(), 0x3E000u);
    EXPECT_EQ(k->emem_address(0), 0xB943E000u);
    EXPECT_EQ(k->emem_address(1), 0xB9440000u);
    // Below the top bit, mode 2 puts each level 0x1E00 into its half: 0x3E000 + 0x1E00 = 0x3FE00,
    // and 0x40000 + 0x1E00 = 0x41E00.
    EXPECT_EQ(k->warning_level(0), 0x8003FE00u);
    EXPECT_EQ(k->warning_level(1), 0x80041E00u);
    trace->stop(nullptr);
    begin(3, {0, 0, 0xFFFFFFFFu});
    // Mode 3 with a gap limit puts each level only 0x100 into its half: 0x3E000 + 0x100 = 0x3E100.
    EXPECT_EQ(k->warning_level(0), 0x8003E100u);
    EXPECT_EQ(k->warning_level(1), 0x80040100u);
    trace->stop(nullptr);
}

TEST_F(ContTrace, K1g2gRingHoldsTheProducedStreamInHalves) {
    connect(qv2fx_id);
    begin(2);
    // 0x9000 bytes are 36 KB: four whole halves plus 0x1000 of a fifth, which the stop takes up to
    // the FIFO's fill.
    const auto data = pattern(0x9000, 21);
    produce_drained(data, 0x1000, 0x2000);
    zeptrl_trace_state_st ts{};
    std::vector<uint8_t> got = read_all();
    trace->stop(&ts);
    const auto rest = read_all();
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, delivered());
    // Whole halves, then the last, partly written one up to the FIFO's fill at the end.
    EXPECT_EQ(got, data);
    EXPECT_EQ(ts.num_trace_gaps, 0u);
    EXPECT_EQ(ts.trace_size_kb, 36u);
}

TEST_F(ContTrace, K1g2gSizeLimitKeepsExactlyTheLimit) {
    connect(qv2fx_id);
    // 10 KB is 0x2800: one whole half of 0x2000 and 0x800 of the next.
    begin(2, {10, 0, 0});
    const auto data = pattern(0x4100, 23);
    produce_drained(data, 0x1000, 0x2000, 0, 0x2800);
    ASSERT_TRUE(eventually([&] { return !trace->running(); }));
    zeptrl_trace_state_st ts{};
    trace->stop(&ts);
    EXPECT_EQ(trace->produced(), 0x2800u);
    EXPECT_EQ(ts.trace_size_kb, 10u);
    EXPECT_EQ(read_all(), std::vector<uint8_t>(data.begin(), data.begin() + 0x2800));
}

TEST_F(ContTrace, K1g2gFileReceivesTheHalves) {
    connect(qv2fx_id);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // The descriptor is duplicated before begin, because the stop closes f.
    const int fd = dup(fileno(f));
    begin(2, {}, f);
    const auto data = pattern(0x5000, 29);
    produce_drained(data, 0x1000, 0x2000);
    trace->stop(nullptr);
    EXPECT_EQ(trace_file, nullptr);
    std::vector<uint8_t> buf(64 * 1024);
    uint32_t kb = 99;
    trace->read_ring(buf.data(), 64, &kb);
    EXPECT_EQ(kb, 0u);
    std::FILE* in = fdopen(fd, "rb");
    ASSERT_NE(in, nullptr);
    std::fseek(in, 0, SEEK_SET);
    std::string content;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) content.append(chunk, n);
    std::fclose(in);
    // This header is 14 bytes, since the keyword is one character shorter than generation 3's.
    const std::string head = "\nSTART_OF_TDR\n";
    ASSERT_EQ(content.substr(0, head.size()), head);
    const auto d = delivered();
    EXPECT_EQ(content.substr(head.size()), std::string(d.begin(), d.end()));
    // 0x5000 is two halves and 0x1000 more. The file holds all of it, so the stop also wrote the
    // partly filled half.
    EXPECT_EQ(d, data);
}

TEST_F(ContTrace, K1g2gFinalHalfNeverOverwritesUnreadRingData) {
    connect(qv2fx_id);
    begin(2);
    // 255 halves: the ring holds 0x1FE000 bytes and the thread waits for the reader.
    const auto first = pattern(0x1FE000, 61);
    produce_drained(first, 0x1000, 0x2000);
    std::vector<uint8_t> got(1024);
    uint32_t kb = 0;
    trace->read_ring(got.data(), 1, &kb);
    ASSERT_EQ(kb, 1u);
    // One KB of room: the thread takes the next half, the ring is all but full.
    const auto second = pattern(0x2000, 67);
    // already = first.size(), so the waits count from 0x1FE000: 0x1FE000 after the first step and
    // 0x200000 after the second.
    produce_drained(second, 0x1000, 0x2000, first.size());
    trace->stop(nullptr);
    const auto rest = read_all();
    got.insert(got.end(), rest.begin(), rest.end());
    // 256 halves reached the ring; the half open at the stop stayed in the device.
    EXPECT_EQ(got.size(), 0x200000u);
    EXPECT_EQ(got, delivered());
}

TEST_F(ContTrace, K1g2gWrapDropsAStretchAndRestartsTheFifo) {
    connect(qv2fx_id);
    begin(2);
    // Stops at the warning level of half 1: 0x1000 bytes are dropped.
    const auto burst = pattern(0x3E00 + 0x1000, 31);
    sim().produce(burst.data(), static_cast<uint32_t>(burst.size()));
    // The burst fills half 0 and half 1 up to the half-1 level at 0x2000 + 0x1E00 = 0x3E00, so the
    // 0x1000 bytes past it are dropped.
    EXPECT_EQ(sim().trace_dropped(), 0x1000u);
    ASSERT_TRUE(eventually([&] { return sim().trace_restarts() >= 2; }));
    const auto next = pattern(0x2000, 41);
    // already is 0x4000 because the filler carried the stream to the end of half 1. The waits
    // therefore ask for 0x4000 and then 0x6000.
    produce_drained(next, 0x1000, 0x2000, 0x4000);
    zeptrl_trace_state_st ts{};
    trace->stop(&ts);
    const auto got = read_all();
    EXPECT_EQ(got, delivered());
    EXPECT_EQ(ts.num_trace_gaps, 1u);
    ASSERT_GE(got.size(), 0x6000u);
    // Half 0 and the written part of half 1, the filler the recorder put at the FIFO's end, then
    // the stream after the restart.
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 0x3E00),
              std::vector<uint8_t>(burst.begin(), burst.begin() + 0x3E00));
    // 0x4000 - 0x3E00 = 0x200 filler bytes, all 0xFF, a value pattern cannot produce.
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 0x3E00, got.begin() + 0x4000),
              std::vector<uint8_t>(0x200, 0xFF));
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 0x4000, got.begin() + 0x6000), next);
}

TEST_F(ContTrace, K1g2gGapLimitStopsAfterTheWrap) {
    connect(qv2fx_id);
    // The third field is a gap limit of 1. Here 0x100 bytes past the half-1 level force one wrap,
    // which reaches the limit and ends the recording.
    begin(2, {0, 0, 1});
    const auto burst = pattern(0x3E00 + 0x100, 3);
    sim().produce(burst.data(), static_cast<uint32_t>(burst.size()));
    ASSERT_TRUE(eventually([&] { return !trace->running(); }));
    zeptrl_trace_state_st ts{};
    trace->stop(&ts);
    EXPECT_EQ(ts.num_trace_gaps, 1u);
}

TEST_F(ContTrace, K1g2gSuspendReportCountsAGapInSuspendMode) {
    connect(qv2fx_id);
    begin(3, {0, 0, 1});
    const auto data = pattern(0x2000 + 0x100, 12);
    sim().produce(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(eventually([&] { return trace->produced() >= 0x2000; }));
    // The device reports a suspension (bit 1 of 0xF0000470) while the FIFO makes no progress.
    sim().poke(0xF0000470, 2);
    ASSERT_TRUE(eventually([&] { return !trace->running(); }));
    uint32_t state = 0;
    zeptrl_trace_state_st ts{};
    EXPECT_EQ(trace->get_state(&state, &ts), 0);
    EXPECT_EQ(ts.num_trace_gaps, 1u);
    trace->stop(nullptr);
}

TEST_F(ContTrace, K1g2gOverflowInSuspendModeEndsWithTheOverflowError) {
    connect(qv2fx_id);
    begin(3);
    const auto data = pattern(0x2000 + 0x100, 9);
    sim().produce(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_TRUE(eventually([&] { return trace->produced() >= 0x2000; }));
    // The module stops at the warning level of half 0 one lap on.
    const auto more = pattern(0x4000, 10);
    sim().produce(more.data(), static_cast<uint32_t>(more.size()));
    ASSERT_TRUE(eventually([&] { return !trace->running(); }));
    uint32_t state = 0;
    zeptrl_trace_state_st ts{};
    const int32_t code = trace->get_state(&state, &ts);
    // The overflow code has only the top bit set, and result_code maps it to the recorder's 16.
    EXPECT_EQ(static_cast<uint32_t>(code), 0x80000000u);
    EXPECT_STREQ(CZeptrlContTrace::error_text(code), "Trace FIFO overflow, recording stopped");
    EXPECT_EQ(CZeptrlContTrace::result_code(code), 16u);
    trace->stop(nullptr);
}

TEST_F(ContTrace, SecondHandleAndFirstBatchFailuresLeaveNothingRunning) {
    connect(qv2fx_id);
    // With the extra handle failing, prepare returns 16 with its text and leaves nothing running.
    sim().set_extra_handle_error(0x10);
    std::FILE* none = nullptr;
    const char* text = nullptr;
    EXPECT_EQ(trace->prepare(connection.handle(), &none, 2, nullptr, &text), 16u);
    EXPECT_STREQ(text, "Could not open a second OBX handle");
    EXPECT_FALSE(trace->running());
    sim().set_extra_handle_error(0);
    ASSERT_EQ(trace->prepare(connection.handle(), &none, 2, nullptr, &text), 0u);
    // prepare succeeds, but the first batch in start fails and returns 0x300, the code word 0x10
    // gives in the error table. The thread's handle is closed again.
    sim().add_fault(0x10, OBXSIM_FAULT_EXTRA_HANDLES, 0, 0);
    EXPECT_EQ(trace->start(), 0x300u);
    EXPECT_FALSE(trace->running());
    EXPECT_EQ(sim().open_handles(), 1);  // the connection's
    sim().clear_faults();
    begin(2);
    EXPECT_TRUE(trace->running());
    trace->stop(nullptr);
}

TEST_F(ContTrace, DisconnectDuringARecordingThenStop) {
    connect(qv3fx_id);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const int fd = dup(fileno(f));
    begin(2, {}, f);
    const auto data = pattern(20 * 1024, 2);
    produce_drained(data, 10 * 1024, 1024);
    // Disconnecting the main connection leaves the thread's own handle open and the recording
    // going.
    connection.disconnect();
    EXPECT_EQ(sim().open_handles(), 1);  // the thread's own
    const auto more = pattern(5 * 1024, 4);
    sim().produce(more.data(), static_cast<uint32_t>(more.size()));
    ASSERT_TRUE(eventually([&] { return trace->produced() >= 25 * 1024; }));
    trace->stop(nullptr);
    EXPECT_EQ(sim().open_handles(), 0);
    EXPECT_EQ(trace_file, nullptr);
    std::FILE* in = fdopen(fd, "rb");
    ASSERT_NE(in, nullptr);
    std::fseek(in, 0, SEEK_END);
    // The file holds the 15 header bytes plus 25 KB: the 20 KB produced before the disconnect and
    // the 5 KB after it.
    EXPECT_EQ(std::ftell(in), static_cast<long>(15 + 25 * 1024));
    std::fclose(in);
}

TEST_F(ContTrace, DestructorDuringARecordingReturns) {
    connect(qv2fx_id);
    begin(2);
    const auto data = pattern(0x1000, 2);
    sim().produce(data.data(), static_cast<uint32_t>(data.size()));
    // Destroying the trace object while its thread runs must return and close the thread's handle.
    trace.reset();
    EXPECT_EQ(sim().open_handles(), 1);  // the connection's
}

TEST_F(ContTrace, UnloadDuringARecordingStopsItFirst) {
    connect(qv3fx_id);
    {
        // A RecorderState with its own connection, a running trace and a temporary file, so
        // unload_recorder has all three to release.
        RecorderState state;
        state.connection = std::make_unique<DeviceConnection>();
        ASSERT_TRUE(state.connection->connect(zept_test::request(qv3fx_id), false));
        state.cont_trace = make_cont_trace(qv3fx_id, find_device_descriptor(qv3fx_id));
        state.trace_file = std::tmpfile();
        const char* text = nullptr;
        ASSERT_EQ(state.cont_trace->prepare(state.connection->handle(), &state.trace_file, 2,
                                            nullptr, &text),
                  0u);
        ASSERT_EQ(state.cont_trace->start(), 0u);
        EXPECT_TRUE(state.cont_trace->running());
        // After the unload, the trace and file slots are empty, and of the handles only the
        // fixture's connection stays open.
        unload_recorder(state);
        EXPECT_EQ(state.cont_trace, nullptr);
        EXPECT_EQ(state.trace_file, nullptr);
        EXPECT_EQ(sim().open_handles(), 1);  // only the fixture's connection
    }
    ASSERT_TRUE(load_obx_api());  // the unload released the client library
}

}  // namespace
}  // namespace zept::recorder
