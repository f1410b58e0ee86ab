// The deliverables loaded the way a caller loads them: by path, functions looked up by name.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include "zept_types.h"

namespace {

// Owns one dlopen handle for the object's lifetime. RTLD_NOW resolves every symbol at load, so an
// unresolved dependency fails here rather than at first call; RTLD_LOCAL keeps the library's
// symbols from binding other libraries loaded later. Copying is deleted so the handle is closed
// exactly once.
class Library {
public:
    explicit Library(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool loaded() const { return handle_ != nullptr; }

    // dlsym yields null for a name the library does not export, so callers must check the returned
    // pointer before calling it.
    template <typename F>
    F fn(const char* name) const {
        return reinterpret_cast<F>(dlsym(handle_, name));
    }

private:
    void* handle_;
};

using lib_init_fn = zeptl_return_et (*)(unsigned int);
using lib_version_fn = const zeptl_version_st* (*)();
using get_error_fn = const char* (*)();

// Path of one library, the prefix of its exported function names, and the version it must report.
struct Handshake {
    const char* path;
    const char* prefix;
    zeptl_version_st version;
};

const Handshake handshakes[] = {
    {ZEPT_DECODER_LIB, "zeptdl", {3, 5, 0}},
    {ZEPT_CONFIGURATOR_LIB, "zeptcl", {3, 2, 0}},
};

TEST(LibraryLoading, VersionHandshakeOfEachLibrary) {
    for (const Handshake& h : handshakes) {
        SCOPED_TRACE(h.prefix);
        Library lib(h.path);
        // dlerror gives the loader's reason for the failed dlopen.
        ASSERT_TRUE(lib.loaded()) << dlerror();
        std::string p = h.prefix;
        auto init = lib.fn<lib_init_fn>((p + "_lib_init").c_str());
        auto version = lib.fn<lib_version_fn>((p + "_lib_version").c_str());
        auto error = lib.fn<get_error_fn>((p + "_get_error").c_str());
        // Stops the test before any null function pointer could be called.
        ASSERT_TRUE(init && version && error);

        const zeptl_version_st* v = version();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->major, h.version.major);
        EXPECT_EQ(v->minor, h.version.minor);
        EXPECT_EQ(v->build, h.version.build);

        // Only the low byte of the requested major version counts.
        EXPECT_EQ(init(2), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED);
        ASSERT_NE(error(), nullptr);
        EXPECT_STREQ(error(), "Requested lib version not supported by lib implementation");
        // 0x103 has low byte 3, the supported major, so this succeeds; the success then clears the
        // error text, as the next line checks.
        EXPECT_EQ(init(0x103), ZEPTL_RET_SUCCESS);
        EXPECT_EQ(error(), nullptr);
        // A second successful init with the same major is accepted by these two libraries, unlike
        // the recorder below.
        EXPECT_EQ(init(v->major), ZEPTL_RET_SUCCESS);
    }
}

// The recorder's start loads the access server's client library by its file name; the simulated
// one, loaded by path first, stands in for it.
TEST(LibraryLoading, RecorderHandshakeTakesTheLowByteLikeTheOthers) {
    // Declared before rec, so it is destroyed after rec and stays loaded while the recorder is in
    // use.
    Library obx(OBX_SIM_LIB);
    ASSERT_TRUE(obx.loaded()) << dlerror();
    Library rec(ZEPT_RECORDER_LIB);
    ASSERT_TRUE(rec.loaded()) << dlerror();
    auto init = rec.fn<lib_init_fn>("zeptrl_lib_init");
    auto error = rec.fn<get_error_fn>("zeptrl_get_error");
    ASSERT_TRUE(init && error);
    EXPECT_EQ(init(2), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED);
    ASSERT_NE(error(), nullptr);
    EXPECT_STREQ(error(), "Requested lib version not supported by lib implementation");
    EXPECT_EQ(init(0x103), ZEPTL_RET_SUCCESS);
    EXPECT_EQ(error(), nullptr);
    // The refused call with 2 did not count, so the call with 0x103 was the first accepted one;
    // this later call is rejected.
    EXPECT_EQ(init(3), ZEPTL_RET_FUNCTION_USED_WRONGLY);
    ASSERT_NE(error(), nullptr);
    EXPECT_STREQ(error(), "Call zeptrl_lib_init() only once");
}

TEST(LibraryLoading, VersionItemsOfTheHeaderAreAccepted) {
    Library dec(ZEPT_DECODER_LIB);
    Library conf(ZEPT_CONFIGURATOR_LIB);
    ASSERT_TRUE(dec.loaded() && conf.loaded());
    // The header's version items must match what each library accepts and reports.
    EXPECT_EQ(dec.fn<lib_init_fn>("zeptdl_lib_init")(ZEPTDLIB_VERSION_MAJOR), ZEPTL_RET_SUCCESS);
    EXPECT_EQ(conf.fn<lib_init_fn>("zeptcl_lib_init")(ZEPTCLIB_VERSION_MAJOR), ZEPTL_RET_SUCCESS);
    const zeptl_version_st* dv = dec.fn<lib_version_fn>("zeptdl_lib_version")();
    const zeptl_version_st* cv = conf.fn<lib_version_fn>("zeptcl_lib_version")();
    EXPECT_EQ(dv->minor, ZEPTDLIB_VERSION_MINOR);
    EXPECT_EQ(cv->minor, ZEPTCLIB_VERSION_MINOR);
    Library rec(ZEPT_RECORDER_LIB);
    ASSERT_TRUE(rec.loaded()) << dlerror();
    EXPECT_EQ(rec.fn<lib_version_fn>("zeptrl_lib_version")()->major, ZEPTRLIB_VERSION_MAJOR);
}

// Both libraries are built from the same configuration-model sources; loaded into one process
// they must not share state.
TEST(LibraryLoading, DecoderAndConfiguratorKeepSeparateState) {
    Library dec(ZEPT_DECODER_LIB);
    Library conf(ZEPT_CONFIGURATOR_LIB);
    ASSERT_TRUE(dec.loaded() && conf.loaded());
    auto dec_init = dec.fn<lib_init_fn>("zeptdl_lib_init");
    auto dec_error = dec.fn<get_error_fn>("zeptdl_get_error");
    auto conf_init = conf.fn<lib_init_fn>("zeptcl_lib_init");
    auto conf_error = conf.fn<get_error_fn>("zeptcl_get_error");

    // A failure in the decoder must set only the decoder's error text; the configurator's stays
    // null after its successful init.
    ASSERT_EQ(conf_init(3), ZEPTL_RET_SUCCESS);
    ASSERT_EQ(dec_init(7), ZEPTL_RET_PARAM_VALUE_NOT_SUPPORTED);
    EXPECT_NE(dec_error(), nullptr);
    EXPECT_EQ(conf_error(), nullptr);
    // The shared configuration-model function is expected not to be exported by the decoder.
    EXPECT_EQ(dec.fn<void*>("find_device_descriptor"), nullptr);
}

}  // namespace
