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

#include <cstddef>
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

// The tables, each named after its data file under memory_maps/ (memory_region_table_STEM for
// STEM.txt); these are the ones the tests name.
extern const MemoryRegionTable memory_region_table_qv2fx_a_step;  // QV2Fx A-step
extern const MemoryRegionTable memory_region_table_qv1cx;         // QV1Cx; generation-1 module ids
extern const MemoryRegionTable memory_region_table_qv1dx;         // QV1Dx
extern const MemoryRegionTable memory_region_table_qv1ex;         // QV1Ex
extern const MemoryRegionTable memory_region_table_qv1fx;         // QV1Fx
// QV2Fx, QV2Ex, QV2Dx, QV2DxEXT, QV2Bx, QV2AxEXT, QV2Gx; generation-2 module ids
extern const MemoryRegionTable memory_region_table_qv2xx;
extern const MemoryRegionTable memory_region_table_qv3gx;  // QV3Gx; generation-3 module id
extern const MemoryRegionTable memory_region_table_qv3fx;  // QV3FxA and QV3Fx

// Every table by the name of its data file (the memory_map of a device in the catalogue).
struct NamedMemoryRegionTable {
    const char* name;
    const MemoryRegionTable* table;
};
extern const NamedMemoryRegionTable memory_region_tables[];
extern const size_t memory_region_table_count;

// Returns the table of a device: the one its catalogue row names (the whole JTAG id of the QV2Fx
// A-step gives that silicon's own table), or null for a device without one. Any id may be given.
const MemoryRegionTable* memory_region_table_of(uint32_t device_type);

}  // namespace zept
