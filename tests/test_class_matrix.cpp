// The class as a matrix of children and modes, who needs help first and why, the weekly class means
// and the grade distribution, on the class fixture (ClassFixture.h) and on a few children made for
// one rule each.
#include "ClassFixture.h"
#include "log/Ansi.h"
#include "log/ExerciseModes.h"
#include "teacher/ClassMatrix.h"
#include "teacher/ClassMeans.h"

#include <QCollator>
#include <gtest/gtest.h>

#include <cmath>

using namespace qd;
using namespace qd::test;

namespace {

// The fixture's children as the overview reads them; Frieda's log as one that could not be read
// (whoever runs the tests, root too).
std::vector<ChildLog> FixtureChildren(const ClassFixture& fixture)
{
    std::vector<ChildLog> children;
    for (const std::string& name : ChildFolders(fixture.folder))
        children.push_back(name == "Frieda" ? MakeChildLog(fixture.folder, ChildLines{name, false, {}})
                                            : ReadChild(fixture.folder, name));
    return children;
}

std::vector<ChildLogPtr> Shared(const std::vector<ChildLog>& children)
{
    std::vector<ChildLogPtr> out;
    for (const ChildLog& c : children)
        out.push_back(std::make_shared<const ChildLog>(c));
    return out;
}

size_t ModeColumn(const std::string& title)
{
    const auto& titles = MatrixTitles();
    return size_t(std::find(titles.begin(), titles.end(), title) - titles.begin());
}

// A child made of (day, percent, mode) series, all at 10 o'clock.
ChildLog MadeChild(const std::string& name, const std::vector<std::tuple<QDate, int, std::string>>& series)
{
    std::vector<std::string> lines;
    for (const auto& [date, percent, title] : series)
        lines.push_back(ClassRecord(date, 10, percent, 3, title));
    ChildLog child;
    child.name = name;
    child.folder = "/klasse/" + name + "/";
    child.entries = ReadProgress(lines).entries;
    return child;
}

QCollator German()
{
    QCollator c{QLocale(QLocale::German, QLocale::Germany)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

std::vector<std::string> Names(const std::vector<MatrixRow>& rows)
{
    std::vector<std::string> out;
    for (const MatrixRow& r : rows)
        out.push_back(r.name);
    return out;
}

} // namespace

TEST(ClassMatrix, TheColumnsAreTheProgramsModesInTheOverviewsOrder)
{
    ASSERT_EQ(MatrixTitles().size(), Modes.size());
    for (const ModeInfo& m : Modes)
        EXPECT_LT(ModeColumn(m.title), MatrixTitles().size()) << m.title;
    // The overview's mode choice lists the same titles in the same order.
    ProgressLog all;
    for (auto it = Modes.rbegin(); it != Modes.rend(); ++it) {
        SeriesEntry e;
        e.title = it->title;
        all.entries.push_back(e);
    }
    EXPECT_EQ(MatrixTitles(), ModeTitles(all));
}

TEST(ClassMatrix, EachCellIsTheOverviewsGradeForThatModeAlone)
{
    ClassFixture fixture;
    const std::vector<ChildLog> children = FixtureChildren(fixture);
    // Every cell of every child and period agrees with the overview's row for that mode.
    for (Period period : Periods)
        for (const ChildLog& child : children) {
            const MatrixRow row = MakeMatrixRow(child, period, kClassNow);
            ASSERT_EQ(row.cells.size(), MatrixTitles().size());
            for (size_t c = 0; c < row.cells.size(); ++c) {
                SCOPED_TRACE(child.name + " / " + MatrixTitles()[c] + " / " + PeriodTitle(period));
                const ClassRow overview = MakeRow(child, MatrixTitles()[c], period, kClassNow);
                EXPECT_EQ(row.cells[c].grade, overview.grade);
                EXPECT_EQ(row.cells[c].series, overview.series);
                EXPECT_EQ(row.cells[c].recentPercent, overview.recentPercent);
            }
        }

    // And the figures themselves, over all days.
    struct Case {
        const char* child;
        const std::string& mode;
        int series;
        const char* grade;
    };
    const Case cases[] = {
        {"Anna", kGreek, 2, "1+"},  {"Anna", kEstimate, 12, "2+"}, {"Ben", kEstimate, 10, "4"},
        {"David", kEstimate, 4, "3+"}, {"Emil", kGreek, 3, "5+"},   {"Emil", kEstimate, 0, ""},
        {"Clara", kGreek, 0, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.child) + " / " + k.mode);
        const auto child = std::find_if(children.begin(), children.end(), [&](const ChildLog& c) { return c.name == k.child; });
        ASSERT_NE(child, children.end());
        const MatrixCell cell = MakeMatrixRow(*child, Period::All, kClassNow).cells[ModeColumn(k.mode)];
        EXPECT_EQ(cell.series, k.series);
        EXPECT_EQ(cell.grade, k.grade);
    }

    // Series of two modes taken turn about: a mode's grade comes from its own last 5 series, not from
    // the last 5 of the log.
    std::vector<std::tuple<QDate, int, std::string>> series;
    for (int i = 0; i < 6; ++i) {
        series.emplace_back(QDate(2026, 12, 1).addDays(i / 2), 20, kEstimate);
        series.emplace_back(QDate(2026, 12, 1).addDays(i / 2), 100, kGreek);
    }
    const MatrixRow mixed = MakeMatrixRow(MadeChild("Mia", series), Period::All, kClassNow);
    EXPECT_EQ(mixed.cells[ModeColumn(kEstimate)].grade, "6");
    EXPECT_EQ(mixed.cells[ModeColumn(kGreek)].grade, "1+");
    EXPECT_EQ(mixed.cells[ModeColumn(kEstimate)].series, 6);
    EXPECT_EQ(mixed.low, std::vector<std::string>{kEstimate});
}

TEST(ClassMatrix, WhoNeedsHelpComesFirstWithTheReasonInWords)
{
    ClassFixture fixture;
    std::vector<MatrixRow> rows;
    for (const ChildLog& child : FixtureChildren(fixture))
        rows.push_back(MakeMatrixRow(child, Period::All, kClassNow));
    SortMatrix(rows, MatrixOrder::Help, German());
    // Emil is low and away, Ben falls; then the others by their weakest mean (David 80 %, Anna 90 %);
    // no grade at all last. David's damaged lines and Frieda's unreadable log are no reasons.
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"Emil", "Ben", "David", "Anna", "Clara", "Frieda"}));
    EXPECT_EQ(NeedText(rows[0]), "im Mittel unter 50 %: Griechische Buchstaben; seit 36 Tagen nicht ge\xFC" "bt");
    EXPECT_EQ(NeedText(rows[1]), "Trend f\xE4llt: Winkel sch\xE4tzen");
    for (size_t i = 2; i < rows.size(); ++i)
        EXPECT_EQ(NeedText(rows[i]), "") << rows[i].name;
    EXPECT_EQ(WhyText(rows[5]), "nicht lesbar");
    EXPECT_EQ(WhyText(rows[0]), NeedText(rows[0]));

    SortMatrix(rows, MatrixOrder::Name, German());
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"Anna", "Ben", "Clara", "David", "Emil", "Frieda"}));
}

TEST(ClassMatrix, ThePauseCountsOverAllModesAndMoreReasonsComeEarlier)
{
    const QDate d(2026, 11, 1);
    std::vector<std::tuple<QDate, int, std::string>> falling, fallingTwice;
    for (int i = 0; i < 10; ++i) {
        falling.emplace_back(QDate(2026, 11, 20).addDays(i), i < 5 ? 90 : 70, kEstimate);
        fallingTwice.emplace_back(QDate(2026, 11, 20).addDays(i), i < 5 ? 90 : 70, kEstimate);
        fallingTwice.emplace_back(QDate(2026, 11, 20).addDays(i), i < 5 ? 95 : 75, kGreek);
    }
    std::vector<MatrixRow> rows{
        // Estimate long ago, Greek yesterday: not away.
        MakeMatrixRow(MadeChild("Ida", {{d, 90, kEstimate}, {kClassNow.date().addDays(-1), 90, kGreek}}), Period::All, kClassNow),
        MakeMatrixRow(MadeChild("Jan", {{d, 90, kEstimate}}), Period::All, kClassNow),
        MakeMatrixRow(MadeChild("Kai", falling), Period::All, kClassNow),
        MakeMatrixRow(MadeChild("Lea", fallingTwice), Period::All, kClassNow),
        MakeMatrixRow(MadeChild("Max", {{kClassNow.date(), 45, kEstimate}}), Period::All, kClassNow),
    };
    EXPECT_EQ(NeedText(rows[0]), "");
    EXPECT_EQ(NeedText(rows[1]), "seit 36 Tagen nicht ge\xFC" "bt");
    EXPECT_EQ(NeedText(rows[3]), "Trend f\xE4llt: Griechische Buchstaben, Winkel sch\xE4tzen");
    SortMatrix(rows, MatrixOrder::Help, German());
    // A low mean before a falling trend, two falling modes before one, before a pause.
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"Max", "Lea", "Kai", "Jan", "Ida"}));
}

TEST(ClassMatrix, EveryCellHasANameForScreenReaders)
{
    ClassFixture fixture;
    const std::vector<ChildLog> children = FixtureChildren(fixture);
    const MatrixRow anna = MakeMatrixRow(children[0], Period::All, kClassNow);
    EXPECT_EQ(CellName(anna, ModeColumn(kEstimate)), "Anna, Winkel sch\xE4tzen, Note 2+, 12 Reihen");
    EXPECT_EQ(CellName(anna, ModeColumn(Modes[1].title)), std::string("Anna, ") + Modes[1].title + ", nicht ge\xFC" "bt");
    const MatrixRow david = MakeMatrixRow(children[3], Period::Last7Days, kClassNow);
    EXPECT_EQ(CellName(david, ModeColumn(kEstimate)), "David, Winkel sch\xE4tzen, Note 3+, 4 Reihen");
    const MatrixRow frieda = MakeMatrixRow(children[5], Period::All, kClassNow);
    EXPECT_EQ(CellName(frieda, ModeColumn(kGreek)), "Frieda, Griechische Buchstaben, nicht lesbar");
    ClassRow unread = UnreadRow(fixture.folder, "Greta", false);
    EXPECT_EQ(CellName(UnreadMatrixRow(unread), 0), "Greta, " + MatrixTitles()[0] + ", nicht gelesen");
}

namespace {

// A colour as people with protanopia or deuteranopia see it (Viénot, Brettel and Mollon 1999, in
// linear RGB).
QColor SeenWithout(const QColor& c, bool protan)
{
    auto lin = [](double v) { v /= 255; return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    auto gam = [](double v) {
        v = std::clamp(v, 0.0, 1.0);
        return int(255 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055) + 0.5);
    };
    const double r = lin(c.red()), g = lin(c.green()), b = lin(c.blue());
    const double rg = protan ? 0.11238 * r + 0.88762 * g : 0.29275 * r + 0.70725 * g;
    const double bb = protan ? 0.00401 * r - 0.00401 * g + b : -0.02234 * r + 0.02234 * g + b;
    return QColor(gam(rg), gam(rg), gam(bb));
}

double Distance(const QColor& a, const QColor& b)
{
    return std::hypot(a.red() - b.red(), a.green() - b.green(), a.blue() - b.blue());
}

double Luminance(const QColor& c)
{
    auto lin = [](double v) { v /= 255; return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
}

} // namespace

TEST(ClassMatrix, GradeColoursAreToldApartAlsoWithoutRedAndGreen)
{
    EXPECT_FALSE(GradeColour("").isValid());
    EXPECT_EQ(GradeColour("2+"), GradeColour("2-"));
    for (int a = 1; a <= 6; ++a) {
        const QColor ca = GradeColour(std::to_string(a));
        ASSERT_TRUE(ca.isValid());
        // The grade written in the cell is easy to read on its colour (contrast of at least 4.5 : 1).
        const double la = Luminance(ca), li = Luminance(GradeInk(std::to_string(a)));
        EXPECT_GE((std::max(la, li) + 0.05) / (std::min(la, li) + 0.05), 4.5) << a;
        for (int b = a + 1; b <= 6; ++b) {
            const QColor cb = GradeColour(std::to_string(b));
            for (bool protan : {false, true})
                EXPECT_GT(Distance(SeenWithout(ca, protan), SeenWithout(cb, protan)), 40) << a << " " << b << " " << protan;
        }
    }
}

TEST(ClassMeans, TheWeeklyClassMeanIsTheMeanOfTheChildrensMeans)
{
    ClassFixture fixture;
    const std::vector<ChildLogPtr> logs = Shared(FixtureChildren(fixture));
    // Estimate, week of 23 November: Anna 50..70 (60), Ben 90, 90, 85 (88.33); week of 30 November:
    // Anna 70..100 (85), Ben 90, 90, 65, 60, 60, 55, 60 (68.57), David 4 x 80. Greek: Emil's two in the
    // week of 19 October (42.5), his last in that of 26 October, Anna's two in that of 16 November.
    const std::vector<ModeWeeks> all = WeeklyClassMeans(logs, "", Period::All, kClassNow);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].title, kGreek);
    EXPECT_EQ(all[1].title, kEstimate);
    struct Week {
        QDate monday;
        double percent;
        int children;
    };
    auto expect = [](const ModeWeeks& m, const std::vector<Week>& weeks) {
        SCOPED_TRACE(m.title);
        ASSERT_EQ(m.weeks.size(), weeks.size());
        for (size_t i = 0; i < weeks.size(); ++i) {
            EXPECT_EQ(m.weeks[i].monday, weeks[i].monday);
            EXPECT_NEAR(m.weeks[i].percent, weeks[i].percent, 0.01);
            EXPECT_EQ(m.weeks[i].children, weeks[i].children);
        }
    };
    expect(all[0], {{QDate(2026, 10, 19), 42.5, 1}, {QDate(2026, 10, 26), 50, 1}, {QDate(2026, 11, 16), 100, 1}});
    expect(all[1], {{QDate(2026, 11, 23), (60 + 265 / 3.0) / 2, 2}, {QDate(2026, 11, 30), (85 + 480 / 7.0 + 80) / 3, 3}});

    // The last 7 days begin on 30 November at noon: Ben's series of that morning is left out.
    const std::vector<ModeWeeks> week = WeeklyClassMeans(logs, kEstimate, Period::Last7Days, kClassNow);
    ASSERT_EQ(week.size(), 1u);
    expect(week[0], {{QDate(2026, 11, 30), (87.5 + 65 + 80) / 3, 3}});
    EXPECT_TRUE(WeeklyClassMeans(logs, kGreek, Period::Last7Days, kClassNow).empty());
    EXPECT_EQ(DescribeClassMeans(week), "Klassenmittel je Woche: Winkel sch\xE4tzen: 1 Woche, 78 % (Woche ab 30.11.2026).");
    EXPECT_EQ(DescribeClassMeans({}), "Keine \xDC" "bungsreihen im gew\xE4hlten Zeitraum.");
}

TEST(ClassMeans, GradeDistributionCountsEachChildOnceByItsGradesDigit)
{
    ClassFixture fixture;
    std::vector<ClassRow> rows;
    for (const ChildLog& child : FixtureChildren(fixture))
        rows.push_back(MakeRow(child, "", Period::All, kClassNow));
    // Anna 2+, Ben 4, David 3+, Emil 5+; Clara and Frieda have none.
    const std::array<int, 6> counts = GradeCounts(rows);
    EXPECT_EQ(counts, (std::array<int, 6>{0, 1, 1, 1, 1, 0}));
    EXPECT_EQ(DescribeGrades(counts), "Noten: 1: 0 Kinder, 2: 1 Kind, 3: 1 Kind, 4: 1 Kind, 5: 1 Kind, 6: 0 Kinder.");
}

TEST(ClassPeriod, AFreePeriodTakesInItsDaysWholeInEitherOrder)
{
    ClassFixture fixture;
    const std::vector<ChildLog> children = FixtureChildren(fixture);
    const ChildLog& anna = children[0];
    const ChildLog& ben = children[1];
    const Period p = Period::Between(QDate(2026, 11, 29), QDate(2026, 11, 25));
    EXPECT_EQ(p, Period::Between(QDate(2026, 11, 25), QDate(2026, 11, 29)));
    EXPECT_EQ(PeriodTitle(p), "25.11.2026 bis 29.11.2026");

    // Anna's "Winkel schätzen" of 25 to 29 November: 50 % to 70 %, the grade from 60 %; Ben's of 27 to
    // 29 November: 90, 90, 85, the grade from 88 %.
    const ClassRow annaRow = MakeRow(anna, kEstimate, p, kClassNow);
    EXPECT_EQ(annaRow.series, 5);
    EXPECT_EQ(annaRow.latestPercent, 70);
    EXPECT_EQ(annaRow.grade, "4");
    EXPECT_EQ(annaRow.lastDate, QDate(2026, 12, 6)) << "the last series of the mode, whatever the period";
    const ClassRow benRow = MakeRow(ben, kEstimate, p, kClassNow);
    EXPECT_EQ(benRow.series, 3);
    EXPECT_EQ(benRow.grade, "2");
    EXPECT_EQ(MakeMatrixRow(ben, p, kClassNow).cells[ModeColumn(kEstimate)].grade, "2");

    // One day, whole: Anna's series at 10 and Ben's at 11 o'clock.
    const Period day = Period::Between(QDate(2026, 11, 27), QDate(2026, 11, 27));
    EXPECT_EQ(SelectEntries(anna.entries, "", day, kClassNow).size(), 1u);
    EXPECT_EQ(SelectEntries(ben.entries, "", day, kClassNow).size(), 1u);
    EXPECT_TRUE(SelectEntries(anna.entries, "", Period::Between(QDate(2026, 12, 8), QDate(2026, 12, 31)), kClassNow).empty());

    // The weekly class means see the same days: the week of 23 November alone.
    const std::vector<ModeWeeks> means = WeeklyClassMeans(Shared(children), kEstimate, p, kClassNow);
    ASSERT_EQ(means.size(), 1u);
    ASSERT_EQ(means[0].weeks.size(), 1u);
    EXPECT_NEAR(means[0].weeks[0].percent, (60 + 265 / 3.0) / 2, 0.01);
}
