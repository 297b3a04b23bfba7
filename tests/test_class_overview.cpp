// The class overview's rules on a fixture class folder of six children (ClassFixture.h): which
// folders are children, reading them without writing (also a log that is being appended, and a
// folder that cannot be read, met as a child's account meets it), the rows for a choice of mode and
// period with their trends, grades and hints, the edges of those rules, the order of every column,
// and the overview as a table.
#include "ChildProcess.h"
#include "ClassFixture.h"
#include "log/Ansi.h"
#include "teacher/ClassOverview.h"
#include "log/ExerciseModes.h"
#include "log/LogFile.h"

#include <QCollator>
#include <QCryptographicHash>
#include <QDirIterator>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using namespace qd;
using namespace qd::test;

namespace {

// The fixture's logs as a child's account reads them: in a process of its own that, when the tests
// run as root, becomes "nobody" first, so that Frieda's shut folder is shut for it too. The lines
// come back through a pipe; the records are read here.
struct ReadBack {
    bool ok = false;
    std::string why;
    std::vector<ChildLog> children;
};

void PutBytes(std::string& out, const std::string& bytes)
{
    out += std::to_string(bytes.size()) + ":" + bytes;
}

bool TakeBytes(const std::string& in, size_t& at, std::string& bytes)
{
    const size_t colon = in.find(':', at);
    if (colon == std::string::npos)
        return false;
    const size_t n = std::stoul(in.substr(at, colon - at));
    bytes = in.substr(colon + 1, n);
    at = colon + 1 + n;
    return bytes.size() == n;
}

ReadBack ReadAsChildAccount(const std::string& classFolder)
{
    ReadBack result;
    int fds[2];
    if (::pipe(fds) != 0)
        return result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (::geteuid() == 0 && !BecomeNobody())
            ::_exit(77);
        // Only plain reading here: no toolkit calls in a forked copy of a threaded process.
        std::string out;
        for (const std::string& name : ChildFolders(classFolder)) {
            const ChildLines lines = ReadChildLines(classFolder, name);
            PutBytes(out, name);
            PutBytes(out, lines.readable ? "1" : "0");
            PutBytes(out, lines.stored);
        }
        for (size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                ::_exit(1);
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string in;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        in.append(buf, size_t(n));
    ::close(fds[0]);
    const int code = WaitForChild(pid, 200);
    if (code != 0) {
        result.why = code == 77 ? "could not become another user" : "the reader ended with " + std::to_string(code);
        return result;
    }
    for (size_t at = 0; at < in.size();) {
        ChildLines lines;
        std::string readable;
        if (!TakeBytes(in, at, lines.folderName) || !TakeBytes(in, at, readable) || !TakeBytes(in, at, lines.stored))
            return result;
        lines.readable = readable == "1";
        result.children.push_back(MakeChildLog(classFolder, lines));
    }
    result.ok = true;
    return result;
}

class ClassOverviewTest : public ::testing::Test {
protected:
    ClassFixture fixture;
    ReadBack read;

    void SetUp() override
    {
        ASSERT_TRUE(fixture.dir.isValid());
        fixture.ShutFrieda();
        read = ReadAsChildAccount(fixture.folder);
        if (!read.ok && read.why == "could not become another user")
            GTEST_SKIP() << read.why;
        ASSERT_TRUE(read.ok) << read.why;
    }

    std::vector<ClassRow> Rows(const std::string& title = "", Period period = Period::All) const
    {
        std::vector<ClassRow> rows;
        for (const ChildLog& c : read.children)
            rows.push_back(MakeRow(c, title, period, kClassNow));
        return rows;
    }
};

std::vector<std::string> Names(const std::vector<ClassRow>& rows)
{
    std::vector<std::string> out;
    for (const ClassRow& r : rows)
        out.push_back(r.name);
    return out;
}

struct Expected {
    const char* name;
    int series;
    QDate last;
    int latest;
    Trend trend;
    int centi;
    const char* grade;
    const char* hints;
};

void ExpectRows(const std::vector<ClassRow>& rows, const std::vector<Expected>& expected)
{
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const ClassRow& r = rows[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(r.name, e.name);
        EXPECT_EQ(r.series, e.series);
        EXPECT_EQ(r.lastDate, e.last);
        EXPECT_EQ(r.latestPercent, e.latest);
        EXPECT_EQ(r.trend, e.trend);
        EXPECT_EQ(r.meanCentiSeconds, e.centi);
        EXPECT_EQ(r.grade, e.grade);
        EXPECT_EQ(HintText(r), e.hints);
    }
}

const QDate kDec6(2026, 12, 6);

} // namespace

TEST_F(ClassOverviewTest, ChildrenAreAllTheFoldersButHiddenOnes)
{
    // A folder without a log is a child who has not practised yet.
    QDir().mkpath(QString::fromStdString(fixture.folder + "Greta"));
    EXPECT_EQ(ChildFolders(fixture.folder),
              (std::vector<std::string>{"Anna", "Ben", "Clara", "David", "Emil", "Frieda", "Greta"}));
    const ChildLog greta = ReadChild(fixture.folder, "Greta");
    EXPECT_TRUE(greta.readable);
    EXPECT_EQ(HintText(MakeRow(greta, "", Period::All, kClassNow)), "noch nicht ge\xFC" "bt");
    ASSERT_TRUE(QDir(QString::fromStdString(fixture.folder + "Greta")).removeRecursively());

    EXPECT_EQ(ChildFolders(fixture.folder),
              (std::vector<std::string>{"Anna", "Ben", "Clara", "David", "Emil", "Frieda"}));
    EXPECT_EQ(Names(Rows()), (std::vector<std::string>{"Anna", "Ben", "Clara", "David", "Emil", "Frieda"}));
    EXPECT_TRUE(ChildFolders(fixture.folder + "fehlt/").empty());
    EXPECT_TRUE(ClassFolderExists(fixture.folder));
    EXPECT_FALSE(ClassFolderExists(fixture.folder + "fehlt/"));
    EXPECT_FALSE(ClassFolderExists(fixture.folder + "liste.txt"));
    EXPECT_FALSE(ClassFolderExists(""));
}

TEST_F(ClassOverviewTest, RowsOfAllModesAndDays)
{
    ExpectRows(Rows(), {
        {"Anna", 14, kDec6, 100, Trend::Up, 286, "2+", ""},
        {"Ben", 10, kDec6, 60, Trend::Down, 550, "4", "Trend f\xE4llt"},
        {"Clara", 0, QDate(), -1, Trend::None, -1, "", "noch nicht ge\xFC" "bt"},
        {"David", 4, kDec6, 80, Trend::None, 400, "3+", "3 besch\xE4" "digte Zeilen \xFC" "bersprungen"},
        {"Emil", 3, QDate(2026, 11, 1), 50, Trend::None, 700, "5+",
         "im Mittel unter 50 %, seit 36 Tagen nicht ge\xFC" "bt"},
        {"Frieda", 0, QDate(), -1, Trend::None, -1, "", "nicht lesbar"},
    });
    EXPECT_FALSE(Rows()[5].readable);
}

TEST_F(ClassOverviewTest, RowsOfOneModeWithinAPeriod)
{
    // The last 7 days begin on 30 November at noon.
    ExpectRows(Rows(kEstimate, Period::Last7Days), {
        {"Anna", 6, kDec6, 100, Trend::None, 300, "2+", ""},
        {"Ben", 6, kDec6, 60, Trend::None, 550, "4", ""},
        {"Clara", 0, QDate(), -1, Trend::None, -1, "", "noch nicht ge\xFC" "bt"},
        {"David", 4, kDec6, 80, Trend::None, 400, "3+", "3 besch\xE4" "digte Zeilen \xFC" "bersprungen"},
        {"Emil", 0, QDate(), -1, Trend::None, -1, "", "noch nicht ge\xFC" "bt"},
        {"Frieda", 0, QDate(), -1, Trend::None, -1, "", "nicht lesbar"},
    });
    // A mode practised only before the period: no numbers, but when it was last practised.
    const std::vector<ClassRow> greek = Rows(kGreek, Period::Last30Days);
    EXPECT_EQ(greek[4].series, 0);
    EXPECT_EQ(greek[4].lastDate, QDate(2026, 11, 1));
    EXPECT_EQ(HintText(greek[4]), "seit 36 Tagen nicht ge\xFC" "bt");
    EXPECT_EQ(greek[0].series, 2);   // Anna's two lie within the 30 days, the last 16 days ago
    EXPECT_EQ(HintText(greek[0]), "seit 16 Tagen nicht ge\xFC" "bt");
}

TEST_F(ClassOverviewTest, ReadingWritesNothing)
{
    auto snapshot = [this] {
        std::map<QString, QString> files;
        QDirIterator it(QString::fromStdString(fixture.folder), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot
                                                                    | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat st;
            ::lstat(QFile::encodeName(path).constData(), &st);
            QFile f(path);
            const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            files[path] = QString("%1 %2 %3.%4 %5")
                              .arg(st.st_mode, 0, 8)
                              .arg(st.st_size)
                              .arg(st.st_mtim.tv_sec)
                              .arg(st.st_mtim.tv_nsec)
                              .arg(QString(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
        }
        return files;
    };
    ::chmod(fixture.Child("Frieda").c_str(), 0755);
    const auto before = snapshot();
    ::chmod(fixture.Child("Frieda").c_str(), 0);
    for (const std::string& name : ChildFolders(fixture.folder))
        ReadChild(fixture.folder, name);
    read = ReadAsChildAccount(fixture.folder);
    ::chmod(fixture.Child("Frieda").c_str(), 0755);
    EXPECT_EQ(snapshot(), before);
}

TEST(ClassOverviewReading, ALogBeingWrittenYieldsWholeRecordsOnly)
{
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/";
    const std::string a = ClassRecord(QDate(2026, 12, 1), 9, 80, 4, kEstimate);
    const std::string b = ClassRecord(QDate(2026, 12, 2), 9, 85, 4, kEstimate);
    const struct { const char* what; std::string bytes; int records; int damaged; } cases[] = {
        {"second record half written", ScrambleLogText(a) + "\r\n" + ScrambleLogText(b.substr(0, 20)), 1, 0},
        {"second record without its line end", ScrambleLogText(a) + "\r\n" + ScrambleLogText(b), 1, 0},
        {"line end half written", ScrambleLogText(a) + "\r\n" + ScrambleLogText(b) + "\r", 2, 0},
        {"LF only", ScrambleLogText(a) + "\n" + ScrambleLogText(b) + "\n", 2, 0},
        {"CR only", ScrambleLogText(a) + "\r" + ScrambleLogText(b) + "\r", 2, 0},
        {"an empty line is damaged", ScrambleLogText(a) + "\r\n\r\n" + ScrambleLogText(b) + "\r\n", 2, 1},
        {"empty file", "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dir.filePath("Kind/qd.log"));
        QDir().mkpath(dir.filePath("Kind"));
        QFile f(dir.filePath("Kind/qd.log"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes.data(), qint64(c.bytes.size()));
        f.close();
        const ChildLog child = ReadChild(folder, "Kind");
        EXPECT_TRUE(child.readable);
        EXPECT_EQ(int(child.entries.size()), c.records);
        EXPECT_EQ(child.damaged, c.damaged);
        EXPECT_EQ(child.folder, folder + "Kind/");
    }
}

TEST(ClassOverviewReading, WhatIsNoLogFileCannotBeRead)
{
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/";
    QDir().mkpath(dir.filePath("Ordner/qd.log"));   // a folder of the log's name
    QDir().mkpath(dir.filePath("Rohr"));
    ASSERT_EQ(::mkfifo((folder + "Rohr/qd.log").c_str(), 0644), 0);   // opening it could wait for a writer
    // A terabyte that takes no disk space (a pupil's truncate): reading it would take all memory.
    QDir().mkpath(dir.filePath("Riese"));
    QFile giant(dir.filePath("Riese/qd.log"));
    ASSERT_TRUE(giant.open(QIODevice::WriteOnly) && giant.resize(qint64(1) << 40));
    giant.close();
    // A link to a classmate's log: her results must not show under his name.
    QDir().mkpath(dir.filePath("Anna"));
    QDir().mkpath(dir.filePath("Ben"));
    QFile anna(dir.filePath("Anna/qd.log"));
    ASSERT_TRUE(anna.open(QIODevice::WriteOnly));
    anna.write(QByteArray::fromStdString(ScrambleLogText(ClassRecord(kClassNow.date(), 9, 80, 3, kEstimate)) + "\r\n"));
    anna.close();
    ASSERT_EQ(::symlink("../Anna/qd.log", (folder + "Ben/qd.log").c_str()), 0);
    EXPECT_EQ(ChildFolders(folder), (std::vector<std::string>{"Anna", "Ben", "Ordner", "Riese", "Rohr"}));
    EXPECT_TRUE(ReadChild(folder, "Anna").readable);
    const auto start = std::chrono::steady_clock::now();
    for (const char* name : {"Ben", "Ordner", "Riese", "Rohr"}) {
        const ChildLog child = ReadChild(folder, name);
        EXPECT_FALSE(child.readable) << name;
        EXPECT_EQ(HintText(MakeRow(child, "", Period::All, kClassNow)), "nicht lesbar") << name;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "no waiting for a writer";
}

namespace {

void PutLog(const QTemporaryDir& dir, const std::string& bytes)
{
    QDir().mkpath(dir.filePath("Kind"));
    QFile f(dir.filePath("Kind/qd.log"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    return -1;
}

} // namespace

// A pupil writes into its own log whatever it likes. Only the program's own modes make records, so
// that no log brings the teacher's windows more modes (a series in every chart, a group in every
// export) than the program has.
TEST(ClassOverviewReading, OnlyTheProgramsOwnModesMakeRecords)
{
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/";
    const QDate day(2026, 12, 1);
    auto stored = [&](const std::string& title) { return ScrambleLogText(ClassRecord(day, 9, 80, 4, title)) + "\r\n"; };
    std::string everyMode;
    for (const ModeInfo& m : Modes)
        everyMode += stored(m.title);
    std::string ownTitles;
    for (int i = 0; i < 5000; ++i)
        ownTitles += stored("Titel " + std::to_string(i));
    const struct { const char* what; std::string bytes; int records; int damaged; } cases[] = {
        {"every mode of the program", everyMode, 7, 0},
        {"a title of its own on each record", ownTitles + everyMode, 7, 5000},
        {"a mode's title with a blank after it", stored(kEstimate + " "), 0, 1},
        {"a mode's title in other letters", stored("winkel sch\xE4tzen"), 0, 1},
        {"a formula for a title", stored("=SUMME(A1:A9)"), 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutLog(dir, c.bytes);
        const auto child = std::make_shared<const ChildLog>(ReadChild(folder, "Kind"));
        EXPECT_EQ(int(child->entries.size()), c.records);
        EXPECT_EQ(child->damaged, c.damaged);
        EXPECT_EQ(ClassModeTitles({child}).size(), size_t(c.records));
    }
}

// A log of nothing but line ends, as large as a log may be read: one string per line took 35 times
// the file's size. Read straight from its bytes it takes about its size once.
TEST(ClassOverviewReading, ALogOfLineEndsTakesLittleMoreMemoryThanItsSize)
{
    QTemporaryDir dir;
    const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/";
    constexpr long kLogMb = 16;
    PutLog(dir, std::string(size_t(kLogMb) << 20, '\n'));
    // The peak of resident memory set back to what is resident now (where the system allows it;
    // otherwise the peak so far only hides growth, it never invents any).
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKb("VmRSS:");
    const ChildLog child = ReadChild(folder, "Kind");
    const long peak = StatusKb("VmHWM:");
    ASSERT_GT(before, 0);
    EXPECT_TRUE(child.readable);
    EXPECT_TRUE(child.entries.empty());
    EXPECT_EQ(child.damaged, kLogMb << 20);
    EXPECT_LT(peak - before, 3 * (kLogMb << 10)) << "kB above what was resident before";
}

namespace {

// A child whose series of one mode have these percentages, one a day, the last `daysAgo` days
// before the fixture's now.
ChildLog ChildWith(const std::vector<int>& percents, int daysAgo = 1)
{
    ChildLines lines;
    lines.folderName = "Kind";
    const QDate last = kClassNow.date().addDays(-daysAgo);
    for (size_t i = 0; i < percents.size(); ++i)
        lines.stored += ScrambleLogText(ClassRecord(last.addDays(qint64(i) - qint64(percents.size()) + 1), 9, percents[i], 3, kEstimate)) + "\r\n";
    return MakeChildLog("/klasse/", lines);
}

} // namespace

TEST(ClassOverviewRules, TrendGradeAndHintsAtTheirEdges)
{
    const struct { const char* what; std::vector<int> percents; int daysAgo; Trend trend; const char* grade; unsigned hints; } cases[] = {
        {"nine series: no trend yet", {50, 50, 50, 50, 90, 90, 90, 90, 90}, 1, Trend::None, "2+", 0},
        {"up by exactly 5 points", {50, 50, 50, 50, 50, 55, 55, 55, 55, 55}, 1, Trend::Up, "4-", 0},
        {"up by 4 points: level", {50, 50, 50, 50, 50, 55, 55, 55, 55, 50}, 1, Trend::Level, "4-", 0},
        {"down by exactly 5 points", {60, 60, 60, 60, 60, 55, 55, 55, 55, 55}, 1, Trend::Down, "4-", HintFalling},
        {"down by 4 points: level", {60, 60, 60, 60, 60, 55, 55, 55, 55, 60}, 1, Trend::Level, "4-", 0},
        {"only the last ten count", {0, 0, 0, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60}, 1, Trend::Level, "4", 0},
        {"mean of the last 5 just 50 %", {10, 50, 50, 50, 50, 50}, 1, Trend::None, "4-", 0},
        {"mean of the last 5 just below 50 %", {90, 50, 50, 50, 50, 45}, 1, Trend::None, "5+", HintLow},
        {"fewer than 5 series: their mean", {40, 55}, 1, Trend::None, "5+", HintLow},
        {"falling and low", {50, 50, 50, 50, 50, 40, 40, 40, 40, 40}, 1, Trend::Down, "5", HintFalling | HintLow},
        {"13 days away", {80}, 13, Trend::None, "3+", 0},
        {"14 days away", {80}, 14, Trend::None, "3+", HintAway},
        {"all right", {100}, 0, Trend::None, "1+", 0},
        {"all wrong", {0}, 0, Trend::None, "6", HintLow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ClassRow row = MakeRow(ChildWith(c.percents, c.daysAgo), "", Period::All, kClassNow);
        EXPECT_EQ(row.trend, c.trend);
        EXPECT_EQ(row.grade, c.grade);
        EXPECT_EQ(row.hints, c.hints) << HintText(row);
        EXPECT_EQ(row.series, int(c.percents.size()));
    }
    EXPECT_EQ(HintText(MakeRow(ChildWith({80}, 20), "", Period::All, kClassNow)), "seit 20 Tagen nicht ge\xFC" "bt");
    ChildLog damaged = ChildWith({80});
    damaged.damaged = 1;
    EXPECT_EQ(HintText(MakeRow(damaged, "", Period::All, kClassNow)), "1 besch\xE4" "digte Zeile \xFC" "bersprungen");
    EXPECT_EQ(HintText(UnreadRow("/k/", "Kind", false)), "wird gelesen \x85");
    EXPECT_EQ(HintText(UnreadRow("/k/", "Kind", true)), "nicht gelesen");
}

TEST_F(ClassOverviewTest, EveryColumnSortsBothWaysWithEmptyValuesLast)
{
    using N = std::vector<std::string>;
    const struct { Column column; N ascending; N descending; } cases[] = {
        {Column::Name, {"Anna", "Ben", "Clara", "David", "Emil", "Frieda"}, {"Frieda", "Emil", "David", "Clara", "Ben", "Anna"}},
        {Column::Series, {"Clara", "Emil", "David", "Ben", "Anna", "Frieda"}, {"Anna", "Ben", "David", "Emil", "Clara", "Frieda"}},
        {Column::Last, {"Emil", "David", "Anna", "Ben", "Clara", "Frieda"}, {"Ben", "Anna", "David", "Emil", "Clara", "Frieda"}},
        {Column::Percent, {"Emil", "Ben", "David", "Anna", "Clara", "Frieda"}, {"Anna", "David", "Ben", "Emil", "Clara", "Frieda"}},
        {Column::Trend, {"Ben", "Anna", "Clara", "David", "Emil", "Frieda"}, {"Anna", "Ben", "Clara", "David", "Emil", "Frieda"}},
        {Column::Seconds, {"Anna", "David", "Ben", "Emil", "Clara", "Frieda"}, {"Emil", "Ben", "David", "Anna", "Clara", "Frieda"}},
        {Column::Grade, {"Anna", "David", "Ben", "Emil", "Clara", "Frieda"}, {"Emil", "Ben", "David", "Anna", "Clara", "Frieda"}},
        // Those who need help first: weak and away, falling, unreadable, never practised, damaged lines.
        {Column::Hint, {"Emil", "Ben", "Frieda", "Clara", "David", "Anna"}, {"David", "Clara", "Frieda", "Ben", "Emil", "Anna"}},
    };
    QCollator collator{QLocale(QLocale::German)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (const auto& c : cases) {
        SCOPED_TRACE(ColumnTitle(c.column));
        std::vector<ClassRow> rows = Rows();
        std::reverse(rows.begin(), rows.end());   // the order must not come from the input
        SortRows(rows, c.column, true, collator);
        EXPECT_EQ(Names(rows), c.ascending);
        SortRows(rows, c.column, false, collator);
        EXPECT_EQ(Names(rows), c.descending);
    }
}

TEST(ClassOverviewRules, NamesSortAsPeopleReadThem)
{
    QCollator collator{QLocale(QLocale::German)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<ClassRow> rows;
    for (const char* name : {"Zoe", "\xD6zil", "anton", "Oskar", "Berta"}) {
        ClassRow r;
        r.name = name;
        rows.push_back(r);
    }
    SortRows(rows, Column::Name, true, collator);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"anton", "Berta", "Oskar", "\xD6zil", "Zoe"}));
}

TEST_F(ClassOverviewTest, TheTableForSpreadsheets)
{
    std::vector<ClassRow> rows = Rows();
    const std::string table = OverviewTable(rows);
    const std::string expected =
        "\xEF\xBB\xBFName;Reihen;zuletzt ge\xC3\xBC" "bt;zuletzt %;Trend;Bedenkzeit (s);Note;Hinweis\r\n"
        "Anna;14;06.12.2026;100;steigt;\"2,86\";=\"2+\";\r\n"
        "Ben;10;06.12.2026;60;f\xC3\xA4llt;\"5,50\";=\"4\";Trend f\xC3\xA4llt\r\n"
        "Clara;0;;;kein Trend;;;noch nicht ge\xC3\xBC" "bt\r\n"
        "David;4;06.12.2026;80;kein Trend;\"4,00\";=\"3+\";3 besch\xC3\xA4" "digte Zeilen \xC3\xBC" "bersprungen\r\n"
        "Emil;3;01.11.2026;50;kein Trend;\"7,00\";=\"5+\";\"im Mittel unter 50 %, seit 36 Tagen nicht ge\xC3\xBC" "bt\"\r\n"
        "Frieda;;;;;;;nicht lesbar\r\n";
    EXPECT_EQ(table, expected);

    ClassRow odd;
    odd.name = "=Summe;\"x\"";
    EXPECT_NE(OverviewTable({odd}).find("\"'=Summe;\"\"x\"\"\""), std::string::npos) << "quoted, no formula";
}
