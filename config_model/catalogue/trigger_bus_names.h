// Names the trigger-bus decoders print: the source of a trigger-bus lane and the interrupt service
// providers (the "tos" field of interrupt sources) of each generation. Pure functions; every result
// is a constant text that lives for the whole run, never null. Any value may be given.
#pragma once

#include <cstdint>

namespace zept {

// Returns the name of a lane's source class: for class 0 (no source) "noO0" on lane 0, "noO1" on
// lane 1 and "??" on any other lane; for class 255 (complex) "O0", "O1" or "??" the same way;
// otherwise otgb_src_to_text of the class.
const char* ts16_source_name(uint8_t source_class, uint8_t lane);

// Returns the name of an interrupt service provider of a generation-1 device (chosen by the low 28
// bits of its JTAG id), "ERROR" for a provider the device does not have or a device not known here.
const char* k1g_tos_name(uint32_t device_type, uint32_t provider);

// Returns the name of an interrupt service provider of generation 2, "ERROR" for an unknown one.
const char* k2g_tos_name(uint32_t provider);

// Returns the name of an interrupt service provider of generation 3, "ERROR" for an unknown one.
const char* k3g_tos_name(uint32_t provider);

}  // namespace zept
