// Mini-module class: the recording buffer in the module's 8 KB trace RAM.
//
// MINIZEPT_FIFOBOT and MINIZEPT_FIFOTOP hold the first and last byte offset of the buffer in the
// TRAM, MINIZEPT_FIFOPRE how much is kept before a trigger, and the top byte of MINIZEPT_MCXACT22
// the stop-when-full action (its lower three bytes are the trace-recording actions of the
// triggers).
#include <algorithm>

#include "config_model/catalogue/trace_module_kind.h"
#include "config_regs_mz.h"
#include "config_regs_mz_fields.h"

namespace zept {

namespace {

constexpr uint32_t trace_memory_tram = 3;
// The trace RAM, the mini module's whole buffer, as the catalogue reports it.
constexpr uint32_t tram_kb = mini_trace_ram_kb;
constexpr uint32_t min_kb = 2;
// Stop-when-full action in the top byte of MCXACT22.
constexpr uint32_t stop_full = 0xE0;
// The trace-recording actions that a circular buffer may carry in the lower bytes of MCXACT22: the
// instruction-pointer trigger, the data trigger and the suspend trigger.
constexpr uint32_t record_actions[3] = {0xCB, 0xCA, 0x4F};
// Largest trace-memory window handed to the recorder.
constexpr uint64_t max_window = 0x200000;

uint32_t align_down_32(uint32_t value) { return value & ~31u; }

// Trigger position that a FIFOPRE gives in a circular buffer whose last byte lies `span` bytes
// after its first. The thresholds are computed in 64 bits so that no buffer size makes them wrap.
uint32_t circular_position(uint32_t span, uint32_t pre) {
    if (pre >= align_down_32(span - 56)) return ZCTRL_TRITRA_END;
    const uint64_t c = static_cast<uint32_t>(span - 512);
    if (c * 75 / 100 < pre) return ZCTRL_TRITRA_90;
    if (c * 45 / 100 < pre) return ZCTRL_TRITRA_60;
    if (c * 20 / 100 < pre) return ZCTRL_TRITRA_30;
    if (pre != 0) return ZCTRL_TRITRA_10;
    return ZCTRL_TRITRA_START;
}

}  // namespace

void CZeptConfigRegsMz::get_recbuf(zctrl_recbuf_ctrl_st* out) {
    const uint32_t bot = regs_[mz_regs::minizept_fifobot.number];
    const uint32_t pre = regs_[mz_regs::minizept_fifopre.number];
    const uint32_t top = regs_[mz_regs::minizept_fifotop.number];
    const uint32_t record = regs_[mz::act_record];

    zctrl_recbuf_ctrl_st r = {};
    r.addr_kb_start = bot >> 10;
    r.size_kb = (top - bot + 1) >> 10;
    r.base_addr = tram_read_address_;
    r.trace_memory = trace_memory_tram;

    const uint32_t stop = mz::byte_of(record, 3);
    bool circular = stop == 0;
    for (uint32_t b = 0; b < 3 && circular; ++b) {
        const uint32_t action = mz::byte_of(record, b);
        circular = action == 0 || action == record_actions[b];
    }
    if (pre == 0 && stop == stop_full) {
        r.zctrl_recbuf = ZCTRL_RECBUF_STOP_FULL;
        r.zctrl_tritra = ZCTRL_TRITRA_END;
    } else if (circular) {
        r.zctrl_recbuf = ZCTRL_RECBUF_CIRCULAR;
        r.zctrl_tritra = circular_position(top - bot, pre);
    } else {
        r.zctrl_recbuf = ZCTRL_RECBUF_COMPLEX;
        r.zctrl_tritra = ZCTRL_TRITRA_COMPLEX;
    }
    recbuf_ = r;
    *out = r;
}

void CZeptConfigRegsMz::set_recbuf(const zctrl_recbuf_ctrl_st* in) {
    if (!begin_set()) return;
    recbuf_ = *in;

    uint32_t size = in->size_kb;
    if (size == 0) size = tram_kb;
    size = std::clamp(size, min_kb, tram_kb);
    // The buffer always starts at the beginning of the TRAM.
    const uint32_t start = 0;
    recbuf_.addr_kb_start = start;
    recbuf_.size_kb = size;
    recbuf_.trace_memory = trace_memory_tram;

    const uint32_t bot = start * 1024;
    const uint32_t top = (start + size) * 1024 - 1;
    const uint32_t span = top - bot;
    uint32_t pre = regs_[mz_regs::minizept_fifopre.number];
    uint32_t record = regs_[mz::act_record];
    switch (in->zctrl_recbuf) {
        case ZCTRL_RECBUF_STOP_FULL:
            pre = 0;
            // Only the stop action's byte: the lower bytes are the triggers' recording actions,
            // which must survive (the configuration list rewrites the buffer on every export).
            record = mz::with_byte(record, 3, stop_full);
            break;
        case ZCTRL_RECBUF_FIFO_IFTG:
        case ZCTRL_RECBUF_FIFO_IFSD: pre = align_down_32(span); break;
        case ZCTRL_RECBUF_CIRCULAR: {
            const uint32_t position = in->zctrl_tritra;
            if (position == ZCTRL_TRITRA_END) {
                pre = align_down_32(span);
            } else if (position == ZCTRL_TRITRA_START) {
                pre = 0;
            } else if (position < ZCTRL_TRITRA_END) {
                pre = align_down_32(std::max<uint32_t>((span * position + 512) / 100, 1024));
            }
            record = mz::with_byte(record, 3, 0);
            break;
        }
        default: break;
    }
    regs_[mz_regs::minizept_fifobot.number] = bot;
    regs_[mz_regs::minizept_fifotop.number] = top;
    regs_[mz_regs::minizept_fifopre.number] = pre;
    regs_[mz::act_record] = record;
}

void CZeptConfigRegsMz::normalise_recbuf() {
    zctrl_recbuf_ctrl_st buffer;
    get_recbuf(&buffer);
    const uint32_t bot = regs_[mz_regs::minizept_fifobot.number];
    const uint32_t top = regs_[mz_regs::minizept_fifotop.number];
    const uint32_t pre = regs_[mz_regs::minizept_fifopre.number];
    set_recbuf(&buffer);
    // A circular buffer that keeps its bounds keeps its FIFOPRE: it reads back as the trigger
    // position already, and writing that position again could move it (30 % of a 2 KB buffer is
    // written as the 1 KB floor, which reads back as 60 %; 60 % is written as 1216, which reads
    // back as 90 %). A FIFOPRE beyond the buffer's last byte is no fill level the buffer reaches;
    // it goes out as set_recbuf writes the position it reads as.
    if (buffer.zctrl_recbuf == ZCTRL_RECBUF_CIRCULAR &&
        regs_[mz_regs::minizept_fifobot.number] == bot &&
        regs_[mz_regs::minizept_fifotop.number] == top && pre <= top - bot) {
        regs_[mz_regs::minizept_fifopre.number] = pre;
    }
}

const char* CZeptConfigRegsMz::recbuf_refusal(const zctrl_recbuf_ctrl_st& in) const {
    if (in.zctrl_recbuf != ZCTRL_RECBUF_FIFO_IFTG && in.zctrl_recbuf != ZCTRL_RECBUF_FIFO_IFSD)
        return nullptr;
    return "FIFO modes are not supported by the mini trace module";
}

void CZeptConfigRegsMz::get_exported_recbuf(zctrl_recbuf_ctrl_st* out) const {
    export_copy()->get_recbuf(out);
}

void CZeptConfigRegsMz::get_trace_memory_window(uint32_t* start, uint32_t* size) {
    const uint32_t bot = regs_[mz_regs::minizept_fifobot.number];
    const uint32_t top = regs_[mz_regs::minizept_fifotop.number];
    if (bot < top) {
        // In 64 bits: a buffer reaching the last offset must not wrap to size 0.
        const uint64_t bytes = static_cast<uint64_t>(top) - bot + 1;
        *size = static_cast<uint32_t>(std::min(bytes, max_window));
        *start = tram_address_ + bot;
    } else {
        *start = 0;
        *size = 0;
    }
}

}  // namespace zept
