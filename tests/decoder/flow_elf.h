// The ELF file of the flow cases of the decoder-library tests, built once per test program.
#pragma once

#include <string>

#include "tests/program_image/elf_fixture.h"

namespace zept_dl_test {

// The code of the flow cases at 0x80000100 (a NOP, an ADD, a NOP, a 16-bit call 0x40 ahead) under
// the function "loop", and the object "counter" at 0x70000010. Its path; empty when binutils
// failed.
inline const std::string& elf_file() {
    static zept::test::TempDir dir;
    static const std::string path = [] {
        std::string s =
            ".section .text,\"ax\"\n"
            ".short 0x0000\n.short 0x000B, 0x0000\n.short 0x0000\n.short 0x205C\n.fill 0x36,1,0\n"
            ".section .data,\"aw\"\n.fill 0x20,1,0\n";
        s += zept::test::symbol_line("loop", "function", 0x80000100, 0x40);
        s += zept::test::symbol_line("counter", "object", 0x70000010, 4);
        return zept::test::build_elf(dir, "flow", {s},
                                     zept::test::two_segment_script(0x80000100, 0x70000000));
    }();
    return path;
}

}  // namespace zept_dl_test
