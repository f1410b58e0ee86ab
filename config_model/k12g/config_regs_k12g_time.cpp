// Time stamps and trigger bus of the full trace module of generations 1 and 2.
//
// The time-stamp mode lives in two MCX action registers (ZEPT_MCXACT0 and ZEPT_MCXACT28). The
// trigger bus is carried into the trace by the CPU block that observes point 20; its peripheral
// trigger sources are held by the Ts16Regs member.
#include <cstring>

#include "config_model/config_object/config_ops.h"
#include "config_regs_k12g.h"
#include "config_regs_k12g_regs.h"

namespace zept {

using namespace k12g;

namespace {

constexpr uint32_t task_qual_stamp = 0x27472100u;

}  // namespace

uint32_t CZeptConfigRegsK12g::get_mcx_time() {
    const uint32_t act0 = reg(k12g_regs::zept_mcxact(0).number);
    const uint32_t act28 = reg(k12g_regs::zept_mcxact(28).number);
    // Time stamps at the start of a circular buffer whose trigger is at its start differ.
    const uint32_t r_and_ticks =
        recbuf_.zctrl_recbuf == ZCTRL_RECBUF_CIRCULAR && recbuf_.zctrl_tritra == ZCTRL_TRITRA_START
            ? 0xA05Fu
            : 0x5Fu;
    if (act0 == 0 && act28 == 0) return ZCTRL_TIME_DISABLED;
    const bool ticks = act28 == 0xB70000u || act28 == 0xE00000u;
    if (act0 == 0 && ticks) return ZCTRL_TIME_TICKS;
    if (act0 == r_and_ticks && ticks) return ZCTRL_TIME_R_AND_TICKS;
    if (act0 == 0xE0u && act28 == 0) return ZCTRL_TIME_BY_TRIGGERS;
    if (act0 == task_qual_stamp && act28 == 0xC70000u) return ZCTRL_TIME_TASK_QUAL;
    if (act0 == task_qual_stamp && act28 == 0) return ZCTRL_TIME_R_BY_TASK;
    return ZCTRL_TIME_COMPLEX;
}

void CZeptConfigRegsK12g::set_mcx_time(uint32_t time) {
    if (!begin_set()) return;
    uint32_t act0 = 0;
    uint32_t act28 = 0;
    switch (time) {
        case ZCTRL_TIME_TICKS: act28 = 0xB70000u; break;
        case ZCTRL_TIME_R_AND_TICKS:
            act0 = recbuf_.zctrl_recbuf == ZCTRL_RECBUF_CIRCULAR &&
                           recbuf_.zctrl_tritra == ZCTRL_TRITRA_START
                       ? 0xA05Fu
                       : 0x5Fu;
            act28 = 0xB70000u;
            break;
        case ZCTRL_TIME_BY_TRIGGERS: act0 = 0xE0u; break;
        case ZCTRL_TIME_TASK_QUAL:
            act0 = task_qual_stamp;
            act28 = 0xC70000u;
            break;
        case ZCTRL_TIME_R_BY_TASK: act0 = task_qual_stamp; break;
        default: break;  // DISABLED and every value without an encoding
    }
    reg(k12g_regs::zept_mcxact(0).number) = act0;
    reg(k12g_regs::zept_mcxact(28).number) = act28;
}

void CZeptConfigRegsK12g::get_otgb_ctrl(zctrl_otgb_ctrl_st* out) {
    bool observed;
    if (!gen2()) {
        uint32_t opoint = 0;
        get_cpu_block_opoint(1, &opoint);
        observed = opoint == ZCTRL_OPOINT_OTGB;
    } else {
        observed = find_opoint_block(ZCTRL_OPOINT_OTGB, nullptr) < 100;
    }
    if (observed) {
        ts16_.get_otgb_ctrl(*out);
    } else {
        std::memset(out, 0, sizeof *out);
    }
}

void CZeptConfigRegsK12g::set_otgb_ctrl(const zctrl_otgb_ctrl_st* in) {
    if (!begin_set()) return;
    if (!lanes_empty(*in)) {
        ts16_.set_otgb_ctrl(*in);
        return;
    }
    // Both lanes off: the data trigger on trigger-bus values goes with them, and every trigger
    // source is released.
    uint8_t is_cpu_block = 0;
    const uint32_t block = find_opoint_block(ZCTRL_OPOINT_OTGB, &is_cpu_block);
    if (block < 100) {
        zeptcl_dtu_ctrl_st initial;
        init_dtu_ctrl(initial);
        if (is_cpu_block) {
            set_cpu_block_dtu_ctrl(block, &initial);
        } else {
            set_bus_block_dtu_ctrl(block, &initial);
        }
    }
    ts16_.set_otgb_ctrl(*in);
    zctrl_otgb_ctrl_st scratch;
    ts16_.get_otgb_ctrl(scratch);
    ts16_.init(device_type_);
}

uint32_t CZeptConfigRegsK12g::otgb_registers_without_address(const zctrl_otgb_ctrl_st& in,
                                                             const char** names,
                                                             uint32_t capacity) {
    if (lanes_empty(in)) return 0;
    return ts16_.registers_without_address(in, names, capacity);
}

void CZeptConfigRegsK12g::get_otgb_sources(uint8_t sources[3]) {
    std::memcpy(sources, ts16_.sources(), 3);
}

}  // namespace zept
