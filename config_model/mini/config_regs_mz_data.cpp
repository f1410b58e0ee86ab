// Mini-module class: data trace of the observation block (qualification, mode, range
// qualification) and its data trigger with the access kind and descriptor 7.
#include <cstring>

#include "config_model/config_object/config_ops.h"
#include "config_model/regmaps/regmap_mini.h"
#include "config_model/texts/comparison_expr.h"
#include "config_model/refusal_texts.h"
#include "config_regs_mz.h"
#include "config_regs_mz_fields.h"

namespace zept {

namespace {

// Data-trace events: the patterns written when data trace is on.
constexpr uint32_t data_event = 0xFFFFBFFF;
// Written to evt_data_b alongside data_event, with the same range and state fields applied to
// both.
constexpr uint32_t data_event_b = 0xFFFFFBFF;
constexpr uint32_t data_range_field = 2;
// Also used for the state condition of the data trigger event.
constexpr uint32_t state_cond_field = 12;

// Data-trace action values.
constexpr uint32_t action_off = 0;
constexpr uint32_t action_on = 0xC9C8;
constexpr uint32_t action_pq_only = 0xC60000;
// classify treats this value and action_pq_only alike, so read_mode tells them apart only by the
// range control.
constexpr uint32_t action_pq_or_range = 0xC6C9C8;

// Access comparators of version 0x420.
constexpr uint32_t access_mask = 0x7000;
// This is access_mask without the core bit: 0x7000 & ~0x4000 = 0x3000.
constexpr uint32_t access_mask_bus_side = 0x3000;
constexpr uint32_t access_mask_core_bit = 0x4000;
// The comparators take access_write as their bound and access_read as their range; a zero range
// with either bound matches one direction only.
constexpr uint32_t access_read = 0x2000;
constexpr uint32_t access_write = 0x1000;

// Data trigger: event pattern and its fields.
constexpr uint32_t trigger_event = 0xFCFFA333;
// Field numbers within trigger_event, passed to mz::field and mz::with_field.
constexpr uint32_t trig_ip_field = 1;
constexpr uint32_t trig_address_field = 3;
constexpr uint32_t trig_data_field = 5;
constexpr uint32_t trig_access_field6 = 6;
constexpr uint32_t trig_access_field7 = 7;
constexpr uint32_t trig_record = 0xCA;   // byte 1 of MCXACT22 and of MCXACT4
constexpr uint32_t trig_watch = 0xCA00;  // MCXACT12
// A data comparison of decimal numbers without a sign bit.
constexpr uint32_t sign_decimal_unsigned = 63;

// Which data-trace actions a mode switches on, in the order write data, write address, read
// address, read data.
struct ModeRow {
    // The mode this row stands for.
    uint32_t obdtm;
    // One flag per action, in the column order given above.
    bool on[4];
};
// read_mode takes the first matching row. On version 0x320 the read-data column is ignored, so ADR
// would read back as A_R; cpu_block_dtu_refusal refuses ADR there for this reason.
constexpr ModeRow mode_rows[] = {
    {ZCTRL_OBDTM_DISABLED, {false, false, false, false}},
    {ZCTRL_OBDTM_A__W, {false, true, false, false}},
    {ZCTRL_OBDTM_A_R, {false, false, true, false}},
    {ZCTRL_OBDTM_A_RW, {false, true, true, false}},
    {ZCTRL_OBDTM_AD_W, {true, true, false, false}},
    {ZCTRL_OBDTM_ADR, {false, false, true, true}},
    {ZCTRL_OBDTM_ADRW, {true, true, true, true}},
};

enum class ActionState { off, on, qualified, unreadable };

// Maps each value that write_mode writes to its state; any other value makes the whole mode
// unreadable.
ActionState classify(uint32_t value) {
    switch (value) {
        case action_off: return ActionState::off;
        case action_on: return ActionState::on;
        case action_pq_only:
        case action_pq_or_range: return ActionState::qualified;
        default: return ActionState::unreadable;
    }
}

// The sentinel 0xFFFFFFFF tells callers to leave the state field as the pattern has it.
uint32_t state_code(uint32_t statecdtn) {
    switch (statecdtn) {
        case ZCTRL_STATECDTN_NOCO: return mz::cond_none;
        case ZCTRL_STATECDTN_IN: return mz::cond_in;
        case ZCTRL_STATECDTN_OO: return mz::cond_out;
        default: return 0xFFFFFFFF;  // no code: the field stays as it is
    }
}

// The trigger kinds that get a watch action and a filled descriptor.
bool is_filled_tgact(uint32_t tgact) {
    return tgact == ZCTRL_TGACT_TRACE_REC || tgact == ZCTRL_TGACT_WATCHPOINT ||
           tgact == ZCTRL_TGACT_WP_WITH_TS;
}

}  // namespace

// ----- qualification -----------------------------------------------------------------------------

void CZeptConfigRegsMz::read_qualification(zeptcl_dtu_ctrl_tq_st& tq) const {
    const uint32_t e = regs_[mz::evt_data];
    // A zero event means data trace is off, and the structure is left as the caller had it.
    if (e == 0) return;
    zctrl_addr_range_st& range = tq.ar_data[0];
    range.ctrl = mz::range_of_code(mz::field(e, data_range_field));
    if (range.ctrl != ZCTRL_RANGE_DISABLED) {
        range.start = regs_[mz_regs::minizept_tcxeabnd0.number];
        range.end =
            regs_[mz_regs::minizept_tcxeabnd0.number] + regs_[mz_regs::minizept_tcxearng0.number];
    }
    tq.statecdtn = mz::state_of_code(mz::field(e, state_cond_field));
}

void CZeptConfigRegsMz::write_qualification(const zeptcl_dtu_ctrl_tq_st& tq) {
    // Both events are zeroed; version 0x420 also puts access comparator 0 back to its defaults.
    if (tq.obdtm == ZCTRL_OBDTM_DISABLED) {
        regs_[mz::evt_data] = 0;
        regs_[mz::evt_data_b] = 0;
        if (!is_v320()) {
            for (uint32_t n :
                 {mz_regs::minizept_tcxacbnd0.number, mz_regs::minizept_tcxacrng0.number,
                  mz_regs::minizept_tcxacmsk0.number})
                regs_[n] = mz_reg_default(n);
        }
        return;
    }
    if (!is_v320()) {
        // Comparator 0 matches writes through its bound and reads through its range, under the
        // full mask.
        regs_[mz_regs::minizept_tcxacbnd0.number] = access_write;
        regs_[mz_regs::minizept_tcxacrng0.number] = access_read;
        regs_[mz_regs::minizept_tcxacmsk0.number] = access_mask;
        // Without program trace the core bit leaves both comparator masks; write_access_kind does
        // the same for comparator 0 so that the two stay consistent.
        if (program_trace_ == 0) {
            regs_[mz_regs::minizept_tcxacmsk0.number] = access_mask_bus_side;
            regs_[mz_regs::minizept_tcxacmsk1.number] &= ~access_mask_core_bit;
        }
    }
    uint32_t e = data_event;
    uint32_t e_b = data_event_b;
    const zctrl_addr_range_st& range = tq.ar_data[0];
    // The bounds are written whatever the range control is, and only IN and OO are coded into the
    // events.
    regs_[mz_regs::minizept_tcxeabnd0.number] = range.start;
    regs_[mz_regs::minizept_tcxearng0.number] = range.end - range.start;
    if (range.ctrl == ZCTRL_RANGE_IN || range.ctrl == ZCTRL_RANGE_OO) {
        e = mz::with_field(e, data_range_field, mz::range_code(range.ctrl));
        e_b = mz::with_field(e_b, data_range_field, mz::range_code(range.ctrl));
    }
    const uint32_t state = state_code(tq.statecdtn);
    if (state != 0xFFFFFFFF) {
        e = mz::with_field(e, state_cond_field, state);
        e_b = mz::with_field(e_b, state_cond_field, state);
    }
    regs_[mz::evt_data] = e;
    regs_[mz::evt_data_b] = e_b;
}

// ----- mode and range qualification --------------------------------------------------------------

void CZeptConfigRegsMz::read_mode(zeptcl_dtu_ctrl_tq_st& tq) const {
    // The column order of ModeRow.
    const uint32_t regs[4] = {mz::act_write_data, mz::act_write_address, actions_.read_address,
                              actions_.read_data};
    bool on[4] = {false, false, false, false};
    bool qualified = false;
    bool readable = true;
    for (int i = 0; i < 4; ++i) {
        if (regs[i] == mz::no_register) continue;  // no read-data action on version 0x320
        const ActionState s = classify(regs_[regs[i]]);
        // One action that is neither off, on nor qualified makes the whole mode COMPLEX.
        readable = readable && s != ActionState::unreadable;
        on[i] = s == ActionState::on || s == ActionState::qualified;
        qualified = qualified || s == ActionState::qualified;
    }
    const ModeRow* row = nullptr;
    if (readable) {
        for (const ModeRow& m : mode_rows) {
            // Version 0x320 has no read-data action: that column counts as off.
            const bool read_data = actions_.read_data == mz::no_register ? false : m.on[3];
            if (m.on[0] == on[0] && m.on[1] == on[1] && m.on[2] == on[2] && read_data == on[3]) {
                row = &m;
                break;
            }
        }
    }
    // Relies on read_qualification having filled ar_data[0] first, which get_cpu_block_dtu_ctrl
    // does.
    const uint32_t c = tq.ar_data[0].ctrl;
    // An all-off action set whose event still carries a range is COMPLEX.
    if (row == nullptr ||
        (row->obdtm == ZCTRL_OBDTM_DISABLED && (qualified || c != ZCTRL_RANGE_DISABLED))) {
        tq.obdtm = ZCTRL_OBDTM_COMPLEX;
        tq.rqdop = ZCTRL_RQDOP_COMPLEX;
        return;
    }
    tq.obdtm = row->obdtm;
    if (row->obdtm == ZCTRL_OBDTM_DISABLED) {
        tq.rqdop = ZCTRL_RQDOP_DISABLED;
    } else if (c == ZCTRL_RANGE_IN) {
        tq.rqdop = qualified ? ZCTRL_RQDOP_PQ_OR_IN : ZCTRL_RQDOP_IN;
    } else if (c == ZCTRL_RANGE_OO) {
        tq.rqdop = qualified ? ZCTRL_RQDOP_PQ_OR_OO : ZCTRL_RQDOP_OO;
    } else {
        tq.rqdop = qualified ? ZCTRL_RQDOP_PQ_ONLY : ZCTRL_RQDOP_DISABLED;
    }
}

const char* CZeptConfigRegsMz::cpu_block_dtu_refusal(uint32_t, const zeptcl_dtu_ctrl_st& in) const {
    // Version 0x320 has no read-data action, so ADR could not be told from A_R.
    if (is_v320() && in.tq.obdtm == ZCTRL_OBDTM_ADR) return text_no_adr;
    return nullptr;
}

void CZeptConfigRegsMz::write_mode(uint32_t obdtm, uint32_t rqdop) {
    // A COMPLEX mode or COMPLEX range qualification leaves the actions untouched.
    if (obdtm == ZCTRL_OBDTM_COMPLEX || rqdop == ZCTRL_RQDOP_COMPLEX) return;
    uint32_t value = 0;
    switch (rqdop) {
        case ZCTRL_RQDOP_DISABLED:
        case ZCTRL_RQDOP_IN:
        case ZCTRL_RQDOP_OO: value = action_on; break;
        case ZCTRL_RQDOP_PQ_ONLY: value = action_pq_only; break;
        case ZCTRL_RQDOP_PQ_OR_IN:
        case ZCTRL_RQDOP_PQ_OR_OO: value = action_pq_or_range; break;
        // An unknown qualification keeps value 0, so the selected actions are written as off.
        default: break;
    }
    const uint32_t regs[4] = {mz::act_write_data, mz::act_write_address, actions_.read_address,
                              actions_.read_data};
    // Every action is turned off first, so only the row's actions end up set.
    for (uint32_t n : regs) {
        if (n != mz::no_register) regs_[n] = action_off;
    }
    for (const ModeRow& m : mode_rows) {
        if (m.obdtm != obdtm) continue;
        for (int i = 0; i < 4; ++i) {
            if (m.on[i] && regs[i] != mz::no_register) regs_[regs[i]] = value;
        }
    }
}

// ----- data trigger ------------------------------------------------------------------------------

uint32_t CZeptConfigRegsMz::read_access_kind() const {
    const uint32_t e = regs_[mz::evt_data_trig];
    if (is_v320()) {
        // On version 0x320, fields 6 and 7 encode the direction: (2, 3) is write and (3, 2) is
        // read.
        const uint32_t f6 = mz::field(e, trig_access_field6);
        const uint32_t f7 = mz::field(e, trig_access_field7);
        if (f6 == 2 && f7 == 3) return ZCTRL_ACCTP_WRITE;
        if (f6 == 3 && f7 == 2) return ZCTRL_ACCTP_READ;
        return ZCTRL_ACCTP_COMPLEX;
    }
    // Both the full mask and the bus-side mask pass here, since both equal 0x3000 once the core
    // bit is removed.
    if ((regs_[mz_regs::minizept_tcxacmsk1.number] & ~access_mask_core_bit) != access_mask_bus_side)
        return ZCTRL_ACCTP_COMPLEX;
    const uint32_t bnd = regs_[mz_regs::minizept_tcxacbnd1.number];
    const uint32_t rng = regs_[mz_regs::minizept_tcxacrng1.number];
    if (bnd == access_read && rng == 0) return ZCTRL_ACCTP_READ;
    if (bnd == access_write && rng == 0) return ZCTRL_ACCTP_WRITE;
    if (bnd == access_write && rng == access_read) return ZCTRL_ACCTP_ALL;
    return ZCTRL_ACCTP_COMPLEX;
}

void CZeptConfigRegsMz::write_access_kind(uint32_t acctp) {
    uint32_t e = regs_[mz::evt_data_trig];
    if (is_v320()) {
        // Every kind other than READ is written in the write pattern.
        const bool read = acctp == ZCTRL_ACCTP_READ;
        e = mz::with_field(e, trig_access_field6, read ? 3 : 2);
        e = mz::with_field(e, trig_access_field7, read ? 2 : 3);
        regs_[mz::evt_data_trig] = e;
        return;
    }
    // On version 0x420 the event keeps one fixed pattern, and comparator 1 carries the direction.
    e = mz::with_field(e, trig_access_field6, 3);
    e = mz::with_field(e, trig_access_field7, 2);
    regs_[mz::evt_data_trig] = e;
    regs_[mz_regs::minizept_tcxacmsk1.number] = access_mask;
    if (program_trace_ == 0) {
        regs_[mz_regs::minizept_tcxacmsk1.number] = access_mask_bus_side;
        regs_[mz_regs::minizept_tcxacmsk0.number] &= ~access_mask_core_bit;
    }
    if (acctp == ZCTRL_ACCTP_READ) {
        regs_[mz_regs::minizept_tcxacbnd1.number] = access_read;
        regs_[mz_regs::minizept_tcxacrng1.number] = 0;
    } else if (acctp == ZCTRL_ACCTP_WRITE) {
        regs_[mz_regs::minizept_tcxacbnd1.number] = access_write;
        regs_[mz_regs::minizept_tcxacrng1.number] = 0;
    } else {
        regs_[mz_regs::minizept_tcxacbnd1.number] = access_write;
        regs_[mz_regs::minizept_tcxacrng1.number] = access_read;
    }
}

void CZeptConfigRegsMz::read_data_trigger(zeptcl_dtu_ctrl_trig_st& trig) {
    const uint32_t e = regs_[mz::evt_data_trig];
    // Only when every bit of trigger_event is set are the state and range fields read.
    if ((e & trigger_event) == trigger_event) {
        trig.statecdtn = mz::state_of_code(mz::field(e, state_cond_field));
        // With no address condition, neither the address range nor the data range is read back.
        if (mz::field(e, trig_address_field) != mz::cond_none) {
            trig.ar.ctrl = mz::range_of_code(mz::field(e, trig_address_field));
            if (trig.ar.ctrl != ZCTRL_RANGE_DISABLED) {
                trig.ar.start = regs_[mz_regs::minizept_tcxeabnd1.number];
                trig.ar.end = regs_[mz_regs::minizept_tcxeabnd1.number] +
                              regs_[mz_regs::minizept_tcxearng1.number];
            }
            trig.dr.ctrl = mz::range_of_code(mz::field(e, trig_data_field));
            if (trig.dr.ctrl != ZCTRL_RANGE_DISABLED) {
                // The comparator is 32 bits wide: its bound and range add up modulo 2^32.
                const uint32_t start = regs_[mz_regs::minizept_tcxwdbnd1.number];
                const uint32_t end = start + regs_[mz_regs::minizept_tcxwdrng1.number];
                const uint32_t sign = regs_[mz_regs::minizept_tcxwdsgn1.number];
                trig.dr.mask = regs_[mz_regs::minizept_tcxwdmsk1.number];
                trig.dr.start = start;
                trig.dr.end = end;
                // Only the low 6 bits count. The 63 written for unsigned decimal has bit 0x20 set,
                // so it reads as decimal with sign_bit 0, while 15 reads as decimal with sign_bit
                // 15.
                trig.dr.decimal = (sign & 0x3F) != 0 ? 1 : 0;
                trig.dr.sign_bit = (sign & 0x20) == 0 ? static_cast<uint8_t>(sign & 0x3F) : 0;
            }
        }
    }
    // The access kind and IP condition exist only while the event is nonzero.
    if (e != 0) {
        trig.acctp = read_access_kind();
        trig.ip_trig_condition = mz::range_of_code(mz::field(e, trig_ip_field));
    }

    const uint32_t r = mz::byte_of(regs_[mz::act_record], 1);
    const uint32_t w = regs_[mz::act_data_watch];
    const uint32_t t = mz::byte_of(regs_[mz::act_timestamp], 1);
    const bool r_set = r == trig_record;
    const bool w_set = w == trig_watch;
    const bool t_set = t == trig_record;
    // Each action must be either clear or exactly its trigger value. For example, watch with the
    // timestamp byte set gives WP_WITH_TS, while record with timestamp gives COMPLEX.
    const bool readable = (r == 0 || r_set) && (w == 0 || w_set) && (t == 0 || t_set);
    uint32_t tgact = ZCTRL_TGACT_COMPLEX;
    if (readable) {
        if (r_set && w_set) {
            tgact = t_set ? ZCTRL_TGACT_COMPLEX : ZCTRL_TGACT_TRACE_REC;
        } else if (!r_set && w_set) {
            tgact = t_set ? ZCTRL_TGACT_WP_WITH_TS : ZCTRL_TGACT_WATCHPOINT;
        } else if (!r_set && !w_set) {
            tgact = t_set ? ZCTRL_TGACT_TIMESTAMP : ZCTRL_TGACT_DISABLED;
        }
    }
    trig.tgact = tgact;

    const uint32_t opoint = observed_opoint();
    // With no observed point, descriptor 7 is not even cleared.
    if (opoint == 0) return;
    TriggerInfo* info = reset_descriptor(7);
    // Only the three filled kinds get a name and text.
    if (!is_filled_tgact(tgact)) return;
    info->opoint = opoint;
    data_trig_text_[0] = '\0';
    // The OTGB point gets a data-range text; every other point gets the CPU data condition.
    if (opoint == ZCTRL_OPOINT_OTGB) {
        info->name = "Trig OTGB";
        format_data_range(data_trig_text_, sizeof data_trig_text_, 32, trig.dr, 127, 127);
    } else {
        info->name = "Trig CPU Data";
        format_data_condition(data_trig_text_, sizeof data_trig_text_, &trig, 64);
    }
    info->text = data_trig_text_;
    info->rec_trigger = tgact == ZCTRL_TGACT_TRACE_REC ? 1 : 0;
}

void CZeptConfigRegsMz::write_data_trigger(const zeptcl_dtu_ctrl_trig_st& trig) {
    const uint32_t tgact = trig.tgact;
    // A COMPLEX kind or COMPLEX access kind leaves every register as it is.
    if (tgact == ZCTRL_TGACT_COMPLEX || trig.acctp == ZCTRL_ACCTP_COMPLEX) return;

    // Kinds outside both branches, COND_4DT for example, keep the current event.
    if (tgact == ZCTRL_TGACT_DISABLED) {
        regs_[mz::evt_data_trig] = 0;
    } else if (tgact == ZCTRL_TGACT_TRACE_REC || tgact == ZCTRL_TGACT_WATCHPOINT ||
               tgact == ZCTRL_TGACT_WP_WITH_TS || tgact == ZCTRL_TGACT_TIMESTAMP) {
        uint32_t e = trigger_event;
        const uint32_t state = state_code(trig.statecdtn);
        if (state != 0xFFFFFFFF) e = mz::with_field(e, state_cond_field, state);

        const zctrl_addr_range_st& ar = trig.ar;
        if (ar.ctrl == ZCTRL_RANGE_DISABLED) {
            // The address field is set to 0 when the address range is off.
            e = mz::with_field(e, trig_address_field, 0);
        } else {
            if (ar.ctrl == ZCTRL_RANGE_IN || ar.ctrl == ZCTRL_RANGE_OO) {
                e = mz::with_field(e, trig_address_field, mz::range_code(ar.ctrl));
            }
            // The ends are ordered, so start 0x2000 with end 0x1000 stores bound 0x1000 and length
            // 0x1000.
            const uint32_t low = ar.start < ar.end ? ar.start : ar.end;
            const uint32_t high = ar.start < ar.end ? ar.end : ar.start;
            regs_[mz_regs::minizept_tcxeabnd1.number] = low;
            regs_[mz_regs::minizept_tcxearng1.number] = high - low;
        }

        const zctrl_data_range_st& dr = trig.dr;
        // The data field is written from dr.ctrl even when the data range is off.
        e = mz::with_field(e, trig_data_field, mz::range_code(dr.ctrl));
        if (dr.ctrl != ZCTRL_RANGE_DISABLED) {
            uint64_t start = dr.start;
            uint64_t end = dr.end;
            // Signed values are extended from sign_bit in 64 bits before being cut to 32, so the
            // length is taken between the extended ends.
            if (dr.sign_bit != 0) {
                start = sign_extend(start, dr.sign_bit);
                end = sign_extend(end, dr.sign_bit);
            }
            regs_[mz_regs::minizept_tcxwdmsk1.number] = static_cast<uint32_t>(dr.mask);
            regs_[mz_regs::minizept_tcxwdbnd1.number] = static_cast<uint32_t>(start);
            regs_[mz_regs::minizept_tcxwdrng1.number] = static_cast<uint32_t>(end - start);
            uint32_t sign = 0;
            // Unsigned decimal is stored as 63, which read_data_trigger decodes back to decimal
            // without a sign bit.
            if (dr.decimal == 1) sign = dr.sign_bit != 0 ? dr.sign_bit : sign_decimal_unsigned;
            regs_[mz_regs::minizept_tcxwdsgn1.number] = sign;
        }
        regs_[mz::evt_data_trig] = e;
    }

    // The access kind and IP condition are written only when an event remains, whether new or
    // kept.
    if (regs_[mz::evt_data_trig] != 0) {
        write_access_kind(trig.acctp);
        regs_[mz::evt_data_trig] = mz::with_field(regs_[mz::evt_data_trig], trig_ip_field,
                                                  mz::range_code(trig.ip_trig_condition));
    }

    // Byte 1 of the record action is shared with the IP trigger, which owns byte 0.
    regs_[mz::act_record] =
        mz::with_byte(regs_[mz::act_record], 1, tgact == ZCTRL_TGACT_TRACE_REC ? trig_record : 0);
    // COND_4DT and other kinds leave the watch action as it was.
    if (tgact == ZCTRL_TGACT_DISABLED || tgact == ZCTRL_TGACT_TIMESTAMP) {
        regs_[mz::act_data_watch] = 0;
    } else if (is_filled_tgact(tgact)) {
        regs_[mz::act_data_watch] = trig_watch;
    }
    const bool stamp = tgact == ZCTRL_TGACT_WP_WITH_TS || tgact == ZCTRL_TGACT_TIMESTAMP;
    regs_[mz::act_timestamp] = mz::with_byte(regs_[mz::act_timestamp], 1, stamp ? trig_record : 0);
}

// ----- the operations ----------------------------------------------------------------------------

void CZeptConfigRegsMz::get_cpu_block_dtu_ctrl(uint32_t, zeptcl_dtu_ctrl_st* out) {
    init_dtu_ctrl(*out);
    // Qualification before mode: read_mode uses the range that read_qualification reads.
    read_qualification(out->tq);
    read_mode(out->tq);
    read_data_trigger(out->trig);
}

void CZeptConfigRegsMz::set_cpu_block_dtu_ctrl(uint32_t, const zeptcl_dtu_ctrl_st* in) {
    if (!begin_set()) return;
    // Data traced under the program qualification alone needs no qualification of its own.
    zeptcl_dtu_ctrl_tq_st tq;
    std::memset(&tq, 0, sizeof tq);
    // Under PQ_ONLY an all-zero qualification is written, so its events are zeroed.
    if (in->tq.rqdop != ZCTRL_RQDOP_PQ_ONLY) tq = in->tq;
    write_qualification(tq);
    // write_mode takes the caller's mode and qualification even when the qualification above was
    // zeroed.
    write_mode(in->tq.obdtm, in->tq.rqdop);
    write_data_trigger(in->trig);
}

}  // namespace zept
