// The recorder's own allocations made to fail: the caller filter of failing_allocations.h that
// counts only the allocations whose caller lies in the loaded recorder library (not those of the
// simulated access server, of the C and C++ libraries on their own behalf or of the test). A
// program includes tests/failing_allocations.h first, in one source file.
#pragma once

#include <link.h>

#include <cstdint>
#include <cstring>

namespace zept_test {

namespace recorder_allocations {

struct Range {
    uintptr_t first, end;
};
inline Range ranges[16];
inline int range_count = 0;

inline int add_recorder_ranges(dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name == nullptr || std::strstr(info->dlpi_name, "zept_recorder_obx") == nullptr)
        return 0;
    for (int i = 0; i < info->dlpi_phnum && range_count < 16; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        const uintptr_t first = info->dlpi_addr + segment.p_vaddr;
        ranges[range_count++] = {first, first + segment.p_memsz};
    }
    return 0;
}

inline bool from_recorder(const void* caller) {
    const auto address = reinterpret_cast<uintptr_t>(caller);
    for (int i = 0; i < range_count; ++i) {
        if (address >= ranges[i].first && address < ranges[i].end) return true;
    }
    return false;
}

}  // namespace recorder_allocations

// Counts the allocations of the recorder library loaded now from here on and fails the n-th
// (1 = the next one). Returns false when no recorder library is loaded.
inline bool fail_recorder_allocation(uint64_t n) {
    namespace ra = recorder_allocations;
    ra::range_count = 0;
    dl_iterate_phdr(ra::add_recorder_ranges, nullptr);
    zept::test::failing_allocations_state::counts_caller = ra::from_recorder;
    zept::test::arm_failing_allocations(n);
    return ra::range_count > 0;
}

}  // namespace zept_test
