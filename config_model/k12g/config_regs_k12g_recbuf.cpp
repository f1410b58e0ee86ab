// Recording buffer of the full trace module of generations 1 and 2: translation between the FIFO
// and MCX registers and zctrl_recbuf_ctrl_st, the trace-memory window and the EMEM tiles.
//
// The buffer lies either in the TCM (EMEM tiles, addressed from the first tile) or in the XTM, a
// 16-KB extended trace memory that the module sees inside its FIFO address space around the end of
// the first tile. Buffers are made of 4-KB granules, at least two.
#include <cstring>

#include "config_regs_k12g.h"
#include "config_regs_k12g_regs.h"

namespace zept {

using namespace k12g;

namespace {

constexpr uint32_t never_set = 0xEFEFEFEFu;  // ZEPT_FIFOTOP of a buffer that was never set
constexpr uint32_t min_buffer_kb = 8;
constexpr uint32_t max_window_bytes = 0x200000;
constexpr uint32_t mem_tcm = 1;
constexpr uint32_t mem_xtm = 2;

constexpr uint32_t round_up4(uint32_t v) { return v > 0xFFFFFFFCu ? 0xFFFFFFFCu : (v + 3u) & ~3u; }

}  // namespace

uint32_t CZeptConfigRegsK12g::xtm_fifo_position() const {
    return (tile_kb_ - xtm_kb_ / 2u) * 1024u;
}

bool CZeptConfigRegsK12g::reads_as_xtm(uint32_t bot, uint32_t top, uint32_t mode) const {
    // A buffer starting at the XTM's first byte and ending inside it lies in the XTM. So does a
    // FIFO buffer anywhere inside it (registers written directly, or a file of a former release,
    // which kept a caller's start): set_recbuf puts every FIFO buffer of a device with an XTM
    // there, so such a buffer is never one of the TCM.
    const uint32_t xtm_first = xtm_fifo_position();
    const uint32_t xtm_end = (tile_kb_ + xtm_kb_ / 2u) * 1024u;
    const bool fifo = mode == ZCTRL_RECBUF_FIFO_IFTG || mode == ZCTRL_RECBUF_FIFO_IFSD;
    return top < xtm_end && (bot == xtm_first || (fifo && bot > xtm_first && bot < top));
}

void CZeptConfigRegsK12g::get_recbuf(zctrl_recbuf_ctrl_st* out) {
    std::memset(out, 0, sizeof *out);
    out->zctrl_recbuf = ZCTRL_RECBUF_COMPLEX;
    out->zctrl_tritra = ZCTRL_TRITRA_COMPLEX;
    const uint32_t bot = reg(k12g_regs::zept_fifobot.number);
    const uint32_t top = reg(k12g_regs::zept_fifotop.number);
    if (top == never_set) return;
    const uint32_t evt0 = reg(k12g_regs::zept_mcxevt(0).number);
    if (evt0 != 0 && evt0 != not_set_marker()) return;

    std::memset(&recbuf_, 0, sizeof recbuf_);
    recbuf_.size_kb = (top + 1u - bot) / 1024u;

    const uint32_t c = reg(k12g_regs::zept_mcxact(29).number) & 0xFFu;
    const bool evt16_default = is_default_reg(k12g_regs::zept_mcxevt(16).number);
    const bool act31_default = is_default_reg(k12g_regs::zept_mcxact(31).number);
    uint32_t mode = ZCTRL_RECBUF_COMPLEX;
    if (c == 0xE0 && evt16_default && act31_default) {
        mode = ZCTRL_RECBUF_STOP_FULL;
    } else if (c == 0xA0 && evt16_default && act31_default) {
        mode = ZCTRL_RECBUF_CIRCULAR;
    } else if (c == 0x50 && reg(k12g_regs::zept_mcxevt(16).number) == 0xFFFFFFFBu &&
               act31_default) {
        mode = ZCTRL_RECBUF_FIFO_IFTG;
    } else if (c == 0 && reg(k12g_regs::zept_mcxevt(16).number) == 0xFFFFFFFBu &&
               reg(k12g_regs::zept_mcxact(9).number) == 0x37000000u &&
               reg(k12g_regs::zept_mcxact(31).number) == 0xD7u &&
               reg(k12g_regs::zept_mcxccl(14).number) == 0x1110u &&
               reg(k12g_regs::zept_mcxlmt(14).number) == 0 &&
               reg(k12g_regs::zept_mcxevt(23).number) == 0xEFFFFFFFu) {
        mode = ZCTRL_RECBUF_FIFO_IFSD;
    }
    recbuf_.zctrl_recbuf = mode;

    const uint32_t xtm_first = xtm_fifo_position();
    if (reads_as_xtm(bot, top, mode)) {
        recbuf_.trace_memory = mem_xtm;
        recbuf_.base_addr = trace_mem_base_ + xtm_target_offset();
        recbuf_.addr_kb_start = bot / 1024u - xtm_first / 1024u;
    } else {
        recbuf_.trace_memory = mem_tcm;
        recbuf_.base_addr = trace_mem_base_;
        recbuf_.addr_kb_start = bot / 1024u;
    }
    recbuf_.zctrl_tritra = derive_trigger_position();
    *out = recbuf_;

    TriggerInfo* info = get_trigger_info(opoint_module, 5);
    std::memset(info, 0, sizeof *info);
    if (mode == ZCTRL_RECBUF_FIFO_IFSD) {
        info->opoint = opoint_module;
        info->index = 5;
        info->name = "IFSD";
        info->text = "Device suspended due to fill level of on-chip trace buffer";
        info->rec_trigger = 16;
    }
}

uint32_t CZeptConfigRegsK12g::derive_trigger_position() const {
    if (recbuf_.zctrl_recbuf != ZCTRL_RECBUF_CIRCULAR) return ZCTRL_TRITRA_END;
    const uint32_t pre = reg(k12g_regs::zept_fifopre.number);
    const uint32_t len = reg(k12g_regs::zept_fifotop.number) - reg(k12g_regs::zept_fifobot.number);
    const uint32_t span = len - 2048u;
    if (pre >= ((len - 56u) & ~0x1Fu)) return ZCTRL_TRITRA_END;
    if (pre > span * 75u / 100u) return ZCTRL_TRITRA_90;
    if (pre > span * 45u / 100u) return ZCTRL_TRITRA_60;
    if (pre > span * 20u / 100u) return ZCTRL_TRITRA_30;
    if (pre > 0) return ZCTRL_TRITRA_10;
    return ZCTRL_TRITRA_START;
}

void CZeptConfigRegsK12g::apply_trigger_position() {
    const uint32_t len = reg(k12g_regs::zept_fifotop.number) - reg(k12g_regs::zept_fifobot.number);
    switch (recbuf_.zctrl_recbuf) {
        case ZCTRL_RECBUF_STOP_FULL: reg(k12g_regs::zept_fifopre.number) = 0; break;
        case ZCTRL_RECBUF_FIFO_IFTG:
        case ZCTRL_RECBUF_FIFO_IFSD: reg(k12g_regs::zept_fifopre.number) = len & ~0x1Fu; break;
        case ZCTRL_RECBUF_CIRCULAR: {
            const uint32_t t = recbuf_.zctrl_tritra;
            if (t == ZCTRL_TRITRA_END) {
                reg(k12g_regs::zept_fifopre.number) = len & ~0x1Fu;
            } else if (t == ZCTRL_TRITRA_START) {
                reg(k12g_regs::zept_fifopre.number) = 0;
            } else if (t >= 1 && t <= 99) {
                uint32_t v = (len * t + 2048u) / 100u;
                if (v < 4096u) v = 4096u;
                reg(k12g_regs::zept_fifopre.number) = v & ~0x1Fu;
            }
            break;
        }
        default: break;
    }
}

bool CZeptConfigRegsK12g::place_buffer(const zctrl_recbuf_ctrl_st& in,
                                       zctrl_recbuf_ctrl_st* placed) const {
    *placed = in;
    const uint32_t mode = in.zctrl_recbuf;
    const bool fifo_mode = mode == ZCTRL_RECBUF_FIFO_IFTG || mode == ZCTRL_RECBUF_FIFO_IFSD;
    const uint32_t xtm = xtm_size_kb();
    // A device whose XTM cannot hold the smallest buffer has, for this purpose, none.
    const bool has_xtm = xtm >= min_buffer_kb;

    uint32_t size = in.size_kb;
    if (in.addr_kb_start == 0 && size == 0) {
        size = xtm_absent() ? tile_kb_ : xtm_kb_;
    }
    if (size < min_buffer_kb) size = min_buffer_kb;  // also a default of a device without XTM
    placed->addr_kb_start = round_up4(in.addr_kb_start);
    placed->size_kb = round_up4(size);

    uint32_t kind;
    if (xtm_absent()) {
        kind = mem_tcm;
    } else if (fifo_mode && has_xtm) {
        // The FIFO is the whole XTM from its start, which the continuous trace drains whatever
        // start the caller gave.
        std::memset(placed, 0, sizeof *placed);
        placed->zctrl_recbuf = mode;
        kind = mem_xtm;
        placed->size_kb = xtm;
    } else if (fifo_mode) {
        kind = mem_tcm;  // no XTM: the FIFO modes use the TCM, as on QV1ExED
    } else if (in.trace_memory == 0) {
        // The XTM takes a buffer that fits it from its first byte: the module tells an XTM buffer
        // from a TCM one by that start alone, so one from a later start goes into the TCM.
        kind = placed->addr_kb_start == 0 && placed->size_kb <= xtm ? mem_xtm : mem_tcm;
    } else {
        kind = in.trace_memory;
    }

    // Clip to the memory. A memory that cannot hold the smallest buffer (the XTM of a device
    // without one, a kind these modules do not have) is replaced by the TCM.
    uint32_t memory_kb = kind == mem_tcm ? tcm_kb_ : kind == mem_xtm ? xtm : 0;
    if (memory_kb < min_buffer_kb && kind != mem_tcm) {
        kind = mem_tcm;
        memory_kb = tcm_kb_;
    }
    if (memory_kb < min_buffer_kb) return false;  // no trace memory to place the buffer in
    placed->trace_memory = kind;
    uint32_t start = placed->addr_kb_start;
    uint32_t length = placed->size_kb;
    if (static_cast<uint64_t>(start) + min_buffer_kb > memory_kb) {
        start = memory_kb - min_buffer_kb;
        length = min_buffer_kb;
    } else if (static_cast<uint64_t>(start) + length > memory_kb) {
        length = memory_kb - start;
    }
    placed->addr_kb_start = start;
    placed->size_kb = length;
    return true;
}

void CZeptConfigRegsK12g::set_recbuf(const zctrl_recbuf_ctrl_st* in) {
    if (!write_recbuf(*in)) return;
    // Every block that observes a point suspends the device exactly while the buffer is the FIFO
    // that asks it to, whichever was set first.
    for (uint32_t block = 0; cpu_block_ok(block); ++block) write_suspend_field(block);
}

bool CZeptConfigRegsK12g::write_recbuf(const zctrl_recbuf_ctrl_st& buffer) {
    const zctrl_recbuf_ctrl_st* in = &buffer;
    if (!begin_set()) return false;
    zctrl_recbuf_ctrl_st placed;
    if (!place_buffer(*in, &placed)) return false;  // no trace memory at all: the buffer stays
    recbuf_ = placed;
    const uint32_t mode = in->zctrl_recbuf;
    const bool fifo_mode = mode == ZCTRL_RECBUF_FIFO_IFTG || mode == ZCTRL_RECBUF_FIFO_IFSD;
    const uint32_t kind = placed.trace_memory;
    const uint32_t start = placed.addr_kb_start;
    const uint32_t length = placed.size_kb;

    const uint32_t shift = kind == mem_xtm ? xtm_fifo_position() : 0u;
    reg(k12g_regs::zept_fifobot.number) = start * 1024u + shift;
    reg(k12g_regs::zept_fifotop.number) = (start + length) * 1024u - 1u + shift;
    apply_trigger_position();

    // The buffer mode is the low byte of the action register; the suspend trigger keeps its
    // recording byte (bits 16-23) in the same register, so only the low byte is written.
    uint32_t mode_byte = 0;
    switch (mode) {
        case ZCTRL_RECBUF_STOP_FULL: mode_byte = 0xE0; break;
        case ZCTRL_RECBUF_CIRCULAR: mode_byte = 0xA0; break;
        case ZCTRL_RECBUF_FIFO_IFTG: mode_byte = 0x50; break;
        case ZCTRL_RECBUF_FIFO_IFSD: mode_byte = 0; break;
        default: mode_byte = k12g_reg_default(k12g_regs::zept_mcxact(29).number) & 0xFFu; break;
    }
    reg(k12g_regs::zept_mcxact(29).number) =
        (reg(k12g_regs::zept_mcxact(29).number) & ~0xFFu) | mode_byte;
    if (mode == ZCTRL_RECBUF_FIFO_IFSD) {
        reg(k12g_regs::zept_mcxact(9).number) = 0x37000000u;
        reg(k12g_regs::zept_mcxact(31).number) = 0xD7u;
        reg(k12g_regs::zept_mcxccl(14).number) = 0x1110u;
        reg(k12g_regs::zept_mcxlmt(14).number) = 0;
        reg(k12g_regs::zept_mcxevt(23).number) = 0xEFFFFFFFu;
    } else {
        restore_default_reg(k12g_regs::zept_mcxact(9).number);
        restore_default_reg(k12g_regs::zept_mcxact(31).number);
        restore_default_reg(k12g_regs::zept_mcxccl(14).number);
        restore_default_reg(k12g_regs::zept_mcxlmt(14).number);
        restore_default_reg(k12g_regs::zept_mcxevt(23).number);
    }
    if (fifo_mode) {
        reg(k12g_regs::zept_mcxevt(16).number) = 0xFFFFFFFBu;
    } else {
        restore_default_reg(k12g_regs::zept_mcxevt(16).number);
    }
    return true;
}

void CZeptConfigRegsK12g::normalise_recbuf() {
    zctrl_recbuf_ctrl_st buffer;
    get_recbuf(&buffer);
    const uint32_t bot = reg(k12g_regs::zept_fifobot.number);
    const uint32_t top = reg(k12g_regs::zept_fifotop.number);
    const uint32_t pre = reg(k12g_regs::zept_fifopre.number);
    // The blocks' program-trace events stay as the configuration holds them: a record or file
    // exports what it was made of.
    write_recbuf(buffer);
    // A circular buffer that keeps its bounds keeps its FIFOPRE: it reads back as the trigger
    // position already. Writing that position again could move it, as the two translations are
    // not each other's inverse on small buffers: 30 % of an 8 KB buffer is written as 0x1000 (the
    // 4 KB floor), which reads back as 60 %; 60 % is written as 0x1340, which reads back as 90 %.
    // A FIFOPRE beyond the buffer's last byte is no fill level the buffer reaches; it goes out as
    // set_recbuf writes the position it reads as.
    if (buffer.zctrl_recbuf == ZCTRL_RECBUF_CIRCULAR &&
        reg(k12g_regs::zept_fifobot.number) == bot && reg(k12g_regs::zept_fifotop.number) == top &&
        pre <= top - bot) {
        reg(k12g_regs::zept_fifopre.number) = pre;
    }
    // The kept settings describe the registers as written: set_recbuf keeps the memory it was
    // given, and a buffer whose bounds it moved can lie in the other one (a TCM buffer moved to
    // the XTM's first byte is one of the XTM). The lists place the buffer by them.
    get_recbuf(&buffer);
}

void CZeptConfigRegsK12g::get_exported_recbuf(zctrl_recbuf_ctrl_st* out) const {
    if (reg(k12g_regs::zept_fifotop.number) == never_set) {
        clone()->get_recbuf(out);
        return;
    }
    export_copy()->get_recbuf(out);
}

const char* CZeptConfigRegsK12g::recbuf_refusal(const zctrl_recbuf_ctrl_st& in) const {
    const bool fifo_mode =
        in.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFTG || in.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFSD;
    if (fifo_mode && !gen2() && (xtm_absent() || xtm_size_kb() < min_buffer_kb))
        return "FIFO modes need the XTM, which this device does not have";
    // The setter would place it in the TCM, where it would read back.
    if (in.trace_memory == mem_xtm && !gen2() && (xtm_absent() || xtm_size_kb() < min_buffer_kb))
        return "A buffer in the XTM needs the XTM, which this device does not have";
    // The module sees the XTM inside its FIFO address space, over addresses of the TCM: the bounds
    // of a buffer are all that tells the two apart, and they tell an XTM buffer only from the
    // XTM's first byte. A buffer that would read back in the other memory is refused.
    zctrl_recbuf_ctrl_st placed;
    if (!place_buffer(in, &placed)) return nullptr;
    const uint32_t shift = placed.trace_memory == mem_xtm ? xtm_fifo_position() : 0u;
    const uint32_t bot = placed.addr_kb_start * 1024u + shift;
    const uint32_t top = (placed.addr_kb_start + placed.size_kb) * 1024u - 1u + shift;
    const bool xtm = placed.trace_memory == mem_xtm;
    if (reads_as_xtm(bot, top, in.zctrl_recbuf) == xtm) return nullptr;
    return xtm ? "A buffer in the XTM starts at the XTM's first byte (addr_kb_start 0)"
               : "A TCM buffer of at most 16 KB from the XTM's place in the FIFO address space "
                 "would read as the XTM";
}

void CZeptConfigRegsK12g::get_trace_memory_window(uint32_t* start, uint32_t* size) {
    const uint32_t bot = reg(k12g_regs::zept_fifobot.number);
    const uint32_t top = reg(k12g_regs::zept_fifotop.number);
    if (top <= bot) {
        *start = 0;
        *size = 0;
        return;
    }
    uint32_t bytes = top + 1u - bot;
    if (bytes > max_window_bytes) bytes = max_window_bytes;
    *size = bytes;
    *start = trace_mem_base_ + bot + (recbuf_.trace_memory == mem_xtm ? xtm_target_offset() : 0u);
}

void CZeptConfigRegsK12g::get_memory_tiles(uint32_t* tiles, uint32_t* tile_pairs) {
    *tiles = 0;
    *tile_pairs = 0;
    if (recbuf_.trace_memory == mem_xtm) {
        *tiles = 0x30000;
        return;
    }
    const uint32_t tile = tile_bytes();
    if (tile == 0) return;  // no geometry before the device is set up
    // Only 32 tiles have a bit in the tile mask and 16 a pair of bits in the pair mask; whatever
    // the FIFO registers hold, no shift reaches the word's width.
    const uint32_t first = reg(k12g_regs::zept_fifobot.number) / tile;
    const uint32_t last = reg(k12g_regs::zept_fifotop.number) / tile;
    for (uint32_t t = first; t <= last && t < 32; ++t) {
        *tiles |= 1u << t;
        if (t < 16) *tile_pairs |= 3u << (2 * t);
    }
}

}  // namespace zept
