// Value texts of the control enumerations: every value to its text and back, values and texts that
// the vocabulary does not know, and the "complex" answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config_model/texts/value_text_tables.h"
#include "config_model/texts/value_texts.h"
#include "zept_types.h"

namespace zept {
namespace {

// One value of a vocabulary with the text that to_text must give for it and that from_text must
// read back to it. Texts are compared as strings, exactly, so case and blanks matter.
struct Named {
    uint32_t value;
    const char* text;
};

// Everything the tests below need about one control enumeration. For dienc, a value outside its
// three named ones prints as "Complex", an unknown text reads as 255, and "Complex" itself also
// reads as 255. For addr_qual the same three answers are "No Address Qualification", 0 and 0.
struct Vocabulary {
    const char* name;
    // Held in std::function so that a plain conversion function and a lambda fit the same field.
    std::function<const char*(uint32_t)> to_text;
    std::function<uint32_t(const char*)> from_text;
    // Only the table's entry count is used, to check that the named list has one line per entry.
    const ValueTextTable* table;
    std::vector<Named> named;  // every named value with its text
    // For busma and bmsub this is the empty text, so an unnamed value prints as an empty string
    // there.
    const char* other_text;    // text of a value that is not named
    uint32_t unmatched;        // value of a text that is not known
    // Where the vocabulary has no "Complex" entry, "Complex" is just an unknown text, so this
    // equals unmatched.
    uint32_t complex_value;    // value of the text "Complex"
};

// Builds the vocabularies anew on each call, so every test works on its own copies. The four
// vocabularies without a "Complex" entry (addr_qual, comparison, dtubmq, bmsub) give 0 both for an
// unknown text and for "Complex". addr_qual uses the ZCTRL_RQDOP constants for its three values,
// as rqdop does for its first three. The otgb_src reader is wrapped in a lambda that returns its
// result as uint32_t.
std::vector<Vocabulary> vocabularies() {
    // clang-format off
    return {
        {"addr_qual", addr_qual_to_text, text_to_addr_qual, &addr_qual_text_table,
         {{ZCTRL_RQDOP_DISABLED, "No Address Qualification"},
          {ZCTRL_RQDOP_IN, "In Range Qualification"},
          {ZCTRL_RQDOP_OO, "Out Of Range Qualification"}},
         "No Address Qualification", 0, 0},
        {"rqdop", rqdop_to_text, text_to_rqdop, &rqdop_text_table,
         {{ZCTRL_RQDOP_DISABLED, "No Address Qualification"},
          {ZCTRL_RQDOP_IN, "In Range Qualification"},
          {ZCTRL_RQDOP_OO, "Out Of Range Qualification"},
          {ZCTRL_RQDOP_PQ_ONLY, "By Program Qualification"},
          {ZCTRL_RQDOP_PQ_OR_IN, "In Range or PQ"},
          {ZCTRL_RQDOP_PQ_OR_OO, "Out of Range or PQ"},
          {ZCTRL_RQDOP_COMPLEX, "Complex"}},
         "No Address Qualification", 0, 255},
        {"dienc", dienc_to_text, text_to_dienc, &dienc_text_table,
         {{ZCTRL_DIENC_DISABLED, "Disabled"}, {ZCTRL_DIENC_ENABLED, "Enabled"}, {ZCTRL_DIENC_COMPLEX, "Complex"}},
         "Complex", 255, 255},
        {"acctp", acctp_to_text, text_to_acctp, &acctp_text_table,
         {{ZCTRL_ACCTP_ALL, "All Accesses"},
          {ZCTRL_ACCTP_READ, "Only Read Accesses"},
          {ZCTRL_ACCTP_WRITE, "Only Write Accesses"},
          {ZCTRL_ACCTP_COMPLEX, "Complex"}},
         "Complex", 255, 255},
        {"recbuf", recbuf_to_text, text_to_recbuf, &recbuf_text_table,
         {{ZCTRL_RECBUF_STOP_FULL, "Record until full"},
          {ZCTRL_RECBUF_CIRCULAR, "Circular stopped by trigger"},
          {ZCTRL_RECBUF_FIFO_IFTG, "FIFO - if full trace gaps"},
          {ZCTRL_RECBUF_FIFO_IFSD, "FIFO - if full suspend device"},
          {ZCTRL_RECBUF_COMPLEX, "Complex"}},
         "Complex", 255, 255},
        {"tritra", tritra_to_text, text_to_tritra, &tritra_text_table,
         {{ZCTRL_TRITRA_START, "Start"},
          {ZCTRL_TRITRA_10, "10%"},
          {ZCTRL_TRITRA_30, "30%"},
          {ZCTRL_TRITRA_60, "60%"},
          {ZCTRL_TRITRA_90, "90%"},
          {ZCTRL_TRITRA_END, "End"},
          {ZCTRL_TRITRA_COMPLEX, "Complex"}},
         "Complex", 255, 255},
        {"time", time_to_text, text_to_time, &time_text_table,
         {{ZCTRL_TIME_DISABLED, "Disabled"},
          {ZCTRL_TIME_TICKS, "Ticks On"},
          {ZCTRL_TIME_R_AND_TICKS, "Ticks and Timestamps"},
          {ZCTRL_TIME_BY_TRIGGERS, "Timestamps by Triggers"},
          {ZCTRL_TIME_TASK_QUAL, "Ticks qual. by STDSW Task"},
          {ZCTRL_TIME_R_BY_TASK, "Timestamps by STDSW Task"},
          {ZCTRL_TIME_COMPLEX, "Complex"}},
         "Complex", 255, 255},
        {"comparison", comparison_to_text, text_to_comparison, &comparison_text_table,
         {{ZCTRL_RANGE_DISABLED, "No Comparison"},
          {ZCTRL_RANGE_IN, "In Range Comparison"},
          {ZCTRL_RANGE_OO, "Out of Range Comparison"}},
         "No Comparison", 0, 0},
        {"tgact", tgact_to_text, text_to_tgact, &tgact_text_table,
         {{ZCTRL_TGACT_DISABLED, "Disabled"},
          {ZCTRL_TGACT_TRACE_REC, "Trigger Trace Recording"},
          {ZCTRL_TGACT_WATCHPOINT, "Watchpoint"},
          {ZCTRL_TGACT_WP_WITH_TS, "Watchpoint with Timestamp"},
          {ZCTRL_TGACT_TIMESTAMP, "Timestamp only"},
          {ZCTRL_TGACT_COND_4DT, "Condition for Data Trigger"},
          {ZCTRL_TGACT_COMPLEX, "Complex"}},
         "Complex", 255, 255},
        {"statecdtn", statecdtn_to_text, text_to_statecdtn, &statecdtn_text_table,
         {{ZCTRL_STATECDTN_NOCO, "No State Condition"},
          {ZCTRL_STATECDTN_IN, "State active"},
          {ZCTRL_STATECDTN_OO, "State inactive"},
          {ZCTRL_STATECDTN_COMPLEX, "Complex"}},
         "Complex", 255, 255},
        {"dtubmq", dtubmq_to_text, text_to_dtubmq, &dtubmq_text_table,
         {{ZCTRL_DTUBMQ_DISABLED, "All Bus Masters"},
          {ZCTRL_DTUBMQ_ONLY, "Restrict to Bus Master"},
          {ZCTRL_DTUBMQ_EXCLUDE, "Exclude Bus Master"}},
         "All Bus Masters", 0, 0},
        {"opoint", opoint_to_text, text_to_opoint, &opoint_text_table,
         {{ZCTRL_OPOINT_DISABLED, "Disabled"},   {ZCTRL_OPOINT_ZEPT, "ZEPT"},
          {ZCTRL_OPOINT_OTGB, "OTGB"},           {ZCTRL_OPOINT_OTGBM, "OTGBM"},
          {ZCTRL_OPOINT_DMA, "DMA"},             {ZCTRL_OPOINT_DMA0M0, "DMA0.M0"},
          {ZCTRL_OPOINT_DMA0M1, "DMA0.M1"},      {ZCTRL_OPOINT_DMA1, "DMA1.M0"},
          {148, "DMA1.M1"},                      {154, "RDMA"},
          {ZCTRL_OPOINT_SPU0, "SPU0"},           {ZCTRL_OPOINT_SPU1, "SPU1"},
          {ZCTRL_OPOINT_PPU, "PPU"},             {ZCTRL_OPOINT_PPUIIM, "PPU.IIM"},
          {ZCTRL_OPOINT_SPB, "SPB"},             {ZCTRL_OPOINT_CPB, "CPB"},
          {178, "COMPB"},                        {ZCTRL_OPOINT_OLDA, "OLDA"},
          {ZCTRL_OPOINT_CPU0, "CPU0"},           {ZCTRL_OPOINT_CPU1, "CPU1"},
          {ZCTRL_OPOINT_CPU2, "CPU2"},           {ZCTRL_OPOINT_CPU3, "CPU3"},
          {ZCTRL_OPOINT_CPU4, "CPU4"},           {ZCTRL_OPOINT_CPU5, "CPU5"},
          {ZCTRL_OPOINT_CPUCS, "CPUcs"},         {ZCTRL_OPOINT_SRICPU0, "SRI.CPU0"},
          {ZCTRL_OPOINT_SRICPU1, "SRI.CPU1"},    {ZCTRL_OPOINT_SRICPU2, "SRI.CPU2"},
          {ZCTRL_OPOINT_SRICPU3, "SRI.CPU3"},    {ZCTRL_OPOINT_SRICPU4, "SRI.CPU4"},
          {ZCTRL_OPOINT_SRICPU5, "SRI.CPU5"},    {ZCTRL_OPOINT_SRICPUCS, "SRI.CPUcs"},
          {ZCTRL_OPOINT_IIMCPU0, "CPU0.IIM"},    {ZCTRL_OPOINT_IIMCPU1, "CPU1.IIM"},
          {ZCTRL_OPOINT_IIMCPU2, "CPU2.IIM"},    {ZCTRL_OPOINT_IIMCPU3, "CPU3.IIM"},
          {ZCTRL_OPOINT_IIMCPU4, "CPU4.IIM"},    {ZCTRL_OPOINT_IIMCPU5, "CPU5.IIM"},
          {ZCTRL_OPOINT_IIMCPUCS, "CPUcs.IIM"},  {ZCTRL_OPOINT_PMU_PF0, "SRI.PMU.PF0"},
          {ZCTRL_OPOINT_PMU_PF01, "SRI.PMU.PF01"}, {ZCTRL_OPOINT_PMU_PF1, "SRI.PMU.PF1"},
          {ZCTRL_OPOINT_PMU_PF23, "SRI.PMU.PF23"}, {ZCTRL_OPOINT_PMU_DF, "SRI.PMU.DF"},
          {ZCTRL_OPOINT_XBAR, "SRI.XBAR"},       {ZCTRL_OPOINT_SRI_LMU, "SRI.LMU"},
          {ZCTRL_OPOINT_SRI, "SRI"},             {ZCTRL_OPOINT_LMU0, "LMU0"},
          {ZCTRL_OPOINT_COMPLEX, "Complex"}},
         "Disabled", 0, 255},
        {"busma", busma_to_text, text_to_busma, &busma_text_table,
         {{ZCTRL_BUSMA_CPU0, "CPU0"},     {ZCTRL_BUSMA_CPU1, "CPU1"},       {ZCTRL_BUSMA_CPU2, "CPU2"},
          {ZCTRL_BUSMA_CPU3, "CPU3"},     {ZCTRL_BUSMA_CPU4, "CPU4"},       {ZCTRL_BUSMA_CPU5, "CPU5"},
          {ZCTRL_BUSMA_CPUCS, "CPUCS"},   {ZCTRL_BUSMA_CPU_C0, "All CPUs"}, {ZCTRL_BUSMA_PPU0, "PPU"},
          {ZCTRL_BUSMA_DMA0, "DMA"},      {ZCTRL_BUSMA_DMA1, "DMA1"},       {ZCTRL_BUSMA_CBS, "CBS"},
          {ZCTRL_BUSMA_TRIF, "TRIF"},     {ZCTRL_BUSMA_GETH0, "GETH"},      {ZCTRL_BUSMA_GETH1, "GETH1"},
          {ZCTRL_BUSMA_LETH0, "LETH0"},   {ZCTRL_BUSMA_LETH1, "LETH1"},     {ZCTRL_BUSMA_MCXCAN0, "MCXCAN"},
          {ZCTRL_BUSMA_HSSL0, "HSSL"},    {ZCTRL_BUSMA_HSSL1, "HSSL1"},     {ZCTRL_BUSMA_GTM0, "GTM"},
          {ZCTRL_BUSMA_PCIE0, "PCIE0"},   {ZCTRL_BUSMA_PCIE1, "PCIE1"},     {ZCTRL_BUSMA_DRET0, "DRE.T0"},
          {ZCTRL_BUSMA_DRET1, "DRE.T1"},  {ZCTRL_BUSMA_SDMMC0, "SDMMC"},    {ZCTRL_BUSMA_XSPI0, "XSPI"},
          {ZCTRL_BUSMA_CIF, "CIF"},       {ZCTRL_BUSMA_RIF0, "RIF0"},       {ZCTRL_BUSMA_RIF1, "RIF1"},
          {ZCTRL_BUSMA_RMEM, "RMEM"},     {ZCTRL_BUSMA_RDMA, "RDMA"},       {ZCTRL_BUSMA_AMU, "AMU"},
          {ZCTRL_BUSMA_HSM, "HSM"},       {ZCTRL_BUSMA_COMPLEX, "Complex"}},
         "", 0, 0xFFFF},
        {"bmsub", bmsub_to_text, text_to_bmsub, &bmsub_text_table,
         {{ZCTRL_BMSUB_CPU_DISABLED, ""},
          {ZCTRL_BMSUB_CPU_DMI, "DMI"},
          {ZCTRL_BMSUB_CPU_DMISAFE, "DMIsafe"},
          {ZCTRL_BMSUB_CPU_PMI, "PMI"}},
         "", 0, 0},
        {"obdtm", obdtm_to_text, text_to_obdtm, &obdtm_text_table,
         {{ZCTRL_OBDTM_DISABLED, "Disabled"},
          {ZCTRL_OBDTM_A__W, "A Write"},
          {ZCTRL_OBDTM_A_R, "A Read"},
          {ZCTRL_OBDTM_A_RW, "A R+W"},
          {ZCTRL_OBDTM_AD_W, "A+D Write"},
          {ZCTRL_OBDTM_ADR, "A+D Read"},
          {ZCTRL_OBDTM_ADRW, "All"},
          {ZCTRL_OBDTM_COMPLEX, "Complex"}},
         "Disabled", 0, 192},
        {"pobptm", pobptm_to_text, text_to_pobptm, &pobptm_text_table,
         {{ZCTRL_POBPTM_DISABLED, "Disabled"},
          {ZCTRL_POBPTM_INSTR, "Instruction"},
          {ZCTRL_POBPTM_FLOW, "Flow"},
          {ZCTRL_POBPTM_FUNC, "Function"},
          {ZCTRL_POBPTM_COMPLEX, "Complex"}},
         "Disabled", 0, 192},
        {"otgb_src", otgb_src_to_text, [](const char* t) -> uint32_t { return text_to_otgb_src(t); },
         &otgb_src_text_table,
         {{ZCTRL_OTGB_SRC_DISABLED, "Disabled"}, {ZCTRL_OTGB_SRC_INT, "INT"},   {ZCTRL_OTGB_SRC_DMA, "DMA"},
          {ZCTRL_OTGB_SRC_SMU, "SMU"},           {ZCTRL_OTGB_SRC_VADC, "ADC"},  {ZCTRL_OTGB_SRC_PMS, "PMS"},
          {ZCTRL_OTGB_SRC_ERAY, "ERAY"},         {ZCTRL_OTGB_SRC_CAN, "CAN"},   {ZCTRL_OTGB_SRC_HSSL, "HSSL"},
          {ZCTRL_OTGB_SRC_HSCT, "HSCT"},         {ZCTRL_OTGB_SRC_GTM, "GTM"},   {ZCTRL_OTGB_SRC_EGTM, "EGTM"},
          {ZCTRL_OTGB_SRC_SBCU, "SBCU"},         {ZCTRL_OTGB_SRC_CBCU, "CBCU"}, {ZCTRL_OTGB_SRC_CSS, "CSS"},
          {ZCTRL_OTGB_SRC_PCIE, "PCIE"},         {ZCTRL_OTGB_SRC_PPUC, "PPUC"}, {ZCTRL_OTGB_SRC_COMPLEX, "Complex"}},
         "Disabled", 0, 255},
        {"otgb_ts16", otgb_ts16_to_text, text_to_otgb_ts16, &otgb_ts16_text_table,
         {{ZCTRL_OTGB_TS16_DISABLED, "Disabled"},
          {ZCTRL_OTGB_TS16_INT_SSI, "INT TS16_SSI"},
          {ZCTRL_OTGB_TS16_INT_SP, "INT TS16_SP"},
          {ZCTRL_OTGB_TS16_INT_IS, "INT TS16_IS"},
          {ZCTRL_OTGB_TS16_INT_SPA, "INT TS16_SPA"},
          {ZCTRL_OTGB_TS16_DMA_PF, "DMA TS16_PF"},
          {ZCTRL_OTGB_TS16_DMA_ERR, "DMA TS16_ERR"},
          {ZCTRL_OTGB_TS16_DMA_C15, "DMA TS16_C15"},
          {ZCTRL_OTGB_TS16_DMA_C31, "DMA TS16_C31"},
          {ZCTRL_OTGB_TS16_DMA_C47, "DMA TS16_C47"},
          {ZCTRL_OTGB_TS16_DMA_C63, "DMA TS16_C63"},
          {ZCTRL_OTGB_TS16_DMA_C79, "DMA TS16_C79"},
          {ZCTRL_OTGB_TS16_DMA_C95, "DMA TS16_C95"},
          {ZCTRL_OTGB_TS16_DMA_C111, "DMA TS16_C111"},
          {ZCTRL_OTGB_TS16_DMA_C127, "DMA TS16_C127"},
          {ZCTRL_OTGB_TS16_SMU_SMU, "SMU TS16_SMU"},
          {ZCTRL_OTGB_TS16_SMU_SAFE0, "SMU TS16_SAFE0"},
          {ZCTRL_OTGB_TS16_SMU_SAFE1, "SMU TS16_SAFE1"},
          {ZCTRL_OTGB_TS16_SMU_CS, "SMU TS16_CS"},
          {ZCTRL_OTGB_TS16_VADC_SSIGC, "VADC TS16_SSIGC"},
          {ZCTRL_OTGB_TS16_VADC_SSIGF, "VADC TS16_SSIGF"},
          {ZCTRL_OTGB_TS16_ADC_TS1, "ADC TS16_TS1"},
          {ZCTRL_OTGB_TS16_ADC_TS2, "ADC TS16_TS2"},
          {ZCTRL_OTGB_TS16_PMS_ADCMON, "PMS TS16_ADCMON"},
          {ZCTRL_OTGB_TS16_PMS_EVRCON, "PMS TS16_EVRCON"},
          {ZCTRL_OTGB_TS16_PMS_PMS, "PMS TS16_PMS"},
          {ZCTRL_OTGB_TS16_PMS_EVRC, "PMS TS16_EVRC"},
          {ZCTRL_OTGB_TS16_ERAY_SEP, "ERAY TS16_SEP"},
          {ZCTRL_OTGB_TS16_ERAY_MC, "ERAY TS16_MC"},
          {ZCTRL_OTGB_TS16_CAN_CAN, "CAN TS16_CAN"},
          {ZCTRL_OTGB_TS16_HSSL_STR, "HSSL TS16_STR"},
          {ZCTRL_OTGB_TS16_HSSL_ERR, "HSSL TS16_ERR"},
          {ZCTRL_OTGB_TS16_HSCT_HSCT, "HSCT TS16_HSCT"},
          {ZCTRL_OTGB_TS16_GTM_IOS, "GTM TS16_IOS"},
          {ZCTRL_OTGB_TS16_GTM_MCSI, "GTM TS16_MCSI"},
          {ZCTRL_OTGB_TS16_GTM_MCSE, "GTM TS16_MCSE"},
          {ZCTRL_OTGB_TS16_GTM_MCSO, "GTM TS16_MCSO"},
          {ZCTRL_OTGB_TS16_EGTM_IOS, "eGTM TS16_IOS"},
          {ZCTRL_OTGB_TS16_BCU_BCU, "BCU TS16_BCU"},
          {ZCTRL_OTGB_TS16_CSS_CSS, "CSS TS16_CSS"},
          {ZCTRL_OTGB_TS16_PCIE_PCIE0, "PCIE TS16_PCIE0"},
          {ZCTRL_OTGB_TS16_PCIE_PCIE1, "PCIE TS16_PCIE1"},
          {ZCTRL_OTGB_TS16_PCIE_PCIE2, "PCIE TS16_PCIE2"},
          {ZCTRL_OTGB_TS16_PPU_PPU, "PPU TS16_PPU"},
          {ZCTRL_OTGB_TS16_COMPLEX, "Complex"}},
         "Disabled", 0, 0xC000},
    };
    // clang-format on
}

// Linear search of the listed values, so the probe test can skip any value that has its own text.
bool is_named(const Vocabulary& v, uint32_t value) {
    for (const Named& n : v.named) {
        if (n.value == value) return true;
    }
    return false;
}

// For each listed value to_text must give exactly the listed text; EXPECT_STREQ compares
// characters, not pointers.
TEST(ValueTexts, EveryNamedValueGivesItsText) {
    for (const Vocabulary& v : vocabularies()) {
        for (const Named& n : v.named) {
            EXPECT_STREQ(v.to_text(n.value), n.text) << v.name << " value " << n.value;
        }
    }
}

// Both ways round: each listed text must read as its value, and whatever to_text actually returns
// for a value must read back as that value.
TEST(ValueTexts, EveryTextReadsBackAsItsValue) {
    for (const Vocabulary& v : vocabularies()) {
        for (const Named& n : v.named) {
            EXPECT_EQ(v.from_text(n.text), n.value) << v.name << " text \"" << n.text << "\"";
            EXPECT_EQ(v.from_text(v.to_text(n.value)), n.value) << v.name << " value " << n.value;
        }
    }
}

TEST(ValueTexts, EveryTableEntryIsCovered) {
    // The lists above name every value of each vocabulary: none more, none less.
    for (const Vocabulary& v : vocabularies()) {
        // An entry added to a table without a matching list line, or a list line with no entry,
        // makes the counts differ.
        EXPECT_EQ(v.table->count, v.named.size()) << v.name;
    }
    // Fixed counts for the three largest tables, so a list and its table cannot both lose the same
    // entry unnoticed.
    EXPECT_EQ(opoint_text_table.count, 49u);
    EXPECT_EQ(busma_text_table.count, 35u);
    EXPECT_EQ(otgb_ts16_text_table.count, 45u);
}

// Each probe that is not a named value of a vocabulary must print as that vocabulary's other text.
// Probes that happen to be named are skipped, so one list of probes serves every vocabulary.
TEST(ValueTexts, ValuesWithoutNameGiveTheOtherText) {
    const uint32_t probes[] = {3,   6,   7,     11,     19,      99,         101,       164,
                               254, 256, 0xC06, 0xFE00, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF};
    for (const Vocabulary& v : vocabularies()) {
        for (uint32_t value : probes) {
            // The trigger-bus vocabularies read only the low 8 or 16 bits of a value.
            uint32_t significant = value;
            // Worked example: for otgb_src the probe 0x7FFFFFFF masks to 0xFF, the value that
            // "Complex" reads as, so it counts as named and is skipped.
            if (std::string(v.name) == "otgb_src") significant = value & 0xFF;
            if (std::string(v.name) == "otgb_ts16") significant = value & 0xFFFF;
            if (is_named(v, significant)) continue;
            EXPECT_STREQ(v.to_text(value), v.other_text) << v.name << " value " << value;
        }
    }
}

TEST(ValueTexts, UnknownTextsReadAsTheNoMatchValue) {
    for (const Vocabulary& v : vocabularies()) {
        for (const char* text :
             {"", "none", "complex", "COMPLEX", "Complex ", " Disabled", "Disable", "??"}) {
            bool known = false;
            for (const Named& n : v.named) known = known || std::string(n.text) == text;
            if (known) continue;
            EXPECT_EQ(v.from_text(text), v.unmatched) << v.name << " text \"" << text << "\"";
        }
        // A null text gives the same no-match value as an unknown one.
        EXPECT_EQ(v.from_text(nullptr), v.unmatched) << v.name;
    }
}

TEST(ValueTexts, ComplexTextGivesTheComplexValue) {
    for (const Vocabulary& v : vocabularies()) {
        // For the four vocabularies without a "Complex" entry this is their no-match value 0. For
        // busma, 0xFFFF is the value of its own "Complex" entry.
        EXPECT_EQ(v.from_text("Complex"), v.complex_value) << v.name;
    }
}

TEST(ValueTexts, ReadingBackIsExactAndCaseSensitive) {
    // 3 is not a named tgact value, so it prints as tgact's other text.
    EXPECT_STREQ(tgact_to_text(3), "Complex");
    EXPECT_EQ(text_to_tgact("Watchpoint"), 4u);
    // The lowercase text is unknown and reads as tgact's no-match value 255.
    EXPECT_EQ(text_to_tgact("watchpoint"), 255u);
    EXPECT_EQ(text_to_obdtm("All"), 51u);
    EXPECT_EQ(text_to_obdtm("Complex"), 192u);
    // obdtm's no-match value is 0, not its complex value 192.
    EXPECT_EQ(text_to_obdtm("none"), 0u);
    EXPECT_EQ(text_to_busma("All CPUs"), static_cast<uint32_t>(ZCTRL_BUSMA_CPU_C0));
    // One trailing blank is enough to miss a known text.
    EXPECT_EQ(text_to_time("Ticks On "), 255u);
}

// Worked numbers: 0x103 keeps 3 and reads as SMU, and 0x1FF keeps 0xFF, the complex value. 0x10000
// + 101 keeps 101, INT TS16_SSI, and 0xFFFFC000 keeps 0xC000.
TEST(ValueTexts, TriggerBusValuesUseOnlyTheirLowBits) {
    EXPECT_STREQ(otgb_src_to_text(0x103), "SMU");
    EXPECT_STREQ(otgb_src_to_text(0x1FF), "Complex");
    EXPECT_STREQ(otgb_src_to_text(6), "Disabled");
    EXPECT_STREQ(otgb_ts16_to_text(0x10000 + 101), "INT TS16_SSI");
    EXPECT_STREQ(otgb_ts16_to_text(0xFFFFC000), "Complex");
    // The reader's result compares equal to 255 as a uint8_t; the lambda in vocabularies() widens
    // it to uint32_t.
    EXPECT_EQ(text_to_otgb_src("Complex"), uint8_t{255});
}

TEST(ValueTexts, RqdopToRange) {
    struct Case {
        uint32_t rqdop;
        uint32_t range;
    };
    // Only 0, 1, 2 and 16, 17, 18 have a range, the second three mapping onto the first. Any other
    // value gives 0, including 0x101, whose low byte is 1, so the whole value is compared.
    const Case cases[] = {{0, 0}, {1, 1},  {2, 2},   {16, 0},    {17, 1},        {18, 2},
                          {3, 0}, {19, 0}, {255, 0}, {0x101, 0}, {0xFFFFFFFF, 0}};
    for (const Case& c : cases) EXPECT_EQ(rqdop_to_range(c.rqdop), c.range) << c.rqdop;
}

TEST(ValueTexts, RecordingBufferMemoryNames) {
    struct Case {
        uint32_t memory;
        const char* text;
    };
    // Five memory codes have names. Any other value gives "Unknown", including 0x108, whose low
    // byte is 8.
    const Case cases[] = {{1, "TCM"},         {2, "XTM"},
                          {3, "TRAM"},        {4, "TBUF"},
                          {8, "RAM"},         {0, "Unknown"},
                          {5, "Unknown"},     {7, "Unknown"},
                          {0x108, "Unknown"}, {0xFFFFFFFF, "Unknown"}};
    for (const Case& c : cases) EXPECT_STREQ(recbuf_memory_to_text(c.memory), c.text) << c.memory;
}

TEST(ValueTexts, ObservationPointLabels) {
    struct Case {
        uint32_t value;
        const char* text;
    };
    const Case cases[] = {{0x1C0, "CPU0"},    {0x100, "??"},        {0, "??"},
                          {192, "CPU0"},      {0xFFFFFF10, "ZEPT"}, {164, "Disabled"},
                          {0x2FF, "Complex"}, {0xB2, "COMPB"}};
    for (const Case& c : cases) EXPECT_STREQ(opoint_label(c.value), c.text) << c.value;
    // 164 prints as "Disabled" both through the label and through opoint_to_text.
    EXPECT_STREQ(opoint_to_text(164), "Disabled");
    EXPECT_STREQ(opoint_to_text(0x1C0), "Disabled");  // the full value counts outside the label
}

}  // namespace
}  // namespace zept
