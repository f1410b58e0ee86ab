// Family factory: builds the library's current configuration object from a configuration record.
//
// The class of the new object follows the trace-module version of the record's device: 0x310 the
// full module of generation 1, 0x410 that of generation 2, 0x320 and 0x420 the mini module, and
// every other version (0 included) generation 3. Each family has a creation hook (the class's
// create function) in config_factory.cpp; a family whose hook is empty is refused.
#pragma once

#include <cstdint>

#include "zept_types.h"

namespace zept {

// Configuration-class families.
enum class ConfigFamily : uint32_t { K1g, K2g, K3g, Mz };
inline constexpr uint32_t kConfigFamilyCount = 4;

// Creation hook of a family: builds a new object of the family's class, makes it the current one
// (freeing the previous one only after the new one exists) and returns true; false when it could
// not build one (the previous object then stays current). The new object is not yet initialised.
using ConfigCreateFn = bool (*)();

// Returns the family whose class serves a trace-module version.
ConfigFamily config_family_of_version(uint32_t zept_version);

// Returns the creation hook of a family (null when the family has no class).
ConfigCreateFn config_family_creator(ConfigFamily family);

// Replaces the creation hook of a family and returns the previous one. A null hook makes the
// family refused. For test programs that stand in a class of their own; the libraries use the
// built-in hooks.
ConfigCreateFn set_config_family_creator(ConfigFamily family, ConfigCreateFn create);

// Creates the current object for a trace-module version through its family's hook. Returns false
// (current object untouched) when the family has no class or the creation failed.
bool create_config_regs_for_version(uint32_t zept_version);

// Applies a configuration record: picks the device's catalogue record (the mini-module catalogue
// when zept_device is a mini-module family id), replaces the current object by a new object of the
// class of its trace-module version, and on it calls init_device(device_type), reset_regs,
// set_regs with the record's pairs (values taken from word vsi; registers the class does not know
// are skipped) and refresh_from_registers. crsv, the header type and the reserved words are not
// read. Returns true when applied; false, before the current object is touched, when num_reg
// exceeds 1500, vsi + num_reg exceeds 3000, or the family has no class or could not be created.
bool apply_zeptc(const zeptl_zeptc_st& record);

}  // namespace zept
