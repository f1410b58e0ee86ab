// ELF files through the shared object at the edges of their segments: an instruction that the end
// of an executable segment cuts, and segments too large to be held as images.
#include "decoder_library.h"
#include "library_samples.h"
#include "tests/program_image/elf_fixture.h"

namespace zept_dl_test {
namespace {

using zept::test::build_elf;
using zept::test::symbol_line;

constexpr const char* no_code = "Binary code not avialable for this instruction";

// Code at 0x80000100: a 16-bit NOP, then at 0x80000102 the halfword `second`, in an executable
// segment that ends at 0x80000104. With `next_flags` (5 executable, 6 data) a segment of its own
// at 0x80000104 holds the halfword 0x0000 and a NOP behind it.
std::string cut_segment_elf(const std::string& name, unsigned second, int next_flags) {
    static zept::test::TempDir dir;
    char text[256];
    std::snprintf(text, sizeof text, ".section .text,\"ax\"\n.short 0x0000, 0x%04X\n", second);
    std::string s = text;
    s += symbol_line("f", "function", 0x80000100, 0x8);
    std::string script = "PHDRS { a PT_LOAD FLAGS(5);";
    if (next_flags != 0) {
        s += ".section .next,\"a" + std::string(next_flags == 5 ? "x" : "w") +
             "\"\n.short 0x0000, 0x0000\n";
        script += " b PT_LOAD FLAGS(" + std::to_string(next_flags) + ");";
    }
    script += " }\nSECTIONS {\n  .text 0x80000100 : { *(.text) } :a\n";
    if (next_flags != 0) script += "  .next 0x80000104 : { *(.next) } :b\n";
    script += "}\n";
    return build_elf(dir, name, {s}, script);
}

struct CutCase {
    const char* what;
    unsigned second;  // the halfword at 0x80000102, the last of the first segment
    int next_flags;   // flags of the segment at 0x80000104, 0 for none
    unsigned instr;   // the instruction read at 0x80000102 (its size: 4 when bit 0 is set), 0 none
};

// A 32-bit instruction is read only whole: its second half from an executable segment that holds
// it, never made up; a 16-bit instruction at a segment's end is whole in it. Program flow that
// runs into an instruction that cannot be read whole is not reconstructed.
TEST(ElfSegments, InstructionCutByTheEndOfASegment) {
    const CutCase cases[] = {
        {"a 32-bit ADD continued in the next executable segment", 0x000B, 5, 0x0000000B},
        {"a 32-bit ADD without its second half", 0x000B, 0, 0},
        {"a 32-bit ADD whose second half lies in a data segment", 0x000B, 6, 0},
        {"a 16-bit NOP at the end", 0x0000, 0, 0x0000},
    };
    const zeptl_zeptc_st record = config_record(SampleSetup{});
    const auto bytes = padded_kb(
        encode(SampleSetup{}, "time 5\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=6\neot\n"));
    int n = 0;
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path =
            cut_segment_elf("cut" + std::to_string(n++), c.second, c.next_flags);
        ASSERT_FALSE(path.empty());
        ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 100e6f));
        ASSERT_ZEPT_OK(lib().elf_file_load(path.c_str(), 0));
        unsigned instr = 0xFFFF, size = 0xFF;
        const char* text = nullptr;
        const bool readable = c.second == 0x0000 || c.instr != 0;
        if (readable) {
            EXPECT_ZEPT_OK(lib().get_instr(192, 0x80000102, &instr, &size, &text));
            EXPECT_EQ(instr, c.instr);
            EXPECT_EQ(size, (c.second & 1) ? 4u : 2u);
        } else {
            EXPECT_ZEPT_FAIL(lib().get_instr(192, 0x80000102, &instr, &size, &text),
                             ZEPTL_RET_FUNCTION_FAILED, no_code);
            EXPECT_EQ(instr, 0u);
            EXPECT_EQ(size, 0u);
            EXPECT_EQ(text, nullptr);
        }

        // IPA 0x100 and 6 bytes on: the NOP and the 32-bit ADD, which ends at 0x102.
        lib().decode(bytes.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
        const auto m = messages();
        ASSERT_EQ(m.size(), 3u);
        const bool runs = c.instr == 0x0000000B;
        EXPECT_EQ(m[1].mt_ptu.mstp_sequence.last, runs ? 0x80000102u : 0u);
    }
}

// A segment larger than the loader holds images for (64 MiB) is loaded without its image: the file
// and all its symbols load; only code in that segment cannot be read.
TEST(ElfSegments, SegmentsTooLargeForAnImage) {
    struct Case {
        const char* what;
        const char* big_section;  // the section of 0x4100000 uninitialised bytes
        bool code_readable;
    } cases[] = {
        {"a large data segment", ".bss", true},
        {"a large executable segment", ".zbss", false},
    };
    static zept::test::TempDir dir;
    const zeptl_zeptc_st record = config_record(SampleSetup{});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string s =
            ".section .text,\"ax\"\n.short 0x0000, 0x000B, 0x0000\n.section .data,\"aw\"\n.fill 0x20,1,0\n";
        s += ".section " + std::string(c.big_section) + ",\"aw\",@nobits\n.skip 0x4100000\n";
        s += symbol_line("loop", "function", 0x80000100, 0x8);
        s += symbol_line("counter", "object", 0x70000010, 4);
        const uint32_t big = std::string(c.big_section) == ".bss" ? 0x70000020 : 0x80000200;
        s += symbol_line("big_table", "object", big, 0x4100000);
        const std::string script =
            "PHDRS { code PT_LOAD FLAGS(5); data PT_LOAD FLAGS(6); }\n"
            "SECTIONS {\n"
            "  .text 0x80000100 : { *(.text) } :code\n"
            "  .zbss 0x80000200 : { *(.zbss) } :code\n"
            "  .data 0x70000000 : { *(.data) } :data\n"
            "  .bss 0x70000020 : { *(.bss) } :data\n"
            "}\n";
        const std::string path = build_elf(dir, "big" + std::to_string(n++), {s}, script);
        ASSERT_FALSE(path.empty());
        ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 100e6f));
        EXPECT_ZEPT_OK(lib().elf_file_load(path.c_str(), 0));
        unsigned start = 0, last = 0;
        EXPECT_EQ(lib().get_code_symbol_addr(192, "loop", &start, &last), 1u);
        EXPECT_EQ(lib().get_data_symbol_addr(192, "counter", &start, &last), 1u);
        EXPECT_EQ(lib().get_data_symbol_addr(192, "big_table", &start, &last), 1u);
        EXPECT_EQ(start, big);
        const char* name = nullptr;
        unsigned size = 0;
        EXPECT_EQ(lib().get_code_symbol(192, 0x80000104, &name, &start, &size), 1u);
        EXPECT_STREQ(name, "loop");
        unsigned instr = 0, isize = 0;
        if (c.code_readable) {
            EXPECT_ZEPT_OK(lib().get_instr(192, 0x80000102, &instr, &isize, nullptr));
            EXPECT_EQ(instr, 0x0000000Bu);
        } else {
            EXPECT_ZEPT_FAIL(lib().get_instr(192, 0x80000102, &instr, &isize, nullptr),
                             ZEPTL_RET_FUNCTION_FAILED, no_code);
        }
    }
}

}  // namespace
}  // namespace zept_dl_test
