// Message records: message types by kind, the views, next/previous message, the straight-line
// code test.
#include <gtest/gtest.h>

#include "list_fixture.h"
#include "trace_decoding/message_definition.h"

namespace zept::test {
namespace {

using MessageRecordTest = ListFixture;

// One expected decoding per row: the raw record's class, kind and observation point, and the
// message type that the list must report for it.
struct TypeCase {
    uint8_t msg_class;
    uint8_t kind;
    uint8_t source;
    uint8_t msg_type;
};

TEST_F(MessageRecordTest, MessageTypeByKind) {
    // clang-format off
    const std::vector<TypeCase> cases = {
        {16, 1, 16, ZCTRL_MT_IGNORE},         {16, 2, 16, ZCTRL_MT_ENDOFTRACE},
        {16, 12, 16, ZCTRL_MT_IFTG},          {17, 17, 16, ZCTRL_MT_TIME},
        {17, 18, 16, ZCTRL_MT_TIME},          {192, 49, 192, ZCTRL_MT_PTU},
        {192, 53, 192, ZCTRL_MT_PTU},         {160, 129, 176, ZCTRL_MT_DATA},
        {160, 135, 176, ZCTRL_MT_DATA},       {160, 131, 20, ZCTRL_MT_OTGB},
        {193, 136, 192, ZCTRL_MT_DATA},       {17, 160, 16, ZCTRL_MT_WATCH},
        {17, 161, 16, ZCTRL_MT_WATCH},        {17, 168, 16, ZCTRL_MT_COUNTER},
        {160, 176, 176, ZCTRL_MT_STATUS},     {192, 241, 192, ZCTRL_MT_ERROR_MSG_FIFO_PTU},
        {160, 254, 176, ZCTRL_MT_ERROR_MSG_FIFO}, {227, 0, 0, ZCTRL_MT_ERROR_MSG_OTHER},
        {160, 132, 176, ZCTRL_MT_ERROR_MSG_OTHER},
    };
    // clang-format on
    TestConfigK3g config;
    // Each case becomes one raw record with the value 1, so record i must come back as message i
    // with its own point.
    std::vector<RawMessage> records;
    for (const TypeCase& c : cases) records.push_back(rec(c.msg_class, c.kind, c.source, 1));
    run_raw(config, records, false);
    zeptdl_msg_st msg;
    for (uint32_t i = 0; i < cases.size(); ++i) {
        // get_msg returns the index it filled. That shows the list kept every record as exactly
        // one message, in input order.
        ASSERT_EQ(list.get_msg(i, msg), static_cast<int32_t>(i));
        EXPECT_EQ(msg.msg_type, cases[i].msg_type) << "kind " << int(cases[i].kind);
        EXPECT_EQ(msg.index, i);
        EXPECT_EQ(msg.opoint, cases[i].source);
    }
    // In this record-buffer mode, the record (16, 2, 16) that gave ZCTRL_MT_ENDOFTRACE above
    // decodes as an IFTG message with tb 0 instead.
    config.recbuf.zctrl_recbuf = ZCTRL_RECBUF_FIFO_IFTG;
    run_raw(config, {rec(16, 2, 16)}, false);
    list.get_msg(0, msg);
    EXPECT_EQ(msg.msg_type, ZCTRL_MT_IFTG);
    EXPECT_EQ(msg.mt_iftg.tb, 0);
    // Asking past the last message returns -1 and marks the output record with index 0xFFFFFFFF
    // and type 0. A caller can therefore tell an empty result from message 0.
    EXPECT_EQ(list.get_msg(1, msg), -1);
    EXPECT_EQ(msg.index, 0xFFFFFFFFu);
    EXPECT_EQ(msg.msg_type, 0);
}

// Kind coverage: every message of the three generations' tables reaches the caller with the
// message type of the view its kind names. The only kind of the tables that names no view is the
// process-id message of generations 1 and 2 (kind 48), which the caller sees as an error message of
// another kind.
TEST_F(MessageRecordTest, EveryTableKindGivesItsView) {
    // Expected message type per view. The data and pair views both report ZCTRL_MT_DATA. The view
    // "other" has no entry, so a kind mapped to it fails the ASSERT_NE below.
    const std::map<RawRecordView, uint8_t> type_of_view = {
        {RawRecordView::time, ZCTRL_MT_TIME},     {RawRecordView::program, ZCTRL_MT_PTU},
        {RawRecordView::data, ZCTRL_MT_DATA},     {RawRecordView::pair, ZCTRL_MT_DATA},
        {RawRecordView::watch, ZCTRL_MT_WATCH},   {RawRecordView::counter, ZCTRL_MT_COUNTER},
        {RawRecordView::status, ZCTRL_MT_STATUS},
    };
    constexpr uint8_t kind_process_id = 48;
    // The tables of all three generations are decoded with the same generation-3 configuration
    // object.
    const struct {
        const char* name;
        const MessageTable& table;
    } tables[] = {
        {"K1g", k1g_message_table}, {"K2g", k2g_message_table}, {"K3g", k3g_message_table}};
    TestConfigK3g config;
    for (const auto& t : tables) {
        // rows keeps the table rows in the order their records are queued, so row i pairs with
        // message i.
        std::vector<const MessageTableEntry*> rows;
        std::vector<RawMessage> records;
        for (size_t n = 0; n < t.table.count; ++n) {
            const MessageTableEntry& e = t.table.entries[n];
            if (e.name == nullptr) continue;  // id-extension marker: no message
            rows.push_back(&e);
            // Rows whose observation point comes from a cell get a CPU point.
            const uint8_t source = e.opoint != 0 ? e.opoint : 192;
            records.push_back(rec(e.msg_class, e.msg_kind, source, 1));
        }
        ASSERT_FALSE(rows.empty()) << t.name;
        // run_raw must report as many messages as records were queued, which means no row was
        // dropped or merged.
        ASSERT_EQ(run_raw(config, records, false), rows.size()) << t.name;
        zeptdl_msg_st msg;
        for (uint32_t i = 0; i < rows.size(); ++i) {
            const MessageTableEntry& e = *rows[i];
            SCOPED_TRACE(std::string(t.name) + " " + e.name + " kind " +
                         std::to_string(e.msg_kind));
            ASSERT_EQ(list.get_msg(i, msg), static_cast<int32_t>(i));
            if (e.msg_kind == kind_process_id) {
                EXPECT_EQ(raw_record_view(e.msg_kind), RawRecordView::other);
                EXPECT_EQ(msg.msg_type, ZCTRL_MT_ERROR_MSG_OTHER);
                continue;
            }
            // The view comes from the kind alone, so this checks the table's kind against the
            // decoder's view mapping.
            const auto view = type_of_view.find(raw_record_view(e.msg_kind));
            ASSERT_NE(view, type_of_view.end());
            EXPECT_EQ(msg.msg_type, view->second);
            EXPECT_NE(msg.msg_type, ZCTRL_MT_ERROR_MSG_OTHER);
        }
    }
}

TEST_F(MessageRecordTest, DataViewCutsDataToItsSize) {
    TestConfigK3g config;
    // Kind 131 carries an address (the record's value) and data. Its size of 2 bytes keeps only
    // the low 16 bits of 0x12345678, which is 0x5678.
    RawMessage write = rec(160, 131, 176, 0x70000000);
    write.size = 2;
    write.data = 0x12345678;
    write.channel = 1;
    // The raw channel 1 is reported as channel 64, and the record id is reported in res_dbg.
    write.id = 0x97;
    // Kind 134 carries data only, so its value 0x70000004 does not become an address. A size of 8
    // keeps all 64 bits.
    RawMessage read_data = rec(160, 134, 176, 0x70000004);
    read_data.size = 8;
    read_data.data = 0x1122334455667788ull;
    run_raw(config, {write, read_data}, false);
    zeptdl_msg_st msg;
    list.get_msg(0, msg);
    EXPECT_EQ(msg.mt_data.data, 0x5678u);
    EXPECT_EQ(msg.mt_data.num_bytes, 2);
    EXPECT_EQ(msg.mt_data.r_not_w, 0);
    EXPECT_EQ(msg.mt_data.addr, 0x70000000u);
    EXPECT_EQ(msg.mt_data.addr_valid, 1);
    EXPECT_EQ(msg.channel, 64);
    EXPECT_EQ(msg.res_dbg, 0x97);
    list.get_msg(1, msg);
    EXPECT_EQ(msg.mt_data.data, 0x1122334455667788ull);
    EXPECT_EQ(msg.mt_data.r_not_w, 1);
    EXPECT_EQ(msg.mt_data.addr_valid, 0);  // data-only messages carry no address
}

// The configuration built from this device id decides how value_a becomes the sideband. A 13-bit
// value_a of 0x0008 comes out as 0xC8, while 0x0100 comes out unchanged; the width is reported as
// sideband_valid.
TEST_F(MessageRecordTest, SidebandOfTheQv3FxA) {
    TestConfigK3g config(0x1021E083);
    RawMessage m = rec(193, 131, 192, 0x70000000);
    m.value_a = 0x0008;
    m.value_a_width = 13;
    RawMessage n = m;
    n.value_a = 0x0100;
    run_raw(config, {m, n}, false);
    zeptdl_msg_st msg;
    list.get_msg(0, msg);
    EXPECT_EQ(msg.mt_data.sideband, 0xC8u);
    EXPECT_EQ(msg.mt_data.sideband_valid, 13);
    list.get_msg(1, msg);
    EXPECT_EQ(msg.mt_data.sideband, 0x100u);
}

TEST_F(MessageRecordTest, WatchView) {
    TestConfigK3g config;
    // Triggers are keyed by observation point and watchpoint number. The trigger at {192, 1} names
    // point 193, which the first message then reports instead of 192.
    config.triggers[{192, 1}] = TriggerInfo{0, 193, 0, 0, "T1", nullptr};
    config.triggers[{16, 15}] = TriggerInfo{0, 16, 0, 0, "Trig RESET", nullptr};
    run_raw(config, {rec(192, 160, 192, 33), rec(192, 161, 192, 0x60), rec(192, 160, 195, 2)},
            false);
    zeptdl_msg_st msg;
    list.get_msg(0, msg);
    EXPECT_EQ(msg.mt_watch.watchpoints, 2u);  // number 33 is watchpoint 1
    EXPECT_EQ(msg.opoint, 193);               // from the trigger's description
    list.get_msg(1, msg);
    // Watchpoint 5 of a CPU point on generation 3 is the trace module's reset trigger.
    EXPECT_EQ(msg.mt_watch.watchpoints, 0x8000u);
    EXPECT_EQ(msg.opoint, 16);
    list.get_msg(2, msg);
    // Value 2 on point 195 sets bit 2. No trigger is registered for {195, 2}, so the record keeps
    // its own point.
    EXPECT_EQ(msg.mt_watch.watchpoints, 4u);
    EXPECT_EQ(msg.opoint, 195);

    // Without the configuration object no trigger is looked up.
    list.release_config();
    list.get_msg(0, msg);
    EXPECT_EQ(msg.opoint, 192);
}

TEST_F(MessageRecordTest, FindNextAndPrevious) {
    TestConfigK3g config;
    // Indexes 0 and 2 are time messages, indexes 1 and 4 are data messages on point 176, and index
    // 3 is a data message on point 192.
    run_raw(config,
            {rec(17, 18, 16, 1), rec(160, 131, 176, 2), rec(17, 18, 16, 3), rec(193, 131, 192, 4),
             rec(160, 131, 176, 5)},
            false);
    zeptdl_msg_st ref, out;
    list.get_msg(1, ref);
    EXPECT_EQ(list.find_msg(ref, out, true), 4);  // same point and type
    EXPECT_EQ(out.mt_data.addr, 5u);
    // Backward from index 1 only the time message at 0 is left, so nothing matches. The output
    // record is marked empty, as get_msg does past the end.
    EXPECT_EQ(list.find_msg(ref, out, false), -1);
    EXPECT_EQ(out.index, 0xFFFFFFFFu);
    // opoint 0 acts as a wildcard for the point, so the data message at 3 becomes the nearer
    // match.
    ref.opoint = 0;
    EXPECT_EQ(list.find_msg(ref, out, true), 3);  // any point
    // msg_type 0 also acts as a wildcard, so the very next message, the time message at 2,
    // matches.
    ref.msg_type = 0;
    EXPECT_EQ(list.find_msg(ref, out, true), 2);  // any type
    // The same record as reference and result: the search starts at the reference's index.
    list.get_msg(2, ref);
    EXPECT_EQ(list.find_msg(ref, ref, false), 0);
    EXPECT_EQ(ref.index, 0u);
    // Backward from 0, forward from the last: nothing.
    list.get_msg(0, ref);
    EXPECT_EQ(list.find_msg(ref, out, false), -1);
    list.get_msg(4, ref);
    EXPECT_EQ(list.find_msg(ref, out, true), -1);
    EXPECT_EQ(out.index, 0xFFFFFFFFu);
}

TEST_F(MessageRecordTest, StraightLineCode) {
    TestConfigK3g config;
    const uint32_t a = 0x80000100;
    // With their sizes, the instructions sit at a (nop16), a+2 (add32), a+6 (j16), a+8 (nop16),
    // a+10 (ji16) and a+12 (nop16).
    code.put(a, {nop16(), add32(), j16(0x10), nop16(), ji16(2), nop16()});
    list.setup(config, &code);
    // A range of one instruction is linear. A start address behind the end address is not.
    EXPECT_TRUE(list.is_linear_code(0, a, a));
    EXPECT_FALSE(list.is_linear_code(0, a + 2, a));
    EXPECT_TRUE(list.is_linear_code(0, a, a + 8));       // across a direct jump
    EXPECT_FALSE(list.is_linear_code(0, a, a + 12));     // across an indirect jump
    EXPECT_FALSE(list.is_linear_code(0, a, a + 0x100));  // into missing code
}

TEST_F(MessageRecordTest, ProgramTraceViews) {
    TestConfigK3g config;
    code.put(0x80000100, {nop16(), add32(), nop16(), j16(0x20)});
    // The j16 at 0x80000108 jumps by 0x20 to 0x80000128, which is the address of the third IP
    // message.
    run(config, "PTU_TCX.IPA b=0x80000100\nPTU_TCX.IPI b=8\nPTU_TCX.IPA b=0x80000128\n");
    zeptdl_msg_st msg;
    // The first IP after the start of the trace gives a one-instruction sequence with
    // start_of_trace set.
    list.get_msg(0, msg);
    EXPECT_EQ(msg.msg_type, ZCTRL_MT_PTU);
    EXPECT_EQ(msg.mt_ptu.start_of_trace, 1);
    EXPECT_EQ(msg.mt_ptu.subtype, ZCTRL_MSTP_SEQUENCE);
    EXPECT_EQ(msg.mt_ptu.mstp_sequence.first, 0x80000100u);
    EXPECT_EQ(msg.mt_ptu.mstp_sequence.last, 0x80000100u);
    list.get_msg(1, msg);
    EXPECT_EQ(msg.mt_ptu.start_of_trace, 0);
    EXPECT_EQ(msg.mt_ptu.subtype, ZCTRL_MSTP_SEQUENCE);
    // The increment continues the IP's sequence: it starts behind the IP's instruction.
    EXPECT_EQ(msg.mt_ptu.mstp_sequence.first, 0x80000102u);
    // An increment of 8 from 0x80000100 ends the sequence with the nop16 at 0x80000106, the
    // instruction just before 0x80000108.
    EXPECT_EQ(msg.mt_ptu.mstp_sequence.last, 0x80000106u);
    list.get_msg(2, msg);
    EXPECT_EQ(msg.mt_ptu.mstp_sequence.first, 0x80000128u);
    EXPECT_EQ(msg.mt_ptu.mstp_sequence.last, 0x80000128u);

    // With this block entry, an IP right behind a call decodes as a call-flow record instead of a
    // sequence.
    config.blocks[0] = {192, 1, 0, 0, 0};
    code.put(0x80000200, {call32(0x40)});
    // 0x80000204 lies right behind the 4-byte call at 0x80000200, whose offset 0x40 gives the
    // target 0x80000240. The IP at 0x80000300 follows no call and is reported as a sample.
    run(config, "PTU_TCX.IPA b=0x80000204\nPTU_TCX.IPA b=0x80000300\n");
    list.get_msg(0, msg);
    EXPECT_EQ(msg.mt_ptu.subtype, ZCTRL_MSTP_CFT_CALL);
    EXPECT_EQ(msg.mt_ptu.mstp_cft_call.source, 0x80000200u);
    EXPECT_EQ(msg.mt_ptu.mstp_cft_call.target, 0x80000240u);
    list.get_msg(1, msg);
    EXPECT_EQ(msg.mt_ptu.subtype, ZCTRL_MSTP_CFT_SAMPLE);
    EXPECT_EQ(msg.mt_ptu.mstp_cft_sample.sample, 0x80000300u);
}

}  // namespace
}  // namespace zept::test
