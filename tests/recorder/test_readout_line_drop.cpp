// A one-shot read-out during which the access hardware drops the line (error word 0x200), through
// the recorder's C interface against the simulated access server: the call that reads out (a state
// query or the stop) reports 0x300 "Tool HW connection lost", the trace file or buffer holds
// exactly the bytes read before the drop, and nothing reaches the access server after it.
#include "readout_roads.h"
#include "tests/devices.h"

namespace zept_test {
namespace {

using namespace zept_devices;

constexpr uint32_t k3g_window = k3g_base + 0x100000;
constexpr uint32_t k2g_emem_tiles = 0xFA006028;

class ReadOutLineDrop : public ReadOutRoads {};

// Where the line drops, for each kind of read-out: the `nth` device access (from the start of the
// reading call) that covers `address`, and the KB read before it.
TEST_F(ReadOutLineDrop, CallReportsTheDropAndKeepsWhatWasRead) {
    struct Drop {
        const char* name;
        ReadOutRoad kind;
        uint32_t address;
        uint32_t nth;
        uint32_t kb_before;
    };
    // Ten blocks in the generation-3 buffer read out as 12 KB (the trailer blocks included).
    const Drop drops[] = {
        {"generation-3 window read 2", ReadOutRoad::k3g_tbuf, k3g_window, 2, 1},
        {"generation-3 last window read", ReadOutRoad::k3g_tbuf, k3g_window, 12, 11},
        {"generation-2 final EMEM write", ReadOutRoad::k2g_emem, k2g_emem_tiles, 2, 32},
        {"generation-3 trace to RAM, block 3", ReadOutRoad::k3g_ram, ram_buffer_address + 2048, 1,
         2},
    };
    for (const Drop& d : drops) {
        for (const bool by_stop : {false, true}) {
            for (const bool to_file : {true, false}) {
                SCOPED_TRACE(::testing::Message()
                             << d.name << (by_stop ? ", by the stop" : ", by a query")
                             << (to_file ? ", into a file" : ", into a buffer"));
                reset_world();
                const bool k3g = d.kind != ReadOutRoad::k2g_emem;
                // The query road finds the recording ended in the device; the stop ends it.
                const uint32_t status = by_stop ? 1 : 0x2000;
                std::string expected;  // the device's trace as the read-out meets it
                const zeptl_zeptc_st config = prepare(d.kind, status, 5000, &expected);
                const zeptl_zeptc_st cleanup = d.kind == ReadOutRoad::k3g_tbuf ? k3g_cleanup()
                                               : d.kind == ReadOutRoad::k3g_ram
                                                   ? ram_records().cleanup
                                                   : config;
                const std::string file = path(".zept");
                start(config, cleanup, to_file ? file : std::string());
                if (HasFatalFailure()) return;
                sim().log_clear();
                sim().add_fault(0x200, OBXSIM_FAULT_NTH_ACCESS, d.address, d.nth);
                zeptrl_trace_state_st ts{};
                if (by_stop) {
                    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_TOOL_HW_CONNECTION,
                                "Tool HW connection lost");
                } else {
                    uint32_t state = 99;
                    EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_TOOL_HW_CONNECTION,
                                "Tool HW connection lost");
                }
                EXPECT_EQ(ts.trace_size_kb, d.kb_before);
                EXPECT_EQ(rec().device_connected(nullptr), nullptr);
                // The dropping access is the last one the access server saw.
                const std::vector<obxsim_log_entry> accesses = sim().calls(OBXSIM_ACCESS);
                ASSERT_FALSE(accesses.empty());
                EXPECT_LE(accesses.back().address, d.address);
                EXPECT_GT(accesses.back().address + accesses.back().size, d.address);
                EXPECT_EQ(sim().unknown_handle_calls(), 0);
                const uint32_t bytes = d.kb_before * 1024;
                if (d.kind == ReadOutRoad::k3g_tbuf) expected = delivered();
                // The generation-3 read-out goes on past the trace the device delivered (its last
                // blocks are the trailer's).
                const size_t compared = std::min<size_t>(bytes, expected.size());
                if (to_file) {
                    const std::string data = data_section(
                        read_file(file), k3g ? "\nSTART_OF_QBRX\n" : "\nSTART_OF_TDR\n");
                    EXPECT_EQ(data.size(), bytes);
                    EXPECT_TRUE(data.substr(0, compared) == expected.substr(0, compared));
                } else {
                    EXPECT_TRUE(std::string(buffer.begin(), buffer.begin() + compared) ==
                                expected.substr(0, compared));
                    EXPECT_EQ(buffer[bytes], 0xEE);
                }
                // Later calls find no device and touch nothing.
                sim().clear_faults();
                sim().log_clear();
                if (!by_stop) {
                    EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                                "No device connected");
                }
                EXPECT_EQ(sim().log_count(), 0);
            }
        }
    }
}

}  // namespace
}  // namespace zept_test
