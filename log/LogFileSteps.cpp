#include "log/LogFileSteps.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace qd {
namespace {

// Kept for the whole life of the process and never destroyed: an append that a stuck server holds
// on its own thread may still use them while the program ends.
std::mutex& StepsMutex()
{
    static auto* m = new std::mutex;
    return *m;
}
std::shared_ptr<LogFileSteps>& Installed()
{
    static auto* steps = new std::shared_ptr<LogFileSteps>(std::make_shared<LogFileSteps>());
    return *steps;
}

} // namespace

int LogFileSteps::Lstat(const std::string& path, struct stat* st) { return ::lstat(path.c_str(), st); }
int LogFileSteps::Stat(const std::string& path, struct stat* st) { return ::stat(path.c_str(), st); }
int LogFileSteps::OpenToChangeMode(const std::string& path)
{
    return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}
int LogFileSteps::Open(const std::string& path, int flags, mode_t mode) { return ::open(path.c_str(), flags, mode); }
// From the server, not from what this machine last heard of the file: a FUSE mount (smbnetfs, sshfs)
// keeps a file's size for a second, and an append at a size that another machine has outgrown
// meanwhile would write over that machine's record. Where statx is missing, fstat.
int LogFileSteps::Fstat(int fd, struct stat* st)
{
    struct statx sx;
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &sx) != 0)
        return ::fstat(fd, st);
    *st = {};
    st->st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st->st_ino = sx.stx_ino;
    st->st_mode = sx.stx_mode;
    st->st_nlink = sx.stx_nlink;
    st->st_uid = sx.stx_uid;
    st->st_gid = sx.stx_gid;
    st->st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
    st->st_size = off_t(sx.stx_size);
    st->st_blksize = blksize_t(sx.stx_blksize);
    st->st_blocks = blkcnt_t(sx.stx_blocks);
    st->st_atim = {time_t(sx.stx_atime.tv_sec), long(sx.stx_atime.tv_nsec)};
    st->st_mtim = {time_t(sx.stx_mtime.tv_sec), long(sx.stx_mtime.tv_nsec)};
    st->st_ctim = {time_t(sx.stx_ctime.tv_sec), long(sx.stx_ctime.tv_nsec)};
    return 0;
}

ssize_t LogFileSteps::Read(int fd, void* buf, size_t size)
{
    ssize_t n;
    do
        n = ::read(fd, buf, size);
    while (n < 0 && errno == EINTR);
    return n;
}

ssize_t LogFileSteps::Pread(int fd, void* buf, size_t size, off_t offset)
{
    ssize_t n;
    do
        n = ::pread(fd, buf, size, offset);
    while (n < 0 && errno == EINTR);
    return n;
}

ssize_t LogFileSteps::Write(int fd, const void* buf, size_t size) { return ::write(fd, buf, size); }
off_t LogFileSteps::Position(int fd) { return ::lseek(fd, 0, SEEK_CUR); }
int LogFileSteps::Fsync(int fd) { return ::fsync(fd); }
int LogFileSteps::Ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int LogFileSteps::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int LogFileSteps::Unlink(const std::string& path) { return ::unlink(path.c_str()); }
int LogFileSteps::MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0755); }
int LogFileSteps::RemoveFolder(const std::string& path) { return ::rmdir(path.c_str()); }

int LogFileSteps::RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // File systems without the flag (sshfs among them): look, then rename.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

int LogFileSteps::Close(int fd) { return ::close(fd); }

bool LogFileSteps::ReadSmallFile(const std::string& path, std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "re");
    if (!f)
        return false;
    text.clear();
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (1u << 22))
        text.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

void LogFileSteps::Pause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }
std::chrono::steady_clock::time_point LogFileSteps::Clock() { return std::chrono::steady_clock::now(); }

std::shared_ptr<LogFileSteps> CurrentLogFileSteps()
{
    const std::lock_guard<std::mutex> hold(StepsMutex());
    return Installed();
}

void SetLogFileSteps(std::shared_ptr<LogFileSteps> steps)
{
    const std::lock_guard<std::mutex> hold(StepsMutex());
    Installed() = steps ? std::move(steps) : std::make_shared<LogFileSteps>();
}

} // namespace qd
