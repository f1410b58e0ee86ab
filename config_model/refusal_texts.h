// Error texts that more than one of the libraries gives, each written once here. They are the texts
// that callers read through zeptdl_get_error, zeptcl_get_error and zeptrl_get_error, and scripts
// may compare them: they never change.
#pragma once

namespace zept {

// A pointer argument that must be given was null.
inline constexpr const char* text_null_pointer = "NULL pointer parameter not allowed";
// lib_init was asked for a major version other than the library's.
inline constexpr const char* text_lib_version =
    "Requested lib version not supported by lib implementation";
// The QV2Fx A-step id (refused by its step row) where a caller chooses a device.
inline constexpr const char* text_a_step =
    "QV2Fx A-step not supported anymore by this library version";
// A configuration record whose pairs do not lie inside it (zeptc_record_fits).
inline constexpr const char* text_record_counts =
    "num_reg or vsi of the zeptc record exceeds the record";
// A device whose configuration class the library cannot make.
inline constexpr const char* text_device_not_supported = "Device not supported";
// A configuration file without a device with a trace module, or without registers.
inline constexpr const char* text_zeptc_no_device =
    "ZeptDeviceUsed is not defined in ZEPT config file";
inline constexpr const char* text_zeptc_no_registers = "No registers found in ZEPT config file";
// A data-trace record whose bus-master qualification names a master that the device's trace
// module has no code for (generations 1 to 3).
inline constexpr const char* text_no_such_master = "This device has no such bus master";
// A data-trace record of address and data of reads (ZCTRL_OBDTM_ADR) on an observation block
// without an action for it (generation 1: the CPU observation blocks and the mini module).
inline constexpr const char* text_no_adr =
    "ZCTRL_OBDTM_ADR is not supported by this observation block";
// A call that stopped because the memory it needed could not be had.
inline constexpr const char* text_out_of_memory = "Not enough memory for this call";
// A call that stopped at an unexpected failure inside the library.
inline constexpr const char* text_internal_error = "Internal error of the library";

}  // namespace zept
