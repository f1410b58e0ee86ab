// Registers of the trace module that the recorder reads and writes, as byte offsets from a module's
// base address, and the commands it writes into the FIFO control register. Data only.
#pragma once

#include <cstdint>

namespace zept::recorder {

// Registers of every trace module.
inline constexpr uint32_t reg_ocs = 0x4;              // OCS: nonzero once the module was configured
inline constexpr uint32_t reg_fifo_now = 0x200;       // FIFO write position
inline constexpr uint32_t reg_fifo_bottom = 0x204;    // first address of the trace FIFO
inline constexpr uint32_t reg_fifo_previous = 0x208;  // FIFO position before the last wrap
inline constexpr uint32_t reg_fifo_top = 0x20C;       // last address of the trace FIFO
inline constexpr uint32_t reg_fifo_control =
    0x210;  // FIFOCTL: FIFO control; bits 0 and 13 tell the recording state
inline constexpr uint32_t reg_fifo_warning = 0x214;  // FIFO warning level
inline constexpr uint32_t reg_event = 0x844;         // event register of generations 1 and 2

// Commands written into FIFOCTL.
inline constexpr uint32_t fifo_control_restart = 0x4400;      // restart the FIFO
inline constexpr uint32_t fifo_control_stop_module = 0x8400;  // stop the module's recording
inline constexpr uint32_t fifo_control_stop_fifo =
    0x8800;  // stop the FIFO at the end of a continuous recording

// Generation 3: the second trace module lies this far behind the first; the trace buffer and its
// state are read through registers of the first module.
inline constexpr uint32_t second_module_offset = 0x40000;
inline constexpr uint32_t reg_tbuf_window =
    0x100000;  // 1 KB window through which the trace buffer is read
inline constexpr uint32_t reg_k3g_status = 0x101014;  // trace status
inline constexpr uint32_t reg_tbuf_fill =
    0x101030;  // fill of the trace buffer (low 16 bits, in 32-byte units)
inline constexpr uint32_t reg_k3g_trace_control =
    0x101040;  // where the trace goes (buffer or system RAM)
inline constexpr uint32_t reg_k3g_trace_ram_address =
    0x101044;  // first address of the trace in system RAM
inline constexpr uint32_t reg_ram_write_pointer =
    0x101050;  // write pointer of the trace in system RAM

}  // namespace zept::recorder
