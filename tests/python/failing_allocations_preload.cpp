// Preloaded into a test interpreter (LD_PRELOAD): allocations that fail on purpose
// (tests/failing_allocations.h), counted only where the module's C++ code, its runtime and Qt ask
// for them, not where the interpreter does. A script arms it through ctypes:
//
//   shim = ctypes.CDLL(None)
//   shim.zept_fail_allocations(n, exhausted)   # fail the n-th (and with exhausted every later)
//   count = shim.zept_stop_failing_allocations()
#include "tests/failing_allocations.h"

#include <link.h>

#include <cstring>

namespace {

struct Range {
    uintptr_t first;
    uintptr_t end;
};

// The code of the libraries whose allocations count: the module, the binding runtime, Qt and the
// C++ runtime they use. Filled when the counting is armed; a fixed table, so that filling it
// allocates nothing.
Range g_ranges[64];
int g_range_count = 0;

bool counted_library(const char* path) {
    for (const char* part :
         {"__zept_lib", "libshiboken2", "libpyside2", "PySide2", "libQt5Core", "libstdc++"}) {
        if (std::strstr(path, part) != nullptr) return true;
    }
    return false;
}

int add_ranges(dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name == nullptr || !counted_library(info->dlpi_name)) return 0;
    for (int i = 0; i < info->dlpi_phnum && g_range_count < 64; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0) continue;
        const uintptr_t first = info->dlpi_addr + segment.p_vaddr;
        g_ranges[g_range_count++] = {first, first + segment.p_memsz};
    }
    return 0;
}

bool from_counted_library(const void* caller) {
    const auto address = reinterpret_cast<uintptr_t>(caller);
    for (int i = 0; i < g_range_count; ++i) {
        if (address >= g_ranges[i].first && address < g_ranges[i].end) return true;
    }
    return false;
}

}  // namespace

extern "C" {

// Counts the allocations of the counted libraries from now on and fails the n-th (0: none), with
// `exhausted` nonzero also every later one.
ZEPT_SEEN_BY_LIBRARIES void zept_fail_allocations(uint64_t n, int exhausted) {
    g_range_count = 0;
    dl_iterate_phdr(add_ranges, nullptr);
    zept::test::failing_allocations_state::counts_caller = from_counted_library;
    zept::test::arm_failing_allocations(n, exhausted != 0 ? UINT64_MAX : n);
}

// Stops failing; returns the number of allocations counted.
ZEPT_SEEN_BY_LIBRARIES uint64_t zept_stop_failing_allocations() {
    return zept::test::disarm_failing_allocations();
}
}
