/*
 * Runs a continuous trace recording on a worker thread that uses a second OBX handle. Trace goes
 * either into a ring buffer, which read_ring drains on the caller's side, or into an open trace
 * file. prepare resets the counters and file positions and opens the handle, start_clock fixes the
 * time base, and launch starts thread_main. The thread waits for data, calls drain_step until a
 * stop is requested, then calls finish. produced_, consumed_, error_, gaps and the file flags are
 * shared atomically between the thread and the caller. stop or abandon joins the thread and closes
 * the file. make_cont_trace chooses the subclass from the trace module kind.
 */
#include "cont_trace.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "config_model/catalogue/trace_module_kind.h"
#include "config_model/config_object/zept_file_lines.h"
#include "obx_library.h"
#include "obx_session.h"
#include "recorder_texts.h"
#include "trace_file_cut.h"

namespace zept::recorder {

namespace {

// Uses steady_clock so elapsed recording time is unaffected by wall-clock changes. Only
// differences of these values are used.
int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// The ring is allocated once per object. take_unread_trace may later swap it with the ring of
// another object.
CZeptrlContTrace::CZeptrlContTrace(uint32_t jtag_id, const DeviceDescriptor* descriptor)
    : ring_(new uint8_t[ring_size]),
      batch_(std::make_unique<ObxCommandBatch>()),
      jtag_id_(jtag_id),
      descriptor_(descriptor) {}

// Destroying a unique_ptr that holds a joinable std::thread would call std::terminate, so the
// destructor stops and joins the thread first.
CZeptrlContTrace::~CZeptrlContTrace() { shutdown(); }

void CZeptrlContTrace::shutdown() {
    // stop joins the thread and closes the trace file, dropping a data section that holds no
    // trace.
    if (thread_ != nullptr) stop(nullptr);
    close_thread_handle();
}

uint32_t CZeptrlContTrace::prepare(ObxHandle connection_handle, std::FILE** trace_file,
                                   uint32_t trace_mode, const zeptrl_trace_state_st* stop_at,
                                   const char** text) {
    // A thread of an earlier recording that ended by itself is joined before anything is reset.
    if (thread_ != nullptr) {
        // The stop request makes thread_main leave its loops. The join must finish before reset,
        // because the thread still uses this object's members.
        request_stop();
        thread_->join();
        thread_.reset();
    }
    trace_file_ = trace_file;
    file_failed_.store(false, std::memory_order_release);
    // UINT64_MAX means no cut has happened. update_trace_state takes the minimum of produced and
    // held, so this value never limits the report.
    file_held_.store(UINT64_MAX, std::memory_order_release);
    file_data_start_ = -1;
    file_section_start_ = -1;
    if (file_open()) {
        // Saved before the keyword line is written, so drop_empty_data_section can remove that
        // line later.
        file_section_start_ = std::ftell(*trace_file_);
        const TraceModuleProfile& module =
            trace_module_profile(trace_module_kind_of_record(*descriptor_, jtag_id_));
        // fprintf returns a negative value on error. Setting held to 0 then makes the reported
        // trace size 0.
        if (std::fprintf(*trace_file_, "\n%s\n", data_section_keyword(module.trace_data_format)) <
            0) {
            file_failed_.store(true, std::memory_order_release);
            file_held_.store(0, std::memory_order_release);
        } else {
            // The data start lies just after the keyword line, and cut_to_whole_blocks measures
            // the file's trace from here.
            file_data_start_ = std::ftell(*trace_file_);
        }
    }
    trace_mode_ = trace_mode;
    // With no limits given, every field is zero. A zero field disables that limit in check_limits.
    stop_at_ = stop_at != nullptr ? *stop_at : zeptrl_trace_state_st{};
    stop_.store(false, std::memory_order_release);
    gaps_.store(0, std::memory_order_release);
    error_.store(0, std::memory_order_release);
    elapsed_ms_.store(0, std::memory_order_release);
    // Closes any handle left by an earlier recording before opening a new one.
    close_thread_handle();
    const ObxApiTable* api = obx_api();
    uint32_t e = 0;
    // Without an API table or a connection, the handle stays null and prepare fails.
    thread_handle_ = api != nullptr && connection_handle != nullptr
                         ? api->open_extra_handle(connection_handle, 0, &e)
                         : nullptr;
    if (e != 0 || thread_handle_ == nullptr) {
        thread_handle_ = nullptr;
        *text = "Could not open a second OBX handle";
        return ZEPTL_RET_FUNCTION_FAILED;
    }
    // Set only once prepare succeeds. abandon clears it for a start that goes no further.
    running_.store(true, std::memory_order_release);
    *text = nullptr;
    return 0;
}

void CZeptrlContTrace::start_clock() {
    start_ns_ = now_ns();
    elapsed_ms_.store(0, std::memory_order_release);
}

// The counts are zeroed so the new thread starts with an empty ring. If creating the thread throws
// (std::bad_alloc or std::system_error), the old counts are restored before rethrowing.
void CZeptrlContTrace::launch(bool begun) {
    // A thread that cannot be had leaves the ring to the recording before, as any failed start.
    const uint64_t consumed = consumed_.load(std::memory_order_acquire);
    const uint64_t produced = produced_.load(std::memory_order_acquire);
    consumed_.store(0, std::memory_order_release);
    produced_.store(0, std::memory_order_release);
    try {
        thread_ = std::make_unique<std::thread>(&CZeptrlContTrace::thread_main, this, begun);
    } catch (...) {
        consumed_.store(consumed, std::memory_order_release);
        produced_.store(produced, std::memory_order_release);
        throw;
    }
}

// When begun is true, the wait is skipped. finish runs even when a stop arrives during the wait.
void CZeptrlContTrace::thread_main(bool begun) {
    while (!stop_requested() && !begun) begun = wait_for_data();
    while (!stop_requested()) drain_step();
    finish();
}

// Swaps the ring and both counts with the ended object, so the trace it left unread becomes
// readable here.
void CZeptrlContTrace::take_unread_trace(CZeptrlContTrace& ended) {
    ring_.swap(ended.ring_);
    const uint64_t consumed = consumed_.load(std::memory_order_acquire);
    const uint64_t produced = produced_.load(std::memory_order_acquire);
    consumed_.store(ended.consumed_.load(std::memory_order_acquire), std::memory_order_release);
    produced_.store(ended.produced_.load(std::memory_order_acquire), std::memory_order_release);
    ended.consumed_.store(consumed, std::memory_order_release);
    ended.produced_.store(produced, std::memory_order_release);
}

void CZeptrlContTrace::read_ring(uint8_t* out, uint32_t kb_wanted, uint32_t* kb_out) {
    *kb_out = 0;
    // With a trace file everything goes to the file, and the thread alone moves both counts.
    if (file_open()) return;
    // A worked case: produced 10240 and consumed 4096 leave 6144 bytes available. With kb_wanted
    // 4, 4096 bytes are copied.
    const uint64_t consumed = consumed_.load(std::memory_order_acquire);
    const uint64_t available = produced_.load(std::memory_order_acquire) - consumed;
    uint64_t bytes = uint64_t{kb_wanted} * 1024;
    if (bytes > available) bytes = available;
    if (bytes == 0) return;
    // Copies up to the ring's end first and the rest from its start. For example, if the read
    // position is 1024 bytes before the end and 4096 bytes are wanted, 1024 bytes come from the
    // end and 3072 from the start.
    const uint64_t first = std::min<uint64_t>(bytes, ring_size - (consumed & ring_mask));
    std::memcpy(out, ring_.get() + (consumed & ring_mask), first);
    std::memcpy(out + first, ring_.get(), bytes - first);
    // consumed_ advances only after the copy, so the producer cannot overwrite bytes that are
    // still being read.
    consumed_.fetch_add(bytes, std::memory_order_acq_rel);
    *kb_out = static_cast<uint32_t>(bytes / 1024);
}

// Returns the raw internal code. error_text and result_code translate it for callers.
int32_t CZeptrlContTrace::get_state(uint32_t* state, zeptrl_trace_state_st* trace_state) {
    *state = running() ? ZEPTRL_RECSTATE_CONTINUOUS : ZEPTRL_RECSTATE_IDLE;
    update_trace_state(trace_state);
    return error_.load(std::memory_order_acquire);
}

void CZeptrlContTrace::update_elapsed() {
    elapsed_ms_.store(static_cast<uint32_t>((now_ns() - start_ns_) / 1000000),
                      std::memory_order_release);
}

void CZeptrlContTrace::update_trace_state(zeptrl_trace_state_st* out) {
    // Elapsed time is refreshed only while recording is running.
    if (running()) update_elapsed();
    const uint64_t held = file_held_.load(std::memory_order_acquire);
    // After a file trim, the size reported is what the file still holds. For example, produced 10
    // MiB and held 8 MiB report 8192 KB.
    uint32_t kb = static_cast<uint32_t>(std::min(produced(), held) / 1024);
    // Clamped so the report never exceeds the size limit, even if more trace was produced.
    if (stop_at_.trace_size_kb != 0 && kb > stop_at_.trace_size_kb) kb = stop_at_.trace_size_kb;
    if (out != nullptr) {
        out->trace_size_kb = kb;
        out->recording_time_ms = elapsed_ms_.load(std::memory_order_acquire);
        out->num_trace_gaps = gaps();
    }
    // Limits are checked on every state read, so polling the state can end the recording.
    check_limits();
}

void CZeptrlContTrace::check_limits() {
    // Any single limit that is nonzero and reached requests a stop.
    if ((stop_at_.trace_size_kb != 0 && produced() / 1024 >= stop_at_.trace_size_kb) ||
        (stop_at_.recording_time_ms != 0 &&
         elapsed_ms_.load(std::memory_order_acquire) >= stop_at_.recording_time_ms) ||
        (stop_at_.num_trace_gaps != 0 && gaps() >= stop_at_.num_trace_gaps)) {
        request_stop();
    }
}

// Codes 1, 0x100 and 0x300 come from judge. The two cont_error values are set inside this class.
const char* CZeptrlContTrace::error_text(int32_t code) {
    switch (static_cast<uint32_t>(code)) {
        case 0: return nullptr;
        case 1: return text_porst;
        case 0x100: return text_device_lost;
        case 0x300: return text_tool_lost;
        case static_cast<uint32_t>(cont_error_overflow):
            return "Trace FIFO overflow, recording stopped";
        case static_cast<uint32_t>(cont_error_short_read): return text_data_access_failed;
        default: return "Unknown error";
    }
}

// The codes from judge pass through unchanged, both internal errors become FUNCTION_FAILED, and
// anything else becomes UNKNOWN_ERROR.
uint32_t CZeptrlContTrace::result_code(int32_t code) {
    switch (static_cast<uint32_t>(code)) {
        case 0: return 0;
        case 1: return 1;
        case 0x100: return 0x100;
        case 0x300: return 0x300;
        case static_cast<uint32_t>(cont_error_overflow):
        case static_cast<uint32_t>(cont_error_short_read): return ZEPTL_RET_FUNCTION_FAILED;
        default: return ZEPTL_RET_UNKNOWN_ERROR;
    }
}

void CZeptrlContTrace::stop(zeptrl_trace_state_st* out) { end_thread(out, true); }

// With no thread running, nothing happens and out is left untouched.
void CZeptrlContTrace::end_thread(zeptrl_trace_state_st* out, bool drop_empty_section) {
    if (thread_ == nullptr) return;
    // Zeroed first. update_trace_state fills it at the end, after the file is closed.
    if (out != nullptr) *out = zeptrl_trace_state_st{};
    request_stop();
    thread_->join();
    thread_.reset();
    // The thread is gone: the file is the caller's again. Trace that cannot be flushed is cut back
    // to whole blocks before the close, and the final state reports what the file holds then. A
    // file that holds no trace then loses its data-section line too: it ends with its header, as
    // the file of every recording that kept no trace.
    if (file_open()) {
        // On a flush failure, the file is cut back to whole blocks of what produced() counts, with
        // nothing pending.
        if (!file_failed() && std::fflush(*trace_file_) != 0) {
            file_failed_.store(true, std::memory_order_release);
            trim_file(0);
        }
        // Only stop asks for the empty section to be dropped. abandon passes false, so the file of
        // a failed start keeps its line.
        if (drop_empty_section &&
            !drop_empty_data_section(*trace_file_, file_section_start_, file_data_start_)) {
            file_failed_.store(true, std::memory_order_release);
        }
        if (std::fclose(*trace_file_) != 0) file_failed_.store(true, std::memory_order_release);
        *trace_file_ = nullptr;
    }
    // Runs after the close, so the reported size reflects what the file finally holds.
    update_trace_state(out);
    close_thread_handle();
}

// Without a thread, the trace file is not touched. Only the running flag and the handle are reset.
void CZeptrlContTrace::abandon() {
    // The file of a start that failed keeps its data-section line, empty.
    if (thread_ != nullptr) {
        end_thread(nullptr, false);
        return;
    }
    running_.store(false, std::memory_order_release);
    close_thread_handle();
}

void CZeptrlContTrace::write_file(const uint8_t* data, uint64_t bytes) {
    if (file_failed()) return;
    // On a short write, this write's bytes are counted on top of produced() before cutting the
    // file back to whole blocks.
    if (std::fwrite(data, 1, bytes, *trace_file_) != bytes) {
        file_failed_.store(true, std::memory_order_release);
        trim_file(bytes);
    }
}

void CZeptrlContTrace::trim_file(uint64_t pending) {
    file_held_.store(cut_to_whole_blocks(*trace_file_, file_data_start_, produced() + pending),
                     std::memory_order_release);
}

void CZeptrlContTrace::close_thread_handle() {
    if (thread_handle_ != nullptr) close_core_handle(thread_handle_);
    thread_handle_ = nullptr;
}

bool CZeptrlContTrace::judge(uint32_t error) {
    if (error == 0) return true;
    request_stop();
    // Nonzero errors map as follows: above 8 becomes 0x300, odd ones up to 8 become 1, and even
    // ones up to 8 become 0x100. For example, 3 gives 1, 4 gives 0x100 and 9 gives 0x300.
    error_.store(error > 8 ? 0x300 : (error & 1) != 0 ? 1 : 0x100, std::memory_order_release);
    return false;
}

void CZeptrlContTrace::fail_short_read() {
    request_stop();
    // Keeps an error recorded earlier instead of overwriting it.
    if (error_.load(std::memory_order_acquire) == 0)
        error_.store(cont_error_short_read, std::memory_order_release);
}

bool CZeptrlContTrace::read_status_word(uint8_t space, uint32_t address, uint32_t* value) {
    uint32_t e = 0;
    uint32_t done = 0;
    obx_read_word(thread_handle_, space, address, value, &e, &done);
    if (!judge(e)) return false;
    // Fewer than the four bytes of a word counts as a short read and stops the thread.
    if (done < 4) {
        fail_short_read();
        return false;
    }
    return true;
}

bool CZeptrlContTrace::run_batch(uint32_t* bytes_done) {
    uint32_t e = 0;
    // The batch is sent and then collected, in that order, and the result goes through judge.
    batch_->send(&e);
    batch_->collect(bytes_done, &e);
    return judge(e);
}

bool CZeptrlContTrace::ring_full_wait(uint64_t headroom) {
    // Returns false when there is room for the headroom. Otherwise it sleeps 10 ms and returns
    // true, so the caller can retry.
    if (fill() + headroom < ring_size) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
}

std::unique_ptr<CZeptrlContTrace> make_cont_trace(uint32_t jtag_id,
                                                  const DeviceDescriptor* descriptor) {
    // The 3g kinds get K3g and the mini kinds get Mz. none and the full kinds leave the switch and
    // get K1g2g below.
    switch (trace_module_kind_of_record(*descriptor, jtag_id)) {
        case TraceModuleKind::k3g:
        case TraceModuleKind::k3g_a_step:
            return std::make_unique<CZeptrlContTraceK3g>(jtag_id, descriptor);
        case TraceModuleKind::k1g_mini:
        case TraceModuleKind::k2g_mini:
            return std::make_unique<CZeptrlContTraceMz>(jtag_id, descriptor);
        case TraceModuleKind::none:
        case TraceModuleKind::k1g_full:
        case TraceModuleKind::k2g_full: break;
    }
    return std::make_unique<CZeptrlContTraceK1g2g>(jtag_id, descriptor);
}

}  // namespace zept::recorder
