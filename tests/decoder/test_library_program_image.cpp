// The program-image and instruction exports through the shared object: ELF files loaded before and
// after a decoding, symbol look-ups both ways, instructions from ELF files and from the device
// through the caller's callbacks, flow kinds, and their refusals.
#include "decoder_library.h"
#include "library_samples.h"
#include "tests/program_image/elf_fixture.h"
#include "tests/program_image/fake_device.h"

namespace zept_dl_test {
namespace {

using zept::test::build_elf;
using zept::test::symbol_line;

// The code of the flow cases at 0x80000100 (a NOP, an ADD, a NOP, a 16-bit call 0x40 ahead) under
// the function "loop", and the object "counter" at 0x70000010.
const std::string& elf_file() {
    static zept::test::TempDir dir;
    static const std::string path = [] {
        std::string s =
            ".section .text,\"ax\"\n"
            ".short 0x0000\n.short 0x000B, 0x0000\n.short 0x0000\n.short 0x205C\n.fill 0x36,1,0\n"
            ".section .data,\"aw\"\n.fill 0x20,1,0\n";
        s += symbol_line("loop", "function", 0x80000100, 0x40);
        s += symbol_line("counter", "object", 0x70000010, 4);
        return build_elf(dir, "flow", {s}, zept::test::two_segment_script(0x80000100, 0x70000000));
    }();
    return path;
}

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
    // Without add_file the list was emptied before the attempt.
    unsigned start = 0, last = 0;
    EXPECT_EQ(lib().get_code_symbol_addr(192, "loop", &start, &last), 0u);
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
