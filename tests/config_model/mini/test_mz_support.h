// Helpers of the mini-module class tests: the devices of both module versions with their windows,
// an object initialised for a device, register access by register name through the object's own
// operations, and a register-name table with (invented) addresses for the trigger-source registers,
// which the shipped device tables do not place.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "config_model/config_object/config_ops.h"
#include "config_model/mini/config_regs_mz.h"
#include "config_model/register_database/register_table_override.h"
#include "config_model/regmaps/regmap_mini.h"
#include "tests/devices.h"

namespace zept::mztest {

using namespace zept_devices;

// Windows of the two generations.
inline constexpr uint32_t gen1_base = 0xF9100000;
inline constexpr uint32_t gen1_tram = 0xB0100000;
inline constexpr uint32_t gen2_base = 0xFB718000;
inline constexpr uint32_t gen2_tram = 0xB8000000;

// One device of each module version, for tests that run on both.
struct Device {
    const char* label;
    uint32_t id;
    uint32_t version;
    uint32_t base;
    uint32_t tram;
};
inline constexpr Device qv1fx_device{"QV1Fx", qv1fx_id, 0x320, gen1_base, gen1_tram};
inline constexpr Device qv2ex_device{"QV2Ex", qv2ex_id, 0x420, gen2_base, gen2_tram};
inline const Device both_versions[] = {qv1fx_device, qv2ex_device};

inline std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// Register number of a name of the mini module's map; fails the test for an unknown name.
inline uint16_t number_of(const char* name) {
    for (uint16_t n = 0; n < mz_num_regs; ++n) {
        if (std::strcmp(mz_reg_names[n], name) == 0) return n;
    }
    ADD_FAILURE() << "no register " << name;
    return 0;
}

inline uint32_t offset_of(const char* name) { return mz_reg_offset(number_of(name)); }

// A writable object of the device (init_device done).
inline std::unique_ptr<CZeptConfigRegsMz> make(uint32_t device) {
    auto object = std::make_unique<CZeptConfigRegsMz>();
    object->init_device(device);
    return object;
}

// Value of a module register, read by offset through get_reg.
inline uint32_t reg(CZeptConfigRegs& object, const char* name) {
    uint32_t value = 0xDEADBEEF;
    EXPECT_TRUE(object.get_reg(offset_of(name), &value)) << name;
    return value;
}

// Writes a module register by bus address through set_reg.
inline void set(CZeptConfigRegs& object, uint32_t base, const char* name, uint32_t value) {
    EXPECT_TRUE(object.set_reg(base + offset_of(name), value)) << name;
}

// Field k of an event register value (bits 2k and 2k+1).
inline uint32_t field(uint32_t word, uint32_t k) { return (word >> (2 * k)) & 3; }

// Register table for the generation-2 mini devices that places the trigger-source registers and
// the clock registers of their blocks. Sorted by address.
// clang-format off
inline const RegisterEntry mz_trigger_source_table[] = {
    {0xF0000478, "CBS_OEC"},     {0xF0001000, "DMA_CLC"},   {0xF0001100, "DMA_OTSS"},
    {0xF0002000, "INT_CLC"},     {0xF0002100, "INT_OMISP"}, {0xF0002104, "INT_OMISN"},
    {0xF0002108, "INT_OSSIC"},   {0xF000210C, "INT_OIXTS"}, {0xF0002110, "INT_OIXMS"},
    {0xF0002114, "INT_OIXS0"},   {0xF0002118, "INT_OIXS1"}, {0xF000211C, "INT_OIT"},
    {0xF0003000, "SMU_CLC"},     {0xF0003100, "SMU_OCS"},   {0xF0020000, "EVADC_CLC"},
    {0xF0020028, "EVADC_OCS"},   {0xF0040000, "PMS_CLC"},   {0xF0040100, "PMS_OTSS"},
    {0xF0040104, "PMS_OTSC0"},   {0xF0040108, "PMS_OTSC1"},
};
// clang-format on
inline constexpr uint32_t dma_otss = 0xF0001100;
inline constexpr uint32_t int_omisp = 0xF0002100;
inline constexpr uint32_t int_omisn = 0xF0002104;
inline constexpr uint32_t smu_ocs = 0xF0003100;
inline constexpr uint32_t evadc_ocs = 0xF0020028;

// Installs the table for the generation-2 devices of the tests; call before the object is built.
inline void install_trigger_source_table() {
    for (uint32_t id : {qv2ex_id, qv2dx_id, qv2gx_id}) {
        ASSERT_TRUE(install_register_table(id, mz_trigger_source_table,
                                           std::size(mz_trigger_source_table)));
    }
}

// Lanes of the trigger bus with one source on lane 0 and optionally one on lane 1.
inline zctrl_otgb_ctrl_st lanes(uint8_t src0, uint16_t ts0, uint8_t src1 = 0, uint16_t ts1 = 0) {
    zctrl_otgb_ctrl_st l;
    std::memset(&l, 0, sizeof l);
    l.otgb16[0].src = src0;
    l.otgb16[0].ts16 = ts0;
    l.otgb16[1].src = src1;
    l.otgb16[1].ts16 = ts1;
    return l;
}

inline zeptcl_ptu_ctrl_st ptu_record(uint32_t pobptm) {
    zeptcl_ptu_ctrl_st p;
    std::memset(&p, 0, sizeof p);
    p.pobptm = pobptm;
    return p;
}

inline zeptcl_dtu_ctrl_st dtu_record() {
    zeptcl_dtu_ctrl_st d;
    init_dtu_ctrl(d);
    return d;
}

inline zctrl_addr_range_st range(uint32_t ctrl, uint32_t start, uint32_t end) {
    zctrl_addr_range_st r{};
    r.ctrl = ctrl;
    r.start = start;
    r.end = end;
    return r;
}

}  // namespace zept::mztest
