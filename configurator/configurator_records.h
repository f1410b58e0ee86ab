// Version handshake, choice of device, configuration records and .zeptc files of zept_configurator.
// Each function here is the body of the C export of the same name (zeptcl_ prefix) and follows that
// export's contract in zept_configurator.h: it returns a zeptl_return_et and sets the last-error
// text (null on success, a static text on failure).
#pragma once

#include <cstdint>

#include "zept_types.h"

namespace zept::configurator {

// The library's version record (major 3, minor 2, build 0); static, never null.
const zeptl_version_st* lib_version();

// Succeeds when the low 8 bits of version_major equal the major version; else
// ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED.
zeptl_return_et lib_init(unsigned int version_major);

// Frees the current object and makes a new one for the device (JTAG id or generic family id).
// ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED for the A-step id or a device no class serves; no object is
// current afterwards then.
zeptl_return_et init(uint32_t device_type);

// Stores null in *zeptc (when zeptc is not null), then exports the configuration for the variant
// and, when zeptc_cleanup is not null, the clean-up record; both point into library storage.
// zeptc must not be null (refused).
zeptl_return_et get_zeptconfig(uint32_t crsv, const zeptl_zeptc_st** zeptc,
                               const zeptl_zeptc_st** zeptc_cleanup);

// Replaces the current object by one built from the record. A null record, or one whose pairs lie
// outside it, is refused before the current object is touched.
zeptl_return_et set_zeptconfig(const zeptl_zeptc_st* zeptc);

// Loads and applies a .zeptc file given by path (opened as given; a null path is refused).
zeptl_return_et load_zeptc_file(const char* path);

// Writes the current configuration for the variant as a .zeptc file at the path (created or
// truncated as given; a null path is refused). A failed write or close is reported.
zeptl_return_et save_zeptc_file(uint32_t crsv, const char* path);

}  // namespace zept::configurator
