// SPB and bus observation of the full trace module of generations 1 and 2: status trace, bus error
// triggers, the assignment of observation points to the two bus blocks, data observation with its
// data trigger (plain and task-qualified), and the task qualifier.
//
// The SPB block watches the peripheral bus (point 176). The SRI block watches the crossbar through
// two bus blocks with their comparator groups SRI1 and SRI2; each block is connected to one source
// by a field of ZEPT_MUX.
#include <cstdio>
#include <cstring>

#include "config_model/config_object/config_ops.h"
#include "config_model/texts/comparison_expr.h"
#include "config_regs_k12g.h"
#include "config_regs_k12g_regs.h"

namespace zept {

using namespace k12g;

namespace {

// Observation point under which the SRI error trigger files its trigger info; outside generation 2
// the SRI data triggers of both bus blocks use it as well. The SPB block uses opoint_spb instead.
constexpr uint32_t opoint_sri = 249;
// set_task_qualifier writes this address into the first range bound of group SRI1, and the second
// bound is this address plus 8. get_task_qualifier treats finding it in that register as the sign
// of a valid task.
constexpr uint32_t task_state_address = 0x8FE71000u;

// Texts of trig_text_ used here.
constexpr uint32_t text_task = 0;
// Text slot that get_spb_data_trigger fills for the SPB data trigger.
constexpr uint32_t text_spb = 1;
// Bus block 0 writes its data-trigger text here and block 1 writes into the next slot (text_sri0 +
// 1). Index 3 is therefore in use as well.
constexpr uint32_t text_sri0 = 2;

}  // namespace

// ----- parameter sets ----------------------------------------------------------------------------

CZeptConfigRegsK12g::BusParams CZeptConfigRegsK12g::spb_params() const {
    // Collects the SPB register numbers into the BusParams layout also used for the SRI blocks.
    // The range, master, trace-mode and data-trigger helpers then serve all three blocks alike.
    // Any field not set below stays zero.
    BusParams p{};
    p.range_evt = k12g_regs::zept_spbevt(0).number;
    // Field position passed with range_evt to get_range_qual and set_range_qual. The SRI blocks
    // use 12.
    p.range_state_field = 14;
    // Address comparator pairs 0 to 2 form the range qualifier. Pair 3 is kept for the data
    // trigger below.
    for (uint16_t k = 0; k < 3; ++k) {
        p.bnd[k] = k12g_regs::zept_spbeabnd(k).number;
        p.rng[k] = k12g_regs::zept_spbearng(k).number;
    }
    // Access-kind set 0 feeds the bus master qualifier. Its event register is the same one as the
    // range qualifier's, told apart by field 8.
    p.master_msk = k12g_regs::zept_spbacmsk(0).number;
    p.master_bnd = k12g_regs::zept_spbacbnd(0).number;
    p.master_rng = k12g_regs::zept_spbacrng(0).number;
    p.master_evt = k12g_regs::zept_spbevt(0).number;
    p.master_field = 8;
    // Action registers 2 to 5 carry the trace mode, written and read with act_value.
    for (uint16_t i = 0; i < 4; ++i)
        p.act[i] = k12g_regs::zept_spbact(static_cast<uint16_t>(2 + i)).number;
    p.act_value = 0xC0;
    // The data trigger takes address pair 3 and data comparator set 1, narrow (wide is false). The
    // remaining numbers go unchanged to get_addr_data_trigger and set_addr_data_trigger.
    p.trig = DataTriggerRegs{k12g_regs::zept_spbeabnd(3).number,
                             k12g_regs::zept_spbearng(3).number,
                             false,
                             k12g_regs::zept_spbwdmsk(1).number,
                             k12g_regs::zept_spbwdsgn(1).number,
                             k12g_regs::zept_spbwdbnd(1).number,
                             k12g_regs::zept_spbwdrng(1).number,
                             k12g_regs::zept_spbevt(1).number,
                             3,
                             5,
                             14,
                             0xCFFBF33Fu};
    // Access-kind set 1 qualifies the data trigger by kind of access.
    p.kind_bnd = k12g_regs::zept_spbacbnd(1).number;
    p.kind_rng = k12g_regs::zept_spbacrng(1).number;
    p.kind_msk = k12g_regs::zept_spbacmsk(1).number;
    // The watchpoint action lives in spbact(7) with code 1.
    p.wp_reg = k12g_regs::zept_spbact(7).number;
    p.wp_code = 1;
    // The low byte of spbact(10) holds the data trigger's recording value. The SPB error trigger
    // uses bits 16 to 23 of the same register, so every write here is byte-masked.
    p.rec_reg = k12g_regs::zept_spbact(10).number;
    p.rec_shift = 0;
    p.rec_value = 0xC1;
    return p;
}

// Block 0 uses the comparator registers of group SRI1 as they are. Any other block number gets the
// same registers moved by sri2_distance; for example, the number of zept_sri1eabnd(0) plus
// sri2_distance. Event and action registers are not moved; each block instead takes its own:
// events 11/10, actions 2 to 5 and wp 14 for block 0; events 15/14, actions 6 to 9 and wp 15 for
// block 1. Callers check bus_block_ok first.
CZeptConfigRegsK12g::BusParams CZeptConfigRegsK12g::bus_params(uint32_t block) const {
    const uint16_t d = block == 0 ? 0 : sri2_distance;
    auto at = [d](uint16_t n) { return static_cast<uint16_t>(n + d); };
    BusParams p{};
    p.range_evt =
        block == 0 ? k12g_regs::zept_srievt(11).number : k12g_regs::zept_srievt(15).number;
    p.range_state_field = 12;
    for (uint16_t k = 0; k < 3; ++k) {
        p.bnd[k] = at(k12g_regs::zept_sri1eabnd(k).number);
        p.rng[k] = at(k12g_regs::zept_sri1earng(k).number);
    }
    p.master_msk = at(k12g_regs::zept_sri1acmsk(0).number);
    p.master_bnd = at(k12g_regs::zept_sri1acbnd(0).number);
    p.master_rng = at(k12g_regs::zept_sri1acrng(0).number);
    // As on SPB, the master qualifier shares the range event register and is told apart by its
    // field (5 against 12).
    p.master_evt = p.range_evt;
    p.master_field = 5;
    const uint16_t first_act = block == 0 ? 2 : 6;
    for (uint16_t i = 0; i < 4; ++i)
        p.act[i] = k12g_regs::zept_sriact(static_cast<uint16_t>(first_act + i)).number;
    p.act_value = block == 0 ? 0xCB : 0xCF;
    p.trig = DataTriggerRegs{
        at(k12g_regs::zept_sri1eabnd(3).number),
        at(k12g_regs::zept_sri1earng(3).number),
        true,
        at(k12g_regs::zept_sri1wdmsk(1).number),
        at(k12g_regs::zept_sri1wdsgn(1).number),
        at(k12g_regs::zept_sri1wdbnd(1).number),
        at(k12g_regs::zept_sri1wdrng(1).number),
        block == 0 ? k12g_regs::zept_srievt(10).number : k12g_regs::zept_srievt(14).number,
        3,
        4,
        12,
        0xFCFFEC3Fu};
    p.kind_bnd = at(k12g_regs::zept_sri1acbnd(1).number);
    p.kind_rng = at(k12g_regs::zept_sri1acrng(1).number);
    p.kind_msk = at(k12g_regs::zept_sri1acmsk(1).number);
    p.wp_reg = block == 0 ? k12g_regs::zept_sriact(14).number : k12g_regs::zept_sriact(15).number;
    p.wp_code = block == 0 ? 0xA : 0xE;
    // Both blocks share sriact(18) and the time-stamp register sriact(26). Block 0 uses byte 0,
    // block 1 uses byte 1, and the SRI error trigger uses byte 3 of sriact(18).
    p.rec_reg = k12g_regs::zept_sriact(18).number;
    p.rec_shift = block == 0 ? 0 : 8;
    p.rec_value = block == 0 ? 0xCA : 0xCE;
    return p;
}

// ----- status trace ------------------------------------------------------------------------------

void CZeptConfigRegsK12g::get_spb_dcu(uint32_t* dienc) {
    // Only the exact pair written by set_spb_dcu counts as enabled, and only both registers zero
    // counts as disabled. Any other mix is reported as complex rather than forced into one of the
    // two.
    const uint32_t evt = reg(k12g_regs::zept_spbevt(14).number);
    const uint32_t act = reg(k12g_regs::zept_spbact(0).number);
    if (evt == 0xFFFF7FFFu && act == 0xCE000000u) {
        *dienc = ZCTRL_DIENC_ENABLED;
    } else if (evt == 0 && act == 0) {
        *dienc = ZCTRL_DIENC_DISABLED;
    } else {
        *dienc = ZCTRL_DIENC_COMPLEX;
    }
}

void CZeptConfigRegsK12g::set_spb_dcu(uint32_t dienc) {
    // When begin_set refuses, nothing is written. A value other than enabled or disabled, such as
    // complex, also leaves both registers as they are.
    if (!begin_set()) return;
    if (dienc == ZCTRL_DIENC_ENABLED) {
        reg(k12g_regs::zept_spbevt(14).number) = 0xFFFF7FFFu;
        reg(k12g_regs::zept_spbact(0).number) = 0xCE000000u;
    } else if (dienc == ZCTRL_DIENC_DISABLED) {
        reg(k12g_regs::zept_spbevt(14).number) = 0;
        reg(k12g_regs::zept_spbact(0).number) = 0;
    }
}

// One action register holds the status-trace enable for all bus blocks. Only its exact enable
// value or zero are recognised.
void CZeptConfigRegsK12g::get_bus_block_dcu(uint32_t* dienc) {
    const uint32_t act = reg(k12g_regs::zept_sriact(0).number);
    if (act == 0xAD000000u) {
        *dienc = ZCTRL_DIENC_ENABLED;
    } else if (act == 0) {
        *dienc = ZCTRL_DIENC_DISABLED;
    } else {
        *dienc = ZCTRL_DIENC_COMPLEX;
    }
}

void CZeptConfigRegsK12g::set_bus_block_dcu(uint32_t dienc) {
    if (!begin_set()) return;
    // Values other than enabled or disabled leave the register unchanged.
    if (dienc == ZCTRL_DIENC_ENABLED) reg(k12g_regs::zept_sriact(0).number) = 0xAD000000u;
    if (dienc == ZCTRL_DIENC_DISABLED) reg(k12g_regs::zept_sriact(0).number) = 0;
}

// ----- bus error triggers ------------------------------------------------------------------------

namespace {

// Registers of one error trigger: its event, its action and a byte of the recording register.
struct ErrorTrigger {
    // Register numbers in the register image: the event, the action and the recording register
    // whose byte this trigger owns.
    uint16_t evt, act, rec;
    uint32_t shift;   // position of the byte in the recording register
    uint32_t evt_on;  // event value of an active trigger
    uint32_t act_on;  // action value of an active trigger
    uint32_t rec_on;  // byte value of a recording trigger
    // opoint and index select the TriggerInfo slot that describe_error_trigger fills.
    uint32_t opoint, index;
    const char* name;
    const char* text;
};

// The SPB error trigger owns bits 16 to 23 of spbact(10). The SPB data trigger uses the low byte
// of the same register.
const ErrorTrigger spb_error_trigger_bits = {k12g_regs::zept_spbevt(13).number,
                                             k12g_regs::zept_spbact(9).number,
                                             k12g_regs::zept_spbact(10).number,
                                             16,
                                             0xFFFEFFFFu,
                                             0xCD0000u,
                                             0xCD,
                                             opoint_spb,
                                             3,
                                             "Trig SPB Error",
                                             "SPB Error Trigger"};
// The SRI error trigger owns bits 24 to 31 of sriact(18), above the bytes of bus blocks 0 and 1.
const ErrorTrigger sri_error_trigger_bits = {k12g_regs::zept_srievt(9).number,
                                             k12g_regs::zept_sriact(17).number,
                                             k12g_regs::zept_sriact(18).number,
                                             24,
                                             0xFFBFFFFFu,
                                             0xC9000000u,
                                             0xC9,
                                             opoint_sri,
                                             7,
                                             "Trig SRI Error",
                                             "SRI Error Trigger"};

}  // namespace

namespace {

// Only exact patterns map to a mode. For example, evt equal to evt_on, act equal to act_on and
// byte 0 gives watchpoint; the same with the byte equal to rec_on gives trace recording. evt_on
// with act 0 falls through to complex.
uint32_t read_error_trigger(const RegisterImage& regs, const ErrorTrigger& t) {
    // Only this trigger's own byte is looked at, so the other triggers that share the recording
    // register do not change the result.
    const uint32_t byte = (regs[t.rec] >> t.shift) & 0xFFu;
    const uint32_t evt = regs[t.evt];
    const uint32_t act = regs[t.act];
    if (evt == 0 && act == 0 && byte == 0) return ZCTRL_TGACT_DISABLED;
    if (evt == t.evt_on && act == t.act_on && byte == 0) return ZCTRL_TGACT_WATCHPOINT;
    if (evt == t.evt_on && act == t.act_on && byte == t.rec_on) return ZCTRL_TGACT_TRACE_REC;
    return ZCTRL_TGACT_COMPLEX;
}

// Each case touches only this trigger's byte of the recording register, keeping the bytes of the
// other triggers. Complex or unknown modes write nothing.
void write_error_trigger(RegisterImage& regs, const ErrorTrigger& t, uint32_t tgact) {
    switch (tgact) {
        case ZCTRL_TGACT_DISABLED:
            regs[t.evt] = 0;
            regs[t.act] = 0;
            regs[t.rec] &= ~(0xFFu << t.shift);
            break;
        case ZCTRL_TGACT_WATCHPOINT:
            regs[t.evt] = t.evt_on;
            regs[t.act] = t.act_on;
            regs[t.rec] &= ~(0xFFu << t.shift);
            break;
        case ZCTRL_TGACT_TRACE_REC:
            regs[t.evt] = t.evt_on;
            regs[t.act] = t.act_on;
            regs[t.rec] |= t.rec_on << t.shift;
            break;
        default: break;
    }
}

// The entry is zeroed and given its index back. Only watchpoint and trace recording add point,
// name and text, so disabled or complex modes leave an entry that carries just the index.
void describe_error_trigger(TriggerInfo* info, const ErrorTrigger& t, uint32_t tgact) {
    if (info == nullptr) return;
    std::memset(info, 0, sizeof *info);
    info->index = t.index;
    if (tgact != ZCTRL_TGACT_WATCHPOINT && tgact != ZCTRL_TGACT_TRACE_REC) return;
    info->opoint = t.opoint;
    info->name = t.name;
    info->text = t.text;
    if (tgact == ZCTRL_TGACT_TRACE_REC) info->rec_trigger = 1;
}

}  // namespace

// Besides returning the mode, each call refreshes the trigger info slot of the SPB error trigger.
void CZeptConfigRegsK12g::get_spb_error_trigger(uint32_t* tgact) {
    *tgact = read_error_trigger(regs_, spb_error_trigger_bits);
    describe_error_trigger(
        get_trigger_info(spb_error_trigger_bits.opoint, spb_error_trigger_bits.index),
        spb_error_trigger_bits, *tgact);
}

// Like every setter here, it writes only after begin_set agrees.
void CZeptConfigRegsK12g::set_spb_error_trigger(uint32_t tgact) {
    if (!begin_set()) return;
    write_error_trigger(regs_, spb_error_trigger_bits, tgact);
}

// Besides returning the mode, each call refreshes the trigger info slot of the SRI error trigger.
void CZeptConfigRegsK12g::get_sri_error_trigger(uint32_t* tgact) {
    *tgact = read_error_trigger(regs_, sri_error_trigger_bits);
    describe_error_trigger(
        get_trigger_info(sri_error_trigger_bits.opoint, sri_error_trigger_bits.index),
        sri_error_trigger_bits, *tgact);
}

void CZeptConfigRegsK12g::set_sri_error_trigger(uint32_t tgact) {
    if (!begin_set()) return;
    write_error_trigger(regs_, sri_error_trigger_bits, tgact);
}

// ----- bus-block assignment ----------------------------------------------------------------------

void CZeptConfigRegsK12g::claim_bus_block(uint32_t block) {
    // Code 14 (no source) with the enable bit: the block is reserved for this configuration.
    if (block == 0) {
        // Only the low byte of zept_mux changes. For example, 0x00000000 becomes 0x0000008E.
        reg(k12g_regs::zept_mux.number) = (reg(k12g_regs::zept_mux.number) & ~0xFFu) | 0x8Eu;
    } else {
        // The claim is remembered in the object as well, so that get_bus_block_opoint reports
        // SRI.CPU0 for block 1 when its field holds code 0.
        bus1_claimed_ = 1;
        reg(k12g_regs::zept_mux.number) = (reg(k12g_regs::zept_mux.number) & ~0xFF00u) | 0x8E00u;
    }
}

// Decodes the block's source code from zept_mux. On generation 2, block 0 reads bits 16 to 19 and
// block 1 reads bits 24 to 27, and unknown codes give complex. Otherwise the block reads the low
// nibble of byte 0 or byte 1, unknown codes give 0, and the result is also cached in bus_opoint_.
// The generation 1 path can write: block 1 with code 0, no data observation, no claim and no
// enable bit gets claimed while 0 is reported.
void CZeptConfigRegsK12g::get_bus_block_opoint(uint32_t block, uint32_t* opoint) {
    // For an invalid block, *opoint is left untouched.
    if (!bus_block_ok(block)) return;
    *opoint = 0;
    if (gen2()) {
        if (block == 0) {
            switch ((reg(k12g_regs::zept_mux.number) >> 16) & 0xFu) {
                case 0: *opoint = 0; break;
                case 9: *opoint = ZCTRL_OPOINT_LMU0; break;
                case 10: *opoint = ZCTRL_OPOINT_OLDA; break;
                case 12: *opoint = ZCTRL_OPOINT_SPU0; break;
                case 13: *opoint = ZCTRL_OPOINT_OTGB; break;
                default: *opoint = ZCTRL_OPOINT_COMPLEX; break;
            }
        } else {
            switch ((reg(k12g_regs::zept_mux.number) >> 24) & 0xFu) {
                case 0: *opoint = 0; break;
                case 11: *opoint = ZCTRL_OPOINT_DMA; break;
                case 12: *opoint = ZCTRL_OPOINT_SPU1; break;
                default: *opoint = ZCTRL_OPOINT_COMPLEX; break;
            }
        }
        return;
    }
    const uint32_t slot = block == 0 ? 0 : 1;
    // The nibble is the source code, and bit 7 of the byte is the enable bit. For example,
    // zept_mux 0x8187 gives code 7 for block 0 and code 1 (SRI.CPU1) for block 1.
    const uint32_t code = (reg(k12g_regs::zept_mux.number) >> (slot * 8)) & 0xFu;
    uint32_t out = 0;
    switch (code) {
        case 0: {
            // An unassigned block that carries data observation counts as observing SRI.CPU0.
            zeptcl_dtu_ctrl_st current;
            // Both records are zeroed before init_dtu_ctrl, so their padding bytes are equal and
            // memcmp reports only real differences.
            zeptcl_dtu_ctrl_st initial;
            std::memset(&current, 0, sizeof current);
            std::memset(&initial, 0, sizeof initial);
            init_dtu_ctrl(current);
            init_dtu_ctrl(initial);
            // This path runs only outside generation 2. There get_bus_data_trigger uses the cached
            // bus_opoint_ and does not call back into this method, so no recursion arises. The
            // call also refreshes the block's data-trigger info.
            get_bus_block_dtu_ctrl(block, &current);
            const bool differs = std::memcmp(&current, &initial, sizeof current) != 0;
            // Block 1 set up for SRI.CPU0 holds code 0 with the enable bit: it is taken, not
            // unused, also in a configuration applied from its registers (no claim is known
            // there), so that the point survives a round trip through a record or a file.
            const bool enabled = (reg(k12g_regs::zept_mux.number) & 0x8000u) != 0;
            if (slot == 0) {
                out = differs ? ZCTRL_OPOINT_SRICPU0 : 0;
            } else if (differs || bus1_claimed_ || enabled) {
                out = ZCTRL_OPOINT_SRICPU0;
            } else {
                // The block is claimed, and out stays 0 for this call.
                claim_bus_block(1);
            }
            break;
        }
        case 1: out = ZCTRL_OPOINT_SRICPU1; break;
        case 2: out = ZCTRL_OPOINT_SRICPU2; break;
        case 4: out = ZCTRL_OPOINT_SRI_LMU; break;
        case 6: out = ZCTRL_OPOINT_PMU_DF; break;
        // paired_flash decides which flash point code 7 stands for. The setter maps both points
        // back to 7, and code 8 below works the same way.
        case 7: out = paired_flash() ? ZCTRL_OPOINT_PMU_PF01 : ZCTRL_OPOINT_PMU_PF0; break;
        case 8: out = paired_flash() ? ZCTRL_OPOINT_PMU_PF23 : ZCTRL_OPOINT_PMU_PF1; break;
        // Code 15 means the crossbar only for block 0. In block 1 it reads as unused.
        case 15: out = slot == 0 ? ZCTRL_OPOINT_XBAR : 0; break;
        default: out = 0; break;
    }
    *opoint = out;
    // get_bus_data_trigger reads this cache on generation 1 when it files the block's trigger
    // info.
    bus_opoint_[slot] = out;
}

// Nothing is written when the requested point is already observed. Releasing a block (opoint 0)
// first writes the initial data observation, which clears the block's recording and time-stamp
// bytes. It then restores the defaults of the block's own registers, changes the field, and
// finally drops the shared status trace if no block still observes anything.
void CZeptConfigRegsK12g::set_bus_block_opoint(uint32_t block, uint32_t opoint) {
    if (read_only_ || !bus_block_ok(block)) return;
    uint32_t current = 0;
    get_bus_block_opoint(block, &current);
    if (current == opoint) return;
    begin_set();
    if (opoint == 0) {
        zeptcl_dtu_ctrl_st initial;
        init_dtu_ctrl(initial);
        set_bus_block_dtu_ctrl(block, &initial);
        // Nothing of the released point stays in the registers of its own.
        restore_bus_params(bus_params(block));
    }
    if (gen2()) {
        uint32_t code = 0;
        if (block == 0) {
            switch (opoint) {
                case ZCTRL_OPOINT_LMU0: code = 9; break;
                case ZCTRL_OPOINT_OLDA: code = 10; break;
                case ZCTRL_OPOINT_SPU0: code = 12; break;
                case ZCTRL_OPOINT_OTGB: code = 13; break;
                default: code = 0; break;
            }
            // Only bits 16 to 19 change. For example, SPU0 puts 0xC there, and generation 2 sets
            // no enable bit.
            reg(k12g_regs::zept_mux.number) =
                (reg(k12g_regs::zept_mux.number) & ~0xF0000u) | (code << 16);
        } else {
            switch (opoint) {
                case ZCTRL_OPOINT_DMA: code = 11; break;
                case ZCTRL_OPOINT_SPU1: code = 12; break;
                default: code = 0; break;
            }
            reg(k12g_regs::zept_mux.number) =
                (reg(k12g_regs::zept_mux.number) & ~0xF000000u) | (code << 24);
        }
        if (opoint == 0) release_bus_status_trace();
        return;
    }
    uint32_t code = 14;  // no source
    switch (opoint) {
        // Block 1 takes code 0 for SRI.CPU0, while block 0 takes 14, the same code as no source.
        case ZCTRL_OPOINT_SRICPU0: code = block == 0 ? 14 : 0; break;
        case ZCTRL_OPOINT_SRICPU1: code = 1; break;
        case ZCTRL_OPOINT_SRICPU2: code = 2; break;
        case ZCTRL_OPOINT_SRI_LMU: code = 4; break;
        case ZCTRL_OPOINT_PMU_DF: code = 6; break;
        case ZCTRL_OPOINT_PMU_PF0:
        case ZCTRL_OPOINT_PMU_PF01: code = 7; break;
        case ZCTRL_OPOINT_PMU_PF1:
        case ZCTRL_OPOINT_PMU_PF23: code = 8; break;
        // The crossbar can only be observed by block 0. Block 1 gets the no-source code.
        case ZCTRL_OPOINT_XBAR: code = block == 0 ? 15 : 14; break;
        default: code = 14; break;
    }
    // Only block 0 is cleared completely, enable bit included. A released block 1 keeps code 14
    // with the enable bit (0x8E00), and bus1_claimed_ stays set.
    if (block == 0 && opoint == 0) {
        // A released block 0 is unassigned again, as on a fresh configuration.
        reg(k12g_regs::zept_mux.number) &= ~0xFFu;
    } else if (block == 0) {
        reg(k12g_regs::zept_mux.number) = (reg(k12g_regs::zept_mux.number) & ~0xFFu) | code | 0x80u;
    } else {
        bus1_claimed_ = 1;
        // For example, PMU_DF on block 1 puts 0x86 into bits 8 to 15.
        reg(k12g_regs::zept_mux.number) =
            (reg(k12g_regs::zept_mux.number) & ~0xFF00u) | ((code | 0x80u) << 8);
    }
    if (opoint == 0) release_bus_status_trace();
}

// Each block's point is asked for in turn, and any nonzero point keeps the enable. On generation 1
// this query can itself claim block 1.
void CZeptConfigRegsK12g::release_bus_status_trace() {
    // The bus blocks share one status-trace enable: it goes with the last of their points.
    for (uint32_t b = 0; b < bus_block_count_; ++b) {
        uint32_t observed = 0;
        get_bus_block_opoint(b, &observed);
        if (observed != 0) return;
    }
    set_bus_block_dcu(ZCTRL_DIENC_DISABLED);
}

void CZeptConfigRegsK12g::restore_bus_params(const BusParams& p) {
    // Every register named in the parameters goes back to its default; master_evt repeats
    // range_evt, which does no harm. The shared recording and time-stamp registers are left out
    // because they hold bytes of other triggers.
    const uint16_t own[] = {
        p.range_evt,   p.bnd[0],      p.bnd[1],      p.bnd[2],      p.rng[0],      p.rng[1],
        p.rng[2],      p.master_msk,  p.master_bnd,  p.master_rng,  p.master_evt,  p.act[0],
        p.act[1],      p.act[2],      p.act[3],      p.trig.ea_bnd, p.trig.ea_rng, p.trig.wd_msk,
        p.trig.wd_sgn, p.trig.wd_bnd, p.trig.wd_rng, p.trig.evt,    p.kind_bnd,    p.kind_rng,
        p.kind_msk,    p.wp_reg};
    for (const uint16_t n : own) restore_default_reg(n);
    // Wide comparators also need the high word after each value register reset, at number plus
    // one.
    if (p.trig.wide) {
        // Each value register of a wide comparator is followed by its high word.
        for (const uint16_t n : {p.trig.wd_msk, p.trig.wd_sgn, p.trig.wd_bnd, p.trig.wd_rng})
            restore_default_reg(static_cast<uint16_t>(n + 1));
    }
}

void CZeptConfigRegsK12g::clear_spb_settings() {
    // With no SPB observation point nothing is cleared.
    if (read_only_ || !has_spb_opoint()) return;
    begin_set();
    restore_bus_params(spb_params());
    // spbact(14) belongs to the SPB block alone, so unlike the shared bus registers it can be
    // restored whole.
    restore_default_reg(k12g_regs::zept_spbact(14).number);  // time stamp of its data trigger
}

// Returns 0 for an invalid or unassigned block. It returns 1 when the three task event registers
// are zero and the block 0 range event has all plain bits set. Otherwise it returns 255. Either
// block is judged by srievt(11), and any task-qualified setup (srievt 0 to 2 nonzero) gives 255.
uint32_t CZeptConfigRegsK12g::get_bus_block_state(uint32_t block) {
    if (!bus_block_ok(block)) return 0;
    uint32_t opoint = 0;
    get_bus_block_opoint(block, &opoint);
    if (opoint == 0) return 0;
    // All of these bits must be set; bits outside the mask may hold anything.
    constexpr uint32_t plain_event_bits = 0xFCFFFBD5u;
    if (reg(k12g_regs::zept_srievt(0).number) == 0 && reg(k12g_regs::zept_srievt(1).number) == 0 &&
        reg(k12g_regs::zept_srievt(2).number) == 0 &&
        (reg(k12g_regs::zept_srievt(11).number) & plain_event_bits) == plain_event_bits) {
        return 1;
    }
    return 255;
}

// ----- data observation --------------------------------------------------------------------------

void CZeptConfigRegsK12g::get_block_dtu(const BusParams& p, zeptcl_dtu_ctrl_st& rec, bool spb) {
    get_range_qual(p.range_evt, p.range_state_field, p.bnd, p.rng, rec.tq);
    // On SPB only, the first range's inside or outside mode is copied into rqdop as well.
    if (spb &&
        (rec.tq.ar_data[0].ctrl == ZCTRL_RANGE_IN || rec.tq.ar_data[0].ctrl == ZCTRL_RANGE_OO)) {
        rec.tq.rqdop = rec.tq.ar_data[0].ctrl;
    }
    get_bus_master_qual(p.master_msk, p.master_bnd, p.master_rng, p.master_evt, p.master_field,
                        rec.tq);
    rec.tq.obdtm = get_trace_mode(p.act, p.act_value);
}

void CZeptConfigRegsK12g::get_spb_dtu_ctrl(zeptcl_dtu_ctrl_st* out) {
    // The record is initialised first, so fields these helpers do not fill keep their initial
    // values.
    init_dtu_ctrl(*out);
    get_block_dtu(spb_params(), *out, true);
    get_spb_data_trigger(out->trig);
}

void CZeptConfigRegsK12g::set_spb_dtu_ctrl(const zeptcl_dtu_ctrl_st* in) {
    // The writes follow the order in which get_spb_dtu_ctrl reads.
    if (!begin_set()) return;
    const BusParams p = spb_params();
    set_range_qual(p.range_evt, p.range_state_field, p.bnd, p.rng, in->tq);
    set_bus_master_qual(p.master_msk, p.master_bnd, p.master_rng, p.master_evt, p.master_field,
                        in->tq);
    set_trace_mode(p.act, p.act_value, in->tq.obdtm);
    // A complex data trigger is skipped inside set_spb_data_trigger, while the qualifiers above
    // are still written.
    set_spb_data_trigger(in->trig);
}

void CZeptConfigRegsK12g::get_bus_block_dtu_ctrl(uint32_t block, zeptcl_dtu_ctrl_st* out) {
    init_dtu_ctrl(*out);
    // An invalid block returns the initial record.
    if (!bus_block_ok(block)) return;
    get_block_dtu(bus_params(block), *out, false);
    get_bus_data_trigger(block, out->trig);
}

void CZeptConfigRegsK12g::set_bus_block_dtu_ctrl(uint32_t block, const zeptcl_dtu_ctrl_st* in) {
    if (read_only_ || !bus_block_ok(block)) return;
    begin_set();
    const BusParams p = bus_params(block);
    set_range_qual(p.range_evt, p.range_state_field, p.bnd, p.rng, in->tq);
    set_bus_master_qual(p.master_msk, p.master_bnd, p.master_rng, p.master_evt, p.master_field,
                        in->tq);
    set_trace_mode(p.act, p.act_value, in->tq.obdtm);
    set_bus_data_trigger(block, in->trig);
}

void CZeptConfigRegsK12g::get_bus_block_task_dtu_ctrl(uint32_t block, TaskDtuCtrl* out) {
    // The record is zeroed, not given init_dtu_ctrl values. The range part comes from the task
    // range qualifier instead of the block's address pairs, and the task qualifier is the same for
    // both blocks.
    std::memset(out, 0, sizeof *out);
    if (!bus_block_ok(block)) return;
    const BusParams p = bus_params(block);
    get_task_qualifier(out->task);
    get_task_range_qual(out->tq);
    get_bus_master_qual(p.master_msk, p.master_bnd, p.master_rng, p.master_evt, p.master_field,
                        out->tq);
    out->tq.obdtm = get_trace_mode(p.act, p.act_value);
    get_bus_data_trigger(block, out->trig);
}

void CZeptConfigRegsK12g::set_bus_block_task_dtu_ctrl(uint32_t block, const TaskDtuCtrl* in) {
    if (read_only_ || !bus_block_ok(block)) return;
    begin_set();
    const BusParams p = bus_params(block);
    // set_task_qualifier always writes its event and action values, even for an invalid task, so a
    // task-qualified setup always leaves srievt(0) to srievt(2) nonzero.
    set_task_qualifier(in->task);
    set_task_range_qual(in->tq);
    set_bus_master_qual(p.master_msk, p.master_bnd, p.master_rng, p.master_evt, p.master_field,
                        in->tq);
    set_trace_mode(p.act, p.act_value, in->tq.obdtm);
    set_bus_data_trigger(block, in->trig);
}

// ----- data triggers -----------------------------------------------------------------------------

void CZeptConfigRegsK12g::describe_data_trigger(TriggerInfo* info, uint32_t opoint,
                                                const char* name, char* text,
                                                const zeptcl_dtu_ctrl_trig_st& trig, uint8_t width,
                                                bool otgb_form) {
    if (info == nullptr) return;
    // The caller's index survives the reset, and everything else is cleared.
    const uint32_t index = info->index;
    std::memset(info, 0, sizeof *info);
    info->index = index;
    const uint32_t a = trig.tgact;
    // Only recording, watchpoint and watchpoint with time stamp get a description; the text buffer
    // is touched only for these.
    if (a != ZCTRL_TGACT_TRACE_REC && a != ZCTRL_TGACT_WATCHPOINT && a != ZCTRL_TGACT_WP_WITH_TS) {
        return;
    }
    text[0] = '\0';
    if (otgb_form) {
        // The OTGB form prints the data range at a fixed width of 32. The other form prints the
        // condition at the given width: 32 for SPB and 64 for SRI.
        format_data_range(text, trigger_text_size, 32, trig.dr, 127, 127);
    } else {
        format_data_condition(text, trigger_text_size, &trig, width);
    }
    info->opoint = opoint;
    info->name = name;
    info->text = text;
    if (a == ZCTRL_TGACT_TRACE_REC) info->rec_trigger = 1;
}

void CZeptConfigRegsK12g::get_data_trigger(const BusParams& p, zeptcl_dtu_ctrl_trig_st& trig) {
    get_addr_data_trigger(p.trig, trig);
    get_access_kind(p.kind_bnd, p.kind_rng, p.kind_msk, trig);
    // The watchpoint action is read from the block's wp register and code.
    const uint32_t w = get_wp_action(p.wp_reg, p.wp_code);
    // The recording byte gives 0 for disabled, rec_value for recording, and anything else for
    // complex. For example, sriact(18) = 0x00CE00CA with shift 8 gives 0xCE, block 1's value, so
    // recording.
    const uint32_t byte = (reg(p.rec_reg) >> p.rec_shift) & 0xFFu;
    const uint32_t r = byte == 0             ? ZCTRL_TGACT_DISABLED
                       : byte == p.rec_value ? ZCTRL_TGACT_TRACE_REC
                                             : ZCTRL_TGACT_COMPLEX;
    // The record's tgact, the watchpoint action and the recording result are merged by
    // combine_tgact.
    trig.tgact = combine_tgact(trig.tgact, w, r);
}

void CZeptConfigRegsK12g::get_spb_data_trigger(zeptcl_dtu_ctrl_trig_st& trig) {
    get_data_trigger(spb_params(), trig);
    const uint32_t ts = reg(k12g_regs::zept_spbact(14).number);
    // A watchpoint is refined by spbact(14): 0 keeps it plain, 0xC100 makes it a watchpoint with
    // time stamp, and any other value makes it complex. A time-stamp-only action stands only if
    // the register holds 0xC100.
    if (trig.tgact == ZCTRL_TGACT_WATCHPOINT) {
        trig.tgact = ts == 0         ? ZCTRL_TGACT_WATCHPOINT
                     : ts == 0xC100u ? ZCTRL_TGACT_WP_WITH_TS
                                     : ZCTRL_TGACT_COMPLEX;
    } else if (trig.tgact == ZCTRL_TGACT_TIMESTAMP && ts != 0xC100u) {
        trig.tgact = ZCTRL_TGACT_COMPLEX;
    }
    // The SPB data trigger fills slot 1 under opoint_spb with a 32-bit condition.
    describe_data_trigger(get_trigger_info(opoint_spb, 1), opoint_spb, "Trig SPB Data",
                          trig_text(text_spb), trig, 32, false);
}

void CZeptConfigRegsK12g::get_bus_data_trigger(uint32_t block, zeptcl_dtu_ctrl_trig_st& trig) {
    if (!bus_block_ok(block)) return;
    const BusParams p = bus_params(block);
    get_data_trigger(p, trig);
    // The time-stamp byte sits in sriact(26) at the same position as the recording byte and uses
    // the same value.
    const uint32_t ts = (reg(k12g_regs::zept_sriact(26).number) >> p.rec_shift) & 0xFFu;
    if (trig.tgact == ZCTRL_TGACT_WATCHPOINT) {
        trig.tgact = ts == 0             ? ZCTRL_TGACT_WATCHPOINT
                     : ts == p.rec_value ? ZCTRL_TGACT_WP_WITH_TS
                                         : ZCTRL_TGACT_COMPLEX;
    } else if (trig.tgact == ZCTRL_TGACT_TIMESTAMP && ts != p.rec_value) {
        trig.tgact = ZCTRL_TGACT_COMPLEX;
    }
    const uint32_t slot = block == 0 ? 0 : 1;
    char* text = trig_text(text_sri0 + slot);
    if (!gen2()) {
        // Generation 1 files the info under opoint_sri but names the point cached in bus_opoint_,
        // so that cache has to be current.
        describe_data_trigger(get_trigger_info(opoint_sri, 4 + slot), bus_opoint_[slot],
                              "Trig SRI Data", text, trig, 64, false);
        return;
    }
    uint32_t opoint = 0;
    // Generation 2 asks for the current point and files the info under it. An OTGB block gets the
    // data-range form.
    get_bus_block_opoint(block, &opoint);
    const bool otgb = opoint == ZCTRL_OPOINT_OTGB;
    describe_data_trigger(get_trigger_info(opoint, 4 + slot), opoint,
                          otgb ? "Trig OTGB" : "Trig SRI Data", text, trig, 64, otgb);
}

// Writes the address and data comparators, the access kind and the watchpoint action. The
// recording and time-stamp registers are left to the callers.
void CZeptConfigRegsK12g::set_data_trigger(const BusParams& p,
                                           const zeptcl_dtu_ctrl_trig_st& trig) {
    set_addr_data_trigger(p.trig, trig);
    set_access_kind(p.kind_bnd, p.kind_rng, p.kind_msk, trig);
    set_wp_action(p.wp_reg, p.wp_code, trig.tgact);
}

void CZeptConfigRegsK12g::set_spb_data_trigger(const zeptcl_dtu_ctrl_trig_st& trig) {
    // A complex action writes nothing, so a setup that could not be read back is kept as it is.
    if (trig.tgact == ZCTRL_TGACT_COMPLEX) return;
    set_data_trigger(spb_params(), trig);
    // References into the image make the switch write the registers directly.
    uint32_t& rec = reg(k12g_regs::zept_spbact(10).number);
    uint32_t& ts = reg(k12g_regs::zept_spbact(14).number);
    // The error trigger's byte in bits 16 to 23 of spbact(10) is never touched, and spbact(14) is
    // written whole.
    switch (trig.tgact) {
        case ZCTRL_TGACT_TRACE_REC:
            rec |= 0xC1u;
            ts = 0;
            break;
        case ZCTRL_TGACT_DISABLED:
        case ZCTRL_TGACT_WATCHPOINT:
            rec &= ~0xFFu;
            ts = 0;
            break;
        case ZCTRL_TGACT_WP_WITH_TS:
        case ZCTRL_TGACT_TIMESTAMP:
            rec &= ~0xFFu;
            ts = 0xC100u;
            break;
        default: break;
    }
}

void CZeptConfigRegsK12g::set_bus_data_trigger(uint32_t block,
                                               const zeptcl_dtu_ctrl_trig_st& trig) {
    if (trig.tgact == ZCTRL_TGACT_COMPLEX || !bus_block_ok(block)) return;
    const BusParams p = bus_params(block);
    set_data_trigger(p, trig);
    uint32_t& rec = reg(k12g_regs::zept_sriact(18).number);
    uint32_t& ts = reg(k12g_regs::zept_sriact(26).number);
    // Only this block's byte is cleared in both shared registers, keeping the other block's byte
    // and the error trigger's byte. For example, block 1 with recording then ORs 0xCE00 into
    // sriact(18).
    rec &= ~(0xFFu << p.rec_shift);
    ts &= ~(0xFFu << p.rec_shift);
    if (trig.tgact == ZCTRL_TGACT_TRACE_REC) rec |= p.rec_value << p.rec_shift;
    if (trig.tgact == ZCTRL_TGACT_WP_WITH_TS || trig.tgact == ZCTRL_TGACT_TIMESTAMP) {
        ts |= p.rec_value << p.rec_shift;
    }
}

// ----- task qualifier ----------------------------------------------------------------------------

void CZeptConfigRegsK12g::get_task_qualifier(TaskQualifier& task) {
    // The task counts as set only when the three event registers hold the values
    // set_task_qualifier writes. Otherwise task and the task trigger infos are left untouched.
    if (reg(k12g_regs::zept_srievt(0).number) != 0xFFEFEFEFu ||
        reg(k12g_regs::zept_srievt(1).number) != 0xFFEFDFEFu ||
        reg(k12g_regs::zept_srievt(2).number) != 0xFFEFEFEFu) {
        return;
    }
    std::memset(&task, 0, sizeof task);
    if (reg(k12g_regs::zept_sri1eabnd(1).number) == task_state_address) {
        // The CPU is stored plus one in bits 1 to 4. For example, 0x406 gives (0x406 >> 1) & 0xF =
        // 3, so CPU 2. A field of 0 gives 255.
        task.cpu =
            static_cast<uint8_t>(((reg(k12g_regs::zept_sri1acbnd(2).number) >> 1) & 0xFu) - 1u);
        task.valid = 1;
        task.task = reg(k12g_regs::zept_sri1wdbnd(2).number) & 0xFFFFFFu;
        // A VM is read only when the mask covers all 32 bits, meaning set_task_qualifier added the
        // top byte.
        if (reg(k12g_regs::zept_sri1wdmsk(2).number) == 0xFFFFFFFFu) {
            task.vm_valid = 1;
            task.vm = static_cast<uint8_t>(reg(k12g_regs::zept_sri1wdbnd(2).number) >> 24);
        }
    }
    // Slots 6 and 7 under opoint_module are cleared on every recognised call, so an invalid task
    // leaves them with their index only.
    TriggerInfo* on = get_trigger_info(opoint_module, 6);
    TriggerInfo* off = get_trigger_info(opoint_module, 7);
    std::memset(on, 0, sizeof *on);
    std::memset(off, 0, sizeof *off);
    on->index = 6;
    off->index = 7;
    if (!task.valid) return;
    char* text = trig_text(text_task);
    if (task.vm_valid) {
        std::snprintf(text, trigger_text_size, "CPU%u VM%u TASK%u", static_cast<unsigned>(task.cpu),
                      static_cast<unsigned>(task.vm), static_cast<unsigned>(task.task));
    } else {
        std::snprintf(text, trigger_text_size, "CPU%u TASK%u", static_cast<unsigned>(task.cpu),
                      static_cast<unsigned>(task.task));
    }
    on->opoint = opoint_module;
    on->name = "STDSW TASK ON";
    on->text = text;
    *off = *on;
    off->index = 7;
    off->name = "STDSW TASK off";
}

void CZeptConfigRegsK12g::set_task_qualifier(const TaskQualifier& task) {
    // These event values are the marker that get_task_qualifier and get_bus_block_state check, and
    // they are written whether or not the task is valid.
    reg(k12g_regs::zept_srievt(0).number) = 0xFFEFEFEFu;
    reg(k12g_regs::zept_srievt(1).number) = 0xFFEFDFEFu;
    reg(k12g_regs::zept_srievt(2).number) = 0xFFEFEFEFu;
    reg(k12g_regs::zept_sriact(20).number) = 0xC2C10000u;
    reg(k12g_regs::zept_mcxevt(7).number) = 0xBFFFFFFFu;
    reg(k12g_regs::zept_mcxevt(12).number) = 0xFFEFFFFFu;
    reg(k12g_regs::zept_mcxevt(13).number) = 0xFF9FFFFFu;
    reg(k12g_regs::zept_mcxccl(15).number) = 0xD0Cu;
    reg(k12g_regs::zept_mcxlmt(15).number) = 0;
    reg(k12g_regs::zept_mcxact(10).number) = 0x47000000u;
    reg(k12g_regs::zept_mcxact(11).number) = 0x27000000u;
    for (uint16_t k : {32, 41, 50, 59}) reg(k12g_regs::zept_mcxact(k).number) = 0xC7000000u;
    // Each generation has one action register of its own to set.
    if (gen2()) {
        reg(k12g_regs::zept_sriact(21).number) = 0xC0000000u;
        reg(k12g_regs::zept_mcxact(72).number) = 0xC7000000u;
    } else {
        reg(k12g_regs::zept_sriact(19).number) = 0xC0000000u;
    }
    // Task registers of group SRI1, sets 1 and 2. They are restored to defaults when no valid task
    // is given.
    const uint16_t task_regs[] = {
        k12g_regs::zept_sri1eabnd(1).number,  k12g_regs::zept_sri1earng(1).number,
        k12g_regs::zept_sri1eabnd(2).number,  k12g_regs::zept_sri1earng(2).number,
        k12g_regs::zept_sri1acbnd(2).number,  k12g_regs::zept_sri1acmsk(2).number,
        k12g_regs::zept_sri1wdsgn(2).number,  k12g_regs::zept_sri1wdmsk(2).number,
        k12g_regs::zept_sri1wdhmsk(2).number, k12g_regs::zept_sri1wdbnd(2).number,
        k12g_regs::zept_sri1wdhbnd(2).number, k12g_regs::zept_sri1wdrng(2).number,
        k12g_regs::zept_sri1wdhrng(2).number};
    if (!task.valid) {
        for (uint16_t n : task_regs) restore_default_reg(n);
        return;
    }
    reg(k12g_regs::zept_sri1eabnd(1).number) = task_state_address;
    reg(k12g_regs::zept_sri1eabnd(2).number) = task_state_address + 8;
    reg(k12g_regs::zept_sri1earng(1).number) = 0;
    reg(k12g_regs::zept_sri1earng(2).number) = 0x38;
    uint32_t cpu = task.cpu;
    // The CPU is clamped to the last one known. For example, with 3 CPUs, CPU 5 becomes 2. A count
    // of 0 turns the clamp off.
    if (descriptor_->num_cpus > 0 && cpu >= descriptor_->num_cpus) cpu = descriptor_->num_cpus - 1u;
    // For example, CPU 2 gives ((2 + 1) << 1) | 0x400 = 0x406. Only four bits are kept, so CPU 15
    // would be stored as field 0.
    reg(k12g_regs::zept_sri1acbnd(2).number) = (((cpu + 1u) & 0xFu) << 1) | 0x400u;
    reg(k12g_regs::zept_sri1acmsk(2).number) = 0x41E;
    reg(k12g_regs::zept_sri1wdsgn(2).number) = 0;
    reg(k12g_regs::zept_sri1wdrng(2).number) = 0;
    reg(k12g_regs::zept_sri1wdhrng(2).number) = 0;
    reg(k12g_regs::zept_sri1wdhmsk(2).number) = 0;
    reg(k12g_regs::zept_sri1wdhbnd(2).number) = 0;
    // The low 24 bits of the mask compare the task number, and get_task_qualifier reads back only
    // those bits.
    reg(k12g_regs::zept_sri1wdmsk(2).number) = 0xFFFFFF;
    reg(k12g_regs::zept_sri1wdbnd(2).number) = task.task;
    if (task.vm_valid) {
        // For example, task 0x123 with VM 5 gives a bound of 0x05000123 under mask 0xFFFFFFFF.
        reg(k12g_regs::zept_sri1wdmsk(2).number) |= 0xFF000000u;
        reg(k12g_regs::zept_sri1wdbnd(2).number) |= static_cast<uint32_t>(task.vm) << 24;
    }
}

}  // namespace zept
