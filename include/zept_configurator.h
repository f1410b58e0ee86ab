// C interface of zept_configurator: builds and edits the trace-module configuration of one device
// and hands it out as configuration records or .zeptc files. Plain C, usable from C11 and C++; the
// records it exchanges (configuration record, control records) are in zept_types.h.
//
// All library state is process-wide; no function is reentrant. Every pointer the library returns
// points into storage the library owns: the caller never frees it, and it stays valid until the
// next call that rewrites it.
#ifndef ZEPT_CONFIGURATOR_H
#define ZEPT_CONFIGURATOR_H

#include "zept_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Version handshake. Returns ZEPTL_RET_SUCCESS (and clears the error text) when the low 8 bits of
// version_major equal the library's major version (ZEPTCLIB_VERSION_MAJOR); otherwise
// ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED with an error text. Creates nothing; no other function
// requires it to have been called.
ZEPT_API zeptl_return_et zeptcl_lib_init(unsigned int version_major);

// Returns the library's version record (static, never null, owned by the library).
ZEPT_API const zeptl_version_st* zeptcl_lib_version(void);

// Returns the last-error text as the last function that sets it left it: null after a success,
// else a static text owned by the library.
ZEPT_API const char* zeptcl_get_error(void);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // ZEPT_CONFIGURATOR_H
