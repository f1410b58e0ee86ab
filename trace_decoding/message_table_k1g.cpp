// Message definitions of the generation-1 trace module (CZeptDecoderK1g): every uncompressed
// message and id-extension marker, ascending by 10-bit id. The compressed twin of each row
// (id + 32, name with "c") is derived when the definitions are built.
#include "config_model/catalogue/message_lengths.h"
#include "message_definition.h"
#include "trace_decoder_k1g.h"

namespace zept {

namespace {

// Columns: id, name, twin name, data_width, value_b_width, value_a_width, id_ext_bits, layout,
// compress_mode, display_flags, ref_slot, msg_class, msg_kind, opoint, opoint_cell.
// clang-format off
const MessageTableEntry entries[] = {
    {   1, "TSU_MCX.TSR", "TSU_MCX.TSRc",  0, 32,  0, 0,  2, 0, 0x01,    1,  17,  18,  16, no_opoint_cell},
    {   2, "WTU_MCX.WPS", "WTU_MCX.WPSc",  0,  3,  0, 0,  2, 0, 0x03,    2,  17, 160,  16, no_opoint_cell},
    {   4, "DCU_SPB.DST", "DCU_SPB.DSTc",  0, 11,  0, 0,  2, 0, 0x01,    4, 160, 176, 176, no_opoint_cell},
    {   5, "DTU_SPB.DTWD", "DTU_SPB.DTWDc", 32,  0,  0, 0,  6, 2, 0x40,    5, 160, 130, 176, no_opoint_cell},
    {   6, "WTU_SPB.WPS", "WTU_SPB.WPSc",  0,  3,  0, 0,  2, 0, 0x03,    6, 160, 160, 176, no_opoint_cell},
    {   8, "DCU_TCX.DST", "DCU_TCX.DSTc",  0, 11,  0, 0,  2, 0, 0x01,    8, 192, 176,   0, k1g_cell_tcx},
    {   9, "DTU0_TCX.DTWD", "DTU0_TCX.DTWDc", 64,  0,  0, 0,  6, 2, 0x40,    9, 193, 130,   0, k1g_cell_tcx},
    {  10, "WTU_TCX.WPS", "WTU_TCX.WPSc",  0,  3,  0, 0,  2, 0, 0x03,   10, 192, 160,   0, k1g_cell_tcx},
    {  11, "DTU1_TCX.DTWD", "DTU1_TCX.DTWDc", 64,  0,  0, 0,  6, 2, 0x40,   11, 194, 130,   0, k1g_cell_tcx},
    {  12, "PTU_TCX.IPA", "PTU_TCX.IPAc",  0, 32,  0, 0,  2, 0, 0x00,   12, 192,  49,   0, k1g_cell_tcx},
    {  14, "OTU_TCX.PID", "OTU_TCX.PIDc",  0,  2,  0, 0,  2, 0, 0x01,   14, 192,  48,   0, k1g_cell_tcx},
    {  16, "DCU_TCY.DST", "DCU_TCY.DSTc",  0, 11,  0, 0,  2, 0, 0x01,   16, 192, 176,   0, k1g_cell_tcy},
    {  17, "DTU0_TCY.DTWD", "DTU0_TCY.DTWDc", 64,  0,  0, 0,  6, 2, 0x40,   17, 193, 130,   0, k1g_cell_tcy},
    {  18, "WTU_TCY.WPS", "WTU_TCY.WPSc",  0,  3,  0, 0,  2, 0, 0x03,   18, 192, 160,   0, k1g_cell_tcy},
    {  19, "DTU1_TCY.DTWD", "DTU1_TCY.DTWDc", 64,  0,  0, 0,  6, 2, 0x40,   19, 194, 130,   0, k1g_cell_tcy},
    {  20, "PTU_TCY.IPA", "PTU_TCY.IPAc",  0, 32,  0, 0,  2, 0, 0x00,   20, 192,  49,   0, k1g_cell_tcy},
    {  22, "OTU_TCY.PID", "OTU_TCY.PIDc",  0,  2,  0, 0,  2, 0, 0x01,   22, 192,  48,   0, k1g_cell_tcy},
    {  24, "DCU_SRI.DST", "DCU_SRI.DSTc",  0, 11,  0, 0,  2, 0, 0x01,   24, 176, 176, 249, no_opoint_cell},
    {  25, "DTU0_SRI1.DTWD", "DTU0_SRI1.DTWDc", 64,  0,  0, 0,  6, 2, 0x40,   25, 177, 130,   0, k1g_cell_sri1},
    {  26, "WTU_SRI.WPS", "WTU_SRI.WPSc",  0,  3,  0, 0,  2, 0, 0x03,   26, 176, 160, 249, no_opoint_cell},
    {  27, "DTU1_SRI1.DTWD", "DTU1_SRI1.DTWDc", 64,  0,  0, 0,  6, 2, 0x40,   27, 178, 130,   0, k1g_cell_sri1},
    {  29, "DTU0_SRI2.DTWD", "DTU0_SRI2.DTWDc", 64,  0,  0, 0,  6, 2, 0x40,   29, 177, 130,   0, k1g_cell_sri2},
    {  31, "DTU1_SRI2.DTWD", "DTU1_SRI2.DTWDc", 64,  0,  0, 0,  6, 2, 0x40,   31, 178, 130,   0, k1g_cell_sri2},
    {  65, "TSU_MCX.TSA", "TSU_MCX.TSAc",  0, 32,  0, 0,  2, 0, 0x01,   65,  17,  17,  16, no_opoint_cell},
    {  66, "WTU_MCX.WPM", "WTU_MCX.WPMc",  0,  8,  0, 0,  2, 0, 0x03,   66,  17, 161,  16, no_opoint_cell},
    {  70, "WTU_SPB.WPM", "WTU_SPB.WPMc",  0,  8,  0, 0,  2, 0, 0x03,   70, 160, 161, 176, no_opoint_cell},
    {  74, "WTU_TCX.WPM", "WTU_TCX.WPMc",  0,  8,  0, 0,  2, 0, 0x03,   74, 192, 161,   0, k1g_cell_tcx},
    {  76, "PTU_TCX.IPI", "PTU_TCX.IPIc",  0,  8,  0, 0,  2, 0, 0x00,   76, 192,  52,   0, k1g_cell_tcx},
    {  82, "WTU_TCY.WPM", "WTU_TCY.WPMc",  0,  8,  0, 0,  2, 0, 0x03,   82, 192, 161,   0, k1g_cell_tcy},
    {  84, "PTU_TCY.IPI", "PTU_TCY.IPIc",  0,  8,  0, 0,  2, 0, 0x00,   84, 192,  52,   0, k1g_cell_tcy},
    {  89, "DTU0_SRI1.DTA", "DTU0_SRI1.DTAc",  0, 32, 10, 2,  3, 3, 0x00,   25, 177, 136,   0, k1g_cell_sri1},
    {  90, "WTU_SRI.WPM", "WTU_SRI.WPMc",  0,  8,  0, 0,  2, 0, 0x03,   90, 176, 161, 249, no_opoint_cell},
    {  91, "DTU1_SRI1.DTA", "DTU1_SRI1.DTAc",  0, 32, 10, 2,  3, 3, 0x00,   27, 178, 136,   0, k1g_cell_sri1},
    {  93, "DTU0_SRI2.DTA", "DTU0_SRI2.DTAc",  0, 32, 10, 2,  3, 3, 0x00,   29, 177, 136,   0, k1g_cell_sri2},
    {  95, "DTU1_SRI2.DTA", "DTU1_SRI2.DTAc",  0, 32, 10, 2,  3, 3, 0x00,   31, 178, 136,   0, k1g_cell_sri2},
    { 130, "WTU_MCX.EVC", "WTU_MCX.EVCc",  0, 16,  5, 0,  8, 0, 0x01,  130,  17, 168,  16, no_opoint_cell},
    { 133, "DTU_SPB.DTW", "DTU_SPB.DTWc", 32, 32, 10, 0, 12, 2, 0x40,    5, 160, 131, 176, no_opoint_cell},
    { 137, "DTU0_TCX.DTW", "DTU0_TCX.DTWc", 64, 32,  0, 0, 10, 2, 0x40,    9, 193, 131,   0, k1g_cell_tcx},
    { 139, "DTU1_TCX.DTW", "DTU1_TCX.DTWc", 64, 32,  0, 0, 10, 2, 0x40,   11, 194, 131,   0, k1g_cell_tcx},
    { 140, "PTU_TCX.IPE", "PTU_TCX.IPEc",  0,  8,  0, 0,  7, 0, 0x00,   76, 192,  51,   0, k1g_cell_tcx},
    { 145, "DTU0_TCY.DTW", "DTU0_TCY.DTWc", 64, 32,  0, 0, 10, 2, 0x40,   17, 193, 131,   0, k1g_cell_tcy},
    { 147, "DTU1_TCY.DTW", "DTU1_TCY.DTWc", 64, 32,  0, 0, 10, 2, 0x40,   19, 194, 131,   0, k1g_cell_tcy},
    { 148, "PTU_TCY.IPE", "PTU_TCY.IPEc",  0,  8,  0, 0,  7, 0, 0x00,   84, 192,  51,   0, k1g_cell_tcy},
    { 153, "DTU0_SRI1.DTW", "DTU0_SRI1.DTWc", 64, 32, 10, 0, 12, 2, 0x40,   25, 177, 131,   0, k1g_cell_sri1},
    { 155, "DTU1_SRI1.DTW", "DTU1_SRI1.DTWc", 64, 32, 10, 0, 12, 2, 0x40,   27, 178, 131,   0, k1g_cell_sri1},
    { 157, "DTU0_SRI2.DTW", "DTU0_SRI2.DTWc", 64, 32, 10, 0, 12, 2, 0x40,   29, 177, 131,   0, k1g_cell_sri2},
    { 159, "DTU1_SRI2.DTW", "DTU1_SRI2.DTWc", 64, 32, 10, 0, 12, 2, 0x40,   31, 178, 131,   0, k1g_cell_sri2},
    { 197, "DTU_SPB.DTR", "DTU_SPB.DTRc", 32, 32, 10, 0, 12, 2, 0xC0,    5, 160, 135, 176, no_opoint_cell},
    { 204, "PTU_TCX.IPC", "PTU_TCX.IPCc", 32, 32,  0, 2,  9, 1, 0x00,   12, 192,  50,   0, k1g_cell_tcx},
    { 212, "PTU_TCY.IPC", "PTU_TCY.IPCc", 32, 32,  0, 2,  9, 1, 0x00,   20, 192,  50,   0, k1g_cell_tcy},
    { 217, "DTU0_SRI1.DTR", "DTU0_SRI1.DTRc", 64, 32, 10, 0, 12, 2, 0xC0,   25, 177, 135,   0, k1g_cell_sri1},
    { 219, "DTU1_SRI1.DTR", "DTU1_SRI1.DTRc", 64, 32, 10, 0, 12, 2, 0xC0,   27, 178, 135,   0, k1g_cell_sri1},
    { 221, "DTU0_SRI2.DTR", "DTU0_SRI2.DTRc", 64, 32, 10, 0, 12, 2, 0xC0,   29, 177, 135,   0, k1g_cell_sri2},
    { 223, "DTU1_SRI2.DTR", "DTU1_SRI2.DTRc", 64, 32, 10, 0, 12, 2, 0xC0,   31, 178, 135,   0, k1g_cell_sri2},
    { 325, "DTU_SPB.DTWA", "DTU_SPB.DTWAc",  0, 32, 10, 2,  3, 3, 0x00,    5, 160, 129, 176, no_opoint_cell},
    { 329, "DTU0_TCX.DTWA", "DTU0_TCX.DTWAc",  0, 32,  0, 2,  2, 0, 0x00,    9, 193, 129,   0, k1g_cell_tcx},
    { 331, "DTU1_TCX.DTWA", "DTU1_TCX.DTWAc",  0, 32,  0, 2,  2, 0, 0x00,   11, 194, 129,   0, k1g_cell_tcx},
    { 337, "DTU0_TCY.DTWA", "DTU0_TCY.DTWAc",  0, 32,  0, 2,  2, 0, 0x00,   17, 193, 129,   0, k1g_cell_tcy},
    { 339, "DTU1_TCY.DTWA", "DTU1_TCY.DTWAc",  0, 32,  0, 2,  2, 0, 0x00,   19, 194, 129,   0, k1g_cell_tcy},
    { 345, "DTU0_SRI1.DTWA", "DTU0_SRI1.DTWAc",  0, 32, 10, 2,  3, 3, 0x00,   25, 177, 129,   0, k1g_cell_sri1},
    { 347, "DTU1_SRI1.DTWA", "DTU1_SRI1.DTWAc",  0, 32, 10, 2,  3, 3, 0x00,   27, 178, 129,   0, k1g_cell_sri1},
    { 349, "DTU0_SRI2.DTWA", "DTU0_SRI2.DTWAc",  0, 32, 10, 2,  3, 3, 0x00,   29, 177, 129,   0, k1g_cell_sri2},
    { 351, "DTU1_SRI2.DTWA", "DTU1_SRI2.DTWAc",  0, 32, 10, 2,  3, 3, 0x00,   31, 178, 129,   0, k1g_cell_sri2},
    { 460, "PTU_TCX.IPR", "PTU_TCX.IPRc", 32, 32,  0, 2,  9, 1, 0x00,   12, 192,  53,   0, k1g_cell_tcx},
    { 468, "PTU_TCY.IPR", "PTU_TCY.IPRc", 32, 32,  0, 2,  9, 1, 0x00,   20, 192,  53,   0, k1g_cell_tcy},
    { 581, "DTU_SPB.DTRD", "DTU_SPB.DTRDc", 32,  0,  0, 2,  6, 2, 0xC0,    5, 160, 134, 176, no_opoint_cell},
    { 601, "DTU0_SRI1.DTRD", "DTU0_SRI1.DTRDc", 64,  0,  0, 2,  6, 2, 0xC0,   25, 177, 134,   0, k1g_cell_sri1},
    { 603, "DTU1_SRI1.DTRD", "DTU1_SRI1.DTRDc", 64,  0,  0, 2,  6, 2, 0xC0,   27, 178, 134,   0, k1g_cell_sri1},
    { 605, "DTU0_SRI2.DTRD", "DTU0_SRI2.DTRDc", 64,  0,  0, 2,  6, 2, 0xC0,   29, 177, 134,   0, k1g_cell_sri2},
    { 607, "DTU1_SRI2.DTRD", "DTU1_SRI2.DTRDc", 64,  0,  0, 2,  6, 2, 0xC0,   31, 178, 134,   0, k1g_cell_sri2},
    { 837, "DTU_SPB.DTRA", "DTU_SPB.DTRAc",  0, 32, 10, 2,  3, 3, 0x80,    5, 160, 133, 176, no_opoint_cell},
    { 841, "DTU0_TCX.DTRA", "DTU0_TCX.DTRAc",  0, 32,  0, 2,  2, 0, 0x80,    9, 193, 133,   0, k1g_cell_tcx},
    { 843, "DTU1_TCX.DTRA", "DTU1_TCX.DTRAc",  0, 32,  0, 2,  2, 0, 0x80,   11, 194, 133,   0, k1g_cell_tcx},
    { 849, "DTU0_TCY.DTRA", "DTU0_TCY.DTRAc",  0, 32,  0, 2,  2, 0, 0x80,   17, 193, 133,   0, k1g_cell_tcy},
    { 851, "DTU1_TCY.DTRA", "DTU1_TCY.DTRAc",  0, 32,  0, 2,  2, 0, 0x80,   19, 194, 133,   0, k1g_cell_tcy},
    { 857, "DTU0_SRI1.DTRA", "DTU0_SRI1.DTRAc",  0, 32, 10, 2,  3, 3, 0x80,   25, 177, 133,   0, k1g_cell_sri1},
    { 859, "DTU1_SRI1.DTRA", "DTU1_SRI1.DTRAc",  0, 32, 10, 2,  3, 3, 0x80,   27, 178, 133,   0, k1g_cell_sri1},
    { 861, "DTU0_SRI2.DTRA", "DTU0_SRI2.DTRAc",  0, 32, 10, 2,  3, 3, 0x80,   29, 177, 133,   0, k1g_cell_sri2},
    { 863, "DTU1_SRI2.DTRA", "DTU1_SRI2.DTRAc",  0, 32, 10, 2,  3, 3, 0x80,   31, 178, 133,   0, k1g_cell_sri2},
    {  69, nullptr, nullptr,  0,  0,  0, 2,  1, 0, 0x00,    0,   0,   0,   0, no_opoint_cell},
    {  73, nullptr, nullptr,  0,  0,  0, 2,  1, 0, 0x00,    0,   0,   0,   0, no_opoint_cell},
    {  75, nullptr, nullptr,  0,  0,  0, 2,  1, 0, 0x00,   11,   0,   0,   0, no_opoint_cell},
    {  81, nullptr, nullptr,  0,  0,  0, 2,  1, 0, 0x00,   17,   0,   0,   0, no_opoint_cell},
    {  83, nullptr, nullptr,  0,  0,  0, 2,  1, 0, 0x00,   19,   0,   0,   0, no_opoint_cell},
};
// clang-format on

}  // namespace

// The table the generation-1 rows are built from: fill_message_definitions copies each entry (the
// count comes from the array size) into row id and its twin row id + 32, so entry 89 fills row 89
// and row 121 "DTU0_SRI1.DTAc". Each entry writes only its own two rows, so order does not matter
// and the five id-extension markers can sit at the end. Their layout 1 keeps them and their
// nameless twins out of check_definitions, which only checks layouts from 2 up. A ref_slot's low
// five bits are a source column (id & 31); copy_source_block rewrites only those bits, so ref_slot
// 25 copied to column 29 becomes 29.
const MessageTable k1g_message_table = {
    entries,
    sizeof(entries) / sizeof(entries[0]),
    message_lengths_k1g,
    6,
};

}  // namespace zept
