// Program-flow reconstruction: each case is a trace script with the code it runs over and the
// flow fields every program-trace record must end with.
#include <gtest/gtest.h>

#include "list_fixture.h"

namespace zept::test {
namespace {

constexpr uint32_t T = 0x80000100;  // where the cases' code starts

// Expected flow fields of one raw record.
struct Flow {
    uint32_t index;
    uint32_t first_address;
    uint32_t address;
    uint32_t target;
    uint8_t flow_type;
    uint8_t error_mark;
    bool hidden;
};

class FlowTest : public ListFixture {
protected:
    void check(const std::vector<Flow>& expected, const std::string& context) {
        for (const Flow& e : expected) {
            ASSERT_LT(e.index, list.raw_count()) << context;
            const FlowRecord& f = flow(e.index);
            EXPECT_EQ(raw(e.index).source, 192) << context;
            EXPECT_EQ(f.first_address, e.first_address) << context << " record " << e.index;
            EXPECT_EQ(f.address, e.address) << context << " record " << e.index;
            EXPECT_EQ(f.target, e.target) << context << " record " << e.index;
            EXPECT_EQ(f.flow_type, e.flow_type) << context << " record " << e.index;
            EXPECT_EQ(f.error_mark, e.error_mark) << context << " record " << e.index;
            EXPECT_EQ((f.flags & FLOW_HIDDEN) != 0, e.hidden) << context << " record " << e.index;
        }
    }
    TestConfigK3g config;
};

struct SequenceCase {
    const char* name;
    std::vector<uint32_t> code;  // instructions from T
    const char* script;
    std::vector<Flow> expected;
};

TEST_F(FlowTest, SequencesOutsideCallFlowMode) {
    // clang-format off
    const std::vector<SequenceCase> cases = {
        {"16-bit then 32-bit, increment 6", {nop16(), add32(), nop16()},
         "PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=6\n",
         {{0, 0, T, T, 1, 0, false}, {1, T, T + 2, T + 6, 1, 0, false}}},
        {"three 16-bit, increment 6", {nop16(), nop16(), nop16(), nop16()},
         "PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=6\n",
         {{1, T, T + 4, T + 6, 1, 0, false}}},
        {"sequence ending in a jump", {nop16(), j16(0x40)},
         "PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=4\nPTU_TCX.IPI b=2\n",
         {{1, T, T + 2, T + 2 + 0x40, 2, 0, false}, {2, T + 0x42, 0, 0, 0, 0, false}}},
        {"empty increment before a jump", {add32(), j16(-4)},
         "PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=0\n",
         {{1, T, T + 4, T, 2, 0, false}}},
        // Two 32-bit instructions do not fit 6 bytes; the record right after the core's first
        // message is dropped instead of marked.
        {"overshoot after the first message", {add32(), add32()},
         "PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=6\n",
         {{1, T, 0, 0, 0, 0, true}}},
        {"overshoot", {nop16(), add32(), add32()},
         "PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=2\nPTU_TCX.IPI b=6\n",
         {{2, T + 2, 0, 0, 0, EIAA, false}}},
        {"code missing inside the sequence", {nop16()},
         "PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=2\nPTU_TCX.IPI b=8\n",
         {{2, T + 2, 0, 0, 0, 0, false}}},
        {"no code at an IP", {},
         "PTU_TCX.IPA b=0x80000100\n",
         {{0, 0, 0, 0, 0, 0, false}}},
        // An IP below 4 without an earlier message is left alone and is nobody's predecessor (it
        // still starts the trace). The increment that reports only the instruction at the IP is
        // merged into the IP.
        {"IP 0 first", {nop16(), nop16()},
         "PTU_TCX.IPA b=2\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=2\n",
         {{0, 0, 0, 0, 0, 0, false}, {1, 0, T, T, 1, 0, false}, {2, T, T, T + 2, 1, 0, true}}},
    };
    // clang-format on
    for (const SequenceCase& c : cases) {
        code = FakeCode{};
        code.put(T, c.code);
        run(config, c.script);
        check(c.expected, c.name);
        if (std::string(c.name) == "IP 0 first") {
            EXPECT_EQ(flow(0).related, -1);
            EXPECT_EQ(flow(1).related, -1);
        }
        if (std::string(c.name) == "overshoot") {
            EXPECT_EQ(list.post_processor().get_error_counter()->eiaa, 1u);
        }
    }
}

TEST_F(FlowTest, OvershootStartingInTheBromWindowIsNoError) {
    const uint32_t brom = 0x8FFF8000;
    code.put(brom, {nop16(), add32(), add32()});
    run(config, "PTU_TCX.IPA b=0x8FFF8000\nPTU_TCX.IPI b=2\nPTU_TCX.IPI b=6\n");
    EXPECT_EQ(flow(2).error_mark, 0);
    EXPECT_EQ(flow(2).address, 0u);
    EXPECT_EQ(list.post_processor().get_error_counter()->eiaa, 0u);
}

TEST_F(FlowTest, TraceStartSkipsTheBromWindow) {
    code.put(0x8FFF8000, {nop16()});
    code.put(T, {nop16()});
    run(config, "PTU_TCX.IPA b=0x8FFF8000\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPA b=0x8FFF8000\n");
    EXPECT_EQ(list.post_processor().core_walk(0).first_index, 1);
    // Program trace before the start is hidden.
    EXPECT_EQ(output(), (std::vector<uint32_t>{1, 2}));

    run(config, "PTU_TCX.IPA b=0x8FFF8000\nPTU_TCX.IPA b=0x8FFF8000\n");
    EXPECT_EQ(list.post_processor().core_walk(0).first_index, 0);

    // No start at all: every IP of the core is hidden.
    run(config, "PTU_TCX.IPA b=0x8FFF8000\nTSU_MCX.TSR b=1\n");
    EXPECT_EQ(list.post_processor().core_walk(0).first_index, -1);
    EXPECT_EQ(output(), (std::vector<uint32_t>{1}));
}

TEST_F(FlowTest, FifoOverrunHidesTheNextIpAndItsIncrement) {
    code.put(T, {nop16(), nop16(), nop16(), nop16()});
    run(config,
        "PTU_TCX.IPA b=0x80000100\nfifo 12\nPTU_TCX.IPA b=0x80000102\nPTU_TCX.IPI b=2\n"
        "PTU_TCX.IPI b=2\n");
    EXPECT_EQ(raw(1).msg_kind, raw_kind_fifo_overrun_program);
    EXPECT_EQ(flow(2).flags, FLOW_HIDDEN);
    EXPECT_EQ(flow(2).address, 0u);
    EXPECT_EQ(flow(3).flags, FLOW_HIDDEN);
    EXPECT_EQ(flow(3).address, 0u);
    // The next increment follows the last reconstructed message.
    EXPECT_EQ(flow(4).first_address, T);
    EXPECT_EQ(flow(4).address, T);
    EXPECT_EQ(list.post_processor().get_error_counter()->etfop, 1u);
}

// A status message hides the empty increment (and an IP it only repeats) that is the core's
// nearest earlier message among the nine before the status message.
TEST_F(FlowTest, StatusHidesTheEmptyIncrementBeforeIt) {
    code.put(T, {nop16(), nop16(), nop16(), nop16()});
    const RawMessage ip = rec(192, 49, 192, T);
    const RawMessage empty = rec(192, 52, 192, 0);
    const RawMessage status = rec(192, 176, 192, 0x10);
    const RawMessage other_unit = rec(160, 131, 176, 0x1000);
    const RawMessage other_core = rec(192, 52, 193, 0);
    struct Case {
        const char* name;
        std::vector<RawMessage> records;
        std::vector<uint32_t> hidden;  // raw indices of the hidden program-trace records
    };
    auto with_gap = [&](uint32_t n, const RawMessage& filler) {
        std::vector<RawMessage> r = {ip, empty};
        r.insert(r.end(), n, filler);
        r.push_back(status);
        return r;
    };
    const std::vector<Case> cases = {
        {"after an IP: both", {ip, empty, status}, {0, 1}},
        {"after an increment: the empty one", {ip, rec(192, 52, 192, 4), empty, status}, {2}},
        {"eight records between", with_gap(8, other_unit), {0, 1}},
        {"nine records between", with_gap(9, other_unit), {}},
        {"other cores' records between", with_gap(8, other_core), {0, 1}},
        {"an increment that is not empty", {ip, rec(192, 52, 192, 4), status}, {}},
    };
    for (const Case& c : cases) {
        run_raw(config, c.records);
        std::vector<uint32_t> hidden;
        for (uint32_t j = 0; j < list.raw_count(); ++j) {
            if (raw(j).source == 192 && raw(j).msg_kind != 176 && (flow(j).flags & FLOW_HIDDEN))
                hidden.push_back(j);
        }
        EXPECT_EQ(hidden, c.hidden) << c.name;
    }
}

TEST_F(FlowTest, DeviceCodeDifferingFromTheElfFile) {
    code.put(T, {nop16(), nop16(), nop16()}, true);
    code.device[T + 2] = 0x00;  // a DEBUG instruction a debugger placed: no mismatch
    code.device[T + 3] = 0xA0;
    code.device[T + 4] = 0x3C;  // another instruction: mismatch
    code.device[T + 5] = 0x01;
    run(config, "PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=4\nPTU_TCX.IPI b=2\n");
    EXPECT_EQ(flow(1).address, T + 2);
    EXPECT_EQ(flow(1).error_mark, 0);
    EXPECT_EQ(flow(2).address, T + 4);
    EXPECT_EQ(flow(2).error_mark, EDEM);
    EXPECT_EQ(list.post_processor().get_error_counter()->edem, 1u);
}

TEST_F(FlowTest, FunctionNameAndOffset) {
    code.put(T, {nop16(), nop16(), nop16()});
    code.add_function(0x80000000, 0x200, "main");
    run(config, "PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=4\n");
    EXPECT_STREQ(list.post_processor().function_name(flow(1)), "main");
    EXPECT_EQ(flow(1).function_offset, 0x102u);
}

class CallFlowTest : public FlowTest {
protected:
    CallFlowTest() { config.blocks[0] = {192, 1, 0, 0, 0}; }
};

TEST_F(CallFlowTest, CallsAndReturnsAtTheirInstructions) {
    code.put(T, {call32(0x100), nop16(), ret16(), add32()});
    code.put(0x80000200, {call16(0x20), j16(4)});
    run(config,
        "PTU_TCX.IPA b=0x80000104\n"                 // after the 32-bit CALL at T
        "PTU_TCX.IPR b=0x80000108 d=0x80000010\n"    // after the 16-bit RET at T + 6
        "PTU_TCX.IPA b=0x80000202\n"                 // after the 16-bit CALL at 0x80000200
        "PTU_TCX.IPC b=0x8000010C d=0x80000400\n");  // after the 32-bit instruction at T + 8
    check({{0, 0, T, T + 0x100, ZEPTDL_FIT_CALL, 0, false},
           {1, 0, T + 6, 0, ZEPTDL_FIT_RET, 0, false},
           {2, 0, 0x80000200, 0x80000220, ZEPTDL_FIT_CALL, 0, false},
           {3, 0, T + 8, 0x80000400, ZEPTDL_FIT_CALL, 0, false}},
          "call flow");
    for (uint32_t j = 0; j < 4; ++j) EXPECT_NE(flow(j).flags & FLOW_CFT, 0) << j;
}

TEST_F(CallFlowTest, MissingCodeBeforeACallFlowAddress) {
    code.put(T, {call32(0x100)});
    code.put(0x80000300, {add32()});
    // Missing code at the trace start is no error; later it is.
    run(config, "PTU_TCX.IPA b=0x90000004\nPTU_TCX.IPA b=0x80000104\nPTU_TCX.IPA b=0x90000004\n");
    EXPECT_EQ(list.post_processor().core_walk(0).first_index, 0);
    EXPECT_EQ(flow(0).error_mark, 0);
    EXPECT_EQ(flow(2).error_mark, WCED);
    const zeptdl_error_counter_st* e = list.post_processor().get_error_counter();
    EXPECT_EQ(e->wced, 1u);
    EXPECT_EQ(e->sum_of_all, e->wced);

    // A 32-bit instruction cannot end at the address: its first halfword is at a - 2.
    run(config, "PTU_TCX.IPA b=0x80000104\nPTU_TCX.IPA b=0x80000302\n");
    EXPECT_EQ(flow(1).error_mark, EIAA);
    EXPECT_EQ(list.post_processor().get_error_counter()->eiaa, 1u);
}

TEST_F(CallFlowTest, CallFollowedByAJumpIsFoundThroughTheJump) {
    // An IP return whose address follows a jump: the increment after it finds the return behind
    // the jump and gives it to the IP return.
    code.put(T, {add32(), j16(0x20)});
    code.put(T + 0x24, {nop16(), ret16()});  // the jump at T + 4 leads to T + 0x24
    run(config,
        "PTU_TCX.IPA b=0x80000010\nPTU_TCX.IPR b=0x80000106 d=0x80000300\nPTU_TCX.IPI b=4\n");
    EXPECT_NE(flow(2).flags & FLOW_HIDDEN, 0);
    EXPECT_EQ(flow(1).flow_type, ZEPTDL_FIT_RET);
    EXPECT_EQ(flow(1).address, T + 0x26);
    EXPECT_EQ(flow(1).flags & FLOW_HIDDEN, 0);
}

}  // namespace
}  // namespace zept::test
