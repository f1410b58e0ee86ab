/*
 * Finds access-server cores through the client library's operation table from obx_api() and
 * describes them; each entry point returns early when no library is loaded. qry_devices is the
 * top-level path: it fetches the host's running servers, starting the local one through
 * ensure_server_running when none run. enumerate_devices then opens one server handle per core
 * found. fill_con_info_from_handle describes each handle, and close_core_handle releases it.
 * Client-library error codes are ORed into the caller's accumulator rather than replacing it.
 */
#include "obx_session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "config_model/catalogue/device_catalogue.h"
#include "obx_command_batch.h"
#include "obx_library.h"
#include "recorder_texts.h"

namespace zept::recorder {

namespace {

// Whether a fixed-size text field equals `name` (the field may lack a terminating zero).
bool field_equals(const char* field, size_t size, const char* name) {
    // strnlen keeps the scan inside the field, so a field without a terminating zero still
    // compares: a 4-byte field holding "UOBX" gives 4, equal to strlen("UOBX").
    return strnlen(field, size) == std::strlen(name) && std::strncmp(field, name, size) == 0;
}

bool server_listed(const ObxServerList& list, const char* name) {
    for (uint32_t i = 0; i < server_count(list); ++i) {
        if (field_equals(list.entries[i].name, sizeof list.entries[i].name, name)) return true;
    }
    return false;
}

// Whether a device type is scanned.
bool type_wanted(uint32_t type, uint32_t device_type, uint64_t type_mask) {
    if (device_type != 0) return type == device_type;
    // With no single type asked for, a set bit in type_mask excludes that type: mask 0 wants every
    // type, mask 0x8 skips type 3.
    return ((type_mask >> type) & 1u) == 0;
}

}  // namespace

uint32_t server_count(const ObxServerList& list) {
    // The clamp keeps loops over entries inside the 16-entry array even when the reported count is
    // larger.
    return list.count < obx_max_servers ? list.count : obx_max_servers;
}

bool ensure_server_running(const char* host, const char* name, ObxServerList* list,
                           uint32_t* error) {
    const ObxApiTable* api = obx_api();
    if (api == nullptr) return false;
    uint32_t e = 0;
    api->get_running_servers(host, list, &e);
    if (e != 0) {
        *error |= e;
        return false;
    }
    if (server_listed(*list, name)) return true;
    auto startable = std::make_unique<ObxServerList>();
    api->get_startable_servers(host, startable.get(), &e);
    if (e != 0) {
        *error |= e;
        return false;
    }
    const ObxServerEntry* entry = nullptr;
    for (uint32_t i = 0; i < server_count(*startable) && entry == nullptr; ++i) {
        if (field_equals(startable->entries[i].name, sizeof startable->entries[i].name, name)) {
            entry = &startable->entries[i];
        }
    }
    // A name that is neither running nor startable gives false without setting any bit in error.
    if (entry == nullptr) return false;
    // The server field may lack a zero; copying it into a buffer one byte larger keeps it
    // terminated for start_server.
    char server[sizeof entry->server + 1] = {};
    std::memcpy(server, entry->server, sizeof entry->server);
    api->start_server(server, 0, &e);
    if (e != 0) {
        *error |= e;
        return false;
    }
    // At most 100 polls 100 ms apart, about 10 seconds; a server still not listed then gives false
    // with no error bit.
    for (int poll = 0; poll < 100; ++poll) {
        api->sleep_ms(100);
        api->get_running_servers(host, list, &e);
        if (e != 0) {
            *error |= e;
            return false;
        }
        if (server_listed(*list, name)) return true;
    }
    return false;
}

void close_core_handle(ObxHandle handle) {
    const ObxApiTable* api = obx_api();
    if (api == nullptr || handle == nullptr) return;
    uint32_t e = 0;
    // Each result is reset and ignored, so a failed wait or core close still lets the server
    // handle be closed.
    api->wait_idle(handle, obx_connection_timeout_ms, &e);
    e = 0;
    api->close_core(handle, &e);
    e = 0;
    api->close_server(handle, &e);
}

void enumerate_devices(const ObxServerList& list, uint32_t max, uint32_t* found, ObxHandle* handles,
                       uint32_t* error, uint32_t device_type, ObxKeyCallback key_callback,
                       uint64_t type_mask, ObxKeyRecord* key_copies, int select_flag) {
    if (max > obx_max_found_handles) max = obx_max_found_handles;
    for (uint32_t i = 0; i < max; ++i) handles[i] = nullptr;
    *found = 0;
    const ObxApiTable* api = obx_api();
    if (api == nullptr || max == 0) return;
    // select_device gets flag 1 only when the caller asks for it and the loaded library is version
    // 4.1 (0x401) or later; otherwise it gets 0.
    const uint32_t flag = select_flag == 1 && obx_api_version() >= 0x401 ? 1 : 0;
    for (uint32_t s = 0; s < server_count(list) && *found < max; ++s) {
        const ObxServerEntry& entry = list.entries[s];
        char server[sizeof entry.server + 1] = {};
        std::memcpy(server, entry.server, sizeof entry.server);
        bool any = false;
        // A server with no devices of any wanted type is skipped without opening a handle.
        for (uint32_t t = 0; t < obx_device_types && !any; ++t) {
            any = type_wanted(t, device_type, type_mask) && entry.devices[t] != 0;
        }
        if (!any) continue;
        ObxKeyRecord keys{};
        uint32_t e = 0;
        ObxHandle handle = api->open_server(0, server, &keys, &e);
        // The callback may refill keys and set go_on; retry counts 0, 1, 2 and so on. The loop
        // ends when the callback declines or the open gives any other result.
        if (e == obx_error_keys_refused && key_callback != nullptr) {
            int retry = 0;
            while (e == obx_error_keys_refused) {
                int go_on = 0;
                key_callback(server, retry++, &keys, &go_on);
                if (go_on == 0) break;
                e = 0;
                handle = api->open_server(0, server, &keys, &e);
            }
        }
        if (e != 0 || handle == nullptr) {
            *error |= e;
            continue;
        }
        bool end_server = false;
        for (uint32_t t = 0; t < obx_device_types && !end_server && *found < max; ++t) {
            if (!type_wanted(t, device_type, type_mask)) continue;
            for (uint32_t d = 0; d < entry.devices[t] && !end_server && *found < max; ++d) {
                // Cores 0 to 255 are tried per device; a "no core" result, compared with the top
                // bit masked off, moves on to the next device rather than ending the server.
                for (uint32_t core = 0; core < 256 && !end_server && *found < max; ++core) {
                    e = 0;
                    api->select_device(handle, flag, t, d, &e);
                    if (e == 0) {
                        ObxCoreInfo info{};
                        api->open_core(handle, static_cast<uint8_t>(core), &info, &e);
                    }
                    if ((e & 0x7FFFFFFFu) == obx_error_no_core) break;  // next device
                    if (e != 0) {
                        *error |= e;
                        end_server = true;
                        break;
                    }
                    if (key_copies != nullptr) key_copies[*found] = keys;
                    // The handle now belongs to handles, and a fresh server handle is opened for
                    // the next core, because each handle holds one core: a device with two cores
                    // uses two server handles.
                    handles[(*found)++] = handle;
                    handle = nullptr;
                    if (*found >= max) break;
                    handle = api->open_server(0, server, &keys, &e);
                    if (e != 0 || handle == nullptr) {
                        *error |= e;
                        handle = nullptr;
                        end_server = true;
                    }
                }
            }
        }
        // The handle that holds no core.
        if (handle != nullptr) {
            e = 0;
            api->close_server(handle, &e);
        }
    }
}

bool access_hw_text(ObxHandle handle, char* text) {
    uint8_t info96[96] = {};
    uint8_t info168[168] = {};
    uint32_t e = 0;
    text[0] = '\0';
    obx_read_access_hw_info(handle, info96, info168, &e);
    if (e != 0) return false;
    std::snprintf(text, 64, "%.44s %.16s", reinterpret_cast<const char*>(info168),
                  reinterpret_cast<const char*>(info168 + 96));
    text[63] = '\0';
    return true;
}

void fill_con_info_from_handle(ObxHandle handle, mcd_core_con_info_st* record) {
    std::memset(record, 0, sizeof *record);
    const ObxServerEntry* server = handle_server(handle);
    if (server != nullptr) {
        std::snprintf(record->host, sizeof record->host, "%.63s", server->server);
        char port[sizeof server->port + 1] = {};
        std::memcpy(port, server->port, sizeof server->port);
        // The port field is copied into a terminated buffer and parsed as decimal; text without
        // leading digits gives port 0.
        record->server_port = static_cast<uint32_t>(std::strtoul(port, nullptr, 10));
    }
    std::snprintf(record->system, sizeof record->system, "%s", "Real HW");
    // Without access-hardware text or core info, the record keeps only host, port and "Real HW".
    if (!access_hw_text(handle, record->acc_hw)) return;
    ObxCoreInfo info{};
    if (!handle_core_info(handle, &info)) return;
    record->device_type = info.jtag_id;
    record->device_id = info.device_id;
    const DeviceDescriptor* d = find_device_descriptor(info.jtag_id);
    // For a generation-1 descriptor whose core reports ed 0, the production-device descriptor
    // supplies the name.
    if (d->generation == 1 && info.ed == 0) d = find_production_device_descriptor(info.jtag_id);
    std::snprintf(record->device, sizeof record->device, "%.32s", d->name);
}

uint32_t qry_devices(const char* host, uint32_t max, uint32_t* count, mcd_core_con_info_st* records,
                     const char** error_text) {
    for (uint32_t i = 0; i < max; ++i) std::memset(&records[i], 0, sizeof records[i]);
    if (count != nullptr) *count = 0;
    const ObxApiTable* api = obx_api();
    if (api == nullptr) {
        *error_text = text_no_obx_library;
        return 0x300;
    }
    char host_text[64] = {};
    std::snprintf(host_text, sizeof host_text, "%s", obx_local_host);
    if (host != nullptr) {
        // The host is used only when it is 1 to 63 characters long; an empty host, or one of 64
        // characters or more (strnlen returns 64), falls back to localhost.
        const size_t len = strnlen(host, 64);
        if (len >= 1 && len <= 63) std::memcpy(host_text, host, len + 1);
    }
    auto list = std::make_unique<ObxServerList>();
    uint32_t e = 0;
    api->get_running_servers(host_text, list.get(), &e);
    if (e != 0) {
        *error_text = "Could not get the list of running OBX servers from the host";
        return 0x300;
    }
    if (server_count(*list) == 0) {
        // Only an empty list starts the local server; this attempt's error bits are collected
        // separately and only its success counts.
        e = 0;
        if (!ensure_server_running(host_text, obx_local_server_name, list.get(), &e) ||
            server_count(*list) == 0) {
            *error_text = "No OBX server is running on the host";
            return 0x300;
        }
    }
    ObxHandle handles[obx_max_found_handles] = {};
    uint32_t found = 0;
    e = 0;
    // The request is clamped to 16 so that enumeration never writes past handles.
    const uint32_t wanted = max < obx_max_found_handles ? max : obx_max_found_handles;
    // Only debug-interface devices (type 3) are asked for, with no key callback, no type mask, no
    // key copies and select flag 0.
    enumerate_devices(*list, wanted, &found, handles, &e, obx_debug_device_type, nullptr, 0,
                      nullptr, 0);
    // After a failed enumeration the records stay zeroed and count stays 0, yet the function still
    // returns 0.
    if (e == 0) {
        for (uint32_t i = 0; i < found; ++i) fill_con_info_from_handle(handles[i], &records[i]);
        if (count != nullptr) *count = found;
    }
    // The found handles are closed on every path, also after a failed enumeration.
    for (uint32_t i = 0; i < found; ++i) close_core_handle(handles[i]);
    *error_text = nullptr;
    return 0;
}

}  // namespace zept::recorder
