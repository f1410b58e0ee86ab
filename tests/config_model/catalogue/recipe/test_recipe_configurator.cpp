// zept_configurator built over the recipe's copy of the catalogue (recipe_rows.txt), through its
// exports: the made-up devices, and the step with a main record of its own, trace the cores they
// have and refuse every form of a core they lack, as the catalogue's devices do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "tests/configurator/configurator_library.h"
#include "tests/configurator/device_points.h"

namespace {

using namespace zept_test;

// The ids of the recipe's rows that a caller chooses a device by.
constexpr uint32_t recipe_ids[] = {
    0x201E9083,  // a step of the QV1Fx whose main record has two cores
    0x0E03D083,  // generation 3, two cores, two blocks
    0x0E03C083,  // generation 3, five cores, six blocks
    0x0E02C083,  // generation 2 full module, four cores, three blocks
    0x0E02B083,  // generation-2 mini module, two cores
};

// The record of the module that the configurator makes for the id: the main record, or the mini
// record of a device whose only module is its mini module.
const zept::DeviceDescriptor& configured_module(uint32_t id) {
    const zept::DeviceDescriptor* main = zept::find_device_descriptor(id);
    if (zept::trace_module_kind(id, 0) != zept::TraceModuleKind::none &&
        !zept::trace_module_profile(zept::trace_module_kind(id, 0)).mini)
        return *main;
    return *zept::find_mini_device_descriptor(id);
}

TEST(RecipeConfigurator, AMadeUpDeviceTracesItsCoresAndRefusesTheOthers) {
    Configurator& cl = lib();
    size_t lacking = 0;
    for (const uint32_t id : recipe_ids) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        const zept::DeviceDescriptor& module = configured_module(id);
        ASSERT_EQ(module.device_type, id & zept::device_id_mask) << "a row of the recipe";
        ASSERT_LT(module.num_cpus, zept::device_max_cpus) << "the device lacks a core";
        const uint32_t own = std::min<uint32_t>(module.num_cpus, module.num_cpu_blocks);
        for (uint32_t n = 0; n < own; ++n) {
            init_device(id);
            EXPECT_ZEPT_OK(cl.setup_opoint(static_cast<zctrl_opoint_et>(ZCTRL_OPOINT_CPU0 + n)));
            EXPECT_EQ(active_opoints(), std::vector<uint32_t>{ZCTRL_OPOINT_CPU0 + n});
        }
        lacking += expect_each_point_of_a_fresh_configuration(id, module.num_cpus);
    }
    // Three forms of each core lacking: 4 + 4 + 1 + 2 + 4 cores.
    EXPECT_EQ(lacking, 3u * 15u);
}

}  // namespace
