// Plain helpers of the configuration classes over control records: address-range normalisation,
// the conversion between qualification ranges and the hardware's exclusion windows, sign
// extension, and the initial forms of records. Pure functions without state.
#pragma once

#include <cstdint>

#include "zept_types.h"

namespace zept {

// Swaps start and end of `range` when end < start. Nothing else changes.
void order_range(zctrl_addr_range_st& range);

// Turns the two ranges of a data or program qualification into the three exclusion windows of the
// hardware (a window is a range with ctrl 2: accesses inside it are not traced). In-ranges become
// the windows around them (overlapping or adjacent in-ranges are merged first, also when the first
// one reaches 0xFFFFFFFF); an in-range covering all addresses counts as no range; out-ranges are
// taken as windows unchanged. `windows` receives 3 records; `ranges` holds 2. Neither may be null.
void ranges_to_windows(const zctrl_addr_range_st ranges[2], zctrl_addr_range_st windows[3]);

// The inverse of ranges_to_windows: three windows back into two ranges. Neither may be null.
void windows_to_ranges(const zctrl_addr_range_st windows[3], zctrl_addr_range_st ranges[2]);

// Returns `value` with every bit above bit `bit` (taken modulo 64) set when that bit is set, else
// `value` unchanged.
uint64_t sign_extend(uint64_t value, uint32_t bit);

// Returns true when neither lane of the trigger-bus record has a source (src 0 in both).
bool lanes_empty(const zctrl_otgb_ctrl_st& lanes);

// Sets the initial form of a data-observation record: all zero except busma_sub -1 and both
// bus-master qualifiers 255.
void init_dtu_ctrl(zeptcl_dtu_ctrl_st& ctrl);

}  // namespace zept
