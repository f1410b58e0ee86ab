// Raw-message text: message and raw-header columns of records of the real decoders, the raw row,
// the record log of a decoder, and the helpers the message list uses (read kinds, watch bits, time
// order).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "decoding_fixture.h"
#include "trace_decoding/raw_message_text.h"
#include "trace_decoding/time_order.h"

namespace zept::test {
namespace {

// Value-initializes the record, so every field not passed here (channel, header, position,
// time_delta) starts at zero.
RawMessage record(uint16_t id, uint32_t value_b = 0, uint64_t data = 0, uint8_t size = 0) {
    RawMessage r{};
    r.id = id;
    r.value_b = value_b;
    r.data = data;
    r.size = size;
    return r;
}

struct ColumnCase {
    const char* label;
    RawMessage rec;
    const char* data;
    const char* addr;
};

TEST(RawMessageColumns, DataAndAddressByTheRowsWidthsAndDisplayFlags) {
    auto d = make_decoder(qv1fx_id);
    const ColumnCase cases[] = {
        {"TSR: value B shown as data", record(1, 0x1234), "00001234", ""},
        {"WPS: value B shown nowhere", record(2, 5), "", ""},
        {"IPA: value B as address", record(12, 0x80000100), "", "80000100"},
        {"DTWD: data by size 2", record(5, 0, 0xABCD, 2), "ABCD", ""},
        {"DTWD: data by size 1 keeps the low 32 bits only", record(5, 0, 0x1234, 1), "1234", ""},
        {"DTWD: size 0 shows all 64 bits", record(5, 0, 0xAB, 0), "00000000000000AB", ""},
        {"DTWD of a TCX block: size 8", record(9, 0, 0x0123456789ABCDEFull, 8), "0123456789ABCDEF",
         ""},
        {"IPC: data and address by their widths", record(204, 0x80001234, 0x80004000), "80004000",
         "80001234"},
        {"DTR: data by size, value B as address", record(197, 0x70000010, 0x5A, 1), "5A",
         "70000010"},
        {"compressed twin of IPA uses its row", record(12 + 32, 0x10), "", "00000010"},
        {"FIFO overrun: no value columns", record(0x5000 + 5, 0x1234, 0x55, 1), "", ""},
        {"missing reference: none", record(0xE00C, 0x1234, 0x55, 1), "", ""},
        {"payload error: none", record(0xE0F2, 0x1234, 0x55, 1), "", ""},
    };
    for (const ColumnCase& c : cases) {
        RawMessageColumns cols;
        // Prefilling with 'x' leaves no terminators, so any checked column that format_raw_message
        // does not write fails the string compare instead of passing as empty.
        std::memset(&cols, 'x', sizeof cols);
        format_raw_message(*d, c.rec, cols);
        EXPECT_STREQ(cols.data, c.data) << c.label;
        EXPECT_STREQ(cols.addr, c.addr) << c.label;
        // Every record in this table, error ids included, gets "IPx" as its operation and empty
        // opoint, origin and comment columns, whatever its row.
        EXPECT_STREQ(cols.operation, "IPx") << c.label;
        EXPECT_STREQ(cols.opoint, "") << c.label;
        EXPECT_STREQ(cols.origin, "") << c.label;
        EXPECT_STREQ(cols.comment, "") << c.label;
    }
}

// The ticks column is empty while time_delta is 0 and otherwise prints it as unsigned decimal, so
// 0xFFFFFFFF reads 4294967295, not -1. The same cols is reused across calls, so each call must
// rewrite ticks.
TEST(RawMessageColumns, TicksAndControlRecords) {
    auto d = make_decoder(qv1fx_id);
    RawMessageColumns cols;
    RawMessage r = record(12, 0x100);
    format_raw_message(*d, r, cols);
    EXPECT_STREQ(cols.ticks, "");
    r.time_delta = 1234;
    format_raw_message(*d, r, cols);
    EXPECT_STREQ(cols.ticks, "1234");
    r.time_delta = 0xFFFFFFFF;
    format_raw_message(*d, r, cols);
    EXPECT_STREQ(cols.ticks, "4294967295");

    // Skip and end-of-trace control records put "ZEPT" in both opoint and origin and leave data
    // empty.
    for (uint16_t id : {raw_id_skip, raw_id_end_of_trace}) {
        format_raw_message(*d, record(id), cols);
        EXPECT_STREQ(cols.opoint, "ZEPT") << id;
        EXPECT_STREQ(cols.origin, "ZEPT") << id;
        EXPECT_STREQ(cols.data, "") << id;
        EXPECT_STREQ(cols.operation, "IPx") << id;
    }
}

// The digit count is the width rounded up to whole nibbles: 13 bits give 4 digits, 5 bits give
// "05", and 32 bits keep only the low eight digits of 0xFFFFFFFFF. Widths of 0, 40 and 64 all give
// 16 digits.
TEST(RawMessageColumns, HexWidths) {
    struct Case {
        uint64_t value;
        uint32_t width;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {0x1ABC, 13, "1ABC"}, {0x5, 1, "5"},   {0x5, 4, "5"},     {0x5, 5, "05"},
        {0xFFFFFFFFFull, 32, "FFFFFFFF"},      {0x12, 40, "0000000000000012"},
        {0x12, 0, "0000000000000012"},         {0xFEDCBA9876543210ull, 64, "FEDCBA9876543210"},
    };
    // clang-format on
    for (const Case& c : cases) {
        char text[17];
        format_hex_width(text, sizeof text, c.value, c.width);
        EXPECT_STREQ(text, c.text) << c.width;
    }
    // A 4-byte buffer holds three characters and the terminator; the leading digits are kept, so
    // 0x12345678 is cut to "123".
    char small[4];
    format_hex_width(small, sizeof small, 0x12345678, 32);
    EXPECT_STREQ(small, "123");
}

struct NameCase {
    const char* label;
    uint32_t device;
    uint8_t channel;
    RawMessage rec;
    const char* name;
};

TEST(RawHeaderColumns, MessageNames) {
    RawMessage skip1 = record(raw_id_skip);
    skip1.channel = 1;
    RawMessage ipa_k3g = record(0);
    // On generation 3 the name carries an "M" and channel prefix: a record of id 0 on channel 0 is
    // expected as "M0 <skip>", like the real skip on channel 1 as "M1 <skip>".
    const NameCase cases[] = {
        {"skip", qv1fx_id, 0, record(raw_id_skip), "<skip>"},
        {"end of trace", qv1fx_id, 0, record(raw_id_end_of_trace), "<endoftrace>"},
        {"skip on generation 3, channel 1", qv3fx_id, 1, skip1, "M1 <skip>"},
        {"FIFO overrun of source 5", qv1fx_id, 0, record(0x5005), "DTU_SPB.ERR"},
        {"missing reference", qv1fx_id, 0, record(0xE00C), "ErrMsgCompressed"},
        {"payload error", qv1fx_id, 0, record(0xE0F2), "ERROR_E0F2"},
        {"layout error", qv1fx_id, 0, record(0xE0F1), "ERROR_E0F1"},
        {"message", qv1fx_id, 0, record(12), "PTU_TCX.IPA"},
        {"compressed twin", qv1fx_id, 0, record(12 + 32), "PTU_TCX.IPAc"},
        {"generation 3, channel 0", qv3fx_id, 0, ipa_k3g, "M0 <skip>"},
    };
    for (const NameCase& c : cases) {
        auto d = make_decoder(c.device, 0, 0, 0, c.channel);
        char name[24];
        format_raw_name(*d, c.rec, name, sizeof name);
        EXPECT_STREQ(name, c.name) << c.label;
    }

    // A 5-byte buffer cuts the name to four characters and still terminates it.
    auto d = make_decoder(qv3fx_id);
    char tiny[5];
    format_raw_name(*d, record(0x5005), tiny, sizeof tiny);
    EXPECT_EQ(std::string(tiny).size(), 4u);
}

struct HeaderCase {
    const char* label;
    uint16_t header;
    uint16_t position;
    const char* addr;
    const char* len;
    const char* head;
};

// tdr_addr is the low 15 bits of position in four hex digits plus ".N" when bit 15 is set (0x8123
// gives "0123.N") or ".0" otherwise. tdr_len is the message length in bits, four per nibble (code
// 9: 14 nibbles, "56"; extended L = 8: 5 nibbles, "20"). Headers of messages longer than four
// nibbles get a "+" prefix.
TEST(RawHeaderColumns, PositionLengthAndHeaderBits) {
    auto d = make_decoder(qv1fx_id);
    const HeaderCase cases[] = {
        {"end of trace", 0x0FFF, 0x0123, "0123.0", "12", "FFF"},
        {"high nibble", 0x0FFF, 0x8123, "0123.N", "12", "FFF"},
        {"FIFO overrun, 4 nibbles", 0xA5B1, 0x7FFF, "7FFF.0", "16", "A5B1"},
        {"code 2, 4 nibbles", 0x1A52, 0, "0000.0", "16", "1A52"},
        {"code 9, 14 nibbles", 0x1239, 0x10, "0010.0", "56", "+1239"},
        {"extended, L = 8", 0x008F, 0x10, "0010.0", "20", "+008F"},
        {"extended, L = 0", 0x000F, 0x10, "0010.0", "0", "+000F"},
    };
    for (const HeaderCase& c : cases) {
        RawMessage r = record(12);
        r.header = c.header;
        r.position = c.position;
        RawHeaderColumns cols;
        format_raw_header(*d, r, cols);
        EXPECT_STREQ(cols.tdr_addr, c.addr) << c.label;
        EXPECT_STREQ(cols.tdr_len, c.len) << c.label;
        EXPECT_STREQ(cols.tdr_msg_head, c.head) << c.label;
        // The message column is named from the record id (12), not from the header bits, so it is
        // the same in every case.
        EXPECT_STREQ(cols.tdr_msg, "PTU_TCX.IPA") << c.label;
    }

    // A restart record from the control source gets no header columns: after the 'x' prefill,
    // every byte of cols must come back zero.
    RawMessage restart{};
    restart.msg_kind = raw_kind_restart;
    restart.source = raw_source_control;
    restart.header = 0x0FFF;
    RawHeaderColumns cols;
    std::memset(&cols, 'x', sizeof cols);
    format_raw_header(*d, restart, cols);
    const RawHeaderColumns zero{};
    EXPECT_EQ(std::memcmp(&cols, &zero, sizeof cols), 0);
}

// A row is the seven message columns (ticks, opoint, origin, data, operation, addr, comment) and
// then the four header columns (tdr_msg, tdr_addr, tdr_len, tdr_msg_head), joined with tabs. The
// return value is the length written.
TEST(RawRow, FieldsJoinedWithTabs) {
    auto d = make_decoder(qv1fx_id);
    RawMessage eot = record(raw_id_end_of_trace);
    eot.time_delta = 7;
    eot.header = 0x0FFF;
    eot.position = 0x8042;
    RawMessageColumns m;
    RawHeaderColumns h;
    format_raw_message(*d, eot, m);
    format_raw_header(*d, eot, h);

    // One extra byte for the terminator after a row of the longest length.
    char row[raw_row_max_length + 1];
    const std::string both = "7\tZEPT\tZEPT\t\tIPx\t\t\t<endoftrace>\t0042.N\t12\tFFF";
    EXPECT_EQ(format_raw_row(row, sizeof row, &m, &h), both.size());
    EXPECT_EQ(row, both);
    const std::string message_only = "7\tZEPT\tZEPT\t\tIPx\t\t";
    EXPECT_EQ(format_raw_row(row, sizeof row, &m, nullptr), message_only.size());
    EXPECT_EQ(row, message_only);
    const std::string header_only = "<endoftrace>\t0042.N\t12\tFFF";
    EXPECT_EQ(format_raw_row(row, sizeof row, nullptr, &h), header_only.size());
    EXPECT_EQ(row, header_only);
    // With both column sets null the call must still write a terminator, which "old" would expose.
    std::strcpy(row, "old");
    EXPECT_EQ(format_raw_row(row, sizeof row, nullptr, nullptr), 0u);
    EXPECT_STREQ(row, "");

    // A short buffer gets a cut row, always terminated.
    char shortrow[10];
    // The return value is the length actually written, 9 of the 10 bytes, not the length the full
    // row would need.
    EXPECT_EQ(format_raw_row(shortrow, sizeof shortrow, &m, &h), 9u);
    EXPECT_EQ(std::string(shortrow), both.substr(0, 9));

    // Full columns: the longest row fits the advertised size.
    RawMessageColumns fm;
    RawHeaderColumns fh;
    std::memset(&fm, 'a', sizeof fm);
    std::memset(&fh, 'b', sizeof fh);
    // Terminating each column at its last index gives every column its longest length, so
    // raw_row_max_length is the sum of those lengths plus the ten tabs.
    for (char* end : {fm.ticks + 15, fm.opoint + 23, fm.origin + 15, fm.data + 23,
                      fm.operation + 23, fm.addr + 15, fm.comment + 3, fh.tdr_msg + 23,
                      fh.tdr_addr + 15, fh.tdr_len + 7, fh.tdr_msg_head + 15})
        *end = '\0';
    EXPECT_EQ(format_raw_row(row, sizeof row, &fm, &fh), raw_row_max_length);
}

TEST(RawRow, DecoderLogPrintsOneRowPerRecord) {
    TdrEncoder enc(qv1fx_id);
    const std::vector<uint8_t> bytes = encode(enc,
                                              "PTU_TCX.IPA b=0x80000100\n"
                                              "idle 3\n"
                                              "DTU_SPB.DTWD d=0x1234 size=2\n"
                                              "eot\n");
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    RawRowPrinter printer(f);
    auto d = make_decoder_for_device(qv1fx_id, 0);
    // The printer is handed to the decoder here, and the decoder writes one row per record to the
    // temporary file as it decodes.
    d->init(0, qv1fx_id, 0x00230107, 0, 0, 1, &printer);
    const Decoded out = decode_whole(*d, bytes);
    // The three records are the IPA, DTWD and end-of-trace messages; the idle line makes no
    // record.
    ASSERT_EQ(out.records.size(), 3u);

    std::rewind(f);
    std::string text;
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) text += buf;
    std::fclose(f);

    std::string want;
    for (const RawMessage& r : out.records) {
        RawMessageColumns m;
        RawHeaderColumns h;
        format_raw_message(*d, r, m);
        format_raw_header(*d, r, h);
        char row[raw_row_max_length + 1];
        format_raw_row(row, sizeof row, &m, &h);
        want += std::string(row) + "\n";
    }
    EXPECT_EQ(text, want);
    EXPECT_NE(text.find("\t\tIPx\t80000100\t\tPTU_TCX.IPA\t0000.0\t"), std::string::npos) << text;
    // The DTWD row's ticks read 3, following the "idle 3" line before it; the IPA row before it
    // has empty ticks.
    EXPECT_NE(text.find("3\t\t\t1234\tIPx\t\t\tDTU_SPB.DTWD\t"), std::string::npos) << text;
}

// Kinds 133 to 135 count as reads; 129 to 131 and 136 do not.
TEST(RawHelpers, ReadKindsAndLowestWatchBit) {
    const struct {
        uint8_t kind;
        bool read;
    } kinds[] = {{133, true},  {134, true},  {135, true}, {129, false},
                 {130, false}, {131, false}, {136, false}};
    for (const auto& k : kinds) EXPECT_EQ(raw_kind_is_read(k.kind), k.read) << int(k.kind);

    const struct {
        uint32_t mask, bit;
    } masks[] = {{0x18, 3}, {0x10000, 0}, {0, 0}, {0x8000, 15}, {1, 0}, {0xFFFF0000u | 0x40, 6}};
    for (const auto& m : masks) EXPECT_EQ(lowest_set_bit(m.mask), m.bit) << std::hex << m.mask;
}

// A record shaped like the message list's flow record: the relative time is its second field.
struct FlowLike {
    uint32_t related;
    // TimeOrder takes the time from this field of the flow array and the channel from the raw
    // array at the same index.
    int64_t time_r;
};

// Times compare first, as signed values, so the no-time value -1 sorts first. Channels break ties,
// also signed, and indexes break the rest. LLONG_MIN against LLONG_MAX must still give a negative
// result, so the order cannot come from a subtracted difference.
TEST(TimeOrder, TimeThenChannelThenIndex) {
    struct Case {
        int64_t ta;
        int8_t ca;
        uint32_t ia;
        int64_t tb;
        int8_t cb;
        uint32_t ib;
        int sign;
    };
    // clang-format off
    const Case cases[] = {
        {5, 1, 0, 5, 0, 1, 1},                  // equal times: channel 0 first
        {0, 0, 9, 0x100000000ll, 0, 1, -1},     // times differ only above bit 31
        {-1, 0, 3, 0, 0, 1, -1},                // no time sorts first
        {LLONG_MIN, 0, 0, LLONG_MAX, 0, 0, -1}, // a difference would overflow
        {7, 0, 4, 7, 0, 2, 1},                  // same time and channel: by index
        {7, 0, 4, 7, 0, 4, 0},
        {7, -1, 4, 7, 1, 2, -1},                // channels compare signed
    };
    // clang-format on
    for (const Case& c : cases) {
        const int r = compare_time_order(c.ta, c.ca, c.ia, c.tb, c.cb, c.ib);
        // Only the sign of the result is defined, so it is reduced to -1, 0 or 1 before comparing.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.ta << "/" << c.tb;
        // Swapping the operands must flip the sign, and equal pairs must stay 0.
        const int back = compare_time_order(c.tb, c.cb, c.ib, c.ta, c.ca, c.ia);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
}

TEST(TimeOrder, SortsAnIndexArrayOverTheTwoArrays) {
    std::vector<RawMessage> raw(6);
    std::vector<FlowLike> flow(6);
    const int64_t times[] = {30, 10, 10, -1, 0x100000000ll, 10};
    const uint8_t channels[] = {0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i) {
        raw[i].channel = channels[i];
        flow[i].time_r = times[i];
    }
    std::vector<uint32_t> order = {0, 1, 2, 3, 4, 5};
    // Traced: index 3 (time -1) comes first. At time 10 come 2 and 5 (channel 0, by index) before
    // 1 (channel 1). Then 0 (time 30), and 4 last, since 2^32 only exceeds 30 above bit 31.
    std::sort(order.begin(), order.end(), TimeOrder<FlowLike>(raw.data(), flow.data()));
    EXPECT_EQ(order, (std::vector<uint32_t>{3, 2, 5, 1, 0, 4}));

    // Two comparators over different arrays sort independently.
    std::vector<FlowLike> other(6);
    // The times in other fall from 100 to 95, so sorting by them reverses the indexes.
    for (int i = 0; i < 6; ++i) other[i].time_r = 100 - i;
    std::vector<uint32_t> second = {0, 1, 2, 3, 4, 5};
    TimeOrder<FlowLike> by_first(raw.data(), flow.data());
    TimeOrder<FlowLike> by_other(raw.data(), other.data());
    std::sort(second.begin(), second.end(), by_other);
    EXPECT_EQ(second, (std::vector<uint32_t>{5, 4, 3, 2, 1, 0}));
    // Each comparator keeps its own arrays: by_first puts index 4 (2^32) after index 0 (30), while
    // by_other puts 96 before 100.
    EXPECT_GT(by_first.compare(4, 0), 0);
    EXPECT_LT(by_other.compare(4, 0), 0);
}

}  // namespace
}  // namespace zept::test
