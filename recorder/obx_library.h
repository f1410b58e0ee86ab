// The loaded access-server client library: loading, the operation table and release.
#pragma once

#include "obx_api.h"

namespace zept::recorder {

// Loads the client library by its bare file name and takes its operation table from the entry
// point. Returns true with the table in place; false (library released again) when the library or
// its entry point is missing, the entry point reports an error or hands back no table.
bool load_obx_api();

// Releases the client library; the table is gone afterwards. Nothing happens when none is loaded.
void release_obx_api();

// The operation table of the loaded client library, null when none is loaded.
const ObxApiTable* obx_api();

// The loaded client library's version as major * 0x100 + minor (0x304 for 3.4); 0 when none.
uint32_t obx_api_version();

}  // namespace zept::recorder
