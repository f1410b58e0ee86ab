// The re-run request and the raw decoding mode as a C caller writes them from zept_decoder.h: this
// file is compiled as C11 and calls the shared object's export by its name.
#include <stddef.h>

#include "zept_decoder.h"

zeptl_return_et c_rerun_request(int post_processing) {
    return zeptdl_decode(NULL, 0, ZCTRL_TDF_KEEP,
                         post_processing ? ZEPTDL_DM_SINGLE : ZEPTDL_DM_SINGLE_RAW);
}

zeptl_return_et c_decode_raw(const unsigned char* trace_data, unsigned int trace_size_kb,
                             zctrl_trace_data_format_et tdf) {
    return zeptdl_decode(trace_data, trace_size_kb, tdf, ZEPTDL_DM_SINGLE_RAW);
}
