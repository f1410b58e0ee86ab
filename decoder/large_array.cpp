// Storage of the large arrays: from one huge page on, 2 MiB aligned, with no advice to the kernel.
#include "large_array.h"

#include <cstdlib>

namespace zept {

void* allocate_large_storage(size_t bytes) {
    void* p = nullptr;
    if (bytes < huge_page_bytes) {
        p = std::malloc(bytes > 0 ? bytes : 1);
        if (p == nullptr) throw std::bad_alloc();
        return p;
    }
    if (posix_memalign(&p, huge_page_bytes, bytes) != 0) throw std::bad_alloc();
    return p;
}

void free_large_storage(void* p) { std::free(p); }

}  // namespace zept
