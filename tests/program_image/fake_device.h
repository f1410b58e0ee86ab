// A fake device behind the decoder's device-callback record: target memory whose byte at address
// a is (a ^ (a >> 8) ^ (a >> 16)) & 0xFF, a log of every read_memory call, and answers that a test
// can change (device id, code-from-device, code-changed, a forced bytes-read count).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "zept_decoder.h"

namespace zept::test {

inline uint8_t device_byte(uint32_t address) {
    return static_cast<uint8_t>(address ^ (address >> 8) ^ (address >> 16));
}

// The `length` device bytes at `address` in the low bytes of a code value.
inline uint64_t device_code(uint32_t address, unsigned length) {
    uint64_t code = 0;
    for (unsigned i = length; i-- > 0;) code = (code << 8) | device_byte(address + i);
    return code;
}

struct FakeDevice {
    uint32_t device_id = 0x1E9083;
    int code_from_device = 0;
    int code_changed = 0;
    int64_t forced_bytes_read = -1;  // when >= 0, the count reported instead of the length
    std::vector<std::pair<uint32_t, uint32_t>> reads;  // (address, length) of every read_memory
    int device_id_calls = 0;
    int code_changed_calls = 0;

    static FakeDevice*& current() {
        static FakeDevice* device = nullptr;
        return device;
    }
    static uint32_t get_device_id_cb() {
        ++current()->device_id_calls;
        return current()->device_id;
    }
    static int code_from_device_cb() { return current()->code_from_device; }
    static int code_changed_cb() {
        ++current()->code_changed_calls;
        return current()->code_changed;
    }
    static uint32_t read_memory_cb(uint32_t address, uint8_t* buffer, uint32_t length,
                                   uint32_t* bytes_read) {
        FakeDevice& d = *current();
        d.reads.emplace_back(address, length);
        const uint32_t n =
            d.forced_bytes_read >= 0 ? static_cast<uint32_t>(d.forced_bytes_read) : length;
        for (uint32_t i = 0; i < std::min(n, length); ++i) buffer[i] = device_byte(address + i);
        *bytes_read = n;
        return 0;
    }

    FakeDevice() { current() = this; }
    ~FakeDevice() { current() = nullptr; }
    FakeDevice(const FakeDevice&) = delete;
    FakeDevice& operator=(const FakeDevice&) = delete;

    const zeptdl_device_callback_st callbacks{nullptr, &get_device_id_cb, &code_from_device_cb,
                                              &code_changed_cb, &read_memory_cb};
};

}  // namespace zept::test
