// CPU observation blocks of the full-module configuration classes of generations 1 and 2:
// assignment, finding a block for a point, status trace and the call-flow query.
#include <gtest/gtest.h>

#include "k12g_fixture.h"

namespace zept::test {
namespace {

uint32_t opoint_of(CZeptConfigRegsK12g& regs, uint32_t block) {
    // 99 is left only if the getter does not write. Tests that expect 0 therefore show that the
    // getter did write.
    uint32_t opoint = 99;
    regs.get_cpu_block_opoint(block, &opoint);
    return opoint;
}

// ----- assignment --------------------------------------------------------------------------------

struct AssignCase {
    uint32_t device;
    uint32_t block;
    uint32_t opoint;
    uint32_t mux;        // ZEPT_MUX after the write to a fresh object
    uint32_t mux_tc_rc;  // ZEPT_MUX_TC_RC after it
    // What get_cpu_block_opoint returns afterwards. 0 marks a rejected point.
    uint32_t reads;
};

// Generation 1 block codes are point − 191: 192 → 1 and 194 → 3 in bits 16-18, and 193 → 2 in bits
// 20-22. 20 gets code 4 on block 1 only. Generation 2 points 209, 213 and 208 also set a bit in
// ZEPT_MUX_TC_RC, and block 2 accepts only 192 and 208.
TEST(K12gCpu, AssignmentFields) {
    // clang-format off
    const AssignCase cases[] = {
        // generation 1: block 0 bits 16-18, block 1 bits 20-22
        {qv1fx_id, 0, 192, 0x10000, 0, 192},
        {qv1fx_id, 0, 194, 0x30000, 0, 194},
        {qv1fx_id, 0, 20, 0, 0, 0},
        {qv1fx_id, 1, 192, 0, 0, 0},
        {qv1fx_id, 1, 193, 0x200000, 0, 193},
        {qv1fx_id, 1, 20, 0x400000, 0, 20},
        // generation 2: block 0 bits 0-3, block 1 bits 8-11, block 2 bit 28
        {qv2fx_id, 0, 197, 0x6, 0, 197},
        {qv2fx_id, 0, 209, 0x2, 0x8, 209},
        {qv2fx_id, 0, 250, 0x9, 0, 250},
        {qv2fx_id, 0, 191, 0xA, 0, 191},
        {qv2fx_id, 0, 160, 0xC, 0, 160},
        {qv2fx_id, 0, 20, 0xD, 0, 20},
        {qv2fx_id, 0, 22, 0xE, 0, 22},
        {qv2fx_id, 0, 144, 0, 0, 0},
        {qv2fx_id, 1, 192, 0x100, 0, 0},  // written, but only a reduced module has core 0 there
        {qv2fx_id, 1, 213, 0x600, 0x800, 213},
        {qv2fx_id, 1, 144, 0xB00, 0, 144},
        {qv2fx_id, 1, 161, 0xC00, 0, 161},
        {qv2fx_id, 1, 22, 0xE00, 0, 22},
        {qv2fx_id, 2, 192, 0x10000000, 0, 192},
        {qv2fx_id, 2, 208, 0x10000000, 0x2, 208},
        {qv2fx_id, 2, 193, 0, 0, 0},
        {qv2bx_id, 1, 192, 0x100, 0, 192},
    };
    // clang-format on
    for (const AssignCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.device << " block " << c.block
                                        << " opoint " << std::dec << c.opoint);
        auto regs = make_regs(c.device);
        regs->set_cpu_block_opoint(c.block, c.opoint);
        // The whole ZEPT_MUX is compared, so each case also shows that no other block's field
        // changed.
        EXPECT_EQ(get(*regs, "ZEPT_MUX"), c.mux);
        EXPECT_EQ(get(*regs, "ZEPT_MUX_TC_RC"), c.mux_tc_rc);
        EXPECT_EQ(opoint_of(*regs, c.block), c.reads);
    }
}

TEST(K12gCpu, CoreSideIsSharedByTheBlocksOfACore) {
    auto regs = make_regs(qv2fx_id);
    regs->set_cpu_block_opoint(0, 193);
    regs->set_cpu_block_opoint(1, 209);  // the same core's bus side
    // Giving block 1 point 209 turns block 0's 193 into 209 as well. Both blocks then read the
    // bus-side point.
    EXPECT_EQ(opoint_of(*regs, 0), 209u);
    EXPECT_EQ(opoint_of(*regs, 1), 209u);
    regs->set_cpu_block_opoint(0, 0);
    EXPECT_EQ(opoint_of(*regs, 0), 0u);
    // Releasing block 0 does not undo block 1's 209.
    EXPECT_EQ(opoint_of(*regs, 1), 209u);
}

TEST(K12gCpu, BlockOutOfRange) {
    auto regs = make_regs(qv1fx_id);
    // Generation 1 has only blocks 0 and 1. Block 2 reads 0 and writes nothing.
    EXPECT_EQ(opoint_of(*regs, 2), 0u);
    regs->set_cpu_block_opoint(2, 192);
    EXPECT_EQ(get(*regs, "ZEPT_MUX"), 0u);
    EXPECT_EQ(regs->get_cpu_block_dcu(5), 0u);
    zeptcl_ptu_ctrl_st ptu;
    // Filling with 0xA5 shows that the getters reset the record for a bad block: pobptm and end
    // read 0, busma_sub reads -1, busma_qual1 reads 255 and obdtm reads 0.
    std::memset(&ptu, 0xA5, sizeof ptu);
    regs->get_cpu_block_ptu_ctrl(2, &ptu);
    EXPECT_EQ(ptu.pobptm, 0u);
    EXPECT_EQ(ptu.ar_ip_tg.end, 0u);
    zeptcl_dtu_ctrl_st dtu;
    std::memset(&dtu, 0xA5, sizeof dtu);
    regs->get_cpu_block_dtu_ctrl(2, &dtu);
    EXPECT_EQ(dtu.tq.busma_sub, -1);
    EXPECT_EQ(dtu.tq.busma_qual1, 255);
    EXPECT_EQ(dtu.tq.obdtm, 0u);
    uint8_t unconditional = 9;
    uint16_t a = 9;
    uint16_t b = 9;
    // The call-flow query for a bad block returns 0 and clears both out-parameters it checks.
    EXPECT_EQ(regs->get_cpu_block_cft(2, &unconditional, &a, &b), 0);
    EXPECT_EQ(unconditional, 0);
    EXPECT_EQ(a, 0);
}

TEST(K12gCpu, ReleasingABlockClearsItsSettings) {
    for (uint32_t device : {qv1fx_id, qv2fx_id}) {
        auto regs = make_regs(device);
        regs->set_cpu_block_opoint(0, 192);
        zeptcl_ptu_ctrl_st ptu{};
        ptu.pobptm = ZCTRL_POBPTM_FLOW;
        regs->set_cpu_block_ptu_ctrl(0, &ptu);
        regs->set_cpu_block_dcu(0, ZCTRL_DIENC_ENABLED);
        zeptcl_dtu_ctrl_st dtu = initial_dtu();
        dtu.tq.obdtm = ZCTRL_OBDTM_ADRW;
        regs->set_cpu_block_dtu_ctrl(0, &dtu);
        // After a release and reassignment of the same point, program trace, status trace and data
        // observation all read their defaults.
        regs->set_cpu_block_opoint(0, 0);
        EXPECT_EQ(opoint_of(*regs, 0), 0u);
        regs->set_cpu_block_opoint(0, 192);
        zeptcl_ptu_ctrl_st ptu_out;
        regs->get_cpu_block_ptu_ctrl(0, &ptu_out);
        EXPECT_EQ(ptu_out.pobptm, 0u);
        EXPECT_EQ(regs->get_cpu_block_dcu(0), 0u);
        zeptcl_dtu_ctrl_st dtu_out;
        regs->get_cpu_block_dtu_ctrl(0, &dtu_out);
        EXPECT_EQ(dtu_out.tq.obdtm, 0u);
    }
}

TEST(K12gCpu, Generation2BlockOffACoreLosesProgramAndStatusTrace) {
    auto regs = make_regs(qv2fx_id);
    regs->set_cpu_block_opoint(1, 193);
    zeptcl_ptu_ctrl_st ptu{};
    ptu.pobptm = ZCTRL_POBPTM_INSTR;
    regs->set_cpu_block_ptu_ctrl(1, &ptu);
    regs->set_cpu_block_dcu(1, ZCTRL_DIENC_ENABLED);
    regs->set_cpu_block_opoint(1, 209);  // the core's bus side
    zeptcl_ptu_ctrl_st out;
    regs->get_cpu_block_ptu_ctrl(1, &out);
    // Moving the block to 209 cleared the program trace and status trace set while it held 193.
    EXPECT_EQ(out.pobptm, 0u);
    EXPECT_EQ(regs->get_cpu_block_dcu(1), 0u);
    // Program trace cannot be set while the block observes the bus side.
    regs->set_cpu_block_ptu_ctrl(1, &ptu);
    regs->get_cpu_block_ptu_ctrl(1, &out);
    EXPECT_EQ(out.pobptm, 0u);
    // Block 1's registers are the TCY ones, so its program-trace action stays 0.
    EXPECT_EQ(get(*regs, "ZEPT_TCYACT6"), 0u);
}

// ----- finding a block ---------------------------------------------------------------------------

TEST(K12gCpu, Generation1MovesTheOccupantToMakeRoom) {
    auto regs = make_regs(qv1fx_id);
    regs->set_cpu_block_opoint(0, 193);
    zeptcl_ptu_ctrl_st ptu{};
    ptu.pobptm = ZCTRL_POBPTM_FUNC;
    ptu.ar_ip[0] = range(1, 0x80000000, 0x8000FFFF);
    regs->set_cpu_block_ptu_ctrl(0, &ptu);
    regs->set_cpu_block_dcu(0, ZCTRL_DIENC_ENABLED);
    zeptcl_dtu_ctrl_st dtu = initial_dtu();
    dtu.tq.obdtm = ZCTRL_OBDTM_A_RW;
    regs->set_cpu_block_dtu_ctrl(0, &dtu);

    // Block 0 holds 193, so its whole setup (program trace, status trace and data observation)
    // moves to block 1, and block 0 then takes 192 clean.
    EXPECT_TRUE(regs->setup_opoint(192));
    EXPECT_EQ(opoint_of(*regs, 0), 192u);
    EXPECT_EQ(opoint_of(*regs, 1), 193u);
    zeptcl_ptu_ctrl_st moved;
    regs->get_cpu_block_ptu_ctrl(1, &moved);
    EXPECT_EQ(moved.pobptm, static_cast<uint32_t>(ZCTRL_POBPTM_FUNC));
    EXPECT_EQ(moved.ar_ip[0].start, 0x80000000u);
    EXPECT_EQ(regs->get_cpu_block_dcu(1), 1u);
    zeptcl_dtu_ctrl_st moved_dtu;
    regs->get_cpu_block_dtu_ctrl(1, &moved_dtu);
    EXPECT_EQ(moved_dtu.tq.obdtm, static_cast<uint32_t>(ZCTRL_OBDTM_A_RW));
    // Block 0 starts clean.
    zeptcl_ptu_ctrl_st fresh;
    regs->get_cpu_block_ptu_ctrl(0, &fresh);
    EXPECT_EQ(fresh.pobptm, 0u);
    EXPECT_EQ(regs->get_cpu_block_dcu(0), 0u);
}

TEST(K12gCpu, Generation1TriggerBusGoesToBlock1) {
    auto regs = make_regs(qv1fx_id);
    // Per the assignment cases, only generation 1's block 1 accepts point 20, so the point goes
    // there.
    EXPECT_TRUE(regs->setup_opoint(20));
    EXPECT_EQ(opoint_of(*regs, 1), 20u);
    EXPECT_EQ(opoint_of(*regs, 0), 0u);
    EXPECT_TRUE(regs->setup_opoint(20));  // already observed

    // Block 1 busy with a core block 0 can take: it moves.
    auto movable = make_regs(qv1fx_id);
    movable->set_cpu_block_opoint(1, 194);
    EXPECT_TRUE(movable->setup_opoint(20));
    // Block 1's occupant, 194, is one block 0 accepts, so it moves to block 0.
    EXPECT_EQ(opoint_of(*movable, 0), 194u);
    EXPECT_EQ(opoint_of(*movable, 1), 20u);

    // Both blocks busy.
    EXPECT_FALSE(movable->setup_opoint(193));
    // A point no CPU block can observe.
    auto none = make_regs(qv1fx_id);
    // 195 is refused, and the failed call leaves both blocks unassigned.
    EXPECT_FALSE(none->setup_opoint(195));
    EXPECT_EQ(opoint_of(*none, 0), 0u);
    EXPECT_EQ(opoint_of(*none, 1), 0u);
}

TEST(K12gCpu, SpbPointNeedsNoBlock) {
    auto k1g = make_regs(qv1fx_id);
    // Point 176 succeeds without any CPU block on both full modules. It fails on qv2bx and on a
    // read-only object.
    EXPECT_TRUE(k1g->setup_opoint(176));
    auto k2g = make_regs(qv2fx_id);
    EXPECT_TRUE(k2g->setup_opoint(176));
    auto reduced = make_regs(qv2bx_id);
    EXPECT_FALSE(reduced->setup_opoint(176));
    k1g->set_read_only();
    EXPECT_FALSE(k1g->setup_opoint(176));
}

TEST(K12gCpu, BusPointsGoToBusBlocks) {
    auto k1g = make_regs(qv1fx_id);
    // Bus points go to a free bus block: 209 to block 0, then 248 to block 1.
    EXPECT_TRUE(k1g->setup_opoint(209));
    uint32_t p = 0;
    k1g->get_bus_block_opoint(0, &p);
    EXPECT_EQ(p, 209u);
    EXPECT_TRUE(k1g->setup_opoint(248));
    k1g->get_bus_block_opoint(1, &p);
    EXPECT_EQ(p, 248u);
    EXPECT_FALSE(k1g->setup_opoint(246));  // both bus blocks busy, no CPU block can take it

    auto k2g = make_regs(qv2fx_id);
    // Only block 1 accepts 144 on generation 2, so it lands there.
    EXPECT_TRUE(k2g->setup_opoint(144));
    k2g->get_bus_block_opoint(1, &p);
    EXPECT_EQ(p, 144u);
}

TEST(K12gCpu, Generation2FillsBlocksFromTheLast) {
    auto regs = make_regs(qv2fx_id);
    // Blocks fill from the last: 192 to block 2, 193 to block 1 and 194 to block 0. With all three
    // full, 195 fails.
    EXPECT_TRUE(regs->setup_opoint(192));
    EXPECT_TRUE(regs->setup_opoint(193));
    EXPECT_TRUE(regs->setup_opoint(194));
    EXPECT_EQ(opoint_of(*regs, 2), 192u);
    EXPECT_EQ(opoint_of(*regs, 1), 193u);
    EXPECT_EQ(opoint_of(*regs, 0), 194u);
    EXPECT_FALSE(regs->setup_opoint(195));
}

TEST(K12gCpu, Generation2GivesACoreToOneBlockOnly) {
    auto regs = make_regs(qv2fx_id);
    // 208 and 192 both count as core 0. Once 208 holds a block, 192 is refused, while repeating
    // 208 succeeds.
    EXPECT_TRUE(regs->setup_opoint(208));
    EXPECT_FALSE(regs->setup_opoint(192));
    EXPECT_TRUE(regs->setup_opoint(208));
    uint32_t blocks_with_core0 = 0;
    for (uint32_t b = 0; b < 3; ++b) {
        const uint32_t p = opoint_of(*regs, b);
        if (p == 192 || p == 208) ++blocks_with_core0;
    }
    EXPECT_EQ(blocks_with_core0, 1u);
}

TEST(K12gCpu, Generation2MovesCore0ToBlock2ForTheTriggerBus) {
    auto regs = make_regs(qv2fx_id);
    regs->set_bus_block_opoint(0, 250);  // the bus block that could take the trigger bus is busy
    regs->set_cpu_block_opoint(0, 192);
    zeptcl_ptu_ctrl_st ptu{};
    ptu.pobptm = ZCTRL_POBPTM_INSTR;
    regs->set_cpu_block_ptu_ctrl(0, &ptu);
    // Bus block 0 is busy, so point 20 takes CPU block 0. Its occupant 192 moves to block 2 and
    // keeps its instruction trace.
    EXPECT_TRUE(regs->setup_opoint(20));
    EXPECT_EQ(opoint_of(*regs, 0), 20u);
    EXPECT_EQ(opoint_of(*regs, 2), 192u);
    zeptcl_ptu_ctrl_st moved;
    regs->get_cpu_block_ptu_ctrl(2, &moved);
    EXPECT_EQ(moved.pobptm, static_cast<uint32_t>(ZCTRL_POBPTM_INSTR));
}

TEST(K12gCpu, Generation2MovesBlock0ToBlock1) {
    auto regs = make_regs(qv2fx_id);
    regs->set_bus_block_opoint(0, 250);
    regs->set_cpu_block_opoint(0, 194);
    regs->set_cpu_block_opoint(2, 192);
    // Block 2 already holds 192, so block 0's 194 moves to block 1 instead.
    EXPECT_TRUE(regs->setup_opoint(20));
    EXPECT_EQ(opoint_of(*regs, 0), 20u);
    EXPECT_EQ(opoint_of(*regs, 1), 194u);
    EXPECT_EQ(opoint_of(*regs, 2), 192u);
}

TEST(K12gCpu, Generation2TriggerBusOnAReducedModule) {
    auto regs = make_regs(qv2bx_id);
    // On qv2bx, 20 takes block 0 and 192 takes block 1. Per the assignment cases, only the reduced
    // module reads 192 there.
    EXPECT_TRUE(regs->setup_opoint(20));
    EXPECT_EQ(opoint_of(*regs, 0), 20u);
    EXPECT_TRUE(regs->setup_opoint(192));
    EXPECT_EQ(opoint_of(*regs, 1), 192u);
}

// ----- status trace and call flow ----------------------------------------------------------------

struct DcuCase {
    uint32_t device;
    // Stem of block 1's event register: EVT7 on generation 1 and EVT9 on generation 2.
    const char* evt;
    uint32_t evt_on;
    uint32_t act_on;
};

TEST(K12gCpu, StatusTrace) {
    const DcuCase cases[] = {{qv1fx_id, "EVT7", 0xFF7FFFFF, 0xC7000000},
                             {qv2fx_id, "EVT9", 0xF7FFFFFF, 0xC9000000}};
    for (const DcuCase& c : cases) {
        auto regs = make_regs(c.device);
        regs->set_cpu_block_opoint(1, 193);
        regs->set_cpu_block_dcu(1, ZCTRL_DIENC_ENABLED);
        // block_reg(1, ...) builds the TCY names. The action byte is 0xC7 on generation 1 and 0xC9
        // on generation 2.
        EXPECT_EQ(get(*regs, block_reg(1, c.evt).c_str()), c.evt_on);
        EXPECT_EQ(get(*regs, block_reg(1, "ACT0").c_str()), c.act_on);
        EXPECT_EQ(regs->get_cpu_block_dcu(1), 1u);
        regs->set_cpu_block_dcu(1, 255);
        EXPECT_EQ(regs->get_cpu_block_dcu(1), 1u);
        put(*regs, block_reg(1, "ACT0").c_str(), 0);
        // With ZEPT_TCYACT0 cleared and the event register still enabled, the pair matches no
        // encoding and reads 255.
        EXPECT_EQ(regs->get_cpu_block_dcu(1), 255u);
        regs->set_cpu_block_dcu(1, ZCTRL_DIENC_DISABLED);
        EXPECT_EQ(get(*regs, block_reg(1, c.evt).c_str()), 0u);
        EXPECT_EQ(regs->get_cpu_block_dcu(1), 0u);
    }
}

TEST(K12gCpu, CallFlowOfFunctionTrace) {
    for (uint32_t device : {qv1fx_id, qv2fx_id}) {
        SCOPED_TRACE(device);
        auto regs = make_regs(device);
        regs->set_cpu_block_opoint(0, 192);
        // Upper half 0x03AB and lower half 0x0155. The query reports them only once function trace
        // is set.
        put(*regs, "ZEPT_TCXCFT", 0x03AB0155);
        uint8_t unconditional = 9;
        uint16_t high = 0;
        uint16_t low = 0;
        // Without function trace the query returns 0 and leaves high at 0.
        EXPECT_EQ(regs->get_cpu_block_cft(0, &unconditional, &high, &low), 0);
        EXPECT_EQ(high, 0);

        zeptcl_ptu_ctrl_st ptu{};
        ptu.pobptm = ZCTRL_POBPTM_FUNC;
        regs->set_cpu_block_ptu_ctrl(0, &ptu);
        EXPECT_EQ(regs->get_cpu_block_cft(0, &unconditional, &high, &low), 1);
        EXPECT_EQ(unconditional, 0);
        EXPECT_EQ(high, 0x3AB);
        EXPECT_EQ(low, 0x155);

        // A buffer that suspends the device when full makes the event register all ones.
        const zctrl_recbuf_ctrl_st ifsd{0, 0, 0, ZCTRL_RECBUF_FIFO_IFSD, 0, 0};
        regs->set_recbuf(&ifsd);
        regs->set_cpu_block_ptu_ctrl(0, &ptu);
        // With the suspending buffer, the event register is ZEPT_TCXEVT8 on generation 2 and
        // ZEPT_TCXEVT6 on generation 1.
        EXPECT_EQ(get(*regs, device == qv2fx_id ? "ZEPT_TCXEVT8" : "ZEPT_TCXEVT6"), 0xFFFFFFFFu);
        EXPECT_EQ(regs->get_cpu_block_cft(0, &unconditional, &high, &low), 1);
        EXPECT_EQ(unconditional, 1);

        ptu.pobptm = ZCTRL_POBPTM_FLOW;
        regs->set_cpu_block_ptu_ctrl(0, &ptu);
        // Flow trace is not function trace, so the query returns 0.
        EXPECT_EQ(regs->get_cpu_block_cft(0, &unconditional, &high, &low), 0);
    }
}

TEST(K12gCpu, CallFlowFromActionBits) {
    auto regs = make_regs(qv1fx_id);
    put(*regs, "ZEPT_TCXACT6", 0x00002000);  // one bit of the call-flow pattern
    uint8_t unconditional = 9;
    uint16_t high = 0;
    uint16_t low = 0;
    EXPECT_EQ(regs->get_cpu_block_cft(0, &unconditional, &high, &low), 1);
    EXPECT_EQ(unconditional, 0);
    put(*regs, "ZEPT_TCXACT6", 0x00006000);  // both bits in one byte
    EXPECT_EQ(regs->get_cpu_block_cft(0, &unconditional, &high, &low), 1);
    // Both bits of the pattern in the same byte make the query report unconditional call flow.
    EXPECT_EQ(unconditional, 1);
    put(*regs, "ZEPT_TCXACT5", 1);
    // Setting ZEPT_TCXACT5 to 1 makes the query return 0 despite the pattern bits.
    EXPECT_EQ(regs->get_cpu_block_cft(0, &unconditional, &high, &low), 0);
}

TEST(K12gCpu, ContextSaveAreaIsNotSupported) {
    auto regs = make_regs(qv2fx_id);
    zctrl_addr_range_st in = range(2, 1, 2);
    regs->set_cpu_block_dtu_exclude_csa(192, &in);
    zctrl_addr_range_st out = range(7, 7, 7);
    // The getter writes a zero range over the 7s, and the range written before is not read back.
    regs->get_cpu_block_dtu_exclude_csa(192, &out);
    EXPECT_EQ(out.ctrl, 0u);
    EXPECT_EQ(out.start, 0u);
    EXPECT_EQ(out.end, 0u);
}

}  // namespace
}  // namespace zept::test
