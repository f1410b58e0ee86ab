// Error texts that more than one file of the recorder gives, each written once here. Callers read
// them through zeptrl_get_error and the continuous-trace error texts, and scripts may compare them:
// they never change.
#pragma once

namespace zept::recorder {

// A call that needs a connected device found none.
inline constexpr const char* text_no_device = "No device connected";
// The access server's client library could not be loaded or lacks a function.
inline constexpr const char* text_no_obx_library = "Could not load the OBX API library";
// The target reported a power-on reset.
inline constexpr const char* text_porst = "Power-on reset (PORST) detected";
// The access server lost the device.
inline constexpr const char* text_device_lost = "Device connection lost";
// The access server lost the tool hardware.
inline constexpr const char* text_tool_lost = "Tool HW connection lost";
// A data access failed, or came back with fewer bytes than asked.
inline constexpr const char* text_data_access_failed = "Data access failed";

}  // namespace zept::recorder
