// Mini-module class: the configuration list of every variant and the clean-up list for a device of
// each module version, the trigger-source registers in both lists, the capacity the caller gives,
// the buffer fill words of objects loaded read-only, and the round trip of a configuration through
// .zeptc text and configuration records.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config_model/config_factory.h"
#include "config_model/config_object/cbs_oec.h"
#include "config_model/config_object/zeptc_format.h"
#include "test_mz_support.h"

namespace zept::mztest {
namespace {

// One list entry as the helpers below turn it into a value: a register address, the value written
// to it and the register's display name. Cleanup entries carry an empty name, so comparing them
// comes down to address and value.
struct Entry {
    uint32_t address;
    uint32_t value;
    std::string name;
    // All three fields must match, so two entries at the same address with different values or
    // names count as different.
    bool operator==(const Entry& o) const {
        return address == o.address && value == o.value && name == o.name;
    }
};
using List = std::vector<Entry>;

// Lets gtest print an entry in failure messages and SCOPED_TRACE output as hex address, hex value
// and name.
std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << hex(e.address) << " " << hex(e.value) << " " << e.name;
}

// Asks the object for its list of the given variant and copies it into a List. The count passed in
// is the capacity, and the object overwrites it with the number of entries it wrote, so only that
// many slots are read back.
List config_list(CZeptConfigRegs& object, uint32_t variant) {
    // The three arrays are static, so every call reuses and overwrites the same storage. Each call
    // copies its results into a fresh List before returning, which is why later calls do not
    // disturb an earlier List.
    static uint32_t addresses[zeptc_max_regs];
    static uint32_t values[zeptc_max_regs];
    static const char* names[zeptc_max_regs];
    // Start with the full array size so the object is never capped below what it has to list.
    uint16_t count = zeptc_max_regs;
    object.get_config_list(addresses, values, names, &count, variant);
    List list;
    for (uint16_t i = 0; i < count; ++i) {
        // A null name pointer becomes the text "(null)" rather than being passed to std::string.
        list.push_back({addresses[i], values[i], names[i] != nullptr ? names[i] : "(null)"});
    }
    return list;
}

// Same pattern for the clean-up list. The count here is 32-bit, unlike the 16-bit count of the
// configuration list. Entries get an empty name because the clean-up call reports no names.
List cleanup_list(CZeptConfigRegs& object) {
    static uint32_t addresses[zeptc_max_regs];
    static uint32_t values[zeptc_max_regs];
    // In: capacity of both arrays. Out: number of entries written.
    uint32_t count = zeptc_max_regs;
    object.get_cleanup_list(addresses, values, &count);
    List list;
    for (uint32_t i = 0; i < count; ++i) list.push_back({addresses[i], values[i], ""});
    return list;
}

// Compares two lists entry by entry and reports each mismatching, missing or extra position on its
// own line. A single size mismatch therefore still shows which entries differ.
void expect_lists(const List& actual, const List& expected) {
    EXPECT_EQ(actual.size(), expected.size());
    // Walks to the longer of the two lists so that surplus entries on either side are named
    // instead of silently ignored.
    for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        if (i >= actual.size()) {
            ADD_FAILURE() << "missing entry " << i << ": " << expected[i];
        } else if (i >= expected.size()) {
            ADD_FAILURE() << "extra entry " << i << ": " << actual[i];
        } else if (!(actual[i] == expected[i])) {
            ADD_FAILURE() << "entry " << i << ": " << actual[i] << ", expected " << expected[i];
        }
    }
}

// Expected leading block of every HOT-derived list: one write to the CBS_OEC address per word of
// the enable pattern, in pattern order. The tests below index into lists assuming four such words:
// CBS_OCNTRL sits at index 4 and CBS_TRMC at index 5.
List cbs_oec() {
    List l;
    for (uint32_t k = 0; k < cbs_oec_enable_pattern_length; ++k) {
        l.push_back({0xF0000478, cbs_oec_enable_pattern[k], "CBS_OEC"});
    }
    return l;
}

// Joins the parts in the order given, so expected lists can be built from the shared CBS_OEC
// prefix plus a version-specific tail.
List concat(std::initializer_list<List> parts) {
    List all;
    for (const List& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The list of a fresh object (registers at their defaults) for the variant HOT.
List fresh_hot_list(uint32_t version) {
    // Version 0x320 places the module and TRAM at different addresses. Its list has no MUX_TC_RC
    // or TCXWDBND entries and carries a different MUX default. FIFOCTL appears twice: first
    // 0x8000, and last 0x4400 as the final entry of the list.
    if (version == 0x320) {
        return concat({cbs_oec(),
                       {{0xF000047C, 0x300, "CBS_OCNTRL"},
                        {0xF000043C, 0x100000, "CBS_TRMC"},
                        {0xF9100000, 0, "MINIZEPT_CLC"},
                        {0xB0100000, 0xFFFFFFFF, "TRAM @FIFOBOT"},
                        {0xB0100004, 0xFFFFFFFF, "TRAM @FIFOBOT+4"},
                        {0xB0100008, 0xFFFFFFFF, "TRAM @FIFOBOT+8"},
                        {0xB010000C, 0xFFFFFFFF, "TRAM @FIFOBOT+12"},
                        {0xB0100010, 0xFFFFFFFF, "TRAM @FIFOBOT+16"},
                        {0xB0101FE0, 0xFFFFFFFF, "TRAM @FIFOTOP-31"},
                        {0xF9100010, 0x8000, "MINIZEPT_CT"},
                        {0xF9100210, 0x8000, "MINIZEPT_FIFOCTL"},
                        {0xF9100004, 0x12000000, "MINIZEPT_OCS"},
                        {0xF9100014, 0x08080000, "MINIZEPT_MUX"},
                        {0xF910020C, 0x1FFF, "MINIZEPT_FIFOTOP"},
                        {0xF9100210, 0x4400, "MINIZEPT_FIFOCTL"}}});
    }
    // Any other version uses the second address map, which adds the two TCXWDBND writes and
    // MUX_TC_RC before MUX.
    return concat({cbs_oec(),
                   {{0xF000047C, 0x300, "CBS_OCNTRL"},
                    {0xF000043C, 0x100000, "CBS_TRMC"},
                    {0xFB718000, 0, "MINIZEPT_CLC"},
                    {0xB8000000, 0xFFFFFFFF, "TRAM @FIFOBOT"},
                    {0xB8000004, 0xFFFFFFFF, "TRAM @FIFOBOT+4"},
                    {0xB8000008, 0xFFFFFFFF, "TRAM @FIFOBOT+8"},
                    {0xB800000C, 0xFFFFFFFF, "TRAM @FIFOBOT+12"},
                    {0xB8000010, 0xFFFFFFFF, "TRAM @FIFOBOT+16"},
                    {0xB8001FE0, 0xFFFFFFFF, "TRAM @FIFOTOP-31"},
                    {0xFB718010, 0x8000, "MINIZEPT_CT"},
                    {0xFB718210, 0x8000, "MINIZEPT_FIFOCTL"},
                    {0xFB71A480, 0, "MINIZEPT_TCXWDBND0"},
                    {0xFB71A4A0, 0, "MINIZEPT_TCXWDBND1"},
                    {0xFB718004, 0x12000000, "MINIZEPT_OCS"},
                    {0xFB718020, 0x08008000, "MINIZEPT_MUX_TC_RC"},
                    {0xFB718014, 0x80, "MINIZEPT_MUX"},
                    {0xFB71820C, 0x1FFF, "MINIZEPT_FIFOTOP"},
                    {0xFB718210, 0x4400, "MINIZEPT_FIFOCTL"}}});
}

// Builds the expected list of a fresh object for one variant from the HOT list. The variants not
// named in the switch, including 0 and out-of-range numbers, expect exactly the HOT list.
List fresh_list(uint32_t version, uint32_t variant) {
    List hot = fresh_hot_list(version);
    switch (variant) {
        case ZEPTL_CRSV_HAR: {
            // The halt entries follow CBS_TRMC; the trace-lock release ends the list.
            const List halt = {{0xF0000490, 0x30, "CBS_TLC"},
                               {0xF0000494, 1, "CBS_TL1ST"},
                               {0xF881F000, 0, "CPU0_TR0EVT"},
                               {0xF881FD00, 4, "CPU0_DBGSR"}};
            // Index 6 is just past CBS_TRMC: four CBS_OEC words, then CBS_OCNTRL at 4 and CBS_TRMC
            // at 5. So the four halt writes precede MINIZEPT_CLC.
            hot.insert(hot.begin() + 6, halt.begin(), halt.end());
            // The HAR list keeps the FIFOCTL 0x4400 write and adds this CBS_TLC write after it,
            // making FIFOCTL the second-to-last entry.
            hot.push_back({0xF0000490, 0, "CBS_TLC"});
            return hot;
        }
        // Dropping the last entry removes the final FIFOCTL 0x4400 write; the earlier FIFOCTL
        // 0x8000 write stays.
        case ZEPTL_CRSV_NO_START: hot.pop_back(); return hot;
        // NO_FRILLS drops the debug-system setup, the clock, the TRAM fill words and both FIFOCTL
        // writes. For a fresh object only OCS, the multiplexer register(s) and FIFOTOP remain.
        case ZEPTL_CRSV_NO_FRILLS:
            if (version == 0x320) {
                return {{0xF9100004, 0x12000000, "MINIZEPT_OCS"},
                        {0xF9100014, 0x08080000, "MINIZEPT_MUX"},
                        {0xF910020C, 0x1FFF, "MINIZEPT_FIFOTOP"}};
            }
            return {{0xFB718004, 0x12000000, "MINIZEPT_OCS"},
                    {0xFB718020, 0x08008000, "MINIZEPT_MUX_TC_RC"},
                    {0xFB718014, 0x80, "MINIZEPT_MUX"},
                    {0xFB71820C, 0x1FFF, "MINIZEPT_FIFOTOP"}};
        // DAPEK2G, CLEANUP, 0 and 77 all expect the HOT list, as the variant test below checks.
        default: return hot;
    }
}

// Each test gets a fresh mini-module object for the device in the parameter, so register changes
// never leak between tests.
class MzLists : public ::testing::TestWithParam<Device> {
protected:
    void SetUp() override { object_ = make(GetParam().id); }
    std::unique_ptr<CZeptConfigRegsMz> object_;
};

// Checks every variant against the expectation built by fresh_list for the parameter's version.
// SCOPED_TRACE tags each failure with the variant number.
TEST_P(MzLists, FreshObjectListOfEveryVariant) {
    const uint32_t variants[] = {ZEPTL_CRSV_HOT,
                                 ZEPTL_CRSV_HAR,
                                 ZEPTL_CRSV_NO_START,
                                 ZEPTL_CRSV_NO_FRILLS,
                                 ZEPTL_CRSV_DAPEK2G,
                                 ZEPTL_CRSV_CLEANUP,
                                 0,
                                 77};
    for (uint32_t variant : variants) {
        SCOPED_TRACE(variant);
        expect_lists(config_list(*object_, variant), fresh_list(GetParam().version, variant));
    }
}

// After program trace, CPU0 and tick time are set up, the NO_FRILLS list must hold the fixed head
// followed by the changed registers. In each branch the entries after FIFOTOP rise in address.
TEST_P(MzLists, ChangedRegistersFollowInAscendingOrder) {
    ASSERT_TRUE(object_->setup_opoint(ZCTRL_OPOINT_CPU0));
    const zeptcl_ptu_ctrl_st flow = ptu_record(ZCTRL_POBPTM_FLOW);
    object_->set_cpu_block_ptu_ctrl(0, &flow);
    object_->set_mcx_time(ZCTRL_TIME_TICKS);
    List expected;
    // On 0x320 the MUX value differs from its fresh default (0x08080000 becomes 0x08090000), and
    // the trace settings land in MCXACT30 and MCXACT32.
    if (GetParam().version == 0x320) {
        expected = {{0xF9100004, 0x12000000, "MINIZEPT_OCS"},
                    {0xF9100014, 0x08090000, "MINIZEPT_MUX"},
                    {0xF910020C, 0x1FFF, "MINIZEPT_FIFOTOP"},
                    {0xF9100808, 0xFFFF7FFF, "MINIZEPT_MCXEVT2"},
                    {0xF91008D4, 0xE00000, "MINIZEPT_MCXACT21"},
                    {0xF91008F8, 0xC2000000, "MINIZEPT_MCXACT30"},
                    {0xF9100900, 0xC9C8, "MINIZEPT_MCXACT32"}};
    } else {
        // On the other versions MUX goes from 0x80 to 0x81, and the same settings land in MCXACT31
        // and MCXACT33. The head keeps MUX_TC_RC (0x020) before MUX (0x014), so the head itself is
        // not in address order.
        expected = {{0xFB718004, 0x12000000, "MINIZEPT_OCS"},
                    {0xFB718020, 0x08008000, "MINIZEPT_MUX_TC_RC"},
                    {0xFB718014, 0x81, "MINIZEPT_MUX"},
                    {0xFB71820C, 0x1FFF, "MINIZEPT_FIFOTOP"},
                    {0xFB718808, 0xFFFF7FFF, "MINIZEPT_MCXEVT2"},
                    {0xFB7188D4, 0xE00000, "MINIZEPT_MCXACT21"},
                    {0xFB7188FC, 0xC2000000, "MINIZEPT_MCXACT31"},
                    {0xFB718904, 0xC9C8, "MINIZEPT_MCXACT33"}};
    }
    expect_lists(config_list(*object_, ZEPTL_CRSV_NO_FRILLS), expected);
}

// Writes a marker value into twelve status, counter, ID and control registers and five ordinary
// ones. Only the ordinary five may show up with the marker, in both the configuration list and the
// clean-up list.
TEST_P(MzLists, StatusCounterAndIdRegistersAreNeverListed) {
    const uint32_t base = GetParam().base;
    const char* never[] = {"MINIZEPT_CLC",       "MINIZEPT_OCS",       "MINIZEPT_ID",
                           "MINIZEPT_CT",        "MINIZEPT_FIFONOW",   "MINIZEPT_FIFOCTL",
                           "MINIZEPT_TSUREFCNT", "MINIZEPT_TSUEMUCNT", "MINIZEPT_MCXCNT0",
                           "MINIZEPT_MCXCNT7",   "MINIZEPT_TCXDCSTS",  "MINIZEPT_TCXCIP"};
    // `set` writes by register name relative to the device base, so the same names work for both
    // address maps.
    for (const char* name : never) set(*object_, base, name, 0x5A5A5A5A);
    const char* listed[] = {"MINIZEPT_FIFOWARN0", "MINIZEPT_FIFOOVRCNT", "MINIZEPT_TSUPRSCL",
                            "MINIZEPT_MCXLMT0", "MINIZEPT_TCXIPRNG1"};
    for (const char* name : listed) set(*object_, base, name, 0x5A5A5A5A);

    // NO_FRILLS is used because it lists changed registers without the fixed setup writes.
    const List list = config_list(*object_, ZEPTL_CRSV_NO_FRILLS);
    for (const char* name : never) {
        for (const Entry& e : list) {
            EXPECT_FALSE(e.name == name && e.value == 0x5A5A5A5A) << name;
        }
    }
    for (const char* name : listed) {
        bool found = false;
        for (const Entry& e : list) found = found || (e.name == name && e.value == 0x5A5A5A5A);
        EXPECT_TRUE(found) << name;
    }
    const List cleanup = cleanup_list(*object_);
    // Expected clean-up size: one leading OCS restore that is always present (see the next test),
    // plus one restore for each of the five listed registers.
    EXPECT_EQ(cleanup.size(), 1u + std::size(listed));
    for (const char* name : never) {
        // Starts at 1 because entry 0 is the OCS restore at base + 4. OCS is in the never-listed
        // set, so checking entry 0 would fail against that fixed entry.
        for (size_t i = 1; i < cleanup.size(); ++i) {
            EXPECT_NE(cleanup[i].address, base + offset_of(name)) << name;
        }
    }
}

// A fresh object's clean-up list is just the OCS restore. Each later change adds a restore entry,
// and the expected entries come back in rising offset order, from 0x004 up to 0x2414.
TEST_P(MzLists, CleanUpListRestoresTheDefaults) {
    const uint32_t base = GetParam().base;
    EXPECT_EQ(cleanup_list(*object_), (List{{base + 4, 0x10000000, ""}}));

    // A 2 KB stop-when-full buffer changes FIFOTOP, which is why the expected list restores offset
    // 0x20C to 0x1FFF.
    const zctrl_recbuf_ctrl_st small{0, 2, 0, ZCTRL_RECBUF_STOP_FULL, 100, 3};
    object_->set_recbuf(&small);
    set(*object_, base, "MINIZEPT_MCXCCL2", 0x1110);  // its limit follows at its default
    set(*object_, base, "MINIZEPT_MCXLMT5", 9);       // a limit alone
    set(*object_, base, "MINIZEPT_MCXCCL7", 1);       // both changed: each once
    set(*object_, base, "MINIZEPT_MCXLMT7", 2);
    set(*object_, base, "MINIZEPT_TCXEARNG1", 0);
    // Nine entries for five register writes plus the buffer change. The comments on the `set`
    // calls say when a counter's limit is restored along with it and when a pair is restored once
    // each.
    expect_lists(cleanup_list(*object_), {{base + 0x004, 0x10000000, ""},
                                          {base + 0x20C, 0x1FFF, ""},
                                          {base + 0x8D8, 0, ""},
                                          {base + 0xA20, 0, ""},
                                          {base + 0xA24, 0, ""},
                                          {base + 0xA54, 0, ""},
                                          {base + 0xA70, 0, ""},
                                          {base + 0xA74, 0, ""},
                                          {base + 0x2414, 0xFFFFFFFF, ""}});
}

// The count passed in is a hard cap for both list calls: the object writes at most that many
// entries and reports how many it wrote.
TEST_P(MzLists, CallersCapacityIsHonoured) {
    uint32_t addresses[8];
    uint32_t values[8];
    const char* names[8];
    // Filling with 0xEE gives every untouched slot the value 0xEEEEEEEE, so any write past the cap
    // shows up.
    std::memset(addresses, 0xEE, sizeof addresses);
    uint16_t count = 5;
    object_->get_config_list(addresses, values, names, &count, ZEPTL_CRSV_HOT);
    EXPECT_EQ(count, 5);
    // With a cap of 5 the last slot written is index 4, which holds the CBS_OCNTRL address that
    // follows the four CBS_OEC words.
    EXPECT_EQ(addresses[4], 0xF000047Cu);
    EXPECT_EQ(addresses[5], 0xEEEEEEEEu) << "nothing written past the capacity";
    count = 0;
    // A cap of zero must yield zero entries and no writes.
    object_->get_config_list(addresses, values, names, &count, ZEPTL_CRSV_HOT);
    EXPECT_EQ(count, 0);

    // A changed MCXEVT4 gives the clean-up list at least two entries (OCS plus its restore), so a
    // cap of 1 must truncate the list and leave slot 1 untouched.
    uint32_t clean_count = 1;
    std::memset(addresses, 0xEE, sizeof addresses);
    set(*object_, GetParam().base, "MINIZEPT_MCXEVT4", 1);
    object_->get_cleanup_list(addresses, values, &clean_count);
    EXPECT_EQ(clean_count, 1u);
    EXPECT_EQ(addresses[1], 0xEEEEEEEEu);
}

// A writable object lists its buffer as the buffer settings normalise it, and the list leaves the
// object as it was: a second list is the same.
TEST_P(MzLists, ListNormalisesTheBufferOfAWritableObjectAndChangesNothing) {
    // FIFOBOT is moved to 0x400 directly, and the registers are then checked again after listing
    // to prove the list call does not write the normalised values back.
    const uint32_t base = GetParam().base;
    set(*object_, base, "MINIZEPT_FIFOBOT", 0x400);
    const uint32_t top = reg(*object_, "MINIZEPT_FIFOTOP");
    const List list = config_list(*object_, ZEPTL_CRSV_HOT);
    EXPECT_EQ(reg(*object_, "MINIZEPT_FIFOBOT"), 0x400u);
    EXPECT_EQ(reg(*object_, "MINIZEPT_FIFOTOP"), top);
    // The list shows the buffer normalised: the first fill word at the TRAM base itself, not at
    // tram + 0x400.
    EXPECT_EQ(list[7], (Entry{GetParam().tram, 0xFFFFFFFF, "TRAM @FIFOBOT"}));
    // The normalised top is 0x1BFF, so the last fill word is at 0x1BFF - 31 = 0x1BE0 above the
    // TRAM base.
    EXPECT_EQ(list[12], (Entry{GetParam().tram + 0x1BE0, 0xFFFFFFFF, "TRAM @FIFOTOP-31"}));
    bool normalised = false;
    for (const Entry& e : list)
        normalised = normalised || (e.name == "MINIZEPT_FIFOTOP" && e.value == 0x1BFF);
    EXPECT_TRUE(normalised);
    // A second call must give the identical list, which holds only because the first call left the
    // registers unchanged.
    EXPECT_EQ(config_list(*object_, ZEPTL_CRSV_HOT), list);
}

// A read-only object lists its buffer registers as they stand, without normalising: the first fill
// word sits at tram + 0x400 and the last at 0x1FFF - 31 = 0x1FE0.
TEST_P(MzLists, ReadOnlyObjectListsItsOwnBuffer) {
    const uint32_t base = GetParam().base;
    set(*object_, base, "MINIZEPT_FIFOBOT", 0x400);
    object_->set_read_only();
    const List list = config_list(*object_, ZEPTL_CRSV_HOT);
    EXPECT_EQ(reg(*object_, "MINIZEPT_FIFOBOT"), 0x400u);
    // Index 7 is the first TRAM fill word: CBS_OEC ×4, CBS_OCNTRL, CBS_TRMC, then MINIZEPT_CLC at
    // 6.
    EXPECT_EQ(list[7], (Entry{GetParam().tram + 0x400, 0xFFFFFFFF, "TRAM @FIFOBOT"}));
    EXPECT_EQ(list[12], (Entry{GetParam().tram + 0x1FE0, 0xFFFFFFFF, "TRAM @FIFOTOP-31"}));
    bool bot_listed = false;
    for (const Entry& e : list)
        bot_listed = bot_listed || (e.name == "MINIZEPT_FIFOBOT" && e.value == 0x400);
    EXPECT_TRUE(bot_listed);
}

// Six fill words are written only when all of them fit between TRAM + bot and TRAM + top.
// Otherwise none are. For example, with bot 0 and top 0x1F the words sit at 0, 4, 8, 12, 16 and
// 0x1F - 31 = 0, and the highest ends at 19 ≤ 31. With top 0x10, the word at 16 would end at 19 >
// 16, so there is no fill.
TEST_P(MzLists, FillWordsOnlyInsideTheTram) {
    // Buffer registers that a loaded record set and a read-only object keeps: fill words outside
    // the TRAM would overwrite unrelated target memory.
    struct Case {
        // FIFOBOT value written before the object is made read-only.
        uint32_t bot;
        // FIFOTOP value. 0x1FFF is the highest value in these cases that still fills; 0x2000 does
        // not.
        uint32_t top;
        // Whether the six fill words are expected.
        bool fill;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0x1FFF, true},       {0x1000, 0x1FFF, true}, {0, 0x1F, true},
        {0x10000000, 0x1FFF, false}, {0, 0x3FFFFF, false},  {0, 0x2000, false},
        {0, 0x10, false},        {0x1FF0, 0x1FFF, false}, {0xFFFFFFF0, 0xFFFFFFFF, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.bot) + ".." + hex(c.top));
        // A new object per case, because set_read_only cannot be undone on a shared one.
        auto object = make(GetParam().id);
        set(*object, GetParam().base, "MINIZEPT_FIFOBOT", c.bot);
        set(*object, GetParam().base, "MINIZEPT_FIFOTOP", c.top);
        object->set_read_only();
        size_t fill = 0;
        for (const Entry& e : config_list(*object, ZEPTL_CRSV_HOT)) {
            // rfind at position 0 is a prefix test: only entries named "TRAM @…" count as fill
            // words.
            if (e.name.rfind("TRAM @", 0) == 0) {
                ++fill;
                // Each fill word's four bytes must lie inside [tram + bot, tram + top]. The upper
                // check uses address + 3 for the last byte of the word.
                EXPECT_GE(e.address, GetParam().tram + c.bot);
                EXPECT_LE(e.address + 3, GetParam().tram + c.top);
            }
        }
        // Catches both a partial fill and a fill where none is allowed.
        EXPECT_EQ(fill, c.fill ? 6u : 0u);
    }
}

// A stop-when-full buffer combined with trace-record triggers on program trace and suspend.
// Producing the NO_FRILLS list must emit the trigger action in MCXACT22 and leave all three
// settings readable as they were set.
TEST_P(MzLists, ExportKeepsTheTriggersOfAStopWhenFullBuffer) {
    ASSERT_TRUE(object_->setup_opoint(ZCTRL_OPOINT_CPU0));
    const zctrl_recbuf_ctrl_st stop{0, 8, 0, ZCTRL_RECBUF_STOP_FULL, 100, 3};
    object_->set_recbuf(&stop);
    zeptcl_ptu_ctrl_st ptu = ptu_record(ZCTRL_POBPTM_FLOW);
    ptu.tgact = ZCTRL_TGACT_TRACE_REC;
    object_->set_cpu_block_ptu_ctrl(0, &ptu);
    object_->set_krab_suspend_trigger(ZCTRL_TGACT_TRACE_REC);

    // The list is built first so the getters below observe the object after listing.
    const List list = config_list(*object_, ZEPTL_CRSV_NO_FRILLS);
    bool found = false;
    for (const Entry& e : list)
        found = found || (e.name == "MINIZEPT_MCXACT22" && e.value == 0xE04F00CB);
    EXPECT_TRUE(found);
    zeptcl_ptu_ctrl_st out;
    object_->get_cpu_block_ptu_ctrl(0, &out);
    EXPECT_EQ(out.tgact, static_cast<uint32_t>(ZCTRL_TGACT_TRACE_REC));
    uint32_t suspend = 0;
    object_->get_krab_suspend_trigger(&suspend);
    EXPECT_EQ(suspend, static_cast<uint32_t>(ZCTRL_TGACT_TRACE_REC));
    zctrl_recbuf_ctrl_st r;
    object_->get_recbuf(&r);
    // The buffer mode must still read back as stop-when-full, not as something the list derived
    // for the export.
    EXPECT_EQ(r.zctrl_recbuf, static_cast<uint32_t>(ZCTRL_RECBUF_STOP_FULL));
}

// A FIFO buffer mode is set, but after listing, CBS_TRMC still carries the fresh default 0x100000
// that every HOT list has at index 5.
TEST_P(MzLists, FifoModesNeverSuspendTheDevice) {
    // The module has no FIFO modes: after the list re-reads the buffer the debug system is set
    // up for a plain recording.
    const zctrl_recbuf_ctrl_st fifo{0, 8, 0, ZCTRL_RECBUF_FIFO_IFSD, 100, 3};
    object_->set_recbuf(&fifo);
    const List list = config_list(*object_, ZEPTL_CRSV_HOT);
    EXPECT_EQ(list[5], (Entry{0xF000043C, 0x100000, "CBS_TRMC"}));
}

// Runs every MzLists test once per entry of both_versions, naming each instance by the device
// label.
INSTANTIATE_TEST_SUITE_P(BothVersions, MzLists, ::testing::ValuesIn(both_versions),
                         [](const auto& info) { return std::string(info.param.label); });

// ----- trigger-source registers ------------------------------------------------------------------

class MzListsTriggerBus : public ::testing::Test {
protected:
    // Shared set-up for the trigger-bus tests: a gen-2 object observing the trigger bus, with lane
    // sources DMA and SMU.
    void SetUp() override {
        // Installed before the object is made and before any list call, so the source registers
        // can be resolved.
        install_trigger_source_table();
        object_ = make(qv2ex_id);
        ASSERT_TRUE(object_->setup_opoint(ZCTRL_OPOINT_OTGB));
        const zctrl_otgb_ctrl_st two = lanes(ZCTRL_OTGB_SRC_DMA, ZCTRL_OTGB_TS16_DMA_PF,
                                             ZCTRL_OTGB_SRC_SMU, ZCTRL_OTGB_TS16_SMU_SMU);
        object_->set_otgb_ctrl(&two);
    }
    std::unique_ptr<CZeptConfigRegsMz> object_;
};

// With two sources on the bus, the NO_FRILLS list ends with MCXEVT2, then the INT_OMISP and
// INT_OMISN masks, then one control register per source in lane order (DMA, then SMU). MUX reads
// 0x8D instead of its fresh 0x80.
TEST_F(MzListsTriggerBus, SourcesFollowTheModuleRegisters) {
    expect_lists(config_list(*object_, ZEPTL_CRSV_NO_FRILLS),
                 {{0xFB718004, 0x12000000, "MINIZEPT_OCS"},
                  {0xFB718020, 0x08008000, "MINIZEPT_MUX_TC_RC"},
                  {0xFB718014, 0x8D, "MINIZEPT_MUX"},
                  {0xFB71820C, 0x1FFF, "MINIZEPT_FIFOTOP"},
                  {0xFB718808, 0xFFFF7FFF, "MINIZEPT_MCXEVT2"},
                  {int_omisp, 0xFFFFFFFF, "INT_OMISP"},
                  {int_omisn, 0xFFFFFFFF, "INT_OMISN"},
                  {dma_otss, 0x1, "DMA_OTSS"},
                  {smu_ocs, 0xD, "SMU_OCS"}});
}

// In the HAR variant each source block's CLC write directly precedes that block's register writes,
// and all of them come before the FIFOCTL start and the final CBS_TLC release.
TEST_F(MzListsTriggerBus, HaltAfterResetClocksEachBlockBeforeTheStart) {
    const List list = config_list(*object_, ZEPTL_CRSV_HAR);
    // Only the last nine entries are checked, because the head is the same as in the core HAR
    // list.
    const List tail(list.end() - 9, list.end());
    expect_lists(tail, {{0xF0002000, 0, "INT_CLC"},
                        {int_omisp, 0xFFFFFFFF, "INT_OMISP"},
                        {int_omisn, 0xFFFFFFFF, "INT_OMISN"},
                        {0xF0001000, 0, "DMA_CLC"},
                        {dma_otss, 0x1, "DMA_OTSS"},
                        {0xF0003000, 0, "SMU_CLC"},
                        {smu_ocs, 0xD, "SMU_OCS"},
                        {0xFB718210, 0x4400, "MINIZEPT_FIFOCTL"},
                        {0xF0000490, 0, "CBS_TLC"}});
}

// Clean-up restores OCS, clears MCXEVT2 and both INT masks, clears DMA_OTSS, and sets SMU_OCS to 8
// rather than 0.
TEST_F(MzListsTriggerBus, CleanUpListClearsTheSources) {
    expect_lists(cleanup_list(*object_), {{0xFB718004, 0x10000000, ""},
                                          {0xFB718808, 0, ""},
                                          {int_omisp, 0, ""},
                                          {int_omisn, 0, ""},
                                          {dma_otss, 0, ""},
                                          {smu_ocs, 8, ""}});
}

// Moving the observation point to CPU3 must drop every source write from the HAR list and the
// source restores from the clean-up list, even though the lane settings stay stored.
TEST_F(MzListsTriggerBus, SourcesAreLeftOutWhileTheBusIsNotObserved) {
    ASSERT_TRUE(object_->setup_opoint(ZCTRL_OPOINT_CPU3));
    for (const Entry& e : config_list(*object_, ZEPTL_CRSV_HAR)) {
        // The half-open range [0xF0001000, 0xF0004000) covers the DMA, INT and SMU CLC addresses
        // used above.
        EXPECT_FALSE(e.address >= 0xF0001000u && e.address < 0xF0004000u) << e;
        EXPECT_EQ(e.name.find("INT_"), std::string::npos) << e;
        EXPECT_EQ(e.name.find("DMA_"), std::string::npos) << e;
        EXPECT_EQ(e.name.find("SMU_"), std::string::npos) << e;
    }
    for (const Entry& e : cleanup_list(*object_)) {
        EXPECT_NE(e.address, dma_otss);
        EXPECT_NE(e.address, smu_ocs);
    }
}

// ----- round trips -------------------------------------------------------------------------------

// Every setting the operations report, for comparing two objects.
struct Settings {
    // Zero-initialised so a getter that writes nothing still compares equal on both sides.
    uint32_t opoint = 0;
    zeptcl_ptu_ctrl_st ptu;
    uint32_t dcu = 0;
    zeptcl_dtu_ctrl_st dtu;
    uint32_t time = 0;
    uint32_t suspend = 0;
    uint32_t reset = 0;
    zctrl_recbuf_ctrl_st recbuf;
    zctrl_otgb_ctrl_st lanes;
    // cft[0] holds get_cpu_block_cft's return value, cft[1] its first out parameter, and
    // cft_fields the two 16-bit out parameters.
    uint8_t cft[3] = {};
    uint16_t cft_fields[2] = {};
    uint8_t param = 0;
    // Trigger descriptions joined into one string so a difference in any of them fails a single
    // comparison.
    std::string descriptors;
};

// Renders one trigger description as "opoint/rec_trigger/name/text;". A null record becomes
// "null;" and null strings become "-", so absent data still compares.
std::string describe(const TriggerInfo* info) {
    if (info == nullptr) return "null;";
    return std::to_string(info->opoint) + "/" + std::to_string(info->rec_trigger) + "/" +
           (info->name != nullptr ? info->name : "-") + "/" +
           (info->text != nullptr ? info->text : "-") + ";";
}

// Reads every setting the operations expose for CPU block 0 and the trigger bus, so two objects
// can be compared without looking at raw registers.
Settings settings_of(CZeptConfigRegs& object) {
    Settings s;
    // The structs are zeroed because they are later compared with memcmp, which also compares
    // padding bytes and any members a getter does not write.
    std::memset(&s.ptu, 0, sizeof s.ptu);
    std::memset(&s.dtu, 0, sizeof s.dtu);
    std::memset(&s.recbuf, 0, sizeof s.recbuf);
    std::memset(&s.lanes, 0, sizeof s.lanes);
    object.get_cpu_block_opoint(0, &s.opoint);
    object.get_cpu_block_ptu_ctrl(0, &s.ptu);
    s.dcu = object.get_cpu_block_dcu(0);
    object.get_cpu_block_dtu_ctrl(0, &s.dtu);
    s.time = object.get_mcx_time();
    object.get_krab_suspend_trigger(&s.suspend);
    object.get_reset_trigger(&s.reset);
    object.get_recbuf(&s.recbuf);
    object.get_otgb_ctrl(&s.lanes);
    s.cft[0] = object.get_cpu_block_cft(0, &s.cft[1], &s.cft_fields[0], &s.cft_fields[1]);
    // The parameter is read for the opoint the object reports, so a changed opoint also changes
    // which parameter is compared.
    s.param = object.get_opoint_param(s.opoint);
    // Looks up trigger descriptions 4, 6 and 7 with first argument 16.
    for (uint32_t n : {4u, 6u, 7u}) s.descriptors += describe(object.get_trigger_info(16, n));
    return s;
}

// Whole-struct memcmp catches any difference. The field checks after each memcmp name the key
// fields in the failure output.
void expect_same_settings(const Settings& a, const Settings& b) {
    EXPECT_EQ(a.opoint, b.opoint);
    EXPECT_EQ(std::memcmp(&a.ptu, &b.ptu, sizeof a.ptu), 0) << "program trace";
    EXPECT_EQ(a.ptu.pobptm, b.ptu.pobptm);
    EXPECT_EQ(a.ptu.tgact, b.ptu.tgact);
    EXPECT_EQ(a.dcu, b.dcu);
    EXPECT_EQ(std::memcmp(&a.dtu, &b.dtu, sizeof a.dtu), 0) << "data trace";
    EXPECT_EQ(a.dtu.tq.obdtm, b.dtu.tq.obdtm);
    EXPECT_EQ(a.dtu.tq.rqdop, b.dtu.tq.rqdop);
    EXPECT_EQ(a.dtu.trig.tgact, b.dtu.trig.tgact);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.suspend, b.suspend);
    EXPECT_EQ(a.reset, b.reset);
    EXPECT_EQ(std::memcmp(&a.recbuf, &b.recbuf, sizeof a.recbuf), 0) << "recording buffer";
    EXPECT_EQ(std::memcmp(&a.lanes, &b.lanes, sizeof a.lanes), 0) << "trigger bus";
    EXPECT_EQ(a.lanes.otgb16[0].src, b.lanes.otgb16[0].src);
    EXPECT_EQ(a.cft[0], b.cft[0]);
    EXPECT_EQ(a.cft[1], b.cft[1]);
    EXPECT_EQ(a.cft_fields[0], b.cft_fields[0]);
    EXPECT_EQ(a.cft_fields[1], b.cft_fields[1]);
    EXPECT_EQ(a.param, b.param);
    EXPECT_EQ(a.descriptors, b.descriptors);
}

// Snapshot of every module register in index order via mz_reg_offset. A failed read is reported
// and records 0 for that register.
std::vector<uint32_t> image_of(CZeptConfigRegs& object) {
    std::vector<uint32_t> image;
    for (uint16_t n = 0; n < mz_num_regs; ++n) {
        uint32_t v = 0;
        EXPECT_TRUE(object.get_reg(mz_reg_offset(n), &v));
        image.push_back(v);
    }
    return image;
}

// A configuration that uses every part of the module.
void configure_core(CZeptConfigRegs& object, const Device& d) {
    // The opoint must be set first; the later block settings apply to it, and the test stops here
    // if it is refused.
    ASSERT_TRUE(object.setup_opoint(ZCTRL_OPOINT_CPU1));
    zeptcl_ptu_ctrl_st ptu = ptu_record(ZCTRL_POBPTM_INSTR);
    ptu.ar_ip[0] = range(ZCTRL_RANGE_IN, 0x80000000, 0x800FFFFF);
    ptu.tgact = ZCTRL_TGACT_WP_WITH_TS;
    ptu.ar_ip_tg = range(ZCTRL_RANGE_OO, 0x80001000, 0x80001FFF);
    object.set_cpu_block_ptu_ctrl(0, &ptu);
    object.set_cpu_block_dcu(0, ZCTRL_DIENC_ENABLED);
    zeptcl_dtu_ctrl_st dtu = dtu_record();
    dtu.tq.obdtm = ZCTRL_OBDTM_AD_W;
    dtu.tq.rqdop = ZCTRL_RQDOP_PQ_OR_IN;
    dtu.tq.statecdtn = ZCTRL_STATECDTN_IN;
    dtu.tq.ar_data[0] = range(ZCTRL_RANGE_IN, 0x70000000, 0x7000FFFF);
    dtu.trig.tgact = ZCTRL_TGACT_TRACE_REC;
    dtu.trig.acctp = ZCTRL_ACCTP_WRITE;
    dtu.trig.ar = range(ZCTRL_RANGE_IN, 0x70000010, 0x70000013);
    dtu.trig.dr.ctrl = ZCTRL_RANGE_IN;
    dtu.trig.dr.decimal = 1;
    dtu.trig.dr.mask = 0xFF;
    dtu.trig.dr.start = 5;
    dtu.trig.dr.end = 9;
    object.set_cpu_block_dtu_ctrl(0, &dtu);
    object.set_mcx_time(ZCTRL_TIME_R_AND_TICKS);
    object.set_krab_suspend_trigger(ZCTRL_TGACT_WATCHPOINT);
    // 4 KB circular buffer with position 60.
    const zctrl_recbuf_ctrl_st buffer{0, 4, 0, ZCTRL_RECBUF_CIRCULAR, 60, 3};
    object.set_recbuf(&buffer);
    set(object, d.base, "MINIZEPT_MCXCCL2", 0x1110);
    set(object, d.base, "MINIZEPT_MCXLMT2", 40);
    set(object, d.base, "MINIZEPT_FIFOWARN0", 0x800);
    set(object, d.base, "MINIZEPT_TCXCFT", 0x00050006);
}

// Trigger-bus configuration: SMU and VADC on the two lanes, a watchpoint over the full address
// range with an outside-range data match, and a 2 KB stop-when-full buffer.
void configure_trigger_bus(CZeptConfigRegs& object) {
    ASSERT_TRUE(object.setup_opoint(ZCTRL_OPOINT_OTGB));
    const zctrl_otgb_ctrl_st two = lanes(ZCTRL_OTGB_SRC_SMU, ZCTRL_OTGB_TS16_SMU_SMU,
                                         ZCTRL_OTGB_SRC_VADC, ZCTRL_OTGB_TS16_VADC_SSIGC);
    object.set_otgb_ctrl(&two);
    zeptcl_dtu_ctrl_st dtu = dtu_record();
    dtu.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
    dtu.trig.acctp = ZCTRL_ACCTP_ALL;
    dtu.trig.ar = range(ZCTRL_RANGE_IN, 0, 0xFFFFFFFF);
    dtu.trig.dr.ctrl = ZCTRL_RANGE_OO;
    dtu.trig.dr.mask = 0xFFFF;
    dtu.trig.dr.start = 0x10;
    dtu.trig.dr.end = 0x20;
    object.set_cpu_block_dtu_ctrl(0, &dtu);
    const zctrl_recbuf_ctrl_st buffer{0, 2, 0, ZCTRL_RECBUF_STOP_FULL, 100, 3};
    object.set_recbuf(&buffer);
}

// Writes the object's configuration as .zeptc text and loads it back as a new object.
std::unique_ptr<CZeptConfigRegs> through_file(CZeptConfigRegs& object, uint32_t variant) {
    // A temporary file is removed automatically when closed.
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    // Read before writing so the loaded device can be checked against the object's own type.
    const uint32_t device_type = object.device_type();
    write_zeptc(file, object, "mini-module test", variant);
    // Rewinding is required: after writing, the position is at the end and the load would find
    // nothing.
    std::rewind(file);
    uint32_t device = 0;
    uint32_t count = 0;
    uint32_t section = 0;
    std::unique_ptr<CZeptConfigRegs> made;
    // device, count and section receive what the loader read from the file. Only device is checked
    // here.
    EXPECT_TRUE(load_zeptc(file, &device, &count, &section, 0, &made));
    std::fclose(file);
    EXPECT_EQ(device, device_type);
    // The loaded object must again be a mini-module object, not some other register class.
    EXPECT_NE(dynamic_cast<CZeptConfigRegsMz*>(made.get()), nullptr);
    return made;
}

// Round trip without a file: the object's configuration record for the variant is fed straight to
// apply_zeptc.
std::unique_ptr<CZeptConfigRegs> through_record(CZeptConfigRegs& object, uint32_t variant) {
    const zeptl_zeptc_st* record = nullptr;
    object.get_zeptconfig(variant, &record, nullptr);
    // The record must name the object's generic device id, which is what apply_zeptc builds from.
    EXPECT_EQ(record->zept_device, object.generic_device_id());
    std::unique_ptr<CZeptConfigRegs> made = apply_zeptc(*record);
    EXPECT_NE(made, nullptr);
    return made;
}

// One round-trip case: device, core or trigger-bus configuration, list variant, and whether the
// path goes through a .zeptc file or a record.
struct RoundTrip {
    const char* label;
    Device device;
    bool trigger_bus;
    uint32_t variant;
    bool file;
};

class MzRoundTrip : public ::testing::TestWithParam<RoundTrip> {
protected:
    // The trigger-source table is needed both to list and to reload the trigger-bus
    // configurations.
    void SetUp() override { install_trigger_source_table(); }
};

// One pass may change only the multiplexer fixed bits and FIFOCTL. A second pass must reproduce
// the first object's registers, list and settings exactly.
TEST_P(MzRoundTrip, SettingsSurviveAndTheImageSettlesAfterOnePass) {
    const RoundTrip& t = GetParam();
    auto source = make(t.device.id);
    if (t.trigger_bus) {
        configure_trigger_bus(*source);
    } else {
        configure_core(*source, t.device);
    }
    // Captured before any export, so each later object is compared against the original settings.
    const Settings before = settings_of(*source);
    const List source_list = config_list(*source, t.variant);

    // The loaded object must list the same entries and report the same settings as the source.
    const std::unique_ptr<CZeptConfigRegs> first_made =
        t.file ? through_file(*source, t.variant) : through_record(*source, t.variant);
    ASSERT_NE(first_made, nullptr);
    CZeptConfigRegs& first = *first_made;
    expect_same_settings(settings_of(first), before);
    expect_lists(config_list(first, t.variant), source_list);

    // The first pass ORs the lists' fixed bits into the multiplexers; nothing else of the
    // settings changes.
    const std::vector<uint32_t> source_image = image_of(*source);
    const std::vector<uint32_t> first_image = image_of(first);
    const uint16_t mux = number_of("MINIZEPT_MUX");
    const uint16_t tc_rc = number_of("MINIZEPT_MUX_TC_RC");
    // On 0x320 the fixed bits 0x08080000 land in MUX and MUX_TC_RC is untouched. On the other
    // versions MUX gains 0x80 and MUX_TC_RC gains 0x08008000: the same values the fresh lists
    // carry.
    if (t.device.version == 0x320) {
        EXPECT_EQ(first_image[mux], source_image[mux] | 0x08080000);
        EXPECT_EQ(first_image[tc_rc], source_image[tc_rc]);
    } else {
        EXPECT_EQ(first_image[mux], source_image[mux] | 0x80);
        EXPECT_EQ(first_image[tc_rc], source_image[tc_rc] | 0x08008000);
    }
    // FIFOCTL is not part of the settings: the list stops and starts the module through it.
    const uint16_t fifoctl = number_of("MINIZEPT_FIFOCTL");
    // Every register from index 7 on, except FIFOCTL, must survive unchanged.
    for (uint16_t n = 7; n < mz_num_regs; ++n) {
        if (n != fifoctl) {
            EXPECT_EQ(first_image[n], source_image[n]) << mz_reg_names[n];
        }
    }
    // NO_FRILLS has no FIFOCTL write, so the loaded object keeps the source value. Every other
    // variant ends its FIFOCTL writes with 0x4400.
    const uint32_t started = t.variant == ZEPTL_CRSV_NO_FRILLS ? source_image[fifoctl] : 0x4400;
    EXPECT_EQ(first_image[fifoctl], started);

    // From then on the round trip is idempotent, register for register.
    const List first_list = config_list(first, t.variant);
    std::vector<uint32_t> first_copy = first_image;
    const std::unique_ptr<CZeptConfigRegs> second_made =
        t.file ? through_file(first, t.variant) : through_record(first, t.variant);
    ASSERT_NE(second_made, nullptr);
    CZeptConfigRegs& second = *second_made;
    // Register-for-register equality proves the second pass adds nothing more.
    EXPECT_EQ(image_of(second), first_copy);
    expect_lists(config_list(second, t.variant), first_list);
    expect_same_settings(settings_of(second), before);
}

// Covers both versions, file and record paths, and the HOT, HAR and NO_FRILLS variants. The inline
// Device entries are {label, id, version, base, tram}; QV2xxMini uses version 0x420 and so takes
// the non-0x320 expectations.
const RoundTrip round_trips[] = {
    {"QV1Fx_file_HOT", qv1fx_device, false, ZEPTL_CRSV_HOT, true},
    {"QV1Fx_file_HAR", qv1fx_device, false, ZEPTL_CRSV_HAR, true},
    {"QV1Fx_record_NO_FRILLS", qv1fx_device, false, ZEPTL_CRSV_NO_FRILLS, false},
    {"QV2FxA_record_HOT",
     {"QV2FxA", qv2fx_a_step_id, 0x320, gen2_base, gen2_tram},
     false,
     ZEPTL_CRSV_HOT,
     false},
    {"QV2Ex_file_HOT", qv2ex_device, false, ZEPTL_CRSV_HOT, true},
    {"QV2Ex_file_NO_FRILLS", qv2ex_device, false, ZEPTL_CRSV_NO_FRILLS, true},
    {"QV2Ex_record_HAR", qv2ex_device, false, ZEPTL_CRSV_HAR, false},
    {"QV2Ex_bus_file_HOT", qv2ex_device, true, ZEPTL_CRSV_HOT, true},
    {"QV2Ex_bus_file_HAR", qv2ex_device, true, ZEPTL_CRSV_HAR, true},
    {"QV2Ex_bus_record_NO_FRILLS", qv2ex_device, true, ZEPTL_CRSV_NO_FRILLS, false},
    {"QV2xxMini_file_HOT",
     {"QV2xxMini", 0x0A20DD83, 0x420, gen2_base, gen2_tram},
     false,
     ZEPTL_CRSV_HOT,
     true},
};

// Names each instance by its label so a failing case is identifiable.
INSTANTIATE_TEST_SUITE_P(Configurations, MzRoundTrip, ::testing::ValuesIn(round_trips),
                         [](const auto& info) { return std::string(info.param.label); });

// A configuration loaded from a record or file still takes program-trace settings.
TEST(MzRoundTripEditable, LoadedCoreConfigurationStaysEditable) {
    // Installed once for the whole loop; the cases below make their objects after it.
    install_trigger_source_table();
    for (const RoundTrip& t : round_trips) {
        // Trigger-bus cases are skipped because they observe the bus rather than CPU block 0's
        // program trace.
        if (t.trigger_bus) continue;
        SCOPED_TRACE(t.label);
        auto source = make(t.device.id);
        configure_core(*source, t.device);
        const std::unique_ptr<CZeptConfigRegs> made =
            t.file ? through_file(*source, t.variant) : through_record(*source, t.variant);
        ASSERT_NE(made, nullptr);
        CZeptConfigRegs& loaded = *made;
        // A loaded configuration must be writable, so the program-trace setter below can take
        // effect.
        EXPECT_FALSE(loaded.is_read_only());
        const zeptcl_ptu_ctrl_st func = ptu_record(ZCTRL_POBPTM_FUNC);
        loaded.set_cpu_block_ptu_ctrl(0, &func);
        zeptcl_ptu_ctrl_st out;
        loaded.get_cpu_block_ptu_ctrl(0, &out);
        EXPECT_EQ(out.pobptm, static_cast<uint32_t>(ZCTRL_POBPTM_FUNC));
    }
}

// Some settings cannot be stored exactly and come back in the coarser form the module registers
// keep. The case table spells out each input and what a file round trip reads back.
TEST(MzLossyRoundTrip, CoarseSettingsReadBackAsTheModuleKeepsThem) {
    struct Case {
        const char* label;
        zctrl_recbuf_ctrl_st buffer;
        uint32_t acctp;
        uint32_t device;
        uint32_t mode;
        uint32_t position;
        uint32_t reads_acctp;
    };
    // clang-format off
    const Case cases[] = {
        // 10 % of 2 KB keeps the 1 KB minimum and reads 60; the export keeps that FIFOPRE (60 %
        // written again would be 1216, which reads 90), so the file reads 60 as the object did.
        {"2 KB 10 reads 60", {0, 2, 0, ZCTRL_RECBUF_CIRCULAR, 10, 3}, ZCTRL_ACCTP_WRITE, qv2ex_id,
         ZCTRL_RECBUF_CIRCULAR, 60, ZCTRL_ACCTP_WRITE},
        {"2 KB 90 stays", {0, 2, 0, ZCTRL_RECBUF_CIRCULAR, 90, 3}, ZCTRL_ACCTP_READ, qv2ex_id,
         ZCTRL_RECBUF_CIRCULAR, 90, ZCTRL_ACCTP_READ},
        {"4 KB 10 reads 30", {0, 4, 0, ZCTRL_RECBUF_CIRCULAR, 10, 3}, ZCTRL_ACCTP_WRITE, qv1fx_id,
         ZCTRL_RECBUF_CIRCULAR, 30, ZCTRL_ACCTP_WRITE},
        {"8 KB 10 stays", {0, 8, 0, ZCTRL_RECBUF_CIRCULAR, 10, 3}, ZCTRL_ACCTP_WRITE, qv1fx_id,
         ZCTRL_RECBUF_CIRCULAR, 10, ZCTRL_ACCTP_WRITE},
        {"FIFO reads circular end", {0, 8, 0, ZCTRL_RECBUF_FIFO_IFSD, 0, 3}, ZCTRL_ACCTP_ALL,
         qv2ex_id, ZCTRL_RECBUF_CIRCULAR, 100, ZCTRL_ACCTP_ALL},
        {"0x320 all accesses read writes", {0, 8, 0, ZCTRL_RECBUF_CIRCULAR, 90, 3},
         ZCTRL_ACCTP_ALL, qv1fx_id, ZCTRL_RECBUF_CIRCULAR, 90, ZCTRL_ACCTP_WRITE},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case uses its own device, since buffer size limits and access types depend on the
        // version.
        auto source = make(c.device);
        ASSERT_TRUE(source->setup_opoint(ZCTRL_OPOINT_CPU0));
        source->set_recbuf(&c.buffer);
        zeptcl_dtu_ctrl_st dtu = dtu_record();
        dtu.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
        dtu.trig.acctp = c.acctp;
        source->set_cpu_block_dtu_ctrl(0, &dtu);
        // Always HOT and always through a file, the path the coarse readings are defined for.
        const std::unique_ptr<CZeptConfigRegs> made = through_file(*source, ZEPTL_CRSV_HOT);
        ASSERT_NE(made, nullptr);
        CZeptConfigRegs& loaded = *made;
        zctrl_recbuf_ctrl_st r;
        loaded.get_recbuf(&r);
        EXPECT_EQ(r.zctrl_recbuf, c.mode);
        // The buffer position reads back as the module stores it: 10 % on 2 KB becomes 60 and on 4
        // KB becomes 30, while a FIFO mode reads back as circular with position 100.
        EXPECT_EQ(r.zctrl_tritra, c.position);
        zeptcl_dtu_ctrl_st out;
        loaded.get_cpu_block_dtu_ctrl(0, &out);
        // On the qv1fx device a watchpoint on all accesses reads back as writes only; other access
        // types survive unchanged.
        EXPECT_EQ(out.trig.acctp, c.reads_acctp);
    }
}

}  // namespace
}  // namespace zept::mztest
