// Memory-region tables of the devices (program_image/memory_maps/*.txt).
//
// One region per line: first address, last address (inclusive), the observation point that sees
// accesses to the region (0 where none is named) and the name, which begins with '.':
//     0x70000000 0x7002DFFF 0xC0 .CPU0.DSPR
// The look-ups of the memory map rely on three rules, which the reader enforces: rows are sorted by
// first address, no two rows overlap, and no row crosses a 256 MiB segment (the top four address
// bits of its first and last address agree). Gaps between rows are allowed, and one name may stand
// in several rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data_lines.h"

namespace zept::device_data {

struct Region {
    uint32_t start;
    uint32_t end;
    uint32_t opoint;
    std::string name;
};

struct RegionTable {
    std::string
        symbol;        // the MemoryRegionTable the table defines, e.g. "memory_region_table_qv1cx"
    std::string file;  // the data file's name, for the generated comments and the table's name
    std::vector<Region> rows;
};

// Reads the rows of one data file into `table`, in file order. Returns false with `*error` set for
// the first malformed line or the first row that breaks a rule.
bool read_regions(const Source& source, RegionTable* table, std::string* error);

// The C++ source that defines each table's MemoryRegionTable and the list of the tables by the
// names of their data files (memory_region_tables.h).
std::string regions_source(const std::vector<RegionTable>& tables);

}  // namespace zept::device_data
