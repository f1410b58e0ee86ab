// A piece of a test run in a child process of its own: it starts from the parent's state (the
// libraries' state included) and leaves the parent's as it was, and a crash ends the child alone.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

namespace zept::test {

// Runs `body` in a child process and returns the text it returned, or a text that starts with
// '!' and says how the child ended when it did not end normally. The child ends without running
// static destructors (the scratch folder and the rest are the parent's).
inline std::string run_in_child(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return "!no pipe";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return "!no child";
    }
    if (child == 0) {
        close(fds[0]);
        const std::string report = body();
        for (size_t done = 0; done < report.size();) {
            const ssize_t n = write(fds[1], report.data() + done, report.size() - done);
            if (n <= 0) _exit(4);
            done += static_cast<size_t>(n);
        }
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    std::string report;
    char chunk[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) report.append(chunk, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return "!the child ended by signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "!the child's exit status " + std::to_string(WEXITSTATUS(status));
    return report;
}

}  // namespace zept::test
