// The message-definition tables of every decoder class: row counts, the message names of each
// generation, every row against the message catalogue and the placement of its unit, the derived
// rows (compressed twins, id-extension markers), and the operations on rows.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "decoding_fixture.h"
#include "trace_decoding/trace_decoder_k1g.h"
#include "trace_decoding/trace_decoder_k2g.h"
#include "trace_decoding/trace_decoder_k3g.h"

namespace zept::test {
namespace {

// The uncompressed message names of each generation, unit by unit.
const char* const k1g_names = R"(
TSU_MCX.TSR TSU_MCX.TSA WTU_MCX.WPS WTU_MCX.WPM WTU_MCX.EVC
DCU_SPB.DST DTU_SPB.DTWD DTU_SPB.DTW DTU_SPB.DTR DTU_SPB.DTWA DTU_SPB.DTRD DTU_SPB.DTRA WTU_SPB.WPS WTU_SPB.WPM
DCU_TCX.DST DTU0_TCX.DTWD DTU0_TCX.DTW DTU0_TCX.DTWA DTU0_TCX.DTRA WTU_TCX.WPS WTU_TCX.WPM
DTU1_TCX.DTWD DTU1_TCX.DTW DTU1_TCX.DTWA DTU1_TCX.DTRA PTU_TCX.IPA PTU_TCX.IPI PTU_TCX.IPE PTU_TCX.IPC PTU_TCX.IPR
OTU_TCX.PID
DCU_TCY.DST DTU0_TCY.DTWD DTU0_TCY.DTW DTU0_TCY.DTWA DTU0_TCY.DTRA WTU_TCY.WPS WTU_TCY.WPM
DTU1_TCY.DTWD DTU1_TCY.DTW DTU1_TCY.DTWA DTU1_TCY.DTRA PTU_TCY.IPA PTU_TCY.IPI PTU_TCY.IPE PTU_TCY.IPC PTU_TCY.IPR
OTU_TCY.PID
DCU_SRI.DST WTU_SRI.WPS WTU_SRI.WPM
DTU0_SRI1.DTWD DTU0_SRI1.DTA DTU0_SRI1.DTW DTU0_SRI1.DTR DTU0_SRI1.DTWA DTU0_SRI1.DTRD DTU0_SRI1.DTRA
DTU1_SRI1.DTWD DTU1_SRI1.DTA DTU1_SRI1.DTW DTU1_SRI1.DTR DTU1_SRI1.DTWA DTU1_SRI1.DTRD DTU1_SRI1.DTRA
DTU0_SRI2.DTWD DTU0_SRI2.DTA DTU0_SRI2.DTW DTU0_SRI2.DTR DTU0_SRI2.DTWA DTU0_SRI2.DTRD DTU0_SRI2.DTRA
DTU1_SRI2.DTWD DTU1_SRI2.DTA DTU1_SRI2.DTW DTU1_SRI2.DTR DTU1_SRI2.DTWA DTU1_SRI2.DTRD DTU1_SRI2.DTRA
)";

// Only the set of these words matters. HoldTheRowsOfTheGenerationAndNoOthers turns it into a
// std::set and compares it with the names of the uncompressed rows. So order and line breaks carry
// nothing, and a repeated word would merge silently.
const char* const k2g_names = R"(
DTU0_TCZ.DTWD DTU0_TCZ.DTA DTU0_TCZ.DTW DTU0_TCZ.DTR DTU0_TCZ.DTWA DTU0_TCZ.DTRD DTU0_TCZ.DTRA WTU_TCZ.WPS WTU_TCZ.WPM
DTU1_TCZ.DTWD DTU1_TCZ.DTA DTU1_TCZ.DTW DTU1_TCZ.DTR DTU1_TCZ.DTWA DTU1_TCZ.DTRD DTU1_TCZ.DTRA DCU_TCZ.DST
PTU_TCZ.IPA PTU_TCZ.IPI PTU_TCZ.IPE PTU_TCZ.IPC PTU_TCZ.IPR OTU_TCZ.PID
DCU_TCX.DST DTU0_TCX.DTWD DTU0_TCX.DTA DTU0_TCX.DTW DTU0_TCX.DTR DTU0_TCX.DTWA DTU0_TCX.DTRD DTU0_TCX.DTRA
WTU_TCX.WPS WTU_TCX.WPM DTU1_TCX.DTWD DTU1_TCX.DTA DTU1_TCX.DTW DTU1_TCX.DTR DTU1_TCX.DTWA DTU1_TCX.DTRD DTU1_TCX.DTRA
PTU_TCX.IPA PTU_TCX.IPI PTU_TCX.IPE PTU_TCX.IPC PTU_TCX.IPR OTU_TCX.PID
TSU_MCX.TSR TSU_MCX.TSA WTU_MCX.WPS WTU_MCX.WPM WTU_MCX.EVC
DCU_TCY.DST DTU0_TCY.DTWD DTU0_TCY.DTA DTU0_TCY.DTW DTU0_TCY.DTR DTU0_TCY.DTWA DTU0_TCY.DTRD DTU0_TCY.DTRA
WTU_TCY.WPS WTU_TCY.WPM DTU1_TCY.DTWD DTU1_TCY.DTA DTU1_TCY.DTW DTU1_TCY.DTR DTU1_TCY.DTWA DTU1_TCY.DTRD DTU1_TCY.DTRA
PTU_TCY.IPA PTU_TCY.IPI PTU_TCY.IPE PTU_TCY.IPC PTU_TCY.IPR OTU_TCY.PID
DCU_SPB.DST DTU_SPB.DTWD DTU_SPB.DTW DTU_SPB.DTR DTU_SPB.DTWA DTU_SPB.DTRD DTU_SPB.DTRA WTU_SPB.WPS WTU_SPB.WPM
DTU0_SRI1.DTWD DTU0_SRI1.DTA DTU0_SRI1.DTW DTU0_SRI1.DTR DTU0_SRI1.DTWA DTU0_SRI1.DTRD DTU0_SRI1.DTRA
WTU_SRI.WPS WTU_SRI.WPM DCU_SRI.DST
DTU1_SRI1.DTWD DTU1_SRI1.DTA DTU1_SRI1.DTW DTU1_SRI1.DTR DTU1_SRI1.DTWA DTU1_SRI1.DTRD DTU1_SRI1.DTRA
DTU0_SRI2.DTWD DTU0_SRI2.DTA DTU0_SRI2.DTW DTU0_SRI2.DTR DTU0_SRI2.DTWA DTU0_SRI2.DTRD DTU0_SRI2.DTRA
DTU1_SRI2.DTWD DTU1_SRI2.DTA DTU1_SRI2.DTW DTU1_SRI2.DTR DTU1_SRI2.DTWA DTU1_SRI2.DTRD DTU1_SRI2.DTRA
)";

// Shared by the K3g and K3gQv3Fa parameters. Unlike the other two lists it has no OTU PID rows and
// no DST in SPB, and it adds a TCW block.
const char* const k3g_names = R"(
DTU0_TCZ.DTWD DTU0_TCZ.DTA DTU0_TCZ.DTW DTU0_TCZ.DTR DTU0_TCZ.DTWA DTU0_TCZ.DTRD DTU0_TCZ.DTRA WTU_TCZ.WPS WTU_TCZ.WPM
DTU1_TCZ.DTWD DTU1_TCZ.DTA DTU1_TCZ.DTW DTU1_TCZ.DTR DTU1_TCZ.DTWA DTU1_TCZ.DTRD DTU1_TCZ.DTRA DCU_TCZ.DST
PTU_TCZ.IPA PTU_TCZ.IPI PTU_TCZ.IPE PTU_TCZ.IPC PTU_TCZ.IPR
DCU_TCX.DST DTU0_TCX.DTWD DTU0_TCX.DTA DTU0_TCX.DTW DTU0_TCX.DTR DTU0_TCX.DTWA DTU0_TCX.DTRD DTU0_TCX.DTRA
WTU_TCX.WPS WTU_TCX.WPM DTU1_TCX.DTWD DTU1_TCX.DTA DTU1_TCX.DTW DTU1_TCX.DTR DTU1_TCX.DTWA DTU1_TCX.DTRD DTU1_TCX.DTRA
PTU_TCX.IPA PTU_TCX.IPI PTU_TCX.IPE PTU_TCX.IPC PTU_TCX.IPR
TSU_MCX.TSR TSU_MCX.TSA WTU_MCX.WPS WTU_MCX.WPM WTU_MCX.EVC
DCU_TCY.DST DTU0_TCY.DTWD DTU0_TCY.DTA DTU0_TCY.DTW DTU0_TCY.DTR DTU0_TCY.DTWA DTU0_TCY.DTRD DTU0_TCY.DTRA
WTU_TCY.WPS WTU_TCY.WPM DTU1_TCY.DTWD DTU1_TCY.DTA DTU1_TCY.DTW DTU1_TCY.DTR DTU1_TCY.DTWA DTU1_TCY.DTRD DTU1_TCY.DTRA
PTU_TCY.IPA PTU_TCY.IPI PTU_TCY.IPE PTU_TCY.IPC PTU_TCY.IPR
DTU_SPB.DTWD DTU_SPB.DTW DTU_SPB.DTR DTU_SPB.DTWA DTU_SPB.DTRD DTU_SPB.DTRA WTU_SPB.WPS WTU_SPB.WPM
DTU0_TCW.DTWD DTU0_TCW.DTA DTU0_TCW.DTW DTU0_TCW.DTR DTU0_TCW.DTWA DTU0_TCW.DTRD DTU0_TCW.DTRA WTU_TCW.WPS WTU_TCW.WPM
DTU1_TCW.DTWD DTU1_TCW.DTA DTU1_TCW.DTW DTU1_TCW.DTR DTU1_TCW.DTWA DTU1_TCW.DTRD DTU1_TCW.DTRA DCU_TCW.DST
PTU_TCW.IPA PTU_TCW.IPI PTU_TCW.IPE PTU_TCW.IPC PTU_TCW.IPR
)";

// The message catalogue: type, kind and field set of each message name.
struct CatalogueEntry {
    // The message part after the dot of a row name; expected_row compares it exactly.
    const char* msg;
    // Must equal id >> 5 of each uncompressed row. Every entry is even because bit 0 of that value
    // is bit 5 of the id, the bit that marks a compressed twin.
    uint32_t type;
    // Compared with msg_kind of the row.
    uint8_t kind;
    // Copied to id_ext_bits. Every type above 7 has 2 here, and its low 8-bit id must land on a
    // row that also has 2.
    uint8_t ext;
    // Only value 2 selects a branch by itself in expected_row; class 3 entries reach the final
    // else after all named branches fail.
    uint8_t mode_class;  // 0: plain (mode 0); 1: mode 1; 2: data mode C2; 3: address mode C3
    // Expected display_flags of the row.
    uint8_t flags;
};
// Lookup table for expected_row. Names must stay unique, because a second entry with the same name
// would silently override the first.
const CatalogueEntry catalogue[] = {
    {"DST", 0, 176, 0, 0, 1},      {"PID", 0, 48, 0, 0, 1},    {"TSR", 0, 18, 0, 0, 1},
    {"TSA", 2, 17, 0, 0, 1},       {"WPS", 0, 160, 0, 0, 3},   {"WPM", 2, 161, 0, 0, 3},
    {"EVC", 4, 168, 0, 0, 1},      {"IPA", 0, 49, 0, 0, 0},    {"IPI", 2, 52, 0, 0, 0},
    {"IPE", 4, 51, 0, 0, 0},       {"IPC", 6, 50, 2, 1, 0},    {"IPR", 14, 53, 2, 1, 0},
    {"DTWD", 0, 130, 0, 2, 0x40},  {"DTA", 2, 136, 2, 3, 0},   {"DTW", 4, 131, 0, 2, 0x40},
    {"DTR", 6, 135, 0, 2, 0xC0},   {"DTWA", 10, 129, 2, 3, 0}, {"DTRD", 18, 134, 2, 2, 0xC0},
    {"DTRA", 26, 133, 2, 3, 0x80},
};

// One parameter set of the Tables suite: which decoder to build and what its tables must hold.
struct Generation {
    // Becomes the suffix of each instantiated test name, so it must be a valid test-name
    // identifier.
    const char* label;
    uint32_t device;
    // Selects widths, layouts and cells in expected_row and cell_of; the Qv3Fa parameter uses 3 as
    // well.
    int number;  // 1, 2, 3
    // Changes only the DST value B width (15 instead of 18) and the choice of length table in
    // GenerationMembers.
    bool qv3fa;
    const char* names;
    // Counts all rows whose layout is not layout_none, twins and markers included. It must equal
    // twice the listed names plus twice the markers, e.g. K1g: 2 * 79 + 2 * 5 = 168.
    std::size_t rows;  // rows with a layout
    // Uncompressed ids of the id-extension marker rows; each one and its twin at id + 32 are
    // checked.
    std::vector<uint16_t> markers;
};

// The two generation-3 entries share the name list, row count and marker, and differ in device and
// the qv3fa flag.
const Generation generations[] = {
    {"K1g", qv1fx_id, 1, false, k1g_names, 168, {69, 73, 75, 81, 83}},
    {"K2g", qv2fx_id, 2, false, k2g_names, 230, {87}},
    {"K3g", qv3fx_id, 3, false, k3g_names, 204, {87}},
    {"K3gQv3Fa", qv3fx_a_step1_id, 3, true, k3g_names, 204, {87}},
};

// Splits on whitespace, so the leading and trailing newlines of the raw strings give no empty
// words; a blank text yields an empty vector.
std::vector<std::string> words(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The row a message name should have, by the catalogue and the placement of its unit.
struct ExpectedRow {
    // Zero means the field is absent. expected_row resets the whole struct first, so any field a
    // branch does not set stays 0.
    uint8_t data_width, value_b_width, value_a_width, id_ext_bits, layout, compress_mode,
        display_flags;
    // Class and observation point follow from the unit's block; kind comes from the catalogue.
    uint8_t msg_class, msg_kind, opoint;
    // Expected opoint_cell, as computed by cell_of.
    int32_t cell;
};

// Generations 1 and 2 give one fixed cell per CPU or SRI block, whatever the unit. Generation 3
// adds a lane index to one of two bases. This assumes the core cells, and likewise the sel cells,
// are consecutive in TCX, TCY, TCZ, TCW order.
int32_t cell_of(int gen, const std::string& unit, const std::string& block) {
    if (gen == 1) {
        if (block == "TCX") return k1g_cell_tcx;
        if (block == "TCY") return k1g_cell_tcy;
        if (block == "SRI1") return k1g_cell_sri1;
        if (block == "SRI2") return k1g_cell_sri2;
        // MCX, SPB and SRI have no cell here, and neither has TCZ, which the generation-1 list
        // does not use.
        return no_opoint_cell;
    }
    if (gen == 2) {
        if (block == "TCX") return k2g_cell_tcx;
        if (block == "TCY") return k2g_cell_tcy;
        if (block == "TCZ") return k2g_cell_tcz;
        if (block == "SRI1") return k2g_cell_sri1;
        if (block == "SRI2") return k2g_cell_sri2;
        return no_opoint_cell;
    }
    // For example, DCU_TCY.DST gives lane 1 and k3g_cell_core_tcx + 1, and WTU_TCW.WPS gives lane
    // 3 and k3g_cell_sel_tcx + 3.
    const int lane = block == "TCX"   ? 0
                     : block == "TCY" ? 1
                     : block == "TCZ" ? 2
                     : block == "TCW" ? 3
                                      : -1;
    if (lane < 0) return no_opoint_cell;
    // Only DCU and PTU use the core base; DTU0, DTU1 and WTU of the same block use the sel base.
    const bool core = unit == "DCU" || unit == "PTU";
    return (core ? k3g_cell_core_tcx : k3g_cell_sel_tcx) + lane;
}

// Splits "UNIT_BLOCK.MSG" at its first '_' and first '.', e.g. "DTU0_SRI1.DTA" into DTU0, SRI1 and
// DTA. It looks the message up in the catalogue and fills type and e. When the message is not
// catalogued it returns false and leaves both untouched.
bool expected_row(const Generation& g, const std::string& name, uint32_t& type, ExpectedRow& e) {
    const std::size_t us = name.find('_');
    const std::size_t dot = name.find('.');
    const std::string unit = name.substr(0, us);
    const std::string block = name.substr(us + 1, dot - us - 1);
    const std::string msg = name.substr(dot + 1);
    const CatalogueEntry* c = nullptr;
    for (const CatalogueEntry& entry : catalogue) {
        // There is no break, so the last matching entry wins.
        if (msg == entry.msg) c = &entry;
    }
    if (c == nullptr) return false;
    type = c->type;
    e = {};
    e.msg_kind = c->kind;
    e.id_ext_bits = c->ext;
    e.display_flags = c->flags;
    const int gen = g.number;
    // Value A width by generation; both generation-3 parameters get 19.
    const uint8_t a = gen == 1 ? 10 : gen == 2 ? 12 : 19;
    // Only the unit named exactly DTU (the SPB block) gets 32-bit data; DTU0 and DTU1 get 64.
    const uint8_t d = unit == "DTU" ? 32 : 64;
    if (msg == "DST") {
        // On generation 3 the width depends on the variant: 18 bits on the plain device, and 15
        // when qv3fa is set, as on generation 2.
        e.value_b_width = gen == 1 ? 11 : gen == 2 ? 15 : g.qv3fa ? 15 : 18;
        e.layout = 2;
    } else if (msg == "PID") {
        e.value_b_width = gen == 1 ? 2 : 3;
        e.layout = 2;
    } else if (msg == "TSR" || msg == "TSA") {
        e.value_b_width = 32;
        e.layout = 2;
    } else if (msg == "WPS" || msg == "WPM") {
        e.value_b_width = msg == "WPS" ? 3 : 8;
        e.layout = 2;
    } else if (msg == "EVC") {
        e.value_b_width = 16;
        e.value_a_width = 5;
        e.layout = 8;
    } else if (msg == "IPA") {
        e.value_b_width = 32;
        e.layout = 2;
    } else if (msg == "IPI" || msg == "IPE") {
        e.value_b_width = 8;
        e.layout = msg == "IPI" ? 2 : 7;
    } else if (msg == "IPC" || msg == "IPR") {
        e.value_b_width = 32;
        e.data_width = 32;
        e.layout = 9;
        e.compress_mode = 1;
    } else if (c->mode_class == 2) {  // DTWD, DTRD, DTW, DTR
        e.data_width = d;
        const bool with_address = msg == "DTW" || msg == "DTR";
        if (with_address) {
            e.value_b_width = 32;
            e.value_a_width = a;
        }
        // For example, generation-2 DTR gives 11 and generation-1 DTWD gives 6; generations 2 and
        // 3 share these layouts.
        e.layout = gen == 1 ? (with_address ? 12 : 6) : (with_address ? 11 : 5);
        // Only generation 1 compresses data messages.
        e.compress_mode = gen == 1 ? 2 : 0;
    } else {  // DTA, DTWA, DTRA
        // The address-only messages, i.e. the mode_class 3 entries.
        e.value_b_width = 32;
        e.value_a_width = a;
        e.layout = gen == 1 ? 3 : 4;
        e.compress_mode = gen == 1 ? 3 : 0;
    }
    // The data-trace units of the generation-1 CPU blocks carry no value A, DTW has a variable
    // data field, and the address messages are plain addresses.
    if (gen == 1 && (unit == "DTU0" || unit == "DTU1") && (block == "TCX" || block == "TCY")) {
        // Take DTU0_TCX.DTWA: the branch above gives it layout 3 and compress mode 3, and this
        // block turns that into layout 2, compress mode 0 and no value A, as sample row 329
        // expects. DTWD keeps layout 6 and compress mode 2.
        e.value_a_width = 0;
        if (msg == "DTW") {
            e.layout = 10;
            e.compress_mode = 2;
        } else if (msg == "DTWA" || msg == "DTRA") {
            e.layout = 2;
            e.compress_mode = 0;
        }
    }
    // Class and observation point by placement.
    e.cell = cell_of(gen, unit, block);
    // Only MCX, SPB and SRI set an observation point; the SRI1/SRI2 and CPU blocks keep opoint 0.
    if (block == "MCX") {
        e.msg_class = 17;
        e.opoint = 16;
    } else if (block == "SPB") {
        e.msg_class = 160;
        e.opoint = 176;
    } else if (block == "SRI") {
        e.msg_class = 176;
        e.opoint = 249;
    } else if (block == "SRI1" || block == "SRI2") {
        // DTU0 gives 177, any other unit 178.
        e.msg_class = unit == "DTU0" ? 177 : 178;
    } else {
        // CPU blocks: DTU0 gives 193, DTU1 gives 194, and DCU, WTU, PTU and OTU give 192.
        e.msg_class = unit == "DTU0" ? 193 : unit == "DTU1" ? 194 : 192;
    }
    return true;
}

class Tables : public ::testing::TestWithParam<Generation> {
protected:
    // Each test builds a new decoder from the parameter's device id.
    void SetUp() override { decoder = make_decoder(GetParam().device); }
    std::unique_ptr<CZeptDecoder> decoder;
};

TEST_P(Tables, HoldTheRowsOfTheGenerationAndNoOthers) {
    const Generation& g = GetParam();
    // Raw table of message_definition_count rows, indexed by message id.
    const MessageDefinition* rows = decoder->definitions();
    std::size_t used = 0;
    std::set<std::string> names;
    for (uint32_t id = 0; id < message_definition_count; ++id) {
        if (rows[id].layout == layout_none) continue;
        ++used;
        // Marker rows carry no name, so only named rows take part in the uniqueness check.
        if (rows[id].name != nullptr) {
            // insert reports false in .second when the name is already present.
            EXPECT_TRUE(names.insert(rows[id].name).second) << "two rows named " << rows[id].name;
        }
    }
    EXPECT_EQ(used, g.rows);

    std::set<std::string> uncompressed;
    for (uint32_t id = 0; id < message_definition_count; ++id) {
        // Layout 2 and above with bit 5 clear selects the uncompressed rows. "(unnamed)" makes a
        // nameless one show up as a mismatch instead of building a std::string from a null
        // pointer.
        if (rows[id].layout >= 2 && (id & 0x20) == 0)
            uncompressed.insert(rows[id].name != nullptr ? rows[id].name : "(unnamed)");
    }
    const std::vector<std::string> listed = words(g.names);
    EXPECT_EQ(uncompressed, std::set<std::string>(listed.begin(), listed.end()));
    // Each name and each marker has exactly one twin, so no other row may use a layout.
    EXPECT_EQ(uncompressed.size() * 2 + g.markers.size() * 2, g.rows);
}

TEST_P(Tables, EveryMessageRowFollowsTheCatalogueAndItsPlacement) {
    const Generation& g = GetParam();
    for (uint32_t id = 0; id < message_definition_count; ++id) {
        const MessageDefinition& row = decoder->definition(id);
        // Twins (bit 5 set) and rows below layout 2 are skipped.
        if (row.layout < 2 || (id & 0x20) != 0) continue;
        // ASSERT ends this test at the first nameless row, because expected_row needs a string.
        ASSERT_NE(row.name, nullptr) << id;
        uint32_t type = 0;
        ExpectedRow e;
        ASSERT_TRUE(expected_row(g, row.name, type, e)) << row.name;
        // Row ids are type * 32 + source, e.g. 89 = 2 * 32 + 25 for DTU0_SRI1.DTA.
        const uint32_t source = id & 31;
        SCOPED_TRACE(row.name);
        EXPECT_EQ(id >> 5, type);
        EXPECT_EQ(row.data_width, e.data_width);
        EXPECT_EQ(row.value_b_width, e.value_b_width);
        EXPECT_EQ(row.value_a_width, e.value_a_width);
        EXPECT_EQ(row.id_ext_bits, e.id_ext_bits);
        EXPECT_EQ(row.layout, e.layout);
        EXPECT_EQ(row.compress_mode, e.compress_mode);
        EXPECT_EQ(row.display_flags, e.display_flags);
        EXPECT_EQ(row.msg_class, e.msg_class);
        EXPECT_EQ(row.msg_kind, e.msg_kind);
        EXPECT_EQ(row.opoint, e.opoint);
        EXPECT_EQ(row.opoint_cell, e.cell);
        // No row may have a channel other than 0.
        EXPECT_EQ(row.channel, 0);
        // Reference slots: the source, except the time stamps, mask watchpoints, increments and
        // counters, which have their own; an IPE shares the slot of the IPI of its source.
        const std::string msg = std::string(row.name).substr(std::string(row.name).find('.') + 1);
        // For example, the IPI of source 12 sits at 2 * 32 + 12 = 76 and keeps 76. Its IPE at 140
        // gets 64 + 12 = 76 too, because every IPI has type 2 and so id 64 + source.
        uint32_t slot = source;
        if (msg == "TSA" || msg == "WPM" || msg == "IPI" || msg == "EVC")
            slot = id;
        else if (msg == "IPE")
            slot = 64 + source;
        EXPECT_EQ(row.ref_slot, slot);
        // A message beyond type 7 is announced by its 8-bit id.
        if (type >= 8) {
            // id & 0xFF keeps the low 8 bits. IPR at 460 maps to IPC at 204, and DTU0_SRI1.DTRA at
            // 857 maps to DTA at 89. DTU_SPB.DTWA at 325 maps to 69, a K1g marker, because that
            // unit has no DTA.
            EXPECT_EQ(decoder->definition(id & 0xFF).id_ext_bits, 2);
        }
    }
}

TEST_P(Tables, CompressedTwinsAndMarkersAreDerivedByTheRules) {
    const Generation& g = GetParam();
    for (uint32_t id = 0; id < message_definition_count; ++id) {
        // Only uncompressed ids are visited; each twin is id + 32.
        if ((id & 0x20) != 0) continue;
        const MessageDefinition& row = decoder->definition(id);
        const MessageDefinition& twin = decoder->definition(id + 32);
        // An empty row must have an empty twin.
        if (row.layout == layout_none) {
            EXPECT_EQ(twin.layout, layout_none) << id + 32;
            continue;
        }
        SCOPED_TRACE(id);
        EXPECT_EQ(twin.data_width, row.data_width);
        EXPECT_EQ(twin.value_b_width, row.value_b_width);
        EXPECT_EQ(twin.value_a_width, row.value_a_width);
        EXPECT_EQ(twin.id_ext_bits, row.id_ext_bits);
        EXPECT_EQ(twin.layout, row.layout);
        EXPECT_EQ(twin.compress_mode, row.compress_mode);
        EXPECT_EQ(twin.display_flags, row.display_flags);
        EXPECT_EQ(twin.ref_slot, row.ref_slot);
        // Twins keep the widths, layout and slot but have no class, kind, observation point or
        // cell.
        EXPECT_EQ(twin.msg_class, 0);
        EXPECT_EQ(twin.msg_kind, 0);
        EXPECT_EQ(twin.opoint, 0);
        EXPECT_EQ(twin.opoint_cell, no_opoint_cell);
        if (row.name == nullptr) {
            EXPECT_EQ(twin.name, nullptr);
        } else {
            ASSERT_NE(twin.name, nullptr);
            // For example, "DTU0_SRI1.DTA" at 89 has the twin "DTU0_SRI1.DTAc" at 121.
            EXPECT_EQ(std::string(twin.name), std::string(row.name) + "c");
        }
    }
    for (uint16_t marker : g.markers) {
        // Both the marker and its twin at marker + 32 must be bare id-extension rows.
        for (uint16_t id : {marker, static_cast<uint16_t>(marker + 32)}) {
            const MessageDefinition& row = decoder->definition(id);
            EXPECT_EQ(row.layout, layout_id_extension) << id;
            EXPECT_EQ(row.id_ext_bits, 2) << id;
            EXPECT_EQ(row.name, nullptr) << id;
            // All width, class and kind fields must be zero.
            EXPECT_EQ(row.data_width + row.value_b_width + row.value_a_width + row.msg_class +
                          row.msg_kind,
                      0)
                << id;
            // K1g markers 69, 73, 75, 81 and 83 have sources 5, 9, 11, 17 and 19. Sources 11, 17
            // and 19 keep their source as slot; 5 and 9 get 0, as does marker 87 of the later
            // generations.
            const uint32_t source = marker & 31;
            // Generation 1 gives the markers of the CPU data-trace units (but not of TCX's first
            // one) their source as slot; all others use slot 0.
            const uint32_t slot =
                (g.number == 1 && (source == 11 || source == 17 || source == 19)) ? source : 0;
            EXPECT_EQ(row.ref_slot, slot) << id;
        }
    }
    // The decoder's own consistency check must accept the table as built.
    EXPECT_TRUE(check_definitions(decoder->definitions()));
}

// Checks the decoder's 16-entry length table, length slack and block size. The Qv3Fa variant uses
// the generation-2 table even though its number is 3.
TEST_P(Tables, GenerationMembers) {
    const Generation& g = GetParam();
    const uint8_t k1g[16] = {0, 0, 12, 16, 20, 24, 32, 40, 44, 52, 64, 76, 88, 108, 0, 0};
    const uint8_t k2g[16] = {0, 0, 12, 16, 20, 24, 32, 40, 44, 56, 64, 76, 92, 112, 0, 0};
    const uint8_t k3g[16] = {0, 0, 12, 16, 20, 24, 32, 40, 48, 60, 68, 80, 96, 112, 0, 0};
    const uint8_t* expected = g.number == 1 ? k1g : (g.number == 2 || g.qv3fa) ? k2g : k3g;
    EXPECT_EQ(std::memcmp(decoder->length_table(), expected, 16), 0);
    EXPECT_EQ(decoder->length_slack(), g.number == 1 ? 6 : g.number == 2 ? 19 : 20);
    EXPECT_EQ(decoder->block_size(), 4096u);
    // var_width_table is not read through the decoder, so it is the same for every parameter;
    // entries 13 to 15 hold 255.
    const uint8_t widths[16] = {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 64, 255, 255, 255};
    EXPECT_EQ(std::memcmp(var_width_table, widths, 16), 0);
}

// The lambda names each instantiation by label, e.g. Classes/Tables.GenerationMembers/K1g.
INSTANTIATE_TEST_SUITE_P(Classes, Tables, ::testing::ValuesIn(generations),
                         [](const ::testing::TestParamInfo<Generation>& info) {
                             return info.param.label;
                         });

TEST(MessageTables, MiniModulesOfGenerationsOneAndTwoUseSmallBlocks) {
    // A fourth make_decoder argument of 1 gives 1024-byte blocks on the qv1fx and qv2ex devices; 0
    // keeps 4096.
    EXPECT_EQ(make_decoder(qv1fx_id, 0, 0, 1)->block_size(), 1024u);
    EXPECT_EQ(make_decoder(qv2ex_id, 0, 0, 1)->block_size(), 1024u);
    EXPECT_EQ(make_decoder(qv1fx_id, 0, 0, 0)->block_size(), 4096u);
}

TEST(MessageTables, SampleRowsOfGenerationOne) {
    auto d = make_decoder(qv1fx_id);
    // 89 = 2 * 32 + 25, i.e. type 2 (DTA) of source 25.
    const MessageDefinition& dta = d->definition(89);
    EXPECT_STREQ(dta.name, "DTU0_SRI1.DTA");
    EXPECT_EQ(dta.data_width, 0);
    EXPECT_EQ(dta.value_b_width, 32);
    EXPECT_EQ(dta.value_a_width, 10);
    EXPECT_EQ(dta.id_ext_bits, 2);
    EXPECT_EQ(dta.layout, 3);
    EXPECT_EQ(dta.compress_mode, 3);
    EXPECT_EQ(dta.display_flags, 0);
    // The slot is the source, 25.
    EXPECT_EQ(dta.ref_slot, 25);
    EXPECT_EQ(dta.msg_class, 177);
    EXPECT_EQ(dta.msg_kind, 136);
    // SRI1 sets no observation point, so opoint stays 0 while the cell is k1g_cell_sri1.
    EXPECT_EQ(dta.opoint, 0);
    EXPECT_EQ(dta.opoint_cell, k1g_cell_sri1);
    // 121 = 89 + 32, the compressed twin.
    const MessageDefinition& dtac = d->definition(121);
    EXPECT_STREQ(dtac.name, "DTU0_SRI1.DTAc");
    EXPECT_EQ(dtac.layout, 3);
    EXPECT_EQ(dtac.ref_slot, 25);
    EXPECT_EQ(dtac.msg_class + dtac.msg_kind + dtac.opoint, 0);

    // 204 = 6 * 32 + 12 and 460 = 14 * 32 + 12, both of source 12.
    EXPECT_STREQ(d->definition(204).name, "PTU_TCX.IPC");
    EXPECT_STREQ(d->definition(460).name, "PTU_TCX.IPR");
    EXPECT_EQ(d->definition(204).msg_kind, 50);
    EXPECT_EQ(d->definition(460).msg_kind, 53);
    EXPECT_EQ(d->definition(460).ref_slot, 12);
    EXPECT_EQ(d->definition(460).opoint_cell, k1g_cell_tcx);

    // 325, 581 and 837 are types 10, 18 and 26 of source 5.
    EXPECT_STREQ(d->definition(325).name, "DTU_SPB.DTWA");
    EXPECT_STREQ(d->definition(581).name, "DTU_SPB.DTRD");
    EXPECT_STREQ(d->definition(837).name, "DTU_SPB.DTRA");
    // 329 = 10 * 32 + 9, i.e. source 9. The generation-1 CPU-block rule gives it layout 2.
    EXPECT_STREQ(d->definition(329).name, "DTU0_TCX.DTWA");
    EXPECT_EQ(d->definition(329).layout, 2);
    // 69 = 2 * 32 + 5 is the DTA position of source 5, and it holds a marker instead.
    EXPECT_EQ(d->definition(69).layout, layout_id_extension);
}

TEST(MessageTables, SampleRowsOfGenerationThree) {
    for (uint32_t device : {qv3fx_id, qv3fx_a_step1_id}) {
        auto d = make_decoder(device);
        // Row 4 is type 0 of source 4.
        const MessageDefinition& dst = d->definition(4);
        EXPECT_STREQ(dst.name, "DCU_TCZ.DST");
        EXPECT_EQ(dst.value_b_width, device == qv3fx_id ? 18 : 15);
        // The compressed twin keeps the same width.
        EXPECT_EQ(d->definition(4 + 32).value_b_width, device == qv3fx_id ? 18 : 15);
        EXPECT_EQ(dst.layout, 2);
        EXPECT_EQ(dst.display_flags, 1);
        EXPECT_EQ(dst.ref_slot, 4);
        EXPECT_EQ(dst.msg_class, 192);
        EXPECT_EQ(dst.msg_kind, 176);
        // cell_of gives k3g_cell_core_tcx + 2 here, so both tests together require
        // k3g_cell_core_tcz to equal that.
        EXPECT_EQ(dst.opoint_cell, k3g_cell_core_tcz);
        // 143 = 4 * 32 + 15. EVC uses its own id as its slot.
        const MessageDefinition& evc = d->definition(143);
        EXPECT_STREQ(evc.name, "WTU_MCX.EVC");
        EXPECT_EQ(evc.value_b_width, 16);
        EXPECT_EQ(evc.value_a_width, 5);
        EXPECT_EQ(evc.layout, 8);
        EXPECT_EQ(evc.ref_slot, 143);
        EXPECT_EQ(evc.msg_class, 17);
        EXPECT_EQ(evc.msg_kind, 168);
        EXPECT_EQ(evc.opoint, 16);
        EXPECT_EQ(evc.opoint_cell, no_opoint_cell);
    }
}

// unit_name gives the text before the '.' of a source's type-0 row, e.g. source 12 from
// PTU_TCX.IPA at row 12. Each source in this list must give "".
TEST(MessageTables, UnitNamesComeFromTheTypeZeroRows) {
    auto d = make_decoder(qv1fx_id);
    for (uint32_t source : {0u, 3u, 7u, 13u, 15u, 21u, 23u, 28u, 30u})
        EXPECT_STREQ(d->unit_name(source), "") << source;
    EXPECT_STREQ(d->unit_name(12), "PTU_TCX");
    // Source 25 comes from DTU0_SRI1.DTWD at row 25, and source 1 from TSU_MCX.TSR.
    EXPECT_STREQ(d->unit_name(25), "DTU0_SRI1");
    EXPECT_STREQ(d->unit_name(1), "TSU_MCX");

    // An all-zero table with one named row exercises copy_unit_names directly.
    MessageDefinition rows[message_definition_count] = {};
    rows[5].name = "ABCDEFGHIJKLMNOPQRS.X";  // a unit name longer than 15 characters is cut
    char names[32][16];
    // Pre-filling with 'x' shows whether every 16-byte slot is written, including those of
    // nameless rows.
    std::memset(names, 'x', sizeof(names));
    copy_unit_names(rows, names);
    // 15 characters plus the terminator fill the 16-byte slot.
    EXPECT_STREQ(names[5], "ABCDEFGHIJKLMNO");
    EXPECT_STREQ(names[6], "");
}

// copy_source_block copies each type row of source 12 into source 20 and recomputes the reference
// slots for the new source.
TEST(MessageTables, CopySourceBlockMovesSlotsWithTheSource) {
    auto d = make_decoder(qv1fx_id);
    std::vector<MessageDefinition> rows(d->definitions(),
                                        d->definitions() + message_definition_count);
    // Clears all 32 type rows of source 20, twins included, because twins occupy the odd types.
    for (uint32_t t = 0; t < 32; ++t) rows[t * 32 + 20] = MessageDefinition{};
    rows[8 * 32 + 20].layout = 2;  // an unused type of source 12 leaves the destination row alone
    rows[8 * 32 + 20].ref_slot = 999;
    // Source 12 is PTU_TCX, so IPA, IPI, IPE and their twins are copied.
    copy_source_block(rows.data(), 12, 20);
    EXPECT_EQ(rows[20].ref_slot, 20);                 // IPA: slot = source
    EXPECT_EQ(rows[64 + 20].ref_slot, 84);            // IPI: own id
    EXPECT_EQ(rows[128 + 20].ref_slot, 84);           // IPE: the IPI's slot
    EXPECT_EQ(rows[96 + 20].ref_slot, 84);            // IPIc
    EXPECT_STREQ(rows[64 + 20].name, "PTU_TCX.IPI");  // the builders rename copied rows themselves
    EXPECT_EQ(rows[8 * 32 + 20].ref_slot, 999);
}

// Row 44 = 12 + 32 is the twin of row 12; removing only its name must make the check fail.
TEST(MessageTables, CheckDefinitionsNoticesAMissingTwinName) {
    auto d = make_decoder(qv2fx_id);
    std::vector<MessageDefinition> rows(d->definitions(),
                                        d->definitions() + message_definition_count);
    EXPECT_TRUE(check_definitions(rows.data()));
    rows[12 + 32].name = nullptr;
    EXPECT_FALSE(check_definitions(rows.data()));
}

}  // namespace
}  // namespace zept::test
