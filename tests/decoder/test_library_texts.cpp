// Message texts through the shared object: .zept sample files of each generation loaded as a
// caller loads them, every message read back as the text columns of zeptdl_get_msg_str. The
// expected texts are worked out by hand from the sample's script, symbols and code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "decoder_library.h"
#include "library_samples.h"
#include "text_fields.h"

namespace zept_dl_test {
namespace {

using zept::test::ZeptSample;

struct Columns {
    unsigned count = 0;
    zeptdl_msg_str_st s{};
    std::string get(const char* field) const;
};

std::string Columns::get(const char* field) const { return zept::test::text_field(s, field); }

Columns texts(const zeptdl_msg_st& m, unsigned mso, unsigned line = 0) {
    Columns c;
    std::memset(&c.s, 0xAB, sizeof c.s);
    c.count = lib().get_msg_str(&m, as<zeptdl_msg_str_option_et>(mso), line, &c.s);
    return c;
}

class LibraryTexts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(lib().get_msg_str, nullptr);
        ASSERT_ZEPT_OK(lib().lib_init(ZEPTDLIB_VERSION_MAJOR));
    }

    void load(const SampleSetup& setup, const ZeptSample& sample, const char* name) {
        const std::string path = scratch_file(name);
        write_sample(path, setup, sample);
        const zeptl_return_et rc = lib().zept_file_load(path.c_str());
        ASSERT_TRUE(rc == ZEPTL_RET_SUCCESS || rc == ZEPTL_RET_TRACE_DECODING_ERRORS)
            << error_text();
        msgs = messages();
    }

    std::vector<zeptdl_msg_st> msgs;
};

struct Expected {
    unsigned index;
    unsigned count;
    std::vector<std::pair<const char*, const char*>> columns;
};

TEST_F(LibraryTexts, EveryMessageOfTheMainJobTrace) {
    load(SampleSetup{}, main_job_sample(), "texts_k1g.zept");
    ASSERT_EQ(msgs.size(), 8u);
    // Times: 1000 ticks at 100 MHz are 10 microseconds.
    // clang-format off
    const Expected expected[] = {
        {0, 1, {{"time_a", "0.000.010.000"}, {"time_r", "1000"}, {"ticks", ""}, {"opoint", "ZEPT"},
                {"origin", "ZEPT Time"}, {"operation", "Time stamp"}, {"comment", ""}, {"symbol", ""}}},
        {1, 1, {{"time_a", "0.000.010.200"}, {"time_r", "1020"}, {"ticks", "20"}, {"opoint", "CPU0"},
                {"origin", "CPU0"}, {"operation", "IP"}, {"addr", "80000100"}, {"trace_state", "IP START"},
                {"symbol", "main_loop"}, {"symbol_offset", "0"}}},
        {2, 1, {{"time_r", "1050"}, {"ticks", "30"}, {"operation", "IP"}, {"addr", "80000102"},
                {"trace_state", ""}, {"symbol", "main_loop"}, {"symbol_offset", "2"}}},
        // Sideband 0x3FF of generation 1: master 15, sub-index 31, privileged.
        {3, 1, {{"time_r", "1050"}, {"ticks", ""}, {"opoint", "SPB"}, {"origin", "M15.SC31"},
                {"operation", "W8 SV"}, {"addr", "F0000010"}, {"data", "12"}, {"symbol", "counter"},
                {"symbol_offset", "0"}, {"comment", ""}}},
        // Two instructions; the last one is a call: the lines before it read "IP".
        {4, 2, {{"time_r", "1100"}, {"ticks", "50"}, {"operation", "IP"}, {"addr", "80000106"},
                {"symbol", "main_loop"}, {"symbol_offset", "6"}, {"trace_state", ""}}},
        {5, 1, {{"operation", "W16 SV"}, {"addr", "F0000014"}, {"data", "3456"}, {"ticks", ""}}},
        {6, 1, {{"opoint", ""}, {"operation", "IP ERR msg"},
                {"comment", "ZEPT message fifo overrun in observation block (PTU)"}}},
        {7, 1, {{"opoint", "ZEPT"}, {"operation", "EndOfTrace"}, {"comment", ""}}},
    };
    // clang-format on
    for (const Expected& e : expected) {
        const Columns c = texts(msgs[e.index], ZEPTDL_MSO_BSCA, 0);
        EXPECT_EQ(c.s.index, e.index);
        EXPECT_EQ(c.count, e.count) << e.index;
        for (const auto& [field, text] : e.columns)
            EXPECT_EQ(c.get(field), text) << "message " << e.index << " " << field;
    }

    // The listing of message 4, line by line and whole.
    Columns c = texts(msgs[4], ZEPTDL_MSO_BSCA, 1);
    EXPECT_EQ(c.count, 1u);
    EXPECT_EQ(c.get("addr"), "80000108");
    EXPECT_EQ(c.get("operation"), "IP CALL");
    EXPECT_EQ(c.get("symbol_offset"), "8");
    EXPECT_EQ(c.get("comment").rfind("CALL", 0), 0u) << c.get("comment");
    c = texts(msgs[4], ZEPTDL_MSO_BSCA, 2);
    EXPECT_EQ(c.count, 1u);
    EXPECT_EQ(c.get("addr"), "");
    EXPECT_EQ(c.get("operation"), "");
    c = texts(msgs[4], ZEPTDL_MSO_BSCMA, 0);
    EXPECT_EQ(c.count, 2u);
    EXPECT_EQ(c.get("addr"), "80000106\n80000108");
    EXPECT_EQ(c.get("symbol"), "main_loop\nmain_loop");
    EXPECT_EQ(c.get("symbol_offset"), "6\n8");
    EXPECT_EQ(c.get("operation"), "IP CALL");
}

// A caller's record with a relative time whose nanoseconds exceed 64 bits: the absolute time is
// that of the exact quotient, the seconds taken as 32 bits.
TEST_F(LibraryTexts, AbsoluteTimeBeyondSixtyFourBitNanoseconds) {
    load(SampleSetup{}, main_job_sample(), "long_time_k1g.zept");
    ASSERT_FALSE(msgs.empty());
    struct Case {
        int64_t time_r;
        const char* time_a;
    };
    const Case cases[] = {
        {(int64_t{1} << 62) + 7, "3167187224.273.879.110"},  // 46116860184.273879110 s at 100 MHz
        {int64_t{1} << 40, "10995.116.277.760"},
        {INT64_MAX, "2039407152.547.758.070"},  // 92233720368.547758070 s
    };
    for (const Case& c : cases) {
        zeptdl_msg_st m = msgs[0];
        m.time_r = c.time_r;
        EXPECT_EQ(texts(m, ZEPTDL_MSO_BASIC).get("time_a"), c.time_a) << c.time_r;
    }
}

// The absolute time follows a clock above 1000 Hz and below 2^64 Hz; any other clock (none, 1000
// Hz or less, negative, not a number, 2^64 Hz or more, infinite) gives no absolute time and leaves
// the other texts as they are. Both roads: the clock given with a configuration record, and the
// clock of a .zept file's header, hand-edited there to any number of MHz.
TEST_F(LibraryTexts, AbsoluteTimeOfEveryClock) {
    const ZeptSample sample = main_job_sample();
    const std::vector<uint8_t> data = data_of(SampleSetup{}, sample.script, 1);
    const zeptl_zeptc_st record = config_record(SampleSetup{});
    // The time stamp's relative time is 1000 ticks.
    struct Case {
        float hz;              // given with the record
        const char* mhz_line;  // the header's clock line (null: the record's road only)
        const char* time_a;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {100e6f, "100.0", "0.000.010.000"},
        {1001.0f, "0.001001", "0.999.000.999"},
        {1000.0f, "0.001", ""},
        {0.0f, "0", ""},
        {-5e6f, "-5.0", ""},
        {std::nanf(""), "nan", ""},
        // The largest clock below 2^64 Hz: every time below a nanosecond.
        {std::nextafter(18446744073709551616.0f, 0.0f), "18446742974197.923840", "0.000.000.000"},
        {18446744073709551616.0f, "18446744073709.551616", ""},
        {1e20f, "100000000000000.0", ""},
        {1e26f, "99999999999999999999.0", ""},
        {3.4e38f, "1e300", ""},
        {inf, nullptr, ""},
        {-inf, nullptr, ""},
    };
    const std::string file = scratch_file("clock_k1g.zept");
    write_sample(file, SampleSetup{}, sample);
    const std::string text = read_file(file);
    const size_t line = text.find("ZeptFrequencyMHz=100.0\n");
    ASSERT_NE(line, std::string::npos);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.hz << " Hz");
        ASSERT_EQ(lib().set_zeptconfig(&record, k.hz), ZEPTL_RET_SUCCESS) << error_text();
        ASSERT_EQ(lib().decode(data.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE),
                  ZEPTL_RET_TRACE_DECODING_ERRORS)
            << error_text();  // the FIFO overrun
        msgs = messages();
        ASSERT_EQ(msgs.size(), 8u);
        Columns c = texts(msgs[0], ZEPTDL_MSO_BSCA);
        EXPECT_EQ(c.get("time_a"), k.time_a);
        EXPECT_EQ(c.get("time_r"), "1000");
        EXPECT_EQ(c.get("operation"), "Time stamp");
        if (k.mhz_line == nullptr) continue;
        std::string edited = text;
        edited.replace(line, std::strlen("ZeptFrequencyMHz=100.0"),
                       std::string("ZeptFrequencyMHz=") + k.mhz_line);
        const std::string path = scratch_file("clock_edited.zept");
        write_bytes(path, std::vector<uint8_t>(edited.begin(), edited.end()));
        EXPECT_EQ(lib().zept_file_load(path.c_str()), ZEPTL_RET_TRACE_DECODING_ERRORS)
            << error_text();
        msgs = messages();
        ASSERT_EQ(msgs.size(), 8u);
        c = texts(msgs[0], ZEPTDL_MSO_BSCA);
        EXPECT_EQ(c.get("time_a"), k.time_a) << k.mhz_line;
        EXPECT_EQ(c.get("time_r"), "1000") << k.mhz_line;
        c = texts(msgs[1], ZEPTDL_MSO_BSCA);
        EXPECT_EQ(c.get("symbol"), "main_loop") << k.mhz_line;
    }
}

TEST_F(LibraryTexts, OptionBitsSwitchFieldsOff) {
    load(SampleSetup{}, main_job_sample(), "options_k1g.zept");
    ASSERT_EQ(msgs.size(), 8u);
    const zeptdl_msg_st& data = msgs[3];
    const char* basic[] = {"time_a", "time_r", "opoint", "origin", "operation", "addr", "data"};
    const char* tdr[] = {"tdr_msg", "tdr_addr", "tdr_len", "tdr_msg_head"};

    Columns c = texts(data, 0);
    EXPECT_EQ(c.count, 1u);
    EXPECT_EQ(c.s.index, 3u);
    for (const char* f : basic) EXPECT_EQ(c.get(f), "") << f;
    c = texts(data, ZEPTDL_MSO_BASIC);
    for (const char* f : basic) EXPECT_NE(c.get(f), "") << f;
    EXPECT_EQ(c.get("symbol"), "");
    EXPECT_EQ(c.get("comment"), "");
    for (const char* f : tdr) EXPECT_EQ(c.get(f), "") << f;
    c = texts(data, ZEPTDL_MSO_SYMBOL);
    EXPECT_EQ(c.get("symbol"), "counter");
    EXPECT_EQ(c.get("operation"), "");
    c = texts(data, ZEPTDL_MSO_TDR);
    for (const char* f : tdr) EXPECT_NE(c.get(f), "") << f;
    EXPECT_EQ(c.get("operation"), "");

    // Program trace without the comment: symbol of the last address, no listing.
    c = texts(msgs[4], ZEPTDL_MSO_BS);
    EXPECT_EQ(c.count, 1u);
    EXPECT_EQ(c.get("addr"), "80000108");
    EXPECT_EQ(c.get("symbol"), "main_loop");
    EXPECT_EQ(c.get("symbol_offset"), "8");
    EXPECT_EQ(c.get("comment"), "");
}

TEST_F(LibraryTexts, RefusalsAndRecordsWithoutAMessage) {
    load(SampleSetup{}, main_job_sample(), "refusals_k1g.zept");
    zeptdl_msg_str_st out;
    std::memset(&out, 0xAB, sizeof out);
    const zeptdl_msg_str_st before = out;
    EXPECT_EQ(lib().get_msg_str(nullptr, ZEPTDL_MSO_BSCMAT, 0, &out), 0u);
    EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
    EXPECT_EQ(lib().get_msg_str(&msgs[0], ZEPTDL_MSO_BSCMAT, 0, nullptr), 0u);

    // A data record whose index has no message: the comment says so.
    zeptdl_msg_st stale = msgs[3];
    stale.index = 5000;
    Columns c = texts(stale, ZEPTDL_MSO_BSC);
    EXPECT_EQ(c.get("comment"), "ERROR no msg available");
    EXPECT_EQ(c.get("operation"), "W8 SV");
}

TEST_F(LibraryTexts, DataOriginsOfEachGeneration) {
    struct Case {
        SampleSetup setup;
        const char* name;
        const char* sideband;
        const char* origin;
        const char* operation;
    };
    const Case cases[] = {
        // Generation 2, sideband 0x3FF: master 15 (the HSM), sub-index 31, privileged.
        {SampleSetup{zept::zept_device_k2g_full, qv2fx_id}, "k2g.zept", "0x3FF", "HSM", "W32 SV"},
        // Generation 3, master 9 (DMA1) with channel 7, virtual machine 2, protection set 3: a
        // 19-bit sideband.
        {SampleSetup{zept::zept_device_k3g, qv3fx_id}, "k3g.zept", "0x341D2", "DMA1.C7 V2 P3",
         "W32 U"},
        // Generation 3, master 31: a sideband without valid bits, so no master and no privilege.
        {SampleSetup{zept::zept_device_k3g, qv3fx_id}, "k3g_none.zept", "0x3FF", "", "W32"},
    };
    for (const Case& k : cases) {
        ZeptSample s;
        s.symbols_section = true;
        s.data_symbols = {{0xF0000020, 8, "flags"}};
        s.script = std::string("TSU_MCX.TSR b=100\nPTU_TCX.IPA b=0x80000100\nDTU_SPB.DTW a=") +
                   k.sideband + " b=0xF0000024 d=0xCAFE size=4\neot\n";
        load(k.setup, s, k.name);
        const zeptdl_msg_st* data = nullptr;
        for (const zeptdl_msg_st& m : msgs) {
            if (m.msg_type == ZCTRL_MT_DATA) data = &m;
        }
        ASSERT_NE(data, nullptr) << k.name;
        const Columns c = texts(*data, ZEPTDL_MSO_BSC);
        EXPECT_EQ(c.get("origin"), k.origin) << k.name;
        EXPECT_EQ(c.get("operation"), k.operation) << k.name;
        EXPECT_EQ(c.get("addr"), "F0000024") << k.name;
        EXPECT_EQ(c.get("data"), "0000CAFE") << k.name;
        EXPECT_EQ(c.get("symbol"), "flags") << k.name;
        EXPECT_EQ(c.get("symbol_offset"), "4") << k.name;
    }
}

TEST_F(LibraryTexts, ArtiEventsOfTaskAndRuntimeVariables) {
    ZeptSample s;
    s.symbols_section = true;
    s.data_symbols = {{0x8FE00100, 4, "arti_os_trace"},
                      {0x8FE00104, 4, "arti_rte_trace"},
                      {0x8FE00108, 4, "arti_rteapi_trace"},
                      {0x8FE00200, 4, "plain"}};
    s.script =
        "PTU_TCX.IPA b=0x80000100\n"
        "DTU_SPB.DTW b=0x8FE00100 d=0x00030105 size=4\n"
        "DTU_SPB.DTW b=0xAFE00104 d=0x00012301 size=4\n"
        "DTU_SPB.DTW b=0x8FE00108 d=0x00000A02 size=4\n"
        "DTU_SPB.DTW b=0x8FE00100 d=0x00079002 size=4\n"
        "DTU_SPB.DTW b=0x8FE00200 d=0x00030105 size=4\n"
        "eot\n";
    load(SampleSetup{zept::zept_device_k2g_full, qv2fx_id}, s, "arti.zept");
    std::vector<std::string> comments;
    for (const zeptdl_msg_st& m : msgs) {
        if (m.msg_type == ZCTRL_MT_DATA)
            comments.push_back(texts(m, ZEPTDL_MSO_BSC).get("comment"));
    }
    const std::vector<std::string> expected = {"ARTI C5 T3 TASK_START", "ARTI C1 Runnable 291",
                                               "ARTI C2 RTEAPI 10", "ARTI C2 T7 CAT2ISR_START", ""};
    EXPECT_EQ(comments, expected);
}

TEST_F(LibraryTexts, WatchAndBusStatusTexts) {
    ZeptSample s = main_job_sample();
    s.script = "DCU_SPB.DST b=0x33F\nWTU_SPB.WPS b=3\nWTU_SPB.WPM b=0x05\neot\n";
    load(SampleSetup{}, s, "watch_k1g.zept");
    std::vector<std::vector<std::string>> rows;
    for (const zeptdl_msg_st& m : msgs) {
        const Columns c = texts(m, ZEPTDL_MSO_BSC);
        rows.push_back({c.get("opoint"), c.get("origin"), c.get("operation"), c.get("data"),
                        c.get("comment")});
    }
    // Generation 1: the bus status word in four digits with its bits named; watchpoint 3 of the
    // SPB, which the configuration describes without a name (so its number alone); watchpoints 0
    // and 2 at once.
    const std::vector<std::vector<std::string>> expected = {
        {"SPB", "SPB", "STATE", "033F", "EI=1 SAFEEI=1 SYSRST APPRST ERR RTY SLEEP SUS"},
        {"SPB", "SPB", "Watch 3", "", ""},
        {"SPB", "SPB", "Watch multi 05", "", ""},
        {"ZEPT", "ZEPT", "EndOfTrace", "", ""},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(LibraryTexts, ProgramTraceOfEachGeneration) {
    struct Case {
        SampleSetup setup;
        const char* name;
        const char* unit;  // the program-trace unit of the block that observes CPU 0
    };
    SampleSetup mini{zept::zept_device_k2g_mini, qv2ex_id};
    mini.spb = false;
    // Generations 1 and 2 as TDR, generation 3 as QBRX blocks. On the full generation-2 module
    // CPU 0 is set up on the third block (TCZ), the only one besides TCX and TCY that can observe
    // it; the mini module has one block.
    const Case cases[] = {
        {SampleSetup{}, "ptu_k1g.zept", "PTU_TCX"},
        {SampleSetup{zept::zept_device_k2g_full, qv2fx_id}, "ptu_k2g.zept", "PTU_TCZ"},
        {mini, "ptu_k2g_mini.zept", "PTU_TCX"},
        {SampleSetup{zept::zept_device_k3g, qv3fx_id}, "ptu_k3g.zept", "PTU_TCX"},
    };
    for (const Case& k : cases) {
        ZeptSample s = main_job_sample();
        const std::string u = k.unit;
        s.script = "TSU_MCX.TSR b=1000\ntime 20\n" + u + ".IPA b=0x80000100\ntime 30\n" + u +
                   ".IPI b=6\n" + "time 50\n" + u + ".IPI b=4\neot\n";
        load(k.setup, s, k.name);
        std::vector<const zeptdl_msg_st*> ptu;
        for (const zeptdl_msg_st& m : msgs) {
            if (m.msg_type == ZCTRL_MT_PTU) ptu.push_back(&m);
        }
        ASSERT_EQ(ptu.size(), 3u) << k.name;
        // The IP at the loop's start: its NOP, the start of the trace, 20 ticks after the stamp.
        Columns c = texts(*ptu[0], ZEPTDL_MSO_BSCA, 0);
        EXPECT_EQ(c.count, 1u) << k.name;
        EXPECT_EQ(c.get("opoint"), "CPU0") << k.name;
        EXPECT_EQ(c.get("operation"), "IP") << k.name;
        EXPECT_EQ(c.get("addr"), "80000100") << k.name;
        EXPECT_EQ(c.get("symbol"), "main_loop") << k.name;
        EXPECT_EQ(c.get("symbol_offset"), "0") << k.name;
        EXPECT_EQ(c.get("comment"), "NOP") << k.name;
        EXPECT_EQ(c.get("trace_state"), "IP START") << k.name;
        EXPECT_EQ(c.get("time_r"), "1020") << k.name;
        EXPECT_EQ(c.get("time_a"), "0.000.010.200") << k.name;
        EXPECT_EQ(c.get("ticks"), "20") << k.name;
        // The NOP at 0x106 and the call at 0x108 (a listing of two lines).
        c = texts(*ptu[2], ZEPTDL_MSO_BSCMA, 0);
        EXPECT_EQ(c.count, 2u) << k.name;
        EXPECT_EQ(c.get("addr"), "80000106\n80000108") << k.name;
        EXPECT_EQ(c.get("symbol_offset"), "6\n8") << k.name;
        EXPECT_EQ(c.get("operation"), "IP CALL") << k.name;
        EXPECT_EQ(c.get("comment").rfind("NOP\nCALL", 0), 0u) << k.name << ": " << c.get("comment");
        EXPECT_EQ(c.get("time_r"), "1100") << k.name;
        EXPECT_EQ(c.get("ticks"), "50") << k.name;
    }
}

// On the full generation-2 module with program trace of CPU 0 alone, TCX observes nothing: its
// program-trace messages belong to no core, and as the core never started its trace they are not
// listed. The same messages from TCZ, the block that observes CPU 0, are.
TEST_F(LibraryTexts, ProgramTraceOnlyFromTheBlockThatObservesTheCore) {
    const SampleSetup k2g{zept::zept_device_k2g_full, qv2fx_id};
    struct Case {
        const char* unit;
        std::vector<std::string> addresses;  // the program-trace messages listed
    };
    const Case cases[] = {
        {"PTU_TCX", {}},
        {"PTU_TCZ", {"80000100", "80000102", "80000106\n80000108"}},
    };
    for (const Case& k : cases) {
        ZeptSample s = main_job_sample();
        const std::string u = k.unit;
        s.script = "TSU_MCX.TSR b=1000\ntime 20\n" + u + ".IPA b=0x80000100\ntime 30\n" + u +
                   ".IPI b=6\n" + "time 50\n" + u + ".IPI b=4\neot\n";
        load(k2g, s, "ptu_k2g_blocks.zept");
        std::vector<std::string> addresses;
        for (const zeptdl_msg_st& m : msgs) {
            if (m.msg_type != ZCTRL_MT_PTU) continue;
            const Columns c = texts(m, ZEPTDL_MSO_BSCMA, 0);
            EXPECT_EQ(c.get("opoint"), "CPU0") << k.unit;
            addresses.push_back(c.get("addr"));
        }
        EXPECT_EQ(addresses, k.addresses) << k.unit;
        // The time stamp and the end of trace stay in either case.
        ASSERT_GE(msgs.size(), 2u) << k.unit;
        EXPECT_EQ(msgs.front().msg_type, ZCTRL_MT_TIME) << k.unit;
        EXPECT_EQ(msgs.back().msg_type, ZCTRL_MT_ENDOFTRACE) << k.unit;
        EXPECT_EQ(msgs.size(), k.addresses.size() + 2) << k.unit;
    }
}

}  // namespace
}  // namespace zept_dl_test
