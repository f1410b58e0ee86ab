// Helpers of the generation-3 class tests: the devices, an object initialised as the configurator
// does (init_device, reset_regs), register access by register name through the object's own
// operations, the configuration list as entries, and a register-name table with invented addresses
// for the trigger-source registers (the shipped device tables do not place them).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config_model/config_object/config_ops.h"
#include "config_model/k3g/config_regs_k3g.h"
#include "config_model/register_database/register_table_override.h"
#include "config_model/regmaps/regmap_k3g.h"
#include "tests/devices.h"

namespace zept::k3gtest {

using namespace zept_devices;

inline constexpr uint32_t module_window = 0xFA000000;  // module window of every generation-3 device
inline constexpr uint32_t debug_window = 0xFA180000;   // debug-system registers
inline constexpr uint32_t unset_marker = 0xFFDDDDFD;

inline std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// Register number of a name of the generation-3 map; fails the test for an unknown name.
inline uint16_t number_of(const std::string& name) {
    for (uint16_t n = 0; n < k3g_num_regs; ++n) {
        if (name == k3g_reg_names[n]) return n;
    }
    ADD_FAILURE() << "no register " << name;
    return 0;
}

inline uint32_t offset_of(const std::string& name) { return k3g_reg_offset(number_of(name)); }

// A writable object for the device, set up as the configurator and the factory do.
inline std::unique_ptr<CZeptConfigRegsK3g> make(uint32_t device) {
    auto object = std::make_unique<CZeptConfigRegsK3g>();
    object->init_device(device);
    object->reset_regs();
    return object;
}

// Value of a module register, read by offset through get_reg.
inline uint32_t reg(CZeptConfigRegs& object, const std::string& name) {
    uint32_t value = 0xDEADBEEF;
    EXPECT_TRUE(object.get_reg(offset_of(name), &value)) << name;
    return value;
}

// Writes a module register by bus address through set_reg.
inline void set(CZeptConfigRegs& object, const std::string& name, uint32_t value) {
    EXPECT_TRUE(object.set_reg(module_window + offset_of(name), value)) << name;
}

// Name of a trace-core register of a CPU observation block, e.g. core_name(4, "ACT19") on a
// six-block device is "ZEPT2P_TCXACT19". `cores` names the trace core of each block.
inline std::string core_name(const char* core, const char* stem) {
    return std::string(core) + stem;
}
inline const char* const six_block_cores[6] = {"ZEPT4P_TCX", "ZEPT4P_TCY", "ZEPT4P_TCZ",
                                               "ZEPT4P_TCW", "ZEPT2P_TCX", "ZEPT2P_TCW"};
inline const char* const two_block_cores[2] = {"ZEPT2P_TCX", "ZEPT2P_TCW"};

// One entry of a register list.
struct Entry {
    uint32_t address;
    uint32_t value;
    std::string name;
};

inline std::vector<Entry> config_list(CZeptConfigRegs& object, uint32_t variant) {
    std::vector<uint32_t> addresses(1500), values(1500);
    std::vector<const char*> names(1500, nullptr);
    uint16_t count = 1500;
    object.get_config_list(addresses.data(), values.data(), names.data(), &count, variant);
    std::vector<Entry> list;
    for (uint16_t i = 0; i < count; ++i) {
        list.push_back({addresses[i], values[i], names[i] != nullptr ? names[i] : ""});
    }
    return list;
}

inline std::vector<Entry> cleanup_list(CZeptConfigRegs& object) {
    std::vector<uint32_t> addresses(1500), values(1500);
    uint32_t count = 1500;
    object.get_cleanup_list(addresses.data(), values.data(), &count);
    std::vector<Entry> list;
    for (uint32_t i = 0; i < count; ++i) list.push_back({addresses[i], values[i], ""});
    return list;
}

// Index of the first entry with that name, or -1.
inline int find(const std::vector<Entry>& list, const std::string& name) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

inline int count_named(const std::vector<Entry>& list, const std::string& name) {
    int n = 0;
    for (const Entry& e : list) n += e.name == name ? 1 : 0;
    return n;
}

// Register names of the trigger-source registers with invented addresses, installed for the
// devices the list tests use.
inline std::vector<RegisterEntry> trigger_source_table() {
    std::vector<RegisterEntry> t;
    for (uint32_t i = 0; i < Ts16RegsK3g::set_size; ++i) {
        t.push_back({0xF8000000 + 0x100 * i, Ts16RegsK3g::name_of(i)});
    }
    return t;
}

inline const zeptcl_dtu_ctrl_st fresh_dtu() {
    zeptcl_dtu_ctrl_st d;
    init_dtu_ctrl(d);
    return d;
}

// Field-by-field comparison of data-observation records (the padding of a record copied by value
// is not defined, so whole records are not compared byte by byte).
inline void expect_same_range(const zctrl_addr_range_st& a, const zctrl_addr_range_st& b,
                              const char* what) {
    EXPECT_EQ(a.ctrl, b.ctrl) << what;
    EXPECT_EQ(a.start, b.start) << what;
    EXPECT_EQ(a.end, b.end) << what;
}

inline void expect_same_trig(const zeptcl_dtu_ctrl_trig_st& a, const zeptcl_dtu_ctrl_trig_st& b) {
    EXPECT_EQ(a.statecdtn, b.statecdtn);
    EXPECT_EQ(a.ip_trig_condition, b.ip_trig_condition);
    EXPECT_EQ(a.tgact, b.tgact);
    expect_same_range(a.ar, b.ar, "trig.ar");
    EXPECT_EQ(a.dr.ctrl, b.dr.ctrl);
    EXPECT_EQ(a.dr.decimal, b.dr.decimal);
    EXPECT_EQ(a.dr.sign_bit, b.dr.sign_bit);
    EXPECT_EQ(a.dr.start, b.dr.start);
    EXPECT_EQ(a.dr.end, b.dr.end);
    EXPECT_EQ(a.dr.mask, b.dr.mask);
    EXPECT_EQ(a.acctp, b.acctp);
}

inline void expect_same_dtu(const zeptcl_dtu_ctrl_st& a, const zeptcl_dtu_ctrl_st& b) {
    EXPECT_EQ(a.tq.statecdtn, b.tq.statecdtn);
    EXPECT_EQ(a.tq.obdtm, b.tq.obdtm);
    EXPECT_EQ(a.tq.dtubmq, b.tq.dtubmq);
    EXPECT_EQ(a.tq.busma, b.tq.busma);
    EXPECT_EQ(a.tq.busma_sub, b.tq.busma_sub);
    EXPECT_EQ(a.tq.busma_qual1, b.tq.busma_qual1);
    EXPECT_EQ(a.tq.busma_qual2, b.tq.busma_qual2);
    EXPECT_EQ(a.tq.rqdop, b.tq.rqdop);
    expect_same_range(a.tq.ar_data[0], b.tq.ar_data[0], "ar_data[0]");
    expect_same_range(a.tq.ar_data[1], b.tq.ar_data[1], "ar_data[1]");
    expect_same_trig(a.trig, b.trig);
}

}  // namespace zept::k3gtest
