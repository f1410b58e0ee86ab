// The interface behind which the program image asks a source of symbols (an ELF file, or the
// symbols section of a trace file) about code and data symbols and code bytes.
//
// Code bytes travel in a u64: the bytes of target memory at the address, in memory order, in the
// low-order bytes, the rest zero (a 32-bit instruction word is the low 32 bits).
#pragma once

#include <cstdint>

#include "symbol_info.h"

namespace zept {

class CZeptElfFileLoader {
public:
    virtual ~CZeptElfFileLoader() = default;

    // Releases what the provider holds.
    virtual void unload() = 0;

    // Loads the provider's file. Returns 0 when loaded, -1 when not; `text` (a buffer of `size`
    // characters) receives an error or warning text, always terminated.
    virtual int load(const char* path, char* text, int size) = 0;

    // Clears `out`, then fills it with the code symbol that holds the address (flags 5) and, where
    // the provider has code there, `length` (0 to 8) bytes into `code` (may be null) with
    // SYMBOL_FOUND | SYMBOL_HAS_CODE added.
    virtual void get_code_symbol(uint32_t address, uint8_t length, SymbolInfo* out,
                                 uint64_t* code) = 0;

    // Clears `out`, then fills it with the data symbol that holds the address (flags 5).
    virtual void get_data_symbol(uint32_t address, SymbolInfo* out) = 0;

    // Finds a code (is_code) or data symbol by name: true with its start and size; false with 0, 0.
    virtual bool find_symbol_address(bool is_code, const char* name, uint32_t* start,
                                     uint32_t* size) = 0;

    // Reads `length` (0 to 8) code bytes at the address: 2 when delivered (`code` written), else 0
    // (`code` untouched).
    virtual uint8_t read_code(uint32_t address, uint8_t length, uint64_t* code) = 0;

    // The entry functions found at load: a count and a table of that many records owned by the
    // provider (null with count 0 when it has none).
    virtual void get_entry_functions(uint32_t* count, const SymbolInfo** table) = 0;

    // A text naming the provider, owned by it.
    virtual const char* get_source_name() = 0;
};

}  // namespace zept
