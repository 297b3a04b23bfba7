#include "teacher/Progress.h"

#include "log/Ansi.h"
#include "log/ExerciseModes.h"
#include "log/PracticeLog.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <utility>

namespace qd {
namespace {

constexpr size_t kTitleColumn = 52;   // 0-based start of the title in a record

bool Digit(char c) { return c >= '0' && c <= '9'; }

// Exactly two digits at `at`.
bool TwoDigits(std::string_view s, size_t at, int& value)
{
    if (!Digit(s[at]) || !Digit(s[at + 1]))
        return false;
    value = (s[at] - '0') * 10 + (s[at + 1] - '0');
    return true;
}

// A number right-aligned in `width` places as printf writes it: blanks, then digits without a leading
// zero (a lone 0 aside), nothing else.
bool RightAligned(std::string_view s, size_t at, size_t width, int& value)
{
    size_t i = at;
    while (i < at + width && s[i] == ' ')
        ++i;
    if (i == at + width || (s[i] == '0' && i + 1 < at + width))
        return false;
    value = 0;
    for (; i < at + width; ++i) {
        if (!Digit(s[i]))
            return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

bool Literal(std::string_view s, size_t at, const char* text)
{
    return s.substr(at).starts_with(text);
}

// Case-insensitive for A-Z, then by the bytes, so that the order never depends on the file.
bool TitleLess(const std::string& a, const std::string& b)
{
    auto folded = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = char(c + 32);
        return s;
    };
    return std::make_pair(folded(a), a) < std::make_pair(folded(b), b);
}

std::string WithDecimalComma(int centi)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d,%02d", centi / 100, centi % 100);
    return buf;
}

std::string Utf8(const std::string& ansi)
{
    const QByteArray bytes = FromAnsi(ansi).toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// A field as spreadsheets read it back unchanged. LibreOffice's stock import parts fields also at
// commas, so a text with one is quoted too.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

std::string CsvField(std::string text)
{
    // A spreadsheet's import drops blanks and splits at tabs: the guard looks past them.
    const auto first = std::find_if(text.begin(), text.end(), [](char c) { return c != ' ' && !IsControl(c); });
    if (first != text.end() && (*first == '=' || *first == '+' || *first == '-' || *first == '@'))
        text = "'" + text;
    if (text.find_first_of(";,\"") == std::string::npos && std::none_of(text.begin(), text.end(), IsControl))
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace

void SeriesEntry::SetWhen(const QDateTime& when)
{
    date = when.date();
    time = when.time();
    ms = when.toMSecsSinceEpoch();
}

namespace {

// Everything but `ms`, which costs a look at the time zone.
bool ParseFields(std::string_view s, SeriesEntry& e)
{
    if (s.size() <= kTitleColumn || s.size() > MaxRecordLength)
        return false;
    int dd, mm, yy, hh, nn, ss;
    if (!TwoDigits(s, 0, dd) || s[2] != '.' || !TwoDigits(s, 3, mm) || s[5] != '.' || !TwoDigits(s, 6, yy)
        || s[8] != ' ' || !TwoDigits(s, 9, hh) || s[11] != ':' || !TwoDigits(s, 12, nn) || s[14] != ':'
        || !TwoDigits(s, 15, ss))
        return false;
    const QDate date(2000 + yy, mm, dd);
    const QTime time(hh, nn, ss);
    if (!date.isValid() || !time.isValid())
        return false;

    int right, wrong, percent, whole, hundredths;
    if (s[17] != ' ' || !RightAligned(s, 18, 2, right) || !Literal(s, 20, " ok  ")
        || !RightAligned(s, 25, 2, wrong) || !Literal(s, 27, " falsch  ") || !RightAligned(s, 36, 3, percent)
        || !Literal(s, 39, "% ") || !RightAligned(s, 41, 2, whole) || (s[43] != ',' && s[43] != '.')
        || !TwoDigits(s, 44, hundredths) || !Literal(s, 46, " sec  "))
        return false;
    if (percent != (right + wrong > 0 ? right * 100 / (right + wrong) : 0))
        return false;
    for (size_t i = kTitleColumn; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) < 0x20 || s[i] == 0x7F)
            return false;
    if (s.find_first_not_of(' ', kTitleColumn) == std::string_view::npos)
        return false;

    e.date = date;
    e.time = time;
    e.right = right;
    e.wrong = wrong;
    e.percent = percent;
    e.centiSeconds = whole * 100 + hundredths;
    e.title.assign(s.substr(kTitleColumn));
    return true;
}

// Local time to milliseconds since 1970. Asking the C library for the offset of local time reads the
// zone file's state from disk every time (a stat of /etc/localtime per call where TZ is unset), so it
// is asked at most once a day: a day without a change of clock has one offset. Whether the clocks
// change on a day is read from the toolkit's copy of the system's zone, which asks the disk once; as
// long as that copy agrees with the C library on the days it is checked against, it is trusted.
class LocalClock {
public:
    qint64 Ms(const QDate& date, const QTime& time)
    {
        auto [it, added] = offsetOfDay.try_emplace(date.toJulianDay(), kMixed);
        if (added)
            it->second = SteadyOffset(date);
        if (it->second == kMixed)
            return QDateTime(date, time).toMSecsSinceEpoch();
        const qint64 wall = (date.toJulianDay() - kEpochDay) * 86400000 + time.msecsSinceStartOfDay();
        return wall - qint64(it->second) * 1000;
    }

private:
    // The offset that holds all day, or kMixed.
    int SteadyOffset(const QDate& date)
    {
        if (trustZone) {
            // Every moment whose local date is `date` lies within 14 hours of that day in UTC.
            const qint64 start = (date.toJulianDay() - kEpochDay) * 86400000;
            const QDateTime from = QDateTime::fromMSecsSinceEpoch(start - kZoneReach, Qt::UTC);
            const QDateTime to = QDateTime::fromMSecsSinceEpoch(start + 86400000 + kZoneReach, Qt::UTC);
            const int offset = zone.offsetFromUtc(from);
            bool steady = zone.offsetFromUtc(to) == offset;
            if (steady && zone.hasTransitions()) {
                const QTimeZone::OffsetData next = zone.nextTransition(from);
                steady = !next.atUtc.isValid() || next.atUtc > to;
            }
            if (steady && checked >= kChecks)
                return offset;
            if (steady && QDateTime(date, QTime(12, 0)).offsetFromUtc() == offset) {
                ++checked;
                return offset;
            }
            if (steady)
                trustZone = false;   // another view of the zone than the C library's: ask it alone
        }
        const int first = QDateTime(date, QTime(0, 0)).offsetFromUtc();
        const int last = QDateTime(date, QTime(23, 59, 59)).offsetFromUtc();
        return first == last ? first : kMixed;
    }

    static constexpr int kMixed = INT32_MIN;
    static constexpr qint64 kEpochDay = 2440588;          // 1970-01-01
    static constexpr qint64 kZoneReach = 14 * 3600000;    // the largest offset of any zone
    static constexpr int kChecks = 16;                    // days checked against the C library
    std::map<qint64, int> offsetOfDay;
    QTimeZone zone = QTimeZone::systemTimeZone();
    bool trustZone = zone.isValid();
    int checked = 0;
};

} // namespace

bool ParseSeriesRecord(const std::string& line, SeriesEntry& e)
{
    if (!ParseFields(line, e))
        return false;
    e.ms = QDateTime(e.date, e.time).toMSecsSinceEpoch();
    return true;
}

namespace {

// Builds a ProgressLog line by line. Only records of the program's own modes count: a line with any
// other title is damaged, so that a log brings at most as many modes as the program has, whatever a
// pupil wrote into it.
class ProgressReader {
public:
    void Take(std::string_view line)
    {
        // The title first: it is the cheapest way to tell most lines that are no record.
        if (line.size() > kTitleColumn && IsModeTitle(line.substr(kTitleColumn)) && ParseFields(line, e)) {
            e.ms = clock.Ms(e.date, e.time);
            log.entries.push_back(e);
        } else {
            ++log.damaged;
        }
    }

    void Damaged() { ++log.damaged; }

    ProgressLog Done()
    {
        auto earlier = [](const SeriesEntry& a, const SeriesEntry& b) { return a.ms < b.ms; };
        // A log is written in time order; only a clock set back makes a sort necessary.
        if (!std::is_sorted(log.entries.begin(), log.entries.end(), earlier))
            std::stable_sort(log.entries.begin(), log.entries.end(), earlier);
        log.entries.shrink_to_fit();
        return std::move(log);
    }

private:
    ProgressLog log;
    LocalClock clock;
    SeriesEntry e;
};

} // namespace

ProgressLog ReadProgress(const std::vector<std::string>& logLines)
{
    ProgressReader reader;
    for (const std::string& line : logLines)
        reader.Take(line);
    return reader.Done();
}

ProgressLog ReadStoredProgress(std::string_view stored)
{
    ProgressReader reader;
    // Each line is unscrambled into one small buffer: a line longer than any record is damaged
    // unread, so the log is never copied.
    char plain[MaxRecordLength];
    size_t start = 0;
    for (size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] != '\r' && stored[i] != '\n')
            continue;
        const size_t length = i - start;
        if (length <= kTitleColumn || length > MaxRecordLength) {
            reader.Damaged();
        } else {
            for (size_t k = 0; k < length; ++k)
                plain[k] = static_cast<char>(static_cast<unsigned char>(stored[start + k]) ^ LogMask);
            reader.Take(std::string_view(plain, length));
        }
        if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return reader.Done();
}

std::vector<std::string> ModeTitles(const ProgressLog& log)
{
    std::set<std::string> seen;
    const std::string* previous = nullptr;
    for (const SeriesEntry& e : log.entries) {
        if (!previous || *previous != e.title)   // most neighbours share their mode
            seen.insert(e.title);
        previous = &e.title;
    }
    std::vector<std::string> titles(seen.begin(), seen.end());
    std::sort(titles.begin(), titles.end(), TitleLess);
    return titles;
}

Period Period::Between(const QDate& a, const QDate& b)
{
    Period p(Free);
    p.from = std::min(a, b);
    p.to = std::max(a, b);
    return p;
}

MsSpan SpanOf(const Period& period, const QDateTime& now)
{
    constexpr qint64 lowest = std::numeric_limits<qint64>::min(), highest = std::numeric_limits<qint64>::max();
    switch (period.kind) {
    case Period::Last7Days: return {now.addDays(-7).toMSecsSinceEpoch(), highest};
    case Period::Last30Days: return {now.addDays(-30).toMSecsSinceEpoch(), highest};
    case Period::Free:
        if (period.from.isValid() && period.to.isValid())
            return {period.from.startOfDay().toMSecsSinceEpoch(), period.to.addDays(1).startOfDay().toMSecsSinceEpoch() - 1};
        break;
    case Period::All: break;
    }
    return {lowest, highest};
}

std::vector<SeriesEntry> SelectEntries(const std::vector<SeriesEntry>& entries, const std::string& title,
                                       Period period, const QDateTime& now)
{
    const MsSpan span = SpanOf(period, now);
    std::vector<SeriesEntry> out;
    for (const SeriesEntry& e : entries)
        if ((title.empty() || e.title == title) && span.Holds(e.ms))
            out.push_back(e);
    return out;
}

std::vector<QPointF> ThinOut(const std::vector<QPointF>& points, int maxPoints)
{
    const size_t n = points.size();
    if (maxPoints < 4)
        maxPoints = 4;
    if (n <= size_t(maxPoints))
        return points;
    const int slices = maxPoints / 2;
    const double x0 = points.front().x(), x1 = points.back().x();
    const double width = x1 > x0 ? x1 - x0 : 1.0;

    std::vector<QPointF> out;
    out.reserve(size_t(maxPoints) + 2);
    out.push_back(points.front());
    size_t i = 1;
    const size_t last = n - 1;
    while (i < last) {
        const int slice = std::min(slices - 1, int((points[i].x() - x0) / width * slices));
        size_t lo = i, hi = i;
        size_t j = i;
        for (; j < last && std::min(slices - 1, int((points[j].x() - x0) / width * slices)) == slice; ++j) {
            if (points[j].y() < points[lo].y())
                lo = j;
            if (points[j].y() > points[hi].y())
                hi = j;
        }
        out.push_back(points[std::min(lo, hi)]);
        if (lo != hi)
            out.push_back(points[std::max(lo, hi)]);
        i = j;
    }
    out.push_back(points.back());
    return out;
}

ChartData BuildChart(const std::vector<SeriesEntry>& selected, const std::vector<std::string>& allTitles,
                     int maxPoints, const QDateTime& now)
{
    ChartData chart;
    std::map<std::string, size_t> lineOf;
    std::vector<std::vector<QPointF>> percent, seconds;
    for (const SeriesEntry& e : selected) {
        auto [it, added] = lineOf.try_emplace(e.title, chart.lines.size());
        if (added) {
            ModeLine line;
            line.title = e.title;
            const auto place = std::find(allTitles.begin(), allTitles.end(), e.title);
            line.colourIndex = int(place - allTitles.begin());
            chart.lines.push_back(std::move(line));
            percent.emplace_back();
            seconds.emplace_back();
        }
        const double x = double(e.ms);
        percent[it->second].emplace_back(x, e.percent);
        seconds[it->second].emplace_back(x, e.Seconds());
        chart.maxSeconds = std::max(chart.maxSeconds, e.Seconds());
    }
    for (size_t k = 0; k < chart.lines.size(); ++k) {
        chart.lines[k].percent = ThinOut(percent[k], maxPoints);
        chart.lines[k].seconds = ThinOut(seconds[k], maxPoints);
    }
    std::sort(chart.lines.begin(), chart.lines.end(),
              [](const ModeLine& a, const ModeLine& b) { return a.colourIndex < b.colourIndex; });

    constexpr qint64 kMinSpan = qint64(MinAxisDays) * 24 * 3600 * 1000;
    if (!selected.empty()) {
        chart.firstMs = selected.front().ms;
        chart.lastMs = selected.back().ms;
    } else {
        chart.lastMs = now.toMSecsSinceEpoch();
        chart.firstMs = chart.lastMs - kMinSpan;
    }
    if (chart.lastMs - chart.firstMs < kMinSpan) {
        const qint64 middle = chart.firstMs + (chart.lastMs - chart.firstMs) / 2;
        chart.firstMs = middle - kMinSpan / 2;
        chart.lastMs = middle + kMinSpan / 2;
    }
    return chart;
}

namespace {

// One mode's values in time order, summed up for the words about the chart.
struct ModeSummary {
    std::string title;
    int count = 0, first = 0, last = 0;
    long long total = 0;
    long long Average() const { return (2 * total + count) / (2 * count); }   // rounded half up
};

std::vector<ModeSummary> SummariseModes(const std::vector<SeriesEntry>& selected, int SeriesEntry::*value)
{
    std::map<std::string, ModeSummary> sums;
    for (const SeriesEntry& e : selected) {
        auto [it, added] = sums.try_emplace(e.title);
        ModeSummary& s = it->second;
        if (added) {
            s.title = e.title;
            s.first = e.*value;
        }
        ++s.count;
        s.last = e.*value;
        s.total += e.*value;
    }
    std::vector<ModeSummary> out;
    for (auto& [title, sum] : sums)
        out.push_back(std::move(sum));
    std::sort(out.begin(), out.end(),
              [](const ModeSummary& a, const ModeSummary& b) { return TitleLess(a.title, b.title); });
    return out;
}

} // namespace

std::string DescribeProgress(const std::vector<SeriesEntry>& selected)
{
    if (selected.empty())
        return NoSeriesText;
    std::string text;
    for (const ModeSummary& s : SummariseModes(selected, &SeriesEntry::percent)) {
        char buf[160];
        std::snprintf(buf, sizeof buf, ": %d \xDC" "bungsreihe%s, zuerst %d %%, zuletzt %d %%, im Mittel %lld %% richtig.",
                      s.count, s.count == 1 ? "" : "n", s.first, s.last, s.Average());
        if (!text.empty())
            text += ' ';
        text += s.title + buf;
    }
    return text;
}

std::string DescribeThinkingTimes(const std::vector<SeriesEntry>& selected)
{
    if (selected.empty())
        return NoSeriesText;
    std::string text;
    for (const ModeSummary& s : SummariseModes(selected, &SeriesEntry::centiSeconds)) {
        if (!text.empty())
            text += ' ';
        text += s.title + ": Bedenkzeit zuerst " + WithDecimalComma(s.first) + " s, zuletzt "
            + WithDecimalComma(s.last) + " s, im Mittel " + WithDecimalComma(int(s.Average())) + " s.";
    }
    return text;
}

std::vector<ModeStatistics> StatisticsByMode(const std::vector<SeriesEntry>& selected)
{
    std::map<std::string, ModeStatistics> byTitle;
    std::map<std::string, std::pair<long long, long long>> sums;   // percent, centiseconds
    for (const SeriesEntry& e : selected) {
        auto [it, added] = byTitle.try_emplace(e.title);
        ModeStatistics& m = it->second;
        if (added) {
            m.title = e.title;
            m.firstDate = e.date;
        }
        ++m.series;
        m.lastDate = e.date;
        m.latestPercent = e.percent;
        auto& sum = sums[e.title];
        sum.first += e.percent;
        sum.second += e.centiSeconds;
    }
    std::vector<ModeStatistics> out;
    for (auto& [title, m] : byTitle) {
        const auto& sum = sums[title];
        m.meanPercent = double(sum.first) / m.series;
        m.meanSeconds = double(sum.second) / m.series / 100.0;
        out.push_back(std::move(m));
    }
    std::sort(out.begin(), out.end(),
              [](const ModeStatistics& a, const ModeStatistics& b) { return TitleLess(a.title, b.title); });
    return out;
}

std::string ProgressTable(const std::vector<SeriesEntry>& entries)
{
    std::string out = "\xEF\xBB\xBF" "Datum;Uhrzeit;Richtige L\xC3\xB6sungen;Falsche L\xC3\xB6sungen;Prozent;Bedenkzeit (s);"
                      "\xC3\x9C" "bung\r\n";
    out.reserve(out.size() + entries.size() * 64);
    std::map<std::string, std::string> titleField;   // a few titles, many rows
    for (const SeriesEntry& e : entries) {
        const QDate& d = e.date;
        const QTime& t = e.time;
        char head[96];
        std::snprintf(head, sizeof head, "%02d.%02d.%04d;%02d:%02d:%02d;%d;%d;%d;", d.day(), d.month(), d.year(),
                      t.hour(), t.minute(), t.second(), e.right, e.wrong, e.percent);
        out += head;
        out += '"' + WithDecimalComma(e.centiSeconds) + "\";";
        auto [field, added] = titleField.try_emplace(e.title);
        if (added)
            field->second = TableField(e.title);
        out += field->second;
        out += "\r\n";
    }
    return out;
}

std::string TableField(const std::string& text) { return CsvField(Utf8(text)); }

} // namespace qd
