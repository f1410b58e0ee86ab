// The recorder library's state and the operations the exports call on it.
#pragma once

#include <cstdint>
#include <memory>

#include "config_model/last_error.h"
#include "cont_trace.h"
#include "device_connection.h"
#include "trace_setup.h"
#include "zept_recorder_obx.h"

namespace zept::recorder {

// Refusal of a connect, and of every start, on a device without a trace module.
inline constexpr const char* text_no_trace_hw = "Device has no on-chip trace HW";

// Process-wide state of the recorder library. Not thread-safe: the exports are called from one
// thread at a time.
struct RecorderState {
    RecorderState() = default;
    RecorderState(const RecorderState&) = delete;
    RecorderState& operator=(const RecorderState&) = delete;
    // The unload hook: runs when the library leaves the process (unload_recorder).
    ~RecorderState();

    bool init_called = false;  // zeptrl_lib_init ran its start (successful or not)
    std::unique_ptr<DeviceConnection> connection;  // created by zeptrl_lib_init
    LastError error;                               // last failure text, null after success
    char tool_text[64] = {};                       // "ZEPT Recorder Library 3.0.0"
    zeptrl_trace_state_st trace_state = {};        // last reported recording state
    uint8_t recording = 0;                         // a recording was started and not yet read out
    uint8_t stopped = 1;                           // set at connect and by stop
    TraceConfig trace_config;                      // the configuration set last, for the next start
    // The configuration the recording started last was started with: its state queries, read-out
    // and clean-up use it, whatever configuration is set meanwhile.
    TraceConfig recording_config;
    // A start passed its refusals since the device was connected: recording_config is that of the
    // recording started last, and the continuous-trace object's ring is that recording's.
    bool started_since_connect = false;
    std::FILE* trace_file = nullptr;               // open trace file or null
    std::unique_ptr<CZeptrlContTrace> cont_trace;  // replaced at every connect
    // A continuous recording that a connect ended because its device went before its stop: its
    // continuous-trace object (thread joined) holds the trace the caller has not read, until a
    // connect that gets its device's own object hands the ring over to it; its clean-up is still
    // to be written into the recorded device (ended_identity). Null when there is none.
    std::unique_ptr<CZeptrlContTrace> ended_cont_trace;
    DeviceIdentity ended_identity;       // the device the ended recording ran on
    DeviceIdentity connected_identity;   // the device connected last (kept after its disconnect)
    int64_t start_time = 0;              // wall clock at start (seconds), for the file header
    int64_t start_ns = 0;                // monotonic clock at start
    zeptrl_trace_state_st stop_at = {};  // limits of the current recording
    uint8_t* data_buffer = nullptr;      // the caller's buffer from zeptrl_set_trace_buf
    uint32_t buffer_bytes = 0;
    uint32_t bytes_read = 0;
    bool file_failed = false;       // a trace-file write of this recording failed
    bool nothing_recorded = false;  // the last read-out found that the device recorded no trace
    // While a stop runs: the buffer it took for reading a one-shot recording out into its trace
    // file (of readout_capacity bytes), before it changed anything; else null.
    uint8_t* readout_buffer = nullptr;
};

// The one library state.
RecorderState& recorder();

// Library start: the connection, the client library, the client registration and the local server.
// Returns 0, or 16 when the client library cannot be loaded.
uint32_t start_library();

// Connects the device the record describes (null: any core on "localhost"); fills `connected` (when
// given) with the connected core. Returns the code with the error text set.
uint32_t connect_device(const mcd_core_con_info_st* requested, mcd_core_con_info_st* connected);

// The recording capability of the connected device: that of its trace module's kind, except that
// a full module of generations 1 and 2 on a device without the memory of the continuous trace's
// FIFO (a generation-1 device without XTM) records on-chip trace only.
zeptrl_cplty_et recording_capability(const DeviceConnection& c);

// Recording control. Each returns the code and sets the error text.
uint32_t set_trace_buf(uint8_t* buffer, uint32_t max_kb);
uint32_t open_trace_file(const char* name);
uint32_t start_recording(const zeptrl_trace_state_st* stop_at);
// The recording state into `state` (255 first) and the trace state into `out`; `final` stops a
// one-shot module first.
uint32_t get_recstate(uint32_t* state, zeptrl_trace_state_st* out, bool final);
uint32_t stop_recording(zeptrl_trace_state_st* out);
uint32_t get_data_from_fifo(uint8_t* buffer, uint32_t kb_max, uint32_t* kb_out);
// Closes an open trace file and clears the slot; false when the close failed.
bool close_trace_file(RecorderState& r);
// Ends a one-shot recording that was started and not stopped, whose device the recorder no longer
// reaches (a disconnect, or a connection that ended): its trace stays in the device, and its trace
// file is closed with what it holds, its header without a data section (as every file of a
// recording that read no trace out), and the next recording goes where its caller says. Nothing
// happens otherwise (a continuous recording's file is its thread's until its stop).
void end_abandoned_recording(RecorderState& r);
// A continuous recording that was started and not stopped while its device is no longer connected
// (a disconnect, or a connection that ended) ends as a stop ends it: its thread is joined and its
// trace file closed, its object goes to r.ended_cont_trace with its ring, and its clean-up waits
// for the device (finish_ended_recording). Nothing happens otherwise.
void end_recording_without_device(RecorderState& r);
// On a new connection: a recording that a connect ended hands its unread trace over to the
// connected device's continuous-trace object (ready in r.cont_trace), and when the connection
// reaches the device it ran on, its clean-up is written. Returns 0, or the failed write's code
// (the error text is then the connection's).
uint32_t finish_ended_recording(RecorderState& r, DeviceConnection& c);
// zeptrl_disconnect_device: ends an abandoned recording and closes a trace file that no recording
// uses, then closes the connection.
void disconnect_device();

// Unload: a running continuous recording is stopped (thread joined, trace file and thread handle
// closed), then the device is disconnected, the error text forgotten and the client library
// released. Runs from the state's destructor when the library leaves the process.
void unload_recorder(RecorderState& state);

}  // namespace zept::recorder
