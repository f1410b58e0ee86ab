// Single registers through zeptcl_get_reg and zeptcl_set_reg over every device the catalogue
// knows: a register of a module or block the device's trace module lacks does not exist for
// either; the cores' trace registers of generation 3 read as they were written and go out; the
// entries that the configuration lists write besides registers are taken by the setter (so that a
// record or file applies) and kept by neither.
#include <set>

#include "config_model/catalogue/device_catalogue.h"
#include "tests/catalogue_ids.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "config_model/regmaps/regmap_k12g_full.h"
#include "config_model/regmaps/regmap_k3g.h"
#include "config_model/regmaps/regmap_mini.h"
#include "configurator_library.h"

namespace {

using namespace zept_test;

constexpr const char* text_no_register = "Register does not exist";
constexpr uint32_t sentinel = 0xA5A5A5A5;

// Every id of the catalogue's keys and step rows that zeptcl_init takes.
std::vector<uint32_t> catalogue_ids() {
    std::vector<uint32_t> taken;
    for (uint32_t id : zept_test::catalogue_key_ids(true)) {
        if (lib().init(id) == ZEPTL_RET_SUCCESS) taken.push_back(id);
    }
    return taken;
}

// The trace module that the configurator serves for an id: its kind and its catalogue record.
struct Module {
    zept::TraceModuleKind kind;
    const zept::DeviceDescriptor* record;
};

Module module_of(uint32_t id) {
    const zept::TraceModuleKind main = zept::trace_module_kind(id, 0);
    if (main == zept::TraceModuleKind::k1g_full || main == zept::TraceModuleKind::k2g_full ||
        main == zept::TraceModuleKind::k3g || main == zept::TraceModuleKind::k3g_a_step)
        return {main, zept::find_device_descriptor(id)};
    return {zept::trace_module_kind(id, 1), zept::find_mini_device_descriptor(id)};
}

bool is_k3g(zept::TraceModuleKind kind) {
    return kind == zept::TraceModuleKind::k3g || kind == zept::TraceModuleKind::k3g_a_step;
}

// One register of the module's map: its offset and whether the device's module has it.
struct MapRegister {
    uint32_t offset;
    bool present;
    const char* name;
};

// The registers of the module's map, each marked as the map's flags say for the device: the
// generation-1 module and the reduced generation-2 module lack some; on generation 3 a device with
// two CPU observation blocks has no ZEPT4P module, one with four no ZEPT2P.
std::vector<MapRegister> map_registers(uint32_t id, const Module& m) {
    std::vector<MapRegister> regs;
    switch (m.kind) {
        case zept::TraceModuleKind::k1g_full:
        case zept::TraceModuleKind::k2g_full: {
            const zept::DeviceTraceMemory* memory = zept::device_trace_memory(m.record);
            const bool reduced = memory != nullptr && memory->reduced != 0;
            for (uint16_t n = 0; n < zept::k12g_num_regs; ++n) {
                const uint32_t flags = zept::k12g_reg_map[n].flags;
                const bool absent =
                    m.kind == zept::TraceModuleKind::k1g_full
                        ? (flags & zept::k12g_flag_absent_k1g) != 0
                        : reduced && (flags & zept::k12g_flag_absent_k2g_reduced) != 0;
                regs.push_back({zept::k12g_reg_map[n].offset, !absent, zept::k12g_reg_names[n]});
            }
            break;
        }
        case zept::TraceModuleKind::k1g_mini:
        case zept::TraceModuleKind::k2g_mini:
            for (uint16_t n = 0; n < zept::mz_num_regs; ++n)
                regs.push_back({zept::mz_reg_map[n].offset, true, zept::mz_reg_names[n]});
            break;
        case zept::TraceModuleKind::k3g:
        case zept::TraceModuleKind::k3g_a_step: {
            const uint32_t blocks = m.record->num_cpu_blocks;
            for (uint16_t n = 0; n < zept::k3g_num_regs; ++n) {
                const uint32_t flags = zept::k3g_reg_map[n].flags;
                const bool absent =
                    ((flags & zept::k3g_flag_four_block_module) != 0 && blocks == 2) ||
                    ((flags & zept::k3g_flag_two_block_module) != 0 && blocks == 4);
                regs.push_back({zept::k3g_reg_map[n].offset, !absent, zept::k3g_reg_names[n]});
            }
            break;
        }
        case zept::TraceModuleKind::none: break;
    }
    (void)id;
    return regs;
}

std::string error_of() { return error_text(); }

// Every register of the map answers both calls alike: one the device's module has is read and
// written, by its target address (and read by its offset); one it lacks, which the configuration
// lists never write, does not exist for either, and the getter leaves the value alone.
TEST(RegisterAccess, ARegisterOfAModuleTheDeviceLacksDoesNotExist) {
    Configurator& cl = lib();
    size_t absent = 0;
    for (uint32_t id : catalogue_ids()) {
        const Module m = module_of(id);
        init_device(id);
        const uint32_t base = m.record->zept_base;
        for (const MapRegister& r : map_registers(id, m)) {
            SCOPED_TRACE(testing::Message() << std::hex << id << " " << r.name);
            uint32_t value = sentinel;
            uint32_t by_offset = sentinel;
            if (r.present) {
                EXPECT_EQ(cl.get_reg(base + r.offset, &value), ZEPTL_RET_SUCCESS);
                EXPECT_EQ(cl.get_reg(r.offset, &by_offset), ZEPTL_RET_SUCCESS);
                EXPECT_EQ(value, by_offset);
                EXPECT_EQ(cl.set_reg(base + r.offset, value), ZEPTL_RET_SUCCESS);
                continue;
            }
            ++absent;
            EXPECT_EQ(cl.get_reg(base + r.offset, &value), ZEPTL_RET_FUNCTION_FAILED);
            EXPECT_EQ(error_of(), text_no_register);
            EXPECT_EQ(cl.get_reg(r.offset, &by_offset), ZEPTL_RET_FUNCTION_FAILED);
            EXPECT_EQ(value, sentinel);
            EXPECT_EQ(by_offset, sentinel);
            EXPECT_EQ(cl.set_reg(base + r.offset, 0x5A5A), ZEPTL_RET_FUNCTION_FAILED);
            EXPECT_EQ(error_of(), text_no_register);
        }
    }
    EXPECT_GT(absent, 0u);
}

// The QV3Ex has four CPU observation blocks and so no ZEPT2P module: its registers, among them
// 0xFA040884, are none, and its trace buffer TBUF1 takes no word.
TEST(RegisterAccess, TheFourBlockQv3ExHasNoSecondModule) {
    Configurator& cl = lib();
    init_device(qv3ex_id);
    uint32_t value = sentinel;
    EXPECT_ZEPT_FAIL(cl.get_reg(0xFA040884, &value), ZEPTL_RET_FUNCTION_FAILED, text_no_register);
    EXPECT_ZEPT_FAIL(cl.set_reg(0xFA040884, 1), ZEPTL_RET_FUNCTION_FAILED, text_no_register);
    EXPECT_ZEPT_FAIL(cl.set_reg(0xFA050000, 1), ZEPTL_RET_FUNCTION_FAILED, text_no_register);
    EXPECT_EQ(value, sentinel);
    EXPECT_ZEPT_OK(cl.set_reg(0xFA010000, 1));
}

// The trace registers of the device's cores (and of CPUCS) on generation 3 read back as they were
// written and go out in the exports; those of a core the device lacks, which no list writes, do not
// exist.
TEST(RegisterAccess, CoreTraceRegistersReadAsWrittenAndGoOut) {
    Configurator& cl = lib();
    size_t rows = 0;
    for (uint32_t id : catalogue_ids()) {
        const Module m = module_of(id);
        if (!is_k3g(m.kind)) continue;
        const uint32_t cores = std::min<uint32_t>(m.record->num_cpus, 6);
        for (uint32_t core = 0; core < 7; ++core) {
            const bool present = core < cores || core == 6;
            for (const uint32_t address :
                 {0xF881FD50u + core * 0x40000u, 0xF881FD54u + core * 0x40000u}) {
                SCOPED_TRACE(testing::Message() << std::hex << id << " " << address);
                ++rows;
                init_device(id);
                const uint32_t written = 0x00120003u + core;
                uint32_t value = sentinel;
                if (!present) {
                    EXPECT_ZEPT_FAIL(cl.set_reg(address, written), ZEPTL_RET_FUNCTION_FAILED,
                                     text_no_register);
                    EXPECT_ZEPT_FAIL(cl.get_reg(address, &value), ZEPTL_RET_FUNCTION_FAILED,
                                     text_no_register);
                    EXPECT_EQ(value, sentinel);
                    continue;
                }
                EXPECT_ZEPT_OK(cl.set_reg(address, written));
                EXPECT_ZEPT_OK(cl.get_reg(address, &value));
                EXPECT_EQ(value, written);
                const zeptl_zeptc_st record = current_record();
                bool out = false;
                for (uint32_t i = 0; i < record.num_reg; ++i) {
                    out = out || (record.reg_data[i] == address &&
                                  record.reg_data[record.vsi + i] == written);
                }
                EXPECT_TRUE(out);
            }
        }
    }
    EXPECT_GT(rows, 0u);
}

// Every entry of a configuration record that is no register of the module, of the cores or of the
// trigger sources (the debug system, core 0's halt registers, the trace memory words): on
// generation 3 the setter takes it without keeping it, so that the record applies, and the getter
// has no register there; on generations 1 and 2 both refuse it. The trace-buffer words of a module
// the device lacks are refused on generation 3 as well.
TEST(RegisterAccess, TheListsOwnEntriesAreTakenOnGeneration3AndKeptByNeither) {
    Configurator& cl = lib();
    size_t rows = 0;
    for (uint32_t id : catalogue_ids()) {
        const Module m = module_of(id);
        init_device(id);
        const uint32_t base = m.record->zept_base;
        std::set<uint32_t> own;
        for (const zeptl_crsv_et variant :
             {ZEPTL_CRSV_HOT, ZEPTL_CRSV_HAR, ZEPTL_CRSV_NO_START, ZEPTL_CRSV_DAPEK2G}) {
            const zeptl_zeptc_st record = current_record(variant);
            for (uint32_t i = 0; i < record.num_reg; ++i) {
                const uint32_t address = record.reg_data[i];
                bool is_register = false;
                for (const MapRegister& r : map_registers(id, m))
                    is_register = is_register || base + r.offset == address;
                const bool core_trace = is_k3g(m.kind) && (address & 0xFF83FFF8u) == 0xF881FD50u;
                if (!is_register && !core_trace) own.insert(address);
            }
        }
        EXPECT_FALSE(own.empty());
        for (uint32_t address : own) {
            SCOPED_TRACE(testing::Message() << std::hex << id << " " << address);
            ++rows;
            uint32_t value = sentinel;
            EXPECT_ZEPT_FAIL(cl.get_reg(address, &value), ZEPTL_RET_FUNCTION_FAILED,
                             text_no_register);
            EXPECT_EQ(value, sentinel);
            if (is_k3g(m.kind)) {
                EXPECT_ZEPT_OK(cl.set_reg(address, 0));
            } else {
                EXPECT_ZEPT_FAIL(cl.set_reg(address, 0), ZEPTL_RET_FUNCTION_FAILED,
                                 text_no_register);
            }
        }
        if (is_k3g(m.kind)) {
            const uint32_t blocks = m.record->num_cpu_blocks;
            for (const auto& [word, present] :
                 {std::pair{base + 0x10000u, blocks != 2}, std::pair{base + 0x17FFCu, blocks != 2},
                  std::pair{base + 0x50000u, blocks != 4},
                  std::pair{base + 0x53FFCu, blocks != 4}}) {
                SCOPED_TRACE(testing::Message() << std::hex << id << " " << word);
                ++rows;
                uint32_t value = sentinel;
                EXPECT_ZEPT_FAIL(cl.get_reg(word, &value), ZEPTL_RET_FUNCTION_FAILED,
                                 text_no_register);
                if (present) {
                    EXPECT_ZEPT_OK(cl.set_reg(word, 0));
                } else {
                    EXPECT_ZEPT_FAIL(cl.set_reg(word, 0), ZEPTL_RET_FUNCTION_FAILED,
                                     text_no_register);
                }
            }
        }
    }
    EXPECT_GT(rows, 0u);
}

// The getter also takes an offset from the module's base; the setter takes target addresses only.
TEST(RegisterAccess, OnlyTheGetterTakesAnOffset) {
    Configurator& cl = lib();
    for (uint32_t id : catalogue_ids()) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        const Module m = module_of(id);
        init_device(id);
        const uint32_t mux = is_k3g(m.kind) && m.record->num_cpu_blocks == 2
                                 ? zept::k3g_regs::zept2p_mux.offset
                                 : zept::k12g_regs::zept_mux.offset;
        uint32_t by_offset = sentinel;
        uint32_t by_address = sentinel;
        EXPECT_ZEPT_OK(cl.get_reg(mux, &by_offset));
        EXPECT_ZEPT_OK(cl.get_reg(m.record->zept_base + mux, &by_address));
        EXPECT_EQ(by_offset, by_address);
        EXPECT_ZEPT_FAIL(cl.set_reg(mux, 1), ZEPTL_RET_FUNCTION_FAILED, text_no_register);
    }
}

}  // namespace
