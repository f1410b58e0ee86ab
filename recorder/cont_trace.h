// Continuous trace: a recording thread that empties the trace module's on-chip buffer while the
// device runs, over a second access-server handle, into a 2 MiB ring buffer or straight into the
// open trace file. One class per trace-module family.
//
// Threads: the recording thread writes produced, gaps, the error code and (with a trace file)
// consumed and the file; the calling thread writes consumed through read_ring and may set the stop
// flag. Produced is published after the ring bytes it covers (release) and read with acquire. The
// trace file belongs to the thread while it runs and is closed only after the join.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <thread>

#include "config_model/catalogue/device_catalogue.h"
#include "obx_api.h"
#include "obx_command_batch.h"
#include "zept_recorder_obx.h"

namespace zept::recorder {

inline constexpr uint32_t ring_size = 0x200000;
inline constexpr uint32_t ring_mask = ring_size - 1;
// Time-out of the recording thread's batches.
inline constexpr uint32_t thread_batch_timeout_ms = 1000;
// Error code of a FIFO overflow.
inline constexpr int32_t cont_error_overflow = static_cast<int32_t>(0x80000000u);
// Error code of a read (a block of trace or a status word) that the access server answered with
// fewer bytes than asked and no error bit.
inline constexpr int32_t cont_error_short_read = 16;

class CZeptrlContTrace {
public:
    CZeptrlContTrace(uint32_t jtag_id, const DeviceDescriptor* descriptor);
    virtual ~CZeptrlContTrace();
    CZeptrlContTrace(const CZeptrlContTrace&) = delete;
    CZeptrlContTrace& operator=(const CZeptrlContTrace&) = delete;

    // Readies a recording: takes the trace-file slot (null FILE* there = no file; with a file the
    // data-section line is written), the mode (2 or 3) and the limits (null: none), clears the
    // gaps and the error code and opens the thread's own handle on the connection's core. The ring
    // and its counts stay the last recording's until the thread starts (a start that fails leaves
    // them so). Returns 0, or 16 "Could not open a second OBX handle" (nothing running).
    uint32_t prepare(ObxHandle connection_handle, std::FILE** trace_file, uint32_t trace_mode,
                     const zeptrl_trace_state_st* stop_at, const char** text);

    // Sets the module up and starts the thread. The thread's first accesses run before it starts,
    // on its handle: generations 1 and 2 set the module up, generation 3 takes the first look at
    // the buffer's fill. Returns 0, or the error code (1, 0x100, 0x300) of those accesses when they
    // failed: then no thread starts, nothing runs and the thread handle is closed. An exception
    // (no memory for the thread) leaves the recording prepared, for abandon() to end.
    virtual uint32_t start() = 0;

    // Why a recording whose configuration writes FIFOBOT `fifo_bottom` (its low 12 bits cleared)
    // and FIFOTOP `fifo_top` cannot be drained by this object's thread: a static text, or null when
    // it can. Only the trace FIFO of generations 1 and 2 has a place of its own.
    virtual const char* fifo_refusal(uint32_t fifo_bottom, uint32_t fifo_top) const {
        (void)fifo_bottom;
        (void)fifo_top;
        return nullptr;
    }

    // Takes over the ring of `ended`, a recording of another object (of the device connected
    // before) whose thread is joined: its trace not yet read is handed out by read_ring until the
    // next recording starts. This object runs no thread; `ended` keeps this object's empty ring.
    void take_unread_trace(CZeptrlContTrace& ended);

    // Copies up to kb_wanted KB (at most what is buffered) from the ring into `out`; `kb_out`
    // receives the whole KB copied.
    void read_ring(uint8_t* out, uint32_t kb_wanted, uint32_t* kb_out);

    // State 8 (continuous) while running, else 0, and the trace state; returns the error code.
    int32_t get_state(uint32_t* state, zeptrl_trace_state_st* trace_state);
    // The trace state; while running the elapsed time is recomputed; a reached limit asks to stop.
    // After a failed write of the trace file the size is what the file holds.
    void update_trace_state(zeptrl_trace_state_st* out);
    // Text of an error code (null for 0).
    static const char* error_text(int32_t code);
    // The return code that goes with an error code's text: 0, 1 (power-on reset), 0x100 (device
    // connection lost), 0x300 (access hardware lost), 16 (FIFO overflow, a short block read);
    // 0x80000000 for any other.
    static uint32_t result_code(int32_t code);

    // Stops and joins the thread, closes the trace file (clearing the slot) and the thread handle;
    // `out` (may be null) receives the final trace state. A trace file that holds no trace then is
    // cut back to its header (no data section). Nothing happens without a thread.
    void stop(zeptrl_trace_state_st* out);
    // Ends a recording whose start failed: a thread that runs is stopped as by stop(), except that
    // its trace file keeps its data-section line; a prepared recording without a thread is no
    // longer running and its thread handle is closed.
    void abandon();

    bool running() const { return running_.load(std::memory_order_acquire); }
    // The error code that ended the last recording (0: none); kept until the next prepare.
    int32_t error_code() const { return error_.load(std::memory_order_acquire); }
    // Whether a write to the trace file (its data-section line, the data or its close) failed
    // since the last prepare.
    bool file_failed() const { return file_failed_.load(std::memory_order_acquire); }
    uint64_t produced() const { return produced_.load(std::memory_order_acquire); }
    uint32_t gaps() const { return gaps_.load(std::memory_order_acquire); }

protected:
    // One step of waiting for the trace to begin: true when it has (or the thread should go on).
    virtual bool wait_for_data() = 0;
    // One poll-and-drain step.
    virtual void drain_step() = 0;
    // The final drain; clears running.
    virtual void finish() = 0;

    // Destructors of the subclasses call this first, so that the thread never runs into a
    // half-destroyed object.
    void shutdown();

    // The recording's clock starts: start time now, elapsed 0.
    void start_clock();
    // Empties the ring for this recording (its counts restart) and starts the recording thread;
    // `begun` when the trace has begun already (a first step of waiting for it ran before), so
    // that the thread goes straight to draining. When the thread cannot be had (memory), the
    // exception passes on and the ring and its counts stay the last recording's.
    void launch(bool begun);
    // Sends and collects the thread's batch; an error sets the stop flag and the error code.
    // `bytes_done` (when given) receives the reply bytes of the commands up to and including the
    // first failed or short one.
    bool run_batch(uint32_t* bytes_done = nullptr);
    // Judges an error word like run_batch; true when it is 0.
    bool judge(uint32_t error);
    // Ends the recording after a read that came back short without an error bit, as a failed access
    // ends it: the stop flag is set, and the error code becomes cont_error_short_read unless an
    // error came first.
    void fail_short_read();
    // Reads one status word on the thread's handle. Its error word is judged as run_batch judges
    // one; a reply short of the word's 4 bytes without an error fails as well (fail_short_read),
    // since its value is not the module's. True when the whole word came without an error.
    bool read_status_word(uint8_t space, uint32_t address, uint32_t* value);
    void request_stop() { stop_.store(true, std::memory_order_release); }
    bool stop_requested() const { return stop_.load(std::memory_order_acquire); }
    void update_elapsed();
    void check_limits();
    // The ring slot of the next produced byte.
    uint8_t* ring_at(uint64_t position) { return ring_.get() + (position & ring_mask); }
    bool file_open() const { return trace_file_ != nullptr && *trace_file_ != nullptr; }
    // Publishes new ring bytes (or, with a file, bytes written to it).
    void add_produced(uint64_t bytes) { produced_.fetch_add(bytes, std::memory_order_acq_rel); }
    void add_consumed(uint64_t bytes) { consumed_.fetch_add(bytes, std::memory_order_acq_rel); }
    uint64_t fill() const {
        return produced_.load(std::memory_order_acquire) -
               consumed_.load(std::memory_order_acquire);
    }
    // Sleeps 10 ms when the ring's fill plus `headroom` reaches its size; true then.
    bool ring_full_wait(uint64_t headroom);
    void close_thread_handle();
    // Writes trace bytes to the file. A failed write is remembered, the file is cut back to the
    // whole 1 KB blocks of trace it holds, and nothing more is written to it.
    void write_file(const uint8_t* data, uint64_t bytes);
    // Cuts the file back to the whole blocks of trace it holds, after a failed write or flush;
    // `pending` bytes of the failed write are not yet counted as produced.
    void trim_file(uint64_t pending);

    std::unique_ptr<uint8_t[]> ring_;
    std::atomic<uint64_t> consumed_{0};
    std::FILE** trace_file_ = nullptr;
    std::atomic<uint32_t> gaps_{0};
    std::unique_ptr<std::thread> thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> produced_{0};
    std::atomic<int32_t> error_{0};
    ObxHandle thread_handle_ = nullptr;
    std::unique_ptr<ObxCommandBatch> batch_;
    uint32_t jtag_id_ = 0;
    const DeviceDescriptor* descriptor_ = nullptr;
    uint32_t trace_mode_ = 0;
    zeptrl_trace_state_st stop_at_{};
    int64_t start_ns_ = 0;
    std::atomic<uint32_t> elapsed_ms_{0};
    std::atomic<bool> file_failed_{false};
    // Where the data-section line starts in the file; -1 when unknown.
    int64_t file_section_start_ = -1;
    // Where the trace starts in the file (after its data-section line); -1 when unknown.
    int64_t file_data_start_ = -1;
    // After a failed write: the bytes of trace the file holds (whole blocks); else no limit.
    std::atomic<uint64_t> file_held_{UINT64_MAX};

private:
    void thread_main(bool begun);
    // stop(), with the cut of a data section that holds no trace only when `drop_empty_section`.
    void end_thread(zeptrl_trace_state_st* out, bool drop_empty_section);
};

// Generations 1 and 2: the trace FIFO in the emulation memory, drained by halves.
class CZeptrlContTraceK1g2g final : public CZeptrlContTrace {
public:
    CZeptrlContTraceK1g2g(uint32_t jtag_id, const DeviceDescriptor* descriptor);
    ~CZeptrlContTraceK1g2g() override;
    uint32_t start() override;
    // The thread drains the 16 KB FIFO at the FIFO offset of the device's chip in its EMEM: a
    // configuration must put the FIFO there, on a device that has that memory.
    const char* fifo_refusal(uint32_t fifo_bottom, uint32_t fifo_top) const override;
    // Whether the device has the EMEM of the FIFO (a generation-1 device has it in its XTM).
    static bool device_has_fifo(uint32_t jtag_id);

    // Constants of the device, for the tests.
    uint32_t fifo_offset() const { return fifo_offset_; }
    uint32_t emem_address(int half) const { return emem_half_[half]; }
    uint32_t warning_level(int half) const { return level_[half]; }

protected:
    bool wait_for_data() override;
    void drain_step() override;
    void finish() override;

private:
    void compute_constants();
    // Drains the first `bytes` of a half in whole 1 KB blocks, of which the first `trace` bytes
    // are the device's trace and the bytes behind them are set to `rest`; false when the recording
    // ends with it.
    bool drain_half(int half, uint32_t bytes, uint32_t trace, uint8_t rest);
    // The final drain: the trace the FIFO holds behind the halves drained, up to its fill.
    void drain_to_fill();
    bool size_reached() const;
    // Whether the trace drained and the trace up to the FIFO fill `fill` (offset from the FIFO's
    // start; -1 after a failed read) reach the size limit.
    bool size_reached_at_fill(int32_t fill) const;
    bool rearm(int half);
    bool restart_fifo();
    bool early_wrap_advance();
    uint32_t read_word(uint8_t space, uint32_t address, bool* ok);

    bool early_wrap_ = false;
    // A drain kept only the whole blocks before a short read: the trace ends there.
    bool half_read_in_part_ = false;
    uint32_t halves_produced_ = 0;
    uint32_t halves_drained_ = 0;
    int32_t last_fill_ = -1;
    uint32_t fifo_offset_ = 0;
    uint32_t module_base_ = 0;
    uint32_t fifo_now_ = 0, fifo_control_ = 0, fifo_warning_ = 0, event_register_ = 0;
    uint32_t cpu_register_base_ = 0;
    uint32_t emem_control_ = 0;
    uint32_t emem_half_[2] = {0, 0};
    uint32_t level_[2] = {0, 0};
    uint32_t poll_counter_ = 0;
};

// Generation 3: the module's trace buffer, read through its 1 KB window.
class CZeptrlContTraceK3g final : public CZeptrlContTrace {
public:
    CZeptrlContTraceK3g(uint32_t jtag_id, const DeviceDescriptor* descriptor);
    ~CZeptrlContTraceK3g() override;
    uint32_t start() override;

protected:
    bool wait_for_data() override;
    void drain_step() override;
    void finish() override;

private:
    void read_fill();
    void read_blocks(uint32_t n, bool final_read);

    uint32_t fill_ = 0;  // in 32-byte units
    // A block read of this recording failed: its trace ends at the last block before that read.
    bool window_failed_ = false;
};

// The reduced module: continuous recording is refused before it would start, so this class only
// serves the base operations.
class CZeptrlContTraceMz final : public CZeptrlContTrace {
public:
    using CZeptrlContTrace::CZeptrlContTrace;
    ~CZeptrlContTraceMz() override { shutdown(); }
    uint32_t start() override { return 0x20000000; }

protected:
    bool wait_for_data() override { return true; }
    void drain_step() override { request_stop(); }
    void finish() override { running_.store(false, std::memory_order_release); }
};

// The continuous-trace object for a connected device, by the kind of its trace module
// (trace_module_kind_of_record of `descriptor` on `jtag_id`): generation 3, the reduced module, or
// the generation-1/2 full module (also for a device without trace module).
std::unique_ptr<CZeptrlContTrace> make_cont_trace(uint32_t jtag_id,
                                                  const DeviceDescriptor* descriptor);

}  // namespace zept::recorder
