// The five kinds of trace module as the library tests drive them (generation 1's full and mini
// modules, generation 2's full and mini modules, generation 3), each with the program-trace unit
// of its CPU 0, and a small trace file of each: program flow with code and symbols.
#pragma once

#include <string>

#include "library_samples.h"

namespace zept_dl_test {

// A kind of trace module: its setup, the program-trace unit of CPU 0 and the data form a caller
// hands its trace in.
struct Kind {
    const char* name;
    SampleSetup setup;
    const char* unit;
};

inline SampleSetup k1g_mini() {
    SampleSetup s;
    s.zept_device = zept::zept_device_k1g_mini;
    s.spb = false;
    return s;
}

inline const Kind kinds[] = {
    {"k1g", SampleSetup{}, "PTU_TCX"}, {"k1g_mini", k1g_mini(), "PTU_TCX"},
    {"k2g", k2g_setup(), "PTU_TCZ"},   {"k2g_mini", mini_setup(), "PTU_TCX"},
    {"k3g", k3g_setup(), "PTU_TCX"},
};

// A small trace of program flow with code and symbols (the main job's sample on the kind's unit)
// and, where the SPB is traced, writes to a data symbol and to a register that only the device's
// register names name.
inline zept::test::ZeptSample small_sample(const Kind& kind) {
    const std::string u = kind.unit;
    zept::test::ZeptSample s = main_job_sample();
    const std::string data = kind.setup.spb ? "DTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12 size=1\n"
                                              "DTU_SPB.DTW a=0x3FF b=0xF000043C d=0x1 size=4\n"
                                            : "";
    s.script = "TSU_MCX.TSR b=1000\ntime 20\n" + u + ".IPA b=0x80000100\ntime 30\n" + u +
               ".IPI b=6\n" + data + "time 50\n" + u + ".IPI b=4\neot\n";
    return s;
}

}  // namespace zept_dl_test
