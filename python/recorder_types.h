// The recorder's records as Python value types: the connection description with its texts as
// QString, the capability and trace-state records with the C layout.
#ifndef ZEPT_PY_RECORDER_TYPES_H
#define ZEPT_PY_RECORDER_TYPES_H

#include <QString>

#include <cstddef>
#include <cstdint>

#include "zept_recorder_obx.h"

// The character type of the multi-core debug API's texts.
typedef char mcd_char_t;

namespace zept_py {

struct mcd_core_con_info {
    QString host;
    uint32_t server_port = 0;
    QString server_key;
    QString system_key;
    QString device_key;
    QString system;
    QString system_instance;
    QString acc_hw;
    uint32_t device_type = 0;
    QString device;
    uint32_t device_id = 0;
    QString core;
    uint32_t core_type = 0;
    uint32_t core_id = 0;
};

struct zeptrl_cplty_st {
    zeptrl_cplty_et cplty{};
    uint32_t bandwidth_kb = 0;
    uint32_t trace_buf_kb = 0;
};

struct zeptrl_trace_state_st {
    uint32_t trace_size_kb = 0;
    uint32_t recording_time_ms = 0;
    uint32_t num_trace_gaps = 0;
};

static_assert(sizeof(zept_py::zeptrl_cplty_st) == sizeof(::zeptrl_cplty_st) &&
                  offsetof(zept_py::zeptrl_cplty_st, bandwidth_kb) ==
                      offsetof(::zeptrl_cplty_st, bandwidth_kb) &&
                  offsetof(zept_py::zeptrl_cplty_st, trace_buf_kb) ==
                      offsetof(::zeptrl_cplty_st, trace_buf_kb),
              "zeptrl_cplty_st lies as in the C record");
static_assert(sizeof(zept_py::zeptrl_trace_state_st) == sizeof(::zeptrl_trace_state_st) &&
                  offsetof(zept_py::zeptrl_trace_state_st, recording_time_ms) ==
                      offsetof(::zeptrl_trace_state_st, recording_time_ms) &&
                  offsetof(zept_py::zeptrl_trace_state_st, num_trace_gaps) ==
                      offsetof(::zeptrl_trace_state_st, num_trace_gaps),
              "zeptrl_trace_state_st lies as in the C record");

}  // namespace zept_py

#endif  // ZEPT_PY_RECORDER_TYPES_H
