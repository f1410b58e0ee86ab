// The catalogue's look-ups over rows that the README's recipe accepts (recipe_rows.txt, added to a
// copy of the shipped catalogue): a silicon step with a main record of its own is its own device
// wherever the catalogue answers for a device, and a generation-3 device with two CPU observation
// blocks observes its own cores.
#include <gtest/gtest.h>

#include <cstdint>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/k3g_opoint_table.h"
#include "config_model/catalogue/trace_module_kind.h"

namespace zept {
namespace {

constexpr uint32_t qv1fx_id = 0x001E9083;
constexpr uint32_t qv1fx_own_step_id = 0x201E9083;  // main record: 2 CPUs, XTM at 0x100000
constexpr uint32_t qv2fx_a_step_id = 0x10205083;    // a generation-1 family record, refused
constexpr uint32_t made_two_block_id = 0x0E03D083;
constexpr uint32_t qv3ax_id = 0x00219083;
constexpr uint32_t qv3gx_id = 0x00225083;

// The generation-1 facts that the continuous trace and the trigger-bus decoder take from the
// catalogue: the EMEM (the XTM as the access window reaches it) and the CPUs among the trigger-bus
// providers, each the main record's of the id.
TEST(RecipeCatalogue, AStepWithItsOwnRecordIsItsOwnDevice) {
    const uint32_t window = trace_module_profile(TraceModuleKind::k1g_full).trace_memory_window;
    struct Case {
        uint32_t id;
        uint32_t cpus;
        uint32_t emem;
    };
    const Case cases[] = {
        {qv1fx_id, 3, window + 0x200000},
        {qv1fx_id | 0x10000000u, 3, window + 0x200000},  // a step without records of its own
        {qv1fx_own_step_id, 2, window + 0x100000},
        {qv2fx_a_step_id, 0, emem_base_default},  // its chip is of generation 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        EXPECT_EQ(device_trigger_bus_providers(c.id), c.cpus);
        EXPECT_EQ(device_emem_base(c.id), c.emem);
    }
    EXPECT_EQ(find_device_descriptor(qv1fx_own_step_id)->num_cpus, 2u);
}

// The first row of sources names each block's core; a two-block device's blocks select through
// the last two columns.
TEST(RecipeCatalogue, ATwoBlockDeviceObservesItsOwnCores) {
    struct Case {
        uint32_t id;
        uint32_t first_column;
        uint32_t blocks;
    };
    const Case cases[] = {{made_two_block_id, 4, 2}, {qv3ax_id, 4, 2}, {qv3gx_id, 0, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        ASSERT_EQ(find_device_descriptor(c.id)->num_cpu_blocks, c.blocks);
        const uint32_t* table = k3g_opoint_table(c.id);
        for (uint32_t b = 0; b < c.blocks; ++b)
            EXPECT_EQ(table[c.first_column + b], 192 + b) << "block " << b;
    }
}

}  // namespace
}  // namespace zept
