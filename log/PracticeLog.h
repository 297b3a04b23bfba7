#pragma once
// The practice log file: one scrambled line per logged series, appended and read back whole. Each
// byte of a record is stored exclusive-or'ed with LogMask and every line ends with CR LF. Between
// writes the file is read-only, which on this system means it has no write permission bits; its
// other permission bits are kept. A log in the older plain format is moved aside to "Old" + name.
// This module never looks inside a record and never creates the folder.
//
// Writers of the log take an exclusive flock on the log folder itself for the whole append, readers a
// shared one, so that two copies of the program sharing a folder neither lose nor interleave lines.
// The folder is a path that ends with "/" (or is empty for the current folder). Texts are Windows-1252.

#include <string>
#include <vector>

namespace qd {

// No byte from 0x20 to 0xFF, which is all a record can hold, turns into CR, LF or NUL under it.
inline constexpr unsigned char LogMask = 0x1F;

// Every byte exclusive-or'ed with LogMask; its own inverse.
std::string ScrambleLogText(const std::string& text);

// Appends the record scrambled as one line to folder + fileName, whole or not at all. A file that
// cannot be opened, or a write that fails part way (disk full, file size limit), shows "Fehler beim
// Schreiben der Logdatei!" and leaves the file as it was. Control bytes in the record (which no
// record holds) are written as blanks so that the line stays one line. Failing to read an existing
// file's first line or to move an old-format log aside throws std::system_error before anything is
// written.
void AppendLogLine(const std::string& folder, const std::string& fileName, const std::string& record);

// Replaces lines with the unscrambled lines of folder + fileName (CR, LF or CR LF end a line) and
// returns true. A missing file shows "Keine Protokolldatei vorhanden!", leaves lines untouched and
// returns false; a file that exists but cannot be read throws std::system_error.
bool ReadLogLines(const std::string& folder, const std::string& fileName, std::vector<std::string>& lines);

// The same in the configured log folder (LogFolder).
void AppendLogLine(const std::string& fileName, const std::string& record);
bool ReadLogLines(const std::string& fileName, std::vector<std::string>& lines);

} // namespace qd
