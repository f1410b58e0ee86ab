// A loaded trace written back as a .zept file after the caller changed what it was decoded with:
// the ELF files unloaded, device callbacks set, another configuration applied. Writing changes
// nothing the caller sees, and the written file loads to the decoding of the time of the write
// (counters, markers, records and texts) under the program and the configuration the data was
// decoded with. The exports are compiled into the test program, beside the writer, which no
// export reaches.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "caller_state.h"
#include "config_model/config_object/zeptc_format.h"
#include "decoder/decoder_context.h"
#include "decoder_library.h"
#include "library_samples.h"
#include "sample_program_elf.h"
#include "tests/program_image/elf_fixture.h"
#include "zept_decoder.h"

namespace zept_dl_test {
namespace {

using zept::test::SampleInstruction;
using zept::test::SampleSymbol;
using zept::test::ZeptSample;

// Program flow of CPU 0 over "loop" (a NOP, an ADD, a NOP, a call 0x40 ahead to "callee") and a
// data write to "counter".
const std::vector<SampleSymbol> code_symbols = {{0x80000100, 0x40, "loop"},
                                                {0x80000140, 0x20, "callee"}};
const std::vector<SampleSymbol> data_symbols = {{0xF0000010, 4, "counter"}};
// Under their image address: the cached segment 8 is kept as segment 0xA.
const std::vector<SampleInstruction> code = {{0xA0000100, 0x0000, 2},
                                             {0xA0000102, 0x0000000B, 4},
                                             {0xA0000106, 0x0000, 2},
                                             {0xA0000108, 0x005C | (0x20u << 8), 2},
                                             {0xA0000140, 0x0000, 2}};
const char* const flow_script =
    "time 5\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=10\n"
    "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12 size=1\neot\n";

std::map<uint32_t, std::array<uint8_t, 32>> code_lines() {
    return zept::test::sample_code_lines(code);
}

// The ELF file of the program: the code at its cached addresses and every symbol. Empty when
// binutils failed.
const std::string& program_elf() {
    static zept::test::TempDir dir;
    static const std::string path =
        zept::test::sample_program_elf(dir, code_lines(), code_symbols, data_symbols);
    return path;
}

// A device of the QV1FxED whose memory holds the program's code lines (by image address).
uint32_t device_id() { return qv1fx_id; }
int code_from_device() { return 1; }
int code_changed() { return 0; }
uint32_t read_memory(uint32_t address, uint8_t* buffer, uint32_t length, uint32_t* bytes_read) {
    static const std::map<uint32_t, std::array<uint8_t, 32>> lines = code_lines();
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t a = address + i;
        const auto it = lines.find(a & ~31u);
        buffer[i] = it != lines.end() ? it->second[a & 31u] : 0;
    }
    *bytes_read = length;
    return 0;
}
const zeptdl_device_callback_st device = {nullptr, &device_id, &code_from_device, &code_changed,
                                          &read_memory};

// The fields of a text of caller_state (index, line count, then the text fields).
std::vector<std::string> fields_of(const std::string& text) {
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == '|')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

std::string joined_fields(const std::vector<std::string>& fields) {
    std::string text;
    for (size_t i = 0; i < fields.size(); ++i) text += (i > 0 ? "|" : "") + fields[i];
    return text;
}

// Where the symbol and its offset stand among the fields of a text.
constexpr size_t symbol_field = 11;
constexpr size_t symbol_offset_field = 12;

// The texts `loaded` of a message with the symbol and offset of the same texts `shown`.
std::vector<std::string> with_symbols(const std::vector<std::string>& loaded,
                                      const std::vector<std::string>& shown) {
    std::vector<std::string> texts = loaded;
    for (size_t k = 0; k < texts.size() && k < shown.size(); ++k) {
        std::vector<std::string> fields = fields_of(texts[k]);
        const std::vector<std::string> other = fields_of(shown[k]);
        for (size_t f : {symbol_field, symbol_offset_field}) {
            if (f < fields.size() && f < other.size()) fields[f] = other[f];
        }
        texts[k] = joined_fields(fields);
    }
    return texts;
}

struct EventCase {
    const char* name;
    bool sections;        // the trace file carries its symbols and code, else an ELF file does
    std::string event;    // what happens between the load and the write
    bool config_changes;  // the event applies another configuration
};

TEST(WriterAfterEvents, WritingChangesNothingAndTheFileLoadsToTheStateOfTheWrite) {
    ASSERT_FALSE(program_elf().empty()) << "the ELF file could not be built";
    ZeptSample with_sections;
    with_sections.script = flow_script;
    with_sections.symbols_section = true;
    with_sections.code_symbols = code_symbols;
    with_sections.data_symbols = data_symbols;
    with_sections.code_section = true;
    with_sections.code = code;
    ZeptSample bare;
    bare.script = flow_script;
    const std::string sections_path = scratch_file("events_sections.zept");
    const std::string bare_path = scratch_file("events_bare.zept");
    write_sample(sections_path, SampleSetup{}, with_sections);
    write_sample(bare_path, SampleSetup{}, bare);
    // Another device's configuration: generation 2, TDR data of its own.
    const std::string zeptc_path = scratch_file("events_k2g.zeptc");
    {
        const std::unique_ptr<zept::CZeptConfigRegs> made_regs = make_config(k2g_setup());
        zept::CZeptConfigRegs& regs = *made_regs;
        std::FILE* f = std::fopen(zeptc_path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        zept::write_zeptc(f, regs, "test", ZEPTL_CRSV_HOT);
        std::fclose(f);
    }
    const zeptl_zeptc_st k3g_record = config_record(k3g_setup());

    const std::map<std::string, std::function<void()>> events = {
        {"unload", [] { zeptdl_elf_file_unload_all(); }},
        {"callbacks", [] { zeptdl_set_device_callback(ZCTRL_RCFD_DEVICE, &device); }},
        {"zeptc file",
         [&] {
             EXPECT_EQ(zeptdl_set_zeptconfig_with_file(zeptc_path.c_str()), ZEPTL_RET_SUCCESS);
         }},
        {"record", [&] { EXPECT_EQ(zeptdl_set_zeptconfig(&k3g_record, 0), ZEPTL_RET_SUCCESS); }},
    };
    const std::vector<EventCase> cases = {
        {"ELF files unloaded", false, "unload", false},
        {"device callbacks set after the load", true, "callbacks", false},
        {"device callbacks set after an ELF load", false, "callbacks", false},
        {"a new configuration from a .zeptc file", true, "zeptc file", true},
        {"a new configuration record of generation 3", false, "record", true},
    };
    for (const EventCase& c : cases) {
        for (bool hex : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (hex ? ", hex rows" : ", raw bytes"));
            ASSERT_EQ(zeptdl_zept_file_load(c.sections ? sections_path.c_str() : bare_path.c_str()),
                      ZEPTL_RET_SUCCESS)
                << zeptdl_get_error();
            if (!c.sections) {
                ASSERT_EQ(zeptdl_elf_file_load(program_elf().c_str(), 0), ZEPTL_RET_SUCCESS)
                    << zeptdl_get_error();
            }
            const CallerState loaded = caller_state();
            ASSERT_FALSE(loaded.messages.empty());
            events.at(c.event)();
            const CallerState before = caller_state();

            const std::string copy = scratch_file("events_copy.zept");
            const char* text = "unchanged";
            ASSERT_EQ(zept::g_decoder_context.write_zept_file(copy.c_str(), true, hex, &text), 0);
            EXPECT_EQ(text, nullptr);
            // The caller's view is that of before the write.
            const CallerState after_write = caller_state();
            EXPECT_TRUE(after_write.counters == before.counters);
            EXPECT_TRUE(after_write.markers == before.markers);
            EXPECT_EQ(after_write.messages, before.messages);
            EXPECT_EQ(after_write.texts, before.texts);

            // The file loads to the decoding the caller had: its counters and markers, and the
            // records and texts of the program flow as the program and configuration it was
            // decoded with give them (after the event, the caller's texts look up code and
            // symbols that the event took away). A data access shows the data symbol that its
            // text showed when the file was written.
            zeptdl_elf_file_unload_all();
            ASSERT_EQ(zeptdl_zept_file_load(copy.c_str()), ZEPTL_RET_SUCCESS) << zeptdl_get_error();
            const CallerState reloaded = caller_state();
            EXPECT_TRUE(reloaded.counters == before.counters);
            EXPECT_TRUE(reloaded.markers == before.markers);
            EXPECT_TRUE(reloaded.counters == loaded.counters);
            EXPECT_TRUE(reloaded.markers == loaded.markers);
            EXPECT_EQ(reloaded.messages, loaded.messages);
            ASSERT_EQ(reloaded.texts.size(), loaded.texts.size());
            ASSERT_EQ(before.texts.size(), loaded.texts.size());
            for (size_t i = 0; i < reloaded.texts.size(); ++i) {
                std::vector<std::string> expected = loaded.texts[i];
                if (loaded.types[i] == ZCTRL_MT_DATA)
                    expected = with_symbols(loaded.texts[i], before.texts[i]);
                EXPECT_EQ(reloaded.texts[i], expected) << i;
            }
            zeptdl_set_device_callback(ZCTRL_RCFD_DEVICE, nullptr);
            zeptdl_elf_file_unload_all();
        }
    }
}

// The symbol column of the data message at `address` under ZEPTDL_MSO_BS; "<none>" without one.
std::string data_symbol_of(uint32_t address) {
    const int count = zeptdl_get_num_msg();
    for (int i = 0; i < count; ++i) {
        zeptdl_msg_st m;
        std::memset(&m, 0, sizeof m);
        zeptdl_get_msg(i, &m);
        if (m.msg_type != ZCTRL_MT_DATA || m.mt_data.addr != address) continue;
        zeptdl_msg_str_st t;
        std::memset(&t, 0, sizeof t);
        zeptdl_get_msg_str(&m, ZEPTDL_MSO_BS, 0, &t);
        return t.symbol != nullptr ? t.symbol : "<null>";
    }
    return "<none>";
}

// A data symbol that the memory map of the device the trace was decoded on holds in one piece
// (0xF00003F0 to 0xF000040F, a gap on the QV1Fx) and that of a device configured afterwards splits
// (".STM3" and ".STM4" on the QV3Fx): the texts go on showing it, and the file written then
// carries it, so that the reloaded file shows it too.
TEST(WriterAfterEvents, DataSymbolOfTheDeviceDecodedOnIsWrittenAfterAnotherConfiguration) {
    static zept::test::TempDir dir;
    const std::string elf = zept::test::sample_program_elf(dir, code_lines(), code_symbols,
                                                           {{0xF00003F0, 0x20, "timer_block"}});
    ASSERT_FALSE(elf.empty()) << "the ELF file could not be built";
    ZeptSample bare;
    bare.script = "time 5\nDTU_SPB.DTW a=0x3FF b=0xF0000400 d=0x12 size=1\neot\n";
    const std::string path = scratch_file("split_symbol.zept");
    write_sample(path, SampleSetup{}, bare);
    ASSERT_EQ(zeptdl_zept_file_load(path.c_str()), ZEPTL_RET_SUCCESS) << zeptdl_get_error();
    ASSERT_EQ(zeptdl_elf_file_load(elf.c_str(), 0), ZEPTL_RET_SUCCESS) << zeptdl_get_error();
    EXPECT_EQ(data_symbol_of(0xF0000400), "timer_block");
    const zeptl_zeptc_st k3g_record = config_record(k3g_setup());
    ASSERT_EQ(zeptdl_set_zeptconfig(&k3g_record, 0), ZEPTL_RET_SUCCESS);
    EXPECT_EQ(data_symbol_of(0xF0000400), "timer_block");

    const std::string copy = scratch_file("split_symbol_copy.zept");
    const char* text = "unchanged";
    ASSERT_EQ(zept::g_decoder_context.write_zept_file(copy.c_str(), true, false, &text), 0);
    EXPECT_EQ(text, nullptr);
    zeptdl_elf_file_unload_all();
    ASSERT_EQ(zeptdl_zept_file_load(copy.c_str()), ZEPTL_RET_SUCCESS) << zeptdl_get_error();
    EXPECT_EQ(data_symbol_of(0xF0000400), "timer_block");
    zeptdl_elf_file_unload_all();
}

}  // namespace
}  // namespace zept_dl_test
