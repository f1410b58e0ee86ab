// Generation-3 class: the recording buffer, its registers and its read-back, including the lossy
// read-backs (both FIFO modes read as 2; a trigger position whose pretrigger does not land on the
// end marker reads as 90) and the devices with only the second trace module.
#include <gtest/gtest.h>

#include "test_k3g_support.h"

namespace zept::k3gtest {
namespace {

// Value of the trace_memory field for the on-chip buffer. Every case that does not end up in
// system memory reads this back, including requests for 0 and a RAM FIFO.
constexpr uint32_t trace_memory_tbuf = 4;
// Value of the trace_memory field for system memory. The cases that keep it write TRIF_TMECTRL and
// TRIF_TMEBASE and expect TRIF_CTRL to read 3.
constexpr uint32_t trace_memory_ram = 8;
// Used as TileCase.bottom to leave ZEPT4P_FIFOBOT where set_recbuf put it.
constexpr uint32_t not_checked = 0xFFFFFFFF;  // register not checked

// One request as the cases write it. request() copies the fields one to one into
// zctrl_recbuf_ctrl_st: mode goes to zctrl_recbuf, memory to trace_memory and tritra to
// zctrl_tritra.
struct Request {
    uint32_t mode, memory, size_kb, base, tritra;
};
// Expected values of the eight registers after set_recbuf. Fields ending in 4 belong to ZEPT4P and
// those ending in 2 to ZEPT2P; the two modules are checked even on devices that have only one of
// them.
struct Registers {
    uint32_t top4, top2, pre4, pre2, trif_ctrl, tme_ctrl, tme_base, tme_pre;
};
// Expected get_recbuf fields. They often differ from the request because the read-back describes
// the registers, not what was asked.
struct Readback {
    uint32_t size_kb, base, mode, tritra, memory;
};
// One table row. The label feeds SCOPED_TRACE so a failing row can be told apart.
struct Case {
    const char* label;
    uint32_t device;
    Request in;
    Registers regs;
    Readback out;
};

// Starts from a zero-initialised record so fields the table does not set carry no garbage.
// addr_kb_start gets a non-zero value that set_recbuf must ignore; the read-back is expected to
// report 0 instead.
zctrl_recbuf_ctrl_st request(const Request& r) {
    zctrl_recbuf_ctrl_st rec{};
    rec.zctrl_recbuf = r.mode;
    rec.trace_memory = r.memory;
    rec.size_kb = r.size_kb;
    rec.base_addr = r.base;
    rec.zctrl_tritra = r.tritra;
    rec.addr_kb_start = 77;  // ignored
    return rec;
}

// clang-format off
const Case recbuf_cases[] = {
    {"six blocks, whole buffer", qv3gx_id, {0, trace_memory_tbuf, 0, 0, 0},
     {0x7FFF, 0x3FFF, 0, 0, 2, 0, 0, 0}, {48, module_window + 0x10000, 0, 100, trace_memory_tbuf}},
    {"six blocks, reduced to TBUF0 only", qv3gx_id, {0, trace_memory_tbuf, 18, 0, 0},
     {20 * 1024 - 1, 0x3FFF, 0, 0, 2, 0, 0, 0}, {20, module_window + 0x10000, 0, 100, trace_memory_tbuf}},
    {"four blocks, reduced", qv3dx_id, {0, trace_memory_tbuf, 5, 0, 0},
     {8 * 1024 - 1, 0xFFF, 0, 0, 2, 0, 0, 0}, {8, module_window + 0x10000, 0, 100, trace_memory_tbuf}},
    {"four blocks, circular 60", qv3dx_id, {1, 0, 0, 0, 60},
     {0x7FFF, 0xFFF, 19456, 4096, 2, 0, 0, 0}, {32, module_window + 0x10000, 1, 60, trace_memory_tbuf}},
    {"four blocks, circular 0", qv3dx_id, {1, trace_memory_tbuf, 0, 0, 0},
     {0x7FFF, 0xFFF, 0, 0, 2, 0, 0, 0}, {32, module_window + 0x10000, 1, 0, trace_memory_tbuf}},
    {"four blocks, circular 10", qv3dx_id, {1, trace_memory_tbuf, 0, 0, 10},
     {0x7FFF, 0xFFF, 4096, 4096, 2, 0, 0, 0}, {32, module_window + 0x10000, 1, 10, trace_memory_tbuf}},
    {"four blocks, circular 30", qv3dx_id, {1, trace_memory_tbuf, 0, 0, 30},
     {0x7FFF, 0xFFF, 9216, 4096, 2, 0, 0, 0}, {32, module_window + 0x10000, 1, 30, trace_memory_tbuf}},
    // The pretrigger of 100 is size - 1 cut to 32 bytes: it reads back as 90.
    {"four blocks, circular 100 reads 90", qv3dx_id, {1, trace_memory_tbuf, 0, 0, 100},
     {0x7FFF, 0xFFF, 0x7FE0, 0xFE0, 2, 0, 0, 0}, {32, module_window + 0x10000, 1, 90, trace_memory_tbuf}},
    // 90 of 32 KB rounds to 28 KB, the end marker size - 4096: it reads back as 100.
    {"four blocks, circular 90 reads 100", qv3dx_id, {1, trace_memory_tbuf, 0, 0, 90},
     {0x7FFF, 0xFFF, 0x7000, 4096, 2, 0, 0, 0}, {32, module_window + 0x10000, 1, 100, trace_memory_tbuf}},
    // The fine rounding of these silicon steps puts 100 on the end marker: it keeps 100.
    {"fine rounding, circular 100 keeps 100", qv3gx_step1_id, {1, trace_memory_tbuf, 0, 0, 100},
     {0x7FFF, 0x3FFF, 0x7000, 0x3000, 2, 0, 0, 0}, {48, module_window + 0x10000, 1, 100, trace_memory_tbuf}},
    {"fine rounding, circular 90 stays below the marker", qv3fx_a_step1_id, {1, trace_memory_tbuf, 0, 0, 90},
     {0x7FFF, 0x3FFF, 0x6000, 0x2000, 2, 0, 0, 0}, {48, module_window + 0x10000, 1, 60, trace_memory_tbuf}},
    {"fine rounding, circular 30", qv3fx_a_step1_id, {1, trace_memory_tbuf, 0, 0, 30},
     {0x7FFF, 0x3FFF, 0x2000, 0x1000, 2, 0, 0, 0}, {48, module_window + 0x10000, 1, 30, trace_memory_tbuf}},
    {"four blocks, FIFO with gaps", qv3dx_id, {2, trace_memory_ram, 8, 0x90000000, 30},
     {0x7FFF, 0xFFF, 0x7FE0, 0, 6, 0, 0, 0}, {32, module_window + 0x10000, 2, 100, trace_memory_tbuf}},
    {"four blocks, FIFO suspending reads as FIFO with gaps", qv3dx_id, {3, 0, 0, 0, 0},
     {0x7FFF, 0xFFF, 0x7FE0, 0, 6, 0, 0, 0}, {32, module_window + 0x10000, 2, 100, trace_memory_tbuf}},
    {"six blocks, FIFO", qv3gx_id, {2, trace_memory_tbuf, 0, 0, 0},
     {0x7FFF, 0x3FFF, 0x7FE0, 0x7FE0, 6, 0, 0, 0}, {48, module_window + 0x10000, 2, 100, trace_memory_tbuf}},
    {"RAM below the least size", qv3dx_id, {0, trace_memory_ram, 8, 0x90000007, 0},
     {0x7FFF, 0xFFF, 0, 0, 3, 32 << 16, 0x90000000, 0}, {32, 0x90000000, 0, 100, trace_memory_ram}},
    {"RAM above the largest size", qv3dx_id, {0, trace_memory_ram, 10000, 0x90000000, 0},
     {0x3FFFFF, 0xFFF, 0, 0, 3, 0x10000000, 0x90000000, 0}, {4096, 0x90000000, 0, 100, trace_memory_ram}},
    {"RAM circular, both modules share it", qv3gx_id, {1, trace_memory_ram, 100, 0x90000000, 30},
     {0xBFFF, 0xBFFF, 0x3800, 0x3800, 3, 96 << 16, 0x90000000, 96},
     {96, 0x90000000, 1, 30, trace_memory_ram}},
    // Only ZEPT4P holds the pretrigger: the absent module's FIFOPRE does not make it complex.
    {"RAM circular, one module", qv3dx_id, {1, trace_memory_ram, 102, 0x90000000, 60},
     {0x18FFF, 0xFFF, 0xF000, 0, 3, 100 << 16, 0x90000000, 100},
     {100, 0x90000000, 1, 60, trace_memory_ram}},
    {"second module only, whole buffer", qv3bx_id, {0, trace_memory_tbuf, 0, 0, 0},
     {0xFFF, 0x3FFF, 0, 0, 2, 0, 0, 0}, {16, module_window + 0x50000, 0, 100, trace_memory_tbuf}},
    // Devices with only ZEPT2P place the trigger by TBUF1's own pretrigger and size.
    {"second module only, circular 60", qv3bx_id, {1, trace_memory_tbuf, 0, 0, 60},
     {0xFFF, 0x3FFF, 4096, 9216, 2, 0, 0, 0}, {16, module_window + 0x50000, 1, 60, trace_memory_tbuf}},
    {"second module only, RAM circular", qv3ax_id, {1, trace_memory_ram, 64, 0x90000000, 60},
     {0xFFF, 0xFFFF, 0, 0x9800, 3, 64 << 16, 0x90000000, 64}, {64, 0x90000000, 1, 60, trace_memory_ram}},
};
// clang-format on

TEST(K3gRecbuf, RequestsEncodeAndReadBack) {
    // Each row gets a fresh object, so no register written by an earlier row can leak into the
    // next.
    for (const Case& c : recbuf_cases) {
        SCOPED_TRACE(c.label);
        // make() runs init_device and reset_regs, so registers that set_recbuf does not touch stay
        // at their reset values, such as TRIF_TMECTRL 0 for on-chip buffers.
        auto object = make(c.device);
        const zctrl_recbuf_ctrl_st in = request(c.in);
        // set_recbuf encodes the whole request in one call: the FIFO bounds and pretriggers of
        // each module, the TRIF path and, for system memory, the TME registers.
        object->set_recbuf(&in);
        // FIFOTOP holds size * 1024 - 1 of what was granted. For example, 5 KB on a four-block
        // device is granted 8 KB and reads 0x1FFF, 18 KB on six blocks gets 20 KB, and 10000 KB in
        // RAM is capped at 4096 KB, giving 0x3FFFFF.
        EXPECT_EQ(reg(*object, "ZEPT4P_FIFOTOP"), c.regs.top4);
        EXPECT_EQ(reg(*object, "ZEPT2P_FIFOTOP"), c.regs.top2);
        // FIFOPRE places the trigger inside the buffer. For example, circular 10 on 32 KB gives
        // 4096 and circular 30 gives 9216, while FIFO modes use 0x7FE0, the top cut to 32 bytes.
        EXPECT_EQ(reg(*object, "ZEPT4P_FIFOPRE"), c.regs.pre4);
        EXPECT_EQ(reg(*object, "ZEPT2P_FIFOPRE"), c.regs.pre2);
        EXPECT_EQ(reg(*object, "TRIF_CTRL"), c.regs.trif_ctrl);
        EXPECT_EQ(reg(*object, "TRIF_TMECTRL"), c.regs.tme_ctrl);
        EXPECT_EQ(reg(*object, "TRIF_TMEBASE"), c.regs.tme_base);
        EXPECT_EQ(reg(*object, "TRIF_TMEPRE"), c.regs.tme_pre);

        // Filled with 0xA5 so any field get_recbuf leaves unwritten shows up as 0xA5A5A5A5 rather
        // than passing by chance.
        zctrl_recbuf_ctrl_st out;
        std::memset(&out, 0xA5, sizeof out);
        object->get_recbuf(&out);
        // Always 0, whatever the request held (77 here).
        EXPECT_EQ(out.addr_kb_start, 0u);
        // Size comes from FIFOTOP, so it is the granted size: 8 KB of RAM reads 32 and a 100 KB
        // RAM circular on six blocks reads 96.
        EXPECT_EQ(out.size_kb, c.out.size_kb);
        // On-chip buffers read a fixed module address: module_window + 0x10000, or + 0x50000 on
        // devices with only the second module. RAM reads TRIF_TMEBASE, so a request at 0x90000007
        // reads 0x90000000.
        EXPECT_EQ(out.base_addr, c.out.base);
        // Mode 3 reads back as 2, because both FIFO modes encode the same registers.
        EXPECT_EQ(out.zctrl_recbuf, c.out.mode);
        // Modes that are not circular read 100. Circular rows read the position recovered from the
        // pretrigger, which can differ from the request, as the table comments show.
        EXPECT_EQ(out.zctrl_tritra, c.out.tritra);
        EXPECT_EQ(out.trace_memory, c.out.memory);
    }
}

// Each mode code must put the same buffer action into MCXACT29 and its copy MCXACT84 of every
// module the device has, plus the full event in MCXEVT17. An absent module's registers stay 0.
TEST(K3gRecbuf, BufferModeActionsInEveryPresentModule) {
    struct ModeCase {
        uint32_t device;
        uint32_t mode;
        uint32_t act29_4, act29_2;
    };
    // clang-format off
    const ModeCase cases[] = {
        {qv3gx_id, 0, 0x510000E0, 0x510000E0}, {qv3gx_id, 1, 0x510000A0, 0x510000A0},
        {qv3gx_id, 2, 0x51000000, 0x51000000}, {qv3dx_id, 3, 0x51000000, 0},
        {qv3bx_id, 0, 0, 0x510000E0},
        {qv3dx_id, 7, 0x510000E0, 0},  // a mode without a code stops when full
    };
    // clang-format on
    for (const ModeCase& c : cases) {
        auto object = make(c.device);
        // Only the mode varies; everything else is the whole on-chip buffer.
        const zctrl_recbuf_ctrl_st in = request({c.mode, trace_memory_tbuf, 0, 0, 0});
        object->set_recbuf(&in);
        SCOPED_TRACE(hex(c.device) + " mode " + std::to_string(c.mode));
        EXPECT_EQ(reg(*object, "ZEPT4P_MCXACT29"), c.act29_4);
        EXPECT_EQ(reg(*object, "ZEPT2P_MCXACT29"), c.act29_2);
        // MCXACT84 is expected to mirror MCXACT29 exactly.
        EXPECT_EQ(reg(*object, "ZEPT4P_MCXACT84"), c.act29_4);
        EXPECT_EQ(reg(*object, "ZEPT2P_MCXACT84"), c.act29_2);
        // The full event is expected exactly when that module got a buffer action.
        EXPECT_EQ(reg(*object, "ZEPT4P_MCXEVT17"), c.act29_4 != 0 ? 0xFFFBFFFFu : 0u);
        EXPECT_EQ(reg(*object, "ZEPT2P_MCXEVT17"), c.act29_2 != 0 ? 0xFFFBFFFFu : 0u);
    }
}

// The suspend trigger owns a byte of MCXACT29 (0x4F0000 in the suspend tests). Setting the buffer
// afterwards must merge into it: 0x510000A0 | 0x4F0000 = 0x514F00A0, and the suspend trigger still
// reads back.
TEST(K3gRecbuf, ModeActionKeepsTheSuspendTriggerByte) {
    auto object = make(qv3gx_id);
    // Set first, so set_recbuf is the call that must keep the byte.
    object->set_krab_suspend_trigger(ZCTRL_TGACT_TRACE_REC);
    const zctrl_recbuf_ctrl_st in = request({1, trace_memory_tbuf, 0, 0, 30});
    object->set_recbuf(&in);
    EXPECT_EQ(reg(*object, "ZEPT4P_MCXACT29"), 0x514F00A0u);
    uint32_t tgact = 0;
    object->get_krab_suspend_trigger(&tgact);
    EXPECT_EQ(tgact, ZCTRL_TGACT_TRACE_REC);
}

// Mode 255 is accepted and marks the object modified. It writes the whole-buffer FIFOTOP 0x7FFF
// but no mode action; the read-back then gives 255 with size 0.
TEST(K3gRecbuf, ComplexModeWritesNoModeAction) {
    auto object = make(qv3dx_id);
    const zctrl_recbuf_ctrl_st in = request({255, trace_memory_tbuf, 0, 0, 0});
    object->set_recbuf(&in);
    EXPECT_TRUE(object->is_modified());
    EXPECT_EQ(reg(*object, "ZEPT4P_FIFOTOP"), 0x7FFFu);
    EXPECT_EQ(reg(*object, "ZEPT4P_MCXACT29"), 0u);
    zctrl_recbuf_ctrl_st out;
    object->get_recbuf(&out);
    EXPECT_EQ(out.zctrl_recbuf, 255u);
    EXPECT_EQ(out.size_kb, 0u);
}

// An 8 KB on-chip request followed by one for memory 2 does not keep the 8 KB. The encoding drops
// to defaults: FIFOTOP 0xFFF, the stop-when-full action 0x510000E0 although mode 1 was asked, and
// TRIF_CTRL 2.
TEST(K3gRecbuf, OtherTraceMemoriesAreKeptButWriteNothing) {
    auto object = make(qv3dx_id);
    const zctrl_recbuf_ctrl_st tbuf = request({0, trace_memory_tbuf, 8, 0, 0});
    object->set_recbuf(&tbuf);
    const zctrl_recbuf_ctrl_st xtm = request({1, 2, 16, 0x90000000, 30});
    object->set_recbuf(&xtm);
    EXPECT_EQ(reg(*object, "ZEPT4P_FIFOTOP"), 0xFFFu);  // back at its default, nothing else
    EXPECT_EQ(reg(*object, "ZEPT4P_MCXACT29"), 0x510000E0u);
    EXPECT_EQ(reg(*object, "TRIF_CTRL"), 2u);
    // pairs starts at 7 so the expected 0 proves get_memory_tiles wrote it.
    uint32_t tiles = 0, pairs = 7;
    object->get_memory_tiles(&tiles, &pairs);
    EXPECT_EQ(tiles, 0x30000u);
    EXPECT_EQ(pairs, 0u);
}

// Each change is applied to a plain whole-buffer configuration and must make the whole read-back
// complex: mode and position 255, with size, base and memory 0.
TEST(K3gRecbuf, UndescribableRegistersReadAsComplex) {
    struct Change {
        const char* label;
        const char* name;
        uint32_t value;
    };
    const Change changes[] = {
        {"other MCXEVT0", "ZEPT4P_MCXEVT0", 0x12345678},
        {"modules disagree on MCXEVT0", "ZEPT2P_MCXEVT0", 0},
        {"TBUF0 not at its bottom", "ZEPT4P_FIFOBOT", 0x1000},
        {"TBUF1 not at its bottom", "ZEPT2P_FIFOBOT", 0x20},
        {"no buffer action", "ZEPT4P_MCXACT29", 0x000000E0},
        {"copy differs", "ZEPT2P_MCXACT84", 0x510000A0},
        {"full event differs", "ZEPT4P_MCXEVT17", 0xFFFFFFFF},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.label);
        // A device with both modules, so the rows where the modules disagree can be built.
        auto object = make(qv3gx_id);
        const zctrl_recbuf_ctrl_st in = request({0, trace_memory_tbuf, 0, 0, 0});
        object->set_recbuf(&in);
        set(*object, c.name, c.value);
        zctrl_recbuf_ctrl_st out;
        // 0x5A fill proves the zeros below are written by get_recbuf.
        std::memset(&out, 0x5A, sizeof out);
        object->get_recbuf(&out);
        EXPECT_EQ(out.zctrl_recbuf, 255u);
        EXPECT_EQ(out.zctrl_tritra, 255u);
        EXPECT_EQ(out.size_kb, 0u);
        EXPECT_EQ(out.base_addr, 0u);
        EXPECT_EQ(out.trace_memory, 0u);
    }
}

// On the one-module qv3dx, an MCXEVT0 of 0 is still described. Compare the rows above, where
// another value, or two modules disagreeing, reads as complex.
TEST(K3gRecbuf, ConfigurationWithoutMarkerIsStillDescribed) {
    auto object = make(qv3dx_id);
    const zctrl_recbuf_ctrl_st in = request({1, trace_memory_tbuf, 0, 0, 60});
    object->set_recbuf(&in);
    set(*object, "ZEPT4P_MCXEVT0", 0);
    zctrl_recbuf_ctrl_st out;
    object->get_recbuf(&out);
    EXPECT_EQ(out.zctrl_recbuf, 1u);
    EXPECT_EQ(out.zctrl_tritra, 60u);
}

// TRIF_CTRL 2 with the FIFO mode action (FIFO rows expect 6) makes the mode unknown, 255. Size and
// memory are still reported from the FIFO bounds.
TEST(K3gRecbuf, UnknownModeCodeStillTellsTheBuffer) {
    auto object = make(qv3dx_id);
    const zctrl_recbuf_ctrl_st in = request({2, trace_memory_tbuf, 0, 0, 0});
    object->set_recbuf(&in);
    set(*object, "TRIF_CTRL", 2);  // FIFO code without the FIFO path of TRIF
    zctrl_recbuf_ctrl_st out;
    object->get_recbuf(&out);
    EXPECT_EQ(out.zctrl_recbuf, 255u);
    EXPECT_EQ(out.size_kb, 32u);
    EXPECT_EQ(out.trace_memory, trace_memory_tbuf);
}

// A pretrigger past the buffer leaves the mode readable (1) but makes the position 255. On qv3gx,
// TBUF1 is 16 KB, so 0x4020 lies above 0x4000.
TEST(K3gRecbuf, PretriggerOutsideTheBufferIsComplex) {
    auto object = make(qv3gx_id);
    const zctrl_recbuf_ctrl_st in = request({1, trace_memory_tbuf, 0, 0, 60});
    object->set_recbuf(&in);
    set(*object, "ZEPT2P_FIFOPRE", 0x4020);  // beyond TBUF1's 16 KB
    zctrl_recbuf_ctrl_st out;
    object->get_recbuf(&out);
    EXPECT_EQ(out.zctrl_recbuf, 1u);
    EXPECT_EQ(out.zctrl_tritra, 255u);
    // A RAM buffer of both modules needs one common pretrigger.
    const zctrl_recbuf_ctrl_st ram = request({1, trace_memory_ram, 64, 0x90000000, 60});
    object->set_recbuf(&ram);
    set(*object, "ZEPT2P_FIFOPRE", 0);
    object->get_recbuf(&out);
    EXPECT_EQ(out.zctrl_tritra, 255u);
}

// set_recbuf rewrites a ticks time mode as R_AND_TICKS only on the six-block qv3gx and only when
// the buffer does not stop (circular or FIFO). Stop-when-full, the one-module qv3dx and an
// unencoded memory keep ticks.
TEST(K3gRecbuf, BothModulesSwitchTicksToReferenceStampsForBuffersThatDoNotStop) {
    struct TimeCase {
        uint32_t device;
        uint32_t mode, memory, tritra;
        uint32_t time;
    };
    const TimeCase cases[] = {
        {qv3gx_id, 1, trace_memory_tbuf, 60, ZCTRL_TIME_R_AND_TICKS},
        {qv3gx_id, 2, trace_memory_tbuf, 0, ZCTRL_TIME_R_AND_TICKS},
        {qv3gx_id, 0, trace_memory_tbuf, 0, ZCTRL_TIME_TICKS},
        {qv3dx_id, 1, trace_memory_tbuf, 60, ZCTRL_TIME_TICKS},
        {qv3gx_id, 1, 2, 60, ZCTRL_TIME_TICKS},  // no buffer encoded
    };
    for (const TimeCase& c : cases) {
        auto object = make(c.device);
        // Time is set before the buffer, so set_recbuf is the call that must update it. The
        // triggers tests cover the opposite order.
        object->set_mcx_time(ZCTRL_TIME_TICKS);
        zctrl_recbuf_ctrl_st in = request({c.mode, c.memory, 0, 0x90000000, c.tritra});
        object->set_recbuf(&in);
        EXPECT_EQ(object->get_mcx_time(), c.time) << hex(c.device) << " mode " << c.mode;
    }
}

// The expected masks fit one tiles bit per 4 KB and one pairs bit per 2 KB from FIFOBOT to
// FIFOTOP. So 8 KB gives 0x3 and 0xF, a bottom of 0x2000 drops the two and four lowest bits (0xFC,
// 0xFFF0), and the 32-bit masks saturate for 4 MB or become 0 when the bottom 0x40000 lies past
// them.
TEST(K3gRecbuf, MemoryTilesNeverReachBeyondTheMasks) {
    struct TileCase {
        const char* label;
        Request in;
        uint32_t bottom;  // written into ZEPT4P_FIFOBOT afterwards, not_checked: not written
        uint32_t tiles, pairs;
    };
    // clang-format off
    const TileCase cases[] = {
        {"whole TBUF0", {0, trace_memory_tbuf, 0, 0, 0}, not_checked, 0xFF, 0xFFFF},
        {"8 KB", {0, trace_memory_tbuf, 8, 0, 0}, not_checked, 0x3, 0xF},
        {"from the third tile", {0, trace_memory_tbuf, 0, 0, 0}, 0x2000, 0xFC, 0xFFF0},
        // A buffer in system memory reaches FIFOTOP 0x3FFFFF: 1024 tiles.
        {"4 MB in system memory", {0, trace_memory_ram, 4096, 0x90000000, 0}, not_checked, 0xFFFFFFFF, 0xFFFFFFFF},
        {"beyond every tile", {0, trace_memory_ram, 4096, 0x90000000, 0}, 0x40000, 0, 0},
    };
    // clang-format on
    for (const TileCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto object = make(qv3dx_id);
        const zctrl_recbuf_ctrl_st in = request(c.in);
        object->set_recbuf(&in);
        // Moves the bottom after set_recbuf, so the masks must be derived from the registers, not
        // the request.
        if (c.bottom != not_checked) set(*object, "ZEPT4P_FIFOBOT", c.bottom);
        // 0x5A5A proves both outputs are written.
        uint32_t tiles = 0x5A5A, pairs = 0x5A5A;
        object->get_memory_tiles(&tiles, &pairs);
        EXPECT_EQ(tiles, c.tiles);
        EXPECT_EQ(pairs, c.pairs);
    }
}

// get_trace_memory_window is expected to write neither output on this class; the preset values
// must survive.
TEST(K3gRecbuf, TraceMemoryWindowIsLeftAlone) {
    auto object = make(qv3gx_id);
    uint32_t start = 0x1234, size = 0x5678;
    object->get_trace_memory_window(&start, &size);
    EXPECT_EQ(start, 0x1234u);
    EXPECT_EQ(size, 0x5678u);
}

// A read-only object drops the request. FIFOTOP keeps its reset value 0xFFF and no mode action
// appears.
TEST(K3gRecbuf, ReadOnlyObjectTakesNoRequest) {
    auto object = make(qv3dx_id);
    object->set_read_only();
    const zctrl_recbuf_ctrl_st in = request({1, trace_memory_tbuf, 0, 0, 60});
    object->set_recbuf(&in);
    EXPECT_EQ(reg(*object, "ZEPT4P_FIFOTOP"), 0xFFFu);
    EXPECT_EQ(reg(*object, "ZEPT4P_MCXACT29"), 0u);
}

// The read-back describes the module's fill-level watch 5 anew: the suspension of a FIFO that
// suspends the device when full (kept apart, as the buffer reads back as the FIFO with gaps),
// nothing for the other modes.
TEST(K3gRecbuf, ReadBackDescribesTheFillLevelWatch) {
    // Each mode with the name expected at watch 5 of observation point 16. Only mode 3, the
    // suspending FIFO, names it.
    const struct {
        uint32_t mode;
        const char* name;  // null: none
    } cases[] = {{3, "IFSD"}, {2, nullptr}, {1, nullptr}, {0, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto object = make(qv3dx_id);
        TriggerInfo* ti = object->get_trigger_info(16, 5);
        ASSERT_NE(ti, nullptr);
        // The stale name proves get_recbuf rewrites the descriptor, clearing it to null for the
        // other modes.
        ti->name = "stale";
        const zctrl_recbuf_ctrl_st in = request({c.mode, trace_memory_tbuf, 0, 0, 0});
        object->set_recbuf(&in);
        zctrl_recbuf_ctrl_st out;
        // Reading the buffer back is what rebuilds the descriptor, not set_recbuf alone.
        object->get_recbuf(&out);
        const TriggerInfo* read = object->get_trigger_info(16, 5);
        if (c.name == nullptr) {
            EXPECT_EQ(read->name, nullptr);
            EXPECT_EQ(read->text, nullptr);
        } else {
            ASSERT_NE(read->name, nullptr);
            EXPECT_STREQ(read->name, c.name);
            EXPECT_STREQ(read->text, "Device suspended due to fill level of on-chip trace buffer");
        }
    }
}

}  // namespace
}  // namespace zept::k3gtest
