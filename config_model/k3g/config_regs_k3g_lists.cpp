// Generation-3 configuration class: the configuration list (the register writes that configure a
// device for a variant) and the clean-up list (the writes that return it to its unconfigured state).
#include "config_model/config_object/cbs_oec.h"
#include "config_model/regmaps/regmap_k3g.h"
#include "config_regs_k3g.h"
#include "config_regs_k3g_numbers.h"

namespace zept {

namespace {

constexpr uint32_t kMuxTcRcFixed = 0x08808000u;
constexpr uint32_t kMuxFixed = 0x80808080u;
constexpr uint32_t kOcsConfig = 0x12000000u;
constexpr uint32_t kOcsCleanup = 0x10000000u;
constexpr uint32_t kFifoCtlStart = 0x4400u;
constexpr uint32_t kTrmcPlain = 0x100000u;
constexpr uint32_t kTrmcHalt = 0x100100u;
constexpr uint32_t kTrifHaltAfterReset = 0x8000u;
constexpr uint32_t kTrifArm = 0x70u;
constexpr uint32_t kTrifStart = 0x40u;

// Largest FIFOTOP inside each trace buffer, and the size of the marker stride below it.
constexpr uint32_t kTbuf0Top = 0x7FFF;
constexpr uint32_t kTbuf1Top = 0x3FFF;
constexpr uint32_t kMarkerStride = 4095;

}  // namespace

void CZeptConfigRegsK3g::get_config_list(uint32_t* addresses, uint32_t* values, const char** names,
                                         uint16_t* count, uint32_t variant) {
    RegisterList list(addresses, values, names, *count);
    const uint8_t modified = modified_;
    const uint32_t base = window_first_;
    const uint32_t debug = descriptor_->debug_base;
    const uint32_t twin = k3g::kTwin;
    auto add_module = [&](uint32_t number, uint32_t value) {
        list.add(base + k3g_reg_offset(static_cast<uint16_t>(number)), value,
                 k3g_reg_names[number]);
    };

    if (variant != ZEPTL_CRSV_NO_FRILLS) {
        uint32_t suspend = 0;
        get_krab_suspend_trigger(&suspend);
        const bool halt = variant == ZEPTL_CRSV_HAR;
        const bool suspend_on_full = recbuf_.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFSD;
        if (suspend == ZCTRL_TGACT_TRACE_REC || suspend == ZCTRL_TGACT_WATCHPOINT || halt ||
            suspend_on_full) {
            for (uint32_t word : kCbsOecK3gEnablePattern) {
                list.add(debug + k3g::kCbsOecOffset, word, "CBS_OEC");
            }
            list.add(debug + k3g::kCbsTrmcOffset, (halt || suspend_on_full) ? kTrmcHalt : kTrmcPlain,
                     "CBS_TRMC");
        } else {
            list.add(debug + k3g::kCbsOecOffset, kCbsOecK3gTraceEnable, "CBS_OEC");
        }
        add_module(k3g::kTrifClc, 0);
        if (has4_) add_module(k3g::kClc, 0);
        if (has2_) add_module(k3g::kClc + twin, 0);
        add_module(k3g::kTrifRstCtrlA, 1);
        add_module(k3g::kTrifRstCtrlB, 1);
        for (uint32_t module : {0u, twin}) {
            if ((module == 0 && !has4_) || (module == twin && !has2_)) continue;
            add_module(module + k3g::kRstCtrlA, 1);
            add_module(module + k3g::kRstCtrlB, 1);
            add_module(module + k3g::kMuxTcRc, kMuxTcRcFixed);
            add_module(module + k3g::kMux, kMuxFixed);
        }
        if (halt) {
            add_module(k3g::kTrifCtrl, kTrifHaltAfterReset);
            list.add(debug + k3g::kCbsTl1stOffset, 1, "CBS_TL1ST");
            list.add(k3g::kCpu0Tr0Evt, 0, "CPU0_TR0EVT");
            list.add(k3g::kCpu0DbgSr, 4, "CPU0_DBGSR");
        }
    }

    cpu_trace_.add_config_regs(list);

    // The buffer markers are written into the trace-buffer memory only for an on-chip buffer whose
    // bounds lie inside it; a buffer in system memory has none.
    const bool system_memory = reg(k3g::kTrifTmeBase) != 0 || reg(k3g::kTrifTmeCtrl) != 0 ||
                               (reg(k3g::kTrifCtrl) & 0xF) == 3;
    struct Tbuf {
        uint32_t module;
        bool present;
        uint32_t offset;
        uint32_t top_limit;
        const char* bottom_name;
        const char* top_name;
    };
    const Tbuf tbufs[2] = {
        {0, has4_ != 0, k3g::kTbuf0Offset, kTbuf0Top, "TBUF0 @FIFOBOT", "TBUF0 @FIFOTOP-4095"},
        {twin, has2_ != 0, k3g::kTbuf1Offset, kTbuf1Top, "TBUF1 @FIFOBOT", "TBUF1 @FIFOTOP-4095"},
    };
    for (const Tbuf& t : tbufs) {
        if (!t.present) continue;
        add_module(t.module + k3g::kOcs, kOcsConfig);
        add_module(t.module + k3g::kMuxTcRc, reg(t.module + k3g::kMuxTcRc) | kMuxTcRcFixed);
        add_module(t.module + k3g::kMux, reg(t.module + k3g::kMux) | kMuxFixed);
        const uint32_t bottom = reg(t.module + k3g::kFifoBot);
        const uint32_t top = reg(t.module + k3g::kFifoTop);
        if (!system_memory && bottom <= top && top >= kMarkerStride && top <= t.top_limit) {
            list.add(base + t.offset + bottom, 0xFFFFFFFFu, t.bottom_name);
            list.add(base + t.offset + top - kMarkerStride, 0xFFFFFFFFu, t.top_name);
        }
    }

    for (uint32_t n = 0; n < k3g_num_regs; ++n) {
        if (!module_present(n) || !k3g_reg_is_configurable(n)) continue;
        // A present module's FIFOTOP is always listed, also at its default: it tells the reader of
        // the list the size of a 4 KB buffer.
        const bool fifo_top = n == k3g::kFifoTop || n == k3g::kFifoTop + twin;
        if (is_default(n) && !fifo_top) continue;
        add_module(n, reg(n));
    }

    uint32_t otgb_block = kNoBlock;
    for (uint32_t b = 0; b < block_count() && otgb_block == kNoBlock; ++b) {
        if (lane_opoint(b) == kOpointOtgb) otgb_block = b;
    }
    if (otgb_block != kNoBlock) ts16_.add_config_regs(list, variant);

    if (variant == ZEPTL_CRSV_NO_FRILLS) {
        list.add(base | k3g::kTrifCtrlOffset, reg(k3g::kTrifCtrl), k3g_reg_names[k3g::kTrifCtrl]);
    } else {
        if (has4_) add_module(k3g::kFifoCtl, kFifoCtlStart);
        if (has2_) add_module(k3g::kFifoCtl + twin, kFifoCtlStart);
        if (variant != ZEPTL_CRSV_NO_START) {
            const uint32_t mode = reg(k3g::kTrifCtrl) & 0xF;
            add_module(k3g::kTrifCtrl, mode | kTrifArm);
            add_module(k3g::kTrifCtrl, mode | kTrifStart);
        }
    }

    *count = static_cast<uint16_t>(list.count());
    modified_ = modified;
}

void CZeptConfigRegsK3g::get_cleanup_list(uint32_t* addresses, uint32_t* values, uint32_t* count) {
    RegisterList list(addresses, values, nullptr, *count);
    const uint32_t base = descriptor_->zept_base;
    auto add_module = [&](uint32_t number, uint32_t value) {
        list.add(base + k3g_reg_offset(static_cast<uint16_t>(number)), value);
    };
    add_module(k3g::kTrifRstCtrlA, 1);
    add_module(k3g::kTrifRstCtrlB, 1);
    for (uint32_t module : {0u, k3g::kTwin}) {
        if ((module == 0 && !has4_) || (module == k3g::kTwin && !has2_)) continue;
        add_module(module + k3g::kRstCtrlA, 1);
        add_module(module + k3g::kRstCtrlB, 1);
        add_module(module + k3g::kOcs, kOcsCleanup);
        add_module(module + k3g::kMuxTcRc, kMuxTcRcFixed);
        add_module(module + k3g::kMux, kMuxFixed);
    }
    cpu_trace_.add_cleanup_regs(list);
    for (uint32_t b = 0; b < block_count(); ++b) {
        if (lane_opoint(b) == kOpointOtgb) {
            ts16_.add_cleanup_regs(list);
            break;
        }
    }
    *count = list.count();
}

}  // namespace zept
