// Controls of the simulated access server (libobx_api.so), a test-only stand-in for the access
// server's client library. Tests load the library by its absolute path, take these functions with
// dlsym and shape the simulated servers, devices and faults; the recorder then finds the same
// instance by its bare file name. Every control is thread-safe.
//
// Model: servers (running or startable) hold devices per device type; a device holds cores; every
// core has a JTAG id, device id, ED byte, generation and access-hardware identification. Memory is
// one sparse byte image addressed by system address; commands in the translated window (space 1)
// are mapped back by the generation of the handle's core (error 8 outside the window). Nothing ever
// waits: time-outs and sleep_ms are only logged.
#ifndef OBX_SIM_H
#define OBX_SIM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Kinds of log entries.
enum obxsim_call {
    OBXSIM_ACCESS = 1,   // one command: space, address, size, value (first word), write
    OBXSIM_PACKET,       // a packet handed over: arg = number of commands, text "transfer"/"submit"
    OBXSIM_WAIT_PACKET,  // arg = time-out
    OBXSIM_OPEN_SERVER,  // text = server text, key = key record; handle = new handle (0 failed)
    OBXSIM_CLOSE_SERVER,
    OBXSIM_SELECT_DEVICE,  // arg = flag, address = device type, size = index
    OBXSIM_OPEN_CORE,      // arg = core index
    OBXSIM_CLOSE_CORE,
    OBXSIM_RESET_DEVICE,   // arg = mode, write = 1 when an option text was given, text = option
    OBXSIM_WAIT_IDLE,      // arg = time-out
    OBXSIM_SLEEP,          // arg = ms
    OBXSIM_GET_RUNNING,    // text = host
    OBXSIM_GET_STARTABLE,  // text = host
    OBXSIM_START_SERVER,   // text = server text
    OBXSIM_REGISTER_CLIENT,
    OBXSIM_OPEN_EXTRA_HANDLE,  // handle = the given handle, value = new handle (0 failed)
};

typedef struct obxsim_log_entry {
    int call;    // obxsim_call
    int handle;  // number of the handle (from 1, in order of opening), 0 when none
    uint32_t space;
    uint32_t address;  // address as sent
    uint32_t size;
    uint32_t value;  // first word of the data (writes: written; reads: read)
    uint32_t arg;
    int write;
    uint32_t key[4];
    char text[72];
} obxsim_log_entry;

// Kinds of fault rules.
enum obxsim_fault_kind {
    OBXSIM_FAULT_PACKET = 1,  // the a-th packet (counted from the rule's creation, from 1)
    OBXSIM_FAULT_RANGE = 2,   // device accesses to system addresses a..b (fail also with error 0)
    OBXSIM_FAULT_HANDLE = 3,  // every packet of handle number a
    OBXSIM_FAULT_FROM_ACCESS =
        4,  // every device access from the a-th on (counted from creation, from 1)
    OBXSIM_FAULT_EXTRA_HANDLES = 5,  // every packet of handles from open_extra_handle
    OBXSIM_FAULT_ACCESS_HW = 6,      // access-hardware register accesses (space 0x84) at address a
    // A short read: the read command that covers system address a replies status 2 (or the status
    // obxsim_add_short_reply gives) with only its first b bytes done (and read); its error word
    // gets the rule's error (0 included: a short reply without error). A read of the trace module's
    // window or FIFO takes its trace as a whole read would, and only its first b bytes arrive; so
    // do the reads of its registers and of the status words of obxsim_set_module_status.
    OBXSIM_FAULT_SHORT = 7,
    // The b-th device access (counted from the rule's creation, from 1, over every handle, the
    // recording thread's too) whose bytes hold system address a; it fails like a range rule.
    OBXSIM_FAULT_NTH_ACCESS = 8,
};

// Everything back to the start: no server, version 4.1, loads fine, access kind 3, probe clock
// 80 MHz, reset counter 0, device running, empty memory and log, no faults. Open handles are
// forgotten (their counts restart at 0).
void obxsim_reset(void);

// obx_api_load: reports `error`; with null_table nonzero hands back no table.
void obxsim_set_load(uint32_t error, int null_table);
// Version bytes 18 and 19 of the table.
void obxsim_set_version(uint8_t major, uint8_t minor);

// Adds a server; returns its number. `running` 0 makes it only startable.
int obxsim_add_server(const char* server, const char* port, const char* name, int running);
// A startable server becomes listed on the `polls`-th running-server list after start_server.
void obxsim_set_start_polls(int server, int polls);
// Only key records whose checked words match open the server (else error 4096).
void obxsim_set_server_keys(int server, int check_server_key, const uint32_t* server_key3,
                            int check_system_key, uint32_t system_key);
// Error of the running (which 0) or startable (which 1) server list.
void obxsim_set_list_error(int which, uint32_t error);
// Count reported in server lists regardless of the entries (0: the real count).
void obxsim_set_reported_server_count(uint32_t count);

// Adds a device of a device type to a server; returns its number.
int obxsim_add_device(int server, uint32_t device_type);
// Adds a core to a device; returns its number. acc_hw: at most 44 characters, serial at most 16.
int obxsim_add_core(int device, uint32_t jtag_id, uint32_t device_id, uint8_t ed, int generation,
                    const char* acc_hw, const char* serial);
// The 168-byte identification command of the core fails (status 2, error 4).
void obxsim_set_core_fail168(int core, int fail);
// open_core error for a missing core index (default 4; 0x80000004 also means "no such core").
void obxsim_set_no_core_error(uint32_t error);
// After `after` more open_core calls, the next `count` ones fail with `error`.
void obxsim_set_open_core_error(uint32_t error, int after, int count);
// Access kind of handles opened from now on.
void obxsim_set_access_kind(uint32_t kind);
// Handles opened from now on expose their core information `offset` bytes (0-7) off a record's
// alignment, as a client library may hand it out. Default 0.
void obxsim_set_core_info_offset(uint32_t offset);
// Error of open_extra_handle.
void obxsim_set_extra_handle_error(uint32_t error);
// close_core and close_server from now on: with `throws` nonzero they throw (a C++ exception, as a
// client library that breaks off), else with `error` nonzero they report it and leave the handle
// and its core open. (0, 0): they close again.
void obxsim_set_close_failure(uint32_t error, int throws);

// Fault rules: `error` is ORed into the error word of matching packets, their failing commands
// reply status 2 and 0 bytes done. Range and short-read rules also hold for the simulated trace
// module's registers and read window. Returns the rule's number.
int obxsim_add_fault(uint32_t error, int kind, uint32_t a, uint32_t b);
// A short-read rule (OBXSIM_FAULT_SHORT) for only the nth read (from 1, counted from the rule's
// creation over every handle) that covers system address `address`: `done` bytes arrive, the
// error word gets `error`. Returns the rule's number.
int obxsim_add_short_read(uint32_t error, uint32_t address, uint32_t nth, uint32_t done);
// The same with the reply status of the short command: 0 or 1 report it good (a short reply that
// says nothing of its missing bytes), above 1 failed. Returns the rule's number.
int obxsim_add_short_reply(uint32_t error, uint32_t address, uint32_t nth, uint32_t done,
                           uint8_t status);
// What a counting rule has counted since its creation: packets, device accesses, or the reads
// (accesses) covering its address of a rule for only the nth of them; 0 for other rules. Once it
// reaches the rule's n, that packet, access or read has been answered.
uint32_t obxsim_fault_count(int rule);
void obxsim_clear_faults(void);

// Access-hardware registers.
void obxsim_set_probe_clock(uint32_t hz);
uint32_t obxsim_probe_clock(void);
// Sets the reset counter; with `porst` nonzero the next device access also reports error bit 0.
void obxsim_set_reset_counter(uint32_t value, int porst);
void obxsim_set_halted(int halted);
// reset_device answers `error`; a mode-6 reset halts the device only when `halts` is nonzero.
void obxsim_set_reset_behaviour(uint32_t error, int halts);

// Memory by system address.
void obxsim_poke(uint32_t address, uint32_t value);
uint32_t obxsim_peek(uint32_t address);
// A trace-module status word at a system address (bit 0 post-trigger, bit 13 ended): word reads
// there give it, a write of the stop command 0x8400 sets bit 13, other writes leave it.
void obxsim_set_module_status(uint32_t address, uint32_t value);
uint32_t obxsim_module_status(uint32_t address);
// An OCS register at a system address, reading 0: a word write with bit 28 set stores its bits
// 24-27 (a configuration's 0x12000000 reads back 0x02000000, a clean-up's 0x10000000 reads 0);
// writes without bit 28 leave it. Pokes bypass the rule.
void obxsim_set_ocs_register(uint32_t address);

// The trace module. kind 3: generation 3 (module base, buffer of capacity_kb 1 KB blocks); kind 12:
// generations 1 and 2 (trace-module registers at module_base as sent in space 1, the 16 KB FIFO at
// fifo_offset within the emulation memory, addressed at emem_address as sent in space 1). Turns the
// trace log off: accesses of the recording thread are not logged.
void obxsim_trace_setup(int kind, uint32_t module_base, uint32_t capacity_kb, uint32_t fifo_offset,
                        uint32_t emem_address);
// The device produces trace. Generation 3: whole 1 KB blocks (bytes 992-1023 become the trailer);
// blocks that find the buffer full are dropped and the next stored block carries a gap mark.
// Generations 1 and 2: bytes into the FIFO; at the warning level the module stops (FIFO control bit
// 13) and drops what follows until it is restarted.
void obxsim_produce(const void* data, uint32_t bytes);
// Generation 3: blocks produced from now on keep their own trailer (QBRX frame tags, sequence
// number, block value) instead of the stand-in's; the stand-in only sets the buffer state (high
// nibble of byte 1007), the fill level (bytes 1010-1011) and a gap mark in frame 0's tag. Off after
// reset and trace_setup.
void obxsim_set_keep_trailers(int keep);
// Generation 3: the trace ends; the block that empties the buffer carries buffer state 0.
void obxsim_trace_end(void);
// Generation 3: low nibble of the module status.
void obxsim_set_trace_status(uint32_t status);
// Waits until `n` more polls (fill or FIFO-now reads) have happened; 0 after `timeout_ms`.
int obxsim_wait_polls(int n, int timeout_ms);
// Bytes read out of the trace module so far into `out` (up to `max`); returns the total count.
uint32_t obxsim_trace_delivered(void* out, uint32_t max);
// Bytes the device dropped, and FIFO restarts seen (generations 1 and 2).
uint32_t obxsim_trace_dropped(void);
uint32_t obxsim_trace_restarts(void);
// Rate mode: a packet takes `latency_us_per_kb` of device time per KB it moves; the stand-in's
// device clock advances by it, and production follows that clock: `bytes_per_ms` produced per ms.
// The delivered stream is not recorded in rate mode. bytes_per_ms 0xFFFFFFFF keeps the device's
// buffer full at every packet (as fast as the drain takes it, without dropping).
void obxsim_set_rate(uint32_t latency_us_per_kb, uint32_t bytes_per_ms);
// The stand-in's device clock in microseconds.
uint64_t obxsim_device_time_us(void);

// The log of calls, in order.
int obxsim_log_count(void);
int obxsim_log_get(int index, obxsim_log_entry* entry);
void obxsim_log_clear(void);

// The identity given to register_client (88 bytes); 0 when none was given.
int obxsim_client_identity(void* out88);
// Handles and cores currently open.
int obxsim_open_handles(void);
int obxsim_open_cores(void);
// Operations that were given a handle that is closed or was never opened (null included).
int obxsim_unknown_handle_calls(void);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // OBX_SIM_H
