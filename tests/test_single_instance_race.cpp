// One copy under a race: ten starts of the same program file at the same moment. The ten children
// are forked first and wait on a pipe; closing it lets all of them exec the program at once. Exactly
// one must keep running (holding the lock), the nine others must say "Das Programm läuft bereits!"
// and end with 0. Done in several rounds, each with a fresh runtime folder.
#include "app/NichtDoppelt.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The environment of this process with some variables replaced, as execve wants it.
struct Environment {
    std::vector<std::string> entries;
    std::vector<char*> pointers;

    explicit Environment(const std::vector<std::pair<std::string, std::string>>& overrides)
    {
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const auto& [name, value] : overrides)
                replaced |= entry.rfind(name + "=", 0) == 0;
            if (!replaced)
                entries.push_back(entry);
        }
        for (const auto& [name, value] : overrides)
            entries.push_back(name + "=" + value);
        for (std::string& s : entries)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
};

bool LockIsHeld(const std::string& lockFile)
{
    const int fd = open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!held)
        flock(fd, LOCK_UN);
    close(fd);
    return held;
}

} // namespace

TEST(SingleInstanceRace, TenStartsAtTheSameMomentLeaveExactlyOneRunning)
{
    constexpr int kStarts = 10;
    const std::string program = QFileInfo(QStringLiteral(QD_PROGRAM)).canonicalFilePath().toStdString();
    ASSERT_FALSE(program.empty());
#ifdef QD_SANITIZER_BUILD
    const auto patience = std::chrono::seconds(90);
#else
    const auto patience = std::chrono::seconds(30);
#endif

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QTemporaryDir runtime;
        ASSERT_TRUE(runtime.isValid());
        const std::string messages = runtime.filePath("messages.txt").toStdString();
        Environment env({{"QT_QPA_PLATFORM", "offscreen"},
                         {"XDG_RUNTIME_DIR", runtime.path().toStdString()},
                         {"QD_MESSAGE_LOG", messages}});
        std::string arg0 = program;
        char* argv[] = {arg0.data(), nullptr};

        int go[2];
        ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kStarts; ++i) {
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // Only async-signal-safe calls between fork and exec.
                close(go[1]);
                char c;
                while (read(go[0], &c, 1) < 0 && errno == EINTR) {
                }
                execve(argv[0], argv, env.pointers.data());
                _exit(127);
            }
            children.push_back(pid);
        }
        close(go[0]);
        close(go[1]);   // all ten go now

        // Nine must end by themselves; then the tenth must still be running a moment later.
        std::vector<pid_t> running = children;
        std::vector<int> statuses;
        const auto reapEnded = [&] {   // collects the children that have ended by now
            for (auto it = running.begin(); it != running.end();) {
                int status = 0;
                if (waitpid(*it, &status, WNOHANG) == *it) {
                    statuses.push_back(status);
                    it = running.erase(it);
                } else {
                    ++it;
                }
            }
        };
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (running.size() > 1 && std::chrono::steady_clock::now() < deadline) {
            reapEnded();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        reapEnded();

        EXPECT_EQ(running.size(), 1u) << "exactly one copy keeps running";
        EXPECT_EQ(statuses.size(), size_t(kStarts - 1));
        for (int status : statuses)
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "a refused copy ends normally with 0 (status " << status << ")";
        QFile log(QString::fromStdString(messages));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString expected = QString::fromUtf8("qd|Das Programm läuft bereits!\n").repeated(int(statuses.size()));
        EXPECT_EQ(QString::fromUtf8(log.readAll()), expected) << "each refused copy says so once";
        if (running.size() == 1) {
            const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
            const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
            qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
            const std::string lockFile = qd::LockFileFor(program);
            if (wasSet)
                qputenv("XDG_RUNTIME_DIR", before);
            else
                qunsetenv("XDG_RUNTIME_DIR");
            EXPECT_TRUE(LockIsHeld(lockFile)) << "the copy that runs holds the lock";
        }
        for (pid_t pid : running) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
}
