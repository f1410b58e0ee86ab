// The decoder's configuration exports with records and .zeptc files of zept_configurator: both
// libraries loaded in one process, each keeping its own configuration.
#include <cstdio>
#include <functional>

#include "decoder_library.h"
#include "library_samples.h"
#include "tests/catalogue_ids.h"
#include "configurator_calls.h"
#include "text_fields.h"

namespace zept_dl_test {
namespace {

// Program trace of CPU 0 and data trace of the SPB on the QV1FxED.
const char* const decode_script =
    "time 5\nPTU_TCX.IPA b=0x80000100\nDTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12 size=1\neot\n";

// Configures the QV1FxED in zept_configurator with program trace of CPU 0 and the given mode.
void configure_in_configurator(uint32_t recbuf_mode) {
    ConfiguratorLib& c = configurator();
    ASSERT_NE(c.handle, nullptr) << dlerror();
    ASSERT_EQ(c.init(qv1fx_id), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(c.setup_opoint(ZCTRL_OPOINT_CPU0), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(c.setup_opoint(ZCTRL_OPOINT_SPB), ZEPTL_RET_SUCCESS);
    zctrl_recbuf_ctrl_st recbuf{};
    ASSERT_EQ(c.get_recbuf(&recbuf), ZEPTL_RET_SUCCESS);
    recbuf.zctrl_recbuf = recbuf_mode;
    ASSERT_EQ(c.set_recbuf(&recbuf), ZEPTL_RET_SUCCESS);
}

std::vector<uint8_t> stream_kb() { return padded_kb(encode(SampleSetup{}, decode_script)); }

// The script's messages; the end of trace of a recording in the gap mode reads as a trace gap.
void expect_script_messages(uint8_t last_type = ZCTRL_MT_ENDOFTRACE) {
    const auto m = messages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].opoint, 192);
    EXPECT_EQ(m[0].msg_type, ZCTRL_MT_PTU);
    EXPECT_EQ(m[1].opoint, 176);
    EXPECT_EQ(m[1].mt_data.addr, 0xF0000010u);
    EXPECT_EQ(m[2].msg_type, last_type);
}

TEST(BothLibraries, RecordFromTheConfiguratorThenDecode) {
    configure_in_configurator(ZCTRL_RECBUF_FIFO_IFTG);
    const zeptl_zeptc_st* record = nullptr;
    ASSERT_EQ(configurator().get_zeptconfig(ZEPTL_CRSV_HOT, &record, nullptr), ZEPTL_RET_SUCCESS);
    ASSERT_NE(record, nullptr);
    EXPECT_ZEPT_OK(lib().set_zeptconfig(record, 100e6f));

    // The configurator moves on to another device; the decoder keeps the configuration it was given
    // (its FIFO recording mode allows continuous decoding).
    ASSERT_EQ(configurator().init(qv2fx_id), ZEPTL_RET_SUCCESS);
    const auto bytes = stream_kb();
    lib().clear();
    EXPECT_ZEPT_OK(lib().decode(bytes.data(), static_cast<unsigned>(bytes.size() / 1024),
                                ZCTRL_TDF_TDR, ZEPTDL_DM_CONT));
    expect_script_messages(ZCTRL_MT_IFTG);
    // And the decoder's loads leave the configurator's device alone.
    const zeptl_zeptc_st* after = nullptr;
    ASSERT_EQ(configurator().get_zeptconfig(ZEPTL_CRSV_HOT, &after, nullptr), ZEPTL_RET_SUCCESS);
    EXPECT_EQ(after->device_type, qv2fx_id);
}

TEST(BothLibraries, ZeptcFileSavedByTheConfigurator) {
    configure_in_configurator(ZCTRL_RECBUF_STOP_FULL);
    const std::string path = scratch_file("saved.zeptc");
    ASSERT_EQ(configurator().save_zeptc_file(ZEPTL_CRSV_HOT, path.c_str()), ZEPTL_RET_SUCCESS);
    EXPECT_ZEPT_OK(lib().set_zeptconfig_with_file(path.c_str()));
    const auto bytes = stream_kb();
    EXPECT_ZEPT_OK(lib().decode(bytes.data(), static_cast<unsigned>(bytes.size() / 1024),
                                ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE));
    expect_script_messages();
    // The file's recording mode is no FIFO mode: continuous decoding is refused.
    EXPECT_EQ(lib().decode(bytes.data(), 1, ZCTRL_TDF_TDR, ZEPTDL_DM_CONT),
              ZEPTL_RET_TRACE_DECODING_ERRORS);
}

// Bus block 1 of the QV1FxED set up for SRI.CPU0 in the configurator: a data message of that block
// decodes with the point (208) and its sideband on every road of the configuration, the record,
// the saved .zeptc file and a .zept file of the same register lines.
TEST(BothLibraries, SriCpu0OnBusBlock1DecodesAlikeOnEveryRoad) {
    ConfiguratorLib& c = configurator();
    ASSERT_NE(c.handle, nullptr) << dlerror();
    ASSERT_EQ(c.init(qv1fx_id), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(c.setup_opoint(ZCTRL_OPOINT_SRICPU0), ZEPTL_RET_SUCCESS);
    const zeptl_zeptc_st* record = nullptr;
    ASSERT_EQ(c.get_zeptconfig(ZEPTL_CRSV_HOT, &record, nullptr), ZEPTL_RET_SUCCESS);
    const zeptl_zeptc_st copy = *record;
    const std::string zeptc = scratch_file("sri_cpu0.zeptc");
    ASSERT_EQ(c.save_zeptc_file(ZEPTL_CRSV_HOT, zeptc.c_str()), ZEPTL_RET_SUCCESS);
    const std::vector<uint8_t> bytes =
        padded_kb(encode(SampleSetup{}, "time 5\nDTU1_SRI2.DTA a=0x3 b=0x70000010\ntime 5\neot\n"));
    // The trace file: the header, the register lines of the record, the trace bytes.
    std::string zept = "ZeptDevice=QV1XX_ED\nZeptDeviceUsed=0x001E9083  (QV1FxED)\n\n";
    zept += "START_OF_ZEPT_CONFIG\n";
    for (uint32_t i = 0; i < copy.num_reg; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%8.8X %8.8X\n", copy.reg_data[i],
                      copy.reg_data[copy.vsi + i]);
        zept += line;
    }
    zept += "\nSTART_OF_TDR\n";
    std::vector<uint8_t> file(zept.begin(), zept.end());
    file.insert(file.end(), bytes.begin(), bytes.end());
    const std::string zept_path = scratch_file("sri_cpu0.zept");
    write_bytes(zept_path, file);

    struct Road {
        const char* name;
        std::function<zeptl_return_et()> load;
    };
    const Road roads[] = {
        {"record", [&] { return lib().set_zeptconfig(&copy, 100e6f); }},
        {".zeptc file", [&] { return lib().set_zeptconfig_with_file(zeptc.c_str()); }},
        {".zept file", [&] { return lib().zept_file_load(zept_path.c_str()); }},
    };
    std::vector<zeptdl_msg_st> first;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        ASSERT_EQ(road.load(), ZEPTL_RET_SUCCESS) << error_text();
        if (std::string(road.name) != ".zept file") {
            ASSERT_EQ(lib().decode(bytes.data(), static_cast<unsigned>(bytes.size() / 1024),
                                   ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE),
                      ZEPTL_RET_SUCCESS)
                << error_text();
        }
        const std::vector<zeptdl_msg_st> m = messages();
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(m[0].opoint, ZCTRL_OPOINT_SRICPU0);
        EXPECT_EQ(m[0].msg_type, ZCTRL_MT_DATA);
        if (first.empty()) {
            first = m;
        } else {
            ASSERT_EQ(m.size(), first.size());
            for (size_t i = 0; i < m.size(); ++i) {
                zeptdl_msg_st a = m[i], b = first[i];
                EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i;
            }
        }
    }
}

// A FIFO that suspends the device when full (zeptcl_set_recbuf mode 3), set up in the configurator
// and saved as its HOT file, on every device whose configuration takes it: the decoder given that
// file reads the buffer as the configurator's getter does, so the module's watch 5 in a continuous
// decoding is the suspension (ifsd, "IFSD" as operation and state, the suspension's comment).
TEST(BothLibraries, SuspendingFifoFromAHotFileShowsTheSuspension) {
    ConfiguratorLib& c = configurator();
    ASSERT_NE(c.handle, nullptr) << dlerror();
    const std::string script = "TSU_MCX.TSR b=1000\ntime 20\nWTU_MCX.WPS b=5\ntime 10\n";
    int checked[4] = {};
    for (const uint32_t id : zept_test::catalogue_key_ids(false)) {
        if (c.init(id) != ZEPTL_RET_SUCCESS) continue;
        c.setup_opoint(ZCTRL_OPOINT_CPU0);
        zctrl_recbuf_ctrl_st recbuf{};
        ASSERT_EQ(c.get_recbuf(&recbuf), ZEPTL_RET_SUCCESS);
        recbuf.zctrl_recbuf = ZCTRL_RECBUF_FIFO_IFSD;
        if (c.set_recbuf(&recbuf) != ZEPTL_RET_SUCCESS) continue;  // a device without a FIFO
        SCOPED_TRACE(testing::Message() << std::hex << "device 0x" << id);
        ASSERT_EQ(c.get_recbuf(&recbuf), ZEPTL_RET_SUCCESS);
        ASSERT_EQ(recbuf.zctrl_recbuf, static_cast<uint32_t>(ZCTRL_RECBUF_FIFO_IFSD));
        const std::string path = scratch_file("suspending_fifo.zeptc");
        ASSERT_EQ(c.save_zeptc_file(ZEPTL_CRSV_HOT, path.c_str()), ZEPTL_RET_SUCCESS);
        ASSERT_ZEPT_OK(lib().set_zeptconfig_with_file(path.c_str()));

        const int generation = zept::device_generation(id);
        zept::test::TdrEncoder encoder(id, 0);
        std::string error;
        ASSERT_TRUE(encoder.add_script(script, &error)) << error;
        std::vector<uint8_t> data = padded_kb(encoder.bytes());
        zctrl_trace_data_format_et format = ZCTRL_TDF_TDR;
        if (generation == 3) {
            // One block; the trace of a device with the second module only is its stream.
            const uint8_t stream = zept::find_device_descriptor(id)->num_cpu_blocks == 2 ? 1 : 0;
            zept::test::QbrxBuilder qb;
            qb.add_stream_frames(stream, data.data(),
                                 zept::qbrx_frames_per_block * zept::qbrx_frame_size,
                                 zept::qbrx_state_start);
            data = qb.blocks();
            format = ZCTRL_TDF_QBRX;
        }
        lib().clear();
        ASSERT_ZEPT_OK(lib().decode(data.data(), static_cast<unsigned>(data.size() / 1024), format,
                                    ZEPTDL_DM_CONT));
        int watches = 0;
        for (zeptdl_msg_st m : messages()) {
            if (m.msg_type != ZCTRL_MT_WATCH) continue;
            ++watches;
            EXPECT_EQ(m.mt_watch.ifsd, 1u);
            zeptdl_msg_str_st texts{};
            lib().get_msg_str(&m, ZEPTDL_MSO_BSCA, 0, &texts);
            EXPECT_EQ(zept::test::text_field(texts, "operation"), "IFSD");
            EXPECT_EQ(zept::test::text_field(texts, "trace_state"), "IFSD");
            EXPECT_EQ(zept::test::text_field(texts, "comment"),
                      "Device suspended due to fill level of on-chip trace buffer");
        }
        EXPECT_EQ(watches, 1);
        if (generation >= 1 && generation <= 3) ++checked[generation];
    }
    // Every generation has devices with a FIFO.
    EXPECT_GT(checked[1], 0);
    EXPECT_GT(checked[2], 0);
    EXPECT_GT(checked[3], 0);
}

struct FileRefusal {
    const char* name;
    const char* text_of_file;  // null: no file
    zeptl_return_et code;
    const char* error;
};

TEST(ZeptcFile, Refusals) {
    const FileRefusal refusals[] = {
        {"missing file", nullptr, ZEPTL_RET_ERROR_ZEPTC_FILE, "Could not open .zeptc file"},
        {"no device", "ZeptToolUsed=\"x\"\n\nF0000000 00000001 ZEPT_X\n",
         ZEPTL_RET_ERROR_ZEPTC_FILE, "ZeptDeviceUsed is not defined in ZEPT config file"},
        {"device without trace module", "ZeptDeviceUsed=0x00201083\n\nF0000000 00000001 ZEPT_X\n",
         ZEPTL_RET_ERROR_ZEPTC_FILE, "ZeptDeviceUsed is not defined in ZEPT config file"},
        {"no registers", "ZeptDeviceUsed=0x001E9083\n\n", ZEPTL_RET_ERROR_ZEPTC_FILE,
         "No registers found in ZEPT config file"},
        {"A-step", "ZeptDeviceUsed=0x10205083\n\nF0000000 00000001 ZEPT_X\n",
         ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED,
         "QV2Fx A-step not supported anymore by this library version"},
    };
    for (const FileRefusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const std::string path = scratch_file(std::string(r.name) + ".zeptc");
        if (r.text_of_file != nullptr)
            write_bytes(path, std::vector<uint8_t>(r.text_of_file,
                                                   r.text_of_file + std::strlen(r.text_of_file)));
        EXPECT_ZEPT_FAIL(lib().set_zeptconfig_with_file(path.c_str()), r.code, r.error);
    }
}

}  // namespace
}  // namespace zept_dl_test
