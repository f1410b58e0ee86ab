// The error counters through the shared object: each decoding and trace-file load reports what it
// found itself, not what an earlier one counted; an item cut off by the end of the data.
#include <functional>

#include "decoder_library.h"
#include "library_samples.h"
#include "tests/program_image/elf_fixture.h"

namespace zept_dl_test {
namespace {

// Errors other than flow messages without code: what makes a call report "decodes with errors".
uint32_t errors() {
    const zeptdl_error_counter_st* c = lib().get_error_counter();
    return c->sum_of_all - c->wced;
}

const std::string& elf_file() {
    static zept::test::TempDir dir;
    static const std::string path = [] {
        std::string s =
            ".section .text,\"ax\"\n.fill 0x40,1,0\n.section .data,\"aw\"\n.fill 0x20,1,0\n";
        s += zept::test::symbol_line("loop", "function", 0x80000100, 0x40);
        return zept::test::build_elf(dir, "counters", {s},
                                     zept::test::two_segment_script(0x80000100, 0x70000000));
    }();
    return path;
}

// A clean trace file whose data holds no message, only a time count.
std::string clean_file() {
    zept::test::ZeptSample s;
    s.script = "time 5\n";
    const std::string path = scratch_file("clean.zept");
    write_sample(path, SampleSetup{}, s);
    return path;
}

// A trace file without a data section.
std::string file_without_data() {
    const std::string path = scratch_file("nodata.zept");
    write_sample(path, SampleSetup{}, zept::test::ZeptSample{});
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(f);
    text.resize(text.find("\nSTART_OF_TDR\n"));
    write_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    return path;
}

struct AfterCase {
    const char* what;
    std::function<zeptl_return_et()> call;
    zeptl_return_et result;
    uint32_t errors_after;
};

// After a decoding with a FIFO overrun, each call reports by what it decoded itself. zeptdl_clear
// leaves the counters readable; an ELF file loaded then post-processes nothing and finds nothing.
TEST(ErrorCounters, EachDecodingAndLoadStartsItsOwn) {
    ASSERT_FALSE(elf_file().empty());
    const std::vector<uint8_t> nothing(1024, 0);
    const AfterCase cases[] = {
        {"a clean trace file without messages",
         [] { return lib().zept_file_load(clean_file().c_str()); }, ZEPTL_RET_SUCCESS, 0},
        {"a trace file that fails before its data",
         [] { return lib().zept_file_load(file_without_data().c_str()); },
         ZEPTL_RET_ERROR_TRACE_FILE, 0},
        {"a single decoding without messages",
         [&nothing] { return lib().decode(nothing.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE); },
         ZEPTL_RET_SUCCESS, 0},
        {"an ELF file after zeptdl_clear",
         [] {
             lib().clear();
             return lib().elf_file_load(elf_file().c_str(), 0);
         },
         ZEPTL_RET_SUCCESS, 1},
        {"an ELF file over the kept messages",
         [] { return lib().elf_file_load(elf_file().c_str(), 0); }, ZEPTL_RET_TRACE_DECODING_ERRORS,
         1},
    };
    const zeptl_zeptc_st record = config_record(SampleSetup{});
    for (const AfterCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 100e6f));
        const auto bytes =
            padded_kb(encode(SampleSetup{}, "time 5\nfifo 20 count=9\nPTU_TCX.IPA b=0x80000100\n"));
        ASSERT_EQ(lib().decode(bytes.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE),
                  ZEPTL_RET_TRACE_DECODING_ERRORS);
        ASSERT_EQ(errors(), 1u);
        EXPECT_EQ(c.call(), c.result) << error_text();
        EXPECT_EQ(errors(), c.errors_after);
    }
}

struct CutCase {
    const char* what;
    std::string item;       // script of the item that the end of the data cuts
    uint32_t bytes_before;  // idle bytes before it in the 1 KB buffer
    int messages;           // error records made for it
};

// An item cut off by the end of the data: a message becomes an error record counted as a gap of
// the trace (not as a FIFO overrun); a time count or a skip, which carry no message, leave none.
TEST(ErrorCounters, ItemCutByTheEndOfTheData) {
    const CutCase cases[] = {
        {"a data message", "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12345678 size=4", 1020, 1},
        {"a message whose id is cut", "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12345678 size=4", 1023,
         1},
        {"a time count", "time 200", 1023, 0},
        {"time counts, the last of them cut", "time 100000", 1022, 0},
        {"a skip", "skip len=40", 1021, 0},
    };
    const zeptl_zeptc_st record = config_record(SampleSetup{});
    ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 100e6f));
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes =
            encode(SampleSetup{}, "idle " + std::to_string(2 * c.bytes_before) + "\n" + c.item);
        ASSERT_GT(bytes.size(), 1024u);
        bytes.resize(1024);
        const zeptl_return_et rc = lib().decode(bytes.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
        const auto m = messages();
        EXPECT_EQ(m.size(), static_cast<size_t>(c.messages));
        const zeptdl_error_counter_st* e = lib().get_error_counter();
        EXPECT_EQ(e->etfo, 0u);
        EXPECT_EQ(e->etfop, 0u);
        EXPECT_EQ(e->ecthg, static_cast<uint32_t>(c.messages));
        if (c.messages > 0) {
            EXPECT_EQ(m.empty() ? 0 : m[0].msg_type, ZCTRL_MT_ERROR_MSG_OTHER);
            EXPECT_EQ(rc, ZEPTL_RET_TRACE_DECODING_ERRORS);
        } else {
            EXPECT_EQ(rc, ZEPTL_RET_SUCCESS) << error_text();
        }
    }
}

}  // namespace
}  // namespace zept_dl_test
