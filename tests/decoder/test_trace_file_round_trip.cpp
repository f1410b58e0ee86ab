// A loaded trace written back as a .zept file with its symbols and code loads to exactly what the
// context showed: the same message records, texts of every option and listing line, load result,
// error counters and trace markers. One table over the data forms of every generation, raw bytes
// and hexadecimal rows, code from the file's code section, from an ELF file and from the device
// callbacks, long symbol names, odd clocks and data cut inside a message. The caller never renders
// a text or switches collection on before writing.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "caller_state.h"
#include "config_model/config_object/zept_file_lines.h"
#include "decoder/decoder_context.h"
#include "decoder/texts/message_text.h"
#include "decoder_library.h"
#include "library_samples.h"
#include "program_image/program_image.h"
#include "sample_program_elf.h"
#include "tests/program_image/elf_fixture.h"

namespace zept_dl_test {
namespace {

using zept::g_decoder_context;
using zept::g_program_image;
using zept::test::SampleDataForm;
using zept::test::SampleInstruction;
using zept::test::SampleSymbol;
using zept::test::ZeptSample;

// Where the traced program's code and symbols come from.
enum class CodeFrom : uint8_t {
    file,    // the sample's symbols and code sections
    elf,     // an ELF file loaded after the trace file (the sample has neither section)
    device,  // the device callbacks (the sample has neither section; no symbols at all)
};

// Program flow of CPU 0 over "loop" (a NOP, an ADD, a NOP, a call 0x40 ahead to "callee"), and a
// data write to "counter"; "unused" and "unread" are never touched.
const std::vector<SampleSymbol> sample_code_symbols = {{0x80000100, 0x40, "loop"},
                                                       {0x80000140, 0x20, "callee"},
                                                       {0x80000180, 0x20, "task_entry"},
                                                       {0x80000400, 0x10, "unused"}};
const std::vector<SampleSymbol> sample_data_symbols = {{0xF0000010, 4, "counter"},
                                                       {0xF0000100, 4, "unread"}};
// Under their image address: the cached segment 8 is kept as segment 0xA.
const std::vector<SampleInstruction> sample_code = {
    {0xA0000100, 0x0000, 2}, {0xA0000102, 0x0000000B, 4},
    {0xA0000106, 0x0000, 2}, {0xA0000108, 0x005C | (0x20u << 8), 2},
    {0xA0000140, 0x0000, 2}, {0xA0000400, 0x0000, 2}};

const char* const flow_script =
    "time 5\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=10\n"
    "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12 size=1\neot\n";

// In call-flow trace: the call at 0x80000108 to "callee" (its target shown only by the listing of
// the message), and a task state whose instruction address lies in "task_entry" (shown only by
// the comment of the write).
const char* const call_flow_script =
    "time 5\nPTU_TCX.IPA b=0x8000010A\nPTU_TCX.IPC b=0x8000010A d=0x80000148\n"
    "DTU0_SRI1.DTW a=0x3 b=0x8FE71000 d=0x8000018480000003 size=8\neot\n";

// The code of sample_code as 32-byte lines by their image address.
std::map<uint32_t, std::array<uint8_t, 32>> code_lines() {
    return zept::test::sample_code_lines(sample_code);
}

// The ELF file of the program: the code lines at their cached addresses, every symbol of the
// sample. Built once; empty when binutils failed.
const std::string& program_elf() {
    static zept::test::TempDir dir;
    static const std::string path =
        zept::test::sample_program_elf(dir, code_lines(), sample_code_symbols, sample_data_symbols);
    return path;
}

// A device whose memory holds the code lines (by image address) and zeros elsewhere.
struct CodeDevice {
    static uint32_t& device_id() {
        static uint32_t id = 0;
        return id;
    }
    static uint32_t get_device_id() { return device_id(); }
    static int code_from_device() { return 1; }
    static int code_changed() { return 0; }
    static uint32_t read_memory(uint32_t address, uint8_t* buffer, uint32_t length,
                                uint32_t* bytes_read) {
        static const std::map<uint32_t, std::array<uint8_t, 32>> lines = code_lines();
        for (uint32_t i = 0; i < length; ++i) {
            const uint32_t a = address + i;
            const auto it = lines.find(a & ~31u);
            buffer[i] = it != lines.end() ? it->second[a & 31u] : 0;
        }
        *bytes_read = length;
        return 0;
    }
    static const zeptdl_device_callback_st* callbacks() {
        static const zeptdl_device_callback_st record{nullptr, &get_device_id, &code_from_device,
                                                      &code_changed, &read_memory};
        return &record;
    }
};

struct RoundTripCase {
    const char* name;
    SampleSetup setup;
    SampleDataForm form;
    std::string script;                // the encoder script, or empty for `stream`
    std::vector<uint8_t> stream = {};  // the trace stream as it stands
    CodeFrom code = CodeFrom::file;
    float clock_hz = 100000000.0f;
    // Lines of the sample file replaced as another tool may write them: the line that begins
    // with the first text (or a new line behind the first line) becomes the second text.
    std::vector<std::pair<std::string, std::string>> file_lines = {};
    std::vector<SampleSymbol> code_symbols = sample_code_symbols;
    std::vector<SampleSymbol> data_symbols = sample_data_symbols;
    bool call_flow = false;  // CPU 0's block traces the call flow (generations 1 and 2)
};

// Everything a caller sees of the loaded trace.
struct Snapshot {
    int result = 0;
    std::string text;
    std::vector<std::string> messages;  // each record's bytes
    std::vector<std::string> texts;     // each message's texts under every option, line by line
    std::string counters;
    std::string markers;

    bool operator==(const Snapshot&) const = default;
};

void tdr_columns(void*, uint32_t index, zept::RawHeaderColumns& out) {
    g_decoder_context.format_tdr_columns(index, out);
}

Snapshot snapshot(int result, const char* text) {
    static zept::MessageTextRenderer renderer;
    Snapshot s;
    s.result = result;
    s.text = text != nullptr ? text : "";
    const zept::MessageTextSources src{&g_decoder_context.list(), g_decoder_context.config(),
                                       nullptr, tdr_columns, nullptr};
    for (uint32_t i = 0; i < g_decoder_context.output_count(); ++i) {
        zeptdl_msg_st m;
        std::memset(&m, 0, sizeof m);
        g_decoder_context.list().get_msg(i, m);
        s.messages.push_back(record_bytes(&m, sizeof m));
        zeptdl_msg_str_st t;
        const uint32_t lines = renderer.render(src, &m, ZEPTDL_MSO_BSCMAT, 0, &t);
        s.texts.push_back(joined_texts(t, lines));
        s.texts.push_back(joined_texts(t, renderer.render(src, &m, ZEPTDL_MSO_BS, 0, &t)));
        for (uint32_t line = 0; line < lines; ++line)
            s.texts.push_back(
                joined_texts(t, renderer.render(src, &m, ZEPTDL_MSO_BSCAT, line, &t)));
    }
    zept::PostProcessor& post = g_decoder_context.list().post_processor();
    s.counters = record_bytes(post.get_error_counter(), sizeof(zeptdl_error_counter_st));
    s.markers = record_bytes(post.trace_markers(), sizeof(zeptdl_trace_marker_st));
    return s;
}

Snapshot load(const std::string& path) {
    const char* text = nullptr;
    const int result = g_decoder_context.load_zept_file_by_name(path.c_str(), &text);
    return snapshot(result, text);
}

// Loads the case's sample and brings in its code; the snapshot of what the caller then sees.
Snapshot load_case(const RoundTripCase& c, const std::string& path) {
    ZeptSample s;
    s.clock_hz = c.clock_hz;
    s.form = c.form;
    s.script = c.script;
    s.stream = c.stream;
    if (c.code == CodeFrom::file) {
        s.symbols_section = true;
        s.code_symbols = c.code_symbols;
        s.data_symbols = c.data_symbols;
        s.code_section = true;
        s.code = sample_code;
    }
    const std::unique_ptr<zept::CZeptConfigRegs> made_regs = make_config(c.setup);
    zept::CZeptConfigRegs& regs = *made_regs;
    if (c.call_flow) {
        zeptcl_ptu_ctrl_st ptu{};
        regs.get_cpu_block_ptu_ctrl(0, &ptu);
        ptu.pobptm = ZCTRL_POBPTM_FUNC;
        regs.set_cpu_block_ptu_ctrl(0, &ptu);
    }
    std::string error;
    EXPECT_TRUE(zept::test::write_zept_sample_file(path, regs, s, &error)) << error;
    if (!c.file_lines.empty()) {
        std::string text = read_file(path);
        for (const auto& [key, line] : c.file_lines) {
            const size_t at = text.find("\n" + key);
            if (at != std::string::npos)
                text.replace(at + 1, text.find('\n', at + 1) - at - 1, line);
            else
                text.insert(text.find('\n') + 1, line + "\n");
        }
        write_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    }
    Snapshot loaded = load(path);
    if (c.code == CodeFrom::elf) {
        const char* text = nullptr;
        EXPECT_EQ(g_program_image.load_elf_file(program_elf().c_str(), true, &text), 0)
            << (text ? text : "");
        g_decoder_context.redo_post_processing(&text);
        loaded = snapshot(loaded.result, loaded.text.c_str());
    } else if (c.code == CodeFrom::device) {
        CodeDevice::device_id() = c.setup.device_type;
        g_program_image.set_code_source(ZCTRL_RCFD_DEVICE, false);
        g_program_image.set_device(0, CodeDevice::callbacks());
        EXPECT_TRUE(g_program_image.callbacks_active());
        g_decoder_context.redo_post_processing(nullptr);
        loaded = snapshot(loaded.result, loaded.text.c_str());
    }
    return loaded;
}

// A QV1FxED stream that ends inside a message: a time stamp, two idles, a source switch, then 14
// of the 25 nibbles of a 4-byte SPB write.
const std::vector<uint8_t> cut_write = {0x17, 0x00, 0x00, 0x01, 0x00, 0x00, 0xF0, 0x14, 0x04,
                                        0x05, 0xF0, 0x58, 0x85, 0x88, 0x67, 0x45, 0x23, 0x01};

std::pair<std::string, std::string> clock(const std::string& mhz) {
    return {"ZeptFrequencyMHz=", "ZeptFrequencyMHz=" + mhz};
}

std::vector<RoundTripCase> round_trip_cases() {
    const SampleSetup k1g;
    const SampleSetup k2g = k2g_setup();
    const SampleSetup mini = mini_setup();
    const SampleSetup k3g = k3g_setup();
    // Headers that name only the trace module's family id: TDR data, as the loader reads them.
    SampleSetup k1g_family;
    k1g_family.device_type = zept::zept_device_k1g_full;
    SampleSetup k2g_family = k2g;
    k2g_family.device_type = zept::zept_device_k2g_full;
    // Data trace over more than one QBRX block.
    std::string long_script = "time 5\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=10\n";
    for (int i = 0; i < 200; ++i)
        long_script +=
            "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x" + std::to_string(10 + i % 80) + " size=1\n";
    long_script += "eot\n";
    const std::string k3g_script =
        "time 9\nPTU_TCW.IPA b=0x80000100\nPTU_TCY.IPI b=0x2\n"
        "DTU_SPB.DTWD d=0x12345678 size=4\neot\n";
    // The flow of flow_script from the block that observes CPU 0 (TCZ on the full generation-2
    // module).
    const std::string k2g_flow =
        "time 5\nPTU_TCZ.IPA b=0x80000100\nPTU_TCZ.IPI b=10\n"
        "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12 size=1\neot\n";
    const std::string k3g_flow = "time 5\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=10\neot\n";
    // Times of a minute and more, where a clock that is read back a little off shows.
    const std::string late_flow = std::string("TSU_MCX.TSR b=0x7FFFFFFF\n") + flow_script;
    const std::string late_k3g_flow = "time 100000000\n" + k3g_flow;
    const std::string mini_script = "DTU0_TCX.DTWD d=0xAABBCCDD size=4\neot\n";
    // The flow cut inside its last message: the end-of-trace and three bytes of the data write go.
    std::vector<uint8_t> cut_flow = encode(k1g, flow_script);
    cut_flow.resize(cut_flow.size() - 5);
    // Names as long as the symbol tables keep them.
    const std::string longest(255, 'l');
    const std::vector<SampleSymbol> long_code = {{0x80000100, 0x40, longest},
                                                 {0x80000140, 0x20, "c" + std::string(254, 'x')}};
    const std::vector<SampleSymbol> long_data = {{0xF0000010, 4, "d" + std::string(254, 'y')}};

    const SampleDataForm tdr = SampleDataForm::tdr;
    const SampleDataForm qbrx = SampleDataForm::qbrx;
    // clang-format off
    std::vector<RoundTripCase> cases = {
        {"generation 1 TDR", k1g, tdr, flow_script, {}},
        {"generation-1 family id, TDR", k1g_family, tdr, flow_script, {}},
        {"generation-2 family id, TDR", k2g_family, tdr, flow_script, {}},
        {"generation 1 QBRX", k1g, qbrx, flow_script, {}},
        {"generation 1 QBRX of several blocks", k1g, qbrx, long_script, {}},
        {"generation 1 TDR of several KB", k1g, tdr, long_script, {}},
        {"generation 2 TDR", k2g, tdr, k2g_flow, {}},
        {"generation 2 QBRX", k2g, qbrx, k2g_flow, {}},
        {"generation 2 without a block for the flow", k2g, tdr, flow_script, {}},
        {"mini module TDR", mini, tdr, mini_script, {}},
        {"generation 3 QBRX", k3g, qbrx, k3g_script, {}},
        {"generation 3 TDR, read as QBRX", k3g, tdr, k3g_script, {}},
        {"generation 3 QBRX of program flow", k3g, qbrx, k3g_flow, {}},
        {"code from an ELF file, generation 1", k1g, tdr, flow_script, {}, CodeFrom::elf},
        {"code from an ELF file, generation 2 QBRX", k2g, qbrx, k2g_flow, {}, CodeFrom::elf},
        {"code from an ELF file, generation 3", k3g, qbrx, k3g_flow, {}, CodeFrom::elf},
        {"code from the device, generation 1", k1g, tdr, flow_script, {}, CodeFrom::device},
        {"code from the device, generation 2 TDR", k2g, tdr, k2g_flow, {}, CodeFrom::device},
        {"code from the device, generation 3", k3g, qbrx, k3g_flow, {}, CodeFrom::device},
        {"clock of 33.33 MHz", k1g, tdr, late_flow, {}, CodeFrom::file, 0.0f, {clock("33.33")}},
        {"clock of 100 kHz", k1g, tdr, late_flow, {}, CodeFrom::file, 0.0f, {clock("0.1")}},
        {"clock of 100001 Hz", k1g, tdr, late_flow, {}, CodeFrom::file, 0.0f, {clock("0.100001")}},
        {"clock of 133.3333 MHz", k3g, qbrx, late_k3g_flow, {}, CodeFrom::file, 0.0f, {clock("133.3333")}},
        {"no clock", k1g, tdr, late_flow, {}, CodeFrom::file, 0.0f},
        // Bus block 1 left at field 0 (SRI.CPU0): its data messages keep their observation point.
        {"generation 1, SRI2 field 0", k1g, tdr, "time 5\nDTU0_SRI2.DTW a=0x3 b=0x70000010 d=0x12345678 size=4\neot\n",
         {}, CodeFrom::file, 100000000.0f, {{"F90E8014 ", "F90E8014 00210001 ZEPT_MUX"}}},
        {"a write cut inside its payload", k1g, tdr, "", cut_write},
        {"a flow cut inside its last message", k1g, tdr, "", cut_flow},
    };
    // clang-format on
    for (CodeFrom code : {CodeFrom::file, CodeFrom::elf, CodeFrom::device}) {
        RoundTripCase call_flow{"call flow and a task state", k1g, tdr, call_flow_script, {}, code};
        call_flow.call_flow = true;
        cases.push_back(call_flow);
    }
    RoundTripCase long_names{"names of 255 characters", k1g, tdr, flow_script, {}};
    long_names.code_symbols = long_code;
    long_names.data_symbols = long_data;
    cases.push_back(long_names);
    return cases;
}

TEST(RoundTrip, WrittenFilesLoadToWhatTheContextShowed) {
    ASSERT_FALSE(program_elf().empty()) << "the ELF file could not be built";
    for (const RoundTripCase& c : round_trip_cases()) {
        for (bool hex : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (hex ? ", hex rows" : ", raw bytes"));
            const std::string original = scratch_file("original.zept");
            const Snapshot before = load_case(c, original);
            ASSERT_FALSE(before.messages.empty());

            const std::string copy = scratch_file("copy.zept");
            const char* text = "unchanged";
            ASSERT_EQ(g_decoder_context.write_zept_file(copy.c_str(), true, hex, &text), 0);
            EXPECT_EQ(text, nullptr);
            // Writing changes nothing the caller sees, and leaves no collection running.
            EXPECT_TRUE(snapshot(before.result, before.text.c_str()) == before);
            EXPECT_FALSE(g_program_image.accessed_code().has_block());
            EXPECT_FALSE(g_program_image.captured_code().started());

            const std::string written = read_file(copy);
            // Symbols that no message touched stay out.
            EXPECT_EQ(written.find("unused"), std::string::npos);
            EXPECT_EQ(written.find("unread"), std::string::npos);

            const Snapshot after = load(copy);
            EXPECT_EQ(after.result, before.result);
            EXPECT_EQ(after.text, before.text);
            EXPECT_EQ(after.messages, before.messages);
            EXPECT_EQ(after.texts.size(), before.texts.size());
            for (size_t i = 0; i < after.texts.size() && i < before.texts.size(); ++i)
                EXPECT_EQ(after.texts[i], before.texts[i]) << i;
            EXPECT_TRUE(after.counters == before.counters);
            EXPECT_TRUE(after.markers == before.markers);
            g_program_image.unload_all();
        }
    }
}

// The code line at an image address as the code section writes it.
std::string code_line_text(uint32_t address) {
    uint8_t bytes[zept::zept_code_line_bytes] = {};
    const auto lines = code_lines();
    if (const auto it = lines.find(address); it != lines.end())
        std::memcpy(bytes, it->second.data(), sizeof bytes);
    char text[zept::zept_code_line_capacity];
    zept::format_code_line(text, sizeof text, address, bytes);
    return text;
}

// What each source of code brings into the written file: the code lines the messages read (under
// their image address), the symbols their texts show (also those that only a text looks up: the
// target of a call listing, the instruction address of a task state), names whole.
TEST(RoundTrip, WrittenFilesCarryTheCodeAndSymbolsTheMessagesUse) {
    ASSERT_FALSE(program_elf().empty()) << "the ELF file could not be built";
    const SampleSetup k1g;
    const SampleDataForm tdr = SampleDataForm::tdr;
    const std::string longest(255, 'l');
    RoundTripCase long_names{"names of 255 characters", k1g, tdr, flow_script, {}};
    long_names.code_symbols = {{0x80000100, 0x40, longest}};
    long_names.data_symbols = {{0xF0000010, 4, "d" + std::string(254, 'd')}};
    struct Case {
        RoundTripCase c;
        std::vector<std::string> lines;  // lines the file must hold
    };
    std::vector<Case> cases = {
        {{"flow, code from the file", k1g, tdr, flow_script, {}},
         {"CS@80000100   40 loop\n", "DS@F0000010    4 counter\n", code_line_text(0xA0000100)}},
        {{"flow, code from an ELF file", k1g, tdr, flow_script, {}, CodeFrom::elf},
         {"CS@80000100   40 loop\n", "DS@F0000010    4 counter\n", code_line_text(0xA0000100)}},
        {{"flow, code from the device", k1g, tdr, flow_script, {}, CodeFrom::device},
         {code_line_text(0xA0000100)}},
        {long_names,
         {"CS@80000100   40 " + longest + "\n",
          "DS@F0000010    4 d" + std::string(254, 'd') + "\n"}},
    };
    const std::vector<std::string> call_flow_lines = {
        "CS@80000100   40 loop\n", "CS@80000140   20 callee\n", "CS@80000180   20 task_entry\n",
        code_line_text(0xA0000100), code_line_text(0xA0000140)};
    for (CodeFrom code : {CodeFrom::file, CodeFrom::elf, CodeFrom::device}) {
        Case k{{"call flow and a task state", k1g, tdr, call_flow_script, {}, code},
               call_flow_lines};
        k.c.call_flow = true;
        if (code == CodeFrom::device)
            k.lines = {code_line_text(0xA0000100), code_line_text(0xA0000140)};
        cases.push_back(k);
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.c.name) + (k.c.code == CodeFrom::elf      ? ", ELF"
                                              : k.c.code == CodeFrom::device ? ", device"
                                                                             : ", file"));
        load_case(k.c, scratch_file("carried.zept"));
        const std::string copy = scratch_file("carried_copy.zept");
        ASSERT_EQ(g_decoder_context.write_zept_file(copy.c_str(), true, false, nullptr), 0);
        const std::string written = read_file(copy);
        for (const std::string& line : k.lines)
            EXPECT_NE(written.find("\n" + line), std::string::npos)
                << line << written.substr(0, written.find("START_OF_TDR"));
        g_program_image.unload_all();
    }
}

}  // namespace
}  // namespace zept_dl_test
