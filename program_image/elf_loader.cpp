/*
 * Reads one 32-bit little-endian ELF file whole into memory and keeps what the symbol look-ups
 * need: its program and section headers, a zero-padded image of each loadable segment, copies of
 * its symbol and string tables, and function and data symbol lists sorted by address with name
 * indices beside them. set_path and then load must come first; until a parse has built the lists,
 * every find and image_pointer call misses. Address look-ups go through search, which starts at a
 * per-list cursor left by the previous hit. It uses a bucket index over the starts and, when
 * entries overlap, a max-tree over their ends. image_pointer likewise caches the last executable
 * segment it answered with.
 */
#include "elf_loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace zept {

namespace {

// Sizes in bytes of the ELF32 file header, one program header entry, one section header entry and
// one symbol entry; the tables are stepped through with these fixed sizes, not with the entry
// sizes the header states.
constexpr std::size_t elf_header_size = 52;
constexpr std::size_t program_header_size = 32;
constexpr std::size_t section_header_size = 40;
constexpr std::size_t symbol_size = 16;
// Section types of a symbol table and a string table, the only sections whose contents are copied.
constexpr uint32_t sht_symtab = 2;
constexpr uint32_t sht_strtab = 3;
// Value of ident byte 4 for a 32-bit file.
constexpr uint8_t elfclass32 = 1;

// Little-endian reads at any alignment, byte by byte; e.g. bytes 34 12 give 0x1234.
uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// True when [offset, offset + length) lies inside a file of `file_size` bytes.
bool inside(uint64_t offset, uint64_t length, std::size_t file_size) {
    // Compared as length against what is left after offset, so a huge offset plus length cannot
    // wrap: offset 10, length 20 in a file of 25 bytes gives 20 <= 15, false.
    return offset <= file_size && length <= file_size - offset;
}

template <typename... Args>
void set_error(char* error_text, const char* format, Args... args) {
    // snprintf cuts the text to elf_error_text_size - 1 characters and always ends it, so
    // error_text must hold that many bytes.
    std::snprintf(error_text, elf_error_text_size, format, args...);
}

// Plain text goes through "%s" so that a '%' in it is printed, not read as a conversion.
void set_error(char* error_text, const char* text) {
    std::snprintf(error_text, elf_error_text_size, "%s", text);
}

// Exclusive end of the addresses a symbol holds: a symbol of size 0 holds its own address.
uint64_t symbol_end(const ElfSymbol& s) {
    // Computed in 64 bits so a symbol ending at the top of the address space does not wrap to 0;
    // e.g. address 0x100 with size 0 gives end 0x101.
    return static_cast<uint64_t>(s.address) + (s.size != 0 ? s.size : 1);
}

bool starts_with(const char* s, const char* prefix) {
    return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// Orders by strcmp of the stored names; used with stable_sort, so functions of equal name keep
// their symbol-table order.
struct ByName {
    bool operator()(const ElfSymbol& a, const ElfSymbol& b) const {
        return std::strcmp(a.name, b.name) < 0;
    }
};

}  // namespace

std::string elf_stored_name(const char* name, std::size_t length) {
    // Keeps at most elf_name_limit characters. A name with a dot after its first character is cut
    // before the first dot when that dot is followed by another dot or lies at or past the last
    // kept character: "foo." and "foo..bar" both become "foo", while "foo.bar" stays whole when it
    // fits.
    std::size_t n = std::min(length, elf_name_limit);
    if (length == 0) return std::string();
    const void* dot_at = std::memchr(name, '.', length);
    if (dot_at == nullptr) return std::string(name, n);
    const std::size_t d = static_cast<const char*>(dot_at) - name;
    if (d == 0) return std::string(name, n);
    if (d >= n - 1 || (d + 1 < length && name[d + 1] == '.')) return std::string(name, d);
    return std::string(name, n);
}

ElfLoader::ElfLoader() = default;
ElfLoader::~ElfLoader() = default;

void ElfLoader::set_path(const char* path) {
    // A null path keeps the path set before.
    if (path != nullptr) path_ = path;
}

uint32_t ElfLoader::segment_address(uint32_t index) const {
    // The index is not checked: it must be below the program header count.
    return use_physical_address ? program_headers_[index].paddr : program_headers_[index].vaddr;
}

const uint8_t* ElfLoader::segment_image(uint32_t index) const {
    // Null for an index past the table and for a segment kept without an image (memsz 0, over
    // elf_segment_size_limit, or not allocated).
    return index < segment_images_.size() ? segment_images_[index].get() : nullptr;
}

void ElfLoader::clear_tables() {
    // Run after a failed parse so that no half-built header, image or symbol list remains; with
    // has_lists_ false every find and image_pointer call then misses.
    program_headers_.clear();
    section_headers_.clear();
    segment_images_.clear();
    section_images_.clear();
    name_pool_.clear();
    functions_.clear();
    data_.clear();
    function_names_.clear();
    function_by_name_.clear();
    data_by_name_.clear();
    function_index_ = AddressIndex{};
    data_index_ = AddressIndex{};
    has_lists_ = false;
    header_ = ElfHeader{};
}

bool ElfLoader::load(char* error_text) {
    segment_cursor_ = 0;
    const char* path = path_.c_str();
    struct stat st;
    // stat tells a missing file apart from one that cannot be opened, and gives the byte count
    // read below.
    if (::stat(path, &st) != 0) {
        set_error(error_text, "Cannot find %s", path);
        return false;
    }
    // errno is cleared so that the ENOMEM test reads only what fopen set.
    errno = 0;
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        // A stream the C library could not allocate is no fault of the file.
        if (errno == ENOMEM)
            set_error(error_text, elf_memory_text);
        else
            set_error(error_text, "Cannot open %s for reading", path);
        return false;
    }
    // Each failure from here on closes the stream before returning.
    if (st.st_size == 0) {
        std::fclose(f);
        set_error(error_text, "Cannot load zero length file");
        return false;
    }
    // The byte count of a file is 32-bit signed; no ELF file of these devices comes near 2 GiB.
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) >
                              static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        std::fclose(f);
        set_error(error_text, "Cannot load %s: the file is too large", path);
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    // The whole file goes into one buffer that parse reads from; it is freed when load returns, as
    // every table kept is copied out of it.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
    if (!buffer) {
        std::fclose(f);
        set_error(error_text, elf_memory_text);
        return false;
    }
    // A short read, from an error or a file that shrank after stat, fails the load.
    const std::size_t got = std::fread(buffer.get(), 1, size, f);
    std::fclose(f);
    if (got < size) {
        set_error(error_text, "Failed to read %s", path);
        return false;
    }
    bool ok = false;
    try {
        // parse allocates through std::vector and std::string; running out there becomes the
        // memory text instead of leaving load.
        ok = parse(buffer.get(), size, error_text);
    } catch (const std::bad_alloc&) {
        set_error(error_text, elf_memory_text);
        ok = false;
    }
    if (!ok) clear_tables();
    return ok;
}

bool ElfLoader::parse(const uint8_t* file, std::size_t file_size, char* error_text) {
    // Only bytes 1 to 3 are compared with "ELF"; byte 0 is not checked.
    if (file_size < 4 || std::memcmp(file + 1, "ELF", 3) != 0) {
        set_error(error_text, "Not identified as elf object code");
        return false;
    }
    if (file_size < elf_header_size) {
        set_error(error_text, "ELF header is incomplete: the file is shorter than 52 bytes");
        return false;
    }
    std::memcpy(header_.ident, file, 16);
    header_.type = read16(file + 16);
    header_.machine = read16(file + 18);
    header_.version = read32(file + 20);
    // The version field of a current ELF file is 1; read from a big-endian file it becomes
    // 0x01000000, so any value above 0xFFFF is taken as the wrong byte order.
    if (header_.version > 0xFFFF) {
        set_error(error_text, "Incorrect endianness detected in ELF file");
        return false;
    }
    // A 64-bit file would be misread field by field as a 32-bit one.
    if (header_.ident[4] != elfclass32) {
        set_error(error_text, "Not a 32-bit ELF file: only ELF32 files can be loaded");
        return false;
    }
    header_.entry = read32(file + 24);
    header_.phoff = read32(file + 28);
    header_.shoff = read32(file + 32);
    header_.flags = read32(file + 36);
    header_.ehsize = read16(file + 40);
    header_.phentsize = read16(file + 42);
    header_.phnum = read16(file + 44);
    header_.shentsize = read16(file + 46);
    header_.shnum = read16(file + 48);
    header_.shstrndx = read16(file + 50);

    // The products are taken in 64 bits, at most 65535 entries of 32 or 40 bytes, so they cannot
    // overflow, and inside rejects a table running past the file's end.
    if (header_.phnum > 0 &&
        !inside(header_.phoff, uint64_t{header_.phnum} * program_header_size, file_size)) {
        set_error(error_text, "Program header table lies outside the file");
        return false;
    }
    if (header_.shnum > 0 &&
        !inside(header_.shoff, uint64_t{header_.shnum} * section_header_size, file_size)) {
        set_error(error_text, "Section header table lies outside the file");
        return false;
    }
    // Entries are read at fixed strides from phoff and shoff, whose tables were checked just
    // above.
    program_headers_.resize(header_.phnum);
    for (uint32_t i = 0; i < header_.phnum; ++i) {
        const uint8_t* p = file + header_.phoff + i * program_header_size;
        program_headers_[i] = {read32(p),      read32(p + 4),  read32(p + 8),  read32(p + 12),
                               read32(p + 16), read32(p + 20), read32(p + 24), read32(p + 28)};
    }
    section_headers_.resize(header_.shnum);
    for (uint32_t i = 0; i < header_.shnum; ++i) {
        const uint8_t* p = file + header_.shoff + i * section_header_size;
        section_headers_[i] = {read32(p),      read32(p + 4),  read32(p + 8),  read32(p + 12),
                               read32(p + 16), read32(p + 20), read32(p + 24), read32(p + 28),
                               read32(p + 32), read32(p + 36)};
    }

    // Every segment is checked before any image is allocated.
    for (uint32_t i = 0; i < header_.phnum; ++i) {
        const ElfProgramHeader& ph = program_headers_[i];
        // A segment without memory is skipped; only its file part, at most memsz bytes, must lie
        // in the file, as the rest of its image is zero-filled.
        if (ph.memsz == 0) continue;
        if (!inside(ph.offset, std::min(ph.filesz, ph.memsz), file_size)) {
            set_error(error_text, "Segment %u lies outside the file", i);
            return false;
        }
    }
    for (uint32_t i = 0; i < header_.shnum; ++i) {
        // Only symbol and string tables are copied later, so only they must lie in the file.
        const ElfSectionHeader& sh = section_headers_[i];
        if ((sh.type == sht_symtab || sh.type == sht_strtab) &&
            !inside(sh.offset, sh.size, file_size)) {
            set_error(error_text, "Section %u lies outside the file", i);
            return false;
        }
    }

    if (header_.phnum > 0) {
        segment_images_.resize(header_.phnum);
        for (uint32_t i = 0; i < header_.phnum; ++i) {
            const ElfProgramHeader& ph = program_headers_[i];
            // A segment larger than an image is held for stays without one, as does a segment
            // whose image cannot be allocated: its code cannot be read, but loading goes on and
            // the symbols in it are kept.
            if (ph.memsz == 0 || ph.memsz > elf_segment_size_limit) continue;
            // The image has memsz bytes: the first min(filesz, memsz) come from the file and the
            // rest is zeroed, e.g. filesz 0x100 and memsz 0x180 leave 0x80 zero bytes at the end.
            std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[ph.memsz]);
            if (!image) continue;
            const uint32_t copied = std::min(ph.filesz, ph.memsz);
            std::memcpy(image.get(), file + ph.offset, copied);
            std::memset(image.get() + copied, 0, ph.memsz - copied);
            segment_images_[i] = std::move(image);
        }
    }
    if (header_.shnum > 0) {
        section_images_.resize(header_.shnum);
        for (uint32_t i = 0; i < header_.shnum; ++i) {
            const ElfSectionHeader& sh = section_headers_[i];
            if (sh.type != sht_symtab && sh.type != sht_strtab) continue;
            section_images_[i].assign(file + sh.offset, file + sh.offset + sh.size);
            // Of several symbol tables the last one is the one used.
            if (sh.type == sht_symtab) symbol_table_index_ = i;
        }
        // The lists are built only for a file with sections; without any, has_lists_ stays false
        // and every look-up misses.
        build_symbol_lists();
    }
    return true;
}

void ElfLoader::build_symbol_lists() {
    // Set before the symbols are taken, so a file whose symbol table is missing or broken still
    // serves code through image_pointer, with empty symbol lists.
    has_lists_ = true;
    // The order matters: take_symbols sorts by address, merge_functions needs that order,
    // fill_zero_sizes reads the merged neighbours, and the searches index the final sizes.
    if (!take_symbols()) return;
    merge_functions();
    fill_zero_sizes();
    build_searches();
}

bool ElfLoader::take_symbols() {
    const ElfSectionHeader& symtab = section_headers_[symbol_table_index_];
    const std::vector<uint8_t>& symbols = section_images_[symbol_table_index_];
    // The names come from the string table the symbol table links; a link outside the section
    // table or to a section of another type leaves the lists empty.
    if (symtab.type != sht_symtab || symbols.empty() || symtab.link >= section_headers_.size() ||
        section_headers_[symtab.link].type != sht_strtab)
        return false;
    const std::vector<uint8_t>& strings = section_images_[symtab.link];
    if (strings.empty()) return false;
    const char* string_base = reinterpret_cast<const char*>(strings.data());

    struct Taken {
        std::size_t name_offset;  // in name_pool_
        uint32_t address, size;
        bool function;
    };
    // Memory that runs out here fails the load (std::bad_alloc): a file loaded without its symbols
    // would leave every message of its program without a name.
    std::vector<Taken> taken;
    // Each record holds the name offset at 0, the value at 4, the size at 8 and the info byte at
    // 12; a trailing partial record is ignored.
    const std::size_t count = symbols.size() / symbol_size;
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* rec = symbols.data() + i * symbol_size;
        const uint32_t name_offset = read32(rec);
        const uint8_t info = rec[12];
        const uint8_t binding = info >> 4;
        const uint8_t type = info & 0xF;
        // Only bindings 0 and 1 (local and global) and types 1 and 2 are taken; type 2 goes to the
        // functions, type 1 to the data.
        if (binding > 1 || (type != 1 && type != 2)) continue;
        if (name_offset >=
            strings.size())  // a name outside its string table: the symbol is ignored
            continue;
        const char* raw = string_base + name_offset;
        // strnlen stops at the end of the string table, so an unterminated last name ends there.
        const std::size_t length = strnlen(raw, strings.size() - name_offset);
        // Names starting with ".L" are skipped.
        if (length >= 2 && raw[0] == '.' && raw[1] == 'L') continue;
        const std::string stored = elf_stored_name(raw, length);
        // Offsets into name_pool_ are kept, not pointers, because the pool may move as it grows.
        taken.push_back({name_pool_.size(), read32(rec + 4), read32(rec + 8), type == 2});
        name_pool_.insert(name_pool_.end(), stored.begin(), stored.end());
        name_pool_.push_back('\0');
    }
    // Pointers into the pool are made only once it is complete, so no later insertion can move
    // them.
    for (const Taken& t : taken) {
        const ElfSymbol s{name_pool_.data() + t.name_offset, t.address, t.size};
        (t.function ? functions_ : data_).push_back(s);
    }
    // Symbols of one address keep their symbol-table order.
    auto by_address = [](const ElfSymbol& a, const ElfSymbol& b) { return a.address < b.address; };
    // The name list is copied before the address sort, so equal names keep symbol-table order.
    function_names_ = functions_;
    std::stable_sort(function_names_.begin(), function_names_.end(), ByName{});
    std::stable_sort(functions_.begin(), functions_.end(), by_address);
    std::stable_sort(data_.begin(), data_.end(), by_address);
    return true;
}

void ElfLoader::merge_functions() {
    // Merge functions of one address and cut functions that run into the next one.
    if (functions_.empty()) return;
    // survivor is the index of the last entry kept so far; each later entry is compared only with
    // it.
    std::size_t survivor = 0;
    std::vector<bool> removed(functions_.size(), false);
    for (std::size_t e = 1; e < functions_.size(); ++e) {
        ElfSymbol& S = functions_[survivor];
        ElfSymbol& E = functions_[e];
        if (E.address == S.address) {
            // At one address the larger function wins; at equal size the survivor loses if its
            // name starts with "__", else the newcomer loses if its name does, else the longer
            // name wins and a tie keeps the survivor.
            bool keep_e;
            if (E.size != S.size)
                keep_e = E.size > S.size;
            else if (starts_with(S.name, "__"))
                keep_e = true;
            else if (starts_with(E.name, "__"))
                keep_e = false;
            else
                keep_e = std::strlen(E.name) > std::strlen(S.name);
            if (keep_e) {
                removed[survivor] = true;
                survivor = e;
            } else {
                removed[e] = true;
            }
        } else if (E.address < static_cast<uint64_t>(S.address) + S.size) {
            // An entry starting inside the survivor: one of size 0 is dropped, any other cuts the
            // survivor to end where it starts, e.g. 0x1000 size 0x40 followed by 0x1020 becomes
            // size 0x20.
            if (E.size == 0) {
                removed[e] = true;
            } else {
                S.size = E.address - S.address;
                survivor = e;
            }
        } else {
            survivor = e;
        }
    }
    // Compaction keeps address order; the names of removed entries stay in the pool.
    std::size_t out = 0;
    for (std::size_t i = 0; i < functions_.size(); ++i)
        if (!removed[i]) functions_[out++] = functions_[i];
    functions_.resize(out);
}

void ElfLoader::fill_zero_sizes() {
    // Zero sizes, filled from the next entry of the same 256 MiB region.
    for (std::size_t i = 0; i + 1 < functions_.size(); ++i) {
        ElfSymbol& f = functions_[i];
        const ElfSymbol& next = functions_[i + 1];
        // A function of size 0 takes the gap to the next start when both lie in one 256 MiB region
        // (same top four bits) and the gap is below 0x4000; e.g. 0x1000 before 0x1100 gets 0x100.
        // The last function keeps size 0.
        if (f.size == 0 && (f.address >> 28) == (next.address >> 28) &&
            next.address - f.address < 0x4000)
            f.size = next.address - f.address;
    }
    for (std::size_t i = 0; i + 1 < data_.size(); ++i) {
        ElfSymbol& d = data_[i];
        const ElfSymbol& next = data_[i + 1];
        if (d.size != 0) continue;
        // A data symbol of size 0 takes the gap to the next one in its region, else runs to the
        // region's last address: 0x20000010 gets 0x0FFFFFEF. The last data symbol keeps size 0.
        if ((d.address >> 28) == (next.address >> 28))
            d.size = next.address - d.address;
        else
            d.size = (d.address | 0x0FFFFFFFu) - d.address;
    }
}

void ElfLoader::build_searches() {
    // Built after the sizes are final, since the overlap test and the tree read the ends.
    function_index_.build(functions_);
    data_index_.build(data_);

    function_by_name_.reserve(function_names_.size());
    for (std::size_t i = 0; i < function_names_.size();) {
        // j ends just past the run of equal names that starts at i.
        std::size_t j = i + 1;
        while (j < function_names_.size() &&
               std::strcmp(function_names_[i].name, function_names_[j].name) == 0)
            ++j;
        // Of several functions of one name the bisection decides which one answers.
        const int64_t hit =
            j - i == 1 ? static_cast<int64_t>(i) : bisect_function_name(function_names_[i].name);
        // Each name gets one entry: the index into function_names_ of the function it answers
        // with.
        function_by_name_.emplace(function_names_[i].name, static_cast<uint32_t>(hit));
        i = j;
    }
    data_by_name_.reserve(data_.size());
    for (uint32_t i = 0; i < data_.size(); ++i)
        data_by_name_.emplace(data_[i].name, i);  // the first of a name in address order stays
}

void ElfLoader::AddressIndex::build(const std::vector<ElfSymbol>& list) {
    // starts mirrors the addresses in list order; disjoint stays true only when each entry ends at
    // or before the next one starts.
    starts.resize(list.size());
    disjoint = true;
    for (std::size_t i = 0; i < list.size(); ++i) {
        starts[i] = list[i].address;
        if (i + 1 < list.size() && symbol_end(list[i]) > list[i + 1].address) disjoint = false;
    }
    buckets.clear();
    shift = 0;
    if (!list.empty()) {
        // shift is the smallest with span >> shift below the entry count: 4 starts from 0x1000 to
        // 0x1300 give span 0x300, shift 8 and 5 buckets.
        const uint64_t span = uint64_t{starts.back()} - starts.front();
        while ((span >> shift) >= std::max<uint64_t>(list.size(), 1)) ++shift;
        // Two extra buckets let count_at_or_below read buckets[j + 1] for the highest j that an
        // address below the last start maps to.
        const uint32_t count = static_cast<uint32_t>(span >> shift) + 2;
        buckets.resize(count);
        uint32_t i = 0;
        // buckets[j] is the index of the first start at or above front + (j << shift); in the
        // example 0, 1, 2, 3 and 4.
        for (uint32_t j = 0; j < count; ++j) {
            const uint64_t bound = starts.front() + (uint64_t{j} << shift);
            while (i < starts.size() && starts[i] < bound) ++i;
            buckets[j] = i;
        }
    }
    tree.clear();
    leaves = 0;
    // Disjoint lists need no tree, since at most one entry can hold an address.
    if (disjoint) return;
    // leaves is the next power of two at or above the entry count; leaves past the last entry stay
    // 0 and so never rise above an address.
    leaves = 1;
    while (leaves < list.size()) leaves *= 2;
    tree.assign(2 * std::size_t{leaves}, 0);
    for (std::size_t i = 0; i < list.size(); ++i) tree[leaves + i] = symbol_end(list[i]);
    // Each inner node holds the largest end below it, so a node at or below an address rules out
    // its whole subtree.
    for (std::size_t n = leaves - 1; n >= 1; --n) tree[n] = std::max(tree[2 * n], tree[2 * n + 1]);
}

uint32_t ElfLoader::AddressIndex::count_at_or_below(uint32_t address) const {
    // Returns how many starts are at or below the address, so the last entry that can hold it is
    // one below the count.
    if (starts.empty() || address < starts.front()) return 0;
    if (address >= starts.back()) return static_cast<uint32_t>(starts.size());
    const uint32_t j = (address - starts.front()) >> shift;
    // Every start of bucket j lies in [front + (j << shift), front + ((j + 1) << shift)).
    auto first = starts.begin() + buckets[j];
    // Continuing the example, 0x1150 maps to bucket 1, the search runs over indexes [1, 2) and
    // answers 2.
    auto last = starts.begin() + buckets[j + 1];
    return static_cast<uint32_t>(std::upper_bound(first, last, address) - starts.begin());
}

int64_t ElfLoader::AddressIndex::first_above(uint32_t lo, uint32_t hi, uint64_t address) const {
    // Iterative descent: visit the nodes covering [lo, hi] from left to right.
    struct Frame {
        uint32_t node, left, right;
    };
    Frame stack[64];
    int top = 0;
    // The root covers leaves 0 to leaves - 1; the tree must exist, so this runs only when disjoint
    // is false.
    stack[top++] = {1, 0, leaves - 1};
    while (top > 0) {
        const Frame f = stack[--top];
        // Nodes outside [lo, hi] or whose largest end is at or below the address are pruned.
        if (f.right < lo || f.left > hi || tree[f.node] <= address) continue;
        if (f.left == f.right) return f.left;
        const uint32_t mid = f.left + (f.right - f.left) / 2;
        // The right half is pushed first so the left half is popped first: the first leaf reached
        // is the lowest index in range whose entry ends above the address.
        stack[top++] = {2 * f.node + 1, mid + 1, f.right};
        stack[top++] = {2 * f.node, f.left, mid};
    }
    return -1;
}

// The same descent as first_above with the halves pushed the other way round, so it answers the
// highest such index.
int64_t ElfLoader::AddressIndex::last_above(uint32_t lo, uint32_t hi, uint64_t address) const {
    struct Frame {
        uint32_t node, left, right;
    };
    Frame stack[64];
    int top = 0;
    stack[top++] = {1, 0, leaves - 1};
    while (top > 0) {
        const Frame f = stack[--top];
        if (f.right < lo || f.left > hi || tree[f.node] <= address) continue;
        if (f.left == f.right) return f.left;
        const uint32_t mid = f.left + (f.right - f.left) / 2;
        stack[top++] = {2 * f.node, f.left, mid};
        stack[top++] = {2 * f.node + 1, mid + 1, f.right};
    }
    return -1;
}

// The search walks from the cursor toward the address (upward when the cursor entry lies below
// it, else downward), wrapping around the list, and answers the first entry that holds the
// address. The max-tree over the entries' ends finds that entry without visiting the others.
bool ElfLoader::search(const std::vector<ElfSymbol>& list, const AddressIndex& index,
                       uint32_t& cursor, uint32_t address, const char** name, uint32_t* start,
                       uint32_t* size) {
    // A miss clears every output given.
    auto miss = [&] {
        if (name) *name = nullptr;
        if (start) *start = 0;
        if (size) *size = 0;
        return false;
    };
    const uint32_t n = static_cast<uint32_t>(list.size());
    if (n == 0) return miss();
    // The cursor is brought into range, as the list may be shorter than when it was set.
    cursor %= n;
    auto holds = [&](uint32_t i) {
        return list[i].address <= address && address < symbol_end(list[i]);
    };
    int64_t found = -1;
    // A repeat hit on the cursor entry answers without the index and leaves the cursor where it
    // is.
    if (holds(cursor)) {
        found = cursor;
    } else {
        // Entries above the last one starting at or below the address cannot hold it.
        const uint32_t at_or_below = index.count_at_or_below(address);
        if (at_or_below == 0) return miss();
        const uint32_t last = at_or_below - 1;
        if (index.disjoint) {
            // At most one entry holds the address: the walk would meet no other.
            found = holds(last) ? static_cast<int64_t>(last) : -1;
        } else if (list[cursor].address < address) {
            // Walking upward: the nearest holder at or above the cursor, then, wrapping, the
            // lowest one below it.
            found = index.first_above(cursor, last, address);
            if (found < 0 && cursor > 0)
                found = index.first_above(0, std::min(cursor - 1, last), address);
        } else {
            // Walking downward: the nearest holder at or below the cursor, then, wrapping, the
            // highest one above it.
            found = index.last_above(0, std::min(cursor, last), address);
            if (found < 0 && cursor + 1 <= last)
                found = index.last_above(cursor + 1, last, address);
        }
        if (found < 0) return miss();
        // The next search starts from this hit.
        cursor = static_cast<uint32_t>(found);
    }
    const ElfSymbol& s = list[found];
    if (name) *name = s.name;
    if (start) *start = s.address;
    if (size) *size = s.size;
    return true;
}

bool ElfLoader::find_function(uint32_t address, const char** name, uint32_t* start,
                              uint32_t* size) {
    // Before the lists exist the outputs are left untouched, unlike a miss in search, which clears
    // them.
    if (!has_lists_) return false;
    return search(functions_, function_index_, function_cursor_, address, name, start, size);
}

bool ElfLoader::find_data(uint32_t address, const char** name, uint32_t* start, uint32_t* size) {
    if (!has_lists_) return false;
    return search(data_, data_index_, data_cursor_, address, name, start, size);
}

int64_t ElfLoader::bisect_function_name(const char* name) const {
    // When several functions share the name, any of them may be answered; which one depends on the
    // midpoints, and build_searches stores that one for the name.
    int64_t lo = 0;
    int64_t hi = static_cast<int64_t>(function_names_.size()) - 1;
    while (lo <= hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        const int c = std::strcmp(name, function_names_[mid].name);
        if (c == 0) return mid;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

bool ElfLoader::find_function_address(const char* name, uint32_t* start, uint32_t* size) const {
    // A miss leaves start and size untouched.
    if (!has_lists_ || name == nullptr) return false;
    auto it = function_by_name_.find(name);
    if (it == function_by_name_.end()) return false;
    if (start) *start = function_names_[it->second].address;
    if (size) *size = function_names_[it->second].size;
    return true;
}

bool ElfLoader::find_data_address(const char* name, uint32_t* start, uint32_t* size) const {
    if (!has_lists_ || name == nullptr) return false;
    auto it = data_by_name_.find(name);
    if (it == data_by_name_.end()) return false;
    if (start) *start = data_[it->second].address;
    if (size) *size = data_[it->second].size;
    return true;
}

const uint8_t* ElfLoader::image_pointer(uint32_t address, uint32_t* available) {
    if (available) *available = 0;
    const uint32_t count = header_.phnum;
    // Only executable segments with an image answer, and none does before the lists are built.
    if (!has_lists_ || segment_images_.empty() || count == 0) return nullptr;
    auto answer = [&](int32_t segment) {
        // available counts the bytes from the address to the end of the cached segment.
        const uint32_t offset = address - segment_cursor_start_;
        if (available) *available = static_cast<uint32_t>(segment_cursor_end_ - address);
        return segment_images_[segment].get() + offset;
    };
    bool upward = false;
    // An address inside the cached segment answers at once; one above its start makes the scan go
    // upward from it, any other goes downward.
    if (segment_cursor_ >= 0 && address >= segment_cursor_start_) {
        if (address < segment_cursor_end_) return answer(segment_cursor_);
        upward = true;
    }
    // base is taken from the old cursor before it is cleared; with no cursor (-1) the scan starts
    // at the last segment, and adding count keeps base - i from going below zero.
    const uint32_t base = static_cast<uint32_t>(static_cast<int64_t>(count) + segment_cursor_);
    // The cache is invalid during the scan, since segment_cursor_start_ is overwritten by each
    // candidate tried; only a hit sets the cursor again.
    segment_cursor_ = -1;
    for (uint32_t i = 0; i < count; ++i) {
        // Step 0 tries the old segment again; e.g. with 4 segments and cursor 2, upward tries 2,
        // 3, 0, 1 and downward 2, 1, 0, 3.
        const uint32_t candidate = upward ? (base + i) % count : (base - i) % count;
        if (!segment_is_executable(candidate) || !segment_images_[candidate]) continue;
        segment_cursor_start_ = segment_address(candidate);
        if (address >= segment_cursor_start_) {
            // The end is computed in 64 bits so a segment reaching the top of the address space
            // does not wrap.
            segment_cursor_end_ =
                static_cast<uint64_t>(segment_cursor_start_) + program_headers_[candidate].memsz;
            if (address < segment_cursor_end_) {
                segment_cursor_ = static_cast<int32_t>(candidate);
                return answer(segment_cursor_);
            }
        }
    }
    return nullptr;
}

uint64_t ElfLoader::next_function_start(uint32_t address) const {
    // The first function start strictly above the address; none gives 1 << 32, above every 32-bit
    // address.
    auto it =
        std::upper_bound(function_index_.starts.begin(), function_index_.starts.end(), address);
    return it == function_index_.starts.end() ? uint64_t{1} << 32 : *it;
}

uint32_t ElfLoader::segment_containing(uint32_t address) const {
    if (!has_lists_) return 0;
    // Any segment counts here, executable or not, and the first by index wins; 0 answers both for
    // segment 0 and for no match.
    for (uint32_t i = 0; i < program_headers_.size(); ++i) {
        const uint64_t start = segment_address(i);
        if (address >= start && address < start + program_headers_[i].memsz) return i;
    }
    return 0;
}

}  // namespace zept
