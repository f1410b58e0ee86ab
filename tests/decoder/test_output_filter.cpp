// Output filter and context-save detection. Cases that a whole trace shows are decoding cases in
// cases/ (filter_*).
#include <gtest/gtest.h>

#include "config_model/k12g/config_regs_k12g.h"
#include "list_fixture.h"

namespace zept::test {
namespace {

using OutputFilterTest = ListFixture;

RawMessage bus(uint8_t kind, uint32_t value_b, uint32_t value_a = 3) {
    RawMessage m = rec(160, kind, 176, value_b);
    m.value_a = value_a;
    return m;
}

TEST_F(OutputFilterTest, AddressMessageRepeatedByACompleteMessageIsHidden) {
    TestConfigK3g config;
    run_raw(config, {bus(129, 0x100), bus(176, 1), bus(131, 0x200, 4), bus(131, 0x100)});
    EXPECT_NE(flow(0).flags & FLOW_HIDDEN, 0);
    // Another address in between, and read addresses repeated by a complete read: decoding cases
    // filter_other_address_between_stays and filter_read_address_repeated_is_hidden.
}

TEST_F(OutputFilterTest, AddressOnlyMessageIsPairedWithItsData) {
    TestConfigK3g config;
    RawMessage address = rec(193, 136, 192, 0x70000010);
    address.value_a = 0x12;
    address.value_a_width = 19;
    RawMessage read = rec(193, 134, 192);
    read.data = 0xAABBCCDD;
    read.size = 4;
    run_raw(config, {address, rec(194, 131, 192, 0x5000), read});
    EXPECT_EQ(flow(0).flags, FLOW_PAIRED);
    EXPECT_EQ(flow(0).related, 2);
    EXPECT_EQ(flow(2).flags, FLOW_PAIRED | FLOW_HIDDEN);
    EXPECT_EQ(output(), (std::vector<uint32_t>{0, 1}));
    zeptdl_msg_st msg;
    list.get_msg(0, msg);
    EXPECT_EQ(msg.msg_type, ZCTRL_MT_DATA);
    EXPECT_EQ(msg.mt_data.addr, 0x70000010u);
    EXPECT_EQ(msg.mt_data.data, 0xAABBCCDDu);
    EXPECT_EQ(msg.mt_data.num_bytes, 4);
    EXPECT_EQ(msg.mt_data.r_not_w, 1);
    EXPECT_EQ(msg.mt_data.sideband, 0x12u);
    EXPECT_EQ(msg.mt_data.sideband_valid, 19);

    // A time delta in between, or the data too far away: no pair, no direction.
    read.time_delta = 0;
    RawMessage timed = rec(194, 131, 192, 0x5000, 5);
    run_raw(config, {address, timed, read});
    EXPECT_EQ(flow(0).flags, 0);
    list.get_msg(0, msg);
    EXPECT_EQ(msg.mt_data.r_not_w, 255);
    std::vector<RawMessage> far = {address};
    for (int i = 0; i < 16; ++i) far.push_back(rec(194, 131, 192, 0x5000));
    far.push_back(read);
    run_raw(config, far);
    EXPECT_EQ(flow(0).flags, 0);
}

struct BusStatusCase {
    const char* name;
    uint32_t device;
    bool hidden;
};

TEST_F(OutputFilterTest, BusStatusDifferingOnlyInBitThree) {
    for (const BusStatusCase& c : std::vector<BusStatusCase>{{"generation 1", qv1fx_id, true},
                                                             {"generation 3", qv3fx_id, false},
                                                             {"QV3FxA", 0x1021E083, true}}) {
        CZeptConfigRegsK1g k1g;
        k1g.init_device(qv1fx_id);
        TestConfigK3g k3g(c.device == qv1fx_id ? qv3fx_id : c.device);
        CZeptConfigRegs& config = c.device == qv1fx_id ? static_cast<CZeptConfigRegs&>(k1g) : k3g;
        run_raw(config, {bus(176, 0x30), bus(176, 0x38), bus(176, 0x39)});
        EXPECT_EQ((flow(1).flags & FLOW_HIDDEN) != 0, c.hidden) << c.name;
        EXPECT_EQ(flow(2).flags & FLOW_HIDDEN, 0) << c.name;
    }
}

TEST_F(OutputFilterTest, DuplicateTimeStampsOfTheTwoStreams) {
    TestConfigK3g config;
    run_raw(config, {rec(17, 18, 16, 0, 0, 0), rec(17, 18, 16, 500, 0, 0),
                     rec(17, 18, 16, 500, 0, 1), rec(17, 18, 16, 500, 0, 1)});
    EXPECT_NE(flow(0).flags & FLOW_HIDDEN, 0);  // value 0
    EXPECT_EQ(flow(1).flags & FLOW_HIDDEN, 0);
    EXPECT_NE(flow(2).flags & FLOW_HIDDEN, 0);  // the other stream's copy
    EXPECT_EQ(flow(3).flags & FLOW_HIDDEN, 0);  // the examination ended
}

TEST_F(OutputFilterTest, GapRepeatsAreHiddenNotTheTraceBetweenGaps) {
    CZeptConfigRegsK2g config;
    config.init_device(qv2fx_id);
    zctrl_recbuf_ctrl_st rb{};
    config.get_recbuf(&rb);
    rb.zctrl_recbuf = ZCTRL_RECBUF_FIFO_IFTG;
    config.set_recbuf(&rb);
    config.get_recbuf(&rb);
    ASSERT_EQ(rb.zctrl_recbuf, static_cast<uint32_t>(ZCTRL_RECBUF_FIFO_IFTG));
    const RawMessage gap = rec(16, 2, 16);
    // A gap right behind another is a repeat of it, and hidden.
    run_raw(config, {bus(131, 1), gap, gap, bus(131, 2)});
    EXPECT_EQ(output(), (std::vector<uint32_t>{0, 1, 3}));
    zeptdl_msg_st msg;
    list.get_msg(1, msg);
    EXPECT_EQ(msg.msg_type, ZCTRL_MT_IFTG);
    // Trace between two gaps within seven records is trace like any other: nothing is hidden.
    run_raw(config, {bus(131, 1), gap, bus(131, 2), bus(131, 3), bus(131, 4), bus(131, 5), gap,
                     bus(131, 6)});
    EXPECT_EQ(output(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(OutputFilterTest, RecordsBeforeTheFirstTimeStampInTicksMode) {
    TestConfigK3g config;
    config.time_mode = ZCTRL_TIME_R_AND_TICKS;
    run_raw(config, {bus(131, 1), rec(194, 131, 192, 2, 0, 1), bus(131, 3), rec(17, 18, 16, 100),
                     bus(131, 4), rec(17, 18, 16, 200, 0, 1), rec(194, 131, 192, 5, 0, 1)});
    // Channel 0 before its first time stamp and channel 1 before its own are dropped.
    EXPECT_EQ(output(), (std::vector<uint32_t>{3, 4, 5, 6}));
}

TEST_F(OutputFilterTest, SuspendStatusChangesAreHidden) {
    TestConfigK3g config;
    config.recbuf.zctrl_recbuf = ZCTRL_RECBUF_FIFO_IFSD;
    auto cpu_status = [](uint8_t cpu, uint32_t v) {
        return rec(192, 176, static_cast<uint8_t>(192 + cpu), v);
    };
    run_raw(config, {bus(131, 0), bus(131, 0), bus(131, 0), bus(131, 0), cpu_status(0, 0x20),
                     cpu_status(1, 0x20), rec(17, 160, 16, 5), cpu_status(0, 0x1020),
                     cpu_status(1, 0x1020), cpu_status(0, 0x20), cpu_status(1, 0x1020)});
    EXPECT_NE(flow(7).flags & FLOW_HIDDEN, 0);   // CPU 0 enters the suspension
    EXPECT_NE(flow(8).flags & FLOW_HIDDEN, 0);   // CPU 1 enters it
    EXPECT_NE(flow(9).flags & FLOW_HIDDEN, 0);   // CPU 0 leaves it
    EXPECT_NE(flow(10).flags & FLOW_HIDDEN, 0);  // repeated word (status pass)
    EXPECT_EQ(flow(4).flags & FLOW_HIDDEN, 0);
}

TEST_F(OutputFilterTest, ContextSaveBursts) {
    TestConfigK3g config;
    const uint32_t frame = 0x70001040;
    auto access = [](uint8_t kind, uint32_t a) { return rec(193, kind, 192, a); };
    run_raw(config, {access(129, frame + 8), rec(193, 131, 193, 0x9000), access(131, frame + 0x18),
                     access(129, frame + 0x28), access(131, frame + 0x38)});
    EXPECT_EQ(flow(0).target, frame | 0);
    EXPECT_EQ(flow(1).target, 0u);
    EXPECT_EQ(flow(2).target, frame | 1);
    EXPECT_EQ(flow(3).target, frame | 2);
    EXPECT_EQ(flow(4).target, frame | 3);

    // A restore: reads of lines 0, 1 and 3 and the write of the frame's first word.
    run_raw(config, {access(133, frame + 8), access(135, frame + 0x18), access(129, frame),
                     access(133, frame + 0x38)});
    EXPECT_EQ(flow(0).target, frame | 0x10);
    EXPECT_EQ(flow(1).target, frame | 0x11);
    EXPECT_EQ(flow(2).target, frame | 0x12);
    EXPECT_EQ(flow(3).target, frame | 0x13);

    // Line 3 before line 1 ends the burst: nothing is marked.
    run_raw(config, {access(129, frame + 8), access(129, frame + 0x38), access(129, frame + 0x18),
                     access(129, frame + 0x28)});
    for (uint32_t j = 0; j < 4; ++j) EXPECT_EQ(flow(j).target, 0u) << j;
}

TEST_F(OutputFilterTest, IncrementReportingOnlyTheIpsInstructionIsMerged) {
    TestConfigK3g config;
    code.put(0x80000100, {j16(0x20), nop16()});
    run(config, "PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=2\n");
    EXPECT_NE(flow(1).flags & FLOW_HIDDEN, 0);
    EXPECT_EQ(flow(0).merged_flow_type, ZEPTDL_FIT_BRANCH);
    EXPECT_EQ(output(), (std::vector<uint32_t>{0}));
}

}  // namespace
}  // namespace zept::test
