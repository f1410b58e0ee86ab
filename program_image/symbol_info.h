// The result record of every symbol look-up of the program image and its providers.
#pragma once

#include <cstdint>

namespace zept {

// Flag bits of SymbolInfo::flags. Values as they occur: 5 a symbol-table entry; 7 such an entry
// with code bytes; 3 code bytes from an ELF file without a symbol; 2 code bytes from the code image
// alone; 1 a memory-region, task-state or register name; 0 nothing.
inline constexpr uint8_t SYMBOL_FOUND = 1;
inline constexpr uint8_t SYMBOL_HAS_CODE = 2;
inline constexpr uint8_t SYMBOL_FROM_TABLE = 4;

struct SymbolInfo {
    uint32_t start;    // first address of the symbol, region or register
    uint32_t size;     // symbol: its size in bytes; region: last address - start; register: 0
    uint8_t flags;     // SYMBOL_FOUND | SYMBOL_HAS_CODE | SYMBOL_FROM_TABLE
    const char* name;  // null when nothing was found; owned by its source (see the look-up)
};

}  // namespace zept
