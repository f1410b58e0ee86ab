// ELF reader: loads one 32-bit little-endian ELF file of the traced program and answers which
// function or data object covers an address, where a named symbol lies, what the program headers
// say and where the bytes of a target address lie in the loaded segment images.
//
// The whole file is read with one read, checked against its own size before anything is copied,
// and released again; the loader keeps copies of the headers, the segment images, the string and
// symbol tables and the symbol lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zept {

// Size of the error-text buffer the caller gives to ElfLoader::load.
inline constexpr std::size_t elf_error_text_size = 2048;

// Largest segment (p_memsz) whose image the loader holds; a larger one is loaded without an image,
// so its code cannot be read. No program image of these devices comes near it.
inline constexpr uint32_t elf_segment_size_limit = 64u * 1024 * 1024;

// The text of a load that ran out of memory: for the file's stream or bytes, its header tables, its
// symbol and string tables or its symbol lists.
inline constexpr const char* elf_memory_text = "Failed to allocate memory";

// Longest stored symbol name unless the name's first '.' lies further on (see elf_stored_name).
inline constexpr std::size_t elf_name_limit = 256;

// One entry of a symbol list. `name` points into the loader's name pool and stays valid until the
// loader is destroyed.
struct ElfSymbol {
    const char* name;  // stored form of the symbol's name
    uint32_t address;  // st_value
    uint32_t size;     // st_size, adjusted in the address-ordered lists
};

// The ELF header fields the loader copies.
struct ElfHeader {
    uint8_t ident[16];
    uint16_t type;
    uint16_t machine;
    uint32_t version;
    uint32_t entry;
    uint32_t phoff;
    uint32_t shoff;
    uint32_t flags;
    uint16_t ehsize;
    uint16_t phentsize;
    uint16_t phnum;
    uint16_t shentsize;
    uint16_t shnum;
    uint16_t shstrndx;
};

// One ELF32 program header, fields in file order.
struct ElfProgramHeader {
    uint32_t type, offset, vaddr, paddr, filesz, memsz, flags, align;
};

// One ELF32 section header, fields in file order.
struct ElfSectionHeader {
    uint32_t name, type, flags, addr, offset, size, link, info, addralign, entsize;
};

// Returns the stored form of a symbol name of `length` characters (the name need not be
// terminated): names are cut to 256 characters, except that a name whose first '.' lies at or
// after the cut, or is followed by a second '.', is stored up to that first '.'.
std::string elf_stored_name(const char* name, std::size_t length);

class ElfLoader {
public:
    // An empty loader: no path, no tables; every query answers false, null or 0.
    ElfLoader();
    virtual ~ElfLoader();
    ElfLoader(const ElfLoader&) = delete;
    ElfLoader& operator=(const ElfLoader&) = delete;

    // Segment addresses are p_paddr when true (the initial value), p_vaddr when false. Set it
    // before load.
    bool use_physical_address = true;

    // Stores a copy of the path of the file to load; null leaves the stored path unchanged.
    void set_path(const char* path);

    // Reads and parses the file at the stored path. Returns true on success (the buffer is left
    // untouched). Returns false with a message in `error_text` (a buffer of elf_error_text_size
    // characters, cut to fit, always terminated) when the file cannot be found, opened or read,
    // is empty or too large, is not a 32-bit little-endian ELF file, or declares a table, segment,
    // section or link outside the file; the loader then holds nothing. A segment larger than
    // elf_segment_size_limit is no refusal: it is kept without an image, and so is a segment whose
    // image cannot be allocated. Any other allocation that fails (the file's stream or bytes, the
    // tables, the symbol and string tables, the symbol lists and their searches) fails the load
    // with elf_memory_text. Call once per loader.
    bool load(char* error_text);

    // Finds the function that holds `address`. True with its stored name, start and adjusted size
    // (size may be null). False with name null, start 0, size 0 when none does; false without
    // writing the outputs when the loader holds no symbol lists.
    bool find_function(uint32_t address, const char** name, uint32_t* start, uint32_t* size);

    // The same over the data objects; where objects overlap the answer depends on the search
    // cursor (the first met walking from the previous answer toward the address).
    bool find_data(uint32_t address, const char** name, uint32_t* start, uint32_t* size);

    // Finds a function by stored name: true with its symbol-table address and size (size may be
    // null). False (outputs without meaning) when there is none or no symbol lists are held.
    bool find_function_address(const char* name, uint32_t* start, uint32_t* size) const;

    // Finds a data object by stored name: true with the address and adjusted size of the one at
    // the lowest address. False (outputs without meaning) when there is none.
    bool find_data_address(const char* name, uint32_t* start, uint32_t* size) const;

    // Program-header queries; `index` must be below segment_count().
    uint16_t segment_count() const { return header_.phnum; }
    uint32_t segment_size(uint32_t index) const { return program_headers_[index].memsz; }
    uint32_t segment_address(uint32_t index) const;
    bool segment_is_executable(uint32_t index) const {
        return (program_headers_[index].flags & 1) != 0;
    }

    // Image of segment `index` (segment_size bytes), null when it has none.
    const uint8_t* segment_image(uint32_t index) const;

    // Returns a pointer to the byte of `address` in the image of the executable segment that
    // holds it, or null (no symbol lists held, no executable segment with an image holds it).
    // When `available` is given it receives the number of image bytes from the pointer to the
    // segment's end (0 with a null result); no read may go beyond them.
    const uint8_t* image_pointer(uint32_t address, uint32_t* available = nullptr);

    // Index of the first program header whose range holds the address, whatever its flags; 0 when
    // none does or no symbol lists are held.
    uint32_t segment_containing(uint32_t address) const;

    // The first function start above `address`, or 2^32 when no function starts above it.
    uint64_t next_function_start(uint32_t address) const;

    // Counts of the address-ordered lists (0 before a load) and the lists themselves, for tests
    // and the provider's scan.
    uint32_t function_count() const { return static_cast<uint32_t>(functions_.size()); }
    uint32_t data_count() const { return static_cast<uint32_t>(data_.size()); }
    const ElfSymbol* functions() const { return functions_.data(); }
    const ElfSymbol* data_objects() const { return data_.data(); }

    const ElfHeader& header() const { return header_; }

private:
    // A list searched by address: the start addresses in a compact array, and, for a list whose
    // entries overlap, a max-tree over their exclusive ends, so that the walk from the cursor is
    // answered in logarithmic time with the same result. Where no two entries overlap, at most
    // one entry holds an address and the tree is not needed.
    struct AddressIndex {
        std::vector<uint32_t> starts;  // the entries' addresses, ascending
        // Buckets of equal address width over [starts.front(), starts.back()]: bucket j begins at
        // the first entry whose start lies at or above starts.front() + (j << shift), so that a
        // search looks only inside one bucket.
        std::vector<uint32_t> buckets;
        uint32_t shift = 0;
        // Number of entries whose start is at or below `address` (0 when none is).
        uint32_t count_at_or_below(uint32_t address) const;
        bool disjoint = true;        // no two entries hold a common address
        std::vector<uint64_t> tree;  // max of the ends over each node's range; leaves at [leaves..)
        uint32_t leaves = 0;
        void build(const std::vector<ElfSymbol>& list);
        // Lowest index in [lo, hi] whose end exceeds `address`, or -1.
        int64_t first_above(uint32_t lo, uint32_t hi, uint64_t address) const;
        // Highest index in [lo, hi] whose end exceeds `address`, or -1.
        int64_t last_above(uint32_t lo, uint32_t hi, uint64_t address) const;
    };

    int64_t bisect_function_name(const char* name) const;
    bool parse(const uint8_t* file, std::size_t file_size, char* error_text);
    // Builds the symbol lists from the loaded symbol and string tables, by the four steps below.
    void build_symbol_lists();
    // Takes the global and local objects and functions (not the ".L" ones) with their stored names
    // into functions_ and data_ (ascending by address) and function_names_ (ascending by name);
    // false, with the lists empty, when the symbol table links no string table. std::bad_alloc
    // when the memory for them runs out: a file whose symbols cannot be held is not loaded.
    bool take_symbols();
    // Merges the functions of one address into one (the larger size, then a name without a leading
    // "__", then the longer name; else the earlier) and cuts a function that runs into the next one
    // at that one's start (a function of size 0 inside another is dropped).
    void merge_functions();
    // Gives functions and data objects of size 0 the distance to the next one when it lies in the
    // same 256 MiB region (for functions only when closer than 0x4000 bytes); a data object whose
    // next one lies in another region reaches to its region's end.
    void fill_zero_sizes();
    // The address indexes of both lists and the name searches.
    void build_searches();
    void clear_tables();
    static bool search(const std::vector<ElfSymbol>& list, const AddressIndex& index,
                       uint32_t& cursor, uint32_t address, const char** name, uint32_t* start,
                       uint32_t* size);

    uint32_t function_cursor_ = 0;
    uint32_t data_cursor_ = 0;
    std::string path_;
    ElfHeader header_{};
    std::vector<ElfProgramHeader> program_headers_;
    std::vector<ElfSectionHeader> section_headers_;
    std::vector<std::unique_ptr<uint8_t[]>> segment_images_;
    std::vector<std::vector<uint8_t>> section_images_;
    uint32_t symbol_table_index_ = 0;

    bool has_lists_ = false;
    std::vector<char> name_pool_;            // every stored name, NUL-terminated
    std::vector<ElfSymbol> functions_;       // ascending by address, merged, sizes adjusted
    std::vector<ElfSymbol> data_;            // ascending by address, sizes adjusted
    std::vector<ElfSymbol> function_names_;  // ascending by name, symbol-table sizes
    // The answers of the name searches, worked out once: name -> index into function_names_
    // (the entry the bisection meets) and name -> index into data_ (the lowest address).
    std::unordered_map<std::string_view, uint32_t> function_by_name_;
    std::unordered_map<std::string_view, uint32_t> data_by_name_;
    AddressIndex function_index_;
    AddressIndex data_index_;

    int32_t segment_cursor_ = -1;  // segment of the last image_pointer answer, -1 none
    uint32_t segment_cursor_start_ = 0;
    uint64_t segment_cursor_end_ = 0;
};

}  // namespace zept
