#include "log/PracticeLog.h"

#include "base/Platform.h"
#include "base/WholeFile.h"
#include "log/Ansi.h"
#include "log/LogFile.h"
#include "log/LogMount.h"

#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iterator>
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
// The pauses before another attempt when another machine sharing the folder on a file server set
// the log read-only again, or moved it, between two of this copy's steps: 1.5 s in all.
constexpr int kRetryPausesMs[] = {50, 100, 200, 400, 750};
// The pauses between tries to set the read-only state once more after a written record (the
// connection to the server may be coming back).
constexpr int kReadOnlyPausesMs[] = {100, 200, 400, 800};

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

// A file descriptor closed through the file steps it was opened with.
class Fd {
public:
    Fd(LogFileSteps& steps, int fd) : steps_(steps), fd_(fd) {}
    ~Fd() { Close(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void Close()
    {
        if (fd_ >= 0)
            steps_.Close(fd_);
        fd_ = -1;
    }

private:
    LogFileSteps& steps_;
    int fd_;
};

// flock on the folder: it also covers the moments in which the log file does not exist (first
// append, old log moved aside). A folder that cannot be opened or locked (no such folder, a file
// system without flock) leaves the caller unlocked; the file operations then fail or succeed alone.
// The lock keeps out the copies on this machine only: a file server's other clients do not see it.
class FolderLock {
public:
    FolderLock(LogFileSteps& steps, const std::string& folder, int operation,
               const std::atomic<bool>* abandoned = nullptr)
        : fd_(steps, steps.Open(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0))
    {
        if (fd_.get() < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
        for (;;) {
            if (steps.Flock(fd_.get(), operation | LOCK_NB) == 0)
                return;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            if (std::chrono::steady_clock::now() >= deadline || (abandoned && abandoned->load())) {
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

// One append under the folder lock, as a sequence of file steps. Each step that can meet another
// machine's work in between says whether the whole attempt is worth another try.
class Appender {
public:
    Appender(LogFileSteps& steps, const std::string& folder, const std::string& fileName,
             const std::string& record, const std::atomic<bool>* abandoned)
        : fs_(steps), path_(folder + fileName), oldPath_(folder + "Old" + fileName), line_(StoredLine(record)),
          abandoned_(abandoned)
    {
    }

    enum class Try { Done, Again };
    LogAppendResult result;

    Try Attempt();

private:
    enum class FirstLine { Plain, Scrambled, Vanished, Unreadable };

    bool Abandoned() const { return abandoned_ && abandoned_->load(); }
    FirstLine ReadFirstLine();
    bool WriteAll(int fd, const std::string& bytes);
    bool Synced(int fd);
    bool LineIsWhole(off_t end, const std::string& bytes);
    void TakeBack(int fd, off_t formerLength, size_t written);
    void MakeReadOnly(int fd, mode_t mode);
    Try GiveUp(bool putBackMode);

    LogFileSteps& fs_;
    const std::string path_, oldPath_, line_;
    const std::atomic<bool>* abandoned_;
    bool madeWritable_ = false;   // this attempt took the read-only state off
    mode_t remembered_ = 0;       // the file's permission bits before
    bool created_ = false;        // this attempt made the file
};

// The old plain format begins with its date "dd.mm.yy"; a line shorter than three characters counts
// as scrambled.
Appender::FirstLine Appender::ReadFirstLine()
{
    Fd in(fs_, fs_.Open(path_, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
    if (in.get() < 0)
        return errno == ENOENT ? FirstLine::Vanished : FirstLine::Unreadable;
    char first[3];
    size_t got = 0;
    while (got < sizeof first) {
        const ssize_t n = fs_.Read(in.get(), first + got, sizeof first - got);
        if (n < 0)
            return FirstLine::Unreadable;
        if (n == 0)
            break;
        got += size_t(n);
    }
    if (got < 3)
        return FirstLine::Scrambled;
    for (int i = 0; i < 2; ++i)
        if (first[i] == '\r' || first[i] == '\n')
            return FirstLine::Scrambled;
    return first[2] == '.' ? FirstLine::Plain : FirstLine::Scrambled;
}

bool Appender::WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = fs_.Write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool Appender::Synced(int fd)
{
    // Files that cannot be synced (EINVAL, EROFS for special files) have nothing to lose by it.
    return fs_.Fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

// Whether the bytes stand in the file, ending at `end`, read through a new handle: the one written
// with may have died with the connection, and a read through it could be answered from this
// machine's own cache of what was just written.
bool Appender::LineIsWhole(off_t end, const std::string& bytes)
{
    if (end < off_t(bytes.size()))
        return false;
    Fd in(fs_, fs_.Open(path_, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
    if (in.get() < 0)
        return false;
    ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_DONTNEED);
    std::string back(bytes.size(), '\0');
    size_t got = 0;
    while (got < back.size()) {
        const ssize_t n = fs_.Pread(in.get(), back.data() + got, back.size() - got,
                                    end - off_t(bytes.size()) + off_t(got));
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return back == bytes;
}

// Whole or not at all: the file goes back to what it was, as far as that is still safe. A file that
// grew beyond this append's bytes meanwhile (another machine appended) is not cut.
void Appender::TakeBack(int fd, off_t formerLength, size_t written)
{
    struct stat st;
    if (fs_.Fstat(fd, &st) == 0 && st.st_size >= formerLength && st.st_size <= formerLength + off_t(written)
        && fs_.Ftruncate(fd, formerLength) == 0)
        fs_.Fsync(fd);
    if (created_ && formerLength == 0)
        fs_.Unlink(path_);
    else
        fs_.Fchmod(fd, remembered_);
}

// Read-only again whenever the file system lets it: through the handle, or, when the handle died
// with the connection, by the name once the connection is back.
void Appender::MakeReadOnly(int fd, mode_t mode)
{
    for (size_t attempt = 0;; ++attempt) {
        if (fs_.Fchmod(fd, mode) == 0 || fs_.Chmod(path_, mode) == 0)
            return;
        if (attempt == std::size(kReadOnlyPausesMs))
            return;
        fs_.Pause(std::chrono::milliseconds(kReadOnlyPausesMs[attempt]));
    }
}

Appender::Try Appender::GiveUp(bool putBackMode)
{
    if (putBackMode && madeWritable_)
        fs_.Chmod(path_, remembered_);
    result.kind = LogAppendResult::NotWritten;
    return Try::Done;
}

Appender::Try Appender::Attempt()
{
    madeWritable_ = created_ = false;
    // Only a regular file of that name is the log. A folder, a FIFO (whose opening would wait for a
    // writer for ever) or a symbolic link (which would have the record written, and the read-only
    // state set, wherever it points: another user's file, or a new file anywhere) cannot be opened
    // as the log.
    struct stat st;
    bool exists = fs_.Lstat(path_, &st) == 0;
    if (!exists && errno != ENOENT)
        return GiveUp(false);   // the folder cannot be reached
    if (exists && !S_ISREG(st.st_mode))
        return GiveUp(false);
    bool haveMode = false;
    if (exists) {
        remembered_ = st.st_mode & 07777;
        haveMode = true;
        if (!(remembered_ & S_IWUSR))
            madeWritable_ = fs_.Chmod(path_, remembered_ | S_IWUSR) == 0;   // a failure shows when opening
        switch (ReadFirstLine()) {
        case FirstLine::Vanished:
            return Try::Again;
        case FirstLine::Unreadable:
            return GiveUp(false);
        case FirstLine::Scrambled:
            break;
        case FirstLine::Plain:
            if (Abandoned())
                return GiveUp(true);
            if (fs_.RenameNoReplace(path_, oldPath_) != 0) {
                if (errno == ENOENT)
                    return Try::Again;
                if (errno != EEXIST)
                    return GiveUp(false);
                result = {LogAppendResult::Failed, EEXIST, oldPath_};
                return Try::Done;
            }
            exists = false;
            break;
        }
    }
    if (Abandoned())
        return GiveUp(true);

    // Read access too, for the look at the last byte.
    Fd out(fs_, fs_.Open(path_, O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC
                                    | (exists ? 0 : O_CREAT | O_EXCL),
                         0666));
    if (out.get() < 0) {
        const int error = errno;
        if (exists && error == ENOENT)
            return Try::Again;   // moved away between the steps
        if (!exists && error == EEXIST)
            return Try::Again;   // made by another copy between the steps
        if (exists && (error == EACCES || error == EPERM) && (madeWritable_ || (remembered_ & S_IWUSR)))
            return Try::Again;   // set read-only again by another machine after this copy's chmod
        return GiveUp(false);
    }
    created_ = !exists;
    if (fs_.Fstat(out.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return GiveUp(false);
    const off_t formerLength = st.st_size;
    if (!haveMode)
        remembered_ = st.st_mode & 07777;

    // A last line cut off by a crash gets its line end, so that the record stands on its own line.
    std::string bytes;
    if (formerLength > 0) {
        char last = '\n';
        if (fs_.Pread(out.get(), &last, 1, formerLength - 1) == 1)
            bytes = last == '\r' ? "\n" : last == '\n' ? "" : "\r\n";
    }
    bytes += line_;

    if (Abandoned()) {
        if (created_)
            fs_.Unlink(path_);
        return GiveUp(true);
    }
    if (!WriteAll(out.get(), bytes)) {
        TakeBack(out.get(), formerLength, bytes.size());
        result.kind = LogAppendResult::NotWritten;
        return Try::Done;
    }
    const off_t position = fs_.Position(out.get());
    const off_t end = position > 0 ? position : formerLength + off_t(bytes.size());
    if (!Synced(out.get()) && !LineIsWhole(end, bytes)) {
        TakeBack(out.get(), formerLength, bytes.size());
        result.kind = LogAppendResult::NotWritten;
        return Try::Done;
    }
    MakeReadOnly(out.get(), remembered_ & ~kWriteBits);
    result.kind = LogAppendResult::Written;
    return Try::Done;
}

} // namespace

LogAppendResult WriteLogLine(LogFileSteps& steps, const std::string& folder, const std::string& fileName,
                             const std::string& record, const std::atomic<bool>* abandoned)
{
    const IgnoreFileSizeSignal noSignal;
    const FolderSight sight = LookAtLogFolder(steps, folder);
    if (!LogFolderTrusted(steps, folder, sight))
        return {};
    const FolderLock lock(steps, folder, LOCK_EX, abandoned);
    if (lock.TimedOut())
        return {};
    Appender appender(steps, folder, fileName, record, abandoned);
    for (size_t attempt = 0;; ++attempt) {
        if (appender.Attempt() == Appender::Try::Done)
            break;
        if (attempt == std::size(kRetryPausesMs) || (abandoned && abandoned->load())) {
            appender.result.kind = LogAppendResult::NotWritten;
            break;
        }
        steps.Pause(std::chrono::milliseconds(kRetryPausesMs[attempt]));
    }
    if (appender.result.kind == LogAppendResult::Written)
        NoteLogFolderWritten(folder, sight);
    return appender.result;
}

void AppendLogLine(const std::string& folder, const std::string& fileName, const std::string& record)
{
    const LogAppendResult result = WriteLogLine(*CurrentLogFileSteps(), folder, fileName, record);
    // The message waits for the child; another copy sharing the folder must not wait with it: the
    // lock is free by now.
    if (result.kind == LogAppendResult::NotWritten)
        ShowLogMessage("Fehler beim Schreiben der Logdatei!");
    if (result.kind == LogAppendResult::Failed)
        throw std::system_error(result.error, std::generic_category(), result.path);
}

bool ReadLogLines(const std::string& folder, const std::string& fileName, std::vector<std::string>& lines)
{
    const std::string path = folder + fileName;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        ShowLogMessage("Keine Protokolldatei vorhanden!");
        return false;
    }
    // no half-written line; a stuck writer is not waited for
    const std::shared_ptr<LogFileSteps> steps = CurrentLogFileSteps();
    const FolderLock lock(*steps, folder, LOCK_SH);

    // O_NONBLOCK: a FIFO in place of the log must not make the viewer wait for a writer.
    Fd in(*steps, steps->Open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
    if (in.get() < 0)
        ThrowErrno(path);
    std::string data;
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(size_t(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = steps->Read(in.get(), buf, sizeof buf);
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
