#pragma once
// Single-instance guard: only one copy of a program file may run at a time. The lock is an flock()ed
// file whose name comes from the real path of the running program file, so two starts of the same
// file meet while a copy in another folder runs freely. The descriptor is close-on-exec and the
// kernel drops the lock when the process dies, so a crashed copy never blocks the next start.
// This module only decides; showing the message and ending the process is the start-up's job.

#include <string>

namespace qd {

enum class InstanceLock { Acquired, AlreadyRunning, Unavailable };

// The real path of the running program file (/proc/self/exe resolved).
std::string ProgramFilePath();

// Lock file for a program path: "<$XDG_RUNTIME_DIR or /tmp>/quindaro-<escaped path>.lock".
std::string LockFileFor(const std::string& programPath);

// Takes the lock for the program path and keeps it until ReleaseSingleInstance() or process end.
// Unavailable: the lock file could not be made (no protection then, and no message).
InstanceLock AcquireSingleInstance(const std::string& programPath);
void ReleaseSingleInstance();

// Caption of the "already running" box: the program file's name without folder, cut before its first
// dot, every letter after the first in lower case ("/usr/bin/QD.exe" -> "Qd").
std::string DefaultApplicationTitle(const std::string& programPath);

} // namespace qd
