// The code and data symbols carried in the symbols section of a .zept trace file, fed symbol by
// symbol through the program image. Delivers no code.
//
// Two tables of 0x100000 entries and a 32 MiB name pool are reserved on the first reset (without
// touching their pages) and reused for every later trace file, so that reading a symbols section
// allocates nothing per symbol. Where symbols overlap, the one added last answers for an address;
// an index built on the first look-up after symbols were added gives that answer without a pass
// over the table.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "symbol_provider.h"

namespace zept {

inline constexpr uint32_t trace_file_symbol_limit = 0x100000;     // entries per table
inline constexpr uint32_t trace_file_name_pool_size = 0x2000000;  // 32 MiB
inline constexpr uint32_t trace_file_name_limit = 256;            // a name must be shorter

// One symbol of a table; `name` points into the name pool.
struct TraceFileSymbol {
    uint32_t start;
    uint32_t size;
    const char* name;
};

class CZeptElfFromZeptFile final : public CZeptElfFileLoader {
public:
    constexpr CZeptElfFromZeptFile() noexcept = default;
    ~CZeptElfFromZeptFile() override;
    CZeptElfFromZeptFile(const CZeptElfFromZeptFile&) = delete;
    CZeptElfFromZeptFile& operator=(const CZeptElfFromZeptFile&) = delete;

    // Frees both tables and the pool; the counts and the pool use become 0.
    void unload() override;
    // There is no file to read: returns -1 and leaves `text` alone.
    int load(const char* path, char* text, int size) override;
    // The code symbol added last whose range [start, start + size) holds the address (flags 5);
    // symbols of size 0 never hold an address. No code is delivered; `length` and `code` are
    // ignored.
    void get_code_symbol(uint32_t address, uint8_t length, SymbolInfo* out,
                         uint64_t* code) override;
    void get_data_symbol(uint32_t address, SymbolInfo* out) override;
    // The first symbol of that name added to the code or data table.
    bool find_symbol_address(bool is_code, const char* name, uint32_t* start,
                             uint32_t* size) override;
    uint8_t read_code(uint32_t, uint8_t, uint64_t*) override { return 0; }
    void get_entry_functions(uint32_t* count, const SymbolInfo** table) override;
    const char* get_source_name() override { return "Symbols and code from .zept file"; }

    // Reserves the tables and the pool when they are not reserved yet, then empties them. When the
    // storage cannot be reserved the provider stays empty until a symbol is added.
    void reset();

    // Adds a symbol; it is dropped without a message when its table is full, its name is null or
    // has 256 characters or more, or the name pool cannot take it. The storage is reserved first
    // when reset could not reserve it: std::bad_alloc, the symbol not added, when the memory for
    // it runs out.
    void add_code_symbol(uint32_t start, uint32_t size, const char* name);
    void add_data_symbol(uint32_t start, uint32_t size, const char* name);

    uint32_t code_count() const { return tables_[0].count; }
    // Entry `i` of the code or the data table, in the order the symbols were added (null past the
    // end).
    const TraceFileSymbol* entry(bool is_code, uint32_t i) const {
        const Table& t = tables_[is_code ? 0 : 1];
        return i < t.count ? &t.entries[i] : nullptr;
    }
    uint32_t data_count() const { return tables_[1].count; }
    uint32_t pool_used() const { return pool_used_; }
    bool has_storage() const { return pool_ != nullptr; }

private:
    // Look-up index of a table: the first addresses of the elementary address ranges that the
    // symbols' boundaries cut, the entry that answers in each (-1 none), and the first entry added
    // of each name.
    struct Index {
        std::vector<uint32_t> bounds;
        std::vector<int32_t> answer;
        std::unordered_map<std::string_view, uint32_t> by_name;
    };
    struct Table {
        TraceFileSymbol* entries = nullptr;  // trace_file_symbol_limit entries
        uint32_t count = 0;
        std::unique_ptr<Index> index;  // made on the first look-up after symbols were added
    };

    // Reserves the tables and the pool when they are not reserved yet; false, nothing reserved,
    // when the memory runs out.
    bool reserve();
    void add(Table& table, uint32_t start, uint32_t size, const char* name);
    void lookup(Table& table, uint32_t address, SymbolInfo* out);
    static const Index& index_of(Table& table);

    Table tables_[2];  // code, data
    char* pool_ = nullptr;
    uint32_t pool_used_ = 0;
};

}  // namespace zept
