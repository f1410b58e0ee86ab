// Sessions with access servers: starting the local server, enumerating devices across servers and
// describing a found core.
#pragma once

#include <cstdint>

#include "obx_api.h"
#include "zept_recorder_obx.h"

namespace zept::recorder {

// Host of the local access server, name of the local access server the recorder starts, and the
// name part that chooses a server when no port is given.
inline constexpr const char* obx_local_host = "localhost";
inline constexpr const char* obx_local_server_name = "UOBX";
inline constexpr const char* obx_preferred_server_part = "EOBX";
// The access server's device type of the DAP/JTAG/SPD/SWD debug interfaces.
inline constexpr uint32_t obx_debug_device_type = 3;
// Largest number of handles one enumeration returns.
inline constexpr uint32_t obx_max_found_handles = 16;

// Number of entries of a filled server list, clamped to the 16 the buffer holds.
uint32_t server_count(const ObxServerList& list);

// Whether a server named `name` runs on `host`; starts it from the startable servers when not and
// polls up to 100 times (100 ms apart) until it is listed. `list` receives the last running-server
// list. Any error of the client library gives false (ORed into `error`).
bool ensure_server_running(const char* host, const char* name, ObxServerList* list,
                           uint32_t* error);

// Asked when a server refuses the key record: may fill `keys` and ask for another try.
using ObxKeyCallback = void (*)(const char* server, int retry, ObxKeyRecord* keys, int* go_on);

// Opens a core handle for every core found on the listed servers, up to `max` (at most 16): only
// `device_type` when nonzero, else every type whose bit is clear in `type_mask`. Found handles go
// into `handles` (zeroed first) and their count into `found`; `key_copies`, when given, receives
// the key record each was opened with. Errors other than "no such core" are ORed into `error` and
// end the scan of that server. On return every handle not in `handles` is closed.
void enumerate_devices(const ObxServerList& list, uint32_t max, uint32_t* found, ObxHandle* handles,
                       uint32_t* error, uint32_t device_type, ObxKeyCallback key_callback,
                       uint64_t type_mask, ObxKeyRecord* key_copies, int select_flag);

// Closes a core handle: waits for it to become idle (10000 ms), closes the core and the server.
void close_core_handle(ObxHandle handle);

// The access-hardware text of a handle's core ("%.44s %.16s" of the 168-byte identification) into
// a 64-byte buffer. Returns false with `text` empty when the identification cannot be read.
bool access_hw_text(ObxHandle handle, char* text);

// Describes an open core handle as a connection record (the record is zeroed first).
void fill_con_info_from_handle(ObxHandle handle, mcd_core_con_info_st* record);

// Lists the cores of debug-interface devices on the host's access servers into up to `max` records
// (at most 16), starting the local server when none runs. Returns 0 (also when the enumeration
// failed, with count 0), or 0x300 with `error_text` set when no server list can be had. Every
// handle opened on the way is closed again.
uint32_t qry_devices(const char* host, uint32_t max, uint32_t* count, mcd_core_con_info_st* records,
                     const char** error_text);

}  // namespace zept::recorder
