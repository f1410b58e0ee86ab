// Device catalogue: look-ups by JTAG id, silicon-step masking, generic family ids, unknown ids and
// the consistency of the constant table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/catalogue/device_table.h"

namespace zept {
namespace {

// What a look-up must answer for one id.
struct Expected {
    uint32_t id;
    const char* name;
    uint32_t device_type;
    uint16_t num_cpus;
    uint16_t num_cpu_blocks;
    uint32_t trace_buf_kb;
    uint32_t generation;
    uint32_t zept_version;
    uint32_t zept_base;
};

std::string hex(uint32_t v) {
    char buf[16];
    snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

bool in_table(const DeviceDescriptor* d) {
    return d >= &device_table[0] && d < &device_table[device_table_count];
}

void expect_record(const DeviceDescriptor* d, const Expected& e) {
    SCOPED_TRACE("id " + hex(e.id));
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(in_table(d)) << "look-ups hand out the catalogue's own records";
    EXPECT_STREQ(d->name, e.name);
    EXPECT_EQ(d->device_type, e.device_type);
    EXPECT_EQ(d->num_cpus, e.num_cpus);
    EXPECT_EQ(d->num_cpu_blocks, e.num_cpu_blocks);
    EXPECT_EQ(d->trace_buf_kb, e.trace_buf_kb);
    EXPECT_EQ(d->generation, e.generation);
    EXPECT_EQ(d->zept_version, e.zept_version);
    EXPECT_EQ(d->zept_base, e.zept_base);
}

const Expected unknown_record{0, "Unknown", 0x0BADBAD0, 0, 0, 0, 0, 0, 0};

void expect_unknown(const DeviceDescriptor* d, uint32_t id) {
    Expected e = unknown_record;
    e.id = id;
    expect_record(d, e);
    EXPECT_EQ(d, &device_table[0]);
}

const Expected qv2fx_a_step_mini_id{0x10205083, "QV2Fx", 0x00205083, 6, 1, 8, 2, 0x320, 0xFB718000};

// Ids that no look-up knows: edges of the id space, the unknown marker itself, neighbours of real
// ids, and the public chip codes of QV3Bx and QV3Gx, which the catalogue lists under other ids.
const std::vector<uint32_t> unknown_ids = {
    0x00000000, 0xFFFFFFFF, 0x0BADBAD0, 0x1BADBAD0, 0x0FFFFFFF, 0x00000083, 0x001E9084, 0x001E9082,
    0x00205183, 0x0021E082, 0x0000DA9F, 0x0000DA9D, 0x00218083, 0x0021D083, 0x0A30DD83, 0x0A10ED83,
};

// The QV2Fx A-step: a silicon step with records and a memory map of its own.
constexpr uint32_t qv2fx_a_step = 0x10205083;

// Whether a whole id is a silicon step whose step row gives records or a memory map of its own,
// so that look-ups by its whole id answer otherwise than by its low 28 bits.
bool step_with_own_facts(uint32_t id) {
    for (size_t i = 0; i < device_step_count; ++i) {
        const DeviceStep& step = device_steps[i];
        if (step.id == id) return step.has_main || step.has_mini || step.memory_map != nullptr;
    }
    return false;
}

// Every id that some look-up knows, with step 0: the catalogue's keys.
std::vector<uint32_t> all_known_ids() {
    std::set<uint32_t> ids;
    for (size_t i = 0; i < main_device_keys_count; ++i) ids.insert(main_device_keys[i].id);
    for (size_t i = 0; i < mini_device_keys_count; ++i) ids.insert(mini_device_keys[i].id);
    for (size_t i = 0; i < production_device_keys_count; ++i)
        ids.insert(production_device_keys[i].id);
    return {ids.begin(), ids.end()};
}

const DeviceDescriptor* record_at(DeviceRecord which) {
    return &device_table[static_cast<size_t>(which)];
}

// The row of the catalogue that describes an id, or null.
const DeviceRow* row_of(uint32_t id) {
    for (size_t i = 0; i < device_row_count; ++i) {
        if (device_rows[i].id == (id & device_id_mask)) return &device_rows[i];
    }
    return nullptr;
}

TEST(DeviceCatalogue, TableStartsWithUnknown) {
    const DeviceDescriptor& u = device_table[0];
    EXPECT_STREQ(u.name, "Unknown");
    EXPECT_EQ(u.device_type, zept_device_none);
    EXPECT_EQ(u.num_cpus, 0);
    EXPECT_EQ(u.num_cpu_blocks, 0);
    EXPECT_EQ(u.trace_buf_kb, 0u);
    EXPECT_EQ(u.generation, 0u);
    EXPECT_EQ(u.zept_version, 0u);
    EXPECT_EQ(u.trace_data_format, 0u);
    EXPECT_EQ(u.debug_base, 0u);
    EXPECT_EQ(u.zept_base, 0u);
    EXPECT_EQ(u.range_first, 0u);
    EXPECT_EQ(u.range_last, 0u);
}

// The per-generation constants and the module fields must agree in every record: a row copied with
// a wrong generation, base address or format shows up here.
TEST(DeviceCatalogue, RecordsAreConsistentWithTheirGenerationAndModule) {
    for (size_t i = 1; i < device_table_count; ++i) {
        const DeviceDescriptor& d = device_table[i];
        SCOPED_TRACE(std::string(d.name) + " " + hex(d.device_type));
        ASSERT_GE(d.generation, 1u);
        ASSERT_LE(d.generation, 3u);
        EXPECT_GE(d.num_cpus, 1);
        EXPECT_LE(d.num_cpus, 6);
        EXPECT_LE(d.num_cpu_blocks, 6);
        const bool has_module = d.zept_version != 0;
        EXPECT_EQ(has_module, d.zept_base != 0);
        if (!has_module) {
            EXPECT_EQ(d.num_cpu_blocks, 0);
            EXPECT_EQ(d.trace_buf_kb, 0u);
        }
        switch (d.generation) {
            case 1:
                EXPECT_EQ(d.debug_base, 0xF0000400u);
                EXPECT_EQ(d.range_first, 0x8FE70000u);
                EXPECT_EQ(d.range_last, 0x8FE77FFFu);
                EXPECT_EQ(d.trace_data_format, has_module ? 0x00u : 0xEEu);
                break;
            case 2:
                EXPECT_EQ(d.debug_base, 0xF0000400u);
                EXPECT_EQ(d.range_first, 0x8FE00000u);
                EXPECT_EQ(d.range_last, 0x8FE7FFFFu);
                EXPECT_EQ(d.trace_data_format, has_module ? 0x00u : 0xEEu);
                break;
            case 3:
                EXPECT_EQ(d.debug_base, 0xFA180000u);
                EXPECT_EQ(d.range_first, 0x8FE00000u);
                EXPECT_EQ(d.range_last, 0x8FE7FFFFu);
                EXPECT_EQ(d.trace_data_format, 0x10u);
                EXPECT_EQ(d.zept_version, 0x500u);
                break;
        }
        switch (d.zept_version) {
            case 0x310: EXPECT_EQ(d.zept_base, 0xF90E8000u); break;
            case 0x320:
                EXPECT_EQ(d.zept_base, d.generation == 1 ? 0xF9100000u : 0xFB718000u);
                break;
            case 0x410: EXPECT_EQ(d.zept_base, 0xFA010000u); break;
            case 0x420: EXPECT_EQ(d.zept_base, 0xFB718000u); break;
            case 0x500: EXPECT_EQ(d.zept_base, 0xFA000000u); break;
            case 0: break;
            default: ADD_FAILURE() << "unexpected trace-module version " << hex(d.zept_version);
        }
    }
}

// Every key of a look-up gives the record it selects; a record's own id is the id of its device.
TEST(DeviceCatalogue, LookUpsGiveTheRecordsOfTheirKeys) {
    const struct {
        const char* name;
        const DeviceKey* keys;
        size_t count;
        const DeviceDescriptor* (*find)(uint32_t);
    } look_ups[] = {
        {"main", main_device_keys, main_device_keys_count, find_device_descriptor},
        {"mini", mini_device_keys, mini_device_keys_count, find_mini_device_descriptor},
        {"production", production_device_keys, production_device_keys_count,
         find_production_device_descriptor},
    };
    for (const auto& look_up : look_ups) {
        for (size_t i = 0; i < look_up.count; ++i) {
            const DeviceKey& key = look_up.keys[i];
            SCOPED_TRACE(std::string(look_up.name) + " " + hex(key.id));
            const DeviceDescriptor* d = look_up.find(key.id);
            EXPECT_EQ(d, record_at(key.record));
            EXPECT_TRUE(in_table(d));
            // The K2g emulation device's DAPE id selects its family record.
            if (key.id != 0x0000DA9E) {
                EXPECT_EQ(d->device_type, key.id);
            }
        }
    }
}

// The mini look-up gives mini modules only; the production look-up the generation-1 production
// devices, each of whose emulation-device record the main look-up gives.
TEST(DeviceCatalogue, MiniAndProductionRecordsAreOfTheirKind) {
    for (size_t i = 0; i < mini_device_keys_count; ++i) {
        const DeviceDescriptor* d = record_at(mini_device_keys[i].record);
        SCOPED_TRACE(hex(mini_device_keys[i].id));
        EXPECT_TRUE(d->zept_version == 0x320 || d->zept_version == 0x420);
    }
    for (size_t i = 0; i < production_device_keys_count; ++i) {
        const uint32_t id = production_device_keys[i].id;
        SCOPED_TRACE(hex(id));
        const DeviceDescriptor* d = record_at(production_device_keys[i].record);
        EXPECT_EQ(d->generation, 1u);
        EXPECT_NE(d->zept_version, 0x310u);
        EXPECT_EQ(find_device_descriptor(id)->generation, 1u);
    }
    // Devices with only a full module, or none, have no mini record.
    for (uint32_t id : all_known_ids()) {
        if (find_device_descriptor(id)->zept_version == 0x420 ||
            find_device_descriptor(id)->zept_version == 0x320)
            continue;
        bool keyed = false;
        for (size_t i = 0; i < mini_device_keys_count; ++i) keyed |= mini_device_keys[i].id == id;
        if (!keyed) expect_unknown(find_mini_device_descriptor(id), id);
    }
}

// A generation-1 device that exists both as emulation and as production device: the main look-up
// gives the emulation record, the other two look-ups the production record.
TEST(DeviceCatalogue, EmulationAndProductionRecordsOfOneId) {
    const DeviceDescriptor* ed = find_device_descriptor(0x001E9083);
    const DeviceDescriptor* mini = find_mini_device_descriptor(0x001E9083);
    const DeviceDescriptor* prod = find_production_device_descriptor(0x001E9083);
    EXPECT_STREQ(ed->name, "QV1FxED");
    EXPECT_EQ(mini, prod);
    EXPECT_NE(ed, prod);
    EXPECT_EQ(ed->device_type, prod->device_type);
}

TEST(DeviceCatalogue, EveryRecordIsReachableByALookUp) {
    std::set<const DeviceDescriptor*> reached;
    for (uint32_t id : all_known_ids()) {
        reached.insert(find_device_descriptor(id));
        reached.insert(find_mini_device_descriptor(id));
        reached.insert(find_production_device_descriptor(id));
    }
    for (size_t i = 0; i < device_step_count; ++i) {
        reached.insert(find_device_descriptor(device_steps[i].id));
        reached.insert(find_mini_device_descriptor(device_steps[i].id));
    }
    EXPECT_EQ(reached.size(), device_table_count);
}

// The four silicon-step bits never change an answer, except for the whole ids of the step rows that
// give records or a memory map of their own.
TEST(DeviceCatalogue, SiliconStepBitsAreIgnored) {
    std::vector<uint32_t> ids = all_known_ids();
    ids.insert(ids.end(), unknown_ids.begin(), unknown_ids.end());
    for (uint32_t id : ids) {
        const uint32_t base = id & 0x0FFFFFFF;
        for (uint32_t step = 0; step < 16; ++step) {
            const uint32_t stepped = base | (step << 28);
            if (step_with_own_facts(stepped)) continue;
            SCOPED_TRACE(hex(stepped));
            EXPECT_EQ(find_device_descriptor(stepped), find_device_descriptor(base));
            EXPECT_EQ(find_mini_device_descriptor(stepped), find_mini_device_descriptor(base));
            EXPECT_EQ(find_production_device_descriptor(stepped),
                      find_production_device_descriptor(base));
            EXPECT_EQ(device_zept_version(stepped, 0), device_zept_version(base, 0));
            EXPECT_EQ(device_zept_version(stepped, 1), device_zept_version(base, 1));
            EXPECT_STREQ(device_display_name(stepped, 0), device_display_name(base, 0));
            EXPECT_STREQ(device_display_name(stepped, 1), device_display_name(base, 1));
            EXPECT_EQ(device_generation(stepped), device_generation(base));
            EXPECT_EQ(device_family_code(stepped), device_family_code(base));
            EXPECT_EQ(device_emem_base(stepped), device_emem_base(base));
            EXPECT_EQ(device_trigger_bus_providers(stepped), device_trigger_bus_providers(base));
            EXPECT_EQ(device_paired_flash(stepped), device_paired_flash(base));
            EXPECT_STREQ(device_memory_map(stepped), device_memory_map(base));
        }
    }
}

TEST(DeviceCatalogue, SteppedQv1FxIsTheEmulationDeviceWithAMiniModule) {
    const DeviceDescriptor* d = find_device_descriptor(0x101E9083);
    EXPECT_STREQ(d->name, "QV1FxED");
    EXPECT_EQ(d->zept_version, 0x310u);
    EXPECT_EQ(device_zept_version(0x101E9083, 0), 0x310u);
    EXPECT_EQ(device_zept_version(0x101E9083, 1), 0x320u);
    // Any nonzero flag selects the mini module.
    EXPECT_EQ(device_zept_version(0x101E9083, 0x80), 0x320u);
}

// The A-step id is matched whole, before masking: the main look-up gives the K1g full-module family
// record, the mini look-up the A-step's own mini record (version 0x320); other steps of the same
// part number are ordinary QV2Fx ids.
TEST(DeviceCatalogue, QV2FxAStepIsMatchedBeforeMasking) {
    const uint32_t a_step = qv2fx_a_step;
    const DeviceDescriptor* main = find_device_descriptor(a_step);
    EXPECT_EQ(main, find_device_descriptor(zept_device_k1g_full));
    EXPECT_EQ(main->generation, 1u);
    EXPECT_EQ(main->zept_version, 0x310u);
    expect_record(find_mini_device_descriptor(a_step), qv2fx_a_step_mini_id);
    EXPECT_NE(find_mini_device_descriptor(a_step),
              find_mini_device_descriptor(zept_device_k2g_mini));
    expect_unknown(find_production_device_descriptor(a_step), a_step);
    EXPECT_EQ(device_zept_version(a_step, 0), 0x310u);
    EXPECT_EQ(device_zept_version(a_step, 1), 0x320u);
    // The scalar look-ups mask as usual.
    EXPECT_STREQ(device_display_name(a_step, 0), "QV2Fx");
    EXPECT_EQ(device_generation(a_step), 2);
    EXPECT_TRUE(device_family_code(a_step));

    for (uint32_t other : {0x00205083u, 0x20205083u, 0xF0205083u}) {
        SCOPED_TRACE(hex(other));
        EXPECT_STREQ(find_device_descriptor(other)->name, "QV2Fx");
        EXPECT_EQ(find_device_descriptor(other)->zept_version, 0x410u);
        expect_unknown(find_mini_device_descriptor(other), other);
    }
}

// The facts of silicon steps hold for their whole ids only: the QV2Fx A-step is refused and has
// records of its own; the QV3Fx A-step and step 1 of the QV3Gx set their pretrigger in whole 4 KB
// units; step 1 of the QV1Dx and step 3 of the QV1Ex write their trace memory directly.
TEST(DeviceCatalogue, StepFactsHoldForTheWholeIdOnly) {
    const struct {
        uint32_t id;
        bool refused, records, coarse, direct;
    } cases[] = {
        {0x10205083, true, true, false, false},   {0x00205083, false, false, false, false},
        {0x20205083, false, false, false, false}, {0x1021E083, false, false, true, false},
        {0x0021E083, false, false, false, false}, {0x10225083, false, false, true, false},
        {0x00225083, false, false, false, false}, {0x0A30ED83, false, false, false, false},
        {0x101E8083, false, false, false, true},  {0x001E8083, false, false, false, false},
        {0x201E8083, false, false, false, false}, {0x301DA083, false, false, false, true},
        {0x101DA083, false, false, false, false}, {0x001DA083, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.id));
        EXPECT_EQ(device_refused(c.id), c.refused);
        EXPECT_EQ(device_step_has_records(c.id), c.records);
        EXPECT_EQ(device_coarse_pretrigger(c.id), c.coarse);
        EXPECT_EQ(device_no_window_writes(c.id), c.direct);
    }
    // Every step row's facts hold for its whole id.
    for (size_t i = 0; i < device_step_count; ++i) {
        const DeviceStep& step = device_steps[i];
        SCOPED_TRACE(hex(step.id));
        EXPECT_EQ(device_refused(step.id), step.refused);
        EXPECT_EQ(device_step_has_records(step.id), step.has_main);
        EXPECT_EQ(device_coarse_pretrigger(step.id), step.coarse_pretrigger);
        EXPECT_EQ(device_no_window_writes(step.id), step.no_window_writes);
        EXPECT_NE(row_of(step.id), nullptr) << "a step of a device row";
    }
}

TEST(DeviceCatalogue, UnknownIdsGiveTheUnknownRecordEverywhere) {
    for (uint32_t id : unknown_ids) {
        expect_unknown(find_device_descriptor(id), id);
        expect_unknown(find_mini_device_descriptor(id), id);
        expect_unknown(find_production_device_descriptor(id), id);
        EXPECT_EQ(device_zept_version(id, 0), 0u) << hex(id);
        EXPECT_EQ(device_zept_version(id, 1), 0u) << hex(id);
        EXPECT_STREQ(device_display_name(id, 0), "UNKNOWN") << hex(id);
        EXPECT_STREQ(device_display_name(id, 1), "UNKNOWN") << hex(id);
        EXPECT_EQ(device_generation(id), 0) << hex(id);
        EXPECT_FALSE(device_family_code(id)) << hex(id);
    }
}

struct GenericCase {
    uint32_t id;
    uint32_t zept_version;
    uint32_t generation;
    const char* display_name;
    bool has_mini;
};

TEST(DeviceCatalogue, GenericFamilyIds) {
    const GenericCase cases[] = {
        {zept_device_k1g_full, 0x310, 1, "QV1XX_ED", false},
        {zept_device_k1g_mini, 0x320, 1, "QV1XX_MINIZEPT", true},
        {zept_device_k2g_full, 0x410, 2, "QV2XX_ED", false},
        {zept_device_k2g_mini, 0x420, 2, "QV2XX_MINIZEPT", true},
        {zept_device_k3g, 0x500, 3, "QV3XX", false},
        {zept_device_none, 0, 0, "UNKNOWN", false},
    };
    EXPECT_EQ(zept_device_k1g_full, 0x0A00ED83u);
    EXPECT_EQ(zept_device_k1g_mini, 0x0A00DD83u);
    EXPECT_EQ(zept_device_k2g_full, 0x0A20ED83u);
    EXPECT_EQ(zept_device_k2g_mini, 0x0A20DD83u);
    EXPECT_EQ(zept_device_k3g, 0x0A30ED83u);
    EXPECT_EQ(zept_device_none, 0x0BADBAD0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.id));
        const DeviceDescriptor* d = find_device_descriptor(c.id);
        EXPECT_EQ(d->device_type, c.id);
        EXPECT_EQ(d->zept_version, c.zept_version);
        EXPECT_EQ(d->generation, c.generation);
        EXPECT_EQ(device_zept_version(c.id, 0), c.zept_version);
        EXPECT_EQ(device_zept_version(c.id, 1), c.has_mini ? c.zept_version : 0u);
        EXPECT_STREQ(device_display_name(c.id, 0), c.display_name);
        EXPECT_STREQ(device_display_name(c.id, 1), c.display_name);
        // The generation look-up knows concrete devices only.
        EXPECT_EQ(device_generation(c.id), 0);
        EXPECT_FALSE(device_family_code(c.id));
    }
}

// The names written into files are those of the device's row, for every row; an id without a
// name is "UNKNOWN". Only generation 1 has emulation-device names that differ.
TEST(DeviceCatalogue, DisplayNamesFollowTheRows) {
    for (size_t i = 0; i < device_row_count; ++i) {
        const DeviceRow& row = device_rows[i];
        SCOPED_TRACE(hex(row.id));
        const char* plain = row.name != nullptr ? row.name : "UNKNOWN";
        const char* ed = row.name != nullptr ? row.ed_name : "UNKNOWN";
        EXPECT_STREQ(device_display_name(row.id, 0), plain);
        EXPECT_STREQ(device_display_name(row.id, 1), ed);
        EXPECT_STREQ(device_display_name(row.id, 0xFF), ed);
        if (std::strcmp(plain, ed) != 0) {
            EXPECT_EQ(device_generation(row.id), 1);
        }
    }
    EXPECT_STREQ(device_display_name(0x001E9083, 0), "QV1Fx");
    EXPECT_STREQ(device_display_name(0x001E9083, 1), "QV1FxED");
}

// The generation of a concrete device is that of its main record; a family id is none (0); the
// generation-2 devices are the family-code ids. Silicon steps do not change it.
TEST(DeviceCatalogue, GenerationAndFamilyCodeFollowTheRows) {
    for (size_t i = 0; i < device_row_count; ++i) {
        const DeviceRow& row = device_rows[i];
        const int expected =
            row.generic ? 0 : static_cast<int>(find_device_descriptor(row.id)->generation);
        for (uint32_t step : {0x00000000u, 0x20000000u, 0x50000000u}) {
            const uint32_t id = row.id | step;
            if (step_with_own_facts(id)) continue;
            SCOPED_TRACE(hex(id));
            EXPECT_EQ(device_generation(id), expected);
            EXPECT_EQ(device_family_code(id), expected == 2);
        }
    }
    EXPECT_EQ(device_generation(0x1021E083), 3);
    EXPECT_TRUE(device_family_code(0x0000DA9E));
}

// The EMEM of a concrete generation-1 device is the XTM of its main record as the access window
// reaches it, or none without an XTM; every other id has the default EMEM.
TEST(DeviceCatalogue, EmemBaseFollowsTheXtm) {
    for (size_t i = 0; i < device_row_count; ++i) {
        const DeviceRow& row = device_rows[i];
        SCOPED_TRACE(hex(row.id));
        const DeviceDescriptor* main = find_device_descriptor(row.id);
        uint32_t expected = emem_base_default;
        if (!row.generic && main->generation == 1) {
            const DeviceTraceMemory* memory = device_trace_memory(main);
            const bool xtm = memory != nullptr && !memory->xtm_absent;
            expected = xtm ? 0xAF000000u + memory->xtm_offset : 0;
        }
        EXPECT_EQ(device_emem_base(row.id), expected);
        EXPECT_EQ(device_emem_base(row.id | 0x10000000u), expected);
    }
    const struct {
        uint32_t id;
        uint32_t emem;
    } cases[] = {
        {0x001E9083, 0xAF200000u}, {0x001E8083, 0xAF100000u}, {0x00200083, 0xAF100000u},
        {0x001DA083, 0},           {0x00201083, 0},           {0x00202083, 0},
        {0x0A00ED83, 0xB9400000u}, {0x00205083, 0xB9400000u}, {0x10205083, 0xB9400000u},
        {0x0022B083, 0xB9400000u}, {0x0BADBAD0, 0xB9400000u},
    };
    for (const auto& c : cases) EXPECT_EQ(device_emem_base(c.id), c.emem) << hex(c.id);
}

// The trigger-bus providers of a concrete generation-1 device are its main record's CPUs; flash
// ports observed in pairs are a fact of the QV1Fx alone; the K1g mini-module family id is
// configured as the QV1Fx, every other id as itself.
TEST(DeviceCatalogue, DerivedAndGenerationOneFactsFollowTheRows) {
    for (size_t i = 0; i < device_row_count; ++i) {
        const DeviceRow& row = device_rows[i];
        SCOPED_TRACE(hex(row.id));
        const DeviceDescriptor* main = find_device_descriptor(row.id);
        const bool gen1 = !row.generic && main->generation == 1;
        EXPECT_EQ(device_trigger_bus_providers(row.id), gen1 ? main->num_cpus : 0u);
        EXPECT_EQ(device_paired_flash(row.id), row.paired_flash);
        EXPECT_TRUE(!row.paired_flash || gen1);
        EXPECT_EQ(device_configured_as(row.id), row.stands_for != 0 ? row.stands_for : row.id);
    }
    const uint32_t providers[][2] = {{0x001E9083, 3}, {0x001DA083, 3}, {0x001E8083, 2},
                                     {0x00200083, 1}, {0x00201083, 1}, {0x00202083, 1},
                                     {0x0A00ED83, 0}, {0x00205083, 0}};
    for (const auto& p : providers) EXPECT_EQ(device_trigger_bus_providers(p[0]), p[1]);
    EXPECT_TRUE(device_paired_flash(0x001E9083));
    EXPECT_TRUE(device_paired_flash(0x101E9083));
    EXPECT_FALSE(device_paired_flash(0x001E8083));
    EXPECT_FALSE(device_paired_flash(0x0A00ED83));
    EXPECT_EQ(device_configured_as(0x0A00DD83), 0x001E9083u);
    // The whole id is compared: another step of the family id stands for nothing.
    EXPECT_EQ(device_configured_as(0x1A00DD83), 0x1A00DD83u);
    EXPECT_EQ(device_configured_as(0x0A20DD83), 0x0A20DD83u);
    EXPECT_EQ(device_configured_as(0x001E9083), 0x001E9083u);
}

// For every concrete device the generation look-up and the device's record agree.
TEST(DeviceCatalogue, GenerationAgreesWithTheRecordOfEveryConcreteDevice) {
    for (uint32_t id : all_known_ids()) {
        const DeviceRow* row = row_of(id);
        if (row == nullptr || row->generic) continue;  // generic ids: generation 0 by design
        SCOPED_TRACE(hex(id));
        EXPECT_EQ(device_generation(id), static_cast<int>(find_device_descriptor(id)->generation));
    }
}

// Facts of the records' trace modules: every full module of generations 1 and 2 has its trace
// memory, every mini module its window holding its module base; no other record has either.
TEST(DeviceCatalogue, RecordFactsFitTheirTraceModules) {
    for (size_t i = 0; i < device_table_count; ++i) {
        const DeviceDescriptor* d = &device_table[i];
        SCOPED_TRACE(std::string(d->name) + " " + hex(d->device_type));
        const bool full12 = d->zept_version == 0x310 || d->zept_version == 0x410;
        const bool mini = d->zept_version == 0x320 || d->zept_version == 0x420;
        const DeviceTraceMemory* memory = device_trace_memory(d);
        EXPECT_EQ(memory != nullptr, full12);
        if (memory != nullptr) {
            EXPECT_GT(memory->tcm_kb, 0u);
        }
        const DeviceModuleWindow* window = device_module_window(d);
        EXPECT_EQ(window != nullptr, mini);
        if (window != nullptr) {
            EXPECT_EQ(d->num_cpu_blocks, 1);
            // The trace RAM, the whole buffer, lies in segment 0xB on a 1 KB boundary; the
            // read-out reads it through its cached view.
            EXPECT_EQ(window->tram_address >> 28, 0xBu);
            EXPECT_EQ((window->tram_address + d->trace_buf_kb * 1024 - 1) >> 28, 0xBu);
            EXPECT_EQ(window->tram_address % 1024, 0u);
            EXPECT_EQ(trace_ram_read_address(*window), window->tram_address - 0x20000000u);
        }
    }
    DeviceDescriptor copy = device_table[1];
    EXPECT_EQ(device_trace_memory(&copy), nullptr) << "a record that is not the catalogue's";
}

TEST(DeviceCatalogue, DeviceZeptVersionFollowsTheChosenRecord) {
    for (uint32_t id : all_known_ids()) {
        SCOPED_TRACE(hex(id));
        EXPECT_EQ(device_zept_version(id, 0), find_device_descriptor(id)->zept_version);
        EXPECT_EQ(device_zept_version(id, 1), find_mini_device_descriptor(id)->zept_version);
    }
    // Sample answers, independent of the records.
    EXPECT_EQ(device_zept_version(0x00206083, 0), 0x420u);
    EXPECT_EQ(device_zept_version(0x00206083, 1), 0x420u);
    EXPECT_EQ(device_zept_version(0x00205083, 0), 0x410u);
    EXPECT_EQ(device_zept_version(0x00205083, 1), 0u);
    EXPECT_EQ(device_zept_version(0x001DA083, 0), 0x310u);
    EXPECT_EQ(device_zept_version(0x001DA083, 1), 0u);
    EXPECT_EQ(device_zept_version(0x00209083, 0), 0u);
    EXPECT_EQ(device_zept_version(0x0021E083, 0), 0x500u);
}

}  // namespace
}  // namespace zept
