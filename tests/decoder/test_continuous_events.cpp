// A recording decoded in continuous calls, with other calls between its buffers and before its
// first one: an ELF load or a re-run of post-processing between two buffers leaves the recording
// going on as without it, and the first buffer of a recording starts afresh whatever the library
// did before (a single decoding, a trace-file load, another configuration), exactly as in a
// freshly loaded library.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config_model/config_object/zeptc_format.h"
#include "continuous_streams.h"
#include "decoder_library.h"
#include "library_samples.h"
#include "tests/program_image/elf_fixture.h"
#include "tools/trace_encoder/qbrx_encoder.h"

namespace zept_dl_test {
namespace {

using zept::test::QbrxBuilder;

// What a caller reads after one call: the return code, every message with its texts, the error
// counters and the trace markers.
std::string read_call(DecoderLib& dl, zeptl_return_et rc) {
    std::ostringstream s;
    s << "rc=" << std::hex << rc << std::dec;
    const int n = dl.get_num_msg();
    s << " messages=" << n << "\n";
    for (int i = 0; i < n; ++i) {
        zeptdl_msg_st m;
        std::memset(&m, 0, sizeof m);
        EXPECT_EQ(dl.get_msg(i, &m), i);
        s << describe(dl, m) << "\n";
    }
    const zeptdl_error_counter_st* e = dl.get_error_counter();
    s << "counters " << e->sum_of_all << " " << e->wced << " " << e->eiaa << " " << e->eitm << " "
      << e->edem << " " << e->etfo << " " << e->etfop << " " << e->ecthg << "\n";
    const zeptdl_trace_marker_st* t = dl.get_trace_marker();
    s << "markers " << t->num_msg << " " << t->mi_trigger_trace << " " << t->mi_all_zept_start
      << " " << t->mi_all_zept_end << "\n";
    return s.str();
}

// A recording of two buffers of 1 KB and its configuration.
struct Recording {
    SampleSetup setup;
    zctrl_trace_data_format_et tdf;
    std::vector<uint8_t> bytes;  // 2 KB
};

SampleSetup gap_mode(SampleSetup setup) {
    setup.recbuf_mode = ZCTRL_RECBUF_FIFO_IFTG;
    return setup;
}

// Generation 1: a message cut at the seam, compressed writes whose reference lies in the first
// buffer, and times that go on over the seam.
Recording generation1_recording() {
    Recording r{gap_mode(SampleSetup{}), ZCTRL_TDF_TDR, {}};
    StreamWriter w(r.setup.device_type, 0);
    w.add(
        "TSU_MCX.TSR b=1000\ntime 2\nPTU_TCX.IPA b=0x80002000\ntime 1\nPTU_TCX.IPI b=6\n"
        "time 4\nDTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x1234 size=2\n");
    w.idle_to(1021);
    w.add(
        "time 3\nPTU_TCX.IPA b=0x80002000\ntime 3\nPTU_TCX.IPI b=6\n"
        "time 5\nDTU_SPB.DTWc a=0x3FF b=0xF0000014 d=0x1235 size=2\n"
        "time 3\nPTU_TCX.IPI b=4\ntime 3\nPTU_TCX.IPI b=6\n"
        "time 5\nDTU_SPB.DTWc a=0x3FF b=0xF0000018 d=0x1236 size=2\n"
        "time 3\nPTU_TCX.IPA b=0x80002000\ntime 3\nPTU_TCX.IPI b=6\n");
    r.bytes = w.bytes(2048);
    return r;
}

// Generation 3: stream 0 ends in the first block; the second block holds data of stream 0 after
// its end of trace, which is not decoded, and the start of stream 1.
Recording generation3_recording() {
    SampleSetup setup = gap_mode(k3g_setup());
    setup.device_type = qv3bx_id;
    Recording r{setup, ZCTRL_TDF_QBRX, {}};
    StreamWriter s0(qv3bx_id, 0), after(qv3bx_id, 0), s1(qv3bx_id, 0);
    s0.add("TSU_MCX.TSR b=0x100\ntime 5\nWTU_MCX.WPS b=3\ntime 5\nWTU_MCX.WPS b=1\neot\n");
    for (int i = 0; i < 6; ++i) after.add("time 2\nWTU_MCX.WPS b=2\nWTU_MCX.WPS b=4\n");
    // Stream 1's first time stamp repeats stream 0's: it is hidden (the stream's first records
    // lie in both buffers).
    s1.add("TSU_MCX.TSR b=0x100\ntime 5\nWTU_MCX.WPS b=1\ntime 5\nWTU_MCX.WPS b=2\n");
    const std::vector<uint8_t> a = s0.bytes(32), b = after.bytes(64), c = s1.bytes(32);
    QbrxBuilder qb;
    qb.add_frame(0, zept::qbrx_state_start, a.data(), 32);
    qb.close_block();
    qb.add_frame(0, zept::qbrx_state_data, b.data(), 32);
    qb.add_frame(0, zept::qbrx_state_data, b.data() + 32, 32);
    qb.add_frame(1, zept::qbrx_state_start, c.data(), 32);
    r.bytes = qb.blocks();
    return r;
}

// Code of the traced loop as an ELF file (the same as the device's), with its function.
const std::string& loop_elf() {
    static zept::test::TempDir dir;
    static const std::string path = [] {
        std::string s =
            ".section .text,\"ax\"\n.byte 0,0,0,0,0x3C,0xFE\n.fill 0x3A,1,0\n"
            ".section .data,\"aw\"\n.fill 0x20,1,0\n";
        s += zept::test::symbol_line("loop", "function", 0x80002000, 0x40);
        s += zept::test::symbol_line("io_word", "object", 0xF0000010, 0x10);
        return zept::test::build_elf(dir, "loop", {s},
                                     zept::test::two_segment_script(0x80002000, 0xF0000010));
    }();
    return path;
}

void configure(DecoderLib& dl, const SampleSetup& setup) {
    const zeptl_zeptc_st record = config_record(setup);
    ASSERT_EQ(dl.set_zeptconfig(&record, 100e6f), ZEPTL_RET_SUCCESS);
    g_device_type = setup.device_type;
    dl.set_device_callback(ZCTRL_RCFD_DEVICE, &loop_code);
}

std::string decode_buffer(DecoderLib& dl, const Recording& r, size_t kb) {
    return read_call(dl, dl.decode(r.bytes.data() + kb * 1024, 1, r.tdf, ZEPTDL_DM_CONT));
}

struct BetweenCase {
    const char* name;
    // Called between the two buffers; returns what the caller reads after it ("" when the call
    // decodes nothing).
    std::function<std::string()> event;
    // Called before the recording of the comparison (the event's effect without the event).
    std::function<void()> before_comparison;
};

TEST(ContinuousEvents, EventsBetweenTwoBuffersLeaveTheRecordingGoingOn) {
    ASSERT_FALSE(loop_elf().empty());
    const BetweenCase cases[] = {
        {"ELF load (as if loaded before the recording)",
         [] { return read_call(lib(), lib().elf_file_load(loop_elf().c_str(), 0)); },
         [] { ASSERT_ZEPT_OK(lib().elf_file_load(loop_elf().c_str(), 0)); }},
        {"post-processing switched off and on again",
         [] {
             lib().decode(nullptr, 0, as<zctrl_trace_data_format_et>(0x80),
                          as<zeptdl_decoding_mode_et>(240));
             return read_call(lib(), lib().decode(nullptr, 0, as<zctrl_trace_data_format_et>(0x80),
                                                  ZEPTDL_DM_SINGLE));
         },
         [] {}},
        {"post-processing switched off",
         [] {
             lib().decode(nullptr, 0, as<zctrl_trace_data_format_et>(0x80),
                          as<zeptdl_decoding_mode_et>(240));
             return std::string();
         },
         [] {}},
    };
    for (const Recording& r : {generation1_recording(), generation3_recording()}) {
        SCOPED_TRACE(r.tdf == ZCTRL_TDF_TDR ? "generation 1" : "generation 3");
        for (const BetweenCase& c : cases) {
            SCOPED_TRACE(c.name);
            lib().elf_file_unload_all();
            configure(lib(), r.setup);
            c.before_comparison();
            lib().clear();
            const std::string first = decode_buffer(lib(), r, 0);
            const std::string second = decode_buffer(lib(), r, 1);

            lib().elf_file_unload_all();
            configure(lib(), r.setup);
            lib().clear();
            decode_buffer(lib(), r, 0);
            const std::string after_event = c.event();
            if (!after_event.empty()) {
                EXPECT_EQ(after_event, first);
            }
            EXPECT_EQ(decode_buffer(lib(), r, 1), second);
        }
    }
    lib().elf_file_unload_all();
}

// The recording that follows the events: an instruction address, a write and an increment, then
// more of the loop and a compressed write in the second buffer.
Recording later_recording() {
    Recording r{gap_mode(SampleSetup{}), ZCTRL_TDF_TDR, {}};
    StreamWriter w(r.setup.device_type, 0);
    w.add(
        "time 3\nPTU_TCX.IPA b=0x80002000\ntime 2\n"
        "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x1234 size=2\ntime 2\nPTU_TCX.IPI b=6\n");
    w.idle_to(1024);
    w.add("time 3\nPTU_TCX.IPI b=6\ntime 2\nDTU_SPB.DTWc a=0x3FF b=0xF0000014 d=0x1235 size=2\n");
    r.bytes = w.bytes(2048);
    return r;
}

// What the recording gives: both buffers read after their calls.
std::string record(DecoderLib& dl, const Recording& r) {
    configure(dl, r.setup);
    return decode_buffer(dl, r, 0) + decode_buffer(dl, r, 1);
}

struct BeforeCase {
    const char* name;
    std::function<void(DecoderLib&)> event;
};

std::string sample_file() {
    const std::string path = scratch_file("before_recording.zept");
    zept::test::ZeptSample s;
    s.script =
        "time 7\nPTU_TCX.IPA b=0x80002000\ntime 9\nfifo 12 count=2\ntime 4\n"
        "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x77 size=1\ntime 100\nPTU_TCX.IPI b=6\neot\n";
    write_sample(path, SampleSetup{}, s);
    return path;
}

TEST(ContinuousEvents, FirstBufferOfARecordingStartsAsInAFreshLibrary) {
    const Recording later = later_recording();
    // A buffer that ends inside a message, with errors, in the recording's own configuration.
    StreamWriter cut(qv1fx_id, 0);
    cut.add(
        "time 11\nPTU_TCX.IPA b=0x80004000\ntime 3\nfifo 12 count=1\n"
        "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x99 size=2\n");
    cut.idle_to(1022);
    cut.add("PTU_TCX.IPA b=0x80002222\n");
    const std::vector<uint8_t> cut_bytes = cut.bytes(2048);
    const std::string file = sample_file();
    const SampleSetup recording_setup = later.setup;

    const BeforeCase cases[] = {
        {"single decoding that ends inside a message",
         [&](DecoderLib& dl) {
             configure(dl, recording_setup);
             dl.decode(cut_bytes.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
         }},
        {"single decoding without post-processing",
         [&](DecoderLib& dl) {
             configure(dl, recording_setup);
             dl.decode(cut_bytes.data(), 1, ZCTRL_TDF_TDR, as<zeptdl_decoding_mode_et>(240));
         }},
        {"trace-file load", [&](DecoderLib& dl) { dl.zept_file_load(file.c_str()); }},
        {"another device's configuration and a single decoding of it",
         [&](DecoderLib& dl) {
             configure(dl, k2g_setup());
             dl.decode(cut_bytes.data(), 2, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
         }},
        {"a recording's buffer, then a single decoding",
         [&](DecoderLib& dl) {
             configure(dl, recording_setup);
             dl.decode(cut_bytes.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_CONT);
             dl.decode(cut_bytes.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
         }},
    };

    // A copy of the library under another path loads with state of its own: a fresh library.
    const std::string copy = scratch_file("fresh_libzept_decoder.so");
    std::filesystem::copy_file(ZEPT_DECODER_LIB, copy,
                               std::filesystem::copy_options::overwrite_existing);
    DecoderLib fresh = open_decoder_library(copy.c_str());
    ASSERT_NE(fresh.handle, nullptr) << dlerror();
    ASSERT_NE(fresh.decode, nullptr);
    const std::string expected = record(fresh, later);
    dlclose(fresh.handle);
    ASSERT_NE(expected.find("messages=3"), std::string::npos) << expected;

    for (const BeforeCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.event(lib());
        EXPECT_EQ(record(lib(), later), expected);
    }
    std::remove(file.c_str());
}

// A recording whose second buffer holds the trace module's reset trigger, whose action is to
// trigger the trace: its watch message names the trigger, and the trace markers point to it.
Recording reset_trigger_recording(bool k3g) {
    SampleSetup setup = gap_mode(k3g ? k3g_setup() : SampleSetup{});
    setup.reset_trigger = ZCTRL_TGACT_TRACE_REC;
    Recording r{setup, k3g ? ZCTRL_TDF_QBRX : ZCTRL_TDF_TDR, {}};
    if (!k3g) {
        StreamWriter w(setup.device_type, 0);
        w.add("TSU_MCX.TSR b=1000\ntime 2\nPTU_TCX.IPA b=0x80002000\ntime 1\nPTU_TCX.IPI b=6\n");
        w.idle_to(1024);
        w.add("time 3\nWTU_SPB.WPS b=2\ntime 3\nPTU_TCX.IPI b=6\n");
        r.bytes = w.bytes(2048);
        return r;
    }
    StreamWriter first(setup.device_type, 0), second(setup.device_type, 0);
    first.add("TSU_MCX.TSR b=0x100\ntime 5\nWTU_MCX.WPS b=3\n");
    second.add("time 5\nWTU_TCX.WPS b=5\ntime 5\nWTU_MCX.WPS b=1\n");
    const std::vector<uint8_t> a = first.bytes(32), b = second.bytes(32);
    QbrxBuilder qb;
    qb.add_frame(0, zept::qbrx_state_start, a.data(), 32);
    qb.close_block();
    qb.add_frame(0, zept::qbrx_state_data, b.data(), 32);
    r.bytes = qb.blocks();
    return r;
}

// A configuration applied while messages are decoded (the same record, the same .zeptc file, or
// another device's record) changes neither those messages (records, texts, trace markers) nor the
// rest of the recording: they read the configuration they were set up with, and the recording's
// next buffer is checked and read by the recording's own buffer mode, also when the configuration
// applied has no FIFO mode.
TEST(ContinuousEvents, ConfigurationAppliedMeanwhileKeepsTheDecoding) {
    for (const bool k3g : {false, true}) {
        const Recording r = reset_trigger_recording(k3g);
        SCOPED_TRACE(k3g ? "generation 3" : "generation 1");
        const std::string zeptc = scratch_file("reset_trigger.zeptc");
        {
            std::FILE* f = std::fopen(zeptc.c_str(), "w");
            ASSERT_NE(f, nullptr);
            zept::write_zeptc(f, *make_config(r.setup), "test", ZEPTL_CRSV_HOT);
            std::fclose(f);
        }
        const zeptl_zeptc_st same = config_record(r.setup);
        const zeptl_zeptc_st other = config_record(gap_mode(k3g ? SampleSetup{} : k2g_setup()));
        // Records whose buffer is no FIFO mode, for which a recording could not start: another
        // generation's device stopping when full, and the recording's device with a circular
        // buffer of 1 KB (the size of a buffer of the recording).
        const zeptl_zeptc_st stop_full = config_record(k3g ? SampleSetup{} : k3g_setup());
        SampleSetup circular_setup = r.setup;
        circular_setup.recbuf_mode = ZCTRL_RECBUF_CIRCULAR;
        circular_setup.size_kb = 1;
        const zeptl_zeptc_st circular = config_record(circular_setup);
        struct Event {
            const char* name;
            std::function<zeptl_return_et()> apply;
        };
        const Event events[] = {
            {"the same record", [&] { return lib().set_zeptconfig(&same, 100e6f); }},
            {"the same .zeptc file", [&] { return lib().set_zeptconfig_with_file(zeptc.c_str()); }},
            {"another device's record", [&] { return lib().set_zeptconfig(&other, 100e6f); }},
            {"another device's record that stops when full",
             [&] { return lib().set_zeptconfig(&stop_full, 100e6f); }},
            {"a record with a circular buffer of 1 KB",
             [&] { return lib().set_zeptconfig(&circular, 100e6f); }},
        };
        lib().elf_file_unload_all();
        ASSERT_EQ(lib().set_zeptconfig(&same, 100e6f), ZEPTL_RET_SUCCESS);
        lib().clear();
        const std::string first = decode_buffer(lib(), r, 0);
        const std::string second = decode_buffer(lib(), r, 1);
        // The trigger is found in the second buffer: its watch message names the reset trigger and
        // is the trace trigger.
        EXPECT_GE(lib().get_trace_marker()->mi_trigger_trace, 0) << second;
        EXPECT_NE(second.find("operation=Trig RESET"), std::string::npos) << second;
        ASSERT_EQ(lib().set_zeptconfig(&same, 100e6f), ZEPTL_RET_SUCCESS);
        lib().decode(r.bytes.data(), 2, r.tdf, ZEPTDL_DM_SINGLE);
        EXPECT_GE(lib().get_trace_marker()->mi_trigger_trace, 0);
        const std::string whole = read_call(lib(), ZEPTL_RET_SUCCESS);
        EXPECT_NE(whole.find("operation=Trig RESET"), std::string::npos) << whole;
        for (const Event& e : events) {
            SCOPED_TRACE(e.name);
            ASSERT_EQ(lib().set_zeptconfig(&same, 100e6f), ZEPTL_RET_SUCCESS);
            lib().clear();
            EXPECT_EQ(decode_buffer(lib(), r, 0), first);
            ASSERT_EQ(e.apply(), ZEPTL_RET_SUCCESS);
            EXPECT_EQ(decode_buffer(lib(), r, 1), second);

            ASSERT_EQ(lib().set_zeptconfig(&same, 100e6f), ZEPTL_RET_SUCCESS);
            lib().decode(r.bytes.data(), 2, r.tdf, ZEPTDL_DM_SINGLE);
            ASSERT_EQ(e.apply(), ZEPTL_RET_SUCCESS);
            EXPECT_EQ(read_call(lib(), ZEPTL_RET_SUCCESS), whole);
        }
        std::remove(zeptc.c_str());
    }
}

}  // namespace
}  // namespace zept_dl_test
