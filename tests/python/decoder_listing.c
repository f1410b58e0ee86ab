// Lists what the decoder's C interface gives for a .zept trace file, for comparison with the
// Python binding: one line per message with its 40 record bytes in hex, and with "texts" one line
// per text line of each message for the given option bits (one call with line 0 when the options
// ask for the multi-line comment): "text", the message, the line, the
// record's index and the 18 texts, each as its bytes in hex ("-" for a missing text, "" for an
// empty one), separated by spaces.
//
//   zept_decoder_listing LIBRARY FILE.zept [texts OPTIONS]
//
// Exit status 0 when the file was loaded (also with decoding errors), 1 otherwise.
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zept_decoder.h"

typedef zeptl_return_et (*load_fn)(const char*);
typedef int (*count_fn)(void);
typedef int (*get_fn)(int, zeptdl_msg_st*);
typedef unsigned int (*text_fn)(const zeptdl_msg_st*, zeptdl_msg_str_option_et, unsigned int,
                                zeptdl_msg_str_st*);

static void* symbol(void* lib, const char* name) {
    void* address = dlsym(lib, name);
    if (address == NULL) fprintf(stderr, "%s not found\n", name);
    return address;
}

static void print_text(const char* text) {
    fputc(' ', stdout);
    if (text == NULL) {
        fputc('-', stdout);
        return;
    }
    for (const unsigned char* c = (const unsigned char*)text; *c != 0; ++c) printf("%02x", *c);
}

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        fprintf(stderr, "usage: %s LIBRARY FILE.zept [texts OPTIONS]\n", argv[0]);
        return 2;
    }
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (lib == NULL) {
        fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    load_fn load;
    count_fn count;
    get_fn get;
    text_fn text = NULL;
    void* a = symbol(lib, "zeptdl_zept_file_load");
    void* b = symbol(lib, "zeptdl_get_num_msg");
    void* c = symbol(lib, "zeptdl_get_msg");
    if (a == NULL || b == NULL || c == NULL) return 1;
    memcpy(&load, &a, sizeof a);
    memcpy(&count, &b, sizeof b);
    memcpy(&get, &c, sizeof c);
    if (argc == 5) {
        void* d = symbol(lib, "zeptdl_get_msg_str");
        if (d == NULL) return 1;
        memcpy(&text, &d, sizeof d);
    }
    const zeptl_return_et rc = load(argv[2]);
    if (rc != ZEPTL_RET_SUCCESS && rc != ZEPTL_RET_TRACE_DECODING_ERRORS) {
        fprintf(stderr, "load failed: 0x%X\n", (unsigned)rc);
        return 1;
    }
    const zeptdl_msg_str_option_et options =
        argc == 5 ? (zeptdl_msg_str_option_et)strtoul(argv[4], NULL, 0) : ZEPTDL_MSO_BASIC;
    const int n = count();
    printf("messages %d\n", n);
    for (int i = 0; i < n; ++i) {
        zeptdl_msg_st m;
        memset(&m, 0, sizeof m);
        get(i, &m);
        const unsigned char* bytes = (const unsigned char*)&m;
        printf("msg %d ", i);
        for (size_t k = 0; k < sizeof m; ++k) printf("%02x", bytes[k]);
        printf("\n");
        if (text == NULL) continue;
        zeptdl_msg_str_st s;
        memset(&s, 0, sizeof s);
        // Line 0 gives the first listing line, or with the multi-line comment bit every line.
        const unsigned int count = text(&m, options, 0, &s);
        const unsigned int lines = (options & 8u) != 0 ? 1 : count;
        for (unsigned int line = 0; line < lines; ++line) {
            if (line > 0) {
                memset(&s, 0, sizeof s);
                text(&m, options, line, &s);
            }
            printf("text %d %u %u", i, line, s.index);
            const char* texts[18] = {s.time_a,       s.time_r,      s.ticks,         s.opoint,
                                     s.origin,       s.operation,   s.addr,          s.data,
                                     s.trace_state,  s.symbol,      s.symbol_offset, s.comment,
                                     s.stream_state, s.cft,         s.tdr_msg,       s.tdr_addr,
                                     s.tdr_len,      s.tdr_msg_head};
            for (int k = 0; k < 18; ++k) print_text(texts[k]);
            fputc('\n', stdout);
        }
    }
    dlclose(lib);
    return 0;
}
