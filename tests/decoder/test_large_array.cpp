// Large arrays: from one huge page on, 2 MiB aligned and advised for transparent huge pages on the
// huge pages they fill whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "decoder/large_array.h"

namespace zept::test {
namespace {

// The VmFlags line of the mapping that holds `address`; empty when no mapping does.
std::string vm_flags_at(const void* address)
{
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

// An array of a huge page or more starts on a huge page. Each huge page it fills whole is advised;
// a last page it fills in part is not (nor is an array smaller than a huge page), so that it never
// holds a whole huge page for a few bytes.
TEST(LargeArray, OnlyTheHugePagesAnArrayFillsWholeAreAdvised)
{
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
        for (size_t k = 0; k < whole; ++k) {
            EXPECT_NE(vm_flags_at(a.get() + k * huge_page_bytes).find(" hg "), std::string::npos) << k;
        }
        if (bytes % huge_page_bytes != 0) {
            const uint8_t* rest = a.get() + whole * huge_page_bytes;
            EXPECT_EQ(vm_flags_at(rest).find(" hg "), std::string::npos) << vm_flags_at(rest);
        }
    }
}

}  // namespace
}  // namespace zept::test
