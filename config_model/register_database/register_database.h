// Register-name database: the special-function registers of the selected device, looked up by name
// and by target address.
//
// Each device that has one owns a constant table of entries sorted by ascending address (the tables
// are generated at build time from the data files under register_database/regdb/). Selecting a
// device makes its table current and builds a heap copy of the same entries sorted by name, so that
// both look-ups are binary searches. One address may carry several names (aliases), a name may
// occur twice, and some tables hold byte and half-word registers at addresses that are not
// multiples of 4.
#pragma once

#include <cstdint>
#include <memory>

namespace zept {

// One register of a device table: its target address and its name (at most 52 characters). The
// name points into constant data that lives for the whole run.
struct RegisterEntry {
    uint32_t address;
    const char* name;
};
static_assert(sizeof(RegisterEntry) == 16, "RegisterEntry is a 16-byte record");

// Longest register name a device table may hold.
inline constexpr unsigned register_name_max_length = 52;

class RegisterDatabase {
public:
    // An empty database: no table selected, both look-ups fail.
    constexpr RegisterDatabase() noexcept = default;
    RegisterDatabase(const RegisterDatabase&) = delete;
    RegisterDatabase& operator=(const RegisterDatabase&) = delete;
    ~RegisterDatabase() = default;

    // Makes the register table of the device current, chosen by the low 28 bits of its JTAG id.
    // An id of 0 leaves the database as it is, and so does the id of the table already current
    // (the same table, its copy already made). Any other id replaces the current table; an id
    // without a table leaves the database empty. Any id may be given. std::bad_alloc, the database
    // as it was, when the name-sorted copy cannot be allocated.
    void select_device(uint32_t device_type);

    // The current table and its copy, as a value that restore() puts back; neither allocates.
    struct Selection {
        uint32_t count = 0;
        const RegisterEntry* by_address = nullptr;
        std::shared_ptr<const RegisterEntry[]> by_name;
    };
    Selection selection() const noexcept { return {count_, by_address_, by_name_}; }
    void restore(Selection selection) noexcept {
        count_ = selection.count;
        by_address_ = selection.by_address;
        by_name_ = std::move(selection.by_name);
    }

    // Returns the address of the register named `name` in the current table (names compared as
    // byte strings over at most 128 characters); 0 when the name is not in the table, when no
    // table is current, or when `name` is null. When a name occurs twice, the lower address wins.
    uint32_t find_address(const char* name) const;

    // Returns the name of the register at `address` with its two low bits cleared (so an unaligned
    // address finds the register of its word, not a byte register at the address itself); null when
    // no entry lies there or no table is current. Among aliases the first in table order is
    // returned. The text is constant data that stays valid for the whole run; the caller must not
    // free it. Any address may be given.
    const char* find_name(uint32_t address) const;

    // Returns the number of entries of the current table, 0 when none is current.
    uint32_t count() const { return count_; }

private:
    uint32_t count_ = 0;                         // entries of the current table
    const RegisterEntry* by_address_ = nullptr;  // the current constant table, ascending address
    std::shared_ptr<const RegisterEntry[]> by_name_;  // copy of the same entries, ascending name
};

// The selection of a database as it stands when the guard is made, put back when the guard ends
// without keep(): a change that selects another device's table (making a configuration object
// selects its device's) and then fails leaves the names as they were.
class RegisterNamesGuard {
public:
    explicit RegisterNamesGuard(RegisterDatabase& database) noexcept
        : database_(database), saved_(database.selection()) {}
    ~RegisterNamesGuard() {
        if (!kept_) database_.restore(std::move(saved_));
    }
    RegisterNamesGuard(const RegisterNamesGuard&) = delete;
    RegisterNamesGuard& operator=(const RegisterNamesGuard&) = delete;

    // The change succeeded: its selection stays.
    void keep() noexcept { kept_ = true; }

private:
    RegisterDatabase& database_;
    RegisterDatabase::Selection saved_;
    bool kept_ = false;
};

// The library's one register-name database: empty when the library is loaded; its name-sorted copy
// is freed when the library is unloaded.
extern RegisterDatabase g_register_database;

}  // namespace zept
