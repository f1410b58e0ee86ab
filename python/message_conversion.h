// Conversions between the decoder's message and message-text records and the module's zeptdl_msg
// and zeptdl_msg_str objects.
#ifndef ZEPT_PY_MESSAGE_CONVERSION_H
#define ZEPT_PY_MESSAGE_CONVERSION_H

#include "message_types.h"
#include "text_config_types.h"
#include "zept_decoder.h"

namespace zept_py {

// Fills every attribute of `msg` from `record`, whatever the message kind: the header fields and
// each member from the union bytes it lies over (the members are side by side, not a union).
// Byte 13 and bytes 36-39 are not carried.
void fill_msg(const ::zeptdl_msg_st& record, zeptdl_msg& msg);

// The record of a reference message: the header (byte 13 as 0, the low 8 bits of msg_type), the
// data member without its address, then the program-trace member's subtype, flags and sequence
// words over it. Other members are not packed; bytes 36-39 are 0.
::zeptdl_msg_st pack_msg(const zeptdl_msg& msg);

// Fills `text` from `record`: the index and a UTF-8 copy of each of the 18 texts (a missing text
// becomes the empty string). The copies outlive the decoder's text buffers.
void fill_msg_str(const ::zeptdl_msg_str_st& record, zeptdl_msg_str& text);

}  // namespace zept_py

#endif  // ZEPT_PY_MESSAGE_CONVERSION_H
