/*
 * Carries device accesses to the client library's operation table. A batch stores up to 256
 * commands. send cuts them into packets of at most 32 commands within a 1024-byte budget and
 * submits each, and collect waits for every packet and totals the bytes done up to the first
 * failed or short command. Only reset and collect clear the batch's counts, so calls run reset,
 * add, send, collect. The free functions read fields out of a handle's view and run one-command
 * packets chosen by the handle's access kind.
 */
#include "obx_command_batch.h"

#include <cstring>

#include "obx_library.h"

namespace zept::recorder {

// A null handle or a 0 time-out keeps the value set before, so a reset can clear the counts alone.
void ObxCommandBatch::reset(ObxHandle handle, uint32_t timeout_ms) {
    if (handle != nullptr) handle_ = handle;
    if (timeout_ms != 0) timeout_ms_ = timeout_ms;
    num_packets_ = 0;
    num_commands_ = 0;
}

bool ObxCommandBatch::add(uint8_t space, bool write, uint8_t width_code, uint32_t address,
                          uint16_t size, void* data, bool* full) {
    // send does not clear the count, so sending alone makes no room; only collect or reset does.
    if (num_commands_ >= obx_batch_max_commands) {
        if (full != nullptr) *full = true;
        return false;
    }
    ObxCommand& c = commands_[num_commands_++];
    c.operation = static_cast<uint8_t>(width_code | (write ? 1 : 0));
    c.space = space;
    c.size = size;
    c.group = 0;
    // Reply fields are zeroed because a slot reused after collect still holds its last reply,
    // which collect would otherwise count.
    c.status = 0;
    c.done = 0;
    c.reserved = 0;
    c.address = address;
    c.data = data;
    if (full != nullptr) *full = num_commands_ == obx_batch_max_commands;
    return true;
}

void ObxCommandBatch::send(uint32_t* error) {
    num_packets_ = 0;
    ObxPacket* packet = nullptr;
    uint32_t bytes = 0;
    bool start_new = true;
    // Example with three 500-byte commands: after the first, bytes are 500, the second fits (1000
    // ≤ 1024) and 12 is added (512); after the second, bytes are 1012, and the third would make
    // 1512, so it opens a new packet, giving packets of 2 and 1.
    for (uint32_t i = 0; i < num_commands_; ++i) {
        if (start_new) {
            packet = &packets_[num_packets_++];
            std::memset(packet, 0, sizeof *packet);
            packet->commands = &commands_[i];
            bytes = 0;
            start_new = false;
        }
        packet->count = static_cast<uint8_t>(packet->count + 1);
        bytes += commands_[i].size;
        if (packet->count == obx_packet_max_commands) {
            start_new = true;
        } else if (i + 1 < num_commands_) {
            // Only the next command is checked against the budget, so one command larger than 1024
            // bytes still goes out alone in its own packet.
            if (commands_[i + 1].size + bytes > obx_packet_max_bytes) {
                start_new = true;
            } else {
                bytes += 12;
            }
        }
    }
    // With no table, num_packets_ keeps the packets built; collect then waits on nothing and,
    // since add zeroed every reply, reports 0 bytes unless the first command has size 0.
    const ObxApiTable* api = obx_api();
    if (api == nullptr) {
        *error |= 0x100;
        return;
    }
    // Every submit ORs into the same error word, and a failing packet does not stop the later
    // ones.
    for (int32_t p = 0; p < num_packets_; ++p) api->submit(handle_, &packets_[p], error);
}

void ObxCommandBatch::collect(uint32_t* bytes_done, uint32_t* error) {
    const ObxApiTable* api = obx_api();
    if (api == nullptr) {
        *error |= 0x100;
    } else {
        for (int32_t p = 0; p < num_packets_; ++p) {
            uint32_t e = 0;
            api->wait_packet(handle_, timeout_ms_, &packets_[p], &e);
            *error |= e;
        }
    }
    // The bytes done run up to the first command that failed or came back short, its own reply
    // bytes included: the bytes of the commands after it lie behind a hole, whatever their status.
    uint32_t sum = 0;
    // Example: commands of 8, 8 and 8 bytes replying done 8, 4 and 8 give 8 + 4 = 12, stopping at
    // the second.
    for (uint32_t i = 0; i < num_commands_; ++i) {
        sum += commands_[i].done;
        if (commands_[i].status > 1 || commands_[i].done < commands_[i].size) break;
    }
    if (bytes_done != nullptr) *bytes_done = sum;
    num_packets_ = 0;
    num_commands_ = 0;
    if (*error >= 0x100 && api != nullptr) {
        uint32_t e = 0;
        api->wait_idle(handle_, timeout_ms_, &e);
        *error |= e;
    }
}

namespace {

// Reads the handle through the layout of ObxHandleView; each reader below checks the handle for
// null first.
const ObxHandleView* view(ObxHandle handle) { return static_cast<const ObxHandleView*>(handle); }

// Any size other than 2 or 4, 1 included, goes as byte accesses.
uint8_t width_of_size(uint16_t size) {
    switch (size) {
        case 2: return obx_width_half;
        case 4: return obx_width_word;
        default: return obx_width_byte;
    }
}

// Hands one packet over by the handle's access kind; kinds outside 1 to 4 send nothing.
void run_packet(ObxHandle handle, ObxPacket* packet, uint32_t* error) {
    const ObxApiTable* api = obx_api();
    const uint32_t kind = handle_access_kind(handle);
    if (api == nullptr || kind < 1 || kind > 4) {
        *error |= 0x100;
        return;
    }
    // Kinds 3 and 4 submit and then wait on the same packet with the connection time-out, and both
    // calls OR into the one error word.
    if (kind <= 2) {
        api->transfer(handle, packet, error);
    } else {
        api->submit(handle, packet, error);
        api->wait_packet(handle, obx_connection_timeout_ms, packet, error);
    }
}

}  // namespace

uint32_t handle_access_kind(ObxHandle handle) {
    return handle != nullptr && view(handle)->access_kind != nullptr ? *view(handle)->access_kind
                                                                     : 0;
}

uint8_t handle_core_index(ObxHandle handle) {
    return handle != nullptr && view(handle)->core_index != nullptr ? *view(handle)->core_index : 0;
}

bool handle_core_info(ObxHandle handle, ObxCoreInfo* info) {
    *info = ObxCoreInfo{};
    if (handle == nullptr || view(handle)->core_info == nullptr) return false;
    // The client library's record may sit at any address: copied byte by byte, never loaded as
    // a record.
    std::memcpy(info, static_cast<const void*>(view(handle)->core_info), sizeof *info);
    return true;
}

const ObxServerEntry* handle_server(ObxHandle handle) {
    return handle != nullptr ? view(handle)->server : nullptr;
}

void obx_transact(ObxHandle handle, uint8_t space, uint32_t address, void* data, uint16_t size,
                  bool read, uint32_t* error, uint32_t* bytes_done) {
    // Zeroing command and packet starts group, status and done at 0, so bytes_done gets 0 when
    // run_packet sends nothing.
    ObxCommand command{};
    command.operation = static_cast<uint8_t>(width_of_size(size) | (read ? 0 : 1));
    command.space = space;
    command.size = size;
    command.address = address;
    command.data = data;
    ObxPacket packet{};
    packet.count = 1;
    packet.commands = &command;
    run_packet(handle, &packet, error);
    if (bytes_done != nullptr) *bytes_done = command.done;
}

void obx_read_bytes(ObxHandle handle, uint8_t space, uint32_t address, void* data, uint16_t size,
                    uint32_t* error, uint32_t* bytes_done) {
    obx_transact(handle, space, address, data, size, true, error, bytes_done);
}

void obx_read_word(ObxHandle handle, uint8_t space, uint32_t address, uint32_t* value,
                   uint32_t* error, uint32_t* bytes_done) {
    obx_transact(handle, space, address, value, 4, true, error, bytes_done);
}

void obx_write_word(ObxHandle handle, uint8_t space, uint32_t address, uint32_t value,
                    uint32_t* error) {
    // value is a local copy that lives until run_packet returns, so the command's data pointer
    // stays valid throughout.
    obx_transact(handle, space, address, &value, 4, false, error);
}

void obx_read_access_hw_info(ObxHandle handle, uint8_t* info96, uint8_t* info168, uint32_t* error) {
    const uint32_t kind = handle_access_kind(handle);
    const ObxApiTable* api = obx_api();
    if (api == nullptr || kind < 1 || kind > 4) {
        *error |= 0x100;
        std::memset(info96, 0, 96);
        return;
    }
    // Unlike run_packet, every accepted kind, 3 and 4 included, goes out by transfer.
    ObxCommand commands[2] = {};
    commands[0].operation = obx_width_byte;
    commands[0].space = obx_space_access_hw;
    commands[0].size = 96;
    commands[0].address = obx_ident96_address;
    commands[0].data = info96;
    // The second command copies the first's operation and space, then takes its own size, address
    // and destination.
    commands[1] = commands[0];
    commands[1].size = 168;
    commands[1].address = obx_ident168_address;
    commands[1].data = info168;
    ObxPacket packet{};
    // With info168 null, the packet holds the first command only, so the second is never sent.
    packet.count = info168 != nullptr ? 2 : 1;
    packet.commands = commands;
    api->transfer(handle, &packet, error);
    if (info168 != nullptr) {
        // Example: error 4 with the first command's status 0 becomes error 0, so info96 is kept;
        // with that status holding bit 4, the error stays and the check below zeroes info96.
        if ((*error & 4) != 0 && (commands[0].status & 4) == 0) {
            *error &= ~4u;
            std::memset(info168, 0, 168);
        }
        if (*error == 8) std::memset(info168, 0, 168);
    }
    if ((*error & 4) != 0) std::memset(info96, 0, 96);
}

}  // namespace zept::recorder
