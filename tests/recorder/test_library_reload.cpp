// The recorder loaded and unloaded like the Python binding does: each load starts afresh, a failed
// start is final for that load, and the unload closes the connection and releases the client
// library.
#include "recorder_library.h"

namespace zept_test {
namespace {

// Loads the recorder, runs `body` with it, unloads it and checks that it left the process.
template <typename F>
void with_recorder(F body) {
    Recorder r = load_recorder();
    ASSERT_NE(r.handle, nullptr) << dlerror();
    body(r);
    ASSERT_EQ(dlclose(r.handle), 0);
    // RTLD_NOLOAD loads nothing new and only returns a handle when the library is still resident,
    // so nullptr here means the dlclose dropped the last reference.
    EXPECT_EQ(dlopen(ZEPT_RECORDER_LIB, RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the recorder stays loaded";
}

TEST(RecorderReload, FailedStartsAreFinalAndUnloadClosesEverything) {
    ASSERT_NE(sim().handle, nullptr) << dlerror();
    struct Failure {
        uint32_t error;
        int null_table;
    } failures[] = {{5, 0}, {0, 1}};
    for (const Failure& f : failures) {
        SCOPED_TRACE(::testing::Message() << f.error << " " << f.null_table);
        // Reset before each case so the previous load's setting, log and handles do not carry into
        // this one.
        sim().reset();
        sim().set_load(f.error, f.null_table);
        with_recorder([](Recorder& r) {
            // The failed start returns 16. A second lib_init is refused as a repeat, even though
            // the first one failed. The later connect reports 0x300 with the same load text, so
            // nothing is retried within this load.
            EXPECT_EQ(r.lib_init(3), 16);
            EXPECT_STREQ(r.get_error(), "Could not load the OBX API library");
            EXPECT_EQ(r.lib_init(3), ZEPTL_RET_FUNCTION_USED_WRONGLY);
            EXPECT_STREQ(r.get_error(), "Call zeptrl_lib_init() only once");
            EXPECT_EQ(r.connect_device(nullptr, nullptr), 0x300);
            EXPECT_STREQ(r.get_error(), "Could not load the OBX API library");
            uint32_t value = 0;
            EXPECT_EQ(r.read(0, &value), ZEPTL_RET_FUNCTION_USED_WRONGLY);
            EXPECT_STREQ(r.get_error(), expected_text_no_device);
        });
    }

    // Three load/unload rounds. Each new load begins with no error text and no connection,
    // although the round before left a connection open in its body.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        sim().reset();
        const int server = sim().add_server("localhost:5000", "5000", "EOBX", 1);
        sim().add_core(sim().add_device(server, 3), qv3fx_id, 1, 1, 3, "probe", "1");
        with_recorder([](Recorder& r) {
            EXPECT_EQ(r.get_error(), nullptr);
            EXPECT_EQ(r.device_connected(nullptr), nullptr);
            ASSERT_EQ(r.lib_init(3), ZEPTL_RET_SUCCESS);
            ASSERT_EQ(r.connect_device(nullptr, nullptr), ZEPTL_RET_SUCCESS);
            EXPECT_EQ(sim().open_handles(), 1);
            EXPECT_EQ(sim().open_cores(), 1);
        });
        // Counted after with_recorder returns: the unload alone closed the handle and core that
        // the body opened.
        EXPECT_EQ(sim().open_handles(), 0);
        EXPECT_EQ(sim().open_cores(), 0);
    }
}

TEST(RecorderReload, UnloadDuringAContinuousRecordingStopsIt) {
    ASSERT_NE(sim().handle, nullptr) << dlerror();
    sim().reset();
    const int server = sim().add_server("localhost:5000", "5000", "EOBX", 1);
    sim().add_core(sim().add_device(server, 3), qv3fx_id, 1, 1, 3, "probe", "1");
    sim().trace_setup(3, 0xFA000000, 48, 0, 0);
    // Both modules, trace buffer, FIFO mode (mode byte 0).
    zeptl_zeptc_st config{};
    config.zept_device = 0x0A30ED83;
    config.device_type = qv3fx_id;
    config.crsv = ZEPTL_CRSV_HOT;
    const uint32_t regs[4][2] = {
        {0xFA00020C, 0x3FFF}, {0xFA04020C, 0x3FFF}, {0xFA0008F4, 0}, {0xFA0408F4, 0}};
    config.num_reg = 4;
    config.vsi = 4;
    // Register addresses go in the first num_reg slots of reg_data and their values in the next
    // num_reg slots, so pair i sits at i and 4 + i.
    for (int i = 0; i < 4; ++i) {
        config.reg_data[i] = regs[i][0];
        config.reg_data[4 + i] = regs[i][1];
    }
    with_recorder([&](Recorder& r) {
        ASSERT_EQ(r.lib_init(3), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(r.connect_device(nullptr, nullptr), ZEPTL_RET_SUCCESS);
        // The same record serves as both configuration and cleanup.
        ASSERT_EQ(r.set_zeptconfig(&config, &config), ZEPTL_RET_SUCCESS) << r.get_error();
        ASSERT_EQ(r.start_recording(nullptr), ZEPTL_RET_SUCCESS) << r.get_error();
        uint32_t state = 0;
        zeptrl_trace_state_st ts{};
        ASSERT_EQ(r.get_recstate(&state, &ts), ZEPTL_RET_SUCCESS);
        EXPECT_EQ(state, uint32_t{ZEPTRL_RECSTATE_CONTINUOUS});
        // The recording thread has its own handle.
        EXPECT_EQ(sim().open_handles(), 2);
    });
    // The unload came while the recording was still continuous, yet both handles are closed,
    // including the recording thread's own.
    EXPECT_EQ(sim().open_handles(), 0);
    EXPECT_EQ(sim().open_cores(), 0);
}

}  // namespace
}  // namespace zept_test
