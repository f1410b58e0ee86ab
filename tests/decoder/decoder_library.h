// zept_decoder loaded the way a caller loads it: the shared object by its path, every function
// looked up by its export name. One load per test program; the library's state is process-wide,
// so each test sets the configuration it needs first.
//
// The test program also builds configurations and sample trace files with its own copy of the
// configuration model (through the sample maker); nothing of it is shared with the library.
#pragma once

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "zept_decoder.h"
#include "tests/temp_file.h"
#include "tests/zept_expect.h"

namespace zept_dl_test {

// The 24 entry points, typed by the header's own declarations.
struct DecoderLib {
    void* handle = nullptr;
    decltype(&::zeptdl_lib_init) lib_init = nullptr;
    decltype(&::zeptdl_lib_version) lib_version = nullptr;
    decltype(&::zeptdl_get_error) get_error = nullptr;
    decltype(&::zeptdl_set_zeptconfig) set_zeptconfig = nullptr;
    decltype(&::zeptdl_set_zeptconfig_with_file) set_zeptconfig_with_file = nullptr;
    decltype(&::zeptdl_zept_file_load) zept_file_load = nullptr;
    decltype(&::zeptdl_decode) decode = nullptr;
    decltype(&::zeptdl_clear) clear = nullptr;
    decltype(&::zeptdl_get_num_msg) get_num_msg = nullptr;
    decltype(&::zeptdl_get_msg) get_msg = nullptr;
    decltype(&::zeptdl_get_next_msg) get_next_msg = nullptr;
    decltype(&::zeptdl_get_previous_msg) get_previous_msg = nullptr;
    decltype(&::zeptdl_get_error_counter) get_error_counter = nullptr;
    decltype(&::zeptdl_get_trace_marker) get_trace_marker = nullptr;
    decltype(&::zeptdl_elf_file_load) elf_file_load = nullptr;
    decltype(&::zeptdl_elf_file_unload_all) elf_file_unload_all = nullptr;
    decltype(&::zeptdl_set_device_callback) set_device_callback = nullptr;
    decltype(&::zeptdl_get_code_symbol) get_code_symbol = nullptr;
    decltype(&::zeptdl_get_data_symbol) get_data_symbol = nullptr;
    decltype(&::zeptdl_get_code_symbol_addr) get_code_symbol_addr = nullptr;
    decltype(&::zeptdl_get_data_symbol_addr) get_data_symbol_addr = nullptr;
    decltype(&::zeptdl_get_instr) get_instr = nullptr;
    decltype(&::zeptdl_get_instr_type) get_instr_type = nullptr;
    decltype(&::zeptdl_get_msg_str) get_msg_str = nullptr;
};

// The value of enum type E that a C caller passes as the 32-bit word `word`, also outside the
// enum's declared items.
template <typename E>
E as(uint32_t word) {
    return static_cast<E>(static_cast<int32_t>(word));
}

// Loads the library at `path` and resolves every function; a missing one fails the test that asks
// for it. A path that the process has not loaded yet (a copy of the library) gives a load of its
// own, with its own state: a fresh library, as in a new process, until it is closed.
inline DecoderLib open_decoder_library(const char* path) {
    DecoderLib l;
    l.handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (l.handle == nullptr) return l;
    auto bind = [&l](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(l.handle, name));
    };
    bind(l.lib_init, "zeptdl_lib_init");
    bind(l.lib_version, "zeptdl_lib_version");
    bind(l.get_error, "zeptdl_get_error");
    bind(l.set_zeptconfig, "zeptdl_set_zeptconfig");
    bind(l.set_zeptconfig_with_file, "zeptdl_set_zeptconfig_with_file");
    bind(l.zept_file_load, "zeptdl_zept_file_load");
    bind(l.decode, "zeptdl_decode");
    bind(l.clear, "zeptdl_clear");
    bind(l.get_num_msg, "zeptdl_get_num_msg");
    bind(l.get_msg, "zeptdl_get_msg");
    bind(l.get_next_msg, "zeptdl_get_next_msg");
    bind(l.get_previous_msg, "zeptdl_get_previous_msg");
    bind(l.get_error_counter, "zeptdl_get_error_counter");
    bind(l.get_trace_marker, "zeptdl_get_trace_marker");
    bind(l.elf_file_load, "zeptdl_elf_file_load");
    bind(l.elf_file_unload_all, "zeptdl_elf_file_unload_all");
    bind(l.set_device_callback, "zeptdl_set_device_callback");
    bind(l.get_code_symbol, "zeptdl_get_code_symbol");
    bind(l.get_data_symbol, "zeptdl_get_data_symbol");
    bind(l.get_code_symbol_addr, "zeptdl_get_code_symbol_addr");
    bind(l.get_data_symbol_addr, "zeptdl_get_data_symbol_addr");
    bind(l.get_instr, "zeptdl_get_instr");
    bind(l.get_instr_type, "zeptdl_get_instr_type");
    bind(l.get_msg_str, "zeptdl_get_msg_str");
    return l;
}

// Loads the library once per test program and resolves every function; a missing one fails the
// test that asks for it.
inline DecoderLib& lib() {
    static DecoderLib d = open_decoder_library(ZEPT_DECODER_LIB);
    return d;
}

// The last-error text as a string, "(null)" when the library holds none.
inline std::string error_text() {
    const char* text = lib().get_error();
    return text != nullptr ? text : "(null)";
}

// The library whose calls the EXPECT_ZEPT macros check.
#define ZEPT_TEST_LAST_ERROR() zept_dl_test::lib().get_error()

inline constexpr const char* expected_text_null_pointer = "NULL pointer parameter not allowed";
inline constexpr const char* expected_text_decodes_with_errors = "Trace file decodes with errors";

// Every output message of the last decoding, read through zeptdl_get_msg.
inline std::vector<zeptdl_msg_st> messages() {
    std::vector<zeptdl_msg_st> out;
    const int n = lib().get_num_msg();
    for (int i = 0; i < n; ++i) {
        zeptdl_msg_st m;
        std::memset(&m, 0xAB, sizeof m);
        EXPECT_EQ(lib().get_msg(i, &m), i);
        out.push_back(m);
    }
    return out;
}

using zept::test::scratch_dir;
using zept::test::scratch_file;

// The whole file, empty when it cannot be read.
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace zept_dl_test
