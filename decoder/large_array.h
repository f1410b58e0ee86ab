// LargeArray: the storage of the decoder's large arrays (raw messages, flow records, the output
// order and the trace-file buffer), which are made once, kept across decodings and walked from end
// to end by every pass. An array of at least one huge page (2 MiB) is a mapping of its own that
// starts on a 2 MiB boundary, so that where the system gives transparent huge pages to every
// mapping its huge pages lie whole inside the array. The array does not ask for them (madvise): on
// virtual machines that hand free memory back to their host in 2 MiB blocks, a huge page is most
// often one the host took back, and its first touch costs several times that of small pages
// (advised arrays made a first decoding in a fresh process about three times slower). A smaller
// array is a plain allocation. Pages never touched stay virtual either way. An array that grows
// keeping its elements (the raw messages, as the decoding fills them) moves its pages to the new
// place rather than copying them: pages once touched are not touched afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace zept {

// Bytes of one transparent huge page on x86-64.
inline constexpr size_t huge_page_bytes = size_t{2} << 20;

// Uninitialised storage of `bytes` bytes as described above; never null (std::bad_alloc when the
// memory runs out, as new[]). Freed with free_large_storage and the same byte count (null is
// allowed there).
void* allocate_large_storage(size_t bytes);
void free_large_storage(void* p, size_t bytes);
// Storage of `bytes` bytes that starts with the first `kept` bytes of `p` (storage of `old_bytes`
// bytes made here, or null), which it replaces; a large storage's pages are moved, not copied.
// std::bad_alloc, `p` kept, when the memory runs out.
void* resize_large_storage(void* p, size_t old_bytes, size_t bytes, size_t kept);

// An owned array of trivial elements, uninitialised: only the elements a caller wrote are read.
template <class T>
class LargeArray {
    static_assert(std::is_trivially_default_constructible_v<T> &&
                      std::is_trivially_destructible_v<T>,
                  "LargeArray holds records without constructors or destructors");

public:
    LargeArray() = default;
    ~LargeArray() { reset(); }
    LargeArray(const LargeArray&) = delete;
    LargeArray& operator=(const LargeArray&) = delete;

    // Replaces the array by one of `count` elements; the old elements are dropped. Throws
    // std::bad_alloc (the old array already freed) when the memory runs out.
    void allocate(size_t count) {
        reset();
        data_ = static_cast<T*>(allocate_large_storage(count * sizeof(T)));
        count_ = count;
    }
    // Replaces the array by one of `count` elements that starts with the first `kept` elements of
    // the old one (`kept` at most size() and count). Throws std::bad_alloc (the old array kept)
    // when the memory runs out.
    void reallocate_keeping(size_t count, size_t kept) {
        data_ = static_cast<T*>(
            resize_large_storage(data_, count_ * sizeof(T), count * sizeof(T), kept * sizeof(T)));
        count_ = count;
    }
    // Frees the array; afterwards it is empty and get() is null.
    void reset() {
        free_large_storage(data_, count_ * sizeof(T));
        data_ = nullptr;
        count_ = 0;
    }

    T* get() const { return data_; }
    T& operator[](size_t i) const { return data_[i]; }
    size_t size() const { return count_; }
    bool empty() const { return data_ == nullptr; }

private:
    T* data_ = nullptr;
    size_t count_ = 0;
};

}  // namespace zept
