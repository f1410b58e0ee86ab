// One-shot recordings whose device wrote no trace, or never reported their end, through the
// recorder's C interface against the simulated access server: they hand back nothing, and what they
// report (code, size) agrees with the buffer and the trace file.
#include <algorithm>
#include <cstring>

#include "config_model/catalogue/trace_module_kind.h"
#include "decoder_library.h"
#include "recording_helpers.h"
#include "tests/catalogue_ids.h"

namespace zept_test {
namespace {

inline constexpr uint32_t ram_kb = 32;
inline constexpr uint32_t tags_at = ram_buffer_address + 992;
inline constexpr uint32_t write_pointer = k3g_base + 0x101050;

inline constexpr uint32_t k3g_ids[] = {qv3gx_id, qv3fx_a_id, qv3fx_id, qv3ex_id,
                                       qv3dx_id, qv3cx_id,   qv3bx_id, qv3ax_id};

// What the device writes into the RAM during a recording (the test pokes it after the start).
enum class Written { nothing, mid_way, once_round, more_than_once };

class RecordingOfNothing : public Recording {
protected:
    // A fresh world with the device connected; both modules' status words report `status`
    // (0x2001: the recording ended; 1: it runs, until the stop command ends it) and their OCS
    // registers are simulated, so that the clean-up frees them for the next start.
    void connect_k3g_device(uint32_t id, uint32_t status) {
        reset_world();
        connect(id);
        for (const uint32_t at : {k3g_base + 4, k3g_base + 0x40004}) sim().set_ocs_register(at);
        set_status(status);
    }

    static void set_status(uint32_t status) {
        sim().set_module_status(k3g_base + 0x210, status);
        sim().set_module_status(k3g_base + 0x40210, status);
    }

    // The RAM from the buffer's start: `kb` KB of words that each hold `tag` and their offset.
    static void fill_ram(uint32_t kb, uint32_t tag) {
        for (uint32_t i = 0; i < kb * 1024; i += 4) sim().poke(ram_buffer_address + i, tag + i);
    }

    // The device writes a recording into the RAM, with the pattern of `tag`, and sets its write
    // pointer. Returns the bytes of trace that the read-out takes.
    static std::string device_writes(Written w, uint32_t tag) {
        switch (w) {
            case Written::nothing: sim().poke(write_pointer, ram_buffer_address); return {};
            case Written::mid_way:
                // The first block starts the trace (its start marks), 5000 bytes written.
                fill_ram(5, tag);
                sim().poke(ram_buffer_address, 226);
                sim().poke(tags_at, 8);
                sim().poke(write_pointer, ram_buffer_address + 5000);
                return ram_bytes(5);
            case Written::once_round:
                // The pointer back at the start, the first block still the first of the trace, its
                // last block the next in the sequence numbers.
                fill_ram(ram_kb, tag);
                sim().poke(ram_buffer_address, 226);
                sim().poke(tags_at, 8);
                sim().poke(ram_buffer_address + 1008, 0x0100);
                sim().poke(ram_buffer_address + (ram_kb - 1) * 1024 + 1008, 0x0100 + ram_kb - 1);
                sim().poke(write_pointer, ram_buffer_address);
                return ram_bytes(ram_kb);
            case Written::more_than_once:
                // The first block holds later trace (no start marks), the pointer anywhere.
                fill_ram(ram_kb, tag);
                sim().poke(write_pointer, ram_buffer_address + 3000);
                return ram_bytes(ram_kb);
        }
        return {};
    }

    static std::string ram_bytes(uint32_t kb) {
        std::string out(kb * 1024, '\0');
        for (uint32_t i = 0; i < kb * 1024; i += 4) {
            const uint32_t v = sim().peek(ram_buffer_address + i);
            std::memcpy(&out[i], &v, 4);
        }
        return out;
    }

    // The recording into the trace file `file`, or into the test's buffer filled with 0xEE.
    void record_into(const std::string& file) {
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        if (!file.empty()) {
            ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
        } else {
            ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        }
    }

    // What the recording kept: the file's data section, or the buffer's first `kb` KB.
    std::string kept(const std::string& file, uint32_t kb) const {
        if (!file.empty()) return data_section(read_file(file));
        return std::string(buffer.begin(), buffer.begin() + kb * 1024);
    }
};

// Two circular recordings of 32 KB into system RAM in a row, on one connection with one record, on
// every generation-3 device, into a buffer or a trace file, each ended in the device (state query)
// or by the stop. The device writes the first (mid-way, exactly once round, more than once round)
// and it reads out as that; the device never writes the second (its write pointer reads the
// buffer's start), and it reads as nothing whatever the first left in the RAM: 16 "No trace data
// recorded" and 0 KB from the query that finds it ended, 0 and 0 KB from the stop, no 1 KB read of
// the RAM, the buffer untouched, no data section in the file. So does a first recording that the
// device never writes into RAM that holds trace of no recording (no start marks). Each start clears
// the 16 frame-tag bytes of the RAM's first block with one write before the configuration.
TEST_F(RecordingOfNothing, CircularSystemRamThatTheDeviceNeverWrote) {
    for (const uint32_t id : k3g_ids) {
        const Records r =
            configurator_records(id, ZCTRL_RECBUF_CIRCULAR, ZEPTL_CRSV_HOT, mem_ram, ram_kb);
        for (const Written first :
             {Written::nothing, Written::mid_way, Written::once_round, Written::more_than_once}) {
            for (const bool to_file : {false, true}) {
                for (const bool by_query : {true, false}) {
                    SCOPED_TRACE(::testing::Message()
                                 << std::hex << id << std::dec << ", first written "
                                 << static_cast<int>(first) << (to_file ? ", file" : ", buffer")
                                 << (by_query ? ", ended in the device" : ", ended by the stop"));
                    connect_k3g_device(id, by_query ? 0x2001 : 1);
                    // What the RAM held before: words without the start marks.
                    fill_ram(ram_kb, 0xC3000000u);
                    ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS)
                        << error_text();
                    const std::string file = to_file ? path(".zept") : std::string();
                    const int recordings = first == Written::nothing ? 1 : 2;
                    for (int n = 0; n < recordings; ++n) {
                        const Written w = n == 0 ? first : Written::nothing;
                        SCOPED_TRACE(n == 0 ? "first recording" : "second recording");
                        record_into(file);
                        sim().log_clear();
                        if (n != 0) set_status(by_query ? 0x2001 : 1);
                        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS)
                            << error_text();
                        const auto writes = sim().device_writes();
                        ASSERT_FALSE(writes.empty());
                        EXPECT_EQ(writes[0].address, tags_at);
                        EXPECT_EQ(writes[0].size, 16u);
                        EXPECT_EQ(writes[0].value, 0u);
                        for (size_t i = 1; i < writes.size(); ++i) {
                            EXPECT_FALSE(writes[i].address >= ram_buffer_address &&
                                         writes[i].address < ram_buffer_address + ram_kb * 1024)
                                << std::hex << writes[i].address;
                        }
                        EXPECT_EQ(sim().peek(tags_at + 12), 0u);
                        const std::string header = to_file ? read_file(file) : std::string();
                        const std::string expected = device_writes(w, 0xA5000000u + 0x100000 * n);
                        const uint32_t kb = static_cast<uint32_t>(expected.size() / 1024);
                        sim().log_clear();
                        uint32_t state = 99;
                        zeptrl_trace_state_st ts{1, 1, 1};
                        if (by_query) {
                            if (w == Written::nothing) {
                                EXPECT_ZEPT(rec().get_recstate(&state, &ts),
                                            ZEPTL_RET_FUNCTION_FAILED, "No trace data recorded");
                            } else {
                                EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS,
                                            "(null)");
                            }
                            EXPECT_EQ(state, 0u);
                            EXPECT_EQ(ts.trace_size_kb, kb);
                        }
                        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                        EXPECT_EQ(ts.trace_size_kb, kb);
                        EXPECT_TRUE(kept(file, kb) == expected);
                        if (w != Written::nothing) continue;
                        for (const obxsim_log_entry& e : sim().calls(OBXSIM_ACCESS)) {
                            EXPECT_FALSE(e.write == 0 && e.size == 1024 &&
                                         e.address >= ram_buffer_address &&
                                         e.address < ram_buffer_address + ram_kb * 1024)
                                << std::hex << e.address;
                        }
                        if (to_file) {
                            EXPECT_TRUE(read_file(file) == header);
                        } else {
                            EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(),
                                                    [](uint8_t b) { return b == 0xEE; }));
                        }
                    }
                }
            }
        }
    }
}

// A one-shot recording (stop when full) whose device never reports the end, not even after the
// stop command (its FIFO control reads back what was written), while the module's fill or FIFO-now
// shows trace: on QV3FxN and QV3Ex (trace buffer, 48 and 32 KB), QV2Fx and QV1FxED (EMEM). The
// state query reports the recording going on with the size so far; the stop reads nothing out and
// fails with 16 "Trace module did not stop, no trace read out" and trace_size_kb 0; a trace file
// gets no data section (the decoder refuses it as a file without trace data), a buffer stays
// untouched; the clean-up frees the module, and the next recording on it records.
TEST_F(RecordingOfNothing, OneShotWhoseDeviceNeverReportsTheEnd) {
    ASSERT_NE(decoder().handle, nullptr) << dlerror();
    const struct Row {
        const char* name;
        uint32_t id;
        uint32_t base;
        uint32_t memory;  // configurator's trace memory
    } rows[] = {
        {"QV3FxN", qv3fx_id, k3g_base, mem_tbuf},
        {"QV3Ex", qv3ex_id, k3g_base, mem_tbuf},
        {"QV2Fx", qv2fx_id, k2g_base, 0},
        {"QV1FxED", qv1fx_id, 0xF90E8000, 0},
    };
    for (const Row& row : rows) {
        const bool k3g = row.base == k3g_base;
        const Records r =
            configurator_records(row.id, ZCTRL_RECBUF_STOP_FULL, ZEPTL_CRSV_HOT, row.memory);
        uint32_t bottom = 0;
        for (const auto& [address, value] : pairs_of(r.config)) {
            if (address == row.base + 0x204) bottom = value & ~0xFFFu;
        }
        const std::vector<uint32_t> ocs =
            k3g ? std::vector<uint32_t>{k3g_base + 4, k3g_base + 0x40004}
                : std::vector<uint32_t>{row.base + 4};
        for (const bool to_file : {false, true}) {
            SCOPED_TRACE(::testing::Message() << row.name << (to_file ? ", file" : ", buffer"));
            reset_world();
            connect(row.id);
            for (const uint32_t at : ocs) sim().set_ocs_register(at);
            ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS)
                << error_text();
            const std::string file = to_file ? path(".zept") : std::string();
            record_into(file);
            ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
            // The module shows 2 KB (generation 3: 32 fill units) or 5000 bytes of trace.
            if (k3g) {
                sim().poke(k3g_base + 0x101030, 32);
            } else {
                sim().poke(row.base + 0x200, bottom + 5000);
            }
            uint32_t state = 99;
            zeptrl_trace_state_st ts{};
            EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_EQ(state, 1u);
            EXPECT_EQ(ts.trace_size_kb, k3g ? 2u : 5u);
            sim().log_clear();
            ts = {1, 1, 1};
            EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_FUNCTION_FAILED,
                        "Trace module did not stop, no trace read out");
            EXPECT_EQ(ts.trace_size_kb, 0u);
            for (const obxsim_log_entry& e : sim().calls(OBXSIM_ACCESS)) {
                EXPECT_FALSE(e.write == 0 && e.size >= 1024) << std::hex << e.address;
            }
            for (const uint32_t at : ocs) EXPECT_EQ(sim().peek(at), 0u) << std::hex << at;
            if (to_file) {
                const std::string got = read_file(file);
                const std::string keyword = k3g ? "\nSTART_OF_QBRX\n" : "\nSTART_OF_TDR\n";
                EXPECT_EQ(got.find("ZeptDevice="), 0u);
                EXPECT_EQ(got.find(keyword), std::string::npos);
                EXPECT_EQ(decoder().zept_file_load(file.c_str()), ZEPTL_RET_ERROR_TRACE_FILE);
                EXPECT_EQ(decoder().error(), "ERROR no trace data in file");
            } else {
                EXPECT_TRUE(
                    std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xEE; }));
            }
            // The stop is over: a second one reports the same, and the module takes the next
            // recording.
            EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_EQ(ts.trace_size_kb, 0u);
            record_into(std::string());
            EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_EQ(rec().stop_recording(&ts), ZEPTL_RET_FUNCTION_FAILED) << error_text();
        }
    }
}

// Every way a one-shot recording into a trace file ends with no trace read out leaves one form of
// file: its header alone, without a data section, which the decoder refuses with 0x400000 "ERROR
// no trace data in file", so that whoever loads it learns that it holds no trace. The ways: on
// every generation-3 device, a trace buffer the device left empty and a circular system-RAM buffer
// it never wrote (both ended in the device, read out by the stop); on every device of the catalogue
// that records, a recording whose trace module never reports the end, not even after the stop
// command (16 "Trace module did not stop, no trace read out"), and one abandoned by a disconnect.
TEST_F(RecordingOfNothing, EveryFileWithoutTraceLoadsAsNoTraceData) {
    ASSERT_NE(decoder().handle, nullptr) << dlerror();
    enum class Way { empty_trace_buffer, unwritten_ram, never_stops, abandoned };
    const struct WayRow {
        const char* name;
        Way way;
    } ways[] = {
        {"empty trace buffer", Way::empty_trace_buffer},
        {"system RAM never written", Way::unwritten_ram},
        {"module never stops", Way::never_stops},
        {"abandoned by a disconnect", Way::abandoned},
    };
    int rows = 0;
    int devices = 0;
    for (const uint32_t id : catalogue_key_ids(false)) {
        const zept::TraceModuleKind kind = zept::trace_module_kind(id, 0);
        const bool k3g =
            kind == zept::TraceModuleKind::k3g || kind == zept::TraceModuleKind::k3g_a_step;
        if (kind == zept::TraceModuleKind::none || conf().init(id) != ZEPTL_RET_SUCCESS) continue;
        // The devices that record: a connect and a one-shot start into a buffer succeed.
        reset_world();
        add_device(id);
        const mcd_core_con_info_st record = request(id);
        if (rec().connect_device(&record, nullptr) != ZEPTL_RET_SUCCESS) continue;
        const Records stop_full =
            configurator_records(id, ZCTRL_RECBUF_STOP_FULL, ZEPTL_CRSV_HOT, k3g ? mem_tbuf : 1);
        ASSERT_EQ(rec().set_zeptconfig(&stop_full.config, &stop_full.cleanup), ZEPTL_RET_SUCCESS)
            << std::hex << id << ": " << error_text();
        record_into(std::string());
        if (rec().start_recording(nullptr) != ZEPTL_RET_SUCCESS) continue;
        ++devices;
        for (const WayRow& w : ways) {
            if (!k3g && (w.way == Way::empty_trace_buffer || w.way == Way::unwritten_ram)) continue;
            SCOPED_TRACE(::testing::Message() << std::hex << id << ", " << w.name);
            ++rows;
            if (w.way == Way::empty_trace_buffer || w.way == Way::unwritten_ram) {
                connect_k3g_device(id, 0x2001);
            } else {
                // The trace module's FIFO control reads back what was written: the stop command
                // leaves it reporting the recording.
                reset_world();
                connect(id);
            }
            const Records r = w.way == Way::unwritten_ram
                                  ? configurator_records(id, ZCTRL_RECBUF_CIRCULAR, ZEPTL_CRSV_HOT,
                                                         mem_ram, ram_kb)
                                  : stop_full;
            ASSERT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS)
                << error_text();
            const std::string file = path(".zept");
            record_into(file);
            ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
            const std::string header = read_file(file);
            if (w.way == Way::unwritten_ram) device_writes(Written::nothing, 0);
            zeptrl_trace_state_st ts{1, 1, 1};
            if (w.way == Way::abandoned) {
                EXPECT_ZEPT(rec().disconnect_device(), ZEPTL_RET_SUCCESS, "(null)");
            } else if (w.way == Way::never_stops) {
                EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_FUNCTION_FAILED,
                            "Trace module did not stop, no trace read out");
                EXPECT_EQ(ts.trace_size_kb, 0u);
            } else {
                EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
                EXPECT_EQ(ts.trace_size_kb, 0u);
            }
            const std::string got = read_file(file);
            EXPECT_EQ(got.find("ZeptDevice="), 0u);
            EXPECT_TRUE(got == header) << "the file ends with: " << got.substr(header.size());
            EXPECT_EQ(got.find("\nSTART_OF_QBRX\n"), std::string::npos);
            EXPECT_EQ(got.find("\nSTART_OF_TDR\n"), std::string::npos);
            EXPECT_EQ(decoder().zept_file_load(file.c_str()), ZEPTL_RET_ERROR_TRACE_FILE);
            EXPECT_EQ(decoder().error(), "ERROR no trace data in file");
        }
    }
    EXPECT_GE(devices, 20);
    EXPECT_GE(rows, 2 * devices);
}

}  // namespace
}  // namespace zept_test
