#include "recorder_state.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "config_model/refusal_texts.h"
#include "obx_library.h"
#include "obx_session.h"
#include "recorder_texts.h"

namespace zept::recorder {

namespace {

constexpr uint32_t version_major = 3;
constexpr uint32_t version_minor = 0;
constexpr uint32_t version_build = 0;

// How the recorder introduces itself to the client library.
ObxClientIdentity client_identity() {
    ObxClientIdentity id{};
    std::snprintf(id.name, sizeof id.name, "%s", "ZEPT Recorder");
    std::snprintf(id.maker, sizeof id.maker, "%s", "Halvecor");
    id.version[0] = version_major;
    id.version[1] = version_minor;
    id.version[2] = 4;
    id.version[3] = 2;
    static_assert(sizeof __DATE__ == sizeof id.build_date);
    std::memcpy(id.build_date, __DATE__, sizeof id.build_date);
    return id;
}

}  // namespace

RecorderState::~RecorderState() { unload_recorder(*this); }

RecorderState& recorder() {
    static RecorderState state;
    return state;
}

uint32_t start_library() {
    RecorderState& r = recorder();
    r.init_called = true;
    std::snprintf(r.tool_text, sizeof r.tool_text, "%s %d.%d.%d", "ZEPT Recorder Library",
                  version_major, version_minor, version_build);
    try {
        r.connection = std::make_unique<DeviceConnection>();
        if (!load_obx_api()) {
            r.error.set(text_no_obx_library);
            return 16;
        }
        const ObxApiTable* api = obx_api();
        const ObxClientIdentity id = client_identity();
        uint32_t e = 0;
        api->register_client(&id, &e);
        auto list = std::make_unique<ObxServerList>();
        e = 0;
        ensure_server_running(obx_local_host, obx_local_server_name, list.get(), &e);
    } catch (...) {
        // A start that ran out of memory is undone: the client library is released and no
        // connection kept, so that a retried start runs the whole start again.
        release_obx_api();
        r.connection.reset();
        r.init_called = false;
        throw;
    }
    r.error.clear();
    return 0;
}

uint32_t connect_device(const mcd_core_con_info_st* requested, mcd_core_con_info_st* connected) {
    RecorderState& r = recorder();
    if (connected != nullptr) std::memset(connected, 0, sizeof *connected);
    if (r.connection == nullptr || obx_api() == nullptr) {
        r.error.set(text_no_obx_library);
        return 0x300;
    }
    DeviceConnection& c = *r.connection;
    // A refused connect leaves a running recording of the connected device alone.
    if (c.connected()) {
        r.error.set("If a device is connected call zeptrl_disconnect_device() before");
        return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    }
    // A one-shot recording left by the device connected before ends with its file; a continuous
    // one ends as its stop would end it, its unread trace kept for the new connection.
    end_abandoned_recording(r);
    end_recording_without_device(r);
    r.trace_state = {};
    r.data_buffer = nullptr;
    r.buffer_bytes = 0;
    r.recording = 0;
    r.stopped = 1;
    // The FIFO is that of a recording a connect ended, until the next start.
    r.started_since_connect = r.ended_cont_trace != nullptr;
    // Nothing else of an earlier device outlives a connect: its continuous-trace object goes before
    // the new device is known, whatever the connect's outcome.
    r.cont_trace.reset();
    mcd_core_con_info_st defaults{};
    if (requested == nullptr) {
        std::snprintf(defaults.host, sizeof defaults.host, "%s", obx_local_host);
        requested = &defaults;
    }
    if (!c.connect(*requested, false)) {
        r.error.set(c.error_text());
        return ZEPTL_RET_FUNCTION_FAILED;
    }
    r.connected_identity = c.identity();
    // A refused silicon step is refused whatever its core reports of its trace module (the QV2Fx
    // A-step's core without the emulation extension finds no module in the catalogue).
    if (device_refused(c.get_jtag_id())) {
        c.disconnect();
        r.error.set(text_a_step);
        return ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED;
    }
    if (c.descriptor()->zept_version == 0) {
        r.error.set(text_no_trace_hw);
        return ZEPTL_RET_FUNCTION_FAILED;
    }
    // A connect that cannot have the device's continuous-trace object (its ring) fails whole: the
    // device is disconnected again, and a retried connect finds none connected. A close that the
    // client library breaks off still leaves the device disconnected, and the connect's own
    // failure stays its result.
    try {
        r.cont_trace = make_cont_trace(c.get_jtag_id(), c.descriptor());
    } catch (...) {
        try {
            c.disconnect();
        } catch (...) {
            // The connection was forgotten before the client library's close broke off.
        }
        throw;
    }
    const uint32_t rc = finish_ended_recording(r, c);
    c.fill_con_info(connected);
    if (rc != 0) return rc;
    r.error.clear();
    return 0;
}

zeptrl_cplty_et recording_capability(const DeviceConnection& c) {
    const zeptrl_cplty_et kind = capability_of_kind(c.kind());
    if (kind == ZEPTRL_CPLTY_CONT_TRACE_UNRELIABLE &&
        is_emem_full_module(trace_module_profile(c.kind())) &&
        !CZeptrlContTraceK1g2g::device_has_fifo(c.get_jtag_id()))
        return ZEPTRL_CPLTY_ONCHIP_TRACE_ONLY;
    return kind;
}

void unload_recorder(RecorderState& r) {
    r.cont_trace.reset();
    r.ended_cont_trace.reset();
    if (r.trace_file != nullptr) std::fclose(r.trace_file);
    r.trace_file = nullptr;
    if (r.connection != nullptr) r.connection->disconnect();
    r.error.clear();
    release_obx_api();
}

}  // namespace zept::recorder
