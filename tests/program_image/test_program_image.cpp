// The program image: providers in order, trace-file symbols in place of ELF files, code bytes by
// code-source mode through the device callbacks, data symbols with their precedence, and ranges by
// name.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "config_model/register_database/register_database.h"
#include "config_model/register_database/register_table_override.h"
#include "elf_fixture.h"
#include "fake_device.h"
#include "program_image/program_image.h"
#include "tests/devices.h"

namespace zept {
namespace {

using test::build_elf;
using test::device_code;
using test::FakeDevice;
using test::symbol_line;

using namespace zept_devices;

// ELF file i: a function "f<i>" and an object "d<i>" of its own, code bytes 0xC0 + i at
// 0x80000000 + i * 0x1000, and the shared function "shared" at 0x80000800 in every file.
std::string numbered_source(int i) {
    char text[64];
    std::snprintf(text, sizeof text, ".section .text,\"ax\"\n.fill 0x1000,1,0x%X\n", 0xC0 + i);
    std::string s = text;
    s += ".section .data,\"aw\"\n.fill 0x10,1,0\n";
    s += symbol_line("f" + std::to_string(i), "function", 0x80000000 + i * 0x1000, 0x100);
    s += symbol_line("d" + std::to_string(i), "object", 0x70000000 + i * 0x100, 8);
    if (i == 0) {
        s += symbol_line("counter.1", "object", 0x70000040, 4);
        s += symbol_line("spread", "object", 0x70020000, 0);  // filled up to "beyond"
        s += symbol_line("beyond", "object", 0x70100100, 4);  // in another region
        s += symbol_line("flash_data", "object", 0x80100000, 4);
    }
    return s;
}

class ProgramImageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir();
        files_ = new std::vector<std::string>();
        for (int i = 0; i < 3; ++i)
            files_->push_back(build_elf(
                *dir_, "n" + std::to_string(i), {numbered_source(i)},
                test::two_segment_script(0x80000000 + i * 0x1000, 0x70000000 + i * 0x100)));
    }
    static void TearDownTestSuite() {
        delete files_;
        delete dir_;
    }
    ProgramImageTest() {
        image = std::make_unique<ProgramImage>();
        image->set_device(qv1fx_id, nullptr);
    }
    int load(int i, bool add = true, const char** text = nullptr) {
        const char* t = nullptr;
        const int r = image->load_elf_file((*files_)[i].c_str(), add, text ? text : &t);
        return r;
    }

    std::unique_ptr<ProgramImage> image;
    static test::TempDir* dir_;
    static std::vector<std::string>* files_;
};
test::TempDir* ProgramImageTest::dir_ = nullptr;
std::vector<std::string>* ProgramImageTest::files_ = nullptr;

TEST_F(ProgramImageTest, SymbolsResolveBothWaysAcrossSeveralFiles) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(load(i), 0);
    EXPECT_EQ(image->provider_count(), 3u);
    for (int i = 0; i < 3; ++i) {
        const std::string f = "f" + std::to_string(i);
        uint32_t start = 0, end = 0;
        ASSERT_TRUE(image->find_symbol_range(true, f.c_str(), &start, &end, 255));
        EXPECT_EQ(start, 0x80000000u + i * 0x1000);
        EXPECT_EQ(end, start + 0xFF);
        SymbolInfo out{};
        uint64_t code = 0, provider_code = 0;
        image->get_code_symbol(0, start + 4, 4, &out, &code, &provider_code);
        EXPECT_STREQ(out.name, f.c_str());
        EXPECT_EQ(out.flags, 7);
        EXPECT_EQ(code, 0x01010101u * (0xC0 + i));
        // The non-cached alias finds the same symbol.
        image->get_code_symbol(0, start + 0x20000004, 0, &out, nullptr, nullptr);
        EXPECT_STREQ(out.name, f.c_str());
        const std::string d = "d" + std::to_string(i);
        ASSERT_TRUE(image->find_symbol_range(false, d.c_str(), &start, &end, 255));
        image->get_data_symbol(0, start + 2, &out, 0);
        EXPECT_STREQ(out.name, d.c_str());
        EXPECT_EQ(out.flags, SYMBOL_FOUND | SYMBOL_FROM_TABLE);
    }
    // The first file that knows the address answers.
    SymbolInfo out{};
    image->get_code_symbol(0, 0x80000004, 0, &out, nullptr, nullptr);
    EXPECT_STREQ(out.name, "f0");
    // Replacing drops the others.
    ASSERT_EQ(load(2, false), 0);
    EXPECT_EQ(image->provider_count(), 1u);
    uint32_t start = 0, end = 0;
    EXPECT_FALSE(image->find_symbol_range(true, "f0", &start, &end, 255));
}

TEST_F(ProgramImageTest, SeventeenthFileIsRefused) {
    for (int i = 0; i < 16; ++i) ASSERT_EQ(load(i % 3), 0);
    const char* text = nullptr;
    EXPECT_EQ(load(0, true, &text), -1);
    EXPECT_STREQ(text, "Cannot load more than 16 ELF files");
    EXPECT_EQ(image->provider_count(), 16u);
    // A failed load leaves the list as it was, also in place of the loaded files; a clean load
    // leaves no text, and one in place of the loaded files takes no count of them.
    EXPECT_EQ(image->load_elf_file(dir_->file("none.elf").c_str(), false, &text), -1);
    EXPECT_EQ(std::string(text), "Cannot find " + dir_->file("none.elf"));
    EXPECT_EQ(image->provider_count(), 16u);
    EXPECT_EQ(load(1, false, &text), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(image->provider_count(), 1u);
    EXPECT_EQ(load(2, true, &text), 0);
    EXPECT_EQ(image->provider_count(), 2u);
}

TEST_F(ProgramImageTest, TraceFileSymbolsAndElfFilesReplaceEachOther) {
    ASSERT_EQ(load(0), 0);
    image->unload_all();  // as the trace-file reader does before a symbols section
    image->add_trace_file_code_symbol(0x80004000, 0x40, "from_trace");
    image->add_trace_file_data_symbol(0x70004000, 0x10, "trace_data");
    EXPECT_EQ(image->provider_count(), 1u);
    SymbolInfo out{};
    image->get_code_symbol(0, 0x80004010, 4, &out, nullptr, nullptr);
    EXPECT_STREQ(out.name, "from_trace");
    EXPECT_EQ(out.flags, SYMBOL_FOUND | SYMBOL_FROM_TABLE);
    uint32_t start = 0, end = 0;
    ASSERT_TRUE(image->find_symbol_range(false, "trace_data", &start, &end, 255));
    EXPECT_EQ(end, 0x7000400Fu);
    // An ELF file replaces the trace file's symbols, even when added.
    ASSERT_EQ(load(1, true), 0);
    EXPECT_EQ(image->provider_count(), 1u);
    image->get_code_symbol(0, 0x80004010, 0, &out, nullptr, nullptr);
    EXPECT_EQ(out.name, nullptr);
    // A device change drops trace-file symbols and keeps ELF files.
    image->set_device(qv1fx_id, nullptr);
    EXPECT_EQ(image->provider_count(), 1u);
    image->unload_all();
    image->add_trace_file_code_symbol(0x80004000, 0x40, "from_trace");
    image->set_device(qv1fx_id, nullptr);
    EXPECT_EQ(image->provider_count(), 0u);
}

TEST_F(ProgramImageTest, StoredLineWithoutProvidersGivesBytesOnly) {
    uint8_t line[32];
    for (int i = 0; i < 32; ++i) line[i] = static_cast<uint8_t>(0x40 + i);
    image->store_code_line(0xA0000020, line);
    SymbolInfo out{};
    uint64_t code = 0, provider_code = 0;
    image->get_code_symbol(0, 0x80000024, 4, &out, &code,
                           &provider_code);  // cached view of the line
    EXPECT_EQ(out.flags, SYMBOL_HAS_CODE);
    EXPECT_EQ(out.name, nullptr);
    EXPECT_EQ(code, 0x47464544u);
    EXPECT_EQ(provider_code, code);
    EXPECT_EQ(image->read_code(0, 0xA0000020, 0, &code, &provider_code), 2);
    EXPECT_EQ(image->read_code(0, 0xA0000040, 4, &code, &provider_code), 0);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(provider_code, 0u);
}

class CodeSourceTest : public ProgramImageTest {
protected:
    CodeSourceTest() { EXPECT_EQ(load(0), 0); }
    // Connects the fake device with the mode as zeptdl_set_device_callback does.
    void connect(zctrl_rcfd_et mode) {
        image->set_code_source(mode, false);
        image->set_device(0, &device.callbacks);
    }
    FakeDevice device;
};

TEST_F(CodeSourceTest, ElfFirstReadsNoDeviceWhereTheFileHasCode) {
    connect(ZCTRL_RCFD_ELF_FIRST);
    EXPECT_TRUE(image->callbacks_active());
    EXPECT_EQ(image->device(), qv1fx_id);
    SymbolInfo out{};
    uint64_t code = 0, provider_code = 0;
    image->get_code_symbol(0, 0x80000010, 4, &out, &code, &provider_code);
    EXPECT_EQ(code, 0xC0C0C0C0u);
    EXPECT_EQ(provider_code, 0xC0C0C0C0u);
    EXPECT_EQ(image->read_code(0, 0x80000010, 4, &code, &provider_code), 2);
    EXPECT_TRUE(device.reads.empty());
    // Where the file has no code, the device is read.
    image->get_code_symbol(0, 0x80010000, 4, &out, &code, &provider_code);
    EXPECT_EQ(out.flags, SYMBOL_HAS_CODE);
    EXPECT_EQ(code, device_code(0xA0010000, 4));
    EXPECT_EQ(device.reads.size(), 1u);
}

TEST_F(CodeSourceTest, DeviceModeGivesDeviceBytesFirstAndFileBytesSecond) {
    connect(ZCTRL_RCFD_DEVICE);
    SymbolInfo out{};
    uint64_t code = 0, provider_code = 0;
    image->get_code_symbol(0, 0x80000010, 4, &out, &code, &provider_code);
    EXPECT_STREQ(out.name, "f0");
    EXPECT_EQ(out.flags, 7);
    EXPECT_EQ(code, device_code(0xA0000010, 4));
    EXPECT_EQ(provider_code, 0xC0C0C0C0u);
    EXPECT_EQ(device.reads.size(), 1u);
    EXPECT_EQ(image->read_code(0, 0x80000014, 2, &code, &provider_code), 2);
    EXPECT_EQ(code, device_code(0xA0000014, 2));
    EXPECT_EQ(provider_code, 0xC0C0u);
}

TEST_F(CodeSourceTest, ByCallbackResolvesWhenTheDeviceIsSet) {
    device.code_from_device = 0;
    connect(ZCTRL_RCFD_BY_CALLBACK);
    EXPECT_EQ(image->effective_mode(), ZCTRL_RCFD_ELF_ONLY);
    SymbolInfo out{};
    uint64_t code = 0, provider_code = 0;
    image->get_code_symbol(0, 0x80010000, 4, &out, &code, &provider_code);  // no file code there
    EXPECT_EQ(out.flags, 0);
    EXPECT_TRUE(device.reads.empty());

    device.code_from_device = 1;
    connect(ZCTRL_RCFD_BY_CALLBACK);
    EXPECT_EQ(image->effective_mode(), ZCTRL_RCFD_DEVICE);

    // A record whose device id is 0: no active callbacks, the device becomes 0, the code image is
    // asked always but reads no device.
    device.device_id = 0;
    connect(ZCTRL_RCFD_ELF_ONLY);
    EXPECT_FALSE(image->callbacks_active());
    EXPECT_EQ(image->device(), 0u);
    uint8_t line[32] = {0x11, 0x22};
    image->store_code_line(0xA0000000, line);
    image->get_code_symbol(0, 0x80000000, 2, &out, &code, &provider_code);
    EXPECT_EQ(code, 0x2211u);
    EXPECT_EQ(provider_code, 0xC0C0u);
    EXPECT_EQ(device.reads.size(), 0u);
}

TEST_F(CodeSourceTest, ConfigurationLoadDropsTheCallbacks) {
    connect(ZCTRL_RCFD_DEVICE);
    image->set_device(qv1fx_id, nullptr);
    EXPECT_FALSE(image->callbacks_active());
    EXPECT_EQ(image->code_image().callbacks(), nullptr);
    EXPECT_EQ(image->provider_count(), 1u);  // ELF files stay
}

TEST_F(ProgramImageTest, RangesOfPseudoNamesAndRegions) {
    struct Case {
        bool is_code;
        const char* name;
        uint8_t segment;
        bool found;
        uint32_t start, end;
    } cases[] = {
        {true, ".all", 255, true, 2, 0xFFFFFFFF},
        {false, ".all", 255, true, 0, 0xFFFFFFFF},
        {false, ".ALLES", 255, true, 0, 0xFFFFFFFF},
        {false, ".stdsw.task.ready", 255, true, 0x8FE71010, 0x8FE71010},
        {true, ".STDSW.TASKS", 255, true, 0x8FE71000, 0x8FE710FF},
        {false, ".STDSW.TASK", 255, true, 0x8FE71000, 0x8FE7103F},
        {false, ".OLDA", 255, true, 0xAFE70000, 0xAFE77FFF},
        {false, ".OLDAcached", 255, false, 0, 0},  // compared in upper case
        {false, ".pf0", 0xA, true, 0xA0000000, 0xA01FFFFF},
        {false, ".PF0", 9, false, 0, 0},
        {false, ".nowhere", 255, false, 0, 0},
        {false, nullptr, 255, false, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t start = 1, end = 1;
        EXPECT_EQ(image->find_symbol_range(c.is_code, c.name, &start, &end, c.segment), c.found)
            << (c.name ? c.name : "null");
        EXPECT_EQ(start, c.start) << (c.name ? c.name : "null");
        EXPECT_EQ(end, c.end);
    }
    // A name with a '.' is never asked of the providers.
    ASSERT_EQ(load(0), 0);
    uint32_t start = 0, end = 0;
    EXPECT_FALSE(image->find_symbol_range(false, "counter.1", &start, &end, 255));
    // Names up to 1023 characters are compared; longer ones find nothing.
    std::string name = ".STDSW" + std::string(1017, 'X');
    EXPECT_TRUE(image->find_symbol_range(false, name.c_str(), &start, &end, 255));
    name += "X";
    EXPECT_FALSE(image->find_symbol_range(false, name.c_str(), &start, &end, 255));
    EXPECT_EQ(start, 0u);
}

// A small register table for the device, so that register names take part in the look-ups.
const RegisterEntry test_registers[] = {
    {0xF0036010, "SCU_TEST_REG"},
    {0xF8700010, "XBAR_TEST_REG"},
};

TEST_F(ProgramImageTest, DataSymbolPrecedence) {
    ASSERT_TRUE(install_register_table(qv1fx_id, test_registers, 2));
    image->set_device(qv1fx_id, nullptr);
    ASSERT_EQ(load(0), 0);
    struct Case {
        uint32_t address;
        const char* name;
        uint32_t start, size;
        uint8_t flags;
    } cases[] = {
        // Task-state names inside the ".OLDAcached" row keep the row's size.
        {0x8FE71008, ".STDSW.TASK.WAITING", 0x8FE71008, 0x7FFF, 1},
        {0x8FE71000, ".STDSW.TASK.RUNNING", 0x8FE71000, 0x7FFF, 1},
        {0x8FE71004, ".STDSW", 0x8FE71000, 0x7FFF, 1},
        {0x8FE71100, ".OLDAcached", 0x8FE70000, 0x7FFF, 1},
        // A provider's symbol in the address's segment and region answers.
        {0x70000002, "d0", 0x70000000, 8, 5},
        // An object whose filled size reaches into another region: the region answers there.
        {0x70100100, "beyond", 0x70100100, 4, 5},
        {0x70100004, ".CPU0.PSPR", 0x70100000, 0x7FFF, 1},
        // Register names win in the peripheral segments, also inside a named region.
        {0xF0036012, "SCU_TEST_REG", 0xF0036012, 0, 1},
        {0xF0036020, ".SCU", 0xF0036000, 0x3FF, 1},
        {0xF8700010, "XBAR_TEST_REG", 0xF8700010, 0, 1},
        {0x12345678, nullptr, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SymbolInfo out{9, 9, 9, "x"};
        image->get_data_symbol(0, c.address, &out, 0);
        if (c.name) {
            EXPECT_STREQ(out.name, c.name) << std::hex << c.address;
        } else {
            EXPECT_EQ(out.name, nullptr) << std::hex << c.address;
        }
        EXPECT_EQ(out.start, c.start) << std::hex << c.address;
        EXPECT_EQ(out.size, c.size) << std::hex << c.address;
        EXPECT_EQ(out.flags, c.flags) << std::hex << c.address;
    }
    // The range end chooses the wider task-state names.
    SymbolInfo out{};
    image->get_data_symbol(0, 0x8FE71000, &out, 0x8FE710FF);
    EXPECT_STREQ(out.name, ".STDSW");
    image->get_data_symbol(0, 0x8FE71000, &out, 0x8FE7103F);
    EXPECT_STREQ(out.name, ".STDSW.TASK");
    // A core-local address is named by its core's region.
    image->get_data_symbol(1, 0xD0000010, &out, 0);
    EXPECT_STREQ(out.name, ".CPU1.DSPR");
    // Data names that only the register table knows: found for data, not for code.
    uint32_t start = 0, end = 0;
    EXPECT_TRUE(image->find_symbol_range(false, "SCU_TEST_REG", &start, &end, 255));
    EXPECT_EQ(start, 0xF0036010u);
    EXPECT_EQ(end, 0xF0036010u);
    EXPECT_FALSE(image->find_symbol_range(true, "SCU_TEST_REG", &start, &end, 255));
    remove_installed_register_tables();
    g_register_database.select_device(0x0BADBAD0);
}

TEST_F(ProgramImageTest, ProviderCodeNearASegmentEndNeverReadsPastIt) {
    ASSERT_EQ(load(0), 0);
    uint64_t code = 1, provider_code = 1;
    // Eight bytes are not there; the 16-bit instruction in the last two bytes is.
    EXPECT_EQ(image->read_code(0, 0x80000FFE, 8, &code, &provider_code), 0);
    EXPECT_EQ(image->read_code(0, 0x80000FFE, 4, &code, &provider_code), 2);
    EXPECT_EQ(provider_code, 0xC0C0u);
}

}  // namespace
}  // namespace zept
