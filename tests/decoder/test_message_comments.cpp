// Message comments and listings of a message list's messages: data symbols, context-save words,
// task states, error marks, sequence and call listings, one listing line at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "decoder/texts/message_comments.h"
#include "list_fixture.h"

namespace zept::test {
namespace {

constexpr uint32_t T = 0x80000100;  // where the cases' code starts

// Fixture for formatting: each test decodes a list through the fixture, may edit its flow records
// afterwards, then asks a K3g MessageComments formatter for texts of output messages, so the
// formatter reads those edits.
class CommentTest : public ListFixture {
protected:
    // The record of output message i without a listing.
    MessageTextRecord record(uint32_t i) {
        MessageTextRecord rec;
        // Null count and listing pointers ask for the record alone; no listing is collected.
        comments.format_msg(list, i, rec, nullptr, nullptr);
        return rec;
    }
    // The list hands out its flow records as const; tests cast that away to set targets, error
    // marks and address ranges after decoding and before formatting.
    FlowRecord& flow_of(uint32_t j) { return const_cast<FlowRecord*>(list.flow())[j]; }

    // Line k of a listing column.
    static std::string line_of(const char* column, uint32_t k) {
        std::string s = column;
        size_t at = 0;
        for (uint32_t n = 0; n < k; ++n) {
            at = s.find('\n', at);
            if (at == std::string::npos) return "<none>";
            ++at;
        }
        return s.substr(at, s.find('\n', at) - at);
    }
    static uint32_t lines_in(const char* column) {
        // One more than the newlines, so an empty column counts as one line;
        // "80000102\n80000104\n...\n80000110" counts as 4.
        uint32_t n = 1;
        for (const char* p = column; *p; ++p) n += *p == '\n';
        return n;
    }

    TestConfigK3g config;
    MessageComments comments;
};

// Output kind 131 with size and data set; case 4 of DataSymbolsAndContextSaveWords builds kind 130
// through rec alone and gets no symbol.
RawMessage data_write(uint8_t msg_class, uint8_t source, uint32_t address, uint8_t size,
                      uint64_t data) {
    RawMessage m = rec(msg_class, 131, source, address);
    m.size = size;
    m.data = data;
    return m;
}

TEST_F(CommentTest, IndexWithoutAMessage) {
    // One message only, so index 7 asked below lies past the end of the list.
    run_raw(config, {data_write(160, 176, 0x70000000, 4, 1)}, false);
    MessageTextRecord rec;
    uint32_t count = 0;
    // Non-null on purpose: the test proves format_msg clears the listing to nullptr and sets count
    // to 1 for a missing message.
    const Listing* listing = reinterpret_cast<const Listing*>(1);
    comments.format_msg(list, 7, rec, &count, &listing);
    EXPECT_STREQ(rec.comment, "ERROR no msg available");
    EXPECT_STREQ(rec.operation, "");
    EXPECT_STREQ(rec.symbol, "");
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(listing, nullptr);
}

TEST_F(CommentTest, DataSymbolsAndContextSaveWords) {
    code.add_data_symbol(0x70000100, 0x10, "counter");
    code.add_data_symbol(0x70001000, 0x100, "csa_pool");
    code.add_data_symbol(0x70002000, 0, "marker");
    const std::vector<RawMessage> records = {
        data_write(160, 176, 0x70000104, 4, 1),  // 0: inside a symbol
        data_write(160, 176, 0x70001034, 8, 2),  // 1: context-save word, code 2
        data_write(160, 176, 0x70001040, 8, 3),  // 2: code 18
        data_write(160, 176, 0x70001048, 8, 4),  // 3: code 1
        rec(160, 130, 176, 0x70000104),          // 4: data only: no symbol
        data_write(160, 176, 0x70002000, 4, 5),  // 5: a symbol of size 0 at its start
        data_write(160, 176, 0x7000100C, 4, 6),  // 6: code 19 at word offset 0x0C
    };
    run_raw(config, records, false);
    // Targets set after decoding pick the kind of context-save comment: 2 a save, 18 an update of
    // a now free area, 1 a save with the PCXI note, 19 a restore, as the expected table shows.
    flow_of(1).target = 2;
    flow_of(2).target = 18;
    flow_of(3).target = 1;
    flow_of(6).target = 19;
    struct Expect {
        uint32_t i;
        const char* symbol;
        const char* offset;
        const char* comment;
    };
    const Expect expected[] = {
        {0, "counter", "4", ""},
        {1, "csa_pool", "30", "CSA[55:48] of save at 70001000"},
        {2, "csa_pool", "40", "CSA[7:0] update of now free CSA (lower 32 bits are PCXI)"},
        {3, "csa_pool", "40", "CSA[7:0] of save at 70001040 (lower 32 bits are PCXI)"},
        {4, "", "", ""},
        {5, "marker", "", ""},
        {6, "csa_pool", "20", "CSA[39:32] of restore from 70001000"},
    };
    for (const Expect& e : expected) {
        const MessageTextRecord r = record(e.i);
        EXPECT_STREQ(r.symbol, e.symbol) << e.i;
        EXPECT_STREQ(r.symbol_offset, e.offset) << e.i;
        EXPECT_STREQ(r.comment, e.comment) << e.i;
    }
}

TEST_F(CommentTest, TaskStates) {
    code.add_function(0x80001200, 0x100, "task_main");
    // 200 characters are too long for the comment: case 2 expects the name cut to 105 characters,
    // "..." and the offset.
    const std::string long_name(200, 'n');
    code.add_function(0x80003000, 0x100, long_name);
    const std::vector<RawMessage> records = {
        // 64-bit write from CPU1: VM 0, task 3, instruction address without a symbol
        data_write(193, 193, 0x8FE71000, 8, 0x9000123480000003ull),
        // with a symbol
        data_write(193, 193, 0x8FE71008, 8, 0x8000123481000007ull),
        // with a name too long for the comment
        data_write(193, 193, 0x8FE71010, 8, 0x8000303400000009ull),
        // 16-bit write into the area, not at a state word
        data_write(193, 193, 0x8FE71004, 2, 0x1234),
        // 32-bit write from a bus master (3: CPU2), byte 3 below 128: no VM
        data_write(160, 176, 0x8FE71018, 4, 0x7F000005),
        // 8-bit write: the VM byte is not looked at
        data_write(193, 194, 0x8FE71020, 1, 0x86),
    };
    run_raw(config, records, false);
    // value_a carries the bus master shifted left by one; 3 << 1 = 6 makes case 4 name CPU2.
    const_cast<RawMessage*>(list.raw())[4].value_a = 3 << 1;
    struct Expect {
        uint32_t i;
        const char* symbol;
        const char* offset;
        std::string comment;
    };
    // The address picks the state name: 0x8FE71000 RUNNING, +8 WAITING, +0x10 READY, +0x18
    // SUSPENDED, +0x20 QUARANTINED. In 0x8000123481000007 the IP is the upper word 0x80001234,
    // task_main+0x34 (52); byte 3 is 0x81, top bit set, giving VM1, and the low byte gives TASK7.
    // In case 5 the byte 0x86 gives TASK134.
    const Expect expected[] = {
        {0, ".STDSW.TASK.RUNNING", "0", "CPU1 VM0 TASK3 (IP 90001234)"},
        {1, ".STDSW.TASK.WAITING", "8", "CPU1 VM1 TASK7 (IP 80001234 task_main+52)"},
        {2, ".STDSW.TASK.READY", "10", "CPU1 TASK9 (IP " + long_name.substr(0, 105) + "...+52)"},
        {3, ".STDSW.TASK", "4", ""},
        {4, ".STDSW.TASK.SUSPENDED", "18", "CPU2 TASK5"},
        {5, ".STDSW.TASK.QUARANTINED", "20", "CPU2 TASK134"},
    };
    for (const Expect& e : expected) {
        const MessageTextRecord r = record(e.i);
        EXPECT_STREQ(r.symbol, e.symbol) << e.i;
        EXPECT_STREQ(r.symbol_offset, e.offset) << e.i;
        EXPECT_EQ(std::string(r.comment), e.comment) << e.i;
        // Even the cut comment of case 2 stays inside the fixed buffer with its terminator.
        EXPECT_LT(std::strlen(r.comment), sizeof r.comment);
    }
}

TEST_F(CommentTest, ErrorMarksJoinTheComment) {
    code.add_data_symbol(0x70001000, 0x100, "csa_pool");
    code.add_function(0x80003000, 0x100, std::string(200, 'n'));
    run_raw(config,
            {data_write(160, 176, 0x70000000, 4, 1), data_write(160, 176, 0x70001000, 8, 2),
             data_write(193, 193, 0x8FE71010, 8, 0x8000303400000009ull),
             data_write(160, 176, 0x70000010, 4, 1), data_write(160, 176, 0x70000020, 4, 1),
             data_write(160, 176, 0x70000030, 4, 1)},
            false);
    // Error marks set after decoding; record 4 gets a bare number instead of a named mark, and
    // record 5 gets none.
    flow_of(0).error_mark = EIAA;
    flow_of(1).error_mark = EDEM;
    flow_of(1).target = 1;
    flow_of(2).error_mark = EITM;
    flow_of(3).error_mark = WCED;
    flow_of(4).error_mark = 2;
    // A named mark gives "ERROR", its text and its short name in brackets; after an existing
    // comment it follows a blank.
    EXPECT_STREQ(record(0).comment, "ERROR Instruction Address Alignment (EIAA)");
    EXPECT_STREQ(
        record(1).comment,
        "CSA[7:0] of save at 70001000 (lower 32 bits are PCXI) ERROR Device ELF file Mismatch (EDEM)");
    // A comment of 64 characters or more stays as it is.
    const std::string long_comment = record(2).comment;
    // rfind at 0 tests that the comment starts with this text.
    EXPECT_EQ(long_comment.rfind("CPU1 TASK9 (IP ", 0), 0u);
    EXPECT_EQ(long_comment.find("ERROR"), std::string::npos);
    // The WCED mark adds nothing to the comment.
    EXPECT_STREQ(record(3).comment, "");
    EXPECT_STREQ(record(4).comment, "ERROR");
    EXPECT_STREQ(record(5).comment, "");
}

TEST_F(CommentTest, TicksColumnShowsDeltasOnlyWhenTheTraceHasThem) {
    run_raw(config,
            {data_write(160, 176, 0x70000000, 4, 1), data_write(160, 176, 0x70000010, 4, 1)});
    // Without a time delta on any message the ticks column stays empty.
    EXPECT_STREQ(record(0).ticks, "");
    EXPECT_STREQ(record(1).ticks, "");
    RawMessage a = data_write(160, 176, 0x70000000, 4, 1);
    RawMessage b = data_write(160, 176, 0x70000010, 4, 1);
    b.time_delta = 7;
    // Once a message carries a delta, every message shows one: 0 for the first, 7 for the second.
    run_raw(config, {a, b});
    ASSERT_EQ(list.output_count(), 2u);
    EXPECT_STREQ(record(0).ticks, "0");
    EXPECT_STREQ(record(1).ticks, "7");
}

// ----- sequence listings ---------------------------------------------------------------------

class ListingTest : public CommentTest {
protected:
    // Decodes an IP at T and an increment of `bytes` over `words` at T; returns the output index
    // of the increment.
    uint32_t sequence(const std::vector<uint32_t>& words, uint32_t bytes) {
        code.put(T, words);
        // The IPA at T is T itself, so the IPI's increment covers the words just put.
        run(config, "PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=" + std::to_string(bytes) + "\n");
        zeptdl_msg_st msg;
        for (uint32_t i = 0; i < list.output_count(); ++i) {
            list.get_msg(i, msg);
            // The IP message's own sequence has first equal to last; the increment is the first
            // message whose sequence spans more than one address.
            if (msg.msg_type == ZCTRL_MT_PTU && msg.mt_ptu.subtype == ZCTRL_MSTP_SEQUENCE &&
                msg.mt_ptu.mstp_sequence.first != msg.mt_ptu.mstp_sequence.last)
                return i;
        }
        ADD_FAILURE() << "no sequence message";
        return 0;
    }
};

TEST_F(ListingTest, OneLinePerInstruction) {
    struct Case {
        std::vector<uint32_t> words;
        uint32_t bytes;
        uint32_t limit;
        std::vector<std::string> addresses;
    };
    // The increment's sequence starts behind the instruction of the IP at T.
    const Case cases[] = {
        {std::vector<uint32_t>(5, add32()), 16, 0, {"80000104", "80000108", "8000010C"}},
        {std::vector<uint32_t>(7, nop16()),
         12,
         0,
         {"80000102", "80000104", "80000106", "80000108", "8000010A"}},
        {std::vector<uint32_t>(7, nop16()), 12, 2, {"80000102", "80000104", "..."}},
        {std::vector<uint32_t>(7, nop16()),
         12,
         1,
         {"80000102", "80000104", "..."}},  // 1 counts as 2
    };
    for (const Case& c : cases) {
        // Fresh code each case, so symbols and words of one case do not reach the next.
        code = FakeCode{};
        code.add_function(T, 0x100, "main");
        const uint32_t i = sequence(c.words, c.bytes);
        MessageTextRecord rec;
        // On input count is the line limit, 0 for none; on output it is the number of listing
        // lines.
        uint32_t count = c.limit;
        const Listing* listing = nullptr;
        comments.format_msg(list, i, rec, &count, &listing);
        ASSERT_NE(listing, nullptr);
        ASSERT_EQ(count, c.addresses.size());
        EXPECT_EQ(lines_in(listing->text(Listing::address)), count);
        for (uint32_t k = 0; k < count; ++k) {
            EXPECT_EQ(line_of(listing->text(Listing::address), k), c.addresses[k]) << k;
            const bool ellipsis = c.addresses[k] == "...";
            EXPECT_EQ(line_of(listing->text(Listing::symbol), k), ellipsis ? "..." : "main") << k;
            char offset[16];
            // Offsets from main grow by the instruction size from the first listed line: ADD lines
            // show 4, 8, C.
            const uint32_t step = c.bytes == 16 ? 4 : 2;
            std::snprintf(offset, sizeof offset, "%X", step + k * step);
            if (!ellipsis) {
                EXPECT_EQ(line_of(listing->text(Listing::offset), k), offset) << k;
            }
            EXPECT_NE(line_of(listing->text(Listing::comment), k), "") << k;  // the disassembly
        }
        // listing_line: the kept record with one line's texts; nothing beyond the listing.
        MessageTextRecord line;
        comments.listing_line(list, i, 1, line);
        EXPECT_STREQ(line.address, c.addresses[1].c_str());
        EXPECT_STREQ(line.operation, rec.operation);
        // An index at or past count yields an all-zero record.
        comments.listing_line(list, i, count, line);
        MessageTextRecord zero{};
        EXPECT_EQ(std::memcmp(&line, &zero, sizeof line), 0);
    }
}

TEST_F(ListingTest, ListingLineWithoutCollectedLinesIsTheKeptRecord) {
    run_raw(config, {data_write(160, 176, 0x70000000, 4, 0xAB)}, false);
    MessageTextRecord rec;
    uint32_t count = 0;
    // A data write has no listing: count comes back 1.
    comments.format_msg(list, 0, rec, &count, nullptr);
    EXPECT_EQ(count, 1u);
    MessageTextRecord line;
    comments.listing_line(list, 0, 0, line);
    EXPECT_EQ(std::memcmp(&line, &rec, sizeof line), 0);
    // Without collected lines every index, even one past count, returns the kept record unchanged.
    comments.listing_line(list, 0, 5, line);
    EXPECT_EQ(std::memcmp(&line, &rec, sizeof line), 0);
}

TEST_F(ListingTest, MissingCodeAndDeviceMismatch) {
    // Code only for the first two instructions: the rest before the last address is "...", then
    // the last address alone.
    code.add_function(T, 0x100, "main");
    code.put(T, {nop16(), nop16(), nop16()});
    run(config, "PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=4\n");
    // Replace the reconstructed sequence by a longer one whose code is partly missing.
    FlowRecord& f = flow_of(1);
    f.first_address = T;
    f.address = T + 0x10;
    f.error_mark = 0;
    // Maps raw message 1 to its output index, or a negative value when it is not output.
    int32_t i = output_index_of(1);
    ASSERT_GE(i, 0);
    MessageTextRecord rec;
    uint32_t count = 0;
    const Listing* listing = nullptr;
    comments.format_msg(list, static_cast<uint32_t>(i), rec, &count, &listing);
    ASSERT_NE(listing, nullptr);
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(std::string(listing->text(Listing::address)), "80000102\n80000104\n...\n80000110");
    // The "..." line has no symbol; the last address line has one again.
    EXPECT_EQ(line_of(listing->text(Listing::symbol), 2), "");
    EXPECT_EQ(line_of(listing->text(Listing::symbol), 3), "main");

    // Target memory differs from the ELF file: counted once, reported on the last line. A DEBUG
    // instruction in target memory shows the ELF instruction beside it.
    code = FakeCode{};
    // New code without symbols over the same decoded list: the formatter reads code at format
    // time, so the listing changes without a new run.
    code.put(T, {nop16(), nop16(), nop16()}, true);
    code.device[T + 2] = 0x00;  // 16-bit DEBUG
    code.device[T + 3] = 0xA0;
    code.device[T + 4] = 0x00;  // RET (16-bit), not a DEBUG instruction
    code.device[T + 5] = 0x90;
    // The mismatching bytes do not change the count of lines: still 4.
    comments.format_msg(list, static_cast<uint32_t>(i), rec, &count, &listing);
    ASSERT_EQ(count, 4u);
    const std::string comments = listing->text(Listing::comment);
    EXPECT_EQ(line_of(comments.c_str(), 3), "   Found ERROR Device ELF file Mismatch (EDEM)");
    // The mismatch is reported once even though two instructions differ.
    EXPECT_EQ(comments.find("EDEM"), comments.rfind("EDEM"));
    const std::string debug_line = line_of(comments.c_str(), 0);
    EXPECT_NE(debug_line.find(" ("), std::string::npos) << debug_line;
    EXPECT_EQ(line_of(comments.c_str(), 1).find(" ("), std::string::npos);
}

TEST_F(ListingTest, CallInsideASequenceIsMarked) {
    // A 32-bit CALL at T + 4 between NOPs: the sequence T + 2 to T + 8 lists the NOP at 80000102,
    // the CALL at 80000104 and the NOP at 80000108.
    code.put(T, {nop16(), nop16(), call32(0x100), nop16()});
    run(config, "PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=8\n");
    FlowRecord& f = flow_of(1);
    f.first_address = T;
    f.address = T + 8;
    f.error_mark = 0;
    const int32_t i = output_index_of(1);
    ASSERT_GE(i, 0);
    MessageTextRecord rec;
    uint32_t count = 0;
    const Listing* listing = nullptr;
    comments.format_msg(list, static_cast<uint32_t>(i), rec, &count, &listing);
    ASSERT_NE(listing, nullptr);
    ASSERT_EQ(count, 3u);
    const std::string call = line_of(listing->text(Listing::comment), 1);
    EXPECT_EQ(call.rfind("CALL", 0), 0u) << call;
    // A CALL inside a sequence is marked with this error text; the lines around it are not.
    EXPECT_NE(call.find(" (ERROR - ELF file? First CALL after reset?)"), std::string::npos) << call;
    EXPECT_EQ(line_of(listing->text(Listing::comment), 0).find("ERROR"), std::string::npos);
    EXPECT_EQ(line_of(listing->text(Listing::comment), 2).find("ERROR"), std::string::npos);
}

TEST_F(ListingTest, LongListingsStayInsideTheirColumns) {
    // 5000 instructions: the listing stops at the line limit with its "..." line.
    code.put(T, std::vector<uint32_t>(5010, nop16()));
    run(config, "PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=4\n");
    FlowRecord& f = flow_of(1);
    f.first_address = T;
    // 10000 bytes of NOPs from T give 5000 instructions after the IP's, far past the line limit.
    f.address = T + 10000;
    f.error_mark = 0;
    const int32_t i = output_index_of(1);
    ASSERT_GE(i, 0);
    MessageTextRecord rec;
    // A limit above max_listing_lines is cut down to it, plus one "..." line.
    uint32_t count = 5000;
    const Listing* listing = nullptr;
    comments.format_msg(list, static_cast<uint32_t>(i), rec, &count, &listing);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(count, max_listing_lines + 1);
    // Addresses step by 2 from 80000102, so 80000F66 on line max_listing_lines - 1 requires (0xF66
    // - 0x102) / 2 + 1 = 1843 lines.
    EXPECT_EQ(line_of(listing->text(Listing::address), max_listing_lines - 1), "80000F66");
    EXPECT_EQ(line_of(listing->text(Listing::address), max_listing_lines), "...");

    // Long symbol names fill the symbol column long before the limit: the listing ends there.
    code.add_function(T, 0x4000, std::string(255, 's'));
    count = 0;
    comments.format_msg(list, static_cast<uint32_t>(i), rec, &count, &listing);
    ASSERT_NE(listing, nullptr);
    EXPECT_LT(count, max_listing_lines);
    EXPECT_GT(count, 600u);
    for (int c = 0; c < Listing::column_count; ++c) {
        const char* text = listing->text(static_cast<Listing::Column>(c));
        EXPECT_LT(std::strlen(text), Listing::capacity[c]);
        EXPECT_EQ(line_of(text, count - 1), "...") << c;
        EXPECT_EQ(lines_in(text), count) << c;
    }
    EXPECT_EQ(line_of(listing->text(Listing::symbol), count - 2), std::string(255, 's'));
}

// ----- call-flow listings --------------------------------------------------------------------

class CftListingTest : public CommentTest {
protected:
    // Block 0 becomes point 192 with call-flow tracing on, so an IP after a CALL becomes a
    // call-flow message.
    CftListingTest() { config.blocks[0] = {192, 1, 0, 0, 0}; }
};

TEST_F(CftListingTest, CallListingAndItsLines) {
    code.add_function(T, 0x100, "caller");
    code.add_function(T + 0x100, 0x20, "callee");
    code.put(T, {call32(0x100)});
    code.put(T + 0x100, {add32()});
    // The CALL at T goes to T + 0x100; an IPA at T + 4 lets the flow record the call, listed as a
    // caller line and a callee line, both at offset 0.
    run(config, "PTU_TCX.IPA b=0x80000104\n");
    ASSERT_EQ(flow(0).flow_type, ZEPTDL_FIT_CALL);
    const int32_t i = output_index_of(0);
    ASSERT_GE(i, 0);
    MessageTextRecord rec;
    uint32_t count = 0;
    const Listing* listing = nullptr;
    comments.format_msg(list, static_cast<uint32_t>(i), rec, &count, &listing);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(count, 2u);
    EXPECT_STREQ(rec.operation, "IP CALL");
    EXPECT_EQ(line_of(listing->text(Listing::symbol), 0), "caller");
    EXPECT_EQ(line_of(listing->text(Listing::offset), 0), "0");
    EXPECT_EQ(line_of(listing->text(Listing::address), 1), "80000200");
    EXPECT_EQ(line_of(listing->text(Listing::symbol), 1), "callee");
    EXPECT_EQ(line_of(listing->text(Listing::offset), 1), "0");
    EXPECT_EQ(line_of(listing->text(Listing::comment), 0).rfind("CALL", 0), 0u);

    MessageTextRecord line;
    comments.listing_line(list, static_cast<uint32_t>(i), 0, line);
    EXPECT_STREQ(line.operation, "IP CALL");
    comments.listing_line(list, static_cast<uint32_t>(i), 1, line);
    EXPECT_STREQ(line.operation, "IP");
    EXPECT_STREQ(line.stream_state, "");
    EXPECT_STREQ(line.address, "80000200");
    EXPECT_STREQ(line.symbol, "callee");
}

TEST_F(CftListingTest, CallAndReturnWithoutCode) {
    // No code is put: the call and the return show their destinations from the trace alone.
    run(config,
        "PTU_TCX.IPA b=0x80000104\nPTU_TCX.IPC b=0x8000010C d=0x80000400\n"
        "PTU_TCX.IPR b=0x80000110 d=0x80000010\n");
    bool call_seen = false, return_seen = false;
    for (uint32_t j = 0; j < list.raw_count(); ++j) {
        const int32_t i = output_index_of(j);
        // Skips raw messages that are not output and kinds below 50; kinds 50 and 53 carry the
        // call and the return.
        if (i < 0 || raw(j).msg_kind < 50) continue;
        MessageTextRecord rec;
        uint32_t count = 0;
        const Listing* listing = nullptr;
        comments.format_msg(list, static_cast<uint32_t>(i), rec, &count, &listing);
        EXPECT_STREQ(rec.data, "");
        if (raw(j).msg_kind == 50) {
            EXPECT_STREQ(rec.comment, "CALLI of 80000400");
            call_seen = true;
        } else if (raw(j).msg_kind == 53) {
            EXPECT_STREQ(rec.comment, "RET to 80000010");
            return_seen = true;
        }
        EXPECT_EQ(listing, nullptr);
        // Without code no listing is collected, and count stays 1.
        EXPECT_EQ(count, 1u);
    }
    EXPECT_TRUE(call_seen);
    EXPECT_TRUE(return_seen);
}

}  // namespace
}  // namespace zept::test
