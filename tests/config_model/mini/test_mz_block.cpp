// Mini-module class: the observed point of the one observation block, program trace, the
// instruction-pointer trigger with its descriptor, the trace enable and the flow-trace set-up.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "test_mz_support.h"

namespace zept::mztest {
namespace {

// Seeds the output with 0xDEAD, which matches no expected point, so a getter that fails to write
// shows up as a mismatch. Otherwise it returns whatever get_cpu_block_opoint stored for the given
// block, which is block 0 unless a caller asks for another.
uint32_t opoint_of(CZeptConfigRegs& object, uint32_t block = 0) {
    uint32_t opoint = 0xDEAD;
    object.get_cpu_block_opoint(block, &opoint);
    return opoint;
}

// Fills every byte with 0xAB before the getter runs, so any field the getter leaves unwritten
// fails the zero checks below, such as ar_ip[1].ctrl, core_trace_mask and statecdtn_ip.
zeptcl_ptu_ctrl_st read_ptu(CZeptConfigRegs& object) {
    zeptcl_ptu_ctrl_st out;
    std::memset(&out, 0xAB, sizeof out);
    object.get_cpu_block_ptu_ctrl(0, &out);
    return out;
}

// ----- observed point ------------------------------------------------------------------------

struct OpointCase {
    // The point number handed to setup_opoint and, when accepted, expected back from
    // get_cpu_block_opoint.
    uint32_t opoint;
    // Expected return of setup_opoint; false also means both multiplexer registers must still hold
    // their preset values.
    bool observed;
    uint32_t mux_code;   // version 0x420: MUX bits 0-3; version 0x320: MUX bits 16-18
    // Expected low 16 bits of MINIZEPT_MUX_TC_RC after an accepted point; the upper 16 bits must
    // keep the preset 0x1234.
    uint32_t tc_rc_low;  // version 0x420 only
};

// Runs on the version 0x420 device. The accepted codes go beyond the core points 192-197: 208-213
// share codes 1-6 with the core points and differ only in TC_RC, and 250, 191, 20 and 22 take
// codes 9, 10, 13 and 14.
TEST(MzOpoint, Version0x420PointsAndMultiplexerCodes) {
    // clang-format off
    const OpointCase cases[] = {
        {192, true, 1, 0},      {193, true, 2, 0},     {195, true, 4, 0},     {197, true, 6, 0},
        {208, true, 1, 2},      {209, true, 2, 8},     {211, true, 4, 0x80},  {213, true, 6, 0x800},
        {250, true, 9, 0},      {191, true, 10, 0},    {20, true, 13, 0},     {22, true, 14, 0},
        {198, false, 0, 0},     {214, false, 0, 0},    {224, false, 0, 0},    {249, false, 0, 0},
        {16, false, 0, 0},
    };
    // clang-format on
    for (const OpointCase& c : cases) {
        SCOPED_TRACE(c.opoint);
        // Each case builds a fresh object, so no point from an earlier case is still set.
        auto object = make(qv2ex_id);
        // Bits outside the fields belong to the lists and other users; they must stay.
        set(*object, gen2_base, "MINIZEPT_MUX", 0xA5A5A5A0);
        set(*object, gen2_base, "MINIZEPT_MUX_TC_RC", 0x12345555);
        EXPECT_EQ(object->setup_opoint(c.opoint), c.observed);
        // For point 209 the expected value is 0xA5A5A5A0 | 2 = 0xA5A5A5A2. The preset's low nibble
        // is zero, so the OR checks that only bits 0-3 are written. A refused case uses code 0,
        // which makes the expectation equal to the untouched preset.
        EXPECT_EQ(reg(*object, "MINIZEPT_MUX"), 0xA5A5A5A0 | c.mux_code);
        // A refused point leaves the multiplexers as they were.
        EXPECT_EQ(reg(*object, "MINIZEPT_MUX_TC_RC"),
                  c.observed ? 0x12340000 | c.tc_rc_low : 0x12345555u);
        // A refused point reads back as 0, because the multiplexers still hold the preset and no
        // point was stored.
        EXPECT_EQ(opoint_of(*object), c.observed ? c.opoint : 0);
    }
}

// Version 0x320 accepts only 192, 193 and 194. Points that version 0x420 accepts, such as 195,
// 208, 20 and 250, are refused here.
TEST(MzOpoint, Version0x320ObservesOnlyTheFirstThreeCores) {
    const OpointCase cases[] = {
        {192, true, 1, 0},  {193, true, 2, 0}, {194, true, 3, 0},  {195, false, 0, 0},
        {208, false, 0, 0}, {20, false, 0, 0}, {250, false, 0, 0},
    };
    for (const OpointCase& c : cases) {
        SCOPED_TRACE(c.opoint);
        auto object = make(qv1fx_id);
        set(*object, gen1_base, "MINIZEPT_MUX", 0xFFF8FFFF);
        EXPECT_EQ(object->setup_opoint(c.opoint), c.observed);
        // The preset 0xFFF8FFFF has bits 16-18 clear, so the code lands only there. For example,
        // 194 gives 0xFFF8FFFF | 3 << 16 = 0xFFFBFFFF.
        EXPECT_EQ(reg(*object, "MINIZEPT_MUX"), 0xFFF8FFFF | c.mux_code << 16);
        EXPECT_EQ(opoint_of(*object), c.observed ? c.opoint : 0);
    }
}

// Checks the decoding direction: the registers are written straight through set() and
// get_cpu_block_opoint has to work out the point from them.
TEST(MzOpoint, ReadFromTheMultiplexers) {
    struct Case {
        uint32_t mux;
        uint32_t tc_rc;
        uint32_t opoint;
    };
    // The two-bit TC_RC field that belongs to a code sits at bit 2 × (code − 1). With mux 1, TC_RC
    // 2 selects 208, while 0, 1 and 3 select 192. Mux 3 with 2 << 4 reads 210, and mux 6 with 2 <<
    // 10 reads 213. Only the low nibble of MUX counts: 0x19 reads as code 9, which is 250. Codes
    // 7, 8, 11, 12 and 15 read 0.
    const Case gen2[] = {
        {1, 0, 192}, {1, 1, 192},       {1, 2, 208},  {1, 3, 192},    {3, 2 << 4, 210},
        {3, 2, 194}, {6, 2 << 10, 213}, {7, 0, 0},    {8, 0, 0},      {11, 0, 0},
        {12, 0, 0},  {15, 0, 0},        {0xF0, 0, 0}, {0x19, 0, 250},
    };
    for (const Case& c : gen2) {
        SCOPED_TRACE(hex(c.mux) + " " + hex(c.tc_rc));
        auto object = make(qv2ex_id);
        set(*object, gen2_base, "MINIZEPT_MUX", c.mux);
        set(*object, gen2_base, "MINIZEPT_MUX_TC_RC", c.tc_rc);
        EXPECT_EQ(opoint_of(*object), c.opoint);
        EXPECT_EQ(opoint_of(*object, 3), c.opoint) << "the block index is ignored";
    }
    // On version 0x320 the loop writes only MUX and never uses c.tc_rc. Only bits 16-18 are
    // decoded: 0xFFF9FFFF reads as code 1, which is 192, and 0x8 << 16 sets only bit 19, so it
    // reads 0.
    const Case gen1[] = {{1 << 16, 0, 192}, {3 << 16, 2, 194}, {4 << 16, 0, 0},
                         {7 << 16, 0, 0},   {0x8 << 16, 0, 0}, {0xFFF9FFFF, 0, 192}};
    for (const Case& c : gen1) {
        SCOPED_TRACE(hex(c.mux));
        auto object = make(qv1fx_id);
        set(*object, gen1_base, "MINIZEPT_MUX", c.mux);
        EXPECT_EQ(opoint_of(*object), c.opoint);
    }
}

// The point set first (CPU1) must survive the refused SPB call on both devices. 193 is the value
// CPU1 reads back as.
TEST(MzOpoint, SpbPointIsRefusedWithoutTouchingTheBlock) {
    for (const Device& d : both_versions) {
        SCOPED_TRACE(d.label);
        auto object = make(d.id);
        ASSERT_TRUE(object->setup_opoint(ZCTRL_OPOINT_CPU1));
        EXPECT_FALSE(object->setup_opoint(ZCTRL_OPOINT_SPB));
        EXPECT_EQ(opoint_of(*object), 193u);
    }
}

// A second point replaces the first instead of adding to it. get_active_opoints returns the count
// and points the argument at the list, which holds only 194.
TEST(MzOpoint, ANewPointReplacesThePreviousOne) {
    auto object = make(qv2ex_id);
    ASSERT_TRUE(object->setup_opoint(ZCTRL_OPOINT_CPU0));
    ASSERT_TRUE(object->setup_opoint(ZCTRL_OPOINT_CPU2));
    EXPECT_EQ(opoint_of(*object), 194u);
    const uint32_t* active = nullptr;
    ASSERT_EQ(object->get_active_opoints(&active), 1u);
    EXPECT_EQ(active[0], 194u);
}

TEST(MzOpoint, SettingUpTheObservedPointAgainKeepsItsSettings) {
    // A bus-side point has no program trace: setting it would clear the trace enable again.
    auto object = make(qv2ex_id);
    ASSERT_TRUE(object->setup_opoint(ZCTRL_OPOINT_SRICPU1));
    object->set_cpu_block_dcu(0, ZCTRL_DIENC_ENABLED);
    // Setting the same point a second time still returns true and leaves the trace enable written
    // just before it in place.
    EXPECT_TRUE(object->setup_opoint(ZCTRL_OPOINT_SRICPU1));
    EXPECT_EQ(object->get_cpu_block_dcu(0), static_cast<uint32_t>(ZCTRL_DIENC_ENABLED));
    EXPECT_EQ(opoint_of(*object), 209u);
}

// Program trace, an instruction-pointer trigger and the trace enable are all set while CPU0 is
// observed. The test then switches to a bus-side point and expects all three to be cleared.
TEST(MzOpoint, BusSidePointClearsProgramTraceAndTraceEnable) {
    auto object = make(qv2ex_id);
    ASSERT_TRUE(object->setup_opoint(ZCTRL_OPOINT_CPU0));
    zeptcl_ptu_ctrl_st flow = ptu_record(ZCTRL_POBPTM_FLOW);
    flow.tgact = ZCTRL_TGACT_WATCHPOINT;
    object->set_cpu_block_ptu_ctrl(0, &flow);
    object->set_cpu_block_dcu(0, ZCTRL_DIENC_ENABLED);

    ASSERT_TRUE(object->setup_opoint(ZCTRL_OPOINT_SRICPU1));
    // Code 2 in the MUX low nibble and 8 (that is, 2 << 2) in TC_RC, the same as the 209 row of
    // the version 0x420 table.
    EXPECT_EQ(reg(*object, "MINIZEPT_MUX") & 0xF, 2u);
    EXPECT_EQ(reg(*object, "MINIZEPT_MUX_TC_RC") & 0xFFFF, 8u);
    const zeptcl_ptu_ctrl_st ptu = read_ptu(*object);
    EXPECT_EQ(ptu.pobptm, static_cast<uint32_t>(ZCTRL_POBPTM_DISABLED));
    EXPECT_EQ(ptu.tgact, static_cast<uint32_t>(ZCTRL_TGACT_DISABLED));
    EXPECT_EQ(object->get_cpu_block_dcu(0), static_cast<uint32_t>(ZCTRL_DIENC_DISABLED));
}

// Programs every part of the block on both devices, then releases it by setting point 0 through
// set_cpu_block_opoint. The release must reset the point, the program trace with its range, the
// data trace, the data trigger and the trace enable.
TEST(MzOpoint, ReleaseClearsEverySettingOfTheBlock) {
    for (const Device& d : both_versions) {
        SCOPED_TRACE(d.label);
        auto object = make(d.id);
        ASSERT_TRUE(object->setup_opoint(ZCTRL_OPOINT_CPU0));
        zeptcl_ptu_ctrl_st ptu = ptu_record(ZCTRL_POBPTM_INSTR);
        ptu.tgact = ZCTRL_TGACT_TRACE_REC;
        ptu.ar_ip[0] = range(ZCTRL_RANGE_IN, 0x80000000, 0x8000FFFF);
        object->set_cpu_block_ptu_ctrl(0, &ptu);
        zeptcl_dtu_ctrl_st dtu = dtu_record();
        dtu.tq.obdtm = ZCTRL_OBDTM_A_RW;
        dtu.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
        dtu.trig.acctp = ZCTRL_ACCTP_READ;
        object->set_cpu_block_dtu_ctrl(0, &dtu);
        object->set_cpu_block_dcu(0, ZCTRL_DIENC_ENABLED);

        object->set_cpu_block_opoint(0, 0);
        EXPECT_EQ(opoint_of(*object), 0u);
        const zeptcl_ptu_ctrl_st p = read_ptu(*object);
        EXPECT_EQ(p.pobptm, static_cast<uint32_t>(ZCTRL_POBPTM_DISABLED));
        EXPECT_EQ(p.tgact, static_cast<uint32_t>(ZCTRL_TGACT_DISABLED));
        EXPECT_EQ(p.ar_ip[0].ctrl, 0u);
        zeptcl_dtu_ctrl_st out;
        object->get_cpu_block_dtu_ctrl(0, &out);
        EXPECT_EQ(out.tq.obdtm, static_cast<uint32_t>(ZCTRL_OBDTM_DISABLED));
        EXPECT_EQ(out.trig.tgact, static_cast<uint32_t>(ZCTRL_TGACT_DISABLED));
        EXPECT_EQ(object->get_cpu_block_dcu(0), static_cast<uint32_t>(ZCTRL_DIENC_DISABLED));
        // The instruction-pointer trigger with TRACE_REC had written byte 0 of MINIZEPT_MCXACT22.
        // After the release the whole register reads 0, and so does the data-trace event
        // MINIZEPT_MCXEVT8.
        EXPECT_EQ(reg(*object, "MINIZEPT_MCXACT22"), 0u);
        EXPECT_EQ(reg(*object, "MINIZEPT_MCXEVT8"), 0u);
    }
}

// ----- program-trace flag --------------------------------------------------------------------

TEST(MzProgramTraceFlag, ProgramTraceIsWrittenOnlyWhileACoreProgramIsObserved) {
    struct Case {
        const char* label;
        uint32_t device;
        uint32_t opoint;  // 0: no point was ever set
        // When false, set_cpu_block_opoint is never called. The "released" rows call it with 0,
        // which is different from never calling it.
        bool set_point;
        // The pobptm that comes back after FLOW is written. DISABLED means the FLOW write did not
        // show up in the read-back.
        uint32_t reads;
    };
    // On version 0x420 only a core point (195) keeps FLOW. On version 0x320 any call to
    // set_cpu_block_opoint turns it on, even a refused point or point 0, but a fresh object
    // without a call does not.
    const Case cases[] = {
        {"0x420 fresh", qv2ex_id, 0, false, ZCTRL_POBPTM_DISABLED},
        {"0x420 core", qv2ex_id, 195, true, ZCTRL_POBPTM_FLOW},
        {"0x420 bus side", qv2ex_id, 209, true, ZCTRL_POBPTM_DISABLED},
        {"0x420 trigger bus", qv2ex_id, 20, true, ZCTRL_POBPTM_DISABLED},
        {"0x420 released", qv2ex_id, 0, true, ZCTRL_POBPTM_DISABLED},
        {"0x320 fresh", qv1fx_id, 0, false, ZCTRL_POBPTM_DISABLED},
        {"0x320 core", qv1fx_id, 194, true, ZCTRL_POBPTM_FLOW},
        // Version 0x320: every point write enables program-trace writes, also a refused point.
        {"0x320 refused point", qv1fx_id, 20, true, ZCTRL_POBPTM_FLOW},
        {"0x320 released", qv1fx_id, 0, true, ZCTRL_POBPTM_FLOW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto object = make(c.device);
        if (c.set_point) object->set_cpu_block_opoint(0, c.opoint);
        const zeptcl_ptu_ctrl_st flow = ptu_record(ZCTRL_POBPTM_FLOW);
        object->set_cpu_block_ptu_ctrl(0, &flow);
        // Each case starts from a fresh object, so the result depends only on the point handling
        // of that case.
        EXPECT_EQ(read_ptu(*object).pobptm, c.reads);
    }
}

// ----- program trace ---------------------------------------------------------------------------

class MzProgramTrace : public ::testing::TestWithParam<Device> {
protected:
    // SetUp observes CPU0 first, because on version 0x420 program-trace writes show up only while
    // a core point is observed. The three action registers sit one number lower on version 0x320:
    // MCXACT30-32 there, MCXACT31-33 on version 0x420.
    void SetUp() override {
        object_ = make(GetParam().id);
        ASSERT_TRUE(object_->setup_opoint(ZCTRL_OPOINT_CPU0));
        const bool v320 = GetParam().version == 0x320;
        a_ = v320 ? "MINIZEPT_MCXACT30" : "MINIZEPT_MCXACT31";
        b_ = v320 ? "MINIZEPT_MCXACT31" : "MINIZEPT_MCXACT32";
        c_ = v320 ? "MINIZEPT_MCXACT32" : "MINIZEPT_MCXACT33";
    }
    // Writes the three action registers and MINIZEPT_MCXEVT2 directly at the version's base,
    // bypassing the class under test, so every case starts from known register contents.
    void write_actions(uint32_t a, uint32_t b, uint32_t c, uint32_t e) {
        const uint32_t base = GetParam().base;
        set(*object_, base, a_, a);
        set(*object_, base, b_, b);
        set(*object_, base, c_, c);
        set(*object_, base, "MINIZEPT_MCXEVT2", e);
    }
    // Shared by every case of one test. Cases that loop reset the registers through write_actions
    // rather than building a new object.
    std::unique_ptr<CZeptConfigRegsMz> object_;
    const char* a_ = nullptr;
    const char* b_ = nullptr;
    const char* c_ = nullptr;
};

TEST_P(MzProgramTrace, ModesWriteTheirActionsAndReadBack) {
    struct Case {
        uint32_t mode;
        uint32_t a;
        uint32_t b;
        uint32_t c;
    };
    const Case cases[] = {
        {ZCTRL_POBPTM_INSTR, 0xC2000000, 0, 0xC2000000},
        {ZCTRL_POBPTM_FLOW, 0xC2000000, 0, 0xC9C8},
        {ZCTRL_POBPTM_FUNC, 0, 0xC2000000, 0},
        {ZCTRL_POBPTM_DISABLED, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Non-zero presets make every mode prove that it overwrites all three actions. FUNC, for
        // example, must leave a_ and c_ at 0 rather than 0x11 and 0x33.
        write_actions(0x11, 0x22, 0x33, 0);
        const zeptcl_ptu_ctrl_st ptu = ptu_record(c.mode);
        object_->set_cpu_block_ptu_ctrl(0, &ptu);
        EXPECT_EQ(reg(*object_, a_), c.a);
        EXPECT_EQ(reg(*object_, b_), c.b);
        EXPECT_EQ(reg(*object_, c_), c.c);
        // Every mode in the table writes the same event value 0xFFFF7FFF, DISABLED included.
        EXPECT_EQ(reg(*object_, "MINIZEPT_MCXEVT2"), 0xFFFF7FFFu);
        EXPECT_EQ(read_ptu(*object_).pobptm, c.mode);
    }
}

// COMPLEX keeps all three preset actions but still writes the event, which goes from 0 to
// 0xFFFF7FFF.
TEST_P(MzProgramTrace, ComplexModeLeavesTheActions) {
    write_actions(0x11, 0x22, 0x33, 0);
    const zeptcl_ptu_ctrl_st ptu = ptu_record(ZCTRL_POBPTM_COMPLEX);
    object_->set_cpu_block_ptu_ctrl(0, &ptu);
    EXPECT_EQ(reg(*object_, a_), 0x11u);
    EXPECT_EQ(reg(*object_, b_), 0x22u);
    EXPECT_EQ(reg(*object_, c_), 0x33u);
    EXPECT_EQ(reg(*object_, "MINIZEPT_MCXEVT2"), 0xFFFF7FFFu);
}

// Decoding rules shown by the rows. With all actions zero, the events 0, 0xFFFF4FFF and 0xFFFFFFFF
// read DISABLED, while other events read COMPLEX. a_ alone reads FLOW, whether c_ is 0 or 0xC9C8.
// a_ and c_ both at 0xC2000000 read INSTR, and b_ alone reads FUNC. Any extra non-zero action
// makes the combination COMPLEX.
TEST_P(MzProgramTrace, ModeReadFromTheActions) {
    struct Case {
        uint32_t a;
        uint32_t b;
        uint32_t c;
        uint32_t e;
        uint32_t mode;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, 0, 0, ZCTRL_POBPTM_DISABLED},
        {0, 0, 0, 0xFFFF4FFF, ZCTRL_POBPTM_DISABLED},
        {0, 0, 0, 0xFFFFFFFF, ZCTRL_POBPTM_DISABLED},
        {0, 0, 0, 0x12345678, ZCTRL_POBPTM_COMPLEX},
        {0, 0, 0, 0xFFFF0FFF, ZCTRL_POBPTM_COMPLEX},
        {0xC2000000, 0, 0, 0, ZCTRL_POBPTM_FLOW},
        {0xC2000000, 0, 0xC9C8, 0xFFFF7FFF, ZCTRL_POBPTM_FLOW},
        {0xC2000000, 0, 0xC2000000, 0, ZCTRL_POBPTM_INSTR},
        {0xC2000000, 0, 1, 0, ZCTRL_POBPTM_COMPLEX},
        {0, 0xC2000000, 0, 0, ZCTRL_POBPTM_FUNC},
        {0, 0xC2000000, 1, 0, ZCTRL_POBPTM_COMPLEX},
        {0xC2000000, 0xC2000000, 0, 0, ZCTRL_POBPTM_COMPLEX},
        {1, 0, 0, 0, ZCTRL_POBPTM_COMPLEX},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.a) + " " + hex(c.b) + " " + hex(c.c) + " " + hex(c.e));
        // write_actions sets all four registers each time, so nothing from the previous case
        // carries over into the next.
        write_actions(c.a, c.b, c.c, c.e);
        EXPECT_EQ(read_ptu(*object_).pobptm, c.mode);
    }
}

TEST_P(MzProgramTrace, AddressRangeOfTheProgramTrace) {
    struct Case {
        zctrl_addr_range_st in;
        uint32_t bnd;
        uint32_t rng;
        // Expected value of field 6 of MINIZEPT_MCXEVT2, as extracted by field(); it is 2 for IN,
        // 1 for OO and 3 for a disabled range.
        uint32_t field6;
    };
    const Case cases[] = {
        {range(ZCTRL_RANGE_IN, 0x80000000, 0x8000FFFF), 0x80000000, 0xFFFF, 2},
        {range(ZCTRL_RANGE_OO, 0xA0000000, 0xA0000000), 0xA0000000, 0, 1},
        {range(ZCTRL_RANGE_DISABLED, 0x1000, 0x2000), 0, 0xFFFFFFFE, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.ctrl);
        zeptcl_ptu_ctrl_st ptu = ptu_record(ZCTRL_POBPTM_FLOW);
        ptu.ar_ip[0] = c.in;
        ptu.ar_ip[1] = range(ZCTRL_RANGE_IN, 1, 2);  // no registers: ignored
        object_->set_cpu_block_ptu_ctrl(0, &ptu);
        EXPECT_EQ(reg(*object_, "MINIZEPT_TCXIPBND0"), c.bnd);
        EXPECT_EQ(reg(*object_, "MINIZEPT_TCXIPRNG0"), c.rng);
        // Bound and range follow start and length: IN 0x80000000-0x8000FFFF gives 0x80000000 and
        // 0xFFFF. OO with equal ends gives length 0. A disabled range writes bound 0 and range
        // 0xFFFFFFFE, whatever start and end it carried.
        EXPECT_EQ(field(reg(*object_, "MINIZEPT_MCXEVT2"), 6), c.field6);
        const zeptcl_ptu_ctrl_st out = read_ptu(*object_);
        EXPECT_EQ(out.ar_ip[0].ctrl, c.in.ctrl);
        // A disabled range reads back with start and end 0, not the 0x1000 and 0x2000 that were
        // written.
        EXPECT_EQ(out.ar_ip[0].start, c.in.ctrl != 0 ? c.in.start : 0u);
        EXPECT_EQ(out.ar_ip[0].end, c.in.ctrl != 0 ? c.in.end : 0u);
        EXPECT_EQ(out.ar_ip[1].ctrl, 0u);
        // These fields are not set up by this class. They must come back as 0 rather than the 0xAB
        // fill.
        EXPECT_EQ(out.core_trace_mask, 0u);
        EXPECT_EQ(out.statecdtn_ip, 0u);
    }
    // Without a program-trace event nothing of the range is read.
    set(*object_, GetParam().base, "MINIZEPT_MCXEVT2", 0);
    // With MINIZEPT_MCXEVT2 at 0 the first range reads back disabled, whatever TCXIPBND0 and
    // TCXIPRNG0 still hold.
    EXPECT_EQ(read_ptu(*object_).ar_ip[0].ctrl, 0u);
}

// ----- instruction-pointer trigger ---------------------------------------------------------------

TEST_P(MzProgramTrace, InstructionPointerTriggerActions) {
    struct Case {
        uint32_t tgact;
        uint32_t event;  // with an in-range condition in field 1
        // Byte 0 expected in MINIZEPT_MCXACT22; only TRACE_REC sets it.
        uint32_t record_byte0;
        uint32_t watch;
        uint32_t stamp_byte0;
        uint32_t reads;
    };
    const Case cases[] = {
        {ZCTRL_TGACT_DISABLED, 0, 0, 0, 0, ZCTRL_TGACT_DISABLED},
        {ZCTRL_TGACT_TRACE_REC, 0xFFFFFFFB, 0xCB, 0xCB, 0, ZCTRL_TGACT_TRACE_REC},
        {ZCTRL_TGACT_WATCHPOINT, 0xFFFFFFFB, 0, 0xCB, 0, ZCTRL_TGACT_WATCHPOINT},
        {ZCTRL_TGACT_WP_WITH_TS, 0xFFFFFFFB, 0, 0xCB, 0x4B, ZCTRL_TGACT_WP_WITH_TS},
        {ZCTRL_TGACT_COND_4DT, 0xFFFFFFFB, 0, 0, 0, ZCTRL_TGACT_COND_4DT},
        // Lossy: a time stamp alone cannot be told from other uses of its action.
        {ZCTRL_TGACT_TIMESTAMP, 0xFFFFFFFB, 0, 0, 0x4B, ZCTRL_TGACT_COMPLEX},
        // An action outside the table writes only the range condition.
        {3, 0x8, 0, 0, 0, ZCTRL_TGACT_COMPLEX},
    };
    // The presets have byte 0 clear, so each OR expectation checks that the trigger writes only
    // byte 0. TRACE_REC, for example, must turn 0x004FCA00 into 0x004FCACB.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tgact);
        // Other bytes of the shared action registers belong to other triggers and stay.
        set(*object_, GetParam().base, "MINIZEPT_MCXACT22", 0x004FCA00);
        set(*object_, GetParam().base, "MINIZEPT_MCXACT4", 0x0000CA00);
        zeptcl_ptu_ctrl_st ptu = ptu_record(ZCTRL_POBPTM_FLOW);
        ptu.tgact = c.tgact;
        ptu.ar_ip_tg = range(ZCTRL_RANGE_IN, 0x80000100, 0x800001FF);
        object_->set_cpu_block_ptu_ctrl(0, &ptu);
        EXPECT_EQ(reg(*object_, "MINIZEPT_MCXEVT11"), c.event);
        EXPECT_EQ(reg(*object_, "MINIZEPT_MCXACT22"), 0x004FCA00 | c.record_byte0);
        EXPECT_EQ(reg(*object_, "MINIZEPT_MCXACT11"), c.watch);
        EXPECT_EQ(reg(*object_, "MINIZEPT_MCXACT4"), 0x0000CA00 | c.stamp_byte0);
        // Every action except DISABLED writes the trigger range, the out-of-table action 3
        // included. 0x800001FF − 0x80000100 gives range 0xFF. DISABLED writes bound 0 and range
        // 0xFFFFFFFE, the same pair as a disabled program-trace range.
        const bool has_range = c.tgact != ZCTRL_TGACT_DISABLED;
        EXPECT_EQ(reg(*object_, "MINIZEPT_TCXIPBND1"), has_range ? 0x80000100u : 0u);
        EXPECT_EQ(reg(*object_, "MINIZEPT_TCXIPRNG1"), has_range ? 0xFFu : 0xFFFFFFFEu);
        const zeptcl_ptu_ctrl_st out = read_ptu(*object_);
        EXPECT_EQ(out.tgact, c.reads);
        // The range is read back only for actions that decode to a table entry. DISABLED and
        // COMPLEX results are not checked for it.
        if (c.reads != ZCTRL_TGACT_DISABLED && c.reads != ZCTRL_TGACT_COMPLEX) {
            EXPECT_EQ(out.ar_ip_tg.ctrl, static_cast<uint32_t>(ZCTRL_RANGE_IN));
            EXPECT_EQ(out.ar_ip_tg.start, 0x80000100u);
            EXPECT_EQ(out.ar_ip_tg.end, 0x800001FFu);
        }
        // Writing the trigger must not change the program-trace mode set in the same record.
        EXPECT_EQ(out.pobptm, static_cast<uint32_t>(ZCTRL_POBPTM_FLOW));
    }
}

// In a single call, COMPLEX keeps the trigger registers from the earlier WATCHPOINT while the mode
// still changes to FUNC. The two parts of the record are applied independently.
TEST_P(MzProgramTrace, ComplexTriggerActionLeavesTheTriggerRegisters) {
    zeptcl_ptu_ctrl_st ptu = ptu_record(ZCTRL_POBPTM_FLOW);
    ptu.tgact = ZCTRL_TGACT_WATCHPOINT;
    object_->set_cpu_block_ptu_ctrl(0, &ptu);
    ptu.tgact = ZCTRL_TGACT_COMPLEX;
    ptu.pobptm = ZCTRL_POBPTM_FUNC;
    object_->set_cpu_block_ptu_ctrl(0, &ptu);
    const zeptcl_ptu_ctrl_st out = read_ptu(*object_);
    EXPECT_EQ(out.tgact, static_cast<uint32_t>(ZCTRL_TGACT_WATCHPOINT));
    EXPECT_EQ(out.pobptm, static_cast<uint32_t>(ZCTRL_POBPTM_FUNC));
}

TEST_P(MzProgramTrace, TriggerEventWithOtherConditionsReadsComplex) {
    set(*object_, GetParam().base, "MINIZEPT_MCXEVT11", 0xFFFFFFF0);
    // An event with other conditions reads COMPLEX even though no action is set.
    EXPECT_EQ(read_ptu(*object_).tgact, static_cast<uint32_t>(ZCTRL_TGACT_COMPLEX));
    set(*object_, GetParam().base, "MINIZEPT_MCXEVT11", 0xFFFFFFF3);
    set(*object_, GetParam().base, "MINIZEPT_MCXACT11", 0xCA);
    // 0xCA in MINIZEPT_MCXACT11 is not the 0xCB that a watchpoint writes, so the result stays
    // COMPLEX.
    EXPECT_EQ(read_ptu(*object_).tgact, static_cast<uint32_t>(ZCTRL_TGACT_COMPLEX));
    set(*object_, GetParam().base, "MINIZEPT_MCXACT11", 0);
    set(*object_, GetParam().base, "MINIZEPT_MCXACT22", 0xCB);
    set(*object_, GetParam().base, "MINIZEPT_MCXACT4", 0x4B);
    // A record byte together with a stamp byte matches no row of the action table: TRACE_REC has
    // no stamp and WP_WITH_TS has no record byte.
    EXPECT_EQ(read_ptu(*object_).tgact, static_cast<uint32_t>(ZCTRL_TGACT_COMPLEX));
}

// Descriptor 6 is looked up by the observed point CPU0, and its text is built from the trigger
// range. An IN range with equal ends prints as "IP ==", and OO prints the inclusive form wrapped
// in !( ).
TEST_P(MzProgramTrace, InstructionPointerTriggerDescriptor) {
    struct Case {
        uint32_t tgact;
        zctrl_addr_range_st range;
        const char* name;
        const char* text;
        uint32_t rec_trigger;
    };
    const Case cases[] = {
        {ZCTRL_TGACT_TRACE_REC, range(ZCTRL_RANGE_IN, 0x80000000, 0x8000FFFF), "Trig CPU IP",
         "0x80000000 <= IP <= 0x8000FFFF", 1},
        {ZCTRL_TGACT_WATCHPOINT, range(ZCTRL_RANGE_IN, 0x80000010, 0x80000010), "Trig CPU IP",
         "IP == 0x80000010", 0},
        {ZCTRL_TGACT_WP_WITH_TS, range(ZCTRL_RANGE_OO, 0x80000000, 0x8000FFFF), "Trig CPU IP",
         "!(0x80000000 <= IP <= 0x8000FFFF)", 0},
        // Without an address condition the text is empty, not the previous trigger's.
        {ZCTRL_TGACT_WATCHPOINT, range(ZCTRL_RANGE_DISABLED, 0, 0), "Trig CPU IP", "", 0},
        {ZCTRL_TGACT_COND_4DT, range(ZCTRL_RANGE_IN, 0x80000010, 0x80000010), nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tgact);
        zeptcl_ptu_ctrl_st ptu = ptu_record(ZCTRL_POBPTM_FLOW);
        ptu.tgact = c.tgact;
        ptu.ar_ip_tg = c.range;
        object_->set_cpu_block_ptu_ctrl(0, &ptu);
        // The record itself is discarded. The getter is still called before get_trigger_info,
        // because the descriptor checks in both files only look at it after a getter call.
        read_ptu(*object_);
        const TriggerInfo* info = object_->get_trigger_info(ZCTRL_OPOINT_CPU0, 6);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->index, 6u);
        // COND_4DT leaves name, text and opoint empty, but the descriptor still exists and keeps
        // index 6.
        if (c.name == nullptr) {
            EXPECT_EQ(info->name, nullptr);
            EXPECT_EQ(info->text, nullptr);
            EXPECT_EQ(info->opoint, 0u);
            continue;
        }
        EXPECT_STREQ(info->name, c.name);
        EXPECT_STREQ(info->text, c.text);
        EXPECT_EQ(info->opoint, 192u);
        // 1 only for TRACE_REC; watchpoints, with or without time stamps, give 0.
        EXPECT_EQ(info->rec_trigger, c.rec_trigger);
    }
}

// ----- trace enable, flow trace ----------------------------------------------------------------

TEST_P(MzProgramTrace, TraceEnable) {
    struct Case {
        uint32_t dienc;
        uint32_t event;
        uint32_t action;
        uint32_t reads;
    };
    // COMPLEX and the unknown value 7 write nothing, so the registers and the read-back keep the
    // values from the ENABLED row before them.
    const Case cases[] = {
        {ZCTRL_DIENC_ENABLED, 0xFFFF7FFF, 0xA3000000, ZCTRL_DIENC_ENABLED},
        {ZCTRL_DIENC_DISABLED, 0, 0, ZCTRL_DIENC_DISABLED},
        {ZCTRL_DIENC_ENABLED, 0xFFFF7FFF, 0xA3000000, ZCTRL_DIENC_ENABLED},
        {ZCTRL_DIENC_COMPLEX, 0xFFFF7FFF, 0xA3000000, ZCTRL_DIENC_ENABLED},  // nothing written
        {7, 0xFFFF7FFF, 0xA3000000, ZCTRL_DIENC_ENABLED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dienc);
        // Block 2 is passed on purpose, and block 0 is read back to show that the index makes no
        // difference.
        object_->set_cpu_block_dcu(2, c.dienc);  // the block index is ignored
        EXPECT_EQ(reg(*object_, "MINIZEPT_MCXEVT3"), c.event);
        EXPECT_EQ(reg(*object_, "MINIZEPT_MCXACT25"), c.action);
        EXPECT_EQ(object_->get_cpu_block_dcu(0), c.reads);
    }
    set(*object_, GetParam().base, "MINIZEPT_MCXACT25", 0xA3);
    // MINIZEPT_MCXACT25 at 0xA3 instead of 0xA3000000, with the event still 0xFFFF7FFF, decodes to
    // neither ENABLED nor DISABLED.
    EXPECT_EQ(object_->get_cpu_block_dcu(0), static_cast<uint32_t>(ZCTRL_DIENC_COMPLEX));
}

// get_cpu_block_cft returns 1 when the action registers describe a traced flow. It also reports
// whether the trace is unconditional and the two halves of MINIZEPT_TCXCFT. Only b_ values give a
// trace: 0x60 and 0x60000000 trace unconditionally, and 0x2000, 0x400000 and 0x204000 trace
// conditionally. 0x80, any a_, or any extra non-zero action gives 0.
TEST_P(MzProgramTrace, FlowTraceSetUp) {
    struct Case {
        uint32_t a;
        uint32_t b;
        uint32_t c;
        uint32_t e;
        uint8_t traces;
        uint8_t unconditional;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0xC2000000, 0, 0xFFFFFFFF, 1, 1},
        {0, 0xC2000000, 0, 0xFFFF7FFF, 1, 0},
        {0, 0x00000060, 0, 0, 1, 1},
        {0, 0x60000000, 0, 0, 1, 1},
        {0, 0x00002000, 0, 0, 1, 0},
        {0, 0x00400000, 0, 0, 1, 0},
        {0, 0x00204000, 0, 0, 1, 0},
        {0, 0x00000080, 0, 0, 0, 0},
        {0, 0, 0, 0xFFFFFFFF, 0, 0},
        {0xC2000000, 0, 0xC9C8, 0xFFFFFFFF, 0, 0},
        {0, 0xC2000000, 1, 0xFFFFFFFF, 0, 0},
        {1, 0x60, 0, 0, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.a) + " " + hex(c.b) + " " + hex(c.c) + " " + hex(c.e));
        write_actions(c.a, c.b, c.c, c.e);
        set(*object_, GetParam().base, "MINIZEPT_TCXCFT", 0xFFFF8155);
        // The value 9 can come from neither output, so the checks also show that the outputs are
        // cleared to 0 when the call returns 0.
        uint8_t unconditional = 9;
        uint16_t high = 9;
        uint16_t low = 9;
        EXPECT_EQ(object_->get_cpu_block_cft(0, &unconditional, &high, &low), c.traces);
        EXPECT_EQ(unconditional, c.unconditional);
        // From MINIZEPT_TCXCFT = 0xFFFF8155, each half is cut to its low 10 bits: 0xFFFF & 0x3FF =
        // 0x3FF and 0x8155 & 0x3FF = 0x155.
        EXPECT_EQ(high, c.traces ? 0x3FF : 0);
        EXPECT_EQ(low, c.traces ? 0x155 : 0);
    }
    // Function trace set through the operations traces flow, not unconditionally.
    const zeptcl_ptu_ctrl_st func = ptu_record(ZCTRL_POBPTM_FUNC);
    // The FUNC mode writes the event 0xFFFF7FFF, as the mode test shows, which is the conditional
    // case in the table above.
    object_->set_cpu_block_ptu_ctrl(0, &func);
    set(*object_, GetParam().base, "MINIZEPT_TCXCFT", 0x00120034);
    uint8_t unconditional = 9;
    uint16_t high = 0;
    uint16_t low = 0;
    // 0x00120034 gives high 0x12 and low 0x34. Both values fit in 10 bits, so nothing is cut.
    EXPECT_EQ(object_->get_cpu_block_cft(0, &unconditional, &high, &low), 1);
    EXPECT_EQ(unconditional, 0);
    EXPECT_EQ(high, 0x12);
    EXPECT_EQ(low, 0x34);
}

// Both devices report no CSA exclusion at all. The getter zeroes a record filled with 0xFF, the
// setter with ctrl 2 changes none of the mz_num_regs registers, and the read-back stays ctrl 0.
TEST_P(MzProgramTrace, ContextSaveAreasCannotBeExcluded) {
    zctrl_addr_range_st out;
    std::memset(&out, 0xFF, sizeof out);
    object_->get_cpu_block_dtu_exclude_csa(ZCTRL_OPOINT_CPU0, &out);
    EXPECT_EQ(out.ctrl, 0u);
    EXPECT_EQ(out.start, 0u);
    EXPECT_EQ(out.end, 0u);
    const zctrl_addr_range_st exclude = range(2, 0, 0);
    std::vector<uint32_t> before;
    for (uint16_t n = 0; n < mz_num_regs; ++n) before.push_back(reg(*object_, mz_reg_names[n]));
    object_->set_cpu_block_dtu_exclude_csa(ZCTRL_OPOINT_CPU0, &exclude);
    for (uint16_t n = 0; n < mz_num_regs; ++n) EXPECT_EQ(reg(*object_, mz_reg_names[n]), before[n]);
    object_->get_cpu_block_dtu_exclude_csa(ZCTRL_OPOINT_CPU0, &out);
    EXPECT_EQ(out.ctrl, 0u);
}

// Runs every MzProgramTrace test once per entry of both_versions, naming each instance after its
// label.
INSTANTIATE_TEST_SUITE_P(BothVersions, MzProgramTrace, ::testing::ValuesIn(both_versions),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace zept::mztest
