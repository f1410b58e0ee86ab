// Digest of everything a caller reads from a decoded trace file: loads a decoder library by path,
// loads each .zept file and prints one 64-bit FNV-1a digest per file over the load's return code
// and error text, the message count, every message record, every text of every message (all
// options, every listing line), the error counters and the trace markers. Two builds of the
// library that print the same digests for the same files give their callers the same results.
//
//   zept_message_digest LIBRARY FILE.zept...
//
// Output: one line per file: the digest, the message count, the load's return code, the path.
// Exit status 0, or 1 when the library or one of its functions cannot be found.
#include <dlfcn.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "fnv_digest.h"
#include "zept_decoder.h"

namespace {

using zept_tools::Digest;

struct Library {
    zeptl_return_et (*zept_file_load)(const char*) = nullptr;
    const char* (*get_error)(void) = nullptr;
    int (*get_num_msg)(void) = nullptr;
    int (*get_msg)(int, zeptdl_msg_st*) = nullptr;
    unsigned (*get_msg_str)(const zeptdl_msg_st*, zeptdl_msg_str_option_et, unsigned,
                            zeptdl_msg_str_st*) = nullptr;
    const zeptdl_error_counter_st* (*get_error_counter)(void) = nullptr;
    const zeptdl_trace_marker_st* (*get_trace_marker)(void) = nullptr;
};

template <class F>
bool bind(void* handle, F& field, const char* name) {
    void* address = dlsym(handle, name);
    std::memcpy(&field, &address, sizeof address);
    if (address == nullptr) std::fprintf(stderr, "%s not found\n", name);
    return address != nullptr;
}

uint64_t digest_file(const Library& lib, const char* path, int& messages, zeptl_return_et& result) {
    Digest d;
    result = lib.zept_file_load(path);
    d.record(result);
    d.text(lib.get_error());
    messages = lib.get_num_msg();
    d.record(messages);
    for (int i = 0; i < messages; ++i) {
        zeptdl_msg_st msg;
        std::memset(&msg, 0, sizeof msg);
        d.record(lib.get_msg(i, &msg));
        d.record(msg);
        zeptdl_msg_str_st texts;
        std::memset(&texts, 0, sizeof texts);
        d.record(lib.get_msg_str(&msg, ZEPTDL_MSO_BSCMAT, 0, &texts));
        for (const char* t :
             {texts.time_a, texts.time_r, texts.ticks, texts.opoint, texts.origin, texts.operation,
              texts.addr, texts.data, texts.trace_state, texts.symbol, texts.symbol_offset,
              texts.comment, texts.stream_state, texts.cft, texts.tdr_msg, texts.tdr_addr,
              texts.tdr_len, texts.tdr_msg_head})
            d.text(t);
    }
    d.record(*lib.get_error_counter());
    d.record(*lib.get_trace_marker());
    return d.value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s LIBRARY FILE.zept...\n", argv[0]);
        return 1;
    }
    void* handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    Library lib;
    const bool bound = bind(handle, lib.zept_file_load, "zeptdl_zept_file_load") &&
                       bind(handle, lib.get_error, "zeptdl_get_error") &&
                       bind(handle, lib.get_num_msg, "zeptdl_get_num_msg") &&
                       bind(handle, lib.get_msg, "zeptdl_get_msg") &&
                       bind(handle, lib.get_msg_str, "zeptdl_get_msg_str") &&
                       bind(handle, lib.get_error_counter, "zeptdl_get_error_counter") &&
                       bind(handle, lib.get_trace_marker, "zeptdl_get_trace_marker");
    if (!bound) return 1;
    for (int i = 2; i < argc; ++i) {
        int messages = 0;
        zeptl_return_et result = ZEPTL_RET_SUCCESS;
        const uint64_t digest = digest_file(lib, argv[i], messages, result);
        std::printf("%016" PRIx64 " %d %#x %s\n", digest, messages, static_cast<unsigned>(result),
                    argv[i]);
    }
    return 0;
}
