// The sample maker's .zept files: the header and configuration read back through the configuration
// reader to the same device and registers, the symbols and code sections read back line by line
// with the trace-file line readers, and the data section is the encoder's output byte for byte
// (and what the dump import reads from it).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/config_factory.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/config_object/zept_file_lines.h"
#include "config_model/config_object/zeptc_format.h"
#include "tests/temp_file.h"
#include "tools/trace_encoder/qbrx_encoder.h"
#include "tools/trace_encoder/trace_encoder.h"
#include "tools/trace_encoder/zept_sample.h"
#include "trace_decoding/dump_import.h"
#include "trace_decoding/qbrx_container.h"

namespace zept::test {
namespace {

// The rest of the file from its current position, as bytes.
std::vector<uint8_t> rest_of(std::FILE* f) {
    // Reads everything from the current position to the end, through rest_of_file.
    const std::string text = rest_of_file(f);
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Makes a configuration object of the device, with program trace of CPU 0 and time stamps.
std::unique_ptr<CZeptConfigRegs> configure(uint32_t zept_device, uint32_t device_type) {
    zeptl_zeptc_st empty;
    std::memset(&empty, 0, sizeof empty);
    empty.zept_device = zept_device;
    empty.device_type = device_type;
    empty.vsi = 1500;
    std::unique_ptr<CZeptConfigRegs> made = apply_zeptc(empty);
    EXPECT_NE(made, nullptr);
    // The settings below are applied only when the object was made; a null object is returned as
    // it is, after the failed expectation.
    if (made == nullptr) return made;
    EXPECT_TRUE(made->setup_opoint(192));
    made->set_mcx_time(ZCTRL_TIME_TICKS);
    return made;
}

// Address and value pairs of the object's trace-file configuration list.
std::vector<std::pair<uint32_t, uint32_t>> register_pairs(CZeptConfigRegs& regs) {
    // reg_data holds the register addresses in its first vsi entries and their values from index
    // vsi onward; num_reg pairs are taken, so the pair order follows the list.
    const zeptl_zeptc_st* record = nullptr;
    regs.get_zeptconfig(ZEPTL_CRSV_NO_FRILLS, &record, nullptr);
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t i = 0; i < record->num_reg; ++i)
        pairs.emplace_back(record->reg_data[i], record->reg_data[record->vsi + i]);
    return pairs;
}

// One device to write and read back, with a script that its encoder accepts.
struct Device {
    const char* name;
    uint32_t zept_device;
    uint32_t device_type;
    uint32_t section;  // the data keyword's section code
    const char* script;
};

// Three TDR devices (the mini module among them) and one generation-3 device, whose data section
// is QBRX; each has its own script, and every script ends with eot.
const Device tested_devices[] = {
    {"generation_1", zept_device_k1g_full, 0x001E9083, zeptc_section_tdr,
     "time 5\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=4\n"
     "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12 size=1\nfifo 20 count=9\neot\n"},
    {"generation_2", zept_device_k2g_full, 0x00205083, zeptc_section_tdr,
     "time 7\nDTU_SPB.DTRA a=0x800 b=0xF0001000\nDTU_SPB.DTW a=0x801 b=0xF0001004 d=0xFFFFFFFF size=4\n"
     "fifo 5 count=127\neot\n"},
    {"mini_module", zept_device_k2g_mini, 0x00206083, zeptc_section_tdr,
     "DTU0_TCX.DTWD d=0xAABBCCDD size=4\nidle 3\neot\n"},
    {"generation_3", zept_device_k3g, 0x0022B083, zeptc_section_qbrx,
     "time 9\nPTU_TCW.IPA b=0x80000000\nPTU_TCY.IPI b=0x1\nDTU_SPB.DTWD d=0x12345678 size=4\n"
     "fifo 30 count=1\neot\n"},
};

// Runs the read-back test once for each entry of tested_devices.
class SampleFile : public ::testing::TestWithParam<Device> {};

// A sample written from the device's configuration object must load as a new object with the same
// device, clock, recording time and register pairs, and its data section must hold exactly what
// the encoder makes from the script.
TEST_P(SampleFile, ReadsBackThroughTheConfigurationReaderAndTheDumpImport) {
    const Device& d = GetParam();
    const std::unique_ptr<CZeptConfigRegs> made_regs = configure(d.zept_device, d.device_type);
    CZeptConfigRegs& regs = *made_regs;
    const bool mini = regs.is_mini();
    ZeptSample sample;
    sample.script = d.script;
    // The recording time is written as local date and time and must load back as the same value.
    sample.recording_time = 1767225600;  // a calendar time, written as local date and time

    File file(std::tmpfile());
    std::string error;
    ASSERT_TRUE(write_zept_sample(file.get(), regs, sample, &error)) << error;
    // The pairs are taken after writing so that they can be compared with the loaded object's
    // pairs.
    const auto registers = register_pairs(regs);
    ASSERT_FALSE(registers.empty());

    // Loading makes a new object.
    std::rewind(file.get());
    uint32_t device = 0, count = 0, section = 0;
    std::unique_ptr<CZeptConfigRegs> made;
    // With 1 as the fifth argument, section reports the data section's code (TDR or QBRX), and the
    // stream is left at the data.
    ASSERT_TRUE(load_zeptc(file.get(), &device, &count, &section, 1, &made));
    EXPECT_EQ(device, d.device_type);
    EXPECT_EQ(section, d.section);
    EXPECT_EQ(count, registers.size());
    ASSERT_NE(made, nullptr);
    CZeptConfigRegs& loaded = *made;
    // The loaded object must be a different object, not the one that was written.
    EXPECT_NE(&loaded, &regs);
    EXPECT_EQ(loaded.device_type(), d.device_type);
    EXPECT_EQ(loaded.is_mini(), mini);
    // The sample's clock is left as made and is read back as 100 MHz.
    EXPECT_FLOAT_EQ(loaded.trace_clock_hz(), 100000000.0f);
    EXPECT_EQ(loaded.recording_time(), sample.recording_time);
    EXPECT_EQ(register_pairs(loaded), registers);

    // The data section: the encoder's stream, as it is or as QBRX blocks of stream 0.
    TdrEncoder encoder(d.device_type, mini ? 1 : 0);
    ASSERT_TRUE(encoder.add_script(d.script, &error)) << error;
    const std::vector<uint8_t> stream = encoder.bytes();
    // The data start is kept so that the dump import can read the same bytes again later.
    const long data_start = std::ftell(file.get());
    const std::vector<uint8_t> section_bytes = rest_of(file.get());
    if (d.section == zeptc_section_tdr) {
        EXPECT_EQ(section_bytes, stream);
    } else {
        // For QBRX the expected section is the encoder's stream built into blocks of stream 0,
        // starting in the start state, so it is a whole number of blocks.
        QbrxBuilder builder;
        builder.add_stream_frames(0, stream.data(), stream.size(), qbrx_state_start);
        EXPECT_EQ(section_bytes, builder.blocks(0));
        ASSERT_EQ(section_bytes.size() % qbrx_block_size, 0u);
        std::vector<uint8_t> split(section_bytes.size());
        QbrxStreamOutput out0{split.data(), static_cast<uint32_t>(split.size()), 0};
        QbrxStreamStats stats{};
        EXPECT_TRUE(qbrx_split_streams(
            section_bytes.data(), static_cast<uint32_t>(section_bytes.size() / qbrx_block_size),
            stats, &out0, nullptr));
        // Splitting the blocks can give more bytes than the stream, so only the stream's length is
        // compared, as a prefix.
        ASSERT_GE(out0.written, stream.size());
        EXPECT_TRUE(std::equal(stream.begin(), stream.end(), split.begin()));
    }

    std::fseek(file.get(), data_start, SEEK_SET);
    // The buffer is filled with 0xEE and has 64 spare bytes, so a short or extra read shows in the
    // count and the compare.
    std::vector<uint8_t> imported(section_bytes.size() + 64, 0xEE);
    uint32_t imported_count = 0, start_address = 0;
    // Both TDR and QBRX sections come back as DUMP_RAW, as the whole section with no change.
    EXPECT_EQ(import_trace_data(file.get(), imported.data(), static_cast<uint32_t>(imported.size()),
                                imported_count, start_address),
              static_cast<uint32_t>(DUMP_RAW));
    ASSERT_EQ(imported_count, section_bytes.size());
    EXPECT_TRUE(std::equal(section_bytes.begin(), section_bytes.end(), imported.begin()));
}

// Each instance is named after the device's name field, such as generation_3.
INSTANTIATE_TEST_SUITE_P(Devices, SampleFile, ::testing::ValuesIn(tested_devices),
                         [](const ::testing::TestParamInfo<Device>& info) {
                             return info.param.name;
                         });

// Reads one line as the trace-file loader does (at most 254 characters per read).
bool next_line(std::FILE* f, std::string& line) {
    // fgets reads at most 254 characters and adds a NUL; a longer line comes back over more than
    // one call, so every line in this file must be shorter than that, including the one with the
    // 140-character name.
    char buf[255];
    if (std::fgets(buf, sizeof buf, f) == nullptr) return false;
    line = buf;
    return true;
}

// Writes symbols, code and two data bytes, and reads them back with the same line readers and
// limits that the loader uses.
TEST(SampleSections, ReadBackLineByLine) {
    const std::unique_ptr<CZeptConfigRegs> made_regs = configure(zept_device_k1g_full, 0x001E9083);
    CZeptConfigRegs& regs = *made_regs;
    ZeptSample sample;
    sample.symbols_section = true;
    sample.code_symbols = {{0x80000100, 0x1A, "main"},
                           {0x80000120, 0x100, "two words"},
                           {0x80000300, 4, std::string(140, 'f')}};
    sample.data_symbols = {{0xF0000010, 4, "counter"}, {0x70000000, 0x12345, "buffer"}};
    sample.code_section = true;
    sample.code = {{0x80000100, 0x1234, 2},
                   {0x80000102, 0x89ABCDEF, 4},
                   {0x8000011E, 0x04030201, 4},  // across two lines
                   {0x80000400, 0x00AA, 2}};
    sample.stream = {0x0F, 0x00};
    File file(std::tmpfile());
    std::string error;
    ASSERT_TRUE(write_zept_sample(file.get(), regs, sample, &error)) << error;

    std::rewind(file.get());
    uint32_t device = 0, count = 0, section = 0;
    std::unique_ptr<CZeptConfigRegs> loaded;
    // With 0 as the fifth argument, loading stops at the symbols keyword and leaves the stream at
    // the first symbol line.
    ASSERT_TRUE(load_zeptc(file.get(), &device, &count, &section, 0, &loaded));
    ASSERT_EQ(section, zeptc_section_symbols);

    // The symbols section, read by its rules: a line with "CS@" is read as a code symbol, one with
    // "DS@" as a data symbol, and a line without fields ends the section at a keyword.
    std::vector<SampleSymbol> code_symbols, data_symbols;
    std::string line;
    int blank_lines = 0;
    // A line with three fields is a symbol; any other line must be blank or the code keyword,
    // which ends the loop.
    for (;;) {
        ASSERT_TRUE(next_line(file.get(), line));
        ZeptSymbolLine fields;
        int n = 0;
        if (line.find("CS@") != std::string::npos) {
            n = parse_symbol_line(line.c_str(), ZeptSymbolKind::code, fields);
            if (n == 3)
                code_symbols.push_back({fields.start, fields.size, std::string(fields.name)});
        } else if (line.find("DS@") != std::string::npos) {
            n = parse_symbol_line(line.c_str(), ZeptSymbolKind::data, fields);
            if (n == 3)
                data_symbols.push_back({fields.start, fields.size, std::string(fields.name)});
        }
        // A symbol line that gives only some of its fields fails here, with the line shown.
        ASSERT_TRUE(n == 0 || n == 3) << line;
        if (n == 0 && line_has_keyword(line.c_str(), zept_code_keyword)) break;
        if (n == 0) {
            EXPECT_EQ(line, "\n");
            ++blank_lines;
        }
    }
    EXPECT_EQ(blank_lines, 2);  // between code and data symbols, and before the code keyword
    ASSERT_EQ(code_symbols.size(), 3u);
    EXPECT_EQ(code_symbols[0].name, "main");
    EXPECT_EQ(code_symbols[0].start, 0x80000100u);
    EXPECT_EQ(code_symbols[0].size, 0x1Au);
    // "two words" comes back as "two", because the name ends at the first white space.
    EXPECT_EQ(code_symbols[1].name, "two");  // a name is read up to the first white space
    EXPECT_EQ(code_symbols[1].size, 0x100u);
    EXPECT_EQ(code_symbols[2].name, std::string(140, 'f'));
    ASSERT_EQ(data_symbols.size(), 2u);
    EXPECT_EQ(data_symbols[1].name, "buffer");
    EXPECT_EQ(data_symbols[1].start, 0x70000000u);
    EXPECT_EQ(data_symbols[1].size, 0x12345u);

    // The code section: the ruler and the other lines without fields are passed over.
    std::map<uint32_t, std::array<uint8_t, 32>> lines;
    // parse_code_line gives 9 for an address and eight 4-byte words, and 0 for the ruler and blank
    // lines; the TDR keyword ends the loop.
    for (;;) {
        ASSERT_TRUE(next_line(file.get(), line));
        uint32_t address = 0;
        uint8_t bytes[zept_code_line_bytes];
        const int n = parse_code_line(line.c_str(), address, bytes);
        ASSERT_TRUE(n == 0 || n == 9) << line;
        if (n == 9) {
            std::array<uint8_t, 32> a;
            std::memcpy(a.data(), bytes, 32);
            lines[address] = a;
        } else if (line_has_keyword(line.c_str(), zept_tdr_keyword)) {
            break;
        }
    }
    // The lines read must equal what sample_code_lines makes from the same instructions.
    EXPECT_EQ(lines, sample_code_lines(sample.code));
    // Three lines: 0x80000100 and 0x80000120, which the instruction at 0x8000011E spans, and
    // 0x80000400.
    ASSERT_EQ(lines.size(), 3u);
    const std::array<uint8_t, 32>& first = lines.at(0x80000100);
    // 0x1234 at offset 0 is stored as 34 12, and 0x89ABCDEF at offset 2 as EF CD AB 89, lowest
    // byte first; offset 6 holds no instruction and reads back as 0.
    const uint8_t head[] = {0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0x00};
    EXPECT_TRUE(std::equal(std::begin(head), std::end(head), first.begin()));
    // The 4-byte word at 0x8000011E puts 01 02 in the last two bytes of the first line and 03 04
    // in the first two bytes of the next line.
    EXPECT_EQ(first[30], 0x01);
    EXPECT_EQ(first[31], 0x02);
    EXPECT_EQ(lines.at(0x80000120)[0], 0x03);
    EXPECT_EQ(lines.at(0x80000120)[1], 0x04);
    EXPECT_EQ(lines.at(0x80000400)[0], 0xAA);

    // After the TDR keyword the stream's two bytes follow as they are, with nothing after them.
    EXPECT_EQ(rest_of(file.get()), (std::vector<uint8_t>{0x0F, 0x00}));
}

// When the symbols and code sections are asked for but hold nothing, they are written as their
// keywords and the ruler only; the data form decides the data keyword and whether the stream is
// put into a block.
TEST(SampleSections, EmptySectionsAndDataForms) {
    struct Case {
        const char* name;
        uint32_t zept_device;
        uint32_t device_type;
        SampleDataForm form;
        const char* keyword;
        bool packed;
    };
    const Case cases[] = {
        {"generation 3 as TDR", zept_device_k3g, 0x0022B083, SampleDataForm::tdr, zept_tdr_keyword,
         false},
        {"generation 1 as QBRX", zept_device_k1g_full, 0x001E9083, SampleDataForm::qbrx,
         zept_qbrx_keyword, true},
        {"blocks as given", zept_device_k3g, 0x0022B083, SampleDataForm::qbrx_blocks,
         zept_qbrx_keyword, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CZeptConfigRegs> made_regs = configure(c.zept_device, c.device_type);
        CZeptConfigRegs& regs = *made_regs;
        ZeptSample sample;
        sample.form = c.form;
        sample.symbols_section = true;
        sample.code_section = true;
        // A zero clock must leave out the ZeptFrequencyMHz line.
        sample.clock_hz = 0;
        sample.stream.assign(40, 0x5A);
        File file(std::tmpfile());
        std::string error;
        ASSERT_TRUE(write_zept_sample(file.get(), regs, sample, &error)) << error;
        std::rewind(file.get());
        const std::vector<uint8_t> all = rest_of(file.get());
        const std::string text(all.begin(), all.end());
        EXPECT_EQ(text.find("ZeptFrequencyMHz"), std::string::npos);
        // The expected text runs from the empty symbols section to the data keyword, so whatever
        // follows it is the data section.
        const std::string tail = std::string("\n") + zept_symbols_keyword + "\n\n" +
                                 zept_code_keyword + "\n" + zept_code_ruler_line + "\n" +
                                 c.keyword + "\n";
        const size_t at = text.find(tail);
        ASSERT_NE(at, std::string::npos);
        const std::vector<uint8_t> data(all.begin() + static_cast<long>(at + tail.size()),
                                        all.end());
        // Generation 1 in the qbrx form puts the 40 bytes into a single block that starts with
        // them; tdr and qbrx_blocks write the stream as it is given.
        if (c.packed) {
            ASSERT_EQ(data.size(), qbrx_block_size);
            EXPECT_TRUE(std::equal(sample.stream.begin(), sample.stream.end(), data.begin()));
        } else {
            EXPECT_EQ(data, sample.stream);
        }
    }
}

// Recordings joined: each recording's blocks numbered from 0 again; in the qbrx form only.
TEST(SampleSections, JoinedRecordingsNumberTheirBlocksAfresh) {
    // 40 frames give two blocks (31 frames, then 9), so three recordings make six blocks whose
    // sequence numbers go 0, 1, 0, 1, 0, 1.
    const std::unique_ptr<CZeptConfigRegs> made_regs = configure(zept_device_k3g, 0x0022B083);
    ZeptSample sample;
    sample.form = SampleDataForm::qbrx;
    sample.recordings = 3;
    sample.stream.assign(40 * qbrx_frame_size, 0x5A);  // two blocks of 31 frames
    SampleData data;
    std::string error;
    ASSERT_TRUE(make_sample_data(*made_regs, sample, data, &error)) << error;
    ASSERT_EQ(data.section.size(), 6 * qbrx_block_size);
    for (uint32_t b = 0; b < 6; ++b)
        EXPECT_EQ(qbrx_sequence(data.section.data() + b * qbrx_block_size), b % 2) << b;
    // The same sample in the tdr form is refused with the error text below.
    sample.form = SampleDataForm::tdr;
    EXPECT_FALSE(make_sample_data(*made_regs, sample, data, &error));
    EXPECT_EQ(error, "recordings are joined in the qbrx form only");
}

TEST(SampleSections, ScriptErrorWritesNothing) {
    const std::unique_ptr<CZeptConfigRegs> made_regs = configure(zept_device_k1g_full, 0x001E9083);
    CZeptConfigRegs& regs = *made_regs;
    ZeptSample sample;
    sample.script = "PTU_TCX.IPA b=0x80000100\nNO_SUCH.MESSAGE\n";
    File file(std::tmpfile());
    std::string error;
    EXPECT_FALSE(write_zept_sample(file.get(), regs, sample, &error));
    EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
    EXPECT_EQ(std::ftell(file.get()), 0);
}

// Checks each item of a sample description, comments and blank lines, and the error text with its
// line number for each bad item.
TEST(SampleDescription, Items) {
    ZeptSample sample;
    std::string error;
    ASSERT_TRUE(
        parse_sample_description("# a sample\n"
                                 "clock 160.5\n"
                                 "form qbrx\n"
                                 "recordings 2\n"
                                 "code_symbol 0x80000100 0x20 main   # the entry\n"
                                 "data_symbol 0xF0000010 4 counter\n"
                                 "code16 0x80000100 0x1234 0xFFFF\n"
                                 "code32 0x80000104 0x89ABCDEF\n"
                                 "\n"
                                 "trace\n"
                                 "PTU_TCX.IPA b=0x80000100\n"
                                 "eot\n",
                                 sample, &error))
        << error;
    // The clock is given in MHz: 160.5 becomes 160500000 Hz.
    EXPECT_FLOAT_EQ(sample.clock_hz, 160500000.0f);
    EXPECT_EQ(sample.form, SampleDataForm::qbrx);
    EXPECT_EQ(sample.recordings, 2u);
    // A symbol item turns on the symbols section, and a code item turns on the code section.
    EXPECT_TRUE(sample.symbols_section);
    ASSERT_EQ(sample.code_symbols.size(), 1u);
    EXPECT_EQ(sample.code_symbols[0].name, "main");
    EXPECT_EQ(sample.code_symbols[0].size, 0x20u);
    ASSERT_EQ(sample.data_symbols.size(), 1u);
    EXPECT_EQ(sample.data_symbols[0].start, 0xF0000010u);
    EXPECT_TRUE(sample.code_section);
    // code16 with two words makes two 2-byte instructions at consecutive addresses, and code32
    // makes one 4-byte instruction, which gives three in all.
    ASSERT_EQ(sample.code.size(), 3u);
    EXPECT_EQ(sample.code[1].address, 0x80000102u);
    EXPECT_EQ(sample.code[1].code, 0xFFFFu);
    EXPECT_EQ(sample.code[1].size, 2);
    EXPECT_EQ(sample.code[2].address, 0x80000104u);
    EXPECT_EQ(sample.code[2].size, 4);
    // Everything after the trace line is the script, as it is given.
    EXPECT_EQ(sample.script, "PTU_TCX.IPA b=0x80000100\neot\n");

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"clock fast\n", "line 1: expected the clock in MHz"},
        {"\nform zip\n", "line 2: expected auto, tdr, qbrx or qbrx_blocks"},
        {"recordings 0\n", "line 1: expected the number of recordings"},
        {"code_symbol 0x100 4\n", "line 1: expected START SIZE NAME"},
        {"code16 0x100 0x10000\n", "line 1: bad instruction word 0x10000"},
        {"code32 0x100\n", "line 1: expected ADDRESS WORD..."},
        {"symbol 1 2 x\n", "line 1: unknown item symbol"},
        {"trace now\n", "line 1: trace takes no argument"},
    };
    for (const auto& b : bad) {
        ZeptSample s;
        EXPECT_FALSE(parse_sample_description(b.text, s, &error)) << b.text;
        EXPECT_EQ(error, b.error);
    }
}

// Reads the whole file as binary bytes into a string.
std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The command writes the file that the library writes for the same configuration file and
// description, and refuses a bad description or a configuration without a device.
TEST(SampleMakerCommand, WritesWhatTheLibraryWrites) {
    // The process id in the directory name keeps runs that happen at the same time apart.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zept_sample_maker_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path config = dir / "config.zeptc";
    const std::filesystem::path description = dir / "sample.txt";
    const std::filesystem::path by_command = dir / "command.zept";
    const std::filesystem::path by_library = dir / "library.zept";

    const std::unique_ptr<CZeptConfigRegs> made_regs = configure(zept_device_k1g_full, 0x001E9083);

    CZeptConfigRegs& regs = *made_regs;
    {
        File f(std::fopen(config.c_str(), "wb"));
        ASSERT_TRUE(f);
        // The configuration file that the command reads is written from the configured object.
        write_zeptc(f.get(), regs, "test", ZEPTL_CRSV_HOT);
    }
    const std::string text =
        "clock 80\n"
        "code_symbol 0x80000100 0x20 main\n"
        "data_symbol 0xF0000010 4 counter\n"
        "code16 0x80000100 0x0000 0x0000\n"
        "code32 0x80000104 0x0000000D\n"
        "trace\n"
        "time 5\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=8\neot\n";
    std::ofstream(description, std::ios::binary) << text;

    const std::string maker = ZEPT_SAMPLE_MAKER;
    const std::string command = maker + " " + config.string() + " " + description.string() + " " +
                                by_command.string() + " 2>/dev/null";
    // ZEPT_SAMPLE_MAKER is the path of the command; its error output is thrown away, and a status
    // of 0 means it wrote the file.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::unique_ptr<CZeptConfigRegs> loaded;
    {
        File f(std::fopen(config.c_str(), "rb"));
        uint32_t device = 0, count = 0, section = 0;
        // The library is given the configuration as the command reads it, loaded back from the
        // same file.
        ASSERT_TRUE(load_zeptc(f.get(), &device, &count, &section, 0, &loaded));
        ASSERT_EQ(device, 0x001E9083u);
        ASSERT_NE(loaded, nullptr);
    }
    ZeptSample sample;
    std::string error;
    ASSERT_TRUE(parse_sample_description(text, sample, &error)) << error;
    ASSERT_TRUE(write_zept_sample_file(by_library.string(), *loaded, sample, &error)) << error;
    const std::string written = file_text(by_command);
    EXPECT_EQ(written, file_text(by_library));
    // The 80 MHz clock is written as "80.0", and the code symbol and data symbol lines are
    // separated by one blank line.
    EXPECT_NE(written.find("ZeptFrequencyMHz=80.0\n"), std::string::npos);
    EXPECT_NE(written.find("\nCS@80000100   20 main\n\nDS@F0000010    4 counter\n"),
              std::string::npos);

    // Refusals: the usage, a bad description line, a configuration file without a device.
    EXPECT_NE(std::system((maker + " 2>/dev/null").c_str()), 0);
    std::ofstream(description, std::ios::binary) << "clock fast\n";
    EXPECT_NE(std::system(command.c_str()), 0);
    // Writing with ofstream truncates the file, so the configuration now holds only a tool line
    // and no device, while the description is the good one again.
    std::ofstream(config, std::ios::binary) << "ZeptToolUsed=\"none\"\n";
    std::ofstream(description, std::ios::binary) << text;
    EXPECT_NE(std::system(command.c_str()), 0);

    // The directory and the four files in it are removed.
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zept::test
