// Recording control: starting a recording (checks, trace-file header, configuration write,
// continuous start), following it, stopping it, reading one-shot trace out of the device and
// writing the .zept trace file.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "config_model/config_object/zept_file_lines.h"
#include "config_model/config_object/zeptc_format.h"
#include "config_model/refusal_texts.h"
#include "recorder_state.h"
#include "trace_module_registers.h"
#include "recorder_texts.h"
#include "trace_decoding/qbrx_container.h"
#include "trace_file_cut.h"

namespace zept::recorder {

namespace {

constexpr uint32_t used_wrongly = ZEPTL_RET_FUNCTION_USED_WRONGLY;
constexpr uint32_t ret_failed = ZEPTL_RET_FUNCTION_FAILED;
constexpr uint32_t ret_param = ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED;
constexpr uint32_t ret_trace_file = ZEPTL_RET_ERROR_TRACE_FILE;
constexpr uint32_t ret_unknown = ZEPTL_RET_UNKNOWN_ERROR;

constexpr const char* text_write_file = "Could not write trace file";
constexpr const char* text_unknown_internal = "Unknown internal error";
constexpr const char* text_nothing_recorded = "No trace data recorded";

// Largest temporary read-out buffer.
constexpr uint64_t max_readout_bytes = 64u << 20;
constexpr const char* text_no_readout_buffer = "Could not allocate the read-out buffer";
constexpr const char* text_not_stopped = "Trace module did not stop, no trace read out";
constexpr const char* text_no_cont_trace =
    "No continuous trace set up at the connect, connect the device again";

int64_t monotonic_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Bytes of the buffer that reads a one-shot recording out into its trace file: the configured
// size, at most max_readout_bytes.
uint32_t readout_capacity(const RecorderState& r) {
    return static_cast<uint32_t>(
        std::min<uint64_t>(uint64_t{r.recording_config.setup.size_kb} * 1024, max_readout_bytes));
}

uint32_t fail(RecorderState& r, uint32_t code, const char* text) {
    r.error.set(text);
    return code;
}

bool continuous_mode(uint32_t mode) {
    return mode == trace_mode_fifo_gaps || mode == trace_mode_fifo_suspend;
}

DeviceConnection* connected_device(RecorderState& r) {
    return r.connection != nullptr && r.connection->connected() ? r.connection.get() : nullptr;
}

bool cont_running(const RecorderState& r) {
    return r.cont_trace != nullptr && r.cont_trace->running();
}

// Writes the configuration's registers in lists of at most 1024, leaving out the last `skip`.
uint32_t write_registers(DeviceConnection& c, zeptl_zeptc_st& config, uint32_t skip) {
    const uint32_t n = config.num_reg > skip ? config.num_reg - skip : 0;
    for (uint32_t at = 0; at < n;) {
        const uint16_t count = static_cast<uint16_t>(std::min<uint32_t>(n - at, max_list_elements));
        uint16_t done = 0;
        const uint32_t rc =
            c.write_list(&config.reg_data[at], &config.reg_data[config.vsi + at], count, &done);
        if (rc != 0) return rc;
        at += count;
    }
    return 0;
}

// The header and configuration section of the trace file: the configuration's registers without
// names, no clock, the start time. The device is named in its emulation-device form only for a
// configuration of the generation-1 full module. False when a write or the flush failed.
bool write_trace_file_header(RecorderState& r) {
    std::FILE* f = r.trace_file;
    const zeptl_zeptc_st& config = *r.recording_config.config;
    ZeptHeaderFields fields;
    fields.tool = r.tool_text;
    fields.recording_time = r.start_time;
    fields.ed_form = config.zept_device == zept_device_k1g_full ? 1 : 0;
    bool ok = write_zept_header(f, config, fields);
    ok = std::fflush(f) == 0 && ok;
    return ok && std::ferror(f) == 0;
}

// Ends a start that failed on a device access, a write of its trace file or its recording thread:
// nothing runs, the trace file and the thread's handle are closed. (A start refused before it
// touches anything keeps the trace file for the start the caller retries.)
uint32_t roll_back(RecorderState& r, uint32_t code, const char* text) {
    if (r.cont_trace != nullptr) r.cont_trace->abandon();
    close_trace_file(r);
    r.recording = 0;
    r.stopped = 1;
    r.error.set(text);
    return code;
}

// Ends a start that failed once its configuration went (in part) into the device: rolled back as
// any failed start, and the clean-up record written, so that the device is left as before the
// start and a retried start finds its trace module free. The start's failure is the result,
// whatever the clean-up write returns; a connection the access server dropped gets no write.
uint32_t roll_back_configured(RecorderState& r, DeviceConnection& c, uint32_t code,
                              const char* text) {
    roll_back(r, code, text);
    if (c.connected() && r.recording_config.cleanup != nullptr)
        write_registers(c, *r.recording_config.cleanup, 0);
    return code;
}

// Ends a start that an exception broke off (memory ran out) as a start that failed at the same
// step: rolled back, and once its configuration was being written into the device, the clean-up
// record written too, as far as it can be. The exception stays the start's failure.
void roll_back_broken_off(RecorderState& r, DeviceConnection& c, bool configuring) {
    try {
        if (configuring) {
            roll_back_configured(r, c, ret_unknown, nullptr);
        } else {
            roll_back(r, ret_unknown, nullptr);
        }
    } catch (...) {
        // A clean-up write that cannot be made either leaves the device as a failed one does.
    }
}

// What a read-out and the state query around it need of the connected device, taken before their
// first access: a failed access may close the connection, and its device with it.
struct RecordedDevice {
    uint32_t base;        // trace-module base
    bool k3g;             // generation 3: trace buffer or trace to RAM, both modules
    bool full_module;     // generations 1 and 2: the full module, whose trace lies in the EMEM
    const char* keyword;  // keyword of the trace file's data section, by the module's data format
};

RecordedDevice recorded_device(const DeviceConnection& c) {
    const DeviceDescriptor& d = *c.descriptor();
    const TraceModuleProfile& module = trace_module_profile(c.kind());
    return {d.zept_base, d.generation == 3, is_emem_full_module(module),
            data_section_keyword(module.trace_data_format)};
}

// Whether a circular recording into system RAM starts its first block afresh: the start clears
// that block's frame tags, which every block the device writes carries (see
// clear_first_block_tags).
bool circular_ram_recording(const TraceSetup& s) {
    return s.buffer_kind == buffer_kind_k3g_ram && s.trace_mode == trace_mode_circular;
}

// A circular recording into system RAM whose first block lacks the start marks: the device went
// round, or it never wrote that block, which then still holds the frame tags the start cleared
// (all 16 bytes zero) while the write pointer reads the start. `tags_head` is the first word of
// the tags, read already. Sets `unwritten`; returns the code of a failed read.
uint32_t first_block_unwritten(RecorderState& r, DeviceConnection& c, uint32_t base,
                               uint32_t tags_head, bool* unwritten) {
    const TraceSetup& s = r.recording_config.setup;
    *unwritten = false;
    if (tags_head != 0) return 0;
    uint8_t rest[qbrx_tags_size - 4] = {};
    uint32_t done = 0;
    uint32_t rc =
        c.read_block(s.trace_ram_address + qbrx_tags_offset + 4, rest, sizeof rest, &done);
    if (rc != 0) return fail(r, rc, c.error_text());
    if (done < sizeof rest) return fail(r, ret_failed, text_data_access_failed);
    if (std::any_of(std::begin(rest), std::end(rest), [](uint8_t b) { return b != 0; })) return 0;
    uint32_t pointer = 0;
    rc = c.read(base + k3g_regs::trif_tmedest.offset, &pointer);
    if (rc != 0) return fail(r, rc, c.error_text());
    *unwritten = pointer == s.trace_ram_address;
    return 0;
}

uint32_t trace_size_ram(RecorderState& r, DeviceConnection& c, uint32_t base, uint32_t* kb) {
    const TraceSetup& s = r.recording_config.setup;
    if (s.trace_mode == trace_mode_circular) {
        uint32_t first = 0, marker = 0;
        uint32_t rc = c.read(s.trace_ram_address, &first);
        if (rc == 0) rc = c.read(s.trace_ram_address + qbrx_tags_offset, &marker);
        if (rc != 0) return fail(r, rc, c.error_text());
        if ((first & 0xFFFF) != 226 || ((marker >> 2) & 3) != 2) {
            bool unwritten = false;
            rc = first_block_unwritten(r, c, base, marker, &unwritten);
            if (rc != 0) return rc;
            *kb = unwritten ? 0 : s.size_kb;
            return 0;
        }
    }
    uint32_t pointer = 0;
    const uint32_t rc = c.read(base + k3g_regs::trif_tmedest.offset, &pointer);
    if (rc != 0) return fail(r, rc, c.error_text());
    if (pointer < s.trace_ram_address ||
        uint64_t{pointer} > uint64_t{s.trace_ram_address} + 0x1000000) {
        return fail(r, ret_unknown, "Trace to RAM is out of range");
    }
    *kb = (pointer - s.trace_ram_address + 1023) / 1024;
    if (*kb == 0 && s.trace_mode == trace_mode_circular && s.size_kb > 1) {
        // A pointer back at the start behind the marks is also a buffer written exactly once
        // round: then its last block follows the first in the blocks' sequence numbers, and the
        // whole buffer is trace.
        uint32_t first_seq = 0, last_seq = 0;
        uint32_t read = c.read(s.trace_ram_address + qbrx_sequence_offset, &first_seq);
        if (read == 0)
            read = c.read(
                s.trace_ram_address + (s.size_kb - 1) * qbrx_block_size + qbrx_sequence_offset,
                &last_seq);
        if (read != 0) return fail(r, read, c.error_text());
        if (((first_seq + s.size_kb - 1) & 0xFFFF) == (last_seq & 0xFFFF)) *kb = s.size_kb;
    }
    return 0;
}

uint32_t trace_size_tbuf(RecorderState& r, DeviceConnection& c, uint32_t base, uint32_t* kb) {
    uint32_t fill = 0;
    // The fill is read at TRIF_TBTMESR on purpose (trace_module_registers.h).
    const uint32_t rc = c.read(base + k3g_regs::trif_tbtmesr.offset, &fill);
    if (rc != 0) return fail(r, rc, c.error_text());
    *kb = ((fill & 0xFFFF) * 32 + 1279) / 1024;
    return 0;
}

// A block read of the read-out: `size` bytes at `address` into `data`, the bytes that arrived added
// to r.bytes_read. A reply with fewer bytes than asked is a failure also when the access server
// reports no error: the trace would lack what did not come.
uint32_t read_out_block(RecorderState& r, DeviceConnection& c, uint32_t address, uint8_t* data,
                        uint32_t size) {
    uint32_t done = 0;
    const uint32_t rc = c.read_block(address, data, size, &done);
    r.bytes_read += done;
    if (rc != 0) return fail(r, rc, c.error_text());
    if (done < size) return fail(r, ret_failed, text_data_access_failed);
    return 0;
}

// Reads the trace out of the device into `buffer` (`capacity` bytes); the bytes that arrived go to
// r.bytes_read.
uint32_t read_out_into(RecorderState& r, DeviceConnection& c, const RecordedDevice& device,
                       uint8_t* buffer, uint32_t capacity) {
    const TraceSetup& s = r.recording_config.setup;
    const uint32_t base = device.base;
    uint32_t rc = 0;
    if (device.k3g) {
        if ((rc = c.module_write(base + k12g_regs::zept_fifoctl.offset,
                                 fifo_control_stop_module)) != 0)
            return fail(r, rc, c.error_text());
        uint32_t kb = 0;
        uint32_t address = base + k3g_regs::trif_tfifread.offset;
        uint32_t bytes = 0;
        if (s.buffer_kind == buffer_kind_k3g_ram) {
            if ((rc = trace_size_ram(r, c, base, &kb)) != 0) return rc;
            uint32_t status = 0;
            if ((rc = c.read(base + k3g_regs::trif_tsr.offset, &status)) != 0)
                return fail(r, rc, c.error_text());
            if ((status & (1u << 9)) != 0)
                return fail(r, ret_failed, "SRI error occurred when writing trace data to RAM");
            // A write pointer at the memory's start: the device recorded nothing, as an empty
            // trace buffer reports it.
            if (kb == 0) {
                r.nothing_recorded = true;
                return fail(r, ret_failed, text_nothing_recorded);
            }
            bytes = static_cast<uint32_t>(std::min<uint64_t>(capacity, uint64_t{kb} * 1024));
            if (bytes == 0) return fail(r, ret_unknown, text_unknown_internal);
            address = s.trace_ram_address;
        } else {
            if ((rc = trace_size_tbuf(r, c, base, &kb)) != 0) return rc;
            bytes = static_cast<uint32_t>(
                std::min<uint64_t>(capacity, uint64_t{kb + (kb + 31) / 32} * 1024));
            if (bytes == 0) {
                r.nothing_recorded = true;
                return fail(r, ret_failed, "No trace data available");
            }
        }
        for (uint32_t at = 0; at < bytes; at += 1024) {
            const uint32_t chunk = std::min<uint32_t>(1024, bytes - at);
            rc = read_out_block(r, c, s.buffer_kind == buffer_kind_k3g_ram ? address + at : address,
                                buffer + at, chunk);
            if (rc != 0) return rc;
        }
        if (s.buffer_kind != buffer_kind_k3g_ram && r.bytes_read == 2048) {
            bool empty = true;
            for (int block = 0; block < 2 && empty; ++block) {
                const uint8_t* t = buffer + 1024 * block;
                for (int i = 992; i <= 1006; ++i) empty = empty && t[i] == 0;
                empty = empty && (t[1008] & 0x0F) == 0;
            }
            if (empty) {
                r.nothing_recorded = true;
                return fail(r, ret_failed, text_nothing_recorded);
            }
        }
        return 0;
    }
    const bool full_module = device.full_module;
    if (full_module) {
        const uint32_t ec = s.emem_control_base;
        const uint32_t steps[5][2] = {
            {ec, 0x100}, {ec + 52, 2}, {ec + 52, 6}, {ec + 52, 14}, {ec + 40, s.tile_mask}};
        for (const auto& step : steps) {
            if ((rc = c.write(step[0], step[1])) != 0) return fail(r, rc, c.error_text());
        }
    }
    if (s.size_kb == 0) return fail(r, ret_unknown, text_unknown_internal);
    // Never more than the caller's buffer holds.
    const uint32_t bytes =
        static_cast<uint32_t>(std::min<uint64_t>(capacity, uint64_t{s.size_kb} * 1024));
    uint32_t done = 0;
    rc = c.read_block(s.trace_ram_address + s.offset_kb * 1024, buffer, bytes, &done);
    r.bytes_read = done;
    if (rc != 0 && rc != ret_failed) return fail(r, rc, c.error_text());
    // A result of 16 counts as success only when every byte came: a read-out that ended early
    // keeps what it read and reports the failure with the connection's text, or, when the access
    // server reported no error with its short reply, with "Data access failed".
    const char* early_end = nullptr;
    if (done < bytes) early_end = rc != 0 ? c.error_text() : text_data_access_failed;
    if (full_module && (rc = c.write(s.emem_control_base + 40, 0)) != 0 && early_end == nullptr)
        return fail(r, rc, c.error_text());
    if (early_end != nullptr) return fail(r, ret_failed, early_end);
    return 0;
}

// Writes the data section of a one-shot recording (its keyword line and `bytes` of trace) and
// returns the bytes of trace the file holds then. A failed write is noted in `ok`, and the file is
// cut back to the whole blocks of trace it holds.
uint64_t write_data_section(std::FILE* f, const char* keyword, const uint8_t* data, uint32_t bytes,
                            bool* ok) {
    int64_t data_start = -1;
    if (std::fprintf(f, "\n%s\n", keyword) >= 0) data_start = std::ftell(f);
    if (data_start >= 0 && std::fwrite(data, 1, bytes, f) == bytes && std::fflush(f) == 0)
        return bytes;
    *ok = false;
    return cut_to_whole_blocks(f, data_start, bytes);
}

uint32_t read_out_trace(RecorderState& r, DeviceConnection& c, const RecordedDevice& device) {
    r.bytes_read = 0;
    r.nothing_recorded = false;
    std::unique_ptr<uint8_t[]> temporary;
    uint8_t* buffer = r.data_buffer;
    uint32_t capacity = r.buffer_bytes;
    if (r.trace_file != nullptr) {
        capacity = readout_capacity(r);
        buffer = r.readout_buffer;
        if (buffer == nullptr) {
            temporary.reset(new (std::nothrow) uint8_t[capacity == 0 ? 1 : capacity]);
            buffer = temporary.get();
        }
        if (buffer == nullptr) {
            close_trace_file(r);
            r.data_buffer = nullptr;
            r.buffer_bytes = 0;
            return fail(r, ret_failed, text_no_readout_buffer);
        }
    }
    uint32_t rc = buffer != nullptr ? read_out_into(r, c, device, buffer, capacity) : 0;
    // The trace is kept in whole blocks: a read-out that ended inside a block (a short reply) keeps
    // the blocks before it, in the buffer's size and in the file alike.
    r.bytes_read -= static_cast<uint32_t>(r.bytes_read % trace_file_block);
    r.trace_state.trace_size_kb = static_cast<uint32_t>(r.bytes_read / trace_file_block);
    if (r.trace_file != nullptr) {
        // A read-out that failed on the way keeps what it read: the file gets the bytes read, and
        // the failure is the result. Blocks that only showed that nothing was recorded stay out.
        // The size reported is what the file holds.
        bool ok = true;
        uint64_t held = 0;
        if (rc == 0 || (r.bytes_read != 0 && !r.nothing_recorded)) {
            held = write_data_section(r.trace_file, device.keyword, buffer, r.bytes_read, &ok);
        }
        r.trace_state.trace_size_kb = static_cast<uint32_t>((held + 1023) / 1024);
        ok = close_trace_file(r) && ok;
        if (!ok) {
            r.file_failed = true;
            if (rc == 0) rc = fail(r, ret_trace_file, text_write_file);
        }
    }
    r.data_buffer = nullptr;
    r.buffer_bytes = 0;
    if (rc == 0) r.error.clear();
    return rc;
}

// A one-shot state query that failed. A failure that leaves the device connected and the recording
// in it keeps the recording and its trace file as they are: a later query, or the stop, reads it
// out. A failure that closed the connection or came with a power-on reset of the device ends the
// recording, whose trace is gone, and closes the file; this call reports the loss.
uint32_t query_failed(RecorderState& r, DeviceConnection& c, uint32_t rc,
                      const char* text = nullptr) {
    if (text == nullptr) text = c.error_text();
    if (!c.connected() || rc == 1 || rc == 17) {
        r.recording = 0;
        close_trace_file(r);
    }
    return fail(r, rc, text);
}

// Whether the configuration is of the halt-after-reset variant: written while the device is
// halted after a reset, its last register write starts CPU 0.
bool halt_after_reset(const TraceConfig& tc) { return tc.config->crsv == ZEPTL_CRSV_HAR; }

// Refuses a start on a device without a trace module, without a configuration, or while the
// last recording was not stopped.
uint32_t check_ready_to_start(RecorderState& r, DeviceConnection& c) {
    if (c.descriptor()->zept_version == 0) return fail(r, ret_failed, text_no_trace_hw);
    if (!r.trace_config.valid || r.trace_config.config == nullptr)
        return fail(r, used_wrongly, "Set zeptconfig first");
    if (r.stopped == 0) {
        return fail(r, used_wrongly,
                    "Call zeptrl_stop_recording() before calling zeptrl_start_recording again");
    }
    return 0;
}

// Refuses a configuration of the halt-after-reset variant while the device is not halted.
uint32_t check_halt_after_reset_state(RecorderState& r, DeviceConnection& c) {
    if (halt_after_reset(r.trace_config) && !c.is_halted()) {
        return fail(
            r, used_wrongly,
            "zeptconfig variant is ZEPTL_CRSV_HAR but device is not in Halt After Reset (HAR) state");
    }
    return 0;
}

// Refuses a trace module that is configured already (its OCS register reads nonzero). A read
// that made the access server drop the connection fails the start with the connection's text.
uint32_t check_trace_module_unused(RecorderState& r, DeviceConnection& c) {
    uint32_t value = 0;
    if (c.read(c.descriptor()->zept_base + k12g_regs::zept_ocs.offset, &value) == 0 && value != 0) {
        return fail(r, ret_failed,
                    "ZEPT init state is not as expected (OCS register). Possible causes:\n"
                    "1. The last session terminated without calling zeptrl_stop_recording()\n"
                    "This can be resolved by a device reset.\n"
                    "2. Another tool or SW configured ZEPT");
    }
    if (!c.connected()) return roll_back(r, ret_failed, c.error_text());
    return 0;
}

// Generation 3: refuses a production device that allows one trace session per reset once it
// has had one (bits 28 and 29 of the trace status). A dropped connection fails the start with the
// connection's text.
uint32_t check_second_session_allowed(RecorderState& r, DeviceConnection& c) {
    if (c.descriptor()->generation != 3) return 0;
    uint32_t value = 0;
    if (c.read(c.descriptor()->zept_base + k3g_regs::trif_tsr.offset, &value) == 0 &&
        (value & 0x30000000u) == 0x30000000u) {
        return fail(r, ret_failed,
                    "The device is a PD which supports only one trace session after reset.\n"
                    "Please apply a reset, before starting a new trace");
    }
    if (!c.connected()) return roll_back(r, ret_failed, c.error_text());
    return 0;
}

// Refuses what the trace mode does not allow: a continuous recording on a mini module or while
// one runs; stop limits of size or gaps, or no place for the trace, in a one-shot mode.
uint32_t check_mode_and_limits(RecorderState& r, DeviceConnection& c,
                               const zeptrl_trace_state_st& limits) {
    if (continuous_mode(r.trace_config.setup.trace_mode)) {
        if (record_module_profile(*c.descriptor()).mini) {
            return fail(r, ret_param, "Continuous recording not supported for miniZEPT");
        }
        if (cont_running(r)) return fail(r, used_wrongly, "Recording already started");
        // Without the device's continuous-trace object there is no recording thread: the start is
        // refused before anything is written.
        if (r.cont_trace == nullptr) return fail(r, ret_failed, text_no_cont_trace);
        // A recording is never a drain of memory the trace module does not write: a FIFO
        // elsewhere than the recording thread drains is refused before anything is written, and
        // the start leaves nothing behind.
        const TraceSetup& s = r.trace_config.setup;
        const char* text = r.cont_trace->fifo_refusal(s.fifo_bottom, s.fifo_top);
        if (text != nullptr) return roll_back(r, ret_param, text);
        return 0;
    }
    if (limits.trace_size_kb != 0) {
        return fail(r, used_wrongly,
                    "trace_state_stop_at.trace_size_kb must be 0 if trace mode is not continuous");
    }
    if (limits.num_trace_gaps != 0) {
        return fail(r, used_wrongly,
                    "trace_state_stop_at.num_trace_gaps must be 0 if trace mode is not continuous");
    }
    // A one-shot recording has to go somewhere.
    if (r.data_buffer == nullptr && r.trace_file == nullptr) {
        return fail(r, used_wrongly,
                    "Call zeptrl_set_trace_buf() or zeptrl_open_trace_file() first");
    }
    return 0;
}

// Halt-after-reset variant: refuses a configuration whose last register write does not start
// CPU 0.
uint32_t check_cpu0_start_write(RecorderState& r, DeviceConnection& c) {
    if (!halt_after_reset(r.trace_config)) return 0;
    const zeptl_zeptc_st& config = *r.trace_config.config;
    const uint32_t cpu0_start = device_profile(*c.descriptor(), c.get_jtag_id()).cpu0_start_address;
    if (config.num_reg == 0 || config.reg_data[config.num_reg - 1] != cpu0_start) {
        return fail(r, ret_failed,
                    "Reset requested but last write in ZEPT config does not start CPU0");
    }
    return 0;
}

// Every refusal passed: the new recording's configuration, state and limits. The recording keeps
// the configuration set now until its stop. A one-shot recording stops a continuous one that ran
// before, whose final state goes into the trace state.
void begin_recording_state(RecorderState& r, const zeptrl_trace_state_st& limits) {
    r.recording_config = r.trace_config;
    r.started_since_connect = true;
    r.trace_state = {};
    r.bytes_read = 0;
    r.stop_at = limits;
    if (!continuous_mode(r.recording_config.setup.trace_mode) && r.cont_trace != nullptr)
        r.cont_trace->stop(&r.trace_state);
}

// Generation 2: writes 0 into the emulation memory's clock control and reads it back; when the
// write did not hold, writes it again with the debug control register (CBS_OCNTRL) at 0xC0, then
// sets that register to 0x40.
uint32_t enable_emem_k2g(RecorderState& r, DeviceConnection& c) {
    const TraceModuleProfile& chip = device_profile(*c.descriptor(), c.get_jtag_id());
    if (!chip.emem_clock_enable) return 0;
    const uint32_t emem_clock_control = chip.emem_control_base;
    constexpr uint32_t debug_control = 0xF000047C;
    uint32_t value = 0;
    uint32_t rc = c.write(emem_clock_control, 0);
    if (rc == 0) rc = c.read(emem_clock_control, &value);
    if (rc == 0 && value != 0) {
        rc = c.write(debug_control, 0xC0);
        if (rc == 0) rc = c.write(emem_clock_control, 0);
        if (rc == 0) rc = c.write(debug_control, 0x40);
    }
    // Like every device access of the start, a failure here fails the start with 16 and the
    // connection's text, also when the access server dropped the connection with it.
    if (rc != 0) return roll_back(r, ret_failed, c.error_text());
    return 0;
}

// With a trace file open: the start time and the file's header; a failed write rolls the start
// back.
uint32_t write_header_of_open_trace_file(RecorderState& r) {
    if (r.trace_file == nullptr) return 0;
    r.start_time = static_cast<int64_t>(std::time(nullptr));
    if (!write_trace_file_header(r)) return roll_back(r, ret_trace_file, text_write_file);
    return 0;
}

// A circular recording into system RAM: clears the frame tags of the buffer's first block before
// the configuration starts the module. Every block the device writes carries its frame tags, so a
// first block whose tags still read as cleared at the read-out was never written in this recording,
// whatever the memory held before (the trace of a recording before included). A failed write fails
// the start with the connection's text.
uint32_t clear_first_block_tags(RecorderState& r, DeviceConnection& c) {
    const TraceSetup& s = r.recording_config.setup;
    if (!circular_ram_recording(s)) return 0;
    uint8_t cleared[qbrx_tags_size] = {};
    uint32_t done = 0;
    const uint32_t rc =
        c.write_block(s.trace_ram_address + qbrx_tags_offset, cleared, sizeof cleared, &done);
    if (rc != 0) return roll_back(r, ret_failed, c.error_text());
    if (done < sizeof cleared) return roll_back(r, ret_failed, text_data_access_failed);
    return 0;
}

// Continuous modes: prepares the recording thread with the connection's handle, the trace-file
// slot, the mode and the limits; a refusal rolls the start back with the thread's text.
uint32_t prepare_continuous_trace(RecorderState& r, DeviceConnection& c) {
    const uint32_t mode = r.recording_config.setup.trace_mode;
    if (!continuous_mode(mode)) return 0;
    const char* text = nullptr;
    const uint32_t rc = r.cont_trace->prepare(c.handle(), &r.trace_file, mode, &r.stop_at, &text);
    if (rc != 0) return roll_back(r, rc, text);
    return 0;
}

// Writes the configuration's registers (for the halt-after-reset variant all but the last), starts
// the recording thread of a continuous mode, and then writes the last register, which starts
// CPU 0, for that variant. A failed configuration write fails the start with the connection's
// text, whatever the connection's own code; failed first accesses of the recording thread with the
// thread's text. Every failure rolls the start back and writes the clean-up record.
uint32_t write_configuration_and_start(RecorderState& r, DeviceConnection& c) {
    zeptl_zeptc_st& config = *r.recording_config.config;
    const bool har = halt_after_reset(r.recording_config);
    uint32_t rc = write_registers(c, config, har ? 1 : 0);
    if (rc != 0) return roll_back_configured(r, c, ret_failed, c.error_text());
    if (continuous_mode(r.recording_config.setup.trace_mode)) {
        // A start fails with 16: the thread's code (0x100, 0x300 or a power-on reset) would speak
        // of the connection, whose own handle is still open; its text says what happened.
        rc = r.cont_trace->start();
        if (rc != 0) {
            return roll_back_configured(r, c, ret_failed,
                                        r.cont_trace->error_text(static_cast<int32_t>(rc)));
        }
    }
    if (har) {
        rc = c.write(config.reg_data[config.num_reg - 1],
                     config.reg_data[config.vsi + config.num_reg - 1]);
        if (rc != 0) return roll_back_configured(r, c, ret_failed, c.error_text());
    }
    return 0;
}

// Ends a one-shot recording whose trace stays in the device, unread: its trace file (when one is
// open) is closed with no data section, as the file of a recording that found nothing to read out,
// so that loading it reports that it holds no trace. False when the close of the file failed.
bool end_unread_recording(RecorderState& r) {
    const bool ok = close_trace_file(r);
    r.recording = 0;
    return ok;
}

}  // namespace

bool close_trace_file(RecorderState& r) {
    if (r.trace_file == nullptr) return true;
    const bool ok = std::fclose(r.trace_file) == 0;
    r.trace_file = nullptr;
    return ok;
}

void end_abandoned_recording(RecorderState& r) {
    if (r.stopped != 0 || continuous_mode(r.recording_config.setup.trace_mode)) return;
    end_unread_recording(r);
    r.stopped = 1;
}

void end_recording_without_device(RecorderState& r) {
    if (r.stopped != 0 || r.cont_trace == nullptr ||
        !continuous_mode(r.recording_config.setup.trace_mode))
        return;
    r.cont_trace->stop(&r.trace_state);
    r.recording = 0;
    r.stopped = 1;
    r.ended_cont_trace = std::move(r.cont_trace);
    r.ended_identity = r.connected_identity;
}

uint32_t finish_ended_recording(RecorderState& r, DeviceConnection& c) {
    if (r.ended_cont_trace == nullptr) return 0;
    if (r.cont_trace != nullptr) r.cont_trace->take_unread_trace(*r.ended_cont_trace);
    r.ended_cont_trace.reset();
    // The clean-up goes only into the device the recording ran on, never into another one.
    if (!(c.identity() == r.ended_identity) || r.recording_config.cleanup == nullptr) return 0;
    const uint32_t rc = write_registers(c, *r.recording_config.cleanup, 0);
    if (rc != 0) r.error.set(c.error_text());
    return rc;
}

void disconnect_device() {
    RecorderState& r = recorder();
    if (connected_device(r) != nullptr) end_abandoned_recording(r);
    // A trace file opened for a recording that was never started (or refused) is closed, as the
    // stop of a recording closes its file; a recording not stopped keeps its own.
    if (r.stopped != 0) close_trace_file(r);
    if (r.connection != nullptr) r.connection->disconnect();
}

uint32_t set_trace_buf(uint8_t* buffer, uint32_t max_kb) {
    RecorderState& r = recorder();
    if (r.trace_file != nullptr) return fail(r, used_wrongly, "Open trace file exists");
    const uint64_t bytes = uint64_t{max_kb} * 1024;
    if (bytes < 4096) return fail(r, ret_param, "Minimum buffer size is 4 kByte");
    if (bytes % 4096 != 0)
        return fail(r, ret_param, "Buffer size must be a multiple of 4 kByte ZEPT paragraphs");
    if (buffer == nullptr) return fail(r, ret_param, text_null_pointer);
    r.data_buffer = buffer;
    r.buffer_bytes = static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFC00u));
    r.error.clear();
    return 0;
}

uint32_t open_trace_file(const char* name) {
    RecorderState& r = recorder();
    if (name == nullptr) return fail(r, ret_param, text_null_pointer);
    if (cont_running(r)) return fail(r, used_wrongly, "Recording already started");
    // The trace file of a started recording stays its own until the stop, also when the recording
    // ended by itself: a file opened before the stop would be closed by it, empty.
    if (connected_device(r) != nullptr && r.stopped == 0) {
        return fail(r, used_wrongly,
                    "Call zeptrl_stop_recording() before calling zeptrl_open_trace_file()");
    }
    // A continuous recording that ended by itself after its device was disconnected still has its
    // thread, whose join closes the file slot: joined here, it closes its own file, not this one.
    if (r.cont_trace != nullptr) r.cont_trace->stop(&r.trace_state);
    if (connected_device(r) == nullptr) end_abandoned_recording(r);
    close_trace_file(r);
    errno = 0;
    r.trace_file = std::fopen(name, "wb");
    if (r.trace_file == nullptr) {
        // An open that ran out of memory is answered as every call that does.
        if (errno == ENOMEM) return fail(r, ret_unknown, text_out_of_memory);
        return fail(r, ret_trace_file, "Could not open trace file");
    }
    r.error.clear();
    return 0;
}

uint32_t start_recording(const zeptrl_trace_state_st* stop_at) {
    RecorderState& r = recorder();
    // The new limits; the state of the recording that runs (or ran last) is left alone until
    // every refusal has been passed.
    const zeptrl_trace_state_st limits = stop_at != nullptr ? *stop_at : zeptrl_trace_state_st{};
    DeviceConnection* cp = connected_device(r);
    if (cp == nullptr) return fail(r, used_wrongly, text_no_device);
    DeviceConnection& c = *cp;
    uint32_t rc = check_ready_to_start(r, c);
    if (rc == 0) rc = check_halt_after_reset_state(r, c);
    if (rc == 0) rc = check_trace_module_unused(r, c);
    if (rc == 0) rc = check_second_session_allowed(r, c);
    if (rc == 0) rc = check_mode_and_limits(r, c, limits);
    if (rc == 0) rc = check_cpu0_start_write(r, c);
    if (rc != 0) return rc;
    // A start that fails leaves the FIFO to the recording started before it.
    const TraceConfig previous_config = r.recording_config;
    const bool previous_started = r.started_since_connect;
    const auto restore = [&] {
        r.recording_config = previous_config;
        r.started_since_connect = previous_started;
    };
    bool configuring = false;
    try {
        begin_recording_state(r, limits);
        rc = enable_emem_k2g(r, c);
        if (rc == 0) {
            r.file_failed = false;
            rc = write_header_of_open_trace_file(r);
        }
        if (rc == 0) rc = prepare_continuous_trace(r, c);
        if (rc == 0) rc = clear_first_block_tags(r, c);
        if (rc == 0) {
            configuring = true;
            rc = write_configuration_and_start(r, c);
        }
    } catch (...) {
        // Whatever broke the start off, it ends as every failed start does: nothing runs, and its
        // trace file is closed, so that a retried start writes no second header into it.
        roll_back_broken_off(r, c, configuring);
        restore();
        throw;
    }
    if (rc != 0) {
        restore();
        return rc;
    }
    // The FIFO is this recording's now.
    r.ended_cont_trace.reset();
    r.recording = 1;
    r.stopped = 0;
    r.start_ns = monotonic_ns();
    r.error.clear();
    return 0;
}

uint32_t get_recstate(uint32_t* state, zeptrl_trace_state_st* out, bool final) {
    RecorderState& r = recorder();
    *state = ZEPTRL_RECSTATE_UNKNOWN;
    // While a continuous recording runs the file is its thread's.
    const auto close_file = [&r] {
        if (!cont_running(r)) close_trace_file(r);
    };
    DeviceConnection* cp = connected_device(r);
    if (cp == nullptr) {
        r.trace_state = {};
        *out = {};
        end_abandoned_recording(r);
        close_file();
        return fail(r, used_wrongly, text_no_device);
    }
    DeviceConnection& c = *cp;
    const RecordedDevice device = recorded_device(c);
    *out = r.trace_state;
    if (r.recording == 0) {
        *state = ZEPTRL_RECSTATE_IDLE;
        close_file();
        r.error.clear();
        return 0;
    }
    r.trace_state.recording_time_ms =
        static_cast<uint32_t>((monotonic_ns() - r.start_ns) / 1000000);
    if (continuous_mode(r.recording_config.setup.trace_mode) && r.cont_trace != nullptr) {
        const int32_t error = r.cont_trace->get_state(state, &r.trace_state);
        *out = r.trace_state;
        if (*state != ZEPTRL_RECSTATE_IDLE && error == 0) {
            // A failed write of the trace file is reported while the recording goes on.
            if (r.cont_trace->file_failed()) return fail(r, ret_trace_file, text_write_file);
            r.error.clear();
            return 0;
        }
        // The recording ended by itself: its thread is joined and the file closed. This call
        // reports the end with the code of what ended it; later ones find no recording.
        r.cont_trace->stop(&r.trace_state);
        *out = r.trace_state;
        *state = ZEPTRL_RECSTATE_IDLE;
        r.recording = 0;
        uint32_t module_state = 0;
        const uint32_t rc = c.read_trace_module_state(&module_state);
        if (error != 0)
            return fail(r, CZeptrlContTrace::result_code(error),
                        CZeptrlContTrace::error_text(error));
        if (r.cont_trace->file_failed()) return fail(r, ret_trace_file, text_write_file);
        r.error.set(rc != 0 ? c.error_text() : nullptr);
        return rc;
    }
    const uint32_t base = device.base;
    uint32_t rc = 0;
    if (final || (r.stop_at.recording_time_ms != 0 &&
                  r.trace_state.recording_time_ms >= r.stop_at.recording_time_ms)) {
        rc = c.module_write(base + k12g_regs::zept_fifoctl.offset, fifo_control_stop_module);
    }
    if (rc == 0) rc = c.read_trace_module_state(state);
    if (rc != 0) return query_failed(r, c, rc);
    const TraceSetup& s = r.recording_config.setup;
    if ((*state == ZEPTRL_RECSTATE_PRE_TRIG || *state == ZEPTRL_RECSTATE_POST_TRIG) &&
        s.trace_mode == trace_mode_stop_full) {
        uint32_t kb = r.trace_state.trace_size_kb;
        if (device.k3g) {
            rc = s.buffer_kind == buffer_kind_k3g_ram ? trace_size_ram(r, c, base, &kb)
                                                      : trace_size_tbuf(r, c, base, &kb);
        } else {
            uint32_t now = 0;
            rc = c.read(base + k12g_regs::zept_fifonow.offset, &now);
            if (rc != 0) {
                r.error.set(c.error_text());
            } else if (now >= s.fifo_bottom) {
                kb = (now - s.fifo_bottom + 1023) / 1024;
            }
        }
        if (rc != 0) return query_failed(r, c, rc, r.error.text());
        r.trace_state.trace_size_kb = kb;
    }
    if (*state == ZEPTRL_RECSTATE_UNKNOWN) {
        close_trace_file(r);
        *out = r.trace_state;
        return fail(r, ret_unknown, text_unknown_internal);
    }
    if (*state == ZEPTRL_RECSTATE_IDLE) {
        r.recording = 0;
        rc = read_out_trace(r, c, device);
        *out = r.trace_state;
        return rc;
    }
    *out = r.trace_state;
    r.error.clear();
    return 0;
}

uint32_t stop_recording(zeptrl_trace_state_st* out) {
    RecorderState& r = recorder();
    DeviceConnection* cp = connected_device(r);
    if (cp == nullptr) {
        // A continuous recording is stopped even without a device: its thread ends on its own
        // handle.
        if (r.cont_trace != nullptr) r.cont_trace->stop(nullptr);
        end_abandoned_recording(r);
        // What is still open is used by no recording now.
        close_trace_file(r);
        *out = {};
        return fail(r, used_wrongly, text_no_device);
    }
    DeviceConnection& c = *cp;
    if (r.stopped != 0) {
        // No recording uses a trace file now (one opened for a start that was refused, say): it is
        // closed as the stop of a recording closes its file.
        close_trace_file(r);
        *out = r.trace_state;
        r.error.clear();
        return 0;
    }
    const bool one_shot =
        !(continuous_mode(r.recording_config.setup.trace_mode) && r.cont_trace != nullptr);
    // A one-shot recording read out into its trace file needs the read-out buffer. It is taken
    // before the stop changes anything: a stop that cannot have it fails and leaves the recording,
    // its file and the trace module as they were, for a stop retried with memory enough.
    std::unique_ptr<uint8_t[]> readout;
    if (one_shot && r.recording != 0 && r.trace_file != nullptr) {
        const uint32_t capacity = readout_capacity(r);
        readout.reset(new (std::nothrow) uint8_t[capacity == 0 ? 1 : capacity]);
        if (readout == nullptr) return fail(r, ret_failed, text_no_readout_buffer);
    }
    r.readout_buffer = readout.get();
    struct ForgetReadoutBuffer {
        RecorderState& r;
        ~ForgetReadoutBuffer() { r.readout_buffer = nullptr; }
    } forget{r};
    r.stopped = 1;
    // The first failure of the stop is its result; the later steps still run where they can.
    uint32_t result = 0;
    const char* result_text = nullptr;
    const auto note = [&result, &result_text](uint32_t rc, const char* text) {
        if (result == 0 && rc != 0) {
            result = rc;
            result_text = text;
        }
    };
    // Its result counts only when the access server dropped the connection with it.
    const uint32_t enable_rc = c.enable_trace_module();
    if (!c.connected()) note(enable_rc, c.error_text());
    bool file_failed = false;
    if (!one_shot) {
        // A recording that ended by itself was joined by the state query that reported its end, and
        // its final state is the stored one. A failure that ended it, or a failed write of its
        // file, that no query reported with its end yet is reported here.
        const bool unreported = r.recording != 0;
        r.cont_trace->stop(&r.trace_state);
        r.recording = 0;
        const int32_t error = r.cont_trace->error_code();
        if (unreported && error != 0) {
            note(CZeptrlContTrace::result_code(error), CZeptrlContTrace::error_text(error));
        }
        file_failed = unreported && r.cont_trace->file_failed();
    } else if (c.connected()) {
        // The read-out of a one-shot recording; its failure is the stop's, unless it only found
        // that the device recorded nothing. A read-out that a state query did and reported is
        // not reported again, a failed write of its file neither.
        const bool unreported = r.recording != 0;
        uint32_t state = 0;
        zeptrl_trace_state_st final_state{};
        r.nothing_recorded = false;
        const uint32_t rc = get_recstate(&state, &final_state, true);
        if (!r.nothing_recorded) note(rc, r.error.text());
        file_failed = unreported && r.file_failed && rc != ret_trace_file;
        if (rc == 0 && r.recording != 0) {
            // The module still reports the recording after the stop command: its trace stays in
            // the device, unread. The stop fails; its file gets no data section (it loads as a
            // file without trace data) and the size is the 0 KB read.
            if (!end_unread_recording(r)) file_failed = true;
            r.trace_state.trace_size_kb = 0;
            note(ret_failed, text_not_stopped);
        }
        if (!close_trace_file(r)) file_failed = true;
    } else {
        r.recording = 0;
        close_trace_file(r);
    }
    // The caller's record is only written, never read.
    *out = r.trace_state;
    if (c.connected() && r.recording_config.cleanup != nullptr) {
        const uint32_t rc = write_registers(c, *r.recording_config.cleanup, 0);
        note(rc, c.error_text());
    }
    if (file_failed) note(ret_trace_file, text_write_file);
    r.recording = 0;
    r.error.set(result_text);
    return result;
}

uint32_t get_data_from_fifo(uint8_t* buffer, uint32_t kb_max, uint32_t* kb_out) {
    RecorderState& r = recorder();
    if (kb_out == nullptr) return fail(r, ret_param, text_null_pointer);
    *kb_out = 0;
    // The FIFO is the ring of the recording started last, by that recording's mode, from its start
    // through its stop until the next start, whatever configuration is set meanwhile. Before any
    // start since the connect, the mode of the configuration accepted last (a refused one changes
    // nothing) tells.
    const TraceSetup& s = r.started_since_connect ? r.recording_config.setup : r.trace_config.setup;
    // A recording that a connect ended keeps its ring until a connection's object takes it over.
    CZeptrlContTrace* fifo =
        r.ended_cont_trace != nullptr ? r.ended_cont_trace.get() : r.cont_trace.get();
    if (fifo == nullptr || !continuous_mode(s.trace_mode)) {
        return fail(r, used_wrongly, "No continuous trace was started before");
    }
    if (buffer == nullptr) return fail(r, ret_param, text_null_pointer);
    fifo->read_ring(buffer, kb_max, kb_out);
    r.error.clear();
    return 0;
}

}  // namespace zept::recorder
