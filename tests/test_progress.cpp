// The progress of a child taken from the practice log, without a window: records read back into
// their numbers (damaged lines skipped and counted), the series per mode, the choice of period, the
// thinning of long lines, the chart in words and the table for spreadsheets byte for byte.
#include "ProgressFixture.h"
#include "exercise/SeriesRecord.h"
#include "teacher/Progress.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace qd;

namespace {

// Sets the time zone for one test and puts the old one back however the test ends (an ASSERT
// returns early), so that later tests run in the zone they were started in.
class TimeZoneForTest {
public:
    explicit TimeZoneForTest(const char* zone) : old_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
    }
    ~TimeZoneForTest()
    {
        if (old_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", old_);
        ::tzset();
    }
    TimeZoneForTest(const TimeZoneForTest&) = delete;
    TimeZoneForTest& operator=(const TimeZoneForTest&) = delete;

private:
    QByteArray old_;
};

QDateTime At(int y, int mo, int d, int h = 12, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

SeriesEntry Entry(const QDateTime& when, int right, int wrong, int centi, const std::string& title)
{
    SeriesEntry e;
    e.SetWhen(when);
    e.right = right;
    e.wrong = wrong;
    e.percent = right + wrong > 0 ? right * 100 / (right + wrong) : 0;
    e.centiSeconds = centi;
    e.title = title;
    return e;
}

std::vector<std::pair<double, double>> Pairs(const std::vector<QPointF>& points)
{
    std::vector<std::pair<double, double>> out;
    for (const QPointF& p : points)
        out.emplace_back(p.x(), p.y());
    return out;
}

double Ms(const QDateTime& t) { return double(t.toMSecsSinceEpoch()); }

const std::string kEstimate = "Winkel sch\xE4tzen";
const std::string kGreek = "Griechische Buchstaben";

} // namespace

TEST(Progress, FixtureLogGivesTheSeriesOfEachModeAndCountsTheDamagedLines)
{
    const ProgressLog log = ReadProgress(test::ProgressFixtureAsRead());
    EXPECT_EQ(log.damaged, test::kFixtureDamaged);
    EXPECT_EQ(ModeTitles(log), (std::vector<std::string>{kGreek, kEstimate}));

    const ChartData chart = BuildChart(log.entries, ModeTitles(log), 1000, At(2026, 12, 7));
    ASSERT_EQ(chart.lines.size(), 2u);
    EXPECT_EQ(chart.lines[0].title, kGreek);
    EXPECT_EQ(chart.lines[0].colourIndex, 0);
    using P = std::vector<std::pair<double, double>>;
    EXPECT_EQ(Pairs(chart.lines[0].percent), (P{{Ms(At(2026, 12, 1, 17, 5, 41)), 80}, {Ms(At(2026, 12, 5, 8, 15)), 100}}));
    EXPECT_EQ(Pairs(chart.lines[0].seconds), (P{{Ms(At(2026, 12, 1, 17, 5, 41)), 4.57}, {Ms(At(2026, 12, 5, 8, 15)), 2.05}}));
    EXPECT_EQ(chart.lines[1].title, kEstimate);
    EXPECT_EQ(chart.lines[1].colourIndex, 1);
    // Two records of the same moment stay in file order.
    EXPECT_EQ(Pairs(chart.lines[1].percent),
              (P{{Ms(At(2026, 12, 3, 9)), 66}, {Ms(At(2026, 12, 7, 10)), 0}, {Ms(At(2026, 12, 7, 10)), 98}}));
    EXPECT_EQ(Pairs(chart.lines[1].seconds),
              (P{{Ms(At(2026, 12, 3, 9)), 4.5}, {Ms(At(2026, 12, 7, 10)), 99.99}, {Ms(At(2026, 12, 7, 10)), 1.0}}));
    EXPECT_DOUBLE_EQ(chart.maxSeconds, 99.99);
}

TEST(Progress, ReadsWhatTheSummaryWritesAndNothingElse)
{
    // What the program writes comes back whole, with either decimal separator.
    for (char sep : {',', '.'}) {
        const std::string line = SeriesRecord(At(2031, 2, 28, 23, 59, 58), 7, 2, 12.345, kEstimate, sep);
        SeriesEntry e;
        ASSERT_TRUE(ParseSeriesRecord(line, e)) << line;
        EXPECT_EQ(e, Entry(At(2031, 2, 28, 23, 59, 58), 7, 2, 1235, kEstimate));
    }
    const std::string good = "07.12.26 17:05:41 12 ok   3 falsch   80%  4,57 sec  Winkel sch\xE4tzen";
    const struct { const char* why; std::string line; } bad[] = {
        {"cut before the title", good.substr(0, 52)},
        {"no leap day in 2026", "29.02.26" + good.substr(8)},
        {"hour 24", good.substr(0, 9) + "24" + good.substr(11)},
        {"a letter in a count", good.substr(0, 18) + "1x" + good.substr(20)},
        {"a blank after the digits", good.substr(0, 18) + "1 " + good.substr(20)},
        {"a leading zero", good.substr(0, 36) + "080" + good.substr(39)},
        {"the time without its separator", good.substr(0, 41) + " 4 57" + good.substr(46)},
        {"longer than any record", good + std::string(MaxRecordLength, 'x')},
        {"only blanks for a title", good.substr(0, 52) + "   "},
    };
    for (const auto& b : bad) {
        SeriesEntry e;
        EXPECT_FALSE(ParseSeriesRecord(b.line, e)) << b.why;
    }
}

TEST(Progress, PeriodsCountBackFromTheClockAndModesAreChosenByTitle)
{
    const QDateTime now = At(2026, 12, 7, 12);
    const std::vector<SeriesEntry> all = {
        Entry(At(2026, 11, 7, 11), 1, 0, 100, kGreek),          // 30 days and an hour before
        Entry(At(2026, 11, 7, 12), 1, 0, 100, kEstimate),       // exactly 30 days before
        Entry(At(2026, 11, 30, 11, 59, 59), 1, 0, 100, kGreek), // a second more than 7 days before
        Entry(At(2026, 11, 30, 12), 1, 0, 100, kGreek),         // exactly 7 days before
        Entry(At(2026, 12, 7, 11), 1, 0, 100, kEstimate),
        Entry(At(2026, 12, 24, 12), 1, 0, 100, kGreek),         // a clock set wrong
    };
    const struct { std::string title; Period period; std::vector<size_t> kept; } cases[] = {
        {"", Period::All, {0, 1, 2, 3, 4, 5}},
        {"", Period::Last30Days, {1, 2, 3, 4, 5}},
        {"", Period::Last7Days, {3, 4, 5}},
        {kGreek, Period::All, {0, 2, 3, 5}},
        {kEstimate, Period::Last7Days, {4}},
        {"Winkel", Period::All, {}},
    };
    for (const auto& c : cases) {
        std::vector<SeriesEntry> expected;
        for (size_t i : c.kept)
            expected.push_back(all[i]);
        EXPECT_EQ(SelectEntries(all, c.title, c.period, now), expected) << c.title << " " << int(c.period.kind);
    }
}

TEST(Progress, ThinningKeepsEndsPeaksAndDipsWithinThePointBudget)
{
    const struct { const char* why; size_t n; int budget; bool sameX; } cases[] = {
        {"fewer points than the budget", 10, 20, false},
        {"a hundred thousand points", 100000, 700, false},
        {"all at one moment", 5000, 100, true},
        {"a tiny budget", 1000, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<QPointF> in;
        for (size_t i = 0; i < c.n; ++i)
            in.emplace_back(c.sameX ? 5.0 : double(i * 1000 + (i % 7)), double(i % 50));
        in[c.n / 3].setY(1000);    // a peak
        in[c.n / 2].setY(-1000);   // a dip
        const std::vector<QPointF> out = ThinOut(in, c.budget);
        if (c.n <= size_t(c.budget)) {
            EXPECT_EQ(out, in);
            continue;
        }
        EXPECT_LE(out.size(), size_t(std::max(c.budget, 4)) + 2);
        EXPECT_EQ(out.front(), in.front());
        EXPECT_EQ(out.back(), in.back());
        EXPECT_NE(std::find(out.begin(), out.end(), in[c.n / 3]), out.end()) << "peak lost";
        EXPECT_NE(std::find(out.begin(), out.end(), in[c.n / 2]), out.end()) << "dip lost";
        size_t from = 0;   // the kept points are points of the line, in its order
        for (const QPointF& p : out) {
            const auto at = std::find(in.begin() + long(from), in.end(), p);
            ASSERT_NE(at, in.end());
            from = size_t(at - in.begin()) + 1;
        }
    }
}

TEST(Progress, ChartInWordsGivesCountFirstLastAndAverageOfEachMode)
{
    const struct { const char* why; std::vector<SeriesEntry> entries; std::string text; } cases[] = {
        {"nothing", {}, "Noch keine \xDC" "bungsreihen im Protokoll."},
        {"one series", {Entry(At(2026, 12, 1), 4, 1, 100, kEstimate)},
         "Winkel sch\xE4tzen: 1 \xDC" "bungsreihe, zuerst 80 %, zuletzt 80 %, im Mittel 80 % richtig."},
        {"two modes, an average of 54 2/3 rounded",
         {Entry(At(2026, 12, 1), 10, 5, 100, kEstimate), Entry(At(2026, 12, 2), 12, 3, 100, kGreek),
          Entry(At(2026, 12, 3), 0, 5, 100, kEstimate), Entry(At(2026, 12, 4), 5, 0, 100, kGreek),
          Entry(At(2026, 12, 5), 50, 1, 100, kEstimate)},
         "Griechische Buchstaben: 2 \xDC" "bungsreihen, zuerst 80 %, zuletzt 100 %, im Mittel 90 % richtig. "
         "Winkel sch\xE4tzen: 3 \xDC" "bungsreihen, zuerst 66 %, zuletzt 98 %, im Mittel 55 % richtig."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeProgress(c.entries), c.text) << c.why;
}

TEST(Progress, ThinkingTimesInWordsGiveFirstLastAndAverageOfEachMode)
{
    const struct { const char* why; std::vector<SeriesEntry> entries; std::string text; } cases[] = {
        {"nothing", {}, "Noch keine \xDC" "bungsreihen im Protokoll."},
        {"two modes, an average of 35,163 rounded",
         {Entry(At(2026, 12, 1), 10, 5, 450, kEstimate), Entry(At(2026, 12, 2), 12, 3, 457, kGreek),
          Entry(At(2026, 12, 3), 0, 5, 9999, kEstimate), Entry(At(2026, 12, 5), 50, 1, 100, kEstimate)},
         "Griechische Buchstaben: Bedenkzeit zuerst 4,57 s, zuletzt 4,57 s, im Mittel 4,57 s. "
         "Winkel sch\xE4tzen: Bedenkzeit zuerst 4,50 s, zuletzt 1,00 s, im Mittel 35,16 s."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeThinkingTimes(c.entries), c.text) << c.why;
}

TEST(Progress, TableForSpreadsheetsIsExactlyAsExpected)
{
    const std::string head = "\xEF\xBB\xBF" "Datum;Uhrzeit;Richtige L\xC3\xB6sungen;Falsche L\xC3\xB6sungen;Prozent;"
                             "Bedenkzeit (s);\xC3\x9C" "bung\r\n";
    const struct { const char* why; std::vector<SeriesEntry> entries; std::string rows; } cases[] = {
        {"an empty log: the byte-order mark and the header", {}, ""},
        {"decimal comma and an umlaut in the title",
         {Entry(At(2026, 12, 7, 17, 5, 41), 12, 3, 457, kEstimate)},
         "07.12.2026;17:05:41;12;3;80;\"4,57\";Winkel sch\xC3\xA4tzen\r\n"},
        {"leading zeros, whole seconds, all wrong, then a full series in the given order",
         {Entry(At(2027, 2, 1, 8, 9, 5), 0, 25, 1200, kGreek), Entry(At(2027, 1, 1, 0, 0, 0), 50, 0, 7, kGreek)},
         "01.02.2027;08:09:05;0;25;0;\"12,00\";Griechische Buchstaben\r\n"
         "01.01.2027;00:00:00;50;0;100;\"0,07\";Griechische Buchstaben\r\n"},
        {"a title with the separator and quotes is quoted",
         {Entry(At(2026, 12, 7), 1, 1, 99, "Winkel; \"neu\"")}, "07.12.2026;12:00:00;1;1;50;\"0,99\";\"Winkel; \"\"neu\"\"\"\r\n"},
        {"a title with a comma is quoted", {Entry(At(2026, 12, 7), 1, 1, 99, "Winkel, neu")},
         "07.12.2026;12:00:00;1;1;50;\"0,99\";\"Winkel, neu\"\r\n"},
        {"a title a spreadsheet would run as a formula",
         {Entry(At(2026, 12, 7), 1, 0, 9999, "=HYPERLINK(\"x\")")},
         "07.12.2026;12:00:00;1;0;100;\"99,99\";\"'=HYPERLINK(\"\"x\"\")\"\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressTable(c.entries), head + c.rows) << c.why;
}

TEST(Progress, TableFieldsNeitherSplitNorRunAsAFormula)
{
    // Folder names come from the children: LibreOffice's stock import splits at tabs as well and
    // drops blanks in front, so a formula may hide behind either.
    const struct { const char* why; std::string text, field; } cases[] = {
        {"a tab before a formula", "Anna\t=1+2", "\"Anna\t=1+2\""},
        {"a formula behind a tab", "\t=1+2", "\"'\t=1+2\""},
        {"a formula behind blanks", "  @SUM(A1)", "'  @SUM(A1)"},
        {"a formula behind a control byte", "\x01-3", "\"'\x01-3\""},
        {"a line break alone", "Anna\nBen", "\"Anna\nBen\""},
        {"a plain name", "Anna Lena", "Anna Lena"},
        {"blanks only", "   ", "   "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TableField(c.text), c.field) << c.why;
}

TEST(Progress, TimeAxisSpansAtLeastSixDaysSoThatItsDatesDiffer)
{
    const QDateTime now = At(2026, 12, 7, 12);
    const qint64 day = 24 * 3600 * 1000;
    const struct { const char* why; std::vector<SeriesEntry> entries; QDateTime first, last; } cases[] = {
        {"no records: the days up to now", {}, At(2026, 12, 1, 12), now},
        {"one record: the days around it", {Entry(At(2026, 11, 20, 9), 1, 0, 1, kGreek)}, At(2026, 11, 17, 9), At(2026, 11, 23, 9)},
        {"two records a day apart",
         {Entry(At(2026, 11, 20), 1, 0, 1, kGreek), Entry(At(2026, 11, 21), 1, 0, 1, kEstimate)},
         At(2026, 11, 18, 0), At(2026, 11, 24, 0)},
        {"records farther apart: from the first to the last",
         {Entry(At(2026, 10, 1, 8), 1, 0, 1, kGreek), Entry(At(2026, 11, 21, 16), 1, 0, 1, kGreek)},
         At(2026, 10, 1, 8), At(2026, 11, 21, 16)},
    };
    for (const auto& c : cases) {
        const ChartData chart = BuildChart(c.entries, {kGreek, kEstimate}, 100, now);
        EXPECT_EQ(chart.firstMs, c.first.toMSecsSinceEpoch()) << c.why;
        EXPECT_EQ(chart.lastMs, c.last.toMSecsSinceEpoch()) << c.why;
        EXPECT_GE(chart.lastMs - chart.firstMs, 6 * day) << c.why;
    }
}

// Over years of days, long after the first days were checked against the C library, every record
// still gets the moment the C library gives it, on the days the clocks change too.
TEST(Progress, MomentsAreRightOverYearsOfDays)
{
    const QByteArray oldTz = qgetenv("TZ");
    for (const char* tz : {"Europe/Berlin", "America/Santiago", "Australia/Lord_Howe", "UTC"}) {
        qputenv("TZ", tz);
        ::tzset();
        std::vector<std::string> lines;
        for (QDate d(2021, 1, 1); d < QDate(2023, 1, 1); d = d.addDays(1))
            for (const char* time : {" 00:30:00", " 02:30:00", " 23:30:00"})
                lines.push_back(d.toString("dd.MM.yy").toStdString() + time
                                + " 12 ok   3 falsch   80%  4,57 sec  Winkel sch\xE4tzen");
        const ProgressLog log = ReadProgress(lines);
        ASSERT_EQ(log.entries.size(), lines.size()) << tz;
        int wrong = 0;
        for (const SeriesEntry& e : log.entries)
            wrong += e.ms != QDateTime(e.date, e.time).toMSecsSinceEpoch();
        EXPECT_EQ(wrong, 0) << tz;
    }
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    ::tzset();
}

// Reading a long log asks the time zone once a day; on the days the clocks change it must still give
// the moment the record names.
TEST(Progress, MomentsAreRightAlsoOnTheDaysTheClocksChange)
{
    const TimeZoneForTest berlin("Europe/Berlin");
    std::vector<std::string> lines;
    for (const char* stamp : {"25.03.23 12:00:00", "26.03.23 01:30:00", "26.03.23 03:30:00", "26.03.23 23:59:59",
                              "29.10.23 01:59:59", "29.10.23 03:00:00", "29.10.23 12:00:00", "30.10.23 00:00:00"})
        lines.push_back(std::string(stamp) + " 12 ok   3 falsch   80%  4,57 sec  Winkel sch\xE4tzen");
    const ProgressLog log = ReadProgress(lines);
    ASSERT_EQ(log.entries.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SeriesEntry one;
        ASSERT_TRUE(ParseSeriesRecord(lines[i], one));
        EXPECT_EQ(log.entries[i].ms, QDateTime(one.date, one.time).toMSecsSinceEpoch()) << lines[i];
        EXPECT_EQ(log.entries[i], one);
    }
    // Summer time: the record of 01:30 and the one of 03:30 lie an hour apart, not two.
    EXPECT_EQ(log.entries[2].ms - log.entries[1].ms, 3600 * 1000);
}
