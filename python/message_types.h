// One decoded message as Python value types: the message with its kind-specific members side by
// side (not a union), each filled from the same record bytes.
#ifndef ZEPT_PY_MESSAGE_TYPES_H
#define ZEPT_PY_MESSAGE_TYPES_H

#include <cstdint>

// The 8-bit observation point of a message record (values of zctrl_opoint_et).
typedef uint8_t zctrl_opoint_et8;

namespace zept_py {

struct mt_time_cl {
    uint64_t time = 0;
    uint8_t is_tsa = 0;
};

struct mt_status_cl {
    uint32_t value = 0;
    uint32_t value_last = 0;
    uint8_t value_last_valid = 0;
};

struct mt_watch_cl {
    uint32_t watchpoints = 0;
    uint8_t trigger_trace = 0;
    uint8_t ifsd = 0;
};

struct mt_counter_cl {
    uint64_t value = 0;
    uint32_t index = 0;
};

struct mt_data_cl {
    uint64_t data = 0;
    uint32_t addr = 0;
    uint32_t sideband = 0;
    uint8_t r_not_w = 0;
    uint8_t num_bytes = 0;
    uint8_t addr_valid = 0;
    uint8_t sideband_valid = 0;
};

struct mstp_sequence_cl {
    uint32_t first = 0;
    uint32_t last = 0;
};

struct mstp_cft_call_cl {
    uint32_t source = 0;
    uint32_t target = 0;
};

struct mstp_cft_ret_cl {
    uint32_t source = 0;
    uint32_t target = 0;
};

struct mstp_cft_sample_cl {
    uint32_t sample = 0;
};

struct mt_ptu_cl {
    uint8_t subtype = 0;
    uint8_t start_of_trace = 0;
    uint8_t end_of_trace = 0;
    mstp_sequence_cl mstp_sequence;
    mstp_cft_call_cl mstp_cft_call;
    mstp_cft_ret_cl mstp_cft_ret;
    mstp_cft_sample_cl mstp_cft_sample;
};

struct zeptdl_msg {
    int64_t time_r = 0;
    uint32_t index = 0;
    zctrl_opoint_et8 opoint = 0;
    int msg_type = 0;
    uint8_t res_dbg = 0;
    mt_time_cl mt_time;
    mt_status_cl mt_status;
    mt_watch_cl mt_watch;
    mt_counter_cl mt_counter;
    mt_data_cl mt_data;
    mt_ptu_cl mt_ptu;
};

}  // namespace zept_py

#endif  // ZEPT_PY_MESSAGE_TYPES_H
