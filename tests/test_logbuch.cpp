// The log viewer: grades, the table built from a log (blocks by mode, date order by year, month and
// day, duplicates once, the time of day left out, the grade inserted), the order of the user's
// locale without regard to case, bad logs that must show without crashing or hanging, and the
// window: its layout, resizing, and the keys that close it or go nowhere.
#include "base/Platform.h"
#include "exercise/SeriesRecord.h"
#include "log/Ansi.h"
#include "log/LogOrder.h"
#include "log/Logbuch.h"
#include "log/PracticeLog.h"

#include <QApplication>
#include <QCollator>
#include <QFile>
#include <QTest>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListView>
#include <QScrollBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Growth.h"

#include <algorithm>
#include <set>

using namespace qd;

namespace {

QCollator GermanCollator()
{
    QCollator c{QLocale(QLocale::German, QLocale::Germany)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

std::vector<std::string> TableOf(const std::vector<std::string>& log)
{
    return LogDisplayLines(log, GermanCollator());
}

// A record as the summary writes it, with an average of 4 seconds.
std::string Rec(int day, int month, int year, int hour, int minute, int right, int wrong, const std::string& title)
{
    return SeriesRecord(QDateTime(QDate(year, month, day), QTime(hour, minute, 0)), right, wrong, 4.0, title, ',');
}

const std::string kSchaetzen = "Winkel sch\xE4tzen";
const std::string kGriechisch = "Griechische Buchstaben";

// The title of a display line: what follows the average.
std::string TitleOf(const std::string& displayLine)
{
    const size_t at = displayLine.find(" sec  ");
    return at == std::string::npos ? std::string() : displayLine.substr(at + 6);
}

void WriteLog(const QTemporaryDir& dir, const std::vector<std::string>& records, bool scrambled = true)
{
    std::string bytes;
    for (const std::string& r : records)
        bytes += (scrambled ? ScrambleLogText(r) : r) + "\r\n";
    QFile f(dir.filePath("qd.log"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

std::string FolderOf(const QTemporaryDir& dir) { return QFile::encodeName(dir.path()).toStdString() + "/"; }

void Press(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

} // namespace

// --- grades --------------------------------------------------------------------------------------------

TEST(LogViewer, GradeForEveryPercentage)
{
    struct Band { int from, to; const char* grade; };
    const Band bands[] = {
        {100, 100, "1+"}, {94, 99, "1 "}, {90, 93, "2+"}, {87, 89, "2 "}, {84, 86, "2-"}, {79, 83, "3+"},
        {75, 78, "3 "},   {68, 74, "3-"}, {64, 67, "4+"}, {58, 63, "4 "}, {50, 57, "4-"}, {44, 49, "5+"},
        {40, 43, "5 "},   {30, 39, "5-"}, {0, 29, "6"},
    };
    for (const Band& b : bands)
        for (int p = b.from; p <= b.to; ++p) {
            char field[8];
            std::snprintf(field, sizeof field, "%3d", p);
            EXPECT_EQ(GradeForPercent(field), b.grade) << p;
        }
}

TEST(LogViewer, GradeForOddFieldsComparesBytes)
{
    struct Case { std::string field; const char* grade; };
    const Case cases[] = {
        {"   ", "  "},        // three blanks
        {"100% ", "1+"},      // cut to its first 3
        {"", "6"},            // nothing is smaller than every bound
        {" 9", "2 "},         // a proper beginning of " 90" is smaller than it, but not than " 87"
        {"abc", "1 "},        // letters lie above every bound
        {"\xE4  ", "1 "},     // a byte above 127 is large, not negative
        {"  9", "6"},
        {"\x01\x02\x03", "6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GradeForPercent(c.field), c.grade) << "[" << c.field << "]";
}

// --- the table -----------------------------------------------------------------------------------------

TEST(LogViewer, OneRecordShowsWithoutTimeAndWithItsGrade)
{
    const std::string record = "07.12.26 17:05:41 12 ok   3 falsch   80%  4,57 sec  " + kSchaetzen;
    EXPECT_EQ(TableOf({record}),
              std::vector<std::string>{"07.12.26  12 ok   3 falsch   80% Note: 3+  4,57 sec  " + kSchaetzen});
}

TEST(LogViewer, RecordsFormBlocksByModeInDateOrderWithDuplicatesOnce)
{
    const std::vector<std::string> log = {
        Rec(5, 1, 2026, 10, 0, 12, 3, kSchaetzen),
        Rec(28, 12, 2025, 11, 0, 5, 0, kGriechisch),
        Rec(28, 12, 2025, 9, 0, 7, 3, kSchaetzen),
        Rec(3, 2, 2026, 9, 0, 1, 9, kSchaetzen),
        Rec(5, 1, 2026, 12, 0, 5, 0, kGriechisch),
        Rec(5, 1, 2026, 10, 0, 12, 3, kSchaetzen),   // the first once more
        Rec(5, 1, 2026, 8, 0, 9, 1, kSchaetzen),     // same day, earlier
        Rec(1, 1, 2026, 8, 0, 4, 4, "Winkel"),       // a title that begins another
    };
    const std::vector<std::string> expected = {
        "28.12.25   5 ok   0 falsch  100% Note: 1+  4,00 sec  Griechische Buchstaben",
        "05.01.26   5 ok   0 falsch  100% Note: 1+  4,00 sec  Griechische Buchstaben",
        "",
        "01.01.26   4 ok   4 falsch   50% Note: 4-  4,00 sec  Winkel",
        "",
        "28.12.25   7 ok   3 falsch   70% Note: 3-  4,00 sec  " + kSchaetzen,
        "05.01.26   9 ok   1 falsch   90% Note: 2+  4,00 sec  " + kSchaetzen,
        "05.01.26  12 ok   3 falsch   80% Note: 3+  4,00 sec  " + kSchaetzen,
        "03.02.26   1 ok   9 falsch   10% Note: 6  4,00 sec  " + kSchaetzen,   // one-character grade
    };
    EXPECT_EQ(TableOf(log), expected);
}

// The viewer orders without regard to case in every locale, also under "C" (no LANG, or C.UTF-8),
// where the collator's own sort keys are the text's bytes. Equal titles but for case form blocks of
// their own, in date order between them.
TEST(LogViewer, ModesFollowTheLocalesOrderWithoutRegardToCase)
{
    const std::vector<std::string> mixed = {
        Rec(1, 1, 2026, 8, 0, 5, 5, "Vase"),
        Rec(1, 1, 2026, 8, 0, 5, 5, "Uhr"),
        Rec(1, 1, 2026, 8, 0, 5, 5, "\xDC" "bung"),
        Rec(1, 1, 2026, 8, 0, 5, 5, kGriechisch),
        Rec(1, 1, 2026, 8, 0, 5, 5, "falsche Winkelarten"),
        Rec(2, 1, 2026, 8, 0, 5, 5, "winkel sch\xE4tzen"),
        Rec(2, 1, 2026, 8, 0, 5, 5, kSchaetzen),      // equal but for case: shown once, as first read
    };
    const std::vector<std::string> capitals = {
        Rec(2, 1, 2026, 8, 0, 5, 5, "GRIECHISCHE"),
        Rec(1, 1, 2026, 8, 0, 5, 5, "Griechische"),
        Rec(1, 1, 2026, 8, 0, 5, 5, "Winkelarten"),
        Rec(1, 1, 2026, 8, 0, 5, 5, "falsche Winkelarten"),
    };
    // Byte order would put "Griechische" first, "falsche" after "Vase" and "Übung" last, and show
    // "winkel schätzen" twice.
    const struct { QLocale locale; const char* name; const std::vector<std::string>& log; std::vector<std::string> titles; }
        cases[] = {
            {QLocale(QLocale::German, QLocale::Germany), "de_DE", mixed,
             {"falsche Winkelarten", "|", kGriechisch, "|", "\xDC" "bung", "|", "Uhr", "|", "Vase", "|", "winkel sch\xE4tzen"}},
            {QLocale(QLocale::German, QLocale::Germany), "de_DE", capitals,
             {"falsche Winkelarten", "|", "Griechische", "|", "GRIECHISCHE", "|", "Winkelarten"}},
            // The letters' order, "Ü" after "z" as its code is.
            {QLocale::c(), "C", mixed,
             {"falsche Winkelarten", "|", kGriechisch, "|", "Uhr", "|", "Vase", "|", "winkel sch\xE4tzen", "|", "\xDC" "bung"}},
            {QLocale::c(), "C", capitals,
             {"falsche Winkelarten", "|", "Griechische", "|", "GRIECHISCHE", "|", "Winkelarten"}},
            {QLocale("C.UTF-8"), "C.UTF-8", capitals,
             {"falsche Winkelarten", "|", "Griechische", "|", "GRIECHISCHE", "|", "Winkelarten"}},
        };
    for (const auto& c : cases) {
        QCollator collator{c.locale};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        for (bool guessFirst : {true, false}) {
            std::string text;
            std::vector<uint32_t> starts;
            LogDisplayText(c.log, collator, text, starts, guessFirst);
            std::vector<std::string> titles;
            for (size_t i = 0; i + 1 < starts.size(); ++i) {
                const std::string line = text.substr(starts[i], starts[i + 1] - starts[i]);
                titles.push_back(line.empty() ? "|" : TitleOf(line));
            }
            EXPECT_EQ(titles, c.titles) << c.name << (guessFirst ? ", guessed" : ", by keys");
        }
    }
}

// The order is found by a guess that the collator checks; whatever the locale and the log, it must
// be the very order of one sort key per line, or the lines shown would change.
TEST(LogViewer, TheCheckedGuessGivesTheOrderOfTheSortKeys)
{
    std::vector<std::string> sample;
    for (int i = 0; i < 3000; ++i) {
        const int k = i / 7;
        static const char* const titles[] = {"Griechische Buchstaben", "Winkelarten (grafisch)", "Winkelarten (numerisch)",
                                             "Winkelarten (gemischt)", "Winkel mit dem Geodreieck ablesen",
                                             "falsche Winkelarten", "Winkel sch\xE4tzen"};
        sample.push_back(SeriesRecord(QDateTime(QDate(2020, 1, 1).addDays((k * 7919) % 900), QTime(8, 0).addSecs(k % 977)),
                                      k % 51, k % 26, (k % 900) / 10.0, titles[(i * 3) % 7], ','));
    }
    std::vector<std::string> twice = sample;   // every record a second time: shown once
    twice.insert(twice.end(), sample.begin(), sample.begin() + 500);
    const struct { const char* name; std::vector<std::string> log; } logs[] = {
        {"the seven modes", sample},
        {"duplicates", twice},
        {"titles equal but for case and accents", {Rec(2, 1, 2026, 8, 0, 5, 5, "winkel"), Rec(1, 1, 2026, 8, 0, 5, 5, "Winkel"),
                                                   Rec(3, 1, 2026, 8, 0, 5, 5, "W\xEDnkel"), Rec(1, 1, 2026, 9, 0, 5, 5, "winkel"),
                                                   Rec(1, 1, 2025, 9, 0, 5, 5, "W\xCDNKEL")}},
        {"letters and contractions in the fixed fields", {"01.01.26 ch:00:00  1 ok   1 falsch   50%  4,00 sec  A",
                                                          "01.01.26 cz:00:00  1 ok   1 falsch   50%  4,00 sec  A",
                                                          "01.01.26 c :00:00  1 ok   1 falsch   50%  4,00 sec  A",
                                                          "01.01.26 aa:00:00  1 ok   1 falsch   50%  4,00 sec  A",
                                                          "01.01.26 \xE6 :00:00  1 ok   1 falsch   50%  4,00 sec  A",
                                                          "01.01.26 ll:00:00  1 ok   1 falsch   50%  4,00 sec  A"}},
        {"damaged lines", {"abc", "", "ABC", std::string("\0x", 2), "\xFF\xFE", Rec(1, 1, 2026, 8, 0, 3, 1, kGriechisch),
                           Rec(1, 1, 2026, 8, 0, 3, 1, kGriechisch) + "\x01", "07.12.26 x"}},
        // Under "C" the keys end at a zero byte, and letters beyond ASCII fold too (Š, Œ, Ž, Ÿ; µ to
        // the Greek mu, after every Latin letter); ß does not fold to "ss".
        {"zero bytes and letters folded beyond ASCII",
         {Rec(1, 1, 2026, 8, 0, 3, 1, std::string("A\0B", 3)), Rec(1, 1, 2026, 8, 0, 3, 1, std::string("a\0C", 3)),
          Rec(1, 1, 2026, 8, 0, 3, 1, "A"), Rec(1, 1, 2026, 8, 0, 3, 1, std::string("A\0", 2)),
          Rec(2, 1, 2026, 8, 0, 3, 1, "\x8A" "a\x8C"), Rec(2, 1, 2026, 8, 0, 3, 1, "\x9A" "A\x9C"),
          Rec(3, 1, 2026, 8, 0, 3, 1, "\x8E\x9F"), Rec(3, 1, 2026, 8, 0, 3, 1, "\x9E\xFF"),
          Rec(4, 1, 2026, 8, 0, 3, 1, "\xB5m"), Rec(4, 1, 2026, 8, 0, 3, 1, "\xCCm"), Rec(4, 1, 2026, 8, 0, 3, 1, "\xDF"),
          Rec(4, 1, 2026, 8, 0, 3, 1, "SS"), Rec(5, 1, 2026, 8, 0, 3, 1, "\x81\x8D"), Rec(5, 1, 2026, 8, 0, 3, 1, "\xDF")}},
    };
    // German; Czech and Slovak ("ch" after "h"), Danish ("aa" after "z"), Spanish, Canadian French (accents
    // compared from the end), Swedish, Thai, "C", and the system's locale.
    for (const char* locale : {"de_DE", "cs_CZ", "da_DK", "es_ES", "fr_CA", "sv_SE", "th_TH", "C", ""}) {
        QCollator collator{*locale ? QLocale(locale) : QLocale::system()};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        for (const auto& log : logs) {
            std::string guessed, keyed;
            std::vector<uint32_t> guessedStarts, keyedStarts;
            LogDisplayText(log.log, collator, guessed, guessedStarts, true);
            LogDisplayText(log.log, collator, keyed, keyedStarts, false);
            EXPECT_EQ(guessed, keyed) << locale << ", " << log.name;
            EXPECT_EQ(guessedStarts, keyedStarts) << locale << ", " << log.name;
        }
    }
}

// The order pads the titles to the width it is given; a title wider than that, with or without
// blanks after it, stands in the sort line as it is. The guess must agree there too.
TEST(LogViewer, TheCheckedGuessHoldsForTitlesWiderThanTheirPadding)
{
    const std::vector<std::string> records = {
        Rec(2, 1, 2026, 8, 0, 5, 5, "Winkel"), Rec(1, 1, 2026, 8, 0, 5, 5, "Winkel  "),
        Rec(1, 1, 2026, 8, 0, 5, 5, "Winkel"), Rec(3, 1, 2025, 8, 0, 5, 5, "Winkel "),
        Rec(1, 1, 2026, 8, 0, 5, 5, "Uhr"), Rec(1, 1, 2026, 9, 0, 5, 5, "uhr   "), Rec(1, 1, 2026, 8, 0, 5, 5, "Uhr "),
    };
    const std::vector<std::string_view> lines(records.begin(), records.end());
    for (const char* locale : {"de_DE", "C"}) {
        QCollator collator{QLocale(locale)};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        for (size_t width : {0, 3, 6, 7})
            EXPECT_EQ(OrderLogLines(lines, width, collator, true), OrderLogLines(lines, width, collator, false))
                << locale << ", titles padded to " << width;
    }
}

TEST(LogViewer, DatesAreOrderedByYearMonthDay)
{
    const std::vector<std::string> log = {
        Rec(1, 3, 2026, 8, 0, 1, 0, "A"), Rec(31, 12, 2025, 8, 0, 2, 0, "A"), Rec(2, 1, 2026, 8, 0, 3, 0, "A"),
        Rec(1, 2, 2026, 8, 0, 4, 0, "A"), Rec(15, 1, 2026, 8, 0, 5, 0, "A"),
    };
    std::vector<std::string> dates;
    for (const std::string& line : TableOf(log))
        dates.push_back(line.substr(0, 8));
    EXPECT_EQ(dates, (std::vector<std::string>{"31.12.25", "02.01.26", "15.01.26", "01.02.26", "01.03.26"}));
}

TEST(LogViewer, ThreeModesWithOneRecordEachGiveThreeBlocks)
{
    const auto shown = TableOf({Rec(1, 1, 2026, 8, 0, 1, 1, "C"), Rec(1, 1, 2026, 8, 0, 1, 1, "A"),
                                Rec(1, 1, 2026, 8, 0, 1, 1, "B")});
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(TitleOf(shown[0]), "A");
    EXPECT_EQ(shown[1], "");
    EXPECT_EQ(TitleOf(shown[2]), "B");
    EXPECT_EQ(shown[3], "");
    EXPECT_EQ(TitleOf(shown[4]), "C");
}

// --- bad logs ------------------------------------------------------------------------------------------

TEST(LogViewerBadInput, EmptyLogShowsNothing)
{
    EXPECT_TRUE(TableOf({}).empty());
}

TEST(LogViewerBadInput, LinesShorterThanARecordFormABlockOfTheirOwn)
{
    const std::string record = Rec(1, 1, 2026, 8, 0, 3, 1, kGriechisch);
    const auto shown = TableOf({record, "abc", "", "07.12.26 x"});
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(std::multiset<std::string>(shown.begin(), shown.begin() + 3),
              (std::multiset<std::string>{"", "abc Note: 6", "07.12.26  Note: 6"}));
    EXPECT_EQ(shown[3], "");
    EXPECT_EQ(shown[4], "01.01.26   3 ok   1 falsch   75% Note: 3   4,00 sec  Griechische Buchstaben");

    // Only short lines: one block, no separator.
    EXPECT_EQ(TableOf({"b", "a"}), (std::vector<std::string>{"a", "b"}));
}

TEST(LogViewerBadInput, HugeLinesAreShownCutAndInLinearTime)
{
    // Two huge lines among 2000 records; the huge lines 1.25 MB or 10 MB long.
    const auto logWithHugeLines = [](int scale) {
        const std::string huge(scale * 1'250'000, 'x');
        std::vector<std::string> log = {huge, Rec(1, 1, 2026, 8, 0, 3, 1, kGriechisch), huge + "y"};
        for (int i = 0; i < 2000; ++i)
            log.push_back(Rec(1 + i % 28, 1 + i % 12, 2026, i % 24, i % 60, 3, 1, kSchaetzen));
        return log;
    };
    const std::vector<std::string> logs[] = {logWithHugeLines(1), logWithHugeLines(8)};
    const auto shown = TableOf(logs[1]);
    // The two huge lines are alike in their first characters: one block of one line.
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(TitleOf(shown[0]), kGriechisch);
    EXPECT_EQ(shown[1], "");
    EXPECT_EQ(shown.back().substr(0, 10), "xxxxxxxxxx");
    EXPECT_LE(shown.back().size(), MaxViewLineLength + 9);
    EXPECT_EQ(shown[shown.size() - 2], "");

    const double growth = test::GrowthOf([&](int scale) { EXPECT_EQ(TableOf(logs[scale / 8]).size(), shown.size()); });
    EXPECT_LT(growth, test::kLinearGrowthLimit) << "8 times longer lines took " << growth << " times as long";
}

TEST(LogViewerBadInput, ControlAndZeroBytesDoNotBreakTheTable)
{
    const std::string base = Rec(1, 1, 2026, 8, 0, 3, 1, "");
    std::vector<std::string> log = {
        base + std::string("A\0B", 3), base + "A\x01" "C", base + "A\rD", base + "A\nE", std::string(60, '\0'),
        std::string("\x1b[2J") + base,
    };
    for (int k = 0; k < 8; ++k)   // the highest control byte, alone among printable ones at any place
        log.push_back(base + std::string(size_t(k), 'x') + "\x1f");
    const auto shown = TableOf(log);
    size_t records = 0;
    for (const std::string& line : shown)
        records += line.empty() ? 0 : 1;
    EXPECT_EQ(records, log.size());

    // In the window, a CR or LF inside a line (a damaged log can hold them) must not make two lines.
    QTemporaryDir dir;
    WriteLog(dir, log);
    TLogbuch viewer;
    viewer.ShowLogFile(FolderOf(dir), "qd.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.Reading(); }, 10000));
    EXPECT_EQ(viewer.ShownLines().size(), shown.size());

    // Each control byte is shown as "?", wherever it stands in the line (the window sorts under the
    // user's locale).
    QCollator userCollator{QLocale()};
    userCollator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::string> expected = LogDisplayLines(log, userCollator);
    for (std::string& line : expected)
        std::replace_if(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
    EXPECT_EQ(viewer.ShownLines(), expected);
}

TEST(LogViewerBadInput, OldPlainLogComesOutGarbled)
{
    QTemporaryDir dir;
    const std::vector<std::string> plain = {Rec(1, 1, 2026, 8, 0, 3, 1, kGriechisch),
                                            Rec(2, 1, 2026, 8, 0, 5, 0, kSchaetzen)};
    WriteLog(dir, plain, /*scrambled=*/false);
    TLogbuch viewer;
    viewer.ShowLogFile(FolderOf(dir), "qd.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.Reading(); }, 10000));
    const auto shown = viewer.ShownLines();
    ASSERT_FALSE(shown.empty());
    for (const std::string& line : shown)
        EXPECT_EQ(line.find("Winkel"), std::string::npos) << line;
}

TEST(LogViewerBadInput, HundredThousandRecordsShowInOrderAndWithoutQuadraticGrowth)
{
    const char* titles[] = {"Griechische Buchstaben", "Winkelarten (grafisch)", "Winkelarten (numerisch)",
                            "Winkelarten (gemischt)", "Winkel mit dem Geodreieck ablesen", "falsche Winkelarten",
                            "Winkel sch\xE4tzen"};
    const auto logOf = [&titles](int records) {
        std::vector<std::string> log;
        for (int i = 0; i < records; ++i) {
            const int k = i / 7;   // distinct within a mode
            const QDateTime when(QDate(2020, 1, 1).addDays(k % 2000), QTime(8, 0).addSecs(k / 2000));
            log.push_back(SeriesRecord(when, k % 51, k % 26, (k % 900) / 10.0, titles[i % 7], ','));
        }
        return log;
    };
    QTemporaryDir small, large;
    WriteLog(small, logOf(12'500));
    WriteLog(large, logOf(100'000));

    TLogbuch viewer;
    viewer.ShowLogFile(FolderOf(large), "qd.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.Reading(); }, 10000));
    const auto shown = viewer.ShownLines();
    ASSERT_EQ(shown.size(), 100000u + 6u);
    std::string lastKey;
    for (const std::string& line : shown) {
        if (line.empty()) {
            lastKey.clear();
            continue;
        }
        const std::string key = line.substr(6, 2) + line.substr(3, 2) + line.substr(0, 2);
        EXPECT_LE(lastKey, key) << line;
        lastKey = key;
    }

    // Sorting by insertion would take 64 times as long for 8 times the records, and hours for these.
    const double growth = test::GrowthOf([&](int scale) {
        TLogbuch again;
        again.ShowLogFile(FolderOf(scale == 1 ? small : large), "qd.log");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !again.Reading(); }, 10000));
        EXPECT_EQ(again.ShownLines().size(), size_t(12'500 * scale + 6));
    }, 2);
    EXPECT_LT(growth, test::kLinearGrowthLimit) << "8 times the records took " << growth << " times as long";
}

// --- the window ----------------------------------------------------------------------------------------

TEST(LogViewerWindow, LayoutAsDesignedAndFollowingTheSize)
{
    TLogbuch viewer;
    viewer.show();   // a hidden window gets its resize events only when shown
    QApplication::processEvents();
    EXPECT_EQ(viewer.windowTitle(), "Protokoll");
    EXPECT_EQ(viewer.frameGeometry().size(), QSize(595, 334));   // frame and title bar included
    EXPECT_EQ(viewer.Memo1->geometry(), QRect(7, 7, 581, 257));
    EXPECT_EQ(viewer.Button1->geometry(), QRect(265, 274, 65, 20));
    EXPECT_EQ(viewer.Button1->text(), QString::fromUtf8("Schließen"));
    EXPECT_TRUE(viewer.Button1->isDefault());
    EXPECT_EQ(viewer.Memo1->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(viewer.Memo1->wordWrap());
    EXPECT_EQ(viewer.Memo1->textElideMode(), Qt::ElideNone);
    EXPECT_EQ(viewer.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(viewer.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(viewer.Memo1->font().pixelSize(), 11);
    EXPECT_TRUE(QFontInfo(viewer.Memo1->font()).fixedPitch());
    EXPECT_FALSE(viewer.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(viewer.windowFlags() & Qt::WindowMaximizeButtonHint);

    // Sizes are outer sizes; the offscreen platform draws a thin frame once the window is shown.
    const QSize frame = viewer.frameGeometry().size() - viewer.size();
    viewer.resize(QSize(700, 400) - frame);
    EXPECT_EQ(viewer.Memo1->geometry(), QRect(7, 7, 686, 323));
    EXPECT_EQ(viewer.Button1->geometry(), QRect(317, 340, 65, 20));
    viewer.resize(QSize(400, 200) - frame);
    EXPECT_EQ(viewer.Memo1->geometry(), QRect(7, 7, 386, 123));
    EXPECT_EQ(viewer.Button1->geometry(), QRect(167, 140, 65, 20));
}

TEST(LogViewerWindow, ShowLogFileReplacesTheContentsAndNamesTheFile)
{
    QTemporaryDir dir;
    const std::vector<std::string> log = {Rec(2, 1, 2026, 8, 0, 5, 0, kSchaetzen),
                                          Rec(1, 1, 2026, 8, 0, 3, 1, kGriechisch)};
    WriteLog(dir, log);
    TLogbuch viewer;
    viewer.ShowLogFile(FolderOf(dir), "qd.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.Reading(); }, 10000));
    EXPECT_EQ(viewer.windowTitle(), "qd.log");
    EXPECT_EQ(viewer.ShownLines(), TableOf(log));
    const QAbstractItemModel* rows = viewer.Memo1->model();
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_TRUE(rows->index(2, 0).data().toString().endsWith(QString::fromUtf8("Winkel schätzen")));

    WriteLog(dir, {log[1]});
    viewer.ShowLogFile(FolderOf(dir), "qd.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.Reading(); }, 10000));
    EXPECT_EQ(viewer.ShownLines(), TableOf({log[1]}));

    std::vector<std::string> messages;
    SetMessageHandler([&](const MessageBoxRequest& r) { messages.push_back(ToAnsi(r.text)); });
    viewer.ShowLogFile(FolderOf(dir), "anderes.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.Reading(); }, 10000));
    SetMessageHandler({});
    EXPECT_EQ(messages, std::vector<std::string>{"Keine Protokolldatei vorhanden!"});
    EXPECT_EQ(viewer.windowTitle(), "anderes.log");
    EXPECT_TRUE(viewer.ShownLines().empty());
}

TEST(LogViewerWindow, KeysInTheTextAreaAndTheButton)
{
    QTemporaryDir dir;
    WriteLog(dir, {Rec(1, 1, 2026, 8, 0, 3, 1, kGriechisch)});
    TLogbuch viewer;
    viewer.ShowLogFile(FolderOf(dir), "qd.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.Reading(); }, 10000));
    const std::vector<std::string> before = viewer.ShownLines();

    viewer.show();
    QApplication::processEvents();
    viewer.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &viewer);
    EXPECT_EQ(QApplication::focusWidget(), viewer.Button1);   // whenever it becomes active

    viewer.Memo1->setFocus();
    for (auto [key, text] : {std::pair{int(Qt::Key_X), QString("x")}, {int(Qt::Key_Return), QString("\r")},
                             {int(Qt::Key_Enter), QString("\r")}, {int(Qt::Key_Backspace), QString("\b")},
                             {int(Qt::Key_Space), QString(" ")}}) {
        Press(viewer.Memo1, key, text);
        EXPECT_TRUE(viewer.isVisible()) << key;
        EXPECT_EQ(viewer.ShownLines(), before) << key;
    }
    Press(viewer.Memo1, Qt::Key_Escape);
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(viewer.ShownLines(), before);   // closing only hides it

    viewer.show();
    QApplication::processEvents();
    viewer.Button1->setFocus();
    Press(viewer.Button1, Qt::Key_Return, "\r");
    EXPECT_FALSE(viewer.isVisible());

    viewer.show();
    QApplication::processEvents();
    viewer.Button1->click();
    EXPECT_FALSE(viewer.isVisible());
}

TEST(LogViewerWindow, TheWidestLineCanBeScrolledIntoViewAlsoByTheArrowKeys)
{
    QTemporaryDir dir;
    const std::string longTitle = "Winkel mit dem Geodreieck ablesen und noch viel mehr dazu, bis es breit ist";
    WriteLog(dir, {Rec(1, 1, 2026, 8, 0, 3, 1, kGriechisch), Rec(2, 1, 2026, 8, 0, 3, 1, longTitle)});
    TLogbuch viewer;
    viewer.ShowLogFile(FolderOf(dir), "qd.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer.Reading(); }, 10000));
    viewer.show();
    QApplication::processEvents();
    QScrollBar* bar = viewer.Memo1->horizontalScrollBar();
    const QString widest = FromAnsi(viewer.ShownLines().back());
    ASSERT_TRUE(widest.endsWith(FromAnsi(longTitle)));
    EXPECT_GE(bar->maximum() + viewer.Memo1->viewport()->width(),
              QFontMetrics(viewer.Memo1->font()).horizontalAdvance(widest))
        << "the end of the widest line lies within the scroll range";

    viewer.Memo1->setFocus();
    Press(viewer.Memo1, Qt::Key_Right);
    Press(viewer.Memo1, Qt::Key_Right);
    const int moved = bar->value();
    EXPECT_GT(moved, 0);
    Press(viewer.Memo1, Qt::Key_Left);
    EXPECT_LT(bar->value(), moved);
    EXPECT_TRUE(viewer.isVisible());
}
