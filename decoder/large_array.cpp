// Storage of the large arrays: 2 MiB aligned, with their whole huge pages advised for transparent
// huge pages.
#include "large_array.h"

#include <sys/mman.h>

#include <cstdlib>

namespace zept {

void* allocate_large_storage(size_t bytes)
{
    void* p = nullptr;
    if (bytes < huge_page_bytes) {
        p = std::malloc(bytes > 0 ? bytes : 1);
        if (p == nullptr)
            throw std::bad_alloc();
        return p;
    }
    if (posix_memalign(&p, huge_page_bytes, bytes) != 0)
        throw std::bad_alloc();
    // Only the whole huge pages of the array: a last page that the array fills in part keeps small
    // pages, so that an array touched only near its end (the output order's last place) or used
    // up to a point inside that page holds no more memory than the bytes it touches. Advice only:
    // where the kernel has no huge page to give, the array gets small pages.
    madvise(p, bytes & ~(huge_page_bytes - 1), MADV_HUGEPAGE);
    return p;
}

void free_large_storage(void* p) { std::free(p); }

}  // namespace zept
