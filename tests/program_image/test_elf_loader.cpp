// ELF reader against real 32-bit files made with binutils: symbol lists and their rules, look-ups
// both ways, segment images, and every refusal with its text, also for truncated and corrupted
// copies of a real file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "elf_fixture.h"
#include "program_image/elf_loader.h"

namespace zept {
namespace {

using test::build_elf;
using test::get32;
using test::put16;
using test::put32;
using test::symbol_line;

// The program of most tests: one executable segment at 0x80000000 (0x1200 bytes of code, the first
// 0x40 bytes counting up, 0x20 uninitialised bytes behind it) and one data segment at 0x70000000.
std::string program_source() {
    // The code bytes start with 0 to 0x3F counting up, so a test can check that a pointer or read
    // at offset n sees the byte n.
    std::string s = ".section .text,\"ax\"\n";
    for (int i = 0; i < 0x40; ++i) s += ".byte " + std::to_string(i) + "\n";
    // 0x40 counted bytes plus 0x11C0 filler make 0x1200 file bytes of code; the 0x20 bytes of the
    // nobits section add memory only, which the image-pointer test expects to see as a code
    // segment of 0x1220 bytes ending in zeros.
    s += ".fill 0x11C0,1,0x5A\n"
         ".section .zbss,\"aw\",@nobits\n.zero 0x20\n"
         ".section .data,\"aw\"\n.fill 0x10,1,0x11\n";
    // main claims 0x40 bytes but helper starts 0x20 in, so in the address list main is cut to 0x20
    // while the name search still gives 0x40.
    s += symbol_line("main", "function", 0x80000000, 0x40);
    s += symbol_line("helper", "function", 0x80000020, 0x10);
    // A local function: it must still be found by name.
    s += symbol_line("lfunc", "function", 0x80000A00, 0x10, "local");
    // Weak symbols, like the ".L" name below, stay out of both lists, so every look-up of them
    // fails.
    s += symbol_line("wf", "function", 0x80000800, 4, "weak");
    s += symbol_line(".Llocal", "function", 0x80000900, 8, "local");
    // A size of 0 with the next function 0x100 above: the loader fills in 0x100.
    s += symbol_line("zf", "function", 0x80001000, 0);
    s += symbol_line("nf", "function", 0x80001100, 0x20);
    // The next function, far1, lies 0x4000 above, too far for the size to be filled in, so far0
    // keeps 0.
    s += symbol_line("far0", "function", 0x80010000, 0);
    s += symbol_line("far1", "function", 0x80014000, 0x10);
    // a20 and a10 share one address; the merge keeps the larger size, and inner0 of size 0 sits
    // inside a20.
    s += symbol_line("a20", "function", 0x80003000, 0x20);
    s += symbol_line("a10", "function", 0x80003000, 0x10);
    s += symbol_line("inner0", "function", 0x80003010, 0);
    // Equal sizes at one address: the name starting with "__" gives way to "user".
    s += symbol_line("__lib", "function", 0x80003100, 8);
    s += symbol_line("user", "function", 0x80003100, 8);
    // Equal sizes and no "__": the longer name, "fun_", is kept.
    s += symbol_line("fun", "function", 0x80003200, 8);
    s += symbol_line("fun_", "function", 0x80003200, 8);
    // Stored as "isr": a trailing '.' is dropped, so searching for "isr." misses.
    s += symbol_line("isr.", "function", 0x80003300, 8);
    // Stored as "fn": a ".." cuts the name at its first '.'.
    s += symbol_line("fn..lto", "function", 0x80003400, 8);
    // The next function, seg1, lies in the 0x9 region, so seg0 keeps size 0.
    s += symbol_line("seg0", "function", 0x8FFFF000, 0);
    s += symbol_line("seg1", "function", 0x90000000, 8);
    // The highest function: its size stays 0 and it holds its own address only.
    s += symbol_line("lastf", "function", 0xA0000000, 0);
    // The next object lies in another region, so the size runs to the end of this one: 0x70000100
    // + 0x0FFFFEFF = 0x7FFFFFFF.
    s += symbol_line("dzero", "object", 0x70000100, 0);
    // The highest object: nothing lies above it, so it keeps its own size of 4.
    s += symbol_line("dfar", "object", 0x90000000, 4);
    // Size 0 with dnext 0x80 above in the same region: the size becomes 0x80.
    s += symbol_line("dnear", "object", 0x60000100, 0);
    s += symbol_line("dnext", "object", 0x60000180, 4);
    // A second local "twin" lies at 0x60000200 in the other object file; a search by name must
    // answer with the lower address.
    s += symbol_line("twin", "object", 0x60000300, 4, "local");
    // Two size-0 objects at one address: one keeps 0, the other reaches "after" and gets 0x10.
    s += symbol_line("same1", "object", 0x50000000, 0);
    s += symbol_line("same2", "object", 0x50000000, 0);
    s += symbol_line("after", "object", 0x50000010, 4);
    // A single '.' followed by more text stays part of the stored name.
    s += symbol_line("counter.1", "object", 0x50000020, 4);
    s += symbol_line("wdata", "object", 0x50000030, 4, "weak");
    // small lies wholly inside big (0x60001000 to 0x600010FF), so which one answers depends on the
    // direction of the search.
    s += symbol_line("big", "object", 0x60001000, 0x100);
    s += symbol_line("small", "object", 0x60001010, 0x10);
    s += symbol_line("high", "object", 0x60002000, 4);
    return s;
}

// A second object file with a local data object of the same name at a lower address.
std::string twin_source() { return symbol_line("twin", "object", 0x60000200, 4, "local"); }

// The program is built once for the suite; tests that need a bad file copy its bytes, patch them
// and load the copy, so the shared file is never changed.
class ElfLoaderTest : public ::testing::Test {
protected:
    // gtest calls this once before the suite's first test, and the statics are set here because
    // the fixture's instances do not live that long.
    static void SetUpTestSuite() {
        dir_ = new test::TempDir();
        path_ = new std::string(build_elf(*dir_, "program", {program_source(), twin_source()},
                                          test::two_segment_script(0x80000000, 0x70000000)));
    }
    static void TearDownTestSuite() {
        delete path_;
        delete dir_;
    }

    // A loaded loader for `path`, segments at their virtual addresses.
    static std::unique_ptr<ElfLoader> load(const std::string& path, std::string* error = nullptr) {
        auto loader = std::make_unique<ElfLoader>();
        // Virtual addresses are used because the symbol addresses in the tests are run addresses.
        loader->use_physical_address = false;
        loader->set_path(path.c_str());
        char text[elf_error_text_size];
        // The '#' fill means any error text handed back is what load wrote, not zeros left in the
        // buffer.
        std::memset(text, '#', sizeof text);
        const bool ok = loader->load(text);
        // On success the error is left empty, so a caller can tell the two outcomes apart by the
        // returned pointer alone.
        if (error) *error = ok ? std::string() : std::string(text);
        return ok ? std::move(loader) : nullptr;
    }

    // The error text of loading a copy of the program changed by `patch`.
    static std::string refusal(const std::string& name,
                               const std::function<void(std::vector<uint8_t>&)>& patch) {
        // Each call starts from the untouched original bytes, so patches never pile up from case
        // to case.
        std::vector<uint8_t> bytes = test::read_bytes(*path_);
        patch(bytes);
        const std::string copy = dir_->file(name);
        test::write_bytes(copy, bytes);
        std::string error;
        auto loader = load(copy, &error);
        // "loaded" stands in for success, so a case that must load compares with the same string
        // check as a refusal.
        return loader ? std::string("loaded") : error;
    }

    static test::TempDir* dir_;
    static std::string* path_;
};
test::TempDir* ElfLoaderTest::dir_ = nullptr;
std::string* ElfLoaderTest::path_ = nullptr;

// 0x80000010 lies in main's cut part, so the address search reports 0x20; 0x8000002F is helper's
// last byte (0x20 + 0x10 - 1); at 0x80000030 neither main nor helper covers the address.
TEST_F(ElfLoaderTest, OverlappingFunctionIsCutAtTheNextOneButKeepsItsSizeByName) {
    auto elf = load(*path_);
    ASSERT_TRUE(elf);
    const char* name = nullptr;
    uint32_t start = 0, size = 0;
    ASSERT_TRUE(elf->find_function(0x80000010, &name, &start, &size));
    EXPECT_STREQ(name, "main");
    EXPECT_EQ(start, 0x80000000u);
    EXPECT_EQ(size, 0x20u);
    ASSERT_TRUE(elf->find_function_address("main", &start, &size));
    EXPECT_EQ(start, 0x80000000u);
    EXPECT_EQ(size, 0x40u);
    ASSERT_TRUE(elf->find_function(0x8000002F, &name, &start, &size));
    EXPECT_STREQ(name, "helper");
    EXPECT_FALSE(elf->find_function(0x80000030, &name, &start, &size));
}

TEST_F(ElfLoaderTest, SymbolListsFollowWhatReadelfReports) {
    auto elf = load(*path_);
    ASSERT_TRUE(elf);
    // Every local or global function and object of the symbol table, as readelf lists them.
    std::istringstream lines(test::command_output("readelf -sW '" + *path_ + "'"));
    std::string line;
    std::multiset<std::pair<uint32_t, std::string>> objects;
    int functions = 0, skipped = 0;
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        std::string num, value, size, type, bind, vis, ndx, name;
        // Headers and section lines have fewer than eight fields and are skipped this way.
        if (!(f >> num >> value >> size >> type >> bind >> vis >> ndx >> name)) continue;
        if (type != "FUNC" && type != "OBJECT") continue;
        const uint32_t address = static_cast<uint32_t>(std::stoul(value, nullptr, 16));
        // Base 0 because readelf prints small sizes in decimal and large ones with a "0x" prefix.
        const uint32_t bytes = static_cast<uint32_t>(std::stoul(size, nullptr, 0));
        // The readelf name goes through the same rule as the loader's, so names like "isr." and
        // "fn..lto" compare with what the loader stores.
        const std::string stored = elf_stored_name(name.c_str(), name.size());
        uint32_t s = 0, z = 0;
        // Only local and global bindings are kept, and ".L" names never are; the look-up of each
        // skipped symbol must fail.
        if ((bind != "LOCAL" && bind != "GLOBAL") || name.rfind(".L", 0) == 0) {
            ++skipped;
            EXPECT_FALSE(type == "FUNC" ? elf->find_function_address(stored.c_str(), &s, &z)
                                        : elf->find_data_address(stored.c_str(), &s, &z))
                << name;
            continue;
        }
        if (type == "FUNC") {
            ++functions;
            ASSERT_TRUE(elf->find_function_address(stored.c_str(), &s, &z)) << name;
            EXPECT_EQ(s, address) << name;
            EXPECT_EQ(z, bytes) << name;
        } else {
            objects.insert({address, stored});
        }
    }
    // 21 functions in the source minus the weak wf and .Llocal.
    EXPECT_EQ(functions, 19);
    // Data objects are compared as a multiset of address and name, because duplicate names and
    // addresses are allowed.
    EXPECT_EQ(skipped, 3);  // the weak function and object, the ".L" name
    std::multiset<std::pair<uint32_t, std::string>> listed;
    for (uint32_t i = 0; i < elf->data_count(); ++i)
        listed.insert({elf->data_objects()[i].address, elf->data_objects()[i].name});
    EXPECT_EQ(listed, objects);
    // The address list holds one function per address, strictly ascending, none running into the
    // next.
    for (uint32_t i = 0; i + 1 < elf->function_count(); ++i) {
        const ElfSymbol& f = elf->functions()[i];
        const ElfSymbol& next = elf->functions()[i + 1];
        EXPECT_LT(f.address, next.address);
        // Widened to 64 bits so that an address plus a size near the top of the space cannot wrap
        // below the next address.
        EXPECT_LE(uint64_t{f.address} + f.size, next.address) << f.name;
    }
}

TEST_F(ElfLoaderTest, ProgramHeadersFollowWhatReadelfReports) {
    // The same file is read twice, once with physical and once with virtual segment addresses.
    for (bool physical : {false, true}) {
        auto elf = std::make_unique<ElfLoader>();
        elf->use_physical_address = physical;
        elf->set_path(path_->c_str());
        char text[elf_error_text_size];
        ASSERT_TRUE(elf->load(text));
        std::istringstream lines(test::command_output("readelf -lW '" + *path_ + "'"));
        std::string line;
        uint32_t index = 0;
        while (std::getline(lines, line)) {
            std::istringstream f(line);
            std::string type, offset, vaddr, paddr, filesz, memsz, flags;
            if (!(f >> type) || type != "LOAD") continue;
            // Columns of a LOAD line in order: offset, virtual address, physical address, file
            // size, memory size; the rest of the line holds the flags.
            f >> offset >> vaddr >> paddr >> filesz >> memsz;
            std::getline(f, flags);
            ASSERT_LT(index, elf->segment_count());
            EXPECT_EQ(elf->segment_address(index),
                      std::stoul(physical ? paddr : vaddr, nullptr, 16));
            EXPECT_EQ(elf->segment_size(index), std::stoul(memsz, nullptr, 16));
            // readelf shows an 'E' among the flags of an executable segment.
            EXPECT_EQ(elf->segment_is_executable(index), flags.find('E') != std::string::npos);
            ++index;
        }
        EXPECT_EQ(index, elf->segment_count());
        EXPECT_EQ(index, 2u);
    }
}

TEST_F(ElfLoaderTest, FunctionsOfOneAddressAreMerged) {
    auto elf = load(*path_);
    ASSERT_TRUE(elf);
    struct Case {
        uint32_t address;
        const char* survivor;
        uint32_t size;
        // clang-format off
    } cases[] = {
        {0x80003000, "a20", 0x20},   // the larger size survives
        {0x80003100, "user", 8},     // equal sizes: not the "__" name
        {0x80003200, "fun_", 8},     // equal sizes: the longer name
        {0x80003300, "isr", 8},      // a name ending in '.' is stored without it
        {0x80003400, "fn", 8},       // a name with ".." is stored up to the first '.'
    };
    // clang-format on
    for (const Case& c : cases) {
        const char* name = nullptr;
        uint32_t start = 0, size = 0;
        // The search by address must land on the survivor of the merge with its own start and
        // size.
        ASSERT_TRUE(elf->find_function(c.address, &name, &start, &size)) << c.survivor;
        EXPECT_STREQ(name, c.survivor);
        EXPECT_EQ(start, c.address);
        EXPECT_EQ(size, c.size);
    }
    // A function of size 0 inside another leaves the address list but is found by name.
    const char* name = nullptr;
    uint32_t start = 0, size = 0;
    // inner0 has left the address list, so an address search at its address finds the enclosing
    // a20.
    ASSERT_TRUE(elf->find_function(0x80003010, &name, &start, &size));
    EXPECT_STREQ(name, "a20");
    ASSERT_TRUE(elf->find_function_address("inner0", &start, &size));
    EXPECT_EQ(start, 0x80003010u);
    EXPECT_EQ(size, 0u);
    // Removed duplicates are still found by name with their own size.
    ASSERT_TRUE(elf->find_function_address("a10", &start, &size));
    EXPECT_EQ(size, 0x10u);
}

TEST_F(ElfLoaderTest, ZeroSizesAreFilledFromTheNextSymbolOfTheRegion) {
    auto elf = load(*path_);
    ASSERT_TRUE(elf);
    struct Case {
        bool function;
        uint32_t address;
        uint32_t size;
    } cases[] = {
        {true, 0x80001000, 0x100},        // next function 0x100 above
        {true, 0x80010000, 0},            // next function 0x4000 above: too far
        {true, 0x8FFFF000, 0},            // next function in another region
        {true, 0xA0000000, 0},            // the last function
        {false, 0x70000100, 0x0FFFFEFF},  // next object in another region: to the region's end
        {false, 0x60000100, 0x80},        // next object in the same region
        {false, 0x90000000, 4},           // the last object keeps its size
    };
    // Object look-ups go through find_data, functions through find_function; each must return the
    // symbol's own start with the filled-in size.
    for (const Case& c : cases) {
        const char* name = nullptr;
        uint32_t start = 0, size = 0xDEAD;
        const bool found = c.function ? elf->find_function(c.address, &name, &start, &size)
                                      : elf->find_data(c.address, &name, &start, &size);
        ASSERT_TRUE(found) << std::hex << c.address;
        EXPECT_EQ(start, c.address);
        EXPECT_EQ(size, c.size) << std::hex << c.address;
    }
    // Two objects of size 0 at one address: the first keeps 0, the second reaches the next object.
    std::multiset<uint32_t> sizes;
    // The two size-0 objects at 0x50000000 may come in either order, so their sizes are compared
    // as a multiset.
    for (uint32_t i = 0; i < elf->data_count(); ++i)
        if (elf->data_objects()[i].address == 0x50000000) sizes.insert(elf->data_objects()[i].size);
    EXPECT_EQ(sizes, (std::multiset<uint32_t>{0, 0x10}));
}

TEST_F(ElfLoaderTest, AddressSearchMissesOutsideEveryFunction) {
    auto elf = load(*path_);
    ASSERT_TRUE(elf);
    // Below the first function, in the gap after helper, just past far1 (0x80014000 + 0x10), one
    // past size-0 lastf, and the top address: each miss must clear all outputs.
    for (uint32_t address : {0x7FFFFFFFu, 0x80000040u, 0x80014010u, 0xA0000001u, 0xFFFFFFFFu}) {
        const char* name = "x";
        uint32_t start = 1, size = 1;
        EXPECT_FALSE(elf->find_function(address, &name, &start, &size)) << std::hex << address;
        EXPECT_EQ(name, nullptr);
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(size, 0u);
    }
    // A function of size 0 holds its own address only.
    const char* name = nullptr;
    // Null outputs are allowed when only the name is wanted.
    EXPECT_TRUE(elf->find_function(0xA0000000, &name, nullptr, nullptr));
    EXPECT_STREQ(name, "lastf");
    // Searches in both directions from the cursor find the same functions as fresh searches.
    for (uint32_t address :
         {0x80014000u, 0x80000004u, 0x80003400u, 0x80001110u, 0x80000A04u, 0x80000024u}) {
        const char* a = nullptr;
        const char* b = nullptr;
        auto fresh = load(*path_);
        EXPECT_TRUE(elf->find_function(address, &a, nullptr, nullptr));
        EXPECT_TRUE(fresh->find_function(address, &b, nullptr, nullptr));
        EXPECT_STREQ(a, b);
    }
}

// Where data objects overlap, the first met walking from the previous answer toward the address
// answers: upward from below the larger object wins, downward from above the smaller one does.
TEST_F(ElfLoaderTest, OverlappingDataAnswerDependsOnTheWalk) {
    auto elf = load(*path_);
    ASSERT_TRUE(elf);
    const char* name = nullptr;
    // From the start the walk goes upward and meets big (start 0x60001000) before small (start
    // 0x60001010).
    ASSERT_TRUE(elf->find_data(0x60001014, &name, nullptr, nullptr));
    EXPECT_STREQ(name, "big");
    // Moves the cursor above both overlapping objects.
    ASSERT_TRUE(elf->find_data(0x60002000, &name, nullptr, nullptr));
    EXPECT_STREQ(name, "high");
    // Walking down from high, small has the higher start and is met first.
    ASSERT_TRUE(elf->find_data(0x60001014, &name, nullptr, nullptr));
    EXPECT_STREQ(name, "small");
    ASSERT_TRUE(
        elf->find_data(0x60001014, &name, nullptr, nullptr));  // the cursor's entry holds it
    EXPECT_STREQ(name, "small");
    // Only big covers 0x60001080, whatever the direction.
    ASSERT_TRUE(elf->find_data(0x60001080, &name, nullptr, nullptr));
    EXPECT_STREQ(name, "big");
    // Moves the cursor below both, so the next search walks upward again and big answers.
    ASSERT_TRUE(elf->find_data(0x60000100, &name, nullptr, nullptr));
    EXPECT_STREQ(name, "dnear");
    ASSERT_TRUE(elf->find_data(0x60001014, &name, nullptr, nullptr));
    EXPECT_STREQ(name, "big");
}

TEST_F(ElfLoaderTest, NameSearch) {
    auto elf = load(*path_);
    ASSERT_TRUE(elf);
    uint32_t start = 0, size = 0;
    // An empty name, names that sort before and after all others, a longer and a shorter variant
    // of real names, the unstored form "isr.", a weak name and a ".L" name: none may be found.
    for (const char* absent : {"", "AAA", "zzzz", "mainx", "lfun", "isr.", "wf", ".Llocal"})
        EXPECT_FALSE(elf->find_function_address(absent, &start, &size)) << absent;
    EXPECT_TRUE(elf->find_function_address("lfunc", &start, &size));  // a local function
    EXPECT_EQ(start, 0x80000A00u);
    // Two objects of one name: the lower address answers.
    ASSERT_TRUE(elf->find_data_address("twin", &start, &size));
    EXPECT_EQ(start, 0x60000200u);
    ASSERT_TRUE(elf->find_data_address("counter.1", &start, &size));
    EXPECT_EQ(start, 0x50000020u);
    // A weak object is never listed, so its name is not found.
    EXPECT_FALSE(elf->find_data_address("wdata", &start, &size));
}

TEST_F(ElfLoaderTest, ImagePointerServesExecutableSegmentsOnly) {
    auto elf = load(*path_);
    ASSERT_TRUE(elf);
    uint32_t available = 0;
    const uint8_t* p = elf->image_pointer(0x80000010, &available);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0x10);
    // The available count runs to the segment's memory size, not its file size: 0x1220 - 0x10.
    EXPECT_EQ(available, 0x1220u - 0x10);
    // Behind the file bytes of the segment lie zero bytes up to its memory size.
    p = elf->image_pointer(0x80001200, &available);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[0x1F], 0);
    EXPECT_EQ(available, 0x20u);
    // The first address past the segment gives no pointer and 0 bytes available.
    EXPECT_EQ(elf->image_pointer(0x80001220, &available), nullptr);
    EXPECT_EQ(available, 0u);
    // The data segment has an image but is not executable, so image_pointer refuses it.
    EXPECT_EQ(elf->image_pointer(0x70000000), nullptr);  // data segment: not executable
    EXPECT_EQ(elf->image_pointer(0x7FFFFFFF), nullptr);
    // Back inside after a miss.
    p = elf->image_pointer(0x8000003F);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0x3F);
    EXPECT_EQ(elf->segment_containing(0x70000004), 1u);
    // An address in neither segment gives 0 here.
    EXPECT_EQ(elf->segment_containing(0x12345678), 0u);
    // segment_image gives the data segment's bytes even though image_pointer refuses that segment.
    ASSERT_NE(elf->segment_image(1), nullptr);
    EXPECT_EQ(elf->segment_image(1)[0], 0x11);
}

TEST(ElfStoredName, Rule) {
    // 300-character names probe the 256-character cut: a '.' at index 280 yields 280 characters,
    // while a '.' at index 100 still yields the plain cut to 256.
    const std::string a300(300, 'a');
    std::string dot281 = a300;
    dot281[280] = '.';
    std::string dot101 = a300;
    dot101[100] = '.';
    struct Case {
        std::string name, stored;
    } cases[] = {
        {"main", "main"},
        {"counter.1", "counter.1"},
        {"isr.", "isr"},
        {"fn..lto", "fn"},
        {".hidden", ".hidden"},
        {"", ""},
        {a300, a300.substr(0, 256)},
        {dot281, dot281.substr(0, 280)},
        {dot101, dot101.substr(0, 256)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(elf_stored_name(c.name.data(), c.name.size()), c.stored) << c.name.substr(0, 20);
}

TEST_F(ElfLoaderTest, FileRefusals) {
    std::string error;
    const std::string missing = dir_->file("no_such.elf");
    // A missing file is named in the text in full.
    EXPECT_FALSE(load(missing, &error));
    EXPECT_EQ(error, "Cannot find " + missing);

    // A loader without a path.
    ElfLoader empty;
    char text[elf_error_text_size];
    // With no path set the text carries the prefix only.
    EXPECT_FALSE(empty.load(text));
    EXPECT_STREQ(text, "Cannot find ");

    const std::string zero = dir_->file("zero.elf");
    // An empty file is refused before any header check.
    test::write_bytes(zero, {});
    EXPECT_FALSE(load(zero, &error));
    EXPECT_EQ(error, "Cannot load zero length file");

    // A directory opens but cannot be read.
    EXPECT_FALSE(load(dir_->path(), &error));
    EXPECT_EQ(error, "Failed to read " + dir_->path());

    // The check runs only without root rights, because root can open the mode-0 file.
    if (::geteuid() != 0) {  // root opens any file
        const std::string locked = dir_->file("locked.elf");
        test::write_bytes(locked, test::read_bytes(*path_));
        ::chmod(locked.c_str(), 0);
        EXPECT_FALSE(load(locked, &error));
        EXPECT_EQ(error, "Cannot open " + locked + " for reading");
    }

    // A long path is cut to the text buffer, which stays terminated.
    const std::string long_path = "/" + std::string(3000, 'p');
    ElfLoader loader;
    loader.set_path(long_path.c_str());
    std::memset(text, '#', sizeof text);
    EXPECT_FALSE(loader.load(text));
    // The 3001-character path does not fit, so the text fills the buffer exactly and ends with its
    // terminator.
    EXPECT_EQ(std::strlen(text), elf_error_text_size - 1);
}

TEST_F(ElfLoaderTest, ContentRefusals) {
    const std::vector<uint8_t> original = test::read_bytes(*path_);
    // ELF32 header fields: e_phoff at 28, e_shoff at 32, e_shnum at 48.
    const uint32_t phoff = get32(original, 28);
    const uint32_t shoff = get32(original, 32);
    const uint32_t shnum = original[48] | (original[49] << 8);
    uint32_t symtab = 0;
    // Section headers are 40 bytes each, with sh_type at +4; type 2 marks the symbol table.
    for (uint32_t i = 0; i < shnum; ++i)
        if (get32(original, shoff + 40 * i + 4) == 2) symtab = shoff + 40 * i;
    ASSERT_NE(symtab, 0u);

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> patch;
        std::string text;
    } cases[] = {
        {"byte 0 is not examined", [](auto& b) { b[0] = 'X'; }, "loaded"},
        {"not ELF", [](auto& b) { b[2] = 'X'; }, "Not identified as elf object code"},
        {"too short", [](auto& b) { b.resize(3); }, "Not identified as elf object code"},
        {"big-endian version", [](auto& b) { put32(b, 20, 0x01000000); },
         "Incorrect endianness detected in ELF file"},
        {"header cut", [](auto& b) { b.resize(40); },
         "ELF header is incomplete: the file is shorter than 52 bytes"},
        {"64-bit class", [](auto& b) { b[4] = 2; },
         "Not a 32-bit ELF file: only ELF32 files can be loaded"},
        {"program headers outside",
         [](auto& b) { put32(b, 28, static_cast<uint32_t>(b.size()) - 40); },
         "Program header table lies outside the file"},
        {"program header count", [](auto& b) { put16(b, 44, 0xFFFF); },
         "Program header table lies outside the file"},
        {"section headers outside", [](auto& b) { put32(b, 32, 0xFFFFFFF0); },
         "Section header table lies outside the file"},
        {"a segment too large for an image is kept without one",
         [phoff](auto& b) { put32(b, phoff + 20, 0x40000000); }, "loaded"},
        {"segment outside", [phoff](auto& b) { put32(b, phoff + 4, 0xFFFFFF00); },
         "Segment 0 lies outside the file"},
        {"segment file size outside",
         [phoff](auto& b) {
             // p_filesz of segment 1, 32 bytes into the program header table, points far beyond
             // the file; p_memsz is set as well.
             put32(b, phoff + 32 + 16, 0x7FFFFFFF);
             put32(b, phoff + 32 + 20, 0x4000000);
         },
         "Segment 1 lies outside the file"},
        {"symbol table outside", [symtab](auto& b) { put32(b, symtab + 20, 0x10000000); },
         "Section " + std::to_string((symtab - shoff) / 40) + " lies outside the file"},
    };
    // Every case patches a fresh copy of the original, so each text comes from one change only.
    for (const Case& c : cases) EXPECT_EQ(refusal("patched.elf", c.patch), c.text) << c.what;
}

TEST_F(ElfLoaderTest, FaultyLinksAndNamesLeaveSymbolsOut) {
    const std::vector<uint8_t> original = test::read_bytes(*path_);
    const uint32_t shoff = get32(original, 32);
    const uint32_t shnum = original[48] | (original[49] << 8);
    uint32_t symtab = 0;
    for (uint32_t i = 0; i < shnum; ++i)
        if (get32(original, shoff + 40 * i + 4) == 2) symtab = shoff + 40 * i;
    ASSERT_NE(symtab, 0u);

    // A string-table link outside the section table: the file loads with empty symbol lists.
    std::vector<uint8_t> bytes = original;
    // sh_link, at +24, names the string table; 999 lies beyond the section count.
    put32(bytes, symtab + 24, 999);
    test::write_bytes(dir_->file("badlink.elf"), bytes);
    auto elf = load(dir_->file("badlink.elf"));
    ASSERT_TRUE(elf);
    EXPECT_EQ(elf->function_count(), 0u);
    EXPECT_EQ(elf->data_count(), 0u);
    // Segments do not depend on the symbol table, so the code image survives the bad link.
    EXPECT_NE(elf->image_pointer(0x80000000), nullptr);

    // A symbol whose name offset lies outside the string table is left out; the others stay.
    bytes = original;
    const uint32_t symbols = get32(bytes, symtab + 16);
    // sh_offset at +16 and sh_size at +20; symbol entries are 16 bytes each.
    const uint32_t count = get32(bytes, symtab + 20) / 16;
    uint32_t patched = 0;
    // The search starts at 1 to pass over the null symbol at index 0, and patches the first symbol
    // whose st_info low nibble is 2, a function, pointing its st_name far outside the string
    // table.
    for (uint32_t i = 1; i < count && patched == 0; ++i)
        if ((bytes[symbols + 16 * i + 12] & 0xF) == 2) {
            put32(bytes, symbols + 16 * i, 0x7FFFFFF0);
            patched = i;
        }
    test::write_bytes(dir_->file("badname.elf"), bytes);
    auto fewer = load(dir_->file("badname.elf"));
    auto all = load(*path_);
    ASSERT_TRUE(fewer);
    // The bad symbol must be missing, so the patched file lists fewer symbols in total.
    EXPECT_LT(fewer->function_count() + fewer->data_count(),
              all->function_count() + all->data_count() + 0u);
}

TEST_F(ElfLoaderTest, TruncatedCopiesNeverReadOutsideTheFile) {
    const std::vector<uint8_t> original = test::read_bytes(*path_);
    const std::string copy = dir_->file("cut.elf");
    // Every length up to 256 bytes covers the header byte by byte; past that, steps of 97 bytes
    // cut through the tables at many points.
    for (std::size_t length = 1; length < original.size(); length += (length < 256 ? 1 : 97)) {
        test::write_bytes(copy, std::vector<uint8_t>(original.begin(), original.begin() + length));
        std::string error;
        auto elf = load(copy, &error);
        // A copy that loads is queried with null outputs; the test passes as long as no query
        // reads outside the file.
        if (elf) {
            // Whatever loaded answers queries within its own tables.
            elf->find_function(0x80000010, nullptr, nullptr, nullptr);
            elf->find_data(0x70000100, nullptr, nullptr, nullptr);
            elf->image_pointer(0x80000000);
        } else {
            // Every refusal must come with a text.
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST_F(ElfLoaderTest, FileWithoutSectionHeadersHasNoSymbolLists) {
    std::vector<uint8_t> bytes = test::read_bytes(*path_);
    // e_shoff and e_shnum set to 0 remove the section header table.
    put32(bytes, 32, 0);
    put16(bytes, 48, 0);
    test::write_bytes(dir_->file("nosections.elf"), bytes);
    auto elf = load(dir_->file("nosections.elf"));
    ASSERT_TRUE(elf);
    const char* name = "x";
    uint32_t start = 7;
    // With no lists, the outputs keep their values, unlike a miss on an empty list, which clears
    // them.
    EXPECT_FALSE(elf->find_function(0x80000000, &name, &start, nullptr));
    EXPECT_STREQ(name, "x");  // no list: the outputs are not written
    EXPECT_EQ(start, 7u);
    EXPECT_FALSE(elf->find_data(0x70000100, &name, &start, nullptr));
    EXPECT_FALSE(elf->find_function_address("main", &start, nullptr));
    // The segments are still counted, yet this file gives no code pointer.
    EXPECT_EQ(elf->image_pointer(0x80000000), nullptr);
    EXPECT_EQ(elf->segment_count(), 2u);
}

TEST_F(ElfLoaderTest, StrippedFileLoadsWithEmptyListsAndCode) {
    const std::string stripped = dir_->file("stripped.elf");
    // strip removes the symbol table but keeps the section headers and segments.
    ASSERT_EQ(std::system(("strip -o '" + stripped + "' '" + *path_ + "'").c_str()), 0);
    auto elf = load(stripped);
    ASSERT_TRUE(elf);
    EXPECT_EQ(elf->function_count(), 0u);
    const char* name = "x";
    EXPECT_FALSE(elf->find_function(0x80000000, &name, nullptr, nullptr));
    // Here a list exists but is empty, so the miss writes a null name.
    EXPECT_EQ(name, nullptr);
    const uint8_t* p = elf->image_pointer(0x80000001);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 1);
}

TEST(ElfLoaderReal, SixtyFourBitObjectIsRefused) {
    test::TempDir dir;
    test::write_text(dir.file("x.s"), ".text\nnop\n");
    // as --64 assembles a 64-bit object, whose class byte is refused.
    ASSERT_EQ(
        std::system(("as --64 -o '" + dir.file("x.o") + "' '" + dir.file("x.s") + "'").c_str()), 0);
    ElfLoader elf;
    elf.set_path(dir.file("x.o").c_str());
    char text[elf_error_text_size];
    EXPECT_FALSE(elf.load(text));
    EXPECT_STREQ(text, "Not a 32-bit ELF file: only ELF32 files can be loaded");
}

TEST(ElfLoaderReal, EmptySegmentIsNeverFound) {
    test::TempDir dir;
    // The "none" header gets no section, so it becomes a segment of size 0 beside the code.
    const std::string path = build_elf(dir, "empty", {".section .text,\"ax\"\n.fill 0x40,1,0x77\n"},
                                       "PHDRS { none PT_LOAD FLAGS(5); code PT_LOAD FLAGS(5); }\n"
                                       "SECTIONS { .text 0x80000000 : { *(.text) } :code }\n");
    ElfLoader elf;
    elf.set_path(path.c_str());
    char text[elf_error_text_size];
    ASSERT_TRUE(elf.load(text)) << text;
    uint32_t empty_segment = elf.segment_count();
    for (uint32_t i = 0; i < elf.segment_count(); ++i)
        if (elf.segment_size(i) == 0) empty_segment = i;
    ASSERT_LT(empty_segment, elf.segment_count());
    // A size-0 segment has no image at all.
    EXPECT_EQ(elf.segment_image(empty_segment), nullptr);
    // The empty segment must not hide the code segment at 0x80000000.
    const uint8_t* p = elf.image_pointer(0x80000000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0x77);
}

}  // namespace
}  // namespace zept
