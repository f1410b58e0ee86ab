// Decoding and disassembling allocate no memory. This executable replaces the global operator
// new with a counting one and watches a mixed stream of words go through the decoder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "isa/disasm_decoder.h"

namespace {

// Allocations through operator new while counting is switched on.
long g_allocations = 0;
bool g_counting = false;

void* counted_allocation(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }

void* operator new[](std::size_t size) { return counted_allocation(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted_allocation(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted_allocation(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p) noexcept { std::free(p); }

void operator delete[](void* p) noexcept { std::free(p); }

void operator delete(void* p, std::size_t) noexcept { std::free(p); }

void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using zept::DisasmDecoder;
using zept::ISA_VERSION_DEFAULT;

// Words of every kind: random 16- and 32-bit words (most opcode bytes, keys without records,
// co-processor fallbacks) and code values with the next halfword in the upper bits.
std::vector<uint64_t> mixed_words() {
    std::mt19937_64 rng(2024);
    std::vector<uint64_t> words;
    for (int i = 0; i < 20000; ++i) {
        uint64_t code = rng();
        if (i % 3 == 0) code &= ~uint64_t{1};
        words.push_back(code);
    }
    for (uint32_t op1 = 0; op1 < 256; ++op1)
        for (uint32_t key : {0u, 0x22u, 0x3Fu, 0xFFu})
            words.push_back(op1 | key << 20 | key << 12 | (key & 3) << 16);
    return words;
}

TEST(NoAllocation, CountingOperatorNewSeesAllocations) {
    g_allocations = 0;
    g_counting = true;
    auto* probe = new std::vector<int>(8);
    g_counting = false;
    delete probe;
    EXPECT_EQ(g_allocations, 2);
}

TEST(NoAllocation, DecodeAndDisassembleAllocateNothing) {
    DisasmDecoder decoder(ISA_VERSION_DEFAULT);
    decoder.set_version(ISA_VERSION_DEFAULT);
    const std::vector<uint64_t> words = mixed_words();

    g_allocations = 0;
    g_counting = true;
    std::size_t text_bytes = 0;
    int flows = 0;
    for (uint64_t code : words) {
        decoder.decode(code);
        int type = 0;
        int offset = 0;
        bool absolute = false;
        flows += decoder.get_flow_info(type, offset, absolute) ? 1 : 0;
        text_bytes += static_cast<std::size_t>(decoder.disassemble(code));
        text_bytes += decoder.text()[0] != 0 ? 1 : 0;
        text_bytes +=
            static_cast<std::size_t>(decoder.instruction_size(static_cast<uint32_t>(code)));
    }
    g_counting = false;

    EXPECT_EQ(g_allocations, 0);
    EXPECT_GT(flows, 0);
    EXPECT_GT(text_bytes, words.size());
}

}  // namespace
