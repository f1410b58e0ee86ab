#include "trace_file_symbols.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>

namespace zept {

CZeptElfFromZeptFile::~CZeptElfFromZeptFile() { unload(); }

void CZeptElfFromZeptFile::unload() {
    for (Table& t : tables_) {
        std::free(t.entries);
        t.entries = nullptr;
        t.count = 0;
        t.index.reset();
    }
    std::free(pool_);
    pool_ = nullptr;
    pool_used_ = 0;
}

int CZeptElfFromZeptFile::load(const char*, char*, int) { return -1; }

bool CZeptElfFromZeptFile::reserve() {
    if (pool_ != nullptr) return true;
    // malloc, not calloc or new[]: the pages are touched only as symbols are added.
    pool_ = static_cast<char*>(std::malloc(trace_file_name_pool_size));
    for (Table& t : tables_)
        t.entries = static_cast<TraceFileSymbol*>(
            std::malloc(sizeof(TraceFileSymbol) * trace_file_symbol_limit));
    if (pool_ == nullptr || tables_[0].entries == nullptr || tables_[1].entries == nullptr) {
        unload();
        return false;
    }
    return true;
}

void CZeptElfFromZeptFile::reset() {
    reserve();
    for (Table& t : tables_) {
        t.count = 0;
        t.index.reset();
    }
    pool_used_ = 0;
}

void CZeptElfFromZeptFile::add(Table& table, uint32_t start, uint32_t size, const char* name) {
    if (name == nullptr || table.count >= trace_file_symbol_limit) return;
    // A symbol that cannot be held fails its load rather than vanishing from the messages' texts.
    if (!reserve()) throw std::bad_alloc();
    const std::size_t length = strnlen(name, trace_file_name_limit);
    if (length >= trace_file_name_limit || pool_used_ + length + 1 > trace_file_name_pool_size)
        return;
    char* copy = pool_ + pool_used_;
    std::memcpy(copy, name, length + 1);
    pool_used_ += static_cast<uint32_t>(length + 1);
    table.entries[table.count++] = {start, size, copy};
    table.index.reset();
}

void CZeptElfFromZeptFile::add_code_symbol(uint32_t start, uint32_t size, const char* name) {
    add(tables_[0], start, size, name);
}

void CZeptElfFromZeptFile::add_data_symbol(uint32_t start, uint32_t size, const char* name) {
    add(tables_[1], start, size, name);
}

// The answer for an address is the entry added last among those whose range holds it. The range
// boundaries cut the address space into elementary ranges, each answered by one entry; entries
// are painted onto them from the last added to the first, each range taking the first (latest)
// entry that covers it.
const CZeptElfFromZeptFile::Index& CZeptElfFromZeptFile::index_of(Table& t) {
    if (t.index) return *t.index;
    // Built aside and kept only when whole: a build that runs out of memory leaves no index, and
    // the next look-up builds it again.
    auto built = std::make_unique<Index>();
    Index& x = *built;
    std::vector<uint64_t> cuts;
    cuts.reserve(2 * std::size_t{t.count});
    for (uint32_t i = 0; i < t.count; ++i) {
        const TraceFileSymbol& s = t.entries[i];
        if (s.size == 0) continue;
        cuts.push_back(s.start);
        cuts.push_back(uint64_t{s.start} + s.size);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // Elementary range k is [cuts[k], cuts[k + 1]).
    const std::size_t ranges = cuts.empty() ? 0 : cuts.size() - 1;
    std::vector<int32_t> answer(ranges, -1);
    std::vector<uint32_t> next_free(ranges +
                                    1);  // union-find: the first unpainted range at or after k
    std::iota(next_free.begin(), next_free.end(), 0u);
    auto find = [&](uint32_t k) {
        uint32_t root = k;
        while (next_free[root] != root) root = next_free[root];
        while (next_free[k] != root) {
            const uint32_t up = next_free[k];
            next_free[k] = root;
            k = up;
        }
        return root;
    };
    for (uint32_t i = t.count; i-- > 0;) {
        const TraceFileSymbol& s = t.entries[i];
        if (s.size == 0) continue;
        const uint32_t first = static_cast<uint32_t>(
            std::lower_bound(cuts.begin(), cuts.end(), s.start) - cuts.begin());
        const uint32_t last = static_cast<uint32_t>(
            std::lower_bound(cuts.begin(), cuts.end(), uint64_t{s.start} + s.size) - cuts.begin());
        for (uint32_t k = find(first); k < last; k = find(k)) {
            answer[k] = static_cast<int32_t>(i);
            next_free[k] = k + 1;
        }
    }
    // Ranges are kept by their first address; the range from the last cut on answers nothing.
    x.bounds.reserve(cuts.size());
    for (std::size_t k = 0; k < ranges; ++k) {
        x.bounds.push_back(static_cast<uint32_t>(cuts[k]));
        x.answer.push_back(answer[k]);
    }
    if (!cuts.empty() && cuts.back() <= 0xFFFFFFFFu) {
        x.bounds.push_back(static_cast<uint32_t>(cuts.back()));
        x.answer.push_back(-1);
    }
    x.by_name.reserve(t.count);
    for (uint32_t i = 0; i < t.count; ++i)
        x.by_name.emplace(t.entries[i].name, i);  // the first added of a name stays
    t.index = std::move(built);
    return x;
}

void CZeptElfFromZeptFile::lookup(Table& t, uint32_t address, SymbolInfo* out) {
    *out = SymbolInfo{};
    if (t.count == 0) return;
    const Index& x = index_of(t);
    auto past = std::upper_bound(x.bounds.begin(), x.bounds.end(), address);
    if (past == x.bounds.begin()) return;
    const int32_t i = x.answer[(past - x.bounds.begin()) - 1];
    if (i < 0) return;
    const TraceFileSymbol& s = t.entries[i];
    *out = SymbolInfo{s.start, s.size, SYMBOL_FOUND | SYMBOL_FROM_TABLE, s.name};
}

void CZeptElfFromZeptFile::get_code_symbol(uint32_t address, uint8_t, SymbolInfo* out, uint64_t*) {
    lookup(tables_[0], address, out);
}

void CZeptElfFromZeptFile::get_data_symbol(uint32_t address, SymbolInfo* out) {
    lookup(tables_[1], address, out);
}

bool CZeptElfFromZeptFile::find_symbol_address(bool is_code, const char* name, uint32_t* start,
                                               uint32_t* size) {
    Table& t = tables_[is_code ? 0 : 1];
    *start = 0;
    *size = 0;
    if (name == nullptr || t.count == 0) return false;
    const Index& x = index_of(t);
    // Stored names are shorter than 256 characters, so a longer name matches none.
    const std::size_t length = strnlen(name, trace_file_name_limit);
    auto it = x.by_name.find(std::string_view(name, length));
    if (it == x.by_name.end() || length >= trace_file_name_limit) return false;
    *start = t.entries[it->second].start;
    *size = t.entries[it->second].size;
    return true;
}

void CZeptElfFromZeptFile::get_entry_functions(uint32_t* count, const SymbolInfo** table) {
    *count = 0;
    *table = nullptr;
}

}  // namespace zept
