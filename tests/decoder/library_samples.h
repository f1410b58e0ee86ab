// Configurations and sample trace of the library tests, made in the test program with its own
// copy of the configuration model and the test encoder: a configuration record for
// zeptdl_set_zeptconfig, the encoded stream of a script, and .zept sample files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config_model/catalogue/device_catalogue.h"
#include "config_model/config_factory.h"
#include "config_model/config_object/config_regs.h"
#include "tools/trace_encoder/qbrx_encoder.h"
#include "tools/trace_encoder/trace_encoder.h"
#include "tools/trace_encoder/zept_sample.h"
#include "tests/devices.h"

namespace zept_dl_test {

using namespace zept_devices;

// What a test configuration sets up.
struct SampleSetup {
    uint32_t zept_device = zept::zept_device_k1g_full;
    uint32_t device_type = qv1fx_id;
    uint32_t recbuf_mode = ZCTRL_RECBUF_STOP_FULL;
    uint32_t size_kb = 16;
    bool spb = true;  // data trace of the SPB besides program trace of CPU 0
    zctrl_time_et time_mode = ZCTRL_TIME_TICKS;
    // Action of the trace module's reset trigger (left as the device's default when disabled).
    zctrl_tgact_et reset_trigger = ZCTRL_TGACT_DISABLED;
};

// The setups of the other trace modules (the default is generation 1): generation 2's full module,
// its mini module and generation 3; the last two have no SPB point.
inline SampleSetup k2g_setup() {
    SampleSetup setup;
    setup.zept_device = zept::zept_device_k2g_full;
    setup.device_type = qv2fx_id;
    return setup;
}

inline SampleSetup mini_setup() {
    SampleSetup setup;
    setup.zept_device = zept::zept_device_k2g_mini;
    setup.device_type = qv2ex_id;
    setup.spb = false;
    return setup;
}

inline SampleSetup k3g_setup() {
    SampleSetup setup;
    setup.zept_device = zept::zept_device_k3g;
    setup.device_type = qv3fx_id;
    setup.spb = false;
    return setup;
}

// Makes a configuration object of the setup in the test program: program trace of CPU 0 (and data
// trace of the SPB where the device has that point), the time mode, the recording buffer. Returns
// it.
inline std::unique_ptr<zept::CZeptConfigRegs> make_config(const SampleSetup& setup) {
    zeptl_zeptc_st empty;
    std::memset(&empty, 0, sizeof empty);
    empty.zept_device = setup.zept_device;
    empty.device_type = setup.device_type;
    empty.vsi = 1500;
    std::unique_ptr<zept::CZeptConfigRegs> made = zept::apply_zeptc(empty);
    EXPECT_NE(made, nullptr);
    zept::CZeptConfigRegs& regs = *made;
    EXPECT_TRUE(regs.setup_opoint(192));
    if (setup.spb) regs.setup_opoint(176);
    regs.set_mcx_time(setup.time_mode);
    if (setup.reset_trigger != ZCTRL_TGACT_DISABLED) regs.set_reset_trigger(setup.reset_trigger);
    zctrl_recbuf_ctrl_st recbuf{};
    regs.get_recbuf(&recbuf);
    recbuf.size_kb = setup.size_kb;
    recbuf.zctrl_recbuf = setup.recbuf_mode;
    regs.set_recbuf(&recbuf);
    return made;
}

// The configuration record of the setup, for zeptdl_set_zeptconfig.
inline zeptl_zeptc_st config_record(const SampleSetup& setup) {
    const std::unique_ptr<zept::CZeptConfigRegs> made_regs = make_config(setup);
    zept::CZeptConfigRegs& regs = *made_regs;
    const zeptl_zeptc_st* record = nullptr;
    regs.get_zeptconfig(ZEPTL_CRSV_NO_FRILLS, &record, nullptr);
    zeptl_zeptc_st copy;
    std::memset(&copy, 0, sizeof copy);
    if (record != nullptr) copy = *record;
    return copy;
}

// The TDR stream of a script for the setup's device.
inline std::vector<uint8_t> encode(const SampleSetup& setup, const std::string& script) {
    const std::unique_ptr<zept::CZeptConfigRegs> made_regs = make_config(setup);
    zept::CZeptConfigRegs& regs = *made_regs;
    zept::test::TdrEncoder encoder(setup.device_type, regs.is_mini() ? 1 : 0);
    std::string error;
    EXPECT_TRUE(encoder.add_script(script, &error)) << error;
    return encoder.bytes();
}

// The stream padded with zero bytes to a whole number of KB (at least `kb`).
inline std::vector<uint8_t> padded_kb(std::vector<uint8_t> bytes, size_t kb = 0) {
    size_t size = (bytes.size() + 1023) / 1024 * 1024;
    if (size < kb * 1024) size = kb * 1024;
    bytes.resize(size, 0);
    return bytes;
}

// The data format a caller hands the setup's trace in: QBRX blocks on generation 3, else TDR.
inline zctrl_trace_data_format_et data_format(const SampleSetup& setup) {
    return setup.zept_device == zept::zept_device_k3g ? ZCTRL_TDF_QBRX : ZCTRL_TDF_TDR;
}

// A script's stream in `kb` KB of the setup's data format (idle bytes after it): TDR bytes, or
// one QBRX block per KB whose 31 frames carry the stream's next 992 bytes.
inline std::vector<uint8_t> data_of(const SampleSetup& setup, const std::string& script,
                                    size_t kb) {
    std::vector<uint8_t> stream = encode(setup, script);
    if (data_format(setup) == ZCTRL_TDF_TDR) return padded_kb(stream, kb);
    const size_t block_bytes = zept::qbrx_frames_per_block * zept::qbrx_frame_size;
    EXPECT_LE(stream.size(), kb * block_bytes);
    stream.resize(kb * block_bytes, 0);
    zept::test::QbrxBuilder qb;
    qb.add_stream_frames(0, stream.data(), stream.size(), zept::qbrx_state_start);
    return qb.blocks();
}

// The main job's trace on the QV1FxED: a time stamp, program flow over a loop with its code and
// symbols, two SPB writes, a FIFO overrun and the end of trace (clock 100 MHz).
inline zept::test::ZeptSample main_job_sample() {
    using zept::test::ZeptSample;
    ZeptSample s;
    s.symbols_section = true;
    s.code_symbols = {{0x80000100, 0x40, "main_loop"}, {0x80000140, 0x20, "helper"}};
    s.data_symbols = {{0xF0000010, 4, "counter"}};
    s.code_section = true;
    // Code lines stand under their image address: the cached segment 8 is kept as segment 0xA.
    s.code = {{0xA0000100, 0x0000, 2},
              {0xA0000102, 0x0000000B, 4},
              {0xA0000106, 0x0000, 2},
              {0xA0000108, 0x205C, 2}};
    s.script =
        "TSU_MCX.TSR b=1000\ntime 20\nPTU_TCX.IPA b=0x80000100\ntime 30\nPTU_TCX.IPI b=6\n"
        "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12 size=1\ntime 50\nPTU_TCX.IPI b=4\n"
        "DTU_SPB.DTW a=0x3FF b=0xF0000014 d=0x3456 size=2\nfifo 20 count=9\neot\n";
    return s;
}

// Writes a .zept sample file of the setup's configuration.
inline void write_sample(const std::string& path, const SampleSetup& setup,
                         const zept::test::ZeptSample& sample) {
    const std::unique_ptr<zept::CZeptConfigRegs> made_regs = make_config(setup);
    zept::CZeptConfigRegs& regs = *made_regs;
    std::string error;
    ASSERT_TRUE(zept::test::write_zept_sample_file(path, regs, sample, &error)) << error;
}

}  // namespace zept_dl_test
