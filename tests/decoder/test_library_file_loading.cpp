// Trace-file loading through the shared object: .zept files of each generation with TDR and QBRX
// data, with and without symbols and code, every failure of the loader with its code and text,
// and the configuration exports with .zeptc files.
#include <set>

#include "config_model/config_object/zept_file_lines.h"
#include "config_model/config_object/zeptc_format.h"
#include "configurator_calls.h"
#include "decoder_library.h"
#include "held_messages.h"
#include "library_samples.h"
#include "tests/catalogue_ids.h"

namespace zept_dl_test {
namespace {

using zept::test::SampleDataForm;
using zept::test::ZeptSample;

// Code of CPU 0 for the program-trace cases: a 16-bit NOP, a 32-bit ADD, a NOP and a 16-bit call
// 0x40 bytes ahead, under the function symbol "loop".
ZeptSample code_sample(const std::string& script) {
    ZeptSample s;
    s.symbols_section = true;
    s.code_symbols = {{0x80000100, 0x40, "loop"}, {0x80000140, 0x20, "callee"}};
    s.data_symbols = {{0xF0000010, 4, "counter"}};
    s.code_section = true;
    // Code lines stand under their image address: the cached segment 8 is kept as segment 0xA.
    s.code = {{0xA0000100, 0x0000, 2},
              {0xA0000102, 0x0000000B, 4},
              {0xA0000106, 0x0000, 2},
              {0xA0000108, 0x005C | (0x20u << 8), 2}};
    s.script = script;
    return s;
}

const char* const flow_script =
    "time 5\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=6\nPTU_TCX.IPI b=4\n"
    "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0xFF size=1\neot\n";

// The text of a file.
void write_file(const std::string& path, const std::string& text) {
    write_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The header and configuration section of a trace file of the setup (everything before its data
// section), for files whose further sections a test writes itself.
std::string header_of(const SampleSetup& setup) {
    ZeptSample s;
    s.form = SampleDataForm::tdr;
    const std::string path = scratch_file("header.zept");
    write_sample(path, setup, s);
    const std::string text = read_file(path);
    const size_t end = text.find("\nSTART_OF_TDR\n");
    EXPECT_NE(end, std::string::npos);
    return text.substr(0, end);
}

std::string bytes_text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Loads a file that must load; returns the load's code.
zeptl_return_et load(const std::string& path) { return lib().zept_file_load(path.c_str()); }

struct Found {
    unsigned result = 0;
    std::string name;
    unsigned start = 0;
    unsigned size = 0;
};

Found code_symbol(unsigned address) {
    Found f;
    const char* name = nullptr;
    f.result = lib().get_code_symbol(192, address, &name, &f.start, &f.size);
    f.name = name != nullptr ? name : "";
    return f;
}

TEST(FileLoading, ProgramTraceWithSymbolsAndCode) {
    const std::string path = scratch_file("flow.zept");
    write_sample(path, SampleSetup{}, code_sample(flow_script));
    EXPECT_ZEPT_OK(load(path));
    const auto m = messages();
    ASSERT_EQ(m.size(), 5u);
    // IPA at 0x100; 6 bytes more run the NOP and the ADD; 4 bytes more the NOP and the call.
    const uint32_t first[] = {0x80000100, 0x80000102, 0x80000106};
    const uint32_t last[] = {0x80000100, 0x80000102, 0x80000108};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m[i].opoint, 192);
        EXPECT_EQ(m[i].msg_type, ZCTRL_MT_PTU);
        EXPECT_EQ(m[i].mt_ptu.subtype, ZCTRL_MSTP_SEQUENCE);
        EXPECT_EQ(m[i].mt_ptu.mstp_sequence.first, first[i]);
        EXPECT_EQ(m[i].mt_ptu.mstp_sequence.last, last[i]);
    }
    EXPECT_EQ(m[3].msg_type, ZCTRL_MT_DATA);
    EXPECT_EQ(m[3].mt_data.addr, 0xF0000010u);
    EXPECT_EQ(m[4].msg_type, ZCTRL_MT_ENDOFTRACE);

    // The file's symbols and code answer the queries.
    const Found loop = code_symbol(0x80000104);
    EXPECT_EQ(loop.result, 1u);
    EXPECT_EQ(loop.name, "loop");
    EXPECT_EQ(loop.start, 0x80000100u);
    EXPECT_EQ(loop.size, 0x40u);
    unsigned instr = 0, size = 0;
    const char* text = nullptr;
    EXPECT_ZEPT_OK(lib().get_instr(192, 0x80000102, &instr, &size, &text));
    EXPECT_EQ(instr, 0x0000000Bu);
    EXPECT_EQ(size, 4u);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "ADD D0, D0, D0");
}

TEST(FileLoading, WithoutCodeTheFlowIsNotReconstructed) {
    ZeptSample s = code_sample(flow_script);
    s.code_section = false;
    const std::string path = scratch_file("nocode.zept");
    write_sample(path, SampleSetup{}, s);
    EXPECT_ZEPT_OK(load(path));
    const auto m = messages();
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[1].mt_ptu.mstp_sequence.first, 0u);
    EXPECT_EQ(code_symbol(0x80000104).name, "loop");
    unsigned instr = 1, size = 1;
    EXPECT_ZEPT_FAIL(lib().get_instr(192, 0x80000102, &instr, &size, nullptr),
                     ZEPTL_RET_FUNCTION_FAILED, "Binary code not avialable for this instruction");
    EXPECT_EQ(instr, 0u);
    EXPECT_EQ(size, 0u);
}

// One file per generation and data form, each decoding to the script's messages.
struct GenerationCase {
    const char* name;
    SampleSetup setup;
    SampleDataForm form;
    const char* script;
    std::vector<uint8_t> types;
};

std::vector<GenerationCase> generation_cases() {
    SampleSetup k1g;
    const SampleSetup k2g = k2g_setup();
    const SampleSetup mini = mini_setup();
    const SampleSetup k3g = k3g_setup();
    const char* k1g_script =
        "time 7\nDTU_SPB.DTW a=0x3FF b=0xF0000010 d=0xFF size=1\n"
        "DTU_SPB.DTW a=0x3FF b=0xF0000014 d=0x34 size=1\neot\n";
    const char* k12g_script =
        "time 7\nDTU_SPB.DTRA a=0x800 b=0xF0001000\n"
        "DTU_SPB.DTW a=0x801 b=0xF0001004 d=0xFFFFFFFF size=4\neot\n";
    const char* k3g_script =
        "time 9\nDTU_SPB.DTWD d=0x12345678 size=4\nDTU_SPB.DTWD d=0x9 size=4\neot\n";
    const uint8_t data = ZCTRL_MT_DATA, end = ZCTRL_MT_ENDOFTRACE;
    // clang-format off
    return {
        {"generation 1 TDR", k1g, SampleDataForm::tdr, k1g_script, {data, data, end}},
        {"generation 1 QBRX", k1g, SampleDataForm::qbrx, k1g_script, {data, data, end}},
        {"generation 2 TDR", k2g, SampleDataForm::tdr, k12g_script, {data, data, end}},
        {"generation 2 QBRX", k2g, SampleDataForm::qbrx, k12g_script, {data, data, end}},
        {"mini module TDR", mini, SampleDataForm::tdr, "DTU0_TCX.DTWD d=0xAABBCCDD size=4\neot\n", {data, end}},
        {"generation 3 QBRX", k3g, SampleDataForm::qbrx, k3g_script, {data, data, end}},
        {"generation 3 TDR, read as QBRX of stream 0", k3g, SampleDataForm::tdr, k3g_script, {data, data, end}},
    };
    // clang-format on
}

TEST(FileLoading, EachGenerationAndDataForm) {
    for (const GenerationCase& c : generation_cases()) {
        SCOPED_TRACE(c.name);
        ZeptSample s;
        s.form = c.form;
        s.script = c.script;
        const std::string path = scratch_file("generation.zept");
        write_sample(path, c.setup, s);
        EXPECT_ZEPT_OK(load(path));
        const auto m = messages();
        ASSERT_EQ(m.size(), c.types.size());
        for (size_t i = 0; i < m.size(); ++i) EXPECT_EQ(m[i].msg_type, c.types[i]) << i;
    }
}

TEST(FileLoading, QbrxSectionOf1500BytesIsOneBlock) {
    const SampleSetup k3g = k3g_setup();
    ZeptSample s;
    s.form = SampleDataForm::qbrx;
    s.script = "time 9\nDTU_SPB.DTWD d=0x12345678 size=4\nDTU_SPB.DTWD d=0x9 size=4\neot\n";
    const std::string path = scratch_file("qbrx.zept");
    write_sample(path, k3g, s);
    std::string text = read_file(path);
    const size_t data = text.find("START_OF_QBRX\n") + std::strlen("START_OF_QBRX\n");
    ASSERT_EQ(text.size() - data, 1024u);
    write_file(path, text.substr(0, data + 1024) + std::string(476, '\xEE'));
    EXPECT_ZEPT_OK(load(path));
    EXPECT_EQ(lib().get_num_msg(), 3);
}

TEST(FileLoading, EmptyOrUnreadableDataLoadsWithoutMessages) {
    const std::string header = header_of(SampleSetup{});
    const std::string path = scratch_file("empty.zept");
    write_file(path, header + "\nSTART_OF_TDR\n");
    EXPECT_ZEPT_OK(load(path));
    EXPECT_EQ(lib().get_num_msg(), 0);
    write_file(path, header + "\nSTART_OF_QBRX\n" + std::string(100, '\x55'));
    EXPECT_ZEPT_OK(load(path));
    EXPECT_EQ(lib().get_num_msg(), 0);
}

TEST(FileLoading, DataThatCannotBeParsedKeepsTheMessagesBeforeIt) {
    // A data section that starts 0F 00 is no dump form: it is read raw and is no TDR stream.
    const std::string header = header_of(SampleSetup{});
    const std::string path = scratch_file("fatal.zept");
    const auto good =
        encode(SampleSetup{}, "time 5\nDTU_SPB.DTW a=0x3FF b=0xF0000010 d=0xFF size=1\n");
    write_file(path, header + "\nSTART_OF_TDR\n" + std::string("\x0F\x00", 2));
    EXPECT_ZEPT_FAIL(
        load(path), ZEPTL_RET_ERROR_TRACE_FILE,
        "FATAL ERROR in ZEPT message decoding.\nZEPT trace data is corrupted. Decoding stopped at this "
        "point.\nPossible root causes:\nDevice software wrote to the trace memory\nClocking is not "
        "properly configured (e.g. after reset)");
    write_file(path, header + "\nSTART_OF_TDR\n" + bytes_text(good) + std::string("\x0F\x00", 2));
    EXPECT_EQ(load(path), ZEPTL_RET_ERROR_TRACE_FILE);
    const auto m = messages();
    ASSERT_GE(m.size(), 1u);
    EXPECT_EQ(m[0].msg_type, ZCTRL_MT_DATA);
    EXPECT_EQ(m[0].mt_data.addr, 0xF0000010u);
}

struct LoadFailure {
    const char* name;
    std::string sections;  // what follows the header (empty: the header is left out too)
    const char* text;
};

TEST(FileLoading, FailuresClearTheMessagesAndReportTheirText) {
    const std::string header = header_of(SampleSetup{});
    const std::string data = bytes_text(encode(SampleSetup{}, "time 5\neot\n"));
    const LoadFailure failures[] = {
        {"no device", "", "ZeptDeviceUsed parameter in in .zept file is missing or wrong"},
        {"symbol line without its name",
         "\nSTART_OF_SYMBOLS_IN_TRACE\nCS@80001000 1A\n\nSTART_OF_TDR\n" + data,
         "ERROR in section SYMBOLS_IN_TRACE)"},
        {"code line with 8 fields",
         "\nSTART_OF_CODE_IN_TRACE\nC@A0001000 00000008 00000007 00000006 00000005 00000004 00000003 00000002\n"
         "\nSTART_OF_TDR\n" +
             data,
         "ERROR in section CODE_IN_TRACE)"},
        {"file ends in the code section", "\nSTART_OF_CODE_IN_TRACE\n",
         "ERROR no trace data in file"},
        {"no data keyword", "\n", "ERROR no trace data in file"},
        {"symbols without data keyword", "\nSTART_OF_SYMBOLS_IN_TRACE\nCS@80001000 1A main\n",
         "ERROR no trace data in file"},
    };
    const std::string good = scratch_file("good.zept");
    write_sample(good, SampleSetup{}, code_sample(flow_script));
    for (const LoadFailure& f : failures) {
        SCOPED_TRACE(f.name);
        ASSERT_ZEPT_OK(load(good));
        ASSERT_EQ(lib().get_num_msg(), 5);
        const std::string path = scratch_file("bad.zept");
        write_file(path, f.sections.empty()
                             ? std::string("ZeptToolUsed=\"none\"\n\nSTART_OF_TDR\n") + data
                             : header + f.sections);
        EXPECT_ZEPT_FAIL(load(path), ZEPTL_RET_ERROR_TRACE_FILE, f.text);
        EXPECT_EQ(lib().get_num_msg(), 0);
    }
    // A file that cannot be opened keeps the messages.
    ASSERT_ZEPT_OK(load(good));
    EXPECT_ZEPT_FAIL(load(scratch_file("missing.zept")), ZEPTL_RET_ERROR_TRACE_FILE,
                     "Could not open .zept file");
    EXPECT_EQ(lib().get_num_msg(), 5);
}

TEST(FileLoading, SymbolLinesByTheirForm) {
    const std::string header = header_of(SampleSetup{});
    const std::string data =
        "\nSTART_OF_TDR\n" + bytes_text(encode(SampleSetup{}, "time 5\neot\n"));
    const std::string path = scratch_file("symbols.zept");

    write_file(path,
               header +
                   "\nSTART_OF_SYMBOLS_IN_TRACE\nCS@80001000   1A main\nxxCS@80002000 10 other\n"
                   "CS@80003000 8 two words\n\nDS@70000010    4 counter\n" +
                   data);
    EXPECT_ZEPT_OK(load(path));
    const Found main_symbol = code_symbol(0x80001010);
    EXPECT_EQ(main_symbol.name, "main");
    EXPECT_EQ(main_symbol.start, 0x80001000u);
    EXPECT_EQ(main_symbol.size, 0x1Au);
    EXPECT_EQ(code_symbol(0x80002004).result, 0u);   // passed over
    EXPECT_EQ(code_symbol(0x80003004).name, "two");  // read up to the space
    unsigned start = 0, last = 0;
    EXPECT_EQ(lib().get_data_symbol_addr(0, "counter", &start, &last), 1u);
    EXPECT_EQ(start, 0x70000010u);
    EXPECT_EQ(last, 3u);

    // The bad line ends the section: the symbols before it stay, nothing of it is added.
    write_file(
        path, header + "\nSTART_OF_SYMBOLS_IN_TRACE\nCS@80001000 1A main\nCS@80004000 1A\n" + data);
    EXPECT_EQ(load(path), ZEPTL_RET_ERROR_TRACE_FILE);
    EXPECT_EQ(code_symbol(0x80001010).name, "main");
    EXPECT_EQ(code_symbol(0x80004000).result, 0u);

    // A code section before a symbols section: the symbol lines are passed over.
    write_file(path, header + "\nSTART_OF_CODE_IN_TRACE\n" +
                         std::string(zept::zept_code_ruler_line) +
                         "\nSTART_OF_SYMBOLS_IN_TRACE\nCS@80005000 1A late\n" + data);
    EXPECT_ZEPT_OK(load(path));
    EXPECT_EQ(code_symbol(0x80005000).result, 0u);
}

// The register values of a trace file are those the trace was recorded with: a generation-1 file
// whose ZEPT_MUX leaves the field of bus block 1 (SRI2) at 0 decodes that block's data messages as
// SRI.CPU0's, as the device made them, and the value is not changed by claiming the block.
TEST(FileLoading, MultiplexerValuesOfTheFileStand) {
    const std::string header = header_of(SampleSetup{});
    const size_t mux = header.find("\nF90E8014 ");
    ASSERT_NE(mux, std::string::npos);
    const std::string data =
        "\nSTART_OF_TDR\n" +
        bytes_text(encode(SampleSetup{},
                          "time 5\nDTU0_SRI2.DTW a=0x3FF b=0x70000010 d=0x12345678 size=4\neot\n"));
    const std::string path = scratch_file("mux.zept");
    struct Case {
        const char* value;
        uint8_t opoint;  // of the SRI2 data message
    };
    const Case cases[] = {
        {"00210001", 208},  // field 0: SRI.CPU0
        {"00210201", 210},  // field 2: SRI.CPU2
        {"00218E01", 0},    // field 14: no source
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string text = header;
        text.replace(mux + 10, 8, c.value);
        write_file(path, text + data);
        EXPECT_ZEPT_OK(load(path));
        const std::vector<zeptdl_msg_st> msgs = messages();
        const zeptdl_msg_st* write = nullptr;
        for (const zeptdl_msg_st& m : msgs) {
            if (m.msg_type == ZCTRL_MT_DATA) write = &m;
        }
        ASSERT_NE(write, nullptr);
        EXPECT_EQ(unsigned{write->opoint}, unsigned{c.opoint});
        EXPECT_EQ(write->mt_data.addr, 0x70000010u);
    }
}

TEST(FileLoading, CodeLineWordsStandFromOffset28Down) {
    const std::string header = header_of(SampleSetup{});
    const std::string path = scratch_file("code.zept");
    write_file(
        path,
        header + "\nSTART_OF_CODE_IN_TRACE\n" + std::string(zept::zept_code_ruler_line) +
            "C@A0001000 00000008 00000007 00000006 00000005 00000004 00000003 00000002 00000001\n" +
            "\nSTART_OF_TDR\n" + bytes_text(encode(SampleSetup{}, "time 5\neot\n")));
    EXPECT_ZEPT_OK(load(path));
    // Bytes 01 00 00 00 02 00 00 00 ... 08 00 00 00 from 0xA0001000 on (the 0x8 alias reads them).
    for (unsigned i = 0; i < 8; ++i) {
        unsigned instr = 0, size = 0;
        EXPECT_ZEPT_OK(lib().get_instr(192, 0x80001000 + 4 * i, &instr, &size, nullptr));
        // Odd words are 4-byte instructions, even ones 2-byte instructions of their low half.
        EXPECT_EQ(instr, i + 1) << i;
        EXPECT_EQ(size, (i + 1) % 2 == 1 ? 4u : 2u) << i;
    }
}

TEST(FileLoading, FullCircularTdrBufferIsUnwrapped) {
    // A 16 KB circular recording, written as four 4 KB blocks: the newest block (with the end of
    // trace) first, then the three older ones. Unwrapped it reads as the stream in order.
    SampleSetup setup;
    setup.recbuf_mode = ZCTRL_RECBUF_CIRCULAR;
    setup.size_kb = 16;
    std::string older, newest;
    for (int i = 0; i < 1000; ++i)
        older += "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=" + std::to_string(i) + " size=4\n";
    auto head = encode(setup, older);
    ASSERT_LT(head.size(), 12288u);
    head.resize(12288, 0);
    auto tail = encode(setup, "DTU_SPB.DTW a=0x3FF b=0xF0000020 d=0x77 size=4\neot\n");
    tail.resize(4096, 0);
    std::vector<uint8_t> wrapped(tail);
    wrapped.insert(wrapped.end(), head.begin(), head.end());

    ZeptSample s;
    s.form = SampleDataForm::tdr;
    s.stream = wrapped;
    const std::string path = scratch_file("circular.zept");
    write_sample(path, setup, s);
    EXPECT_ZEPT_OK(load(path));
    const auto m = messages();
    ASSERT_EQ(m.size(), 1002u);
    EXPECT_EQ(m[0].mt_data.data, 0u);
    EXPECT_EQ(m[1000].mt_data.addr, 0xF0000020u);
    EXPECT_EQ(m[1001].msg_type, ZCTRL_MT_ENDOFTRACE);

    // One byte shorter is no full buffer: it is decoded as it stands, newest block first.
    s.stream.pop_back();
    write_sample(path, setup, s);
    load(path);
    const auto as_is = messages();
    ASSERT_GE(as_is.size(), 2u);
    EXPECT_EQ(as_is[0].mt_data.addr, 0xF0000020u);
    EXPECT_EQ(as_is[1].msg_type, ZCTRL_MT_ENDOFTRACE);
}

// The generation-3 devices of the catalogue whose first module (ZEPT4P, stream 0) records, each
// with a circular buffer in its trace buffers: the setup of a .zept file whose data section holds
// TDR bytes, which the loader reads as QBRX blocks of stream 0.
std::vector<SampleSetup> k3g_circular_setups() {
    std::vector<SampleSetup> setups;
    for (const uint32_t id : zept_test::catalogue_key_ids(false)) {
        const zept::DeviceDescriptor* d = zept::find_device_descriptor(id);
        if (zept::device_generation(id) != 3 || d == nullptr || d->num_cpu_blocks == 2) continue;
        SampleSetup setup = k3g_setup();
        setup.device_type = id;
        setup.recbuf_mode = ZCTRL_RECBUF_CIRCULAR;
        setup.size_kb = 48;
        setups.push_back(setup);
    }
    return setups;
}

// The size of the setup's circular buffer as its configuration reads it.
uint32_t circular_buffer_bytes(const SampleSetup& setup) {
    zctrl_recbuf_ctrl_st recbuf{};
    make_config(setup)->get_recbuf(&recbuf);
    EXPECT_EQ(recbuf.zctrl_recbuf, static_cast<uint32_t>(ZCTRL_RECBUF_CIRCULAR));
    return recbuf.size_kb * 1024;
}

// Program trace of CPU 0 (and of the SPB where the device has that point) in a circular buffer of
// 48 KB, set up in zept_configurator: its HOT record in `record`, the buffer's size as its getter
// reads it in `buffer_bytes`.
void configure_circular_buffer(uint32_t id, zeptl_zeptc_st& record, uint32_t& buffer_bytes) {
    ConfiguratorLib& c = configurator();
    ASSERT_NE(c.handle, nullptr) << dlerror();
    ASSERT_EQ(c.init(id), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(c.setup_opoint(ZCTRL_OPOINT_CPU0), ZEPTL_RET_SUCCESS);
    c.setup_opoint(ZCTRL_OPOINT_SPB);  // refused where the device has no SPB point
    zctrl_recbuf_ctrl_st recbuf{};
    ASSERT_EQ(c.get_recbuf(&recbuf), ZEPTL_RET_SUCCESS);
    recbuf.zctrl_recbuf = ZCTRL_RECBUF_CIRCULAR;
    recbuf.size_kb = 48;
    ASSERT_EQ(c.set_recbuf(&recbuf), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(c.get_recbuf(&recbuf), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(recbuf.zctrl_recbuf, static_cast<uint32_t>(ZCTRL_RECBUF_CIRCULAR));
    buffer_bytes = recbuf.size_kb * 1024;
    const zeptl_zeptc_st* hot = nullptr;
    ASSERT_EQ(c.get_zeptconfig(ZEPTL_CRSV_HOT, &hot, nullptr), ZEPTL_RET_SUCCESS);
    ASSERT_NE(hot, nullptr);
    record = *hot;
}

// Writes a .zept file of the record's configuration (trace clock 100 MHz) with a data section of
// the keyword's form holding `data`.
void write_trace_file(const std::string& path, const zeptl_zeptc_st& record, const char* keyword,
                      const std::vector<uint8_t>& data) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    zept::ZeptHeaderFields fields;
    fields.tool = "test";
    fields.clock_hz = 100e6f;
    EXPECT_TRUE(zept::write_zept_header(f, record, fields));
    char line[64];
    std::fwrite(line, 1, zept::format_section_keyword_line(line, sizeof line, keyword), f);
    if (!data.empty()) std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

// A TDR data section of a generation-3 device, set up in zept_configurator with a circular buffer
// and saved HOT, loads whole: as the same stream packed into QBRX blocks loads from a file and
// decodes from a caller's buffer, for sections shorter than the buffer (no end of trace) and of
// the buffer's full size (with the end of trace in its last block, or without one). The stream
// repeats a time stamp, time counts of 7 and 15 bits, program flow, SPB accesses of every form,
// watches, status words and a counter: messages of many lengths (codes 5, 9, 11 and 12 among
// them, and 10 with the generation-3 lengths), whose boundaries the loader must find as the
// decoder does; then idle bytes up to the section's size. Its addresses and values are full of F
// nibbles, so a walk that loses the boundaries soon takes one for a header it cannot decode.
TEST(FileLoading, Generation3TdrSectionLoadsWhole) {
    const std::string unit =
        "TSU_MCX.TSR b=0x3F3F3\ntime 9\nPTU_TCX.IPA b=0x8F3F3F30\nPTU_TCX.IPI b=0xF3\ntime 300\n"
        "DTU_SPB.DTW a=0x3F3F b=0xF3F3F3F0 d=0xFF size=1\nWTU_MCX.WPS b=3\n"
        "DTU_SPB.DTR a=0x3F3F b=0xF3F3F3F4 d=0x3F3F size=2\nDCU_TCX.DST b=0x3F\ntime 2000\n"
        "WTU_MCX.EVC a=1 b=0xF3\nPTU_TCX.IPI b=4\nDTU_SPB.DTWA a=0x3F3F b=0xF3F3F3F8\n"
        "DTU_SPB.DTW a=0x3F3F b=0xF3F3F3FC d=0xF3F3F3F3 size=4\nDCU_TCX.DST b=0x1F3F\n"
        "DTU_SPB.DTWD d=0x3F3F size=2\nDTU_SPB.DTRA a=0x3F3F b=0xF3F3F3F0\nWTU_MCX.WPM b=0xF3\n";
    const std::vector<SampleSetup> setups = k3g_circular_setups();
    ASSERT_GE(setups.size(), 2u);
    for (const SampleSetup& setup : setups) {
        const uint32_t id = setup.device_type;
        zeptl_zeptc_st record{};
        uint32_t buffer_bytes = 0;
        configure_circular_buffer(id, record, buffer_bytes);
        struct Row {
            uint32_t size;  // bytes of the section
            bool end_of_trace;
        };
        const Row rows[] = {{1024, false},  {4128, false},        {7712, false},
                            {20000, false}, {buffer_bytes, true}, {buffer_bytes, false}};
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << "device 0x" << id << std::dec << ", " << row.size
                         << " bytes" << (row.end_of_trace ? ", eot" : ""));
            ASSERT_GE(buffer_bytes, row.size);
            const std::string last =
                row.end_of_trace ? "WTU_MCX.WPS b=2\neot\n" : "WTU_MCX.WPS b=2\n";
            // As many units as fit.
            const auto encoded = [&](size_t units) {
                zept::test::TdrEncoder encoder(id, 0);
                std::string script;
                for (size_t n = 0; n < units; ++n) script += unit;
                std::string error;
                EXPECT_TRUE(encoder.add_script(script + last, &error)) << error;
                return encoder;
            };
            const size_t unit_bytes = encoded(1).bytes().size();
            size_t units = row.size / unit_bytes;
            while (encoded(units).bytes().size() > row.size) --units;
            ASSERT_GT(units, 0u);
            const zept::test::TdrEncoder encoder = encoded(units);
            std::set<uint32_t> codes;
            for (const zept::test::EncodedItem& item : encoder.items())
                if (item.produces_record) codes.insert(item.expected.header & 0xF);
            for (const uint32_t code : {5u, 9u, 11u, 12u}) EXPECT_EQ(codes.count(code), 1u) << code;
            std::vector<uint8_t> stream = encoder.bytes();
            stream.resize(row.size, 0);

            zept::test::QbrxBuilder qb;
            qb.add_stream_frames(0, stream.data(), stream.size(), zept::qbrx_state_start);
            const std::vector<uint8_t> blocks = qb.blocks(0);
            const std::string blocks_file = scratch_file("k3g_blocks.zept");
            write_trace_file(blocks_file, record, zept::zept_qbrx_keyword, blocks);
            ASSERT_EQ(load(blocks_file), ZEPTL_RET_SUCCESS) << error_text();
            const int count = lib().get_num_msg();
            const uint64_t packed = held_digest(true);
            const std::vector<zeptdl_msg_st> m = messages();
            ASSERT_GT(m.size(), units * 10);
            EXPECT_EQ(m.back().msg_type, row.end_of_trace ? ZCTRL_MT_ENDOFTRACE : ZCTRL_MT_WATCH);

            ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 100e6f));
            ASSERT_ZEPT_OK(lib().decode(blocks.data(), static_cast<unsigned>(blocks.size() / 1024),
                                        ZCTRL_TDF_QBRX, ZEPTDL_DM_SINGLE));
            EXPECT_EQ(lib().get_num_msg(), count);
            EXPECT_EQ(held_digest(true), packed);

            const std::string tdr_file = scratch_file("k3g_tdr.zept");
            write_trace_file(tdr_file, record, zept::zept_tdr_keyword, stream);
            ASSERT_EQ(load(tdr_file), ZEPTL_RET_SUCCESS) << error_text();
            EXPECT_EQ(lib().get_num_msg(), count);
            EXPECT_EQ(held_digest(true), packed);
        }
    }
}

// A generation-3 TDR data section of exactly the size of the configured circular buffer is a full
// circular buffer: unwrapped, as on the other generations (the newest 4 KB block, with the end of
// trace, first, then the older ones). One byte shorter it is decoded as it stands.
TEST(FileLoading, Generation3FullCircularTdrBufferIsUnwrapped) {
    for (const SampleSetup& setup : k3g_circular_setups()) {
        SCOPED_TRACE(testing::Message() << std::hex << "device 0x" << setup.device_type);
        const uint32_t bytes = circular_buffer_bytes(setup);
        const auto older = [](uint32_t count) {
            std::string script;
            for (uint32_t i = 0; i < count; ++i)
                script += "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=" + std::to_string(i) + " size=4\n";
            return script;
        };
        // The older blocks filled but for their last messages.
        const double per_message = static_cast<double>(encode(setup, older(100)).size()) / 100;
        uint32_t count = static_cast<uint32_t>((bytes - 4096) / per_message);
        std::vector<uint8_t> head;
        while ((head = encode(setup, older(count))).size() > bytes - 4096) count -= 8;
        head.resize(bytes - 4096, 0);
        std::vector<uint8_t> wrapped =
            encode(setup, "DTU_SPB.DTW a=0x3FF b=0xF0000020 d=0x77 size=4\neot\n");
        wrapped.resize(4096, 0);
        wrapped.insert(wrapped.end(), head.begin(), head.end());

        ZeptSample s;
        s.form = SampleDataForm::tdr;
        s.stream = wrapped;
        const std::string path = scratch_file("k3g_circular.zept");
        write_sample(path, setup, s);
        EXPECT_ZEPT_OK(load(path));
        const auto m = messages();
        ASSERT_GE(m.size(), 3u);
        EXPECT_EQ(m[0].mt_data.data, 0u);
        EXPECT_EQ(m[m.size() - 2].mt_data.addr, 0xF0000020u);
        EXPECT_EQ(m.back().msg_type, ZCTRL_MT_ENDOFTRACE);

        s.stream.pop_back();
        write_sample(path, setup, s);
        load(path);
        const auto as_is = messages();
        ASSERT_GE(as_is.size(), 2u);
        EXPECT_EQ(as_is[0].mt_data.addr, 0xF0000020u);
        EXPECT_EQ(as_is[1].msg_type, ZCTRL_MT_ENDOFTRACE);
    }
}

}  // namespace
}  // namespace zept_dl_test
