// Data trace of the CPU observation blocks of the full trace module of generations 1 and 2: the
// data-trace mode with its range qualification, the generation-2 bus-master qualification, and the
// CPU data trigger ("Trig CPU Data", or "Trig OTGB" on the block that observes the trigger bus).
//
// Registers by role (generation 1 / generation 2): data-trace events EVT10 and EVT12 / EVT6;
// actions ACT2-ACT4 / ACT2-ACT5; data ranges 0-2 EABND/EARNG; on generation 2 access comparator 0
// for the data trace and 1 for the data trigger; data-trigger event EVT11 / EVT4, range EABND4 /
// EABND5, value comparator 1 / 0 (64 bits); trigger action ACT17 = 0xCB / ACT18 = 0xC4; the second
// bytes of the recording action ACT18 / ACT19 and the time-stamp action ACT22 / ACT23.
#include <cstring>

#include "config_model/config_object/config_ops.h"
#include "config_model/refusal_texts.h"
#include "config_model/texts/comparison_expr.h"
#include "config_regs_k12g.h"
#include "config_regs_k12g_layout.h"
#include "config_regs_k12g_regs.h"

namespace zept {

using namespace k12g;

namespace {

// Reads and writes a CPU observation block's data-trace settings and data trigger between the
// register image and the record structures. The setter order matters. set_cpu_block_dtu_ctrl
// writes the ranges first, which resets the event registers and, on generation 2, access
// comparator 0. set_dtu_master then overwrites that comparator and EVT6 field 10. set_dtu_mode
// writes the action registers, and write_cpu_data_trigger writes the trigger event, comparator 1
// and the recording and time-stamp bytes. The getter mirrors this order: get_dtu_ranges fills
// ar_data before get_dtu_mode classifies the range operation from ar_data[0].
constexpr uint32_t text_cpu_data = 4;  // trig_text_ index of CPU block 0's data-trigger text

// Record condition to event field: 1 (in) becomes 2, 2 (out) becomes 1, and any other value
// becomes 3, no condition.
constexpr uint32_t field_of_condition(uint32_t c) { return c == 1 ? 2u : c == 2 ? 1u : 3u; }
// Inverse for reading: field 2 gives 1, field 1 gives 2, and 0 or 3 give 0.
constexpr uint32_t condition_of_field(uint32_t f) { return f == 2 ? 1u : f == 1 ? 2u : 0u; }

// Classes of a data-trace action register.
enum class ActClass { off, on, qualified, complex };

}  // namespace

// Gathers the data-trigger registers for the shared encoders. The window, comparator, event and
// field numbers come from the generation's layout, so one routine serves both generations. The
// literal true marks the value comparator as 64-bit, so its registers are used as pairs: n holds
// the low word and n + 1 the high word.
CZeptConfigRegsK12g::DataTriggerRegs CZeptConfigRegsK12g::cpu_data_trigger_regs(
    uint32_t block) const {
    const DtuRegs& r = layout().dtu;
    return DataTriggerRegs{cpu_reg(block, in_tcx(k12g_regs::zept_tcxeabnd(r.trig_window))),
                           cpu_reg(block, in_tcx(k12g_regs::zept_tcxearng(r.trig_window))),
                           true,
                           cpu_reg(block, in_tcx(k12g_regs::zept_tcxwdmsk(r.trig_comparator))),
                           cpu_reg(block, in_tcx(k12g_regs::zept_tcxwdsgn(r.trig_comparator))),
                           cpu_reg(block, in_tcx(k12g_regs::zept_tcxwdbnd(r.trig_comparator))),
                           cpu_reg(block, in_tcx(k12g_regs::zept_tcxwdrng(r.trig_comparator))),
                           cpu_reg(block, r.trig_evt),
                           r.trig_addr_field,
                           r.trig_data_field,
                           r.trig_state_field,
                           r.trig_pattern};
}

// ----- state condition and data ranges -----------------------------------------------------------

void CZeptConfigRegsK12g::get_dtu_ranges(uint32_t block, zeptcl_dtu_ctrl_tq_st& tq) const {
    const DtuRegs& r = layout().dtu;
    // This event register holds the three window conditions, in fields window_field to
    // window_field + 2, and the state condition in state_field.
    const uint16_t evt = cpu_reg(block, r.evt);
    const uint8_t window_field = r.window_field;
    const uint8_t state_field = r.state_field;
    zctrl_addr_range_st windows[3];
    std::memset(windows, 0, sizeof windows);
    // An all-zero event register means the data trace is off. The windows stay cleared and
    // statecdtn keeps whatever value the caller gave it.
    if (reg(evt) != 0) {
        for (uint16_t k = 0; k < 3; ++k) {
            // Only field value 1 (out of range) marks a used window; it is the only value the
            // setter writes there.
            if (get_evt_field(evt, static_cast<uint8_t>(window_field + k)) != 1) continue;
            windows[k].ctrl = ZCTRL_RANGE_OO;
            windows[k].start = reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxeabnd(k))));
            // The range register holds a length, so start 0x1000 with range 0x100 gives end
            // 0x1100.
            windows[k].end =
                windows[k].start + reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxearng(k))));
        }
        tq.statecdtn = condition_of_field(get_evt_field(evt, state_field));
    }
    windows_to_ranges(windows, tq.ar_data);
}

// Generation 1 writes each window into two event registers: EVT10 fields 5-7 and EVT12 fields 6-8,
// with the state condition in field 12 of both. Generation 2 uses EVT6 fields 6-8 with state field
// 14, and also sets access comparator 0.
void CZeptConfigRegsK12g::set_dtu_ranges(uint32_t block, const zeptcl_dtu_ctrl_tq_st& tq) {
    zctrl_addr_range_st windows[3];
    if (!gen2()) {
        const uint16_t evt10 = cpu_reg(block, in_tcx(k12g_regs::zept_tcxevt(10)));
        const uint16_t evt12 = cpu_reg(block, in_tcx(k12g_regs::zept_tcxevt(12)));
        // A disabled trace clears both event registers, which the reader takes as off; the window
        // registers keep their old values.
        if (tq.obdtm == ZCTRL_OBDTM_DISABLED) {
            reg(evt10) = 0;
            reg(evt12) = 0;
            return;
        }
        // Every field starts at 3 (no condition) except field 11: 0xFFBFFFFF has bits 22 and 23
        // clear, so that field is 0.
        reg(evt10) = 0xFFBFFFFFu;
        reg(evt12) = 0xFFBFFFFFu;
        ranges_to_windows(tq.ar_data, windows);
        for (uint16_t k = 0; k < 3; ++k) {
            if (windows[k].ctrl != ZCTRL_RANGE_OO) continue;
            reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxeabnd(k)))) = windows[k].start;
            reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxearng(k)))) =
                windows[k].end - windows[k].start;
            // Field 5 + k occupies bits 2(5 + k); for k = 1 that is bits 12-13, which are set to
            // 01.
            set_evt_field(evt10, static_cast<uint8_t>(5 + k), 1);
            set_evt_field(evt12, static_cast<uint8_t>(6 + k), 1);
        }
        // A condition above OO, such as complex, leaves the state field at 3 from the fill above.
        if (tq.statecdtn <= ZCTRL_STATECDTN_OO) {
            set_evt_field(evt10, 12, field_of_condition(tq.statecdtn));
            set_evt_field(evt12, 12, field_of_condition(tq.statecdtn));
        }
        return;
    }
    const uint16_t evt6 = cpu_reg(block, in_tcx(k12g_regs::zept_tcxevt(6)));
    // EVT6 is filled with ones before the disabled test, so a disabled trace also leaves every
    // EVT6 field at 3.
    reg(evt6) = 0xFFFFFFFFu;
    // When disabled, the windows and comparator 0 return to their reset values.
    if (tq.obdtm == ZCTRL_OBDTM_DISABLED) {
        for (uint16_t k = 0; k < 3; ++k) {
            restore_default_reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxeabnd(k))));
            restore_default_reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxearng(k))));
        }
        restore_default_reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxacmsk(0))));
        restore_default_reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxacbnd(0))));
        restore_default_reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxacrng(0))));
        return;
    }
    // Mask 0x3000, bound 0x1000 and range 0x2000 are the same pattern write_cpu_data_trigger puts
    // in comparator 1 for all accesses. set_dtu_master may overwrite them next.
    reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxacmsk(0)))) = 0x3000;
    reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxacbnd(0)))) = 0x1000;
    reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxacrng(0)))) = 0x2000;
    // Mask bit 14 is set only for a block observing its own core; otherwise it is cleared in
    // comparators 0-3. The values set_dtu_master writes for an own-core block (0x5000-0x7000) keep
    // this bit.
    if (block_observes_core(block)) {
        reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxacmsk(0)))) |= 0x4000u;
    } else {
        for (uint16_t k = 0; k < 4; ++k)
            reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxacmsk(k)))) &= ~0x4000u;
    }
    ranges_to_windows(tq.ar_data, windows);
    for (uint16_t k = 0; k < 3; ++k) {
        if (windows[k].ctrl != ZCTRL_RANGE_OO) continue;
        reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxeabnd(k)))) = windows[k].start;
        reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxearng(k)))) =
            windows[k].end - windows[k].start;
        set_evt_field(evt6, static_cast<uint8_t>(6 + k), 1);
    }
    // A condition above OO leaves state field 14 at 3.
    if (tq.statecdtn <= ZCTRL_STATECDTN_OO) {
        set_evt_field(evt6, 14, field_of_condition(tq.statecdtn));
    }
}

// Writes the generation-2 bus-master qualification into comparator 0 and EVT6 field 10. It must
// run after set_dtu_ranges, which resets both.
void CZeptConfigRegsK12g::set_dtu_master(uint32_t block, const zeptcl_dtu_ctrl_tq_st& tq) {
    const uint16_t msk = cpu_reg(block, in_tcx(k12g_regs::zept_tcxacmsk(0)));
    const uint16_t bnd = cpu_reg(block, in_tcx(k12g_regs::zept_tcxacbnd(0)));
    const uint16_t rng = cpu_reg(block, in_tcx(k12g_regs::zept_tcxacrng(0)));
    const uint16_t evt = cpu_reg(block, in_tcx(k12g_regs::zept_tcxevt(6)));
    // No data trace: the bus-master field is switched off below, and the reader reads no
    // qualification; so none is written.
    zeptcl_dtu_ctrl_tq_st off = tq;
    // The copy forced to disabled makes set_bus_master_qual clear the comparator and write 2 into
    // field 10; the following line then sets that field to 0.
    if (tq.obdtm == ZCTRL_OBDTM_DISABLED) off.dtubmq = ZCTRL_DTUBMQ_DISABLED;
    set_bus_master_qual(msk, bnd, rng, evt, 10, off);
    if (tq.obdtm == ZCTRL_OBDTM_DISABLED) set_evt_field(evt, 10, 0);
    // On a block observing its own core, comparator 0 selects the access direction instead of a
    // master, and the refusal check rejects a master there. The mask is replaced by the mode's
    // value with bit 14 kept; a write trace, for example, gives mask 0x5000 and bound 0x1000.
    if (!block_observes_core(block)) return;
    switch (tq.obdtm) {
        case ZCTRL_OBDTM_A__W:
        case ZCTRL_OBDTM_AD_W:
            reg(msk) = 0x5000;
            reg(bnd) = 0x1000;
            break;
        case ZCTRL_OBDTM_A_R:
        case ZCTRL_OBDTM_ADR:
            reg(msk) = 0x6000;
            reg(bnd) = 0x2000;
            break;
        // Reads and writes together use bound 0x1000 and range 0x2000. Only this case writes rng;
        // the other modes keep what set_bus_master_qual wrote.
        case ZCTRL_OBDTM_A_RW:
        case ZCTRL_OBDTM_ADRW:
            reg(msk) = 0x7000;
            reg(bnd) = 0x1000;
            reg(rng) = 0x2000;
            break;
        // Disabled and complex modes leave comparator 0 as written above.
        default: break;
    }
}

// ----- data-trace mode and range qualification ---------------------------------------------------

void CZeptConfigRegsK12g::get_dtu_mode(uint32_t block, zeptcl_dtu_ctrl_tq_st& tq) const {
    const DtuRegs& r = layout().dtu;
    // mode_acts action registers, from ACT2 upward, are classified. active has four slots, so the
    // layout's count must not exceed four.
    const uint32_t count = r.mode_acts;
    const uint32_t on = r.act_on;
    const uint32_t qualified_a = r.act_qualified;
    // The qualified value counts as qualified both alone and with the on bits ORed in, since
    // set_dtu_mode writes either form.
    const uint32_t qualified_b = r.act_qualified | r.act_on;
    bool active[4] = {false, false, false, false};
    bool complex = false;
    bool qualified = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t v =
            reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxact(static_cast<uint16_t>(2 + i)))));
        ActClass c = ActClass::complex;
        // The tests run in order and a later match overrides an earlier one; a value that matches
        // none of them stays complex.
        if (v == 0 || v == 0xCFu || v == 0xCF000000u) c = ActClass::off;
        if (v == on) c = ActClass::on;
        if (v == qualified_a || v == qualified_b) c = ActClass::qualified;
        if (c == ActClass::complex) complex = true;
        if (c == ActClass::qualified) qualified = true;
        // A register is tracing when it is on or qualified; off and complex leave it false.
        active[i] = c == ActClass::on || c == ActClass::qualified;
    }
    // One complex register skips the table. Otherwise the mode is taken from the first row whose
    // first count flags equal active.
    uint32_t mode = ZCTRL_OBDTM_COMPLEX;
    if (!complex) {
        for (const DtuModeRow& row : r.modes) {
            bool match = true;
            for (uint32_t i = 0; i < count && match; ++i) match = active[i] == row.on[i];
            if (match) {
                mode = row.obdtm;
                break;
            }
        }
    }
    if (mode == ZCTRL_OBDTM_COMPLEX) {
        tq.obdtm = ZCTRL_OBDTM_COMPLEX;
        tq.rqdop = ZCTRL_RQDOP_COMPLEX;
        return;
    }
    // ar_data must already hold the ranges; get_cpu_block_dtu_ctrl calls get_dtu_ranges before
    // this.
    const uint32_t c = tq.ar_data[0].ctrl;
    tq.obdtm = mode;
    if (mode == ZCTRL_OBDTM_DISABLED) {
        // A trace with no active actions cannot be shown as disabled if a qualified value or an
        // active first range is present, so the record reads as complex.
        if (qualified || c != ZCTRL_RANGE_DISABLED) {
            tq.obdtm = ZCTRL_OBDTM_COMPLEX;
            tq.rqdop = ZCTRL_RQDOP_COMPLEX;
        } else {
            tq.rqdop = ZCTRL_RQDOP_DISABLED;
        }
        return;
    }
    // The first range's kind and the qualified flag pick the operation; for example, an
    // out-of-range window with qualification gives PQ_OR_OO.
    if (c == ZCTRL_RANGE_IN) {
        tq.rqdop = qualified ? ZCTRL_RQDOP_PQ_OR_IN : ZCTRL_RQDOP_IN;
    } else if (c == ZCTRL_RANGE_OO) {
        tq.rqdop = qualified ? ZCTRL_RQDOP_PQ_OR_OO : ZCTRL_RQDOP_OO;
    } else {
        tq.rqdop = qualified ? ZCTRL_RQDOP_PQ_ONLY : ZCTRL_RQDOP_DISABLED;
    }
}

// Writes the action registers from ACT2 onward using the mode's row. Each register the row
// switches on gets the value chosen by the range operation, and the rest get 0. A complex
// operation writes nothing.
void CZeptConfigRegsK12g::set_dtu_mode(uint32_t block, uint32_t obdtm, uint32_t rqdop) {
    if (rqdop == ZCTRL_RQDOP_COMPLEX) return;
    const DtuRegs& r = layout().dtu;
    uint32_t a = 0;
    switch (rqdop) {
        case ZCTRL_RQDOP_DISABLED:
        case ZCTRL_RQDOP_IN:
        // Plain, in-range and out-of-range operations share the on value; the ranges themselves
        // live in the event register.
        case ZCTRL_RQDOP_OO: a = r.act_on; break;
        case ZCTRL_RQDOP_PQ_ONLY: a = r.act_qualified; break;
        case ZCTRL_RQDOP_PQ_OR_IN:
        case ZCTRL_RQDOP_PQ_OR_OO: a = r.act_qualified | r.act_on; break;
        // An unknown operation writes 0 into the mode's registers, the same as off.
        default: a = 0; break;
    }
    // A mode missing from the generation's rows cannot be encoded: nothing is written.
    for (const DtuModeRow& row : r.modes) {
        if (row.obdtm != obdtm) continue;
        for (uint32_t i = 0; i < r.mode_acts; ++i) {
            reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxact(static_cast<uint16_t>(2 + i))))) =
                row.on[i] ? a : 0u;
        }
        return;
    }
}

// ----- data trigger ------------------------------------------------------------------------------

void CZeptConfigRegsK12g::write_cpu_data_trigger(uint32_t block,
                                                 const zeptcl_dtu_ctrl_trig_st& trig) {
    const uint32_t a = trig.tgact;
    // A complex action or access kind leaves every register untouched, so a setting the record
    // cannot show is kept as it is.
    if (a == ZCTRL_TGACT_COMPLEX || trig.acctp == ZCTRL_ACCTP_COMPLEX) return;
    switch (a) {
        case ZCTRL_TGACT_DISABLED:
        case ZCTRL_TGACT_TRACE_REC:
        case ZCTRL_TGACT_WATCHPOINT:
        case ZCTRL_TGACT_WP_WITH_TS:
        case ZCTRL_TGACT_TIMESTAMP:
        case ZCTRL_TGACT_COND_4DT: break;
        default: return;  // not encodable: registers stay as they are
    }
    const DtuRegs& r = layout().dtu;
    const uint32_t second = r.rec_value;
    // Bits 8-15 of the recording register belong to the data trigger; the low byte belongs to the
    // IP trigger, as in get_cpu_block_rec_action.
    uint32_t& rec = reg(cpu_reg(block, layout().cpu.rec_act));
    // Recording ORs in rec_value; every other action clears the data trigger's byte.
    if (a == ZCTRL_TGACT_TRACE_REC) {
        rec |= second;
    } else {
        rec &= ~0xFF00u;
    }
    const DataTriggerRegs p = cpu_data_trigger_regs(block);
    // Writes the event register (0 when disabled), the address window and the value comparator;
    // the access kind below is then added into that event register.
    set_addr_data_trigger(p, trig);
    const uint16_t msk1 = cpu_reg(block, in_tcx(k12g_regs::zept_tcxacmsk(1)));
    const uint16_t bnd1 = cpu_reg(block, in_tcx(k12g_regs::zept_tcxacbnd(1)));
    const uint16_t rng1 = cpu_reg(block, in_tcx(k12g_regs::zept_tcxacrng(1)));
    if (reg(p.evt) != 0) {
        // Generation 1 encodes the access kind in fields 10 and 11 of the trigger event. Reads
        // give 3 in field 10 and 2 in field 11; every other kind gives the reverse.
        if (!gen2()) {
            if (trig.acctp == ZCTRL_ACCTP_READ) {
                set_evt_field(p.evt, 11, 2);
                set_evt_field(p.evt, 10, 3);
            } else {
                set_evt_field(p.evt, 10, 2);
                set_evt_field(p.evt, 11, 3);
            }
        } else {
            // Generation 2 encodes the access kind in comparator 1; a complex kind leaves the
            // comparator unchanged.
            switch (trig.acctp) {
                case ZCTRL_ACCTP_ALL:
                    reg(msk1) = 0x3000, reg(bnd1) = 0x1000, reg(rng1) = 0x2000;
                    break;
                case ZCTRL_ACCTP_READ: reg(msk1) = 0x2000, reg(bnd1) = 0x2000, reg(rng1) = 0; break;
                case ZCTRL_ACCTP_WRITE:
                    reg(msk1) = 0x1000, reg(bnd1) = 0x1000, reg(rng1) = 0;
                    break;
                default: break;
            }
        }
        // The field for the IP-trigger condition comes from the layout; a condition above OO keeps
        // the pattern's value there.
        if (trig.ip_trig_condition <= ZCTRL_RANGE_OO) {
            set_evt_field(p.evt, r.trig_ip_field, field_of_condition(trig.ip_trig_condition));
        }
    } else if (gen2()) {
        restore_default_reg(bnd1);
        restore_default_reg(rng1);
        if (block_observes_core(block)) {
            restore_default_reg(msk1);
        } else {
            reg(msk1) = 0;
        }
    }
    uint32_t& ts = reg(cpu_reg(block, layout().cpu.ts_act));
    // Bits 8-15 of the time-stamp register are cleared, then set to rec_value only for the two
    // time-stamp actions.
    ts &= ~0xFF00u;
    if (a == ZCTRL_TGACT_WP_WITH_TS || a == ZCTRL_TGACT_TIMESTAMP) ts |= second;
    // The watchpoint action is written last. Recording and the watchpoint actions write the code;
    // disabled and time stamp clear it.
    set_wp_action(cpu_reg(block, r.wp_act), r.wp_code, a);
}

// Rebuilds the trigger in the writer's order: the event register and comparators, then the access
// kind, then the action. The action is combined from the watchpoint, recording and time-stamp
// registers.
void CZeptConfigRegsK12g::read_cpu_data_trigger(uint32_t block, zeptcl_dtu_ctrl_trig_st& trig) {
    const DtuRegs& dtu = layout().dtu;
    const DataTriggerRegs p = cpu_data_trigger_regs(block);
    get_addr_data_trigger(p, trig);
    if (reg(p.evt) != 0) {
        if (!gen2()) {
            const uint32_t f10 = get_evt_field(p.evt, 10);
            const uint32_t f11 = get_evt_field(p.evt, 11);
            // Field 10 = 2 with field 11 = 3 is the form the writer uses for everything except
            // reads, and it reads back as write.
            if (f10 == 2 && f11 == 3) {
                trig.acctp = ZCTRL_ACCTP_WRITE;
            } else if (f10 == 3 && f11 == 2) {
                trig.acctp = ZCTRL_ACCTP_READ;
            } else {
                trig.acctp = ZCTRL_ACCTP_COMPLEX;
            }
        } else {
            const uint16_t msk1 = cpu_reg(block, in_tcx(k12g_regs::zept_tcxacmsk(1)));
            // Bits 14 and above are masked off, so bit 14 on an own-core block does not hide the
            // access kind.
            const uint32_t m = reg(msk1) & 0x3FFFu;
            const uint32_t b = reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxacbnd(1))));
            const uint32_t r = reg(cpu_reg(block, in_tcx(k12g_regs::zept_tcxacrng(1))));
            // A mask at its reset value reads as all accesses, because the writer restores it when
            // the trigger is off.
            if (is_default_reg(msk1)) {
                trig.acctp = ZCTRL_ACCTP_ALL;
            } else if (m == 0x2000 && b == 0x2000 && r == 0) {
                trig.acctp = ZCTRL_ACCTP_READ;
            } else if (m == 0x1000 && b == 0x1000 && r == 0) {
                trig.acctp = ZCTRL_ACCTP_WRITE;
            } else if (m == 0x3000 && b == 0x1000 && r == 0x2000) {
                trig.acctp = ZCTRL_ACCTP_ALL;
            } else {
                trig.acctp = ZCTRL_ACCTP_COMPLEX;
            }
        }
        // The IP-trigger condition is read only when the event register is in use; otherwise the
        // caller's value stays.
        trig.ip_trig_condition = condition_of_field(get_evt_field(p.evt, dtu.trig_ip_field));
    }
    const uint32_t w = get_wp_action(cpu_reg(block, dtu.wp_act), dtu.wp_code);
    const uint32_t r = get_cpu_block_rec_action(block, true);
    uint32_t a = combine_tgact(trig.tgact, w, r);
    const uint32_t second = dtu.rec_value;
    const uint32_t ts = reg(cpu_reg(block, layout().cpu.ts_act)) & 0xFF00u;
    // A time-stamp byte turns a watchpoint into WP_WITH_TS only if it equals rec_value. A
    // time-stamp action with any other byte reads as complex.
    if (a == ZCTRL_TGACT_WATCHPOINT && ts != 0) {
        a = ts == second ? ZCTRL_TGACT_WP_WITH_TS : ZCTRL_TGACT_COMPLEX;
    } else if (a == ZCTRL_TGACT_TIMESTAMP && ts != second) {
        a = ZCTRL_TGACT_COMPLEX;
    }
    trig.tgact = a;

    // Descriptor (index 7 of the block's point); none while the block is free.
    uint32_t opoint = 0;
    get_cpu_block_opoint(block, &opoint);
    TriggerInfo* info = get_trigger_info(opoint, 7);
    // On the trigger-bus observation point the trigger gets the OTGB name; 64 is the value width
    // passed to the description.
    const bool otgb = opoint == ZCTRL_OPOINT_OTGB;
    describe_data_trigger(info, opoint, otgb ? "Trig OTGB" : "Trig CPU Data",
                          trig_text(text_cpu_data + block), trig, 64, otgb);
}

// ----- requests the blocks cannot do -------------------------------------------------------------

const char* CZeptConfigRegsK12g::spb_dtu_refusal(const zeptcl_dtu_ctrl_st& in) const {
    // The system peripheral bus block refuses only a master that the generation cannot encode.
    return master_refusal(in.tq);
}

const char* CZeptConfigRegsK12g::bus_block_dtu_refusal(uint32_t,
                                                       const zeptcl_dtu_ctrl_st& in) const {
    // The block number is not used; bus blocks refuse only a master the generation cannot encode.
    return master_refusal(in.tq);
}

const char* CZeptConfigRegsK12g::cpu_block_dtu_refusal(uint32_t block,
                                                       const zeptcl_dtu_ctrl_st& in) const {
    // An invalid block gets no refusal; the setter ignores such a block anyway.
    if (!cpu_block_ok(block)) return nullptr;
    if (!gen2()) {
        // The mode table of generation 1 has no row for it: the setter would write no action and
        // the block would go on tracing, and reading back, its former mode.
        if (in.tq.obdtm == ZCTRL_OBDTM_ADR) return text_no_adr;
        return nullptr;  // no bus-master qualification: the record's master is not read
    }
    // A record qualified by the program trace only writes no bus master.
    if (in.tq.rqdop == ZCTRL_RQDOP_PQ_ONLY || in.tq.dtubmq == ZCTRL_DTUBMQ_DISABLED) return nullptr;
    // The block's access comparator selects the access class of its own core's accesses: a master
    // there would be dropped, and "all but" would turn the access class round.
    if (block_observes_core(block))
        return "A CPU observation block observing its own core has no bus-master qualification";
    return master_refusal(in.tq);
}

// ----- operations --------------------------------------------------------------------------------

void CZeptConfigRegsK12g::get_cpu_block_dtu_ctrl(uint32_t block, zeptcl_dtu_ctrl_st* out) {
    // Starts from the record's defaults, so fields no reader touches stay defined; an invalid
    // block returns these defaults.
    init_dtu_ctrl(*out);
    if (!cpu_block_ok(block)) return;
    get_dtu_ranges(block, out->tq);
    // Generation 2 reads the master from comparator 0 and EVT6 field 10.
    if (gen2()) {
        get_bus_master_qual(cpu_reg(block, in_tcx(k12g_regs::zept_tcxacmsk(0))),
                            cpu_reg(block, in_tcx(k12g_regs::zept_tcxacbnd(0))),
                            cpu_reg(block, in_tcx(k12g_regs::zept_tcxacrng(0))),
                            cpu_reg(block, in_tcx(k12g_regs::zept_tcxevt(6))), 10, out->tq);
    }
    // get_dtu_mode comes after get_dtu_ranges because it classifies the operation from ar_data[0].
    get_dtu_mode(block, out->tq);
    read_cpu_data_trigger(block, out->trig);
}

void CZeptConfigRegsK12g::set_cpu_block_dtu_ctrl(uint32_t block, const zeptcl_dtu_ctrl_st* in) {
    // A read-only object or an invalid block is left unchanged, and begin_set is not reached.
    if (read_only_ || !cpu_block_ok(block)) return;
    begin_set();
    // Qualified by the program trace only: the block's own ranges and state condition go.
    zeptcl_dtu_ctrl_tq_st zero;
    std::memset(&zero, 0, sizeof zero);
    // Only the ranges and the master use the zeroed copy; the mode and the trigger still take the
    // caller's values.
    const zeptcl_dtu_ctrl_tq_st& tq = in->tq.rqdop == ZCTRL_RQDOP_PQ_ONLY ? zero : in->tq;
    set_dtu_ranges(block, tq);
    if (gen2()) set_dtu_master(block, tq);
    set_dtu_mode(block, in->tq.obdtm, in->tq.rqdop);
    write_cpu_data_trigger(block, in->trig);
}

}  // namespace zept
