// Mini-module class: the configuration list (the register writes that bring a configuration into
// a device, in the order the recorder performs them; also the contents of configuration records
// and files) and the clean-up list (the writes that take it out again).
#include "config_model/catalogue/trace_module_kind.h"
#include "config_model/config_object/cbs_oec.h"
#include "config_model/regmaps/regmap_mini.h"
#include "config_regs_mz.h"
#include "config_regs_mz_fields.h"

namespace zept {

namespace {

// Debug-system registers of generations 1 and 2.
constexpr uint32_t cbs_ocntrl = 0xF000047C;
constexpr uint32_t cbs_trmc = 0xF000043C;
constexpr uint32_t cbs_tlc = 0xF0000490;
constexpr uint32_t cbs_tl1st = 0xF0000494;
constexpr uint32_t cpu0_tr0evt = 0xF881F000;
constexpr uint32_t cpu0_dbgsr = 0xF881FD00;

constexpr uint32_t tram_size = mini_trace_ram_kb * 1024;
// Fill words written at the ends of the trace buffer before recording.
constexpr uint32_t tram_fill = 0xFFFFFFFF;

constexpr uint32_t first_listed = mz_regs::minizept_fifobot.number;

// Registers that the lists never take from the image: status, counter and identification
// registers.
bool is_settable(uint32_t number) {
    if (number <= 3 || number == 6 || number == 10 || number == 14 || number == 16) return false;
    if (number >= 77 && number <= 98 && (number - 77) % 3 == 0) return false;  // MCXCNT0..7
    return number != 99 && number != 100;
}

// MINIZEPT_MCXCCL0..7: counter control registers, each followed by its limit register.
bool is_counter_control(uint32_t number) {
    return number >= 75 && number <= 96 && (number - 75) % 3 == 0;
}

}  // namespace

std::unique_ptr<CZeptConfigRegs> CZeptConfigRegsMz::clone() const {
    return std::unique_ptr<CZeptConfigRegs>(new CZeptConfigRegsMz(*this));
}

std::unique_ptr<CZeptConfigRegsMz> CZeptConfigRegsMz::export_copy() const {
    std::unique_ptr<CZeptConfigRegsMz> copy(new CZeptConfigRegsMz(*this));
    copy->normalise_recbuf();
    return copy;
}

void CZeptConfigRegsMz::get_config_list(uint32_t* addresses, uint32_t* values, const char** names,
                                        uint16_t* count, uint32_t variant) {
    RegisterList list(addresses, values, names, *count);
    export_copy()->add_config_list(list, variant);
    *count = static_cast<uint16_t>(list.count());
}

void CZeptConfigRegsMz::get_cleanup_list(uint32_t* addresses, uint32_t* values, uint32_t* count) {
    RegisterList list(addresses, values, nullptr, *count);
    export_copy()->add_cleanup_list(list);
    *count = list.count();
}

void CZeptConfigRegsMz::add_config_list(RegisterList& list, uint32_t variant) {
    const uint32_t base = module_base_;
    auto add_module = [&](uint32_t number, uint32_t value) {
        list.add(base + mz_reg_offset(static_cast<uint16_t>(number)), value, mz_reg_names[number]);
    };

    const bool frills = variant != ZEPTL_CRSV_NO_FRILLS;
    const bool halt = variant == ZEPTL_CRSV_HAR;
    if (frills) {
        for (uint32_t k = 0; k < cbs_oec_enable_pattern_length; ++k) {
            list.add(cbs_oec_address, cbs_oec_enable_pattern[k], "CBS_OEC");
        }
        list.add(cbs_ocntrl, 0x300, "CBS_OCNTRL");
        list.add(cbs_trmc, recbuf_.zctrl_recbuf == ZCTRL_RECBUF_FIFO_IFSD ? 0x100100 : 0x100000,
                 "CBS_TRMC");
        if (halt) {
            list.add(cbs_tlc, 0x30, "CBS_TLC");
            list.add(cbs_tl1st, 1, "CBS_TL1ST");
            list.add(cpu0_tr0evt, 0, "CPU0_TR0EVT");
            list.add(cpu0_dbgsr, 4, "CPU0_DBGSR");
        }
        add_module(mz_regs::minizept_clc.number, 0);

        // Fill words at the buffer's ends. A read-only object keeps the buffer registers it was
        // loaded with, so they are written only while every word lies inside the TRAM and inside
        // the buffer; other values would send them to unrelated target memory.
        const uint32_t bot = regs_[mz_regs::minizept_fifobot.number];
        const uint32_t top = regs_[mz_regs::minizept_fifotop.number];
        if (bot <= top && top < tram_size && top - bot >= 31) {
            const uint32_t bottom = tram_address_ + bot;
            list.add(bottom, tram_fill, "TRAM @FIFOBOT");
            list.add(bottom + 4, tram_fill, "TRAM @FIFOBOT+4");
            list.add(bottom + 8, tram_fill, "TRAM @FIFOBOT+8");
            list.add(bottom + 12, tram_fill, "TRAM @FIFOBOT+12");
            list.add(bottom + 16, tram_fill, "TRAM @FIFOBOT+16");
            list.add(tram_address_ + top - 31, tram_fill, "TRAM @FIFOTOP-31");
        }

        add_module(mz_regs::minizept_ct.number, 0x8000);
        add_module(mz_regs::minizept_fifoctl.number, 0x8000);
        if (!is_v320()) {
            add_module(mz_regs::minizept_tcxwdbnd0.number, 0);
            add_module(mz_regs::minizept_tcxwdbnd1.number, 0);
        }
    }

    add_module(mz_regs::minizept_ocs.number, 0x12000000);
    if (is_v320()) {
        add_module(mz_regs::minizept_mux.number, regs_[mz_regs::minizept_mux.number] | 0x08080000);
    } else {
        add_module(mz_regs::minizept_mux_tc_rc.number,
                   regs_[mz_regs::minizept_mux_tc_rc.number] | 0x08008000);
        add_module(mz_regs::minizept_mux.number, regs_[mz_regs::minizept_mux.number] | 0x80);
    }

    for (uint32_t n = first_listed; n < mz_num_regs; ++n) {
        if (!is_settable(n)) continue;
        // FIFOTOP is always listed: it tells the recorder the buffer size.
        if (n == mz_regs::minizept_fifotop.number ||
            regs_[n] != mz_reg_default(static_cast<uint16_t>(n))) {
            add_module(n, regs_[n]);
        }
    }

    if (find_opoint_block(opoint_otgb, nullptr) < num_cpu_blocks()) {
        ts16_.add_config_regs(list, variant);
    }

    if (frills) {
        if (variant != ZEPTL_CRSV_NO_START) add_module(mz_regs::minizept_fifoctl.number, 0x4400);
        if (halt) list.add(cbs_tlc, 0, "CBS_TLC");
    }
}

void CZeptConfigRegsMz::add_cleanup_list(RegisterList& list) {
    const uint32_t base = module_base_;
    auto add_default = [&](uint32_t number) {
        const uint16_t n = static_cast<uint16_t>(number);
        list.add(base + mz_reg_offset(n), mz_reg_default(n));
    };

    list.add(base + mz_reg_offset(mz_regs::minizept_ocs.number), 0x10000000);
    for (uint32_t n = first_listed; n < mz_num_regs; ++n) {
        if (!is_settable(n) || regs_[n] == mz_reg_default(static_cast<uint16_t>(n))) continue;
        add_default(n);
        if (is_counter_control(n)) {
            // The counter's limit goes back with its control register.
            ++n;
            add_default(n);
        }
    }

    if (find_opoint_block(opoint_otgb, nullptr) < num_cpu_blocks()) {
        ts16_.add_cleanup_regs(list);
    }
}

}  // namespace zept
