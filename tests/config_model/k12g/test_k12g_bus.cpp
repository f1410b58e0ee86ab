// SPB and bus observation of the full-module configuration classes of generations 1 and 2, and the
// field encoders as these operations use them.
#include <gtest/gtest.h>

#include <cstring>

#include "k12g_fixture.h"

namespace zept::test {
namespace {

// ----- status trace and error triggers -----------------------------------------------------------

TEST(K12gBus, SpbStatusTrace) {
    auto regs = make_regs(qv1fx_id);
    // dienc starts at 7, a value no getter result here has, so each later check shows that
    // get_spb_dcu wrote the out-parameter.
    uint32_t dienc = 7;
    regs->set_spb_dcu(ZCTRL_DIENC_ENABLED);
    // Enabling writes two registers: the event register gets 0xFFFF7FFF and ZEPT_SPBACT0 gets
    // 0xCE000000. The getter reports 1 only while both keep these values.
    EXPECT_EQ(get(*regs, "ZEPT_SPBEVT14"), 0xFFFF7FFFu);
    EXPECT_EQ(get(*regs, "ZEPT_SPBACT0"), 0xCE000000u);
    regs->get_spb_dcu(&dienc);
    EXPECT_EQ(dienc, 1u);
    regs->set_spb_dcu(255);  // no encoding: registers stay
    regs->get_spb_dcu(&dienc);
    EXPECT_EQ(dienc, 1u);
    // Clearing the action register while the event register still holds its enabled value leaves a
    // pair that matches neither encoding, so the getter reports 255 instead of 0 or 1.
    put(*regs, "ZEPT_SPBACT0", 0);
    regs->get_spb_dcu(&dienc);
    EXPECT_EQ(dienc, 255u);
    // Disabling rewrites both registers, which clears the event register and lets the getter
    // decode 0 again.
    regs->set_spb_dcu(ZCTRL_DIENC_DISABLED);
    regs->get_spb_dcu(&dienc);
    EXPECT_EQ(dienc, 0u);
    EXPECT_EQ(get(*regs, "ZEPT_SPBEVT14"), 0u);
}

TEST(K12gBus, BusStatusTrace) {
    auto regs = make_regs(qv2fx_id);
    uint32_t dienc = 7;
    regs->set_bus_block_dcu(ZCTRL_DIENC_ENABLED);
    EXPECT_EQ(get(*regs, "ZEPT_SRIACT0"), 0xAD000000u);
    regs->get_bus_block_dcu(&dienc);
    EXPECT_EQ(dienc, 1u);
    // A single low bit beyond 0xAD000000 is enough to break the match, so the getter compares more
    // than the top byte of ZEPT_SRIACT0.
    put(*regs, "ZEPT_SRIACT0", 0xAD000001u);
    regs->get_bus_block_dcu(&dienc);
    EXPECT_EQ(dienc, 255u);
    regs->set_bus_block_dcu(ZCTRL_DIENC_DISABLED);
    regs->get_bus_block_dcu(&dienc);
    EXPECT_EQ(dienc, 0u);
}

// One error-trigger case: the action written, the expected event register, the expected action
// register, the byte expected in the shared action register, the expected description name
// (nullptr when none) and the expected rec_trigger.
struct ErrorCase {
    uint32_t tgact;
    uint32_t evt, act, byte;
    const char* name;
    uint32_t rec;
};

TEST(K12gBus, SpbErrorTrigger) {
    const ErrorCase cases[] = {
        {ZCTRL_TGACT_WATCHPOINT, 0xFFFEFFFF, 0xCD0000, 0, "Trig SPB Error", 0},
        {ZCTRL_TGACT_TRACE_REC, 0xFFFEFFFF, 0xCD0000, 0xCD, "Trig SPB Error", 1},
        {ZCTRL_TGACT_DISABLED, 0, 0, 0, nullptr, 0},
    };
    auto regs = make_regs(qv1fx_id);
    put(*regs, "ZEPT_SPBACT10", 0x12005634);  // bytes of other triggers
    // All cases run on one object in order, so each setter call must overwrite what the previous
    // case left. The final disabled case, run after trace recording, shows that the recording byte
    // is cleared again.
    for (const ErrorCase& c : cases) {
        regs->set_spb_error_trigger(c.tgact);
        EXPECT_EQ(get(*regs, "ZEPT_SPBEVT13"), c.evt);
        EXPECT_EQ(get(*regs, "ZEPT_SPBACT9"), c.act);
        // Only bits 16-23 belong to this trigger. For trace recording, 0x12005634 | (0xCD << 16) =
        // 0x12CD5634, and the other triggers' bytes stay as put.
        EXPECT_EQ(get(*regs, "ZEPT_SPBACT10"), 0x12005634u | (c.byte << 16));
        uint32_t tgact = 99;
        regs->get_spb_error_trigger(&tgact);
        EXPECT_EQ(tgact, c.tgact);
        // The SPB error trigger is described under point 176, index 3. rec_trigger is 1 only in
        // the trace-recording case.
        const TriggerInfo* info = regs->get_trigger_info(176, 3);
        EXPECT_EQ(info->rec_trigger, c.rec);
        if (c.name != nullptr) {
            EXPECT_STREQ(info->name, c.name);
            EXPECT_STREQ(info->text, "SPB Error Trigger");
            EXPECT_EQ(info->opoint, 176u);
        } else {
            EXPECT_EQ(info->name, nullptr);
        }
    }
    // Recording ORs its byte in: a foreign bit in that byte makes the trigger unreadable.
    put(*regs, "ZEPT_SPBACT10", 0x00020000);
    regs->set_spb_error_trigger(ZCTRL_TGACT_TRACE_REC);
    // The setter ORs 0xCD into the byte without clearing the foreign bit first: 0x00020000 |
    // 0x00CD0000 = 0x00CF0000. The getter then finds neither 0xCD nor 0 and returns 255.
    EXPECT_EQ(get(*regs, "ZEPT_SPBACT10"), 0x00CF0000u);
    uint32_t tgact = 0;
    regs->get_spb_error_trigger(&tgact);
    EXPECT_EQ(tgact, 255u);
}

TEST(K12gBus, SriErrorTrigger) {
    const ErrorCase cases[] = {
        {ZCTRL_TGACT_TRACE_REC, 0xFFBFFFFF, 0xC9000000, 0xC9, "Trig SRI Error", 1},
        {ZCTRL_TGACT_WATCHPOINT, 0xFFBFFFFF, 0xC9000000, 0, "Trig SRI Error", 0},
        {ZCTRL_TGACT_DISABLED, 0, 0, 0, nullptr, 0},
    };
    auto regs = make_regs(qv2fx_id);
    // The low bytes 0x00CECA belong to other triggers. The SRI error trigger's byte sits in bits
    // 24-31, so trace recording yields 0xC900CECA.
    put(*regs, "ZEPT_SRIACT18", 0x00CECA);
    for (const ErrorCase& c : cases) {
        regs->set_sri_error_trigger(c.tgact);
        EXPECT_EQ(get(*regs, "ZEPT_SRIEVT9"), c.evt);
        EXPECT_EQ(get(*regs, "ZEPT_SRIACT17"), c.act);
        EXPECT_EQ(get(*regs, "ZEPT_SRIACT18"), 0x00CECAu | (c.byte << 24));
        uint32_t tgact = 99;
        regs->get_sri_error_trigger(&tgact);
        EXPECT_EQ(tgact, c.tgact);
        // On this device the SRI error trigger is described under point 249, index 7.
        const TriggerInfo* info = regs->get_trigger_info(249, 7);
        EXPECT_EQ(info->rec_trigger, c.rec);
        if (c.name != nullptr) {
            EXPECT_STREQ(info->text, "SRI Error Trigger");
        }
    }
    // The previous disabled case already left the event register at 0, so this only shows that an
    // unknown action does not enable the trigger.
    regs->set_sri_error_trigger(77);  // no encoding
    EXPECT_EQ(get(*regs, "ZEPT_SRIEVT9"), 0u);
}

// ----- bus-block assignment ----------------------------------------------------------------------

struct AssignCase {
    uint32_t block;
    uint32_t opoint;
    // The block whose ZEPT_MUX byte is checked: 0 or 1.
    uint32_t mux_byte;  // bits 0-7 (block 0) or 8-15 (block 1) after the write
    // What get_bus_block_opoint returns afterwards. 0 marks a point the block did not take.
    uint32_t reads;
};

TEST(K12gBus, Generation1AssignmentCodes) {
    // Generation 1 writes an 8-bit code with bit 7 set. Points 240/241 share 0x87 and 244/245
    // share 0x88, so on qv1fx they read back as 241 and 245. Unsupported points (208 and 249 on
    // block 0, 247 and 20 on block 1) write 0x8E and read back 0.
    const AssignCase cases[] = {
        {0, 209, 0x81, 209}, {0, 210, 0x82, 210}, {0, 248, 0x84, 248}, {0, 246, 0x86, 246},
        {0, 240, 0x87, 241}, {0, 241, 0x87, 241}, {0, 244, 0x88, 245}, {0, 245, 0x88, 245},
        {0, 247, 0x8F, 247}, {0, 208, 0x8E, 0},   {0, 249, 0x8E, 0},   {1, 208, 0x80, 208},
        {1, 247, 0x8E, 0},   {1, 209, 0x81, 209}, {1, 20, 0x8E, 0},
    };
    for (const AssignCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "block " << c.block << " opoint " << c.opoint);
        // Each case gets a fresh object, so no earlier assignment can occupy the block.
        auto regs = make_regs(qv1fx_id);
        regs->set_bus_block_opoint(c.block, c.opoint);
        const uint32_t mux = get(*regs, "ZEPT_MUX");
        // Block 1's byte is found by shifting 8. For example, ZEPT_MUX = 0x8100 yields 0x81 for
        // point 209.
        EXPECT_EQ((mux >> (8 * c.block)) & 0xFF, c.mux_byte);
        uint32_t opoint = 99;
        regs->get_bus_block_opoint(c.block, &opoint);
        EXPECT_EQ(opoint, c.reads);
    }
}

TEST(K12gBus, Generation1PmuCodesReadByDevice) {
    // The same ZEPT_MUX value decodes by device. Code 0x87 reads as 241 on qv1fx and 240 on qv1cx,
    // and code 0x88 reads as 245 and 244.
    auto fx = make_regs(qv1fx_id);
    auto cx = make_regs(qv1cx_id);
    for (auto* regs : {fx.get(), cx.get()}) {
        put(*regs, "ZEPT_MUX", 0x8887);
    }
    uint32_t p = 0;
    fx->get_bus_block_opoint(0, &p);
    EXPECT_EQ(p, 241u);
    fx->get_bus_block_opoint(1, &p);
    EXPECT_EQ(p, 245u);
    cx->get_bus_block_opoint(0, &p);
    EXPECT_EQ(p, 240u);
    cx->get_bus_block_opoint(1, &p);
    EXPECT_EQ(p, 244u);
}

TEST(K12gBus, Generation1UnassignedBlocks) {
    auto regs = make_regs(qv1fx_id);
    uint32_t p = 99;
    regs->get_bus_block_opoint(0, &p);
    // A fresh block 0 reads 0, and its getter leaves its MUX byte at 0.
    EXPECT_EQ(p, 0u);
    EXPECT_EQ(get(*regs, "ZEPT_MUX") & 0xFF, 0u);
    // Reading an unused block 1 claims it.
    regs->get_bus_block_opoint(1, &p);
    EXPECT_EQ(p, 0u);
    // Block 1's getter wrote 0x8E into bits 8-15, the same code the assignment cases show for
    // unsupported points.
    EXPECT_EQ(get(*regs, "ZEPT_MUX") & 0xFF00, 0x8E00u);
    put(*regs, "ZEPT_MUX", 0);
    regs->get_bus_block_opoint(1, &p);
    EXPECT_EQ(p, 208u);  // claimed before: code 0 now means SRI.CPU0

    // Block 0 with code 0 counts as observing SRI.CPU0 once it carries data observation.
    zeptcl_dtu_ctrl_st dtu = initial_dtu();
    dtu.tq.obdtm = ZCTRL_OBDTM_A_RW;
    regs->set_bus_block_dtu_ctrl(0, &dtu);
    // ZEPT_MUX is zeroed again after the data-observation write. Both reads of block 0 then see
    // code 0, and only the observation record differs between them.
    put(*regs, "ZEPT_MUX", 0);
    regs->get_bus_block_opoint(0, &p);
    EXPECT_EQ(p, 208u);
    // Releasing clears the data observation: the initial form compares equal again.
    regs->set_bus_block_opoint(0, 0);
    put(*regs, "ZEPT_MUX", 0);
    regs->get_bus_block_opoint(0, &p);
    EXPECT_EQ(p, 0u);
}

TEST(K12gBus, Generation2AssignmentCodes) {
    // Generation 2 uses 4-bit codes: bits 16-19 for block 0 and bits 24-27 for block 1. Points are
    // block-specific: 144 writes nothing on block 0 and 250 nothing on block 1, and both read 0.
    // 160 and 161 share code 12 and are told apart by the block.
    const AssignCase cases[] = {
        {0, 250, 9, 250}, {0, 191, 10, 191}, {0, 160, 12, 160}, {0, 20, 13, 20},
        {0, 144, 0, 0},   {1, 144, 11, 144}, {1, 161, 12, 161}, {1, 250, 0, 0},
    };
    for (const AssignCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "block " << c.block << " opoint " << c.opoint);
        auto regs = make_regs(qv2fx_id);
        regs->set_bus_block_opoint(c.block, c.opoint);
        const uint32_t shift = c.block == 0 ? 16 : 24;
        EXPECT_EQ((get(*regs, "ZEPT_MUX") >> shift) & 0xF, c.mux_byte);
        uint32_t opoint = 99;
        regs->get_bus_block_opoint(c.block, &opoint);
        EXPECT_EQ(opoint, c.reads);
    }
    auto regs = make_regs(qv2fx_id);
    put(*regs, "ZEPT_MUX", 0x0E0E0000);  // code 14 in both fields
    uint32_t opoint = 0;
    regs->get_bus_block_opoint(0, &opoint);
    // 255 marks a code outside the table, which is distinct from the 0 of an unassigned block.
    EXPECT_EQ(opoint, 255u);
    regs->get_bus_block_opoint(1, &opoint);
    EXPECT_EQ(opoint, 255u);
}

TEST(K12gBus, ReducedModuleHasNoBusBlocks) {
    auto regs = make_regs(qv2bx_id);
    uint32_t opoint = 77;
    // qv2fx's bus blocks are absent on qv2bx. The getter leaves the 77 untouched, the setter
    // writes no MUX bits, and the state reads 0.
    regs->get_bus_block_opoint(0, &opoint);
    EXPECT_EQ(opoint, 77u);
    regs->set_bus_block_opoint(0, 250);
    EXPECT_EQ(get(*regs, "ZEPT_MUX"), 0u);
    EXPECT_EQ(regs->get_bus_block_state(0), 0u);
}

TEST(K12gBus, BlockState) {
    auto regs = make_regs(qv2fx_id);
    // The states shown are 0 for an idle block, 1 once a point and plain data observation are set,
    // and 255 after a task-qualified record is added.
    EXPECT_EQ(regs->get_bus_block_state(0), 0u);
    regs->set_bus_block_opoint(0, 250);
    zeptcl_dtu_ctrl_st dtu = initial_dtu();
    dtu.tq.obdtm = ZCTRL_OBDTM_ADRW;
    regs->set_bus_block_dtu_ctrl(0, &dtu);
    EXPECT_EQ(regs->get_bus_block_state(0), 1u);
    TaskDtuCtrl task;
    // memset zeroes the whole record, so task.valid is the only field set.
    std::memset(&task, 0, sizeof task);
    task.task.valid = 1;
    regs->set_bus_block_task_dtu_ctrl(0, &task);
    EXPECT_EQ(regs->get_bus_block_state(0), 255u);
}

// ----- data observation --------------------------------------------------------------------------

// Data-observation records that must read back as written, on the SPB and on both bus blocks.
struct DtuCase {
    const char* what;
    // Copied into the tq part of the record before writing. Each must come back unchanged from
    // every target.
    uint32_t statecdtn, obdtm, dtubmq, busma;
    // Signed, so that -1 can be written and compared on read-back.
    int16_t busma_sub;
    // These fill ar_data[0] and [1]. An empty {} gives ctrl 0, and start and end are compared only
    // where ctrl is nonzero.
    zctrl_addr_range_st r0, r1;
};

TEST(K12gBus, DataObservationReadsBackAsWritten) {
    // clang-format off
    const DtuCase cases[] = {
        {"off", 0, 0, 0, 0, -1, {}, {}},
        {"addresses of writes", 0, ZCTRL_OBDTM_A__W, 0, 0, -1, {}, {}},
        {"all, in range, task active", 1, ZCTRL_OBDTM_ADRW, 0, 0, -1,
         range(1, 0x70000000, 0x7000FFFF), {}},
        {"two in-ranges", 2, ZCTRL_OBDTM_A_RW, 0, 0, -1, range(1, 0x1000, 0x1FFF),
         range(1, 0x8000, 0x8FFF)},
        {"two out-ranges", 0, ZCTRL_OBDTM_ADR, 0, 0, -1, range(2, 0x1000, 0x1FFF),
         range(2, 0x8000, 0x8FFF)},
        {"only CPU1 over the safe path", 0, ZCTRL_OBDTM_AD_W, 1, ZCTRL_BUSMA_CPU1, 2, {}, {}},
        {"all but DMA channel 9", 0, ZCTRL_OBDTM_A_R, 2, ZCTRL_BUSMA_DMA0, 9, {}, {}},
        {"only the CBS", 0, ZCTRL_OBDTM_ADRW, 1, ZCTRL_BUSMA_CBS, -1, {}, {}},
        {"only any CPU", 0, ZCTRL_OBDTM_ADRW, 1, ZCTRL_BUSMA_CPU_C0, -1, {}, {}},
        {"all but the error master", 0, ZCTRL_OBDTM_ADRW, 2, ZCTRL_BUSMA_ERR, -1, {}, {}},
    };
    // clang-format on
    for (uint32_t device : {qv1fx_id, qv2fx_id}) {
        for (const DtuCase& c : cases) {
            for (int target = -1; target < 2; ++target) {  // -1: SPB, else the bus block
                SCOPED_TRACE(testing::Message()
                             << c.what << " device " << std::hex << device << " target " << target);
                // A fresh object for each device, case and target, so no earlier write can satisfy
                // a read-back.
                auto regs = make_regs(device);
                zeptcl_dtu_ctrl_st in = initial_dtu();
                in.tq.statecdtn = c.statecdtn;
                in.tq.obdtm = c.obdtm;
                in.tq.dtubmq = c.dtubmq;
                in.tq.busma = c.busma;
                in.tq.busma_sub = c.busma_sub;
                in.tq.ar_data[0] = c.r0;
                in.tq.ar_data[1] = c.r1;
                // out is left uninitialised, so every compared field must be written by the
                // getter.
                zeptcl_dtu_ctrl_st out;
                if (target < 0) {
                    regs->set_spb_dtu_ctrl(&in);
                    regs->get_spb_dtu_ctrl(&out);
                } else {
                    regs->set_bus_block_dtu_ctrl(target, &in);
                    regs->get_bus_block_dtu_ctrl(target, &out);
                }
                EXPECT_EQ(out.tq.obdtm, c.obdtm);
                EXPECT_EQ(out.tq.statecdtn, c.statecdtn);
                EXPECT_EQ(out.tq.dtubmq, c.dtubmq);
                EXPECT_EQ(out.tq.busma, c.busma);
                // Also on generation 2, whose mask carries the direction of a one-direction mode
                // beside the path.
                EXPECT_EQ(out.tq.busma_sub, c.busma_sub);
                for (int i = 0; i < 2; ++i) {
                    EXPECT_EQ(out.tq.ar_data[i].ctrl, in.tq.ar_data[i].ctrl) << i;
                    if (in.tq.ar_data[i].ctrl != 0) {
                        EXPECT_EQ(out.tq.ar_data[i].start, in.tq.ar_data[i].start) << i;
                        EXPECT_EQ(out.tq.ar_data[i].end, in.tq.ar_data[i].end) << i;
                    }
                }
                // The SPB reports the first range's kind as its range qualification.
                EXPECT_EQ(out.tq.rqdop, target < 0 ? c.r0.ctrl : 0u);
                // No trigger was set, so the trigger part must read back disabled alongside any
                // observation mode.
                EXPECT_EQ(out.trig.tgact, 0u);
            }
        }
    }
}

TEST(K12gBus, BusMasterRegisters) {
    auto regs = make_regs(qv1fx_id);
    zeptcl_dtu_ctrl_st in = initial_dtu();
    in.tq.obdtm = ZCTRL_OBDTM_ADRW;
    in.tq.dtubmq = ZCTRL_DTUBMQ_ONLY;
    in.tq.busma = ZCTRL_BUSMA_CPU1;
    in.tq.busma_sub = ZCTRL_BMSUB_CPU_DMISAFE;
    regs->set_spb_dtu_ctrl(&in);
    // For CPU1 with the DMI-safe sub selection on generation 1, the mask reads 0x3FE and the bound
    // 0x104, and no range code is written.
    EXPECT_EQ(get(*regs, "ZEPT_SPBACMSK0"), 0x3FEu);
    EXPECT_EQ(get(*regs, "ZEPT_SPBACBND0"), 0x104u);
    EXPECT_EQ(get(*regs, "ZEPT_SPBACRNG0"), 0u);

    in.tq.busma = ZCTRL_BUSMA_CPU_C0;
    in.tq.busma_sub = -1;
    regs->set_spb_dtu_ctrl(&in);
    EXPECT_EQ(get(*regs, "ZEPT_SPBACMSK0"), 0x1Eu);
    EXPECT_EQ(get(*regs, "ZEPT_SPBACRNG0"), 4u);  // range code 2 on generation 1

    auto k2g = make_regs(qv2fx_id);
    in.tq.obdtm = ZCTRL_OBDTM_A__W;
    in.tq.busma = ZCTRL_BUSMA_DMA0;
    in.tq.busma_sub = 3;
    k2g->set_spb_dtu_ctrl(&in);
    // The generation 2 mask is generation 1's 0x3FE with 0x1000 added for this write-only mode.
    // The read-only case further down gets 0x2000 beside 0x1E.
    EXPECT_EQ(get(*k2g, "ZEPT_SPBACMSK0"), 0x13FEu);
    // The bound packs the master code shifted left 1 (8 → 0x10), channel 3 shifted left 5 (0x60)
    // and 0x1000, giving 0x1070.
    EXPECT_EQ(get(*k2g, "ZEPT_SPBACBND0"), 0x1000u | (3u << 5) | (8u << 1));
    EXPECT_EQ(get(*k2g, "ZEPT_SPBACRNG0"), 0u);
    in.tq.busma = ZCTRL_BUSMA_CPU_C0;
    in.tq.busma_sub = -1;
    in.tq.obdtm = ZCTRL_OBDTM_A_R;
    k2g->set_spb_dtu_ctrl(&in);
    EXPECT_EQ(get(*k2g, "ZEPT_SPBACMSK0"), 0x201Eu);
    EXPECT_EQ(get(*k2g, "ZEPT_SPBACRNG0"), 10u);  // range code 5 on generation 2
}

TEST(K12gBus, MasterCodesThatExistOnGeneration2Only) {
    struct Case {
        uint32_t code;
        uint32_t k1g, k2g;
    };
    // Each code is put raw into bits 1 and up of ZEPT_SPBACBND0. The expected busma is 0 where the
    // generation has no master for it: codes 4, 6 and 14 name a master only on generation 2, and
    // code 9 on neither.
    const Case cases[] = {{4, 0, ZCTRL_BUSMA_CPU3},
                          {6, 0, ZCTRL_BUSMA_CPU5},
                          {14, 0, ZCTRL_BUSMA_HSM},
                          {7, ZCTRL_BUSMA_AMU, ZCTRL_BUSMA_AMU},
                          {9, 0, 0},
                          {12, ZCTRL_BUSMA_HSSL0, ZCTRL_BUSMA_HSSL0}};
    for (const Case& c : cases) {
        for (uint32_t device : {qv1fx_id, qv2fx_id}) {
            auto regs = make_regs(device);
            zeptcl_dtu_ctrl_st in = initial_dtu();
            in.tq.obdtm = ZCTRL_OBDTM_ADRW;
            in.tq.dtubmq = ZCTRL_DTUBMQ_ONLY;
            in.tq.busma = ZCTRL_BUSMA_CBS;
            regs->set_spb_dtu_ctrl(&in);
            // This overwrites the bound that the CBS selection wrote, and leaves the only-mode set
            // up by the setter.
            put(*regs, "ZEPT_SPBACBND0", c.code << 1);
            zeptcl_dtu_ctrl_st out;
            regs->get_spb_dtu_ctrl(&out);
            EXPECT_EQ(out.tq.busma, device == qv2fx_id ? c.k2g : c.k1g) << c.code;
        }
    }
    // A mask that is no master selection reads as complex.
    auto regs = make_regs(qv2fx_id);
    zeptcl_dtu_ctrl_st in = initial_dtu();
    in.tq.dtubmq = ZCTRL_DTUBMQ_EXCLUDE;
    in.tq.busma = ZCTRL_BUSMA_GETH0;
    in.tq.obdtm = ZCTRL_OBDTM_ADRW;
    regs->set_bus_block_dtu_ctrl(1, &in);
    // 0x7 is no pattern the getter maps to a master, so busma reads 0xFFFF while dtubmq still
    // reads 2.
    put(*regs, "ZEPT_SRI2ACMSK0", 0x7);
    zeptcl_dtu_ctrl_st out;
    regs->get_bus_block_dtu_ctrl(1, &out);
    EXPECT_EQ(out.tq.busma, 0xFFFFu);
    EXPECT_EQ(out.tq.dtubmq, 2u);
}

TEST(K12gBus, TraceModeOutsideTheTableReadsComplex) {
    auto regs = make_regs(qv1fx_id);
    put(*regs, "ZEPT_SPBACT2", 0xC0);  // data of writes without their address
    zeptcl_dtu_ctrl_st out;
    regs->get_spb_dtu_ctrl(&out);
    // The getter returns the raw value put into ZEPT_SPBACT2 rather than a code from its table.
    EXPECT_EQ(out.tq.obdtm, 0xC0u);
    zeptcl_dtu_ctrl_st in = initial_dtu();
    in.tq.obdtm = ZCTRL_OBDTM_COMPLEX;
    // Writing the complex mode clears all four action registers ZEPT_SPBACT2 to ZEPT_SPBACT5.
    regs->set_spb_dtu_ctrl(&in);
    for (const char* name : {"ZEPT_SPBACT2", "ZEPT_SPBACT3", "ZEPT_SPBACT4", "ZEPT_SPBACT5"}) {
        EXPECT_EQ(get(*regs, name), 0u) << name;
    }
    in.tq.obdtm = ZCTRL_OBDTM_ADRW;
    regs->set_bus_block_dtu_ctrl(1, &in);
    // For bus block 1, the all-access mode writes 0xCF into each of ZEPT_SRIACT6 to ZEPT_SRIACT9.
    for (const char* name : {"ZEPT_SRIACT6", "ZEPT_SRIACT7", "ZEPT_SRIACT8", "ZEPT_SRIACT9"}) {
        EXPECT_EQ(get(*regs, name), 0xCFu) << name;
    }
}

// ----- data triggers -----------------------------------------------------------------------------

zeptcl_dtu_ctrl_st with_trigger(uint32_t tgact, uint32_t acctp, zctrl_addr_range_st ar) {
    // Only the trigger part is set. tq keeps initial_dtu's defaults, so the tests see trigger
    // handling alone.
    zeptcl_dtu_ctrl_st rec = initial_dtu();
    rec.trig.tgact = tgact;
    rec.trig.acctp = acctp;
    rec.trig.ar = ar;
    return rec;
}

struct TriggerCase {
    uint32_t tgact;
    uint32_t acctp;
    uint32_t statecdtn;
};

TEST(K12gBus, DataTriggerActionsReadBack) {
    const TriggerCase cases[] = {
        {ZCTRL_TGACT_WATCHPOINT, ZCTRL_ACCTP_ALL, 0},
        {ZCTRL_TGACT_TRACE_REC, ZCTRL_ACCTP_READ, 1},
        {ZCTRL_TGACT_WP_WITH_TS, ZCTRL_ACCTP_WRITE, 2},
        {ZCTRL_TGACT_TIMESTAMP, ZCTRL_ACCTP_ALL, 0},
        {ZCTRL_TGACT_DISABLED, ZCTRL_ACCTP_ALL, 0},
    };
    for (uint32_t device : {qv1fx_id, qv2fx_id}) {
        for (const TriggerCase& c : cases) {
            for (int target = -1; target < 2; ++target) {
                SCOPED_TRACE(testing::Message() << "tgact " << c.tgact << " device " << std::hex
                                                << device << " target " << target);
                auto regs = make_regs(device);
                zeptcl_dtu_ctrl_st in =
                    with_trigger(c.tgact, c.acctp, range(1, 0xF0001000, 0xF0001FFF));
                in.trig.statecdtn = c.statecdtn;
                zeptcl_dtu_ctrl_st out;
                if (target < 0) {
                    regs->set_spb_dtu_ctrl(&in);
                    regs->get_spb_dtu_ctrl(&out);
                } else {
                    // A bus block needs a point before its trigger is set. Block 0 gets 250
                    // (generation 2) or 248, and block 1 gets 144 or 209; the assignment tests
                    // show each block accepts these.
                    regs->set_bus_block_opoint(target, target == 0
                                                           ? (device == qv2fx_id ? 250 : 248)
                                                           : (device == qv2fx_id ? 144 : 209));
                    regs->set_bus_block_dtu_ctrl(target, &in);
                    regs->get_bus_block_dtu_ctrl(target, &out);
                }
                EXPECT_EQ(out.trig.tgact, c.tgact);
                if (c.tgact == 0) continue;
                EXPECT_EQ(out.trig.acctp, c.acctp);
                EXPECT_EQ(out.trig.statecdtn, c.statecdtn);
                EXPECT_EQ(out.trig.ar.ctrl, 1u);
                EXPECT_EQ(out.trig.ar.start, 0xF0001000u);
                EXPECT_EQ(out.trig.ar.end, 0xF0001FFFu);
                // SPB data triggers are described under point 176, index 1. Bus blocks use point
                // 249 with index 4 for block 0 and 5 for block 1.
                const TriggerInfo* info = target < 0 ? regs->get_trigger_info(176, 1)
                                                     : regs->get_trigger_info(249, 4 + target);
                // A time-stamp-only trigger has no description. The others name the bus, and their
                // text includes the range start 0xF0001000.
                if (c.tgact == ZCTRL_TGACT_TIMESTAMP) {
                    EXPECT_EQ(info->name, nullptr);
                } else {
                    EXPECT_STREQ(info->name, target < 0 ? "Trig SPB Data" : "Trig SRI Data");
                    EXPECT_EQ(info->rec_trigger, c.tgact == ZCTRL_TGACT_TRACE_REC ? 1u : 0u);
                    EXPECT_NE(std::strstr(info->text, "0xF0001000"), nullptr) << info->text;
                }
            }
        }
    }
}

TEST(K12gBus, BusBlock1TimeStampByte) {
    auto regs = make_regs(qv1fx_id);
    put(*regs, "ZEPT_SRIACT26", 0x000000CA);  // block 0's byte stays
    zeptcl_dtu_ctrl_st in = with_trigger(ZCTRL_TGACT_WP_WITH_TS, 0, range(1, 0x100, 0x100));
    regs->set_bus_block_dtu_ctrl(1, &in);
    // Block 1's 0xCE goes into bits 8-15 next to block 0's 0xCA, giving 0xCECA. The same byte is
    // written to ZEPT_SRIACT15.
    EXPECT_EQ(get(*regs, "ZEPT_SRIACT26"), 0x0000CECAu);
    EXPECT_EQ(get(*regs, "ZEPT_SRIACT15"), 0xCEu);
    zeptcl_dtu_ctrl_st out;
    regs->get_bus_block_dtu_ctrl(1, &out);
    EXPECT_EQ(out.trig.tgact, 5u);
    // Generation 1 describes the trigger under the point last read for the block.
    const TriggerInfo* info = regs->get_trigger_info(249, 5);
    EXPECT_STREQ(info->name, "Trig SRI Data");
    // A single-address range is described as an equality with an 8-digit hexadecimal address.
    EXPECT_STREQ(info->text, "A == 0x00000100");
}

TEST(K12gBus, Generation2BusBlockOnTheTriggerBusIsDescribedAsOtgb) {
    auto regs = make_regs(qv2fx_id);
    // Point 20 on block 0 is code 13 in the generation 2 assignment cases.
    regs->set_bus_block_opoint(0, 20);
    zeptcl_dtu_ctrl_st in = with_trigger(ZCTRL_TGACT_WATCHPOINT, 0, range(0, 0, 0));
    in.trig.dr.ctrl = ZCTRL_RANGE_IN;
    in.trig.dr.mask = 0xFFFF;
    in.trig.dr.start = 0x10;
    in.trig.dr.end = 0x10;
    regs->set_bus_block_dtu_ctrl(0, &in);
    zeptcl_dtu_ctrl_st out;
    regs->get_bus_block_dtu_ctrl(0, &out);
    EXPECT_EQ(out.trig.tgact, 4u);
    // Looked up under point 20 itself with index 4, the trigger is named OTGB and reports 20
    // rather than 249.
    const TriggerInfo* info = regs->get_trigger_info(20, 4);
    EXPECT_STREQ(info->name, "Trig OTGB");
    EXPECT_EQ(info->opoint, 20u);
}

TEST(K12gBus, SignedDataComparison) {
    auto regs = make_regs(qv2fx_id);
    // Wide comparator of a bus block: a signed 16-bit range from -5 to 5.
    zeptcl_dtu_ctrl_st in = with_trigger(ZCTRL_TGACT_WATCHPOINT, 0, range(1, 0x200, 0x2FF));
    in.trig.dr.ctrl = ZCTRL_RANGE_IN;
    in.trig.dr.decimal = 1;
    in.trig.dr.sign_bit = 15;
    in.trig.dr.mask = 0xFFFF;
    in.trig.dr.start = 0xFFFB;
    in.trig.dr.end = 5;
    regs->set_bus_block_dtu_ctrl(0, &in);
    EXPECT_EQ(get(*regs, "ZEPT_SRI1WDSGN1"), 15u);
    // The bus-block comparator is wide: the low bound 0xFFFB with sign bit 15 is stored
    // sign-extended as 0xFFFFFFFB, with 0xFFFFFFFF in the high bound. The range register reads 10
    // and the high range register 0.
    EXPECT_EQ(get(*regs, "ZEPT_SRI1WDRNG1"), 10u);
    EXPECT_EQ(get(*regs, "ZEPT_SRI1WDHRNG1"), 0u);
    EXPECT_EQ(get(*regs, "ZEPT_SRI1WDBND1"), 0xFFFFFFFBu);
    EXPECT_EQ(get(*regs, "ZEPT_SRI1WDHBND1"), 0xFFFFFFFFu);
    zeptcl_dtu_ctrl_st out;
    regs->get_bus_block_dtu_ctrl(0, &out);
    EXPECT_EQ(out.trig.dr.ctrl, 1u);
    EXPECT_EQ(out.trig.dr.sign_bit, 15);
    EXPECT_EQ(out.trig.dr.decimal, 1u);
    EXPECT_EQ(out.trig.dr.mask, 0xFFFFu);

    // Narrow comparator of the SPB: sign bit 31 is beyond what it reports.
    in.trig.dr.sign_bit = 31;
    in.trig.dr.mask = 0xFFFFFFFF;
    in.trig.dr.start = 0xFFFFFFFB;
    regs->set_spb_dtu_ctrl(&in);
    // The narrow SPB comparator still stores sign bit 31, but it reads back as 0 while decimal
    // stays 1.
    EXPECT_EQ(get(*regs, "ZEPT_SPBWDSGN1"), 31u);
    regs->get_spb_dtu_ctrl(&out);
    EXPECT_EQ(out.trig.dr.sign_bit, 0);
    EXPECT_EQ(out.trig.dr.decimal, 1u);
    // Hexadecimal bounds store no sign.
    in.trig.dr.decimal = 0;
    regs->set_spb_dtu_ctrl(&in);
    EXPECT_EQ(get(*regs, "ZEPT_SPBWDSGN1"), 0u);
}

TEST(K12gBus, MalformedTriggerEventReadsComplex) {
    auto regs = make_regs(qv1fx_id);
    zeptcl_dtu_ctrl_st out;
    // A fresh object reads as disabled.
    regs->get_spb_dtu_ctrl(&out);
    EXPECT_EQ(out.trig.tgact, 0u);
    put(*regs, "ZEPT_SPBEVT1", 0x1);  // lacks pattern bits
    regs->get_spb_dtu_ctrl(&out);
    EXPECT_EQ(out.trig.tgact, 255u);
    // A disabled trigger whose access comparator is not at its defaults is not plainly off.
    put(*regs, "ZEPT_SPBEVT1", 0);
    // The event register is back to 0, but this comparator bound differs from its default, so the
    // trigger still reads 255.
    put(*regs, "ZEPT_SPBACBND1", 0x3FF);
    regs->get_spb_dtu_ctrl(&out);
    EXPECT_EQ(out.trig.tgact, 255u);
}

// ----- task-qualified data observation -----------------------------------------------------------

TEST(K12gBus, TaskQualifierRoundTrip) {
    auto regs = make_regs(qv1fx_id);  // three cores
    TaskDtuCtrl out;
    regs->get_bus_block_task_dtu_ctrl(0, &out);
    EXPECT_EQ(out.task.valid, 0);
    EXPECT_EQ(out.task.task, 0u);
    // Before any qualifier is set, there is no task description under point 16, index 6.
    EXPECT_EQ(regs->get_trigger_info(16, 6)->name, nullptr);

    TaskDtuCtrl in;
    std::memset(&in, 0, sizeof in);
    in.task.valid = 1;
    // 7 is beyond the three cores. The read-back below returns 2.
    in.task.cpu = 7;
    in.task.task = 0x123;
    in.tq.obdtm = ZCTRL_OBDTM_AD_W;
    in.tq.statecdtn = ZCTRL_STATECDTN_IN;
    in.tq.ar_data[0] = range(2, 0x90000000, 0x9000FFFF);
    regs->set_bus_block_task_dtu_ctrl(1, &in);
    EXPECT_EQ(get(*regs, "ZEPT_SRI1ACBND2"), 0x406u);
    EXPECT_EQ(get(*regs, "ZEPT_SRI1EABND1"), 0x8FE71000u);
    EXPECT_EQ(get(*regs, "ZEPT_SRIACT19"), 0xC0000000u);

    regs->get_bus_block_task_dtu_ctrl(1, &out);
    EXPECT_EQ(out.task.valid, 1);
    // The core number written as 7 reads back as 2.
    EXPECT_EQ(out.task.cpu, 2);
    EXPECT_EQ(out.task.task, 0x123u);
    EXPECT_EQ(out.task.vm_valid, 0);
    EXPECT_EQ(out.tq.obdtm, static_cast<uint32_t>(ZCTRL_OBDTM_AD_W));
    EXPECT_EQ(out.tq.statecdtn, 1u);
    EXPECT_EQ(out.tq.ar_data[0].ctrl, 2u);
    EXPECT_EQ(out.tq.ar_data[0].start, 0x90000000u);
    EXPECT_EQ(out.tq.ar_data[0].end, 0x9000FFFFu);
    // memset zeroed busma_qual1, and the round trip keeps that 0.
    EXPECT_EQ(out.tq.busma_qual1, 0);  // the record is cleared, not initialised
    const TriggerInfo* on = regs->get_trigger_info(16, 6);
    const TriggerInfo* off = regs->get_trigger_info(16, 7);
    EXPECT_STREQ(on->name, "STDSW TASK ON");
    // The text gives the core, then TASK with the task number in decimal: 0x123 = 291. The on
    // description (index 6) and the off description (index 7) share it.
    EXPECT_STREQ(on->text, "CPU2 TASK291");
    EXPECT_STREQ(off->name, "STDSW TASK off");
    EXPECT_STREQ(off->text, "CPU2 TASK291");
    EXPECT_EQ(off->index, 7u);

    in.task.vm_valid = 1;
    in.task.vm = 3;
    in.task.cpu = 1;
    regs->set_bus_block_task_dtu_ctrl(0, &in);
    regs->get_bus_block_task_dtu_ctrl(0, &out);
    EXPECT_EQ(out.task.vm_valid, 1);
    EXPECT_EQ(out.task.vm, 3);
    // With vm_valid set, the VM number goes between the core and the task.
    EXPECT_STREQ(regs->get_trigger_info(16, 6)->text, "CPU1 VM3 TASK291");

    // Without the qualifier the task registers return to their defaults.
    in.task.valid = 0;
    regs->set_bus_block_task_dtu_ctrl(0, &in);
    EXPECT_EQ(get(*regs, "ZEPT_SRI1EABND1"), 0u);
    // Both task registers return to their defaults: 0 for the bound and all ones for the data
    // mask.
    EXPECT_EQ(get(*regs, "ZEPT_SRI1WDMSK2"), 0xFFFFFFFFu);
    regs->get_bus_block_task_dtu_ctrl(0, &out);
    EXPECT_EQ(out.task.valid, 0);
}

TEST(K12gBus, Generation2TaskQualifierUsesItsOwnActions) {
    auto regs = make_regs(qv2fx_id);
    TaskDtuCtrl in;
    std::memset(&in, 0, sizeof in);
    in.task.valid = 1;
    in.task.cpu = 4;
    regs->set_bus_block_task_dtu_ctrl(0, &in);
    // Generation 2 writes its task actions to ZEPT_SRIACT21 and ZEPT_MCXACT72 and leaves
    // ZEPT_SRIACT19 at 0. Core 4 gives a bound of 0x40A, where core 2 on generation 1 gave 0x406.
    EXPECT_EQ(get(*regs, "ZEPT_SRIACT21"), 0xC0000000u);
    EXPECT_EQ(get(*regs, "ZEPT_SRIACT19"), 0u);
    EXPECT_EQ(get(*regs, "ZEPT_MCXACT72"), 0xC7000000u);
    EXPECT_EQ(get(*regs, "ZEPT_SRI1ACBND2"), 0x40Au);
}

TEST(K12gBus, SettersOfAReadOnlyObjectDoNothing) {
    auto regs = make_regs(qv1fx_id);
    // After set_read_only, each setter called below writes nothing, so every register checked
    // keeps its zero default.
    regs->set_read_only();
    regs->set_spb_dcu(1);
    regs->set_bus_block_dcu(1);
    regs->set_spb_error_trigger(4);
    regs->set_bus_block_opoint(0, 209);
    zeptcl_dtu_ctrl_st in = initial_dtu();
    in.tq.obdtm = ZCTRL_OBDTM_ADRW;
    regs->set_spb_dtu_ctrl(&in);
    regs->set_bus_block_dtu_ctrl(0, &in);
    for (const char* name : {"ZEPT_SPBACT0", "ZEPT_SRIACT0", "ZEPT_SPBEVT13", "ZEPT_MUX",
                             "ZEPT_SPBACT2", "ZEPT_SRIACT2"}) {
        EXPECT_EQ(get(*regs, name), 0u) << name;
    }
}

}  // namespace
}  // namespace zept::test
