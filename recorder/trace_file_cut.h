// Cutting a trace file whose write failed back to the trace it holds whole.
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

}  // namespace zept::recorder
