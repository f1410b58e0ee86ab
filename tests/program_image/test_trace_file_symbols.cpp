// Symbols of a trace file: the added-last rule for overlapping symbols (checked against a plain
// pass over the table), names by their first entry, and the limits of the tables and the pool.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "program_image/trace_file_symbols.h"

namespace zept {
namespace {

// reset() runs before each test; the last test shows that it reserves storage.
class TraceFileSymbolsTest : public ::testing::Test {
protected:
    TraceFileSymbolsTest() { symbols.reset(); }
    CZeptElfFromZeptFile symbols;
};

TEST_F(TraceFileSymbolsTest, OverlappingSymbolsGiveTheOneAddedLast) {
    // outer spans 0x80000000..0x800000FF. inner, added later, takes 0x80000040..0x8000004F from
    // it. empty, of size 0, takes nothing.
    symbols.add_code_symbol(0x80000000, 0x100, "outer");
    symbols.add_code_symbol(0x80000040, 0x10, "inner");
    symbols.add_code_symbol(0x80000080, 0, "empty");
    struct Case {
        uint32_t address;
        const char* name;
    } cases[] = {
        {0x80000000, "outer"}, {0x80000040, "inner"}, {0x8000004F, "inner"},
        {0x80000050, "outer"}, {0x80000080, "outer"},  // a symbol of size 0 never holds an address
        {0x800000FF, "outer"}, {0x80000100, nullptr}, {0x7FFFFFFF, nullptr},
    };
    for (const Case& c : cases) {
        // out starts nonzero, so a miss is seen to clear flags, name and start.
        SymbolInfo out{1, 1, 1, "x"};
        symbols.get_code_symbol(c.address, 4, &out, nullptr);
        if (c.name == nullptr) {
            EXPECT_EQ(out.flags, 0) << std::hex << c.address;
            EXPECT_EQ(out.name, nullptr);
            EXPECT_EQ(out.start, 0u);
        } else {
            EXPECT_STREQ(out.name, c.name) << std::hex << c.address;
            EXPECT_EQ(out.flags, SYMBOL_FOUND | SYMBOL_FROM_TABLE);
        }
    }
    // The code and data tables are apart.
    SymbolInfo out{};
    // The same address lies in inner in the code table, yet the data table gives no name.
    symbols.get_data_symbol(0x80000040, &out);
    EXPECT_EQ(out.name, nullptr);
    // A symbol added after a look-up is seen by the next one.
    symbols.add_code_symbol(0x80000044, 4, "later");
    // 0x80000045 lies in outer, inner and later; later, added last, answers.
    symbols.get_code_symbol(0x80000045, 0, &out, nullptr);
    EXPECT_STREQ(out.name, "later");
    uint32_t start = 0, size = 0;
    // By name, a size-0 symbol is still found, with its size 0.
    ASSERT_TRUE(symbols.find_symbol_address(true, "empty", &start, &size));
    EXPECT_EQ(start, 0x80000080u);
    EXPECT_EQ(size, 0u);
}

// The fixed seed makes the 3000 data symbols (about a quarter of them of size 0) and the 5000
// look-ups the same on every run.
TEST_F(TraceFileSymbolsTest, IndexAgreesWithAPassOverTheTable) {
    std::mt19937 rng(3);
    struct Sym {
        uint32_t start, size;
    };
    std::vector<Sym> added;
    for (int i = 0; i < 3000; ++i) {
        Sym s{static_cast<uint32_t>(0x70000000u + rng() % 0x10000),
              static_cast<uint32_t>(rng() % 4 == 0 ? 0 : rng() % 0x400)};
        if (i == 7) s = {0xFFFFFF00u, 0x100};  // ends at the top of the address space
        added.push_back(s);
        symbols.add_data_symbol(s.start, s.size, ("d" + std::to_string(i)).c_str());
    }
    for (int k = 0; k < 5000; ++k) {
        // Look-ups reach 0x700107FF, past 0x700103FD, the last byte a random symbol can reach, so
        // misses are tested too. The first look-up asks for 0xFFFFFFFF, the last byte of symbol 7.
        const uint32_t address =
            k == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(0x70000000u + rng() % 0x10800);
        int expected = -1;
        // The plain pass keeps the last match, which is the added-last rule. It tests address -
        // start < size, so symbol 7 still holds 0xFFFFFFFF although 0xFFFFFF00 + 0x100 wraps to 0.
        for (std::size_t i = 0; i < added.size(); ++i)
            if (added[i].start <= address && address - added[i].start < added[i].size)
                expected = static_cast<int>(i);
        SymbolInfo out{};
        symbols.get_data_symbol(address, &out);
        if (expected < 0) {
            ASSERT_EQ(out.name, nullptr) << std::hex << address;
        } else {
            ASSERT_NE(out.name, nullptr) << std::hex << address;
            ASSERT_EQ(out.name, "d" + std::to_string(expected)) << std::hex << address;
            ASSERT_EQ(out.start, added[expected].start);
            ASSERT_EQ(out.size, added[expected].size);
        }
    }
}

TEST_F(TraceFileSymbolsTest, NamesAndTheirLimits) {
    const std::string n255(255, 'n');
    const std::string n256(256, 'm');
    // A 255-character name is taken; one of 256 and a null name are dropped. That leaves one
    // symbol, and the pool then holds the 255 characters plus one byte.
    symbols.add_code_symbol(0x1000, 4, n255.c_str());
    symbols.add_code_symbol(0x2000, 4, n256.c_str());
    symbols.add_code_symbol(0x3000, 4, nullptr);
    EXPECT_EQ(symbols.code_count(), 1u);
    EXPECT_EQ(symbols.pool_used(), 256u);
    uint32_t start = 0, size = 0;
    EXPECT_TRUE(symbols.find_symbol_address(true, n255.c_str(), &start, &size));
    EXPECT_EQ(start, 0x1000u);
    // A failed look-up writes 0 to start, and a longer name is not matched by its first 255
    // characters.
    EXPECT_FALSE(symbols.find_symbol_address(true, n256.c_str(), &start, &size));
    EXPECT_EQ(start, 0u);
    EXPECT_FALSE(symbols.find_symbol_address(true, (n255 + "x").c_str(), &start, &size));
    // The first symbol of a name answers.
    symbols.add_data_symbol(0x10, 1, "twice");
    symbols.add_data_symbol(0x20, 2, "twice");
    // Of two symbols with one name, the first added answers. A data name is not found among code
    // symbols.
    ASSERT_TRUE(symbols.find_symbol_address(false, "twice", &start, &size));
    EXPECT_EQ(start, 0x10u);
    EXPECT_FALSE(symbols.find_symbol_address(true, "twice", &start, &size));
}

TEST_F(TraceFileSymbolsTest, FullTableAndFullPoolDropSymbols) {
    // trace_file_symbol_limit symbols fill the code table, so one_more is dropped and its address
    // has no symbol.
    for (uint32_t i = 0; i < trace_file_symbol_limit; ++i) symbols.add_code_symbol(i * 4, 4, "");
    EXPECT_EQ(symbols.code_count(), trace_file_symbol_limit);
    symbols.add_code_symbol(0xF0000000, 4, "one_more");
    EXPECT_EQ(symbols.code_count(), trace_file_symbol_limit);
    SymbolInfo out{};
    symbols.get_code_symbol(0xF0000000, 0, &out, nullptr);
    EXPECT_EQ(out.name, nullptr);

    symbols.reset();
    const std::string n255(255, 'p');
    // Each 255-character name takes 256 pool bytes, so pool_size / 256 of them fill the pool
    // exactly.
    for (uint32_t i = 0; i < trace_file_name_pool_size / 256; ++i)
        symbols.add_data_symbol(i, 1, n255.c_str());
    EXPECT_EQ(symbols.pool_used(), trace_file_name_pool_size);
    symbols.add_data_symbol(0xF0000000, 4, "x");  // no room left, not even for two bytes
    EXPECT_EQ(symbols.data_count(), trace_file_name_pool_size / 256);
    EXPECT_EQ(symbols.pool_used(), trace_file_name_pool_size);
}

TEST_F(TraceFileSymbolsTest, DeliversNoCodeAndHasNoFile) {
    // This symbol source has no code and no file. read_code returns 0 and leaves the word as it
    // was. get_code_symbol finds the symbol but leaves the code untouched. load returns -1 and
    // keeps the message buffer, and no entry functions are given.
    symbols.add_code_symbol(0x80000000, 4, "f");
    uint64_t code = 77;
    EXPECT_EQ(symbols.read_code(0x80000000, 4, &code), 0);
    EXPECT_EQ(code, 77u);
    SymbolInfo out{};
    symbols.get_code_symbol(0x80000000, 4, &out, &code);
    EXPECT_EQ(out.flags, SYMBOL_FOUND | SYMBOL_FROM_TABLE);
    EXPECT_EQ(code, 77u);
    char text[8] = "keep";
    EXPECT_EQ(symbols.load("x.elf", text, sizeof text), -1);
    EXPECT_STREQ(text, "keep");
    uint32_t count = 9;
    const SymbolInfo* table = &out;
    symbols.get_entry_functions(&count, &table);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(table, nullptr);
    EXPECT_STREQ(symbols.get_source_name(), "Symbols and code from .zept file");
}

TEST_F(TraceFileSymbolsTest, UnloadFreesAndResetReserves) {
    symbols.add_code_symbol(0x100, 4, "f");
    // unload frees the storage and empties the tables.
    symbols.unload();
    EXPECT_FALSE(symbols.has_storage());
    EXPECT_EQ(symbols.code_count(), 0u);
    // A symbol added without storage reserves it: the symbol is kept, never dropped.
    symbols.add_code_symbol(0x100, 4, "f");
    EXPECT_TRUE(symbols.has_storage());
    EXPECT_EQ(symbols.code_count(), 1u);
    SymbolInfo out{};
    symbols.get_code_symbol(0x100, 0, &out, nullptr);
    EXPECT_STREQ(out.name, "f");
    symbols.unload();
    // reset after unload reserves storage again before any symbol is added.
    symbols.reset();
    EXPECT_TRUE(symbols.has_storage());
    symbols.add_code_symbol(0x100, 4, "f");
    EXPECT_EQ(symbols.code_count(), 1u);
}

}  // namespace
}  // namespace zept
