// Messages keep the configuration and the device they were decoded with, through the shared
// object: a configuration applied after a decoding (a record or a .zeptc file of another
// generation) changes nothing the caller reads of the messages, also when an ELF load or the
// re-run request post-processes them again afterwards, and the data symbols of their texts stay
// those of the device they were decoded on; the new configuration applies from the next decoding.
#include <functional>
#include <string>
#include <vector>

#include "config_model/config_object/zeptc_format.h"
#include "continuous_streams.h"
#include "decoder_library.h"
#include "library_samples.h"
#include "tests/program_image/elf_fixture.h"

namespace zept_dl_test {
namespace {

// Generation 1: a time stamp, program trace of CPU 0, SPB writes into a gap of the QV1Fx's memory
// map (the QV3Fx's ".STM3") and into its ".QSPI0" (none on the QV3Fx), a bus status, a watchpoint,
// a FIFO overrun, the end of trace.
const char* const generation1_script =
    "TSU_MCX.TSR b=1000\ntime 2\nPTU_TCX.IPA b=0x80000100\ntime 1\nPTU_TCX.IPI b=4\n"
    "time 3\nDTU_SPB.DTW a=0x3FF b=0xF0000328 d=0x12 size=1\n"
    "time 2\nDTU_SPB.DTW a=0x3FF b=0xF0001C70 d=0x2345 size=2\n"
    "DCU_SPB.DST b=0x2B\ntime 4\nWTU_MCX.WPS b=1\nfifo 20 count=9\neot\n";

// Generation 3: what a decoding with the configuration applied afterwards reads.
const char* const generation3_script =
    "TSU_MCX.TSR b=0x100\ntime 5\nWTU_MCX.WPS b=3\ntime 5\nWTU_MCX.WPS b=1\neot\n";

// Code of 16-bit NOPs at the traced addresses with their function, as an ELF file. Empty when
// binutils failed.
const std::string& nops_elf() {
    static zept::test::TempDir dir;
    static const std::string path = [] {
        std::string s =
            ".section .text,\"ax\"\n.fill 0x40,1,0\n.section .data,\"aw\"\n.fill 0x20,1,0\n";
        s += zept::test::symbol_line("traced", "function", 0x80000100, 0x40);
        return zept::test::build_elf(dir, "traced", {s},
                                     zept::test::two_segment_script(0x80000100, 0x70000000));
    }();
    return path;
}

// Everything the caller reads of the decoded trace: each record, its texts under the options with
// symbols, comments, listings and raw view (every listing line), the error counters and the trace
// markers.
std::string caller_view() {
    std::ostringstream s;
    for (const zeptdl_msg_st& m : messages()) {
        s << describe(lib(), m) << "\n";
        zeptdl_msg_str_st t;
        std::memset(&t, 0, sizeof t);
        const unsigned lines = lib().get_msg_str(&m, ZEPTDL_MSO_BSCMAT, 0, &t);
        s << "  lines " << lines;
        for (const char* field : {"tdr_msg", "tdr_addr", "tdr_len", "tdr_msg_head", "ticks"})
            s << " | " << zept::test::text_field(t, field);
        for (unsigned line = 1; line < lines; ++line) {
            lib().get_msg_str(&m, ZEPTDL_MSO_BSC, line, &t);
            for (const char* field : {"operation", "addr", "symbol", "comment"})
                s << " | " << zept::test::text_field(t, field);
        }
        s << "\n";
    }
    const zeptdl_error_counter_st* e = lib().get_error_counter();
    s << "counters " << e->sum_of_all << " " << e->wced << " " << e->eiaa << " " << e->eitm << " "
      << e->edem << " " << e->etfo << " " << e->etfop << " " << e->ecthg << "\n";
    const zeptdl_trace_marker_st* k = lib().get_trace_marker();
    s << "markers " << k->num_msg << " " << k->mi_trigger_trace << " " << k->mi_all_zept_start
      << " " << k->mi_all_zept_end << "\n";
    return s.str();
}

// The symbol column of the data message at `address` (under ZEPTDL_MSO_BS), "<none>" without one.
std::string data_symbol_text(uint32_t address) {
    for (const zeptdl_msg_st& m : messages()) {
        if (m.msg_type != ZCTRL_MT_DATA || m.mt_data.addr != address) continue;
        zeptdl_msg_str_st t;
        std::memset(&t, 0, sizeof t);
        lib().get_msg_str(&m, ZEPTDL_MSO_BS, 0, &t);
        return zept::test::text_field(t, "symbol") + "+" +
               zept::test::text_field(t, "symbol_offset");
    }
    return "<none>";
}

void write_zeptc(const std::string& path, const SampleSetup& setup) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    zept::write_zeptc(f, *make_config(setup), "test", ZEPTL_CRSV_HOT);
    std::fclose(f);
}

struct Step {
    const char* name;
    std::function<zeptl_return_et()> run;
};

// The two roads of a generation-1 decoding of `script` (QV1FxED, program trace of CPU 0, data
// trace of the SPB): a caller's buffer of 8 KB decoded with the configuration record, and a trace
// file `file_name` of the same configuration and stream.
std::vector<Step> generation1_decodings(const std::string& script, const std::string& file_name) {
    const SampleSetup setup;
    const zeptl_zeptc_st record = config_record(setup);
    const std::vector<uint8_t> bytes = padded_kb(encode(setup, script), 8);
    zept::test::ZeptSample sample;
    sample.script = script;
    const std::string trace_file = scratch_file(file_name);
    write_sample(trace_file, setup, sample);
    return {
        {"a caller's buffer",
         [record, bytes] {
             EXPECT_ZEPT_OK(lib().set_zeptconfig(&record, 100e6f));
             return lib().decode(bytes.data(), static_cast<unsigned>(bytes.size() / 1024),
                                 ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
         }},
        {"a trace file", [trace_file] { return lib().zept_file_load(trace_file.c_str()); }},
    };
}

// An ELF load or a re-run after another configuration was applied post-processes the messages with
// the configuration they were decoded with: the caller reads what the same load or re-run gives
// without the configuration in between. The configuration applied applies to the next decoding.
TEST(DecodedConfiguration, LoadsAndRerunsAfterAnotherConfigurationKeepTheMessages) {
    ASSERT_FALSE(nops_elf().empty()) << "the ELF file could not be built";
    const std::vector<Step> decodings =
        generation1_decodings(generation1_script, "decoded_configuration.zept");
    const zeptl_zeptc_st k3g_record = config_record(k3g_setup());
    const std::string k2g_zeptc = scratch_file("decoded_configuration_k2g.zeptc");
    write_zeptc(k2g_zeptc, k2g_setup());
    const Step changes[] = {
        {"a generation-3 record", [&] { return lib().set_zeptconfig(&k3g_record, 80e6f); }},
        {"a generation-2 .zeptc file",
         [&] { return lib().set_zeptconfig_with_file(k2g_zeptc.c_str()); }},
    };
    const auto rerun = [](uint32_t dm) {
        return lib().decode(nullptr, 0, as<zctrl_trace_data_format_et>(0x80),
                            as<zeptdl_decoding_mode_et>(dm));
    };
    const Step events[] = {
        {"an ELF load", [] { return lib().elf_file_load(nops_elf().c_str(), 0); }},
        {"an added ELF load", [] { return lib().elf_file_load(nops_elf().c_str(), 1); }},
        {"a re-run without post-processing", [&] { return rerun(240); }},
        {"a re-run without and with post-processing",
         [&] {
             rerun(240);
             return rerun(ZEPTDL_DM_SINGLE);
         }},
    };
    // What a decoding with the configuration applied reads.
    const std::vector<uint8_t> k3g_bytes = padded_kb(encode(k3g_setup(), generation3_script));
    const auto decode_k3g = [&] {
        const zeptl_return_et rc =
            lib().decode(k3g_bytes.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
        return "rc " + std::to_string(rc) + "\n" + caller_view();
    };
    ASSERT_ZEPT_OK(lib().set_zeptconfig(&k3g_record, 80e6f));
    const std::string k3g_decoded = decode_k3g();

    for (const Step& decoding : decodings) {
        SCOPED_TRACE(decoding.name);
        lib().elf_file_unload_all();
        ASSERT_EQ(decoding.run(), ZEPTL_RET_TRACE_DECODING_ERRORS);  // the FIFO overrun
        const std::string decoded = caller_view();
        ASSERT_NE(decoded.find("origin=M15.SC31"), std::string::npos) << decoded;
        for (const Step& event : events) {
            SCOPED_TRACE(event.name);
            lib().elf_file_unload_all();
            decoding.run();
            const zeptl_return_et rc = event.run();
            const std::string expected = "rc " + std::to_string(rc) + "\n" + caller_view();
            for (const Step& change : changes) {
                SCOPED_TRACE(change.name);
                const bool generation3 = &change == &changes[0];
                lib().elf_file_unload_all();
                decoding.run();
                ASSERT_EQ(change.run(), ZEPTL_RET_SUCCESS) << error_text();
                EXPECT_EQ(caller_view(), decoded);
                const zeptl_return_et got = event.run();
                EXPECT_EQ("rc " + std::to_string(got) + "\n" + caller_view(), expected);
                if (generation3) {
                    // The configuration applied is the one of the next decoding.
                    EXPECT_EQ(decode_k3g(), k3g_decoded);
                }
            }
        }
    }
    lib().elf_file_unload_all();
}

// The data-symbol columns of decoded messages read the memory map of the device they were decoded
// on: a configuration of another device applied afterwards, for which the symbol queries then
// answer, leaves them as they were, after a single decoding, a trace-file load and in a recording,
// for its buffers decoded before and after the configuration.
TEST(DecodedConfiguration, DataSymbolsStayThoseOfTheDeviceDecodedOn) {
    const zeptl_zeptc_st k3g_record = config_record(k3g_setup());
    const char* const first_write = "time 3\nDTU_SPB.DTW a=0x3FF b=0xF0000328 d=0x12 size=1\n";
    const char* const second_write = "time 2\nDTU_SPB.DTW a=0x3FF b=0xF0001C70 d=0x2345 size=2\n";
    // On the QV1Fx, 0xF0000328 lies in no region and 0xF0001C70 in ".QSPI0".
    const std::string outside = "+", qspi0 = ".QSPI0+70";
    const auto query = [](uint32_t address) {
        const char* name = nullptr;
        unsigned start = 0, size = 0;
        lib().get_data_symbol(ZCTRL_OPOINT_SPB, address, &name, &start, &size);
        return std::string(name != nullptr ? name : "<null>");
    };

    const std::vector<Step> decodings = generation1_decodings(
        std::string(first_write) + second_write + "eot\n", "decoded_device.zept");
    for (const Step& decoding : decodings) {
        SCOPED_TRACE(decoding.name);
        ASSERT_ZEPT_OK(decoding.run());
        EXPECT_EQ(data_symbol_text(0xF0000328), outside);
        EXPECT_EQ(data_symbol_text(0xF0001C70), qspi0);
        EXPECT_EQ(query(0xF0001C70), ".QSPI0");
        const std::string decoded = caller_view();
        ASSERT_ZEPT_OK(lib().set_zeptconfig(&k3g_record, 80e6f));
        // The queries answer for the device now set; the messages keep theirs.
        EXPECT_EQ(query(0xF0000328), ".STM3");
        EXPECT_EQ(query(0xF0001C70), "<null>");
        EXPECT_EQ(data_symbol_text(0xF0000328), outside);
        EXPECT_EQ(data_symbol_text(0xF0001C70), qspi0);
        EXPECT_EQ(caller_view(), decoded);
    }

    // A recording of two buffers in the gap mode, the configuration applied between them.
    const SampleSetup gap = [] {
        SampleSetup s;
        s.recbuf_mode = ZCTRL_RECBUF_FIFO_IFTG;
        return s;
    }();
    const zeptl_zeptc_st gap_record = config_record(gap);
    StreamWriter w(gap.device_type, 0);
    w.add(first_write);
    w.idle_to(1024);
    w.add(second_write);
    const std::vector<uint8_t> recording = w.bytes(2048);
    ASSERT_ZEPT_OK(lib().set_zeptconfig(&gap_record, 100e6f));
    lib().clear();
    ASSERT_ZEPT_OK(lib().decode(recording.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_CONT));
    EXPECT_EQ(data_symbol_text(0xF0000328), outside);
    const std::string first_buffer = caller_view();
    ASSERT_ZEPT_OK(lib().set_zeptconfig(&k3g_record, 80e6f));
    EXPECT_EQ(caller_view(), first_buffer);
    ASSERT_ZEPT_OK(lib().decode(recording.data() + 1024, 1, ZCTRL_TDF_TDR, ZEPTDL_DM_CONT));
    EXPECT_EQ(data_symbol_text(0xF0001C70), qspi0);
}

}  // namespace
}  // namespace zept_dl_test
