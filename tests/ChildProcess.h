#pragma once
// Waiting for a child process that a test forked to meet a limit or another user's rights alone.

#include <chrono>
#include <csignal>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qd::test {

// The user "nobody", whose rights a child takes to meet the file rights a child's account meets.
constexpr uid_t kNobody = 65534;

// In a child forked by root: drops root for "nobody" for good. False if the system refused.
inline bool BecomeNobody()
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// The child's exit code, or 1000 + the signal that ended it. A child still running after `patience`
// is killed and `hung` returned, so that a test never waits for ever.
inline int WaitForChild(pid_t pid, int hung, std::chrono::seconds patience = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return hung;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

} // namespace qd::test
