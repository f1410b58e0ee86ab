// Settings through zept_configurator: every getter reads back what its setter wrote, except where
// the device adjusts a setting (buffers clipped and rounded, FIFO modes, trigger positions, status
// trace values other than 0 and 1), which the tests state case by case.
#include "configurator_library.h"

namespace {

using namespace zept_test;

// The text set_tg must leave when an action other than disabled, trace recording or watchpoint is
// refused. RefusalsAndTheirOrder pairs it with ZEPTL_RET_FUNCTION_USED_WRONGLY.
constexpr const char* expected_text_actions =
    "Only ZCTRL_TGACT_DISABLED, _TRACE_REC and _WATCHPOINT are allowed";
// The text for an unknown trigger type. It is paired with ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, so
// a test can tell a refused type from a refused action by both code and text.
constexpr const char* expected_text_tg_type = "tg_type value not supported";
// The text that every refused get_reg or set_reg in ReadAndWriteByAddress must leave behind.
constexpr const char* expected_text_no_register = "Register does not exist";

// ----- status trace -----------------------------------------------------------------------------

TEST(SettingsDcu, CpuPointReadsBackZeroAndOneAndIgnoresOtherValues) {
    Configurator& cl = lib();
    // Casts a raw number to the enum, so the steps can write values such as 2, 255 and 7 that no
    // enumerator names. It passes the setter's return code through.
    auto set_dcu = [&](zctrl_opoint_et point, uint32_t value) {
        return cl.set_dcu(point, as<zctrl_dienc_et>(value));
    };
    // Covers generations 1, 2 and 3 and both mini modules, so the 0/1 rule is checked on each kind
    // of trace module.
    const uint32_t devices[] = {qv1fx_id, qv2fx_id, qv3fx_a_id, qv2ex_id, k1g_mini_id};
    for (uint32_t device : devices) {
        SCOPED_TRACE(testing::Message() << std::hex << device);
        init_device(device);
        // ASSERT ends the whole test when the point cannot be set up, because none of the steps
        // below would mean anything without it.
        ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
        // value written, value read back
        const std::pair<uint32_t, uint32_t> steps[] = {{1, 1}, {2, 1}, {255, 1}, {0, 0},
                                                       {7, 0}, {1, 1}, {0, 0}};
        // The steps show that a value other than 0 or 1 keeps the previous setting and is still
        // accepted. After 1, writing 2 and then 255 both read 1. After 0, writing 7 reads 0. The
        // final 1 and 0 show the setting still switches afterwards.
        for (const auto& [written, read] : steps) {
            SCOPED_TRACE(written);
            EXPECT_ZEPT_OK(set_dcu(ZCTRL_OPOINT_CPU0, written));
            zctrl_dienc_et dcu = ZCTRL_DIENC_COMPLEX;
            EXPECT_ZEPT_OK(cl.get_dcu(ZCTRL_OPOINT_CPU0, &dcu));
            // The enum is widened to uint32_t so it compares with the step's expected value.
            EXPECT_EQ(static_cast<uint32_t>(dcu), read);
        }
    }
}

// On qv2fx, LMU0 and DMA sit in different bus blocks, yet one status-trace enable covers both.
// Enabling through DMA reads enabled through LMU0, and disabling through LMU0 reads disabled
// through DMA.
TEST(SettingsDcu, BusBlocksShareOneEnable) {
    Configurator& cl = lib();
    init_device(qv2fx_id);
    ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_DMA));   // bus block 1
    ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_LMU0));  // bus block 0
    // CPU0 is also set up as a control: enabling a bus block must leave the CPU block's enable
    // off.
    ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
    ASSERT_ZEPT_OK(cl.set_dcu(ZCTRL_OPOINT_DMA, ZCTRL_DIENC_ENABLED));
    zctrl_dienc_et dcu = ZCTRL_DIENC_COMPLEX;
    EXPECT_ZEPT_OK(cl.get_dcu(ZCTRL_OPOINT_LMU0, &dcu));
    EXPECT_EQ(dcu, ZCTRL_DIENC_ENABLED);
    EXPECT_ZEPT_OK(cl.get_dcu(ZCTRL_OPOINT_CPU0, &dcu));
    EXPECT_EQ(dcu, ZCTRL_DIENC_DISABLED) << "the CPU block has its own enable";
    // Writing through the other point shows the sharing works in both directions.
    ASSERT_ZEPT_OK(cl.set_dcu(ZCTRL_OPOINT_LMU0, ZCTRL_DIENC_DISABLED));
    EXPECT_ZEPT_OK(cl.get_dcu(ZCTRL_OPOINT_DMA, &dcu));
    EXPECT_EQ(dcu, ZCTRL_DIENC_DISABLED);
}

// ----- program trace ----------------------------------------------------------------------------

TEST(SettingsPtu, ProgramTraceReadsBack) {
    Configurator& cl = lib();
    // One device per row, with the values that differ by device.
    struct Case {
        uint32_t device;
        uint32_t core_trace_mask;  // generation 3 only
        bool second_ranges;        // the mini module has one range and no state conditions
    };
    // Only the generation-3 devices, qv3ex and qv3fx_a, get a nonzero core trace mask. The two
    // values 0x0F and 0xA5 show the mask is read back as written, not rebuilt from the device's
    // cores.
    const Case cases[] = {{qv1fx_id, 0, true},      {qv2fx_id, 0, true},  {qv3ex_id, 0x0F, true},
                          {qv3fx_a_id, 0xA5, true}, {qv2ex_id, 0, false}, {k1g_mini_id, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.device);
        init_device(c.device);
        ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
        // Modes and actions are paired by index. The four rounds therefore use each mode and each
        // action exactly once, and the last round turns both off.
        const uint32_t modes[] = {ZCTRL_POBPTM_FLOW, ZCTRL_POBPTM_INSTR, ZCTRL_POBPTM_FUNC,
                                  ZCTRL_POBPTM_DISABLED};
        const uint32_t actions[] = {ZCTRL_TGACT_WATCHPOINT, ZCTRL_TGACT_TRACE_REC,
                                    ZCTRL_TGACT_WP_WITH_TS, ZCTRL_TGACT_DISABLED};
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            // Value-initialized, so every field this round does not set, such as an unused trigger
            // range, is written as zero.
            zeptcl_ptu_ctrl_st ptu{};
            ptu.pobptm = modes[i];
            ptu.core_trace_mask = c.core_trace_mask;
            ptu.tgact = actions[i];
            // The first address range is written in every round, including the disabled one.
            ptu.ar_ip[0] = range(ZCTRL_RANGE_IN, 0x80000000, 0x8000FFFF);
            // The trigger range is only set while an action is on. In the disabled round ar_ip_tg
            // stays zero and must read back as zero.
            if (actions[i] != ZCTRL_TGACT_DISABLED) {
                ptu.ar_ip_tg = range(ZCTRL_RANGE_IN, 0x80001000, 0x80001000);
            }
            // Rows without second ranges leave the second range and both state conditions zero,
            // and the comparisons below expect zero back.
            if (c.second_ranges) {
                ptu.statecdtn_ip = ZCTRL_STATECDTN_IN;
                if (actions[i] != ZCTRL_TGACT_DISABLED) ptu.statecdtn_ip_tg = ZCTRL_STATECDTN_OO;
                ptu.ar_ip[1] = range(ZCTRL_RANGE_IN, 0x80100000, 0x801000FF);
            }
            ASSERT_ZEPT_OK(cl.set_ptu_ctrl(ZCTRL_OPOINT_CPU0, &ptu));
            zeptcl_ptu_ctrl_st back;
            // Filled with 0xA5 so that any compared field the getter does not write fails the
            // comparison instead of matching by chance.
            std::memset(&back, 0xA5, sizeof back);
            ASSERT_ZEPT_OK(cl.get_ptu_ctrl(ZCTRL_OPOINT_CPU0, &back));
            EXPECT_EQ(back.pobptm, ptu.pobptm);
            EXPECT_EQ(back.core_trace_mask, ptu.core_trace_mask);
            EXPECT_EQ(back.tgact, ptu.tgact);
            EXPECT_EQ(back.statecdtn_ip, ptu.statecdtn_ip);
            EXPECT_EQ(back.statecdtn_ip_tg, ptu.statecdtn_ip_tg);
            // For a range whose ctrl is 0, only the ctrl must read back. Its start and end are not
            // checked.
            for (int r = 0; r < 2; ++r) {
                EXPECT_EQ(back.ar_ip[r].ctrl, ptu.ar_ip[r].ctrl) << "range " << r;
                if (ptu.ar_ip[r].ctrl != 0) {
                    EXPECT_EQ(back.ar_ip[r].start, ptu.ar_ip[r].start) << "range " << r;
                    EXPECT_EQ(back.ar_ip[r].end, ptu.ar_ip[r].end) << "range " << r;
                }
            }
            // The same rule holds for the trigger range: start and end are compared only when its
            // ctrl is nonzero.
            EXPECT_EQ(back.ar_ip_tg.ctrl, ptu.ar_ip_tg.ctrl);
            if (ptu.ar_ip_tg.ctrl != 0) {
                EXPECT_EQ(back.ar_ip_tg.start, ptu.ar_ip_tg.start);
                EXPECT_EQ(back.ar_ip_tg.end, ptu.ar_ip_tg.end);
            }
        }
    }
}

// ----- data trace -------------------------------------------------------------------------------

TEST(SettingsDtu, CpuDataTraceReadsBack) {
    // Each row writes one data-trace mode with a fixed range and a watchpoint trigger, then reads
    // everything back.
    Configurator& cl = lib();
    struct Case {
        uint32_t device;
        uint32_t obdtm;
        uint32_t acctp;       // written
        uint32_t acctp_back;  // read: generation 1 and the generation-1 mini module know no ALL
    };
    // Access type ALL is the adjusted case. On qv1fx and the generation-1 mini module, ALL reads
    // back as WRITE. On qv2fx, qv3ex and qv2ex it reads back as ALL. READ and WRITE read back
    // unchanged on every row.
    const Case cases[] = {
        {qv1fx_id, ZCTRL_OBDTM_ADRW, ZCTRL_ACCTP_ALL, ZCTRL_ACCTP_WRITE},
        {qv1fx_id, ZCTRL_OBDTM_A_R, ZCTRL_ACCTP_READ, ZCTRL_ACCTP_READ},
        {qv2fx_id, ZCTRL_OBDTM_ADR, ZCTRL_ACCTP_ALL, ZCTRL_ACCTP_ALL},
        {qv2fx_id, ZCTRL_OBDTM_A__W, ZCTRL_ACCTP_WRITE, ZCTRL_ACCTP_WRITE},
        {qv3ex_id, ZCTRL_OBDTM_ADRW, ZCTRL_ACCTP_READ, ZCTRL_ACCTP_READ},
        {qv2ex_id, ZCTRL_OBDTM_A_RW, ZCTRL_ACCTP_ALL, ZCTRL_ACCTP_ALL},
        {k1g_mini_id, ZCTRL_OBDTM_A_RW, ZCTRL_ACCTP_ALL, ZCTRL_ACCTP_WRITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.device << std::dec << " obdtm " << c.obdtm);
        init_device(c.device);
        ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
        // Starts from initial_dtu() and changes only the fields below. The checks then require the
        // untouched state condition, the second range and the data range to read back with 0 in
        // them.
        zeptcl_dtu_ctrl_st dtu = initial_dtu();
        dtu.tq.obdtm = c.obdtm;
        dtu.tq.rqdop = ZCTRL_RQDOP_IN;
        dtu.tq.ar_data[0] = range(ZCTRL_RANGE_IN, 0x70000000, 0x7000FFFF);
        dtu.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
        dtu.trig.ar = range(ZCTRL_RANGE_IN, 0x70000100, 0x70000100);
        dtu.trig.acctp = c.acctp;
        // ASSERT, because reading back a setting that was refused would only produce follow-on
        // failures.
        ASSERT_ZEPT_OK(cl.set_dtu_ctrl(ZCTRL_OPOINT_CPU0, &dtu));

        zeptcl_dtu_ctrl_st back;
        // Pattern fill, so a field the getter skips cannot match the expected value by accident.
        std::memset(&back, 0xA5, sizeof back);
        ASSERT_ZEPT_OK(cl.get_dtu_ctrl(ZCTRL_OPOINT_CPU0, &back));
        EXPECT_EQ(back.tq.obdtm, c.obdtm);
        EXPECT_EQ(back.tq.rqdop, static_cast<uint32_t>(ZCTRL_RQDOP_IN));
        EXPECT_EQ(back.tq.statecdtn, 0u);
        EXPECT_EQ(back.tq.ar_data[0].ctrl, static_cast<uint32_t>(ZCTRL_RANGE_IN));
        EXPECT_EQ(back.tq.ar_data[0].start, 0x70000000u);
        EXPECT_EQ(back.tq.ar_data[0].end, 0x7000FFFFu);
        EXPECT_EQ(back.tq.ar_data[1].ctrl, 0u);
        EXPECT_EQ(back.trig.tgact, static_cast<uint32_t>(ZCTRL_TGACT_WATCHPOINT));
        EXPECT_EQ(back.trig.ar.ctrl, static_cast<uint32_t>(ZCTRL_RANGE_IN));
        EXPECT_EQ(back.trig.ar.start, 0x70000100u);
        EXPECT_EQ(back.trig.ar.end, 0x70000100u);
        // Compared with acctp_back, not with what was written, because of the per-device
        // adjustment in the table.
        EXPECT_EQ(back.trig.acctp, c.acctp_back);
        EXPECT_EQ(back.trig.dr.ctrl, 0u);

        // Data trace off again reads back off.
        const zeptcl_dtu_ctrl_st off = initial_dtu();
        // Writing initial_dtu() again must switch both the trace mode and the trigger back off.
        // This reuses back, which still holds the previous read.
        ASSERT_ZEPT_OK(cl.set_dtu_ctrl(ZCTRL_OPOINT_CPU0, &off));
        ASSERT_ZEPT_OK(cl.get_dtu_ctrl(ZCTRL_OPOINT_CPU0, &back));
        EXPECT_EQ(back.tq.obdtm, 0u);
        EXPECT_EQ(back.trig.tgact, 0u);
    }
}

// The SPB observation point on generations 1 and 2 and on qv3fx_a_step1. It writes a write-only
// trace with an outside-range address range and no trigger, so tgact must read 0.
TEST(SettingsDtu, SpbDataTraceReadsBack) {
    Configurator& cl = lib();
    const uint32_t devices[] = {qv1fx_id, qv2fx_id, qv3fx_a_step1_id};
    for (uint32_t device : devices) {
        SCOPED_TRACE(testing::Message() << std::hex << device);
        init_device(device);
        ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_SPB));
        zeptcl_dtu_ctrl_st dtu = initial_dtu();
        dtu.tq.obdtm = ZCTRL_OBDTM_A__W;
        dtu.tq.rqdop = ZCTRL_RQDOP_OO;
        dtu.tq.ar_data[0] = range(ZCTRL_RANGE_OO, 0xF0000000, 0xF00FFFFF);
        ASSERT_ZEPT_OK(cl.set_dtu_ctrl(ZCTRL_OPOINT_SPB, &dtu));
        zeptcl_dtu_ctrl_st back{};
        ASSERT_ZEPT_OK(cl.get_dtu_ctrl(ZCTRL_OPOINT_SPB, &back));
        EXPECT_EQ(back.tq.obdtm, static_cast<uint32_t>(ZCTRL_OBDTM_A__W));
        EXPECT_EQ(back.tq.ar_data[0].ctrl, static_cast<uint32_t>(ZCTRL_RANGE_OO));
        EXPECT_EQ(back.tq.ar_data[0].start, 0xF0000000u);
        EXPECT_EQ(back.tq.ar_data[0].end, 0xF00FFFFFu);
        EXPECT_EQ(back.trig.tgact, 0u);
    }
}

// Unlike the shared status-trace enable in BusBlocksShareOneEnable, each bus block keeps its own
// data trace. Both are written before either is read, so a second write overwriting the first
// would show as a mismatch.
TEST(SettingsDtu, EachBusBlockKeepsItsOwnDataTrace) {
    Configurator& cl = lib();
    init_device(qv2fx_id);
    ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_LMU0));  // bus block 0
    ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_DMA));   // bus block 1
    struct Setting {
        zctrl_opoint_et opoint;
        uint32_t obdtm;
        zctrl_addr_range_st range;
    };
    const Setting settings[] = {
        {ZCTRL_OPOINT_LMU0, ZCTRL_OBDTM_A__W, range(ZCTRL_RANGE_OO, 0x90000000, 0x9000FFFF)},
        {ZCTRL_OPOINT_DMA, ZCTRL_OBDTM_ADR, range(ZCTRL_RANGE_OO, 0xB0000000, 0xB00000FF)},
    };
    // Writes LMU0 and then DMA, each with a different mode and range.
    for (const Setting& s : settings) {
        zeptcl_dtu_ctrl_st dtu = initial_dtu();
        dtu.tq.obdtm = s.obdtm;
        dtu.tq.ar_data[0] = s.range;
        ASSERT_ZEPT_OK(cl.set_dtu_ctrl(s.opoint, &dtu));
    }
    // Reads both back after both writes, in the same order.
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.opoint);
        zeptcl_dtu_ctrl_st back{};
        ASSERT_ZEPT_OK(cl.get_dtu_ctrl(s.opoint, &back));
        EXPECT_EQ(back.tq.obdtm, s.obdtm);
        EXPECT_EQ(back.tq.ar_data[0].ctrl, s.range.ctrl);
        EXPECT_EQ(back.tq.ar_data[0].start, s.range.start);
        EXPECT_EQ(back.tq.ar_data[0].end, s.range.end);
    }
}

// ----- context-save areas -----------------------------------------------------------------------

TEST(SettingsCsa, ExclusionReadsBackAsOutOfRangeOrOff) {
    // Generation-3 devices only, the ones on which the test expects the CSA exclusion getter and
    // setter to succeed.
    Configurator& cl = lib();
    const uint32_t devices[] = {qv3ex_id, qv3fx_a_id};
    for (uint32_t device : devices) {
        SCOPED_TRACE(testing::Message() << std::hex << device);
        init_device(device);
        // CPU2 is the core that gets written. CPU0 is set up only as the control, which must stay
        // 0 throughout.
        ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU2));
        ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
        // ctrl written, ctrl read back: only 2 excludes, start and end are not kept
        const std::pair<uint32_t, uint32_t> steps[] = {{2, 2}, {1, 0}, {2, 2}, {0, 0}, {3, 0}};
        // Writing any ctrl other than 2 turns the exclusion off rather than keeping the previous
        // value. After 2, writing 1 reads 0, and writing 3 at the end reads 0.
        for (const auto& [written, read] : steps) {
            SCOPED_TRACE(written);
            const zctrl_addr_range_st in = range(written, 0x1000, 0x2000);
            EXPECT_ZEPT_OK(cl.set_dtu_exclude_csa(ZCTRL_OPOINT_CPU2, &in));
            // Preset to 9 in every field, so the getter must actively write 0 into start and end
            // even though 0x1000 and 0x2000 were written.
            zctrl_addr_range_st back = range(9, 9, 9);
            EXPECT_ZEPT_OK(cl.get_dtu_exclude_csa(ZCTRL_OPOINT_CPU2, &back));
            EXPECT_EQ(back.ctrl, read);
            EXPECT_EQ(back.start, 0u);
            EXPECT_EQ(back.end, 0u);
            // The other core keeps its own setting.
            EXPECT_ZEPT_OK(cl.get_dtu_exclude_csa(ZCTRL_OPOINT_CPU0, &back));
            EXPECT_EQ(back.ctrl, 0u);
        }
    }
}

// ----- recording buffer -------------------------------------------------------------------------

struct RecbufCase {
    const char* what;
    uint32_t device;
    zctrl_recbuf_ctrl_st in;
    zctrl_recbuf_ctrl_st out;
};

// A fresh configuration must return the struct listed below in the field order given in
// BuffersReadBackAsTheDeviceFitsThem: zero start, size and base, 255 for zctrl_recbuf and
// zctrl_tritra, and zero trace memory. memcmp requires every byte of the whole struct to match.
TEST(SettingsRecbuf, FreshConfigurationHasNoBuffer) {
    Configurator& cl = lib();
    const uint32_t devices[] = {qv1fx_id, qv2fx_id};
    for (uint32_t device : devices) {
        SCOPED_TRACE(testing::Message() << std::hex << device);
        init_device(device);
        zctrl_recbuf_ctrl_st back;
        std::memset(&back, 0xA5, sizeof back);
        ASSERT_ZEPT_OK(cl.get_recbuf(&back));
        const zctrl_recbuf_ctrl_st none = {0, 0, 0, 255, 255, 0};
        EXPECT_EQ(std::memcmp(&back, &none, sizeof none), 0);
    }
}

// The table shows the device fitting the buffer. On qv1fx, start 2 and size 9 read back as 4 and
// 12. Start 1020 with size 64 reads back as 1016 and 8, ending at the 1024 KB TCM end. A circular
// trigger at 45 reads 60. FIFO modes read back trigger 100 and move to trace memory 2, with 16 KB.
TEST(SettingsRecbuf, BuffersReadBackAsTheDeviceFitsThem) {
    Configurator& cl = lib();
    // The generation-3 module base 0xFA000000 plus 0x10000. The generation-3 rows expect this as
    // base_addr whenever the buffer lies in a trace buffer rather than in RAM.
    const uint32_t k3g_tbuf0 = 0xFA000000 + 0x10000;
    // {addr_kb_start, size_kb, base_addr, zctrl_recbuf, zctrl_tritra, trace_memory}
    // clang-format off
    const RecbufCase cases[] = {
        // Generation 1, QV1FxED: 1024 KB TCM, 16 KB XTM.
        {"XTM default buffer", qv1fx_id, {0, 0, 0, 1, 30, 0}, {0, 16, 0x9F200000, 1, 30, 2}},
        {"TCM buffer kept", qv1fx_id, {64, 128, 0, 0, 100, 1}, {64, 128, 0x9F000000, 0, 100, 1}},
        {"clipped to the TCM", qv1fx_id, {1020, 64, 0, 0, 100, 1}, {1016, 8, 0x9F000000, 0, 100, 1}},
        {"below 8 KB", qv1fx_id, {0, 5, 0, 0, 100, 1}, {0, 8, 0x9F000000, 0, 100, 1}},
        {"4 KB granules", qv1fx_id, {2, 9, 0, 0, 100, 1}, {4, 12, 0x9F000000, 0, 100, 1}},
        {"circular, trigger at 10", qv1fx_id, {0, 64, 0, 1, 10, 1}, {0, 64, 0x9F000000, 1, 10, 1}},
        {"circular, trigger at end", qv1fx_id, {0, 64, 0, 1, 100, 1}, {0, 64, 0x9F000000, 1, 100, 1}},
        {"circular, trigger at start", qv1fx_id, {0, 64, 0, 1, 0, 1}, {0, 64, 0x9F000000, 1, 0, 1}},
        {"circular, trigger at 45 reads 60", qv1fx_id, {0, 64, 0, 1, 45, 1}, {0, 64, 0x9F000000, 1, 60, 1}},
        {"FIFO goes to the XTM", qv1fx_id, {0, 200, 0, 2, 0, 1}, {0, 16, 0x9F200000, 2, 100, 2}},
        // Generation 2, QV2Fx: 2048 KB TCM, 16 KB XTM.
        {"suspending FIFO", qv2fx_id, {100, 64, 0, 3, 0, 0}, {0, 16, 0xB9400000, 3, 100, 2}},
        {"TCM buffer", qv2fx_id, {0, 256, 0, 1, 60, 1}, {0, 256, 0xB9000000, 1, 60, 1}},
        {"clipped to the 2 MB TCM", qv2fx_id, {2040, 64, 0, 0, 100, 1}, {2040, 8, 0xB9000000, 0, 100, 1}},
        // Generation 3: trace buffers or system memory.
        {"TBUF circular 60", qv3ex_id, {0, 0, 0, 1, 60, 0}, {0, 32, k3g_tbuf0, 1, 60, 4}},
        {"TBUF circular at end reads 90", qv3ex_id, {0, 0, 0, 1, 100, 4}, {0, 32, k3g_tbuf0, 1, 90, 4}},
        {"suspending FIFO", qv3ex_id, {0, 0, 0, 3, 0, 4}, {0, 32, k3g_tbuf0, 3, 100, 4}},
        {"reduced stop buffer", qv3fx_a_id, {0, 18, 0, 0, 0, 4}, {0, 20, k3g_tbuf0, 0, 100, 4}},
        {"whole TBUF", qv3fx_a_id, {0, 0, 0, 0, 0, 4}, {0, 48, k3g_tbuf0, 0, 100, 4}},
        {"RAM at least 32 KB", qv3ex_id, {0, 8, 0x90000007, 0, 0, 8}, {0, 32, 0x90000000, 0, 100, 8}},
        {"RAM at most 4 MB", qv3ex_id, {0, 10000, 0x90000000, 0, 0, 8}, {0, 4096, 0x90000000, 0, 100, 8}},
        // Mini modules: 8 KB trace RAM from its start.
        {"mini default", qv2ex_id, {4, 0, 0, 0, 0, 0}, {0, 8, 0x98000000, 0, 100, 3}},
        {"mini at least 2 KB", qv2ex_id, {0, 1, 0, 0, 0, 0}, {0, 2, 0x98000000, 0, 100, 3}},
        {"mini at most 8 KB", k1g_mini_id, {0, 20, 0, 0, 0, 0}, {0, 8, 0x90100000, 0, 100, 3}},
        {"mini circular 60", qv2ex_id, {0, 8, 0, 1, 60, 0}, {0, 8, 0x98000000, 1, 60, 3}},
        {"mini circular 10 in 2 KB reads 60", qv2ex_id, {0, 2, 0, 1, 10, 0}, {0, 2, 0x98000000, 1, 60, 3}},
    };
    // clang-format on
    for (const RecbufCase& c : cases) {
        // The label names the failing row, since all rows run in one loop.
        SCOPED_TRACE(c.what);
        // A fresh init for each row, so no row's buffer is carried into the next.
        init_device(c.device);
        ASSERT_ZEPT_OK(cl.set_recbuf(&c.in));
        zctrl_recbuf_ctrl_st back;
        std::memset(&back, 0xA5, sizeof back);
        ASSERT_ZEPT_OK(cl.get_recbuf(&back));
        // Fields are compared one by one rather than with memcmp, so a failure names the field
        // that differs.
        EXPECT_EQ(back.addr_kb_start, c.out.addr_kb_start);
        EXPECT_EQ(back.size_kb, c.out.size_kb);
        EXPECT_EQ(back.base_addr, c.out.base_addr);
        EXPECT_EQ(back.zctrl_recbuf, c.out.zctrl_recbuf);
        EXPECT_EQ(back.zctrl_tritra, c.out.zctrl_tritra);
        EXPECT_EQ(back.trace_memory, c.out.trace_memory);
    }
    // A mini module's buffer has no FIFO mode: it refuses one and keeps its buffer.
    init_device(qv2ex_id);
    // A 4 KB stop buffer is set first, so the refused FIFO request below can be checked to leave
    // it untouched.
    const zctrl_recbuf_ctrl_st stop = {0, 4, 0, 0, 0, 0};
    ASSERT_ZEPT_OK(cl.set_recbuf(&stop));
    // Mode 2, which the qv1fx rows show as a FIFO mode moved to the XTM, is refused outright by
    // the mini module instead of being adjusted.
    const zctrl_recbuf_ctrl_st fifo = {0, 8, 0, 2, 0, 0};
    EXPECT_ZEPT_FAIL(cl.set_recbuf(&fifo), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                     "FIFO modes are not supported by the mini trace module");
    zctrl_recbuf_ctrl_st back{};
    ASSERT_ZEPT_OK(cl.get_recbuf(&back));
    // Still 4 KB, not the 8 KB the refused struct asked for.
    EXPECT_EQ(back.size_kb, 4u);
    EXPECT_EQ(back.zctrl_recbuf, 0u);
}

// ----- time stamps ------------------------------------------------------------------------------

TEST(SettingsMcxTime, ModesReadBackAndUnknownModesDisable) {
    Configurator& cl = lib();
    // Casts raw numbers to the time enum, so the steps can write 7 and 0x10000008, which no
    // enumerator names.
    auto set_time = [&](uint32_t mode) { return cl.set_mcx_time(as<zctrl_time_et>(mode)); };
    // The same steps run on all six device kinds: both generation-1 and generation-2 full modules,
    // two generation-3 devices and two mini modules.
    const uint32_t devices[] = {qv1fx_id, qv2fx_id, qv3ex_id, qv3fx_a_id, qv2ex_id, k1g_mini_id};
    // mode written, mode read back
    // clang-format off
    const std::pair<uint32_t, uint32_t> steps[] = {
        {ZCTRL_TIME_TICKS, 8},     {ZCTRL_TIME_R_AND_TICKS, 9}, {ZCTRL_TIME_BY_TRIGGERS, 20},
        {ZCTRL_TIME_TASK_QUAL, 40}, {ZCTRL_TIME_R_BY_TASK, 44},  {ZCTRL_TIME_DISABLED, 0},
        {ZCTRL_TIME_TICKS, 8},     {ZCTRL_TIME_COMPLEX, 0},     {ZCTRL_TIME_TICKS, 8},
        {7, 0},                    {0x10000008, 0},
    };
    // clang-format on
    for (uint32_t device : devices) {
        SCOPED_TRACE(testing::Message() << std::hex << device);
        init_device(device);
        // Preset to COMPLEX, so the fresh-configuration read must actually write DISABLED.
        zctrl_time_et time = ZCTRL_TIME_COMPLEX;
        EXPECT_ZEPT_OK(cl.get_mcx_time(&time));
        EXPECT_EQ(time, ZCTRL_TIME_DISABLED) << "fresh configuration";
        // Unlike the status trace, an unknown mode disables instead of being ignored. After TICKS
        // reads 8, COMPLEX reads 0. After TICKS again, 7 reads 0, and so does 0x10000008, even
        // though its low byte matches the 8 that TICKS reads back.
        for (const auto& [written, read] : steps) {
            SCOPED_TRACE(written);
            EXPECT_ZEPT_OK(set_time(written));
            EXPECT_ZEPT_OK(cl.get_mcx_time(&time));
            EXPECT_EQ(static_cast<uint32_t>(time), read);
        }
    }
}

// ----- chip-level triggers ----------------------------------------------------------------------

TEST(SettingsTriggers, ActionsReadBack) {
    Configurator& cl = lib();
    // One trigger type on one device, and whether that device has the trigger.
    struct Case {
        uint32_t device;
        uint32_t tg_type;
        bool present;  // the device has this trigger; otherwise it reads 0 whatever was written
    };
    // clang-format off
    const Case cases[] = {
        {qv1fx_id, ZEPTCL_TGT_RESET, true},    {qv1fx_id, ZEPTCL_TGT_KRAB_SUS, true},
        {qv1fx_id, ZEPTCL_TGT_BUS_ERR, true},  {qv2fx_id, ZEPTCL_TGT_RESET, true},
        {qv2fx_id, ZEPTCL_TGT_KRAB_SUS, true},   {qv2fx_id, ZEPTCL_TGT_BUS_ERR, true},
        {qv2bx_id, ZEPTCL_TGT_BUS_ERR, false},   // no bus blocks, no SPB
        {qv3ex_id, ZEPTCL_TGT_RESET, true},      {qv3ex_id, ZEPTCL_TGT_KRAB_SUS, true},
        {qv3ex_id, ZEPTCL_TGT_BUS_ERR, false},   {qv3fx_a_step1_id, ZEPTCL_TGT_BUS_ERR, false},
        {qv2ex_id, ZEPTCL_TGT_RESET, false},     // the mini module has no reset trigger
        {qv2ex_id, ZEPTCL_TGT_KRAB_SUS, true},   {qv2ex_id, ZEPTCL_TGT_BUS_ERR, false},
        {k1g_mini_id, ZEPTCL_TGT_KRAB_SUS, true},
    };
    // clang-format on
    auto get_tg = [&](uint32_t tg_type, void* param, uint32_t* action) {
        // Seeds the enum from the caller's value, 0xFF in the loop, so a getter that writes
        // nothing leaves 0xFF and fails the comparison.
        zctrl_tgact_et value = as<zctrl_tgact_et>(*action);
        const zeptl_return_et ret = cl.get_tg(as<zeptcl_tg_type_et>(tg_type), param, &value);
        *action = static_cast<uint32_t>(value);
        return ret;
    };
    auto set_tg = [&](uint32_t tg_type, const void* param, uint32_t action) {
        // Casts raw numbers so the refusal test can pass types and actions no enumerator names.
        return cl.set_tg(as<zeptcl_tg_type_et>(tg_type), param, as<zctrl_tgact_et>(action));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.device << std::dec << " type " << c.tg_type);
        init_device(c.device);
        // A parameter address is passed on every call. Its content is not examined afterwards.
        int param = 0;
        // The second TRACE_REC comes after DISABLED, so the trigger must switch back on, not only
        // off.
        for (uint32_t action : {ZCTRL_TGACT_TRACE_REC, ZCTRL_TGACT_WATCHPOINT, ZCTRL_TGACT_DISABLED,
                                ZCTRL_TGACT_TRACE_REC}) {
            SCOPED_TRACE(action);
            EXPECT_ZEPT_OK(set_tg(c.tg_type, &param, action));
            uint32_t back = 0xFF;
            EXPECT_ZEPT_OK(get_tg(c.tg_type, &param, &back));
            // A trigger the device lacks accepts every action with success but always reads 0. For
            // example, qv2ex's reset trigger written with TRACE_REC reads 0.
            EXPECT_EQ(back, c.present ? action : 0u);
        }
    }
}

TEST(SettingsTriggers, RefusalsAndTheirOrder) {
    Configurator& cl = lib();
    // Same adapters as in ActionsReadBack, so the raw types and actions in the cases can be
    // passed.
    auto get_tg = [&](uint32_t tg_type, void* param, uint32_t* action) {
        zctrl_tgact_et value = as<zctrl_tgact_et>(*action);
        const zeptl_return_et ret = cl.get_tg(as<zeptcl_tg_type_et>(tg_type), param, &value);
        *action = static_cast<uint32_t>(value);
        return ret;
    };
    auto set_tg = [&](uint32_t tg_type, const void* param, uint32_t action) {
        return cl.set_tg(as<zeptcl_tg_type_et>(tg_type), param, as<zctrl_tgact_et>(action));
    };
    init_device(qv1fx_id);
    // A watchpoint on the reset trigger is set before the snapshot, so a refusal that disturbed an
    // existing setting would change the record.
    ASSERT_ZEPT_OK(cl.set_tg(ZEPTCL_TGT_RESET, nullptr, ZCTRL_TGACT_WATCHPOINT));
    // The record after this accepted setter. The refused calls below are compared against it byte
    // for byte.
    const zeptl_zeptc_st before = settled_record();
    struct Case {
        uint32_t tg_type;
        uint32_t tgact;
        zeptl_return_et code;
        const char* text;
    };
    // The order of checks shows in the rows. Type 7 with TIMESTAMP fails on the action, while type
    // 7 with TRACE_REC fails on the type, so the action is checked first. The raw action 1 is
    // refused like the named ones.
    const Case cases[] = {
        {ZEPTCL_TGT_RESET, ZCTRL_TGACT_TIMESTAMP, ZEPTL_RET_FUNCTION_USED_WRONGLY,
         expected_text_actions},
        {ZEPTCL_TGT_RESET, ZCTRL_TGACT_WP_WITH_TS, ZEPTL_RET_FUNCTION_USED_WRONGLY,
         expected_text_actions},
        {ZEPTCL_TGT_KRAB_SUS, ZCTRL_TGACT_COND_4DT, ZEPTL_RET_FUNCTION_USED_WRONGLY,
         expected_text_actions},
        {ZEPTCL_TGT_BUS_ERR, ZCTRL_TGACT_COMPLEX, ZEPTL_RET_FUNCTION_USED_WRONGLY,
         expected_text_actions},
        {ZEPTCL_TGT_RESET, 1, ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_actions},
        {7, ZCTRL_TGACT_TIMESTAMP, ZEPTL_RET_FUNCTION_USED_WRONGLY,
         expected_text_actions},  // action first
        {7, ZCTRL_TGACT_TRACE_REC, ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, expected_text_tg_type},
        {3, ZCTRL_TGACT_DISABLED, ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, expected_text_tg_type},
        {0xFFFFFFFF, ZCTRL_TGACT_DISABLED, ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
         expected_text_tg_type},
    };
    // Each refused call must return both the listed code and the listed text.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tg_type << " " << c.tgact);
        EXPECT_ZEPT_FAIL(set_tg(c.tg_type, nullptr, c.tgact), c.code, c.text);
    }
    // The refusals are compared with the record taken before them, so even a partial write made
    // before a check would fail.
    const zeptl_zeptc_st after = current_record();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "refused setters change nothing";

    // The getter clears the caller's action before it looks at the trigger type.
    for (uint32_t tg_type : {3u, 7u, 0x80000000u}) {
        // Types 3, 7 and 0x80000000 are all unknown to the getter.
        SCOPED_TRACE(tg_type);
        uint32_t back = 0xFF;
        EXPECT_ZEPT_FAIL(get_tg(tg_type, nullptr, &back), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                         expected_text_tg_type);
        // 0xFF went in, and 0 must come out even though the call failed.
        EXPECT_EQ(back, 0u);
    }
    uint32_t back = 0;
    // The watchpoint set before the refusals is still there after all of them.
    EXPECT_ZEPT_OK(get_tg(ZEPTCL_TGT_RESET, nullptr, &back));
    EXPECT_EQ(back, static_cast<uint32_t>(ZCTRL_TGACT_WATCHPOINT));
}

// ----- single registers -------------------------------------------------------------------------

TEST(SettingsRegisters, ReadAndWriteByAddress) {
    Configurator& cl = lib();
    // One address on one device: whether get_reg reads it, what it reads before any write, and
    // whether set_reg takes it.
    struct Case {
        const char* what;
        uint32_t device;
        uint32_t address;
        bool readable;
        uint32_t value;  // value read when readable and not written
        bool writable;
    };
    // An offset is readable but never writable. For example, FIFOTOP at 0x20C reads 0xEFEFEFEF,
    // but writing it is refused, while 0xF90E820C reads and writes. The ADC trigger source
    // 0xF0020028 never reads, and only the generation-1 full module and the generation-2 mini
    // module take writes to it.
    const Case cases[] = {
        {"gen1 FIFOTOP by offset", qv1fx_id, 0x20C, true, 0xEFEFEFEF, false},
        {"gen1 FIFOTOP by address", qv1fx_id, 0xF90E820C, true, 0xEFEFEFEF, true},
        {"gen1 ID", qv1fx_id, 0xF90E8008, true, 0xED06, true},
        {"gen2 FIFOTOP by address", qv2fx_id, 0xFA01020C, true, 0xEFEFEFEF, true},
        {"gen3 ID by offset", qv3ex_id, 0x8, true, 0x0105C001, false},
        {"gen3 FIFOCTL by address", qv3ex_id, 0xFA000210, true, 0x3002, true},
        {"mini OCS by offset", qv2ex_id, 0x4, true, 0, false},
        {"ADC trigger source, gen1", qv1fx_id, 0xF0020028, false, 0, true},
        {"ADC trigger source, gen2 mini", qv2ex_id, 0xF0020028, false, 0, true},
        {"ADC trigger source, gen1 mini", k1g_mini_id, 0xF0020028, false, 0, false},
        {"nothing there, gen1", qv1fx_id, 0x12345678, false, 0, false},
        {"nothing there, gen3", qv3ex_id, 0x12345678, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        init_device(c.device);
        // A value no case expects, so a refused read is seen to leave it unchanged.
        uint32_t value = 0xDEADBEEF;
        if (c.readable) {
            EXPECT_ZEPT_OK(cl.get_reg(c.address, &value));
            EXPECT_EQ(value, c.value);
        } else {
            EXPECT_ZEPT_FAIL(cl.get_reg(c.address, &value), ZEPTL_RET_FUNCTION_FAILED,
                             expected_text_no_register);
            EXPECT_EQ(value, 0xDEADBEEFu) << "a refused read leaves the value";
        }
        if (c.writable) {
            EXPECT_ZEPT_OK(cl.set_reg(c.address, 0x00001FFF));
            // Cleared before the second read, so the read-back must come from the getter.
            value = 0;
            EXPECT_ZEPT_OK(cl.get_reg(c.address, &value));
            EXPECT_EQ(value, 0x00001FFFu);
        } else {
            EXPECT_ZEPT_FAIL(cl.set_reg(c.address, 0x00001FFF), ZEPTL_RET_FUNCTION_FAILED,
                             expected_text_no_register);
        }
        // The next successful call clears the text.
        EXPECT_ZEPT_OK(cl.lib_init(3));
    }
}

TEST(SettingsRegisters, WrittenRegistersReachTheConfiguration) {
    Configurator& cl = lib();
    init_device(qv2fx_id);
    // The register is written on qv2fx by its target address.
    ASSERT_ZEPT_OK(cl.set_reg(0xFA012434, 0x00000FFF));  // ZEPT_TCXEARNG3, default 0xFFFFFFFF
    // The settled record in the ZEPTL_CRSV_NO_FRILLS variant must carry the write.
    const zeptl_zeptc_st record = settled_record(ZEPTL_CRSV_NO_FRILLS);
    bool found = false;
    // The first num_reg entries of reg_data are addresses, and each address's value sits vsi
    // entries later. For example, the address at reg_data[i] has its value at reg_data[vsi + i].
    for (uint32_t i = 0; i < record.num_reg; ++i) {
        if (record.reg_data[i] == 0xFA012434) {
            found = true;
            EXPECT_EQ(record.reg_data[record.vsi + i], 0x00000FFFu);
        }
    }
    // Found at least once. If the address appears more than once, each entry must hold the written
    // value.
    EXPECT_TRUE(found);
}

// ----- trigger bus ------------------------------------------------------------------------------

zctrl_otgb16_ctrl lane(uint8_t src, uint16_t ts16) {
    // Value-initialized, so instance and every parameter are zero unless a case sets them.
    zctrl_otgb16_ctrl l{};
    l.src = src;
    l.ts16 = ts16;
    return l;
}

// The lanes switch on trigger-source registers that only register-name tables naming them place
// (the shipped tables do not, and refuse such lanes: test_trigger_bus_lanes.cpp); the library built
// with such tables reads them back.
TEST(SettingsOtgb, LanesReadBack) {
    // Function-local static, so the library with the naming tables is loaded once per process,
    // however often this test runs.
    static Configurator named = load_configurator(ZEPT_CONFIGURATOR_TRIGGER_SOURCES_LIB);
    Configurator& cl = named;
    // dlerror reports why loading the library failed when handle is null.
    ASSERT_NE(cl.handle, nullptr) << dlerror();
    struct Case {
        uint32_t device;
        zctrl_otgb16_ctrl lane0;
        zctrl_otgb16_ctrl lane1;
    };
    // An interrupt lane with one parameter, tos = 2. It is used in lane 0 on qv1fx and lane 1 on
    // qv2fx, so a parameter must read back in either lane.
    zctrl_otgb16_ctrl int_sp = lane(ZCTRL_OTGB_SRC_INT, ZCTRL_OTGB_TS16_INT_SP);
    int_sp.param.num_param = 1;
    int_sp.param.int_sp.tos = 2;
    // lane(0, 0) is an off lane. It must read back all zero next to a lane that is on.
    const Case cases[] = {
        {qv1fx_id, lane(ZCTRL_OTGB_SRC_DMA, ZCTRL_OTGB_TS16_DMA_ERR),
         lane(ZCTRL_OTGB_SRC_SMU, ZCTRL_OTGB_TS16_SMU_SMU)},
        {qv1fx_id, int_sp, lane(0, 0)},
        {qv2fx_id, lane(ZCTRL_OTGB_SRC_VADC, ZCTRL_OTGB_TS16_VADC_SSIGF), int_sp},
        {qv2ex_id, lane(ZCTRL_OTGB_SRC_SMU, ZCTRL_OTGB_TS16_SMU_SMU),
         lane(ZCTRL_OTGB_SRC_DMA, ZCTRL_OTGB_TS16_DMA_PF)},
        {qv3fx_a_id, lane(ZCTRL_OTGB_SRC_SMU, ZCTRL_OTGB_TS16_SMU_SAFE0),
         lane(ZCTRL_OTGB_SRC_DMA, ZCTRL_OTGB_TS16_DMA_PF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.device << " " << std::dec << c.lane0.ts16);
        // Calls init and setup_opoint on this named library directly, with plain ASSERT_EQ,
        // because every call must go through the loaded handle.
        ASSERT_EQ(cl.init(c.device), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(cl.setup_opoint(ZCTRL_OPOINT_OTGB), ZEPTL_RET_SUCCESS);
        zctrl_otgb_ctrl_st otgb{};
        otgb.otgb16[0] = c.lane0;
        otgb.otgb16[1] = c.lane1;
        // On failure, the library's error text is printed with the assertion.
        ASSERT_EQ(cl.set_otgb_ctrl(&otgb), ZEPTL_RET_SUCCESS) << cl.get_error();
        zctrl_otgb_ctrl_st back;
        // Pattern fill, so unwritten fields, including the parameter bytes, fail the comparisons
        // below.
        std::memset(&back, 0xA5, sizeof back);
        ASSERT_EQ(cl.get_otgb_ctrl(&back), ZEPTL_RET_SUCCESS);
        for (int l = 0; l < 2; ++l) {
            SCOPED_TRACE(l);
            EXPECT_EQ(back.otgb16[l].src, otgb.otgb16[l].src);
            EXPECT_EQ(back.otgb16[l].instance, otgb.otgb16[l].instance);
            EXPECT_EQ(back.otgb16[l].ts16, otgb.otgb16[l].ts16);
            EXPECT_EQ(back.otgb16[l].param.num_param, otgb.otgb16[l].param.num_param);
            // Compares the whole parameter array byte for byte, not only the first num_param
            // entries.
            EXPECT_EQ(std::memcmp(back.otgb16[l].param.value, otgb.otgb16[l].param.value,
                                  sizeof otgb.otgb16[l].param.value),
                      0);
        }

        // Both lanes off clears the trigger bus.
        const zctrl_otgb_ctrl_st off{};
        // Writing an all-zero struct must switch both lanes off.
        ASSERT_EQ(cl.set_otgb_ctrl(&off), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(cl.get_otgb_ctrl(&back), ZEPTL_RET_SUCCESS);
        // After switching off, the whole read-back struct must equal the zero struct byte for
        // byte.
        EXPECT_EQ(std::memcmp(&back, &off, sizeof off), 0);
    }
}

}  // namespace
