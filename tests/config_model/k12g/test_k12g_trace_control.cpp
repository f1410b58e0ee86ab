// Program trace and data trace of the CPU observation blocks of the full-module configuration
// classes of generations 1 and 2, with their instruction-pointer and data triggers.
#include <gtest/gtest.h>

#include <cstring>

#include "k12g_fixture.h"

namespace zept::test {
namespace {

// Each looping test runs on both generations.
const uint32_t tested_devices[] = {qv1fx_id, qv2fx_id};

// A device's object with CPU block 1 observing core 1.
std::unique_ptr<CZeptConfigRegsK12g> with_core1(uint32_t device) {
    auto regs = make_regs(device);
    // Block 1 observes point 193; descriptor look-ups at point 193 then use block 1's group.
    regs->set_cpu_block_opoint(1, 193);
    return regs;
}

// The struct is not pre-set, so the expectations read only fields the getter writes.
zeptcl_ptu_ctrl_st read_ptu(CZeptConfigRegsK12g& regs, uint32_t block) {
    zeptcl_ptu_ctrl_st out;
    regs.get_cpu_block_ptu_ctrl(block, &out);
    return out;
}

zeptcl_dtu_ctrl_st read_dtu(CZeptConfigRegsK12g& regs, uint32_t block) {
    zeptcl_dtu_ctrl_st out;
    regs.get_cpu_block_dtu_ctrl(block, &out);
    return out;
}

// ----- program trace -----------------------------------------------------------------------------

struct ModeCase {
    // The same mode lands one register higher on generation 2 and with top byte 0xC8 instead of
    // 0xC6; flow trace's third value also differs (0xCCCA versus 0xC600).
    uint32_t mode;
    uint32_t k1g[3];  // ACT5, ACT6, ACT7
    uint32_t k2g[3];  // ACT6, ACT7, ACT8
};

// A fresh object per case, so each mode is checked against cleared registers rather than against
// the previous case.
TEST(K12gProgramTrace, ModesWriteTheActionRegistersAndReadBack) {
    const ModeCase cases[] = {
        {ZCTRL_POBPTM_INSTR, {0xC6000000, 0, 0xC6000000}, {0xC8000000, 0, 0xC8000000}},
        {ZCTRL_POBPTM_FLOW, {0xC6000000, 0, 0xCCCA}, {0xC8000000, 0, 0xC600}},
        {ZCTRL_POBPTM_FUNC, {0, 0xC6000000, 0}, {0, 0xC8000000, 0}},
        {ZCTRL_POBPTM_DISABLED, {0, 0, 0}, {0, 0, 0}},
    };
    for (uint32_t device : tested_devices) {
        const bool gen2 = device == qv2fx_id;
        const char* const acts_k1g[] = {"ACT5", "ACT6", "ACT7"};
        const char* const acts_k2g[] = {"ACT6", "ACT7", "ACT8"};
        for (const ModeCase& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << device << " mode " << c.mode);
            auto regs = with_core1(device);
            zeptcl_ptu_ctrl_st in{};
            in.pobptm = c.mode;
            regs->set_cpu_block_ptu_ctrl(1, &in);
            for (int i = 0; i < 3; ++i) {
                const char* act = gen2 ? acts_k2g[i] : acts_k1g[i];
                EXPECT_EQ(get(*regs, block_reg(1, act).c_str()), gen2 ? c.k2g[i] : c.k1g[i]) << act;
            }
            // The event register holds a fixed pattern per generation in every mode, DISABLED
            // included.
            EXPECT_EQ(get(*regs, block_reg(1, gen2 ? "EVT8" : "EVT6").c_str()),
                      gen2 ? 0xF7FFFFFFu : 0xFF7FFFFFu);
            const zeptcl_ptu_ctrl_st out = read_ptu(*regs, 1);
            EXPECT_EQ(out.pobptm, c.mode);
            // Setting only a trace mode must leave the trigger action and the core mask at 0.
            EXPECT_EQ(out.tgact, 0u);
            EXPECT_EQ(out.core_trace_mask, 0u);
        }
    }
}

TEST(K12gProgramTrace, ImageVariantsAndComplexModes) {
    auto regs = with_core1(qv1fx_id);
    zeptcl_ptu_ctrl_st in{};
    in.pobptm = ZCTRL_POBPTM_FLOW;
    regs->set_cpu_block_ptu_ctrl(1, &in);
    // On generation 1, flow trace writes 0xCCCA to ACT7; reading it as FLOW with ACT7 at 0 shows
    // the getter accepts both.
    put(*regs, "ZEPT_TCYACT7", 0);  // flow trace without its third action still reads as flow
    EXPECT_EQ(read_ptu(*regs, 1).pobptm, static_cast<uint32_t>(ZCTRL_POBPTM_FLOW));
    // An extra action in ACT6 matches no mode, and the read returns 192.
    put(*regs, "ZEPT_TCYACT6", 1);
    EXPECT_EQ(read_ptu(*regs, 1).pobptm, 192u);
    // A COMPLEX mode leaves the action registers alone.
    in.pobptm = ZCTRL_POBPTM_COMPLEX;
    regs->set_cpu_block_ptu_ctrl(1, &in);
    EXPECT_EQ(get(*regs, "ZEPT_TCYACT6"), 1u);
    // No action but a foreign event register is not "off".
    auto other = with_core1(qv2fx_id);
    // Generation 2, all actions 0 but EVT8 changed from its fixed pattern: the read returns 192,
    // not DISABLED.
    put(*other, "ZEPT_TCYEVT8", 0x1);
    EXPECT_EQ(read_ptu(*other, 1).pobptm, 192u);
}

TEST(K12gProgramTrace, InstructionRangesAndStateReadBack) {
    struct Case {
        uint32_t statecdtn;
        zctrl_addr_range_st r0, r1;
    };
    const Case cases[] = {
        {ZCTRL_STATECDTN_IN, range(1, 0x80001000, 0x80001FFF), {}},
        {ZCTRL_STATECDTN_OO, range(1, 0x80000000, 0x800000FF), range(1, 0xA0000000, 0xA00000FF)},
        {ZCTRL_STATECDTN_NOCO, range(2, 0x80000000, 0x8000FFFF), {}},
        {ZCTRL_STATECDTN_NOCO, {}, {}},
    };
    for (uint32_t device : tested_devices) {
        for (const Case& c : cases) {
            auto regs = with_core1(device);
            zeptcl_ptu_ctrl_st in{};
            in.pobptm = ZCTRL_POBPTM_FLOW;
            in.statecdtn_ip = c.statecdtn;
            in.ar_ip[0] = c.r0;
            in.ar_ip[1] = c.r1;
            regs->set_cpu_block_ptu_ctrl(1, &in);
            const zeptcl_ptu_ctrl_st out = read_ptu(*regs, 1);
            EXPECT_EQ(out.pobptm, static_cast<uint32_t>(ZCTRL_POBPTM_FLOW));
            EXPECT_EQ(out.statecdtn_ip, c.statecdtn);
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(out.ar_ip[i].ctrl, in.ar_ip[i].ctrl);
                EXPECT_EQ(out.ar_ip[i].start, in.ar_ip[i].start);
                EXPECT_EQ(out.ar_ip[i].end, in.ar_ip[i].end);
            }
        }
    }
}

// Fields passed to the IP trigger; name and text are the expected descriptor strings, both null
// when no descriptor is expected.
struct IpTriggerCase {
    uint32_t tgact;
    uint32_t statecdtn;
    zctrl_addr_range_st ar;
    const char* name;  // descriptor name, null when none
    const char* text;
};

TEST(K12gProgramTrace, InstructionPointerTriggerReadsBackWithItsDescriptor) {
    // The text follows state and range: state 1 prefixes "TASK && ", state 2 "!TASK && "; control
    // 1 with start equal to end gives "IP == start", otherwise "start <= IP <= end", and control 2
    // wraps it in "!(...)".
    const IpTriggerCase cases[] = {
        {ZCTRL_TGACT_WATCHPOINT, 0, range(1, 0x80000100, 0x80000100), "Trig CPU IP",
         "IP == 0x80000100"},
        {ZCTRL_TGACT_TRACE_REC, 1, range(1, 0x80000100, 0x800001FF), "Trig CPU IP",
         "TASK && (0x80000100 <= IP <= 0x800001FF)"},
        {ZCTRL_TGACT_WP_WITH_TS, 2, range(2, 0x80000000, 0x8000FFFF), "Trig CPU IP",
         "!TASK && !(0x80000000 <= IP <= 0x8000FFFF)"},
        {ZCTRL_TGACT_TIMESTAMP, 0, range(1, 0x80000100, 0x80000100), nullptr, nullptr},
        {ZCTRL_TGACT_COND_4DT, 0, range(1, 0x80000100, 0x80000100), nullptr, nullptr},
        {ZCTRL_TGACT_DISABLED, 0, range(0, 0, 0), nullptr, nullptr},
    };
    for (uint32_t device : tested_devices) {
        for (const IpTriggerCase& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << device << " tgact " << c.tgact);
            auto regs = with_core1(device);
            zeptcl_ptu_ctrl_st in{};
            in.tgact = c.tgact;
            in.statecdtn_ip_tg = c.statecdtn;
            in.ar_ip_tg = c.ar;
            regs->set_cpu_block_ptu_ctrl(1, &in);
            const zeptcl_ptu_ctrl_st out = read_ptu(*regs, 1);
            EXPECT_EQ(out.tgact, c.tgact);
            // Fields are compared only when enabled; COND_4DT writes no state (see the next test),
            // so its state is not compared.
            if (c.tgact != ZCTRL_TGACT_DISABLED) {
                EXPECT_EQ(out.ar_ip_tg.ctrl, c.ar.ctrl);
                EXPECT_EQ(out.ar_ip_tg.start, c.ar.start);
                EXPECT_EQ(out.ar_ip_tg.end, c.ar.end);
                if (c.tgact != ZCTRL_TGACT_COND_4DT) {
                    EXPECT_EQ(out.statecdtn_ip_tg, c.statecdtn);
                }
            }
            // The IP trigger occupies index 6 of the group at point 193; the slot exists even when
            // it has no name.
            const TriggerInfo* info = regs->get_trigger_info(193, 6);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->index, 6u);
            if (c.name == nullptr) {
                EXPECT_EQ(info->name, nullptr);
                continue;
            }
            EXPECT_STREQ(info->name, c.name);
            EXPECT_STREQ(info->text, c.text);
            EXPECT_EQ(info->opoint, 193u);
            // rec_trigger is 1 only for TRACE_REC, not for watchpoint with time stamp.
            EXPECT_EQ(info->rec_trigger, c.tgact == ZCTRL_TGACT_TRACE_REC ? 1u : 0u);
        }
    }
}

TEST(K12gProgramTrace, ConditionForADataTriggerWritesNoStateAndNoAction) {
    auto regs = with_core1(qv1fx_id);
    zeptcl_ptu_ctrl_st in{};
    in.tgact = ZCTRL_TGACT_COND_4DT;
    in.statecdtn_ip_tg = ZCTRL_STATECDTN_IN;
    in.ar_ip_tg = range(1, 0x1000, 0x1FFF);
    regs->set_cpu_block_ptu_ctrl(1, &in);
    // Pattern with the range field 9 as "in" (2); state field 12 untouched (0).
    EXPECT_EQ(get(*regs, "ZEPT_TCYEVT8"), (0xFCF3FFFFu & ~(3u << 18)) | (2u << 18));
    // A condition for the data trigger has no action of its own, so ACT16 stays 0.
    EXPECT_EQ(get(*regs, "ZEPT_TCYACT16"), 0u);
    // The range 0x1000 to 0x1FFF is written to IPRNG3 as 0xFFF.
    EXPECT_EQ(get(*regs, "ZEPT_TCYIPRNG3"), 0xFFFu);
}

TEST(K12gProgramTrace, IpTriggerKeepsTheDataTriggersBytes) {
    auto regs = with_core1(qv2fx_id);
    // Byte 8-15 of ACT19 and ACT23 are preloaded with 0xC4; the IP trigger may change only the low
    // byte.
    put(*regs, "ZEPT_TCYACT19", 0xC400);
    put(*regs, "ZEPT_TCYACT23", 0xC400);
    zeptcl_ptu_ctrl_st in{};
    in.tgact = ZCTRL_TGACT_TRACE_REC;
    in.ar_ip_tg = range(1, 0x10, 0x10);
    regs->set_cpu_block_ptu_ctrl(1, &in);
    // TRACE_REC puts 0xC5 into the low byte of ACT19 and into ACT17; switching to TIMESTAMP clears
    // that byte in ACT19 and sets 0x45 beside the preserved 0xC4 in ACT23.
    EXPECT_EQ(get(*regs, "ZEPT_TCYACT19"), 0xC4C5u);
    EXPECT_EQ(get(*regs, "ZEPT_TCYACT17"), 0xC5u);
    in.tgact = ZCTRL_TGACT_TIMESTAMP;
    regs->set_cpu_block_ptu_ctrl(1, &in);
    EXPECT_EQ(get(*regs, "ZEPT_TCYACT19"), 0xC400u);
    EXPECT_EQ(get(*regs, "ZEPT_TCYACT23"), 0xC445u);
}

TEST(K12gProgramTrace, Generation1InvertedWatchpoint) {
    auto regs = with_core1(qv1fx_id);
    zeptcl_ptu_ctrl_st in{};
    in.tgact = ZCTRL_TGACT_WATCHPOINT;
    in.ar_ip_tg = range(1, 0x2000, 0x2FFF);
    regs->set_cpu_block_ptu_ctrl(1, &in);
    // On generation 1, 0xA8 in ACT16 reads as a watchpoint on the range with control OO; the same
    // byte also in ACT18 reads as TRACE_REC.
    put(*regs, "ZEPT_TCYACT16", 0xA8);
    zeptcl_ptu_ctrl_st out = read_ptu(*regs, 1);
    EXPECT_EQ(out.tgact, static_cast<uint32_t>(ZCTRL_TGACT_WATCHPOINT));
    EXPECT_EQ(out.ar_ip_tg.ctrl, static_cast<uint32_t>(ZCTRL_RANGE_OO));
    put(*regs, "ZEPT_TCYACT18", 0xA8);
    out = read_ptu(*regs, 1);
    EXPECT_EQ(out.tgact, static_cast<uint32_t>(ZCTRL_TGACT_TRACE_REC));
    EXPECT_EQ(out.ar_ip_tg.ctrl, static_cast<uint32_t>(ZCTRL_RANGE_OO));
    // Generation 2 knows no inverted form.
    auto k2g = with_core1(qv2fx_id);
    k2g->set_cpu_block_ptu_ctrl(1, &in);
    // On generation 2, 0xA5 in ACT17 matches no encoding and the read returns 255.
    put(*k2g, "ZEPT_TCYACT17", 0xA5);
    EXPECT_EQ(read_ptu(*k2g, 1).tgact, 255u);
}

TEST(K12gProgramTrace, UnknownTriggerActionsChangeNothing) {
    auto regs = with_core1(qv1fx_id);
    zeptcl_ptu_ctrl_st in{};
    in.tgact = ZCTRL_TGACT_WATCHPOINT;
    in.ar_ip_tg = range(1, 0x2000, 0x2FFF);
    regs->set_cpu_block_ptu_ctrl(1, &in);
    // Each unknown action leaves the watchpoint set before in place instead of clearing it.
    for (uint32_t action : {3u, 7u, 255u}) {
        in.tgact = action;
        regs->set_cpu_block_ptu_ctrl(1, &in);
        EXPECT_EQ(read_ptu(*regs, 1).tgact, static_cast<uint32_t>(ZCTRL_TGACT_WATCHPOINT))
            << action;
    }
}

// ----- data trace --------------------------------------------------------------------------------

struct DtuModeCase {
    // obdtm and rqdop are the trace mode and range qualification; r0 is the first data range,
    // empty where the qualification uses none.
    uint32_t obdtm;
    uint32_t rqdop;
    zctrl_addr_range_st r0;
};

TEST(K12gDataTrace, ModesAndRangeQualificationReadBack) {
    const DtuModeCase cases[] = {
        {ZCTRL_OBDTM_A__W, ZCTRL_RQDOP_DISABLED, {}},
        {ZCTRL_OBDTM_A_R, ZCTRL_RQDOP_IN, range(1, 0x70000000, 0x7000FFFF)},
        {ZCTRL_OBDTM_A_RW, ZCTRL_RQDOP_OO, range(2, 0xF0000000, 0xF00FFFFF)},
        {ZCTRL_OBDTM_AD_W, ZCTRL_RQDOP_PQ_ONLY, {}},
        {ZCTRL_OBDTM_ADRW, ZCTRL_RQDOP_PQ_OR_IN, range(1, 0x70000000, 0x7000FFFF)},
        {ZCTRL_OBDTM_ADRW, ZCTRL_RQDOP_PQ_OR_OO, range(2, 0x70000000, 0x7000FFFF)},
        {ZCTRL_OBDTM_DISABLED, ZCTRL_RQDOP_DISABLED, {}},
    };
    for (uint32_t device : tested_devices) {
        for (const DtuModeCase& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << device << " obdtm " << c.obdtm << " rqdop " << c.rqdop);
            auto regs = with_core1(device);
            zeptcl_dtu_ctrl_st in = initial_dtu();
            in.tq.obdtm = c.obdtm;
            in.tq.rqdop = c.rqdop;
            // A state condition is set only when a range is given, and it must read back
            // unchanged.
            in.tq.statecdtn = c.r0.ctrl != 0 ? ZCTRL_STATECDTN_OO : 0;
            in.tq.ar_data[0] = c.r0;
            regs->set_cpu_block_dtu_ctrl(1, &in);
            const zeptcl_dtu_ctrl_st out = read_dtu(*regs, 1);
            EXPECT_EQ(out.tq.obdtm, c.obdtm);
            EXPECT_EQ(out.tq.rqdop, c.rqdop);
            EXPECT_EQ(out.tq.ar_data[0].ctrl, c.r0.ctrl);
            EXPECT_EQ(out.tq.ar_data[0].start, c.r0.start);
            EXPECT_EQ(out.tq.ar_data[0].end, c.r0.end);
            EXPECT_EQ(out.tq.statecdtn, in.tq.statecdtn);
            // No bus-master qualification is set, so dtubmq reads 0 and busma_sub -1.
            EXPECT_EQ(out.tq.dtubmq, 0u);
            EXPECT_EQ(out.tq.busma_sub, -1);
        }
    }
    // Generation 2 also traces data and addresses of reads.
    auto regs = with_core1(qv2fx_id);
    zeptcl_dtu_ctrl_st in = initial_dtu();
    in.tq.obdtm = ZCTRL_OBDTM_ADR;
    regs->set_cpu_block_dtu_ctrl(1, &in);
    // Generation 2 writes 0xC6 to both ACT4 and ACT5 for this mode.
    EXPECT_EQ(get(*regs, "ZEPT_TCYACT4"), 0xC6u);
    EXPECT_EQ(get(*regs, "ZEPT_TCYACT5"), 0xC6u);
    EXPECT_EQ(read_dtu(*regs, 1).tq.obdtm, static_cast<uint32_t>(ZCTRL_OBDTM_ADR));
}

TEST(K12gDataTrace, Generation1HasNoReadDataMode) {
    auto regs = with_core1(qv1fx_id);
    zeptcl_dtu_ctrl_st in = initial_dtu();
    in.tq.obdtm = ZCTRL_OBDTM_A__W;
    regs->set_cpu_block_dtu_ctrl(1, &in);
    in.tq.obdtm = ZCTRL_OBDTM_ADR;
    // Generation 1 has no such mode, so ACT3 keeps the 0xCCCA of A__W and the read still returns
    // A__W.
    regs->set_cpu_block_dtu_ctrl(1, &in);
    EXPECT_EQ(get(*regs, "ZEPT_TCYACT3"), 0xCCCAu);
    EXPECT_EQ(read_dtu(*regs, 1).tq.obdtm, static_cast<uint32_t>(ZCTRL_OBDTM_A__W));
}

TEST(K12gDataTrace, ProgramQualifiedOnlyDropsTheBlocksRanges) {
    for (uint32_t device : tested_devices) {
        auto regs = with_core1(device);
        zeptcl_dtu_ctrl_st in = initial_dtu();
        in.tq.obdtm = ZCTRL_OBDTM_A_RW;
        in.tq.rqdop = ZCTRL_RQDOP_IN;
        in.tq.statecdtn = ZCTRL_STATECDTN_IN;
        in.tq.ar_data[0] = range(1, 0x1000, 0x1FFF);
        regs->set_cpu_block_dtu_ctrl(1, &in);
        // Switching from IN to PQ_ONLY must rewrite ACT3 and drop the range and state, which read
        // back as 0.
        in.tq.rqdop = ZCTRL_RQDOP_PQ_ONLY;
        regs->set_cpu_block_dtu_ctrl(1, &in);
        EXPECT_EQ(get(*regs, "ZEPT_TCYACT3"), device == qv2fx_id ? 0xC80000u : 0xC60000u);
        const zeptcl_dtu_ctrl_st out = read_dtu(*regs, 1);
        EXPECT_EQ(out.tq.rqdop, static_cast<uint32_t>(ZCTRL_RQDOP_PQ_ONLY));
        EXPECT_EQ(out.tq.ar_data[0].ctrl, 0u);
        EXPECT_EQ(out.tq.statecdtn, 0u);
        EXPECT_EQ(out.tq.obdtm, static_cast<uint32_t>(ZCTRL_OBDTM_A_RW));
    }
}

TEST(K12gDataTrace, ComplexActionRegistersReadComplex) {
    auto regs = with_core1(qv1fx_id);
    // 0x1234 matches no encoding: the mode reads 192 and the qualification 255.
    put(*regs, "ZEPT_TCYACT3", 0x1234);
    zeptcl_dtu_ctrl_st out = read_dtu(*regs, 1);
    EXPECT_EQ(out.tq.obdtm, 192u);
    EXPECT_EQ(out.tq.rqdop, 255u);
    // Switched-off forms other than 0 count as off.
    put(*regs, "ZEPT_TCYACT3", 0xCCCA);
    put(*regs, "ZEPT_TCYACT2", 0xCF);
    put(*regs, "ZEPT_TCYACT4", 0xCF000000);
    out = read_dtu(*regs, 1);
    EXPECT_EQ(out.tq.obdtm, static_cast<uint32_t>(ZCTRL_OBDTM_A__W));
    // A COMPLEX range qualification writes no action.
    zeptcl_dtu_ctrl_st in = initial_dtu();
    in.tq.obdtm = ZCTRL_OBDTM_ADRW;
    in.tq.rqdop = ZCTRL_RQDOP_COMPLEX;
    regs->set_cpu_block_dtu_ctrl(1, &in);
    // The 0xCF put into ACT2 remains, so a COMPLEX qualification leaves the action registers as
    // they were.
    EXPECT_EQ(get(*regs, "ZEPT_TCYACT2"), 0xCFu);
}

TEST(K12gDataTrace, Generation2AccessComparatorOfACoreBlock) {
    auto regs = make_regs(qv2fx_id);
    regs->set_cpu_block_opoint(0, 192);
    // Block 0 on 192 and block 1 on 209; both get the same access-only read trace.
    regs->set_cpu_block_opoint(1, 209);
    zeptcl_dtu_ctrl_st in = initial_dtu();
    in.tq.obdtm = ZCTRL_OBDTM_A_R;
    regs->set_cpu_block_dtu_ctrl(0, &in);
    regs->set_cpu_block_dtu_ctrl(1, &in);
    // Block 0's trace sets the TCX comparator to mask 0x6000 and bound 0x2000, while block 1 at
    // point 209 sets no master bit in the TCY mask.
    EXPECT_EQ(get(*regs, "ZEPT_TCXACMSK0"), 0x6000u);
    EXPECT_EQ(get(*regs, "ZEPT_TCXACBND0"), 0x2000u);
    EXPECT_EQ(get(*regs, "ZEPT_TCYACMSK0"), 0u);  // no master selected on the bus side
    EXPECT_EQ(get(*regs, "ZEPT_TCYACMSK1") & 0x4000u, 0u);
    // Switched off, no master is selected either.
    in.tq.obdtm = ZCTRL_OBDTM_DISABLED;
    // Disabling block 0's trace zeroes mask and bound and reads back as DISABLED.
    regs->set_cpu_block_dtu_ctrl(0, &in);
    EXPECT_EQ(get(*regs, "ZEPT_TCXACMSK0"), 0u);
    EXPECT_EQ(get(*regs, "ZEPT_TCXACBND0"), 0u);
    EXPECT_EQ(read_dtu(*regs, 0).tq.obdtm, 0u);

    // Bus-master qualification on a block that observes a core's bus side.
    in.tq.obdtm = ZCTRL_OBDTM_ADRW;
    // Exclude DMA0 sub-master 17 on block 1, which observes point 209; all three fields must read
    // back as written.
    in.tq.dtubmq = ZCTRL_DTUBMQ_EXCLUDE;
    in.tq.busma = ZCTRL_BUSMA_DMA0;
    in.tq.busma_sub = 17;
    regs->set_cpu_block_dtu_ctrl(1, &in);
    const zeptcl_dtu_ctrl_st out = read_dtu(*regs, 1);
    EXPECT_EQ(out.tq.dtubmq, static_cast<uint32_t>(ZCTRL_DTUBMQ_EXCLUDE));
    EXPECT_EQ(out.tq.busma, static_cast<uint32_t>(ZCTRL_BUSMA_DMA0));
    EXPECT_EQ(out.tq.busma_sub, 17);
}

// ----- data trigger ------------------------------------------------------------------------------

struct DataTriggerCase {
    uint32_t tgact;
    // Generation 1 reads ALL back as WRITE, so the expected read-back differs from the written
    // value only in that case.
    uint32_t acctp;      // written
    uint32_t acctp_k1g;  // read back on generation 1
    uint32_t ip_condition;
};

TEST(K12gDataTrace, DataTriggerReadsBackWithItsDescriptor) {
    const DataTriggerCase cases[] = {
        {ZCTRL_TGACT_WATCHPOINT, ZCTRL_ACCTP_ALL, ZCTRL_ACCTP_WRITE, 0},
        {ZCTRL_TGACT_TRACE_REC, ZCTRL_ACCTP_READ, ZCTRL_ACCTP_READ, ZCTRL_RANGE_IN},
        {ZCTRL_TGACT_WP_WITH_TS, ZCTRL_ACCTP_WRITE, ZCTRL_ACCTP_WRITE, ZCTRL_RANGE_OO},
        {ZCTRL_TGACT_TIMESTAMP, ZCTRL_ACCTP_WRITE, ZCTRL_ACCTP_WRITE, 0},
        {ZCTRL_TGACT_DISABLED, ZCTRL_ACCTP_ALL, ZCTRL_ACCTP_ALL, 0},
    };
    for (uint32_t device : tested_devices) {
        for (const DataTriggerCase& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << device << " tgact " << c.tgact);
            auto regs = with_core1(device);
            zeptcl_dtu_ctrl_st in = initial_dtu();
            in.trig.tgact = c.tgact;
            in.trig.acctp = c.acctp;
            in.trig.ip_trig_condition = c.ip_condition;
            in.trig.statecdtn = ZCTRL_STATECDTN_IN;
            // Every case uses the same state, address and data range, so only action, access kind
            // and IP condition vary.
            in.trig.ar = range(1, 0x70000010, 0x70000010);
            in.trig.dr.ctrl = ZCTRL_RANGE_IN;
            in.trig.dr.mask = 0xFF;
            in.trig.dr.start = 0x12;
            in.trig.dr.end = 0x12;
            regs->set_cpu_block_dtu_ctrl(1, &in);
            const zeptcl_dtu_ctrl_st out = read_dtu(*regs, 1);
            EXPECT_EQ(out.trig.tgact, c.tgact);
            // The data trigger occupies index 7 of block 1's group at point 193.
            const TriggerInfo* info = regs->get_trigger_info(193, 7);
            ASSERT_NE(info, nullptr);
            if (c.tgact == ZCTRL_TGACT_DISABLED) {
                EXPECT_EQ(info->name, nullptr);
                continue;
            }
            EXPECT_EQ(out.trig.acctp, device == qv2fx_id ? c.acctp : c.acctp_k1g);
            EXPECT_EQ(out.trig.ip_trig_condition, c.ip_condition);
            EXPECT_EQ(out.trig.statecdtn, 1u);
            EXPECT_EQ(out.trig.ar.ctrl, 1u);
            EXPECT_EQ(out.trig.ar.start, 0x70000010u);
            EXPECT_EQ(out.trig.dr.ctrl, 1u);
            EXPECT_EQ(out.trig.dr.start, 0x12u);
            EXPECT_EQ(out.trig.dr.mask, 0xFFu);
            // TIMESTAMP reads back every field but gets no descriptor name.
            if (c.tgact == ZCTRL_TGACT_TIMESTAMP) {
                EXPECT_EQ(info->name, nullptr);
                continue;
            }
            EXPECT_STREQ(info->name, "Trig CPU Data");
            EXPECT_EQ(info->opoint, 193u);
            EXPECT_EQ(info->rec_trigger, c.tgact == ZCTRL_TGACT_TRACE_REC ? 1u : 0u);
            ASSERT_NE(info->text, nullptr);
            // State IN gives the "TASK && " prefix, and the trigger address appears in the text.
            EXPECT_EQ(std::strncmp(info->text, "TASK && ", 8), 0) << info->text;
            EXPECT_NE(std::strstr(info->text, "0x70000010"), nullptr) << info->text;
        }
    }
}

TEST(K12gDataTrace, DataTriggerKeepsTheIpTriggersBytes) {
    auto regs = with_core1(qv1fx_id);
    zeptcl_ptu_ctrl_st ptu{};
    ptu.tgact = ZCTRL_TGACT_TRACE_REC;
    ptu.ar_ip_tg = range(1, 0x10, 0x10);
    // The IP trigger and the data trigger share ACT17 and ACT18 on generation 1.
    regs->set_cpu_block_ptu_ctrl(1, &ptu);
    zeptcl_dtu_ctrl_st in = initial_dtu();
    in.trig.tgact = ZCTRL_TGACT_TRACE_REC;
    in.trig.ar = range(1, 0x20, 0x20);
    regs->set_cpu_block_dtu_ctrl(1, &in);
    // ACT18 holds the data trigger's 0xCB above the IP trigger's 0xC8, and both triggers read back
    // as TRACE_REC.
    EXPECT_EQ(get(*regs, "ZEPT_TCYACT18"), 0xCBC8u);
    EXPECT_EQ(get(*regs, "ZEPT_TCYACT17"), 0xCBu);
    EXPECT_EQ(read_ptu(*regs, 1).tgact, static_cast<uint32_t>(ZCTRL_TGACT_TRACE_REC));
    EXPECT_EQ(read_dtu(*regs, 1).trig.tgact, static_cast<uint32_t>(ZCTRL_TGACT_TRACE_REC));
    in.trig.tgact = ZCTRL_TGACT_DISABLED;
    regs->set_cpu_block_dtu_ctrl(1, &in);
    // Disabling the data trigger removes only its byte; the IP trigger's 0xC8 stays.
    EXPECT_EQ(get(*regs, "ZEPT_TCYACT18"), 0xC8u);
}

TEST(K12gDataTrace, TriggerBusBlockDescribesItsTriggerAsOtgb) {
    for (uint32_t device : tested_devices) {
        auto regs = make_regs(device);
        ASSERT_TRUE(regs->setup_opoint(20));
        uint8_t is_cpu = 0;
        const uint32_t block = regs->find_opoint_block(20, &is_cpu);
        if (device == qv2fx_id) {
            // Bus block 0 takes the trigger bus first on generation 2: occupy it to test a CPU
            // block.
            regs->set_bus_block_opoint(0, 0);
            regs->set_bus_block_opoint(0, 250);
            ASSERT_TRUE(regs->setup_opoint(20));
        }
        const uint32_t cpu_block = regs->find_opoint_block(20, &is_cpu);
        ASSERT_EQ(is_cpu, 1) << block;
        zeptcl_dtu_ctrl_st in = initial_dtu();
        in.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
        in.trig.dr.ctrl = ZCTRL_RANGE_IN;
        in.trig.dr.mask = 0xFFFF;
        in.trig.dr.start = 0x4;
        in.trig.dr.end = 0x4;
        regs->set_cpu_block_dtu_ctrl(cpu_block, &in);
        // The trigger is a data-value watchpoint (value 4, mask 0xFFFF) on the block at point 20.
        EXPECT_EQ(read_dtu(*regs, cpu_block).trig.tgact, 4u);
        // At point 20 the descriptor at index 7 is named "Trig OTGB" rather than "Trig CPU Data",
        // with a non-empty text.
        const TriggerInfo* info = regs->get_trigger_info(20, 7);
        EXPECT_STREQ(info->name, "Trig OTGB");
        EXPECT_EQ(info->opoint, 20u);
        ASSERT_NE(info->text, nullptr);
        EXPECT_NE(info->text[0], '\0');
    }
}

TEST(K12gDataTrace, Generation2AccessComparatorOfTheTriggerWhenOff) {
    auto regs = make_regs(qv2fx_id);
    regs->set_cpu_block_opoint(0, 192);
    regs->set_cpu_block_opoint(1, 209);
    zeptcl_dtu_ctrl_st in = initial_dtu();
    in.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
    in.trig.acctp = ZCTRL_ACCTP_READ;
    in.trig.ar = range(1, 0x20, 0x20);
    // Both blocks get the same read watchpoint on address 0x20; the comparator checked is TCX
    // index 1.
    for (uint32_t block : {0u, 1u}) regs->set_cpu_block_dtu_ctrl(block, &in);
    EXPECT_EQ(get(*regs, "ZEPT_TCXACMSK1"), 0x2000u);
    EXPECT_EQ(get(*regs, "ZEPT_TCXACBND1"), 0x2000u);
    in.trig.tgact = ZCTRL_TGACT_DISABLED;
    for (uint32_t block : {0u, 1u}) regs->set_cpu_block_dtu_ctrl(block, &in);
    // With the trigger off, mask 1 becomes 0x7FFF rather than 0, unlike the trace comparator,
    // which is zeroed when trace is off.
    EXPECT_EQ(get(*regs, "ZEPT_TCXACMSK1"), 0x7FFFu);
    EXPECT_EQ(get(*regs, "ZEPT_TCXACBND1"), 0u);
    EXPECT_EQ(get(*regs, "ZEPT_TCYACMSK1"), 0u);
}

TEST(K12gDataTrace, ComplexAccessKindWritesNothing) {
    auto regs = with_core1(qv1fx_id);
    zeptcl_dtu_ctrl_st in = initial_dtu();
    in.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
    in.trig.ar = range(1, 0x20, 0x20);
    regs->set_cpu_block_dtu_ctrl(1, &in);
    // Snapshot of the event register the enabled watchpoint wrote.
    const uint32_t before = get(*regs, "ZEPT_TCYEVT11");
    in.trig.acctp = ZCTRL_ACCTP_COMPLEX;
    in.trig.tgact = ZCTRL_TGACT_DISABLED;
    regs->set_cpu_block_dtu_ctrl(1, &in);
    // A COMPLEX access kind makes the setter skip the trigger registers, so the disabled action
    // does not clear EVT11.
    EXPECT_EQ(get(*regs, "ZEPT_TCYEVT11"), before);
}

}  // namespace
}  // namespace zept::test
