// Constant tables of the named memory regions of each device family's 32-bit address space.
//
// Every table keeps these rules, on which the look-ups rely: rows sorted by start, no two rows
// overlapping (each end lies below the next start), no row crossing a 256 MiB segment (the top
// four address bits of start and end agree); gaps between rows are allowed, and one name may stand
// in several rows (the cached and non-cached views of a memory, or the banks of one memory).
#pragma once

#include <cstdint>

namespace zept {

// One named region: [start, end] inclusive.
struct MemoryRegion {
    uint32_t start;    // first address
    uint32_t end;      // last address (inclusive)
    uint32_t opoint;   // observation point that sees accesses to the region; 0 where none is named
    const char* name;  // region name, always beginning with "."
};

// A table: `count` rows of constant data that lives for the whole run.
struct MemoryRegionTable {
    const MemoryRegion* rows;
    uint32_t count;
};

extern const MemoryRegionTable memory_region_table_1;  // QV2Fx A-step
extern const MemoryRegionTable memory_region_table_2;  // QV1Cx; generation-1 trace-module ids
extern const MemoryRegionTable memory_region_table_3;  // QV1Dx
extern const MemoryRegionTable memory_region_table_4;  // QV1Ex
extern const MemoryRegionTable memory_region_table_5;  // QV1Fx
extern const MemoryRegionTable memory_region_table_6;  // QV2Fx, QV2Ex, QV2Dx, ...; generation-2 module ids
extern const MemoryRegionTable memory_region_table_7;  // QV3Gx; generation-3 module id
extern const MemoryRegionTable memory_region_table_8;  // QV3FxA and QV3Fx

// Returns the table of a device (the whole JTAG id is compared for the QV2Fx A-step, else its low
// 28 bits), or null for a device without one. Any id may be given.
const MemoryRegionTable* memory_region_table_of(uint32_t device_type);

}  // namespace zept
