// Small helpers shared by the fuzz targets: reading parameters off the front of an input, a
// deterministic generator of block lengths, and a stop that libFuzzer reports as a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace zept::fuzz {

// The input as parameter bytes followed by a payload. A missing parameter byte reads as 0.
class Input {
public:
    Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    uint8_t byte() {
        if (at_ >= size_) return 0;
        return data_[at_++];
    }
    uint32_t word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }
    const uint8_t* rest() const { return data_ + at_; }
    std::size_t rest_size() const { return size_ - at_; }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// xorshift32: block lengths and choices that follow from the input alone.
class Choices {
public:
    explicit Choices(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    uint32_t below(uint32_t n) { return n == 0 ? 0 : next() % n; }

private:
    uint32_t state_;
};

// Stops the run with a message: libFuzzer keeps the input as a crash.
[[noreturn]] inline void finding(const char* what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char* what) {
    if (!ok) finding(what);
}

}  // namespace zept::fuzz

#include <string>
#include <unistd.h>

namespace zept::fuzz {

// A file of this process for entry points that take a path; removed when the process ends.
inline const std::string& scratch_file() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string p = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/zept_fuzz_" +
                        std::to_string(static_cast<long>(getpid())) + ".tmp";
        std::atexit([] { std::remove(scratch_file().c_str()); });
        return p;
    }();
    return path;
}

// Writes the bytes to the scratch file; false when it cannot be written.
inline bool write_scratch_file(const uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(scratch_file().c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace zept::fuzz
