// Generation-3 class: creation, device set-up, register access by address and offset, register
// names and defaults, the default image with its not-set marker, the masked access seen through
// the time-stamp mode, and the per-point data-trace state.
#include <gtest/gtest.h>

#include <vector>

#include "config_model/config_object/config_regs.h"
#include "test_k3g_support.h"

namespace zept::k3gtest {
namespace {

// Every register is read by its offset, and EXPECT_TRUE flags any register whose offset get_reg
// cannot resolve. That lets whole images be compared before and after an operation.
std::vector<uint32_t> image(CZeptConfigRegs& object) {
    std::vector<uint32_t> words;
    for (uint16_t n = 0; n < k3g_num_regs; ++n) {
        uint32_t v = 0;
        EXPECT_TRUE(object.get_reg(k3g_reg_offset(n), &v)) << n;
        words.push_back(v);
    }
    return words;
}

TEST(K3gDevice, CreatedObjectIsReadOnlyAndStartsZeroed) {
    // A created object has no device yet; the tests below call make for a device before any useful
    // work.
    const std::unique_ptr<CZeptConfigRegs> made = CZeptConfigRegsK3g::create();
    CZeptConfigRegs* object = made.get();
    ASSERT_NE(dynamic_cast<CZeptConfigRegsK3g*>(object), nullptr);
    EXPECT_TRUE(object->is_read_only());
    EXPECT_EQ(object->device_type(), 0u);
    // Nothing of the image is left to chance before the first reset.
    for (uint32_t v : image(*object)) EXPECT_EQ(v, 0u);
    // The sources are pre-filled with 9 so that a getter that writes nothing cannot pass for one
    // that writes zeros.
    uint8_t sources[3] = {9, 9, 9};
    object->get_otgb_sources(sources);
    EXPECT_EQ(sources[0] | sources[1] | sources[2], 0);

    EXPECT_FALSE(object->set_reg(module_window + offset_of("ZEPT4P_FIFOTOP"), 5));
    // accepted starts at 7 so that the refused write can be seen setting it to 0.
    uint16_t accepted = 7;
    const uint32_t addresses[1] = {module_window};
    const uint32_t values[1] = {1};
    EXPECT_FALSE(object->set_regs(addresses, values, 1, &accepted));
    EXPECT_EQ(accepted, 0);
    object->set_mcx_time(ZCTRL_TIME_TICKS);
    // set_mcx_time on a read-only object must neither change the image nor mark it modified.
    EXPECT_FALSE(object->is_modified());
    for (uint32_t v : image(*object)) EXPECT_EQ(v, 0u);
}

TEST(K3gDevice, ResetImageIsTheDefaultTableWithTheMarkerInPresentModules) {
    struct Case {
        uint32_t device;
        bool marker4, marker2;
    };
    // qv3dx has only ZEPT4P and qv3bx only ZEPT2P, so each device sets the marker only in the
    // MCXEVT0 of its own module(s).
    const Case cases[] = {{qv3gx_id, true, true}, {qv3dx_id, true, false}, {qv3bx_id, false, true}};
    const uint16_t evt4 = number_of("ZEPT4P_MCXEVT0");
    const uint16_t evt2 = number_of("ZEPT2P_MCXEVT0");
    for (const Case& c : cases) {
        auto object = make(c.device);
        EXPECT_FALSE(object->is_read_only());
        EXPECT_TRUE(object->is_modified());
        const std::vector<uint32_t> words = image(*object);
        int nonzero_defaults = 0;
        for (uint16_t n = 0; n < k3g_num_regs; ++n) {
            uint32_t expected = k3g_reg_default(n);
            nonzero_defaults += expected != 0 ? 1 : 0;
            if ((n == evt4 && c.marker4) || (n == evt2 && c.marker2)) expected = unset_marker;
            EXPECT_EQ(words[n], expected) << hex(c.device) << " " << k3g_reg_names[n];
        }
        // The count of nonzero defaults fixes the default table, so a changed entry shows up even
        // where it equals the value under test.
        EXPECT_EQ(nonzero_defaults, 196);
    }
}

TEST(K3gDevice, ModuleLayoutFollowsTheBlockCount) {
    struct Case {
        uint32_t device;
        bool zept4p, zept2p;
    };
    const Case cases[] = {{qv3gx_id, true, true},  {qv3fx_a_step1_id, true, true},
                          {qv3ex_id, true, false}, {qv3cx_id, true, false},
                          {qv3bx_id, false, true}, {qv3ax_id, false, true}};
    for (const Case& c : cases) {
        auto object = make(c.device);
        EXPECT_EQ(object->has_zept4p(), c.zept4p) << hex(c.device);
        EXPECT_EQ(object->has_zept2p(), c.zept2p) << hex(c.device);
        // window_first is the same module_window for every device, whichever modules are present.
        EXPECT_EQ(object->window_first(), module_window);
    }
}

TEST(K3gDevice, RegisterAccessByOffsetAndByAddress) {
    auto object = make(qv3gx_id);
    set(*object, "ZEPT2P_MUX", 0x0908);
    uint32_t v = 0;
    // 0x40014 is taken as an offset, while module_window + 0x40014 is taken as an address of the
    // same register.
    ASSERT_TRUE(object->get_reg(0x40014, &v));  // offset form
    EXPECT_EQ(v, 0x0908u);
    v = 0;
    ASSERT_TRUE(object->get_reg(module_window + 0x40014, &v));
    EXPECT_EQ(v, 0x0908u);
    EXPECT_FALSE(object->set_reg(0x40014, 1));  // offsets are not taken by set_reg
    EXPECT_EQ(reg(*object, "ZEPT2P_MUX"), 0x0908u);

    struct Case {
        uint32_t key;
        bool found;
    };
    // 0x1010F8 resolves but 0x1010FC does not. 0xF881FD00 can be written but not read back, while
    // 0xF881FD50 reads back. A failed read must leave value at its 0x5A5A5A5A filler.
    const Case reads[] = {{0x10, false},
                          {0x2004, false},
                          {0xA000, false},
                          {0x1010F8, true},
                          {0x1010FC, false},
                          {module_window + 0x1010F8, true},
                          {module_window + 0x101FFC, false},
                          {0xF881FD00, false},
                          // CPU0_TRCCFG, a core's trace register: read as set_reg writes it.
                          {0xF881FD50, true}};
    for (const Case& c : reads) {
        uint32_t value = 0x5A5A5A5A;
        EXPECT_EQ(object->get_reg(c.key, &value), c.found) << hex(c.key);
        if (!c.found) {
            EXPECT_EQ(value, 0x5A5A5A5Au);
        }
    }
}

TEST(K3gDevice, WritesThatAreTakenWithoutARegister) {
    auto object = make(qv3gx_id);
    const std::vector<uint32_t> before = image(*object);
    struct Case {
        uint32_t address;
        bool taken;
    };
    // clang-format off
    const Case cases[] = {
        {module_window + 0x10000, true},  // TBUF0 memory
        {module_window + 0x10004, true},     {module_window + 0x17FFC, true},
        {module_window + 0x50000, true},     // TBUF1 memory
        {module_window + 0x53FFC, true},     {module_window + 0x54000, false},  // beyond TBUF1
        {module_window + 0x18000, false},    {module_window + 0x10, false},     // a gap of the map
        {debug_window + 0x68, true},       // CBS_OEC
        {debug_window + 0x1A0, true},      // CBS_TRMC
        {debug_window + 0x2B8, true},      // CBS_TL1ST
        {0xF881F000, true},          // CPU0_TR0EVT
        {0xF881FD00, true},          // CPU0_DBGSR
        {debug_window + 0x6C, false},      {0x12345678, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(object->set_reg(c.address, 0xFFFFFFFF), c.taken) << hex(c.address);
    }
    // All these writes of 0xFFFFFFFF are accepted or refused without changing any register of the
    // image.
    EXPECT_EQ(image(*object), before);
}

TEST(K3gDevice, TrifControlKeepsItsLowFourBits) {
    auto object = make(qv3dx_id);
    EXPECT_TRUE(object->set_reg(module_window + 0x101010, 0x1234));
    // Only bits 0 to 3 are kept: 0x1234 AND 0xF gives 4.
    EXPECT_EQ(reg(*object, "TRIF_CTRL"), 4u);
    EXPECT_TRUE(
        object->set_reg(module_window + 0x101014, 0x1234));  // its neighbour keeps everything
    EXPECT_EQ(reg(*object, "TRIF_TSR"), 0x1234u);
}

TEST(K3gDevice, PerCoreRegistersAreReachedByAddress) {
    auto object = make(qv3gx_id);
    EXPECT_TRUE(object->set_reg(0xF881FD54, 5));   // CPU0_TRCFILT
    EXPECT_FALSE(object->set_reg(0xF881FD58, 5));  // nothing there
    // A per-core register written by address shows up in the config list with that address and the
    // value written.
    const std::vector<Entry> list = config_list(*object, ZEPTL_CRSV_NO_FRILLS);
    const int i = find(list, "CPU0_TRCFILT");
    ASSERT_GE(i, 0);
    EXPECT_EQ(list[i].address, 0xF881FD54u);
    EXPECT_EQ(list[i].value, 5u);
}

TEST(K3gDevice, SetRegsCountsTheAcceptedPairs) {
    auto object = make(qv3gx_id);
    const uint32_t addresses[3] = {module_window + offset_of("ZEPT4P_TSUPRSCL"),
                                   module_window + 0x10,
                                   module_window + offset_of("ZEPT2P_TSUPRSCL")};
    const uint32_t values[3] = {7, 8, 9};
    uint16_t accepted = 0;
    // The middle pair falls into a gap and is refused while the others are still written, so the
    // call returns false but accepted is 2.
    EXPECT_FALSE(object->set_regs(addresses, values, 3, &accepted));
    EXPECT_EQ(accepted, 2);
    EXPECT_EQ(reg(*object, "ZEPT4P_TSUPRSCL"), 7u);
    EXPECT_EQ(reg(*object, "ZEPT2P_TSUPRSCL"), 9u);
    // A null count pointer is accepted when every pair is taken.
    EXPECT_TRUE(object->set_regs(addresses, values, 1, nullptr));
}

TEST(K3gDevice, RegisterNames) {
    auto object = make(qv3gx_id);
    struct Case {
        uint32_t address;
        const char* name;
    };
    // clang-format off
    const Case cases[] = {
        {module_window, "ZEPT4P_CLC"},
        {module_window + 0x40014, "ZEPT2P_MUX"},
        {module_window + 0x2020, "ZEPT4P_TCXDCUBND0"},
        {module_window + 0x101010, "TRIF_CTRL"},
        {module_window + 0x10, "ERROR"},
        {module_window + 0x10000, "ERROR"},  // trace-buffer memory
        {0x14, "ERROR"},             // offsets have no name here
        {0xF881FD50, "ERROR"},       // per-core registers neither
        {debug_window + 0x68, "ERROR"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_STREQ(object->get_reg_name(c.address), c.name) << hex(c.address);
}

TEST(K3gDevice, RegisterDefaultsByOffset) {
    auto object = make(qv3gx_id);
    struct Case {
        uint32_t offset;
        uint32_t value;
    };
    // clang-format off
    const Case cases[] = {
        {0x8, 0x0105C001},     // ZEPT4P_ID
        {0x40008, 0x0104C001}, // ZEPT2P_ID: its own default, not that of ZEPT4P_ID
        {0x101008, 0x0103C001},
        {0x20C, 0xFFF},        // FIFOTOP
        {0x2000, 0x20},        // TCX DCSTS
        {0x4A508, 0x80777FFF}, // ZEPT2P_SPBACMSK0
        {0x14, 0},
        {0x10, 0},             // no register
        {0xFA000008, 0},       // an address is no offset
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(object->get_reg_default(c.offset), c.value) << hex(c.offset);
}

TEST(K3gDevice, ConfigurableRegisters) {
    int configurable = 0;
    for (uint32_t n = 0; n < k3g_num_regs; ++n) configurable += k3g_reg_is_configurable(n) ? 1 : 0;
    // 155 registers are not configurable; the name table below checks single entries on both
    // sides.
    EXPECT_EQ(k3g_num_regs - configurable, 155);
    struct Case {
        const char* name;
        bool configurable;
    };
    const Case cases[] = {
        {"ZEPT4P_CLC", false},       {"ZEPT2P_OCS", false},        {"ZEPT4P_MUX", false},
        {"ZEPT4P_MUXTCRC", false},   {"ZEPT4P_MUXLOCK", true},     {"ZEPT4P_PALTIMER", true},
        {"ZEPT4P_ACCENWRA", false},  {"ZEPT2P_FIFONOW", false},    {"ZEPT4P_FIFOBOT", true},
        {"ZEPT4P_FIFOTOP", true},    {"ZEPT4P_FIFOCTL", false},    {"ZEPT4P_FIFOOVRCNT", false},
        {"ZEPT4P_TBUFFLV", true},    {"ZEPT4P_TBUFRDNOW", false},  {"ZEPT4P_TSUPRSCL", true},
        {"ZEPT4P_TSUEMUCNT", false}, {"ZEPT4P_MCXCCL0", true},     {"ZEPT4P_MCXCNT0", false},
        {"ZEPT2P_MCXCNT31", false},  {"ZEPT2P_MCXLMT31", true},    {"ZEPT4P_TCXDCSTS", false},
        {"ZEPT4P_TCZCIP", false},    {"ZEPT2P_TCWPALLUTA", false}, {"ZEPT2P_TCWCFT", true},
        {"ZEPT2P_TCWIPRNG5", true},  {"ZEPT4P_SPBEABND0", true},   {"ZEPT2P_SPBACT14", true},
        {"TRIF_TFIFREAD", false},    {"TRIF_TBTMESR", false},      {"TRIF_TBWMCTRL", true},
        {"TRIF_TMEDEST", true},      {"TRIF_Q0TO7L", false},       {"TRIF_RSTSTAT", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(k3g_reg_is_configurable(number_of(c.name)), c.configurable) << c.name;
    }
    EXPECT_FALSE(k3g_reg_is_configurable(1425));
}

TEST(K3gDevice, ModuleSettingsReachEveryPresentModule) {
    struct Case {
        uint32_t device;
        uint32_t expect4, expect2;
    };
    // BY_TRIGGERS writes 0xE0 into MCXACT0 of each present module and leaves an absent module's
    // word at 0.
    const Case cases[] = {{qv3gx_id, 0xE0, 0xE0}, {qv3dx_id, 0xE0, 0}, {qv3bx_id, 0, 0xE0}};
    for (const Case& c : cases) {
        auto object = make(c.device);
        object->set_mcx_time(ZCTRL_TIME_BY_TRIGGERS);
        EXPECT_EQ(reg(*object, "ZEPT4P_MCXACT0"), c.expect4) << hex(c.device);
        EXPECT_EQ(reg(*object, "ZEPT2P_MCXACT0"), c.expect2) << hex(c.device);
        EXPECT_EQ(object->get_mcx_time(), ZCTRL_TIME_BY_TRIGGERS) << hex(c.device);
    }
}

TEST(K3gDevice, ModulesThatDisagreeReadAsComplexOnlyWhenBothArePresent) {
    struct Case {
        uint32_t device;
        const char* changed;
        uint32_t expected;
    };
    // A changed MCXACT0 makes the modules disagree, which reads as COMPLEX, but only when the
    // changed module is present on the device.
    const Case cases[] = {
        {qv3gx_id, "ZEPT2P_MCXACT0", ZCTRL_TIME_COMPLEX},
        {qv3gx_id, "ZEPT4P_MCXACT0", ZCTRL_TIME_COMPLEX},
        {qv3dx_id, "ZEPT2P_MCXACT0", ZCTRL_TIME_BY_TRIGGERS},  // the absent module does not count
        {qv3bx_id, "ZEPT4P_MCXACT0", ZCTRL_TIME_BY_TRIGGERS},
        {qv3bx_id, "ZEPT2P_MCXACT0", ZCTRL_TIME_COMPLEX},
    };
    for (const Case& c : cases) {
        auto object = make(c.device);
        object->set_mcx_time(ZCTRL_TIME_BY_TRIGGERS);
        set(*object, c.changed, 0x1);
        EXPECT_EQ(object->get_mcx_time(), c.expected) << hex(c.device) << " " << c.changed;
    }
}

TEST(K3gDevice, ChangeDeviceKeepsTheImageWithinTheFamily) {
    auto object = make(qv3gx_id);
    set(*object, "ZEPT4P_TSUPRSCL", 0x42);
    // A change inside the family keeps the image. A generation-2 id and an unknown id are refused,
    // and the device type stays as it was.
    EXPECT_TRUE(object->change_device(qv3fx_id));
    EXPECT_EQ(object->device_type(), qv3fx_id);
    EXPECT_EQ(reg(*object, "ZEPT4P_TSUPRSCL"), 0x42u);
    EXPECT_FALSE(object->change_device(0x00205083));  // a generation-2 device
    EXPECT_FALSE(object->change_device(0x0BADBAD0));
    EXPECT_EQ(object->device_type(), qv3fx_id);
    // A device with one module: the module settings now go to ZEPT4P alone.
    EXPECT_TRUE(object->change_device(qv3dx_id));
    EXPECT_FALSE(object->has_zept2p());
    // After the change to one-module qv3dx, set_mcx_time writes only ZEPT4P, and the kept ZEPT2P
    // word stays 0.
    object->set_mcx_time(ZCTRL_TIME_BY_TRIGGERS);
    EXPECT_EQ(reg(*object, "ZEPT4P_MCXACT0"), 0xE0u);
    EXPECT_EQ(reg(*object, "ZEPT2P_MCXACT0"), 0u);
    EXPECT_EQ(reg(*object, "ZEPT4P_TSUPRSCL"), 0x42u);
}

TEST(K3gDevice, InitDeviceStartsAfreshButResetRegsKeepsPerCoreRegisters) {
    auto object = make(qv3gx_id);
    object->set_cpu_block_opoint(1, 193);  // CPU1_TRCCFG becomes 0xFF8003
    set(*object, "ZEPT4P_TSUPRSCL", 0x42);
    object->reset_regs();
    // reset_regs returns module registers to their defaults but keeps the per-core CPU1_TRCCFG in
    // the config list; only init_device drops it.
    EXPECT_EQ(reg(*object, "ZEPT4P_TSUPRSCL"), 0u);
    EXPECT_GE(find(config_list(*object, ZEPTL_CRSV_NO_FRILLS), "CPU1_TRCCFG"), 0);
    object->init_device(qv3gx_id);
    object->reset_regs();
    EXPECT_EQ(find(config_list(*object, ZEPTL_CRSV_NO_FRILLS), "CPU1_TRCCFG"), -1);
}

TEST(K3gDevice, OpointParameterTellsWhetherDataObservationIsSet) {
    auto object = make(qv3gx_id);
    // 19 appears both for a data point that no block observes and for a block whose data control
    // has been written. 0 appears for points without data trace and for an observing block whose
    // ACMSK0 still holds its default.
    EXPECT_EQ(object->get_opoint_param(20), 0);
    EXPECT_EQ(object->get_opoint_param(192), 19);  // no block observes core 0
    object->set_cpu_block_opoint(0, 192);
    EXPECT_EQ(object->get_opoint_param(192), 0);  // default ACMSK0: no data observation set
    zeptcl_dtu_ctrl_st dtu = fresh_dtu();
    object->set_cpu_block_dtu_ctrl(0, &dtu);
    EXPECT_EQ(object->get_opoint_param(192), 19);
    object->set_cpu_block_opoint(2, 168);  // a point without data trace
    EXPECT_EQ(object->get_opoint_param(168), 0);
    object->set_cpu_block_opoint(1, 176);
    EXPECT_EQ(object->get_opoint_param(176), 0);
    EXPECT_EQ(object->get_opoint_param(177), 19);  // data point, no block
}

TEST(K3gDevice, OpointParameterOfTheSpbPoint) {
    auto object = make(qv3fx_a_step1_id);
    // On the device with the SPB point, 176 reports 0 while the SPB masks are at their defaults
    // and 19 once an access mode is set.
    EXPECT_EQ(object->get_opoint_param(176), 0);  // SPB masks at their defaults
    zeptcl_dtu_ctrl_st dtu = fresh_dtu();
    dtu.tq.obdtm = ZCTRL_OBDTM_ADRW;
    object->set_spb_dtu_ctrl(&dtu);
    EXPECT_EQ(object->get_opoint_param(176), 19);
    // Another device has no SPB fallback: point 176 without block gives 19.
    auto other = make(qv3gx_id);
    EXPECT_EQ(other->get_opoint_param(176), 19);
}

TEST(K3gDevice, NoBusBlocksAndNoSpbStatusOrErrorTriggers) {
    auto object = make(qv3fx_a_step1_id);
    EXPECT_EQ(object->bus_block_count(), 0u);
    uint32_t value = 0x77;
    // Each getter must leave the 0x77 in value unchanged, and each setter below must leave the
    // image unchanged.
    object->get_spb_dcu(&value);
    EXPECT_EQ(value, 0x77u);
    object->get_spb_error_trigger(&value);
    EXPECT_EQ(value, 0x77u);
    object->get_sri_error_trigger(&value);
    EXPECT_EQ(value, 0x77u);
    object->get_bus_block_opoint(0, &value);
    EXPECT_EQ(value, 0x77u);
    EXPECT_EQ(object->get_bus_block_state(0), 0u);
    const std::vector<uint32_t> before = image(*object);
    object->set_spb_dcu(ZCTRL_DIENC_ENABLED);
    object->set_spb_error_trigger(ZCTRL_TGACT_TRACE_REC);
    object->set_bus_block_opoint(0, 249);
    EXPECT_EQ(image(*object), before);
    // Bus points are served by the CPU blocks.
    EXPECT_TRUE(object->setup_opoint(191));
    uint8_t is_cpu = 0;
    // Bus point 191 is found in a block reported as 1, with is_cpu set.
    EXPECT_EQ(object->find_opoint_block(191, &is_cpu), 1u);
    EXPECT_EQ(is_cpu, 1);
}

TEST(K3gDevice, OnlyTheFxAStepServesTheSpbPoint) {
    EXPECT_TRUE(make(qv3fx_a_step1_id)->has_spb_opoint());
    // Clearing the top four bits of the id gives a device without the SPB point, so only the exact
    // qv3fx_a_step1_id serves it.
    EXPECT_FALSE(make(qv3fx_a_step1_id & 0x0FFFFFFF)->has_spb_opoint());
    EXPECT_FALSE(make(qv3gx_id)->has_spb_opoint());
}

}  // namespace
}  // namespace zept::k3gtest
