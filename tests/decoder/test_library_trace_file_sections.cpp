// The symbols and code sections of .zept files as other tools write them, through the shared
// object: code lines under the cached address of the code, and symbol lines of any length.
#include "decoder_library.h"
#include "library_samples.h"
#include "text_fields.h"

namespace zept_dl_test {
namespace {

using zept::test::SampleDataForm;
using zept::test::ZeptSample;

// Writes a sample of the default setup whose data section follows `sections`, the text of the
// symbols and code sections as a test writes them.
std::string write_with_sections(const std::string& name, const std::string& sections,
                                const std::string& script) {
    ZeptSample s;
    s.form = SampleDataForm::tdr;
    s.script = script;
    const std::string path = scratch_file(name);
    write_sample(path, SampleSetup{}, s);
    std::string text = read_file(path);
    const size_t data = text.find("\nSTART_OF_TDR\n");
    EXPECT_NE(data, std::string::npos);
    text.insert(data, sections);
    write_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    return path;
}

// A code section with one line at `line_address`: a 16-bit NOP, a 32-bit ADD, a NOP and a 16-bit
// call 0x40 bytes ahead from its start on, zeros behind them.
std::string code_section(uint32_t line_address) {
    char line[128];
    std::snprintf(
        line, sizeof line,
        "C@%08X 00000000 00000000 00000000 00000000 00000000 205C0000 00000000 000B0000\n",
        line_address);
    return "\nSTART_OF_CODE_IN_TRACE\n           31    28 27    24 23    20 19    16 15    12 11     8  7     4  3     0\n" +
           std::string(line);
}

const char* const flow_script =
    "time 5\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=6\nPTU_TCX.IPI b=4\neot\n";

// A code line is found whether the file names the code by its cached address (segment 8) or by
// its non-cached one (segment 0xA), for the queries of both views and for the flow of a trace.
TEST(TraceFileCode, LinesOfEitherViewServeBoth) {
    for (const uint32_t line_address : {0x80000100u, 0xA0000100u}) {
        SCOPED_TRACE(line_address);
        const std::string path =
            write_with_sections("code.zept", code_section(line_address), flow_script);
        EXPECT_ZEPT_OK(lib().zept_file_load(path.c_str()));
        const auto m = messages();
        ASSERT_EQ(m.size(), 4u);
        EXPECT_EQ(m[1].mt_ptu.mstp_sequence.first, 0x80000102u);
        EXPECT_EQ(m[1].mt_ptu.mstp_sequence.last, 0x80000102u);
        EXPECT_EQ(m[2].mt_ptu.mstp_sequence.first, 0x80000106u);
        EXPECT_EQ(m[2].mt_ptu.mstp_sequence.last, 0x80000108u);
        for (const uint32_t view : {0x80000102u, 0xA0000102u}) {
            unsigned instr = 0, size = 0;
            EXPECT_ZEPT_OK(lib().get_instr(192, view, &instr, &size, nullptr));
            EXPECT_EQ(instr, 0x0000000Bu);
            EXPECT_EQ(size, 4u);
        }
    }
}

std::string symbol_line(const char* kind, uint32_t start, uint32_t size, const std::string& name) {
    char head[32];
    std::snprintf(head, sizeof head, "%s%08X %4X ", kind, start, size);
    return head + name + "\n";
}

// A name made of `length` characters that tell where they stand.
std::string long_name(char first, size_t length) {
    std::string name(length, 'x');
    name[0] = first;
    for (size_t i = 10; i < length; i += 10) name[i] = static_cast<char>('0' + (i / 10) % 10);
    return name;
}

// Symbol lines are read whole: names up to 255 characters are kept entire, longer ones are kept
// cut to their first 255 characters, and no part of a long line is read as a line of its own. The
// queries and the texts of the trace's messages show the names so kept.
TEST(TraceFileSymbols, LinesOfAnyLengthAreReadWhole) {
    struct Case {
        const char* what;
        std::string name;
        uint32_t start;
    };
    // A line whose text from its 255th character on reads as a symbol line: the head of a symbol
    // line takes 17 characters.
    const std::string ghost_name = long_name('g', 254 - 17 - 1);
    const std::string ghost = ghost_name + " CS@80003000   10 ghost";
    const Case cases[] = {
        {"the writer's cut", long_name('a', 128), 0x80001000},
        {"240 characters", long_name('b', 240), 0x80001100},
        {"254 characters", long_name('c', 254), 0x80001200},
        {"255 characters", long_name('d', 255), 0x80001300},
        {"256 characters", long_name('e', 256), 0x80001400},
        {"100000 characters", long_name('f', 100000), 0x80001500},
    };
    std::string section = "\nSTART_OF_SYMBOLS_IN_TRACE\n";
    std::string script = "time 5\n";
    for (const Case& c : cases) {
        section += symbol_line("CS@", c.start, 0x10, c.name);
        script += "PTU_TCX.IPA b=" + std::to_string(c.start + 4) + "\n";
    }
    section += symbol_line("CS@", 0x80001600, 0x10, ghost);
    section += "\n" + symbol_line("DS@", 0x70000100, 4, long_name('v', 255));
    section += symbol_line("DS@", 0x70000200, 4, long_name('w', 300));
    const std::string path = write_with_sections("symbols.zept", section, script + "eot\n");
    EXPECT_ZEPT_OK(lib().zept_file_load(path.c_str()));
    const auto m = messages();
    ASSERT_EQ(m.size(), std::size(cases) + 1);

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string kept = c.name.substr(0, 255);
        unsigned start = 0, last = 0;
        EXPECT_EQ(lib().get_code_symbol_addr(192, kept.c_str(), &start, &last), 1u);
        EXPECT_EQ(start, c.start);
        // A name longer than the tables keep asks for another symbol than the one kept.
        EXPECT_EQ(lib().get_code_symbol_addr(192, c.name.c_str(), &start, &last),
                  c.name.size() < 256 ? 1u : 0u);
        const char* name = nullptr;
        unsigned size = 0;
        EXPECT_EQ(lib().get_code_symbol(192, c.start + 4, &name, &start, &size), 1u);
        EXPECT_EQ(name != nullptr ? std::string(name) : std::string(), kept);
        zeptdl_msg_str_st texts;
        std::memset(&texts, 0, sizeof texts);
        lib().get_msg_str(&m[i], ZEPTDL_MSO_BSCA, 0, &texts);
        EXPECT_EQ(zept::test::text_field(texts, "symbol"), kept);
        EXPECT_EQ(zept::test::text_field(texts, "symbol_offset"), "4");
    }
    // The line with the symbol-like tail is one symbol line with the name up to its first blank.
    unsigned start = 0, last = 0;
    EXPECT_EQ(lib().get_code_symbol_addr(192, "ghost", &start, &last), 0u);
    EXPECT_EQ(lib().get_code_symbol_addr(192, ghost_name.c_str(), &start, &last), 1u);
    EXPECT_EQ(start, 0x80001600u);
    const char* name = nullptr;
    unsigned size = 0;
    EXPECT_EQ(lib().get_data_symbol(192, 0x70000100, &name, &start, &size), 1u);
    EXPECT_EQ(name != nullptr ? std::string(name) : std::string(), long_name('v', 255));
    EXPECT_EQ(lib().get_data_symbol(192, 0x70000200, &name, &start, &size), 1u);
    EXPECT_EQ(name != nullptr ? std::string(name) : std::string(), long_name('w', 255));
}

}  // namespace
}  // namespace zept_dl_test
