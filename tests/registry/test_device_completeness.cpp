// Completeness of every device of the catalogue, driven by the catalogue's own rows and keys: a
// device added with only part of its facts fails here. Every id a look-up accepts has a
// configuration class, stream and trigger-bus decoders and a recorder capability of its kind; every
// concrete device with a trace module has the memory-region table and register table it names (the
// register table resolving the module's registers), a configuration whose module window holds the
// module base of its record, a recording buffer that reads back as it was set and a FIFO that
// takes the whole buffer the record reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/device_table.h"
#include "config_model/catalogue/trace_module_kind.h"
#include "config_model/config_factory.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/register_database/register_database.h"
#include "program_image/memory_map.h"
#include "recorder/device_connection.h"
#include "trace_decoding/decoder_factory.h"

namespace zept::test {
namespace {

std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

// Every id a look-up accepts, with the kind of its main, mini or production module.
struct Accepted {
    uint32_t id;
    bool mini;
    TraceModuleKind kind;
};

std::vector<Accepted> accepted_ids() {
    std::vector<Accepted> out;
    for (size_t i = 0; i < main_device_keys_count; ++i)
        out.push_back(
            {main_device_keys[i].id, false, trace_module_kind(main_device_keys[i].id, 0)});
    for (size_t i = 0; i < mini_device_keys_count; ++i)
        out.push_back({mini_device_keys[i].id, true, trace_module_kind(mini_device_keys[i].id, 1)});
    for (size_t i = 0; i < production_device_keys_count; ++i) {
        const uint32_t id = production_device_keys[i].id;
        const TraceModuleKind kind =
            trace_module_kind_of_record(*find_production_device_descriptor(id), id);
        out.push_back({id, trace_module_profile(kind).mini, kind});
    }
    // The whole ids of the silicon steps, by the records their step rows give.
    for (size_t i = 0; i < device_step_count; ++i) {
        const uint32_t id = device_steps[i].id;
        out.push_back({id, false, trace_module_kind(id, 0)});
        if (find_mini_device_descriptor(id)->zept_version != 0)
            out.push_back({id, true, trace_module_kind(id, 1)});
    }
    return out;
}

TEST(DeviceCompleteness, EveryAcceptedIdHasTheClassesOfItsKind) {
    for (const Accepted& a : accepted_ids()) {
        SCOPED_TRACE(hex(a.id) + (a.mini ? " mini" : ""));
        const bool module = a.kind != TraceModuleKind::none;
        if (module) {
            EXPECT_NE(config_family_creator(config_family_of_kind(a.kind)), nullptr)
                << "no configuration class";
        }
        EXPECT_NE(make_decoder_for_device(a.id, a.mini ? 1 : 0), nullptr) << "no stream decoder";
        EXPECT_NE(make_otgb_decoder_for_kind(a.kind), nullptr) << "no trigger-bus decoder";
        EXPECT_EQ(recorder::capability_of_kind(a.kind) == ZEPTRL_CPLTY_NO_TRACE, !module);
    }
}

// The record of the device's module that serves it: the main one when it is a module, else the
// mini one; null when the device has none.
const DeviceDescriptor* served_record(uint32_t id, bool* mini) {
    const DeviceDescriptor* main = find_device_descriptor(id);
    *mini = false;
    if (main->zept_version != 0) return main;
    *mini = true;
    const DeviceDescriptor* m = find_mini_device_descriptor(id);
    return m->zept_version != 0 ? m : nullptr;
}

// The register at the module base of the record (the second module's on a generation-3 device
// with only that one).
uint32_t module_register(const DeviceDescriptor& d) {
    const TraceModuleProfile& p = record_module_profile(d);
    const bool second_only = d.generation == 3 && d.num_cpu_blocks == 2;
    return d.zept_base + (second_only ? p.second_module_offset : 0);
}

// Whether the device's register table resolves the registers of its trace module that a
// configuration names: the debug-system registers every configuration list writes (in the
// record's debug system) and, for a mini module, the module's own registers from its base.
void expect_register_table_resolves(uint32_t id, const DeviceDescriptor& d, const char* table) {
    RegisterDatabase database;
    database.select_device(id);
    ASSERT_GT(database.count(), 0u) << "register table " << table;
    for (const char* name : {"CBS_OEC", "CBS_TRMC"}) {
        const uint32_t address = database.find_address(name);
        EXPECT_TRUE(address >= d.debug_base && address - d.debug_base < 0x1000)
            << name << " at " << hex(address) << " in table " << table;
    }
    if (record_module_profile(d).mini) {
        EXPECT_NE(database.find_name(d.zept_base), nullptr)
            << "table " << table << " does not name the module register at " << hex(d.zept_base);
    }
}

TEST(DeviceCompleteness, EveryConcreteDeviceWithATraceModuleHasItsFacts) {
    for (size_t i = 0; i < device_row_count; ++i) {
        const DeviceRow& row = device_rows[i];
        bool mini = false;
        const DeviceDescriptor* d = served_record(row.id, &mini);
        if (row.generic || d == nullptr) continue;
        SCOPED_TRACE(hex(row.id) + " " + d->name);

        // The tables the row names (a row may say that none is known).
        if (row.memory_map != nullptr) {
            EXPECT_NE(memory_region_table_of(row.id), nullptr) << "memory map " << row.memory_map;
        }
        if (row.registers != nullptr) expect_register_table_resolves(row.id, *d, row.registers);

        // The configuration of the device's kind: its window holds the module base, and a
        // recording buffer reads back as it was set.
        const TraceModuleKind kind = trace_module_kind(row.id, mini ? 1 : 0);
        const ConfigCreateFn create = config_family_creator(config_family_of_kind(kind));
        ASSERT_NE(create, nullptr);
        const std::unique_ptr<CZeptConfigRegs> made = create();
        ASSERT_NE(made, nullptr);
        CZeptConfigRegs& regs = *made;
        regs.init_device(row.id);
        uint32_t value = 0;
        EXPECT_TRUE(regs.get_reg(module_register(*d), &value))
            << "the module window does not hold " << hex(module_register(*d));
        zctrl_recbuf_ctrl_st recbuf{};
        regs.get_recbuf(&recbuf);
        recbuf.zctrl_recbuf = ZCTRL_RECBUF_STOP_FULL;
        recbuf.zctrl_tritra = ZCTRL_TRITRA_END;
        recbuf.addr_kb_start = 0;
        recbuf.size_kb = 8;
        regs.set_recbuf(&recbuf);
        zctrl_recbuf_ctrl_st back{};
        regs.get_recbuf(&back);
        EXPECT_EQ(back.size_kb, 8u) << "the recording buffer does not read back as set";
        EXPECT_EQ(back.zctrl_recbuf, static_cast<uint32_t>(ZCTRL_RECBUF_STOP_FULL));

        // The buffer size the record reports (the recorder's capability) is the buffer a FIFO
        // takes, whole: the XTM, the trace RAM, the trace buffers of the modules the device has.
        // A device that reports none (a generation-1 module without XTM) records its FIFO in
        // the TCM.
        if (d->trace_buf_kb != 0) {
            zctrl_recbuf_ctrl_st fifo{0, 0, 0, ZCTRL_RECBUF_FIFO_IFTG, ZCTRL_TRITRA_END, 0};
            regs.set_recbuf(&fifo);
            regs.get_recbuf(&back);
            EXPECT_EQ(back.size_kb, d->trace_buf_kb) << "a FIFO does not take the whole buffer";
        }
    }
}

}  // namespace
}  // namespace zept::test
