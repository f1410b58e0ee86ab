// The test-stream encoder's own contract: the script form, its errors, and the length it picks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoding_fixture.h"

namespace zept::test {
namespace {

TEST(TraceEncoder, ScriptErrorsNameTheLineAndKeepEarlierItems) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"PTU_TCX.IPI b=1\nPTU_TCX.NOPE b=1\n", "line 2: unknown message 'PTU_TCX.NOPE'"},
        {"PTU_TCX.IPI b=0x1FF\n", "line 1: value B too wide"},
        {"PTU_TCX.IPI q=1\n", "line 1: bad argument 'q=1'"},
        {"PTU_TCX.IPI b=-1\n", "line 1: bad argument 'b=-1'"},
        {"idle\n", "line 1: expected one count"},
        {"fifo 32\n", "line 1: expected a source number 0-31"},
        {"nibbles 12G\n", "line 1: bad nibble 'G'"},
        {"id=7 b=1\n", "line 1: no message has this id"},
        {"DTU_SPB.DTWD d=0x1FFFFFFFF size=4\n", "line 1: data too wide"},
        {"PTU_TCX.IPA b=1 code=14\n", "line 1: no such length code"},
    };
    for (const Case& c : cases) {
        TdrEncoder enc(qv2fx_id);
        std::string error;
        EXPECT_FALSE(enc.add_script(c.script, &error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
    }
    TdrEncoder enc(qv2fx_id);
    EXPECT_FALSE(enc.add_script("# comment\nPTU_TCX.IPI b=1  # trailing comment\n\nbad\n"));
    EXPECT_EQ(enc.items().size(), 1u);
}

TEST(TraceEncoder, PicksTheShortestLengthThatHoldsTheValues) {
    struct Case {
        const char* line;
        uint32_t nibbles;
    };
    // clang-format off
    const Case cases[] = {
        {"PTU_TCX.IPA b=0xF", 4},           // code 2: 12 bits, 4 of them payload
        {"PTU_TCX.IPA b=0x1F", 5},          // code 3: 16 bits
        {"PTU_TCX.IPA b=0xFFFFFFFF", 11},   // code 7: 40 bits
        {"PTU_TCX.IPA b=0xFFFFFFFF code=13", 29},
        {"PTU_TCX.IPA b=1 len=20", 8},      // extended: 3 header nibbles and 5 more
        {"eot", 3},
        {"fifo 3", 4},
        {"skip", 4},
        {"time 300", 6},                    // two counts of 8 bits
        {"idle 5", 5},
    };
    // clang-format on
    for (const Case& c : cases) {
        TdrEncoder enc(qv2fx_id);
        std::string error;
        ASSERT_TRUE(enc.add_script(c.line, &error)) << c.line << ": " << error;
        EXPECT_EQ(enc.nibble_count(), c.nibbles) << c.line;
    }
    // A payload wider than every fixed code goes into an extended-length message.
    TdrEncoder enc(qv1fx_id);
    ASSERT_TRUE(enc.add_script("DTU0_SRI1.DTW a=0x3FF b=0xFFFFFFFF d=0xFFFFFFFFFFFFFFFF size=8\n"));
    ASSERT_EQ(enc.items().size(), 1u);
    EXPECT_EQ(enc.bytes()[0] & 0xF, 0xF);
    // 4 + 64 + 10 + 32 payload bits after 10 id bits: length 120, 3 + 30 nibbles.
    EXPECT_EQ(enc.items()[0].nibbles, 33u);
    EXPECT_EQ(enc.find_message("DTU0_SRI1.DTWc"), 4 * 32 + 25 + 32);
    EXPECT_EQ(enc.find_message("DTU0_SRI1"), -1);
}

}  // namespace
}  // namespace zept::test
