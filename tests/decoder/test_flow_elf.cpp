// Program-flow reconstruction against a real ELF file: the file's code and function symbols come
// through the program image, target memory through code lines in its code image. Where the two
// differ at a reconstructed instruction the record is marked EDEM and counted.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "list_fixture.h"
#include "program_image/program_image.h"
#include "tests/program_image/elf_fixture.h"

namespace zept::test {
namespace {

constexpr uint32_t T = 0x80000100;

// The ELF file's code from T: a 16-bit NOP, a 32-bit instruction without flow, two 16-bit NOPs,
// zeros (16-bit NOPs) to the end of the line; the function "main" covers it.
std::array<uint8_t, 32> elf_line() {
    std::array<uint8_t, 32> line{};
    line[2] = 0x0B;  // add32() at T + 2
    return line;
}

class ElfFlowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir();
        std::string source = ".section .text,\"ax\"\n";
        for (uint8_t b : elf_line()) {
            char text[16];
            std::snprintf(text, sizeof text, ".byte 0x%02X\n", b);
            source += text;
        }
        source += ".section .data,\"aw\"\n.fill 0x10,1,0\n";
        source += symbol_line("main", "function", T, 0x20);
        elf_ =
            new std::string(build_elf(*dir_, "flow", {source}, two_segment_script(T, 0x70000000)));
    }
    static void TearDownTestSuite() {
        delete elf_;
        delete dir_;
    }

    ElfFlowTest() : list(std::make_unique<DisasmClassifier>()), source(image) {
        image.set_device(qv3fx_id, nullptr);
    }

    void SetUp() override {
        ASSERT_FALSE(elf_->empty()) << "the ELF file could not be built";
        const char* text = nullptr;
        ASSERT_EQ(image.load_elf_file(elf_->c_str(), false, &text), 0) << (text ? text : "");
    }

    // Target memory: the ELF file's line with the given halfwords replaced (offset from T, value).
    void store_device_line(const std::vector<std::pair<uint32_t, uint16_t>>& changes) {
        std::array<uint8_t, 32> line = elf_line();
        for (const auto& [offset, value] : changes) {
            line[offset] = static_cast<uint8_t>(value);
            line[offset + 1] = static_cast<uint8_t>(value >> 8);
        }
        image.store_code_line(image.code_image().image_address(0, T), line.data());
    }

    void run(const std::string& script) {
        TdrEncoder enc(qv3fx_id);
        std::string error;
        ASSERT_TRUE(enc.add_script(script, &error)) << error;
        const std::vector<uint8_t> bytes = enc.bytes();
        list.setup(config, &source);
        uint32_t raw = 0, out = 0;
        uint8_t fatal = 0;
        list.decode_tdr_blocks(bytes.data(), static_cast<uint32_t>(bytes.size()), raw, fatal);
        ASSERT_EQ(fatal, 0);
        list.post_process(true, out, true);
    }

    const FlowRecord& flow(uint32_t j) const { return list.flow()[j]; }

    ProgramImage image;
    MessageList list;
    ProgramImageCode source;
    TestConfigK3g config;
    static TempDir* dir_;
    static std::string* elf_;
};
TempDir* ElfFlowTest::dir_ = nullptr;
std::string* ElfFlowTest::elf_ = nullptr;

TEST_F(ElfFlowTest, FunctionNamesComeFromTheFile) {
    run("PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=6\n");
    EXPECT_EQ(flow(1).address, T + 2);
    EXPECT_STREQ(list.post_processor().function_name(flow(1)), "main");
    EXPECT_EQ(flow(1).function_offset, 2u);
    EXPECT_EQ(list.post_processor().get_error_counter()->edem, 0u);
}

// The IP's record covers the 16-bit NOP at T (four bytes are read there); the increment's record
// ends at the 32-bit instruction at T + 2.
TEST_F(ElfFlowTest, DeviceCodeDifferingFromTheFile) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, uint16_t>>
            device;        // halfwords of target memory that differ
        bool device_line;  // target memory holds the line at all
        uint8_t ip_mark;
        uint8_t increment_mark;
    };
    const std::vector<Case> cases = {
        {"file only", {}, false, 0, 0},
        {"same code", {}, true, 0, 0},
        {"32-bit instruction differs", {{4, 0x0100}}, true, 0, EDEM},
        // Only the 16-bit instruction's own halfword counts at the IP.
        {"16-bit instruction differs", {{0, 0x9000}}, true, EDEM, 0},
        {"debugger's 16-bit DEBUG in target memory", {{0, 0xA000}}, true, 0, 0},
        {"debugger's 32-bit DEBUG in target memory", {{2, 0x010D}, {4, 0x0100}}, true, 0, 0},
    };
    for (const Case& c : cases) {
        image.code_image().drop_all();
        if (c.device_line) store_device_line(c.device);
        run("PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=6\n");
        EXPECT_EQ(flow(0).address, T) << c.name;
        EXPECT_EQ(flow(1).address, T + 2) << c.name;
        EXPECT_EQ(flow(0).error_mark, c.ip_mark) << c.name;
        EXPECT_EQ(flow(1).error_mark, c.increment_mark) << c.name;
        const uint32_t marked = (c.ip_mark != 0) + (c.increment_mark != 0);
        EXPECT_EQ(list.post_processor().get_error_counter()->edem, marked) << c.name;
        // A marked record has no function name.
        EXPECT_EQ(list.post_processor().function_name(flow(1)) == nullptr, c.increment_mark != 0)
            << c.name;
    }
}

}  // namespace
}  // namespace zept::test
