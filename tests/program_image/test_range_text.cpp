// Range texts: an address range written as symbols and read back, with the refusals of what does
// not fit.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "program_image/program_image.h"
#include "tests/devices.h"

namespace zept {
namespace {

using namespace zept_devices;

// The fixture's symbols: main covers 0x80001000..0x8000101F, helper 0x80001020..0x8000102F, tick
// only the byte 0x80001040, a 127-character name 0x80002000..0x8000200F, and the data symbol
// counter 0x70000010..0x70000013.
class RangeTextTest : public ::testing::Test {
protected:
    // The body runs after every member is initialized, so long_name is already built when it is
    // used here, though it is declared below.
    RangeTextTest() {
        image = std::make_unique<ProgramImage>();
        image->set_device(qv1fx_id, nullptr);
        image->add_trace_file_code_symbol(0x80001000, 0x20, "main");
        image->add_trace_file_code_symbol(0x80001020, 0x10, "helper");
        image->add_trace_file_code_symbol(0x80001040, 1, "tick");
        image->add_trace_file_code_symbol(0x80002000, 0x10, long_name.c_str());
        image->add_trace_file_data_symbol(0x70000010, 4, "counter");
    }
    const std::string long_name = std::string(127, 'q');
    std::unique_ptr<ProgramImage> image;
};

TEST_F(RangeTextTest, FormatsRangesAsSymbols) {
    struct Case {
        bool code;
        uint32_t first, last;
        const char* text;
    };
    const Case cases[] = {
        {true, 2, 0xFFFFFFFF, "0x00000002  0xFFFFFFFF\n.ALL"},
        {false, 0, 0xFFFFFFFF, "0x00000000  0xFFFFFFFF\n.ALL"},
        {true, 0, 0xFFFFFFFF, "0x00000000  0xFFFFFFFF"},  // not the whole space for code
        {true, 0x80001000, 0x8000101F, "0x80001000  0x8000101F\nmain"},
        {true, 0x80001000, 0x80001010, "0x80001000  0x80001010\nmain+0\nmain+10"},
        {true, 0x80001004, 0x8000101F, "0x80001004  0x8000101F\nmain+4\nmain+all"},
        {true, 0x80001004, 0x80001024, "0x80001004  0x80001024\nmain+4\nhelper+4"},
        {true, 0x80001004, 0x8000102F, "0x80001004  0x8000102F\nmain+4\nhelper+all"},
        {true, 0x80001004, 0x80001040, "0x80001004  0x80001040\nmain+4\ntick"},
        {true, 0x80001004, 0x80001004, "0x80001004\nmain+4"},
        {true, 0x8000101F, 0x8000101F, "0x8000101F\nmain+all"},
        {true, 0x80001040, 0x80001040, "0x80001040\ntick"},
        {true, 0x80001004, 0x80005000, "0x80001004  0x80005000\nmain+4\n??"},
        {true, 0x80000F00, 0x80001004, "0x80000F00  0x80001004\n??\nmain+4"},
        {true, 0x80005000, 0x80005000, "0x80005000"},
        {true, 0x80005000, 0x80006000, "0x80005000  0x80006000"},
        {false, 0x70000010, 0x70000013, "0x70000010  0x70000013\ncounter"},
        {false, 0x70000011, 0x70000011, "0x70000011\ncounter+1"},
    };
    // The hex range streamed after a failure names the case that differs.
    for (const Case& c : cases)
        EXPECT_EQ(std::string(image->format_range_text(c.code, c.first, c.last)), c.text)
            << std::hex << c.first << ".." << c.last;
}

TEST_F(RangeTextTest, LongNamesAreWrittenWhole) {
    // The 127-character name comes out uncut in both name lines.
    const std::string text = image->format_range_text(true, 0x80002004, 0x80002008);
    EXPECT_EQ(text, "0x80002004  0x80002008\n" + long_name + "+4\n" + long_name + "+8");
}

// Only the first line is read. Its first word gives start and a second word end; one word gives
// both, except that a bare name gives the whole symbol and .ALL the whole space. Offsets are hex,
// and a word that is no symbol name is read as a number. main+80000000 would be 0x100001000 and is
// refused, while main+7FFFEFFF is exactly 0xFFFFFFFF.
TEST_F(RangeTextTest, ParsesExpressions) {
    struct Case {
        bool code;
        std::string text;
        bool ok;
        uint32_t start, end;
    };
    // clang-format off
    const Case cases[] = {
        {true, "main+10 main+all", true, 0x80001010, 0x8000101F},
        {true, "main", true, 0x80001000, 0x8000101F},
        {true, "main+all", true, 0x8000101F, 0x8000101F},
        {true, "main+ALL", true, 0x8000101F, 0x8000101F},
        {true, "main+0x10", true, 0x80001010, 0x80001010},
        {true, "main+4 helper+4", true, 0x80001004, 0x80001024},
        {true, "main+10 nosuch", true, 0x80001010, 0x80001010},  // a second word that fails is ignored
        {true, "nosuch main", false, 0, 0},
        {true, ".ALL", true, 2, 0xFFFFFFFF},
        {false, ".all", true, 0, 0xFFFFFFFF},
        {false, "counter+2", true, 0x70000012, 0x70000012},
        {true, "0", true, 0, 0},
        {true, "80001234", true, 0x80001234, 0x80001234},
        {true, "0x80001234", true, 0x80001234, 0x80001234},
        {true, "abc", true, 0xABC, 0xABC},  // no symbol of that name: a number
        {true, "0x00000002  0xFFFFFFFF\n.ALL", true, 2, 0xFFFFFFFF},
        {true, "main\nhelper", true, 0x80001000, 0x8000101F},  // the first line only
        {true, "", false, 0, 0},
        {true, "  \t ", false, 0, 0},
        {true, "nosuch", false, 0, 0},
        {true, "nosuch+4", false, 0, 0},
        {true, "+4", false, 0, 0},
        // What does not fit is refused.
        {true, "123456789", false, 0, 0},
        {true, "0000000000000001", true, 1, 1},
        {true, "00000000000000001", false, 0, 0},
        {true, "main+100000000", false, 0, 0},
        {true, "main+80000000", false, 0, 0},  // past the end of the address space
        {true, "main+7FFFEFFF", true, 0xFFFFFFFF, 0xFFFFFFFF},
        {true, long_name + "+4", true, 0x80002004, 0x80002004},
        {true, long_name + "q+4", false, 0, 0},  // 128 characters: not cut to a known name
    };
    // clang-format on
    for (const Case& c : cases) {
        // Both outputs start at 7, so the cases show a refused text writing 0 to each.
        uint32_t start = 7, end = 7;
        EXPECT_EQ(image->parse_range_text(c.code, c.text.c_str(), &start, &end), c.ok) << c.text;
        EXPECT_EQ(start, c.start) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
}

// 6 characters of main+4 and 260 spaces put helper past the 255 read, so the end comes from main+4
// alone.
TEST_F(RangeTextTest, OnlyTheFirst255CharactersOfTheLineAreRead) {
    uint32_t start = 0, end = 0;
    const std::string text = "main+4" + std::string(260, ' ') + "helper";
    EXPECT_TRUE(image->parse_range_text(true, text.c_str(), &start, &end));
    EXPECT_EQ(start, 0x80001004u);
    EXPECT_EQ(end, 0x80001004u);
    // A word cut at the limit is read as far as it goes.
    const std::string cut = std::string(249, ' ') + "main+4helper";
    // 249 spaces and main+4 fill exactly 255 characters, so helper is never reached and the start
    // is 0x80001004.
    EXPECT_TRUE(image->parse_range_text(true, cut.c_str(), &start, &end));
    EXPECT_EQ(start, 0x80001004u);
}

// Each range here formats with a name line for each end, so every text has three lines.
TEST_F(RangeTextTest, SymbolLinesOfAFormattedRangeReadBackToTheRange) {
    const uint32_t ranges[][2] = {
        {0x80001004, 0x80001024}, {0x80001004, 0x8000101F}, {0x80001000, 0x80001010}};
    for (const auto& r : ranges) {
        const std::string text = image->format_range_text(true, r[0], r[1]);
        // The first line holds the addresses; the names follow on the next two lines.
        uint32_t start = 0, end = 0;
        // Parsing the whole text reads only its first line, the addresses.
        ASSERT_TRUE(image->parse_range_text(true, text.c_str(), &start, &end));
        EXPECT_EQ(start, r[0]);
        EXPECT_EQ(end, r[1]);
        std::string names = text.substr(text.find('\n') + 1);
        // The newline between the two name lines becomes a space, since only the first line would
        // be read.
        names[names.find('\n')] = ' ';
        ASSERT_TRUE(image->parse_range_text(true, names.c_str(), &start, &end)) << names;
        EXPECT_EQ(start, r[0]) << names;
        EXPECT_EQ(end, r[1]) << names;
    }
}

}  // namespace
}  // namespace zept
