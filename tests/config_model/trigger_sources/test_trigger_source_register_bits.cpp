// Every trigger source of both register sets, both ways: the registers a lane configuration writes
// (with the lane enable masks) and what it reads back, and what chosen register values read back
// as. Every register of the sets has an address here (test-only tables with invented addresses), so
// that nothing a configuration writes is hidden.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "config_model/register_database/register_database.h"
#include "config_model/register_database/register_table_override.h"
#include "config_model/trigger_sources/ts16_regs.h"

namespace zept {
namespace {

// Device identifiers the cases run on. SetUp gives the first two the same table and the third its
// own, and check_set and check_get select one of them before building a register set.
constexpr uint32_t gen1_device = 0x1E9083;  // QV1FxED
constexpr uint32_t gen2_device = 0x205083;  // QV2Fx
constexpr uint32_t gen3_device = 0x21E083;  // QV3FxA

// Register i of a set at base + 0x100 * i.
template <class Regs>
std::vector<RegisterEntry> every_register_at(uint32_t base) {
    std::vector<RegisterEntry> t;
    // Names come from the set itself, so the table has exactly set_size entries in set order, the
    // order written_registers walks. With 0x100 steps, register 3 of the first set sits at
    // 0xF9000300.
    for (uint32_t i = 0; i < Regs::set_size; ++i) t.push_back({base + 0x100 * i, Regs::name_of(i)});
    return t;
}
// Built at namespace scope before any test and kept for the whole run, so the pointers passed to
// install_register_table stay valid. The two sets get different bases, so their addresses do not
// overlap.
const std::vector<RegisterEntry> gen12_table = every_register_at<Ts16Regs>(0xF9000000);
const std::vector<RegisterEntry> gen3_table = every_register_at<Ts16RegsK3g>(0xF8000000);

// Installs the test tables before each test and removes them after it, so every test starts from
// the same register database.
class TriggerSourceBits : public ::testing::Test {
protected:
    void SetUp() override {
        // A failing ASSERT here stops the test before any case runs against a device without a
        // table.
        ASSERT_TRUE(install_register_table(gen1_device, gen12_table.data(), gen12_table.size()));
        ASSERT_TRUE(install_register_table(gen2_device, gen12_table.data(), gen12_table.size()));
        ASSERT_TRUE(install_register_table(gen3_device, gen3_table.data(), gen3_table.size()));
    }
    void TearDown() override {
        // Removing the tables and moving the selection to a device none of these cases use keeps
        // the test addresses out of later tests.
        remove_installed_register_tables();
        g_register_database.select_device(0x0BADBAD0);
    }
};

// A lane with its parameters; `reset` asks for the parameter registers to be cleared.
zctrl_otgb16_ctrl item(uint8_t src, uint16_t ts16, uint16_t instance = 0,
                       std::initializer_list<uint32_t> params = {}, bool reset = false) {
    zctrl_otgb16_ctrl l;
    // Zeroing first makes every field not set below zero, unused parameter words included.
    // lane_text's byte comparison then finds an off lane equal to an all-zero lane.
    std::memset(&l, 0, sizeof l);
    l.src = src;
    l.ts16 = ts16;
    l.instance = instance;
    // The number of words given. The set cases show that the read back reports the source's own
    // count instead: a reset INT 111 lane given no words reads back as n5.
    l.param.num_param = static_cast<uint16_t>(params.size());
    l.param.reset = reset ? 1 : 0;
    uint32_t i = 0;
    for (uint32_t p : params) l.param.value[i++] = p;
    return l;
}
// A lane with no parameter words and the reset flag set. The cases expect its parameter registers
// to be written as 0, for example INT_OIXMS, INT_OIXS0 and INT_OIXS1 for INT 111.
zctrl_otgb16_ctrl reset_item(uint8_t src, uint16_t ts16) { return item(src, ts16, 0, {}, true); }
// All zero: writes no register and reads back as "-".
const zctrl_otgb16_ctrl off = item(0, 0);

std::string hex(uint32_t v) {
    // Uppercase hex without prefix or leading zeros. 16 characters hold any 32-bit value with its
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%X", v);
    return text;
}

// The written registers in table order: "NAME=VALUE ...", values in hex.
template <class Regs>
std::string written_registers(const Regs& regs) {
    std::string text;
    for (uint32_t i = 0; i < Regs::set_size; ++i) {
        uint32_t v = 0;
        // get_reg fails for registers the configuration left unwritten, so those are left out. The
        // expected strings list registers in table order, not in the order they were written, and
        // an empty string means nothing was written.
        if (!regs.get_reg(regs.address_of(i), &v)) continue;
        if (!text.empty()) text += ' ';
        text += std::string(Regs::name_of(i)) + "=" + hex(v);
    }
    return text;
}

// One lane read back: "-" when it is all zero, else "src/instance/ts16", the parameter count and
// the parameter words up to the last nonzero one, in hex.
std::string lane_text(const zctrl_otgb16_ctrl& l) {
    const zctrl_otgb16_ctrl zero{};
    // Compares byte for byte with a value-initialised lane, so any nonzero byte, even one left
    // from read_back's 0x5A fill, prevents "-".
    if (std::memcmp(&l, &zero, sizeof l) == 0) return "-";
    std::string text = std::to_string(l.src) + "/" + std::to_string(l.instance) + "/" +
                       std::to_string(l.ts16) + " n" + std::to_string(l.param.num_param);
    if (l.param.reset != 0) text += " reset";
    // Trailing zero words are dropped but zeros between nonzero words are kept. A GTM read back
    // therefore shows ...,ABCDEF,0,123,..., while a reset lane shows only its count.
    int last = ZCTRL_OTGB_NUM_PARAM - 1;
    while (last >= 0 && l.param.value[last] == 0) --last;
    for (int i = 0; i <= last; ++i) text += (i == 0 ? " " : ",") + hex(l.param.value[i]);
    return text;
}

template <class Regs>
std::string read_back(Regs& regs) {
    zctrl_otgb_ctrl_st out;
    // The 0x5A fill exposes any field that get_otgb_ctrl leaves untouched: a lane it does not
    // clear cannot print as "-".
    std::memset(&out, 0x5A, sizeof out);
    regs.get_otgb_ctrl(out);
    // Lane 0, then lane 1, as in "- | 2/0/209 n0" when only lane 1 is set.
    return lane_text(out.otgb16[0]) + " | " + lane_text(out.otgb16[1]);
}

// One write case: the device, the two lanes handed to set_otgb_ctrl, the registers expected to be
// written and the expected read back of both lanes.
struct SetCase {
    uint32_t device;
    zctrl_otgb16_ctrl lane0, lane1;
    const char* registers;
    const char* back;
};

template <class Regs>
void check_set(const SetCase& c) {
    // The shared database is switched to the case's device before the register set is made and
    // initialised for that device.
    g_register_database.select_device(c.device);
    Regs regs;
    regs.init(c.device);
    zctrl_otgb_ctrl_st in;
    // Zeroing the whole configuration keeps every part other than the two lanes at zero.
    std::memset(&in, 0, sizeof in);
    in.otgb16[0] = c.lane0;
    in.otgb16[1] = c.lane1;
    // written_registers and read_back then look at this same fresh register set, so the read back
    // is worked out only from the values just written.
    regs.set_otgb_ctrl(in);
    // One loop runs all cases, so each failure is tagged with the device in hex and both lanes.
    SCOPED_TRACE(testing::Message() << std::hex << c.device << std::dec << " lanes "
                                    << lane_text(c.lane0) << " | " << lane_text(c.lane1));
    EXPECT_EQ(written_registers(regs), c.registers);
    EXPECT_EQ(read_back(regs), c.back);
}

// One read case: register values written by name into a fresh register set in list order, and the
// expected read back.
struct GetCase {
    uint32_t device;
    std::vector<std::pair<const char*, uint32_t>> writes;  // by register name
    const char* back;
};

template <class Regs>
void check_get(const GetCase& c) {
    g_register_database.select_device(c.device);
    Regs regs;
    regs.init(c.device);
    std::string what;
    for (const auto& [name, value] : c.writes) {
        uint32_t index = 0;
        while (index < Regs::set_size && std::strcmp(Regs::name_of(index), name) != 0) ++index;
        ASSERT_LT(index, Regs::set_size) << name;
        // set_reg must accept the address, or the case stops before reading back.
        ASSERT_TRUE(regs.set_reg(regs.address_of(index), value)) << name;
        what += std::string(name) + "=" + hex(value) + " ";
    }
    SCOPED_TRACE(testing::Message() << std::hex << c.device << " " << what);
    EXPECT_EQ(read_back(regs), c.back);
}

// ----- generations 1 and 2 ------------------------------------------------------------------

TEST_F(TriggerSourceBits, Gen12LaneConfigurationsWriteTheirRegisters) {
    // Each line gives the device, lane 0, lane 1, the registers expected and the read back. The
    // mask pair marks written lanes: 0xFFFF for lane 0, 0xFFFF0000 for lane 1, 0xFFFFFFFF for
    // both. A lane that cannot be written adds no mask and reads back as "-". INT 111 packs five
    // 12-bit words: 0x1123 and 0x456 give INT_OIXS0=4560123, and the fifth word 0x1DEF gives
    // INT_OIXMS=DEF.
    const SetCase cases[] = {
        // DMA
        {gen2_device, item(2, 201), off, "INT_OMISP=FFFF INT_OMISN=FFFF DMA_OTSS=1",
         "2/0/201 n0 | -"},
        {gen2_device, off, item(2, 209), "INT_OMISP=FFFF0000 INT_OMISN=FFFF0000 DMA_OTSS=89",
         "- | 2/0/209 n0"},
        {gen2_device, off, item(2, 205), "", "- | -"},
        {gen2_device, item(2, 202), item(2, 215), "INT_OMISP=FFFF INT_OMISN=FFFF DMA_OTSS=2",
         "2/0/202 n0 | -"},
        {gen2_device, item(2, 0), item(2, 215), "INT_OMISP=FFFF0000 INT_OMISN=FFFF0000 DMA_OTSS=8F",
         "- | 2/0/215 n0"},
        {gen2_device, off, item(2, 202, 1), "INT_OMISP=FFFF0000 INT_OMISN=FFFF0000 DMA_OTSS=82",
         "- | 2/0/202 n0"},
        // INT
        {gen2_device, off, item(1, 101), "INT_OMISP=FFFF0000 INT_OMISN=FFFF0000 INT_OSSIC=5",
         "- | 1/0/101 n0"},
        {gen2_device, item(1, 111, 0, {0x1123, 0x456, 0x789, 0xABC, 0x1DEF}), off,
         "INT_OMISP=FFFF INT_OMISN=FFFF INT_OIXTS=1 INT_OIXMS=DEF INT_OIXS0=4560123 INT_OIXS1=ABC0789",
         "1/0/111 n5 123,456,789,ABC,DEF | -"},
        {gen2_device, reset_item(1, 111), off,
         "INT_OMISP=FFFF INT_OMISN=FFFF INT_OIXTS=1 INT_OIXMS=0 INT_OIXS0=0 INT_OIXS1=0",
         "1/0/111 n5 | -"},
        {gen2_device, off, item(1, 112), "INT_OMISP=FFFF0000 INT_OMISN=FFFF0000 INT_OIXTS=202",
         "- | 1/0/112 n0"},
        {gen1_device, off, item(1, 102, 0, {7}),
         "INT_OMISP=FFFF0000 INT_OMISN=FFFF0000 INT_OIT=8300", "- | 1/0/102 n1 3"},
        {gen2_device, off, item(1, 102, 0, {0xF}),
         "INT_OMISP=FFFF0000 INT_OMISN=FFFF0000 INT_OIT=8700", "- | 1/0/102 n1 7"},
        {gen2_device, item(1, 102, 0, {5}), item(1, 102, 0, {6}),
         "INT_OMISP=FFFFFFFF INT_OMISN=FFFFFFFF INT_OIT=8685", "1/0/102 n1 5 | 1/0/102 n1 6"},
        {gen2_device, reset_item(1, 102), off, "INT_OMISP=FFFF INT_OMISN=FFFF INT_OIT=80",
         "1/0/102 n1 | -"},
        {gen2_device, item(1, 103), off, "", "- | -"},
        {gen2_device, item(1, 111, 0, {1, 2, 3, 4, 5}), item(1, 101),
         "INT_OMISP=FFFFFFFF INT_OMISN=FFFFFFFF INT_OSSIC=5 INT_OIXTS=1 INT_OIXMS=5 INT_OIXS0=20001 INT_OIXS1=40003",
         "1/0/111 n5 1,2,3,4,5 | 1/0/101 n0"},
        {gen2_device, item(1, 112), item(1, 111),
         "INT_OMISP=FFFF0000 INT_OMISN=FFFF0000 INT_OIXTS=201 INT_OIXMS=0 INT_OIXS0=0 INT_OIXS1=0",
         "- | 1/0/111 n5"},
        // SMU
        {gen2_device, off, item(3, 301), "INT_OMISP=FFFF0000 INT_OMISN=FFFF0000 SMU_OCS=5",
         "- | 3/0/301 n0"},
        {gen2_device, item(3, 302), off, "", "- | -"},
        // PMS
        {gen1_device, off, item(5, 501, 0, {0x13, 0x29}), "", "- | -"},
        {gen2_device, off, item(5, 501, 0, {0x13, 0x29}),
         "INT_OMISP=FFFF0000 INT_OMISN=FFFF0000 PMS_OTSS=100 PMS_OTSC0=9030000 PMS_OTSC1=0",
         "- | 5/0/501 n2 3,9"},
        {gen2_device, item(5, 502, 0, {0x14, 0x112, 0x134}), off,
         "INT_OMISP=FFFF INT_OMISN=FFFF PMS_OTSS=2 PMS_OTSC0=0 PMS_OTSC1=34120004",
         "5/0/502 n3 4,12,34 | -"},
        {gen2_device, item(5, 501, 0, {3, 9}), item(5, 502, 0, {4, 0x12, 0x34}),
         "INT_OMISP=FFFFFFFF INT_OMISN=FFFFFFFF PMS_OTSS=201 PMS_OTSC0=903 PMS_OTSC1=34120400",
         "5/0/501 n2 3,9 | 5/0/502 n3 4,12,34"},
        {gen2_device, item(5, 502, 0, {4, 0x12, 0x34}), item(5, 501, 0, {3, 9}),
         "INT_OMISP=FFFFFFFF INT_OMISN=FFFFFFFF PMS_OTSS=102 PMS_OTSC0=9030000 PMS_OTSC1=34120004",
         "5/0/502 n3 4,12,34 | 5/0/501 n2 3,9"},
        {gen2_device, reset_item(5, 502), off,
         "INT_OMISP=FFFF INT_OMISN=FFFF PMS_OTSS=2 PMS_OTSC0=0 PMS_OTSC1=0", "5/0/502 n3 | -"},
        {gen2_device, item(5, 503), off, "", "- | -"},
        // Converter
        {gen2_device, item(4, 401), off, "INT_OMISP=FFFF INT_OMISN=FFFF EVADC_OCS=1",
         "4/0/401 n0 | -"},
        {gen1_device, off, item(4, 402), "INT_OMISP=FFFF0000 INT_OMISN=FFFF0000 EVADC_OCS=6",
         "- | 4/0/402 n0"},
        {gen2_device, item(4, 403), off, "", "- | -"},
        // Several classes; a complex lane is left alone.
        {gen2_device, item(2, 208), item(4, 402),
         "INT_OMISP=FFFFFFFF INT_OMISN=FFFFFFFF DMA_OTSS=8 EVADC_OCS=6", "2/0/208 n0 | 4/0/402 n0"},
        {gen2_device, item(3, 301), item(1, 102, 0, {2}),
         "INT_OMISP=FFFFFFFF INT_OMISN=FFFFFFFF INT_OIT=8200 SMU_OCS=1",
         "3/0/301 n0 | 1/0/102 n1 2"},
        {gen2_device, item(255, 0xC000), item(5, 501, 0, {1, 2}),
         "INT_OMISP=FFFF0000 INT_OMISN=FFFF0000 PMS_OTSS=100 PMS_OTSC0=2010000 PMS_OTSC1=0",
         "- | 5/0/501 n2 1,2"},
    };
    // Each case builds its own Ts16Regs. In INT_OIT a lane byte is 0x80 plus its word cut to 2
    // bits on generation 1 and to 3 bits on generation 2. So 7 gives 8300 and reads back 3 on
    // generation 1, and 0xF gives 8700 and reads back 7 on generation 2. Generation 1 writes and
    // reads no PMS lane at all.
    for (const SetCase& c : cases) check_set<Ts16Regs>(c);
}

// Register values with no lane configuration behind them must read back as listed.
TEST_F(TriggerSourceBits, Gen12RegisterValuesReadBack) {
    // A field value that names no source reads back with ts16 49152, the 0xC000 that
    // text_to_otgb_ts16 gives for "Complex"; DMA_OTSS=0x83 on lane 1 is one case. When two classes
    // claim the same lane, the source is 255 as well. INT_OIXS words read back in packing order:
    // OIXS0=0x1456F789 gives 789 then 456, with the bits above 12 dropped.
    const GetCase cases[] = {
        {gen2_device, {{"DMA_OTSS", 0x8B}}, "- | 2/0/211 n0"},
        {gen2_device, {{"DMA_OTSS", 0x83}}, "- | 2/0/49152 n0"},
        {gen2_device, {{"DMA_OTSS", 0x102}}, "2/0/202 n0 | -"},
        {gen2_device,
         {{"INT_OIXTS", 0x201},
          {"INT_OIXMS", 0xF123},
          {"INT_OIXS0", 0x1456F789},
          {"INT_OIXS1", 0xABC0DEF}},
         "- | 1/0/111 n5 789,456,DEF,ABC,123"},
        {gen2_device, {{"INT_OIXTS", 0x2}}, "1/0/112 n0 | -"},
        {gen2_device, {{"INT_OIXTS", 0x3}}, "1/0/49152 n0 | -"},
        {gen2_device, {{"INT_OIXTS", 0x301}}, "- | 1/0/49152 n0"},
        {gen2_device, {{"INT_OSSIC", 0x5}}, "- | 1/0/101 n0"},
        {gen2_device, {{"INT_OSSIC", 0x2}}, "1/0/49152 n0 | -"},
        {gen1_device, {{"INT_OIT", 0x8F8D}}, "1/0/102 n1 1 | 1/0/102 n1 3"},
        {gen2_device, {{"INT_OIT", 0x8F8D}}, "1/0/102 n1 5 | 1/0/102 n1 7"},
        {gen2_device, {{"INT_OIT", 0x0F0F}}, "- | -"},
        {gen2_device, {{"INT_OIXTS", 0x1}, {"INT_OSSIC", 0x1}}, "1/0/49152 n5 | -"},
        {gen2_device, {{"INT_OIXTS", 0x1}, {"INT_OIT", 0x8385}}, "1/0/49152 n5 | 1/0/102 n1 3"},
        {gen2_device, {{"INT_OSSIC", 0x5}, {"INT_OIT", 0x8385}}, "1/0/102 n1 5 | 1/0/49152 n0"},
        {gen2_device, {{"SMU_OCS", 0x5}}, "- | 3/0/301 n0"},
        {gen2_device, {{"SMU_OCS", 0x2}}, "3/0/49152 n0 | -"},
        {gen2_device, {{"SMU_OCS", 0xB}}, "3/0/49152 n0 | -"},
        {gen1_device, {{"PMS_OTSS", 0x0201}, {"PMS_OTSC0", 0x0B0A0C0D}}, "- | -"},
        {gen2_device,
         {{"PMS_OTSS", 0x0201}, {"PMS_OTSC0", 0x0B0A0C0D}, {"PMS_OTSC1", 0xF1E2D3C4}},
         "5/0/501 n2 D,C | 5/0/502 n3 3,E2,F1"},
        {gen2_device,
         {{"PMS_OTSS", 0x0103}, {"PMS_OTSC0", 0xFFFFFFFF}},
         "5/0/49152 n3 | 5/0/501 n2 F,F"},
        {gen2_device, {{"PMS_OTSS", 0x0200}, {"PMS_OTSC1", 0x12345678}}, "- | 5/0/502 n3 6,34,12"},
        {gen2_device, {{"EVADC_OCS", 0x5}}, "- | 4/0/401 n0"},
        {gen2_device, {{"EVADC_OCS", 0x2}}, "4/0/402 n0 | -"},
        {gen2_device, {{"EVADC_OCS", 0x3}}, "4/0/49152 n0 | -"},
        {gen2_device, {{"DMA_OTSS", 0x1}, {"SMU_OCS", 0x1}}, "255/0/49152 n0 | -"},
        {gen2_device,
         {{"INT_OSSIC", 0x1}, {"EVADC_OCS", 0x6}, {"PMS_OTSS", 0x0100}},
         "1/0/101 n0 | 255/0/49152 n0"},
    };
    // In these cases INT_OIT=0x0F0F, with neither lane byte holding 0x80, reads back as two off
    // lanes, while 0x8F8D gives both lanes.
    for (const GetCase& c : cases) check_get<Ts16Regs>(c);
}

// ----- generation 3 --------------------------------------------------------------------------

TEST_F(TriggerSourceBits, Gen3LaneConfigurationsWriteTheirRegisters) {
    constexpr uint32_t d = gen3_device;
    // Sixteen GTM words. Words 8 to 15 land in GTM_KRAB_OTSC0 one nibble each from the low end:
    // the pairs (5,F), (3,F), (6,F), (2,F) give F2F6F3F5, and the 0xF words read back as 7.
    const std::initializer_list<uint32_t> ios = {1, 0x1234567, 1, 0xABCDEF, 0, 0x123, 1, 0xFFFFFF,
                                                 5, 0xF,       3, 0xF,      6, 0xF,   2, 0xF};
    // Generation 3 uses CBS_OMISP and CBS_OMISN as the mask pair. INT_OCS selects one INT source
    // for both lanes: the cases keep both lanes when they name the same source and only lane 1
    // when they differ. The instance picks the register: DMA instance 1 or 2 goes to DMA1_OTSS,
    // and CAN runs up to instance 4. An instance past the last one, such as CAN 5 or HSSL 2,
    // writes nothing. INT_OIT keeps 4 bits of a word here, so 0x1B gives 8B.
    const SetCase cases[] = {
        // INT
        {d, item(1, 111, 0, {0x1001, 0x2002, 0x3003, 0x4004, 0x5005}), off,
         "CBS_OMISP=FFFF CBS_OMISN=FFFF INT_OCS=1 INT_OIXMS=5 INT_OIXS0=20001 INT_OIXS1=40003",
         "1/0/111 n5 1,2,3,4,5 | -"},
        {d, off, reset_item(1, 111),
         "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 INT_OCS=5 INT_OIXMS=0 INT_OIXS0=0 INT_OIXS1=0",
         "- | 1/0/111 n5"},
        {d, off, item(1, 112), "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 INT_OCS=6", "- | 1/0/112 n0"},
        {d, item(1, 102, 0, {0x1B}), off, "CBS_OMISP=FFFF CBS_OMISN=FFFF INT_OCS=3 INT_OIT=8B",
         "1/0/102 n1 B | -"},
        {d, item(1, 102, 0, {5}), item(1, 102, 0, {0xA}),
         "CBS_OMISP=FFFFFFFF CBS_OMISN=FFFFFFFF INT_OCS=3 INT_OIT=8A85",
         "1/0/102 n1 5 | 1/0/102 n1 A"},
        {d, off, reset_item(1, 102), "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 INT_OCS=3 INT_OIT=8000",
         "- | 1/0/102 n1"},
        {d, item(1, 111, 0, {1, 2, 3, 4, 5}), item(1, 102, 0, {3}),
         "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 INT_OCS=3 INT_OIT=8300", "- | 1/0/102 n1 3"},
        {d, item(1, 102, 0, {3}), item(1, 112), "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 INT_OCS=6",
         "- | 1/0/112 n0"},
        {d, item(1, 101), off, "", "- | -"},
        // DMA
        {d, item(2, 201), off, "CBS_OMISP=FFFF CBS_OMISN=FFFF DMA0_OTSS=1", "2/0/201 n0 | -"},
        {d, off, item(2, 215, 1), "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 DMA1_OTSS=400F",
         "- | 2/1/215 n0"},
        {d, off, item(2, 205), "", "- | -"},
        {d, item(2, 201, 0), item(2, 202, 1), "CBS_OMISP=FFFF CBS_OMISN=FFFF DMA0_OTSS=1",
         "2/0/201 n0 | -"},
        {d, item(2, 208, 2), off, "CBS_OMISP=FFFF CBS_OMISN=FFFF DMA1_OTSS=8", "2/1/208 n0 | -"},
        {d, off, item(3, 303, 1), "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 SMU_OCS=6",
         "- | 3/0/303 n0"},
        // SMU
        {d, off, item(3, 302), "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 SMU_OCS=5", "- | 3/0/302 n0"},
        {d, item(3, 303), off, "CBS_OMISP=FFFF CBS_OMISN=FFFF SMU_OCS=2", "3/0/303 n0 | -"},
        {d, off, item(3, 304), "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 SMU_OCS=7", "- | 3/0/304 n0"},
        {d, item(3, 301), off, "", "- | -"},
        // PMS
        {d, item(5, 511, 0, {0x1F}), off, "CBS_OMISP=FFFF CBS_OMISN=FFFF PMS_OTSS=1 PMS_OTSC0=F",
         "5/0/511 n1 F | -"},
        {d, off, item(5, 512, 0, {0x19, 0x3B}),
         "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 PMS_OTSS=200 PMS_OTSC1=1B0900",
         "- | 5/0/512 n2 9,1B"},
        {d, item(5, 512, 0, {0x9, 0x1B}), item(5, 511, 0, {0x7}),
         "CBS_OMISP=FFFFFFFF CBS_OMISN=FFFFFFFF PMS_OTSS=102 PMS_OTSC0=70000 PMS_OTSC1=1B0009",
         "5/0/512 n2 9,1B | 5/0/511 n1 7"},
        {d, item(5, 511, 0, {0x3}), item(5, 512, 0, {0x4, 0x5}),
         "CBS_OMISP=FFFFFFFF CBS_OMISN=FFFFFFFF PMS_OTSS=201 PMS_OTSC0=3 PMS_OTSC1=50400",
         "5/0/511 n1 3 | 5/0/512 n2 4,5"},
        {d, reset_item(5, 511), off,
         "CBS_OMISP=FFFF CBS_OMISN=FFFF PMS_OTSS=1 PMS_OTSC0=0 PMS_OTSC1=0", "5/0/511 n1 | -"},
        {d, item(5, 513), off, "", "- | -"},
        // A device of another generation does not read the power-management lanes back: they
        // write nothing.
        {gen2_device, item(5, 511, 0, {0x1F}), off, "", "- | -"},
        // Converter
        {d, item(4, 403, 0, {3}), off, "CBS_OMISP=FFFF CBS_OMISN=FFFF ADC_OCSTM=1",
         "4/0/403 n1 | -"},
        {d, off, item(4, 404, 0, {0, 3}), "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 ADC_OCSTM=6",
         "- | 4/0/404 n1"},
        {d, item(4, 401), off, "", "- | -"},
        // ERAY
        {d, item(7, 601), off, "CBS_OMISP=FFFF CBS_OMISN=FFFF ERAY0_OTSS=1", "7/0/601 n0 | -"},
        {d, off, item(7, 602, 1), "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 ERAY1_OTSS=200",
         "- | 7/1/602 n0"},
        {d, off, item(7, 603), "", "- | -"},
        {d, item(7, 602, 1), item(7, 601, 0),
         "CBS_OMISP=FFFFFFFF CBS_OMISN=FFFFFFFF ERAY0_OTSS=100 ERAY1_OTSS=2",
         "7/1/602 n0 | 7/0/601 n0"},
        {d, item(7, 601, 3), off, "CBS_OMISP=FFFF CBS_OMISN=FFFF ERAY1_OTSS=1", "7/1/601 n0 | -"},
        // CAN
        {d, item(8, 701, 0), off, "CBS_OMISP=FFFF CBS_OMISN=FFFF CAN0_OCS=1", "8/0/701 n0 | -"},
        {d, off, item(8, 701, 4), "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 CAN4_OCS=5",
         "- | 8/4/701 n0"},
        {d, item(8, 702, 2), off, "", "- | -"},
        {d, item(8, 701, 5), off, "", "- | -"},
        // HSSL
        {d, off, item(9, 801, 0), "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 HSSL0_OCS=5",
         "- | 9/0/801 n0"},
        {d, item(9, 802, 1), off, "CBS_OMISP=FFFF CBS_OMISN=FFFF HSSL1_OCS=2", "9/1/802 n0 | -"},
        {d, item(9, 803, 1), off, "", "- | -"},
        {d, item(9, 801, 2), off, "", "- | -"},
        // HSCT
        {d, item(10, 901, 1), off, "CBS_OMISP=FFFF CBS_OMISN=FFFF HSCT1_OCS=1", "10/1/901 n0 | -"},
        {d, off, item(10, 0, 0), "", "- | -"},
        {d, off, item(10, 901, 2), "", "- | -"},
        {d, off, item(10, 902, 0), "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 HSCT0_OCS=5",
         "- | 10/0/901 n0"},
        // GTM and EGTM
        {d, item(11, 1001, 0, ios), off,
         "CBS_OMISP=FFFF CBS_OMISN=FFFF GTM_KRAB_OTBU0T=11234567 GTM_KRAB_OTBU1T=10ABCDEF GTM_KRAB_OTBU2T=123 GTM_KRAB_OTBU3T=10FFFFFF GTM_KRAB_OTSS=1 GTM_KRAB_OTSC0=F2F6F3F5",
         "11/0/1001 n16 1,1234567,1,ABCDEF,0,123,1,FFFFFF,5,7,3,7,6,7,2,7 | -"},
        {d, off, reset_item(11, 1001),
         "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 GTM_KRAB_OTBU0T=0 GTM_KRAB_OTBU1T=0 GTM_KRAB_OTBU2T=0 GTM_KRAB_OTBU3T=0 GTM_KRAB_OTSS=100 GTM_KRAB_OTSC0=0",
         "- | 11/0/1001 n16"},
        {d, off, item(11, 1002), "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 GTM_KRAB_OTSS=200",
         "- | 11/0/1002 n0"},
        {d, item(11, 1004), off, "CBS_OMISP=FFFF CBS_OMISN=FFFF GTM_KRAB_OTSS=4",
         "11/0/1004 n0 | -"},
        {d, item(11, 1005), off, "", "- | -"},
        {d, item(11, 1002, 1), off, "CBS_OMISP=FFFF CBS_OMISN=FFFF GTM_KRAB_OTSS=2",
         "11/0/1002 n0 | -"},
        {d, item(11, 1003), item(11, 1001, 0, ios),
         "CBS_OMISP=FFFFFFFF CBS_OMISN=FFFFFFFF GTM_KRAB_OTBU0T=11234567 GTM_KRAB_OTBU1T=10ABCDEF GTM_KRAB_OTBU2T=123 GTM_KRAB_OTBU3T=10FFFFFF GTM_KRAB_OTSS=103 GTM_KRAB_OTSC0=F2F6F3F5",
         "11/0/1003 n0 | 11/0/1001 n16 1,1234567,1,ABCDEF,0,123,1,FFFFFF,5,7,3,7,6,7,2,7"},
        {d, off, item(12, 1101, 0, {3, 0x7FFFFFF, 0, 1, 1, 2, 0, 3, 7, 1, 2, 3, 4, 5, 6, 7}),
         "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 EGTM_KRAB_OTBU0T=37FFFFFF EGTM_KRAB_OTBU1T=1 EGTM_KRAB_OTBU2T=10000002 EGTM_KRAB_OTBU3T=3 EGTM_KRAB_OTSS=100 EGTM_KRAB_OTSC0=76543217",
         "- | 12/0/1101 n16 3,7FFFFFF,0,1,1,2,0,3,7,1,2,3,4,5,6,7"},
        {d, item(12, 1102), off, "", "- | -"},
        {d, reset_item(12, 1101), off,
         "CBS_OMISP=FFFF CBS_OMISN=FFFF EGTM_KRAB_OTBU0T=0 EGTM_KRAB_OTBU1T=0 EGTM_KRAB_OTBU2T=0 EGTM_KRAB_OTBU3T=0 EGTM_KRAB_OTSS=1 EGTM_KRAB_OTSC0=0",
         "12/0/1101 n16 | -"},
        // SBCU, CBCU, CSS, PCIE, PPU
        {d, item(13, 1201), off, "CBS_OMISP=FFFF CBS_OMISN=FFFF SBCU_OCS=1", "13/0/1201 n0 | -"},
        {d, off, item(13, 1202), "", "- | -"},
        {d, off, item(14, 1201), "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 CBCU_OCS=5",
         "- | 14/0/1201 n0"},
        {d, item(15, 1301), off, "CBS_OMISP=FFFF CBS_OMISN=FFFF CSS0_DBGCFG=1", "15/0/1301 n0 | -"},
        {d, off, item(15, 1302), "", "- | -"},
        {d, item(16, 1401), off, "CBS_OMISP=FFFF CBS_OMISN=FFFF PCIE0_DSP_OTSS=1",
         "16/0/1401 n0 | -"},
        {d, off, item(16, 1403, 1), "", "- | -"},
        {d, item(16, 1402), item(16, 1403),
         "CBS_OMISP=FFFFFFFF CBS_OMISN=FFFFFFFF PCIE0_DSP_OTSS=302", "16/0/1402 n0 | 16/0/1403 n0"},
        {d, off, item(16, 1404), "", "- | -"},
        {d, off, item(17, 1501), "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 PPUC_OSTBC=5",
         "- | 17/0/1501 n0"},
        {d, item(17, 1502), off, "", "- | -"},
        // Several classes; a complex lane is left alone.
        {d, item(2, 208, 1), item(3, 302),
         "CBS_OMISP=FFFFFFFF CBS_OMISN=FFFFFFFF DMA1_OTSS=8 SMU_OCS=5", "2/1/208 n0 | 3/0/302 n0"},
        {d, item(13, 1201), item(14, 1201),
         "CBS_OMISP=FFFFFFFF CBS_OMISN=FFFFFFFF SBCU_OCS=1 CBCU_OCS=5",
         "13/0/1201 n0 | 14/0/1201 n0"},
        {d, item(255, 0xC000), item(17, 1501), "CBS_OMISP=FFFF0000 CBS_OMISN=FFFF0000 PPUC_OSTBC=5",
         "- | 17/0/1501 n0"},
    };
    // EGTM puts its first word in the top nibble of EGTM_KRAB_OTBU0T and the second below it, so 3
    // and 0x7FFFFFF give 37FFFFFF. A complex lane beside a real one leaves the masks at lane 1
    // only.
    for (const SetCase& c : cases) check_set<Ts16RegsK3g>(c);
}

TEST_F(TriggerSourceBits, Gen3RegisterValuesReadBack) {
    constexpr uint32_t d = gen3_device;
    // Read cases for generation 3. INT_OIT counts only when INT_OCS selects it: with INT_OCS=0,
    // the same 0x8385 reads back as nothing. GTM_KRAB_OTSC0=0xF7654321 reads back nibble by nibble
    // from the low end as 1 to 7, with the top 0xF cut to 7.
    const GetCase cases[] = {
        {d,
         {{"INT_OCS", 0x5},
          {"INT_OIXMS", 0xF123},
          {"INT_OIXS0", 0x1456F789},
          {"INT_OIXS1", 0xABC0DEF}},
         "- | 1/0/111 n5 789,456,DEF,ABC,123"},
        {d, {{"INT_OCS", 0x2}}, "1/0/112 n0 | -"},
        {d, {{"INT_OCS", 0x7}, {"INT_OIT", 0x8385}}, "1/0/102 n1 5 | 1/0/102 n1 3"},
        {d, {{"INT_OCS", 0x3}, {"INT_OIT", 0x038F}}, "1/0/102 n1 F | -"},
        {d, {{"INT_OCS", 0x0}, {"INT_OIT", 0x8385}}, "- | -"},
        {d, {{"DMA0_OTSS", 0x4003}}, "- | 2/0/49152 n0"},
        {d, {{"DMA1_OTSS", 0x000A}}, "2/1/210 n0 | -"},
        {d, {{"DMA0_OTSS", 0x4001}, {"DMA1_OTSS", 0x0002}}, "2/1/202 n0 | 2/0/201 n0"},
        {d, {{"SMU_OCS", 0x7}}, "- | 3/0/304 n0"},
        {d, {{"SMU_OCS", 0x2}}, "3/0/303 n0 | -"},
        {d, {{"ADC_OCSTM", 0x1 | 3 << 3 | 3 << 5}}, "4/0/403 n1 3 | -"},
        {d, {{"ADC_OCSTM", 0x6 | 3 << 3 | 2 << 5}}, "- | 4/0/404 n1 0,2"},
        {d, {{"ADC_OCSTM", 0x3}}, "4/0/49152 n0 | -"},
        {d,
         {{"PMS_OTSS", 0x0201}, {"PMS_OTSC0", 0x00AB00CD}, {"PMS_OTSC1", 0xFF1F0E0D}},
         "5/0/511 n1 CD | 5/0/512 n2 E,1F"},
        {d, {{"PMS_OTSS", 0x0403}}, "5/0/49152 n2 | 5/0/49152 n2"},
        {d, {{"ERAY0_OTSS", 0x0203}}, "7/0/49152 n0 | 7/0/602 n0"},
        {d, {{"ERAY0_OTSS", 0x0001}, {"ERAY1_OTSS", 0x0102}}, "7/1/602 n0 | 7/1/601 n0"},
        {d, {{"CAN3_OCS", 0x6}}, "- | 8/3/49152 n0"},
        {d, {{"CAN0_OCS", 0x1}, {"CAN4_OCS", 0x1}}, "8/4/701 n0 | -"},
        {d, {{"HSSL1_OCS", 0x3}}, "9/1/49152 n0 | -"},
        {d, {{"HSSL0_OCS", 0x6}}, "- | 9/0/802 n0"},
        {d, {{"HSCT0_OCS", 0x5}}, "- | 10/0/901 n0"},
        {d, {{"HSCT1_OCS", 0x2}}, "10/1/49152 n0 | -"},
        {d,
         {{"GTM_KRAB_OTSS", 0x0501},
          {"GTM_KRAB_OTBU0T", 0xF7654321},
          {"GTM_KRAB_OTBU1T", 0x1FABCDEF},
          {"GTM_KRAB_OTBU2T", 0x0F000123},
          {"GTM_KRAB_OTBU3T", 0x31FFFFFF},
          {"GTM_KRAB_OTSC0", 0xF7654321}},
         "11/0/1001 n16 3,7654321,1,ABCDEF,0,123,1,FFFFFF,1,2,3,4,5,6,7,7 | 11/0/49152 n0"},
        {d, {{"GTM_KRAB_OTSS", 0x0104}}, "11/0/1004 n0 | 11/0/1001 n16"},
        {d,
         {{"EGTM_KRAB_OTSS", 0x0201},
          {"EGTM_KRAB_OTBU0T", 0x2000000F},
          {"EGTM_KRAB_OTSC0", 0x12345678}},
         "12/0/1101 n16 2,F,0,0,0,0,0,0,0,7,6,5,4,3,2,1 | 12/0/49152 n0"},
        {d, {{"SBCU_OCS", 0x5}}, "- | 13/0/1201 n0"},
        {d, {{"CBCU_OCS", 0x2}}, "14/0/49152 n0 | -"},
        {d, {{"CSS0_DBGCFG", 0x5}}, "- | 15/0/1301 n0"},
        {d, {{"CSS0_DBGCFG", 0x4}}, "- | -"},
        {d, {{"CSS0_DBGCFG", 0x6}}, "- | -"},
        {d, {{"CSS0_DBGCFG", 0x7}}, "- | 15/0/1301 n0"},
        {d, {{"PCIE0_DSP_OTSS", 0x0304}}, "- | 16/0/1403 n0"},
        {d, {{"PPUC_OSTBC", 0x1}}, "17/0/1501 n0 | -"},
        {d, {{"SMU_OCS", 0x1}, {"CAN0_OCS", 0x1}}, "255/0/49152 n0 | -"},
        {d,
         {{"INT_OCS", 0x6}, {"DMA0_OTSS", 0x4001}, {"PPUC_OSTBC", 0x1}},
         "17/0/1501 n0 | 255/0/49152 n0"},
    };
    // Each case gets its own Ts16RegsK3g. Two classes on the same lane, such as SMU and CAN0 both
    // on lane 0, read back as source 255 with ts16 49152.
    for (const GetCase& c : cases) check_get<Ts16RegsK3g>(c);
}

}  // namespace
}  // namespace zept
