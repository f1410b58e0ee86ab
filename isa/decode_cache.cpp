#include "decode_cache.h"

#include <bit>
#include <cstring>

namespace zept {

namespace {

// Opcode bytes whose key also carries the co-processor number of word bits 16-17.
bool has_coprocessor_bits(uint32_t op1) { return op1 == 0x4B || op1 == 0x6B; }

}  // namespace

void DecodeCache::build(const InstructionBlock& block) {
    block_ = &block;
    slots_.fill(Slot{});
    ids_.assign(1, 0);  // index 0: the answer for opcode bytes without entry

    for (uint32_t op1 = 0; op1 < 256; ++op1) {
        const DecodeEntry* entry = block.primary_entry(static_cast<int>(op1));
        if (entry == nullptr) continue;
        Slot& slot = slots_[op1];
        if (entry->kind != DecodeEntry::kind_secondary) {
            slot.base = static_cast<uint32_t>(ids_.size());
            ids_.push_back(static_cast<uint16_t>(block.lookup(op1)));
            continue;
        }
        const auto mask = static_cast<uint32_t>(entry->mask);
        const auto shift = static_cast<uint32_t>(entry->shift);
        const uint32_t ext_mask = has_coprocessor_bits(op1) ? 3 : 0;
        // A run needs a contiguous key of at most 16 bits that stays clear of the opcode byte and,
        // on the co-processor bytes, of bits 16-17; anything else is left to the block.
        const uint64_t key_bits = static_cast<uint64_t>(mask) << shift;
        if (entry->mask < 0 || entry->shift < 0 || shift > 31 || mask > 0xFFFF ||
            (mask & (mask + 1)) != 0 || (key_bits & 0xFF) != 0 || key_bits > 0xFFFFFFFFu ||
            (key_bits & (uint64_t{ext_mask} << 16)) != 0) {
            slot.ask_block = true;
            continue;
        }
        slot.base = static_cast<uint32_t>(ids_.size());
        slot.mask = mask;
        slot.shift = static_cast<uint8_t>(shift);
        const auto ext_shift = static_cast<uint32_t>(std::bit_width(mask));
        slot.ext_mask = ext_mask << ext_shift;
        slot.ext_rotate = static_cast<uint8_t>((16 - ext_shift) & 31);
        for (uint32_t ext = 0; ext <= ext_mask; ++ext)
            for (uint32_t key = 0; key <= mask; ++key)
                ids_.push_back(
                    static_cast<uint16_t>(block.lookup(op1 | (key << shift) | (ext << 16))));
    }

    for (int id = 0; id < InstructionBlock::record_limit; ++id) {
        Entry& entry = entries_[static_cast<std::size_t>(id)];
        entry.record = block.record_by_id(id);
        entry.plans[0] = make_decode_plan(*entry.record, id, 2);
        entry.plans[1] = make_decode_plan(*entry.record, id, 4);
        const char* mnemonic = entry.record->mnemonic != nullptr ? entry.record->mnemonic : "";
        const std::size_t length = std::strlen(mnemonic);
        std::memset(entry.mnemonic, 0, sizeof entry.mnemonic);
        if (length < sizeof entry.mnemonic) {
            std::memcpy(entry.mnemonic, mnemonic, length);
            entry.mnemonic_length = static_cast<uint8_t>(length);
        } else {
            entry.mnemonic_length = Entry::long_mnemonic;
        }
    }
}

}  // namespace zept
