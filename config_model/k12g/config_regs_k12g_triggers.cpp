// Module triggers of the full trace module of generations 1 and 2 (device reset, debug-system
// suspend) and the trigger descriptors the object hands out.
//
// Descriptor groups: the module's own 16 (point 16), then groups of 8 for the SPB (176), the bus
// (249, and every point no CPU block observes) and each CPU block (the point it observes).
#include <cstring>

#include "config_regs_k12g.h"
#include "config_regs_k12g_regs.h"

namespace zept {

using namespace k12g;

namespace {

// Group numbers index trig_info_ in steps of triggers_per_group, and CPU block b uses group
// group_cpu0 + b, so block 1 is group 3.
constexpr uint32_t group_spb = 0;
constexpr uint32_t group_bus = 1;
constexpr uint32_t group_cpu0 = 2;
// Point 249 goes straight to the bus group without a block lookup.
constexpr uint32_t opoint_sri = 249;

}  // namespace

// Point 0 gets null. The module point indexes trig_info_module_ directly, and every other point
// takes its group's slice of trig_info_. With 8 triggers per group, CPU block 1 and number 3 land
// on entry 3 * 8 + 3 = 27.
TriggerInfo* CZeptConfigRegsK12g::get_trigger_info(uint32_t opoint, uint32_t number) {
    TriggerInfo* info = nullptr;
    if (opoint == 0) return nullptr;
    if (opoint == opoint_module) {
        if (number >= module_triggers) return nullptr;
        info = &trig_info_module_[number];
    } else {
        if (number >= triggers_per_group) return nullptr;
        uint32_t group = group_bus;
        if (opoint == opoint_spb) {
            group = group_spb;
        } else if (opoint != opoint_sri) {
            uint8_t is_cpu_block = 0;
            const uint32_t block = find_opoint_block(opoint, &is_cpu_block);
            // A point that no CPU block observes, or a block number at or past max_cpu_blocks,
            // stays in the bus group.
            if (block < max_cpu_blocks && is_cpu_block) group = group_cpu0 + block;
        }
        info = &trig_info_[group * triggers_per_group + number];
    }
    // Every lookup rewrites index, so a caller sees it even in a record that was never filled.
    info->index = number;
    return info;
}

// ----- reset trigger -----------------------------------------------------------------------------

void CZeptConfigRegsK12g::get_reset_trigger(uint32_t* tgact) {
    const uint32_t evt = reg(k12g_regs::zept_spbevt(15).number);
    const uint32_t act = reg(k12g_regs::zept_spbact(8).number);
    // The record byte is bits 8..15 of SPBACT10.
    const uint32_t byte = (reg(k12g_regs::zept_spbact(10).number) >> 8) & 0xFFu;
    uint32_t a = ZCTRL_TGACT_COMPLEX;
    // Both words zero means disabled, whatever the byte holds. The exact pair that
    // set_reset_trigger writes means watchpoint with byte 0, or trace record with byte 0xCF. Any
    // other combination stays COMPLEX, including that pair with another byte.
    if (act == 0 && evt == 0) {
        a = ZCTRL_TGACT_DISABLED;
    } else if (act == 0xCF00u && evt == 0xFFAFFFFFu) {
        if (byte == 0) a = ZCTRL_TGACT_WATCHPOINT;
        if (byte == 0xCF) a = ZCTRL_TGACT_TRACE_REC;
    }
    *tgact = a;
    // Descriptor 15 is rebuilt on every call. memset also wipes index, so it is put back, and name
    // and text are filled only for watchpoint and trace record; disabled and complex leave a
    // zeroed record.
    TriggerInfo* module = get_trigger_info(opoint_module, 15);
    std::memset(module, 0, sizeof *module);
    module->index = 15;
    if (a == ZCTRL_TGACT_WATCHPOINT || a == ZCTRL_TGACT_TRACE_REC) {
        module->opoint = opoint_module;
        module->name = "Trig RESET";
        module->text = reset_text_;
        if (a == ZCTRL_TGACT_TRACE_REC) module->rec_trigger = 1;
    }
    // The SPB point repeats the record, all fields included.
    TriggerInfo* spb = get_trigger_info(opoint_spb, 2);
    *spb = *module;
}

void CZeptConfigRegsK12g::set_reset_trigger(uint32_t tgact) {
    // Writes exactly the values get_reset_trigger recognises, so each action reads back as itself.
    // COMPLEX or any unknown action changes nothing.
    if (!begin_set()) return;
    uint32_t& rec = reg(k12g_regs::zept_spbact(10).number);
    switch (tgact) {
        case ZCTRL_TGACT_DISABLED:
            reg(k12g_regs::zept_spbevt(15).number) = 0;
            reg(k12g_regs::zept_spbact(8).number) = 0;
            rec &= ~0xFF00u;
            break;
        case ZCTRL_TGACT_WATCHPOINT:
            reg(k12g_regs::zept_spbevt(15).number) = 0xFFAFFFFFu;
            reg(k12g_regs::zept_spbact(8).number) = 0xCF00u;
            rec &= ~0xFF00u;
            break;
        case ZCTRL_TGACT_TRACE_REC:
            reg(k12g_regs::zept_spbevt(15).number) = 0xFFAFFFFFu;
            reg(k12g_regs::zept_spbact(8).number) = 0xCF00u;
            // Only bits 8..15 change: 0x12345678 becomes 0x1234CF78.
            rec = (rec & ~0xFF00u) | 0xCF00u;
            break;
        default: break;
    }
}

// ----- debug-system suspend trigger --------------------------------------------------------------

void CZeptConfigRegsK12g::get_krab_suspend_trigger(uint32_t* tgact) {
    const uint32_t evt = reg(k12g_regs::zept_mcxevt(15).number);
    const uint32_t act = reg(k12g_regs::zept_mcxact(8).number);
    // Here the record byte is bits 16..23 of MCXACT29, and unlike the reset trigger, disabled also
    // needs this byte to be zero.
    const uint32_t byte = (reg(k12g_regs::zept_mcxact(29).number) >> 16) & 0xFFu;
    uint32_t a = ZCTRL_TGACT_COMPLEX;
    if (evt == 0 && act == 0 && byte == 0) {
        a = ZCTRL_TGACT_DISABLED;
    } else if (evt == 0xFFFFFFFEu && act == 0x4F0000u) {
        if (byte == 0) a = ZCTRL_TGACT_WATCHPOINT;
        if (byte == 0x4F) a = ZCTRL_TGACT_TRACE_REC;
    }
    *tgact = a;
    if (a == ZCTRL_TGACT_COMPLEX) return;  // the record keeps what it described
    // Descriptor 4 gets a name but no text, and unlike the reset trigger it has no SPB copy.
    TriggerInfo* info = get_trigger_info(opoint_module, 4);
    std::memset(info, 0, sizeof *info);
    info->index = 4;
    info->opoint = opoint_module;
    info->name = "Trig KRAB Suspend";
    if (a == ZCTRL_TGACT_TRACE_REC) info->rec_trigger = 1;
}

void CZeptConfigRegsK12g::set_krab_suspend_trigger(uint32_t tgact) {
    // Mirrors set_reset_trigger on the MCX registers; the bits of MCXACT29 outside 16..23 survive
    // every case.
    if (!begin_set()) return;
    uint32_t& rec = reg(k12g_regs::zept_mcxact(29).number);
    switch (tgact) {
        case ZCTRL_TGACT_DISABLED:
            reg(k12g_regs::zept_mcxevt(15).number) = 0;
            reg(k12g_regs::zept_mcxact(8).number) = 0;
            rec &= ~0xFF0000u;
            break;
        case ZCTRL_TGACT_WATCHPOINT:
            reg(k12g_regs::zept_mcxevt(15).number) = 0xFFFFFFFEu;
            reg(k12g_regs::zept_mcxact(8).number) = 0x4F0000u;
            rec &= ~0xFF0000u;
            break;
        case ZCTRL_TGACT_TRACE_REC:
            reg(k12g_regs::zept_mcxevt(15).number) = 0xFFFFFFFEu;
            reg(k12g_regs::zept_mcxact(8).number) = 0x4F0000u;
            rec = (rec & ~0xFF0000u) | 0x4F0000u;
            break;
        default: break;
    }
}

}  // namespace zept
