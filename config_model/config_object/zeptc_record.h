// The configuration record zeptl_zeptc_st as the libraries take it from callers and hand it out:
// its room, the check that a record's register pairs lie inside it, and its compaction.
//
// Pair i of a record is (word i, word vsi + i). Producers fill the capacity layout (vsi = 1500);
// records are handed out and kept in the compact layout (vsi = num_reg, the values right behind
// the addresses).
#pragma once

#include <cstdint>

#include "zept_types.h"

namespace zept {

// Room of a configuration record: register pairs (addresses words 0..1499, values from word 1500).
inline constexpr uint32_t zeptc_max_regs = ZEPTL_ZEPTC_MAX_REGS;

// True when the record's pairs lie inside it: at most 1500 pairs, whose values end by word 3000.
// Every record a caller passes in is checked with this before its pairs are read.
bool zeptc_record_fits(const zeptl_zeptc_st& record);

// Moves the record's num_reg values from word vsi to word num_reg (values right behind the
// addresses), clears every word behind them, sets vsi = num_reg and returns the meaningful byte
// size 32 + 8 * num_reg. A record that does not fit (zeptc_record_fits) is left unchanged and 0
// returned.
uint32_t compact_zeptc(zeptl_zeptc_st& record);

}  // namespace zept
