// The generation-1 decoder: its messages decode to the records of its table, program-trace
// sources, and the mapping of the source multiplexer.
#include <gtest/gtest.h>

#include "decoding_fixture.h"
#include "trace_decoding/trace_decoder_k1g.h"

namespace zept::test {
namespace {

// ZEPT_MUX: TCX field 3 (CPU2), TCY field 2 (CPU1), SRI1 field 7 (PMU flash port), SRI2 field 1.
constexpr uint32_t mux = 0x00230107;

TEST(DecoderK1g, MessagesDecodeToTheirRecords) {
    // line, id, class, kind, source, value A, width, value B, data, size
    const std::vector<MessageCase> cases = {
        {"TSU_MCX.TSR b=0x89ABCDEF", 1, 17, 18, 16, 0, 0, 0x89ABCDEF, 0, 0},
        {"TSU_MCX.TSA b=5", 65, 17, 17, 16, 0, 0, 5, 0, 0},
        {"WTU_MCX.WPS b=5", 2, 17, 160, 16, 0, 0, 5, 0, 0},
        {"WTU_MCX.WPM b=0xA5", 66, 17, 161, 16, 0, 0, 0xA5, 0, 0},
        // The counter's value A is dropped: the trace module's own source keeps none.
        {"WTU_MCX.EVC a=3 b=0x1234", 130, 17, 168, 16, 0, 0, 0x1234, 0, 0},
        {"DCU_SPB.DST b=0x7FF", 4, 160, 176, 176, 0, 0, 0x7FF, 0, 0},
        {"DTU_SPB.DTWD d=0xBEEF size=2", 5, 160, 130, 176, 0, 0, 0, 0xBEEF, 2},
        {"DTU_SPB.DTW a=0x3FF b=0x12345678 d=0x12 size=1", 133, 160, 131, 176, 0x3FF, 10,
         0x12345678, 0x12, 1},
        {"DTU_SPB.DTWA a=0x155 b=0x2000", 325, 160, 129, 176, 0x155, 10, 0x2000, 0, 0},
        {"DTU_SPB.DTRD d=0xFFFFFFFF size=4", 581, 160, 134, 176, 0, 0, 0, 0xFFFFFFFF, 4},
        {"DTU0_TCX.DTW b=0x70000000 d=0x1234 size=2", 137, 193, 131, 194, 0, 0, 0x70000000, 0x1234,
         2},
        {"DTU1_TCX.DTWD d=0x0102030405060708 size=8", 11, 194, 130, 194, 0, 0, 0,
         0x0102030405060708, 8},
        {"DTU0_TCX.DTWA b=0x70000010", 329, 193, 129, 194, 0, 0, 0x70000010, 0, 0},
        {"DTU1_TCY.DTRA b=0x70000020", 851, 194, 133, 193, 0, 0, 0x70000020, 0, 0},
        {"PTU_TCX.IPA b=0x80000100", 12, 192, 49, 194, 0, 0, 0x80000100, 0, 0},
        {"PTU_TCX.IPI b=0x2A", 76, 192, 52, 194, 0, 0, 0x2A, 0, 0},
        {"PTU_TCX.IPE b=0x11 low=15", 140, 192, 51, 194, 0, 0, 0x11, 0, 0},
        {"PTU_TCX.IPC b=0x80000200 d=0x80004000", 204, 192, 50, 194, 0, 0, 0x80000200, 0x80004000,
         0},
        {"PTU_TCY.IPR b=0x80000204 d=0x80000300", 468, 192, 53, 193, 0, 0, 0x80000204, 0x80000300,
         0},
        {"OTU_TCY.PID b=3", 22, 192, 48, 193, 0, 0, 3, 0, 0},
        {"DCU_SRI.DST b=0x400", 24, 176, 176, 249, 0, 0, 0x400, 0, 0},
        {"WTU_SRI.WPM b=0x80", 90, 176, 161, 249, 0, 0, 0x80, 0, 0},
        {"DTU0_SRI1.DTA a=0x2AA b=0xF0000000", 89, 177, 136, 241, 0x2AA, 10, 0xF0000000, 0, 0},
        {"DTU1_SRI2.DTRD d=0x1122334455667788 size=8", 607, 178, 134, 209, 0, 0, 0,
         0x1122334455667788, 8},
        {"DTU1_SRI1.DTR a=1 b=0x10 d=0xFFFF size=2", 219, 178, 135, 241, 1, 10, 0x10, 0xFFFF, 2},
        {"fifo 20 count=9", 0x5014, 192, 241, 193, 9, 0, 0, 0, 0},
        {"fifo 26 count=1", 0x501A, 176, 254, 249, 1, 0, 0, 0, 0},
        // Compressed twins: expanded against the last message of their reference slot.
        {"PTU_TCX.IPAc b=0x80000140", 44, 192, 49, 194, 0, 0, 0x80000140, 0, 0},
        {"PTU_TCX.IPIc b=0x2B", 108, 192, 52, 194, 0, 0, 0x2B, 0, 0},
        {"PTU_TCX.IPEc b=0x10", 172, 192, 51, 194, 0, 0, 0x10, 0, 0},
        {"PTU_TCX.IPCc b=0x80004008 d=0x80005000", 236, 192, 50, 194, 0, 0, 0x80004008, 0x80005000,
         0},
        {"DTU0_SRI1.DTAc a=0x2AB b=0xF0000004", 121, 177, 136, 241, 0x2AB, 10, 0xF0000004, 0, 0},
        // The SPB data unit's slot is shared by all its messages: its size was last stored by
        // DTRD (4), and a compressed data message takes that size.
        {"DTU_SPB.DTWDc d=0xBEE0", 37, 160, 130, 176, 0, 0, 0, 0xBEE0, 4},
        {"DTU_SPB.DTRAc a=0x154 b=0x2004", 869, 160, 133, 176, 0x154, 10, 0x2004, 0, 0},
        {"DTU0_TCX.DTWc b=0x70000004 d=0x1230", 169, 193, 131, 194, 0, 0, 0x70000004, 0x1230, 2},
        {"DCU_SPB.DSTc b=0x7F0", 36, 160, 176, 176, 0, 0, 0x7F0, 0, 0},
        {"eot", 224, 16, 2, 16, 0, 0, 0, 0, 0},
    };
    check_cases(qv1fx_id, mux, 0, 0, cases);
}

TEST(DecoderK1g, EveryMessageOfTheTableDecodes) {
    check_every_message(qv1fx_id, mux, 0);
    check_every_message(qv1dx_id, 0x00210F00, 0);
}

TEST(DecoderK1g, ProgramTraceSources) {
    CZeptDecoderK1g d;
    for (uint16_t s = 0; s < 32; ++s)
        EXPECT_EQ(d.is_program_trace_source(s), s == 12 || s == 20) << s;
}

struct MuxCase {
    uint32_t device;
    uint8_t mini;
    uint32_t mux;
    uint32_t tcx, tcy, sri1, sri2;
};

TEST(DecoderK1g, SourceMultiplexer) {
    // clang-format off
    const MuxCase cases[] = {
        {qv1fx_id, 0, 0x00030000, 194, 0, 0, 208},             // TCX field 3; SRI2 field 0 is core 0's SRI side
        {qv1fx_id, 0, 0x00010000, 192, 0, 0, 208},
        {qv1fx_id, 0, 0x00020000, 193, 0, 0, 208},
        {qv1fx_id, 0, 0x00100000, 0, 0, 0, 208},               // TCY field 1 is not listed
        {qv1fx_id, 0, 0x00400000, 0, 20, 0, 208},              // TCY field 4: the trigger bus
        {qv1fx_id, 0, 0x00300000, 0, 194, 0, 208},
        {qv1fx_id, 1, 0x00420707, 193, 0, 0, 0},               // mini module: only TCX
        {0x101E9083, 0, 0x00000707, 0, 0, 241, 241},             // QV1Fx: paired flash ports
        {0x101E9083, 0, 0x00000808, 0, 0, 245, 245},
        {0x001DA083, 0, 0x00000707, 0, 0, 240, 240},             // other devices: single ports
        {0x001DA083, 0, 0x00000808, 0, 0, 244, 244},
        {qv1fx_id, 0, 0x00000201, 0, 0, 209, 210},
        {qv1fx_id, 0, 0x00000406, 0, 0, 246, 248},
        {qv1fx_id, 0, 0x00000F04, 0, 0, 248, 0},               // SRI2 field 15: none
        {qv1fx_id, 0, 0x0000030F, 0, 0, 247, 0},
    };
    // clang-format on
    for (const MuxCase& c : cases) {
        auto d = make_decoder(c.device, c.mux, 0, c.mini);
        EXPECT_EQ(d->group_opoint(k1g_cell_tcx), c.tcx) << std::hex << c.mux;
        EXPECT_EQ(d->group_opoint(k1g_cell_tcy), c.tcy) << std::hex << c.mux;
        EXPECT_EQ(d->group_opoint(k1g_cell_sri1), c.sri1) << std::hex << c.mux;
        EXPECT_EQ(d->group_opoint(k1g_cell_sri2), c.sri2) << std::hex << c.mux;
    }
}

TEST(DecoderK1g, UnlistedFieldValuesLeaveTheirCells) {
    auto d = make_decoder(qv1fx_id, 0x00230107);
    // SRI1 field 15 with SRI2 field 14, TCX and TCY fields without a listed value.
    d->init(0, qv1fx_id, 0x00740E0F, 0, 0, 1, nullptr);
    EXPECT_EQ(d->group_opoint(k1g_cell_tcx), 194u);
    EXPECT_EQ(d->group_opoint(k1g_cell_tcy), 193u);
    EXPECT_EQ(d->group_opoint(k1g_cell_sri1), 247u);
    EXPECT_EQ(d->group_opoint(k1g_cell_sri2), 209u);
}

}  // namespace
}  // namespace zept::test
