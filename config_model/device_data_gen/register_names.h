// Register-name tables of the devices (register_database/regdb/*.txt).
//
// One register per line: its address and its name ("0xF0000000 STM0_CLC"), the name printable ASCII
// of at most 52 characters. One address may carry several names. A table is named after its data
// file's stem and sorted by ascending address, entries of one address in the order of the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data_lines.h"

namespace zept::device_data {

struct RegisterName {
    uint32_t address;
    std::string name;
};

struct RegisterNameTable {
    std::string name;  // the data file's stem
    std::vector<RegisterName> entries;
};

// Reads the table of one data file into `table` (named `table_name`), sorted by address.
// Returns false with `*error` set for the first malformed line.
bool read_register_names(const Source& source, const std::string& table_name,
                         RegisterNameTable* table, std::string* error);

// The C++ source of register_tables (register_tables.h) holding `tables` in the given order.
std::string register_names_source(const std::vector<RegisterNameTable>& tables);

}  // namespace zept::device_data
