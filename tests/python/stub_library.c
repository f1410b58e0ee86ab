// A stand-in for the three ZEPT libraries in the binding tests: it exports every function name that
// the Python classes bind (the partial build leaves one out per class) and gives the handshake
// functions a little behaviour that the tests can observe.
//
// *_lib_init(v): 7 returns the code 0x10100; 9 waits (at most 10 s) until another thread has called
// a get_error function, returning 0 when it did and 0x10 when it timed out; any other value adds v
// to the library's state and returns 0. *_get_error() returns "state <n>". *_lib_version() gives
// 1.2.772.
//
// A gate for the thread tests, worked through ctypes: while it is closed (stub_gate_close()), the
// gated exports (zeptcl_get_dtu_ctrl, zeptcl_get_tg, zeptdl_decode, zeptdl_get_msg,
// zeptdl_zept_file_load, zeptrl_connect_device, zeptrl_stop_recording, zeptrl_read_block,
// zeptdl_get_trace_marker) wait until stub_gate_open(), at most 10 s, and return 0 (0x10 after a
// time-out), writing nothing but zeptrl_read_block's num_bytes_ok (num_bytes, after the gate);
// zeptdl_get_trace_marker returns a marker of zeros. stub_inside() is the number of threads inside
// gated exports now, stub_most_inside() the most at once since the gate closed. stub_calls()
// counts the calls of the gated exports and of the other exports below.
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <time.h>

#define EXPORT __attribute__((visibility("default")))

static unsigned int state;
static atomic_int error_text_asked;
static char error_text[32];
static const uint8_t version[4] = {1, 2, 0x04, 0x03};

static int lib_init(unsigned int v) {
    if (v == 7) return 0x10100;
    if (v == 9) {
        const struct timespec step = {0, 1000000};
        for (int i = 0; i < 10000; ++i) {
            if (atomic_load(&error_text_asked)) return 0;
            nanosleep(&step, NULL);
        }
        return 0x10;
    }
    state += v;
    return 0;
}

static const char* get_error(void) {
    atomic_store(&error_text_asked, 1);
    snprintf(error_text, sizeof error_text, "state %u", state);
    return error_text;
}

#ifndef ZEPT_STUB_PARTIAL
EXPORT const char* zeptcl_get_error(void) { return get_error(); }
EXPORT const void* zeptdl_lib_version(void) { return version; }
EXPORT int zeptrl_lib_init(unsigned int v) { return lib_init(v); }
#endif
EXPORT int zeptcl_lib_init(unsigned int v) { return lib_init(v); }
EXPORT const void* zeptcl_lib_version(void) { return version; }
EXPORT int zeptdl_lib_init(unsigned int v) { return lib_init(v); }
EXPORT const char* zeptdl_get_error(void) { return get_error(); }
EXPORT const void* zeptrl_lib_version(void) { return version; }
EXPORT const char* zeptrl_get_error(void) { return get_error(); }

static atomic_int calls;
EXPORT int stub_calls(void) { return atomic_load(&calls); }

static atomic_int gate_closed;
static atomic_int inside;
static atomic_int most_inside;

EXPORT void stub_gate_close(void) {
    atomic_store(&most_inside, 0);
    atomic_store(&gate_closed, 1);
}
EXPORT void stub_gate_open(void) { atomic_store(&gate_closed, 0); }
EXPORT int stub_inside(void) { return atomic_load(&inside); }
EXPORT int stub_most_inside(void) { return atomic_load(&most_inside); }

static int pass_gate(void) {
    atomic_fetch_add(&calls, 1);
    const int now = atomic_fetch_add(&inside, 1) + 1;
    int most = atomic_load(&most_inside);
    while (now > most && !atomic_compare_exchange_weak(&most_inside, &most, now)) {
    }
    const struct timespec step = {0, 1000000};
    int waited = 0;
    while (atomic_load(&gate_closed) && waited < 10000) {
        nanosleep(&step, NULL);
        ++waited;
    }
    atomic_fetch_sub(&inside, 1);
    return atomic_load(&gate_closed) ? 0x10 : 0;
}

#define GATED(name) \
    EXPORT int name(void) { return pass_gate(); }
GATED(zeptcl_get_dtu_ctrl)
GATED(zeptcl_get_tg)
GATED(zeptdl_decode)
GATED(zeptdl_get_msg)
GATED(zeptdl_zept_file_load)
GATED(zeptrl_connect_device)
GATED(zeptrl_stop_recording)

EXPORT int zeptrl_read_block(uint32_t addr, void* data, uint32_t num_bytes,
                             uint32_t* num_bytes_ok) {
    (void)addr;
    (void)data;
    const int result = pass_gate();
    if (num_bytes_ok != NULL) *num_bytes_ok = num_bytes;
    return result;
}

EXPORT const void* zeptdl_get_trace_marker(void) {
    static const uint32_t marker[16];
    pass_gate();
    return marker;
}

// The other exports exist only to be found.
#define STUB(name)                   \
    EXPORT int name(void) {          \
        atomic_fetch_add(&calls, 1); \
        return 0x10;                 \
    }
STUB(zeptcl_get_active_opoints)
STUB(zeptcl_get_dcu)
STUB(zeptcl_get_dtu_exclude_csa)
STUB(zeptcl_get_zeptconfig)
STUB(zeptcl_get_mcx_time)
STUB(zeptcl_get_otgb_ctrl)
STUB(zeptcl_get_ptu_ctrl)
STUB(zeptcl_get_recbuf)
STUB(zeptcl_get_reg)
STUB(zeptcl_init)
STUB(zeptcl_load_zeptc_file)
STUB(zeptcl_release_opoint)
STUB(zeptcl_save_zeptc_file)
STUB(zeptcl_set_dcu)
STUB(zeptcl_set_dtu_ctrl)
STUB(zeptcl_set_dtu_exclude_csa)
STUB(zeptcl_set_zeptconfig)
STUB(zeptcl_set_mcx_time)
STUB(zeptcl_set_otgb_ctrl)
STUB(zeptcl_set_ptu_ctrl)
STUB(zeptcl_set_recbuf)
STUB(zeptcl_set_reg)
STUB(zeptcl_set_tg)
STUB(zeptcl_setup_opoint)
STUB(zeptdl_get_num_msg)
STUB(zeptdl_get_instr)
STUB(zeptdl_get_instr_type)
STUB(zeptdl_get_code_symbol)
STUB(zeptdl_get_code_symbol_addr)
STUB(zeptdl_get_data_symbol)
STUB(zeptdl_get_data_symbol_addr)
STUB(zeptdl_get_msg_str)
STUB(zeptdl_get_next_msg)
STUB(zeptdl_get_previous_msg)
STUB(zeptdl_elf_file_load)
STUB(zeptdl_elf_file_unload_all)
STUB(zeptdl_set_device_callback)
STUB(zeptdl_set_zeptconfig)
STUB(zeptdl_set_zeptconfig_with_file)
STUB(zeptdl_clear)
STUB(zeptdl_get_error_counter)
STUB(zeptrl_device_connected)
STUB(zeptrl_disconnect_device)
STUB(zeptrl_get_data_from_fifo)
STUB(zeptrl_get_recstate)
STUB(zeptrl_zept_frequency_measurement)
STUB(zeptrl_open_trace_file)
STUB(zeptrl_qry_devices)
STUB(zeptrl_read)
STUB(zeptrl_read_list)
STUB(zeptrl_reset_device)
STUB(zeptrl_set_zeptconfig)
STUB(zeptrl_set_trace_buf)
STUB(zeptrl_start_recording)
STUB(zeptrl_write)
STUB(zeptrl_write_block)
STUB(zeptrl_write_list)
