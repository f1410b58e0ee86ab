/*
 * Builds the table of recorder library entry points by looking up each exported symbol by name in
 * the library at path. It also exposes all 22 entries as one array of base pointers, so callers
 * can walk them uniformly.
 */
#include "recorder_lib_table.h"

namespace zept_py {

// Every member gets the same path and a symbol name identical to its own member name. The
// initializers follow the header's declaration order, which is the order C++ initializes members
// in anyway.
RecorderLibTable::RecorderLibTable(const std::string& path)
    : zeptrl_lib_init(path, "zeptrl_lib_init"),
      zeptrl_lib_version(path, "zeptrl_lib_version"),
      zeptrl_connect_device(path, "zeptrl_connect_device"),
      zeptrl_device_connected(path, "zeptrl_device_connected"),
      zeptrl_disconnect_device(path, "zeptrl_disconnect_device"),
      zeptrl_get_error(path, "zeptrl_get_error"),
      zeptrl_get_data_from_fifo(path, "zeptrl_get_data_from_fifo"),
      zeptrl_get_recstate(path, "zeptrl_get_recstate"),
      zeptrl_zept_frequency_measurement(path, "zeptrl_zept_frequency_measurement"),
      zeptrl_open_trace_file(path, "zeptrl_open_trace_file"),
      zeptrl_qry_devices(path, "zeptrl_qry_devices"),
      zeptrl_read(path, "zeptrl_read"),
      zeptrl_read_block(path, "zeptrl_read_block"),
      zeptrl_read_list(path, "zeptrl_read_list"),
      zeptrl_reset_device(path, "zeptrl_reset_device"),
      zeptrl_set_zeptconfig(path, "zeptrl_set_zeptconfig"),
      zeptrl_set_trace_buf(path, "zeptrl_set_trace_buf"),
      zeptrl_start_recording(path, "zeptrl_start_recording"),
      zeptrl_stop_recording(path, "zeptrl_stop_recording"),
      zeptrl_write(path, "zeptrl_write"),
      zeptrl_write_block(path, "zeptrl_write_block"),
      zeptrl_write_list(path, "zeptrl_write_list") {}

// The order matches the declarations. The array size must equal the member count: if a member is
// added here without raising the size, the code fails to compile. If the size is raised without
// listing the member, the missing slots are value-initialized to null.
std::array<const ZeptLibCallbackBase*, 22> RecorderLibTable::members() const {
    return {&zeptrl_lib_init,
            &zeptrl_lib_version,
            &zeptrl_connect_device,
            &zeptrl_device_connected,
            &zeptrl_disconnect_device,
            &zeptrl_get_error,
            &zeptrl_get_data_from_fifo,
            &zeptrl_get_recstate,
            &zeptrl_zept_frequency_measurement,
            &zeptrl_open_trace_file,
            &zeptrl_qry_devices,
            &zeptrl_read,
            &zeptrl_read_block,
            &zeptrl_read_list,
            &zeptrl_reset_device,
            &zeptrl_set_zeptconfig,
            &zeptrl_set_trace_buf,
            &zeptrl_start_recording,
            &zeptrl_stop_recording,
            &zeptrl_write,
            &zeptrl_write_block,
            &zeptrl_write_list};
}

}  // namespace zept_py
