// zept_recorder_obx loaded the way a caller loads it, against the simulated access server. The
// simulated server is loaded first by its path; the recorder's load of the client library by bare
// file name then finds that instance. One load of each per test program; the recorder's state is
// process-wide, so the fixture disconnects and resets the simulated world before each test.
#pragma once

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "config_model/catalogue/device_catalogue.h"
#include "tools/obx_sim/obx_sim.h"
#include "zept_recorder_obx.h"
#include "tests/devices.h"
#include "tests/zept_expect.h"

namespace zept_test {

using namespace zept_devices;

// The client identity as the simulated server keeps it (88 bytes).
struct ObxIdentity {
    char name[32];
    char maker[32];
    uint8_t version[4];
    char date[12];
    uint8_t zero[8];
};
static_assert(sizeof(ObxIdentity) == 88);

inline constexpr const char* expected_text_no_device = "No device connected";
inline constexpr const char* expected_text_null_pointer = "NULL pointer parameter not allowed";

// The simulated access server's controls.
struct Sim {
    void* handle = nullptr;
#define OBXSIM_FN(name) decltype(&::obxsim_##name) name = nullptr;
    OBXSIM_FN(reset)
    OBXSIM_FN(set_load)
    OBXSIM_FN(set_version)
    OBXSIM_FN(add_server)
    OBXSIM_FN(set_start_polls)
    OBXSIM_FN(set_server_keys)
    OBXSIM_FN(set_list_error)
    OBXSIM_FN(set_reported_server_count)
    OBXSIM_FN(add_device)
    OBXSIM_FN(add_core)
    OBXSIM_FN(set_core_fail168)
    OBXSIM_FN(set_no_core_error)
    OBXSIM_FN(set_open_core_error)
    OBXSIM_FN(set_access_kind)
    OBXSIM_FN(set_extra_handle_error)
    OBXSIM_FN(set_close_failure)
    OBXSIM_FN(add_fault)
    OBXSIM_FN(add_short_read)
    OBXSIM_FN(add_short_reply)
    OBXSIM_FN(fault_count)
    OBXSIM_FN(clear_faults)
    OBXSIM_FN(set_probe_clock)
    OBXSIM_FN(probe_clock)
    OBXSIM_FN(set_reset_counter)
    OBXSIM_FN(set_halted)
    OBXSIM_FN(set_reset_behaviour)
    OBXSIM_FN(poke)
    OBXSIM_FN(peek)
    OBXSIM_FN(log_count)
    OBXSIM_FN(log_get)
    OBXSIM_FN(log_clear)
    OBXSIM_FN(client_identity)
    OBXSIM_FN(open_handles)
    OBXSIM_FN(open_cores)
    OBXSIM_FN(trace_setup)
    OBXSIM_FN(produce)
    OBXSIM_FN(trace_end)
    OBXSIM_FN(set_trace_status)
    OBXSIM_FN(wait_polls)
    OBXSIM_FN(trace_delivered)
    OBXSIM_FN(trace_dropped)
    OBXSIM_FN(trace_restarts)
    OBXSIM_FN(set_rate)
    OBXSIM_FN(device_time_us)
    OBXSIM_FN(set_module_status)
    OBXSIM_FN(module_status)
    OBXSIM_FN(set_ocs_register)
    OBXSIM_FN(set_keep_trailers)
    OBXSIM_FN(set_core_info_offset)
    OBXSIM_FN(unknown_handle_calls)
#undef OBXSIM_FN

    // The log entries of one kind, in order.
    std::vector<obxsim_log_entry> calls(int call) const {
        std::vector<obxsim_log_entry> out;
        for (int i = 0; i < log_count(); ++i) {
            obxsim_log_entry e{};
            log_get(i, &e);
            if (call == 0 || e.call == call) out.push_back(e);
        }
        return out;
    }
    // The device accesses (space 0 and 1) that wrote, in order.
    std::vector<obxsim_log_entry> device_writes() const {
        std::vector<obxsim_log_entry> out;
        for (const obxsim_log_entry& e : calls(OBXSIM_ACCESS)) {
            if (e.write != 0 && e.space != 0x84) out.push_back(e);
        }
        return out;
    }
};

// The recorder's exports.
struct Recorder {
    void* handle = nullptr;
#define ZEPTRL_FN(name) decltype(&::zeptrl_##name) name = nullptr;
    ZEPTRL_FN(lib_init)
    ZEPTRL_FN(lib_version)
    ZEPTRL_FN(get_error)
    ZEPTRL_FN(qry_devices)
    ZEPTRL_FN(connect_device)
    ZEPTRL_FN(device_connected)
    ZEPTRL_FN(disconnect_device)
    ZEPTRL_FN(reset_device)
    ZEPTRL_FN(read)
    ZEPTRL_FN(write)
    ZEPTRL_FN(read_block)
    ZEPTRL_FN(write_block)
    ZEPTRL_FN(read_list)
    ZEPTRL_FN(write_list)
    ZEPTRL_FN(set_zeptconfig)
    ZEPTRL_FN(set_trace_buf)
    ZEPTRL_FN(open_trace_file)
    ZEPTRL_FN(start_recording)
    ZEPTRL_FN(get_recstate)
    ZEPTRL_FN(get_data_from_fifo)
    ZEPTRL_FN(stop_recording)
#undef ZEPTRL_FN
};

template <typename T>
void bind(void* handle, T& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<T>>(dlsym(handle, name));
}

inline Sim load_sim() {
    Sim s;
    s.handle = dlopen(OBX_SIM_LIB, RTLD_NOW | RTLD_LOCAL);
    if (s.handle == nullptr) return s;
#define OBXSIM_BIND(name) bind(s.handle, s.name, "obxsim_" #name);
    OBXSIM_BIND(reset)
    OBXSIM_BIND(set_load)
    OBXSIM_BIND(set_version)
    OBXSIM_BIND(add_server)
    OBXSIM_BIND(set_start_polls)
    OBXSIM_BIND(set_server_keys)
    OBXSIM_BIND(set_list_error)
    OBXSIM_BIND(set_reported_server_count)
    OBXSIM_BIND(add_device)
    OBXSIM_BIND(add_core)
    OBXSIM_BIND(set_core_fail168)
    OBXSIM_BIND(set_no_core_error)
    OBXSIM_BIND(set_open_core_error)
    OBXSIM_BIND(set_access_kind)
    OBXSIM_BIND(set_extra_handle_error)
    OBXSIM_BIND(set_close_failure)
    OBXSIM_BIND(add_fault)
    OBXSIM_BIND(add_short_read)
    OBXSIM_BIND(add_short_reply)
    OBXSIM_BIND(fault_count)
    OBXSIM_BIND(clear_faults)
    OBXSIM_BIND(set_probe_clock)
    OBXSIM_BIND(probe_clock)
    OBXSIM_BIND(set_reset_counter)
    OBXSIM_BIND(set_halted)
    OBXSIM_BIND(set_reset_behaviour)
    OBXSIM_BIND(poke)
    OBXSIM_BIND(peek)
    OBXSIM_BIND(log_count)
    OBXSIM_BIND(log_get)
    OBXSIM_BIND(log_clear)
    OBXSIM_BIND(client_identity)
    OBXSIM_BIND(open_handles)
    OBXSIM_BIND(open_cores)
    OBXSIM_BIND(trace_setup)
    OBXSIM_BIND(produce)
    OBXSIM_BIND(trace_end)
    OBXSIM_BIND(set_trace_status)
    OBXSIM_BIND(wait_polls)
    OBXSIM_BIND(trace_delivered)
    OBXSIM_BIND(trace_dropped)
    OBXSIM_BIND(trace_restarts)
    OBXSIM_BIND(set_rate)
    OBXSIM_BIND(device_time_us)
    OBXSIM_BIND(set_module_status)
    OBXSIM_BIND(module_status)
    OBXSIM_BIND(set_ocs_register)
    OBXSIM_BIND(set_keep_trailers)
    OBXSIM_BIND(set_core_info_offset)
    OBXSIM_BIND(unknown_handle_calls)
#undef OBXSIM_BIND
    return s;
}

inline Recorder load_recorder() {
    Recorder r;
    r.handle = dlopen(ZEPT_RECORDER_LIB, RTLD_NOW | RTLD_LOCAL);
    if (r.handle == nullptr) return r;
#define ZEPTRL_BIND(name) bind(r.handle, r.name, "zeptrl_" #name);
    ZEPTRL_BIND(lib_init)
    ZEPTRL_BIND(lib_version)
    ZEPTRL_BIND(get_error)
    ZEPTRL_BIND(qry_devices)
    ZEPTRL_BIND(connect_device)
    ZEPTRL_BIND(device_connected)
    ZEPTRL_BIND(disconnect_device)
    ZEPTRL_BIND(reset_device)
    ZEPTRL_BIND(read)
    ZEPTRL_BIND(write)
    ZEPTRL_BIND(read_block)
    ZEPTRL_BIND(write_block)
    ZEPTRL_BIND(read_list)
    ZEPTRL_BIND(write_list)
    ZEPTRL_BIND(set_zeptconfig)
    ZEPTRL_BIND(set_trace_buf)
    ZEPTRL_BIND(open_trace_file)
    ZEPTRL_BIND(start_recording)
    ZEPTRL_BIND(get_recstate)
    ZEPTRL_BIND(get_data_from_fifo)
    ZEPTRL_BIND(stop_recording)
#undef ZEPTRL_BIND
    return r;
}

// The simulated server and the recorder of the test program, loaded once in this order.
inline Sim& sim() {
    static Sim s = load_sim();
    return s;
}
inline Recorder& rec() {
    sim();
    static Recorder r = load_recorder();
    return r;
}

inline std::string error_text() {
    const char* text = rec().get_error();
    return text != nullptr ? text : "(null)";
}

// The library whose calls the EXPECT_ZEPT macros check.
#define ZEPT_TEST_LAST_ERROR() zept_test::rec().get_error()

// A connection record asking for a device type (0: any) on "localhost".
inline mcd_core_con_info_st request(uint32_t device_type = 0) {
    mcd_core_con_info_st r{};
    std::strcpy(r.host, "localhost");
    r.device_type = device_type;
    return r;
}

// Generation of a device id, for the simulated cores: the catalogue's for a concrete device; 3 for
// the generation-3 id the catalogue does not know (no_trace_device); 2 for every other id.
inline int generation_of(uint32_t jtag) {
    if (const int generation = zept::device_generation(jtag); generation != 0) return generation;
    return (jtag & zept::device_id_mask) == no_trace_device ? 3 : 2;
}

// Base of each test: the library started once per program, no device connected, a fresh world
// with one running "EOBX" server holding one debug-interface device with one core.
class RecorderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_NE(sim().handle, nullptr) << dlerror();
        ASSERT_NE(rec().handle, nullptr) << dlerror();
        static bool started = false;
        if (!started) {
            started = true;
            sim().reset();
            ASSERT_EQ(rec().lib_init(3), ZEPTL_RET_SUCCESS) << error_text();
        }
    }

    void SetUp() override { reset_world(); }

    // A fresh simulated world, as each test starts with.
    void reset_world() {
        rec().disconnect_device();
        sim().reset();
        server = sim().add_server("localhost:5000", "5000", "EOBX server", 1);
    }

    void TearDown() override {
        rec().disconnect_device();
        EXPECT_EQ(sim().open_handles(), 0);
        EXPECT_EQ(sim().open_cores(), 0);
    }

    // Adds a debug-interface device (type 3) with one core of the id; returns the core number.
    int add_device(uint32_t jtag, uint8_t ed = 1, const char* acc_hw = "miniVarlock",
                   const char* serial = "SN0001", int on_server = -1, uint32_t type = 3) {
        const int device = sim().add_device(on_server < 0 ? server : on_server, type);
        return sim().add_core(device, jtag, 0x1234, ed, generation_of(jtag), acc_hw, serial);
    }

    // Adds a device and connects it.
    void connect(uint32_t jtag, uint8_t ed = 1) {
        add_device(jtag, ed);
        const mcd_core_con_info_st r = request(jtag);
        ASSERT_EQ(rec().connect_device(&r, nullptr), ZEPTL_RET_SUCCESS) << error_text();
        sim().log_clear();
    }

    int server = -1;
};

}  // namespace zept_test
