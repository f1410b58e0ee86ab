// The generation-2 decoder: its messages decode to the records of its table, program-trace
// sources, and the mapping of the two source multiplexers.
#include <gtest/gtest.h>

#include "decoding_fixture.h"
#include "trace_decoding/trace_decoder_k2g.h"

namespace zept::test {
namespace {

// ZEPT_MUX: TCX core 0, TCY core 1, SRI1 LMU0 (9), SRI2 core 3 (4), TCZ core 0 (bit 28);
// ZEPT_MUX_TC_RC: core 3 seen on its SRI side.
constexpr uint32_t mux = 0x14090201;
constexpr uint32_t mux_tc = 0x80;

TEST(DecoderK2g, MessagesDecodeToTheirRecords) {
    // line, id, class, kind, source, value A, width, value B, data, size
    const std::vector<MessageCase> cases = {
        {"DTU0_TCZ.DTWD d=0xAB size=1", 1, 193, 130, 192, 0, 0, 0, 0xAB, 1},
        // A CPU data-trace unit drops value A.
        {"DTU0_TCZ.DTA a=0xFFF b=0x1234", 65, 193, 136, 192, 0, 0, 0x1234, 0, 0},
        {"DTU0_SRI1.DTA a=0xFFF b=0x1234", 89, 177, 136, 250, 0xFFF, 12, 0x1234, 0, 0},
        {"DTU1_SRI2.DTW a=0x123 b=0x40000000 d=0x1122 size=2", 159, 178, 131, 211, 0x123, 12,
         0x40000000, 0x1122, 2},
        {"DTU1_SRI2.DTR a=0x800 b=0x40000004 d=0x55 size=4", 223, 178, 135, 211, 0x800, 12,
         0x40000004, 0x55, 4},
        {"DTU1_SRI2.DTWA a=0x1 b=0x40000008", 351, 178, 129, 211, 1, 12, 0x40000008, 0, 0},
        {"DTU_SPB.DTRD d=0x77 size=1", 599, 160, 134, 176, 0, 0, 0, 0x77, 1},
        {"DTU_SPB.DTRA a=0x800 b=0xF0001000", 855, 160, 133, 176, 0x800, 12, 0xF0001000, 0, 0},
        {"DTU_SPB.DTW a=0x801 b=0xF0001004 d=0xFFFFFFFF size=4", 151, 160, 131, 176, 0x801, 12,
         0xF0001004, 0xFFFFFFFF, 4},
        {"OTU_TCZ.PID b=7", 6, 192, 48, 192, 0, 0, 7, 0, 0},
        {"OTU_TCX.PID b=5", 13, 192, 48, 192, 0, 0, 5, 0, 0},
        {"TSU_MCX.TSR b=0x100", 14, 17, 18, 16, 0, 0, 0x100, 0, 0},
        {"TSU_MCX.TSA b=0xFFFFFFFF", 78, 17, 17, 16, 0, 0, 0xFFFFFFFF, 0, 0},
        {"WTU_MCX.EVC a=0xF b=0xFFFF", 143, 17, 168, 16, 0, 0, 0xFFFF, 0, 0},
        {"DCU_SRI.DST b=0x7FFF", 28, 176, 176, 249, 0, 0, 0x7FFF, 0, 0},
        {"WTU_SRI.WPM b=0x81", 90, 176, 161, 249, 0, 0, 0x81, 0, 0},
        {"WTU_TCY.WPS b=7", 18, 192, 160, 193, 0, 0, 7, 0, 0},
        {"PTU_TCZ.IPR b=0x80000010 d=0x80000020", 453, 192, 53, 192, 0, 0, 0x80000010, 0x80000020,
         0},
        {"PTU_TCY.IPE b=0xFF", 148, 192, 51, 193, 0, 0, 0xFF, 0, 0},
        {"fifo 5 count=127", 0x5005, 192, 241, 192, 127, 0, 0, 0, 0},
        {"fifo 25 count=3", 0x5019, 177, 254, 250, 3, 0, 0, 0, 0},
        // Compressed twins.
        {"DTU0_SRI1.DTWD d=0x1234 size=2", 25, 177, 130, 250, 0, 0, 0, 0x1234, 2},
        {"DTU0_SRI1.DTWDc d=0x1299 size=2", 57, 177, 130, 250, 0, 0, 0, 0x1299, 2},
        {"DTU0_SRI1.DTAc a=0xFFE b=0x1238", 121, 177, 136, 250, 0xFFE, 12, 0x1238, 0, 0},
        // A reference that holds bytes above the new access size: they do not reach the data.
        {"DTU0_TCX.DTWD d=0xAABBCCDD size=4", 9, 193, 130, 192, 0, 0, 0, 0xAABBCCDD, 4},
        {"DTU0_TCX.DTWDc d=0x11 size=1", 41, 193, 130, 192, 0, 0, 0, 0x11, 1},
        {"DTU1_SRI2.DTRc a=0x7FF b=0x4000000C d=0x56 size=1", 255, 178, 135, 211, 0x7FF, 12,
         0x4000000C, 0x56, 1},
        {"PTU_TCZ.IPRc b=0x80000014 d=0x80000040", 485, 192, 53, 192, 0, 0, 0x80000014, 0x80000040,
         0},
        {"DCU_SRI.DSTc b=0x0001", 60, 176, 176, 249, 0, 0, 1, 0, 0},
    };
    check_cases(qv2fx_id, mux, mux_tc, 0, cases);
}

TEST(DecoderK2g, EveryMessageOfTheTableDecodes) {
    check_every_message(qv2fx_id, mux, mux_tc);
    check_every_message(qv2ex_id, 0x1C0C0B0E, 0xAAA);
}

TEST(DecoderK2g, ProgramTraceSources) {
    CZeptDecoderK2g d;
    for (uint16_t s = 0; s < 32; ++s)
        EXPECT_EQ(d.is_program_trace_source(s), s == 5 || s == 12 || s == 20) << s;
}

struct MuxCase {
    uint32_t mux;
    uint32_t tc;
    uint32_t tcx, tcy, tcz, sri1, sri2;
};

TEST(DecoderK2g, SourceMultiplexers) {
    // clang-format off
    const MuxCase cases[] = {
        {0x0C0B0201, 0, 192, 193, 0, 0, 161},        // SRI1 code 11 is not listed
        {0x0C0B0201, 0xA, 208, 209, 0, 0, 161},      // cores 0 and 1 on their SRI side
        {0x06050403, 0xFFF, 0, 0, 0, 0, 0},          // every core switched off
        {0x04030E0D, 0, 20, 22, 0, 194, 195},
        {0x0C0A0C09, 0, 250, 161, 0, 191, 161},
        {0x0B0C0B0A, 0, 191, 144, 0, 160, 144},
        {0x000D000E, 0, 22, 0, 0, 20, 0},
        {0x00000007, 0, 0, 0, 0, 0, 0},
    };
    // clang-format on
    for (const MuxCase& c : cases) {
        auto d = make_decoder(qv2fx_id, c.mux, c.tc);
        EXPECT_EQ(d->group_opoint(k2g_cell_tcx), c.tcx) << std::hex << c.mux;
        EXPECT_EQ(d->group_opoint(k2g_cell_tcy), c.tcy) << std::hex << c.mux;
        EXPECT_EQ(d->group_opoint(k2g_cell_tcz), c.tcz) << std::hex << c.mux;
        EXPECT_EQ(d->group_opoint(k2g_cell_sri1), c.sri1) << std::hex << c.mux;
        EXPECT_EQ(d->group_opoint(k2g_cell_sri2), c.sri2) << std::hex << c.mux;
    }
    // TCX code 6 with core 5 on its SRI side, TCZ from core 0 (bit 28).
    auto d = make_decoder(qv2fx_id, 0x10000006, 0x800);
    EXPECT_EQ(d->group_opoint(k2g_cell_tcx), 213u);
    EXPECT_EQ(d->group_opoint(k2g_cell_tcz), 192u);
    EXPECT_EQ(d->group_opoint(k2g_cell_tcy), 0u);
    // A second call starts from empty cells, and the mini flag does not change the mapping.
    d->init(0, qv2fx_id, 0x00000000, 0, 1, 1, nullptr);
    for (uint32_t cell = 0; cell < k2g_cell_count; ++cell)
        EXPECT_EQ(d->group_opoint(cell), 0u) << cell;
    auto m = make_decoder(qv2ex_id, 0x0C0B0201, 0, 1);
    EXPECT_EQ(m->group_opoint(k2g_cell_tcx), 192u);
    EXPECT_EQ(m->group_opoint(k2g_cell_sri2), 161u);
}

}  // namespace
}  // namespace zept::test
