/* Example program of the decoder interface: loads libzept_decoder.so the way a caller does (by
 * path, every function looked up by name), loads a .zept trace file and prints each decoded
 * message (index, relative time, observation point, message type and the fields of its type),
 * then the load's return code and the error counters.
 *
 *   zept_decoder_example [library path] [.zept trace file]
 *
 * Exit status 0 when the file was loaded (also with decoding errors, which the output shows), 1
 * when the library or a function cannot be found or the file cannot be loaded. */
#include <dlfcn.h>
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include "zept_decoder.h"

#ifndef ZEPT_DECODER_LIB
#define ZEPT_DECODER_LIB "libzept_decoder.so"
#endif
#ifndef ZEPT_EXAMPLE_TRACE
#define ZEPT_EXAMPLE_TRACE "decoder_example.zept"
#endif

/* The functions this example uses, looked up by their export names. */
struct decoder {
    zeptl_return_et (*lib_init)(unsigned int);
    const zeptl_version_st* (*lib_version)(void);
    const char* (*get_error)(void);
    zeptl_return_et (*zept_file_load)(const char*);
    int (*get_num_msg)(void);
    int (*get_msg)(int, zeptdl_msg_st*);
    const zeptdl_error_counter_st* (*get_error_counter)(void);
};

/* Stores the address of export `name` in `field`; reports a missing one. */
#define BIND(field, name)                                                      \
    do {                                                                       \
        void* address_ = dlsym(lib, name);                                     \
        if (address_ == NULL) fprintf(stderr, "%s not found in the library\n", name); \
        memcpy(&d->field, &address_, sizeof address_);                         \
    } while (0)

static int bind(void* lib, struct decoder* d) {
    BIND(lib_init, "zeptdl_lib_init");
    BIND(lib_version, "zeptdl_lib_version");
    BIND(get_error, "zeptdl_get_error");
    BIND(zept_file_load, "zeptdl_zept_file_load");
    BIND(get_num_msg, "zeptdl_get_num_msg");
    BIND(get_msg, "zeptdl_get_msg");
    BIND(get_error_counter, "zeptdl_get_error_counter");
    return d->lib_init && d->lib_version && d->get_error && d->zept_file_load && d->get_num_msg &&
           d->get_msg && d->get_error_counter;
}

static const char* type_name(unsigned type) {
    switch (type) {
    case ZCTRL_MT_ENDOFTRACE: return "ENDOFTRACE";
    case ZCTRL_MT_IFTG: return "IFTG";
    case ZCTRL_MT_IGNORE: return "IGNORE";
    case ZCTRL_MT_ERROR_MSG_FIFO: return "ERROR_MSG_FIFO";
    case ZCTRL_MT_ERROR_MSG_FIFO_PTU: return "ERROR_MSG_FIFO_PTU";
    case ZCTRL_MT_ERROR_MSG_OTHER: return "ERROR_MSG_OTHER";
    case ZCTRL_MT_DATA: return "DATA";
    case ZCTRL_MT_WATCH: return "WATCH";
    case ZCTRL_MT_COUNTER: return "COUNTER";
    case ZCTRL_MT_TIME: return "TIME";
    case ZCTRL_MT_STATUS: return "STATUS";
    case ZCTRL_MT_OTGB: return "OTGB";
    case ZCTRL_MT_PTU: return "PTU";
    default: return "UNKNOWN";
    }
}

/* The fields of the message's type. */
static void print_fields(const zeptdl_msg_st* m) {
    switch (m->msg_type) {
    case ZCTRL_MT_TIME:
        printf("time=%" PRIu64 " tsa=%u", m->mt_time.time, m->mt_time.is_tsa);
        break;
    case ZCTRL_MT_DATA:
        printf("%s", m->mt_data.r_not_w == 1 ? "read" : m->mt_data.r_not_w == 0 ? "write" : "access");
        if (m->mt_data.addr_valid) printf(" addr=0x%08X", m->mt_data.addr);
        printf(" data=0x%" PRIX64 " bytes=%u", m->mt_data.data, m->mt_data.num_bytes);
        break;
    case ZCTRL_MT_PTU:
        printf("subtype=%u", m->mt_ptu.subtype);
        if (m->mt_ptu.subtype == ZCTRL_MSTP_SEQUENCE)
            printf(" first=0x%08X last=0x%08X", m->mt_ptu.mstp_sequence.first, m->mt_ptu.mstp_sequence.last);
        else if (m->mt_ptu.subtype == ZCTRL_MSTP_CFT_CALL || m->mt_ptu.subtype == ZCTRL_MSTP_CFT_RET)
            printf(" source=0x%08X target=0x%08X", m->mt_ptu.mstp_cft_call.source, m->mt_ptu.mstp_cft_call.target);
        if (m->mt_ptu.start_of_trace) printf(" start_of_trace");
        if (m->mt_ptu.end_of_trace) printf(" end_of_trace");
        break;
    case ZCTRL_MT_STATUS:
        printf("value=0x%08X", m->mt_status.value);
        break;
    case ZCTRL_MT_WATCH:
        printf("watchpoints=0x%08X", m->mt_watch.watchpoints);
        break;
    case ZCTRL_MT_COUNTER:
        printf("counter=%u value=%" PRIu64, m->mt_counter.index, m->mt_counter.value);
        break;
    case ZCTRL_MT_OTGB:
        printf("value=0x%" PRIX64, m->mt_otgb.data);
        break;
    default:
        break;
    }
}

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : ZEPT_DECODER_LIB;
    const char* trace = argc > 2 ? argv[2] : ZEPT_EXAMPLE_TRACE;
    void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (lib == NULL) {
        printf("cannot load %s: %s\n", path, dlerror());
        return 1;
    }
    struct decoder d;
    memset(&d, 0, sizeof d);
    if (!bind(lib, &d)) {
        dlclose(lib);
        return 1;
    }
    const zeptl_version_st* v = d.lib_version();
    printf("zept_decoder %u.%u.%u\n", v->major, v->minor, v->build);
    if (d.lib_init(ZEPTDLIB_VERSION_MAJOR) != ZEPTL_RET_SUCCESS) {
        printf("zeptdl_lib_init failed: %s\n", d.get_error());
        dlclose(lib);
        return 1;
    }

    const zeptl_return_et rc = d.zept_file_load(trace);
    const char* error = d.get_error();
    const int count = d.get_num_msg();
    printf("%s: %d messages\n", trace, count);
    printf("index    time  opoint  type                fields\n");
    for (int i = 0; i < count; ++i) {
        zeptdl_msg_st m;
        if (d.get_msg(i, &m) != i) break;
        printf("%5u %7" PRId64 "  %6u  %-18s  ", m.index, m.time_r, m.opoint, type_name(m.msg_type));
        print_fields(&m);
        printf("\n");
    }
    printf("return code 0x%X (%s)\n", (unsigned)rc, error != NULL ? error : "no error");
    const zeptdl_error_counter_st* c = d.get_error_counter();
    printf("error counters: sum_of_all=%u wced=%u eiaa=%u eitm=%u edem=%u etfo=%u etfop=%u ecthg=%u\n",
           c->sum_of_all, c->wced, c->eiaa, c->eitm, c->edem, c->etfo, c->etfop, c->ecthg);
    dlclose(lib);
    return rc == ZEPTL_RET_SUCCESS || rc == ZEPTL_RET_TRACE_DECODING_ERRORS ? 0 : 1;
}
