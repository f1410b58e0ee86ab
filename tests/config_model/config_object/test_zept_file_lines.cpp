// Symbol, code and keyword lines of a trace file: the writers' exact texts, the readers' fields and
// field counts, and the readers checked against the C library's scanf over the same forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config_model/config_object/zept_file_lines.h"

namespace zept {
namespace {

// Formats one symbol line into a buffer of zept_symbol_line_capacity bytes and checks that the
// returned length is that of the text written, without the terminating zero.
std::string symbol_line(ZeptSymbolKind kind, uint32_t start, uint32_t size, const char* name) {
    char buffer[zept_symbol_line_capacity];
    const size_t n = format_symbol_line(buffer, sizeof buffer, kind, start, size, name);
    EXPECT_EQ(n, std::strlen(buffer));
    return buffer;
}

// Bytes 01 00 00 00 02 00 00 00 ... 08 00 00 00: the word at byte offset 4k holds k + 1.
void counting_words(uint8_t (&bytes)[zept_code_line_bytes]) {
    // Zeroing first leaves the upper three bytes of each little-endian word at 0.
    std::memset(bytes, 0, sizeof bytes);
    for (size_t k = 0; k < 8; ++k) bytes[4 * k] = static_cast<uint8_t>(k + 1);
}

// The writer gives CS@ or DS@ by kind, the start as eight upper-case hexadecimal digits, the size
// right-aligned in four columns and widened as needed, a space, the name and a newline; a null
// name leaves nothing after the space. Names over 255 characters are cut to 255.
TEST(ZeptSymbolLineWriter, Texts) {
    // 200 and 255 characters are written whole; too_long has 258 and loses its last three.
    const std::string long_name(200, 'n');
    const std::string longest(255, 'm');
    const std::string too_long = longest + "cut";
    struct Case {
        ZeptSymbolKind kind;
        uint32_t start;
        uint32_t size;
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {ZeptSymbolKind::code, 0x80001000, 0x1A, "main", "CS@80001000   1A main\n"},
        {ZeptSymbolKind::data, 0x70000010, 0x4, "counter", "DS@70000010    4 counter\n"},
        {ZeptSymbolKind::code, 0xA, 0x12345, "wide", "CS@0000000A 12345 wide\n"},
        {ZeptSymbolKind::code, 0xFFFFFFFF, 0xFFFFFFFF, "x", "CS@FFFFFFFF FFFFFFFF x\n"},
        {ZeptSymbolKind::data, 0, 0, nullptr, "DS@00000000    0 \n"},
        // Names are written whole up to 255 characters, and cut there.
        {ZeptSymbolKind::code, 0x100, 0x20, long_name.c_str(),
         "CS@00000100   20 " + long_name + "\n"},
        {ZeptSymbolKind::data, 0x100, 0x20, longest.c_str(), "DS@00000100   20 " + longest + "\n"},
        {ZeptSymbolKind::code, 0x100, 0x20, too_long.c_str(), "CS@00000100   20 " + longest + "\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(symbol_line(c.kind, c.start, c.size, c.name), c.text);
    }
    // The longest line fits the documented capacity exactly.
    EXPECT_EQ(
        symbol_line(ZeptSymbolKind::code, 0xFFFFFFFF, 0xFFFFFFFF, too_long.c_str()).size() + 1,
        zept_symbol_line_capacity);
}

// A buffer too small for the whole line and its terminating zero gets no partial line: the writer
// returns 0 and leaves an empty text, while 23 bytes hold the 22-character line.
TEST(ZeptSymbolLineWriter, TooSmallBufferGetsEmptyText) {
    char buffer[22];
    std::memset(buffer, 'z', sizeof buffer);
    // "CS@80001000   1A main\n" needs 22 characters and the terminating zero.
    EXPECT_EQ(
        format_symbol_line(buffer, sizeof buffer, ZeptSymbolKind::code, 0x80001000, 0x1A, "main"),
        0u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(format_symbol_line(buffer, 0, ZeptSymbolKind::code, 1, 1, "a"), 0u);
    char exact[23];
    EXPECT_EQ(
        format_symbol_line(exact, sizeof exact, ZeptSymbolKind::code, 0x80001000, 0x1A, "main"),
        22u);
}

// fields is the count parse_symbol_line must return; only that many of start, size and name are
// compared.
struct SymbolCase {
    const char* line;
    ZeptSymbolKind kind;
    int fields;
    uint32_t start;
    uint32_t size;
    const char* name;
};

// parse_symbol_line needs the prefix of the requested kind at the very start, then reads the start
// as at most eight hexadecimal digits, the size as any-length hexadecimal kept to 32 bits, and the
// name up to white space. So "CS@800010001 1A" stops the start at 80001000, leaving size 1 and
// name 1A, and "cafe_main" without a size gives 0xCAFE and _main.
TEST(ZeptSymbolLineReader, Fields) {
    const SymbolCase cases[] = {
        {"CS@80001000   1A main\n", ZeptSymbolKind::code, 3, 0x80001000, 0x1A, "main"},
        {"DS@70000010    4 counter\r\n", ZeptSymbolKind::data, 3, 0x70000010, 4, "counter"},
        {"CS@80001000 1A main", ZeptSymbolKind::code, 3, 0x80001000, 0x1A, "main"},
        // The name ends at the first white space.
        {"CS@80001000 1A my name\n", ZeptSymbolKind::code, 3, 0x80001000, 0x1A, "my"},
        {"CS@80001000\t1a\tlower\n", ZeptSymbolKind::code, 3, 0x80001000, 0x1A, "lower"},
        // One or two fields.
        {"CS@80001000 1A\n", ZeptSymbolKind::code, 2, 0x80001000, 0x1A, ""},
        {"CS@80001000 1A   \n", ZeptSymbolKind::code, 2, 0x80001000, 0x1A, ""},
        {"CS@80001000\n", ZeptSymbolKind::code, 1, 0x80001000, 0, ""},
        {"CS@80001000 added\n", ZeptSymbolKind::code, 2, 0x80001000, 0xADDED, ""},
        // Without a size, a name that opens with hexadecimal digits gives them up as the size.
        {"CS@80001000 cafe_main\n", ZeptSymbolKind::code, 3, 0x80001000, 0xCAFE, "_main"},
        {"CS@80001000 xyz\n", ZeptSymbolKind::code, 1, 0x80001000, 0, ""},
        // The prefix must open the line.
        {"  CS@80001000   1A main\n", ZeptSymbolKind::code, 0, 0, 0, ""},
        {"xxCS@80001000   1A main\n", ZeptSymbolKind::code, 0, 0, 0, ""},
        {"DS@70000010    4 counter\n", ZeptSymbolKind::code, 0, 0, 0, ""},
        {"CS@80001000   1A main\n", ZeptSymbolKind::data, 0, 0, 0, ""},
        {"CS@\n", ZeptSymbolKind::code, 0, 0, 0, ""},
        {"", ZeptSymbolKind::code, 0, 0, 0, ""},
        {"START_OF_CODE_IN_TRACE\n", ZeptSymbolKind::code, 0, 0, 0, ""},
        // The start takes at most eight characters; what follows is the size.
        {"CS@800010001 1A\n", ZeptSymbolKind::code, 3, 0x80001000, 1, "1A"},
        {"CS@0x800010 20 f\n", ZeptSymbolKind::code, 3, 0x800010, 0x20, "f"},
        // The size has no length limit and keeps 32 bits.
        {"CS@1 123456789 g\n", ZeptSymbolKind::code, 3, 1, 0x23456789, "g"},
        {"CS@ 00000010 +4 h\n", ZeptSymbolKind::code, 3, 0x10, 4, "h"},
    };
    for (const SymbolCase& c : cases) {
        // SCOPED_TRACE adds the line to every failure; ASSERT_EQ ends the test at a wrong count,
        // as the fields after it could not be compared.
        SCOPED_TRACE(c.line);
        ZeptSymbolLine out;
        ASSERT_EQ(parse_symbol_line(c.line, c.kind, out), c.fields);
        // Fields past the returned count are not defined, so they are not compared.
        if (c.fields >= 1) {
            EXPECT_EQ(out.start, c.start);
        }
        if (c.fields >= 2) {
            EXPECT_EQ(out.size, c.size);
        }
        if (c.fields >= 3) {
            EXPECT_EQ(out.name, c.name);
        }
    }
}

// Every combination of kind, name and smallest and largest start and size reads back unchanged;
// names with dots, dollar and at signs survive because a name ends only at white space.
TEST(ZeptSymbolLineReader, ReadsWhatTheWriterWrote) {
    const char* names[] = {"main", "a", "_ZN4zept5ImageC2Ev", "name.with$dots@1"};
    for (const ZeptSymbolKind kind : {ZeptSymbolKind::code, ZeptSymbolKind::data}) {
        for (const char* name : names) {
            for (const uint32_t start : {0u, 0x80001000u, 0xFFFFFFFFu}) {
                for (const uint32_t size : {0u, 0x1Au, 0x10000u, 0xFFFFFFFFu}) {
                    const std::string line = symbol_line(kind, start, size, name);
                    ZeptSymbolLine out;
                    ASSERT_EQ(parse_symbol_line(line.c_str(), kind, out), 3) << line;
                    EXPECT_EQ(out.start, start);
                    EXPECT_EQ(out.size, size);
                    EXPECT_EQ(out.name, name);
                }
            }
        }
    }
    // A name cut on writing reads back as its first 255 characters.
    const std::string long_name(300, 'q');
    // A 300-character name is cut to 255 on writing and reads back as that prefix.
    const std::string line = symbol_line(ZeptSymbolKind::code, 4, 8, long_name.c_str());
    ZeptSymbolLine out;
    ASSERT_EQ(parse_symbol_line(line.c_str(), ZeptSymbolKind::code, out), 3);
    EXPECT_EQ(out.name, long_name.substr(0, 255));
}

// A code line is C@, the address and the eight words of the 32-byte block as little-endian values,
// last word first, so counting_words' k + 1 in word k reads 8 down to 1. Its 83 characters (2 + 8
// + 8 × 9 + newline) plus the zero fill zept_code_line_capacity; parse_code_line returns 9 fields
// and restores each word's offset.
TEST(ZeptCodeLine, WordOrder) {
    uint8_t bytes[zept_code_line_bytes];
    counting_words(bytes);
    char buffer[zept_code_line_capacity];
    const size_t n = format_code_line(buffer, sizeof buffer, 0x80001000, bytes);
    const std::string expected =
        "C@80001000 00000008 00000007 00000006 00000005 00000004 00000003 00000002 00000001\n";
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(n, expected.size());
    EXPECT_EQ(n + 1, zept_code_line_capacity);

    // The words read 8, 7, ..., 1 give the bytes 01 00 00 00 02 00 00 00 ... 08 00 00 00.
    uint8_t read[zept_code_line_bytes];
    // 0xEE fill so any byte the reader left unwritten would differ from the source.
    std::memset(read, 0xEE, sizeof read);
    uint32_t address = 0;
    ASSERT_EQ(parse_code_line(expected.c_str(), address, read), 9);
    EXPECT_EQ(address, 0x80001000u);
    EXPECT_EQ(std::memcmp(read, bytes, sizeof bytes), 0);
}

// Bytes A0 to BF: the last word, bytes BC BD BE BF, prints first as BFBEBDBC, showing both the
// word order and the byte order within a word. A buffer one byte short of the capacity gets 0 and
// an empty text.
TEST(ZeptCodeLine, LittleEndianWords) {
    uint8_t bytes[zept_code_line_bytes];
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<uint8_t>(0xA0 + i);
    char buffer[zept_code_line_capacity];
    format_code_line(buffer, sizeof buffer, 0xFFFFFFE0, bytes);
    EXPECT_STREQ(
        buffer,
        "C@FFFFFFE0 BFBEBDBC BBBAB9B8 B7B6B5B4 B3B2B1B0 AFAEADAC ABAAA9A8 A7A6A5A4 A3A2A1A0\n");
    uint8_t read[zept_code_line_bytes];
    uint32_t address = 0;
    ASSERT_EQ(parse_code_line(buffer, address, read), 9);
    EXPECT_EQ(address, 0xFFFFFFE0u);
    EXPECT_EQ(std::memcmp(read, bytes, sizeof bytes), 0);

    char small[zept_code_line_capacity - 1];
    EXPECT_EQ(format_code_line(small, sizeof small, 0, bytes), 0u);
    EXPECT_EQ(small[0], '\0');
}

// parse_code_line counts the address and words it could read, stopping at the first
// non-hexadecimal field ("zz" leaves 1), and gives 0 unless the line opens with C@, even after a
// leading space. Text after the ninth field is ignored, and as each field takes at most eight
// digits, an unbroken run of 72 digits still splits into nine.
TEST(ZeptCodeLine, FieldCounts) {
    struct Case {
        const char* line;
        int fields;
    };
    // Every line of nine fields holds the address 80001000 and the words 8, 7, ..., 1.
    // clang-format off
    const Case cases[] = {
        {"C@80001000 00000008 00000007 00000006 00000005 00000004 00000003 00000002 00000001", 9},
        {"C@80001000 8 7 6 5 4 3 2 1 trailing text", 9},
        {"C@80001000 00000008 00000007 00000006 00000005 00000004 00000003 00000002", 8},
        {"C@80001000 00000008", 2},
        {"C@80001000", 1},
        {"C@80001000 zz 1 2", 1},
        {"C@", 0},
        {" C@80001000 00000008", 0},
        {"           31    28 27    24 23    20 19    16 15    12 11     8  7     4  3     0", 0},
        {"START_OF_TDR", 0},
        {"", 0},
        // Words of more than eight digits run into the next field.
        {"C@800010000000000800000007000000060000000500000004000000030000000200000001", 9},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        uint8_t bytes[zept_code_line_bytes];
        std::memset(bytes, 0xEE, sizeof bytes);
        uint32_t address = 0;
        EXPECT_EQ(parse_code_line(c.line, address, bytes), c.fields);
        if (c.fields >= 1) {
            EXPECT_EQ(address, 0x80001000u);
        }
        if (c.fields == 9) {
            uint8_t expected[zept_code_line_bytes];
            counting_words(expected);
            EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
        }
    }
    // Words read before a missing one are in place, the others are zero.
    uint8_t bytes[zept_code_line_bytes];
    uint32_t address = 0;
    // bytes was not preset, so the zeros the comparison expects come from the reader itself.
    ASSERT_EQ(parse_code_line("C@80001000 11223344 55667788", address, bytes), 3);
    uint8_t expected[zept_code_line_bytes] = {};
    const uint8_t tail[8] = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    // The first word read, 11223344, is the block's last word at byte offset 28 and the second
    // lands at 24, each stored low byte first.
    std::memcpy(expected + 24, tail, sizeof tail);
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
}

// The ruler is as long as a code line. The first word starts at column 11 (C@, eight address
// digits, a space) and each takes nine columns, so word k ends at 11 + 9k + 7, where the ruler
// shows its lowest bit number mod 10: 28 gives '8' for word 0, 0 gives '0' for word 7.
TEST(ZeptCodeLine, RulerColumnsMatchTheWords) {
    uint8_t bytes[zept_code_line_bytes] = {};
    char line[zept_code_line_capacity];
    const size_t n = format_code_line(line, sizeof line, 0, bytes);
    const std::string ruler = zept_code_ruler_line;
    ASSERT_EQ(ruler.size(), n);
    // Each word column of the ruler ends under the last digit of its word with the lowest bit.
    for (size_t k = 0; k < 8; ++k) {
        const size_t last = 11 + 9 * k + 7;
        EXPECT_EQ(ruler[last], static_cast<char>('0' + (28 - 4 * k) % 10)) << "word " << k;
        EXPECT_EQ(line[last + 1], k < 7 ? ' ' : '\n');
    }
    uint32_t address = 0;
    // The ruler has no C@ prefix, so the reader takes nothing from it.
    EXPECT_EQ(parse_code_line(ruler.c_str(), address, bytes), 0);
}

// A keyword line is a newline, the keyword and a newline: START_OF_TDR gives 14 characters, so a
// 14-byte buffer, one short of the terminating zero, yields 0 and an empty text. line_has_keyword
// finds a keyword anywhere in the line but not a cut-off one.
TEST(ZeptKeywordLine, TextAndRecognition) {
    char buffer[64];
    EXPECT_EQ(format_section_keyword_line(buffer, sizeof buffer, zept_tdr_keyword), 14u);
    EXPECT_STREQ(buffer, "\nSTART_OF_TDR\n");
    format_section_keyword_line(buffer, sizeof buffer, zept_symbols_keyword);
    EXPECT_STREQ(buffer, "\nSTART_OF_SYMBOLS_IN_TRACE\n");
    EXPECT_EQ(format_section_keyword_line(buffer, 14, zept_tdr_keyword), 0u);
    EXPECT_STREQ(buffer, "");

    EXPECT_TRUE(line_has_keyword("START_OF_QBRX\n", zept_qbrx_keyword));
    EXPECT_TRUE(line_has_keyword("  see START_OF_CODE_IN_TRACE here", zept_code_keyword));
    EXPECT_FALSE(line_has_keyword("START_OF_TD\n", zept_tdr_keyword));
    EXPECT_FALSE(line_has_keyword("", zept_tdr_keyword));
}

// The readers give the field counts and values of the C library's scanf of the same forms, for
// lines well and badly formed (signs, prefixes, overlong numbers, odd white space).
TEST(ZeptLineReaders, AgreeWithScanf) {
    // clang-format off
    const std::vector<std::string> tails = {
        "80001000 1A main", "0x 1 a", "0xg 1 a", "- 1 a", "-1 1 a", "+0x1F 2 b", "0X123456789 5 c",
        "12345678 100000000 d", "1 1FFFFFFFF e", "1 -2 f", "1 0x g", " 0xx 1 h", "0xABCDEF12 1 i",
        "1 99999999999999999999 j", "1 +-1 k", "-0x1 2 l", "", " ", "1\t2\tn", "1\v2 n\fm",
        "ffffffff ffffffff", "  \r\n", "00000000000000001 2 3", "-99999999999999999999 1 x",
        "1 -0 z", "+ 1 a", "0", "0x", "1 2 3 4 5 6 7 8 9 10", "1 2 3 4 5 6 7 8", "1 2 3 4",
        "80001000 00000008 00000007 00000006 00000005 00000004 00000003 00000002 00000001",
        "80001000000000080000000700000006", "1 2 3 4 5 6 7 8x9",
    };
    // clang-format on
    for (const std::string& tail : tails) {
        // Each tail is tried behind CS@ and behind C@; counts and values must equal those sscanf
        // gives for the same forms.
        const std::string symbol = "CS@" + tail;
        SCOPED_TRACE("\"" + symbol + "\"");
        unsigned int start = 0, size = 0;
        // The name buffer is as long as the whole line, so %s cannot write past it.
        std::vector<char> name(symbol.size() + 1, '\0');
        int expected = std::sscanf(symbol.c_str(), "CS@%8X %X %s", &start, &size, name.data());
        // sscanf returns EOF, a negative value, when input ends before the first conversion; the
        // reader reports that as 0 fields.
        if (expected < 0) expected = 0;
        ZeptSymbolLine out;
        ASSERT_EQ(parse_symbol_line(symbol.c_str(), ZeptSymbolKind::code, out), expected);
        if (expected >= 1) {
            EXPECT_EQ(out.start, start);
        }
        if (expected >= 2) {
            EXPECT_EQ(out.size, size);
        }
        if (expected >= 3) {
            EXPECT_EQ(out.name, std::string(name.data()));
        }

        const std::string code = "C@" + tail;
        unsigned int w[9] = {};
        // Nine %8X fields: the address and eight words, each limited to eight digits like the
        // reader.
        expected = std::sscanf(code.c_str(), "C@%8X %8X %8X %8X %8X %8X %8X %8X %8X", &w[0], &w[1],
                               &w[2], &w[3], &w[4], &w[5], &w[6], &w[7], &w[8]);
        if (expected < 0) expected = 0;
        uint8_t bytes[zept_code_line_bytes];
        uint32_t address = 0;
        ASSERT_EQ(parse_code_line(code.c_str(), address, bytes), expected) << code;
        if (expected >= 1) {
            EXPECT_EQ(address, w[0]);
        }
        for (int k = 1; k < expected; ++k) {
            uint32_t word = 0;
            // Word k, counted from 1 after the address, sits at byte offset (8 - k) × 4: word 1 at
            // 28, word 8 at 0.
            std::memcpy(&word, bytes + (8 - k) * 4, 4);
            EXPECT_EQ(word, w[k]) << "word " << k;
        }
    }
}

}  // namespace
}  // namespace zept
