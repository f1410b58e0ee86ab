// Fuzz target of continuous decoding through the decoder library: a recording of one of five
// set-ups (generation 1 with gaps or suspending, generation 2 with gaps, generation 3 with six and
// with two CPU blocks) reaches zeptdl_decode in a continuous mode in pieces of 1 to 4 KB, each
// call's messages and texts are read; then the whole recording is decoded in one call. Each
// buffer continues the stream of the earlier ones: carried records, block positions and stream
// states must never lead a read or write outside the library's arrays.
//
// The recording is decoded twice: once alone, once with other calls between its buffers, chosen
// by the cut seed: a re-run of post-processing (switched off, or off and on again), the
// configuration set again, a single decoding of the piece, a trace-file load of it, or
// zeptdl_clear. A re-run leaves the recording going on: the re-run with post-processing gives the
// last call's messages again, and every later call gives what it gave alone, until a call that
// ends the recording (a single decoding, a file load, clear) or changes its configuration object.
//
// Input: set-up (u8), cut seed (u8), then the recording (TDR bytes, or QBRX blocks on generation
// 3), padded with zero bytes to whole KB.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "zept_configurator.h"
#include "zept_decoder.h"

namespace {

struct Setup {
    uint32_t device;
    const char* zept_device;  // the trace file's name of the trace module
    uint32_t recbuf_mode;
    zctrl_trace_data_format_et tdf;
};

constexpr Setup setups[] = {
    {0x001E9083, "QV1XX_ED", ZCTRL_RECBUF_FIFO_IFTG, ZCTRL_TDF_TDR},
    {0x001E9083, "QV1XX_ED", ZCTRL_RECBUF_FIFO_IFSD, ZCTRL_TDF_TDR},
    {0x00205083, "QV2XX_ED", ZCTRL_RECBUF_FIFO_IFTG, ZCTRL_TDF_TDR},
    {0x0022B083, "QV3XX", ZCTRL_RECBUF_FIFO_IFTG, ZCTRL_TDF_QBRX},
    {0x00226083, "QV3XX", ZCTRL_RECBUF_FIFO_IFTG, ZCTRL_TDF_QBRX},
};
constexpr std::size_t setup_count = sizeof setups / sizeof setups[0];

// The configuration records of the set-ups, made once with the configurator library: program
// trace of CPU 0 in flow mode, the SPB where the device has it, tick time stamps, the FIFO mode.
const std::vector<zeptl_zeptc_st>& records() {
    static const std::vector<zeptl_zeptc_st> all = [] {
        std::vector<zeptl_zeptc_st> out(setup_count);
        for (std::size_t i = 0; i < setup_count; ++i) {
            std::memset(&out[i], 0, sizeof out[i]);
            if (zeptcl_init(setups[i].device) != ZEPTL_RET_SUCCESS) continue;
            zeptcl_setup_opoint(ZCTRL_OPOINT_CPU0);
            zeptcl_setup_opoint(ZCTRL_OPOINT_SPB);
            zctrl_recbuf_ctrl_st recbuf;
            std::memset(&recbuf, 0, sizeof recbuf);
            zeptcl_get_recbuf(&recbuf);
            recbuf.zctrl_recbuf = setups[i].recbuf_mode;
            zeptcl_set_recbuf(&recbuf);
            zeptcl_set_mcx_time(ZCTRL_TIME_TICKS);
            const zeptl_zeptc_st* record = nullptr;
            if (zeptcl_get_zeptconfig(ZEPTL_CRSV_NO_FRILLS, &record, nullptr) ==
                    ZEPTL_RET_SUCCESS &&
                record != nullptr)
                out[i] = *record;
        }
        return out;
    }();
    return all;
}

// Reads every message of the last call with its record and its texts; returns a digest of them
// and the error counters.
uint64_t read_messages() {
    uint64_t digest = 0xcbf29ce484222325ull;
    const auto add = [&digest](const void* p, std::size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (std::size_t i = 0; i < n; ++i) digest = (digest ^ b[i]) * 0x100000001b3ull;
    };
    const int count = zeptdl_get_num_msg();
    zept::fuzz::check(count >= 0 && zeptdl_get_trace_marker()->num_msg == count,
                      "message count out of step");
    zeptdl_msg_st m;
    zeptdl_msg_str_st texts;
    for (int i = 0; i < count; ++i) {
        zept::fuzz::check(zeptdl_get_msg(i, &m) == i, "a message is missing");
        add(&m, sizeof m);
        zeptdl_get_msg_str(&m, ZEPTDL_MSO_BSCMAT, 0, &texts);
        for (const char* t : {texts.time_r, texts.operation, texts.addr, texts.data, texts.symbol,
                              texts.comment, texts.trace_state}) {
            if (t != nullptr) add(t, std::strlen(t) + 1);
        }
    }
    zept::fuzz::check(zeptdl_get_msg(count, &m) == -1, "a message beyond the count");
    const zeptdl_error_counter_st* e = zeptdl_get_error_counter();
    add(e, sizeof *e);
    return digest;
}

// Writes the piece as a .zept trace file of the set-up's configuration; false when it cannot.
bool write_trace_file(const Setup& setup, const zeptl_zeptc_st& record, const uint8_t* data,
                      std::size_t size) {
    std::string text = std::string("ZeptDevice=") + setup.zept_device + "\n";
    char line[64];
    std::snprintf(line, sizeof line, "ZeptDeviceUsed=0x%08X\n\nSTART_OF_ZEPT_CONFIG\n",
                  static_cast<unsigned>(setup.device));
    text += line;
    for (uint32_t i = 0; i < record.num_reg && record.vsi + i < ZEPTL_ZEPTC_NUM_WORDS; ++i) {
        std::snprintf(line, sizeof line, "%8.8X %8.8X\n", static_cast<unsigned>(record.reg_data[i]),
                      static_cast<unsigned>(record.reg_data[record.vsi + i]));
        text += line;
    }
    text += setup.tdf == ZCTRL_TDF_QBRX ? "\nSTART_OF_QBRX\n" : "\nSTART_OF_TDR\n";
    text.append(reinterpret_cast<const char*>(data), size);
    return zept::fuzz::write_scratch_file(reinterpret_cast<const uint8_t*>(text.data()),
                                          text.size());
}

// The calls between two buffers of the recording.
enum class Event { none, rerun_off, rerun_off_on, configure, single, file_load, clear };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zept::fuzz::Input in(data, size);
    const Setup& setup = setups[in.byte() % setup_count];
    const zeptl_zeptc_st& record = records()[&setup - setups];
    const uint8_t seed = in.byte();
    if (in.rest_size() > 16 * 1024 || record.num_reg == 0) return 0;
    std::vector<uint8_t> recording(in.rest(), in.rest() + in.rest_size());
    recording.resize((recording.size() + 1023) / 1024 * 1024);
    const unsigned kb = static_cast<unsigned>(recording.size() / 1024);
    const auto keep = static_cast<zctrl_trace_data_format_et>(0x80);
    const auto raw_mode = static_cast<zeptdl_decoding_mode_et>(240);

    // The pieces and the calls after each, the same for both decodings.
    zept::fuzz::Choices cuts(seed);
    std::vector<unsigned> pieces;
    std::vector<Event> events;
    for (unsigned at = 0; at < kb;) {
        pieces.push_back(std::min(kb - at, 1 + cuts.below(4)));
        const uint32_t e = cuts.below(16);
        events.push_back(e < 7 ? static_cast<Event>(e) : Event::none);
        at += pieces.back();
    }

    std::vector<uint64_t> alone, alone_calls;
    for (int pass = 0; pass < 2; ++pass) {
        if (zeptdl_set_zeptconfig(&record, 100e6f) != ZEPTL_RET_SUCCESS) return 0;
        zeptdl_clear();
        bool compared = pass == 1;  // later calls give what they gave alone
        unsigned at = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const zeptl_return_et rc =
                zeptdl_decode(recording.data() + at * 1024, pieces[i], setup.tdf, ZEPTDL_DM_CONT);
            zept::fuzz::check(rc == ZEPTL_RET_SUCCESS || rc == ZEPTL_RET_TRACE_DECODING_ERRORS,
                              "a continuous decoding returned a code it never returns");
            // The return code with the digest (a re-run request reports no fatal text when the
            // call kept no raw messages, so re-runs are compared by their messages only).
            const uint64_t digest = read_messages();
            const uint64_t call = digest ^ (uint64_t{static_cast<uint32_t>(rc)} << 32);
            if (pass == 0) {
                alone.push_back(digest);
                alone_calls.push_back(call);
            }
            if (compared)
                zept::fuzz::check(call == alone_calls[i],
                                  "a call between buffers changed a later one");
            if (pass == 1) {
                switch (events[i]) {
                    case Event::none: break;
                    case Event::rerun_off:
                        zeptdl_decode(nullptr, 0, keep, raw_mode);
                        read_messages();
                        break;
                    case Event::rerun_off_on: {
                        zeptdl_decode(nullptr, 0, keep, raw_mode);
                        read_messages();
                        zeptdl_decode(nullptr, 0, keep, ZEPTDL_DM_SINGLE);
                        const uint64_t rerun = read_messages();
                        if (compared)
                            zept::fuzz::check(rerun == alone[i], "a re-run changed the messages");
                        break;
                    }
                    case Event::configure:
                        zeptdl_set_zeptconfig(&record, 100e6f);
                        compared = false;
                        break;
                    case Event::single:
                        zeptdl_decode(recording.data() + at * 1024, pieces[i], setup.tdf,
                                      ZEPTDL_DM_SINGLE);
                        read_messages();
                        compared = false;
                        break;
                    case Event::file_load:
                        if (write_trace_file(setup, record, recording.data() + at * 1024,
                                             pieces[i] * 1024u)) {
                            zeptdl_zept_file_load(zept::fuzz::scratch_file().c_str());
                            read_messages();
                        }
                        zeptdl_set_zeptconfig(&record, 100e6f);
                        compared = false;
                        break;
                    case Event::clear:
                        zeptdl_clear();
                        compared = false;
                        break;
                }
            }
            at += pieces[i];
        }
    }
    zeptdl_clear();
    zeptdl_decode(recording.data(), kb, setup.tdf, ZEPTDL_DM_CONT);
    read_messages();
    return 0;
}
