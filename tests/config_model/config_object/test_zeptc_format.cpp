// The configuration-text reader and the writers, and the round trip of a configuration through
// text and records.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "config_model/config_factory.h"
#include "config_model/config_object/zeptc_format.h"
#include "tests/temp_file.h"
#include "config_regs_fixture.h"

namespace zept {
namespace {

using test::TestConfigRegs;
using test::TestFamilies;

using test::contents;
using test::File;
using test::text_file;

// The rest of the current line (without its end), or "<eof>".
std::string next_line(std::FILE* f) {
    // With a 512-byte buffer fgets returns at most 511 characters, so a longer line comes back in
    // pieces and the next call continues it. The tests only use it to show which line the reader
    // left unread.
    char buf[512];
    // fgets returns null only when nothing could be read, so "<eof>" means the reader consumed the
    // whole file.
    if (std::fgets(buf, sizeof buf, f) == nullptr) return "<eof>";
    std::string s(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// Every field starts at a value the reader is not expected to produce, so a test can tell whether
// read_zeptc wrote it. Section 99 is not one of the section numbers (0, 2, 3, 4, 5) checked below.
struct Read {
    zeptl_zeptc_st record;
    double mhz = -1;
    int64_t time = -1;
    uint32_t section = 99;
};

Read read_text(std::FILE* f) {
    Read r;
    // Filling the record with 0x77 bytes makes every field the reader leaves alone read as
    // 0x77777777. A test that expects zero, such as reserved[0] or zeptc_hdr_type, therefore
    // proves the reader cleared that field itself.
    std::memset(&r.record, 0x77, sizeof r.record);
    // The section number is the return value, while the frequency and time come back through the
    // pointers.
    r.section = read_zeptc(f, &r.record, &r.mhz, &r.time);
    return r;
}

// Builds n register lines, each an 8-digit uppercase hex address, value and name. Addresses step
// by 4 from first_address and values are i*3, so i = 2 gives "F9000008 00000006 REG2".
std::string register_lines(uint32_t n, uint32_t first_address = 0xF9000000) {
    std::string s;
    // 64 bytes hold two 8-digit fields, the spaces, "REG" with up to ten decimal digits, and the
    // newline.
    char line[64];
    for (uint32_t i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "%8.8X %8.8X REG%u\n", first_address + 4 * i, i * 3, i);
        s += line;
    }
    return s;
}

// Converts a local calendar time to seconds with mktime, which also normalises out-of-range
// fields. tm_isdst = -1 lets mktime decide whether daylight saving applies on that date.
int64_t local_time(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

TEST(ReadZeptc, GenericDeviceAndRegisterLines) {
    // Three generated lines plus a fourth at another base give four pairs. No ZeptDeviceUsed line
    // is present, so the device type follows the generic name.
    File f = text_file("ZeptDevice=QV2XX_ED\n" + register_lines(3) + "FA000010 00000005 ZEPT_X\n");
    Read r = read_text(f.get());
    EXPECT_EQ(r.section, 0u);
    EXPECT_EQ(r.record.zept_device, zept_device_k2g_full);
    EXPECT_EQ(r.record.device_type, zept_device_k2g_full);
    EXPECT_EQ(r.record.crsv, static_cast<uint32_t>(ZEPTL_CRSV_HOT));
    EXPECT_EQ(r.record.zeptc_hdr_type, 0);
    EXPECT_EQ(r.record.reserved[0], 0u);
    // ASSERT rather than EXPECT, because the indexed checks below are only meaningful with four
    // pairs.
    ASSERT_EQ(r.record.num_reg, 4u);
    // vsi equals the pair count, so values start right after the addresses: the second value is at
    // 4 + 1 and equals 1 * 3.
    EXPECT_EQ(r.record.vsi, 4u);
    EXPECT_EQ(r.record.reg_data[1], 0xF9000004u);
    EXPECT_EQ(r.record.reg_data[4 + 1], 3u);
    EXPECT_EQ(r.record.reg_data[3], 0xFA000010u);
    EXPECT_EQ(r.record.reg_data[4 + 3], 5u);
    // Without frequency or date lines, mhz and time are set to zero rather than left at their -1
    // sentinels.
    EXPECT_EQ(r.mhz, 0.0f);
    EXPECT_EQ(r.time, 0);
}

TEST(ReadZeptc, DeviceUsedLineSetsTheDeviceWhateverItsName) {
    // The file ends with an empty line, and no register lines follow.
    File f = text_file(
        "ZeptDeviceUsed=0x001E9083  (QV1FxED)\nZeptDevice=QV1XX_ED\nZeptToolUsed=\"t\"\n\n");
    Read r = read_text(f.get());
    EXPECT_EQ(r.record.device_type, 0x1E9083u);  // the generic id does not replace it
    EXPECT_EQ(r.record.zept_device, zept_device_k1g_full);
    EXPECT_EQ(r.record.num_reg, 0u);
}

TEST(ReadZeptc, DeviceNames) {
    struct Case {
        const char* line;
        uint32_t zept_device;
    };
    // clang-format off
    const Case cases[] = {
        {"ZeptDevice=QV1XX_ED", zept_device_k1g_full},
        {"ZeptDevice=KORVA_ED", zept_device_k1g_full},
        {"ZeptDevice=QV2XX_ED", zept_device_k2g_full},
        {"ZeptDevice=K2G_ED", zept_device_k2g_full},
        {"ZeptDevice=QV3XX", zept_device_k3g},
        {"ZeptDevice=K3G", zept_device_k3g},
        {"ZeptDevice=QV1XX_MINIZEPT", zept_device_k1g_mini},
        {"ZeptDevice=KORVA_MINIZEPT", zept_device_k1g_mini},
        {"ZeptDevice=QV2XX_MINIZEPT", zept_device_k2g_mini},
        {"ZeptDevice=K2G_MINIZEPT", zept_device_k2g_mini},
        {"  ZeptDevice=QV3XX  ", zept_device_k3g},
        {"ZeptDevice=QV4XX", zept_device_none},
        {"ZeptDeviceUsed=nothing", zept_device_none},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each case is preceded by a QV2XX_ED line, so the result shows whether the case line
        // replaces it. An unknown name such as QV4XX, or an unusable ZeptDeviceUsed value, resets
        // the device to none instead of keeping k2g_full. Spaces around the keyword are accepted.
        File f = text_file(std::string("ZeptDevice=QV2XX_ED\n") + c.line + "\n");
        Read r = read_text(f.get());
        EXPECT_EQ(r.record.zept_device, c.zept_device) << c.line;
    }
}

TEST(ReadZeptc, ConfigurationVariants) {
    struct Case {
        const char* line;
        uint32_t crsv;
    };
    // Unknown variant names, and files with no variant line at all, give crsv 1.
    const Case cases[] = {
        {"ZeptConfigVariantUsed=HAR (for device in Halt After Reset state)", 2},
        {"ZeptConfigVariantUsed=NO_START (for additional configurations before start)", 4},
        {"ZeptConfigVariantUsed=DAPEK2G (for QV2xxED DAPE)", 9},
        {"ZeptConfigVariantUsed=NO_FRILLS (no full configuration sequence)", 1},
        {"ZeptConfigVariantUsed=WHATEVER", 1},
        {"ZeptToolUsed=\"x\"", 1},
    };
    for (const Case& c : cases) {
        File f = text_file(std::string(c.line) + "\n");
        EXPECT_EQ(read_text(f.get()).record.crsv, c.crsv) << c.line;
    }
}

TEST(ReadZeptc, AMisalignedAddressDiscardsEveryRegisterAndStops) {
    // F9000001 is not a multiple of 4. The ten valid lines before it are dropped, section stays 0,
    // and the line after it is the first one left unread.
    File f = text_file(register_lines(10) + "F9000001 00000000\nF9000100 00000001\nafter\n");
    Read r = read_text(f.get());
    EXPECT_EQ(r.section, 0u);
    EXPECT_EQ(r.record.num_reg, 0u);
    EXPECT_EQ(next_line(f.get()), "F9000100 00000001");
}

TEST(ReadZeptc, StopsAfter1500RegisterLinesAndConsumesTheNextLine) {
    // After the 1500th pair the reader still consumes one more line, but returns section 0 rather
    // than 4, so this START_OF_TDR is swallowed unrecognised.
    File f = text_file(register_lines(1500) + "START_OF_TDR\nDATA\n");
    Read r = read_text(f.get());
    EXPECT_EQ(r.section, 0u);
    EXPECT_EQ(r.record.num_reg, 1500u);
    EXPECT_EQ(r.record.vsi, 1500u);
    EXPECT_EQ(r.record.reg_data[1499], 0xF9000000u + 4 * 1499);
    // In the compact layout vsi is 1500, so the last value sits at 1500 + 1499 = 2999 and equals 3
    // * 1499.
    EXPECT_EQ(r.record.reg_data[2999], 3u * 1499);
    EXPECT_EQ(next_line(f.get()), "DATA");

    // With one pair fewer the same keyword is recognised as section 4, and reading again stops
    // right after it.
    File g = text_file(register_lines(1499) + "START_OF_TDR\nDATA\n");
    Read s = read_text(g.get());
    EXPECT_EQ(s.section, 4u);
    EXPECT_EQ(s.record.num_reg, 1499u);
    EXPECT_EQ(next_line(g.get()), "DATA");
}

TEST(ReadZeptc, SectionKeywordsEndTheReading) {
    struct Case {
        const char* keyword;
        uint32_t section;
    };
    const Case cases[] = {{"START_OF_SYMBOLS_IN_TRACE", 2},
                          {"START_OF_CODE_IN_TRACE", 3},
                          {"START_OF_TDR", 4},
                          {"START_OF_QBRX", 5},
                          {"== START_OF_QBRX ==", 5}};
    for (const Case& c : cases) {
        // START_OF_ZEPT_CONFIG does not end the reading, but each keyword does, even when
        // surrounded by other text. The raw bytes after the keyword line must remain unread.
        File f = text_file(
            "ZeptDevice=QV3XX\nZeptDeviceUsed=0x0021E083  (QV3FxA)\n\n"
            "START_OF_ZEPT_CONFIG\n" +
            register_lines(2) + c.keyword + "\n\x01\x02 raw\n");
        Read r = read_text(f.get());
        EXPECT_EQ(r.section, c.section) << c.keyword;
        EXPECT_EQ(r.record.num_reg, 2u);
        EXPECT_EQ(r.record.device_type, 0x21E083u);
        EXPECT_EQ(next_line(f.get()), "\x01\x02 raw");
    }
}

TEST(ReadZeptc, CrlfLineEndsReadLikeLf) {
    const std::string lf =
        "ZeptDevice=QV1XX_ED\nZeptConfigVariantUsed=HAR (x)\nZeptDeviceUsed=0x001E9083  (QV1FxED)\n"
        "ZeptFrequencyMHz=80.0\nRecordingDate=2024-03-01\nRecordingTime=12:34:56\n\n" +
        register_lines(5) + "START_OF_QBRX\n";
    std::string crlf;
    // Inserts '\r' before every '\n', producing the same text with CRLF line ends.
    for (char c : lf) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    File a = text_file(lf);
    File b = text_file(crlf);
    Read ra = read_text(a.get());
    Read rb = read_text(b.get());
    EXPECT_EQ(rb.section, 5u);
    // memcmp also covers bytes the reader did not touch. Both records were filled with 0x77, so
    // any difference comes from parsing.
    EXPECT_EQ(std::memcmp(&ra.record, &rb.record, sizeof ra.record), 0);
    EXPECT_EQ(rb.record.crsv, 2u);
    EXPECT_EQ(rb.record.num_reg, 5u);
    EXPECT_EQ(rb.mhz, 80.0f);
    EXPECT_EQ(rb.time, local_time(2024, 3, 1, 12, 34, 56));
    EXPECT_EQ(ra.time, rb.time);
}

TEST(ReadZeptc, RecordingDateAndTime) {
    struct Case {
        const char* date;
        const char* time;
        int64_t expected;
    };
    // clang-format off
    const Case cases[] = {
        {"2023-02-29", "10:00:00", local_time(2023, 3, 1, 10, 0, 0)},
        {"2024-02-29", "10:00:00", local_time(2024, 2, 29, 10, 0, 0)},
        {"2023-05-31", "24:00:00", local_time(2023, 6, 1, 0, 0, 0)},
        {"2016-01-01", "00:00:00", local_time(2016, 1, 1, 0, 0, 0)},
        {"2015-06-01", "10:00:00", 0},
        {"2023-13-01", "10:00:00", 0},
        {"2023-00-01", "10:00:00", 0},
        {"2023-01-32", "10:00:00", 0},
        {"2023-01-01", "25:00:00", 0},
        {"2023-01-01", "10:60:00", 0},
        {"2023-01-01", "10:00:60", 0},
        {"2023-01-01", "10:00", 0},
        {"2023/01/01", "10:00:00", 0},
        {"2023-01-01", nullptr, 0},
        {nullptr, "10:00:00", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each case supplies a date line, a time line, or both; a missing one is left out.
        std::string text = "ZeptDevice=QV3XX\n";
        if (c.date != nullptr) text += std::string("RecordingDate=") + c.date + "\n";
        if (c.time != nullptr) text += std::string("RecordingTime=") + c.time + "\n";
        File f = text_file(text);
        // The cases show that 2023-02-29 rolls over to 1 March and 24:00:00 to the next day, as
        // mktime would. Years before 2016, field values out of range, a missing seconds field,
        // slashes, or a missing date or time give 0.
        EXPECT_EQ(read_text(f.get()).time, c.expected)
            << (c.date ? c.date : "-") << " " << (c.time ? c.time : "-");
    }
}

TEST(ReadZeptc, LastLineOfAKindWinsAndLongLinesContinue) {
    // A line longer than 254 characters is read as two lines: its tail here is a register line.
    std::string long_line = "#" + std::string(253, 'x') + "00000010 00000020\n";
    // Only the second line of each pair should count.
    File f = text_file(
        "ZeptDeviceUsed=0x1E9083\nZeptDeviceUsed=0x205083\nZeptFrequencyMHz=1.5\n"
        "ZeptFrequencyMHz=2.25\n" +
        long_line);
    // The 254-character head begins with '#' and is not a register line; the tail "00000010
    // 00000020" is read as the single pair.
    Read r = read_text(f.get());
    EXPECT_EQ(r.record.device_type, 0x205083u);
    EXPECT_EQ(r.mhz, 2.25f);
    ASSERT_EQ(r.record.num_reg, 1u);
    EXPECT_EQ(r.record.reg_data[0], 0x10u);
    // With one pair vsi is 1, so the value directly follows its address.
    EXPECT_EQ(r.record.reg_data[1], 0x20u);
}

TEST(ReadZeptc, LinesThatAreNotRegisterLines) {
    // Nine-digit numbers, a single number and words that start with hexadecimal letters.
    // A word made of hexadecimal letters followed by a number is a register line.
    File f = text_file("123456789 00000001\n00000010\nBEEFY 1\nADC 10\n\t00000020\t00000003\n");
    Read r = read_text(f.get());
    ASSERT_EQ(r.record.num_reg, 2u);
    EXPECT_EQ(r.record.reg_data[0], 0xADCu);
    // With two pairs vsi is 2: addresses are at 0 and 1, values at 2 and 3.
    EXPECT_EQ(r.record.reg_data[2], 0x10u);
    EXPECT_EQ(r.record.reg_data[1], 0x20u);
    EXPECT_EQ(r.record.reg_data[3], 0x3u);
}

TEST(WriteZeptc, CrsvLines) {
    struct Case {
        uint32_t variant;
        const char* expected;
    };
    // Variants 1, 3 and 12 write nothing. The reader maps NO_FRILLS back to 1, not 6, so variant 6
    // comes back as 1 after a write and read.
    const Case cases[] = {
        {1, ""},
        {2, "ZeptConfigVariantUsed=HAR (for device in Halt After Reset state)\n"},
        {4, "ZeptConfigVariantUsed=NO_START (for additional configurations before start)\n"},
        {6, "ZeptConfigVariantUsed=NO_FRILLS (no full configuration sequence)\n"},
        {9, "ZeptConfigVariantUsed=DAPEK2G (for QV2xxED DAPE)\n"},
        {12, ""},
        {3, ""},
    };
    for (const Case& c : cases) {
        // Each case writes to its own temporary file, and contents returns what was written.
        File f(std::tmpfile());
        write_crsv_line(f.get(), c.variant);
        EXPECT_EQ(contents(f.get()), c.expected) << c.variant;
    }
}

// A trace file's header written from a record reads back as the same device and register pairs,
// whichever layout the record has and whether or not the lines carry names.
TEST(WriteZeptHeader, RecordsReadBackWithTheirDeviceAndPairs) {
    struct Case {
        const char* name;
        uint32_t zept_device;
        uint32_t device_type;
        uint8_t ed_form;
        uint32_t pairs;
        // compact places values right after the addresses (vsi = pairs); otherwise values start at
        // zeptc_max_regs.
        bool compact;
        bool names;
        const char* device_lines;
    };
    const Case cases[] = {
        {"generation 1 full", 0x0A00ED83, 0x001E9083, 1, 40, false, true,
         "ZeptDevice=QV1XX_ED\nZeptDeviceUsed=0x001E9083  (QV1FxED)\n"},
        {"generation 2 mini", 0x0A20DD83, 0x00206083, 0, 7, true, false,
         "ZeptDevice=QV2XX_MINIZEPT\nZeptDeviceUsed=0x00206083  (QV2Ex)\n"},
        {"generation 3", 0x0A30ED83, 0x0022B083, 0, 1450, true, false,
         "ZeptDevice=QV3XX\nZeptDeviceUsed=0x0022B083  (QV3FxN)\n"},
        {"generation 3, no registers", 0x0A30ED83, 0x1021E083, 0, 0, false, true,
         "ZeptDevice=QV3XX\nZeptDeviceUsed=0x1021E083  (QV3FxA)\n"},
    };
    // name_texts is filled completely before names takes c_str pointers into it, so no later
    // reallocation can invalidate them.
    std::vector<std::string> name_texts;
    std::vector<const char*> names;
    for (uint32_t i = 0; i < zeptc_max_regs; ++i) name_texts.push_back("REG" + std::to_string(i));
    for (const std::string& n : name_texts) names.push_back(n.c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // make_unique value-initialises the record, so every field not set below is zero.
        auto record = std::make_unique<zeptl_zeptc_st>();
        record->zept_device = c.zept_device;
        record->device_type = c.device_type;
        record->crsv = ZEPTL_CRSV_NO_FRILLS;
        record->num_reg = c.pairs;
        record->vsi = c.compact ? c.pairs : zeptc_max_regs;
        for (uint32_t i = 0; i < c.pairs; ++i) {
            record->reg_data[i] = 0xF9000000u + 4 * i;
            // i = 1 gives 0x01000001, which is the value in the line searched for below.
            record->reg_data[record->vsi + i] = 0x01000001u * i;
        }
        ZeptHeaderFields fields;
        fields.tool = "header test";
        fields.recording_time = local_time(2024, 3, 1, 12, 34, 56);
        fields.ed_form = c.ed_form;
        fields.names = c.names ? names.data() : nullptr;
        File f(std::tmpfile());
        ASSERT_TRUE(write_zept_header(f.get(), *record, fields));
        // Appending a blank line and START_OF_TDR lets the reader stop with the TDR section
        // number.
        std::fputs("\nSTART_OF_TDR\n", f.get());
        const std::string text = contents(f.get());
        // rfind with position 0 matches only at the start, so the text must begin with the device
        // lines.
        EXPECT_EQ(text.rfind(c.device_lines, 0), 0u) << text.substr(0, 200);
        EXPECT_NE(text.find("\n\nSTART_OF_ZEPT_CONFIG\n"), std::string::npos);
        if (c.pairs > 0) {
            EXPECT_NE(text.find(c.names ? "F9000004 01000001 REG1\n" : "F9000004 01000001\n"),
                      std::string::npos);
        }

        // Rewinding makes the reader start at the header.
        std::rewind(f.get());
        const Read r = read_text(f.get());
        EXPECT_EQ(r.section, zeptc_section_tdr);
        EXPECT_EQ(r.record.zept_device, c.zept_device);
        EXPECT_EQ(r.record.device_type, c.device_type);
        EXPECT_EQ(r.time, fields.recording_time);
        ASSERT_EQ(r.record.num_reg, c.pairs);
        for (uint32_t i = 0; i < c.pairs; ++i) {
            // Each side's values are found through its own vsi, so the check holds whichever
            // layout the reader chooses.
            ASSERT_EQ(r.record.reg_data[i], record->reg_data[i]) << i;
            ASSERT_EQ(r.record.reg_data[r.record.vsi + i], record->reg_data[record->vsi + i]) << i;
        }
    }
}

class WriterTest : public ::testing::Test {};

TEST_F(WriterTest, ConfigurationFileText) {
    const std::unique_ptr<CZeptConfigRegs> made = TestConfigRegs::create();
    ASSERT_NE(made, nullptr);
    auto& regs = *static_cast<TestConfigRegs*>(made.get());
    regs.init_device(0x1E9083);
    regs.set_reg(regs.base() + 4 * 5, 0xABCD);
    regs.set_recording_time(local_time(2024, 3, 1, 9, 5, 7));
    regs.set_trace_clock_hz(80e6f);  // not written into a configuration file

    File f(std::tmpfile());
    // The 70-character tool name is written as 64 characters. The recording time becomes date and
    // time lines, but the trace clock produces no frequency line. The OCS and MUX lines precede
    // the register set above.
    write_zeptc(f.get(), regs, std::string(70, 't').c_str(), ZEPTL_CRSV_HAR);
    const std::string base = "F90E800";
    EXPECT_EQ(contents(f.get()),
              "ZeptDevice=QV1XX_ED\n"
              "ZeptConfigVariantUsed=HAR (for device in Halt After Reset state)\n"
              "ZeptDeviceUsed=0x001E9083  (QV1FxED)\n"
              "ZeptToolUsed=\"" +
                  std::string(64, 't') +
                  "\"\n"
                  "RecordingDate=2024-03-01\n"
                  "RecordingTime=09:05:07\n"
                  "\n"
                  "F90E800C 12000000 TST_OCS\n"
                  "F90E8008 80000000 TST_MUX\n"
                  "F90E8014 0000ABCD TST_R5\n");
}

TEST_F(WriterTest, MiniModuleObjectsNameThePlainDevice) {
    const std::unique_ptr<CZeptConfigRegs> made = TestConfigRegs::create();
    ASSERT_NE(made, nullptr);
    auto& regs = *static_cast<TestConfigRegs*>(made.get());
    // A mini object writes QV1XX_MINIZEPT and names the device QV1Fx, without the ED suffix.
    regs.init_mini(0x1E9083);
    File f(std::tmpfile());
    write_zeptc_header(f.get(), regs, "tool", ZEPTL_CRSV_HOT);
    EXPECT_EQ(contents(f.get()),
              "ZeptDevice=QV1XX_MINIZEPT\nZeptDeviceUsed=0x001E9083  (QV1Fx)\n"
              "ZeptToolUsed=\"tool\"\n\n");
}

TEST_F(WriterTest, TraceFileHeaderAndConfigurationSection) {
    struct Case {
        float clock_hz;
        const char* frequency_line;
    };
    // The clock with the decimals it needs to read back equal, whenever it is known.
    const Case cases[] = {{80e6f, "ZeptFrequencyMHz=80.0\n"},
                          {100000.0f, "ZeptFrequencyMHz=0.1\n"},
                          {100001.0f, "ZeptFrequencyMHz=0.100001\n"},
                          {133.35e6f, "ZeptFrequencyMHz=133.35\n"},
                          {33.33e6f, "ZeptFrequencyMHz=33.33\n"},
                          {0.0f, ""},
                          {-1e6f, ""},
                          {std::numeric_limits<float>::quiet_NaN(), ""},
                          {std::numeric_limits<float>::infinity(), ""}};
    const std::unique_ptr<CZeptConfigRegs> made = TestConfigRegs::create();
    ASSERT_NE(made, nullptr);
    auto& regs = *static_cast<TestConfigRegs*>(made.get());
    regs.init_device(0x21E083);
    for (const Case& c : cases) {
        // The same object is reused, so only the clock changes between cases. No recording time is
        // set, so the expected text has no date lines.
        regs.set_trace_clock_hz(c.clock_hz);
        File f(std::tmpfile());
        EXPECT_TRUE(write_zept_header(f.get(), regs, "rec"));
        EXPECT_EQ(contents(f.get()), std::string("ZeptDevice=QV3XX\n"
                                                 "ZeptDeviceUsed=0x0021E083  (QV3FxA)\n"
                                                 "ZeptToolUsed=\"rec\"\n") +
                                         c.frequency_line +
                                         "\nSTART_OF_ZEPT_CONFIG\n"
                                         "FA00000C 12000000 TST_OCS\n"
                                         "FA000008 80000000 TST_MUX\n");
    }
}

TEST_F(WriterTest, EveryKnownClockReadsBackEqual) {
    // The cases include extremes, such as 1e-30 and 3e38, and nextafter(80e6f, 0), the float just
    // below 80e6, which needs more digits than 80.0.
    const float clocks[] = {80e6f,
                            33.33e6f,
                            100000.0f,
                            1000.0f,
                            1234.5f,
                            0.5f,
                            1e-9f,
                            1e-30f,
                            3e38f,
                            166666672.0f,
                            299792458.0f,
                            1.0f,
                            std::nextafter(80e6f, 0.0f)};
    const std::unique_ptr<CZeptConfigRegs> made = TestConfigRegs::create();
    ASSERT_NE(made, nullptr);
    auto& regs = *static_cast<TestConfigRegs*>(made.get());
    regs.init_device(0x21E083);
    for (float hz : clocks) {
        regs.set_trace_clock_hz(hz);
        File f(std::tmpfile());
        write_zept_header(f.get(), regs, "rec");
        const std::string text = contents(f.get());
        EXPECT_NE(text.find("ZeptFrequencyMHz="), std::string::npos) << hz;
        std::rewind(f.get());
        Read r = read_text(f.get());
        // trace_clock_hz_of_mhz turns the MHz that were read back into Hz, which must equal the
        // original float exactly.
        EXPECT_EQ(trace_clock_hz_of_mhz(r.mhz), hz) << text;
    }
}

TEST_F(WriterTest, FrequencyIsWrittenAndReadWithoutTheProcessLocale) {
    // Whatever numeric locale the host process set, the file uses '.'.
    const char* locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"};
    const char* set = nullptr;
    for (const char* l : locales) {
        // setlocale returns null when the locale is not installed, so the first installed one is
        // used.
        if (std::setlocale(LC_NUMERIC, l) != nullptr) {
            set = l;
            break;
        }
    }
    if (set == nullptr) GTEST_SKIP() << "no locale with a decimal comma installed";
    const std::unique_ptr<CZeptConfigRegs> made = TestConfigRegs::create();
    ASSERT_NE(made, nullptr);
    auto& regs = *static_cast<TestConfigRegs*>(made.get());
    regs.init_device(0x21E083);
    regs.set_trace_clock_hz(80e6f);
    File f(std::tmpfile());
    write_zept_header(f.get(), regs, "rec");
    const std::string text = contents(f.get());
    std::rewind(f.get());
    Read r = read_text(f.get());
    // The locale is put back to "C" before the checks, so later tests run with the default numeric
    // format.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_NE(text.find("ZeptFrequencyMHz=80.0\n"), std::string::npos);
    EXPECT_EQ(r.mhz, 80.0f);
}

// The configuration of a test object with some settings, written and read back.
class RoundTripTest : public ::testing::Test {
protected:
    // A member, so it is constructed and destroyed with each test.
    TestFamilies families_;
};

TEST_F(RoundTripTest, TextThenRecordThenExportIsIdempotentAfterTheFirstPass) {
    const std::unique_ptr<CZeptConfigRegs> made_first = TestConfigRegs::create();
    ASSERT_NE(made_first, nullptr);
    auto* first = static_cast<TestConfigRegs*>(made_first.get());
    first->init_device(0x205083);
    first->set_cpu_block_opoint(0, 193);
    first->set_cpu_block_opoint(2, 195);
    zeptcl_ptu_ctrl_st ptu{};
    ptu.pobptm = ZCTRL_POBPTM_FUNC;
    first->set_cpu_block_ptu_ctrl(2, &ptu);
    first->set_cpu_block_dcu(0, 1);
    first->set_reg(first->base() + 4 * 15, 0xFFFFFFFF);

    // A snapshot of the first object's registers, compared against the loaded copy below.
    uint32_t first_regs[TestConfigRegs::reg_count];
    for (uint32_t n = 0; n < TestConfigRegs::reg_count; ++n) first_regs[n] = first->reg(n);

    // Pass 1: text -> record -> a new object.
    File text1(std::tmpfile());
    write_zeptc(text1.get(), *first, "round trip", ZEPTL_CRSV_HOT);
    std::rewind(text1.get());
    // Start values that differ from the expected results, so each check proves load_zeptc wrote
    // the output.
    uint32_t device = 0, count = 0, section = 99;
    std::unique_ptr<CZeptConfigRegs> made_second;
    ASSERT_TRUE(load_zeptc(text1.get(), &device, &count, &section, 1, &made_second));
    EXPECT_EQ(device, 0x205083u);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(section, 0u);
    auto* second = static_cast<TestConfigRegs*>(made_second.get());
    ASSERT_NE(second, nullptr);
    // load_zeptc must produce a new, writable object, and the expectation is that it refreshed
    // once.
    ASSERT_NE(second, first);
    EXPECT_FALSE(second->is_read_only());
    EXPECT_EQ(second->refreshes, 1);

    // The derived settings are those of the first object.
    uint32_t opoint = 0;
    second->get_cpu_block_opoint(0, &opoint);
    EXPECT_EQ(opoint, 193u);
    second->get_cpu_block_opoint(2, &opoint);
    EXPECT_EQ(opoint, 195u);
    second->get_cpu_block_ptu_ctrl(2, &ptu);
    EXPECT_EQ(ptu.pobptm, static_cast<uint32_t>(ZCTRL_POBPTM_FUNC));
    EXPECT_EQ(second->get_cpu_block_dcu(0), 1u);
    const uint32_t* active = nullptr;
    // Two operating points are active, and the first one listed is 195, not 193.
    ASSERT_EQ(second->get_active_opoints(&active), 2u);
    EXPECT_EQ(active[0], 195u);
    // Only the multiplexer register differs: the list ORs its fixed bit in.
    for (uint32_t n = 0; n < TestConfigRegs::reg_count; ++n) {
        if (n == TestConfigRegs::regnum_mux) {
            // The OCS register is also expected to hold the class's fixed value rather than the
            // first object's.
            EXPECT_EQ(second->reg(n), first_regs[n] | TestConfigRegs::mux_fixed_bit);
        } else {
            EXPECT_EQ(second->reg(n),
                      n == TestConfigRegs::regnum_ocs ? TestConfigRegs::ocs_value : first_regs[n])
                << n;
        }
    }

    // Pass 2 and 3: the exported records are equal register for register.
    const zeptl_zeptc_st* rec = nullptr;
    second->get_zeptconfig(ZEPTL_CRSV_HOT, &rec, nullptr);
    // Copied by value because rec is pointed at the third object's record below.
    const zeptl_zeptc_st pass2 = *rec;
    uint32_t second_regs[TestConfigRegs::reg_count];
    for (uint32_t n = 0; n < TestConfigRegs::reg_count; ++n) second_regs[n] = second->reg(n);
    File text2(std::tmpfile());
    write_zeptc(text2.get(), *second, "round trip", ZEPTL_CRSV_HOT);

    // apply_zeptc builds a third object straight from the record, without going through text.
    const std::unique_ptr<CZeptConfigRegs> made_third = apply_zeptc(pass2);
    ASSERT_NE(made_third, nullptr);
    auto* third = static_cast<TestConfigRegs*>(made_third.get());
    for (uint32_t n = 0; n < TestConfigRegs::reg_count; ++n)
        EXPECT_EQ(third->reg(n), second_regs[n]);
    third->get_zeptconfig(ZEPTL_CRSV_HOT, &rec, nullptr);
    ASSERT_EQ(rec->num_reg, pass2.num_reg);
    // 8 bytes per pair, so this compares the first 2 * num_reg words of reg_data.
    EXPECT_EQ(std::memcmp(rec->reg_data, pass2.reg_data, 8 * pass2.num_reg), 0);

    File text3(std::tmpfile());
    write_zeptc(text3.get(), *third, "round trip", ZEPTL_CRSV_HOT);
    // Equal text from the second and third objects shows that a further pass changes nothing.
    EXPECT_EQ(contents(text3.get()), contents(text2.get()));
}

}  // namespace
}  // namespace zept
