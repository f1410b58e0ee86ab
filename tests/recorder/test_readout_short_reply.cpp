// A one-shot read-out during which the access server answers a read with fewer bytes than asked,
// through the recorder's C interface against the simulated access server: the call that reads out
// (a state query or the stop) fails with 16 and the text of the reply's error word ("Data access
// failed" when it had none), the trace buffer or file holds exactly the whole blocks that came
// before the short reply, and the size reported is theirs.
#include "readout_roads.h"
#include "tests/devices.h"

namespace zept_test {
namespace {

using namespace zept_devices;

constexpr uint32_t k3g_window = k3g_base + 0x100000;

class ReadOutShortReply : public ReadOutRoads {};

TEST_F(ReadOutShortReply, CallFailsAndKeepsTheWholeBlocksBeforeIt) {
    struct Road {
        const char* name;
        ReadOutRoad kind;
        uint32_t address;  // the short read is the `nth` read that covers it
        uint32_t nth;
        uint32_t kb_before;  // whole KB that arrived before the short read
    };
    // Ten blocks in the generation-3 buffer; 7 KB of trace in system RAM; 32 KB of EMEM read in
    // one block access of 1 KB commands.
    const Road roads[] = {
        {"generation-3 trace buffer, third block", ReadOutRoad::k3g_tbuf, k3g_window, 3, 2},
        {"generation-3 trace to RAM, third block", ReadOutRoad::k3g_ram, ram_buffer_address + 2048,
         1, 2},
        {"generation-2 EMEM, 13th KB", ReadOutRoad::k2g_emem, k2g_trace_at + 12 * 1024, 1, 12},
    };
    struct Word {
        uint32_t word;
        const char* text;
    };
    const Word words[] = {
        {0, "Data access failed"}, {2, "Device is locked"}, {8, "Data access failed"}};
    for (const Road& road : roads) {
        for (const Word& w : words) {
            for (const bool by_stop : {false, true}) {
                for (const bool to_file : {true, false}) {
                    SCOPED_TRACE(::testing::Message()
                                 << road.name << ", error word " << w.word
                                 << (by_stop ? ", by the stop" : ", by a query")
                                 << (to_file ? ", into a file" : ", into a buffer"));
                    reset_world();
                    const bool k3g = road.kind != ReadOutRoad::k2g_emem;
                    const uint32_t base = k3g ? k3g_base : k2g_base;
                    const uint32_t status = by_stop ? 1 : 0x2000;
                    std::string expected;  // the device's trace as the read-out meets it
                    const zeptl_zeptc_st config = prepare(road.kind, status, 7000, &expected);
                    // The clean-up leaves a mark.
                    const zeptl_zeptc_st cleanup =
                        make_record(config.zept_device, config.device_type, {{base + 0x30, 7}});
                    const std::string file = path(".zept");
                    start(config, cleanup, to_file ? file : std::string());
                    if (HasFatalFailure()) return;
                    sim().add_short_read(w.word, road.address, road.nth, 256);
                    zeptrl_trace_state_st ts{};
                    if (by_stop) {
                        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_FUNCTION_FAILED, w.text);
                    } else {
                        uint32_t state = 99;
                        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_FUNCTION_FAILED,
                                    w.text);
                        EXPECT_EQ(state, 0u);
                    }
                    EXPECT_EQ(ts.trace_size_kb, road.kb_before);
                    if (road.kind == ReadOutRoad::k3g_tbuf) expected = delivered();
                    const size_t bytes = road.kb_before * 1024;
                    ASSERT_GE(expected.size(), bytes);
                    if (to_file) {
                        const std::string data = data_section(
                            read_file(file), k3g ? "\nSTART_OF_QBRX\n" : "\nSTART_OF_TDR\n");
                        EXPECT_EQ(data.size(), bytes);
                        EXPECT_TRUE(data == expected.substr(0, bytes));
                    } else {
                        EXPECT_TRUE(std::string(buffer.begin(), buffer.begin() + bytes) ==
                                    expected.substr(0, bytes));
                    }
                    // The device stays connected; the stop after the query reports nothing
                    // more, and each road writes its clean-up.
                    sim().clear_faults();
                    ASSERT_NE(rec().device_connected(nullptr), nullptr);
                    if (!by_stop) {
                        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                        EXPECT_EQ(ts.trace_size_kb, road.kb_before);
                    }
                    EXPECT_EQ(sim().peek(base + 0x30), 7u);
                }
            }
        }
    }
}

// A generation-2 EMEM read-out is one block read of 1 KB commands, 64 to a batch. The access
// server answers one of its commands with a good status (1), 512 of its 1024 bytes and no error
// bit, and every other command in full. The call that reads out fails with 16 "Data access
// failed", and the buffer or file keeps the whole blocks before the short command, none of the
// bytes of the commands after it, wherever the command lies: in the read's one batch (32 KB) or in
// either of its two (96 KB).
TEST_F(ReadOutShortReply, ShortCommandWithAGoodStatusEndsTheTraceBeforeIt) {
    std::vector<uint8_t> big(128 * 1024);
    for (const uint32_t kb : {32u, 96u}) {
        const zeptl_zeptc_st config = make_record(0x0A20ED83, qv2fx_id,
                                                  {{0xFA006020, 1},
                                                   {0xFA010204, 0x3E000},
                                                   {0xFA01020C, 0x3E000 + kb * 1024 - 1},
                                                   {0xFA0108F4, 0xE0}});
        const zeptl_zeptc_st cleanup = make_record(0x0A20ED83, qv2fx_id, {{k2g_base + 0x30, 7}});
        for (uint32_t k = 0; k < kb; ++k) {
            for (const bool by_stop : {false, true}) {
                for (const bool to_file : {true, false}) {
                    SCOPED_TRACE(::testing::Message()
                                 << kb << " KB, short command " << k
                                 << (by_stop ? ", by the stop" : ", by a query")
                                 << (to_file ? ", into a file" : ", into a buffer"));
                    reset_world();
                    connect(qv2fx_id);
                    sim().set_module_status(k2g_base + 0x210, by_stop ? 1 : 0x2000);
                    std::string expected;
                    for (uint32_t i = 0; i < kb * 1024; i += 4) {
                        const uint32_t v = 0x5A000000u + i;
                        sim().poke(k2g_trace_at + i, v);
                        expected.append(reinterpret_cast<const char*>(&v), 4);
                    }
                    ASSERT_EQ(rec().set_zeptconfig(&config, &cleanup), ZEPTL_RET_SUCCESS)
                        << error_text();
                    const std::string file = path(".zept");
                    std::fill(big.begin(), big.end(), 0xEE);
                    if (to_file) {
                        ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
                    } else {
                        ASSERT_EQ(rec().set_trace_buf(big.data(), 128), ZEPTL_RET_SUCCESS);
                    }
                    ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
                    sim().add_short_reply(0, k2g_trace_at + k * 1024, 1, 512, 1);
                    zeptrl_trace_state_st ts{};
                    if (by_stop) {
                        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_FUNCTION_FAILED,
                                    "Data access failed");
                    } else {
                        uint32_t state = 99;
                        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_FUNCTION_FAILED,
                                    "Data access failed");
                        EXPECT_EQ(state, 0u);
                    }
                    EXPECT_EQ(ts.trace_size_kb, k);
                    const size_t bytes = size_t{k} * 1024;
                    if (to_file) {
                        const std::string data = data_section(read_file(file), "\nSTART_OF_TDR\n");
                        EXPECT_EQ(data.size(), bytes);
                        EXPECT_TRUE(data == expected.substr(0, bytes));
                    } else {
                        EXPECT_TRUE(std::string(big.begin(), big.begin() + bytes) ==
                                    expected.substr(0, bytes));
                    }
                    sim().clear_faults();
                    if (!by_stop) {
                        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                        EXPECT_EQ(ts.trace_size_kb, k);
                    }
                    EXPECT_EQ(sim().peek(k2g_base + 0x30), 7u);
                }
            }
        }
    }
}

}  // namespace
}  // namespace zept_test
