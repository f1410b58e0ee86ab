// Generation-3 class: data observation of a CPU block's trace core and of the SPB point (ranges,
// state, bus master, access mode) and the data trigger with its descriptor.
#include <gtest/gtest.h>

#include <string>

#include "config_model/texts/comparison_expr.h"
#include "test_k3g_support.h"

namespace zept::k3gtest {
namespace {

// An object whose block observes the point (read back once, so the block's core flag is fresh).
std::unique_ptr<CZeptConfigRegsK3g> observing(uint32_t device, uint32_t block, uint32_t opoint) {
    // Every data test starts here, so that a block which refuses the point fails at once on the
    // expectation below, instead of showing up later as wrong register values in the test that
    // uses it.
    auto object = make(device);
    object->set_cpu_block_opoint(block, opoint);
    uint32_t o = 0;
    object->get_cpu_block_opoint(block, &o);
    EXPECT_EQ(o, opoint);
    return object;
}

// The record is pre-filled with 0xA5 bytes, so any field the getter leaves unwritten differs from
// what fresh_dtu builds, and the comparison catches it rather than passing on leftover zeros.
zeptcl_dtu_ctrl_st read_block(CZeptConfigRegs& object, uint32_t block) {
    zeptcl_dtu_ctrl_st out;
    std::memset(&out, 0xA5, sizeof out);
    object.get_cpu_block_dtu_ctrl(block, &out);
    return out;
}

TEST(K3gData, DisabledObservationClearsTheDefaultMarkOfTheMasks) {
    // EABND1 is planted with 0x1000 before the set call, so it can show that even a fully disabled
    // request rewrites the address windows instead of skipping them.
    auto object = observing(qv3gx_id, 0, 192);
    set(*object, "ZEPT4P_TCXEABND1", 0x1000);
    zeptcl_dtu_ctrl_st in = fresh_dtu();
    object->set_cpu_block_dtu_ctrl(0, &in);
    // EVT6: no condition anywhere, the bus-master field 0 for a block that traces no data.
    EXPECT_EQ(reg(*object, "ZEPT4P_TCXEVT6"), 0xFFCFFFFFu);
    // With no range requested, no window is left: the planted EABND1 returns to 0, and window 0
    // spans bound 0 with range 0xFFFFFFFF, the whole 32-bit space.
    EXPECT_EQ(reg(*object, "ZEPT4P_TCXEABND1"), 0u);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCXEARNG0"), 0xFFFFFFFFu);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCXACBND0"), 0u);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCXACRNG0"), 0u);
    // The bus-master mask keeps only its bit 31, the others lose it.
    EXPECT_EQ(reg(*object, "ZEPT4P_TCXACMSK0"), 0u);
    for (int k = 1; k < 4; ++k) {
        // std::to_string builds the names ZEPT4P_TCXACMSK1 to 3, and the index streamed after the
        // expectation shows which mask differed.
        EXPECT_EQ(reg(*object, "ZEPT4P_TCXACMSK" + std::to_string(k)), 0x00777FFFu) << k;
    }
    // Point 192 reports 19 here because the block's data control has been written, even though
    // everything in it is disabled; K3gDevice.OpointParameterTellsWhetherDataObservationIsSet
    // shows 0 while ACMSK0 still holds its default.
    EXPECT_EQ(object->get_opoint_param(192), 19);
    // The getter has to rebuild the same disabled request from the registers just checked, so for
    // the fresh record writing and reading are inverse.
    expect_same_dtu(read_block(*object, 0), in);
}

TEST(K3gData, ReadingABlockOutOfRangeGivesTheZeroedFreshRecord) {
    // Block 4 is past the blocks of this device. The getter must still overwrite the whole 0xA5
    // filler with the fresh pattern: all zero except busma_sub -1 and both qualifiers 255, the
    // values the BusMasters rows use for any channel and no qualifier.
    auto object = make(qv3dx_id);
    zeptcl_dtu_ctrl_st fresh;
    std::memset(&fresh, 0, sizeof fresh);
    fresh.tq.busma_sub = -1;
    fresh.tq.busma_qual1 = 255;
    fresh.tq.busma_qual2 = 255;
    zeptcl_dtu_ctrl_st out;
    std::memset(&out, 0xA5, sizeof out);
    object->get_cpu_block_dtu_ctrl(4, &out);
    EXPECT_EQ(std::memcmp(&out, &fresh, sizeof fresh), 0);  // padding included
}

TEST(K3gData, RangesAndStateOfABlock) {
    auto object = observing(qv3dx_id, 1, 193);
    zeptcl_dtu_ctrl_st in = fresh_dtu();
    in.tq.obdtm = ZCTRL_OBDTM_ADRW;
    in.tq.statecdtn = ZCTRL_STATECDTN_OO;
    in.tq.rqdop = ZCTRL_RQDOP_IN;
    in.tq.ar_data[0] = {ZCTRL_RANGE_IN, 0x70000000, 0x7000FFFF};
    in.tq.ar_data[1] = {ZCTRL_RANGE_IN, 0x90000000, 0x900000FF};
    object->set_cpu_block_dtu_ctrl(1, &in);
    // The two in-windows come out as the three gaps around them, each written as a bound and a
    // range of last minus first. 0 to 0x6FFFFFFF gives bound 0 and range 0x6FFFFFFF; 0x70010000 to
    // 0x8FFFFFFF gives 0x70010000 and 0x1FFEFFFF; 0x90000100 to 0xFFFFFFFF gives 0x90000100 and
    // 0x6FFFFEFF.
    EXPECT_EQ(reg(*object, "ZEPT4P_TCYEABND0"), 0u);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCYEARNG0"), 0x6FFFFFFFu);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCYEABND1"), 0x70010000u);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCYEARNG1"), 0x1FFEFFFFu);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCYEABND2"), 0x90000100u);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCYEARNG2"), 0x6FFFFEFFu);
    // Windows 0-2 used (fields 6-8 = 1), state inactive (field 14 = 1).
    EXPECT_EQ(reg(*object, "ZEPT4P_TCYEVT6"), 0xDFFD5FFFu);
    // A core block qualifies reads and writes in the access registers.
    EXPECT_EQ(reg(*object, "ZEPT4P_TCYACMSK0"), 0x6000u);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCYACBND0"), 0x2000u);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCYACRNG0"), 0x4000u);
    // The read-back must give back both windows, the state condition and rqdop IN exactly as
    // requested, so the gap form above has to be reversible.
    expect_same_dtu(read_block(*object, 1), in);
}

TEST(K3gData, BusMasters) {
    // Each row sets one bus-master selection on block 0 and lists the expected ACMSK0, ACBND0 and
    // ACRNG0 words, the EVT6 field and the read-back. read_busma, read_dtubmq and read_sub differ
    // from the request only where the register form cannot hold it.
    struct Case {
        const char* label;
        uint32_t opoint;  // block 0 observes it (192 sets the core flag)
        uint32_t obdtm, dtubmq, busma;
        int16_t sub;
        uint8_t qual1, qual2;
        uint32_t msk, bnd, rng, field;  // ACMSK0, ACBND0, ACRNG0, EVT6 field 10
        uint32_t read_busma, read_dtubmq;
        int16_t read_sub;
    };
    // The shifts in the ACBND0 column place the master number at bit 1, a sub-channel at bit 6 and
    // the two qualifiers at bits 16 and 20. The EVT6 field is 1 in exactly the rows with dtubmq 2
    // and 2 in all others. A CAN master reads back as COMPLEX, and an unknown one reads back as
    // master 0 with ACRNG0 0x40.
    const Case cases[] = {
        {"DMA1 channel 5", 168, ZCTRL_OBDTM_A__W, 1, ZCTRL_BUSMA_DMA1, 5, 255, 255, 0x3FFE,
         (9 << 1) | (5 << 6) | 0x2000, 0, 2, ZCTRL_BUSMA_DMA1, 1, 5},
        {"DMA0 any channel", 168, ZCTRL_OBDTM_A_R, 1, ZCTRL_BUSMA_DMA0, -1, 255, 255, 0x403E,
         (8 << 1) | 0x4000, 0, 2, ZCTRL_BUSMA_DMA0, 1, -1},
        {"CPU2 program side, excluded", 168, ZCTRL_OBDTM_A_RW, 2, ZCTRL_BUSMA_CPU2, 3, 255, 255,
         0x1FFE, (2 << 1) | (4 << 6), 0, 1, ZCTRL_BUSMA_CPU2, 2, 3},
        {"CPU0 any path", 192, ZCTRL_OBDTM_A_RW, 1, ZCTRL_BUSMA_CPU0, -1, 255, 255, 0x603E, 0x2000,
         0x4000, 2, ZCTRL_BUSMA_CPU0, 1, -1},
        {"every core, safe path", 168, ZCTRL_OBDTM_ADRW, 1, ZCTRL_BUSMA_CPU_C0, 2, 255, 255, 0x1FFE,
         1 << 6, 12, 2, ZCTRL_BUSMA_CPU_C0, 1, 2},
        {"CPUCS", 168, ZCTRL_OBDTM_ADRW, 1, ZCTRL_BUSMA_CPUCS, 1, 255, 255, 0x1FFE, 6 << 1, 0, 2,
         ZCTRL_BUSMA_CPUCS, 1, 1},
        {"second GETH", 168, ZCTRL_OBDTM_ADRW, 1, ZCTRL_BUSMA_GETH1, -1, 255, 255, 0x1FFE,
         (13 << 1) | (1 << 6), 0, 2, ZCTRL_BUSMA_GETH1, 1, -1},
        {"first PCIE", 168, ZCTRL_OBDTM_ADRW, 1, ZCTRL_BUSMA_PCIE0, -1, 255, 255, 0x1FFE, 29 << 1,
         0, 2, ZCTRL_BUSMA_PCIE0, 1, -1},
        {"TRIF", 168, ZCTRL_OBDTM_ADRW, 1, ZCTRL_BUSMA_TRIF, -1, 255, 255, 0x3E, 30 << 1, 0, 2,
         ZCTRL_BUSMA_TRIF, 1, -1},
        {"CAN is written but not told apart", 168, ZCTRL_OBDTM_ADRW, 1, ZCTRL_BUSMA_MCXCAN0, -1,
         255, 255, 0x3E, 28 << 1, 0, 2, ZCTRL_BUSMA_COMPLEX, 1, -1},
        {"unknown master matches none", 168, ZCTRL_OBDTM_ADRW, 1, ZCTRL_BUSMA_CIF, -1, 255, 255,
         0x3E, 0, 0x40, 2, 0, 1, -1},
        {"qualifier alone", 168, ZCTRL_OBDTM_A__W, 0, 0, -1, 5, 255, 0x72000, (5 << 16) | 0x2000, 0,
         2, 0, 0, -1},
        {"both qualifiers and a master", 168, ZCTRL_OBDTM_ADRW, 2, ZCTRL_BUSMA_RDMA, -1, 1, 7,
         0x77003E, (1 << 16) | (7 << 20) | (10 << 1), 0, 1, ZCTRL_BUSMA_RDMA, 2, -1},
    };
    // Each row gets a new object from observing, so no row's registers can leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto object = observing(qv3gx_id, 0, c.opoint);
        zeptcl_dtu_ctrl_st in = fresh_dtu();
        in.tq.obdtm = c.obdtm;
        in.tq.dtubmq = c.dtubmq;
        in.tq.busma = c.busma;
        in.tq.busma_sub = c.sub;
        in.tq.busma_qual1 = c.qual1;
        in.tq.busma_qual2 = c.qual2;
        object->set_cpu_block_dtu_ctrl(0, &in);
        EXPECT_EQ(reg(*object, "ZEPT4P_TCXACMSK0"), c.msk);
        EXPECT_EQ(reg(*object, "ZEPT4P_TCXACBND0"), c.bnd);
        EXPECT_EQ(reg(*object, "ZEPT4P_TCXACRNG0"), c.rng);
        // Shifting by 20 and masking with 3 takes the two-bit field at bits 20 and 21 of EVT6.
        // That is the field the disabled case saw cleared in 0xFFCFFFFF.
        EXPECT_EQ((reg(*object, "ZEPT4P_TCXEVT6") >> 20) & 3, c.field);
        const zeptcl_dtu_ctrl_st out = read_block(*object, 0);
        EXPECT_EQ(out.tq.busma, c.read_busma);
        EXPECT_EQ(out.tq.dtubmq, c.read_dtubmq);
        EXPECT_EQ(out.tq.busma_sub, c.read_sub);
        // The qualifiers and the access mode must round-trip unchanged in every row, even in the
        // rows where the master itself is lost.
        EXPECT_EQ(out.tq.busma_qual1, c.qual1);
        EXPECT_EQ(out.tq.busma_qual2, c.qual2);
        EXPECT_EQ(out.tq.obdtm, c.obdtm);
    }
}

TEST(K3gData, AccessModes) {
    // wd, wa, rd and ra are the expected ACT2 to ACT5 words. read_flag is bit 17 of MUXTCRC, and
    // in the table below only the ADR row sets it.
    struct Case {
        uint32_t obdtm, rqdop;
        uint32_t wd, wa, rd, ra;
        bool read_flag;
        uint32_t read_obdtm, read_rqdop;
    };
    // Each letter of the mode turns on one action word with 0xC6: A__W gives only ACT3 (wa), A_R
    // only ACT5 (ra), and AD_W gives ACT2 and ACT3. The PQ rqdop values add 0xC80000 to the
    // address words. The unknown rqdop 3 clears all four words and reads back as DISABLED.
    const Case cases[] = {
        {ZCTRL_OBDTM_A__W, 0, 0, 0xC6, 0, 0, false, ZCTRL_OBDTM_A__W, 0},
        {ZCTRL_OBDTM_A_R, 0, 0, 0, 0, 0xC6, false, ZCTRL_OBDTM_A_R, 0},
        {ZCTRL_OBDTM_A_RW, 0, 0, 0xC6, 0, 0xC6, false, ZCTRL_OBDTM_A_RW, 0},
        {ZCTRL_OBDTM_AD_W, 0, 0xC6, 0xC6, 0, 0, false, ZCTRL_OBDTM_AD_W, 0},
        {ZCTRL_OBDTM_ADR, 0, 0, 0, 0xC6, 0xC6, true, ZCTRL_OBDTM_ADR, 0},
        {ZCTRL_OBDTM_ADRW, 0, 0xC6, 0xC6, 0xC6, 0xC6, false, ZCTRL_OBDTM_ADRW, 0},
        {ZCTRL_OBDTM_ADRW, ZCTRL_RQDOP_IN, 0xC6, 0xC6, 0xC6, 0xC6, false, ZCTRL_OBDTM_ADRW,
         ZCTRL_RQDOP_IN},
        {ZCTRL_OBDTM_ADRW, ZCTRL_RQDOP_OO, 0xC6, 0xC6, 0xC6, 0xC6, false, ZCTRL_OBDTM_ADRW,
         ZCTRL_RQDOP_OO},
        {ZCTRL_OBDTM_A_RW, ZCTRL_RQDOP_PQ_ONLY, 0, 0xC80000, 0, 0xC80000, false, ZCTRL_OBDTM_A_RW,
         ZCTRL_RQDOP_PQ_ONLY},
        {ZCTRL_OBDTM_A__W, ZCTRL_RQDOP_PQ_OR_IN, 0, 0xC800C6, 0, 0, false, ZCTRL_OBDTM_A__W,
         ZCTRL_RQDOP_PQ_OR_IN},
        {ZCTRL_OBDTM_A__W, ZCTRL_RQDOP_PQ_OR_OO, 0, 0xC800C6, 0, 0, false, ZCTRL_OBDTM_A__W,
         ZCTRL_RQDOP_PQ_OR_OO},
        {ZCTRL_OBDTM_A__W, 3, 0, 0, 0, 0, false, ZCTRL_OBDTM_DISABLED, 0},  // no such rqdop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.obdtm) + "/" + std::to_string(c.rqdop));
        auto object = observing(qv3dx_id, 1, 193);
        zeptcl_dtu_ctrl_st in = fresh_dtu();
        in.tq.obdtm = c.obdtm;
        in.tq.rqdop = c.rqdop;
        // A window is set only for the rqdop values that refer to one, as an in-range for IN and
        // an out-of-range for OO. PQ_ONLY and rqdop 0 run without any window.
        if (c.rqdop == ZCTRL_RQDOP_IN || c.rqdop == ZCTRL_RQDOP_PQ_OR_IN) {
            in.tq.ar_data[0] = {ZCTRL_RANGE_IN, 0x1000, 0x1FFF};
        }
        if (c.rqdop == ZCTRL_RQDOP_OO || c.rqdop == ZCTRL_RQDOP_PQ_OR_OO) {
            in.tq.ar_data[0] = {ZCTRL_RANGE_OO, 0x1000, 0x1FFF};
        }
        object->set_cpu_block_dtu_ctrl(1, &in);
        EXPECT_EQ(reg(*object, "ZEPT4P_TCYACT2"), c.wd);
        EXPECT_EQ(reg(*object, "ZEPT4P_TCYACT3"), c.wa);
        EXPECT_EQ(reg(*object, "ZEPT4P_TCYACT4"), c.rd);
        EXPECT_EQ(reg(*object, "ZEPT4P_TCYACT5"), c.ra);
        const uint32_t crc = reg(*object, "ZEPT4P_MUXTCRC");
        // Bit 23 of MUXTCRC has to be set after every request, including the one with an unknown
        // rqdop.
        EXPECT_EQ((crc >> 17) & 1, c.read_flag ? 1u : 0u);
        EXPECT_EQ((crc >> 23) & 1, 1u);
        const zeptcl_dtu_ctrl_st out = read_block(*object, 1);
        EXPECT_EQ(out.tq.obdtm, c.read_obdtm);
        EXPECT_EQ(out.tq.rqdop, c.read_rqdop);
    }
}

TEST(K3gData, ActionRegistersOutsideTheTableReadAsComplex) {
    // After the ADRW request all four action words hold 0xC6, so each change made below moves them
    // away from a row of the mode table.
    auto object = observing(qv3dx_id, 1, 193);
    zeptcl_dtu_ctrl_st in = fresh_dtu();
    in.tq.obdtm = ZCTRL_OBDTM_ADRW;
    object->set_cpu_block_dtu_ctrl(1, &in);
    set(*object, "ZEPT4P_TCYACT2", 0x12);
    zeptcl_dtu_ctrl_st out = read_block(*object, 1);
    // 0x12 in ACT2 matches no table entry, so both obdtm and rqdop are reported as COMPLEX and not
    // as the nearest mode.
    EXPECT_EQ(out.tq.obdtm, ZCTRL_OBDTM_COMPLEX);
    EXPECT_EQ(out.tq.rqdop, ZCTRL_RQDOP_COMPLEX);
    set(*object, "ZEPT4P_TCYACT2", 0);  // WA RD RA is no mode of the table
    out = read_block(*object, 1);
    EXPECT_EQ(out.tq.obdtm, ZCTRL_OBDTM_COMPLEX);
    // A complex request leaves the action registers alone.
    in.tq.obdtm = ZCTRL_OBDTM_COMPLEX;
    object->set_cpu_block_dtu_ctrl(1, &in);
    // ACT3 still holds the 0xC6 from the ADRW request, which shows the COMPLEX request did not
    // touch the action words.
    EXPECT_EQ(reg(*object, "ZEPT4P_TCYACT3"), 0xC6u);
}

TEST(K3gData, AddressTriggerOfABlock) {
    auto object = observing(qv3gx_id, 2, 194);
    zeptcl_dtu_ctrl_st in = fresh_dtu();
    in.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
    in.trig.ar = {ZCTRL_RANGE_IN, 0x70000000, 0x700000FF};
    in.trig.acctp = ZCTRL_ACCTP_WRITE;
    object->set_cpu_block_dtu_ctrl(2, &in);
    // Unlike the observation windows, the trigger window is written directly in window 5 as bound
    // = start and range = end minus start: 0x70000000 and 0xFF.
    EXPECT_EQ(reg(*object, "ZEPT4P_TCZEVT4"), 0xFFBEFFFFu);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCZEABND5"), 0x70000000u);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCZEARNG5"), 0xFFu);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCZACT18"), 0xC4u);
    // Write access gives 0x2000 in both mask and bound with range 0, the same write bit that the
    // write-only BusMasters rows carry in ACBND0.
    EXPECT_EQ(reg(*object, "ZEPT4P_TCZACMSK1"), 0x2000u);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCZACBND1"), 0x2000u);
    EXPECT_EQ(reg(*object, "ZEPT4P_TCZACRNG1"), 0u);
    expect_same_trig(read_block(*object, 2).trig, in.trig);
    const TriggerInfo* ti = object->get_trigger_info(194, 7);
    ASSERT_NE(ti, nullptr);
    EXPECT_STREQ(ti->name, "Trig CPU Data");
    // The trigger text uses Aw for a write access; the read cases below use Ar.
    EXPECT_STREQ(ti->text, "0x70000000 <= Aw <= 0x700000FF");
    EXPECT_EQ(ti->opoint, 194u);
    EXPECT_EQ(ti->index, 7u);
}

TEST(K3gData, TriggerActionsOfABlock) {
    struct Case {
        uint32_t tgact;
        uint32_t act18, act19_byte1, act23_byte1;
        const char* name;
        uint32_t rec;
    };
    // ACT18 gets 0xC4 for every action that needs a trigger, ACT19 byte 1 only for TRACE_REC and
    // ACT23 byte 1 for the two time-stamp actions. Only the actions that set ACT18 carry a name,
    // and only TRACE_REC marks rec_trigger.
    const Case cases[] = {
        {ZCTRL_TGACT_DISABLED, 0, 0, 0, nullptr, 0},
        {ZCTRL_TGACT_TRACE_REC, 0xC4, 0xC4, 0, "Trig CPU Data", 1},
        {ZCTRL_TGACT_WATCHPOINT, 0xC4, 0, 0, "Trig CPU Data", 0},
        {ZCTRL_TGACT_WP_WITH_TS, 0xC4, 0, 0xC4, "Trig CPU Data", 0},
        {ZCTRL_TGACT_TIMESTAMP, 0, 0, 0xC4, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tgact);
        auto object = observing(qv3dx_id, 0, 192);
        zeptcl_dtu_ctrl_st in = fresh_dtu();
        in.trig.tgact = c.tgact;
        in.trig.statecdtn = ZCTRL_STATECDTN_IN;
        in.trig.ip_trig_condition = ZCTRL_RANGE_IN;
        in.trig.ar = {ZCTRL_RANGE_OO, 0x70000000, 0x70000000};
        in.trig.acctp = ZCTRL_ACCTP_READ;
        // The disabled row sends the fresh trigger part, so the read-back comparison below expects
        // that part and not the conditions set above.
        if (c.tgact == ZCTRL_TGACT_DISABLED) in.trig = fresh_dtu().trig;
        object->set_cpu_block_dtu_ctrl(0, &in);
        EXPECT_EQ(reg(*object, "ZEPT4P_TCXACT18"), c.act18);
        EXPECT_EQ((reg(*object, "ZEPT4P_TCXACT19") >> 8) & 0xFF, c.act19_byte1);
        EXPECT_EQ((reg(*object, "ZEPT4P_TCXACT23") >> 8) & 0xFF, c.act23_byte1);
        expect_same_trig(read_block(*object, 0).trig, in.trig);
        const TriggerInfo* ti = object->get_trigger_info(192, 7);
        ASSERT_NE(ti, nullptr);
        // For rows without a name, the info entry at point 192 and index 7 still exists; only its
        // name pointer is null.
        if (c.name == nullptr) {
            EXPECT_EQ(ti->name, nullptr);
        } else {
            EXPECT_STREQ(ti->name, c.name);
            // With an out-of window of a single address, the text reduces to Ar != 0x70000000,
            // joined with the state and IP conditions set above.
            EXPECT_STREQ(ti->text, "TASK && IP && (Ar != 0x70000000)");
            EXPECT_EQ(ti->rec_trigger, c.rec);
        }
    }
}

TEST(K3gData, ComplexTriggerChangesNothing) {
    auto object = observing(qv3dx_id, 0, 192);
    zeptcl_dtu_ctrl_st in = fresh_dtu();
    in.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
    in.trig.ar = {ZCTRL_RANGE_IN, 0x10, 0x20};
    object->set_cpu_block_dtu_ctrl(0, &in);
    // EVT4 and window 5 are captured from a plain watchpoint on 0x10 to 0x20, so each later
    // request can be checked for leaving them as they are.
    const uint32_t evt4 = reg(*object, "ZEPT4P_TCXEVT4");
    // Each tgact in this list, here only 255, must leave EVT4 and the window bound at 0x10
    // although a new range is requested.
    for (uint32_t tgact : {255u}) {
        in.trig.tgact = tgact;
        in.trig.ar = {ZCTRL_RANGE_IN, 0x30, 0x40};
        object->set_cpu_block_dtu_ctrl(0, &in);
        EXPECT_EQ(reg(*object, "ZEPT4P_TCXEVT4"), evt4);
        EXPECT_EQ(reg(*object, "ZEPT4P_TCXEABND5"), 0x10u);
    }
    in.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
    in.trig.acctp = ZCTRL_ACCTP_COMPLEX;
    object->set_cpu_block_dtu_ctrl(0, &in);
    // A COMPLEX access type blocks the whole trigger write just as a COMPLEX action does, so the
    // window still holds 0x10.
    EXPECT_EQ(reg(*object, "ZEPT4P_TCXEABND5"), 0x10u);
    set(*object, "ZEPT4P_TCXACT18", 0x99);
    // 0x99 in ACT18 is no value of the action table, so the getter reports COMPLEX.
    EXPECT_EQ(read_block(*object, 0).trig.tgact, ZCTRL_TGACT_COMPLEX);
}

TEST(K3gData, DataComparisons) {
    struct Case {
        const char* label;
        zctrl_data_range_st dr;
        uint32_t wdbnd, wdrng, wdmsk, wdsgn, wdhbnd, wdhrng, wdhmsk;
        uint32_t read_decimal;
        uint8_t read_sign;
    };
    // clang-format off
    const Case cases[] = {
        {"signed byte, decimal", {ZCTRL_RANGE_IN, 1, 7, 5, 10, 0xFF}, 5, 5, 0xFF, 7, 0, 0, 0, 1, 7},
        {"decimal unsigned stores 63", {ZCTRL_RANGE_OO, 1, 0, 5, 10, 0xFF}, 5, 5, 0xFF, 63, 0, 0, 0,
         1, 0},
        {"hexadecimal", {ZCTRL_RANGE_IN, 0, 0, 0x100, 0x100, 0xFFFF}, 0x100, 0, 0xFFFF, 0, 0, 0, 0,
         0, 0},
        // -10 .. 5 as masked bytes: the width is taken over the sign-extended bounds.
        {"signed byte across zero", {ZCTRL_RANGE_IN, 1, 7, 0xF6, 0x05, 0xFF}, 0xF6, 15, 0xFF, 7, 0,
         0, 0, 1, 7},
        {"64 bits", {ZCTRL_RANGE_IN, 0, 0, 0x100000000ull, 0x1000000FFull, ~0ull}, 0, 0xFF,
         0xFFFFFFFF, 0, 1, 0, 0xFFFFFFFF, 0, 0},
        {"signed word, sign 31", {ZCTRL_RANGE_IN, 1, 31, 1, 2, 0xFFFFFFFF}, 1, 1, 0xFFFFFFFF, 31, 0,
         0, 0, 1, 31},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto object = observing(qv3dx_id, 0, 192);
        zeptcl_dtu_ctrl_st in = fresh_dtu();
        in.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
        // A four-byte read window gives the data comparison an access to apply to; only the WD
        // words and the read-back of dr are checked.
        in.trig.ar = {ZCTRL_RANGE_IN, 0x70000000, 0x70000003};
        in.trig.dr = c.dr;
        object->set_cpu_block_dtu_ctrl(0, &in);
        EXPECT_EQ(reg(*object, "ZEPT4P_TCXWDBND0"), c.wdbnd);
        EXPECT_EQ(reg(*object, "ZEPT4P_TCXWDRNG0"), c.wdrng);
        EXPECT_EQ(reg(*object, "ZEPT4P_TCXWDMSK0"), c.wdmsk);
        EXPECT_EQ(reg(*object, "ZEPT4P_TCXWDSGN0"), c.wdsgn);
        EXPECT_EQ(reg(*object, "ZEPT4P_TCXWDHBND0"), c.wdhbnd);
        EXPECT_EQ(reg(*object, "ZEPT4P_TCXWDHRNG0"), c.wdhrng);
        EXPECT_EQ(reg(*object, "ZEPT4P_TCXWDHMSK0"), c.wdhmsk);
        const zeptcl_dtu_ctrl_st out = read_block(*object, 0);
        EXPECT_EQ(out.trig.dr.ctrl, c.dr.ctrl);
        EXPECT_EQ(out.trig.dr.start, c.dr.start);
        EXPECT_EQ(out.trig.dr.end, c.dr.end);
        EXPECT_EQ(out.trig.dr.mask, c.dr.mask);
        EXPECT_EQ(out.trig.dr.decimal, c.read_decimal);
        // decimal and sign_bit are checked against their own columns, because a decimal unsigned
        // range is stored as sign 63 and must come back as sign 0.
        EXPECT_EQ(out.trig.dr.sign_bit, c.read_sign);
    }
}

TEST(K3gData, TriggerBusBlockDescribesItsComparisonAsAValueRange) {
    auto object = observing(qv3gx_id, 4, 20);
    zeptcl_dtu_ctrl_st in = fresh_dtu();
    in.trig.tgact = ZCTRL_TGACT_TRACE_REC;
    in.trig.ar = {ZCTRL_RANGE_IN, 0, 0};
    in.trig.dr = {ZCTRL_RANGE_IN, 0, 0, 0x100, 0x100, 0xFFFF};
    object->set_cpu_block_dtu_ctrl(4, &in);
    // Block 4 on this device writes its action word into the TCX registers of the ZEPT2P module,
    // not of ZEPT4P.
    EXPECT_EQ(reg(*object, "ZEPT2P_TCXACT18"), 0xC4u);
    zeptcl_dtu_ctrl_st out;
    // out is not pre-filled here; only the action is checked, so a filled tgact is enough.
    object->get_cpu_block_dtu_ctrl(4, &out);
    EXPECT_EQ(out.trig.tgact, ZCTRL_TGACT_TRACE_REC);
    const TriggerInfo* ti = object->get_trigger_info(20, 7);
    ASSERT_NE(ti, nullptr);
    EXPECT_STREQ(ti->name, "Trig OTGB");
    char expected[128];
    format_data_range(expected, sizeof expected, 32, in.trig.dr, 127, 127);
    // The text must equal what format_data_range produces for the same range, so the trigger
    // description and that formatter have to stay in agreement.
    EXPECT_STREQ(ti->text, expected);
    EXPECT_EQ(ti->rec_trigger, 1u);
}

zeptcl_dtu_ctrl_st spb_request() {
    // rqdop is left at its fresh value; the SPB getter reports ZCTRL_RQDOP_IN for this record
    // because a window is set.
    zeptcl_dtu_ctrl_st in = fresh_dtu();
    in.tq.obdtm = ZCTRL_OBDTM_ADRW;
    in.tq.dtubmq = ZCTRL_DTUBMQ_ONLY;
    in.tq.busma = ZCTRL_BUSMA_CPU0;
    in.tq.busma_sub = ZCTRL_BMSUB_CPU_DMI;
    in.tq.ar_data[0] = {ZCTRL_RANGE_IN, 0xF0000000, 0xF00000FF};
    in.trig.tgact = ZCTRL_TGACT_TRACE_REC;
    in.trig.ar = {ZCTRL_RANGE_IN, 0xF0001000, 0xF0001003};
    in.trig.dr = {ZCTRL_RANGE_IN, 1, 7, 5, 10, 0xFF};
    in.trig.acctp = ZCTRL_ACCTP_READ;
    return in;
}

TEST(K3gData, SpbObservationOfTheFxAStep) {
    auto object = make(qv3fx_a_step1_id);
    const zeptcl_dtu_ctrl_st in = spb_request();
    object->set_spb_dtu_ctrl(&in);
    struct Expect {
        const char* name;
        uint32_t value;
    };
    // clang-format off
    const Expect regs[] = {
        {"ZEPT2P_SPBEVT0", 0xFFFEFFD5},  {"ZEPT2P_SPBEABND0", 0},
        {"ZEPT2P_SPBEARNG0", 0xEFFFFFFF}, {"ZEPT2P_SPBEABND1", 0xF0000100},
        {"ZEPT2P_SPBEARNG1", 0x0FFFFEFF}, {"ZEPT2P_SPBEABND2", 0xF0000100},
        {"ZEPT2P_SPBEARNG2", 0x0FFFFEFF}, {"ZEPT2P_SPBACMSK0", 0x1FFE},
        {"ZEPT2P_SPBACBND0", 0},         {"ZEPT2P_SPBACRNG0", 0},
        {"ZEPT2P_SPBACT2", 192},         {"ZEPT2P_SPBACT3", 192},
        {"ZEPT2P_SPBACT4", 192},         {"ZEPT2P_SPBACT5", 192},
        {"ZEPT2P_SPBEVT1", 0xFFFBFBBF},  {"ZEPT2P_SPBEABND3", 0xF0001000},
        {"ZEPT2P_SPBEARNG3", 3},         {"ZEPT2P_SPBWDBND1", 5},
        {"ZEPT2P_SPBWDRNG1", 5},         {"ZEPT2P_SPBWDMSK1", 0xFF},
        {"ZEPT2P_SPBWDSGN1", 7},         {"ZEPT2P_SPBACMSK1", 0x4000},
        {"ZEPT2P_SPBACBND1", 0x2000},    {"ZEPT2P_SPBACRNG1", 0x4000},
        {"ZEPT2P_SPBACT7", 0xC1},        {"ZEPT2P_SPBACT10", 0xC1},
        {"ZEPT2P_SPBACT14", 0},          {"ZEPT2P_SPBACMSK2", 0x00777FFF},
        {"ZEPT2P_SPBACMSK3", 0x00777FFF}, {"ZEPT4P_SPBACMSK0", 0x80777FFF},
    };
    // clang-format on
    for (const Expect& e : regs) EXPECT_EQ(reg(*object, e.name), e.value) << e.name;

    zeptcl_dtu_ctrl_st out;
    std::memset(&out, 0xA5, sizeof out);
    object->get_spb_dtu_ctrl(&out);
    zeptcl_dtu_ctrl_st expected = in;
    expected.tq.rqdop = ZCTRL_RQDOP_IN;
    expect_same_dtu(out, expected);
    const TriggerInfo* ti = object->get_trigger_info(176, 1);
    ASSERT_NE(ti, nullptr);
    EXPECT_STREQ(ti->name, "Trig SPB Data");
    EXPECT_EQ(ti->rec_trigger, 1u);
    EXPECT_EQ(ti->opoint, 176u);
    // rfind with position 0 checks only that the text starts with the address part; the data
    // comparison that follows is not pinned down here.
    EXPECT_EQ(std::string(ti->text).rfind("(0xF0001000 <= Ar <= 0xF0001003) && (", 0), 0u)
        << ti->text;
    EXPECT_EQ(object->get_opoint_param(176), 19);
    const uint32_t* active = nullptr;
    // Point 176 must be the only active point, so setting SPB observation must not activate any
    // block point.
    ASSERT_EQ(object->get_active_opoints(&active), 1u);
    EXPECT_EQ(active[0], 176u);
}

TEST(K3gData, SpbComparisonKeepsOnlySignBitsBelowSixteen) {
    auto object = make(qv3fx_a_step1_id);
    zeptcl_dtu_ctrl_st in = spb_request();
    in.trig.dr = {ZCTRL_RANGE_IN, 1, 31, 5, 10, 0xFFFFFFFF};
    object->set_spb_dtu_ctrl(&in);
    // Sign 31 is written to WDSGN1 as given, yet the getter reads it back as an unsigned decimal
    // range with sign_bit 0.
    EXPECT_EQ(reg(*object, "ZEPT2P_SPBWDSGN1"), 31u);
    zeptcl_dtu_ctrl_st out;
    object->get_spb_dtu_ctrl(&out);
    EXPECT_EQ(out.trig.dr.decimal, 1u);
    EXPECT_EQ(out.trig.dr.sign_bit, 0);
}

TEST(K3gData, SpbTriggerActions) {
    struct Case {
        uint32_t tgact, act7, act10, act14;
    };
    // The SPB uses ACT7, ACT10 and ACT14 the way a block uses ACT18, ACT19 and ACT23, with 0xC1 in
    // place of 0xC4. For ACT14 the value sits in byte 1 (0xC100).
    const Case cases[] = {{ZCTRL_TGACT_TRACE_REC, 0xC1, 0xC1, 0},
                          {ZCTRL_TGACT_WATCHPOINT, 0xC1, 0, 0},
                          {ZCTRL_TGACT_WP_WITH_TS, 0xC1, 0, 0xC100},
                          {ZCTRL_TGACT_TIMESTAMP, 0, 0, 0xC100}};
    for (const Case& c : cases) {
        auto object = make(qv3fx_a_step1_id);
        zeptcl_dtu_ctrl_st in = spb_request();
        in.trig.tgact = c.tgact;
        object->set_spb_dtu_ctrl(&in);
        EXPECT_EQ(reg(*object, "ZEPT2P_SPBACT7"), c.act7) << c.tgact;
        EXPECT_EQ(reg(*object, "ZEPT2P_SPBACT10"), c.act10) << c.tgact;
        EXPECT_EQ(reg(*object, "ZEPT2P_SPBACT14"), c.act14) << c.tgact;
        zeptcl_dtu_ctrl_st out;
        object->get_spb_dtu_ctrl(&out);
        EXPECT_EQ(out.trig.tgact, c.tgact);
    }
}

TEST(K3gData, FreshSpbRecordRestoresTheDefaultsWhateverItsPadding) {
    auto object = make(qv3fx_a_step1_id);
    const zeptcl_dtu_ctrl_st in = spb_request();
    object->set_spb_dtu_ctrl(&in);
    // A fresh record built field by field on top of stale bytes.
    zeptcl_dtu_ctrl_st fresh;
    // The 0xEE filler stays in padding and in any byte not assigned below, so the set call must go
    // by the field values alone.
    std::memset(&fresh, 0xEE, sizeof fresh);
    fresh.tq = {};
    fresh.tq.busma_sub = -1;
    fresh.tq.busma_qual1 = 255;
    fresh.tq.busma_qual2 = 255;
    fresh.trig.statecdtn = 0;
    fresh.trig.ip_trig_condition = 0;
    fresh.trig.tgact = 0;
    fresh.trig.ar = {};
    fresh.trig.dr.ctrl = 0;
    fresh.trig.dr.decimal = 0;
    fresh.trig.dr.sign_bit = 0;
    fresh.trig.dr.start = 0;
    fresh.trig.dr.end = 0;
    fresh.trig.dr.mask = 0;
    fresh.trig.acctp = 0;
    object->set_spb_dtu_ctrl(&fresh);
    // The loop depends on the SPB registers from SPBEABND0 to ZEPT2P_SPBACT14 having consecutive
    // numbers in k3g_reg_names.
    for (uint16_t n = number_of("ZEPT2P_SPBEABND0"); n <= number_of("ZEPT2P_SPBACT14"); ++n) {
        EXPECT_EQ(reg(*object, k3g_reg_names[n]), k3g_reg_default(n)) << k3g_reg_names[n];
    }
    EXPECT_EQ(object->get_opoint_param(176), 0);
    const uint32_t* active = nullptr;
    EXPECT_EQ(object->get_active_opoints(&active), 0u);
}

TEST(K3gData, SpbOperationsServeOnlyTheFxAStep) {
    auto object = make(qv3gx_id);
    const zeptcl_dtu_ctrl_st in = spb_request();
    // On a device without the SPB point, the set writes nothing, and the getter must leave every
    // byte of out as it found it.
    object->set_spb_dtu_ctrl(&in);
    EXPECT_EQ(reg(*object, "ZEPT2P_SPBACT7"), 0u);
    zeptcl_dtu_ctrl_st out;
    std::memset(&out, 0x5A, sizeof out);
    unsigned char untouched[sizeof out];
    std::memset(untouched, 0x5A, sizeof untouched);
    object->get_spb_dtu_ctrl(&out);
    EXPECT_EQ(std::memcmp(&out, untouched, sizeof out), 0);

    auto locked = make(qv3fx_a_step1_id);
    // A read-only object of the right device ignores the SPB set as well.
    locked->set_read_only();
    locked->set_spb_dtu_ctrl(&in);
    EXPECT_EQ(reg(*locked, "ZEPT2P_SPBACT7"), 0u);
}

}  // namespace
}  // namespace zept::k3gtest
