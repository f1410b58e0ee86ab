// Trigger-source registers of both generations: the lane translation both ways, single-register
// access, and the register lists. The register addresses come from test-only register tables with
// invented addresses, installed for three devices.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "config_model/register_database/register_database.h"
#include "config_model/register_database/register_table_override.h"
#include "config_model/trigger_sources/ts16_regs.h"
#include "tests/devices.h"

namespace zept {
namespace {

using namespace zept_devices;

// Generation 1: no PMS registers (they cannot be placed), the converter under its VADC names.
const RegisterEntry gen1_table[] = {
    {0xF0001000, "DMA_CLC"},   {0xF0001010, "DMA_OTSS"},  {0xF0002000, "INT_CLC"},
    {0xF0002010, "INT_OMISP"}, {0xF0002014, "INT_OMISN"}, {0xF0002018, "INT_OSSIC"},
    {0xF000201C, "INT_OIXTS"}, {0xF0002020, "INT_OIXMS"}, {0xF0002024, "INT_OIXS0"},
    {0xF0002028, "INT_OIXS1"}, {0xF000202C, "INT_OIT"},   {0xF0003000, "SMU_CLC"},
    {0xF0003010, "SMU_OCS"},   {0xF0020000, "VADC_CLC"},  {0xF0020028, "VADC_OCS"},
};
// Generation 2: every register of the lane translation.
const RegisterEntry gen2_table[] = {
    {0xF0001000, "DMA_CLC"},   {0xF0001010, "DMA_OTSS"},  {0xF0002000, "INT_CLC"},
    {0xF0002010, "INT_OMISP"}, {0xF0002014, "INT_OMISN"}, {0xF0002018, "INT_OSSIC"},
    {0xF000201C, "INT_OIXTS"}, {0xF0002020, "INT_OIXMS"}, {0xF0002024, "INT_OIXS0"},
    {0xF0002028, "INT_OIXS1"}, {0xF000202C, "INT_OIT"},   {0xF0003000, "SMU_CLC"},
    {0xF0003010, "SMU_OCS"},   {0xF0004000, "PMS_CLC"},   {0xF0004010, "PMS_OTSS"},
    {0xF0004014, "PMS_OTSC0"}, {0xF0004018, "PMS_OTSC1"}, {0xF0020000, "EVADC_CLC"},
    {0xF0020028, "EVADC_OCS"},
};

// Generation 3: register i of the set at 0xF8000000 + 0x100 * i, two clock registers, and no
// address for PPUC_OSTBC.
std::vector<RegisterEntry> make_gen3_table() {
    // Generation-3 table: the two clock registers sit outside the set, and register i of the set
    // sits at 0xF8000000 + 0x100 * i.
    std::vector<RegisterEntry> t;
    t.push_back({0xF7000000, "ADC_CLC"});
    t.push_back({0xF7000100, "DMA0_CLC"});
    // The bound stops one short of set_size, so the set's last register gets no address.
    // Generation-3 tests rely on this to check that registers without an address are left out of
    // the lists.
    for (uint32_t i = 0; i + 1 < Ts16RegsK3g::set_size; ++i) {
        t.push_back({0xF8000000 + 0x100 * i, Ts16RegsK3g::name_of(i)});
    }
    return t;
}
// Built once at namespace scope, before any test runs; SetUp passes its data() and size().
const std::vector<RegisterEntry> gen3_table = make_gen3_table();
// Uses the same formula as the loop above, so tests can name a set register by its index.
uint32_t gen3_address(uint32_t index) { return 0xF8000000 + 0x100 * index; }

// Every test gets the three register tables freshly installed and leaves no test-table device
// selected when it ends.
class TriggerSourceTest : public ::testing::Test {
protected:
    // ASSERT here stops the test if any table fails to install, so no test runs against a partial
    // set of devices.
    void SetUp() override {
        ASSERT_TRUE(install_register_table(qv1fx_id, gen1_table, std::size(gen1_table)));
        ASSERT_TRUE(install_register_table(qv2fx_id, gen2_table, std::size(gen2_table)));
        ASSERT_TRUE(install_register_table(qv3fx_a_id, gen3_table.data(), gen3_table.size()));
    }
    // The tables are removed before the device switch, so the next SetUp installs all three again
    // from scratch.
    void TearDown() override {
        remove_installed_register_tables();
        g_register_database.select_device(0x0BADBAD0);
    }
    // Addresses and names come from the device selected here, not from the id given to init; the
    // bare case in the address test selects one device and passes another to init.
    static void use(uint32_t device) { g_register_database.select_device(device); }
};

// Zeroing first leaves num_param and every parameter value at 0 unless a test sets them.
zctrl_otgb16_ctrl lane_of(uint8_t src, uint16_t ts16, uint16_t instance = 0) {
    zctrl_otgb16_ctrl l;
    std::memset(&l, 0, sizeof l);
    l.src = src;
    l.ts16 = ts16;
    l.instance = instance;
    return l;
}

// Builds the two-lane block from two lane items; every other byte of it stays zero.
zctrl_otgb_ctrl_st lanes_of(const zctrl_otgb16_ctrl& l0, const zctrl_otgb16_ctrl& l1) {
    zctrl_otgb_ctrl_st c;
    std::memset(&c, 0, sizeof c);
    c.otgb16[0] = l0;
    c.otgb16[1] = l1;
    return c;
}

// src 0 with ts16 0 is the disabled lane that tests put on the unused side.
const zctrl_otgb16_ctrl lane_off = lane_of(0, 0);

// Holds one list row, so EXPECT_EQ can compare whole lists and print each differing row.
struct Entry {
    uint32_t address, value;
    std::string name;
    bool operator==(const Entry& o) const {
        return address == o.address && value == o.value && name == o.name;
    }
};
// Prints in hex so a failing comparison shows addresses and values the way the tests write them.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << std::hex << "{0x" << e.address << ", 0x" << e.value << ", " << e.name << "}";
}

// Collects add_config_regs output into Entry rows for one variant. The capacity of 100 is far
// above any list these tests build.
template <class Regs>
std::vector<Entry> config_list(const Regs& regs, uint32_t variant) {
    uint32_t a[100], v[100];
    const char* n[100];
    RegisterList list(a, v, n, 100);
    regs.add_config_regs(list, variant);
    std::vector<Entry> out;
    // A null name is shown as "(null)", so it fails the comparison rather than crashing when the
    // string is built.
    for (uint32_t i = 0; i < list.count(); ++i) out.push_back({a[i], v[i], n[i] ? n[i] : "(null)"});
    return out;
}

// The clean-up list is built with no name array, so each row's name is empty and expected rows use
// "".
template <class Regs>
std::vector<Entry> cleanup_list(const Regs& regs) {
    uint32_t a[100], v[100];
    RegisterList list(a, v, nullptr, 100);
    regs.add_cleanup_regs(list);
    std::vector<Entry> out;
    for (uint32_t i = 0; i < list.count(); ++i) out.push_back({a[i], v[i], ""});
    return out;
}

// ----- generations 1 and 2 ------------------------------------------------------------------

TEST(FindSourceLane, TableOfCases) {
    // The cases show the rule: the first lane with the wanted src and a nonzero ts16; failing
    // that, the first lane with the wanted src; failing that, no_lane. For example, (2,0) and
    // (2,202) give lane 1, while (2,0) and (2,0) give lane 0.
    struct Case {
        zctrl_otgb16_ctrl l0, l1;
        uint32_t src, expected;
    };
    const Case cases[] = {
        {lane_of(2, 201), lane_of(2, 202), 2, 0}, {lane_of(2, 0), lane_of(2, 202), 2, 1},
        {lane_of(2, 0), lane_of(2, 0), 2, 0},     {lane_of(2, 0), lane_of(3, 301), 2, 0},
        {lane_of(3, 301), lane_of(2, 0), 2, 1},   {lane_of(3, 301), lane_of(4, 401), 2, no_lane},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_source_lane(lanes_of(c.l0, c.l1), c.src), c.expected);
    }
}

// One generation-1 or generation-2 round trip: a single item on one lane, its parameters, and the
// values expected back when the register fields are narrower.
struct ItemCase {
    uint32_t device;
    uint32_t lane;
    uint8_t src;
    uint16_t ts16;
    std::vector<uint32_t> params;  // num_param = size
    // Expected parameters read back (empty: as written).
    std::vector<uint32_t> back;
};

// Each case checks two narrowing rules. Bits above a field's width are dropped, so 0x1123 reads
// back as 0x123. With tos 5, generation 1 keeps two bits, so 0b101 reads back as 1.
TEST_F(TriggerSourceTest, LanesReadBackAsWritten) {
    // clang-format off
    const ItemCase cases[] = {
        {qv2fx_id, 1, 2, 201, {}, {}},
        {qv2fx_id, 0, 2, 215, {}, {}},
        {qv2fx_id, 1, 1, 101, {}, {}},
        {qv2fx_id, 0, 1, 111, {0x123, 0x456, 0x789, 0xABC, 0xDEF}, {}},
        {qv2fx_id,
         0,
         1,
         111,
         {0x1123, 0x456, 0x789, 0xABC, 0x1DEF},
         {0x123, 0x456, 0x789, 0xABC, 0xDEF}},
        {qv2fx_id, 1, 1, 112, {}, {}},
        {qv2fx_id, 1, 1, 102, {5}, {}},   // three bits of tos on generation 2
        {qv1fx_id, 1, 1, 102, {5}, {1}},  // two bits on generation 1
        {qv2fx_id, 1, 3, 301, {}, {}},
        {qv2fx_id, 1, 5, 501, {3, 9}, {}},
        {qv2fx_id, 0, 5, 502, {4, 0x12, 0x34}, {}},
        {qv2fx_id, 0, 4, 401, {}, {}},
        {qv1fx_id, 1, 4, 402, {}, {}},
    };
    // clang-format on
    for (const ItemCase& c : cases) {
        use(c.device);
        Ts16Regs regs;
        regs.init(c.device);
        zctrl_otgb16_ctrl lane = lane_of(c.src, c.ts16);
        // num_param is taken from the case's vector size, so an empty vector writes an item with
        // no parameters.
        lane.param.num_param = static_cast<uint16_t>(c.params.size());
        for (size_t i = 0; i < c.params.size(); ++i) lane.param.value[i] = c.params[i];
        const zctrl_otgb_ctrl_st in =
            c.lane == 0 ? lanes_of(lane, lane_off) : lanes_of(lane_off, lane);
        regs.set_otgb_ctrl(in);

        zctrl_otgb_ctrl_st out;
        // Filling the output with 0x5A makes any field that get_otgb_ctrl fails to write show up
        // as a wrong value instead of a lucky zero.
        std::memset(&out, 0x5A, sizeof out);
        regs.get_otgb_ctrl(out);
        const zctrl_otgb16_ctrl& got = out.otgb16[c.lane];
        const std::string what = std::to_string(c.ts16) + " lane " + std::to_string(c.lane);
        EXPECT_EQ(got.src, c.src) << what;
        EXPECT_EQ(got.ts16, c.ts16) << what;
        EXPECT_EQ(got.instance, 0) << what;
        const std::vector<uint32_t>& back = c.back.empty() ? c.params : c.back;
        EXPECT_EQ(got.param.num_param, back.size()) << what;
        for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(got.param.value[i], back[i]) << what;
        // The disabled lane must come back with src 0, not with the 0x5A fill.
        EXPECT_EQ(out.otgb16[1 - c.lane].src, 0) << what;
        // sources() reports each lane's src; its third entry stays 0 in every case here.
        EXPECT_EQ(regs.sources()[c.lane], c.src);
        EXPECT_EQ(regs.sources()[2], 0);

        // The lane is enabled in both mask registers.
        uint32_t mask = 0;
        ASSERT_TRUE(regs.get_reg(c.device == qv1fx_id ? 0xF0002010 : 0xF0002010, &mask)) << what;
        // A lane enables its 16-bit half: lane 0 gives 0x0000FFFF and lane 1 gives 0xFFFF0000.
        EXPECT_EQ(mask, 0xFFFFu << (16 * c.lane)) << what;
        ASSERT_TRUE(regs.get_reg(0xF0002014, &mask)) << what;
        EXPECT_EQ(mask, 0xFFFFu << (16 * c.lane)) << what;
    }
}

TEST_F(TriggerSourceTest, RegisterValuesOfTheLaneTranslation) {
    use(qv2fx_id);
    Ts16Regs regs;
    regs.init(qv2fx_id);
    zctrl_otgb16_ctrl dma = lane_of(2, 209);
    zctrl_otgb16_ctrl adc = lane_of(4, 402);
    // The ADC item goes on lane 0 and the DMA item on lane 1.
    regs.set_otgb_ctrl(lanes_of(adc, dma));
    uint32_t v = 0;
    ASSERT_TRUE(regs.get_reg(0xF0001010, &v));
    // Item 209 on lane 1 gives 9 with bit 7 set. In the list test below, item 201 on lane 0 gives
    // plain 1.
    EXPECT_EQ(v, 9u | 1u << 7);
    ASSERT_TRUE(regs.get_reg(0xF0020028, &v));
    // Item 402 on lane 0 writes 2 into the converter's output register.
    EXPECT_EQ(v, 2u);
    ASSERT_TRUE(regs.get_reg(0xF0002010, &v));
    // Both lanes are in use, so the two 16-bit halves combine to 0xFFFFFFFF.
    EXPECT_EQ(v, 0xFFFFFFFFu);

    // A DMA item outside the DMA table reads back disabled: it writes nothing, not even its lane
    // bit.
    regs.set_otgb_ctrl(lanes_of(lane_off, lane_of(2, 205)));
    // This also shows that set_otgb_ctrl discards the values written by the previous call, because
    // DMA_OTSS held 9 | 0x80 just before.
    EXPECT_FALSE(regs.get_reg(0xF0001010, &v));
    EXPECT_FALSE(regs.get_reg(0xF0002010, &v));
}

// Register contents that no single item can express read back with ts16 0xC000. When blocks of
// different kinds share a lane, src is 255; otherwise it is the block's own src.
TEST_F(TriggerSourceTest, ComplexLanes) {
    use(qv2fx_id);
    struct Case {
        std::vector<std::pair<uint32_t, uint32_t>> writes;
        uint32_t lane;
        uint8_t src;
    };
    const Case cases[] = {
        // DMA and SMU on lane 0: one complex lane.
        {{{0xF0001010, 1}, {0xF0003010, 1}}, 0, 255},
        // INT_OSSIC kinds 2 and 3.
        {{{0xF0002018, 2 | 4}}, 1, 1},
        {{{0xF0002018, 3}}, 0, 1},
        // INT_OIXTS with bit 8 set, whatever the kind.
        {{{0xF000201C, 0x101}}, 0, 1},
        {{{0xF000201C, 0x302}}, 1, 1},
        // Two INT registers on one lane.
        {{{0xF000201C, 1}, {0xF0002018, 1}}, 0, 1},
        // DMA kinds 3 to 7.
        {{{0xF0001010, 5 | 0x80}}, 1, 2},
    };
    for (const Case& c : cases) {
        Ts16Regs regs;
        regs.init(qv2fx_id);
        // set_reg writes the raw registers, bypassing the item translation.
        for (const auto& [address, value] : c.writes) ASSERT_TRUE(regs.set_reg(address, value));
        zctrl_otgb_ctrl_st out;
        regs.get_otgb_ctrl(out);
        const zctrl_otgb16_ctrl& l = out.otgb16[c.lane];
        EXPECT_EQ(l.src, c.src);
        EXPECT_EQ(l.ts16, 0xC000);
        if (c.src == 255) {
            EXPECT_EQ(l.instance, 0);
            EXPECT_EQ(l.param.num_param, 0);
            EXPECT_EQ(l.param.value[0], 0u);
        }
        // A complex lane is ignored when written back.
        Ts16Regs again;
        again.init(qv2fx_id);
        zctrl_otgb_ctrl_st complex_only = lanes_of(lane_off, lane_off);
        complex_only.otgb16[c.lane] = l;
        // Only the src 255 lane is written back. It must produce no configuration entry at all.
        if (c.src == 255) {
            again.set_otgb_ctrl(complex_only);
            EXPECT_TRUE(config_list(again, ZEPTL_CRSV_HOT).empty());
        }
    }
}

// Generation 1 has no PMS addresses, so its PMS lanes cannot be placed and read back disabled.
TEST_F(TriggerSourceTest, PmsLanesReadBackOnlyOnGeneration2) {
    zctrl_otgb16_ctrl pms = lane_of(5, 502);
    pms.param.num_param = 3;
    pms.param.value[0] = 4;
    pms.param.value[1] = 0x12;
    pms.param.value[2] = 0x34;
    zctrl_otgb16_ctrl pms1 = pms;
    pms1.param.value[0] = 7;
    pms1.param.value[1] = 0x56;
    pms1.param.value[2] = 0x78;
    for (uint32_t device : {qv1fx_id, qv2fx_id}) {
        use(device);
        Ts16Regs regs;
        regs.init(device);
        // Both lanes carry item 502 with different parameters. Lane 1 is written last, so the
        // fields the two lanes share end up holding its values.
        regs.set_otgb_ctrl(lanes_of(pms, pms1));
        zctrl_otgb_ctrl_st out;
        regs.get_otgb_ctrl(out);
        if (device == qv1fx_id) {
            EXPECT_EQ(out.otgb16[0].src, 0);
            EXPECT_EQ(out.otgb16[1].src, 0);
            continue;
        }
        // Both ec fields are kept; dmonad and smcdbg are those of lane 1.
        EXPECT_EQ(out.otgb16[0].param.pms_evrcon.ec, 4u);
        EXPECT_EQ(out.otgb16[1].param.pms_evrcon.ec, 7u);
        for (const zctrl_otgb16_ctrl& l : out.otgb16) {
            EXPECT_EQ(l.ts16, 502);
            EXPECT_EQ(l.param.pms_evrcon.dmonad, 0x56u);
            EXPECT_EQ(l.param.pms_evrcon.smcdbg, 0x78u);
        }
        uint32_t v = 0;
        ASSERT_TRUE(regs.get_reg(0xF0004018, &v));
        // The expected value traces byte by byte: smcdbg 0x78, dmonad 0x56, lane 1's ec 7, and
        // lane 0's ec 4.
        EXPECT_EQ(v, 0x78560704u);
    }
}

// Runs on both generations. The names come from the register set, so the converter output reads as
// EVADC_OCS even where the table calls it VADC_OCS.
TEST_F(TriggerSourceTest, SingleRegisterAccess) {
    for (uint32_t device : {qv1fx_id, qv2fx_id}) {
        use(device);
        Ts16Regs regs;
        regs.init(device);
        uint32_t v = 0x77;
        // An address that was never written reports false and leaves the output untouched.
        EXPECT_FALSE(regs.get_reg(0xF0003010, &v));  // exists, never written
        EXPECT_EQ(v, 0x77u);
        EXPECT_TRUE(regs.set_reg(0xF0020028, 6));
        EXPECT_STREQ(regs.get_reg_name(0xF0020028), "EVADC_OCS");
        EXPECT_TRUE(regs.get_reg(0xF0020028, &v));
        EXPECT_EQ(v, 6u);
        EXPECT_STREQ(regs.get_reg_name(0xF0003010), "SMU_OCS");
        // An address that exists in the table but is not one of the set has no name and refuses
        // writes, like an unknown address.
        EXPECT_EQ(regs.get_reg_name(0xF0003000), nullptr);  // SMU_CLC is not one of the set
        EXPECT_FALSE(regs.set_reg(0xF0003000, 1));
        EXPECT_FALSE(regs.set_reg(0x12345678, 1));
    }
    // Writing the lanes drops what set_reg stored.
    use(qv2fx_id);
    Ts16Regs regs;
    regs.init(qv2fx_id);
    ASSERT_TRUE(regs.set_reg(0xF0003010, 1));
    regs.set_otgb_ctrl(lanes_of(lane_of(2, 201), lane_off));
    uint32_t v = 0;
    // set_otgb_ctrl rebuilds every register from the lanes, so the SMU_OCS value stored by set_reg
    // is gone.
    EXPECT_FALSE(regs.get_reg(0xF0003010, &v));
}

// The HAR list puts each block's clock register, with value 0, ahead of that block's registers.
// The HOT list drops the clock registers. The clean-up list zeroes the masks and OTSS but keeps
// bit 3 in the OCS register.
TEST_F(TriggerSourceTest, HaltAfterResetListClocksEachBlockOnce) {
    struct Case {
        uint32_t device;
        const char* converter_clock;
    };
    for (const Case& c : {Case{qv1fx_id, "VADC_CLC"}, Case{qv2fx_id, "EVADC_CLC"}}) {
        use(c.device);
        Ts16Regs regs;
        regs.init(c.device);
        regs.set_otgb_ctrl(lanes_of(lane_of(2, 201), lane_of(4, 401)));
        // Item 401 on lane 1 gives 1 | 4, and the list adds 8. On lane 0, in the bare case below,
        // it gives 1 | 8.
        const std::vector<Entry> har = {
            {0xF0002000, 0, "INT_CLC"},
            {0xF0002010, 0xFFFFFFFF, "INT_OMISP"},
            {0xF0002014, 0xFFFFFFFF, "INT_OMISN"},
            {0xF0001000, 0, "DMA_CLC"},
            {0xF0001010, 1, "DMA_OTSS"},
            {0xF0020000, 0, c.converter_clock},
            {0xF0020028, 1 | 4 | 8, "EVADC_OCS"},
        };
        EXPECT_EQ(config_list(regs, ZEPTL_CRSV_HAR), har) << c.converter_clock;
        // Indexes 1, 2, 4 and 6 are the rows of har that are not clock registers.
        const std::vector<Entry> hot = {har[1], har[2], har[4], har[6]};
        EXPECT_EQ(config_list(regs, ZEPTL_CRSV_HOT), hot);
        // The clean-up rows follow the HOT order, with the values that turn the sources back off.
        const std::vector<Entry> cleanup = {
            {0xF0002010, 0, ""}, {0xF0002014, 0, ""}, {0xF0001010, 0, ""}, {0xF0020028, 8, ""}};
        EXPECT_EQ(cleanup_list(regs), cleanup);
    }
}

// Even a written value of 0 appears as 8 in both lists, because the lists add bit 3 to OCS
// registers.
TEST_F(TriggerSourceTest, OcsRegistersCarryBit3InBothLists) {
    use(qv2fx_id);
    Ts16Regs regs;
    regs.init(qv2fx_id);
    ASSERT_TRUE(regs.set_reg(0xF0003010, 0));
    // A single set_reg write is enough to make the register appear in the HOT list.
    EXPECT_EQ(config_list(regs, ZEPTL_CRSV_HOT), (std::vector<Entry>{{0xF0003010, 8, "SMU_OCS"}}));
    EXPECT_EQ(cleanup_list(regs), (std::vector<Entry>{{0xF0003010, 8, ""}}));
}

// On generation 1 the PMS lane produces no entry at all, not even one with address 0.
TEST_F(TriggerSourceTest, RegistersWithoutAnAddressAreLeftOutOfBothLists) {
    // Generation 1 has no addresses for the PMS registers.
    use(qv1fx_id);
    Ts16Regs regs;
    regs.init(qv1fx_id);
    zctrl_otgb16_ctrl pms = lane_of(5, 501);
    pms.param.num_param = 2;
    pms.param.value[0] = 1;
    regs.set_otgb_ctrl(lanes_of(pms, lane_of(3, 301)));
    for (uint32_t variant : {ZEPTL_CRSV_HOT, ZEPTL_CRSV_HAR}) {
        const std::vector<Entry> list = config_list(regs, variant);
        for (const Entry& e : list) {
            EXPECT_NE(e.address, 0u) << e;
            // rfind with position 0 only matches at the start of the name, so this checks that no
            // entry name begins with PMS.
            EXPECT_EQ(e.name.rfind("PMS", 0), std::string::npos) << e;
        }
        // The two extra HAR entries are clock registers, which the HOT list leaves out.
        EXPECT_EQ(list.size(), variant == ZEPTL_CRSV_HAR ? 5u : 3u);
    }
    for (const Entry& e : cleanup_list(regs)) EXPECT_NE(e.address, 0u);
    EXPECT_EQ(cleanup_list(regs).size(), 3u);

    // A device without any register names keeps only the converter's fixed address in the
    // configuration list, and the clean-up list takes that one back.
    use(zept_device_k2g_full);
    Ts16Regs bare;
    // init gets qv2fx_id while another device is selected; the listed entries show the addresses
    // come from the selected device.
    bare.init(qv2fx_id);
    bare.set_otgb_ctrl(lanes_of(lane_of(4, 401), lane_of(2, 201)));
    EXPECT_EQ(config_list(bare, ZEPTL_CRSV_HAR),
              (std::vector<Entry>{{0xF0020028, 1 | 8, "EVADC_OCS"}}));
    EXPECT_EQ(cleanup_list(bare), (std::vector<Entry>{{0xF0020028, 8, ""}}));
}

// ----- generation 3 --------------------------------------------------------------------------

TEST_F(TriggerSourceTest, Gen3LanesReadBackAsWritten) {
    // Generation 3 also carries instance and may narrow parameters. For example, 0x1F reads back
    // as 0xF for item 511, and each 0xF in item 1001's four-bit-looking slots reads back as 7.
    struct Case {
        uint32_t lane;
        uint8_t src;
        uint16_t ts16, instance;
        std::vector<uint32_t> params;
        std::vector<uint32_t> back;
    };
    // clang-format off
    const Case cases[] = {
        {0, 1, 111, 0, {1, 2, 3, 4, 5}, {}},
        {1, 1, 112, 0, {}, {}},
        {1, 1, 102, 0, {0xB}, {}},
        {1, 2, 215, 1, {}, {}},
        {0, 2, 201, 0, {}, {}},
        {1, 3, 302, 0, {}, {}},
        {0, 3, 304, 0, {}, {}},
        {0, 4, 403, 0, {0}, {}},
        {1, 5, 511, 0, {0x1F}, {0xF}},
        {0, 5, 512, 0, {0x9, 0x1B}, {}},
        {1, 7, 602, 1, {}, {}},
        {0, 8, 701, 3, {}, {}},
        {1, 9, 802, 1, {}, {}},
        {1, 10, 901, 1, {}, {}},
        {0,
         11,
         1001,
         0,
         {1, 0x1234567, 1, 0xABCDEF, 0, 0x123, 1, 0xFFFFFF, 5, 0xF, 3, 0xF, 6, 0xF, 2, 0xF},
         {1, 0x1234567, 1, 0xABCDEF, 0, 0x123, 1, 0xFFFFFF, 5, 7, 3, 7, 6, 7, 2, 7}},
        {1, 11, 1003, 0, {}, {}},
        {1, 12, 1101, 0, {3, 0x7FFFFFF, 0, 1, 1, 2, 0, 3, 7, 1, 2, 3, 4, 5, 6, 7}, {}},
        {0, 13, 1201, 0, {}, {}},
        {1, 14, 1201, 0, {}, {}},
        {1, 15, 1301, 0, {}, {}},
        {0, 16, 1403, 0, {}, {}},
        {1, 17, 1501, 0, {}, {}},
    };
    // clang-format on
    use(qv3fx_a_id);
    // A fresh object per case, so no register from an earlier case can leak into the read-back.
    for (const Case& c : cases) {
        Ts16RegsK3g regs;
        regs.init(qv3fx_a_id);
        zctrl_otgb16_ctrl lane = lane_of(c.src, c.ts16, c.instance);
        lane.param.num_param = static_cast<uint16_t>(c.params.size());
        for (size_t i = 0; i < c.params.size(); ++i) lane.param.value[i] = c.params[i];
        regs.set_otgb_ctrl(c.lane == 0 ? lanes_of(lane, lane_off) : lanes_of(lane_off, lane));
        zctrl_otgb_ctrl_st out;
        // The 0x5A fill exposes any field get_otgb_ctrl leaves unwritten.
        std::memset(&out, 0x5A, sizeof out);
        regs.get_otgb_ctrl(out);
        const zctrl_otgb16_ctrl& got = out.otgb16[c.lane];
        const std::string what = std::to_string(c.ts16);
        EXPECT_EQ(got.src, c.src) << what;
        EXPECT_EQ(got.ts16, c.ts16) << what;
        EXPECT_EQ(got.instance, c.instance) << what;
        const std::vector<uint32_t>& back = c.back.empty() ? c.params : c.back;
        EXPECT_EQ(got.param.num_param, back.size()) << what;
        for (size_t i = 0; i < back.size(); ++i)
            EXPECT_EQ(got.param.value[i], back[i]) << what << " " << i;
        EXPECT_EQ(out.otgb16[1 - c.lane].src, 0) << what;
        uint32_t mask = 0;
        // Set register 0 holds the lane mask on this generation, named CBS_OMISP in the list test
        // below.
        ASSERT_TRUE(regs.get_reg(gen3_address(0), &mask)) << what;
        EXPECT_EQ(mask, 0xFFFFu << (16 * c.lane)) << what;
    }
}

// Each block uses a fresh object, so the register contents seen in one block never come from
// another.
TEST_F(TriggerSourceTest, Gen3SpecialCases) {
    use(qv3fx_a_id);
    uint32_t v = 0;
    {  // The SSI item of the older generations writes nothing here.
        Ts16RegsK3g regs;
        regs.init(qv3fx_a_id);
        regs.set_otgb_ctrl(lanes_of(lane_of(1, 101), lane_off));
        // Item 101 writes to no register of the set, so every index reads as unwritten.
        for (uint32_t i = 0; i < Ts16RegsK3g::set_size; ++i)
            EXPECT_FALSE(regs.get_reg(gen3_address(i), &v));
    }
    {  // Two DMA lanes: only the lane find_source_lane picks is written.
        Ts16RegsK3g regs;
        regs.init(qv3fx_a_id);
        // Both lanes have a nonzero ts16, so find_source_lane picks lane 0. Instance 0's register
        // at index 7 gets 1, and index 8 stays unwritten.
        regs.set_otgb_ctrl(lanes_of(lane_of(2, 201, 0), lane_of(2, 202, 1)));
        ASSERT_TRUE(regs.get_reg(gen3_address(7), &v));
        EXPECT_EQ(v, 1u);
        EXPECT_FALSE(regs.get_reg(gen3_address(8), &v));
    }
    {  // DMA0 and DMA1 on the same lane: the later instance wins, no complex lane.
        Ts16RegsK3g regs;
        regs.init(qv3fx_a_id);
        // Index 8 is written after index 7, and the read-back keeps that later instance: instance
        // 1, ts16 202.
        regs.set_reg(gen3_address(7), 1);
        regs.set_reg(gen3_address(8), 2);
        zctrl_otgb_ctrl_st out;
        regs.get_otgb_ctrl(out);
        EXPECT_EQ(out.otgb16[0].src, 2);
        EXPECT_EQ(out.otgb16[0].instance, 1);
        EXPECT_EQ(out.otgb16[0].ts16, 202);
    }
    {  // ADC: the second item's parameter is element 1; set_otgb_ctrl writes no parameter bits.
        Ts16RegsK3g regs;
        regs.init(qv3fx_a_id);
        // Value 2 with 3 in bits 5 and up reads back as item 404 with num_param 1. The parameter
        // sits in value[1], and value[0] stays 0.
        regs.set_reg(gen3_address(10), 2 | 3 << 5);
        zctrl_otgb_ctrl_st out;
        regs.get_otgb_ctrl(out);
        EXPECT_EQ(out.otgb16[0].ts16, 404);
        EXPECT_EQ(out.otgb16[0].param.num_param, 1);
        EXPECT_EQ(out.otgb16[0].param.value[0], 0u);
        EXPECT_EQ(out.otgb16[0].param.value[1], 3u);
        zctrl_otgb16_ctrl adc = lane_of(4, 403);
        adc.param.num_param = 1;
        adc.param.value[0] = 3;
        // Writing item 403 with parameter 3 on lane 1 gives 1 | 4; none of the 3 << 5 parameter
        // bits appear.
        regs.set_otgb_ctrl(lanes_of(lane_off, adc));
        ASSERT_TRUE(regs.get_reg(gen3_address(10), &v));
        EXPECT_EQ(v, 1u | 4u);
    }
    {  // Two ERAY lanes on one instance share its register.
        Ts16RegsK3g regs;
        regs.init(qv3fx_a_id);
        // Item 601 on lane 0 and item 602 on lane 1 both land in index 14, combined as 0x201, and
        // read back as separate lanes.
        regs.set_otgb_ctrl(lanes_of(lane_of(7, 601), lane_of(7, 602)));
        ASSERT_TRUE(regs.get_reg(gen3_address(14), &v));
        EXPECT_EQ(v, 0x201u);
        zctrl_otgb_ctrl_st out;
        regs.get_otgb_ctrl(out);
        EXPECT_EQ(out.otgb16[0].ts16, 601);
        EXPECT_EQ(out.otgb16[1].ts16, 602);
    }
    {  // Items outside the timer, ERAY and PCIE tables read back disabled: they enable no lane.
        // None of these ts16 values is in its block's table, so the lane mask stays unwritten.
        for (const zctrl_otgb16_ctrl& l :
             {lane_of(11, 1005), lane_of(12, 1102), lane_of(7, 603), lane_of(16, 1404)}) {
            Ts16RegsK3g regs;
            regs.init(qv3fx_a_id);
            regs.set_otgb_ctrl(lanes_of(lane_off, l));
            EXPECT_FALSE(regs.get_reg(gen3_address(0), &v)) << l.ts16;
        }
        // A CAN lane of instance 5 writes nothing at all.
        Ts16RegsK3g regs;
        regs.init(qv3fx_a_id);
        // Instance 5 has no register here, so not even the lane mask is written.
        regs.set_otgb_ctrl(lanes_of(lane_of(8, 701, 5), lane_off));
        EXPECT_FALSE(regs.get_reg(gen3_address(0), &v));
    }
    {  // Different classes on one lane make it complex.
        Ts16RegsK3g regs;
        regs.init(qv3fx_a_id);
        // SMU and SBCU are different classes on the same lane, so the lane reads back complex: src
        // 255, ts16 0xC000.
        regs.set_reg(gen3_address(9), 1);   // SMU lane 0
        regs.set_reg(gen3_address(38), 1);  // SBCU lane 0
        zctrl_otgb_ctrl_st out;
        regs.get_otgb_ctrl(out);
        EXPECT_EQ(out.otgb16[0].src, 255);
        EXPECT_EQ(out.otgb16[0].ts16, 0xC000);
        EXPECT_EQ(regs.sources()[0], 255);
    }
}

// The lists add peripheral bits that get_reg does not show: DMA0_OTSS reads 1 but is listed as
// 0x8001, and ADC_OCSTM gets 0x80.
TEST_F(TriggerSourceTest, Gen3ListsAddThePeripheralBitsAndLeaveOutUnplacedRegisters) {
    use(qv3fx_a_id);
    Ts16RegsK3g regs;
    regs.init(qv3fx_a_id);
    zctrl_otgb16_ctrl dma = lane_of(2, 201, 0);
    zctrl_otgb16_ctrl ppu = lane_of(17, 1501);  // PPUC_OSTBC has no address
    // The PPU lane has no placeable register, yet its half of the mask is still enabled: CBS_OMISP
    // lists 0xFFFFFFFF.
    regs.set_otgb_ctrl(lanes_of(dma, ppu));
    regs.set_reg(gen3_address(10), 1);  // ADC_OCSTM
    regs.set_reg(gen3_address(11), 1);  // PMS_OTSS
    regs.set_reg(gen3_address(9), 0);   // SMU_OCS
    // Written as 0, GTM_KRAB_OTSS is still listed with 0, unlike the OCS registers, which gain 8.
    regs.set_reg(gen3_address(29), 0);  // GTM_KRAB_OTSS
    // clang-format off
    const std::vector<Entry> har = {
        {gen3_address(0), 0xFFFFFFFF, "CBS_OMISP"},
        {gen3_address(1), 0xFFFFFFFF, "CBS_OMISN"},
        {0xF7000100, 0, "DMA0_CLC"},
        {gen3_address(7), 0x8001, "DMA0_OTSS"},
        {gen3_address(9), 8, "SMU_OCS"},
        {0xF7000000, 0, "ADC_CLC"},
        {gen3_address(10), 0x81, "ADC_OCSTM"},
        {gen3_address(11), 1, "PMS_OTSS"},
        {gen3_address(29), 0, "GTM_KRAB_OTSS"},
    };
    // clang-format on
    EXPECT_EQ(config_list(regs, ZEPTL_CRSV_HAR), har);
    // The clean-up list keeps each peripheral bit (0x8000, 8, 0x80) and zeroes everything else.
    const std::vector<Entry> cleanup = {{gen3_address(0), 0, ""},      {gen3_address(1), 0, ""},
                                        {gen3_address(7), 0x8000, ""}, {gen3_address(9), 8, ""},
                                        {gen3_address(10), 0x80, ""},  {gen3_address(11), 0, ""},
                                        {gen3_address(29), 0, ""}};
    EXPECT_EQ(cleanup_list(regs), cleanup);
    EXPECT_EQ(regs.get_reg_name(gen3_address(29)), std::string("GTM_KRAB_OTSS"));
    // DMA0_CLC is a table address outside the set, so get_reg_name has no name for it even though
    // it appears in the HAR list.
    EXPECT_EQ(regs.get_reg_name(0xF7000100), nullptr);
}

}  // namespace
}  // namespace zept
