// zept_decoder loaded and unloaded repeatedly, as the Python binding does whenever its last object
// bound to the library goes away: each load starts with no messages and no error text, and an
// unload releases everything the library made, the configuration objects and the query
// disassembler included (the sanitizer build reports any leak at exit).
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "library_samples.h"
#include "zept_decoder.h"

namespace zept_dl_test {
namespace {

TEST(DecoderReload, EachLoadStartsAfreshAndUnloadReleasesWhatTheLibraryMade) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "zeptdl_reload_test.zept").string();
    zept::test::ZeptSample s;
    s.script = "time 5\nDTU_SPB.DTW a=0x3FF b=0xF0000010 d=0x12 size=1\neot\n";
    write_sample(path, SampleSetup{}, s);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        void* lib = dlopen(ZEPT_DECODER_LIB, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        auto get_error =
            reinterpret_cast<decltype(&zeptdl_get_error)>(dlsym(lib, "zeptdl_get_error"));
        auto get_num_msg =
            reinterpret_cast<decltype(&zeptdl_get_num_msg)>(dlsym(lib, "zeptdl_get_num_msg"));
        auto load =
            reinterpret_cast<decltype(&zeptdl_zept_file_load)>(dlsym(lib, "zeptdl_zept_file_load"));
        auto instr_type =
            reinterpret_cast<decltype(&zeptdl_get_instr_type)>(dlsym(lib, "zeptdl_get_instr_type"));
        ASSERT_TRUE(get_error && get_num_msg && load && instr_type);

        EXPECT_EQ(get_error(), nullptr) << "no error text at load";
        EXPECT_EQ(get_num_msg(), 0) << "no messages at load";
        // A trace-file load replaces the configuration object and makes the query disassembler.
        EXPECT_EQ(load(path.c_str()), ZEPTL_RET_SUCCESS);
        EXPECT_EQ(get_num_msg(), 2);
        int offset = 0;
        unsigned absolute = 0;
        EXPECT_EQ(instr_type(0x205C, &offset, &absolute), ZEPTDL_FIT_CALL);
        EXPECT_EQ(dlclose(lib), 0);
    }
    std::remove(path.c_str());
}

}  // namespace
}  // namespace zept_dl_test
