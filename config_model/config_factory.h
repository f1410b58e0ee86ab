// Family factory: builds a configuration object from a configuration record, or from a
// configuration text (a .zeptc file, a trace file's header and configuration section), and
// returns it to the caller, who owns it.
//
// The class of the new object follows the trace-module kind of the record's device: the full
// module of generation 1, that of generation 2, the mini modules, and every other kind (none
// included) generation 3. Each family has a creation hook (the class's
// create function) in config_factory.cpp; a family whose hook is empty is refused.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "config_model/catalogue/trace_module_kind.h"
#include "zept_types.h"

namespace zept {

class CZeptConfigRegs;

// Configuration-class families.
enum class ConfigFamily : uint32_t { k1g, k2g, k3g, mz };
inline constexpr uint32_t config_family_count = 4;

// Creation hook of a family: a new object of the family's class, not yet initialised; null when it
// could not build one. The built-in hooks throw std::bad_alloc when the memory runs out.
using ConfigCreateFn = std::unique_ptr<CZeptConfigRegs> (*)();

// Returns the family whose class serves a trace-module kind.
ConfigFamily config_family_of_kind(TraceModuleKind kind);

// Returns the family whose class serves a trace-module version (that of its kind).
ConfigFamily config_family_of_version(uint32_t zept_version);

// Returns the creation hook of a family (null when the family has no class).
ConfigCreateFn config_family_creator(ConfigFamily family);

// Replaces the creation hook of a family and returns the previous one. A null hook makes the
// family refused. For test programs that stand in a class of their own; the libraries use the
// built-in hooks.
ConfigCreateFn set_config_family_creator(ConfigFamily family, ConfigCreateFn create);

// A new object for a trace-module version through its family's hook; null when the family has no
// class or the hook gave none (std::bad_alloc, as the hook throws it, when the memory runs out).
std::unique_ptr<CZeptConfigRegs> make_config_regs_for_version(uint32_t zept_version);

// A new object for a trace-module kind through its family's hook; null as above.
std::unique_ptr<CZeptConfigRegs> make_config_regs_for_kind(TraceModuleKind kind);

// Applies a configuration record: picks the device's trace-module kind (that of its mini module
// when zept_device is a mini-module family id), makes a new object of the class of that kind, and
// on it calls init_device(device_type), reset_regs, set_regs with the record's pairs (values taken
// from word vsi; registers the class does not know are skipped) and refresh_from_registers. crsv,
// the header type and the reserved words are not read. Returns the new object; null when num_reg
// exceeds 1500, vsi + num_reg exceeds 3000, or the family has no class or its hook gave none.
// std::bad_alloc when the memory runs out.
std::unique_ptr<CZeptConfigRegs> apply_zeptc(const zeptl_zeptc_st& record);

// Reads configuration text with read_zeptc and applies it: *device_type receives the record's
// device id (0 when the catalogue gives that id no trace module), *register_count its num_reg and
// *section the section code. With a nonzero device id the register-name database is selected and
// the record applied (apply_zeptc: the new object goes to *made); with `store` nonzero the new
// object's trace clock becomes trace_clock_hz_of_mhz of the MHz value and its recording time the
// time read. Returns false only when a record was to be applied and the family factory refused it;
// true otherwise. *made is set only when a record was applied. None of the pointers may be null.
// std::bad_alloc when the memory runs out (*made not set).
bool load_zeptc(std::FILE* file, uint32_t* device_type, uint32_t* register_count, uint32_t* section,
                uint8_t store, std::unique_ptr<CZeptConfigRegs>* made);

// Reads the header and configuration section of a trace file: load_zeptc with `store` set, and the
// new object's registers then hold every value the file gives. A file records what the device was
// set to when its trace was recorded, and its trace data is decoded by those values; applying the
// record alone could change one (generation 1 claims an unused bus block 1 by writing code 14 into
// ZEPT_MUX when the block's field is 0, which the trace decoder reads as SRI.CPU0). The settings
// derived while applying stay (such a block counts as assigned to SRI.CPU0).
bool load_trace_file_config(std::FILE* file, uint32_t* device_type, uint32_t* register_count,
                            uint32_t* section, std::unique_ptr<CZeptConfigRegs>* made);

}  // namespace zept
