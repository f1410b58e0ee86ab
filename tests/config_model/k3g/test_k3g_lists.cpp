// Generation-3 class: the configuration list of every variant and the clean-up list, checked entry
// by entry for a device with both trace modules and devices with one; the trace-buffer markers;
// and the round trip of a configuration through a .zeptc file and back into a new object.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "config_model/config_factory.h"
#include "config_model/config_object/zeptc_format.h"
#include "test_k3g_support.h"

namespace zept::k3gtest {
namespace {

// Builds expected lists from the module layout: entries by register name (address from the
// register map) or by explicit address.
class Expected {
public:
    // Appends an entry whose address is module_window plus the register's offset from offset_of,
    // and whose name is the register name itself, so expected names match the names the lists
    // report. Returning *this lets one statement append several entries in order.
    Expected& reg(const std::string& name, uint32_t value) {
        list_.push_back({module_window + offset_of(name), value, name});
        return *this;
    }
    // For entries that are not in the register map, such as debug-system registers, per-core
    // registers and trace-buffer markers, the caller gives both the address and the label the list
    // is expected to carry.
    Expected& at(uint32_t address, uint32_t value, const std::string& name) {
        list_.push_back({address, value, name});
        return *this;
    }
    // Returns a reference into the builder. A caller that needs to edit the entries copies them
    // first, as the clean-up test does before clearing names.
    const std::vector<Entry>& list() const { return list_; }

private:
    // Entries are kept in the order they were appended. That order is the expected list order,
    // because expect_lists_equal compares by index.
    std::vector<Entry> list_;
};

// Compares position by position up to the longer of the two lengths, so every missing or extra
// entry is reported on its own instead of the check stopping at the first difference. A single
// inserted entry shifts all later indices, so it shows up as a run of mismatches after it.
void expect_lists_equal(const std::vector<Entry>& actual, const std::vector<Entry>& expected) {
    // For example, 10 actual entries against 12 expected ones gives n = 12, and indices 10 and 11
    // are reported as missing.
    const size_t n = std::max(actual.size(), expected.size());
    for (size_t i = 0; i < n; ++i) {
        // These guards keep either vector from being indexed past its end. The continue skips the
        // field checks for that index.
        if (i >= actual.size()) {
            ADD_FAILURE() << "missing entry " << i << ": " << expected[i].name;
            continue;
        }
        if (i >= expected.size()) {
            ADD_FAILURE() << "extra entry " << i << ": " << actual[i].name << " "
                          << hex(actual[i].value);
            continue;
        }
        // Address, value and name are checked separately, and each check is tagged with the index
        // and expected name, so a failure points at the exact entry and field.
        EXPECT_EQ(actual[i].address, expected[i].address) << i << " " << expected[i].name;
        EXPECT_EQ(actual[i].value, expected[i].value) << i << " " << expected[i].name;
        EXPECT_EQ(actual[i].name, expected[i].name) << i;
    }
}

// The start-up part of a list, before the per-core registers.
void start_up(Expected& e, bool zept4p, bool zept2p) {
    // The order is: clock entries for TRIF and then each present module, then the reset pairs,
    // then each module's multiplexer pair. A device without a module skips all of that module's
    // entries, so the indices of later entries shift.
    e.reg("TRIF_CLC", 0);
    if (zept4p) e.reg("ZEPT4P_CLC", 0);
    if (zept2p) e.reg("ZEPT2P_CLC", 0);
    e.reg("TRIF_RSTCTRLA", 1).reg("TRIF_RSTCTRLB", 1);
    if (zept4p) {
        e.reg("ZEPT4P_RSTCTRLA", 1).reg("ZEPT4P_RSTCTRLB", 1);
        // The same multiplexer values appear again in module_part, so a default list writes each
        // present module's MUXTCRC and MUX twice.
        e.reg("ZEPT4P_MUXTCRC", 0x08808000).reg("ZEPT4P_MUX", 0x80808080);
    }
    if (zept2p) {
        e.reg("ZEPT2P_RSTCTRLA", 1).reg("ZEPT2P_RSTCTRLB", 1);
        e.reg("ZEPT2P_MUXTCRC", 0x08808000).reg("ZEPT2P_MUX", 0x80808080);
    }
}

// Module part of a default object: OCS, multiplexers, buffer markers, then the registers away
// from their defaults (the 4 KB FIFOTOP included).
void module_part(Expected& e, bool zept4p, bool zept2p) {
    // Each present module contributes OCS, its multiplexers and its two trace-buffer markers. All
    // markers come before any FIFOTOP or MCXEVT0 entry, so on a two-module device the ZEPT4P
    // FIFOTOP follows the TBUF1 markers.
    if (zept4p) {
        e.reg("ZEPT4P_OCS", 0x12000000)
            .reg("ZEPT4P_MUXTCRC", 0x08808000)
            .reg("ZEPT4P_MUX", 0x80808080);
        // Both markers of a default object share one address. With FIFOBOT 0 and FIFOTOP 0xFFF,
        // the top marker lies at base + 0xFFF - 4095 = base + 0, which is the same as the bottom
        // marker.
        e.at(module_window + 0x10000, 0xFFFFFFFF, "TBUF0 @FIFOBOT");
        e.at(module_window + 0x10000, 0xFFFFFFFF, "TBUF0 @FIFOTOP-4095");
    }
    if (zept2p) {
        e.reg("ZEPT2P_OCS", 0x12000000)
            .reg("ZEPT2P_MUXTCRC", 0x08808000)
            .reg("ZEPT2P_MUX", 0x80808080);
        e.at(module_window + 0x50000, 0xFFFFFFFF, "TBUF1 @FIFOBOT");
        e.at(module_window + 0x50000, 0xFFFFFFFF, "TBUF1 @FIFOTOP-4095");
    }
    // FIFOTOP 0xFFF is the 4 KB buffer size of a default object. MCXEVT0 is expected to hold
    // unset_marker.
    if (zept4p) e.reg("ZEPT4P_FIFOTOP", 0xFFF).reg("ZEPT4P_MCXEVT0", unset_marker);
    if (zept2p) e.reg("ZEPT2P_FIFOTOP", 0xFFF).reg("ZEPT2P_MCXEVT0", unset_marker);
}

// NO_FRILLS ends with a single TRIF_CTRL 0 and no FIFOCTL. NO_START writes FIFOCTL for each
// present module but stops before TRIF_CTRL. Every other variant ends with TRIF_CTRL written
// twice, first 0x70 and then 0x40.
void closing(Expected& e, bool zept4p, bool zept2p, uint32_t variant) {
    if (variant == ZEPTL_CRSV_NO_FRILLS) {
        e.reg("TRIF_CTRL", 0);
        return;
    }
    if (zept4p) e.reg("ZEPT4P_FIFOCTL", 0x4400);
    if (zept2p) e.reg("ZEPT2P_FIFOCTL", 0x4400);
    if (variant == ZEPTL_CRSV_NO_START) return;
    e.reg("TRIF_CTRL", 0x70).reg("TRIF_CTRL", 0x40);
}

// NO_FRILLS leaves out the debug-system entries and the start-up part, so its list begins directly
// with the module part. HAR writes CBS_OEC four times with alternating words, followed by
// CBS_TRMC. Any other variant writes one CBS_OEC of 0x10000.
std::vector<Entry> expected_default_list(bool zept4p, bool zept2p, uint32_t variant) {
    Expected e;
    if (variant != ZEPTL_CRSV_NO_FRILLS) {
        if (variant == ZEPTL_CRSV_HAR) {
            for (uint32_t word : {0xA1u, 0x5Eu, 0xA1u, 0x5Eu})
                e.at(debug_window + 0x68, word, "CBS_OEC");
            e.at(debug_window + 0x1A0, 0x100100, "CBS_TRMC");
        } else {
            e.at(debug_window + 0x68, 0x10000, "CBS_OEC");
        }
        start_up(e, zept4p, zept2p);
        // Only HAR adds entries after the start-up part: a TRIF_CTRL, CBS_TL1ST and two CPU0
        // registers. CPU0_DBGSR is therefore the last start-up entry in a HAR list.
        if (variant == ZEPTL_CRSV_HAR) {
            e.reg("TRIF_CTRL", 0x8000);
            e.at(debug_window + 0x2B8, 1, "CBS_TL1ST");
            // The CPU0 registers are given as absolute addresses, not relative to debug_window or
            // module_window.
            e.at(0xF881F000, 0, "CPU0_TR0EVT");
            e.at(0xF881FD00, 4, "CPU0_DBGSR");
        }
    }
    module_part(e, zept4p, zept2p);
    closing(e, zept4p, zept2p, variant);
    return e.list();
}

// Counts by substring rather than by prefix, so a TRCCFG entry of any core is counted.
int trccfg_entries(const std::vector<Entry>& list) {
    int n = 0;
    for (const Entry& e : list) n += e.name.find("_TRCCFG") != std::string::npos ? 1 : 0;
    return n;
}

// Covers 3 layouts times 5 variants, giving 15 lists. DAPEK2G is neither HAR, NO_START nor
// NO_FRILLS, so its expected list is the same as HOT's.
TEST(K3gLists, ConfigurationListOfEveryVariant) {
    struct Device {
        uint32_t id;
        bool zept4p, zept2p;
    };
    const Device devices[] = {
        {qv3gx_id, true, true}, {qv3dx_id, true, false}, {qv3bx_id, false, true}};
    const uint32_t variants[] = {ZEPTL_CRSV_HOT, ZEPTL_CRSV_HAR, ZEPTL_CRSV_NO_START,
                                 ZEPTL_CRSV_NO_FRILLS, ZEPTL_CRSV_DAPEK2G};
    for (const Device& d : devices) {
        for (uint32_t v : variants) {
            // Tags every failure inside this iteration with the device id and the variant.
            SCOPED_TRACE(hex(d.id) + " variant " + std::to_string(v));
            // A new object for each pair means no setting from an earlier iteration can leak into
            // the next list.
            auto object = make(d.id);
            expect_lists_equal(config_list(*object, v),
                               expected_default_list(d.zept4p, d.zept2p, v));
        }
    }
}

// The debug pattern is expected whenever the suspend trigger is enabled or the buffer mode is
// FIFO_IFSD. The CBS_TRMC value differs between the trigger cases and the buffer case, and the
// plain case has no CBS_TRMC at all.
TEST(K3gLists, DebugPatternForTheSuspendTriggerAndTheSuspendingBuffer) {
    struct Case {
        const char* label;
        uint32_t suspend;  // suspend trigger action
        uint32_t buffer;   // buffer mode
        bool pattern;
        uint32_t trmc;
    };
    const Case cases[] = {
        {"plain", ZCTRL_TGACT_DISABLED, ZCTRL_RECBUF_CIRCULAR, false, 0},
        {"suspend trigger records", ZCTRL_TGACT_TRACE_REC, ZCTRL_RECBUF_CIRCULAR, true, 0x100000},
        {"suspend trigger watches", ZCTRL_TGACT_WATCHPOINT, ZCTRL_RECBUF_STOP_FULL, true, 0x100000},
        {"buffer suspends the device", ZCTRL_TGACT_DISABLED, ZCTRL_RECBUF_FIFO_IFSD, true,
         0x100100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto object = make(qv3dx_id);
        // The record is zero-initialised, and only the buffer mode and trace_memory are set.
        // Trace_memory 4 is the value the marker test below uses for an on-chip buffer, as opposed
        // to 8 for system memory.
        zctrl_recbuf_ctrl_st rec{};
        rec.zctrl_recbuf = c.buffer;
        rec.trace_memory = 4;
        object->set_recbuf(&rec);
        object->set_krab_suspend_trigger(c.suspend);
        const std::vector<Entry> list = config_list(*object, ZEPTL_CRSV_HOT);
        // With the pattern there are four CBS_OEC writes, which occupy indices 0 to 3.
        EXPECT_EQ(count_named(list, "CBS_OEC"), c.pattern ? 4 : 1);
        // The first entry is the first CBS_OEC write, so its value alone tells which pattern the
        // list chose.
        EXPECT_EQ(list[0].value, c.pattern ? 0xA1u : 0x10000u);
        const int trmc = find(list, "CBS_TRMC");
        if (c.pattern) {
            // CBS_TRMC must sit at index 4, directly after the four CBS_OEC writes. The ASSERT
            // ends this case before list is indexed with -1.
            ASSERT_EQ(trmc, 4);
            EXPECT_EQ(list[trmc].value, c.trmc);
            EXPECT_EQ(list[trmc].address, debug_window + 0x1A0);
        } else {
            EXPECT_EQ(trmc, -1);
        }
        // No debug-system entries at all without frills.
        EXPECT_EQ(find(config_list(*object, ZEPTL_CRSV_NO_FRILLS), "CBS_OEC"), -1);
    }
}

// The registers are set in an order different from the one checked below, so passing shows that
// the list order comes from the object rather than from the order of writes.
TEST(K3gLists, RegistersAwayFromTheirDefaultsInAscendingOrder) {
    auto object = make(qv3gx_id);
    set(*object, "ZEPT2P_TCWIPRNG5", 0x55);
    set(*object, "ZEPT4P_TCXCFT", 0x1);
    set(*object, "TRIF_TMEDEST", 0x9);
    set(*object, "ZEPT4P_PALTIMER", 0x10);  // its default: not listed
    set(*object, "ZEPT4P_TCXDCSTS", 0x21);  // not configurable: not listed
    set(*object, "ZEPT4P_MUXLOCK", 0x1);
    const std::vector<Entry> list = config_list(*object, ZEPTL_CRSV_HOT);
    const int muxlock = find(list, "ZEPT4P_MUXLOCK");
    const int top4 = find(list, "ZEPT4P_FIFOTOP");
    const int cft = find(list, "ZEPT4P_TCXCFT");
    const int iprng = find(list, "ZEPT2P_TCWIPRNG5");
    const int dest = find(list, "TRIF_TMEDEST");
    // If any of the later finds returns -1, the following EXPECT_LT checks fail, since -1 is
    // smaller than any found index.
    ASSERT_GE(muxlock, 0);
    EXPECT_LT(muxlock, top4);
    EXPECT_LT(top4, cft);
    EXPECT_LT(cft, iprng);
    EXPECT_LT(iprng, dest);
    // This is the one absolute address checked here: ZEPT2P_TCWIPRNG5 sits at offset 0x47054 in
    // the module window.
    EXPECT_EQ(list[iprng].address, module_window + 0x47054);
    EXPECT_EQ(list[iprng].value, 0x55u);
    // A value equal to the register's default is not listed, and neither is a register that cannot
    // be configured, even after a write.
    EXPECT_EQ(find(list, "ZEPT4P_PALTIMER"), -1);
    EXPECT_EQ(find(list, "ZEPT4P_TCXDCSTS"), -1);
}

// qv3dx has only the ZEPT4P module. Writing the ZEPT2P register is accepted by set, but it must
// never reach the list.
TEST(K3gLists, AbsentModuleRegistersStayOutOfTheList) {
    auto object = make(qv3dx_id);
    set(*object, "ZEPT2P_TCXCFT", 0x1);
    set(*object, "ZEPT4P_TCXCFT", 0x1);
    const std::vector<Entry> list = config_list(*object, ZEPTL_CRSV_HOT);
    EXPECT_EQ(find(list, "ZEPT2P_TCXCFT"), -1);
    EXPECT_GE(find(list, "ZEPT4P_TCXCFT"), 0);
    // rfind with position 0 is a starts-with test: it returns 0 when the name begins with ZEPT2P
    // and npos otherwise.
    for (const Entry& e : list) EXPECT_EQ(e.name.rfind("ZEPT2P", 0), std::string::npos) << e.name;
}

// qv3bx has only ZEPT2P. Block 1 observes opoint 193 with DCU enabled, which should bring in
// ZEPT2P event and action registers.
TEST(K3gLists, BlockSettingsOfATwoBlockDeviceReachItsList) {
    auto object = make(qv3bx_id);
    object->set_cpu_block_opoint(1, 193);
    object->set_cpu_block_dcu(1, ZCTRL_DIENC_ENABLED);
    const std::vector<Entry> list = config_list(*object, ZEPTL_CRSV_HOT);
    const int evt10 = find(list, "ZEPT2P_TCWEVT10");
    ASSERT_GE(evt10, 0);
    EXPECT_EQ(list[evt10].value, 0xFDFFFFFFu);
    EXPECT_GE(find(list, "ZEPT2P_TCWACT0"), 0);
    // find returns the first match, which is the start-up write of ZEPT2P_MUX.
    const int mux = find(list, "ZEPT2P_MUX");
    ASSERT_GE(mux, 0);
    EXPECT_EQ(list[mux].value, 0x80808080u);  // the start-up value first
    // The loop records the index of the last ZEPT2P_MUX. It cannot stay -1, because the ASSERT
    // above found at least one.
    int last_mux = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].name == "ZEPT2P_MUX") last_mux = static_cast<int>(i);
    }
    EXPECT_EQ(list[last_mux].value, 0x88808080u);  // then the lanes with the fixed bits
    // Only block 1 was configured, so exactly one per-core TRCCFG entry is expected.
    EXPECT_EQ(trccfg_entries(list), 1);
}

// Bounds written directly that set_recbuf never writes reach the list of a writable object as
// set_recbuf writes the buffer they describe (here a buffer that stops when full, as set before),
// with their markers; a read-only object (a loaded trace file's) keeps its bounds, and its list
// writes markers only where they lie inside the trace buffer.
TEST(K3gLists, BufferMarkersOnlyForAnOnChipBufferInsideItsMemory) {
    // Each case writes FIFOBOT and FIFOTOP after set_recbuf has set a 64 KB buffer. listed_top is
    // what the writable object's list carries, while markers and top_address describe the
    // read-only object's list. For example, "top off the word" writes 0x3FFD: the writable list
    // gives 0x3FFF with its top marker at tbuf0 + 0x3000, and the read-only list keeps 0x3FFD with
    // its marker at tbuf0 + 0x2FFE.
    struct Case {
        const char* label;
        uint32_t bottom, top;  // ZEPT4P_FIFOBOT, ZEPT4P_FIFOTOP written after a whole buffer
        bool ram;              // a buffer in system memory instead
        bool markers;          // on the read-only object
        uint32_t top_address;
        uint32_t listed_top;  // ZEPT4P_FIFOTOP in the writable object's list (FIFOBOT 0)
    };
    // TBUF0 lies at offset 0x10000 in the module window, the same base used for the default
    // markers.
    const uint32_t tbuf0 = module_window + 0x10000;
    // clang-format off
    const Case cases[] = {
        {"whole TBUF0", 0, 0x7FFF, false, true, tbuf0 + 0x7FFF - 4095, 0x7FFF},
        {"4 KB buffer", 0, 0xFFF, false, true, tbuf0, 0xFFF},
        {"below one marker stride", 0, 0x7FF, false, false, 0, 0xFFF},
        {"bottom above top", 0x2000, 0x1FFF, false, false, 0, 0x1FFF},
        {"bottom inside, off the word", 0x18E6, 0x7FFF, false, true, tbuf0 + 0x7FFF - 4095, 0x7FFF},
        {"top off the word", 0, 0x3FFD, false, true, tbuf0 + 0x3FFD - 4095, 0x3FFF},
        {"top beyond TBUF0", 0, 0x8000, false, false, 0, 0x7FFF},
        {"top far beyond, as a record may carry it", 0, 0x3FFFFF, false, false, 0, 0x7FFF},
        {"system memory", 0, 0, true, false, 0, 0xFFFF},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto object = make(qv3dx_id);
        zctrl_recbuf_ctrl_st rec{};
        // Trace_memory 8 with a system-memory base selects the system-memory case, and 4 the
        // on-chip one. The size is 64 KB in both.
        rec.trace_memory = c.ram ? 8 : 4;
        rec.base_addr = c.ram ? 0x90000000 : 0;
        rec.size_kb = 64;
        object->set_recbuf(&rec);
        // The system-memory case writes no bounds, so its FIFOBOT read-back below is the 0 from
        // the table.
        if (!c.ram) {
            set(*object, "ZEPT4P_FIFOBOT", c.bottom);
            set(*object, "ZEPT4P_FIFOTOP", c.top);
        }

        std::vector<Entry> list = config_list(*object, ZEPTL_CRSV_NO_FRILLS);
        int bottom = find(list, "TBUF0 @FIFOBOT");
        int top = find(list, "TBUF0 @FIFOTOP-4095");
        // The writable object has markers exactly when the buffer is on-chip, whatever bounds were
        // written.
        EXPECT_EQ(bottom >= 0, !c.ram);
        EXPECT_EQ(top >= 0, !c.ram);
        if (!c.ram) {
            // In the writable list the bottom marker is always at the buffer's start and the top
            // marker at tbuf0 + listed_top - 4095. For example, "below one marker stride" lists
            // 0xFFF, so its marker lands at tbuf0.
            EXPECT_EQ(list[bottom].address, tbuf0);
            EXPECT_EQ(list[top].address, tbuf0 + c.listed_top - 4095);
        }
        // FIFOBOT itself is not expected in the writable list.
        EXPECT_EQ(find(list, "ZEPT4P_FIFOBOT"), -1);
        // The buffer size always reaches the list.
        int fifo_top = find(list, "ZEPT4P_FIFOTOP");
        ASSERT_GE(fifo_top, 0);
        EXPECT_EQ(list[fifo_top].value, c.listed_top);
        // The object keeps what was written.
        EXPECT_EQ(reg(*object, "ZEPT4P_FIFOBOT"), c.bottom);

        // The same object becomes read-only after the writable checks, so this half sees the
        // bounds written above kept as they are.
        object->set_read_only();
        list = config_list(*object, ZEPTL_CRSV_NO_FRILLS);
        bottom = find(list, "TBUF0 @FIFOBOT");
        top = find(list, "TBUF0 @FIFOTOP-4095");
        // With top 0x7FF, which is under 4095, with bottom above top, or with top past TBUF0's
        // 0x7FFF, the read-only list has no markers.
        EXPECT_EQ(bottom >= 0, c.markers);
        EXPECT_EQ(top >= 0, c.markers);
        if (c.markers) {
            // The read-only bottom marker follows the written FIFOBOT. For example, 0x18E6 puts it
            // at tbuf0 + 0x18E6.
            EXPECT_EQ(list[bottom].address, tbuf0 + c.bottom);
            EXPECT_EQ(list[top].address, c.top_address);
            EXPECT_EQ(list[top].value, 0xFFFFFFFFu);
        }
        fifo_top = find(list, "ZEPT4P_FIFOTOP");
        ASSERT_GE(fifo_top, 0);
        // The read-only list lists FIFOTOP exactly as written. In the system-memory case it is
        // 0xFFFF in both lists.
        EXPECT_EQ(list[fifo_top].value, c.ram ? 0xFFFFu : c.top);
    }
}

TEST(K3gLists, TbufOneMarkersFollowTheirOwnBuffer) {
    // qv3gx has both modules. Only TBUF1's bound is pushed out of range, so any effect on TBUF0
    // markers would show up as a difference between the two.
    auto object = make(qv3gx_id);
    set(*object, "ZEPT2P_FIFOTOP", 0x4000);  // beyond TBUF1's 16 KB
    // The clone is made read-only while the original stays writable, so both behaviours are
    // checked from one setting.
    std::unique_ptr<CZeptConfigRegs> loaded = object->clone();
    loaded->set_read_only();
    std::vector<Entry> list = config_list(*loaded, ZEPTL_CRSV_HOT);
    // The out-of-range TBUF1 top drops only TBUF1's markers, and TBUF0's remain.
    EXPECT_EQ(find(list, "TBUF1 @FIFOBOT"), -1);
    EXPECT_GE(find(list, "TBUF0 @FIFOBOT"), 0);
    // A writable object's list holds the whole TBUF1, as set_recbuf writes it.
    list = config_list(*object, ZEPTL_CRSV_HOT);
    int top = find(list, "TBUF1 @FIFOTOP-4095");
    ASSERT_GE(top, 0);
    // The writable list brings 0x4000 down to TBUF1's last word 0x3FFF, so the marker is at base +
    // 0x3FFF - 4095 = base + 0x3000.
    EXPECT_EQ(list[top].address, module_window + 0x50000 + 0x3FFF - 4095);
    // The marker found just above implies this list also carries ZEPT2P_FIFOTOP, which find
    // locates here.
    EXPECT_EQ(list[find(list, "ZEPT2P_FIFOTOP")].value, 0x3FFFu);
    set(*object, "ZEPT2P_FIFOTOP", 0x1FFF);
    list = config_list(*object, ZEPTL_CRSV_HOT);
    top = find(list, "TBUF1 @FIFOTOP-4095");
    ASSERT_GE(top, 0);
    // A value inside TBUF1 is used as written: 0x1FFF puts the marker at base + 0x1000.
    EXPECT_EQ(list[top].address, module_window + 0x50000 + 0x1FFF - 4095);
}

// Block 1 observes core 193, and the HAR variant is used so that the start-up part ends with
// CPU0_DBGSR.
TEST(K3gLists, PerCoreRegistersInBothLists) {
    auto object = make(qv3gx_id);
    object->set_cpu_block_opoint(1, 193);
    zctrl_addr_range_st exclude{ZCTRL_RANGE_OO, 0, 0};
    object->set_cpu_block_dtu_exclude_csa(193, &exclude);
    const std::vector<Entry> list = config_list(*object, ZEPTL_CRSV_HAR);
    const int trccfg = find(list, "CPU1_TRCCFG");
    const int trcfilt = find(list, "CPU1_TRCFILT");
    ASSERT_GE(trccfg, 0);
    // TRCFILT must follow TRCCFG directly. The pair sits between the start-up part and the first
    // module entry, ZEPT4P_OCS.
    EXPECT_EQ(trcfilt, trccfg + 1);
    EXPECT_EQ(list[trccfg].value, 0xFF8003u);
    EXPECT_EQ(list[trcfilt].value, 0x103u);
    EXPECT_EQ(list[trccfg - 1].name, "CPU0_DBGSR");  // right after the start-up part
    EXPECT_EQ(list[trcfilt + 1].name, "ZEPT4P_OCS");
    // Clean-up entries carry empty names, as the next test shows, so the two per-core registers
    // are matched by address.
    const std::vector<Entry> cleanup = cleanup_list(*object);
    int found = 0;
    for (const Entry& e : cleanup) {
        if (e.address == 0xF885FD50 || e.address == 0xF885FD54) {
            EXPECT_EQ(e.value, 2u);
            ++found;
        }
    }
    EXPECT_EQ(found, 2);
}

// qv3ax has only ZEPT2P here. For each present module the clean-up list holds resets, OCS
// 0x10000000 and the start-up multiplexer values, following the TRIF reset pair.
TEST(K3gLists, CleanupListOfEachLayout) {
    struct Device {
        uint32_t id;
        bool zept4p, zept2p;
    };
    const Device devices[] = {
        {qv3gx_id, true, true}, {qv3dx_id, true, false}, {qv3ax_id, false, true}};
    for (const Device& d : devices) {
        SCOPED_TRACE(hex(d.id));
        auto object = make(d.id);
        Expected e;
        e.reg("TRIF_RSTCTRLA", 1).reg("TRIF_RSTCTRLB", 1);
        for (const char* m : {"ZEPT4P_", "ZEPT2P_"}) {
            // m[4] is the character after "ZEPT", which is either '4' or '2', and it picks the
            // flag of that module.
            if ((m[4] == '4' && !d.zept4p) || (m[4] == '2' && !d.zept2p)) continue;
            const std::string p = m;
            e.reg(p + "RSTCTRLA", 1).reg(p + "RSTCTRLB", 1).reg(p + "OCS", 0x10000000);
            e.reg(p + "MUXTCRC", 0x08808000).reg(p + "MUX", 0x80808080);
        }
        std::vector<Entry> expected = e.list();
        // Names are cleared because expect_lists_equal also compares names, and the clean-up
        // list's entries have none.
        for (Entry& x : expected) x.name.clear();
        expect_lists_equal(cleanup_list(*object), expected);
    }
}

TEST(K3gLists, ListsHonourTheCapacityAndWorkOnAReadOnlyObject) {
    auto object = make(qv3gx_id);
    const std::vector<Entry> whole = config_list(*object, ZEPTL_CRSV_HOT);
    object->set_read_only();
    // Making the object read-only leaves the configuration list the same length.
    EXPECT_EQ(config_list(*object, ZEPTL_CRSV_HOT).size(), whole.size());
    uint32_t addresses[5], values[5];
    const char* names[5];
    uint16_t count = 5;
    // With a capacity of 5, the call fills at most 5 entries, and the first 5 match the whole
    // list's order.
    object->get_config_list(addresses, values, names, &count, ZEPTL_CRSV_HOT);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(addresses[4], whole[4].address);
    uint32_t clean_count = 3;
    // The same arrays are reused for the clean-up list, which takes no names. The count comes back
    // equal to the capacity of 3.
    object->get_cleanup_list(addresses, values, &clean_count);
    EXPECT_EQ(clean_count, 3u);
}

class K3gTriggerSourceLists : public ::testing::Test {
protected:
    // Installs the trigger source table for the four devices used by these tests. The step-1 id is
    // installed with its top four bits cleared. An ASSERT failure here ends SetUp and the test.
    void SetUp() override {
        table_ = trigger_source_table();
        for (uint32_t id : {qv3gx_id, qv3fx_a_step1_id & 0x0FFFFFFFu, qv3bx_id, qv3dx_id}) {
            ASSERT_TRUE(
                install_register_table(id, table_.data(), static_cast<uint32_t>(table_.size())));
        }
    }
    // Removes the tables after each test, so devices in other suites see none installed.
    void TearDown() override { remove_installed_register_tables(); }
    // The table is kept in a member so the array passed by pointer stays alive for the whole test.
    std::vector<RegisterEntry> table_;
};

TEST_F(K3gTriggerSourceLists, TriggerSourcesOnlyWhileABlockObservesTheTriggerBus) {
    auto object = make(qv3gx_id);
    zctrl_otgb_ctrl_st lanes{};
    lanes.otgb16[1].src = ZCTRL_OTGB_SRC_DMA;
    lanes.otgb16[1].ts16 = ZCTRL_OTGB_TS16_DMA_ERR;
    object->set_otgb_ctrl(&lanes);
    // Setting the lanes alone adds no DMA0_OTSS. It appears only once a block observes opoint 20,
    // the trigger bus.
    EXPECT_EQ(find(config_list(*object, ZEPTL_CRSV_HOT), "DMA0_OTSS"), -1);
    EXPECT_TRUE(object->setup_opoint(20));
    const std::vector<Entry> list = config_list(*object, ZEPTL_CRSV_HOT);
    const int dma = find(list, "DMA0_OTSS");
    ASSERT_GE(dma, 0);
    EXPECT_EQ(list[dma].value, 0xC002u);  // lane 1, kind 2, and the bit the lists add
    EXPECT_GE(find(list, "CBS_OMISP"), 0);
    // The trigger source entries must come before the closing TRIF_CTRL, which stays last.
    EXPECT_EQ(list.back().name, "TRIF_CTRL");
    bool in_cleanup = false;
    // The clean-up list writes the same OTSS address back to 0x8000.
    for (const Entry& e : cleanup_list(*object)) {
        if (e.address == list[dma].address) {
            in_cleanup = true;
            EXPECT_EQ(e.value, 0x8000u);
        }
    }
    EXPECT_TRUE(in_cleanup);
}

// ----- round trip through a .zeptc file -------------------------------------------------------

// Every setting the operations can read, as text, so that two objects can be compared whole.
std::string settings(CZeptConfigRegs& o) {
    std::ostringstream s;
    // Prints each byte of a struct, so structs filled by the getters are compared byte for byte,
    // one struct per line.
    auto bytes = [&s](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) s << hex(b[i]).substr(8) << ' ';
        s << '\n';
    };
    s << "device " << hex(o.device_type()) << "\n";
    // The module triggers first: their getters also fill descriptors of the blocks.
    uint32_t reset = 0, suspend = 0;
    o.get_reset_trigger(&reset);
    o.get_krab_suspend_trigger(&suspend);
    s << "reset " << reset << " suspend " << suspend << "\n";
    // Per block, the text holds the opoint, DCU, PTU and DTU contents, CFT, and the named triggers
    // among indices 0 to 7 of the block's opoint.
    for (uint32_t b = 0; b < o.num_cpu_blocks(); ++b) {
        uint32_t opoint = 0;
        o.get_cpu_block_opoint(b, &opoint);
        s << "block " << b << " opoint " << opoint << " dcu " << o.get_cpu_block_dcu(b) << "\n";
        zeptcl_ptu_ctrl_st ptu;
        o.get_cpu_block_ptu_ctrl(b, &ptu);
        bytes(&ptu, sizeof ptu);
        zeptcl_dtu_ctrl_st dtu;
        o.get_cpu_block_dtu_ctrl(b, &dtu);
        bytes(&dtu, sizeof dtu);
        uint8_t u = 0;
        uint16_t hi = 0, lo = 0;
        s << "cft " << int(o.get_cpu_block_cft(b, &u, &hi, &lo)) << " " << int(u) << " " << hi
          << " " << lo << "\n";
        for (uint32_t i = 0; i < 8; ++i) {
            const TriggerInfo* ti = o.get_trigger_info(opoint, i);
            if (ti != nullptr && ti->name != nullptr) {
                s << "trigger " << i << " " << ti->name << " " << (ti->text ? ti->text : "") << " "
                  << ti->rec_trigger << "\n";
            }
        }
    }
    // Cores 192 to 197 get their CSA exclusion and opoint parameter, whether or not a block
    // observes them.
    for (uint32_t core = 192; core < 198; ++core) {
        zctrl_addr_range_st csa;
        o.get_cpu_block_dtu_exclude_csa(core, &csa);
        s << "csa " << core << " " << csa.ctrl << " param " << int(o.get_opoint_param(core))
          << "\n";
    }
    zctrl_recbuf_ctrl_st rec;
    o.get_recbuf(&rec);
    bytes(&rec, sizeof rec);
    s << "time " << o.get_mcx_time() << "\n";
    // Module triggers are read from opoint 16, indices 0 to 15. Only named ones are printed.
    for (uint32_t i = 0; i < 16; ++i) {
        const TriggerInfo* ti = o.get_trigger_info(16, i);
        if (ti->name != nullptr) s << "module trigger " << i << " " << ti->name << "\n";
    }
    zctrl_otgb_ctrl_st lanes;
    o.get_otgb_ctrl(&lanes);
    bytes(&lanes, sizeof lanes);
    // The SPB part is written only when the device has that opoint, so objects of devices without
    // it print nothing for it.
    if (o.has_spb_opoint()) {
        zeptcl_dtu_ctrl_st spb;
        init_dtu_ctrl(spb);
        o.get_spb_dtu_ctrl(&spb);
        bytes(&spb, sizeof spb);
        const TriggerInfo* ti = o.get_trigger_info(176, 1);
        s << "spb trigger " << (ti->name ? ti->name : "") << " " << (ti->text ? ti->text : "")
          << "\n";
        s << "spb param " << int(o.get_opoint_param(176)) << "\n";
    }
    // Ends with the active opoints in the order the object reports them, so a change of order also
    // counts as a difference.
    const uint32_t* active = nullptr;
    const uint32_t n = o.get_active_opoints(&active);
    s << "active";
    for (uint32_t i = 0; i < n; ++i) s << " " << active[i];
    s << "\n";
    return s.str();
}

// Reads every register by index, giving a word image. Comparing two images catches differences
// that settings() does not expose.
std::vector<uint32_t> image(CZeptConfigRegs& o) {
    std::vector<uint32_t> words;
    for (uint16_t n = 0; n < k3g_num_regs; ++n) {
        uint32_t v = 0;
        o.get_reg(k3g_reg_offset(n), &v);
        words.push_back(v);
    }
    return words;
}

// Writes the object's configuration as .zeptc text and loads it back into a new object.
std::unique_ptr<CZeptConfigRegs> round_trip(CZeptConfigRegs& object, uint32_t variant) {
    // std::tmpfile is removed automatically when closed, so each round trip leaves no file behind.
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    // Returns null after recording the failure, so callers can stop with their own ASSERT.
    if (file == nullptr) return nullptr;
    write_zeptc(file, object, "k3g test", variant);
    // Rewinding is needed because writing leaves the position at the end, and load_zeptc reads
    // from the current position.
    std::rewind(file);
    // Section starts at 99 so that the check against zeptc_section_end below proves the loader
    // actually set it.
    uint32_t device = 0, count = 0, section = 99;
    std::unique_ptr<CZeptConfigRegs> made;
    EXPECT_TRUE(load_zeptc(file, &device, &count, &section, 0, &made));
    std::fclose(file);
    EXPECT_EQ(device, object.device_type());
    EXPECT_EQ(section, static_cast<uint32_t>(zeptc_section_end));
    return made;
}

void configure(CZeptConfigRegsK3g& o) {
    // A core with program trace, status trace, data observation and triggers.
    const uint32_t core = 192;
    {
        // Failing ASSERTs in this void helper return only from configure, not from the test, so
        // the caller's later checks still run.
        ASSERT_TRUE(o.setup_opoint(core));
        const uint32_t b = o.find_opoint_block(core, nullptr);
        zeptcl_ptu_ctrl_st ptu{};
        ptu.pobptm = ZCTRL_POBPTM_FLOW;
        ptu.core_trace_mask = 0x3;
        ptu.tgact = ZCTRL_TGACT_TRACE_REC;
        ptu.statecdtn_ip = ZCTRL_STATECDTN_IN;
        // The instruction range covers 0x80000000 to 0x8000FFFF. The trigger range is the single
        // address 0x80000100.
        ptu.ar_ip[0] = {ZCTRL_RANGE_IN, 0x80000000, 0x8000FFFF};
        ptu.ar_ip_tg = {ZCTRL_RANGE_IN, 0x80000100, 0x80000100};
        o.set_cpu_block_ptu_ctrl(b, &ptu);
        o.set_cpu_block_dcu(b, ZCTRL_DIENC_ENABLED);
        zeptcl_dtu_ctrl_st dtu = fresh_dtu();
        dtu.tq.obdtm = ZCTRL_OBDTM_ADR;
        dtu.tq.rqdop = ZCTRL_RQDOP_IN;
        dtu.tq.ar_data[0] = {ZCTRL_RANGE_IN, 0x70000000, 0x7000FFFF};
        dtu.tq.dtubmq = ZCTRL_DTUBMQ_EXCLUDE;
        dtu.tq.busma = ZCTRL_BUSMA_DMA0;
        dtu.tq.busma_sub = 3;
        dtu.trig.tgact = ZCTRL_TGACT_WP_WITH_TS;
        // The trigger range spans the four bytes 0x70000010 to 0x70000013.
        dtu.trig.ar = {ZCTRL_RANGE_IN, 0x70000010, 0x70000013};
        dtu.trig.dr = {ZCTRL_RANGE_OO, 1, 15, 0xFFF0, 0x0010, 0xFFFF};
        dtu.trig.acctp = ZCTRL_ACCTP_WRITE;
        o.set_cpu_block_dtu_ctrl(b, &dtu);
        zctrl_addr_range_st csa{ZCTRL_RANGE_OO, 0, 0};
        o.set_cpu_block_dtu_exclude_csa(core, &csa);
    }
    // The trigger bus with a data trigger on its block and a lane, where the device's table lets
    // a block observe it; otherwise the same trigger on a block observing 191.
    const bool otgb = o.setup_opoint(20);
    if (!otgb) {
        ASSERT_TRUE(o.setup_opoint(191));
    }
    const uint32_t other = o.find_opoint_block(otgb ? 20 : 191, nullptr);
    zeptcl_dtu_ctrl_st trig = fresh_dtu();
    trig.trig.tgact = ZCTRL_TGACT_TRACE_REC;
    trig.trig.ar = {ZCTRL_RANGE_IN, 0, 0};
    trig.trig.dr = {ZCTRL_RANGE_IN, 0, 0, 0x20, 0x20, 0xFFFF};
    o.set_cpu_block_dtu_ctrl(other, &trig);
    // Lanes are set only when the trigger bus is observed. On other devices the lane struct keeps
    // what the object already holds.
    if (otgb) {
        zctrl_otgb_ctrl_st lanes{};
        lanes.otgb16[0].src = ZCTRL_OTGB_SRC_SMU;
        lanes.otgb16[0].ts16 = ZCTRL_OTGB_TS16_SMU_SAFE1;
        o.set_otgb_ctrl(&lanes);
    }
    zctrl_recbuf_ctrl_st rec{};
    rec.zctrl_recbuf = ZCTRL_RECBUF_CIRCULAR;
    rec.zctrl_tritra = ZCTRL_TRITRA_30;
    rec.trace_memory = 4;
    o.set_recbuf(&rec);
    o.set_mcx_time(ZCTRL_TIME_R_AND_TICKS);
    o.set_reset_trigger(ZCTRL_TGACT_TRACE_REC);
    o.set_krab_suspend_trigger(ZCTRL_TGACT_WATCHPOINT);
    // SPB settings are applied only on devices that have the opoint, matching the condition in
    // settings().
    if (o.has_spb_opoint()) {
        zeptcl_dtu_ctrl_st spb = fresh_dtu();
        spb.tq.obdtm = ZCTRL_OBDTM_A_RW;
        spb.tq.dtubmq = ZCTRL_DTUBMQ_ONLY;
        spb.tq.busma = ZCTRL_BUSMA_CPU1;
        spb.trig.tgact = ZCTRL_TGACT_WATCHPOINT;
        spb.trig.ar = {ZCTRL_RANGE_OO, 0xF0000000, 0xF0000FFF};
        spb.trig.acctp = ZCTRL_ACCTP_ALL;
        o.set_spb_dtu_ctrl(&spb);
    }
}

TEST_F(K3gTriggerSourceLists, ConfigurationSurvivesAZeptcFile) {
    // Covers 4 devices times 3 variants, giving 12 round trips. Each starts from a newly made and
    // configured object.
    const uint32_t devices[] = {qv3gx_id, qv3fx_a_step1_id, qv3dx_id, qv3bx_id};
    const uint32_t variants[] = {ZEPTL_CRSV_HOT, ZEPTL_CRSV_HAR, ZEPTL_CRSV_NO_FRILLS};
    for (uint32_t device : devices) {
        for (uint32_t variant : variants) {
            SCOPED_TRACE(hex(device) + " variant " + std::to_string(variant));
            auto original = make(device);
            configure(*original);
            const std::string before = settings(*original);

            const std::unique_ptr<CZeptConfigRegs> made_first = round_trip(*original, variant);
            CZeptConfigRegs* first = made_first.get();
            // The loaded object must be of the K3g class and writable, even though it came from a
            // file.
            ASSERT_NE(dynamic_cast<CZeptConfigRegsK3g*>(first), nullptr);
            EXPECT_FALSE(first->is_read_only());
            EXPECT_EQ(settings(*first), before);
            const std::vector<uint32_t> once = image(*first);
            // The multiplexer registers carry the fixed bits the list ORs in.
            uint32_t mux = 0;
            // Reads the multiplexer of ZEPT4P at 0x14 when that module exists, or ZEPT2P's at
            // 0x40014 otherwise.
            first->get_reg(original->has_zept4p() ? 0x14 : 0x40014, &mux);
            EXPECT_EQ(mux & 0x80808080u, 0x80808080u);

            // A second round trip from the loaded object must reproduce both the original settings
            // and the first register image, so reloading is stable.
            const std::unique_ptr<CZeptConfigRegs> second = round_trip(*first, variant);
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(settings(*second), before);
            EXPECT_EQ(image(*second), once);
        }
    }
}

TEST_F(K3gTriggerSourceLists, ConfigurationRecordRoundTrip) {
    auto original = make(qv3gx_id);
    configure(*original);
    const zeptl_zeptc_st* record = nullptr;
    const zeptl_zeptc_st* cleanup = nullptr;
    // Obtains both the configuration record and the clean-up record for the HOT variant from the
    // same object.
    original->get_zeptconfig(ZEPTL_CRSV_HOT, &record, &cleanup);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->zept_device, zept_device_k3g);
    // The record's vsi equals its num_reg.
    EXPECT_EQ(record->vsi, record->num_reg);
    EXPECT_EQ(cleanup->crsv, static_cast<uint32_t>(ZEPTL_CRSV_CLEANUP));
    // Rebuilds an object from the in-memory record, without a file, and it must carry the same
    // settings as the original.
    const std::unique_ptr<CZeptConfigRegs> applied = apply_zeptc(*record);
    ASSERT_NE(applied, nullptr);
    EXPECT_EQ(settings(*applied), settings(*original));
}

}  // namespace
}  // namespace zept::k3gtest
