// Message texts and configuration records as Python value types.
#ifndef ZEPT_PY_TEXT_CONFIG_TYPES_H
#define ZEPT_PY_TEXT_CONFIG_TYPES_H

#include <QString>

#include <cstdint>
#include <vector>

#include "zept_types.h"

namespace zept_py {

struct zeptdl_msg_str {
    uint32_t index = 0;
    QString time_a;
    QString time_r;
    QString ticks;
    QString opoint;
    QString origin;
    QString operation;
    QString addr;
    QString data;
    QString trace_state;
    QString symbol;
    QString symbol_offset;
    QString comment;
    QString stream_state;
    QString cft;
    QString tdr_msg;
    QString tdr_addr;
    QString tdr_len;
    QString tdr_msg_head;
};

struct zeptl_zeptc_hdr {
    uint8_t zeptc_hdr_type = 0;
    uint32_t zept_device = 0;
    uint32_t device_type = 0;
    uint32_t crsv = 0;
    uint32_t num_reg = 0;
    uint32_t vsi = 0;
};

// A configuration record: the header, and the register words that only the configurator fills
// (no attribute; empty in a new object, exactly 3000 words after a fill).
struct zeptl_zeptc {
    zeptl_zeptc_hdr hdr;
    std::vector<uint32_t> words;
};

// An opaque four-byte version record.
struct zeptl_version_st {
    uint8_t raw[4] = {};
};

}  // namespace zept_py

#endif  // ZEPT_PY_TEXT_CONFIG_TYPES_H
