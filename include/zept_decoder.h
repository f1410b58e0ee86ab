// C interface of zept_decoder: decodes recorded trace data into messages and renders them as
// text. Plain C, usable from C11 and C++; the shared types are in zept_types.h.
//
// All library state is process-wide; no function is reentrant. Every pointer the library returns
// points into storage the library owns: the caller never frees it, and it stays valid until the
// next call that rewrites it.
//
// No function throws. A call that runs out of memory returns ZEPTL_RET_UNKNOWN_ERROR, and
// zeptdl_get_error gives "Not enough memory for this call" ("Internal error of the library" for
// any other failure inside the library); the process goes on. That holds wherever in the call the
// memory runs out: a file that cannot be opened or read for want of memory, or a configuration
// that cannot be made, is reported so, never as a fault of the file or the device, and a .zept
// file's code or symbols, or a device's register names, that cannot be held fail the call rather
// than being left out. zeptdl_elf_file_load keeps its own answers: an ELF file whose stream,
// bytes, tables or symbols it cannot hold gives ZEPTL_RET_ERROR_ELF_FILE with "Failed to allocate
// memory" and, as every file it refuses, changes nothing (see zeptdl_elf_file_load); a segment
// whose image cannot be allocated loads without its code, with its symbols. After a failure for
// memory with ZEPTL_RET_UNKNOWN_ERROR of a call that changes the decoding
// (zeptdl_set_zeptconfig, zeptdl_set_zeptconfig_with_file, zeptdl_zept_file_load, zeptdl_decode,
// zeptdl_elf_file_load) no messages are held, as after zeptdl_clear, the error counters are those
// of before the call (zeptdl_clear leaves them as they are), and the next call works as it would
// after zeptdl_clear; the configuration and the program's symbols and code are those of before
// the call or those it had set. Such a call keeps no memory of its own. Every other call leaves the
// state as it was and returns -1 (zeptdl_get_msg, zeptdl_get_next_msg, zeptdl_get_previous_msg), 0
// (zeptdl_get_msg_str, the symbol look-ups, zeptdl_set_device_callback, whose callbacks may then be
// missing) or ZEPTDL_FIT_UNKNOWN (zeptdl_get_instr_type). The decoded messages take memory by their
// number, the trace data of a .zept file by its size (twice its size while a generation-3 TDR
// section is packed into QBRX blocks): a long recording of idle trace needs about its own size.
#ifndef ZEPT_DECODER_H
#define ZEPT_DECODER_H

#include "zept_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------------------------------------
// Enumerations of the decoder only
// ---------------------------------------------------------------------------------------------

// clang-format off
// Where instruction bytes come from while device callbacks are installed. Any other value acts
// like ZCTRL_RCFD_ELF_ONLY.
typedef ZEPT_ENUM(zctrl_rcfd_et) {
    ZCTRL_RCFD_BY_CALLBACK = 0,  // decided once when set: code_from_device() nonzero -> DEVICE,
                                 // else ELF_ONLY
    ZCTRL_RCFD_ELF_FIRST   = 1,  // from the ELF files; from the device only when they have none
    ZCTRL_RCFD_DEVICE      = 2,  // from the device (read on a miss); the initial mode
    ZCTRL_RCFD_ELF_ONLY    = 3,  // from the ELF files only
} zctrl_rcfd_et;
// clang-format on
ZEPT_STATIC_ASSERT(sizeof(zctrl_rcfd_et) == 4, "zctrl_rcfd_et is 32 bits");

// ---------------------------------------------------------------------------------------------
// Decoded message record
//
// 40 bytes. The header is followed by a 24-byte union whose view is chosen by msg_type; bytes a
// view does not set are 0. A record for which no message was found is all zero but index,
// which is 0xFFFFFFFF.
// ---------------------------------------------------------------------------------------------

// ZCTRL_MT_TIME
typedef struct zeptdl_mt_time_st {
    uint64_t time;   // time-stamp value
    uint8_t is_tsa;  // 1 for an absolute (TSA) time stamp
} zeptdl_mt_time_st;

// ZCTRL_MT_STATUS
typedef struct zeptdl_mt_status_st {
    uint32_t value;
    uint32_t value_last;       // value of the related earlier status message; 0xFFFFFFFF none
    uint8_t value_last_valid;  // 1 when that message exists
    uint8_t vm;                // virtual machine of the status
} zeptdl_mt_status_st;

// ZCTRL_MT_WATCH
typedef struct zeptdl_mt_watch_st {
    uint32_t watchpoints;   // bit set of the watchpoints that fired
    uint8_t trigger_trace;  // 1 on the message at which the trace was triggered (see
                            // zeptdl_trace_marker_st.mi_trigger_trace)
    uint8_t ifsd;           // 1 when the device was suspended by the trace buffer's fill level
} zeptdl_mt_watch_st;

// ZCTRL_MT_COUNTER
typedef struct zeptdl_mt_counter_st {
    uint64_t value;
    uint32_t index;  // counter number
} zeptdl_mt_counter_st;

// ZCTRL_MT_DATA
typedef struct zeptdl_mt_data_st {
    uint64_t data;  // transferred value, masked to num_bytes
    uint32_t addr;  // valid when addr_valid is 1
    uint32_t sideband;
    uint8_t r_not_w;    // 1 read, 0 write, 255 no direction in the message
    uint8_t num_bytes;  // 1, 2, 4 or 8
    uint8_t addr_valid;
    uint8_t sideband_valid;  // number of valid sideband bits, 0 none
} zeptdl_mt_data_st;

// ZCTRL_MT_OTGB: the data view with the address word holding the trigger-bus description.
typedef struct zeptdl_mt_otgb_st {
    uint64_t data;             // trigger-bus value
    uint8_t otgb_three_lanes;  // flag byte
    uint8_t otgb_sources[3];   // the configuration's trigger-bus source bytes
    uint32_t sideband;         // 0
    uint8_t r_not_w;           // 0
    uint8_t num_bytes;         // width of data
    uint8_t addr_valid;        // 0
    uint8_t sideband_valid;    // 0
} zeptdl_mt_otgb_st;

// Program-trace payloads, chosen by the subtype (zctrl_msg_subtype_ptu_et).
typedef struct zeptdl_mstp_sequence_st {  // ZCTRL_MSTP_SEQUENCE
    uint32_t first;
    uint32_t last;
} zeptdl_mstp_sequence_st;
typedef struct zeptdl_mstp_cft_call_st {  // ZCTRL_MSTP_CFT_CALL
    uint32_t source;
    uint32_t target;
} zeptdl_mstp_cft_call_st;
typedef struct zeptdl_mstp_cft_ret_st {  // ZCTRL_MSTP_CFT_RET
    uint32_t source;
    uint32_t target;
} zeptdl_mstp_cft_ret_st;
typedef struct zeptdl_mstp_cft_sample_st {  // ZCTRL_MSTP_CFT_SAMPLE
    uint32_t sample;
} zeptdl_mstp_cft_sample_st;

// ZCTRL_MT_PTU
typedef struct zeptdl_mt_ptu_st {
    uint8_t subtype;  // zctrl_msg_subtype_ptu_et
    uint8_t start_of_trace;
    uint8_t end_of_trace;
    uint8_t vm;  // virtual machine of the program flow
    union {
        zeptdl_mstp_sequence_st mstp_sequence;
        zeptdl_mstp_cft_call_st mstp_cft_call;
        zeptdl_mstp_cft_ret_st mstp_cft_ret;
        zeptdl_mstp_cft_sample_st mstp_cft_sample;
    };
} zeptdl_mt_ptu_st;

// ZCTRL_MT_IFTG
typedef struct zeptdl_mt_iftg_st {
    uint8_t tb;  // trace channel (trace buffer) of the gap, or 0
} zeptdl_mt_iftg_st;

typedef struct zeptdl_msg_st {
    int64_t time_r;    // relative time of the message; -1 when it has none
    uint32_t index;    // output index; 0xFFFFFFFF when no message was found
    uint8_t opoint;    // zctrl_opoint_et
    uint8_t channel;   // the message's trace channel x 64
    uint8_t msg_type;  // zctrl_msg_type_et
    uint8_t res_dbg;   // low byte of the raw message identifier
    union {
        zeptdl_mt_time_st mt_time;
        zeptdl_mt_status_st mt_status;
        zeptdl_mt_watch_st mt_watch;
        zeptdl_mt_counter_st mt_counter;
        zeptdl_mt_data_st mt_data;
        zeptdl_mt_otgb_st mt_otgb;
        zeptdl_mt_ptu_st mt_ptu;
        zeptdl_mt_iftg_st mt_iftg;
    };
} zeptdl_msg_st;
ZEPT_STATIC_ASSERT(sizeof(zeptdl_msg_st) == 40, "zeptdl_msg_st is 40 bytes");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_msg_st, index) == 8, "zeptdl_msg_st.index");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_msg_st, opoint) == 12, "zeptdl_msg_st.opoint");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_msg_st, channel) == 13, "zeptdl_msg_st.channel");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_msg_st, msg_type) == 14, "zeptdl_msg_st.msg_type");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_msg_st, res_dbg) == 15, "zeptdl_msg_st.res_dbg");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_msg_st, mt_time) == 16, "zeptdl_msg_st union");
// Offsets inside the views, counted from the start of the union (record offset - 16).
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_time_st, is_tsa) == 8, "mt_time.is_tsa at 24");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_status_st, value_last) == 4, "mt_status.value_last at 20");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_status_st, value_last_valid) == 8,
                   "mt_status.value_last_valid at 24");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_status_st, vm) == 9, "mt_status.vm at 25");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_watch_st, trigger_trace) == 4,
                   "mt_watch.trigger_trace at 20");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_watch_st, ifsd) == 5, "mt_watch.ifsd at 21");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_counter_st, index) == 8, "mt_counter.index at 24");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_data_st, addr) == 8, "mt_data.addr at 24");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_data_st, sideband) == 12, "mt_data.sideband at 28");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_data_st, r_not_w) == 16, "mt_data.r_not_w at 32");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_data_st, num_bytes) == 17, "mt_data.num_bytes at 33");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_data_st, addr_valid) == 18, "mt_data.addr_valid at 34");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_data_st, sideband_valid) == 19,
                   "mt_data.sideband_valid at 35");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_otgb_st, otgb_three_lanes) == 8,
                   "mt_otgb.otgb_three_lanes at 24");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_otgb_st, otgb_sources) == 9, "mt_otgb.otgb_sources at 25");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_otgb_st, num_bytes) == 17, "mt_otgb.num_bytes at 33");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_ptu_st, start_of_trace) == 1, "mt_ptu.start_of_trace at 17");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_ptu_st, end_of_trace) == 2, "mt_ptu.end_of_trace at 18");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_ptu_st, vm) == 3, "mt_ptu.vm at 19");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mt_ptu_st, mstp_sequence) == 4, "mt_ptu payload at 20");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mstp_sequence_st, last) == 4, "mstp_sequence.last at 24");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mstp_cft_call_st, target) == 4, "mstp_cft_call.target at 24");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_mstp_cft_ret_st, target) == 4, "mstp_cft_ret.target at 24");

// ---------------------------------------------------------------------------------------------
// Message text record: the index of the message and 18 zero-terminated texts. Every text lies
// in a decoder buffer that the next message-text call overwrites; texts the options did not ask
// for are the empty text.
// ---------------------------------------------------------------------------------------------
typedef struct zeptdl_msg_str_st {
    uint32_t index;  // index of the message the texts belong to
    const char* time_a;
    const char* time_r;
    const char* ticks;
    const char* opoint;
    const char* origin;
    const char* operation;
    const char* addr;
    const char* data;
    const char* trace_state;
    const char* symbol;
    const char* symbol_offset;
    const char* comment;
    const char* stream_state;
    const char* cft;
    const char* tdr_msg;
    const char* tdr_addr;
    const char* tdr_len;
    const char* tdr_msg_head;
} zeptdl_msg_str_st;
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
ZEPT_STATIC_ASSERT(sizeof(zeptdl_msg_str_st) == 152, "zeptdl_msg_str_st is 152 bytes on 64-bit");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_msg_str_st, time_a) == 8, "zeptdl_msg_str_st.time_a");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_msg_str_st, tdr_msg_head) == 144,
                   "zeptdl_msg_str_st.tdr_msg_head");
#endif

// ---------------------------------------------------------------------------------------------
// Error counters and trace markers of the last decoding (library-owned records)
// ---------------------------------------------------------------------------------------------
typedef struct zeptdl_error_counter_st {
    uint32_t sum_of_all;  // sum of the seven counters below
    uint32_t wced;        // flow messages whose code is not available
    uint32_t eiaa;        // instruction sizes that do not add up to the reported length
    uint32_t eitm;        // instruction type mismatches
    uint32_t edem;        // device code and ELF code differ
    uint32_t etfo;        // message-FIFO overruns
    uint32_t etfop;       // message-FIFO overruns of program trace
    uint32_t ecthg;       // trace gaps (a stream that restarts: a restart frame, lost blocks)
} zeptdl_error_counter_st;
ZEPT_STATIC_ASSERT(sizeof(zeptdl_error_counter_st) == 32, "zeptdl_error_counter_st is 32 bytes");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_error_counter_st, ecthg) == 28, "zeptdl_error_counter_st.ecthg");

typedef struct zeptdl_trace_marker_st {
    int32_t num_msg;  // number of output messages
    // Output index of the message that triggered recording (the first watch message of a
    // recording trigger) among the messages held; -1 none, also in the later buffers of a
    // recording whose trigger came in an earlier buffer. The time_r texts count from that
    // message (see zeptdl_decode).
    int32_t mi_trigger_trace;
    int32_t mi_all_zept_start;  // first output index covered by every trace channel; -1 none
    int32_t mi_all_zept_end;    // last such index; -1 none
    uint8_t reserved[48];       // 0xFF
} zeptdl_trace_marker_st;
ZEPT_STATIC_ASSERT(sizeof(zeptdl_trace_marker_st) == 64, "zeptdl_trace_marker_st is 64 bytes");
ZEPT_STATIC_ASSERT(offsetof(zeptdl_trace_marker_st, reserved) == 16,
                   "zeptdl_trace_marker_st.reserved");

// ---------------------------------------------------------------------------------------------
// Device callbacks: how the decoder reads target memory through its caller. The library keeps
// the caller's pointer (not a copy) until the next configuration or trace-file load, and calls
// the entries synchronously from inside its own calls.
// ---------------------------------------------------------------------------------------------
typedef struct zeptdl_device_callback_st {
    void (*reserved)(void);           // never called; may be null
    uint32_t (*get_device_id)(void);  // JTAG id of the connected device, 0 when none
    int (*code_from_device)(void);    // nonzero: read code from the device (ZCTRL_RCFD_BY_CALLBACK)
    int (*code_changed)(void);        // nonzero: target code changed since it was last read
    // Reads length bytes (a multiple of 32, 32 to 512, never crossing a 4 KiB boundary) from
    // addr (a multiple of 32) into buffer and stores the number delivered in *bytes_read; the
    // result is not used.
    uint32_t (*read_memory)(uint32_t addr, uint8_t* buffer, uint32_t length, uint32_t* bytes_read);
} zeptdl_device_callback_st;
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
ZEPT_STATIC_ASSERT(sizeof(zeptdl_device_callback_st) == 40,
                   "zeptdl_device_callback_st: 5 pointers");
#endif

// ---------------------------------------------------------------------------------------------
// Exports
// ---------------------------------------------------------------------------------------------

// Version handshake. Returns ZEPTL_RET_SUCCESS (and clears the error text) when the low 8 bits of
// version_major equal the library's major version (ZEPTDLIB_VERSION_MAJOR); otherwise
// ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED with an error text. Creates nothing; no other function
// requires it to have been called.
ZEPT_API zeptl_return_et zeptdl_lib_init(unsigned int version_major);

// Returns the library's version record (static, never null, owned by the library).
ZEPT_API const zeptl_version_st* zeptdl_lib_version(void);

// Returns the last-error text as the last function that sets or clears it left it: null after a
// success, else a text owned by the library (valid until a later call rewrites it). The calls
// that report a failure set it; zeptdl_clear and the message queries (zeptdl_get_num_msg,
// zeptdl_get_msg, zeptdl_get_next_msg, zeptdl_get_previous_msg, zeptdl_get_error_counter,
// zeptdl_get_trace_marker) and zeptdl_elf_file_unload_all clear it, so the reason of a failed load
// or decoding is read before them; zeptdl_get_msg_str, the symbol look-ups, zeptdl_get_instr_type
// and zeptdl_set_device_callback leave it alone.
ZEPT_API const char* zeptdl_get_error(void);

// ----- configuration ------------------------------------------------------------------------

// Applies a configuration record (e.g. from zeptcl_get_zeptconfig): the decoder's configuration
// becomes one of the record's device with the record's registers, the program image takes that
// device (dropping device callbacks and the symbols and code of a trace file; ELF files stay), and
// the trace clock becomes zept_frequency_hz, any value (which clocks give absolute times: see
// zeptdl_set_zeptconfig_with_file). The new configuration applies from the next decoding
// or trace-file load. Messages decoded before stay as they are: their records, texts and trace
// markers read the configuration they were decoded with, also when zeptdl_elf_file_load or the
// re-run request (NULL, 0, ZCTRL_TDF_KEEP, dm) post-processes them again, and the data symbols of
// their texts (memory regions, register names) are those of the device they were decoded on; code
// and symbols are those loaded now. A recording under way goes on with the configuration of its
// first buffer (its device, decoders and recording-buffer mode: the next continuous call is
// checked against the recording's own FIFO mode). Refused: a null record, a record whose num_reg
// or vsi exceed it, the QV2Fx A-step, a device the library has no class for.
ZEPT_API zeptl_return_et zeptdl_set_zeptconfig(const zeptl_zeptc_st* zeptc,
                                               float zept_frequency_hz);

// Applies a .zeptc configuration file as zeptdl_set_zeptconfig applies a record, with the file's
// clock ("ZeptFrequencyMHz"; none: 0). ZEPTL_RET_ERROR_ZEPTC_FILE when the file cannot be opened
// or names no device or no register.
//
// The decoder reads a configuration's recording buffer as zeptcl_get_recbuf reads the same
// configuration, on every generation: a FIFO that suspends the device when full
// (ZCTRL_RECBUF_FIFO_IFSD), as a ZEPTL_CRSV_HOT file of zept_configurator holds it, decodes the
// module's watch 5 as that suspension (mt_watch.ifsd 1, "IFSD"). On generation 3 the suspension
// is a line of the debug system, which the ZEPTL_CRSV_NO_FRILLS record and the ZEPTL_CRSV_HAR
// lines do not hold: without it the FIFO reads as the one with trace gaps.
//
// The trace clock gives the messages their absolute times (the time_a text); without one they
// have none, and so do clocks the texts cannot count in whole Hz: a clock of 1000 Hz or less, one
// of 2^64 Hz (18446744073709551616 Hz) or more, an infinite one or one that is not a number,
// whether given to zeptdl_set_zeptconfig or read from a file's "ZeptFrequencyMHz" (any number of
// MHz is taken); the other texts stay as with a clock. The .zeptc files of zept_configurator and
// the .zept files of zept_recorder_obx carry no clock: for absolute times apply the configuration
// record with zeptdl_set_zeptconfig(record, hz), hz the trace-module clock, and decode the trace
// with zeptdl_decode (for such a .zept file, the bytes after its "START_OF_TDR" or "START_OF_QBRX"
// line; a loaded file's messages keep the file's configuration).
ZEPT_API zeptl_return_et zeptdl_set_zeptconfig_with_file(const char* zeptc_file_name);

// ----- decoding -----------------------------------------------------------------------------

// Loads a .zept trace file: its configuration (read-only), its symbols and code, and decodes its
// trace data with error counters of its own; the messages keep the file's configuration and device
// when another configuration is applied later (see zeptdl_set_zeptconfig). The trace clock is the
// file's "ZeptFrequencyMHz", which the files of zept_recorder_obx do not carry: their messages
// have no absolute time (see zeptdl_set_zeptconfig_with_file).
// ZEPTL_RET_TRACE_DECODING_ERRORS when the messages hold errors; ZEPTL_RET_ERROR_TRACE_FILE with
// the reason when the file cannot be opened (the messages from before stay) or loaded (a file that
// fails before its trace data is decoded leaves no messages; trace data that cannot be decoded to
// its end leaves the messages decoded before the point where decoding stopped, with the
// fatal-decoding text as the reason). A symbol name of 256 characters or more is kept cut to its
// first 255 characters.
//
// The data section holds raw trace bytes, decoded as they stand (as zeptdl_decode decodes them:
// QBRX blocks of several recordings joined decode whole, each break of their sequence a counted
// trace gap), or a text dump of the trace memory. It is read as a dump only when its text says so:
// - its first line is a row of a dump with its fields apart as the dumps write them: 32 bytes of
//   one or two hexadecimal digits each; "0x", an address and four words; a memory-window header or
//   data line ("EEC:" or "  D:", an address, '|', four or eight words); a run of hexadecimal
//   digits without blanks is no row;
// - or its first line and the lines up to a line containing "VQT_ZEPT_ZEPT MON: EMEM dump:"
//   (monitor text) or "#SOF" (frames) hold text only (printable bytes, white space, the escape
//   byte of a terminal's colour codes);
// - or its first line holds besides text a terminal's NUL, BEL or backspace (a logged session's
//   first line, e.g. a window title "ESC ] 0;title BEL"), and that line or one of the lines of
//   text after it holds that monitor marker followed by a row of 32 bytes (on the first line
//   behind the terminal's bytes: that row is the dump's first), or else that line or a line of
//   text after it contains "#SOF" and is followed by a whole first chunk of frame data (lines of
//   two bytes up to a line of one byte, or 512 such lines).
// Any other data section, whatever text it holds further on, is raw bytes.
//
// On generation 3 a "START_OF_TDR" section is read as QBRX blocks of stream 0, whole. With a
// circular recording buffer, a section of exactly the buffer's size is a full circular buffer,
// decoded from its oldest data on, as on the other generations; any other section is decoded as
// it stands.
ZEPT_API zeptl_return_et zeptdl_zept_file_load(const char* zept_file_name);

// Decodes trace_size_kb x 1024 bytes of TDR data (tdf ZCTRL_TDF_TDR) or trace_size_kb QBRX blocks
// of 1024 bytes (ZCTRL_TDF_QBRX) with the current configuration; at most 20480 KB. dm
// ZEPTDL_DM_SINGLE decodes one complete buffer; a continuous mode (ZEPTDL_DM_CONT), allowed for the
// FIFO recording-buffer modes only, decodes successive buffers of one recording: each buffer goes
// on where the previous one ended (the trace's blocks, its starts and ends, each core's program
// flow, the last status words), so that the messages do not depend on where the caller cuts the
// recording; messages returned for an earlier buffer are not revised. The messages of the call's
// buffer replace those before. A single decoding, and the first of a recording, starts its own
// error counters; the later buffers of a recording count on. trace_data is read during the call
// only.
//
// dm ZEPTDL_DM_SINGLE_RAW decodes one complete buffer as ZEPTDL_DM_SINGLE does, but without
// post-processing: every message in stream order, nothing hidden. The re-run request
// zeptdl_decode(NULL, 0, ZCTRL_TDF_KEEP, dm) reads no data: it switches post-processing on (dm
// ZEPTDL_DM_SINGLE) or off (ZEPTDL_DM_SINGLE_RAW) and, when that changes the switch, post-processes
// the messages of the last decoding again; it returns by the error counters as a decoding does.
// Another dm there is refused with ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, and ZCTRL_TDF_KEEP with
// data or a size as a format that is not supported.
//
// The QBRX blocks of a single decoding: a full circular buffer (sequence numbers that ascend to one
// break and go on from the number that makes all the blocks one sequence) is decoded from its
// oldest block on. Any other buffer is decoded block by block as it stands, each break of the
// sequence (recordings joined, blocks lost) a trace gap as in a recording (below), so that the
// call returns ZEPTL_RET_TRACE_DECODING_ERRORS with the breaks counted in ecthg; only when the
// blocks after the ascending run from the first block hold no frame of a trace stream (memory the
// recording did not reach) does the trace end with that run, without a gap.
//
// A single decoding whose data end inside a message (a stop-when-full buffer read out whole, the
// first KB of a longer stream) decodes every message before it and leaves the cut message out,
// without a record or a counted error: the call returns by the error counters, as if idle bytes
// stood in its place, and as a recording's last buffer leaves its cut message out. The trace ends
// there: no message after the cut is missing, and of the cut message itself the data hold only
// its first bytes.
//
// The message that triggered recording (the first watch message of a trigger that starts the
// recording; mi_trigger_trace of zeptdl_get_trace_marker) gives the relative times their zero:
// the time_r texts count from its time (messages before it show negative times), unless it is
// the first message (then they count from 0). In a recording the first such message counts, in
// whichever buffer it comes: mi_trigger_trace is its output index in the call that decodes it and
// -1 in the calls after it, whose time_r texts count from it as one call over the whole recording
// counts them; a later watch message of a recording trigger is no trigger (trigger_trace 0). The
// calls before it show times counted from 0, as if no trigger had come, where one call would show
// them relative to it: messages returned already are not revised.
//
// A recording begins with the first continuous call after the library's load, zeptdl_clear, a
// trace-file load or a single decoding: that buffer starts afresh (decoders, counters, time
// lines, program flow), whatever was decoded before. Between its buffers the recording goes on:
// after zeptdl_set_zeptconfig it keeps the set-up of its first buffer (also its recording-buffer
// mode, which the continuous mode is checked against); zeptdl_elf_file_load and
// the re-run request (NULL, 0, ZCTRL_TDF_KEEP, dm) post-process the last buffer's messages again
// from where that buffer began, with the code and symbols now loaded, and the next buffer goes
// on as without them. The QBRX blocks of a recording are decoded whole: a block whose sequence
// number does not follow the previous block's (also the last one of the previous call) comes
// after lost blocks, a trace gap (a gap message, counted in ecthg) in each stream that started,
// which then waits for its next start frame (also a stream whose end of trace came before the
// break: that end closed the trace before it). A gap that follows another within seven records
// hides only the records that repeat it (skips and the second end of trace), in a recording and in
// a single decoding (and so a trace-file load) alike: the trace between two gaps is shown.
//
// Where a rule of the stream looks across a seam, a cut shows what it can without revising the
// messages returned already, and may differ from one call over the whole recording:
// - A core's trace start that only a later buffer reveals (a second IP in the BROM window after a
//   first one in an earlier buffer) is shown on the first IP of the later buffer (IP START); the
//   core's program trace before it, which the earlier buffers returned hidden, stays hidden.
// - Times: messages show times (time_r) once a time count was seen in the recording, from the
//   call that brings the first one on; the messages before it in earlier calls keep time_r -1
//   (time stamps aside), where one call would show their times.
// - The message that triggered recording: the calls before the one that decodes it show their
//   time_r texts counted from 0 (see above), where one call counts them from the trigger.
// - On devices that order the output by time (more than four CPU observation blocks), each call
//   orders its own messages: the output order of messages of the two streams near a seam, and
//   the ticks text (the time since the previous output message), depend on the cut. On those
//   devices (the six-block generation-3 devices) a TSA time stamp in mid-trace restarts its
//   stream's times at 0: one call sorts the messages after it before the earlier messages of
//   larger times, a recording sorts them only among the messages of the call that holds them,
//   so the output order can differ from one call far from any seam.
// - Time-stamp windows (ZCTRL_TIME_R_AND_TICKS): the records before the first time stamp of a
//   channel, at the stream's start and after a gap, are looked for within 40 records and within
//   the call's buffer. Where one stream starts after the other's first time stamp, the other
//   stream's records in that window keep their (known) times and are shown.
// - A fatal error in one QBRX stream stops the decoding of both streams for the rest of that call
//   (the call returns the fatal text); every later buffer of the recording stops at the first run
//   of that stream again. How much of the other stream decodes before the stop depends on the
//   cut.
ZEPT_API zeptl_return_et zeptdl_decode(const unsigned char* trace_data, unsigned int trace_size_kb,
                                       zctrl_trace_data_format_et tdf, zeptdl_decoding_mode_et dm);

// Removes every message; the next continuous decoding starts afresh. The error counters stay.
// Clears the last-error text.
ZEPT_API void zeptdl_clear(void);

// ----- messages -----------------------------------------------------------------------------

// The message queries below clear the last-error text (a null pointer given to one sets it): read
// the reason of a failed load or decoding with zeptdl_get_error before calling them.

// Number of decoded messages. Clears the last-error text.
ZEPT_API int zeptdl_get_num_msg(void);

// Fills msg with message mi. Returns mi, or -1 (msg zero with index 0xFFFFFFFF) when there is no
// such message or msg is null. Clears the last-error text.
ZEPT_API int zeptdl_get_msg(int mi, zeptdl_msg_st* msg);

// Fills msg with the nearest message after (before) msg_ref->index with msg_ref's observation
// point and message type (each ignored when 0). Returns its index, or -1 when there is none or a
// pointer is null. msg_ref and msg may be the same record. Clears the last-error text.
ZEPT_API int zeptdl_get_next_msg(const zeptdl_msg_st* msg_ref, zeptdl_msg_st* msg);
ZEPT_API int zeptdl_get_previous_msg(const zeptdl_msg_st* msg_ref, zeptdl_msg_st* msg);

// The error counters of the last decoding (sum_of_all recomputed); library-owned. Clears the
// last-error text.
ZEPT_API const zeptdl_error_counter_st* zeptdl_get_error_counter(void);

// The trace markers of the last decoding; library-owned. Clears the last-error text.
ZEPT_API const zeptdl_trace_marker_st* zeptdl_get_trace_marker(void);

// ----- program image and instructions -------------------------------------------------------

// Loads an ELF file of the traced program, in place of the loaded ones (add_file 0) or in addition
// (at most 16); a file that loads replaces the symbols of a trace file in either case. Messages
// decoded before are post-processed again with the code and symbols now loaded and with the
// configuration they were decoded with (also when another one was applied since, which applies
// from the next decoding). After a successful load the call answers by the error counters as the
// re-run request does: ZEPTL_RET_TRACE_DECODING_ERRORS when they show errors other than wced,
// those of that post-processing or, when no message is held (after zeptdl_clear, or a continuous
// buffer that gave none), those the last decoding left.
//
// A file that is not loaded gives ZEPTL_RET_ERROR_ELF_FILE with the reason: it cannot be found,
// opened or read, is no 32-bit little-endian ELF file or is malformed, "Failed to allocate memory"
// when the memory for it runs out, or "Cannot load more than 16 ELF files" for a file added to 16.
// Such a call changes nothing, with add_file 0 as with 1: the ELF files loaded before, or the
// symbols of a trace file, stay, and so do the messages with their texts.
ZEPT_API zeptl_return_et zeptdl_elf_file_load(const char* elf_file_name, unsigned int add_file);

// Unloads every ELF file and the symbols of a trace file. Clears the last-error text.
ZEPT_API void zeptdl_elf_file_unload_all(void);

// Installs the caller's device callbacks (kept by pointer until the next configuration or
// trace-file load) and the code-source mode; a null record removes the callbacks and the device
// becomes 0. The result carries no information. Leaves the last-error text alone.
ZEPT_API unsigned int zeptdl_set_device_callback(zctrl_rcfd_et mode,
                                                 const zeptdl_device_callback_st* callbacks);

// The code (data) symbol at addr as seen by the core of opoint_ptu: its name to *symbol (when
// symbol is not null; null when none), its start and size. Returns 1 when found, else 0 (also,
// writing nothing, when start_addr or size is null). Leaves the last-error text alone.
ZEPT_API unsigned int zeptdl_get_code_symbol(unsigned char opoint_ptu, unsigned int addr,
                                             const char** symbol, unsigned int* start_addr,
                                             unsigned int* size);
ZEPT_API unsigned int zeptdl_get_data_symbol(unsigned char opoint_ptu, unsigned int addr,
                                             const char** symbol, unsigned int* start_addr,
                                             unsigned int* size);

// The address range of a code (data) symbol by name: its start and its last address minus its
// start. Returns 1 when found, else 0 (the outputs given are 0; also for a null name or output).
// Leaves the last-error text alone.
ZEPT_API unsigned int zeptdl_get_code_symbol_addr(unsigned char opoint_ptu, const char* symbol,
                                                  unsigned int* start_addr,
                                                  unsigned int* last_offset);
ZEPT_API unsigned int zeptdl_get_data_symbol_addr(unsigned char opoint_ptu, const char* symbol,
                                                  unsigned int* start_addr,
                                                  unsigned int* last_offset);

// The instruction at addr of the core of opoint_ptu (192..207): its word, size (2 or 4) and
// disassembly (when instr_str is not null; valid until the next instruction query).
ZEPT_API zeptl_return_et zeptdl_get_instr(unsigned char opoint_ptu, unsigned int addr,
                                          unsigned int* instr, unsigned int* instr_size,
                                          const char** instr_str);

// The flow kind of an instruction word, with its branch offset (or absolute target) and whether
// that is absolute. ZEPTDL_FIT_UNKNOWN, writing nothing, when offset or absolute is null. Leaves
// the last-error text alone.
ZEPT_API zeptdl_flow_instr_type_et zeptdl_get_instr_type(unsigned int instr, int* offset,
                                                         unsigned int* absolute);

// Renders message msg (a record from zeptdl_get_msg, _next_msg or _previous_msg) as texts into
// msg_str: every field is written, the fields mso does not select are the empty text. For a
// program-trace message under ZEPTDL_MSO_COMMENT, line is the listing line to give (0 first, which
// also builds the listing; the other lines come from the listing built last), or with
// ZEPTDL_MSO_COMMENT_MULTILINE the largest number of lines wanted (0: 1843; else 2 to 1843), all
// lines separated by "\n". Returns the number of comment lines (at least 1): the listing's line
// count for line 0 or the multi-line form, else 1; 0 when msg or msg_str is null (nothing is
// written then). The texts stay valid until the next call. Leaves the last-error text alone.
ZEPT_API unsigned int zeptdl_get_msg_str(const zeptdl_msg_st* msg, zeptdl_msg_str_option_et mso,
                                         unsigned int line, zeptdl_msg_str_st* msg_str);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif  // ZEPT_DECODER_H
