// Set-up and release of observation points through zept_configurator, the list of active points,
// and the order in which the per-point functions refuse a call.
#include <functional>

#include "configurator_library.h"

namespace {

using namespace zept_test;

// Each refusal below is checked by return code and by one of these texts. A change of wording in
// the library breaks the matching cases until the text here is changed to match.
constexpr const char* expected_text_already_set_up =
    "Setup function was already called for this opoint";
constexpr const char* expected_text_no_block =
    "No unused observation block available for this opoint";
constexpr const char* expected_text_no_block_for_point =
    "This device has no observation block for this opoint";
constexpr const char* expected_text_no_such_core = "This device has no such core";
constexpr const char* expected_text_cpu_only = "Only for ZCTRL_OPOINT_CPUx opoints";
constexpr const char* expected_text_rqdop =
    "ZCTRL_RQDOP_DISABLED not allowed for ZCTRL_OPOINT_CPUx opoints";
constexpr const char* expected_text_gen12 = "Not supported for QV1xx and QV2xx devices";

// ----- set-up and release -----------------------------------------------------------------------

TEST(OpointSetup, SetUpTwiceIsRefusedAndReleaseUndoes) {
    // The loop relies on init_device leaving no point set up. Each iteration ends with CPU0 set up
    // again, and the next device's first setup_opoint of CPU0 must still succeed.
    Configurator& cl = lib();
    const uint32_t devices[] = {qv1fx_id,   qv2fx_id, qv2bx_id,   qv3ex_id,
                                qv3fx_a_id, qv2ex_id, k1g_mini_id};
    for (uint32_t device : devices) {
        SCOPED_TRACE(testing::Message() << std::hex << device);
        init_device(device);
        // After a successful setup, the point is the only active one and its data-trace settings
        // can be read. That read is what the same call is refused for once the point is released.
        EXPECT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{ZCTRL_OPOINT_CPU0});
        zeptcl_dtu_ctrl_st dtu = initial_dtu();
        EXPECT_ZEPT_OK(cl.get_dtu_ctrl(ZCTRL_OPOINT_CPU0, &dtu));

        // A repeated setup is refused as misuse (FUNCTION_USED_WRONGLY), not as a failure to find
        // a block, and the active list keeps its single entry.
        EXPECT_ZEPT_FAIL(cl.setup_opoint(ZCTRL_OPOINT_CPU0), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                         expected_text_already_set_up);
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{ZCTRL_OPOINT_CPU0});

        EXPECT_ZEPT_OK(cl.release_opoint(ZCTRL_OPOINT_CPU0));
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{});
        // Once released, the point's settings are no longer reachable, and the refusal uses the
        // same not-set-up text as a point that was never set up.
        EXPECT_ZEPT_FAIL(cl.get_dtu_ctrl(ZCTRL_OPOINT_CPU0, &dtu), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                         expected_text_setup_first);
        // Releasing again, or a point that was never set up, changes nothing.
        EXPECT_ZEPT_OK(cl.release_opoint(ZCTRL_OPOINT_CPU0));
        // Releasing CPU1 and DMA, neither of which was set up on this device, returns success, so
        // release_opoint can be called without checking first.
        EXPECT_ZEPT_OK(cl.release_opoint(ZCTRL_OPOINT_CPU1));
        EXPECT_ZEPT_OK(cl.release_opoint(ZCTRL_OPOINT_DMA));

        // A release clears the block's settings: set up again, the point starts afresh.
        ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
        // The record is zero-initialised so that only pobptm carries a chosen value into
        // set_ptu_ctrl.
        zeptcl_ptu_ctrl_st ptu{};
        ptu.pobptm = ZCTRL_POBPTM_FLOW;
        ASSERT_ZEPT_OK(cl.set_ptu_ctrl(ZCTRL_OPOINT_CPU0, &ptu));
        ASSERT_ZEPT_OK(cl.set_dcu(ZCTRL_OPOINT_CPU0, ZCTRL_DIENC_ENABLED));
        ASSERT_ZEPT_OK(cl.release_opoint(ZCTRL_OPOINT_CPU0));
        ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
        // COMPLEX is written before the read so that the check below proves get_ptu_ctrl filled
        // the field. Reading DISABLED shows that the earlier FLOW setting did not survive the
        // release.
        ptu.pobptm = ZCTRL_POBPTM_COMPLEX;
        EXPECT_ZEPT_OK(cl.get_ptu_ctrl(ZCTRL_OPOINT_CPU0, &ptu));
        EXPECT_EQ(ptu.pobptm, static_cast<uint32_t>(ZCTRL_POBPTM_DISABLED));
        // The same pattern applies to the DCU: the caller's COMPLEX must be overwritten with
        // DISABLED, not with the ENABLED value set before the release.
        zctrl_dienc_et dcu = ZCTRL_DIENC_COMPLEX;
        EXPECT_ZEPT_OK(cl.get_dcu(ZCTRL_OPOINT_CPU0, &dcu));
        EXPECT_EQ(dcu, ZCTRL_DIENC_DISABLED);
    }
}

// A point that finds no block: the blocks that could take it are busy, no block of the device
// observes it, or it is a core the device lacks; the text says which.
TEST(OpointSetup, NoFreeBlockIsReportedAsFailure) {
    // Each case sets up its taken points, tries one more, and expects FUNCTION_FAILED with a text
    // that tells a busy block from an absent block or an absent core. The active list must be
    // unchanged by the refusal.
    Configurator& cl = lib();
    struct Case {
        uint32_t device;
        std::vector<uint32_t> taken;  // set up first, in this order
        uint32_t extra;               // finds no block
        const char* text;
    };
    // For example, on qv1fx_id with CPU0 and CPU1 set up, CPU2 gets the no-unused-block text. On
    // qv3fx_a_id, six CPU points fill the blocks that could take OTGB. The two qv2bx_id SPB cases
    // differ only in CPU0 being taken, and both must give the same text.
    const Case cases[] = {
        {qv1fx_id,
         {ZCTRL_OPOINT_CPU0, ZCTRL_OPOINT_CPU1},
         ZCTRL_OPOINT_CPU2,
         expected_text_no_block},
        {qv2fx_id,
         {ZCTRL_OPOINT_CPU0, ZCTRL_OPOINT_CPU1, ZCTRL_OPOINT_CPU2},
         ZCTRL_OPOINT_CPU3,
         expected_text_no_block},
        {qv3fx_a_id,
         {ZCTRL_OPOINT_CPU0, ZCTRL_OPOINT_CPU1, ZCTRL_OPOINT_CPU2, ZCTRL_OPOINT_CPU3,
          ZCTRL_OPOINT_CPU4, ZCTRL_OPOINT_CPU5},
         ZCTRL_OPOINT_OTGB,
         expected_text_no_block},
        // No block of the device can observe the point, busy or not.
        {qv3ex_id, {}, ZCTRL_OPOINT_OTGB, expected_text_no_block_for_point},
        {k1g_mini_id, {}, ZCTRL_OPOINT_OTGB, expected_text_no_block_for_point},
        {qv2bx_id, {}, ZCTRL_OPOINT_SPB, expected_text_no_block_for_point},  // no bus observation
        {qv2bx_id, {ZCTRL_OPOINT_CPU0}, ZCTRL_OPOINT_SPB, expected_text_no_block_for_point},
        // A two-block device observes its own two cores and none it lacks.
        {qv3ax_id, {}, ZCTRL_OPOINT_CPU2, expected_text_no_such_core},
        {qv3ax_id, {}, ZCTRL_OPOINT_CPU3, expected_text_no_such_core},
        {qv3ax_id, {}, ZCTRL_OPOINT_CPU4, expected_text_no_such_core},
        {qv3ax_id, {}, ZCTRL_OPOINT_CPU5, expected_text_no_such_core},
        {qv3bx_id, {}, ZCTRL_OPOINT_CPU4, expected_text_no_such_core},
        {qv3bx_id, {}, ZCTRL_OPOINT_CPU5, expected_text_no_such_core},
        // A core the device lacks, in any form, although a block is free that would take it.
        {qv3cx_id, {}, ZCTRL_OPOINT_CPU3, expected_text_no_such_core},
        {qv3cx_id, {}, ZCTRL_OPOINT_SRICPU3, expected_text_no_such_core},
        {qv3cx_id, {}, ZCTRL_OPOINT_IIMCPU3, expected_text_no_such_core},
        {qv1cx_id, {}, ZCTRL_OPOINT_CPU1, expected_text_no_such_core},
        {qv1cx_id, {}, ZCTRL_OPOINT_SRICPU2, expected_text_no_such_core},
        {qv2bx_id, {}, ZCTRL_OPOINT_CPU3, expected_text_no_such_core},
        {qv2dx_id, {}, ZCTRL_OPOINT_SRICPU5, expected_text_no_such_core},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.device << " extra " << std::dec << c.extra);
        init_device(c.device);
        // ASSERT stops the case if a taken point cannot be set up, so the extra point is never
        // tried against the wrong occupancy.
        for (uint32_t p : c.taken) ASSERT_ZEPT_OK(cl.setup_opoint(static_cast<zctrl_opoint_et>(p)));
        const std::vector<uint32_t> before = active_opoints();
        EXPECT_ZEPT_FAIL(cl.setup_opoint(static_cast<zctrl_opoint_et>(c.extra)),
                         ZEPTL_RET_FUNCTION_FAILED, c.text);
        // Comparing with the snapshot rather than with the taken list also checks that the refused
        // call did not reorder the active points.
        EXPECT_EQ(active_opoints(), before);
    }
}

// This goes further than the active list: the whole configuration record must be identical byte
// for byte after a point is refused as having no block on the device.
TEST(OpointSetup, ARefusedPointLeavesEveryBlockAsItWas) {
    Configurator& cl = lib();
    struct Case {
        const char* what;
        uint32_t device;
        std::vector<uint32_t> taken;  // set up first, in this order
        uint32_t refused;
    };
    const Case cases[] = {
        // A bus block offered a flash point of another device reads back this device's point.
        {"PF0 on the QV1FxED", qv1fx_id, {}, ZCTRL_OPOINT_PMU_PF0},
        {"PF1 on the QV1FxED", qv1fx_id, {}, ZCTRL_OPOINT_PMU_PF1},
        {"PF01 on the QV1DxED", qv1dx_id, {}, ZCTRL_OPOINT_PMU_PF01},
        {"PF23 on the QV1DxED", qv1dx_id, {}, ZCTRL_OPOINT_PMU_PF23},
        {"PF0 beside a CPU point", qv1fx_id, {ZCTRL_OPOINT_CPU1}, ZCTRL_OPOINT_PMU_PF0},
        // CPU1 is moved from block 0 to block 1 to make room, and block 0 cannot take the point.
        {"a point of no block after a move", qv1fx_id, {ZCTRL_OPOINT_CPU1}, ZCTRL_OPOINT_LMU0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        init_device(c.device);
        for (uint32_t p : c.taken) ASSERT_ZEPT_OK(cl.setup_opoint(static_cast<zctrl_opoint_et>(p)));
        const std::vector<uint32_t> points = active_opoints();
        // The snapshot is taken after the taken points are set up, so it covers their block
        // assignment. A refused call that moved a point between blocks would show up in the
        // comparison.
        const zeptl_zeptc_st before = settled_record();
        EXPECT_ZEPT_FAIL(cl.setup_opoint(static_cast<zctrl_opoint_et>(c.refused)),
                         ZEPTL_RET_FUNCTION_FAILED, expected_text_no_block_for_point);
        EXPECT_EQ(active_opoints(), points);
        const zeptl_zeptc_st after = current_record();
        // memcmp compares the whole struct, so a change to any field of the record fails the case,
        // not only the fields tied to the refused point.
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0)
            << "a refused call changes nothing";
    }
}

// These are the flash points each device does have, the complement of the ones refused in the test
// above. Here qv1fx_id accepts PF01 and PF23, and qv1dx_id accepts PF0 and PF1.
TEST(OpointSetup, AFlashPointOfTheDeviceTakesOneBusBlock) {
    Configurator& cl = lib();
    struct Case {
        uint32_t device;
        uint32_t flash;
    };
    const Case cases[] = {{qv1fx_id, ZCTRL_OPOINT_PMU_PF01},
                          {qv1fx_id, ZCTRL_OPOINT_PMU_PF23},
                          {qv1dx_id, ZCTRL_OPOINT_PMU_PF0},
                          {qv1dx_id, ZCTRL_OPOINT_PMU_PF1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.device << " " << std::dec << c.flash);
        init_device(c.device);
        const auto flash = static_cast<zctrl_opoint_et>(c.flash);
        EXPECT_ZEPT_OK(cl.setup_opoint(flash));
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{c.flash});
        // The other bus block is still free.
        EXPECT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_SRICPU0));
        EXPECT_EQ(active_opoints(), (std::vector<uint32_t>{c.flash, ZCTRL_OPOINT_SRICPU0}));
        // Releasing the flash point leaves SRICPU0 active, so release frees only the block of the
        // named point.
        EXPECT_ZEPT_OK(cl.release_opoint(flash));
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{ZCTRL_OPOINT_SRICPU0});
        EXPECT_ZEPT_OK(cl.release_opoint(ZCTRL_OPOINT_SRICPU0));
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{});
    }
}

// On these devices, a second CPU point gets the busy-block text rather than the no-block text,
// because the single block could take it once free.
TEST(OpointSetup, TheMiniModulesBlockKeepsItsPointUntilItIsReleased) {
    Configurator& cl = lib();
    // One block only: while it serves a point, another is refused as one whose block is busy.
    const uint32_t devices[] = {qv2ex_id, k1g_mini_id};
    for (uint32_t device : devices) {
        SCOPED_TRACE(testing::Message() << std::hex << device);
        init_device(device);
        ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
        EXPECT_ZEPT_FAIL(cl.setup_opoint(ZCTRL_OPOINT_CPU1), ZEPTL_RET_FUNCTION_FAILED,
                         "No unused observation block available for this opoint");
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{ZCTRL_OPOINT_CPU0});
        ASSERT_ZEPT_OK(cl.release_opoint(ZCTRL_OPOINT_CPU0));
        // After the release, the freed block accepts a different core, so the block is not tied to
        // the first point it served.
        EXPECT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU1));
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{ZCTRL_OPOINT_CPU1});
    }
}

// The mini module's one block observing a core's program with settings: a point the block cannot
// take is refused and leaves the block, its settings and its multiplexer as they were.
TEST(OpointSetup, ARefusedPointLeavesTheMiniModulesBlockAsItWas) {
    // Every device is combined with every refused point, and each combination re-initialises the
    // device, so one refusal cannot affect the next.
    Configurator& cl = lib();
    const uint32_t devices[] = {qv2gx_id, qv2ex_id, qv2dx_id, k1g_mini_id, k2g_mini_id};
    // The list mixes named points with two raw values that have no named constant. All four must
    // be refused with the no-block text while CPU0 holds the block.
    const uint32_t refused[] = {ZCTRL_OPOINT_DMA, ZCTRL_OPOINT_SPB, 16, 240};
    for (uint32_t device : devices) {
        for (uint32_t point : refused) {
            SCOPED_TRACE(testing::Message() << std::hex << device << " " << std::dec << point);
            init_device(device);
            ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
            // Reading the current settings before changing pobptm means the set call writes back
            // the library's own values for every other field.
            zeptcl_ptu_ctrl_st ptu{};
            ASSERT_ZEPT_OK(cl.get_ptu_ctrl(ZCTRL_OPOINT_CPU0, &ptu));
            ptu.pobptm = ZCTRL_POBPTM_FLOW;
            ASSERT_ZEPT_OK(cl.set_ptu_ctrl(ZCTRL_OPOINT_CPU0, &ptu));
            ASSERT_ZEPT_OK(cl.set_dcu(ZCTRL_OPOINT_CPU0, ZCTRL_DIENC_ENABLED));
            // The snapshot is taken after the FLOW and DCU settings, so the later comparison
            // checks that the refusal kept them as well as the block assignment.
            const zeptl_zeptc_st before = settled_record();
            EXPECT_ZEPT_FAIL(cl.setup_opoint(static_cast<zctrl_opoint_et>(point)),
                             ZEPTL_RET_FUNCTION_FAILED, expected_text_no_block_for_point);
            EXPECT_EQ(active_opoints(), std::vector<uint32_t>{ZCTRL_OPOINT_CPU0});
            zeptcl_ptu_ctrl_st after_ptu{};
            EXPECT_ZEPT_OK(cl.get_ptu_ctrl(ZCTRL_OPOINT_CPU0, &after_ptu));
            EXPECT_EQ(after_ptu.pobptm, static_cast<uint32_t>(ZCTRL_POBPTM_FLOW));
            // DISABLED is the opposite of the expected value, so a get_dcu that returned success
            // without writing would fail the check.
            zctrl_dienc_et dcu = ZCTRL_DIENC_DISABLED;
            EXPECT_ZEPT_OK(cl.get_dcu(ZCTRL_OPOINT_CPU0, &dcu));
            EXPECT_EQ(dcu, ZCTRL_DIENC_ENABLED);
            const zeptl_zeptc_st after = current_record();
            EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0)
                << "a refused call changes nothing";
        }
    }
}

// Whatever order the points are set up in, the active list comes back in descending numeric order.
// The expected values are given as raw numbers.
TEST(OpointSetup, ActivePointsInDescendingOrder) {
    Configurator& cl = lib();
    struct Case {
        uint32_t device;
        std::vector<uint32_t> points;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {qv1fx_id, {ZCTRL_OPOINT_SPB, ZCTRL_OPOINT_CPU0, ZCTRL_OPOINT_CPU1}, {193, 192, 176}},
        {qv2fx_id,
         {ZCTRL_OPOINT_CPU2, ZCTRL_OPOINT_DMA, ZCTRL_OPOINT_CPU0, ZCTRL_OPOINT_SPB},
         {194, 192, 176, 144}},
        {qv3fx_a_id, {ZCTRL_OPOINT_CPU0, ZCTRL_OPOINT_CPU5, ZCTRL_OPOINT_CPU3}, {197, 195, 192}},
        {qv3fx_a_step1_id, {ZCTRL_OPOINT_SPB, ZCTRL_OPOINT_CPU1}, {193, 176}},
        {qv3ax_id, {ZCTRL_OPOINT_CPU1, ZCTRL_OPOINT_CPU0}, {193, 192}},
        {qv3ax_id, {ZCTRL_OPOINT_SPB, ZCTRL_OPOINT_CPU1}, {193, 176}},
        {qv3bx_id, {ZCTRL_OPOINT_CPU1, ZCTRL_OPOINT_CPU0}, {193, 192}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.device);
        init_device(c.device);
        for (uint32_t p : c.points)
            ASSERT_ZEPT_OK(cl.setup_opoint(static_cast<zctrl_opoint_et>(p)));
        EXPECT_EQ(active_opoints(), c.expected);
        // With a null list pointer, get_active_opoints still returns the number of active points.
        EXPECT_EQ(cl.get_active_opoints(nullptr), c.expected.size()) << "count without a list";
        // With a pointer, the call hands back the library's list. Only the count returned above
        // tells how many entries are meaningful.
        const zctrl_opoint_et* list = nullptr;
        cl.get_active_opoints(&list);
        ASSERT_NE(list, nullptr);
        // Entries after the last active point, up to index 15, must read zero, so a stale entry
        // from an earlier device would be caught.
        for (size_t i = c.expected.size(); i < 16; ++i) EXPECT_EQ(list[i], 0) << "entry " << i;
    }
}

TEST(OpointSetup, ListOfActivePointsKeepsTheErrorText) {
    Configurator& cl = lib();
    init_device(qv1fx_id);
    ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
    // The raw return code is checked here so that the error text can be read separately, after the
    // active list has been queried.
    ASSERT_EQ(cl.setup_opoint(ZCTRL_OPOINT_CPU0), ZEPTL_RET_FUNCTION_USED_WRONGLY);
    EXPECT_EQ(active_opoints().size(), 1u);
    // Querying the active points must not overwrite the text left by the refused second setup.
    EXPECT_EQ(error_text(), expected_text_already_set_up);
    // After lib_init, the active points are still reported and get_error returns null, so
    // re-initialising the library clears the error but not the point set-up.
    ASSERT_ZEPT_OK(cl.lib_init(3));
    EXPECT_EQ(active_opoints().size(), 1u);
    EXPECT_EQ(cl.get_error(), nullptr);
}

// ----- the SPB point ----------------------------------------------------------------------------

TEST(OpointSpb, SetUpSwitchesStatusAndDataTraceOn) {
    // The SPB point is set up on devices that have it, and its status and data trace are switched
    // on without any explicit setter call.
    Configurator& cl = lib();
    struct Case {
        uint32_t device;
        bool has_status_trace;  // generations 1 and 2
    };
    const Case cases[] = {{qv1fx_id, true}, {qv2fx_id, true}, {qv3fx_a_step1_id, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.device);
        init_device(c.device);
        EXPECT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_SPB));
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{ZCTRL_OPOINT_SPB});

        zctrl_dienc_et dcu = ZCTRL_DIENC_COMPLEX;
        // get_dcu succeeds on all three devices. On the generation-3 device, it writes nothing,
        // which the COMPLEX start value makes visible.
        EXPECT_ZEPT_OK(cl.get_dcu(ZCTRL_OPOINT_SPB, &dcu));
        // Without a status trace of the SPB the caller's value stays.
        EXPECT_EQ(dcu, c.has_status_trace ? ZCTRL_DIENC_ENABLED : ZCTRL_DIENC_COMPLEX);
        zeptcl_dtu_ctrl_st dtu{};
        EXPECT_ZEPT_OK(cl.get_dtu_ctrl(ZCTRL_OPOINT_SPB, &dtu));
        // Set-up turns on address-and-read-write data tracing, with busma_sub at -1.
        EXPECT_EQ(dtu.tq.obdtm, static_cast<uint32_t>(ZCTRL_OBDTM_ADRW));
        EXPECT_EQ(dtu.tq.busma_sub, -1);

        // A second SPB setup is refused with the same already-set-up text as a block-served point.
        EXPECT_ZEPT_FAIL(cl.setup_opoint(ZCTRL_OPOINT_SPB), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                         expected_text_already_set_up);

        EXPECT_ZEPT_OK(cl.release_opoint(ZCTRL_OPOINT_SPB));
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{});
        dcu = ZCTRL_DIENC_COMPLEX;
        // After release, the getters still succeed. The status trace reads DISABLED where it
        // exists, and the data trace is off.
        EXPECT_ZEPT_OK(cl.get_dcu(ZCTRL_OPOINT_SPB, &dcu));
        EXPECT_EQ(dcu, c.has_status_trace ? ZCTRL_DIENC_DISABLED : ZCTRL_DIENC_COMPLEX);
        EXPECT_ZEPT_OK(cl.get_dtu_ctrl(ZCTRL_OPOINT_SPB, &dtu));
        EXPECT_EQ(dtu.tq.obdtm, static_cast<uint32_t>(ZCTRL_OBDTM_DISABLED));

        // The SPB settings are always reachable; either one makes the point active.
        if (c.has_status_trace) {
            EXPECT_ZEPT_OK(cl.set_dcu(ZCTRL_OPOINT_SPB, ZCTRL_DIENC_ENABLED));
            EXPECT_EQ(active_opoints(), std::vector<uint32_t>{ZCTRL_OPOINT_SPB});
            EXPECT_ZEPT_FAIL(cl.setup_opoint(ZCTRL_OPOINT_SPB), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                             expected_text_already_set_up);
            EXPECT_ZEPT_OK(cl.release_opoint(ZCTRL_OPOINT_SPB));
        } else {
            // On the device without an SPB status trace, set_dcu returns success but changes
            // nothing, so the point stays inactive.
            EXPECT_ZEPT_OK(cl.set_dcu(ZCTRL_OPOINT_SPB, ZCTRL_DIENC_ENABLED));
            EXPECT_EQ(active_opoints(), std::vector<uint32_t>{}) << "set_dcu had no effect";
        }
        // Turning on write tracing alone through set_dtu_ctrl makes the point active again on
        // every device in the list.
        zeptcl_dtu_ctrl_st writes = initial_dtu();
        writes.tq.obdtm = ZCTRL_OBDTM_A__W;
        EXPECT_ZEPT_OK(cl.set_dtu_ctrl(ZCTRL_OPOINT_SPB, &writes));
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{ZCTRL_OPOINT_SPB});
    }
}

// On these devices, the SPB settings are not reachable before set-up, unlike on devices that serve
// the SPB point without a block.
TEST(OpointSpb, DevicesWithoutTheSpbPointUseABlockOrNone) {
    Configurator& cl = lib();
    struct Case {
        uint32_t device;
        bool block;  // a block of the device can observe the point
    };
    // Generation 3 without the SPB point observes it through a block; the mini modules and the
    // reduced generation-2 module cannot observe it at all.
    const Case cases[] = {{qv3ex_id, true},
                          {qv3fx_a_id, true},
                          {qv2ex_id, false},
                          {k1g_mini_id, false},
                          {qv2bx_id, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.device);
        init_device(c.device);
        zctrl_dienc_et dcu = ZCTRL_DIENC_COMPLEX;
        EXPECT_ZEPT_FAIL(cl.get_dcu(ZCTRL_OPOINT_SPB, &dcu), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                         expected_text_setup_first);
        if (c.block) {
            EXPECT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_SPB));
            EXPECT_EQ(active_opoints(), std::vector<uint32_t>{ZCTRL_OPOINT_SPB});
            // On a block-served SPB point, the DCU setting is stored and read back like any other
            // block setting.
            EXPECT_ZEPT_OK(cl.set_dcu(ZCTRL_OPOINT_SPB, ZCTRL_DIENC_ENABLED));
            EXPECT_ZEPT_OK(cl.get_dcu(ZCTRL_OPOINT_SPB, &dcu));
            EXPECT_EQ(dcu, ZCTRL_DIENC_ENABLED) << "the block's own status trace";
            EXPECT_ZEPT_OK(cl.release_opoint(ZCTRL_OPOINT_SPB));
        } else {
            // Devices with no block for SPB refuse it as a point no block can observe, not as a
            // busy block.
            EXPECT_ZEPT_FAIL(cl.setup_opoint(ZCTRL_OPOINT_SPB), ZEPTL_RET_FUNCTION_FAILED,
                             expected_text_no_block_for_point);
        }
        EXPECT_EQ(active_opoints(), std::vector<uint32_t>{});
    }
}

// ----- order of the refusals --------------------------------------------------------------------

TEST(OpointChecks, DataTraceOfCpuPointsNeedsAnAddressQualification) {
    // Only CPU0 is set up, so CPU1 in the cases below is a point that is not set up.
    Configurator& cl = lib();
    init_device(qv1fx_id);
    ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
    struct Case {
        uint32_t opoint;
        uint32_t obdtm;
        uint32_t rqdop;
        zeptl_return_et code;
        const char* text;  // null: success
    };
    // As the first case shows, CPU1 is refused for the address-qualification rule before its
    // missing set-up is noticed. CPUCS counts as a CPU point for the rule, while SRICPU0 and OLDA
    // do not.
    const Case cases[] = {
        // The rule comes before the set-up check ...
        {ZCTRL_OPOINT_CPU1, ZCTRL_OBDTM_ADRW, ZCTRL_RQDOP_DISABLED, ZEPTL_RET_FUNCTION_USED_WRONGLY,
         expected_text_rqdop},
        {ZCTRL_OPOINT_CPU0, ZCTRL_OBDTM_A_R, ZCTRL_RQDOP_DISABLED, ZEPTL_RET_FUNCTION_USED_WRONGLY,
         expected_text_rqdop},
        {ZCTRL_OPOINT_CPUCS, ZCTRL_OBDTM_A__W, ZCTRL_RQDOP_DISABLED,
         ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_rqdop},
        // ... and holds only for CPU points that trace data.
        {ZCTRL_OPOINT_CPU1, ZCTRL_OBDTM_DISABLED, ZCTRL_RQDOP_DISABLED,
         ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_setup_first},
        {ZCTRL_OPOINT_SRICPU0, ZCTRL_OBDTM_ADRW, ZCTRL_RQDOP_DISABLED,
         ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_setup_first},
        {ZCTRL_OPOINT_OLDA, ZCTRL_OBDTM_ADRW, ZCTRL_RQDOP_DISABLED, ZEPTL_RET_FUNCTION_USED_WRONGLY,
         expected_text_setup_first},
        {ZCTRL_OPOINT_CPU0, ZCTRL_OBDTM_DISABLED, ZCTRL_RQDOP_DISABLED, ZEPTL_RET_SUCCESS, nullptr},
        {ZCTRL_OPOINT_CPU0, ZCTRL_OBDTM_ADRW, ZCTRL_RQDOP_PQ_ONLY, ZEPTL_RET_SUCCESS, nullptr},
        {ZCTRL_OPOINT_SPB, ZCTRL_OBDTM_ADRW, ZCTRL_RQDOP_DISABLED, ZEPTL_RET_SUCCESS, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.opoint << " obdtm " << c.obdtm << " rqdop " << c.rqdop);
        // The snapshot is retaken for each case because successful cases change the record. The
        // comparison therefore covers only the one refused call.
        const zeptl_zeptc_st before = settled_record();
        // Only obdtm and rqdop differ from the starting record, so the outcome depends on these
        // two fields and the point alone.
        zeptcl_dtu_ctrl_st dtu = initial_dtu();
        dtu.tq.obdtm = c.obdtm;
        dtu.tq.rqdop = c.rqdop;
        if (c.text == nullptr) {
            EXPECT_ZEPT_OK(cl.set_dtu_ctrl(static_cast<zctrl_opoint_et>(c.opoint), &dtu));
        } else {
            EXPECT_ZEPT_FAIL(cl.set_dtu_ctrl(static_cast<zctrl_opoint_et>(c.opoint), &dtu), c.code,
                             c.text);
            const zeptl_zeptc_st after = current_record();
            EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0)
                << "a refused call changes nothing";
        }
    }
}

// For each case, all four PTU and context-save-area calls must fail with the same code and text.
// That shows one order of checks: set-up first, then point kind, then generation.
TEST(OpointChecks, SetUpComesBeforeKindAndGeneration) {
    Configurator& cl = lib();
    // The records are shared by all cases; every call here is refused, so their contents only need
    // to be valid input.
    zeptcl_ptu_ctrl_st ptu{};
    zctrl_addr_range_st csa{};
    struct Case {
        uint32_t device;
        std::vector<uint32_t> setup;
        uint32_t opoint;
        zeptl_return_et code;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        // Not set up wins over every later check.
        {qv1fx_id, {}, ZCTRL_OPOINT_CPU0, ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_setup_first},
        {qv1fx_id, {}, ZCTRL_OPOINT_SPB, ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_setup_first},
        {qv3ex_id, {}, ZCTRL_OPOINT_SPB, ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_setup_first},
        // The SPB point is served without a block: no set-up is ever found for it here.
        {qv1fx_id, {ZCTRL_OPOINT_SPB}, ZCTRL_OPOINT_SPB, ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_setup_first},
        // A block serves a point that is not a CPU.
        {qv1fx_id, {ZCTRL_OPOINT_OTGB}, ZCTRL_OPOINT_OTGB, ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_cpu_only},
        {qv2fx_id, {ZCTRL_OPOINT_DMA}, ZCTRL_OPOINT_DMA, ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_cpu_only},
        {qv3fx_a_id, {ZCTRL_OPOINT_OTGB}, ZCTRL_OPOINT_OTGB, ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_cpu_only},
        {qv3ex_id, {ZCTRL_OPOINT_SPB}, ZCTRL_OPOINT_SPB, ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_cpu_only},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.device << std::dec << " point " << c.opoint);
        init_device(c.device);
        // ASSERT stops the case if the point to be queried could not be set up, since the expected
        // text then depends on it being set up.
        for (uint32_t p : c.setup) ASSERT_ZEPT_OK(cl.setup_opoint(static_cast<zctrl_opoint_et>(p)));
        const auto point = static_cast<zctrl_opoint_et>(c.opoint);
        EXPECT_ZEPT_FAIL(cl.get_ptu_ctrl(point, &ptu), c.code, c.text);
        EXPECT_ZEPT_FAIL(cl.set_ptu_ctrl(point, &ptu), c.code, c.text);
        EXPECT_ZEPT_FAIL(cl.get_dtu_exclude_csa(point, &csa), c.code, c.text);
        EXPECT_ZEPT_FAIL(cl.set_dtu_exclude_csa(point, &csa), c.code, c.text);
    }
}

// On these devices, a CPU point that is set up is still refused for the context-save-area
// exclusion, with FUNCTION_NOT_SUPPORTED and the generation text.
TEST(OpointChecks, ContextSaveAreaExclusionOnlyOnGeneration3) {
    Configurator& cl = lib();
    const uint32_t old_devices[] = {qv1fx_id, qv2fx_id, qv2ex_id, k1g_mini_id};
    for (uint32_t device : old_devices) {
        SCOPED_TRACE(testing::Message() << std::hex << device);
        init_device(device);
        ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU0));
        // The range is filled with 7s so that a getter writing anything on refusal would change
        // ctrl.
        zctrl_addr_range_st csa = range(7, 7, 7);
        EXPECT_ZEPT_FAIL(cl.get_dtu_exclude_csa(ZCTRL_OPOINT_CPU0, &csa),
                         ZEPTL_RET_FUNCTION_NOT_SUPPORTED, expected_text_gen12);
        EXPECT_EQ(csa.ctrl, 7u) << "a refused getter leaves the record";
        EXPECT_ZEPT_FAIL(cl.set_dtu_exclude_csa(ZCTRL_OPOINT_CPU0, &csa),
                         ZEPTL_RET_FUNCTION_NOT_SUPPORTED, expected_text_gen12);
    }
}

TEST(OpointChecks, TriggerBusNeedsItsPoint) {
    Configurator& cl = lib();
    const uint32_t devices[] = {qv1fx_id, qv2fx_id, qv3fx_a_id, qv2ex_id};
    for (uint32_t device : devices) {
        SCOPED_TRACE(testing::Message() << std::hex << device);
        init_device(device);
        // src is set to 99 so the checks can tell whether the refused getter wrote into the
        // record.
        zctrl_otgb_ctrl_st otgb{};
        otgb.otgb16[0].src = 99;
        EXPECT_ZEPT_FAIL(cl.get_otgb_ctrl(&otgb), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                         expected_text_setup_first);
        EXPECT_EQ(otgb.otgb16[0].src, 99) << "a refused getter leaves the record";
        EXPECT_ZEPT_FAIL(cl.set_otgb_ctrl(&otgb), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                         expected_text_setup_first);
        ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_OTGB));
        EXPECT_ZEPT_OK(cl.get_otgb_ctrl(&otgb));
        // Once OTGB is set up, the getter fills the record and lane 0's source reads 0.
        EXPECT_EQ(otgb.otgb16[0].src, 0) << "no lane is set up yet";
        ASSERT_ZEPT_OK(cl.release_opoint(ZCTRL_OPOINT_OTGB));
        // After release, the trigger-bus settings are refused again, as before set-up.
        EXPECT_ZEPT_FAIL(cl.get_otgb_ctrl(&otgb), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                         expected_text_setup_first);
    }
}

// CPU1 is set up but CPU0 and DMA are not, so each call below names a point without set-up while
// another CPU point is active.
TEST(OpointChecks, BlockSettingsNeedTheirPoint) {
    Configurator& cl = lib();
    init_device(qv2fx_id);
    ASSERT_ZEPT_OK(cl.setup_opoint(ZCTRL_OPOINT_CPU1));
    zctrl_dienc_et dcu = ZCTRL_DIENC_COMPLEX;
    zeptcl_dtu_ctrl_st dtu = initial_dtu();
    dtu.tq.obdtm = ZCTRL_OBDTM_ADRW;
    // With rqdop IN, the data-trace setting does not trip the address-qualification rule, so the
    // refusal must come from the missing set-up.
    dtu.tq.rqdop = ZCTRL_RQDOP_IN;
    const std::pair<const char*, std::function<zeptl_return_et()>> calls[] = {
        {"get_dcu", [&] { return cl.get_dcu(ZCTRL_OPOINT_CPU0, &dcu); }},
        {"set_dcu", [&] { return cl.set_dcu(ZCTRL_OPOINT_CPU0, ZCTRL_DIENC_ENABLED); }},
        {"get_dtu_ctrl", [&] { return cl.get_dtu_ctrl(ZCTRL_OPOINT_CPU0, &dtu); }},
        {"set_dtu_ctrl", [&] { return cl.set_dtu_ctrl(ZCTRL_OPOINT_CPU0, &dtu); }},
        {"get_dcu bus point", [&] { return cl.get_dcu(ZCTRL_OPOINT_DMA, &dcu); }},
        {"set_dtu_ctrl bus point", [&] { return cl.set_dtu_ctrl(ZCTRL_OPOINT_DMA, &dtu); }},
    };
    // Every call, getter or setter, CPU or bus point, gives the same not-set-up code and text.
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_ZEPT_FAIL(call(), ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_setup_first);
    }
    // None of the refused get_dcu calls wrote into the caller's variable.
    EXPECT_EQ(dcu, ZCTRL_DIENC_COMPLEX);
}

}  // namespace
