#include "log/PracticeLog.h"

#include "base/Platform.h"
#include "base/WholeFile.h"
#include "log/Ansi.h"
#include "log/LogFile.h"

#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace qd {
namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
// A copy of the program that holds the lock longer than this is stuck; the record is then given up
// with the usual message rather than freezing the window.
constexpr auto kLockPatience = std::chrono::seconds(10);

void ShowLogMessage(const char* text)
{
    MessageBoxRequest r;
    r.caption = QCoreApplication::applicationName();
    r.text = FromAnsi(text);
    ShowMessageBox(r);
}

[[noreturn]] void ThrowErrno(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// flock on the folder: it also covers the moments in which the log file does not exist (first
// append, old log moved aside). A folder that cannot be opened or locked (no such folder, a file
// system without flock) leaves the caller unlocked; the file operations then fail or succeed alone.
class FolderLock {
public:
    FolderLock(const std::string& folder, int operation)
        : fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd_.get() < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
        for (;;) {
            if (::flock(fd_.get(), operation | LOCK_NB) == 0)
                return;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            if (std::chrono::steady_clock::now() >= deadline) {
                timedOut_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    bool TimedOut() const { return timedOut_; }

private:
    Fd fd_;   // closing it releases the lock
    bool timedOut_ = false;
};

// read() that is not put off by a signal arriving meanwhile.
ssize_t ReadSome(int fd, char* buf, size_t size)
{
    ssize_t n;
    do
        n = ::read(fd, buf, size);
    while (n < 0 && errno == EINTR);
    return n;
}

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool SyncToDisk(int fd)
{
    // Files that cannot be synced (EINVAL, EROFS for special files) have nothing to lose by it.
    return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

// The old plain format begins with its date "dd.mm.yy"; a line shorter than three characters counts
// as scrambled.
bool IsOldFormat(const std::string& path)
{
    Fd in(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (in.get() < 0)
        ThrowErrno(path);
    char first[3];
    size_t got = 0;
    while (got < sizeof first) {
        const ssize_t n = ReadSome(in.get(), first + got, sizeof first - got);
        if (n < 0)
            ThrowErrno(path);
        if (n == 0)
            break;
        got += size_t(n);
    }
    if (got < 3)
        return false;
    for (int i = 0; i < 2; ++i)
        if (first[i] == '\r' || first[i] == '\n')
            return false;
    return first[2] == '.';
}

// Like the move of the original platform: an existing file of the target name is never replaced.
void MoveAside(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL && errno != ENOSYS)
        ThrowErrno(to);
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        ThrowErrno(to);
    }
    if (::rename(from.c_str(), to.c_str()) != 0)
        ThrowErrno(to);
}

std::string StoredLine(const std::string& record)
{
    std::string text = record;
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return ScrambleLogText(text) + "\r\n";
}

} // namespace

std::string ScrambleLogText(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ LogMask);
    return out;
}

namespace {

// The append itself, under the folder lock; false when the record could not be written.
bool AppendLocked(const std::string& folder, const std::string& fileName, const std::string& record)
{
    const std::string path = folder + fileName;

    // Only a regular file of that name is the log. A folder, a FIFO (whose opening would wait for a
    // writer for ever) or a symbolic link (which would have the record written, and the read-only
    // state set, wherever it points: another user's file, or a new file anywhere) cannot be opened
    // as the log.
    struct stat st;
    bool exists = ::lstat(path.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return false;
    bool haveMode = false;
    mode_t remembered = 0;
    if (exists) {
        remembered = st.st_mode & 07777;
        haveMode = true;
        if (!(remembered & S_IWUSR))
            ::chmod(path.c_str(), remembered | S_IWUSR);   // a failure shows when opening
        if (IsOldFormat(path)) {
            MoveAside(path, folder + "Old" + fileName);
            exists = false;
        }
    }

    // Read access too, for the look at the last byte.
    Fd out(::open(path.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (exists ? 0 : O_CREAT),
                  0666));
    if (out.get() < 0 || ::fstat(out.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const off_t formerLength = st.st_size;
    if (!haveMode)
        remembered = st.st_mode & 07777;

    // A last line cut off by a crash gets its line end, so that the record stands on its own line.
    std::string bytes;
    if (formerLength > 0) {
        char last = '\n';
        if (::pread(out.get(), &last, 1, formerLength - 1) == 1)
            bytes = last == '\r' ? "\n" : last == '\n' ? "" : "\r\n";
    }
    bytes += StoredLine(record);

    if (!WriteAll(out.get(), bytes) || !SyncToDisk(out.get())) {
        // Whole or not at all: the file goes back to what it was.
        if (::ftruncate(out.get(), formerLength) == 0)
            ::fsync(out.get());
        if (!exists && formerLength == 0)
            ::unlink(path.c_str());
        else
            ::fchmod(out.get(), remembered);
        out.Close();
        return false;
    }
    ::fchmod(out.get(), remembered & ~kWriteBits);
    return true;
}

} // namespace

void AppendLogLine(const std::string& folder, const std::string& fileName, const std::string& record)
{
    bool written = false;
    {
        const IgnoreFileSizeSignal noSignal;
        const FolderLock lock(folder, LOCK_EX);
        written = !lock.TimedOut() && AppendLocked(folder, fileName, record);
    }
    // The message waits for the child; another copy sharing the folder must not wait with it.
    if (!written)
        ShowLogMessage("Fehler beim Schreiben der Logdatei!");
}

bool ReadLogLines(const std::string& folder, const std::string& fileName, std::vector<std::string>& lines)
{
    const std::string path = folder + fileName;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        ShowLogMessage("Keine Protokolldatei vorhanden!");
        return false;
    }
    const FolderLock lock(folder, LOCK_SH);   // no half-written line; a stuck writer is not waited for

    // O_NONBLOCK: a FIFO in place of the log must not make the viewer wait for a writer.
    Fd in(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (in.get() < 0)
        ThrowErrno(path);
    std::string data;
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(size_t(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ReadSome(in.get(), buf, sizeof buf);
        if (n < 0)
            ThrowErrno(path);
        if (n == 0)
            break;
        data.append(buf, size_t(n));
    }

    // Each line is copied out once and unscrambled where it lies.
    std::vector<std::string> result;
    auto take = [&](size_t from, size_t length) {
        std::string& line = result.emplace_back(data, from, length);
        for (char& c : line)
            c = static_cast<char>(static_cast<unsigned char>(c) ^ LogMask);
    };
    size_t start = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] != '\r' && data[i] != '\n')
            continue;
        take(start, i - start);
        if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < data.size())
        take(start, data.size() - start);
    lines.swap(result);
    return true;
}

void AppendLogLine(const std::string& fileName, const std::string& record)
{
    AppendLogLine(LogFolder, fileName, record);
}

bool ReadLogLines(const std::string& fileName, std::vector<std::string>& lines)
{
    return ReadLogLines(LogFolder, fileName, lines);
}

} // namespace qd
