// A stand-in for the three ZEPT libraries in the binding tests: it exports every function name that
// the Python classes bind (the partial build leaves one out per class) and gives the handshake
// functions a little behaviour that the tests can observe.
//
// *_lib_init(v): 7 returns the code 0x10100; 9 waits (at most 10 s) until another thread has called
// a get_error function, returning 0 when it did and 0x10 when it timed out; any other value adds v
// to the library's state and returns 0. *_get_error() returns "state <n>". *_lib_version() gives
// 1.2.772.
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <time.h>

#define EXPORT __attribute__((visibility("default")))

static unsigned int state;
static atomic_int error_text_asked;
static char error_text[32];
static const uint8_t version[4] = {1, 2, 0x04, 0x03};

static int lib_init(unsigned int v)
{
    if (v == 7)
        return 0x10100;
    if (v == 9) {
        const struct timespec step = {0, 1000000};
        for (int i = 0; i < 10000; ++i) {
            if (atomic_load(&error_text_asked))
                return 0;
            nanosleep(&step, NULL);
        }
        return 0x10;
    }
    state += v;
    return 0;
}

static const char* get_error(void)
{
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

// The other exports exist only to be found.
#define STUB(name) \
    EXPORT int name(void) { return 0x10; }
STUB(zeptcl_get_active_opoints)
STUB(zeptcl_get_dcu)
STUB(zeptcl_get_dtu_ctrl)
STUB(zeptcl_get_dtu_exclude_csa)
STUB(zeptcl_get_zeptconfig)
STUB(zeptcl_get_mcx_time)
STUB(zeptcl_get_otgb_ctrl)
STUB(zeptcl_get_ptu_ctrl)
STUB(zeptcl_get_recbuf)
STUB(zeptcl_get_reg)
STUB(zeptcl_get_tg)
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
STUB(zeptdl_get_msg)
STUB(zeptdl_get_msg_str)
STUB(zeptdl_get_next_msg)
STUB(zeptdl_get_previous_msg)
STUB(zeptdl_elf_file_load)
STUB(zeptdl_elf_file_unload_all)
STUB(zeptdl_zept_file_load)
STUB(zeptdl_set_device_callback)
STUB(zeptdl_set_zeptconfig)
STUB(zeptdl_set_zeptconfig_with_file)
STUB(zeptdl_decode)
STUB(zeptdl_clear)
STUB(zeptdl_get_error_counter)
STUB(zeptdl_get_trace_marker)
STUB(zeptrl_connect_device)
STUB(zeptrl_device_connected)
STUB(zeptrl_disconnect_device)
STUB(zeptrl_get_data_from_fifo)
STUB(zeptrl_get_recstate)
STUB(zeptrl_zept_frequency_measurement)
STUB(zeptrl_open_trace_file)
STUB(zeptrl_qry_devices)
STUB(zeptrl_read)
STUB(zeptrl_read_block)
STUB(zeptrl_read_list)
STUB(zeptrl_reset_device)
STUB(zeptrl_set_zeptconfig)
STUB(zeptrl_set_trace_buf)
STUB(zeptrl_start_recording)
STUB(zeptrl_stop_recording)
STUB(zeptrl_write)
STUB(zeptrl_write_block)
STUB(zeptrl_write_list)
