// C interface of zept_recorder_obx: connects to a device through the device access server,
// writes a configuration into it and records trace into a caller's buffer, a FIFO or a .zept
// trace file. Plain C, usable from C11 and C++; the shared types are in zept_types.h.
//
// All library state is process-wide; no function is reentrant. Every pointer the library returns
// points into storage the library owns: the caller never frees it, and it stays valid until the
// next call that rewrites it.
#ifndef ZEPT_RECORDER_OBX_H
#define ZEPT_RECORDER_OBX_H

#include "zept_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// State of a recording; as the stop limits of a recording each field is the value at which the
// recording ends, 0 meaning no limit.
typedef struct zeptrl_trace_state_st {
    uint32_t trace_size_kb;      // trace recorded, in KB
    uint32_t recording_time_ms;  // time since the recording started
    uint32_t num_trace_gaps;     // gaps of a continuous recording
} zeptrl_trace_state_st;
ZEPT_STATIC_ASSERT(sizeof(zeptrl_trace_state_st) == 12, "zeptrl_trace_state_st is 12 bytes");
ZEPT_STATIC_ASSERT(offsetof(zeptrl_trace_state_st, recording_time_ms) == 4,
                   "zeptrl_trace_state_st.recording_time_ms");
ZEPT_STATIC_ASSERT(offsetof(zeptrl_trace_state_st, num_trace_gaps) == 8,
                   "zeptrl_trace_state_st.num_trace_gaps");

// Recording capability of the connected device.
typedef struct zeptrl_cplty_st {
    uint32_t cplty;         // zeptrl_cplty_et
    uint32_t bandwidth_kb;  // bandwidth of the connection for continuous trace; 0 when impossible
    uint32_t trace_buf_kb;  // size of the device's trace buffer in KB; 0 when it has none
} zeptrl_cplty_st;
ZEPT_STATIC_ASSERT(sizeof(zeptrl_cplty_st) == 12, "zeptrl_cplty_st is 12 bytes");
ZEPT_STATIC_ASSERT(offsetof(zeptrl_cplty_st, bandwidth_kb) == 4, "zeptrl_cplty_st.bandwidth_kb");
ZEPT_STATIC_ASSERT(offsetof(zeptrl_cplty_st, trace_buf_kb) == 8, "zeptrl_cplty_st.trace_buf_kb");

// Size of each text field of mcd_core_con_info_st, terminating zero included.
#define MCD_CON_INFO_TEXT_LEN 64

// Core connection description of the multi-core debug (MCD) API: which access server, system,
// device and core to connect to, or which one is connected. Every text is zero-terminated inside
// its field (at most 63 characters).
typedef struct mcd_core_con_info_st {
    char host[MCD_CON_INFO_TEXT_LEN];             // host of the access server
    uint32_t server_port;                         // 0: choose the server by name
    char server_key[MCD_CON_INFO_TEXT_LEN];
    char system_key[MCD_CON_INFO_TEXT_LEN];
    char device_key[MCD_CON_INFO_TEXT_LEN];
    char system[MCD_CON_INFO_TEXT_LEN];
    char system_instance[MCD_CON_INFO_TEXT_LEN];
    char acc_hw[MCD_CON_INFO_TEXT_LEN];           // access hardware (debug probe); empty: any
    uint32_t device_type;                         // JTAG id; 0: any
    char device[MCD_CON_INFO_TEXT_LEN];           // device name
    uint32_t device_id;
    char core[MCD_CON_INFO_TEXT_LEN];
    uint32_t core_type;
    uint32_t core_id;
} mcd_core_con_info_st;
ZEPT_STATIC_ASSERT(sizeof(mcd_core_con_info_st) == 596, "mcd_core_con_info_st is 596 bytes");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, server_port) == 64, "mcd_core_con_info_st.server_port");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, server_key) == 68, "mcd_core_con_info_st.server_key");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, system_key) == 132, "mcd_core_con_info_st.system_key");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, device_key) == 196, "mcd_core_con_info_st.device_key");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, system) == 260, "mcd_core_con_info_st.system");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, system_instance) == 324,
                   "mcd_core_con_info_st.system_instance");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, acc_hw) == 388, "mcd_core_con_info_st.acc_hw");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, device_type) == 452, "mcd_core_con_info_st.device_type");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, device) == 456, "mcd_core_con_info_st.device");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, device_id) == 520, "mcd_core_con_info_st.device_id");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, core) == 524, "mcd_core_con_info_st.core");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, core_type) == 588, "mcd_core_con_info_st.core_type");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, core_id) == 592, "mcd_core_con_info_st.core_id");

// Version handshake and library start. Returns ZEPTL_RET_SUCCESS when version_major equals the
// library's major version (ZEPTRLIB_VERSION_MAJOR) and the library started; otherwise a failure
// code with an error text. Called once per process.
ZEPT_API zeptl_return_et zeptrl_lib_init(uint8_t version_major);

// Returns the library's version record (static, never null, owned by the library).
ZEPT_API const zeptl_version_st* zeptrl_lib_version(void);

// Returns the last-error text as the last function that sets it left it: null after a success,
// else a static text owned by the library.
ZEPT_API const char* zeptrl_get_error(void);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // ZEPT_RECORDER_OBX_H
