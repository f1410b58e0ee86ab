// Mini-module class: the recording buffer in the 8 KB trace RAM (size clipping, modes, trigger
// positions and their lossy read-back) and the trace-memory window handed to the recorder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "test_mz_support.h"

namespace zept::mztest {
namespace {

// Builds a set_recbuf request from a size, mode, trigger position and optional start.
// Value-initialising it leaves every other field zero.
zctrl_recbuf_ctrl_st buffer(uint32_t size_kb, uint32_t mode, uint32_t position,
                            uint32_t start_kb = 0) {
    zctrl_recbuf_ctrl_st b{};
    b.addr_kb_start = start_kb;
    b.size_kb = size_kb;
    b.zctrl_recbuf = mode;
    b.zctrl_tritra = position;
    b.trace_memory = 1;  // any kind asked for: the module only has its TRAM
    return b;
}

// Runs each test once per entry of both_versions. SetUp gives every test a freshly initialised
// object, so no register state carries over from earlier tests.
class MzRecbuf : public ::testing::TestWithParam<Device> {
protected:
    void SetUp() override { object_ = make(GetParam().id); }
    // Fills the output with 0xAB bytes before get_recbuf, so a field the call leaves unwritten
    // shows up as 0xABABABAB instead of a zero that could match an expected value.
    zctrl_recbuf_ctrl_st read() {
        zctrl_recbuf_ctrl_st r;
        std::memset(&r, 0xAB, sizeof r);
        object_->get_recbuf(&r);
        return r;
    }
    // Writes the four buffer registers by bus address through set_reg, skipping set_recbuf. The
    // read-back tests can then decode register states that set_recbuf would never produce.
    void write_raw(uint32_t bot, uint32_t pre, uint32_t top, uint32_t act22) {
        const uint32_t base = GetParam().base;
        set(*object_, base, "MINIZEPT_FIFOBOT", bot);
        set(*object_, base, "MINIZEPT_FIFOPRE", pre);
        set(*object_, base, "MINIZEPT_FIFOTOP", top);
        set(*object_, base, "MINIZEPT_MCXACT22", act22);
    }
    std::unique_ptr<CZeptConfigRegsMz> object_;
};

// The request helper asks for trace_memory 1, but the object reports 3 here and after every write.
// The base address differs between the two versions.
TEST_P(MzRecbuf, DefaultBufferIsTheWholeTramCircularWithTriggerAtTheStart) {
    const zctrl_recbuf_ctrl_st r = read();
    EXPECT_EQ(r.addr_kb_start, 0u);
    EXPECT_EQ(r.size_kb, 8u);
    EXPECT_EQ(r.base_addr, GetParam().version == 0x320 ? 0x90100000u : 0x98000000u);
    EXPECT_EQ(r.zctrl_recbuf, static_cast<uint32_t>(ZCTRL_RECBUF_CIRCULAR));
    EXPECT_EQ(r.zctrl_tritra, static_cast<uint32_t>(ZCTRL_TRITRA_START));
    EXPECT_EQ(r.trace_memory, 3u);
}

// The expected FIFOTOP is the clipped size times 1024 minus 1. For example, 5 KB gives 5*1024-1 =
// 0x13FF, and 1 KB is raised to 2 KB, giving 0x7FF. Sizes of 0 or above 8 both give 8 KB, and the
// requested start is dropped, so FIFOBOT stays 0.
TEST_P(MzRecbuf, SizeIsClippedToTwoToEightKbAtTheStartOfTheTram) {
    struct Case {
        uint32_t size_kb;
        uint32_t start_kb;
        uint32_t fifotop;
        uint32_t read_size;
    };
    const Case cases[] = {
        {0, 0, 0x1FFF, 8},  {1, 0, 0x7FF, 2},  {2, 0, 0x7FF, 2},
        {5, 0, 0x13FF, 5},  {8, 0, 0x1FFF, 8}, {9, 0, 0x1FFF, 8},
        {20, 0, 0x1FFF, 8}, {4, 4, 0xFFF, 4},  {0xFFFFFFFF, 7, 0x1FFF, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size_kb);
        // Position 100 with stop-when-full matters only for the mode; these rows check only size
        // and start.
        const zctrl_recbuf_ctrl_st in = buffer(c.size_kb, ZCTRL_RECBUF_STOP_FULL, 100, c.start_kb);
        object_->set_recbuf(&in);
        EXPECT_EQ(reg(*object_, "MINIZEPT_FIFOBOT"), 0u);
        EXPECT_EQ(reg(*object_, "MINIZEPT_FIFOTOP"), c.fifotop);
        const zctrl_recbuf_ctrl_st r = read();
        EXPECT_EQ(r.addr_kb_start, 0u);
        EXPECT_EQ(r.size_kb, c.read_size);
        EXPECT_EQ(r.trace_memory, 3u);
    }
}

// Writing a mode and position, the registers it gives and what reads back.
struct ModeCase {
    // One row per request. act22_before is preset in MCXACT22 before the write, fifopre and act22
    // are the expected register values afterwards, and read_mode and read_position are what
    // get_recbuf should report.
    const char* label;
    uint32_t size_kb;
    uint32_t mode;
    uint32_t position;
    uint32_t act22_before;
    uint32_t fifopre;
    uint32_t act22;
    uint32_t read_mode;
    uint32_t read_position;
};

// clang-format off
const ModeCase mode_cases[] = {
    {"stop when full", 8, ZCTRL_RECBUF_STOP_FULL, 0, 0, 0, 0xE0000000, ZCTRL_RECBUF_STOP_FULL,
     100},
    // The stop action takes the top byte only: the triggers' recording actions stay.
    {"stop when full keeps trigger actions", 8, ZCTRL_RECBUF_STOP_FULL, 0, 0x004FCACB, 0,
     0xE04FCACB, ZCTRL_RECBUF_STOP_FULL, 100},
    {"circular end", 8, ZCTRL_RECBUF_CIRCULAR, 100, 0, 8160, 0, ZCTRL_RECBUF_CIRCULAR, 100},
    {"circular 90", 8, ZCTRL_RECBUF_CIRCULAR, 90, 0, 7360, 0, ZCTRL_RECBUF_CIRCULAR, 90},
    {"circular 60", 8, ZCTRL_RECBUF_CIRCULAR, 60, 0, 4896, 0, ZCTRL_RECBUF_CIRCULAR, 60},
    {"circular 30", 8, ZCTRL_RECBUF_CIRCULAR, 30, 0, 2432, 0, ZCTRL_RECBUF_CIRCULAR, 30},
    {"circular 10", 8, ZCTRL_RECBUF_CIRCULAR, 10, 0, 1024, 0, ZCTRL_RECBUF_CIRCULAR, 10},
    {"circular start", 8, ZCTRL_RECBUF_CIRCULAR, 0, 0, 0, 0, ZCTRL_RECBUF_CIRCULAR, 0},
    {"circular 90 in 4 KB", 4, ZCTRL_RECBUF_CIRCULAR, 90, 0, 3680, 0, ZCTRL_RECBUF_CIRCULAR, 90},
    {"circular 90 in 2 KB", 2, ZCTRL_RECBUF_CIRCULAR, 90, 0, 1824, 0, ZCTRL_RECBUF_CIRCULAR, 90},
    {"circular end in 2 KB", 2, ZCTRL_RECBUF_CIRCULAR, 100, 0, 2016, 0, ZCTRL_RECBUF_CIRCULAR, 100},
    // Lossy: a small buffer keeps at least 1 KB before the trigger, or rounds to a coarser step.
    {"circular 10 in 2 KB reads 60", 2, ZCTRL_RECBUF_CIRCULAR, 10, 0, 1024, 0,
     ZCTRL_RECBUF_CIRCULAR, 60},
    {"circular 30 in 2 KB reads 60", 2, ZCTRL_RECBUF_CIRCULAR, 30, 0, 1024, 0,
     ZCTRL_RECBUF_CIRCULAR, 60},
    {"circular 60 in 2 KB reads 90", 2, ZCTRL_RECBUF_CIRCULAR, 60, 0, 1216, 0,
     ZCTRL_RECBUF_CIRCULAR, 90},
    {"circular 50 reads 60", 8, ZCTRL_RECBUF_CIRCULAR, 50, 0, 4096, 0, ZCTRL_RECBUF_CIRCULAR, 60},
    // Circular clears the stop action and keeps the triggers' recording actions.
    {"circular after stop", 8, ZCTRL_RECBUF_CIRCULAR, 0, 0xE04FCACB, 0, 0x004FCACB,
     ZCTRL_RECBUF_CIRCULAR, 0},
    // Lossy: the FIFO modes do not exist on this module and read back as circular, end.
    {"fifo gaps", 8, ZCTRL_RECBUF_FIFO_IFTG, 0, 0, 8160, 0, ZCTRL_RECBUF_CIRCULAR, 100},
    {"fifo suspend", 4, ZCTRL_RECBUF_FIFO_IFSD, 30, 0x0000CA00, 4064, 0x0000CA00,
     ZCTRL_RECBUF_CIRCULAR, 100},
    {"fifo after stop", 8, ZCTRL_RECBUF_FIFO_IFTG, 0, 0xE0000000, 8160, 0xE0000000,
     ZCTRL_RECBUF_COMPLEX, 255},
};
// clang-format on

TEST_P(MzRecbuf, ModeAndTriggerPositionTable) {
    // The circular FIFOPRE values match the position's share of the buffer bytes, rounded down to
    // a multiple of 32. For 8 KB at 90 %, 8192*0.9 = 7372.8, which becomes 7360. The end position
    // gives 8192-32 = 8160, and 10 % is raised to the 1 KB minimum, 1024.
    for (const ModeCase& c : mode_cases) {
        SCOPED_TRACE(c.label);
        set(*object_, GetParam().base, "MINIZEPT_MCXACT22", c.act22_before);
        set(*object_, GetParam().base, "MINIZEPT_FIFOPRE", 0x1234);
        const zctrl_recbuf_ctrl_st in = buffer(c.size_kb, c.mode, c.position);
        object_->set_recbuf(&in);
        EXPECT_EQ(reg(*object_, "MINIZEPT_FIFOPRE"), c.fifopre);
        EXPECT_EQ(reg(*object_, "MINIZEPT_MCXACT22"), c.act22);
        const zctrl_recbuf_ctrl_st r = read();
        EXPECT_EQ(r.zctrl_recbuf, c.read_mode);
        EXPECT_EQ(r.zctrl_tritra, c.read_position);
        // Every row asks for 2 to 8 KB, so the size reads back unclipped.
        EXPECT_EQ(r.size_kb, c.size_kb);
    }
}

// Four requests are checked: a complex position, a position above 100, the complex mode and an
// unknown mode 7. In each, FIFOPRE keeps its preset value. Only the circular-mode rows clear the
// stop action, and the 4 KB size is still written.
TEST_P(MzRecbuf, UnexpressibleRequestsKeepFifopreAndTheStopAction) {
    struct Case {
        uint32_t mode;
        uint32_t position;
    };
    const Case cases[] = {{ZCTRL_RECBUF_CIRCULAR, ZCTRL_TRITRA_COMPLEX},
                          {ZCTRL_RECBUF_CIRCULAR, 150},
                          {ZCTRL_RECBUF_COMPLEX, 60},
                          {7, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.position));
        set(*object_, GetParam().base, "MINIZEPT_FIFOPRE", 0x1240);
        set(*object_, GetParam().base, "MINIZEPT_MCXACT22", 0xE0000000);
        const zctrl_recbuf_ctrl_st in = buffer(4, c.mode, c.position);
        object_->set_recbuf(&in);
        EXPECT_EQ(reg(*object_, "MINIZEPT_FIFOPRE"), 0x1240u);
        const uint32_t act22 = reg(*object_, "MINIZEPT_MCXACT22");
        EXPECT_EQ(act22, c.mode == ZCTRL_RECBUF_CIRCULAR ? 0u : 0xE0000000u);
        EXPECT_EQ(reg(*object_, "MINIZEPT_FIFOTOP"), 0xFFFu) << "the size is still written";
    }
}

// The rows show that stop-when-full needs top byte 0xE0 and FIFOPRE 0. FIFOPRE 32 under the same
// action, a top byte of 0xC0, or some single lower-byte patterns all read as complex with position
// 255. The full 0x004FCACB pattern reads as circular at the start.
TEST_P(MzRecbuf, ModeReadFromRegisters) {
    struct Case {
        uint32_t pre;
        uint32_t act22;
        uint32_t mode;
        uint32_t position;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0xE0000000, ZCTRL_RECBUF_STOP_FULL, 100},
        {0, 0xE04F0000, ZCTRL_RECBUF_STOP_FULL, 100},
        {32, 0xE0000000, ZCTRL_RECBUF_COMPLEX, 255},
        {0, 0xC0000000, ZCTRL_RECBUF_COMPLEX, 255},
        {0, 0x004FCACB, ZCTRL_RECBUF_CIRCULAR, 0},
        {0, 0x00CB0000, ZCTRL_RECBUF_COMPLEX, 255},
        {0, 0x0000CB00, ZCTRL_RECBUF_COMPLEX, 255},
        {0, 0x000000CA, ZCTRL_RECBUF_COMPLEX, 255},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.act22));
        // Bottom 0 and top 0x1FFF make an 8 KB buffer, so only FIFOPRE and MCXACT22 vary.
        write_raw(0, c.pre, 0x1FFF, c.act22);
        const zctrl_recbuf_ctrl_st r = read();
        EXPECT_EQ(r.zctrl_recbuf, c.mode);
        EXPECT_EQ(r.zctrl_tritra, c.position);
    }
}

// Worked thresholds: 75 % of 7679 is 5759.25, so 5760 is the first value reading 90. 45 % of 7679
// is 3455.55, so 3456 is the first value reading 60. 20 % of 7679 is 1535.8, so 1536 is the first
// value reading 30. Any nonzero value below that reads 10, and only 0 reads as the start.
TEST_P(MzRecbuf, TriggerPositionThresholdsOfAnEightKbBuffer) {
    // span 0x1FFF: end from 8128, then 75 %, 45 % and 20 % of span - 512 (7679).
    struct Case {
        uint32_t pre;
        uint32_t position;
    };
    const Case cases[] = {{8160, 100}, {8128, 100}, {8127, 90}, {5760, 90}, {5759, 60}, {3456, 60},
                          {3455, 30},  {1536, 30},  {1535, 10}, {1, 10},    {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pre);
        write_raw(0, c.pre, 0x1FFF, 0);
        EXPECT_EQ(read().zctrl_tritra, c.position);
    }
}

// With bottom 0x400 the start is 0x400/1024 = 1 KB, and the size is (0x1FFF-0x400+1)/1024 =
// 7168/1024 = 7 KB.
TEST_P(MzRecbuf, StartAndSizeReadFromRegisters) {
    write_raw(0x400, 0, 0x1FFF, 0);
    zctrl_recbuf_ctrl_st r = read();
    EXPECT_EQ(r.addr_kb_start, 1u);
    EXPECT_EQ(r.size_kb, 7u);
}

// The rows show the window starts at the TRAM address plus FIFOBOT and spans FIFOTOP-FIFOBOT+1
// bytes. A top at or below the bottom gives size and start 0. Larger spans are capped at 0x200000,
// so 0x3FFFFF (span 0x400000) and 0xFFFFFFFF both report 0x200000.
TEST_P(MzRecbuf, TraceMemoryWindow) {
    struct Case {
        uint32_t bot;
        uint32_t top;
        uint32_t start_offset;  // from the TRAM address
        uint32_t size;          // 0: no window (start 0 too)
    };
    // clang-format off
    const Case cases[] = {
        {0, 0x1FFF, 0, 0x2000},
        {0, 0x7FF, 0, 0x800},
        {0x100, 0x1FFF, 0x100, 0x1F00},
        {0x100, 0x100, 0, 0},
        {0x200, 0x100, 0, 0},
        {0, 0x3FFFFF, 0, 0x200000},
        {0, 0xFFFFFFFF, 0, 0x200000},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.bot) + ".." + hex(c.top));
        write_raw(c.bot, 0, c.top, 0);
        // Both outputs start at 1 so that a zero result proves the call wrote them.
        uint32_t start = 1;
        uint32_t size = 1;
        object_->get_trace_memory_window(&start, &size);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(start, c.size == 0 ? 0u : GetParam().tram + c.start_offset);
    }
}

// Names each instantiation after the device label, so failures show which version broke.
INSTANTIATE_TEST_SUITE_P(BothVersions, MzRecbuf, ::testing::ValuesIn(both_versions),
                         [](const auto& info) { return std::string(info.param.label); });

// Runs on a generation-2 object only. The outputs are preset to recognisable values to show the
// tile and DCU getters leave them untouched. Bus block queries report none.
TEST(MzRecbufMemory, NoTilesAndNoSpbPoint) {
    auto object = make(qv2ex_id);
    uint32_t tiles = 0x1234;
    uint32_t pairs = 0x5678;
    object->get_memory_tiles(&tiles, &pairs);
    EXPECT_EQ(tiles, 0x1234u) << "base default leaves the outputs alone";
    EXPECT_EQ(pairs, 0x5678u);
    EXPECT_FALSE(object->has_spb_opoint());
    uint32_t dcu = 77;
    object->get_spb_dcu(&dcu);
    EXPECT_EQ(dcu, 77u);
    EXPECT_EQ(object->get_bus_block_state(0), 0u);
    EXPECT_EQ(object->bus_block_count(), 0u);
}

}  // namespace
}  // namespace zept::mztest
