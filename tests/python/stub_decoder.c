// A stand-in for zept_decoder that shows the Decoder class's conversions from the library's side.
// It exports the 24 functions (the build with ZEPT_STUB_NO_CLEAR leaves zeptdl_clear out):
//
// - zeptdl_get_msg(mi, msg): a record whose byte k is mi + k (k 0..39); returns mi, or -1 for a
//   negative mi (all zero but index 0xFFFFFFFF).
// - zeptdl_get_next_msg / zeptdl_get_previous_msg(ref, msg): copy the reference record into msg
//   and return 7 / 6.
// - zeptdl_get_msg_str(ref, mso, line, str): texts "mso <mso> line <line>" (time_a), "<line>"
//   (comment), a null symbol and an empty text for the rest; index 0x1234; returns 3.
// - zeptdl_get_num_msg(): the number of calls that reached the library, its own included.
// - zeptdl_get_error(): the hex bytes of the last reference record received, or after
//   zeptdl_decode "sum <n>", the sum of the bytes it read, or for null data
//   "null data, <kb> KB, format <tdf>, mode <dm>".
// - zeptdl_get_instr(opoint, addr, ...): for addr 0 fails (0x10) writing nothing; otherwise word
//   0x12345678, size 4 and the text "instruction at <addr>" (addr 1: a null text).
// - zeptdl_get_code_symbol / zeptdl_get_data_symbol(opoint, addr, ...): for addr 0 a null name
//   and 0; otherwise "symbol_<addr in hex>", start addr - 4, size 0x20, and 1.
// - zeptdl_get_instr_type(instr, offset, absolute): -8, 1 and the flow kind instr & 7.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "zept_decoder.h"

#define EXPORT __attribute__((visibility("default")))

static char error_text[256];
static unsigned int calls;
static char instr_text[64];
static char name_text[64];
static char time_a_text[64];
static char comment_text[32];

static void note_reference(const zeptdl_msg_st* ref) {
    const unsigned char* bytes = (const unsigned char*)ref;
    for (size_t k = 0; k < sizeof *ref; ++k) snprintf(error_text + 2 * k, 3, "%02x", bytes[k]);
}

EXPORT zeptl_return_et zeptdl_lib_init(unsigned int v) {
    ++calls;
    return v == 3 ? ZEPTL_RET_SUCCESS : ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED;
}
EXPORT const zeptl_version_st* zeptdl_lib_version(void) {
    static const zeptl_version_st version = {3, 5, 0};
    return &version;
}
EXPORT const char* zeptdl_get_error(void) { return error_text; }
EXPORT int zeptdl_get_num_msg(void) { return (int)++calls; }

EXPORT int zeptdl_get_msg(int mi, zeptdl_msg_st* msg) {
    ++calls;
    unsigned char* bytes = (unsigned char*)msg;
    memset(msg, 0, sizeof *msg);
    if (mi < 0) {
        msg->index = 0xFFFFFFFFu;
        return -1;
    }
    for (size_t k = 0; k < sizeof *msg; ++k) bytes[k] = (unsigned char)(mi + (int)k);
    return mi;
}

EXPORT int zeptdl_get_next_msg(const zeptdl_msg_st* ref, zeptdl_msg_st* msg) {
    ++calls;
    note_reference(ref);
    memmove(msg, ref, sizeof *msg);
    return 7;
}

EXPORT int zeptdl_get_previous_msg(const zeptdl_msg_st* ref, zeptdl_msg_st* msg) {
    ++calls;
    note_reference(ref);
    memmove(msg, ref, sizeof *msg);
    return 6;
}

EXPORT unsigned int zeptdl_get_msg_str(const zeptdl_msg_st* ref, zeptdl_msg_str_option_et mso,
                                       unsigned int line, zeptdl_msg_str_st* str) {
    ++calls;
    note_reference(ref);
    static const char empty[] = "";
    snprintf(time_a_text, sizeof time_a_text, "mso %u line %u", (unsigned)mso, line);
    snprintf(comment_text, sizeof comment_text, "%u", line);
    str->index = 0x1234;
    const char** texts = &str->time_a;
    for (int k = 0; k < 18; ++k) texts[k] = empty;
    str->time_a = time_a_text;
    str->comment = comment_text;
    str->symbol = NULL;
    return 3;
}

EXPORT zeptl_return_et zeptdl_decode(const unsigned char* data, unsigned int kb,
                                     zctrl_trace_data_format_et tdf, zeptdl_decoding_mode_et dm) {
    ++calls;
    if (data == NULL) {
        snprintf(error_text, sizeof error_text, "null data, %u KB, format %d, mode %d", kb,
                 (int)tdf, (int)dm);
        return ZEPTL_RET_SUCCESS;
    }
    unsigned long sum = 0;
    for (unsigned long k = 0; k < kb * 1024ul; ++k) sum += data[k];
    snprintf(error_text, sizeof error_text, "sum %lu", sum);
    return ZEPTL_RET_SUCCESS;
}

EXPORT zeptl_return_et zeptdl_get_instr(unsigned char opoint, unsigned int addr,
                                        unsigned int* instr, unsigned int* size,
                                        const char** text) {
    (void)opoint;
    ++calls;
    if (addr == 0) return ZEPTL_RET_FUNCTION_USED_WRONGLY;
    *instr = 0x12345678u;
    *size = 4;
    snprintf(instr_text, sizeof instr_text, "instruction at %u", addr);
    *text = addr == 1 ? NULL : instr_text;
    return ZEPTL_RET_SUCCESS;
}

static unsigned int symbol_at(unsigned int addr, const char** name, unsigned int* start,
                              unsigned int* size) {
    ++calls;
    if (addr == 0) {
        *name = NULL;
        return 0;
    }
    snprintf(name_text, sizeof name_text, "symbol_%x", addr);
    *name = name_text;
    *start = addr - 4;
    *size = 0x20;
    return 1;
}

EXPORT unsigned int zeptdl_get_code_symbol(unsigned char opoint, unsigned int addr,
                                           const char** name, unsigned int* start,
                                           unsigned int* size) {
    (void)opoint;
    return symbol_at(addr, name, start, size);
}

EXPORT unsigned int zeptdl_get_data_symbol(unsigned char opoint, unsigned int addr,
                                           const char** name, unsigned int* start,
                                           unsigned int* size) {
    (void)opoint;
    return symbol_at(addr, name, start, size);
}

EXPORT zeptdl_flow_instr_type_et zeptdl_get_instr_type(unsigned int instr, int* offset,
                                                       unsigned int* absolute) {
    ++calls;
    *offset = -8;
    *absolute = 1;
    return (zeptdl_flow_instr_type_et)(instr & 7);
}

// The rest only count the calls that reach the library.
EXPORT unsigned int zeptdl_get_code_symbol_addr(unsigned char opoint, const char* name,
                                                unsigned int* start, unsigned int* last) {
    (void)opoint;
    (void)name;
    (void)start;
    (void)last;
    ++calls;
    return 0;
}
EXPORT unsigned int zeptdl_get_data_symbol_addr(unsigned char opoint, const char* name,
                                                unsigned int* start, unsigned int* last) {
    (void)opoint;
    (void)name;
    (void)start;
    (void)last;
    ++calls;
    return 0;
}
EXPORT zeptl_return_et zeptdl_elf_file_load(const char* path, unsigned int add) {
    (void)path;
    (void)add;
    ++calls;
    return ZEPTL_RET_SUCCESS;
}
EXPORT void zeptdl_elf_file_unload_all(void) { ++calls; }
EXPORT zeptl_return_et zeptdl_zept_file_load(const char* path) {
    (void)path;
    ++calls;
    return ZEPTL_RET_SUCCESS;
}
EXPORT unsigned int zeptdl_set_device_callback(zctrl_rcfd_et mode,
                                               const zeptdl_device_callback_st* callbacks) {
    (void)mode;
    (void)callbacks;
    ++calls;
    return 0;
}
EXPORT zeptl_return_et zeptdl_set_zeptconfig(const zeptl_zeptc_st* zeptc, float hz) {
    (void)zeptc;
    (void)hz;
    ++calls;
    return ZEPTL_RET_SUCCESS;
}
EXPORT zeptl_return_et zeptdl_set_zeptconfig_with_file(const char* path) {
    (void)path;
    ++calls;
    return ZEPTL_RET_SUCCESS;
}
#ifndef ZEPT_STUB_NO_CLEAR
EXPORT void zeptdl_clear(void) { ++calls; }
#endif
EXPORT const zeptdl_error_counter_st* zeptdl_get_error_counter(void) {
    static zeptdl_error_counter_st counters = {28, 1, 2, 3, 4, 5, 6, 7};
    ++calls;
    return &counters;
}
EXPORT const zeptdl_trace_marker_st* zeptdl_get_trace_marker(void) {
    static zeptdl_trace_marker_st marker;
    ++calls;
    marker.num_msg = 2;
    marker.mi_trigger_trace = -1;
    marker.mi_all_zept_start = 0;
    marker.mi_all_zept_end = 1;
    memset(marker.reserved, 0xFF, sizeof marker.reserved);
    return &marker;
}
