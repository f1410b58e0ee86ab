// The program image: zept_decoder's knowledge of the traced program and of the target's memory.
//
// It keeps the current device, an ordered list of up to 16 symbol providers (ELF files, or the
// symbols of a .zept trace file, never both), the code image of target memory, the device's memory
// map, the caller's device callbacks and the code-source mode, and answers code symbols with their
// instruction bytes, data symbols (falling back to register and region names) and address ranges
// by name. One object, g_program_image, lives for the whole run of the library; like the rest of
// the library it is used from one thread at a time.
#pragma once

#include <cstdint>

#include "accessed_address_list.h"
#include "code_capture.h"
#include "code_image.h"
#include "device_memory.h"
#include "memory_map.h"
#include "symbol_info.h"
#include "symbol_provider.h"
#include "trace_file_symbols.h"
#include "zept_decoder.h"

namespace zept {

inline constexpr uint32_t program_image_provider_limit = 16;
inline constexpr uint32_t program_image_text_size = 256;
inline constexpr uint32_t range_text_size = 400;

// Text of load_elf_file when 16 files are loaded already.
inline constexpr const char* elf_file_limit_text = "Cannot load more than 16 ELF files";

class ProgramImage {
public:
    // No device, no providers, no callbacks, mode ZCTRL_RCFD_DEVICE. Allocates nothing.
    constexpr ProgramImage() noexcept = default;
    ~ProgramImage();
    ProgramImage(const ProgramImage&) = delete;
    ProgramImage& operator=(const ProgramImage&) = delete;

    // Sets the device and the caller's callback record (null for none; kept by pointer, it must
    // stay valid until the next set_device). When the record's get_device_id answers a nonzero id,
    // that id becomes the device and the callbacks are active; otherwise `device_type` is the
    // device. Then: the trace-file symbols are emptied (and dropped from the provider list), the
    // register names and the memory map of the device are selected, the code image is emptied, and
    // the requested code-source mode is applied again. ELF files stay loaded. std::bad_alloc,
    // nothing changed, when the memory for the device's register names runs out.
    void set_device(uint32_t device_type, const zeptdl_device_callback_st* callbacks);

    // Sets the code-source mode; ZCTRL_RCFD_BY_CALLBACK is resolved now, through the callbacks'
    // code_from_device, when the callbacks are active. With `collect` the collection of accessed
    // addresses and code lines starts afresh (both lists' blocks are made when absent); without it
    // both lists and the captured code lines are freed and nothing is collected. Either way both
    // listings start empty.
    void set_code_source(zctrl_rcfd_et mode, bool collect);
    // Ends the collection of accessed data addresses (its block is freed) while code symbols and
    // code lines are still collected: for a collection of what a decoding reads, where every data
    // access would be recorded.
    void stop_data_collection() { accessed_data_.release(); }

    // Loads an ELF file as a further provider (add_file) or in place of every loaded one; a loaded
    // file also replaces the symbols of a trace file, with add_file too. Returns 0 (loaded) or -1
    // (not loaded: nothing changed, the providers and the trace file's symbols are those of
    // before). `text` receives null or a text owned by the program image, valid until the next
    // load: the reader's error text (elf_memory_text when the memory for the file's stream, bytes,
    // tables, symbol lists or scan runs out), the duplicates warning after a successful load, or
    // elf_file_limit_text when a file is added to 16 loaded ones.
    int load_elf_file(const char* path, bool add_file, const char** text);

    // Unloads every ELF file and empties the trace-file symbols; the provider list becomes empty.
    void unload_all();

    // Symbols of a trace file's symbols section. With an empty provider list the trace-file
    // symbols (emptied) become its only entry first. `name` is copied.
    void add_trace_file_code_symbol(uint32_t start, uint32_t size, const char* name);
    void add_trace_file_data_symbol(uint32_t start, uint32_t size, const char* name);

    // Stores one 32-byte line of a trace file's code section in the code image, under the line
    // where reads look for it (CodeImage::stored_line_address). std::bad_alloc, the line not
    // stored, when the memory for its page runs out.
    void store_code_line(uint32_t address, const uint8_t bytes[code_line_size]);

    // The code symbol at an address (name and extent from the providers) and, with `length` 1 to
    // 8, the instruction bytes there: from the providers and/or the code image as the code-source
    // mode says. With both code outputs given: `code` gets the code-image bytes when there are
    // any, else the provider bytes; `provider_code` the provider bytes when there are any, else
    // the code-image bytes; 0 when neither delivered. `core` is the core that made the access
    // (for core-local scratchpad addresses). A miss leaves `out` cleared.
    void get_code_symbol(uint8_t core, uint32_t address, uint8_t length, SymbolInfo* out,
                         uint64_t* code, uint64_t* provider_code);

    // The instruction bytes at an address, chosen like get_code_symbol's; both outputs are always
    // written (given that they are not null). Returns 2 when either source delivered bytes, else 0.
    uint8_t read_code(uint8_t core, uint32_t address, uint8_t length, uint64_t* code,
                      uint64_t* provider_code);

    // The data symbol at an address: a provider's symbol in the same segment and memory region,
    // else a register name (peripheral segments), else a task-state pseudo name or the memory
    // region. `range_end` is 0 except for range texts. A miss leaves `out` cleared. Names are owned
    // by their source: a provider's until it is unloaded or reset, the others constant.
    void get_data_symbol(uint8_t core, uint32_t address, SymbolInfo* out, uint32_t range_end);
    // The same on the device of `memory` (its memory map, generation and register names) in place
    // of the image's device; the providers are the image's.
    void get_data_symbol(DeviceMemory& memory, uint8_t core, uint32_t address, SymbolInfo* out,
                         uint32_t range_end);

    // The address range [start, end] (end inclusive) of a name: ".ALL", the ".STDSW" task-state
    // names and memory regions for names with a '.' (compared in upper case; a region only in
    // `segment` unless it is above 15); symbols of the providers, and for data register names,
    // for names without. False with 0, 0 when nothing has the name; a null name or a name with a
    // '.' of 1024 characters or more has none.
    bool find_symbol_range(bool is_code, const char* name, uint32_t* start, uint32_t* end,
                           uint8_t segment);

    // Records the address of a data access while accessed data addresses are being collected.
    void record_data_access(uint32_t address);

    // Listings for a trace-file writer. While collection is on, every code look-up that finds a
    // named provider symbol records the symbol's start (as the provider gives it), every data
    // look-up that finds a symbol of a provider's table and record_data_access record the data
    // address, and every code read that delivers bytes captures the 32-byte lines it read from,
    // whole, from the source that delivered them (the code image or a provider; bytes the source
    // does not hold are 0), under their code-image address. With `first` set a listing stops its
    // list's collecting (and the capture of code lines), sorts it without repeats and starts from
    // its beginning; it can be listed again from the beginning with `first` set.
    //
    // The next code line for the trace file's code section: once collection was started, the
    // captured lines; otherwise the used lines of the code image that hold target memory. 32 with
    // its address and bytes, 0 at the end.
    uint32_t next_code_line(uint32_t* address, uint8_t bytes[code_line_size], bool first);
    // The code symbol of the next recorded symbol start (looked up with core 0): true, or false at
    // the end. Symbols of a trace file are listed as they stand in its table, in the order they
    // were added, every entry that starts at a recorded start: where they overlap, the one added
    // last answers for an address, so a file that lists them in this order answers alike.
    // `order` (may be null) receives the symbol's place in the listing's order: the table index
    // of a trace-file symbol, 2^32 + start for a symbol of an ELF file.
    bool next_code_symbol(SymbolInfo* out, bool first, uint64_t* order = nullptr);
    // The next data symbol of a symbol table (flags SYMBOL_FOUND and SYMBOL_FROM_TABLE) that holds
    // a recorded data address, each once and in address order (a trace file's in the order of its
    // table, as for code symbols): true, or false at the end. Region and register names are not
    // listed. `order` as for next_code_symbol. With `memory` the symbols are looked up on its
    // device (get_data_symbol with it), as the texts of messages decoded on it show them; it must
    // be the same for every call of one listing.
    bool next_data_symbol(SymbolInfo* out, bool first, uint64_t* order = nullptr,
                          DeviceMemory* memory = nullptr);

    // A text of the address range [first, last] in terms of symbols: the addresses in
    // "0x%8.8X" form on the first line, then the names, each with "+all" (the symbol's last
    // address), "+<hex offset>" or nothing (a symbol of one address, or a range that is exactly
    // one symbol); ".ALL" for the whole address space. The text is owned by the program image and
    // valid until the next call.
    const char* format_range_text(bool is_code, uint32_t first, uint32_t last);
    // Reads the first line of a range text (at most 255 characters) as one or two expressions that
    // parse_symbol_expression reads: the first gives start and end, a second that parses replaces
    // the end. False with 0, 0 when there is no word or the first does not parse.
    bool parse_range_text(bool is_code, const char* text, uint32_t* start, uint32_t* end);
    // Reads one expression: "0"; a name of up to 127 letters, digits, '_' and '.' alone (its
    // range), followed by "+all" or "+ALL" (its last address) or by '+' and a hexadecimal offset
    // (the address that far from its start); or a hexadecimal number of up to 16 digits, with or
    // without "0x", that names no symbol. Other text behind a name is not read. What does not fit
    // (a longer name, an offset or a number above 32 bits, an address past 0xFFFFFFFF) is
    // refused: false with 0, 0.
    bool parse_symbol_expression(bool is_code, const char* word, uint32_t* start, uint32_t* end);

    const AccessedAddressList& accessed_code() const { return accessed_code_; }
    const AccessedAddressList& accessed_data() const { return accessed_data_; }
    const CodeCapture& captured_code() const { return captured_code_; }

    // A count that changes with every change of the program image: its device, callbacks and
    // code-source mode, its providers and symbols, and what its code image holds. Answers worked
    // out from the image (code, symbols) and kept are stale once it has changed.
    uint32_t revision() const { return revision_ + code_image_.changes(); }

    uint32_t device() const { return device_; }
    uint32_t generation() const { return generation_; }
    // The device whose register names the data-symbol look-ups read: the last nonzero device set
    // (a device of 0 keeps the names of the one before).
    uint32_t register_names_device() const { return names_device_; }
    bool callbacks_active() const { return callbacks_active_; }
    zctrl_rcfd_et requested_mode() const { return requested_mode_; }
    zctrl_rcfd_et effective_mode() const { return effective_mode_; }
    uint32_t provider_count() const { return provider_count_; }
    CZeptElfFileLoader* provider(uint32_t index) const {
        return index < provider_count_ ? providers_[index] : nullptr;
    }
    CZeptElfFromZeptFile& trace_file_symbols() { return trace_file_; }
    CodeImage& code_image() { return code_image_; }
    MemoryMap& memory_map() { return memory_map_; }

private:
    void providers_code_symbol(uint32_t address, uint8_t length, SymbolInfo* out, uint64_t* code);
    // get_data_symbol with the given memory map, generation and register names.
    void find_data_symbol(MemoryMap& map, uint32_t generation, const RegisterDatabase& names,
                          uint8_t core, uint32_t address, SymbolInfo* out, uint32_t range_end);
    void record_code_symbol(const SymbolInfo& symbol);
    bool providers_read_code(uint32_t address, uint8_t length, uint64_t* code);
    void capture_code(uint8_t core, uint32_t address, uint8_t length, bool from_image);
    void stop_collecting();
    bool code_image_asked(bool provider_has_code) const;
    bool trace_file_in_use() const { return provider_count_ > 0 && providers_[0] == &trace_file_; }
    // The next entry of the trace file's code or data table from `table_cursor_[is_code]` on
    // whose start `list` holds, skipping symbols of size 0 (no address finds them).
    bool next_trace_file_symbol(bool is_code, const AccessedAddressList& list, SymbolInfo* out,
                                uint64_t* order);

    MemoryMap memory_map_;
    CodeImage code_image_;
    CZeptElfFileLoader* providers_[program_image_provider_limit] = {};
    uint32_t provider_count_ = 0;
    CZeptElfFromZeptFile trace_file_;
    uint32_t device_ = 0;
    uint32_t generation_ = 0;
    uint32_t names_device_ = 0;
    bool callbacks_active_ = false;
    char text_[program_image_text_size] = {};
    zctrl_rcfd_et requested_mode_ = ZCTRL_RCFD_DEVICE;
    zctrl_rcfd_et effective_mode_ = ZCTRL_RCFD_DEVICE;
    AccessedAddressList accessed_code_;
    AccessedAddressList accessed_data_;
    CodeCapture captured_code_;
    uint32_t table_cursor_[2] = {};  // listing cursors over the trace file's data and code tables
    char range_text_[range_text_size] = {};
    uint32_t revision_ = 0;  // changes of the image other than those of its code image
};

// The library's one program image: constant-initialised, so it exists before any other global
// object of the library is constructed; destroyed when the library is unloaded, after the decoder
// context. Defined with the library's other global objects (decoder/decoder_globals.cpp).
extern ProgramImage g_program_image;

}  // namespace zept
