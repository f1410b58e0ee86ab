// Cutting a trace file back: to the trace it holds whole after a failed write, or to its header
// when it holds no trace.
#pragma once

#include <cstdint>
#include <cstdio>

namespace zept::recorder {

// Bytes of one trace block: the unit in which a trace file's data section is cut.
inline constexpr uint64_t trace_file_block = 1024;

// After a failed write or flush of trace bytes: drops what the stream still buffers (so that no
// later flush writes behind the cut) and cuts the file to the whole blocks of trace it holds
// behind its data-section line, which ends at `data_start` (-1: unknown, nothing is cut and no
// trace counts as held), and to at most `limit` bytes of trace. Returns the bytes of trace the
// file holds.
uint64_t cut_to_whole_blocks(std::FILE* file, int64_t data_start, uint64_t limit);

// When the recording is over: a file that holds no trace byte behind its data-section line (which
// starts at `section_start` and ends at `data_start`) is cut back to `section_start`, so that it
// ends with its header. Nothing happens when either position is unknown (-1) or the file holds
// trace. False when the file could not be flushed, measured or cut.
bool drop_empty_data_section(std::FILE* file, int64_t section_start, int64_t data_start);

}  // namespace zept::recorder
