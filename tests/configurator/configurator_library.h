// zept_configurator loaded the way a caller loads it: the shared object by its path, every
// function looked up by its export name. One load per test program; the library's state is
// process-wide, so each test starts by choosing its device with zeptcl_init.
#pragma once

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

#include "zept_configurator.h"
#include "tests/devices.h"
#include "tests/temp_file.h"
#include "tests/zept_expect.h"

namespace zept_test {

using namespace zept_devices;

inline constexpr const char* expected_text_init_first = "Call zeptcl_init() first";
inline constexpr const char* expected_text_setup_first = "Call zeptcl_setup_opoint() first";
inline constexpr const char* expected_text_null_pointer = "NULL pointer parameter not allowed";

// The 29 entry points, typed by the header's own declarations.
struct Configurator {
    void* handle = nullptr;
    decltype(&::zeptcl_lib_init) lib_init = nullptr;
    decltype(&::zeptcl_lib_version) lib_version = nullptr;
    decltype(&::zeptcl_get_error) get_error = nullptr;
    decltype(&::zeptcl_init) init = nullptr;
    decltype(&::zeptcl_get_zeptconfig) get_zeptconfig = nullptr;
    decltype(&::zeptcl_set_zeptconfig) set_zeptconfig = nullptr;
    decltype(&::zeptcl_load_zeptc_file) load_zeptc_file = nullptr;
    decltype(&::zeptcl_save_zeptc_file) save_zeptc_file = nullptr;
    decltype(&::zeptcl_setup_opoint) setup_opoint = nullptr;
    decltype(&::zeptcl_release_opoint) release_opoint = nullptr;
    decltype(&::zeptcl_get_dcu) get_dcu = nullptr;
    decltype(&::zeptcl_set_dcu) set_dcu = nullptr;
    decltype(&::zeptcl_get_dtu_ctrl) get_dtu_ctrl = nullptr;
    decltype(&::zeptcl_set_dtu_ctrl) set_dtu_ctrl = nullptr;
    decltype(&::zeptcl_get_dtu_exclude_csa) get_dtu_exclude_csa = nullptr;
    decltype(&::zeptcl_set_dtu_exclude_csa) set_dtu_exclude_csa = nullptr;
    decltype(&::zeptcl_get_ptu_ctrl) get_ptu_ctrl = nullptr;
    decltype(&::zeptcl_set_ptu_ctrl) set_ptu_ctrl = nullptr;
    decltype(&::zeptcl_get_otgb_ctrl) get_otgb_ctrl = nullptr;
    decltype(&::zeptcl_set_otgb_ctrl) set_otgb_ctrl = nullptr;
    decltype(&::zeptcl_get_recbuf) get_recbuf = nullptr;
    decltype(&::zeptcl_set_recbuf) set_recbuf = nullptr;
    decltype(&::zeptcl_get_mcx_time) get_mcx_time = nullptr;
    decltype(&::zeptcl_set_mcx_time) set_mcx_time = nullptr;
    decltype(&::zeptcl_get_tg) get_tg = nullptr;
    decltype(&::zeptcl_set_tg) set_tg = nullptr;
    decltype(&::zeptcl_get_reg) get_reg = nullptr;
    decltype(&::zeptcl_set_reg) set_reg = nullptr;
    decltype(&::zeptcl_get_active_opoints) get_active_opoints = nullptr;
};

// The value of enum type E that a C caller passes as the 32-bit word `word`, also outside the
// enum's declared items: the public enums have the fixed underlying type int32_t in C++, so every
// word is a value of the enum and the entry points are called through their own types.
template <typename E>
E as(uint32_t word) {
    return static_cast<E>(static_cast<int32_t>(word));
}

// Loads the shared object at `path` and resolves every function; a missing one fails the test
// that asks for it. Each shared object loaded has its own library state.
inline Configurator load_configurator(const char* path) {
    Configurator l;
    l.handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (l.handle == nullptr) return l;
    auto bind = [&l](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(l.handle, name));
    };
    bind(l.lib_init, "zeptcl_lib_init");
    bind(l.lib_version, "zeptcl_lib_version");
    bind(l.get_error, "zeptcl_get_error");
    bind(l.init, "zeptcl_init");
    bind(l.get_zeptconfig, "zeptcl_get_zeptconfig");
    bind(l.set_zeptconfig, "zeptcl_set_zeptconfig");
    bind(l.load_zeptc_file, "zeptcl_load_zeptc_file");
    bind(l.save_zeptc_file, "zeptcl_save_zeptc_file");
    bind(l.setup_opoint, "zeptcl_setup_opoint");
    bind(l.release_opoint, "zeptcl_release_opoint");
    bind(l.get_dcu, "zeptcl_get_dcu");
    bind(l.set_dcu, "zeptcl_set_dcu");
    bind(l.get_dtu_ctrl, "zeptcl_get_dtu_ctrl");
    bind(l.set_dtu_ctrl, "zeptcl_set_dtu_ctrl");
    bind(l.get_dtu_exclude_csa, "zeptcl_get_dtu_exclude_csa");
    bind(l.set_dtu_exclude_csa, "zeptcl_set_dtu_exclude_csa");
    bind(l.get_ptu_ctrl, "zeptcl_get_ptu_ctrl");
    bind(l.set_ptu_ctrl, "zeptcl_set_ptu_ctrl");
    bind(l.get_otgb_ctrl, "zeptcl_get_otgb_ctrl");
    bind(l.set_otgb_ctrl, "zeptcl_set_otgb_ctrl");
    bind(l.get_recbuf, "zeptcl_get_recbuf");
    bind(l.set_recbuf, "zeptcl_set_recbuf");
    bind(l.get_mcx_time, "zeptcl_get_mcx_time");
    bind(l.set_mcx_time, "zeptcl_set_mcx_time");
    bind(l.get_tg, "zeptcl_get_tg");
    bind(l.set_tg, "zeptcl_set_tg");
    bind(l.get_reg, "zeptcl_get_reg");
    bind(l.set_reg, "zeptcl_set_reg");
    bind(l.get_active_opoints, "zeptcl_get_active_opoints");
    return l;
}

// The library under test, loaded once per test program.
inline Configurator& lib() {
    static Configurator c = load_configurator(ZEPT_CONFIGURATOR_LIB);
    return c;
}

// The last-error text as a string, "(null)" when the library holds none.
inline std::string error_text() {
    const char* text = lib().get_error();
    return text != nullptr ? text : "(null)";
}

// The library whose calls the EXPECT_ZEPT macros check.
#define ZEPT_TEST_LAST_ERROR() zept_test::lib().get_error()

// Chooses the device and fails the test when the library refuses it.
inline void init_device(uint32_t device) {
    ASSERT_TRUE(lib().handle != nullptr) << dlerror();
    ASSERT_ZEPT_OK(lib().init(device));
}

// Leaves the library without a current object (a refused device choice frees it).
inline void drop_object() {
    ASSERT_EQ(lib().init(qv2fx_a_step_id), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED);
}

// A copy of the current configuration record of the variant.
inline zeptl_zeptc_st current_record(zeptl_crsv_et variant = ZEPTL_CRSV_HOT) {
    const zeptl_zeptc_st* record = nullptr;
    zeptl_zeptc_st copy{};
    EXPECT_EQ(lib().get_zeptconfig(variant, &record, nullptr), ZEPTL_RET_SUCCESS) << error_text();
    if (record != nullptr) copy = *record;
    return copy;
}

// A copy of the configuration record once it no longer changes by being read. On generation 1 the
// first read of an unused bus block 1 claims the block (its multiplexer code becomes 14), and the
// first export of a configuration performs that read: a fresh configuration's first export can
// differ in ZEPT_MUX from every later one.
inline zeptl_zeptc_st settled_record(zeptl_crsv_et variant = ZEPTL_CRSV_HOT) {
    current_record(variant);
    return current_record(variant);
}

// The active observation points as a list.
inline std::vector<uint32_t> active_opoints() {
    const zctrl_opoint_et* list = nullptr;
    const unsigned count = lib().get_active_opoints(&list);
    std::vector<uint32_t> points;
    for (unsigned i = 0; i < count && list != nullptr; ++i)
        points.push_back(static_cast<uint32_t>(list[i]));
    return points;
}

// The data-trace record a getter starts from: zero except busma_sub -1 and both qualifiers 255.
inline zeptcl_dtu_ctrl_st initial_dtu() {
    zeptcl_dtu_ctrl_st dtu{};
    dtu.tq.busma_sub = -1;
    dtu.tq.busma_qual1 = 255;
    dtu.tq.busma_qual2 = 255;
    return dtu;
}

inline zctrl_addr_range_st range(uint32_t ctrl, uint32_t start, uint32_t end) {
    zctrl_addr_range_st r{};
    r.ctrl = ctrl;
    r.start = start;
    r.end = end;
    return r;
}

// Whether two recording-buffer records hold the same buffer, field by field (the padding of the
// record is not compared).
inline bool same_buffer(const zctrl_recbuf_ctrl_st& a, const zctrl_recbuf_ctrl_st& b) {
    return a.addr_kb_start == b.addr_kb_start && a.size_kb == b.size_kb &&
           a.base_addr == b.base_addr && a.zctrl_recbuf == b.zctrl_recbuf &&
           a.zctrl_tritra == b.zctrl_tritra && a.trace_memory == b.trace_memory;
}

// A recording-buffer record as text, for failure messages.
inline std::string text_of(const zctrl_recbuf_ctrl_st& b) {
    char text[128];
    std::snprintf(text, sizeof text, "{start %u size %u base %08X mode %u position %u memory %u}",
                  b.addr_kb_start, b.size_kb, b.base_addr, b.zctrl_recbuf, b.zctrl_tritra,
                  b.trace_memory);
    return text;
}

using zept::test::scratch_dir;

// The lines of a text file (without their line ends); empty when it cannot be read.
inline std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return lines;
    std::string line;
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            any = false;
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    if (any) lines.push_back(line);
    std::fclose(f);
    return lines;
}

// One register line of a saved file: address, value and register name.
struct RegisterWrite {
    uint32_t address;
    uint32_t value;
    std::string name;
};

// The register lines of a saved file, behind the empty line.
inline std::vector<RegisterWrite> register_writes(const std::vector<std::string>& lines) {
    std::vector<RegisterWrite> writes;
    bool in_registers = false;
    for (const std::string& line : lines) {
        if (!in_registers) {
            in_registers = line.empty();
            continue;
        }
        uint32_t address = 0;
        uint32_t value = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "%8" SCNx32 " %8" SCNx32 " %n", &address, &value, &used) >= 2)
            writes.push_back(
                {address, value, used > 0 ? line.substr(static_cast<size_t>(used)) : ""});
    }
    return writes;
}

// The register lines of a saved file: (address, value) pairs behind the empty line.
inline std::vector<std::pair<uint32_t, uint32_t>> register_lines(
    const std::vector<std::string>& lines) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (const RegisterWrite& w : register_writes(lines)) pairs.emplace_back(w.address, w.value);
    return pairs;
}

inline void write_text(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

}  // namespace zept_test
