// The ELF file of a sample program for the decoder-library tests: its 32-byte code lines at their
// cached addresses (the image address with bit 29 cleared) from 0x80000100 on, data from
// 0x70000000, and its function and object symbols.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/program_image/elf_fixture.h"
#include "tools/trace_encoder/zept_sample.h"

namespace zept::test {

// Builds dir/program.elf; returns its path, or an empty text when binutils failed.
inline std::string sample_program_elf(const TempDir& dir,
                                      const std::map<uint32_t, std::array<uint8_t, 32>>& lines,
                                      const std::vector<SampleSymbol>& code_symbols,
                                      const std::vector<SampleSymbol>& data_symbols) {
    std::string text = ".section .text,\"ax\"\n";
    uint32_t at = 0x80000100;
    for (const auto& [address, line] : lines) {
        const uint32_t cached = address & 0xDFFFFFFF;
        if (cached > at) {
            text += ".fill " + std::to_string(cached - at) + ",1,0\n";
            at = cached;
        }
        for (uint8_t b : line) text += ".byte " + std::to_string(b) + "\n";
        at += 32;
    }
    text += ".section .data,\"aw\"\n.fill 0x10,1,0\n";
    for (const SampleSymbol& s : code_symbols)
        text += symbol_line(s.name, "function", s.start, s.size);
    for (const SampleSymbol& s : data_symbols)
        text += symbol_line(s.name, "object", s.start, s.size);
    return build_elf(dir, "program", {text}, two_segment_script(0x80000100, 0x70000000));
}

}  // namespace zept::test
