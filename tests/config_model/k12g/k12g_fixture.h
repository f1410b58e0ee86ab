// Helpers of the tests of the full-module configuration classes of generations 1 and 2: an object
// set up for a device, and register access by register name through the object's own operations.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/config_object/config_ops.h"
#include "config_model/k12g/config_regs_k12g.h"
#include "config_model/regmaps/regmap_k12g_full.h"
#include "tests/devices.h"

namespace zept::test {

using namespace zept_devices;

inline constexpr uint32_t k1g_base = 0xF90E8000u;
inline constexpr uint32_t k2g_base = 0xFA010000u;

// Register number of a register name of the 863-register map; fails the test when unknown.
inline uint16_t reg_number(const char* name) {
    for (uint16_t n = 0; n < k12g_num_regs; ++n) {
        if (std::strcmp(k12g_reg_names[n], name) == 0) return n;
    }
    ADD_FAILURE() << "no register " << name;
    return 0;
}

inline uint32_t reg_offset(const char* name) { return k12g_reg_offset(reg_number(name)); }

// Creates an object of the generation's class set up for the device.
inline std::unique_ptr<CZeptConfigRegsK12g> make_regs(uint32_t device) {
    const bool gen2 = find_device_descriptor(device)->zept_version == 0x410;
    std::unique_ptr<CZeptConfigRegsK12g> regs;
    if (gen2) {
        regs = std::make_unique<CZeptConfigRegsK2g>();
    } else {
        regs = std::make_unique<CZeptConfigRegsK1g>();
    }
    regs->init_device(device);
    return regs;
}

inline uint32_t base_of(const CZeptConfigRegsK12g& regs) {
    return regs.generation() == 2 ? k2g_base : k1g_base;
}

// Reads a register by name (offset form of get_reg).
inline uint32_t get(CZeptConfigRegsK12g& regs, const char* name) {
    uint32_t value = 0xDEADBEEF;
    EXPECT_TRUE(regs.get_reg(reg_offset(name), &value)) << name;
    return value;
}

// Writes a register by name (bus-address form of set_reg).
inline void put(CZeptConfigRegsK12g& regs, const char* name, uint32_t value) {
    EXPECT_TRUE(regs.set_reg(base_of(regs) + reg_offset(name), value)) << name;
}

// The name of a CPU block's register: block 0 TCX, 1 TCY, 2 TCZ, then the stem.
inline std::string block_reg(uint32_t block, const char* stem) {
    static const char* const letters[] = {"X", "Y", "Z"};
    return std::string("ZEPT_TC") + letters[block] + stem;
}

inline zeptcl_dtu_ctrl_st initial_dtu() {
    zeptcl_dtu_ctrl_st rec;
    init_dtu_ctrl(rec);
    return rec;
}

inline zctrl_addr_range_st range(uint32_t ctrl, uint32_t start, uint32_t end) {
    zctrl_addr_range_st r{};
    r.ctrl = ctrl;
    r.start = start;
    r.end = end;
    return r;
}

}  // namespace zept::test
