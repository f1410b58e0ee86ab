// Device accesses through the client library: the command batch that groups many accesses into
// packets, and the one-command transactions.
#pragma once

#include <cstdint>

#include "obx_api.h"

namespace zept::recorder {

// Largest number of commands and packets of one batch.
inline constexpr uint32_t obx_batch_max_commands = 256;
// Most commands of one packet, and the byte budget of a packet (sizes plus 12 per command).
inline constexpr uint32_t obx_packet_max_commands = 32;
inline constexpr uint32_t obx_packet_max_bytes = 1024;
// Time-out of the connection's batches and one-command transactions.
inline constexpr uint32_t obx_connection_timeout_ms = 10000;

// Many device accesses on one handle, sent as packets and collected together. Not thread-safe: one
// batch belongs to one thread.
class ObxCommandBatch {
public:
    // Takes the handle and the time-out when they are not null or 0; clears both counts.
    void reset(ObxHandle handle, uint32_t timeout_ms);

    // Appends one command (group marker 0, reply fields 0, as in a new batch, whatever a command
    // sent before in its place got back). `full`, when given, is set to whether the batch now holds
    // 256 commands; the caller sends before adding more. Adding to a full batch is refused
    // (returns false).
    bool add(uint8_t space, bool write, uint8_t width_code, uint32_t address, uint16_t size,
             void* data, bool* full = nullptr);

    // Groups the commands into packets and submits each, ORing errors into `error`.
    void send(uint32_t* error);

    // Waits for every packet, ORing errors into `error`; `bytes_done` (when given) receives the
    // reply bytes of the commands up to and including the first one that failed (status above 1)
    // or came back short (fewer bytes done than its size, whatever its status). Clears both counts.
    // An error word of 0x100 or more also waits for the handle to become idle.
    void collect(uint32_t* bytes_done, uint32_t* error);

    const ObxCommand& command(uint32_t i) const { return commands_[i]; }
    ObxHandle handle() const { return handle_; }

private:
    ObxHandle handle_ = nullptr;
    uint32_t timeout_ms_ = obx_connection_timeout_ms;
    int32_t num_packets_ = 0;
    uint32_t num_commands_ = 0;
    ObxPacket packets_[obx_batch_max_commands] = {};
    ObxCommand commands_[obx_batch_max_commands] = {};
};

// The access kind a handle reports (0 for a null handle).
uint32_t handle_access_kind(ObxHandle handle);
// The core index of a handle (null handle: 0).
uint8_t handle_core_index(ObxHandle handle);
// Copies a handle's core information into `info`; false (and `info` zeroed) for a null handle or a
// handle without core information.
bool handle_core_info(ObxHandle handle, ObxCoreInfo* info);
const ObxServerEntry* handle_server(ObxHandle handle);

// One command in a one-command packet: access kinds 1 and 2 by transfer, 3 and 4 by submit and
// wait_packet (10000 ms); any other kind ORs 0x100 into `error` and sends nothing. The width code
// follows the size (1: bytes, 2: half words, 4: words, else bytes). `bytes_done` (when given)
// receives the reply's bytes done.
void obx_transact(ObxHandle handle, uint8_t space, uint32_t address, void* data, uint16_t size,
                  bool read, uint32_t* error, uint32_t* bytes_done = nullptr);
void obx_read_bytes(ObxHandle handle, uint8_t space, uint32_t address, void* data, uint16_t size,
                    uint32_t* error, uint32_t* bytes_done = nullptr);
void obx_read_word(ObxHandle handle, uint8_t space, uint32_t address, uint32_t* value,
                   uint32_t* error, uint32_t* bytes_done = nullptr);
void obx_write_word(ObxHandle handle, uint8_t space, uint32_t address, uint32_t value,
                    uint32_t* error);

// Reads the access hardware's identification: the 96-byte record and, when `info168` is given, the
// 168-byte record, in one packet by transfer. Access kinds other than 1 to 4: error 0x100 and
// info96 zeroed. A failing 168-byte command alone (error value 4 without a failed first command)
// clears that error and zeroes info168; an error word of exactly 8 zeroes info168 too; when the
// error 4 remains, info96 is zeroed.
void obx_read_access_hw_info(ObxHandle handle, uint8_t* info96, uint8_t* info168, uint32_t* error);

}  // namespace zept::recorder
