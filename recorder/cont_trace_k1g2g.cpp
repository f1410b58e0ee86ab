// Continuous trace of generations 1 and 2: the trace FIFO of 16 KB in the emulation memory, drained
// by its two 8 KB halves while the module writes the other one.
#include <algorithm>
#include <cstring>

#include "cont_trace.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "trace_module_registers.h"

namespace zept::recorder {

namespace {

constexpr uint32_t half_size = 0x2000;
constexpr uint32_t fifo_size = 0x4000;
constexpr uint32_t status_470 = 0xF0000470;
constexpr uint32_t status_494 = 0xF0000494;
constexpr uint32_t fifo_wrapped_bit = 1u << 13;
constexpr uint32_t fifo_overflow_bit = 1u << 2;
constexpr uint32_t level_flag = 0x80000000u;
// EMEM tile-control register, from the EMEM control base: selects the FIFO half to read.
constexpr uint32_t emem_tile_control = 0x28;
// The gap mark: the start writes it over the last 512 bytes of the FIFO, and the decoder shows a
// trace gap where its bytes follow the trace.
constexpr uint8_t gap_mark = 0xFF;

}  // namespace

CZeptrlContTraceK1g2g::CZeptrlContTraceK1g2g(uint32_t jtag_id, const DeviceDescriptor* descriptor)
    : CZeptrlContTrace(jtag_id, descriptor) {
    compute_constants();
}

CZeptrlContTraceK1g2g::~CZeptrlContTraceK1g2g() { shutdown(); }

void CZeptrlContTraceK1g2g::compute_constants() {
    const TraceModuleProfile& module = emem_profile(*descriptor_, jtag_id_);
    // The FIFO's place in the EMEM follows the device's chip, not its module: the QV2Fx A-step
    // records with a generation-1 module into a generation-2 EMEM, and a family id, which names no
    // chip, takes generation 2's.
    const TraceModuleKind chip_module =
        device_generation(jtag_id_) == 1 ? TraceModuleKind::k1g_full : TraceModuleKind::k2g_full;
    fifo_offset_ = trace_module_profile(chip_module).fifo_offset;
    module_base_ = module.cont_module_base;
    fifo_now_ = module_base_ + k12g_regs::zept_fifonow.offset;
    fifo_control_ = module_base_ + k12g_regs::zept_fifoctl.offset;
    fifo_warning_ = module_base_ + k12g_regs::zept_fifowarn0.offset;
    event_register_ = module_base_ + k12g_regs::zept_mcxevt17.offset;
    cpu_register_base_ = module.cont_cpu_register_base;
    emem_control_ = (module.emem_control_base & module.window_address_mask) + emem_tile_control;
    emem_half_[0] = device_emem_base(jtag_id_) + fifo_offset_;
    emem_half_[1] = emem_half_[0] + half_size;
    early_wrap_ = trace_mode_ == 3 && stop_at_.num_trace_gaps == 0xFFFFFFFFu;
    if (early_wrap_) {
        level_[0] = (fifo_offset_ + 256) | level_flag;
        level_[1] = (fifo_offset_ + half_size + 256) | level_flag;
    } else {
        level_[0] = (fifo_offset_ + half_size - 512) | level_flag;
        level_[1] = (fifo_offset_ + fifo_size - 512) | level_flag;
    }
}

bool CZeptrlContTraceK1g2g::device_has_fifo(uint32_t jtag_id) {
    return device_emem_base(jtag_id) != 0;
}

const char* CZeptrlContTraceK1g2g::fifo_refusal(uint32_t fifo_bottom, uint32_t fifo_top) const {
    if (!device_has_fifo(jtag_id_))
        return "Continuous recording not supported for a device without XTM";
    if (fifo_bottom != fifo_offset_ || fifo_top != fifo_offset_ + fifo_size - 1)
        return "Continuous recording needs FIFOBOT and FIFOTOP of the 16 KB trace FIFO in the EMEM";
    return nullptr;
}

uint32_t CZeptrlContTraceK1g2g::read_word(uint8_t space, uint32_t address, bool* ok) {
    uint32_t value = 0;
    *ok = read_status_word(space, address, &value);
    return value;
}

bool CZeptrlContTraceK1g2g::drain_half(int half, uint32_t bytes, uint32_t trace, uint8_t rest) {
    static constexpr uint32_t selector[2] = {0x10000, 0x20000};
    static constexpr uint32_t zero = 0;
    const bool to_file = file_open();
    const uint32_t blocks = (bytes + 1023) / 1024;
    const uint32_t asked = blocks * 1024;
    uint8_t* dest = to_file ? ring_.get() : ring_at(produced());
    batch_->reset(thread_handle_, thread_batch_timeout_ms);
    batch_->add(obx_space_window, true, obx_width_word, emem_control_, 4,
                const_cast<uint32_t*>(&selector[half]));
    for (uint32_t k = 0; k < blocks; ++k) {
        batch_->add(obx_space_window, false, obx_width_trace_block, emem_half_[half] + 1024 * k,
                    1024, dest + 1024 * k);
    }
    batch_->add(obx_space_window, true, obx_width_word, emem_control_, 4,
                const_cast<uint32_t*>(&zero));
    batch_->add(obx_space_window, true, obx_width_word, fifo_warning_, 4, &level_[half]);
    uint32_t done = 0;
    if (!run_batch(&done)) return false;
    // The bytes done are the selector write's 4 and the blocks', up to the first command that came
    // back short (or failed) without an error bit. A drain read in part ends the recording as a
    // failed access does, its trace ending with the whole blocks read before the short one:
    // nothing after it is kept, and no final drain reads the half again behind them.
    const uint32_t read = done > 4 ? std::min(done - 4, asked) : 0;
    const bool whole = read == asked;
    uint32_t kept = whole ? asked : read / 1024 * 1024;
    if (!whole) {
        fail_short_read();
        half_read_in_part_ = true;
    }
    // What the memory holds behind the device's trace is not kept: idle bytes (0) complete a last
    // block the device filled only in part, gap marks the rest of a half the module stopped in.
    if (trace < kept) std::memset(dest + trace, rest, kept - trace);
    // A size limit keeps exactly its KB.
    if (stop_at_.trace_size_kb != 0) {
        const uint64_t limit = uint64_t{stop_at_.trace_size_kb} * 1024;
        const uint64_t before = produced();
        kept = static_cast<uint32_t>(std::min<uint64_t>(kept, limit > before ? limit - before : 0));
    }
    if (to_file) {
        write_file(ring_.get(), kept);
        add_consumed(kept);
    }
    add_produced(kept);
    return whole;
}

bool CZeptrlContTraceK1g2g::rearm(int half) {
    static constexpr uint32_t all = 0xFFFFFFFFu;
    static constexpr uint32_t zero = 0;
    batch_->reset(thread_handle_, thread_batch_timeout_ms);
    batch_->add(obx_space_window, true, obx_width_word, fifo_warning_, 4, &level_[half]);
    batch_->add(obx_space_window, true, obx_width_word, event_register_, 4,
                const_cast<uint32_t*>(&all));
    batch_->add(obx_space_window, true, obx_width_word, event_register_, 4,
                const_cast<uint32_t*>(&zero));
    return run_batch();
}

bool CZeptrlContTraceK1g2g::restart_fifo() {
    static constexpr uint32_t restart = fifo_control_restart;
    for (int attempt = 0; attempt < 10; ++attempt) {
        uint32_t control = 0;
        uint32_t now = 0;
        batch_->reset(thread_handle_, thread_batch_timeout_ms);
        batch_->add(obx_space_window, true, obx_width_word, fifo_warning_, 4, &level_[1]);
        batch_->add(obx_space_window, true, obx_width_word, fifo_control_, 4,
                    const_cast<uint32_t*>(&restart));
        batch_->add(obx_space_window, false, obx_width_word, fifo_control_, 4, &control);
        batch_->add(obx_space_window, false, obx_width_word, fifo_now_, 4, &now);
        uint32_t done = 0;
        if (!run_batch(&done)) return false;
        // The two reads decide whether the restart took; one that came back short without an
        // error bit fails like one with an error.
        if (done < 4 * 4) {
            fail_short_read();
            return false;
        }
        if (!(now <= fifo_offset_ + 0x60 && (control & fifo_wrapped_bit) != 0)) return true;
    }
    return true;
}

bool CZeptrlContTraceK1g2g::early_wrap_advance() {
    if (level_[0] < ((fifo_offset_ + half_size - 512) | level_flag)) {
        level_[0] += 256;
        level_[1] += 256;
        return true;
    }
    level_[0] = (fifo_offset_ + 256) | level_flag;
    level_[1] = (fifo_offset_ + half_size + 256) | level_flag;
    return false;
}

uint32_t CZeptrlContTraceK1g2g::start() {
    compute_constants();
    halves_produced_ = 0;
    halves_drained_ = 0;
    half_read_in_part_ = false;
    last_fill_ = -1;
    poll_counter_ = 0;
    static constexpr uint32_t select_half1 = 0x20000;
    static constexpr uint32_t zero = 0;
    static constexpr uint32_t all = 0xFFFFFFFFu;
    static constexpr uint32_t cpu_value = 0x12000000u;
    static constexpr uint32_t restart = fifo_control_restart;
    static const uint32_t filler[128] = {
#define F4 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu
#define F16 F4, F4, F4, F4
        F16, F16, F16, F16, F16,
        F16, F16, F16
#undef F16
#undef F4
    };
    batch_->reset(thread_handle_, thread_batch_timeout_ms);
    batch_->add(obx_space_window, true, obx_width_word, fifo_warning_, 4, &level_[1]);
    batch_->add(obx_space_window, true, obx_width_word, emem_control_, 4,
                const_cast<uint32_t*>(&select_half1));
    batch_->add(obx_space_window, true, obx_width_word, emem_half_[1] + half_size - 512, 512,
                const_cast<uint32_t*>(filler));
    batch_->add(obx_space_window, true, obx_width_word, emem_control_, 4,
                const_cast<uint32_t*>(&zero));
    if (trace_mode_ == 3) {
        batch_->add(obx_space_system, true, obx_width_word, status_494, 4,
                    const_cast<uint32_t*>(&all));
        for (uint32_t cpu = 0; cpu < descriptor_->num_cpus; ++cpu) {
            batch_->add(obx_space_system, true, obx_width_word, cpu_register_base_ + 0x100 * cpu, 4,
                        const_cast<uint32_t*>(&cpu_value));
        }
        batch_->add(obx_space_window, true, obx_width_word, fifo_control_, 4,
                    const_cast<uint32_t*>(&restart));
    }
    if (!run_batch()) {
        // No thread starts: the recording is over before it began.
        running_.store(false, std::memory_order_release);
        close_thread_handle();
        return static_cast<uint32_t>(error_.load(std::memory_order_acquire));
    }
    // The FIFO restart (or the re-arm) is among the thread's first accesses: when it fails, the
    // recording is over before it began, as when the batch above fails.
    const bool armed = trace_mode_ == 2 ? restart_fifo() : rearm(1);
    if (!armed) {
        running_.store(false, std::memory_order_release);
        close_thread_handle();
        return static_cast<uint32_t>(error_.load(std::memory_order_acquire));
    }
    start_clock();
    launch(false);
    return 0;
}

bool CZeptrlContTraceK1g2g::wait_for_data() {
    bool ok = false;
    const uint32_t now = read_word(obx_space_window, fifo_now_, &ok);
    if (!ok || now != fifo_offset_) return true;
    update_elapsed();
    if (stop_at_.recording_time_ms != 0 &&
        elapsed_ms_.load(std::memory_order_acquire) >= stop_at_.recording_time_ms) {
        request_stop();
        return true;
    }
    return false;
}

void CZeptrlContTraceK1g2g::drain_step() {
    update_elapsed();
    check_limits();
    if (stop_requested()) return;
    if (ring_full_wait(half_size)) return;
    bool ok = false;
    auto fill_offset = [&]() -> int32_t {
        const uint32_t now = read_word(obx_space_window, fifo_now_, &ok);
        return ok ? static_cast<int32_t>(now - fifo_offset_) : -1;
    };
    int32_t e = fill_offset();
    bool wrapped = false;
    if (halves_produced_ >= 1 && e == last_fill_) {
        if (trace_mode_ == 3) {
            const uint32_t v470 = read_word(obx_space_system, status_470, &ok);
            if (poll_counter_ > 10) {
                const uint32_t control = read_word(obx_space_window, fifo_control_, &ok);
                if (ok && (control & fifo_overflow_bit) != 0) {
                    error_.store(cont_error_overflow, std::memory_order_release);
                    request_stop();
                    wrapped = true;
                }
            }
            if (!wrapped) {
                ++poll_counter_;
                if ((v470 & 2) != 0) {
                    poll_counter_ = 0;
                    gaps_.fetch_add(1, std::memory_order_acq_rel);
                    wrapped = true;
                }
            }
        } else {
            const uint32_t control = read_word(obx_space_window, fifo_control_, &ok);
            if (ok && (control & fifo_wrapped_bit) != 0) {
                gaps_.fetch_add(1, std::memory_order_acq_rel);
                wrapped = true;
            }
        }
        if (wrapped) e = fill_offset();
    }
    last_fill_ = e;
    if (stop_requested()) return;
    if (static_cast<uint32_t>(e / static_cast<int32_t>(half_size)) != (halves_produced_ & 1)) {
        ++halves_produced_;
    } else if (!wrapped) {
        // No half completed. A size limit that the trace written into the current half reaches
        // ends the recording now, as the device may write nothing more: the final drain keeps the
        // trace up to the limit.
        if (size_reached_at_fill(e)) request_stop();
        return;
    }
    if (halves_drained_ < halves_produced_) {
        if (!drain_half(static_cast<int>(halves_drained_ & 1), half_size, half_size, 0)) return;
        ++halves_drained_;
    }
    if (!wrapped) return;
    if (trace_mode_ == 3) {
        int h = static_cast<int>((halves_produced_ - 1) & 1);
        if (early_wrap_ && early_wrap_advance()) h = static_cast<int>(halves_produced_ & 1);
        rearm(h);
        last_fill_ = -1;
    } else {
        // The module stopped at its warning level in the half drained now. Behind that fill the
        // half holds no trace of this lap (the start's gap marks, or the trace of a lap before), so
        // the half is kept up to the fill and completed with gap marks: the decoder shows the gap
        // there, before the trace that the restarted FIFO brings.
        const int half = static_cast<int>(halves_drained_ & 1);
        const uint32_t start = static_cast<uint32_t>(half) * half_size;
        const uint32_t at = static_cast<uint32_t>(e) - start;
        // (A fill outside the half, at its end or in the other one, leaves the half whole.)
        const uint32_t trace = static_cast<uint32_t>(e) >= start && at < half_size ? at : half_size;
        if (!drain_half(half, half_size, trace, gap_mark)) return;
        ++halves_drained_;
        restart_fifo();
        halves_produced_ = halves_drained_ = (halves_produced_ + 1) & ~1u;
        last_fill_ = -1;
    }
}

void CZeptrlContTraceK1g2g::finish() {
    uint32_t e = 0;
    obx_write_word(thread_handle_, obx_space_window, fifo_control_, fifo_control_stop_fifo, &e);
    if (!half_read_in_part_) drain_to_fill();
    if (trace_mode_ == 3) rearm(0);
    running_.store(false, std::memory_order_release);
}

bool CZeptrlContTraceK1g2g::size_reached() const {
    return stop_at_.trace_size_kb != 0 && produced() / 1024 >= stop_at_.trace_size_kb;
}

bool CZeptrlContTraceK1g2g::size_reached_at_fill(int32_t fill) const {
    if (stop_at_.trace_size_kb == 0 || fill < 0) return false;
    // The trace not yet drained: from the start of the next half to drain up to the fill.
    const uint32_t start = (halves_drained_ & 1) * half_size;
    const uint32_t pending = (static_cast<uint32_t>(fill) + fifo_size - start) % fifo_size;
    return produced() + pending >= uint64_t{stop_at_.trace_size_kb} * 1024;
}

void CZeptrlContTraceK1g2g::drain_to_fill() {
    if (size_reached()) return;
    // The trace not yet drained runs from the start of the next half to drain up to the FIFO's
    // fill: none, part of that half, or that half whole and part of the other one. Memory behind
    // the fill holds no trace of this recording (never written, the start's marks, or trace of a
    // lap before), so none of it is kept.
    uint32_t now = 0;
    if (!read_status_word(obx_space_window, fifo_now_, &now)) return;
    // (A fill at the FIFO's end is one at its start, as the polls take it.)
    const uint32_t at = now - fifo_offset_;
    if (at > fifo_size) return;
    int half = static_cast<int>(halves_drained_ & 1);
    uint32_t pending = (at + fifo_size - static_cast<uint32_t>(half) * half_size) % fifo_size;
    while (pending != 0 && !size_reached()) {
        const uint32_t bytes = std::min(pending, half_size);
        // The final drain goes into the ring only when it fits: a ring the reader has not emptied
        // keeps its unread bytes rather than having them overwritten.
        if (fill() + (bytes + 1023) / 1024 * 1024 > ring_size) return;
        if (!drain_half(half, bytes, bytes, 0)) return;
        pending -= bytes;
        half ^= 1;
    }
}

}  // namespace zept::recorder
