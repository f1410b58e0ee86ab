// The data section of a .zept file holding the markers of the text dumps ("#SOF", the monitor's
// "VQT_ZEPT_ZEPT MON: EMEM dump:") inside its raw trace bytes or behind them loads as the raw bytes
// it is, through the shared object; dumps whose first lines are text are still recognised.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "continuous_streams.h"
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

// The bytes as "#SOF" frames: frames of four chunks of at most 512 bytes, two bytes per line, each
// chunk ended by a line of one byte, the line after the fourth chunk.
std::string sof_frames(const std::vector<uint8_t>& bytes) {
    std::string text;
    char line[16];
    size_t at = 0;
    do {
        text += "#SOF\n";
        for (int chunk = 0; chunk < 4; ++chunk) {
            for (size_t end = std::min(bytes.size(), at + 512); at + 1 < end; at += 2) {
                std::snprintf(line, sizeof line, "%02X %02X\n", bytes[at], bytes[at + 1]);
                text += line;
            }
            text += "00\n";
        }
        text += "\n";
    } while (at + 1 < bytes.size());
    return text;
}

// The bytes (a multiple of 32) as rows of monitor text: each row the 32 bytes from the last to the
// first.
std::string monitor_rows(const std::vector<uint8_t>& bytes) {
    std::string text;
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

// The rows of monitor text after four lines of other text.
std::string monitor_text(const std::vector<uint8_t>& bytes) {
    return "monitor started\nconnected\nreading\n\n" + monitor_rows(bytes);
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

// A sample file of the setup in the data form, split into its text up to the data keyword line
// (included) and its data bytes.
struct SplitFile {
    std::string head;
    std::vector<uint8_t> data;
};

SplitFile split_sample(const SampleSetup& setup, SampleDataForm form, const std::string& script) {
    ZeptSample s;
    s.form = form;
    s.script = script;
    const std::string path = scratch_file("split.zept");
    write_sample(path, setup, s);
    const std::string text = read_file(path);
    const std::string keyword =
        form == SampleDataForm::qbrx ? "\nSTART_OF_QBRX\n" : "\nSTART_OF_TDR\n";
    const size_t end = text.find(keyword);
    EXPECT_NE(end, std::string::npos);
    const size_t data = end + keyword.size();
    return {text.substr(0, data), std::vector<uint8_t>(text.begin() + data, text.end())};
}

Loaded load_text(const std::string& text) {
    const std::string path = scratch_file("section.zept");
    write_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    return load_file(path);
}

// A dump logged by a terminal program whose first line holds the terminal's control bytes loads as
// the same dump without those bytes, in the TDR and the QBRX form: monitor text behind that line (a
// window title, backspaces, a NUL) or with its first row on that line, behind the terminal's bytes
// (NULs, a window title, backspaces, a NUL behind text), and "#SOF" frames behind it.
TEST(RawDataMarkers, DumpsOnAndBehindATerminalsFirstLine) {
    struct Form {
        const char* name;
        SampleSetup setup;
        SampleDataForm form;
        const char* script;
    };
    const Form forms[] = {
        {"generation 1 TDR", SampleSetup{}, SampleDataForm::tdr, script},
        {"generation 3 QBRX", k3g_setup(), SampleDataForm::qbrx,
         "time 9\nDTU_SPB.DTWD d=0x12345678 size=4\nDTU_SPB.DTWD d=0x9 size=4\neot\n"},
    };
    struct Dump {
        std::string first;  // the terminal's first line, or the start of the first row's line
        std::string (*body)(const std::vector<uint8_t>&);
    };
    const Dump dumps[] = {
        {"\x1B]0;user@bench: ~/zept\x07user@bench:~/zept$ zept_monitor --emem\r\n", monitor_text},
        {"zept_montor\b\b\bitor --emem\n", monitor_text},
        {std::string("monitor log\0\n", 13), monitor_text},
        {std::string("\0\0", 2), monitor_rows},
        {"\x1B]0;title\x07", monitor_rows},
        {"cmd\b\bmd ", monitor_rows},
        {std::string("log\0 ", 5), monitor_rows},
        {"\x1B]0;title\x07\n", sof_frames},
        {std::string("log\0\n", 5), sof_frames},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.name);
        SplitFile file = split_sample(f.setup, f.form, f.script);
        if (f.form == SampleDataForm::tdr) file.data = padded_kb(file.data);
        const Loaded raw = load_text(file.head + text_of(file.data));
        ASSERT_EQ(raw.result, ZEPTL_RET_SUCCESS) << raw.error;
        ASSERT_EQ(raw.messages.size(), 3u);
        for (const Dump& d : dumps) {
            const std::string text = d.first + d.body(file.data);
            SCOPED_TRACE(text.substr(0, 48));
            const Loaded l = load_text(file.head + text);
            EXPECT_EQ(l.result, raw.result) << l.error;
            EXPECT_EQ(l.error, raw.error);
            EXPECT_EQ(l.messages, raw.messages);
        }
    }
}

// What a caller reads of a decoding whose error text was `error`: that text, the messages with
// their texts, the error counters (the return codes of a load and of zeptdl_decode differ for the
// same failure).
std::string read_decoding(const std::string& error) {
    std::ostringstream s;
    s << "error=" << error << "\n";
    for (const zeptdl_msg_st& m : messages()) s << describe(lib(), m) << "\n";
    const zeptdl_error_counter_st* e = lib().get_error_counter();
    s << "counters " << e->sum_of_all << " " << e->wced << " " << e->ecthg << "\n";
    return s.str();
}

// Raw bytes that begin with hexadecimal digits, but not with a dump's row (its fields apart), are
// raw trace: the file decodes them as zeptdl_decode decodes the same bytes.
TEST(RawDataMarkers, RawBytesThatBeginWithDigitsDecodeAsTheyStand) {
    const SampleSetup setup;
    const std::string head = split_sample(setup, SampleDataForm::tdr, "").head;
    const zeptl_zeptc_st record = config_record(setup);
    const std::string sections[] = {
        std::string(94, 'A'),
        "0x" + std::string(40, '1') + "\r\n",
        "EEC:00001000|*" + std::string(32, '2') + "\n",
    };
    for (const std::string& start : sections) {
        SCOPED_TRACE(start);
        std::vector<uint8_t> bytes(start.begin(), start.end());
        bytes.resize(1024, 0);
        ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 100e6f));
        lib().decode(bytes.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
        const std::string direct = read_decoding(error_text());
        const Loaded loaded = load_text(head + text_of(bytes));
        EXPECT_EQ(read_decoding(loaded.error), direct);
    }
}

}  // namespace
}  // namespace zept_dl_test
