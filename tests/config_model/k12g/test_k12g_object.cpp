// The full-module configuration classes of generations 1 and 2: creation, device set-up, register
// access by address, defaults, device change, the per-point decoder parameter and the register
// numbers the classes index their image by.
#include <gtest/gtest.h>

#include <cstring>

#include "config_model/k12g/config_regs_k12g_regs.h"
#include "k12g_fixture.h"

namespace zept::test {
namespace {

// ----- register numbers -----------------------------------------------------------------------

struct NumberCase {
    uint16_t number;
    const char* name;
};

// Checks that the register-number accessors and the name table agree. TC-block numbers are the
// first TCX number plus the in-block position from in_tcx, with tcy_distance or tcz_distance added
// for TCY and TCZ; SRI2 numbers are the SRI1 number plus sri2_distance.
TEST(K12gRegisterNumbers, NameTheRegistersOfTheMap) {
    using namespace k12g;
    const uint16_t tcx = k12g_first_tcx;
    // clang-format off
    const NumberCase cases[] = {
        {k12g_regs::zept_clc.number, "ZEPT_CLC"},
        {k12g_regs::zept_mux.number, "ZEPT_MUX"},
        {k12g_regs::zept_sessidl.number, "ZEPT_SESSIDL"},
        {k12g_regs::zept_sessidh.number, "ZEPT_SESSIDH"},
        {k12g_regs::zept_mux_tc_rc.number, "ZEPT_MUX_TC_RC"},
        {k12g_regs::zept_fifobot.number, "ZEPT_FIFOBOT"},
        {k12g_regs::zept_fifopre.number, "ZEPT_FIFOPRE"},
        {k12g_regs::zept_fifotop.number, "ZEPT_FIFOTOP"},
        {k12g_regs::zept_fifoctl.number, "ZEPT_FIFOCTL"},
        {k12g_regs::zept_fifoovrcnt.number, "ZEPT_FIFOOVRCNT"},
        {k12g_regs::zept_tsuemucnt.number, "ZEPT_TSUEMUCNT"},
        {k12g_regs::zept_mcxevt(0).number, "ZEPT_MCXEVT0"},
        {k12g_regs::zept_mcxevt(23).number, "ZEPT_MCXEVT23"},
        {k12g_regs::zept_mcxact(0).number, "ZEPT_MCXACT0"},
        {k12g_regs::zept_mcxact(80).number, "ZEPT_MCXACT80"},
        {k12g_regs::zept_mcxccl(14).number, "ZEPT_MCXCCL14"},
        {k12g_regs::zept_mcxlmt(14).number, "ZEPT_MCXLMT14"},
        {k12g_regs::zept_mcxcnt(31).number, "ZEPT_MCXCNT31"},
        {static_cast<uint16_t>(tcx + in_tcx(k12g_regs::zept_tcxcft)), "ZEPT_TCXCFT"},
        {static_cast<uint16_t>(tcx + in_tcx(k12g_regs::zept_tcxeabnd(4))), "ZEPT_TCXEABND4"},
        {static_cast<uint16_t>(tcx + in_tcx(k12g_regs::zept_tcxearng(7))), "ZEPT_TCXEARNG7"},
        {static_cast<uint16_t>(tcx + in_tcx(k12g_regs::zept_tcxwdbnd(1))), "ZEPT_TCXWDBND1"},
        {static_cast<uint16_t>(tcx + in_tcx(k12g_regs::zept_tcxwdrng(1))), "ZEPT_TCXWDRNG1"},
        {static_cast<uint16_t>(tcx + in_tcx(k12g_regs::zept_tcxwdmsk(3))), "ZEPT_TCXWDMSK3"},
        {static_cast<uint16_t>(tcx + in_tcx(k12g_regs::zept_tcxwdsgn(0))), "ZEPT_TCXWDSGN0"},
        {static_cast<uint16_t>(tcx + in_tcx(k12g_regs::zept_tcxacmsk(3))), "ZEPT_TCXACMSK3"},
        {static_cast<uint16_t>(tcx + in_tcx(k12g_regs::zept_tcxevt(15))), "ZEPT_TCXEVT15"},
        {static_cast<uint16_t>(tcx + in_tcx(k12g_regs::zept_tcxact(23))), "ZEPT_TCXACT23"},
        {static_cast<uint16_t>(tcx + in_tcx(k12g_regs::zept_tcxipbnd(3))), "ZEPT_TCXIPBND3"},
        {static_cast<uint16_t>(tcx + in_tcx(k12g_regs::zept_tcxiprng(5))), "ZEPT_TCXIPRNG5"},
        {static_cast<uint16_t>(tcx + tcy_distance + in_tcx(k12g_regs::zept_tcxevt(6))), "ZEPT_TCYEVT6"},
        {static_cast<uint16_t>(tcx + tcz_distance + in_tcx(k12g_regs::zept_tcxact(19))), "ZEPT_TCZACT19"},
        {k12g_regs::zept_spbeabnd(3).number, "ZEPT_SPBEABND3"},
        {k12g_regs::zept_spbwdsgn(1).number, "ZEPT_SPBWDSGN1"},
        {k12g_regs::zept_spbacmsk(3).number, "ZEPT_SPBACMSK3"},
        {k12g_regs::zept_spbevt(15).number, "ZEPT_SPBEVT15"},
        {k12g_regs::zept_spbact(14).number, "ZEPT_SPBACT14"},
        {k12g_regs::zept_sri1eabnd(1).number, "ZEPT_SRI1EABND1"},
        {k12g_regs::zept_sri1wdhbnd(2).number, "ZEPT_SRI1WDHBND2"},
        {k12g_regs::zept_sri1wdhrng(2).number, "ZEPT_SRI1WDHRNG2"},
        {k12g_regs::zept_sri1wdhmsk(2).number, "ZEPT_SRI1WDHMSK2"},
        {k12g_regs::zept_sri1wdsgn(2).number, "ZEPT_SRI1WDSGN2"},
        {k12g_regs::zept_sri1acmsk(2).number, "ZEPT_SRI1ACMSK2"},
        {static_cast<uint16_t>(k12g_regs::zept_sri1acmsk(1).number + sri2_distance), "ZEPT_SRI2ACMSK1"},
        {static_cast<uint16_t>(k12g_regs::zept_sri1wdbnd(1).number + sri2_distance), "ZEPT_SRI2WDBND1"},
        {k12g_regs::zept_srievt(15).number, "ZEPT_SRIEVT15"},
        {k12g_regs::zept_sriact(26).number, "ZEPT_SRIACT26"},
        {k12g_regs::zept_spbdcsts.number, "ZEPT_SPBDCSTS"},
    };
    // clang-format on
    for (const NumberCase& c : cases) {
        // ASSERT rather than EXPECT: a number at or past k12g_num_regs would index past the name
        // table on the next line, so the test stops there.
        ASSERT_LT(c.number, k12g_num_regs) << c.name;
        // STREQ compares the text, so a wrong index fails with both names printed.
        EXPECT_STREQ(k12g_reg_names[c.number], c.name);
    }
}

// ----- creation and device set-up ----------------------------------------------------------------

TEST(K12gObject, FreshObjectRefusesEveryWriteUntilInitDevice) {
    // Default-constructed with no device taken: the object counts as read-only.
    CZeptConfigRegsK1g regs;
    EXPECT_TRUE(regs.is_read_only());
    EXPECT_FALSE(regs.set_reg(k1g_base + 0x20C, 5));
    // A higher-level setter is refused too while read-only: the modified flag stays clear.
    regs.set_mcx_time(ZCTRL_TIME_TICKS);
    EXPECT_FALSE(regs.is_modified());

    // init_device is what lifts read-only; it also resets the image, which already counts as a
    // modification.
    regs.init_device(qv1fx_id);
    EXPECT_FALSE(regs.is_read_only());
    EXPECT_TRUE(regs.is_modified());  // the reset after the device was taken
    EXPECT_TRUE(regs.set_reg(k1g_base + 0x20C, 5));
    EXPECT_EQ(get(regs, "ZEPT_FIFOTOP"), 5u);

    // set_read_only brings the gate back, and it covers reset_regs as well: FIFOTOP keeps the 5
    // written above instead of returning to its default.
    regs.set_read_only();
    EXPECT_FALSE(regs.set_reg(k1g_base + 0x20C, 6));
    regs.reset_regs();
    EXPECT_EQ(get(regs, "ZEPT_FIFOTOP"), 5u);
}

TEST(K12gObject, CreateMakesAnUninitialisedObjectOfTheClass) {
    // create hands back a base-class pointer; dynamic_cast proves the concrete class, and the
    // object starts read-only like a constructed one.
    const std::unique_ptr<CZeptConfigRegs> made_k2g = CZeptConfigRegsK2g::create();
    auto* k2g = dynamic_cast<CZeptConfigRegsK2g*>(made_k2g.get());
    ASSERT_NE(k2g, nullptr);
    EXPECT_TRUE(k2g->is_read_only());
    const std::unique_ptr<CZeptConfigRegs> made_k1g = CZeptConfigRegsK1g::create();
    auto* k1g = dynamic_cast<CZeptConfigRegsK1g*>(made_k1g.get());
    ASSERT_NE(k1g, nullptr);
    // The descriptor is read only after init_device has taken a device.
    k1g->init_device(qv1fx_id);
    EXPECT_EQ(k1g->descriptor()->zept_version, 0x310u);
}

struct SetupCase {
    uint32_t device;
    uint32_t bus_blocks;
    bool spb;
    uint32_t cpu_blocks;
};

// Generation-1 ids give 2 CPU blocks. qv2fx, qv2dx_ext and 0x0A20ED83 give 3. qv2bx and qv2ax_ext
// have no bus blocks and no SPB point. Every device in the table has 2 bus blocks or none.
TEST(K12gObject, DeviceSetUpGivesBlocksAndSpb) {
    const SetupCase cases[] = {
        {qv1fx_id, 2, true, 2},   {qv1ex_id, 2, true, 2},  {qv1cx_id, 2, true, 2},
        {0x0A00ED83, 2, true, 2}, {qv2fx_id, 2, true, 3},  {qv2dx_ext_id, 2, true, 3},
        {0x0A20ED83, 2, true, 3}, {qv2bx_id, 0, false, 2}, {qv2ax_ext_id, 0, false, 2},
    };
    for (const SetupCase& c : cases) {
        auto regs = make_regs(c.device);
        // std::hex prints the failing device id in hex.
        EXPECT_EQ(regs->bus_block_count(), c.bus_blocks) << std::hex << c.device;
        EXPECT_EQ(regs->has_spb_opoint(), c.spb) << std::hex << c.device;
        EXPECT_EQ(regs->num_cpu_blocks(), c.cpu_blocks) << std::hex << c.device;
    }
}

// After set-up, MCXEVT0 holds a marker (0xFDFDFDFD on generation 1, 0xFFDDDDFD on generation 2)
// and not its default of 0. The rest of the image holds defaults.
TEST(K12gObject, ResetWritesTheNotSetMarkerOverTheDefault) {
    auto k1g = make_regs(qv1fx_id);
    auto k2g = make_regs(qv2fx_id);
    EXPECT_EQ(get(*k1g, "ZEPT_MCXEVT0"), 0xFDFDFDFDu);
    EXPECT_EQ(get(*k2g, "ZEPT_MCXEVT0"), 0xFFDDDDFDu);
    EXPECT_EQ(k1g->get_reg_default(reg_offset("ZEPT_MCXEVT0")), 0u);
    EXPECT_EQ(k2g->get_reg_default(reg_offset("ZEPT_MCXEVT0")), 0u);
    // The other registers hold their defaults.
    for (const char* name : {"ZEPT_CLC", "ZEPT_ID", "ZEPT_FIFOTOP", "ZEPT_FIFOCTL",
                             "ZEPT_TCXEARNG3", "ZEPT_SRI2WDHMSK1", "ZEPT_TCYACMSK2",
                             "ZEPT_SPBACMSK0", "ZEPT_TCXIDMSK1", "ZEPT_TCZIPRNG5"}) {
        EXPECT_EQ(get(*k2g, name), k2g->get_reg_default(reg_offset(name))) << name;
    }
    // 0xEFEFEFEF is FIFOTOP's default on generation 1; the tile tests use it as the never-set
    // FIFOTOP.
    EXPECT_EQ(get(*k1g, "ZEPT_FIFOTOP"), 0xEFEFEFEFu);
}

// ----- register access ---------------------------------------------------------------------------

TEST(K12gObject, GetRegTakesOffsetsAndWindowAddresses) {
    // get_reg accepts a module offset or a bus address, and both reach the same register.
    auto regs = make_regs(qv1fx_id);
    uint32_t by_offset = 0;
    uint32_t by_address = 0;
    ASSERT_TRUE(regs->get_reg(0x20C, &by_offset));
    ASSERT_TRUE(regs->get_reg(0xF90E820C, &by_address));
    EXPECT_EQ(by_offset, 0xEFEFEFEFu);
    EXPECT_EQ(by_address, by_offset);

    // The sentinel shows that a failed read leaves the output untouched.
    uint32_t untouched = 0x1234;
    EXPECT_FALSE(regs->get_reg(0x00C, &untouched));       // gap in the map
    EXPECT_FALSE(regs->get_reg(0x202, &untouched));       // not a multiple of 4
    EXPECT_FALSE(regs->get_reg(0xF90E9000, &untouched));  // window address in a gap
    EXPECT_FALSE(regs->get_reg(0xF90F8000, &untouched));  // one past the window: no such source
    EXPECT_EQ(untouched, 0x1234u);

    auto k2g = make_regs(qv2fx_id);
    // Generation 2 sits at another bus base: 0xFA01020C reaches offset 0x20C, FIFOTOP, with the
    // same default.
    ASSERT_TRUE(k2g->get_reg(0xFA01020C, &by_address));
    EXPECT_EQ(by_address, 0xEFEFEFEFu);
}

TEST(K12gObject, SetRegTakesWindowAddressesOnly) {
    // set_reg is stricter than get_reg: only bus addresses are accepted, and an offset or a gap
    // address is refused.
    auto regs = make_regs(qv1fx_id);
    EXPECT_FALSE(regs->set_reg(0x20C, 1));  // no offset form
    EXPECT_FALSE(regs->set_reg(0xF90E800C, 1));
    // 0xF90E8204 is offset 0x204, which the next check shows to be FIFOBOT.
    EXPECT_TRUE(regs->set_reg(0xF90E8204, 0x4000));
    EXPECT_EQ(get(*regs, "ZEPT_FIFOBOT"), 0x4000u);
    // The converter's trigger-source register lies outside the window.
    EXPECT_TRUE(regs->set_reg(0xF0020028, 1));
    uint32_t value = 0;
    // The outside register reads back at the same address, so the object keeps it beside the
    // module image.
    EXPECT_TRUE(regs->get_reg(0xF0020028, &value));
    EXPECT_EQ(value, 1u);
}

TEST(K12gObject, SetRegsCountsTheAcceptedPairs) {
    // set_regs writes pair by pair, skips refused pairs, reports false if any was refused, and
    // counts the accepted ones.
    auto regs = make_regs(qv2fx_id);
    uint32_t addresses[10];
    uint32_t values[10];
    for (uint32_t i = 0; i < 10; ++i) {
        // MCXACT registers lie 4 bytes apart, so pair i hits MCXACTi, as the MCXACT3 and MCXACT9
        // reads confirm.
        addresses[i] = k2g_base + reg_offset("ZEPT_MCXACT0") + 4 * i;
        values[i] = 0x100 + i;
    }
    addresses[4] = k2g_base + 0x00C;  // no register there
    uint16_t accepted = 0;
    // The bad fifth pair does not stop the loop: 9 of 10 are accepted, MCXACT9 after it is still
    // written, and MCXACT4 keeps 0.
    EXPECT_FALSE(regs->set_regs(addresses, values, 10, &accepted));
    EXPECT_EQ(accepted, 9);
    EXPECT_EQ(get(*regs, "ZEPT_MCXACT9"), 0x109u);
    EXPECT_EQ(get(*regs, "ZEPT_MCXACT3"), 0x103u);
    EXPECT_EQ(get(*regs, "ZEPT_MCXACT4"), 0u);
    // Four valid pairs give true, and a null count pointer is accepted.
    EXPECT_TRUE(regs->set_regs(addresses, values, 4, nullptr));
}

TEST(K12gObject, RegisterNamesInsideAndOutsideTheWindow) {
    // Names come only from bus addresses: an offset or a gap gives "ERROR", while the outside
    // converter register has its own name.
    auto regs = make_regs(qv1fx_id);
    EXPECT_STREQ(regs->get_reg_name(0xF90E820C), "ZEPT_FIFOTOP");
    EXPECT_STREQ(regs->get_reg_name(0x20C), "ERROR");
    EXPECT_STREQ(regs->get_reg_name(0xF90E800C), "ERROR");
    EXPECT_STREQ(regs->get_reg_name(0xF0020028), "EVADC_OCS");
    auto k2g = make_regs(qv2fx_id);
    // 0xFA019054 is the generation-2 base from above plus 0x9054, which is TCZIPRNG5.
    EXPECT_STREQ(k2g->get_reg_name(0xFA019054), "ZEPT_TCZIPRNG5");
}

struct DefaultCase {
    uint32_t offset;
    uint32_t k1g;
    uint32_t k2g;
};

// get_reg_default takes both offsets and bus addresses, and any address it cannot place gives 0
// rather than failing. Generation 1 also resolves the generation-2 bus address of FIFOTOP, and
// generation 2 reads the generation-1 address as a TCZ gap.
TEST(K12gObject, DefaultsByOffsetFoldOntoTheModuleOnGeneration1) {
    const DefaultCase cases[] = {
        {0x20C, 0xEFEFEFEF, 0xEFEFEFEF},
        {0xF90E820C, 0xEFEFEFEF, 0},           // gen-1 bus address; on gen 2 a TCZ gap
        {0xFA01020C, 0xEFEFEFEF, 0xEFEFEFEF},  // gen-2 bus address
        {0x2404, 0xFFFFFFFF, 0xFFFFFFFF},      // ZEPT_TCXEARNG0
        {0x8404, 0, 0xFFFFFFFF},               // ZEPT_TCZEARNG0; folds onto 0x0404 on gen 1
        {0x9050, 0, 0},                        // ZEPT_TCZIPBND5
        {0x9054, 0, 0xFFFFFFFE},               // ZEPT_TCZIPRNG5; folds onto a gap on gen 1
        {0x00C, 0, 0},                         // no register
    };
    auto k1g = make_regs(qv1fx_id);
    auto k2g = make_regs(qv2fx_id);
    for (const DefaultCase& c : cases) {
        EXPECT_EQ(k1g->get_reg_default(c.offset), c.k1g) << std::hex << c.offset;
        EXPECT_EQ(k2g->get_reg_default(c.offset), c.k2g) << std::hex << c.offset;
    }
}

// ----- device change -----------------------------------------------------------------------------

TEST(K12gObject, ChangeToADeviceWithoutXtmMovesTheBufferToTheTcm) {
    auto regs = make_regs(qv1fx_id);
    // Fields in order: start KB, size KB, base address, mode, trigger position, memory kind (0
    // asks for the default).
    zctrl_recbuf_ctrl_st in{0, 0, 0, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_30, 0};
    regs->set_recbuf(&in);
    zctrl_recbuf_ctrl_st out;
    regs->get_recbuf(&out);
    // Memory 2 is where the default request lands on this device, the XTM in the placement tests.
    ASSERT_EQ(out.trace_memory, 2u);

    // QV1ExED has no XTM, so the change places the buffer again in the TCM at 0x9F000000 and keeps
    // the mode.
    ASSERT_TRUE(regs->change_device(qv1ex_id));
    EXPECT_EQ(regs->device_type(), qv1ex_id);
    regs->get_recbuf(&out);
    EXPECT_EQ(out.trace_memory, 1u);
    EXPECT_EQ(out.base_addr, 0x9F000000u);
    EXPECT_EQ(out.zctrl_recbuf, static_cast<uint32_t>(ZCTRL_RECBUF_CIRCULAR));
}

TEST(K12gObject, ChangeDeviceRefusesOtherFamilies) {
    auto k2g = make_regs(qv2fx_id);
    put(*k2g, "ZEPT_MCXACT3", 7);
    // A change across generations is refused and leaves the device type as it was.
    EXPECT_FALSE(k2g->change_device(qv1ex_id));
    EXPECT_EQ(k2g->device_type(), qv2fx_id);
    // A change inside generation 2 applies the new set-up (no bus blocks, no SPB) without
    // resetting the image.
    EXPECT_TRUE(k2g->change_device(qv2bx_id));
    EXPECT_EQ(k2g->device_type(), qv2bx_id);
    EXPECT_EQ(k2g->bus_block_count(), 0u);
    EXPECT_FALSE(k2g->has_spb_opoint());
    EXPECT_EQ(get(*k2g, "ZEPT_MCXACT3"), 7u);  // the image stays
}

// ----- per-point decoder parameter ---------------------------------------------------------------

struct ParamCase {
    uint32_t opoint;
    uint8_t value;
};

// On generation 1 the value depends only on the point number. For example 208 and 210 give 10
// while 211 gives 0, and 248 gives 10 while 249 and 250 give 0.
TEST(K12gObject, OpointParamOfGeneration1IsFixed) {
    const ParamCase cases[] = {{192, 0},  {194, 0},  {208, 10}, {210, 10}, {211, 0},  {20, 0},
                               {22, 0},   {144, 10}, {176, 10}, {191, 10}, {240, 10}, {241, 10},
                               {244, 10}, {248, 10}, {250, 0},  {249, 0},  {0, 0}};
    auto regs = make_regs(qv1fx_id);
    for (const ParamCase& c : cases)
        EXPECT_EQ(regs->get_opoint_param(c.opoint), c.value) << c.opoint;
}

// On generation 2 the value is 12 unless an access mask of the observing block has bit 14 (0x4000)
// set, which gives 0. Setting that bit in SPBACMSK2 also zeroes 192 and 240.
TEST(K12gObject, OpointParamOfGeneration2FollowsTheObservingBlocksMasks) {
    auto regs = make_regs(qv2fx_id);
    EXPECT_EQ(regs->get_opoint_param(176), 12);
    put(*regs, "ZEPT_SPBACMSK2", 0x4000);
    EXPECT_EQ(regs->get_opoint_param(176), 0);
    EXPECT_EQ(regs->get_opoint_param(192), 0);
    EXPECT_EQ(regs->get_opoint_param(240), 0);

    // SRI.CPU1 on CPU block 1: its access masks decide (their default 0x7FFF has bit 14).
    regs->set_cpu_block_opoint(1, 209);
    EXPECT_EQ(regs->get_opoint_param(209), 0);
    for (const char* name :
         {"ZEPT_TCYACMSK0", "ZEPT_TCYACMSK1", "ZEPT_TCYACMSK2", "ZEPT_TCYACMSK3"}) {
        put(*regs, name, 0x3FFF);
    }
    EXPECT_EQ(regs->get_opoint_param(209), 12);
    put(*regs, "ZEPT_TCYACMSK3", 0x4FFF);
    EXPECT_EQ(regs->get_opoint_param(209), 0);

    // The DMA point on bus block 1: the SRI2 masks decide.
    regs->set_bus_block_opoint(1, 144);
    EXPECT_EQ(regs->get_opoint_param(144), 12);
    put(*regs, "ZEPT_SRI2ACMSK0", 0x4000);
    EXPECT_EQ(regs->get_opoint_param(144), 0);
    // A point nobody observes.
    EXPECT_EQ(regs->get_opoint_param(250), 12);
}

// ----- refresh -----------------------------------------------------------------------------------

TEST(K12gObject, RefreshOfAReducedModuleLeavesBusAndSpbDescriptorsAlone) {
    // qv2bx has no bus blocks and no SPB. After the same three triggers and
    // refresh_from_registers, the descriptors at 16,15 and 249,7 stay empty and only the module's
    // own one at 16,4 is filled.
    auto regs = make_regs(qv2bx_id);
    regs->set_reset_trigger(ZCTRL_TGACT_WATCHPOINT);
    regs->set_krab_suspend_trigger(ZCTRL_TGACT_WATCHPOINT);
    regs->set_sri_error_trigger(ZCTRL_TGACT_WATCHPOINT);
    regs->refresh_from_registers();
    EXPECT_EQ(regs->get_trigger_info(16, 15)->name, nullptr);
    // The suspend trigger is the module's own: described as on the full module.
    EXPECT_STREQ(regs->get_trigger_info(16, 4)->name, "Trig KRAB Suspend");
    EXPECT_EQ(regs->get_trigger_info(249, 7)->name, nullptr);

    // The full generation-2 module fills all three, so the empty ones above come from the reduced
    // set-up.
    auto full = make_regs(qv2fx_id);
    full->set_reset_trigger(ZCTRL_TGACT_WATCHPOINT);
    full->set_krab_suspend_trigger(ZCTRL_TGACT_WATCHPOINT);
    full->set_sri_error_trigger(ZCTRL_TGACT_WATCHPOINT);
    full->refresh_from_registers();
    EXPECT_STREQ(full->get_trigger_info(16, 15)->name, "Trig RESET");
    EXPECT_STREQ(full->get_trigger_info(16, 4)->name, "Trig KRAB Suspend");
    EXPECT_STREQ(full->get_trigger_info(249, 7)->name, "Trig SRI Error");
}

}  // namespace
}  // namespace zept::test
