// The same settings give the same configuration whatever the order of the calls that made them,
// through zept_configurator on every device: the FIFO that suspends the device when full and the
// program trace of the CPU blocks, and which observation points fit beside each other.
#include <algorithm>
#include <functional>

#include "catalogue_devices.h"
#include "configurator_library.h"
#include "device_points.h"

namespace {

using namespace zept_test;

// Everything the exports give of the current configuration: the records of every variant, the
// clean-up record and the file saved of every variant.
struct Exports {
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> records;
    std::vector<std::vector<std::string>> files;
    bool operator==(const Exports& o) const { return records == o.records && files == o.files; }
};

Exports exports() {
    Exports e;
    const std::string file = scratch_dir() + "/call_order.zeptc";
    for (const zeptl_crsv_et variant : {ZEPTL_CRSV_HOT, ZEPTL_CRSV_HAR, ZEPTL_CRSV_NO_START,
                                        ZEPTL_CRSV_NO_FRILLS, ZEPTL_CRSV_DAPEK2G}) {
        e.records.push_back(pairs_of(settled_record(variant)));
        EXPECT_ZEPT_OK(lib().save_zeptc_file(variant, file.c_str()));
        e.files.push_back(read_lines(file));
    }
    const zeptl_zeptc_st* record = nullptr;
    const zeptl_zeptc_st* cleanup = nullptr;
    EXPECT_ZEPT_OK(lib().get_zeptconfig(ZEPTL_CRSV_HOT, &record, &cleanup));
    if (cleanup != nullptr) e.records.push_back(pairs_of(*cleanup));
    return e;
}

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

// The points a fresh configuration of the current device sets up, each alone.
std::vector<zctrl_opoint_et> points_of(uint32_t id) {
    std::vector<zctrl_opoint_et> points;
    for (uint32_t p = 1; p < 256; ++p) {
        init_device(id);
        if (lib().setup_opoint(as<zctrl_opoint_et>(p)) == ZEPTL_RET_SUCCESS)
            points.push_back(as<zctrl_opoint_et>(p));
    }
    return points;
}

// Settings of a point: data trace with a range, status trace and, on a CPU point, program trace.
void give_settings(zctrl_opoint_et point) {
    zeptcl_dtu_ctrl_st dtu = initial_dtu();
    lib().get_dtu_ctrl(point, &dtu);
    dtu.tq.obdtm = ZCTRL_OBDTM_A__W;
    dtu.tq.rqdop = ZCTRL_RQDOP_IN;
    dtu.tq.ar_data[0] =
        range(ZCTRL_RANGE_IN, 0x70000000 + point * 0x100, 0x700000FF + point * 0x100);
    lib().set_dtu_ctrl(point, &dtu);
    lib().set_dcu(point, ZCTRL_DIENC_ENABLED);
    if (is_cpu_point(point)) trace_programs({point}, ZCTRL_POBPTM_FLOW);
}

// The settings of a point as its getters read them.
std::string settings_of(zctrl_opoint_et point) {
    std::string text;
    zeptcl_dtu_ctrl_st dtu = initial_dtu();
    text += std::to_string(lib().get_dtu_ctrl(point, &dtu)) + " ";
    text.append(reinterpret_cast<const char*>(&dtu.tq), sizeof dtu.tq);
    zctrl_dienc_et dcu = ZCTRL_DIENC_COMPLEX;
    text += std::to_string(lib().get_dcu(point, &dcu)) + " " + std::to_string(dcu) + " ";
    if (is_cpu_point(point)) text += getters_of({point});
    return text;
}

// Sets up the points in their order, each given settings; true when each was set up. A point
// refused leaves the configuration as it was, and the points set up keep their settings when a
// later point moves them to another block.
bool set_up_in_order(uint32_t id, const std::vector<zctrl_opoint_et>& points) {
    init_device(id);
    bool all = true;
    std::vector<std::pair<zctrl_opoint_et, std::string>> set_up;
    for (const zctrl_opoint_et p : points) {
        const zeptl_zeptc_st before = current_record();
        const zeptl_return_et rc = lib().setup_opoint(p);
        if (rc == ZEPTL_RET_SUCCESS) {
            give_settings(p);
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

// Sets up the points in every order: true when the points fit together in every order, false when
// they fit in none. A failure names the first order that differs from the first one.
void expect_the_same_in_every_order(uint32_t id, std::vector<zctrl_opoint_et> set, size_t& rows) {
    std::sort(set.begin(), set.end());
    const bool first = set_up_in_order(id, set);
    while (std::next_permutation(set.begin(), set.end())) {
        std::string text;
        for (const zctrl_opoint_et p : set) text += std::to_string(p) + " ";
        EXPECT_EQ(set_up_in_order(id, set), first) << std::hex << id << std::dec << ": " << text;
        ++rows;
    }
}

// Three points that still fit in some orders only: on the full modules of generation 2 the
// trigger-bus point 20 and two of SPU0 (160), OLDA (191) and LMU0 (250), which fit only with the
// trigger bus on CPU observation block 1. Set up first, the trigger bus takes bus observation
// block 0, and no point moves between a bus block and a CPU block (the two kinds keep different
// settings).
bool fits_in_some_orders_only(uint32_t id, const std::vector<zctrl_opoint_et>& set) {
    init_device(id);
    if (zept::record_module_profile(module_record(current_record())).zept_version != 0x410 ||
        set.size() != 3 || std::find(set.begin(), set.end(), ZCTRL_OPOINT_OTGB) == set.end())
        return false;
    return std::count_if(set.begin(), set.end(), [](zctrl_opoint_et p) {
               return p == ZCTRL_OPOINT_SPU0 || p == ZCTRL_OPOINT_OLDA || p == ZCTRL_OPOINT_LMU0;
           }) == 2;
}

// On every device, every pair and every three of the points it observes: points that fit together
// in one order fit in every order.
TEST(CallOrder, PointsThatFitTogetherFitInEveryOrder) {
    size_t rows = 0;
    for (const uint32_t id : catalogue_ids()) {
        const std::vector<zctrl_opoint_et> points = points_of(id);
        for (size_t i = 0; i < points.size(); ++i) {
            for (size_t j = i + 1; j < points.size(); ++j) {
                expect_the_same_in_every_order(id, {points[i], points[j]}, rows);
                for (size_t k = j + 1; k < points.size(); ++k) {
                    const std::vector<zctrl_opoint_et> set = {points[i], points[j], points[k]};
                    if (!fits_in_some_orders_only(id, set))
                        expect_the_same_in_every_order(id, set, rows);
                }
            }
        }
    }
    EXPECT_GT(rows, 10000u);
}

}  // namespace
