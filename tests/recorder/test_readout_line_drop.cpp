// A one-shot read-out during which the access hardware drops the line (error word 0x200), through
// the recorder's C interface against the simulated access server: the call that reads out (a state
// query or the stop) reports 0x300 "Tool HW connection lost", the trace file or buffer holds
// exactly the bytes read before the drop, and nothing reaches the access server after it.
#include "recording_helpers.h"
#include "tests/devices.h"

namespace zept_test {
namespace {

using namespace zept_devices;

constexpr uint32_t k3g_window = k3g_base + 0x100000;
constexpr uint32_t k2g_emem_tiles = 0xFA006028;
constexpr uint32_t k2g_trace_at = 0xB9000000 + 0xF8 * 1024;

// Generation 2, full module: 32 KB of trace in EMEM tiles 0 and 1 from offset 0xF8 KB.
zeptl_zeptc_st k2g_stop_full_32k() {
    return make_record(
        0x0A20ED83, qv2fx_id,
        {{0xFA006020, 1}, {0xFA010204, 0x3E000}, {0xFA01020C, 0x45FFF}, {0xFA0108F4, 0xE0}});
}

std::string data_section(const std::string& file, const char* keyword) {
    const size_t at = file.find(keyword);
    return at == std::string::npos ? std::string() : file.substr(at + std::strlen(keyword));
}

class ReadOutLineDrop : public Recording {};

// Where the line drops, for each kind of read-out: the `nth` device access (from the start of the
// reading call) that covers `address`, and the KB read before it.
TEST_F(ReadOutLineDrop, CallReportsTheDropAndKeepsWhatWasRead) {
    enum class Kind { k3g_tbuf, k2g_emem, k3g_ram };
    struct Drop {
        const char* name;
        Kind kind;
        uint32_t address;
        uint32_t nth;
        uint32_t kb_before;
    };
    // Ten blocks in the generation-3 buffer read out as 12 KB (the trailer blocks included).
    const Drop drops[] = {
        {"generation-3 window read 2", Kind::k3g_tbuf, k3g_window, 2, 1},
        {"generation-3 last window read", Kind::k3g_tbuf, k3g_window, 12, 11},
        {"generation-2 final EMEM write", Kind::k2g_emem, k2g_emem_tiles, 2, 32},
        {"generation-3 trace to RAM, block 3", Kind::k3g_ram, ram_buffer_address + 2048, 1, 2},
    };
    const Records ram =
        configurator_records(qv3fx_id, ZCTRL_RECBUF_STOP_FULL, ZEPTL_CRSV_HOT, mem_ram);
    for (const Drop& d : drops) {
        for (const bool by_stop : {false, true}) {
            for (const bool to_file : {true, false}) {
                SCOPED_TRACE(::testing::Message()
                             << d.name << (by_stop ? ", by the stop" : ", by a query")
                             << (to_file ? ", into a file" : ", into a buffer"));
                reset_world();
                const bool k3g = d.kind != Kind::k2g_emem;
                const uint32_t base = k3g ? k3g_base : k2g_base;
                // The query road finds the recording ended in the device; the stop ends it.
                const uint32_t status = by_stop ? 1 : 0x2000;
                connect(k3g ? qv3fx_id : qv2fx_id);
                sim().set_module_status(base + 0x210, status);
                if (k3g) sim().set_module_status(base + 0x40210, status);
                zeptl_zeptc_st config{};
                zeptl_zeptc_st cleanup{};
                std::string expected;  // the device's trace as the read-out meets it
                if (d.kind == Kind::k3g_tbuf) {
                    config = k3g_tbuf();
                    cleanup = k3g_cleanup();
                    sim().trace_setup(3, k3g_base, 48, 0, 0);
                    std::vector<uint8_t> v(10 * 1024);
                    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i % 251 + 1);
                    sim().produce(v.data(), static_cast<uint32_t>(v.size()));
                } else if (d.kind == Kind::k3g_ram) {
                    config = ram.config;
                    cleanup = ram.cleanup;
                    for (uint32_t i = 0; i < 8 * 1024; i += 4) {
                        sim().poke(ram_buffer_address + i, 0xA5000000u + i);
                        const uint32_t v = 0xA5000000u + i;
                        expected.append(reinterpret_cast<const char*>(&v), 4);
                    }
                    sim().poke(base + 0x101050, ram_buffer_address + 5000);
                } else {
                    config = k2g_stop_full_32k();
                    cleanup = config;
                    for (uint32_t i = 0; i < 32 * 1024; i += 4) {
                        sim().poke(k2g_trace_at + i, 0x5A000000u + i);
                        const uint32_t v = 0x5A000000u + i;
                        expected.append(reinterpret_cast<const char*>(&v), 4);
                    }
                }
                ASSERT_EQ(rec().set_zeptconfig(&config, &cleanup), ZEPTL_RET_SUCCESS)
                    << error_text();
                const std::string file = path(".zept");
                std::fill(buffer.begin(), buffer.end(), 0xEE);
                if (to_file) {
                    ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
                } else {
                    ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
                }
                ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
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
                if (d.kind == Kind::k3g_tbuf) {
                    std::string delivered(sim().trace_delivered(nullptr, 0), '\0');
                    sim().trace_delivered(delivered.data(),
                                          static_cast<uint32_t>(delivered.size()));
                    expected = delivered;
                }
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
