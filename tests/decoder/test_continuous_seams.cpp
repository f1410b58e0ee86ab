// Continuous decoding at the seams where a rule of the stream looks past the end of a buffer: the
// records after an end of trace on generation 3 with time stamps, a trace start in the BROM window,
// a break of the QBRX block sequence and a repeated gap. Each stream is decoded in one continuous
// call and cut at a seam; nothing may be lost at the cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "continuous_streams.h"
#include "decoder_library.h"
#include "library_samples.h"
#include "tools/trace_encoder/qbrx_encoder.h"

namespace zept_dl_test {
namespace {

using zept::test::QbrxBuilder;

void configure(SampleSetup setup, uint32_t recbuf_mode) {
    setup.recbuf_mode = recbuf_mode;
    const zeptl_zeptc_st record = config_record(setup);
    ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 100e6f));
    g_device_type = setup.device_type;
    lib().set_device_callback(ZCTRL_RCFD_DEVICE, &loop_code);
}

void expect_same(const std::vector<Message>& whole, const std::vector<Message>& cut) {
    ASSERT_EQ(cut.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(cut[i].text, whole[i].text) << i;
}

size_t count_type(const std::vector<Message>& messages, uint32_t type) {
    size_t n = 0;
    for (const Message& m : messages) n += m.record.msg_type == type;
    return n;
}

// Generation 3 with time stamps and ticks, gap mode: the first block ends with stream 0's end of
// trace; the records after it (stream 1's in the second block) are shown up to the first time
// stamp of their channel within the same window as in the whole stream.
TEST(ContinuousSeams, BufferAfterAnEndOfTraceShowsWhatTheWholeShows) {
    SampleSetup setup = k3g_setup();
    setup.time_mode = ZCTRL_TIME_R_AND_TICKS;
    configure(setup, ZCTRL_RECBUF_FIFO_IFTG);
    StreamWriter s0(qv3fx_id, 0), s1(qv3fx_id, 0), s1_later(qv3fx_id, 0);
    s0.add("TSU_MCX.TSR b=100\nWTU_MCX.WPS b=1\nWTU_MCX.WPS b=2\n");
    s0.idle_to(32);
    s0.add("eot\n");
    s1.add("TSU_MCX.TSR b=100\nWTU_TCX.WPS b=1\n");
    s1_later.add("TSU_MCX.TSR b=200\n");
    for (int w : {1, 2, 3, 4, 7, 0, 1, 2})
        s1_later.add("WTU_TCX.WPS b=" + std::to_string(w) + "\n");
    s1_later.add("TSU_MCX.TSR b=300\nWTU_TCX.WPS b=3\nWTU_TCX.WPS b=4\n");
    const std::vector<uint8_t> a = s0.bytes(64), b = s1.bytes(32), c = s1_later.bytes(64);
    QbrxBuilder qb;
    qb.add_frame(0, zept::qbrx_state_start, a.data(), 32);
    qb.add_frame(1, zept::qbrx_state_start, b.data(), 32);
    qb.add_frame(0, zept::qbrx_state_data, a.data() + 32, 32);
    qb.close_block();
    qb.add_frame(1, zept::qbrx_state_data, c.data(), 32);
    qb.add_frame(1, zept::qbrx_state_data, c.data() + 32, 32);
    const std::vector<uint8_t> bytes = qb.blocks();

    const std::vector<Message> whole = decode_pieces(bytes, ZCTRL_TDF_QBRX, {});
    EXPECT_EQ(whole.size(), 17u);
    expect_same(whole, decode_pieces(bytes, ZCTRL_TDF_QBRX, {1}));
}

// Generation 1: the first two IPs lie in the BROM window, the first of them in the first buffer.
// The whole shows the trace start there; a cut after it cannot revise the first buffer, so the
// trace starts at the second IP, which shows IP START; the messages from there on read as in the
// whole.
TEST(ContinuousSeams, TraceStartInTheBromWindowAcrossASeamIsShown) {
    configure(SampleSetup{}, ZCTRL_RECBUF_FIFO_IFTG);
    StreamWriter w(qv1fx_id, 0);
    w.add(
        "TSU_MCX.TSR b=1000\nPTU_TCX.IPA b=0x8FFF8000\nPTU_TCX.IPI b=4\nPTU_TCX.IPI b=6\n"
        "DCU_TCX.DST b=0x10\n");
    w.idle_to(1024);
    w.add("PTU_TCX.IPA b=0x8FFF8100\nPTU_TCX.IPI b=4\nPTU_TCX.IPA b=0x80002000\nPTU_TCX.IPI b=6\n");
    const std::vector<uint8_t> bytes = w.bytes(2048);

    // Output indices of the messages that show IP START.
    const auto starts = [](const std::vector<Message>& messages) {
        std::vector<size_t> at;
        for (size_t i = 0; i < messages.size(); ++i) {
            const zeptdl_msg_st& r = messages[i].record;
            if (r.msg_type == ZCTRL_MT_PTU && r.mt_ptu.start_of_trace) at.push_back(i);
        }
        return at;
    };
    const std::vector<Message> whole = decode_pieces(bytes, ZCTRL_TDF_TDR, {});
    EXPECT_EQ(whole.size(), 9u);
    // The first IP, after the time stamp.
    ASSERT_EQ(starts(whole), std::vector<size_t>{1});

    size_t second = 0;
    const std::vector<Message> cut = decode_pieces(bytes, ZCTRL_TDF_TDR, {1}, &second);
    ASSERT_EQ(second, 4u);
    EXPECT_EQ(cut.size(), 6u);
    // The first message of the second buffer.
    ASSERT_EQ(starts(cut), std::vector<size_t>{2});
    // After the start mark the second buffer reads as the whole.
    ASSERT_EQ(second, 4u);
    for (size_t i = 1; i < second; ++i)
        EXPECT_EQ(cut[cut.size() - i].text, whole[whole.size() - i].text) << i << " from the end";
}

// QBRX blocks of a recording with a break in their sequence numbers (blocks lost in the FIFO):
// every block is decoded, and the break is a gap of each running stream, with its record and
// counter, in one call as when the stream is cut at the break.
TEST(ContinuousSeams, BreakOfTheBlockSequenceIsAGap) {
    SampleSetup setup = k3g_setup();
    setup.device_type = qv3bx_id;
    configure(setup, ZCTRL_RECBUF_FIFO_IFTG);
    std::vector<uint8_t> bytes;
    const uint16_t sequence[] = {0x40, 0x41, 0x50, 0x51};
    for (int b = 0; b < 4; ++b) {
        StreamWriter s(qv3bx_id, 0);
        s.add("TSU_MCX.TSR b=" + std::to_string(0x100 * (b + 1)) +
              "\ntime 5\nWTU_MCX.WPS b=" + std::to_string(b) + "\n");
        const std::vector<uint8_t> frame = s.bytes(32);
        QbrxBuilder qb;
        qb.add_frame(0, zept::qbrx_state_start, frame.data(), 32);
        const std::vector<uint8_t> block = qb.blocks(sequence[b]);
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    for (const std::vector<size_t>& cuts :
         {std::vector<size_t>{}, std::vector<size_t>{2}, std::vector<size_t>{1, 2, 3}}) {
        SCOPED_TRACE(cuts.size());
        const std::vector<Message> messages = decode_pieces(bytes, ZCTRL_TDF_QBRX, cuts);
        EXPECT_EQ(count_type(messages, ZCTRL_MT_TIME), 4u);
        EXPECT_EQ(lib().get_error_counter()->ecthg, 1u);
        // The gap record stands between the second and the third block.
        ASSERT_EQ(messages.size(), 9u);
        EXPECT_NE(messages[4].text.find("Trace gap"), std::string::npos) << messages[4].text;
    }
}

// Generations 1 and 2 in the gap mode: a gap that follows another within seven records is hidden
// with the records between only when they merely repeat the gap; the messages of a short 4 KB
// block between two gaps are trace like any other, in one call as when cut between the blocks.
TEST(ContinuousSeams, RepeatedGapHidesOnlyItsRepeats) {
    struct GapCase {
        const char* name;
        const char* between;  // the second block's records before its own gap
        size_t shown;         // messages of the whole
    };
    const GapCase cases[] = {
        {"a short block of messages",
         "time 5\nWTU_MCX.WPS b=1\nDTU_SPB.DTW a=0x3FF b=0xF0000010 "
         "d=0x12 size=2\nWTU_MCX.WPS b=3\n",
         10},
        {"only skips", "skip\nskip\n", 6},
    };
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.name);
        configure(k2g_setup(), ZCTRL_RECBUF_FIFO_IFTG);
        StreamWriter w(qv2fx_id, 0, "TCZ");
        w.add("time 5\nWTU_MCX.WPS b=1\nWTU_MCX.WPS b=2\nWTU_MCX.WPS b=3\nWTU_MCX.WPS b=4\neot\n");
        w.idle_to(4096);
        w.add(std::string(c.between) + "eot\n");
        w.idle_to(8192);
        w.add("time 5\nWTU_MCX.WPS b=5\n");
        const std::vector<uint8_t> bytes = w.bytes(12288);
        const std::vector<Message> whole = decode_pieces(bytes, ZCTRL_TDF_TDR, {});
        EXPECT_EQ(whole.size(), c.shown);
        for (size_t kb : {4u, 5u, 8u}) {
            SCOPED_TRACE(kb);
            expect_same(whole, decode_pieces(bytes, ZCTRL_TDF_TDR, {kb}));
        }
    }
}

// The same rule holds in a single decoding (and so in every trace file the recorder writes): a
// generation-1 recording of three 4 KB blocks, each a time stamp, an IP and its increment, the
// later ones with a write, the first two ending in a gap, shows every record of the middle block
// as the recording decoded in continuous calls does.
TEST(ContinuousSeams, SingleDecodingHidesOnlyTheGapsRepeats) {
    configure(SampleSetup{}, ZCTRL_RECBUF_FIFO_IFTG);
    StreamWriter w(qv1fx_id, 0);
    w.add("TSU_MCX.TSR b=1000\nPTU_@.IPA b=0x80002000\nPTU_@.IPI b=6\neot\n");
    w.idle_to(4096);
    w.add(
        "TSU_MCX.TSR b=2000\nPTU_@.IPA b=0x80002100\nPTU_@.IPI b=4\n"
        "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x1234 size=2\neot\n");
    w.idle_to(8192);
    w.add(
        "TSU_MCX.TSR b=3000\nPTU_@.IPA b=0x80002200\nPTU_@.IPI b=2\n"
        "DTU_SPB.DTW a=0x3FF b=0xF0000014 d=0x5678 size=2\n");
    const std::vector<uint8_t> bytes = w.bytes(12288);
    const std::vector<Message> recording = decode_pieces(bytes, ZCTRL_TDF_TDR, {4, 8});
    // The recording shows 12 messages, the middle block's time stamp, IPs and write among them.
    EXPECT_EQ(recording.size(), 12u);
    size_t writes = 0;
    for (const Message& m : recording) writes += m.text.find("data=1234") != std::string::npos;
    EXPECT_EQ(writes, 1u);
    ASSERT_EQ(lib().decode(bytes.data(), 12, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE), ZEPTL_RET_SUCCESS)
        << error_text();
    const std::vector<zeptdl_msg_st> single = messages();
    ASSERT_EQ(single.size(), recording.size());
    for (size_t i = 0; i < single.size(); ++i) {
        EXPECT_EQ(describe(lib(), single[i]), recording[i].text) << i;
    }
    EXPECT_EQ(count_type(recording, ZCTRL_MT_IFTG), 2u);
}

// Generation 3 with time stamps and ticks, two streams: stream 1's first time stamp comes one
// frame before stream 0's first record. The records of stream 1 after its own first time stamp
// have known times and are shown, also those in the 40 records after stream 0's first record
// (before stream 1's next time stamp); only stream 0's records before its own first time stamp
// are dropped. In a single decoding, with and without gaps.
TEST(ContinuousSeams, RecordsAfterTheirChannelsFirstTimeStampAreShown) {
    SampleSetup setup = k3g_setup();
    setup.time_mode = ZCTRL_TIME_R_AND_TICKS;
    for (const uint32_t recbuf :
         {uint32_t{ZCTRL_RECBUF_FIFO_IFTG}, uint32_t{ZCTRL_RECBUF_STOP_FULL}}) {
        SCOPED_TRACE(recbuf);
        configure(setup, recbuf);
        StreamWriter s1(qv3fx_id, 0), s0(qv3fx_id, 0), s1_later(qv3fx_id, 0);
        s1.add("TSU_MCX.TSR b=100\nWTU_MCX.WPS b=1\nWTU_MCX.WPS b=2\n");
        s0.add("WTU_MCX.WPS b=1\nWTU_MCX.WPS b=2\nTSU_MCX.TSR b=150\nWTU_MCX.WPS b=3\n");
        for (int w : {3, 1, 2, 3, 1, 2}) s1_later.add("WTU_MCX.WPS b=" + std::to_string(w) + "\n");
        s1_later.add("TSU_MCX.TSR b=300\nWTU_MCX.WPS b=1\n");
        const std::vector<uint8_t> a = s1.bytes(32), b = s0.bytes(32), c = s1_later.bytes(32);
        QbrxBuilder qb;
        qb.add_frame(1, zept::qbrx_state_start, a.data(), 32);
        qb.add_frame(0, zept::qbrx_state_start, b.data(), 32);
        qb.close_block();
        qb.add_frame(1, zept::qbrx_state_data, c.data(), 32);
        const std::vector<uint8_t> bytes = qb.blocks();

        ASSERT_EQ(lib().decode(bytes.data(), 2, ZCTRL_TDF_QBRX, ZEPTDL_DM_SINGLE),
                  ZEPTL_RET_SUCCESS)
            << error_text();
        size_t stream0 = 0, stream1 = 0, untimed = 0;
        for (const zeptdl_msg_st& m : messages()) {
            const std::string text = describe(lib(), m);
            if (m.msg_type == ZCTRL_MT_WATCH) {
                stream0 += text.find("Watch ZEPT0") != std::string::npos;
                stream1 += text.find("Watch ZEPT1") != std::string::npos;
            }
            untimed += text.find("time_r= |") != std::string::npos;
        }
        // Stream 1: the two watch messages after its first time stamp, the six of the second
        // block and the one after its second time stamp; stream 0: the one after its time stamp.
        EXPECT_EQ(stream1, 9u);
        EXPECT_EQ(stream0, 1u);
        EXPECT_EQ(untimed, 0u);
    }
}
}  // namespace
}  // namespace zept_dl_test
