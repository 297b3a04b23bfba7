#pragma once
// The class overview's rules: which folders of a class folder are children, reading each child's
// practice log without writing anything anywhere and without any message box, and the overview's
// rows (series, last practice, latest percentage, trend, thinking time, grade, hints) for a choice of
// mode and period, their order for each column, and the overview as a table for spreadsheets.
// Plain functions, safe to call from several threads at once; nothing here draws or shows anything
// (the window TKlassenuebersicht does that). Names and titles are Windows-1252.

#include "teacher/Progress.h"

#include <QDateTime>
#include <memory>
#include <string>
#include <vector>

class QCollator;

namespace qd {

// --- reading a class folder --------------------------------------------------------------------------

// The folders directly inside classFolder (a path ending with "/") that hold a "qd.log", and those
// that cannot be looked into (a child's row then says so), as the file system names them, in byte
// order. Hidden folders (".name") are left out. A class folder that cannot be listed gives none.
std::vector<std::string> ChildFolders(const std::string& classFolder);

// One child's log as read: its bytes as stored (scrambled), whole lines only. A line still being
// appended (no line end yet) is left out, so that a log that grows while it is read yields whole
// records. The bytes are kept as they are, not split into lines: a log of nothing but line ends
// takes no more memory than its size.
struct ChildLines {
    std::string folderName;   // as the file system names it
    bool readable = true;     // false: the folder or the log could not be read
    std::string stored;
};
ChildLines ReadChildLines(const std::string& classFolder, const std::string& folderName);

// A series adds a line of about a hundred bytes to a child's log: 64 MiB are far more than a school
// life of practice. A larger file (or a sparse one a pupil made) is not read, so that no single
// folder can take the teacher's memory; its row says it could not be read.
inline constexpr long long kMaxChildLogBytes = 64LL << 20;

// One child's records.
struct ChildLog {
    std::string name;                   // the folder's name for people, Windows-1252
    std::string folder;                 // the child's folder, ending with "/"
    bool readable = true;
    int damaged = 0;                    // lines skipped as no record
    std::vector<SeriesEntry> entries;   // in time order
};
ChildLog MakeChildLog(const std::string& classFolder, const ChildLines& lines);
// ReadChildLines and MakeChildLog in one; what the overview's readers run in parallel.
ChildLog ReadChild(const std::string& classFolder, const std::string& folderName);
using ChildLogPtr = std::shared_ptr<const ChildLog>;

// The titles of the modes in any of the logs, each once, in the order the progress window lists them.
std::vector<std::string> ClassModeTitles(const std::vector<ChildLogPtr>& logs);

// --- the rows ------------------------------------------------------------------------------------------

inline constexpr int TrendSeries = 5;        // the trend compares the last 5 series with the 5 before
inline constexpr int LevelBand = 5;          // means closer than 5 percentage points: level
inline constexpr int LowPercent = 50;        // mean of the last 5 series below this: a hint
inline constexpr int AwayDays = 14;          // no series for this many days: a hint

enum class Trend { None, Down, Level, Up };  // None: fewer than 2 * TrendSeries series

// Why a child may need help (or why its row says little), as bits.
enum Hint : unsigned {
    HintUnreadable = 1,     // "nicht lesbar"
    HintDamaged = 2,        // "3 beschädigte Zeilen übersprungen"
    HintFalling = 4,        // "Trend fällt"
    HintLow = 8,            // "im Mittel unter 50 %"
    HintAway = 16,          // "seit 20 Tagen nicht geübt"
    HintNever = 32,         // "noch nicht geübt"
    HintNotRead = 64,       // "nicht gelesen" (reading was stopped first)
};

struct ClassRow {
    std::string name;            // Windows-1252
    std::string folder;          // the child's folder, ending with "/"
    bool read = true;            // false: not (yet) read
    bool readable = true;
    int damaged = 0;
    int series = 0;              // series of the mode within the period
    QDate lastDate;              // the last series of the mode, whatever the period; invalid: none
    qint64 lastMs = 0;
    int latestPercent = -1;      // of the last series within the period; -1: none
    Trend trend = Trend::None;
    int meanCentiSeconds = -1;   // mean thinking time of the series within the period; -1: none
    int recentPercent = -1;      // mean of the last (up to) 5 series within the period, cut; -1: none
    std::string grade;           // GradeForPercent of recentPercent without its blank; empty: none
    int awayDays = 0;            // days since lastDate
    unsigned hints = 0;
};

// The row of one child for a mode (empty title: all modes) and period before `now`. The last series
// and the days since it are the mode's last whatever the period.
ClassRow MakeRow(const ChildLog& child, const std::string& title, Period period, const QDateTime& now);
// The row of a child whose log is being read (read = false); with stopped, one that never will be.
ClassRow UnreadRow(const std::string& classFolder, const std::string& folderName, bool stopped);

// The grade of a whole percentage by the log viewer's rule, without a trailing blank ("1+", "3", "6").
std::string GradeOf(int percent);

// The hints in words, most telling first, joined by ", "; empty when there are none.
std::string HintText(const ClassRow& row);
// The trend in words for screen readers and print: "steigt", "fällt", "gleichbleibend", and for
// None "kein Trend".
std::string TrendText(Trend trend);
// Thinking time as "4,57 s"; date as "07.12.2026"; empty for none.
std::string SecondsText(int centiSeconds);
std::string DateText(const QDate& date);

// The choices of period as the progress window names them: "Alle Tage", "Letzte 30 Tage", "Letzte 7 Tage";
// a free period by its days, "01.11.2026 bis 30.11.2026".
std::string PeriodTitle(const Period& period);
inline constexpr Period Periods[] = {Period::All, Period::Last30Days, Period::Last7Days};

// --- order -----------------------------------------------------------------------------------------

enum class Column { Name, Series, Last, Percent, Trend, Seconds, Grade, Hint, Count };

// The column headers, Windows-1252.
const char* ColumnTitle(Column column);

// Sorts by the column, ascending or not. Rows without a value in that column (no series, no trend,
// no hint) come last either way; ties go by name. Names compare under the collator; the grade sorts
// best first when ascending, the hints those who need help first (a falling or low child before
// one that stays away, before an unreadable log or one never practised, before damaged lines), the
// trend from falling to rising.
void SortRows(std::vector<ClassRow>& rows, Column column, bool ascending, const QCollator& collator);

// The rows as a table for German spreadsheets, as the progress window's table: UTF-8 with a
// byte-order mark, ";" between fields, CR LF after each row, the column titles as header, the trend
// in words (TrendText, "kein Trend" too), the thinking time in seconds with a decimal comma; fields
// with "," are quoted; the grade as ="3+", so that spreadsheets keep it the text it is.
std::string OverviewTable(const std::vector<ClassRow>& rows);

} // namespace qd
