#include "log/PracticeLog.h"

#include "base/Platform.h"
#include "base/WholeFile.h"
#include "log/Ansi.h"
#include "log/KeptRecords.h"
#include "log/LogFile.h"
#include "log/LogLock.h"
#include "log/LogMount.h"

#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <algorithm>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace qd {
namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
// The bits this program ever sets on a log: no setuid, setgid or sticky bit, whatever the file had.
constexpr mode_t kPermissionBits = 0777;
// The pauses before another attempt when another machine sharing the folder on a file server set
// the log read-only again, or moved it, between two of this copy's steps: 1.5 s in all.
constexpr int kRetryPausesMs[] = {50, 100, 200, 400, 750};
// The pause before a folder that the file server failed to show is looked at again.
constexpr std::chrono::milliseconds kFolderLookPause{500};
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

// One record's append under the log's lock, as named steps that Attempt() runs in their order. A
// step returns true to go on; a step that ends the attempt says how (GiveUp, Again, OldNameTaken,
// AlreadyThere) and returns false. However an attempt ends, it leaves through Leave(). Each step that
// can meet another machine's work in between says whether the whole attempt is worth another try.
// A record that may already stand in the log (kept from an append that ended unknown, or tried again
// after its line did not read back) is looked for first, so that it never stands there twice.
class Appender {
public:
    Appender(LogFileSteps& steps, const std::string& folder, const std::string& fileName,
             const std::string& record, const std::atomic<bool>* abandoned, LogLock& lock, bool lookFirst)
        : fs_(steps), path_(folder + fileName), oldPath_(folder + "Old" + fileName), line_(StoredLine(record)),
          abandoned_(abandoned), lock_(lock), lookFirst_(lookFirst)
    {
    }

    enum class Try { Done, Again };
    LogAppendResult result;

    Try Attempt();

private:
    enum class FirstLine { Plain, Scrambled, Vanished, Unreadable };

    // The steps, in their order.
    void Begin();
    bool LookAtTheFile();
    bool TakeOffReadOnly();
    bool CheckTheFormat();
    bool MoveAside();
    bool OpenForAppending();
    bool LookForTheLine();
    bool RepairTheLineEnd();
    bool WriteTheLine();
    bool CheckTheLine();
    void SetReadOnly();
    Try Leave();

    // How a step ends the attempt; each returns false, for the step to return.
    bool GiveUp();
    bool Again();
    bool OldNameTaken();
    bool AlreadyThere();

    bool Abandoned() const { return abandoned_ && abandoned_->load(); }
    bool MayChange() { return !Abandoned() && lock_.StillHeld(); }
    void Remember(const struct stat& st);
    FirstLine ReadFirstLine();
    bool OpenRefused(int error);
    bool WriteAll(int fd, const std::string& bytes);
    void Sync(int fd);
    bool LineIsWhole(off_t end, const std::string& bytes);
    void TakeBack();
    void MakeReadOnly(int fd, mode_t mode);
    void PutBackReadOnly();
    bool IsTheLog(int fd, struct stat& st);
    bool ChangeModeByName(mode_t mode);
    int Out() const { return out_->get(); }

    LogFileSteps& fs_;
    const std::string path_, oldPath_, line_;
    const std::atomic<bool>* abandoned_;
    LogLock& lock_;
    bool lookFirst_;

    // The file as this append first looked at it, kept across attempts.
    struct Sight {
        dev_t dev;
        ino_t ino;
        mode_t mode;
    };
    std::optional<Sight> sight_;
    mode_t remembered_ = 0;   // the file's own permission bits, from before this append

    // What the current attempt has done: Begin() clears it, Leave() goes by it.
    Try next_ = Try::Done;
    bool found_ = false;          // the log was there at the look
    bool exists_ = false;         // ... and still is, to be appended to (not moved aside)
    bool madeWritable_ = false;   // this attempt took the read-only state off
    bool created_ = false;        // this attempt made the file
    bool readOnlyAgain_ = false;  // ... and set the read-only state again after the record got in
    std::optional<Fd> modeFd_;    // the handle the read-only state was taken off through
    std::optional<Fd> out_;       // the handle appended through
    bool outIsLog_ = false;       // ... and it is a regular file
    off_t formerLength_ = 0;
    std::string bytes_;           // the line, after the line end that a last line cut off lacks
    size_t written_ = 0;          // ... of which this attempt wrote so many
};

Appender::Try Appender::Attempt()
{
    Begin();
    if (LookAtTheFile()
        && TakeOffReadOnly()
        && CheckTheFormat()
        && OpenForAppending()
        && LookForTheLine()
        && RepairTheLineEnd()
        && WriteTheLine()
        && CheckTheLine())
        SetReadOnly();
    return Leave();
}

void Appender::Begin()
{
    next_ = Try::Done;
    found_ = exists_ = madeWritable_ = created_ = readOnlyAgain_ = outIsLog_ = false;
    out_.reset();
    modeFd_.reset();
    formerLength_ = 0;
    bytes_.clear();
    written_ = 0;
}

// Only a regular file of that name is the log. A folder, a FIFO (whose opening would wait for a
// writer for ever) or a symbolic link (which would have the record written, and the read-only
// state set, wherever it points: another user's file, or a new file anywhere) cannot be opened
// as the log.
bool Appender::LookAtTheFile()
{
    struct stat st;
    if (fs_.Lstat(path_, &st) != 0) {
        if (errno != ENOENT)
            return GiveUp();   // the folder cannot be reached
        return true;           // the first append makes the log
    }
    // Another account's file is not this child's log, whatever its name: its mode is not changed and
    // nothing is written into it.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return GiveUp();
    found_ = exists_ = true;
    Remember(st);
    return true;
}

// A file that an earlier attempt of this append already looked at keeps the bits it had then: that
// attempt took its read-only state off, and putting it back may have failed (a server refusing), so
// write bits met now need not be the file's own.
void Appender::Remember(const struct stat& st)
{
    if (!sight_ || sight_->dev != st.st_dev || sight_->ino != st.st_ino)
        sight_ = Sight{st.st_dev, st.st_ino, mode_t(st.st_mode & 07777)};
    remembered_ = sight_->mode;
}

// Through a handle, never by the name, which could lead through a link another account put there.
// A failure shows when opening.
bool Appender::TakeOffReadOnly()
{
    if (!found_ || (remembered_ & S_IWUSR))
        return true;
    modeFd_.emplace(fs_, fs_.OpenToChangeMode(path_));
    struct stat st;
    if (modeFd_->get() >= 0 && IsTheLog(modeFd_->get(), st))
        madeWritable_ = fs_.Fchmod(modeFd_->get(), (remembered_ & kPermissionBits) | S_IWUSR) == 0;
    return true;
}

// Whether a handle is the file this append looked at: a regular file of this user's, the same one.
bool Appender::IsTheLog(int fd, struct stat& st)
{
    return fs_.Fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && sight_
           && st.st_dev == sight_->dev && st.st_ino == sight_->ino;
}

bool Appender::CheckTheFormat()
{
    if (!exists_)
        return true;
    switch (ReadFirstLine()) {
    case FirstLine::Vanished:
        return Again();
    case FirstLine::Unreadable:
        return GiveUp();
    case FirstLine::Plain:
        return MoveAside();
    case FirstLine::Scrambled:
        break;
    }
    return true;
}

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

bool Appender::MoveAside()
{
    if (!MayChange())
        return GiveUp();
    if (fs_.RenameNoReplace(path_, oldPath_) != 0) {
        if (errno == ENOENT)
            return Again();
        if (errno != EEXIST)
            return GiveUp();
        return OldNameTaken();
    }
    // The read-only state taken off went aside with the old log, which is not appended to again; the
    // new log in its place gets the old one's bits once the record is in.
    exists_ = madeWritable_ = false;
    return true;
}

// Opening changes nothing of a log that is there, and a new one is made by exclusive create: the lock
// is looked at again only before what changes the file, which saves a server's round trips.
bool Appender::OpenForAppending()
{
    if (Abandoned())
        return GiveUp();
    // Read access too, for the look at the last byte.
    const int fd = fs_.Open(path_, O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC
                                       | (exists_ ? 0 : O_CREAT | O_EXCL),
                            0666);
    const int error = errno;
    out_.emplace(fs_, fd);
    if (fd < 0)
        return OpenRefused(error);
    created_ = !exists_;
    struct stat st;
    if (fs_.Fstat(Out(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        TakeBack();   // a file this attempt made (a server that shows it as another account's) goes again
        return GiveUp();
    }
    if (exists_ && (st.st_dev != sight_->dev || st.st_ino != sight_->ino))
        return Again();   // another file took the log's name between the steps
    if (created_)
        sight_ = Sight{st.st_dev, st.st_ino, mode_t(st.st_mode & 07777)};
    outIsLog_ = true;
    formerLength_ = st.st_size;
    if (!found_)
        remembered_ = st.st_mode & 07777;
    return true;
}

bool Appender::OpenRefused(int error)
{
    if (exists_ && error == ENOENT)
        return Again();   // moved away between the steps
    if (!exists_ && error == EEXIST)
        return Again();   // made by another copy between the steps
    if (exists_ && (error == EACCES || error == EPERM) && (madeWritable_ || (remembered_ & S_IWUSR)))
        return Again();   // set read-only again by another machine after this copy's chmod
    return GiveUp();
}

// Whether the line stands in the log already, read through a handle of its own past this machine's
// cache.
bool Appender::LookForTheLine()
{
    if (!lookFirst_ || formerLength_ < off_t(line_.size()))
        return true;
    Fd in(fs_, fs_.Open(path_, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
    if (in.get() < 0)
        return GiveUp();
    ::posix_fadvise(in.get(), 0, 0, POSIX_FADV_DONTNEED);
    std::string data;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = fs_.Pread(in.get(), buf, sizeof buf, off_t(data.size()));
        if (n < 0)
            return GiveUp();
        if (n == 0)
            break;
        data.append(buf, size_t(n));
        if (data.size() > kMostLogBytes)
            return GiveUp();
    }
    for (size_t at = data.find(line_); at != std::string::npos; at = data.find(line_, at + 1))
        if (at == 0 || data[at - 1] == '\n')
            return AlreadyThere();
    return true;
}

// A last line cut off by a crash gets its line end, so that the record stands on its own line.
bool Appender::RepairTheLineEnd()
{
    if (formerLength_ > 0) {
        char last = '\n';
        if (fs_.Pread(Out(), &last, 1, formerLength_ - 1) == 1)
            bytes_ = last == '\r' ? "\n" : last == '\n' ? "" : "\r\n";
    }
    bytes_ += line_;
    return true;
}

bool Appender::WriteTheLine()
{
    if (!MayChange()) {
        TakeBack();   // a file this attempt made stays empty
        return GiveUp();
    }
    if (WriteAll(Out(), bytes_))
        return true;
    TakeBack();
    return GiveUp();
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
        written_ = done;
    }
    return true;
}

// Every line is read back from the server, also after a sync that went well: a server that another
// machine wrote to at the same place acknowledges both writes. A line that does not read back is
// taken back where that is safe and tried again, looked for first.
bool Appender::CheckTheLine()
{
    const off_t position = fs_.Position(Out());
    const off_t end = position > 0 ? position : formerLength_ + off_t(bytes_.size());
    Sync(Out());
    if (LineIsWhole(end, bytes_))
        return true;
    TakeBack();
    lookFirst_ = true;
    return Again();
}

void Appender::Sync(int fd)
{
    // A sync that fails (or that a file cannot have) shows in the reading back.
    fs_.Fsync(fd);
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

// Whole or not at all: the file goes back to what it was, as far as that is safe. Only a file that
// ends exactly with the bytes this attempt wrote is cut; one that grew otherwise (another machine
// wrote, or its length cannot be told) keeps every byte. A file this attempt made goes again only
// while it is empty and still under the log's name. The read-only state goes back on the way out.
void Appender::TakeBack()
{
    struct stat st;
    if (fs_.Fstat(Out(), &st) != 0)
        return;
    if (written_ > 0 && st.st_size == formerLength_ + off_t(written_)) {
        if (fs_.Ftruncate(Out(), formerLength_) != 0)
            return;
        fs_.Fsync(Out());
        st.st_size = formerLength_;
    }
    struct stat named;
    if (created_ && st.st_size == 0 && fs_.Lstat(path_, &named) == 0 && named.st_dev == st.st_dev
        && named.st_ino == st.st_ino)
        fs_.Unlink(path_);
}

void Appender::SetReadOnly()
{
    MakeReadOnly(Out(), remembered_ & kPermissionBits & ~kWriteBits);
    readOnlyAgain_ = true;
    result.kind = LogAppendResult::Written;
}

// Read-only again whenever the file system lets it: through the handle, or, when the handle died
// with the connection, through a new one once the connection is back.
void Appender::MakeReadOnly(int fd, mode_t mode)
{
    for (size_t attempt = 0;; ++attempt) {
        if (fs_.Fchmod(fd, mode) == 0 || ChangeModeByName(mode))
            return;
        if (attempt == std::size(kReadOnlyPausesMs))
            return;
        fs_.Pause(std::chrono::milliseconds(kReadOnlyPausesMs[attempt]));
    }
}

// The one way out of an attempt, whichever step ended it. The log is read-only between appends: a
// read-only state that this attempt took off goes back unless SetReadOnly saw to it, also before
// another attempt, which must not meet the write bits as the file's own.
Appender::Try Appender::Leave()
{
    if (madeWritable_ && !readOnlyAgain_)
        PutBackReadOnly();
    out_.reset();
    return next_;
}

// Through the handle where the attempt holds the log open, or the one it took the read-only state
// off through; else, when those died with the connection, through a new one.
void Appender::PutBackReadOnly()
{
    const mode_t mode = remembered_ & kPermissionBits;
    if (outIsLog_ && fs_.Fchmod(Out(), mode) == 0)
        return;
    if (modeFd_ && modeFd_->get() >= 0 && fs_.Fchmod(modeFd_->get(), mode) == 0)
        return;
    ChangeModeByName(mode);
}

// Through a handle opened by the name without following a link, and only while the name is still
// the file this append looked at: a folder, FIFO, link or another account's file that took its place
// in between is not the log's to change.
bool Appender::ChangeModeByName(mode_t mode)
{
    Fd f(fs_, fs_.OpenToChangeMode(path_));
    struct stat st;
    return f.get() >= 0 && IsTheLog(f.get(), st) && fs_.Fchmod(f.get(), mode) == 0;
}

bool Appender::GiveUp()
{
    result.kind = LogAppendResult::NotWritten;
    next_ = Try::Done;
    return false;
}

bool Appender::Again()
{
    next_ = Try::Again;
    return false;
}

// The record stands in the log already: written by an append whose outcome was not known.
bool Appender::AlreadyThere()
{
    result.kind = LogAppendResult::Written;
    next_ = Try::Done;
    return false;
}

// An old-format log cannot be moved aside: the "Old" name is taken.
bool Appender::OldNameTaken()
{
    result = {LogAppendResult::Failed, EEXIST, oldPath_};
    next_ = Try::Done;
    return false;
}

} // namespace

namespace {

// One record, tried again a few times when another machine's work met it between two steps.
LogAppendResult AppendOne(LogFileSteps& steps, const std::string& folder, const std::string& fileName,
                          const std::string& record, const std::atomic<bool>* abandoned, LogLock& lock,
                          bool lookFirst)
{
    Appender appender(steps, folder, fileName, record, abandoned, lock, lookFirst);
    for (size_t attempt = 0;; ++attempt) {
        if (appender.Attempt() == Appender::Try::Done)
            break;
        if (attempt == std::size(kRetryPausesMs) || (abandoned && abandoned->load())) {
            appender.result.kind = LogAppendResult::NotWritten;
            break;
        }
        steps.Pause(std::chrono::milliseconds(kRetryPausesMs[attempt]));
    }
    return appender.result;
}

// The kept records of the log, oldest first, and then `record` (if any) under one lock. The first
// that cannot be written ends it: the log keeps the order in which the series were played. A record
// that is no longer kept when the lock is taken (another append of this program wrote it, or it
// could not be kept) is looked for before it is written, as is every kept record but this append's.
LogAppendResult WriteRecords(LogFileSteps& steps, const std::string& folder, const std::string& fileName,
                             const std::string* record, const std::atomic<bool>* abandoned)
{
    const IgnoreFileSizeSignal noSignal;
    const std::string path = folder + fileName;
    if (record)
        KeepRecord(path, *record);
    else if (KeptRecords(path).empty())
        return {LogAppendResult::Written, 0, {}};   // nothing waits: the server is not asked
    // A mount that saw a request fail may fail every request for a while (smbnetfs: 3 s, with EIO);
    // the folder is looked at again within the lock's patience.
    FolderSight sight = LookAtLogFolder(steps, folder);
    for (const auto until = steps.Clock() + kLockPatience;
         !sight.seen && sight.error == EIO && steps.Clock() < until && !(abandoned && abandoned->load());) {
        steps.Pause(kFolderLookPause);
        sight = LookAtLogFolder(steps, folder);
    }
    if (!LogFolderTrusted(steps, folder, sight))
        return {};
    LogLock lock(steps, path, abandoned);
    if (lock.state() == LogLock::State::Busy || lock.state() == LogLock::State::Failed)
        return {};
    std::vector<std::string> records = KeptRecords(path);
    const std::string line = record ? StoredLine(*record) : std::string();
    const auto own = std::find_if(records.begin(), records.end(),
                                  [&](const std::string& r) { return StoredLine(r) == line; });
    const bool ownKept = record && own != records.end();
    if (record && !ownKept)
        records.push_back(*record);
    LogAppendResult result{LogAppendResult::Written, 0, {}};
    std::vector<std::string> done;
    for (auto r = records.begin(); r != records.end(); ++r) {
        const bool mine = record && StoredLine(*r) == line;
        result = AppendOne(steps, folder, fileName, *r, abandoned, lock, !(mine && ownKept));
        if (result.kind != LogAppendResult::Written)
            break;
        done.push_back(*r);
    }
    ForgetKeptRecords(path, done);
    if (!done.empty())
        NoteLogFolderWritten(folder, sight);
    return result;
}

} // namespace

LogAppendResult WriteLogLine(LogFileSteps& steps, const std::string& folder, const std::string& fileName,
                             const std::string& record, const std::atomic<bool>* abandoned)
{
    return WriteRecords(steps, folder, fileName, &record, abandoned);
}

LogAppendResult WriteKeptLogLines(LogFileSteps& steps, const std::string& folder, const std::string& fileName,
                                  const std::atomic<bool>* abandoned)
{
    return WriteRecords(steps, folder, fileName, nullptr, abandoned);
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

namespace {
bool ReadLogLinesOrThrow(const std::string& path, std::vector<std::string>& lines);
} // namespace

LogReading ReadLogQuietly(const std::string& folder, const std::string& fileName)
{
    LogReading out;
    out.path = folder + fileName;
    try {
        if (ReadLogLinesOrThrow(out.path, out.lines))
            out.result = LogReading::Read;
        else
            out.result = LogReading::Missing;
    } catch (const std::system_error& e) {
        out.result = LogReading::Failed;
        out.error = e.code().value();
    } catch (...) {
        out.result = LogReading::Failed;
        out.error = ENOMEM;
    }
    return out;
}

bool ReadLogLines(const std::string& folder, const std::string& fileName, std::vector<std::string>& lines)
{
    LogReading read = ReadLogQuietly(folder, fileName);
    return TakeLogReading(read, lines);
}

LogReading ReadLogCaught(const LogReader& read, const std::string& folder, const std::string& fileName)
{
    try {
        return read(folder, fileName);
    } catch (...) {
        LogReading failed;
        failed.result = LogReading::Failed;
        failed.error = ENOMEM;
        failed.path = folder + fileName;
        return failed;
    }
}

bool TakeLogReading(LogReading& read, std::vector<std::string>& lines)
{
    switch (read.result) {
    case LogReading::Missing:
        ShowLogMessage("Keine Protokolldatei vorhanden!");
        return false;
    case LogReading::Failed:
        throw std::system_error(read.error, std::generic_category(), read.path);
    case LogReading::Read:
        break;
    }
    lines.swap(read.lines);
    return true;
}

namespace {

// False for a missing file; throws std::system_error when it cannot be read.
bool ReadLogLinesOrThrow(const std::string& path, std::vector<std::string>& lines)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    const std::shared_ptr<LogFileSteps> steps = CurrentLogFileSteps();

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

} // namespace

void AppendLogLine(const std::string& fileName, const std::string& record)
{
    AppendLogLine(LogFolder, fileName, record);
}

bool ReadLogLines(const std::string& fileName, std::vector<std::string>& lines)
{
    return ReadLogLines(LogFolder, fileName, lines);
}

} // namespace qd
