// The fuzzing stand-in for the access server's client library: the operation table of obx_api,
// answering every call from the byte stream of the current input (obx_fuzz_server.h). It also
// checks how it is used: a handle that was never handed out or is closed already, a packet outside
// the batch limits or a command without data stop the run as a finding. Every byte a write hands
// over is read and every byte a read asks for is written, so that the sanitizers see the
// recorder's buffers whole. Single-threaded: the stand-in opens no second handle for a recording
// thread.
#include "obx_fuzz_server.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>

#include "fuzz_support.h"
#include "recorder/obx_api.h"

using namespace zept::recorder;

namespace {

// The reply stream of one input.
class Replies {
public:
    void reset(const uint8_t* data, size_t size) {
        data_ = data;
        size_ = size;
        at_ = 0;
    }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t{byte()} << (8 * i);
        return v;
    }
    // Fills `out` from the stream; what the stream no longer holds is zero.
    void bytes(void* out, size_t n) {
        const size_t have = at_ < size_ ? size_ - at_ : 0;
        const size_t take = n < have ? n : have;
        if (take > 0) std::memcpy(out, data_ + at_, take);
        std::memset(static_cast<uint8_t*>(out) + take, 0, n - take);
        at_ += take;
    }
    // An error word: 0 for bytes below 0xC0, else one of the words the client library reports.
    uint32_t error() {
        static constexpr uint32_t words[] = {
            1, 2, 3, 4, 5, 8, 9, 0xB, 0x10, 0x100, 0x200, 0x204, 0x1000, 0x80000004u, 0x7FFFFFFFu};
        const uint8_t b = byte();
        if (b < 0xC0) return 0;
        const uint32_t pick = (b - 0xC0u) % 16u;
        return pick < sizeof words / sizeof words[0] ? words[pick] : word();
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t at_ = 0;
};

Replies g_replies;
// Bytes that read commands of more than 8 bytes come back short by (obxfuzz_cut_reads).
uint32_t g_cut_reads = 0;

// A handle; its first bytes are what the client library exposes to callers.
struct FuzzHandle {
    void* reserved0 = nullptr;
    const uint32_t* access_kind_ptr = nullptr;
    const ObxServerEntry* server_ptr = nullptr;
    void* reserved1[2] = {};
    const uint8_t* core_index_ptr = nullptr;
    const ObxCoreInfo* core_info_ptr = nullptr;
    uint32_t access_kind = 3;
    ObxServerEntry server{};
    uint8_t core_index = 0;
    // The core information lies at a chosen offset into this buffer, aligned or not.
    alignas(8) uint8_t core_info_bytes[sizeof(ObxCoreInfo) + 8] = {};
    uint32_t cores = 1;  // cores of the selected device
};
static_assert(offsetof(FuzzHandle, access_kind_ptr) == offsetof(ObxHandleView, access_kind));
static_assert(offsetof(FuzzHandle, server_ptr) == offsetof(ObxHandleView, server));
static_assert(offsetof(FuzzHandle, core_index_ptr) == offsetof(ObxHandleView, core_index));
static_assert(offsetof(FuzzHandle, core_info_ptr) == offsetof(ObxHandleView, core_info));

std::map<const void*, std::unique_ptr<FuzzHandle>> g_handles;
std::map<const ObxPacket*, uint32_t> g_pending;  // submitted packets and their error words
ObxApiTable g_table{};

FuzzHandle* known(ObxHandle handle) {
    const auto it = g_handles.find(handle);
    if (it == g_handles.end())
        zept::fuzz::finding("the recorder used a handle that is closed or was never opened");
    return it->second.get();
}

void copy_text(char* out, size_t size, const char* text) {
    std::memset(out, 0, size);
    std::strncpy(out, text, size - 1);
}

// JTAG ids the cores report: devices of every generation and module kind, the A-step, an unknown
// device, and (last) a word from the stream.
uint32_t jtag_id(uint8_t pick) {
    static constexpr uint32_t ids[] = {0x0022B083, 0x00226083, 0x0021C083, 0x00225083, 0x001E9083,
                                       0x001E8083, 0x001DA083, 0x00205083, 0x00206083, 0x0021D083,
                                       0x10205083, 0x101E8083, 0x301DA083, 0x0BADBAD0};
    constexpr uint8_t n = sizeof ids / sizeof ids[0];
    return pick % (n + 1) < n ? ids[pick % (n + 1)] : g_replies.word();
}

// Runs one packet: each command's status, bytes done and read data from the stream.
uint32_t run(ObxPacket* packet) {
    zept::fuzz::check(packet != nullptr && packet->commands != nullptr,
                      "a packet without commands");
    zept::fuzz::check(packet->count >= 1 && packet->count <= 32,
                      "a packet outside 1 to 32 commands");
    uint32_t bytes = 0;
    for (uint8_t i = 0; i < packet->count; ++i) {
        const ObxCommand& c = packet->commands[i];
        zept::fuzz::check(c.size <= 1024 || packet->count == 1,
                          "a command above 1024 bytes among others");
        zept::fuzz::check(c.size == 0 || c.data != nullptr, "a command without data");
        bytes += c.size + (i + 1 < packet->count ? 12u : 0u);
    }
    // The batch places a command while its size fits beside the bytes so far and counts 12 bytes
    // for it only afterwards: a packet of several commands ends at most 12 bytes beyond 1024.
    zept::fuzz::check(packet->count == 1 || bytes <= 1024 + 12, "a packet above its byte limit");
    const uint32_t error = g_replies.error();
    for (uint8_t i = 0; i < packet->count; ++i) {
        ObxCommand& c = packet->commands[i];
        auto* data = static_cast<uint8_t*>(c.data);
        if ((c.operation & 1) != 0) {
            volatile uint8_t sink = 0;
            for (uint32_t k = 0; k < c.size; ++k) sink = static_cast<uint8_t>(sink ^ data[k]);
            (void)sink;
        } else if (c.size <= 8) {
            g_replies.bytes(data, c.size);
        } else {
            const uint8_t fill = g_replies.byte();
            if ((fill & 0x80) != 0) {
                g_replies.bytes(data, c.size);
            } else {
                std::memset(data, fill, c.size);
            }
        }
        const uint8_t reply = g_replies.byte();
        c.status = reply >= 0xE0 ? static_cast<uint8_t>(reply & 7) : 0;
        if (c.status > 1) {
            c.done = 0;
        } else if (reply >= 0xD0) {
            c.done = static_cast<uint16_t>(g_replies.word() % (uint32_t{c.size} + 1));
        } else {
            c.done = c.size;
            if ((c.operation & 1) == 0 && c.size > 8)
                c.done = static_cast<uint16_t>(c.size - std::min<uint32_t>(c.size, g_cut_reads));
        }
    }
    return error;
}

void fill_list(ObxServerList* list, uint32_t* error) {
    zept::fuzz::check(list != nullptr && error != nullptr, "a server list without buffer");
    std::memset(list, 0, sizeof *list);
    const uint32_t e = g_replies.error();
    if (e != 0) {
        *error |= e;
        return;
    }
    // Up to 19 servers: the count may exceed the entries the buffer holds.
    const uint32_t count = (g_replies.byte() + 1u) % 20u;
    list->count = count;
    for (uint32_t i = 0; i < count && i < obx_max_servers; ++i) {
        ObxServerEntry& s = list->entries[i];
        const uint8_t shape = g_replies.byte();
        if ((shape & 8) != 0) {
            g_replies.bytes(s.server, sizeof s.server);
        } else {
            copy_text(s.server, sizeof s.server, "localhost:5000");
        }
        if ((shape & 4) != 0) {
            g_replies.bytes(s.port, sizeof s.port);
        } else {
            copy_text(s.port, sizeof s.port, "5000");
        }
        switch (shape & 3) {
            case 0: copy_text(s.name, sizeof s.name, "EOBX server"); break;
            case 1: copy_text(s.name, sizeof s.name, "UOBX"); break;
            case 2: copy_text(s.name, sizeof s.name, "other server"); break;
            default: g_replies.bytes(s.name, sizeof s.name); break;
        }
        const uint8_t devices = g_replies.byte();
        s.devices[3] = static_cast<uint8_t>((devices & 3) ^ 1);
        if ((devices & 4) != 0) s.devices[(devices >> 3) % obx_device_types] = g_replies.byte() % 8;
    }
}

// ---- the operation table ----

void op_wait_idle(ObxHandle handle, uint32_t, uint32_t* error) {
    known(handle);
    *error |= g_replies.error();
}

void op_close_server(ObxHandle handle, uint32_t* error) {
    known(handle);
    g_handles.erase(handle);
    *error |= g_replies.error();
}

void op_open_core(ObxHandle handle, uint8_t core_index, ObxCoreInfo* info, uint32_t* error) {
    FuzzHandle* h = known(handle);
    const uint32_t e = g_replies.error();
    if (e != 0) {
        *error |= e;
        return;
    }
    if (core_index >= h->cores) {
        *error |= obx_error_no_core;
        return;
    }
    ObxCoreInfo record{};
    record.jtag_id = jtag_id(g_replies.byte());
    record.device_id = g_replies.word();
    record.ed = g_replies.byte() & 1;
    const uint32_t offset = g_replies.byte() & 7;
    std::memset(h->core_info_bytes, 0, sizeof h->core_info_bytes);
    std::memcpy(h->core_info_bytes + offset, &record, sizeof record);
    h->core_info_ptr = reinterpret_cast<const ObxCoreInfo*>(h->core_info_bytes + offset);
    h->core_index = core_index;
    if (info != nullptr) *info = record;
}

void op_close_core(ObxHandle handle, uint32_t* error) {
    known(handle);
    *error |= g_replies.error();
}

void op_transfer(ObxHandle handle, ObxPacket* packet, uint32_t* error) {
    known(handle);
    *error |= run(packet);
}

void op_get_running_servers(const char* host, ObxServerList* list, uint32_t* error) {
    zept::fuzz::check(host != nullptr && strnlen(host, 64) < 64, "a host text without its end");
    fill_list(list, error);
}

void op_get_startable_servers(const char* host, ObxServerList* list, uint32_t* error) {
    zept::fuzz::check(host != nullptr && strnlen(host, 64) < 64, "a host text without its end");
    fill_list(list, error);
}

void op_register_client(const ObxClientIdentity* identity, uint32_t* error) {
    zept::fuzz::check(identity != nullptr, "no client identity");
    *error |= g_replies.error();
}

void op_reset_device(ObxHandle handle, const char*, uint32_t, uint32_t* error) {
    known(handle);
    *error |= g_replies.error();
}

void op_select_device(ObxHandle handle, uint32_t, uint32_t, uint32_t, uint32_t* error) {
    FuzzHandle* h = known(handle);
    const uint32_t e = g_replies.error();
    if (e != 0) {
        *error |= e;
        return;
    }
    h->cores = g_replies.byte() % 4 + 1u;
}

ObxHandle op_open_server(uint32_t, const char* server, const ObxKeyRecord* keys, uint32_t* error) {
    zept::fuzz::check(server != nullptr && strnlen(server, 65) < 65,
                      "a server text without its end");
    zept::fuzz::check(keys != nullptr, "no key record");
    const uint32_t e = g_replies.error();
    if (e != 0) {
        *error |= e;
        return nullptr;
    }
    auto h = std::make_unique<FuzzHandle>();
    // Access kinds 3, 4, 5, 0, 1, 2: the asynchronous kinds first, then ones without any transport.
    h->access_kind = (3u + g_replies.byte()) % 6u;
    copy_text(h->server.server, sizeof h->server.server, server);
    if ((g_replies.byte() & 0x80) != 0) {
        g_replies.bytes(h->server.port, sizeof h->server.port);
    } else {
        copy_text(h->server.port, sizeof h->server.port, "5000");
    }
    h->access_kind_ptr = &h->access_kind;
    h->server_ptr = &h->server;
    h->core_index_ptr = &h->core_index;
    h->core_info_ptr = reinterpret_cast<const ObxCoreInfo*>(h->core_info_bytes);
    FuzzHandle* p = h.get();
    g_handles.emplace(p, std::move(h));
    return p;
}

void op_submit(ObxHandle handle, ObxPacket* packet, uint32_t* error) {
    known(handle);
    const uint32_t e = g_replies.error();
    if (e != 0) {
        *error |= e;
        return;
    }
    g_pending[packet] = run(packet);
}

void op_sleep_ms(uint32_t) {}

// No second handle: no recording thread ever runs, so every input replays alike.
ObxHandle op_open_extra_handle(ObxHandle handle, uint32_t, uint32_t* error) {
    known(handle);
    *error |= 0x10;
    return nullptr;
}

void op_start_server(const char* server, uint32_t, uint32_t* error) {
    zept::fuzz::check(server != nullptr && strnlen(server, 65) < 65,
                      "a server text without its end");
    *error |= g_replies.error();
}

void op_wait_packet(ObxHandle handle, uint32_t, ObxPacket* packet, uint32_t* error) {
    known(handle);
    const auto it = g_pending.find(packet);
    if (it != g_pending.end()) {
        *error |= it->second;
        g_pending.erase(it);
    }
    *error |= g_replies.error();
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const ObxApiTable* obx_api_load(uint32_t, uint32_t* error) {
    if (error != nullptr) *error = 0;
    g_table = ObxApiTable{};
    g_table.version_major = 4;
    g_table.version_minor = 1;
    g_table.wait_idle = op_wait_idle;
    g_table.close_server = op_close_server;
    g_table.open_core = op_open_core;
    g_table.close_core = op_close_core;
    g_table.transfer = op_transfer;
    g_table.get_running_servers = op_get_running_servers;
    g_table.get_startable_servers = op_get_startable_servers;
    g_table.register_client = op_register_client;
    g_table.reset_device = op_reset_device;
    g_table.select_device = op_select_device;
    g_table.open_server = op_open_server;
    g_table.submit = op_submit;
    g_table.sleep_ms = op_sleep_ms;
    g_table.open_extra_handle = op_open_extra_handle;
    g_table.start_server = op_start_server;
    g_table.wait_packet = op_wait_packet;
    return &g_table;
}

__attribute__((visibility("default"))) void obxfuzz_begin(const uint8_t* data, size_t size) {
    g_replies.reset(data, size);
    g_pending.clear();
    g_cut_reads = 0;
}

__attribute__((visibility("default"))) void obxfuzz_cut_reads(uint32_t bytes) {
    g_cut_reads = bytes;
}

__attribute__((visibility("default"))) int obxfuzz_open_handles(void) {
    return static_cast<int>(g_handles.size());
}

}  // extern "C"
