// The simulated access server: the client library's operation table over an in-memory model of
// servers, devices, cores and device memory, with controls for the tests (obx_sim.h).
#include "obx_sim.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "recorder/obx_api.h"

using namespace zept::recorder;

namespace {

// A core of a simulated device. op_open_core copies jtag_id, device_id and ed into the handle's
// core info. The generation picks how window addresses map to system addresses. ident168 is what a
// 168-byte access_hw read returns; with fail168 set, that read fails with error bit 4 instead.
struct Core {
    uint32_t jtag_id = 0;
    uint32_t device_id = 0;
    uint8_t ed = 0;
    int generation = 0;
    uint8_t ident168[168] = {};
    bool fail168 = false;
};

// A device belongs to the server at index `server` and lists its cores as indices into Sim::cores.
// op_select_device matches on server and type; op_open_core indexes into `cores`.
struct Device {
    int server = 0;
    uint32_t type = 0;
    std::vector<int> cores;
};

// op_start_server sets `starting` and copies start_polls into polls_left. Each later
// op_get_running_servers call counts polls_left down and, at zero or below, makes the server
// running; with start_polls 3, the third listing is the first that shows it. While starting,
// fill_list leaves the server out of both lists.
struct Server {
    ObxServerEntry entry{};
    bool running = false;
    bool starting = false;
    int polls_left = 0;
    int start_polls = 1;
    bool check_server_key = false;
    uint32_t server_key[3] = {};
    bool check_system_key = false;
    uint32_t system_key = 0;
};

// A handle; its first bytes are what the client library exposes to callers.
struct Handle {
    // These pointer fields must sit at the offsets that ObxHandleView gives its members, as the
    // static_asserts below check. The reserved fields only hold those positions.
    void* reserved0 = nullptr;
    const uint32_t* access_kind_ptr = nullptr;
    const ObxServerEntry* server_ptr = nullptr;
    void* reserved1[2] = {};
    const uint8_t* core_index_ptr = nullptr;
    const ObxCoreInfo* core_info_ptr = nullptr;
    // Simulator fields.
    uint32_t access_kind = 3;
    ObxServerEntry server_entry{};
    uint8_t core_index = 0;
    ObxCoreInfo core_info{};
    // What the recorder sees of core_info: a copy at `core_info_offset` bytes into this buffer.
    alignas(8) uint8_t core_info_bytes[sizeof(ObxCoreInfo) + 8] = {};
    // Set once from Sim::core_info_offset when the handle is made; later changes of the setting do
    // not move it.
    uint32_t core_info_offset = 0;
    // Taken from Sim::next_handle_number, which starts at 1; the log uses 0 for no handle.
    int number = 0;
    // Indices into Sim::servers, devices and cores; -1 until opened or selected.
    int server = -1;
    int device = -1;
    int core = -1;  // open core, -1 none
    // Set only by op_open_extra_handle. While a trace module is set up, the accesses and packets
    // of such a handle stay out of the log.
    bool extra = false;
};
// The recorder reads handles through ObxHandleView, so these layouts must agree or it would read
// the wrong members.
static_assert(offsetof(Handle, access_kind_ptr) == offsetof(ObxHandleView, access_kind));
static_assert(offsetof(Handle, server_ptr) == offsetof(ObxHandleView, server));
static_assert(offsetof(Handle, core_index_ptr) == offsetof(ObxHandleView, core_index));
static_assert(offsetof(Handle, core_info_ptr) == offsetof(ObxHandleView, core_info));

// What a and b mean depends on kind. RANGE: a and b bound a system address range. NTH_ACCESS: a is
// an address, b the access count that fails. SHORT: a is an address, b the bytes that arrive.
// PACKET: a is the packet count. HANDLE: a is a handle number. FROM_ACCESS: a is the first failing
// access. ACCESS_HW: a is a register address.
struct Fault {
    uint32_t error = 0;
    int kind = 0;
    uint32_t a = 0;
    uint32_t b = 0;
    // obxsim_fault_count reports this. A short-read rule with nth 0 never advances it, because the
    // || in execute stops before the increment.
    uint32_t counter = 0;  // packets or accesses seen since the rule was made
    uint32_t nth = 0;      // short reads: only the nth read the rule covers (0: every one)
    // Copied into the command's status when the rule cuts a read short.
    uint8_t status = 2;    // short reads: the reply status of the short command
};

// Production rate meaning "keep the buffer full".
constexpr uint32_t obx_sim_saturate = 0xFFFFFFFFu;

// The trace module of the simulated device.
struct Trace {
    // obxsim_trace_setup sets this; any other value leaves trace_access and produce_locked
    // inactive.
    int kind = 0;  // 0 none, 3 generation 3, 12 generations 1 and 2
    // Generation 3 serves the block read at base+0x100000, the fill level at base+0x101030 and the
    // status at base+0x101014. Generations 1 and 2 serve registers at base+0x200, 0x210 and 0x214.
    uint32_t base = 0;
    // One 1024-byte block per KB given to obxsim_trace_setup.
    uint32_t capacity_blocks = 0;
    // Generation 3.
    std::deque<std::array<uint8_t, 1024>> blocks;
    // Set when a block is dropped because the buffer is full; the next stored block carries the
    // gap mark, and that clears it.
    bool pending_gap = false;
    // Set by obxsim_trace_end. The read that empties the buffer afterwards clears the buffer-state
    // nibble of trailer byte 15.
    bool ended = false;
    bool keep_trailers = false;  // stored blocks keep the producer's frame tags and sequence number
    // Returned unchanged by 4-byte reads at base+0x101014.
    uint32_t status = 0;
    // Generations 1 and 2.
    uint32_t offset = 0;
    // Window address of the 16 KB FIFO; accesses wholly inside [emem_address, emem_address+0x4000)
    // go to `fifo`.
    uint32_t emem_address = 0;
    // Indices wrap with & 0x3FFF, so w and warning stay in 0-0x3FFF.
    std::vector<uint8_t> fifo = std::vector<uint8_t>(0x4000, 0);
    uint32_t w = 0;
    // Production stops, setting `stopped`, when w reaches this. It stays 0x3E00 until register
    // 0x214 is written, and a restart does not change it.
    uint32_t warning = 0x3E00;
    // Register 0x210 drives both: 0x4400 sets started and clears stopped, 0x8800 clears started.
    // Bytes produced while not started, or while stopped, are dropped.
    bool started = false;
    bool stopped = false;
    // Both.
    std::vector<uint8_t> delivered;
    // Generation 3 adds 1024 per dropped block, generations 1 and 2 add one per dropped byte.
    // Saturating fills never add to it.
    uint64_t dropped = 0;
    // Counted by reads of the fill level or write position; obxsim_wait_polls waits on it through
    // Sim::polled.
    uint64_t polls = 0;
    uint32_t restarts = 0;
    // Rate mode.
    uint32_t latency_us = 0;
    // 0 means no rate mode. obx_sim_saturate keeps the buffer full at every packet. Any other
    // value produces bytes in proportion to device time.
    uint32_t bytes_per_ms = 0;
    uint64_t device_ns = 0;
    // Owed production in thousandths of a byte; advance_device_clock keeps the remainder below
    // 1000 between packets.
    uint64_t rate_bytes_owed_x1000 = 0;
    uint64_t pattern = 0;
    // Holds fewer than 1024 bytes between calls of produce_locked; once it reaches 1024 it is
    // stored as one block.
    std::vector<uint8_t> partial;  // generation 3: bytes of a block not yet complete
};

// The one simulated world. Every table operation and control function takes `mutex` before
// touching any member.
struct Sim {
    std::mutex mutex;
    // Notified on each counted poll; obxsim_wait_polls waits on it.
    std::condition_variable polled;
    Trace trace;
    ObxApiTable table{};
    // What obx_api_load reports: the error word, and whether it returns no table.
    uint32_t load_error = 0;
    bool null_table = false;
    std::vector<Server> servers;
    std::vector<Device> devices;
    std::vector<Core> cores;
    // Index 0 refuses the running-server list and index 1 the startable list; 0 lets the list
    // through.
    uint32_t list_error[2] = {0, 0};
    // When nonzero, replaces the count fill_list writes, so a list can claim more servers than it
    // holds.
    uint32_t reported_count = 0;
    // Error bits for an open_core whose index exceeds the device's cores.
    uint32_t no_core_error = 4;
    uint32_t open_core_error = 0;
    // op_open_core first lets `after` opens pass, then fails the next `count` opens with
    // open_core_error.
    int open_core_error_after = 0;
    int open_core_error_count = 0;
    uint32_t access_kind = 3;
    uint32_t core_info_offset = 0;
    uint32_t extra_handle_error = 0;
    uint32_t close_error = 0;
    bool close_throws = false;
    std::vector<Fault> faults;
    uint32_t probe_clock = 80000000;
    uint32_t reset_counter = 0;
    bool porst_pending = false;
    bool halted = false;
    uint32_t reset_error = 0;
    bool reset_halts = true;
    // Sparse device memory in 4 KB pages keyed by address >> 12; an absent page reads as zero.
    std::unordered_map<uint32_t, std::array<uint8_t, 4096>> pages;
    // Trace-module status words by system address: reads give the word; a write of the stop
    // command sets the ended bit, other writes leave it.
    std::map<uint32_t, uint32_t> status_words;
    // OCS registers by system address, holding their suspend field (bits 24-27).
    std::map<uint32_t, uint32_t> ocs_words;
    std::vector<obxsim_log_entry> log;
    bool identity_given = false;
    ObxClientIdentity identity{};
    // Owns every open handle. The key is the raw pointer handed out as ObxHandle, so find_handle
    // can reject a closed or unknown handle without dereferencing it.
    std::map<Handle*, std::unique_ptr<Handle>> handles;
    int next_handle_number = 1;
    int open_cores = 0;
    int unknown_handle_calls = 0;                  // operations given a handle that is not open
    // Filled by op_submit, emptied by op_wait_packet.
    std::map<const ObxPacket*, uint32_t> pending;  // submitted packets and their errors
};

// Function-local static, built on first call; g_init calls it while the library loads.
Sim& sim() {
    static Sim s;
    return s;
}

// Zeroes the whole buffer first, so fields compare equal byte for byte. snprintf truncates and
// terminates longer text, and a null text leaves all zeros.
void copy_text(char* out, size_t size, const char* text) {
    std::memset(out, 0, size);
    if (text != nullptr) std::snprintf(out, size, "%s", text);
}

// The handle number is 0 when there is no handle, including an unknown one; the text is truncated
// to the entry's field.
void log_call(Sim& s, int call, const Handle* h, uint32_t arg = 0, const char* text = nullptr) {
    obxsim_log_entry e{};
    e.call = call;
    e.handle = h != nullptr ? h->number : 0;
    e.arg = arg;
    if (text != nullptr) copy_text(e.text, sizeof e.text, text);
    s.log.push_back(e);
}

// The page is address >> 12 and the byte address & 0xFFF; 0x12345 reads byte 0x345 of page 0x12.
uint8_t mem_get(Sim& s, uint32_t address) {
    auto it = s.pages.find(address >> 12);
    return it == s.pages.end() ? 0 : it->second[address & 0xFFF];
}

// A fresh page is zero-filled, so its other bytes read as zero, as an absent page does.
void mem_set(Sim& s, uint32_t address, uint8_t value) {
    auto [it, fresh] = s.pages.try_emplace(address >> 12);
    if (fresh) it->second.fill(0);
    it->second[address & 0xFFF] = value;
}

// A write that covers OCS registers: a word with the protection bit 28 set stores its suspend
// field (bits 24-27); other words leave the field. The register then reads as the field alone.
void write_ocs_words(Sim& s, uint32_t system, const uint8_t* data, uint32_t size) {
    // Visits the OCS registers whose address lies in [system, system+size), in ascending order.
    for (auto it = s.ocs_words.lower_bound(system);
         it != s.ocs_words.end() && it->first < system + size; ++it) {
        const uint32_t at = it->first - system;
        // A register the write covers only in part ends the loop; its field and the following
        // registers stay unchanged.
        if (at + 4 > size) break;
        uint32_t v;
        std::memcpy(&v, data + at, 4);
        // With 0x15000000, bit 28 is set and the field becomes 0x05000000. With 0x05000000, bit 28
        // is clear and the field stays.
        if ((v & (1u << 28)) != 0) it->second = v & 0x0F000000u;
        // Overwrites the bytes just written with the field, so a later read of the register gives
        // the field alone.
        for (int i = 0; i < 4; ++i)
            mem_set(s, it->first + i, static_cast<uint8_t>(it->second >> (8 * i)));
    }
}

// The open handle `handle`; null (and counted) for a handle that is closed or was never opened.
Handle* find_handle(Sim& s, ObxHandle handle) {
    // Looks the pointer up as a key; nothing is read through an unknown pointer.
    auto it = s.handles.find(static_cast<Handle*>(handle));
    if (it == s.handles.end()) {
        ++s.unknown_handle_calls;
        return nullptr;
    }
    return it->second.get();
}

// Copies the handle's core information to where the recorder reads it. The stand-in itself never
// reads through that pointer (it may be misaligned).
void publish_core_info(Handle* h) {
    // Copies core_info into the buffer at the handle's offset. Call it after every change of
    // core_info, or the recorder reads old values.
    std::memcpy(h->core_info_bytes + h->core_info_offset, &h->core_info, sizeof h->core_info);
}

// Makes and registers a handle whose view pointers point into itself. A server below 0 leaves its
// server entry zeroed.
Handle* new_handle(Sim& s, int server) {
    auto h = std::make_unique<Handle>();
    Handle* p = h.get();
    p->access_kind = s.access_kind;
    p->server = server;
    if (server >= 0) p->server_entry = s.servers[server].entry;
    // These point into the Handle. That holds because the unique_ptr in Sim::handles keeps the
    // object in place until it is erased.
    p->access_kind_ptr = &p->access_kind;
    p->server_ptr = &p->server_entry;
    p->core_index_ptr = &p->core_index;
    p->core_info_offset = s.core_info_offset;
    p->core_info_ptr =
        reinterpret_cast<const ObxCoreInfo*>(p->core_info_bytes + p->core_info_offset);
    publish_core_info(p);
    // reset_locked sets the counter back to 1, so numbers repeat after obxsim_reset.
    p->number = s.next_handle_number++;
    s.handles.emplace(p, std::move(h));
    return p;
}

// Does nothing when no core is open, so open_cores counts each open core once.
void close_core_of(Sim& s, Handle* h) {
    if (h->core >= 0) {
        h->core = -1;
        --s.open_cores;
    }
}

// Without an open core the generation is 0, and window_to_system then maps no address.
int generation_of(Sim& s, const Handle* h) {
    return h->core >= 0 ? s.cores[h->core].generation : 0;
}

// Maps a translated-window address back to the system address; false outside the window.
bool window_to_system(int generation, uint32_t address, uint32_t* system) {
    // Generation 1 has two windows. 0xF00xxxxx gains bits 0x09000000, so 0xF0001234 maps to
    // 0xF9001234. 0xAF000000-0xAF3FFFFF keeps its low 22 bits under 0x9F000000, so 0xAF123456 maps
    // to 0x9F123456.
    if (generation == 1) {
        if ((address & 0xFFF00000u) == 0xF0000000u) {
            *system = address | 0x09000000u;
            return true;
        }
        if (address >= 0xAF000000u && address <= 0xAF3FFFFFu) {
            *system = (address & 0x3FFFFFu) | 0x9F000000u;
            return true;
        }
        return false;
    }
    if (generation == 2) {
        // Generation 2 passes through unchanged any address whose top byte is 0xFA, or 0x99 or
        // 0xB9, since the mask ignores bit 29.
        if ((address >> 24) == 0xFAu || (address & 0xDF000000u) == 0x99000000u) {
            *system = address;
            return true;
        }
    }
    // Every other generation, 0 included, has no window.
    return false;
}

// Only three registers are readable; any other address sets *ok false, and execute turns that into
// error bit 8.
uint32_t hw_register_read(Sim& s, const Handle* h, uint32_t address, bool* ok) {
    (void)h;
    *ok = true;
    switch (address) {
        case obx_reg_reset_counter: return s.reset_counter;
        case obx_reg_probe_clock: return s.probe_clock;
        case obx_reg_halt_status: return s.halted ? obx_halted_bits : 0;
        default: *ok = false; return 0;
    }
}

void produce_locked(Sim& s, const uint8_t* data, uint64_t bytes);

// The trailer of a generation-3 block: 31 unit nibbles (1 = trace, 0xC = gap before this unit),
// buffer state in byte 15's high nibble, fill level in bytes 18 and 19.
void store_block(Sim& s, const uint8_t* data) {
    // A full buffer drops the whole incoming block, adds 1024 to dropped and arms pending_gap.
    Trace& t = s.trace;
    if (t.blocks.size() >= t.capacity_blocks) {
        t.dropped += 1024;
        t.pending_gap = true;
        return;
    }
    std::array<uint8_t, 1024> b;
    std::memcpy(b.data(), data, 1024);
    // Trailers kept: only the high nibble of byte 15 is forced to 1, and a pending gap ORs 0x0C
    // into the low nibble of byte 992.
    if (t.keep_trailers) {
        // The producer's trailer; the stand-in adds the buffer state and marks a gap in frame 0's
        // tag.
        b[992 + 15] = static_cast<uint8_t>((b[992 + 15] & 0x0F) | 0x10);
        if (t.pending_gap) {
            b[992] |= 0x0C;
            t.pending_gap = false;
        }
        t.blocks.push_back(b);
        return;
    }
    // Otherwise the 32 trailer bytes are rebuilt. Bytes 0-14 give 30 unit nibbles of 1, byte 15
    // gives the 31st and the state 1 in its high nibble, and the fill level stays zero until the
    // block is read.
    std::memset(b.data() + 992, 0, 32);
    for (int i = 0; i < 15; ++i) b[992 + i] = 0x11;
    b[992 + 15] = 0x11;
    if (t.pending_gap) {
        // The first unit's nibble becomes 0xC to mark the gap before it.
        b[992] = 0x1C;
        t.pending_gap = false;
    }
    t.blocks.push_back(b);
}

// Generation 3 cuts the stream into 1024-byte blocks and carries the rest across calls. With 1000
// bytes pending and a call of 2100, the first 24 complete a block, the next 2048 make two more,
// and 28 remain pending.
void produce_locked(Sim& s, const uint8_t* data, uint64_t bytes) {
    Trace& t = s.trace;
    if (t.kind == 3) {
        uint64_t i = 0;
        if (!t.partial.empty()) {
            while (i < bytes && t.partial.size() < 1024) t.partial.push_back(data[i++]);
            if (t.partial.size() < 1024) return;
            store_block(s, t.partial.data());
            t.partial.clear();
        }
        for (; i + 1024 <= bytes; i += 1024) store_block(s, data + i);
        // partial is empty here, so assign leaves exactly the bytes past the last whole block.
        t.partial.assign(data + i, data + bytes);
    } else if (t.kind == 12) {
        // Generations 1 and 2 write byte by byte into the ring. The first byte that finds w at the
        // warning position stops the FIFO, and that byte and all later ones are dropped until a
        // restart.
        for (uint64_t i = 0; i < bytes; ++i) {
            if (!t.started || t.stopped) {
                ++t.dropped;
                continue;
            }
            if (t.w == t.warning) {
                t.stopped = true;
                ++t.dropped;
                continue;
            }
            t.fifo[t.w] = data[i];
            t.w = (t.w + 1) & 0x3FFF;
        }
    }
}

// Rate mode: each packet takes the latency in device time, during which the device produces.
// A 1 KB stretch of trace for the rate modes.
const std::array<uint8_t, 1024>& rate_pattern() {
    // Built once on first use: byte i holds i % 251.
    static const std::array<uint8_t, 1024> p = [] {
        std::array<uint8_t, 1024> a{};
        for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i % 251);
        return a;
    }();
    return p;
}

// Rate modes: a packet of `bytes` takes latency_us per KB of device time, during which the device
// produces; or the device keeps its buffer full at every packet.
void advance_device_clock(Sim& s, uint64_t bytes) {
    // Runs before a packet's commands, so trace produced during the packet can be read by that
    // same packet.
    Trace& t = s.trace;
    const auto& pattern = rate_pattern();
    // Saturation fills the buffer and returns without advancing device time or counting drops.
    if (t.bytes_per_ms == obx_sim_saturate) {
        // Generation 3 adds pattern blocks until capacity; store_block never drops here, because
        // the loop stops at capacity.
        if (t.kind == 3) {
            while (t.blocks.size() < t.capacity_blocks) store_block(s, pattern.data());
        } else if (t.kind == 12) {
            // Generations 1 and 2 copy chunks of at most 1024 bytes, limited by the room up to the
            // warning position and by the end of the ring, until w reaches the warning position.
            while (t.started && !t.stopped && t.w != t.warning) {
                const uint32_t room = (t.warning - t.w) & 0x3FFF;
                const uint32_t to_end = 0x4000 - t.w;
                uint32_t n = std::min<uint32_t>({room == 0 ? 0x4000u : room, to_end, 1024});
                std::memcpy(t.fifo.data() + t.w, pattern.data(), n);
                t.w = (t.w + n) & 0x3FFF;
            }
        }
        return;
    }
    // Without latency no device time passes and nothing is produced.
    if (t.latency_us == 0) return;
    // latency_us is device time per 1024 packet bytes. With 2048 bytes, 500 µs and 100 bytes/ms,
    // owed grows by 100000 thousandths, which is 100 bytes, and device time by 1,000,000 ns, which
    // is 1 ms.
    t.rate_bytes_owed_x1000 += bytes * t.latency_us * t.bytes_per_ms / 1024;
    t.device_ns += bytes * t.latency_us * 1000 / 1024;
    uint64_t owed = t.rate_bytes_owed_x1000 / 1000;
    // The fraction of a byte carries over to the next packet.
    t.rate_bytes_owed_x1000 %= 1000;
    while (owed > 0) {
        // Each chunk starts at the pattern's first byte.
        const uint64_t n = std::min<uint64_t>(owed, pattern.size());
        produce_locked(s, pattern.data(), n);
        owed -= n;
    }
}

// The caller holds the mutex; waiters check their target once it is released.
void count_poll(Sim& s) {
    ++s.trace.polls;
    s.polled.notify_all();
}

// Accesses of the trace module; false when the command is none of them.
bool trace_access(Sim& s, ObxCommand& c, bool write, uint8_t* data) {
    // Returns true only when the access was served here; execute then skips device memory.
    Trace& t = s.trace;
    uint32_t value = 0;
    // Register writes take their value from 4-byte writes only.
    if (write && c.size == 4) std::memcpy(&value, data, 4);
    if (t.kind == 3 && c.space == obx_space_system) {
        // The block read must be exactly 1024 bytes at base+0x100000. It pops the oldest block and
        // writes the remaining blocks times 32, little-endian, into trailer bytes 18 and 19; with
        // 5 blocks left that is 0xA0, 0x00.
        if (!write && c.address == t.base + 0x100000 && c.size == 1024) {
            // An empty buffer reads as a block without trace (all zero).
            std::array<uint8_t, 1024> b{};
            if (!t.blocks.empty()) {
                b = t.blocks.front();
                t.blocks.pop_front();
                const uint32_t fill = static_cast<uint32_t>(t.blocks.size()) * 32;
                b[992 + 18] = static_cast<uint8_t>(fill);
                b[992 + 19] = static_cast<uint8_t>(fill >> 8);
                // After obxsim_trace_end, the block that empties the buffer reads with buffer
                // state 0.
                if (t.ended && t.blocks.empty()) b[992 + 15] &= 0x0F;
                if (t.bytes_per_ms == 0) t.delivered.insert(t.delivered.end(), b.begin(), b.end());
            }
            // An empty buffer yields the all-zero block, which is not counted as delivered.
            std::memcpy(data, b.data(), 1024);
            return true;
        }
        // Fill level: 32 per stored block, counted as a poll.
        if (!write && c.size == 4 && c.address == t.base + 0x101030) {
            value = static_cast<uint32_t>(t.blocks.size()) * 32;
            std::memcpy(data, &value, 4);
            count_poll(s);
            return true;
        }
        if (!write && c.size == 4 && c.address == t.base + 0x101014) {
            std::memcpy(data, &t.status, 4);
            return true;
        }
        // Other generation-3 accesses fall through to device memory.
        return false;
    }
    if (t.kind != 12 || c.space != obx_space_window) return false;
    // FIFO reads and writes must lie wholly inside the 16 KB ring; reads are recorded as delivered
    // unless a rate is set.
    if (c.address >= t.emem_address && c.address + c.size <= t.emem_address + 0x4000) {
        const uint32_t at = c.address - t.emem_address;
        if (write) {
            std::memcpy(t.fifo.data() + at, data, c.size);
        } else {
            std::memcpy(data, t.fifo.data() + at, c.size);
            if (t.bytes_per_ms == 0) t.delivered.insert(t.delivered.end(), data, data + c.size);
        }
        return true;
    }
    if (c.size != 4) return false;
    // Unsigned, so an address below base wraps and matches no register.
    const uint32_t reg = c.address - t.base;
    if (!write && reg == 0x200) {
        // With offset 0x10000 and w 0x120 this reads 0x10120.
        value = t.offset + t.w;
        std::memcpy(data, &value, 4);
        count_poll(s);
        return true;
    }
    if (reg == 0x210) {
        if (write) {
            // 0x4400 restarts at position 0 and counts the restart. 0x8800 only clears started.
            // Any other value is accepted and changes nothing.
            if (value == 0x4400) {
                t.w = 0;
                t.stopped = false;
                t.started = true;
                ++t.restarts;
            } else if (value == 0x8800) {
                t.started = false;
            }
        } else {
            // A stopped FIFO reports the wrap (bit 13) and the overflow (bit 2).
            value = t.stopped ? (1u << 13) | (1u << 2) : 0;
            std::memcpy(data, &value, 4);
        }
        return true;
    }
    if (write && reg == 0x214) {
        // The write gives an absolute position: bit 31 is dropped, offset subtracted and the
        // result wrapped. 0x80013E00 with offset 0x10000 gives 0x3E00.
        t.warning = ((value & 0x7FFFFFFFu) - t.offset) & 0x3FFF;
        return true;
    }
    return false;
}

// A read of the trace module's window or FIFO under a short-read rule: the read takes its trace as
// a whole read would, and only the first `done` bytes arrive (and count as delivered). False when
// the command is no such read.
bool short_trace_read(Sim& s, ObxCommand& c, uint8_t* data, uint32_t done) {
    // Reads the whole command into scratch, so the trace module advances as for a full read (a
    // block is popped), yet the caller gets only `done` bytes.
    std::vector<uint8_t> whole(c.size);
    const size_t before = s.trace.delivered.size();
    if (!trace_access(s, c, false, whole.data())) return false;
    std::memcpy(data, whole.data(), done);
    const size_t added = s.trace.delivered.size() - before;
    // Of what this read added to delivered, at most `done` bytes stay.
    s.trace.delivered.resize(before + std::min<size_t>(added, done));
    return true;
}

// Executes one command; returns the error bits it causes.
uint32_t execute(Sim& s, Handle* h, ObxCommand& c, uint32_t packet_faults) {
    // Bit 0 of the operation selects a write.
    const bool write = (c.operation & 1) != 0;
    // Built up through the command and pushed once on whichever path returns.
    obxsim_log_entry e{};
    e.call = OBXSIM_ACCESS;
    e.handle = h->number;
    e.space = c.space;
    e.address = c.address;
    e.size = c.size;
    e.write = write ? 1 : 0;
    // Every command of a packet starts from the packet's fault bits. Bit 0 alone never counts as a
    // failure in this function.
    uint32_t error = packet_faults;
    bool failed = false;
    auto* data = static_cast<uint8_t*>(c.data);
    // Device accesses by system address; range and short-read rules hold for the trace module's
    // registers and window too.
    uint32_t system = c.address;
    bool mapped = true;
    if (c.space == obx_space_window) {
        mapped = window_to_system(generation_of(s, h), c.address, &system);
    } else if (c.space != obx_space_system) {
        mapped = false;
    }
    // A size-0 access counts as one byte; 0x1000 with size 4 covers 0x1000-0x1003.
    const uint32_t last = system + (c.size ? c.size - 1u : 0u);
    // Bytes a short-read rule lets through (all when none applies).
    uint32_t short_done = c.size;
    uint8_t short_status = 2;
    bool short_read = false;
    if (c.space != obx_space_access_hw) {
        for (Fault& f : s.faults) {
            // Any overlap fails the access: a rule for 0x2000-0x20FF catches 8 bytes at 0x1FFC.
            if (f.kind == OBXSIM_FAULT_RANGE && last >= f.a && system <= f.b) {
                error |= f.error;
                failed = true;
            } else if (f.kind == OBXSIM_FAULT_NTH_ACCESS && mapped && f.a >= system &&
                       f.a <= last) {
                if (++f.counter == f.b) {
                    error |= f.error;
                    failed = true;
                }
            } else if (f.kind == OBXSIM_FAULT_SHORT && !write && f.a >= system && f.a <= last &&
                       (f.nth == 0 || ++f.counter == f.nth)) {
                error |= f.error;
                short_done = std::min(short_done, f.b);
                short_status = f.status;
                short_read = true;
            }
        }
    }
    // The trace path needs a trace module, no packet fault beyond bit 0, no failed rule and no
    // short read. It returns packet_faults, which equals error here, because no rule matched.
    if (s.trace.kind != 0 && (packet_faults & ~1u) == 0 && !failed && !short_read &&
        trace_access(s, c, write, data)) {
        c.status = 0;
        c.done = c.size;
        if (!(h->extra)) s.log.push_back(e);
        return packet_faults;
    }
    // A short read of the trace module returns the rule's error with the rule's status and byte
    // count.
    if (s.trace.kind != 0 && (packet_faults & ~1u) == 0 && !failed && short_read &&
        short_trace_read(s, c, data, short_done)) {
        c.status = short_status;
        c.done = static_cast<uint16_t>(short_done);
        if (!(h->extra)) s.log.push_back(e);
        return error;
    }
    if (c.space == obx_space_access_hw) {
        for (const Fault& f : s.faults) {
            // A matching ACCESS_HW rule leaves the register neither read nor written.
            if (f.kind == OBXSIM_FAULT_ACCESS_HW && c.address == f.a) {
                error |= f.error;
                failed = true;
            }
        }
        if (failed) {
            // The register is neither read nor written.
        } else if (c.address == obx_ident96_address && !write && c.size == 96) {
            std::memset(data, 0, 96);
            std::snprintf(reinterpret_cast<char*>(data), 96, "simulated access hardware");
        } else if (c.address == obx_ident168_address && !write && c.size == 168) {
            const Core* core = h->core >= 0 ? &s.cores[h->core] : nullptr;
            // No open core, or fail168 set, gives error bit 4 and leaves the buffer untouched.
            if (core == nullptr || core->fail168) {
                error |= 4;
            } else {
                std::memcpy(data, core->ident168, 168);
            }
        } else if (c.size == 4) {
            // Only the probe clock and the reset counter take writes; any other register gives
            // error bit 8.
            if (write) {
                uint32_t v;
                std::memcpy(&v, data, 4);
                if (c.address == obx_reg_probe_clock) {
                    s.probe_clock = v;
                } else if (c.address == obx_reg_reset_counter) {
                    s.reset_counter = v;
                } else {
                    error |= 8;
                }
                e.value = v;
            } else {
                bool ok = false;
                const uint32_t v = hw_register_read(s, h, c.address, &ok);
                if (!ok) error |= 8;
                std::memcpy(data, &v, 4);
                e.value = v;
            }
        } else {
            // access_hw accepts only 4-byte registers and the two identification sizes.
            error |= 8;
        }
    } else {
        // Without an open core, or outside the window, bit 8 is set; the memory branches below
        // then do nothing, since each needs error free of bits other than 0.
        if (h->core < 0 || !mapped) error |= 8;
        // Counting fault rules on device accesses.
        for (Fault& f : s.faults) {
            if (f.kind == OBXSIM_FAULT_FROM_ACCESS) {
                if (++f.counter >= f.a) error |= f.error;
            }
        }
        // A pending power-on reset is reported once, as bit 0 on the next device access, and does
        // not stop that access.
        if (s.porst_pending) {
            s.porst_pending = false;
            error |= 1;
        }
        // A status word answers only 4-byte accesses at its exact address.
        const auto status = c.size == 4 ? s.status_words.find(system) : s.status_words.end();
        if (short_read && !failed && h->core >= 0 && mapped && status != s.status_words.end()) {
            // A status word under a short-read rule: the bytes before the rule's cut arrive.
            std::memcpy(data, &status->second, short_done);
        } else if ((error & ~1u) == 0 && !failed && status != s.status_words.end()) {
            if (write) {
                uint32_t v;
                std::memcpy(&v, data, 4);
                // Only a write of 0x8400 changes the word, setting bit 13; device memory is not
                // touched.
                if (v == 0x8400) status->second |= 1u << 13;
            } else {
                std::memcpy(data, &status->second, 4);
            }
        } else if (short_read && !failed && h->core >= 0 && mapped) {
            // The bytes before the rule's cut arrive.
            for (uint32_t i = 0; i < short_done; ++i) data[i] = mem_get(s, system + i);
        } else if ((error & ~1u) == 0 && !failed) {
            for (uint32_t i = 0; i < c.size; ++i) {
                if (write) {
                    mem_set(s, system + i, data[i]);
                } else {
                    data[i] = mem_get(s, system + i);
                }
            }
            if (write) write_ocs_words(s, system, data, c.size);
        }
        // The log keeps the first 4 bytes after the access: the read result or the written value.
        if (c.size >= 4) std::memcpy(&e.value, data, 4);
    }
    // A short read keeps its own status. Any failure gives status 2 with no bytes. Otherwise the
    // whole size counts as done.
    if (short_read && !failed) {
        c.status = short_status;
        c.done = static_cast<uint16_t>(short_done);
    } else if ((error & ~1u) != 0 || failed) {
        c.status = 2;
        c.done = 0;
    } else {
        c.status = 0;
        c.done = c.size;
    }
    if (!(h->extra && s.trace.kind != 0)) s.log.push_back(e);
    return error;
}

// Runs a packet; returns its error word.
uint32_t run(Sim& s, Handle* h, ObxPacket* packet, const char* how) {
    // Logs the packet with its command count and how it came, except for extra handles while a
    // trace module is set up.
    if (!(h->extra && s.trace.kind != 0)) log_call(s, OBXSIM_PACKET, h, packet->count, how);
    uint64_t bytes = 0;
    // The sum of command sizes drives the device clock in rate mode.
    for (uint8_t i = 0; i < packet->count; ++i) bytes += packet->commands[i].size;
    advance_device_clock(s, bytes);
    uint32_t packet_faults = 0;
    for (Fault& f : s.faults) {
        if (f.kind == OBXSIM_FAULT_PACKET) {
            // PACKET fires on the a-th packet only. HANDLE fires for every packet of the handle
            // numbered a. EXTRA_HANDLES fires for every packet of an extra handle.
            if (++f.counter == f.a) packet_faults |= f.error;
        } else if (f.kind == OBXSIM_FAULT_HANDLE) {
            if (static_cast<uint32_t>(h->number) == f.a) packet_faults |= f.error;
        } else if (f.kind == OBXSIM_FAULT_EXTRA_HANDLES) {
            if (h->extra) packet_faults |= f.error;
        }
    }
    uint32_t error = 0;
    // Every command runs, even after one fails, and the packet's error is the OR of theirs.
    for (uint8_t i = 0; i < packet->count; ++i)
        error |= execute(s, h, packet->commands[i], packet_faults);
    return error;
}

// Counts every server in the wanted state but fills at most obx_max_servers entries. Each entry's
// device counts come from Sim::devices, and types at or above obx_device_types are not counted.
void fill_list(Sim& s, ObxServerList* list, bool running) {
    std::memset(list, 0, sizeof *list);
    uint32_t n = 0;
    for (size_t i = 0; i < s.servers.size(); ++i) {
        const Server& srv = s.servers[i];
        if (srv.running != running) continue;
        if (!running && srv.starting) continue;
        if (n < obx_max_servers) {
            ObxServerEntry& entry = list->entries[n];
            entry = srv.entry;
            std::memset(entry.devices, 0, sizeof entry.devices);
            for (const Device& d : s.devices) {
                if (d.server == static_cast<int>(i) && d.type < obx_device_types)
                    ++entry.devices[d.type];
            }
        }
        ++n;
    }
    list->count = s.reported_count != 0 ? s.reported_count : n;
}

// Returns the first server in the given state whose name matches up to the field's size, or -1.
int find_server(Sim& s, const char* server, bool running) {
    for (size_t i = 0; i < s.servers.size(); ++i) {
        if (s.servers[i].running == running &&
            std::strncmp(s.servers[i].entry.server, server, sizeof s.servers[i].entry.server) ==
                0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// ---- the operation table ----

void op_wait_idle(ObxHandle handle, uint32_t timeout_ms, uint32_t* error) {
    // Only logs; it neither waits nor fails.
    Sim& s = sim();
    std::lock_guard lock(s.mutex);
    log_call(s, OBXSIM_WAIT_IDLE, find_handle(s, handle), timeout_ms);
    (void)error;
}

// A close made to fail (obxsim_set_close_failure): throws, or reports its error and keeps the
// handle and its core open.
bool close_fails(const Sim& s, uint32_t* error) {
    // A throw leaves the operation after its log entry; lock_guard releases the mutex during
    // unwinding.
    if (s.close_throws) throw std::runtime_error("close broken off");
    *error |= s.close_error;
    return s.close_error != 0;
}

// Closing erases the handle, which frees it, so a later call with it counts as unknown. A closed
// server's core is closed with it.
void op_close_server(ObxHandle handle, uint32_t* error) {
    Sim& s = sim();
    std::lock_guard lock(s.mutex);
    Handle* h = find_handle(s, handle);
    log_call(s, OBXSIM_CLOSE_SERVER, h);
    if (h == nullptr) {
        *error |= 0x10;
        return;
    }
    if (close_fails(s, error)) return;
    close_core_of(s, h);
    s.handles.erase(h);
}

void op_open_core(ObxHandle handle, uint8_t core_index, ObxCoreInfo* info, uint32_t* error) {
    Sim& s = sim();
    std::lock_guard lock(s.mutex);
    Handle* h = find_handle(s, handle);
    log_call(s, OBXSIM_OPEN_CORE, h, core_index);
    // A core can open only after op_select_device has chosen a device.
    if (h == nullptr || h->device < 0) {
        *error |= 0x10;
        return;
    }
    // With after 1 and count 2, the first open succeeds, the second and third fail, and later ones
    // succeed.
    if (s.open_core_error_after > 0) {
        --s.open_core_error_after;
    } else if (s.open_core_error_count > 0) {
        --s.open_core_error_count;
        *error |= s.open_core_error;
        return;
    }
    const Device& d = s.devices[h->device];
    if (core_index >= d.cores.size()) {
        *error |= s.no_core_error;
        return;
    }
    // Opening again first closes the handle's current core, so open_cores does not count it twice.
    close_core_of(s, h);
    h->core = d.cores[core_index];
    ++s.open_cores;
    const Core& c = s.cores[h->core];
    h->core_index = core_index;
    // Only jtag_id, device_id and ed are set; the rest of the record is zero.
    h->core_info = ObxCoreInfo{};
    h->core_info.jtag_id = c.jtag_id;
    h->core_info.device_id = c.device_id;
    h->core_info.ed = c.ed;
    publish_core_info(h);
    if (info != nullptr) *info = h->core_info;
}

void op_close_core(ObxHandle handle, uint32_t* error) {
    Sim& s = sim();
    std::lock_guard lock(s.mutex);
    Handle* h = find_handle(s, handle);
    log_call(s, OBXSIM_CLOSE_CORE, h);
    if (h == nullptr) {
        *error |= 0x10;
        return;
    }
    if (close_fails(s, error)) return;
    close_core_of(s, h);
}

// An unknown handle gives bit 0x200 and runs nothing. Otherwise the packet runs at once and its
// error comes back here.
void op_transfer(ObxHandle handle, ObxPacket* packet, uint32_t* error) {
    Sim& s = sim();
    std::lock_guard lock(s.mutex);
    Handle* h = find_handle(s, handle);
    if (h == nullptr) {
        *error |= 0x200;
        return;
    }
    *error |= run(s, h, packet, "transfer");
}

// Starting servers are advanced before the list error is checked, so refused listings still count
// as polls. A start_polls of 0 or below promotes on the first listing.
void op_get_running_servers(const char* host, ObxServerList* list, uint32_t* error) {
    Sim& s = sim();
    std::lock_guard lock(s.mutex);
    log_call(s, OBXSIM_GET_RUNNING, nullptr, 0, host);
    for (Server& srv : s.servers) {
        if (srv.starting && --srv.polls_left <= 0) {
            srv.starting = false;
            srv.running = true;
        }
    }
    if (s.list_error[0] != 0) {
        *error |= s.list_error[0];
        return;
    }
    fill_list(s, list, true);
}

// Does not advance starting servers.
void op_get_startable_servers(const char* host, ObxServerList* list, uint32_t* error) {
    Sim& s = sim();
    std::lock_guard lock(s.mutex);
    log_call(s, OBXSIM_GET_STARTABLE, nullptr, 0, host);
    if (s.list_error[1] != 0) {
        *error |= s.list_error[1];
        return;
    }
    fill_list(s, list, false);
}

// A later registration replaces the stored identity.
void op_register_client(const ObxClientIdentity* identity, uint32_t* error) {
    Sim& s = sim();
    std::lock_guard lock(s.mutex);
    log_call(s, OBXSIM_REGISTER_CLIENT, nullptr);
    s.identity = *identity;
    s.identity_given = true;
    (void)error;
}

// The entry's write field records whether an option text was given. A refused reset leaves the
// halt state alone. Mode 6 sets it to reset_halts, mode 2 clears it, and other modes change
// nothing.
void op_reset_device(ObxHandle handle, const char* option, uint32_t mode, uint32_t* error) {
    Sim& s = sim();
    std::lock_guard lock(s.mutex);
    Handle* h = find_handle(s, handle);
    log_call(s, OBXSIM_RESET_DEVICE, h, mode, option);
    s.log.back().write = option != nullptr ? 1 : 0;
    if (s.reset_error != 0) {
        *error |= s.reset_error;
        return;
    }
    if (mode == 6) s.halted = s.reset_halts;
    if (mode == 2) s.halted = false;
}

// The log keeps the flag as arg, the type as address and the index as size.
void op_select_device(ObxHandle handle, uint32_t flag, uint32_t type, uint32_t index,
                      uint32_t* error) {
    Sim& s = sim();
    std::lock_guard lock(s.mutex);
    Handle* h = find_handle(s, handle);
    log_call(s, OBXSIM_SELECT_DEVICE, h, flag);
    s.log.back().address = type;
    s.log.back().size = index;
    if (h == nullptr) {
        *error |= 0x10;
        return;
    }
    // index counts, in the order added, the devices of that type on the handle's server. If
    // devices 1 and 3 have the type, index 1 selects device 3.
    uint32_t n = 0;
    for (size_t i = 0; i < s.devices.size(); ++i) {
        if (s.devices[i].server == h->server && s.devices[i].type == type) {
            if (n++ == index) {
                h->device = static_cast<int>(i);
                return;
            }
        }
    }
    *error |= 0x10;
}

// Keys are logged before any check. The server must be running, and each enabled key check fails
// when no keys are given.
ObxHandle op_open_server(uint32_t zero, const char* server, const ObxKeyRecord* keys,
                         uint32_t* error) {
    (void)zero;
    Sim& s = sim();
    std::lock_guard lock(s.mutex);
    log_call(s, OBXSIM_OPEN_SERVER, nullptr, 0, server);
    if (keys != nullptr) {
        s.log.back().key[0] = keys->server_key[0];
        s.log.back().key[1] = keys->server_key[1];
        s.log.back().key[2] = keys->server_key[2];
        s.log.back().key[3] = keys->system_key;
    }
    const int idx = find_server(s, server, true);
    if (idx < 0) {
        *error |= 0x10;
        return nullptr;
    }
    const Server& srv = s.servers[idx];
    const bool server_ok =
        !srv.check_server_key ||
        (keys != nullptr && std::memcmp(srv.server_key, keys->server_key, 12) == 0);
    const bool system_ok =
        !srv.check_system_key || (keys != nullptr && keys->system_key == srv.system_key);
    if (!server_ok || !system_ok) {
        *error |= obx_error_keys_refused;
        return nullptr;
    }
    Handle* h = new_handle(s, idx);
    // The log entry was written before the handle existed, so its number is filled in here.
    s.log.back().handle = h->number;
    return h;
}

// The packet runs at once; its error waits keyed by the packet's address. Submitting the same
// packet again before op_wait_packet replaces that error.
void op_submit(ObxHandle handle, ObxPacket* packet, uint32_t* error) {
    Sim& s = sim();
    std::lock_guard lock(s.mutex);
    Handle* h = find_handle(s, handle);
    if (h == nullptr) {
        *error |= 0x200;
        return;
    }
    s.pending[packet] = run(s, h, packet, "submit");
}

// Only logs; no time passes.
void op_sleep_ms(uint32_t ms) {
    Sim& s = sim();
    std::lock_guard lock(s.mutex);
    log_call(s, OBXSIM_SLEEP, nullptr, ms);
}

// Needs a handle with an open core. The new handle shares server, device and core, counts as one
// more open core, and its number goes into the log entry's value.
ObxHandle op_open_extra_handle(ObxHandle handle, uint32_t zero, uint32_t* error) {
    (void)zero;
    Sim& s = sim();
    std::lock_guard lock(s.mutex);
    Handle* h = find_handle(s, handle);
    log_call(s, OBXSIM_OPEN_EXTRA_HANDLE, h);
    if (h == nullptr || h->core < 0 || s.extra_handle_error != 0) {
        *error |= h == nullptr || h->core < 0 ? 0x10 : s.extra_handle_error;
        return nullptr;
    }
    Handle* x = new_handle(s, h->server);
    x->access_kind = h->access_kind;
    x->device = h->device;
    x->core = h->core;
    x->core_index = h->core_index;
    x->core_info = h->core_info;
    publish_core_info(x);
    x->extra = true;
    ++s.open_cores;
    s.log.back().value = static_cast<uint32_t>(x->number);
    return x;
}

// Finds only servers not running, so a server already starting is found again and its poll count
// restarts.
void op_start_server(const char* server, uint32_t zero, uint32_t* error) {
    (void)zero;
    Sim& s = sim();
    std::lock_guard lock(s.mutex);
    log_call(s, OBXSIM_START_SERVER, nullptr, 0, server);
    const int idx = find_server(s, server, false);
    if (idx < 0) {
        *error |= 0x10;
        return;
    }
    s.servers[idx].starting = true;
    s.servers[idx].polls_left = s.servers[idx].start_polls;
}

// Reports the stored error of a submitted packet once. Packets never submitted, and unknown
// handles, add nothing.
void op_wait_packet(ObxHandle handle, uint32_t timeout_ms, ObxPacket* packet, uint32_t* error) {
    Sim& s = sim();
    std::lock_guard lock(s.mutex);
    Handle* h = find_handle(s, handle);
    if (!(h != nullptr && h->extra && s.trace.kind != 0))
        log_call(s, OBXSIM_WAIT_PACKET, h, timeout_ms);
    auto it = s.pending.find(packet);
    if (it != s.pending.end()) {
        *error |= it->second;
        s.pending.erase(it);
    }
}

// Restores every setting to its default and installs the operation table as version 4.1. Clearing
// handles frees them, so pointers from before count as unknown.
void reset_locked(Sim& s) {
    s.load_error = 0;
    s.null_table = false;
    s.table = ObxApiTable{};
    s.table.version_major = 4;
    s.table.version_minor = 1;
    s.table.wait_idle = op_wait_idle;
    s.table.close_server = op_close_server;
    s.table.open_core = op_open_core;
    s.table.close_core = op_close_core;
    s.table.transfer = op_transfer;
    s.table.get_running_servers = op_get_running_servers;
    s.table.get_startable_servers = op_get_startable_servers;
    s.table.register_client = op_register_client;
    s.table.reset_device = op_reset_device;
    s.table.select_device = op_select_device;
    s.table.open_server = op_open_server;
    s.table.submit = op_submit;
    s.table.sleep_ms = op_sleep_ms;
    s.table.open_extra_handle = op_open_extra_handle;
    s.table.start_server = op_start_server;
    s.table.wait_packet = op_wait_packet;
    s.servers.clear();
    s.devices.clear();
    s.cores.clear();
    s.list_error[0] = s.list_error[1] = 0;
    s.reported_count = 0;
    s.no_core_error = 4;
    s.open_core_error = 0;
    s.open_core_error_after = 0;
    s.open_core_error_count = 0;
    s.access_kind = 3;
    s.core_info_offset = 0;
    s.extra_handle_error = 0;
    s.close_error = 0;
    s.close_throws = false;
    s.faults.clear();
    s.probe_clock = 80000000;
    s.reset_counter = 0;
    s.porst_pending = false;
    s.halted = false;
    s.reset_error = 0;
    s.reset_halts = true;
    s.pages.clear();
    s.status_words.clear();
    s.ocs_words.clear();
    s.log.clear();
    s.identity_given = false;
    s.identity = ObxClientIdentity{};
    s.handles.clear();
    s.next_handle_number = 1;
    s.open_cores = 0;
    s.unknown_handle_calls = 0;
    s.pending.clear();
    s.trace = Trace{};
}

// A static object that fills the table when the library loads, before the first obx_api_load.
struct Init {
    Init() {
        Sim& s = sim();
        std::lock_guard lock(s.mutex);
        reset_locked(s);
    }
} g_init;

// Adds a fault rule whole, under one lock: a rule is never seen half made by an access running
// meanwhile (a rule for only the nth read would otherwise apply to every read for a moment).
int add_rule(uint32_t error, int kind, uint32_t a, uint32_t b, uint32_t nth, uint8_t status) {
    Sim& s = sim();
    std::lock_guard lock(s.mutex);
    Fault f;
    f.error = error;
    f.kind = kind;
    f.a = a;
    f.b = b;
    f.nth = nth;
    f.status = status;
    s.faults.push_back(f);
    return static_cast<int>(s.faults.size()) - 1;
}

}  // namespace

extern "C" {

// The version is not checked. The load error is reported even when a table is returned, and error
// may be null.
__attribute__((visibility("default"))) const ObxApiTable* obx_api_load(uint32_t version,
                                                                       uint32_t* error) {
    (void)version;
    Sim& s = sim();
    std::lock_guard lock(s.mutex);
    if (error != nullptr) *error = s.load_error;
    return s.null_table ? nullptr : &s.table;
}

#define OBXSIM_API __attribute__((visibility("default")))
// Declares `s` and holds the mutex to the end of the calling function.
#define LOCKED      \
    Sim& s = sim(); \
    std::lock_guard lock(s.mutex)

OBXSIM_API void obxsim_reset(void) {
    LOCKED;
    reset_locked(s);
}

OBXSIM_API void obxsim_set_load(uint32_t error, int null_table) {
    LOCKED;
    s.load_error = error;
    s.null_table = null_table != 0;
}

OBXSIM_API void obxsim_set_version(uint8_t major, uint8_t minor) {
    LOCKED;
    s.table.version_major = major;
    s.table.version_minor = minor;
}

// Returns the index the other server controls take; texts are truncated to the entry's fields.
OBXSIM_API int obxsim_add_server(const char* server, const char* port, const char* name,
                                 int running) {
    LOCKED;
    Server srv;
    copy_text(srv.entry.server, sizeof srv.entry.server, server);
    copy_text(srv.entry.port, sizeof srv.entry.port, port);
    copy_text(srv.entry.name, sizeof srv.entry.name, name);
    srv.running = running != 0;
    s.servers.push_back(srv);
    return static_cast<int>(s.servers.size()) - 1;
}

OBXSIM_API void obxsim_set_start_polls(int server, int polls) {
    LOCKED;
    // at() throws std::out_of_range for an index that was never returned.
    s.servers.at(server).start_polls = polls;
}

OBXSIM_API void obxsim_set_server_keys(int server, int check_server_key,
                                       const uint32_t* server_key3, int check_system_key,
                                       uint32_t system_key) {
    LOCKED;
    Server& srv = s.servers.at(server);
    srv.check_server_key = check_server_key != 0;
    // A null key keeps the previously set server key.
    if (server_key3 != nullptr) std::memcpy(srv.server_key, server_key3, 12);
    srv.check_system_key = check_system_key != 0;
    srv.system_key = system_key;
}

OBXSIM_API void obxsim_set_list_error(int which, uint32_t error) {
    LOCKED;
    // Nonzero `which` selects the startable list.
    s.list_error[which != 0 ? 1 : 0] = error;
}

OBXSIM_API void obxsim_set_reported_server_count(uint32_t count) {
    LOCKED;
    // 0 restores the real count.
    s.reported_count = count;
}

OBXSIM_API int obxsim_add_device(int server, uint32_t device_type) {
    LOCKED;
    Device d;
    d.server = server;
    d.type = device_type;
    s.devices.push_back(d);
    return static_cast<int>(s.devices.size()) - 1;
}

// acc_hw supplies up to 44 bytes at offset 0 of the 168-byte block, serial up to 16 bytes at
// offset 96, and the rest stays zero.
OBXSIM_API int obxsim_add_core(int device, uint32_t jtag_id, uint32_t device_id, uint8_t ed,
                               int generation, const char* acc_hw, const char* serial) {
    LOCKED;
    Core c;
    c.jtag_id = jtag_id;
    c.device_id = device_id;
    c.ed = ed;
    c.generation = generation;
    if (acc_hw != nullptr) std::memcpy(c.ident168, acc_hw, strnlen(acc_hw, 44));
    if (serial != nullptr) std::memcpy(c.ident168 + 96, serial, strnlen(serial, 16));
    s.cores.push_back(c);
    const int number = static_cast<int>(s.cores.size()) - 1;
    s.devices.at(device).cores.push_back(number);
    return number;
}

OBXSIM_API void obxsim_set_core_fail168(int core, int fail) {
    LOCKED;
    s.cores.at(core).fail168 = fail != 0;
}

OBXSIM_API void obxsim_set_no_core_error(uint32_t error) {
    LOCKED;
    s.no_core_error = error;
}

OBXSIM_API void obxsim_set_open_core_error(uint32_t error, int after, int count) {
    LOCKED;
    s.open_core_error = error;
    s.open_core_error_after = after;
    s.open_core_error_count = count;
}

OBXSIM_API void obxsim_set_access_kind(uint32_t kind) {
    LOCKED;
    s.access_kind = kind;
}

OBXSIM_API void obxsim_set_core_info_offset(uint32_t offset) {
    LOCKED;
    // Only the low three bits are kept, and only handles opened afterwards use the offset.
    s.core_info_offset = offset & 7;
}

OBXSIM_API void obxsim_set_extra_handle_error(uint32_t error) {
    LOCKED;
    s.extra_handle_error = error;
}

OBXSIM_API void obxsim_set_close_failure(uint32_t error, int throws) {
    LOCKED;
    s.close_error = error;
    s.close_throws = throws != 0;
}

// A plain rule: no nth and status 2.
OBXSIM_API int obxsim_add_fault(uint32_t error, int kind, uint32_t a, uint32_t b) {
    return add_rule(error, kind, a, b, 0, 2);
}

OBXSIM_API int obxsim_add_short_read(uint32_t error, uint32_t address, uint32_t nth,
                                     uint32_t done) {
    return obxsim_add_short_reply(error, address, nth, done, 2);
}

// The rule's a is the address and b the byte count that arrives.
OBXSIM_API int obxsim_add_short_reply(uint32_t error, uint32_t address, uint32_t nth, uint32_t done,
                                      uint8_t status) {
    return add_rule(error, OBXSIM_FAULT_SHORT, address, done, nth, status);
}

// 0 for an index that holds no rule.
OBXSIM_API uint32_t obxsim_fault_count(int rule) {
    LOCKED;
    return rule >= 0 && static_cast<size_t>(rule) < s.faults.size()
               ? s.faults[static_cast<size_t>(rule)].counter
               : 0;
}

OBXSIM_API void obxsim_clear_faults(void) {
    LOCKED;
    s.faults.clear();
}

OBXSIM_API void obxsim_set_probe_clock(uint32_t hz) {
    LOCKED;
    s.probe_clock = hz;
}

OBXSIM_API uint32_t obxsim_probe_clock(void) {
    LOCKED;
    return s.probe_clock;
}

OBXSIM_API void obxsim_set_reset_counter(uint32_t value, int porst) {
    LOCKED;
    s.reset_counter = value;
    // A nonzero porst reports bit 0 on the next device access.
    s.porst_pending = porst != 0;
}

OBXSIM_API void obxsim_set_halted(int halted) {
    LOCKED;
    s.halted = halted != 0;
}

OBXSIM_API void obxsim_set_reset_behaviour(uint32_t error, int halts) {
    LOCKED;
    s.reset_error = error;
    s.reset_halts = halts != 0;
}

// Stores little-endian bytes directly, outside the log, status words and OCS handling.
OBXSIM_API void obxsim_poke(uint32_t address, uint32_t value) {
    LOCKED;
    for (int i = 0; i < 4; ++i) mem_set(s, address + i, static_cast<uint8_t>(value >> (8 * i)));
}

OBXSIM_API void obxsim_set_module_status(uint32_t address, uint32_t value) {
    LOCKED;
    s.status_words[address] = value;
}

// Starts the register's field and its four memory bytes at zero.
OBXSIM_API void obxsim_set_ocs_register(uint32_t address) {
    LOCKED;
    s.ocs_words[address] = 0;
    for (int i = 0; i < 4; ++i) mem_set(s, address + i, 0);
}

OBXSIM_API uint32_t obxsim_module_status(uint32_t address) {
    LOCKED;
    const auto it = s.status_words.find(address);
    return it != s.status_words.end() ? it->second : 0;
}

// Reads four bytes little-endian; untouched memory gives 0.
OBXSIM_API uint32_t obxsim_peek(uint32_t address) {
    LOCKED;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{mem_get(s, address + i)} << (8 * i);
    return v;
}

// Replaces the whole trace state, including rate, kept trailers and the delivered and dropped
// counts, so call it before the controls that set those.
OBXSIM_API void obxsim_trace_setup(int kind, uint32_t module_base, uint32_t capacity_kb,
                                   uint32_t fifo_offset, uint32_t emem_address) {
    LOCKED;
    s.trace = Trace{};
    s.trace.kind = kind;
    s.trace.base = module_base;
    s.trace.capacity_blocks = capacity_kb;
    s.trace.offset = fifo_offset;
    s.trace.emem_address = emem_address;
}

OBXSIM_API void obxsim_produce(const void* data, uint32_t bytes) {
    LOCKED;
    produce_locked(s, static_cast<const uint8_t*>(data), bytes);
}

// Must follow obxsim_trace_setup, which resets the setting.
OBXSIM_API void obxsim_set_keep_trailers(int keep) {
    LOCKED;
    s.trace.keep_trailers = keep != 0;
}

OBXSIM_API void obxsim_trace_end(void) {
    LOCKED;
    s.trace.ended = true;
}

OBXSIM_API void obxsim_set_trace_status(uint32_t status) {
    LOCKED;
    s.trace.status = status;
}

// The target is relative to the polls counted so far. Returns 1 once n more polls arrive, or 0
// after the timeout.
OBXSIM_API int obxsim_wait_polls(int n, int timeout_ms) {
    Sim& s = sim();
    std::unique_lock lock(s.mutex);
    const uint64_t target = s.trace.polls + static_cast<uint64_t>(n);
    return s.polled.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [&] { return s.trace.polls >= target; })
               ? 1
               : 0;
}

// Copies at most `max` bytes but returns the full count, so a caller can size its buffer with a
// null `out` first.
OBXSIM_API uint32_t obxsim_trace_delivered(void* out, uint32_t max) {
    LOCKED;
    const size_t n = s.trace.delivered.size();
    if (out != nullptr && n != 0) std::memcpy(out, s.trace.delivered.data(), n < max ? n : max);
    return static_cast<uint32_t>(n);
}

// The count is cut to 32 bits.
OBXSIM_API uint32_t obxsim_trace_dropped(void) {
    LOCKED;
    return static_cast<uint32_t>(s.trace.dropped);
}

OBXSIM_API uint32_t obxsim_trace_restarts(void) {
    LOCKED;
    return s.trace.restarts;
}

// Any nonzero rate also stops the delivered record.
OBXSIM_API void obxsim_set_rate(uint32_t packet_latency_us, uint32_t bytes_per_ms) {
    LOCKED;
    s.trace.latency_us = packet_latency_us;
    s.trace.bytes_per_ms = bytes_per_ms;
}

OBXSIM_API uint64_t obxsim_device_time_us(void) {
    LOCKED;
    return s.trace.device_ns / 1000;
}

OBXSIM_API int obxsim_log_count(void) {
    LOCKED;
    return static_cast<int>(s.log.size());
}

OBXSIM_API int obxsim_log_get(int index, obxsim_log_entry* entry) {
    LOCKED;
    if (index < 0 || index >= static_cast<int>(s.log.size())) return 0;
    *entry = s.log[index];
    return 1;
}

OBXSIM_API void obxsim_log_clear(void) {
    LOCKED;
    s.log.clear();
}

// Copies sizeof ObxClientIdentity bytes; returns 0 before any registration.
OBXSIM_API int obxsim_client_identity(void* out88) {
    LOCKED;
    if (!s.identity_given) return 0;
    std::memcpy(out88, &s.identity, sizeof s.identity);
    return 1;
}

// Extra handles count as handles too.
OBXSIM_API int obxsim_open_handles(void) {
    LOCKED;
    return static_cast<int>(s.handles.size());
}

OBXSIM_API int obxsim_open_cores(void) {
    LOCKED;
    return s.open_cores;
}

OBXSIM_API int obxsim_unknown_handle_calls(void) {
    LOCKED;
    return s.unknown_handle_calls;
}

}  // extern "C"
