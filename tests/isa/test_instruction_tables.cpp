// The constant instruction-set tables: the base records, the two base decode maps and the patch
// sets, checked against their counts, per-value distributions and the rows that other parts of the
// decoder depend on.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "isa/patch_sets.h"
#include "isa/tables/instruction_table_rows.h"

namespace zept {
namespace {

using Histogram = std::map<int32_t, int>;

// Counts how many base records give each value of one column, with the column picked by the
// callable; std::map keeps the values in ascending order, so an expected Histogram literal can be
// compared to the result directly.
template <typename Field>
Histogram histogram(Field field) {
    // operator[] adds a missing value at 0 before the increment, so a value seen once ends at 1
    // and a value never seen has no entry.
    Histogram counts;
    for (const BaseInstructionRow& row : base_instruction_rows()) ++counts[field(row)];
    return counts;
}

// A clear low bit in the first opcode byte marks a 16-bit record. For example, CALL with op1 0x5C
// gives 0x5C & 1 = 0, so it is 16-bit, while CALL with 0x6D is 32-bit; RulesThatTieColumnsTogether
// ties this split to the formats 147 to 192.
bool is_16bit(const BaseInstructionRow& row) { return (row.op1 & 1) == 0; }

// Linear scan that returns the first record with this id, or nullptr when none has it, as for any
// id in the patch list below. Callers that dereference the result directly depend on the id being
// present.
const BaseInstructionRow* base_row(int32_t id) {
    for (const BaseInstructionRow& row : base_instruction_rows())
        if (row.id == id) return &row;
    return nullptr;
}

TEST(BaseInstructionRecords, IdsAreTheFixedNumbering) {
    const auto rows = base_instruction_rows();
    // ASSERT stops the test here on a wrong count, before the per-id checks can add a flood of
    // follow-on failures.
    ASSERT_EQ(rows.size(), 791u);
    std::set<int32_t> ids;
    for (const BaseInstructionRow& row : rows) {
        EXPECT_GE(row.id, 1);
        EXPECT_LE(row.id, 914);
        // std::set::insert returns false in .second for a value already present, which reports a
        // duplicate id.
        EXPECT_TRUE(ids.insert(row.id).second) << "id " << row.id << " twice";
    }
    // The ids the base table leaves to the version patches.
    const std::set<int32_t> patch_ids = {
        3,   4,   27,  80,  81,  82,  88,  89,  90,  96,  97,  98,  99,  100, 101, 102, 103, 104,
        108, 109, 110, 114, 115, 116, 127, 138, 140, 141, 142, 143, 144, 145, 146, 149, 150, 151,
        152, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 170, 171, 172, 174, 175, 176, 207,
        208, 209, 210, 211, 212, 213, 215, 226, 227, 241, 253, 254, 277, 279, 291, 313, 320, 340,
        341, 342, 353, 360, 392, 396, 410, 415, 505, 506, 512, 517, 518, 527, 528, 529, 531, 546,
        633, 639, 659, 660, 661, 662, 663, 680, 681, 715, 716, 718, 720, 721, 722, 727, 779, 786,
        802, 815, 816, 817, 828, 859, 876, 877, 878, 879, 880, 890, 892, 893, 895};
    // Guards the literal list itself. 791 base ids plus 123 patch ids make 914, so the two sets
    // together can fill 1 to 914 exactly.
    ASSERT_EQ(patch_ids.size(), 123u);
    // Both counts are 0 or 1, so "not equal" means exactly one set holds the id. Id 3 passes by
    // being only in patch_ids, and id 1 by being only in the base.
    for (int32_t id = 1; id <= 914; ++id)
        EXPECT_NE(ids.count(id), patch_ids.count(id)) << "id " << id;
    // std::set is ordered, so begin() and rbegin() give the smallest and largest id, which pins
    // both ends of the numbering.
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_STREQ(base_row(1)->mnemonic, "ABS");
    EXPECT_EQ(*ids.rbegin(), 914);
    EXPECT_STREQ(base_row(914)->mnemonic, "XOR.T");
}

TEST(BaseInstructionRecords, RowsAreOrderedByMnemonicOpcodeAndKeyAndIdsFollowTheMnemonics) {
    const auto rows = base_instruction_rows();
    // Starts at 1 so that each row is compared with the one before it.
    for (std::size_t n = 1; n < rows.size(); ++n) {
        // Tuples compare column by column: the mnemonic as std::string, by bytes, then op1, then
        // op2. A strict less-than also rejects two rows that agree in all three columns.
        const auto key = [](const BaseInstructionRow& r) {
            return std::make_tuple(std::string(r.mnemonic), r.op1, r.op2);
        };
        EXPECT_LT(key(rows[n - 1]), key(rows[n])) << rows[n].mnemonic << " id " << rows[n].id;
        // Ids number the mnemonics in byte order: a greater mnemonic never has a smaller id.
        if (std::strcmp(rows[n - 1].mnemonic, rows[n].mnemonic) < 0) {
            // The inner scan is quadratic, but it runs only at the 336 boundaries between the 337
            // mnemonics.
            for (std::size_t m = 0; m < n; ++m)
                EXPECT_LT(rows[m].id, rows[n].id) << rows[m].mnemonic << " / " << rows[n].mnemonic;
        }
    }
}

TEST(BaseInstructionRecords, MnemonicsOpcodesAndSizes) {
    std::map<std::string, int> per_mnemonic;
    std::set<int32_t> op1s;
    int sixteen = 0;
    for (const BaseInstructionRow& row : base_instruction_rows()) {
        ++per_mnemonic[row.mnemonic];
        op1s.insert(row.op1);
        // The bool converts to 0 or 1, so this counts the 16-bit records.
        sixteen += is_16bit(row);
        // op1 must fit one byte. op2 is bounded separately by 234.
        EXPECT_GE(row.op1, 0);
        EXPECT_LE(row.op1, 255);
        EXPECT_GE(row.op2, 0);
        EXPECT_LE(row.op2, 234);
        // Mnemonics may use only upper-case letters, digits and dots, as in "Q31TOF" or "LD.W".
        for (const char* c = row.mnemonic; *c; ++c)
            EXPECT_TRUE((*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '.')
                << row.mnemonic;
    }
    EXPECT_EQ(per_mnemonic.size(), 337u);
    EXPECT_EQ(op1s.size(), 189u);
    EXPECT_EQ(sixteen, 107);
    // Restates the split: 791 records minus 107 16-bit ones leaves 684 32-bit ones.
    EXPECT_EQ(791 - sixteen, 684);

    // Second-level histogram: for each record count, how many mnemonics have that many records.
    Histogram records_per_mnemonic;
    int with_several = 0, records_of_several = 0;
    for (const auto& [mnemonic, count] : per_mnemonic) {
        ++records_per_mnemonic[count];
        if (count > 1) {
            ++with_several;
            records_of_several += count;
        }
    }
    // The counts sum to the 337 mnemonics. Their weighted sum gives the 791 records: 156·1 + 97·2
    // + 13·3 + 37·4 + 9·5 + 11·6 + 2·8 + 8·10 + 11 + 3·12 = 791.
    EXPECT_EQ(records_per_mnemonic, (Histogram{{1, 156},
                                               {2, 97},
                                               {3, 13},
                                               {4, 37},
                                               {5, 9},
                                               {6, 11},
                                               {8, 2},
                                               {10, 8},
                                               {11, 1},
                                               {12, 3}}));
    // These follow from the histogram: 337 − 156 = 181 mnemonics with more than one record,
    // holding 791 − 156 = 635 records.
    EXPECT_EQ(with_several, 181);
    EXPECT_EQ(records_of_several, 635);
    // ST.A is the single mnemonic with 11 records, and LD.A, LD.W and ST.W are the three with 12.
    EXPECT_EQ(per_mnemonic["ST.A"], 11);
    EXPECT_EQ(per_mnemonic["LD.A"], 12);
    EXPECT_EQ(per_mnemonic["LD.W"], 12);
    EXPECT_EQ(per_mnemonic["ST.W"], 12);
}

TEST(BaseInstructionRecords, ValueDistributionsOfEveryColumn) {
    // Each expected histogram below sums to 791, one entry per record.
    EXPECT_EQ(histogram([](const BaseInstructionRow& r) { return r.subformat; }),
              (Histogram{{0, 250},
                         {1, 52},
                         {2, 77},
                         {3, 282},
                         {4, 28},
                         {5, 19},
                         {6, 27},
                         {7, 5},
                         {8, 11},
                         {9, 7},
                         {10, 10},
                         {11, 1},
                         {14, 22}}));
    // The 113 records with kind 0 are exactly the 108 with place 0 plus the 5 with place 12, as
    // the rule in RulesThatTieColumnsTogether requires.
    EXPECT_EQ(histogram([](const BaseInstructionRow& r) { return r.dest_kind; }),
              (Histogram{{0, 113}, {1, 501}, {2, 8}, {3, 169}}));
    EXPECT_EQ(histogram([](const BaseInstructionRow& r) { return r.dest_place; }),
              (Histogram{{0, 108},
                         {1, 91},
                         {2, 25},
                         {4, 54},
                         {5, 476},
                         {6, 8},
                         {7, 14},
                         {8, 2},
                         {10, 7},
                         {12, 5},
                         {14, 1}}));
    // The single sign_mode 9 record is LOOP id 393, and the three sign_mode 12 records are all
    // LEA. EveryFlowRecord and RulesThatTieColumnsTogether check these two cases.
    EXPECT_EQ(histogram([](const BaseInstructionRow& r) { return r.sign_mode; }),
              (Histogram{{0, 354}, {1, 148}, {2, 269}, {3, 16}, {9, 1}, {12, 3}}));
    // SVLCX (id 869) and RSLCX (id 729) in SampleRecords account for the single 18 and the single
    // 19.
    EXPECT_EQ(histogram([](const BaseInstructionRow& r) { return r.scale; }), (Histogram{{0, 633},
                                                                                         {1, 26},
                                                                                         {2, 38},
                                                                                         {4, 59},
                                                                                         {8, 24},
                                                                                         {18, 1},
                                                                                         {19, 1},
                                                                                         {20, 4},
                                                                                         {21, 4},
                                                                                         {22, 1}}));
    // The formats 147 to 192 together hold 107 records, matching the 16-bit count, which
    // RulesThatTieColumnsTogether requires. Format 42 holds 5 records, the same 5 post-increment
    // cache forms checked there.
    EXPECT_EQ(
        histogram([](const BaseInstructionRow& r) { return r.format; }),
        (Histogram{
            {1, 10},   {2, 4},   {3, 2},   {4, 1},   {5, 1},    {6, 5},    {7, 1},   {8, 6},
            {10, 10},  {11, 16}, {12, 10}, {13, 9},  {14, 9},   {16, 9},   {17, 9},  {18, 9},
            {19, 2},   {20, 1},  {22, 1},  {23, 5},  {24, 3},   {25, 2},   {26, 1},  {28, 1},
            {29, 5},   {30, 3},  {31, 2},  {32, 1},  {34, 1},   {35, 5},   {42, 5},  {43, 2},
            {44, 1},   {46, 1},  {47, 5},  {48, 5},  {49, 2},   {50, 1},   {52, 1},  {53, 5},
            {54, 3},   {56, 1},  {57, 8},  {58, 2},  {59, 2},   {60, 2},   {61, 1},  {62, 1},
            {63, 8},   {64, 40}, {65, 2},  {66, 24}, {67, 1},   {68, 1},   {69, 8},  {70, 10},
            {71, 1},   {72, 1},  {73, 1},  {74, 1},  {75, 5},   {76, 2},   {78, 1},  {81, 2},
            {82, 6},   {83, 2},  {84, 1},  {85, 1},  {86, 10},  {87, 65},  {88, 14}, {89, 10},
            {90, 7},   {91, 2},  {92, 1},  {93, 3},  {95, 24},  {96, 3},   {99, 2},  {100, 2},
            {101, 3},  {102, 3}, {103, 2}, {104, 3}, {105, 3},  {106, 2},  {107, 2}, {108, 5},
            {109, 2},  {110, 1}, {111, 1}, {112, 1}, {115, 1},  {116, 1},  {117, 7}, {118, 6},
            {119, 2},  {120, 2}, {121, 4}, {122, 4}, {123, 16}, {124, 16}, {125, 4}, {126, 20},
            {127, 16}, {128, 4}, {129, 4}, {130, 4}, {131, 4},  {132, 8},  {133, 8}, {134, 4},
            {135, 8},  {136, 8}, {137, 8}, {138, 8}, {139, 8},  {140, 6},  {141, 2}, {142, 1},
            {143, 1},  {144, 1}, {145, 2}, {146, 1}, {147, 2},  {148, 2},  {149, 2}, {150, 3},
            {151, 2},  {152, 6}, {153, 2}, {154, 1}, {155, 1},  {156, 1},  {157, 1}, {158, 1},
            {159, 1},  {160, 1}, {161, 2}, {162, 4}, {163, 4},  {164, 4},  {165, 4}, {166, 1},
            {168, 6},  {169, 2}, {170, 1}, {171, 3}, {172, 1},  {173, 4},  {174, 3}, {175, 1},
            {176, 3},  {177, 1}, {178, 3}, {179, 2}, {180, 2},  {181, 2},  {182, 4}, {183, 1},
            {184, 2},  {185, 8}, {186, 1}, {187, 1}, {188, 3},  {189, 1},  {190, 3}, {191, 1},
            {192, 3},  {194, 14}}));
}

TEST(BaseInstructionRecords, ClassesBySize) {
    // The pair counts 16-bit records first and 32-bit records second. The 16-bit column sums to
    // 107.
    std::map<int32_t, std::pair<int, int>> by_class;  // class -> (16-bit, 32-bit)
    for (const BaseInstructionRow& row : base_instruction_rows())
        ++(is_16bit(row) ? by_class[row.iclass].first : by_class[row.iclass].second);
    // Classes 10 to 17 sum to 46 + 3 + 2 + 2 + 1 + 4 = 58 records, the count EveryFlowRecord
    // expects.
    const std::map<int32_t, std::pair<int, int>> expected = {
        {0, {37, 243}}, {1, {5, 5}},    {2, {18, 59}}, {3, {0, 5}},    {4, {18, 43}}, {5, {0, 5}},
        {6, {0, 1}},    {7, {0, 6}},    {8, {0, 6}},   {10, {18, 28}}, {11, {1, 2}},  {12, {1, 1}},
        {13, {1, 1}},   {14, {0, 1}},   {17, {1, 3}},  {18, {2, 25}},  {19, {0, 2}},  {20, {1, 13}},
        {22, {3, 10}},  {23, {1, 208}}, {35, {0, 15}}, {36, {0, 2}}};
    EXPECT_EQ(by_class, expected);

    // A mnemonic can fall in several classes. MOV.A, for example, is listed under both class 1 and
    // class 22.
    std::map<int32_t, std::set<std::string>> mnemonics;
    for (const BaseInstructionRow& row : base_instruction_rows())
        mnemonics[row.iclass].insert(row.mnemonic);
    EXPECT_EQ(mnemonics[0].size(), 172u);
    EXPECT_EQ(mnemonics[23].size(), 49u);
    EXPECT_EQ(mnemonics[1],
              (std::set<std::string>{"ADD.A", "ADDIH.A", "MOV.A", "MOV.AA", "MOVH.A", "SUB.A"}));
    EXPECT_EQ(mnemonics[22], (std::set<std::string>{"ADDSC.A", "ADDSC.AT", "EQ.A", "EQZ.A", "GE.A",
                                                    "LT.A", "MOV.A", "MOV.D", "NE.A", "NEZ.A"}));
    EXPECT_EQ(mnemonics[18], (std::set<std::string>{"CACHEA.W", "CACHEA.WI", "CACHEI.W",
                                                    "CACHEI.WI", "DEBUG", "DSYNC", "ISYNC", "MFCR",
                                                    "NOP", "RSTV", "SYSCALL", "TRAPSV", "TRAPV"}));
    EXPECT_EQ(mnemonics[20],
              (std::set<std::string>{"BISR", "CACHEA.I", "MTCR", "TLBDEMAP", "TLBFLUSH.A",
                                     "TLBFLUSH.B", "TLBMAP", "TLBPROBE.A", "TLBPROBE.I"}));
    EXPECT_EQ(mnemonics[35],
              (std::set<std::string>{"ADD.F", "CMP.F", "DIV.F", "FTOI", "FTOIZ", "FTOQ31",
                                     "FTOQ31Z", "FTOU", "FTOUZ", "ITOF", "MUL.F", "Q31TOF",
                                     "QSEED.F", "SUB.F", "UTOF"}));
}

TEST(BaseInstructionRecords, RulesThatTieColumnsTogether) {
    std::set<std::string> sign2_mnemonics, subformat14_mnemonics;
    for (const BaseInstructionRow& row : base_instruction_rows()) {
        // Printers 147 to 192 serve 16-bit instructions only, the others 32-bit ones only.
        EXPECT_EQ(is_16bit(row), row.format >= 147 && row.format <= 192) << row.id;
        if (is_16bit(row)) {
            EXPECT_NE(row.dest_place, 5) << row.id;
            EXPECT_NE(row.dest_place, 6) << row.id;
        }
        // No destination exactly when there is no destination place (RET, RFE and RFM name one).
        EXPECT_EQ(row.dest_kind == 0, row.dest_place == 0 || row.dest_place == 12) << row.id;
        if (row.dest_place == 12) {
            EXPECT_EQ(row.dest_kind, 0) << row.id;
        }
        // Distinct mnemonics, not records: 269 records carry sign_mode 2, spread over 106
        // mnemonics.
        if (row.sign_mode == 2) sign2_mnemonics.insert(row.mnemonic);
        // All 22 subformat 14 records are in class 23, and they cover just the five mnemonics
        // listed below.
        if (row.subformat == 14) {
            EXPECT_EQ(row.iclass, 23) << row.id;
            subformat14_mnemonics.insert(row.mnemonic);
        }
        // rfind with position 0 matches only at the start, so this is a prefix test. All 8 kind 2
        // records must begin with CADD or CSUB.
        if (row.dest_kind == 2) {
            EXPECT_TRUE(std::string(row.mnemonic).rfind("CADD", 0) == 0 ||
                        std::string(row.mnemonic).rfind("CSUB", 0) == 0)
                << row.id;
        }
        // The histogram's three sign_mode 12 records must all be LEA.
        if (row.sign_mode == 12) {
            EXPECT_STREQ(row.mnemonic, "LEA");
        }
    }
    EXPECT_EQ(sign2_mnemonics.size(), 106u);
    EXPECT_EQ(subformat14_mnemonics,
              (std::set<std::string>{"MUL.H", "MUL.Q", "MULM.H", "MULR.H", "MULR.Q"}));
    // The post-increment cache forms print an access size of 0.
    for (int32_t id : {77, 85, 93, 107, 113}) {
        EXPECT_EQ(base_row(id)->format, 42) << id;
        EXPECT_EQ(base_row(id)->scale, 0) << id;
    }
}

// Every program-flow record, as the flow classification depends on it.
struct FlowRow {
    // These mirror the base record's columns except scale, which EveryFlowRecord compares with
    // zero for every entry.
    int32_t id;
    const char* mnemonic;
    int32_t op1, op2, format, subformat, dest_kind, dest_place, iclass, sign_mode;
};
// clang-format off
const FlowRow flow_rows[] = {
    {123, "CALL",   0x5C, 0, 147, 2, 1, 10, 17, 1},
    {124, "CALL",   0x6D, 0,   8, 2, 1, 10, 17, 1},
    {125, "CALLA",  0xED, 0,   8, 3, 1, 10, 17, 0},
    {126, "CALLI",  0x2D, 0,  93, 0, 1, 10, 17, 0},
    {247, "J",      0x1D, 0,   8, 2, 0,  0, 10, 1},
    {248, "J",      0x3C, 0, 147, 2, 0,  0, 10, 1},
    {249, "JA",     0x9D, 0,   8, 3, 0,  0, 10, 0},
    {250, "JEQ",    0x1E, 0, 149, 4, 0,  0, 10, 1},
    {251, "JEQ",    0x3E, 0, 151, 3, 0,  0, 10, 1},
    {252, "JEQ",    0x5F, 0,  63, 1, 0,  0, 10, 1},
    {255, "JEQ",    0xDF, 0,  57, 4, 0,  0, 10, 1},
    {256, "JEQ.A",  0x7D, 0,  59, 1, 0,  0, 10, 1},
    {257, "JGE",    0x7F, 0,  63, 1, 0,  0, 10, 1},
    {258, "JGE",    0xFF, 0,  57, 4, 0,  0, 10, 1},
    {259, "JGE.U",  0x7F, 1,  63, 1, 0,  0, 10, 2},
    {260, "JGE.U",  0xFF, 1,  57, 4, 0,  0, 10, 2},
    {261, "JGEZ",   0xCE, 0, 152, 3, 0,  0, 10, 1},
    {262, "JGTZ",   0x4E, 0, 152, 3, 0,  0, 10, 1},
    {263, "JI",     0x2D, 3,  93, 0, 0,  0, 10, 0},
    {264, "JI",     0xDC, 0, 166, 0, 0,  0, 10, 0},
    {265, "JL",     0x5D, 0,   8, 2, 1, 10, 10, 1},
    {266, "JLA",    0xDD, 0,   8, 3, 1, 10, 10, 0},
    {267, "JLEZ",   0x8E, 0, 152, 3, 0,  0, 10, 1},
    {268, "JLI",    0x2D, 2,  93, 0, 1, 10, 10, 0},
    {269, "JLT",    0x3F, 0,  63, 1, 0,  0, 10, 1},
    {270, "JLT",    0xBF, 0,  57, 4, 0,  0, 10, 1},
    {271, "JLT.U",  0x3F, 1,  63, 1, 0,  0, 10, 2},
    {272, "JLT.U",  0xBF, 1,  57, 4, 0,  0, 10, 2},
    {273, "JLTZ",   0x0E, 0, 152, 3, 0,  0, 10, 1},
    {274, "JNE",    0x5E, 0, 149, 4, 0,  0, 10, 1},
    {275, "JNE",    0x5F, 1,  63, 1, 0,  0, 10, 1},
    {276, "JNE",    0x7E, 0, 151, 3, 0,  0, 10, 1},
    {278, "JNE",    0xDF, 1,  57, 4, 0,  0, 10, 1},
    {280, "JNE.A",  0x7D, 1,  59, 1, 0,  0, 10, 1},
    {281, "JNED",   0x1F, 1,  63, 1, 1,  1, 10, 1},
    {282, "JNED",   0x9F, 1,  57, 4, 1,  1, 10, 1},
    {283, "JNEI",   0x1F, 0,  63, 1, 1,  1, 10, 1},
    {284, "JNEI",   0x9F, 0,  57, 4, 1,  1, 10, 1},
    {285, "JNZ",    0xEE, 0, 148, 2, 0,  0, 10, 1},
    {286, "JNZ",    0xF6, 0, 152, 3, 0,  0, 10, 1},
    {287, "JNZ.A",  0x7C, 0, 150, 3, 0,  0, 10, 1},
    {288, "JNZ.A",  0xBD, 1,  60, 1, 0,  0, 10, 1},
    {289, "JNZ.T",  0x6F, 1,  58, 5, 0,  0, 10, 1},
    {290, "JNZ.T",  0xAE, 0, 153, 9, 0,  0, 10, 1},
    {292, "JZ",     0x6E, 0, 148, 2, 0,  0, 10, 1},
    {293, "JZ",     0x76, 0, 152, 3, 0,  0, 10, 1},
    {294, "JZ.A",   0xBC, 0, 150, 3, 0,  0, 10, 1},
    {295, "JZ.A",   0xBD, 0,  60, 1, 0,  0, 10, 1},
    {296, "JZ.T",   0x2E, 0, 153, 9, 0,  0, 10, 1},
    {297, "JZ.T",   0x6F, 0,  58, 5, 0,  0, 10, 1},
    {393, "LOOP",   0xFC, 0, 150, 3, 1,  4, 11, 9},
    {394, "LOOP",   0xFD, 0,  61, 1, 1,  4, 11, 1},
    {395, "LOOPU",  0xFD, 1,  62, 1, 0,  0, 11, 1},
    {723, "RET",    0x00, 9, 165, 0, 0, 12, 12, 0},
    {724, "RET",    0x0D, 6, 194, 0, 0, 12, 12, 0},
    {725, "RFE",    0x00, 8, 165, 0, 0, 12, 13, 0},
    {726, "RFE",    0x0D, 7, 194, 0, 0, 12, 13, 0},
    {728, "RFM",    0x0D, 5, 194, 0, 0, 12, 14, 0},
};
// clang-format on

TEST(BaseInstructionRecords, EveryFlowRecord) {
    // Classes 10 to 17 hold 58 records, and flow_rows has 58 distinct ids, each checked to be in
    // that range. Together this makes the table exactly the set of flow records.
    int flow_records = 0;
    for (const BaseInstructionRow& row : base_instruction_rows())
        flow_records += row.iclass >= 10 && row.iclass <= 17;
    EXPECT_EQ(flow_records, 58);
    // This is a named variable because std::tie binds only lvalues. A literal 0 could not stand in
    // the tuple of references.
    const int32_t no_access = 0;  // flow records access no memory
    for (const FlowRow& expected : flow_rows) {
        // Adds the id to every failure message raised in this loop iteration.
        SCOPED_TRACE(expected.id);
        const BaseInstructionRow* row = base_row(expected.id);
        // ASSERT leaves the test on nullptr, so the dereferences below never see a missing record.
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->mnemonic, expected.mnemonic);
        // std::tie builds tuples of references. One comparison covers all nine columns, and a
        // failure prints both tuples.
        EXPECT_EQ(std::tie(row->op1, row->op2, row->format, row->subformat, row->dest_kind,
                           row->dest_place, row->iclass, row->sign_mode, row->scale),
                  std::tie(expected.op1, expected.op2, expected.format, expected.subformat,
                           expected.dest_kind, expected.dest_place, expected.iclass,
                           expected.sign_mode, no_access));
    }
}

// Records the disassembly of common words depends on, and records that share an opcode and key.
TEST(BaseInstructionRecords, SampleRecords) {
    // Same columns as FlowRow, plus scale, which varies among these samples.
    struct Sample {
        int32_t id;
        const char* mnemonic;
        int32_t op1, op2, format, subformat, dest_kind, dest_place, iclass, sign_mode, scale;
    };
    // clang-format off
    const Sample samples[] = {
        {683, "NOP", 0x00, 0x00, 165, 0, 0, 0, 18, 0, 0},      // 16-bit NOP
        {540, "MOVH", 0x7B, 0x00, 75, 5, 1, 5, 0, 3, 0},       // constant into the upper half
        {374, "LD.W", 0x58, 0x00, 155, 8, 1, 7, 2, 0, 4},      // D15 from [A10] with a scaled constant
        {822, "ST.H", 0xA4, 0x00, 190, 0, 1, 4, 4, 0, 2},      // post-increment store
        {314, "LD.B", 0x09, 0x00, 16, 3, 1, 1, 2, 1, 1},       // post-increment load with offset
        {646, "MUL.Q", 0x93, 0x01, 100, 14, 1, 5, 23, 2, 0},   // lower half-word operand
        {1, "ABS", 0x0B, 0x1C, 90, 0, 1, 5, 0, 0, 0},
        {139, "CMP.F", 0x4B, 0x00, 88, 0, 1, 5, 35, 0, 0},
        {147, "COP3RR", 0x4B, 0x00, 88, 0, 1, 5, 0, 0, 0},
        {148, "COP3RRR", 0x6B, 0x00, 115, 0, 3, 5, 0, 0, 0},
        {713, "PACK", 0x6B, 0x00, 116, 0, 1, 5, 0, 0, 0},
        {43, "ADDSC.A", 0x10, 0x00, 186, 7, 1, 2, 22, 2, 0},
        {835, "ST.T", 0xD5, 0x00, 7, 6, 0, 0, 6, 0, 22},
        {869, "SVLCX", 0x0D, 0x08, 194, 0, 0, 0, 5, 0, 18},
        {729, "RSLCX", 0x0D, 0x09, 194, 0, 0, 0, 3, 0, 19},
        {389, "LEA", 0x49, 0x28, 12, 3, 1, 2, 2, 12, 0},
        {857, "SUB.A", 0x20, 0x00, 157, 8, 1, 14, 1, 2, 0},
    };
    // clang-format on
    for (const Sample& s : samples) {
        // The id is attached to failures so that a mismatch points at its sample.
        SCOPED_TRACE(s.id);
        const BaseInstructionRow* row = base_row(s.id);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->mnemonic, s.mnemonic);
        // CMP.F (139) and COP3RR (147) share op1 0x4B and op2 0, and COP3RRR (148) and PACK (713)
        // share 0x6B and 0. The secondary-map test shows how their keys still differ.
        EXPECT_EQ(std::tie(row->op1, row->op2, row->format, row->subformat, row->dest_kind,
                           row->dest_place, row->iclass, row->sign_mode, row->scale),
                  std::tie(s.op1, s.op2, s.format, s.subformat, s.dest_kind, s.dest_place, s.iclass,
                           s.sign_mode, s.scale));
    }
}

TEST(BasePrimaryMap, LeavesAndBranches) {
    const auto rows = base_primary_rows();
    ASSERT_EQ(rows.size(), 193u);
    std::set<int32_t> bytes, leaf_ids;
    std::map<std::pair<int32_t, int32_t>, int> branch_fields;
    int leaves = 0;
    for (const PrimaryMapRow& row : rows) {
        EXPECT_TRUE(bytes.insert(row.op1).second) << row.op1;
        // Kind 0 is a leaf. It names one record directly and leaves shift and mask at −1.
        if (row.kind == 0) {
            ++leaves;
            EXPECT_EQ(row.shift, -1);
            EXPECT_EQ(row.mask, -1);
            leaf_ids.insert(row.id);
            const BaseInstructionRow* record = base_row(row.id);
            ASSERT_NE(record, nullptr) << row.op1;
            // A leaf's record must have op2 0 and, except for id 43 (op1 0x10), the same op1 as
            // the byte it stands under.
            EXPECT_EQ(record->op2, 0) << row.op1;
            if (row.id == 43) {
                EXPECT_EQ(record->op1, 0x10);
            } else {
                EXPECT_EQ(record->op1, row.op1);
            }
        } else {
            // Anything that is not a leaf must be kind 1, a branch with id −1 that selects its key
            // through shift and mask.
            EXPECT_EQ(row.kind, 1);
            EXPECT_EQ(row.id, -1);
            ++branch_fields[{row.shift, row.mask}];
            // Even (16-bit) branch bytes all use shift 12 with mask 15. Odd bytes use shift 16 or
            // more.
            if ((row.op1 & 1) == 0) {
                EXPECT_EQ(row.shift, 12) << row.op1;
                EXPECT_EQ(row.mask, 15) << row.op1;
            } else {
                EXPECT_GE(row.shift, 16) << row.op1;
            }
        }
    }
    EXPECT_EQ(leaves, 118);
    // 118 leaves name only 115 distinct ids, so some ids are the leaf of more than one byte.
    EXPECT_EQ(leaf_ids.size(), 115u);
    // The counts sum to 75 branches, which is 193 bytes minus 118 leaves. The four {12, 15}
    // branches are the even bytes.
    const std::map<std::pair<int32_t, int32_t>, int> expected_fields = {
        {{12, 15}, 4}, {{16, 255}, 2}, {{16, 4095}, 1}, {{18, 63}, 6}, {{18, 1023}, 2},
        {{20, 15}, 2}, {{20, 255}, 6}, {{21, 3}, 10},   {{21, 7}, 7},  {{21, 127}, 4},
        {{22, 63}, 8}, {{26, 3}, 10},  {{31, 1}, 13}};
    EXPECT_EQ(branch_fields, expected_fields);
    // None of these bytes is in the base map. PatchSets requires every patch leaf byte to be
    // missing from it as well.
    for (int32_t added_by_patches : {0x39, 0x4F, 0x61, 0x79, 0x9E, 0xB5, 0xB9, 0xBE, 0xC9, 0xCF,
                                     0xD2, 0xDE, 0xE1, 0xE9, 0xF9, 0xFB, 0xFE})
        EXPECT_EQ(bytes.count(added_by_patches), 0u) << added_by_patches;
}

TEST(BaseSecondaryMaps, EveryRecordStandsUnderItsOwnOpcodeAndKey) {
    const auto rows = base_secondary_rows();
    // 796 rows are 118 leaf rows, one per leaf byte, plus 678 branch keys.
    ASSERT_EQ(rows.size(), 796u);
    std::map<int32_t, PrimaryMapRow> primary;
    // Indexed by byte for lookup. Every byte read from it later has been asserted present, so
    // operator[] never inserts a default row.
    for (const PrimaryMapRow& row : base_primary_rows()) primary[row.op1] = row;

    std::set<std::pair<int32_t, int32_t>> keys;
    std::map<int32_t, int> filed;  // id -> times filed under its own op1
    std::map<int32_t, int> keys_per_byte;
    for (const SecondaryMapRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "op1 " << row.op1 << " key " << row.key);
        // No two rows may share an opcode byte and key.
        EXPECT_TRUE(keys.insert({row.op1, row.key}).second);
        ++keys_per_byte[row.op1];
        ASSERT_EQ(primary.count(row.op1), 1u);
        const PrimaryMapRow& entry = primary[row.op1];
        const BaseInstructionRow* record = base_row(row.id);
        ASSERT_NE(record, nullptr);
        // Under a leaf byte, the only key is 0, and it must point at the same record as the leaf.
        if (entry.kind == 0) {
            EXPECT_EQ(row.key, 0);
            EXPECT_EQ(row.id, entry.id);
        } else {
            // Under 0x4B and 0x6B, the low 12 bits of the key must equal op2, and the bits above
            // hold an extension. That is 1 for classes 35 and 36, 3 for ids 147 and 148, and 0 for
            // the rest. CMP.F (139) thus gets key 1 << 12 = 4096, and COP3RR (147) gets 3 << 12 =
            // 12288, although both have op2 0.
            const bool coprocessor = row.op1 == 0x4B || row.op1 == 0x6B;
            const int32_t field = coprocessor ? row.key & 0xFFF : row.key;
            // The selected field must not exceed the branch mask. For a non-coprocessor byte this
            // is the whole key. ABS id 1, under 0x0B, has key 0x1C = 28.
            EXPECT_LE(field, entry.mask);
            EXPECT_EQ(record->op2, field);
            if (coprocessor) {
                const int32_t ext = row.key >> 12;
                const bool floating = record->iclass == 35 || record->iclass == 36;
                const bool cop3 = row.id == 147 || row.id == 148;
                EXPECT_EQ(ext, floating ? 1 : cop3 ? 3 : 0);
            }
        }
        // Rows under a byte other than the record's own op1 are allowed only for byte 0xEF with
        // records of op1 0x6F, and for id 43, whose own op1 is 0x10.
        if (record->op1 == row.op1) {
            ++filed[row.id];
        } else {
            EXPECT_TRUE((row.op1 == 0xEF && record->op1 == 0x6F) ||
                        (row.id == 43 && record->op1 == 0x10));
        }
    }
    // All 193 primary bytes have at least one secondary row.
    EXPECT_EQ(keys_per_byte.size(), 193u);
    int leaf_bytes = 0, branch_keys = 0;
    for (const auto& [op1, count] : keys_per_byte) {
        if (primary[op1].kind == 0) {
            ++leaf_bytes;
            EXPECT_EQ(count, 1);
        } else {
            branch_keys += count;
        }
    }
    EXPECT_EQ(leaf_bytes, 118);
    // 118 + 678 = 796, the row count asserted at the top.
    EXPECT_EQ(branch_keys, 678);
    // Every base record stands exactly once under its own opcode byte.
    EXPECT_EQ(filed.size(), 791u);
    for (const auto& [id, count] : filed) EXPECT_EQ(count, 1) << id;
    // Keys under each branch byte.
    const std::map<int32_t, int> branch_keys_per_byte = {
        {0x00, 4},  {0x01, 13}, {0x03, 7},  {0x05, 4},  {0x07, 4},  {0x09, 27}, {0x0B, 86},
        {0x0D, 13}, {0x0F, 19}, {0x13, 7},  {0x15, 4},  {0x17, 4},  {0x1F, 2},  {0x23, 7},
        {0x25, 2},  {0x27, 4},  {0x29, 18}, {0x2B, 6},  {0x2D, 3},  {0x2F, 1},  {0x32, 5},
        {0x33, 7},  {0x37, 4},  {0x3F, 2},  {0x43, 26}, {0x45, 1},  {0x46, 1},  {0x47, 4},
        {0x49, 11}, {0x4B, 24}, {0x53, 5},  {0x57, 4},  {0x5F, 2},  {0x63, 26}, {0x65, 1},
        {0x67, 2},  {0x69, 4},  {0x6B, 13}, {0x6F, 2},  {0x73, 5},  {0x75, 6},  {0x77, 1},
        {0x7D, 2},  {0x7F, 2},  {0x83, 24}, {0x85, 4},  {0x87, 4},  {0x89, 36}, {0x8B, 46},
        {0x8F, 13}, {0x93, 10}, {0x97, 1},  {0x9F, 2},  {0xA3, 24}, {0xA5, 4},  {0xA7, 4},
        {0xA9, 20}, {0xAB, 4},  {0xAD, 2},  {0xB3, 12}, {0xB7, 2},  {0xBD, 2},  {0xBF, 2},
        {0xC3, 24}, {0xC5, 1},  {0xC7, 4},  {0xD5, 1},  {0xD7, 2},  {0xDC, 1},  {0xDF, 2},
        {0xE3, 24}, {0xE5, 2},  {0xEF, 2},  {0xFD, 2},  {0xFF, 2}};
    // Each listed byte must be a branch and hold exactly that many keys. The 75 entries are the 75
    // branch bytes of the primary map.
    for (const auto& [op1, count] : branch_keys_per_byte) {
        EXPECT_EQ(primary[op1].kind, 1) << op1;
        EXPECT_EQ(keys_per_byte[op1], count) << op1;
    }
}

TEST(PatchSets, SizesAndKeysAddOnly) {
    struct Expected {
        const PatchSet* set;
        std::size_t records, leaves;
    };
    // Expected record and leaf counts of each patch set. For example, the common set has 25
    // records, and 15 of them are leaves.
    const Expected sets[] = {{&patch_set_258, 7, 0},   {&patch_set_common, 25, 15},
                             {&patch_set_517, 5, 0},   {&patch_set_1542, 17, 0},
                             {&patch_set_1546, 25, 0}, {&patch_set_5651, 91, 2}};
    std::set<int32_t> base_ids, base_bytes;
    std::set<std::pair<int32_t, int32_t>> base_keys;
    // The base ids, bytes and (byte, key) pairs gathered here are what every patch must avoid.
    for (const BaseInstructionRow& row : base_instruction_rows()) base_ids.insert(row.id);
    for (const PrimaryMapRow& row : base_primary_rows()) base_bytes.insert(row.op1);
    for (const SecondaryMapRow& row : base_secondary_rows()) base_keys.insert({row.op1, row.key});

    // Collects the common set's ids and keys. Keys come from patch_secondary_key, so they compare
    // like the base map's (byte, key) pairs.
    std::set<int32_t> common_ids;
    std::set<std::pair<int32_t, int32_t>> common_keys;
    for (const PatchRecordRow& row : patch_set_common.records) {
        common_ids.insert(row.id);
        common_keys.insert({row.op1, patch_secondary_key(row)});
    }
    for (const Expected& e : sets) {
        EXPECT_EQ(e.set->records.size(), e.records);
        EXPECT_EQ(e.set->leaves.size(), e.leaves);
        std::set<int32_t> ids;
        std::set<std::pair<int32_t, int32_t>> keys;
        for (const PatchRecordRow& row : e.set->records) {
            SCOPED_TRACE(row.id);
            // Within a set, ids and (byte, key) pairs must be unique, and neither may already be
            // in the base tables, so a patch only adds.
            EXPECT_TRUE(ids.insert(row.id).second);
            EXPECT_TRUE(keys.insert({row.op1, patch_secondary_key(row)}).second);
            EXPECT_EQ(base_ids.count(row.id), 0u);
            EXPECT_EQ(base_keys.count({row.op1, patch_secondary_key(row)}), 0u);
            // Sets other than the common set and set 258 must also avoid the common set's ids and
            // keys. Set 258 is left free to overlap it.
            if (e.set != &patch_set_common && e.set != &patch_set_258) {
                EXPECT_EQ(common_ids.count(row.id), 0u);
                EXPECT_EQ(common_keys.count({row.op1, patch_secondary_key(row)}), 0u);
            }
            // A nonzero extension appears only under 0x4B and 0x6B, the same bytes whose keys the
            // secondary-map test splits into field and extension.
            EXPECT_TRUE(row.ext == 0 || row.op1 == 0x4B || row.op1 == 0x6B);
        }
        // A patch leaf must stand under a byte the base map lacks, and must name a record of its
        // own set.
        for (const PatchLeafRow& leaf : e.set->leaves) {
            EXPECT_EQ(base_bytes.count(leaf.op1), 0u) << leaf.op1;
            EXPECT_EQ(ids.count(leaf.id), 1u) << leaf.op1;
        }
    }
}

}  // namespace
}  // namespace zept
