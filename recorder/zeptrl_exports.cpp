// C exports of zept_recorder_obx.
#include "zept_recorder_obx.h"

namespace {

// The library's version.
constexpr zeptl_version_st g_recorder_version = {3, 0, 0};

// The last-error text: null after a success, else a static text.
const char* g_last_error = nullptr;

}  // namespace

extern "C" {

const zeptl_version_st* zeptrl_lib_version(void) { return &g_recorder_version; }

const char* zeptrl_get_error(void) { return g_last_error; }

}  // extern "C"
