// Mini-module class: construction, device set-up per device id, device change, register access by
// offset and by bus address, defaults and reset, read-only objects, the per-point decoder value,
// creation through the family factory and the refresh after a configuration was loaded.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/config_factory.h"
#include "test_mz_support.h"

namespace zept::mztest {
namespace {

TEST(MzConstruction, FreshObjectIsReadOnlyWithZeroedStateAndRefusesSetters) {
    CZeptConfigRegsMz object;
    EXPECT_TRUE(object.is_read_only());
    EXPECT_FALSE(object.is_modified());
    EXPECT_FALSE(object.is_mini());
    EXPECT_EQ(object.device_type(), 0u);
    EXPECT_EQ(object.descriptor()->device_type, zept_device_none);

    // The image starts zeroed, not with the defaults (those come with init_device).
    uint32_t value = 0xDEADBEEF;
    ASSERT_TRUE(object.get_reg(offset_of("MINIZEPT_FIFOTOP"), &value));
    EXPECT_EQ(value, 0u);
    // The lane summary starts empty.
    uint8_t sources[3] = {0xAA, 0xAA, 0xAA};
    object.get_otgb_sources(sources);
    EXPECT_EQ(sources[0], 0);
    EXPECT_EQ(sources[1], 0);
    EXPECT_EQ(sources[2], 0);

    // Each setter is tried while the object is still read-only. set_mcx_time returns nothing, so
    // its refusal shows only through get_mcx_time still reporting the disabled mode. is_modified
    // staying false afterwards shows that no refused setter marked the object as changed.
    EXPECT_FALSE(object.set_reg(offset_of("MINIZEPT_MUX"), 1));
    object.set_mcx_time(ZCTRL_TIME_TICKS);
    EXPECT_EQ(object.get_mcx_time(), static_cast<uint32_t>(ZCTRL_TIME_DISABLED));
    EXPECT_FALSE(object.setup_opoint(ZCTRL_OPOINT_CPU0));
    EXPECT_FALSE(object.is_modified());
}

// Even without a device, get_trigger_info(16, n) returns a record for each n from 0 to 7. Each
// record carries its own index, with a zero opoint, null name and text, and no recording trigger.
TEST(MzConstruction, DescriptorsStartEmpty) {
    CZeptConfigRegsMz object;
    for (uint32_t n = 0; n < 8; ++n) {
        const TriggerInfo* info = object.get_trigger_info(16, n);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->index, n);
        EXPECT_EQ(info->opoint, 0u);
        EXPECT_EQ(info->name, nullptr);
        EXPECT_EQ(info->text, nullptr);
        EXPECT_EQ(info->rec_trigger, 0u);
    }
}

// What init_device must set up for one id.
struct SetupCase {
    // The id passed to make. It can differ from descriptor_id: 0x101E9083 binds the 0x001E9083
    // record, so the lookup is not plain equality on the id.
    uint32_t id;
    uint32_t descriptor_id;  // id of the mini-module catalogue record
    uint32_t version;
    // A zero base also tells the test to expect every register-name lookup to return "ERROR" and
    // set_reg to fail.
    uint32_t base;  // 0: no module window
    uint32_t tram;
    uint32_t generic;
};

// Rows may share a record, but the upper bits still count: 0x10205083 finds a 0x320 record at the
// generation-2 addresses, while 0x00205083 gets the "Unknown" record with version 0.
const SetupCase setup_cases[] = {
    {0x001E9083, 0x001E9083, 0x320, gen1_base, gen1_tram, zept_device_k1g_mini},
    {0x101E9083, 0x001E9083, 0x320, gen1_base, gen1_tram, zept_device_k1g_mini},
    {0x0A00DD83, 0x0A00DD83, 0x320, gen1_base, gen1_tram, zept_device_k1g_mini},
    {0x00206083, 0x00206083, 0x420, gen2_base, gen2_tram, zept_device_k2g_mini},
    {0x00207083, 0x00207083, 0x420, gen2_base, gen2_tram, zept_device_k2g_mini},
    {0x00215083, 0x00215083, 0x420, gen2_base, gen2_tram, zept_device_k2g_mini},
    {0x0A20DD83, 0x0A20DD83, 0x420, gen2_base, gen2_tram, zept_device_k2g_mini},
    // The QV2Fx A-step's mini module: a 0x320 module at the generation-2 addresses.
    {0x10205083, 0x00205083, 0x320, gen2_base, gen2_tram, zept_device_k1g_mini},
    // Devices without a mini module: the "Unknown" record and no module window.
    {0x00205083, zept_device_none, 0, 0, 0, zept_device_none},
    {0x001DA083, zept_device_none, 0, 0, 0, zept_device_none},
};

// For every row, make must leave the object writable and modified, and bind exactly the pointer
// find_mini_device_descriptor returns for that id.
TEST(MzDeviceSetup, InitDeviceTakesTheMiniRecordAndItsWindows) {
    for (const SetupCase& c : setup_cases) {
        SCOPED_TRACE(hex(c.id));
        auto object = make(c.id);
        EXPECT_FALSE(object->is_read_only());
        EXPECT_TRUE(object->is_modified());
        EXPECT_TRUE(object->is_mini());
        EXPECT_EQ(object->device_type(), c.id);
        EXPECT_EQ(object->descriptor(), find_mini_device_descriptor(c.id));
        EXPECT_EQ(object->descriptor()->device_type, c.descriptor_id);
        EXPECT_EQ(object->descriptor()->zept_version, c.version);
        EXPECT_EQ(object->generic_device_id(), c.generic);
        // FIFOTOP at 0x1FFF rather than 0 tells a loaded image apart from the zeroed image of a
        // fresh object. The test expects this even on rows whose base is 0.
        EXPECT_EQ(reg(*object, "MINIZEPT_FIFOTOP"), 0x1FFFu) << "defaults loaded";

        // start and size begin at 1 so that the checks can see whether get_trace_memory_window
        // wrote them.
        uint32_t start = 1;
        uint32_t size = 1;
        object->get_trace_memory_window(&start, &size);
        if (c.base != 0) {
            // Names resolve from the bus address, base plus offset. 0x3014 still names a register,
            // while 0x3018 just past it gives "ERROR".
            EXPECT_STREQ(object->get_reg_name(c.base + 0x14), "MINIZEPT_MUX");
            EXPECT_STREQ(object->get_reg_name(c.base + 0x3014), "MINIZEPT_TCXIPRNG1");
            EXPECT_STREQ(object->get_reg_name(c.base + 0x3018), "ERROR");
            EXPECT_EQ(start, c.tram);
            EXPECT_EQ(size, 0x2000u);
        } else {
            // Without a module window, neither generation's base address is named, and set_reg
            // refuses writes there.
            EXPECT_STREQ(object->get_reg_name(gen2_base + 0x14), "ERROR");
            EXPECT_STREQ(object->get_reg_name(gen1_base + 0x14), "ERROR");
            EXPECT_FALSE(object->set_reg(gen2_base + 0x14, 1));
        }
    }
}

// The A-step row uses the 0x320 registers even though its module sits at the generation-2
// addresses. So the choice of action register follows the descriptor's version, not its base.
TEST(MzDeviceSetup, ActionRegistersFollowTheVersion) {
    // FLOW writes program-trace actions A and C: MCXACT30/32 on 0x320, MCXACT31/33 on 0x420.
    struct Case {
        uint32_t device;
        const char* action_a;
        const char* action_c;
        const char* untouched;
    };
    const Case cases[] = {
        {qv1fx_id, "MINIZEPT_MCXACT30", "MINIZEPT_MCXACT32", "MINIZEPT_MCXACT33"},
        {qv2fx_a_step_id, "MINIZEPT_MCXACT30", "MINIZEPT_MCXACT32", "MINIZEPT_MCXACT33"},
        {qv2ex_id, "MINIZEPT_MCXACT31", "MINIZEPT_MCXACT33", "MINIZEPT_MCXACT30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.device));
        auto object = make(c.device);
        // The opoint is set up before the PTU record is applied. The refresh tests show that
        // program trace stays disabled when no core is observed.
        ASSERT_TRUE(object->setup_opoint(ZCTRL_OPOINT_CPU0));
        const zeptcl_ptu_ctrl_st flow = ptu_record(ZCTRL_POBPTM_FLOW);
        object->set_cpu_block_ptu_ctrl(0, &flow);
        EXPECT_EQ(reg(*object, c.action_a), 0xC2000000u);
        EXPECT_EQ(reg(*object, c.action_c), 0xC9C8u);
        // The same-numbered register of the other version stays at 0, so FLOW writes only the pair
        // that belongs to the device's version.
        EXPECT_EQ(reg(*object, c.untouched), 0u);
    }
}

TEST(MzDeviceSetup, ChangeDeviceStaysInTheFamilyAndKeepsTheImage) {
    struct Case {
        uint32_t from;
        uint32_t to;
        bool accepted;
    };
    // A shared generic id is not enough: qv2ex cannot move to 0x0A20DD83, a generation-2 mini
    // device in setup_cases. The A-step device, whose actions follow the 0x320 layout, can move to
    // qv1fx.
    const Case cases[] = {
        {qv2ex_id, qv2dx_id, true},        {qv2ex_id, qv2gx_id, true},
        {qv2ex_id, 0x10206083, true},      {qv2ex_id, 0x0A20DD83, false},
        {qv2ex_id, qv1fx_id, false},       {qv2ex_id, 0x00205083, false},
        {qv2ex_id, 0x0021A083, false},     {qv1fx_id, 0x201E9083, true},
        {qv1fx_id, qv2ex_id, false},       {qv1fx_id, 0x001DA083, false},
        {qv2fx_a_step_id, qv1fx_id, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.from) + " -> " + hex(c.to));
        auto object = make(c.from);
        // set writes by bus address, so the base is taken before change_device can move the
        // window.
        const uint32_t base_before = object->descriptor()->zept_base;
        set(*object, base_before, "MINIZEPT_MCXEVT5", 0x12345678);
        EXPECT_EQ(object->change_device(c.to), c.accepted);
        // The value written before the call reads back whether or not the change was accepted, so
        // change_device keeps the image instead of reloading defaults.
        EXPECT_EQ(reg(*object, "MINIZEPT_MCXEVT5"), 0x12345678u);
        if (c.accepted) {
            EXPECT_EQ(object->device_type(), c.to);
            EXPECT_EQ(object->descriptor(), find_mini_device_descriptor(c.to));
            const uint32_t base = object->descriptor()->zept_base;
            // After an accepted change, MUX sits at offset 0x14 of the new descriptor's base, so
            // the register window moves with the device.
            EXPECT_STREQ(object->get_reg_name(base + 0x14), "MINIZEPT_MUX");
        } else {
            EXPECT_EQ(object->device_type(), c.from);
            EXPECT_EQ(object->descriptor(), find_mini_device_descriptor(c.from));
        }
    }
}

// Moving the A-step module to qv1fx shifts both windows to the generation-1 addresses. The old
// generation-2 address then no longer names any register.
TEST(MzDeviceSetup, ChangeFromTheAStepModuleMovesTheWindows) {
    auto object = make(qv2fx_a_step_id);
    EXPECT_STREQ(object->get_reg_name(gen2_base + 0x14), "MINIZEPT_MUX");
    ASSERT_TRUE(object->change_device(qv1fx_id));
    EXPECT_STREQ(object->get_reg_name(gen1_base + 0x14), "MINIZEPT_MUX");
    EXPECT_STREQ(object->get_reg_name(gen2_base + 0x14), "ERROR");
    uint32_t start = 0;
    uint32_t size = 0;
    object->get_trace_memory_window(&start, &size);
    EXPECT_EQ(start, gen1_tram);
}

class MzRegisterAccess : public ::testing::TestWithParam<Device> {};

// get_reg accepts either an offset or a bus address, but set_reg accepts only a bus address.
TEST_P(MzRegisterAccess, OffsetsAndBusAddressesReachTheSameRegisters) {
    const Device d = GetParam();
    auto object = make(d.id);
    EXPECT_TRUE(object->set_reg(d.base + 0x4, 0x55));
    uint32_t by_offset = 0;
    uint32_t by_address = 0;
    ASSERT_TRUE(object->get_reg(0x4, &by_offset));
    ASSERT_TRUE(object->get_reg(d.base + 0x4, &by_address));
    EXPECT_EQ(by_offset, 0x55u);
    EXPECT_EQ(by_address, 0x55u);
    // An offset is not a bus address for set_reg: 4 lies outside the module window.
    EXPECT_FALSE(object->set_reg(0x4, 0x66));
    // The refused write left OCS, the register at offset 0x4, at 0x55.
    EXPECT_EQ(reg(*object, "MINIZEPT_OCS"), 0x55u);
}

// The register set is sparse. 0x18 to 0x22 and 0x2510 have no register, while 0x2518 does, so a
// bounds check alone would not decide which keys exist.
TEST_P(MzRegisterAccess, KeysWithoutARegisterAreRefused) {
    const Device d = GetParam();
    auto object = make(d.id);
    struct Case {
        uint32_t key;
        bool exists;
    };
    const Case cases[] = {
        {0x0000, true},  {0x0014, true}, {0x0018, false}, {0x001C, false}, {0x0022, false},
        {0x2510, false}, {0x2518, true}, {0x3014, true},  {0x3018, false}, {0xFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.key));
        // The sentinel shows that a refused get_reg leaves the output alone. value is reused
        // across both calls, so the second read must not touch it either.
        uint32_t value = 0xDEADBEEF;
        EXPECT_EQ(object->get_reg(c.key, &value), c.exists);
        EXPECT_EQ(object->get_reg(d.base + c.key, &value), c.exists);
        if (!c.exists) {
            EXPECT_EQ(value, 0xDEADBEEFu) << "value untouched";
        }
        // set_reg is tried only with the bus address, since an offset would be refused anyway.
        EXPECT_EQ(object->set_reg(d.base + c.key, 7), c.exists);
        EXPECT_STREQ(object->get_reg_name(d.base + c.key),
                     c.exists ? mz_reg_names[mz_reg_index(c.key)] : "ERROR");
    }
    uint32_t value = 0;
    // An address 4 below the window is refused by both get_reg and get_reg_name.
    EXPECT_FALSE(object->get_reg(d.base - 4, &value));
    EXPECT_STREQ(object->get_reg_name(d.base - 4), "ERROR");
}

// Identity, level and counter registers behave as plain image words: 0xA5A5A5A5 written to each
// reads back unchanged.
TEST_P(MzRegisterAccess, StatusAndIdRegistersAreWritableInTheImage) {
    const Device d = GetParam();
    auto object = make(d.id);
    for (const char* name :
         {"MINIZEPT_ID", "MINIZEPT_FIFONOW", "MINIZEPT_MCXCNT3", "MINIZEPT_TCXCIP"}) {
        set(*object, d.base, name, 0xA5A5A5A5);
        EXPECT_EQ(reg(*object, name), 0xA5A5A5A5u) << name;
    }
}

// The middle address, base + 0x18, has no register. set_regs returns false, counts only the 2
// pairs it took, and still writes the third value into MCXEVT2.
TEST_P(MzRegisterAccess, SetRegsCountsTheRegistersTaken) {
    const Device d = GetParam();
    auto object = make(d.id);
    const uint32_t addresses[] = {d.base + 0x804, d.base + 0x18, d.base + 0x808};
    const uint32_t values[] = {1, 2, 3};
    uint16_t accepted = 99;
    EXPECT_FALSE(object->set_regs(addresses, values, 3, &accepted));
    EXPECT_EQ(accepted, 2);
    EXPECT_EQ(reg(*object, "MINIZEPT_MCXEVT1"), 1u);
    EXPECT_EQ(reg(*object, "MINIZEPT_MCXEVT2"), 3u) << "a refused pair does not stop the loop";
    const uint32_t good[] = {d.base + 0x80C};
    // When every pair is accepted, a null count pointer is allowed and the call returns true.
    EXPECT_TRUE(object->set_regs(good, values, 1, nullptr));
}

// get_reg_default takes an offset. An offset with no register, such as 0x018, yields 0.
TEST_P(MzRegisterAccess, DefaultsByOffset) {
    const Device d = GetParam();
    auto object = make(d.id);
    struct Case {
        uint32_t offset;
        uint32_t value;
    };
    // clang-format off
    const Case cases[] = {
        {0x000, 0x3},        {0x004, 0},          {0x008, 0xD6C007},   {0x010, 0xA0},
        {0x014, 0},          {0x20C, 0x1FFF},     {0x210, 0x2002},     {0x2404, 0xFFFFFFFF},
        {0x2414, 0xFFFFFFFF}, {0x2490, 0xFFFFFFFF}, {0x24B0, 0xFFFFFFFF}, {0x2508, 0x7FFF},
        {0x2520, 0x7FFF},    {0x3004, 0xFFFFFFFE}, {0x3014, 0xFFFFFFFE}, {0x018, 0},
        {0x1020C, 0x1FFF},  // only the low 16 bits count
    };
    // clang-format on
    for (const Case& c : cases) {
        // hex(c.offset) names the failing case, since the loop runs without a SCOPED_TRACE.
        EXPECT_EQ(object->get_reg_default(c.offset), c.value) << hex(c.offset);
    }
    // The image after init_device holds exactly the defaults.
    for (uint16_t n = 0; n < mz_num_regs; ++n) {
        uint32_t value = 0;
        ASSERT_TRUE(object->get_reg(mz_reg_offset(n), &value));
        EXPECT_EQ(value, object->get_reg_default(mz_reg_offset(n))) << mz_reg_names[n];
    }
}

// MCXEVT7 and TCXACMSK0 are changed so that reset_regs has something to restore. The KRAB suspend
// trigger set with TRACE_REC creates the descriptor at opoint 16, index 4, which must survive the
// reset.
TEST_P(MzRegisterAccess, ResetRegsRestoresTheDefaultsButKeepsBufferSettingsAndDescriptors) {
    const Device d = GetParam();
    auto object = make(d.id);
    set(*object, d.base, "MINIZEPT_MCXEVT7", 0x11);
    set(*object, d.base, "MINIZEPT_TCXACMSK0", 0x11);
    object->set_krab_suspend_trigger(ZCTRL_TGACT_TRACE_REC);
    uint32_t tgact = 0;
    object->get_krab_suspend_trigger(&tgact);
    zctrl_recbuf_ctrl_st buffer{};
    buffer.size_kb = 4;
    buffer.zctrl_recbuf = ZCTRL_RECBUF_STOP_FULL;
    object->set_recbuf(&buffer);

    object->reset_regs();
    // Each register, including the two set to 0x11, must match its default after the reset.
    for (uint16_t n = 0; n < mz_num_regs; ++n) {
        EXPECT_EQ(reg(*object, mz_reg_names[n]), mz_reg_default(n)) << mz_reg_names[n];
    }
    const TriggerInfo* suspend = object->get_trigger_info(16, 4);
    // The descriptor keeps its name and recording flag, so reset_regs rewrites only the register
    // image.
    EXPECT_STREQ(suspend->name, "Trig KRAB Suspend") << "descriptors are not touched";
    EXPECT_EQ(suspend->rec_trigger, 1u);
}

// The name generator uses each Device's label, so each instance is named after its version.
INSTANTIATE_TEST_SUITE_P(BothVersions, MzRegisterAccess, ::testing::ValuesIn(both_versions),
                         [](const auto& info) { return std::string(info.param.label); });

// Only version 0x420 stores trigger-source registers outside the module window, using the table
// from install_trigger_source_table. On 0x320 the same address is refused by every accessor.
TEST(MzRegisterAccessOutsideTheModule, TriggerSourceRegistersOnlyOnVersion0x420) {
    install_trigger_source_table();
    auto gen2 = make(qv2ex_id);
    uint32_t value = 0;
    // get_reg fails until the address has been written, so these registers exist only once
    // something is stored in them.
    EXPECT_FALSE(gen2->get_reg(evadc_ocs, &value)) << "not written yet";
    EXPECT_TRUE(gen2->set_reg(evadc_ocs, 0x5));
    ASSERT_TRUE(gen2->get_reg(evadc_ocs, &value));
    EXPECT_EQ(value, 5u);
    EXPECT_STREQ(gen2->get_reg_name(evadc_ocs), "EVADC_OCS");
    EXPECT_TRUE(gen2->set_reg(dma_otss, 0x81));
    EXPECT_STREQ(gen2->get_reg_name(dma_otss), "DMA_OTSS");
    // Addresses the trigger-source set does not own.
    EXPECT_FALSE(gen2->set_reg(0xF0000478, 1));
    EXPECT_STREQ(gen2->get_reg_name(0xF0000478), "ERROR");
    EXPECT_STREQ(gen2->get_reg_name(0x70000000), "ERROR");

    auto gen1 = make(qv1fx_id);
    EXPECT_FALSE(gen1->set_reg(evadc_ocs, 0x5));
    EXPECT_FALSE(gen1->get_reg(evadc_ocs, &value));
    EXPECT_STREQ(gen1->get_reg_name(evadc_ocs), "ERROR");
}

// Each setter gets a fresh object with an opoint and an enabled DCU set up before set_read_only. A
// snapshot of every module register must then match after the setter runs.
TEST(MzReadOnly, SettersChangeNothingOnAReadOnlyObject) {
    install_trigger_source_table();
    using Setter = std::function<void(CZeptConfigRegsMz&)>;
    const zeptcl_ptu_ctrl_st flow = ptu_record(ZCTRL_POBPTM_FLOW);
    zeptcl_dtu_ctrl_st dtu = dtu_record();
    dtu.tq.obdtm = ZCTRL_OBDTM_A_RW;
    zctrl_recbuf_ctrl_st buffer{};
    buffer.size_kb = 2;
    const zctrl_otgb_ctrl_st dma = lanes(ZCTRL_OTGB_SRC_DMA, ZCTRL_OTGB_TS16_DMA_PF);
    const std::vector<std::pair<const char*, Setter>> setters = {
        {"set_reg", [](CZeptConfigRegsMz& o) { EXPECT_FALSE(o.set_reg(gen2_base + 0x14, 1)); }},
        {"set_reg outside", [](CZeptConfigRegsMz& o) { EXPECT_FALSE(o.set_reg(evadc_ocs, 1)); }},
        {"set_regs",
         [](CZeptConfigRegsMz& o) {
             const uint32_t a = gen2_base + 0x14;
             const uint32_t v = 1;
             uint16_t accepted = 9;
             // A read-only object takes no pair, so the count drops from 9 to 0 and the call
             // returns false.
             EXPECT_FALSE(o.set_regs(&a, &v, 1, &accepted));
             EXPECT_EQ(accepted, 0);
         }},
        {"reset_regs", [](CZeptConfigRegsMz& o) { o.reset_regs(); }},
        {"set_recbuf", [&](CZeptConfigRegsMz& o) { o.set_recbuf(&buffer); }},
        {"set_mcx_time", [](CZeptConfigRegsMz& o) { o.set_mcx_time(ZCTRL_TIME_TICKS); }},
        {"setup_opoint", [](CZeptConfigRegsMz& o) { EXPECT_FALSE(o.setup_opoint(193)); }},
        {"setup_opoint observed", [](CZeptConfigRegsMz& o) { EXPECT_FALSE(o.setup_opoint(20)); }},
        {"set_cpu_block_opoint", [](CZeptConfigRegsMz& o) { o.set_cpu_block_opoint(0, 0); }},
        {"set_cpu_block_ptu_ctrl",
         [&](CZeptConfigRegsMz& o) { o.set_cpu_block_ptu_ctrl(0, &flow); }},
        {"set_cpu_block_dcu", [](CZeptConfigRegsMz& o) { o.set_cpu_block_dcu(0, 1); }},
        {"set_cpu_block_dtu_ctrl",
         [&](CZeptConfigRegsMz& o) { o.set_cpu_block_dtu_ctrl(0, &dtu); }},
        {"set_otgb_ctrl", [&](CZeptConfigRegsMz& o) { o.set_otgb_ctrl(&dma); }},
        {"set_reset_trigger", [](CZeptConfigRegsMz& o) { o.set_reset_trigger(2); }},
        {"set_krab_suspend_trigger", [](CZeptConfigRegsMz& o) { o.set_krab_suspend_trigger(2); }},
    };
    // A fresh object for each setter keeps one setter's effect from leaking into the next case.
    for (const auto& [label, setter] : setters) {
        SCOPED_TRACE(label);
        auto object = make(qv2ex_id);
        ASSERT_TRUE(object->setup_opoint(ZCTRL_OPOINT_OTGB));
        object->set_cpu_block_dcu(0, ZCTRL_DIENC_ENABLED);
        object->set_read_only();
        std::vector<uint32_t> before;
        for (uint16_t n = 0; n < mz_num_regs; ++n) before.push_back(reg(*object, mz_reg_names[n]));
        setter(*object);
        for (uint16_t n = 0; n < mz_num_regs; ++n) {
            EXPECT_EQ(reg(*object, mz_reg_names[n]), before[n]) << mz_reg_names[n];
        }
        uint32_t value = 0;
        // evadc_ocs was never written before the object became read-only, so a failing get_reg
        // shows that "set_reg outside" stored nothing.
        EXPECT_FALSE(object->get_reg(evadc_ocs, &value));
        zctrl_otgb_ctrl_st out;
        object->get_otgb_ctrl(&out);
        // Lane 0 still has source 0, so set_otgb_ctrl with DMA sources changed nothing.
        EXPECT_EQ(out.otgb16[0].src, 0);
    }
}

// get_opoint_param returns 0 for every listed point on 0x320. On 0x420 it returns 12 for bus-side
// points only while both access masks have bit 14 clear.
TEST(MzOpointParam, BusSidePointsOfVersion0x420DependOnTheAccessMasks) {
    const uint32_t points[] = {191, 192, 197, 20, 22, 208, 209, 213, 214, 250, 176, 0};
    auto gen1 = make(qv1fx_id);
    for (uint32_t p : points) EXPECT_EQ(gen1->get_opoint_param(p), 0) << p;

    auto gen2 = make(qv2ex_id);
    // Both masks at their default 0x7FFF have bit 14 set.
    for (uint32_t p : points) EXPECT_EQ(gen2->get_opoint_param(p), 0) << p;

    // Data trace of a bus-side point clears bit 14 in both masks.
    ASSERT_TRUE(gen2->setup_opoint(ZCTRL_OPOINT_SRICPU1));
    // Data trace on the SRICPU1 point with A_RW clears bit 14 in both masks. The core point CPU0
    // still yields 0.
    zeptcl_dtu_ctrl_st dtu = dtu_record();
    dtu.tq.obdtm = ZCTRL_OBDTM_A_RW;
    gen2->set_cpu_block_dtu_ctrl(0, &dtu);
    EXPECT_EQ(gen2->get_opoint_param(ZCTRL_OPOINT_CPU0), 0);
    for (uint32_t p : points) {
        // The bus-side points here are 191, 250 and 208 through 213. So 214, 192, 197, 20, 22, 176
        // and 0 stay at 0.
        const bool bus_side = p == 191 || p == 250 || (p >= 208 && p <= 213);
        EXPECT_EQ(gen2->get_opoint_param(p), bus_side ? 12 : 0) << p;
    }
    // One mask with bit 14 is enough to make it 0.
    set(*gen2, gen2_base, "MINIZEPT_TCXACMSK1", 0x4000);
    // Writing 0x4000 to TCXACMSK1 sets bit 14 again in that mask alone, which is enough to bring
    // the value back to 0.
    EXPECT_EQ(gen2->get_opoint_param(ZCTRL_OPOINT_SRICPU1), 0);
}

// A record holding the configuration of `object` for the variant.
zeptl_zeptc_st record_of(CZeptConfigRegs& object, uint32_t variant) {
    // get_zeptconfig hands back a pointer to a record. Returning *record by value gives the caller
    // a copy to pass to apply_zeptc.
    const zeptl_zeptc_st* record = nullptr;
    object.get_zeptconfig(variant, &record, nullptr);
    return *record;
}

// apply_zeptc picks the class from zept_device. For mini records it builds a writable
// CZeptConfigRegsMz whose version follows the device, so the A-step gets 0x320.
TEST(MzFactory, MiniRecordsMakeMiniModuleObjects) {
    struct Case {
        uint32_t zept_device;
        uint32_t device;
        uint32_t version;
    };
    const Case cases[] = {
        {zept_device_k2g_mini, qv2dx_id, 0x420},   {zept_device_k2g_mini, 0x0A20DD83, 0x420},
        {zept_device_k1g_mini, qv1fx_id, 0x320},   {zept_device_k1g_mini, qv2fx_a_step_id, 0x320},
        {zept_device_k1g_mini, 0x0A00DD83, 0x320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.device));
        zeptl_zeptc_st record;
        // The record is zeroed so that only zept_device and device_type differ between cases.
        std::memset(&record, 0, sizeof record);
        record.zept_device = c.zept_device;
        record.device_type = c.device;
        const std::unique_ptr<CZeptConfigRegs> made = apply_zeptc(record);
        auto* mini = dynamic_cast<CZeptConfigRegsMz*>(made.get());
        ASSERT_NE(mini, nullptr);
        EXPECT_TRUE(mini->is_mini());
        EXPECT_FALSE(mini->is_read_only());
        EXPECT_EQ(mini->descriptor()->zept_version, c.version);
        EXPECT_EQ(mini->device_type(), c.device);
    }
    // The full module of the same device is not served by the mini-module class.
    zeptl_zeptc_st full;
    std::memset(&full, 0, sizeof full);
    full.zept_device = zept_device_k1g_full;
    full.device_type = qv1fx_id;
    // For the full module, apply_zeptc may return null. The check only requires that any object it
    // does return is not the mini-module class.
    if (const std::unique_ptr<CZeptConfigRegs> made = apply_zeptc(full)) {
        EXPECT_EQ(dynamic_cast<CZeptConfigRegsMz*>(made.get()), nullptr);
    }
}

TEST(MzFactory, CreateMakesAReadOnlyObject) {
    // create gives a read-only object, and init_device makes it writable.
    const std::unique_ptr<CZeptConfigRegs> made = CZeptConfigRegsMz::create();
    auto* mini = dynamic_cast<CZeptConfigRegsMz*>(made.get());
    ASSERT_NE(mini, nullptr);
    EXPECT_TRUE(mini->is_read_only());
    mini->init_device(qv2ex_id);
    EXPECT_FALSE(mini->is_read_only());
}

// Program-trace settings of an object built from a record (no opoint write since its creation).
class MzRefresh : public ::testing::TestWithParam<Device> {};

// The loaded object never had setup_opoint called, yet its registers observe CPU1. Program trace
// must therefore read back as FUNC and still accept a new INSTR setting.
TEST_P(MzRefresh, LoadedCoreConfigurationStillWritesProgramTrace) {
    const Device d = GetParam();
    auto source = make(d.id);
    ASSERT_TRUE(source->setup_opoint(ZCTRL_OPOINT_CPU1));
    const zeptcl_ptu_ctrl_st func = ptu_record(ZCTRL_POBPTM_FUNC);
    source->set_cpu_block_ptu_ctrl(0, &func);

    const std::unique_ptr<CZeptConfigRegs> applied =
        apply_zeptc(record_of(*source, ZEPTL_CRSV_NO_FRILLS));
    ASSERT_NE(applied, nullptr);
    CZeptConfigRegs& loaded = *applied;
    zeptcl_ptu_ctrl_st out;
    loaded.get_cpu_block_ptu_ctrl(0, &out);
    EXPECT_EQ(out.pobptm, static_cast<uint32_t>(ZCTRL_POBPTM_FUNC));

    const zeptcl_ptu_ctrl_st instr = ptu_record(ZCTRL_POBPTM_INSTR);
    loaded.set_cpu_block_ptu_ctrl(0, &instr);
    loaded.get_cpu_block_ptu_ctrl(0, &out);
    EXPECT_EQ(out.pobptm, static_cast<uint32_t>(ZCTRL_POBPTM_INSTR));
}

TEST_P(MzRefresh, LoadedConfigurationWithoutCoreKeepsProgramTraceOff) {
    const Device d = GetParam();
    // No opoint is set on the source, so the loaded object observes no core.
    auto source = make(d.id);  // observes nothing
    const std::unique_ptr<CZeptConfigRegs> applied =
        apply_zeptc(record_of(*source, ZEPTL_CRSV_NO_FRILLS));
    ASSERT_NE(applied, nullptr);
    const zeptcl_ptu_ctrl_st flow = ptu_record(ZCTRL_POBPTM_FLOW);
    applied->set_cpu_block_ptu_ctrl(0, &flow);
    zeptcl_ptu_ctrl_st out;
    applied->get_cpu_block_ptu_ctrl(0, &out);
    // With no core observed, the FLOW request is not kept and program trace reads back as
    // disabled.
    EXPECT_EQ(out.pobptm, static_cast<uint32_t>(ZCTRL_POBPTM_DISABLED));
}

// The HOT variant is loaded. Trigger descriptors are not stored as such, so their names, texts and
// recording flags must be rebuilt from the loaded registers.
TEST_P(MzRefresh, DescriptorsAreRebuiltFromTheRegisters) {
    const Device d = GetParam();
    auto source = make(d.id);
    ASSERT_TRUE(source->setup_opoint(ZCTRL_OPOINT_CPU0));
    zeptcl_ptu_ctrl_st ptu = ptu_record(ZCTRL_POBPTM_FLOW);
    ptu.tgact = ZCTRL_TGACT_TRACE_REC;
    // Start and end are equal, so the rebuilt text shows a single address with "==".
    ptu.ar_ip_tg = range(ZCTRL_RANGE_IN, 0x80001000, 0x80001000);
    source->set_cpu_block_ptu_ctrl(0, &ptu);
    zeptcl_dtu_ctrl_st dtu = dtu_record();
    dtu.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
    dtu.trig.acctp = ZCTRL_ACCTP_WRITE;
    dtu.trig.ar = range(ZCTRL_RANGE_IN, 0x70000010, 0x70000010);
    source->set_cpu_block_dtu_ctrl(0, &dtu);
    source->set_krab_suspend_trigger(ZCTRL_TGACT_WATCHPOINT);

    const std::unique_ptr<CZeptConfigRegs> applied =
        apply_zeptc(record_of(*source, ZEPTL_CRSV_HOT));
    ASSERT_NE(applied, nullptr);
    CZeptConfigRegs& loaded = *applied;
    // The IP trigger lands at index 6 and the data trigger at index 7 of opoint 192.
    const TriggerInfo* ip = loaded.get_trigger_info(192, 6);
    EXPECT_STREQ(ip->name, "Trig CPU IP");
    EXPECT_STREQ(ip->text, "IP == 0x80001000");
    EXPECT_EQ(ip->opoint, 192u);
    // A recording flag of 1 follows from TRACE_REC. The two WATCHPOINT triggers below give 0.
    EXPECT_EQ(ip->rec_trigger, 1u);
    const TriggerInfo* data = loaded.get_trigger_info(192, 7);
    EXPECT_STREQ(data->name, "Trig CPU Data");
    EXPECT_STREQ(data->text, "Aw == 0x70000010");
    EXPECT_EQ(data->rec_trigger, 0u);
    // The KRAB suspend descriptor is rebuilt at opoint 16, index 4, the same slot the reset test
    // checks.
    const TriggerInfo* suspend = loaded.get_trigger_info(16, 4);
    EXPECT_STREQ(suspend->name, "Trig KRAB Suspend");
    EXPECT_EQ(suspend->opoint, 16u);
    EXPECT_EQ(suspend->rec_trigger, 0u);
}

INSTANTIATE_TEST_SUITE_P(BothVersions, MzRefresh, ::testing::ValuesIn(both_versions),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace zept::mztest
