// The symbol and code provider of one ELF file of the traced program: code and data symbols by
// address and by name and instruction bytes from the file's executable segments, all through its
// own ElfLoader; at load it also scans the program with the instruction decoder for its entry
// functions, those that no direct call or branch of another function reaches.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "elf_loader.h"
#include "symbol_provider.h"

namespace zept {

inline constexpr uint32_t ENTRY_FUNCTION_LIMIT = 4000;  // records of the entry-function table
inline constexpr uint32_t entry_scan_limit = 100000;    // functions the scan walks at most
inline constexpr uint32_t elf_file_name_limit = 255;    // characters of the kept file name

// Text of a load that found two functions starting at one address (the load still succeeds).
inline constexpr const char* elf_duplicates_warning = "WARNING: ELF file contains duplicates";

class CZeptElfFileLoaderOv final : public CZeptElfFileLoader {
public:
    CZeptElfFileLoaderOv();
    ~CZeptElfFileLoaderOv() override;

    void unload() override;
    // Loads the file with segments at their virtual addresses and scans it. 0 with an empty text
    // or the duplicates warning; -1 with the reader's error text (cut to `size`-1 characters).
    // std::bad_alloc when the memory for the scan runs out (the provider is then to be discarded).
    int load(const char* path, char* text, int size) override;
    // The function holding the address (flags 5); where an executable segment holds the address,
    // `length` bytes of it into `code` and flags |= 3. Bytes beyond the segment's image read as 0.
    void get_code_symbol(uint32_t address, uint8_t length, SymbolInfo* out,
                         uint64_t* code) override;
    void get_data_symbol(uint32_t address, SymbolInfo* out) override;
    bool find_symbol_address(bool is_code, const char* name, uint32_t* start,
                             uint32_t* size) override;
    uint8_t read_code(uint32_t address, uint8_t length, uint64_t* code) override;
    void get_entry_functions(uint32_t* count, const SymbolInfo** table) override;
    // The path of the last successful load (at most 255 characters), empty otherwise.
    const char* get_source_name() override { return file_name_.c_str(); }

private:
    struct WalkRecord {
        uint32_t start;
        uint64_t end;  // start + size
        const char* name;
    };

    // Reads `length` bytes (at most 8) at the address from the images of the executable segments
    // into `code` (the rest 0): bytes past the end of the segment that holds the address come from
    // an executable segment that holds them. False when no executable segment holds the address,
    // or some of the bytes: a read of at most 4 bytes then still delivers a 16-bit instruction
    // that is whole (with the missing bytes 0), but never a part of a 32-bit one.
    bool copy_code(uint32_t address, uint8_t length, uint64_t* code);
    // Fills the entry-function table; returns true when duplicate function starts were found.
    bool scan_entry_functions();
    std::vector<WalkRecord> walk_functions();
    void mark_reached(const std::vector<WalkRecord>& records, std::vector<bool>& reached);

    std::unique_ptr<ElfLoader> loader_;
    std::string file_name_;
    std::vector<SymbolInfo> entry_functions_;
};

}  // namespace zept
