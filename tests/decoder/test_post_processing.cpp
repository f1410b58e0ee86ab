// Post-processing driver: counting and time passes, ordering by time, trace markers, error
// counters across continuous buffers, the data-address hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

#include "list_fixture.h"
#include "trace_decoding/time_order.h"

namespace zept::test {
namespace {

using PostProcessingTest = ListFixture;

RawMessage stamp(uint32_t value, uint8_t channel = 0) { return rec(17, 18, 16, value, 0, channel); }
RawMessage data(uint32_t delta, uint8_t channel = 0) {
    return rec(160, 131, 176, 0x1000, delta, channel);
}
RawMessage watch(uint32_t number, uint32_t delta = 0) { return rec(17, 160, 16, number, delta); }

TEST_F(PostProcessingTest, EmptyBufferGivesNoOutputAndKeepsCounters) {
    TestConfigK3g config;
    run_raw(config, {rec(192, 241, 192), data(0)});
    ASSERT_EQ(list.post_processor().get_error_counter()->etfop, 1u);
    EXPECT_EQ(run_raw(config, {}, true, false), 0u);
    EXPECT_EQ(list.post_processor().get_error_counter()->etfop, 1u);
    EXPECT_EQ(list.output_count(), 0u);
}

TEST_F(PostProcessingTest, WithoutTimeInformationEveryTimeIsUnknownAndRawOrderStays) {
    TestConfigK3g config;  // six CPU blocks: ordering by time would apply
    run_raw(config, {data(0, 1), data(0, 0), data(0, 1)});
    EXPECT_FALSE(list.post_processor().times_complete());
    EXPECT_EQ(output(), (std::vector<uint32_t>{0, 1, 2}));
    zeptdl_msg_st msg;
    for (uint32_t i = 0; i < 3; ++i) {
        list.get_msg(i, msg);
        EXPECT_EQ(msg.time_r, -1);
    }
}

TEST_F(PostProcessingTest, TimeStampsResynchroniseAndWrap) {
    TestConfigK3g config;
    run_raw(config,
            {stamp(0), data(10), stamp(0), stamp(0xFFFFFFF0u), data(4), stamp(16), data(1)});
    // Value-0 stamps set the tick time but are not the channel's first time stamp.
    EXPECT_EQ(flow(0).time_r, 0);
    EXPECT_EQ(flow(1).time_r, 10);
    EXPECT_EQ(flow(2).time_r, 0);
    EXPECT_EQ(flow(3).time_r, 0xFFFFFFF0ll);
    EXPECT_EQ(flow(4).time_r, 0xFFFFFFF4ll);
    EXPECT_EQ(flow(5).time_r, (1ll << 32) + 16);  // 16 after 2^32 - 16: the counter wrapped
    EXPECT_EQ(flow(6).time_r, (1ll << 32) + 17);
}

TEST_F(PostProcessingTest, TsaStampRestartsTheTimeLine) {
    TestConfigK3g config;
    run_raw(config, {data(100), rec(17, 17, 16, 0x55, 7), data(3)});
    EXPECT_EQ(flow(0).time_r, 100);
    EXPECT_EQ(flow(1).time_r, 0);
    EXPECT_EQ(flow(2).time_r, 3);
}

TEST_F(PostProcessingTest, TaskQualifiedTimesOnlyBetweenWatchSixAndSeven) {
    TestConfigK3g config;
    config.time_mode = ZCTRL_TIME_TASK_QUAL;
    run_raw(config, {data(5), watch(6, 1), data(2), watch(7, 1), data(4)});
    EXPECT_EQ(flow(0).time_r, -1);
    EXPECT_EQ(flow(1).time_r, 6);
    EXPECT_EQ(flow(2).time_r, 8);
    EXPECT_EQ(flow(3).time_r, 9);  // the watch-7 message still has its time
    EXPECT_EQ(flow(4).time_r, -1);
}

TEST_F(PostProcessingTest, EqualTimesOrderByChannelThenRawIndex) {
    TestConfigK3g config;  // two streams, six CPU blocks
    run_raw(config, {data(5, 1), data(5, 0), data(0, 1), data(0, 0), data(1, 1)});
    ASSERT_TRUE(list.post_processor().times_complete());
    // Times: 5 (ch 1), 5 (ch 0), 5 (ch 1), 5 (ch 0), 6 (ch 1).
    EXPECT_EQ(output(), (std::vector<uint32_t>{1, 3, 0, 2, 4}));

    TestConfigK3g small(qv3bx_id);  // at most four CPU blocks: raw order stays
    run_raw(small, {data(5, 1), data(5, 0), data(0, 1), data(0, 0), data(1, 1)});
    EXPECT_EQ(output(), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
}

TEST_F(PostProcessingTest, StreamWhoseTimeLineRestartsIsStillOrderedByTime) {
    TestConfigK3g config;
    // Channel 0 restarts its time line (TSA) after time 100; channel 1 rises.
    // Times: 100 (ch 0), 1 (ch 1), 0 (ch 0), 3 (ch 0), 5 (ch 1).
    run_raw(config, {data(100), data(1, 1), rec(17, 17, 16, 0x55, 7), data(3), data(4, 1)});
    ASSERT_TRUE(list.post_processor().times_complete());
    EXPECT_EQ(output(), (std::vector<uint32_t>{2, 1, 3, 4, 0}));
}

// Random two-stream buffers, with and without restarted time lines and equal times: the output is
// every shown record once, in time order (time, then channel, then raw index).
TEST_F(PostProcessingTest, RandomStreamsComeOutInTimeOrder) {
    TestConfigK3g config;
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        const bool restarts = round % 2 == 1;
        std::vector<RawMessage> r = {data(1, static_cast<uint8_t>(rng() % 2))};  // times are known
        const uint32_t n = 1 + rng() % 60;
        for (uint32_t j = 1; j < n; ++j) {
            const uint8_t channel = static_cast<uint8_t>(rng() % 2);
            if (restarts && rng() % 10 == 0)
                r.push_back(rec(17, 17, 16, 0x55, rng() % 3, channel));
            else
                r.push_back(data(rng() % 3, channel));
        }
        run_raw(config, r);
        ASSERT_TRUE(list.post_processor().times_complete());
        std::vector<uint32_t> out = output();
        ASSERT_EQ(out.size(), n);
        const TimeOrder<FlowRecord> order(list.raw(), list.flow());
        for (size_t i = 1; i < out.size(); ++i)
            ASSERT_LT(order.compare(out[i - 1], out[i]), 0) << "round " << round << " at " << i;
        std::sort(out.begin(), out.end());
        for (uint32_t j = 0; j < n; ++j) ASSERT_EQ(out[j], j) << "round " << round;
    }
}

TEST_F(PostProcessingTest, CountersAccumulateAcrossContinuousBuffers) {
    TestConfigK3g config;
    const std::vector<RawMessage> buffer = {rec(192, 241, 192), rec(160, 254, 176), data(3),
                                            rec(16, 12, 16)};
    run_raw(config, buffer);
    const zeptdl_error_counter_st* e = list.post_processor().get_error_counter();
    EXPECT_EQ(e->etfop, 1u);
    EXPECT_EQ(e->etfo, 1u);
    EXPECT_EQ(e->ecthg, 1u);
    EXPECT_EQ(e->sum_of_all, 3u);
    run_raw(config, buffer, true, false);
    EXPECT_EQ(list.post_processor().get_error_counter()->etfop, 2u);
    EXPECT_EQ(list.post_processor().get_error_counter()->sum_of_all, 6u);
    // The time line goes on from the previous buffer's last tick.
    EXPECT_EQ(flow(2).time_r, 6);
    run_raw(config, buffer);  // a new single decoding starts afresh
    EXPECT_EQ(list.post_processor().get_error_counter()->etfop, 1u);
}

TEST_F(PostProcessingTest, TriggerMarkerFindsTheRecordingTrigger) {
    TestConfigK3g config;
    config.triggers[{16, 3}] = TriggerInfo{1, 16, 0, 0, "T", nullptr};
    config.triggers[{16, 2}] = TriggerInfo{0, 16, 0, 0, "not recording", nullptr};
    run_raw(config, {data(0), watch(2), watch(3), watch(3)});
    EXPECT_EQ(list.post_processor().trace_markers()->mi_trigger_trace, 2);
    EXPECT_EQ(list.post_processor().trace_markers()->num_msg, 4);
    zeptdl_msg_st msg;
    list.get_msg(2, msg);
    EXPECT_EQ(msg.mt_watch.trigger_trace, 1);
    list.get_msg(3, msg);
    EXPECT_EQ(msg.mt_watch.trigger_trace, 0);

    // A circular buffer that triggers at the start has no trigger marker.
    config.recbuf.zctrl_recbuf = ZCTRL_RECBUF_CIRCULAR;
    config.recbuf.zctrl_tritra = ZCTRL_TRITRA_START;
    run_raw(config, {data(0), watch(3)});
    EXPECT_EQ(list.post_processor().trace_markers()->mi_trigger_trace, -1);
}

TEST_F(PostProcessingTest, RangeCoveredByEveryChannel) {
    TestConfigK3g config;
    // Channel 1 starts later (with a time stamp; it counts because a real message follows) and
    // ends earlier than channel 0.
    run_raw(config,
            {data(0, 0), stamp(9, 1), data(0, 0), data(0, 1), data(0, 0), data(0, 1), data(0, 0)});
    EXPECT_EQ(list.post_processor().trace_markers()->mi_all_zept_start, 1);
    EXPECT_EQ(list.post_processor().trace_markers()->mi_all_zept_end, 5);

    TestConfigK3g small(qv3bx_id);
    run_raw(small, {data(0, 0), data(0, 1)});
    EXPECT_EQ(list.post_processor().trace_markers()->mi_all_zept_start, -1);
    EXPECT_EQ(list.post_processor().trace_markers()->mi_all_zept_end, -1);
}

TEST_F(PostProcessingTest, DataAddressesGoToTheProgramImageWhileItCollects) {
    TestConfigK3g config;
    std::vector<RawMessage> r = {rec(160, 129, 176, 0x100), rec(160, 130, 176, 0x104),
                                 rec(193, 136, 192, 0x108), rec(160, 131, 20, 0x10C),
                                 rec(194, 135, 192, 0x110)};
    run_raw(config, r);
    EXPECT_TRUE(code.data_accesses.empty());
    code.collecting = true;
    run_raw(config, r);
    EXPECT_EQ(code.data_accesses, (std::vector<uint32_t>{0x100, 0x108, 0x110}));
}

// Each run starts from flow records set to zero: after a run that filled them (times, addresses,
// flow types, call depths, names, links), a run over other messages gives the records of a list
// that never ran.
TEST_F(PostProcessingTest, EveryRunStartsFromClearedFlowRecords) {
    TestConfigK3g config;
    code.put(0x80000000, {call16(0x40), nop16()});
    code.put(0x80000040, {call16(0x40), ret16()});
    code.put(0x80000080, {ret16()});
    code.add_function(0x80000000, 0x40, "F");
    code.add_function(0x80000040, 0x40, "G");
    run(config,
        "time 3\nPTU_TCX.IPA b=0x80000000\ntime 3\nPTU_TCX.IPI b=2\nPTU_TCX.IPI b=2\nPTU_TCX.IPI b=2\n"
        "PTU_TCX.IPA b=0x80000042\nPTU_TCX.IPI b=2\nPTU_TCX.IPA b=0x80000002\n");
    ASSERT_EQ(list.raw_count(), 7u);
    ASSERT_EQ(flow(1).flow_type, ZEPTDL_FIT_CALL);
    ASSERT_NE(flow(1).function_name, 0u);
    ASSERT_EQ(flow(2).call_depth, 129);

    const std::vector<RawMessage> later = {data(0), rec(192, 176, 192, 5), data(0), rec(16, 1, 16),
                                           data(0)};
    run_raw(config, later);
    MessageList fresh(std::make_unique<DisasmClassifier>());
    fresh.setup(config, &code);
    fresh.assign_raw(later.data(), static_cast<uint32_t>(later.size()));
    uint32_t out = 0;
    fresh.post_process(true, out, true);
    ASSERT_EQ(list.output_count(), out);
    for (uint32_t j = 0; j < later.size(); ++j)
        EXPECT_EQ(std::memcmp(&flow(j), &fresh.flow()[j], sizeof(FlowRecord)), 0) << j;
}

TEST_F(PostProcessingTest, WithoutPostProcessingEveryRawMessageIsOutput) {
    TestConfigK3g config;
    EXPECT_EQ(run_raw(config, {rec(16, 1, 16), rec(225, 0, 0), data(0, 1), data(0, 0)}, false), 4u);
    EXPECT_EQ(output(), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(run_raw(config, {rec(16, 1, 16), rec(225, 0, 0), data(0, 1), data(0, 0)}, true), 2u);
}

}  // namespace
}  // namespace zept::test
