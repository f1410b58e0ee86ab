// Memory map of the current device: names the memory region or register block that holds an
// address, finds a region by name, and translates core-local scratchpad addresses; with the small
// address helpers shared by the program image and the code image.
//
// Address-space conventions: 16 segments of 256 MiB (the top four address bits); segments 8 and 9
// are cached views of what segments 0xA and 0xB show non-cached (an address and its alias differ in
// bit 29 only); segments 0xC and 0xD are the executing core's own view of its program and data
// scratchpad; the peripherals' register blocks lie in segment 0xF (and 0xE on generation 3).
#pragma once

#include <cstdint>

#include "memory_region_tables.h"

namespace zept {

// The cached/non-cached alias of an address in segments 8 to 0xB (bit 29 flipped): true with the
// alias; for any other address false with the address itself.
bool address_alias(uint32_t address, uint32_t* alias);

// Translates a core-local scratchpad address (0xC0000000.. program, 0xD0000000.. data, 4 MiB
// windows) into the global address of that core's scratchpad on a device of the given generation;
// 0 for any other address or generation.
uint32_t scratchpad_to_global(uint32_t generation, uint32_t core, uint32_t address);

class MemoryMap {
public:
    // Codes of find_index for an address that no row holds.
    static constexpr int no_rows = -1;
    static constexpr int in_gap = -2;
    static constexpr int above_last = -3;
    static constexpr int below_first = -4;
    static constexpr int not_found = -5;

    constexpr MemoryMap() noexcept = default;

    // Selects the table of the device (none for a device without one) and forgets the cached row.
    void select(uint32_t device_type);

    // Index of the row that holds the address, or one of the negative codes above. Remembers the
    // row found, so that the next look-up near it needs no search.
    int find_index(uint32_t address);

    // The row that holds the address: true with its name, start and end - start (one less than
    // its byte count); false with null, 0, 0. `index`, when given, receives find_index's result.
    bool region_at(uint32_t address, const char** name, uint32_t* start, uint32_t* size,
                   int* index = nullptr);

    // Finds a row by name (compared over at most 64 characters, case-sensitive). With a segment
    // above 15 the first row of that name answers; with a segment of 0 to 15 the first row of that
    // name at or above the segment answers only when it lies in that segment. True with the row's
    // start and end; false with 0, 0.
    bool find_region(const char* name, uint32_t* start, uint32_t* end, uint8_t segment) const;

    // The observation point of the region at an address: an address of the peripheral segment
    // 0xF0000000..0xF7FFFFFF gives peripheral true, opoint 0, true; any other gives peripheral
    // false and its row's opoint, true when that is nonzero.
    bool region_opoint(uint32_t address, bool* peripheral, uint32_t* opoint);

    // scratchpad_to_global with the map's generation.
    uint32_t to_global(uint32_t core, uint32_t address) const {
        return scratchpad_to_global(generation_, core, address);
    }

    uint32_t generation() const { return generation_; }
    uint32_t device() const { return device_; }
    uint32_t count() const { return count_; }
    const MemoryRegion* rows() const { return rows_; }

private:
    uint32_t generation_ = 0;
    uint32_t device_ = 0;
    int cached_ = -1;
    uint32_t count_ = 0;
    const MemoryRegion* rows_ = nullptr;
};

}  // namespace zept
