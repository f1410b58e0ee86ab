// Large arrays: from one huge page on, 2 MiB aligned; no page of them is advised for transparent
// huge pages (on virtual machines the first touch of a fresh huge page is the dearer one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "decoder/large_array.h"

namespace zept::test {
namespace {

// The VmFlags line of the mapping that holds `address`; empty when no mapping does.
std::string vm_flags_at(const void* address) {
    const auto a = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long low = 0, high = 0;
        char dash = 0;
        if (std::sscanf(line.c_str(), "%lx%c%lx ", &low, &dash, &high) == 3 && dash == '-') {
            inside = a >= low && a < high;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line + " ";
        }
    }
    return "";
}

// An array of a huge page or more starts on a huge page; no page of any array, whole huge page or
// not, carries the huge-page advice, and every byte of it can be written.
TEST(LargeArray, LargeArraysAreAlignedAndNotAdvised) {
    for (const size_t bytes : {size_t{4000}, huge_page_bytes, 3 * huge_page_bytes + 40}) {
        SCOPED_TRACE(bytes);
        LargeArray<uint8_t> a;
        a.allocate(bytes);
        ASSERT_EQ(a.size(), bytes);
        std::memset(a.get(), 0x5A, bytes);
        const size_t whole = bytes / huge_page_bytes;
        if (whole > 0) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(a.get()) % huge_page_bytes, 0u);
        }
        for (size_t k = 0; k <= whole && k * huge_page_bytes < bytes; ++k) {
            const std::string flags = vm_flags_at(a.get() + k * huge_page_bytes);
            ASSERT_FALSE(flags.empty()) << k;
            EXPECT_EQ(flags.find(" hg "), std::string::npos) << k << ": " << flags;
        }
    }
}

// An array that grows (or shrinks) keeping its first elements holds them afterwards, whatever the
// sizes on either side of a huge page; from one huge page on it starts on one, and every byte of
// it can be written.
TEST(LargeArray, ReallocationKeepsTheElementsAndTheAlignment) {
    const size_t small = 4000, large = huge_page_bytes + 40, larger = 5 * huge_page_bytes + 8;
    const size_t cases[][2] = {{small, large}, {large, larger}, {larger, large}, {large, small}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c[0]) + " -> " + std::to_string(c[1]));
        LargeArray<uint8_t> a;
        a.allocate(c[0]);
        for (size_t i = 0; i < c[0]; ++i) a[i] = static_cast<uint8_t>(i * 7 + 3);
        const size_t kept = std::min(c[0], c[1]);
        a.reallocate_keeping(c[1], kept);
        ASSERT_EQ(a.size(), c[1]);
        size_t differing = 0;
        for (size_t i = 0; i < kept; ++i) differing += a[i] != static_cast<uint8_t>(i * 7 + 3);
        EXPECT_EQ(differing, 0u);
        if (c[1] >= huge_page_bytes) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(a.get()) % huge_page_bytes, 0u);
        }
        std::memset(a.get(), 0xA5, c[1]);
    }
}

}  // namespace
}  // namespace zept::test
