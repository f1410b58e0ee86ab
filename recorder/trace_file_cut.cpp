/*
 * Cuts an open trace file back in place: each function flushes the stdio stream so fstat measures
 * the written bytes, then truncates through the file's descriptor.
 */
#include "trace_file_cut.h"

#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace zept::recorder {

uint64_t cut_to_whole_blocks(std::FILE* file, int64_t data_start, uint64_t limit) {
    std::fflush(file);
    __fpurge(file);
    struct stat st {};
    if (data_start < 0 || fstat(fileno(file), &st) != 0 || st.st_size <= data_start) return 0;
    // Trace held is rounded down to whole 1024-byte blocks; for example, 2600 bytes behind
    // data_start keep 2048, and limit may lower that further.
    uint64_t held =
        static_cast<uint64_t>(st.st_size - data_start) / trace_file_block * trace_file_block;
    held = std::min(held, limit);
    if (ftruncate(fileno(file), static_cast<off_t>(data_start + held)) != 0) return 0;
    return held;
}

bool drop_empty_data_section(std::FILE* file, int64_t section_start, int64_t data_start) {
    if (section_start < 0 || data_start < 0) return true;
    if (std::fflush(file) != 0) return false;
    struct stat st {};
    if (fstat(fileno(file), &st) != 0) return false;
    // Only a file that ends exactly at data_start counts as empty of trace.
    if (st.st_size > data_start) return true;
    return ftruncate(fileno(file), static_cast<off_t>(section_start)) == 0;
}

}  // namespace zept::recorder
