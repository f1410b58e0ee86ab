/*
 * Implements the device memory map: select picks a device's region table by the catalogue's map
 * name, and the look-ups then search its rows by address (cached row first, then bisection) or by
 * name, besides the alias and scratchpad address translations. Until select runs, count_ stays 0
 * and every address gives no_rows. find_index writes cached_, so region_at and region_opoint are
 * not const.
 */
#include "memory_map.h"

#include <cstring>

#include "config_model/catalogue/device_catalogue.h"

namespace zept {

const MemoryRegionTable* memory_region_table_of(uint32_t device_type) {
    const char* name = device_memory_map(device_type);
    if (name == nullptr) return nullptr;
    // A linear scan over the named tables; the first whose name matches the catalogue's map name
    // answers.
    for (size_t i = 0; i < memory_region_table_count; ++i) {
        if (std::strcmp(memory_region_tables[i].name, name) == 0)
            return memory_region_tables[i].table;
    }
    return nullptr;
}

bool address_alias(uint32_t address, uint32_t* alias) {
    const uint32_t segment = address >> 28;
    if (segment >= 8 && segment <= 0xB) {
        *alias = address ^ 0x20000000u;
        return true;
    }
    *alias = address;
    return false;
}

uint32_t scratchpad_to_global(uint32_t generation, uint32_t core, uint32_t address) {
    if (generation < 1 || generation > 3) return 0;
    const uint32_t offset = address & 0x3FFFFFu;
    const bool program = address >= 0xC0000000u && address <= 0xC03FFFFFu;
    const bool data = address >= 0xD0000000u && address <= 0xD03FFFFFu;
    if (!program && !data) return 0;
    if (generation == 2 && core == 5) return offset | (program ? 0x10100000u : 0x10000000u);
    // Each core's scratchpads lie 256 MiB below the previous core's: generation 1, core 1, address
    // 0xC0000010 gives offset 0x10 and 0x70100010 - 0x10000000 = 0x60100010.
    return (offset | (program ? 0x70100000u : 0x70000000u)) - core * 0x10000000u;
}

void MemoryMap::select(uint32_t device_type) {
    device_ = device_type;
    generation_ = static_cast<uint32_t>(device_generation(device_type));
    // Indexes of the old table mean nothing in the new one.
    cached_ = -1;
    const MemoryRegionTable* table = memory_region_table_of(device_type);
    rows_ = table ? table->rows : nullptr;
    count_ = table ? table->count : 0;
}

int MemoryMap::find_index(uint32_t address) {
    if (count_ == 0) return no_rows;
    if (cached_ >= 0 && static_cast<uint32_t>(cached_) < count_ &&
        rows_[cached_].start <= address && address <= rows_[cached_].end)
        return cached_;
    uint32_t lo = 0;
    uint32_t hi = count_ - 1;
    // lo moves past mid only after address >= rows[mid + 1].start was checked, so rows[lo].start
    // <= address holds whenever lo > 0; an address below rows[mid].start can therefore keep
    // shrinking hi only until mid reaches 0.
    for (int round = 0; round < 32; ++round) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (address < rows_[mid].start) {
            if (mid == 0) return below_first;
            hi = mid;
        } else if (address <= rows_[mid].end) {
            cached_ = static_cast<int>(mid);
            return cached_;
        } else {
            if (mid >= hi) return above_last;
            if (address < rows_[mid + 1].start) return in_gap;
            lo = mid + 1;
        }
    }
    return not_found;
}

bool MemoryMap::region_at(uint32_t address, const char** name, uint32_t* start, uint32_t* size,
                          int* index) {
    const int i = find_index(address);
    if (index) *index = i;
    if (i < 0) {
        *name = nullptr;
        *start = 0;
        *size = 0;
        return false;
    }
    *name = rows_[i].name;
    *start = rows_[i].start;
    *size = rows_[i].end - rows_[i].start;
    return true;
}

bool MemoryMap::find_region(const char* name, uint32_t* start, uint32_t* end,
                            uint8_t segment) const {
    *start = 0;
    *end = 0;
    if (name == nullptr) return false;
    for (uint32_t i = 0; i < count_; ++i) {
        const MemoryRegion& r = rows_[i];
        if (std::strncmp(r.name, name, 64) != 0) continue;
        // Rows are sorted, so rows of the name in lower segments are skipped. For ".PF0" with
        // segment 0xA, the 0x80000000 row is passed over and the 0xA0000000 row answers.
        if (segment <= 15) {
            const uint32_t row_segment = r.start >> 28;
            if (row_segment < segment) continue;
            if (row_segment != segment) return false;
        }
        *start = r.start;
        *end = r.end;
        return true;
    }
    return false;
}

bool MemoryMap::region_opoint(uint32_t address, bool* peripheral, uint32_t* opoint) {
    // The peripheral range is decided before any row search, so register-block rows there never
    // supply an opoint.
    if (address >= 0xF0000000u && address <= 0xF7FFFFFFu) {
        *peripheral = true;
        *opoint = 0;
        return true;
    }
    *peripheral = false;
    const int i = find_index(address);
    *opoint = i >= 0 ? rows_[i].opoint : 0;
    return *opoint != 0;
}

}  // namespace zept
