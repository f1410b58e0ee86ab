// The library start in a fresh process: version handshake, the client registration and the start of
// the local access server.
#include "recorder_library.h"

namespace zept_test {
namespace {

TEST(LibraryStart, HandshakeRegistersTheClientAndStartsTheLocalServer) {
    ASSERT_NE(sim().handle, nullptr) << dlerror();
    ASSERT_NE(rec().handle, nullptr) << dlerror();
    sim().reset();
    const int local = sim().add_server("localhost:9000", "9000", "UOBX", 0);
    sim().set_start_polls(local, 3);

    const zeptl_version_st* v = rec().lib_version();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->major, 3);
    EXPECT_EQ(v->minor, 0);
    EXPECT_EQ(v->build, 0);

    // Before the start nothing reaches the access server.
    uint32_t count = 0;
    mcd_core_con_info_st record{};
    EXPECT_ZEPT(rec().connect_device(nullptr, &record), ZEPTL_RET_TOOL_HW_CONNECTION,
                "Could not load the OBX API library");
    EXPECT_ZEPT(rec().qry_devices(nullptr, 1, &count, &record), ZEPTL_RET_TOOL_HW_CONNECTION,
                "Could not load the OBX API library");
    uint32_t value = 0;
    EXPECT_ZEPT(rec().read(0, &value), ZEPTL_RET_FUNCTION_USED_WRONGLY, expected_text_no_device);
    EXPECT_EQ(sim().log_count(), 0);

    EXPECT_ZEPT(rec().lib_init(2), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
                "Requested lib version not supported by lib implementation");
    EXPECT_ZEPT(rec().lib_init(0x103), ZEPTL_RET_SUCCESS, "(null)");
    EXPECT_ZEPT(rec().lib_init(3), ZEPTL_RET_FUNCTION_USED_WRONGLY,
                "Call zeptrl_lib_init() only once");

    ObxIdentity id{};
    ASSERT_EQ(sim().client_identity(&id), 1);
    EXPECT_STREQ(id.name, "ZEPT Recorder");
    EXPECT_STREQ(id.maker, "Halvecor");
    EXPECT_EQ(id.version[0], 3);
    EXPECT_EQ(id.version[1], 0);
    EXPECT_EQ(id.version[2], 4);
    EXPECT_EQ(id.version[3], 2);
    // The build date in the form of __DATE__: "Mmm dd yyyy" and its terminating zero.
    EXPECT_EQ(std::strlen(id.date), 11u);
    EXPECT_NE(std::string("JanFebMarAprMayJunJulAugSepOctNovDec").find(std::string(id.date, 3)),
              std::string::npos);
    EXPECT_EQ(id.date[3], ' ');
    EXPECT_EQ(id.date[6], ' ');
    for (uint8_t b : id.zero) EXPECT_EQ(b, 0);

    // The local server was started and came up on the third poll.
    EXPECT_STREQ(sim().calls(OBXSIM_START_SERVER).front().text, "localhost:9000");
    const auto sleeps = sim().calls(OBXSIM_SLEEP);
    ASSERT_EQ(sleeps.size(), 3u);
    for (const auto& s : sleeps) EXPECT_EQ(s.arg, 100u);
}

}  // namespace
}  // namespace zept_test
