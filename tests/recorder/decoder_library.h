// zept_decoder loaded by path beside the recorder, to decode what a recording kept: the trace
// bytes of a buffer, a ring or a trace file. With the test encoder's device trace of generations 1
// and 2 (TDR) and 3 (QBRX blocks).
#pragma once

#include <initializer_list>

#include "recording_helpers.h"
#include "tools/trace_encoder/qbrx_encoder.h"
#include "tools/trace_encoder/trace_encoder.h"
#include "zept_decoder.h"

namespace zept_test {

// zept_decoder's entry points used here, loaded by path.
struct Decoder {
    void* handle = dlopen(ZEPT_DECODER_LIB, RTLD_NOW | RTLD_LOCAL);
    decltype(&zeptdl_lib_init) lib_init = fn<decltype(&zeptdl_lib_init)>("zeptdl_lib_init");
    decltype(&zeptdl_get_error) get_error = fn<decltype(&zeptdl_get_error)>("zeptdl_get_error");
    decltype(&zeptdl_set_zeptconfig) set_zeptconfig =
        fn<decltype(&zeptdl_set_zeptconfig)>("zeptdl_set_zeptconfig");
    decltype(&zeptdl_zept_file_load) zept_file_load =
        fn<decltype(&zeptdl_zept_file_load)>("zeptdl_zept_file_load");
    decltype(&zeptdl_decode) decode = fn<decltype(&zeptdl_decode)>("zeptdl_decode");
    decltype(&zeptdl_get_num_msg) get_num_msg =
        fn<decltype(&zeptdl_get_num_msg)>("zeptdl_get_num_msg");
    decltype(&zeptdl_get_msg) get_msg = fn<decltype(&zeptdl_get_msg)>("zeptdl_get_msg");

    template <typename F>
    F fn(const char* name) {
        return handle != nullptr ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
    }

    std::string error() const {
        const char* text = get_error();
        return text != nullptr ? text : "(null)";
    }

    std::vector<zeptdl_msg_st> messages() const {
        std::vector<zeptdl_msg_st> out(static_cast<size_t>(std::max(get_num_msg(), 0)));
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(get_msg(static_cast<int>(i), &out[i]), static_cast<int>(i));
        return out;
    }
};

inline Decoder& decoder() {
    static Decoder d = [] {
        Decoder l;
        if (l.lib_init != nullptr) {
            EXPECT_EQ(l.lib_init(3), ZEPTL_RET_SUCCESS);
        }
        return l;
    }();
    return d;
}

inline std::vector<uint8_t> bytes_of(const zeptdl_msg_st& m) {
    std::vector<uint8_t> v(sizeof m);
    std::memcpy(v.data(), &m, sizeof m);
    return v;
}

// The device's trace as the trace memory holds it: TDR bytes padded to `kb` KB on generations 1 and
// 2, QBRX blocks of stream `number` on generation 3.
inline std::vector<uint8_t> device_trace(const std::vector<uint8_t>& stream, bool qbrx, size_t kb,
                                         uint32_t number = 0) {
    if (qbrx) {
        zept::test::QbrxBuilder qb;
        qb.add_stream_frames(number, stream.data(), stream.size(), zept::qbrx_state_start);
        return qb.blocks(0x40);
    }
    std::vector<uint8_t> out = stream;
    out.resize(kb * 1024, 0);
    return out;
}

// The program-trace messages (name prefix) that the configuration routes to CPU 0: the one whose
// full address decodes as a message of CPU 0.
inline std::string cpu0_messages(uint32_t device, const zeptl_zeptc_st& config, bool qbrx,
                                 uint32_t stream) {
    for (const char* prefix : {"PTU_TCX", "PTU_TCY", "PTU_TCZ"}) {
        zept::test::TdrEncoder encoder(device);
        if (!encoder.add_script(std::string(prefix) + ".IPA b=0x80000100\neot\n")) continue;
        const auto trace = device_trace(encoder.bytes(), qbrx, 1, stream);
        if (decoder().set_zeptconfig(&config, 0.0f) != ZEPTL_RET_SUCCESS) return "";
        decoder().decode(trace.data(), static_cast<unsigned>(trace.size() / 1024),
                         qbrx ? ZCTRL_TDF_QBRX : ZCTRL_TDF_TDR, ZEPTDL_DM_SINGLE);
        const auto m = decoder().messages();
        if (!m.empty() && m[0].msg_type == ZCTRL_MT_PTU && m[0].opoint == ZCTRL_OPOINT_CPU0)
            return prefix;
    }
    return "";
}

}  // namespace zept_test
