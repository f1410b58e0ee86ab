// Allocations that fail on purpose: the test program replaces operator new and delete (every
// form), malloc, calloc, realloc and free, mmap and mremap, and so serves the allocations of the
// libraries it loads at run time too. While a test arms the counter, every allocation is counted,
// and the chosen one fails as the system's does when the memory has run out: operator new throws
// std::bad_alloc (the non-throwing forms return null), malloc, calloc and realloc return null,
// mmap and mremap MAP_FAILED with ENOMEM. A program that includes this header (one source file per
// program) links with ENABLE_EXPORTS, so that the libraries it loads take these definitions.
//
// Sanitizer builds bring their own allocator, which these definitions cannot stand in for: there
// the header defines nothing and failing_allocations_available() is false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZEPT_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define ZEPT_OWN_ALLOCATOR 1
#endif
#endif

// A definition seen from the libraries the program loads, whatever visibility the program's own
// symbols get.
#define ZEPT_SEEN_BY_LIBRARIES __attribute__((visibility("default")))

namespace zept::test {

// What one counted allocation asked for.
struct CountedAllocation {
    enum Kind : uint8_t { object, block, mapping } kind;  // operator new, malloc family, mmap
    size_t bytes;
};

namespace failing_allocations_state {
inline bool armed = false;
inline uint64_t counted = 0;
inline uint64_t fail_first = 0;  // 0: none fails
inline uint64_t fail_last = 0;
inline size_t fail_from_bytes = 0;  // 0: no size fails
// Which callers' allocations are counted (null: every caller's).
inline bool (*counts_caller)(const void* caller) = nullptr;
inline std::vector<CountedAllocation>* log = nullptr;
// Bytes of the blocks the allocation functions below handed out and that are not freed yet (as the
// C library's allocator sizes them), counted from the program's start; mappings are not counted.
inline int64_t held_bytes = 0;
}  // namespace failing_allocations_state

// True where the program's allocation functions are those of this header.
constexpr bool failing_allocations_available() {
#ifdef ZEPT_OWN_ALLOCATOR
    return false;
#else
    return true;
#endif
}

// Counts the allocations from now on and fails the n-th (1 = the next one) and, with `through`
// above n, every one up to that count; n 0 fails none. `log` (may be null) receives what each
// counted allocation asked for.
inline void arm_failing_allocations(uint64_t n, uint64_t through = 0,
                                    std::vector<CountedAllocation>* log = nullptr) {
    namespace s = failing_allocations_state;
    s::counted = 0;
    s::fail_first = n;
    s::fail_last = through > n ? through : n;
    s::fail_from_bytes = 0;
    s::log = log;
    s::armed = true;
}

// Counts the allocations from now on and fails every one that asks for `bytes` or more, as under
// a cap on the address space that leaves room for small allocations only.
inline void arm_failing_large_allocations(size_t bytes) {
    namespace s = failing_allocations_state;
    s::counted = 0;
    s::fail_first = 0;
    s::fail_last = 0;
    s::fail_from_bytes = bytes;
    s::log = nullptr;
    s::armed = true;
}

// Stops counting; returns the number of allocations counted since arming.
inline uint64_t disarm_failing_allocations() {
    namespace s = failing_allocations_state;
    s::armed = false;
    s::log = nullptr;
    return s::counted;
}

// Bytes of the blocks handed out and not freed yet, by every caller (whether counting is armed or
// not): the difference between two readings is what the program took in between.
inline int64_t bytes_held() {
    return __atomic_load_n(&failing_allocations_state::held_bytes, __ATOMIC_RELAXED);
}

// Counts one allocation made from `caller` (an address in the code that asked for it); true when
// it must fail.
inline bool allocation_fails(CountedAllocation::Kind kind, size_t bytes, const void* caller) {
    namespace s = failing_allocations_state;
    if (!s::armed) return false;
    if (s::counts_caller != nullptr && !s::counts_caller(caller)) return false;
    s::armed = false;  // the log's own growth is not counted
    const uint64_t n = ++s::counted;
    if (s::log != nullptr) s::log->push_back({kind, bytes});
    s::armed = true;
    return (s::fail_first != 0 && n >= s::fail_first && n <= s::fail_last) ||
           (s::fail_from_bytes != 0 && bytes >= s::fail_from_bytes);
}

}  // namespace zept::test

#ifndef ZEPT_OWN_ALLOCATOR

#include <malloc.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <new>

extern "C" {
// The C library's own allocator, which the definitions below hand on to.
void* __libc_malloc(size_t size) noexcept;
void* __libc_calloc(size_t count, size_t size) noexcept;
void* __libc_realloc(void* p, size_t size) noexcept;
void* __libc_memalign(size_t alignment, size_t size) noexcept;
void __libc_free(void* p) noexcept;

// A block handed out (null: none) and one given back, for bytes_held.
inline void* zept_test_held(void* p) noexcept {
    if (p != nullptr)
        __atomic_add_fetch(&zept::test::failing_allocations_state::held_bytes,
                           static_cast<int64_t>(malloc_usable_size(p)), __ATOMIC_RELAXED);
    return p;
}
inline void zept_test_release(void* p) noexcept {
    if (p != nullptr)
        __atomic_sub_fetch(&zept::test::failing_allocations_state::held_bytes,
                           static_cast<int64_t>(malloc_usable_size(p)), __ATOMIC_RELAXED);
    __libc_free(p);
}

ZEPT_SEEN_BY_LIBRARIES void* malloc(size_t size) noexcept {
    if (zept::test::allocation_fails(zept::test::CountedAllocation::block, size,
                                     __builtin_return_address(0))) {
        errno = ENOMEM;
        return nullptr;
    }
    return zept_test_held(__libc_malloc(size));
}

ZEPT_SEEN_BY_LIBRARIES void* calloc(size_t count, size_t size) noexcept {
    if (zept::test::allocation_fails(zept::test::CountedAllocation::block, count * size,
                                     __builtin_return_address(0))) {
        errno = ENOMEM;
        return nullptr;
    }
    return zept_test_held(__libc_calloc(count, size));
}

ZEPT_SEEN_BY_LIBRARIES void* realloc(void* p, size_t size) noexcept {
    if (zept::test::allocation_fails(zept::test::CountedAllocation::block, size,
                                     __builtin_return_address(0))) {
        errno = ENOMEM;
        return nullptr;
    }
    const int64_t before = p != nullptr ? static_cast<int64_t>(malloc_usable_size(p)) : 0;
    void* moved = __libc_realloc(p, size);
    // A failed realloc keeps the block; a size of 0 may free it.
    if (moved != nullptr || size == 0) {
        __atomic_sub_fetch(&zept::test::failing_allocations_state::held_bytes, before,
                           __ATOMIC_RELAXED);
        zept_test_held(moved);
    }
    return moved;
}

ZEPT_SEEN_BY_LIBRARIES void free(void* p) noexcept { zept_test_release(p); }

ZEPT_SEEN_BY_LIBRARIES void* mmap(void* address, size_t length, int protection, int flags, int fd,
                                  off_t offset) noexcept {
    if (zept::test::allocation_fails(zept::test::CountedAllocation::mapping, length,
                                     __builtin_return_address(0))) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return reinterpret_cast<void*>(
        syscall(SYS_mmap, address, length, protection, flags, fd, offset));
}

ZEPT_SEEN_BY_LIBRARIES void* mremap(void* old_address, size_t old_length, size_t length, int flags,
                                    ...) noexcept {
    void* target = nullptr;
    if ((flags & MREMAP_FIXED) != 0) {
        va_list rest;
        va_start(rest, flags);
        target = va_arg(rest, void*);
        va_end(rest);
    }
    if (zept::test::allocation_fails(zept::test::CountedAllocation::mapping, length,
                                     __builtin_return_address(0))) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return reinterpret_cast<void*>(
        syscall(SYS_mremap, old_address, old_length, length, flags, target));
}
}

namespace zept::test::failing_allocations_state {

inline void* new_object(size_t size, size_t alignment, const void* caller) {
    if (allocation_fails(CountedAllocation::object, size, caller)) return nullptr;
    if (size == 0) size = 1;
    return zept_test_held(alignment <= alignof(std::max_align_t)
                              ? __libc_malloc(size)
                              : __libc_memalign(alignment, size));
}

}  // namespace zept::test::failing_allocations_state

// Every replaceable form of operator new and delete, over the C library's allocator.
ZEPT_SEEN_BY_LIBRARIES void* operator new(size_t size) {
    void* p =
        zept::test::failing_allocations_state::new_object(size, 0, __builtin_return_address(0));
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
ZEPT_SEEN_BY_LIBRARIES void* operator new[](size_t size) {
    void* p =
        zept::test::failing_allocations_state::new_object(size, 0, __builtin_return_address(0));
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
ZEPT_SEEN_BY_LIBRARIES void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return zept::test::failing_allocations_state::new_object(size, 0, __builtin_return_address(0));
}
ZEPT_SEEN_BY_LIBRARIES void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return zept::test::failing_allocations_state::new_object(size, 0, __builtin_return_address(0));
}
ZEPT_SEEN_BY_LIBRARIES void* operator new(size_t size, std::align_val_t alignment) {
    void* p = zept::test::failing_allocations_state::new_object(
        size, static_cast<size_t>(alignment), __builtin_return_address(0));
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
ZEPT_SEEN_BY_LIBRARIES void* operator new[](size_t size, std::align_val_t alignment) {
    void* p = zept::test::failing_allocations_state::new_object(
        size, static_cast<size_t>(alignment), __builtin_return_address(0));
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
ZEPT_SEEN_BY_LIBRARIES void* operator new(size_t size, std::align_val_t alignment,
                                          const std::nothrow_t&) noexcept {
    return zept::test::failing_allocations_state::new_object(size, static_cast<size_t>(alignment),
                                                             __builtin_return_address(0));
}
ZEPT_SEEN_BY_LIBRARIES void* operator new[](size_t size, std::align_val_t alignment,
                                            const std::nothrow_t&) noexcept {
    return zept::test::failing_allocations_state::new_object(size, static_cast<size_t>(alignment),
                                                             __builtin_return_address(0));
}
ZEPT_SEEN_BY_LIBRARIES void operator delete(void* p) noexcept { zept_test_release(p); }
ZEPT_SEEN_BY_LIBRARIES void operator delete[](void* p) noexcept { zept_test_release(p); }
ZEPT_SEEN_BY_LIBRARIES void operator delete(void* p, size_t) noexcept { zept_test_release(p); }
ZEPT_SEEN_BY_LIBRARIES void operator delete[](void* p, size_t) noexcept { zept_test_release(p); }
ZEPT_SEEN_BY_LIBRARIES void operator delete(void* p, const std::nothrow_t&) noexcept {
    zept_test_release(p);
}
ZEPT_SEEN_BY_LIBRARIES void operator delete[](void* p, const std::nothrow_t&) noexcept {
    zept_test_release(p);
}
ZEPT_SEEN_BY_LIBRARIES void operator delete(void* p, std::align_val_t) noexcept {
    zept_test_release(p);
}
ZEPT_SEEN_BY_LIBRARIES void operator delete[](void* p, std::align_val_t) noexcept {
    zept_test_release(p);
}
ZEPT_SEEN_BY_LIBRARIES void operator delete(void* p, size_t, std::align_val_t) noexcept {
    zept_test_release(p);
}
ZEPT_SEEN_BY_LIBRARIES void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    zept_test_release(p);
}
ZEPT_SEEN_BY_LIBRARIES void operator delete(void* p, std::align_val_t,
                                            const std::nothrow_t&) noexcept {
    zept_test_release(p);
}
ZEPT_SEEN_BY_LIBRARIES void operator delete[](void* p, std::align_val_t,
                                              const std::nothrow_t&) noexcept {
    zept_test_release(p);
}

#endif  // ZEPT_OWN_ALLOCATOR
