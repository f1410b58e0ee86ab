// Generation-3 configuration class: the recording buffer. A buffer lies in the on-chip trace
// buffers (TBUF0 of ZEPT4P, TBUF1 of ZEPT2P) or, through TRIF, in system memory; the FIFO registers
// bound it, FIFOPRE places the trigger in a circular buffer, and the MCX actions 29 and 84 with
// MCX event 17 choose what happens when it fills.
#include <algorithm>
#include <cstring>
#include <memory>

#include "config_model/catalogue/trace_module_kind.h"
#include "config_regs_k3g.h"
#include "config_regs_k3g_numbers.h"

namespace zept {

namespace {

constexpr uint32_t buffer_mode_action = 0x51000000u;  // bits 24-31 of MCXACT29 for every mode
constexpr uint32_t buffer_full_event = 0xFFFBFFFFu;   // MCXEVT17
constexpr uint32_t code_stop_full = 0xE0;
constexpr uint32_t code_circular = 0xA0;
constexpr uint32_t code_fifo = 0x00;
constexpr uint32_t trif_tbuf = 2;       // TRIF_CTRL: trace buffers, stop when full or circular
constexpr uint32_t trif_tbuf_fifo = 6;  // TRIF_CTRL: trace buffers as FIFO
constexpr uint32_t trif_ram = 3;        // TRIF_CTRL: system memory
constexpr uint32_t memory_tbuf = 4;
constexpr uint32_t memory_ram = 8;
constexpr uint32_t memory_xtm = 2;

bool is_fifo_mode(uint32_t mode) {
    return mode == ZCTRL_RECBUF_FIFO_IFTG || mode == ZCTRL_RECBUF_FIFO_IFSD;
}

// Trace-buffer capacity in KB by the device's CPU-block count (ZEPT4P only, both, ZEPT2P only): the
// buffers of the modules it has, by the rule from which the catalogue derives the size a record
// reports.
constexpr uint32_t k3g_tbuf_size_kb(uint32_t cpu_blocks) {
    return module_trace_buffer_kb(trace_module_profile(TraceModuleKind::k3g), cpu_blocks, false);
}

}  // namespace

void CZeptConfigRegsK3g::get_recbuf(zctrl_recbuf_ctrl_st* out) {
    std::memset(out, 0, sizeof *out);
    out->zctrl_recbuf = ZCTRL_RECBUF_COMPLEX;
    out->zctrl_tritra = ZCTRL_TRITRA_COMPLEX;

    uint32_t marker = 0;
    if (!get_masked(k3g_regs::zept4p_mcxevt(0).number, &marker)) return;
    if (marker != 0 && marker != marker_not_set) return;

    std::memset(&recbuf_, 0, sizeof recbuf_);
    // Only buffers that start at their bottom are described.
    if (reg(k3g_regs::zept4p_fifobot.number) != 0 ||
        reg(k3g_regs::zept4p_fifobot.number + k3g::twin_offset) != 0)
        return;

    const uint32_t top4 = reg(k3g_regs::zept4p_fifotop.number);
    const uint32_t top2 = reg(k3g_regs::zept4p_fifotop.number + k3g::twin_offset);
    if (reg(k3g_regs::trif_tmebase.number) == 0 && reg(k3g_regs::trif_tmectrl.number) == 0) {
        recbuf_.trace_memory = memory_tbuf;
        recbuf_.base_addr = window_first_ + (has4_ ? k3g::tbuf0_offset : k3g::tbuf1_offset);
        recbuf_.size_kb = ((has4_ ? top4 + 1 : 0) + (has2_ ? top2 + 1 : 0)) / 1024;
    } else {
        recbuf_.trace_memory = memory_ram;
        recbuf_.size_kb = reg(k3g_regs::trif_tmectrl.number) >> 16;
        recbuf_.base_addr = reg(k3g_regs::trif_tmebase.number);
    }

    recbuf_.zctrl_recbuf = ZCTRL_RECBUF_COMPLEX;
    uint32_t action = 0;
    if (!get_masked(k3g_regs::zept4p_mcxact(29).number, &action) ||
        (action & 0xFF000000u) != buffer_mode_action) {
        return;
    }
    switch (action & 0xFF) {
        case code_stop_full:
            recbuf_.zctrl_recbuf = ZCTRL_RECBUF_STOP_FULL;
            // A reduced buffer on a device with both modules: the size is TBUF0's.
            if (recbuf_.trace_memory == memory_tbuf && has4_ && has2_ && recbuf_.size_kb != 48) {
                recbuf_.size_kb = (top4 + 1) / 1024;
            }
            break;
        case code_circular: recbuf_.zctrl_recbuf = ZCTRL_RECBUF_CIRCULAR; break;
        case code_fifo:
            // Both FIFO modes read back as the one with trace gaps; whether the device is
            // suspended when the FIFO is full is kept apart (suspend_when_full_) for the lists.
            if (reg(k3g_regs::trif_ctrl.number) == trif_tbuf_fifo)
                recbuf_.zctrl_recbuf = ZCTRL_RECBUF_FIFO_IFTG;
            break;
        default: break;
    }

    uint32_t copy = 0;
    uint32_t full = 0;
    if (!get_masked(k3g_regs::zept4p_mcxact(84).number, &copy) || copy != action) return;
    if (!get_masked(k3g_regs::zept4p_mcxevt(17).number, &full) || full != buffer_full_event) return;

    compute_trigger_position();
    *out = recbuf_;
    // The module's watch 5 tells that the buffer filled up: in a FIFO that suspends the device when
    // full (the kept suspension, as get_exported_recbuf reads it) it is the suspension.
    TriggerInfo& watch5 = module_triggers_[5];
    std::memset(&watch5, 0, sizeof watch5);
    if (recbuf_.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFTG && suspend_when_full_ != 0) {
        watch5.opoint = opoint_module;
        watch5.index = 5;
        watch5.name = "IFSD";
        watch5.text = "Device suspended due to fill level of on-chip trace buffer";
        watch5.rec_trigger = 16;
    }
}

void CZeptConfigRegsK3g::compute_trigger_position() {
    recbuf_.zctrl_tritra = ZCTRL_TRITRA_COMPLEX;
    const uint32_t size4 =
        reg(k3g_regs::zept4p_fifotop.number) - reg(k3g_regs::zept4p_fifobot.number) + 1;
    const uint32_t size2 = reg(k3g_regs::zept4p_fifotop.number + k3g::twin_offset) -
                           reg(k3g_regs::zept4p_fifobot.number + k3g::twin_offset) + 1;
    const uint32_t pre4 = reg(k3g_regs::zept4p_fifopre.number);
    const uint32_t pre2 = reg(k3g_regs::zept4p_fifopre.number + k3g::twin_offset);
    // The buffer of the first present module decides (TBUF1 on a device with only ZEPT2P).
    const bool second_only = !has4_ && has2_;
    const uint32_t size = second_only ? size2 : size4;
    const uint32_t pre = second_only ? pre2 : pre4;

    const bool circular = recbuf_.zctrl_recbuf == ZCTRL_RECBUF_CIRCULAR;
    if (circular) {
        if (recbuf_.trace_memory == memory_tbuf) {
            if (pre4 > size4 || pre2 > size2) return;
        } else {
            // A buffer in system memory has one pretrigger for all present modules.
            uint32_t common = 0;
            if (!get_masked(k3g_regs::zept4p_fifopre.number, &common)) return;
        }
    }
    if (!circular) {
        recbuf_.zctrl_tritra = ZCTRL_TRITRA_END;
    } else if (pre == size - 4096) {
        recbuf_.zctrl_tritra = ZCTRL_TRITRA_END;
    } else if (pre > size * 75 / 100) {
        recbuf_.zctrl_tritra = ZCTRL_TRITRA_90;
    } else if (pre > size * 45 / 100) {
        recbuf_.zctrl_tritra = ZCTRL_TRITRA_60;
    } else if (pre > size * 20 / 100) {
        recbuf_.zctrl_tritra = ZCTRL_TRITRA_30;
    } else if (pre > 0) {
        recbuf_.zctrl_tritra = ZCTRL_TRITRA_10;
    } else {
        recbuf_.zctrl_tritra = ZCTRL_TRITRA_START;
    }
}

void CZeptConfigRegsK3g::set_recbuf(const zctrl_recbuf_ctrl_st* in) {
    if (!begin_set() || !write_buffer(*in)) return;
    if (descriptor_->num_cpu_blocks > 4 && get_mcx_time() == ZCTRL_TIME_TICKS &&
        recbuf_.zctrl_recbuf != ZCTRL_RECBUF_STOP_FULL) {
        set_mcx_time(ZCTRL_TIME_R_AND_TICKS);
    }
}

bool CZeptConfigRegsK3g::write_buffer(const zctrl_recbuf_ctrl_st& r) {
    restore_default(k3g_regs::zept4p_fifotop.number);
    restore_default(k3g_regs::zept4p_fifotop.number + k3g::twin_offset);
    std::memset(&recbuf_, 0, sizeof recbuf_);
    recbuf_.zctrl_recbuf = r.zctrl_recbuf;
    suspend_when_full_ = r.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFSD ? 1 : 0;
    const uint32_t capacity_kb = k3g_tbuf_size_kb(descriptor_->num_cpu_blocks);

    if (is_fifo_mode(r.zctrl_recbuf)) {
        recbuf_.trace_memory = memory_tbuf;  // the FIFO modes always use the trace buffers
        recbuf_.size_kb = capacity_kb;
    } else {
        recbuf_.trace_memory =
            (r.trace_memory == 0 || r.base_addr == 0) ? memory_tbuf : r.trace_memory;
        recbuf_.zctrl_tritra = r.zctrl_tritra;
    }

    if (recbuf_.trace_memory == memory_tbuf) {
        uint32_t size = capacity_kb;
        if (r.zctrl_recbuf == ZCTRL_RECBUF_STOP_FULL && r.size_kb > 0 && r.size_kb < capacity_kb) {
            size = (r.size_kb + 3) / 4 * 4;
        }
        recbuf_.size_kb = size;
        recbuf_.base_addr = window_first_ + (has4_ ? k3g::tbuf0_offset : k3g::tbuf1_offset);
        // A reduced size applies to each buffer separately, up to its own capacity.
        if (has4_) put(k3g_regs::zept4p_fifotop.number, size < 32 ? size * 1024 - 1 : 0x7FFFu);
        if (has2_)
            put(k3g_regs::zept4p_fifotop.number + k3g::twin_offset,
                size < 16 ? size * 1024 - 1 : 0x3FFFu);
    } else if (recbuf_.trace_memory == memory_ram) {
        recbuf_.base_addr = r.base_addr & ~7u;
        uint32_t size = r.size_kb < 32 ? 32 : (r.size_kb > 4096 ? 4096 : r.size_kb);
        if (r.zctrl_recbuf == ZCTRL_RECBUF_STOP_FULL) {
            set_masked(k3g_regs::zept4p_fifotop.number, size * 1024 - 1, 0xFFFFFFFFu);
        } else if (has4_ && has2_) {
            size = size / 8 * 8;
            set_masked(k3g_regs::zept4p_fifotop.number, size / 2 * 1024 - 1, 0xFFFFFFFFu);
        } else {
            size = size / 4 * 4;
            set_masked(k3g_regs::zept4p_fifotop.number, size * 1024 - 1, 0xFFFFFFFFu);
        }
        recbuf_.size_kb = size;
    } else {
        return false;  // other trace memories are kept in the record only
    }

    if (recbuf_.trace_memory == memory_tbuf) {
        put(k3g_regs::trif_ctrl.number,
            is_fifo_mode(recbuf_.zctrl_recbuf) ? trif_tbuf_fifo : trif_tbuf);
        restore_default(k3g_regs::trif_tmectrl.number);
        restore_default(k3g_regs::trif_tmebase.number);
        restore_default(k3g_regs::trif_tmepre.number);
    } else {
        put(k3g_regs::trif_ctrl.number, trif_ram);
        put(k3g_regs::trif_tmectrl.number, recbuf_.size_kb << 16);
        put(k3g_regs::trif_tmebase.number, recbuf_.base_addr);
        put(k3g_regs::trif_tmepre.number,
            recbuf_.zctrl_recbuf == ZCTRL_RECBUF_CIRCULAR ? recbuf_.size_kb : 0u);
    }

    apply_pretrigger();

    if (recbuf_.zctrl_recbuf != ZCTRL_RECBUF_COMPLEX) {
        uint32_t code = code_stop_full;
        if (recbuf_.zctrl_recbuf == ZCTRL_RECBUF_CIRCULAR) code = code_circular;
        if (is_fifo_mode(recbuf_.zctrl_recbuf)) code = code_fifo;
        set_masked(k3g_regs::zept4p_mcxact(29).number, code, 0xFF);
        set_masked(k3g_regs::zept4p_mcxact(29).number, buffer_mode_action, 0xFF000000u);
        uint32_t action = 0;
        get_masked(k3g_regs::zept4p_mcxact(29).number, &action);
        set_masked(k3g_regs::zept4p_mcxact(84).number, action, 0xFFFFFFFFu);
        set_masked(k3g_regs::zept4p_mcxevt(17).number, buffer_full_event, 0xFFFFFFFFu);
    }
    return true;
}

void CZeptConfigRegsK3g::apply_pretrigger() {
    const uint32_t size4 =
        reg(k3g_regs::zept4p_fifotop.number) - reg(k3g_regs::zept4p_fifobot.number) + 1;
    const uint32_t size2 = reg(k3g_regs::zept4p_fifotop.number + k3g::twin_offset) -
                           reg(k3g_regs::zept4p_fifobot.number + k3g::twin_offset) + 1;
    uint32_t p4 = 0;
    uint32_t p2 = 0;
    const uint32_t mode = recbuf_.zctrl_recbuf;
    if (is_fifo_mode(mode)) {
        p4 = size4 - 1;
        p2 = size2 - 1;
    } else if (mode == ZCTRL_RECBUF_CIRCULAR) {
        const int32_t t = static_cast<int32_t>(recbuf_.zctrl_tritra);
        // Silicon steps whose pretrigger is set in whole 4 KB units.
        const bool coarse = device_coarse_pretrigger(device_type_);
        if (t == 100) {
            p4 = size4 - 1;
            p2 = size2 - 1;
        } else if (t > 0 && t < 100) {
            const uint32_t percent = static_cast<uint32_t>(t);
            p4 = (size4 * percent + 2048) / 100 / 1024 * 1024;
            p2 = (size2 * percent + 2048) / 100 / 1024 * 1024;
            if (p4 < 4096) p4 = 4096;
            if (p2 < 4096) p2 = 4096;
            if (coarse) {
                if (p4 >= 0x7000) p4 = 0x6000;
                if (p2 >= 0x3000) p2 = 0x2000;
            }
        }
        if (coarse) {
            p4 = p4 / 4096 * 4096;
            p2 = p2 / 4096 * 4096;
        }
    } else if (mode != ZCTRL_RECBUF_STOP_FULL) {
        return;
    }

    if (recbuf_.trace_memory == memory_tbuf && mode == ZCTRL_RECBUF_CIRCULAR) {
        put(k3g_regs::zept4p_fifopre.number, p4 & ~0x1Fu);
        put(k3g_regs::zept4p_fifopre.number + k3g::twin_offset, p2 & ~0x1Fu);
    } else {
        // One value for every present module, computed from the first present module's buffer.
        const uint32_t p = (!has4_ && has2_) ? p2 : p4;
        set_masked(k3g_regs::zept4p_fifopre.number, p & ~0x1Fu, 0xFFFFFFFFu);
    }
}

void CZeptConfigRegsK3g::get_trace_memory_window(uint32_t*, uint32_t*) {}

void CZeptConfigRegsK3g::get_memory_tiles(uint32_t* tiles, uint32_t* tile_pairs) {
    if (recbuf_.trace_memory == memory_xtm) {
        *tiles = 0x30000;
        *tile_pairs = 0;
        return;
    }
    uint32_t one = 0;
    uint32_t two = 0;
    const uint32_t first = reg(k3g_regs::zept4p_fifobot.number) / 4096;
    const uint32_t last = reg(k3g_regs::zept4p_fifotop.number) / 4096;
    // A buffer in system memory reaches far beyond the 32 tiles the masks can tell.
    for (uint32_t t = first; t <= last && t < 32; ++t) {
        one |= 1u << t;
        if (t < 16) two |= 3u << (2 * t);
    }
    *tiles = one;
    *tile_pairs = two;
}

// ----- the buffer as the configuration list writes it ------------------------------------------

namespace {

// The FIFOTOP that set_recbuf writes for the buffer of a module whose FIFOTOP reads `top`: the
// size in whole KB that get_recbuf reads, in the trace buffers rounded up to whole 4 KB from 4 KB
// to the buffer's capacity (`capacity` bytes), in system memory from 16 KB (half of the smallest
// buffer on two modules) to 4 MB. A FIFOTOP that set_recbuf writes gives itself.
uint32_t written_top(uint32_t top, bool system_memory, uint32_t capacity) {
    uint64_t kb = (uint64_t{top} + 1) / 1024;
    if (system_memory) {
        kb = std::clamp<uint64_t>(kb, 16, 4096);
    } else {
        kb = std::clamp<uint64_t>((kb + 3) / 4 * 4, 4, capacity / 1024);
    }
    return static_cast<uint32_t>(kb * 1024 - 1);
}

}  // namespace

bool CZeptConfigRegsK3g::buffer_in_system_memory() const {
    return reg(k3g_regs::trif_tmebase.number) != 0 || reg(k3g_regs::trif_tmectrl.number) != 0;
}

bool CZeptConfigRegsK3g::bounds_as_written() const {
    const bool system_memory = buffer_in_system_memory();
    for (const uint32_t module : {0u, k3g::twin_offset}) {
        if (!module_present(module + k3g_regs::zept4p_fifotop.number)) continue;
        const uint32_t top = reg(module + k3g_regs::zept4p_fifotop.number);
        if (reg(module + k3g_regs::zept4p_fifobot.number) != 0 ||
            written_top(top, system_memory, tbuf_capacity(module)) != top)
            return false;
    }
    return true;
}

uint32_t CZeptConfigRegsK3g::tbuf_capacity(uint32_t module) {
    return module == 0 ? k3g::tbuf0_end - k3g::tbuf0_offset : k3g::tbuf1_end - k3g::tbuf1_offset;
}

void CZeptConfigRegsK3g::normalise_recbuf() {
    // A module the device lacks has no line in the list, so a file or record loaded from the list
    // holds its defaults; get_recbuf reads that module's buffer registers all the same.
    for (const uint32_t module : {0u, k3g::twin_offset}) {
        if (module_present(module + k3g_regs::zept4p_fifotop.number)) continue;
        for (const RegisterId& r :
             {k3g_regs::zept4p_fifobot, k3g_regs::zept4p_fifopre, k3g_regs::zept4p_fifotop})
            restore_default(module + r.number);
    }
    // Bounds that set_recbuf writes go out as they are, whatever else the registers hold: so does
    // every buffer it wrote, and the default one. A read-only object keeps what it was loaded
    // with, as set_recbuf writes nothing there.
    if (read_only_ || bounds_as_written()) return;

    // The bounds of the buffer that the registers describe: set_recbuf's buffers start at the
    // bottom of their trace buffer or memory, and their top is a whole number of its granules.
    const bool system_memory = buffer_in_system_memory();
    for (const uint32_t module : {0u, k3g::twin_offset}) {
        if (!module_present(module + k3g_regs::zept4p_fifotop.number)) continue;
        const uint32_t top_number = module + k3g_regs::zept4p_fifotop.number;
        put(module + k3g_regs::zept4p_fifobot.number, 0);
        put(top_number, written_top(reg(top_number), system_memory, tbuf_capacity(module)));
    }

    // A buffer that the registers describe now is written as set_recbuf writes it. Registers
    // that describe no buffer (its mode or its marker is used otherwise) keep the rest.
    zctrl_recbuf_ctrl_st buffer;
    get_recbuf(&buffer);
    if (buffer.zctrl_recbuf == ZCTRL_RECBUF_COMPLEX) return;
    const uint32_t pre4 = reg(k3g_regs::zept4p_fifopre.number);
    const uint32_t pre2 = reg(k3g_regs::zept4p_fifopre.number + k3g::twin_offset);
    // Both FIFO modes read back as the one with trace gaps; the suspension stays as it was. The
    // time-stamp mode stays as the registers hold it: the buffer's bounds are all that change.
    const uint8_t suspend = suspend_when_full_;
    begin_set();
    write_buffer(buffer);
    suspend_when_full_ = suspend;

    // A circular buffer keeps pretriggers that lie inside it as set_recbuf bounds it: they read
    // back as the trigger position already, whereas the position set_recbuf wrote was read from
    // the bounds before, which may lie far from its own (it gives every circular buffer in the
    // trace buffers their whole size, and one in system memory the size in TRIF_TMECTRL).
    // Every module of a buffer in system memory has the one pretrigger.
    if (buffer.zctrl_recbuf != ZCTRL_RECBUF_CIRCULAR) return;
    const bool inside4 = !has4_ || pre4 <= reg(k3g_regs::zept4p_fifotop.number);
    const bool inside2 = !has2_ || pre2 <= reg(k3g_regs::zept4p_fifotop.number + k3g::twin_offset);
    if (buffer_in_system_memory() && !(inside4 && inside2 && (pre4 == pre2 || !has4_ || !has2_)))
        return;
    if (has4_ && inside4) put(k3g_regs::zept4p_fifopre.number, pre4);
    if (has2_ && inside2) put(k3g_regs::zept4p_fifopre.number + k3g::twin_offset, pre2);
}

std::unique_ptr<CZeptConfigRegsK3g> CZeptConfigRegsK3g::export_copy() const {
    std::unique_ptr<CZeptConfigRegsK3g> copy(new CZeptConfigRegsK3g(*this));
    copy->normalise_recbuf();
    return copy;
}

void CZeptConfigRegsK3g::get_exported_recbuf(zctrl_recbuf_ctrl_st* out) const {
    const std::unique_ptr<CZeptConfigRegsK3g> copy = export_copy();
    copy->get_recbuf(out);
    // The list suspends the device when the FIFO is full exactly when the kept suspension goes with
    // a FIFO that the registers read back as: the caller reads that buffer, and sees the
    // suspension go where a list leaves it out.
    if (out->zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFTG && copy->suspend_when_full_ != 0)
        out->zctrl_recbuf = ZCTRL_RECBUF_FIFO_IFSD;
}

}  // namespace zept
