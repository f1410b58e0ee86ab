// Fuzz target of continuous decoding through the decoder library: a recording of one of five
// set-ups (generation 1 with gaps or suspending, generation 2 with gaps, generation 3 with six and
// with two CPU blocks) reaches zeptdl_decode in a continuous mode in pieces of 1 to 4 KB, each
// call's messages and texts are read; then the whole recording is decoded in one call. Each
// buffer continues the stream of the earlier ones: carried records, block positions and stream
// states must never lead a read or write outside the library's arrays.
//
// Input: set-up (u8), cut seed (u8), then the recording (TDR bytes, or QBRX blocks on generation
// 3), padded with zero bytes to whole KB.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "zept_configurator.h"
#include "zept_decoder.h"

namespace {

struct Setup {
    uint32_t device;
    uint32_t recbuf_mode;
    zctrl_trace_data_format_et tdf;
};

constexpr Setup setups[] = {
    {0x001E9083, ZCTRL_RECBUF_FIFO_IFTG, ZCTRL_TDF_TDR},
    {0x001E9083, ZCTRL_RECBUF_FIFO_IFSD, ZCTRL_TDF_TDR},
    {0x00205083, ZCTRL_RECBUF_FIFO_IFTG, ZCTRL_TDF_TDR},
    {0x0022B083, ZCTRL_RECBUF_FIFO_IFTG, ZCTRL_TDF_QBRX},
    {0x00226083, ZCTRL_RECBUF_FIFO_IFTG, ZCTRL_TDF_QBRX},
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

// Reads every message of the last call with its record and its texts.
void read_messages() {
    const int count = zeptdl_get_num_msg();
    zept::fuzz::check(count >= 0 && zeptdl_get_trace_marker()->num_msg == count,
                      "message count out of step");
    zeptdl_msg_st m;
    zeptdl_msg_str_st texts;
    for (int i = 0; i < count; ++i) {
        zept::fuzz::check(zeptdl_get_msg(i, &m) == i, "a message is missing");
        zeptdl_get_msg_str(&m, ZEPTDL_MSO_BSCMAT, 0, &texts);
    }
    zept::fuzz::check(zeptdl_get_msg(count, &m) == -1, "a message beyond the count");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zept::fuzz::Input in(data, size);
    const Setup& setup = setups[in.byte() % setup_count];
    const zeptl_zeptc_st& record = records()[&setup - setups];
    zept::fuzz::Choices cuts(in.byte());
    if (in.rest_size() > 16 * 1024 || record.num_reg == 0) return 0;
    std::vector<uint8_t> recording(in.rest(), in.rest() + in.rest_size());
    recording.resize((recording.size() + 1023) / 1024 * 1024);
    const unsigned kb = static_cast<unsigned>(recording.size() / 1024);
    if (zeptdl_set_zeptconfig(&record, 100e6f) != ZEPTL_RET_SUCCESS) return 0;

    zeptdl_clear();
    for (unsigned at = 0; at < kb;) {
        const unsigned piece = std::min(kb - at, 1 + cuts.below(4));
        const zeptl_return_et rc =
            zeptdl_decode(recording.data() + at * 1024, piece, setup.tdf, ZEPTDL_DM_CONT);
        zept::fuzz::check(rc == ZEPTL_RET_SUCCESS || rc == ZEPTL_RET_TRACE_DECODING_ERRORS,
                          "a continuous decoding returned a code it never returns");
        read_messages();
        at += piece;
    }
    zeptdl_clear();
    zeptdl_decode(recording.data(), kb, setup.tdf, ZEPTDL_DM_CONT);
    read_messages();
    return 0;
}
