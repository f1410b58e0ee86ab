// The files the recorder tests write lie in a folder of their program's run, which the run removes
// when it ends: two runs at the same time never write the same file, and no file stays behind.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "recording_helpers.h"

namespace zept_test {
namespace {

// A child run (a fork of this program that writes a file of its scratch folder and ends) and this
// run: their folders differ, neither is the shared temporary folder, and the child's folder is
// gone with the child.
TEST(ScratchFolder, EachRunHasItsOwnFolderAndRemovesIt) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_fds[0]);
        const std::string file = scratch_file("probe.zept");
        std::FILE* f = std::fopen(file.c_str(), "wb");
        const bool written = f != nullptr && std::fputs("probe", f) >= 0 && std::fclose(f) == 0;
        if (written) {
            const ssize_t n = write(pipe_fds[1], file.data(), file.size());
            (void)n;
        }
        close(pipe_fds[1]);
        std::exit(written ? 0 : 1);  // the static destructors run, as at the end of a run
    }
    close(pipe_fds[1]);
    std::string child_file;
    char chunk[256];
    ssize_t n = 0;
    while ((n = read(pipe_fds[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) child_file.append(chunk, static_cast<size_t>(n));
    }
    close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_FALSE(child_file.empty());

    const std::filesystem::path mine = scratch_file("probe.zept");
    const std::filesystem::path theirs = child_file;
    const std::filesystem::path shared = std::filesystem::path(::testing::TempDir());
    EXPECT_NE(mine.parent_path(), theirs.parent_path());
    EXPECT_NE(std::filesystem::weakly_canonical(mine.parent_path()),
              std::filesystem::weakly_canonical(shared));
    EXPECT_FALSE(std::filesystem::exists(theirs));
    EXPECT_FALSE(std::filesystem::exists(theirs.parent_path()));
    EXPECT_TRUE(std::filesystem::is_directory(mine.parent_path()));
}

}  // namespace
}  // namespace zept_test
