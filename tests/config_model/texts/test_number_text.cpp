// Number reading and printing of comparison expressions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "config_model/texts/number_text.h"

namespace zept {
namespace {

TEST(ParseNumberAfter, Cases) {
    struct Case {
        const char* text;
        const char* keyword;
        uint8_t skip;
        bool found;
        uint64_t value;
        uint32_t decimal;
    };
    // clang-format off
    const Case cases[] = {
        {"i8 == -5", "==", 1, true, static_cast<uint64_t>(-5), 1},
        {"x < 0x1F", "<", 1, true, 0x1F, 0},
        {"x <= 10", "<", 1, true, 10, 1},                  // the "=" after the keyword is skipped
        {"x <== 10", "<", 1, true, 10, 1},                 // search goes on to the first digit
        {"x < -0x4", "<", 1, true, static_cast<uint64_t>(-4), 0},
        {"5 < x < 7", "<", 0, true, 5, 1},                 // without skip: the first number of the text
        {"5 < x < 7", "<", 1, true, 7, 1},                 // with skip: the number after the first "<"
        {"u16 == 3", "==", 0, true, 16, 1},                // without skip the type's digits come first
        {"x > 5", "<", 0, false, 0, 0},                    // keyword absent
        {"x == abc", "==", 1, false, 0, 0},                // nothing to read
        {"x == -abc 5", "==", 1, false, 0, 0},             // "-" without digits
        {"x == 0x", "==", 1, true, 0, 0},                  // "0x" without digits is the 0 before it
        {"x == 0xffffFFFF", "==", 1, true, 0xFFFFFFFF, 0}, // hexadecimal digits of both cases
        {"x == 0X10", "==", 1, true, 0, 1},                // only "0x" marks hexadecimal
        {"x == 0xFFFFFFFFFFFFFFFF", "==", 1, true, UINT64_MAX, 0},
        {"x == 0x1FFFFFFFFFFFFFFFF", "==", 1, true, UINT64_MAX, 0},                      // saturates
        {"x == 9223372036854775807", "==", 1, true, 0x7FFFFFFFFFFFFFFF, 1},
        {"x == 99999999999999999999", "==", 1, true, 0x7FFFFFFFFFFFFFFF, 1},             // saturates
        {"x == -9223372036854775808", "==", 1, true, 0x8000000000000000, 1},
        {"x == -99999999999999999999", "==", 1, true, 0x8000000000000000, 1},            // saturates
        {"&-2", "&", 1, true, static_cast<uint64_t>(-2), 1},
        {"", "", 1, false, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        uint64_t value = 0xDEAD;
        uint32_t decimal = 77;
        const bool found = parse_number_after(c.text, c.keyword, c.skip, value, decimal);
        EXPECT_EQ(found, c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(decimal, c.decimal) << c.text;
        } else {
            EXPECT_EQ(value, 0xDEADu) << c.text;  // outputs untouched on failure
            EXPECT_EQ(decimal, 77u) << c.text;
        }
    }
}

TEST(FormatSignedValue, Cases) {
    struct Case {
        uint64_t value;
        uint32_t width;
        const char* text;
    };
    const Case cases[] = {
        {0xFB, 8, "-5"},
        {0, 8, "0"},
        {9, 13, "9"},  // small values print as they are, whatever the width
        {10, 8, "10"},
        {0x7F, 8, "127"},
        {0x80, 8, "-128"},
        {0x1FB, 8, "-5"},  // only the low bits count
        {0xFFFF, 16, "-1"},
        {0x8000, 16, "-32768"},
        {0x80000000, 32, "-2147483648"},
        {0x7FFFFFFF, 32, "2147483647"},
        {0x8000000000000000, 64, "-9223372036854775808"},
        {UINT64_MAX, 64, "-1"},
        {12, 24, ""},
        {12, 0, ""},
    };
    for (const Case& c : cases) {
        char out[number_text_size];
        format_signed_value(out, sizeof out, c.value, c.width);
        EXPECT_STREQ(out, c.text) << c.value << " width " << c.width;
    }
}

TEST(FormatHexValue, Cases) {
    struct Case {
        uint64_t value;
        uint32_t width;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {0x3FF, 10, "0x03FF"},
        {7, 64, "7"},
        {7, 8, "7"},
        {10, 8, "0x0A"},
        {0xFF, 1, "0xFF"},
        {0x12345, 8, "0x12345"},  // digits are a minimum, not a limit
        {0xABCD, 16, "0xABCD"},
        {0x1234, 32, "0x00001234"},
        {0x100000000, 32, "0x00000000"},  // the low 32 bits for widths up to 32
        {0x1FFFFFFFF, 20, "0xFFFFFFFF"},
        {0x3200, 64, "0x0000000000003200"},
        {0x3200, 0, "0x0000000000003200"},
        {0x3200, 33, "0x0000000000003200"},
        {UINT64_MAX, 64, "0xFFFFFFFFFFFFFFFF"},
    };
    // clang-format on
    for (const Case& c : cases) {
        char out[number_text_size];
        format_hex_value(out, sizeof out, c.value, c.width);
        EXPECT_STREQ(out, c.text) << c.value << " width " << c.width;
    }
}

TEST(NumberText, OutputIsCutToTheBuffer) {
    char out[6] = "xxxxx";
    format_hex_value(out, sizeof out, UINT64_MAX, 64);
    EXPECT_STREQ(out, "0xFFF");
    format_signed_value(out, sizeof out, 0x80000000, 32);
    EXPECT_STREQ(out, "-2147");
    char untouched = 'u';
    format_hex_value(&untouched, 0, 0x1234, 16);
    format_signed_value(&untouched, 0, 0x1234, 16);
    EXPECT_EQ(untouched, 'u');
}

}  // namespace
}  // namespace zept
