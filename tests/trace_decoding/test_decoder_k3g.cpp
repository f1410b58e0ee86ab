// The generation-3 decoders (and the QV3FxA variant): their messages decode to the records of
// their tables, the value-A fix-up, program-trace sources and the mapping of the multiplexers
// of both channels through the device's source table.
#include <gtest/gtest.h>

#include "decoding_fixture.h"
#include "trace_decoding/trace_decoder_k3g.h"

namespace zept::test {
namespace {

// MUX: source code 8 (the cores) on every lane; MUXTCRC: lane 0 side 3 (SRI), lane 1 side 2,
// lane 2 side 1 (IIM), lane 3 side 0.
constexpr uint32_t mux = 0x08080808;
constexpr uint32_t mux_tc = 0x1B;

TEST(DecoderK3g, MessagesDecodeToTheirRecords) {
    // line, id, class, kind, source, value A, width, value B, data, size
    const std::vector<MessageCase> cases = {
        {"DCU_TCX.DST b=0x3FFFF", 8, 192, 176, 192, 0, 0, 0x3FFFF, 0, 0},
        // Value A keeps its width for bus masters 0-6, narrows to 19 or 13 bits, or goes.
        {"DTU0_TCX.DTW a=0x10 b=0x70000000 d=0x1234 size=2", 137, 193, 131, 208, 0x10, 19,
         0x70000000, 0x1234, 2},
        {"DTU1_TCY.DTR a=0x18 b=0x70000004 d=0xAB size=1", 211, 194, 135, 193, 0x18, 13, 0x70000004,
         0xAB, 1},
        {"DTU0_TCZ.DTA a=0xE b=0x2000", 65, 193, 136, 226, 0xE, 0, 0x2000, 0, 0},
        {"DTU1_TCW.DTRA a=0xC b=0x3000", 859, 194, 133, 195, 0xC, 19, 0x3000, 0, 0},
        {"DTU1_TCW.DTWA a=0x7FFFF b=0x3004", 347, 194, 129, 195, 0x7FFFF, 0, 0x3004, 0, 0},
        {"DTU0_TCW.DTRD d=0xFFFFFFFFFFFFFFFF size=8", 601, 193, 134, 195, 0, 0, 0,
         0xFFFFFFFFFFFFFFFF, 8},
        {"WTU_TCW.WPS b=5", 26, 192, 160, 195, 0, 0, 5, 0, 0},
        {"WTU_TCZ.WPM b=0xFF", 66, 192, 161, 226, 0, 0, 0xFF, 0, 0},
        {"PTU_TCW.IPA b=0x80000000", 30, 192, 49, 195, 0, 0, 0x80000000, 0, 0},
        {"PTU_TCZ.IPE b=0x44", 133, 192, 51, 194, 0, 0, 0x44, 0, 0},
        {"PTU_TCY.IPI b=0x1", 84, 192, 52, 193, 0, 0, 1, 0, 0},
        {"DTU_SPB.DTWD d=0x12345678 size=4", 23, 160, 130, 176, 0, 0, 0, 0x12345678, 4},
        {"WTU_SPB.WPM b=0x3", 88, 160, 161, 176, 0, 0, 3, 0, 0},
        {"WTU_MCX.EVC a=4 b=0x10", 143, 17, 168, 16, 4, 5, 0x10, 0, 0},
        {"TSU_MCX.TSA b=0xFFFFFFFF", 78, 17, 17, 16, 0, 0, 0xFFFFFFFF, 0, 0},
        {"fifo 30 count=1", 0x501E, 192, 241, 195, 1, 0, 0, 0, 0},
        {"fifo 23", 0x5017, 160, 254, 176, 0, 0, 0, 0, 0},
        // Compressed twins, the call messages sharing the slot of their unit's addresses.
        {"PTU_TCW.IPAc b=0x80000010", 62, 192, 49, 195, 0, 0, 0x80000010, 0, 0},
        {"PTU_TCW.IPC b=0x80000020 d=0x80001000", 222, 192, 50, 195, 0, 0, 0x80000020, 0x80001000,
         0},
        {"PTU_TCW.IPCc b=0x80001004 d=0x80002000", 254, 192, 50, 195, 0, 0, 0x80001004, 0x80002000,
         0},
        {"PTU_TCW.IPAc b=0x80002008", 62, 192, 49, 195, 0, 0, 0x80002008, 0, 0},
        {"DTU0_TCX.DTRc a=0x18 b=0x70000008 d=0x99 size=1", 233, 193, 135, 208, 0x18, 13,
         0x70000008, 0x99, 1},
        {"DCU_TCX.DSTc b=0x1", 40, 192, 176, 192, 0, 0, 1, 0, 0},
    };
    check_cases(qv3fx_id, mux, mux_tc, 0, cases);
}

TEST(DecoderK3g, Qv3FxAMessagesDecodeToTheirRecords) {
    const std::vector<MessageCase> cases = {
        {"DCU_TCX.DST b=0x7FFF", 8, 192, 176, 196, 0, 0, 0x7FFF, 0, 0},
        {"DTU0_TCX.DTW a=0x2 b=0x70000000 d=0x12 size=1", 137, 193, 131, 196, 2, 19, 0x70000000,
         0x12, 1},
        {"PTU_TCW.IPA b=0x80000000", 30, 192, 49, 207, 0, 0, 0x80000000, 0, 0},
        {"DTU1_TCW.DTR a=0x10 b=0x10 d=0x1122334455667788 size=8", 219, 194, 135, 223, 0x10, 19,
         0x10, 0x1122334455667788, 8},
        {"PTU_TCY.IPA b=1", 20, 192, 49, 0, 0, 0, 1, 0, 0},  // channel 1 has no TCY
    };
    check_cases(qv3fx_a_step1_id, 0x0F000008, 0xC0, 1, cases);
}

TEST(DecoderK3g, EveryMessageOfTheTableDecodes) {
    check_every_message(qv3fx_id, mux, mux_tc);
    check_every_message(qv3fx_a_step1_id, 0x0F0D0C08, 0xC3);
    check_every_message(qv3bx_id, 0x0F0D0C08, 0xC3);
}

TEST(DecoderK3g, ProgramTraceSources) {
    CZeptDecoderK3g d;
    CZeptDecoderK3gQv3Fa a;
    for (uint16_t s = 0; s < 32; ++s) {
        const bool ptu = s == 5 || s == 12 || s == 20 || s == 30;
        EXPECT_EQ(d.is_program_trace_source(s), ptu) << s;
        EXPECT_EQ(a.is_program_trace_source(s), ptu) << s;
    }
}

TEST(DecoderK3g, FixUpNarrowsValueAByBusMaster) {
    struct Case {
        uint8_t width;
        uint32_t value_a;
        uint8_t expected;
    };
    const Case cases[] = {
        {19, 0x18, 13}, {19, 0x0E, 0},  {19, 0x0C, 19}, {19, 0x00, 19}, {19, 0x10, 19},
        {19, 0x12, 19}, {19, 0x14, 0},  {19, 0x16, 0},  {19, 0x1A, 13}, {19, 0x1E, 13},
        {19, 0x20, 0},  {19, 0x28, 13}, {19, 0x32, 13}, {19, 0x34, 13}, {19, 0x36, 13},
        {19, 0x38, 0},  {19, 0x3A, 13}, {19, 0x3C, 13}, {19, 0x3E, 0},  {5, 0x19, 13},
        {0, 0x0E, 0},   {0, 0x18, 0},
    };
    CZeptDecoderK3g d;
    for (const Case& c : cases) {
        RawMessage r{};
        r.value_a_width = c.width;
        r.value_a = c.value_a;
        d.fix_up_message(r);
        EXPECT_EQ(r.value_a_width, c.expected) << std::hex << c.value_a;
        EXPECT_EQ(r.value_a, c.value_a);
    }
}

struct MuxCase {
    uint32_t device;
    uint8_t channel;
    uint32_t mux;
    uint32_t tc;
    uint32_t core[4];
    uint32_t selection[4];
};

TEST(DecoderK3g, SourceMultiplexersOfBothChannels) {
    const MuxCase cases[] = {
        // Lanes 0-3 with source codes 8, 14, 9 and 3; lane 0 on the IIM side.
        {qv3fx_id, 0, 0x03090E08, 0x1, {192, 193, 194, 195}, {224, 176, 168, 0}},
        // Channel 1 of the QV3FxA: lanes 0 and 3 only, from columns 4 and 5; the cross-core
        // point takes the core cell too.
        {qv3fx_a_step1_id, 1, 0x0F000008, 0xC0, {196, 0, 0, 207}, {196, 0, 0, 223}},
        {qv3fx_a_step1_id, 1, 0x0F0F0F08, 0xFC, {196, 0, 0, 207}, {196, 0, 0, 223}},
        {qv3fx_a_step1_id, 1, 0x0F000008, 0x41, {196, 0, 0, 207}, {228, 0, 0, 239}},
        {qv3fx_a_step1_id, 1, 0x0F000008, 0x80, {196, 0, 0, 207}, {196, 0, 0, 207}},
        // The QV3Bx has no channel-0 sources.
        {qv3bx_id, 0, 0x0C0B0A09, 0xFF, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {qv3bx_id, 1, 0x0D00000A, 0, {192, 0, 0, 193}, {168, 0, 0, 154}},
        // The same id at silicon step 0 uses the table of every other device.
        {0x0021E083, 0, 0x0000000F, 0, {192, 193, 194, 195}, {0, 0, 0, 0}},
        {qv3fx_a_step1_id, 0, 0x0000000F, 0, {192, 193, 194, 195}, {22, 0, 0, 0}},
        {qv3fx_id, 0, 0x0B0E0C0D, 0, {192, 193, 194, 195}, {0, 145, 176, 191}},
        {qv3fx_id, 1, 0x0B0E0C09, 0, {196, 0, 0, 197}, {20, 0, 0, 148}},
    };
    for (const MuxCase& c : cases) {
        auto d = make_decoder(c.device, c.mux, c.tc, 0, c.channel);
        for (uint32_t lane = 0; lane < 4; ++lane) {
            EXPECT_EQ(d->group_opoint(k3g_cell_core_tcx + lane), c.core[lane])
                << std::hex << c.device << " ch " << int(c.channel) << " mux " << c.mux << " lane "
                << lane;
            EXPECT_EQ(d->group_opoint(k3g_cell_sel_tcx + lane), c.selection[lane])
                << std::hex << c.device << " ch " << int(c.channel) << " mux " << c.mux << " lane "
                << lane;
        }
    }
}

TEST(DecoderK3g, DstWidthAndLengthCodesOfTheQv3FxA) {
    // The same 18-bit DST decodes whole on other devices and is too wide for the QV3FxA.
    TdrEncoder enc(qv3fx_id);
    const std::vector<uint8_t> bytes = encode(enc, "DCU_TCX.DST b=0x3FFFF\n");
    auto d = make_decoder(qv3fx_id);
    const Decoded out = decode_whole(*d, bytes);
    ASSERT_EQ(out.records.size(), 1u);
    EXPECT_EQ(out.records[0].value_b, 0x3FFFFu);
    TdrEncoder enc_a(qv3fx_a_step1_id);
    std::string error;
    EXPECT_FALSE(enc_a.add_script("DCU_TCX.DST b=0x3FFFF\n", &error));
    // Length code 8: 48 bits on generation 3, 44 on the QV3FxA.
    EXPECT_EQ(make_decoder(qv3fx_id)->length_table()[8], 48);
    EXPECT_EQ(make_decoder(qv3fx_a_step1_id)->length_table()[8], 44);
}

}  // namespace
}  // namespace zept::test
