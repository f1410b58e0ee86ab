#include "obx_library.h"

#include <dlfcn.h>

namespace zept::recorder {

namespace {

void* g_library = nullptr;
const ObxApiTable* g_table = nullptr;

}  // namespace

bool load_obx_api() {
    release_obx_api();
    // By bare name: the dynamic loader finds the client library on the library path (or the one
    // already in the process).
    g_library = dlopen(obx_api_library_name, RTLD_NOW | RTLD_LOCAL);
    if (g_library == nullptr) return false;
    auto load = reinterpret_cast<ObxApiLoadFn>(dlsym(g_library, obx_api_entry_name));
    uint32_t error = 0;
    const ObxApiTable* table = load != nullptr ? load(obx_api_interface_version, &error) : nullptr;
    if (error != 0 || table == nullptr) {
        release_obx_api();
        return false;
    }
    g_table = table;
    return true;
}

void release_obx_api() {
    g_table = nullptr;
    if (g_library != nullptr) dlclose(g_library);
    g_library = nullptr;
}

const ObxApiTable* obx_api() { return g_table; }

uint32_t obx_api_version() {
    return g_table != nullptr ? (uint32_t{g_table->version_major} << 8) | g_table->version_minor
                              : 0;
}

}  // namespace zept::recorder
