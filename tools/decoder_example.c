/* Example program of the decoder interface: loads libzept_decoder.so the way a caller does (by
 * path, every function looked up by name), loads a .zept trace file and prints each decoded
 * message as the text columns a trace viewer shows (index, absolute and relative time, observation
 * point, operation, address, data, symbol with its offset, comment), a program-trace message with
 * one further line per listed instruction, then the load's return code and the error counters.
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
    unsigned int (*get_msg_str)(const zeptdl_msg_st*, zeptdl_msg_str_option_et, unsigned int,
                                zeptdl_msg_str_st*);
    const zeptdl_error_counter_st* (*get_error_counter)(void);
};

/* Stores the address of export `name` in `field`; reports a missing one. */
#define BIND(field, name)                                                             \
    do {                                                                              \
        void* address_ = dlsym(lib, name);                                            \
        if (address_ == NULL) fprintf(stderr, "%s not found in the library\n", name); \
        memcpy(&d->field, &address_, sizeof address_);                                \
    } while (0)

static int bind(void* lib, struct decoder* d) {
    BIND(lib_init, "zeptdl_lib_init");
    BIND(lib_version, "zeptdl_lib_version");
    BIND(get_error, "zeptdl_get_error");
    BIND(zept_file_load, "zeptdl_zept_file_load");
    BIND(get_num_msg, "zeptdl_get_num_msg");
    BIND(get_msg, "zeptdl_get_msg");
    BIND(get_msg_str, "zeptdl_get_msg_str");
    BIND(get_error_counter, "zeptdl_get_error_counter");
    return d->lib_init && d->lib_version && d->get_error && d->zept_file_load && d->get_num_msg &&
           d->get_msg && d->get_msg_str && d->get_error_counter;
}

/* One row of texts: the message's columns, or (continued) a further listing line of it; trailing
 * blanks are left out. */
static void print_row(const zeptdl_msg_str_st* s, int continued) {
    char row[1024];
    int n;
    if (continued)
        n = snprintf(row, sizeof row, "%5s  %-13s %-6s %-6s %-9s %-8s %-8s ", "", "", "", "",
                     s->operation, s->addr, "");
    else
        n = snprintf(row, sizeof row, "%5u  %-13s %-6s %-6s %-9s %-8s %-8s ", s->index, s->time_a,
                     s->time_r, s->opoint, s->operation, s->addr, s->data);
    if (n < 0 || (size_t)n >= sizeof row) n = (int)sizeof row - 1;
    snprintf(row + n, sizeof row - (size_t)n, "%s%s%s%s%s", s->symbol,
             s->symbol_offset[0] != '\0' ? "+" : "", s->symbol_offset,
             s->comment[0] != '\0' ? "  " : "", s->comment);
    n = (int)strlen(row);
    while (n > 0 && row[n - 1] == ' ') row[--n] = '\0';
    printf("%s\n", row);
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
    printf("index  time_a        time_r point  operation addr     data     symbol  comment\n");
    for (int i = 0; i < count; ++i) {
        zeptdl_msg_st m;
        if (d.get_msg(i, &m) != i) break;
        /* Line 0 gives the number of listing lines; the others follow one call each. */
        zeptdl_msg_str_st s;
        const unsigned lines = d.get_msg_str(&m, ZEPTDL_MSO_BSC, 0, &s);
        print_row(&s, 0);
        for (unsigned line = 1; line < lines; ++line) {
            d.get_msg_str(&m, ZEPTDL_MSO_BSC, line, &s);
            print_row(&s, 1);
        }
    }
    printf("return code 0x%X (%s)\n", (unsigned)rc, error != NULL ? error : "no error");
    const zeptdl_error_counter_st* c = d.get_error_counter();
    printf(
        "error counters: sum_of_all=%u wced=%u eiaa=%u eitm=%u edem=%u etfo=%u etfop=%u ecthg=%u\n",
        c->sum_of_all, c->wced, c->eiaa, c->eitm, c->edem, c->etfo, c->etfop, c->ecthg);
    dlclose(lib);
    return rc == ZEPTL_RET_SUCCESS || rc == ZEPTL_RET_TRACE_DECODING_ERRORS ? 0 : 1;
}
