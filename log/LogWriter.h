#pragma once
// Appending a series record without holding up the window. The file work (WriteLogLine) runs on a
// thread of its own, so that a file server that stops answering cannot freeze the window; the
// outcome is reported on the window's thread, once: "Fehler beim Schreiben der Logdatei!" when the
// record was not written, the error box of an unexpected error when the old log's "Old" name is
// taken. When the append has not ended within the patience (measured by the tick counter of
// base/Platform.h), the record counts as not written and the message is shown then; the thread is
// told to write nothing it has not begun, and whatever it ends with later is not reported again.
// A thread stuck in the system is left behind: the program can end without it (ProgramMayEnd).
// The record itself is not lost: it stays kept on this machine and goes into the log at a later
// append, or at the next start. A message waits while the child answers an exercise.
// The window's thread must run an event loop for the reports.

#include <cstdint>
#include <functional>
#include <string>

namespace qd {

inline constexpr uint32_t kLogPatienceMs = 10000;

// Starts appending the record to folder + fileName and returns at once.
void AppendLogLineInBackground(const std::string& folder, const std::string& fileName, const std::string& record);

// Writes the records kept for folder + fileName on a thread of its own and reports nothing: called
// at start, so that a record kept at the end of the last run does not wait for the next series.
void WriteKeptLogLinesInBackground(const std::string& folder, const std::string& fileName);

// Tells whether the child is answering an exercise now (window's thread); a message of the log
// waits until it is not: at the series' summary, or once its window is closed.
void SetChildAnswering(std::function<bool()> answering);

// Appends started and neither reported nor given up yet (read on the window's thread).
int LogAppendsUnreported();

// Threads of appends that have not ended, including those given up on.
int LogWritersRunning();

// Called after the event loop ended, before EndProgramIfLogWriterStuck: the appends not reported yet
// get the rest of their patience, and their outcome is reported as during the run (a record that
// could not be written is not lost without a word because the child closed the program at once).
// Returns when none is left unreported.
void ReportLogAppendsBeforeEnd();

// Called after the event loop ended. An append still at work gets up to 2 s to finish; one still
// stuck in the system then is left behind: the process ends with exit code `code` at once, without
// running what that thread might still use. Returns when no append is at work.
void EndProgramIfLogWriterStuck(int code);

} // namespace qd
