// Continuous trace of generation 3: the module's trace buffer, read block by block through its 1 KB
// window; each block ends with a 32-byte trailer of unit status nibbles, buffer state and fill.
#include <cstring>

#include "cont_trace.h"
#include "trace_module_registers.h"

namespace zept::recorder {

namespace {

constexpr uint32_t block_size = 1024;
constexpr uint32_t trailer = 992;
// Blocks per read: the batch and the final read never take more.
constexpr uint32_t max_blocks_per_read = 64;

// Gap marks of a trailer: status nibbles whose two top bits are both set.
uint32_t gap_marks(const uint8_t* t) {
    uint32_t n = 0;
    for (int i = 0; i < 16; ++i) {
        if ((t[i] & 0x0C) == 0x0C) ++n;
        if (i < 15 && (t[i] & 0xC0) == 0xC0) ++n;
    }
    return n;
}

}  // namespace

CZeptrlContTraceK3g::CZeptrlContTraceK3g(uint32_t jtag_id, const DeviceDescriptor* descriptor)
    : CZeptrlContTrace(jtag_id, descriptor) {}

CZeptrlContTraceK3g::~CZeptrlContTraceK3g() { shutdown(); }

uint32_t CZeptrlContTraceK3g::start() {
    fill_ = 0;
    window_failed_ = false;
    batch_->reset(thread_handle_, thread_batch_timeout_ms);
    start_clock();
    // The thread's first step of waiting for the trace runs here, on the thread's handle: when its
    // read fails, the start fails with nothing running, as the set-up batch of generations 1 and 2
    // does.
    const bool begun = wait_for_data();
    const int32_t error = error_.load(std::memory_order_acquire);
    if (error != 0) {
        running_.store(false, std::memory_order_release);
        close_thread_handle();
        return static_cast<uint32_t>(error);
    }
    launch(begun);
    return 0;
}

void CZeptrlContTraceK3g::read_fill() {
    uint32_t value = 0;
    // The fill is read at TRIF_TBTMESR on purpose (trace_module_registers.h).
    fill_ = read_status_word(obx_space_system,
                             descriptor_->zept_base + k3g_regs::trif_tbtmesr.offset, &value)
                ? value & 0xFFFF
                : 0;
}

void CZeptrlContTraceK3g::read_blocks(uint32_t n, bool final_read) {
    const uint64_t free_kb = (ring_size - fill()) / block_size;
    if (n > free_kb) n = static_cast<uint32_t>(free_kb);
    if (n > max_blocks_per_read) n = max_blocks_per_read;
    if (n == 0) return;
    const bool to_file = file_open();
    const uint64_t produced_kb = produced() / block_size;
    uint8_t* slot[max_blocks_per_read];
    batch_->reset(thread_handle_, thread_batch_timeout_ms);
    for (uint32_t i = 0; i < n; ++i) {
        slot[i] = to_file
                      ? ring_.get() + i * block_size
                      : ring_.get() + ((i + produced_kb) % (ring_size / block_size)) * block_size;
        batch_->add(obx_space_system, false, obx_width_trace_block,
                    descriptor_->zept_base + k3g_regs::trif_tfifread.offset, block_size, slot[i]);
    }
    uint32_t done = 0;
    bool read_all = run_batch(&done);
    // A read that came back short (or failed) without an error bit fails as well: the bytes done
    // end at it, and the bytes of its block and of the reads after it are not the device's trace.
    if (read_all && done < n * block_size) {
        fail_short_read();
        read_all = false;
    }
    // A failed read ends the recording (run_batch asked to stop). The blocks read before the
    // failure are kept; the window moved on past the failed one, so nothing after it is kept, and
    // the trace ends at the last block before the failure instead of holding a silent hole.
    if (!read_all) {
        window_failed_ = true;
        fill_ = 0;
        n = done / block_size;
        if (n == 0) return;
    }
    uint32_t kept = n;
    uint32_t gaps = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* t = slot[i] + trailer;
        if (i + 1 == n && read_all) {
            if (final_read && t[0] == 0 && t[1] == 0) {
                kept = n - 1;
                break;
            }
            fill_ = uint32_t{t[18]} | uint32_t{t[19]} << 8;
            if ((t[15] & 0xF0) == 0) request_stop();
        }
        // Every kept block's marks count, the last one's too: a stretch dropped just before the
        // newest block would otherwise go uncounted.
        gaps += gap_marks(t);
    }
    if (gaps != 0) gaps_.fetch_add(gaps, std::memory_order_acq_rel);
    if (kept == 0) return;
    if (to_file) {
        write_file(ring_.get(), uint64_t{kept} * block_size);
        add_consumed(uint64_t{kept} * block_size);
    }
    add_produced(uint64_t{kept} * block_size);
}

bool CZeptrlContTraceK3g::wait_for_data() {
    read_fill();
    if (fill_ != 0) return true;
    update_elapsed();
    if (stop_at_.recording_time_ms != 0 &&
        elapsed_ms_.load(std::memory_order_acquire) >= stop_at_.recording_time_ms) {
        request_stop();
        return true;
    }
    return false;
}

void CZeptrlContTraceK3g::drain_step() {
    if (ring_full_wait(0x4000)) return;
    if (fill_ < 32) {
        read_fill();
        if (fill_ < 32) {
            update_elapsed();
            check_limits();
            return;
        }
    }
    uint32_t n = fill_ < 512 ? fill_ / 32 : 16;
    const uint64_t produced_kb = produced() / block_size;
    if (stop_at_.trace_size_kb != 0 && produced_kb < stop_at_.trace_size_kb) {
        n = static_cast<uint32_t>(std::min<uint64_t>(n, stop_at_.trace_size_kb - produced_kb));
    }
    read_blocks(n, false);
    update_elapsed();
    check_limits();
}

void CZeptrlContTraceK3g::finish() {
    uint32_t status = 0;
    // A failed read (also one that came back short without an error) ends the recording without
    // its final drain: the failure is its end's code. So does a failed block read before: a final
    // drain would read the blocks behind it and leave a hole in the trace.
    const bool read = read_status_word(obx_space_system,
                                       descriptor_->zept_base + k3g_regs::trif_tsr.offset, &status);
    if (window_failed_ || !read || (status & 0xF) != 0) {
        uint32_t we = 0;
        obx_write_word(thread_handle_, obx_space_system,
                       descriptor_->zept_base + k12g_regs::zept_fifoctl.offset,
                       fifo_control_stop_fifo, &we);
        if (descriptor_->num_cpu_blocks > 4) {
            obx_write_word(
                thread_handle_, obx_space_system,
                descriptor_->zept_base + second_module_offset + k12g_regs::zept_fifoctl.offset,
                fifo_control_stop_fifo, &we);
        }
    } else {
        uint32_t n = (fill_ + 39) / 32;
        const uint64_t produced_kb = produced() / block_size;
        if (stop_at_.trace_size_kb != 0) {
            n = produced_kb >= stop_at_.trace_size_kb
                    ? 0
                    : static_cast<uint32_t>(
                          std::min<uint64_t>(n, stop_at_.trace_size_kb - produced_kb));
        }
        // The final drain may ask for more blocks than one read holds: read it in parts.
        while (n > 0) {
            const uint32_t part = n < max_blocks_per_read ? n : max_blocks_per_read;
            const uint64_t before = produced();
            read_blocks(part, true);
            if (produced() - before < uint64_t{part} * block_size) break;
            n -= part;
        }
    }
    running_.store(false, std::memory_order_release);
}

}  // namespace zept::recorder
