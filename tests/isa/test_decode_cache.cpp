// The decoder's flat copy of the decode maps answers exactly what the instruction tables answer,
// for every version group and every opcode byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "isa/decode_cache.h"
#include "isa/instruction_block.h"

namespace {

using zept::DecodeCache;
using zept::InstructionBlock;

class DecodeCacheVersions : public ::testing::TestWithParam<int> {};

// Each opcode byte is tried once for every key its primary entry selects, then with random whole
// words, so any difference between the cache's flat maps and the block's lookup fails here.
TEST_P(DecodeCacheVersions, AnswersLikeTheBlock) {
    InstructionBlock block(GetParam());
    DecodeCache cache;
    cache.build(block);

    // A fixed seed keeps the random words the same from run to run, so a failing word can be
    // reproduced.
    std::mt19937 rng(7);
    for (uint32_t op1 = 0; op1 < 256; ++op1) {
        // Every key of the byte's shift and mask, with random other bits.
        const zept::DecodeEntry* entry = block.primary_entry(static_cast<int>(op1));
        // Only an entry of kind 1 has keys: mask 3 gives keys 0 to 3, and any other entry is tried
        // as a single key.
        const uint32_t keys =
            entry != nullptr && entry->kind == 1 ? static_cast<uint32_t>(entry->mask) + 1 : 1;
        const uint32_t shift =
            entry != nullptr && entry->kind == 1 ? static_cast<uint32_t>(entry->shift) : 0;
        for (uint32_t key = 0; key < keys; ++key) {
            for (int i = 0; i < 4; ++i) {
                uint32_t word = (rng() & ~0xFFu) | op1;
                // With keys 4 and shift 26, bits 26-27 are cleared and the key is written there;
                // the other random bits stay.
                if (shift > 0) word = (word & ~((keys - 1) << shift)) | (key << shift);
                ASSERT_EQ(cache.lookup(word), block.lookup(word)) << std::hex << "word 0x" << word;
            }
        }
    }
    for (int i = 0; i < 200000; ++i) {
        const uint32_t word = rng();
        ASSERT_EQ(cache.lookup(word), block.lookup(word)) << std::hex << "word 0x" << word;
    }
    // The ids include negatives and ids past the tables, so the cache must answer out-of-range ids
    // exactly as the block does.
    for (int id : {-5, 0, 1, 43, 145, 146, 715, 716, 914, 915, 100000})
        EXPECT_EQ(cache.record(id), block.record_by_id(id)) << "id " << id;
}

INSTANTIATE_TEST_SUITE_P(Groups, DecodeCacheVersions,
                         ::testing::Values(258, 517, 1542, 1546, 2572, 5647, 5651));

TEST(DecodeCache, FollowsARebuildOfItsBlock) {
    InstructionBlock block(5651);
    DecodeCache cache;
    cache.build(block);
    const uint32_t cop2 = 0x0FF2004B;  // co-processor 2, a key no record holds
    EXPECT_EQ(cache.lookup(cop2), 0);
    block.setup_instructions(1546);
    // Without this rebuild, the cache would still answer 0 from the maps of the earlier version
    // group.
    cache.build(block);
    EXPECT_EQ(cache.lookup(cop2), 145);
    EXPECT_EQ(cache.lookup(cop2), block.lookup(cop2));
}

TEST(DecodeCache, EmptyCacheAnswersIdZero) {
    // A cache that was never built answers id 0 for every word and has no record for id 0.
    const DecodeCache cache;
    EXPECT_EQ(cache.lookup(0x0000), 0);
    EXPECT_EQ(cache.lookup(0xFFFFFFFF), 0);
    EXPECT_EQ(cache.record(0), nullptr);
}

}  // namespace
