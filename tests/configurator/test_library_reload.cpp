// zept_configurator loaded and unloaded repeatedly, as the Python binding does whenever its last
// object bound to the library goes away: each load starts without a current object, and an
// unload releases what the library held (the sanitizer build reports any leak at exit).
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "zept_configurator.h"

namespace {

TEST(ConfiguratorReload, EachLoadStartsAfreshAndUnloadReleasesTheObject) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        void* lib = dlopen(ZEPT_CONFIGURATOR_LIB, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        auto init = reinterpret_cast<decltype(&zeptcl_init)>(dlsym(lib, "zeptcl_init"));
        auto get_zeptconfig =
            reinterpret_cast<decltype(&zeptcl_get_zeptconfig)>(dlsym(lib, "zeptcl_get_zeptconfig"));
        auto get_error =
            reinterpret_cast<decltype(&zeptcl_get_error)>(dlsym(lib, "zeptcl_get_error"));
        auto setup =
            reinterpret_cast<decltype(&zeptcl_setup_opoint)>(dlsym(lib, "zeptcl_setup_opoint"));
        ASSERT_TRUE(init && get_zeptconfig && get_error && setup);

        const zeptl_zeptc_st* record = nullptr;
        EXPECT_EQ(get_error(), nullptr) << "no error text at load";
        EXPECT_EQ(get_zeptconfig(ZEPTL_CRSV_HOT, &record, nullptr), ZEPTL_RET_FUNCTION_USED_WRONGLY)
            << "no object at load";
        ASSERT_EQ(init(round % 2 == 0 ? 0x001E9083u : 0x0021E083u), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(setup(ZCTRL_OPOINT_CPU0), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(get_zeptconfig(ZEPTL_CRSV_HOT, &record, nullptr), ZEPTL_RET_SUCCESS);
        EXPECT_EQ(dlclose(lib), 0);
    }
}

}  // namespace
