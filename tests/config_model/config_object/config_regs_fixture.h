// A small concrete configuration class for the tests of the configuration-object core.
//
// TestConfigRegs models a toy trace module of 16 registers at the device's module base: register
// 0 "TST_CLC" (default 3), 1 "TST_ID" (default 0xED06), 2 "TST_MUX" (one byte per CPU block: the
// observed point), 3 "TST_OCS", the rest plain settings "TST_R4" .. "TST_R15" (default 0). Its
// lists follow the shape of the real classes: the configuration list writes TST_OCS first, then
// TST_MUX with a fixed bit ORed in (so the first round trip through a record changes it and later
// ones do not), then every register away from its default, then the trigger-source registers while
// a CPU block observes the trigger bus. Everything else is the least that the contracts allow.
#pragma once

#include <cstring>
#include <set>

#include "config_model/config_factory.h"
#include "config_model/config_object/config_ops.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/trigger_sources/ts16_regs.h"

namespace zept::test {

class TestConfigRegs : public CZeptConfigRegs {
public:
    static constexpr uint32_t reg_count = 16;
    static constexpr uint32_t regnum_clc = 0, regnum_id = 1, regnum_mux = 2, regnum_ocs = 3;
    static constexpr uint32_t mux_fixed_bit = 0x80000000u;
    static constexpr uint32_t ocs_value = 0x12000000u;
    static inline const uint32_t reg_defaults[reg_count] = {3, 0xED06};

    // Objects alive, and how many were destroyed, to check that an object is freed through its
    // base and when.
    static inline std::set<const CZeptConfigRegs*> alive;
    static inline int destroyed = 0;

    TestConfigRegs() : CZeptConfigRegs(reg_count) {
        alive.insert(this);
        read_only_ = 1;
    }
    ~TestConfigRegs() override {
        alive.erase(this);
        ++destroyed;
    }

    static std::unique_ptr<CZeptConfigRegs> create() { return make_config_regs<TestConfigRegs>(); }
    std::unique_ptr<CZeptConfigRegs> clone() const override {
        return std::unique_ptr<CZeptConfigRegs>(new TestConfigRegs(*this));
    }
    // Every member copied; the copy counts as alive too.
    TestConfigRegs(const TestConfigRegs& other)
        : CZeptConfigRegs(other),
          ts16(other.ts16),
          time_mode(other.time_mode),
          refreshes(other.refreshes),
          info_(other.info_) {
        alive.insert(this);
    }

    // Window of the module's registers.
    uint32_t base() const { return descriptor_->zept_base; }
    uint32_t reg(uint32_t n) const { return regs_[n]; }

    Ts16Regs ts16;
    uint32_t time_mode = 0;

    void init_device(uint32_t device_type) override {
        read_only_ = 0;
        modified_ = 0;
        adopt_device(device_type, find_device_descriptor(device_type));
        reset_regs();
    }
    bool change_device(uint32_t device_type) override {
        if (!accepts_device(device_type, 0)) return false;
        adopt_device(device_type, find_device_descriptor(device_type));
        return true;
    }
    // Describes the device's mini module (as the mini-module class does).
    void init_mini(uint32_t device_type) {
        read_only_ = 0;
        modified_ = 0;
        mini_ = 1;
        adopt_device(device_type, find_mini_device_descriptor(device_type));
        reset_regs();
    }
    void clear_modified() { modified_ = 0; }
    int refreshes = 0;
    void refresh_from_registers() override { ++refreshes; }
    void get_recbuf(zctrl_recbuf_ctrl_st* out) override {
        std::memset(out, 0, sizeof *out);
        out->zctrl_recbuf = ZCTRL_RECBUF_COMPLEX;
        out->zctrl_tritra = ZCTRL_TRITRA_COMPLEX;
    }
    void set_recbuf(const zctrl_recbuf_ctrl_st*) override { begin_set(); }
    void get_trace_memory_window(uint32_t* start, uint32_t* size) override {
        *start = 0;
        *size = 0;
    }
    bool has_spb_opoint() override { return false; }
    uint32_t get_mcx_time() override { return time_mode; }
    void set_mcx_time(uint32_t time) override {
        if (begin_set()) time_mode = time;
    }
    bool setup_opoint(uint32_t opoint) override {
        if (find_opoint_block(opoint, nullptr) < 100) return true;
        const uint32_t free_block = find_opoint_block(0, nullptr);
        if (free_block >= 100) return false;
        set_cpu_block_opoint(free_block, opoint);
        return find_opoint_block(opoint, nullptr) < 100;
    }
    void get_cpu_block_opoint(uint32_t block, uint32_t* opoint) override {
        *opoint =
            block < num_cpu_blocks() && block < 4 ? (regs_[regnum_mux] >> (8 * block)) & 0xFF : 0;
    }
    void set_cpu_block_opoint(uint32_t block, uint32_t opoint) override {
        if (!begin_set() || block >= num_cpu_blocks() || block >= 4) return;
        regs_[regnum_mux] = (regs_[regnum_mux] & ~(0xFFu << (8 * block))) | (opoint & 0xFF)
                                                                                << (8 * block);
        if (opoint == 0) regs_[4 + block] = 0;
    }
    // Program observation: pobptm in register 4 + block.
    void get_cpu_block_ptu_ctrl(uint32_t block, zeptcl_ptu_ctrl_st* out) override {
        std::memset(out, 0, sizeof *out);
        if (block < num_cpu_blocks() && block < 4) out->pobptm = regs_[4 + block];
    }
    void set_cpu_block_ptu_ctrl(uint32_t block, const zeptcl_ptu_ctrl_st* in) override {
        if (begin_set() && block < num_cpu_blocks() && block < 4) regs_[4 + block] = in->pobptm;
    }
    // Status enable: bit b of register 8.
    uint32_t get_cpu_block_dcu(uint32_t block) override {
        return block < num_cpu_blocks() ? (regs_[8] >> block) & 1 : 0;
    }
    void set_cpu_block_dcu(uint32_t block, uint32_t dienc) override {
        if (!begin_set() || block >= num_cpu_blocks()) return;
        regs_[8] = (regs_[8] & ~(1u << block)) | (dienc & 1) << block;
    }
    // Data observation: obdtm in register 9 + block.
    void get_cpu_block_dtu_ctrl(uint32_t block, zeptcl_dtu_ctrl_st* out) override {
        init_dtu_ctrl(*out);
        if (block < num_cpu_blocks() && block < 4) out->tq.obdtm = regs_[9 + block];
    }
    void set_cpu_block_dtu_ctrl(uint32_t block, const zeptcl_dtu_ctrl_st* in) override {
        if (begin_set() && block < num_cpu_blocks() && block < 4) regs_[9 + block] = in->tq.obdtm;
    }
    void get_cpu_block_dtu_exclude_csa(uint32_t, zctrl_addr_range_st* out) override {
        std::memset(out, 0, sizeof *out);
    }
    void set_cpu_block_dtu_exclude_csa(uint32_t, const zctrl_addr_range_st*) override {}
    uint8_t get_cpu_block_cft(uint32_t, uint8_t* unconditional, uint16_t* high,
                              uint16_t* low) override {
        *unconditional = 0;
        *high = 0;
        *low = 0;
        return 0;
    }
    void get_otgb_ctrl(zctrl_otgb_ctrl_st* out) override { ts16.get_otgb_ctrl(*out); }
    void set_otgb_ctrl(const zctrl_otgb_ctrl_st* in) override {
        if (begin_set()) ts16.set_otgb_ctrl(*in);
    }
    void get_otgb_sources(uint8_t sources[3]) override { std::memcpy(sources, ts16.sources(), 3); }
    void get_config_list(uint32_t* addresses, uint32_t* values, const char** names, uint16_t* count,
                         uint32_t variant) override {
        RegisterList list(addresses, values, names, *count);
        list.add(base() + 4 * regnum_ocs, ocs_value, "TST_OCS");
        list.add(base() + 4 * regnum_mux, regs_[regnum_mux] | mux_fixed_bit, "TST_MUX");
        for (uint32_t n = 4; n < reg_count; ++n) {
            if (regs_[n] != reg_defaults[n]) list.add(base() + 4 * n, regs_[n], reg_names[n]);
        }
        if (find_opoint_block(opoint_otgb, nullptr) < 100) ts16.add_config_regs(list, variant);
        *count = static_cast<uint16_t>(list.count());
    }
    void get_cleanup_list(uint32_t* addresses, uint32_t* values, uint32_t* count) override {
        RegisterList list(addresses, values, nullptr, *count);
        for (uint32_t n = 2; n < reg_count; ++n) {
            if (regs_[n] != reg_defaults[n]) list.add(base() + 4 * n, reg_defaults[n]);
        }
        if (find_opoint_block(opoint_otgb, nullptr) < 100) ts16.add_cleanup_regs(list);
        *count = list.count();
    }
    void get_reset_trigger(uint32_t* tgact) override { *tgact = 0; }
    void set_reset_trigger(uint32_t) override { begin_set(); }
    void get_krab_suspend_trigger(uint32_t* tgact) override { *tgact = 0; }
    void set_krab_suspend_trigger(uint32_t) override { begin_set(); }
    bool get_reg(uint32_t address, uint32_t* value) override {
        uint32_t offset = address;
        if (address > 0xFFFF) {
            if (address < base() || address >= base() + 4 * reg_count)
                return ts16.get_reg(address, value);
            offset = address - base();
        }
        return offset % 4 == 0 && regs_.get(offset / 4, value);
    }
    bool set_reg(uint32_t address, uint32_t value) override {
        if (!begin_set()) return false;
        if (address >= base() && address < base() + 4 * reg_count) {
            return (address - base()) % 4 == 0 && regs_.set((address - base()) / 4, value);
        }
        return ts16.set_reg(address, value);
    }
    bool set_regs(const uint32_t* addresses, const uint32_t* values, uint16_t count,
                  uint16_t* accepted) override {
        return set_regs_one_by_one(addresses, values, count, accepted);
    }
    const char* get_reg_name(uint32_t address) override {
        if (address >= base() && address < base() + 4 * reg_count)
            return reg_names[(address - base()) / 4];
        const char* name = ts16.get_reg_name(address);
        return name != nullptr ? name : "ERROR";
    }
    uint32_t get_reg_default(uint32_t offset) override {
        return (offset & 0xFFFF) / 4 < reg_count ? reg_defaults[(offset & 0xFFFF) / 4] : 0;
    }
    void reset_regs() override {
        if (!begin_set()) return;
        regs_.load(reg_defaults);
        ts16.init(device_type_);
    }
    uint8_t get_opoint_param(uint32_t) override { return 0; }
    TriggerInfo* get_trigger_info(uint32_t opoint, uint32_t number) override {
        if (opoint == 0) return nullptr;
        if (number >= (opoint == opoint_module ? 16u : 8u)) return nullptr;
        info_.index = number;
        return &info_;
    }

private:
    static inline const char* const reg_names[reg_count] = {
        "TST_CLC", "TST_ID", "TST_MUX", "TST_OCS", "TST_R4",  "TST_R5",  "TST_R6",  "TST_R7",
        "TST_R8",  "TST_R9", "TST_R10", "TST_R11", "TST_R12", "TST_R13", "TST_R14", "TST_R15"};
    TriggerInfo info_{};
};

// Installs TestConfigRegs as the class of every family for the lifetime of the object, and
// restores the previous hooks afterwards.
class TestFamilies {
public:
    TestFamilies() {
        for (uint32_t f = 0; f < config_family_count; ++f) {
            saved_[f] =
                set_config_family_creator(static_cast<ConfigFamily>(f), &TestConfigRegs::create);
        }
    }
    ~TestFamilies() {
        for (uint32_t f = 0; f < config_family_count; ++f) {
            set_config_family_creator(static_cast<ConfigFamily>(f), saved_[f]);
        }
    }

private:
    ConfigCreateFn saved_[config_family_count];
};

}  // namespace zept::test
