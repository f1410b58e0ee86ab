// Setting points up and releasing them on every device, through zept_configurator: a point set up
// keeps its block until it is released (a mini module's one block too), and a released point
// leaves nothing of its own in the exports, so that a configuration built after releasing
// everything exports as the same configuration built on a fresh object.
#include <algorithm>

#include "catalogue_devices.h"
#include "configuration_exports.h"
#include "configurator_library.h"
#include "device_points.h"

namespace {

using namespace zept_test;

Exports exports() { return exports_of_current("releases.zeptc"); }

// The first difference of two exports, for the failure message.
std::string first_difference(const Exports& want, const Exports& got) {
    for (size_t v = 0; v < want.records.size() && v < got.records.size(); ++v) {
        std::vector<std::pair<uint32_t, uint32_t>> missing;
        std::vector<std::pair<uint32_t, uint32_t>> extra;
        for (const auto& p : want.records[v]) {
            if (std::find(got.records[v].begin(), got.records[v].end(), p) == got.records[v].end())
                missing.push_back(p);
        }
        for (const auto& p : got.records[v]) {
            if (std::find(want.records[v].begin(), want.records[v].end(), p) ==
                want.records[v].end())
                extra.push_back(p);
        }
        if (missing.empty() && extra.empty()) continue;
        char text[96];
        std::snprintf(text, sizeof text, "record %zu: %zu missing, %zu extra, first ", v,
                      missing.size(), extra.size());
        const auto& p = extra.empty() ? missing[0] : extra[0];
        char pair[32];
        std::snprintf(pair, sizeof pair, "%08X=%08X", p.first, p.second);
        return std::string(text) + pair;
    }
    return want.files == got.files ? "" : "the files";
}

// The settings of every kind a point takes (a point refuses those it has none of): program trace
// with an instruction-pointer range and trigger, data trace with a range and trigger, status trace
// and, on generation 3, the exclusion of context-save-area accesses.
void give_settings(zctrl_opoint_et point) {
    Configurator& cl = lib();
    zeptcl_ptu_ctrl_st ptu{};
    ptu.pobptm = ZCTRL_POBPTM_FLOW;
    ptu.ar_ip[0] = range(ZCTRL_RANGE_IN, 0x80000000, 0x8000FFFF);
    ptu.tgact = ZCTRL_TGACT_TRACE_REC;
    ptu.ar_ip_tg = range(ZCTRL_RANGE_IN, 0x80001000, 0x80001000);
    cl.set_ptu_ctrl(point, &ptu);
    zeptcl_dtu_ctrl_st dtu = initial_dtu();
    cl.get_dtu_ctrl(point, &dtu);
    dtu.tq.obdtm = ZCTRL_OBDTM_A__W;
    dtu.tq.rqdop = ZCTRL_RQDOP_IN;
    dtu.tq.ar_data[0] = range(ZCTRL_RANGE_IN, 0x70000000, 0x7000FFFF);
    dtu.tq.ar_data[1] = range(ZCTRL_RANGE_OO, 0x70100000, 0x7010FFFF);
    dtu.trig.tgact = ZCTRL_TGACT_TRACE_REC;
    dtu.trig.ar = range(ZCTRL_RANGE_IN, 0x70000100, 0x70000100);
    cl.set_dtu_ctrl(point, &dtu);
    cl.set_dcu(point, ZCTRL_DIENC_ENABLED);
    const zctrl_addr_range_st exclude = range(ZCTRL_RANGE_OO, 0, 0);
    cl.set_dtu_exclude_csa(point, &exclude);
}

// The settings of a point as its getters read them; on generation 1 and 2 the exclusion getter
// refuses, which is read as well.
std::string settings_of(zctrl_opoint_et point) {
    Configurator& cl = lib();
    std::string text;
    zeptcl_ptu_ctrl_st ptu{};
    text += std::to_string(cl.get_ptu_ctrl(point, &ptu)) + " ";
    text.append(reinterpret_cast<const char*>(&ptu), sizeof ptu);
    zeptcl_dtu_ctrl_st dtu = initial_dtu();
    text += std::to_string(cl.get_dtu_ctrl(point, &dtu)) + " ";
    text.append(reinterpret_cast<const char*>(&dtu.tq), sizeof dtu.tq);
    zctrl_dienc_et dcu = ZCTRL_DIENC_COMPLEX;
    text += std::to_string(cl.get_dcu(point, &dcu)) + " " + std::to_string(dcu) + " ";
    zctrl_addr_range_st exclude{};
    text += std::to_string(cl.get_dtu_exclude_csa(point, &exclude)) + " " +
            std::to_string(exclude.ctrl);
    return text;
}

// Every point of every device, given every setting and released: the exports are those of the
// fresh configuration, and the point set up again reads as a point set up on a fresh one.
TEST(CatalogueReleases, AReleasedPointLeavesNothingOfItsOwn) {
    Configurator& cl = lib();
    size_t rows = 0;
    for (uint32_t id : catalogue_ids()) {
        init_device(id);
        const Exports fresh = exports();
        for (const zctrl_opoint_et point : points_of(id)) {
            SCOPED_TRACE(testing::Message() << std::hex << id << " point " << std::dec << point);
            init_device(id);
            ASSERT_ZEPT_OK(cl.setup_opoint(point));
            const std::string first_settings = settings_of(point);
            give_settings(point);
            ASSERT_ZEPT_OK(cl.release_opoint(point));
            const Exports released = exports();
            EXPECT_TRUE(released == fresh) << first_difference(fresh, released);
            ASSERT_ZEPT_OK(cl.setup_opoint(point));
            EXPECT_EQ(settings_of(point), first_settings) << "set up again";
            ++rows;
        }
    }
    EXPECT_GT(rows, 450u);
}

// Settings of every kind that are no point's: a circular buffer, time stamps, a trigger.
void configure_module() {
    Configurator& cl = lib();
    const zctrl_recbuf_ctrl_st buffer = {0, 16, 0, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_30, 0};
    ASSERT_ZEPT_OK(cl.set_recbuf(&buffer));
    ASSERT_ZEPT_OK(cl.set_mcx_time(ZCTRL_TIME_TICKS));
    ASSERT_ZEPT_OK(cl.set_tg(ZEPTCL_TGT_KRAB_SUS, nullptr, ZCTRL_TGACT_TRACE_REC));
}

// On every device: every point that takes a block set up in turn with every setting, then all of
// them released; a configuration built then (the first core, the SPB point and a bus point with
// every setting, and the module's settings) exports as the same configuration built after
// zeptcl_init.
TEST(CatalogueReleases, AConfigurationBuiltAfterReleasingEverythingIsAFreshOne) {
    Configurator& cl = lib();
    const auto build = [] {
        Configurator& l = lib();
        for (const zctrl_opoint_et point :
             {ZCTRL_OPOINT_CPU0, ZCTRL_OPOINT_SPB, ZCTRL_OPOINT_SRICPU1}) {
            if (l.setup_opoint(point) == ZEPTL_RET_SUCCESS) give_settings(point);
        }
        configure_module();
    };
    size_t devices = 0;
    for (uint32_t id : catalogue_ids()) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        init_device(id);
        build();
        const Exports fresh = exports();

        init_device(id);
        for (uint32_t p = 1; p < 256; ++p) {
            const zctrl_opoint_et point = as<zctrl_opoint_et>(p);
            if (cl.setup_opoint(point) == ZEPTL_RET_SUCCESS) give_settings(point);
        }
        ASSERT_FALSE(active_opoints().empty());
        for (const uint32_t p : active_opoints())
            ASSERT_ZEPT_OK(cl.release_opoint(as<zctrl_opoint_et>(p)));
        ASSERT_TRUE(active_opoints().empty());
        build();
        const Exports rebuilt = exports();
        EXPECT_TRUE(rebuilt == fresh) << first_difference(fresh, rebuilt);
        ++devices;
    }
    EXPECT_GE(devices, 25u);
}

// A mini module has one observation block: with a point set up, every other point is refused as
// one whose blocks are busy (or as one no block of the device observes, or of a core it lacks),
// and the first point keeps the block and its settings.
TEST(CatalogueReleases, AMiniModuleKeepsItsFirstPoint) {
    Configurator& cl = lib();
    size_t rows = 0;
    for (uint32_t id : catalogue_ids()) {
        init_device(id);
        if (!zept::record_module_profile(module_record(current_record())).mini) continue;
        const std::vector<zctrl_opoint_et> points = points_of(id);
        ASSERT_FALSE(points.empty());
        for (const zctrl_opoint_et first : points) {
            init_device(id);
            ASSERT_ZEPT_OK(cl.setup_opoint(first));
            give_settings(first);
            const zeptl_zeptc_st before = settled_record();
            const std::string settings = settings_of(first);
            for (uint32_t p = 1; p < 256; ++p) {
                const zctrl_opoint_et second = as<zctrl_opoint_et>(p);
                if (second == first) continue;
                SCOPED_TRACE(testing::Message()
                             << std::hex << id << std::dec << " " << first << " then " << second);
                const zeptl_return_et rc = cl.setup_opoint(second);
                const bool observable =
                    std::find(points.begin(), points.end(), second) != points.end();
                EXPECT_EQ(rc, ZEPTL_RET_FUNCTION_FAILED);
                if (observable) {
                    EXPECT_EQ(error_text(), expected_text_no_free_block);
                } else {
                    EXPECT_TRUE(error_text() == expected_text_no_block_for_point ||
                                error_text() == expected_text_no_such_core)
                        << error_text();
                }
                ++rows;
            }
            EXPECT_EQ(active_opoints(), std::vector<uint32_t>{static_cast<uint32_t>(first)});
            EXPECT_EQ(pairs_of(current_record()), pairs_of(before));
            EXPECT_EQ(settings_of(first), settings);
            ASSERT_ZEPT_OK(cl.release_opoint(first));
        }
    }
    EXPECT_GT(rows, 5000u);
}

}  // namespace
