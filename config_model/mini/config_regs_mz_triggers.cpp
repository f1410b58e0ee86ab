// Mini-module class: time-stamp mode, the module's own triggers (reset and suspend), the trigger
// descriptors, the combination of trigger-action parts and the trigger bus.
#include <cstring>

#include "config_model/config_object/config_ops.h"
#include "config_regs_mz.h"
#include "config_regs_mz_fields.h"

namespace zept {

namespace {

// Time-stamp modes: the values of MINIZEPT_MCXACT0 and MINIZEPT_MCXACT21.
struct TimeRow {
    uint32_t mode;
    uint32_t act0;
    uint32_t act21;
};
// clang-format off
constexpr TimeRow time_rows[] = {
    {ZCTRL_TIME_DISABLED, 0, 0},
    {ZCTRL_TIME_TICKS, 0, 0xE00000},
    {ZCTRL_TIME_R_AND_TICKS, 0x5F, 0xE00000},
    {ZCTRL_TIME_BY_TRIGGERS, 0xE0, 0},
    {ZCTRL_TIME_TASK_QUAL, 0x27470000, 0xC70000},
    {ZCTRL_TIME_R_BY_TASK, 0x27470000, 0},
};
// clang-format on

// Suspend trigger: MINIZEPT_MCXEVT15, MINIZEPT_MCXACT9 and byte 2 of MINIZEPT_MCXACT22.
struct SuspendRow {
    uint32_t tgact;
    uint32_t event;
    uint32_t action;
    uint32_t record;
};
constexpr SuspendRow suspend_rows[] = {
    {ZCTRL_TGACT_DISABLED, 0, 0, 0},
    {ZCTRL_TGACT_WATCHPOINT, 0xFFFFFFFE, 0x4F0000, 0},
    {ZCTRL_TGACT_TRACE_REC, 0xFFFFFFFE, 0x4F0000, 0x4F},
};
constexpr uint32_t suspend_descriptor = 4;

}  // namespace

// ----- time stamps -------------------------------------------------------------------------------

uint32_t CZeptConfigRegsMz::get_mcx_time() {
    // Each row is checked against both registers, and the first row that matches in full gives the
    // mode: act_time 0x5F with act_time_b 0xE00000 reads as ZCTRL_TIME_R_AND_TICKS. Any pair that
    // is not in the table reads as ZCTRL_TIME_COMPLEX.
    for (const TimeRow& row : time_rows) {
        if (regs_[mz::act_time] == row.act0 && regs_[mz::act_time_b] == row.act21) return row.mode;
    }
    return ZCTRL_TIME_COMPLEX;
}

void CZeptConfigRegsMz::set_mcx_time(uint32_t time) {
    if (!begin_set()) return;
    // The search starts from the first row and keeps the last row whose mode matches, so a mode
    // that is not in the table writes 0 to both registers.
    const TimeRow* chosen = &time_rows[0];
    for (const TimeRow& row : time_rows) {
        if (row.mode == time) chosen = &row;
    }
    regs_[mz::act_time] = chosen->act0;
    regs_[mz::act_time_b] = chosen->act21;
}

// ----- module triggers ---------------------------------------------------------------------------

void CZeptConfigRegsMz::get_reset_trigger(uint32_t* tgact) { *tgact = ZCTRL_TGACT_DISABLED; }

// The reset trigger has no registers here. The getter always reports disabled, and the setter
// calls begin_set() and writes nothing.
void CZeptConfigRegsMz::set_reset_trigger(uint32_t) { begin_set(); }

void CZeptConfigRegsMz::get_krab_suspend_trigger(uint32_t* tgact) {
    // Byte 2 of the record register is this trigger's record part. All three values must equal one
    // row before the trigger counts as known.
    const uint32_t record = mz::byte_of(regs_[mz::act_record], 2);
    for (const SuspendRow& row : suspend_rows) {
        if (regs_[mz::evt_suspend] == row.event && regs_[mz::act_suspend] == row.action &&
            record == row.record) {
            *tgact = row.tgact;
            // The descriptor is filled only on a match. When no row matches, the result is
            // ZCTRL_TGACT_COMPLEX and descriptor 4 is left as it was.
            TriggerInfo* info = reset_descriptor(suspend_descriptor);
            info->opoint = opoint_module;
            info->name = "Trig KRAB Suspend";
            info->rec_trigger = row.tgact == ZCTRL_TGACT_TRACE_REC ? 1 : 0;
            return;
        }
    }
    *tgact = ZCTRL_TGACT_COMPLEX;
}

void CZeptConfigRegsMz::set_krab_suspend_trigger(uint32_t tgact) {
    if (!begin_set()) return;
    // A tgact that is in no row leaves all three registers unchanged.
    for (const SuspendRow& row : suspend_rows) {
        if (row.tgact != tgact) continue;
        regs_[mz::evt_suspend] = row.event;
        regs_[mz::act_suspend] = row.action;
        const uint32_t record = regs_[mz::act_record];
        // Only byte 2 of the record register changes. A zero row record clears that byte;
        // otherwise the record is shifted into it with OR (0x4F << 16 = 0x4F0000), and the other
        // bytes keep their bits.
        regs_[mz::act_record] =
            row.record == 0 ? mz::with_byte(record, 2, 0) : record | row.record << 16;
        return;
    }
}

// ----- action parts, descriptors -----------------------------------------------------------------

uint32_t CZeptConfigRegsMz::combine_tgact(uint32_t a, uint32_t b, uint32_t c) {
    // Any complex part makes the whole complex. A disabled or COND_4DT first part stands alone
    // only when b and c are 0. Otherwise b must be a watchpoint, and then a trace-record c raises
    // the result to TRACE_REC. For example, (x, WATCHPOINT, TRACE_REC) gives TRACE_REC.
    constexpr uint32_t complex = ZCTRL_TGACT_COMPLEX;
    if (a == complex || b == complex || c == complex) return complex;
    if (a == ZCTRL_TGACT_DISABLED || a == ZCTRL_TGACT_COND_4DT) {
        return b == 0 && c == 0 ? a : complex;
    }
    if (b == ZCTRL_TGACT_WATCHPOINT) {
        return c == ZCTRL_TGACT_TRACE_REC ? static_cast<uint32_t>(ZCTRL_TGACT_TRACE_REC)
                                          : static_cast<uint32_t>(ZCTRL_TGACT_WATCHPOINT);
    }
    return complex;
}

TriggerInfo* CZeptConfigRegsMz::get_trigger_info(uint32_t opoint, uint32_t number) {
    // Operation point 0 has no descriptor. A number beyond trigger_count falls back to descriptor
    // 0, and the index stored is the number actually used.
    if (opoint == 0) return nullptr;
    if (number >= trigger_count) number = 0;
    trig_info_[number].index = number;
    return &trig_info_[number];
}

// ----- trigger bus -------------------------------------------------------------------------------

void CZeptConfigRegsMz::get_otgb_ctrl(zctrl_otgb_ctrl_st* out) {
    // The struct is zeroed first, so when no CPU block below num_cpu_blocks() observes the trigger
    // bus the caller gets all zeros.
    std::memset(out, 0, sizeof *out);
    if (find_opoint_block(opoint_otgb, nullptr) < num_cpu_blocks()) ts16_.get_otgb_ctrl(*out);
}

void CZeptConfigRegsMz::set_otgb_ctrl(const zctrl_otgb_ctrl_st* in) {
    if (!begin_set()) return;
    const uint32_t block = find_opoint_block(opoint_otgb, nullptr);
    const bool observed = block < num_cpu_blocks();
    // With every lane empty, the observing block's data trigger is reset to an initialized control
    // before ts16_ is reinitialized; the reinitialization happens whether or not a block observes
    // the bus. When lanes are set but no block observes the bus, nothing is written.
    if (lanes_empty(*in)) {
        if (observed) {
            // Releasing the trigger bus also removes the "Trig OTGB" data trigger.
            zeptcl_dtu_ctrl_st dtu;
            init_dtu_ctrl(dtu);
            set_cpu_block_dtu_ctrl(block, &dtu);
        }
        ts16_.init(device_type_);
    } else if (observed) {
        ts16_.set_otgb_ctrl(*in);
    }
}

uint32_t CZeptConfigRegsMz::otgb_registers_without_address(const zctrl_otgb_ctrl_st& in,
                                                           const char** names, uint32_t capacity) {
    // The result is 0 when every lane is empty or no CPU block observes the trigger bus; otherwise
    // the count comes from ts16_.
    if (lanes_empty(in) || find_opoint_block(opoint_otgb, nullptr) >= num_cpu_blocks()) return 0;
    return ts16_.registers_without_address(in, names, capacity);
}

void CZeptConfigRegsMz::get_otgb_sources(uint8_t sources[3]) {
    // Exactly three source bytes are copied; the caller's array must hold three.
    std::memcpy(sources, ts16_.sources(), 3);
}

}  // namespace zept
