// A list of accessed addresses collected during decoding: the starts of the code symbols that the
// look-ups found, or the addresses of the decoded data accesses. A trace-file writer lists them
// again, sorted and without repeats, to write only the symbols that the decoded trace touched.
//
// The list owns a block of 2,097,152 words, made only while it collects. Its first five words are
// sentinels 0xFFFFFFFF, so that the "last five" test of `record` needs no special start. An address
// equal to one of the five words written last is not appended again: a loop that touches the same
// few addresses adds nothing. A full block is sorted and made unique in place, and recording goes
// on behind the distinct addresses. Addresses are dropped only when more than half of the block
// holds distinct addresses after such a compaction and the block is full again.
#pragma once

#include <cstdint>

namespace zept {

inline constexpr uint32_t accessed_list_words = 2097152;  // 8 MiB of u32
inline constexpr uint32_t accessed_list_sentinels = 5;
inline constexpr uint32_t accessed_list_sentinel = 0xFFFFFFFFu;

// Sorts words 0 to n of `block` as unsigned numbers and moves every value that differs from its
// predecessor to the front. Returns the number of distinct values below 0xFFFFFFFF, which then
// occupy words 0 to result - 1 in ascending order (0 when only sentinels were there).
uint32_t sort_unique(uint32_t* block, uint32_t n);

class AccessedAddressList {
public:
    constexpr AccessedAddressList() noexcept = default;
    ~AccessedAddressList() { release(); }
    AccessedAddressList(const AccessedAddressList&) = delete;
    AccessedAddressList& operator=(const AccessedAddressList&) = delete;

    // Makes the block when it is absent and starts afresh: the sentinels are written, nothing is
    // recorded, the list collects. Without memory for the block the list stays off.
    void start();
    // Frees the block; the list no longer collects and holds nothing.
    void release();
    // The distinct-entry count and the listing cursor become 0.
    void reset_listing() {
        distinct_ = 0;
        cursor_ = 0;
    }

    // Appends the address while the list collects, unless it equals one of the last five words
    // written.
    void record(uint32_t address);

    // Ends collecting and sorts the recorded addresses without repeats; a list that does not
    // collect keeps its sorted entries. The cursor becomes 0 either way.
    void finish();

    // Replaces every sorted entry by `map(entry)` and sorts and merges the results again.
    template <typename Map>
    void remap(Map map) {
        for (uint32_t i = 0; i < distinct_; ++i) block_[i] = map(block_[i]);
        resort();
    }

    bool collecting() const { return collecting_; }
    bool has_block() const { return block_ != nullptr; }
    // Index of the word written last (4 when nothing was recorded).
    uint32_t last_written() const { return last_; }
    // Number of distinct entries after finish, and the listing cursor over them.
    uint32_t distinct() const { return distinct_; }
    uint32_t cursor() const { return cursor_; }
    // The next entry of the listing, advancing the cursor; false at the end.
    bool next(uint32_t* address);
    // Whether `address` is one of the sorted entries (after finish).
    bool contains(uint32_t address) const;

private:
    void resort();

    uint32_t* block_ = nullptr;
    bool collecting_ = false;
    bool compactable_ = true;
    uint32_t last_ = accessed_list_sentinels - 1;
    uint32_t distinct_ = 0;
    uint32_t cursor_ = 0;
};

}  // namespace zept
