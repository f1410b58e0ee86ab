// Recording buffer of the full-module configuration classes of generations 1 and 2.
#include <gtest/gtest.h>

#include "k12g_fixture.h"

namespace zept::test {
namespace {

// The base address is left 0; the tests check it only in what get_recbuf returns.
zctrl_recbuf_ctrl_st buffer(uint32_t start, uint32_t size, uint32_t mode, uint32_t tritra,
                            uint32_t memory) {
    return zctrl_recbuf_ctrl_st{start, size, 0, mode, tritra, memory};
}

zctrl_recbuf_ctrl_st read_back(CZeptConfigRegsK12g& regs) {
    zctrl_recbuf_ctrl_st out;
    regs.get_recbuf(&out);
    return out;
}

// All six fields are compared, so a failing case reports each wrong field on its own.
void expect_buffer(const zctrl_recbuf_ctrl_st& got, const zctrl_recbuf_ctrl_st& want) {
    EXPECT_EQ(got.addr_kb_start, want.addr_kb_start);
    EXPECT_EQ(got.size_kb, want.size_kb);
    EXPECT_EQ(got.base_addr, want.base_addr);
    EXPECT_EQ(got.zctrl_recbuf, want.zctrl_recbuf);
    EXPECT_EQ(got.zctrl_tritra, want.zctrl_tritra);
    EXPECT_EQ(got.trace_memory, want.trace_memory);
}

// With no buffer ever set, the read-back gives 255 for mode and trigger position and zero
// elsewhere. That is the same result as when the event logic is put to another use.
TEST(K12gRecbuf, NeverSetBufferReadsComplex) {
    for (uint32_t device : {qv1fx_id, qv2fx_id}) {
        auto regs = make_regs(device);
        expect_buffer(read_back(*regs), {0, 0, 0, 255, 255, 0});
    }
}

// A request, and the FIFO registers and read-back it gives on one device.
struct PlacementCase {
    const char* what;
    uint32_t device;
    zctrl_recbuf_ctrl_st in;
    uint32_t fifobot, fifotop;
    zctrl_recbuf_ctrl_st out;
};

// FIFOBOT is start × 1024 and FIFOTOP is (start + size) × 1024 − 1. Sizes round up to 4 KB with a
// minimum of 8: size 9 at 100 gives 12, so FIFOBOT is 102400 and FIFOTOP 114687. A request past
// the TCM end is clipped, or its start pulled back to keep 8 KB (1020 + 64 becomes 1016, 8). Only
// mode 1 keeps its trigger position; the others read back 100.
TEST(K12gRecbuf, PlacementByDeviceModeAndMemory) {
    // clang-format off
    const PlacementCase cases[] = {
        {"default buffer in the XTM of QV1FxED", qv1fx_id, buffer(0, 0, 1, 30, 0), 0xE000, 0x11FFF,
         {0, 16, 0x9F200000, 1, 30, 2}},
        {"default buffer of QV1CxED: XTM at another target address", qv1cx_id,
         buffer(0, 0, 0, 0, 0), 0xE000, 0x11FFF, {0, 16, 0x9F100000, 0, 100, 2}},
        {"QV1ExED has no XTM: 64 KB at TCM 0", qv1ex_id, buffer(0, 0, 1, 30, 0), 0, 0xFFFF,
         {0, 64, 0x9F000000, 1, 30, 1}},
        {"start beyond the XTM goes to the TCM", qv1fx_id, buffer(12, 8, 0, 0, 0), 12 * 1024,
         20 * 1024 - 1, {12, 8, 0x9F000000, 0, 100, 1}},
        {"clipped to the end of a 1024-KB TCM", qv1fx_id, buffer(1020, 64, 0, 0, 1), 1016 * 1024,
         1024 * 1024 - 1, {1016, 8, 0x9F000000, 0, 100, 1}},
        {"size 5 becomes 8", qv1fx_id, buffer(100, 5, 0, 0, 1), 100 * 1024, 108 * 1024 - 1,
         {100, 8, 0x9F000000, 0, 100, 1}},
        {"size 9 becomes 12", qv1fx_id, buffer(100, 9, 0, 0, 1), 100 * 1024, 112 * 1024 - 1,
         {100, 12, 0x9F000000, 0, 100, 1}},
        {"start rounded up to 4 KB", qv1dx_id, buffer(6, 16, 0, 0, 1), 8 * 1024, 24 * 1024 - 1,
         {8, 16, 0x9F000000, 0, 100, 1}},
        {"FIFO modes use the whole XTM on generation 1", qv1fx_id, buffer(0, 64, 2, 0, 1), 0xE000,
         0x11FFF, {0, 16, 0x9F200000, 2, 100, 2}},
        {"generation 2: FIFO mode 3 with start 100 is the whole XTM", qv2fx_id,
         buffer(100, 40, 3, 0, 1), 0x3E000, 0x41FFF, {0, 16, 0xB9400000, 3, 100, 2}},
        {"generation 2: default buffer in the XTM", qv2fx_id, buffer(0, 0, 1, 100, 0), 0x3E000,
         0x41FFF, {0, 16, 0xB9400000, 1, 100, 2}},
        {"generation 2: 2048-KB TCM", qv2fx_id, buffer(2000, 100, 0, 0, 1), 2000 * 1024,
         2048 * 1024 - 1, {2000, 48, 0xB9000000, 0, 100, 1}},
        {"generation 2: 1024-KB TCM of QV2AxEXT", qv2ax_ext_id, buffer(2000, 100, 0, 0, 1),
         1016 * 1024, 1024 * 1024 - 1, {1016, 8, 0xB9000000, 0, 100, 1}},
    };
    // clang-format on
    for (const PlacementCase& c : cases) {
        // SCOPED_TRACE labels every failure with the case text.
        SCOPED_TRACE(c.what);
        auto regs = make_regs(c.device);
        regs->set_recbuf(&c.in);
        EXPECT_EQ(get(*regs, "ZEPT_FIFOBOT"), c.fifobot);
        EXPECT_EQ(get(*regs, "ZEPT_FIFOTOP"), c.fifotop);
        expect_buffer(read_back(*regs), c.out);
    }
}

// Requests that would place a buffer in memory the device lacks. They must give a buffer of at
// least 8 KB inside the TCM, never FIFO registers wrapped below zero.
struct MissingMemoryCase {
    const char* what;
    uint32_t device;
    zctrl_recbuf_ctrl_st in;
    uint32_t fifobot, fifotop;
};

// A generic generation-1 id has no XTM, so the default request gives 8 KB at the TCM start
// (FIFOBOT 0, FIFOTOP 8191). An unknown memory kind (3, 8) is served in the TCM at the start and
// size asked for.
TEST(K12gRecbuf, MemoryTheDeviceLacksIsReplacedByTheTcm) {
    const MissingMemoryCase cases[] = {
        {"generic generation-1 id: default size in a missing XTM", 0x0A00ED83,
         buffer(0, 0, 1, 10, 0), 0, 8 * 1024 - 1},
        {"generic generation-1 id: FIFO mode", 0x0A00ED83, buffer(0, 0, 2, 0, 0), 0, 8 * 1024 - 1},
        {"generic generation-1 id: XTM asked for", 0x0A00ED83, buffer(16, 32, 0, 0, 2), 16 * 1024,
         48 * 1024 - 1},
        {"memory kind 3 on generation 1", qv1fx_id, buffer(64, 16, 0, 0, 3), 64 * 1024,
         80 * 1024 - 1},
        {"memory kind 8 on generation 2", qv2fx_id, buffer(64, 16, 1, 0, 8), 64 * 1024,
         80 * 1024 - 1},
    };
    for (const MissingMemoryCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto regs = make_regs(c.device);
        regs->set_recbuf(&c.in);
        EXPECT_EQ(get(*regs, "ZEPT_FIFOBOT"), c.fifobot);
        EXPECT_EQ(get(*regs, "ZEPT_FIFOTOP"), c.fifotop);
        const zctrl_recbuf_ctrl_st out = read_back(*regs);
        EXPECT_EQ(out.trace_memory, 1u);
        EXPECT_GE(out.size_kb, 8u);
    }
}

// 0x10 + 0xFFFFFFF0 would wrap to 0 in 32 bits; the size is instead clipped at the 1024-KB TCM
// end, giving 16 KB to 1 MB − 1. A start of 0xFFFFFFFE is pulled back to the last 8 KB, 1016 KB.
TEST(K12gRecbuf, HugeStartAndSizeAreClippedWithoutWrapping) {
    auto regs = make_regs(qv1fx_id);
    const zctrl_recbuf_ctrl_st in = buffer(0x10, 0xFFFFFFF0u, 0, 0, 1);
    regs->set_recbuf(&in);
    EXPECT_EQ(get(*regs, "ZEPT_FIFOBOT"), 16u * 1024);
    EXPECT_EQ(get(*regs, "ZEPT_FIFOTOP"), 1024u * 1024 - 1);
    const zctrl_recbuf_ctrl_st far = buffer(0xFFFFFFFEu, 8, 0, 0, 1);
    regs->set_recbuf(&far);
    EXPECT_EQ(get(*regs, "ZEPT_FIFOBOT"), 1016u * 1024);
    EXPECT_EQ(get(*regs, "ZEPT_FIFOTOP"), 1024u * 1024 - 1);
}

// The values each mode leaves in six MCX registers, with 0 where a mode must clear what IFSD
// wrote.
struct ModeCase {
    uint32_t mode;
    uint32_t act29, evt16, act9, act31, ccl14, evt23;
};

// Both generations are expected to write the same MCX values, and the read-back must recognise
// each mode from them.
TEST(K12gRecbuf, ModesWriteTheMcxRegistersAndReadBack) {
    const ModeCase cases[] = {
        {ZCTRL_RECBUF_STOP_FULL, 0xE0, 0, 0, 0, 0, 0},
        {ZCTRL_RECBUF_CIRCULAR, 0xA0, 0, 0, 0, 0, 0},
        {ZCTRL_RECBUF_FIFO_IFTG, 0x50, 0xFFFFFFFB, 0, 0, 0, 0},
        {ZCTRL_RECBUF_FIFO_IFSD, 0, 0xFFFFFFFB, 0x37000000, 0xD7, 0x1110, 0xEFFFFFFF},
    };
    for (uint32_t device : {qv1fx_id, qv2fx_id}) {
        for (const ModeCase& c : cases) {
            SCOPED_TRACE(c.mode);
            auto regs = make_regs(device);
            // Leave traces of another mode first: each mode must write all of its registers.
            const zctrl_recbuf_ctrl_st ifsd = buffer(0, 0, ZCTRL_RECBUF_FIFO_IFSD, 0, 0);
            regs->set_recbuf(&ifsd);
            const zctrl_recbuf_ctrl_st in = buffer(128, 64, c.mode, ZCTRL_TRITRA_END, 1);
            regs->set_recbuf(&in);
            EXPECT_EQ(get(*regs, "ZEPT_MCXACT29"), c.act29);
            EXPECT_EQ(get(*regs, "ZEPT_MCXEVT16"), c.evt16);
            EXPECT_EQ(get(*regs, "ZEPT_MCXACT9"), c.act9);
            EXPECT_EQ(get(*regs, "ZEPT_MCXACT31"), c.act31);
            EXPECT_EQ(get(*regs, "ZEPT_MCXCCL14"), c.ccl14);
            EXPECT_EQ(get(*regs, "ZEPT_MCXEVT23"), c.evt23);
            EXPECT_EQ(read_back(*regs).zctrl_recbuf, c.mode);
        }
    }
}

// IFSD with size 0 and the default memory reads back as mode 3 and fills the descriptor at 16,5.
// Setting stop-on-full empties it again. In both halves the check follows a get_recbuf call.
TEST(K12gRecbuf, SuspendingFifoFillsTheBufferFullDescriptor) {
    auto regs = make_regs(qv2fx_id);
    const zctrl_recbuf_ctrl_st in = buffer(100, 0, ZCTRL_RECBUF_FIFO_IFSD, 0, 0);
    regs->set_recbuf(&in);
    EXPECT_EQ(read_back(*regs).zctrl_recbuf, 3u);
    const TriggerInfo* info = regs->get_trigger_info(16, 5);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->name, "IFSD");
    EXPECT_STREQ(info->text, "Device suspended due to fill level of on-chip trace buffer");
    EXPECT_EQ(info->rec_trigger, 16u);
    EXPECT_EQ(info->opoint, 16u);

    const zctrl_recbuf_ctrl_st stop = buffer(100, 16, ZCTRL_RECBUF_STOP_FULL, 0, 1);
    regs->set_recbuf(&stop);
    read_back(*regs);
    EXPECT_EQ(regs->get_trigger_info(16, 5)->name, nullptr);
}

// Clearing MCXEVT0 still reads as stop-on-full (0). Any other foreign value reads as complex, and
// so does the marker together with MCXACT31 = 1.
TEST(K12gRecbuf, ForeignUseOfTheEventLogicReadsComplex) {
    auto regs = make_regs(qv1fx_id);
    const zctrl_recbuf_ctrl_st in = buffer(0, 64, ZCTRL_RECBUF_STOP_FULL, 0, 1);
    regs->set_recbuf(&in);
    put(*regs, "ZEPT_MCXEVT0", 0);
    EXPECT_EQ(read_back(*regs).zctrl_recbuf, 0u);
    put(*regs, "ZEPT_MCXEVT0", 0x12345678);
    expect_buffer(read_back(*regs), {0, 0, 0, 255, 255, 0});
    put(*regs, "ZEPT_MCXEVT0", 0xFDFDFDFD);
    put(*regs, "ZEPT_MCXACT31", 1);
    EXPECT_EQ(read_back(*regs).zctrl_recbuf, 255u);
}

struct TritraCase {
    uint32_t tritra;
    uint32_t fifopre;
};

// Each FIFOPRE value is a multiple of 0x20; END gives 0xFFE0, the span 0xFFFF rounded down to 32
// bytes.
TEST(K12gRecbuf, TriggerPositionOfACircularBuffer) {
    // 64 KB in the TCM: FIFOTOP - FIFOBOT = 0xFFFF.
    const TritraCase cases[] = {
        {ZCTRL_TRITRA_START, 0},   {ZCTRL_TRITRA_10, 0x19A0}, {ZCTRL_TRITRA_30, 0x4CE0},
        {ZCTRL_TRITRA_60, 0x99A0}, {ZCTRL_TRITRA_90, 0xE660}, {ZCTRL_TRITRA_END, 0xFFE0},
    };
    auto regs = make_regs(qv1fx_id);
    for (const TritraCase& c : cases) {
        const zctrl_recbuf_ctrl_st in = buffer(64, 64, ZCTRL_RECBUF_CIRCULAR, c.tritra, 1);
        regs->set_recbuf(&in);
        EXPECT_EQ(get(*regs, "ZEPT_FIFOPRE"), c.fifopre) << c.tritra;
        EXPECT_EQ(read_back(*regs).zctrl_tritra, c.tritra);
    }
    // A position outside 0..100 keeps the previous fill level.
    const zctrl_recbuf_ctrl_st odd = buffer(64, 64, ZCTRL_RECBUF_CIRCULAR, 150, 1);
    regs->set_recbuf(&odd);
    EXPECT_EQ(get(*regs, "ZEPT_FIFOPRE"), 0xFFE0u);
    // A small position is at least 4 KB into the buffer.
    const zctrl_recbuf_ctrl_st small = buffer(64, 8, ZCTRL_RECBUF_CIRCULAR, 1, 1);
    regs->set_recbuf(&small);
    EXPECT_EQ(get(*regs, "ZEPT_FIFOPRE"), 4096u);
}

TEST(K12gRecbuf, TraceMemoryWindow) {
    auto regs = make_regs(qv1fx_id);
    uint32_t start = 1;
    uint32_t size = 1;
    regs->get_trace_memory_window(&start, &size);  // never set: FIFOTOP above FIFOBOT
    const zctrl_recbuf_ctrl_st xtm = buffer(0, 0, ZCTRL_RECBUF_CIRCULAR, 0, 0);
    regs->set_recbuf(&xtm);
    regs->get_trace_memory_window(&start, &size);
    // The start is the read-back base 0x9F200000 plus FIFOBOT 0xE000, and the size is FIFOTOP −
    // FIFOBOT + 1 = 0x4000.
    EXPECT_EQ(start, 0x9F000000u + 0xE000u + 0x200000u);
    EXPECT_EQ(size, 16u * 1024);

    auto k2g = make_regs(qv2fx_id);
    put(*k2g, "ZEPT_FIFOBOT", 0);
    put(*k2g, "ZEPT_FIFOTOP", 0x3FFFFF);
    k2g->get_trace_memory_window(&start, &size);
    EXPECT_EQ(start, 0xB9000000u);
    // FIFOTOP 0x3FFFFF spans 4 MB, but the size is clipped to the 2048-KB TCM. With FIFOTOP not
    // above FIFOBOT, both outputs are 0.
    EXPECT_EQ(size, 0x200000u);
    put(*k2g, "ZEPT_FIFOTOP", 0);
    k2g->get_trace_memory_window(&start, &size);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(size, 0u);
}

struct TilesCase {
    const char* what;
    uint32_t device;
    uint32_t fifobot, fifotop;
    uint32_t tiles, pairs;
};

// Tiles are 0x10000 bytes on generation 1 and 0x40000 on generation 2. Tile i sets bit i of tiles
// and bits 2i and 2i+1 of pairs: tiles 1 and 2 give 0x6 and 0x3C. Tiles from 16 up have no pair
// bits in 32, and tiles past 31 are dropped.
TEST(K12gRecbuf, MemoryTilesOfTheBuffer) {
    const TilesCase cases[] = {
        {"one 64-KB tile", qv1fx_id, 0, 0xFFFF, 0x1, 0x3},
        {"tiles 1 and 2 of generation 1", qv1fx_id, 0x10000, 0x2FFFF, 0x6, 0x3C},
        {"tiles 1 and 2 of generation 2", qv2fx_id, 0x40000, 0xBFFFF, 0x6, 0x3C},
        {"tile 31 has no pair bits", qv1fx_id, 31 * 0x10000, 31 * 0x10000 + 0xFF, 0x80000000u, 0},
        {"never-set registers: tiles beyond 31 left out", qv1fx_id, 0, 0xEFEFEFEF, 0xFFFFFFFFu,
         0xFFFFFFFFu},
        {"buffer starting beyond tile 31", qv2fx_id, 0x40000000u, 0xEFEFEFEFu, 0, 0},
    };
    for (const TilesCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto regs = make_regs(c.device);
        put(*regs, "ZEPT_FIFOBOT", c.fifobot);
        put(*regs, "ZEPT_FIFOTOP", c.fifotop);
        uint32_t tiles = 7;
        uint32_t pairs = 7;
        regs->get_memory_tiles(&tiles, &pairs);
        EXPECT_EQ(tiles, c.tiles);
        EXPECT_EQ(pairs, c.pairs);
    }
    auto regs = make_regs(qv1fx_id);
    const zctrl_recbuf_ctrl_st xtm = buffer(0, 0, ZCTRL_RECBUF_CIRCULAR, 0, 0);
    regs->set_recbuf(&xtm);
    uint32_t tiles = 0;
    uint32_t pairs = 7;
    regs->get_memory_tiles(&tiles, &pairs);
    // The XTM buffer maps to tile bits 16 and 17 and gets no pair bits.
    EXPECT_EQ(tiles, 0x30000u);
    EXPECT_EQ(pairs, 0u);
}

TEST(K12gRecbuf, FreshObjectHasNoTilesAndIgnoresTheBuffer) {
    // With no device, the tile masks are 0, and set_recbuf is refused like any write, so nothing
    // counts as modified.
    CZeptConfigRegsK1g regs;
    uint32_t tiles = 7;
    uint32_t pairs = 7;
    regs.get_memory_tiles(&tiles, &pairs);
    EXPECT_EQ(tiles, 0u);
    EXPECT_EQ(pairs, 0u);
    const zctrl_recbuf_ctrl_st in = buffer(0, 64, 0, 0, 1);
    regs.set_recbuf(&in);
    EXPECT_FALSE(regs.is_modified());
}

}  // namespace
}  // namespace zept::test
