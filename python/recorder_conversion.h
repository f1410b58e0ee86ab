// Conversions between the recorder library's connection description record and the module's
// mcd_core_con_info.
#ifndef ZEPT_PY_RECORDER_CONVERSION_H
#define ZEPT_PY_RECORDER_CONVERSION_H

#include "recorder_types.h"
#include "zept_recorder_obx.h"

namespace zept_py {

// The name of the first text of `info` that does not fit its 64-byte field (more than 63
// characters as Latin-1 text); null when all fit. A text cut to fit would name another host, key
// or core, so callers refuse such a description.
const char* core_con_info_too_long(const mcd_core_con_info& info);

// The C record of `info`: zero bytes, then each text as Latin-1 text (a character outside Latin-1
// becomes '?', a null text the empty text) with its zero byte, and the five numbers. A text longer
// than 63 characters is cut there; callers refuse such descriptions first (core_con_info_too_long).
::mcd_core_con_info_st pack_core_con_info(const mcd_core_con_info& info);

// Replaces all 14 members of `info` from `record`: each text from its bytes up to the first zero
// byte (at most the field's 64), read as UTF-8, and the five numbers.
void fill_core_con_info(const ::mcd_core_con_info_st& record, mcd_core_con_info& info);

}  // namespace zept_py

#endif  // ZEPT_PY_RECORDER_CONVERSION_H
