/*
 * Exposes the recorder library as Python methods. Each method holds the recursive mutex of its
 * library load and forwards to a table of functions bound at run time. Records that pass between
 * Python objects and the library are packed or copied into local native structures while the
 * interpreter lock is held. The library then works on those locals, and results are copied back
 * the same way. The constructor builds the table and then takes the load's lock, and it registers
 * the load with the lent-buffer registry. The destructor unbinds the table before dropping that
 * registration. Connect and disconnect release the load's lent buffer.
 */
#include "recorder_class.h"

#include <sbkpython.h>
#include <gilstate.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "call_scope.h"
#include "class_support.h"
#include "library_lock.h"
#include "owned_records.h"
#include "recorder_binding.h"
#include "recorder_conversion.h"
#include "recorder_lib_table.h"
#include "zeptc_conversion.h"

namespace zept_py {

namespace {

// The handle of the library load that `member` holds, shared by every member and object bound to
// the same file while it stays loaded; null when the member is unbound.
const void* load_of(const ZeptLibCallbackBase& member) {
    // An unbound member gives null, and the registry functions ignore a null load.
    return member.bound() ? member.handle() : nullptr;
}

// The trace-state record of a call, copied from and back to the Python object with the interpreter
// lock held, so that the library never writes into a Python object. False (and the deleted-object
// error set) when an object of the call is gone.
bool copy_in(const zeptrl_trace_state_st* object, ::zeptrl_trace_state_st& record) {
    PythonSide python;
    // The record is copied only while the Python side is usable, so the library never reads a
    // Python object.
    if (python) std::memcpy(&record, object, sizeof record);
    return static_cast<bool>(python);
}

void copy_out(const ::zeptrl_trace_state_st& record, zeptrl_trace_state_st* object) {
    // When the object has gone by now, the library's result is simply not copied back.
    if (PythonSide python{}) std::memcpy(static_cast<void*>(object), &record, sizeof record);
}

}  // namespace

Recorder::Recorder(const zept_path& dllPath)
    : table_(std::make_unique<RecorderLibTable>(library_path(dllPath, "libzept_recorder_obx.so"))),
      lock_(library_lock(library_load(table_->members()))) {
    // The load handle is taken from zeptrl_set_trace_buf, the function whose buffer the registry
    // tracks.
    load_ = load_of(table_->zeptrl_set_trace_buf);
    lent_buffer_add_recorder(load_);
}

Recorder::~Recorder() {
    // The table is released first, unbinding this object from the load; dropping the count then
    // may free the lent buffer.
    table_.reset();
    // When this was the last object on the load, the library has unloaded: its buffer is free.
    lent_buffer_drop_recorder(load_);
}

bool Recorder::lib_loaded() {
    for (const ZeptLibCallbackBase* member : table_->members()) {
        // This function is left out, so a library that lacks only it still counts as loaded.
        if (member == &table_->zeptrl_zept_frequency_measurement) continue;
        // Entries without a name are not checked.
        if (member->name() != nullptr && !member->bound()) return false;
    }
    return true;
}

QString Recorder::zeptrl_get_error() {
    // LibraryHold keeps the load's lock for the whole call, which serializes this object with
    // every other on the same load.
    LibraryHold hold(*lock_);
    return error_text(table_->zeptrl_get_error());
}

zeptl_return_et Recorder::zeptrl_lib_init(uint8_t version_major) {
    LibraryHold hold(*lock_);
    return table_->zeptrl_lib_init(version_major);
}

zeptl_version* Recorder::zeptrl_lib_version() {
    LibraryHold hold(*lock_);
    return new_version(table_->zeptrl_lib_version());
}

zeptl_return_et Recorder::zeptrl_qry_num_devices(const QString& host, uint32_t max_num_devices,
                                                 zept_runtime_address num_devices) {
    LibraryHold hold(*lock_);
    // For example, with capacity 4 and max 8, eight new zeroed records replace the old ones. With
    // max 2, the 4 records are reused. A first call with max 0 leaves capacity 0, so
    // zeptrl_qry_device then refuses every index.
    if (device_cache_ == nullptr || max_num_devices > device_cache_capacity_) {
        // Zeroed records, so that indices past what a query found read as empty descriptions.
        auto* records = new (std::nothrow)::mcd_core_con_info_st[max_num_devices]();
        if (records == nullptr) {
            // Raising MemoryError needs the interpreter lock; the library is not called.
            Shiboken::GilState gil;
            PyErr_NoMemory();
            return ZEPTL_RET_FUNCTION_FAILED;
        }
        device_cache_.reset(records);
        device_cache_capacity_ = max_num_devices;
    }
    // The Latin-1 bytes must outlive the call, so they are kept in a local.
    const QByteArray host_text = host.toLatin1();
    return table_->zeptrl_qry_devices(host_text.constData(), max_num_devices,
                                      static_cast<uint32_t*>(num_devices.data),
                                      device_cache_.get());
}

zeptl_return_et Recorder::zeptrl_qry_device(const QString& /*host*/, uint32_t device_index,
                                            mcd_core_con_info* con_device) {
    LibraryHold hold(*lock_);
    // For example, capacity 8 and index 8 is refused. Valid indices read whatever the last query
    // left.
    if (device_cache_ == nullptr || device_index >= device_cache_capacity_)
        return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    // The Python description is filled only while the Python side is usable.
    if (PythonSide python{}) fill_core_con_info(device_cache_[device_index], *con_device);
    return ZEPTL_RET_SUCCESS;
}

zeptl_return_et Recorder::zeptrl_connect_device(mcd_core_con_info* con_requested,
                                                mcd_core_con_info* con_connected) {
    LibraryHold hold(*lock_);
    ::mcd_core_con_info_st requested;
    if (PythonSide python{}) {
        // `requested` is packed only for a given description; a null one reaches the library as
        // null.
        if (con_requested != nullptr) requested = pack_core_con_info(*con_requested);
    } else {
        // The library is not called when the Python side is no longer usable.
        return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    }
    ::mcd_core_con_info_st connected;
    // Zeroed so that whatever the library leaves unset reads as zero in the filled description.
    std::memset(&connected, 0, sizeof connected);
    const zeptl_return_et code =
        table_->zeptrl_connect_device(con_requested != nullptr ? &requested : nullptr, &connected);
    if (PythonSide python{}) fill_core_con_info(connected, *con_connected);
    // The library forgets its trace buffer at every connect.
    lent_buffer_release(load_);
    return code;
}

mcd_core_con_info* Recorder::zeptrl_device_connected(zeptrl_cplty_st* cplty) {
    LibraryHold hold(*lock_);
    ::zeptrl_cplty_st capability;
    if (PythonSide python{}) {
        // The capability is copied in so that the library writes a local; it is copied back after
        // the call.
        if (cplty != nullptr) std::memcpy(&capability, cplty, sizeof capability);
    } else {
        return nullptr;
    }
    const ::mcd_core_con_info_st* record =
        table_->zeptrl_device_connected(cplty != nullptr ? &capability : nullptr);
    if (cplty != nullptr) {
        if (PythonSide python{})
            std::memcpy(static_cast<void*>(cplty), &capability, sizeof capability);
        else
            return nullptr;
    }
    if (record == nullptr) return nullptr;
    auto description = std::make_unique<mcd_core_con_info>();
    fill_core_con_info(*record, *description);
    // The description is handed to connected_descriptions_, which keeps it until this Recorder
    // goes; the returned pointer stays owned there.
    return connected_descriptions_.keep(std::move(description));
}

zeptl_return_et Recorder::zeptrl_disconnect_device() {
    LibraryHold hold(*lock_);
    const zeptl_return_et code = table_->zeptrl_disconnect_device();
    lent_buffer_release(load_);
    return code;
}

zeptl_return_et Recorder::zeptrl_reset_device(uint32_t halt_after_reset) {
    LibraryHold hold(*lock_);
    return table_->zeptrl_reset_device(halt_after_reset);
}

zeptl_return_et Recorder::zeptrl_set_zeptconfig(zeptl_zeptc* zeptc, zeptl_zeptc* zeptc_cleanup) {
    LibraryHold hold(*lock_);
    // The two packed records live in one heap array until the library call has returned.
    auto records = std::make_unique<::zeptl_zeptc_st[]>(2);
    if (PythonSide python{}) {
        pack_zeptc(*zeptc, records[0]);
        pack_zeptc(*zeptc_cleanup, records[1]);
    } else {
        return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    }
    return table_->zeptrl_set_zeptconfig(&records[0], &records[1]);
}

zeptl_return_et Recorder::zeptrl_set_trace_buf(zept_runtime_address trace_buf,
                                               uint32_t max_trace_size_kb) {
    LibraryHold hold(*lock_);
    // The library may keep this address after the call. Connect and disconnect release the
    // registry's hold on it.
    return table_->zeptrl_set_trace_buf(static_cast<uint8_t*>(trace_buf.data), max_trace_size_kb);
}

zeptl_return_et Recorder::zeptrl_open_trace_file(const zept_path& trace_file_name) {
    LibraryHold hold(*lock_);
    // A missing path arrives as an empty string.
    return table_->zeptrl_open_trace_file(trace_file_name.bytes.c_str());
}

zeptl_return_et Recorder::zeptrl_start_recording(zeptrl_trace_state_st* trace_state_stop_at) {
    LibraryHold hold(*lock_);
    ::zeptrl_trace_state_st stop_at;
    if (PythonSide python{}) {
        if (trace_state_stop_at != nullptr)
            std::memcpy(&stop_at, trace_state_stop_at, sizeof stop_at);
    } else {
        return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    }
    // Without a limit record, the library gets null.
    return table_->zeptrl_start_recording(trace_state_stop_at != nullptr ? &stop_at : nullptr);
}

zeptl_return_et Recorder::zeptrl_get_recstate(zept_runtime_address recstate,
                                              zeptrl_trace_state_st* trace_state) {
    LibraryHold hold(*lock_);
    ::zeptrl_trace_state_st state;
    // The Python trace state goes in as a local, the library updates the local, and copy_out
    // writes it back.
    if (!copy_in(trace_state, state)) return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    const zeptl_return_et code =
        table_->zeptrl_get_recstate(static_cast<::zeptrl_recstate_et*>(recstate.data), &state);
    copy_out(state, trace_state);
    return code;
}

zeptl_return_et Recorder::zeptrl_get_data_from_fifo(zept_runtime_address trace_buf,
                                                    uint32_t trace_size_kb_max,
                                                    zept_runtime_address trace_size_kb) {
    LibraryHold hold(*lock_);
    // Raw addresses are cast to the element types that the library's signature expects; the
    // binding has already checked their sizes.
    return table_->zeptrl_get_data_from_fifo(static_cast<uint8_t*>(trace_buf.data),
                                             trace_size_kb_max,
                                             static_cast<uint32_t*>(trace_size_kb.data));
}

zeptl_return_et Recorder::zeptrl_stop_recording(zeptrl_trace_state_st* trace_state) {
    LibraryHold hold(*lock_);
    ::zeptrl_trace_state_st state;
    if (!copy_in(trace_state, state)) return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    const zeptl_return_et code = table_->zeptrl_stop_recording(&state);
    copy_out(state, trace_state);
    return code;
}

zeptl_return_et Recorder::zeptrl_read(uint32_t addr, zept_runtime_address value) {
    LibraryHold hold(*lock_);
    return table_->zeptrl_read(addr, static_cast<uint32_t*>(value.data));
}

zeptl_return_et Recorder::zeptrl_write(uint32_t addr, uint32_t value) {
    LibraryHold hold(*lock_);
    return table_->zeptrl_write(addr, value);
}

zeptl_return_et Recorder::zeptrl_read_block(uint32_t addr, zept_runtime_address data,
                                            uint32_t num_bytes, zept_runtime_address num_bytes_ok) {
    LibraryHold hold(*lock_);
    // data points at num_bytes bytes; num_bytes_ok receives a u32 count.
    return table_->zeptrl_read_block(addr, data.data, num_bytes,
                                     static_cast<uint32_t*>(num_bytes_ok.data));
}

zeptl_return_et Recorder::zeptrl_write_block(uint32_t addr, zept_runtime_address data,
                                             uint32_t num_bytes,
                                             zept_runtime_address num_bytes_ok) {
    LibraryHold hold(*lock_);
    return table_->zeptrl_write_block(addr, data.data, num_bytes,
                                      static_cast<uint32_t*>(num_bytes_ok.data));
}

zeptl_return_et Recorder::zeptrl_read_list(zept_runtime_address addr, zept_runtime_address value,
                                           uint16_t num, zept_runtime_address num_ok) {
    LibraryHold hold(*lock_);
    // addr holds `num` u32 addresses and value `num` u32 words; num_ok receives a u16 count.
    return table_->zeptrl_read_list(static_cast<const uint32_t*>(addr.data),
                                    static_cast<uint32_t*>(value.data), num,
                                    static_cast<uint16_t*>(num_ok.data));
}

zeptl_return_et Recorder::zeptrl_write_list(zept_runtime_address addr, zept_runtime_address value,
                                            uint16_t num, zept_runtime_address num_ok) {
    LibraryHold hold(*lock_);
    // Both arrays are read-only here; only num_ok is written.
    return table_->zeptrl_write_list(static_cast<const uint32_t*>(addr.data),
                                     static_cast<const uint32_t*>(value.data), num,
                                     static_cast<uint16_t*>(num_ok.data));
}

zeptl_return_et Recorder::zeptrl_zept_frequency_measurement(zept_runtime_address frequency_hz,
                                                            zept_runtime_address max_deviation_hz,
                                                            zept_runtime_address cpu0_is_running) {
    LibraryHold hold(*lock_);
    // Two floats and a u32 are written through the three addresses.
    return table_->zeptrl_zept_frequency_measurement(static_cast<float*>(frequency_hz.data),
                                                     static_cast<float*>(max_deviation_hz.data),
                                                     static_cast<uint32_t*>(cpu0_is_running.data));
}

}  // namespace zept_py
