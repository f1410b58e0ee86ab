// The trace-module register offsets that the recorder reads and writes come from the register
// maps' generated constants; each keeps the offset the recorder has always used.
#include <gtest/gtest.h>

#include <cstdint>

#include "recorder/trace_module_registers.h"

namespace zept::recorder {
namespace {

struct NamedOffset {
    const char* name;
    uint32_t offset;
    uint32_t expected;
};

const NamedOffset offsets[] = {
    {"reg_ocs", reg_ocs, 0x4},
    {"reg_fifo_now", reg_fifo_now, 0x200},
    {"reg_fifo_bottom", reg_fifo_bottom, 0x204},
    {"reg_fifo_previous", reg_fifo_previous, 0x208},
    {"reg_fifo_top", reg_fifo_top, 0x20C},
    {"reg_fifo_control", reg_fifo_control, 0x210},
    {"reg_fifo_warning", reg_fifo_warning, 0x214},
    {"reg_event", reg_event, 0x844},
    {"second_module_offset", second_module_offset, 0x40000},
    {"reg_tbuf_window", reg_tbuf_window, 0x100000},
    {"reg_k3g_status", reg_k3g_status, 0x101014},
    {"reg_tbuf_fill", reg_tbuf_fill, 0x101030},
    {"reg_k3g_trace_control", reg_k3g_trace_control, 0x101040},
    {"reg_k3g_trace_ram_address", reg_k3g_trace_ram_address, 0x101044},
    {"reg_ram_write_pointer", reg_ram_write_pointer, 0x101050},
    {"reg_mcxevt23", reg_mcxevt23, 0x85C},
    {"reg_mcxact29", reg_mcxact29, 0x8F4},
    {"reg_mcxact31", reg_mcxact31, 0x8FC},
    {"reg_mcxccl14", reg_mcxccl14, 0xAE0},
    {"reg_mcxlmt14", reg_mcxlmt14, 0xAE4},
};

TEST(TraceModuleRegisters, KeepTheirOffsets) {
    for (const NamedOffset& o : offsets) EXPECT_EQ(o.offset, o.expected) << o.name;
}

}  // namespace
}  // namespace zept::recorder
