/*
 * Binds each zept_decoder export that the decoder class uses from one library path. The
 * constructor gives every member the same path and its export name, and each member opens the
 * library and looks its export up by itself. members() returns the same 24 members in declaration
 * order, so the binding can check or inspect every binding the same way.
 */
#include "decoder_lib_table.h"

namespace zept_py {

// Each member calls dlopen on `path` by itself, so one table opens the file 24 times. The loader
// counts these opens, gives each member the same handle, and keeps the file loaded until the last
// member's destructor closes it. An empty path leaves every member unbound. A missing export
// leaves only its own member unbound, so construction never fails.
DecoderLibTable::DecoderLibTable(const std::string& path)
    : zeptdl_lib_init(path, "zeptdl_lib_init"),
      zeptdl_lib_version(path, "zeptdl_lib_version"),
      zeptdl_get_error(path, "zeptdl_get_error"),
      zeptdl_get_num_msg(path, "zeptdl_get_num_msg"),
      zeptdl_get_instr(path, "zeptdl_get_instr"),
      zeptdl_get_instr_type(path, "zeptdl_get_instr_type"),
      zeptdl_get_code_symbol(path, "zeptdl_get_code_symbol"),
      zeptdl_get_code_symbol_addr(path, "zeptdl_get_code_symbol_addr"),
      zeptdl_get_data_symbol(path, "zeptdl_get_data_symbol"),
      zeptdl_get_data_symbol_addr(path, "zeptdl_get_data_symbol_addr"),
      zeptdl_get_msg(path, "zeptdl_get_msg"),
      zeptdl_get_msg_str(path, "zeptdl_get_msg_str"),
      zeptdl_get_next_msg(path, "zeptdl_get_next_msg"),
      zeptdl_get_previous_msg(path, "zeptdl_get_previous_msg"),
      zeptdl_elf_file_load(path, "zeptdl_elf_file_load"),
      zeptdl_elf_file_unload_all(path, "zeptdl_elf_file_unload_all"),
      zeptdl_zept_file_load(path, "zeptdl_zept_file_load"),
      zeptdl_set_device_callback(path, "zeptdl_set_device_callback"),
      zeptdl_set_zeptconfig(path, "zeptdl_set_zeptconfig"),
      zeptdl_set_zeptconfig_with_file(path, "zeptdl_set_zeptconfig_with_file"),
      zeptdl_decode(path, "zeptdl_decode"),
      zeptdl_clear(path, "zeptdl_clear"),
      zeptdl_get_error_counter(path, "zeptdl_get_error_counter"),
      zeptdl_get_trace_marker(path, "zeptdl_get_trace_marker") {}

// The 24 must match the member count. The compiler rejects a list that is too long. A list that is
// too short fills the remaining slots with null pointers, and a member left out of this list is
// skipped by every check that walks members().
std::array<const ZeptLibCallbackBase*, 24> DecoderLibTable::members() const {
    return {&zeptdl_lib_init,
            &zeptdl_lib_version,
            &zeptdl_get_error,
            &zeptdl_get_num_msg,
            &zeptdl_get_instr,
            &zeptdl_get_instr_type,
            &zeptdl_get_code_symbol,
            &zeptdl_get_code_symbol_addr,
            &zeptdl_get_data_symbol,
            &zeptdl_get_data_symbol_addr,
            &zeptdl_get_msg,
            &zeptdl_get_msg_str,
            &zeptdl_get_next_msg,
            &zeptdl_get_previous_msg,
            &zeptdl_elf_file_load,
            &zeptdl_elf_file_unload_all,
            &zeptdl_zept_file_load,
            &zeptdl_set_device_callback,
            &zeptdl_set_zeptconfig,
            &zeptdl_set_zeptconfig_with_file,
            &zeptdl_decode,
            &zeptdl_clear,
            &zeptdl_get_error_counter,
            &zeptdl_get_trace_marker};
}

}  // namespace zept_py
