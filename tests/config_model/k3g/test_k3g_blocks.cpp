// Generation-3 class: which point a CPU observation block observes (multiplexer lanes and the
// device's source table), finding and freeing blocks for a point, status trace, program trace with
// its instruction-pointer trigger, the call-flow query and the context-save-area exclusion.
#include <gtest/gtest.h>

#include <string>

#include "test_k3g_support.h"

namespace zept::k3gtest {
namespace {

// Starts from 0xDEAD so a getter that leaves its output unwritten shows up; out-of-range blocks
// read 0, so the getter writes it.
uint32_t opoint_of(CZeptConfigRegs& object, uint32_t block) {
    uint32_t o = 0xDEAD;
    object.get_cpu_block_opoint(block, &o);
    return o;
}

// TRCCFG value of a core as the configuration list carries it; 0 when it is not listed.
uint32_t trccfg(CZeptConfigRegs& object, const std::string& core) {
    const std::vector<Entry> list = config_list(object, ZEPTL_CRSV_NO_FRILLS);
    const int i = find(list, core + "_TRCCFG");
    // find gives a negative index when the name is absent, and that is mapped to 0.
    return i < 0 ? 0u : list[i].value;
}

TEST(K3gBlocks, LanesOfTheBlocks) {
    struct Case {
        const char* label;
        uint32_t device, block, opoint;
        const char* mux;  // multiplexer register of the lane's module
        uint32_t mux_value, crc_value, pal_value;
        uint32_t readback;
    };
    // Each MUX lane holds a 4-bit code at bit 8 times the lane: block 1 on ZEPT4P (lane 1) gives
    // 0x800, block 2 gives 0xC0000 and block 5 on ZEPT2P lane 3 gives 0x0F000000.
    const Case cases[] = {
        {"core of block 4 on ZEPT2P lane 0", qv3gx_id, 4, 196, "ZEPT2P", 0x8, 0x0, 0x04, 196},
        {"CPUCS on ZEPT2P lane 3", qv3gx_id, 5, 207, "ZEPT2P", 0x0F000000, 0x0, 0x04000010, 207},
        {"CPUCS bus side", qv3gx_id, 5, 223, "ZEPT2P", 0x0F000000, 0xC0, 0x10000010, 223},
        {"CPUCS instruction memory", qv3gx_id, 5, 239, "ZEPT2P", 0x0F000000, 0x40, 0x10, 239},
        {"bus side of core 0", qv3gx_id, 0, 208, "ZEPT4P", 0x8, 0x3, 0x10, 208},
        {"instruction memory of core 1", qv3gx_id, 1, 225, "ZEPT4P", 0x800, 0x4, 0x10, 225},
        {"DMA point", qv3gx_id, 2, 146, "ZEPT4P", 0xC0000, 0, 0x100010, 146},
        {"SPB point through a block", qv3gx_id, 1, 176, "ZEPT4P", 0xE00, 0, 0x10, 176},
        {"trigger bus on block 4", qv3gx_id, 4, 20, "ZEPT2P", 0x9, 0, 0, 20},
        {"FxA: its own table", qv3fx_a_step1_id, 0, 22, "ZEPT4P", 0xF, 0, 0, 22},
        {"FxA: trigger bus on block 1", qv3fx_a_step1_id, 1, 20, "ZEPT4P", 0x900, 0, 0x10, 20},
        // Devices with only ZEPT2P: blocks 0 and 1 are its TCX and TCW, lanes 0 and 3.
        {"Bx: core 0 on block 0", qv3bx_id, 0, 192, "ZEPT2P", 0x8, 0, 0x04, 192},
        {"Bx: core 1 on block 1", qv3bx_id, 1, 193, "ZEPT2P", 0x08000000, 0, 0x04000010, 193},
        {"Bx: point 154", qv3bx_id, 1, 154, "ZEPT2P", 0x0D000000, 0, 0x10000010, 154},
        {"Bx: PPU", qv3bx_id, 0, 168, "ZEPT2P", 0xA, 0, 0, 168},
        {"Ax: trigger bus", qv3ax_id, 0, 20, "ZEPT2P", 0x9, 0, 0, 20},
        {"Ax: core 1 on block 1", qv3ax_id, 1, 193, "ZEPT2P", 0x08000000, 0, 0x04000010, 193},
        {"Ax: DMA point", qv3ax_id, 1, 145, "ZEPT2P", 0x0C000000, 0, 0x10000010, 145},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto object = make(c.device);
        object->set_cpu_block_opoint(c.block, c.opoint);
        const std::string module = c.mux;
        EXPECT_EQ(reg(*object, module + "_MUX"), c.mux_value);
        EXPECT_EQ(reg(*object, module + "_MUXTCRC"), c.crc_value);
        EXPECT_EQ(reg(*object, module + "_PALTIMER"), c.pal_value);
        EXPECT_EQ(opoint_of(*object, c.block), c.readback);
        // The other module's lanes stay untouched.
        const std::string other = module == "ZEPT4P" ? "ZEPT2P" : "ZEPT4P";
        // Assigning a lane of one module must leave the other module's MUX at 0.
        EXPECT_EQ(reg(*object, other + "_MUX"), 0u);
    }
}

TEST(K3gBlocks, CoresGetTheirTraceSource) {
    auto object = make(qv3gx_id);
    object->set_cpu_block_opoint(4, 196);
    // A core point gives its core TRCCFG with source 0xFF, i.e. 0xFF8003; releasing the block with
    // point 0 drops the entry again.
    EXPECT_EQ(trccfg(*object, "CPU4"), 0xFF8003u);
    object->set_cpu_block_opoint(4, 0);
    EXPECT_EQ(trccfg(*object, "CPU4"), 0u);
    EXPECT_EQ(opoint_of(*object, 4), 0u);
    // A core the block cannot select: the lane stays, the core's source is set all the same.
    object->set_cpu_block_opoint(0, 212);
    // MUX stays 0 and the block still reads 0, but CPU4's entry, dropped by the release above,
    // returns because 212 is a point of core 4.
    EXPECT_EQ(reg(*object, "ZEPT4P_MUX"), 0u);
    EXPECT_EQ(opoint_of(*object, 0), 0u);
    EXPECT_EQ(trccfg(*object, "CPU4"), 0xFF8003u);
}

TEST(K3gBlocks, BlocksOutOfRangeDoNothing) {
    auto object = make(qv3bx_id);
    // Bx has two blocks, so block 2 is out of range: the setter writes no lane, and each getter
    // reports 0, the call-flow query also zeroing its three outputs preset to 9.
    object->set_cpu_block_opoint(2, 192);
    EXPECT_EQ(reg(*object, "ZEPT2P_MUX"), 0u);
    EXPECT_EQ(reg(*object, "ZEPT4P_MUX"), 0u);
    EXPECT_EQ(opoint_of(*object, 2), 0u);
    EXPECT_EQ(object->get_cpu_block_dcu(2), 0u);
    uint8_t u = 9;
    uint16_t a = 9, b = 9;
    EXPECT_EQ(object->get_cpu_block_cft(2, &u, &a, &b), 0);
    EXPECT_EQ(u + a + b, 0);
}

TEST(K3gBlocks, TwoBlockDevicesUseTheTraceCoresOfTheSecondModule) {
    auto object = make(qv3bx_id);
    object->set_cpu_block_dcu(0, ZCTRL_DIENC_ENABLED);
    object->set_cpu_block_dcu(1, ZCTRL_DIENC_ENABLED);
    // Enabling status trace writes EVT10 and ACT0 of ZEPT2P's TCX and TCW, while ZEPT4P's trace
    // cores stay 0.
    EXPECT_EQ(reg(*object, "ZEPT2P_TCXEVT10"), 0xFDFFFFFFu);
    EXPECT_EQ(reg(*object, "ZEPT2P_TCXACT0"), 0xCA000000u);
    EXPECT_EQ(reg(*object, "ZEPT2P_TCWEVT10"), 0xFDFFFFFFu);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCXEVT10"), 0u);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCYEVT10"), 0u);
    EXPECT_EQ(object->get_cpu_block_dcu(1), ZCTRL_DIENC_ENABLED);
}

TEST(K3gBlocks, StatusTrace) {
    auto object = make(qv3dx_id);
    EXPECT_EQ(object->get_cpu_block_dcu(2), ZCTRL_DIENC_DISABLED);
    object->set_cpu_block_dcu(2, ZCTRL_DIENC_ENABLED);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCZEVT10"), 0xFDFFFFFFu);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCZACT0"), 0xCA000000u);
    EXPECT_EQ(object->get_cpu_block_dcu(2), ZCTRL_DIENC_ENABLED);
    // Status trace is read back from the two registers, not from a stored setting.
    object->set_cpu_block_dcu(2, 7);  // no such value: nothing changes
    EXPECT_EQ(object->get_cpu_block_dcu(2), ZCTRL_DIENC_ENABLED);
    set(*object, "ZEPT4P_TCZACT0", 0);
    // With ACT0 cleared the pair matches neither the enabled nor the disabled pattern, which reads
    // as COMPLEX.
    EXPECT_EQ(object->get_cpu_block_dcu(2), ZCTRL_DIENC_COMPLEX);
    object->set_cpu_block_dcu(2, ZCTRL_DIENC_DISABLED);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCZEVT10"), 0u);
    EXPECT_EQ(object->get_cpu_block_dcu(2), ZCTRL_DIENC_DISABLED);
}

TEST(K3gBlocks, ReleaseResetsTheTraceCoreButKeepsTheModuleResetTrigger) {
    struct Case {
        uint32_t device, block;
        const char* core;
        bool carries_reset;
    };
    // Cases with carries_reset true are the TCX core of a module (ZEPT4P for block 0, ZEPT2P for
    // block 4 and on Bx); TCY is not.
    const Case cases[] = {{qv3gx_id, 0, "ZEPT4P_TCX", true},
                          {qv3gx_id, 4, "ZEPT2P_TCX", true},
                          {qv3gx_id, 1, "ZEPT4P_TCY", false},
                          {qv3bx_id, 0, "ZEPT2P_TCX", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.core) + " of " + hex(c.device));
        auto object = make(c.device);
        object->set_reset_trigger(ZCTRL_TGACT_TRACE_REC);
        object->set_cpu_block_opoint(c.block, 145);
        object->set_cpu_block_dcu(c.block, ZCTRL_DIENC_ENABLED);
        const std::string core = c.core;
        set(*object, core + "ACT19", reg(*object, core + "ACT19") | 0xC4C5);
        set(*object, core + "IPRNG5", 0x1234);
        set(*object, core + "EARNG0", 0x10);
        object->set_cpu_block_opoint(c.block, 0);
        EXPECT_EQ(object->get_cpu_block_dcu(c.block), ZCTRL_DIENC_DISABLED);
        // Release resets EARNG0 to 0xFFFFFFFF and DCSTS to 0x20.
        EXPECT_EQ(reg(*object, core + "EARNG0"), 0xFFFFFFFFu);
        EXPECT_EQ(reg(*object, core + "DCSTS"), 0x20u);
        EXPECT_EQ(reg(*object, core + "IPRNG5"), 0x1234u);  // the last register keeps its value
        // The 0xC4C5 bits added above are cleared; only a core carrying the module's reset trigger
        // keeps 0x00CD0000 in ACT19.
        EXPECT_EQ(reg(*object, core + "ACT19"), c.carries_reset ? 0x00CD0000u : 0u);
        uint32_t tgact = 0;
        object->get_reset_trigger(&tgact);
        // The reset trigger is still reported after the block is released.
        EXPECT_EQ(tgact, ZCTRL_TGACT_TRACE_REC);
    }
}

TEST(K3gBlocks, SetupUsesTheFirstFreeBlockThatCanObserve) {
    auto object = make(qv3gx_id);
    // The first free block able to observe the point wins: 193 goes to block 1, 168 to block 0 and
    // the trigger bus 20 to block 4.
    EXPECT_TRUE(object->setup_opoint(193));
    EXPECT_EQ(opoint_of(*object, 1), 193u);
    EXPECT_TRUE(object->setup_opoint(168));
    EXPECT_EQ(opoint_of(*object, 0), 168u);
    EXPECT_TRUE(object->setup_opoint(20));
    EXPECT_EQ(opoint_of(*object, 4), 20u);
    EXPECT_FALSE(object->setup_opoint(22));  // not in this device's table
    // Point 0 is rejected, as is 22, which this device's table lacks.
    EXPECT_FALSE(object->setup_opoint(0));
    EXPECT_TRUE(object->is_modified());
}

TEST(K3gBlocks, SetupOfAPointAlreadyObservedTakesNoSecondBlock) {
    auto object = make(qv3gx_id);
    object->set_cpu_block_opoint(2, 168);
    // The point is already on block 2, so the call succeeds without taking free block 0.
    EXPECT_TRUE(object->setup_opoint(168));
    EXPECT_EQ(opoint_of(*object, 0), 0u);
    EXPECT_EQ(opoint_of(*object, 2), 168u);
    object->set_cpu_block_opoint(1, 225);
    EXPECT_FALSE(object->setup_opoint(193));  // the core is observed in another form
    EXPECT_EQ(opoint_of(*object, 1), 225u);
    // Asking again for 225, the point block 1 observes, succeeds.
    EXPECT_TRUE(object->setup_opoint(225));
}

TEST(K3gBlocks, SetupPrefersBlocksInAscendingOrder) {
    auto object = make(qv3fx_a_step1_id);
    EXPECT_TRUE(object->setup_opoint(22));
    // On FxA, 22 takes block 0 while it is free and block 1 once block 0 is busy.
    EXPECT_EQ(opoint_of(*object, 0), 22u);
    auto other = make(qv3fx_a_step1_id);
    other->set_cpu_block_opoint(0, 168);
    EXPECT_TRUE(other->setup_opoint(22));
    EXPECT_EQ(opoint_of(*other, 0), 168u);
    EXPECT_EQ(opoint_of(*other, 1), 22u);
}

TEST(K3gBlocks, SetupMovesAnotherPointAndItsSettings) {
    auto object = make(qv3gx_id);
    object->set_reset_trigger(ZCTRL_TGACT_WATCHPOINT);
    object->set_cpu_block_opoint(0, 145);
    object->set_cpu_block_opoint(2, 146);
    object->set_cpu_block_opoint(3, 195);
    object->set_cpu_block_dcu(0, ZCTRL_DIENC_ENABLED);
    zeptcl_dtu_ctrl_st dtu = fresh_dtu();
    dtu.tq.obdtm = ZCTRL_OBDTM_ADR;
    dtu.tq.rqdop = ZCTRL_RQDOP_IN;
    dtu.tq.ar_data[0] = {ZCTRL_RANGE_IN, 0x70000000, 0x7000FFFF};
    // These DTU settings on block 0 must travel with 145 when it is moved.
    object->set_cpu_block_dtu_ctrl(0, &dtu);

    // 168 fits blocks 0 and 2 only, both busy: 145 moves from block 0 to block 1.
    EXPECT_TRUE(object->setup_opoint(168));
    EXPECT_EQ(opoint_of(*object, 0), 168u);
    EXPECT_EQ(opoint_of(*object, 1), 145u);
    EXPECT_EQ(opoint_of(*object, 2), 146u);
    // Status trace followed the point to block 1, and block 0's trace core was reset to disabled.
    EXPECT_EQ(object->get_cpu_block_dcu(1), ZCTRL_DIENC_ENABLED);
    EXPECT_EQ(object->get_cpu_block_dcu(0), ZCTRL_DIENC_DISABLED);
    zeptcl_dtu_ctrl_st moved;
    object->get_cpu_block_dtu_ctrl(1, &moved);
    EXPECT_EQ(moved.tq.obdtm, ZCTRL_OBDTM_ADR);
    EXPECT_EQ(moved.tq.rqdop, ZCTRL_RQDOP_IN);
    EXPECT_EQ(moved.tq.ar_data[0].start, 0x70000000u);
    // The data-read flag followed the point to lane 1.
    EXPECT_EQ(reg(*object, "ZEPT4P_MUXTCRC") & 0x30000, 0x20000u);
    // The module's reset trigger stayed in block 0's trace core.
    uint32_t tgact = 0;
    object->get_reset_trigger(&tgact);
    EXPECT_EQ(tgact, ZCTRL_TGACT_WATCHPOINT);
    // Block 1's core TCY gets no copy of the reset trigger.
    EXPECT_EQ(reg(*object, "ZEPT4P_TCYEVT13"), 0u);
}

TEST(K3gBlocks, SetupRestoresTheAssignmentWhenNothingCanMove) {
    auto object = make(qv3fx_a_step1_id);
    object->set_cpu_block_opoint(0, 168);
    object->set_cpu_block_opoint(1, 191);
    object->set_cpu_block_opoint(2, 194);
    object->set_cpu_block_opoint(3, 195);
    const uint32_t mux = reg(*object, "ZEPT4P_MUX");
    const uint32_t crc = reg(*object, "ZEPT4P_MUXTCRC");
    const uint32_t pal = reg(*object, "ZEPT4P_PALTIMER");
    // The call fails, and the lane registers read as before it, with no TRCCFG entry for CPU0 or
    // CPU1, so any trial reassignment was undone.
    EXPECT_FALSE(object->setup_opoint(22));
    EXPECT_EQ(reg(*object, "ZEPT4P_MUX"), mux);
    EXPECT_EQ(reg(*object, "ZEPT4P_MUXTCRC"), crc);
    EXPECT_EQ(reg(*object, "ZEPT4P_PALTIMER"), pal);
    EXPECT_EQ(trccfg(*object, "CPU0"), 0u);
    EXPECT_EQ(trccfg(*object, "CPU1"), 0u);
}

TEST(K3gBlocks, MovingAPointOnAThreeCoreDeviceLeavesCoreZeroAlone) {
    // QV3Cx: four blocks but three cores; block 3's own core entry (195) is no core of it.
    auto object = make(qv3cx_id);
    object->set_cpu_block_opoint(0, 192);
    EXPECT_EQ(opoint_of(*object, 0), 192u);
    zeptcl_ptu_ctrl_st ptu{};
    ptu.pobptm = ZCTRL_POBPTM_FLOW;
    ptu.core_trace_mask = 0x0F;
    object->set_cpu_block_ptu_ctrl(0, &ptu);
    // ASSERT because the move below is checked against this: flow trace with mask 0x0F gives
    // TRCCFG 0xF08003, its source the inverted mask 0xF0.
    ASSERT_EQ(trccfg(*object, "CPU0"), 0xF08003u);
    object->set_cpu_block_opoint(3, 146);

    // 178 fits blocks 0 and 3; block 0 traces core 0, so 146 moves from block 3 to block 2.
    EXPECT_TRUE(object->setup_opoint(178));
    EXPECT_EQ(opoint_of(*object, 3), 178u);
    EXPECT_EQ(opoint_of(*object, 2), 146u);
    // Neither core 0's TRCCFG nor block 0's program-trace settings change when 146 moves.
    EXPECT_EQ(trccfg(*object, "CPU0"), 0xF08003u);
    zeptcl_ptu_ctrl_st back;
    object->get_cpu_block_ptu_ctrl(0, &back);
    EXPECT_EQ(back.core_trace_mask, 0x0Fu);
    EXPECT_EQ(back.pobptm, ZCTRL_POBPTM_FLOW);
}

TEST(K3gBlocks, ProgramTraceWithInstructionPointerTrigger) {
    auto object = make(qv3gx_id);
    object->set_cpu_block_opoint(1, 193);
    EXPECT_EQ(opoint_of(*object, 1), 193u);
    zeptcl_ptu_ctrl_st in{};
    in.pobptm = ZCTRL_POBPTM_FLOW;
    in.core_trace_mask = 0x0F;
    in.tgact = ZCTRL_TGACT_WP_WITH_TS;
    in.statecdtn_ip = ZCTRL_STATECDTN_IN;
    in.statecdtn_ip_tg = ZCTRL_STATECDTN_OO;
    in.ar_ip[0] = {ZCTRL_RANGE_IN, 0x80000000, 0x8000FFFF};
    in.ar_ip_tg = {ZCTRL_RANGE_IN, 0x80001000, 0x80001000};
    object->set_cpu_block_ptu_ctrl(1, &in);

    struct Expect {
        const char* stem;
        uint32_t value;
    };
    // ACT6 and ACT8 carry flow mode, IPBND and IPRNG pairs hold the ranges and EVT5 and ACT17 the
    // IP trigger, all in TCY, the trace core of block 1.
    const Expect regs[] = {{"ACT6", 0xC8000000},   {"ACT7", 0},
                           {"ACT8", 0xC600},       {"EVT8", 0xEFFFFD5F},
                           {"IPBND0", 0},          {"IPRNG0", 0x7FFFFFFF},
                           {"IPBND1", 0x80010000}, {"IPRNG1", 0x7FFEFFFF},
                           {"IPBND2", 0x80010000}, {"IPRNG2", 0x7FFEFFFF},
                           {"EVT5", 0xDFFFFEFF},   {"IPBND3", 0x80001000},
                           {"IPRNG3", 0},          {"ACT17", 0xC5},
                           {"ACT19", 0},           {"ACT23", 0x45}};
    for (const Expect& e : regs) {
        EXPECT_EQ(reg(*object, std::string("ZEPT4P_TCY") + e.stem), e.value) << e.stem;
    }
    EXPECT_EQ(trccfg(*object, "CPU1"), 0xF08003u);

    zeptcl_ptu_ctrl_st out;
    // Filling with 0xA5 makes any field the getter leaves unwritten fail the memcmp, so a match
    // means every field round-trips.
    std::memset(&out, 0xA5, sizeof out);
    object->get_cpu_block_ptu_ctrl(1, &out);
    EXPECT_EQ(std::memcmp(&out, &in, sizeof in), 0);
    // Trigger 6 of point 193 describes the IP trigger: state condition OO gives !TASK and the
    // one-address range gives IP == 0x80001000; watchpoint with timestamp does not record, so
    // rec_trigger is 0.
    const TriggerInfo* ti = object->get_trigger_info(193, 6);
    ASSERT_NE(ti, nullptr);
    EXPECT_STREQ(ti->name, "Trig CPU IP");
    EXPECT_STREQ(ti->text, "!TASK && (IP == 0x80001000)");
    EXPECT_EQ(ti->opoint, 193u);
    EXPECT_EQ(ti->rec_trigger, 0u);
}

TEST(K3gBlocks, InstructionPointerTriggerActions) {
    struct Case {
        uint32_t tgact;
        const char* name;  // descriptor, null: cleared
        uint32_t rec_trigger;
    };
    // Only TRACE_REC, WATCHPOINT and WP_WITH_TS give a descriptor, and only TRACE_REC sets
    // rec_trigger.
    const Case cases[] = {
        {ZCTRL_TGACT_DISABLED, nullptr, 0},         {ZCTRL_TGACT_TRACE_REC, "Trig CPU IP", 1},
        {ZCTRL_TGACT_WATCHPOINT, "Trig CPU IP", 0}, {ZCTRL_TGACT_WP_WITH_TS, "Trig CPU IP", 0},
        {ZCTRL_TGACT_TIMESTAMP, nullptr, 0},        {ZCTRL_TGACT_COND_4DT, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tgact);
        auto object = make(qv3dx_id);
        object->set_cpu_block_opoint(3, 195);
        EXPECT_EQ(opoint_of(*object, 3), 195u);
        zeptcl_ptu_ctrl_st in{};
        in.core_trace_mask = 0;
        in.tgact = c.tgact;
        // COND_4DT is set without a state condition.
        in.statecdtn_ip_tg = c.tgact == ZCTRL_TGACT_COND_4DT ? 0 : ZCTRL_STATECDTN_IN;
        in.ar_ip_tg = {ZCTRL_RANGE_OO, 0x80000000, 0x8000FFFF};
        // Disabled takes an empty range and no state condition, so the readback can equal the
        // input.
        if (c.tgact == ZCTRL_TGACT_DISABLED) in.ar_ip_tg = {};
        if (c.tgact == ZCTRL_TGACT_DISABLED) in.statecdtn_ip_tg = 0;
        object->set_cpu_block_ptu_ctrl(3, &in);
        zeptcl_ptu_ctrl_st out;
        object->get_cpu_block_ptu_ctrl(3, &out);
        EXPECT_EQ(out.tgact, c.tgact);
        EXPECT_EQ(out.statecdtn_ip_tg, in.statecdtn_ip_tg);
        EXPECT_EQ(out.ar_ip_tg.ctrl, in.ar_ip_tg.ctrl);
        EXPECT_EQ(out.ar_ip_tg.end, in.ar_ip_tg.end);
        const TriggerInfo* ti = object->get_trigger_info(195, 6);
        ASSERT_NE(ti, nullptr);
        if (c.name == nullptr) {
            EXPECT_EQ(ti->name, nullptr);
        } else {
            EXPECT_STREQ(ti->name, c.name);
            // State condition IN gives TASK and the OO range gives the negated interval.
            EXPECT_STREQ(ti->text, "TASK && !(0x80000000 <= IP <= 0x8000FFFF)");
            EXPECT_EQ(ti->rec_trigger, c.rec_trigger);
        }
    }
}

TEST(K3gBlocks, ProgramTraceModesReadFromTheirRegisters) {
    struct Case {
        uint32_t act6, act7, act8, evt8;
        uint32_t pobptm;
    };
    // Traced: with no actions set, only EVT8 0x00000001 reads as COMPLEX; ACT6 alone or with ACT8
    // 0xC600 is FLOW, with ACT8 0xC8000000 INSTR; ACT7 alone is FUNC; ACT6 with ACT7, or ACT8
    // alone, is COMPLEX.
    const Case cases[] = {
        {0, 0, 0, 0, ZCTRL_POBPTM_DISABLED},
        {0, 0, 0, 0xFFFFFFFF, ZCTRL_POBPTM_DISABLED},
        {0, 0, 0, 0xEFFFFD5F, ZCTRL_POBPTM_DISABLED},
        {0, 0, 0, 0x00000001, ZCTRL_POBPTM_COMPLEX},
        {0xC8000000, 0, 0xC8000000, 0xFFFFFFFF, ZCTRL_POBPTM_INSTR},
        {0xC8000000, 0, 0xC600, 0xFFFFFFFF, ZCTRL_POBPTM_FLOW},
        {0xC8000000, 0, 0, 0xFFFFFFFF, ZCTRL_POBPTM_FLOW},
        {0, 0xC8000000, 0, 0xFFFFFFFF, ZCTRL_POBPTM_FUNC},
        {0xC8000000, 0xC8000000, 0, 0xFFFFFFFF, ZCTRL_POBPTM_COMPLEX},
        {0, 0, 0xC600, 0xFFFFFFFF, ZCTRL_POBPTM_COMPLEX},
    };
    auto object = make(qv3dx_id);
    // Block 0 must observe a core point for its program trace to be read.
    object->set_cpu_block_opoint(0, 192);
    for (const Case& c : cases) {
        set(*object, "ZEPT4P_TCXACT6", c.act6);
        set(*object, "ZEPT4P_TCXACT7", c.act7);
        set(*object, "ZEPT4P_TCXACT8", c.act8);
        set(*object, "ZEPT4P_TCXEVT8", c.evt8);
        zeptcl_ptu_ctrl_st out;
        object->get_cpu_block_ptu_ctrl(0, &out);
        EXPECT_EQ(out.pobptm, c.pobptm) << hex(c.act6) << " " << hex(c.act7) << " " << hex(c.act8);
    }
}

TEST(K3gBlocks, ProgramTraceOnlyForBlocksObservingACore) {
    auto object = make(qv3gx_id);
    object->set_cpu_block_opoint(1, 176);
    EXPECT_EQ(opoint_of(*object, 1), 176u);
    zeptcl_ptu_ctrl_st in{};
    in.pobptm = ZCTRL_POBPTM_INSTR;
    in.tgact = ZCTRL_TGACT_WATCHPOINT;
    in.ar_ip_tg = {ZCTRL_RANGE_IN, 0x100, 0x200};
    object->set_cpu_block_ptu_ctrl(1, &in);
    // 176 is not a core point, so the setter writes none of the program-trace or IP-trigger
    // registers.
    EXPECT_EQ(reg(*object, "ZEPT4P_TCYACT6"), 0u);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCYACT8"), 0u);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCYEVT5"), 0u);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCYACT17"), 0u);
    zeptcl_ptu_ctrl_st out;
    std::memset(&out, 0xA5, sizeof out);
    object->get_cpu_block_ptu_ctrl(1, &out);
    const zeptcl_ptu_ctrl_st zero{};
    // The getter overwrites the 0xA5 fill with an all-zero structure.
    EXPECT_EQ(std::memcmp(&out, &zero, sizeof out), 0);
    // The bus side of a core is no core either.
    object->set_cpu_block_opoint(0, 208);
    EXPECT_EQ(opoint_of(*object, 0), 208u);
    object->set_cpu_block_ptu_ctrl(0, &in);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCXACT6"), 0u);
}

// Assigning a point reads the block's previous point through the getter, which leaves the core
// flag of that previous point for a program-trace setter that follows without a read of its own.
TEST(K3gBlocks, AssigningAPointRefreshesTheCoreFlagFromThePointItLeaves) {
    zeptcl_ptu_ctrl_st in{};
    in.pobptm = ZCTRL_POBPTM_FLOW;
    in.core_trace_mask = 0x0F;

    // Core 0 read once, then released: the flag now says "no core", so the block that is next
    // given a non-core point gets no program trace and core 0 no trace source.
    auto object = make(qv3gx_id);
    object->set_cpu_block_opoint(0, 192);
    EXPECT_EQ(opoint_of(*object, 0), 192u);
    object->set_cpu_block_opoint(0, 0);
    object->set_cpu_block_opoint(0, 168);
    object->set_cpu_block_ptu_ctrl(0, &in);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCXACT6"), 0u);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCXACT8"), 0u);
    EXPECT_EQ(trccfg(*object, "CPU0"), 0u);

    // Core 1 assigned and directly replaced by a non-core point: the flag is that of core 1.
    auto other = make(qv3gx_id);
    other->set_cpu_block_opoint(1, 193);
    other->set_cpu_block_opoint(1, 176);
    other->set_cpu_block_ptu_ctrl(1, &in);
    // The same setting that wrote nothing for 176 on a fresh block now writes flow trace, because
    // the flag left by 193 marks core 1.
    EXPECT_EQ(reg(*other, "ZEPT4P_TCYACT6"), 0xC8000000u);
    EXPECT_EQ(reg(*other, "ZEPT4P_TCYACT8"), 0xC600u);
}

TEST(K3gBlocks, CallFlowQuery) {
    struct Case {
        uint32_t act6, act7, act8, evt8, cft, source;
        uint8_t result, unconditional;
        uint16_t high, low;
    };
    // Traced: result is 1 when ACT7 carries the call-flow actions and ACT6 does not; high and low
    // are bits 16 to 25 and 0 to 9 of CFT, so 0xFC00FC00 gives 0 and 0; EVT8 0xEFFFFFFF, ACT7 0x20
    // or source 0xF0 clear unconditional while sources 0xFF and 0x00 keep it.
    const Case cases[] = {
        {0, 0xC8000000, 0, 0xFFFFFFFF, 0x03FF0155, 0xFF, 1, 1, 0x3FF, 0x155},
        {0, 0xC8000000, 0, 0xEFFFFFFF, 0x00010002, 0xFF, 1, 0, 1, 2},
        {0, 0x00000060, 0, 0, 0xFC00FC00, 0xFF, 1, 1, 0, 0},
        {0, 0x00000020, 0, 0, 0, 0xFF, 1, 0, 0, 0},
        {0, 0x60000000, 0, 0, 0, 0xFF, 1, 1, 0, 0},
        {0, 0x00000060, 0, 0, 0, 0xF0, 1, 0, 0, 0},  // core filtered: not unconditional
        {0, 0x00000060, 0, 0, 0, 0x00, 1, 1, 0, 0},
        {0xC8000000, 0xC8000000, 0, 0xFFFFFFFF, 0, 0xFF, 0, 0, 0, 0},
        {0, 0x00000010, 0, 0, 0, 0xFF, 0, 0, 0, 0},
        {0, 0, 0xC600, 0, 0, 0xFF, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto object = make(qv3dx_id);
        object->set_cpu_block_opoint(2, 194);
        uint32_t o = 0;
        object->get_cpu_block_opoint(2, &o);
        zeptcl_ptu_ctrl_st ptu{};
        // The mask is the inverse of the source, so the setter leaves c.source in core 2's TRCCFG;
        // the registers written next override what the setter wrote to TCZ.
        ptu.core_trace_mask = static_cast<uint8_t>(~c.source);
        object->set_cpu_block_ptu_ctrl(2, &ptu);
        set(*object, "ZEPT4P_TCZACT6", c.act6);
        set(*object, "ZEPT4P_TCZACT7", c.act7);
        set(*object, "ZEPT4P_TCZACT8", c.act8);
        set(*object, "ZEPT4P_TCZEVT8", c.evt8);
        set(*object, "ZEPT4P_TCZCFT", c.cft);
        // Preset to 9 so each output shows it was written, with 0 whenever the result is 0.
        uint8_t u = 9;
        uint16_t high = 9, low = 9;
        EXPECT_EQ(object->get_cpu_block_cft(2, &u, &high, &low), c.result) << hex(c.act7);
        EXPECT_EQ(u, c.unconditional) << hex(c.act7) << " source " << c.source;
        EXPECT_EQ(high, c.high);
        EXPECT_EQ(low, c.low);
    }
}

TEST(K3gBlocks, ContextSaveAreaExclusionPerCore) {
    auto object = make(qv3gx_id);
    zctrl_addr_range_st exclude{ZCTRL_RANGE_OO, 5, 6};
    // The exclusion is kept per core, indexed by the point of that core.
    object->set_cpu_block_dtu_exclude_csa(194, &exclude);
    zctrl_addr_range_st out{9, 9, 9};
    object->get_cpu_block_dtu_exclude_csa(194, &out);
    EXPECT_EQ(out.ctrl, ZCTRL_RANGE_OO);
    EXPECT_EQ(out.start, 0u);
    // Only the control is kept; start and end read back as 0.
    EXPECT_EQ(out.end, 0u);
    object->get_cpu_block_dtu_exclude_csa(195, &out);
    // Core 3 keeps its own setting, untouched by core 2's.
    EXPECT_EQ(out.ctrl, 0u);
    const std::vector<Entry> list = config_list(*object, ZEPTL_CRSV_NO_FRILLS);
    const int i = find(list, "CPU2_TRCFILT");
    ASSERT_GE(i, 0);
    // The exclusion reaches the list as CPU2_TRCFILT 0x103.
    EXPECT_EQ(list[i].value, 0x103u);
    zctrl_addr_range_st include{ZCTRL_RANGE_IN, 0, 0};
    // An IN range clears the exclusion.
    object->set_cpu_block_dtu_exclude_csa(194, &include);
    object->get_cpu_block_dtu_exclude_csa(194, &out);
    EXPECT_EQ(out.ctrl, 0u);

    object->set_read_only();
    object->set_cpu_block_dtu_exclude_csa(194, &exclude);
    object->get_cpu_block_dtu_exclude_csa(194, &out);
    // A read-only object ignores the setter.
    EXPECT_EQ(out.ctrl, 0u);
}

}  // namespace
}  // namespace zept::k3gtest
