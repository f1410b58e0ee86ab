// Generation-3 configuration class: time-stamp mode, trigger-bus lanes, the module's own triggers
// (reset and debug-system suspend) and the trigger descriptors the message texts ask for.
#include <cstring>

#include "config_model/config_object/config_ops.h"
#include "config_regs_k3g.h"
#include "config_regs_k3g_numbers.h"

namespace zept {

namespace {

// Time-stamp modes: MCXACT0 and MCXACT28.
constexpr uint32_t ticks_action = 0xB70000u;
// get_mcx_time recognises a mode only when the pair (MCXACT0, MCXACT28) equals one of these pairs
// exactly. set_mcx_time writes the same pairs in full, so a mode that is set reads back as itself,
// except TICKS, which set_mcx_time may turn into R_AND_TICKS, and modes without an encoding, which
// read back as DISABLED.
constexpr uint32_t task_action = 0x27472100u;
constexpr uint32_t task_ticks_action = 0xC70000u;
constexpr uint32_t ref_stamp = 0x5Fu;
// Either reference value reads back as ZCTRL_TIME_R_AND_TICKS. set_mcx_time picks this one only
// for a circular buffer whose trigger position is ZCTRL_TRITRA_START.
constexpr uint32_t ref_stamp_at_start = 0xA05Fu;
constexpr uint32_t trigger_stamp = 0xE0u;

// A module trigger: its event register (written to both modules), the action register of the first
// present module and the byte (bits 16-23) of a second action register that routes it to trace
// recording.
struct ModuleTrigger {
    // All three numbers of the reset trigger are zept4p_tcxdcsts.number plus an in_core offset.
    // Those of the suspend trigger are plain MCX register numbers.
    uint32_t event;        // ZEPT4P number, masked access
    uint32_t action;       // ZEPT4P number, first present module
    // Only bits 16-23 take part. Setters write through the mask 0x00FF0000 and getters shift right
    // by 16 and keep 8 bits, so the other bits of this register keep whatever other settings put
    // there.
    uint32_t record;       // ZEPT4P number, bits 16-23
    // classify requires event and action to equal these values. The record byte then decides
    // between watchpoint (0) and trace recording (record_value).
    uint32_t event_value;  // watchpoint and trace recording
    uint32_t action_value;
    uint32_t record_value;  // trace recording only
};

// The reset trigger lives in the TCX trace core, the suspend trigger in the MCX.
constexpr ModuleTrigger reset_trigger = {
    k3g_regs::zept4p_tcxdcsts.number + k3g::in_core(k3g_regs::zept4p_tcxevt(13)),
    k3g_regs::zept4p_tcxdcsts.number + k3g::in_core(k3g_regs::zept4p_tcxact(16)),
    k3g_regs::zept4p_tcxdcsts.number + k3g::in_core(k3g_regs::zept4p_tcxact(19)),
    0xFBFFFFFFu,
    0xCDu,
    0xCDu};
// set_krab_suspend_trigger also copies this record register (MCXACT29) into MCXACT84 after writing
// it.
constexpr ModuleTrigger suspend_trigger = {k3g_regs::zept4p_mcxevt(15).number,
                                           k3g_regs::zept4p_mcxact(8).number,
                                           k3g_regs::zept4p_mcxact(29).number,
                                           0xFFFFFFFEu,
                                           0x4F0000u,
                                           0x4Fu};

// Slots in module_triggers_ (get_trigger_info allows numbers 0-15) and in each block group
// (numbers 0-7). block_reset_descriptor is the slot that receives the reset descriptor's copies in
// groups 1 and 5.
constexpr uint32_t reset_descriptor_index = 15;
constexpr uint32_t suspend_descriptor = 4;
constexpr uint32_t block_reset_descriptor = 5;

}  // namespace

// ----- time stamps ------------------------------------------------------------------------------

uint32_t CZeptConfigRegsK3g::get_mcx_time() {
    // Both registers are read with get_masked. If either read fails, the pair is unknown and the
    // mode is COMPLEX.
    uint32_t a0 = 0;
    uint32_t a28 = 0;
    if (!get_masked(k3g_regs::zept4p_mcxact(0).number, &a0) ||
        !get_masked(k3g_regs::zept4p_mcxact(28).number, &a28)) {
        return ZCTRL_TIME_COMPLEX;
    }
    // Matching is exact on the full 32-bit values. For example, a0 = 0x5F with a28 = 0xB70000
    // gives R_AND_TICKS, while a0 = 0x5F with a28 = 0 matches no row and falls through to COMPLEX.
    if (a0 == 0 && a28 == 0) return ZCTRL_TIME_DISABLED;
    if (a0 == 0 && a28 == ticks_action) return ZCTRL_TIME_TICKS;
    if ((a0 == ref_stamp || a0 == ref_stamp_at_start) && a28 == ticks_action) {
        return ZCTRL_TIME_R_AND_TICKS;
    }
    if (a0 == trigger_stamp && a28 == 0) return ZCTRL_TIME_BY_TRIGGERS;
    if (a0 == task_action && a28 == task_ticks_action) return ZCTRL_TIME_TASK_QUAL;
    if (a0 == task_action && a28 == 0) return ZCTRL_TIME_R_BY_TASK;
    return ZCTRL_TIME_COMPLEX;
}

void CZeptConfigRegsK3g::set_mcx_time(uint32_t time) {
    // When begin_set refuses, neither action register is written.
    if (!begin_set()) return;
    // With both modules, a buffer that does not stop when full needs the reference stamps.
    if (descriptor_->num_cpu_blocks > 4 && time == ZCTRL_TIME_TICKS &&
        recbuf_.zctrl_recbuf != ZCTRL_RECBUF_STOP_FULL) {
        // Example: with num_cpu_blocks 6, a TICKS request and a circular buffer, MCXACT0 gets a
        // reference value instead of staying 0.
        time = ZCTRL_TIME_R_AND_TICKS;
    }
    uint32_t a0 = 0;
    uint32_t a28 = 0;
    switch (time) {
        case ZCTRL_TIME_TICKS: a28 = ticks_action; break;
        case ZCTRL_TIME_R_AND_TICKS:
            // ref_stamp_at_start is used only for a circular buffer triggered at start. Every
            // other buffer mode or trigger position takes ref_stamp.
            a0 = (recbuf_.zctrl_recbuf == ZCTRL_RECBUF_CIRCULAR &&
                  recbuf_.zctrl_tritra == ZCTRL_TRITRA_START)
                     ? ref_stamp_at_start
                     : ref_stamp;
            a28 = ticks_action;
            break;
        case ZCTRL_TIME_BY_TRIGGERS: a0 = trigger_stamp; break;
        case ZCTRL_TIME_TASK_QUAL:
            a0 = task_action;
            a28 = task_ticks_action;
            break;
        case ZCTRL_TIME_R_BY_TASK: a0 = task_action; break;
        default: break;  // disabled, and every mode without an encoding
    }
    // Both registers are written in full with an all-ones mask, so a mode change leaves no bits of
    // the previous mode behind. DISABLED writes 0 to both.
    set_masked(k3g_regs::zept4p_mcxact(0).number, a0, 0xFFFFFFFFu);
    set_masked(k3g_regs::zept4p_mcxact(28).number, a28, 0xFFFFFFFFu);
}

// ----- trigger bus -------------------------------------------------------------------------------

void CZeptConfigRegsK3g::get_otgb_ctrl(zctrl_otgb_ctrl_st* out) { ts16_.get_otgb_ctrl(*out); }

void CZeptConfigRegsK3g::set_otgb_ctrl(const zctrl_otgb_ctrl_st* in) {
    if (!begin_set()) return;
    // For empty lanes, the observing block first gets a freshly initialised data-trace record,
    // then the lanes are stored, and ts16_.init finally resets the trigger-source registers for
    // the device. A block index not below block_count() means no block observes the bus, and the
    // reset of the block is skipped.
    if (lanes_empty(*in)) {
        // No source left: the block observing the trigger bus loses its data observation, and
        // every trigger-source register goes.
        const uint32_t block = find_opoint_block(opoint_otgb, nullptr);
        if (block < block_count()) {
            zeptcl_dtu_ctrl_st fresh;
            init_dtu_ctrl(fresh);
            set_cpu_block_dtu_ctrl(block, &fresh);
        }
        ts16_.set_otgb_ctrl(*in);
        zctrl_otgb_ctrl_st scratch;
        ts16_.get_otgb_ctrl(scratch);
        ts16_.init(device_type_);
        return;
    }
    // Non-empty lanes go straight to ts16_ and no block is touched.
    ts16_.set_otgb_ctrl(*in);
}

uint32_t CZeptConfigRegsK3g::otgb_registers_without_address(const zctrl_otgb_ctrl_st& in,
                                                            const char** names, uint32_t capacity) {
    // Empty lanes need no trigger-source registers, so none are reported and names is left
    // unwritten.
    if (lanes_empty(in)) return 0;
    return ts16_.registers_without_address(in, names, capacity);
}

void CZeptConfigRegsK3g::get_otgb_sources(uint8_t sources[3]) {
    // Exactly three bytes are copied, so the caller's array must hold at least three.
    std::memcpy(sources, ts16_.sources(), 3);
}

// ----- module triggers ---------------------------------------------------------------------------

namespace {

// Classifies the three register values of a module trigger: 0, 4, 2 or 255.
uint32_t classify(const ModuleTrigger& t, uint32_t event, uint32_t action, uint32_t record) {
    // All three values zero means DISABLED even though event_value is nonzero. Any other mix, such
    // as the right event with action 0, is COMPLEX.
    if (event == 0 && action == 0 && record == 0) return ZCTRL_TGACT_DISABLED;
    if (event == t.event_value && action == t.action_value) {
        if (record == 0) return ZCTRL_TGACT_WATCHPOINT;
        if (record == t.record_value) return ZCTRL_TGACT_TRACE_REC;
    }
    return ZCTRL_TGACT_COMPLEX;
}

}  // namespace

void CZeptConfigRegsK3g::get_reset_trigger(uint32_t* tgact) {
    *tgact = ZCTRL_TGACT_DISABLED;
    const ModuleTrigger& t = reset_trigger;
    // The action register is read with reg from the first present module only. The event goes
    // through get_masked, whose failure is the only case that makes the trigger COMPLEX before
    // classification.
    const uint32_t action = reg(first_module(t.action));
    // Example: a record register of 0x00CD1234 gives the byte 0xCD, which reads as TRACE_REC when
    // event and action match.
    const uint32_t record = (reg(first_module(t.record)) >> 16) & 0xFF;
    uint32_t event = 0;
    if (!get_masked(t.event, &event)) {
        *tgact = ZCTRL_TGACT_COMPLEX;
        return;
    }
    *tgact = classify(t, event, action, record);
    // A COMPLEX trigger keeps its previous descriptor. A DISABLED one still rewrites it, with
    // rec_trigger 0.
    if (*tgact == ZCTRL_TGACT_COMPLEX) return;

    TriggerInfo& ti = module_triggers_[reset_descriptor_index];
    // The descriptor is cleared first so that no field of an earlier state survives. Its text
    // points at the object's reset_text_ buffer.
    std::memset(&ti, 0, sizeof ti);
    ti.opoint = opoint_module;
    ti.index = reset_descriptor_index;
    ti.name = "Trig RESET";
    ti.text = reset_text_;
    ti.rec_trigger = *tgact == ZCTRL_TGACT_TRACE_REC ? 1 : 0;
    // The groups of the two TCX trace cores, which carry the reset trigger.
    block_triggers_[1][block_reset_descriptor] = ti;
    // A group is a block index plus 1 (see get_trigger_info), so these are slot 5 of blocks 0 and
    // 4. They are copies taken here and do not follow later changes to module_triggers_[15].
    block_triggers_[5][block_reset_descriptor] = ti;
}

// Any value other than the three known actions, COMPLEX included, returns before writing, so the
// registers keep their contents.
void CZeptConfigRegsK3g::set_reset_trigger(uint32_t tgact) {
    if (!begin_set()) return;
    const ModuleTrigger& t = reset_trigger;
    uint32_t event = 0;
    uint32_t action = 0;
    uint32_t record = 0;
    switch (tgact) {
        case ZCTRL_TGACT_DISABLED: break;
        case ZCTRL_TGACT_WATCHPOINT:
            event = t.event_value;
            action = t.action_value;
            break;
        case ZCTRL_TGACT_TRACE_REC:
            event = t.event_value;
            action = t.action_value;
            record = t.record_value;
            break;
        default: return;
    }
    // The event and the record byte are merged in through set_masked. The action register is then
    // replaced whole in the first present module with put.
    set_masked(t.event, event, 0xFFFFFFFFu);
    set_masked(t.record, record << 16, 0x00FF0000u);
    put(first_module(t.action), action);
}

void CZeptConfigRegsK3g::get_krab_suspend_trigger(uint32_t* tgact) {
    *tgact = ZCTRL_TGACT_DISABLED;
    const ModuleTrigger& t = suspend_trigger;
    const uint32_t action = reg(first_module(t.action));
    uint32_t event = 0;
    uint32_t record = 0;
    // Unlike the reset trigger, the record register is read with get_masked here too, and a
    // failure of either read makes the trigger COMPLEX.
    if (!get_masked(t.event, &event) || !get_masked(t.record, &record)) {
        *tgact = ZCTRL_TGACT_COMPLEX;
        return;
    }
    *tgact = classify(t, event, action, (record >> 16) & 0xFF);
    if (*tgact == ZCTRL_TGACT_COMPLEX) return;

    // Only DISABLED, WATCHPOINT and TRACE_REC rewrite slot 4. The descriptor gets no text, and no
    // block group receives a copy.
    TriggerInfo& ti = module_triggers_[suspend_descriptor];
    std::memset(&ti, 0, sizeof ti);
    ti.opoint = opoint_module;
    ti.index = suspend_descriptor;
    ti.name = "Trig KRAB Suspend";
    ti.rec_trigger = *tgact == ZCTRL_TGACT_TRACE_REC ? 1 : 0;
}

void CZeptConfigRegsK3g::set_krab_suspend_trigger(uint32_t tgact) {
    if (!begin_set()) return;
    const ModuleTrigger& t = suspend_trigger;
    bool known = true;
    uint32_t event = 0;
    uint32_t action = 0;
    uint32_t record = 0;
    switch (tgact) {
        case ZCTRL_TGACT_DISABLED: break;
        case ZCTRL_TGACT_WATCHPOINT:
            event = t.event_value;
            action = t.action_value;
            break;
        case ZCTRL_TGACT_TRACE_REC:
            event = t.event_value;
            action = t.action_value;
            record = t.record_value;
            break;
        // An unknown action writes nothing above but still reaches the mirror step below, unless
        // it is COMPLEX.
        default: known = false; break;
    }
    if (known) {
        set_masked(t.event, event, 0xFFFFFFFFu);
        set_masked(t.record, record << 16, 0x00FF0000u);
        put(first_module(t.action), action);
    }
    // COMPLEX skips both the writes and the mirror, so MCXACT84 stays as it was.
    if (tgact != ZCTRL_TGACT_COMPLEX) {
        // MCXACT84 repeats MCXACT29, as the recording buffer keeps it.
        uint32_t copy = 0;
        // If this read fails, copy stays 0 and MCXACT84 is written as 0.
        get_masked(k3g_regs::zept4p_mcxact(29).number, &copy);
        set_masked(k3g_regs::zept4p_mcxact(84).number, copy, 0xFFFFFFFFu);
    }
}

// ----- trigger descriptors ----------------------------------------------------------------------

TriggerInfo* CZeptConfigRegsK3g::get_trigger_info(uint32_t opoint, uint32_t number) {
    // Point 0 gives no descriptor. Module numbers run 0-15 and block numbers 0-7; anything larger
    // gives null.
    if (opoint == 0) return nullptr;
    TriggerInfo* ti = nullptr;
    if (opoint == opoint_module) {
        if (number >= 16) return nullptr;
        ti = &module_triggers_[number];
    } else {
        if (number >= 8) return nullptr;
        uint32_t group = 0;
        // The SPB point and any point that no block observes share group 0. Block b's descriptors
        // are group b+1.
        if (opoint != opoint_spb) {
            const uint32_t block = find_opoint_block(opoint, nullptr);
            if (block < block_count()) group = block + 1;
        }
        ti = &block_triggers_[group][number];
    }
    // The index is set on every call, so the descriptor carries the number asked for even if it
    // was never filled.
    ti->index = number;
    return ti;
}

}  // namespace zept
