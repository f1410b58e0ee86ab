// Register-name database: selection by JTAG id, look-ups by name and by address, aliases,
// unaligned addresses, ids without a table, and tables installed for tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "config_model/register_database/register_database.h"
#include "config_model/register_database/register_table_override.h"
#include "config_model/register_database/register_tables.h"
#include "config_model/regmaps/regmap_k3g.h"
#include "config_model/regmaps/regmap_mini.h"

namespace zept {
namespace {

// Every test starts and ends without installed tables.
class RegisterDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { remove_installed_register_tables(); }
    void TearDown() override { remove_installed_register_tables(); }
    RegisterDatabase db;
};

TEST_F(RegisterDatabaseTest, EmptyBeforeAnySelection) {
    EXPECT_EQ(db.count(), 0u);
    EXPECT_EQ(db.find_address("ZEPT4P_CLC"), 0u);
    EXPECT_EQ(db.find_address("STM0_CLC"), 0u);
    EXPECT_EQ(db.find_name(0xFA000000), nullptr);
    EXPECT_EQ(db.find_name(0), nullptr);
    EXPECT_EQ(db.find_address(nullptr), 0u);
}

// The first and the last register of every device table, and the ids that share a table.
struct TableEdgeCase {
    uint32_t id;
    uint32_t first_address;
    const char* first_name;
    uint32_t last_address;
    const char* last_name;
};

const TableEdgeCase table_edges[] = {
    {0x001E9083, 0xF0000000, "STM0_CLC", 0xF9103014, "MINIZEPT_TCXIPRNG1"},
    {0x001DA083, 0xF0000000, "STM0_CLC", 0xF885FFBC, "CPU2_A15"},
    {0x001E8083, 0xF0000000, "STM0_CLC", 0xF9700CF4, "FFT_KRST0"},
    {0x00200083, 0xF0000000, "STM0_CLC", 0xF881FFBC, "CPU0_A15"},
    {0x00201083, 0xF0000000, "STM0_CLC", 0xF881FFBC, "CPU0_A15"},
    {0x00202083, 0xF0000000, "STM0_CLC", 0xF881FFBC, "CPU0_A15"},
    {0x00205083, 0xA8080000, "PFI0_ECCR", 0xFB7004F8, "DOM2_ACCEN1"},
    {0x0000DA9E, 0xA8080000, "PFI0_ECCR", 0xFB7004F8, "DOM2_ACCEN1"},
    {0x00215083, 0xA8080000, "PFI0_ECCR", 0xFB71B014, "MINIZEPT_TCXIPRNG1"},
    {0x00206083, 0xA8080000, "PFI0_ECCR", 0xFB71B014, "MINIZEPT_TCXIPRNG1"},
    {0x00208083, 0xA8080000, "PFI0_ECCR", 0xFB7004F8, "DOM2_ACCEN1"},
    {0x00207083, 0xA8080000, "PFI0_ECCR", 0xFB71B014, "MINIZEPT_TCXIPRNG1"},
    {0x00209083, 0xA8080000, "PFI0_ECCR", 0xF883FFBC, "CPU1_A15"},
    {0x0020A083, 0xA8080000, "PFI0_ECCR", 0xFB01014C, "EMEMMPU1_RGNACCENRB7"},
    {0x0020B083, 0xA8080000, "PFI0_ECCR", 0xF881FFBC, "CPU0_A15"},
    {0x0020C083, 0xA8080000, "PFI0_ECCR", 0xFB00014C, "EMEMMPU0_RGNACCENRB7"},
    {0x0021E083, 0xE5020000, "ADC_TMADCRES0_TSAXI0", 0xFFFFFF04, "PCIE_DSP_S2A_PROTSE"},
    {0x0022B083, 0xE5020000, "ADC_TMADCRES0_TSAXI0", 0xFFFFFF04, "PCIE_DSP_S2A_PROTSE"},
    {0x00225083, 0xE9800000, "PPU_CLC", 0xFB09031C, "LMU9_ACCENCFG_RGNUA"},
};

TEST_F(RegisterDatabaseTest, EveryDeviceTableLooksUpBothWays) {
    for (const TableEdgeCase& c : table_edges) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.id);
        // The silicon step (top four bits) does not choose the table.
        for (uint32_t step : {0x00000000u, 0x10000000u, 0xF0000000u}) {
            db.select_device(c.id | step);
            ASSERT_GT(db.count(), 0u);
            EXPECT_EQ(db.find_address(c.first_name), c.first_address);
            EXPECT_EQ(db.find_address(c.last_name), c.last_address);
            EXPECT_STREQ(db.find_name(c.first_address), c.first_name);
            EXPECT_STREQ(db.find_name(c.last_address), c.last_name);
            EXPECT_EQ(db.find_name(c.first_address - 4), nullptr);
            EXPECT_EQ(db.find_name(c.last_address + 4), nullptr);
        }
    }
}

// The shipped tables, each sorted by address, with names short enough for the records.
TEST_F(RegisterDatabaseTest, ShippedTablesAreSortedByAddress) {
    ASSERT_GT(register_table_count, 0u);
    for (uint32_t t = 0; t < register_table_count; ++t) {
        const RegisterTable& table = register_tables[t];
        SCOPED_TRACE(table.name);
        ASSERT_GT(table.count, 0u);
        for (uint32_t i = 0; i < table.count; ++i) {
            ASSERT_NE(table.entries[i].name, nullptr);
            EXPECT_LE(std::strlen(table.entries[i].name), register_name_max_length);
            if (i > 0) {
                EXPECT_LE(table.entries[i - 1].address, table.entries[i].address);
            }
        }
    }
}

TEST_F(RegisterDatabaseTest, UnalignedAddressFindsTheRegisterOfItsWord) {
    db.select_device(0x1021E083);  // QV3FxA, silicon step 1
    EXPECT_EQ(db.find_address("ZEPT4P_CLC"), 0xFA000000u);
    for (uint32_t a = 0xFA000000; a < 0xFA000004; ++a)
        EXPECT_STREQ(db.find_name(a), "ZEPT4P_CLC") << a;
    EXPECT_STREQ(db.find_name(0xFA000007), "ZEPT4P_OCS");

    // A byte register at an unaligned address is not found by its own address: the look-up asks
    // for the word below it, where this table has no register.
    db.select_device(0x00205083);  // QV2Fx
    EXPECT_EQ(db.find_address("MTU_MC0_CONFIG1"), 0xF0061002u);
    EXPECT_EQ(db.find_name(0xF0061002), nullptr);
    EXPECT_EQ(db.find_name(0xF0061000), nullptr);
}

TEST_F(RegisterDatabaseTest, IdsWithoutATableEmptyTheDatabase) {
    const uint32_t ids[] = {0x00219083, 0x0021A083, 0x0021B083, 0x0021C083, 0x00226083,
                            0x0A00ED83, 0x0A00DD83, 0x0A20ED83, 0x0A20DD83, 0x0A30ED83,
                            0x0BADBAD0, 0xFFFFFFFF, 0x10000000, 0x00000001};
    for (uint32_t id : ids) {
        SCOPED_TRACE(::testing::Message() << std::hex << id);
        db.select_device(0x00205083);
        ASSERT_EQ(db.find_address("PFI0_ECCR"), 0xA8080000u);
        db.select_device(id);
        EXPECT_EQ(db.count(), 0u);
        EXPECT_EQ(db.find_address("PFI0_ECCR"), 0u);
        EXPECT_EQ(db.find_name(0xA8080000), nullptr);
    }
}

TEST_F(RegisterDatabaseTest, SelectingZeroKeepsTheCurrentTable) {
    db.select_device(0x00205083);
    uint32_t count = db.count();
    db.select_device(0);
    EXPECT_EQ(db.count(), count);
    EXPECT_EQ(db.find_address("PFI0_ECCR"), 0xA8080000u);
    EXPECT_STREQ(db.find_name(0xFB7004F8), "DOM2_ACCEN1");

    RegisterDatabase empty;
    empty.select_device(0);
    EXPECT_EQ(empty.count(), 0u);
    EXPECT_EQ(empty.find_address("PFI0_ECCR"), 0u);
}

// Names handed out point into constant data: they stay valid across later selections.
TEST_F(RegisterDatabaseTest, NamesOutliveReselection) {
    db.select_device(0x00215083);
    const char* name = db.find_name(0xFB718000);
    ASSERT_STREQ(name, "MINIZEPT_CLC");
    db.select_device(0x00215083);
    EXPECT_EQ(db.find_name(0xFB718000), name);
    db.select_device(0x00219083);
    db.select_device(0x0021E083);
    EXPECT_STREQ(name, "MINIZEPT_CLC");
}

// The device tables name the registers of the mini module on the devices that have one, at the
// module's base address, and every register of both generation-3 trace modules.
TEST_F(RegisterDatabaseTest, TraceModuleRegistersFollowTheRegisterMaps) {
    struct MiniCase {
        uint32_t id;
        uint32_t base;
    };
    for (MiniCase c : {MiniCase{0x001E9083, 0xF9100000}, MiniCase{0x00215083, 0xFB718000},
                       MiniCase{0x00206083, 0xFB718000}, MiniCase{0x00207083, 0xFB718000}}) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.id);
        db.select_device(c.id);
        for (uint16_t n = 0; n < mz_num_regs; ++n) {
            EXPECT_STREQ(db.find_name(c.base + mz_reg_offset(n)), mz_reg_names[n]);
            EXPECT_EQ(db.find_address(mz_reg_names[n]), c.base + mz_reg_offset(n));
        }
    }
    for (uint32_t id : {0x0021E083u, 0x0022B083u, 0x00225083u}) {
        SCOPED_TRACE(::testing::Message() << std::hex << id);
        db.select_device(id);
        for (uint16_t n = 0; n < k3g_num_regs; ++n) {
            EXPECT_STREQ(db.find_name(0xFA000000 + k3g_reg_offset(n)), k3g_reg_names[n]);
            EXPECT_EQ(db.find_address(k3g_reg_names[n]), 0xFA000000 + k3g_reg_offset(n));
        }
    }
    // No mini module named on the QV2Fx; the full module of generations 1 and 2 is named nowhere.
    db.select_device(0x00205083);
    EXPECT_EQ(db.find_address("MINIZEPT_CLC"), 0u);
    for (const TableEdgeCase& c : table_edges) {
        db.select_device(c.id);
        EXPECT_EQ(db.find_address("ZEPT_CLC"), 0u) << std::hex << c.id;
    }
}

// The converter status register at 0xF0020028 has its generation's name.
TEST_F(RegisterDatabaseTest, ConverterStatusRegisterNamePerGeneration) {
    struct Case {
        uint32_t id;
        const char* name;
    };
    for (Case c : {Case{0x001E9083, "VADC_OCS"}, Case{0x00202083, "VADC_OCS"},
                   Case{0x00205083, "EVADC_OCS"}, Case{0x0020C083, "EVADC_OCS"}}) {
        db.select_device(c.id);
        EXPECT_STREQ(db.find_name(0xF0020028), c.name) << std::hex << c.id;
        EXPECT_EQ(db.find_address(c.name), 0xF0020028u);
    }
}

// A test table with aliases, a duplicated name and a byte register (addresses partly invented).
// clang-format off
const RegisterEntry alias_table[] = {
    {0xF0018000, "CAN_CLC"},
    {0xF0018210, "CAN_NBTEVR0"},
    {0xF0018210, "CAN_NBTR0"},
    {0xF001D054, "GETH_MAC_VLAN_TAG_DATA"},
    {0xF001D054, "GETH_MAC_VLAN_TAG_FILTER_0"},
    {0xF001D054, "GETH_MAC_VLAN_TAG_FILTER_1"},
    {0xF001D054, "GETH_MAC_VLAN_TAG_FILTER_4"},
    {0xF001D100, "DUP_REG"},
    {0xF001D200, "DUP_REG"},
    {0xF02B0429, "SDMMC0_PWR_CTRL"},
    {0xF02B042C, "SDMMC0_NEXT"},
};
// clang-format on

TEST_F(RegisterDatabaseTest, AliasesAndDuplicatedNames) {
    ASSERT_TRUE(install_register_table(0x00219083, alias_table, std::size(alias_table)));
    db.select_device(0x00219083);
    ASSERT_EQ(db.count(), std::size(alias_table));
    // Every alias finds its address; the address finds the first of its names in table order.
    EXPECT_EQ(db.find_address("CAN_NBTEVR0"), 0xF0018210u);
    EXPECT_EQ(db.find_address("CAN_NBTR0"), 0xF0018210u);
    EXPECT_STREQ(db.find_name(0xF0018210), "CAN_NBTEVR0");
    for (const char* n : {"GETH_MAC_VLAN_TAG_DATA", "GETH_MAC_VLAN_TAG_FILTER_0",
                          "GETH_MAC_VLAN_TAG_FILTER_1", "GETH_MAC_VLAN_TAG_FILTER_4"}) {
        EXPECT_EQ(db.find_address(n), 0xF001D054u) << n;
    }
    EXPECT_STREQ(db.find_name(0xF001D056), "GETH_MAC_VLAN_TAG_DATA");
    EXPECT_EQ(db.find_address("GETH_MAC_VLAN_TAG_FILTER_2"), 0u);
    // A name that occurs twice finds the first of its entries.
    EXPECT_EQ(db.find_address("DUP_REG"), 0xF001D100u);
    EXPECT_STREQ(db.find_name(0xF001D200), "DUP_REG");
    // The byte register is found by name; its own address looks up the word below it.
    EXPECT_EQ(db.find_address("SDMMC0_PWR_CTRL"), 0xF02B0429u);
    EXPECT_EQ(db.find_name(0xF02B0429), nullptr);
    EXPECT_STREQ(db.find_name(0xF02B042F), "SDMMC0_NEXT");
    // Near misses: prefixes, extensions, other case.
    for (const char* n : {"CAN_NBTR", "CAN_NBTR00", "can_nbtr0", "", "CAN_CLC "})
        EXPECT_EQ(db.find_address(n), 0u) << n;
}

// Names are compared over at most 128 characters.
TEST_F(RegisterDatabaseTest, NamesAgreeingInTheirFirst128CharactersAreEqual) {
    static const std::string base(128, 'R');
    static const std::string stored = base + "_STORED";
    static const std::string shorter(127, 'R');
    static const RegisterEntry long_names[] = {{0xF0000100, shorter.c_str()},
                                               {0xF0000200, stored.c_str()}};
    ASSERT_TRUE(install_register_table(0x00219083, long_names, 2));
    db.select_device(0x00219083);
    EXPECT_EQ(db.find_address((base + "_OTHER").c_str()), 0xF0000200u);
    EXPECT_EQ(db.find_address(base.c_str()), 0xF0000200u);
    EXPECT_EQ(db.find_address(shorter.c_str()), 0xF0000100u);
    EXPECT_EQ(db.find_address((shorter + "S").c_str()), 0u);
}

const RegisterEntry trigger_sources[] = {
    {0xF0037000, "INT_CLC"},
    {0xF0037010, "INT_OMISP"},
    {0xF0037014, "INT_OMISN"},
};

TEST_F(RegisterDatabaseTest, InstalledTableReplacesTheShippedOneForLaterSelections) {
    db.select_device(0x00205083);
    ASSERT_TRUE(install_register_table(0x10205083, trigger_sources, std::size(trigger_sources)));
    // The current selection is untouched until the id is selected again.
    EXPECT_EQ(db.find_address("PFI0_ECCR"), 0xA8080000u);
    EXPECT_EQ(db.find_address("INT_OMISP"), 0u);

    db.select_device(0x20205083);  // same device, another silicon step
    EXPECT_EQ(db.count(), std::size(trigger_sources));
    EXPECT_EQ(db.find_address("INT_OMISP"), 0xF0037010u);
    EXPECT_STREQ(db.find_name(0xF0037014), "INT_OMISN");
    EXPECT_EQ(db.find_address("PFI0_ECCR"), 0u);

    // Other databases (the library's own included) take the installed table as well.
    RegisterDatabase other;
    other.select_device(0x00205083);
    EXPECT_EQ(other.find_address("INT_CLC"), 0xF0037000u);
    // Other ids keep their shipped tables.
    other.select_device(0x00206083);
    EXPECT_EQ(other.find_address("INT_CLC"), 0u);
    EXPECT_EQ(other.find_address("PFI0_ECCR"), 0xA8080000u);

    remove_installed_register_tables();
    db.select_device(0x00205083);
    EXPECT_EQ(db.find_address("INT_OMISP"), 0u);
    EXPECT_EQ(db.find_address("PFI0_ECCR"), 0xA8080000u);
}

TEST_F(RegisterDatabaseTest, InstalledTableGivesAnIdWithoutTableItsRegisters) {
    ASSERT_TRUE(install_register_table(0x00219083, trigger_sources, std::size(trigger_sources)));
    db.select_device(0x00219083);
    EXPECT_EQ(db.find_address("INT_CLC"), 0xF0037000u);
    // Installing again replaces the table of the id; an empty table makes the id select nothing.
    ASSERT_TRUE(install_register_table(0x00219083, trigger_sources + 1, 1));
    db.select_device(0x00219083);
    EXPECT_EQ(db.count(), 1u);
    EXPECT_EQ(db.find_address("INT_CLC"), 0u);
    ASSERT_TRUE(install_register_table(0x0021E083, nullptr, 0));
    db.select_device(0x0021E083);
    EXPECT_EQ(db.count(), 0u);
    EXPECT_EQ(db.find_address("ZEPT4P_CLC"), 0u);
}

TEST_F(RegisterDatabaseTest, InstallationRefusesUnusableTables) {
    const RegisterEntry unsorted[] = {{0xF0000010, "B"}, {0xF0000000, "A"}};
    const RegisterEntry unnamed[] = {{0xF0000000, "A"}, {0xF0000010, nullptr}};
    EXPECT_FALSE(install_register_table(0x00219083, unsorted, 2));
    EXPECT_FALSE(install_register_table(0x00219083, unnamed, 2));
    EXPECT_FALSE(install_register_table(0x00219083, nullptr, 3));
    EXPECT_FALSE(install_register_table(0, trigger_sources, 1));
    db.select_device(0x00219083);
    EXPECT_EQ(db.count(), 0u);

    // The slots run out; an id that already has a slot can still be replaced.
    for (uint32_t i = 0; i < register_table_override_slots; ++i) {
        ASSERT_TRUE(install_register_table(0x00300083 + (i << 12), trigger_sources, 1)) << i;
    }
    EXPECT_FALSE(install_register_table(0x00219083, trigger_sources, 1));
    EXPECT_TRUE(install_register_table(0x00300083, trigger_sources, 2));
    db.select_device(0x00300083);
    EXPECT_EQ(db.count(), 2u);
}

}  // namespace
}  // namespace zept
