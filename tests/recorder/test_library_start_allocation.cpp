// The library start when the memory runs out: every allocation that the recorder's own code makes
// in zeptrl_lib_init fails in turn, each in a fresh load of the recorder. The start then returns
// 0x80000000 "Not enough memory for this call" and is undone: the retried zeptrl_lib_init starts
// the library, and a device connects. The program's allocation functions (failing_allocations.h)
// serve the recorder it loads; they count only the allocations whose caller lies in the recorder.
// Sanitizer builds bring their own allocator, which the program cannot replace: the test is skipped
// there.
#include "tests/failing_allocations.h"

#include "failing_recorder_allocations.h"
#include "recorder_library.h"

namespace zept_test {
namespace {

using zept::test::disarm_failing_allocations;
using zept::test::failing_allocations_available;

TEST(LibraryStartAllocation, StartThatRunsOutOfMemoryIsUndoneAndRetried) {
    if (!failing_allocations_available())
        GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";
    ASSERT_NE(sim().handle, nullptr) << dlerror();
    int failed = 0;
    bool started = false;
    for (uint64_t n = 1; n <= 16 && !started; ++n) {
        SCOPED_TRACE(::testing::Message() << "allocation " << n << " fails");
        sim().reset();
        const int server = sim().add_server("localhost:5000", "5000", "EOBX", 1);
        sim().add_core(sim().add_device(server, 3), qv3fx_id, 1, 1, 3, "probe", "1");
        Recorder r = load_recorder();
        ASSERT_NE(r.handle, nullptr) << dlerror();
        ASSERT_TRUE(fail_recorder_allocation(n));
        const zeptl_return_et rc = r.lib_init(3);
        const uint64_t counted = disarm_failing_allocations();
        if (rc == ZEPTL_RET_SUCCESS) {
            EXPECT_LT(counted, n);
            started = true;
        } else {
            ++failed;
            EXPECT_EQ(rc, ZEPTL_RET_UNKNOWN_ERROR);
            EXPECT_STREQ(r.get_error(), "Not enough memory for this call");
            // Nothing of the start is left: the retried start runs it whole.
            EXPECT_EQ(r.lib_init(3), ZEPTL_RET_SUCCESS) << r.get_error();
            EXPECT_EQ(r.get_error(), nullptr);
        }
        EXPECT_EQ(r.lib_init(3), ZEPTL_RET_FUNCTION_USED_WRONGLY);
        EXPECT_EQ(r.connect_device(nullptr, nullptr), ZEPTL_RET_SUCCESS) << r.get_error();
        EXPECT_NE(r.device_connected(nullptr), nullptr);
        EXPECT_EQ(sim().open_handles(), 1);
        ASSERT_EQ(dlclose(r.handle), 0);
        EXPECT_EQ(dlopen(ZEPT_RECORDER_LIB, RTLD_NOW | RTLD_NOLOAD), nullptr)
            << "the recorder stays loaded";
        EXPECT_EQ(sim().open_handles(), 0);
    }
    EXPECT_TRUE(started);
    EXPECT_GE(failed, 1);
}

}  // namespace
}  // namespace zept_test
