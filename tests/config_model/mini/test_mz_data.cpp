// Mini-module class: data trace of the observation block (qualification, mode and range
// qualification), the data trigger with its access kind and comparisons, and descriptor 7.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "test_mz_support.h"

namespace zept::mztest {
namespace {

// Fills every byte with 0xAB first, so any field the getter does not write shows up as a mismatch.
zeptcl_dtu_ctrl_st read_dtu(CZeptConfigRegs& object) {
    zeptcl_dtu_ctrl_st out;
    std::memset(&out, 0xAB, sizeof out);
    object.get_cpu_block_dtu_ctrl(0, &out);
    return out;
}

// Data-trace actions of a version: write data, write address, read address, read data (none on
// version 0x320).
struct DataActions {
    // Indexed in the order given above; the read-data entry is nullptr on version 0x320, and every
    // caller skips it.
    const char* names[4];
};
// MINIZEPT_MCXACT29 plays different roles by version: read data on version 0x420, read address on
// version 0x320. Version 0x420 moves read address to MCXACT30.
DataActions actions_of(uint32_t version) {
    if (version == 0x320) {
        return {{"MINIZEPT_MCXACT27", "MINIZEPT_MCXACT28", "MINIZEPT_MCXACT29", nullptr}};
    }
    return {{"MINIZEPT_MCXACT27", "MINIZEPT_MCXACT28", "MINIZEPT_MCXACT30", "MINIZEPT_MCXACT29"}};
}

// SetUp observes CPU0 on both versions, so the data trace and trigger belong to a core point. Each
// test gets a fresh object.
class MzData : public ::testing::TestWithParam<Device> {
protected:
    void SetUp() override {
        object_ = make(GetParam().id);
        ASSERT_TRUE(object_->setup_opoint(ZCTRL_OPOINT_CPU0));
    }
    bool v320() const { return GetParam().version == 0x320; }
    // write() and read() go straight to the registers at the version's base, bypassing the class
    // under test.
    void write(const char* name, uint32_t value) { set(*object_, GetParam().base, name, value); }
    uint32_t read(const char* name) { return reg(*object_, name); }
    std::unique_ptr<CZeptConfigRegsMz> object_;
};

// ----- qualification ---------------------------------------------------------------------------

TEST_P(MzData, QualificationEventsAndRange) {
    struct Case {
        const char* label;
        uint32_t statecdtn;
        zctrl_addr_range_st ar;
        uint32_t e8;
        uint32_t e9;
        uint32_t reads_state;
    };
    // "complex state" writes the range bits the same way as "in, in" (0x...BFEF) but leaves the
    // top byte at 0xFF as "none" does. Its state therefore reads back NOCO.
    const Case cases[] = {
        {"in, in", ZCTRL_STATECDTN_IN, range(ZCTRL_RANGE_IN, 0x70000000, 0x7000FFFF), 0xFEFFBFEF,
         0xFEFFFBEF, ZCTRL_STATECDTN_IN},
        {"out, out", ZCTRL_STATECDTN_OO, range(ZCTRL_RANGE_OO, 0x70000000, 0x7000FFFF), 0xFDFFBFDF,
         0xFDFFFBDF, ZCTRL_STATECDTN_OO},
        {"none", ZCTRL_STATECDTN_NOCO, range(ZCTRL_RANGE_DISABLED, 0x10, 0x20), 0xFFFFBFFF,
         0xFFFFFBFF, ZCTRL_STATECDTN_NOCO},
        {"complex state", ZCTRL_STATECDTN_COMPLEX, range(ZCTRL_RANGE_IN, 0x100, 0x1FF), 0xFFFFBFEF,
         0xFFFFFBEF, ZCTRL_STATECDTN_NOCO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        zeptcl_dtu_ctrl_st dtu = dtu_record();
        dtu.tq.obdtm = ZCTRL_OBDTM_A_RW;
        dtu.tq.statecdtn = c.statecdtn;
        dtu.tq.ar_data[0] = c.ar;
        dtu.tq.ar_data[1] = range(ZCTRL_RANGE_IN, 1, 2);  // no registers: ignored
        dtu.tq.rqdop = c.ar.ctrl;
        object_->set_cpu_block_dtu_ctrl(0, &dtu);
        EXPECT_EQ(read("MINIZEPT_MCXEVT8"), c.e8);
        EXPECT_EQ(read("MINIZEPT_MCXEVT9"), c.e9);
        // The range goes into its registers whatever its ctrl.
        EXPECT_EQ(read("MINIZEPT_TCXEABND0"), c.ar.start);
        // The range register holds end − start. For example, 0x7000FFFF − 0x70000000 = 0xFFFF, and
        // the disabled 0x10-0x20 still gives 0x10.
        EXPECT_EQ(read("MINIZEPT_TCXEARNG0"), c.ar.end - c.ar.start);

        const zeptcl_dtu_ctrl_st out = read_dtu(*object_);
        EXPECT_EQ(out.tq.statecdtn, c.reads_state);
        EXPECT_EQ(out.tq.ar_data[0].ctrl, c.ar.ctrl);
        // A disabled range reads back with start and end 0, even though its registers hold the
        // values written.
        EXPECT_EQ(out.tq.ar_data[0].start, c.ar.ctrl != 0 ? c.ar.start : 0u);
        EXPECT_EQ(out.tq.ar_data[0].end, c.ar.ctrl != 0 ? c.ar.end : 0u);
        EXPECT_EQ(out.tq.ar_data[1].ctrl, 0u);
        EXPECT_EQ(out.tq.obdtm, static_cast<uint32_t>(ZCTRL_OBDTM_A_RW));
        EXPECT_EQ(out.tq.rqdop, c.ar.ctrl);
        // Untouched fields keep the initial form.
        EXPECT_EQ(out.tq.busma_sub, -1);
        EXPECT_EQ(out.tq.busma_qual1, 255);
        EXPECT_EQ(out.tq.busma_qual2, 255);
        EXPECT_EQ(out.tq.dtubmq, 0u);
        EXPECT_EQ(out.tq.busma, 0u);
    }
}

// ADRW is set first so that there is something to clear. Disabling must zero both events and the
// first access comparator and set its mask back to 0x7FFF.
TEST_P(MzData, DisabledDataTraceClearsTheEventsAndComparators) {
    zeptcl_dtu_ctrl_st dtu = dtu_record();
    dtu.tq.obdtm = ZCTRL_OBDTM_ADRW;
    object_->set_cpu_block_dtu_ctrl(0, &dtu);
    dtu.tq.obdtm = ZCTRL_OBDTM_DISABLED;
    object_->set_cpu_block_dtu_ctrl(0, &dtu);
    EXPECT_EQ(read("MINIZEPT_MCXEVT8"), 0u);
    EXPECT_EQ(read("MINIZEPT_MCXEVT9"), 0u);
    EXPECT_EQ(read("MINIZEPT_TCXACBND0"), 0u);
    EXPECT_EQ(read("MINIZEPT_TCXACRNG0"), 0u);
    // 0x7FFF is also the mask that version 0x320 writes, so a disabled trace matches the
    // comparator state of that version.
    EXPECT_EQ(read("MINIZEPT_TCXACMSK0"), 0x7FFFu);
    const zeptcl_dtu_ctrl_st out = read_dtu(*object_);
    EXPECT_EQ(out.tq.obdtm, static_cast<uint32_t>(ZCTRL_OBDTM_DISABLED));
    EXPECT_EQ(out.tq.rqdop, static_cast<uint32_t>(ZCTRL_RQDOP_DISABLED));
}

// On version 0x420 the first access comparator gets bound 0x1000 and range 0x2000. Its masks
// depend on the point: 0x7000/0x7FFF for CPU0, and 0x3000/0x3FFF for the bus-side points SRICPU0
// and LMU0. Version 0x320 writes no comparator and keeps both masks at 0x7FFF.
TEST(MzDataComparators, AccessComparatorsOfVersion0x420FollowTheProgramTraceFlag) {
    struct Case {
        uint32_t device;
        uint32_t opoint;
        uint32_t bnd0;
        uint32_t rng0;
        uint32_t msk0;
        uint32_t msk1;
    };
    const Case cases[] = {
        {qv2ex_id, ZCTRL_OPOINT_CPU0, 0x1000, 0x2000, 0x7000, 0x7FFF},
        {qv2ex_id, ZCTRL_OPOINT_SRICPU0, 0x1000, 0x2000, 0x3000, 0x3FFF},
        {qv2ex_id, ZCTRL_OPOINT_LMU0, 0x1000, 0x2000, 0x3000, 0x3FFF},
        {qv1fx_id, ZCTRL_OPOINT_CPU0, 0, 0, 0x7FFF, 0x7FFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.opoint));
        auto object = make(c.device);
        ASSERT_TRUE(object->setup_opoint(c.opoint));
        zeptcl_dtu_ctrl_st dtu = dtu_record();
        dtu.tq.obdtm = ZCTRL_OBDTM_A_R;
        object->set_cpu_block_dtu_ctrl(0, &dtu);
        EXPECT_EQ(reg(*object, "MINIZEPT_TCXACBND0"), c.bnd0);
        EXPECT_EQ(reg(*object, "MINIZEPT_TCXACRNG0"), c.rng0);
        EXPECT_EQ(reg(*object, "MINIZEPT_TCXACMSK0"), c.msk0);
        EXPECT_EQ(reg(*object, "MINIZEPT_TCXACMSK1"), c.msk1);
    }
}

// ----- mode and range qualification --------------------------------------------------------------

TEST_P(MzData, ModeAndRangeQualificationTable) {
    struct Case {
        const char* label;
        uint32_t obdtm;
        uint32_t rqdop;
        uint32_t range_ctrl;
        uint32_t v0x420[4];  // write data, write address, read address, read data
        uint32_t v0x320[3];
        uint32_t reads_obdtm_0x420;
        uint32_t reads_obdtm_0x320;
        uint32_t reads_rqdop;
    };
    // on is the plain action value, pq is the value used for program qualification, and pq_or
    // combines the two: 0xC60000 | 0xC9C8 = 0xC6C9C8.
    constexpr uint32_t on = 0xC9C8;
    constexpr uint32_t pq = 0xC60000;
    constexpr uint32_t pq_or = 0xC6C9C8;
    // clang-format off
    const Case cases[] = {
        {"address of writes", ZCTRL_OBDTM_A__W, 0, 0, {0, on, 0, 0}, {0, on, 0}, ZCTRL_OBDTM_A__W,
         ZCTRL_OBDTM_A__W, 0},
        {"address of reads", ZCTRL_OBDTM_A_R, 0, 0, {0, 0, on, 0}, {0, 0, on}, ZCTRL_OBDTM_A_R,
         ZCTRL_OBDTM_A_R, 0},
        {"addresses", ZCTRL_OBDTM_A_RW, 0, 0, {0, on, on, 0}, {0, on, on}, ZCTRL_OBDTM_A_RW,
         ZCTRL_OBDTM_A_RW, 0},
        {"writes", ZCTRL_OBDTM_AD_W, 0, 0, {on, on, 0, 0}, {on, on, 0}, ZCTRL_OBDTM_AD_W,
         ZCTRL_OBDTM_AD_W, 0},
        // Version 0x320 has no read-data action: reads come back as addresses only.
        {"reads", ZCTRL_OBDTM_ADR, 0, 0, {0, 0, on, on}, {0, 0, on}, ZCTRL_OBDTM_ADR,
         ZCTRL_OBDTM_A_R, 0},
        {"everything", ZCTRL_OBDTM_ADRW, 0, 0, {on, on, on, on}, {on, on, on}, ZCTRL_OBDTM_ADRW,
         ZCTRL_OBDTM_ADRW, 0},
        {"in range", ZCTRL_OBDTM_A_RW, ZCTRL_RQDOP_IN, ZCTRL_RANGE_IN, {0, on, on, 0},
         {0, on, on}, ZCTRL_OBDTM_A_RW, ZCTRL_OBDTM_A_RW, ZCTRL_RQDOP_IN},
        {"out of range", ZCTRL_OBDTM_A_RW, ZCTRL_RQDOP_OO, ZCTRL_RANGE_OO, {0, on, on, 0},
         {0, on, on}, ZCTRL_OBDTM_A_RW, ZCTRL_OBDTM_A_RW, ZCTRL_RQDOP_OO},
        {"program qualification only", ZCTRL_OBDTM_A_RW, ZCTRL_RQDOP_PQ_ONLY, ZCTRL_RANGE_IN,
         {0, pq, pq, 0}, {0, pq, pq}, ZCTRL_OBDTM_A_RW, ZCTRL_OBDTM_A_RW, ZCTRL_RQDOP_PQ_ONLY},
        {"program qualification or in", ZCTRL_OBDTM_AD_W, ZCTRL_RQDOP_PQ_OR_IN, ZCTRL_RANGE_IN,
         {pq_or, pq_or, 0, 0}, {pq_or, pq_or, 0}, ZCTRL_OBDTM_AD_W, ZCTRL_OBDTM_AD_W,
         ZCTRL_RQDOP_PQ_OR_IN},
        {"program qualification or out", ZCTRL_OBDTM_A_R, ZCTRL_RQDOP_PQ_OR_OO, ZCTRL_RANGE_OO,
         {0, 0, pq_or, 0}, {0, 0, pq_or}, ZCTRL_OBDTM_A_R, ZCTRL_OBDTM_A_R, ZCTRL_RQDOP_PQ_OR_OO},
        // Lossy: the qualification follows the range actually set.
        {"in without a range", ZCTRL_OBDTM_A_RW, ZCTRL_RQDOP_IN, 0, {0, on, on, 0}, {0, on, on},
         ZCTRL_OBDTM_A_RW, ZCTRL_OBDTM_A_RW, ZCTRL_RQDOP_DISABLED},
        {"range without in", ZCTRL_OBDTM_A_RW, ZCTRL_RQDOP_DISABLED, ZCTRL_RANGE_IN,
         {0, on, on, 0}, {0, on, on}, ZCTRL_OBDTM_A_RW, ZCTRL_OBDTM_A_RW, ZCTRL_RQDOP_IN},
        {"unknown qualification", ZCTRL_OBDTM_A_RW, 7, 0, {0, 0, 0, 0}, {0, 0, 0},
         ZCTRL_OBDTM_DISABLED, ZCTRL_OBDTM_DISABLED, ZCTRL_RQDOP_DISABLED},
        {"off", ZCTRL_OBDTM_DISABLED, 0, 0, {0, 0, 0, 0}, {0, 0, 0}, ZCTRL_OBDTM_DISABLED,
         ZCTRL_OBDTM_DISABLED, 0},
    };
    // clang-format on
    const DataActions names = actions_of(GetParam().version);
    // Rows with an unknown rqdop of 7 clear every action and read back as a disabled mode. The
    // qualification read back follows the range that was actually set: IN with no range reads
    // DISABLED, and a range with no IN reads IN.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (int i = 0; i < 4; ++i) {
            // A preset of 0x1111 in every action of the version makes a mode prove that it also
            // zeroes the actions it does not use.
            if (names.names[i] != nullptr) write(names.names[i], 0x1111);
        }
        zeptcl_dtu_ctrl_st dtu = dtu_record();
        dtu.tq.obdtm = c.obdtm;
        dtu.tq.rqdop = c.rqdop;
        dtu.tq.ar_data[0] = range(c.range_ctrl, 0x70000000, 0x70000FFF);
        object_->set_cpu_block_dtu_ctrl(0, &dtu);
        for (int i = 0; i < 4; ++i) {
            if (names.names[i] == nullptr) continue;
            // Index 3 (read data) has no name on version 0x320 and is skipped there.
            EXPECT_EQ(read(names.names[i]), v320() ? c.v0x320[i] : c.v0x420[i]) << names.names[i];
        }
        const zeptcl_dtu_ctrl_st out = read_dtu(*object_);
        // Only the ADR row reads back differently by version: version 0x320 has no read-data
        // action and returns A_R.
        EXPECT_EQ(out.tq.obdtm, v320() ? c.reads_obdtm_0x320 : c.reads_obdtm_0x420);
        EXPECT_EQ(out.tq.rqdop, c.reads_rqdop);
    }
}

// PQ_ONLY writes no qualification events even with statecdtn IN and a range set, and both read
// back as 0. The write-address action takes the pq value 0xC60000.
TEST_P(MzData, ProgramQualificationOnlyTakesNoQualificationOfItsOwn) {
    zeptcl_dtu_ctrl_st dtu = dtu_record();
    dtu.tq.obdtm = ZCTRL_OBDTM_A_RW;
    dtu.tq.statecdtn = ZCTRL_STATECDTN_IN;
    dtu.tq.ar_data[0] = range(ZCTRL_RANGE_IN, 0x70000000, 0x70000FFF);
    dtu.tq.rqdop = ZCTRL_RQDOP_PQ_ONLY;
    object_->set_cpu_block_dtu_ctrl(0, &dtu);
    EXPECT_EQ(read("MINIZEPT_MCXEVT8"), 0u);
    EXPECT_EQ(read("MINIZEPT_MCXEVT9"), 0u);
    EXPECT_EQ(read("MINIZEPT_MCXACT28"), 0xC60000u);
    const zeptcl_dtu_ctrl_st out = read_dtu(*object_);
    EXPECT_EQ(out.tq.obdtm, static_cast<uint32_t>(ZCTRL_OBDTM_A_RW));
    EXPECT_EQ(out.tq.rqdop, static_cast<uint32_t>(ZCTRL_RQDOP_PQ_ONLY));
    EXPECT_EQ(out.tq.statecdtn, 0u);
    EXPECT_EQ(out.tq.ar_data[0].ctrl, 0u);
}

TEST_P(MzData, ComplexModeOrQualificationWritesNoActions) {
    const DataActions names = actions_of(GetParam().version);
    for (const auto& [obdtm, rqdop] : {std::pair<uint32_t, uint32_t>{ZCTRL_OBDTM_COMPLEX, 0},
                                       {ZCTRL_OBDTM_A_RW, ZCTRL_RQDOP_COMPLEX}}) {
        SCOPED_TRACE(std::to_string(obdtm) + "/" + std::to_string(rqdop));
        write("MINIZEPT_MCXACT28", 0xC9C8);
        write("MINIZEPT_MCXACT27", 0);
        zeptcl_dtu_ctrl_st dtu = dtu_record();
        dtu.tq.obdtm = obdtm;
        dtu.tq.rqdop = rqdop;
        object_->set_cpu_block_dtu_ctrl(0, &dtu);
        // Neither COMPLEX mode nor COMPLEX qualification changes the actions. The preset 0xC9C8
        // survives, and the read-address action stays 0.
        EXPECT_EQ(read("MINIZEPT_MCXACT28"), 0xC9C8u);
        EXPECT_EQ(read(names.names[2]), 0u);
    }
}

TEST_P(MzData, ModeReadFromTheActions) {
    struct Case {
        const char* label;
        uint32_t wd;
        uint32_t wa;
        uint32_t ra;
        uint32_t e8;
        uint32_t obdtm;
        uint32_t rqdop;
    };
    // Unknown action values, or write data with nothing else, read back COMPLEX. A pq write
    // address with a plain read address reads A_RW with PQ_ONLY. With all actions zero,
    // MINIZEPT_MCXEVT8 decides: 0xFFFFBFEF (the "complex state" events) reads COMPLEX, and
    // 0xFFFFBFFF (the "none" events) reads DISABLED.
    const Case cases[] = {
        {"unreadable action", 0, 0x1234, 0, 0, ZCTRL_OBDTM_COMPLEX, ZCTRL_RQDOP_COMPLEX},
        {"no such mode", 0xC9C8, 0, 0, 0, ZCTRL_OBDTM_COMPLEX, ZCTRL_RQDOP_COMPLEX},
        {"mixed qualification", 0, 0xC60000, 0xC9C8, 0, ZCTRL_OBDTM_A_RW, ZCTRL_RQDOP_PQ_ONLY},
        {"off with a range", 0, 0, 0, 0xFFFFBFEF, ZCTRL_OBDTM_COMPLEX, ZCTRL_RQDOP_COMPLEX},
        {"off", 0, 0, 0, 0xFFFFBFFF, ZCTRL_OBDTM_DISABLED, ZCTRL_RQDOP_DISABLED},
    };
    const DataActions names = actions_of(GetParam().version);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write(names.names[0], c.wd);
        write(names.names[1], c.wa);
        write(names.names[2], c.ra);
        // Clears the read-data action on version 0x420 so that no earlier value changes the
        // decoded mode.
        if (names.names[3] != nullptr) write(names.names[3], 0);
        write("MINIZEPT_MCXEVT8", c.e8);
        const zeptcl_dtu_ctrl_st out = read_dtu(*object_);
        EXPECT_EQ(out.tq.obdtm, c.obdtm);
        EXPECT_EQ(out.tq.rqdop, c.rqdop);
    }
}

TEST(MzDataMode, ReadDataActionOfVersion0x420MakesAnUnknownCombination) {
    auto object = make(qv2ex_id);
    set(*object, gen2_base, "MINIZEPT_MCXACT29", 0xC9C8);  // read data without read address
    zeptcl_dtu_ctrl_st out;
    object->get_cpu_block_dtu_ctrl(0, &out);
    // On version 0x420 this register is read data, and read data without read address matches no
    // mode.
    EXPECT_EQ(out.tq.obdtm, static_cast<uint32_t>(ZCTRL_OBDTM_COMPLEX));
    // The same register is the read-address action on version 0x320.
    auto gen1 = make(qv1fx_id);
    set(*gen1, gen1_base, "MINIZEPT_MCXACT29", 0xC9C8);
    gen1->get_cpu_block_dtu_ctrl(0, &out);
    EXPECT_EQ(out.tq.obdtm, static_cast<uint32_t>(ZCTRL_OBDTM_A_R));
}

// ----- data trigger ----------------------------------------------------------------------------

TEST_P(MzData, TriggerOnOneWriteAddress) {
    // A write trigger on a single address writes bound 0x70000010 and range 0. The event value
    // depends on the version. The action goes into byte 1 (0xCA00) of both MINIZEPT_MCXACT22 and
    // MINIZEPT_MCXACT12.
    zeptcl_dtu_ctrl_st dtu = dtu_record();
    dtu.trig.tgact = ZCTRL_TGACT_TRACE_REC;
    dtu.trig.acctp = ZCTRL_ACCTP_WRITE;
    dtu.trig.ar = range(ZCTRL_RANGE_IN, 0x70000010, 0x70000010);
    object_->set_cpu_block_dtu_ctrl(0, &dtu);
    EXPECT_EQ(read("MINIZEPT_MCXEVT10"), v320() ? 0xFFFFEFBFu : 0xFFFFBFBFu);
    EXPECT_EQ(read("MINIZEPT_TCXEABND1"), 0x70000010u);
    EXPECT_EQ(read("MINIZEPT_TCXEARNG1"), 0u);
    EXPECT_EQ(read("MINIZEPT_MCXACT22"), 0xCA00u);
    EXPECT_EQ(read("MINIZEPT_MCXACT12"), 0xCA00u);
    EXPECT_EQ(read("MINIZEPT_MCXACT4"), 0u);
    // Only version 0x420 uses the second access comparator for the access kind. Bound 0x1000 is
    // the WRITE row of the access-kind table.
    if (!v320()) {
        EXPECT_EQ(read("MINIZEPT_TCXACMSK1"), 0x7000u);
        EXPECT_EQ(read("MINIZEPT_TCXACBND1"), 0x1000u);
        EXPECT_EQ(read("MINIZEPT_TCXACRNG1"), 0u);
    }

    const zeptcl_dtu_ctrl_st out = read_dtu(*object_);
    EXPECT_EQ(out.trig.tgact, static_cast<uint32_t>(ZCTRL_TGACT_TRACE_REC));
    EXPECT_EQ(out.trig.acctp, static_cast<uint32_t>(ZCTRL_ACCTP_WRITE));
    // statecdtn reads NOCO and the data range reads disabled, since neither was set in the record.
    EXPECT_EQ(out.trig.statecdtn, static_cast<uint32_t>(ZCTRL_STATECDTN_NOCO));
    EXPECT_EQ(out.trig.ip_trig_condition, 0u);
    EXPECT_EQ(out.trig.ar.ctrl, static_cast<uint32_t>(ZCTRL_RANGE_IN));
    EXPECT_EQ(out.trig.ar.start, 0x70000010u);
    EXPECT_EQ(out.trig.ar.end, 0x70000010u);
    EXPECT_EQ(out.trig.dr.ctrl, 0u);

    const TriggerInfo* info = object_->get_trigger_info(ZCTRL_OPOINT_CPU0, 7);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->name, "Trig CPU Data");
    // Write access with equal ends prints as "Aw ==" followed by the address.
    EXPECT_STREQ(info->text, "Aw == 0x70000010");
    EXPECT_EQ(info->opoint, 192u);
    EXPECT_EQ(info->rec_trigger, 1u);
}

// The address range is given with start above end. The setter stores it low to high (bound
// 0x70000000, range 0x100), and the getter returns it the same way.
TEST_P(MzData, TriggerWithConditionsAndASignedComparison) {
    zeptcl_dtu_ctrl_st dtu = dtu_record();
    dtu.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
    dtu.trig.acctp = ZCTRL_ACCTP_READ;
    dtu.trig.statecdtn = ZCTRL_STATECDTN_IN;
    dtu.trig.ip_trig_condition = ZCTRL_RANGE_IN;
    dtu.trig.ar = range(ZCTRL_RANGE_OO, 0x70000100, 0x70000000);  // given high to low
    dtu.trig.dr.ctrl = ZCTRL_RANGE_IN;
    dtu.trig.dr.decimal = 1;
    dtu.trig.dr.sign_bit = 31;
    dtu.trig.dr.mask = 0xFFFFFFFF;
    dtu.trig.dr.start = 0xFFFFFFFB;  // -5
    dtu.trig.dr.end = 10;
    object_->set_cpu_block_dtu_ctrl(0, &dtu);
    EXPECT_EQ(read("MINIZEPT_MCXEVT10"), 0xFEFFBB7Bu);
    EXPECT_EQ(read("MINIZEPT_TCXEABND1"), 0x70000000u);
    EXPECT_EQ(read("MINIZEPT_TCXEARNG1"), 0x100u);
    EXPECT_EQ(read("MINIZEPT_TCXWDMSK1"), 0xFFFFFFFFu);
    EXPECT_EQ(read("MINIZEPT_TCXWDBND1"), 0xFFFFFFFBu);
    // The range is the distance end − start modulo 2^32: 10 − 0xFFFFFFFB = 10 + 5 = 15.
    EXPECT_EQ(read("MINIZEPT_TCXWDRNG1"), 15u);
    EXPECT_EQ(read("MINIZEPT_TCXWDSGN1"), 31u);
    // A watchpoint writes no record action, so MINIZEPT_MCXACT22 keeps its zero from the fresh
    // object.
    EXPECT_EQ(read("MINIZEPT_MCXACT22"), 0u);
    EXPECT_EQ(read("MINIZEPT_MCXACT12"), 0xCA00u);

    const zeptcl_dtu_ctrl_st out = read_dtu(*object_);
    EXPECT_EQ(out.trig.tgact, static_cast<uint32_t>(ZCTRL_TGACT_WATCHPOINT));
    EXPECT_EQ(out.trig.acctp, static_cast<uint32_t>(ZCTRL_ACCTP_READ));
    EXPECT_EQ(out.trig.statecdtn, static_cast<uint32_t>(ZCTRL_STATECDTN_IN));
    EXPECT_EQ(out.trig.ip_trig_condition, static_cast<uint32_t>(ZCTRL_RANGE_IN));
    EXPECT_EQ(out.trig.ar.ctrl, static_cast<uint32_t>(ZCTRL_RANGE_OO));
    EXPECT_EQ(out.trig.ar.start, 0x70000000u);
    EXPECT_EQ(out.trig.ar.end, 0x70000100u);
    EXPECT_EQ(out.trig.dr.ctrl, static_cast<uint32_t>(ZCTRL_RANGE_IN));
    EXPECT_EQ(out.trig.dr.mask, 0xFFFFFFFFu);
    EXPECT_EQ(out.trig.dr.start, 0xFFFFFFFBu);
    EXPECT_EQ(out.trig.dr.end, 10u) << "bound and range add up within the 32-bit comparator";
    EXPECT_EQ(out.trig.dr.decimal, 1u);
    EXPECT_EQ(out.trig.dr.sign_bit, 31);

    const TriggerInfo* info = object_->get_trigger_info(ZCTRL_OPOINT_CPU0, 7);
    EXPECT_STREQ(info->name, "Trig CPU Data");
    // The text joins every condition with &&. The OO address range is printed low to high inside
    // !( ). Decimal with sign bit 31 prints the data bounds as signed i32, so 0xFFFFFFFB appears
    // as -5.
    EXPECT_STREQ(info->text,
                 "TASK && IP && !(0x70000000 <= Ar <= 0x70000100) && (-5 <= i32 <= 10)");
    EXPECT_EQ(info->rec_trigger, 0u);
}

TEST_P(MzData, SignOfTheDataComparison) {
    struct Case {
        const char* label;
        uint32_t decimal;
        uint8_t sign_bit;
        uint64_t start;
        uint64_t end;
        uint64_t mask;
        uint32_t bnd;
        uint32_t rng;
        uint32_t sgn;
        uint32_t reads_decimal;
        uint8_t reads_sign_bit;
    };
    // Bounds are sign-extended from sign_bit. For i16, 0xFFF0 becomes 0xFFFFFFF0 and the range is
    // 0x10 + 0x10 = 0x20. For i8, 0xFB becomes 0xFFFFFFFB and the range is 15. Unsigned 5-9 gives
    // range 4. TCXWDSGN1 holds 63 for decimal unsigned, 0 for hexadecimal, and the sign bit
    // otherwise.
    const Case cases[] = {
        {"decimal unsigned", 1, 0, 5, 9, 0xFFFFFFFF, 5, 4, 63, 1, 0},
        {"hexadecimal unsigned", 0, 0, 5, 9, 0xFFFFFFFF, 5, 4, 0, 0, 0},
        {"decimal i16", 1, 15, 0xFFF0, 0x10, 0xFFFF, 0xFFFFFFF0, 0x20, 15, 1, 15},
        {"decimal i8", 1, 7, 0xFB, 0x0A, 0xFF, 0xFFFFFFFB, 15, 7, 1, 7},
        // Lossy: without the decimal mark the sign is not kept.
        {"hexadecimal i8", 0, 7, 0xFB, 0x0A, 0xFF, 0xFFFFFFFB, 15, 0, 0, 0},
        // Lossy: the sign bit 63 is the register's mark for decimal unsigned.
        {"decimal i64", 1, 63, 1, 2, 0xFFFFFFFF, 1, 1, 63, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        zeptcl_dtu_ctrl_st dtu = dtu_record();
        dtu.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
        dtu.trig.ar = range(ZCTRL_RANGE_IN, 0x70000000, 0x70000003);
        dtu.trig.dr.ctrl = ZCTRL_RANGE_OO;
        dtu.trig.dr.decimal = c.decimal;
        dtu.trig.dr.sign_bit = c.sign_bit;
        dtu.trig.dr.start = c.start;
        dtu.trig.dr.end = c.end;
        dtu.trig.dr.mask = c.mask;
        object_->set_cpu_block_dtu_ctrl(0, &dtu);
        EXPECT_EQ(read("MINIZEPT_TCXWDBND1"), c.bnd);
        EXPECT_EQ(read("MINIZEPT_TCXWDRNG1"), c.rng);
        EXPECT_EQ(read("MINIZEPT_TCXWDSGN1"), c.sgn);
        // Every row uses an OO data range, and every row expects field 5 of the trigger event to
        // be 1.
        EXPECT_EQ(field(read("MINIZEPT_MCXEVT10"), 5), 1u);
        const zeptcl_dtu_ctrl_st out = read_dtu(*object_);
        EXPECT_EQ(out.trig.dr.ctrl, static_cast<uint32_t>(ZCTRL_RANGE_OO));
        EXPECT_EQ(out.trig.dr.decimal, c.reads_decimal);
        EXPECT_EQ(out.trig.dr.sign_bit, c.reads_sign_bit);
    }
}

TEST_P(MzData, TriggerActionTable) {
    struct Case {
        uint32_t tgact;
        uint32_t record;  // MCXACT22
        uint32_t watch;   // MCXACT12
        uint32_t stamp;   // MCXACT4
        uint32_t event_nonzero;
        uint32_t reads;
    };
    // The presets put 0xCA in byte 1 of MINIZEPT_MCXACT22 and MINIZEPT_MCXACT4. Each row shows
    // that only that byte belongs to the data trigger. DISABLED turns 0x004FCACB into 0x004F00CB,
    // and the time-stamp actions keep 0xCA4B while the others clear it to 0x4B.
    const Case cases[] = {
        {ZCTRL_TGACT_DISABLED, 0x004F00CB, 0, 0x4B, 0, ZCTRL_TGACT_DISABLED},
        {ZCTRL_TGACT_TRACE_REC, 0x004FCACB, 0xCA00, 0x4B, 1, ZCTRL_TGACT_TRACE_REC},
        {ZCTRL_TGACT_WATCHPOINT, 0x004F00CB, 0xCA00, 0x4B, 1, ZCTRL_TGACT_WATCHPOINT},
        {ZCTRL_TGACT_WP_WITH_TS, 0x004F00CB, 0xCA00, 0xCA4B, 1, ZCTRL_TGACT_WP_WITH_TS},
        {ZCTRL_TGACT_TIMESTAMP, 0x004F00CB, 0, 0xCA4B, 1, ZCTRL_TGACT_TIMESTAMP},
        // Lossy: a condition for another trigger has no registers of its own here.
        {ZCTRL_TGACT_COND_4DT, 0x004F00CB, 0, 0x4B, 0, ZCTRL_TGACT_DISABLED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tgact);
        write("MINIZEPT_MCXEVT10", 0);
        write("MINIZEPT_MCXACT12", 0);
        write("MINIZEPT_MCXACT22", 0x004FCACB);
        write("MINIZEPT_MCXACT4", 0x0000CA4B);
        zeptcl_dtu_ctrl_st dtu = dtu_record();
        dtu.trig.tgact = c.tgact;
        dtu.trig.ar = range(ZCTRL_RANGE_IN, 0x70000000, 0x70000003);
        object_->set_cpu_block_dtu_ctrl(0, &dtu);
        EXPECT_EQ(read("MINIZEPT_MCXACT22"), c.record);
        EXPECT_EQ(read("MINIZEPT_MCXACT12"), c.watch);
        EXPECT_EQ(read("MINIZEPT_MCXACT4"), c.stamp);
        // Only whether the event is zero is compared. COND_4DT, like DISABLED, leaves it at 0 and
        // reads back DISABLED.
        EXPECT_EQ(read("MINIZEPT_MCXEVT10") != 0, c.event_nonzero != 0);
        EXPECT_EQ(read_dtu(*object_).trig.tgact, c.reads);
    }
}

// Only byte 1 of each action register is decoded. 0xFF00FF in both record and stamp, with 0xCA00
// in watch, reads WATCHPOINT. 0xCA in byte 0 of watch, a record without watch, or an unknown stamp
// byte all read COMPLEX.
TEST_P(MzData, TriggerActionReadFromRegisters) {
    struct Case {
        uint32_t record;
        uint32_t watch;
        uint32_t stamp;
        uint32_t tgact;
    };
    // clang-format off
    const Case cases[] = {
        {0xCA00, 0, 0, ZCTRL_TGACT_COMPLEX},         {0xCA00, 0xCA00, 0xCA00, ZCTRL_TGACT_COMPLEX},
        {0, 0xCA, 0, ZCTRL_TGACT_COMPLEX},           {0xCB00, 0xCA00, 0, ZCTRL_TGACT_COMPLEX},
        {0, 0xCA00, 0x1200, ZCTRL_TGACT_COMPLEX},    {0xFF00FF, 0xCA00, 0xFF00FF, ZCTRL_TGACT_WATCHPOINT},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.record) + " " + hex(c.watch) + " " + hex(c.stamp));
        write("MINIZEPT_MCXACT22", c.record);
        write("MINIZEPT_MCXACT12", c.watch);
        write("MINIZEPT_MCXACT4", c.stamp);
        EXPECT_EQ(read_dtu(*object_).trig.tgact, c.tgact);
    }
}

// Once a read watchpoint is in place, a COMPLEX action or a COMPLEX access kind must leave the
// event, the address bound and the watch action alone, even though the new record carries another
// range.
TEST_P(MzData, ComplexTriggerOrAccessKindWritesNothing) {
    zeptcl_dtu_ctrl_st dtu = dtu_record();
    dtu.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
    dtu.trig.acctp = ZCTRL_ACCTP_READ;
    dtu.trig.ar = range(ZCTRL_RANGE_IN, 0x70000000, 0x70000003);
    object_->set_cpu_block_dtu_ctrl(0, &dtu);
    const uint32_t event = read("MINIZEPT_MCXEVT10");
    for (const auto& [tgact, acctp] : {std::pair<uint32_t, uint32_t>{ZCTRL_TGACT_COMPLEX, 0},
                                       {ZCTRL_TGACT_TRACE_REC, ZCTRL_ACCTP_COMPLEX}}) {
        dtu.trig.tgact = tgact;
        dtu.trig.acctp = acctp;
        dtu.trig.ar = range(ZCTRL_RANGE_OO, 0x1000, 0x2000);
        object_->set_cpu_block_dtu_ctrl(0, &dtu);
        EXPECT_EQ(read("MINIZEPT_MCXEVT10"), event);
        EXPECT_EQ(read("MINIZEPT_TCXEABND1"), 0x70000000u);
        EXPECT_EQ(read("MINIZEPT_MCXACT12"), 0xCA00u);
        EXPECT_EQ(read_dtu(*object_).trig.tgact, static_cast<uint32_t>(ZCTRL_TGACT_WATCHPOINT));
    }
}

TEST_P(MzData, AccessKindTable) {
    struct Case {
        uint32_t acctp;
        uint32_t reads;  // version 0x420 reads every kind back
        uint32_t reads_0x320;
        uint32_t bnd1;
        uint32_t rng1;
    };
    // On version 0x420 each kind has its own comparator bound and range, and ALL uses both: bound
    // 0x1000 and range 0x2000.
    const Case cases[] = {
        {ZCTRL_ACCTP_READ, ZCTRL_ACCTP_READ, ZCTRL_ACCTP_READ, 0x2000, 0},
        {ZCTRL_ACCTP_WRITE, ZCTRL_ACCTP_WRITE, ZCTRL_ACCTP_WRITE, 0x1000, 0},
        // Lossy on version 0x320: it cannot trigger on both kinds.
        {ZCTRL_ACCTP_ALL, ZCTRL_ACCTP_ALL, ZCTRL_ACCTP_WRITE, 0x1000, 0x2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acctp);
        zeptcl_dtu_ctrl_st dtu = dtu_record();
        dtu.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
        dtu.trig.acctp = c.acctp;
        object_->set_cpu_block_dtu_ctrl(0, &dtu);
        const uint32_t e = read("MINIZEPT_MCXEVT10");
        // Version 0x320 encodes the kind in event fields 6 and 7 instead (READ 3/2, WRITE and ALL
        // 2/3) and leaves the comparator at 0. Version 0x420 always writes 3/2.
        if (v320()) {
            EXPECT_EQ(field(e, 6), c.acctp == ZCTRL_ACCTP_READ ? 3u : 2u);
            EXPECT_EQ(field(e, 7), c.acctp == ZCTRL_ACCTP_READ ? 2u : 3u);
            EXPECT_EQ(read("MINIZEPT_TCXACBND1"), 0u);
        } else {
            EXPECT_EQ(field(e, 6), 3u);
            EXPECT_EQ(field(e, 7), 2u);
            EXPECT_EQ(read("MINIZEPT_TCXACBND1"), c.bnd1);
            EXPECT_EQ(read("MINIZEPT_TCXACRNG1"), c.rng1);
        }
        // Version 0x320 stores ALL the same way as WRITE, so it reads back as WRITE.
        EXPECT_EQ(read_dtu(*object_).trig.acctp, v320() ? c.reads_0x320 : c.reads);
    }
}

TEST(MzDataAccess, Version0x420BusSidePointNarrowsBothMasks) {
    auto object = make(qv2ex_id);
    ASSERT_TRUE(object->setup_opoint(ZCTRL_OPOINT_SRICPU2));
    zeptcl_dtu_ctrl_st dtu = dtu_record();
    dtu.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
    dtu.trig.acctp = ZCTRL_ACCTP_READ;
    object->set_cpu_block_dtu_ctrl(0, &dtu);
    // For a bus-side point, both masks narrow from 0x7000/0x7FFF to 0x3000/0x3FFF, and the access
    // kind still reads back as READ.
    EXPECT_EQ(reg(*object, "MINIZEPT_TCXACMSK1"), 0x3000u);
    EXPECT_EQ(reg(*object, "MINIZEPT_TCXACMSK0"), 0x3FFFu);
    zeptcl_dtu_ctrl_st out;
    object->get_cpu_block_dtu_ctrl(0, &out);
    EXPECT_EQ(out.trig.acctp, static_cast<uint32_t>(ZCTRL_ACCTP_READ));
}

TEST(MzDataAccess, AccessKindReadFromRegisters) {
    auto gen2 = make(qv2ex_id);
    set(*gen2, gen2_base, "MINIZEPT_MCXEVT10", 0xFCFFA333);
    struct Case {
        uint32_t mask;
        uint32_t bnd;
        uint32_t rng;
        uint32_t acctp;
    };
    // With the event fixed, the comparator alone decides the kind. Mask 0x3000 with bound 0x2000
    // and range 0 reads READ, and mask 0x7000 with 0x1000/0x2000 reads ALL. Mask 0x7FFF, a
    // non-zero range on a READ bound, or bound 0x3000 reads COMPLEX.
    const Case cases[] = {
        {0x7FFF, 0x2000, 0, ZCTRL_ACCTP_COMPLEX}, {0x3000, 0x2000, 0x2000, ZCTRL_ACCTP_COMPLEX},
        {0x3000, 0x2000, 0, ZCTRL_ACCTP_READ},    {0x7000, 0x1000, 0x2000, ZCTRL_ACCTP_ALL},
        {0x3000, 0x3000, 0, ZCTRL_ACCTP_COMPLEX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.mask) + " " + hex(c.bnd) + " " + hex(c.rng));
        set(*gen2, gen2_base, "MINIZEPT_TCXACMSK1", c.mask);
        set(*gen2, gen2_base, "MINIZEPT_TCXACBND1", c.bnd);
        set(*gen2, gen2_base, "MINIZEPT_TCXACRNG1", c.rng);
        zeptcl_dtu_ctrl_st out;
        gen2->get_cpu_block_dtu_ctrl(0, &out);
        EXPECT_EQ(out.trig.acctp, c.acctp);
    }
    auto gen1 = make(qv1fx_id);
    set(*gen1, gen1_base, "MINIZEPT_MCXEVT10", 0xFCFFF333);  // fields 6 and 7 both 3
    zeptcl_dtu_ctrl_st out;
    gen1->get_cpu_block_dtu_ctrl(0, &out);
    EXPECT_EQ(out.trig.acctp, static_cast<uint32_t>(ZCTRL_ACCTP_COMPLEX));
}

TEST_P(MzData, TriggerEventReadingRules) {
    // Every field 3: the pattern is there, but field 3 says no range is to be read.
    write("MINIZEPT_MCXEVT10", 0xFFFFFFFF);
    write("MINIZEPT_TCXEABND1", 0x1000);
    zeptcl_dtu_ctrl_st out = read_dtu(*object_);
    // Even with bound 0x1000 written, no address range, data range or instruction-pointer
    // condition is reported.
    EXPECT_EQ(out.trig.ar.ctrl, 0u);
    EXPECT_EQ(out.trig.dr.ctrl, 0u);
    EXPECT_EQ(out.trig.statecdtn, static_cast<uint32_t>(ZCTRL_STATECDTN_NOCO));
    EXPECT_EQ(out.trig.ip_trig_condition, 0u);

    // Without the pattern only the access kind and the instruction-pointer condition are read.
    write("MINIZEPT_MCXEVT10", 0x000000A8);  // field 1 = 2, field 3 = 2
    out = read_dtu(*object_);
    EXPECT_EQ(out.trig.ar.ctrl, 0u);
    // Field 1 alone gives the instruction-pointer condition IN, while the address range still
    // reads disabled.
    EXPECT_EQ(out.trig.ip_trig_condition, static_cast<uint32_t>(ZCTRL_RANGE_IN));

    // No event: nothing but the actions.
    write("MINIZEPT_MCXEVT10", 0);
    out = read_dtu(*object_);
    // With no event, both the access kind and the instruction-pointer condition read 0.
    EXPECT_EQ(out.trig.acctp, 0u);
    EXPECT_EQ(out.trig.ip_trig_condition, 0u);
}

TEST_P(MzData, DescriptorSevenFollowsTheTrigger) {
    zeptcl_dtu_ctrl_st dtu = dtu_record();
    dtu.trig.tgact = ZCTRL_TGACT_TRACE_REC;
    dtu.trig.ar = range(ZCTRL_RANGE_IN, 0x70000000, 0x700000FF);
    object_->set_cpu_block_dtu_ctrl(0, &dtu);
    // The getter refreshes descriptor 7 from the registers, so the descriptor is checked only
    // after read_dtu.
    read_dtu(*object_);
    const TriggerInfo* info = object_->get_trigger_info(ZCTRL_OPOINT_CPU0, 7);
    EXPECT_STREQ(info->name, "Trig CPU Data");
    EXPECT_EQ(info->rec_trigger, 1u);

    // A disabled trigger leaves an empty descriptor.
    dtu.trig.tgact = ZCTRL_TGACT_DISABLED;
    object_->set_cpu_block_dtu_ctrl(0, &dtu);
    read_dtu(*object_);
    // info was taken before the disable and is read again here, so the descriptor is updated in
    // place at the same address. Its index stays 7.
    EXPECT_EQ(info->name, nullptr);
    EXPECT_EQ(info->text, nullptr);
    EXPECT_EQ(info->opoint, 0u);
    EXPECT_EQ(info->index, 7u);

    // Without an observed point the reader does not touch the descriptor.
    dtu.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
    object_->set_cpu_block_dtu_ctrl(0, &dtu);
    read_dtu(*object_);
    EXPECT_STREQ(info->name, "Trig CPU Data");
    write("MINIZEPT_MUX", 0);
    dtu.trig.tgact = ZCTRL_TGACT_DISABLED;
    object_->set_cpu_block_dtu_ctrl(0, &dtu);
    read_dtu(*object_);
    // After MINIZEPT_MUX is cleared, the disabled trigger is not written into the descriptor.
    // Looking up point 16 still finds the watchpoint's name, while point 0 returns nullptr.
    EXPECT_STREQ(object_->get_trigger_info(16, 7)->name, "Trig CPU Data");
    EXPECT_EQ(object_->get_trigger_info(0, 7), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothVersions, MzData, ::testing::ValuesIn(both_versions),
                         [](const auto& info) { return std::string(info.param.label); });

// A trigger-bus point on version 0x420 names descriptor 7 after the bus and reports point 20.
TEST(MzDataTriggerBus, TriggerOnTheTriggerBusIsNamedAfterIt) {
    auto object = make(qv2ex_id);
    ASSERT_TRUE(object->setup_opoint(ZCTRL_OPOINT_OTGB));
    zeptcl_dtu_ctrl_st dtu = dtu_record();
    dtu.trig.tgact = ZCTRL_TGACT_TRACE_REC;
    dtu.trig.acctp = ZCTRL_ACCTP_ALL;
    dtu.trig.ar = range(ZCTRL_RANGE_IN, 0, 0xFFFFFFFF);
    dtu.trig.dr.ctrl = ZCTRL_RANGE_IN;
    dtu.trig.dr.mask = 0xFFFF;
    dtu.trig.dr.start = 0x55;
    dtu.trig.dr.end = 0x55;
    object->set_cpu_block_dtu_ctrl(0, &dtu);
    zeptcl_dtu_ctrl_st out;
    object->get_cpu_block_dtu_ctrl(0, &out);
    EXPECT_EQ(out.trig.tgact, static_cast<uint32_t>(ZCTRL_TGACT_TRACE_REC));
    const TriggerInfo* info = object->get_trigger_info(ZCTRL_OPOINT_OTGB, 7);
    // The full 0-0xFFFFFFFF address range and access kind ALL add nothing to the text. Mask 0xFFFF
    // makes the comparison u16, printed with four hex digits.
    EXPECT_STREQ(info->name, "Trig OTGB");
    EXPECT_STREQ(info->text, "u16 == 0x0055");
    EXPECT_EQ(info->opoint, 20u);
    EXPECT_EQ(info->rec_trigger, 1u);
}

}  // namespace
}  // namespace zept::mztest
