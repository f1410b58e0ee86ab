// Encoders of the observation and trigger fields shared by the observation blocks of the full trace
// module of generations 1 and 2: event fields, range and bus-master qualification, trace modes,
// watchpoint actions, access kinds and the address-and-value comparison of data triggers.
//
// Event registers are sixteen 2-bit fields (field i in bits 2i and 2i+1). As a condition a field
// holds 2 for "in range" / "state active" / "only this master", 1 for "out of range" / "state
// inactive" / "all but this master" and 3 for "no condition"; the record values are the other way
// round (1 in, 2 out), so readers map 1 -> 2 and 2 -> 1. The encoders never check the read-only
// mark: the operations that call them do.
#include <cstring>

#include "config_model/config_object/config_ops.h"
#include "config_model/refusal_texts.h"
#include "config_regs_k12g.h"
#include "config_regs_k12g_layout.h"
#include "config_regs_k12g_regs.h"

namespace zept {

using namespace k12g;

namespace {

// Field value of a record condition (zctrl_range_et / zctrl_statecdtn_et: 1 in, 2 out) and back.
constexpr uint32_t field_of_condition(uint32_t c) { return c == 1 ? 2u : c == 2 ? 1u : 3u; }
// Packs and unpacks the register fields shared by the observation blocks: 2-bit event fields,
// three-window and task range qualification, bus-master comparators, the four-register trace-mode
// table, watchpoint actions, access kinds, the address-and-value comparison of a data trigger, and
// a CPU block's trace-recording byte. Each getter mirrors a setter. Most readers return a COMPLEX
// value when the registers hold a form their setter never writes. Per-generation numbers come from
// layout(), and registers are reached only through reg().
constexpr uint32_t condition_of_field(uint32_t f) { return f == 2 ? 1u : f == 1 ? 2u : 0u; }

// The range test relies on CPU0 to CPU5 being consecutive values. CPU_C0 is added separately;
// these CPU masters alone have the DMI, DMISAFE and PMI paths.
bool is_cpu_master(uint32_t busma) {
    return (busma >= ZCTRL_BUSMA_CPU0 && busma <= ZCTRL_BUSMA_CPU5) || busma == ZCTRL_BUSMA_CPU_C0;
}

}  // namespace

// ----- primitives --------------------------------------------------------------------------------

uint32_t CZeptConfigRegsK12g::get_evt_field(uint16_t n, uint8_t i) const {
    // Field i occupies bits 2i and 2i+1; field 10, for example, is bits 20-21.
    return (reg(n) >> (2u * i)) & 3u;
}

void CZeptConfigRegsK12g::set_evt_field(uint16_t n, uint8_t i, uint32_t v) {
    const uint32_t shift = 2u * i;
    // Only field i's two bits change, and v is cut to 2 bits. So set_evt_field(n, 5, 1) clears
    // bits 10-11 and then sets bit 10.
    reg(n) = (reg(n) & ~(3u << shift)) | ((v & 3u) << shift);
}

// Compares with register n's reset value, which need not be zero.
bool CZeptConfigRegsK12g::is_default_reg(uint16_t n) const { return reg(n) == k12g_reg_default(n); }

void CZeptConfigRegsK12g::restore_default_reg(uint16_t n) { reg(n) = k12g_reg_default(n); }

// ----- range qualification -----------------------------------------------------------------------

void CZeptConfigRegsK12g::get_range_qual(uint16_t evt, uint8_t state_field, const uint16_t bnd[3],
                                         const uint16_t rng[3], zeptcl_dtu_ctrl_tq_st& tq) const {
    zctrl_addr_range_st windows[3];
    // The windows are cleared, so a window whose field is not 1 keeps a cleared ctrl.
    std::memset(windows, 0, sizeof windows);
    // A zero event register means no qualification, and tq keeps the caller's state condition.
    if (reg(evt) != 0) {
        for (uint8_t k = 0; k < 3; ++k) {
            windows[k].start = reg(bnd[k]);
            windows[k].end = windows[k].start + reg(rng[k]);
            // Bound and length are read for all three windows, but only field value 1 (out of
            // range) activates one; that is the only value set_range_qual writes.
            if (get_evt_field(evt, k) == 1) windows[k].ctrl = ZCTRL_RANGE_OO;
        }
        const uint32_t s = get_evt_field(evt, state_field);
        // Field values 0 and 3 leave statecdtn unchanged.
        if (s == 1 || s == 2) tq.statecdtn = condition_of_field(s);
    }
    windows_to_ranges(windows, tq.ar_data);
}

void CZeptConfigRegsK12g::set_range_qual(uint16_t evt, uint8_t state_field, const uint16_t bnd[3],
                                         const uint16_t rng[3], const zeptcl_dtu_ctrl_tq_st& tq) {
    zctrl_addr_range_st windows[3];
    ranges_to_windows(tq.ar_data, windows);
    // All ones sets every field to 3 (no condition) before the used windows get 1.
    reg(evt) = 0xFFFFFFFFu;
    for (uint8_t k = 0; k < 3; ++k) {
        if (windows[k].ctrl != ZCTRL_RANGE_OO) continue;
        reg(bnd[k]) = windows[k].start;
        reg(rng[k]) = windows[k].end - windows[k].start;
        set_evt_field(evt, k, 1);
    }
    // A condition above OO leaves the state field at 3.
    if (tq.statecdtn <= ZCTRL_STATECDTN_OO) {
        set_evt_field(evt, state_field, field_of_condition(tq.statecdtn));
    }
}

// The task-qualified form always uses bus block 0's first comparator, whichever block it serves.
void CZeptConfigRegsK12g::get_task_range_qual(zeptcl_dtu_ctrl_tq_st& tq) const {
    // SRI event 11 holds the range condition in field 0 and the state condition in field 12.
    const uint16_t evt = k12g_regs::zept_srievt(11).number;
    if (reg(evt) == 0) return;
    zctrl_addr_range_st& r = tq.ar_data[0];
    r.start = reg(k12g_regs::zept_sri1eabnd(0).number);
    r.end = r.start + reg(k12g_regs::zept_sri1earng(0).number);
    const uint32_t f = get_evt_field(evt, 0);
    // Unlike the block windows, the task range keeps both in-range and out-of-range conditions.
    if (f == 1 || f == 2) r.ctrl = condition_of_field(f);
    const uint32_t s = get_evt_field(evt, 12);
    if (s == 1 || s == 2) tq.statecdtn = condition_of_field(s);
}

void CZeptConfigRegsK12g::set_task_range_qual(const zeptcl_dtu_ctrl_tq_st& tq) {
    const uint16_t evt = k12g_regs::zept_srievt(11).number;
    reg(evt) = 0xFFFFFFFFu;
    const zctrl_addr_range_st& r = tq.ar_data[0];
    // Only in and out write the window; otherwise field 0 stays 3.
    if (r.ctrl == ZCTRL_RANGE_IN || r.ctrl == ZCTRL_RANGE_OO) {
        reg(k12g_regs::zept_sri1eabnd(0).number) = r.start;
        reg(k12g_regs::zept_sri1earng(0).number) = r.end - r.start;
        set_evt_field(evt, 0, field_of_condition(r.ctrl));
    }
    if (tq.statecdtn <= ZCTRL_STATECDTN_OO)
        set_evt_field(evt, 12, field_of_condition(tq.statecdtn));
}

// ----- bus-master qualification ------------------------------------------------------------------

void CZeptConfigRegsK12g::get_bus_master_qual(uint16_t msk, uint16_t bnd, uint16_t rng,
                                              uint16_t evt, uint8_t field,
                                              zeptcl_dtu_ctrl_tq_st& tq) const {
    // Defaults are set first, so an unqualified field returns no master and sub-path -1.
    tq.dtubmq = ZCTRL_DTUBMQ_DISABLED;
    tq.busma = ZCTRL_BUSMA_DISABLED;
    tq.busma_sub = -1;
    const uint32_t f = get_evt_field(evt, field);
    if (f == 1) {
        tq.dtubmq = ZCTRL_DTUBMQ_EXCLUDE;
    } else if (f == 2) {
        tq.dtubmq = ZCTRL_DTUBMQ_ONLY;
    } else {
        return;
    }
    const MasterRegs& masters = layout().masters;
    const uint32_t m = reg(msk) & masters.value_bits;
    // A mask with no value bits compares nothing and reads as no qualification; this is the form
    // set_bus_master_qual writes for disabled.
    if (m == 0) {
        tq.dtubmq = ZCTRL_DTUBMQ_DISABLED;
        return;
    }
    // Mask 0x1E covers bits 1-4 (master code only) and 0x3FE covers bits 1-9 (code and path); any
    // other mask is a comparison the record cannot show.
    if (m != 0x1E && m != 0x3FE) {
        tq.busma = ZCTRL_BUSMA_COMPLEX;
        return;
    }
    // A code the generation gives no master leaves the master disabled.
    const uint32_t code = (reg(bnd) >> 1) & 0xFu;
    for (const MasterCode& c : masters.codes) {
        if (c.code == code) tq.busma = c.busma;
    }
    const uint32_t range = reg(rng) & masters.value_bits;
    // A nonzero range on master CPU0 reads as CPU_C0, the master the writer encodes with a range
    // code.
    if (tq.busma == ZCTRL_BUSMA_CPU0 && range != 0) tq.busma = ZCTRL_BUSMA_CPU_C0;
    // The access path or channel is compared when the mask covers its bits. Generation 2 keeps the
    // access direction in bits 12 and 13 of the same mask (a trace of writes or of reads only),
    // which leave the master and its path as they are.
    if (m == 0x3FE) {
        const uint32_t p = (reg(bnd) >> 5) & 0x1Fu;
        if (is_cpu_master(tq.busma)) {
            if (p == 0) tq.busma_sub = ZCTRL_BMSUB_CPU_DMI;
            if (p == 8) tq.busma_sub = ZCTRL_BMSUB_CPU_DMISAFE;
            if (p == 16) tq.busma_sub = ZCTRL_BMSUB_CPU_PMI;
        } else if (tq.busma == ZCTRL_BUSMA_DMA0) {
            // For DMA0 the path field is the channel number itself.
            tq.busma_sub = static_cast<int16_t>(p);
        }
    }
}

const char* CZeptConfigRegsK12g::master_refusal(const zeptcl_dtu_ctrl_tq_st& tq) const {
    // No qualification passes, as does a master the reader will read back unchanged.
    if (tq.dtubmq == ZCTRL_DTUBMQ_DISABLED) return nullptr;
    if (tq.busma == ZCTRL_BUSMA_DISABLED || tq.busma == ZCTRL_BUSMA_COMPLEX ||
        tq.busma == ZCTRL_BUSMA_CPU_C0)
        return nullptr;
    for (const MasterCode& c : layout().masters.codes) {
        if (c.busma == tq.busma) return nullptr;
    }
    // The writer would give it the code of another master, as which it would trace and read back.
    return text_no_such_master;
}

void CZeptConfigRegsK12g::set_bus_master_qual(uint16_t msk, uint16_t bnd, uint16_t rng,
                                              uint16_t evt, uint8_t field,
                                              const zeptcl_dtu_ctrl_tq_st& tq) {
    // "Only" or "all but" no master compares nothing: it is no qualification, as the reader reads
    // it ("all but" would trace no access).
    const uint32_t dtubmq =
        tq.busma == ZCTRL_BUSMA_DISABLED ? static_cast<uint32_t>(ZCTRL_DTUBMQ_DISABLED) : tq.dtubmq;
    switch (dtubmq) {
        case ZCTRL_DTUBMQ_DISABLED:
            // Mask, bound and range 0 with field 2 is the disabled form; the reader sees mask 0
            // and reports no qualification.
            set_evt_field(evt, field, 2);
            reg(msk) = 0;
            reg(bnd) = 0;
            reg(rng) = 0;
            return;
        case ZCTRL_DTUBMQ_ONLY: set_evt_field(evt, field, 2); break;
        case ZCTRL_DTUBMQ_EXCLUDE: set_evt_field(evt, field, 1); break;
        // A complex qualification writes no field but still goes on to encode the master below.
        default: break;
    }
    // A complex master keeps the comparator registers as they are.
    if (tq.busma == ZCTRL_BUSMA_COMPLEX) return;
    if (tq.busma == ZCTRL_BUSMA_DISABLED) {
        reg(msk) = 0;
        reg(bnd) = 0;
        return;
    }
    const MasterRegs& masters = layout().masters;
    uint32_t code = 15;  // a master the generation cannot name
    uint32_t range_code = 0;
    for (const MasterCode& c : masters.codes) {
        // If several entries match, the last matching code wins.
        if (c.busma == tq.busma) code = c.code;
    }
    if (tq.busma == ZCTRL_BUSMA_CPU_C0) {
        code = 1;
        range_code = masters.cpu_c0_range;
    }
    int32_t path = -1;
    if (is_cpu_master(tq.busma)) {
        if (tq.busma_sub == ZCTRL_BMSUB_CPU_DMI) path = 0;
        if (tq.busma_sub == ZCTRL_BMSUB_CPU_DMISAFE) path = 8;
        if (tq.busma_sub == ZCTRL_BMSUB_CPU_PMI) path = 16;
    } else if (tq.busma == ZCTRL_BUSMA_DMA0) {
        // Only the low five bits of a DMA channel are kept; a negative sub-path means no path
        // comparison.
        path = tq.busma_sub >= 0 ? (tq.busma_sub & 0x1F) : -1;
    }
    // Example: master code 3 with path 8 gives mask 0x3FE and bound (8 << 5) | (3 << 1) = 0x106.
    // Without a path, the mask is 0x1E and the bound 6.
    reg(rng) = range_code << 1;
    if (path < 0) {
        reg(msk) = 0x1E;
        reg(bnd) = code << 1;
    } else {
        reg(msk) = 0x3FE;
        reg(bnd) = (static_cast<uint32_t>(path) << 5) | (code << 1);
    }
    if (gen2()) {
        // Bits 12 and 13 select writes and reads on generation 2.
        constexpr uint32_t rw = 0x3000;
        // Bits 12-13 are cleared in all three registers before the direction is set. Modes other
        // than write-only or read-only leave them clear.
        reg(msk) &= ~rw;
        reg(bnd) &= ~rw;
        reg(rng) &= ~rw;
        if (tq.obdtm == ZCTRL_OBDTM_A__W || tq.obdtm == ZCTRL_OBDTM_AD_W) {
            reg(msk) |= 0x1000;
            reg(bnd) |= 0x1000;
        } else if (tq.obdtm == ZCTRL_OBDTM_A_R || tq.obdtm == ZCTRL_OBDTM_ADR) {
            reg(msk) |= 0x2000;
            reg(bnd) |= 0x2000;
        }
    }
}

// ----- trace mode --------------------------------------------------------------------------------

namespace {

// Which of the four action registers (write data, write address, read data, read address) each
// trace mode switches on.
struct TraceModeRow {
    uint32_t obdtm;
    bool on[4];
};
// Rows are searched in order, and the first row matching all four registers names the mode.
constexpr TraceModeRow trace_modes[] = {
    {ZCTRL_OBDTM_ADRW, {true, true, true, true}},
    {ZCTRL_OBDTM_A_RW, {false, true, false, true}},
    {ZCTRL_OBDTM_A__W, {false, true, false, false}},
    {ZCTRL_OBDTM_A_R, {false, false, false, true}},
    {ZCTRL_OBDTM_ADR, {false, false, true, true}},
    {ZCTRL_OBDTM_AD_W, {true, true, false, false}},
    {ZCTRL_OBDTM_DISABLED, {false, false, false, false}},
};

}  // namespace

// A register matches when it holds value where its row entry is on and 0 elsewhere. A_RW, for
// example, needs the two address registers at value and the two data registers at 0.
uint32_t CZeptConfigRegsK12g::get_trace_mode(const uint16_t act[4], uint32_t value) const {
    for (const TraceModeRow& row : trace_modes) {
        bool match = true;
        for (int i = 0; i < 4 && match; ++i) match = reg(act[i]) == (row.on[i] ? value : 0u);
        if (match) return row.obdtm;
    }
    return ZCTRL_OBDTM_COMPLEX;
}

void CZeptConfigRegsK12g::set_trace_mode(const uint16_t act[4], uint32_t value, uint32_t obdtm) {
    for (const TraceModeRow& row : trace_modes) {
        if (row.obdtm != obdtm) continue;
        for (int i = 0; i < 4; ++i) reg(act[i]) = row.on[i] ? value : 0u;
        return;
    }
    // An unknown mode clears all four registers, as DISABLED does.
    for (int i = 0; i < 4; ++i) reg(act[i]) = 0;
}

// ----- watchpoint action and access kind ---------------------------------------------------------

uint32_t CZeptConfigRegsK12g::get_wp_action(uint16_t n, uint32_t code) const {
    if (reg(n) == 0) return ZCTRL_TGACT_DISABLED;
    // Example: code 0x25 keeps its low five bits, so the watchpoint value is 0x05 | 0xC0 = 0xC5.
    if (reg(n) == ((code & 0x1Fu) | 0xC0u)) return ZCTRL_TGACT_WATCHPOINT;
    return ZCTRL_TGACT_COMPLEX;
}

void CZeptConfigRegsK12g::set_wp_action(uint16_t n, uint32_t code, uint32_t tgact) {
    // Recording also writes the watchpoint code; complex and any other action leave the register
    // unchanged.
    switch (tgact) {
        case ZCTRL_TGACT_DISABLED:
        case ZCTRL_TGACT_TIMESTAMP: reg(n) = 0; break;
        case ZCTRL_TGACT_TRACE_REC:
        case ZCTRL_TGACT_WATCHPOINT:
        case ZCTRL_TGACT_WP_WITH_TS: reg(n) = (code & 0x1Fu) | 0xC0u; break;
        default: break;
    }
}

void CZeptConfigRegsK12g::get_access_kind(uint16_t bnd, uint16_t rng, uint16_t msk,
                                          zeptcl_dtu_ctrl_trig_st& trig) const {
    const AccessKindRegs& k = layout().access;
    // For a disabled trigger the comparator must be at reset, or the trigger reads as complex. The
    // mask counts only where the layout says it does.
    if (trig.tgact == ZCTRL_TGACT_DISABLED) {
        const bool defaults = is_default_reg(bnd) && is_default_reg(rng) &&
                              (!k.mask_default_counts || is_default_reg(msk));
        if (!defaults) trig.tgact = ZCTRL_TGACT_COMPLEX;
        return;
    }
    // Bound and range must equal exactly the layout's values, which are the ones set_access_kind
    // writes.
    if (reg(bnd) != k.bnd || reg(rng) != k.rng) {
        trig.tgact = ZCTRL_TGACT_COMPLEX;
        return;
    }
    const uint32_t m = reg(msk) & k.kind_bits;
    if (m == k.writes) {
        trig.acctp = ZCTRL_ACCTP_WRITE;
    } else if (m == k.reads) {
        trig.acctp = ZCTRL_ACCTP_READ;
    } else if (m == (k.writes | k.reads)) {
        trig.acctp = ZCTRL_ACCTP_ALL;
    } else {
        trig.acctp = ZCTRL_ACCTP_COMPLEX;
    }
}

void CZeptConfigRegsK12g::set_access_kind(uint16_t bnd, uint16_t rng, uint16_t msk,
                                          const zeptcl_dtu_ctrl_trig_st& trig) {
    if (trig.tgact == ZCTRL_TGACT_DISABLED) {
        restore_default_reg(bnd);
        restore_default_reg(rng);
        restore_default_reg(msk);
        return;
    }
    const AccessKindRegs& k = layout().access;
    reg(bnd) = k.bnd;
    reg(rng) = k.rng;
    // A complex access kind keeps the current mask.
    switch (trig.acctp) {
        case ZCTRL_ACCTP_ALL: reg(msk) = k.writes | k.reads; break;
        case ZCTRL_ACCTP_READ: reg(msk) = k.reads; break;
        case ZCTRL_ACCTP_WRITE: reg(msk) = k.writes; break;
        default: break;
    }
}

// ----- address-and-value comparison of a data trigger --------------------------------------------

void CZeptConfigRegsK12g::get_addr_data_trigger(const DataTriggerRegs& p,
                                                zeptcl_dtu_ctrl_trig_st& trig) const {
    const uint32_t e = reg(p.evt);
    trig.ar.ctrl = ZCTRL_RANGE_DISABLED;
    // Every pattern bit must be set. A zero register simply means off and leaves tgact as the
    // caller set it.
    if ((e & p.pattern) != p.pattern) {
        if (e != 0) trig.tgact = ZCTRL_TGACT_COMPLEX;
        return;
    }
    const uint32_t s = get_evt_field(p.evt, p.state_field);
    if (s == 1 || s == 2) trig.statecdtn = condition_of_field(s);
    const uint32_t a = get_evt_field(p.evt, p.addr_field);
    // set_addr_data_trigger writes 0 for no address range, never 3, so field value 3 reads as
    // complex.
    if (a == 3) {
        trig.tgact = ZCTRL_TGACT_COMPLEX;
        return;
    }
    trig.tgact = ZCTRL_TGACT_WATCHPOINT;
    if (a == 1 || a == 2) {
        trig.ar.ctrl = condition_of_field(a);
        trig.ar.start = reg(p.ea_bnd);
        trig.ar.end = trig.ar.start + reg(p.ea_rng);
    }
    const uint32_t d = get_evt_field(p.evt, p.data_field);
    // Data field 0 or 3 means no value comparison, and dr is left unchanged.
    if (d != 1 && d != 2) return;
    trig.dr.ctrl = condition_of_field(d);
    auto wide_value = [&](uint16_t n) -> uint64_t {
        uint64_t v = reg(n);
        // A wide comparator keeps the high word in the next register.
        if (p.wide) v |= static_cast<uint64_t>(reg(static_cast<uint16_t>(n + 1))) << 32;
        return v;
    };
    trig.dr.mask = wide_value(p.wd_msk);
    trig.dr.start = wide_value(p.wd_bnd);
    trig.dr.end = trig.dr.start + wide_value(p.wd_rng);
    // Sign 0 means binary and any nonzero value means decimal. A value too large for a sign bit,
    // such as the 0x3F written for unsigned decimal, gives sign bit 0.
    const uint32_t sign = reg(p.wd_sgn) & 0x3Fu;
    trig.dr.decimal = sign > 0 ? 1u : 0u;
    trig.dr.sign_bit = (sign < 16 || (p.wide && sign < 32)) ? static_cast<uint8_t>(sign) : 0;
}

void CZeptConfigRegsK12g::set_addr_data_trigger(const DataTriggerRegs& p,
                                                const zeptcl_dtu_ctrl_trig_st& trig) {
    switch (trig.tgact) {
        // Disabled clears the whole event register, which the readers take as off.
        case ZCTRL_TGACT_DISABLED: reg(p.evt) = 0; return;
        case ZCTRL_TGACT_TRACE_REC:
        case ZCTRL_TGACT_WATCHPOINT:
        case ZCTRL_TGACT_WP_WITH_TS:
        // The pattern is the base value; the fields set below overwrite parts of it.
        case ZCTRL_TGACT_TIMESTAMP: reg(p.evt) = p.pattern; break;
        default: return;
    }
    if (trig.statecdtn <= ZCTRL_STATECDTN_OO) {
        set_evt_field(p.evt, p.state_field, field_of_condition(trig.statecdtn));
    }
    switch (trig.ar.ctrl) {
        // No address range writes 0, which the reader shows as a watchpoint without an address
        // window.
        case ZCTRL_RANGE_DISABLED: set_evt_field(p.evt, p.addr_field, 0); break;
        case ZCTRL_RANGE_IN:
        case ZCTRL_RANGE_OO:
            set_evt_field(p.evt, p.addr_field, field_of_condition(trig.ar.ctrl));
            reg(p.ea_bnd) = trig.ar.start;
            reg(p.ea_rng) = trig.ar.end - trig.ar.start;
            break;
        default: break;
    }
    const zctrl_data_range_st& dr = trig.dr;
    // A data condition above OO writes no data field and no value registers.
    if (dr.ctrl > ZCTRL_RANGE_OO) return;
    set_evt_field(p.evt, p.data_field, field_of_condition(dr.ctrl));
    if (dr.ctrl == ZCTRL_RANGE_DISABLED) return;
    uint64_t start = dr.start;
    uint64_t end = dr.end;
    // Bound and end are sign-extended before their difference is taken, so a signed range that
    // spans zero gets its true length.
    if (dr.sign_bit != 0) {
        start = sign_extend(start, dr.sign_bit);
        end = sign_extend(end, dr.sign_bit);
    }
    const uint64_t range = end - start;
    auto put = [&](uint16_t n, uint64_t v) {
        reg(n) = static_cast<uint32_t>(v);
        if (p.wide) reg(static_cast<uint16_t>(n + 1)) = static_cast<uint32_t>(v >> 32);
    };
    put(p.wd_msk, dr.mask);
    put(p.wd_bnd, start);
    put(p.wd_rng, range);
    // Decimal with sign bit 0 writes 0x3F, which reads back as decimal with sign bit 0; binary
    // writes 0.
    if (dr.decimal == 1) {
        reg(p.wd_sgn) = dr.sign_bit != 0 ? dr.sign_bit : 0x3Fu;
    } else {
        reg(p.wd_sgn) = 0;
    }
}

// ----- trace-recording action of a CPU block's triggers ------------------------------------------

uint32_t CZeptConfigRegsK12g::get_cpu_block_rec_action(uint32_t block, bool upper) const {
    const uint32_t value = reg(cpu_reg(block, layout().cpu.rec_act));
    // upper selects bits 8-15, the data trigger's byte; otherwise bits 0-7, the IP trigger's byte.
    const uint32_t byte = upper ? (value >> 8) & 0xFFu : value & 0xFFu;
    // The byte that the block's trigger (IP trigger: low, data trigger: upper) sets for recording.
    const uint32_t rec_byte = upper ? layout().dtu.rec_value >> 8 : layout().ptu.rec_value;
    if (!gen2()) {
        if (byte == 0) return ZCTRL_TGACT_DISABLED;
        if (byte == rec_byte) return ZCTRL_TGACT_TRACE_REC;
        return ZCTRL_TGACT_COMPLEX;
    }
    // On generation 2, if both MCX events are at reset, any nonzero value reads as complex.
    // Otherwise the byte counts only when MCX event 0 holds the not-set marker.
    if (is_default_reg(k12g_regs::zept_mcxevt(0).number) &&
        is_default_reg(k12g_regs::zept_mcxevt(1).number)) {
        return value == 0 ? static_cast<uint32_t>(ZCTRL_TGACT_DISABLED)
                          : static_cast<uint32_t>(ZCTRL_TGACT_COMPLEX);
    }
    if (reg(k12g_regs::zept_mcxevt(0).number) != not_set_marker()) return ZCTRL_TGACT_COMPLEX;
    if (byte == 0) return ZCTRL_TGACT_DISABLED;
    if (byte == rec_byte) return ZCTRL_TGACT_TRACE_REC;
    return ZCTRL_TGACT_COMPLEX;
}

}  // namespace zept
