// The functions of zept_recorder_obx that the Recorder class binds, in table order.
#ifndef ZEPT_PY_RECORDER_LIB_TABLE_H
#define ZEPT_PY_RECORDER_LIB_TABLE_H

#include <array>
#include <string>

#include "lib_callback.h"
#include "zept_recorder_obx.h"

namespace zept_py {

// The C records are named with :: throughout: the module has value types of the same names.
struct RecorderLibTable {
    // Explicit, so a std::string path never converts implicitly into a whole table.
    explicit RecorderLibTable(const std::string& path);

    // In every callback type, the number in the template's name equals the count of types after
    // the first. The first type is the return type.
    ZeptLibCallback1<::zeptl_return_et, unsigned int> zeptrl_lib_init;
    ZeptLibCallback0<const ::zeptl_version_st*> zeptrl_lib_version;
    ZeptLibCallback2<::zeptl_return_et, const ::mcd_core_con_info_st*, ::mcd_core_con_info_st*>
        zeptrl_connect_device;
    // The capability record passed here has the layout of zept_py::zeptrl_cplty_st, as the
    // static_asserts in recorder_types.h check.
    ZeptLibCallback1<const ::mcd_core_con_info_st*, ::zeptrl_cplty_st*> zeptrl_device_connected;
    ZeptLibCallback0<::zeptl_return_et> zeptrl_disconnect_device;
    ZeptLibCallback0<const char*> zeptrl_get_error;
    ZeptLibCallback3<::zeptl_return_et, uint8_t*, uint32_t, uint32_t*> zeptrl_get_data_from_fifo;
    ZeptLibCallback2<::zeptl_return_et, ::zeptrl_recstate_et*, ::zeptrl_trace_state_st*>
        zeptrl_get_recstate;
    // Returns two floats and a uint32_t through pointers, alongside the status value.
    ZeptLibCallback3<::zeptl_return_et, float*, float*, uint32_t*>
        zeptrl_zept_frequency_measurement;
    ZeptLibCallback1<::zeptl_return_et, const char*> zeptrl_open_trace_file;
    ZeptLibCallback4<::zeptl_return_et, const char*, uint32_t, uint32_t*, ::mcd_core_con_info_st*>
        zeptrl_qry_devices;
    ZeptLibCallback2<::zeptl_return_et, uint32_t, uint32_t*> zeptrl_read;
    ZeptLibCallback4<::zeptl_return_et, uint32_t, void*, uint32_t, uint32_t*> zeptrl_read_block;
    // The list calls take uint16_t counts, whereas the block calls take uint32_t sizes.
    ZeptLibCallback4<::zeptl_return_et, const uint32_t*, uint32_t*, uint16_t, uint16_t*>
        zeptrl_read_list;
    ZeptLibCallback1<::zeptl_return_et, unsigned int> zeptrl_reset_device;
    // Both arguments are C configuration records of the kind pack_zeptc fills.
    ZeptLibCallback2<::zeptl_return_et, const ::zeptl_zeptc_st*, const ::zeptl_zeptc_st*>
        zeptrl_set_zeptconfig;
    ZeptLibCallback2<::zeptl_return_et, uint8_t*, uint32_t> zeptrl_set_trace_buf;
    ZeptLibCallback1<::zeptl_return_et, const ::zeptrl_trace_state_st*> zeptrl_start_recording;
    // Takes a writable trace-state record, whereas start_recording takes a const one.
    ZeptLibCallback1<::zeptl_return_et, ::zeptrl_trace_state_st*> zeptrl_stop_recording;
    ZeptLibCallback2<::zeptl_return_et, uint32_t, uint32_t> zeptrl_write;
    ZeptLibCallback4<::zeptl_return_et, uint32_t, const void*, uint32_t, uint32_t*>
        zeptrl_write_block;
    ZeptLibCallback4<::zeptl_return_et, const uint32_t*, const uint32_t*, uint16_t, uint16_t*>
        zeptrl_write_list;

    // Every member in table order.
    std::array<const ZeptLibCallbackBase*, 22> members() const;
};

}  // namespace zept_py

#endif  // ZEPT_PY_RECORDER_LIB_TABLE_H
