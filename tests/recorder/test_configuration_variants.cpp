// The configuration records that zeptrl_set_zeptconfig takes, over every device the configurator
// takes: the records of every variant the configurator exports, except ZEPTL_CRSV_NO_FRILLS (the
// configuration section of a trace file) on a full trace module of generations 1 and 2, which sets
// up no trace memory and is refused.

#include "tests/catalogue_ids.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "recording_helpers.h"

namespace zept_test {
namespace {

// Every id of the catalogue's keys and step rows that the configurator takes.
std::vector<uint32_t> configurator_ids() {
    std::vector<uint32_t> taken;
    for (uint32_t id : catalogue_key_ids(false)) {
        if (conf().init(id) == ZEPTL_RET_SUCCESS) taken.push_back(id);
    }
    return taken;
}

// Whether the configurator serves the id with a full trace module of generation 1 or 2.
bool full_module_of_generation_1_or_2(uint32_t id) {
    const zept::TraceModuleKind kind = zept::trace_module_kind(id, 0);
    return kind == zept::TraceModuleKind::k1g_full || kind == zept::TraceModuleKind::k2g_full;
}

TEST(ConfigurationVariants, NoFrillsRecordsOfFullModulesOfGenerations1And2AreRefused) {
    Recorder& r = rec();
    ASSERT_NE(r.handle, nullptr);
    size_t refused = 0;
    for (uint32_t id : configurator_ids()) {
        for (const zeptl_crsv_et variant : {ZEPTL_CRSV_HOT, ZEPTL_CRSV_HAR, ZEPTL_CRSV_NO_START,
                                            ZEPTL_CRSV_NO_FRILLS, ZEPTL_CRSV_DAPEK2G}) {
            SCOPED_TRACE(testing::Message() << std::hex << id << " variant " << variant);
            ASSERT_EQ(conf().init(id), ZEPTL_RET_SUCCESS);
            const Records records = exported_records(variant);
            if (variant == ZEPTL_CRSV_NO_FRILLS && full_module_of_generation_1_or_2(id)) {
                EXPECT_ZEPT(r.set_zeptconfig(&records.config, &records.cleanup),
                            ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                            "No EMEM configuration found in ZEPT configuration");
                ++refused;
            } else {
                EXPECT_ZEPT(r.set_zeptconfig(&records.config, &records.cleanup), ZEPTL_RET_SUCCESS,
                            "(null)");
            }
        }
    }
    EXPECT_GT(refused, 0u);
}

}  // namespace
}  // namespace zept_test
