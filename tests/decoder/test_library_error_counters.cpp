// The error counters through the shared object: each decoding and trace-file load reports what it
// found itself, not what an earlier one counted; an item cut off by the end of the data counts
// nothing.
#include <functional>
#include <utility>

#include "continuous_streams.h"
#include "decoder_library.h"
#include "library_samples.h"
#include "tests/program_image/elf_fixture.h"
#include "tools/trace_encoder/qbrx_encoder.h"

namespace zept_dl_test {
namespace {

using zept::test::QbrxBuilder;
using zept::test::SampleDataForm;
using zept::test::ZeptSample;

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
// leaves the counters readable; an ELF file loaded then post-processes nothing and answers by the
// counters as they stand, as the re-run request does.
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
         ZEPTL_RET_TRACE_DECODING_ERRORS, 1},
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

// With no message held, an ELF load answers by the error counters as they stand, as the re-run
// request answers in the same state: after zeptdl_clear, and after a buffer of a recording that
// gave no message. On every kind of trace module, each on its own road.
TEST(ErrorCounters, ElfLoadWithoutMessagesAnswersAsTheRerunRequest) {
    ASSERT_FALSE(elf_file().empty());
    const std::pair<const char*, SampleSetup> devices[] = {{"generation 1", SampleSetup{}},
                                                           {"generation 2", k2g_setup()},
                                                           {"generation 2 mini", mini_setup()},
                                                           {"generation 3", k3g_setup()}};
    for (const auto& [device, device_setup] : devices) {
        SampleSetup setup = device_setup;
        setup.recbuf_mode = ZCTRL_RECBUF_FIFO_IFTG;
        // A FIFO overrun in the first KB, idle bytes in the second.
        const zctrl_trace_data_format_et tdf = data_format(setup);
        const std::vector<uint8_t> data = data_of(setup, "time 5\nfifo 20 count=9\ntime 5\n", 2);
        const zeptl_zeptc_st record = config_record(setup);
        for (const bool recording : {false, true}) {
            SCOPED_TRACE(std::string(device) + (recording
                                                    ? ", a recording's buffer without messages"
                                                    : ", zeptdl_clear"));
            ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 100e6f));
            lib().clear();
            const zeptdl_decoding_mode_et dm = recording ? ZEPTDL_DM_CONT : ZEPTDL_DM_SINGLE;
            EXPECT_EQ(lib().decode(data.data(), 1, tdf, dm), ZEPTL_RET_TRACE_DECODING_ERRORS);
            if (recording)
                lib().decode(data.data() + 1024, 1, tdf, dm);
            else
                lib().clear();
            ASSERT_EQ(lib().get_num_msg(), 0);
            ASSERT_EQ(errors(), 1u);

            EXPECT_ZEPT_FAIL(lib().decode(nullptr, 0, ZCTRL_TDF_KEEP, ZEPTDL_DM_SINGLE),
                             ZEPTL_RET_TRACE_DECODING_ERRORS, expected_text_decodes_with_errors);
            EXPECT_ZEPT_FAIL(lib().elf_file_load(elf_file().c_str(), 0),
                             ZEPTL_RET_TRACE_DECODING_ERRORS, expected_text_decodes_with_errors);
            EXPECT_EQ(lib().get_num_msg(), 0);
            EXPECT_EQ(errors(), 1u);
        }
    }
    lib().elf_file_unload_all();
}

// What a caller reads after a decoding or a load: the return code, the error text, every message
// with its texts, the error counters.
std::string outcome(zeptl_return_et rc) {
    std::ostringstream s;
    s << "rc=" << std::hex << rc << std::dec << " error=" << error_text() << "\n";
    for (const zeptdl_msg_st& m : messages()) s << describe(lib(), m) << "\n";
    const zeptdl_error_counter_st* e = lib().get_error_counter();
    s << "counters " << e->sum_of_all << " " << e->wced << " " << e->ecthg << "\n";
    return s.str();
}

// How the data reach the library.
enum class CutRoad { tdr, qbrx, file };

struct CutCase {
    const char* what;
    CutRoad road;
    SampleSetup setup;
    std::string item;  // script of the item that the end of the data cuts
    uint32_t at;       // byte of the stream at which it starts
};

// The stream: a time count and a write, then the item at byte `at`, in 2 KB.
std::vector<uint8_t> cut_stream(const CutCase& c) {
    StreamWriter w(c.setup.device_type, 0);
    w.add(c.road == CutRoad::qbrx ? "time 5\nDTU_SPB.DTWD d=0x55 size=1\n"
                                  : "time 5\nDTU_SPB.DTW a=0x3FF b=0xF0000020 d=0x55 size=1\n");
    w.idle_to(c.at);
    w.add(c.item);
    return w.bytes(2048);
}

// Decodes the first KB of the stream (the first of its two QBRX blocks of 31 frames) on the
// case's road; returns what the caller reads.
std::string decode_first_kb(const CutCase& c, const std::vector<uint8_t>& stream) {
    if (c.road == CutRoad::file) {
        ZeptSample sample;
        sample.form = SampleDataForm::tdr;
        sample.stream.assign(stream.begin(), stream.begin() + 1024);
        const std::string path = scratch_file("cut.zept");
        write_sample(path, c.setup, sample);
        return outcome(lib().zept_file_load(path.c_str()));
    }
    const zeptl_zeptc_st record = config_record(c.setup);
    EXPECT_ZEPT_OK(lib().set_zeptconfig(&record, 100e6f));
    if (c.road == CutRoad::tdr)
        return outcome(lib().decode(stream.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE));
    QbrxBuilder qb;
    qb.add_stream_frames(0, stream.data(), stream.size(), zept::qbrx_state_start);
    const std::vector<uint8_t> blocks = qb.blocks();
    return outcome(lib().decode(blocks.data(), 1, ZCTRL_TDF_QBRX, ZEPTDL_DM_SINGLE));
}

// An item cut off by the end of the data of a single decoding (a stop-when-full buffer read out
// whole, the first KB of a stream, a trace file whose data end there): the trace ends there. The
// messages before it are decoded, and the cut item leaves nothing, exactly as idle bytes in its
// place: no record, no counted error, success.
TEST(ErrorCounters, ItemCutByTheEndOfTheData) {
    const SampleSetup k1g;
    SampleSetup k1g_gaps;
    k1g_gaps.recbuf_mode = ZCTRL_RECBUF_FIFO_IFTG;
    const SampleSetup k3g = k3g_setup();
    const std::string write = "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12345678 size=4";
    const CutCase cases[] = {
        {"a data message", CutRoad::tdr, k1g, write, 1020},
        {"a message whose id is cut", CutRoad::tdr, k1g, write, 1023},
        {"a time count", CutRoad::tdr, k1g, "time 200", 1023},
        {"time counts, the last of them cut", CutRoad::tdr, k1g, "time 100000", 1022},
        {"a skip", CutRoad::tdr, k1g, "skip len=40", 1021},
        {"a data message in the gap mode", CutRoad::tdr, k1g_gaps, write, 1020},
        {"a data message in a trace file", CutRoad::file, k1g, write, 1020},
        {"a data message in a trace file, gap mode", CutRoad::file, k1g_gaps, write, 1021},
        {"a message across the QBRX blocks", CutRoad::qbrx, k3g, "DTU_SPB.DTWD d=0x12345678 size=4",
         990},
        {"a generation-3 trace file", CutRoad::file, k3g, "DTU_SPB.DTWD d=0x12345678 size=4", 1020},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> stream = cut_stream(c);
        // The item reaches beyond the first KB (the first QBRX block's 992 bytes).
        const uint32_t first = c.road == CutRoad::qbrx ? 992 : 1024;
        zept::test::TdrEncoder item(c.setup.device_type, 0);
        ASSERT_TRUE(item.add_script(c.item, nullptr));
        ASSERT_GT(2 * c.at + item.nibble_count(), 2 * first);
        std::vector<uint8_t> idle = stream;
        std::fill(idle.begin() + c.at, idle.end(), 0);

        const std::string cut = decode_first_kb(c, stream);
        EXPECT_EQ(cut, decode_first_kb(c, idle));
        EXPECT_EQ(cut.rfind("rc=0 error=(null)\n", 0), 0u) << cut;
        EXPECT_EQ(lib().get_num_msg(), 1);
        EXPECT_EQ(lib().get_error_counter()->sum_of_all, 0u);
    }
}

}  // namespace
}  // namespace zept_dl_test
