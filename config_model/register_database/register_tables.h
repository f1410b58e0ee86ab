// The device register tables behind the register-name database. The build generates their
// definition (register_tables.cpp in the build folder) from the data files
// config_model/register_database/regdb/*.txt, one table per file, named by the file's stem; each
// table is sorted by ascending address, entries of one address in the order of the file.
#pragma once

#include <cstdint>

#include "register_database.h"

namespace zept {

struct RegisterTable {
    const char* name;              // stem of the data file, e.g. "qv1fx"
    const RegisterEntry* entries;  // ascending address; null when the table is empty
    uint32_t count;                // number of entries
};

extern const RegisterTable register_tables[];
extern const uint32_t register_table_count;

}  // namespace zept
