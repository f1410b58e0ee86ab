// Continuous decoding through the shared object: a recording's FIFO reaches zeptdl_decode in pieces
// of whole KB, and the messages must not depend on where the caller cuts the stream. Per
// generation a stream with a late trace start, status and watch-7 messages, skips, block-end
// markers, an end of trace inside a block and (for QBRX) a stream that starts late is decoded in
// one continuous call, then cut at every KB, and the message records and texts are compared.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "continuous_streams.h"
#include "decoder_library.h"
#include "library_samples.h"
#include "tools/trace_encoder/qbrx_encoder.h"

namespace zept_dl_test {
namespace {

using zept::test::QbrxBuilder;

// A few records of the time unit and of CPU 0's status that fill a piece of the stream.
std::string filler(uint32_t status) {
    std::ostringstream s;
    s << std::hex;
    s << "time 20\nWTU_MCX.WPS b=3\nskip\nDCU_@.DST b=0x" << status << "\ntime 7\nskip\n";
    s << "DCU_@.DST b=0x" << status << "\nWTU_MCX.WPS b=2\n";
    return s.str();
}

std::string loop_increments(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "time 3\nPTU_@.IPI b=6\n";
    return s;
}

// The TDR stream of generations 1 and 2, 16 KB in the stream's blocks of 4 KB; `spb`: with the
// status of the SPB. CPU 0's status word 0x18 reports an interrupt service.
std::vector<uint8_t> tdr_stream(uint32_t device, bool spb, const std::string& unit) {
    const std::string bus = spb ? "DCU_SPB.DST b=0x2\n" : "";
    StreamWriter w(device, 0, unit);
    // KB 0: a watch-7 message first (the module's own, hidden), program trace before the start.
    w.add("WTU_MCX.WPS b=7\nDCU_@.DST b=0x10\n" + bus + "PTU_@.IPI b=6\nPTU_@.IPA b=0x8FFF8000\n" +
          "PTU_@.IPI b=4\n" + filler(0x10) + "DCU_@.DST b=0x12\n" + bus);
    // KB 1 starts with status words equal to the last ones of KB 0.
    w.idle_to(1024);
    w.add("DCU_@.DST b=0x12\n" + bus + "PTU_@.IPI b=6\n" + filler(0x12));
    // KB 2 starts with a watch-7 message (shown: the stream's first records lie in KB 0); the
    // trace starts late, an interrupt service begins.
    w.idle_to(2048);
    w.add("WTU_MCX.WPS b=7\n" + filler(0x10) + "PTU_@.IPA b=0x80002000\n" + loop_increments(4) +
          "DCU_@.DST b=0x18\n" + loop_increments(3));
    // KB 3 starts with an increment that counts from the last one of KB 2; the interrupt service
    // ends.
    w.idle_to(3072);
    w.add(loop_increments(3) + "DCU_@.DST b=0x10\n" + loop_increments(2));
    // KB 4, the second block: a block-end marker leaves the rest of the 4 KB block undecoded,
    // KB 5 too.
    w.idle_to(4096);
    w.add("PTU_@.IPA b=0x80002000\n" + loop_increments(3) + filler(0x10) + "block_end\n");
    w.idle_to(5120);
    w.add("PTU_@.IPA b=0x80009990\nDCU_@.DST b=0x7F0\nWTU_MCX.WPS b=7\n" + loop_increments(2));
    // KB 8, the third block: the flow goes on; an end of trace (a gap, or the end in the suspend
    // mode) in the middle of the block.
    w.idle_to(8192);
    w.add(loop_increments(3) + filler(0x10) + "eot\n");
    w.idle_to(9216);
    w.add("PTU_@.IPA b=0x80009990\nDCU_@.DST b=0x7F0\n" + loop_increments(2));
    // KB 12, the fourth block: after the gap the flow starts again.
    w.idle_to(12288);
    w.add("PTU_@.IPA b=0x80002000\n" + loop_increments(3) + filler(0x10) + "WTU_MCX.WPS b=7\n" +
          bus);
    w.idle_to(13312);
    w.add(loop_increments(4) + "DCU_@.DST b=0x14\n" + loop_increments(2) + "eot\n");
    return w.bytes(16384);
}

// The QBRX container of generation 3 (the QV3Bx, whose CPU 0 is traced in stream 1), 8 blocks:
// CPU 0's stream in the first 22 frames of each block, the other stream in the other 9. The other
// stream holds data before its first start frame (in block 2) and restarts after a gap in block 5;
// CPU 0's stream ends with an end of trace in block 5.
std::vector<uint8_t> qbrx_stream(const std::string& unit) {
    constexpr uint8_t cpu_stream = 1, other_stream = 0;
    constexpr uint32_t cpu_frames = 22;
    constexpr uint32_t cpu_block = cpu_frames * 32;  // bytes of CPU 0's stream per block
    constexpr uint32_t blocks = 8;
    StreamWriter cpu(qv3bx_id, 0, unit);
    // A time stamp first, no watch-7 message among the stream's first records: the one that
    // starts block 3 is shown.
    cpu.add("TSU_MCX.TSR b=0x100\nDCU_@.DST b=0x10\nPTU_@.IPI b=6\n" + filler(0x10) +
            "DCU_@.DST b=0x12\n");
    cpu.idle_to(cpu_block);
    cpu.add("DCU_@.DST b=0x12\nPTU_@.IPI b=6\n" + filler(0x12));
    cpu.idle_to(2 * cpu_block);
    cpu.add(filler(0x10) + "PTU_@.IPA b=0x80002000\n" + loop_increments(3) + "DCU_@.DST b=0x11\n" +
            loop_increments(2));
    cpu.idle_to(3 * cpu_block);
    cpu.add("WTU_MCX.WPS b=7\n" + loop_increments(2) + "DCU_@.DST b=0x10\n" + loop_increments(2));
    // A time stamp of value 0 beyond the stream's first 20 records is shown.
    cpu.idle_to(4 * cpu_block);
    cpu.add("TSU_MCX.TSR b=0\n" + loop_increments(3) + filler(0x10) + "skip\n");
    cpu.idle_to(5 * cpu_block);
    cpu.add(loop_increments(2) + "eot\n");
    // After its end of trace the stream's frames are not decoded.
    cpu.idle_to(6 * cpu_block);
    cpu.add("PTU_@.IPA b=0x80009990\nDCU_@.DST b=0x7F0\n" + loop_increments(2));
    const std::vector<uint8_t> cpu_bytes = cpu.bytes(blocks * cpu_block);

    // The other stream: 6 frames of data before its start, 40 frames from its start frame, then 20
    // frames from a restart frame.
    StreamWriter junk(qv3bx_id, 0);
    while (junk.size() < 6 * 32 - 8) junk.add("WTU_MCX.WPS b=1\n");
    const std::vector<uint8_t> before = junk.bytes(6 * 32);
    StreamWriter other(qv3bx_id, 0);
    for (int i = 0; i < 8; ++i)
        other.add("time 40\nWTU_MCX.WPS b=5\nskip\nWTU_MCX.WPS b=" + std::to_string(i % 4) + "\n");
    const std::vector<uint8_t> started = other.bytes(40 * 32);
    StreamWriter after_gap(qv3bx_id, 0);
    after_gap.add("WTU_MCX.WPS b=6\ntime 9\nWTU_MCX.WPS b=7\n");
    const std::vector<uint8_t> restarted = after_gap.bytes(20 * 32);
    struct Frame {
        uint8_t state;
        const uint8_t* bytes;
    };
    std::vector<Frame> other_frames;
    for (uint32_t f = 0; f < 6; ++f)
        other_frames.push_back({zept::qbrx_state_data, before.data() + 32 * f});
    // The start frame is the first frame of the other stream in block 2.
    for (uint32_t f = 0; f < 40; ++f)
        other_frames.push_back(
            {f == 0 ? zept::qbrx_state_start : zept::qbrx_state_data, started.data() + 32 * f});
    for (uint32_t f = 0; f < 20; ++f)
        other_frames.push_back(
            {f == 0 ? zept::qbrx_state_restart : zept::qbrx_state_data, restarted.data() + 32 * f});
    // Blocks 0 and 1 carry 3 frames of the other stream each, the later ones 9.
    QbrxBuilder qb;
    size_t next = 0;
    for (uint32_t b = 0; b < blocks; ++b) {
        for (uint32_t f = 0; f < cpu_frames; ++f)
            qb.add_frame(cpu_stream,
                         b == 0 && f == 0 ? zept::qbrx_state_start : zept::qbrx_state_data,
                         cpu_bytes.data() + (b * cpu_frames + f) * 32, 32);
        for (uint32_t f = 0; f < (b < 2 ? 3u : 9u) && next < other_frames.size(); ++f, ++next)
            qb.add_frame(other_stream, other_frames[next].state, other_frames[next].bytes, 32);
        qb.close_block();
    }
    return qb.blocks(0x100);
}

std::string cut_name(const std::vector<size_t>& cuts) {
    std::string s = "cut at KB";
    for (size_t c : cuts) s += " " + std::to_string(c);
    return s;
}

struct StreamCase {
    const char* name;
    SampleSetup setup;
    zctrl_trace_data_format_et tdf;
    const char* unit;  // CPU 0's trace unit
};

SampleSetup with_mode(SampleSetup setup, uint32_t mode) {
    setup.recbuf_mode = mode;
    return setup;
}

std::vector<StreamCase> stream_cases() {
    SampleSetup k3g = k3g_setup();
    k3g.device_type = qv3bx_id;
    return {
        {"generation 1, gaps", with_mode(SampleSetup{}, ZCTRL_RECBUF_FIFO_IFTG), ZCTRL_TDF_TDR,
         "TCX"},
        {"generation 1, suspend when full", with_mode(SampleSetup{}, ZCTRL_RECBUF_FIFO_IFSD),
         ZCTRL_TDF_TDR, "TCX"},
        {"generation 2, gaps", with_mode(k2g_setup(), ZCTRL_RECBUF_FIFO_IFTG), ZCTRL_TDF_TDR,
         "TCZ"},
        {"generation 3 QBRX, gaps", with_mode(k3g, ZCTRL_RECBUF_FIFO_IFTG), ZCTRL_TDF_QBRX, "TCX"},
    };
}

TEST(ContinuousDecoding, MessagesDoNotDependOnWhereTheStreamIsCut) {
    ASSERT_ZEPT_OK(lib().lib_init(ZEPTDLIB_VERSION_MAJOR));
    for (const StreamCase& c : stream_cases()) {
        SCOPED_TRACE(c.name);
        const zeptl_zeptc_st record = config_record(c.setup);
        ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 100e6f));
        g_device_type = c.setup.device_type;
        lib().set_device_callback(ZCTRL_RCFD_DEVICE, &loop_code);
        const std::vector<uint8_t> bytes =
            c.tdf == ZCTRL_TDF_QBRX ? qbrx_stream(c.unit)
                                    : tdr_stream(c.setup.device_type, c.setup.spb, c.unit);
        const size_t kb = bytes.size() / 1024;

        const std::vector<Message> whole = decode_pieces(bytes, c.tdf, {});
        // The stream's rules are at work in the whole: the trace starts late and is reconstructed
        // over the loop, the data after a block end or an end of trace is skipped.
        ASSERT_GT(whole.size(), 30u);
        size_t starts = 0, loops = 0, junk = 0;
        for (const Message& m : whole) {
            const zeptdl_msg_st& r = m.record;
            if (r.msg_type != ZCTRL_MT_PTU) continue;
            starts += r.mt_ptu.start_of_trace;
            loops += r.mt_ptu.subtype == ZCTRL_MSTP_SEQUENCE &&
                     r.mt_ptu.mstp_sequence.last == loop_address + 4;
            junk += r.mt_ptu.mstp_sequence.first == junk_ip;
        }
        EXPECT_EQ(starts, 1u);
        EXPECT_GT(loops, 10u);
        EXPECT_EQ(junk, 0u);

        std::vector<std::vector<size_t>> splits;
        std::vector<size_t> every;
        for (size_t at = 1; at < kb; ++at) {
            splits.push_back({at});
            every.push_back(at);
        }
        splits.push_back(every);
        for (const std::vector<size_t>& cuts : splits) {
            SCOPED_TRACE(cut_name(cuts));
            const std::vector<Message> joined = decode_pieces(bytes, c.tdf, cuts);
            size_t i = 0;
            while (i < whole.size() && i < joined.size() && whole[i] == joined[i]) ++i;
            if (i < whole.size() || i < joined.size())
                ADD_FAILURE() << "message " << i << " of " << whole.size() << " (joined "
                              << joined.size()
                              << ")\n whole:  " << (i < whole.size() ? whole[i].text : "-")
                              << "\n joined: " << (i < joined.size() ? joined[i].text : "-");
        }
    }
}

// Where the whole stream's rules reach back into messages that an earlier call has delivered
// already (a trace start found through an IP of the earlier buffer; the depths of the earlier
// buffer's calls, which one flow message of the stream that cannot be reconstructed turns off),
// only the later buffer's messages can read as in the whole: those of the second of two 1 KB
// buffers must equal the whole's last messages.
struct TailCase {
    const char* name;
    const char* first;   // script of the first KB
    const char* second;  // script of the second KB
    size_t shown;        // messages of the second KB
    uint32_t recbuf_mode = ZCTRL_RECBUF_FIFO_IFTG;
    zctrl_time_et time_mode = ZCTRL_TIME_TICKS;
};

TEST(ContinuousDecoding, LaterBufferGoesOnWhereTheEarlierOneLeftOff) {
    const TailCase cases[] = {
        // The overrun hides the IP and the increment that follow it.
        {"FIFO overrun at the end of the first buffer",
         "PTU_TCX.IPA b=0x80002000\nPTU_TCX.IPI b=6\nfifo 12 count=2\n",
         "PTU_TCX.IPA b=0x80002000\nPTU_TCX.IPI b=6\nPTU_TCX.IPA b=0x80002000\nPTU_TCX.IPI b=6\n",
         2},
        // Only the first watch-7 message among the stream's first four records is the module's own.
        {"watch-7 messages among the stream's first records", "WTU_MCX.WPS b=7\n",
         "WTU_MCX.WPS b=7\nWTU_MCX.WPS b=3\n", 2},
        // The messages after a status word that reports an interrupt service carry it.
        {"interrupt service begun in the first buffer",
         "PTU_TCX.IPA b=0x80002000\nPTU_TCX.IPI b=6\nDCU_TCX.DST b=0x18\n",
         "PTU_TCX.IPI b=6\nPTU_TCX.IPI b=6\nDCU_TCX.DST b=0x10\nPTU_TCX.IPI b=6\n", 4},
        // Task-qualified time: the messages from a watch-6 message through the next watch-7 one
        // have times.
        {"task-qualified time switched on in the first buffer",
         "time 5\nWTU_MCX.WPS b=3\nWTU_MCX.WPS b=6\ntime 5\nWTU_MCX.WPS b=3\n",
         "time 5\nWTU_MCX.WPS b=3\ntime 5\nWTU_MCX.WPS b=7\ntime 5\nWTU_MCX.WPS b=3\n", 3,
         ZCTRL_RECBUF_FIFO_IFSD, ZCTRL_TIME_TASK_QUAL},
    };
    for (const TailCase& c : cases) {
        SCOPED_TRACE(c.name);
        SampleSetup setup = with_mode(SampleSetup{}, c.recbuf_mode);
        setup.time_mode = c.time_mode;
        const zeptl_zeptc_st record = config_record(setup);
        ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 100e6f));
        g_device_type = setup.device_type;
        lib().set_device_callback(ZCTRL_RCFD_DEVICE, &loop_code);
        StreamWriter w(setup.device_type, 0);
        w.add(c.first);
        w.idle_to(1024);
        w.add(c.second);
        const std::vector<uint8_t> bytes = w.bytes(2048);
        const std::vector<Message> whole = decode_pieces(bytes, ZCTRL_TDF_TDR, {});
        size_t second = 0;
        const std::vector<Message> joined = decode_pieces(bytes, ZCTRL_TDF_TDR, {1}, &second);
        ASSERT_EQ(second, c.shown);
        ASSERT_GE(whole.size(), c.shown);
        for (size_t i = 1; i <= c.shown; ++i)
            EXPECT_EQ(joined[joined.size() - i].text, whole[whole.size() - i].text)
                << i << " from the end";
    }
}

// Generation 3 shows one of the two streams' first time stamps when they carry the same value,
// and none with value 0, among the stream's first 20 records, also when those span two buffers.
TEST(ContinuousDecoding, FirstTimeStampsOfTheStreamSpanBuffers) {
    SampleSetup setup = with_mode(k3g_setup(), ZCTRL_RECBUF_FIFO_IFTG);
    setup.device_type = qv3bx_id;
    const zeptl_zeptc_st record = config_record(setup);
    ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 100e6f));
    StreamWriter first(qv3bx_id, 0), second(qv3bx_id, 0);
    first.add("TSU_MCX.TSR b=0x100\ntime 5\nWTU_MCX.WPS b=3\n");
    second.add("WTU_MCX.WPS b=2\nTSU_MCX.TSR b=0\nTSU_MCX.TSR b=0x100\ntime 5\nWTU_MCX.WPS b=3\n");
    const std::vector<uint8_t> a = first.bytes(32), b = second.bytes(64);
    QbrxBuilder qb;
    qb.add_frame(0, zept::qbrx_state_start, a.data(), 32);
    qb.close_block();
    qb.add_frame(1, zept::qbrx_state_start, b.data(), 32);
    qb.add_frame(1, zept::qbrx_state_data, b.data() + 32, 32);
    const std::vector<uint8_t> bytes = qb.blocks();
    ASSERT_EQ(bytes.size(), 2048u);

    const std::vector<Message> whole = decode_pieces(bytes, ZCTRL_TDF_QBRX, {});
    size_t stamps = 0;
    for (const Message& m : whole) stamps += m.record.msg_type == ZCTRL_MT_TIME;
    EXPECT_EQ(whole.size(), 4u);
    EXPECT_EQ(stamps, 1u);
    const std::vector<Message> joined = decode_pieces(bytes, ZCTRL_TDF_QBRX, {1});
    ASSERT_EQ(joined.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(joined[i].text, whole[i].text) << i;
}

}  // namespace
}  // namespace zept_dl_test
