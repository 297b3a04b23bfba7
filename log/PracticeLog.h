#pragma once
// The practice log file: one scrambled line per logged series, appended and read back whole. Each
// byte of a record is stored exclusive-or'ed with LogMask and every line ends with CR LF. Between
// writes the file is read-only, which on this system means it has no write permission bits; its
// other permission bits are kept, but never a setuid, setgid or sticky bit. Only a regular file of
// the running user's is the log: nothing is written into another account's file, and a mode is only
// ever changed through a handle, never by a name that another account could turn into a link.
// A log in the older plain format is moved aside to "Old" + name.
// This module never looks inside a record and never creates the folder.
//
// Writers of the log take its lock file (log/LogLock) for the whole append, so that copies of the
// program on this and other machines sharing the folder on a file server neither lose nor interleave
// lines; readers take nothing. What an older copy without the lock does between two steps (the log
// set read-only again, moved aside) is met by trying again. Every record is kept on this machine
// (log/KeptRecords) until it stands in the log, and written at a later append if this one fails.
// This module shows no message from WriteLogLine; running it off the window's thread is
// log/LogWriter's part.
// The folder is a path that ends with "/" (or is empty for the current folder). Texts are Windows-1252.

#include "log/LogFileSteps.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace qd {

// More than any log of a child can hold: a larger file is not searched for a record.
inline constexpr size_t kMostLogBytes = size_t(64) << 20;

// No byte from 0x20 to 0xFF, which is all a record can hold, turns into CR, LF or NUL under it.
inline constexpr unsigned char LogMask = 0x1F;

// Every byte exclusive-or'ed with LogMask; its own inverse.
std::string ScrambleLogText(const std::string& text);

// How an append ended.
struct LogAppendResult {
    enum Kind { Written, NotWritten, Failed } kind = NotWritten;
    int error = 0;       // Failed: the system's error number
    std::string path;    // Failed: the file it concerns
};

// Appends the record scrambled as one line to folder + fileName, whole or not at all, showing
// nothing, on whatever thread calls it; every file system call on the log's folder goes through
// `steps`. The record is kept first (KeepRecord); under the lock, the records kept earlier for this
// log go in before it, each unless it already stands there. Each line is read back after writing; one
// that does not read back is tried again, looked for first.
// - Written: the record's line is in the log, whole, once; the file is read-only again whenever the
//   file system allows it. The records written are no longer kept.
// - NotWritten: anything on the way failed: the log is another account's file, the folder or file
//   cannot be reached, another copy holds the lock beyond its patience, the file vanished, cannot be
//   read or opened, a write fails part way (disk full, connection lost). A part written is taken
//   back where that is safe. The record stays kept for a later append.
// - Failed: an old-format log cannot be moved aside because the "Old" name is taken; nothing written.
// After NotWritten and Failed the log has the permission bits it had before: a read-only state taken
// off for the append is put back (where the file system allows it), through a handle of the file.
// A file that another machine set read-only again, or moved aside, between two steps is tried again a
// few times (1.5 s of pauses at most). A mount that saw one request fail may fail every request with
// EIO for a while (smbnetfs does for 3 s): the look at the folder and the making of the lock are then
// tried again within the lock's patience. Once *abandoned is true (the caller stopped waiting), nothing
// is written that has not begun to be written. A folder that LogFolderTrusted refuses gets nothing.
// Control bytes in the record (which no record holds) are written as blanks so that the line stays
// one line.
LogAppendResult WriteLogLine(LogFileSteps& steps, const std::string& folder, const std::string& fileName,
                             const std::string& record, const std::atomic<bool>* abandoned = nullptr);

// The records kept for folder + fileName, written as WriteLogLine writes them; Written at once, without
// a look at the folder, when none is kept.
LogAppendResult WriteKeptLogLines(LogFileSteps& steps, const std::string& folder, const std::string& fileName,
                                  const std::atomic<bool>* abandoned = nullptr);

// WriteLogLine on this thread with the current file steps, reporting as the window does: NotWritten
// shows "Fehler beim Schreiben der Logdatei!", Failed throws std::system_error naming the file.
void AppendLogLine(const std::string& folder, const std::string& fileName, const std::string& record);

// Replaces lines with the unscrambled lines of folder + fileName (CR, LF or CR LF end a line) and
// returns true. A missing file shows "Keine Protokolldatei vorhanden!", leaves lines untouched and
// returns false; a file that exists but cannot be read throws std::system_error.
bool ReadLogLines(const std::string& folder, const std::string& fileName, std::vector<std::string>& lines);

// What ReadLogLines does, in two halves: reading alone, with no message and no exception, safe on any
// thread (the viewers read off their window's thread); then, on the window's thread, what the
// reading comes to: the message for a missing log, the exception for a failure, or the lines.
struct LogReading {
    enum Result { Read, Missing, Failed } result = Missing;
    int error = 0;            // errno of a failure
    std::string path;
    std::vector<std::string> lines;
};
LogReading ReadLogQuietly(const std::string& folder, const std::string& fileName);
bool TakeLogReading(LogReading& reading, std::vector<std::string>& lines);
// A window's reader (ReadLogQuietly or a test's) run so that nothing escapes it: an exception (no
// memory for a large log) comes back as a failure to read, for the window to say so.
using LogReader = std::function<LogReading(const std::string& folder, const std::string& fileName)>;
LogReading ReadLogCaught(const LogReader& read, const std::string& folder, const std::string& fileName);

// The same in the configured log folder (LogFolder).
void AppendLogLine(const std::string& fileName, const std::string& record);
bool ReadLogLines(const std::string& fileName, std::vector<std::string>& lines);

} // namespace qd
