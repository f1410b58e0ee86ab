// C interface of zept_recorder_obx: connects to a device through the device access server,
// writes a configuration into it and records trace into a caller's buffer, a FIFO or a .zept
// trace file. Plain C, usable from C11 and C++; the shared types are in zept_types.h.
//
// All library state is process-wide; no function is reentrant. Every pointer the library returns
// points into storage the library owns: the caller never frees it, and it stays valid until the
// next call that rewrites it.
//
// No function throws. A call that runs out of memory returns ZEPTL_RET_UNKNOWN_ERROR (and
// zeptrl_device_connected NULL), and zeptrl_get_error gives "Not enough memory for this call"
// ("Internal error of the library" for any other failure inside the library); the process goes
// on. zeptrl_lib_init, zeptrl_connect_device, zeptrl_start_recording and zeptrl_stop_recording
// then leave the state as before the call (each says how), and the call retried with memory
// enough does its whole work; what another call changed may be partly made. Device accesses
// allocate nothing (those of zeptrl_read to zeptrl_write_list, and those of a recording's start,
// state query and stop).
#ifndef ZEPT_RECORDER_OBX_H
#define ZEPT_RECORDER_OBX_H

#include "zept_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// State of a recording; as the stop limits of a recording each field is the value at which the
// recording ends, 0 meaning no limit. A continuous recording ends by itself once its trace reaches
// the size limit, on every generation and whatever the limit (also one below the 8 KB half of the
// FIFO of generations 1 and 2, which the device may fill only in part before it goes quiet), and
// keeps exactly that many KB.
typedef struct zeptrl_trace_state_st {
    uint32_t trace_size_kb;      // trace recorded, in KB
    uint32_t recording_time_ms;  // time since the recording started
    uint32_t num_trace_gaps;     // gaps of a continuous recording
} zeptrl_trace_state_st;
ZEPT_STATIC_ASSERT(sizeof(zeptrl_trace_state_st) == 12, "zeptrl_trace_state_st is 12 bytes");
ZEPT_STATIC_ASSERT(offsetof(zeptrl_trace_state_st, recording_time_ms) == 4,
                   "zeptrl_trace_state_st.recording_time_ms");
ZEPT_STATIC_ASSERT(offsetof(zeptrl_trace_state_st, num_trace_gaps) == 8,
                   "zeptrl_trace_state_st.num_trace_gaps");

// Recording capability of the connected device.
typedef struct zeptrl_cplty_st {
    uint32_t cplty;         // zeptrl_cplty_et
    uint32_t bandwidth_kb;  // bandwidth of the connection for continuous trace; 0 when impossible
    uint32_t trace_buf_kb;  // size of the device's trace buffer in KB; 0 when it has none
} zeptrl_cplty_st;
ZEPT_STATIC_ASSERT(sizeof(zeptrl_cplty_st) == 12, "zeptrl_cplty_st is 12 bytes");
ZEPT_STATIC_ASSERT(offsetof(zeptrl_cplty_st, bandwidth_kb) == 4, "zeptrl_cplty_st.bandwidth_kb");
ZEPT_STATIC_ASSERT(offsetof(zeptrl_cplty_st, trace_buf_kb) == 8, "zeptrl_cplty_st.trace_buf_kb");

// Size of each text field of mcd_core_con_info_st, terminating zero included.
#define MCD_CON_INFO_TEXT_LEN 64

// Core connection description of the multi-core debug (MCD) API: which access server, system,
// device and core to connect to, or which one is connected. Every text is zero-terminated inside
// its field (at most 63 characters).
typedef struct mcd_core_con_info_st {
    char host[MCD_CON_INFO_TEXT_LEN];  // host of the access server
    uint32_t server_port;              // 0: choose the server by name
    char server_key[MCD_CON_INFO_TEXT_LEN];
    char system_key[MCD_CON_INFO_TEXT_LEN];
    char device_key[MCD_CON_INFO_TEXT_LEN];
    char system[MCD_CON_INFO_TEXT_LEN];
    char system_instance[MCD_CON_INFO_TEXT_LEN];
    char acc_hw[MCD_CON_INFO_TEXT_LEN];  // access hardware (debug probe); empty: any
    uint32_t device_type;                // JTAG id; 0: any
    char device[MCD_CON_INFO_TEXT_LEN];  // device name
    uint32_t device_id;
    char core[MCD_CON_INFO_TEXT_LEN];
    uint32_t core_type;
    uint32_t core_id;
} mcd_core_con_info_st;
ZEPT_STATIC_ASSERT(sizeof(mcd_core_con_info_st) == 596, "mcd_core_con_info_st is 596 bytes");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, server_port) == 64,
                   "mcd_core_con_info_st.server_port");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, server_key) == 68,
                   "mcd_core_con_info_st.server_key");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, system_key) == 132,
                   "mcd_core_con_info_st.system_key");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, device_key) == 196,
                   "mcd_core_con_info_st.device_key");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, system) == 260, "mcd_core_con_info_st.system");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, system_instance) == 324,
                   "mcd_core_con_info_st.system_instance");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, acc_hw) == 388, "mcd_core_con_info_st.acc_hw");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, device_type) == 452,
                   "mcd_core_con_info_st.device_type");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, device) == 456, "mcd_core_con_info_st.device");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, device_id) == 520,
                   "mcd_core_con_info_st.device_id");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, core) == 524, "mcd_core_con_info_st.core");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, core_type) == 588,
                   "mcd_core_con_info_st.core_type");
ZEPT_STATIC_ASSERT(offsetof(mcd_core_con_info_st, core_id) == 592, "mcd_core_con_info_st.core_id");

// Version handshake and library start: loads the access server's client library
// (libobx_api.so, found on the library path), registers the recorder with it and starts the local
// access server when none runs. Only the low 8 bits of version_major are compared with
// ZEPTRLIB_VERSION_MAJOR. Returns ZEPTL_RET_SUCCESS; 0x20000000 for another major version (a later
// call may still start the library); 16 "Could not load the OBX API library" when the client
// library is missing or refuses; 0x1000000 for every call after the one that ran the start. A
// start that runs out of memory (0x80000000 "Not enough memory for this call") is undone, the
// client library released: the next call runs the start again. Before a successful start no
// function reaches the access server.
ZEPT_API zeptl_return_et zeptrl_lib_init(unsigned int version_major);

// Returns the library's version record (static, never null, owned by the library).
ZEPT_API const zeptl_version_st* zeptrl_lib_version(void);

// Returns the last-error text as the last function that sets it left it: null after a success,
// else a static text owned by the library.
ZEPT_API const char* zeptrl_get_error(void);

// Lists up to `max` cores of debug-interface devices on the access servers of `host` (1 to 63
// characters, else "localhost") into `records` (max records, zeroed first) and their number into
// `count`; starts the local access server when none runs. Returns 0 (count 0 also when the
// enumeration failed); 0x300 when no server list can be had or no server runs, or without a loaded
// client library; 0x20000000 for a null `count` or `records` when max > 0. Opens no lasting handle.
ZEPT_API zeptl_return_et zeptrl_qry_devices(const char* host, uint32_t max, uint32_t* count,
                                            mcd_core_con_info_st* records);

// Connects the core that `con_requested` describes (null: the first core found on "localhost";
// fields used: host, server_port, server_key, system_key, acc_hw, device_type, where 0 or an empty
// text mean any). `con_connected` (may be null) is zeroed, then receives the connected core.
// Returns 0; 0x1000000 when a device is connected already (a running recording is left alone); 16
// with the connection's text when no connection is made, also when the access server drops the
// connection during the connect ("Tool HW connection lost"); 16 "Device has no on-chip trace HW"
// (the device stays connected for the device-access functions; every start of a recording on it
// is refused); 0x20000000 for the QV2Fx A-step, whatever its core reports of the emulation
// extension (disconnected again); 0x300 without a loaded client library. Every connect that is not
// refused as a second one first ends what was left of the device connected before (a continuous
// recording still running without its device is stopped; a one-shot recording that was started and
// not stopped ends as zeptrl_disconnect_device ends it). A connect that runs out of memory
// (0x80000000 "Not enough memory for this call"; the connected device's continuous-trace object
// holds a 2 MiB ring) fails whole: no device stays connected, no handle open, and a retried connect
// connects. No device stays connected either when the client library then fails to close it or
// breaks off its close (the handle is given up); the connect still returns 0x80000000. A server
// that refuses the caller's keys is tried once more with the system key of the environment
// variable ZEPTRL_FALLBACK_SYSTEM_KEY when that is set.
//
// A continuous recording that was started and not stopped (still running without its device, or
// ended by itself) ends at the connect as zeptrl_stop_recording ends it: its thread is stopped, its
// trace file closed with all it recorded, and the trace in the ring that the caller has not read
// stays to be handed out by zeptrl_get_data_from_fifo on the new connection until the next start.
// Its clean-up configuration is written once the connect has reached the device it ran on (the same
// access server, JTAG id and device id), so that the next start there finds the trace module free;
// into another device nothing is written. A failed clean-up write returns its code with the
// connection's text, the device connected (unless the access server dropped the connection).
ZEPT_API zeptl_return_et zeptrl_connect_device(const mcd_core_con_info_st* con_requested,
                                               mcd_core_con_info_st* con_connected);

// Returns the connected core's record (library-owned, valid until the next call) or null when no
// device is connected; fills `cplty` (may be null) with the recording capability (all 0 without a
// device). A device without XTM (a generation-1 emulation device whose trace memory has none, such
// as the QV1ExED) has no memory for the FIFO that continuous recording drains: its capability is
// ZEPTRL_CPLTY_ONCHIP_TRACE_ONLY with bandwidth 0, and every continuous start on it is refused (see
// zeptrl_start_recording). Leaves the error text alone.
ZEPT_API const mcd_core_con_info_st* zeptrl_device_connected(zeptrl_cplty_st* cplty);

// Closes the connection (nothing when none); returns 0. A one-shot recording that was started and
// not stopped is abandoned first: its trace stays in the device, unread, and its trace file is
// closed with what it holds (its header and configuration, no data section: the file of a
// recording that read no trace out, see zeptrl_stop_recording); the next recording goes into the
// buffer or file that its caller sets. A continuous recording goes on in its thread, with its own
// handle and its trace file, until its stop or the next connect, which ends it as its stop would
// (see zeptrl_connect_device). A trace file that no recording uses (one opened for a start that was
// refused or never made) is closed, as the stop of a recording closes its file.
ZEPT_API zeptl_return_et zeptrl_disconnect_device(void);

// Resets the connected device, halting it after the reset when halt_after_reset is nonzero.
// Returns the access's code; 16 when a halt was asked for and the device does not report halted.
ZEPT_API zeptl_return_et zeptrl_reset_device(uint32_t halt_after_reset);

// Device access by system address (a block address below 0x60000 is an offset from the trace
// module's base). Each needs a connected device (else 0x1000000 "No device connected") and non-null
// pointers (else 0x20000000 "NULL pointer parameter not allowed"); lists hold at most 1024 elements
// (else 0x20000000, nothing sent). Return codes: 0; 1 or 17 a power-on reset of the device was
// detected; 16 the access failed; 0x100 the device connection was lost; 0x300 the access hardware
// was lost (the device is disconnected). The done counts say how much was moved; a block access
// counts up to the first command that failed or came back short, what that command moved included,
// and nothing of the commands after it, whatever the access server answered for them (a short
// reply without an error bit shows in the count alone). A word read has no count: one that comes
// back with fewer than its 4 bytes fails with 16 "Data access failed" also when the access server
// reports no error with it, since its value is not the device's word. So does a list read with an
// element that comes back short; its count ends before that element.
ZEPT_API zeptl_return_et zeptrl_read(uint32_t addr, uint32_t* value);
ZEPT_API zeptl_return_et zeptrl_write(uint32_t addr, uint32_t value);
ZEPT_API zeptl_return_et zeptrl_read_block(uint32_t addr, uint8_t* data, uint32_t num_bytes,
                                           uint32_t* num_bytes_ok);
ZEPT_API zeptl_return_et zeptrl_write_block(uint32_t addr, uint8_t* data, uint32_t num_bytes,
                                            uint32_t* num_bytes_ok);
ZEPT_API zeptl_return_et zeptrl_read_list(uint32_t* addr, uint32_t* value, uint16_t num,
                                          uint16_t* num_ok);
ZEPT_API zeptl_return_et zeptrl_write_list(uint32_t* addr, uint32_t* value, uint16_t num,
                                           uint16_t* num_ok);

// Recording. Calling order: zeptrl_connect_device, zeptrl_set_zeptconfig, zeptrl_set_trace_buf or
// zeptrl_open_trace_file, zeptrl_start_recording, zeptrl_get_recstate (and
// zeptrl_get_data_from_fifo for continuous trace), zeptrl_stop_recording. Null pointers are refused
// with 0x20000000 "NULL pointer parameter not allowed" (a null stop-limit record means no limits).
// A configuration of the variant ZEPTL_CRSV_HAR (recording from the reset on) needs the device
// halted after a reset: call zeptrl_reset_device(1) before zeptrl_start_recording, which otherwise
// refuses with 0x1000000 "zeptconfig variant is ZEPTL_CRSV_HAR but device is not in Halt After
// Reset (HAR) state"; the start then writes the configuration and, last, the write that starts
// CPU 0.

// Takes copies of the configuration to write at the start and of the clean-up configuration to
// write at the stop, and works out where the trace will lie. That follows from this record alone: a
// register it does not write counts with its reset value, whatever an earlier configuration wrote.
// So a generation-3 record that writes no MCXACT29 (one the configurator exports for a device whose
// recording buffer was never set with zeptcl_set_recbuf, for which zeptcl_get_recbuf reads the
// buffer as 255) takes its reset value 0: the trace buffer in the continuous mode that suspends
// (mode 3); its recording is continuous, into the ring or an open trace file, with state 8.
// Returns 0; 0x20000000 for an inconsistent configuration; 0x200000 "Unknown device". After a
// refusal a start answers 0x1000000 "Set zeptconfig first". Accepted or refused, the configuration
// leaves a recording started before it as it is: that recording reports its state, reads out and
// writes its clean-up with the configuration it was started with, up to its stop, and its FIFO
// data stays to be handed out until the next start; an accepted configuration applies from the
// next start on.
// It takes a record of every variant that zeptcl_get_zeptconfig exports (ZEPTL_CRSV_HOT, _HAR,
// _NO_START, _DAPEK2G, and any other value, which the configurator exports as HOT) on every
// device, except ZEPTL_CRSV_NO_FRILLS on a full trace module of generations 1 and 2: that variant
// is the configuration section of a trace file, without the debug-system and trace-memory set-up,
// and a full module's record without its trace-memory (EMEM) set-up is refused with 0x20000000 "No
// EMEM configuration found in ZEPT configuration". A NO_FRILLS record of a mini module or of
// generation 3 is taken; its start writes the module's settings only, with no debug-system enable,
// no clock or reset of the module and no start of the trace module (FIFOCTL, TRIF_CTRL).
ZEPT_API zeptl_return_et zeptrl_set_zeptconfig(const zeptl_zeptc_st* zeptc,
                                               const zeptl_zeptc_st* zeptc_cleanup);

// The caller's buffer for one-shot trace (max_trace_size_kb, a multiple of 4 KB and at least 4 KB);
// kept only when accepted. The caller keeps it valid until the recording is read out. 0x1000000
// while a trace file is open.
ZEPT_API zeptl_return_et zeptrl_set_trace_buf(uint8_t* trace_buf, uint32_t max_trace_size_kb);

// Closes an open trace file and opens `file_name` for writing; the next recording goes there
// (header and configuration at the start, trace at the read-out or as it comes). 0x400000 "Could
// not open trace file"; 0x80000000 "Not enough memory for this call" when the open ran out of
// memory; 0x1000000 "Recording already started" while a continuous recording runs;
// 0x1000000 "Call zeptrl_stop_recording() before calling zeptrl_open_trace_file()" between a start
// and its stop on the connected device, also when the recording ended by itself (the stop closes
// the recording's file, and the next start needs the stop anyway). A continuous recording that
// ended by itself after its device was disconnected closes its own file here, before the new one
// opens. A failed write of the file is reported by the call that made it with 0x400000 "Could not
// write trace file"; the file then ends at the last whole 1 KB block it holds, nothing more is
// written to it, and trace_size_kb is what it holds. A continuous recording whose thread fails to
// read a block ends with that failure, its trace (in the file or the ring) ending at the last block
// read before it: no later block is kept, so the trace holds no silent hole. A block read that the
// access server answers with fewer bytes than asked is such a failure also when the server reports
// no error with it (the recording then ends with 16 "Data access failed"): the trace ends with the
// whole 1 KB blocks read before it.
ZEPT_API zeptl_return_et zeptrl_open_trace_file(const char* file_name);

// Starts a recording with the configuration set last; `trace_state_stop_at` (may be null) holds its
// limits (size and gaps only for continuous trace). The mode is the configuration's: a generation-3
// record without MCXACT29 records continuously (see zeptrl_set_zeptconfig). Refusals name the call
// missing and change nothing: a recording that runs keeps its limits and its state, and an open
// trace file stays open for the retried start. So do the refusals of the device: 16 "Device has no
// on-chip trace HW" on a device without a trace module, 16 for a trace module in use (its OCS
// register set) or a production device whose one trace session is spent. A failed write of the
// configuration, or of the generation-2 EMEM enable before it, returns 16 with the connection's
// text; so does an access of the start that made the access server drop the connection (text "Tool
// HW connection lost", the connection is closed). A read of the module's OCS register or trace
// status for these checks that fails without dropping the connection (one answered short included)
// refuses nothing, and the start goes on. A continuous start whose recording thread fails its first
// accesses on the thread's own handle returns 16 with the thread's text ("Tool HW connection lost",
// "Device connection lost", "Power-on reset (PORST) detected", or "Data access failed" for a read
// answered short without an error), on every generation (on generations 1 and 2 these accesses
// include the FIFO restart with its reads of FIFO control and FIFO-now, or the re-arm of the mode
// that suspends); the connection's own handle stays open. A failed start, whatever made it fail
// (also one that runs out of memory: 0x80000000 "Not enough memory for this call"), leaves nothing
// running and the trace file closed, holding at most its header and configuration section (a
// retried start goes into a trace buffer or a file opened again, never a second header into it),
// and the FIFO as it was before it. A continuous start that fails once it prepared its recording
// thread (from the opening of the thread's own handle on, that opening's failure included) leaves
// the line that opens the data section behind them too: that file loads as a recording of no
// trace.
// A start that failed once its configuration went into the device, in whole or in part, has also
// written the clean-up configuration (unless the connection was dropped), so that the device is
// left as before the start and a retried start finds its trace module free. A continuous start on
// generations 1 and 2 is refused with 0x20000000 unless the configuration puts the FIFO where the
// recording thread drains it, the 16 KB at the FIFO offset of the device's chip in its EMEM
// (FIFOBOT that offset, its low 12 bits not counted, and FIFOTOP 16 KB - 1 above it): "Continuous
// recording needs FIFOBOT and FIFOTOP of the 16 KB trace FIFO in the EMEM", or "Continuous
// recording not supported for a device without XTM" on a device that has no such memory. That
// refusal leaves nothing behind as a failed start does: no thread, nothing written into the device,
// the trace file closed. A circular recording into system RAM (generation 3) first clears the 16
// frame-tag bytes of the buffer's first 1 KB block (one 16-byte write of zeros at its address +
// 992), before the configuration, so that its read-out tells a buffer the device never wrote (see
// zeptrl_get_recstate); a failed write fails the start with 16 and the connection's text.
ZEPT_API zeptl_return_et zeptrl_start_recording(const zeptrl_trace_state_st* trace_state_stop_at);

// The recording state (zeptrl_recstate_et) and trace state of the recording started last, with the
// configuration it was started with. A one-shot recording that ended is read out into the trace
// buffer or trace file by this call. A read-out that fails on the way returns the failure's code
// and text (the connection's; 16 also for a generation-1/2 read-out that ended early), and a read
// that the access server answers with fewer bytes than asked fails it too: 16 with the text of its
// error bits, "Data access failed" when it reported none. A failed read-out keeps the whole 1 KB
// blocks that arrived before the failure, in the buffer or the file, and reports their size in
// trace_size_kb (a block that arrived in part is not kept); the recording is over. With a trace
// file, trace_size_kb is what its data section holds (0 when the device recorded nothing and the
// file got no data section). A device that recorded nothing, on generation 3 an empty trace buffer
// or system RAM whose write pointer reads its start, gives 16 "No trace data recorded" with state
// 0: the file gets no data section and is closed, and trace_size_kb is 0 (from the trace buffer
// into a buffer, the 2 KB read that showed it). A circular buffer in system RAM whose pointer is
// back at its start while its last 1 KB block follows its first in their sequence numbers was
// written exactly once round: it is read out whole. One whose first block lacks the start marks
// was written more than once round and is read out whole too, unless that block still holds the
// frame tags its start cleared (all zero) while the pointer reads the start: the device never wrote
// it, and it reads as nothing (16 "No trace data recorded", 0 KB, no data section), whatever the
// RAM held before, the trace of a recording before included. A query of a running one-shot
// recording that fails returns the connection's code and text; when the device stays connected and
// reported no power-on reset, the recording and its trace file stay for a later query or the stop
// to read out; a power-on reset (code 1) or a lost access hardware (0x300) ends the recording,
// whose trace is gone. A read of the module's status or fill that comes back with fewer bytes than
// asked fails as any failed read does (16 "Data access failed" also when the access server reports
// no error with it): no read-out and no size rest on a value that did not arrive whole. A
// continuous recording that ended by a failure is reported by the call that first returns state 0,
// with the code of its text: 1 "Power-on reset (PORST) detected", 0x100 "Device connection lost",
// 0x300 "Tool HW connection lost", 16 "Trace FIFO overflow, recording stopped", 16 "Data access
// failed" (a block read answered short without an error, see zeptrl_open_trace_file, or a status
// read of the recording thread answered short, which ends the recording as a failed read does). A
// failed write of the trace file of a continuous recording returns 0x400000 "Could not write trace
// file" from the next call on (the state stays 8 while the recording goes on). After the call that
// reported the end, the state is 0 with code 0. After a failed write of its trace file,
// trace_size_kb is what the file holds. Trace gaps of generation 3 are counted from the status
// nibbles of every 1 KB block kept, the last block of each read included: each block is read once,
// so its marks are counted then or never.
ZEPT_API zeptl_return_et zeptrl_get_recstate(uint32_t* recstate,
                                             zeptrl_trace_state_st* trace_state);

// Continuous trace: copies up to trace_size_kb_max KB of recorded trace into `trace_buf` and their
// whole KB into `trace_size_kb`. The FIFO is the ring of the recording started last since the
// device was connected: from its start, and after its stop until the next start (a start that fails
// is none), it hands out what that recording put into the ring and was not yet taken, whatever
// configuration is set meanwhile; 0 KB once the ring is empty, and always with a trace file. The
// ring, and a trace file, end with the last trace the device produced: on generations 1 and 2 the
// end of a recording drains the FIFO only up to its fill (FIFO-now), never memory behind it. When
// that fill is not a whole KB, the recording's last 1 KB block holds the rest of its trace followed
// by zero bytes (idle, no message), and trace_size_kb counts that block. A recording ended by its
// size limit keeps exactly that many KB, on every generation. In the mode with trace gaps of
// generations 1 and 2, a device that produces faster than the connection drains stops its FIFO at
// its warning level, 512 bytes before the end of a half: that half is kept up to the fill where it
// stopped and completed with the gap marks 0xFF (8 KB in all, as trace_size_kb counts it), which
// the decoder shows as the gap before the trace of the restarted FIFO; trace of an earlier lap that
// the memory holds behind the fill is never kept. 0x1000000 "No continuous trace was started
// before" (count 0) when that recording is one-shot, or, before any start since the connect, when
// the configuration set last is not continuous.
//
// After a connect that ended a continuous recording (see zeptrl_connect_device), the FIFO is that
// recording's ring until the next start.
ZEPT_API zeptl_return_et zeptrl_get_data_from_fifo(uint8_t* trace_buf, uint32_t trace_size_kb_max,
                                                   uint32_t* trace_size_kb);

// Stops the recording (a one-shot one is read out first) and writes the clean-up configuration of
// the configuration it was started with; `trace_state` receives the final trace state (for a
// recording that ended by itself, the one the state query reported); the library only writes it.
// Returns the first failure of the stop: a failed read of the module's state or a failed read-out
// (its code and text, the blocks read kept as by zeptrl_get_recstate; a device that recorded
// nothing, an empty trace buffer or system RAM whose write pointer reads its start, is no failure
// here: 0 with trace_size_kb 0, or the 2 KB read from the trace buffer into a buffer; a state read
// answered short is 16 "Data access failed", and the trace is then not read out), the code of a
// failure that ended a continuous recording and that no state query reported yet (as
// zeptrl_get_recstate would have), a failed clean-up write (the connection's code and text),
// 0x400000 "Could not write trace file" for a failed write of the trace file that no state query
// reported with the recording's end; 16 "Trace module did not stop, no trace read out" for a
// one-shot recording whose trace module still reports it running after the stop command: its trace
// stays in the device, unread, trace_size_kb is 0, a trace buffer is left as it was and a trace
// file gets no data section; the clean-up is written. A trace file of a recording that kept no
// trace holds its header and configuration alone, without a data section: that of a one-shot
// recording that read no trace out (the device recorded nothing, its module did not stop, or the
// recording was abandoned with its connection, see zeptrl_disconnect_device), and that of a
// continuous recording whose file holds no trace byte when the recording ends (by the stop, by
// itself, or by the connect that ended it, see zeptrl_connect_device; also when a failed write left
// no whole 1 KB block in it). zeptdl_zept_file_load refuses such a file with 0x400000 "ERROR no
// trace data in file", which tells that nothing was recorded.
// What a state query reported with the end of the recording (its read-out, a failure that ended it,
// a failed write of its file) is not reported again: the stop then returns 0 unless its own
// clean-up or file close fails. An access that made the access server drop the connection returns
// 0x300 "Tool HW connection lost" (no clean-up is written). A stop of a one-shot recording into a
// trace file takes the buffer of its read-out (the configured size, at most 64 MiB) before anything
// else; when it cannot, it returns 16 "Could not allocate the read-out buffer" and changes nothing:
// the recording, its trace file and the trace module stay as they were, and a stop retried with
// memory enough reads out, closes the file and writes the clean-up. No other step of a stop
// allocates memory. Without a device a running continuous recording still ends, and 0x1000000 "No
// device connected" is returned.
//
// The clean-up of a continuous recording stopped without its device is written at the next connect
// to that device (see zeptrl_connect_device). A stop with no recording to stop (none started since
// the connect, a start refused, or stopped already) returns 0 with the last trace state; like every
// stop it closes a trace file that is open, which no recording uses then.
ZEPT_API zeptl_return_et zeptrl_stop_recording(zeptrl_trace_state_st* trace_state);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // ZEPT_RECORDER_OBX_H
