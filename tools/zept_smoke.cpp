// Example program: loads the libraries the way a caller does, shakes hands with them and lists the
// device catalogue.
#include <dlfcn.h>

#include <cstdio>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/device_table.h"
#include "zept_types.h"

namespace {

using lib_init_fn = zeptl_return_et (*)(unsigned int);
using lib_version_fn = const zeptl_version_st* (*)();

// Loads one library by path, prints its version and the result of the version handshake.
// Returns false when the library or one of its functions cannot be found.
bool show_library(const char* path, const char* prefix, unsigned int major) {
    void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        std::printf("%s: cannot load: %s\n", path, dlerror());
        return false;
    }
    char name[64];
    std::snprintf(name, sizeof name, "%s_lib_version", prefix);
    auto version = reinterpret_cast<lib_version_fn>(dlsym(lib, name));
    std::snprintf(name, sizeof name, "%s_lib_init", prefix);
    auto init = reinterpret_cast<lib_init_fn>(dlsym(lib, name));
    bool ok = version != nullptr;
    if (ok) {
        const zeptl_version_st* v = version();
        std::printf("%-28s version %u.%u.%u", path, v->major, v->minor, v->build);
        if (init != nullptr)
            std::printf("  lib_init(%u) = 0x%X", major, static_cast<unsigned>(init(major)));
        std::printf("\n");
    }
    dlclose(lib);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const char* dir = argc > 1 ? argv[1] : ZEPT_LIB_DIR;
    char path[1024];
    bool ok = true;
    std::snprintf(path, sizeof path, "%s/libzept_decoder.so", dir);
    ok &= show_library(path, "zeptdl", ZEPTDLIB_VERSION_MAJOR);
    std::snprintf(path, sizeof path, "%s/libzept_configurator.so", dir);
    ok &= show_library(path, "zeptcl", ZEPTCLIB_VERSION_MAJOR);
    std::snprintf(path, sizeof path, "%s/libzept_recorder_obx.so", dir);
    ok &= show_library(path, "zeptrl", ZEPTRLIB_VERSION_MAJOR);

    std::printf("\n%-12s %-10s %4s %6s %8s %5s %10s\n", "device", "JTAG id", "gen", "module",
                "CPU blks", "KB", "zept_base");
    for (size_t i = 0; i < zept::device_table_count; ++i) {
        const zept::DeviceDescriptor& d = zept::device_table[i];
        std::printf("%-12s 0x%8.8X %4u %#6x %8u %5u 0x%8.8X\n", d.name, d.device_type, d.generation,
                    d.zept_version, d.num_cpu_blocks, d.trace_buf_kb, d.zept_base);
    }
    return ok ? 0 : 1;
}
