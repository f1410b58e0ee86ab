// The configuration-register object: base data and marks, base defaults, the current-object slot,
// and the common operations written against the virtual interface.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config_model/config_object/config_regs.h"
#include "config_model/texts/comparison_expr.h"
#include "config_regs_fixture.h"
#include "tests/devices.h"

namespace zept {
namespace {

using test::TestConfigRegs;

using namespace zept_devices;

// Empty fixture: each test builds its own TestConfigRegs objects, so no register state passes
// between tests; only the static counters alive and destroyed outlive a test, and the creation
// test reads destroyed relative to its value on entry.
class ConfigRegsTest : public ::testing::Test {};

// Before init_device the object describes no device: zero device type, clock, recording time and
// bus blocks, and a descriptor with zept_device_none, though a reset text is still given. It is
// read-only, so each setter tried is refused without raising the modified mark; the same
// set_mcx_time after init_device takes effect.
TEST_F(ConfigRegsTest, FreshObjectDescribesNoDeviceAndRefusesSetters) {
    TestConfigRegs regs;
    EXPECT_EQ(regs.device_type(), 0u);
    EXPECT_EQ(regs.descriptor()->device_type, zept_device_none);
    EXPECT_EQ(regs.trace_clock_hz(), 0.0f);
    EXPECT_EQ(regs.recording_time(), 0);
    EXPECT_FALSE(regs.is_mini());
    EXPECT_EQ(regs.bus_block_count(), 0u);
    EXPECT_STREQ(regs.reset_text(), "System or Application Reset");
    EXPECT_TRUE(regs.is_read_only());

    regs.set_mcx_time(ZCTRL_TIME_TICKS);
    // base() + 16 is the bus address of register index 4 (16 / 4); set_reg reports the refusal by
    // returning false.
    EXPECT_FALSE(regs.set_reg(regs.base() + 16, 1));
    EXPECT_EQ(regs.get_mcx_time(), 0u);
    EXPECT_FALSE(regs.is_modified());

    regs.init_device(qv1fx_id);
    // Cleared after init_device so that the is_modified check below reflects only the set_mcx_time
    // call.
    regs.clear_modified();
    EXPECT_FALSE(regs.is_read_only());
    regs.set_mcx_time(ZCTRL_TIME_TICKS);
    EXPECT_EQ(regs.get_mcx_time(), static_cast<uint32_t>(ZCTRL_TIME_TICKS));
    EXPECT_TRUE(regs.is_modified());
}

// set_read_only after a successful write freezes the object: set_reg returns false and
// set_cpu_block_opoint is silently ignored, while getters still read the values from before the
// mark. Only another init_device lifts it.
TEST_F(ConfigRegsTest, ReadOnlyMarkStopsEverySetterUntilInitDevice) {
    TestConfigRegs regs;
    regs.init_device(qv1fx_id);
    ASSERT_TRUE(regs.set_reg(regs.base() + 16, 0x55));
    regs.set_read_only();
    regs.clear_modified();
    EXPECT_FALSE(regs.set_reg(regs.base() + 16, 0x66));
    regs.set_cpu_block_opoint(0, 192);
    uint32_t value = 0;
    // get_reg takes the offset from base() rather than the bus address set_reg takes; both name
    // register index 4, which keeps 0x55 from before the mark.
    ASSERT_TRUE(regs.get_reg(16, &value));
    EXPECT_EQ(value, 0x55u);
    // Preset to 1 so that reading 0 proves the getter wrote its result and the refused setter left
    // block 0 without an observation point.
    uint32_t opoint = 1;
    regs.get_cpu_block_opoint(0, &opoint);
    EXPECT_EQ(opoint, 0u);
    EXPECT_FALSE(regs.is_modified());
    regs.init_device(qv1fx_id);
    EXPECT_FALSE(regs.is_read_only());
}

// The base-class defaults of these operations do nothing on this device: outputs keep whatever the
// caller stored, get_bus_block_state answers 0, and the setters neither store nor mark the object
// modified.
TEST_F(ConfigRegsTest, DefaultOperationsLeaveOutputsAsTheCallerSetThem) {
    TestConfigRegs regs;
    regs.init_device(qv1fx_id);
    uint32_t a = 77, b = 78;
    regs.get_memory_tiles(&a, &b);
    EXPECT_EQ(a, 77u);
    EXPECT_EQ(b, 78u);
    // Pointers to members of CZeptConfigRegs called on the derived object, so each call goes
    // through the shared interface; each output is preset to 99 first.
    for (auto getter :
         {&CZeptConfigRegs::get_spb_dcu, &CZeptConfigRegs::get_spb_error_trigger,
          &CZeptConfigRegs::get_bus_block_dcu, &CZeptConfigRegs::get_sri_error_trigger}) {
        uint32_t v = 99;
        (regs.*getter)(&v);
        EXPECT_EQ(v, 99u);
    }
    uint32_t opoint = 99;
    regs.get_bus_block_opoint(0, &opoint);
    EXPECT_EQ(opoint, 99u);

    zeptcl_dtu_ctrl_st dtu;
    // A fill pattern instead of zeroes, so any byte a getter wrote, even a zero, shows in the
    // memcmp against the copy.
    std::memset(&dtu, 0xA5, sizeof dtu);
    zeptcl_dtu_ctrl_st before = dtu;
    regs.get_spb_dtu_ctrl(&dtu);
    regs.get_bus_block_dtu_ctrl(0, &dtu);
    EXPECT_EQ(std::memcmp(&dtu, &before, sizeof dtu), 0);
    TaskDtuCtrl task;
    std::memset(&task, 0x5A, sizeof task);
    TaskDtuCtrl task_before = task;
    regs.get_bus_block_task_dtu_ctrl(0, &task);
    EXPECT_EQ(std::memcmp(&task, &task_before, sizeof task), 0);
    EXPECT_EQ(regs.get_bus_block_state(0), 0u);

    // The default setters change nothing, not even the modified mark.
    regs.clear_modified();
    // The structures still hold their fill patterns and serve as inputs, so a setter storing them
    // would leave non-zero data behind.
    regs.set_spb_dcu(1);
    regs.set_spb_error_trigger(2);
    regs.set_bus_block_opoint(0, 249);
    regs.set_bus_block_dcu(1);
    regs.set_sri_error_trigger(2);
    regs.set_spb_dtu_ctrl(&dtu);
    regs.set_bus_block_dtu_ctrl(0, &dtu);
    regs.set_bus_block_task_dtu_ctrl(0, &task);
    EXPECT_FALSE(regs.is_modified());
}

// combine_tgact is checked as a table of argument triples and results. Every row with an argument
// of 255 gives 255, and the result depends on the combination: t = 8 alone gives 8, adding r = 2
// gives 2, adding w = 4 as well gives 255. The streamed text names a failing triple.
TEST_F(ConfigRegsTest, CombineTgactFollowsTheActionTable) {
    struct Case {
        uint32_t t, w, r, expected;
    };
    const Case cases[] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {2, 4, 255, 255}, {0, 0, 0, 0},   {0, 4, 0, 255},
        {0, 0, 2, 255},   {6, 0, 0, 6},     {6, 4, 2, 255},   {6, 0, 2, 255}, {8, 0, 0, 8},
        {8, 0, 2, 2},     {8, 4, 2, 255},   {8, 0, 4, 255},   {2, 0, 0, 6},   {4, 0, 0, 6},
        {2, 0, 2, 255},   {2, 4, 2, 2},     {2, 4, 0, 4},     {5, 4, 6, 4},   {2, 5, 0, 255},
        {2, 2, 2, 255},
    };
    // Never given a device: combine_tgact works on an uninitialised, read-only object.
    TestConfigRegs regs;
    for (const Case& c : cases) {
        EXPECT_EQ(regs.combine_tgact(c.t, c.w, c.r), c.expected)
            << "t=" << c.t << " w=" << c.w << " r=" << c.r;
    }
}

// create hands back a new TestConfigRegs as a std::unique_ptr to the base class, still read-only
// because nothing initialised it; alive counts live objects and destroyed the destructor runs.
// Resetting the base pointer runs the derived destructor only if CZeptConfigRegs has a virtual
// destructor.
TEST_F(ConfigRegsTest, TheCreationHookHandsOverAnUninitialisedObjectFreedThroughItsBase) {
    // destroyed is static and keeps counting across tests, so only the increase from this value is
    // checked.
    const int destroyed_before = TestConfigRegs::destroyed;
    std::unique_ptr<CZeptConfigRegs> first = TestConfigRegs::create();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->is_read_only());  // not initialised by the creation
    std::unique_ptr<CZeptConfigRegs> second = TestConfigRegs::create();
    // Each call gives a distinct object, not a shared instance.
    EXPECT_NE(second, first);
    EXPECT_EQ(TestConfigRegs::alive.size(), 2u);

    // Freed through the base pointer: the class's own destructor ran.
    first.reset();
    EXPECT_EQ(TestConfigRegs::destroyed, destroyed_before + 1);
    second.reset();
    EXPECT_EQ(TestConfigRegs::destroyed, destroyed_before + 2);
    EXPECT_TRUE(TestConfigRegs::alive.empty());
}

// find_opoint_block returns the index of the CPU block (two on qv1fx_id) holding the point, or
// no_block with *is_cpu untouched. Point 0 asks for the first unused block, so it fails while both
// are taken and gives block 0 once that block is set back to 0; a null is_cpu is accepted.
TEST_F(ConfigRegsTest, FindOpointBlockSearchesTheCpuBlocks) {
    TestConfigRegs regs;
    regs.init_device(qv1fx_id);
    ASSERT_EQ(regs.num_cpu_blocks(), 2u);
    regs.set_cpu_block_opoint(0, 192);
    regs.set_cpu_block_opoint(1, 193);

    // Preset to 7 so the failed search can be seen to leave it alone.
    uint8_t is_cpu = 7;
    EXPECT_EQ(regs.find_opoint_block(196, &is_cpu), no_block);
    EXPECT_EQ(is_cpu, 7);
    EXPECT_EQ(regs.find_opoint_block(193, &is_cpu), 1u);
    EXPECT_EQ(is_cpu, 1);
    EXPECT_EQ(regs.find_opoint_block(0, nullptr), no_block);  // no unused block left

    regs.set_cpu_block_opoint(0, 0);
    EXPECT_EQ(regs.find_opoint_block(0, nullptr), 0u);  // point 0: the first unused block
}

// get_active_opoints lists the non-zero points of all CPU blocks highest first, skipping unused
// block 1: 20 and 193 give 193, 20 and then a 0. The list is one static array rewritten on each
// call, so the pointer taken earlier sees it emptied; the output pointer may be null.
TEST_F(ConfigRegsTest, ActiveOpointsAreListedInDescendingOrder) {
    TestConfigRegs regs;
    regs.init_device(qv2fx_id);
    ASSERT_EQ(regs.num_cpu_blocks(), 3u);
    regs.set_cpu_block_opoint(0, 20);
    regs.set_cpu_block_opoint(2, 193);
    const uint32_t* list = nullptr;
    ASSERT_EQ(regs.get_active_opoints(&list), 2u);
    EXPECT_EQ(list[0], 193u);
    EXPECT_EQ(list[1], 20u);
    EXPECT_EQ(list[2], 0u);

    regs.set_cpu_block_opoint(0, 0);
    regs.set_cpu_block_opoint(2, 0);
    EXPECT_EQ(regs.get_active_opoints(nullptr), 0u);
    EXPECT_EQ(list[0], 0u);  // the same static list, cleared
}

// object_device and object_mini choose between init_device and init_mini for the object; id and
// mini are the arguments passed to accepts_device, expected its answer.
struct AcceptCase {
    uint32_t object_device;
    bool object_mini;
    uint32_t id;
    uint8_t mini;
    bool expected;
};

// accepts_device decides whether an identified device fits the object's configuration. A
// full-module object refuses mini = 1 and a mini object refuses mini = 0, even for its own id;
// each object accepts several ids besides its own, and acceptance is not symmetric: qv1fx_id
// accepts 0x10205083 while 0x208083 refuses it.
TEST_F(ConfigRegsTest, AcceptsDeviceByFamily) {
    // clang-format off
    const AcceptCase cases[] = {
        // generation 1, full module
        {qv1fx_id, false, qv1fx_id, 0, true},
        {qv1fx_id, false, 0x301E9083, 0, true},  // another silicon step of the same device
        {qv1fx_id, false, qv1fx_id, 1, false},
        {qv1fx_id, false, 0x1DA083, 0, true},
        {qv1fx_id, false, 0x101DA083, 0, true},
        {qv1fx_id, false, 0x1E8083, 0, true},
        {qv1fx_id, false, 0x200083, 0, true},
        {qv1fx_id, false, 0x10205083, 0, true},  // the A-step is a generation-1 module
        {qv1fx_id, false, 0x1DA083, 1, false},
        {qv1fx_id, false, 0x201083, 0, false},
        {qv1fx_id, false, qv2fx_id, 0, false},
        // generation 2, full module
        {qv2fx_id, false, 0x208083, 0, true},
        {qv2fx_id, false, 0x20A083, 0, true},
        {qv2fx_id, false, 0x20C083, 0, true},
        {qv2fx_id, false, 0x208083, 1, false},
        {qv2fx_id, false, 0x20B083, 0, false},
        {qv2fx_id, false, qv1fx_id, 0, false},
        {0x208083, false, qv2fx_id, 0, true},
        {0x208083, false, 0x10205083, 0, false},  // the A-step is refused
        {0x208083, false, 0x20205083, 0, true},
        // generation 3
        {qv3fx_a_id, false, 0x22B083, 0, true},
        {qv3fx_a_id, false, 0x219083, 0, true},
        {qv3fx_a_id, false, 0x226083, 0, true},
        {qv3fx_a_id, false, 0x218083, 0, false},
        {qv3fx_a_id, false, 0x22B083, 1, false},
        // mini modules
        {qv2dx_id, true, qv2dx_id, 1, true},
        {qv2dx_id, true, qv2dx_id, 0, false},
        {qv2dx_id, true, 0x206083, 1, true},
        {qv2dx_id, true, 0x215083, 1, true},
        {qv2dx_id, true, 0x206083, 0, false},
        {qv2dx_id, true, qv2fx_id, 1, false},
        {qv1fx_id, true, qv1fx_id, 1, true},
        {qv1fx_id, true, qv1fx_id, 0, false},
        {qv1fx_id, true, qv2dx_id, 1, false},
        // a device without trace module accepts nothing else
        {0x209083, false, 0x208083, 0, false},
        // family ids and the DAPE id name no device; the A-step has no module of these kinds
        {qv1fx_id, false, 0x0A00ED83, 0, false},
        {qv2fx_id, false, 0x0A20ED83, 0, false},
        {qv2fx_id, false, 0xDA9E, 0, false},
        {qv2dx_id, true, 0x0A20DD83, 1, false},
        {qv1fx_id, true, 0x10205083, 1, false},
        {qv3fx_a_id, false, 0x10205083, 0, false},
    };
    // clang-format on
    for (const AcceptCase& c : cases) {
        // A new object for each row, so no configuration from an earlier row carries over.
        TestConfigRegs regs;
        if (c.object_mini) {
            regs.init_mini(c.object_device);
        } else {
            regs.init_device(c.object_device);
        }
        EXPECT_EQ(regs.accepts_device(c.id, c.mini), c.expected)
            << std::hex << "object " << c.object_device << (c.object_mini ? " mini" : "") << " id "
            << c.id << " mini " << int(c.mini);
    }
}

// generic_device_id maps the initialised device and the choice of init_mini or init_device to a
// zept_device value; ids without a match give zept_device_none.
TEST_F(ConfigRegsTest, GenericDeviceIdFollowsTheModuleVersion) {
    struct Case {
        uint32_t device;
        bool mini;
        uint32_t expected;
    };
    // clang-format off
    const Case cases[] = {
        {qv1fx_id, false, zept_device_k1g_full},    {qv1fx_id, true, zept_device_k1g_mini},
        {qv2fx_id, false, zept_device_k2g_full},    {qv2dx_id, true, zept_device_k2g_mini},
        {0x10205083, true, zept_device_k1g_mini},  // the A-step's mini module is version 0x320
        {qv3fx_a_id, false, zept_device_k3g},        {0x209083, false, zept_device_none},
        {0x12345678, false, zept_device_none},
    };
    // clang-format on
    for (const Case& c : cases) {
        TestConfigRegs regs;
        if (c.mini) {
            regs.init_mini(c.device);
        } else {
            regs.init_device(c.device);
        }
        EXPECT_EQ(regs.generic_device_id(), c.expected) << std::hex << c.device;
    }
}

// move_cpu_block copies the observation point, PTU and DTU controls and DCU setting of one CPU
// block to another and resets the source, so block 0 reads opoint 0 and pobptm 0 afterwards. Moves
// onto the same block or naming an index past 2 (qv2fx_id has three blocks) change nothing.
TEST_F(ConfigRegsTest, MoveCpuBlockCopiesTheSettingsAndReleasesTheSource) {
    TestConfigRegs regs;
    regs.init_device(qv2fx_id);
    regs.set_cpu_block_opoint(0, 192);
    zeptcl_ptu_ctrl_st ptu{};
    ptu.pobptm = ZCTRL_POBPTM_FLOW;
    regs.set_cpu_block_ptu_ctrl(0, &ptu);
    regs.set_cpu_block_dcu(0, 1);
    zeptcl_dtu_ctrl_st dtu;
    // init_dtu_ctrl gives every DTU field a defined start before obdtm is set.
    init_dtu_ctrl(dtu);
    dtu.tq.obdtm = ZCTRL_OBDTM_ADRW;
    regs.set_cpu_block_dtu_ctrl(0, &dtu);

    regs.move_cpu_block(0, 2);
    uint32_t opoint = 1;
    regs.get_cpu_block_opoint(0, &opoint);
    EXPECT_EQ(opoint, 0u);
    regs.get_cpu_block_ptu_ctrl(2, &ptu);
    EXPECT_EQ(ptu.pobptm, static_cast<uint32_t>(ZCTRL_POBPTM_FLOW));
    EXPECT_EQ(regs.get_cpu_block_dcu(2), 1u);
    regs.get_cpu_block_dtu_ctrl(2, &dtu);
    EXPECT_EQ(dtu.tq.obdtm, static_cast<uint32_t>(ZCTRL_OBDTM_ADRW));
    regs.get_cpu_block_ptu_ctrl(0, &ptu);
    EXPECT_EQ(ptu.pobptm, 0u);

    // Equal or out-of-range blocks: nothing happens.
    regs.set_cpu_block_opoint(2, 193);
    // Cleared so that is_modified afterwards shows the three refused moves left the mark alone.
    regs.clear_modified();
    regs.move_cpu_block(2, 2);
    regs.move_cpu_block(2, 3);
    regs.move_cpu_block(3, 0);
    EXPECT_FALSE(regs.is_modified());
    regs.get_cpu_block_opoint(2, &opoint);
    EXPECT_EQ(opoint, 193u);
}

// set_regs writes each address and value pair with the rules of set_reg, counts accepted pairs in
// *accepted and returns true only if every pair was accepted: here false and 2, with the third
// pair still written. The count pointer may be null.
TEST_F(ConfigRegsTest, SetRegsCountsTheAcceptedPairs) {
    TestConfigRegs regs;
    regs.init_device(qv1fx_id);
    // 0x12345670 lies outside this device's register window, so this pair is refused.
    const uint32_t addresses[] = {regs.base() + 16, 0x12345670, regs.base() + 20};
    const uint32_t values[] = {1, 2, 3};
    uint16_t accepted = 0;
    EXPECT_FALSE(regs.set_regs(addresses, values, 3, &accepted));
    EXPECT_EQ(accepted, 2);
    // reg takes a register index: base() + 16 is index 4 and base() + 20 index 5.
    EXPECT_EQ(regs.reg(4), 1u);
    EXPECT_EQ(regs.reg(5), 3u);  // the refused pair did not stop the loop
    EXPECT_TRUE(regs.set_regs(addresses, values, 1, nullptr));
}

// get_zeptconfig fills a record with a header naming the generic device, the device id and the
// variant, zero reserved words, and registers OCS at base() + 12 and MUX at base() + 8 followed
// only by the two written ones, R7 then R9. Addresses fill reg_data[0..num_reg) and values start
// at reg_data[vsi], with vsi equal to num_reg.
TEST_F(ConfigRegsTest, ZeptconfigRecordsAreCompactAndCarryTheHeader) {
    TestConfigRegs regs;
    regs.init_device(qv1fx_id);
    regs.set_reg(regs.base() + 4 * 7, 0x77);
    regs.set_reg(regs.base() + 4 * 9, 0x99);

    const zeptl_zeptc_st* rec = nullptr;
    const zeptl_zeptc_st* clean = nullptr;
    regs.get_zeptconfig(ZEPTL_CRSV_HAR, &rec, &clean);
    ASSERT_NE(rec, nullptr);
    ASSERT_NE(clean, nullptr);
    EXPECT_EQ(rec->zeptc_hdr_type, 0);
    EXPECT_EQ(rec->zept_device, zept_device_k1g_full);
    EXPECT_EQ(rec->device_type, qv1fx_id);
    EXPECT_EQ(rec->crsv, static_cast<uint32_t>(ZEPTL_CRSV_HAR));
    EXPECT_EQ(rec->reserved[0], 0u);
    EXPECT_EQ(rec->reserved[1], 0u);
    ASSERT_EQ(rec->num_reg, 4u);  // OCS, MUX, R7, R9
    EXPECT_EQ(rec->vsi, 4u);
    const uint32_t expected_addresses[] = {regs.base() + 12, regs.base() + 8, regs.base() + 28,
                                           regs.base() + 36};
    // The fixture's values for OCS and MUX, present though the test wrote neither register.
    const uint32_t expected_values[] = {TestConfigRegs::ocs_value, TestConfigRegs::mux_fixed_bit,
                                        0x77, 0x99};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rec->reg_data[i], expected_addresses[i]);
        EXPECT_EQ(rec->reg_data[rec->vsi + i], expected_values[i]);
    }

    // The clean-up record repeats the header but lists only the written registers R7 and R9, each
    // with the value 0.
    EXPECT_EQ(clean->zept_device, rec->zept_device);
    EXPECT_EQ(clean->device_type, rec->device_type);
    EXPECT_EQ(clean->crsv, static_cast<uint32_t>(ZEPTL_CRSV_CLEANUP));
    ASSERT_EQ(clean->num_reg, 2u);
    EXPECT_EQ(clean->vsi, 2u);
    EXPECT_EQ(clean->reg_data[0], regs.base() + 28);
    EXPECT_EQ(clean->reg_data[1], regs.base() + 36);
    EXPECT_EQ(clean->reg_data[2], 0u);
    EXPECT_EQ(clean->reg_data[3], 0u);

    // Without a clean-up pointer only the first record is made.
    const zeptl_zeptc_st* again = nullptr;
    // The record lives in storage reused by each call: the same pointer comes back and the earlier
    // rec now reads the HOT variant too.
    regs.get_zeptconfig(ZEPTL_CRSV_HOT, &again, nullptr);
    EXPECT_EQ(again, rec);
    EXPECT_EQ(again->crsv, static_cast<uint32_t>(ZEPTL_CRSV_HOT));
}

// RegisterList writes into caller arrays up to its capacity (3 here): the fourth and fifth add are
// dropped, count stays 3, overflowed is set, and the canaries in the fourth slots stay unchanged.
TEST_F(ConfigRegsTest, RegisterListNeverWritesPastItsCapacity) {
    uint32_t addresses[4] = {0, 0, 0, 0xDEAD};
    uint32_t values[4] = {0, 0, 0, 0xBEEF};
    const char* names[4] = {nullptr, nullptr, nullptr, "canary"};
    RegisterList list(addresses, values, names, 3);
    for (uint32_t i = 0; i < 5; ++i) list.add(i, 10 + i, "x");
    EXPECT_EQ(list.count(), 3u);
    EXPECT_TRUE(list.overflowed());
    EXPECT_EQ(addresses[3], 0xDEADu);
    EXPECT_EQ(values[3], 0xBEEFu);
    EXPECT_STREQ(names[3], "canary");

    // A configuration list asked for with room for two entries delivers two.
    TestConfigRegs regs;
    regs.init_device(qv1fx_id);
    regs.set_reg(regs.base() + 4 * 7, 0x77);
    uint32_t count_check[3] = {0, 0, 0x1234};
    uint32_t vals[3] = {0, 0, 0x5678};
    const char* nm[3] = {nullptr, nullptr, nullptr};
    // count goes in as the room in the arrays and comes out as the number of entries written; the
    // third slots keep their canaries.
    uint16_t count = 2;
    regs.get_config_list(count_check, vals, nm, &count, ZEPTL_CRSV_HOT);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(count_check[2], 0x1234u);
    EXPECT_EQ(vals[2], 0x5678u);
}

struct DataConditionCase {
    uint32_t statecdtn, ip, acctp;
    uint32_t ar_ctrl, ar_start, ar_end;
    const char* data;  // comparison text for dr, or null for none
    uint8_t width;
    const char* expected;
};

TEST_F(ConfigRegsTest, DataConditionTexts) {
    const DataConditionCase cases[] = {
        {1, 1, 2, 1, 0x70000000, 0x70000000, nullptr, 64, "TASK && IP && (Aw == 0x70000000)"},
        {0, 0, 0, 1, 0x70000000, 0x70000000, nullptr, 64, "A == 0x70000000"},
        {0, 0, 1, 1, 0x1000, 0x1FFF, nullptr, 64, "0x00001000 <= Ar <= 0x00001FFF"},
        {0, 0, 255, 2, 0x10, 0x10, nullptr, 32, "A != 0x00000010"},
        {0, 0, 0, 2, 0x10, 0x20, nullptr, 32, "!(0x00000010 <= A <= 0x00000020)"},
        {2, 0, 2, 2, 0x10, 0x20, nullptr, 32, "!TASK && !(0x00000010 <= Aw <= 0x00000020)"},
        {2, 0, 2, 2, 0x10, 0x10, nullptr, 32, "!TASK && (Aw != 0x00000010)"},
        {0, 0, 7, 1, 0x10, 0x10, nullptr, 32, "?? == 0x00000010"},
        {0, 0, 2, 1, 0x70000000, 0x70000000, "i8 == -5", 64, "(Aw == 0x70000000) && (i8 == -5)"},
        {0, 1, 0, 1, 0x100, 0x100, "3 <= u8 <= 5", 32, "IP && (A == 0x00000100) && (3 <= u8 <= 5)"},
        // A data comparison without an address comparison adds nothing.
        {2, 1, 0, 0, 0, 0, "i8 == -5", 64, "!TASK && IP && "},
        {0, 0, 0, 0, 0, 0, nullptr, 64, ""},
    };
    // One object serves every row: the text depends only on the arguments.
    TestConfigRegs regs;
    for (const DataConditionCase& c : cases) {
        zeptcl_dtu_ctrl_trig_st trig{};
        trig.statecdtn = c.statecdtn;
        trig.ip_trig_condition = c.ip;
        trig.acctp = c.acctp;
        trig.ar.ctrl = c.ar_ctrl;
        trig.ar.start = c.ar_start;
        trig.ar.end = c.ar_end;
        if (c.data != nullptr) parse_data_range(c.data, c.width, trig.dr);
        char text[134];
        // Filled with 'x' so a text written without its terminating zero fails STREQ.
        std::memset(text, 'x', sizeof text);
        regs.format_data_condition(text, sizeof text, &trig, c.width);
        EXPECT_STREQ(text, c.expected);
    }
}

// All parts at once: !TASK, IP, an outside address range and a negated, masked 64-bit data range
// written with 16 hexadecimal digits in an extra pair of parentheses. It must stay below the
// 134-byte buffer; a 12-byte buffer gets the first 11 characters and a terminating zero.
TEST_F(ConfigRegsTest, TheLongestConditionFitsTheDescriptorText) {
    zeptcl_dtu_ctrl_trig_st trig{};
    trig.acctp = 2;
    trig.statecdtn = 2;
    trig.ip_trig_condition = 1;
    trig.ar.ctrl = 2;
    trig.ar.start = 0x10000000;
    trig.ar.end = 0x1FFFFFFF;
    parse_data_range("!(0x300 <= (u64 & 0xFFFFFFFFFFFFFF00) <= 0x400)", 64, trig.dr);

    TestConfigRegs regs;
    char text[134];
    regs.format_data_condition(text, sizeof text, &trig, 64);
    EXPECT_STREQ(text,
                 "!TASK && IP && !(0x10000000 <= Aw <= 0x1FFFFFFF) && "
                 "(!(0x0000000000000300 <= (u64 & 0xFFFFFFFFFFFFFF00) <= 0x0000000000000400))");
    EXPECT_LT(std::strlen(text), sizeof text);

    // A short buffer gets a cut, terminated text.
    char small[12];
    regs.format_data_condition(small, sizeof small, &trig, 64);
    EXPECT_STREQ(small, "!TASK && IP");
}

// format_ip_condition writes TASK or !TASK per statecdtn, then the range for ctrl 1 (inside, or ==
// for one address) or ctrl 2 (outside, or !=), wrapped in parentheses after a TASK part unless
// already negated with !(...). With ctrl 0 only the TASK part and " && " are written; with both
// zero nothing at all.
TEST_F(ConfigRegsTest, IpConditionTexts) {
    struct Case {
        uint32_t statecdtn, ctrl, start, end;
        const char* expected;
    };
    const Case cases[] = {
        {2, 2, 0x80000000, 0x8000FFFF, "!TASK && !(0x80000000 <= IP <= 0x8000FFFF)"},
        {0, 1, 0x80000000, 0x8000FFFF, "0x80000000 <= IP <= 0x8000FFFF"},
        {1, 1, 0x80000000, 0x8000FFFF, "TASK && (0x80000000 <= IP <= 0x8000FFFF)"},
        {0, 1, 0x80000010, 0x80000010, "IP == 0x80000010"},
        {1, 1, 0x80000010, 0x80000010, "TASK && (IP == 0x80000010)"},
        {0, 2, 0x80000010, 0x80000010, "IP != 0x80000010"},
        {2, 2, 0x80000010, 0x80000010, "!TASK && (IP != 0x80000010)"},
        {0, 2, 0x1, 0x2, "!(0x00000001 <= IP <= 0x00000002)"},
        {1, 0, 0, 0, "TASK && "},
        {0, 0, 0, 0, "untouched"},
    };
    TestConfigRegs regs;
    for (const Case& c : cases) {
        // Preset so the row that writes nothing shows the buffer untouched.
        char text[64] = "untouched";
        zctrl_addr_range_st range{c.ctrl, c.start, c.end};
        regs.format_ip_condition(text, sizeof text, c.statecdtn, &range);
        EXPECT_STREQ(text, c.expected);
    }
}

}  // namespace
}  // namespace zept
