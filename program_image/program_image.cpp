#include "program_image.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/register_database/register_database.h"
#include "elf_file_provider.h"

namespace zept {

static_assert(captured_line_size == code_line_size, "captured lines are lines of the code image");

namespace {

// The task-state pseudo symbols: an area of task-state addresses inside the ".OLDAcached" region.
struct TaskStateName {
    const char* name;
    uint32_t start;
    uint32_t end;
};
constexpr TaskStateName task_state_names[] = {
    {".STDSW", 0x8FE71000, 0x8FE710FF},
    {".STDSW.TASK", 0x8FE71000, 0x8FE7103F},
    {".STDSW.TASK.RUNNING", 0x8FE71000, 0x8FE71000},
    {".STDSW.TASK.WAITING", 0x8FE71008, 0x8FE71008},
    {".STDSW.TASK.READY", 0x8FE71010, 0x8FE71010},
    {".STDSW.TASK.SUSPENDED", 0x8FE71018, 0x8FE71018},
    {".STDSW.TASK.QUARANTINED", 0x8FE71020, 0x8FE71020},
};
constexpr uint32_t task_state_first = 0x8FE71000;
constexpr uint32_t task_state_last = 0x8FE710FF;

// The pseudo name of an address of the task-state area; `start` becomes the name's address.
const char* stdsw_name(uint32_t address, uint32_t range_end, uint32_t* start) {
    if (address == task_state_first && range_end == task_state_last) {
        *start = address;
        return ".STDSW";
    }
    if (address == task_state_first && range_end == 0x8FE7103F) {
        *start = address;
        return ".STDSW.TASK";
    }
    for (const TaskStateName& t : task_state_names) {
        if (t.start == t.end && t.start == address) {
            *start = address;
            return t.name;
        }
    }
    *start = task_state_first;
    return ".STDSW";
}

// The range of an upper-case name beginning with ".STDSW": its row, or the whole area.
void stdsw_range(const char* name, uint32_t* start, uint32_t* end) {
    for (const TaskStateName& t : task_state_names) {
        if (std::strcmp(t.name, name) == 0) {
            *start = t.start;
            *end = t.end;
            return;
        }
    }
    *start = task_state_first;
    *end = task_state_last;
}

bool core_local(uint32_t address) { return (address >> 28) == 0xC || (address >> 28) == 0xD; }

}  // namespace

ProgramImage::~ProgramImage() {
    unload_all();
    trace_file_.unload();
}

void ProgramImage::set_device(uint32_t device_type, const zeptdl_device_callback_st* callbacks) {
    // The device the callbacks report, else the one given.
    const uint32_t connected = callbacks != nullptr && callbacks->get_device_id != nullptr
                                   ? callbacks->get_device_id()
                                   : 0;
    const uint32_t device = connected != 0 ? connected : device_type;
    // Its register names first: the one step that can run out of memory, taken before anything
    // else changes.
    g_register_database.select_device(device);
    ++revision_;
    code_image_.set_callbacks(callbacks);
    device_ = device;
    callbacks_active_ = connected != 0;
    if (connected == 0) code_image_.set_device(device_type);
    generation_ = static_cast<uint32_t>(device_generation(device_));
    trace_file_.reset();
    if (device_ != 0) names_device_ = device_;
    code_image_.drop_all();
    if (trace_file_in_use()) unload_all();
    set_code_source(requested_mode_, false);
    memory_map_.select(device_);
}

void ProgramImage::set_code_source(zctrl_rcfd_et mode, bool collect) {
    ++revision_;
    requested_mode_ = mode;
    effective_mode_ = mode;
    if (callbacks_active_ && mode == ZCTRL_RCFD_BY_CALLBACK)
        effective_mode_ = code_image_.code_from_device() ? ZCTRL_RCFD_DEVICE : ZCTRL_RCFD_ELF_ONLY;
    for (AccessedAddressList* list : {&accessed_code_, &accessed_data_}) {
        if (collect)
            list->start();
        else
            list->release();
        list->reset_listing();
    }
    if (collect)
        captured_code_.start();
    else
        captured_code_.release();
}

int ProgramImage::load_elf_file(const char* path, bool add_file, const char** text) {
    text_[0] = '\0';
    // The file replaces every provider when it is not added, and the symbols of a trace file
    // always: ELF files and trace-file symbols are never used together. The list changes only once
    // the file has loaded, so that a file that cannot be loaded takes nothing away.
    const bool replaces = !add_file || trace_file_in_use();
    std::unique_ptr<CZeptElfFileLoaderOv> provider;
    int result = -1;
    if (!replaces && provider_count_ >= program_image_provider_limit) {
        std::snprintf(text_, sizeof text_, "%s", elf_file_limit_text);
    } else {
        try {
            provider = std::make_unique<CZeptElfFileLoaderOv>();
            result = provider->load(path, text_, static_cast<int>(sizeof text_));
        } catch (const std::bad_alloc&) {
            std::snprintf(text_, sizeof text_, "%s", elf_memory_text);
            result = -1;
        }
    }
    if (result == 0) {
        if (replaces) unload_all();
        ++revision_;
        providers_[provider_count_++] = provider.release();
    }
    if (text != nullptr) *text = text_[0] != '\0' ? text_ : nullptr;
    return result;
}

void ProgramImage::unload_all() {
    ++revision_;
    trace_file_.reset();
    for (uint32_t i = 0; i < provider_count_; ++i) {
        if (providers_[i] == &trace_file_) continue;
        providers_[i]->unload();
        delete providers_[i];
    }
    for (uint32_t i = 0; i < provider_count_; ++i) providers_[i] = nullptr;
    provider_count_ = 0;
}

void ProgramImage::add_trace_file_code_symbol(uint32_t start, uint32_t size, const char* name) {
    ++revision_;
    if (provider_count_ == 0) {
        trace_file_.reset();
        providers_[provider_count_++] = &trace_file_;
    }
    trace_file_.add_code_symbol(start, size, name);
}

void ProgramImage::add_trace_file_data_symbol(uint32_t start, uint32_t size, const char* name) {
    ++revision_;
    if (provider_count_ == 0) {
        trace_file_.reset();
        providers_[provider_count_++] = &trace_file_;
    }
    trace_file_.add_data_symbol(start, size, name);
}

void ProgramImage::store_code_line(uint32_t address, const uint8_t bytes[code_line_size]) {
    // Code that cannot be held fails the load: without it the messages would lose their
    // addresses, listings and symbols without a word.
    if (!code_image_.store_line(address, bytes)) throw std::bad_alloc();
}

void ProgramImage::providers_code_symbol(uint32_t address, uint8_t length, SymbolInfo* out,
                                         uint64_t* code) {
    *out = SymbolInfo{};
    for (uint32_t i = 0; i < provider_count_; ++i) {
        providers_[i]->get_code_symbol(address, length, out, code);
        if (out->flags != 0) break;
        uint32_t alias = 0;
        if (address_alias(address, &alias)) {
            providers_[i]->get_code_symbol(alias, length, out, code);
            if (out->flags != 0) break;
        }
    }
    record_code_symbol(*out);
}

void ProgramImage::record_code_symbol(const SymbolInfo& symbol) {
    // The start as the provider gives it, also in the core-local window: the providers are asked
    // with the address as it stands, so the listing finds the symbol there again (under the
    // global address of a core's scratchpad, a symbol of the local window is not found).
    if (accessed_code_.collecting() && symbol.name != nullptr) accessed_code_.record(symbol.start);
}

bool ProgramImage::providers_read_code(uint32_t address, uint8_t length, uint64_t* code) {
    for (uint32_t i = 0; i < provider_count_; ++i) {
        if (providers_[i]->read_code(address, length, code) == 2) return true;
        uint32_t alias = 0;
        if (address_alias(address, &alias) && providers_[i]->read_code(alias, length, code) == 2)
            return true;
    }
    return false;
}

bool ProgramImage::code_image_asked(bool provider_has_code) const {
    return !callbacks_active_ || effective_mode_ == ZCTRL_RCFD_DEVICE ||
           (effective_mode_ == ZCTRL_RCFD_ELF_FIRST && !provider_has_code);
}

namespace {

// Both code outputs by the one rule: image bytes first, provider bytes second, each standing in
// for the other when only one source delivered.
void write_code(uint64_t* code, uint64_t* provider_code, bool image_has, uint64_t image_bytes,
                bool provider_has, uint64_t provider_bytes) {
    if (code != nullptr) *code = image_has ? image_bytes : provider_has ? provider_bytes : 0;
    if (provider_code != nullptr)
        *provider_code = provider_has ? provider_bytes : image_has ? image_bytes : 0;
}

}  // namespace

void ProgramImage::get_code_symbol(uint8_t core, uint32_t address, uint8_t length, SymbolInfo* out,
                                   uint64_t* code, uint64_t* provider_code) {
    uint64_t provider_bytes = 0;
    providers_code_symbol(address, length, out, &provider_bytes);
    const bool provider_has = (out->flags & SYMBOL_HAS_CODE) != 0;
    uint64_t image_bytes = 0;
    bool image_has = false;
    if (length > 0 && code_image_asked(provider_has))
        image_has = code_image_.read(core, address, length, &image_bytes);
    if (image_has && !provider_has) out->flags |= SYMBOL_HAS_CODE;
    write_code(code, provider_code, image_has, image_bytes, provider_has, provider_bytes);
    if (captured_code_.capturing() && length > 0 && (image_has || provider_has))
        capture_code(core, address, length, image_has);
}

uint8_t ProgramImage::read_code(uint8_t core, uint32_t address, uint8_t length, uint64_t* code,
                                uint64_t* provider_code) {
    uint64_t provider_bytes = 0;
    bool provider_has = false;
    if (accessed_code_.collecting()) {
        // Through the symbol look-up, so that the symbol that holds the code is recorded.
        SymbolInfo symbol;
        providers_code_symbol(address, length, &symbol, &provider_bytes);
        provider_has = (symbol.flags & SYMBOL_HAS_CODE) != 0;
        if (!provider_has) provider_bytes = 0;
    } else {
        provider_has = providers_read_code(address, length, &provider_bytes);
    }
    uint64_t image_bytes = 0;
    bool image_has = false;
    if (code_image_asked(provider_has))
        image_has = code_image_.read(core, address, length, &image_bytes);
    write_code(code, provider_code, image_has, image_bytes, provider_has, provider_bytes);
    if (captured_code_.capturing() && length > 0 && (image_has || provider_has))
        capture_code(core, address, length, image_has);
    return provider_has || image_has ? 2 : 0;
}

void ProgramImage::capture_code(uint8_t core, uint32_t address, uint8_t length, bool from_image) {
    // The code image keeps core-local and cached addresses under another address, line by line
    // alike: the lines of the read lie at the same offsets in both address spaces.
    const uint32_t image_address = code_image_.image_address(core, address);
    const uint32_t offset = image_address % code_line_size;
    const uint32_t lines = (offset + length + code_line_size - 1) / code_line_size;
    for (uint32_t i = 0; i < lines; ++i) {
        const uint32_t image_line = image_address - offset + i * code_line_size;
        if (captured_code_.holds(image_line)) continue;
        uint8_t bytes[code_line_size] = {};
        if (from_image) {
            code_image_.copy_line(image_line, bytes);
        } else {
            // The line's bytes as the providers hold them, eight at a time, else two at a time
            // (a section may end inside the line).
            const uint32_t line = address - offset + i * code_line_size;
            for (uint32_t at = 0; at < code_line_size; at += 8) {
                uint64_t word = 0;
                if (providers_read_code(line + at, 8, &word)) {
                    std::memcpy(bytes + at, &word, 8);
                    continue;
                }
                for (uint32_t half = at; half < at + 8; half += 2) {
                    if (providers_read_code(line + half, 2, &word))
                        std::memcpy(bytes + half, &word, 2);
                }
            }
        }
        captured_code_.store(image_line, bytes);
    }
}

void ProgramImage::get_data_symbol(uint8_t core, uint32_t address, SymbolInfo* out,
                                   uint32_t range_end) {
    find_data_symbol(memory_map_, generation_, g_register_database, core, address, out, range_end);
}

void ProgramImage::get_data_symbol(DeviceMemory& memory, uint8_t core, uint32_t address,
                                   SymbolInfo* out, uint32_t range_end) {
    find_data_symbol(memory.map(), memory.generation(), memory.names(), core, address, out,
                     range_end);
}

void ProgramImage::find_data_symbol(MemoryMap& map, uint32_t generation,
                                    const RegisterDatabase& names, uint8_t core, uint32_t address,
                                    SymbolInfo* out, uint32_t range_end) {
    *out = SymbolInfo{};
    const uint32_t region_address = core_local(address) ? map.to_global(core, address) : address;
    const char* region_name = nullptr;
    uint32_t region_start = 0, region_size = 0;
    int row = 0;
    map.region_at(region_address, &region_name, &region_start, &region_size, &row);
    if (region_address >= task_state_first && region_address <= task_state_last)
        region_name = stdsw_name(region_address, range_end, &region_start);

    // A provider's symbol counts only in the segment and memory region of the address; a provider
    // is not asked again with the address's alias, whose symbols lie in another segment.
    for (uint32_t i = 0; i < provider_count_; ++i) {
        SymbolInfo hit{};
        providers_[i]->get_data_symbol(address, &hit);
        if (hit.flags == 0) continue;
        if ((hit.start >> 28) == (address >> 28) && map.find_index(hit.start) == row) {
            *out = hit;
            // A text shows this symbol: a trace file written from here must carry it.
            accessed_data_.record(address);
            return;
        }
        break;
    }
    if (region_name != nullptr)
        *out = SymbolInfo{region_start, region_size, SYMBOL_FOUND, region_name};
    const uint32_t segment = address >> 28;
    if (segment == 0xE || segment == 0xF ||
        (generation == 2 && segment == 0xA && address >= 0xA8000000u)) {
        if (const char* register_name = names.find_name(address))
            *out = SymbolInfo{address, 0, SYMBOL_FOUND, register_name};
    }
}

bool ProgramImage::find_symbol_range(bool is_code, const char* name, uint32_t* start, uint32_t* end,
                                     uint8_t segment) {
    *start = 0;
    *end = 0;
    if (name == nullptr) return false;
    if (std::strchr(name, '.') != nullptr) {
        // Names are compared in upper case; a copy that would not fit its buffer finds nothing.
        char upper[1024];
        const std::size_t length = strnlen(name, sizeof upper);
        if (length >= sizeof upper) return false;
        for (std::size_t i = 0; i <= length; ++i)
            upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
        if (std::strncmp(upper, ".ALL", 4) == 0) {
            *start = is_code ? 2 : 0;
            *end = 0xFFFFFFFFu;
            return true;
        }
        if (std::strncmp(upper, ".STDSW", 6) == 0) {
            stdsw_range(upper, start, end);
            return true;
        }
        return memory_map_.find_region(upper, start, end, segment);
    }
    uint32_t symbol_start = 0, size = 0;
    bool found = trace_file_.find_symbol_address(is_code, name, &symbol_start, &size);
    for (uint32_t i = 0; !found && i < provider_count_; ++i)
        found = providers_[i]->find_symbol_address(is_code, name, &symbol_start, &size);
    if (found) {
        *start = symbol_start;
        *end = size != 0 ? symbol_start + size - 1 : symbol_start;
        return true;
    }
    if (is_code) return false;
    const uint32_t address = g_register_database.find_address(name);
    if (address == 0) return false;
    *start = address;
    *end = address;
    return true;
}

void ProgramImage::record_data_access(uint32_t address) { accessed_data_.record(address); }

}  // namespace zept
