// Records and operation table of obx_api, the device access server's client library, as the
// recorder exchanges them with it. Declared once here; the simulated access server of the tests
// builds on the same declarations. Every offset the client library relies on is checked at compile
// time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zept::recorder {

// Opaque handle of an access-server session; see ObxHandleView for what the recorder reads.
using ObxHandle = void*;

// Interface version the recorder asks for in obx_api_load.
inline constexpr uint32_t obx_api_interface_version = 4;

// Error of open_server when the server refuses the key record.
inline constexpr uint32_t obx_error_keys_refused = 4096;
// Low 31 bits of an open_core error meaning "no such core".
inline constexpr uint32_t obx_error_no_core = 4;

// Address spaces of a command.
inline constexpr uint8_t obx_space_system = 0;        // plain system address
inline constexpr uint8_t obx_space_window = 1;        // translated window
inline constexpr uint8_t obx_space_access_hw = 0x84;  // the access hardware's own registers

// Width codes of a command's operation byte; bit 0 set makes it a write.
inline constexpr uint8_t obx_width_byte = 0;
inline constexpr uint8_t obx_width_half = 4;
inline constexpr uint8_t obx_width_word = 8;
inline constexpr uint8_t obx_width_trace_block = 12;  // 1024-byte trace-memory reads

// Registers of the access hardware (space 0x84, 32-bit).
inline constexpr uint32_t obx_reg_reset_counter = 0xA1800;  // changes at every power-on reset
inline constexpr uint32_t obx_reg_probe_clock = 0xC0100;    // probe clock in Hz
inline constexpr uint32_t obx_reg_halt_status = 0xC8200;    // bits 0x600 set: device halted
inline constexpr uint32_t obx_halted_bits = 0x600;
// Identification records of the access hardware (space 0x84, byte items).
inline constexpr uint32_t obx_ident96_address = 0;
inline constexpr uint32_t obx_ident168_address = 0x8000;

// One device access. The client library updates the reply fields.
struct ObxCommand {
    uint8_t operation;  // width code, plus 1 for a write
    uint8_t space;      // address space
    uint16_t size;      // bytes to move
    uint8_t group;      // group marker, always 0
    uint8_t status;     // reply: 0 or 1 good, above 1 failed
    uint16_t done;      // reply: bytes done
    uint32_t address;
    uint32_t reserved;
    void* data;  // source of a write, destination of a read
};
static_assert(sizeof(ObxCommand) == 24);
static_assert(offsetof(ObxCommand, space) == 1);
static_assert(offsetof(ObxCommand, size) == 2);
static_assert(offsetof(ObxCommand, group) == 4);
static_assert(offsetof(ObxCommand, status) == 5);
static_assert(offsetof(ObxCommand, done) == 6);
static_assert(offsetof(ObxCommand, address) == 8);
static_assert(offsetof(ObxCommand, data) == 16);

// A run of consecutive commands handed over in one call.
struct ObxPacket {
    uint32_t zero;  // always 0
    uint32_t reserved0;
    uint8_t count;  // number of commands
    uint8_t reserved1[7];
    ObxCommand* commands;  // the first command
};
static_assert(sizeof(ObxPacket) == 24);
static_assert(offsetof(ObxPacket, count) == 8);
static_assert(offsetof(ObxPacket, commands) == 16);

// Number of device types a server entry counts devices for.
inline constexpr int obx_device_types = 64;

// One access server as listed by the client library.
struct ObxServerEntry {
    char server[64];                    // server text for open_server and start_server (host first)
    char port[32];                      // decimal port text
    char name[88];                      // server name ("UOBX", "EOBX" ...)
    uint8_t devices[obx_device_types];  // number of devices per device type
    uint8_t reserved[4];
};
static_assert(sizeof(ObxServerEntry) == 252);
static_assert(offsetof(ObxServerEntry, port) == 64);
static_assert(offsetof(ObxServerEntry, name) == 96);
static_assert(offsetof(ObxServerEntry, devices) == 184);

// The server-list buffer: 4 KB, room for 16 entries. A peer may report a larger count; readers
// clamp it to obx_max_servers.
inline constexpr uint32_t obx_max_servers = 16;
struct ObxServerList {
    uint32_t count;
    ObxServerEntry entries[obx_max_servers];
    uint8_t tail[4096 - 4 - obx_max_servers * sizeof(ObxServerEntry)];
};
static_assert(sizeof(ObxServerList) == 4096);
static_assert(offsetof(ObxServerList, entries) == 4);

// Checksums of the server key (three words) and the system key (one word).
struct ObxKeyRecord {
    uint32_t server_key[3];
    uint32_t system_key;
};
static_assert(sizeof(ObxKeyRecord) == 16);

// What the recorder tells the client library about itself.
struct ObxClientIdentity {
    char name[32];        // "ZEPT Recorder"
    char maker[32];       // "Halvecor"
    uint8_t version[4];   // major, minor, then 4, 2
    char build_date[12];  // "Mmm dd yyyy" and a terminating zero
    uint8_t zero[8];
};
static_assert(sizeof(ObxClientIdentity) == 88);
static_assert(offsetof(ObxClientIdentity, maker) == 32);
static_assert(offsetof(ObxClientIdentity, version) == 64);
static_assert(offsetof(ObxClientIdentity, build_date) == 68);

// Information of an open core.
struct ObxCoreInfo {
    uint32_t jtag_id;  // JTAG id of the device
    uint32_t device_id;
    uint8_t reserved0[33];
    uint8_t ed;  // nonzero: emulation-device variant
    uint8_t reserved1[6];
};
static_assert(sizeof(ObxCoreInfo) == 48);
static_assert(offsetof(ObxCoreInfo, device_id) == 4);
static_assert(offsetof(ObxCoreInfo, ed) == 41);

// What a handle exposes: the four pointers the recorder reads.
struct ObxHandleView {
    void* reserved0;
    const uint32_t* access_kind;   // 1, 2: transfer; 3, 4: submit and wait_packet
    const ObxServerEntry* server;  // server text (host at 0, port at 64)
    void* reserved1[2];
    const uint8_t* core_index;
    const ObxCoreInfo* core_info;
};
static_assert(offsetof(ObxHandleView, access_kind) == 8);
static_assert(offsetof(ObxHandleView, server) == 16);
static_assert(offsetof(ObxHandleView, core_index) == 40);
static_assert(offsetof(ObxHandleView, core_info) == 48);

// The operation table obx_api_load returns. Every operation but sleep_ms ends with a pointer to a
// 32-bit error word (0 = success).
struct ObxApiTable {
    uint8_t header[18];
    uint8_t version_major;
    uint8_t version_minor;
    uint8_t reserved[20];
    void (*wait_idle)(ObxHandle, uint32_t timeout_ms, uint32_t* error);  // 40
    void* unused48;
    void (*close_server)(ObxHandle, uint32_t* error);                                // 56
    void (*open_core)(ObxHandle, uint8_t core, ObxCoreInfo* info, uint32_t* error);  // 64
    void (*close_core)(ObxHandle, uint32_t* error);                                  // 72
    void (*transfer)(ObxHandle, ObxPacket* packet, uint32_t* error);                 // 80
    void* unused88[2];
    void (*get_running_servers)(const char* host, ObxServerList* list, uint32_t* error);    // 104
    void (*get_startable_servers)(const char* host, ObxServerList* list, uint32_t* error);  // 112
    void* unused120;
    void (*register_client)(const ObxClientIdentity* identity, uint32_t* error);          // 128
    void (*reset_device)(ObxHandle, const char* option, uint32_t mode, uint32_t* error);  // 136
    void* unused144;
    void (*select_device)(ObxHandle, uint32_t flag, uint32_t device_type, uint32_t index,
                          uint32_t* error);  // 152
    void* unused160;
    ObxHandle (*open_server)(uint32_t zero, const char* server, const ObxKeyRecord* keys,
                             uint32_t* error);  // 168
    void* unused176[2];
    void (*submit)(ObxHandle, ObxPacket* packet, uint32_t* error);  // 192
    void* unused200;
    void (*sleep_ms)(uint32_t ms);                                              // 208
    ObxHandle (*open_extra_handle)(ObxHandle, uint32_t zero, uint32_t* error);  // 216
    void (*start_server)(const char* server, uint32_t zero, uint32_t* error);   // 224
    void* unused232;
    void (*wait_packet)(ObxHandle, uint32_t timeout_ms, ObxPacket* packet, uint32_t* error);  // 240
};
static_assert(offsetof(ObxApiTable, version_major) == 18);
static_assert(offsetof(ObxApiTable, version_minor) == 19);
static_assert(offsetof(ObxApiTable, wait_idle) == 40);
static_assert(offsetof(ObxApiTable, close_server) == 56);
static_assert(offsetof(ObxApiTable, open_core) == 64);
static_assert(offsetof(ObxApiTable, close_core) == 72);
static_assert(offsetof(ObxApiTable, transfer) == 80);
static_assert(offsetof(ObxApiTable, get_running_servers) == 104);
static_assert(offsetof(ObxApiTable, get_startable_servers) == 112);
static_assert(offsetof(ObxApiTable, register_client) == 128);
static_assert(offsetof(ObxApiTable, reset_device) == 136);
static_assert(offsetof(ObxApiTable, select_device) == 152);
static_assert(offsetof(ObxApiTable, open_server) == 168);
static_assert(offsetof(ObxApiTable, submit) == 192);
static_assert(offsetof(ObxApiTable, sleep_ms) == 208);
static_assert(offsetof(ObxApiTable, open_extra_handle) == 216);
static_assert(offsetof(ObxApiTable, start_server) == 224);
static_assert(offsetof(ObxApiTable, wait_packet) == 240);

// The client library's one named entry point.
using ObxApiLoadFn = const ObxApiTable* (*)(uint32_t interface_version, uint32_t* error);

// File and entry-point names of the client library.
inline constexpr const char* obx_api_library_name = "libobx_api.so";
inline constexpr const char* obx_api_entry_name = "obx_api_load";

}  // namespace zept::recorder
