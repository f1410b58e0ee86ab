// The observation points of one device through zept_configurator: which it sets up on a fresh
// configuration, and the texts with which it refuses the others. Shared by the tests over the
// shipped catalogue and over the recipe's copy of it.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "configurator_library.h"

namespace zept_test {

inline constexpr const char* expected_text_no_free_block =
    "No unused observation block available for this opoint";
inline constexpr const char* expected_text_no_such_core = "This device has no such core";
inline constexpr const char* expected_text_no_block_for_point =
    "This device has no observation block for this opoint";

// The core (0 to 5) of a point that is a core's program, bus or instruction-memory form (192 + n,
// 208 + n, 224 + n); 6 for every other point.
inline uint32_t core_of_point(uint32_t point) {
    for (const uint32_t first :
         {0u + ZCTRL_OPOINT_CPU0, 0u + ZCTRL_OPOINT_SRICPU0, 0u + ZCTRL_OPOINT_IIMCPU0}) {
        if (point >= first && point < first + 6) return point - first;
    }
    return 6;
}

// The register pairs of a configuration record.
inline std::vector<std::pair<uint32_t, uint32_t>> record_pairs_of(const zeptl_zeptc_st& record) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t i = 0; i < record.num_reg; ++i)
        pairs.emplace_back(record.reg_data[i], record.reg_data[record.vsi + i]);
    return pairs;
}

// Sets up every point 0 to 255 alone on a fresh configuration of `id`, a device with `cores`
// cores, and checks the answer. A form of a core at or above `cores` is refused as a core the
// device lacks and changes nothing (the record and the active points are those of the fresh
// configuration). Every other refusal, all blocks being free, says that no block of the device
// observes the point. A point set up is listed. Then the device's own cores are set up, as many
// as take a block, and every form of a core it lacks is refused again, changing nothing. Returns
// the number of points refused as a core the device lacks.
inline size_t expect_each_point_of_a_fresh_configuration(uint32_t id, uint32_t cores) {
    Configurator& cl = lib();
    init_device(id);
    const zeptl_zeptc_st fresh = settled_record();
    size_t lacking = 0;
    for (uint32_t point = 1; point < 256; ++point) {
        SCOPED_TRACE(testing::Message() << std::hex << id << " point " << std::dec << point);
        init_device(id);
        const zeptl_return_et rc = cl.setup_opoint(static_cast<zctrl_opoint_et>(point));
        const uint32_t core = core_of_point(point);
        if (core < 6 && core >= cores) {
            EXPECT_EQ(rc, ZEPTL_RET_FUNCTION_FAILED);
            EXPECT_EQ(error_text(), expected_text_no_such_core);
            EXPECT_EQ(active_opoints(), std::vector<uint32_t>{});
            EXPECT_EQ(record_pairs_of(settled_record()), record_pairs_of(fresh))
                << "a refused call changes nothing";
            ++lacking;
        } else if (rc != ZEPTL_RET_SUCCESS) {
            EXPECT_EQ(rc, ZEPTL_RET_FUNCTION_FAILED);
            EXPECT_EQ(error_text(), expected_text_no_block_for_point);
        } else {
            const std::vector<uint32_t> active = active_opoints();
            EXPECT_NE(std::find(active.begin(), active.end(), point), active.end());
        }
    }

    init_device(id);
    for (uint32_t n = 0; n < cores; ++n) cl.setup_opoint(static_cast<zctrl_opoint_et>(192 + n));
    const std::vector<uint32_t> active = active_opoints();
    const zeptl_zeptc_st configured = settled_record();
    for (uint32_t point = 192; point < 230; ++point) {
        const uint32_t core = core_of_point(point);
        if (core == 6 || core < cores) continue;
        SCOPED_TRACE(testing::Message()
                     << std::hex << id << " beside its cores, point " << std::dec << point);
        EXPECT_ZEPT_FAIL(cl.setup_opoint(static_cast<zctrl_opoint_et>(point)),
                         ZEPTL_RET_FUNCTION_FAILED, expected_text_no_such_core);
        EXPECT_EQ(active_opoints(), active);
        EXPECT_EQ(record_pairs_of(current_record()), record_pairs_of(configured));
    }
    return lacking;
}

// The points a fresh configuration of the device sets up, each alone.
inline std::vector<zctrl_opoint_et> points_of(uint32_t id) {
    std::vector<zctrl_opoint_et> points;
    for (uint32_t p = 1; p < 256; ++p) {
        init_device(id);
        if (lib().setup_opoint(as<zctrl_opoint_et>(p)) == ZEPTL_RET_SUCCESS)
            points.push_back(as<zctrl_opoint_et>(p));
    }
    return points;
}

}  // namespace zept_test
