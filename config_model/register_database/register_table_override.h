// Replacement register tables for chosen device ids, for test programs.
//
// The shipped device tables hold only the registers whose addresses are known here; peripheral
// registers such as the trigger-source registers have none. A test installs a small table of its
// own for a device id so that every later RegisterDatabase::select_device of that id (whoever makes
// it: a configuration object setting its device, the configuration-file reader) takes that table in
// place of the shipped one. Nothing of the libraries' C interfaces reaches these functions.
#pragma once

#include <cstdint>

#include "register_database.h"

namespace zept {

// Most device ids that can carry an installed table at one time.
inline constexpr unsigned register_table_override_slots = 8;

// Installs `entries` (`count` of them) as the table of `device_type` (compared by its low 28 bits)
// for every later selection of that id; an id that already has an installed table gets the new one.
// `count` 0 (entries may then be null) makes the id select an empty database. Returns true on
// success; false when `device_type` is 0, when `entries` is null with a nonzero count, when the
// entries are not sorted by ascending address, when a name is null, or when every slot is taken.
// The entries and their names are not copied: they must have static storage duration (or outlive
// every selection of the id), because the database points into them while the table is current.
// A database that already has the id selected keeps its old table until it is selected again.
bool install_register_table(uint32_t device_type, const RegisterEntry* entries, uint32_t count);

// Removes every installed table; later selections take the shipped tables again. A database whose
// current table is an installed one keeps it until its next selection.
void remove_installed_register_tables();

}  // namespace zept
