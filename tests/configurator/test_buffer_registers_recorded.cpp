// A record exported after buffer registers were written directly, recorded by zept_recorder_obx
// into a .zept file against the simulated access server: zept_decoder loads that file as it loads
// the recording of the record that zeptcl_set_recbuf's bounds give, from the same device trace (a
// program trace made by the test encoder).
// Everything goes through the three C interfaces.
#include "tests/recorder/recorder_library.h"
#include "tests/temp_file.h"
#include "tools/trace_encoder/qbrx_encoder.h"
#include "tools/trace_encoder/trace_encoder.h"
#include "zept_configurator.h"
#include "zept_decoder.h"

namespace zept_test {
namespace {

template <typename F>
F function(void* handle, const char* name) {
    return handle != nullptr ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
}

// zept_configurator's and zept_decoder's entry points used here, loaded by path.
struct Libraries {
    void* configurator = dlopen(ZEPT_CONFIGURATOR_LIB, RTLD_NOW | RTLD_LOCAL);
    void* decoder = dlopen(ZEPT_DECODER_LIB, RTLD_NOW | RTLD_LOCAL);
    decltype(&zeptcl_init) init = function<decltype(&zeptcl_init)>(configurator, "zeptcl_init");
    decltype(&zeptcl_set_recbuf) set_recbuf =
        function<decltype(&zeptcl_set_recbuf)>(configurator, "zeptcl_set_recbuf");
    decltype(&zeptcl_set_reg) set_reg =
        function<decltype(&zeptcl_set_reg)>(configurator, "zeptcl_set_reg");
    decltype(&zeptcl_get_zeptconfig) get_zeptconfig =
        function<decltype(&zeptcl_get_zeptconfig)>(configurator, "zeptcl_get_zeptconfig");
    decltype(&zeptdl_lib_init) decoder_init =
        function<decltype(&zeptdl_lib_init)>(decoder, "zeptdl_lib_init");
    decltype(&zeptdl_zept_file_load) zept_file_load =
        function<decltype(&zeptdl_zept_file_load)>(decoder, "zeptdl_zept_file_load");
    decltype(&zeptdl_get_num_msg) get_num_msg =
        function<decltype(&zeptdl_get_num_msg)>(decoder, "zeptdl_get_num_msg");
    decltype(&zeptdl_get_error) decoder_error =
        function<decltype(&zeptdl_get_error)>(decoder, "zeptdl_get_error");
};

Libraries& libs() {
    static Libraries l;
    return l;
}

constexpr uint32_t k3g_base = 0xFA000000;
// Both trace buffers whole, stopping when full.
constexpr zctrl_recbuf_ctrl_st whole = {0, 0, 0, ZCTRL_RECBUF_STOP_FULL, 0, 4};

struct Written {
    const char* label;
    uint32_t address;  // the register written directly after a whole trace buffer
    uint32_t value;
    zctrl_recbuf_ctrl_st setters;  // the buffer that set_recbuf writes for what the registers hold
};

void PrintTo(const Written& w, std::ostream* os) { *os << w.label; }

class RecordedAfterWrites : public RecorderTest, public ::testing::WithParamInterface<Written> {
protected:
    static void SetUpTestSuite() {
        RecorderTest::SetUpTestSuite();
        ASSERT_NE(libs().configurator, nullptr) << dlerror();
        ASSERT_NE(libs().decoder, nullptr) << dlerror();
        ASSERT_EQ(libs().decoder_init(3), ZEPTL_RET_SUCCESS);
    }

    // The configuration and clean-up records of a QV3Fx with the buffer, and the write when
    // `address` is not 0.
    void export_records(const zctrl_recbuf_ctrl_st& buffer, uint32_t address, uint32_t value) {
        ASSERT_EQ(libs().init(qv3fx_id), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(libs().set_recbuf(&buffer), ZEPTL_RET_SUCCESS);
        if (address != 0) {
            ASSERT_EQ(libs().set_reg(address, value), ZEPTL_RET_SUCCESS);
        }
        const zeptl_zeptc_st* config = nullptr;
        const zeptl_zeptc_st* cleanup = nullptr;
        ASSERT_EQ(libs().get_zeptconfig(ZEPTL_CRSV_HOT, &config, &cleanup), ZEPTL_RET_SUCCESS);
        config_ = *config;
        cleanup_ = *cleanup;
    }

    // Records the device's trace with the records into a .zept file and loads it: the decoder's
    // result code and its number of messages.
    std::pair<zeptl_return_et, int> record_and_load(const std::string& file) {
        reset_world();
        connect(qv3fx_id);
        sim().set_module_status(k3g_base + 0x210, 1);
        sim().set_module_status(k3g_base + 0x40210, 1);
        sim().trace_setup(3, k3g_base, 48, 0, 0);
        sim().set_keep_trailers(1);
        EXPECT_EQ(rec().set_zeptconfig(&config_, &cleanup_), ZEPTL_RET_SUCCESS) << error_text();
        EXPECT_EQ(rec().open_trace_file(file.c_str()), ZEPTL_RET_SUCCESS) << error_text();
        EXPECT_EQ(rec().start_recording(nullptr), ZEPTL_RET_SUCCESS) << error_text();
        const std::vector<uint8_t> trace = device_trace();
        sim().produce(trace.data(), static_cast<uint32_t>(trace.size()));
        zeptrl_trace_state_st state{};
        EXPECT_EQ(rec().stop_recording(&state), ZEPTL_RET_SUCCESS) << error_text();
        const zeptl_return_et loaded = libs().zept_file_load(file.c_str());
        return {loaded, libs().get_num_msg()};
    }

    // QBRX blocks of a short program trace and its end, as the trace buffer holds them.
    static std::vector<uint8_t> device_trace() {
        std::string script = "time 7\nPTU_TCX.IPA b=0x80000100\n";
        for (int i = 0; i < 1000; ++i)
            script += "PTU_TCX.IPI b=" + std::to_string(2 + i % 5) + "\n";
        script += "PTU_TCX.IPA b=0x80001000\neot\n";
        zept::test::TdrEncoder encoder(qv3fx_id);
        std::string error;
        EXPECT_TRUE(encoder.add_script(script, &error)) << error;
        zept::test::QbrxBuilder blocks;
        blocks.add_stream_frames(0, encoder.bytes().data(), encoder.bytes().size(),
                                 zept::qbrx_state_start);
        return blocks.blocks(0x40);
    }

    zeptl_zeptc_st config_{};
    zeptl_zeptc_st cleanup_{};
};

TEST_P(RecordedAfterWrites, TheTraceFileLoadsAsTheSettersBuffersRecording) {
    const Written& w = GetParam();
    export_records(w.setters, 0, 0);
    const auto expected = record_and_load(zept::test::scratch_file("setters.zept"));
    ASSERT_EQ(expected.first, ZEPTL_RET_SUCCESS);
    ASSERT_GT(expected.second, 1000);

    export_records(whole, w.address, w.value);
    const auto got = record_and_load(zept::test::scratch_file("written.zept"));
    EXPECT_EQ(got.first, expected.first);
    EXPECT_EQ(got.second, expected.second);
}

// clang-format off
const Written writes[] = {
    {"TBUF1 top 0x3FFD", 0xFA04020C, 0x3FFD, whole},
    {"TBUF0 top 0x2002", 0xFA00020C, 0x2002, {0, 8, 0, ZCTRL_RECBUF_STOP_FULL, 0, 4}},
    {"TBUF0 bottom 0x18E6", 0xFA000204, 0x18E6, whole},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Writes, RecordedAfterWrites, ::testing::ValuesIn(writes));

}  // namespace
}  // namespace zept_test
