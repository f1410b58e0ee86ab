// Conversions between the configurator's control records and the module's value types that hold
// lists in place of the C arrays. A conversion from a value type starts from a zero C record and
// takes at most as many list entries as the C array holds. A conversion into a value type returns
// the list records it replaced, which the caller lets go of as its last step, out of any library
// lock (letting go of them can run script code).
#ifndef ZEPT_PY_CONTROL_CONVERSION_H
#define ZEPT_PY_CONTROL_CONVERSION_H

#include "control_types.h"
#include "owned_records.h"
#include "trigger_bus_types.h"
#include "zept_types.h"

namespace zept_py {

// The qualification fields (the hidden bmsub, bmqual1 and bmqual2 included), exactly two ranges
// owned by the object in place of what ar_data held, and the whole trigger record.
[[nodiscard]] ReplacedRecords fill_dtu_ctrl(const ::zeptcl_dtu_ctrl_st& record,
                                            zeptcl_dtu_ctrl& dtu);
void pack_dtu_ctrl(const zeptcl_dtu_ctrl& dtu, ::zeptcl_dtu_ctrl_st& record);

// The program-trace fields, the hidden core trace mask included, and exactly two ranges in ar_ip.
[[nodiscard]] ReplacedRecords fill_ptu_ctrl(const ::zeptcl_ptu_ctrl_st& record,
                                            zeptcl_ptu_ctrl& ptu);
void pack_ptu_ctrl(const zeptcl_ptu_ctrl& ptu, ::zeptcl_ptu_ctrl_st& record);

// Exactly two lanes owned by the object, each with its 32 parameter words; int_is and int_sp are
// filled from the words, pms_adcmon and pms_evrcon are not carried.
[[nodiscard]] ReplacedRecords fill_otgb_ctrl(const ::zctrl_otgb_ctrl_st& record,
                                             zctrl_otgb_ctrl& otgb);
// The first two lanes; per lane the first 32 words, then words 0-4 from int_is and word 0 from
// int_sp.tos, in that order, over what the words gave.
void pack_otgb_ctrl(const zctrl_otgb_ctrl& otgb, ::zctrl_otgb_ctrl_st& record);

}  // namespace zept_py

#endif  // ZEPT_PY_CONTROL_CONVERSION_H
