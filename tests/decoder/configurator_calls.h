// The few functions of zept_configurator the decoder's tests call, the shared object loaded by its
// path as a caller loads it (its own state beside the decoder's).
#pragma once

#include <dlfcn.h>

#include <type_traits>

#include "zept_configurator.h"

namespace zept_dl_test {

// The functions of zept_configurator these tests call.
struct ConfiguratorLib {
    void* handle = nullptr;
    decltype(&::zeptcl_init) init = nullptr;
    decltype(&::zeptcl_setup_opoint) setup_opoint = nullptr;
    decltype(&::zeptcl_get_zeptconfig) get_zeptconfig = nullptr;
    decltype(&::zeptcl_save_zeptc_file) save_zeptc_file = nullptr;
    decltype(&::zeptcl_get_recbuf) get_recbuf = nullptr;
    decltype(&::zeptcl_set_recbuf) set_recbuf = nullptr;
    decltype(&::zeptcl_set_mcx_time) set_mcx_time = nullptr;
    decltype(&::zeptcl_set_tg) set_tg = nullptr;
};

inline ConfiguratorLib& configurator() {
    static ConfiguratorLib c = [] {
        ConfiguratorLib l;
        l.handle = dlopen(ZEPT_CONFIGURATOR_LIB, RTLD_NOW | RTLD_LOCAL);
        if (l.handle == nullptr) return l;
        auto bind = [&l](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(l.handle, name));
        };
        bind(l.init, "zeptcl_init");
        bind(l.setup_opoint, "zeptcl_setup_opoint");
        bind(l.get_zeptconfig, "zeptcl_get_zeptconfig");
        bind(l.save_zeptc_file, "zeptcl_save_zeptc_file");
        bind(l.get_recbuf, "zeptcl_get_recbuf");
        bind(l.set_recbuf, "zeptcl_set_recbuf");
        bind(l.set_mcx_time, "zeptcl_set_mcx_time");
        bind(l.set_tg, "zeptcl_set_tg");
        return l;
    }();
    return c;
}

}  // namespace zept_dl_test
