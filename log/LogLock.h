#pragma once
// The lock that lets one copy of the program at a time append to a practice log: on this machine and
// on every machine that shares the log's folder on a file server. It is a folder beside the log, its
// name followed by ".lock": making a folder is decided by the server alone on SMB, NFS and sftp
// (neither flock nor O_APPEND reaches the server, and some SMB clients, smbnetfs among them, make a
// file with O_EXCL without asking the server whether it exists). The file "holder" in it says who
// holds it: host, process, time and a random token.
//
// A lock whose holder can no longer be at work is stale and is broken: one of this machine whose
// process is gone; one of this process's that none of its appends holds (an SMB server refuses to
// delete a file while another machine reads it, so giving a lock back can fail for good); any lock
// this process has seen unchanged (the same token) for longer than kLockStale; one that names no
// holder yet and that the waiting append has seen so for kLockBeingMade; one whose own time is more than a day old. An append never changes
// the log once it has held the lock for kLockHold (StillHeld says so), far less than kLockStale, so a
// lock judged stale by time belongs to no copy still at work, short of a server that holds one call
// for longer than that; a copy that made a lock and has not named itself in it by kLockBeingMade
// finds it gone or another's when it looks before writing.
// Breaking moves the lock aside to a name of this copy's own and checks that what it moved is the lock
// it judged; a live lock moved by mistake is put back, and its holder finds at its next StillHeld that
// the lock is no longer its own.
//
// Readers of the log do not take it. Every file call goes through LogFileSteps; nothing is shown.

#include "log/LogFileSteps.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

namespace qd {

inline constexpr std::chrono::milliseconds kLockPatience{10000};   // waiting for another holder
inline constexpr std::chrono::milliseconds kLockHold{20000};       // the longest an append changes the log
inline constexpr std::chrono::milliseconds kLockStale{60000};      // seen this long, a lock is dead
inline constexpr std::chrono::milliseconds kLockBeingMade{2000};   // ... one that names no holder

// What a lock file says of its holder.
struct LockHolder {
    std::string host;
    long long pid = 0;
    long long time = 0;   // seconds since 1970, the holder's clock
    std::string token;
};

// The lock file's text, and back; nullopt for a text that is not a whole lock file (one being
// written, or not made by this program).
std::string LockFileText(const LockHolder& holder);
std::optional<LockHolder> ParseLockFile(const std::string& text);

class LogLock {
public:
    enum class State {
        Held,     // this copy holds the lock
        Busy,     // another holds it beyond the patience, or the caller stopped waiting
        Failed,   // the lock file could not be made (the server, a full disk): nothing may be written
        None,     // the folder takes no file of this copy's (read-only to it): going on without a lock,
                  // as the log's own steps will fail or succeed alone
    };

    // Takes the lock of logPath, waiting up to kLockPatience, or until *abandoned.
    LogLock(LogFileSteps& steps, const std::string& logPath, const std::atomic<bool>* abandoned = nullptr);
    // Gives the lock back if it is still this copy's.
    ~LogLock();
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;

    State state() const { return state_; }
    // Whether this copy may change the log now: it holds the lock (or goes without one), has not held
    // it for kLockHold yet, and the lock file is still its own.
    bool StillHeld();

private:
    enum class Judged { Gone, Live, Stale };
    bool TryToMake();
    Judged Judge();
    void Break();
    std::optional<std::string> ReadLock(const std::string& path);
    // Its token, or what identifies a lock that names no holder; `text` is what ReadLock read of it.
    std::string Identity(const std::string& path, const std::optional<std::string>& text);
    void Remove(const std::string& path);

    LogFileSteps& fs_;
    const std::string path_;
    LockHolder me_;
    State state_ = State::Busy;
    std::chrono::steady_clock::time_point taken_{}, confirmed_{};   // made; last found its own
    std::string judgedKey_;   // the stale lock Judge saw: its token, or its folder's identity
    std::string unnamedKey_;   // a lock without a holder's name this append has seen, and since when
    std::chrono::steady_clock::time_point unnamedSince_{};
};

} // namespace qd
