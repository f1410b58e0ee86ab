// C exports of zept_recorder_obx. Each sets the library's one error text: null after a success,
// else a static text. The device-access exports need a connected device and then take over the
// connection's text.
#include <cstring>

#include "config_model/export_failure.h"
#include "config_model/refusal_texts.h"
#include "obx_session.h"
#include "recorder_state.h"
#include "zept_recorder_obx.h"
#include "recorder_texts.h"

namespace rl = zept::recorder;
using zept::text_lib_version;
using zept::text_null_pointer;
using zept::recorder::text_no_device;

namespace {

// The library's version.
constexpr zeptl_version_st g_recorder_version = {3, 0, 0};

// The record zeptrl_device_connected hands out.
mcd_core_con_info_st g_connected_con_info;

// The cast passes any value through, including codes that no enumerator of zeptl_return_et names.
zeptl_return_et code(uint32_t value) { return static_cast<zeptl_return_et>(value); }

// Sets the library's error text and then returns the value; every caller shown passes a string
// literal or a static text.
zeptl_return_et fail(uint32_t value, const char* text) {
    rl::recorder().error.set(text);
    return code(value);
}

// The catch of an export whose body threw (export_failure.h). Called inside a catch handler only.
zeptl_return_et fail_by_exception() noexcept {
    // Passes the recorder's error object to zept::fail_by_exception and returns that handler's
    // code unchanged.
    return zept::fail_by_exception(rl::recorder().error);
}

// The connection when a device is connected, else null.
rl::DeviceConnection* connected_device() {
    rl::RecorderState& r = rl::recorder();
    // A missing connection object and one that reports not connected both count as no device, so
    // every device export refuses them alike.
    return r.connection != nullptr && r.connection->connected() ? r.connection.get() : nullptr;
}

// The connection's text becomes the library's.
zeptl_return_et device_result(const rl::DeviceConnection& c, uint32_t value) {
    // The connection's current text replaces the library's whatever value the call returned.
    rl::recorder().error.set(c.error_text());
    return code(value);
}

}  // namespace

extern "C" {

zeptl_return_et zeptrl_lib_init(unsigned int version_major) try {
    rl::RecorderState& r = rl::recorder();
    // A repeated call is refused before the version check, so it fails with FUNCTION_USED_WRONGLY
    // even when its version is wrong too.
    if (r.init_called)
        return fail(ZEPTL_RET_FUNCTION_USED_WRONGLY, "Call zeptrl_lib_init() only once");
    // Only the low 8 bits are compared, so 0x105 passes wherever 5 does.
    if ((version_major & 0xFFu) != ZEPTRLIB_VERSION_MAJOR) {
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_lib_version);
    }
    // The error text is not touched here; start_library's code is returned as it is.
    return code(rl::start_library());
} catch (...) {
    return fail_by_exception();
}

// Returns static storage, so it works before zeptrl_lib_init as well.
const zeptl_version_st* zeptrl_lib_version(void) { return &g_recorder_version; }

// Returns whatever the last set or clear of the recorder's error left; reading does not change it.
const char* zeptrl_get_error(void) { return rl::recorder().error.text(); }

zeptl_return_et zeptrl_qry_devices(const char* host, uint32_t max, uint32_t* count,
                                   mcd_core_con_info_st* records) try {
    // With max 0 null pointers go on to qry_devices; with max above 0 both are needed, and count
    // is zeroed when it alone is given.
    if (max > 0 && (count == nullptr || records == nullptr)) {
        if (count != nullptr) *count = 0;
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_null_pointer);
    }
    // text starts null, so unless qry_devices sets it, the library's text becomes null and an
    // older text is dropped.
    const char* text = nullptr;
    const uint32_t rc = rl::qry_devices(host, max, count, records, &text);
    rl::recorder().error.set(text);
    return code(rc);
} catch (...) {
    return fail_by_exception();
}

zeptl_return_et zeptrl_connect_device(const mcd_core_con_info_st* con_requested,
                                      mcd_core_con_info_st* con_connected) try {
    // No pointer is checked and no text is set here: connect_device gets both pointers as they
    // are.
    return code(rl::connect_device(con_requested, con_connected));
} catch (...) {
    return fail_by_exception();
}

// The returned pointer is into g_connected_con_info, refilled on each call, so a later call
// overwrites what an earlier caller still holds.
const mcd_core_con_info_st* zeptrl_device_connected(zeptrl_cplty_st* cplty) try {
    rl::DeviceConnection* c = connected_device();
    if (c == nullptr) {
        // With no device, cplty is zeroed rather than left as it was.
        if (cplty != nullptr) std::memset(cplty, 0, sizeof *cplty);
        return nullptr;
    }
    if (cplty != nullptr) {
        const zept::DeviceDescriptor* d = c->descriptor();
        cplty->cplty = rl::recording_capability(*c);
        // bandwidth_kb is filled only for the unreliable continuous-trace capability; every other
        // capability reports 0.
        cplty->bandwidth_kb =
            cplty->cplty == ZEPTRL_CPLTY_CONT_TRACE_UNRELIABLE ? c->bandwidth() : 0;
        // The descriptor's buffer size is cut to its low 16 bits, and reported as 0 when the
        // capability is NO_TRACE.
        cplty->trace_buf_kb = cplty->cplty != ZEPTRL_CPLTY_NO_TRACE ? d->trace_buf_kb & 0xFFFFu : 0;
    }
    c->fill_con_info(&g_connected_con_info);
    return &g_connected_con_info;
} catch (...) {
    // The handler's code is dropped: this export can show a failure only as a null pointer.
    fail_by_exception();
    return nullptr;
}

zeptl_return_et zeptrl_disconnect_device(void) try {
    rl::disconnect_device();
    // Clearing after disconnect_device drops any text it set, so this export returns success
    // unless something throws.
    rl::recorder().error.clear();
    return ZEPTL_RET_SUCCESS;
} catch (...) {
    return fail_by_exception();
}

zeptl_return_et zeptrl_reset_device(uint32_t halt_after_reset) try {
    rl::DeviceConnection* c = connected_device();
    if (c == nullptr) return fail(ZEPTL_RET_FUNCTION_USED_WRONGLY, text_no_device);
    const bool halt = halt_after_reset != 0;
    const uint32_t rc = c->reset_device(halt);
    // The connection's text is taken first so that the halt check below can still replace it.
    rl::recorder().error.set(c->error_text());
    // Checked only when a halt was asked for and rc is at most 17; for example, rc 0 with
    // is_halted false becomes FUNCTION_FAILED with this text.
    if (halt && rc <= 17 && !c->is_halted()) {
        return fail(
            ZEPTL_RET_FUNCTION_FAILED,
            "Device not halted after reset (unplug and plug the USB cable of the miniVarlock)");
    }
    return code(rc);
} catch (...) {
    return fail_by_exception();
}

zeptl_return_et zeptrl_read(uint32_t addr, uint32_t* value) try {
    rl::DeviceConnection* c = connected_device();
    if (c == nullptr) return fail(ZEPTL_RET_FUNCTION_USED_WRONGLY, text_no_device);
    // Device presence is checked before the pointer, so a missing device is reported even when
    // value is also null.
    if (value == nullptr) return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_null_pointer);
    return device_result(*c, c->read(addr, value));
} catch (...) {
    return fail_by_exception();
}

zeptl_return_et zeptrl_write(uint32_t addr, uint32_t value) try {
    rl::DeviceConnection* c = connected_device();
    if (c == nullptr) return fail(ZEPTL_RET_FUNCTION_USED_WRONGLY, text_no_device);
    return device_result(*c, c->write(addr, value));
} catch (...) {
    return fail_by_exception();
}

zeptl_return_et zeptrl_read_block(uint32_t addr, uint8_t* data, uint32_t num_bytes,
                                  uint32_t* num_bytes_ok) try {
    rl::DeviceConnection* c = connected_device();
    if (c == nullptr) return fail(ZEPTL_RET_FUNCTION_USED_WRONGLY, text_no_device);
    // Both output pointers are required; num_bytes itself is passed on unchecked.
    if (data == nullptr || num_bytes_ok == nullptr)
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_null_pointer);
    return device_result(*c, c->read_block(addr, data, num_bytes, num_bytes_ok));
} catch (...) {
    return fail_by_exception();
}

zeptl_return_et zeptrl_write_block(uint32_t addr, uint8_t* data, uint32_t num_bytes,
                                   uint32_t* num_bytes_ok) try {
    rl::DeviceConnection* c = connected_device();
    if (c == nullptr) return fail(ZEPTL_RET_FUNCTION_USED_WRONGLY, text_no_device);
    if (data == nullptr || num_bytes_ok == nullptr)
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_null_pointer);
    return device_result(*c, c->write_block(addr, data, num_bytes, num_bytes_ok));
} catch (...) {
    return fail_by_exception();
}

zeptl_return_et zeptrl_read_list(uint32_t* addr, uint32_t* value, uint16_t num,
                                 uint16_t* num_ok) try {
    rl::DeviceConnection* c = connected_device();
    if (c == nullptr) return fail(ZEPTL_RET_FUNCTION_USED_WRONGLY, text_no_device);
    if (addr == nullptr || value == nullptr || num_ok == nullptr) {
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_null_pointer);
    }
    // A count above rl::max_list_elements is refused before any device access, and num_ok is then
    // left unwritten.
    if (num > rl::max_list_elements) {
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                    "Parameter value is not supported by library");
    }
    return device_result(*c, c->read_list(addr, value, num, num_ok));
} catch (...) {
    return fail_by_exception();
}

zeptl_return_et zeptrl_write_list(uint32_t* addr, uint32_t* value, uint16_t num,
                                  uint16_t* num_ok) try {
    rl::DeviceConnection* c = connected_device();
    if (c == nullptr) return fail(ZEPTL_RET_FUNCTION_USED_WRONGLY, text_no_device);
    if (addr == nullptr || value == nullptr || num_ok == nullptr) {
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_null_pointer);
    }
    // Same limit as the read: the write list is refused whole and nothing reaches the device.
    if (num > rl::max_list_elements) {
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                    "Parameter value is not supported by library");
    }
    return device_result(*c, c->write_list(addr, value, num, num_ok));
} catch (...) {
    return fail_by_exception();
}

zeptl_return_et zeptrl_set_zeptconfig(const zeptl_zeptc_st* zeptc,
                                      const zeptl_zeptc_st* zeptc_cleanup) try {
    rl::RecorderState& r = rl::recorder();
    const char* text = nullptr;
    // On refusal set_config clears trace_config.valid but keeps the earlier copies, so a recording
    // started with them keeps its read-out and clean-up.
    const uint32_t rc = rl::set_config(r.trace_config, zeptc, zeptc_cleanup, &text);
    // text stays null on success, since both setup parsers set it to null before returning 0.
    r.error.set(text);
    return code(rc);
} catch (...) {
    return fail_by_exception();
}

// This and the next two exports check nothing and set no text themselves; only a throw reaches the
// handler here.
zeptl_return_et zeptrl_set_trace_buf(uint8_t* trace_buf, uint32_t max_trace_size_kb) try {
    return code(rl::set_trace_buf(trace_buf, max_trace_size_kb));
} catch (...) {
    return fail_by_exception();
}

zeptl_return_et zeptrl_open_trace_file(const char* file_name) try {
    return code(rl::open_trace_file(file_name));
} catch (...) {
    return fail_by_exception();
}

zeptl_return_et zeptrl_start_recording(const zeptrl_trace_state_st* trace_state_stop_at) try {
    return code(rl::start_recording(trace_state_stop_at));
} catch (...) {
    return fail_by_exception();
}

zeptl_return_et zeptrl_get_recstate(uint32_t* recstate, zeptrl_trace_state_st* trace_state) try {
    // Both outputs are checked here, unlike zeptrl_get_data_from_fifo, whose pointers go on to rl
    // unchecked.
    if (recstate == nullptr || trace_state == nullptr)
        return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_null_pointer);
    return code(rl::get_recstate(recstate, trace_state, false));
} catch (...) {
    return fail_by_exception();
}

zeptl_return_et zeptrl_get_data_from_fifo(uint8_t* trace_buf, uint32_t trace_size_kb_max,
                                          uint32_t* trace_size_kb) try {
    return code(rl::get_data_from_fifo(trace_buf, trace_size_kb_max, trace_size_kb));
} catch (...) {
    return fail_by_exception();
}

zeptl_return_et zeptrl_stop_recording(zeptrl_trace_state_st* trace_state) try {
    // A null trace_state is refused before stop_recording is called.
    if (trace_state == nullptr) return fail(ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, text_null_pointer);
    return code(rl::stop_recording(trace_state));
} catch (...) {
    return fail_by_exception();
}

}  // extern "C"
