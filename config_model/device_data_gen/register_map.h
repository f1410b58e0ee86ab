// Register maps of the trace modules (config_model/regmaps/data/*.txt).
//
// One register per line, in register-number order: its byte offset from the trace-module base, its
// name, its default value, and the map's flags that apply to it, if any:
//     0x021C ZEPT_FIFOOVRCNT 0x00000000 absent_k1g
// A flag word names the map header's constant PREFIX_flag_WORD (here k12g_flag_absent_k1g).
// Register numbers follow ascending offset, so the offsets must grow strictly from line to line; a
// repeated offset is refused as a duplicate.
//
// Each register also gets a named constant of its number and offset in the map's constants header
// (register_constants_header): its name in lower case, every character other than a letter or
// digit written as '_' (ZEPT_FIFOCTL gives zept_fifoctl). A name that gives no identifier (it
// begins with a digit) or the same constant name as an earlier register of the map is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data_lines.h"

namespace zept::device_data {

struct MapRegister {
    uint32_t offset;
    std::string name;
    uint32_t default_value;
    std::vector<std::string> flags;
};

struct RegisterMap {
    std::string prefix;  // names the arrays PREFIX_reg_map and PREFIX_reg_names and the count
                         // PREFIX_num_regs
    std::string header;  // the map's header, which declares them and the flags
    std::string file;    // the data file's name, for the generated comments
    std::vector<MapRegister> registers;
};

// Reads the registers of one data file into `map`, in file order. Returns false with `*error` set
// for the first malformed line, the first offset that does not grow or the first name whose
// constant name is no identifier or clashes with an earlier one.
bool read_register_map(const Source& source, RegisterMap* map, std::string* error);

// The C++ source that defines the map's row and name arrays. It fails to compile when the header's
// register count differs from the number of registers read.
std::string register_map_source(const RegisterMap& map);

// The name of a register's constant (see above); empty when the name gives no identifier.
std::string register_constant_name(const std::string& register_name);

// A family of registers: the constants STEM0, STEM1 ... STEMn-1 (n >= 2, each index written
// without leading zeros), whose numbers and offsets grow by a constant stride from member to
// member. A stem that is itself a register's constant, or whose count constant would be one, makes
// no family.
struct RegisterFamily {
    std::string stem;
    uint32_t count;
    uint32_t first_number, number_stride;
    uint32_t first_offset, offset_stride;
};

// The families of the map, in the order of their first members.
std::vector<RegisterFamily> register_families(const RegisterMap& map);

// The C++ header that names every register of the map: in namespace zept::PREFIX_regs, one
//     inline constexpr RegisterId zept_fifoctl{12, 0x000210};
// per register in register-number order ({number, byte offset}, RegisterId of regmap.h), then for
// every family its member function and its count:
//     constexpr RegisterId zept_mcxevt(uint32_t k) { return {uint16_t(20 + 1 * k), ...}; }
//     inline constexpr uint32_t zept_mcxevt_count = 24;
std::string register_constants_header(const RegisterMap& map);

}  // namespace zept::device_data
