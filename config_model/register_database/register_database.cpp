// Register-name database: selection of a device table, the name-sorted copy and both look-ups.
#include "register_database.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "config_model/catalogue/device_catalogue.h"
#include "register_table_override.h"
#include "register_tables.h"

namespace zept {

constinit RegisterDatabase g_register_database;

namespace {

// Names that agree in their first 128 characters count as equal.
constexpr size_t name_compare_length = 128;

int compare_names(const char* a, const char* b) { return std::strncmp(a, b, name_compare_length); }

// Tables installed in place of the shipped ones (register_table_override.h).
struct InstalledTable {
    bool used;
    uint32_t id;
    const RegisterEntry* entries;
    uint32_t count;
};

InstalledTable installed_tables[register_table_override_slots];

InstalledTable* find_installed(uint32_t id) {
    for (InstalledTable& slot : installed_tables) {
        if (slot.used && slot.id == id) return &slot;
    }
    return nullptr;
}

// The entries of the shipped table that the catalogue names for `id`; false when it names none.
bool find_shipped(uint32_t id, const RegisterEntry*& entries, uint32_t& count) {
    const char* table = device_register_table(id);
    if (table == nullptr) return false;
    for (uint32_t i = 0; i < register_table_count; ++i) {
        if (std::strcmp(register_tables[i].name, table) == 0) {
            entries = register_tables[i].entries;
            count = register_tables[i].count;
            return true;
        }
    }
    return false;
}

}  // namespace

void RegisterDatabase::select_device(uint32_t device_type) {
    if (device_type == 0) return;

    uint32_t id = device_type & device_id_mask;
    const RegisterEntry* entries = nullptr;
    uint32_t count = 0;
    if (const InstalledTable* slot = find_installed(id)) {
        entries = slot->entries;
        count = slot->count;
    } else if (!find_shipped(id, entries, count)) {
        entries = nullptr;
    }
    if (entries == nullptr || count == 0) {
        count_ = 0;
        by_address_ = nullptr;
        by_name_.reset();
        return;
    }
    // The table already current keeps its copy: selecting it again changes nothing.
    if (entries == by_address_ && count == count_ && by_name_ != nullptr) return;

    // Made whole before it replaces the current copy: when the memory runs out, the database
    // stays as it was.
    std::shared_ptr<RegisterEntry[]> copy(new RegisterEntry[count]);
    std::copy(entries, entries + count, copy.get());
    // Equal names keep ascending address order, so a duplicated name finds its first table entry.
    std::sort(copy.get(), copy.get() + count, [](const RegisterEntry& a, const RegisterEntry& b) {
        int c = compare_names(a.name, b.name);
        return c < 0 || (c == 0 && a.address < b.address);
    });
    by_name_ = std::move(copy);
    by_address_ = entries;
    count_ = count;
}

uint32_t RegisterDatabase::find_address(const char* name) const {
    if (count_ == 0 || name == nullptr) return 0;
    const RegisterEntry* begin = by_name_.get();
    const RegisterEntry* end = begin + count_;
    const RegisterEntry* it =
        std::lower_bound(begin, end, name, [](const RegisterEntry& entry, const char* wanted) {
            return compare_names(entry.name, wanted) < 0;
        });
    if (it == end || compare_names(it->name, name) != 0) return 0;
    return it->address;
}

const char* RegisterDatabase::find_name(uint32_t address) const {
    if (count_ == 0) return nullptr;
    uint32_t word = address & ~3u;
    const RegisterEntry* end = by_address_ + count_;
    const RegisterEntry* it = std::lower_bound(
        by_address_, end, word,
        [](const RegisterEntry& entry, uint32_t wanted) { return entry.address < wanted; });
    if (it == end || it->address != word) return nullptr;
    return it->name;
}

bool install_register_table(uint32_t device_type, const RegisterEntry* entries, uint32_t count) {
    if (device_type == 0) return false;
    if (count != 0 && entries == nullptr) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (entries[i].name == nullptr) return false;
        if (i > 0 && entries[i].address < entries[i - 1].address) return false;
    }
    uint32_t id = device_type & device_id_mask;
    InstalledTable* slot = find_installed(id);
    if (slot == nullptr) {
        for (InstalledTable& free_slot : installed_tables) {
            if (!free_slot.used) {
                slot = &free_slot;
                break;
            }
        }
    }
    if (slot == nullptr) return false;
    *slot = InstalledTable{true, id, count != 0 ? entries : nullptr, count};
    return true;
}

void remove_installed_register_tables() {
    for (InstalledTable& slot : installed_tables) slot = InstalledTable{};
}

}  // namespace zept
