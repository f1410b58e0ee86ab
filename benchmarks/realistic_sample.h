// The realistic trace-file sample shared by the load, text and query benchmarks: program trace of
// CPU 0 and data trace of the SPB with tick time stamps, 4000 functions and 1000 objects, and code
// (NOPs and ADDs) over the traced range. Each benchmark adds its own trace data.
#pragma once

#include <cstdint>
#include <string>

#include "config_model/config_factory.h"
#include "config_model/config_object/config_regs.h"
#include "tools/trace_encoder/zept_sample.h"

namespace zept::bench {

// Makes a configuration object of the device and sets it up; returns it.
inline std::unique_ptr<zept::CZeptConfigRegs> configure_program_and_spb_trace(
    uint32_t zept_device, uint32_t device_type) {
    zeptl_zeptc_st empty{};
    empty.zept_device = zept_device;
    empty.device_type = device_type;
    empty.vsi = 1500;
    std::unique_ptr<zept::CZeptConfigRegs> regs = zept::apply_zeptc(empty);
    regs->setup_opoint(192);
    regs->setup_opoint(176);
    regs->set_mcx_time(ZCTRL_TIME_TICKS);
    return regs;
}

// A sample with its symbols and code sections filled for code at code_start (code_bytes long).
inline zept::test::ZeptSample sample_with_symbols_and_code(uint32_t code_start,
                                                           uint32_t code_bytes) {
    zept::test::ZeptSample s;
    s.symbols_section = true;
    for (uint32_t i = 0; i < 4000; ++i)
        s.code_symbols.push_back({code_start + i * 0x100, 0x100, "function_" + std::to_string(i)});
    for (uint32_t i = 0; i < 1000; ++i)
        s.data_symbols.push_back({0x70000000 + i * 0x10, 0x10, "object_" + std::to_string(i)});
    // Image addresses: segment 8 is kept as 0xA.
    s.code_section = true;
    for (uint32_t a = 0; a + 6 <= code_bytes; a += 6) {
        s.code.push_back({code_start + 0x20000000 + a, 0x0000, 2});
        s.code.push_back({code_start + 0x20000000 + a + 2, 0x0000000B, 4});
    }
    return s;
}

}  // namespace zept::bench
