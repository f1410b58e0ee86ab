// Generation-3 class: time-stamp modes, the module's reset and suspend triggers, the trigger
// descriptors, and the trigger-bus lanes.
#include <gtest/gtest.h>

#include <string>

#include "test_k3g_support.h"

namespace zept::k3gtest {
namespace {

// Each mode must write both MCXACT0 and MCXACT28 and read back from the pair. Code 33 has no
// encoding, clears both and reads DISABLED.
TEST(K3gTriggers, TimeStampModes) {
    struct Case {
        uint32_t mode;
        uint32_t act0, act28;
        uint32_t read;
    };
    const Case cases[] = {
        {ZCTRL_TIME_DISABLED, 0, 0, ZCTRL_TIME_DISABLED},
        {ZCTRL_TIME_TICKS, 0, 0xB70000, ZCTRL_TIME_TICKS},
        {ZCTRL_TIME_R_AND_TICKS, 0x5F, 0xB70000, ZCTRL_TIME_R_AND_TICKS},
        {ZCTRL_TIME_BY_TRIGGERS, 0xE0, 0, ZCTRL_TIME_BY_TRIGGERS},
        {ZCTRL_TIME_TASK_QUAL, 0x27472100, 0xC70000, ZCTRL_TIME_TASK_QUAL},
        {ZCTRL_TIME_R_BY_TASK, 0x27472100, 0, ZCTRL_TIME_R_BY_TASK},
        {33, 0, 0, ZCTRL_TIME_DISABLED},  // no encoding: both registers 0
    };
    for (const Case& c : cases) {
        auto object = make(qv3dx_id);
        // Starts from TASK_QUAL, whose ACT0 is 0x27472100, so every mode must overwrite both
        // registers. DISABLED, for instance, must clear them.
        object->set_mcx_time(ZCTRL_TIME_TASK_QUAL);
        object->set_mcx_time(c.mode);
        EXPECT_EQ(reg(*object, "ZEPT4P_MCXACT0"), c.act0) << c.mode;
        EXPECT_EQ(reg(*object, "ZEPT4P_MCXACT28"), c.act28) << c.mode;
        EXPECT_EQ(object->get_mcx_time(), c.read) << c.mode;
    }
    // The read-back is decoded from the registers. ACT0 0xA05F, the circular-0 form of the next
    // test, still counts as R_AND_TICKS, but one extra bit in ACT28 (0xB70001) makes it COMPLEX.
    auto object = make(qv3dx_id);
    set(*object, "ZEPT4P_MCXACT0", 0xA05F);
    set(*object, "ZEPT4P_MCXACT28", 0xB70000);
    EXPECT_EQ(object->get_mcx_time(), ZCTRL_TIME_R_AND_TICKS);
    set(*object, "ZEPT4P_MCXACT28", 0xB70001);
    EXPECT_EQ(object->get_mcx_time(), ZCTRL_TIME_COMPLEX);
}

// Here the buffer is set first and the time afterwards, so set_mcx_time must check the buffer. On
// qv3gx, a circular or FIFO buffer turns ticks into R_AND_TICKS: ACT0 is 0x5F, or 0xA05F for
// circular at position 0. Stop-when-full and qv3dx keep plain ticks with ACT0 0.
TEST(K3gTriggers, TicksBecomeReferenceStampsOnSixBlocksWithABufferThatDoesNotStop) {
    struct Case {
        uint32_t device, mode, tritra;
        uint32_t act0;
        uint32_t read;
    };
    const Case cases[] = {
        {qv3gx_id, ZCTRL_RECBUF_CIRCULAR, 60, 0x5F, ZCTRL_TIME_R_AND_TICKS},
        {qv3gx_id, ZCTRL_RECBUF_CIRCULAR, 0, 0xA05F, ZCTRL_TIME_R_AND_TICKS},
        {qv3gx_id, ZCTRL_RECBUF_FIFO_IFTG, 0, 0x5F, ZCTRL_TIME_R_AND_TICKS},
        {qv3gx_id, ZCTRL_RECBUF_STOP_FULL, 0, 0, ZCTRL_TIME_TICKS},
        {qv3dx_id, ZCTRL_RECBUF_CIRCULAR, 60, 0, ZCTRL_TIME_TICKS},
    };
    for (const Case& c : cases) {
        auto object = make(c.device);
        zctrl_recbuf_ctrl_st rec{};
        rec.zctrl_recbuf = c.mode;
        rec.zctrl_tritra = c.tritra;
        // 4 is the on-chip trace buffer, trace_memory_tbuf in the buffer tests.
        rec.trace_memory = 4;
        object->set_recbuf(&rec);
        object->set_mcx_time(ZCTRL_TIME_TICKS);
        EXPECT_EQ(reg(*object, "ZEPT4P_MCXACT0"), c.act0) << hex(c.device) << " " << c.mode;
        EXPECT_EQ(object->get_mcx_time(), c.read);
    }
}

// The reset trigger goes into the trace core of the first present module as EVT13, ACT16 and
// ACT19. A second module mirrors EVT13 and ACT19 but not ACT16. ACT19 gets 0xCD0000 only for
// TRACE_REC.
TEST(K3gTriggers, ResetTrigger) {
    struct Case {
        uint32_t device;
        const char* first;   // trace core holding the action register
        const char* second;  // the other module's TCX, "" when absent
        uint32_t tgact;
        uint32_t evt13, act16, act19;
    };
    const Case cases[] = {
        {qv3dx_id, "ZEPT4P_TCX", "", ZCTRL_TGACT_TRACE_REC, 0xFBFFFFFF, 0xCD, 0xCD0000},
        {qv3dx_id, "ZEPT4P_TCX", "", ZCTRL_TGACT_WATCHPOINT, 0xFBFFFFFF, 0xCD, 0},
        {qv3dx_id, "ZEPT4P_TCX", "", ZCTRL_TGACT_DISABLED, 0, 0, 0},
        {qv3gx_id, "ZEPT4P_TCX", "ZEPT2P_TCX", ZCTRL_TGACT_TRACE_REC, 0xFBFFFFFF, 0xCD, 0xCD0000},
        {qv3bx_id, "ZEPT2P_TCX", "", ZCTRL_TGACT_TRACE_REC, 0xFBFFFFFF, 0xCD, 0xCD0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.device) + " " + std::to_string(c.tgact));
        auto object = make(c.device);
        // Gives block 0 an observation point so its descriptor can be fetched below.
        object->set_cpu_block_opoint(0, c.device == qv3bx_id ? 168 : 192);
        // Starts from WATCHPOINT so DISABLED must clear the registers to 0.
        object->set_reset_trigger(ZCTRL_TGACT_WATCHPOINT);
        object->set_reset_trigger(c.tgact);
        const std::string first = c.first;
        EXPECT_EQ(reg(*object, first + "EVT13"), c.evt13);
        EXPECT_EQ(reg(*object, first + "ACT16"), c.act16);
        EXPECT_EQ(reg(*object, first + "ACT19"), c.act19);
        // Empty on devices with one module.
        if (c.second[0] != '\0') {
            const std::string second = c.second;
            EXPECT_EQ(reg(*object, second + "EVT13"), c.evt13);
            EXPECT_EQ(reg(*object, second + "ACT16"), 0u);  // the first module only
            EXPECT_EQ(reg(*object, second + "ACT19"), c.act19);
        }
        uint32_t tgact = 99;
        object->get_reset_trigger(&tgact);
        EXPECT_EQ(tgact, c.tgact);
        // The module descriptor of the reset trigger is index 15 of observation point 16.
        // rec_trigger is 1 only for TRACE_REC.
        const TriggerInfo* module = object->get_trigger_info(16, 15);
        ASSERT_NE(module, nullptr);
        EXPECT_STREQ(module->name, "Trig RESET");
        EXPECT_STREQ(module->text, object->reset_text());
        EXPECT_EQ(module->opoint, 16u);
        EXPECT_EQ(module->rec_trigger, c.tgact == ZCTRL_TGACT_TRACE_REC ? 1u : 0u);
        uint32_t o = 0;
        object->get_cpu_block_opoint(0, &o);
        // The block's watch 5 is expected to carry the same name and rec_trigger as the module
        // descriptor.
        const TriggerInfo* block = object->get_trigger_info(o, 5);
        ASSERT_NE(block, nullptr);
        EXPECT_STREQ(block->name, "Trig RESET");
        EXPECT_EQ(block->rec_trigger, module->rec_trigger);
    }
}

TEST(K3gTriggers, ResetTriggerOutsideItsTable) {
    auto object = make(qv3gx_id);
    object->set_reset_trigger(ZCTRL_TGACT_TRACE_REC);
    // WP_WITH_TS has no encoding: registers and read-back keep TRACE_REC.
    object->set_reset_trigger(ZCTRL_TGACT_WP_WITH_TS);  // no such action: nothing changes
    EXPECT_TRUE(object->is_modified());
    uint32_t tgact = 0;
    object->get_reset_trigger(&tgact);
    EXPECT_EQ(tgact, ZCTRL_TGACT_TRACE_REC);
    // The modules disagree: complex, the descriptor stays as it was.
    set(*object, "ZEPT2P_TCXEVT13", 0);
    object->get_reset_trigger(&tgact);
    EXPECT_EQ(tgact, ZCTRL_TGACT_COMPLEX);
    EXPECT_EQ(object->get_trigger_info(16, 15)->rec_trigger, 1u);
    set(*object, "ZEPT2P_TCXEVT13", 0xFBFFFFFF);
    set(*object, "ZEPT4P_TCXACT16", 0xCE);
    object->get_reset_trigger(&tgact);
    EXPECT_EQ(tgact, ZCTRL_TGACT_COMPLEX);
}

// The suspend trigger writes MCXEVT15, MCXACT8 and MCXACT29, with MCXACT84 copying ACT29. A second
// module mirrors EVT15 and ACT29 but keeps ACT8 at 0. The descriptor at watch 4 of point 16 has no
// text.
TEST(K3gTriggers, SuspendTrigger) {
    struct Case {
        uint32_t device;
        uint32_t tgact;
        uint32_t evt15, act8, act29;
        bool zept2p;
    };
    const Case cases[] = {
        {qv3gx_id, ZCTRL_TGACT_TRACE_REC, 0xFFFFFFFE, 0x4F0000, 0x4F0000, true},
        {qv3gx_id, ZCTRL_TGACT_WATCHPOINT, 0xFFFFFFFE, 0x4F0000, 0, true},
        {qv3dx_id, ZCTRL_TGACT_DISABLED, 0, 0, 0, false},
        {qv3ax_id, ZCTRL_TGACT_TRACE_REC, 0xFFFFFFFE, 0x4F0000, 0x4F0000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.device) + " " + std::to_string(c.tgact));
        auto object = make(c.device);
        object->set_krab_suspend_trigger(ZCTRL_TGACT_TRACE_REC);
        object->set_krab_suspend_trigger(c.tgact);
        // qv3ax has only the second module, so its registers are checked under ZEPT2P_.
        const std::string module = c.device == qv3ax_id ? "ZEPT2P_" : "ZEPT4P_";
        EXPECT_EQ(reg(*object, module + "MCXEVT15"), c.evt15);
        EXPECT_EQ(reg(*object, module + "MCXACT8"), c.act8);
        EXPECT_EQ(reg(*object, module + "MCXACT29"), c.act29);
        EXPECT_EQ(reg(*object, module + "MCXACT84"), c.act29);
        // Only for devices with both modules.
        if (c.zept2p && module == "ZEPT4P_") {
            EXPECT_EQ(reg(*object, "ZEPT2P_MCXEVT15"), c.evt15);
            EXPECT_EQ(reg(*object, "ZEPT2P_MCXACT8"), 0u);
            EXPECT_EQ(reg(*object, "ZEPT2P_MCXACT29"), c.act29);
        }
        uint32_t tgact = 99;
        object->get_krab_suspend_trigger(&tgact);
        EXPECT_EQ(tgact, c.tgact);
        const TriggerInfo* ti = object->get_trigger_info(16, 4);
        ASSERT_NE(ti, nullptr);
        EXPECT_STREQ(ti->name, "Trig KRAB Suspend");
        EXPECT_EQ(ti->text, nullptr);
        EXPECT_EQ(ti->rec_trigger, c.tgact == ZCTRL_TGACT_TRACE_REC ? 1u : 0u);
    }
}

// MCXACT29 is set by hand to the circular buffer action. COMPLEX writes nothing, so the copy stays
// 0. TIMESTAMP, which is not in the table, writes no event but still copies ACT29 into MCXACT84.
TEST(K3gTriggers, SuspendTriggerCopiesTheBufferActionUnlessComplex) {
    auto object = make(qv3dx_id);
    set(*object, "ZEPT4P_MCXACT29", 0x510000A0);
    object->set_krab_suspend_trigger(ZCTRL_TGACT_COMPLEX);
    EXPECT_EQ(reg(*object, "ZEPT4P_MCXACT84"), 0u);
    object->set_krab_suspend_trigger(ZCTRL_TGACT_TIMESTAMP);  // not in the table: copy only
    EXPECT_EQ(reg(*object, "ZEPT4P_MCXEVT15"), 0u);
    EXPECT_EQ(reg(*object, "ZEPT4P_MCXACT84"), 0x510000A0u);
}

// Point 16 has indexes 0 to 15. Index 8 is out of range for block and SPB points, and point 0 has
// no group. Block and SPB points have separate groups, each index is its own descriptor, and a
// point no block observes falls into the SPB group.
TEST(K3gTriggers, TriggerDescriptorLookUp) {
    auto object = make(qv3gx_id);
    object->set_cpu_block_opoint(1, 193);
    EXPECT_EQ(object->get_trigger_info(0, 0), nullptr);
    EXPECT_EQ(object->get_trigger_info(16, 16), nullptr);
    EXPECT_EQ(object->get_trigger_info(193, 8), nullptr);
    EXPECT_EQ(object->get_trigger_info(176, 8), nullptr);
    TriggerInfo* module = object->get_trigger_info(16, 9);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->index, 9u);
    TriggerInfo* block = object->get_trigger_info(193, 3);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->index, 3u);
    TriggerInfo* spb = object->get_trigger_info(176, 3);
    ASSERT_NE(spb, nullptr);
    EXPECT_NE(spb, block);
    // A point that no block observes shares the SPB group.
    EXPECT_EQ(object->get_trigger_info(200, 3), spb);
    EXPECT_NE(object->get_trigger_info(193, 4), block);
}

// refresh_from_registers must replace stale descriptor names with ones derived from the registers.
// This covers the PTU IP trigger at watch 6 of block 2's point and the reset trigger at index 15
// of point 16, while the unused watch 7 stays null.
TEST(K3gTriggers, RefreshRebuildsTheDescriptorsFromTheRegisters) {
    auto object = make(qv3gx_id);
    object->set_cpu_block_opoint(2, 194);
    uint32_t o = 0;
    object->get_cpu_block_opoint(2, &o);
    zeptcl_ptu_ctrl_st ptu{};
    ptu.tgact = ZCTRL_TGACT_TRACE_REC;
    // A range IN with equal start and end reads as an equality test in the descriptor text.
    ptu.ar_ip_tg = {ZCTRL_RANGE_IN, 0x80000000, 0x80000000};
    object->set_cpu_block_ptu_ctrl(2, &ptu);
    object->set_reset_trigger(ZCTRL_TGACT_WATCHPOINT);
    object->get_trigger_info(194, 6)->name = "stale";
    object->get_trigger_info(16, 15)->name = "stale";
    object->refresh_from_registers();
    EXPECT_STREQ(object->get_trigger_info(194, 6)->name, "Trig CPU IP");
    EXPECT_STREQ(object->get_trigger_info(194, 6)->text, "IP == 0x80000000");
    EXPECT_EQ(object->get_trigger_info(194, 6)->rec_trigger, 1u);
    EXPECT_STREQ(object->get_trigger_info(16, 15)->name, "Trig RESET");
    EXPECT_EQ(object->get_trigger_info(194, 7)->name, nullptr);
}

// Installs the trigger-source table for qv3gx so those registers have bus addresses. TearDown
// removes it so other tests see the shipped tables only.
class K3gTriggerBus : public ::testing::Test {
protected:
    void SetUp() override {
        table_ = trigger_source_table();
        ASSERT_TRUE(
            install_register_table(qv3gx_id, table_.data(), static_cast<uint32_t>(table_.size())));
    }
    void TearDown() override { remove_installed_register_tables(); }
    std::vector<RegisterEntry> table_;
};

// Lane 0 routed from DMA with the DMA_PF signal; the other lanes are zero.
zctrl_otgb_ctrl_st dma_lane() {
    zctrl_otgb_ctrl_st lanes{};
    lanes.otgb16[0].src = ZCTRL_OTGB_SRC_DMA;
    lanes.otgb16[0].ts16 = ZCTRL_OTGB_TS16_DMA_PF;
    return lanes;
}

// Lane 0 ends in DMA0_OTSS, entry 7 of the installed table, with value 1. Writing 2 there by
// address must read back through get_otgb_ctrl as DMA_ERR.
TEST_F(K3gTriggerBus, LanesGoToTheTriggerSourceRegisters) {
    auto object = make(qv3gx_id);
    const zctrl_otgb_ctrl_st lanes = dma_lane();
    object->set_otgb_ctrl(&lanes);
    zctrl_otgb_ctrl_st out;
    object->get_otgb_ctrl(&out);
    EXPECT_EQ(out.otgb16[0].src, ZCTRL_OTGB_SRC_DMA);
    EXPECT_EQ(out.otgb16[0].ts16, ZCTRL_OTGB_TS16_DMA_PF);
    EXPECT_EQ(out.otgb16[1].src, 0);
    uint8_t sources[3] = {9, 9, 9};
    object->get_otgb_sources(sources);
    EXPECT_EQ(sources[0], ZCTRL_OTGB_SRC_DMA);
    EXPECT_EQ(sources[1], 0);
    EXPECT_EQ(sources[2], 0);
    // The registers are reached by address too.
    const uint32_t dma0 = 0xF8000000 + 0x100 * 7;  // DMA0_OTSS in the installed table
    uint32_t value = 0;
    ASSERT_TRUE(object->get_reg(dma0, &value));
    EXPECT_EQ(value, 1u);
    EXPECT_STREQ(object->get_reg_name(dma0), "DMA0_OTSS");
    EXPECT_TRUE(object->set_reg(dma0, 2));
    object->get_otgb_ctrl(&out);
    EXPECT_EQ(out.otgb16[0].ts16, ZCTRL_OTGB_TS16_DMA_ERR);
}

TEST_F(K3gTriggerBus, EmptyLanesClearTheTriggerBusBlockAndEveryRegister) {
    auto object = make(qv3gx_id);
    // On qv3gx, point 20 lands in block 4, whose trace core is ZEPT2P_TCX, hence ZEPT2P_TCXACT18
    // below.
    ASSERT_TRUE(object->setup_opoint(20));
    const uint32_t block = object->find_opoint_block(20, nullptr);
    ASSERT_EQ(block, 4u);
    zeptcl_dtu_ctrl_st dtu = fresh_dtu();
    dtu.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
    dtu.trig.ar = {ZCTRL_RANGE_IN, 0, 0};
    object->set_cpu_block_dtu_ctrl(block, &dtu);
    const zctrl_otgb_ctrl_st lanes = dma_lane();
    object->set_otgb_ctrl(&lanes);

    const zctrl_otgb_ctrl_st none{};
    // All-zero lanes are expected to clear the block's DTU trigger and ACT18, and to drop the
    // trigger-source register from the configuration, so get_reg fails.
    object->set_otgb_ctrl(&none);
    zeptcl_dtu_ctrl_st out;
    object->get_cpu_block_dtu_ctrl(block, &out);
    EXPECT_EQ(out.trig.tgact, ZCTRL_TGACT_DISABLED);
    EXPECT_EQ(reg(*object, "ZEPT2P_TCXACT18"), 0u);
    uint32_t value = 0;
    EXPECT_FALSE(object->get_reg(0xF8000000 + 0x100 * 7, &value));  // no longer written
    uint8_t sources[3] = {9, 9, 9};
    object->get_otgb_sources(sources);
    EXPECT_EQ(sources[0] | sources[1] | sources[2], 0);
    // Lanes with a source never touch the block.
    object->set_cpu_block_dtu_ctrl(block, &dtu);
    object->set_otgb_ctrl(&lanes);
    object->get_cpu_block_dtu_ctrl(block, &out);
    EXPECT_EQ(out.trig.tgact, ZCTRL_TGACT_WATCHPOINT);
}

}  // namespace
}  // namespace zept::k3gtest
