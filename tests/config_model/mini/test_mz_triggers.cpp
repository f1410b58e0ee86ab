// Mini-module class: time-stamp modes, the reset and suspend triggers, combination of
// trigger-action parts, the trigger descriptors and the trigger bus.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "test_mz_support.h"

namespace zept::mztest {
namespace {

class MzTriggers : public ::testing::TestWithParam<Device> {
protected:
    // Each test gets a new object made from the parameter's id, so register values never carry
    // over from one test, or one device version, to the next.
    void SetUp() override { object_ = make(GetParam().id); }
    // Passes the parameter's base address to set along with the register name; read needs only the
    // name.
    void write(const char* name, uint32_t value) { set(*object_, GetParam().base, name, value); }
    uint32_t read(const char* name) { return reg(*object_, name); }
    std::unique_ptr<CZeptConfigRegsMz> object_;
};

// Checks that each time-stamp mode writes a fixed pair of values to MCXACT0 and MCXACT21, and that
// get_mcx_time works the mode back out from that pair.
TEST_P(MzTriggers, TimeStampModes) {
    struct Case {
        uint32_t mode;
        uint32_t act0;
        uint32_t act21;
        uint32_t reads;
    };
    // Each row gives the mode passed in, the expected MCXACT0 and MCXACT21, and the mode read
    // back. Modes without a row, here COMPLEX and the raw value 7, write 0 and 0 and read back as
    // DISABLED.
    const Case cases[] = {
        {ZCTRL_TIME_TICKS, 0, 0xE00000, ZCTRL_TIME_TICKS},
        {ZCTRL_TIME_R_AND_TICKS, 0x5F, 0xE00000, ZCTRL_TIME_R_AND_TICKS},
        {ZCTRL_TIME_BY_TRIGGERS, 0xE0, 0, ZCTRL_TIME_BY_TRIGGERS},
        {ZCTRL_TIME_TASK_QUAL, 0x27470000, 0xC70000, ZCTRL_TIME_TASK_QUAL},
        {ZCTRL_TIME_R_BY_TASK, 0x27470000, 0, ZCTRL_TIME_R_BY_TASK},
        {ZCTRL_TIME_DISABLED, 0, 0, ZCTRL_TIME_DISABLED},
        // Modes without a row write the disabled pair.
        {ZCTRL_TIME_COMPLEX, 0, 0, ZCTRL_TIME_DISABLED},
        {7, 0, 0, ZCTRL_TIME_DISABLED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // No expected value is 0x11 or 0x22, so every check shows that the setter rewrote the
        // register, even when the result is 0.
        write("MINIZEPT_MCXACT0", 0x11);
        write("MINIZEPT_MCXACT21", 0x22);
        object_->set_mcx_time(c.mode);
        EXPECT_EQ(read("MINIZEPT_MCXACT0"), c.act0);
        EXPECT_EQ(read("MINIZEPT_MCXACT21"), c.act21);
        // The getter works only from the register pair it reads, so each row's pair has to be one
        // it can recognise.
        EXPECT_EQ(object_->get_mcx_time(), c.reads);
    }
    // The pair 0x5F and 0 has the MCXACT0 value of R_AND_TICKS but not its MCXACT21 value of
    // 0xE00000. It matches no row, so the getter reports COMPLEX, a mode the setter never
    // produces.
    write("MINIZEPT_MCXACT0", 0x5F);
    write("MINIZEPT_MCXACT21", 0);
    EXPECT_EQ(object_->get_mcx_time(), static_cast<uint32_t>(ZCTRL_TIME_COMPLEX));
}

TEST_P(MzTriggers, SuspendTrigger) {
    struct Case {
        uint32_t tgact;
        uint32_t event;
        uint32_t action;
        uint32_t record;  // MCXACT22, whose other bytes belong to other triggers
        uint32_t rec_trigger;
    };
    // MCXACT22 starts at 0xE000CACB. TRACE_REC puts 0x4F into bits 16 to 23 and gives 0xE04FCACB.
    // The other actions leave the whole word as it was.
    const Case cases[] = {
        {ZCTRL_TGACT_TRACE_REC, 0xFFFFFFFE, 0x4F0000, 0xE04FCACB, 1},
        {ZCTRL_TGACT_WATCHPOINT, 0xFFFFFFFE, 0x4F0000, 0xE000CACB, 0},
        {ZCTRL_TGACT_DISABLED, 0, 0, 0xE000CACB, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tgact);
        // The reset clears the recording byte and keeps the other bytes nonzero, so the record
        // column shows that only bits 16 to 23 change.
        write("MINIZEPT_MCXACT22", 0xE000CACB);
        object_->set_krab_suspend_trigger(c.tgact);
        EXPECT_EQ(read("MINIZEPT_MCXEVT15"), c.event);
        EXPECT_EQ(read("MINIZEPT_MCXACT9"), c.action);
        EXPECT_EQ(read("MINIZEPT_MCXACT22"), c.record);
        // 0xDEAD is not a valid action, so the check also shows that the getter wrote its output.
        uint32_t tgact = 0xDEAD;
        object_->get_krab_suspend_trigger(&tgact);
        EXPECT_EQ(tgact, c.tgact);
        // Descriptor 4 of point 16 is the suspend trigger's. Its rec_trigger is 1 only after
        // TRACE_REC, and index echoes the number asked for.
        const TriggerInfo* info = object_->get_trigger_info(16, 4);
        EXPECT_EQ(info->opoint, 16u);
        EXPECT_STREQ(info->name, "Trig KRAB Suspend");
        EXPECT_EQ(info->text, nullptr);
        EXPECT_EQ(info->rec_trigger, c.rec_trigger);
        EXPECT_EQ(info->index, 4u);
    }
}

TEST_P(MzTriggers, SuspendTriggerActionsWithoutARowWriteNothing) {
    // Sets a known action first, so the loop can show that each action without a row leaves it in
    // place.
    object_->set_krab_suspend_trigger(ZCTRL_TGACT_WATCHPOINT);
    // None of these actions changes the registers, so WATCHPOINT still reads back after each of
    // them.
    for (uint32_t tgact : {ZCTRL_TGACT_WP_WITH_TS, ZCTRL_TGACT_TIMESTAMP, ZCTRL_TGACT_COND_4DT,
                           ZCTRL_TGACT_COMPLEX}) {
        object_->set_krab_suspend_trigger(tgact);
        uint32_t out = 0;
        object_->get_krab_suspend_trigger(&out);
        EXPECT_EQ(out, static_cast<uint32_t>(ZCTRL_TGACT_WATCHPOINT)) << tgact;
    }
}

TEST_P(MzTriggers, UnreadableSuspendTriggerKeepsItsDescriptor) {
    object_->set_krab_suspend_trigger(ZCTRL_TGACT_TRACE_REC);
    uint32_t tgact = 0;
    object_->get_krab_suspend_trigger(&tgact);
    // A foreign bit in the recording byte: TRACE_REC ORs its action in and cannot be read back.
    write("MINIZEPT_MCXACT22", 0x00300000);
    object_->set_krab_suspend_trigger(ZCTRL_TGACT_TRACE_REC);
    EXPECT_EQ(read("MINIZEPT_MCXACT22"), 0x007F0000u);
    object_->get_krab_suspend_trigger(&tgact);
    EXPECT_EQ(tgact, static_cast<uint32_t>(ZCTRL_TGACT_COMPLEX));
    // The descriptor keeps the name and rec_trigger = 1 from the last set, even though the
    // registers can no longer be read back as TRACE_REC.
    const TriggerInfo* info = object_->get_trigger_info(16, 4);
    EXPECT_STREQ(info->name, "Trig KRAB Suspend");
    EXPECT_EQ(info->rec_trigger, 1u);
}

// set_reset_trigger leaves every register of the mini map as it was, checked by taking a snapshot
// of all mz_num_regs registers before the call and after it. The getter then reports DISABLED
// whatever was asked for.
TEST_P(MzTriggers, NoResetTrigger) {
    for (uint32_t tgact : {ZCTRL_TGACT_TRACE_REC, ZCTRL_TGACT_WATCHPOINT}) {
        std::vector<uint32_t> before;
        for (uint16_t n = 0; n < mz_num_regs; ++n) before.push_back(read(mz_reg_names[n]));
        object_->set_reset_trigger(tgact);
        for (uint16_t n = 0; n < mz_num_regs; ++n) EXPECT_EQ(read(mz_reg_names[n]), before[n]);
        uint32_t out = 0xDEAD;
        object_->get_reset_trigger(&out);
        EXPECT_EQ(out, static_cast<uint32_t>(ZCTRL_TGACT_DISABLED));
    }
}

// Pins combine_tgact row by row. All-zero parts give 0, a 255 in any part gives 255, and a lone 8
// in a gives 8. The rows do not show the full rule, so any change in the combination shows up
// here.
TEST_P(MzTriggers, CombinationOfActionParts) {
    struct Case {
        uint32_t a;
        uint32_t b;
        uint32_t c;
        uint32_t result;
    };
    const Case cases[] = {
        {0, 0, 0, 0},   {0, 4, 0, 255},   {0, 0, 2, 255},   {8, 0, 0, 8},
        {8, 0, 2, 255}, {8, 4, 2, 255},   {2, 4, 2, 2},     {2, 4, 0, 4},
        {5, 4, 5, 4},   {6, 4, 2, 2},     {2, 0, 0, 255},   {6, 0, 0, 255},
        {2, 5, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}, {2, 4, 255, 255},
    };
    for (const Case& c : cases) {
        // On failure the message prints the three parts, because the rows have no labels.
        EXPECT_EQ(object_->combine_tgact(c.a, c.b, c.c), c.result)
            << c.a << "," << c.b << "," << c.c;
    }
}

TEST_P(MzTriggers, TriggerDescriptorLookUp) {
    // Point 0 has no descriptors, whatever number is asked for.
    EXPECT_EQ(object_->get_trigger_info(0, 4), nullptr);
    EXPECT_EQ(object_->get_trigger_info(0, 0), nullptr);
    TriggerInfo* first = object_->get_trigger_info(16, 0);
    ASSERT_NE(first, nullptr);
    // A number above 7 is taken as 0.
    TriggerInfo* wrapped = object_->get_trigger_info(16, 9);
    EXPECT_EQ(wrapped, first);
    EXPECT_EQ(wrapped->index, 0u);
    // Point 192 gives the same descriptor as point 16, and number 15 (above 7) is taken as 0.
    EXPECT_EQ(object_->get_trigger_info(192, 15), first);
    // Every nonzero point selects the object's descriptors by number.
    for (uint32_t n = 0; n < 8; ++n) {
        TriggerInfo* a = object_->get_trigger_info(16, n);
        TriggerInfo* b = object_->get_trigger_info(193, n);
        EXPECT_EQ(a, b);
        EXPECT_EQ(b->index, n);
    }
    // The last two numbers have separate descriptors, so wrapping starts only above 7.
    EXPECT_NE(object_->get_trigger_info(16, 6), object_->get_trigger_info(16, 7));
}

// Runs each test once for each device in both_versions, with the device's label in the test name.
INSTANTIATE_TEST_SUITE_P(BothVersions, MzTriggers, ::testing::ValuesIn(both_versions),
                         [](const auto& info) { return std::string(info.param.label); });

// ----- trigger bus -----------------------------------------------------------------------------

class MzTriggerBus : public ::testing::Test {
protected:
    void SetUp() override {
        // The trigger-source table is installed before the object is made.
        install_trigger_source_table();
        object_ = make(qv2ex_id);
    }
    // The 0xAB fill makes any field the getter leaves alone show as 0xAB. Expecting 0 therefore
    // shows that the getter cleared that field.
    zctrl_otgb_ctrl_st read_lanes() {
        zctrl_otgb_ctrl_st out;
        std::memset(&out, 0xAB, sizeof out);
        object_->get_otgb_ctrl(&out);
        return out;
    }
    std::unique_ptr<CZeptConfigRegsMz> object_;
};

// Until the OTGB point is set up, set_otgb_ctrl writes no register (dma_otss cannot be read) and
// the lanes read back as empty.
TEST_F(MzTriggerBus, LanesAreTakenOnlyWhileTheBusIsObserved) {
    const zctrl_otgb_ctrl_st dma = lanes(ZCTRL_OTGB_SRC_DMA, ZCTRL_OTGB_TS16_DMA_PF);
    object_->set_otgb_ctrl(&dma);
    uint32_t value = 0;
    EXPECT_FALSE(object_->get_reg(dma_otss, &value));
    EXPECT_EQ(read_lanes().otgb16[0].src, 0);

    // Once OTGB is the observed point, the same call enables the DMA source (dma_otss = 1) and
    // writes 0xFFFF to int_omisp.
    ASSERT_TRUE(object_->setup_opoint(ZCTRL_OPOINT_OTGB));
    object_->set_otgb_ctrl(&dma);
    ASSERT_TRUE(object_->get_reg(dma_otss, &value));
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(object_->get_reg(int_omisp, &value));
    EXPECT_EQ(value, 0xFFFFu);
    const zctrl_otgb_ctrl_st out = read_lanes();
    EXPECT_EQ(out.otgb16[0].src, ZCTRL_OTGB_SRC_DMA);
    EXPECT_EQ(out.otgb16[0].ts16, ZCTRL_OTGB_TS16_DMA_PF);
    EXPECT_EQ(out.otgb16[1].src, 0);
    // Filling with 9 shows that the getter writes all three source entries, including the empty
    // ones as 0.
    uint8_t sources[3] = {9, 9, 9};
    object_->get_otgb_sources(sources);
    EXPECT_EQ(sources[0], ZCTRL_OTGB_SRC_DMA);
    EXPECT_EQ(sources[1], 0);
    EXPECT_EQ(sources[2], 0);

    // Another point: the lanes are no longer read (the registers stay).
    ASSERT_TRUE(object_->setup_opoint(ZCTRL_OPOINT_SRICPU0));
    EXPECT_EQ(read_lanes().otgb16[0].src, 0);
    EXPECT_TRUE(object_->get_reg(dma_otss, &value));
}

TEST_F(MzTriggerBus, TwoLanesReadBack) {
    ASSERT_TRUE(object_->setup_opoint(ZCTRL_OPOINT_OTGB));
    const zctrl_otgb_ctrl_st two = lanes(ZCTRL_OTGB_SRC_SMU, ZCTRL_OTGB_TS16_SMU_SMU,
                                         ZCTRL_OTGB_SRC_VADC, ZCTRL_OTGB_TS16_VADC_SSIGF);
    object_->set_otgb_ctrl(&two);
    const zctrl_otgb_ctrl_st out = read_lanes();
    EXPECT_EQ(out.otgb16[0].src, ZCTRL_OTGB_SRC_SMU);
    EXPECT_EQ(out.otgb16[0].ts16, ZCTRL_OTGB_TS16_SMU_SMU);
    EXPECT_EQ(out.otgb16[1].src, ZCTRL_OTGB_SRC_VADC);
    EXPECT_EQ(out.otgb16[1].ts16, ZCTRL_OTGB_TS16_VADC_SSIGF);
    uint8_t sources[3] = {};
    object_->get_otgb_sources(sources);
    EXPECT_EQ(sources[0], ZCTRL_OTGB_SRC_SMU);
    EXPECT_EQ(sources[1], ZCTRL_OTGB_SRC_VADC);
}

// Clearing the lanes also takes back the MCXEVT10 trigger that a CPU-block DTU trigger set up on
// the bus. That DTU's action drops to DISABLED, and both bus registers become unreadable.
TEST_F(MzTriggerBus, EmptyLanesReleaseTheBusAndItsTrigger) {
    ASSERT_TRUE(object_->setup_opoint(ZCTRL_OPOINT_OTGB));
    const zctrl_otgb_ctrl_st dma = lanes(ZCTRL_OTGB_SRC_DMA, ZCTRL_OTGB_TS16_DMA_ERR);
    object_->set_otgb_ctrl(&dma);
    zeptcl_dtu_ctrl_st dtu = dtu_record();
    dtu.trig.tgact = ZCTRL_TGACT_TRACE_REC;
    dtu.trig.dr.ctrl = ZCTRL_RANGE_IN;
    dtu.trig.dr.mask = 0xFFFF;
    object_->set_cpu_block_dtu_ctrl(0, &dtu);
    // Checks that the DTU trigger really used MCXEVT10, so the later zero shows it was cleared.
    ASSERT_NE(reg(*object_, "MINIZEPT_MCXEVT10"), 0u);

    const zctrl_otgb_ctrl_st none = lanes(0, 0);
    object_->set_otgb_ctrl(&none);
    EXPECT_EQ(reg(*object_, "MINIZEPT_MCXEVT10"), 0u);
    zeptcl_dtu_ctrl_st out;
    object_->get_cpu_block_dtu_ctrl(0, &out);
    EXPECT_EQ(out.trig.tgact, static_cast<uint32_t>(ZCTRL_TGACT_DISABLED));
    uint32_t value = 0;
    EXPECT_FALSE(object_->get_reg(dma_otss, &value));
    EXPECT_FALSE(object_->get_reg(int_omisp, &value));
    EXPECT_EQ(read_lanes().otgb16[0].src, 0);
}

// The smu_ocs source is cleared by empty lanes even when the OTGB point was never set up.
TEST_F(MzTriggerBus, EmptyLanesClearTheSourcesAlsoWithoutTheBus) {
    ASSERT_TRUE(object_->set_reg(smu_ocs, 1));
    const zctrl_otgb_ctrl_st none = lanes(0, 0);
    object_->set_otgb_ctrl(&none);
    uint32_t value = 0;
    EXPECT_FALSE(object_->get_reg(smu_ocs, &value));
}

// The qv1fx device refuses the OTGB point. After that, set_otgb_ctrl has no visible effect and
// get_otgb_ctrl returns an all-zero structure, since the 0xAB fill must compare equal to zeros.
TEST(MzTriggerBusVersion0x320, TheTriggerBusCannotBeObserved) {
    auto object = make(qv1fx_id);
    EXPECT_FALSE(object->setup_opoint(ZCTRL_OPOINT_OTGB));
    const zctrl_otgb_ctrl_st dma = lanes(ZCTRL_OTGB_SRC_DMA, ZCTRL_OTGB_TS16_DMA_PF);
    object->set_otgb_ctrl(&dma);
    zctrl_otgb_ctrl_st out;
    std::memset(&out, 0xAB, sizeof out);
    object->get_otgb_ctrl(&out);
    zctrl_otgb_ctrl_st cleared;
    std::memset(&cleared, 0, sizeof cleared);
    EXPECT_EQ(std::memcmp(&out, &cleared, sizeof out), 0);
}

}  // namespace
}  // namespace zept::mztest
