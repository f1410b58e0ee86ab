// Generation-3 configuration class: the configuration list (the register writes that configure a
// device for a variant) and the clean-up list (the writes that return it to its unconfigured
// state). The configuration list is built from a copy of the object whose recording buffer is
// normalised (export_copy), which the list makes and throws away: the object stays as it was.
#include "config_model/config_object/cbs_oec.h"
#include "config_model/regmaps/regmap_k3g.h"
#include "config_regs_k3g.h"
#include "config_regs_k3g_numbers.h"

namespace zept {

namespace {

constexpr uint32_t mux_tc_rc_fixed = 0x08808000u;
constexpr uint32_t mux_fixed = 0x80808080u;
constexpr uint32_t ocs_config = 0x12000000u;
constexpr uint32_t ocs_cleanup = 0x10000000u;
constexpr uint32_t fifo_ctl_start = 0x4400u;
constexpr uint32_t trif_halt_after_reset = 0x8000u;
constexpr uint32_t trif_arm = 0x70u;
constexpr uint32_t trif_start = 0x40u;

// Largest FIFOTOP inside each trace buffer, and the size of the marker stride below it.
constexpr uint32_t tbuf0_top = 0x7FFF;
constexpr uint32_t tbuf1_top = 0x3FFF;
constexpr uint32_t marker_stride = 4095;

}  // namespace

void CZeptConfigRegsK3g::get_config_list(uint32_t* addresses, uint32_t* values, const char** names,
                                         uint16_t* count, uint32_t variant) {
    RegisterList list(addresses, values, names, *count);
    export_copy()->add_config_list(list, variant);
    *count = static_cast<uint16_t>(list.count());
}

void CZeptConfigRegsK3g::add_config_list(RegisterList& list, uint32_t variant) {
    const uint32_t base = window_first_;
    const uint32_t debug = descriptor_->debug_base;
    const uint32_t twin = k3g::twin_offset;
    auto add_module = [&](uint32_t number, uint32_t value) {
        list.add(base + k3g_reg_offset(static_cast<uint16_t>(number)), value,
                 k3g_reg_names[number]);
    };

    if (variant != ZEPTL_CRSV_NO_FRILLS) {
        uint32_t suspend = 0;
        get_krab_suspend_trigger(&suspend);
        const bool halt = variant == ZEPTL_CRSV_HAR;
        // Both FIFO modes read back as the one with trace gaps: the suspension is kept apart. It
        // goes with a FIFO as the registers read back now (a register written directly may have
        // made them read back otherwise), as in the record applied again.
        zctrl_recbuf_ctrl_st current{};
        current.zctrl_recbuf = ZCTRL_RECBUF_COMPLEX;
        get_recbuf(&current);
        const bool suspend_on_full =
            suspend_when_full_ != 0 && (current.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFTG ||
                                        current.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFSD);
        if (suspend == ZCTRL_TGACT_TRACE_REC || suspend == ZCTRL_TGACT_WATCHPOINT || halt ||
            suspend_on_full) {
            for (uint32_t word : cbs_oec_k3g_enable_pattern) {
                list.add(debug + k3g::cbs_oec_offset, word, "CBS_OEC");
            }
            list.add(debug + k3g::cbs_trmc_offset,
                     (halt || suspend_on_full) ? k3g::trmc_halt : k3g::trmc_plain, "CBS_TRMC");
        } else {
            list.add(debug + k3g::cbs_oec_offset, cbs_oec_k3g_trace_enable, "CBS_OEC");
        }
        add_module(k3g_regs::trif_clc.number, 0);
        if (has4_) add_module(k3g_regs::zept4p_clc.number, 0);
        if (has2_) add_module(k3g_regs::zept4p_clc.number + twin, 0);
        add_module(k3g_regs::trif_rstctrla.number, 1);
        add_module(k3g_regs::trif_rstctrlb.number, 1);
        for (uint32_t module : {0u, twin}) {
            if ((module == 0 && !has4_) || (module == twin && !has2_)) continue;
            add_module(module + k3g_regs::zept4p_rstctrla.number, 1);
            add_module(module + k3g_regs::zept4p_rstctrlb.number, 1);
            add_module(module + k3g_regs::zept4p_muxtcrc.number, mux_tc_rc_fixed);
            add_module(module + k3g_regs::zept4p_mux.number, mux_fixed);
        }
        if (halt) {
            add_module(k3g_regs::trif_ctrl.number, trif_halt_after_reset);
            list.add(debug + k3g::cbs_tl1st_offset, 1, "CBS_TL1ST");
            list.add(k3g::cpu0_tr0_evt, 0, "CPU0_TR0EVT");
            list.add(k3g::cpu0_dbg_sr, 4, "CPU0_DBGSR");
        }
    }

    cpu_trace_.add_config_regs(list);

    // The buffer markers are written into the trace-buffer memory only for an on-chip buffer whose
    // bounds lie inside it; a buffer in system memory has none.
    const bool system_memory = reg(k3g_regs::trif_tmebase.number) != 0 ||
                               reg(k3g_regs::trif_tmectrl.number) != 0 ||
                               (reg(k3g_regs::trif_ctrl.number) & 0xF) == 3;
    struct Tbuf {
        uint32_t module;
        bool present;
        uint32_t offset;
        uint32_t top_limit;
        const char* bottom_name;
        const char* top_name;
    };
    const Tbuf tbufs[2] = {
        {0, has4_ != 0, k3g::tbuf0_offset, tbuf0_top, "TBUF0 @FIFOBOT", "TBUF0 @FIFOTOP-4095"},
        {twin, has2_ != 0, k3g::tbuf1_offset, tbuf1_top, "TBUF1 @FIFOBOT", "TBUF1 @FIFOTOP-4095"},
    };
    for (const Tbuf& t : tbufs) {
        if (!t.present) continue;
        add_module(t.module + k3g_regs::zept4p_ocs.number, ocs_config);
        add_module(t.module + k3g_regs::zept4p_muxtcrc.number,
                   reg(t.module + k3g_regs::zept4p_muxtcrc.number) | mux_tc_rc_fixed);
        add_module(t.module + k3g_regs::zept4p_mux.number,
                   reg(t.module + k3g_regs::zept4p_mux.number) | mux_fixed);
        const uint32_t bottom = reg(t.module + k3g_regs::zept4p_fifobot.number);
        const uint32_t top = reg(t.module + k3g_regs::zept4p_fifotop.number);
        if (!system_memory && bottom <= top && top >= marker_stride && top <= t.top_limit) {
            list.add(base + t.offset + bottom, 0xFFFFFFFFu, t.bottom_name);
            list.add(base + t.offset + top - marker_stride, 0xFFFFFFFFu, t.top_name);
        }
    }

    for (uint32_t n = 0; n < k3g_num_regs; ++n) {
        if (!module_present(n) || !k3g_reg_is_configurable(n)) continue;
        // A present module's FIFOTOP is always listed, also at its default: it tells the reader of
        // the list the size of a 4 KB buffer. So is its MCXEVT0: at its default (0) it differs
        // from what a reset of the registers leaves there (the not-set marker), which a reader of
        // a list without it would take.
        const bool fifo_top =
            n == k3g_regs::zept4p_fifotop.number || n == k3g_regs::zept4p_fifotop.number + twin;
        const bool evt0 =
            n == k3g_regs::zept4p_mcxevt(0).number || n == k3g_regs::zept4p_mcxevt(0).number + twin;
        if (is_default(n) && !fifo_top && !evt0) continue;
        add_module(n, reg(n));
    }

    uint32_t otgb_block = no_block;
    for (uint32_t b = 0; b < block_count() && otgb_block == no_block; ++b) {
        if (lane_opoint(b) == opoint_otgb) otgb_block = b;
    }
    if (otgb_block != no_block) ts16_.add_config_regs(list, variant);

    if (variant == ZEPTL_CRSV_NO_FRILLS) {
        list.add(base | k3g::trif_ctrl_offset, reg(k3g_regs::trif_ctrl.number),
                 k3g_reg_names[k3g_regs::trif_ctrl.number]);
    } else {
        if (has4_) add_module(k3g_regs::zept4p_fifoctl.number, fifo_ctl_start);
        if (has2_) add_module(k3g_regs::zept4p_fifoctl.number + twin, fifo_ctl_start);
        const uint32_t mode = reg(k3g_regs::trif_ctrl.number) & 0xF;
        if (variant != ZEPTL_CRSV_NO_START) {
            add_module(k3g_regs::trif_ctrl.number, mode | trif_arm);
            add_module(k3g_regs::trif_ctrl.number, mode | trif_start);
        } else if (!is_default(k3g_regs::trif_ctrl.number)) {
            // The buffer kind alone, without the arm and start bits: nothing starts, and the list
            // read back gives the buffer it configures.
            add_module(k3g_regs::trif_ctrl.number, mode);
        }
    }
}

void CZeptConfigRegsK3g::get_cleanup_list(uint32_t* addresses, uint32_t* values, uint32_t* count) {
    RegisterList list(addresses, values, nullptr, *count);
    const uint32_t base = descriptor_->zept_base;
    auto add_module = [&](uint32_t number, uint32_t value) {
        list.add(base + k3g_reg_offset(static_cast<uint16_t>(number)), value);
    };
    add_module(k3g_regs::trif_rstctrla.number, 1);
    add_module(k3g_regs::trif_rstctrlb.number, 1);
    for (uint32_t module : {0u, k3g::twin_offset}) {
        if ((module == 0 && !has4_) || (module == k3g::twin_offset && !has2_)) continue;
        add_module(module + k3g_regs::zept4p_rstctrla.number, 1);
        add_module(module + k3g_regs::zept4p_rstctrlb.number, 1);
        add_module(module + k3g_regs::zept4p_ocs.number, ocs_cleanup);
        add_module(module + k3g_regs::zept4p_muxtcrc.number, mux_tc_rc_fixed);
        add_module(module + k3g_regs::zept4p_mux.number, mux_fixed);
    }
    cpu_trace_.add_cleanup_regs(list);
    for (uint32_t b = 0; b < block_count(); ++b) {
        if (lane_opoint(b) == opoint_otgb) {
            ts16_.add_cleanup_regs(list);
            break;
        }
    }
    *count = list.count();
}

}  // namespace zept
