// The recorder library's state and the operations the exports call on it.
#pragma once

#include <cstdint>
#include <memory>

#include "cont_trace.h"
#include "device_connection.h"
#include "trace_setup.h"
#include "zept_recorder_obx.h"

namespace zept::recorder {

// Process-wide state of the recorder library. Not thread-safe: the exports are called from one
// thread at a time.
struct RecorderState {
    RecorderState() = default;
    RecorderState(const RecorderState&) = delete;
    RecorderState& operator=(const RecorderState&) = delete;
    // The unload hook: runs when the library leaves the process (unload_recorder).
    ~RecorderState();

    bool init_called = false;                  // zeptrl_lib_init ran its start (successful or not)
    std::unique_ptr<DeviceConnection> connection;  // created by zeptrl_lib_init
    const char* error_text = nullptr;          // last failure text, null after success
    char tool_text[64] = {};                   // "ZEPT Recorder Library 3.0.0"
    zeptrl_trace_state_st trace_state = {};    // last reported recording state
    uint8_t recording = 0;                     // a recording was started and not yet read out
    uint8_t stopped = 1;                       // set at connect and by stop
    TraceConfig trace_config;                  // configuration copies and the trace setup
    std::FILE* trace_file = nullptr;           // open trace file or null
    std::unique_ptr<CZeptrlContTrace> cont_trace;  // replaced at every connect
};

// The one library state.
RecorderState& recorder();

// Library start: the connection, the client library, the client registration and the local server.
// Returns 0, or 16 when the client library cannot be loaded.
uint32_t start_library();

// Connects the device the record describes (null: any core on "localhost"); fills `connected` (when
// given) with the connected core. Returns the code with the error text set.
uint32_t connect_device(const mcd_core_con_info_st* requested, mcd_core_con_info_st* connected);

// Unload: a running continuous recording is stopped (thread joined, trace file and thread handle
// closed), then the device is disconnected, the error text forgotten and the client library
// released. Runs from the state's destructor when the library leaves the process.
void unload_recorder(RecorderState& state);

}  // namespace zept::recorder
