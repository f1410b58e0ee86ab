// Constant tables of the named memory regions of each device family's 32-bit address space.
//
// Every table keeps these rules, on which the look-ups rely: rows sorted by start, no two rows
// overlapping (each end lies below the next start), no row crossing a 256 MiB segment (the top
// four address bits of start and end agree); gaps between rows are allowed, and one name may stand
// in several rows (the cached and non-cached views of a memory, or the banks of one memory).
//
// The tables are generated at build time from one data file per table under memory_maps/ (named
// after the device family, one "start end opoint name" row per line); the generator refuses rows
// that break these rules, naming the file and line.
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

// A table: `count` rows of constant data that lives for the whole run (`rows` is null when a data
// file holds no rows).
struct MemoryRegionTable {
    const MemoryRegion* rows;
    uint32_t count;
};

// The tables and their data files under memory_maps/.
extern const MemoryRegionTable memory_region_table_1;  // QV2Fx A-step: qv2fx_a_step.txt
extern const MemoryRegionTable memory_region_table_2;  // QV1Cx; generation-1 module ids: qv1cx.txt
extern const MemoryRegionTable memory_region_table_3;  // QV1Dx: qv1dx.txt
extern const MemoryRegionTable memory_region_table_4;  // QV1Ex: qv1ex.txt
extern const MemoryRegionTable memory_region_table_5;  // QV1Fx: qv1fx.txt
// QV2Fx, QV2Ex, QV2Dx, QV2DxEXT, QV2Bx, QV2AxEXT, QV2Gx; generation-2 module ids: qv2xx.txt
extern const MemoryRegionTable memory_region_table_6;
extern const MemoryRegionTable memory_region_table_7;  // QV3Gx; generation-3 module id: qv3gx.txt
extern const MemoryRegionTable memory_region_table_8;  // QV3FxA and QV3Fx: qv3fx.txt

// Returns the table of a device (the whole JTAG id is compared for the QV2Fx A-step, else its low
// 28 bits), or null for a device without one. Any id may be given.
const MemoryRegionTable* memory_region_table_of(uint32_t device_type);

}  // namespace zept
