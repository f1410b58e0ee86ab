// Message list: set-up per generation, the raw array, TDR and QBRX block decoding, the output
// index mapping.
#include <gtest/gtest.h>

#include "config_model/k12g/config_regs_k12g.h"
#include "list_fixture.h"
#include "tools/trace_encoder/qbrx_encoder.h"
#include "trace_decoding/trace_decoder.h"

namespace zept::test {
namespace {

using MessageListTest = ListFixture;

// Adds skip records of length code 2, the densest stream the module writes, until the stream
// holds `bytes` bytes; false when the encoder refuses one.
bool add_dense_skips(TdrEncoder& enc, uint32_t bytes) {
    while (enc.nibble_count() < 2 * bytes) {
        TraceItem skip;
        skip.kind = TraceItem::Kind::skip;
        skip.length_code = 2;
        if (!enc.add(skip)) return false;
    }
    return true;
}

TEST_F(MessageListTest, SetupMakesTheDecodersOfTheGeneration) {
    CZeptConfigRegsK1g k1g;
    k1g.init_device(qv1fx_id);
    list.setup(k1g, &code);
    ASSERT_NE(list.decoder(0), nullptr);
    EXPECT_EQ(list.decoder(1), nullptr);
    EXPECT_EQ(list.decoder(0)->zept_version() & 0xFF00, 0x300);
    EXPECT_EQ(list.generation(), 1u);

    TestConfigK3g k3g;
    list.setup(k3g, &code);
    ASSERT_NE(list.decoder(0), nullptr);
    ASSERT_NE(list.decoder(1), nullptr);
    EXPECT_EQ(list.decoder(1)->channel(), 1);
    EXPECT_EQ(list.decoder(0)->zept_version(), 0x500);
}

TEST_F(MessageListTest, SlotsFollowTheCpuBlocks) {
    TestConfigK3g config;
    list.setup(config, &code);
    // Nothing set up: one slot per CPU observation block, without program-flow settings.
    for (uint32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(list.opoint_slot(k).opoint, 192 + k);
        EXPECT_EQ(list.post_processor().core_walk(k).first_index, -1);
        EXPECT_EQ(list.post_processor().core_walk(k).vm, 255);
    }
    EXPECT_EQ(list.opoint_slot(6).opoint, 0);

    config.blocks[0] = {194, 1, 1, 0x155, 0x2AA};
    config.blocks[1] = {207, 0, 0, 0, 0};
    config.blocks[2] = {176, 0, 0, 0, 0};  // not a CPU point: no slot
    list.setup(config, &code);
    EXPECT_EQ(list.opoint_slot(2).opoint, 194);
    EXPECT_EQ(list.opoint_slot(2).cft_on, 1);
    EXPECT_EQ(list.opoint_slot(2).cft_unconditional, 1);
    EXPECT_EQ(list.opoint_slot(2).cft_field_a, 0x155);
    EXPECT_EQ(list.opoint_slot(2).cft_field_b, 0x2AA);
    EXPECT_EQ(list.opoint_slot(6).opoint, 207);  // the cross-core point has core index 6
    EXPECT_EQ(list.opoint_slot(0).opoint, 0);
}

TEST_F(MessageListTest, RawArrayGrowsOnlyAndNeverBelowTheMinimum) {
    list.reserve_raw(10);
    EXPECT_EQ(list.raw_capacity(), 8192u);
    list.reserve_raw(20000);
    EXPECT_EQ(list.raw_capacity(), 20000u);
    list.reserve_raw(9000);
    EXPECT_EQ(list.raw_capacity(), 20000u);
}

// 10000 bytes (blocks of 4096, 4096 and 1808) of the densest stream the module writes, 2048
// messages in each full block: every record arrives.
TEST_F(MessageListTest, DenseBlocksLoseNothing) {
    TestConfigK3g config;
    TdrEncoder enc(qv3fx_id);
    ASSERT_TRUE(add_dense_skips(enc, 10000));
    const std::vector<uint8_t> bytes = enc.bytes();
    const uint32_t expected = static_cast<uint32_t>(enc.expected_records().size());
    ASSERT_EQ(expected, 5000u);
    list.setup(config, &code);
    uint32_t raw = 0;
    uint8_t fatal = 0;
    list.decode_tdr_blocks(bytes.data(), static_cast<uint32_t>(bytes.size()), raw, fatal);
    EXPECT_EQ(fatal, 0);
    EXPECT_EQ(raw, expected);
    // The last record's stream position is where the encoder put it.
    EXPECT_EQ(list.raw()[raw - 1].position, enc.expected_records().back().position);
}

// The raw messages and flow records of a large decoding lie on huge pages: both arrays start on a
// 2 MiB boundary.
TEST_F(MessageListTest, LargeArraysStartOnAHugePage) {
    TestConfigK3g config;
    TdrEncoder enc(qv3fx_id);
    ASSERT_TRUE(add_dense_skips(enc, 100000));
    const std::vector<uint8_t> bytes = enc.bytes();
    list.setup(config, &code);
    uint32_t raw = 0, out = 0;
    uint8_t fatal = 0;
    list.decode_tdr_blocks(bytes.data(), static_cast<uint32_t>(bytes.size()), raw, fatal);
    ASSERT_EQ(raw, 50000u);
    list.post_process(true, out, true);
    ASSERT_GE(list.flow_capacity() * sizeof(FlowRecord), huge_page_bytes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list.raw()) % huge_page_bytes, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(list.flow()) % huge_page_bytes, 0u);
}

TEST_F(MessageListTest, EndOfTraceEndsDecodingExceptInTheGapMode) {
    TestConfigK3g config;
    // An end of trace in the first block, more messages in the second.
    TdrEncoder enc(qv3fx_id);
    std::string error;
    ASSERT_TRUE(enc.add_script("TSU_MCX.TSR b=100\neot\n", &error)) << error;
    while (enc.nibble_count() < 2 * 4096) {
        TraceItem idle;
        idle.kind = TraceItem::Kind::idle;
        idle.count = 1;
        enc.add(idle);
    }
    ASSERT_TRUE(enc.add_script("TSU_MCX.TSR b=200\n", &error)) << error;
    const std::vector<uint8_t> bytes = enc.bytes();
    for (uint32_t mode : {ZCTRL_RECBUF_STOP_FULL, ZCTRL_RECBUF_FIFO_IFTG}) {
        config.recbuf.zctrl_recbuf = mode;
        list.setup(config, &code);
        uint32_t raw = 0, out = 0;
        uint8_t fatal = 0;
        list.decode_tdr_blocks(bytes.data(), static_cast<uint32_t>(bytes.size()), raw, fatal);
        ASSERT_EQ(raw, mode == ZCTRL_RECBUF_FIFO_IFTG ? 3u : 2u) << mode;
        EXPECT_EQ(list.raw()[1].msg_kind, raw_kind_end_of_trace);
        list.post_process(true, out, true);
        zeptdl_msg_st msg;
        ASSERT_EQ(list.get_msg(1, msg), 1);
        if (mode == ZCTRL_RECBUF_FIFO_IFTG) {
            EXPECT_EQ(msg.msg_type, ZCTRL_MT_IFTG);
            EXPECT_EQ(msg.mt_iftg.tb, 0);
            EXPECT_EQ(list.raw()[2].value_b, 200u);
        } else {
            EXPECT_EQ(msg.msg_type, ZCTRL_MT_ENDOFTRACE);
        }
    }
}

TEST_F(MessageListTest, QbrxRestartBecomesAGapRecordOfItsStream) {
    TestConfigK3g config;
    const std::vector<uint8_t> before = encode(qv3fx_id, "TSU_MCX.TSR b=1\n");
    const std::vector<uint8_t> skipped = encode(qv3fx_id, "TSU_MCX.TSR b=99\n");
    const std::vector<uint8_t> first = encode(qv3fx_id, "TSU_MCX.TSR b=2\n");
    const std::vector<uint8_t> second = encode(qv3fx_id, "TSU_MCX.TSR b=3\n");
    QbrxBuilder qb;
    qb.add_frame(1, qbrx_state_data, skipped.data(), skipped.size());  // before stream 1 starts
    qb.add_frame(0, qbrx_state_start, before.data(), before.size());
    qb.add_frame(1, qbrx_state_start, first.data(), first.size());
    qb.add_frame(1, qbrx_state_restart, second.data(), second.size());
    const std::vector<uint8_t> blocks = qb.blocks();
    list.setup(config, &code);
    uint32_t raw = 0, out = 0;
    uint8_t fatal = 0;
    list.decode_qbrx_blocks(blocks.data(), qb.block_count(), raw, fatal, true, true);
    EXPECT_EQ(fatal, 0);
    ASSERT_EQ(raw, 4u);
    EXPECT_EQ(list.raw()[0].value_b, 1u);
    EXPECT_EQ(list.raw()[1].value_b, 2u);
    EXPECT_EQ(list.raw()[1].channel, 1);
    const RawMessage& restart = list.raw()[2];
    EXPECT_EQ(restart.channel, 1);
    EXPECT_EQ(restart.msg_class, raw_class_control);
    EXPECT_EQ(restart.msg_kind, raw_kind_restart);
    EXPECT_EQ(restart.source, raw_source_control);
    EXPECT_EQ(list.raw()[3].value_b, 3u);
    EXPECT_EQ(list.raw()[3].channel, 1);

    list.post_process(true, out, true);
    EXPECT_TRUE(list.post_processor().has_gaps());
    EXPECT_EQ(list.post_processor().get_error_counter()->ecthg, 1u);
    zeptdl_msg_st msg;
    for (uint32_t i = 0; i < out; ++i) {
        list.get_msg(i, msg);
        if (list.raw_index(i) == 2) {
            EXPECT_EQ(msg.msg_type, ZCTRL_MT_IFTG);
            EXPECT_EQ(msg.mt_iftg.tb, 1);
        }
    }
}

// A message cut by the end of the buffer stays with the decoder, for a further buffer of the
// stream; it leaves no record, and the messages before it stand as without it.
TEST_F(MessageListTest, MessageCutByTheEndOfTheBufferLeavesNoRecord) {
    TestConfigK3g config;
    std::vector<uint8_t> bytes = encode(qv3fx_id, "TSU_MCX.TSR b=7\nTSU_MCX.TSR b=0x12345678\n");
    const std::vector<uint8_t> whole = bytes;
    bytes.resize(bytes.size() - 2);
    list.setup(config, &code);
    uint32_t raw = 0, out = 0;
    uint8_t fatal = 0;
    list.decode_tdr_blocks(bytes.data(), static_cast<uint32_t>(bytes.size()), raw, fatal);
    EXPECT_EQ(fatal, 0);
    ASSERT_EQ(raw, 1u);
    EXPECT_EQ(list.raw()[0].value_b, 7u);
    list.post_process(true, out, true);
    EXPECT_EQ(out, 1u);
    const zeptdl_error_counter_st* e = list.post_processor().get_error_counter();
    EXPECT_EQ(e->sum_of_all, 0u);

    // The rest of the message in the next buffer of the stream completes it.
    const std::vector<uint8_t> rest(whole.end() - 2, whole.end());
    list.decode_tdr_blocks(rest.data(), static_cast<uint32_t>(rest.size()), raw, fatal);
    ASSERT_EQ(raw, 1u);
    EXPECT_EQ(list.raw()[0].value_b, 0x12345678u);
}

TEST_F(MessageListTest, OutputIndexMapsThroughTheOutputOrder) {
    TestConfigK3g config;
    run(config, "skip\nTSU_MCX.TSR b=5\nskip\nTSU_MCX.TSR b=6\n", true);
    ASSERT_EQ(list.output_count(), 2u);
    EXPECT_EQ(list.raw_index(0), 1);
    EXPECT_EQ(list.raw_index(1), 3);
    EXPECT_EQ(list.raw_index(2), -1);
    run(config, "skip\nTSU_MCX.TSR b=5\nskip\nTSU_MCX.TSR b=6\n", false);
    EXPECT_EQ(list.raw_index(0), 0);
    EXPECT_EQ(list.raw_index(3), 3);
    EXPECT_EQ(list.raw_index(4), -1);
}

TEST_F(MessageListTest, ResetKeepsCountersAndResetsMarkers) {
    TestConfigK3g config;
    run(config, "fifo 12 count=3\nTSU_MCX.TSR b=5\n");
    ASSERT_EQ(list.post_processor().get_error_counter()->etfop, 1u);
    list.reset();
    EXPECT_EQ(list.raw_count(), 0u);
    EXPECT_EQ(list.output_count(), 0u);
    EXPECT_EQ(list.post_processor().get_error_counter()->etfop, 1u);
    const zeptdl_trace_marker_st* t = list.post_processor().trace_markers();
    EXPECT_EQ(t->num_msg, 0);
    EXPECT_EQ(t->mi_trigger_trace, -1);
    EXPECT_EQ(t->mi_all_zept_start, -1);
    EXPECT_EQ(t->mi_all_zept_end, -1);
    for (uint8_t b : t->reserved) EXPECT_EQ(b, 0xFF);
}

}  // namespace
}  // namespace zept::test
