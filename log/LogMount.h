#pragma once
// Whether the log folder is still the folder the configuration means. On a school's machines the
// folder usually lies on a file server that is mounted; when the mount is gone (the server's
// connection died and the mount with it, or it was never made), the path leads to the empty local
// folder beneath the mount point, and a record written there would be hidden by the next mount.
//
// The rule: a folder that was a mount point (in the kernel's mount table when the program started,
// in /etc/fstab, or at an earlier append of this run) must be one when the record is written; and
// once a record was written, the folder must stay on that file system (device) for the rest of the
// run. Paths are compared as written in the configuration, made absolute and without "." or ".."
// parts; the mount tables are read as text and never touch the mounted file system.
// This module writes nothing and shows nothing.

#include "log/LogFileSteps.h"

#include <string>
#include <vector>

namespace qd {

// The mount points of a mount table: `field` 4 (from 0) of /proc/self/mountinfo, 1 of /etc/fstab.
// Comment lines are skipped; the octal escapes of blanks and tabs ("\040") are undone.
std::vector<std::string> MountPointsOf(const std::string& table, int field);

// The folder as an absolute path without "." and ".." parts and without a closing "/".
std::string PlainFolderPath(const std::string& folder);

// Remembers whether the folder is a mount point now, from the kernel's mount table only.
// Called once at start, before any window; it does not wait for any server.
void NoteLogFolderAtStart(const std::string& folder);

// What one look at the folder found.
struct FolderSight {
    bool seen = false;        // the folder could be looked at
    int error = 0;            // not seen: the error of the look
    dev_t device = 0;
    bool mountPoint = false;
};

// Looks at the folder (through `steps`) and says whether a record may be written into it now.
FolderSight LookAtLogFolder(LogFileSteps& steps, const std::string& folder);
bool LogFolderTrusted(LogFileSteps& steps, const std::string& folder, const FolderSight& sight);

// After a record was written: the folder's file system for the rest of the run.
void NoteLogFolderWritten(const std::string& folder, const FolderSight& sight);

} // namespace qd
