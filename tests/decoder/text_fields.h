// The text fields of a message's text record by their names, for tests that check some of them.
#pragma once

#include <cstring>
#include <string>
#include <utility>

#include "zept_decoder.h"

namespace zept::test {

// Field `name` of `s`: "<null>" for a null text, "<no such field>" for a name that is none.
inline std::string text_field(const zeptdl_msg_str_st& s, const char* name) {
    const std::pair<const char*, const char*> fields[] = {{"time_a", s.time_a},
                                                          {"time_r", s.time_r},
                                                          {"ticks", s.ticks},
                                                          {"opoint", s.opoint},
                                                          {"origin", s.origin},
                                                          {"operation", s.operation},
                                                          {"addr", s.addr},
                                                          {"data", s.data},
                                                          {"trace_state", s.trace_state},
                                                          {"symbol", s.symbol},
                                                          {"symbol_offset", s.symbol_offset},
                                                          {"comment", s.comment},
                                                          {"stream_state", s.stream_state},
                                                          {"cft", s.cft},
                                                          {"tdr_msg", s.tdr_msg},
                                                          {"tdr_addr", s.tdr_addr},
                                                          {"tdr_len", s.tdr_len},
                                                          {"tdr_msg_head", s.tdr_msg_head}};
    for (const auto& [field, text] : fields) {
        if (std::strcmp(field, name) == 0) return text != nullptr ? text : "<null>";
    }
    return "<no such field>";
}

}  // namespace zept::test
