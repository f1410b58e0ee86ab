// Status and call tracking: status links and hiding per generation, interrupt state, virtual
// machines, call depths, the call stack in call-flow mode and its overflow.
#include <gtest/gtest.h>

#include "config_model/k12g/config_regs_k12g.h"
#include "list_fixture.h"

namespace zept::test {
namespace {

// Tests of call and status tracking in the list fixture: each test puts instructions into `code`,
// feeds a trace script or raw records through `run` or `run_raw` under a generation's
// configuration, then reads the resulting flow entries and the post-processor's call stack. Call
// depths start at 128, so returns without calls can go below the start without going negative.
// `CallFlowStackTest` adds named functions F, G and H and a call-flow configuration, so returns
// can be matched against pending calls and their callee named. The status cases build one
// configuration per case, because generations 1 and 3 differ in which changed status bits hide a
// repeated status.
constexpr uint32_t F = 0x80000000;  // caller
constexpr uint32_t G = 0x80000040;  // first callee
constexpr uint32_t H = 0x80000080;  // second callee

using CallTrackingTest = ListFixture;

// A raw status record for the given source and status word; its kind 176 is the one
// `raw(2).msg_kind` checks later.
RawMessage status(uint8_t source, uint32_t value) { return rec(192, 176, source, value); }

TEST_F(CallTrackingTest, CallCallReturnReturnOutsideCallFlowMode) {
    TestConfigK3g config;
    code.put(F, {call16(0x40), nop16()});
    code.put(G, {call16(0x40), ret16()});
    code.put(H, {ret16()});
    run(config,
        "PTU_TCX.IPA b=0x80000000\n"
        "PTU_TCX.IPI b=2\n"  // CALL in F
        "PTU_TCX.IPI b=2\n"  // CALL in G
        "PTU_TCX.IPI b=2\n"  // RET in H
        "PTU_TCX.IPA b=0x80000042\n"
        "PTU_TCX.IPI b=2\n"  // RET in G
        "PTU_TCX.IPA b=0x80000002\n");
    // A call's own flow keeps the caller's depth and only the flows after it rise; a return's flow
    // keeps the callee's depth: 128, 128 (CALL in F), 129 (CALL in G), 130 (RET in H), 129, 129
    // (RET in G), 128.
    const int16_t depths[] = {128, 128, 129, 130, 129, 129, 128};
    for (uint32_t j = 0; j < 7; ++j) EXPECT_EQ(flow(j).call_depth, depths[j]) << j;
    EXPECT_EQ(flow(1).flow_type, ZEPTDL_FIT_CALL);
    EXPECT_EQ(flow(3).flow_type, ZEPTDL_FIT_RET);
    EXPECT_EQ(list.post_processor().call_stack(0).min_depth, 128);
}

// Three returns with no pending call take the depth from 128 to 125, and both the minimum and the
// bottom of the stack follow it there.
TEST_F(CallTrackingTest, ReturnsWithoutCallsLowerTheDepth) {
    TestConfigK3g config;
    code.put(G, {ret16(), ret16(), ret16(), nop16()});
    run(config,
        "PTU_TCX.IPA b=0x80000040\nPTU_TCX.IPI b=2\nPTU_TCX.IPA b=0x80000042\nPTU_TCX.IPI b=2\n"
        "PTU_TCX.IPA b=0x80000044\nPTU_TCX.IPI b=2\nPTU_TCX.IPA b=0x80000046\n");
    EXPECT_EQ(flow(6).call_depth, 125);
    EXPECT_EQ(list.post_processor().call_stack(0).min_depth, 125);
    EXPECT_EQ(list.post_processor().call_stack(0).bottom, 125);
}

// Each call adds one, so the 383rd call's flow shows 128 + 382 = 510; the 384th reaches 511,
// overflows, and is flagged as a stack error.
TEST_F(CallTrackingTest, StackOverflowAfter383PendingCalls) {
    TestConfigK3g config;
    code.put(F, std::vector<uint32_t>(400, call16(2)));
    std::string script = "PTU_TCX.IPA b=0x80000000\n";
    for (int i = 0; i < 390; ++i) script += "PTU_TCX.IPI b=2\n";
    run(config, script);
    for (uint32_t j = 1; j <= 383; ++j) ASSERT_EQ(flow(j).flags & FLOW_STACK_ERROR, 0) << j;
    EXPECT_NE(flow(384).flags & FLOW_STACK_ERROR, 0);
    EXPECT_EQ(flow(383).call_depth, 128 + 382);
    EXPECT_EQ(flow(384).call_depth, 511);
    EXPECT_EQ(flow(385).call_depth, 0);  // depths end at the overflowing call
    EXPECT_EQ(list.post_processor().call_stack(0).top, 0);
}

// With this block setting the jump to 0x90000004 counts one wced error, and then no flow carries a
// depth, not even the flows before it.
TEST_F(CallTrackingTest, WcedKeepsDepthsOff) {
    TestConfigK3g config;
    config.blocks[0] = {192, 1, 0, 0, 0};
    code.put(F, {call32(0x100)});
    run(config, "PTU_TCX.IPA b=0x80000004\nPTU_TCX.IPA b=0x90000004\nPTU_TCX.IPA b=0x80000004\n");
    ASSERT_EQ(list.post_processor().get_error_counter()->wced, 1u);
    EXPECT_EQ(flow(0).call_depth, 0);
    EXPECT_EQ(flow(2).call_depth, 0);
}

class CallFlowStackTest : public CallTrackingTest {
protected:
    CallFlowStackTest() {
        config.blocks[0] = {192, 1, 0, 1, 0};  // call flow with the first field set
        code.put(F, {call32(0x40)});           // F calls G
        code.put(G, {call32(0x40)});           // G calls H
        code.put(G + 0x10, {ret16()});
        code.put(H + 0x10, {ret16()});
        code.add_function(F, 0x40, "F");
        code.add_function(G, 0x40, "G");
        code.add_function(H, 0x40, "H");
    }
    TestConfigK3g config;
};

// The IPR returns from G to F while G's call to H is still pending, so that pending call is marked
// short; it leaves the depth unchanged, and the stack's top falls back to 128.
TEST_F(CallFlowStackTest, ReturnPastAPendingCallMakesItShort) {
    run(config,
        "PTU_TCX.IPA b=0x80000004\n"                 // F calls G
        "PTU_TCX.IPA b=0x80000044\n"                 // G calls H
        "PTU_TCX.IPR b=0x80000052 d=0x80000004\n");  // G returns to F: H returned untraced
    EXPECT_EQ(flow(0).flow_type, ZEPTDL_FIT_CALL);
    EXPECT_EQ(flow(0).flags & FLOW_SHORT_CALL, 0);
    EXPECT_NE(flow(1).flags & FLOW_SHORT_CALL, 0);
    EXPECT_EQ(list.post_processor().call_stack(0).top, 128);
    EXPECT_EQ(flow(0).call_depth, 128);
    EXPECT_EQ(flow(1).call_depth, 129);  // a short call does not raise the depth
    EXPECT_EQ(flow(2).call_depth, 129);
    // F's call was answered by a return from its own callee G, so no callee name is stored for it.
    EXPECT_EQ(flow(0).callee_name, 0u);
}

TEST_F(CallFlowStackTest, ReturnFromAnotherFunctionNamesIt) {
    // F calls G, but the return that matches comes from H.
    run(config, "PTU_TCX.IPA b=0x80000004\nPTU_TCX.IPR b=0x80000092 d=0x80000004\n");
    EXPECT_STREQ(list.post_processor().callee_name(flow(0)), "H");
    // Without a name at the return: "Function name unknown".
    code.put(0x80000400, {ret16()});
    run(config, "PTU_TCX.IPA b=0x80000004\nPTU_TCX.IPR b=0x80000402 d=0x80000004\n");
    EXPECT_STREQ(list.post_processor().callee_name(flow(0)), "Function name unknown");
}

// Flow 0 is the call; flows 1 to 130 are returns to an address no call left. The first 128 of them
// lower the bottom from 128 to 0, and the 129th, at flow 129, is a stack error.
TEST_F(CallFlowStackTest, ReturnBelowTheBottomStopsTheStack) {
    std::string script = "PTU_TCX.IPA b=0x80000004\n";
    for (int i = 0; i < 130; ++i) script += "PTU_TCX.IPR b=0x80000052 d=0x70000000\n";
    run(config, script);
    // 128 unmatched returns move the bottom to 0; the next one is an error.
    for (uint32_t j = 1; j < 4; ++j) EXPECT_EQ(flow(j).flow_type, ZEPTDL_FIT_RET) << j;
    EXPECT_EQ(list.post_processor().call_stack(0).bottom, 0);
    EXPECT_EQ(flow(128).flags & FLOW_STACK_ERROR, 0);
    EXPECT_NE(flow(129).flags & FLOW_STACK_ERROR, 0);
    EXPECT_EQ(list.post_processor().call_stack(0).top, 0);
}

struct StatusCase {
    const char* name;
    uint32_t device;
    uint32_t first;
    uint32_t second;
    bool hidden;
    bool second_in_isr;
};

// In each case the two status words differ only in the named bits. Generation 3 hides a repeat
// that differs in bit 14, and generation 1 one that differs in bits 8 to 10. Bit 3 marks the
// second status as in an ISR and keeps it shown. None of the repeats is linked to the first, so
// related stays 0.
TEST_F(CallTrackingTest, RepeatedCpuStatusIsHiddenByGeneration) {
    const std::vector<StatusCase> cases = {
        {"gen 3, bit 14", qv3fx_id, 0x100, 0x4100, true, false},
        {"gen 3, bit 3", qv3fx_id, 0x100, 0x108, false, true},
        {"gen 1, bits 8-10", qv1fx_id, 0x10, 0x710, true, false},
        {"gen 1, bit 3", qv1fx_id, 0x10, 0x18, false, true},
        {"gen 1, bit 14", qv1fx_id, 0x10, 0x4010, false, false},
    };
    for (const StatusCase& c : cases) {
        CZeptConfigRegsK1g k1g;
        k1g.init_device(qv1fx_id);
        TestConfigK3g k3g;
        CZeptConfigRegs& config = c.device == qv1fx_id ? static_cast<CZeptConfigRegs&>(k1g) : k3g;
        run_raw(config, {status(193, c.first), status(193, c.second)});
        EXPECT_EQ(flow(1).related, 0) << c.name;
        EXPECT_EQ((flow(1).flags & FLOW_HIDDEN) != 0, c.hidden) << c.name;
        EXPECT_EQ((flow(1).flags & FLOW_IN_ISR) != 0, c.second_in_isr) << c.name;
    }
}

TEST_F(CallTrackingTest, EndOfTraceBreaksStatusLinksOnGenerationOne) {
    CZeptConfigRegsK1g k1g;
    k1g.init_device(qv1fx_id);
    // The record between the two equal status words ends the trace. On generation 1 this breaks
    // the link, so related is -1 and the repeat is shown; generation 3 keeps related at 0.
    run_raw(k1g, {status(192, 0x10), rec(16, 2, 16), status(192, 0x10)});
    EXPECT_EQ(flow(2).related, -1);
    EXPECT_EQ(flow(2).flags & FLOW_HIDDEN, 0);
    TestConfigK3g k3g;
    run_raw(k3g, {status(192, 0x10), rec(16, 2, 16), status(192, 0x10)});
    EXPECT_EQ(flow(2).related, 0);
}

TEST_F(CallTrackingTest, VirtualMachineAndInterruptState) {
    TestConfigK3g config;
    code.put(F, {call16(0x40), nop16(), nop16(), nop16()});
    code.put(G, {nop16(), nop16()});
    // Status: interrupt running (bits 0-3), virtual machine 5 (bits 5-7).
    run(config,
        "PTU_TCX.IPA b=0x80000000\nPTU_TCX.IPI b=2\nDCU_TCX.DST b=0xA1\nPTU_TCX.IPI b=2\n"
        "DCU_TCX.DST b=0x00\nPTU_TCX.IPI b=2\n");
    ASSERT_EQ(raw(2).msg_kind, 176);
    EXPECT_EQ(flow(0).vm, 255);
    EXPECT_EQ(flow(2).vm, 5);
    EXPECT_EQ(flow(3).vm, 5);
    EXPECT_EQ(flow(4).vm, 0);
    EXPECT_NE(flow(2).flags & FLOW_IN_ISR, 0);
    EXPECT_NE(flow(3).flags & FLOW_IN_ISR, 0);
    EXPECT_EQ(flow(4).flags & FLOW_IN_ISR, 0);
    EXPECT_EQ(flow(5).flags & FLOW_IN_ISR, 0);
    // The ISR base depth is 129, the depth after F's call, at which the 0xA1 status arrives. It is
    // 0 again once status 0x00 has ended the interrupt.
    EXPECT_EQ(flow(3).isr_base_depth, 129);  // the depth at the first status message
    EXPECT_EQ(flow(5).isr_base_depth, 0);
    zeptdl_msg_st msg;
    list.get_msg(output_index_of(2), msg);
    EXPECT_EQ(msg.msg_type, ZCTRL_MT_STATUS);
    EXPECT_EQ(msg.mt_status.vm, 5);
    // The first status message has no earlier value, so the last value is marked invalid and holds
    // all ones.
    EXPECT_EQ(msg.mt_status.value_last_valid, 0);
    EXPECT_EQ(msg.mt_status.value_last, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace zept::test
