// The data section of a .zept file holding the markers of the text dumps ("#SOF", the monitor's
// "VQT_ZEPT_ZEPT MON: EMEM dump:") inside its raw trace bytes or behind them loads as the raw bytes
// it is, through the shared object; dumps whose first lines are text are still recognised.
#include <cstdio>
#include <string>
#include <vector>

#include "decoder_library.h"
#include "library_samples.h"

namespace zept_dl_test {
namespace {

using zept::test::SampleDataForm;
using zept::test::ZeptSample;

// A time stamp and two data writes of the SPB, the second of the bytes 23 53 4F 46 ("#SOF").
const char* const script =
    "time 5\nDTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12 size=1\n"
    "DTU_SPB.DTW a=0x3FF b=0xF0000014 d=0x464F5323 size=4\neot\n";

std::string text_of(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The file's text up to its data section's keyword line, included.
std::string header_of(const SampleSetup& setup) {
    ZeptSample s;
    s.form = SampleDataForm::tdr;
    const std::string path = scratch_file("markers_header.zept");
    write_sample(path, setup, s);
    const std::string text = read_file(path);
    const std::string keyword = "\nSTART_OF_TDR\n";
    const size_t end = text.find(keyword);
    EXPECT_NE(end, std::string::npos);
    return text.substr(0, end + keyword.size());
}

// The bytes as "#SOF" frames: one chunk of two bytes per line, three empty chunks, the line after
// the fourth chunk.
std::string sof_frames(const std::vector<uint8_t>& bytes) {
    std::string text = "#SOF\n";
    char line[16];
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::snprintf(line, sizeof line, "%02X %02X\n", bytes[i], bytes[i + 1]);
        text += line;
    }
    return text + "00\n00\n00\n00\n\n";
}

// The bytes (a multiple of 32) as monitor text after four lines of other text: each row the 32
// bytes from the last to the first.
std::string monitor_text(const std::vector<uint8_t>& bytes) {
    std::string text = "monitor started\nconnected\nreading\n\n";
    char hex[4];
    for (size_t row = 0; row < bytes.size(); row += 32) {
        text += "VQT_ZEPT_ZEPT MON: EMEM dump: ";
        for (size_t i = 32; i-- > 0;) {
            std::snprintf(hex, sizeof hex, "%02X ", bytes[row + i]);
            text += hex;
        }
        text += "\n";
    }
    return text;
}

struct Loaded {
    zeptl_return_et result;
    std::string error;
    std::vector<std::string> messages;
};

Loaded load_file(const std::string& path) {
    Loaded l{lib().zept_file_load(path.c_str()), error_text(), {}};
    for (const zeptdl_msg_st& m : messages())
        l.messages.push_back(std::string(reinterpret_cast<const char*>(&m), sizeof m));
    return l;
}

TEST(RawDataMarkers, RawBytesStayRawAndTextDumpsAreRecognisedByTheirFirstLines) {
    const SampleSetup setup;
    const std::vector<uint8_t> stream = encode(setup, script);
    const std::vector<uint8_t> padded = padded_kb(stream);
    const std::string header = header_of(setup);

    const std::string raw_path = scratch_file("markers_raw.zept");
    const std::string raw_text = header + text_of(stream);
    write_bytes(raw_path, std::vector<uint8_t>(raw_text.begin(), raw_text.end()));
    const Loaded raw = load_file(raw_path);
    ASSERT_EQ(raw.result, ZEPTL_RET_SUCCESS) << raw.error;
    ASSERT_EQ(raw.messages.size(), 3u);

    struct Case {
        const char* name;
        std::string section;  // the data section's bytes
    };
    const std::vector<Case> cases = {
        // Stale bytes behind the end of trace, on a line of their own.
        {"#SOF on a line behind the data", text_of(stream) + "\n#SOF\n"},
        {"#SOF right behind the data", text_of(stream) + "#SOF\n00 00\n"},
        {"the monitor marker behind the data",
         text_of(stream) + "\nVQT_ZEPT_ZEPT MON: EMEM dump: " + std::string(96, '0') + "\n"},
        {"#SOF behind a recording buffer's zero bytes", text_of(padded) + "\n#SOF\n01 02\n"},
        // Text dumps of the same bytes.
        {"#SOF frames", sof_frames(padded)},
        {"monitor text", monitor_text(padded)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch_file("markers.zept");
        const std::string text = header + c.section;
        write_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
        const Loaded l = load_file(path);
        EXPECT_EQ(l.result, raw.result) << l.error;
        EXPECT_EQ(l.error, raw.error);
        EXPECT_EQ(l.messages, raw.messages);
    }
}

}  // namespace
}  // namespace zept_dl_test
