// Storage of the large arrays: from one huge page on, mappings of their own on a 2 MiB boundary,
// with no advice to the kernel, grown by moving their pages.
#include "large_array.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zept {

namespace {

constexpr size_t page_bytes = 4096;

size_t whole_pages(size_t bytes) { return (bytes + page_bytes - 1) / page_bytes * page_bytes; }

// A private anonymous mapping of `bytes` (whole pages) that starts on a huge-page boundary: a
// huge page more is mapped and the ends beside the boundaries are given back. Null when the
// system refuses it.
void* map_on_huge_page(size_t bytes) {
    const size_t length = whole_pages(bytes);
    void* p = mmap(nullptr, length + huge_page_bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(p);
    const uintptr_t aligned = (start + huge_page_bytes - 1) & ~uintptr_t{huge_page_bytes - 1};
    const uintptr_t end = start + length + huge_page_bytes;
    if (aligned > start) munmap(p, aligned - start);
    if (end > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
    return reinterpret_cast<void*>(aligned);
}

}  // namespace

void* allocate_large_storage(size_t bytes) {
    void* p = nullptr;
    if (bytes < huge_page_bytes) {
        p = std::malloc(bytes > 0 ? bytes : 1);
    } else {
        p = map_on_huge_page(bytes);
    }
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void free_large_storage(void* p, size_t bytes) {
    if (p == nullptr) return;
    if (bytes < huge_page_bytes)
        std::free(p);
    else
        munmap(p, whole_pages(bytes));
}

void* resize_large_storage(void* p, size_t old_bytes, size_t bytes, size_t kept) {
    if (p != nullptr && old_bytes >= huge_page_bytes && bytes >= huge_page_bytes) {
        // The pages move into a place of the new size on a huge-page boundary, which the move
        // replaces; those not touched yet stay virtual.
        void* target = map_on_huge_page(bytes);
        if (target == nullptr) throw std::bad_alloc();
        void* moved = mremap(p, whole_pages(old_bytes), whole_pages(bytes),
                             MREMAP_MAYMOVE | MREMAP_FIXED, target);
        if (moved == MAP_FAILED) {
            munmap(target, whole_pages(bytes));
            throw std::bad_alloc();
        }
        return moved;
    }
    void* grown = allocate_large_storage(bytes);
    if (kept > 0) std::memcpy(grown, p, kept);
    free_large_storage(p, old_bytes);
    return grown;
}

}  // namespace zept
