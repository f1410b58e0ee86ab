// Mini-module class: the observed point of the one observation block, its program trace, its
// instruction-pointer trigger, its trace enable and its flow-trace set-up.
#include <cstring>
#include <initializer_list>

#include "config_model/config_object/config_ops.h"
#include "config_model/regmaps/regmap_mini.h"
#include "config_regs_mz.h"
#include "config_regs_mz_fields.h"

namespace zept {

namespace {

// Program-trace action values.
constexpr uint32_t program_on = 0xC2000000;
constexpr uint32_t program_flow = 0xC9C8;
// Program-trace event pattern written with every mode; a disabled block reads back with it too.
constexpr uint32_t program_event = 0xFFFF7FFF;
// read_pobptm masks these bits off the event before comparing it with program_event_disabled, so
// whatever those bits hold does not change the result.
constexpr uint32_t program_event_ignored = 0xB000;  // bits 12, 13 and 15
// A block written in DISABLED mode reads back as DISABLED: 0xFFFF7FFF & ~0xB000 = 0xFFFF4FFF,
// which is this value.
constexpr uint32_t program_event_disabled = 0xFFFF4FFF;
// Field of the program-trace event that qualifies it by address range.
constexpr uint32_t program_range_field = 6;

// Instruction-pointer trigger: every field "no condition" except field 1, the range condition.
constexpr uint32_t ip_trigger_event = 0xFFFFFFF3;
// read_ip_trigger ORs 3 << (2 * 1) = 0xC into the event; with ip_trigger_event 0xFFFFFFF3 that
// gives 0xFFFFFFFF, so only an event that differs outside this field reads as COMPLEX.
constexpr uint32_t ip_trigger_range_field = 1;
constexpr uint32_t ip_record = 0xCB;     // byte 0 of MCXACT22, and MCXACT11
// Written only for WP_WITH_TS and TIMESTAMP; read_ip_trigger reports WP_WITH_TS when this byte is
// set and the watch action holds ip_record.
constexpr uint32_t ip_timestamp = 0x4B;  // byte 0 of MCXACT4

// Trace enable.
constexpr uint32_t enable_event = 0xFFFF7FFF;
// get_cpu_block_dcu reports ENABLED only for exactly this value, DISABLED only for 0, and COMPLEX
// for anything else.
constexpr uint32_t enable_action = 0xA3000000;

// Multiplexer codes of version 0x420 (MINIZEPT_MUX bits 0-3).
constexpr uint32_t mux_lmu = 9;
constexpr uint32_t mux_olda = 10;
constexpr uint32_t mux_otgb = 13;
constexpr uint32_t mux_otgbm = 14;
// MINIZEPT_MUX_TC_RC field of a core whose bus side (SRI point) is observed.
constexpr uint32_t tc_rc_sri = 2;

// Range test over every value from CPU0 to CPU5 inclusive. Only these points set program_trace_ to
// 1 on version 0x420, and program_trace_of_observed depends on this test.
bool is_core_program(uint32_t opoint) {
    return opoint >= ZCTRL_OPOINT_CPU0 && opoint <= ZCTRL_OPOINT_CPU5;
}

// Linear search through the listed values; an empty list gives false.
bool is_tgact(uint32_t tgact, std::initializer_list<uint32_t> values) {
    for (uint32_t v : values) {
        if (tgact == v) return true;
    }
    return false;
}

}  // namespace

// ----- observed point ----------------------------------------------------------------------------

uint32_t CZeptConfigRegsMz::observed_opoint() const {
    // Decodes the multiplexer register back into a point. The layout depends on the version, and 0
    // means that no point is observed.
    const uint32_t mux = regs_[mz_regs::minizept_mux.number];
    if (is_v320()) {
        // Version 0x320 holds a 3-bit code in bits 16-18. Codes 1-3 give CPU0..CPU2 (code 2 gives
        // CPU0 + 1); 0 and 4-7 give 0.
        const uint32_t code = (mux >> 16) & 7;
        return code >= 1 && code <= 3 ? ZCTRL_OPOINT_CPU0 + code - 1 : 0;
    }
    const uint32_t code = mux & 0xF;
    // Codes 1-6 select core code-1. That core's 2-bit field in TC_RC then picks the SRI point over
    // the program point. For example, code 3 with field 2 of TC_RC equal to 2 gives SRICPU0 + 2.
    if (code >= 1 && code <= 6) {
        const uint32_t core = code - 1;
        return mz::field(regs_[mz_regs::minizept_mux_tc_rc.number], core) == tc_rc_sri
                   ? ZCTRL_OPOINT_SRICPU0 + core
                   : ZCTRL_OPOINT_CPU0 + core;
    }
    // Any other code, 0 included, gives 0; read_data_trigger skips its descriptor on 0.
    switch (code) {
        case mux_lmu: return ZCTRL_OPOINT_LMU0;
        case mux_olda: return ZCTRL_OPOINT_OLDA;
        case mux_otgb: return ZCTRL_OPOINT_OTGB;
        case mux_otgbm: return ZCTRL_OPOINT_OTGBM;
        default: return 0;
    }
}

// Derived from the register contents, not from the program_trace_ field that write_opoint keeps.
uint8_t CZeptConfigRegsMz::program_trace_of_observed() const {
    return is_core_program(observed_opoint()) ? 1 : 0;
}

void CZeptConfigRegsMz::write_opoint(uint32_t opoint) {
    if (is_v320()) {
        // Only CPU0-CPU2 can be encoded here. Any other point writes code 0, which observed_opoint
        // reads as 0, so setup_opoint sees the mismatch and restores the block.
        const uint32_t code = opoint >= ZCTRL_OPOINT_CPU0 && opoint <= ZCTRL_OPOINT_CPU2
                                  ? opoint - ZCTRL_OPOINT_CPU0 + 1
                                  : 0;
        regs_[mz_regs::minizept_mux.number] =
            (regs_[mz_regs::minizept_mux.number] & ~(7u << 16)) | code << 16;
        // Version 0x320 always counts as having program trace, whatever point was written.
        program_trace_ = 1;
        return;
    }
    // A point that matches no branch below keeps code 0, which clears the selection.
    uint32_t code = 0;
    uint32_t tc_rc = 0;
    if (is_core_program(opoint)) {
        code = opoint - ZCTRL_OPOINT_CPU0 + 1;
    } else if (opoint >= ZCTRL_OPOINT_SRICPU0 && opoint <= ZCTRL_OPOINT_SRICPU5) {
        const uint32_t core = opoint - ZCTRL_OPOINT_SRICPU0;
        code = core + 1;
        // Each core has 2 bits. For example, SRICPU3 gives 2 << 6 = 0x80.
        tc_rc = tc_rc_sri << (2 * core);
    } else if (opoint == ZCTRL_OPOINT_LMU0) {
        code = mux_lmu;
    } else if (opoint == ZCTRL_OPOINT_OLDA) {
        code = mux_olda;
    } else if (opoint == ZCTRL_OPOINT_OTGB) {
        code = mux_otgb;
    } else if (opoint == ZCTRL_OPOINT_OTGBM) {
        code = mux_otgbm;
    }
    // Only bits 0-3 are replaced; the rest of the multiplexer register is kept.
    regs_[mz_regs::minizept_mux.number] = (regs_[mz_regs::minizept_mux.number] & ~0xFu) | code;
    // The whole low half is rewritten, so an SRI selection left for any other core is cleared and
    // only the new core's field can hold 2.
    regs_[mz_regs::minizept_mux_tc_rc.number] =
        (regs_[mz_regs::minizept_mux_tc_rc.number] & 0xFFFF0000u) | tc_rc;
    program_trace_ = is_core_program(opoint) ? 1 : 0;
    if (program_trace_ == 0) {
        // A point without program flow keeps neither program trace nor the trace enable.
        zeptcl_ptu_ctrl_st none;
        std::memset(&none, 0, sizeof none);
        // program_trace_ is already 0 here, so set_cpu_block_ptu_ctrl writes an all-zero structure
        // whatever it is given.
        set_cpu_block_ptu_ctrl(0, &none);
        set_cpu_block_dcu(0, ZCTRL_DIENC_DISABLED);
    }
}

bool CZeptConfigRegsMz::setup_opoint(uint32_t opoint) {
    // A failed begin_set refuses the point before anything is touched.
    if (!begin_set()) return false;
    // SPB is refused outright and leaves the registers as they were.
    if (opoint == ZCTRL_OPOINT_SPB) return false;
    // Already observed: setting the point again would clear settings that a point without program
    // trace keeps (the trace enable above all).
    if (opoint != 0 && observed_opoint() == opoint) return true;
    // The block takes the point in place of the one it observes; a point it cannot observe is
    // refused and leaves the block as it was (the point written, and for a point without program
    // flow the program trace and the trace enable cleared, are put back).
    const SavedState before = save_state();
    set_cpu_block_opoint(0, opoint);
    // Releasing (point 0) writes code 0, which reads back as 0 on both versions, so a release
    // always passes this check.
    if (observed_opoint() == opoint) return true;
    restore_state(before);
    return false;
}

// The block index is ignored: this class has a single observation block.
void CZeptConfigRegsMz::get_cpu_block_opoint(uint32_t, uint32_t* opoint) {
    *opoint = observed_opoint();
}

void CZeptConfigRegsMz::set_cpu_block_opoint(uint32_t, uint32_t opoint) {
    if (!begin_set()) return;
    if (opoint == 0) {
        // Nothing of the released point stays: the block's registers take their defaults, and the
        // release then writes them as it writes the block of a fresh configuration.
        for (uint16_t n = mz_first_tcx; n < mz_num_regs; ++n) regs_[n] = mz_reg_default(n);
        zeptcl_ptu_ctrl_st ptu;
        std::memset(&ptu, 0, sizeof ptu);
        set_cpu_block_ptu_ctrl(0, &ptu);
        zeptcl_dtu_ctrl_st dtu;
        // init_dtu_ctrl supplies the structure that the data-trace setter writes as the released
        // state.
        init_dtu_ctrl(dtu);
        set_cpu_block_dtu_ctrl(0, &dtu);
        set_cpu_block_dcu(0, ZCTRL_DIENC_DISABLED);
    }
    // Runs after the resets, so program_trace_ during those setter calls still reflects the
    // previous point.
    write_opoint(opoint);
}

// ----- program trace -----------------------------------------------------------------------------

uint32_t CZeptConfigRegsMz::read_pobptm() const {
    const uint32_t a = regs_[actions_.program_a];
    const uint32_t b = regs_[actions_.program_b];
    const uint32_t c = regs_[actions_.program_c];
    const uint32_t e = regs_[mz::evt_program];
    // With no program action set, an event that is zero or matches the disabled pattern is
    // DISABLED. Any other event cannot come from a written mode and reads as COMPLEX.
    if (a == 0 && b == 0 && c == 0) {
        const bool idle = e == 0 || (e & ~program_event_ignored) == program_event_disabled;
        return idle ? ZCTRL_POBPTM_DISABLED : ZCTRL_POBPTM_COMPLEX;
    }
    // The first action on with the second off is FLOW when the third is 0 or program_flow, and
    // INSTR when the third is also program_on.
    if (a == program_on && b == 0) {
        if (c == 0 || c == program_flow) return ZCTRL_POBPTM_FLOW;
        if (c == program_on) return ZCTRL_POBPTM_INSTR;
        return ZCTRL_POBPTM_COMPLEX;
    }
    // Only the second action on, at exactly program_on, is FUNC; every other mix is COMPLEX.
    if (a == 0 && c == 0 && b == program_on) return ZCTRL_POBPTM_FUNC;
    return ZCTRL_POBPTM_COMPLEX;
}

void CZeptConfigRegsMz::write_pobptm(uint32_t mode) {
    // The event is written before the switch, so even COMPLEX and unknown modes overwrite it while
    // keeping the actions.
    regs_[mz::evt_program] = program_event;
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    switch (mode) {
        case ZCTRL_POBPTM_DISABLED: break;
        case ZCTRL_POBPTM_INSTR:
            a = program_on;
            c = program_on;
            break;
        case ZCTRL_POBPTM_FLOW:
            a = program_on;
            c = program_flow;
            break;
        case ZCTRL_POBPTM_FUNC: b = program_on; break;
        default: return;  // COMPLEX and unknown modes leave the actions as they are
    }
    regs_[actions_.program_a] = a;
    regs_[actions_.program_b] = b;
    regs_[actions_.program_c] = c;
}

void CZeptConfigRegsMz::read_program_range(zctrl_addr_range_st& range) const {
    const uint32_t e = regs_[mz::evt_program];
    // A zero event leaves the range as the caller had it, which is all zero in
    // get_cpu_block_ptu_ctrl.
    if (e == 0) return;
    range.ctrl = mz::range_of_code(mz::field(e, program_range_field));
    if (range.ctrl != ZCTRL_RANGE_DISABLED) {
        range.start = regs_[mz_regs::minizept_tcxipbnd0.number];
        // The range register holds a length, so end = bound + length modulo 2^32. For example,
        // 0x1000 + 0x200 gives 0x1200.
        range.end =
            regs_[mz_regs::minizept_tcxipbnd0.number] + regs_[mz_regs::minizept_tcxiprng0.number];
    }
}

void CZeptConfigRegsMz::write_program_range(const zctrl_addr_range_st& range) {
    if (range.ctrl == ZCTRL_RANGE_DISABLED) {
        // Disabling resets only the bound registers; the event field keeps what write_pobptm just
        // wrote.
        regs_[mz_regs::minizept_tcxipbnd0.number] =
            mz_reg_default(mz_regs::minizept_tcxipbnd0.number);
        regs_[mz_regs::minizept_tcxiprng0.number] =
            mz_reg_default(mz_regs::minizept_tcxiprng0.number);
        return;
    }
    regs_[mz_regs::minizept_tcxipbnd0.number] = range.start;
    // Stored as a length that read_program_range adds back to the start.
    regs_[mz_regs::minizept_tcxiprng0.number] = range.end - range.start;
    // Only IN and OO are coded into the event. set_cpu_block_ptu_ctrl calls write_pobptm first, so
    // this field lands on a freshly written program_event.
    if (range.ctrl == ZCTRL_RANGE_IN || range.ctrl == ZCTRL_RANGE_OO) {
        regs_[mz::evt_program] =
            mz::with_field(regs_[mz::evt_program], program_range_field, mz::range_code(range.ctrl));
    }
}

void CZeptConfigRegsMz::read_ip_trigger(zeptcl_ptu_ctrl_st& ptu) {
    const uint32_t e = regs_[mz::evt_ip_trig];
    // A zero event leaves the structure, and descriptor 6, untouched.
    if (e == 0) return;
    // Every 2-bit field except field 1 must be all ones, which is the pattern write_ip_trigger
    // writes; anything else is COMPLEX.
    if ((e | (3u << (2 * ip_trigger_range_field))) != 0xFFFFFFFF) {
        ptu.tgact = ZCTRL_TGACT_COMPLEX;
        return;
    }
    ptu.ar_ip_tg.ctrl = mz::range_of_code(mz::field(e, ip_trigger_range_field));
    ptu.ar_ip_tg.start = regs_[mz_regs::minizept_tcxipbnd1.number];
    ptu.ar_ip_tg.end =
        regs_[mz_regs::minizept_tcxipbnd1.number] + regs_[mz_regs::minizept_tcxiprng1.number];

    const uint32_t r = mz::byte_of(regs_[mz::act_record], 0);
    const uint32_t w = regs_[mz::act_ip_watch];
    const uint32_t t = mz::byte_of(regs_[mz::act_timestamp], 0);
    uint32_t tgact = ZCTRL_TGACT_COMPLEX;
    // Byte 0 of the record action alone gives TRACE_REC. Watch alone gives WATCHPOINT, or
    // WP_WITH_TS with the timestamp byte at 0x4B. All three clear gives COND_4DT. Every other mix
    // stays COMPLEX.
    if (r == ip_record) {
        if (t == 0) tgact = ZCTRL_TGACT_TRACE_REC;
    } else if (r == 0 && w == ip_record) {
        if (t == 0) tgact = ZCTRL_TGACT_WATCHPOINT;
        if (t == ip_timestamp) tgact = ZCTRL_TGACT_WP_WITH_TS;
    } else if (r == 0 && w == 0) {
        if (t == 0) tgact = ZCTRL_TGACT_COND_4DT;
    }
    ptu.tgact = tgact;

    // Descriptor 6 is cleared for every readable event, and it is filled only for the three kinds
    // listed below.
    TriggerInfo* info = reset_descriptor(6);
    if (is_tgact(tgact, {ZCTRL_TGACT_TRACE_REC, ZCTRL_TGACT_WATCHPOINT, ZCTRL_TGACT_WP_WITH_TS})) {
        // The text is rebuilt from scratch: the formatter leaves the buffer alone for a trigger
        // without address condition.
        ip_trig_text_[0] = '\0';
        // ptu.statecdtn_ip_tg is whatever the caller left; from get_cpu_block_ptu_ctrl it is zero.
        format_ip_condition(ip_trig_text_, sizeof ip_trig_text_, ptu.statecdtn_ip_tg,
                            &ptu.ar_ip_tg);
        info->opoint = observed_opoint();
        info->name = "Trig CPU IP";
        info->text = ip_trig_text_;
        info->rec_trigger = tgact == ZCTRL_TGACT_TRACE_REC ? 1 : 0;
    }
}

void CZeptConfigRegsMz::write_ip_trigger(const zeptcl_ptu_ctrl_st& ptu) {
    const uint32_t tgact = ptu.tgact;
    // COMPLEX leaves every register as it is.
    if (tgact == ZCTRL_TGACT_COMPLEX) return;
    // Everything is cleared first so that switching kinds leaves no stale action. Only byte 0 of
    // the shared record and timestamp actions is touched, because byte 1 belongs to the data
    // trigger.
    regs_[mz::evt_ip_trig] = 0;
    regs_[mz_regs::minizept_tcxipbnd1.number] = mz_reg_default(mz_regs::minizept_tcxipbnd1.number);
    regs_[mz_regs::minizept_tcxiprng1.number] = mz_reg_default(mz_regs::minizept_tcxiprng1.number);
    regs_[mz::act_record] = mz::with_byte(regs_[mz::act_record], 0, 0);
    regs_[mz::act_timestamp] = mz::with_byte(regs_[mz::act_timestamp], 0, 0);
    regs_[mz::act_ip_watch] = 0;
    // DISABLED ends with the cleared state.
    if (tgact == ZCTRL_TGACT_DISABLED) return;

    // Only these kinds get the event pattern; any other kind keeps a zero event but still gets the
    // writes below.
    if (is_tgact(tgact, {ZCTRL_TGACT_TRACE_REC, ZCTRL_TGACT_WATCHPOINT, ZCTRL_TGACT_WP_WITH_TS,
                         ZCTRL_TGACT_TIMESTAMP, ZCTRL_TGACT_COND_4DT})) {
        regs_[mz::evt_ip_trig] = ip_trigger_event;
    }
    const zctrl_addr_range_st& range = ptu.ar_ip_tg;
    if (range.ctrl == ZCTRL_RANGE_IN || range.ctrl == ZCTRL_RANGE_OO) {
        regs_[mz::evt_ip_trig] = mz::with_field(regs_[mz::evt_ip_trig], ip_trigger_range_field,
                                                mz::range_code(range.ctrl));
    }
    // The bounds are written for any enabled range, even one whose code is not placed in the
    // event.
    if (range.ctrl != ZCTRL_RANGE_DISABLED) {
        regs_[mz_regs::minizept_tcxipbnd1.number] = range.start;
        regs_[mz_regs::minizept_tcxiprng1.number] = range.end - range.start;
    }
    if (tgact == ZCTRL_TGACT_TRACE_REC) {
        // ORs into byte 0, which was cleared above.
        regs_[mz::act_record] |= ip_record;
    }
    if (is_tgact(tgact, {ZCTRL_TGACT_TRACE_REC, ZCTRL_TGACT_WATCHPOINT, ZCTRL_TGACT_WP_WITH_TS})) {
        regs_[mz::act_ip_watch] = ip_record;
    }
    if (tgact == ZCTRL_TGACT_WP_WITH_TS || tgact == ZCTRL_TGACT_TIMESTAMP) {
        regs_[mz::act_timestamp] = mz::with_byte(regs_[mz::act_timestamp], 0, ip_timestamp);
    }
}

void CZeptConfigRegsMz::get_cpu_block_ptu_ctrl(uint32_t, zeptcl_ptu_ctrl_st* out) {
    // Zeroing first means that any field a reader skips, such as when an event is zero, reports 0.
    std::memset(out, 0, sizeof *out);
    out->pobptm = read_pobptm();
    read_program_range(out->ar_ip[0]);
    read_ip_trigger(*out);
}

void CZeptConfigRegsMz::set_cpu_block_ptu_ctrl(uint32_t, const zeptcl_ptu_ctrl_st* in) {
    if (!begin_set()) return;
    zeptcl_ptu_ctrl_st ptu;
    std::memset(&ptu, 0, sizeof ptu);
    // Without program trace, the input is ignored and an all-zero structure is written.
    if (program_trace_ != 0) ptu = *in;
    // Mode before range: write_pobptm rewrites the event that write_program_range then qualifies.
    write_pobptm(ptu.pobptm);
    write_program_range(ptu.ar_ip[0]);
    write_ip_trigger(ptu);
}

// ----- trace enable ------------------------------------------------------------------------------

uint32_t CZeptConfigRegsMz::get_cpu_block_dcu(uint32_t) {
    const uint32_t action = regs_[mz::act_enable];
    if (action == enable_action) return ZCTRL_DIENC_ENABLED;
    if (action == 0) return ZCTRL_DIENC_DISABLED;
    return ZCTRL_DIENC_COMPLEX;
}

void CZeptConfigRegsMz::set_cpu_block_dcu(uint32_t, uint32_t dienc) {
    if (!begin_set()) return;
    // Any other value, COMPLEX included, leaves both registers unchanged.
    if (dienc == ZCTRL_DIENC_ENABLED) {
        regs_[mz::evt_enable] = enable_event;
        regs_[mz::act_enable] = enable_action;
    } else if (dienc == ZCTRL_DIENC_DISABLED) {
        regs_[mz::evt_enable] = 0;
        regs_[mz::act_enable] = 0;
    }
}

// ----- context-save areas, flow trace ------------------------------------------------------------

void CZeptConfigRegsMz::get_cpu_block_dtu_exclude_csa(uint32_t, zctrl_addr_range_st* out) {
    // Always reports an all-zero range, and the setter below ignores its input.
    std::memset(out, 0, sizeof *out);
}

void CZeptConfigRegsMz::set_cpu_block_dtu_exclude_csa(uint32_t, const zctrl_addr_range_st*) {}

uint8_t CZeptConfigRegsMz::get_cpu_block_cft(uint32_t, uint8_t* unconditional, uint16_t* field_high,
                                             uint16_t* field_low) {
    *unconditional = 0;
    *field_high = 0;
    *field_low = 0;
    const uint32_t a = regs_[actions_.program_a];
    const uint32_t b = regs_[actions_.program_b];
    const uint32_t c = regs_[actions_.program_c];
    // Only a configuration with the first and third program actions both zero can be reported.
    if (a != 0 || c != 0) return 0;
    bool some_flow_bit = false;
    bool some_full_byte = false;
    // Scans the four bytes of the second action for the 0x60 bits. For example, b = 0x00600000 has
    // byte 2 equal to 0x60, which sets both flags.
    for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t byte = mz::byte_of(b, k);
        some_flow_bit = some_flow_bit || (byte & 0x60) != 0;
        some_full_byte = some_full_byte || (byte & 0x60) == 0x60;
    }
    // Reports nothing unless b is exactly program_on or some byte carries a flow bit.
    if (b != program_on && !some_flow_bit) return 0;
    if (b == program_on) {
        *unconditional = regs_[mz::evt_program] == 0xFFFFFFFF ? 1 : 0;
    } else {
        *unconditional = some_full_byte ? 1 : 0;
    }
    // Two 10-bit fields, at bits 16-25 and 0-9.
    const uint32_t cft = regs_[mz_regs::minizept_tcxcft.number];
    *field_high = static_cast<uint16_t>((cft >> 16) & 0x3FF);
    *field_low = static_cast<uint16_t>(cft & 0x3FF);
    return 1;
}

}  // namespace zept
