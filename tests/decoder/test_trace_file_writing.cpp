// The decoder context's trace-file writer and message export, in the test program: the export's
// tab-separated rows, and the failures of both. (A written trace reloading to the same messages is
// the round-trip table of test_trace_file_round_trip.cpp.)
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "decoder/decoder_context.h"
#include "decoder/trace_files/zept_file_writer.h"
#include "decoder_library.h"
#include "library_samples.h"

namespace zept_dl_test {
namespace {

using zept::g_decoder_context;
using zept::test::ZeptSample;

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t at = 0;
    for (;;) {
        const size_t end = text.find(sep, at);
        parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) return parts;
        at = end + 1;
    }
}

// Writes a sample file with a configuration object of the test program's own.
void make_sample(const std::string& path, const SampleSetup& setup, const ZeptSample& sample) {
    write_sample(path, setup, sample);
}

int load(const std::string& path) {
    const char* text = nullptr;
    const int r = g_decoder_context.load_zept_file_by_name(path.c_str(), &text);
    EXPECT_EQ(text, nullptr) << text;
    return r;
}

// Program flow of CPU 0 over code under the symbol "loop", a call, and a data write to "counter".
ZeptSample flow_sample(const char* script) {
    ZeptSample s;
    s.symbols_section = true;
    s.code_symbols = {
        {0x80000100, 0x40, "loop"}, {0x80000140, 0x20, "callee"}, {0x80000400, 0x10, "unused"}};
    s.data_symbols = {{0xF0000010, 4, "counter"}, {0xF0000100, 4, "unread"}};
    s.code_section = true;
    // Code lines stand under their image address: the cached segment 8 is kept as segment 0xA.
    s.code = {{0xA0000100, 0x0000, 2},
              {0xA0000102, 0x0000000B, 4},
              {0xA0000106, 0x0000, 2},
              {0xA0000108, 0x005C | (0x20u << 8), 2},
              {0xA0000400, 0x0000, 2}};
    s.script = script;
    return s;
}

const char* const flow_script =
    "time 5\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=10\n"
    "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12 size=1\neot\n";

// The rows of one message, each split into its columns.
std::vector<std::vector<std::string>> rows_of(uint32_t i, bool raw_view) {
    std::vector<char> buf(zept::text_row_buffer_size);
    const uint32_t n =
        g_decoder_context.format_text_rows(i, buf.data(), zept::text_row_buffer_size, raw_view);
    const std::string text(buf.data());
    EXPECT_EQ(n, text.size());
    std::vector<std::vector<std::string>> rows;
    if (text.empty()) return rows;
    EXPECT_EQ(text.back(), '\n');
    for (const std::string& line : split(text.substr(0, text.size() - 1), '\n'))
        rows.push_back(split(line, '\t'));
    return rows;
}

class ExportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        path_ = new std::string(scratch_file("flow.zept"));
        make_sample(*path_, SampleSetup{}, flow_sample(flow_script));
    }
    static void TearDownTestSuite() { delete path_; }
    void SetUp() override { ASSERT_EQ(load(*path_), 0); }
    static std::string* path_;
};
std::string* ExportTest::path_ = nullptr;

TEST_F(ExportTest, RowsOfEachKindOfMessage) {
    ASSERT_EQ(g_decoder_context.output_count(), 4u);
    // The start of the flow: one row with every column.
    auto rows = rows_of(0, false);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 16u);
    EXPECT_EQ(rows[0][0], "0");
    EXPECT_EQ(rows[0][3], "");
    EXPECT_EQ(rows[0][4], "5");  // ticks
    EXPECT_EQ(rows[0][8], "IP");
    EXPECT_EQ(rows[0][9], "80000100");
    EXPECT_EQ(rows[0][10], "loop");
    EXPECT_EQ(rows[0][11], "0");
    EXPECT_EQ(rows[0][12], "NOP");
    EXPECT_EQ(rows[0][14], "IP START");

    // A sequence of three instructions: three rows, the first two with -2 and -1 and without the
    // ticks, flow-marker and call-flow columns, the last with every column.
    rows = rows_of(1, false);
    ASSERT_EQ(rows.size(), 3u);
    const char* addresses[] = {"80000102", "80000106", "80000108"};
    const char* offsets[] = {"2", "6", "8"};
    const char* comments[] = {"ADD D0, D0, D0", "NOP", "CALL 0x40"};
    const char* d[] = {"-2", "-1", ""};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(rows[k].size(), 16u);
        EXPECT_EQ(rows[k][0], "1");
        EXPECT_EQ(rows[k][3], d[k]);
        EXPECT_EQ(rows[k][9], addresses[k]);
        EXPECT_EQ(rows[k][10], "loop");
        EXPECT_EQ(rows[k][11], offsets[k]);
        EXPECT_EQ(rows[k][12], comments[k]);
    }
    EXPECT_EQ(rows[0][4], "");
    EXPECT_EQ(rows[2][4], "0");
    EXPECT_EQ(rows[2][8], "IP CALL");

    // A data write: its data, address and data symbol.
    rows = rows_of(2, false);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][7], "12");
    EXPECT_EQ(rows[0][9], "F0000010");
    EXPECT_EQ(rows[0][10], "counter");

    // The raw view continues the last row with the raw-view columns.
    rows = rows_of(1, true);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].size(), 16u);
    ASSERT_EQ(rows[2].size(), 20u);
    EXPECT_EQ(rows[2][16], "PTU_TCX.IPI");

    // No message: no rows.
    EXPECT_TRUE(rows_of(4, true).empty());
}

TEST_F(ExportTest, RowsAreAppendedWholeAndNeverPastTheBuffer) {
    std::vector<char> full(zept::text_row_buffer_size);
    const uint32_t n =
        g_decoder_context.format_text_rows(1, full.data(), zept::text_row_buffer_size, true);
    const std::string text(full.data(), n);
    const size_t first_row = text.find('\n') + 1;
    const size_t two_rows = text.find('\n', first_row) + 1;
    // The three rows without the raw-view columns.
    const std::string plain = text.substr(0, text.find("PTU_TCX") - 1) + "\n";
    struct Case {
        uint32_t capacity;
        size_t kept;
    };
    const Case cases[] = {
        {static_cast<uint32_t>(first_row), 0},  // no room for the terminating zero
        {static_cast<uint32_t>(first_row + 1), first_row},
        {static_cast<uint32_t>(two_rows + 5), two_rows},
        {n, plain.size()},  // the raw-view columns need one byte more: they are left out
        {n + 1, n},
        {0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        std::vector<char> buf(c.capacity + 16, '#');
        EXPECT_EQ(g_decoder_context.format_text_rows(1, buf.data(), c.capacity, true), c.kept);
        if (c.capacity > 0) {
            EXPECT_EQ(std::string(buf.data()),
                      (c.kept == plain.size() ? plain : text).substr(0, c.kept));
        }
        for (size_t k = c.capacity; k < buf.size(); ++k) ASSERT_EQ(buf[k], '#') << k;
    }
}

TEST_F(ExportTest, ExportWritesTheRowsOfTheRange) {
    std::vector<std::string> each;
    std::vector<char> buf(zept::text_row_buffer_size);
    for (uint32_t i = 0; i < 4; ++i) {
        g_decoder_context.format_text_rows(i, buf.data(), zept::text_row_buffer_size, false);
        each.push_back(buf.data());
    }
    struct Case {
        uint32_t first, count;
        uint32_t from, to;
    };
    const Case cases[] = {{0, 0, 0, 4}, {1, 0, 1, 4},   {1, 2, 1, 3},
                          {3, 1, 3, 4}, {2, 100, 2, 4}, {2, 0xFFFFFFFF, 2, 4}};
    const std::string out = scratch_file("rows.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        ASSERT_EQ(g_decoder_context.export_text_rows(out.c_str(), c.first, c.count, false), 0);
        std::string want;
        for (uint32_t i = c.from; i < c.to; ++i) want += each[i];
        EXPECT_EQ(read_file(out), want);
    }
    // A first index beyond the messages makes no file.
    const std::string none = scratch_file("none.txt");
    EXPECT_EQ(g_decoder_context.export_text_rows(none.c_str(), 4, 0, false), -2);
    EXPECT_FALSE(std::filesystem::exists(none));
    EXPECT_EQ(
        g_decoder_context.export_text_rows(scratch_file("no/such/rows.txt").c_str(), 0, 0, false),
        -1);
    // Rows that cannot be written are a failure.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(g_decoder_context.export_text_rows("/dev/full", 0, 0, true), -1);
    }
}

TEST(RoundTrip, NothingToWriteAfterACallersBufferAndFailuresReported) {
    const std::string path = scratch_file("caller.zept");
    make_sample(path, SampleSetup{}, flow_sample(flow_script));
    ASSERT_EQ(load(path), 0);
    // A caller's buffer is not kept: there is nothing to write.
    const std::vector<uint8_t> bytes(
        g_decoder_context.trace_buffer(),
        g_decoder_context.trace_buffer() + g_decoder_context.last_size());
    const char* text = nullptr;
    g_decoder_context.decode_tdr(bytes.data(), static_cast<uint32_t>(bytes.size()), &text,
                                 ZEPTDL_DM_SINGLE);
    const std::string none = scratch_file("none.zept");
    EXPECT_EQ(g_decoder_context.write_zept_file(none.c_str(), true, false, &text), -1);
    EXPECT_STREQ(text, zept::no_trace_data_to_write);
    EXPECT_FALSE(std::filesystem::exists(none));

    ASSERT_EQ(load(path), 0);
    text = "unchanged";
    EXPECT_EQ(g_decoder_context.write_zept_file(scratch_file("no/such/x.zept").c_str(), false,
                                                false, &text),
              -1);
    EXPECT_EQ(text, nullptr);
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(g_decoder_context.write_zept_file("/dev/full", false, false, &text), -1);
        EXPECT_STREQ(text, std::strerror(ENOSPC));
    }
    text = "unchanged";
    EXPECT_EQ(g_decoder_context.load_zept_file_by_name(scratch_file("missing.zept").c_str(), &text),
              -1);
    EXPECT_EQ(text, nullptr);
}

TEST(SecondUnitOnly, ReadsBothSourceMultiplexers) {
    ASSERT_TRUE(g_decoder_context.apply_config(config_record(k3g_setup())));
    zept::CZeptConfigRegs& regs = *g_decoder_context.config();
    const uint32_t base = regs.descriptor()->zept_base;
    struct Case {
        uint32_t first, second;
        bool only_second;
    };
    const Case cases[] = {{0, 0, false}, {1, 0, false}, {0, 2, true}, {3, 2, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(regs.set_reg(base + 0x14, c.first));
        ASSERT_TRUE(regs.set_reg(base + 0x40014, c.second));
        EXPECT_EQ(g_decoder_context.second_unit_only(), c.only_second)
            << c.first << " " << c.second;
    }
}

}  // namespace
}  // namespace zept_dl_test
