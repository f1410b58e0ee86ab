// Symbols that a loaded trace's texts show are carried by the .zept file written from it: an ARTI
// variable written to only through its non-cached alias, overlapping symbols of a trace file
// (where the one added last answers), and an ELF function in the core-local scratchpad window.
// After the written file is loaded, every text is what it was. The exports are compiled into the
// test program, beside the writer, which no export reaches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "caller_state.h"
#include "decoder/decoder_context.h"
#include "decoder_library.h"
#include "library_samples.h"
#include "tests/program_image/elf_fixture.h"
#include "zept_decoder.h"

namespace zept_dl_test {
namespace {

using zept::test::SampleInstruction;
using zept::test::ZeptSample;

// NOPs (2 bytes each) from `first` to `last` (exclusive), under their image address.
std::vector<SampleInstruction> nops(uint32_t first, uint32_t last) {
    std::vector<SampleInstruction> code;
    for (uint32_t a = first; a < last; a += 2) code.push_back({a, 0x0000, 2});
    return code;
}

// An ELF file with the function "spr_fn" of NOPs at 0xC0000100, in the scratchpad window that each
// core sees as its own. Empty when binutils failed.
const std::string& scratchpad_elf() {
    static zept::test::TempDir dir;
    static const std::string path = [] {
        std::string text = ".section .text,\"ax\"\n.fill 0x40,1,0\n";
        text += ".section .data,\"aw\"\n.fill 0x10,1,0\n";
        text += zept::test::symbol_line("spr_fn", "function", 0xC0000100, 0x20);
        return zept::test::build_elf(dir, "scratchpad", {text},
                                     zept::test::two_segment_script(0xC0000100, 0x70000000));
    }();
    return path;
}

struct SymbolCase {
    const char* name;
    SampleSetup setup;
    ZeptSample sample;
    bool scratchpad_elf = false;     // the code and symbols come from scratchpad_elf()
    std::vector<std::string> shown;  // texts that the loaded trace shows
};

bool shows(const CallerState& state, const std::string& text) {
    for (const std::vector<std::string>& texts : state.texts) {
        for (const std::string& t : texts)
            if (t.find(text) != std::string::npos) return true;
    }
    return false;
}

TEST(WrittenSymbols, EverySymbolATextShowedShowsAfterTheReload) {
    ASSERT_FALSE(scratchpad_elf().empty()) << "the ELF file could not be built";
    std::vector<SymbolCase> cases;
    {
        // An ARTI runnable event of core 1 (0x123456 = 1193046) written through bit 29.
        SymbolCase c{"ARTI variable written through its alias", k2g_setup(), {}, false, {}};
        c.sample.symbols_section = true;
        c.sample.data_symbols = {{0x8FE00104, 4, "arti_rte_trace"}};
        c.sample.script = "time 5\nDTU_SPB.DTW b=0xAFE00104 d=0x12345601 size=4\neot\n";
        c.shown = {"ARTI C1 Runnable 1193046"};
        cases.push_back(c);
    }
    {
        // P_first and Q_last overlap at 0x80000120..0x8000012F, where Q_last (added last)
        // answers; the flow runs through both. D_first and E_last overlap at 0xF0000010..13.
        SymbolCase c{"overlapping symbols of the trace file", {}, {}, false, {}};
        c.sample.symbols_section = true;
        c.sample.code_symbols = {{0x80000120, 0x30, "P_first"}, {0x80000100, 0x30, "Q_last"}};
        c.sample.data_symbols = {{0xF0000010, 8, "D_first"}, {0xF0000008, 0xC, "E_last"}};
        c.sample.code_section = true;
        c.sample.code = nops(0xA0000100, 0xA0000160);
        c.sample.script =
            "time 5\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=0x48\n"
            "DTU_SPB.DTW a=0x3FF b=0xF0000012 d=0x12 size=1\n"
            "DTU_SPB.DTW a=0x3FF b=0xF0000016 d=0x34 size=1\neot\n";
        c.shown = {"|Q_last|", "|P_first|", "|E_last|", "|D_first|"};
        cases.push_back(c);
    }
    {
        SymbolCase c{"ELF function in the scratchpad window", {}, {}, true, {}};
        c.sample.script = "time 5\nPTU_TCX.IPA b=0xC0000100\nPTU_TCX.IPI b=8\neot\n";
        c.shown = {"|spr_fn|"};
        cases.push_back(c);
    }
    std::vector<std::string> paths;
    for (const SymbolCase& c : cases) {
        paths.push_back(
            scratch_file(std::string("symbols_") + std::to_string(paths.size()) + ".zept"));
        write_sample(paths.back(), c.setup, c.sample);
    }

    for (size_t i = 0; i < cases.size(); ++i) {
        const SymbolCase& c = cases[i];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(zeptdl_zept_file_load(paths[i].c_str()), ZEPTL_RET_SUCCESS) << zeptdl_get_error();
        if (c.scratchpad_elf) {
            ASSERT_EQ(zeptdl_elf_file_load(scratchpad_elf().c_str(), 0), ZEPTL_RET_SUCCESS)
                << zeptdl_get_error();
        }
        const CallerState loaded = caller_state();
        for (const std::string& text : c.shown) EXPECT_TRUE(shows(loaded, text)) << text;

        const std::string copy = scratch_file("symbols_copy.zept");
        ASSERT_EQ(zept::g_decoder_context.write_zept_file(copy.c_str(), true, false, nullptr), 0);
        zeptdl_elf_file_unload_all();
        ASSERT_EQ(zeptdl_zept_file_load(copy.c_str()), ZEPTL_RET_SUCCESS) << zeptdl_get_error();
        const CallerState reloaded = caller_state();
        for (const std::string& text : c.shown) EXPECT_TRUE(shows(reloaded, text)) << text;
        EXPECT_EQ(reloaded.texts, loaded.texts);
        zeptdl_elf_file_unload_all();
    }
}

}  // namespace
}  // namespace zept_dl_test
