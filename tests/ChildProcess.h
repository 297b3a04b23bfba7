#pragma once
// Waiting for a child process that a test forked to meet a limit or another user's rights alone.

#include <chrono>
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>

namespace qd::test {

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
