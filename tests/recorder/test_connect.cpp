// Connecting a device: server and core choice, the steps of the connect, failure texts, the
// capability report and the address translation per generation.
#include <cstdlib>

#include "recorder_library.h"

namespace zept_test {
namespace {

using Connect = RecorderTest;

// The last device access (not to the access hardware).
obxsim_log_entry last_device_access() {
    // Stays value-initialised when no access outside space 0x84 was logged, so a test that expects
    // space 0 and address 0 could pass without any device access.
    obxsim_log_entry last{};
    // Walks every logged access in order and keeps overwriting, so the result is the latest device
    // access, not the first.
    for (const obxsim_log_entry& e : sim().calls(OBXSIM_ACCESS)) {
        if (e.space != 0x84) last = e;
    }
    return last;
}

// One row of the address table: the device's JTAG id, the system address the caller uses, whether
// it writes, and the space and address the access server must receive.
struct Translation {
    uint32_t jtag;
    uint32_t address;
    bool write;
    // Expected space of the sent access; in the table, 1 marks a translated window and 0 a plain
    // access.
    uint32_t space;
    uint32_t sent;
};

// On QV1Fx, 0xF9001234 goes out in space 1 as 0xF0001234 and 0x9F001000 as 0xAF001000. 0x9F400000,
// just past 0x9F3FFFFC, stays plain in space 0. QV2Fx keeps the address but changes the space, and
// the space can differ between a read and a write of one address (0xFA006000). QV3Fx sends
// everything plain.
TEST_F(Connect, AddressesAreTranslatedPerGeneration) {
    // clang-format off
    const Translation cases[] = {
        {qv1fx_id, 0xF9001234, true, 1, 0xF0001234},
        {qv1fx_id, 0xF90FFFFC, false, 1, 0xF00FFFFC},
        {qv1fx_id, 0x9F001000, true, 1, 0xAF001000},
        {qv1fx_id, 0x9F3FFFFC, false, 1, 0xAF3FFFFC},
        {qv1fx_id, 0x9F400000, false, 0, 0x9F400000},
        {qv1fx_id, 0x70000000, true, 0, 0x70000000},
        {0x101E8083, 0x9F001000, true, 0, 0x9F001000},  // writes there stay plain on this step
        {0x101E8083, 0x9F001000, false, 1, 0xAF001000},
        {qv2fx_id, 0xFA006000, true, 0, 0xFA006000},
        {qv2fx_id, 0xFA006000, false, 1, 0xFA006000},
        {qv2fx_id, 0xFA010000, true, 1, 0xFA010000},
        {qv2fx_id, 0x99000010, false, 1, 0x99000010},
        {qv2fx_id, 0xB9000010, true, 1, 0xB9000010},
        {qv2fx_id, 0x90000010, true, 0, 0x90000010},
        {qv3fx_id, 0xF9001234, true, 0, 0xF9001234},
        {qv3fx_id, 0xFA000000, false, 0, 0xFA000000},
    };
    // clang-format on
    for (const Translation& t : cases) {
        SCOPED_TRACE(::testing::Message()
                     << std::hex << t.jtag << " " << t.address << " " << t.write);
        // Each row starts from a fresh simulator and server, so the access log holds only this
        // row's connect and access.
        rec().disconnect_device();
        sim().reset();
        server = sim().add_server("localhost:5000", "5000", "EOBX", 1);
        connect(t.jtag);
        // The low half of the value repeats the address, so a value that lands at the wrong
        // address shows in the peek or the read.
        uint32_t value = 0xA5A50000u | (t.address & 0xFFFF);
        if (t.write) {
            EXPECT_ZEPT(rec().write(t.address, value), ZEPTL_RET_SUCCESS, "(null)");
            // The simulated device maps the window back: the value lands at the system address.
            EXPECT_EQ(sim().peek(t.address), value);
        } else {
            // For reads the value is placed at the system address first; a translated read must
            // still return it.
            sim().poke(t.address, value);
            uint32_t read = 0;
            EXPECT_ZEPT(rec().read(t.address, &read), ZEPTL_RET_SUCCESS, "(null)");
            EXPECT_EQ(read, value);
        }
        // Checks the access itself, after the round trip above has shown the data arrives.
        const obxsim_log_entry e = last_device_access();
        EXPECT_EQ(e.space, t.space);
        EXPECT_EQ(e.address, t.sent);
        EXPECT_EQ(e.write, t.write ? 1 : 0);
    }
}

// One row of the enable table: the device, the module addresses expected to receive a 0, in order,
// and the space they go to.
struct ModuleEnable {
    uint32_t jtag;
    std::vector<uint32_t> addresses;  // written with 0, in one packet
    uint32_t space;
};

// The generation-3 rows are written in space 0 at their plain addresses. QV1Fx's 0xF00E8000 is
// already the translated form of the system address 0xF90E8000 used in
// ServerFailingAnAccessOfTheConnect.
TEST_F(Connect, TraceModuleIsEnabledInEachUsedModule) {
    // clang-format off
    const ModuleEnable cases[] = {
        {qv3bx_id, {0xFA040000}, 0},
        {qv3ex_id, {0xFA000000}, 0},
        {qv3fx_id, {0xFA000000, 0xFA040000}, 0},
        {qv1fx_id, {0xF00E8000}, 1},
        {qv2fx_id, {0xFA010000}, 1},
    };
    // clang-format on
    for (const ModuleEnable& m : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << m.jtag);
        rec().disconnect_device();
        sim().reset();
        server = sim().add_server("localhost:5000", "5000", "EOBX", 1);
        add_device(m.jtag);
        // Both module words start as all ones before the connect.
        sim().poke(0xFA000000, 0xFFFFFFFF);
        sim().poke(0xFA040000, 0xFFFFFFFF);
        const mcd_core_con_info_st r = request();
        ASSERT_EQ(rec().connect_device(&r, nullptr), ZEPTL_RET_SUCCESS) << error_text();
        // Requires the enable writes to be the connect's only device writes, in the order of the
        // table.
        const auto writes = sim().device_writes();
        ASSERT_EQ(writes.size(), m.addresses.size());
        for (size_t i = 0; i < writes.size(); ++i) {
            EXPECT_EQ(writes[i].address, m.addresses[i]);
            EXPECT_EQ(writes[i].space, m.space);
            EXPECT_EQ(writes[i].value, 0u);
        }
        if (m.addresses.size() == 2) {
            // Both modules by one list write: one packet of two commands.
            int two = 0;
            // Counts packets carrying two commands; exactly one must appear, which shows the two
            // enable writes were not sent separately.
            for (const auto& p : sim().calls(OBXSIM_PACKET)) two += p.arg == 2;
            EXPECT_EQ(two, 1);
        }
    }
}

// A 1 MHz probe clock is raised to 80 MHz and reported as 2666 kB. A 40 MHz clock is kept, and
// halving the clock halves the reported bandwidth to 1333 (rounded down).
TEST_F(Connect, SlowProbeClockIsReplacedAndGivesTheBandwidth) {
    add_device(qv3fx_id);
    sim().set_probe_clock(1000000);
    const mcd_core_con_info_st r = request();
    ASSERT_EQ(rec().connect_device(&r, nullptr), ZEPTL_RET_SUCCESS) << error_text();
    EXPECT_EQ(sim().probe_clock(), 80000000u);
    zeptrl_cplty_st c{};
    ASSERT_NE(rec().device_connected(&c), nullptr);
    EXPECT_EQ(c.bandwidth_kb, 2666u);

    // Reconnects with the faster clock to show it is left untouched, unlike the slow one.
    rec().disconnect_device();
    sim().set_probe_clock(40000000);
    ASSERT_EQ(rec().connect_device(&r, nullptr), ZEPTL_RET_SUCCESS);
    EXPECT_EQ(sim().probe_clock(), 40000000u);
    ASSERT_NE(rec().device_connected(&c), nullptr);
    EXPECT_EQ(c.bandwidth_kb, 1333u);
}

// Three devices whose setup passes 7, 3 and 4; the expected result is core B, the first core added
// to the device created with 3, ahead of core C on the same device.
TEST_F(Connect, AnyDeviceTakesTheFirstCoreOfTheLowestType) {
    add_device(qv2fx_id, 1, "probe", "A", -1, 7);
    const int device = sim().add_device(server, 3);
    sim().add_core(device, qv3ex_id, 1, 1, 3, "probe", "B");
    sim().add_core(device, qv3fx_id, 2, 1, 3, "probe", "C");
    add_device(qv3gx_id, 1, "probe", "D", -1, 4);
    mcd_core_con_info_st out{};
    ASSERT_EQ(rec().connect_device(nullptr, &out), ZEPTL_RET_SUCCESS) << error_text();
    EXPECT_EQ(out.device_type, qv3ex_id);
    // The access-hardware text joins the core's two name parts with one space.
    EXPECT_STREQ(out.acc_hw, "probe B");
    EXPECT_STREQ(out.host, "localhost:5000");
    EXPECT_EQ(out.server_port, 5000u);
    EXPECT_STREQ(out.system, "Real HW");
    EXPECT_STREQ(out.device, "QV3Ex");
    // The scan asked the access server for host "localhost".
    EXPECT_STREQ(sim().calls(OBXSIM_GET_RUNNING).back().text, "localhost");
}

// Two servers, only the second with EOBX in its name. The request's own defaults land on hostB, an
// explicit port of 6000 picks hostA, and a port that matches no server fails instead of falling
// back to the name.
TEST_F(Connect, ServerIsChosenByPortElseByName) {
    sim().reset();
    const int first = sim().add_server("hostA", "6000", "UOBX", 1);
    const int second = sim().add_server("hostB", "7000", "my EOBX", 1);
    add_device(qv3ex_id, 1, "probe", "1", first);
    add_device(qv3fx_id, 1, "probe", "2", second);

    mcd_core_con_info_st out{};
    mcd_core_con_info_st r = request();
    ASSERT_EQ(rec().connect_device(&r, &out), ZEPTL_RET_SUCCESS);
    EXPECT_STREQ(out.host, "hostB");
    rec().disconnect_device();

    // Only the port changes; the rest of the request stays as before.
    r.server_port = 6000;
    ASSERT_EQ(rec().connect_device(&r, &out), ZEPTL_RET_SUCCESS);
    EXPECT_STREQ(out.host, "hostA");
    EXPECT_EQ(out.device_type, qv3ex_id);
    rec().disconnect_device();

    r.server_port = 6001;
    EXPECT_ZEPT(rec().connect_device(&r, &out), ZEPTL_RET_FUNCTION_FAILED, "OBX Server not found");
}

// Neither server name contains EOBX, so the first listed server is used.
TEST_F(Connect, WithoutAnEobxServerTheFirstIsTaken) {
    sim().reset();
    const int first = sim().add_server("hostA", "6000", "UOBX", 1);
    sim().add_server("hostB", "7000", "XOBX", 1);
    add_device(qv3ex_id, 1, "probe", "1", first);
    mcd_core_con_info_st out{};
    ASSERT_EQ(rec().connect_device(nullptr, &out), ZEPTL_RET_SUCCESS) << error_text();
    EXPECT_STREQ(out.host, "hostA");
}

// Two cores of the same type differ only in their serial text, so only the access-hardware text
// can pick between them.
TEST_F(Connect, AccessHardwareTextChoosesTheCore) {
    const int device = sim().add_device(server, 3);
    sim().add_core(device, qv3fx_id, 1, 1, 3, "miniVarlock", "SN0001");
    sim().add_core(device, qv3fx_id, 2, 1, 3, "miniVarlock", "SN0002");
    mcd_core_con_info_st r = request(qv3fx_id);
    std::strcpy(r.acc_hw, "miniVarlock SN0002");
    mcd_core_con_info_st out{};
    ASSERT_EQ(rec().connect_device(&r, &out), ZEPTL_RET_SUCCESS) << error_text();
    EXPECT_EQ(out.device_id, 2u);
    EXPECT_STREQ(out.acc_hw, "miniVarlock SN0002");
    rec().disconnect_device();
    // A serial that matches no core fails the connect, and the output record is cleared, as the
    // device_type check shows.
    std::strcpy(r.acc_hw, "miniVarlock SN0003");
    EXPECT_ZEPT(rec().connect_device(&r, &out), ZEPTL_RET_FUNCTION_FAILED,
                "Device not connected (anymore) to OBX Server");
    EXPECT_EQ(out.device_type, 0u);
}

// Each injected fault is reset right after its check, so the next case sees only its own fault.
TEST_F(Connect, EachFailureHasItsText) {
    add_device(qv3fx_id);
    const mcd_core_con_info_st r = request();

    // A failing server list ends the connect before any device is touched.
    sim().set_list_error(0, 0x10);
    EXPECT_ZEPT(rec().connect_device(&r, nullptr), ZEPTL_RET_FUNCTION_FAILED,
                "Could not get OBX Server list");
    sim().set_list_error(0, 0);

    // The two reset behaviours map to different texts, the locked device and the plain access
    // error.
    sim().set_reset_behaviour(2, 1);
    EXPECT_ZEPT(rec().connect_device(&r, nullptr), ZEPTL_RET_FUNCTION_FAILED, "Device is locked");
    sim().set_reset_behaviour(0x20, 1);
    EXPECT_ZEPT(rec().connect_device(&r, nullptr), ZEPTL_RET_FUNCTION_FAILED,
                "Device access error");
    sim().set_reset_behaviour(0, 1);

    sim().set_open_core_error(0x40, 0, 1);
    EXPECT_ZEPT(rec().connect_device(&r, nullptr), ZEPTL_RET_FUNCTION_FAILED,
                "OBX Server connection");

    // Only a qv3fx device is present here, so asking for qv3ex finds no core. The connect must
    // leave no device and no open handle behind.
    const mcd_core_con_info_st other = request(qv3ex_id);
    EXPECT_ZEPT(rec().connect_device(&other, nullptr), ZEPTL_RET_FUNCTION_FAILED,
                "Device not connected (anymore) to OBX Server");
    EXPECT_EQ(rec().device_connected(nullptr), nullptr);
    EXPECT_EQ(sim().open_handles(), 0);

    // "No such core" also with the top bit set moves on to the next device.
    sim().set_no_core_error(0x80000004u);
    add_device(qv3ex_id);
    EXPECT_ZEPT(rec().connect_device(&other, nullptr), ZEPTL_RET_SUCCESS, "(null)");
    rec().disconnect_device();

    // After the reset the simulator has no server at all.
    sim().reset();
    EXPECT_ZEPT(rec().connect_device(&r, nullptr), ZEPTL_RET_FUNCTION_FAILED,
                "OBX Server not found");
}

// The access server fails one of the connect's accesses. A failing trace-module enable write counts
// only when its error mapping closed the connection (the server dropped it): then the connect fails
// with the mapping's text and leaves no device; the probe-clock and reset-counter reads, and the
// enable write's other failures, leave a connected device.
TEST_F(Connect, ServerFailingAnAccessOfTheConnect) {
    // One device per generation, each with the system address its first trace module is enabled
    // at.
    struct Device {
        uint32_t jtag;
        uint32_t base;  // system address of the enable write (the first module used)
    };
    const Device devices[] = {
        {qv1fx_id, 0xF90E8000}, {qv2fx_id, 0xFA010000}, {qv3fx_id, 0xFA000000}};
    enum Access { enable_write, reset_counter_read, probe_clock_read };
    const char* const access_names[] = {"trace-module enable write", "reset-counter read",
                                        "probe-clock read"};
    // Error words the access server returns for the faulted access; each is tried against each
    // access of each device.
    const uint32_t words[] = {0x200, 0x1000, 0x10, 4, 8, 2};
    for (const Device& d : devices) {
        for (Access access : {enable_write, reset_counter_read, probe_clock_read}) {
            for (uint32_t word : words) {
                SCOPED_TRACE(::testing::Message()
                             << std::hex << d.jtag << " " << access_names[access] << " 0x" << word);
                rec().disconnect_device();
                sim().reset();
                server = sim().add_server("localhost:5000", "5000", "EOBX", 1);
                add_device(d.jtag);
                if (access == enable_write) {
                    // The fault covers exactly the four bytes of the enable word, given as a
                    // system address, so it hits only the enable write.
                    sim().add_fault(word, OBXSIM_FAULT_RANGE, d.base, d.base + 3);
                } else {
                    // The two reads are faulted by access-hardware address rather than by device
                    // range.
                    sim().add_fault(word, OBXSIM_FAULT_ACCESS_HW,
                                    access == reset_counter_read ? 0xA1800 : 0xC0100, 0);
                }
                const mcd_core_con_info_st r = request(d.jtag);
                mcd_core_con_info_st out{};
                const uint32_t rc = rec().connect_device(&r, &out);
                // The error text is taken before any later call can replace it.
                const std::string text = error_text();
                // Faults are cleared before the checks, so the reads used for checking succeed.
                sim().clear_faults();
                // Only an enable-write fault can drop the connection. With the words above, 0x200,
                // 0x1000 and 0x10 leave bits outside 0xB set and count as dropped. 8 and 2 lie
                // within 0xB and do not, and 4 is excluded by name.
                const bool dropped = access == enable_write && (word & ~0xBu) != 0 && word != 4;
                zeptrl_cplty_st cplty{};
                uint32_t value = 0;
                // A dropped connection must leave nothing behind: no device, a zeroed capability,
                // reads refused and no open handles.
                if (dropped) {
                    EXPECT_EQ(rc, uint32_t{ZEPTL_RET_FUNCTION_FAILED});
                    EXPECT_EQ(text, "Tool HW connection lost");
                    EXPECT_EQ(out.device_type, 0u);
                    EXPECT_EQ(rec().device_connected(&cplty), nullptr);
                    EXPECT_EQ(cplty.cplty, 0u);
                    EXPECT_ZEPT(rec().read(0x70000000, &value), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                                expected_text_no_device);
                    EXPECT_EQ(sim().open_handles(), 0);
                } else {
                    EXPECT_EQ(rc, uint32_t{ZEPTL_RET_SUCCESS}) << text;
                    EXPECT_EQ(text, "(null)");
                    EXPECT_EQ(out.device_type, d.jtag);
                    ASSERT_NE(rec().device_connected(&cplty), nullptr);
                    // Without the probe clock there is no bandwidth to report.
                    EXPECT_EQ(cplty.bandwidth_kb, access == probe_clock_read ? 0u : 2666u);
                    // A read through the kept connection proves the device is usable, not just
                    // reported.
                    sim().poke(0x70000000, 0x600DF00D);
                    EXPECT_ZEPT(rec().read(0x70000000, &value), ZEPTL_RET_SUCCESS, "(null)");
                    EXPECT_EQ(value, 0x600DF00Du);
                }
            }
        }
    }
}

// The client library may hand out a core's information at any address: the connect, the
// connected-device record and the device query read it wherever it lies.
TEST_F(Connect, CoreInformationAtAnUnalignedAddress) {
    // Offsets 1, 2, 3 and 5 place the core record off every 2-, 4- and 8-byte boundary.
    for (uint32_t offset : {1u, 2u, 3u, 5u}) {
        SCOPED_TRACE(offset);
        rec().disconnect_device();
        sim().reset();
        server = sim().add_server("localhost:5000", "5000", "EOBX", 1);
        sim().set_core_info_offset(offset);
        // ED byte 0 gives the plain QV1Fx name, not the ED variant, as the capability table also
        // shows.
        add_device(qv1fx_id, 0);  // the ED byte chooses the production variant
        mcd_core_con_info_st out{};
        const mcd_core_con_info_st r = request(qv1fx_id);
        ASSERT_EQ(rec().connect_device(&r, &out), ZEPTL_RET_SUCCESS) << error_text();
        EXPECT_EQ(out.device_type, qv1fx_id);
        EXPECT_EQ(out.device_id, 0x1234u);
        EXPECT_STREQ(out.device, "QV1Fx");
        const mcd_core_con_info_st* info = rec().device_connected(nullptr);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->device_type, qv1fx_id);
        // The device query is checked after disconnecting; it runs without a connected device.
        rec().disconnect_device();
        mcd_core_con_info_st found[2] = {};
        uint32_t count = 0;
        // Room for two records, but only one core exists, so the count must come back as 1.
        ASSERT_EQ(rec().qry_devices("localhost", 2, &count, found), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(found[0].device_type, qv1fx_id);
        EXPECT_EQ(found[0].device_id, 0x1234u);
        EXPECT_STREQ(found[0].device, "QV1Fx");
    }
}

// The connect fails for lack of trace hardware, yet the device remains connected for plain
// accesses, with capability 1 and no bandwidth or buffer.
TEST_F(Connect, DeviceWithoutTraceModuleStaysConnected) {
    add_device(no_trace_device);
    mcd_core_con_info_st out{};
    EXPECT_ZEPT(rec().connect_device(nullptr, &out), ZEPTL_RET_FUNCTION_FAILED,
                "Device has no on-chip trace HW");
    zeptrl_cplty_st c{};
    const mcd_core_con_info_st* info = rec().device_connected(&c);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->device_type, no_trace_device);
    EXPECT_EQ(c.cplty, 1u);
    EXPECT_EQ(c.bandwidth_kb, 0u);
    EXPECT_EQ(c.trace_buf_kb, 0u);
    uint32_t value = 0;
    // Plain memory reads still work on the kept connection.
    EXPECT_ZEPT(rec().read(0x70000000, &value), ZEPTL_RET_SUCCESS, "(null)");
}

// The caller's output record is filled with 77 beforehand, so the refusal is seen to clear it to 0
// while the first connection stays up.
TEST_F(Connect, SecondConnectIsRefused) {
    connect(qv3fx_id);
    mcd_core_con_info_st out{};
    out.device_type = 77;
    EXPECT_ZEPT(rec().connect_device(nullptr, &out), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                "If a device is connected call zeptrl_disconnect_device() before");
    EXPECT_EQ(out.device_type, 0u);
    EXPECT_NE(rec().device_connected(nullptr), nullptr);
}

// The QV2Fx A-step is refused whatever its core reports of the emulation extension (without it the
// catalogue finds no trace module for the step).
TEST_F(Connect, AStepIsRefusedAndDisconnected) {
    // Both ED values are tried, since the refusal must not depend on the emulation extension.
    for (const uint8_t ed : {1, 0}) {
        SCOPED_TRACE(::testing::Message() << "ED byte " << int{ed});
        // Each pass starts from an empty world, so the second pass cannot reuse the first one's
        // state.
        reset_world();
        add_device(qv2fx_a_step_id, ed);
        EXPECT_ZEPT(rec().connect_device(nullptr, nullptr), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                    "QV2Fx A-step not supported anymore by this library version");
        EXPECT_EQ(rec().device_connected(nullptr), nullptr);
        // The refused step leaves no device and no open handle.
        EXPECT_EQ(sim().open_handles(), 0);
    }
}

// One row of the capability table: device, ED byte, and the expected capability, bandwidth, trace
// buffer and device name.
struct Capability {
    uint32_t jtag;
    uint8_t ed;
    uint32_t cplty;
    uint32_t bandwidth_kb;
    uint32_t trace_buf_kb;
    const char* name;
};

// In the table, capability 8 comes with the 2666 kB bandwidth and capability 4 with none. The
// trace buffer size differs by variant, independently of that.
TEST_F(Connect, CapabilityFollowsTheTraceModuleVersion) {
    // clang-format off
    const Capability cases[] = {
        {qv1fx_id, 1, 8, 2666, 16, "QV1FxED"},  // 0x310
        {qv1fx_id, 0, 4, 0, 8, "QV1Fx"},        // production variant: mini module 0x320
        {qv1dx_id, 1, 8, 2666, 16, "QV1DxED"},  // 0x310 with XTM
        {qv1ex_id, 1, 4, 0, 0, "QV1ExED"},      // 0x310 without XTM: no continuous recording
        {qv2fx_id, 1, 8, 2666, 16, "QV2Fx"},      // 0x410
        {qv2ex_id, 1, 4, 0, 8, "QV2Ex"},          // 0x420
        {qv3fx_id, 1, 8, 2666, 48, "QV3Fx"},      // 0x500
        {qv3bx_id, 1, 8, 2666, 16, "QV3Bx"},
    };
    // clang-format on
    for (const Capability& c : cases) {
        SCOPED_TRACE(c.name);
        rec().disconnect_device();
        sim().reset();
        server = sim().add_server("localhost:5000", "5000", "EOBX", 1);
        add_device(c.jtag, c.ed);
        ASSERT_EQ(rec().connect_device(nullptr, nullptr), ZEPTL_RET_SUCCESS) << error_text();
        zeptrl_cplty_st got{};
        const mcd_core_con_info_st* info = rec().device_connected(&got);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(got.cplty, c.cplty);
        EXPECT_EQ(got.bandwidth_kb, c.bandwidth_kb);
        EXPECT_EQ(got.trace_buf_kb, c.trace_buf_kb);
        EXPECT_STREQ(info->device, c.name);
        // A null capability record still gets the connected-device record.
        EXPECT_EQ(rec().device_connected(nullptr), info);
    }
    rec().disconnect_device();
    // The record starts out non-zero, so the check shows that with no device all three fields are
    // zeroed, not just left alone.
    zeptrl_cplty_st none{7, 7, 7};
    EXPECT_EQ(rec().device_connected(&none), nullptr);
    EXPECT_EQ(none.cplty, 0u);
    EXPECT_EQ(none.bandwidth_kb, 0u);
    EXPECT_EQ(none.trace_buf_kb, 0u);
}

// The failed read without a device sets the error text, and the later device_connected call must
// leave that text in place.
TEST_F(Connect, DeviceConnectedLeavesTheErrorTextAlone) {
    EXPECT_ZEPT(rec().read(0, nullptr), ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_no_device);
    EXPECT_EQ(rec().device_connected(nullptr), nullptr);
    EXPECT_EQ(error_text(), expected_text_no_device);
}

// The access server accepts only the system key "1234567"; the caller gives none.
class FallbackKey : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        add_device(qv3fx_id);
        // The server is told to accept one key word only, and the caller's own key fields are
        // empty, so the first open must fail.
        sim().set_server_keys(server, 0, nullptr, 1, 0xB2E26231u);
    }
    void TearDown() override {
        unsetenv("ZEPTRL_FALLBACK_SYSTEM_KEY");
        RecorderTest::TearDown();
    }
};

// The caller's key fails on the first open; the setting makes the connect retry once with the
// fallback word, which the server accepts.
TEST_F(FallbackKey, TheSettingOpensTheServerOnTheSecondTry) {
    setenv("ZEPTRL_FALLBACK_SYSTEM_KEY", "1234567", 1);
    mcd_core_con_info_st out{};
    EXPECT_ZEPT(rec().connect_device(nullptr, &out), ZEPTL_RET_SUCCESS, "(null)");
    const auto opens = sim().calls(OBXSIM_OPEN_SERVER);
    ASSERT_EQ(opens.size(), 2u);
    // The first open sends 0 in the fourth key word, the second sends the word the server accepts.
    EXPECT_EQ(opens[0].key[3], 0u);
    EXPECT_EQ(opens[1].key[3], 0xB2E26231u);
    // The key appears nowhere: not in the connected record, not in any logged text.
    const std::string bytes(reinterpret_cast<const char*>(&out), sizeof out);
    EXPECT_EQ(bytes.find("1234567"), std::string::npos);
    const mcd_core_con_info_st* info = rec().device_connected(nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info), sizeof *info).find("1234567"),
              std::string::npos);
    // Every logged call, of any kind, is checked for the key text.
    for (const auto& e : sim().calls(0))
        EXPECT_EQ(std::string(e.text).find("1234567"), std::string::npos);
}

TEST_F(FallbackKey, WithoutTheSettingTheServerStaysClosed) {
    // An unset setting and an empty one behave the same: one open, then failure.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        if (value == nullptr) {
            unsetenv("ZEPTRL_FALLBACK_SYSTEM_KEY");
        } else {
            setenv("ZEPTRL_FALLBACK_SYSTEM_KEY", value, 1);
        }
        // The log is cleared on each pass so the open count covers only that pass.
        sim().log_clear();
        EXPECT_ZEPT(rec().connect_device(nullptr, nullptr), ZEPTL_RET_FUNCTION_FAILED,
                    "Could not open OBX Server");
        EXPECT_EQ(sim().calls(OBXSIM_OPEN_SERVER).size(), 1u);
    }
    // A wrong setting is tried once and refused like the caller's keys.
    setenv("ZEPTRL_FALLBACK_SYSTEM_KEY", "7654321", 1);
    sim().log_clear();
    EXPECT_ZEPT(rec().connect_device(nullptr, nullptr), ZEPTL_RET_FUNCTION_FAILED,
                "Could not open OBX Server");
    EXPECT_EQ(sim().calls(OBXSIM_OPEN_SERVER).size(), 2u);
}

// One row of the key table: the server key text and the first three key words it must produce.
struct KeyCase {
    const char* server_key;
    uint32_t words[3];
};

// The two longer keys share their first four characters and give the same first word; the
// 5-character key leaves the third word 0. The fourth word always carries the word taken from the
// system key "1234567".
TEST_F(Connect, KeyRecordHoldsTheKeyChecksums) {
    add_device(qv3fx_id);
    const KeyCase cases[] = {
        {"123456789", {0x9BE3E0A3u, 0x9AE0DAAFu, 0x77D55834u}},
        {"12345", {0x9BE3E0A3u, 0x02035B27u, 0}},
        {"", {0, 0, 0}},
    };
    for (const KeyCase& k : cases) {
        SCOPED_TRACE(k.server_key);
        mcd_core_con_info_st r = request();
        // Every row uses the same system key, so only the server key varies between rows.
        std::strcpy(r.server_key, k.server_key);
        std::strcpy(r.system_key, "1234567");
        sim().log_clear();
        ASSERT_EQ(rec().connect_device(&r, nullptr), ZEPTL_RET_SUCCESS) << error_text();
        rec().disconnect_device();
        const auto opens = sim().calls(OBXSIM_OPEN_SERVER);
        ASSERT_EQ(opens.size(), 1u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(opens[0].key[i], k.words[i]) << i;
        EXPECT_EQ(opens[0].key[3], 0xB2E26231u);
    }
}

// Checks that only the first twelve server-key characters count, and that a server key filling its
// whole field does not run on into the system key behind it.
TEST_F(Connect, KeysBeyondTwelveCharactersAndFullFieldsAreCut) {
    add_device(qv3fx_id);
    // The key record sent for a server key of `len` bytes (no terminating zero when it fills the
    // field) and a system key text.
    auto words_of = [](const std::string& server_key, const char* system_key) {
        // The server key is copied without a terminator, so a key as long as the field has none at
        // all.
        mcd_core_con_info_st r = request();
        std::memcpy(r.server_key, server_key.data(), server_key.size());
        std::strcpy(r.system_key, system_key);
        sim().log_clear();
        EXPECT_EQ(rec().connect_device(&r, nullptr), ZEPTL_RET_SUCCESS) << error_text();
        rec().disconnect_device();
        const auto opens = sim().calls(OBXSIM_OPEN_SERVER);
        // Returns an empty list when no open was logged; the expectation inside the lambda still
        // reports a failed connect, so two empty results cannot pass silently.
        return opens.empty() ? std::vector<uint32_t>{}
                             : std::vector<uint32_t>(opens[0].key, opens[0].key + 3);
    };
    // Characters past the twelfth change nothing, so 16 characters give the same words as their
    // first 12.
    EXPECT_EQ(words_of("123456789abcdefg", ""), words_of("123456789abc", ""));
    // A server key filling its 64 bytes is not read on into the system key behind it: read on, the
    // three characters there would form a tail that changes the last word.
    EXPECT_EQ(words_of(std::string(64, 'k'), "xyz"), words_of(std::string(12, 'k'), ""));
}

}  // namespace
}  // namespace zept_test
