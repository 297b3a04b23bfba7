#pragma once
// The series record: the one line of text that a finished series leaves in the practice log, and the
// rule whether it is written at all. The log viewer reads the record back by fixed columns (date in
// 1-8, time of day in 10-17, percentage in 37-39, title from 53 on), so the layout must never shift.
// Building the text is a plain function; LogSeries is the thin link to the configuration and the log
// file. This module does not show anything and does not read the series state itself.

#include <QDateTime>
#include <string>

namespace qd {

struct SeriesState;

// "dd.mm.yy hh:nn:ss" + " %2d ok  " + "%2d falsch  " + "%3d" + "% " + "%5.2f sec" + "  " + title.
// The average is cut to 0 .. 99.99 so that it keeps its 5 places; the percentage is right * 100 /
// (right + wrong) rounded toward zero (0 when nothing was counted). Windows-1252 bytes.
std::string SeriesRecord(const QDateTime& when, int right, int wrong, double averageSeconds,
                         const std::string& title, char decimalSeparator);

// value with two decimals, rounded from its binary value as "%.2f" does, and decimalSeparator in
// place of the point: the one format of thinking times in the summary, the time label and the record.
std::string TwoDecimals(double value, char decimalSeparator);

// The system's decimal separator as one Windows-1252 byte ("." when it has no such byte).
char SystemDecimalSeparator();

// Whether a finished series goes into the log: the log is on and right + wrong >= minimumLog.
bool ShouldLog(bool logEnabled, int minimumLog, int right, int wrong);

// The summary's last step: starts appending the record to "qd.log" in the configured log folder when
// ShouldLog holds for the configured values, and returns at once; the log writer reports failures
// itself, later, on the window's thread (log/LogWriter.h).
void LogSeries(const std::string& record, int right, int wrong);

// The whole last step of the summary, fit for TForm2::SeriesEnded: the record of the series
// (time stamp now, average TotalThinkTime / max(RightCount, 1), the system's decimal separator, the
// summary title without its enclosing quotes) handed to LogSeries.
void WriteSeriesRecord(const SeriesState& series, const std::string& summaryTitle);

} // namespace qd
