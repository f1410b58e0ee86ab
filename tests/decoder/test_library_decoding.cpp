// zept_decoder's configuration, decoding and message exports, through the shared object: the
// version handshake, a caller's TDR and QBRX buffers decoded with a configuration record, the
// refusals of zeptdl_decode, the re-run request, clearing, continuous decoding in a FIFO mode
// and the unwrapping of a full circular QBRX recording.
#include <functional>
#include <utility>

#include "decoder_library.h"
#include "library_samples.h"
#include "trace_decoding/qbrx_container.h"

// The C caller of rerun_request_from_c.c.
extern "C" zeptl_return_et c_rerun_request(int post_processing);
extern "C" zeptl_return_et c_decode_raw(const unsigned char* trace_data, unsigned int trace_size_kb,
                                        zctrl_trace_data_format_et tdf);

namespace zept_dl_test {
namespace {

// Generation 1: a time count, program trace of CPU 0, a write on the SPB, a FIFO overrun, the end.
const char* const decode_script =
    "time 5\nPTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=4\n"
    "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12 size=1\nfifo 20 count=9\neot\n";

// A script of `count` data writes on the SPB (about 9 bytes each) and the end of trace.
std::string data_writes(int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s +=
            "DTU_SPB.DTW a=0x3FF b=" + std::to_string(0xF0000000u + 4u * static_cast<unsigned>(i)) +
            " d=" + std::to_string(0x11111111u * static_cast<unsigned>(i % 15 + 1)) + " size=4\n";
    return s + "eot\n";
}

zeptl_return_et decode(const std::vector<uint8_t>& bytes, zctrl_trace_data_format_et tdf,
                       uint32_t dm) {
    const uint32_t unit = 1024;
    return lib().decode(bytes.data(), static_cast<unsigned>(bytes.size() / unit), tdf,
                        as<zeptdl_decoding_mode_et>(dm));
}

void configure(const SampleSetup& setup) {
    const zeptl_zeptc_st record = config_record(setup);
    ASSERT_ZEPT_OK(lib().set_zeptconfig(&record, 100e6f));
}

// The fields of a message that do not depend on where it stands in the output.
std::vector<uint8_t> content(const zeptdl_msg_st& m) {
    zeptdl_msg_st copy = m;
    copy.index = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(&copy);
    return std::vector<uint8_t>(p, p + sizeof copy);
}

// The messages of the last decoding, each by content().
std::vector<std::vector<uint8_t>> contents() {
    std::vector<std::vector<uint8_t>> out;
    for (const zeptdl_msg_st& m : messages()) out.push_back(content(m));
    return out;
}

TEST(LibraryFrame, VersionHandshake) {
    ASSERT_NE(lib().handle, nullptr) << dlerror();
    const zeptl_version_st* v = lib().lib_version();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->major, 3);
    EXPECT_EQ(v->minor, 5);
    EXPECT_EQ(v->build, 0);
    EXPECT_ZEPT_OK(lib().lib_init(0x103));  // only the low 8 bits count
    EXPECT_ZEPT_FAIL(lib().lib_init(2), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                     "Requested lib version not supported by lib implementation");
    // Functions that keep the text leave it readable.
    const char* name = nullptr;
    unsigned start = 0, size = 0;
    lib().get_code_symbol(192, 0x80000000, &name, &start, &size);
    EXPECT_EQ(error_text(), "Requested lib version not supported by lib implementation");
    EXPECT_ZEPT_OK(lib().lib_init(3));
}

// What each call that reports no failure of its own does to the reason of a failed load, as the
// header says beside it: the message queries and zeptdl_clear clear it, the text and symbol
// queries leave it.
TEST(LibraryFrame, CallsThatClearOrKeepTheReasonOfAFailedLoad) {
    SampleSetup setup;
    configure(setup);
    decode(padded_kb(encode(setup, decode_script)), ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
    zeptdl_msg_st m;
    std::memset(&m, 0, sizeof m);
    ASSERT_EQ(lib().get_msg(0, &m), 0);
    const std::string missing = scratch_file("missing.zept");
    const std::string reason = "Could not open .zept file";
    const struct {
        const char* name;
        std::function<void()> call;
        bool clears;
    } rows[] = {
        {"zeptdl_get_num_msg", [] { lib().get_num_msg(); }, true},
        {"zeptdl_get_msg", [&m] { lib().get_msg(0, &m); }, true},
        {"zeptdl_get_next_msg", [&m] { lib().get_next_msg(&m, &m); }, true},
        {"zeptdl_get_previous_msg", [&m] { lib().get_previous_msg(&m, &m); }, true},
        {"zeptdl_get_error_counter", [] { lib().get_error_counter(); }, true},
        {"zeptdl_get_trace_marker", [] { lib().get_trace_marker(); }, true},
        {"zeptdl_get_msg_str",
         [&m] {
             zeptdl_msg_str_st s;
             lib().get_msg_str(&m, as<zeptdl_msg_str_option_et>(ZEPTDL_MSO_BSCMAT), 0, &s);
         },
         false},
        {"zeptdl_get_code_symbol",
         [] {
             unsigned start = 0, size = 0;
             lib().get_code_symbol(192, 0x80000100, nullptr, &start, &size);
         },
         false},
        {"zeptdl_get_data_symbol_addr",
         [] {
             unsigned start = 0, last = 0;
             lib().get_data_symbol_addr(192, ".ALL", &start, &last);
         },
         false},
        {"zeptdl_get_instr_type",
         [] {
             int offset = 0;
             unsigned absolute = 0;
             lib().get_instr_type(0x205C, &offset, &absolute);
         },
         false},
        {"zeptdl_lib_version", [] { lib().lib_version(); }, false},
        {"zeptdl_clear", [] { lib().clear(); }, true},
        {"zeptdl_elf_file_unload_all", [] { lib().elf_file_unload_all(); }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(lib().zept_file_load(missing.c_str()), ZEPTL_RET_ERROR_TRACE_FILE);
        row.call();
        EXPECT_EQ(error_text(), row.clears ? "(null)" : reason);
    }
}

TEST(Decoding, CallerTdrBufferWithConfigurationRecord) {
    SampleSetup setup;
    configure(setup);
    std::vector<uint8_t> bytes = padded_kb(encode(setup, decode_script));
    // The FIFO overrun is an error: the call reports decoding errors, the messages stay.
    EXPECT_ZEPT_FAIL(decode(bytes, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE),
                     ZEPTL_RET_TRACE_DECODING_ERRORS, expected_text_decodes_with_errors);
    // The library keeps no reference to the caller's buffer.
    std::fill(bytes.begin(), bytes.end(), 0xFF);

    const auto m = messages();
    ASSERT_EQ(m.size(), 5u);
    const uint8_t opoints[] = {192, 192, 176, 0, 16};
    const uint8_t types[] = {ZCTRL_MT_PTU, ZCTRL_MT_PTU, ZCTRL_MT_DATA, ZCTRL_MT_ERROR_MSG_FIFO_PTU,
                             ZCTRL_MT_ENDOFTRACE};
    for (size_t i = 0; i < m.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m[i].index, i);
        EXPECT_EQ(m[i].opoint, opoints[i]);
        EXPECT_EQ(m[i].msg_type, types[i]);
        EXPECT_EQ(m[i].time_r, 5);
    }
    EXPECT_EQ(m[0].mt_ptu.mstp_sequence.first, 0x80000100u);
    EXPECT_EQ(m[2].mt_data.addr, 0xF0000010u);
    EXPECT_EQ(m[2].mt_data.data, 0x12u);
    EXPECT_EQ(m[2].mt_data.num_bytes, 1);
    EXPECT_EQ(m[2].mt_data.r_not_w, 0);
    EXPECT_EQ(m[2].mt_data.addr_valid, 1);

    const zeptdl_error_counter_st* c = lib().get_error_counter();
    EXPECT_EQ(lib().get_error(), nullptr);
    EXPECT_EQ(c->etfop, 1u);
    EXPECT_EQ(c->sum_of_all, 1u);
    const zeptdl_trace_marker_st* t = lib().get_trace_marker();
    EXPECT_EQ(t->num_msg, 5);

    // Next and previous by observation point and type; the reference may be the output record.
    zeptdl_msg_st r = m[0];
    EXPECT_EQ(lib().get_next_msg(&r, &r), 1);
    EXPECT_EQ(r.index, 1u);
    EXPECT_EQ(lib().get_next_msg(&r, &r), -1);
    EXPECT_EQ(r.index, 0xFFFFFFFFu);
    zeptdl_msg_st any = m[4];
    any.opoint = 0;
    any.msg_type = 0;
    zeptdl_msg_st out;
    EXPECT_EQ(lib().get_previous_msg(&any, &out), 3);
    zeptdl_msg_st ptu = m[4];
    ptu.opoint = 192;
    ptu.msg_type = 0;
    EXPECT_EQ(lib().get_previous_msg(&ptu, &out), 1);
    EXPECT_EQ(lib().get_msg(5, &out), -1);
    EXPECT_EQ(out.index, 0xFFFFFFFFu);
    EXPECT_EQ(lib().get_msg(-1, &out), -1);
}

TEST(Decoding, TdrSizeIsCountedInKb) {
    SampleSetup setup;
    setup.spb = true;
    configure(setup);
    // 200 writes take more than 1 KB: a buffer of size 1 sees only the first KB.
    const auto bytes = padded_kb(encode(setup, data_writes(200)));
    ASSERT_GE(bytes.size(), 2048u);
    lib().decode(bytes.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
    const int first_kb = lib().get_num_msg();
    decode(bytes, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
    EXPECT_EQ(lib().get_num_msg(), 201);
    EXPECT_GT(first_kb, 50);
    EXPECT_LT(first_kb, 201);
}

struct DecodeRefusal {
    const char* name;
    bool with_data;
    unsigned size_kb;
    uint32_t tdf;
    uint32_t dm;
    zeptl_return_et code;
    const char* text;
};

TEST(Decoding, RefusalsChangeNothing) {
    SampleSetup setup;
    configure(setup);
    const auto bytes = padded_kb(encode(setup, decode_script), 4);
    decode(bytes, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
    const int count = lib().get_num_msg();
    ASSERT_EQ(count, 5);

    const DecodeRefusal refusals[] = {
        {"size above 20 MB", true, 20481, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE,
         ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, "Maximum trace_size_kb is 20480 (20MB)"},
        {"keep with data", true, 4, 0x80, ZEPTDL_DM_SINGLE, ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
         "This trace data format is not supported"},
        {"keep with a size", false, 4, 0x80, ZEPTDL_DM_SINGLE, ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
         "This trace data format is not supported"},
        {"error format", true, 4, ZCTRL_TDF_ERR, ZEPTDL_DM_SINGLE,
         ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, "This trace data format is not supported"},
        {"keep in a continuous mode", false, 0, 0x80, ZEPTDL_DM_CONT,
         ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
         "ZEPTDL_DM_CONT not supported for zeptdl_decode(NULL, 0, ZCTRL_TDF_KEEP, dm)"},
        {"null data with a size", false, 4, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE,
         ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, expected_text_null_pointer},
    };
    for (const DecodeRefusal& r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_ZEPT_FAIL(
            lib().decode(r.with_data ? bytes.data() : nullptr, r.size_kb,
                         as<zctrl_trace_data_format_et>(r.tdf), as<zeptdl_decoding_mode_et>(r.dm)),
            r.code, r.text);
        EXPECT_EQ(lib().get_num_msg(), count);
    }
}

TEST(Decoding, RerunRequestSwitchesPostProcessingOverTheKeptMessages) {
    SampleSetup setup;
    configure(setup);
    // Repeated writes of the same address: post-processing hides nothing here, but the raw view
    // keeps the end of trace and the skip records.
    const auto bytes = padded_kb(encode(setup, decode_script));
    decode(bytes, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
    const auto processed = messages();
    ASSERT_FALSE(processed.empty());

    auto keep = [](uint32_t dm) {
        return lib().decode(nullptr, 0, as<zctrl_trace_data_format_et>(0x80),
                            as<zeptdl_decoding_mode_et>(dm));
    };
    // Already on: nothing is run again, the counters decide.
    EXPECT_ZEPT_FAIL(keep(ZEPTDL_DM_SINGLE), ZEPTL_RET_TRACE_DECODING_ERRORS,
                     expected_text_decodes_with_errors);
    EXPECT_EQ(messages().size(), processed.size());

    keep(240);
    const auto raw = messages();
    EXPECT_GE(raw.size(), processed.size());
    keep(240);
    EXPECT_EQ(messages().size(), raw.size());

    keep(ZEPTDL_DM_SINGLE);
    const auto again = messages();
    ASSERT_EQ(again.size(), processed.size());
    for (size_t i = 0; i < again.size(); ++i)
        EXPECT_EQ(content(again[i]), content(processed[i])) << i;
}

// A C caller writes the re-run request and the raw decoding mode as the header names them, and
// gets what the values 0x80 and 240 give, on every kind of trace module.
TEST(Decoding, RerunRequestAndRawModeByTheirNamesInC) {
    const std::pair<const char*, SampleSetup> devices[] = {{"generation 1", SampleSetup{}},
                                                           {"generation 2", k2g_setup()},
                                                           {"generation 2 mini", mini_setup()},
                                                           {"generation 3", k3g_setup()}};
    for (const auto& [device, setup] : devices) {
        SCOPED_TRACE(device);
        configure(setup);
        const zctrl_trace_data_format_et tdf = data_format(setup);
        const auto data = data_of(setup, "time 5\nfifo 20 count=9\nskip\ntime 5\neot\n", 1);
        const auto by_value = [&](uint32_t dm) {
            lib().decode(data.data(), 1, tdf, as<zeptdl_decoding_mode_et>(dm));
            return contents();
        };
        const auto processed = by_value(ZEPTDL_DM_SINGLE);
        const auto raw = by_value(240);
        ASSERT_EQ(raw.size(), processed.size() + 1);  // the skip record

        EXPECT_EQ(c_decode_raw(data.data(), 1, tdf), ZEPTL_RET_TRACE_DECODING_ERRORS);
        EXPECT_EQ(contents(), raw);
        EXPECT_EQ(c_rerun_request(1), ZEPTL_RET_TRACE_DECODING_ERRORS);
        EXPECT_EQ(contents(), processed);
        EXPECT_EQ(c_rerun_request(0), ZEPTL_RET_TRACE_DECODING_ERRORS);
        EXPECT_EQ(contents(), raw);
    }
}

TEST(Decoding, RawDecodingModeKeepsStreamOrder) {
    SampleSetup setup;
    configure(setup);
    const auto bytes = padded_kb(encode(setup, decode_script));
    decode(bytes, ZCTRL_TDF_TDR, 240);
    const auto raw = messages();
    decode(bytes, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
    const auto processed = messages();
    EXPECT_GE(raw.size(), processed.size());
    // Switching on through the re-run request gives the single decoding's messages.
    decode(bytes, ZCTRL_TDF_TDR, 240);
    lib().decode(nullptr, 0, as<zctrl_trace_data_format_et>(0x80), ZEPTDL_DM_SINGLE);
    EXPECT_EQ(messages().size(), processed.size());
}

TEST(Decoding, ClearRemovesMessagesAndKeepsCounters) {
    SampleSetup setup;
    configure(setup);
    const auto bytes = padded_kb(encode(setup, decode_script));
    decode(bytes, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
    const zeptdl_error_counter_st before = *lib().get_error_counter();
    ASSERT_GT(before.sum_of_all, 0u);

    lib().lib_init(2);  // leaves a text that zeptdl_clear clears
    lib().clear();
    EXPECT_EQ(lib().get_error(), nullptr);
    EXPECT_EQ(lib().get_num_msg(), 0);
    zeptdl_msg_st m;
    std::memset(&m, 0x55, sizeof m);
    EXPECT_EQ(lib().get_msg(0, &m), -1);
    EXPECT_EQ(m.index, 0xFFFFFFFFu);
    const zeptdl_trace_marker_st* t = lib().get_trace_marker();
    EXPECT_EQ(t->num_msg, 0);
    EXPECT_EQ(t->mi_trigger_trace, -1);
    EXPECT_EQ(t->mi_all_zept_start, -1);
    EXPECT_EQ(t->mi_all_zept_end, -1);
    const zeptdl_error_counter_st after = *lib().get_error_counter();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    // Nothing kept: the re-run request has nothing to post-process.
    lib().decode(nullptr, 0, as<zctrl_trace_data_format_et>(0x80),
                 as<zeptdl_decoding_mode_et>(240));
    EXPECT_EQ(lib().get_num_msg(), 0);
    lib().decode(nullptr, 0, as<zctrl_trace_data_format_et>(0x80), ZEPTDL_DM_SINGLE);
}

TEST(Decoding, NullRecordsAreRefused) {
    EXPECT_EQ(lib().get_msg(0, nullptr), -1);
    EXPECT_EQ(error_text(), expected_text_null_pointer);
    zeptdl_msg_st m{};
    EXPECT_EQ(lib().get_next_msg(nullptr, &m), -1);
    EXPECT_EQ(error_text(), expected_text_null_pointer);
    EXPECT_EQ(lib().get_previous_msg(&m, nullptr), -1);
    EXPECT_EQ(error_text(), expected_text_null_pointer);
    EXPECT_ZEPT_FAIL(lib().set_zeptconfig(nullptr, 0), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                     expected_text_null_pointer);
    EXPECT_ZEPT_FAIL(lib().set_zeptconfig_with_file(nullptr), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                     expected_text_null_pointer);
    EXPECT_ZEPT_FAIL(lib().zept_file_load(nullptr), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                     expected_text_null_pointer);
}

TEST(Configuration, RecordRefusals) {
    SampleSetup setup;
    zeptl_zeptc_st record = config_record(setup);
    ASSERT_GT(record.num_reg, 0u);
    zeptl_zeptc_st a_step = record;
    a_step.device_type = 0x10205083;
    EXPECT_ZEPT_FAIL(lib().set_zeptconfig(&a_step, 0), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                     "QV2Fx A-step not supported anymore by this library version");
    zeptl_zeptc_st too_many = record;
    too_many.num_reg = 1501;
    EXPECT_ZEPT_FAIL(lib().set_zeptconfig(&too_many, 0), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                     "num_reg or vsi of the zeptc record exceeds the record");
    zeptl_zeptc_st beyond = record;
    beyond.num_reg = 1000;
    beyond.vsi = 2001;
    EXPECT_ZEPT_FAIL(lib().set_zeptconfig(&beyond, 0), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                     "num_reg or vsi of the zeptc record exceeds the record");
    beyond.vsi = 2000;  // ends exactly at word 3000
    EXPECT_ZEPT_OK(lib().set_zeptconfig(&beyond, 0));
}

TEST(ContinuousDecoding, BuffersOfOneRecordingMatchTheWholeStream) {
    SampleSetup setup;
    setup.recbuf_mode = ZCTRL_RECBUF_FIFO_IFTG;
    configure(setup);
    const auto bytes = padded_kb(encode(setup, data_writes(200)));
    ASSERT_GE(bytes.size(), 2048u);
    decode(bytes, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
    const auto whole = messages();
    ASSERT_EQ(whole.size(), 201u);

    // The first continuous call after clear sets up; the later ones go on with the same decoders,
    // so a write cut at the end of one KB is completed from the next.
    lib().clear();
    std::vector<zeptdl_msg_st> joined;
    for (size_t kb = 0; kb < bytes.size() / 1024; ++kb) {
        const std::vector<uint8_t> part(bytes.begin() + kb * 1024, bytes.begin() + (kb + 1) * 1024);
        EXPECT_ZEPT_OK(decode(part, ZCTRL_TDF_TDR, ZEPTDL_DM_CONT));
        const auto some = messages();
        EXPECT_GT(some.size(), 10u);
        joined.insert(joined.end(), some.begin(), some.end());
    }
    ASSERT_EQ(joined.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(joined[i].opoint, whole[i].opoint) << i;
        EXPECT_EQ(joined[i].msg_type, whole[i].msg_type) << i;
        EXPECT_EQ(joined[i].mt_data.addr, whole[i].mt_data.addr) << i;
        EXPECT_EQ(joined[i].mt_data.data, whole[i].mt_data.data) << i;
    }
}

TEST(ContinuousDecoding, RefusedWithoutFifoRecordingMode) {
    SampleSetup setup;
    setup.recbuf_mode = ZCTRL_RECBUF_STOP_FULL;
    configure(setup);
    const auto bytes = padded_kb(encode(setup, decode_script));
    decode(bytes, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
    ASSERT_GT(lib().get_num_msg(), 0);
    EXPECT_ZEPT_FAIL(decode(bytes, ZCTRL_TDF_TDR, ZEPTDL_DM_CONT), ZEPTL_RET_TRACE_DECODING_ERRORS,
                     "ZEPTDL_DM_SINGLE is mandatory except for IFTG and IFSD trace");
    EXPECT_EQ(lib().get_num_msg(), 0);
    zeptdl_msg_st m;
    EXPECT_EQ(lib().get_msg(0, &m), -1);
}

// QBRX blocks of stream 0 of a generation-3 device, packed with sequence numbers from `first`.
std::vector<uint8_t> packed_blocks(const std::vector<uint8_t>& stream, uint16_t first,
                                   uint32_t count) {
    std::vector<uint8_t> space(static_cast<size_t>(first + count) * zept::qbrx_block_size);
    uint16_t sequence = first;
    EXPECT_EQ(zept::qbrx_packed_block_count(static_cast<uint32_t>(stream.size())), count);
    EXPECT_TRUE(zept::pack_tdr_into_qbrx(nullptr, 0, stream.data(),
                                         static_cast<uint32_t>(stream.size()), space.data(),
                                         first + count, sequence));
    return std::vector<uint8_t>(space.begin() + static_cast<long>(first) * zept::qbrx_block_size,
                                space.end());
}

std::vector<uint8_t> blocks_of(const std::vector<uint8_t>& packed,
                               std::initializer_list<int> order) {
    std::vector<uint8_t> out;
    for (int b : order)
        out.insert(out.end(), packed.begin() + b * 1024, packed.begin() + (b + 1) * 1024);
    return out;
}

TEST(QbrxDecoding, FullCircularRecordingIsRotated) {
    SampleSetup setup = k3g_setup();
    setup.recbuf_mode = ZCTRL_RECBUF_CIRCULAR;
    configure(setup);
    std::string script = "time 9\nPTU_TCW.IPA b=0x80000000\n";
    for (int i = 0; i < 1100; ++i) script += "DTU_SPB.DTWD d=" + std::to_string(i) + " size=4\n";
    const auto stream = encode(setup, script + "eot\n");
    const uint32_t count = zept::qbrx_packed_block_count(static_cast<uint32_t>(stream.size()));
    ASSERT_EQ(count, 4u) << stream.size();

    // Sequence numbers 5, 6, 7, 8 in order, and the same recording wrapped as 7, 8, 5, 6.
    const auto in_order = packed_blocks(stream, 5, 4);
    decode(in_order, ZCTRL_TDF_QBRX, ZEPTDL_DM_SINGLE);
    const auto whole = messages();
    ASSERT_GT(whole.size(), 700u);
    decode(blocks_of(in_order, {2, 3, 0, 1}), ZCTRL_TDF_QBRX, ZEPTDL_DM_SINGLE);
    const auto rotated = messages();
    ASSERT_EQ(rotated.size(), whole.size());
    for (size_t i = 0; i < whole.size(); ++i)
        EXPECT_EQ(content(rotated[i]), content(whole[i])) << i;

    // No blocks: no messages.
    lib().decode(in_order.data(), 0, ZCTRL_TDF_QBRX, ZEPTDL_DM_SINGLE);
    EXPECT_EQ(lib().get_num_msg(), 0);
}

// A single decoding whose block sequence breaks without wrapping (recordings joined, blocks lost)
// decodes every block: each break is a gap in each stream that started, counted in ecthg, and the
// call says that the trace decodes with errors, as a continuous decoding of the same blocks does.
// Blocks after the run that hold no frame (memory the recording did not reach) end the trace
// without a gap. Every row on generation 3, a trace of four blocks from one start frame.
TEST(QbrxDecoding, BlocksAfterABreakAreDecodedWithTheGapCounted) {
    SampleSetup setup = k3g_setup();
    configure(setup);
    std::string script = "time 9\nPTU_TCW.IPA b=0x80000000\n";
    for (int i = 0; i < 1100; ++i) script += "DTU_SPB.DTWD d=" + std::to_string(i) + " size=4\n";
    const auto stream = encode(setup, script + "eot\n");
    ASSERT_EQ(zept::qbrx_packed_block_count(static_cast<uint32_t>(stream.size())), 4u);
    const auto from_seven = packed_blocks(stream, 7, 4);
    const auto from_zero = packed_blocks(stream, 0, 4);
    auto joined = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The messages without their relative times, which a trace with gaps does not know.
    auto untimed = [] {
        std::vector<std::vector<uint8_t>> out = contents();
        for (std::vector<uint8_t>& m : out) std::fill(m.begin(), m.begin() + 8, 0);
        return out;
    };
    // What the parts decode to alone.
    decode(from_seven, ZCTRL_TDF_QBRX, ZEPTDL_DM_SINGLE);
    const auto whole = untimed();
    decode(blocks_of(from_seven, {0, 1}), ZCTRL_TDF_QBRX, ZEPTDL_DM_SINGLE);
    const auto first_two = contents();
    const auto first_two_untimed = untimed();
    decode(blocks_of(from_zero, {0, 1}), ZCTRL_TDF_QBRX, ZEPTDL_DM_SINGLE);
    const auto other_two = untimed();
    ASSERT_GT(first_two.size(), 100u);
    ASSERT_LT(first_two.size(), whole.size());

    using Messages = std::vector<std::vector<uint8_t>>;
    const struct {
        const char* name;
        std::vector<uint8_t> blocks;
        uint32_t gaps;           // gap messages, each counted
        const Messages* before;  // the messages before the gap (without a gap: all, with times)
        const Messages* after;   // and after it
    } rows[] = {
        {"7, 8 of one recording, 0, 1 of another",
         joined(blocks_of(from_seven, {0, 1}), blocks_of(from_zero, {0, 1})), 1, &first_two_untimed,
         &other_two},
        {"a recording after one that ended", joined(from_seven, from_zero), 1, &whole, &whole},
        {"7, 8, then memory the recording did not reach",
         joined(blocks_of(from_seven, {0, 1}), std::vector<uint8_t>(2048, 0)), 0, &first_two,
         nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        configure(setup);
        const zeptl_return_et code = decode(row.blocks, ZCTRL_TDF_QBRX, ZEPTDL_DM_SINGLE);
        const std::string text = error_text();  // the message queries clear it
        EXPECT_EQ(lib().get_error_counter()->ecthg, row.gaps);
        if (row.gaps == 0) {
            EXPECT_EQ(code, ZEPTL_RET_SUCCESS) << text;
            EXPECT_EQ(contents(), *row.before);
            continue;
        }
        EXPECT_EQ(code, ZEPTL_RET_TRACE_DECODING_ERRORS);
        EXPECT_EQ(text, expected_text_decodes_with_errors);
        // The messages of both parts, the gap between them.
        const Messages got = untimed();
        EXPECT_EQ(got.size(), row.before->size() + 1 + row.after->size());
        if (got.size() < row.before->size() + row.after->size()) continue;
        EXPECT_TRUE(std::equal(row.before->begin(), row.before->end(), got.begin()));
        EXPECT_TRUE(std::equal(row.after->begin(), row.after->end(),
                               got.end() - static_cast<long>(row.after->size())));
        // The same blocks as a continuous recording: the same gaps.
        SampleSetup fifo = setup;
        fifo.recbuf_mode = ZCTRL_RECBUF_FIFO_IFTG;
        configure(fifo);
        EXPECT_EQ(decode(row.blocks, ZCTRL_TDF_QBRX, ZEPTDL_DM_CONT),
                  ZEPTL_RET_TRACE_DECODING_ERRORS);
        EXPECT_EQ(lib().get_error_counter()->ecthg, row.gaps);
    }
}

}  // namespace
}  // namespace zept_dl_test
