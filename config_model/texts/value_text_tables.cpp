// Texts of the values of the trace-module control enumerations.
#include "value_text_tables.h"

namespace zept {
namespace {

// N is deduced from the array, so the row count stored with each table always matches its entries.
template <std::size_t N>
constexpr ValueTextTable make_table(const ValueText (&entries)[N], const char* other_text,
                                    uint32_t unmatched_value) {
    // A braced list of four values in field order, so the order of arguments must follow
    // ValueTextTable's declaration.
    return ValueTextTable{entries, N, other_text, unmatched_value};
}

// Rows in every table of this file ascend by value and give no value twice; this table has no row
// for a complex value.
constexpr ValueText addr_qual_entries[] = {
    {0, "No Address Qualification"},
    {1, "In Range Qualification"},
    {2, "Out Of Range Qualification"},
};

// clang-format off
constexpr ValueText rqdop_entries[] = {
    {0, "No Address Qualification"},
    {1, "In Range Qualification"},
    {2, "Out Of Range Qualification"},
    {16, "By Program Qualification"},
    {17, "In Range or PQ"},
    {18, "Out of Range or PQ"},
    {255, "Complex"},
};
// clang-format on

constexpr ValueText dienc_entries[] = {
    {0, "Disabled"},
    {1, "Enabled"},
    {255, "Complex"},
};

// The complex value is 255 here, a row like any other; the fallback built below reuses it.
constexpr ValueText acctp_entries[] = {
    {0, "All Accesses"},
    {1, "Only Read Accesses"},
    {2, "Only Write Accesses"},
    {255, "Complex"},
};

// clang-format off
constexpr ValueText recbuf_entries[] = {
    {0, "Record until full"},
    {1, "Circular stopped by trigger"},
    {2, "FIFO - if full trace gaps"},
    {3, "FIFO - if full suspend device"},
    {255, "Complex"},
};
// clang-format on

constexpr ValueText tritra_entries[] = {
    {0, "Start"}, {10, "10%"},  {30, "30%"},      {60, "60%"},
    {90, "90%"},  {100, "End"}, {255, "Complex"},
};

// clang-format off
constexpr ValueText time_entries[] = {
    {0, "Disabled"},
    {8, "Ticks On"},
    {9, "Ticks and Timestamps"},
    {20, "Timestamps by Triggers"},
    {40, "Ticks qual. by STDSW Task"},
    {44, "Timestamps by STDSW Task"},
    {255, "Complex"},
};
// clang-format on

constexpr ValueText comparison_entries[] = {
    {0, "No Comparison"},
    {1, "In Range Comparison"},
    {2, "Out of Range Comparison"},
};

// clang-format off
constexpr ValueText tgact_entries[] = {
    {0, "Disabled"},
    {2, "Trigger Trace Recording"},
    {4, "Watchpoint"},
    {5, "Watchpoint with Timestamp"},
    {6, "Timestamp only"},
    {8, "Condition for Data Trigger"},
    {255, "Complex"},
};
// clang-format on

constexpr ValueText statecdtn_entries[] = {
    {0, "No State Condition"},
    {1, "State active"},
    {2, "State inactive"},
    {255, "Complex"},
};

// No complex row: the values stop at 2, and the fallback built below is row 0.
constexpr ValueText dtubmq_entries[] = {
    {0, "All Bus Masters"},
    {1, "Restrict to Bus Master"},
    {2, "Exclude Bus Master"},
};

// clang-format off
constexpr ValueText opoint_entries[] = {
    {0, "Disabled"},
    {16, "ZEPT"},
    {20, "OTGB"},
    {22, "OTGBM"},
    {144, "DMA"},
    {145, "DMA0.M0"},
    {146, "DMA0.M1"},
    {147, "DMA1.M0"},
    {148, "DMA1.M1"},
    {154, "RDMA"},
    {160, "SPU0"},
    {161, "SPU1"},
    {168, "PPU"},
    {169, "PPU.IIM"},
    {176, "SPB"},
    {177, "CPB"},
    {178, "COMPB"},
    {191, "OLDA"},
    {192, "CPU0"},
    {193, "CPU1"},
    {194, "CPU2"},
    {195, "CPU3"},
    {196, "CPU4"},
    {197, "CPU5"},
    {207, "CPUcs"},
    {208, "SRI.CPU0"},
    {209, "SRI.CPU1"},
    {210, "SRI.CPU2"},
    {211, "SRI.CPU3"},
    {212, "SRI.CPU4"},
    {213, "SRI.CPU5"},
    {223, "SRI.CPUcs"},
    {224, "CPU0.IIM"},
    {225, "CPU1.IIM"},
    {226, "CPU2.IIM"},
    {227, "CPU3.IIM"},
    {228, "CPU4.IIM"},
    {229, "CPU5.IIM"},
    {239, "CPUcs.IIM"},
    {240, "SRI.PMU.PF0"},
    {241, "SRI.PMU.PF01"},
    {244, "SRI.PMU.PF1"},
    {245, "SRI.PMU.PF23"},
    {246, "SRI.PMU.DF"},
    {247, "SRI.XBAR"},
    {248, "SRI.LMU"},
    {249, "SRI"},
    {250, "LMU0"},
    {255, "Complex"},
};
// clang-format on

// The bus master 0 (no master) and the error master 0xFE00 have no text.
// clang-format off
constexpr ValueText busma_entries[] = {
    {0xC00, "CPU0"},    {0xC01, "CPU1"},     {0xC02, "CPU2"},    {0xC03, "CPU3"},
    {0xC04, "CPU4"},    {0xC05, "CPU5"},     {0xC0F, "CPUCS"},   {0xCFF, "All CPUs"},
    {0x1C20, "PPU"},    {0x40D0, "DMA"},     {0x40D1, "DMA1"},   {0x4400, "CBS"},
    {0x4410, "TRIF"},   {0x8000, "GETH"},    {0x8001, "GETH1"},  {0x8010, "LETH0"},
    {0x8011, "LETH1"},  {0x8020, "MCXCAN"},  {0x8040, "HSSL"},   {0x8041, "HSSL1"},
    {0x8080, "GTM"},    {0x80C0, "PCIE0"},   {0x80C1, "PCIE1"},  {0x8100, "DRE.T0"},
    {0x8101, "DRE.T1"}, {0x8140, "SDMMC"},   {0x8180, "XSPI"},   {0x8804, "CIF"},
    {0x8810, "RIF0"},   {0x8811, "RIF1"},    {0x8820, "RMEM"},   {0x8828, "RDMA"},
    {0xF802, "AMU"},    {0xF804, "HSM"},     {0xFFFF, "Complex"},
};
// clang-format on

constexpr ValueText bmsub_entries[] = {
    {0, ""},
    {1, "DMI"},
    {2, "DMIsafe"},
    {3, "PMI"},
};

// The complex value here is 192, not 255; rows 33 to 35 and 49 to 51 come in groups of three.
constexpr ValueText obdtm_entries[] = {
    {0, "Disabled"},   {33, "A Write"},  {34, "A Read"}, {35, "A R+W"},
    {49, "A+D Write"}, {50, "A+D Read"}, {51, "All"},    {192, "Complex"},
};

// Complex is 192 here as well, with 0 to 3 below it.
constexpr ValueText pobptm_entries[] = {
    {0, "Disabled"}, {1, "Instruction"}, {2, "Flow"}, {3, "Function"}, {192, "Complex"},
};

// Value 6 has no row, while 7 to 17 follow without gaps.
constexpr ValueText otgb_src_entries[] = {
    {0, "Disabled"}, {1, "INT"},   {2, "DMA"},  {3, "SMU"},   {4, "ADC"},   {5, "PMS"},
    {7, "ERAY"},     {8, "CAN"},   {9, "HSSL"}, {10, "HSCT"}, {11, "GTM"},  {12, "EGTM"},
    {13, "SBCU"},    {14, "CBCU"}, {15, "CSS"}, {16, "PCIE"}, {17, "PPUC"}, {255, "Complex"},
};

// clang-format off
constexpr ValueText otgb_ts16_entries[] = {
    {0, "Disabled"},
    {101, "INT TS16_SSI"},
    {102, "INT TS16_SP"},
    {111, "INT TS16_IS"},
    {112, "INT TS16_SPA"},
    {201, "DMA TS16_PF"},
    {202, "DMA TS16_ERR"},
    {208, "DMA TS16_C15"},
    {209, "DMA TS16_C31"},
    {210, "DMA TS16_C47"},
    {211, "DMA TS16_C63"},
    {212, "DMA TS16_C79"},
    {213, "DMA TS16_C95"},
    {214, "DMA TS16_C111"},
    {215, "DMA TS16_C127"},
    {301, "SMU TS16_SMU"},
    {302, "SMU TS16_SAFE0"},
    {303, "SMU TS16_SAFE1"},
    {304, "SMU TS16_CS"},
    {401, "VADC TS16_SSIGC"},
    {402, "VADC TS16_SSIGF"},
    {403, "ADC TS16_TS1"},
    {404, "ADC TS16_TS2"},
    {501, "PMS TS16_ADCMON"},
    {502, "PMS TS16_EVRCON"},
    {511, "PMS TS16_PMS"},
    {512, "PMS TS16_EVRC"},
    {601, "ERAY TS16_SEP"},
    {602, "ERAY TS16_MC"},
    {701, "CAN TS16_CAN"},
    {801, "HSSL TS16_STR"},
    {802, "HSSL TS16_ERR"},
    {901, "HSCT TS16_HSCT"},
    {1001, "GTM TS16_IOS"},
    {1002, "GTM TS16_MCSI"},
    {1003, "GTM TS16_MCSE"},
    {1004, "GTM TS16_MCSO"},
    {1101, "eGTM TS16_IOS"},
    {1201, "BCU TS16_BCU"},
    {1301, "CSS TS16_CSS"},
    {1401, "PCIE TS16_PCIE0"},
    {1402, "PCIE TS16_PCIE1"},
    {1403, "PCIE TS16_PCIE2"},
    {1501, "PPU TS16_PPU"},
    {0xC000, "Complex"},
};
// clang-format on

constexpr ValueText recbuf_memory_entries[] = {
    {1, "TCM"}, {2, "XTM"}, {3, "TRAM"}, {4, "TBUF"}, {8, "RAM"},
};

}  // namespace

// Enumerations with a complex value read an unknown text as that value; the others read it as 0
// and give their complex value only for the text "Complex" itself (an entry of their table).
const ValueTextTable addr_qual_text_table =
    make_table(addr_qual_entries, "No Address Qualification", 0);
// Its rows repeat the three of addr_qual_entries and add 16 to 18 and 255; the fallback text and
// value 0 repeat row 0.
const ValueTextTable rqdop_text_table = make_table(rqdop_entries, "No Address Qualification", 0);
// The fallback text and value 255 repeat the table's own "Complex" row.
const ValueTextTable dienc_text_table = make_table(dienc_entries, "Complex", 255);
// Fallback pair is the 255 "Complex" row, as for dienc.
const ValueTextTable acctp_text_table = make_table(acctp_entries, "Complex", 255);
// Same fallback pair as acctp: "Complex" with 255.
const ValueTextTable recbuf_text_table = make_table(recbuf_entries, "Complex", 255);
// Values 0 to 100 are the rows "Start" to "End"; the fallback "Complex" and 255 match the last
// row, not row 0.
const ValueTextTable tritra_text_table = make_table(tritra_entries, "Complex", 255);
// Fallback "Complex" and 255 again match the last row.
const ValueTextTable time_text_table = make_table(time_entries, "Complex", 255);
// Fallback repeats row 0, like addr_qual.
const ValueTextTable comparison_text_table = make_table(comparison_entries, "No Comparison", 0);
// Fallback "Complex" and 255 match the last row of tgact_entries.
const ValueTextTable tgact_text_table = make_table(tgact_entries, "Complex", 255);
// Fallback "Complex" and 255 match the last row, after the three state rows 0 to 2.
const ValueTextTable statecdtn_text_table = make_table(statecdtn_entries, "Complex", 255);
// No complex row, so the fallback is row 0's text and value, as for addr_qual and comparison.
const ValueTextTable dtubmq_text_table = make_table(dtubmq_entries, "All Bus Masters", 0);
// The table has a 255 "Complex" row, yet its fallback is row 0, "Disabled" with 0.
const ValueTextTable opoint_text_table = make_table(opoint_entries, "Disabled", 0);
// Value 0 has no row in busma_entries, and the fallback text is empty.
const ValueTextTable busma_text_table = make_table(busma_entries, "", 0);
// Here the fallback pair equals row 0, whose text is empty; values 1 to 3 have texts.
const ValueTextTable bmsub_text_table = make_table(bmsub_entries, "", 0);
// Fallback is row 0, not the 192 "Complex" row.
const ValueTextTable obdtm_text_table = make_table(obdtm_entries, "Disabled", 0);
// Same as obdtm: row 0 as fallback, 192 left as a row.
const ValueTextTable pobptm_text_table = make_table(pobptm_entries, "Disabled", 0);
// Fallback is row 0 despite the 255 "Complex" row.
const ValueTextTable otgb_src_text_table = make_table(otgb_src_entries, "Disabled", 0);
// Fallback is row 0; the complex value here is 0xC000, above every other row value.
const ValueTextTable otgb_ts16_text_table = make_table(otgb_ts16_entries, "Disabled", 0);
// Neither "Unknown" nor 0 appears among the rows, whose values are 1 to 4 and 8, so the fallback
// is a pair of its own.
const ValueTextTable recbuf_memory_text_table = make_table(recbuf_memory_entries, "Unknown", 0);

}  // namespace zept
