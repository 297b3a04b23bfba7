#include "log/LogLock.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qd {
namespace {

constexpr std::chrono::milliseconds kLockPoll{50};
// A lock met is looked at (read, judged) this often while it is waited for; in between only its
// making is tried again, one round trip to the server.
constexpr std::chrono::milliseconds kJudgeEvery{1000};
// A lock given back this soon after it was last found to be this copy's own is unlinked without
// reading it once more: nobody can have judged it stale meanwhile.
constexpr std::chrono::milliseconds kTrustedFor{5000};
constexpr long long kOldByItsOwnTime = 24 * 60 * 60;
constexpr size_t kLockFileMost = 512;
// The file in the lock folder that names its holder.
constexpr const char* kHolderName = "holder";
constexpr int kRemovePausesMs[] = {20, 50, 100, 200, 400};
constexpr const char* kNoHolder = "no holder ";

// The tokens of the locks this process holds now: a lock of this process with another token was left
// behind by it and is nobody's.
class OwnLocks {
public:
    void Add(const std::string& token)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        tokens_.push_back(token);
    }
    void Drop(const std::string& token)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        tokens_.erase(std::remove(tokens_.begin(), tokens_.end(), token), tokens_.end());
    }
    bool Holds(const std::string& token)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        return std::find(tokens_.begin(), tokens_.end(), token) != tokens_.end();
    }

private:
    std::mutex mutex_;
    std::vector<std::string> tokens_;
};

OwnLocks& TheOwnLocks()
{
    static auto* own = new OwnLocks;   // appends left behind on stuck threads may still use it
    return *own;
}

std::string HostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return "?";
    return name;
}

std::string NewToken()
{
    std::random_device device;
    std::mt19937_64 mix((uint64_t(device()) << 32) ^ device() ^ uint64_t(::getpid())
                        ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(mix()));
    return text;
}

bool ProcessGone(long long pid)
{
    if (pid <= 0 || pid != static_cast<pid_t>(pid))
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// When this process first saw each lock it has met, by log and token (or the file's identity): kept
// across appends, so that a lock left by a machine that went down is broken at a later series even
// though each append waits only for its patience.
class Sightings {
public:
    std::chrono::steady_clock::time_point FirstSeen(const std::string& key, std::chrono::steady_clock::time_point now)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (seen_.size() > 256)
            seen_.clear();
        return seen_.try_emplace(key, now).first->second;
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::chrono::steady_clock::time_point> seen_;
};

Sightings& TheSightings()
{
    static auto* sightings = new Sightings;   // appends left behind on stuck threads may still use it
    return *sightings;
}

} // namespace

std::string LockFileText(const LockHolder& holder)
{
    return "quindaro-lock\nhost=" + holder.host + "\npid=" + std::to_string(holder.pid) + "\ntime="
           + std::to_string(holder.time) + "\ntoken=" + holder.token + "\n";
}

std::optional<LockHolder> ParseLockFile(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != "quindaro-lock")
        return std::nullopt;
    LockHolder h;
    bool host = false, pid = false, time = false;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            return std::nullopt;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        try {
            if (key == "host")
                h.host = value, host = true;
            else if (key == "pid")
                h.pid = std::stoll(value), pid = true;
            else if (key == "time")
                h.time = std::stoll(value), time = true;
            else if (key == "token")
                h.token = value;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    // the last line written completes it
    if (!host || !pid || !time || h.token.empty() || text.back() != '\n')
        return std::nullopt;
    return h;
}

LogLock::LogLock(LogFileSteps& steps, const std::string& logPath, const std::atomic<bool>* abandoned)
    : fs_(steps), path_(logPath + ".lock")
{
    me_ = {HostName(), static_cast<long long>(::getpid()), static_cast<long long>(std::time(nullptr)), NewToken()};
    TheOwnLocks().Add(me_.token);   // before the lock is made: no other thread of this process may judge it
    const auto deadline = fs_.Clock() + kLockPatience;
    auto judgeAt = fs_.Clock();
    for (;;) {
        if (TryToMake() || state_ != State::Busy)
            return;
        if (fs_.Clock() >= judgeAt) {
            judgeAt = fs_.Clock() + kJudgeEvery;
            const Judged judged = Judge();
            if (judged == Judged::Stale)
                Break();
            if (judged != Judged::Live)
                continue;
        }
        if (fs_.Clock() >= deadline || (abandoned && abandoned->load()))
            return;
        fs_.Pause(kLockPoll);
    }
}

// True when made; else state_ says Busy (someone holds it), Failed or None.
bool LogLock::TryToMake()
{
    if (fs_.MakeFolder(path_) != 0) {
        const int error = errno;
        // EIO: the server failed this request, or a mount that saw it fail refuses every request
        // for a while (smbnetfs does for 3 s): tried again as if held by another, within the patience.
        state_ = error == EEXIST || error == EIO ? State::Busy
                 : error == EACCES || error == EPERM || error == EROFS ? State::None
                                                                        : State::Failed;
        return false;
    }
    taken_ = confirmed_ = fs_.Clock();
    // Others judge the lock by this text; until it is whole they go by the folder's identity.
    const std::string text = LockFileText(me_);
    const int fd = fs_.Open(path_ + "/" + kHolderName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    const bool made = fd >= 0 || errno != EEXIST;
    const bool whole = fd >= 0 && fs_.Write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0)
        fs_.Close(fd);
    if (!whole) {
        // A holder's file there already: this copy's folder was judged stale and replaced meanwhile.
        if (made)
            Remove(path_);
        state_ = made ? State::Failed : State::Busy;
        return false;
    }
    state_ = State::Held;
    return true;
}

// The holder's text of a lock folder (a lock file of an older kind is read as it is).
std::optional<std::string> LogLock::ReadLock(const std::string& path)
{
    struct stat st;
    if (fs_.Lstat(path, &st) != 0)
        return std::nullopt;
    const int fd = S_ISDIR(st.st_mode) ? fs_.Open(path + "/" + kHolderName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0)
                   : S_ISREG(st.st_mode) ? fs_.Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0)
                                         : -1;
    if (fd < 0)
        return errno == ENOENT && S_ISDIR(st.st_mode) ? std::optional<std::string>(std::string()) : std::nullopt;
    std::string text(kLockFileMost, '\0');
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = fs_.Read(fd, text.data() + got, text.size() - got);
        if (n <= 0)
            break;
        got += size_t(n);
    }
    fs_.Close(fd);
    text.resize(got);
    return text;
}

// A lock folder with what is in it (this program puts only the holder's file there), or what else
// stands at that name. An SMB server refuses to delete a file while another machine reads it (a
// waiting copy judging the lock): that is tried again for a moment.
void LogLock::Remove(const std::string& path)
{
    for (size_t attempt = 0;; ++attempt) {
        const bool holderGone = fs_.Unlink(path + "/" + kHolderName) == 0 || errno == ENOENT;
        if (holderGone && (fs_.RemoveFolder(path) == 0 || errno == ENOENT))
            return;
        if (errno == ENOTDIR) {
            fs_.Unlink(path);
            return;
        }
        if (attempt == std::size(kRemovePausesMs))
            return;
        fs_.Pause(std::chrono::milliseconds(kRemovePausesMs[attempt]));
    }
}

std::string LogLock::Identity(const std::string& path, const std::optional<std::string>& text)
{
    struct stat st;
    const std::optional<LockHolder> holder = text ? ParseLockFile(*text) : std::nullopt;
    if (holder)
        return "token " + holder->token;
    if (fs_.Lstat(path, &st) != 0)
        return {};
    return kNoHolder + std::to_string(st.st_ino) + " " + std::to_string(st.st_mtime) + " "
           + std::to_string(text ? text->size() : 0);
}

LogLock::Judged LogLock::Judge()
{
    struct stat st;
    if (fs_.Lstat(path_, &st) != 0)
        return errno == ENOENT ? Judged::Gone : Judged::Live;
    const std::optional<std::string> text = ReadLock(path_);
    const std::optional<LockHolder> holder = text ? ParseLockFile(*text) : std::nullopt;
    judgedKey_ = Identity(path_, text);
    if (judgedKey_.empty())
        return Judged::Gone;
    if (holder && holder->host == me_.host && ProcessGone(holder->pid))
        return Judged::Stale;
    if (holder && holder->host == me_.host && holder->pid == me_.pid && !TheOwnLocks().Holds(holder->token))
        return Judged::Stale;
    if (holder && holder->time < me_.time - kOldByItsOwnTime)
        return Judged::Stale;
    // A lock that names no holder is made and named in one moment: one that this append has seen so
    // for longer was left by a copy that died (or lost its server) in between. Should that copy go on
    // after all, its look at the lock before writing finds the lock gone or another's. Only this
    // append's own looks count: without a token, another lock made later may look the same.
    const auto now = fs_.Clock();
    if (!holder) {
        if (judgedKey_ != unnamedKey_) {
            unnamedKey_ = judgedKey_;
            unnamedSince_ = now;
        }
        return now - unnamedSince_ >= kLockBeingMade ? Judged::Stale : Judged::Live;
    }
    unnamedKey_.clear();
    return now - TheSightings().FirstSeen(path_ + "\n" + judgedKey_, now) >= kLockStale ? Judged::Stale
                                                                                          : Judged::Live;
}

void LogLock::Break()
{
    const std::string aside = path_ + "." + me_.token;
    if (fs_.RenameNoReplace(path_, aside) != 0) {
        if (errno != ENOENT)
            fs_.Pause(kLockPoll);
        return;
    }
    // A lock without a holder's name is told by its file's identity, which a server may change with
    // the name: any lock still without one is the one judged.
    const std::string moved = Identity(aside, ReadLock(aside));
    const bool judged = moved == judgedKey_ || (moved.rfind(kNoHolder, 0) == 0 && judgedKey_.rfind(kNoHolder, 0) == 0);
    if (judged || fs_.RenameNoReplace(aside, path_) != 0)
        Remove(aside);
}

bool LogLock::StillHeld()
{
    if (state_ == State::None)
        return true;
    if (state_ != State::Held || fs_.Clock() - taken_ >= kLockHold)
        return false;
    const std::optional<std::string> text = ReadLock(path_);
    const std::optional<LockHolder> holder = text ? ParseLockFile(*text) : std::nullopt;
    if (!holder || holder->token != me_.token) {
        if (text)
            state_ = State::Busy;   // another's now: not this copy's to give back
        return false;
    }
    confirmed_ = fs_.Clock();
    return true;
}

LogLock::~LogLock()
{
    if (state_ == State::Held) {
        const std::optional<std::string> text = fs_.Clock() - confirmed_ < kTrustedFor ? std::nullopt : ReadLock(path_);
        const std::optional<LockHolder> holder = text ? ParseLockFile(*text) : std::nullopt;
        if (fs_.Clock() - confirmed_ < kTrustedFor || (holder && holder->token == me_.token))
            Remove(path_);
    }
    // A lock of this process's that could not be removed is nobody's from now on.
    TheOwnLocks().Drop(me_.token);
}

} // namespace qd
