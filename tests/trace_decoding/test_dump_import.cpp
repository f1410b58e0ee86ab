// Memory-dump import: every dump form written from the same trace bytes is recognised and
// imported to those bytes, with "\n" and "\r\n" line ends, from a data section that starts behind
// the header of a trace file; plus the rules that end an import and the capacity limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "decoding_fixture.h"
#include "trace_decoding/dump_import.h"

namespace zept {
namespace {

// A trace file in a temporary file, opened in binary mode: a header line, then the data section.
// The file stands at the first byte of the data section.
class DataSection {
public:
    explicit DataSection(const std::string& data) {
        file_ = std::tmpfile();
        const std::string head = "START_OF_TDR\n";
        std::fwrite(head.data(), 1, head.size(), file_);
        std::fwrite(data.data(), 1, data.size(), file_);
        std::fseek(file_, static_cast<long>(head.size()), SEEK_SET);
    }
    ~DataSection() { std::fclose(file_); }
    DataSection(const DataSection&) = delete;
    DataSection& operator=(const DataSection&) = delete;
    std::FILE* file() const { return file_; }

    // Imports with the given capacity; returns the bytes.
    std::vector<uint8_t> import(uint32_t capacity, uint32_t* form, uint32_t* start) {
        std::vector<uint8_t> buf(capacity + 16, 0xEE);
        uint32_t count = 12345, addr = 0;
        const uint32_t f = import_trace_data(file_, buf.data(), capacity, count, addr);
        EXPECT_LE(count, capacity);
        for (size_t i = capacity; i < buf.size(); ++i)
            EXPECT_EQ(buf[i], 0xEE) << "written beyond the capacity";
        buf.resize(count);
        if (form) *form = f;
        if (start) *start = addr;
        return buf;
    }

private:
    std::FILE* file_ = nullptr;
};

// The section of `text` is read as raw bytes, every byte as it stands.
void expect_raw(const std::string& text) {
    SCOPED_TRACE(text);
    DataSection section(text);
    uint32_t form = 0;
    const std::vector<uint8_t> got = section.import(1 << 16, &form, nullptr);
    EXPECT_EQ(form, DUMP_RAW);
    EXPECT_EQ(std::string(got.begin(), got.end()), text);
}

std::string hex2(uint32_t v) {
    char t[4];
    std::snprintf(t, sizeof t, "%02X", v & 0xFF);
    return t;
}

std::string hex8(uint32_t v) {
    char t[12];
    std::snprintf(t, sizeof t, "%08X", v);
    return t;
}

uint32_t word_at(const std::vector<uint8_t>& b, size_t i) {
    return b[i] | b[i + 1] << 8 | b[i + 2] << 16 | static_cast<uint32_t>(b[i + 3]) << 24;
}

// One line of 32 bytes of a hex-row dump: the line holds them last byte first.
std::string hex_row(const std::vector<uint8_t>& b, size_t at) {
    std::string line;
    for (int i = 31; i >= 0; --i) line += hex2(b[at + i]) + " ";
    return line;
}

std::string write_hex_rows(const std::vector<uint8_t>& b, const char* eol) {
    std::string s;
    for (size_t at = 0; at + 32 <= b.size(); at += 32) s += hex_row(b, at) + eol;
    return s;
}

std::string write_monitor(const std::vector<uint8_t>& b, const char* eol) {
    std::string s =
        std::string("monitor session") + eol + "connected" + eol + "" + eol + "status ok" + eol;
    for (size_t at = 0; at + 32 <= b.size(); at += 32) {
        s += "VQT_ZEPT_ZEPT MON: EMEM dump: " + hex_row(b, at) + eol;
        if (at == 64) s += std::string("VQT_ZEPT_ZEPT MON: note") + eol;
    }
    return s;
}

std::string write_addr_words(const std::vector<uint8_t>& b, uint32_t base, const char* eol) {
    std::string s;
    for (size_t at = 0; at + 16 <= b.size(); at += 16) {
        s += "0x";
        s += hex8(base + static_cast<uint32_t>(at));
        for (int w = 0; w < 4; ++w) {
            s += ' ';
            s += hex8(word_at(b, at + 4 * w));
        }
        s += eol;
    }
    return s;
}

std::string write_window(const std::vector<uint8_t>& b, uint32_t base, uint32_t words, bool header,
                         const char* prefix, const char* eol) {
    std::string s;
    if (header)
        s +=
            words == 8
                ? "_____address|________0________4________8________C________0________4________8________C"
                : "_____address|________0________4________8________C";
    if (header) s += eol;
    const uint32_t row = 4 * words;
    for (size_t at = 0; at + row <= b.size(); at += row) {
        s += prefix;
        s += hex8(base + static_cast<uint32_t>(at));
        s += '|';
        s += at % 64 ? ' ' : '*';
        for (uint32_t w = 0; w < words; ++w) {
            if (w) s += ' ';
            s += hex8(word_at(b, at + 4 * w));
        }
        s += eol;
    }
    return s;
}

// "#SOF" frames of four chunks; `chunk_lines` two-byte lines per chunk (512 fill a chunk, which is
// then followed by two ignored lines; fewer end with a one-byte line).
std::string write_sof(const std::vector<uint8_t>& b, uint32_t chunk_lines, const char* eol) {
    std::string s = std::string("capture") + eol;
    size_t at = 0;
    while (at < b.size()) {
        s += std::string("#SOF frame") + eol;
        for (int chunk = 0; chunk < 4; ++chunk) {
            for (uint32_t l = 0; l < chunk_lines && at + 2 <= b.size(); ++l, at += 2)
                s += hex2(b[at]) + " " + hex2(b[at + 1]) + eol;
            if (chunk_lines == 512)
                s += std::string("-- chunk end --") + eol + "AA BB" + eol;  // read and ignored
            else
                s += std::string("FF") + eol;
        }
        s += std::string("#EOF") + eol;
    }
    return s;
}

std::vector<uint8_t> trace_bytes(size_t n) {
    test::TdrEncoder enc(test::qv1fx_id);
    std::string script;
    for (int i = 0; enc.nibble_count() < 2 * n; ++i) {
        script = "PTU_TCX.IPA b=" + std::to_string(0x80000000u + 4u * i) +
                 "\nDTU_SPB.DTWD d=" + std::to_string(i * 77) + " size=2\nidle 1\n";
        enc.add_script(script);
    }
    std::vector<uint8_t> b = enc.bytes();
    b.resize(n);
    b[5] = 0x0D;  // a carriage return and a line feed inside the raw bytes
    b[6] = 0x0A;
    b[7] = 0x00;
    return b;
}

struct FormCase {
    const char* label;
    uint32_t form;
    bool has_address;
};

TEST(DumpImport, EveryFormImportsToTheRawBytes) {
    const std::vector<uint8_t> raw = trace_bytes(4096);
    const uint32_t base = 0x90000000;
    for (const char* eol : {"\n", "\r\n"}) {
        const std::string crlf = eol[0] == '\r' ? ", CRLF" : "";
        const struct {
            std::string label;
            std::string text;
            uint32_t form;
            uint32_t start;
        } cases[] = {
            {"hex rows", write_hex_rows(raw, eol), DUMP_HEX_ROWS, dump_unknown_address},
            {"address words", write_addr_words(raw, base, eol), DUMP_ADDR_WORDS, base},
            {"window 4 with header", write_window(raw, base, 4, true, "EEC:", eol), DUMP_WINDOW_4,
             base},
            {"window 8 with header", write_window(raw, base, 8, true, "EEC:", eol), DUMP_WINDOW_8,
             base},
            {"window 4 without header", write_window(raw, base, 4, false, "EEC:", eol),
             DUMP_WINDOW_4, base},
            {"window 8 without header, D lines", write_window(raw, base, 8, false, "  D:", eol),
             DUMP_WINDOW_8, base},
            {"monitor text", write_monitor(raw, eol), DUMP_MONITOR_TEXT, dump_unknown_address},
            {"SOF frames, full chunks", write_sof(raw, 512, eol), DUMP_SOF_FRAMES,
             dump_unknown_address},
            {"SOF frames, short chunks", write_sof(raw, 100, eol), DUMP_SOF_FRAMES,
             dump_unknown_address},
            {"raw", std::string(raw.begin(), raw.end()), DUMP_RAW, 0},
        };
        for (const auto& c : cases) {
            DataSection section(c.text);
            uint32_t form = 0, start = 0;
            const std::vector<uint8_t> got = section.import(1 << 20, &form, &start);
            EXPECT_EQ(form, c.form) << c.label << crlf;
            EXPECT_EQ(start, c.start) << c.label << crlf;
            EXPECT_EQ(got, raw) << c.label << crlf;
        }
    }
}

TEST(DumpImport, AddressWordRows) {
    DataSection first("0x80000000 00000001 00000002 00000003 00000004\n");
    uint32_t form = 0, start = 0;
    std::vector<uint8_t> got = first.import(64, &form, &start);
    EXPECT_EQ(form, DUMP_ADDR_WORDS);
    EXPECT_EQ(start, 0x80000000u);
    ASSERT_EQ(got.size(), 16u);
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[1], 0);
    EXPECT_EQ(got[4], 2);

    // An address that jumps by 32 ends the import after the previous row; a blank line is skipped.
    DataSection jump(
        "0x00000100 00000001 00000002 00000003 00000004\n\n"
        "0x00000110 00000005 00000006 00000007 00000008\n"
        "0x00000130 00000009 0000000A 0000000B 0000000C\n");
    got = jump.import(256, &form, &start);
    EXPECT_EQ(got.size(), 32u);
    EXPECT_EQ(start, 0x100u);

    // A row of other than five values ends the import.
    DataSection short_row(
        "0x00000100 00000001 00000002 00000003 00000004\n"
        "0x00000110 00000005 00000006\n"
        "0x00000120 00000009 0000000A 0000000B 0000000C\n");
    EXPECT_EQ(short_row.import(256, nullptr, nullptr).size(), 16u);
}

TEST(DumpImport, HexRows) {
    std::vector<uint8_t> seq(32);
    for (int i = 0; i < 32; ++i) seq[i] = static_cast<uint8_t>(i);
    std::string line;
    for (int i = 0; i < 32; ++i) line += hex2(i) + " ";  // 00 01 ... 1F
    DataSection one(line + "\n");
    uint32_t form = 0;
    std::vector<uint8_t> got = one.import(64, &form, nullptr);
    EXPECT_EQ(form, DUMP_HEX_ROWS);
    ASSERT_EQ(got.size(), 32u);
    EXPECT_EQ(got[0], 0x1F);
    EXPECT_EQ(got[31], 0x00);

    // An empty line in the middle is skipped; a line of 31 bytes ends the import.
    std::string thirty_one;
    for (int i = 0; i < 31; ++i) thirty_one += hex2(i) + " ";
    DataSection rows(line + "\n\n" + line + "\n" + thirty_one + "\n" + line + "\n");
    EXPECT_EQ(rows.import(256, nullptr, nullptr).size(), 64u);

    // Capacity 64 with ten rows gives 64 bytes.
    std::string ten;
    for (int i = 0; i < 10; ++i) ten += line + "\n";
    DataSection many(ten);
    EXPECT_EQ(many.import(64, nullptr, nullptr).size(), 64u);
    DataSection many_odd(ten);
    EXPECT_EQ(many_odd.import(95, nullptr, nullptr).size(), 64u);
}

// A short last row as a trace-file writer writes it (only the bytes that are left, last byte first,
// then the row's trailer) ends the import with its bytes; other short rows end it without them.
TEST(DumpImport, ShortLastRowWithItsTrailer) {
    std::vector<uint8_t> b(64);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(0xA0 + i);
    // The first `n` bytes of b from `at` on as a row, last byte first.
    auto row = [&b](size_t at, size_t n) {
        std::string line;
        for (size_t i = n; i-- > 0;) line += hex2(b[at + i]) + " ";
        return line;
    };
    const std::string full = row(0, 32) + "  0000\n";
    struct Case {
        const char* label;
        std::string text;
        uint32_t form;
        size_t bytes;  // b's first bytes imported
    };
    const Case cases[] = {
        {"three bytes alone", row(0, 3) + "  0000\n", DUMP_HEX_ROWS, 3},
        {"one byte, no line end", row(0, 1) + "  0000", DUMP_HEX_ROWS, 1},
        {"behind a full row", full + row(32, 18) + "  0020\n", DUMP_HEX_ROWS, 50},
        // The trailer's digits would read as bytes 31 and 32, or 30 to 32, by the row form alone.
        {"31 bytes", full + row(32, 31) + "  0020\n", DUMP_HEX_ROWS, 63},
        {"30 bytes", full + row(32, 30) + "  1FE0\r\n", DUMP_HEX_ROWS, 62},
        {"block trailers", row(0, 5) + "  QBRX  0\n", DUMP_HEX_ROWS, 5},
        {"last row of a block", full + row(32, 7) + "  qline 12  \n", DUMP_HEX_ROWS, 39},
        {"the end, rows behind it", full + row(32, 2) + "  0020\n" + full, DUMP_HEX_ROWS, 34},
        // Other short rows end the import as they stand.
        {"no trailer", full + row(32, 31) + "\n", DUMP_HEX_ROWS, 32},
        {"other text behind", full + row(32, 4) + "  x0020\n", DUMP_HEX_ROWS, 32},
        {"trailer without digits", full + row(32, 4) + "  \n", DUMP_HEX_ROWS, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DataSection section(c.text);
        uint32_t form = 0;
        EXPECT_EQ(section.import(256, &form, nullptr),
                  std::vector<uint8_t>(b.begin(), b.begin() + c.bytes));
        EXPECT_EQ(form, c.form);
    }
    // A short first row without a trailer is no row: the section is raw bytes.
    DataSection bare(row(0, 3) + "\n");
    uint32_t form = 0;
    EXPECT_EQ(bare.import(256, &form, nullptr).size(), 10u);
    EXPECT_EQ(form, DUMP_RAW);
    // A short row that does not fit is not stored.
    DataSection tight(full + row(32, 18) + "  0020\n");
    EXPECT_EQ(tight.import(40, nullptr, nullptr).size(), 32u);
}

TEST(DumpImport, MemoryWindowRows) {
    const std::vector<uint8_t> raw = trace_bytes(256);
    // Rows that do not continue the previous row's address end the import.
    std::string text = write_window(raw, 0x1000, 8, true, "EEC:", "\n");
    const size_t third = text.find("EEC:00001040");
    ASSERT_NE(third, std::string::npos);
    text.replace(third, 12, "EEC:00001060");
    DataSection gap(text);
    uint32_t form = 0, start = 0;
    EXPECT_EQ(gap.import(1024, &form, &start).size(), 64u);
    EXPECT_EQ(form, DUMP_WINDOW_8);
    EXPECT_EQ(start, 0x1000u);

    // A four-word row inside an eight-word export ends it.
    const std::string eight = write_window(raw, 0x1000, 8, true, "EEC:", "\n");
    DataSection mixed(eight.substr(0, eight.find("EEC:00001040")) +
                      "EEC:00001040| 00000001 00000002 00000003 00000004\n" +
                      eight.substr(eight.find("EEC:00001060")));
    EXPECT_EQ(mixed.import(1024, &form, nullptr).size(), 64u);
    EXPECT_EQ(form, DUMP_WINDOW_8);

    // A header line with more on it than the header is not taken as a header.
    const std::string long_text =
        "_____address|________0________4________8________C________0________4________8________C   extra\n"
        "EEC:00001000| 00000001\n";
    DataSection long_header(long_text);
    EXPECT_EQ(long_header.import(1024, &form, nullptr).size(), long_text.size());
    EXPECT_EQ(form, DUMP_RAW);
}

TEST(DumpImport, HeaderLengthCountsOneLineEndWhateverItIs) {
    const std::string h4 = "_____address|________0________4________8________C";
    const std::string h8 = h4 + "________0________4________8________C";
    const std::string row4 = "EEC:00002000| 00000001 00000002 00000003 00000004";
    const std::string row8 = row4 + " 00000005 00000006 00000007 00000008";
    struct Case {
        std::string header;
        std::string row;
        uint32_t form;
    };
    const Case cases[] = {
        {h8 + " ", row8, DUMP_WINDOW_8},    // 86 characters and the line end: shorter than 88
        {h8 + "  ", row8, DUMP_RAW},        // 87 and the line end: too long
        {h4 + "   ", row4, DUMP_WINDOW_4},  // 52 and the line end: shorter than 54
        {h4 + "    ", row4, DUMP_RAW},      // 53 and the line end: too long
    };
    for (const Case& c : cases) {
        for (const char* eol : {"\n", "\r\n"}) {
            DataSection section(c.header + eol + c.row + eol);
            uint32_t form = 0, start = 0;
            const std::vector<uint8_t> got = section.import(1024, &form, &start);
            EXPECT_EQ(form, c.form) << c.header.size() << (eol[0] == '\r' ? " CRLF" : " LF");
            if (c.form != DUMP_RAW) {
                EXPECT_EQ(start, 0x2000u);
                EXPECT_EQ(got.size(), c.form == DUMP_WINDOW_8 ? 32u : 16u);
            }
        }
    }

    // A header that is the last line of the section has no line end to count.
    const struct {
        std::string text;
        uint32_t form;
    } last_lines[] = {
        {h8 + "  ", DUMP_WINDOW_8},    // 87 characters
        {h8 + "   ", DUMP_RAW},        // 88
        {h4 + "    ", DUMP_WINDOW_4},  // 53
        {h4 + "     ", DUMP_RAW},      // 54
    };
    for (const auto& c : last_lines) {
        DataSection section(c.text);
        uint32_t form = 0;
        const std::vector<uint8_t> got = section.import(1024, &form, nullptr);
        EXPECT_EQ(form, c.form) << c.text.size() << " characters, no line end";
        EXPECT_EQ(got.size(), c.form == DUMP_RAW ? c.text.size() : 0u) << c.text.size();
    }
}

TEST(DumpImport, MonitorMarkerFoundFurtherDown) {
    std::vector<uint8_t> seq(32);
    std::string row;
    for (int i = 31; i >= 0; --i) row += hex2(0x40 + i) + " ";
    const std::string text =
        "log start\nline 2\nline 3\nline 4\nVQT_ZEPT_ZEPT MON: EMEM dump: " + row + "\n";
    DataSection section(text);
    const long p0 = std::ftell(section.file());
    EXPECT_EQ(sniff_dump_format(section.file()), DUMP_MONITOR_TEXT);
    EXPECT_EQ(std::ftell(section.file()), p0 + static_cast<long>(text.find("VQT_")));
    uint32_t count = 0;
    uint8_t buf[64];
    read_dump_monitor_text(section.file(), buf, sizeof buf, count);
    ASSERT_EQ(count, 32u);
    EXPECT_EQ(buf[0], 0x40);
    EXPECT_EQ(buf[31], 0x5F);
}

// The markers are looked for in every line of a long section, wherever the line lies and however
// long the lines before it are; the monitor marker decides over an earlier "#SOF", and the file
// then stands at the start of the monitor line.
TEST(DumpImport, MarkersFoundAnywhereInALongSection) {
    const std::string monitor = "VQT_ZEPT_ZEPT MON: EMEM dump: 00\n";
    const std::string long_line =
        std::string(5000, 'x') + "\n";  // longer than any line a reader keeps
    for (size_t filler : {0u, 16000u, 16380u, 16384u, 40000u, 100000u}) {
        SCOPED_TRACE(filler);
        std::string text(filler, 'z');
        for (size_t i = 97; i < text.size(); i += 97) text[i] = '\n';
        text += "\n" + long_line;
        const std::string with_sof = text + "#SOF frame\n" + long_line;
        {
            DataSection section(with_sof + monitor + "tail\n");
            const long p0 = std::ftell(section.file());
            EXPECT_EQ(sniff_dump_format(section.file()), DUMP_MONITOR_TEXT);
            EXPECT_EQ(std::ftell(section.file()), p0 + static_cast<long>(with_sof.size()));
        }
        {
            DataSection section(with_sof + "tail");
            const long p0 = std::ftell(section.file());
            EXPECT_EQ(sniff_dump_format(section.file()), DUMP_SOF_FRAMES);
            EXPECT_EQ(std::ftell(section.file()), p0);
        }
        {
            // A marker beyond the characters a line keeps is not seen.
            DataSection section(text + std::string(1100, 'y') + monitor + std::string(1100, 'y') +
                                "#SOF\n");
            const long p0 = std::ftell(section.file());
            EXPECT_EQ(sniff_dump_format(section.file()), DUMP_RAW);
            EXPECT_EQ(std::ftell(section.file()), p0);
        }
    }
    // A header line too long for its form is not searched for the monitor marker, but for "#SOF".
    const std::string h4 = "_____address|________0________4________8________C";
    {
        DataSection section(h4 + "    VQT_ZEPT_ZEPT MON: EMEM dump: 01\nrow\n");
        EXPECT_EQ(sniff_dump_format(section.file()), DUMP_RAW);
    }
    {
        DataSection section(h4 + "    #SOF\nrow\n");
        EXPECT_EQ(sniff_dump_format(section.file()), DUMP_SOF_FRAMES);
    }
    {
        DataSection section("VQT_ZEPT_ZEPT MON: EMEM dump: 01\n");
        const long p0 = std::ftell(section.file());
        EXPECT_EQ(sniff_dump_format(section.file()), DUMP_MONITOR_TEXT);
        EXPECT_EQ(std::ftell(section.file()), p0);
    }
}

// A monitor log written by a terminal program carries colour codes (ESC sequences) in its lines:
// they are text, in the first line and in the lines before the rows; a terminal's NUL beside them
// on the first row's line is passed over too. Bytes that neither text nor a terminal's output has
// (a control byte beside the escape byte) still make the section raw.
TEST(DumpImport, TerminalColourCodesAreText) {
    std::string row;
    for (int i = 31; i >= 0; --i) row += hex2(0x40 + i) + " ";
    const std::string first_line = "\x1B[0mVQT_ZEPT_ZEPT MON: EMEM dump: " + row + "\n";
    const std::string later_line =
        "\x1B[32mconnected\x1B[0m\n\x1B[1mVQT_ZEPT_ZEPT MON: EMEM dump: " + row + "\n";
    const std::string with_nul =
        std::string("\x1B[0m\0", 5) + "VQT_ZEPT_ZEPT MON: EMEM dump: " + row + "\n";
    for (const std::string& text : {first_line, later_line, with_nul}) {
        DataSection section(text);
        EXPECT_EQ(sniff_dump_format(section.file()), DUMP_MONITOR_TEXT);
        uint32_t count = 0;
        uint8_t buf[64];
        read_dump_monitor_text(section.file(), buf, sizeof buf, count);
        ASSERT_EQ(count, 32u);
        EXPECT_EQ(buf[0], 0x40);
        EXPECT_EQ(buf[31], 0x5F);
    }
    const std::string raw = "\x1B[0m\x01VQT_ZEPT_ZEPT MON: EMEM dump: " + row + "\n";
    DataSection section(raw);
    EXPECT_EQ(sniff_dump_format(section.file()), DUMP_RAW);
}

// A first line is a row of a dump only with its fields apart, as the dumps write them: raw bytes
// that begin with a run of hexadecimal digits (also behind white space) are no row and stay raw,
// however many digits the run holds.
TEST(DumpImport, FirstRowFieldsStandApart) {
    std::string spaced, single;
    for (int i = 0; i < 32; ++i) {
        spaced += "AA ";
        single += "A ";
    }
    const std::string words = " 00000001 00000002 00000003 00000004";
    struct Case {
        const char* label;
        std::string first_line;
        uint32_t form;
    };
    const Case cases[] = {
        {"64 digits", std::string(64, 'A'), DUMP_RAW},
        {"94 digits", std::string(94, 'A'), DUMP_RAW},
        {"64 digits behind carriage returns", "\r\r\r" + std::string(64, 'A'), DUMP_RAW},
        {"two digits, then a run", "AA " + std::string(62, 'A'), DUMP_RAW},
        {"31 bytes, then a run", spaced.substr(0, 93) + std::string(4, 'A'), DUMP_RAW},
        {"an address and 32 digits", "0x" + std::string(40, '1'), DUMP_RAW},
        {"an address of 9 digits", "0x800000001" + words, DUMP_RAW},
        {"a window row without blanks", "EEC:00001000|*" + std::string(32, '2'), DUMP_RAW},
        // The rows as the dumps write them.
        {"32 bytes", spaced, DUMP_HEX_ROWS},
        {"32 bytes of one digit", single, DUMP_HEX_ROWS},
        {"32 bytes behind carriage returns", "\r\r" + spaced, DUMP_HEX_ROWS},
        {"an address and four words", "0x80000000" + words, DUMP_ADDR_WORDS},
        {"a window row", "EEC:00001000|*" + words, DUMP_WINDOW_4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string text = c.first_line + "\n";
        text.append(64, '\0');
        DataSection section(text);
        const long p0 = std::ftell(section.file());
        EXPECT_EQ(sniff_dump_format(section.file()), c.form);
        EXPECT_EQ(std::ftell(section.file()), p0);
        if (c.form != DUMP_RAW) continue;
        DataSection again(text);
        EXPECT_EQ(again.import(1024, nullptr, nullptr),
                  std::vector<uint8_t>(text.begin(), text.end()));
    }
}

// A logged terminal session starts with a line of the terminal's control bytes (a window title
// "ESC ] 0;title BEL", backspaces, a NUL): behind it, the rows of monitor text are found as without
// it. Such a line hides nothing else: behind it, only lines of text that lead to a monitor row
// make a dump, so raw bytes whose first line holds those bytes stay raw.
TEST(DumpImport, TerminalFirstLineBeforeMonitorRows) {
    const std::vector<uint8_t> raw = trace_bytes(1024);
    const std::string monitor = write_monitor(raw, "\r\n");
    const std::string first_lines[] = {
        "\x1B]0;user@bench: ~/zept\x07user@bench:~/zept$ monitor --emem\r\n",
        "montor\b\b\bitor --emem\r\n",
        std::string("session\0 log\n", 13),
        std::string("\0\0\0\x1B]2;mon\x07\b\n", 12),
    };
    for (const std::string& first : first_lines) {
        SCOPED_TRACE(first);
        DataSection section(first + monitor);
        uint32_t form = 0;
        EXPECT_EQ(section.import(4096, &form, nullptr), raw);
        EXPECT_EQ(form, DUMP_MONITOR_TEXT);
    }
    std::string row;
    for (int i = 31; i >= 0; --i) row += hex2(raw[i]) + " ";
    const std::string title = "\x1B]0;title\x07\n";
    struct Case {
        const char* label;
        std::string text;
    };
    const Case raw_cases[] = {
        {"a marker without a row", title + "text\nVQT_ZEPT_ZEPT MON: EMEM dump: 00\n"},
        {"a marker with a run of digits",
         title + "VQT_ZEPT_ZEPT MON: EMEM dump: " + std::string(64, '0') + "\n"},
        {"rows behind a second line of control bytes",
         title + std::string("more\0\n", 6) + "VQT_ZEPT_ZEPT MON: EMEM dump: " + row + "\n"},
        {"rows behind a line of other control bytes",
         title + "\x01\x02\n" + "VQT_ZEPT_ZEPT MON: EMEM dump: " + row + "\n"},
        {"other control bytes in the first line",
         "\x1B]0;title\x07\x01\nVQT_ZEPT_ZEPT MON: EMEM dump: " + row + "\n"},
    };
    for (const Case& c : raw_cases) {
        SCOPED_TRACE(c.label);
        expect_raw(c.text);
    }
}

// The terminal's bytes may stand on the line of the dump's first monitor row, before it: that row
// is read with the others, wherever the terminal's bytes stand. Near misses on such a line stay
// raw.
TEST(DumpImport, FirstMonitorRowOnATerminalsLine) {
    const std::vector<uint8_t> raw = trace_bytes(2048);
    std::string rows;
    for (size_t at = 0; at + 32 <= raw.size(); at += 32)
        rows += "VQT_ZEPT_ZEPT MON: EMEM dump: " + hex_row(raw, at) + "\r\n";
    const std::string prefixes[] = {
        std::string("\0\0", 2),
        "\x1B]0;title\x07",
        "cmd\b\bmd ",
        std::string("log\0 ", 5),
    };
    for (const std::string& prefix : prefixes) {
        SCOPED_TRACE(prefix);
        DataSection section(prefix + rows);
        uint32_t form = 0;
        EXPECT_EQ(section.import(4096, &form, nullptr), raw);
        EXPECT_EQ(form, DUMP_MONITOR_TEXT);
        DataSection read_alone(prefix + rows);
        uint32_t count = 0;
        std::vector<uint8_t> buffer(4096);
        read_dump_monitor_text(read_alone.file(), buffer.data(), 4096, count);
        buffer.resize(count);
        EXPECT_EQ(buffer, raw);
    }
    const std::string log = std::string("log\0 ", 5);
    const std::string raw_cases[] = {
        log + "VQT_ZEPT_ZEPT MON: EMEM dump: 00\n",
        log + "VQT_ZEPT_ZEPT MON: EMEM dump: " + std::string(64, '0') + "\n",
        log + "\x01VQT_ZEPT_ZEPT MON: EMEM dump: " + hex_row(raw, 0) + "\n",
        log + "VQT_ZEPT_ZEPT MON: EMEM " + hex_row(raw, 0) + "\n",
    };
    for (const std::string& text : raw_cases) expect_raw(text);
}

// "#SOF" frames behind a terminal's first line (a window title, a NUL) read as without that line:
// a "#SOF" line, also on the terminal's line itself, followed by a whole first chunk of frame data
// (lines of two bytes up to a line of one byte, or 512 of them). Without such a chunk (stale text
// behind raw bytes: a "#SOF" and a few bytes), or behind a further line of control bytes, the
// section stays raw.
TEST(DumpImport, SofFramesBehindATerminalsFirstLine) {
    const std::vector<uint8_t> raw = trace_bytes(1024);
    const std::string frames = write_sof(raw, 100, "\n");
    const std::string title = "\x1B]0;title\x07";
    const std::string log = std::string("log\0", 4);
    // write_sof's frames without its first line ("capture"), which begins on the terminal's line.
    const std::string from_sof = frames.substr(frames.find("#SOF"));
    for (const std::string& text : {title + "\n" + frames, log + "\n" + frames,
                                    title + "\r\n" + frames, log + " " + from_sof}) {
        SCOPED_TRACE(text.substr(0, 24));
        DataSection section(text);
        uint32_t form = 0;
        EXPECT_EQ(section.import(4096, &form, nullptr), raw);
        EXPECT_EQ(form, DUMP_SOF_FRAMES);
    }
    // 512 lines of frame data fill a chunk without a line that ends it.
    std::string full_chunk = "#SOF\n";
    for (size_t i = 0; i < 512; ++i)
        full_chunk += hex2(raw[2 * i]) + " " + hex2(raw[2 * i + 1]) + "\n";
    DataSection full(log + "\n" + full_chunk + "#EOF\n");
    uint32_t form = 0;
    EXPECT_EQ(full.import(4096, &form, nullptr), raw);
    EXPECT_EQ(form, DUMP_SOF_FRAMES);

    const std::string raw_cases[] = {
        title + "\n#SOF\ntext\n00 01\nFF\n",
        title + "\n#SOF\n\x01\x02\n00 01\nFF\n",
        title + "\n#SOF\n0001\nFF\n",
        title + "\n#SOF\nFF\n",
        title + "\n#SOF\n",
        title + "\n#SOF\n00 01\n",
        title + "\n#SOF\n00 01\n02 03\ntext\n04 05\nFF\n",
        title + "\n" + std::string("more\0\n", 6) + "#SOF\n00 01\nFF\n",
        title + "\x01\n#SOF\n00 01\nFF\n",
        log + "\n00 01\n#SOF\n",
        // Raw bytes whose first line holds no control byte but a NUL, with stale text behind.
        std::string("\x98`7\xF3\xAE*\0\xF0\xFF\n#SOF\n00 01\n", 21),
        // A chunk one line short of full, ended by the end of the data.
        log + "\n" + full_chunk.substr(0, full_chunk.size() - 6),
    };
    for (const std::string& text : raw_cases) expect_raw(text);
}

TEST(DumpImport, SofChunks) {
    const std::vector<uint8_t> raw = trace_bytes(8192);
    // Two frames of four full chunks of 512 lines: 2 x 4096 bytes.
    DataSection full(write_sof(raw, 512, "\n"));
    EXPECT_EQ(full.import(1 << 16, nullptr, nullptr), raw);

    // Chunks ending after 100 lines give 200 bytes each, one after the other.
    const std::vector<uint8_t> part(raw.begin(), raw.begin() + 800);
    DataSection shorter(write_sof(part, 100, "\n"));
    EXPECT_EQ(shorter.import(1 << 16, nullptr, nullptr), part);

    // The capacity stops the import at a two-byte row.
    DataSection capped(write_sof(part, 100, "\n"));
    EXPECT_EQ(capped.import(301, nullptr, nullptr),
              std::vector<uint8_t>(part.begin(), part.begin() + 300));
}

TEST(DumpImport, RawSectionsStayByteExact) {
    // Text without any dump form, carriage returns, a NUL and bytes above 0x7F.
    std::string text = "plain text\r\nmore\r\n";
    text.push_back('\0');
    text += "\xFF\xFE tail \r";
    DataSection section(text);
    uint32_t form = 0, start = 1;
    const std::vector<uint8_t> got = section.import(1024, &form, &start);
    EXPECT_EQ(form, DUMP_RAW);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(std::string(got.begin(), got.end()), text);

    DataSection capped(text);
    EXPECT_EQ(capped.import(5, nullptr, nullptr).size(), 5u);

    DataSection empty("");
    EXPECT_EQ(empty.import(16, &form, nullptr).size(), 0u);
    EXPECT_EQ(form, DUMP_RAW);
}

}  // namespace
}  // namespace zept
