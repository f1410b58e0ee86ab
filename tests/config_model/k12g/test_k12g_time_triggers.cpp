// Time stamps, trigger bus, module triggers and trigger descriptors of the full-module
// configuration classes of generations 1 and 2.
#include <gtest/gtest.h>

#include <cstring>

#include "k12g_fixture.h"

namespace zept::test {
namespace {

// Each test that loops over this list runs the same expectations on both generations; tests that
// need one generation's own register layout build that generation's object directly.
const uint32_t tested_devices[] = {qv1fx_id, qv2fx_id};
constexpr uint32_t evadc_ocs = 0xF0020028;  // the converter's trigger-source register

// ----- time stamps -------------------------------------------------------------------------------

struct TimeCase {
    // Mode passed to set_mcx_time; act0 and act28 are the values expected in ZEPT_MCXACT0 and
    // ZEPT_MCXACT28 afterwards, with 0 meaning that register must end up cleared.
    uint32_t mode;
    uint32_t act0, act28;
};

// The cases run in order on one object per device, so the zero expectations also prove that a mode
// clears the register the previous mode filled, e.g. BY_TRIGGERS must clear the 0xB70000 left in
// ACT28 by R_AND_TICKS.
TEST(K12gTime, ModesWriteBothRegistersAndReadBack) {
    // clang-format off
    const TimeCase cases[] = {
        {ZCTRL_TIME_DISABLED, 0, 0},
        {ZCTRL_TIME_TICKS, 0, 0xB70000},
        {ZCTRL_TIME_R_AND_TICKS, 0x5F, 0xB70000},
        {ZCTRL_TIME_BY_TRIGGERS, 0xE0, 0},
        {ZCTRL_TIME_TASK_QUAL, 0x27472100, 0xC70000},
        {ZCTRL_TIME_R_BY_TASK, 0x27472100, 0},
    };
    // clang-format on
    for (uint32_t device : tested_devices) {
        auto regs = make_regs(device);
        for (const TimeCase& c : cases) {
            regs->set_mcx_time(c.mode);
            EXPECT_EQ(get(*regs, "ZEPT_MCXACT0"), c.act0) << c.mode;
            EXPECT_EQ(get(*regs, "ZEPT_MCXACT28"), c.act28) << c.mode;
            // The getter must recognise exactly the pair the setter just wrote, so the table is
            // also the decoding table of get_mcx_time.
            EXPECT_EQ(regs->get_mcx_time(), c.mode);
        }
        // TICKS is set before each unknown value, so reading DISABLED rather than TICKS shows that
        // an unknown mode does not leave the previous mode in place.
        for (uint32_t invalid : {255u, 7u, 41u}) {
            regs->set_mcx_time(ZCTRL_TIME_TICKS);
            regs->set_mcx_time(invalid);
            EXPECT_EQ(regs->get_mcx_time(), static_cast<uint32_t>(ZCTRL_TIME_DISABLED)) << invalid;
        }
    }
}

// With a circular recording buffer, R_AND_TICKS writes 0xA05F to ACT0 instead of the 0x5F of the
// table, so the written value depends on the buffer setting made before set_mcx_time.
TEST(K12gTime, ReadingFollowsTheRecordingBuffer) {
    auto regs = make_regs(qv1fx_id);
    const zctrl_recbuf_ctrl_st circular{0, 64, 0, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_START, 1};
    regs->set_recbuf(&circular);
    regs->set_mcx_time(ZCTRL_TIME_R_AND_TICKS);
    EXPECT_EQ(get(*regs, "ZEPT_MCXACT0"), 0xA05Fu);
    EXPECT_EQ(regs->get_mcx_time(), static_cast<uint32_t>(ZCTRL_TIME_R_AND_TICKS));
    // After the buffer changes to stop-when-full, the same time mode no longer reads back as
    // R_AND_TICKS but as COMPLEX.
    const zctrl_recbuf_ctrl_st stop{0, 64, 0, ZCTRL_RECBUF_STOP_FULL, ZCTRL_TRITRA_START, 1};
    regs->set_recbuf(&stop);
    EXPECT_EQ(regs->get_mcx_time(), static_cast<uint32_t>(ZCTRL_TIME_COMPLEX));
}

// Registers are written with put, bypassing the setter. The getter must decode combinations the
// setter never produces, e.g. 0xE00000 in ACT28 alone reads as TICKS although the setter writes
// 0xB70000.
TEST(K12gTime, RegisterCombinationsNoSetterWrites) {
    auto regs = make_regs(qv2fx_id);
    put(*regs, "ZEPT_MCXACT28", 0xE00000);
    EXPECT_EQ(regs->get_mcx_time(), static_cast<uint32_t>(ZCTRL_TIME_TICKS));
    put(*regs, "ZEPT_MCXACT0", 0x5F);
    EXPECT_EQ(regs->get_mcx_time(), static_cast<uint32_t>(ZCTRL_TIME_R_AND_TICKS));
    // ACT0 takes the task-qualified value while ACT28 still holds a ticks value; no mode writes
    // that pair, so it reads COMPLEX.
    put(*regs, "ZEPT_MCXACT0", 0x27472100);
    EXPECT_EQ(regs->get_mcx_time(), static_cast<uint32_t>(ZCTRL_TIME_COMPLEX));
    put(*regs, "ZEPT_MCXACT28", 0);
    // 0xE1 differs from the BY_TRIGGERS value 0xE0 in one bit, and any difference is enough to
    // read COMPLEX.
    put(*regs, "ZEPT_MCXACT0", 0xE1);
    EXPECT_EQ(regs->get_mcx_time(), static_cast<uint32_t>(ZCTRL_TIME_COMPLEX));
}

// ----- trigger bus -------------------------------------------------------------------------------

zctrl_otgb_ctrl_st converter_lane(uint32_t lane) {
    zctrl_otgb_ctrl_st lanes;
    // Zeroing the whole record gives every other lane source 0, which the tests treat as an unused
    // lane.
    std::memset(&lanes, 0, sizeof lanes);
    // The lane index must lie within otgb16; the tests pass 0 or 1.
    lanes.otgb16[lane].src = ZCTRL_OTGB_SRC_VADC;
    lanes.otgb16[lane].ts16 = ZCTRL_OTGB_TS16_VADC_SSIGF;
    return lanes;
}

// set_otgb_ctrl keeps the lanes even while no block observes the trigger bus; the getter shows
// them only while a block observes point 20.
TEST(K12gOtgb, LanesAreReportedOnlyWhileTheTriggerBusIsObserved) {
    for (uint32_t device : tested_devices) {
        SCOPED_TRACE(device);
        auto regs = make_regs(device);
        const zctrl_otgb_ctrl_st in = converter_lane(1);
        regs->set_otgb_ctrl(&in);
        zctrl_otgb_ctrl_st out;
        // Pre-filling with 0xA5 proves that the getter writes a cleared record and does not just
        // leave the buffer untouched.
        std::memset(&out, 0xA5, sizeof out);
        regs->get_otgb_ctrl(&out);
        EXPECT_EQ(out.otgb16[1].src, 0);  // not observed: a cleared record

        // setup_opoint(20) assigns some block to point 20; the lane stored before that now reads
        // back, so the earlier set was kept rather than dropped.
        ASSERT_TRUE(regs->setup_opoint(20));
        regs->get_otgb_ctrl(&out);
        EXPECT_EQ(out.otgb16[0].src, 0);
        EXPECT_EQ(out.otgb16[1].src, ZCTRL_OTGB_SRC_VADC);
        EXPECT_EQ(out.otgb16[1].ts16, ZCTRL_OTGB_TS16_VADC_SSIGF);
        // Pre-filled with 9 so that an entry the getter does not write would fail; entry i holds
        // the source of lane i.
        uint8_t sources[3] = {9, 9, 9};
        regs->get_otgb_sources(sources);
        EXPECT_EQ(sources[0], 0);
        EXPECT_EQ(sources[1], ZCTRL_OTGB_SRC_VADC);
        EXPECT_EQ(sources[2], 0);

        // Releasing the observing block hides the lanes although the sources are still held.
        uint8_t is_cpu = 0;
        const uint32_t block = regs->find_opoint_block(20, &is_cpu);
        // Guards the block index before it is passed to the setters below.
        ASSERT_LT(block, 100u);
        // The release must use the setter of the block's own kind, which find_opoint_block reports
        // through is_cpu.
        if (is_cpu) {
            regs->set_cpu_block_opoint(block, 0);
        } else {
            regs->set_bus_block_opoint(block, 0);
        }
        regs->get_otgb_ctrl(&out);
        EXPECT_EQ(out.otgb16[1].src, 0);
        uint32_t value = 0;
        // get_reg returns true here because the converter register is still written in the image,
        // although the lanes are no longer reported.
        EXPECT_TRUE(regs->get_reg(evadc_ocs, &value));
        EXPECT_EQ(value, 2u | 4u);  // kind 2 on lane 1
    }
}

// Switching all lanes off must also clear the data trigger of the block observing the trigger bus,
// while another CPU block's data trace stays set.
TEST(K12gOtgb, DisablingBothLanesClearsTheTriggerBusDataTriggerAndTheSources) {
    for (uint32_t device : tested_devices) {
        SCOPED_TRACE(device);
        auto regs = make_regs(device);
        if (device == qv2fx_id)
            regs->set_bus_block_opoint(0, 250);  // keep the point on a CPU block
        ASSERT_TRUE(regs->setup_opoint(20));
        uint8_t is_cpu = 0;
        const uint32_t block = regs->find_opoint_block(20, &is_cpu);
        // The clearing below is tested on a CPU block, so the test stops if setup_opoint chose a
        // bus block.
        ASSERT_EQ(is_cpu, 1);
        const zctrl_otgb_ctrl_st in = converter_lane(0);
        regs->set_otgb_ctrl(&in);
        // Watchpoint on data value 1 with full 16-bit mask on the observing block, so there is a
        // trigger to be cleared.
        zeptcl_dtu_ctrl_st dtu = initial_dtu();
        dtu.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
        dtu.trig.dr.ctrl = ZCTRL_RANGE_IN;
        dtu.trig.dr.mask = 0xFFFF;
        dtu.trig.dr.start = 1;
        dtu.trig.dr.end = 1;
        regs->set_cpu_block_dtu_ctrl(block, &dtu);
        // An unrelated CPU block's data trace must survive.
        const uint32_t other = block == 0 ? 1 : 0;
        regs->set_cpu_block_opoint(other, device == qv2fx_id ? 193 : 192);
        zeptcl_dtu_ctrl_st keep = initial_dtu();
        keep.tq.obdtm = ZCTRL_OBDTM_A__W;
        regs->set_cpu_block_dtu_ctrl(other, &keep);

        zctrl_otgb_ctrl_st off;
        std::memset(&off, 0, sizeof off);
        regs->set_otgb_ctrl(&off);
        zeptcl_dtu_ctrl_st out;
        regs->get_cpu_block_dtu_ctrl(block, &out);
        EXPECT_EQ(out.trig.tgact, 0u);
        regs->get_cpu_block_dtu_ctrl(other, &out);
        EXPECT_EQ(out.tq.obdtm, static_cast<uint32_t>(ZCTRL_OBDTM_A__W));
        uint32_t value = 0;
        // get_reg returns false once no lane uses the converter, so disabling the lanes removes
        // the source register from the image rather than writing 0.
        EXPECT_FALSE(regs->get_reg(evadc_ocs, &value));  // no source register left written
        zctrl_otgb_ctrl_st lanes;
        regs->get_otgb_ctrl(&lanes);
        EXPECT_EQ(lanes.otgb16[0].src, 0);
    }
}

// On generation 2, setup_opoint(20) lands on bus block 0; disabling the lanes must clear that bus
// block's trigger and not CPU block 0, although both have index 0.
TEST(K12gOtgb, Generation2BusBlockOnTheTriggerBusIsClearedNotACpuBlock) {
    auto regs = make_regs(qv2fx_id);
    ASSERT_TRUE(regs->setup_opoint(20));
    uint32_t p = 0;
    regs->get_bus_block_opoint(0, &p);
    ASSERT_EQ(p, 20u);
    zeptcl_dtu_ctrl_st trig = initial_dtu();
    trig.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
    // range(ctrl, start, end): a single address 4, control 1.
    trig.trig.ar = range(1, 4, 4);
    regs->set_bus_block_dtu_ctrl(0, &trig);
    regs->set_cpu_block_opoint(0, 194);
    zeptcl_dtu_ctrl_st keep = initial_dtu();
    keep.tq.obdtm = ZCTRL_OBDTM_ADRW;
    regs->set_cpu_block_dtu_ctrl(0, &keep);

    zctrl_otgb_ctrl_st off;
    std::memset(&off, 0, sizeof off);
    regs->set_otgb_ctrl(&off);
    zeptcl_dtu_ctrl_st out;
    regs->get_bus_block_dtu_ctrl(0, &out);
    EXPECT_EQ(out.trig.tgact, 0u);
    regs->get_cpu_block_dtu_ctrl(0, &out);
    EXPECT_EQ(out.tq.obdtm, static_cast<uint32_t>(ZCTRL_OBDTM_ADRW));
}

// ----- module triggers ---------------------------------------------------------------------------

struct ModuleTriggerCase {
    // tgact is passed to the setter; evt and act are the expected event and action registers; byte
    // is the expected byte merged into the shared action register; rec is the expected rec_trigger
    // flag of the descriptors.
    uint32_t tgact;
    uint32_t evt, act, byte;
    uint32_t rec;
};

TEST(K12gTriggers, ResetTrigger) {
    const ModuleTriggerCase cases[] = {
        {ZCTRL_TGACT_TRACE_REC, 0xFFAFFFFF, 0xCF00, 0xCF, 1},
        {ZCTRL_TGACT_WATCHPOINT, 0xFFAFFFFF, 0xCF00, 0, 0},
        {ZCTRL_TGACT_DISABLED, 0, 0, 0, 0},
    };
    for (uint32_t device : tested_devices) {
        auto regs = make_regs(device);
        // The other bytes of ACT10 must survive: for TRACE_REC the expected value is 0xAB0000C1 |
        // (0xCF << 8) = 0xAB00CFC1, and the later cases must put byte 8-15 back to 0.
        put(*regs, "ZEPT_SPBACT10", 0xAB0000C1);  // bytes of other triggers
        for (const ModuleTriggerCase& c : cases) {
            SCOPED_TRACE(c.tgact);
            regs->set_reset_trigger(c.tgact);
            EXPECT_EQ(get(*regs, "ZEPT_SPBEVT15"), c.evt);
            EXPECT_EQ(get(*regs, "ZEPT_SPBACT8"), c.act);
            EXPECT_EQ(get(*regs, "ZEPT_SPBACT10"), 0xAB0000C1u | (c.byte << 8));
            uint32_t tgact = 99;
            regs->get_reset_trigger(&tgact);
            EXPECT_EQ(tgact, c.tgact);
            // The reset trigger is described under two keys, point 16 index 15 and point 176 index
            // 2, and both descriptors must follow each change.
            const TriggerInfo* module = regs->get_trigger_info(16, 15);
            const TriggerInfo* spb = regs->get_trigger_info(176, 2);
            EXPECT_EQ(module->rec_trigger, c.rec);
            EXPECT_EQ(spb->rec_trigger, c.rec);
            // A disabled reset trigger leaves both descriptors without a name, unlike the KRAB
            // suspend trigger below.
            if (c.tgact == ZCTRL_TGACT_DISABLED) {
                EXPECT_EQ(module->name, nullptr);
                EXPECT_EQ(spb->name, nullptr);
            } else {
                EXPECT_STREQ(module->name, "Trig RESET");
                EXPECT_STREQ(module->text, "System or Application Reset");
                EXPECT_STREQ(spb->name, "Trig RESET");
                EXPECT_EQ(spb->opoint, 16u);
            }
        }
        // The previous case already left EVT15 at 0, so this checks that an action without
        // encoding writes no event pattern.
        regs->set_reset_trigger(8);  // no encoding
        EXPECT_EQ(get(*regs, "ZEPT_SPBEVT15"), 0u);
    }
}

// After an event register is cleared directly, the read returns 255 and both descriptors have lost
// their names.
TEST(K12gTriggers, ResetTriggerInAnImageNoSetterWrites) {
    auto regs = make_regs(qv1fx_id);
    regs->set_reset_trigger(ZCTRL_TGACT_WATCHPOINT);
    uint32_t tgact = 0;
    // The result of this first read is not checked; the image is changed only after it.
    regs->get_reset_trigger(&tgact);
    put(*regs, "ZEPT_SPBEVT15", 0);
    regs->get_reset_trigger(&tgact);
    EXPECT_EQ(tgact, 255u);
    EXPECT_EQ(regs->get_trigger_info(16, 15)->name, nullptr);
    EXPECT_EQ(regs->get_trigger_info(176, 2)->name, nullptr);
}

TEST(K12gTriggers, KrabSuspendTrigger) {
    const ModuleTriggerCase cases[] = {
        {ZCTRL_TGACT_TRACE_REC, 0xFFFFFFFE, 0x4F0000, 0x4F, 1},
        {ZCTRL_TGACT_WATCHPOINT, 0xFFFFFFFE, 0x4F0000, 0, 0},
        {ZCTRL_TGACT_DISABLED, 0, 0, 0, 0},
    };
    for (uint32_t device : tested_devices) {
        auto regs = make_regs(device);
        // Only bits 16-23 of ACT29 belong to this trigger: TRACE_REC expects 0x120000A0 | (0x4F <<
        // 16) = 0x124F00A0.
        put(*regs, "ZEPT_MCXACT29", 0x120000A0);  // recording mode of the buffer, and more
        for (const ModuleTriggerCase& c : cases) {
            SCOPED_TRACE(c.tgact);
            regs->set_krab_suspend_trigger(c.tgact);
            EXPECT_EQ(get(*regs, "ZEPT_MCXEVT15"), c.evt);
            EXPECT_EQ(get(*regs, "ZEPT_MCXACT8"), c.act);
            EXPECT_EQ(get(*regs, "ZEPT_MCXACT29"), 0x120000A0u | (c.byte << 16));
            uint32_t tgact = 99;
            regs->get_krab_suspend_trigger(&tgact);
            EXPECT_EQ(tgact, c.tgact);
            // The descriptor at point 16 index 4 keeps its name in every case, even disabled; only
            // rec_trigger follows the action.
            const TriggerInfo* info = regs->get_trigger_info(16, 4);
            // Named also when disabled.
            EXPECT_STREQ(info->name, "Trig KRAB Suspend");
            EXPECT_EQ(info->opoint, 16u);
            EXPECT_EQ(info->rec_trigger, c.rec);
        }
        // A complex state leaves the record as it was.
        put(*regs, "ZEPT_MCXACT8", 1);
        uint32_t tgact = 0;
        regs->get_krab_suspend_trigger(&tgact);
        EXPECT_EQ(tgact, 255u);
        EXPECT_STREQ(regs->get_trigger_info(16, 4)->name, "Trig KRAB Suspend");
    }
}

// ----- descriptors -------------------------------------------------------------------------------

TEST(K12gTriggers, DescriptorLookUp) {
    // Valid indexes depend on the point: point 16 accepts 15 but not 16, points 176 and 192 reject
    // 8, and point 0 has no descriptors.
    auto regs = make_regs(qv1fx_id);
    EXPECT_EQ(regs->get_trigger_info(0, 0), nullptr);
    EXPECT_EQ(regs->get_trigger_info(16, 16), nullptr);
    EXPECT_EQ(regs->get_trigger_info(176, 8), nullptr);
    EXPECT_EQ(regs->get_trigger_info(192, 8), nullptr);
    ASSERT_NE(regs->get_trigger_info(16, 15), nullptr);
    EXPECT_EQ(regs->get_trigger_info(16, 15)->index, 15u);

    // Points no CPU block observes share the bus group.
    TriggerInfo* bus = regs->get_trigger_info(249, 7);
    EXPECT_EQ(regs->get_trigger_info(20, 7), bus);
    EXPECT_EQ(regs->get_trigger_info(193, 7), bus);
    // A CPU block's point selects the block's group, which follows the block.
    regs->set_cpu_block_opoint(1, 193);
    TriggerInfo* block1 = regs->get_trigger_info(193, 7);
    EXPECT_NE(block1, bus);
    EXPECT_NE(block1, regs->get_trigger_info(176, 7));
    // Moving block 1 to 194 moves its group with it: 194 now returns the pointer 193 returned, and
    // 193 falls back to the bus group.
    regs->set_cpu_block_opoint(1, 194);
    EXPECT_EQ(regs->get_trigger_info(194, 7), block1);
    EXPECT_EQ(regs->get_trigger_info(193, 7), bus);
    EXPECT_EQ(regs->get_trigger_info(194, 3)->index, 3u);
}

TEST(K12gTriggers, RefreshRebuildsDescriptorsFromTheImage) {
    auto source = make_regs(qv2fx_id);
    source->set_cpu_block_opoint(0, 192);
    // Single-address IP trigger on block 0 recording trace, plus two module triggers, so the copy
    // has descriptors on a CPU group, point 16 and the bus group.
    zeptcl_ptu_ctrl_st ptu{};
    ptu.tgact = ZCTRL_TGACT_TRACE_REC;
    ptu.ar_ip_tg = range(1, 0x80000000, 0x80000000);
    source->set_cpu_block_ptu_ctrl(0, &ptu);
    source->set_reset_trigger(ZCTRL_TGACT_WATCHPOINT);
    source->set_sri_error_trigger(ZCTRL_TGACT_TRACE_REC);

    // Copy the image register by register into a fresh object, then refresh it.
    auto copy = make_regs(qv2fx_id);
    // get_reg is given the bare offset and set_reg the base plus that offset, as each loop step
    // shows.
    for (uint16_t n = 0; n < k12g_num_regs; ++n) {
        uint32_t value = 0;
        ASSERT_TRUE(source->get_reg(k12g_reg_offset(n), &value));
        ASSERT_TRUE(copy->set_reg(k2g_base + k12g_reg_offset(n), value));
    }
    // Register writes alone leave the copy's descriptors empty; refresh_from_registers rebuilds
    // them from the image.
    EXPECT_EQ(copy->get_trigger_info(16, 15)->name, nullptr);
    copy->refresh_from_registers();
    EXPECT_STREQ(copy->get_trigger_info(16, 15)->name, "Trig RESET");
    // The SRI error trigger is described in the bus group at point 249 index 7.
    EXPECT_STREQ(copy->get_trigger_info(249, 7)->name, "Trig SRI Error");
    const TriggerInfo* ip = copy->get_trigger_info(192, 6);
    EXPECT_STREQ(ip->name, "Trig CPU IP");
    EXPECT_STREQ(ip->text, "IP == 0x80000000");
    EXPECT_EQ(ip->rec_trigger, 1u);
}

}  // namespace
}  // namespace zept::test
