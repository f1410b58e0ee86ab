// The decoder's small records and the version record of the three libraries as Python value
// types. zeptdl_msg_st and zeptdl_msg_str_st carry a raw C record without attributes.
#ifndef ZEPT_PY_DECODER_RECORDS_H
#define ZEPT_PY_DECODER_RECORDS_H

#include <QString>

#include <cstdint>

#include "zept_decoder.h"

namespace zept_py {

struct zeptdl_error_counter {
    uint32_t sum_of_all = 0;
    uint32_t wced = 0;
    uint32_t eiaa = 0;
    uint32_t eitm = 0;
    uint32_t edem = 0;
    uint32_t etfo = 0;
    uint32_t etfop = 0;
    uint32_t ecthg = 0;
};

struct zeptdl_trace_marker {
    int32_t num_msg = 0;
    int32_t mi_trigger_trace = 0;
    int32_t mi_all_zept_start = 0;
    int32_t mi_all_zept_end = 0;
    QString reserved;
};

struct zeptl_version_struct {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint16_t build = 0;
};

// The version twice: as its three parts in bytes 0-3 and as one word in bytes 4-7.
struct zeptl_version {
    zeptl_version_struct v;
    uint32_t version32 = 0;
};

// A raw decoded-message record.
struct zeptdl_msg_st {
    alignas(8) uint8_t raw[40] = {};
};

// A raw message-text record; its text pointers are never followed.
struct zeptdl_msg_str_st {
    alignas(8) uint8_t raw[152] = {};
};

static_assert(sizeof(zept_py::zeptl_version) == 8, "zeptl_version is 8 bytes");
static_assert(sizeof(zept_py::zeptl_version_struct) == sizeof(::zeptl_version_st),
              "version struct");
static_assert(sizeof(zept_py::zeptdl_msg_st) == sizeof(::zeptdl_msg_st), "raw message record");
static_assert(sizeof(zept_py::zeptdl_msg_str_st) == sizeof(::zeptdl_msg_str_st), "raw text record");

}  // namespace zept_py

#endif  // ZEPT_PY_DECODER_RECORDS_H
