// The same settings give the same configuration whatever the order of the calls that made them,
// through zept_configurator on every device: the FIFO that suspends the device when full and the
// program trace of the CPU blocks, and which observation points fit beside each other.
#include <algorithm>
#include <functional>

#include "catalogue_devices.h"
#include "configuration_exports.h"
#include "configurator_library.h"
#include "device_points.h"

namespace {

using namespace zept_test;

Exports exports() { return exports_of_current("call_order.zeptc"); }

// The first pair of the HOT record that one export has and the other lacks, for failure messages.
std::string first_difference(const Exports& want, const Exports& got) {
    if (want.records.empty() || got.records.empty()) return "no record";
    for (const auto& [records, other, sign] :
         {std::tuple(&want.records[0], &got.records[0], "-"),
          std::tuple(&got.records[0], &want.records[0], "+")}) {
        for (const auto& p : *records) {
            if (std::find(other->begin(), other->end(), p) != other->end()) continue;
            char text[40];
            std::snprintf(text, sizeof text, "%s%08X=%08X", sign, p.first, p.second);
            return text;
        }
    }
    return want.files == got.files ? "another variant" : "the files";
}

const zctrl_recbuf_ctrl_st suspending_fifo = {0, 16, 0, ZCTRL_RECBUF_FIFO_IFSD, 100, 2};
const zctrl_recbuf_ctrl_st circular_buffer = {0, 16, 0, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_30, 0};

// The full modules of generations 1 and 2 that have the FIFO which suspends the device.
std::vector<uint32_t> suspending_fifo_ids() {
    std::vector<uint32_t> ids;
    for (const uint32_t id : catalogue_ids()) {
        init_device(id);
        const zept::TraceModuleProfile& profile =
            zept::record_module_profile(module_record(current_record()));
        if (profile.mini || (profile.zept_version != 0x310 && profile.zept_version != 0x410))
            continue;
        if (lib().set_recbuf(&suspending_fifo) == ZEPTL_RET_SUCCESS) ids.push_back(id);
    }
    return ids;
}

// The CPU points a device sets up together: each core, as many as take a block, and with them the
// trigger-bus point where it finds a block.
std::vector<zctrl_opoint_et> cpu_points_of(uint32_t id) {
    init_device(id);
    std::vector<zctrl_opoint_et> points;
    for (uint32_t core = 0; core < 6; ++core) {
        const zctrl_opoint_et point = as<zctrl_opoint_et>(ZCTRL_OPOINT_CPU0 + core);
        if (lib().setup_opoint(point) == ZEPTL_RET_SUCCESS) points.push_back(point);
    }
    return points;
}

zeptcl_ptu_ctrl_st program_trace(uint32_t mode) {
    zeptcl_ptu_ctrl_st ptu{};
    ptu.pobptm = mode;
    ptu.ar_ip[0] = range(ZCTRL_RANGE_IN, 0x80000000, 0x8000FFFF);
    ptu.tgact = ZCTRL_TGACT_WATCHPOINT;
    ptu.ar_ip_tg = range(ZCTRL_RANGE_IN, 0x80001000, 0x80001000);
    return ptu;
}

// One way of reaching a configuration: the steps in their order.
struct Road {
    const char* name;
    std::vector<std::function<void(const std::vector<zctrl_opoint_et>&)>> steps;
};

// The points that trace a program: those of the cores.
bool is_cpu_point(zctrl_opoint_et p) {
    return p >= ZCTRL_OPOINT_CPU0 && p <= ZCTRL_OPOINT_CPU0 + 15;
}

void set_buffer(const zctrl_recbuf_ctrl_st& buffer) { ASSERT_ZEPT_OK(lib().set_recbuf(&buffer)); }
void set_up(const std::vector<zctrl_opoint_et>& points) {
    for (const zctrl_opoint_et p : points) ASSERT_ZEPT_OK(lib().setup_opoint(p));
}
void trace_programs(const std::vector<zctrl_opoint_et>& points, uint32_t mode) {
    const zeptcl_ptu_ctrl_st ptu = program_trace(mode);
    for (const zctrl_opoint_et p : points) {
        if (is_cpu_point(p)) ASSERT_ZEPT_OK(lib().set_ptu_ctrl(p, &ptu));
    }
}

// The getters of the buffer and of each point's program trace, as text.
std::string getters_of(const std::vector<zctrl_opoint_et>& points) {
    std::string text;
    zctrl_recbuf_ctrl_st buffer{};
    EXPECT_ZEPT_OK(lib().get_recbuf(&buffer));
    text += text_of(buffer);
    for (const zctrl_opoint_et p : points) {
        if (!is_cpu_point(p)) continue;
        zeptcl_ptu_ctrl_st ptu{};
        EXPECT_ZEPT_OK(lib().get_ptu_ctrl(p, &ptu));
        text += " " + std::to_string(p) + ":";
        text.append(reinterpret_cast<const char*>(&ptu), sizeof ptu);
    }
    return text;
}

// On every full module of generation 1 and 2 with the FIFO that suspends the device: the points,
// their program trace and the buffer set in every order give the same getters and the same
// exports (every variant's record, the clean-up record, every variant's saved file). Going from
// that FIFO to a circular buffer gives what the circular buffer set first gives, and a point
// released under that FIFO leaves what a configuration that never had it holds.
TEST(CallOrder, TheFifoThatSuspendsTheDeviceAndTheProgramTraceInAnyOrder) {
    const auto buffer_first = [](const zctrl_recbuf_ctrl_st& buffer, uint32_t mode) {
        return Road{"buffer, points, program trace",
                    {[buffer](const auto&) { set_buffer(buffer); }, set_up,
                     [mode](const auto& p) { trace_programs(p, mode); }}};
    };
    const auto buffer_between = [](const zctrl_recbuf_ctrl_st& buffer, uint32_t mode) {
        return Road{"points, buffer, program trace",
                    {set_up, [buffer](const auto&) { set_buffer(buffer); },
                     [mode](const auto& p) { trace_programs(p, mode); }}};
    };
    const auto buffer_last = [](const zctrl_recbuf_ctrl_st& buffer, uint32_t mode) {
        return Road{"points, program trace, buffer",
                    {set_up, [mode](const auto& p) { trace_programs(p, mode); },
                     [buffer](const auto&) { set_buffer(buffer); }}};
    };
    const auto buffer_changed = [](const zctrl_recbuf_ctrl_st& buffer, uint32_t mode) {
        const zctrl_recbuf_ctrl_st other =
            buffer.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFSD ? circular_buffer : suspending_fifo;
        return Road{"other buffer, points, program trace, buffer",
                    {[other](const auto&) { set_buffer(other); }, set_up,
                     [mode](const auto& p) { trace_programs(p, mode); },
                     [buffer](const auto&) { set_buffer(buffer); }}};
    };
    const auto points_only = [](const zctrl_recbuf_ctrl_st& buffer, uint32_t) {
        return Road{"buffer, points", {[buffer](const auto&) { set_buffer(buffer); }, set_up}};
    };
    const auto points_then_buffer = [](const zctrl_recbuf_ctrl_st& buffer, uint32_t) {
        return Road{"points, buffer", {set_up, [buffer](const auto&) { set_buffer(buffer); }}};
    };

    size_t rows = 0;
    const std::vector<uint32_t> ids = suspending_fifo_ids();
    for (const uint32_t id : ids) {
        const std::vector<zctrl_opoint_et> cores = cpu_points_of(id);
        ASSERT_FALSE(cores.empty()) << std::hex << id;
        const std::vector<std::vector<zctrl_opoint_et>> point_sets = {
            {cores.front()}, cores, {ZCTRL_OPOINT_OTGB, cores.front()}};
        for (const zctrl_recbuf_ctrl_st& buffer : {suspending_fifo, circular_buffer}) {
            for (const uint32_t mode :
                 {0u + ZCTRL_POBPTM_FLOW, 0u + ZCTRL_POBPTM_FUNC, 0u + ZCTRL_POBPTM_DISABLED}) {
                for (const std::vector<zctrl_opoint_et>& points : point_sets) {
                    const std::vector<std::vector<Road>> families = {
                        {buffer_first(buffer, mode), buffer_between(buffer, mode),
                         buffer_last(buffer, mode), buffer_changed(buffer, mode)},
                        {points_only(buffer, mode), points_then_buffer(buffer, mode)}};
                    for (const std::vector<Road>& roads : families) {
                        std::string first_getters;
                        Exports first;
                        for (const Road& road : roads) {
                            SCOPED_TRACE(testing::Message()
                                         << std::hex << id << std::dec << " mode "
                                         << buffer.zctrl_recbuf << " pobptm " << mode << " "
                                         << points.size() << " points, " << road.name);
                            init_device(id);
                            for (const auto& step : road.steps) step(points);
                            const std::string getters = getters_of(points);
                            const Exports got = exports();
                            if (&road == &roads.front()) {
                                first_getters = getters;
                                first = got;
                                continue;
                            }
                            EXPECT_EQ(getters, first_getters);
                            EXPECT_TRUE(got == first) << first_difference(first, got);
                            ++rows;
                        }
                    }
                }
            }
        }

        // A point released leaves the configuration of the buffer alone, whichever buffer was
        // set before or after it was set up.
        for (const zctrl_opoint_et point : cores) {
            for (const zctrl_recbuf_ctrl_st& buffer : {suspending_fifo, circular_buffer}) {
                for (const bool buffer_last : {false, true}) {
                    SCOPED_TRACE(testing::Message() << std::hex << id << std::dec << " released "
                                                    << point << " buffer " << buffer.zctrl_recbuf
                                                    << (buffer_last ? " set last" : " set first"));
                    init_device(id);
                    set_buffer(buffer);
                    const Exports fresh = exports();
                    if (buffer_last)
                        set_buffer(buffer.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFSD ? circular_buffer
                                                                                 : suspending_fifo);
                    ASSERT_ZEPT_OK(lib().setup_opoint(point));
                    trace_programs({point}, ZCTRL_POBPTM_FLOW);
                    if (buffer_last) set_buffer(buffer);
                    ASSERT_ZEPT_OK(lib().release_opoint(point));
                    const Exports released = exports();
                    EXPECT_TRUE(released == fresh) << first_difference(fresh, released);
                    ++rows;
                }
            }
        }
    }
    EXPECT_GE(ids.size(), 10u);
    EXPECT_GT(rows, 700u);
}

// The settings the points are given after each is set up: a point other than a core's may trace
// data over all of its addresses (which a bus block and a CPU block read alike) or within a range
// (which a bus block reads without a range qualification of its own, a CPU block with one).
enum class Settings { any_block, with_range };

// Settings of a point: data trace, status trace and, on a CPU point, program trace. A core's point
// traces data within a range in either case.
void give_settings(zctrl_opoint_et point, Settings settings) {
    zeptcl_dtu_ctrl_st dtu = initial_dtu();
    lib().get_dtu_ctrl(point, &dtu);
    dtu.tq.obdtm = ZCTRL_OBDTM_A__W;
    if (settings == Settings::with_range || is_cpu_point(point)) {
        dtu.tq.rqdop = ZCTRL_RQDOP_IN;
        dtu.tq.ar_data[0] =
            range(ZCTRL_RANGE_IN, 0x70000000 + point * 0x100, 0x700000FF + point * 0x100);
    }
    lib().set_dtu_ctrl(point, &dtu);
    lib().set_dcu(point, ZCTRL_DIENC_ENABLED);
    if (is_cpu_point(point)) trace_programs({point}, ZCTRL_POBPTM_FLOW);
}

// The settings of a point as its getters read them.
std::string settings_of(zctrl_opoint_et point) {
    std::string text;
    zeptcl_dtu_ctrl_st dtu = initial_dtu();
    text += std::to_string(lib().get_dtu_ctrl(point, &dtu)) + " ";
    text.append(reinterpret_cast<const char*>(&dtu), sizeof dtu);
    zctrl_dienc_et dcu = ZCTRL_DIENC_COMPLEX;
    text += std::to_string(lib().get_dcu(point, &dcu)) + " " + std::to_string(dcu) + " ";
    if (is_cpu_point(point)) text += getters_of({point});
    return text;
}

// Sets up the points in their order, each given settings, after the buffer when one is given;
// true when each was set up. A point refused leaves the configuration as it was, and the points
// set up keep their settings when a later point moves them to another block.
bool set_up_in_order(uint32_t id, const std::vector<zctrl_opoint_et>& points, Settings settings,
                     const zctrl_recbuf_ctrl_st* buffer = nullptr) {
    init_device(id);
    if (buffer != nullptr) set_buffer(*buffer);
    bool all = true;
    std::vector<std::pair<zctrl_opoint_et, std::string>> set_up;
    for (const zctrl_opoint_et p : points) {
        const zeptl_zeptc_st before = current_record();
        const zeptl_return_et rc = lib().setup_opoint(p);
        if (rc == ZEPTL_RET_SUCCESS) {
            give_settings(p, settings);
            set_up.emplace_back(p, settings_of(p));
            continue;
        }
        all = false;
        EXPECT_EQ(rc, ZEPTL_RET_FUNCTION_FAILED);
        EXPECT_EQ(error_text(), expected_text_no_free_block);
        EXPECT_EQ(pairs_of(current_record()), pairs_of(before))
            << "a refused point changes nothing";
    }
    for (const auto& [p, settings] : set_up) EXPECT_EQ(settings_of(p), settings) << "point " << p;
    return all;
}

// The full modules of generation 2 with bus observation, whose trigger-bus point 20 observes
// through bus observation block 0 or through CPU observation block 0 or 1 (SPU0 and OLDA fit
// together, on bus block 0 and CPU block 0).
bool is_gen2_full_module(uint32_t id) {
    init_device(id);
    const zept::TraceModuleProfile& profile =
        zept::record_module_profile(module_record(current_record()));
    return !profile.mini && profile.zept_version == 0x410 &&
           lib().setup_opoint(ZCTRL_OPOINT_SPU0) == ZEPTL_RET_SUCCESS &&
           lib().setup_opoint(ZCTRL_OPOINT_OLDA) == ZEPTL_RET_SUCCESS;
}

// The two of SPU0 (160), OLDA (191) and LMU0 (250) that, with the trigger-bus point 20, need bus
// observation block 0 and CPU observation block 0, the trigger bus then observing through CPU
// observation block 1.
const std::vector<std::pair<zctrl_opoint_et, zctrl_opoint_et>> beside_the_trigger_bus = {
    {ZCTRL_OPOINT_SPU0, ZCTRL_OPOINT_OLDA},
    {ZCTRL_OPOINT_SPU0, ZCTRL_OPOINT_LMU0},
    {ZCTRL_OPOINT_OLDA, ZCTRL_OPOINT_LMU0},
};

// Whether a generation-2 full module sets up the three points in this order only with the trigger
// bus's data range given up: set up first, point 20 takes bus observation block 0, where its
// range reads without a range qualification; on a CPU observation block the same range reads
// with one, so the trigger bus does not move there and the third point is refused.
bool needs_the_range_given_up(bool gen2_full, const std::vector<zctrl_opoint_et>& order,
                              Settings settings) {
    if (!gen2_full || settings != Settings::with_range || order.size() != 3 ||
        order[0] != ZCTRL_OPOINT_OTGB)
        return false;
    for (const auto& [a, b] : beside_the_trigger_bus) {
        if (std::find(order.begin(), order.end(), a) != order.end() &&
            std::find(order.begin(), order.end(), b) != order.end())
            return true;
    }
    return false;
}

// Sets up the points in every order: true when the points fit together in every order, false when
// they fit in none. A failure names the first order that differs from the first one.
void expect_the_same_in_every_order(uint32_t id, bool gen2_full, std::vector<zctrl_opoint_et> set,
                                    Settings settings, size_t& rows) {
    std::sort(set.begin(), set.end());
    bool first = true;
    bool have_first = false;
    do {
        std::string text;
        for (const zctrl_opoint_et p : set) text += std::to_string(p) + " ";
        const bool all = set_up_in_order(id, set, settings);
        if (needs_the_range_given_up(gen2_full, set, settings)) {
            EXPECT_FALSE(all) << std::hex << id << std::dec << ": " << text;
        } else if (!have_first) {
            first = all;
            have_first = true;
        } else {
            EXPECT_EQ(all, first) << std::hex << id << std::dec << ": " << text;
        }
        ++rows;
    } while (std::next_permutation(set.begin(), set.end()));
}

// On every device, every pair and every three of the points it observes: points that fit together
// in one order fit in every order.
TEST(CallOrder, PointsThatFitTogetherFitInEveryOrder) {
    size_t rows = 0;
    for (const uint32_t id : catalogue_ids()) {
        const std::vector<zctrl_opoint_et> points = points_of(id);
        const bool gen2_full = is_gen2_full_module(id);
        for (const Settings settings : {Settings::any_block, Settings::with_range}) {
            for (size_t i = 0; i < points.size(); ++i) {
                for (size_t j = i + 1; j < points.size(); ++j) {
                    expect_the_same_in_every_order(id, gen2_full, {points[i], points[j]}, settings,
                                                   rows);
                    for (size_t k = j + 1; k < points.size(); ++k) {
                        expect_the_same_in_every_order(
                            id, gen2_full, {points[i], points[j], points[k]}, settings, rows);
                    }
                }
            }
        }
    }
    EXPECT_GT(rows, 10000u);
}

// On the full modules of generation 2, the trigger-bus point 20 set up first, with settings that
// both kinds of block read alike, moves from bus observation block 0 to CPU observation block 1
// when the other two points need bus block 0 and CPU block 0: its getters read as before, and the
// exports are those of the order that puts every point on that block directly.
TEST(CallOrder, TriggerBusMovedToCpuBlockKeepsItsSettings) {
    size_t rows = 0;
    for (const uint32_t id : catalogue_ids()) {
        if (!is_gen2_full_module(id)) continue;
        // The buffer of a fresh configuration, and the FIFO that suspends the device, which the
        // program-trace event of each CPU block in use follows.
        init_device(id);
        const bool suspends = lib().set_recbuf(&suspending_fifo) == ZEPTL_RET_SUCCESS;
        for (const bool fifo : {false, true}) {
            if (fifo && !suspends) continue;
            for (const auto& [a, b] : beside_the_trigger_bus) {
                for (const auto& [second, third] : {std::pair(a, b), std::pair(b, a)}) {
                    ++rows;
                    SCOPED_TRACE(testing::Message()
                                 << std::hex << id << std::dec << " 20, " << second << ", " << third
                                 << (fifo ? " suspending FIFO" : ""));
                    // Straight onto its block: the third point on bus block 0, the second on CPU
                    // block 0, the trigger bus on CPU block 1.
                    const zctrl_recbuf_ctrl_st* buffer = fifo ? &suspending_fifo : nullptr;
                    ASSERT_TRUE(set_up_in_order(id, {third, second, ZCTRL_OPOINT_OTGB},
                                                Settings::any_block, buffer));
                    const std::string straight = settings_of(ZCTRL_OPOINT_OTGB);
                    const Exports want = exports();
                    const bool moved = set_up_in_order(id, {ZCTRL_OPOINT_OTGB, second, third},
                                                       Settings::any_block, buffer);
                    EXPECT_TRUE(moved) << "the third point refused";
                    if (!moved) continue;
                    EXPECT_EQ(settings_of(ZCTRL_OPOINT_OTGB), straight);
                    const Exports got = exports();
                    EXPECT_TRUE(got == want) << first_difference(want, got);
                }
            }
        }
    }
    EXPECT_GE(rows, 24u);
}

}  // namespace
