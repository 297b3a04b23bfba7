#pragma once
// A seam in place of the practice log's file system calls: each step of an append can fail with an
// error number, block until the test releases it, or meet what another machine on a school's file
// server does between two steps.

#include "log/KeptRecords.h"
#include "log/LogFileSteps.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace qd::test {

// The system's file steps, with a hook before each: the hook may act on the folder (as another
// machine would), block until released, or fail the step with an error number. Steps are named
// "look" (the folder's stat), "lstat", "open-mode" (a handle to change the mode through), "open-read", "read", "open-append", "fstat",
// "pread", "write", "fsync", "ftruncate", "fchmod", "unlink", "rename"; each is counted from 1. The
// same steps on the log's lock folder are named "lock-" and the step ("lock-mkdir" makes it,
// "lock-open" its holder's file, "lock-read" reads that, "lock-lstat", "lock-write", "lock-unlink",
// "lock-rmdir", "lock-rename").
// The clock runs only by the pauses.
class SeamSteps : public LogFileSteps {
public:
    // Returns 0 to let the step run, or the error number to fail it with.
    std::function<int(const std::string& step, int count)> hook;
    std::map<std::string, int> counts;
    std::chrono::milliseconds paused{0};
    // Lies for lstat: the file's state as an outdated directory cache of a mount would give it.
    std::function<bool(struct stat*)> staleLstat;
    // What the mount tables and a folder's stat say, in place of the system's.
    std::map<std::string, std::string> tables;
    std::function<void(const std::string& path, struct stat*)> adjustStat;
    // What fstat says of an open handle, in place of the system's (another kind of file, say).
    std::function<void(struct stat*)> adjustFstat;

    // Blocking: `step` (its `count`-th time) waits until Release().
    void BlockAt(const std::string& step, int count = 1)
    {
        blockStep_ = step;
        blockCount_ = count;
    }
    bool Reached() const { return reached_; }
    void Release()
    {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            released_ = true;
        }
        wake_.notify_all();
    }

    int Lstat(const std::string& path, struct stat* st) override
    {
        if (IsLock(path))
            return Lock("lstat") ? -1 : LogFileSteps::Lstat(path, st);
        if (int e = Before("lstat"))
            return Fail(e);
        if (staleLstat && staleLstat(st))
            return 0;
        return LogFileSteps::Lstat(path, st);
    }
    int Stat(const std::string& path, struct stat* st) override
    {
        if (int e = Before("look"))
            return Fail(e);
        const int r = LogFileSteps::Stat(path, st);
        if (r == 0 && adjustStat)
            adjustStat(path, st);
        return r;
    }
    int OpenToChangeMode(const std::string& path) override
    {
        if (int e = Before("open-mode"))
            return Fail(e);
        return LogFileSteps::OpenToChangeMode(path);
    }
    int Open(const std::string& path, int flags, mode_t mode) override
    {
        if (IsLock(path)) {
            if (Lock((flags & O_CREAT) ? "open" : "read"))
                return -1;
            const int fd = LogFileSteps::Open(path, flags, mode);
            const std::lock_guard<std::mutex> hold(mutex_);
            (flags & O_CREAT ? lockWrites_ : lockReads_).insert(fd);
            return fd;
        }
        const char* step = (flags & O_APPEND) ? "open-append" : "open-read";
        if (int e = Before(step))
            return Fail(e);
        return LogFileSteps::Open(path, flags, mode);
    }
    int Fstat(int fd, struct stat* st) override
    {
        if (int e = Before("fstat"))
            return Fail(e);
        const int r = LogFileSteps::Fstat(fd, st);
        if (r == 0 && adjustFstat)
            adjustFstat(st);
        return r;
    }
    ssize_t Read(int fd, void* buf, size_t size) override
    {
        if (IsLockFd(lockReads_, fd))
            return LogFileSteps::Read(fd, buf, size);
        if (int e = Before("read"))
            return Fail(e);
        return LogFileSteps::Read(fd, buf, size);
    }
    ssize_t Pread(int fd, void* buf, size_t size, off_t offset) override
    {
        if (int e = Before("pread"))
            return Fail(e);
        return LogFileSteps::Pread(fd, buf, size, offset);
    }
    ssize_t Write(int fd, const void* buf, size_t size) override
    {
        if (IsLockFd(lockWrites_, fd))
            return Lock("write") ? -1 : LogFileSteps::Write(fd, buf, size);
        if (int e = Before("write"))
            return Fail(e);
        // a disk that fills up part way: the first write gets half its bytes in
        if (halfFirstWrite && counts["write"] == 1 && size > 1)
            size /= 2;
        return LogFileSteps::Write(fd, buf, size);
    }
    int Fsync(int fd) override
    {
        if (int e = Before("fsync"))
            return Fail(e);
        return LogFileSteps::Fsync(fd);
    }
    int Ftruncate(int fd, off_t length) override
    {
        if (int e = Before("ftruncate"))
            return Fail(e);
        return LogFileSteps::Ftruncate(fd, length);
    }
    int Fchmod(int fd, mode_t mode) override
    {
        if (int e = Before("fchmod"))
            return Fail(e);
        return LogFileSteps::Fchmod(fd, mode);
    }
    int Unlink(const std::string& path) override
    {
        if (IsLock(path))
            return Lock("unlink") ? -1 : LogFileSteps::Unlink(path);
        if (int e = Before("unlink"))
            return Fail(e);
        return LogFileSteps::Unlink(path);
    }
    int MakeFolder(const std::string& path) override { return Lock("mkdir") ? -1 : LogFileSteps::MakeFolder(path); }
    int RemoveFolder(const std::string& path) override { return Lock("rmdir") ? -1 : LogFileSteps::RemoveFolder(path); }
    int RenameNoReplace(const std::string& from, const std::string& to) override
    {
        if (IsLock(from))
            return Lock("rename") ? -1 : LogFileSteps::RenameNoReplace(from, to);
        if (int e = Before("rename"))
            return Fail(e);
        return LogFileSteps::RenameNoReplace(from, to);
    }
    bool ReadSmallFile(const std::string& path, std::string& text) override
    {
        const auto t = tables.find(path);
        if (t == tables.end())
            return path == "/proc/self/mountinfo" || path == "/etc/fstab" ? (text.clear(), true)
                                                                          : LogFileSteps::ReadSmallFile(path, text);
        text = t->second;
        return true;
    }
    void Pause(std::chrono::milliseconds duration) override { paused += duration; }
    std::chrono::steady_clock::time_point Clock() override { return start_ + paused; }
    int Close(int fd) override
    {
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            lockReads_.erase(fd);
            lockWrites_.erase(fd);
        }
        return LogFileSteps::Close(fd);
    }

    bool halfFirstWrite = false;

private:
    static int Fail(int error)
    {
        errno = error;
        return -1;
    }
    // The lock file and what is moved aside from it carry ".lock" in their names.
    static bool IsLock(const std::string& path) { return path.find(".lock") != std::string::npos; }
    bool IsLockFd(const std::set<int>& fds, int fd)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        return fds.count(fd) > 0;
    }
    // True when the hook failed the lock's step (errno set).
    bool Lock(const char* step)
    {
        if (int e = Before(std::string("lock-") + step)) {
            errno = e;
            return true;
        }
        return false;
    }
    int Before(const std::string& step)
    {
        int count;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            count = ++counts[step];
        }
        if (step == blockStep_ && count == blockCount_) {
            std::unique_lock<std::mutex> hold(mutex_);
            reached_ = true;
            // never a hang of the test run: a writer that should not wait here at all fails the test
            if (!wake_.wait_for(hold, std::chrono::seconds(30), [this] { return released_; }))
                ADD_FAILURE() << "the step \"" << step << "\" was never released";
        }
        return hook ? hook(step, count) : 0;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::string blockStep_;
    int blockCount_ = 0;
    std::atomic<bool> reached_{false};
    bool released_ = false;
    std::set<int> lockReads_, lockWrites_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Cases that share a log start without the records that earlier cases left kept.
inline void ForgetAllKeptRecords() { ::unlink(KeptRecordsPath().c_str()); }

// Puts the system's steps back however the test ends.
struct StepsInstalled {
    explicit StepsInstalled(std::shared_ptr<LogFileSteps> steps) { SetLogFileSteps(std::move(steps)); }
    ~StepsInstalled() { SetLogFileSteps({}); }
};

} // namespace qd::test
