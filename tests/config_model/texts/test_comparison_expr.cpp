// Comparison expressions: reading texts into zctrl_data_range_st and printing them back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "config_model/texts/comparison_expr.h"

namespace zept {
namespace {

// The text is parsed and then printed at the same width. The default total and line limits of 255
// keep every case here in the one-line form.
std::string normalise(const char* text, uint8_t width = 64, uint8_t total = 255,
                      uint8_t line = 255) {
    zctrl_data_range_st range;
    parse_data_range(text, width, range);
    // data_range_text_size is the buffer size that the longest printed text is expected to fit.
    char out[data_range_text_size];
    format_data_range(out, sizeof out, width, range, total, line);
    return out;
}

struct TextCase {
    const char* input;
    const char* text;
};

// Each expression prints as its normalised text, and the normalised text reads back to itself.
TEST(ComparisonExpr, NormalisedTextAndRoundTrip) {
    // clang-format off
    const TextCase cases[] = {
        {"i8 == -5", "i8 == -5"},
        {"(u16 & 0x3FF) != 0x100", "(u16 & 0x3FF) != 0x0100"},
        {"-27 < i32 < 200", "-26 <= i32 <= 199"},
        {"!(0x300 <= (u64 & 0xFFF) <= 0x400)", "!(0x0300 <= (u16 & 0xFFF) <= 0x0400)"},
        {"i8!!>!!257!", "2 <= i8 <= 127"},
        {"1 <= i8", "1 <= i8 <= 127"},
        {"1 < i8", "2 <= i8 <= 127"},
        {"-5 <= i8", "-5 <= i8 <= 127"},
        {"  i8 >= -5    ", "-5 <= i8 <= 127"},
        {"i8 > 257", "2 <= i8 <= 127"},
        {"3<=u8<=5", "3 <= u8 <= 5"},
        {"u16 < 68", "u16 <= 67"},
        {"67>=u16", "u16 <= 67"},
        {"-4 >= u16", "u16 <= 65532"},
        {"-0x4 >= u16", "u16 <= 0xFFFC"},
        {"56 >= u16 >= 13", "13 <= u16 <= 56"},
        {"!(56 >= u16 >= 13)", "!(13 <= u16 <= 56)"},
        {"i8 >= 7", "7 <= i8 <= 127"},
        {"i32 == 0x1234", "i32 == 0x00001234"},
        {"i8 == 4", "i8 == 4"},
        {"i8 == -44", "i8 == -44"},
        {"i8 == -129", "i8 == 127"},
        {"u8 == -129", "u8 == 127"},
        {"i32 < 5", "-2147483648 <= i32 <= 4"},
        {"i32 != 0x00000000", "i32 != 0"},
        {"i16  &  -1 ==0x543210", "i16 == 0x3210"},
        {"i16  &  -2 ==0x3210", "(i16 & 0xFFFE) == 0x3210"},
        {"0x3210!=i16&-2 ", "(i16 & 0xFFFE) != 0x3210"},
        {"0!=u16", "u16 != 0"},
        {"(u16 & 0xF0F0) == 0x3210", "(u16 & 0xF0F0) == 0x3010"},
        {"(u64 & -256) == 0x3210", "(u64 & 0xFFFFFFFFFFFFFF00) == 0x0000000000003200"},
        {"(u64 & -0x100) == 0x3210", "(u64 & 0xFFFFFFFFFFFFFF00) == 0x0000000000003200"},
        {"u17 == 0x76543210", "(u32 & 0x1FFFF) == 0x00003210"},
        {"0x0100 < (u16 & 0xFF00) < 0x8000", "0x0200 <= (u16 & 0xFF00) <= 0x7F00"},
        {"0x000B0000 < (u32 & 0xF0000) <  0x000E0000", "0x000C0000 <= (u32 & 0xF0000) <= 0x000D0000"},
        {"0x000C0000 <= (u32 & 0xF0000) <  0x000E0000", "0x000C0000 <= (u32 & 0xF0000) <= 0x000D0000"},
        {"0x000B0000 < (u32 & 0xF0000) <=  0x000D0000", "0x000C0000 <= (u32 & 0xF0000) <= 0x000D0000"},
        // Equal bounds become an equality; negative bounds of a signed type.
        {"3 <= u8 <= 3", "u8 == 3"},
        {"!(3 <= u8 <= 3)", "u8 != 3"},
        {"3 < u8 < 5", "u8 == 4"},
        {"-10 < i8 < -2", "-9 <= i8 <= -3"},
        {"i8 <= -5", "-128 <= i8 <= -5"},
        // 64-bit types and bounds at the type's limits.
        {"i64 < 0", "-9223372036854775808 <= i64 <= -1"},
        {"u64 == -1", "u64 == -1"},
        {"u64 > 0xFFFFFFFF", "0x0000000100000000 <= u64 <= 0xFFFFFFFFFFFFFFFF"},
        {"i16 > 0x10", "0x0011 <= i16 <= 0x7FFF"},
        {"u8 < 0x10", "u8 <= 0x0F"},
        {"-300 < i8 < 300", "-128 <= i8 <= 127"},  // bounds are limited to the signed range
        {"u8 <= 300", "u8 <= 44"},                  // a single bound is only masked
        // Other type widths: the printed size is that of the highest mask bit.
        {"i12 == 5", "(i16 & 0xFFF) == 5"},
        {"u1 == 1", "(u8 & 0x1) == 1"},
        {"u33 == 0x1FFFFFFFF", "(u64 & 0x1FFFFFFFF) == 0x00000001FFFFFFFF"},
        {"u8 != 12", "u8 != 12"},
        {"!(u8 > 5)", "!(6 <= u8 <= 255)"},
        {"!(u8 < 5)", "!(0 <= u8 <= 4)"},
    };
    // clang-format on
    for (const TextCase& c : cases) {
        // Strict bounds become inclusive: "-27 < i32 < 200" prints as -26 and 199. Hex input stays
        // hex, padded to the printed type's width (0x100 in u16 is 0x0100). A lone bound outside
        // the type is only masked: 300 in u8 gives 300 & 0xFF = 44.
        const std::string text = normalise(c.input);
        EXPECT_EQ(text, c.text) << "input \"" << c.input << "\"";
        // Parsing the printed text again must give the same text, so the normalised form is stable
        // under a round trip.
        EXPECT_EQ(normalise(text.c_str()), text) << "round trip of \"" << text << "\"";
    }
}

struct RecordCase {
    const char* input;
    uint8_t width;
    uint32_t ctrl;
    uint32_t decimal;
    uint8_t sign_bit;
    uint64_t start;
    uint64_t end;
    uint64_t mask;
};

// In these rows ctrl is 1 for a plain comparison and 2 for a negated one. start and end are the
// inclusive bounds, masked to the compared width, so -5 in i8 is 0xFB. sign_bit is the top bit
// index of a signed type, and 0 for an unsigned one. In the last row, 0x1300 is the lowest masked
// value above 0x1234, and the missing upper bound becomes the mask itself.
TEST(ComparisonExpr, RecordFields) {
    const RecordCase cases[] = {
        {"i8 == -5", 64, 1, 1, 7, 0xFB, 0xFB, 0xFF},
        {"(u16 & 0x3FF) != 0x100", 64, 2, 0, 0, 0x100, 0x100, 0x3FF},
        {"-27 < i32 < 200", 64, 1, 1, 31, 0xFFFFFFE6, 199, 0xFFFFFFFF},
        {"!(0x300 <= (u64 & 0xFFF) <= 0x400)", 64, 2, 0, 0, 0x300, 0x400, 0xFFF},
        {"i16 >= 0x10", 64, 1, 0, 15, 0x10, 0x7FFF,
         0xFFFF},  // the missing bound takes the found one's base
        {"0x10 <= u8 <= 20", 64, 1, 0, 0, 0x10, 20, 0xFF},  // decimal only when both bounds are
        {"u16 < 68", 64, 1, 1, 0, 0, 67, 0xFFFF},
        {"i64 == 5", 64, 1, 1, 63, 5, 5, UINT64_MAX},
        {"i64 == 5", 32, 1, 1, 31, 5, 5, 0xFFFFFFFF},  // compared at the trigger's width
        {"u64 == 0x123456789", 32, 1, 0, 0, 0x23456789, 0x23456789, 0xFFFFFFFF},
        {"u16 & 0 == 5", 64, 1, 1, 0, 0, 0, 0},
        {"(u16 & 0xFF00) > 0x1234", 64, 1, 0, 0, 0x1300, 0xFF00, 0xFF00},
    };
    for (const RecordCase& c : cases) {
        zctrl_data_range_st r;
        parse_data_range(c.input, c.width, r);
        EXPECT_EQ(r.ctrl, c.ctrl) << c.input;
        EXPECT_EQ(r.decimal, c.decimal) << c.input;
        EXPECT_EQ(r.sign_bit, c.sign_bit) << c.input;
        EXPECT_EQ(r.start, c.start) << c.input;
        EXPECT_EQ(r.end, c.end) << c.input;
        EXPECT_EQ(r.mask, c.mask) << c.input;
    }
}

// Checks only the six fields the parser writes.
bool all_zero(const zctrl_data_range_st& r) {
    return r.ctrl == 0 && r.decimal == 0 && r.sign_bit == 0 && r.start == 0 && r.end == 0 &&
           r.mask == 0;
}

TEST(ComparisonExpr, TextsWithoutAComparisonLeaveTheRecordZero) {
    // Each text lacks a known type, a number or a complete comparison. Widths of 0, as in i0 and
    // u0, are rejected too, and so is a type letter without a width.
    const char* texts[] = {"x == 5", "i8 == abc", "i8", "u16 &0xFF", "",        "i0 == 5",
                           "u0 < 3", "== 5",      "5",  "u == 5",    "i8 == -", "<= 5 >="};
    for (const char* text : texts) {
        zctrl_data_range_st r;
        // The 0xA5 fill means that a parser which left any field untouched would fail the check.
        std::memset(&r, 0xA5, sizeof r);  // whatever was there before is cleared
        parse_data_range(text, 64, r);
        EXPECT_TRUE(all_zero(r)) << "\"" << text << "\"";
        EXPECT_EQ(normalise(text), "") << "\"" << text << "\"";
    }
    zctrl_data_range_st r;
    std::memset(&r, 0xA5, sizeof r);
    parse_data_range(nullptr, 64, r);
    EXPECT_TRUE(all_zero(r));
    std::memset(&r, 0xA5, sizeof r);
    parse_data_range("u8 == 5", 0, r);  // no width to compare in
    EXPECT_TRUE(all_zero(r));
}

TEST(ComparisonExpr, MaskOutsideTheWidthPrintsNothing) {
    // A zero mask leaves no bit to compare, so the text prints as empty.
    EXPECT_EQ(normalise("u16 & 0 == 5"), "");
    zctrl_data_range_st r{};
    r.ctrl = ZCTRL_RANGE_IN;
    // The mask covers bits 32 to 47. At width 32 nothing prints, while at width 64 it prints as
    // u64 with the value padded to 16 hex digits.
    r.mask = 0xFFFF00000000;
    r.start = r.end = 0x123400000000;
    char out[data_range_text_size];
    format_data_range(out, sizeof out, 32, r, 127, 127);
    EXPECT_STREQ(out, "");
    format_data_range(out, sizeof out, 64, r, 127, 127);
    EXPECT_STREQ(out, "(u64 & 0xFFFF00000000) == 0x0000123400000000");
    // A disabled record prints nothing, even though its mask and bounds are set.
    r.ctrl = ZCTRL_RANGE_DISABLED;
    format_data_range(out, sizeof out, 64, r, 127, 127);
    EXPECT_STREQ(out, "");
}

TEST(ComparisonExpr, MultiLineFormWhenALineIsTooLong) {
    struct Case {
        const char* input;
        uint8_t total;
        uint8_t line;
        const char* text;
    };
    const Case cases[] = {
        {"i8 == -5", 20, 6, "i8\n == -5"},
        {"-27 < i32 < 200", 20, 6, "-26 <=\ni32\n<= 199"},
        {"!(56 >= u16 >= 13)", 20, 6, "!( 13 <=\n   u16\n   <= 56 )"},
        {"u16 < 68", 20, 6, "0 <=\nu16\n<= 67"},  // both bounds on three lines
        {"i8 == -5", 20, 8, "i8 == -5"},          // fits the line limit exactly
        {"i8 == -5", 6, 6, "i8 == -5"},           // line limit not below the total limit
        {"i8 == -5", 5, 6, "i8 == -5"},
        {"-27 < i32 < 200", 200, 200, "-26 <= i32 <= 199"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normalise(c.input, 64, c.total, c.line), c.text) << c.input;
    }
}

TEST(ComparisonExpr, OutputIsCutToTheBuffer) {
    zctrl_data_range_st r;
    parse_data_range("-27 < i32 < 200", 64, r);
    // An 8-byte buffer holds seven characters plus the terminator, which is why the output is cut
    // to "-26 <= ".
    char out[8];
    std::memset(out, 'x', sizeof out);
    format_data_range(out, sizeof out, 64, r, 127, 127);
    EXPECT_STREQ(out, "-26 <= ");
    char untouched = 'u';
    // With size 0, nothing may be written, not even the terminator.
    format_data_range(&untouched, 0, 64, r, 127, 127);
    EXPECT_EQ(untouched, 'u');
}

// The longest texts the grammar produces fit the documented buffer size.
TEST(ComparisonExpr, LongestTextsFitTheBuffer) {
    // Negated 64-bit signed ranges with masks and bounds near the type's limits, in hex and in
    // decimal, give the longest texts. Each is checked in the one-line form and the ten-character
    // split form.
    const char* inputs[] = {
        "!(-0x7FFFFFFFFFFFFFFF <= (i64 & 0xFFFFFFFFFFFFFFF0) <= 0x7FFFFFFFFFFFFFF0)",
        "!(-9223372036854775807 <= (i64 & -2) <= 9223372036854775806)"};
    for (const char* input : inputs) {
        for (uint8_t line : {uint8_t{255}, uint8_t{10}}) {
            const std::string text = normalise(input, 64, 255, line);
            // The length must be strictly below the buffer size so that the terminator also fits.
            EXPECT_LT(text.size(), data_range_text_size) << input;
            EXPECT_EQ(text.rfind("!(", 0), 0u) << text;
            EXPECT_EQ(text.back(), ')') << text;
        }
    }
}

}  // namespace
}  // namespace zept
