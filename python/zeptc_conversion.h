// Conversions between a configuration record of the libraries and the module's zeptl_zeptc.
#ifndef ZEPT_PY_ZEPTC_CONVERSION_H
#define ZEPT_PY_ZEPTC_CONVERSION_H

#include "text_config_types.h"
#include "zept_types.h"

namespace zept_py {

// Fills `zeptc` from `record`: the six header fields and all 3000 register words, whatever num_reg
// and vsi say, replacing what the object held. Bytes 1-3 and the reserved words are not carried.
void fill_zeptc(const ::zeptl_zeptc_st& record, zeptl_zeptc& zeptc);

// Packs `zeptc` into `record`: zero bytes, then the header fields and register word i from the
// object's word i for the words the object holds (at most 3000). num_reg and vsi pass unchanged.
void pack_zeptc(const zeptl_zeptc& zeptc, ::zeptl_zeptc_st& record);

}  // namespace zept_py

#endif  // ZEPT_PY_ZEPTC_CONVERSION_H
