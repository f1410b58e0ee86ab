// Program trace of the CPU observation blocks of the full trace module of generations 1 and 2: the
// program-trace mode, the instruction-pointer ranges that qualify it, and the instruction-pointer
// trigger ("Trig CPU IP") with its descriptor.
//
// Registers by role (generation 1 / generation 2): program-trace event EVT6 / EVT8; actions
// ACT5-ACT7 / ACT6-ACT8; IP ranges 0-2 IPBND/IPRNG; IP-trigger event EVT8 / EVT5 with range 3;
// IP-trigger action ACT16 = 0xC8 / ACT17 = 0xC5; the low bytes of the recording action ACT18 /
// ACT19 and the time-stamp action ACT22 / ACT23. The second bytes of the last two belong to the
// data trigger and are never touched here.
#include <cstring>

#include "config_model/config_object/config_ops.h"
#include "config_regs_k12g.h"
#include "config_regs_k12g_layout.h"
#include "config_regs_k12g_regs.h"

namespace zept {

using namespace k12g;

namespace {

constexpr uint32_t text_cpu_ip = 10;  // trig_text_ index of CPU block 0's IP-trigger text

constexpr uint32_t field_of_condition(uint32_t c) { return c == 1 ? 2u : c == 2 ? 1u : 3u; }
constexpr uint32_t condition_of_field(uint32_t f) { return f == 2 ? 1u : f == 1 ? 2u : 0u; }

}  // namespace

// ----- program-trace mode ------------------------------------------------------------------------

uint32_t CZeptConfigRegsK12g::get_pob_mode(uint32_t block) const {
    const PtuRegs& r = layout().ptu;
    const uint32_t evt = reg(cpu_reg(block, r.pt_evt));
    const uint32_t a0 = reg(cpu_reg(block, r.pt_act[0]));
    const uint32_t a1 = reg(cpu_reg(block, r.pt_act[1]));
    const uint32_t a2 = reg(cpu_reg(block, r.pt_act[2]));
    if (a0 == 0 && a1 == 0 && a2 == 0) {
        return (evt == 0 || (evt & r.disabled_mask) == r.disabled_mask)
                   ? static_cast<uint32_t>(ZCTRL_POBPTM_DISABLED)
                   : static_cast<uint32_t>(ZCTRL_POBPTM_COMPLEX);
    }
    if (a0 == r.mode_on && a1 == 0) {
        if (a2 == r.mode_on) return ZCTRL_POBPTM_INSTR;
        if (a2 == r.flow_value || a2 == 0) return ZCTRL_POBPTM_FLOW;
    }
    if (a0 == 0 && a2 == 0 && a1 == r.mode_on) return ZCTRL_POBPTM_FUNC;
    return ZCTRL_POBPTM_COMPLEX;
}

void CZeptConfigRegsK12g::set_pob_mode(uint32_t block, uint32_t mode) {
    const PtuRegs& r = layout().ptu;
    const uint16_t evt = cpu_reg(block, r.pt_evt);
    reg(evt) = layout().cpu.evt_always;
    write_suspend_field(block);
    uint32_t values[3];
    switch (mode) {
        case ZCTRL_POBPTM_DISABLED: values[0] = 0, values[1] = 0, values[2] = 0; break;
        case ZCTRL_POBPTM_INSTR: values[0] = r.mode_on, values[1] = 0, values[2] = r.mode_on; break;
        case ZCTRL_POBPTM_FLOW:
            values[0] = r.mode_on, values[1] = 0, values[2] = r.flow_value;
            break;
        case ZCTRL_POBPTM_FUNC: values[0] = 0, values[1] = r.mode_on, values[2] = 0; break;
        default: return;
    }
    for (int i = 0; i < 3; ++i) reg(cpu_reg(block, r.pt_act[i])) = values[i];
}

void CZeptConfigRegsK12g::write_suspend_field(uint32_t block) {
    // The suspend field of the program-trace event (3: the block suspends the device when the
    // FIFO fills) follows the buffer and whether the block observes a point, not the order in
    // which they were set: a block set up before the buffer became that FIFO suspends the device
    // as one set up after it, and a block that leaves it, or is released, is written as one that
    // never had it. The field of the event value that holds in every state is 1. An event
    // register that no writer has filled (0) stays as it is.
    const PtuRegs& r = layout().ptu;
    const uint16_t evt = cpu_reg(block, r.pt_evt);
    if (reg(evt) == 0) return;
    // The block's point is read without refreshing its core flag: a release clears the flag
    // before it clears the block's settings, while the multiplexer still names the point.
    const uint8_t core_flag = core_flags_[block];
    uint32_t opoint = 0;
    get_cpu_block_opoint(block, &opoint);
    core_flags_[block] = core_flag;
    const bool suspends = recbuf_.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFSD && opoint != 0;
    set_evt_field(evt, r.suspend_field, suspends ? 3u : 1u);
}

// ----- instruction-pointer ranges ----------------------------------------------------------------

void CZeptConfigRegsK12g::get_ip_ranges(uint32_t block, zeptcl_ptu_ctrl_st& rec) const {
    const PtuRegs& r = layout().ptu;
    const uint16_t evt = cpu_reg(block, r.pt_evt);
    if (reg(evt) == 0) return;
    zctrl_addr_range_st windows[3];
    std::memset(windows, 0, sizeof windows);
    for (uint16_t k = 0; k < 3; ++k) {
        if (get_evt_field(evt, static_cast<uint8_t>(r.window_field + k)) != 1) continue;
        windows[k].ctrl = ZCTRL_RANGE_OO;
        windows[k].start = reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxipbnd(k))));
        windows[k].end =
            windows[k].start + reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxiprng(k))));
    }
    windows_to_ranges(windows, rec.ar_ip);
    rec.statecdtn_ip = condition_of_field(get_evt_field(evt, r.state_field));
}

void CZeptConfigRegsK12g::set_ip_ranges(uint32_t block, const zeptcl_ptu_ctrl_st& rec) {
    const PtuRegs& r = layout().ptu;
    const uint16_t evt = cpu_reg(block, r.pt_evt);
    zctrl_addr_range_st windows[3];
    ranges_to_windows(rec.ar_ip, windows);
    for (uint16_t k = 0; k < 3; ++k) {
        if (windows[k].ctrl != ZCTRL_RANGE_OO) continue;
        reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxipbnd(k)))) = windows[k].start;
        reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxiprng(k)))) =
            windows[k].end - windows[k].start;
        set_evt_field(evt, static_cast<uint8_t>(r.window_field + k), 1);
    }
    if (rec.statecdtn_ip <= ZCTRL_STATECDTN_OO) {
        set_evt_field(evt, r.state_field, field_of_condition(rec.statecdtn_ip));
    }
}

// ----- instruction-pointer trigger ---------------------------------------------------------------

void CZeptConfigRegsK12g::write_ip_trigger(uint32_t block, const zeptcl_ptu_ctrl_st& rec) {
    const PtuRegs& r = layout().ptu;
    const uint32_t a = rec.tgact;
    switch (a) {
        case ZCTRL_TGACT_DISABLED:
        case ZCTRL_TGACT_TRACE_REC:
        case ZCTRL_TGACT_WATCHPOINT:
        case ZCTRL_TGACT_WP_WITH_TS:
        case ZCTRL_TGACT_TIMESTAMP:
        case ZCTRL_TGACT_COND_4DT: break;
        default: return;  // not encodable (COMPLEX and unknown values): registers stay as they are
    }
    uint32_t& rec_act = reg(cpu_reg(block, layout().cpu.rec_act));
    if (a == ZCTRL_TGACT_TRACE_REC) {
        rec_act |= r.rec_value;
    } else {
        rec_act &= ~0xFFu;
    }
    const uint16_t evt = cpu_reg(block, r.ip_evt);
    const uint16_t bnd = cpu_reg(block, in_tcx(k12g_regs::zept_tcxipbnd(3)));
    const uint16_t rng = cpu_reg(block, in_tcx(k12g_regs::zept_tcxiprng(3)));
    const uint16_t act = cpu_reg(block, r.ip_act);
    reg(evt) = 0;
    reg(bnd) = 0;
    reg(rng) = 0;
    reg(act) = 0;
    if (a != ZCTRL_TGACT_DISABLED) {
        reg(evt) = r.ip_pattern;
        const uint32_t c = rec.ar_ip_tg.ctrl;
        if (c == ZCTRL_RANGE_IN || c == ZCTRL_RANGE_OO) {
            set_evt_field(evt, r.ip_range_field, field_of_condition(c));
        }
        if (a != ZCTRL_TGACT_COND_4DT && rec.statecdtn_ip_tg <= ZCTRL_STATECDTN_OO) {
            set_evt_field(evt, r.ip_state_field, field_of_condition(rec.statecdtn_ip_tg));
        }
        if (c != ZCTRL_RANGE_DISABLED) {
            reg(bnd) = rec.ar_ip_tg.start;
            reg(rng) = rec.ar_ip_tg.end - rec.ar_ip_tg.start;
        }
    }
    if (a == ZCTRL_TGACT_TRACE_REC || a == ZCTRL_TGACT_WATCHPOINT || a == ZCTRL_TGACT_WP_WITH_TS) {
        set_wp_action(act, r.ip_code, a);
    }
    uint32_t& ts_act = reg(cpu_reg(block, layout().cpu.ts_act));
    ts_act &= ~0xFFu;
    if (a == ZCTRL_TGACT_WP_WITH_TS || a == ZCTRL_TGACT_TIMESTAMP) ts_act |= r.ts_value;
}

void CZeptConfigRegsK12g::read_ip_trigger(uint32_t block, zeptcl_ptu_ctrl_st& rec) {
    const PtuRegs& r = layout().ptu;
    const uint16_t evt = cpu_reg(block, r.ip_evt);
    const uint32_t e = reg(evt);
    if (e == 0) {
        rec.tgact = ZCTRL_TGACT_DISABLED;
    } else if ((e & r.ip_pattern) != r.ip_pattern) {
        rec.tgact = ZCTRL_TGACT_COMPLEX;
    } else {
        const uint32_t f = get_evt_field(evt, r.ip_range_field);
        if (f == 1 || f == 2) {
            rec.ar_ip_tg.ctrl = condition_of_field(f);
            rec.ar_ip_tg.start = reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxipbnd(3))));
            rec.ar_ip_tg.end =
                rec.ar_ip_tg.start + reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxiprng(3))));
        }
        rec.statecdtn_ip_tg = condition_of_field(get_evt_field(evt, r.ip_state_field));

        const uint16_t act = cpu_reg(block, r.ip_act);
        uint32_t w = get_wp_action(act, r.ip_code);
        uint32_t rpart = get_cpu_block_rec_action(block, false);
        if (!gen2() && w == ZCTRL_TGACT_COMPLEX && reg(act) == 0xA8u) {
            // Inverted form: the trigger fires outside its range.
            const bool rec_inverted = rpart == ZCTRL_TGACT_COMPLEX &&
                                      (reg(cpu_reg(block, layout().cpu.rec_act)) & 0xFFu) == 0xA8u;
            if (rec_inverted || rpart == ZCTRL_TGACT_DISABLED) {
                w = ZCTRL_TGACT_WATCHPOINT;
                if (rpart == ZCTRL_TGACT_COMPLEX) rpart = ZCTRL_TGACT_TRACE_REC;
                if (rec.ar_ip_tg.ctrl == ZCTRL_RANGE_IN) {
                    rec.ar_ip_tg.ctrl = ZCTRL_RANGE_OO;
                } else if (rec.ar_ip_tg.ctrl == ZCTRL_RANGE_OO) {
                    rec.ar_ip_tg.ctrl = ZCTRL_RANGE_IN;
                }
            }
        }
        const uint32_t ts = reg(cpu_reg(block, layout().cpu.ts_act)) & 0xFFu;
        uint32_t provisional;
        if (w == ZCTRL_TGACT_WATCHPOINT) {
            provisional = ZCTRL_TGACT_WATCHPOINT;
        } else if (w != 0) {
            provisional = ZCTRL_TGACT_COMPLEX;
        } else {
            provisional = ts == 0            ? ZCTRL_TGACT_COND_4DT
                          : ts == r.ts_value ? ZCTRL_TGACT_TIMESTAMP
                                             : ZCTRL_TGACT_COMPLEX;
        }
        uint32_t a = combine_tgact(provisional, w, rpart);
        if (a == ZCTRL_TGACT_WATCHPOINT && ts != 0) {
            a = ts == r.ts_value ? ZCTRL_TGACT_WP_WITH_TS : ZCTRL_TGACT_COMPLEX;
        }
        rec.tgact = a;
    }

    // Descriptor (index 6 of the block's point); none while the block is free.
    uint32_t opoint = 0;
    get_cpu_block_opoint(block, &opoint);
    TriggerInfo* info = get_trigger_info(opoint, 6);
    if (info == nullptr) return;
    std::memset(info, 0, sizeof *info);
    info->index = 6;
    const uint32_t a = rec.tgact;
    if (a != ZCTRL_TGACT_TRACE_REC && a != ZCTRL_TGACT_WATCHPOINT && a != ZCTRL_TGACT_WP_WITH_TS) {
        return;
    }
    char* text = trig_text(text_cpu_ip + block);
    text[0] = '\0';
    format_ip_condition(text, trigger_text_size, rec.statecdtn_ip_tg, &rec.ar_ip_tg);
    info->opoint = opoint;
    info->name = "Trig CPU IP";
    info->text = text;
    if (a == ZCTRL_TGACT_TRACE_REC) info->rec_trigger = 1;
}

// ----- operations --------------------------------------------------------------------------------

void CZeptConfigRegsK12g::get_cpu_block_ptu_ctrl(uint32_t block, zeptcl_ptu_ctrl_st* out) {
    std::memset(out, 0, sizeof *out);
    if (!cpu_block_ok(block)) return;
    out->pobptm = get_pob_mode(block);
    get_ip_ranges(block, *out);
    read_ip_trigger(block, *out);
}

void CZeptConfigRegsK12g::set_cpu_block_ptu_ctrl(uint32_t block, const zeptcl_ptu_ctrl_st* in) {
    if (read_only_ || !cpu_block_ok(block)) return;
    begin_set();
    zeptcl_ptu_ctrl_st rec = *in;
    // On generation 2 only a block that observes a core itself traces its program.
    if (gen2() && !block_observes_core(block)) std::memset(&rec, 0, sizeof rec);
    set_pob_mode(block, rec.pobptm);
    set_ip_ranges(block, rec);
    write_ip_trigger(block, rec);
}

}  // namespace zept
