// Device reset and the device query across access servers.
#include "recorder_library.h"

namespace zept_test {
namespace {

using Reset = RecorderTest;
using Query = RecorderTest;

// For each simulated client library version, a fresh server and connection, then one reset with
// mode 0: the server sees reset argument 2 every time, the option flag set only for 3.3 (3.4 and
// 4.1 leave it clear), and an empty option text.
TEST_F(Reset, OptionTextFollowsTheClientLibraryVersion) {
    struct Case {
        uint8_t major, minor;
        int option_given;
    } cases[] = {{3, 3, 1}, {3, 4, 0}, {4, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.major) << "." << int(c.minor));
        // Each case starts from a disconnected recorder and a cleared simulation, so the connect
        // below runs against this case's version and the reset log holds this case's single reset.
        rec().disconnect_device();
        sim().reset();
        server = sim().add_server("localhost:5000", "5000", "EOBX", 1);
        sim().set_version(c.major, c.minor);
        connect(qv3fx_id);
        EXPECT_ZEPT(rec().reset_device(0), ZEPTL_RET_SUCCESS, "(null)");
        const auto resets = sim().calls(OBXSIM_RESET_DEVICE);
        ASSERT_EQ(resets.size(), 1u);
        EXPECT_EQ(resets[0].arg, 2u);
        EXPECT_EQ(resets[0].write, c.option_given);
        EXPECT_STREQ(resets[0].text, "");
    }
}

// A connect with no record asked for: the server sees exactly one reset during it, with argument 0
// and the option flag clear.
TEST_F(Reset, ConnectResetsWithModeZeroAndNoOption) {
    add_device(qv3fx_id);
    ASSERT_EQ(rec().connect_device(nullptr, nullptr), ZEPTL_RET_SUCCESS);
    const auto resets = sim().calls(OBXSIM_RESET_DEVICE);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].arg, 0u);
    EXPECT_EQ(resets[0].write, 0);
    // The connect selects the device with flag 1 (no reset asked for).
    EXPECT_EQ(sim().calls(OBXSIM_SELECT_DEVICE).front().arg, 1u);
}

TEST_F(Reset, AsynchronousHandleReopensItsCore) {
    connect(qv3fx_id);
    EXPECT_ZEPT(rec().reset_device(0), ZEPTL_RET_SUCCESS, "(null)");
    std::vector<int> order;
    // Only these four kinds of call are kept from the whole log, so other calls between them do
    // not disturb the order check.
    for (const auto& e : sim().calls(0)) {
        if (e.call == OBXSIM_WAIT_IDLE || e.call == OBXSIM_CLOSE_CORE ||
            e.call == OBXSIM_OPEN_CORE || e.call == OBXSIM_RESET_DEVICE) {
            order.push_back(e.call);
        }
    }
    EXPECT_EQ(order, (std::vector<int>{OBXSIM_WAIT_IDLE, OBXSIM_CLOSE_CORE, OBXSIM_OPEN_CORE,
                                       OBXSIM_RESET_DEVICE}));
    // A read after the reset succeeds, so the core opened again serves the connection.
    uint32_t value = 0;
    EXPECT_ZEPT(rec().read(0x70000000, &value), ZEPTL_RET_SUCCESS, "(null)");
}

TEST_F(Reset, HaltingResetMustLeaveTheDeviceHalted) {
    connect(qv3fx_id);
    EXPECT_ZEPT(rec().reset_device(1), ZEPTL_RET_SUCCESS, "(null)");
    // A reset with mode 1 reaches the server as argument 6.
    EXPECT_EQ(sim().calls(OBXSIM_RESET_DEVICE).back().arg, 6u);

    // From here the simulated device is not halted after a reset, so mode 1 must fail while mode 0
    // still passes.
    sim().set_halted(0);
    sim().set_reset_behaviour(0, 0);
    EXPECT_ZEPT(rec().reset_device(1), ZEPTL_RET_FUNCTION_FAILED,
                "Device not halted after reset (unplug and plug the USB cable of the miniVarlock)");
    // Without a halt asked for, a running device is right.
    EXPECT_ZEPT(rec().reset_device(0), ZEPTL_RET_SUCCESS, "(null)");

    // A reset behaviour that makes the device report itself locked fails even mode 0, yet the
    // connection survives: device_connected still returns a record.
    sim().set_reset_behaviour(2, 1);
    EXPECT_ZEPT(rec().reset_device(0), ZEPTL_RET_FUNCTION_FAILED, "Device is locked");
    EXPECT_NE(rec().device_connected(nullptr), nullptr);
}

TEST_F(Reset, ResetMovingTheCounterIsNoPowerOnReport) {
    connect(qv3fx_id);
    // The simulated reset counter moves with this reset; the reset must not report that move as a
    // power-on.
    sim().set_reset_counter(3, 0);
    EXPECT_ZEPT(rec().reset_device(0), ZEPTL_RET_SUCCESS, "(null)");
    // The counter was taken over silently: a later access with the reset bit reports nothing.
    sim().add_fault(1, OBXSIM_FAULT_PACKET, 1, 0);
    uint32_t value = 0;
    EXPECT_ZEPT(rec().read(0x70000000, &value), ZEPTL_RET_SUCCESS, "(null)");
}

// Two servers with three devices: one device with two variants of one core type, one with a long
// probe name and an 18-character serial, and one of device type 5 whose core must not be listed.
TEST_F(Query, RecordsDescribeEachFoundCore) {
    sim().reset();
    const int a = sim().add_server("hostA", "6000", "UOBX", 1);
    const int b = sim().add_server("hostB", "7000", "EOBX", 1);
    const int d1 = sim().add_device(a, 3);
    sim().add_core(d1, qv1fx_id, 0x11, 0, 1, "miniVarlock", "SN1");  // production variant
    sim().add_core(d1, qv1fx_id, 0x12, 1, 1, "miniVarlock", "SN1");  // emulation variant
    const int d2 = sim().add_device(b, 3);
    sim().add_core(d2, qv3fx_id, 0x21, 1, 3, "DAP probe with a name of exactly forty-four",
                   "0123456789ABCDEFGH");
    sim().add_core(sim().add_device(b, 5), qv3ex_id, 0x31, 1, 3, "other type",
                   "X");  // not a debug interface

    mcd_core_con_info_st records[4];
    // The records are filled with 0x5A first, so the zero checks below show that the query itself
    // cleared each record, the unused fourth included.
    std::memset(records, 0x5A, sizeof records);
    uint32_t count = 99;
    EXPECT_ZEPT(rec().qry_devices("", 4, &count, records), ZEPTL_RET_SUCCESS, "(null)");
    // Three records for four cores, though the buffer has room for four.
    ASSERT_EQ(count, 3u);
    EXPECT_STREQ(records[0].host, "hostA");
    EXPECT_EQ(records[0].server_port, 6000u);
    EXPECT_STREQ(records[0].system, "Real HW");
    // The access hardware text is the probe name, a space and the serial.
    EXPECT_STREQ(records[0].acc_hw, "miniVarlock SN1");
    EXPECT_EQ(records[0].device_type, qv1fx_id);
    EXPECT_EQ(records[0].device_id, 0x11u);
    EXPECT_STREQ(records[0].device, "QV1Fx");
    EXPECT_STREQ(records[1].device, "QV1FxED");
    EXPECT_STREQ(records[2].host, "hostB");
    // Here the serial keeps only its first 16 of 18 characters.
    EXPECT_STREQ(records[2].acc_hw, "DAP probe with a name of exactly forty-four 0123456789ABCDEF");
    EXPECT_STREQ(records[2].device, "QV3Fx");
    // Fields the query does not fill stay zero, as does the record behind the last found.
    EXPECT_EQ(records[0].server_key[0], 0);
    EXPECT_EQ(records[0].core_id, 0u);
    const mcd_core_con_info_st zero{};
    EXPECT_EQ(std::memcmp(&records[3], &zero, sizeof zero), 0);
    // The query selects with flag 0.
    for (const auto& e : sim().calls(OBXSIM_SELECT_DEVICE)) EXPECT_EQ(e.arg, 0u);
}

// The host text goes to the server-list call unchanged when it has 1 to 63 characters; null, empty
// and 64 characters fall back to localhost.
TEST_F(Query, HostTextOutsideOneToSixtyThreeCharactersIsLocalhost) {
    add_device(qv3fx_id);
    const std::string h63(63, 'h');
    const std::string h64(64, 'h');
    struct Case {
        const char* host;
        std::string expected;
    } cases[] = {{nullptr, "localhost"},
                 {"", "localhost"},
                 {h63.c_str(), h63},
                 {h64.c_str(), "localhost"},
                 {"remote", "remote"}};
    for (const Case& c : cases) {
        sim().log_clear();
        uint32_t count = 0;
        mcd_core_con_info_st record{};
        EXPECT_ZEPT(rec().qry_devices(c.host, 1, &count, &record), ZEPTL_RET_SUCCESS, "(null)");
        // The text that reached the server-list call is logged as the call's text.
        EXPECT_EQ(std::string(sim().calls(OBXSIM_GET_RUNNING).front().text), c.expected);
    }
}

TEST_F(Query, LocalServerListedOnTheThirdPollIsStartedAndUsed) {
    sim().reset();
    const int local = sim().add_server("localhost:9000", "9000", "UOBX", 0);
    // The simulation holds the local server back for three polls; the query sleeps once per poll,
    // each with argument 100, then starts the server by its name and finds its one core.
    sim().set_start_polls(local, 3);
    sim().add_core(sim().add_device(local, 3), qv3fx_id, 1, 1, 3, "probe", "1");
    uint32_t count = 0;
    mcd_core_con_info_st record{};
    EXPECT_ZEPT(rec().qry_devices(nullptr, 1, &count, &record), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(count, 1u);
    const auto sleeps = sim().calls(OBXSIM_SLEEP);
    ASSERT_EQ(sleeps.size(), 3u);
    for (const auto& s : sleeps) EXPECT_EQ(s.arg, 100u);
    EXPECT_STREQ(sim().calls(OBXSIM_START_SERVER).front().text, "localhost:9000");
}

TEST_F(Query, WithoutServerListOrServerTheQueryFails) {
    uint32_t count = 5;
    mcd_core_con_info_st record{};
    sim().set_list_error(0, 0x10);
    EXPECT_ZEPT(rec().qry_devices(nullptr, 1, &count, &record), ZEPTL_RET_TOOL_HW_CONNECTION,
                "Could not get the list of running OBX servers from the host");
    // A failed query sets count to 0 (it was 5) as well as returning the error.
    EXPECT_EQ(count, 0u);
    sim().reset();
    EXPECT_ZEPT(rec().qry_devices(nullptr, 1, &count, &record), ZEPTL_RET_TOOL_HW_CONNECTION,
                "No OBX server is running on the host");
    // A startable server that never comes up: one hundred polls, then the same failure.
    sim().add_server("localhost:9000", "9000", "UOBX", 0);
    sim().set_start_polls(0, 1000);
    sim().log_clear();
    EXPECT_ZEPT(rec().qry_devices(nullptr, 1, &count, &record), ZEPTL_RET_TOOL_HW_CONNECTION,
                "No OBX server is running on the host");
    // The polling is bounded: with the server held back for 1000 polls, the query gives up after
    // 100 sleeps.
    EXPECT_EQ(sim().calls(OBXSIM_SLEEP).size(), 100u);
    // Startable list error.
    sim().reset();
    sim().add_server("localhost:9000", "9000", "UOBX", 0);
    // An error from the list of startable servers reports no server running rather than the list
    // failure.
    sim().set_list_error(1, 0x10);
    EXPECT_ZEPT(rec().qry_devices(nullptr, 1, &count, &record), ZEPTL_RET_TOOL_HW_CONNECTION,
                "No OBX server is running on the host");
}

TEST_F(Query, EnumerationErrorOnTheSecondDeviceClosesTheFirstDevicesHandle) {
    add_device(qv3fx_id);
    add_device(qv3ex_id);
    // Calls: device 0 core 0 (opened), core 1 (no such core), device 1 core 0 (fails).
    sim().set_open_core_error(0x40, 2, 1);
    uint32_t count = 9;
    mcd_core_con_info_st records[2];
    // The query still succeeds, but the failure leaves count 0, and every device handle and core
    // it opened is closed again.
    EXPECT_ZEPT(rec().qry_devices(nullptr, 2, &count, records), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(sim().open_handles(), 0);
    EXPECT_EQ(sim().open_cores(), 0);
}

TEST_F(Query, AtMostTheMaximumAndSixteenAreFound) {
    for (int i = 0; i < 20; ++i) add_device(qv3fx_id);
    std::vector<mcd_core_con_info_st> records(20);
    uint32_t count = 0;
    // The maximum asked for limits the records: 2 of the 20 devices.
    EXPECT_ZEPT(rec().qry_devices(nullptr, 2, &count, records.data()), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(count, 2u);
    EXPECT_ZEPT(rec().qry_devices(nullptr, 20, &count, records.data()), ZEPTL_RET_SUCCESS,
                "(null)");
    // With room for 20, no more than 16 are listed; record 19 lies beyond them and its device type
    // stays 0, and no handle is left open after either query.
    EXPECT_EQ(count, 16u);
    EXPECT_EQ(records[19].device_type, 0u);
    EXPECT_EQ(sim().open_handles(), 0);
}

TEST_F(Query, ServerCountBeyondTheListIsClamped) {
    add_device(qv3fx_id);
    // The server reports 40 entries in its list though it holds one; both the query and the
    // connect still find the one device.
    sim().set_reported_server_count(40);
    uint32_t count = 0;
    mcd_core_con_info_st record{};
    EXPECT_ZEPT(rec().qry_devices(nullptr, 1, &count, &record), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(count, 1u);
    // The connect reads the same list.
    EXPECT_ZEPT(rec().connect_device(nullptr, nullptr), ZEPTL_RET_SUCCESS, "(null)");
}

TEST_F(Query, NullPointersAreRefusedOnlyWhenRecordsAreAsked) {
    add_device(qv3fx_id);
    uint32_t count = 0;
    mcd_core_con_info_st record{};
    // With a maximum of 1, a null count or a null record array is refused.
    EXPECT_ZEPT(rec().qry_devices(nullptr, 1, nullptr, &record),
                ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED, expected_text_null_pointer);
    EXPECT_ZEPT(rec().qry_devices(nullptr, 1, &count, nullptr), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                expected_text_null_pointer);
    // With a maximum of 0 no records are asked for, so null pointers pass, and a given count is
    // set to 0.
    EXPECT_ZEPT(rec().qry_devices(nullptr, 0, nullptr, nullptr), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_ZEPT(rec().qry_devices(nullptr, 0, &count, nullptr), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace zept_test
