// The 64-bit FNV-1a digest over what a caller of the decoder reads (records, codes, texts), with
// which two builds or two runs are compared: the same digests, the same results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zept_tools {

struct Digest {
    uint64_t value = 0xcbf29ce484222325ull;

    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            value ^= p[i];
            value *= 0x100000001b3ull;
        }
    }
    template <class T>
    void record(const T& r) {
        bytes(&r, sizeof r);
    }
    // A text with its terminator, so that ("ab", "c") and ("a", "bc") differ; null as one 0xFF.
    void text(const char* s) {
        if (s == nullptr) {
            const unsigned char none = 0xFF;
            bytes(&none, 1);
        } else {
            bytes(s, std::strlen(s) + 1);
        }
    }
};

}  // namespace zept_tools
