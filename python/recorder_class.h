// The Recorder class of the Python module: zept_recorder_obx bound at run time.
#ifndef ZEPT_PY_RECORDER_CLASS_H
#define ZEPT_PY_RECORDER_CLASS_H

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

#include "decoder_records.h"
#include "file_path.h"
#include "owned_records.h"
#include "recorder_types.h"
#include "runtime_address.h"
#include "text_config_types.h"
#include "zept_types.h"

namespace zept_py {

struct RecorderLibTable;

// Raw-address arguments (`void`) are tested and held by the binding before a call (see
// recorder_binding.h); the methods hand them to the library unchanged. Each method runs under the
// lock of its library load, which also guards the object's device cache and descriptions; records
// are packed, filled and copied next to the library call, with the interpreter lock held (the
// library reads and writes copies of the capability and trace-state records).
class Recorder {
public:
    // Binds the library at `dllPath`, exactly as given ("" binds nothing); no path (None) binds
    // libzept_recorder_obx.so through the module's library search path. Never fails.
    explicit Recorder(const zept_path& dllPath = zept_path());
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // True when every function of the table was found, zeptrl_zept_frequency_measurement left
    // out: no recorder library of this system has it.
    bool lib_loaded();
    // The library's last-error text; the null text when it has none.
    QString zeptrl_get_error();
    zeptl_return_et zeptrl_lib_init(uint8_t version_major);
    // A new version object, owned by the caller.
    zeptl_version* zeptrl_lib_version();

    // Lists devices into this object's device cache and their number (u32) into `num_devices`.
    // The cache grows to `max_num_devices` records first when it holds fewer, since the library
    // clears that many; a failed allocation raises MemoryError and calls nothing.
    zeptl_return_et zeptrl_qry_num_devices(const QString& host, uint32_t max_num_devices,
                                           zept_runtime_address num_devices);
    // Fills `con_device` from cache record `device_index`; ZEPTL_RET_FUNCTION_USED_WRONGLY (and
    // `con_device` unchanged) without a cache or past its capacity. `host` is not used.
    zeptl_return_et zeptrl_qry_device(const QString& host, uint32_t device_index,
                                      mcd_core_con_info* con_device);
    // Null `con_requested`: the library's default ("localhost"). `con_connected` is filled from
    // the library's record whatever the result.
    zeptl_return_et zeptrl_connect_device(mcd_core_con_info* con_requested,
                                          mcd_core_con_info* con_connected);
    // A new description of the connected device, held by this object until it is deleted; null
    // when no device is connected.
    mcd_core_con_info* zeptrl_device_connected(zeptrl_cplty_st* cplty = nullptr);
    zeptl_return_et zeptrl_disconnect_device();
    zeptl_return_et zeptrl_reset_device(uint32_t halt_after_reset);

    zeptl_return_et zeptrl_set_zeptconfig(zeptl_zeptc* zeptc, zeptl_zeptc* zeptc_cleanup);
    zeptl_return_et zeptrl_set_trace_buf(zept_runtime_address trace_buf,
                                         uint32_t max_trace_size_kb);
    // The path goes to the library as the file system's bytes; no path (None) as an empty one.
    zeptl_return_et zeptrl_open_trace_file(const zept_path& trace_file_name);
    // Null `trace_state_stop_at`: no limits.
    zeptl_return_et zeptrl_start_recording(zeptrl_trace_state_st* trace_state_stop_at);
    zeptl_return_et zeptrl_get_recstate(zept_runtime_address recstate,
                                        zeptrl_trace_state_st* trace_state);
    zeptl_return_et zeptrl_get_data_from_fifo(zept_runtime_address trace_buf,
                                              uint32_t trace_size_kb_max,
                                              zept_runtime_address trace_size_kb);
    zeptl_return_et zeptrl_stop_recording(zeptrl_trace_state_st* trace_state);

    zeptl_return_et zeptrl_read(uint32_t addr, zept_runtime_address value);
    zeptl_return_et zeptrl_write(uint32_t addr, uint32_t value);
    zeptl_return_et zeptrl_read_block(uint32_t addr, zept_runtime_address data, uint32_t num_bytes,
                                      zept_runtime_address num_bytes_ok);
    zeptl_return_et zeptrl_write_block(uint32_t addr, zept_runtime_address data, uint32_t num_bytes,
                                       zept_runtime_address num_bytes_ok);
    zeptl_return_et zeptrl_read_list(zept_runtime_address addr, zept_runtime_address value,
                                     uint16_t num, zept_runtime_address num_ok);
    zeptl_return_et zeptrl_write_list(zept_runtime_address addr, zept_runtime_address value,
                                      uint16_t num, zept_runtime_address num_ok);
    zeptl_return_et zeptrl_zept_frequency_measurement(zept_runtime_address frequency_hz,
                                                      zept_runtime_address max_deviation_hz,
                                                      zept_runtime_address cpu0_is_running);

    // For the binding's checks; no Python methods.
    const RecorderLibTable& table() const { return *table_; }
    // The library load this object is bound to (its handle), shared by every object bound to the
    // same file; null when zeptrl_set_trace_buf is not bound.
    const void* load() const { return load_; }

private:
    std::unique_ptr<RecorderLibTable> table_;
    std::shared_ptr<std::recursive_mutex> lock_;
    std::unique_ptr<::mcd_core_con_info_st[]> device_cache_;
    uint32_t device_cache_capacity_ = 0;
    const void* load_ = nullptr;
    // Released first when the object goes: their Python objects become invalid before the
    // descriptions are freed.
    OwnedRecords<mcd_core_con_info> connected_descriptions_;
};

}  // namespace zept_py

#endif  // ZEPT_PY_RECORDER_CLASS_H
