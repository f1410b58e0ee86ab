// DecodeCache: a flat copy of an InstructionBlock's decode maps, so that finding the record of an
// instruction word costs two table reads instead of map searches.
//
// For every opcode byte the cache keeps the shift and mask of the block's primary entry and a run
// of instruction ids indexed by the key those cut from the word (for the co-processor bytes 0x4B
// and 0x6B with word bits 16-17 above the key). The runs are filled by asking the block's own
// lookup for one word per key, so the cache answers exactly what the block answers, fallbacks
// included. With each record the cache keeps the decoder's plan for words of either size that
// reach it (DecodePlan). A cache is built after every set-up of its block and holds record
// pointers into it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "decode_plan.h"
#include "instruction.h"
#include "instruction_block.h"

namespace zept {

class DecodeCache {
public:
    // Empty: every word answers id 0 and no record; build before use.
    DecodeCache() = default;

    // Copies the decode maps and record addresses of `block`, which must be set up and must outlive
    // every later lookup (until the next build). Allocates the id runs; lookups allocate nothing.
    void build(const InstructionBlock& block);

    // The instruction id of `word`, the same as InstructionBlock::lookup of the built block.
    int lookup(uint32_t word) const {
        const Slot& slot = slots_[word & 0xFF];
        if (slot.ask_block) return block_->lookup(word);
        const uint32_t index = slot.base + (std::rotr(word, slot.shift) & slot.mask) +
                               (std::rotr(word, slot.ext_rotate) & slot.ext_mask);
        return ids_[index];
    }

    // A record with the decoder's plans for its 2-byte and 4-byte words, and its mnemonic padded
    // with NULs to 16 bytes for the printers (which copy it whole).
    struct Entry {
        static constexpr uint8_t long_mnemonic =
            0xFF;  // mnemonic_length of a mnemonic of 16 or more

        const Instruction* record;
        DecodePlan plans[2];  // [0] for 2-byte words, [1] for 4-byte words
        char mnemonic[16];
        uint8_t mnemonic_length;  // or long_mnemonic: then only `record` holds it whole
    };

    // The entry of `id`: its record as InstructionBlock::record_by_id answers it (the id-0 record
    // for an id without one). The record is null before the first build.
    const Entry& entry(int id) const {
        const auto index = static_cast<uint32_t>(id);
        return index < entries_.size() ? entries_[index] : entries_[0];
    }

    const Instruction* record(int id) const { return entry(id).record; }

private:
    struct Slot {
        uint32_t base = 0;       // first index of the opcode byte's run in ids_ (0: the id-0 run)
        uint32_t mask = 0;       // key mask after the shift (0 for a leaf or a byte without entry)
        uint32_t ext_mask = 0;   // the co-processor bits' place above the key (0 for other bytes)
        uint8_t shift = 0;       // right shift (as a rotation) that brings the key to bit 0
        uint8_t ext_rotate = 0;  // rotation that brings word bits 16-17 above the key
        bool ask_block = false;  // the key layout does not fit a run: ask the block itself
    };

    const InstructionBlock* block_ = nullptr;
    std::array<Slot, 256> slots_{};
    std::vector<uint16_t> ids_ = std::vector<uint16_t>(1, 0);
    std::array<Entry, InstructionBlock::record_limit> entries_{};
};

}  // namespace zept
