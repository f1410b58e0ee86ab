// Program-flow reconstruction with code from the program image: the instruction bytes come from
// code lines stored in its code image (as a trace file's code section delivers them) and function
// names from trace-file symbols.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>

#include "list_fixture.h"
#include "program_image/program_image.h"

namespace zept::test {
namespace {

class CodeImageFlowTest : public ::testing::Test {
protected:
    CodeImageFlowTest() : list(std::make_unique<DisasmClassifier>()), source(image) {
        image.set_device(qv3fx_id, nullptr);
    }

    // Stores instruction words from `at` as code lines (the rest of each line is 0: NOP).
    void put(uint32_t at, const std::vector<uint32_t>& words) {
        std::map<uint32_t, std::array<uint8_t, 32>> lines;
        for (uint32_t w : words) {
            const uint32_t n = (w & 1) ? 4 : 2;
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t a = at + i;
                auto it = lines.find(a & ~31u);
                if (it == lines.end())
                    it = lines.emplace(a & ~31u, std::array<uint8_t, 32>{}).first;
                it->second[a & 31] = static_cast<uint8_t>(w >> (8 * i));
            }
            at += n;
        }
        // Trace files keep code under the address the code image reads it from.
        for (const auto& [address, bytes] : lines)
            image.store_code_line(image.code_image().image_address(0, address), bytes.data());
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
        list.post_process(true, out, true);
    }

    const FlowRecord& flow(uint32_t j) const { return list.flow()[j]; }

    ProgramImage image;
    MessageList list;
    ProgramImageCode source;
    TestConfigK3g config;
};

TEST_F(CodeImageFlowTest, SequenceOfMixedSizes) {
    put(0x80000100, {nop16(), add32(), nop16(), call16(0x40)});
    image.add_trace_file_code_symbol(0x80000100, 0x40, "loop");
    run("PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=6\nPTU_TCX.IPI b=4\n");
    EXPECT_EQ(flow(1).first_address, 0x80000100u);
    EXPECT_EQ(flow(1).address, 0x80000102u);
    EXPECT_EQ(flow(1).target, 0x80000106u);
    EXPECT_EQ(flow(2).address, 0x80000108u);
    EXPECT_EQ(flow(2).flow_type, ZEPTDL_FIT_CALL);
    EXPECT_EQ(flow(2).target, 0x80000148u);
    EXPECT_STREQ(list.post_processor().function_name(flow(2)), "loop");
    EXPECT_EQ(flow(2).function_offset, 8u);
    EXPECT_EQ(flow(2).call_depth, 128);
}

TEST_F(CodeImageFlowTest, CallFlowCallAndReturn) {
    config.blocks[0] = {192, 1, 0, 0, 0};
    put(0x80000200, {call32(0x100), nop16(), ret16()});
    run("PTU_TCX.IPA b=0x80000204\nPTU_TCX.IPR b=0x8000020A d=0x80000500\n");
    EXPECT_EQ(flow(0).address, 0x80000200u);
    EXPECT_EQ(flow(0).flow_type, ZEPTDL_FIT_CALL);
    EXPECT_EQ(flow(0).target, 0x80000300u);
    EXPECT_EQ(flow(1).address, 0x80000208u);
    EXPECT_EQ(flow(1).flow_type, ZEPTDL_FIT_RET);
    EXPECT_EQ(flow(1).target, 0u);
}

TEST_F(CodeImageFlowTest, NoCodeAtAllGivesNoAddress) {
    run("PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=6\n");
    EXPECT_EQ(flow(0).address, 0u);
    EXPECT_EQ(flow(0).flow_type, 0);
    EXPECT_EQ(flow(1).address, 0u);
    EXPECT_EQ(list.post_processor().get_error_counter()->sum_of_all, 0u);
}

// While the program image collects accessed addresses, post-processing hands it the addresses of
// the data accesses; a trace-file writer then lists the data symbols that hold them.
TEST_F(CodeImageFlowTest, DataAccessesGoToTheProgramImageWhileItCollects) {
    image.add_trace_file_data_symbol(0x70000100, 0x10, "touched");
    image.add_trace_file_data_symbol(0x70000200, 0x10, "untouched");
    const std::vector<RawMessage> records = {rec(160, 131, 176, 0x70000104),
                                             rec(160, 130, 176, 0x70000300)};
    SymbolInfo symbol{};
    for (bool collect : {false, true}) {
        image.set_code_source(ZCTRL_RCFD_ELF_ONLY, collect);
        list.setup(config, &source);
        list.assign_raw(records.data(), static_cast<uint32_t>(records.size()));
        uint32_t out = 0;
        list.post_process(true, out, true);
        std::vector<std::string> listed;
        for (bool first = true; image.next_data_symbol(&symbol, first); first = false)
            listed.push_back(symbol.name);
        EXPECT_EQ(listed,
                  collect ? std::vector<std::string>{"touched"} : std::vector<std::string>{})
            << collect;
    }
}

}  // namespace
}  // namespace zept::test
