// The configuration a recording uses, through the recorder's C interface against the simulated
// access server: the trace setup follows from the record set alone, whatever was set before, and a
// configuration set while a recording runs applies to the next start only.
#include "recording_helpers.h"
#include "tests/devices.h"

namespace zept_test {
namespace {

using namespace zept_devices;

// Where a one-shot read-out read its trace: the address space and address of its first block
// command (as sent), and the KB all its block commands read.
struct ReadOut {
    uint32_t space;
    uint32_t address;
    uint32_t kb;
};

bool operator==(const ReadOut& a, const ReadOut& b) {
    return a.space == b.space && a.address == b.address && a.kb == b.kb;
}

std::ostream& operator<<(std::ostream& out, const ReadOut& r) {
    return out << "space " << r.space << " at 0x" << std::hex << r.address << std::dec << ", "
               << r.kb << " KB";
}

ReadOut read_out_of(const std::vector<obxsim_log_entry>& accesses) {
    ReadOut r{0, 0, 0};
    uint32_t bytes = 0;
    for (const obxsim_log_entry& e : accesses) {
        if (e.write != 0 || e.size <= 4) continue;
        if (bytes == 0) {
            r.space = e.space;
            r.address = e.address;
        }
        bytes += e.size;
    }
    r.kb = bytes / 1024;
    return r;
}

// The configurator's default records of a device (halt-or-trigger variant).
Records default_records(uint32_t device) {
    EXPECT_EQ(conf().init(device), ZEPTL_RET_SUCCESS);
    return exported_records();
}

class RecordingConfiguration : public Recording {
protected:
    // Connects the device, records the configuration one-shot into a buffer of 1 MB and reads it
    // out with the first state query (the device ended the recording). Returns the read-out.
    ReadOut record_one_shot(uint32_t device, uint32_t base, const Records& records) {
        reset_world();
        connect(device);
        const bool k3g = generation_of(device) == 3;
        sim().set_module_status(base + 0x210, 0x2000);
        if (k3g) {
            sim().set_module_status(base + 0x40210, 0x2000);
            sim().poke(base + 0x101030, 64);  // fill: 2 KB of trace
        }
        EXPECT_ZEPT(rec().set_zeptconfig(&records.config, &records.cleanup), ZEPTL_RET_SUCCESS,
                    "(null)");
        EXPECT_EQ(rec().set_trace_buf(large.data(), 1024), ZEPTL_RET_SUCCESS);
        EXPECT_ZEPT(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS, "(null)");
        sim().log_clear();
        uint32_t state = 99;
        zeptrl_trace_state_st ts{};
        EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(state, 0u);
        const ReadOut r = read_out_of(sim().calls(OBXSIM_ACCESS));
        EXPECT_EQ(ts.trace_size_kb, r.kb);
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
        return r;
    }

    std::vector<uint8_t> large = std::vector<uint8_t>(1024 * 1024);
};

// Every ordered pair of these devices' default configurations (one-shot ones): the second is set
// right after the first (accepted or refused) and recorded; its read-out lies where and is as large
// as its own record says, as when it is set alone.
TEST_F(RecordingConfiguration, SetupDependsOnItsOwnRecordAlone) {
    struct Device {
        const char* name;
        uint32_t id;
        uint32_t base;  // trace-module base
        ReadOut alone;  // the read-out of the default record, from its own registers
    };
    // QV1ExED: FIFOTOP 0xFFFF, no FIFOBOT, EMEM tiles: 64 KB from the start of the trace memory
    // (generation 1 as sent through the window). QV1FxED: FIFOBOT 0xE000, FIFOTOP 0x11FFF: 16 KB
    // from 0xE000 of its EMEM region. QV2Fx: FIFOBOT 0x3E000, FIFOTOP 0x41FFF: 16 KB from 0x3E000
    // of its EMEM region. QV2Ex: FIFOTOP 0x1FFF: 8 KB of the mini module's RAM. QV3Fx (one-shot
    // into its trace buffer): the buffer's window, 2 KB of trace and the trailer blocks.
    const Device devices[] = {
        {"QV1ExED", qv1ex_id, 0xF90E8000, {1, 0xAF000000, 64}},
        {"QV1FxED", qv1fx_id, 0xF90E8000, {1, 0xAF20E000, 16}},
        {"QV2Fx", qv2fx_id, k2g_base, {1, 0xB943E000, 16}},
        {"QV2Ex", qv2ex_id, 0xFB718000, {0, 0x98000000, 8}},
        {"QV3Fx", qv3fx_id, k3g_base, {0, k3g_base + 0x100000, 4}},
    };
    std::vector<Records> records;
    for (const Device& d : devices) {
        records.push_back(d.id == qv3fx_id ? configurator_records(d.id, ZCTRL_RECBUF_STOP_FULL)
                                           : default_records(d.id));
    }
    for (size_t first = 0; first < std::size(devices); ++first) {
        for (size_t second = 0; second < std::size(devices); ++second) {
            if (first == second) continue;
            SCOPED_TRACE(::testing::Message()
                         << devices[second].name << " after " << devices[first].name);
            rec().set_zeptconfig(&records[first].config, &records[first].cleanup);
            EXPECT_EQ(record_one_shot(devices[second].id, devices[second].base, records[second]),
                      devices[second].alone);
        }
    }
}

// A QV3Fx recording into 64 KB of system RAM; while it runs, a configuration is accepted: the same
// record without registers (a continuous recording through the trace buffer) with another
// clean-up. The recording reads out from the RAM (5 KB) into its file and writes its own clean-up;
// the next start takes the new configuration and its clean-up.
TEST_F(RecordingConfiguration, ConfigurationSetDuringARecordingAppliesToTheNextStart) {
    const Records ram =
        configurator_records(qv3fx_id, ZCTRL_RECBUF_STOP_FULL, ZEPTL_CRSV_HOT, mem_ram);
    // Each clean-up releases the module (OCS) and leaves its own mark.
    const zeptl_zeptc_st first_cleanup = make_record(
        0x0A30ED83, qv3fx_id, {{k3g_base + 4, 0}, {k3g_base + 0x40004, 0}, {k3g_base + 0x30, 1}});
    const zeptl_zeptc_st second_cleanup = make_record(
        0x0A30ED83, qv3fx_id, {{k3g_base + 4, 0}, {k3g_base + 0x40004, 0}, {k3g_base + 0x34, 2}});
    zeptl_zeptc_st no_registers = ram.config;
    no_registers.num_reg = 0;
    for (const bool by_stop : {false, true}) {
        SCOPED_TRACE(by_stop ? "read out by the stop" : "read out by a query");
        reset_world();
        const uint32_t status = by_stop ? 1 : 0x2000;
        connect_k3g(status, status);
        std::string expected;
        for (uint32_t i = 0; i < 5 * 1024; i += 4) {
            const uint32_t v = 0xA5000000u + i;
            sim().poke(ram_buffer_address + i, v);
            expected.append(reinterpret_cast<const char*>(&v), 4);
        }
        sim().poke(k3g_base + 0x101050, ram_buffer_address + 5000);
        ASSERT_EQ(rec().set_zeptconfig(&ram.config, &first_cleanup), ZEPTL_RET_SUCCESS)
            << error_text();
        const std::string file = path(".zept");
        ASSERT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        EXPECT_ZEPT(rec().set_zeptconfig(&no_registers, &second_cleanup), ZEPTL_RET_SUCCESS,
                    "(null)");
        zeptrl_trace_state_st ts{};
        if (!by_stop) {
            uint32_t state = 99;
            EXPECT_ZEPT(rec().get_recstate(&state, &ts), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_EQ(state, 0u);
            EXPECT_EQ(ts.trace_size_kb, 5u);
        }
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(ts.trace_size_kb, 5u);
        EXPECT_TRUE(data_section(read_file(file)) == expected);
        EXPECT_EQ(sim().peek(k3g_base + 0x30), 1u);
        EXPECT_EQ(sim().peek(k3g_base + 0x34), 0u);

        // The next recording is the new configuration's: without registers, a generation-3
        // record sets up the continuous mode, whose recording thread gets its own handle.
        sim().log_clear();
        ASSERT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        EXPECT_EQ(sim().calls(OBXSIM_OPEN_EXTRA_HANDLE).size(), 1u);
        EXPECT_ZEPT(rec().stop_recording(&ts), ZEPTL_RET_SUCCESS, "(null)");
        EXPECT_EQ(sim().peek(k3g_base + 0x34), 2u);
    }
}

}  // namespace
}  // namespace zept_test
