// Message texts: the columns of zeptdl_get_msg_str rendered from message records (times, origins,
// operations, addresses, data, trace states, symbols, comments) and the listing protocol.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config_model/k12g/config_regs_k12g.h"
#include "config_model/texts/value_texts.h"
#include "decoder/texts/arti_context.h"
#include "decoder/texts/message_text.h"
#include "list_fixture.h"
#include "program_image/program_image.h"
#include "text_fields.h"

namespace zept::test {
namespace {

// Start address of the code and function symbols placed by the program-trace tests.
constexpr uint32_t T = 0x80000100;

// Rendered texts of one call: count holds the renderer's return value, and s is the text record,
// which operator[] reads column by column.
struct Texts {
    uint32_t count;
    zeptdl_msg_str_st s;
    std::string operator[](const char* field) const;
};

// Looks a column up by its name in the text record through text_field.
std::string Texts::operator[](const char* field) const { return zept::test::text_field(s, field); }

class TextTest : public ListFixture {
protected:
    // Renders one record with the given option bits and line number. It uses this fixture's list,
    // configuration, ARTI context and raw-header callback.
    Texts render(const zeptdl_msg_st& m, uint32_t mso, uint32_t line = 0) {
        Texts t{};
        // The text record is filled with 0xAB first, so a column the renderer leaves unwritten
        // does not read back empty. Tests that expect empty columns thereby prove the renderer
        // clears them.
        std::memset(&t.s, 0xAB, sizeof t.s);
        MessageTextSources src{&list, config_for_texts, arti, tdr_columns, this};
        t.count = renderer.render(src, &m, mso, line, &t.s);
        return t;
    }
    // Decoding exposes the flow records read-only. The cast lets a test change a record after run,
    // so the renderer sees altered times or targets.
    FlowRecord& flow_of(uint32_t j) { return const_cast<FlowRecord*>(list.flow())[j]; }

    // Raw-header callback: fills the four raw-header columns with fixed texts, puts the index into
    // the message column, and counts its calls in tdr_calls.
    static void tdr_columns(void* self, uint32_t index, RawHeaderColumns& out) {
        static_cast<TextTest*>(self)->tdr_calls++;
        std::snprintf(out.tdr_msg, sizeof out.tdr_msg, "MSG%u", index);
        std::snprintf(out.tdr_addr, sizeof out.tdr_addr, "0001.N");
        std::snprintf(out.tdr_len, sizeof out.tdr_len, "12");
        std::snprintf(out.tdr_msg_head, sizeof out.tdr_msg_head, "101");
    }

    // Sets a list of the generation up with one message of each raw record.
    void list_of(CZeptConfigRegs& config,
                 const std::vector<RawMessage>& records = {rec(160, 131, 176, 0x70000000)}) {
        // The configuration is stored for the renderer before decoding, so each render uses the
        // generation whose list was just built.
        config_for_texts = &config;
        run_raw(config, records, false);
    }

    TestConfigK3g k3g;
    MessageTextRenderer renderer;
    // Stays null until list_of or a test sets it.
    CZeptConfigRegs* config_for_texts = nullptr;
    // Stays null unless a test installs a context. The ARTI comment only appears with one.
    ArtiContext* arti = nullptr;
    int tdr_calls = 0;
};

// Builds a data-view record on point opoint at address 0x70000010, with index 100 and time_r -1.
// The time tests treat -1 as "no time".
zeptdl_msg_st data_msg(uint8_t opoint, uint8_t r_not_w, uint8_t bytes, uint32_t sideband = 0,
                       uint8_t sideband_bits = 0) {
    zeptdl_msg_st m{};
    m.index = 100;
    m.time_r = -1;
    m.opoint = opoint;
    m.msg_type = ZCTRL_MT_DATA;
    m.mt_data.addr = 0x70000010;
    m.mt_data.addr_valid = 1;
    // The record's data is cut to its size, as the message list fills it.
    const uint64_t full = 0x1122334455667788ull;
    // For example, 2 bytes keep 0x7788 and 3 bytes keep 0x667788. Eight or more bytes keep the
    // whole value, and 0 gives 0, which also avoids a shift by 64 bits.
    m.mt_data.data = bytes >= 8 ? full : bytes == 0 ? 0 : full & ((uint64_t{1} << (8 * bytes)) - 1);
    m.mt_data.num_bytes = bytes;
    m.mt_data.r_not_w = r_not_w;
    m.mt_data.sideband = sideband;
    m.mt_data.sideband_valid = sideband_bits;
    return m;
}

// With option bits 0, the renderer still reports one line and copies the index, but it fills no
// column.
TEST_F(TextTest, NoOptionsGiveEmptyTexts) {
    list_of(k3g);
    zeptdl_msg_st m = data_msg(176, 0, 4, 1, 5);
    m.time_r = 5;
    const Texts t = render(m, 0);
    EXPECT_EQ(t.count, 1u);
    EXPECT_EQ(t.s.index, 100u);
    const char* fields[] = {"time_a",        "time_r",  "ticks",        "opoint",      "origin",
                            "operation",     "addr",    "data",         "trace_state", "symbol",
                            "symbol_offset", "comment", "stream_state", "cft",         "tdr_msg",
                            "tdr_addr",      "tdr_len", "tdr_msg_head"};
    for (const char* f : fields) EXPECT_EQ(t[f], "") << f;
    // Bit 8 alone (the multi-line bit without the comment bit) and bits 16 and 64 select nothing.
    const Texts u = render(m, 8 | 16 | 64);
    for (const char* f : fields) EXPECT_EQ(u[f], "") << f;
    // A null record or text record is refused.
    MessageTextSources src{&list, &k3g, nullptr, nullptr, nullptr};
    zeptdl_msg_str_st untouched;
    // If either the record pointer or the text pointer is null, the renderer returns 0 lines.
    EXPECT_EQ(renderer.render(src, nullptr, ZEPTDL_MSO_BSCMAT, 0, &untouched), 0u);
    EXPECT_EQ(renderer.render(src, &m, ZEPTDL_MSO_BSCMAT, 0, nullptr), 0u);
}

TEST_F(TextTest, AbsoluteAndRelativeTimes) {
    // Three messages whose flow records get the times 100, 100 and 150, so each case can compare
    // against the time of the previous message.
    list_of(k3g, {rec(160, 131, 176, 1), rec(160, 131, 176, 2), rec(160, 131, 176, 3)});
    flow_of(0).time_r = 100;
    flow_of(1).time_r = 100;
    flow_of(2).time_r = 150;
    struct Case {
        float clock;
        uint32_t index;
        int64_t time_r;
        const char* time_a;
        const char* time_r_text;
        const char* ticks;
    };
    // clang-format off
    const Case cases[] = {
        {100e6f, 0, 250000000, "2.500.000.000", "250000000", ""},
        {200e6f, 0, 100000000000, "500.000.000.000", "100000000000", ""},  // the product needs 128 bits
        // The quotient needs more than 64 bits too: 46116860184.273879110 s, the seconds as 32 bits.
        {100e6f, 0, (int64_t{1} << 62) + 7, "3167187224.273.879.110", "4611686018427387911", ""},
        {100e6f, 0, 123456789, "1.234.567.890", "123456789", ""},
        {1000.0f, 0, 5, "", "5", ""},
        {0.0f, 0, 5, "", "5", ""},
        {100e6f, 1, 100, "0.000.001.000", "100", ""},     // equal to its predecessor: no ticks
        {100e6f, 2, 150, "0.000.001.500", "150", "50"},
        {100e6f, 2, 90, "0.000.000.900", "90", ""},       // earlier than its predecessor
        {100e6f, 9, 150, "0.000.001.500", "150", ""},     // no predecessor message
        {100e6f, 2, -1, "", "", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        // For example, 250000000 ticks at 100 MHz are 2.5 s, shown as seconds followed by milli-,
        // micro- and nanoseconds: 2.500.000.000. Index 2 at time 150, against time 100 of index 1,
        // gives 50 ticks. A clock of 1000 Hz or of 0 leaves the absolute time empty, and time_r -1
        // leaves all three columns empty.
        k3g.set_trace_clock_hz(c.clock);
        zeptdl_msg_st m = data_msg(176, 0, 4);
        m.index = c.index;
        m.time_r = c.time_r;
        const Texts t = render(m, ZEPTDL_MSO_BASIC);
        EXPECT_EQ(t["time_a"], c.time_a) << c.time_r;
        EXPECT_EQ(t["time_r"], c.time_r_text) << c.time_r;
        EXPECT_EQ(t["ticks"], c.ticks) << c.index << " " << c.time_r;
    }

    // An absolute time stamp shows its value where the absolute time is shown.
    k3g.set_trace_clock_hz(100e6f);
    // A time message marked with is_tsa shows "TSA" and its own time value in the absolute-time
    // column, but only while a clock is set.
    zeptdl_msg_st tsa{};
    tsa.index = 0;
    tsa.time_r = 10;
    tsa.opoint = 16;
    tsa.msg_type = ZCTRL_MT_TIME;
    tsa.mt_time.is_tsa = 1;
    tsa.mt_time.time = 12345;
    Texts t = render(tsa, ZEPTDL_MSO_BSC);
    EXPECT_EQ(t["time_a"], "TSA      12345");
    EXPECT_EQ(t["operation"], "Time absolute");
    EXPECT_EQ(t["origin"], "ZEPT Time");
    EXPECT_EQ(t["comment"], "ZEPT TSA time stamp");
    k3g.set_trace_clock_hz(0);
    EXPECT_EQ(render(tsa, ZEPTDL_MSO_BASIC)["time_a"], "");

    // Relative times count from the message that triggered the recording (when it is not the
    // first).
    k3g.set_trace_clock_hz(0);
    // The post-processor's markers are const as well. mi_trigger_trace holds the index of the
    // message that triggered the recording.
    auto* markers = const_cast<zeptdl_trace_marker_st*>(list.post_processor().trace_markers());
    zeptdl_msg_st m = data_msg(176, 0, 4);
    m.index = 0;
    m.time_r = 400;
    markers->mi_trigger_trace = 2;
    // Message 2 has the flow time 150, so the time 400 shows as 250. A trigger at index 0, or a
    // marker of -1, leaves the time unchanged.
    EXPECT_EQ(render(m, ZEPTDL_MSO_BASIC)["time_r"], "250");
    markers->mi_trigger_trace = 0;
    EXPECT_EQ(render(m, ZEPTDL_MSO_BASIC)["time_r"], "400");
    markers->mi_trigger_trace = -1;
    EXPECT_EQ(render(m, ZEPTDL_MSO_BASIC)["time_r"], "400");
}

// Expected columns of one data record under one generation's configuration, chosen by generation.
struct DataCase {
    int generation;
    zeptdl_msg_st msg;
    const char* operation;
    const char* origin;
    const char* addr;
    const char* data;
};

TEST_F(TextTest, DataAccessColumnsPerGeneration) {
    // Generations 1 and 2 each get their own configuration object, set up for a device of that
    // generation.
    CZeptConfigRegsK1g k1g;
    k1g.init_device(qv1fx_id);
    CZeptConfigRegsK2g k2g;
    k2g.init_device(qv2fx_id);
    // Returns a copy of the record with another address and validity flag.
    auto with_addr = [](zeptdl_msg_st m, uint32_t addr, bool valid) {
        m.mt_data.addr = addr;
        m.mt_data.addr_valid = valid ? 1 : 0;
        return m;
    };
    // Sideband bit 0 selects the privilege: set gives SV, clear gives U; points 192, 193, 145 and
    // 200 show none. For generation 3, the master starts at bit 1, the sub-index at bit 6, the
    // virtual machine at bit 13 and the protection set at bit 16. sideband_valid limits what is
    // read, so with 13 bits no V or P part appears. Generations 1 and 2 put the sub-index at bit
    // 5.
    const DataCase cases[] = {
        // privilege of a bus access with a sideband
        {3, data_msg(176, 0, 4, 1, 5), "W32 SV", "CPU0.D", "70000010", "55667788"},
        {3, data_msg(176, 1, 2, 0, 5), "R16 U", "CPU0.D", "70000010", "7788"},
        {3, data_msg(176, 1, 0, 0, 5), "R U", "CPU0.D", "70000010", ""},
        // CPU points show no privilege; without a sideband the origin is the CPU or DMA point
        {3, data_msg(192, 1, 1), "R8", "CPU0", "70000010", "88"},
        {3, data_msg(193, 0, 8, 1, 5), "W64", "CPU0.D", "70000010", "1122334455667788"},
        {3, data_msg(145, 0, 4), "W32", "DMA0.M0", "70000010", "55667788"},
        {3, data_msg(176, 255, 4), "32", "", "70000010", "55667788"},
        {3, data_msg(176, 0, 3), "W24", "", "70000010", "00667788"},
        {3, data_msg(176, 0, 9), "W72", "", "70000010", "?55667788 (9)?"},
        {3, with_addr(data_msg(22, 0, 2), 0x1F, true), "W16", "", "1F", "7788"},
        {3, with_addr(data_msg(176, 0, 2), 0x1F, false), "W16", "", "", "7788"},
        // generation 3: master, sub-index, virtual machine and protection set
        {3, data_msg(176, 0, 4, (12u << 1) | (2u << 6) | (1u << 13), 16), "W32 U", "HSSL2 V1",
         "70000010", "55667788"},
        {3, data_msg(176, 0, 4, (10u << 1) | (2u << 6) | (1u << 13), 16), "W32 U", " V1",
         "70000010", "55667788"},
        {3, data_msg(176, 0, 4, (9u << 1) | (7u << 6) | (2u << 13) | (3u << 16), 19), "W32 U",
         "DMA1.C7 V2 P3", "70000010", "55667788"},
        {3, data_msg(200, 0, 4, (9u << 1) | (7u << 6), 13), "W32", "DMA1", "70000010", "55667788"},
        {3, data_msg(176, 0, 4, (6u << 1) | (2u << 6) | (5u << 13), 19), "W32 U", "CPUcs.IIM V5",
         "70000010", "55667788"},
        {3, data_msg(176, 0, 4, (15u << 1) | (4u << 6), 13), "W32 U", "OTGB", "70000010",
         "55667788"},
        {3, data_msg(176, 0, 4, (27u << 1) | (4u << 6), 13), "W32 U", "GTM.OTGBM", "70000010",
         "55667788"},
        {3, data_msg(176, 0, 4, (3u << 1) | (9u << 6), 13), "W32 U", "CPU3.??", "70000010",
         "55667788"},
        // generation 2
        {2, data_msg(176, 0, 4, (14u << 1) | (3u << 5), 12), "W32 U", "M14.SC3", "70000010",
         "55667788"},
        {2, data_msg(176, 0, 4, (2u << 1) | (8u << 5) | 1, 12), "W32 SV", "CPU1.DS", "70000010",
         "55667788"},
        {2, data_msg(176, 0, 4, (2u << 1) | (9u << 5), 12), "W32 U", "M2.SC9", "70000010",
         "55667788"},
        {2, data_msg(176, 0, 4, (7u << 1) | (4u << 5), 12), "W32 U", "AMU4", "70000010",
         "55667788"},
        {2, data_msg(176, 0, 4, (15u << 1), 12), "W32 U", "HSM", "70000010", "55667788"},
        // generation 1
        {1, data_msg(176, 0, 4, (9u << 1) | (5u << 5), 10), "W32 U", "DMA.RP1.C5", "70000010",
         "55667788"},
        {1, data_msg(176, 0, 4, (3u << 1) | (16u << 5), 10), "W32 U", "CPU2.P", "70000010",
         "55667788"},
        {1, data_msg(176, 0, 4, (12u << 1), 10), "W32 U", "HSSL", "70000010", "55667788"},
        {1, data_msg(176, 0, 4, (15u << 1) | (1u << 5), 10), "W32 U", "M15.SC1", "70000010",
         "55667788"},
    };
    for (const DataCase& c : cases) {
        // Each case rebuilds the list with its own generation's configuration, so the renderer
        // reads that generation's origin names.
        list_of(c.generation == 1   ? static_cast<CZeptConfigRegs&>(k1g)
                : c.generation == 2 ? static_cast<CZeptConfigRegs&>(k2g)
                                    : static_cast<CZeptConfigRegs&>(k3g));
        const Texts t = render(c.msg, ZEPTDL_MSO_BASIC);
        const std::string context = std::string(c.origin) + " / " + c.operation;
        EXPECT_EQ(t["operation"], c.operation) << context;
        EXPECT_EQ(t["origin"], c.origin) << context;
        EXPECT_EQ(t["addr"], c.addr) << context;
        EXPECT_EQ(t["data"], c.data) << context;
        // For every case, the point column matches opoint_label for the record's point.
        EXPECT_EQ(t["opoint"], opoint_label(c.msg.opoint)) << context;
    }

    // The DMA channel comment of generation 1.
    list_of(k1g);
    // The generation-1 DMA master with sub-index 5 lists channel 5 and the channels 32, 64 and 96
    // above it: 37, 69 and 101.
    const Texts t = render(data_msg(176, 0, 4, (9u << 1) | (5u << 5), 10), ZEPTDL_MSO_BSC);
    EXPECT_EQ(t["comment"], "DMA C5/37/69/101");
    // Another master keeps the record's comment (here: an index without a message).
    EXPECT_EQ(render(data_msg(176, 0, 4, (3u << 1), 10), ZEPTDL_MSO_BSC)["comment"],
              "ERROR no msg available");
}

// Builds a bare record of one type, point and channel, with index 100 and no time.
zeptdl_msg_st plain(uint8_t type, uint8_t opoint = 16, uint8_t channel = 0) {
    zeptdl_msg_st m{};
    m.index = 100;
    m.time_r = -1;
    m.opoint = opoint;
    m.channel = channel;
    m.msg_type = type;
    return m;
}

TEST_F(TextTest, OperationsOfTheOtherTypes) {
    // small uses one generation-3 device and k3g the default one. Only on k3g does channel 64 add
    // "ZEPT1" to the operation.
    TestConfigK3g small(qv3bx_id);
    // A named trigger replaces the watch operation with its name and puts its description in the
    // comment. A trigger without a name falls back to "Watch" and the watchpoint number.
    small.triggers[{193, 2}] = TriggerInfo{0, 193, 0, 0, "Trig CPU1", "PC == 0x80001000"};
    small.triggers[{193, 3}] = TriggerInfo{0, 193, 0, 0, nullptr, nullptr};
    k3g.triggers[{16, 4}] = TriggerInfo{0, 16, 0, 0, nullptr, nullptr};
    auto watch = [](uint8_t opoint, uint32_t mask, uint8_t channel = 0) {
        zeptdl_msg_st m = plain(ZCTRL_MT_WATCH, opoint, channel);
        m.mt_watch.watchpoints = mask;
        return m;
    };
    auto counter = [](uint32_t index, uint64_t value) {
        zeptdl_msg_st m = plain(ZCTRL_MT_COUNTER);
        m.mt_counter.index = index;
        m.mt_counter.value = value;
        return m;
    };
    zeptdl_msg_st iftg = plain(ZCTRL_MT_IFTG);
    iftg.mt_iftg.tb = 1;
    zeptdl_msg_st status = plain(ZCTRL_MT_STATUS, 193);
    status.mt_status.value = 0x1234;
    status.mt_status.vm = 2;
    zeptdl_msg_st otgb = plain(ZCTRL_MT_OTGB, 20);
    otgb.mt_otgb.otgb_three_lanes = 1;
    otgb.mt_otgb.num_bytes = 2;
    otgb.mt_otgb.data = 0xBEEF;
    struct Case {
        bool big;
        zeptdl_msg_st msg;
        const char* operation;
        const char* origin;
        const char* data;
        const char* trace_state;
        const char* comment;
    };
    // A watch mask with a single set bit shows that bit's number; mask 4 is watchpoint 2. On point
    // 16, a mask without exactly one bit shows "multi" and the mask in hex. Counter data shows the
    // low 32 bits of 0x123456789 and pads 7 to four digits.
    const Case cases[] = {
        {false, watch(16, 3), "Watch multi 03", "ZEPT", "", "", ""},
        {false, watch(16, 0), "Watch multi 00", "ZEPT", "", "", ""},
        {true, watch(16, 3, 64), "Watch ZEPT1 multi 03", "ZEPT", "", "", ""},
        {false, watch(192, 4), "Watch CPU0 2", "CPU0", "", "", ""},
        {false, watch(193, 4), "Trig CPU1", "CPU1", "", "", "PC == 0x80001000"},
        {false, watch(193, 8), "Watch 3", "CPU1", "", "", ""},
        {true, watch(16, 16, 64), "Watch ZEPT1 4", "ZEPT", "", "", ""},
        {false, counter(5, 0x123456789ull), "Counter 5", "ZEPT Counter", "23456789", "", ""},
        {false, counter(4000000000u, 7), "Counter 4000000000", "ZEPT Counter", "0007", "", ""},
        {false, plain(ZCTRL_MT_ENDOFTRACE), "EndOfTrace", "ZEPT", "", "", ""},
        {true, plain(ZCTRL_MT_ENDOFTRACE, 16, 64), "EOT ZEPT1", "ZEPT", "", "", ""},
        {false, iftg, "IFTG TB1", "ZEPT", "", "IFTG",
         "Trace gap due to fill level of on-chip trace buffer"},
        {false, plain(ZCTRL_MT_ERROR_MSG_FIFO, 176), "ERR msg", "SPB", "", "",
         "ZEPT message fifo overrun in observation block"},
        {false, plain(ZCTRL_MT_ERROR_MSG_FIFO_PTU, 192), "IP ERR msg", "CPU0", "", "",
         "ZEPT message fifo overrun in observation block (PTU)"},
        {false, plain(ZCTRL_MT_ERROR_MSG_OTHER, 0), "ERR other", "", "", "",
         "Message can't be decoded"},
        {false, plain(ZCTRL_MT_TIME), "Time stamp", "ZEPT Time", "", "", ""},
        {false, status, "STATE", "CPU1 V2", "00001234", "", "IEN=1 NESTED=4 VM=1 PRS=2 CpuStopped"},
        {false, otgb, "O210", "noO1 noO0", "BEEF", "", ""},
        {false, plain(ZCTRL_MT_IGNORE, 16), "", "ZEPT", "", "", ""},
    };
    // Each case decodes a list first, so the renderer has that case's configuration.
    for (const Case& c : cases) {
        list_of(c.big ? k3g : small);
        const Texts t = render(c.msg, ZEPTDL_MSO_BSC);
        EXPECT_EQ(t["operation"], c.operation) << c.operation;
        EXPECT_EQ(t["origin"], c.origin) << c.operation;
        EXPECT_EQ(t["data"], c.data) << c.operation;
        EXPECT_EQ(t["trace_state"], c.trace_state) << c.operation;
        // The comment of the OTGB record is not compared.
        if (c.msg.msg_type != ZCTRL_MT_OTGB) {
            EXPECT_EQ(t["comment"], c.comment) << c.operation;
        }
    }
    // With both ifsd and trigger_trace set, the IFSD state and its comment are shown. After ifsd
    // is cleared, the trace state becomes TRIGGER TRACE.
    zeptdl_msg_st ifsd = watch(16, 0x20);
    ifsd.mt_watch.ifsd = 1;
    ifsd.mt_watch.trigger_trace = 1;
    list_of(small);
    Texts t = render(ifsd, ZEPTDL_MSO_BSC);
    EXPECT_EQ(t["trace_state"], "IFSD");
    EXPECT_EQ(t["comment"], "Device suspended due to fill level of on-chip trace buffer");
    ifsd.mt_watch.ifsd = 0;
    EXPECT_EQ(render(ifsd, ZEPTDL_MSO_BSC)["trace_state"], "TRIGGER TRACE");
}

TEST_F(TextTest, TriggerBusOriginFromItsLaneSources) {
    list_of(k3g);
    zeptdl_msg_st m = plain(ZCTRL_MT_OTGB, 20);
    m.mt_otgb.num_bytes = 1;
    m.mt_otgb.otgb_sources[0] = 255;
    m.mt_otgb.otgb_sources[1] = 0;
    const std::string two = render(m, ZEPTDL_MSO_BASIC)["origin"];
    EXPECT_EQ(two, "noO1 O0");
    EXPECT_EQ(render(m, ZEPTDL_MSO_BASIC)["operation"], "O10");
    m.mt_otgb.otgb_sources[2] = 255;
    EXPECT_EQ(render(m, ZEPTDL_MSO_BASIC)["origin"], "?? noO1 O0");
    m.mt_otgb.otgb_sources[2] = 0;
    EXPECT_EQ(render(m, ZEPTDL_MSO_BASIC)["origin"], two);
}

TEST_F(TextTest, StatusTexts) {
    CZeptConfigRegsK1g k1g;
    k1g.init_device(qv1fx_id);
    TestConfigK3g qv3fa(device_type_qv3fx_a_step);
    // Status record with a current value, a previous value and a flag telling whether the previous
    // value is valid. Every case passes vm 255.
    auto status = [](uint8_t opoint, uint32_t value, uint32_t last, bool last_valid) {
        zeptdl_msg_st m = plain(ZCTRL_MT_STATUS, opoint);
        m.mt_status.value = value;
        m.mt_status.value_last = last;
        m.mt_status.value_last_valid = last_valid ? 1 : 0;
        m.mt_status.vm = 255;
        return m;
    };
    struct Case {
        CZeptConfigRegs* config;
        zeptdl_msg_st msg;
        const char* data;
        const char* symbol;
        const char* comment;
    };
    // The symbol comes from comparing value with value_last. Rows with a valid previous value get
    // ISR_START or ISR_END names, while the row with an invalid previous value gets none and a
    // shorter comment. Points 100 and 241 give no comment. At point 176, the A-step device shows
    // the EI/SAFEEI form that generation 1 uses.
    const Case cases[] = {
        {&k1g, status(192, 0x0008 | 0x80 | 0x02 | 0x10, 0, true), "009A", "ISR_START",
         "ISR=1 IEN=1 IDLE HBRK"},
        {&k1g, status(192, 0x0000, 0x0008 | 0x07, true), "0000", "ISR_END",
         "ISR=0 IEN=0 IDLE=0 SUS=0 HALT=0"},
        {&k1g, status(192, 0x0000, 0x0007, false), "0000", "", "ISR=0 IEN=0"},
        {&k1g, status(192, 0x0021, 0, true), "0021", "", "ISR=0 IEN=0 SUS SBRK"},
        {&k1g, status(176, 0x033F, 0, true), "033F", "",
         "EI=1 SAFEEI=1 SYSRST APPRST ERR RTY SLEEP SUS"},
        {&k1g, status(100, 0x033F, 0, true), "033F", "", ""},
        {&k3g, status(192, 0x1000 | 0x10 | 0x3 | 0x20 | 0x100, 0x1, true), "00001133",
         "ISR_START_NESTED3", "IEN=1 NESTED=3 VM=1 PRS=1 CpuStopped"},
        {&k3g, status(192, 0x30001, 0x1003, true), "00030001", "ISR_END_NESTED2",
         "IEN=0 NESTED=1 VM=0 PRS=0 CpuStart BusError ResetRq"},
        {&k3g, status(176, 0x0001, 0, true), "00000001", "", "IEN=0 NESTED=1 VM=0 PRS=0"},
        {&qv3fa, status(176, 0x0001, 0, true), "00000001", "", "EI=1 SAFEEI=0"},
        {&k3g, status(241, 0x0001, 0, true), "00000001", "", ""},
    };
    for (const Case& c : cases) {
        list_of(*c.config);
        const Texts t = render(c.msg, ZEPTDL_MSO_BSC);
        EXPECT_EQ(t["data"], c.data) << c.comment;
        EXPECT_EQ(t["symbol"], c.symbol) << c.comment;
        EXPECT_EQ(t["comment"], c.comment) << c.comment;
    }
}

TEST_F(TextTest, ArtiTextOfADataAccess) {
    // The context locates its trace variable through the data symbol at 0x8FE01000. The write goes
    // to 0xAFE01000 and is still recognised.
    ProgramImage image;
    image.set_device(qv3fx_id, nullptr);
    image.add_trace_file_data_symbol(0x8FE01000, 4, "arti_os_trace");
    ArtiContext context(image);
    arti = &context;
    RawMessage w = rec(193, 131, 192, 0xAFE01000);
    w.size = 4;
    w.data = 0x00030105;
    list_of(k3g, {w});
    zeptdl_msg_st m;
    ASSERT_EQ(list.get_msg(0, m), 0);
    // Before the context's first refresh it makes no text.
    EXPECT_EQ(render(m, ZEPTDL_MSO_BSC)["comment"], "");
    context.refresh();
    EXPECT_EQ(render(m, ZEPTDL_MSO_BSC)["comment"], "ARTI C5 T3 TASK_START");
    // A context-save comment stays.
    flow_of(0).target = 16;
    EXPECT_EQ(render(m, ZEPTDL_MSO_BSC)["comment"], "CSA[23:16] of restore from AFE01000");
}

TEST_F(TextTest, DataSymbolsAndRawView) {
    // The symbol covers 0x70000000 to 0x7000001F, so the access at 0x70000010 shows the hex offset
    // 10.
    code.add_data_symbol(0x70000000, 0x20, "buffer");
    RawMessage a = rec(160, 131, 176, 0x70000010);
    a.size = 4;
    RawMessage b = a;
    b.time_delta = 7;
    list_of(k3g, {a, b});
    ASSERT_EQ(list.output_count(), 2u);
    zeptdl_msg_st m;
    list.get_msg(0, m);
    Texts t = render(m, ZEPTDL_MSO_BS);
    EXPECT_EQ(t["symbol"], "buffer");
    EXPECT_EQ(t["symbol_offset"], "10");
    EXPECT_EQ(t["comment"], "");
    // With the raw-header option, the four raw-header columns come from tdr_columns.
    t = render(m, ZEPTDL_MSO_BSCAT);
    EXPECT_EQ(t["tdr_msg"], "MSG0");
    EXPECT_EQ(t["tdr_addr"], "0001.N");
    EXPECT_EQ(t["tdr_len"], "12");
    EXPECT_EQ(t["tdr_msg_head"], "101");
    // The trace has time deltas, so a message without one shows 0.
    EXPECT_EQ(t["ticks"], "0 tdr");
    list.get_msg(1, m);
    EXPECT_EQ(render(m, ZEPTDL_MSO_BSCAT)["ticks"], "7 tdr");
    // ZEPTDL_MSO_TDR alone also selects the ticks column. ZEPTDL_MSO_BSC without it leaves the
    // raw-header columns empty.
    EXPECT_EQ(render(m, ZEPTDL_MSO_TDR)["ticks"], "7 tdr");
    EXPECT_EQ(render(m, ZEPTDL_MSO_BSC)["tdr_msg"], "");
}

// ----- program trace -------------------------------------------------------------------------

TEST_F(TextTest, ListingProtocolOfASequence) {
    // Five 32-bit instructions at T, inside the function main. The IP at T plus an increment of 16
    // give a sequence listed from 0x80000104 to 0x8000010C.
    code.add_function(T, 0x100, "main");
    code.put(T, std::vector<uint32_t>(5, add32()));
    config_for_texts = &k3g;
    run(k3g, "PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=16\n");
    zeptdl_msg_st m{};
    uint32_t i = 0;
    // Finds the first program-trace message whose sequence spans more than one instruction. The IP
    // message itself is a one-instruction sequence.
    for (; i < list.output_count(); ++i) {
        list.get_msg(i, m);
        if (m.msg_type == ZCTRL_MT_PTU &&
            m.mt_ptu.mstp_sequence.first != m.mt_ptu.mstp_sequence.last)
            break;
    }
    ASSERT_LT(i, list.output_count());

    // Without the comment the columns come from the record: the last address and its symbol.
    Texts t = render(m, ZEPTDL_MSO_BS);
    EXPECT_EQ(t["operation"], "IP");
    EXPECT_EQ(t["addr"], "8000010C");
    EXPECT_EQ(t["symbol"], "main");
    EXPECT_EQ(t["symbol_offset"], "C");

    // Single-line form: line 0 gives the count, the other lines follow one by one.
    t = render(m, ZEPTDL_MSO_BSCA, 0);
    EXPECT_EQ(t.count, 3u);
    EXPECT_EQ(t["addr"], "80000104");
    EXPECT_EQ(t["symbol_offset"], "4");
    EXPECT_EQ(t["symbol"], "main");
    EXPECT_NE(t["comment"], "");
    EXPECT_EQ(t["trace_state"], "");
    EXPECT_EQ(t["operation"], "IP");
    const std::string first_comment = t["comment"];
    t = render(m, ZEPTDL_MSO_BSCA, 1);
    EXPECT_EQ(t.count, 1u);
    EXPECT_EQ(t["addr"], "80000108");
    t = render(m, ZEPTDL_MSO_BSCA, 2);
    EXPECT_EQ(t.count, 1u);
    EXPECT_EQ(t["addr"], "8000010C");
    // A line beyond the listing returns count 1 and empty columns.
    t = render(m, ZEPTDL_MSO_BSCA, 3);
    EXPECT_EQ(t.count, 1u);
    for (const char* f : {"operation", "addr", "symbol", "symbol_offset", "comment"})
        EXPECT_EQ(t[f], "") << f;

    // Multi-line form: the whole listing in one call.
    t = render(m, ZEPTDL_MSO_BSCM, 0);
    EXPECT_EQ(t.count, 3u);
    EXPECT_EQ(t["addr"], "80000104\n80000108\n8000010C");
    EXPECT_EQ(t["symbol"], "main\nmain\nmain");
    EXPECT_EQ(t["symbol_offset"], "4\n8\nC");
    EXPECT_EQ(t["comment"].substr(0, first_comment.size() + 1), first_comment + "\n");
    t = render(m, ZEPTDL_MSO_BSCM, 1);  // at least 2 lines, then "..."
    EXPECT_EQ(t.count, 3u);
    EXPECT_EQ(t["addr"], "80000104\n80000108\n...");

    // A long sequence under the line limit of 5000 (the largest, 1843).
    FlowRecord& f = flow_of(list.output_order()[i]);
    code.put(T, std::vector<uint32_t>(5000, add32()));
    f.first_address = T;
    f.address = T + 4 * 4000;
    list.get_msg(i, m);
    t = render(m, ZEPTDL_MSO_BSCM, 5000);
    // The count is 1843 address lines plus the closing "...". The last address, 0x80001DCC, equals
    // T + 4*1843.
    EXPECT_EQ(t.count, 1844u);
    EXPECT_EQ(t["addr"].substr(t["addr"].size() - 13), "\n80001DCC\n...");
}

TEST_F(TextTest, CallFlowListingLines) {
    // This block entry makes the IP right behind the call at T decode as a call-flow record.
    k3g.blocks[0] = {192, 1, 0, 0, 0};
    code.add_function(T, 0x100, "caller");
    code.add_function(T + 0x100, 0x20, "callee");
    code.put(T, {call32(0x100)});
    code.put(T + 0x100, {add32()});
    config_for_texts = &k3g;
    // 0x80000104 lies right behind the call at T, whose offset 0x100 targets T+0x100 in callee.
    run(k3g, "PTU_TCX.IPA b=0x80000104\n");
    zeptdl_msg_st m;
    ASSERT_EQ(list.get_msg(0, m), 0);
    ASSERT_EQ(m.mt_ptu.subtype, ZCTRL_MSTP_CFT_CALL);
    Texts t = render(m, ZEPTDL_MSO_BSCA, 0);
    EXPECT_EQ(t.count, 2u);
    EXPECT_EQ(t["trace_state"], "CFT");
    EXPECT_EQ(t["operation"], "IP CALL");
    EXPECT_EQ(t["symbol"], "caller");
    t = render(m, ZEPTDL_MSO_BSCA, 1);
    EXPECT_EQ(t.count, 1u);
    EXPECT_EQ(t["operation"], "IP");
    EXPECT_EQ(t["addr"], "80000200");
    EXPECT_EQ(t["symbol"], "callee");
    EXPECT_EQ(t["stream_state"], "");
    EXPECT_EQ(t["trace_state"], "CFT IP START");
}

}  // namespace
}  // namespace zept::test
