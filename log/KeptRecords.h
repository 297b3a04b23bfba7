#pragma once
// Records that did not reach their log yet, kept on this machine until an append gets them there: in
// the user's state folder, $XDG_STATE_HOME/quindaro/kept (~/.local/state/quindaro/kept without it).
// An append keeps its record here before it touches the log and forgets it once the record stands in
// the log, so that neither a server that stops answering nor a program that ends meanwhile loses it.
// One line per record, "<log path> TAB <scrambled record>", oldest first; at most kMostKept records,
// the oldest dropped beyond. The file is replaced whole (written beside it, then renamed), under a
// lock of this process and an flock of the file for the other copies of this user.
// This module writes nothing into any log and shows nothing.

#include <string>
#include <vector>

namespace qd {

inline constexpr size_t kMostKept = 1000;

// The file, from the environment as it is now.
std::string KeptRecordsPath();

// Adds the record for the log; false when it cannot be kept (the state folder not writable, a log
// path with a line break or tab in it).
bool KeepRecord(const std::string& logPath, const std::string& record);

// The records kept for the log, oldest first.
std::vector<std::string> KeptRecords(const std::string& logPath);

// Drops one kept copy of each record for the log.
void ForgetKeptRecords(const std::string& logPath, const std::vector<std::string>& records);

} // namespace qd
