// The ELF-file provider over real files: code symbols with their bytes, data symbols, names, code
// reads at a segment's end, load texts, segments at their virtual addresses.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>
#include <string>

#include "elf_fixture.h"
#include "program_image/elf_file_provider.h"

namespace zept {
namespace {

using test::build_elf;
using test::symbol_line;

// Code at 0x80000000 (0x100 bytes counting up; loaded at 0x40000000, run at 0x80000000) with two
// functions and a gap between them; data at 0x70000000 with one object.
std::string provider_source() {
    std::string s = ".section .text,\"ax\"\n";
    for (int i = 0; i < 0x100; ++i) s += ".byte " + std::to_string(i) + "\n";
    s += ".section .data,\"aw\"\n.fill 0x10,1,0x11\n";
    s += symbol_line("first", "function", 0x80000000, 0x20);
    s += symbol_line("second", "function", 0x80000080, 0x20);
    s += symbol_line("value", "object", 0x70000004, 4);
    return s;
}

const char* provider_script =
    "PHDRS { code PT_LOAD FLAGS(5); data PT_LOAD FLAGS(6); }\n"
    "SECTIONS {\n"
    "  .text 0x80000000 : AT(0x40000000) { *(.text) } :code\n"
    "  .data 0x70000000 : { *(.data) } :data\n"
    "}\n";

class ElfFileProviderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir();
        path_ = new std::string(build_elf(*dir_, "provider", {provider_source()}, provider_script));
    }
    static void TearDownTestSuite() {
        delete path_;
        delete dir_;
    }
    void SetUp() override {
        char text[256] = "";
        ASSERT_EQ(provider.load(path_->c_str(), text, sizeof text), 0);
        EXPECT_STREQ(text, "");
    }
    CZeptElfFileLoaderOv provider;
    static test::TempDir* dir_;
    static std::string* path_;
};
test::TempDir* ElfFileProviderTest::dir_ = nullptr;
std::string* ElfFileProviderTest::path_ = nullptr;

TEST_F(ElfFileProviderTest, CodeSymbolsWithTheirBytes) {
    struct Case {
        uint32_t address;
        uint8_t length;
        uint8_t flags;
        const char* name;
        uint64_t code;
    } cases[] = {
        {0x80000004, 4, 7, "first", 0x07060504},
        {0x80000040, 2, 3, nullptr, 0x4140},  // in the executable segment, outside every function
        {0x80000090, 0, 7, "second", 0},
        {0x800000FE, 4, 3, nullptr, 0xFFFE},  // the segment ends after 2 bytes: the rest reads as 0
        {0x80000100, 4, 0, nullptr, 0},
        {0x70000004, 4, 0, nullptr, 0},  // data segment: no code, no function
        {0x40000004, 4, 0, nullptr, 0},  // the load address is not the run address
    };
    for (const Case& c : cases) {
        SymbolInfo out{9, 9, 9, "x"};
        uint64_t code = 0xDEAD;
        provider.get_code_symbol(c.address, c.length, &out, &code);
        EXPECT_EQ(out.flags, c.flags) << std::hex << c.address;
        if (c.name) {
            EXPECT_STREQ(out.name, c.name);
        } else {
            EXPECT_EQ(out.name, nullptr);
        }
        EXPECT_EQ(code, c.code) << std::hex << c.address;
    }
    SymbolInfo out{};
    provider.get_code_symbol(0x80000004, 4, &out, nullptr);
    EXPECT_EQ(out.start, 0x80000000u);
    EXPECT_EQ(out.size, 0x20u);
}

TEST_F(ElfFileProviderTest, ReadCode) {
    uint64_t code = 0xAAAA;
    EXPECT_EQ(provider.read_code(0x80000010, 8, &code), 2);
    EXPECT_EQ(code, 0x1716151413121110u);
    code = 0xAAAA;
    EXPECT_EQ(provider.read_code(0x70000000, 4, &code), 0);
    EXPECT_EQ(code, 0xAAAAu);
    // Bytes past the end of the executable segment are not there: the read fails.
    EXPECT_EQ(provider.read_code(0x800000FF, 8, &code), 0);
    EXPECT_EQ(code, 0xAAAAu);
}

TEST_F(ElfFileProviderTest, DataSymbolsAndNames) {
    SymbolInfo out{};
    provider.get_data_symbol(0x70000006, &out);
    EXPECT_EQ(out.flags, SYMBOL_FOUND | SYMBOL_FROM_TABLE);
    EXPECT_STREQ(out.name, "value");
    EXPECT_EQ(out.start, 0x70000004u);
    provider.get_data_symbol(0x70000008, &out);
    EXPECT_EQ(out.flags, 0);
    uint32_t start = 1, size = 1;
    EXPECT_TRUE(provider.find_symbol_address(true, "second", &start, &size));
    EXPECT_EQ(start, 0x80000080u);
    EXPECT_EQ(size, 0x20u);
    EXPECT_FALSE(provider.find_symbol_address(false, "second", &start, &size));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(provider.find_symbol_address(false, "value", &start, &size));
    EXPECT_STREQ(provider.get_source_name(), path_->c_str());
}

TEST_F(ElfFileProviderTest, FailedLoadKeepsNothing) {
    CZeptElfFileLoaderOv other;
    char text[16];
    const std::string missing = dir_->file("missing.elf");
    EXPECT_EQ(other.load(missing.c_str(), text, sizeof text), -1);
    EXPECT_EQ(std::string(text), ("Cannot find " + missing).substr(0, 15));
    EXPECT_STREQ(other.get_source_name(), "");
    SymbolInfo out{};
    other.get_code_symbol(0x80000000, 4, &out, nullptr);
    EXPECT_EQ(out.flags, 0);
}

TEST_F(ElfFileProviderTest, LongPathIsKeptCut) {
    const std::string dir = dir_->file(std::string(200, 'd'));
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "' && cp '" + *path_ + "' '" + dir + "/" +
                           std::string(100, 'f') + "'")
                              .c_str()),
              0);
    const std::string path = dir + "/" + std::string(100, 'f');
    CZeptElfFileLoaderOv other;
    char text[256];
    ASSERT_EQ(other.load(path.c_str(), text, sizeof text), 0);
    EXPECT_EQ(std::string(other.get_source_name()), path.substr(0, 255));
}

TEST_F(ElfFileProviderTest, UnloadDropsEverything) {
    provider.unload();
    SymbolInfo out{};
    provider.get_code_symbol(0x80000004, 4, &out, nullptr);
    EXPECT_EQ(out.flags, 0);
    uint64_t code = 5;
    EXPECT_EQ(provider.read_code(0x80000004, 4, &code), 0);
    uint32_t start, size;
    EXPECT_FALSE(provider.find_symbol_address(true, "first", &start, &size));
}

// Two executable segments over the same function addresses: the load warns and succeeds.
TEST_F(ElfFileProviderTest, OverlappingSegmentsWarnOfDuplicates) {
    std::vector<uint8_t> bytes = test::read_bytes(*path_);
    const uint32_t phoff = test::get32(bytes, 28);
    test::put32(bytes, phoff + 32 + 8, 0x80000000);  // the data segment's p_vaddr
    test::put32(bytes, phoff + 32 + 24, 5);          // p_flags: readable, executable
    test::write_bytes(dir_->file("twice.elf"), bytes);
    CZeptElfFileLoaderOv other;
    char text[256];
    EXPECT_EQ(other.load(dir_->file("twice.elf").c_str(), text, sizeof text), 0);
    EXPECT_STREQ(text, "WARNING: ELF file contains duplicates");
}

TEST(ElfFileProvider, FileWithoutFunctionsHasNoEntryFunctions) {
    test::TempDir dir;
    const std::string path = build_elf(dir, "nofunc",
                                       {".section .text,\"ax\"\n.fill 0x40,1,0x5A\n" +
                                        symbol_line("obj", "object", 0x70000000, 4)},
                                       test::two_segment_script(0x80000000, 0x70000000));
    CZeptElfFileLoaderOv provider;
    char text[256] = "";
    EXPECT_EQ(provider.load(path.c_str(), text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    uint32_t count = 7;
    const SymbolInfo* table = nullptr;
    provider.get_entry_functions(&count, &table);
    EXPECT_EQ(count, 0u);
}

// A 32-bit CALL (0x6D) or J (0x1D) of the traced architecture from `from` to `to`.
uint32_t flow_word(uint8_t opcode, uint32_t from, uint32_t to) {
    const uint32_t v = ((to - from) >> 1) & 0xFFFFFF;
    return opcode | (((v >> 16) & 0xFF) << 8) | ((v & 0xFFFF) << 16);
}

// Functions of 0x20 bytes each, 0x40 apart, filled with 16-bit words 0 behind their flow words:
// main calls a, the middle of the last function and (indirectly) i; a branches to b; r calls
// itself. Entry functions: main, r and i.
TEST(ElfFileProvider, EntryFunctionsAreThoseNoOtherFunctionReaches) {
    const uint32_t main_fn = 0x80000000, a = 0x80000040, b = 0x80000080, r = 0x800000C0,
                   i = 0x80000100, last = 0x80000140;
    std::map<uint32_t, std::vector<uint32_t>> words = {
        {main_fn,
         {flow_word(0x6D, main_fn, a), 0x0000002D, flow_word(0x6D, main_fn + 8, last + 0x10)}},
        {a, {flow_word(0x1D, a, b)}},
        {r, {flow_word(0x6D, r, r)}},
    };
    std::string s = ".section .text,\"ax\"\n";
    for (uint32_t at = 0x80000000; at < 0x80000180; at += 4) {
        const uint32_t function = at & ~0x3Fu;
        const uint32_t k = (at - function) / 4;
        const auto it = words.find(function);
        const uint32_t word = it != words.end() && k < it->second.size() ? it->second[k] : 0;
        s += ".long " + std::to_string(word) + "\n";
    }
    s += symbol_line("main", "function", main_fn, 0x20) + symbol_line("a", "function", a, 0x20) +
         symbol_line("b", "function", b, 0x20) + symbol_line("r", "function", r, 0x20) +
         symbol_line("i", "function", i, 0x20) + symbol_line("last", "function", last, 0x20);
    test::TempDir dir;
    const std::string path =
        build_elf(dir, "entries", {s}, test::two_segment_script(0x80000000, 0x70000000));
    CZeptElfFileLoaderOv provider;
    char text[256] = "";
    ASSERT_EQ(provider.load(path.c_str(), text, sizeof text), 0);
    uint32_t count = 0;
    const SymbolInfo* table = nullptr;
    provider.get_entry_functions(&count, &table);
    std::vector<std::string> names;
    for (uint32_t k = 0; k < count; ++k) {
        names.push_back(table[k].name);
        EXPECT_EQ(table[k].flags, 7);
        EXPECT_EQ(table[k].size, 0x20u);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"main", "r", "i"}));
}

// A segment whose size runs past the top of the address space (too large for an image) is walked
// up to the top only: a function at a low address is no function of the segment.
TEST(ElfFileProvider, WalkEndsAtTheTopOfTheAddressSpace) {
    test::TempDir dir;
    const std::string built = build_elf(dir, "wrap",
                                        {".section .text,\"ax\"\n.fill 0x40,1,0\n" +
                                         symbol_line("top", "function", 0x80000000, 0x20) +
                                         symbol_line("low", "function", 0x00000100, 0x10)},
                                        test::two_segment_script(0x80000000, 0x70000000));
    std::vector<uint8_t> bytes = test::read_bytes(built);
    const uint32_t phoff = test::get32(bytes, 28);
    ASSERT_EQ(test::get32(bytes, phoff + 8), 0x80000000u);  // the code segment comes first
    test::put32(bytes, phoff + 20, 0x80001000);             // it would end at 0x1_0000_1000
    const std::string path = dir.file("wrap_patched.elf");
    test::write_bytes(path, bytes);
    CZeptElfFileLoaderOv provider;
    char text[256] = "";
    ASSERT_EQ(provider.load(path.c_str(), text, sizeof text), 0);
    uint32_t count = 0;
    const SymbolInfo* table = nullptr;
    provider.get_entry_functions(&count, &table);
    std::vector<std::string> names;
    for (uint32_t k = 0; k < count; ++k) names.push_back(table[k].name);
    EXPECT_EQ(names, std::vector<std::string>{"top"});
}

}  // namespace
}  // namespace zept
