// Fuzz target of the .zept trace-file loader: the input is written as a file and loaded through
// zeptdl_zept_file_load of the decoder library (header and configuration, symbols and code
// sections, the data section in any form, its decoding); then every message is read, the
// post-processing is switched off and on again over the kept messages, and the symbol and
// instruction queries run over the file's symbols and code.
//
// Input: the file's bytes.
#include <cstring>

#include "fuzz_support.h"
#include "zept_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zept;
    if (size > 1024 * 1024) return 0;
    if (!fuzz::write_scratch_file(data, size)) return 0;
    const zeptl_return_et rc = zeptdl_zept_file_load(fuzz::scratch_file().c_str());
    const char* text = zeptdl_get_error();
    if (rc == ZEPTL_RET_SUCCESS)
        fuzz::check(text == nullptr, "a successful load left an error text");
    else if (rc == ZEPTL_RET_TRACE_DECODING_ERRORS || rc == ZEPTL_RET_ERROR_TRACE_FILE)
        fuzz::check(text != nullptr, "a failed load left no error text");
    else
        fuzz::finding("the load returned a code it never returns");

    const int count = zeptdl_get_num_msg();
    fuzz::check(count >= 0, "negative message count");
    if (rc == ZEPTL_RET_ERROR_TRACE_FILE && text != nullptr && std::strncmp(text, "FATAL", 5) != 0)
        fuzz::check(count == 0, "a failed load kept messages");
    zeptdl_msg_st m;
    for (int i = 0; i < count; ++i)
        fuzz::check(zeptdl_get_msg(i, &m) == i && m.index == static_cast<uint32_t>(i),
                    "a message is missing");
    fuzz::check(zeptdl_get_msg(count, &m) == -1, "a message beyond the count");
    if (count > 0) {
        zeptdl_get_msg(count / 2, &m);
        zeptdl_get_next_msg(&m, &m);
        zeptdl_get_msg(count / 2, &m);
        zeptdl_get_previous_msg(&m, &m);
    }
    const zeptdl_error_counter_st* c = zeptdl_get_error_counter();
    fuzz::check(
        c->sum_of_all == c->wced + c->eiaa + c->eitm + c->edem + c->etfo + c->etfop + c->ecthg,
        "the counters do not add up");
    fuzz::check(zeptdl_get_trace_marker()->num_msg == count, "trace markers out of step");

    // The re-run request over the kept raw messages: off, then on gives the same count back.
    zeptdl_decode(nullptr, 0, static_cast<zctrl_trace_data_format_et>(0x80),
                  static_cast<zeptdl_decoding_mode_et>(240));
    zeptdl_decode(nullptr, 0, static_cast<zctrl_trace_data_format_et>(0x80), ZEPTDL_DM_SINGLE);
    fuzz::check(zeptdl_get_num_msg() == count,
                "switching post-processing off and on changed the messages");

    const char* name = nullptr;
    unsigned start = 0, length = 0, instr = 0;
    zeptdl_get_code_symbol(192, 0x80000100, &name, &start, &length);
    zeptdl_get_data_symbol(192, 0x70000000, &name, &start, &length);
    zeptdl_get_code_symbol_addr(192, "main", &start, &length);
    zeptdl_get_instr(192, 0x80000100, &instr, &length, &name);
    return 0;
}
