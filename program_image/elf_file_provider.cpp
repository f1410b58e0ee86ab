#include "elf_file_provider.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "isa/disasm_decoder.h"
#include "zept_types.h"

namespace zept {

CZeptElfFileLoaderOv::CZeptElfFileLoaderOv() : loader_(std::make_unique<ElfLoader>()) {}

CZeptElfFileLoaderOv::~CZeptElfFileLoaderOv() = default;

void CZeptElfFileLoaderOv::unload() {
    loader_.reset();
    entry_functions_.clear();
    entry_functions_.shrink_to_fit();
}

int CZeptElfFileLoaderOv::load(const char* path, char* text, int size) {
    if (!loader_) loader_ = std::make_unique<ElfLoader>();
    loader_->use_physical_address = false;
    loader_->set_path(path);
    char error[elf_error_text_size];
    const bool ok = loader_->load(error);
    const char* message = nullptr;
    if (!ok) {
        file_name_.clear();
        message = error;
    } else {
        file_name_ = std::string(path ? path : "").substr(0, elf_file_name_limit);
        if (scan_entry_functions()) message = elf_duplicates_warning;
    }
    if (text != nullptr && size > 0) {
        if (message != nullptr) {
            std::strncpy(text, message, static_cast<std::size_t>(size) - 1);
        }
        text[size - 1] = '\0';
    }
    return ok ? 0 : -1;
}

bool CZeptElfFileLoaderOv::copy_code(uint32_t address, uint8_t length, uint64_t* code) {
    uint32_t available = 0;
    const uint8_t* p = loader_ ? loader_->image_pointer(address, &available) : nullptr;
    if (p == nullptr) return false;
    const uint32_t n = std::min<uint8_t>(length, 8);
    uint8_t bytes[8] = {};
    uint32_t held = std::min(n, available);
    std::memcpy(bytes, p, held);
    // A read across the end of the segment goes on in the segment that holds the next byte.
    while (held < n && uint64_t{address} + held <= 0xFFFFFFFFu) {
        const uint8_t* next = loader_->image_pointer(address + held, &available);
        if (next == nullptr) break;
        const uint32_t take = std::min(n - held, available);
        std::memcpy(bytes + held, next, take);
        held += take;
    }
    // Bit 0 of the first halfword clear: a 16-bit instruction, whole in its first two bytes.
    const bool whole_instruction = n <= 4 && held >= 2 && (bytes[0] & 1) == 0;
    if (held < n && !whole_instruction) return false;
    uint64_t value = 0;
    for (uint32_t i = n; i-- > 0;) value = (value << 8) | bytes[i];
    *code = value;
    return true;
}

void CZeptElfFileLoaderOv::get_code_symbol(uint32_t address, uint8_t length, SymbolInfo* out,
                                           uint64_t* code) {
    *out = SymbolInfo{};
    if (!loader_) return;
    const char* name = nullptr;
    uint32_t start = 0, size = 0;
    if (loader_->find_function(address, &name, &start, &size))
        *out = SymbolInfo{start, size, SYMBOL_FOUND | SYMBOL_FROM_TABLE, name};
    uint64_t bytes = 0;
    if (code != nullptr) *code = 0;
    if (copy_code(address, length, &bytes)) {
        if (code != nullptr) *code = bytes;
        out->flags |= SYMBOL_FOUND | SYMBOL_HAS_CODE;
    }
}

void CZeptElfFileLoaderOv::get_data_symbol(uint32_t address, SymbolInfo* out) {
    *out = SymbolInfo{};
    const char* name = nullptr;
    uint32_t start = 0, size = 0;
    if (loader_ && loader_->find_data(address, &name, &start, &size))
        *out = SymbolInfo{start, size, SYMBOL_FOUND | SYMBOL_FROM_TABLE, name};
}

bool CZeptElfFileLoaderOv::find_symbol_address(bool is_code, const char* name, uint32_t* start,
                                               uint32_t* size) {
    const bool found = loader_ && (is_code ? loader_->find_function_address(name, start, size)
                                           : loader_->find_data_address(name, start, size));
    if (!found) {
        *start = 0;
        *size = 0;
    }
    return found;
}

uint8_t CZeptElfFileLoaderOv::read_code(uint32_t address, uint8_t length, uint64_t* code) {
    return copy_code(address, length, code) ? 2 : 0;
}

void CZeptElfFileLoaderOv::get_entry_functions(uint32_t* count, const SymbolInfo** table) {
    *count = static_cast<uint32_t>(entry_functions_.size());
    *table = entry_functions_.empty() ? nullptr : entry_functions_.data();
}

// Walks every executable segment from its start and lists each function met, as the functions
// that code of the program can be in.
std::vector<CZeptElfFileLoaderOv::WalkRecord> CZeptElfFileLoaderOv::walk_functions() {
    std::vector<WalkRecord> records;
    records.reserve(std::min<uint32_t>(entry_scan_limit, loader_->function_count() + 1));
    for (uint32_t segment = 0; segment < loader_->segment_count(); ++segment) {
        if (!loader_->segment_is_executable(segment)) continue;
        uint64_t address = loader_->segment_address(segment);
        // A segment that would run past the top of the address space ends there.
        const uint64_t end = std::min(address + loader_->segment_size(segment), uint64_t{1} << 32);
        while (address < end) {
            const char* name = nullptr;
            uint32_t start = 0, size = 0;
            if (!loader_->find_function(static_cast<uint32_t>(address), &name, &start, &size)) {
                // No function holds an address from here up to the next function start, so the
                // steps of 8 below that start would all miss: go to the first step at or above it.
                const uint64_t next = loader_->next_function_start(static_cast<uint32_t>(address));
                address = (address + 8 + 1) & ~uint64_t{1};
                if (next > address) address += (next - address + 7) / 8 * 8;
                continue;
            }
            if (size == 0) {
                address += 8;
                continue;
            }
            if (!records.empty() && records.back().start == start) {
                address += size;
                continue;
            }
            records.push_back({start, uint64_t{start} + size, name});
            address = uint64_t{start} + size;
            if (records.size() == entry_scan_limit) return records;
            address = (address + 1) & ~uint64_t{1};
        }
    }
    return records;
}

// Marks every record that a direct call or branch from another function reaches: each
// instruction of each function is decoded once; a target outside its own function marks the last
// record starting at or below the target when the target lies below that record's end.
void CZeptElfFileLoaderOv::mark_reached(const std::vector<WalkRecord>& records,
                                        std::vector<bool>& reached) {
    if (records.empty()) return;  // nothing to mark: the decoder's tables are not built
    DisasmDecoder decoder(ISA_VERSION_DEFAULT);
    decoder.set_version(ISA_VERSION_DEFAULT);
    for (const WalkRecord& record : records) {
        uint32_t available = 0;
        const uint8_t* image = loader_->image_pointer(record.start, &available);
        if (image == nullptr) continue;
        // The walk stays inside the function and inside the segment's image.
        const uint64_t end = std::min<uint64_t>(record.end, uint64_t{record.start} + available);
        for (uint64_t address = record.start; address < end;) {
            const uint32_t offset = static_cast<uint32_t>(address - record.start);
            uint64_t word = 0;
            for (uint32_t i = std::min<uint32_t>(4, available - offset); i-- > 0;)
                word = (word << 8) | image[offset + i];
            decoder.decode(word);
            const int size = decoder.size();
            int type = 0, displacement = 0;
            bool absolute = false;
            if (decoder.get_flow_info(type, displacement, absolute) &&
                (type == ZEPTDL_FIT_CALL || type == ZEPTDL_FIT_BRANCH)) {
                const uint32_t target =
                    absolute ? static_cast<uint32_t>(displacement)
                             : static_cast<uint32_t>(address) + static_cast<uint32_t>(displacement);
                if (target < record.start || target > record.end) {
                    auto after = std::upper_bound(
                        records.begin(), records.end(), target,
                        [](uint32_t t, const WalkRecord& r) { return t < r.start; });
                    if (after != records.begin() && target < std::prev(after)->end)
                        reached[std::prev(after) - records.begin()] = true;
                }
            }
            if (size != 2 && size != 4) break;
            address += static_cast<uint64_t>(size);
        }
    }
}

bool CZeptElfFileLoaderOv::scan_entry_functions() {
    entry_functions_.clear();
    std::vector<WalkRecord> records = walk_functions();
    auto by_start = [](const WalkRecord& a, const WalkRecord& b) { return a.start < b.start; };
    std::stable_sort(records.begin(), records.end(), by_start);
    uint32_t duplicates = 0;
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        if (records[i].start == records[i + 1].start) {
            records[i].start = 0xFFFFFFFFu;
            ++duplicates;
        }
    }
    if (duplicates > 0) {
        std::stable_sort(records.begin(), records.end(), by_start);
        records.resize(records.size() - duplicates);
    }

    std::vector<bool> reached(records.size(), false);
    mark_reached(records, reached);

    // The entry functions: every record not reached, as get_code_symbol reports it.
    for (std::size_t i = 0; i < records.size() && entry_functions_.size() < ENTRY_FUNCTION_LIMIT;
         ++i) {
        if (reached[i]) continue;
        SymbolInfo entry{};
        get_code_symbol(records[i].start, 0, &entry, nullptr);
        if (entry.size != 0) entry_functions_.push_back(entry);
    }
    return duplicates > 0;
}

}  // namespace zept
