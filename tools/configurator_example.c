/* Example program of the configurator interface: loads libzept_configurator.so the way a caller
 * does (by path, every function looked up by name), chooses a device, sets up program trace of
 * CPU 0 and data trace of the SPB, sets the recording buffer, saves the configuration as a .zeptc
 * file and prints that file.
 *
 *   zept_configurator_example [library path] [.zeptc output path] [device JTAG id]
 *
 * Without arguments it uses the library of this build, writes configurator_example.zeptc into the
 * build folder and configures the QV1FxED (JTAG id 0x001E9083). Exit status 0 on success, 1 when
 * a step fails (its error text is printed). */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zept_configurator.h"

#ifndef ZEPT_CONFIGURATOR_LIB
#define ZEPT_CONFIGURATOR_LIB "libzept_configurator.so"
#endif
#ifndef ZEPT_EXAMPLE_OUTPUT
#define ZEPT_EXAMPLE_OUTPUT "configurator_example.zeptc"
#endif

/* The functions this example uses, looked up by their export names. */
struct configurator {
    zeptl_return_et (*lib_init)(unsigned int);
    const zeptl_version_st* (*lib_version)(void);
    const char* (*get_error)(void);
    zeptl_return_et (*init)(unsigned int);
    zeptl_return_et (*setup_opoint)(zctrl_opoint_et);
    zeptl_return_et (*get_ptu_ctrl)(zctrl_opoint_et, zeptcl_ptu_ctrl_st*);
    zeptl_return_et (*set_ptu_ctrl)(zctrl_opoint_et, const zeptcl_ptu_ctrl_st*);
    zeptl_return_et (*get_dtu_ctrl)(zctrl_opoint_et, zeptcl_dtu_ctrl_st*);
    zeptl_return_et (*set_dtu_ctrl)(zctrl_opoint_et, const zeptcl_dtu_ctrl_st*);
    zeptl_return_et (*set_recbuf)(const zctrl_recbuf_ctrl_st*);
    zeptl_return_et (*get_recbuf)(zctrl_recbuf_ctrl_st*);
    unsigned int (*get_active_opoints)(const zctrl_opoint_et**);
    zeptl_return_et (*save_zeptc_file)(zeptl_crsv_et, const char*);
};

/* Looks one function up; reports a missing one. Returns the address or null. */
static void* find(void* lib, const char* name) {
    void* fn = dlsym(lib, name);
    if (fn == NULL) fprintf(stderr, "%s not found in the library\n", name);
    return fn;
}

/* Stores the address of export `name` in `field` (dlsym gives an object pointer; POSIX lets it
 * hold a function's address). */
#define BIND(field, name)                              \
    do {                                               \
        void* address_ = find(lib, name);              \
        memcpy(&c->field, &address_, sizeof address_); \
    } while (0)

/* Fills `c` from the loaded library. Returns 1 when every function was found, else 0. */
static int bind(void* lib, struct configurator* c) {
    BIND(lib_init, "zeptcl_lib_init");
    BIND(lib_version, "zeptcl_lib_version");
    BIND(get_error, "zeptcl_get_error");
    BIND(init, "zeptcl_init");
    BIND(setup_opoint, "zeptcl_setup_opoint");
    BIND(get_ptu_ctrl, "zeptcl_get_ptu_ctrl");
    BIND(set_ptu_ctrl, "zeptcl_set_ptu_ctrl");
    BIND(get_dtu_ctrl, "zeptcl_get_dtu_ctrl");
    BIND(set_dtu_ctrl, "zeptcl_set_dtu_ctrl");
    BIND(set_recbuf, "zeptcl_set_recbuf");
    BIND(get_recbuf, "zeptcl_get_recbuf");
    BIND(get_active_opoints, "zeptcl_get_active_opoints");
    BIND(save_zeptc_file, "zeptcl_save_zeptc_file");
    return c->lib_init && c->lib_version && c->get_error && c->init && c->setup_opoint &&
           c->get_ptu_ctrl && c->set_ptu_ctrl && c->get_dtu_ctrl && c->set_dtu_ctrl &&
           c->set_recbuf && c->get_recbuf && c->get_active_opoints && c->save_zeptc_file;
}

/* Prints the step and, on failure, the library's code and error text. Returns 1 on success. */
static int check(const struct configurator* c, const char* step, zeptl_return_et rc) {
    if (rc == ZEPTL_RET_SUCCESS) {
        printf("  %-44s ok\n", step);
        return 1;
    }
    const char* text = c->get_error();
    printf("  %-44s failed: 0x%X %s\n", step, (unsigned)rc, text != NULL ? text : "");
    return 0;
}

/* Copies the file to standard output. Returns 1 when it could be read. */
static int print_file(const char* path) {
    FILE* f = fopen(path, "r");
    if (f == NULL) {
        printf("cannot read %s\n", path);
        return 0;
    }
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) fwrite(buffer, 1, n, stdout);
    fclose(f);
    return 1;
}

/* The configuration steps of the example. Returns 1 when all succeed. */
static int configure(const struct configurator* c, unsigned int device, const char* output) {
    if (!check(c, "zeptcl_lib_init(ZEPTCLIB_VERSION_MAJOR)", c->lib_init(ZEPTCLIB_VERSION_MAJOR)))
        return 0;
    char step[64];
    snprintf(step, sizeof step, "zeptcl_init(0x%08X)", device);
    if (!check(c, step, c->init(device))) return 0;

    /* Program trace of CPU 0: every change of program flow. */
    if (!check(c, "zeptcl_setup_opoint(ZCTRL_OPOINT_CPU0)", c->setup_opoint(ZCTRL_OPOINT_CPU0)))
        return 0;
    zeptcl_ptu_ctrl_st ptu;
    if (!check(c, "zeptcl_get_ptu_ctrl(CPU0)", c->get_ptu_ctrl(ZCTRL_OPOINT_CPU0, &ptu))) return 0;
    ptu.pobptm = ZCTRL_POBPTM_FLOW;
    if (!check(c, "zeptcl_set_ptu_ctrl(CPU0, flow trace)",
               c->set_ptu_ctrl(ZCTRL_OPOINT_CPU0, &ptu)))
        return 0;

    /* Data trace of the SPB: address and data of reads and writes. */
    if (!check(c, "zeptcl_setup_opoint(ZCTRL_OPOINT_SPB)", c->setup_opoint(ZCTRL_OPOINT_SPB)))
        return 0;
    zeptcl_dtu_ctrl_st dtu;
    if (!check(c, "zeptcl_get_dtu_ctrl(SPB)", c->get_dtu_ctrl(ZCTRL_OPOINT_SPB, &dtu))) return 0;
    dtu.tq.obdtm = ZCTRL_OBDTM_ADRW;
    if (!check(c, "zeptcl_set_dtu_ctrl(SPB, ADRW)", c->set_dtu_ctrl(ZCTRL_OPOINT_SPB, &dtu)))
        return 0;

    /* A circular recording buffer with the trigger near its end. */
    zctrl_recbuf_ctrl_st recbuf;
    memset(&recbuf, 0, sizeof recbuf);
    recbuf.size_kb = 16;
    recbuf.zctrl_recbuf = ZCTRL_RECBUF_CIRCULAR;
    recbuf.zctrl_tritra = ZCTRL_TRITRA_90;
    if (!check(c, "zeptcl_set_recbuf(16 KB circular, trigger 90%)", c->set_recbuf(&recbuf)))
        return 0;
    if (!check(c, "zeptcl_get_recbuf", c->get_recbuf(&recbuf))) return 0;
    printf(
        "    buffer as the device takes it: start %u KB, size %u KB, base 0x%08X, mode %u, "
        "trigger %u%%, memory %u\n",
        recbuf.addr_kb_start, recbuf.size_kb, recbuf.base_addr, recbuf.zctrl_recbuf,
        recbuf.zctrl_tritra, recbuf.trace_memory);

    const zctrl_opoint_et* points = NULL;
    const unsigned int count = c->get_active_opoints(&points);
    printf("    active observation points:");
    for (unsigned int i = 0; i < count; ++i) printf(" %u", (unsigned)points[i]);
    printf("\n");

    if (!check(c, "zeptcl_save_zeptc_file(ZEPTL_CRSV_HOT)",
               c->save_zeptc_file(ZEPTL_CRSV_HOT, output))) {
        return 0;
    }
    printf("\n%s:\n", output);
    return print_file(output);
}

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : ZEPT_CONFIGURATOR_LIB;
    const char* output = argc > 2 ? argv[2] : ZEPT_EXAMPLE_OUTPUT;
    unsigned int device = 0x001E9083u;
    if (argc > 3) {
        char* end = NULL;
        const unsigned long id = strtoul(argv[3], &end, 0);
        if (end == argv[3] || *end != '\0' || id > 0xFFFFFFFFul) {
            fprintf(stderr, "not a JTAG id: %s\n", argv[3]);
            return 1;
        }
        device = (unsigned int)id;
    }

    void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (lib == NULL) {
        fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        return 1;
    }
    struct configurator c;
    memset(&c, 0, sizeof c);
    int ok = bind(lib, &c);
    if (ok) {
        const zeptl_version_st* v = c.lib_version();
        printf("%s, interface version %u.%u.%u\n", path, v->major, v->minor, v->build);
        ok = configure(&c, device, output);
    }
    dlclose(lib);
    return ok ? 0 : 1;
}
