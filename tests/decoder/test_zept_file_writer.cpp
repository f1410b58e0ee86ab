// The trace-file writer's pieces: data rows of hexadecimal bytes, the file's sections in order with
// the symbols and code that the decoding touched, write failures reported with the C library's
// text, and the trace-file handle.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "config_model/config_factory.h"
#include "config_model/config_object/config_regs.h"
#include "config_model/config_object/zept_file_lines.h"
#include "config_model/config_object/zeptc_format.h"
#include "decoder/trace_files/trace_file_handle.h"
#include "decoder/trace_files/zept_file_writer.h"
#include "tests/temp_file.h"
#include "program_image/program_image.h"
#include "trace_decoding/dump_import.h"

namespace zept {
namespace {

using test::File;
using test::rest_of_file;

// Splits text at each newline, with no newline kept in any piece; a final newline adds no empty
// last line, so "a\n\nb\n" gives {"a", "", "b"}, and empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Builds a configuration object from a zeroed record in which only the two device codes and vsi
// are set; when apply_zeptc makes nothing, the failed expectation is recorded and the null pointer
// is returned.
std::unique_ptr<CZeptConfigRegs> configure(uint32_t zept_device, uint32_t device_type) {
    zeptl_zeptc_st empty;
    std::memset(&empty, 0, sizeof empty);
    empty.zept_device = zept_device;
    empty.device_type = device_type;
    empty.vsi = 1500;
    std::unique_ptr<CZeptConfigRegs> made = apply_zeptc(empty);
    EXPECT_NE(made, nullptr);
    return made;
}

// A unique directory under /tmp, which mkdtemp makes by filling in the XXXXXX; the destructor
// removes it and everything written in it.
class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/zept_writer_XXXXXX";
        path_ = mkdtemp(name);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Byte i is the low 8 bits of i * 7 + i / 256, so the pattern shifts by one after each 256 bytes
// and rows at different offsets hold different bytes; for example, i = 37 gives 259, stored as 3,
// and i = 256 gives 1793, stored as 1.
std::vector<uint8_t> counting_bytes(uint32_t n) {
    std::vector<uint8_t> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return v;
}

// Byte i holds the value i, so the expected row "1F 1E ... 00 " shows that the bytes are written
// from last to first, each as two hex digits and a space, 96 characters in all.
TEST(HexDataRow, BytesLastFirstWithTheTrailerOfTheirPlace) {
    uint8_t bytes[32];
    for (int i = 0; i < 32; ++i) bytes[i] = static_cast<uint8_t>(i);
    std::string all;
    for (int i = 31; i >= 0; --i) {
        char b[4];
        std::snprintf(b, sizeof b, "%2.2X ", i);
        all += b;
    }
    struct Case {
        uint32_t count, offset;
        bool qbrx;
        std::string text;
    };
    // clang-format off
    const Case cases[] = {
        {32, 0, true, all + "  QBRX  0\n"},
        {32, 0x20, true, all + "  0020\n"},
        {32, 0x3E0, true, all + "  qline 0\n"},
        {32, 0x400, true, all + "  QBRX  1\n"},
        {32, 0x7E0, true, all + "  qline 1\n"},
        {32, 0x0, false, all + "  0000\n"},
        {32, 0x3E0, false, all + "  03E0\n"},
        {32, 0x12340, false, all + "  12340\n"},
        {3, 0x40, false, "02 01 00   0040\n"},  // a short last row holds only the bytes there are
    };
    // clang-format on
    for (const Case& c : cases) {
        // The returned count is the length of the text written, without the terminating NUL.
        char row[hex_row_capacity];
        const size_t n = format_hex_data_row(row, sizeof row, bytes, c.count, c.offset, c.qbrx);
        EXPECT_EQ(std::string(row), c.text);
        EXPECT_EQ(n, c.text.size());
    }
    // A 40-byte buffer cannot hold the 96 byte characters, so nothing is written, 0 is returned,
    // and the "x" put there beforehand is replaced by an empty string.
    char tiny[40] = "x";
    EXPECT_EQ(format_hex_data_row(tiny, sizeof tiny, bytes, 32, 0, true), 0u);
    EXPECT_STREQ(tiny, "");
    // 105 bytes hold the 96 byte characters, but the 10 characters of "  QBRX  0\n" and the NUL
    // would need 107, so the whole row is refused rather than cut short.
    char just[3 * 32 + 9];  // room for the bytes, not for the trailer
    EXPECT_EQ(format_hex_data_row(just, sizeof just, bytes, 32, 0, true), 0u);
}

// Each test gets a new, empty program image and its own temporary directory.
class WriterTest : public ::testing::Test {
protected:
    WriterTest() { image = std::make_unique<ProgramImage>(); }

    // Writes to a temporary file and returns its text.
    std::string write(CZeptConfigRegs& regs, const std::vector<uint8_t>& data, bool symbols,
                      bool hex) {
        // std::tmpfile's file is removed when it is closed; the stream is rewound after writing so
        // the whole text can be read back.
        File f(std::tmpfile());
        EXPECT_EQ(write_zept_stream(f.get(), regs, *image, data.data(),
                                    static_cast<uint32_t>(data.size()), false, symbols, hex),
                  0);
        std::rewind(f.get());
        return rest_of_file(f.get());
    }

    std::unique_ptr<ProgramImage> image;
    TempDir dir;
};

// Only symbols that a lookup or an access reached should be written: "untouched" and "unread" are
// added but never looked up, so the expected text below leaves them out.
TEST_F(WriterTest, SectionsInOrderWithTheTouchedSymbolsAndCode) {
    const std::unique_ptr<CZeptConfigRegs> made_regs = configure(zept_device_k1g_full, 0x1E9083);
    CZeptConfigRegs& regs = *made_regs;
    image->set_device(regs.device_type(), nullptr);
    image->add_trace_file_code_symbol(0x80000100, 0x20, "main");
    image->add_trace_file_code_symbol(0x80000200, 0x40, "untouched");
    image->add_trace_file_code_symbol(0x80000300, 0x1A, "helper");
    image->add_trace_file_data_symbol(0x70000010, 4, "counter");
    image->add_trace_file_data_symbol(0x70000020, 4, "unread");
    uint8_t line[32] = {};
    for (int i = 0; i < 32; ++i) line[i] = static_cast<uint8_t>(0xA0 + i);
    image->store_code_line(0xA0000100, line);
    image->set_code_source(ZCTRL_RCFD_DEVICE, true);
    SymbolInfo s{};
    // The lookup at 0x80000304 falls inside "helper" (0x80000300 plus 0x1A), so that symbol is
    // written, but no code line is.
    image->get_code_symbol(0, 0x80000304, 2, &s, nullptr,
                           nullptr);  // no code there: no line written
    image->get_code_symbol(0, 0x80000102, 2, &s, nullptr, nullptr);
    image->record_data_access(0x70000012);

    const std::vector<uint8_t> data = counting_bytes(100);
    const std::string text = write(regs, data, true, false);
    const std::vector<std::string> lines = lines_of(text);

    // Header and configuration as the configuration text format writes them.
    EXPECT_NE(text.find("ZeptToolUsed=\"ZEPT library C3.2.0 D3.5.0\"\n"), std::string::npos);
    // Fails if the configuration part contains a ZeptConfigVariantUsed line.
    EXPECT_EQ(text.find("ZeptConfigVariantUsed"), std::string::npos);
    // The symbols keyword has to follow an empty line; the search includes both newlines so that a
    // keyword anywhere else does not match.
    const size_t symbols = text.find("\n\nSTART_OF_SYMBOLS_IN_TRACE\n");
    ASSERT_NE(symbols, std::string::npos);
    EXPECT_LT(text.find("START_OF_ZEPT_CONFIG\n"), symbols);
    // Skips the two newlines so that the text starts at the keyword.
    const std::string after = text.substr(symbols + 2);
    const std::string expected =
        "START_OF_SYMBOLS_IN_TRACE\n"
        "CS@80000100   20 main\n"
        "CS@80000300   1A helper\n"
        "\n"
        "DS@70000010    4 counter\n"
        "\n"
        "START_OF_CODE_IN_TRACE\n" +
        std::string(zept_code_ruler_line) +
        "C@A0000100 BFBEBDBC BBBAB9B8 B7B6B5B4 B3B2B1B0 AFAEADAC ABAAA9A8 A7A6A5A4 A3A2A1A0\n"
        "\n"
        "START_OF_TDR\n";
    // The 32 stored bytes A0 to BF come out as eight 4-byte words, last byte first, which is why
    // the code line starts with BFBEBDBC.
    ASSERT_GE(after.size(), expected.size());
    EXPECT_EQ(after.substr(0, expected.size()), expected);
    // With hex set to false, the data follows START_OF_TDR as raw bytes, unchanged, up to the end
    // of the file.
    EXPECT_EQ(after.substr(expected.size()), std::string(data.begin(), data.end()));
    EXPECT_GT(lines.size(), 10u);
}

// 4096 + 17 bytes are used so that the data is not a multiple of a 32-byte row or of a 1024-byte
// block.
TEST_F(WriterTest, WithoutSymbolsTheDataFollowsTheConfigurationAndReadsBack) {
    const std::unique_ptr<CZeptConfigRegs> made_regs = configure(zept_device_k1g_full, 0x1E9083);
    CZeptConfigRegs& regs = *made_regs;
    ASSERT_TRUE(regs.setup_opoint(192));
    const std::vector<uint8_t> data = counting_bytes(4096 + 17);
    File f(std::tmpfile());
    ASSERT_EQ(write_zept_stream(f.get(), regs, *image, data.data(),
                                static_cast<uint32_t>(data.size()), false, false, false),
              0);
    std::rewind(f.get());
    uint32_t device = 0, count = 0, section = 0;
    std::unique_ptr<CZeptConfigRegs> loaded;
    // load_zeptc reads up to the data keyword and leaves the stream at the first data byte, where
    // import_trace_data starts.
    ASSERT_TRUE(load_zeptc(f.get(), &device, &count, &section, 1, &loaded));
    EXPECT_EQ(device, 0x1E9083u);
    EXPECT_EQ(section, zeptc_section_tdr);
    std::vector<uint8_t> back(data.size() + 64);
    uint32_t n = 0, start = 0;
    // The buffer has 64 bytes more than the data; it is then cut down to the count that was read.
    EXPECT_EQ(import_trace_data(f.get(), back.data(), static_cast<uint32_t>(back.size()), n, start),
              DUMP_RAW);
    back.resize(n);
    EXPECT_EQ(back, data);
}

// With hex rows, each case's data section and the number of rows are checked, and so are the row
// trailers in QBRX sections; the bytes imported back must match the bytes written.
TEST_F(WriterTest, QbrxDataAndHexRowsReadBackAsTheSameBytes) {
    struct Case {
        uint32_t zept_device, device_type;
        bool qbrx_data;
        uint32_t section;
        uint32_t size;
    };
    const Case cases[] = {
        {zept_device_k3g, 0x0022B083, false, zeptc_section_qbrx, 2048},
        {zept_device_k1g_full, 0x1E9083, false, zeptc_section_tdr, 32 * 40},
        // QBRX blocks of a generation-1 file stay QBRX.
        {zept_device_k1g_full, 0x1E9083, true, zeptc_section_qbrx, 1024},
        // TDR data of any length: the last row holds the bytes that are left.
        {zept_device_k1g_full, 0x1E9083, false, zeptc_section_tdr, 18},
        {zept_device_k1g_full, 0x1E9083, false, zeptc_section_tdr, 1},
        {zept_device_k1g_full, 0x1E9083, false, zeptc_section_tdr, 32 * 40 + 31},
        {zept_device_k1g_full, 0x1E9083, false, zeptc_section_tdr, 32 * 300 + 30},
    };
    // Each case makes its own configuration object and a new temporary file.
    for (const Case& c : cases) {
        const std::unique_ptr<CZeptConfigRegs> made_regs = configure(c.zept_device, c.device_type);
        CZeptConfigRegs& regs = *made_regs;
        const std::vector<uint8_t> data = counting_bytes(c.size);
        File f(std::tmpfile());
        ASSERT_EQ(
            write_zept_stream(f.get(), regs, *image, data.data(), c.size, c.qbrx_data, false, true),
            0);
        std::rewind(f.get());
        uint32_t device = 0, count = 0, section = 0;
        std::unique_ptr<CZeptConfigRegs> loaded;
        ASSERT_TRUE(load_zeptc(f.get(), &device, &count, &section, 1, &loaded));
        EXPECT_EQ(section, c.section);
        const long data_start = std::ftell(f.get());
        const std::vector<std::string> rows = lines_of(rest_of_file(f.get()));
        // One row per 32 bytes, rounded up: 18 bytes give 1 row, and 32 * 40 + 31 = 1311 bytes
        // give 41 rows.
        ASSERT_EQ(rows.size(), (c.size + 31) / 32);
        if (c.section == zeptc_section_qbrx) {
            // 32 rows per block: the block number behind the first and the last, offsets between.
            for (uint32_t i = 0; i < rows.size(); ++i) {
                // The trailer starts after the 96 characters of the 32 bytes. Only QBRX sections
                // reach this point, and their sizes (2048 and 1024) fill every row.
                const std::string trailer = rows[i].substr(32 * 3);
                char want[32];
                // Rows 0, 32, 64 ... start a 1024-byte block and show "QBRX" with the block
                // number; rows 31, 63 ... end it with "qline"; the rest show the byte offset, so
                // row 33 shows 0420.
                if (i % 32 == 0)
                    std::snprintf(want, sizeof want, "  QBRX  %u", i / 32);
                else if (i % 32 == 31)
                    std::snprintf(want, sizeof want, "  qline %u", i / 32);
                else
                    std::snprintf(want, sizeof want, "  %4.4X", i * 32);
                EXPECT_EQ(trailer, want) << i;
            }
        }
        // Reading the rows moved the stream to the end, so it is set back to the first data byte
        // before the import.
        std::fseek(f.get(), data_start, SEEK_SET);
        std::vector<uint8_t> back(c.size + 64);
        uint32_t n = 0, start = 0;
        EXPECT_EQ(
            import_trace_data(f.get(), back.data(), static_cast<uint32_t>(back.size()), n, start),
            DUMP_HEX_ROWS);
        back.resize(n);
        EXPECT_EQ(back, data);
    }
}

// The write reports through a text pointer, which is set to null on success and when the file
// cannot be opened.
TEST_F(WriterTest, FailuresAreReported) {
    const std::unique_ptr<CZeptConfigRegs> made_regs = configure(zept_device_k1g_full, 0x1E9083);
    CZeptConfigRegs& regs = *made_regs;
    const std::vector<uint8_t> data = counting_bytes(256);
    const char* text = "unchanged";
    // A file that cannot be opened: -1 and no text.
    EXPECT_EQ(write_zept_file(dir.file("no/such/dir.zept").c_str(), regs, *image, data.data(), 256,
                              false, false, false, &text),
              -1);
    EXPECT_EQ(text, nullptr);
    // No trace data: refused with a text, no file made.
    EXPECT_EQ(write_zept_file(dir.file("none.zept").c_str(), regs, *image, nullptr, 0, false, false,
                              false, &text),
              -1);
    EXPECT_STREQ(text, no_trace_data_to_write);
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.zept")));
    // A device that takes no byte: the C library's text of its error.
    if (std::FILE* full = std::fopen("/dev/full", "wb")) {
        std::fclose(full);
        for (bool hex : {false, true}) {
            EXPECT_EQ(write_zept_file("/dev/full", regs, *image, data.data(), 256, false, true, hex,
                                      &text),
                      -1);
            ASSERT_NE(text, nullptr);
            // Both the raw form and the hex-row form must pass on the C library's text for the
            // error.
            EXPECT_STREQ(text, std::strerror(ENOSPC));
        }
    }
    // Success: 0 and no text.
    text = "unchanged";
    EXPECT_EQ(write_zept_file(dir.file("ok.zept").c_str(), regs, *image, data.data(), 256, false,
                              false, false, &text),
              0);
    EXPECT_EQ(text, nullptr);
    EXPECT_TRUE(std::filesystem::exists(dir.file("ok.zept")));
}

// Checks the handle's names, its tool text, truncation when a file is opened again, and how a
// failed open is reported.
TEST(TraceFileHandle, NamesTextsAndFailures) {
    TempDir dir;
    TraceFileHandle h;
    EXPECT_STREQ(h.current_name(), "");
    ASSERT_EQ(h.open(dir.file("a.zept").c_str()), 0);
    EXPECT_NE(h.file(), nullptr);
    EXPECT_EQ(h.current_name(), dir.file("a.zept"));
    EXPECT_EQ(std::fputs("abc", h.file()) >= 0, true);
    EXPECT_EQ(h.flush(), 0);
    EXPECT_EQ(std::filesystem::file_size(dir.file("a.zept")), 3u);
    // Opening again truncates.
    ASSERT_EQ(h.open(dir.file("a.zept").c_str()), 0);
    EXPECT_EQ(std::filesystem::file_size(dir.file("a.zept")), 0u);

    // Setting the next name returns 1023 here and leaves no file open, while current_name reports
    // the new name; the following close clears both names.
    EXPECT_EQ(h.set_next_name(dir.file("b.zept").c_str()), 1023);
    EXPECT_EQ(h.file(), nullptr);
    EXPECT_EQ(h.current_name(), dir.file("b.zept"));
    EXPECT_EQ(h.close(), 0);
    EXPECT_STREQ(h.current_name(), "");
    EXPECT_STREQ(h.next_name(), "");

    const std::string long_text(2000, 't');
    // Text longer than 1023 characters is kept only up to its first 1023 characters; a null text
    // empties it, and 1023 is still returned.
    EXPECT_EQ(h.set_tool_text(long_text.c_str()), 1023);
    EXPECT_EQ(std::string(h.tool_text()), long_text.substr(0, 1023));
    EXPECT_EQ(h.set_tool_text(nullptr), 1023);
    EXPECT_STREQ(h.tool_text(), "");

    // A failed open gives -1, sets the handle's open-error text and leaves the file name empty.
    EXPECT_EQ(h.open(dir.file("no/such/dir.zept").c_str()), -1);
    EXPECT_STREQ(h.error_text(), trace_file_open_error);
    EXPECT_STREQ(h.file_name(), "");
    // A name that does not fit is not opened under a shortened name.
    const std::string long_name = dir.file(std::string(1100, 'n'));
    // The name is about 1100 characters after the directory, and the open is refused with -1.
    EXPECT_EQ(h.open(long_name.c_str()), -1);
    EXPECT_EQ(h.open(nullptr), -1);
    EXPECT_EQ(h.flush(), 0);  // nothing open
    EXPECT_EQ(h.close(), 0);
}

// Write errors on /dev/full must show in flush and close, whether the failing write was held in
// the stream's buffer or not.
TEST(TraceFileHandle, FlushAndCloseReportWriteErrors) {
    std::FILE* probe = std::fopen("/dev/full", "wb");
    if (probe == nullptr) GTEST_SKIP() << "no /dev/full";
    std::fclose(probe);
    // A small write waits in the stream's buffer and fails when it is flushed; a write larger than
    // the buffer goes out at once, fails there, and leaves only the stream's error state behind.
    const std::string small = "data";
    const std::string large(1 << 20, 'x');
    struct Case {
        const std::string* text;
        bool close;
        const char* error;
    };
    // The large cases give no expected text, because after an fwrite that already failed only the
    // stream's error flag is left, not necessarily the errno of the failure.
    const Case cases[] = {
        {&small, false, std::strerror(ENOSPC)},
        {&small, true, std::strerror(ENOSPC)},
        {&large, false, nullptr},
        {&large, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.text->size()) + (c.close ? " close" : " flush"));
        TraceFileHandle h;
        ASSERT_EQ(h.open("/dev/full"), 0);
        std::fwrite(c.text->data(), 1, c.text->size(), h.file());
        // Either call must give -1 and a non-empty error text.
        EXPECT_EQ(c.close ? h.close() : h.flush(), -1);
        EXPECT_STRNE(h.error_text(), "");
        if (c.error != nullptr) {
            EXPECT_STREQ(h.error_text(), c.error);
        }
        if (c.close) {
            EXPECT_EQ(h.file(), nullptr);
        } else {
            // A second flush still gives -1, because the stream's error state stays set.
            EXPECT_EQ(h.flush(), -1);  // the failed write stays reported
        }
    }
}

}  // namespace
}  // namespace zept
