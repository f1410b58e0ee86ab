// The program-image and instruction exports through the shared object: ELF files loaded before and
// after a decoding, symbol look-ups both ways, instructions from ELF files and from the device
// through the caller's callbacks, flow kinds, and their refusals.
#include "decoder_library.h"
#include "flow_elf.h"
#include "held_messages.h"
#include "kind_samples.h"
#include "library_samples.h"
#include "tests/program_image/elf_fixture.h"
#include "tests/program_image/fake_device.h"

namespace zept_dl_test {
namespace {

const char* const flow_script =
    "time 5\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=6\nPTU_TCX.IPI b=4\n"
    "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12 size=1\neot\n";

void configure_and_decode() {
    const zeptl_zeptc_st record = config_record(SampleSetup{});
    const auto bytes = padded_kb(encode(SampleSetup{}, flow_script));
    ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 100e6f));
    EXPECT_ZEPT_OK(lib().decode(bytes.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE));
}

std::vector<std::vector<uint8_t>> contents() {
    std::vector<std::vector<uint8_t>> out;
    for (const zeptdl_msg_st& m : messages()) {
        const auto* p = reinterpret_cast<const uint8_t*>(&m);
        out.emplace_back(p, p + sizeof m);
    }
    return out;
}

TEST(ElfFiles, LoadedBeforeOrAfterTheDecodingGiveTheSameMessages) {
    ASSERT_FALSE(elf_file().empty());
    lib().elf_file_unload_all();
    configure_and_decode();
    const auto without = messages();
    ASSERT_EQ(without.size(), 5u);
    EXPECT_EQ(without[1].mt_ptu.mstp_sequence.first, 0u);

    // After the decoding: post-processing runs again with the file's code.
    EXPECT_ZEPT_OK(lib().elf_file_load(elf_file().c_str(), 0));
    const auto after = contents();
    const auto m = messages();
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[1].mt_ptu.mstp_sequence.first, 0x80000102u);
    EXPECT_EQ(m[2].mt_ptu.mstp_sequence.last, 0x80000108u);

    // Before the decoding (after clear nothing is post-processed by the load).
    lib().elf_file_unload_all();
    lib().clear();
    EXPECT_ZEPT_OK(lib().elf_file_load(elf_file().c_str(), 0));
    EXPECT_EQ(lib().get_num_msg(), 0);
    configure_and_decode();
    EXPECT_EQ(contents(), after);
}

TEST(ElfFiles, FailedLoadReportsTheReaderText) {
    EXPECT_ZEPT_OK(lib().elf_file_load(elf_file().c_str(), 0));
    const std::string missing = scratch_file("missing.elf");
    EXPECT_EQ(lib().elf_file_load(missing.c_str(), 0), ZEPTL_RET_ERROR_ELF_FILE);
    ASSERT_NE(lib().get_error(), nullptr);
    const std::string text = error_text();
    EXPECT_FALSE(text.empty());
    // A refused file changes nothing, also without add_file: the loaded file stays.
    unsigned start = 0, last = 0;
    EXPECT_EQ(lib().get_code_symbol_addr(192, "loop", &start, &last), 1u);
    EXPECT_EQ(error_text(), text);  // the look-ups keep the text
    EXPECT_ZEPT_FAIL(lib().elf_file_load(nullptr, 0), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                     expected_text_null_pointer);
}

TEST(ElfFiles, TraceFileSymbolsReplaceThemAndAnAddedFileReplacesThose) {
    EXPECT_ZEPT_OK(lib().elf_file_load(elf_file().c_str(), 0));
    zept::test::ZeptSample s;
    s.symbols_section = true;
    s.code_symbols = {{0x80002000, 0x10, "from_file"}};
    s.script = "time 5\neot\n";
    const std::string path = scratch_file("symbols.zept");
    write_sample(path, SampleSetup{}, s);
    EXPECT_ZEPT_OK(lib().zept_file_load(path.c_str()));
    unsigned start = 0, last = 0;
    EXPECT_EQ(lib().get_code_symbol_addr(192, "loop", &start, &last), 0u);
    EXPECT_EQ(lib().get_code_symbol_addr(192, "from_file", &start, &last), 1u);
    EXPECT_ZEPT_OK(lib().elf_file_load(elf_file().c_str(), 1));
    EXPECT_EQ(lib().get_code_symbol_addr(192, "loop", &start, &last), 1u);
    EXPECT_EQ(lib().get_code_symbol_addr(192, "from_file", &start, &last), 0u);
}

// What a caller reads of the program and the messages: the messages with every text, the
// counters and markers, and the symbols of the trace file and of the ELF file by address and by
// name.
std::string program_view() {
    std::string view = std::to_string(held_digest(true));
    for (const char* name : {"main_loop", "helper", "loop"}) {
        unsigned start = 0, last = 0;
        const unsigned found = lib().get_code_symbol_addr(192, name, &start, &last);
        view += " " + std::string(name) + "=" + std::to_string(found) + ":" +
                std::to_string(start) + "+" + std::to_string(last);
    }
    for (const unsigned address : {0x80000104u, 0x80000144u}) {
        const char* name = nullptr;
        unsigned start = 0, size = 0;
        lib().get_code_symbol(192, address, &name, &start, &size);
        view += " " + std::string(name != nullptr ? name : "-") + "@" + std::to_string(start);
    }
    const char* name = nullptr;
    unsigned start = 0, size = 0;
    lib().get_data_symbol(192, 0xF0000010, &name, &start, &size);
    return view + " " + (name != nullptr ? name : "-");
}

// What the program image holds before the refused load: the symbols of the trace file, or an ELF
// file loaded after the trace file (which replaced the trace file's symbols).
enum class Held { trace_file_symbols, elf_file };
// The file refused: one that does not exist, or one that is no ELF file.
enum class Refused { missing, not_elf };

struct RefusalRow {
    size_t kind;
    Held held;
    Refused refused;
    unsigned add_file;
};

std::string refusal_row_name(const testing::TestParamInfo<RefusalRow>& info) {
    const RefusalRow& r = info.param;
    return std::string(kinds[r.kind].name) +
           (r.held == Held::trace_file_symbols ? "_trace_symbols" : "_elf_file") +
           (r.refused == Refused::missing ? "_missing" : "_not_elf") + "_add" +
           std::to_string(r.add_file);
}

void PrintTo(const RefusalRow& row, std::ostream* out) {
    *out << refusal_row_name(testing::TestParamInfo<RefusalRow>(row, 0));
}

class RefusedElfFile : public testing::TestWithParam<RefusalRow> {};

// A file that cannot be loaded, added or in place of the loaded ones, changes nothing: the trace
// file's symbols (or the ELF file loaded) stay, and the messages decoded before keep their texts.
TEST_P(RefusedElfFile, ChangesNothing) {
    ASSERT_FALSE(elf_file().empty());
    const RefusalRow& row = GetParam();
    const Kind& kind = kinds[row.kind];
    const std::string trace = scratch_file(std::string("refused_") + kind.name + ".zept");
    write_sample(trace, kind.setup, small_sample(kind));
    const std::string not_elf = scratch_file("not_an_elf_file.elf");
    write_bytes(not_elf, std::vector<uint8_t>(64, 'x'));
    const std::string refused =
        row.refused == Refused::missing ? scratch_file("missing.elf") : not_elf;

    ASSERT_ZEPT_OK(lib().zept_file_load(trace.c_str()));
    ASSERT_GT(lib().get_num_msg(), 0);
    if (row.held == Held::elf_file) ASSERT_ZEPT_OK(lib().elf_file_load(elf_file().c_str(), 0));
    const std::string before = program_view();
    EXPECT_NE(before.find(row.held == Held::elf_file ? " loop=1" : " main_loop=1"),
              std::string::npos)
        << before;

    EXPECT_EQ(lib().elf_file_load(refused.c_str(), row.add_file), ZEPTL_RET_ERROR_ELF_FILE);
    EXPECT_EQ(error_text(), row.refused == Refused::missing ? "Cannot find " + refused
                                                            : "Not identified as elf object code");
    EXPECT_EQ(program_view(), before);
}

std::vector<RefusalRow> refusal_rows() {
    std::vector<RefusalRow> rows;
    for (size_t k = 0; k < std::size(kinds); ++k)
        for (const Held held : {Held::trace_file_symbols, Held::elf_file})
            for (const Refused refused : {Refused::missing, Refused::not_elf})
                for (const unsigned add : {0u, 1u}) rows.push_back({k, held, refused, add});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RefusedElfFile, testing::ValuesIn(refusal_rows()),
                         refusal_row_name);

// A file that loads replaces the trace file's symbols, added or not, on every kind.
TEST(ElfFiles, ALoadedFileReplacesTheTraceFileSymbolsOnEveryKind) {
    ASSERT_FALSE(elf_file().empty());
    for (const Kind& kind : kinds) {
        const std::string trace = scratch_file(std::string("replaced_") + kind.name + ".zept");
        write_sample(trace, kind.setup, small_sample(kind));
        for (const unsigned add : {0u, 1u}) {
            SCOPED_TRACE(std::string(kind.name) + " add_file " + std::to_string(add));
            ASSERT_ZEPT_OK(lib().zept_file_load(trace.c_str()));
            EXPECT_ZEPT_OK(lib().elf_file_load(elf_file().c_str(), add));
            const std::string view = program_view();
            EXPECT_NE(view.find(" main_loop=0"), std::string::npos) << view;
            EXPECT_NE(view.find(" loop=1"), std::string::npos) << view;
        }
    }
}

TEST(SymbolQueries, ByAddressAndByName) {
    lib().elf_file_unload_all();
    const zeptl_zeptc_st record = config_record(SampleSetup{});
    ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 0));
    EXPECT_ZEPT_OK(lib().elf_file_load(elf_file().c_str(), 0));

    const char* name = nullptr;
    unsigned start = 0, size = 0;
    EXPECT_EQ(lib().get_code_symbol(192, 0x80000104, &name, &start, &size), 1u);
    EXPECT_STREQ(name, "loop");
    EXPECT_EQ(start, 0x80000100u);
    EXPECT_EQ(size, 0x40u);
    start = size = 0;
    EXPECT_EQ(lib().get_code_symbol(192, 0x80000104, nullptr, &start, &size), 1u);
    EXPECT_EQ(start, 0x80000100u);
    EXPECT_EQ(size, 0x40u);
    EXPECT_EQ(lib().get_data_symbol(192, 0x70000012, &name, &start, &size), 1u);
    EXPECT_STREQ(name, "counter");
    EXPECT_EQ(start, 0x70000010u);
    EXPECT_EQ(size, 4u);

    unsigned last = 0;
    EXPECT_EQ(lib().get_code_symbol_addr(0, "loop", &start, &last), 1u);
    EXPECT_EQ(start, 0x80000100u);
    EXPECT_EQ(last, 0x3Fu);
    EXPECT_EQ(lib().get_data_symbol_addr(0, "counter", &start, &last), 1u);
    EXPECT_EQ(start, 0x70000010u);
    EXPECT_EQ(last, 3u);
    EXPECT_EQ(lib().get_code_symbol_addr(0, "nothing", &start, &last), 0u);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(last, 0u);
    EXPECT_EQ(lib().get_code_symbol_addr(0, ".ALL", &start, &last), 1u);
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(last, 0xFFFFFFFDu);

    // Null outputs (and a null name) are refused; the look-ups keep the last-error text. A null
    // name pointer alone is allowed by address.
    lib().lib_init(2);
    const std::string kept = error_text();
    ASSERT_NE(kept, "(null)");
    name = "unchanged";
    EXPECT_EQ(lib().get_code_symbol(192, 0x80000104, &name, nullptr, &size), 0u);
    EXPECT_EQ(lib().get_code_symbol(192, 0x80000104, &name, &start, nullptr), 0u);
    EXPECT_EQ(lib().get_data_symbol(192, 0x70000012, &name, nullptr, &size), 0u);
    EXPECT_EQ(lib().get_data_symbol(192, 0x70000012, &name, &start, nullptr), 0u);
    EXPECT_STREQ(name, "unchanged");
    EXPECT_EQ(lib().get_code_symbol_addr(0, nullptr, &start, &last), 0u);
    EXPECT_EQ(lib().get_code_symbol_addr(0, "loop", nullptr, &last), 0u);
    EXPECT_EQ(lib().get_data_symbol_addr(0, "counter", &start, nullptr), 0u);
    EXPECT_EQ(lib().get_data_symbol_addr(0, nullptr, &start, &last), 0u);
    EXPECT_EQ(error_text(), kept);
}

TEST(InstructionQueries, FromElfFilesWithRefusals) {
    const zeptl_zeptc_st record = config_record(SampleSetup{});
    ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 0));
    EXPECT_ZEPT_OK(lib().elf_file_load(elf_file().c_str(), 0));
    unsigned instr = 0, size = 0;
    const char* text = nullptr;
    for (unsigned opoint : {191u, 208u, 20u}) {
        EXPECT_ZEPT_FAIL(
            lib().get_instr(static_cast<unsigned char>(opoint), 0x80000100, &instr, &size, &text),
            ZEPTL_RET_FUNCTION_USED_WRONGLY, "Not a CPU opoint");
    }
    // A 2-byte instruction reports its low 16 bits only.
    EXPECT_ZEPT_OK(lib().get_instr(192, 0x80000108, &instr, &size, &text));
    EXPECT_EQ(instr, 0x205Cu);
    EXPECT_EQ(size, 2u);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(text).find("CALL"), std::string::npos) << text;
    EXPECT_ZEPT_OK(
        lib().get_instr(193, 0x80000102, &instr, &size, nullptr));  // core 1 reads the same file
    EXPECT_EQ(instr, 0x0000000Bu);
    EXPECT_EQ(size, 4u);
    EXPECT_ZEPT_FAIL(lib().get_instr(192, 0x80000100, nullptr, &size, &text),
                     ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, expected_text_null_pointer);
}

struct FlowCase {
    const char* name;
    unsigned word;
    zeptdl_flow_instr_type_et type;
    int offset;
    unsigned absolute;
};

TEST(InstructionQueries, FlowKinds) {
    const FlowCase cases[] = {
        {"ADD", 0x0000000B, ZEPTDL_FIT_NONE, 0, 0},
        {"NOP", 0x0000, ZEPTDL_FIT_NONE, 0, 0},
        {"16-bit call 0x40 ahead", 0x205C, ZEPTDL_FIT_CALL, 0x40, 0},
        {"16-bit jump 6 back", 0xFD3C, ZEPTDL_FIT_BRANCH, -6, 0},
        {"RET", 0x9000, ZEPTDL_FIT_RET, 0, 0},
        {"RFE", 0x8000, ZEPTDL_FIT_RFE, 0, 0},
        {"RFH", 0x05C0000D, ZEPTDL_FIT_RFH, 0, 0},
    };
    lib().lib_init(2);  // a text the query keeps
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        int offset = 99;
        unsigned absolute = 99;
        EXPECT_EQ(lib().get_instr_type(c.word, &offset, &absolute), c.type);
        if (c.type == ZEPTDL_FIT_NONE || c.type == ZEPTDL_FIT_CALL || c.type == ZEPTDL_FIT_BRANCH) {
            EXPECT_EQ(offset, c.offset);
        }
        EXPECT_EQ(absolute, c.absolute);
    }
    EXPECT_EQ(error_text(), "Requested lib version not supported by lib implementation");
    // Null outputs are refused; the query keeps the text also then.
    int offset = 7;
    unsigned absolute = 7;
    EXPECT_EQ(lib().get_instr_type(0x205C, &offset, nullptr), ZEPTDL_FIT_UNKNOWN);
    EXPECT_EQ(lib().get_instr_type(0x205C, nullptr, &absolute), ZEPTDL_FIT_UNKNOWN);
    EXPECT_EQ(offset, 7);
    EXPECT_EQ(absolute, 7u);
    EXPECT_EQ(error_text(), "Requested lib version not supported by lib implementation");
}

TEST(DeviceCallbacks, SupplyCodeUntilTheNextConfiguration) {
    lib().elf_file_unload_all();
    const zeptl_zeptc_st record = config_record(SampleSetup{});
    ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 0));
    zept::test::FakeDevice device;
    const zeptdl_device_callback_st& callbacks = device.callbacks;
    lib().lib_init(2);
    lib().set_device_callback(ZCTRL_RCFD_DEVICE, &callbacks);
    EXPECT_EQ(error_text(), "Requested lib version not supported by lib implementation");  // kept
    unsigned instr = 0, size = 0;
    EXPECT_ZEPT_OK(lib().get_instr(192, 0x80000100, &instr, &size, nullptr));
    ASSERT_FALSE(device.reads.empty());
    const uint64_t code = zept::test::device_code(0xA0000100, 4);
    EXPECT_EQ(size, (code & 1) ? 4u : 2u);
    EXPECT_EQ(instr, static_cast<unsigned>(size == 4 ? code & 0xFFFFFFFF : code & 0xFFFF));

    // A decoding reconstructs program flow from the device's code.
    const auto bytes = padded_kb(encode(SampleSetup{}, "time 5\nPTU_TCX.IPA b=0x80000100\neot\n"));
    EXPECT_ZEPT_OK(lib().decode(bytes.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE));
    const auto m = messages();
    ASSERT_GE(m.size(), 1u);
    EXPECT_EQ(m[0].mt_ptu.mstp_sequence.first, 0x80000100u);

    // A configuration drops the callbacks: no code any more.
    ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 0));
    const size_t reads = device.reads.size();
    EXPECT_EQ(lib().get_instr(192, 0x80000200, &instr, &size, nullptr), ZEPTL_RET_FUNCTION_FAILED);
    EXPECT_EQ(device.reads.size(), reads);
}

// A null record detaches the caller: its callbacks are never called again (it may free them),
// the device becomes 0 (no memory regions), and the last-error text stays.
TEST(DeviceCallbacks, NullRecordRemovesThemAndSetsDevice0) {
    lib().elf_file_unload_all();
    const zeptl_zeptc_st record = config_record(SampleSetup{});
    ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 0));
    unsigned start = 0, last = 0;
    ASSERT_EQ(lib().get_data_symbol_addr(0, ".OLDA", &start, &last), 1u);  // a region of the device
    zept::test::FakeDevice device;
    lib().set_device_callback(ZCTRL_RCFD_DEVICE, &device.callbacks);
    unsigned instr = 0, size = 0;
    ASSERT_ZEPT_OK(lib().get_instr(192, 0x80000100, &instr, &size, nullptr));

    lib().lib_init(2);
    EXPECT_EQ(lib().set_device_callback(ZCTRL_RCFD_DEVICE, nullptr), 0u);
    EXPECT_EQ(error_text(), "Requested lib version not supported by lib implementation");
    const size_t reads = device.reads.size();
    const int id_calls = device.device_id_calls;
    const int changed_calls = device.code_changed_calls;
    EXPECT_ZEPT_FAIL(lib().get_instr(192, 0x80000100, &instr, &size, nullptr),
                     ZEPTL_RET_FUNCTION_FAILED, "Binary code not avialable for this instruction");
    EXPECT_ZEPT_FAIL(lib().get_instr(192, 0x80004000, &instr, &size, nullptr),
                     ZEPTL_RET_FUNCTION_FAILED, "Binary code not avialable for this instruction");
    const auto bytes = padded_kb(encode(SampleSetup{}, "time 5\nPTU_TCX.IPA b=0x80000100\neot\n"));
    lib().decode(bytes.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
    EXPECT_EQ(device.reads.size(), reads);
    EXPECT_EQ(device.device_id_calls, id_calls);
    EXPECT_EQ(device.code_changed_calls, changed_calls);
    EXPECT_EQ(lib().get_data_symbol_addr(0, ".OLDA", &start, &last), 0u);
}

}  // namespace
}  // namespace zept_dl_test
