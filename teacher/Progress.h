#pragma once
// The progress of a child over time, taken from the practice log: each series record read back into
// its numbers, the records grouped by exercise mode, a choice of mode and period, the points of the
// progress chart (thinned out for drawing), a short text that says what the chart shows, and the
// records as a table for spreadsheets. Plain functions over the log's lines; nothing here reads the
// file, draws or shows anything (the window TVerlauf does that). Titles are Windows-1252 as in the
// log; only the table is UTF-8.

#include <QDateTime>
#include <QPointF>
#include <string>
#include <string_view>
#include <vector>

namespace qd {

// One series record of the log, as the summary wrote it.
struct SeriesEntry {
    QDate date;              // local date and time of the record; the two-digit year is read as 20yy
    QTime time;
    qint64 ms = 0;           // the same moment in milliseconds since 1970, for ordering and the axis
    int right = 0;
    int wrong = 0;
    int percent = 0;         // right * 100 / (right + wrong), as written
    int centiSeconds = 0;    // average thinking time in hundredths of a second, as written
    std::string title;       // the mode's title, Windows-1252

    double Seconds() const { return centiSeconds / 100.0; }
    void SetWhen(const QDateTime& when);
    bool operator==(const SeriesEntry&) const = default;
};

// A record longer than this holds no title of the program; it counts as damaged.
inline constexpr size_t MaxRecordLength = 255;

// Reads one log line written by SeriesRecord: "dd.mm.yy hh:nn:ss" " %2d ok  " "%2d falsch  " "%3d% "
// "%5.2f sec  " title, the decimal separator "," or ".", each number exactly as printf writes it, so
// that SeriesRecord gives the line back from what is read. False for anything else: a torn or
// cut line, a date or time that does not exist, a percentage that does not follow from the counts,
// control bytes, no title, a line longer than MaxRecordLength.
bool ParseSeriesRecord(const std::string& line, SeriesEntry& entry);

// The records of a log and how many of its lines were skipped as damaged.
struct ProgressLog {
    std::vector<SeriesEntry> entries;   // in time order; records of the same moment in file order
    int damaged = 0;
};
// The records of unscrambled log lines. Only records of the program's own exercise modes count: a
// line with any other title is damaged too, so that no log brings more modes than the program has.
ProgressLog ReadProgress(const std::vector<std::string>& logLines);
// The same straight from a log's bytes as stored (scrambled; CR, LF or CR LF end a line), in time and
// memory linear in its size: no line is copied out. What follows the last line end is left out, as a
// record still being written.
ProgressLog ReadStoredProgress(std::string_view stored);

// The titles of the modes in the log, each once, in the order they are shown and coloured.
std::vector<std::string> ModeTitles(const ProgressLog& log);

// A choice of days: all, the last 30 or 7 days before now, or a free period from one day to another,
// both days whole.
struct Period {
    enum Kind { All, Last30Days, Last7Days, Free };
    Kind kind = All;
    QDate from, to;   // a free period's first and last day

    constexpr Period(Kind k = All) : kind(k) {}
    // The free period of these days, in either order.
    static Period Between(const QDate& a, const QDate& b);
    bool operator==(const Period&) const = default;
};

// The moments (milliseconds since 1970) a period takes in before `now`, both ends included.
struct MsSpan {
    qint64 first, last;
    bool Holds(qint64 ms) const { return ms >= first && ms <= last; }
};
MsSpan SpanOf(const Period& period, const QDateTime& now);

// The entries of one mode (or all modes for an empty title) within the period before `now`. The
// last 7 days are the records from now minus 7 days on, later ones (a clock set back) included; a
// free period those from the start of its first day to the end of its last.
std::vector<SeriesEntry> SelectEntries(const std::vector<SeriesEntry>& entries, const std::string& title,
                                       Period period, const QDateTime& now);

// At most about maxPoints of the points (x ascending) that draw the same line at that width: the
// x range is cut into maxPoints / 2 equal slices, and each slice keeps its lowest and highest point
// in their order, so peaks and dips survive. The first and last point are always kept; with no
// more than maxPoints points all are kept.
std::vector<QPointF> ThinOut(const std::vector<QPointF>& points, int maxPoints);

// What the chart draws for one mode: percentage and thinking time over time, x in milliseconds
// since 1970 (the time axis), thinned out to maxPoints.
struct ModeLine {
    std::string title;
    int colourIndex = 0;            // the mode's place in ModeTitles, so colours stay when choosing
    std::vector<QPointF> percent;
    std::vector<QPointF> seconds;
};
struct ChartData {
    std::vector<ModeLine> lines;
    qint64 firstMs = 0, lastMs = 0;   // the time axis, at least MinAxisDays wide
    double maxSeconds = 0;            // the highest thinking time shown
};
// The time axis spans at least this many days, so that each of its dates differs: around the records
// when they lie closer together, the days up to `now` when there are none.
inline constexpr int MinAxisDays = 6;
ChartData BuildChart(const std::vector<SeriesEntry>& selected, const std::vector<std::string>& allTitles,
                     int maxPoints, const QDateTime& now);

// The chart in words, one sentence per mode: "Griechische Buchstaben: 12 Übungsreihen, zuerst 80 %,
// zuletzt 95 %, im Mittel 88 % richtig." An empty selection gives NoSeriesText.
std::string DescribeProgress(const std::vector<SeriesEntry>& selected);

// The thinking times in words, one sentence per mode: "Winkel schätzen: Bedenkzeit zuerst 4,50 s,
// zuletzt 1,00 s, im Mittel 35,16 s." An empty selection gives NoSeriesText.
std::string DescribeThinkingTimes(const std::vector<SeriesEntry>& selected);

// One exercise mode's series within a selection, summed up for tables.
struct ModeStatistics {
    std::string title;        // Windows-1252
    int series = 0;
    QDate firstDate, lastDate;
    double meanPercent = 0;   // the mean of the series' percentages
    int latestPercent = 0;    // the percentage of the last series
    double meanSeconds = 0;   // the mean of the series' average thinking times
};
// One entry per mode of the selection (in time order), the modes in the order of ModeTitles.
std::vector<ModeStatistics> StatisticsByMode(const std::vector<SeriesEntry>& selected);

inline constexpr const char* NoSeriesText = "Noch keine \xDC" "bungsreihen im Protokoll.";

// The entries as a table for German spreadsheets: UTF-8 with a byte-order mark, ";" between
// fields, CR LF after each row, the header Datum;Uhrzeit;Richtige Lösungen;Falsche Lösungen;Prozent;
// Bedenkzeit (s);Übung (no word a spreadsheet takes for a truth value), dates dd.MM.yyyy, times
// hh:mm:ss, the thinking time with a decimal comma and quoted, so that an import that also parts
// fields at commas (LibreOffice's stock settings) keeps it one number. A title with ";", ",", a quote
// or a line break is quoted; one that a spreadsheet would take for a formula (=, +, -, @) gets a
// leading apostrophe.
std::string ProgressTable(const std::vector<SeriesEntry>& entries);

// One field of such a table: a Windows-1252 text in UTF-8, quoted or marked as that table's fields are.
std::string TableField(const std::string& text);

} // namespace qd
