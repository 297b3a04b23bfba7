// The series record and the practice log file: the record's exact bytes, when it is written, the
// scrambling, appending and reading back, the read-only state between writes, the old plain log, and
// the faults a log of weeks must survive: a write that fails part way, a last line cut off by a
// crash, and two copies of the program appending at once.
#include "exercise/Aufgabe.h"
#include "exercise/SeriesRecord.h"
#include "log/Ansi.h"
#include "log/LogFile.h"
#include "log/LogWriter.h"
#include "log/LogLock.h"
#include "log/PracticeLog.h"
#include "base/Platform.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace qd;

namespace {

// Collects the texts of the message boxes shown while it lives.
class MessageRecorder {
public:
    MessageRecorder()
    {
        SetMessageHandler([this](const MessageBoxRequest& r) { texts.push_back(ToAnsi(r.text)); });
    }
    ~MessageRecorder() { SetMessageHandler({}); }
    std::vector<std::string> texts;
};

const std::string kWriteError = "Fehler beim Schreiben der Logdatei!";
const std::string kNoLog = "Keine Protokolldatei vorhanden!";

class LogFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string Folder() const { return QFile::encodeName(dir.path()).toStdString() + "/"; }
    std::string PathOf(const std::string& name) const { return Folder() + name; }

    QTemporaryDir dir;
};

std::string ReadBytes(const std::string& path)
{
    QFile f(QFile::decodeName(QByteArray::fromStdString(path)));
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    const QByteArray b = f.readAll();
    return std::string(b.constData(), size_t(b.size()));
}

void WriteBytes(const std::string& path, const std::string& bytes, mode_t mode = 0644)
{
    QFile f(QFile::decodeName(QByteArray::fromStdString(path)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    f.close();
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t(07777);
}

// Runs `body` in a child process and gives its exit code, or 1000 + the signal that ended it.
int RunInChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 98;
        try {
            code = body();
        } catch (...) {
            code = 99;
        }
        ::_exit(code);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFSIGNALED(status))
        return 1000 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QDateTime At(int day, int month, int year, int h, int m, int s)
{
    return QDateTime(QDate(year, month, day), QTime(h, m, s));
}

} // namespace

// --- the series record -----------------------------------------------------------------------------

TEST(SeriesRecord, TextIsByteExact)
{
    struct Case {
        const char* what;
        QDateTime when;
        int right, wrong;
        double average;
        const char* title;
        char separator;
        const char* record;
    };
    const Case cases[] = {
        {"the whole-record example", At(7, 12, 2026, 17, 5, 41), 12, 3, 4.567, "Winkel sch\xE4tzen", ',',
         "07.12.26 17:05:41 12 ok   3 falsch   80%  4,57 sec  Winkel sch\xE4tzen"},
        {"only wrong answers", At(7, 12, 2026, 17, 5, 41), 0, 7, 3.5, "Winkelarten (grafisch)", ',',
         "07.12.26 17:05:41  0 ok   7 falsch    0%  3,50 sec  Winkelarten (grafisch)"},
        {"5 right and none wrong", At(7, 12, 2026, 9, 3, 0), 5, 0, 12.0, "Griechische Buchstaben", ',',
         "07.12.26 09:03:00  5 ok   0 falsch  100% 12,00 sec  Griechische Buchstaben"},
        {"average above 99.99", At(1, 2, 2027, 0, 0, 9), 3, 1, 250.75, "falsche Winkelarten", ',',
         "01.02.27 00:00:09  3 ok   1 falsch   75% 99,99 sec  falsche Winkelarten"},
        {"average that would round up to 100.00", At(1, 2, 2027, 0, 0, 9), 3, 1, 99.996, "x", ',',
         "01.02.27 00:00:09  3 ok   1 falsch   75% 99,99 sec  x"},
        {"full series, percentage rounds toward zero", At(31, 1, 2009, 23, 59, 59), 50, 25, 0.004,
         "Winkel mit dem Geodreieck ablesen", '.',
         "31.01.09 23:59:59 50 ok  25 falsch   66%  0.00 sec  Winkel mit dem Geodreieck ablesen"},
        {"average just below a half hundredth in binary, as the summary rounds it", At(7, 12, 2026, 17, 5, 41),
         4, 0, 2.675, "Winkel sch\xE4tzen", ',',
         "07.12.26 17:05:41  4 ok   0 falsch  100%  2,67 sec  Winkel sch\xE4tzen"},
        {"one right of three", At(2, 3, 2026, 8, 7, 6), 1, 2, 0.5, "", ',',
         "02.03.26 08:07:06  1 ok   2 falsch   33%  0,50 sec  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string record = SeriesRecord(c.when, c.right, c.wrong, c.average, c.title, c.separator);
        EXPECT_EQ(record, c.record);
        // The viewer reads these columns (1-based): percentage 37-39, title from 53.
        ASSERT_GE(record.size(), 52u);
        EXPECT_EQ(record.substr(52), c.title);
        EXPECT_EQ(record[39], '%');
    }
}

TEST(SeriesRecord, WrittenOnlyWhenTheLogIsOnAndTheSeriesLongEnough)
{
    struct Case { bool enabled; int minimum, right, wrong; bool logged; };
    const Case cases[] = {
        {true, 10, 9, 0, false}, {true, 10, 4, 5, false}, {true, 10, 10, 0, true}, {true, 10, 3, 7, true},
        {true, 0, 1, 0, true},   {false, 0, 50, 0, false}, {false, 10, 20, 5, false},
        {true, -5, 0, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShouldLog(c.enabled, c.minimum, c.right, c.wrong), c.logged)
            << c.enabled << " " << c.minimum << " " << c.right << "+" << c.wrong;
}

TEST_F(LogFolderTest, LogSeriesUsesTheConfiguredFolderAndMinimum)
{
    const std::string savedFolder = LogFolder;
    const bool savedEnabled = LogEnabled;
    const int32_t savedMinimum = MinimumLog;
    LogFolder = Folder();
    LogEnabled = true;
    MinimumLog = 10;

    // The series end hands the record over and returns; the writer's thread appends it.
    auto written = [] {
        return QTest::qWaitFor([] { return LogAppendsUnreported() == 0 && LogWritersRunning() == 0; }, 20000);
    };
    LogSeries("nine", 5, 4);
    EXPECT_EQ(LogAppendsUnreported(), 0);
    EXPECT_FALSE(Exists(PathOf("qd.log")));
    LogSeries("ten", 6, 4);
    ASSERT_TRUE(written());
    LogEnabled = false;
    LogSeries("off", 50, 0);
    std::vector<std::string> lines;
    EXPECT_TRUE(ReadLogLines("qd.log", lines));
    EXPECT_EQ(lines, std::vector<std::string>{"ten"});

    // The summary's hook: the series state and the quoted summary title.
    LogEnabled = true;
    SetNowSource([] { return At(7, 12, 2026, 17, 5, 41); });
    SeriesState series;
    series.RightCount = 12;
    series.WrongCount = 3;
    series.TotalThinkTime = 54.84;
    WriteSeriesRecord(series, "\"Winkel sch\xE4tzen\"");
    series.RightCount = 5;
    series.WrongCount = 4;
    WriteSeriesRecord(series, "\"too short\"");
    ASSERT_TRUE(written());
    SetNowSource({});
    EXPECT_TRUE(ReadLogLines("qd.log", lines));
    const std::string average = std::string(" 4") + SystemDecimalSeparator() + "57";
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "ten", "07.12.26 17:05:41 12 ok   3 falsch   80% " + average + " sec  Winkel sch\xE4tzen"}));

    LogFolder = savedFolder;
    LogEnabled = savedEnabled;
    MinimumLog = savedMinimum;
}

// --- scrambling ------------------------------------------------------------------------------------

TEST(PracticeLog, ScramblingTwiceGivesTheTextBackAndNoRecordByteBecomesALineEnd)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    const std::string once = ScrambleLogText(all);
    EXPECT_EQ(once.size(), all.size());
    EXPECT_NE(once, all);
    EXPECT_EQ(ScrambleLogText(once), all);
    EXPECT_EQ(ScrambleLogText(""), "");

    // A record holds only printable Windows-1252 bytes: 0x20 to 0xFF.
    for (int b = 0x20; b < 256; ++b) {
        const unsigned char s = static_cast<unsigned char>(ScrambleLogText(std::string(1, char(b)))[0]);
        EXPECT_TRUE(s != '\r' && s != '\n' && s != 0) << "byte " << b;
    }
    // The old-format check relies on a scrambled "." being no ".".
    EXPECT_NE(ScrambleLogText("."), ".");
}

// --- append and read back --------------------------------------------------------------------------

TEST_F(LogFolderTest, AppendedRecordsReadBackInOrderAsScrambledLinesWithCrLf)
{
    MessageRecorder messages;
    const std::vector<std::string> records = {
        "07.12.26 17:05:41 12 ok   3 falsch   80%  4,57 sec  Winkel sch\xE4tzen",
        "",
        "08.12.26 10:00:00  0 ok   1 falsch    0% 99,99 sec  \xC4\xD6\xDC\xDF \x80",
    };
    for (const std::string& r : records)
        AppendLogLine(Folder(), "qd.log", r);

    std::string expectedBytes;
    for (const std::string& r : records)
        expectedBytes += ScrambleLogText(r) + "\r\n";
    EXPECT_EQ(ReadBytes(PathOf("qd.log")), expectedBytes);

    std::vector<std::string> lines = {"stale"};
    EXPECT_TRUE(ReadLogLines(Folder(), "qd.log", lines));
    EXPECT_EQ(lines, records);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(LogFolderTest, ReadingSplitsAtCrLfOrCrOrLf)
{
    auto S = [](const char* text) { return ScrambleLogText(text); };
    WriteBytes(PathOf("qd.log"), S("a") + "\r\n" + S("b") + "\r" + S("c") + "\n\r\n" + S("d"), 0444);
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadLogLines(Folder(), "qd.log", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "", "d"}));
}

TEST_F(LogFolderTest, ControlBytesInARecordCannotSplitItsLine)
{
    AppendLogLine(Folder(), "qd.log", std::string("a\rb\nc\x12" "d\x15" "e\0f", 11));
    AppendLogLine(Folder(), "qd.log", "next");
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadLogLines(Folder(), "qd.log", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"a b c d e f", "next"}));
}

TEST_F(LogFolderTest, MissingLogIsReportedAndTheListLeftAsItWas)
{
    MessageRecorder messages;
    std::vector<std::string> lines = {"kept"};
    EXPECT_FALSE(ReadLogLines(Folder(), "qd.log", lines));
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
    EXPECT_EQ(messages.texts, std::vector<std::string>{kNoLog});
}

TEST_F(LogFolderTest, FolderThatDoesNotExistGivesTheWriteMessageAndNoFile)
{
    MessageRecorder messages;
    AppendLogLine(Folder() + "gibt-es-nicht/", "qd.log", "x");
    EXPECT_EQ(messages.texts, std::vector<std::string>{kWriteError});
    EXPECT_FALSE(Exists(PathOf("gibt-es-nicht")));
}

// --- read-only between writes ----------------------------------------------------------------------

TEST_F(LogFolderTest, NewLogIsReadOnlyAfterTheFirstAppend)
{
    AppendLogLine(Folder(), "qd.log", "first");
    EXPECT_EQ(ModeOf(PathOf("qd.log")) & 0222, 0u);
    EXPECT_NE(ModeOf(PathOf("qd.log")) & 0400, 0u);
}

TEST_F(LogFolderTest, AppendKeepsTheOtherPermissionBitsAndTheFirstLine)
{
    struct Case { mode_t before, after; };
    const Case cases[] = {
        {0444, 0444}, {0644, 0444}, {0640, 0440}, {0400, 0400}, {0750, 0550}, {0664, 0444},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        const std::string first = ScrambleLogText("first") + "\r\n";
        WriteBytes(PathOf("qd.log"), first, c.before);
        MessageRecorder messages;
        AppendLogLine(Folder(), "qd.log", "second");
        EXPECT_TRUE(messages.texts.empty());
        EXPECT_EQ(ReadBytes(PathOf("qd.log")), first + ScrambleLogText("second") + "\r\n");
        EXPECT_EQ(ModeOf(PathOf("qd.log")), c.after);
        ::chmod(PathOf("qd.log").c_str(), 0644);
    }
}

// --- the old plain format --------------------------------------------------------------------------

TEST_F(LogFolderTest, OldPlainLogIsMovedAsideAndANewLogStarted)
{
    const std::string plain = "07.12.26 17:05:41 12 ok   3 falsch   80%  4,57 sec  Winkel sch\xE4tzen\r\n"
                              "08.12.26 17:05:41 10 ok   0 falsch  100%  2,00 sec  Winkel sch\xE4tzen\r\n";
    WriteBytes(PathOf("qd.log"), plain, 0440);
    MessageRecorder messages;
    AppendLogLine(Folder(), "qd.log", "new");

    EXPECT_EQ(ReadBytes(PathOf("Oldqd.log")), plain);
    EXPECT_EQ(ModeOf(PathOf("Oldqd.log")), 0640u);   // moved with its read-only state removed
    EXPECT_EQ(ReadBytes(PathOf("qd.log")), ScrambleLogText("new") + "\r\n");
    EXPECT_EQ(ModeOf(PathOf("qd.log")), 0440u);      // the old file's bits, read-only
    EXPECT_TRUE(messages.texts.empty());

    // The new log is scrambled, so the next append just appends.
    AppendLogLine(Folder(), "qd.log", "newer");
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadLogLines(Folder(), "qd.log", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"new", "newer"}));
    EXPECT_EQ(ReadBytes(PathOf("Oldqd.log")), plain);
}

TEST_F(LogFolderTest, FirstLineShorterThanThreeCharactersCountsAsScrambled)
{
    for (const std::string& content : {std::string(), std::string("\r\n"), std::string("ab\r\n12.x\r\n"),
                                       std::string("a."), std::string(".\r.")}) {
        SCOPED_TRACE(content);
        WriteBytes(PathOf("qd.log"), content, 0444);
        AppendLogLine(Folder(), "qd.log", "r");
        EXPECT_FALSE(Exists(PathOf("Oldqd.log")));
        const std::string bytes = ReadBytes(PathOf("qd.log"));
        EXPECT_EQ(bytes.substr(0, content.size()), content);
        EXPECT_EQ(bytes.substr(bytes.size() - 3), ScrambleLogText("r") + "\r\n");
    }
}

TEST_F(LogFolderTest, OldLogThatCannotBeMovedAsideStopsTheAppendWithAnError)
{
    const std::string plain = "07.12.26 plain\r\n";
    WriteBytes(PathOf("qd.log"), plain, 0444);
    WriteBytes(PathOf("Oldqd.log"), "an earlier old log\r\n", 0444);
    MessageRecorder messages;
    EXPECT_THROW(AppendLogLine(Folder(), "qd.log", "new"), std::system_error);
    EXPECT_EQ(ReadBytes(PathOf("qd.log")), plain);   // nothing written, nothing replaced
    EXPECT_EQ(ReadBytes(PathOf("Oldqd.log")), "an earlier old log\r\n");
    EXPECT_EQ(ModeOf(PathOf("qd.log")), 0444u);      // read-only again, as it was
    EXPECT_TRUE(messages.texts.empty());             // the error goes to the caller instead
}

// --- whole or not at all -----------------------------------------------------------------------------

TEST_F(LogFolderTest, WriteThatFailsPartWayLeavesTheFileAsItWas)
{
    // A file size limit lets the write start and stops it: first a few bytes in, then at the very
    // first byte. The child does not ignore SIGXFSZ; the writer must.
    const std::string before = ScrambleLogText("07.12.26 17:05:41 earlier record") + "\r\n";
    const std::string record = "07.12.26 17:05:41 12 ok   3 falsch   80%  4,57 sec  Winkel sch\xE4tzen";
    for (rlim_t extra : {rlim_t(10), rlim_t(0)}) {
        SCOPED_TRACE(extra);
        WriteBytes(PathOf("qd.log"), before, 0444);
        const int code = RunInChild([&] {
            std::vector<std::string> shown;
            SetMessageHandler([&](const MessageBoxRequest& r) { shown.push_back(ToAnsi(r.text)); });
            const rlimit limit{before.size() + extra, before.size() + extra};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 2;
            AppendLogLine(Folder(), "qd.log", record);
            struct sigaction now {};
            ::sigaction(SIGXFSZ, nullptr, &now);
            if (now.sa_handler != SIG_DFL)
                return 3;   // the signal's handling must be given back
            return shown == std::vector<std::string>{kWriteError} ? 0 : 4;
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(ReadBytes(PathOf("qd.log")), before);
        EXPECT_EQ(ModeOf(PathOf("qd.log")), 0444u);
    }

    // A first record that fails leaves no empty log behind.
    ASSERT_EQ(::unlink(PathOf("qd.log").c_str()), 0);
    const int code = RunInChild([&] {
        int shown = 0;
        SetMessageHandler([&](const MessageBoxRequest&) { ++shown; });
        const rlimit limit{5, 5};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        AppendLogLine(Folder(), "qd.log", record);
        return shown == 1 ? 0 : 4;
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(Exists(PathOf("qd.log")));
}

TEST_F(LogFolderTest, RecordAfterALastLineCutOffStandsOnItsOwnLine)
{
    struct Case { const char* what; std::string tail; };
    const Case cases[] = {
        {"cut inside the record", ScrambleLogText("07.12.26 17:0")},
        {"cut between CR and LF", ScrambleLogText("07.12.26 17:05:41 whole") + "\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string first = ScrambleLogText("first") + "\r\n";
        WriteBytes(PathOf("qd.log"), first + c.tail, 0444);
        AppendLogLine(Folder(), "qd.log", "new");
        const std::string bytes = ReadBytes(PathOf("qd.log"));
        EXPECT_EQ(bytes.substr(bytes.size() - 7), "\r\n" + ScrambleLogText("new") + "\r\n");
        std::vector<std::string> lines;
        ASSERT_TRUE(ReadLogLines(Folder(), "qd.log", lines));
        ASSERT_EQ(lines.size(), 3u);   // no empty line either
        EXPECT_EQ(lines[0], "first");
        EXPECT_EQ(lines[2], "new");
    }
}

// --- two copies of the program ---------------------------------------------------------------------

TEST_F(LogFolderTest, TwoProcessesAppendingAtOnceLoseAndInterleaveNothing)
{
    constexpr int kEach = 500;
    // As root the read-only phase of the other copy would not hinder a write; both copies run as an
    // ordinary user then, so that a missing lock costs records as it would on a child's account.
    // (Where that user cannot reach the temporary folder, they stay root: the test is weaker then.)
    ASSERT_EQ(::chmod(Folder().c_str(), 0777), 0);
    auto becomeOrdinaryUser = [] { return ::setgid(65534) == 0 && ::setuid(65534) == 0; };
    const std::string probe = PathOf("probe");
    const bool dropRoot = ::geteuid() == 0 && RunInChild([&] {
        const int fd = becomeOrdinaryUser() ? ::open(probe.c_str(), O_CREAT | O_WRONLY, 0644) : -1;
        return fd >= 0 && ::unlink(probe.c_str()) == 0 ? 0 : 1;
    }) == 0;
    if (::geteuid() == 0 && !dropRoot)
        std::fprintf(stderr, "note: both writers run as root; a lost lock may go unnoticed\n");
    auto writer = [&](char who) {
        return [this, who, dropRoot, becomeOrdinaryUser] {
            if (dropRoot && !becomeOrdinaryUser())
                return 6;
            int shown = 0;
            SetMessageHandler([&](const MessageBoxRequest&) { ++shown; });
            for (int i = 0; i < kEach; ++i) {
                char record[96];
                std::snprintf(record, sizeof record, "07.12.26 17:05:41 %c %04d %s", who, i,
                              std::string(20 + i % 40, who).c_str());
                AppendLogLine(Folder(), "qd.log", record);
            }
            return shown == 0 ? 0 : 5;
        };
    };
    const pid_t a = ::fork();
    if (a == 0)
        ::_exit(writer('A')());
    const int codeB = RunInChild(writer('B'));
    int status = 0;
    ::waitpid(a, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(codeB, 0);

    std::vector<std::string> lines;
    ASSERT_TRUE(ReadLogLines(Folder(), "qd.log", lines));
    ASSERT_EQ(lines.size(), size_t(2 * kEach));
    int next[2] = {0, 0};
    for (const std::string& line : lines) {
        ASSERT_GE(line.size(), 25u) << line;
        const char who = line[18];
        ASSERT_TRUE(who == 'A' || who == 'B') << line;
        const int i = std::stoi(line.substr(20, 4));
        EXPECT_EQ(i, next[who - 'A']++) << line;
        EXPECT_EQ(line.substr(25), std::string(20 + i % 40, who)) << line;
    }
    EXPECT_EQ(ModeOf(PathOf("qd.log")) & 0222, 0u);
}

TEST_F(LogFolderTest, AppendWaitsWhileAnotherCopyHoldsTheLock)
{
    // The lock file of a copy at work on this machine (this process); a folder lock of anybody's
    // holds up nobody.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const LockHolder holder{host, ::getpid(), static_cast<long long>(std::time(nullptr)), "0123456789abcdef"};
    ASSERT_EQ(::mkdir(PathOf("qd.log.lock").c_str(), 0755), 0);
    WriteBytes(PathOf("qd.log.lock/holder"), LockFileText(holder), 0644);
    const int folder = ::open(Folder().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        AppendLogLine(Folder(), "qd.log", "late");
        ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(Exists(PathOf("qd.log")));
    ::unlink(PathOf("qd.log.lock/holder").c_str());
    ::rmdir(PathOf("qd.log.lock").c_str());
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(folder);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadBytes(PathOf("qd.log")), ScrambleLogText("late") + "\r\n");
    EXPECT_FALSE(Exists(PathOf("qd.log.lock")));
}

TEST_F(LogFolderTest, TheLockIsFreeAgainWhileTheWriteMessageIsShown)
{
    // The message waits for the child to press OK; meanwhile another copy sharing the folder must get
    // the lock at once, not after its patience has run out. Each case runs in a child process, which
    // may set a file size limit.
    struct Case {
        const char* what;
        bool folderInPlace;   // else an earlier log that the limit stops the write after
        rlim_t sizeLimit;     // 0: none
    };
    const std::string record = "07.12.26 17:05:41 12 ok   3 falsch   80%  4,57 sec  Winkel sch\xE4tzen";
    const std::string earlier = ScrambleLogText("earlier") + "\r\n";
    const Case cases[] = {
        {"a folder in the log's place", true, 0},
        {"a write that fails part way", false, earlier.size() + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(PathOf("qd.log"));
        if (c.folderInPlace)
            ASSERT_EQ(::mkdir(PathOf("qd.log").c_str(), 0755), 0);
        else
            WriteBytes(PathOf("qd.log"), earlier, 0444);
        const int code = RunInChild([&] {
            const rlimit limit{c.sizeLimit, c.sizeLimit};
            if (c.sizeLimit != 0 && ::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 4;
            int shown = 0, lockedMeanwhile = 0;
            SetMessageHandler([&](const MessageBoxRequest& r) {
                shown += ToAnsi(r.text) == kWriteError ? 1 : 100;
                if (Exists(PathOf("qd.log.lock")))
                    ++lockedMeanwhile;
            });
            AppendLogLine(Folder(), "qd.log", record);
            if (shown != 1)
                return 2;
            return lockedMeanwhile == 0 ? 0 : 3;
        });
        EXPECT_EQ(code, 0) << "2: not the one write message, 3: the folder was locked while it was shown";
        EXPECT_TRUE(c.folderInPlace || ReadBytes(PathOf("qd.log")) == earlier) << "the earlier log is kept";
    }
}
