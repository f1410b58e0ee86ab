#include "accessed_address_list.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zept {

uint32_t sort_unique(uint32_t* block, uint32_t n) {
    uint32_t* const end = block + n + 1;
    std::sort(block, end);
    uint32_t* const last = std::unique(block, end);
    uint32_t count = static_cast<uint32_t>(last - block);
    if (count > 0 && block[count - 1] == accessed_list_sentinel) --count;
    return count;
}

void AccessedAddressList::start() {
    if (block_ == nullptr) block_ = new (std::nothrow) uint32_t[accessed_list_words];
    collecting_ = block_ != nullptr;
    compactable_ = true;
    last_ = accessed_list_sentinels - 1;
    if (block_ != nullptr) {
        for (uint32_t i = 0; i < accessed_list_sentinels; ++i) block_[i] = accessed_list_sentinel;
    }
}

void AccessedAddressList::release() {
    delete[] block_;
    block_ = nullptr;
    collecting_ = false;
    last_ = accessed_list_sentinels - 1;
    distinct_ = 0;
    cursor_ = 0;
}

void AccessedAddressList::record(uint32_t address) {
    if (!collecting_) return;
    for (uint32_t i = last_ - (accessed_list_sentinels - 1); i <= last_; ++i) {
        if (block_[i] == address) return;
    }
    if (last_ + 1 >= accessed_list_words) {
        if (!compactable_) return;  // too few repeats to make room again: the address is dropped
        // The block is full: keep each address once, behind fresh sentinels, and go on. When
        // that leaves less than half of the block free, the next full block drops what follows
        // instead of sorting the whole block again for a few words.
        const uint32_t kept = sort_unique(block_, last_);
        std::memmove(block_ + accessed_list_sentinels, block_, kept * sizeof *block_);
        for (uint32_t i = 0; i < accessed_list_sentinels; ++i) block_[i] = accessed_list_sentinel;
        last_ = accessed_list_sentinels - 1 + kept;
        compactable_ = last_ + 1 < accessed_list_words / 2;
        if (last_ + 1 >= accessed_list_words) return;
    }
    block_[++last_] = address;
}

void AccessedAddressList::finish() {
    if (collecting_) {
        collecting_ = false;
        distinct_ = sort_unique(block_, last_);
    }
    cursor_ = 0;
}

bool AccessedAddressList::next(uint32_t* address) {
    if (cursor_ >= distinct_) return false;
    *address = block_[cursor_++];
    return true;
}

bool AccessedAddressList::contains(uint32_t address) const {
    return block_ != nullptr && std::binary_search(block_, block_ + distinct_, address);
}

void AccessedAddressList::resort() {
    std::sort(block_, block_ + distinct_);
    distinct_ = static_cast<uint32_t>(std::unique(block_, block_ + distinct_) - block_);
}

}  // namespace zept
