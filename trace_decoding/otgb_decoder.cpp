// CZeptOtgbDecoder: the lane set-up and the lane layout of trigger-bus texts.
#include "otgb_decoder.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace zept {

// Terminates at once, so the buffer holds an empty text even if nothing is ever added; a size of 0
// leaves the buffer untouched.
CZeptOtgbDecoder::Text::Text(char* buf, size_t size) : buf_(buf), size_(size), length_(0) {
    if (size_ > 0) buf_[0] = '\0';
}

void CZeptOtgbDecoder::Text::add(const char* format, ...) {
    // Only the terminator's byte is left, so nothing more fits.
    if (size_ == 0 || length_ + 1 >= size_) return;
    va_list args;
    va_start(args, format);
    // vsnprintf writes at most the remaining bytes, terminator included, and returns the length
    // the whole piece would need.
    const int n = std::vsnprintf(buf_ + length_, size_ - length_, format, args);
    va_end(args);
    if (n < 0) {
        // On a formatting error the piece is dropped by terminating again at the old end.
        buf_[length_] = '\0';
        return;
    }
    // Clamps the length to what was actually written, so the next piece starts at the terminator:
    // with size 8, length 5 and a 7-character piece, room is 2, two characters land and length
    // becomes 7, after which add returns at once.
    const size_t room = size_ - 1 - length_;
    length_ += static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room;
}

void CZeptOtgbDecoder::configure(CZeptConfigRegs& config) {
    config_ = &config;
    zctrl_otgb_ctrl_st lanes;
    // Fields that get_otgb_ctrl leaves unwritten are read as zero.
    std::memset(&lanes, 0, sizeof lanes);
    config.get_otgb_ctrl(&lanes);
    configure_lanes(config.device_type(), lanes);
}

void CZeptOtgbDecoder::configure_lanes(uint32_t device_type, const zctrl_otgb_ctrl_st& lanes) {
    lanes_ = lanes;
    device_type_ = device_type;
    // format_value uses this to hide zero values of lanes without a source once any lane is set
    // up.
    any_lane_set_ = (lanes_.otgb16[0].ts16 != 0 || lanes_.otgb16[1].ts16 != 0) ? 1 : 0;
    // Runs before the name lookups because a subclass's provider_name may depend on members that
    // on_configure sets.
    on_configure();
    for (uint32_t i = 0; i < 2; ++i)
        lane_names_[i] = lanes_.otgb16[i].ts16 == ZCTRL_OTGB_TS16_INT_SP
                             ? provider_name(lanes_.otgb16[i].param.int_sp.tos)
                             : nullptr;
}

void CZeptOtgbDecoder::format_value(const RawMessage& record, char* text, size_t size) const {
    Text out(text, size);
    for (int lane = 1; lane >= 0; --lane) {
        // Lane 1 is bits 16-31 and lane 0 bits 0-15: data 0x00010002 gives v = 1 for lane 1, then
        // v = 2 for lane 0.
        const uint32_t v = static_cast<uint32_t>(record.data >> (16 * lane)) & 0xFFFF;
        if (!out.empty()) out.add("   ");
        const zctrl_otgb16_ctrl& setup = lanes_.otgb16[lane];
        if (setup.ts16 == ZCTRL_OTGB_TS16_DISABLED) {
            // With lane 0 set up and lane 1 without source, a lane-1 value of 0 is left out; with
            // neither set up, both lanes always show, even as 0000.
            if (!any_lane_set_ || v != 0) out.add("OTGB%d %4.4X", lane, v);
        } else if (setup.ts16 == ZCTRL_OTGB_TS16_COMPLEX) {
            out.add("OTGB%d %4.4X", lane, v);
        } else {
            append_lane(out, static_cast<uint32_t>(lane), setup, v);
        }
    }
}

void CZeptOtgbDecoder::append_upper_word(const RawMessage& record, char* text, size_t size) const {
    if (size == 0) return;
    // Counting at most size - 1 characters leaves the Text at least one byte for its terminator.
    const size_t used = strnlen(text, size - 1);
    Text out(text + used, size - used);
    if (used > 0) out.add("   ");
    out.add("OTGB[2] %8.8X", static_cast<unsigned>(record.data >> 32));
}

void CZeptOtgbDecoder::append_dma(Text& out, uint32_t ts16, uint32_t v) {
    if (ts16 == ZCTRL_OTGB_TS16_DMA_PF) {
        // Bits 7 and 15 mark the low and high byte as valid, each carrying a 6-bit number: 0x8581
        // hits the default case and gives "ME0=1 ME1=5".
        switch (v & 0x8080) {
            case 0: out.add("DMA_TS16_PF none"); break;
            case 0x80: out.add("DMA_TS16_PF ME0=%d", static_cast<int>(v & 0x3F)); break;
            case 0x8000: out.add("DMA_TS16_PF ME1=%d", static_cast<int>((v >> 8) & 0x3F)); break;
            default:
                out.add("DMA_TS16_PF ME0=%d ME1=%d", static_cast<int>(v & 0x3F),
                        static_cast<int>((v >> 8) & 0x3F));
        }
        return;
    }
    if (ts16 == ZCTRL_OTGB_TS16_DMA_ERR) {
        // Values below 0x1000 have none of the flag bits 12-15 set.
        if (v < 0x1000) {
            out.add("DMA_TS16_ERR none");
            return;
        }
        out.add("DMA_TS16_ERR LEC=%d", static_cast<int>(v & 0x3F));
        if (v & 0x1000) out.add(" ME0SE");
        if (v & 0x2000) out.add(" ME0DE");
        if (v & 0x4000) out.add(" ME1SE");
        if (v & 0x8000) out.add(" ME1DE");
        return;
    }
    if (ts16 >= ZCTRL_OTGB_TS16_DMA_C15 && ts16 <= ZCTRL_OTGB_TS16_DMA_C127) {
        // Each selection covers 16 channels ending at d: the selection one past C15 gives d = 31,
        // and v = 3 prints "DMA_TS16_C31 C17 C16", highest bit first.
        const int d = 16 * static_cast<int>(ts16 - ZCTRL_OTGB_TS16_DMA_C15) + 15;
        if (v == 0) {
            out.add("DMA_TS16_C%d none", d);
            return;
        }
        out.add("DMA_TS16_C%d", d);
        for (int n = 15; n >= 0; --n)
            if (v & (1u << n)) out.add(" C%d", d - 15 + n);
    }
}

}  // namespace zept
