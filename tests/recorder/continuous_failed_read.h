// A continuous recording that a failed read of its thread ended, as the tests of short replies
// check it: the configurator's recording started, the call that reports the end, the device left
// as before, and the trace kept in the ring or the trace file.
#pragma once

#include "recording_helpers.h"

namespace zept_test {

// A device of the FIFO in the emulation memory (generations 1 and 2).
struct FifoDevice {
    const char* name;
    uint32_t id;
    uint32_t base;         // trace-module base as the configuration addresses it
    uint32_t module;       // its registers as the recording thread sends them (translated window)
    uint32_t fifo_offset;  // the FIFO's offset in the emulation memory
    uint32_t emem;         // the FIFO's first half as the thread sends it
    uint32_t emem_system;  // and as a system address (a short-reply rule's)
};

inline const FifoDevice fifo_devices[] = {
    {"QV1FxED", qv1fx_id, 0xF90E8000, 0xF00E8000, 0xE000, 0xAF20E000, 0x9F20E000},
    {"QV2Fx", qv2fx_id, k2g_base, k2g_base, 0x3E000, 0xB943E000, 0xB943E000},
};

// The OCS registers of the generation-3 modules, which a configuration claims and its clean-up
// releases.
inline const std::vector<uint32_t> k3g_ocs = {k3g_base + 4, k3g_base + 0x40004};

class ContinuousFailedRead : public Recording {
protected:
    // A fresh world with the generation-3 QV3Fx connected: its trace module's OCS registers and
    // trace buffer simulated, 48 KB.
    void connect_k3g_with_buffer() {
        reset_world();
        connect_k3g();
        for (const uint32_t at : k3g_ocs) sim().set_ocs_register(at);
        sim().trace_setup(3, k3g_base, 48, 0, 0);
    }

    // A fresh world with the device connected: its trace module's OCS register and the FIFO in
    // its emulation memory simulated.
    void connect_with_fifo(const FifoDevice& d) {
        reset_world();
        connect(d.id);
        sim().set_ocs_register(d.base + 4);
        sim().trace_setup(12, d.module, 0, d.fifo_offset, d.emem);
    }

    // Starts the configurator's continuous recording (FIFO with trace gaps) of the connected
    // device into the ring, or into `file` when it is not empty; returns the start's code.
    static uint32_t start_continuous(uint32_t id, const std::string& file) {
        const Records r = configurator_records(id, ZCTRL_RECBUF_FIFO_IFTG);
        EXPECT_EQ(rec().set_zeptconfig(&r.config, &r.cleanup), ZEPTL_RET_SUCCESS) << error_text();
        if (!file.empty()) {
            EXPECT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
        }
        return rec().start_recording(nullptr);
    }

    // The bytes the simulated server delivered from the trace module.
    static std::string delivered() {
        std::string out(sim().trace_delivered(nullptr, 0), '\0');
        sim().trace_delivered(out.data(), static_cast<uint32_t>(out.size()));
        return out;
    }

    // The trace size a query reports while the recording runs.
    static uint32_t running_kb() {
        uint32_t state = 99;
        zeptrl_trace_state_st ts{};
        rec().get_recstate(&state, &ts);
        return ts.trace_size_kb;
    }

    // Ends the recording, by a state query that finds it ended by itself or by the stop; that call
    // must report 16 "Data access failed" and the other one nothing, and the stop after such a
    // query the size the query reported. `ts` receives the final trace state. Then the next query
    // answers state 0, the clean-up has released the trace module (its OCS registers at `ocs`)
    // and the thread's handle is closed.
    void end_failed(bool by_stop, const std::vector<uint32_t>& ocs, zeptrl_trace_state_st* ts) {
        if (by_stop) {
            EXPECT_ZEPT(rec().stop_recording(ts), ZEPTL_RET_FUNCTION_FAILED, "Data access failed");
        } else {
            uint32_t rc = 99;
            std::string text;
            ASSERT_TRUE(eventually([&] {
                uint32_t state = 99;
                rc = rec().get_recstate(&state, ts);
                text = error_text();
                return state == 0;
            }));
            EXPECT_EQ(rc, uint32_t{ZEPTL_RET_FUNCTION_FAILED});
            EXPECT_EQ(text, "Data access failed");
            const uint32_t reported_kb = ts->trace_size_kb;
            EXPECT_ZEPT(rec().stop_recording(ts), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_EQ(ts->trace_size_kb, reported_kb);
        }
        uint32_t state = 99;
        zeptrl_trace_state_st after{};
        EXPECT_ZEPT(rec().get_recstate(&state, &after), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(state, 0u);
        EXPECT_EQ(sim().open_handles(), 1);
        for (const uint32_t at : ocs) EXPECT_EQ(sim().peek(at), 0u) << std::hex << at;
    }

    // The trace the recording kept: the data section of `file` after `keyword` or, without a
    // file, the ring read until it is empty.
    static std::string kept_trace(const std::string& file, const char* keyword) {
        if (!file.empty()) return data_section(read_file(file), keyword);
        std::string got;
        std::vector<uint8_t> buf(64 * 1024);
        uint32_t n = 0;
        do {
            EXPECT_ZEPT(rec().get_data_from_fifo(buf.data(), 64, &n), ZEPTL_RET_SUCCESS, "(null)");
            got.append(buf.begin(), buf.begin() + n * 1024);
        } while (n != 0);
        return got;
    }
};

}  // namespace zept_test
