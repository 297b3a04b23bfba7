#include "teacher/ClassOverview.h"

#include "log/Ansi.h"
#include "log/Logbuch.h"
#include "log/PracticeLog.h"

#include <QCollator>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace qd {
namespace {

constexpr const char* kLogName = "qd.log";

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The whole regular file behind fd; false on any error. A FIFO or device in place of the log is no
// log, and neither is a file larger than kMaxChildLogBytes (checked also while it is read, for a
// file that grows).
bool ReadAll(int fd, std::string& data)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxChildLogBytes)
        return false;
    data.reserve(size_t(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || data.size() + size_t(n) > size_t(kMaxChildLogBytes))
            return false;
        if (n == 0)
            return true;
        data.append(buf, size_t(n));
    }
}

} // namespace

std::vector<std::string> ChildFolders(const std::string& classFolder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(classFolder.empty() ? "." : classFolder.c_str());
    if (!dir)
        return names;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        // Every folder is a child's, also one without a log yet (a child who has not practised):
        // a class of 24 shows 24 rows.
        struct stat st;
        if (::fstatat(dirFd, name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

ChildLines ReadChildLines(const std::string& classFolder, const std::string& folderName)
{
    ChildLines out;
    out.folderName = folderName;
    const std::string path = classFolder + folderName + "/" + kLogName;
    // Only reading: no lock is taken and no time stamp asked to stay; O_NONBLOCK so that a FIFO in
    // place of the log cannot make the reader wait. A log that is a symbolic link is none: a child
    // could point it at a classmate's and show those results under its own name.
    const Fd in(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    std::string data;
    if (in.get() < 0 || !ReadAll(in.get(), data)) {
        out.readable = false;
        return out;
    }
    // Whole lines only: the program writes a record with its line end in one go, so what lacks
    // its end is a record still being written (or one cut off, which the next append closes).
    const size_t end = data.find_last_of("\r\n");
    data.resize(end == std::string::npos ? 0 : end + 1);
    out.stored = std::move(data);
    return out;
}

ChildLog MakeChildLog(const std::string& classFolder, const ChildLines& lines)
{
    ChildLog child;
    child.name = ToAnsi(QFile::decodeName(QByteArray::fromStdString(lines.folderName)));
    child.folder = classFolder + lines.folderName + "/";
    child.readable = lines.readable;
    if (!lines.readable)
        return child;
    ProgressLog log = ReadStoredProgress(lines.stored);
    child.damaged = log.damaged;
    child.entries = std::move(log.entries);
    return child;
}

ChildLog ReadChild(const std::string& classFolder, const std::string& folderName)
{
    // A folder without a log is a child who has not practised yet, not one whose log is unreadable.
    struct stat st;
    const std::string log = classFolder + folderName + "/" + kLogName;
    if (::lstat(log.c_str(), &st) != 0 && errno == ENOENT) {
        const std::string folder = classFolder + folderName;
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return MakeChildLog(classFolder, ChildLines{folderName, true, {}});
    }
    return MakeChildLog(classFolder, ReadChildLines(classFolder, folderName));
}

std::vector<std::string> ClassModeTitles(const std::vector<ChildLogPtr>& logs)
{
    ProgressLog all;
    for (const ChildLogPtr& child : logs) {
        if (!child)
            continue;
        const std::string* previous = nullptr;
        for (const SeriesEntry& e : child->entries)   // one entry per run of a mode is enough
            if (!previous || *previous != e.title) {
                all.entries.push_back(e);
                previous = &e.title;
            }
    }
    return ModeTitles(all);
}

ClassRow MakeRow(const ChildLog& child, const std::string& title, Period period, const QDateTime& now)
{
    ClassRow row;
    row.name = child.name;
    row.folder = child.folder;
    row.readable = child.readable;
    row.damaged = child.damaged;
    if (!child.readable) {
        row.hints = HintUnreadable;
        return row;
    }
    if (child.damaged > 0)
        row.hints |= HintDamaged;

    const MsSpan span = SpanOf(period, now);
    std::vector<const SeriesEntry*> chosen;
    const SeriesEntry* last = nullptr;
    long long centi = 0;
    for (const SeriesEntry& e : child.entries) {
        if (!title.empty() && e.title != title)
            continue;
        last = &e;
        if (!span.Holds(e.ms))
            continue;
        chosen.push_back(&e);
        centi += e.centiSeconds;
    }

    if (!last) {
        row.hints |= HintNever;
        return row;
    }
    row.lastDate = last->date;
    row.lastMs = last->ms;
    row.awayDays = int(last->date.daysTo(now.date()));
    if (row.awayDays >= AwayDays)
        row.hints |= HintAway;

    const int n = int(chosen.size());
    row.series = n;
    if (n == 0)
        return row;
    row.latestPercent = chosen.back()->percent;
    row.meanCentiSeconds = int((2 * centi + n) / (2 * n));   // rounded half up

    auto sumOf = [&](int from, int count) {
        int sum = 0;
        for (int i = from; i < from + count; ++i)
            sum += chosen[size_t(i)]->percent;
        return sum;
    };
    const int recent = std::min(n, TrendSeries);
    const int recentSum = sumOf(n - recent, recent);
    row.recentPercent = recentSum / recent;
    row.grade = GradeOf(row.recentPercent);
    if (recentSum < LowPercent * recent)
        row.hints |= HintLow;
    if (n >= 2 * TrendSeries) {
        const int change = recentSum - sumOf(n - 2 * TrendSeries, TrendSeries);   // 5 times the change of the mean
        row.trend = change >= LevelBand * TrendSeries    ? Trend::Up
                    : change <= -LevelBand * TrendSeries ? Trend::Down
                                                         : Trend::Level;
        if (row.trend == Trend::Down)
            row.hints |= HintFalling;
    }
    return row;
}

ClassRow UnreadRow(const std::string& classFolder, const std::string& folderName, bool stopped)
{
    ClassRow row;
    row.name = ToAnsi(QFile::decodeName(QByteArray::fromStdString(folderName)));
    row.folder = classFolder + folderName + "/";
    row.read = false;
    row.hints = stopped ? unsigned(HintNotRead) : 0u;
    return row;
}

std::string GradeOf(int percent)
{
    char field[16];
    std::snprintf(field, sizeof field, "%3d", std::clamp(percent, 0, 100));
    std::string grade = GradeForPercent(field);
    while (!grade.empty() && grade.back() == ' ')
        grade.pop_back();
    return grade;
}

std::string HintText(const ClassRow& row)
{
    if (!row.read)
        return row.hints & HintNotRead ? "nicht gelesen" : "wird gelesen \x85";
    std::string text;
    auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (row.hints & HintUnreadable)
        add("nicht lesbar");
    if (row.hints & HintDamaged)
        add(row.damaged == 1 ? std::string("1 besch\xE4" "digte Zeile \xFC" "bersprungen")
                             : std::to_string(row.damaged) + " besch\xE4" "digte Zeilen \xFC" "bersprungen");
    if (row.hints & HintFalling)
        add("Trend f\xE4llt");
    if (row.hints & HintLow)
        add("im Mittel unter " + std::to_string(LowPercent) + " %");
    if (row.hints & HintAway)
        add("seit " + std::to_string(row.awayDays) + " Tagen nicht ge\xFC" "bt");
    if (row.hints & HintNever)
        add("noch nicht ge\xFC" "bt");
    return text;
}

std::string TrendText(Trend trend)
{
    switch (trend) {
    case Trend::Up: return "steigt";
    case Trend::Down: return "f\xE4llt";
    case Trend::Level: return "gleichbleibend";
    case Trend::None: break;
    }
    return "kein Trend";
}

std::string SecondsText(int centiSeconds)
{
    if (centiSeconds < 0)
        return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d,%02d s", centiSeconds / 100, centiSeconds % 100);
    return buf;
}

std::string DateText(const QDate& date)
{
    if (!date.isValid())
        return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", date.day(), date.month(), date.year());
    return buf;
}

std::string PeriodTitle(const Period& period)
{
    switch (period.kind) {
    case Period::Last30Days: return "Letzte 30 Tage";
    case Period::Last7Days: return "Letzte 7 Tage";
    case Period::Free: return DateText(period.from) + " bis " + DateText(period.to);
    case Period::All: break;
    }
    return "Alle Tage";
}

const char* ColumnTitle(Column column)
{
    switch (column) {
    case Column::Name: return "Name";
    case Column::Series: return "Reihen";
    case Column::Last: return "zuletzt ge\xFC" "bt";
    case Column::Percent: return "zuletzt %";
    case Column::Trend: return "Trend";
    case Column::Seconds: return "Bedenkzeit";
    case Column::Grade: return "Note";
    case Column::Hint: return "Hinweis";
    case Column::Count: break;
    }
    return "";
}

namespace {

// How much a row asks for the teacher's look: a child who struggles before one who stays away, before
// one whose log could not be read or who never practised, before a log that only had a damaged line.
int HintUrgency(unsigned hints)
{
    static constexpr std::pair<Hint, int> weights[] = {{HintLow, 64},        {HintFalling, 32}, {HintAway, 16},
                                                       {HintUnreadable, 8},  {HintNever, 4},    {HintNotRead, 2},
                                                       {HintDamaged, 1}};
    int urgency = 0;
    for (const auto& [hint, weight] : weights)
        if (hints & hint)
            urgency += weight;
    return urgency;
}

// Whether the row has a value in the column, and the value as a number that sorts ascending.
bool HasValue(const ClassRow& r, Column column)
{
    switch (column) {
    case Column::Name: return true;
    case Column::Series: return r.read && r.readable;
    case Column::Last: return r.lastDate.isValid();
    case Column::Percent: return r.latestPercent >= 0;
    case Column::Trend: return r.trend != Trend::None;
    case Column::Seconds: return r.meanCentiSeconds >= 0;
    case Column::Grade: return r.recentPercent >= 0;
    case Column::Hint: return r.hints != 0;
    case Column::Count: break;
    }
    return false;
}

long long Key(const ClassRow& r, Column column)
{
    switch (column) {
    case Column::Series: return r.series;
    case Column::Last: return r.lastMs;
    case Column::Percent: return r.latestPercent;
    case Column::Trend: return int(r.trend);
    case Column::Seconds: return r.meanCentiSeconds;
    case Column::Grade: return -r.recentPercent;   // the best grade first
    case Column::Hint: return -HintUrgency(r.hints);   // the children who need help first
    default: return 0;
    }
}

} // namespace

void SortRows(std::vector<ClassRow>& rows, Column column, bool ascending, const QCollator& collator)
{
    std::vector<QString> names;
    names.reserve(rows.size());
    for (const ClassRow& r : rows)
        names.push_back(FromAnsi(r.name));
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto byName = [&](size_t a, size_t b) {
        const int c = collator.compare(names[a], names[b]);
        return c != 0 ? c : rows[a].name.compare(rows[b].name);
    };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const bool hasA = HasValue(rows[a], column), hasB = HasValue(rows[b], column);
        if (hasA != hasB)
            return hasA;
        int c = 0;
        if (column == Column::Name) {
            c = byName(a, b);
        } else if (hasA) {
            const long long ka = Key(rows[a], column), kb = Key(rows[b], column);
            c = ka < kb ? -1 : ka > kb ? 1 : 0;
        }
        if (c != 0)
            return ascending ? c < 0 : c > 0;
        return byName(a, b) < 0;
    });
    std::vector<ClassRow> sorted;
    sorted.reserve(rows.size());
    for (size_t i : order)
        sorted.push_back(std::move(rows[i]));
    rows.swap(sorted);
}

namespace {

// A grade as a formula that gives its text: an import reads "3+" as 3, "5-" as -5 and "3" as a
// number, so that the grades would sort as numbers. Both LibreOffice's stock import and Excel take
// ="3+" for the text 3+.
std::string GradeField(const std::string& grade) { return grade.empty() ? grade : "=\"" + grade + "\""; }

} // namespace

std::string OverviewTable(const std::vector<ClassRow>& rows)
{
    std::string out = "\xEF\xBB\xBF";
    for (int c = 0; c < int(Column::Count); ++c)
        out += (c ? ";" : "") + TableField(Column(c) == Column::Seconds ? "Bedenkzeit (s)" : ColumnTitle(Column(c)));
    out += "\r\n";
    for (const ClassRow& r : rows) {
        const bool values = r.read && r.readable;
        std::string seconds = SecondsText(r.meanCentiSeconds);
        if (!seconds.empty())
            seconds.resize(seconds.size() - 2);   // the unit stands in the header
        out += TableField(r.name) + ";" + (values ? std::to_string(r.series) : "") + ";" + DateText(r.lastDate)
            + ";" + (r.latestPercent >= 0 ? std::to_string(r.latestPercent) : "") + ";"
            + (values ? TableField(TrendText(r.trend)) : "") + ";" + TableField(seconds) + ";"
            + GradeField(r.grade) + ";" + TableField(HintText(r)) + "\r\n";
    }
    return out;
}

} // namespace qd
