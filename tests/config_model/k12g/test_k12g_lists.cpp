// Configuration and clean-up lists of the full-module configuration classes of generations 1 and
// 2, and a configuration's round trip through .zeptc text and the family factory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config_model/config_factory.h"
#include "config_model/config_object/cbs_oec.h"
#include "config_model/config_object/zeptc_format.h"
#include "k12g_fixture.h"

namespace zept::test {
namespace {

// One entry of a configuration or clean-up list, as the tests compare them. Clean-up entries carry
// an empty name, so expected clean-up entries must use "" as well.
struct Entry {
    uint32_t address;
    uint32_t value;
    std::string name;
    // All three fields must match. A list that writes the same address twice with the same value
    // therefore still matches entry by entry, in order.
    bool operator==(const Entry& o) const {
        return address == o.address && value == o.value && name == o.name;
    }
};

// Lets gtest print an Entry when EXPECT_EQ on entries or vectors of them fails, as the address and
// value in hex followed by the name.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
    char text[64];
    // Two eight-digit hex numbers and two spaces take 18 characters plus the terminator, well
    // inside the 64-byte buffer.
    std::snprintf(text, sizeof text, "%08X %08X ", e.address, e.value);
    return os << text << e.name;
}

// Collects the object's configuration list for one variant. count goes in as the capacity of the
// arrays and comes back as the number of entries written, as ListsStopAtTheCallersCapacity checks.
std::vector<Entry> config_list(CZeptConfigRegs& regs, uint32_t variant) {
    // These arrays are static, so every call shares them. The loop below copies each entry into
    // the vector before the next call overwrites them.
    static uint32_t addresses[1500];
    static uint32_t values[1500];
    static const char* names[1500];
    uint16_t count = 1500;
    regs.get_config_list(addresses, values, names, &count, variant);
    std::vector<Entry> list;
    for (uint16_t i = 0; i < count; ++i) {
        // Building a std::string from a null pointer is undefined, so a missing name becomes the
        // text "(null)" and still compares.
        list.push_back({addresses[i], values[i], names[i] != nullptr ? names[i] : "(null)"});
    }
    return list;
}

// Clean-up counterpart of config_list. Its count is 32-bit where the configuration count is
// 16-bit, and it gives no names, so each entry gets "".
std::vector<Entry> cleanup_list(CZeptConfigRegs& regs) {
    static uint32_t addresses[1500];
    static uint32_t values[1500];
    uint32_t count = 1500;
    regs.get_cleanup_list(addresses, values, &count);
    std::vector<Entry> list;
    for (uint32_t i = 0; i < count; ++i) list.push_back({addresses[i], values[i], ""});
    return list;
}

// Linear search. It answers only whether a name appears at all, not how often or where.
bool contains_name(const std::vector<Entry>& list, const std::string& name) {
    for (const Entry& e : list) {
        if (e.name == name) return true;
    }
    return false;
}

// Matches on the address alone. That is how the tests look for registers in the nameless clean-up
// list.
bool contains_address(const std::vector<Entry>& list, uint32_t address) {
    for (const Entry& e : list) {
        if (e.address == address) return true;
    }
    return false;
}

// Builds the expected entry for a module register: the module base plus the offset that reg_offset
// finds for the name. The register name is kept as the entry's name, so it compares with what
// get_config_list reports.
Entry module(uint32_t base, const char* name, uint32_t value) {
    return {base + reg_offset(name), value, name};
}

// ----- the full list of a fresh object -----------------------------------------------------------

// Debug-system entries that start every full list.
std::vector<Entry> debug_system(uint32_t trmc) {
    // One CBS_OEC write per value of cbs_oec_enable_pattern, in that order. The tests that find
    // CBS_TRMC at index 5 and insert after index 6 rely on the pattern giving four entries.
    std::vector<Entry> list;
    for (uint32_t v : cbs_oec_enable_pattern) list.push_back({0xF0000478, v, "CBS_OEC"});
    list.push_back({0xF000047C, 0x300, "CBS_OCNTRL"});
    list.push_back({0xF000043C, trmc, "CBS_TRMC"});
    return list;
}

std::vector<Entry> claim_and_clock(uint32_t base) {
    // The SESSIDL/SESSIDH pair is expected twice in a row, exactly as the list writes it. The
    // block ends with ZEPT_FIFOCTL 0x8000, which comes before the buffer bounds are set.
    return {module(base, "ZEPT_CLC", 0),
            module(base, "ZEPT_SESSIDL", zept_claim_id_low),
            module(base, "ZEPT_SESSIDH", zept_claim_id_high),
            module(base, "ZEPT_SESSIDL", zept_claim_id_low),
            module(base, "ZEPT_SESSIDH", zept_claim_id_high),
            module(base, "ZEPT_CT", 0x8000),
            module(base, "ZEPT_FIFOCTL", 0x8000)};
}

std::vector<Entry> buffer_marks(uint32_t bottom, uint32_t top) {
    // Six fill writes of 0xFFFFFFFF: five words from the buffer bottom and one at top-31. Example:
    // on generation 1 the default bottom is 0x9F000000+0x200000+0xE000 = 0x9F20E000 and the top is
    // 0x9F211FFF, so the last mark lands at 0x9F211FE0.
    return {{bottom, 0xFFFFFFFF, "EMEM @FIFOBOT"},
            {bottom + 4, 0xFFFFFFFF, "EMEM @FIFOBOT+4"},
            {bottom + 8, 0xFFFFFFFF, "EMEM @FIFOBOT+8"},
            {bottom + 12, 0xFFFFFFFF, "EMEM @FIFOBOT+12"},
            {bottom + 16, 0xFFFFFFFF, "EMEM @FIFOBOT+16"},
            {top - 31, 0xFFFFFFFF, "EMEM @FIFOTOP-31"}};
}

// Appends a copy, so the helpers' returned vectors can be chained into one expected list.
void append(std::vector<Entry>& to, const std::vector<Entry>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// The HOT list of a fresh QV1FxED object: its default buffer is the XTM.
std::vector<Entry> fresh_k1g_hot() {
    // The order below is the order the list must have: debug system, EMEM set-up and marks, claim
    // and clock, then the module registers, with the final ZEPT_FIFOCTL 0x4400 as the last entry.
    const uint32_t base = k1g_base;
    std::vector<Entry> list = debug_system(0x100000);
    list.push_back({0xF90E6000, 0x100, "EMEM_CLC"});
    // EMEM_SBRCTR is written three times with rising values, at the same address.
    for (uint32_t v : {2u, 6u, 14u}) list.push_back({0xF90E6034, v, "EMEM_SBRCTR"});
    list.push_back({0xF90E6040, 0xF0001, "EMEM_TILECONFIGXM"});
    // TILECONFIGXM is written twice, first 0xF0001 and then 0xA0001. Only generation 1 has this
    // register in its fresh list.
    list.push_back({0xF90E6040, 0xA0001, "EMEM_TILECONFIGXM"});
    list.push_back({0xF90E6028, 0x30000, "EMEM_TILECT"});
    // The marks are framed by EMEM_TILECT 0x30000 before them and 0 after them.
    append(list, buffer_marks(0x9F000000 + 0x200000 + 0xE000, 0x9F000000 + 0x200000 + 0x11FFF));
    list.push_back({0xF90E6028, 0, "EMEM_TILECT"});
    append(list, claim_and_clock(base));
    list.push_back(module(base, "ZEPT_OCS", 0x12000000));
    list.push_back(module(base, "ZEPT_FIFOBOT", 0xE000));
    list.push_back(module(base, "ZEPT_FIFOTOP", 0x11FFF));
    list.push_back(module(base, "ZEPT_MCXEVT0", 0xFDFDFDFD));
    list.push_back(module(base, "ZEPT_FIFOCTL", 0x4400));
    return list;
}

// The HOT list of a fresh QV2Fx object: its default buffer is the XTM.
std::vector<Entry> fresh_k2g_hot() {
    const uint32_t base = k2g_base;
    // Generation 2 differs from generation 1 in these ways: two extra CBS_OCNTRL writes around
    // EMEM_CLC, no TILECONFIGXM, EMEM registers at 0xFA006000, memory at 0xB9000000, and the two
    // multiplexer registers after ZEPT_OCS.
    std::vector<Entry> list = debug_system(0x100000);
    list.push_back({0xF000047C, 0xC0, "CBS_OCNTRL"});
    list.push_back({0xFA006000, 0x100, "EMEM_CLC"});
    list.push_back({0xF000047C, 0x40, "CBS_OCNTRL"});
    for (uint32_t v : {2u, 6u, 14u}) list.push_back({0xFA006034, v, "EMEM_SBRCTR"});
    list.push_back({0xFA006028, 0x30000, "EMEM_TILECT"});
    // The default bottom is 0xB9000000+0x400000+0x3E000 = 0xB943E000 and the top is 0xB9441FFF, so
    // the last mark is at 0xB9441FE0.
    append(list, buffer_marks(0xB9000000 + 0x400000 + 0x3E000, 0xB9000000 + 0x400000 + 0x41FFF));
    list.push_back({0xFA006028, 0, "EMEM_TILECT"});
    append(list, claim_and_clock(base));
    list.push_back(module(base, "ZEPT_OCS", 0x12000000));
    list.push_back(module(base, "ZEPT_MUX_TC_RC", 0x08008000));
    list.push_back(module(base, "ZEPT_MUX", 0xC0808080));
    list.push_back(module(base, "ZEPT_FIFOBOT", 0x3E000));
    list.push_back(module(base, "ZEPT_FIFOTOP", 0x41FFF));
    list.push_back(module(base, "ZEPT_MCXEVT0", 0xFFDDDDFD));
    list.push_back(module(base, "ZEPT_FIFOCTL", 0x4400));
    return list;
}

// The first list of a fresh object of the device for the variant. (On generation 1 making a list
// looks for the trigger bus, which reads bus block 1 and so claims it when it is unused: later
// lists carry that claim in ZEPT_MUX.)
std::vector<Entry> fresh_list(uint32_t device, uint32_t variant) {
    // Each call builds its own object, so nothing an earlier list or read did to another object
    // can show up in this list.
    auto regs = make_regs(device);
    return config_list(*regs, variant);
}

TEST(K12gLists, HotListOfAFreshGeneration1Object) {
    // The generation 1 expectation has no ZEPT_MUX, which holds only while bus block 1 has not
    // been claimed.
    EXPECT_EQ(fresh_list(qv1fx_id, ZEPTL_CRSV_HOT), fresh_k1g_hot());
    // Unknown variants, and DAPEK2G on generation 1, give the same list.
    EXPECT_EQ(fresh_list(qv1fx_id, 77), fresh_k1g_hot());
    EXPECT_EQ(fresh_list(qv1fx_id, ZEPTL_CRSV_DAPEK2G), fresh_k1g_hot());
}

TEST(K12gLists, Generation1ListAfterBusBlock1WasClaimed) {
    // The same object is used for the read and both lists, so the claim made by the read stays
    // with it.
    auto regs = make_regs(qv1fx_id);
    uint32_t opoint = 0;
    // The point read back is ignored; the read is made only for its side effect of claiming bus
    // block 1.
    regs->get_bus_block_opoint(1, &opoint);
    std::vector<Entry> expected = fresh_k1g_hot();
    // Finds ZEPT_OCS in the expected list, because ZEPT_MUX must follow it directly.
    auto ocs = expected.begin();
    while (ocs != expected.end() && ocs->name != "ZEPT_OCS") ++ocs;
    ASSERT_NE(ocs, expected.end());
    // 0x8E00 | 0x08888080 gives 0x08888E80, the multiplexer value with bus block 1 claimed and no
    // CPU block point set.
    expected.insert(ocs + 1, module(k1g_base, "ZEPT_MUX", 0x8E00u | 0x08888080u));
    EXPECT_EQ(config_list(*regs, ZEPTL_CRSV_HOT), expected);
    // A second list must come out the same, so making a list adds nothing beyond what the claim
    // already did.
    EXPECT_EQ(config_list(*regs, ZEPTL_CRSV_HOT), expected);
}

TEST(K12gLists, HotListOfAFreshGeneration2Object) {
    auto regs = make_regs(qv2fx_id);
    EXPECT_EQ(config_list(*regs, ZEPTL_CRSV_HOT), fresh_k2g_hot());
}

// Checks each variant against the HOT list of the same device, rather than spelling out every
// variant entry by entry.
TEST(K12gLists, VariantsDifferFromHotAsTheyShould) {
    for (uint32_t device : {qv1fx_id, qv2fx_id}) {
        SCOPED_TRACE(device);
        const std::vector<Entry> hot = fresh_list(device, ZEPTL_CRSV_HOT);

        std::vector<Entry> no_start = hot;
        // NO_START is HOT without its last entry, the final ZEPT_FIFOCTL 0x4400 write.
        no_start.pop_back();
        EXPECT_EQ(fresh_list(device, ZEPTL_CRSV_NO_START), no_start);

        std::vector<Entry> har = hot;
        const std::vector<Entry> halt = {{0xF0000490, 0x30, "CBS_TLC"},
                                         {0xF0000494, 1, "CBS_TL1ST"},
                                         {0xF881F000, 0, "CPU0_TR0EVT"},
                                         {0xF881FD00, 4, "CPU0_DBGSR"}};
        // The four halt writes go right after CBS_TRMC, at index 6. That follows from four CBS_OEC
        // entries, then CBS_OCNTRL, then CBS_TRMC at index 5. A single CBS_TLC 0 is added after
        // the start.
        har.insert(har.begin() + 6, halt.begin(), halt.end());  // after "CBS_TRMC"
        har.push_back({0xF0000490, 0, "CBS_TLC"});
        EXPECT_EQ(fresh_list(device, ZEPTL_CRSV_HAR), har);

        const uint32_t base = device == qv2fx_id ? k2g_base : k1g_base;
        // NO_FRILLS keeps only ZEPT_OCS, the generation 2 multiplexers and the buffer bounds plus
        // ZEPT_MCXEVT0. The last three are copied from HOT so they keep its values and order.
        std::vector<Entry> no_frills = {module(base, "ZEPT_OCS", 0x12000000)};
        if (device == qv2fx_id) {
            no_frills.push_back(module(base, "ZEPT_MUX_TC_RC", 0x08008000));
            no_frills.push_back(module(base, "ZEPT_MUX", 0xC0808080));
        }
        for (const Entry& e : hot) {
            if (e.name == "ZEPT_FIFOBOT" || e.name == "ZEPT_FIFOTOP" || e.name == "ZEPT_MCXEVT0") {
                no_frills.push_back(e);
            }
        }
        EXPECT_EQ(fresh_list(device, ZEPTL_CRSV_NO_FRILLS), no_frills);
    }
}

TEST(K12gLists, Generation2DapeVariantLeavesOutTheDebugSystemAndTheEmemClock) {
    auto regs = make_regs(qv2fx_id);
    std::vector<Entry> expected;
    // Filtering by name drops every CBS_OCNTRL entry, including the two extra ones generation 2
    // writes around EMEM_CLC. Everything else keeps its HOT order.
    for (const Entry& e : fresh_k2g_hot()) {
        if (e.name == "CBS_OEC" || e.name == "CBS_OCNTRL" || e.name == "CBS_TRMC" ||
            e.name == "EMEM_CLC") {
            continue;
        }
        expected.push_back(e);
    }
    EXPECT_EQ(config_list(*regs, ZEPTL_CRSV_DAPEK2G), expected);
}

TEST(K12gLists, SuspendingBufferAsksTheDebugSystemToSuspend) {
    auto regs = make_regs(qv2fx_id);
    // Only the buffer mode is set to IFSD; every other field is zero.
    const zctrl_recbuf_ctrl_st ifsd{0, 0, 0, ZCTRL_RECBUF_FIFO_IFSD, 0, 0};
    regs->set_recbuf(&ifsd);
    const std::vector<Entry> list = config_list(*regs, ZEPTL_CRSV_HOT);
    ASSERT_GT(list.size(), 6u);
    // Index 5 is CBS_TRMC. The IFSD mode turns its value from 0x100000 into 0x100100, and no other
    // debug-system entry moves.
    EXPECT_EQ(list[5], (Entry{0xF000043C, 0x100100, "CBS_TRMC"}));
}

// One buffer placement in tightly coupled memory, with the tile values the list must write for it.
// xm says whether TILECONFIGXM appears in the slice.
struct TileCase {
    uint32_t device;
    uint32_t start_kb, size_kb;
    uint32_t pairs, tiles;
    bool xm;
};

TEST(K12gLists, TcmBufferWritesItsTiles) {
    const TileCase cases[] = {
        {qv1fx_id, 64, 128, 0x3C, 0x6, true},
        {qv1ex_id, 0, 64, 0x3, 0x1, false},
        {qv2fx_id, 256, 512, 0x3C, 0x6, false},
    };
    for (const TileCase& c : cases) {
        SCOPED_TRACE(c.device);
        auto regs = make_regs(c.device);
        // start_kb and size_kb fill the first two fields, with STOP_FULL as the mode.
        const zctrl_recbuf_ctrl_st tcm{c.start_kb, c.size_kb, 0, ZCTRL_RECBUF_STOP_FULL, 0, 1};
        regs->set_recbuf(&tcm);
        const std::vector<Entry> list = config_list(*regs, ZEPTL_CRSV_HOT);
        // generation() picks the EMEM register block and the memory base. qv1ex and qv1fx share
        // the generation 1 addresses.
        const uint32_t emem = regs->generation() == 2 ? 0xFA006000 : 0xF90E6000;
        const uint32_t memory = regs->generation() == 2 ? 0xB9000000 : 0x9F000000;
        // The tile value goes out twice, first ORed and then XORed with 0x55555555. For pairs 0x3C
        // that is 0x5555557D, then 0x55555569. For pairs 0x3 it is 0x55555557, then 0x55555556.
        std::vector<Entry> expected = {{emem + 32, c.pairs | 0x55555555u, "EMEM_TILECONFIG"},
                                       {emem + 32, c.pairs ^ 0x55555555u, "EMEM_TILECONFIG"},
                                       {emem + 40, c.tiles, "EMEM_TILECT"}};
        // emem+64 is the TILECONFIGXM address (0xF90E6040 on generation 1). Only the qv1fx case
        // expects it.
        if (c.xm) expected.push_back({emem + 64, 0xF0001, "EMEM_TILECONFIGXM"});
        // Example for qv2fx: start 256 KB puts the bottom at 0xB9000000+0x40000 = 0xB9040000. The
        // end is 256+512 = 768 KB, so the top is 0xB9000000+0xC0000-1 = 0xB90BFFFF.
        append(expected, buffer_marks(memory + c.start_kb * 1024,
                                      memory + (c.start_kb + c.size_kb) * 1024 - 1));
        expected.push_back({emem + 40, 0x30000, "EMEM_TILECT"});
        // The slice is compared from the first EMEM_TILECONFIG on. If none is found, first equals
        // the list size and the ASSERT below stops this case.
        size_t first = 0;
        while (first < list.size() && list[first].name != "EMEM_TILECONFIG") ++first;
        ASSERT_LE(first + expected.size(), list.size());
        const std::vector<Entry> got(list.begin() + first, list.begin() + first + expected.size());
        EXPECT_EQ(got, expected);
    }
}

// ----- the register loop -------------------------------------------------------------------------

TEST(K12gLists, RegisterLoopTakesChangedRegistersThatExist) {
    // Each put changes the object's register image. Only registers that this generation has, and
    // that may be listed at all, should reach the list.
    auto regs = make_regs(qv1fx_id);
    put(*regs, "ZEPT_TCXEVT6", 0x1234);  // settable
    put(*regs, "ZEPT_TCXCID", 0x55);     // identification register: never listed
    put(*regs, "ZEPT_MCXCNT3", 0x66);    // counter: never listed
    put(*regs, "ZEPT_TCZEVT6", 0x77);    // no TCZ block on generation 1
    put(*regs, "ZEPT_TCXACMSK0", 0x88);  // no access comparators on generation 1
    put(*regs, "ZEPT_FIFOWARN1", 0x99);
    // NO_FRILLS is used so that the debug system and EMEM entries do not crowd the registers under
    // test.
    const std::vector<Entry> list = config_list(*regs, ZEPTL_CRSV_NO_FRILLS);
    EXPECT_TRUE(contains_name(list, "ZEPT_FIFOWARN1"));
    EXPECT_TRUE(contains_name(list, "ZEPT_TCXEVT6"));
    for (const char* name : {"ZEPT_TCXCID", "ZEPT_MCXCNT3", "ZEPT_TCZEVT6", "ZEPT_TCXACMSK0"}) {
        EXPECT_FALSE(contains_name(list, name)) << name;
    }
    // Registers come in ascending order of their offset.
    for (size_t i = 2; i < list.size(); ++i) EXPECT_LT(list[i - 1].address, list[i].address);

    // On generation 2 the TCZ block exists, so the same TCZ register is listed there. The
    // fill-level and FIFO overflow registers are never listed, though they were changed.
    auto k2g = make_regs(qv2fx_id);
    put(*k2g, "ZEPT_TCZEVT6", 0x77);
    put(*k2g, "ZEPT_TCZDTUFLV", 0x5);  // fill level: never listed
    put(*k2g, "ZEPT_FIFOOVRCNT", 0x5);
    const std::vector<Entry> k2g_list = config_list(*k2g, ZEPTL_CRSV_NO_FRILLS);
    EXPECT_TRUE(contains_name(k2g_list, "ZEPT_TCZEVT6"));
    EXPECT_FALSE(contains_name(k2g_list, "ZEPT_TCZDTUFLV"));
    EXPECT_FALSE(contains_name(k2g_list, "ZEPT_FIFOOVRCNT"));
}

TEST(K12gLists, Generation1MultiplexerOnlyWhenSet) {
    EXPECT_FALSE(contains_name(fresh_list(qv1fx_id, ZEPTL_CRSV_HOT), "ZEPT_MUX"));
    auto regs = make_regs(qv1fx_id);
    // Setting CPU block 0 to point 193 is enough for generation 1 to list ZEPT_MUX, which it
    // leaves out while nothing is set.
    regs->set_cpu_block_opoint(0, 193);
    std::vector<Entry> list = config_list(*regs, ZEPTL_CRSV_NO_FRILLS);
    ASSERT_GE(list.size(), 2u);
    // 0x20000 | 0x08888080 = 0x088A8080, listed right after ZEPT_OCS.
    EXPECT_EQ(list[1], module(k1g_base, "ZEPT_MUX", 0x20000u | 0x08888080u));
    // A list changes nothing: bus block 1 is claimed by reading its point, not by a list.
    EXPECT_EQ(config_list(*regs, ZEPTL_CRSV_NO_FRILLS), list);
    // 99 is only a start value. The read matters because it claims bus block 1.
    uint32_t opoint = 99;
    regs->get_bus_block_opoint(1, &opoint);
    list = config_list(*regs, ZEPTL_CRSV_NO_FRILLS);
    ASSERT_GE(list.size(), 2u);
    // The claim adds 0x8E00 to the CPU block bits: 0x28E00 | 0x08888080 = 0x088A8E80.
    EXPECT_EQ(list[1], module(k1g_base, "ZEPT_MUX", 0x28E00u | 0x08888080u));
}

TEST(K12gLists, ReducedModuleListsNoSpbOrSriRegisters) {
    // Setting the reset trigger to watchpoint brings in SPB event and action registers on the full
    // module (ZEPT_SPBEVT15, checked below on qv2fx). The reduced module must list none of them.
    auto regs = make_regs(qv2bx_id);
    regs->set_reset_trigger(ZCTRL_TGACT_WATCHPOINT);
    put(*regs, "ZEPT_SRIEVT3", 1);
    put(*regs, "ZEPT_TCXIDBND0", 1);  // no ID comparators on the reduced module
    put(*regs, "ZEPT_TCYEVT3", 1);
    const std::vector<Entry> list = config_list(*regs, ZEPTL_CRSV_HOT);
    EXPECT_FALSE(contains_name(list, "ZEPT_SPBEVT15"));
    EXPECT_FALSE(contains_name(list, "ZEPT_SPBACT8"));
    EXPECT_FALSE(contains_name(list, "ZEPT_SRIEVT3"));
    EXPECT_FALSE(contains_name(list, "ZEPT_TCXIDBND0"));
    EXPECT_TRUE(contains_name(list, "ZEPT_TCYEVT3"));
    // The clean-up list must also leave out the SPB register the reduced module lacks.
    EXPECT_FALSE(contains_address(cleanup_list(*regs), k2g_base + reg_offset("ZEPT_SPBEVT15")));

    auto full = make_regs(qv2fx_id);
    full->set_reset_trigger(ZCTRL_TGACT_WATCHPOINT);
    // The same trigger on the full module does list the SPB register, so its absence above comes
    // from the module and not from the trigger.
    EXPECT_TRUE(contains_name(config_list(*full, ZEPTL_CRSV_HOT), "ZEPT_SPBEVT15"));
}

TEST(K12gLists, TriggerSourcesOnlyWhileTheTriggerBusIsObserved) {
    auto regs = make_regs(qv1fx_id);
    // Zeroed first so that every lane other than lane 0 stays unset.
    zctrl_otgb_ctrl_st lanes;
    std::memset(&lanes, 0, sizeof lanes);
    lanes.otgb16[0].src = ZCTRL_OTGB_SRC_VADC;
    lanes.otgb16[0].ts16 = ZCTRL_OTGB_TS16_VADC_SSIGC;
    regs->set_otgb_ctrl(&lanes);
    EXPECT_FALSE(contains_address(config_list(*regs, ZEPTL_CRSV_HOT), 0xF0020028));
    EXPECT_FALSE(contains_address(cleanup_list(*regs), 0xF0020028));

    // Point 20 observes the trigger bus. Only from then on do the trigger sources configured above
    // reach the lists.
    ASSERT_TRUE(regs->setup_opoint(20));
    const std::vector<Entry> list = config_list(*regs, ZEPTL_CRSV_HOT);
    // Trigger sources follow the module registers, before the start.
    ASSERT_GE(list.size(), 2u);
    // The EVADC source comes second to last, just before the final start write, with value 1|8 =
    // 9.
    EXPECT_EQ(list[list.size() - 2], (Entry{0xF0020028, 1 | 8, "EVADC_OCS"}));
    const std::vector<Entry> cleanup = cleanup_list(*regs);
    // Clean-up ends by putting the source's register back to 8.
    EXPECT_EQ(cleanup.back(), (Entry{0xF0020028, 8, ""}));
}

// ----- clean-up list -----------------------------------------------------------------------------

TEST(K12gLists, CleanupReturnsChangedRegistersToTheirDefaults) {
    // Both generations share the expected clean-up layout, with addresses taken from each object's
    // base.
    for (uint32_t device : {qv1fx_id, qv2fx_id}) {
        auto regs = make_regs(device);
        // Each address below is formed from this base, so the expectations hold for either
        // generation's register block.
        const uint32_t base = base_of(*regs);
        put(*regs, "ZEPT_TCYEARNG2", 0x10);
        // Changing MCXCCL5 puts MCXLMT5 into the clean-up list too, though MCXLMT5 was never set.
        // MCXLMT7 set on its own brings nothing along.
        put(*regs, "ZEPT_MCXCCL5", 0x1110);  // brings its limit along
        put(*regs, "ZEPT_MCXLMT7", 3);       // a limit alone
        put(*regs, "ZEPT_TCXDCSTS", 9);      // status: never listed
        // The configuration list writes the default buffer of a configuration that never set one
        // (its FIFO bounds): the clean-up list takes them back as well.
        const std::vector<Entry> expected = {
            {base + 0x004, 0x10000000, ""},
            {base + reg_offset("ZEPT_FIFOBOT"), 0, ""},
            {base + reg_offset("ZEPT_FIFOTOP"), 0xEFEFEFEF, ""},
            {base + reg_offset("ZEPT_MCXEVT0"), 0, ""},
            {base + reg_offset("ZEPT_MCXCCL5"), 0, ""},
            {base + reg_offset("ZEPT_MCXLMT5"), 0, ""},
            {base + reg_offset("ZEPT_MCXLMT7"), 0, ""},
            {base + reg_offset("ZEPT_TCYEARNG2"), 0xFFFFFFFF, ""},
        };
        // The whole list must match, so the status register and any register left unchanged must
        // be absent.
        EXPECT_EQ(cleanup_list(*regs), expected);
    }
}

TEST(K12gLists, ListsStopAtTheCallersCapacity) {
    auto regs = make_regs(qv2fx_id);
    // Two spare slots past the capacity of 10 hold a sentinel, so a write past the capacity shows
    // up without leaving the array.
    uint32_t addresses[12];
    uint32_t values[12];
    const char* names[12];
    addresses[10] = addresses[11] = 0xA5A5A5A5;
    uint16_t count = 10;
    regs->get_config_list(addresses, values, names, &count, ZEPTL_CRSV_HOT);
    // A list longer than the capacity stops at it, and count reports the 10 entries written.
    EXPECT_EQ(count, 10);
    EXPECT_EQ(addresses[10], 0xA5A5A5A5u);
    uint32_t cleanup_count = 1;
    // The clean-up list also stops at its capacity, here a single entry.
    regs->get_cleanup_list(addresses, values, &cleanup_count);
    EXPECT_EQ(cleanup_count, 1u);
}

// A read-only object still builds its list.
TEST(K12gLists, ReadOnlyObjectStillListsWithoutChangingItsImage) {
    auto regs = make_regs(qv1fx_id);
    regs->set_read_only();
    const std::vector<Entry> list = config_list(*regs, ZEPTL_CRSV_NO_FRILLS);
    EXPECT_TRUE(contains_name(list, "ZEPT_FIFOTOP"));
    // FIFOTOP is listed while its image keeps 0xEFEFEFEF, the value clean-up writes back.
    // ZEPT_FIFOBOT stays out of the list.
    EXPECT_EQ(get(*regs, "ZEPT_FIFOTOP"), 0xEFEFEFEFu);
    EXPECT_FALSE(contains_name(list, "ZEPT_FIFOBOT"));
}

// ----- round trip through .zeptc text ------------------------------------------------------------

void configure_k1g(CZeptConfigRegsK12g& regs) {
    // A fatal ASSERT in this void helper returns only from the helper, so the calling test goes on
    // with a partial configuration and fails on its own comparisons.
    ASSERT_TRUE(regs.setup_opoint(192));
    ASSERT_TRUE(regs.setup_opoint(193));
    ASSERT_TRUE(regs.setup_opoint(209));
    ASSERT_TRUE(regs.setup_opoint(248));
    // Value-initialised, so every field not set below is zero.
    zeptcl_ptu_ctrl_st ptu{};
    ptu.pobptm = ZCTRL_POBPTM_FLOW;
    ptu.statecdtn_ip = ZCTRL_STATECDTN_IN;
    ptu.ar_ip[0] = range(1, 0x80000000, 0x800FFFFF);
    ptu.tgact = ZCTRL_TGACT_TRACE_REC;
    ptu.ar_ip_tg = range(1, 0x80001234, 0x80001234);
    regs.set_cpu_block_ptu_ctrl(0, &ptu);
    regs.set_cpu_block_dcu(1, ZCTRL_DIENC_ENABLED);
    // Starts both DTU set-ups from initial_dtu() rather than zero, then changes only the qualifier
    // and trigger fields named below.
    zeptcl_dtu_ctrl_st dtu = initial_dtu();
    dtu.tq.obdtm = ZCTRL_OBDTM_ADRW;
    dtu.tq.rqdop = ZCTRL_RQDOP_IN;
    dtu.tq.ar_data[0] = range(1, 0x70000000, 0x7001FFFF);
    dtu.trig.tgact = ZCTRL_TGACT_WP_WITH_TS;
    dtu.trig.acctp = ZCTRL_ACCTP_READ;
    dtu.trig.ar = range(1, 0x70000040, 0x70000040);
    regs.set_cpu_block_dtu_ctrl(1, &dtu);
    zeptcl_dtu_ctrl_st bus = initial_dtu();
    bus.tq.obdtm = ZCTRL_OBDTM_A__W;
    bus.tq.dtubmq = ZCTRL_DTUBMQ_ONLY;
    bus.tq.busma = ZCTRL_BUSMA_DMA0;
    bus.tq.busma_sub = 5;
    bus.trig.tgact = ZCTRL_TGACT_TRACE_REC;
    bus.trig.ar = range(2, 0xB0000000, 0xB00000FF);
    regs.set_bus_block_dtu_ctrl(0, &bus);
    regs.set_spb_dcu(ZCTRL_DIENC_ENABLED);
    regs.set_reset_trigger(ZCTRL_TGACT_TRACE_REC);
    regs.set_krab_suspend_trigger(ZCTRL_TGACT_WATCHPOINT);
    regs.set_sri_error_trigger(ZCTRL_TGACT_WATCHPOINT);
    // Start 128 KB, size 256 KB, circular mode. This gives the round trip a buffer other than the
    // default to carry.
    const zctrl_recbuf_ctrl_st buffer{128, 256, 0, ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_60, 1};
    regs.set_recbuf(&buffer);
    regs.set_mcx_time(ZCTRL_TIME_R_AND_TICKS);
}

void configure_k2g(CZeptConfigRegsK12g& regs) {
    // The bus blocks take their points first. The setup_opoint calls below depend on which blocks
    // are then already busy.
    regs.set_bus_block_opoint(0, 250);
    regs.set_bus_block_opoint(1, 144);
    ASSERT_TRUE(regs.setup_opoint(20));   // CPU block 0 (bus block 0 is busy)
    ASSERT_TRUE(regs.setup_opoint(208));  // CPU block 2, the bus side of core 0
    ASSERT_TRUE(regs.setup_opoint(195));  // CPU block 1
    zctrl_otgb_ctrl_st lanes;
    std::memset(&lanes, 0, sizeof lanes);
    lanes.otgb16[1].src = ZCTRL_OTGB_SRC_VADC;
    lanes.otgb16[1].ts16 = ZCTRL_OTGB_TS16_VADC_SSIGF;
    // Lane 1, not lane 0, so the round trip must keep the lane index as well as the source.
    regs.set_otgb_ctrl(&lanes);
    zeptcl_ptu_ctrl_st ptu{};
    ptu.pobptm = ZCTRL_POBPTM_FUNC;
    ptu.tgact = ZCTRL_TGACT_WATCHPOINT;
    ptu.statecdtn_ip_tg = ZCTRL_STATECDTN_OO;
    ptu.ar_ip_tg = range(2, 0x80000000, 0x8000FFFF);
    regs.set_cpu_block_ptu_ctrl(1, &ptu);
    zeptcl_dtu_ctrl_st dtu = initial_dtu();
    dtu.tq.obdtm = ZCTRL_OBDTM_A_R;
    dtu.tq.dtubmq = ZCTRL_DTUBMQ_EXCLUDE;
    dtu.tq.busma = ZCTRL_BUSMA_CPU4;
    dtu.trig.tgact = ZCTRL_TGACT_TRACE_REC;
    dtu.trig.acctp = ZCTRL_ACCTP_WRITE;
    dtu.trig.ar = range(1, 0x90000000, 0x900000FF);
    dtu.trig.dr.ctrl = ZCTRL_RANGE_IN;
    dtu.trig.dr.mask = 0xFFFF;
    dtu.trig.dr.start = 1;
    dtu.trig.dr.end = 7;
    regs.set_cpu_block_dtu_ctrl(2, &dtu);
    zeptcl_dtu_ctrl_st otgb = initial_dtu();
    otgb.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
    // Block 0 reuses the data range of block 2's trigger and changes only the action.
    otgb.trig.dr = dtu.trig.dr;
    regs.set_cpu_block_dtu_ctrl(0, &otgb);
    TaskDtuCtrl task;
    // Zeroed so that every field not set here has a known value when the round trip compares
    // bytes.
    std::memset(&task, 0, sizeof task);
    task.task.valid = 1;
    task.task.cpu = 3;
    task.task.task = 42;
    task.tq.obdtm = ZCTRL_OBDTM_ADRW;
    regs.set_bus_block_task_dtu_ctrl(1, &task);
    regs.set_reset_trigger(ZCTRL_TGACT_WATCHPOINT);
    regs.set_spb_error_trigger(ZCTRL_TGACT_TRACE_REC);
    const zctrl_recbuf_ctrl_st buffer{0, 0, 0, ZCTRL_RECBUF_FIFO_IFSD, 0, 0};
    regs.set_recbuf(&buffer);
    regs.set_mcx_time(ZCTRL_TIME_TASK_QUAL);
}

// The settings a caller can read, as text, for comparing two objects.
std::string describe(CZeptConfigRegsK12g& regs) {
    // Each getter's result goes into one string, so one string comparison checks every setting and
    // any difference shows up in gtest's output.
    std::string out;
    char line[256];
    // Dumps a struct's raw bytes as hex, one line per struct. Two objects match only when their
    // getters fill the bytes the same way.
    auto add = [&out](const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        char hex[3];
        for (size_t i = 0; i < size; ++i) {
            std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
            out += hex;
        }
        out += '\n';
    };
    for (uint32_t b = 0; b < regs.num_cpu_blocks(); ++b) {
        uint32_t opoint = 0;
        regs.get_cpu_block_opoint(b, &opoint);
        zeptcl_ptu_ctrl_st ptu;
        regs.get_cpu_block_ptu_ctrl(b, &ptu);
        zeptcl_dtu_ctrl_st dtu;
        // Zeroed before the getter, so any bytes it does not write compare equal between the two
        // objects.
        std::memset(&dtu, 0, sizeof dtu);
        regs.get_cpu_block_dtu_ctrl(b, &dtu);
        std::snprintf(line, sizeof line, "cpu %u opoint %u dcu %u\n", b, opoint,
                      regs.get_cpu_block_dcu(b));
        out += line;
        add(&ptu, sizeof ptu);
        add(&dtu, sizeof dtu);
    }
    for (uint32_t b = 0; b < regs.bus_block_count(); ++b) {
        uint32_t opoint = 0;
        regs.get_bus_block_opoint(b, &opoint);
        zeptcl_dtu_ctrl_st dtu;
        std::memset(&dtu, 0, sizeof dtu);
        regs.get_bus_block_dtu_ctrl(b, &dtu);
        TaskDtuCtrl task;
        regs.get_bus_block_task_dtu_ctrl(b, &task);
        std::snprintf(line, sizeof line, "bus %u opoint %u state %u\n", b, opoint,
                      regs.get_bus_block_state(b));
        out += line;
        add(&dtu, sizeof dtu);
        add(&task.task, sizeof task.task);
    }
    uint32_t spb_dcu = 0, spb_error = 0, sri_error = 0, reset = 0, krab = 0, bus_dcu = 0;
    regs.get_spb_dcu(&spb_dcu);
    regs.get_spb_error_trigger(&spb_error);
    regs.get_sri_error_trigger(&sri_error);
    regs.get_reset_trigger(&reset);
    regs.get_krab_suspend_trigger(&krab);
    regs.get_bus_block_dcu(&bus_dcu);
    zctrl_recbuf_ctrl_st buffer;
    regs.get_recbuf(&buffer);
    std::snprintf(line, sizeof line, "spb %u %u sri %u %u reset %u krab %u time %u\n", spb_dcu,
                  spb_error, bus_dcu, sri_error, reset, krab, regs.get_mcx_time());
    out += line;
    add(&buffer, sizeof buffer);
    zctrl_otgb_ctrl_st lanes;
    regs.get_otgb_ctrl(&lanes);
    std::snprintf(line, sizeof line, "lanes %u/%u %u/%u\n", lanes.otgb16[0].src,
                  lanes.otgb16[0].ts16, lanes.otgb16[1].src, lanes.otgb16[1].ts16);
    out += line;
    // get_active_opoints points active at the object's list and returns its length. The points go
    // in that list's order.
    const uint32_t* active = nullptr;
    const uint32_t count = regs.get_active_opoints(&active);
    for (uint32_t i = 0; i < count; ++i) out += std::to_string(active[i]) + " ";
    out += '\n';
    // Descriptors of every trigger the configuration has.
    const uint32_t points[] = {16, 176, 249, 20, 192, 193, 195, 208};
    // Point 16 is asked for 16 trigger indices and every other point for 8. Entries with no
    // descriptor or no name are skipped.
    for (uint32_t p : points) {
        for (uint32_t i = 0; i < (p == 16 ? 16u : 8u); ++i) {
            const TriggerInfo* info = regs.get_trigger_info(p, i);
            if (info == nullptr || info->name == nullptr) continue;
            std::snprintf(line, sizeof line, "%u/%u %s [%s] %u\n", p, i, info->name,
                          info->text != nullptr ? info->text : "", info->rec_trigger);
            out += line;
        }
    }
    return out;
}

// Writes the object's configuration as .zeptc text, loads it back through the family factory and
// returns the new object.
std::unique_ptr<CZeptConfigRegs> round_trip(CZeptConfigRegsK12g& regs, uint32_t variant) {
    // tmpfile gives an anonymous file that is removed when it is closed, so nothing is left
    // behind.
    std::FILE* file = std::tmpfile();
    // On failure the function returns nullptr. The caller's dynamic_cast then yields null, and its
    // ASSERT_NE ends that case.
    if (file == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return nullptr;
    }
    write_zeptc(file, regs, "k12g test", variant);
    std::rewind(file);
    uint32_t device = 0;
    uint32_t count = 0;
    // Set to 99 so that the check below proves the loader wrote the section it stopped in.
    uint32_t section = 99;
    std::unique_ptr<CZeptConfigRegs> made;
    // The factory builds the object, possibly of a different class, from the text alone. device,
    // count and section come back through the pointers.
    const bool loaded = load_zeptc(file, &device, &count, &section, 1, &made);
    std::fclose(file);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(device, regs.device_type());
    // The loader must have read up to the end section, not stopped early.
    EXPECT_EQ(section, static_cast<uint32_t>(zeptc_section_end));
    return made;
}

// One round trip: a device, the setup to apply to it, and the variant written to the file.
struct RoundTripCase {
    uint32_t device;
    void (*configure)(CZeptConfigRegsK12g&);
    uint32_t variant;
};

TEST(K12gLists, ConfigurationSurvivesTheZeptcRoundTrip) {
    const RoundTripCase cases[] = {
        {qv1fx_id, configure_k1g, ZEPTL_CRSV_HOT},
        {qv1fx_id, configure_k1g, ZEPTL_CRSV_NO_FRILLS},
        {qv2fx_id, configure_k2g, ZEPTL_CRSV_HOT},
        {qv2fx_id, configure_k2g, ZEPTL_CRSV_HAR},
    };
    for (const RoundTripCase& c : cases) {
        // The device shows in hex with the variant, so a failure names its case.
        SCOPED_TRACE(testing::Message() << std::hex << c.device << " variant " << c.variant);
        auto original = make_regs(c.device);
        c.configure(*original);
        // settings, list and clean-up are all taken from the original before the round trip, so
        // they are what the loaded object must reproduce.
        const std::string settings = describe(*original);
        const std::vector<Entry> list = config_list(*original, ZEPTL_CRSV_HOT);
        const std::vector<Entry> cleanup = cleanup_list(*original);

        // The variant changes only what is written. The lists compared below are always HOT lists
        // built from the loaded settings.
        const std::unique_ptr<CZeptConfigRegs> made = round_trip(*original, c.variant);
        auto* loaded = dynamic_cast<CZeptConfigRegsK12g*>(made.get());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->generation(), original->generation());
        EXPECT_FALSE(loaded->is_read_only());
        EXPECT_EQ(describe(*loaded), settings);
        // Equal lists show the loaded object also ended up with the same claims and defaults that
        // list building reads.
        EXPECT_EQ(config_list(*loaded, ZEPTL_CRSV_HOT), list);
        EXPECT_EQ(cleanup_list(*loaded), cleanup);
    }
}

// Checks the configuration record of the common export against the NO_FRILLS list.
TEST(K12gLists, ConfigurationRecordOfTheCommonExport) {
    auto regs = make_regs(qv2fx_id);
    configure_k2g(*regs);
    const zeptl_zeptc_st* record = nullptr;
    const zeptl_zeptc_st* cleanup = nullptr;
    regs->get_zeptconfig(ZEPTL_CRSV_NO_FRILLS, &record, &cleanup);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->zept_device, 0x0A20ED83u);
    // reg_data holds the num_reg addresses and then, from index vsi, the values. With vsi equal to
    // num_reg the values follow directly: for 3 registers, reg_data[0..2] are addresses and
    // reg_data[3..5] values.
    EXPECT_EQ(record->vsi, record->num_reg);
    const std::vector<Entry> list = config_list(*regs, ZEPTL_CRSV_NO_FRILLS);
    ASSERT_EQ(record->num_reg, list.size());
    // Both halves of reg_data must follow the list entry by entry, in the same order.
    for (uint32_t i = 0; i < record->num_reg; ++i) {
        EXPECT_EQ(record->reg_data[i], list[i].address);
        EXPECT_EQ(record->reg_data[record->vsi + i], list[i].value);
    }
    // Building an object from the record alone must give the generation 2 class with the same
    // readable settings.
    const std::unique_ptr<CZeptConfigRegs> made = apply_zeptc(*record);
    auto* applied = dynamic_cast<CZeptConfigRegsK2g*>(made.get());
    ASSERT_NE(applied, nullptr);
    EXPECT_EQ(describe(*applied), describe(*regs));
}

// Building a list normalises the recording buffer, which rewrites the buffer mode in the action
// register that also holds the suspend trigger's recording byte: the trigger must survive it, in
// the list written to the device and in the object.
TEST(K12gLists, SuspendTriggerToRecordingSurvivesTheList) {
    // The same setup and the same checks on both generations.
    for (uint32_t device : {qv1fx_id, qv2fx_id}) {
        SCOPED_TRACE(device);
        auto regs = make_regs(device);
        // The current buffer is read first, so only the mode changes and the other fields keep
        // their defaults.
        zctrl_recbuf_ctrl_st buf{};
        regs->get_recbuf(&buf);
        buf.zctrl_recbuf = ZCTRL_RECBUF_STOP_FULL;
        regs->set_recbuf(&buf);
        regs->set_krab_suspend_trigger(ZCTRL_TGACT_TRACE_REC);

        // MCXACT29 is the action register that, per the comment above, holds both the buffer mode
        // and the suspend trigger's recording byte.
        const uint32_t act29 = base_of(*regs) + reg_offset("ZEPT_MCXACT29");
        bool listed = false;
        // Every write to that register in the list is checked, not just the first. listed makes
        // sure there is at least one.
        for (const Entry& e : config_list(*regs, ZEPTL_CRSV_HOT)) {
            if (e.address != act29) continue;
            listed = true;
            // Only the bytes under 0x00FF00FF are checked: bits 0-7 must be 0xE0 and bits 16-23
            // 0x4F.
            EXPECT_EQ(e.value & 0x00FF00FFu, 0x004F00E0u) << e;
        }
        EXPECT_TRUE(listed);
        uint32_t tgact = 0;
        // Building the list must leave the object's own suspend trigger and buffer mode as set.
        regs->get_krab_suspend_trigger(&tgact);
        EXPECT_EQ(tgact, static_cast<uint32_t>(ZCTRL_TGACT_TRACE_REC));
        zctrl_recbuf_ctrl_st back{};
        regs->get_recbuf(&back);
        EXPECT_EQ(back.zctrl_recbuf, static_cast<uint32_t>(ZCTRL_RECBUF_STOP_FULL));
    }
}

}  // namespace
}  // namespace zept::test
