// Everything a caller reads of the decoded trace through the exports: the message records, the
// texts of every message under every option and listing line, the error counters and the trace
// markers. For test programs that compile the exports in (zeptdl_exports.cpp) and compare the
// caller's view before and after something the library does on its own.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "zept_decoder.h"

namespace zept_dl_test {

struct CallerState {
    std::vector<std::string> messages;            // each record's bytes
    std::vector<std::vector<std::string>> texts;  // each message's texts, line by line
    std::vector<uint8_t> types;                   // each message's type
    std::string counters;
    std::string markers;

    bool operator==(const CallerState&) const = default;
};

inline std::string record_bytes(const void* p, size_t n) {
    return std::string(static_cast<const char*>(p), n);
}

// The texts of one zeptdl_get_msg_str call, with the line count and every field ("<null>" for
// none).
inline std::string joined_texts(const zeptdl_msg_str_st& s, unsigned lines) {
    const char* fields[] = {s.time_a,        s.time_r,  s.ticks,        s.opoint,      s.origin,
                            s.operation,     s.addr,    s.data,         s.trace_state, s.symbol,
                            s.symbol_offset, s.comment, s.stream_state, s.cft,         s.tdr_msg,
                            s.tdr_addr,      s.tdr_len, s.tdr_msg_head};
    std::string text = std::to_string(s.index) + "|" + std::to_string(lines);
    for (const char* f : fields) text += std::string("|") + (f != nullptr ? f : "<null>");
    return text;
}

inline CallerState caller_state() {
    CallerState s;
    const int count = zeptdl_get_num_msg();
    for (int i = 0; i < count; ++i) {
        zeptdl_msg_st m;
        std::memset(&m, 0, sizeof m);
        zeptdl_get_msg(i, &m);
        s.messages.push_back(record_bytes(&m, sizeof m));
        zeptdl_msg_str_st t;
        std::memset(&t, 0, sizeof t);
        s.types.push_back(m.msg_type);
        std::vector<std::string>& texts = s.texts.emplace_back();
        const unsigned lines = zeptdl_get_msg_str(&m, ZEPTDL_MSO_BSCMAT, 0, &t);
        texts.push_back(joined_texts(t, lines));
        texts.push_back(joined_texts(t, zeptdl_get_msg_str(&m, ZEPTDL_MSO_BS, 0, &t)));
        for (unsigned line = 0; line < lines; ++line)
            texts.push_back(joined_texts(t, zeptdl_get_msg_str(&m, ZEPTDL_MSO_BSCAT, line, &t)));
    }
    s.counters = record_bytes(zeptdl_get_error_counter(), sizeof(zeptdl_error_counter_st));
    s.markers = record_bytes(zeptdl_get_trace_marker(), sizeof(zeptdl_trace_marker_st));
    return s;
}

}  // namespace zept_dl_test
