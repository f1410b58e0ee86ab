// The input of the recorder's fuzz target: a script of calls through the recorder's exports, then
// the reply stream of the access-server stand-in.
//
//   byte 0            number of steps (taken modulo 33)
//   8 bytes per step  the step's operation (modulo recorder_step_count) and 7 argument bytes
//   the rest          the stand-in's replies (obx_fuzz_server.h)
//
// Shared by the fuzz target and the seed writer.
#pragma once

#include <cstdint>

namespace zept::fuzz {

enum RecorderStep : uint8_t {
    step_query_devices,  // host choice, maximum
    step_connect,        // device type choice, access-hardware text, port, null request
    step_device_connected,
    step_set_config,     // configuration template, its settings
    step_set_trace_buf,  // size choice
    step_open_trace_file,
    step_start,  // limits
    step_get_state,
    step_stop,
    step_word_access,   // address, value, write flag
    step_block_access,  // address, size, write flag
    step_list_access,   // count, first address, write flag
    step_reset,         // halt flag
    step_disconnect,
    step_read_fifo,  // KB wanted
    recorder_step_count
};

inline constexpr unsigned recorder_max_steps = 32;
inline constexpr unsigned recorder_step_bytes = 8;

}  // namespace zept::fuzz
