// The functions of zept_decoder that the Decoder class binds, in table order.
#ifndef ZEPT_PY_DECODER_LIB_TABLE_H
#define ZEPT_PY_DECODER_LIB_TABLE_H

#include <array>
#include <string>

#include "lib_callback.h"
#include "zept_decoder.h"

namespace zept_py {

// The C records are named with :: throughout: the module has value types of the same names.
struct DecoderLibTable {
    // Binds every member from `path`; see the per-member behaviour in lib_callback.h.
    explicit DecoderLibTable(const std::string& path);

    ZeptLibCallback1<::zeptl_return_et, unsigned int> zeptdl_lib_init;
    // Returns a const pointer. Decoder::zeptdl_lib_version hands the caller a new zeptl_version
    // built from this pointer, not the pointer itself.
    ZeptLibCallback0<const ::zeptl_version_st*> zeptdl_lib_version;
    ZeptLibCallback0<const char*> zeptdl_get_error;
    ZeptLibCallback0<int> zeptdl_get_num_msg;
    // The word and size come back through uint32_t pointers. The disassembly comes back through a
    // const char**, and Decoder copies that text into the caller's buffer.
    ZeptLibCallback5<::zeptl_return_et, uint8_t, uint32_t, uint32_t*, uint32_t*, const char**>
        zeptdl_get_instr;
    // The branch offset is signed (int*), while the absolute flag is unsigned.
    ZeptLibCallback3<::zeptdl_flow_instr_type_et, uint32_t, int*, uint32_t*> zeptdl_get_instr_type;
    ZeptLibCallback5<uint32_t, uint8_t, uint32_t, const char**, uint32_t*, uint32_t*>
        zeptdl_get_code_symbol;
    // Decoder has no method that calls the by-name lookups (this one and
    // zeptdl_get_data_symbol_addr) or zeptdl_set_device_callback. They are still members, so
    // lib_loaded() reports false when the library lacks any of them.
    ZeptLibCallback4<uint32_t, uint8_t, const char*, uint32_t*, uint32_t*>
        zeptdl_get_code_symbol_addr;
    ZeptLibCallback5<uint32_t, uint8_t, uint32_t, const char**, uint32_t*, uint32_t*>
        zeptdl_get_data_symbol;
    ZeptLibCallback4<uint32_t, uint8_t, const char*, uint32_t*, uint32_t*>
        zeptdl_get_data_symbol_addr;
    ZeptLibCallback2<int, int, ::zeptdl_msg_st*> zeptdl_get_msg;
    ZeptLibCallback4<uint32_t, const ::zeptdl_msg_st*, ::zeptdl_msg_str_option_et, uint32_t,
                     ::zeptdl_msg_str_st*>
        zeptdl_get_msg_str;
    ZeptLibCallback2<int, const ::zeptdl_msg_st*, ::zeptdl_msg_st*> zeptdl_get_next_msg;
    ZeptLibCallback2<int, const ::zeptdl_msg_st*, ::zeptdl_msg_st*> zeptdl_get_previous_msg;
    ZeptLibCallback2<::zeptl_return_et, const char*, uint32_t> zeptdl_elf_file_load;
    ZeptLibCallback0<void> zeptdl_elf_file_unload_all;
    ZeptLibCallback1<::zeptl_return_et, const char*> zeptdl_zept_file_load;
    ZeptLibCallback2<uint32_t, ::zctrl_rcfd_et, const ::zeptdl_device_callback_st*>
        zeptdl_set_device_callback;
    ZeptLibCallback2<::zeptl_return_et, const ::zeptl_zeptc_st*, float> zeptdl_set_zeptconfig;
    ZeptLibCallback1<::zeptl_return_et, const char*> zeptdl_set_zeptconfig_with_file;
    // The size is passed in kilobytes, not bytes. A null data pointer is allowed and passes
    // through unchanged for the re-run request.
    ZeptLibCallback4<::zeptl_return_et, const uint8_t*, uint32_t, ::zctrl_trace_data_format_et,
                     ::zeptdl_decoding_mode_et>
        zeptdl_decode;
    ZeptLibCallback0<void> zeptdl_clear;
    ZeptLibCallback0<const ::zeptdl_error_counter_st*> zeptdl_get_error_counter;
    // Returns a const pointer. Decoder copies the markers into a record that it owns itself.
    ZeptLibCallback0<const ::zeptdl_trace_marker_st*> zeptdl_get_trace_marker;

    // Every member in table order.
    std::array<const ZeptLibCallbackBase*, 24> members() const;
};

}  // namespace zept_py

#endif  // ZEPT_PY_DECODER_LIB_TABLE_H
