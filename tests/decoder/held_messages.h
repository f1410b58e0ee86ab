// What a caller of the decoder library reads of the messages it holds, as one digest: with which
// a test tells that a call left the messages, their texts, the error counters and the trace
// markers as they were, or made them as another road makes them.
#pragma once

#include <cstring>

#include "decoder_library.h"
#include "tools/fnv_digest.h"

namespace zept_dl_test {

// The messages held now: their records, with `texts` every text of every listing line, and the
// error counters and trace markers.
inline uint64_t held_digest(bool texts, const DecoderLib& dl = lib()) {
    zept_tools::Digest d;
    const int count = dl.get_num_msg();
    d.record(count);
    for (int i = 0; i < count; ++i) {
        zeptdl_msg_st m;
        std::memset(&m, 0, sizeof m);
        d.record(dl.get_msg(i, &m));
        d.record(m);
        if (!texts) continue;
        zeptdl_msg_str_st s;
        std::memset(&s, 0, sizeof s);
        const unsigned lines =
            dl.get_msg_str(&m, as<zeptdl_msg_str_option_et>(ZEPTDL_MSO_BSCMAT), 0, &s);
        d.record(lines);
        for (unsigned line = 0; line < lines && line < 64; ++line) {
            if (line > 0)
                dl.get_msg_str(&m, as<zeptdl_msg_str_option_et>(ZEPTDL_MSO_BSCMAT), line, &s);
            for (const char* t :
                 {s.time_a, s.time_r, s.ticks, s.opoint, s.origin, s.operation, s.addr, s.data,
                  s.trace_state, s.symbol, s.symbol_offset, s.comment, s.stream_state, s.cft,
                  s.tdr_msg, s.tdr_addr, s.tdr_len, s.tdr_msg_head})
                d.text(t);
        }
    }
    d.record(*dl.get_error_counter());
    d.record(*dl.get_trace_marker());
    return d.value;
}

// True when the library holds no message, as after zeptdl_clear: no count, no record, the trace
// markers reset.
inline bool holds_nothing() {
    zeptdl_msg_st m;
    std::memset(&m, 0, sizeof m);
    const zeptdl_trace_marker_st* markers = lib().get_trace_marker();
    return lib().get_num_msg() == 0 && lib().get_msg(0, &m) == -1 && markers->num_msg == 0 &&
           markers->mi_trigger_trace == -1 && markers->mi_all_zept_start == -1 &&
           markers->mi_all_zept_end == -1;
}

}  // namespace zept_dl_test
