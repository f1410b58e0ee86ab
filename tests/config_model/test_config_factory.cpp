// The family factory: class choice by trace-module version, the steps of applying a record, the
// records it refuses, and loading configuration text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "config_model/config_factory.h"
#include "config_model/config_object/zeptc_format.h"
#include "config_model/register_database/register_database.h"
#include "config_model/register_database/register_table_override.h"
#include "tests/config_model/config_object/config_regs_fixture.h"
#include "tests/temp_file.h"

namespace zept {
namespace {

using test::TestConfigRegs;

// Which family the factory asked for last.
int g_asked = -1;
// Each family gets its own instantiation, so g_asked shows which creator the factory called. Every
// instantiation still builds a TestConfigRegs, so any test can inspect the object whichever family
// was chosen.
template <ConfigFamily F>
std::unique_ptr<CZeptConfigRegs> create_recording() {
    g_asked = static_cast<int>(F);
    return TestConfigRegs::create();
}

// The static_cast is valid only while the creators installed by FactoryTest are in place, because
// each of them builds a TestConfigRegs.
TestConfigRegs* as_test(const std::unique_ptr<CZeptConfigRegs>& regs) {
    return static_cast<TestConfigRegs*>(regs.get());
}

class FactoryTest : public ::testing::Test {
protected:
    // Every family's creator is saved before four are replaced, including any null ones, so
    // TearDown can put back exactly the hooks that were there before.
    void SetUp() override {
        for (uint32_t f = 0; f < config_family_count; ++f) {
            saved_[f] = config_family_creator(static_cast<ConfigFamily>(f));
        }
        set_config_family_creator(ConfigFamily::k1g, &create_recording<ConfigFamily::k1g>);
        set_config_family_creator(ConfigFamily::k2g, &create_recording<ConfigFamily::k2g>);
        set_config_family_creator(ConfigFamily::k3g, &create_recording<ConfigFamily::k3g>);
        set_config_family_creator(ConfigFamily::mz, &create_recording<ConfigFamily::mz>);
        // Reset after installing the hooks, so that each test starts from "no family asked".
        g_asked = -1;
    }
    // Besides restoring the saved creators, this removes tables that were added with
    // install_register_table and selects another device. Without it, a test's register table and
    // device selection would stay in the global database for the next test.
    void TearDown() override {
        for (uint32_t f = 0; f < config_family_count; ++f) {
            set_config_family_creator(static_cast<ConfigFamily>(f), saved_[f]);
        }
        remove_installed_register_tables();
        g_register_database.select_device(0x0BADBAD0);
    }

    // One slot per family index, from 0 to config_family_count - 1, filled by SetUp.
    ConfigCreateFn saved_[config_family_count];
};

// The record is zeroed first, so num_reg is 0 and every register word is 0. vsi 1500 is the layout
// where each value sits 1500 words after its address, as the register test below shows.
zeptl_zeptc_st make_record(uint32_t zept_device, uint32_t device_type) {
    zeptl_zeptc_st rec;
    std::memset(&rec, 0, sizeof rec);
    rec.zept_device = zept_device;
    rec.device_type = device_type;
    rec.crsv = ZEPTL_CRSV_HOT;
    rec.vsi = 1500;
    return rec;
}

TEST_F(FactoryTest, FamilyOfTheTraceModuleVersion) {
    struct Case {
        uint32_t version;
        ConfigFamily family;
    };
    // Only 0x310 and 0x410 map to their own families, and 0x320 and 0x420 both map to mz. Any
    // other value falls to k3g, including 0, 0x311 and all ones.
    const Case cases[] = {{0x310, ConfigFamily::k1g}, {0x410, ConfigFamily::k2g},
                          {0x320, ConfigFamily::mz},  {0x420, ConfigFamily::mz},
                          {0x500, ConfigFamily::k3g}, {0, ConfigFamily::k3g},
                          {0x311, ConfigFamily::k3g}, {0xFFFFFFFF, ConfigFamily::k3g}};
    for (const Case& c : cases) {
        EXPECT_EQ(config_family_of_version(c.version), c.family) << std::hex << c.version;
    }
}

TEST_F(FactoryTest, RecordChoosesTheClassByItsDevice) {
    struct Case {
        uint32_t zept_device, device_type;
        ConfigFamily family;
    };
    // Each row pairs a record's two fields with the family whose creator must be called. The
    // device type can override zept_device: k2g_full with 0x207083 still picks mz. A device type
    // of 0 is taken as version 0, which gives k3g.
    const Case cases[] = {
        {zept_device_k1g_full, 0x1E9083, ConfigFamily::k1g},
        {zept_device_k1g_mini, 0x1E9083, ConfigFamily::mz},  // the mini-module catalogue
        {zept_device_k2g_full, 0x205083, ConfigFamily::k2g},
        {zept_device_k2g_mini, 0x207083, ConfigFamily::mz},
        {zept_device_k2g_full, 0x207083, ConfigFamily::mz},  // the device has only a mini module
        {zept_device_k2g_mini, 0, ConfigFamily::k3g},        // no device: version 0
        {zept_device_k3g, 0x21E083, ConfigFamily::k3g},
        {zept_device_none, 0x10205083, ConfigFamily::k1g},
        {zept_device_none, zept_device_k2g_full, ConfigFamily::k2g},
        {zept_device_none, 0x12345678, ConfigFamily::k3g},
    };
    for (const Case& c : cases) {
        // Reset on each row, so that a row which calls no creator cannot pass on the previous
        // row's value.
        g_asked = -1;
        const std::unique_ptr<CZeptConfigRegs> made =
            apply_zeptc(make_record(c.zept_device, c.device_type));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(g_asked, static_cast<int>(c.family))
            << std::hex << c.zept_device << " " << c.device_type;
        // Whichever family is chosen, the created object must carry the record's device_type.
        EXPECT_EQ(made->device_type(), c.device_type);
    }
}

TEST_F(FactoryTest, ApplyingARecordSetsItsRegistersOnAWritableObject) {
    // Capacity layout and compact layout give the same object.
    for (uint32_t vsi : {1500u, 3u, 0u}) {
        zeptl_zeptc_st rec = make_record(zept_device_k1g_full, 0x1E9083);
        const uint32_t base = 0xF90E8000;
        // The middle address is outside the register map, so its value 0x22 must be dropped while
        // the other two pairs are still applied.
        const uint32_t addresses[] = {base + 0x10, 0x12345670 /* unknown: skipped */, base + 0x3C};
        const uint32_t values[] = {0x11, 0x22, 0x33};
        rec.num_reg = 3;
        rec.vsi = vsi;
        for (uint32_t i = 0; i < 3; ++i) {
            // With vsi 3, addresses fill words 0 to 2 and values fill words 3 to 5. With vsi 1500,
            // the values are at words 1500 to 1502.
            if (vsi != 0) rec.reg_data[i] = addresses[i];
            rec.reg_data[vsi + i] = values[i];
        }
        if (vsi == 0) {
            // Values and addresses share the words: each pair is (value, value).
            rec.reg_data[0] = base + 0x10;
            rec.reg_data[1] = base + 0x14;
            // With vsi 0 there are only two pairs. Word 0 is base + 0x10 as both address and
            // value, so register 4 ends up holding base + 0x10.
            rec.num_reg = 2;
        }
        const std::unique_ptr<CZeptConfigRegs> made = apply_zeptc(rec);
        ASSERT_NE(made, nullptr) << vsi;
        TestConfigRegs* regs = as_test(made);
        EXPECT_FALSE(regs->is_read_only());
        // The object must be refreshed exactly once after all the record's registers are written.
        EXPECT_EQ(regs->refreshes, 1);
        if (vsi != 0) {
            // The register index is the offset from base divided by 4: 0x10 gives 4 and 0x3C gives
            // 15.
            EXPECT_EQ(regs->reg(4), 0x11u);
            EXPECT_EQ(regs->reg(15), 0x33u);
        } else {
            EXPECT_EQ(regs->reg(4), base + 0x10);
            EXPECT_EQ(regs->reg(5), base + 0x14);
        }
        // The record does not set regnum_clc, so it keeps the fixture's default of 3.
        EXPECT_EQ(regs->reg(TestConfigRegs::regnum_clc), 3u);  // defaults elsewhere
    }
}

TEST_F(FactoryTest, RecordsWhosePairsLieOutsideAreRefusedBeforeAnObjectIsMade) {
    // Snapshot of the destructor count: if it is unchanged at the end, no object was built and
    // then thrown away for a refused record.
    const int destroyed = TestConfigRegs::destroyed;

    struct Case {
        uint32_t num_reg, vsi;
    };
    // The accepted limits below are 1500 + 1500 and 0 + 3000. Here 1 + 3000 is one word too many,
    // and the all-ones rows would wrap if num_reg and vsi were added in 32 bits, so they must
    // still be refused.
    const Case refused[] = {{1501, 1500},    {1500, 1501},    {1, 3000},
                            {1, 0xFFFFFFFF}, {0xFFFFFFFF, 1}, {0x10000, 0}};
    for (const Case& c : refused) {
        zeptl_zeptc_st rec = make_record(zept_device_k1g_full, 0x1E9083);
        rec.num_reg = c.num_reg;
        rec.vsi = c.vsi;
        g_asked = -1;
        EXPECT_EQ(apply_zeptc(rec), nullptr) << c.num_reg << " " << c.vsi;
        // The refusal must happen before any creator is asked.
        EXPECT_EQ(g_asked, -1);
    }
    EXPECT_EQ(TestConfigRegs::destroyed, destroyed);

    // The limits themselves are accepted.
    zeptl_zeptc_st rec = make_record(zept_device_k1g_full, 0x1E9083);
    rec.num_reg = 1500;
    rec.vsi = 1500;
    EXPECT_NE(apply_zeptc(rec), nullptr);
    rec.num_reg = 0;
    rec.vsi = 3000;
    EXPECT_NE(apply_zeptc(rec), nullptr);
}

TEST_F(FactoryTest, FamiliesWithoutAClassAreRefused) {
    // With k2g's creator removed, both the record path and the version path return null for that
    // family, while k1g records still build.
    set_config_family_creator(ConfigFamily::k2g, nullptr);
    EXPECT_EQ(apply_zeptc(make_record(zept_device_k2g_full, 0x205083)), nullptr);
    EXPECT_EQ(make_config_regs_for_version(0x410), nullptr);
    EXPECT_NE(apply_zeptc(make_record(zept_device_k1g_full, 0x1E9083)), nullptr);
}

TEST_F(FactoryTest, SetReturnsThePreviousHook) {
    // The returned hook is the recording mz creator that SetUp installed. TearDown restores the
    // saved creator in any case.
    ConfigCreateFn previous = set_config_family_creator(ConfigFamily::mz, nullptr);
    EXPECT_EQ(previous, &create_recording<ConfigFamily::mz>);
    EXPECT_EQ(config_family_creator(ConfigFamily::mz), nullptr);
}

using test::File;
using test::text_file;

TEST_F(FactoryTest, LoadAppliesOnlyDevicesWithATraceModule) {
    struct Case {
        const char* header;
        uint32_t device;
    };
    // The three headers are a device without a trace module, no ZeptDeviceUsed line, and an
    // unknown value. In each case loading succeeds, but it reports device 0 and builds nothing.
    const Case cases[] = {
        {"ZeptDevice=QV2XX_ED\nZeptDeviceUsed=0x00209083  (QV2Cx)\n", 0},  // no trace module
        {"ZeptDevice=QV4XX\n", 0},                                         // no device at all
        {"ZeptDeviceUsed=0x12345678\n", 0},                                // unknown device
    };
    for (const Case& c : cases) {
        File f = text_file(std::string(c.header) + "\nF90E8010 00000001\nSTART_OF_TDR\n");
        // device starts at 1 so the check can see the loader overwrite it with 0.
        uint32_t device = 1, count = 0, section = 0;
        std::unique_ptr<CZeptConfigRegs> made;
        EXPECT_TRUE(load_zeptc(f.get(), &device, &count, &section, 1, &made));
        EXPECT_EQ(device, c.device) << c.header;
        // The one register line counts as 1. For this text, which ends with START_OF_TDR, the
        // section reported is 4.
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(section, 4u);
        EXPECT_EQ(made, nullptr);
        EXPECT_EQ(g_asked, -1);
    }
}

TEST_F(FactoryTest, LoadStoresClockAndRecordingTimeOnlyWhenAsked) {
    const std::string text =
        "ZeptDevice=QV3XX\nZeptDeviceUsed=0x1021E083\nZeptFrequencyMHz=80.0\n"
        "RecordingDate=2024-03-01\nRecordingTime=12:00:00\n\nFA000010 00000001\n";
    // The clock and the recording time reach the object only when store is non-zero.
    // ZeptFrequencyMHz=80.0 becomes 80000000 Hz.
    for (uint8_t store : {0, 1}) {
        File f = text_file(text);
        // section starts at 9, so the expected 0 shows that the loader writes it.
        uint32_t device = 0, count = 0, section = 9;
        std::unique_ptr<CZeptConfigRegs> made;
        ASSERT_TRUE(load_zeptc(f.get(), &device, &count, &section, store, &made));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(device, 0x1021E083u);
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(section, 0u);
        EXPECT_EQ(g_asked, static_cast<int>(ConfigFamily::k3g));
        if (store != 0) {
            EXPECT_EQ(made->trace_clock_hz(), 80000000.0f);
            EXPECT_NE(made->recording_time(), 0);
        } else {
            EXPECT_EQ(made->trace_clock_hz(), 0.0f);
            EXPECT_EQ(made->recording_time(), 0);
        }
    }
}

TEST_F(FactoryTest, LoadReportsAConfigurationThatCouldNotBeApplied) {
    // With k3g's creator gone, the loader still reads and reports the device 0x21E083, but it
    // returns false and leaves made null.
    set_config_family_creator(ConfigFamily::k3g, nullptr);
    File f = text_file("ZeptDeviceUsed=0x0021E083\n\nFA000010 00000001\n");
    uint32_t device = 0, count = 0, section = 9;
    std::unique_ptr<CZeptConfigRegs> made;
    EXPECT_FALSE(load_zeptc(f.get(), &device, &count, &section, 1, &made));
    EXPECT_EQ(device, 0x21E083u);
    EXPECT_EQ(made, nullptr);
}

// Names of trigger-source registers at invented addresses, for a device without a shipped table.
const RegisterEntry qv2fx_table[] = {
    {0xF0000100, "DMA_OTSS"},
    {0xF0000200, "INT_OMISN"},
    {0xF0000204, "INT_OMISP"},
    {0xF0020028, "EVADC_OCS"},
};

TEST_F(FactoryTest, SettingTheDeviceSelectsItsRegisterNames) {
    // The table is installed for 0x205083 while another device is selected. So the count of 4 can
    // only come from init_device switching the global database to that device.
    ASSERT_TRUE(install_register_table(0x205083, qv2fx_table, 4));
    g_register_database.select_device(0x21E083);
    TestConfigRegs regs;
    regs.init_device(0x205083);
    EXPECT_EQ(g_register_database.count(), 4u);
    EXPECT_EQ(g_register_database.find_address("DMA_OTSS"), 0xF0000100u);

    // A configuration file that sets a trigger-source register by address reaches it.
    File f = text_file("ZeptDeviceUsed=0x00205083\n\nF0000100 00000081\n");
    uint32_t device = 0, count = 0, section = 9;
    // Another device is selected again before loading, so the check on address 0xF0000100 depends
    // on the load reaching the table for the file's device.
    g_register_database.select_device(0x21E083);
    std::unique_ptr<CZeptConfigRegs> made;
    ASSERT_TRUE(load_zeptc(f.get(), &device, &count, &section, 0, &made));
    ASSERT_NE(made, nullptr);
    uint32_t value = 0;
    EXPECT_TRUE(made->get_reg(0xF0000100, &value));
    EXPECT_EQ(value, 0x81u);
}

}  // namespace
}  // namespace zept
