// The progress workbook read back by openpyxl (tests/read_workbook.py), a reader that shares nothing
// with libxlsxwriter: every cell's type, value and number format, the bold frozen header with its
// autofilter, columns wide enough for their contents, the overview sheet per mode and its chart.
#include "ProgressFixture.h"
#include "ReadWorkbook.h"
#include "exercise/SeriesRecord.h"
#include "log/Ansi.h"
#include "teacher/Progress.h"
#include "teacher/Workbook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qd;
using qd::test::ReadBack;

namespace {

QStringList Texts(const QJsonArray& row)
{
    QStringList out;
    for (const QJsonValue& cell : row)
        out << cell.toObject()["value"].toString();
    return out;
}

// A few series of three modes, one of them with a title a spreadsheet would run as a formula.
std::vector<SeriesEntry> Entries()
{
    std::vector<std::string> lines = test::ProgressFixtureAsRead();
    lines.push_back(SeriesRecord(QDateTime(QDate(2026, 12, 6), QTime(18, 30, 5)), 7, 3, 2.675, "Winkelarten (gemischt)", ','));
    std::vector<SeriesEntry> entries = ReadProgress(lines).entries;
    // No log brings such a title to the windows any more; the workbook guards against it still.
    SeriesEntry formula;
    EXPECT_TRUE(ParseSeriesRecord(SeriesRecord(QDateTime(QDate(2026, 12, 6), QTime(18, 40, 0)), 3, 1, 19.8, "=SUMME(A1:A9)", ','), formula));
    entries.push_back(formula);
    return entries;
}

} // namespace

TEST(Workbook, OpenpyxlReadsEveryCellWithItsTypeTheFrozenHeaderTheOverviewAndTheChart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<SeriesEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 7u);
    const QString path = dir.filePath("Verlauf.xlsx");
    ASSERT_TRUE(SaveProgressWorkbook(path, entries));
    const QJsonObject book = ReadBack(path);
    const QJsonArray sheets = book["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[0].toObject()["name"].toString(), QString::fromUtf8("Übungsreihen"));
    EXPECT_EQ(sheets[1].toObject()["name"].toString(), QString::fromUtf8("Übersicht"));
    EXPECT_EQ(sheets[2].toObject()["name"].toString(), "Diagrammdaten");

    // Every sheet: a bold header that stays in place, an autofilter over the table, no column
    // narrower than what it shows.
    for (const QJsonValue& s : sheets) {
        const QJsonObject sheet = s.toObject();
        SCOPED_TRACE(sheet["name"].toString().toStdString());
        const QJsonArray rows = sheet["rows"].toArray();
        ASSERT_FALSE(rows.isEmpty());
        const int columns = int(rows[0].toArray().size());
        EXPECT_EQ(sheet["freeze"].toString(), "A2");
        EXPECT_EQ(sheet["autofilter"].toString(), QString("A1:%1%2").arg(QChar('A' + columns - 1)).arg(rows.size()));
        for (const QJsonValue& cell : rows[0].toArray())
            EXPECT_TRUE(cell.toObject()["bold"].toBool()) << cell.toObject()["value"].toString().toStdString();
        for (int c = 0; c < columns; ++c) {
            const double width = sheet["widths"].toObject()[QString(QChar('A' + c))].toDouble();
            for (const QJsonValue& row : rows) {
                const QJsonValue v = row.toArray()[c].toObject()["value"];
                const int shown = v.isString() && !row.toArray()[c].toObject()["isDate"].toBool()
                                      ? int(v.toString().size())
                                      : 10;   // a date TT.MM.JJJJ, the widest number here
                EXPECT_GE(width, shown) << "column " << c;
            }
        }
    }

    const QJsonArray series = sheets[0].toObject()["rows"].toArray();
    EXPECT_EQ(Texts(series[0].toArray()),
              QStringList({"Datum", "Uhrzeit", QString::fromUtf8("Richtige Lösungen"), QString::fromUtf8("Falsche Lösungen"),
                           "Prozent", "Bedenkzeit (s)", QString::fromUtf8("Übung")}));
    ASSERT_EQ(series.size(), int(entries.size()) + 1);
    for (size_t i = 0; i < entries.size(); ++i) {
        const SeriesEntry& e = entries[i];
        SCOPED_TRACE(i);
        const QJsonArray row = series[int(i) + 1].toArray();
        ASSERT_EQ(row.size(), 7);
        auto cell = [&](int c) { return row[c].toObject(); };
        EXPECT_TRUE(cell(0)["isDate"].toBool());
        EXPECT_EQ(cell(0)["value"].toString(), e.date.toString(Qt::ISODate) + "T00:00:00");
        EXPECT_EQ(cell(0)["format"].toString(), "dd.mm.yyyy");
        EXPECT_TRUE(cell(1)["isDate"].toBool());
        EXPECT_EQ(cell(1)["value"].toString(), e.time.toString("hh:mm:ss"));
        EXPECT_EQ(cell(1)["format"].toString(), "hh:mm:ss");
        const double numbers[] = {double(e.right), double(e.wrong), double(e.percent), e.Seconds()};
        for (int c = 2; c <= 5; ++c) {
            EXPECT_EQ(cell(c)["type"].toString(), "n") << c;
            EXPECT_FALSE(cell(c)["isDate"].toBool()) << c;
            EXPECT_DOUBLE_EQ(cell(c)["value"].toDouble(), numbers[c - 2]) << c;
        }
        EXPECT_EQ(cell(5)["format"].toString(), "0.00");
        EXPECT_EQ(cell(6)["type"].toString(), "s") << "a title is a text, never a formula";
        EXPECT_EQ(cell(6)["value"].toString(), FromAnsi(e.title));
    }

    // The overview: one row per mode in the order of the window's choice, its chart one line per mode
    // over that mode's block of points on the third sheet.
    const QJsonObject overview = sheets[1].toObject();
    const QJsonArray modes = overview["rows"].toArray();
    const std::vector<ModeStatistics> stats = StatisticsByMode(entries);
    ASSERT_EQ(stats.size(), 4u);
    ASSERT_EQ(modes.size(), 5);
    EXPECT_EQ(Texts(modes[0].toArray()),
              QStringList({QString::fromUtf8("Übung"), QString::fromUtf8("Übungsreihen"), "Erste Reihe", "Letzte Reihe",
                           "Prozent im Mittel", "Prozent zuletzt", "Bedenkzeit im Mittel (s)"}));
    const QJsonObject chart = overview["charts"].toArray()[0].toObject();
    EXPECT_EQ(overview["charts"].toArray().size(), 1);
    EXPECT_EQ(chart["kind"].toString(), "ScatterChart");
    EXPECT_EQ(chart["title"].toString(), QString::fromUtf8("Richtig gelöst (Prozent)"));
    const QJsonArray lines = chart["series"].toArray();
    ASSERT_EQ(lines.size(), 4);
    const QJsonArray points = sheets[2].toObject()["rows"].toArray();
    int firstRow = 2;
    for (size_t m = 0; m < stats.size(); ++m) {
        const ModeStatistics& s = stats[m];
        SCOPED_TRACE(s.title);
        const QJsonArray row = modes[int(m) + 1].toArray();
        EXPECT_EQ(row[0].toObject()["value"].toString(), FromAnsi(s.title));
        EXPECT_EQ(row[1].toObject()["value"].toInt(), s.series);
        EXPECT_EQ(row[2].toObject()["value"].toString(), s.firstDate.toString(Qt::ISODate) + "T00:00:00");
        EXPECT_EQ(row[3].toObject()["value"].toString(), s.lastDate.toString(Qt::ISODate) + "T00:00:00");
        EXPECT_DOUBLE_EQ(row[4].toObject()["value"].toDouble(), s.meanPercent);
        EXPECT_EQ(row[5].toObject()["value"].toInt(), s.latestPercent);
        EXPECT_NEAR(row[6].toObject()["value"].toDouble(), s.meanSeconds, 1e-9);
        EXPECT_EQ(row[6].toObject()["format"].toString(), "0.00");

        const QJsonObject line = lines[int(m)].toObject();
        EXPECT_EQ(line["name"].toString().toStdString(), FromAnsi(s.title).toStdString());
        EXPECT_EQ(line["nameRef"].toString().toStdString(), QString::fromUtf8("'Übersicht'!$A$%1").arg(m + 2).toStdString())
            << "the legend follows the overview's cell";
        const int lastRow = firstRow + s.series - 1;
        auto range = [&](char column) {
            const QString first = QString("$%1$%2").arg(column).arg(firstRow);
            return ("'Diagrammdaten'!" + first + (lastRow > firstRow ? QString(":$%1$%2").arg(column).arg(lastRow) : ""))
                .toStdString();
        };
        EXPECT_EQ(line["x"].toString().toStdString(), range('B'));
        EXPECT_EQ(line["y"].toString().toStdString(), range('C'));
        for (int r = firstRow; r <= lastRow; ++r) {
            const QJsonArray p = points[r - 1].toArray();
            EXPECT_EQ(p[0].toObject()["value"].toString(), FromAnsi(s.title));
            EXPECT_TRUE(p[1].toObject()["isDate"].toBool());
            EXPECT_EQ(p[2].toObject()["type"].toString(), "n");
        }
        firstRow = lastRow + 1;
    }
    EXPECT_EQ(firstRow - 1, points.size());
}

// The one rule for sheet names of every workbook (the progress window's and the class workbook's).
TEST(Workbook, SheetNameRule)
{
    const struct { std::string name; int length; std::string sheet; } cases[] = {
        {"Klasse 5/b: [Winkel]?", 31, "Klasse 5b Winkel"},
        {"  '" + std::string(31, 'x') + "'  ", 31, std::string(31, 'x')},   // blanks in front take no room
        {std::string(30, 'y') + "'z", 31, std::string(30, 'y')},             // the cut leaves an apostrophe at the end
        {"A\x01" "B\x7F", 31, "A B"},                                         // no control character in the XML
        {std::string(30, 'x') + "\xC3\x9C" "z", 31, std::string(30, 'x') + "\xC3\x9C"},   // no UTF-8 sequence torn
        {std::string(40, 'y'), 27, std::string(27, 'y')},
        {std::string(40, 'y'), 99, std::string(31, 'y')},
        {"[]*' ", 31, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xlsx::SheetName(c.name, c.length), c.sheet) << c.name;
}

TEST(Workbook, SheetNamesKeepToWhatSpreadsheetsAllowAndAnEmptySelectionStillGivesTheHeaders)
{
    QTemporaryDir dir;
    xlsx::Workbook book;
    book.AddSheet("Klasse 5/b: [Winkel]? *sehr* lange \xC3\x9C" "bersicht", {{"Name", xlsx::Kind::Text}});
    AddProgressSheets(book, {});
    const QString path = dir.filePath("leer.xlsx");
    ASSERT_TRUE(book.Save(path));
    const QJsonArray sheets = ReadBack(path)["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 4);
    EXPECT_EQ(sheets[0].toObject()["name"].toString(), QString::fromUtf8("Klasse 5b Winkel sehr lange Übe"));
    for (int s = 1; s < 4; ++s) {
        EXPECT_EQ(sheets[s].toObject()["rows"].toArray().size(), 1) << s;
        EXPECT_EQ(sheets[s].toObject()["freeze"].toString(), "A2") << s;
    }
    EXPECT_TRUE(sheets[2].toObject()["charts"].toArray().isEmpty()) << "no chart without points";
}
