// ARTI run-time events: where the three trace variables lie, and the comments of writes into them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config_model/catalogue/device_catalogue.h"
#include "decoder/texts/arti_context.h"
#include "program_image/program_image.h"
#include "tests/devices.h"

namespace zept::test {
namespace {

using namespace zept_devices;
constexpr uint32_t os_var = 0x8FE01000;
constexpr uint32_t rte_var = 0xAFE01010;  // given by its bit-29 alias
constexpr uint32_t rteapi_var = 0x8FE01020;

zeptdl_msg_st write_msg(uint32_t addr, uint64_t data) {
    zeptdl_msg_st m{};
    m.msg_type = ZCTRL_MT_DATA;
    m.opoint = 192;
    m.mt_data.addr = addr;
    m.mt_data.data = data;
    m.mt_data.num_bytes = 4;
    m.mt_data.addr_valid = 1;
    m.mt_data.r_not_w = 0;
    return m;
}

class ArtiContextTest : public ::testing::Test {
protected:
    ArtiContextTest() : arti(image) {
        image.set_device(qv3fx_id, nullptr);
        image.add_trace_file_data_symbol(os_var, 4, "arti_os_trace");
        image.add_trace_file_data_symbol(rte_var, 4, "arti_rte_trace");
        image.add_trace_file_data_symbol(rteapi_var, 4, "arti_rteapi_trace");
        image.add_trace_file_data_symbol(0x8FE01100, 4, "other_variable");
    }

    // The comment the context gives a write with an empty comment; "<false>" when it declines.
    std::string comment_of(uint32_t addr, uint64_t data) {
        const char* comment = "";
        const zeptdl_msg_st m = write_msg(addr, data);
        if (!arti.format_write(m, comment)) return "<false>";
        return comment;
    }

    ProgramImage image;
    ArtiContext arti;
};

TEST_F(ArtiContextTest, RefreshFindsTheVariablesWithoutTheirAliasBit) {
    EXPECT_EQ(arti.device(), nullptr);
    arti.refresh();
    ASSERT_NE(arti.device(), nullptr);
    EXPECT_EQ(arti.device()->generation, 3u);
    EXPECT_EQ(arti.os_address(), os_var);
    EXPECT_EQ(arti.rte_address(), 0x8FE01010u);
    EXPECT_EQ(arti.rteapi_address(), rteapi_var);
}

TEST_F(ArtiContextTest, TextsOfWritesIntoTheVariables) {
    arti.refresh();
    struct Case {
        uint32_t addr;
        uint64_t data;
        const char* text;
    };
    const Case cases[] = {
        // core 5, event 1, task 3
        {os_var, 0x00030105, "ARTI C5 T3 TASK_START"},
        // event bits 8-15 = 0x90: bit 15 is not part of the code, 16 is CAT2ISR_START
        {os_var, 0x00079002, "ARTI C2 T7 CAT2ISR_START"},
        {os_var, 0xFFFF0700, "ARTI C0 T65535 TASK_CONTINUE"},
        {os_var, 0x00001400, "ARTI C0 T0 CAT2ISR_RESUME"},
        {os_var, 0x00000800, "ARTI C0 T0 ???"},
        {os_var, 0x00001500, "ARTI C0 T0 ???"},
        // only the low 32 bits of the data are the event word
        {os_var, 0x1234567800020001ull, "ARTI C1 T2 TASK_ACTIVATE"},
        // the bit-29 alias of a variable matches it, whichever form the symbol had
        {os_var | 0x20000000u, 0x00000003, "ARTI C3 T0 TASK_ACTIVATE"},
        {0x8FE01010, 0x00012301, "ARTI C1 Runnable 291"},
        {rte_var, 0xFFFFFF04, "ARTI C4 Runnable 16777215"},
        {rteapi_var, 0x00000A00, "ARTI C0 RTEAPI 10"},
        // in the device's range, none of the variables: handled, with the empty text
        {0x8FE01100, 0x00030105, ""},
        {0x8FE00000, 0, ""},
        {0x8FE7FFFF, 0, ""},
        // outside the device's range
        {0x8FDFFFFF, 0, "<false>"},
        {0x8FE80000, 0, "<false>"},
        {0x70001000, 0x00030105, "<false>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(comment_of(c.addr, c.data), c.text) << std::hex << c.addr << " " << c.data;
}

TEST_F(ArtiContextTest, DeclinesBeforeTheFirstRefreshAndWhenACommentExists) {
    EXPECT_EQ(comment_of(os_var, 0x00030105), "<false>");
    arti.refresh();
    const char* comment = "CSA[23:16] of save at 8FE01000";
    const char* const before = comment;
    EXPECT_FALSE(arti.format_write(write_msg(os_var, 0x00030105), comment));
    EXPECT_EQ(comment, before);
}

TEST_F(ArtiContextTest, TextStaysUntilTheNextAnsweredWrite) {
    arti.refresh();
    const char* first = "";
    ASSERT_TRUE(arti.format_write(write_msg(os_var, 0x00030105), first));
    const char* declined = "";
    EXPECT_FALSE(arti.format_write(write_msg(0x70000000, 0x00000102), declined));
    EXPECT_STREQ(first, "ARTI C5 T3 TASK_START");
}

TEST_F(ArtiContextTest, VariablesAreKnownOnlyAfterARefresh) {
    ProgramImage later;
    later.set_device(qv3fx_id, nullptr);
    ArtiContext ctx(later);
    ctx.refresh();
    EXPECT_EQ(ctx.os_address(), 0u);
    later.add_trace_file_data_symbol(os_var, 4, "arti_os_trace");
    const char* comment = "";
    ASSERT_TRUE(ctx.format_write(write_msg(os_var, 0x00030105), comment));
    EXPECT_STREQ(comment, "");
    ctx.refresh();
    comment = "";
    ASSERT_TRUE(ctx.format_write(write_msg(os_var, 0x00030105), comment));
    EXPECT_STREQ(comment, "ARTI C5 T3 TASK_START");
}

TEST(ArtiContextUnknownDevice, AnAddressOfAMissingVariableNeverMatches) {
    // The "Unknown" device's range is the single address 0, and a missing variable has address 0:
    // a write to 0 must not read as an ARTI event.
    ProgramImage image;
    image.set_device(0x0BADBAD0, nullptr);
    ArtiContext ctx(image);
    ctx.refresh();
    const char* comment = "";
    EXPECT_TRUE(ctx.format_write(write_msg(0, 0x00030105), comment));
    EXPECT_STREQ(comment, "");
}

TEST(ArtiEventName, NamesEveryCodeOfTheTable) {
    const char* names[21] = {"TASK_ACTIVATE",
                             "TASK_START",
                             "TASK_WAIT",
                             "TASK_RELEASE",
                             "TASK_PREEMPT",
                             "TASK_TERMINATE",
                             "TASK_RESUME",
                             "TASK_CONTINUE",
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             "CAT2ISR_START",
                             "CAT2ISR_STOP",
                             "CAT2ISR_ACTIVATE",
                             "CAT2ISR_PREEMPT",
                             "CAT2ISR_RESUME"};
    for (int code = 0; code < 256; ++code) {
        const char* expected = code < 21 && names[code] ? names[code] : "???";
        EXPECT_STREQ(arti_event_name(static_cast<uint8_t>(code)), expected) << code;
    }
}

}  // namespace
}  // namespace zept::test
