// The trace-module register offsets that the recorder reads and writes come from the register
// maps' generated constants; each keeps the offset the recorder has always used.
#include <gtest/gtest.h>

#include <cstdint>

#include "recorder/trace_module_registers.h"

namespace zept::recorder {
namespace {

// Pins each trace-module register offset that the recorder takes from the generated register-map
// constants to a fixed expected value. Each NamedOffset row holds three things: the constant's
// name as printed, the value the header gives it, and the value it must equal. One test walks the
// whole table and reports the name of any row that differs, so a regenerated map that moves a
// register fails here and not later in a device access.
struct NamedOffset {
    const char* name;
    uint32_t offset;
    uint32_t expected;
};

// Generation 1 and 2 registers sit at small offsets within a module. The second module lies
// second_module_offset (0x40000) above the first. Generation 3 registers lie at 0x100000 and
// above.
const NamedOffset offsets[] = {
    {"k12g_regs::zept_ocs", k12g_regs::zept_ocs.offset, 0x4},
    {"k12g_regs::zept_fifonow", k12g_regs::zept_fifonow.offset, 0x200},
    {"k12g_regs::zept_fifobot", k12g_regs::zept_fifobot.offset, 0x204},
    {"k12g_regs::zept_fifopre", k12g_regs::zept_fifopre.offset, 0x208},
    {"k12g_regs::zept_fifotop", k12g_regs::zept_fifotop.offset, 0x20C},
    {"k12g_regs::zept_fifoctl", k12g_regs::zept_fifoctl.offset, 0x210},
    {"k12g_regs::zept_fifowarn0", k12g_regs::zept_fifowarn0.offset, 0x214},
    {"k12g_regs::zept_mcxevt17", k12g_regs::zept_mcxevt17.offset, 0x844},
    {"second_module_offset", second_module_offset, 0x40000},
    {"k3g_regs::trif_tfifread", k3g_regs::trif_tfifread.offset, 0x100000},
    {"k3g_regs::trif_tsr", k3g_regs::trif_tsr.offset, 0x101014},
    {"k3g_regs::trif_tbtmesr", k3g_regs::trif_tbtmesr.offset, 0x101030},
    {"k3g_regs::trif_tmectrl", k3g_regs::trif_tmectrl.offset, 0x101040},
    {"k3g_regs::trif_tmebase", k3g_regs::trif_tmebase.offset, 0x101044},
    {"k3g_regs::trif_tmedest", k3g_regs::trif_tmedest.offset, 0x101050},
    {"k12g_regs::zept_mcxevt23", k12g_regs::zept_mcxevt23.offset, 0x85C},
    {"k12g_regs::zept_mcxact29", k12g_regs::zept_mcxact29.offset, 0x8F4},
    {"k12g_regs::zept_mcxact31", k12g_regs::zept_mcxact31.offset, 0x8FC},
    {"k12g_regs::zept_mcxccl14", k12g_regs::zept_mcxccl14.offset, 0xAE0},
    {"k12g_regs::zept_mcxlmt14", k12g_regs::zept_mcxlmt14.offset, 0xAE4},
};

TEST(TraceModuleRegisters, KeepTheirOffsets) {
    // EXPECT rather than ASSERT, so one run lists every moved offset and not just the first.
    for (const NamedOffset& o : offsets) EXPECT_EQ(o.offset, o.expected) << o.name;
}

}  // namespace
}  // namespace zept::recorder
