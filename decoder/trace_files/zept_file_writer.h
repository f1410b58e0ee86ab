// Writing a .zept trace file: the header and configuration section of the current configuration,
// optionally the symbols and code sections of what the decoded trace touched, and the trace data,
// as raw bytes or as rows of hexadecimal bytes. The line forms are those of zept_file_lines.h, so
// a written file loads like a recorded one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace zept {

class CZeptConfigRegs;
class DeviceMemory;
class ProgramImage;

// Bytes of trace data in one hexadecimal data row.
inline constexpr uint32_t hex_row_bytes = 32;
// Buffer size that holds every data row, line end and terminating zero included.
inline constexpr size_t hex_row_capacity = hex_row_bytes * 3 + 24;

// The text when there is no trace data to write (nothing was loaded from a trace file).
inline constexpr char no_trace_data_to_write[] = "No trace data from a .zept file to write";

// Writes one data row for the `count` (1 to 32) bytes that stand at byte `offset` of the data
// section: each byte as "%2.2X " from the last byte down to byte 0, then the trailer. For QBRX data
// the first row of a 1024-byte block ends in "  QBRX  <block>\n", its last row (offset 0x3E0 in
// the block) in "  qline <block>\n", the rows between in "  %4.4X\n" of the offset; TDR rows always
// end in the offset. Returns the length, or 0 with an empty text when it does not fit `capacity`.
size_t format_hex_data_row(char* buffer, size_t capacity, const uint8_t* bytes, uint32_t count,
                           uint32_t offset, bool qbrx);

// A symbol of a written symbols section. `order` is its place among the symbols of its kind: the
// order of the program image's listings (ProgramImage::next_code_symbol), in which a trace file's
// overlapping symbols keep the order they were added in.
struct WrittenSymbol {
    uint64_t order = 0;
    uint32_t start = 0;
    uint32_t size = 0;
    std::string name;
};

// What the symbols and code sections of a written trace file hold, kept apart from the program
// image, whose providers and code may change before the file is written.
struct WrittenProgram {
    std::vector<WrittenSymbol> code_symbols;
    std::vector<WrittenSymbol> data_symbols;
    std::map<uint32_t, std::array<uint8_t, 32>> code_lines;  // by code-image address

    // Adds what `other` holds that this program does not: each symbol not held already (same
    // start, size and name) in the order of both lists, each code line at an address not held
    // already (the lines held keep their bytes).
    void merge(const WrittenProgram& other);
    void clear();
};

// Reads the program image's listings: the accessed code symbols, with `data_symbols` the accessed
// data symbols, and the code lines (ProgramImage::next_code_symbol, next_data_symbol,
// next_code_line). A listing stops the image's collection. With `memory` the data symbols are
// those of its device, as the texts of messages decoded on it show them.
WrittenProgram list_written_program(ProgramImage& image, bool data_symbols,
                                    DeviceMemory* memory = nullptr);

// The header and configuration section that the writer writes for `regs` (write_zept_header with
// the writer's tool text); empty when it cannot be formatted.
std::string format_zept_header(CZeptConfigRegs& regs);

// The trace-data format (zctrl_trace_data_format_et) of the trace module of `regs`'s device: that
// of the kind of module its catalogue record describes (ZCTRL_TDF_ERR for none).
uint32_t data_format_of(const CZeptConfigRegs& regs);

// Writes a whole .zept file to `file`: the header and configuration section `header` (as
// format_zept_header gives it), with a program the symbols and code sections of it, and the `size`
// bytes of trace data as write_zept_stream below. `trace_data_format` is that of the header's
// configuration's trace module (data_format_of), which chooses the data section's keyword. Returns
// 0, or the C library's error number of the first write error (nonzero).
int write_zept_stream(std::FILE* file, const std::string& header, uint32_t trace_data_format,
                      const WrittenProgram* program, const uint8_t* data, uint32_t size,
                      bool qbrx_data, bool hex_rows);

// Opens `path` and writes it with the write_zept_stream above; results as for write_zept_file
// below.
int write_zept_file(const char* path, const std::string& header, uint32_t trace_data_format,
                    const WrittenProgram* program, const uint8_t* data, uint32_t size,
                    bool qbrx_data, bool hex_rows, const char** text);

// Writes a whole .zept file to `file` from the configuration object, the program image (symbols
// and code only `with_symbols`: the accessed code and data symbols and the code image's lines)
// and the `size` bytes of trace data (with `hex_rows` as rows of 32 bytes, the last one holding
// only the bytes that are left, which the data-section import reads back as they are). The data
// section is TDR for a trace module whose data format is TDR (the modules of generations 1 and 2,
// also named by their family id), as the loader reads it, unless the data are QBRX blocks
// (`qbrx_data`, as a trace file of an older device may hold them); QBRX otherwise.
// Returns 0, or the C library's error number of the first write error (nonzero).
int write_zept_stream(std::FILE* file, CZeptConfigRegs& regs, ProgramImage& image,
                      const uint8_t* data, uint32_t size, bool qbrx_data, bool with_symbols,
                      bool hex_rows);

// Opens `path` for binary writing with truncation, writes it with write_zept_stream and closes it.
// 0 on success; -1 with `*text` null when the file cannot be opened; -1 with `*text` the C
// library's text of the error when writing, flushing or closing fails; -1 with
// no_trace_data_to_write when `data` is null. `text` may be null.
int write_zept_file(const char* path, CZeptConfigRegs& regs, ProgramImage& image,
                    const uint8_t* data, uint32_t size, bool qbrx_data, bool with_symbols,
                    bool hex_rows, const char** text);

}  // namespace zept
