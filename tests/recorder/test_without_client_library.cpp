// The recorder in a process where no access-server client library can be found (run without the
// simulated server and without a library path).
#include "recorder_library.h"

namespace zept_test {
namespace {

TEST(WithoutClientLibrary, StartFailsAndNothingReachesADevice) {
    Recorder r = load_recorder();
    ASSERT_NE(r.handle, nullptr) << dlerror();
    // RTLD_NOLOAD only looks the client library up without loading it, so a null result confirms
    // the process really runs without it.
    ASSERT_EQ(dlopen("libobx_api.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(r.lib_init(3), 16);
    EXPECT_STREQ(r.get_error(), "Could not load the OBX API library");
    // A second init is refused even though the first one failed, and the error text changes with
    // it.
    EXPECT_EQ(r.lib_init(3), ZEPTL_RET_FUNCTION_USED_WRONGLY);
    EXPECT_STREQ(r.get_error(), "Call zeptrl_lib_init() only once");

    mcd_core_con_info_st record{};
    EXPECT_EQ(r.connect_device(nullptr, &record), 0x300);
    EXPECT_STREQ(r.get_error(), "Could not load the OBX API library");
    // Count starts at 7 so that the check below shows the query writes zero rather than leaving
    // the value untouched.
    uint32_t count = 7;
    EXPECT_EQ(r.qry_devices(nullptr, 1, &count, &record), 0x300);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(r.device_connected(nullptr), nullptr);

    uint32_t value = 0;
    uint8_t data[4] = {};
    uint32_t ok = 0;
    uint16_t n = 0;
    uint32_t addr = 0;
    // Each device access is tried with no device connected, and every one must be refused in the
    // same way.
    const zeptl_return_et results[] = {r.read(0, &value),
                                       r.write(0, 0),
                                       r.read_block(0, data, 4, &ok),
                                       r.write_block(0, data, 4, &ok),
                                       r.read_list(&addr, &value, 1, &n),
                                       r.write_list(&addr, &value, 1, &n),
                                       r.reset_device(0)};
    for (zeptl_return_et rc : results) EXPECT_EQ(rc, ZEPTL_RET_FUNCTION_USED_WRONGLY);
    EXPECT_STREQ(r.get_error(), expected_text_no_device);
    // Disconnecting with nothing connected still succeeds.
    EXPECT_EQ(r.disconnect_device(), ZEPTL_RET_SUCCESS);
    // dlclose returns 0 once the recorder library is unloaded.
    EXPECT_EQ(dlclose(r.handle), 0);
}

}  // namespace
}  // namespace zept_test
