#pragma once
// The class overview as a workbook: the overview sheet (one typed row per child, as the window shows
// it), the matrix of children and modes ("Noten je Übung": grades as texts, coloured by a conditional
// format, and the reasons for help) when the report has one, then a sheet per child that could be
// read with its series of the chosen mode and period, grouped by mode and in time order within a
// mode, and a chart of the percentage right over time, one line per mode. Builds the file's bytes; saving them is the caller's.

#include "teacher/ClassReport.h"

#include <QByteArray>
#include <string>
#include <vector>

namespace qd {

// Empty when the workbook could not be built.
QByteArray ClassWorkbookBytes(const ClassReport& report);

// Sheet names for these names (Windows-1252), as spreadsheets accept them: without the characters
// they forbid (control characters become spaces), at most 31 characters, not beginning or ending with
// an apostrophe or a space, each name once whatever its letter case ("Anna (2)" for a second "Anna").
// UTF-8.
std::vector<std::string> SheetNames(const std::vector<std::string>& names);

} // namespace qd
