// The roads of a one-shot read-out that the read-out failure tests drive: the generation-3 trace
// buffer, generation-3 trace into system RAM and the generation-2 EMEM, each with its device
// connected and its trace in place.
#pragma once

#include "recording_helpers.h"

namespace zept_test {

enum class ReadOutRoad { k3g_tbuf, k3g_ram, k2g_emem };

class ReadOutRoads : public Recording {
protected:
    // Connects the road's device, whose trace modules report `status` (0x2000: the recording
    // ended; 1: it runs), and puts its trace in place: ten blocks produced into the trace buffer;
    // 8 KB of words in system RAM, `ram_bytes` of them recorded; 32 KB of words in the EMEM.
    // Returns the configuration (the clean-up comes from the caller); `expected` gets the trace as
    // the read-out meets it, except on the trace buffer's road, where the simulated server's
    // delivered bytes are that trace.
    zeptl_zeptc_st prepare(ReadOutRoad road, uint32_t status, uint32_t ram_bytes,
                           std::string* expected) {
        const bool k3g = road != ReadOutRoad::k2g_emem;
        const uint32_t base = k3g ? k3g_base : k2g_base;
        connect(k3g ? qv3fx_id : qv2fx_id);
        sim().set_module_status(base + 0x210, status);
        if (k3g) sim().set_module_status(base + 0x40210, status);
        expected->clear();
        if (road == ReadOutRoad::k3g_tbuf) {
            sim().trace_setup(3, k3g_base, 48, 0, 0);
            std::vector<uint8_t> v(10 * 1024);
            for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i % 251 + 1);
            sim().produce(v.data(), static_cast<uint32_t>(v.size()));
            return k3g_tbuf();
        }
        const bool ram = road == ReadOutRoad::k3g_ram;
        const uint32_t at = ram ? ram_buffer_address : k2g_trace_at;
        const uint32_t first = ram ? 0xA5000000u : 0x5A000000u;
        for (uint32_t i = 0; i < (ram ? 8u : 32u) * 1024; i += 4) {
            const uint32_t v = first + i;
            sim().poke(at + i, v);
            expected->append(reinterpret_cast<const char*>(&v), 4);
        }
        if (!ram) return k2g_stop_full_32k();
        sim().poke(base + 0x101050, ram_buffer_address + ram_bytes);
        return ram_records().config;
    }

    // Sets the configuration and starts its recording into the trace file `file` or, when that is
    // empty, into the test's buffer of 64 KB, filled with 0xEE first.
    void start(const zeptl_zeptc_st& config, const zeptl_zeptc_st& cleanup,
               const std::string& file) {
        ASSERT_EQ(rec().set_zeptconfig(&config, &cleanup), ZEPTL_RET_SUCCESS) << error_text();
        std::fill(buffer.begin(), buffer.end(), 0xEE);
        if (!file.empty()) {
            ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
        } else {
            ASSERT_EQ(rec().set_trace_buf(buffer.data(), 64), ZEPTL_RET_SUCCESS);
        }
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
    }

    // The configurator's records of a generation-3 recording into 64 KB of system RAM.
    static const Records& ram_records() {
        static const Records r =
            configurator_records(qv3fx_id, ZCTRL_RECBUF_STOP_FULL, ZEPTL_CRSV_HOT, mem_ram);
        return r;
    }

    // The bytes the simulated server delivered from the trace buffer.
    static std::string delivered() {
        std::string out(sim().trace_delivered(nullptr, 0), '\0');
        sim().trace_delivered(out.data(), static_cast<uint32_t>(out.size()));
        return out;
    }
};

}  // namespace zept_test
