// The trigger-bus lanes of every device that takes the trigger-bus point, through
// zept_configurator: a lane switches on peripheral trigger-source registers whose addresses come
// from the device's register-name table. The shipped tables name none of them (but the converter's
// fixed EVADC_OCS), so such a lane is refused with the names of the registers it lacks and changes
// nothing; the same library built with tables that name them (trigger_source_names/, as a device's
// full register data names them) takes the lane, exports it whole with its lane enables and loads
// it back from a saved file. A lane of a source the device does not have switches nothing on.
#include <algorithm>
#include <map>

#include "config_model/catalogue/device_catalogue.h"
#include "tests/catalogue_ids.h"
#include "configurator_library.h"

namespace {

using namespace zept_test;

// Registers of the lanes' family of devices: generations 1 and 2 (full and mini modules), or 3.
enum class Family { k12g, k3g };

Family family_of(uint32_t id) {
    return zept::find_device_descriptor(id)->generation == 3 ? Family::k3g : Family::k12g;
}

zctrl_otgb16_ctrl lane(uint8_t src, uint16_t ts16, uint16_t instance = 0) {
    zctrl_otgb16_ctrl l{};
    l.src = src;
    l.ts16 = ts16;
    l.instance = instance;
    return l;
}

zctrl_otgb16_ctrl with_params(zctrl_otgb16_ctrl l, std::initializer_list<uint32_t> values) {
    l.param.num_param = static_cast<uint16_t>(values.size());
    std::copy(values.begin(), values.end(), l.param.value);
    return l;
}

// One lane a device's source takes: the registers it writes, in the order of the lists (the lane
// enables first), each looked up by name in the device's register-name table.
struct LaneCase {
    const char* what;
    Family family;
    zctrl_otgb16_ctrl lane;
    std::vector<std::string> registers;
    // Power-management lanes are read back on generation 2 only: on generation 1 they switch
    // nothing on.
    bool read_back_on_generation_1 = true;
};

std::vector<LaneCase> lane_cases() {
    const std::vector<std::string> int_enables = {"INT_OMISP", "INT_OMISN"};
    const std::vector<std::string> cbs_enables = {"CBS_OMISP", "CBS_OMISN"};
    auto k12g = [&](const char* what, zctrl_otgb16_ctrl l, std::vector<std::string> own,
                    bool generation_1 = true) {
        std::vector<std::string> registers = int_enables;
        registers.insert(registers.end(), own.begin(), own.end());
        return LaneCase{what, Family::k12g, l, registers, generation_1};
    };
    auto k3g = [&](const char* what, zctrl_otgb16_ctrl l, std::vector<std::string> own) {
        std::vector<std::string> registers = cbs_enables;
        registers.insert(registers.end(), own.begin(), own.end());
        return LaneCase{what, Family::k3g, l, registers};
    };
    return {
        k12g("INT SSI", lane(ZCTRL_OTGB_SRC_INT, ZCTRL_OTGB_TS16_INT_SSI), {"INT_OSSIC"}),
        k12g("INT SP", with_params(lane(ZCTRL_OTGB_SRC_INT, ZCTRL_OTGB_TS16_INT_SP), {2}),
             {"INT_OIT"}),
        k12g("INT IS",
             with_params(lane(ZCTRL_OTGB_SRC_INT, ZCTRL_OTGB_TS16_INT_IS),
                         {0x12, 0x345, 0x6, 0xFFF, 0x78}),
             {"INT_OIXTS", "INT_OIXMS", "INT_OIXS0", "INT_OIXS1"}),
        k12g("INT SPA", lane(ZCTRL_OTGB_SRC_INT, ZCTRL_OTGB_TS16_INT_SPA), {"INT_OIXTS"}),
        k12g("DMA", lane(ZCTRL_OTGB_SRC_DMA, ZCTRL_OTGB_TS16_DMA_PF), {"DMA_OTSS"}),
        k12g("DMA channels", lane(ZCTRL_OTGB_SRC_DMA, ZCTRL_OTGB_TS16_DMA_C79), {"DMA_OTSS"}),
        k12g("SMU", lane(ZCTRL_OTGB_SRC_SMU, ZCTRL_OTGB_TS16_SMU_SMU), {"SMU_OCS"}),
        k12g("VADC", lane(ZCTRL_OTGB_SRC_VADC, ZCTRL_OTGB_TS16_VADC_SSIGF), {"EVADC_OCS"}),
        k12g("PMS ADCMON",
             with_params(lane(ZCTRL_OTGB_SRC_PMS, ZCTRL_OTGB_TS16_PMS_ADCMON), {3, 5}),
             {"PMS_OTSS", "PMS_OTSC0", "PMS_OTSC1"}, false),
        k12g("PMS EVRCON",
             with_params(lane(ZCTRL_OTGB_SRC_PMS, ZCTRL_OTGB_TS16_PMS_EVRCON), {4, 0x12, 0x34}),
             {"PMS_OTSS", "PMS_OTSC0", "PMS_OTSC1"}, false),
        k3g("INT SP", with_params(lane(ZCTRL_OTGB_SRC_INT, ZCTRL_OTGB_TS16_INT_SP), {9}),
            {"INT_OCS", "INT_OIT"}),
        k3g("INT IS",
            with_params(lane(ZCTRL_OTGB_SRC_INT, ZCTRL_OTGB_TS16_INT_IS),
                        {0x12, 0x345, 0x6, 0xFFF, 0x78}),
            {"INT_OCS", "INT_OIXMS", "INT_OIXS0", "INT_OIXS1"}),
        k3g("INT SPA", lane(ZCTRL_OTGB_SRC_INT, ZCTRL_OTGB_TS16_INT_SPA), {"INT_OCS"}),
        k3g("DMA", lane(ZCTRL_OTGB_SRC_DMA, ZCTRL_OTGB_TS16_DMA_PF), {"DMA0_OTSS"}),
        k3g("DMA 1", lane(ZCTRL_OTGB_SRC_DMA, ZCTRL_OTGB_TS16_DMA_C127, 1), {"DMA1_OTSS"}),
        k3g("SMU", lane(ZCTRL_OTGB_SRC_SMU, ZCTRL_OTGB_TS16_SMU_SAFE1), {"SMU_OCS"}),
        k3g("ADC", with_params(lane(ZCTRL_OTGB_SRC_VADC, ZCTRL_OTGB_TS16_ADC_TS1), {0}),
            {"ADC_OCSTM"}),
        k3g("PMS", with_params(lane(ZCTRL_OTGB_SRC_PMS, ZCTRL_OTGB_TS16_PMS_PMS), {11}),
            {"PMS_OTSS", "PMS_OTSC0"}),
        k3g("ERAY 1", lane(ZCTRL_OTGB_SRC_ERAY, ZCTRL_OTGB_TS16_ERAY_MC, 1), {"ERAY1_OTSS"}),
        k3g("CAN 3", lane(ZCTRL_OTGB_SRC_CAN, ZCTRL_OTGB_TS16_CAN_CAN, 3), {"CAN3_OCS"}),
        k3g("HSSL 1", lane(ZCTRL_OTGB_SRC_HSSL, ZCTRL_OTGB_TS16_HSSL_ERR, 1), {"HSSL1_OCS"}),
        k3g("HSCT", lane(ZCTRL_OTGB_SRC_HSCT, ZCTRL_OTGB_TS16_HSCT_HSCT), {"HSCT0_OCS"}),
        k3g("GTM",
            with_params(lane(ZCTRL_OTGB_SRC_GTM, ZCTRL_OTGB_TS16_GTM_IOS),
                        {2, 0x1234567, 1, 0xABCDEF, 0, 0x12, 1, 0x345, 5, 1, 2, 3, 4, 5, 6, 7}),
            {"GTM_KRAB_OTBU0T", "GTM_KRAB_OTBU1T", "GTM_KRAB_OTBU2T", "GTM_KRAB_OTBU3T",
             "GTM_KRAB_OTSS", "GTM_KRAB_OTSC0"}),
        k3g("GTM MCS", lane(ZCTRL_OTGB_SRC_GTM, ZCTRL_OTGB_TS16_GTM_MCSO), {"GTM_KRAB_OTSS"}),
        k3g("EGTM",
            with_params(lane(ZCTRL_OTGB_SRC_EGTM, ZCTRL_OTGB_TS16_EGTM_IOS),
                        {1, 0x7654321, 0, 0x1, 1, 0xFFFFFF, 0, 0, 7, 7, 6, 5, 4, 3, 2, 1}),
            {"EGTM_KRAB_OTBU0T", "EGTM_KRAB_OTBU1T", "EGTM_KRAB_OTBU2T", "EGTM_KRAB_OTBU3T",
             "EGTM_KRAB_OTSS", "EGTM_KRAB_OTSC0"}),
        k3g("SBCU", lane(ZCTRL_OTGB_SRC_SBCU, ZCTRL_OTGB_TS16_BCU_BCU), {"SBCU_OCS"}),
        k3g("CBCU", lane(ZCTRL_OTGB_SRC_CBCU, ZCTRL_OTGB_TS16_BCU_BCU), {"CBCU_OCS"}),
        k3g("CSS", lane(ZCTRL_OTGB_SRC_CSS, ZCTRL_OTGB_TS16_CSS_CSS), {"CSS0_DBGCFG"}),
        k3g("PCIE", lane(ZCTRL_OTGB_SRC_PCIE, ZCTRL_OTGB_TS16_PCIE_PCIE2), {"PCIE0_DSP_OTSS"}),
        k3g("PPU", lane(ZCTRL_OTGB_SRC_PPUC, ZCTRL_OTGB_TS16_PPU_PPU), {"PPUC_OSTBC"}),
    };
}

// Lanes of sources a device does not have: the classes after the power management on generations
// 1 and 2, the items of generations 1 and 2 that generation 3 lacks.
struct LackedCase {
    const char* what;
    Family family;
    zctrl_otgb16_ctrl lane;
};

const LackedCase lacked_cases[] = {
    {"ERAY", Family::k12g, lane(ZCTRL_OTGB_SRC_ERAY, ZCTRL_OTGB_TS16_ERAY_SEP)},
    {"CAN", Family::k12g, lane(ZCTRL_OTGB_SRC_CAN, ZCTRL_OTGB_TS16_CAN_CAN)},
    {"HSSL", Family::k12g, lane(ZCTRL_OTGB_SRC_HSSL, ZCTRL_OTGB_TS16_HSSL_STR)},
    {"GTM", Family::k12g, lane(ZCTRL_OTGB_SRC_GTM, ZCTRL_OTGB_TS16_GTM_IOS)},
    {"EGTM", Family::k12g, lane(ZCTRL_OTGB_SRC_EGTM, ZCTRL_OTGB_TS16_EGTM_IOS)},
    {"PPU", Family::k12g, lane(ZCTRL_OTGB_SRC_PPUC, ZCTRL_OTGB_TS16_PPU_PPU)},
    {"INT SSI", Family::k3g, lane(ZCTRL_OTGB_SRC_INT, ZCTRL_OTGB_TS16_INT_SSI)},
    {"SMU of generations 1 and 2", Family::k3g, lane(ZCTRL_OTGB_SRC_SMU, ZCTRL_OTGB_TS16_SMU_SMU)},
    {"VADC of generations 1 and 2", Family::k3g,
     lane(ZCTRL_OTGB_SRC_VADC, ZCTRL_OTGB_TS16_VADC_SSIGC)},
    {"PMS of generations 1 and 2", Family::k3g,
     lane(ZCTRL_OTGB_SRC_PMS, ZCTRL_OTGB_TS16_PMS_ADCMON)},
    {"converter item of generation 3", Family::k12g,
     lane(ZCTRL_OTGB_SRC_VADC, ZCTRL_OTGB_TS16_ADC_TS1)},
    {"converter item of generation 3, 2", Family::k12g,
     lane(ZCTRL_OTGB_SRC_VADC, ZCTRL_OTGB_TS16_ADC_TS2)},
    {"DMA without item", Family::k12g, lane(ZCTRL_OTGB_SRC_DMA, 203)},
    {"SMU item of generation 3", Family::k12g, lane(ZCTRL_OTGB_SRC_SMU, ZCTRL_OTGB_TS16_SMU_SAFE0)},
    {"PMS item of generation 3", Family::k12g, lane(ZCTRL_OTGB_SRC_PMS, ZCTRL_OTGB_TS16_PMS_PMS)},
};

// The name of the registers of the lane enables, which every lane that switches a source on writes.
bool is_lane_enable(const std::string& name) {
    return name == "INT_OMISP" || name == "INT_OMISN" || name == "CBS_OMISP" || name == "CBS_OMISN";
}

// Every catalogue id that takes the trigger-bus point.
std::vector<uint32_t> trigger_bus_ids(Configurator& cl) {
    std::vector<uint32_t> taken;
    for (uint32_t id : zept_test::catalogue_key_ids(true)) {
        if (cl.init(id) == ZEPTL_RET_SUCCESS &&
            cl.setup_opoint(ZCTRL_OPOINT_OTGB) == ZEPTL_RET_SUCCESS)
            taken.push_back(id);
    }
    return taken;
}

// What a library exports for its configuration: the records of the variant and its clean-up, and
// the register lines of the file it saves.
struct Exported {
    std::vector<std::pair<uint32_t, uint32_t>> record;
    std::vector<std::pair<uint32_t, uint32_t>> cleanup;
    std::vector<std::string> file;
};

std::vector<std::pair<uint32_t, uint32_t>> pairs_of(const zeptl_zeptc_st& record) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t i = 0; i < record.num_reg; ++i)
        pairs.emplace_back(record.reg_data[i], record.reg_data[record.vsi + i]);
    return pairs;
}

Exported exported(Configurator& cl, zeptl_crsv_et variant = ZEPTL_CRSV_HOT) {
    Exported e;
    const zeptl_zeptc_st* record = nullptr;
    const zeptl_zeptc_st* cleanup = nullptr;
    EXPECT_EQ(cl.get_zeptconfig(variant, &record, &cleanup), ZEPTL_RET_SUCCESS);
    if (record == nullptr || cleanup == nullptr) return e;
    e.record = pairs_of(*record);
    e.cleanup = pairs_of(*cleanup);
    const std::string path = scratch_dir() + "/lanes.zeptc";
    EXPECT_EQ(cl.save_zeptc_file(variant, path.c_str()), ZEPTL_RET_SUCCESS);
    e.file = read_lines(path);
    return e;
}

// The register lines of a saved file by address: value and name.
std::map<uint32_t, std::pair<uint32_t, std::string>> file_registers(
    const std::vector<std::string>& lines) {
    std::map<uint32_t, std::pair<uint32_t, std::string>> registers;
    for (const RegisterWrite& w : register_writes(lines)) registers[w.address] = {w.value, w.name};
    return registers;
}

zctrl_otgb_ctrl_st lanes_with(uint32_t number, const zctrl_otgb16_ctrl& l) {
    zctrl_otgb_ctrl_st lanes{};
    lanes.otgb16[number] = l;
    return lanes;
}

// Compares two lanes field by field (the padding of the record is not compared).
void expect_lane(const zctrl_otgb16_ctrl& got, const zctrl_otgb16_ctrl& want) {
    EXPECT_EQ(got.src, want.src);
    EXPECT_EQ(got.instance, want.instance);
    EXPECT_EQ(got.ts16, want.ts16);
    EXPECT_EQ(got.param.num_param, want.param.num_param);
    EXPECT_EQ(got.param.reset, want.param.reset);
    for (int k = 0; k < 32; ++k) EXPECT_EQ(got.param.value[k], want.param.value[k]) << k;
}

void expect_lanes(Configurator& cl, const zctrl_otgb_ctrl_st& want) {
    zctrl_otgb_ctrl_st got;
    std::memset(&got, 0xA5, sizeof got);
    ASSERT_EQ(cl.get_otgb_ctrl(&got), ZEPTL_RET_SUCCESS);
    for (int l = 0; l < 2; ++l) {
        SCOPED_TRACE(testing::Message() << "lane " << l);
        expect_lane(got.otgb16[l], want.otgb16[l]);
    }
}

std::string refusal_text(const std::vector<std::string>& names) {
    std::string text = "Trigger-bus registers not in the device's register names:";
    for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? " " : ", ") + names[i];
    return text;
}

// The registers of a lane that a device's register names lack: in the shipped tables all but the
// converter's EVADC_OCS, whose address is fixed.
std::vector<std::string> lacking_in_shipped_tables(const std::vector<std::string>& registers) {
    std::vector<std::string> lacking;
    for (const std::string& r : registers) {
        if (r != "EVADC_OCS") lacking.push_back(r);
    }
    return lacking;
}

std::string error_of(Configurator& cl) {
    const char* text = cl.get_error();
    return text != nullptr ? text : "(null)";
}

// A lane that needs a register the device's table does not name is refused with their names, and
// the configuration stays as it was: its records, its file and its lanes.
void expect_refused(Configurator& cl, const LaneCase& c, uint32_t number) {
    const Exported before = exported(cl);
    const zctrl_otgb_ctrl_st lanes = lanes_with(number, c.lane);
    EXPECT_EQ(cl.set_otgb_ctrl(&lanes), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED);
    EXPECT_EQ(error_of(cl), refusal_text(lacking_in_shipped_tables(c.registers)));
    const Exported after = exported(cl);
    EXPECT_EQ(after.record, before.record);
    EXPECT_EQ(after.cleanup, before.cleanup);
    EXPECT_EQ(after.file, before.file);
    expect_lanes(cl, zctrl_otgb_ctrl_st{});
}

// A lane whose registers the device's table names goes out whole: the exports add exactly its
// registers, the lane enables with the lane's 16 bits, and the clean-up takes each back; a file
// saved of every configuration variant loads back to the same lanes and the same record.
void expect_whole(Configurator& cl, uint32_t id, const LaneCase& c, uint32_t number) {
    const Exported before = exported(cl);
    const zctrl_otgb_ctrl_st lanes = lanes_with(number, c.lane);
    ASSERT_EQ(cl.set_otgb_ctrl(&lanes), ZEPTL_RET_SUCCESS) << error_of(cl);
    EXPECT_EQ(cl.get_error(), nullptr);
    const zctrl_otgb_ctrl_st want = lanes;
    expect_lanes(cl, want);

    const Exported after = exported(cl);
    const auto old_lines = file_registers(before.file);
    std::vector<std::string> added;
    for (const auto& entry : file_registers(after.file)) {
        const uint32_t address = entry.first;
        const auto& [value, name] = entry.second;
        if (old_lines.count(address) != 0) continue;
        added.push_back(name);
        if (is_lane_enable(name)) {
            EXPECT_EQ(value, 0xFFFFu << (16 * number)) << name;
        }
        const auto has_address = [address](const std::pair<uint32_t, uint32_t>& pair) {
            return pair.first == address;
        };
        EXPECT_TRUE(std::any_of(after.record.begin(), after.record.end(), has_address)) << name;
        EXPECT_TRUE(std::any_of(after.cleanup.begin(), after.cleanup.end(), has_address)) << name;
    }
    std::sort(added.begin(), added.end());
    std::vector<std::string> expected = c.registers;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(added, expected);

    for (const zeptl_crsv_et variant :
         {ZEPTL_CRSV_HOT, ZEPTL_CRSV_HAR, ZEPTL_CRSV_NO_START, ZEPTL_CRSV_NO_FRILLS}) {
        SCOPED_TRACE(testing::Message() << "variant " << variant);
        const std::string path = scratch_dir() + "/lanes_saved.zeptc";
        ASSERT_EQ(cl.save_zeptc_file(variant, path.c_str()), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(cl.init(id), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(cl.load_zeptc_file(path.c_str()), ZEPTL_RET_SUCCESS) << error_of(cl);
        expect_lanes(cl, want);
        EXPECT_EQ(exported(cl).record, after.record);
    }
}

// A lane of a source the device does not have is taken and switches nothing on: it reads back
// disabled, no lane is enabled and nothing of the exports changes.
void expect_lacked(Configurator& cl, const LackedCase& c, uint32_t number) {
    const Exported before = exported(cl);
    const zctrl_otgb_ctrl_st lanes = lanes_with(number, c.lane);
    EXPECT_EQ(cl.set_otgb_ctrl(&lanes), ZEPTL_RET_SUCCESS) << error_of(cl);
    EXPECT_EQ(cl.get_error(), nullptr);
    expect_lanes(cl, zctrl_otgb_ctrl_st{});
    const Exported after = exported(cl);
    for (const auto& [address, line] : file_registers(after.file)) {
        EXPECT_FALSE(is_lane_enable(line.second)) << line.second;
    }
    EXPECT_EQ(after.record, before.record);
    EXPECT_EQ(after.cleanup, before.cleanup);
    EXPECT_EQ(after.file, before.file);
}

// Whether a lane case switches nothing on on the device: a power-management lane of generation 1.
bool switches_nothing_on(const LaneCase& c, uint32_t id) {
    return !c.read_back_on_generation_1 && zept::find_device_descriptor(id)->generation == 1;
}

Configurator& trigger_sources_lib() {
    static Configurator c = load_configurator(ZEPT_CONFIGURATOR_TRIGGER_SOURCES_LIB);
    return c;
}

// The shipped register-name tables place no trigger-source register but EVADC_OCS: every lane that
// switches a source on is refused, on both lanes of every device that takes the trigger bus.
TEST(TriggerBusLanes, ALaneWhoseRegistersTheDeviceCannotPlaceIsRefused) {
    Configurator& cl = lib();
    ASSERT_NE(cl.handle, nullptr) << dlerror();
    const std::vector<uint32_t> ids = trigger_bus_ids(cl);
    EXPECT_FALSE(ids.empty());
    size_t rows = 0;
    for (uint32_t id : ids) {
        for (const LaneCase& c : lane_cases()) {
            if (c.family != family_of(id)) continue;
            for (uint32_t number = 0; number < 2; ++number) {
                SCOPED_TRACE(testing::Message()
                             << std::hex << id << " " << c.what << " lane " << number);
                ASSERT_EQ(cl.init(id), ZEPTL_RET_SUCCESS);
                ASSERT_EQ(cl.setup_opoint(ZCTRL_OPOINT_OTGB), ZEPTL_RET_SUCCESS);
                if (switches_nothing_on(c, id)) {
                    expect_lacked(cl, {c.what, c.family, c.lane}, number);
                } else {
                    expect_refused(cl, c, number);
                }
                ++rows;
            }
        }
    }
    EXPECT_GT(rows, 0u);
}

// With register names that place the trigger-source registers, the same library takes every lane
// on the devices whose table holds them, and refuses it on those without a table of their own.
TEST(TriggerBusLanes, ALaneWhoseRegistersTheDeviceNamesGoesOutWholeAndReloads) {
    Configurator& cl = trigger_sources_lib();
    ASSERT_NE(cl.handle, nullptr) << dlerror();
    const std::vector<uint32_t> ids = trigger_bus_ids(cl);
    EXPECT_FALSE(ids.empty());
    size_t taken = 0;
    for (uint32_t id : ids) {
        const bool has_table =
            zept::device_register_table(zept::device_configured_as(id)) != nullptr;
        for (const LaneCase& c : lane_cases()) {
            if (c.family != family_of(id)) continue;
            for (uint32_t number = 0; number < 2; ++number) {
                SCOPED_TRACE(testing::Message()
                             << std::hex << id << " " << c.what << " lane " << number);
                ASSERT_EQ(cl.init(id), ZEPTL_RET_SUCCESS);
                ASSERT_EQ(cl.setup_opoint(ZCTRL_OPOINT_OTGB), ZEPTL_RET_SUCCESS);
                if (switches_nothing_on(c, id)) {
                    expect_lacked(cl, {c.what, c.family, c.lane}, number);
                } else if (has_table) {
                    expect_whole(cl, id, c, number);
                    ++taken;
                } else {
                    expect_refused(cl, c, number);
                }
            }
        }
    }
    EXPECT_GT(taken, 0u);
}

// Sources a device does not have are no failure with either library.
TEST(TriggerBusLanes, ALaneOfASourceTheDeviceLacksSwitchesNothingOn) {
    for (const bool shipped : {true, false}) {
        Configurator& cl = shipped ? lib() : trigger_sources_lib();
        ASSERT_NE(cl.handle, nullptr) << dlerror();
        for (uint32_t id : trigger_bus_ids(cl)) {
            for (const LackedCase& c : lacked_cases) {
                if (c.family != family_of(id)) continue;
                for (uint32_t number = 0; number < 2; ++number) {
                    SCOPED_TRACE(testing::Message() << (shipped ? "shipped " : "named ") << std::hex
                                                    << id << " " << c.what << " lane " << number);
                    ASSERT_EQ(cl.init(id), ZEPTL_RET_SUCCESS);
                    ASSERT_EQ(cl.setup_opoint(ZCTRL_OPOINT_OTGB), ZEPTL_RET_SUCCESS);
                    expect_lacked(cl, c, number);
                }
            }
        }
    }
}

// Every source class with every item (of any class, and none) on either lane of every device that
// takes the trigger bus, with both libraries: a lane that reads back disabled changes no export,
// alone or beside a lane that goes out (which then goes out as it does alone).
TEST(TriggerBusLanes, ALaneThatReadsBackDisabledChangesNoExport) {
    // The items of every class, and some that no class has.
    const uint16_t items[] = {0,    101,  102,  111,  112,  201,  202,  203,  208,  209,  210,
                              211,  212,  213,  214,  215,  216,  301,  302,  303,  304,  305,
                              401,  402,  403,  404,  405,  501,  502,  503,  511,  512,  513,
                              601,  602,  701,  801,  802,  901,  1001, 1002, 1003, 1004, 1005,
                              1101, 1201, 1301, 1401, 1402, 1403, 1501};
    const auto record = [](Configurator& cl) {
        const zeptl_zeptc_st* r = nullptr;
        EXPECT_EQ(cl.get_zeptconfig(ZEPTL_CRSV_HOT, &r, nullptr), ZEPTL_RET_SUCCESS);
        return r != nullptr ? pairs_of(*r) : std::vector<std::pair<uint32_t, uint32_t>>{};
    };
    size_t disabled = 0;
    for (const bool shipped : {true, false}) {
        Configurator& cl = shipped ? lib() : trigger_sources_lib();
        ASSERT_NE(cl.handle, nullptr) << dlerror();
        for (uint32_t id : trigger_bus_ids(cl)) {
            // The lane that goes out beside: one that the named tables take on every device.
            const zctrl_otgb16_ctrl working =
                family_of(id) == Family::k12g ? lane(ZCTRL_OTGB_SRC_INT, ZCTRL_OTGB_TS16_INT_SSI)
                                              : lane(ZCTRL_OTGB_SRC_INT, ZCTRL_OTGB_TS16_INT_SPA);
            for (uint32_t number = 0; number < 2; ++number) {
                ASSERT_EQ(cl.init(id), ZEPTL_RET_SUCCESS);
                ASSERT_EQ(cl.setup_opoint(ZCTRL_OPOINT_OTGB), ZEPTL_RET_SUCCESS);
                const auto alone_none = record(cl);
                const zctrl_otgb_ctrl_st alone_lanes = lanes_with(1 - number, working);
                const bool working_taken = cl.set_otgb_ctrl(&alone_lanes) == ZEPTL_RET_SUCCESS;
                const auto alone_working = record(cl);
                for (uint32_t src = 1; src <= 17; ++src) {
                    for (const uint16_t item : items) {
                        SCOPED_TRACE(testing::Message()
                                     << (shipped ? "shipped " : "named ") << std::hex << id
                                     << std::dec << " src " << src << " item " << item << " lane "
                                     << number);
                        ASSERT_EQ(cl.init(id), ZEPTL_RET_SUCCESS);
                        ASSERT_EQ(cl.setup_opoint(ZCTRL_OPOINT_OTGB), ZEPTL_RET_SUCCESS);
                        zctrl_otgb_ctrl_st lanes =
                            lanes_with(number, lane(static_cast<uint8_t>(src), item));
                        if (cl.set_otgb_ctrl(&lanes) != ZEPTL_RET_SUCCESS) continue;
                        zctrl_otgb_ctrl_st read{};
                        ASSERT_EQ(cl.get_otgb_ctrl(&read), ZEPTL_RET_SUCCESS);
                        if (read.otgb16[number].src != 0) continue;
                        EXPECT_EQ(record(cl), alone_none);
                        ++disabled;
                        if (!working_taken) continue;
                        lanes.otgb16[1 - number] = working;
                        ASSERT_EQ(cl.set_otgb_ctrl(&lanes), ZEPTL_RET_SUCCESS) << error_of(cl);
                        EXPECT_EQ(record(cl), alone_working) << "beside a working lane";
                    }
                }
            }
        }
    }
    EXPECT_GT(disabled, 10000u);
}

}  // namespace
