// The message that triggered recording in a recording decoded in continuous calls: wherever the
// caller cuts the recording, the calls from the one that decodes the trigger on show their times
// relative to it as one call over the whole recording does, the trigger marker names it in its own
// call only, and a later watch of a recording trigger is no trigger. The configuration comes from
// zept_configurator as a caller makes it (a FIFO buffer, the debug-system suspend trigger starting
// the recording, a saved .zeptc file).
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "configurator_calls.h"
#include "continuous_streams.h"
#include "decoder_library.h"
#include "library_samples.h"
#include "tools/trace_encoder/qbrx_encoder.h"
#include "zept_configurator.h"

namespace zept_dl_test {
namespace {

using zept::test::QbrxBuilder;

// The watch of the trace module that the debug-system suspend trigger fires, on every generation.
constexpr int suspend_watch = 4;

// Applies the device's configuration of the recording to the decoder: CPU 0 traced, a FIFO buffer
// that records gaps, tick time stamps, recording triggered by the debug-system suspend; saved by
// zept_configurator as a .zeptc file and read by the decoder.
void configure_recording(uint32_t device) {
    ConfiguratorLib& c = configurator();
    ASSERT_NE(c.handle, nullptr) << dlerror();
    ASSERT_EQ(c.init(device), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(c.setup_opoint(ZCTRL_OPOINT_CPU0), ZEPTL_RET_SUCCESS);
    zctrl_recbuf_ctrl_st recbuf{};
    ASSERT_EQ(c.get_recbuf(&recbuf), ZEPTL_RET_SUCCESS);
    recbuf.zctrl_recbuf = ZCTRL_RECBUF_FIFO_IFTG;
    ASSERT_EQ(c.set_recbuf(&recbuf), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(c.set_mcx_time(ZCTRL_TIME_TICKS), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(c.set_tg(ZEPTCL_TGT_KRAB_SUS, nullptr, ZCTRL_TGACT_TRACE_REC), ZEPTL_RET_SUCCESS);
    const std::string path = scratch_file("recording_trigger.zeptc");
    ASSERT_EQ(c.save_zeptc_file(ZEPTL_CRSV_HOT, path.c_str()), ZEPTL_RET_SUCCESS);
    ASSERT_ZEPT_OK(lib().set_zeptconfig_with_file(path.c_str()));
    std::remove(path.c_str());
}

// Where the stream holds the message that triggers recording, in units of the bytes one buffer
// of 1 KB carries (1024 bytes of TDR, the 992 stream bytes of a QBRX block).
struct Layout {
    const char* name;
    std::vector<std::string> parts;  // scripts; each after the first starts at its unit
    bool before_time_stamp = false;  // the trigger comes before the first time stamp
};

bool six_blocks(uint32_t device) {
    return device == qv3fx_id || device == qv3gx_id || device == qv3fx_a_id;
}

const char* const watches = "time 3\nWTU_MCX.WPS b=1\ntime 2\nWTU_MCX.WPS b=2\n";
const std::string trigger = "time 7\nWTU_MCX.WPS b=" + std::to_string(suspend_watch) + "\n";

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The stream's parts: after a time stamp, watches to fill units; the trigger placed in each
// layout's way. A part fills less than a unit; the next part starts at the next unit.
std::vector<Layout> layouts(uint32_t unit) {
    // Watch pairs that fill most of a unit (a pair takes at most 12 bytes on every generation).
    const int pairs = static_cast<int>(unit / 12) - 4;
    const std::string full = repeat(watches, pairs);
    const std::string half = repeat(watches, pairs / 2);
    const std::string start = "TSU_MCX.TSR b=130000\n";
    return {
        {"trigger in the middle of the second buffer",
         {start + full, half + trigger + half, full, full}},
        {"trigger first in the third buffer", {start + full, full, trigger + full, full}},
        {"trigger last in the second buffer", {start + full, full + trigger, full, full}},
        {"trigger twice, in the second and third buffer",
         {start + full, half + trigger + half, half + trigger + half, full}},
        {"trigger at the first message", {trigger + start + full, full, full, full}, true},
        {"trigger right after the first time stamp", {start + trigger + full, full, full, full}},
    };
}

// The recording's bytes for the device: its parts each from the next unit on, as TDR bytes or
// as QBRX blocks of stream 0.
std::vector<uint8_t> recording_bytes(uint32_t device, zctrl_trace_data_format_et tdf,
                                     const Layout& layout) {
    const uint32_t unit =
        tdf == ZCTRL_TDF_QBRX ? zept::qbrx_frames_per_block * zept::qbrx_frame_size : 1024;
    StreamWriter w(device, 0);
    for (size_t p = 0; p < layout.parts.size(); ++p) {
        w.idle_to(static_cast<uint32_t>(p) * unit);
        w.add(layout.parts[p]);
    }
    const uint32_t size = static_cast<uint32_t>(layout.parts.size()) * unit;
    std::vector<uint8_t> stream = w.bytes(size);
    EXPECT_EQ(stream.size(), size) << "a part overfills its unit";
    if (tdf == ZCTRL_TDF_TDR) return stream;
    QbrxBuilder qb;
    qb.add_stream_frames(0, stream.data(), stream.size(), zept::qbrx_state_start);
    return qb.blocks();
}

// What one call returned: its messages and the trigger marker.
struct Call {
    std::vector<Message> messages;
    int32_t trigger = -1;
};

Call read_call() {
    Call call;
    for (const zeptdl_msg_st& m : messages()) call.messages.push_back({m, describe(lib(), m)});
    const zeptdl_trace_marker_st* markers = lib().get_trace_marker();
    call.trigger = markers->mi_trigger_trace;
    EXPECT_EQ(markers->num_msg, static_cast<int32_t>(call.messages.size()));
    return call;
}

// The recording decoded in continuous calls cut before each KB of `cuts`; with `rerun` each call
// is followed by the re-run request without and with post-processing, whose messages are read.
std::vector<Call> decode_cut(const std::vector<uint8_t>& bytes, zctrl_trace_data_format_et tdf,
                             const std::vector<unsigned>& cuts, bool rerun = false) {
    lib().clear();
    std::vector<Call> calls;
    std::vector<unsigned> ends = cuts;
    ends.push_back(static_cast<unsigned>(bytes.size() / 1024));
    unsigned from = 0;
    for (const unsigned to : ends) {
        const zeptl_return_et rc =
            lib().decode(bytes.data() + size_t{from} * 1024, to - from, tdf, ZEPTDL_DM_CONT);
        EXPECT_EQ(rc, ZEPTL_RET_SUCCESS) << error_text();
        if (rerun) {
            EXPECT_EQ(lib().decode(nullptr, 0, ZCTRL_TDF_KEEP, ZEPTDL_DM_SINGLE_RAW),
                      ZEPTL_RET_SUCCESS);
            EXPECT_EQ(lib().decode(nullptr, 0, ZCTRL_TDF_KEEP, ZEPTDL_DM_SINGLE),
                      ZEPTL_RET_SUCCESS);
        }
        calls.push_back(read_call());
        from = to;
    }
    return calls;
}

std::string cuts_text(const std::vector<unsigned>& cuts) {
    std::string s = "cut before KB";
    for (const unsigned c : cuts) s += " " + std::to_string(c);
    return cuts.empty() ? "one continuous call" : s;
}

struct DeviceCase {
    uint32_t device;
    zctrl_trace_data_format_et tdf;
};

// Every device whose trace module records into a FIFO, one of each kind of module: generations 1
// and 2 (TDR; on generation 2 the full module and both reduced ones, without bus observation
// blocks), generation 3 with two, four and six CPU observation blocks (QBRX; the six-block devices
// order their output by time).
const DeviceCase device_cases[] = {
    {qv1fx_id, ZCTRL_TDF_TDR},     {qv2fx_id, ZCTRL_TDF_TDR},  {qv2bx_id, ZCTRL_TDF_TDR},
    {qv2ax_ext_id, ZCTRL_TDF_TDR}, {qv3fx_id, ZCTRL_TDF_QBRX}, {qv3gx_id, ZCTRL_TDF_QBRX},
    {qv3fx_a_id, ZCTRL_TDF_QBRX},  {qv3ex_id, ZCTRL_TDF_QBRX}, {qv3bx_id, ZCTRL_TDF_QBRX},
};
constexpr int device_case_count = static_cast<int>(std::size(device_cases));

// Every message of a recording cut anywhere (before, at and right after the trigger, in every
// buffer) reads as in one single decoding of the whole recording: the same records and texts,
// time_r counted from the trigger once it was decoded; the trigger marker of each call names the
// trigger in the call that returns it and is -1 in the others. Only the calls before the trigger's
// cannot count from it: they count from 0, as one call over those bytes alone does.
TEST(ContinuousTrigger, TimesCountFromTheTriggerWhereverTheRecordingIsCut) {
    const std::vector<std::vector<unsigned>> cut_sets = {{}, {1}, {2}, {3}, {1, 2, 3}, {2, 3}};
    int rows = 0;
    for (const DeviceCase& d : device_cases) {
        configure_recording(d.device);
        const uint32_t unit =
            d.tdf == ZCTRL_TDF_QBRX ? zept::qbrx_frames_per_block * zept::qbrx_frame_size : 1024;
        for (const Layout& layout : layouts(unit)) {
            const std::vector<uint8_t> bytes = recording_bytes(d.device, d.tdf, layout);
            ASSERT_EQ(lib().decode(bytes.data(), static_cast<unsigned>(bytes.size() / 1024), d.tdf,
                                   ZEPTDL_DM_SINGLE),
                      ZEPTL_RET_SUCCESS)
                << error_text();
            const Call single = read_call();
            // The trigger is among the messages, with a time to count from, on every layout but
            // one: the six-block devices hide the records before the first time stamp.
            if (single.trigger < 0) {
                EXPECT_TRUE(layout.before_time_stamp && six_blocks(d.device))
                    << "device " << d.device << ", " << layout.name;
            } else {
                ASSERT_GE(single.messages[static_cast<size_t>(single.trigger)].record.time_r, 0);
            }
            for (const std::vector<unsigned>& cuts : cut_sets) {
                ++rows;
                const std::string row = "device " + std::to_string(d.device) + ", " + layout.name +
                                        ", " + cuts_text(cuts);
                const std::vector<Call> calls = decode_cut(bytes, d.tdf, cuts);
                std::vector<Message> joined;
                bool same = true;
                // Where the trigger lies: each call's marker names it only in that call.
                size_t before = 0;
                bool trigger_seen = false;
                for (const Call& call : calls) {
                    const int64_t at =
                        static_cast<int64_t>(single.trigger) - static_cast<int64_t>(before);
                    const bool here = at >= 0 && at < static_cast<int64_t>(call.messages.size());
                    EXPECT_EQ(call.trigger, here ? static_cast<int32_t>(at) : -1) << row;
                    same = same && call.trigger == (here ? static_cast<int32_t>(at) : -1);
                    trigger_seen = trigger_seen || here;
                    for (const Message& m : call.messages) {
                        // Before the trigger's call the times count from 0: the record's own
                        // time_r then gives the text.
                        if (!trigger_seen) {
                            const std::string own = m.record.time_r < 0
                                                        ? std::string()
                                                        : std::to_string(m.record.time_r);
                            EXPECT_NE(m.text.find("time_r=" + own + " |"), std::string::npos)
                                << row << ": " << m.text;
                        }
                    }
                    before += call.messages.size();
                    joined.insert(joined.end(), call.messages.begin(), call.messages.end());
                }
                ASSERT_EQ(joined.size(), single.messages.size()) << row;
                // From the trigger's call on every message reads as in the single decoding.
                size_t first_compared = 0;
                for (const Call& call : calls) {
                    if (single.trigger < 0 ||
                        first_compared + call.messages.size() > static_cast<size_t>(single.trigger))
                        break;
                    first_compared += call.messages.size();
                }
                for (size_t i = first_compared; i < joined.size(); ++i) {
                    if (joined[i].text != single.messages[i].text) {
                        ADD_FAILURE()
                            << row << ": message " << i << "\n  cut:    " << joined[i].text
                            << "\n  single: " << single.messages[i].text;
                        same = false;
                        break;
                    }
                }
                EXPECT_TRUE(same) << "row failed: " << row;
            }
        }
    }
    EXPECT_EQ(rows, device_case_count * 6 * 6);
}

// The watch that the suspend trigger fires reads as that trigger, on every device: named by the
// trigger, flagged as the message that triggered the recording and given by the trigger marker;
// every other message is no trigger.
TEST(ContinuousTrigger, TheSuspendWatchReadsAsTheRecordingTrigger) {
    for (const DeviceCase& d : device_cases) {
        const std::string row = "device " + std::to_string(d.device);
        configure_recording(d.device);
        const uint32_t unit =
            d.tdf == ZCTRL_TDF_QBRX ? zept::qbrx_frames_per_block * zept::qbrx_frame_size : 1024;
        const Layout layout = layouts(unit)[0];  // the trigger in the middle of the second buffer
        const std::vector<uint8_t> bytes = recording_bytes(d.device, d.tdf, layout);
        ASSERT_EQ(lib().decode(bytes.data(), static_cast<unsigned>(bytes.size() / 1024), d.tdf,
                               ZEPTDL_DM_SINGLE),
                  ZEPTL_RET_SUCCESS)
            << row << ": " << error_text();
        const Call single = read_call();
        int triggers = 0;
        for (size_t i = 0; i < single.messages.size(); ++i) {
            const zeptdl_msg_st& m = single.messages[i].record;
            if (m.msg_type != ZCTRL_MT_WATCH || m.mt_watch.trigger_trace == 0) continue;
            ++triggers;
            EXPECT_EQ(single.trigger, static_cast<int32_t>(i)) << row;
            EXPECT_NE(single.messages[i].text.find("Trig KRAB Suspend"), std::string::npos)
                << row << ": " << single.messages[i].text;
        }
        EXPECT_EQ(triggers, 1) << row;
        EXPECT_GE(single.trigger, 0) << row;
    }
}

// Re-running post-processing after any buffer (without it, then with it again) leaves that buffer's
// messages and trigger marker, and the rest of the recording, as without the re-runs: the buffer
// that holds the trigger finds it again, the later ones count from it.
TEST(ContinuousTrigger, ReRunsBetweenBuffersKeepTheTrigger) {
    for (const DeviceCase& d :
         {DeviceCase{qv1fx_id, ZCTRL_TDF_TDR}, DeviceCase{qv3fx_id, ZCTRL_TDF_QBRX}}) {
        configure_recording(d.device);
        const uint32_t unit =
            d.tdf == ZCTRL_TDF_QBRX ? zept::qbrx_frames_per_block * zept::qbrx_frame_size : 1024;
        const Layout layout = layouts(unit)[3];  // a trigger, and another one later
        const std::vector<uint8_t> bytes = recording_bytes(d.device, d.tdf, layout);
        const std::vector<Call> plain = decode_cut(bytes, d.tdf, {1, 2, 3});
        const std::vector<Call> rerun = decode_cut(bytes, d.tdf, {1, 2, 3}, true);
        ASSERT_EQ(rerun.size(), plain.size());
        for (size_t c = 0; c < plain.size(); ++c) {
            SCOPED_TRACE("device " + std::to_string(d.device) + ", call " + std::to_string(c));
            EXPECT_EQ(rerun[c].trigger, plain[c].trigger);
            ASSERT_EQ(rerun[c].messages.size(), plain[c].messages.size());
            for (size_t i = 0; i < plain[c].messages.size(); ++i)
                EXPECT_EQ(rerun[c].messages[i].text, plain[c].messages[i].text) << i;
        }
        EXPECT_GE(plain[1].trigger, 0);  // the trigger lies in the second buffer
    }
}

}  // namespace
}  // namespace zept_dl_test
