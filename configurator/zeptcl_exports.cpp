// C exports of zept_configurator.
#include "zept_configurator.h"

namespace {

// The library's version; its major number is the one zeptcl_lib_init accepts.
constexpr zeptl_version_st g_configurator_version = {3, 2, 0};

// The last-error text: null after a success, else a static text.
const char* g_last_error = nullptr;

}  // namespace

extern "C" {

zeptl_return_et zeptcl_lib_init(unsigned int version_major)
{
    if ((version_major & 0xFFu) != g_configurator_version.major) {
        g_last_error = "Requested lib version not supported by lib implementation";
        return ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED;
    }
    g_last_error = nullptr;
    return ZEPTL_RET_SUCCESS;
}

const zeptl_version_st* zeptcl_lib_version(void) { return &g_configurator_version; }

const char* zeptcl_get_error(void) { return g_last_error; }

}  // extern "C"
