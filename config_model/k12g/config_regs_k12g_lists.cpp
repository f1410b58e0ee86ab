// Configuration and clean-up lists of the full trace module of generations 1 and 2.
//
// The configuration list enables the debug system, clocks and initialises the trace memory (EMEM),
// claims the trace module, writes every module register that differs from its default, adds the
// trigger-source registers while the trigger bus is observed, and finally starts the module. The
// clean-up list returns every register the configuration changed to its default. Both are built
// from a copy of the object with its recording buffer normalised, which the list makes and throws
// away: what the configuration list writes is what the clean-up list takes back, and the object
// stays as it was.
#include <memory>

#include "config_model/config_object/cbs_oec.h"
#include "config_model/regmaps/regmap_k12g_full.h"
#include "config_regs_k12g.h"
#include "config_regs_k12g_regs.h"

namespace zept {

using namespace k12g;

namespace {

// Debug-system registers outside the trace module.
constexpr uint32_t cbs_ocntrl = 0xF000047Cu;
constexpr uint32_t cbs_trmc = 0xF000043Cu;
constexpr uint32_t cbs_tlc = 0xF0000490u;
constexpr uint32_t cbs_tl1st = 0xF0000494u;
constexpr uint32_t cpu0_tr0evt = 0xF881F000u;
constexpr uint32_t cpu0_dbgsr = 0xF881FD00u;

// EMEM control registers, relative to the EMEM base.
constexpr uint32_t emem_clc = 0;
constexpr uint32_t emem_tileconfig = 32;
constexpr uint32_t emem_tilect = 40;
constexpr uint32_t emem_sbrctr = 52;
constexpr uint32_t emem_tileconfigxm = 64;

constexpr uint32_t first_listed = 9;  // first register number the loop visits
constexpr uint32_t mem_xtm = 2;

}  // namespace

bool CZeptConfigRegsK12g::never_taken(uint16_t n) const {
    // Status, counter and identification registers.
    switch (n) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 5:
        case 6:
        case 8:
        case k12g_regs::zept_fifoctl.number:
        case k12g_regs::zept_tsurefcnt.number:
        case k12g_regs::zept_tsuemucnt.number:
        case 222:
        case 223:
        case 224:
        case 226:
        case 227:
        case 357:
        case 358:
        case 359:
        case 361:
        case 362:
        case k12g_regs::zept_spbdcsts.number:
        case 560:
        case 561:
        case 562:
        case 575:
        case 576: return true;
        default: break;
    }
    if (n >= k12g_regs::zept_mcxcnt(0).number &&
        n <= k12g_regs::zept_mcxcnt(k12g_regs::zept_mcxccl_count - 1).number &&
        (n - k12g_regs::zept_mcxcnt(0).number) % 3 == 0)
        return true;
    if (gen2()) {
        switch (n) {
            case k12g_regs::zept_fifoovrcnt.number:
            case k12g_regs::zept_fifontnnow.number:
            case 296:
            case 431:
            case 728:
            case 729:
            case 730:
            case 732:
            case 733:
            case 802: return true;
            default: break;
        }
    }
    return false;
}

void CZeptConfigRegsK12g::add_emem_list(RegisterList& list, uint32_t variant) {
    const uint32_t e = emem_base_;
    if (!gen2()) {
        list.add(e + emem_clc, 0x100, "EMEM_CLC");
    } else if (variant != ZEPTL_CRSV_DAPEK2G) {
        list.add(cbs_ocntrl, 0xC0, "CBS_OCNTRL");
        list.add(e + emem_clc, 0x100, "EMEM_CLC");
        list.add(cbs_ocntrl, 0x40, "CBS_OCNTRL");
    }
    list.add(e + emem_sbrctr, 2, "EMEM_SBRCTR");
    list.add(e + emem_sbrctr, 6, "EMEM_SBRCTR");
    list.add(e + emem_sbrctr, 14, "EMEM_SBRCTR");

    uint32_t bottom = trace_mem_base_ + reg(k12g_regs::zept_fifobot.number);
    uint32_t top = trace_mem_base_ + reg(k12g_regs::zept_fifotop.number);
    const bool xtm = recbuf_.trace_memory == mem_xtm;
    if (xtm) {
        bottom += xtm_target_offset();
        top += xtm_target_offset();
        if (!gen2()) {
            list.add(e + emem_tileconfigxm, 0xF0001, "EMEM_TILECONFIGXM");
            list.add(e + emem_tileconfigxm, 0xA0001, "EMEM_TILECONFIGXM");
        }
        list.add(e + emem_tilect, 0x30000, "EMEM_TILECT");
    } else {
        uint32_t tiles = 0;
        uint32_t pairs = 0;
        get_memory_tiles(&tiles, &pairs);
        // Odd bits of the pair mask kept, even bits set, then inverted.
        list.add(e + emem_tileconfig, pairs | 0x55555555u, "EMEM_TILECONFIG");
        list.add(e + emem_tileconfig, pairs ^ 0x55555555u, "EMEM_TILECONFIG");
        list.add(e + emem_tilect, tiles, "EMEM_TILECT");
        if (!gen2() && !xtm_absent()) {
            list.add(e + emem_tileconfigxm, 0xF0001, "EMEM_TILECONFIGXM");
        }
    }
    // Mark the buffer's first words and its last 32 bytes so that a read-out can tell them apart.
    list.add(bottom, 0xFFFFFFFFu, "EMEM @FIFOBOT");
    list.add(bottom + 4, 0xFFFFFFFFu, "EMEM @FIFOBOT+4");
    list.add(bottom + 8, 0xFFFFFFFFu, "EMEM @FIFOBOT+8");
    list.add(bottom + 12, 0xFFFFFFFFu, "EMEM @FIFOBOT+12");
    list.add(bottom + 16, 0xFFFFFFFFu, "EMEM @FIFOBOT+16");
    list.add(top - 31, 0xFFFFFFFFu, "EMEM @FIFOTOP-31");
    list.add(e + emem_tilect, xtm ? 0u : 0x30000u, "EMEM_TILECT");
}

std::unique_ptr<CZeptConfigRegs> CZeptConfigRegsK1g::clone() const {
    return std::unique_ptr<CZeptConfigRegs>(new CZeptConfigRegsK1g(*this));
}

std::unique_ptr<CZeptConfigRegs> CZeptConfigRegsK2g::clone() const {
    return std::unique_ptr<CZeptConfigRegs>(new CZeptConfigRegsK2g(*this));
}

std::unique_ptr<CZeptConfigRegsK12g> CZeptConfigRegsK12g::export_copy() const {
    // clone() makes an object of this object's class, one of the two generations of this one.
    std::unique_ptr<CZeptConfigRegsK12g> copy(static_cast<CZeptConfigRegsK12g*>(clone().release()));
    copy->normalise_recbuf();
    return copy;
}

void CZeptConfigRegsK12g::get_config_list(uint32_t* addresses, uint32_t* values, const char** names,
                                          uint16_t* count, uint32_t variant) {
    RegisterList list(addresses, values, names, *count);
    export_copy()->add_config_list(list, variant);
    *count = static_cast<uint16_t>(list.count());
}

void CZeptConfigRegsK12g::get_cleanup_list(uint32_t* addresses, uint32_t* values, uint32_t* count) {
    RegisterList list(addresses, values, nullptr, *count);
    export_copy()->add_cleanup_list(list);
    *count = list.count();
}

void CZeptConfigRegsK12g::add_config_list(RegisterList& list, uint32_t variant) {
    const bool no_frills = variant == ZEPTL_CRSV_NO_FRILLS;
    const bool debug_system = !no_frills && !(gen2() && variant == ZEPTL_CRSV_DAPEK2G);
    if (debug_system) {
        for (uint32_t i = 0; i < cbs_oec_enable_pattern_length; ++i) {
            list.add(cbs_oec_address, cbs_oec_enable_pattern[i], "CBS_OEC");
        }
        list.add(cbs_ocntrl, 0x300, "CBS_OCNTRL");
        list.add(cbs_trmc, recbuf_.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFSD ? 0x100100u : 0x100000u,
                 "CBS_TRMC");
        if (variant == ZEPTL_CRSV_HAR) {
            list.add(cbs_tlc, 0x30, "CBS_TLC");
            list.add(cbs_tl1st, 1, "CBS_TL1ST");
            list.add(cpu0_tr0evt, 0, "CPU0_TR0EVT");
            list.add(cpu0_dbgsr, 4, "CPU0_DBGSR");
        }
    }

    auto module_reg = [this, &list](uint16_t n, uint32_t value) {
        list.add(module_start_ + k12g_reg_offset(n), value, k12g_reg_names[n]);
    };
    if (!no_frills) {
        add_emem_list(list, variant);
        module_reg(k12g_regs::zept_clc.number, 0);
        module_reg(k12g_regs::zept_sessidl.number, zept_claim_id_low);
        module_reg(k12g_regs::zept_sessidh.number, zept_claim_id_high);
        module_reg(k12g_regs::zept_sessidl.number, zept_claim_id_low);
        module_reg(k12g_regs::zept_sessidh.number, zept_claim_id_high);
        module_reg(k12g_regs::zept_ct.number, 0x8000);
        module_reg(k12g_regs::zept_fifoctl.number, 0x8000);
    }
    module_reg(k12g_regs::zept_ocs.number, 0x12000000u);
    if (!gen2()) {
        // Also listed at its default (0, written directly) while bus block 1 is claimed: a reader
        // of a list without it takes a fresh configuration's multiplexer, whose unused bus block 1
        // its first read claims, where this configuration holds that block taken (code 0 of a
        // claimed block observes SRI.CPU0): a saved file would load to another configuration.
        if (!is_default_reg(k12g_regs::zept_mux.number) || bus1_claimed_ != 0)
            module_reg(k12g_regs::zept_mux.number, reg(k12g_regs::zept_mux.number) | 0x08888080u);
    } else {
        module_reg(k12g_regs::zept_mux_tc_rc.number,
                   reg(k12g_regs::zept_mux_tc_rc.number) | 0x08008000u);
        module_reg(k12g_regs::zept_mux.number, reg(k12g_regs::zept_mux.number) | 0xC0808080u);
    }
    // FIFOTOP and MCXEVT0 are always listed: FIFOTOP tells the reader the buffer size, and
    // MCXEVT0 at its default (0) differs from what a reset of the registers leaves there (the
    // not-set marker), which a reader of a list without it would take.
    for (uint16_t n = first_listed; n < k12g_num_regs; ++n) {
        if (!reg_exists(n) || never_taken(n)) continue;
        if (n == k12g_regs::zept_fifotop.number || n == k12g_regs::zept_mcxevt(0).number ||
            !is_default_reg(n))
            module_reg(n, reg(n));
    }
    if (find_opoint_block(ZCTRL_OPOINT_OTGB, nullptr) < 100) ts16_.add_config_regs(list, variant);
    if (!no_frills) {
        if (variant != ZEPTL_CRSV_NO_START) module_reg(k12g_regs::zept_fifoctl.number, 0x4400);
        if (variant == ZEPTL_CRSV_HAR) list.add(cbs_tlc, 0, "CBS_TLC");
    }
}

void CZeptConfigRegsK12g::add_cleanup_list(RegisterList& list) {
    list.add(module_start_ + k12g_reg_offset(k12g_regs::zept_ocs.number), 0x10000000u);
    for (uint16_t n = first_listed; n < k12g_num_regs; ++n) {
        if (!reg_exists(n) || never_taken(n) || is_default_reg(n)) continue;
        list.add(module_start_ + k12g_reg_offset(n), k12g_reg_default(n));
        const bool counter_control =
            n >= k12g_regs::zept_mcxccl(0).number &&
            n <= k12g_regs::zept_mcxccl(k12g_regs::zept_mcxccl_count - 1).number &&
            (n - k12g_regs::zept_mcxccl(0).number) % 3 == 0;
        if (counter_control) {
            // The counter's limit goes back with its control, and is not visited again.
            ++n;
            list.add(module_start_ + k12g_reg_offset(n), k12g_reg_default(n));
        }
    }
    if (find_opoint_block(ZCTRL_OPOINT_OTGB, nullptr) < 100) ts16_.add_cleanup_regs(list);
}

}  // namespace zept
