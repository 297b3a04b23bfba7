// The practice log on a school's file server, without a network: a seam in place of the file system
// calls makes each step of an append fail, block until the test releases it, or meet what another
// machine does between two steps (the log moved away, set read-only again, the connection lost, the
// disk full). Each case checks how the append ends, the log's bytes and its permission bits. Then the
// same through the exercise window: the summary at once, the window answering while the append is
// stuck, the message after the patience of 10 s on the (test's) tick counter, no second report and
// no record written twice; a log folder that is a mount point whose mount went away; and a program
// that ends while an append is stuck.
#include "LogSeamSteps.h"
#include "SeriesFixture.h"
#include "fuzz/Scratch.h"

#include "exercise/SeriesRecord.h"
#include "log/KeptRecords.h"
#include "log/LogFile.h"
#include "log/LogFileSteps.h"
#include "log/LogMount.h"
#include "log/LogWriter.h"
#include "log/PracticeLog.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace qd;
using qd::test::SeamSteps;
using qd::test::StepsInstalled;

namespace {

const std::string kWriteError = "Fehler beim Schreiben der Logdatei!";
const std::string kRecord = "07.12.26 17:05:41 12 ok   3 falsch   80%  4,57 sec  Winkel sch\xE4tzen";
const std::string kEarlier = ScrambleLogText("06.12.26 10:30:00  5 ok   5 falsch   50%  9,12 sec  Winkelarten") + "\r\n";
const std::string kLine = ScrambleLogText(kRecord) + "\r\n";

std::string ReadAll(const std::string& path) { return qd::fuzz::ReadWholeFile(path, "<none>"); }

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t(07777);
}

class LogServerSteps : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string folder, log;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = QFile::encodeName(dir.path()).toStdString() + "/";
        log = folder + "qd.log";
    }
};

TEST_F(LogServerSteps, EachStepThatFailsOrMeetsAnotherMachineEndsAsDesigned)
{
    using Kind = LogAppendResult::Kind;
    constexpr Kind Written = LogAppendResult::Written, NotWritten = LogAppendResult::NotWritten;
    struct Case {
        const char* name;
        std::function<void(SeamSteps&, const std::string& folder)> arrange;
        Kind expected;
        std::string bytes;   // the log's bytes afterwards; "<none>": no log
        mode_t mode;         // the log's permission bits afterwards
        std::string movedBytes = "<none>";   // what "moved.log" holds (the log moved away)
    };
    auto moveAway = [](const std::string& f) { ::rename((f + "qd.log").c_str(), (f + "moved.log").c_str()); };
    const Case cases[] = {
        {"moved away on the server before its first line was read: a new log takes the record",
         [&](SeamSteps& s, const std::string& f) {
             s.hook = [&, f](const std::string& step, int n) {
                 if (step == "open-read" && n == 1)
                     moveAway(f);
                 return 0;
             };
         },
         Written, kLine, 0444, kEarlier},
        {"moved away while an outdated directory cache still shows it: the message, nothing created",
         [&](SeamSteps& s, const std::string& f) {
             struct stat cached;
             ::lstat((f + "qd.log").c_str(), &cached);
             moveAway(f);
             s.staleLstat = [cached](struct stat* st) {
                 *st = cached;
                 return true;
             };
         },
         NotWritten, "<none>", 07777, kEarlier},
        {"moved away between the first line and the open for appending",
         [&](SeamSteps& s, const std::string& f) {
             s.hook = [&, f](const std::string& step, int n) {
                 if (step == "open-append" && n == 1)
                     moveAway(f);
                 return 0;
             };
         },
         Written, kLine, 0444, kEarlier},
        {"set read-only by another machine after this machine's chmod (EACCES on open), twice",
         [&](SeamSteps& s, const std::string& f) {
             s.hook = [f](const std::string& step, int n) {
                 if (step == "open-append" && n <= 2) {
                     ::chmod((f + "qd.log").c_str(), 0444);
                     return EACCES;   // root would open it anyway: the seam says what a child's account meets
                 }
                 return 0;
             };
         },
         Written, kEarlier + kLine, 0444},
        {"read-only for good: every open refused",
         [](SeamSteps& s, const std::string&) {
             s.hook = [](const std::string& step, int) { return step == "open-append" ? EACCES : 0; };
         },
         NotWritten, kEarlier, 0444},
        {"connection lost before the folder could be looked at",
         [](SeamSteps& s, const std::string&) {
             s.hook = [](const std::string& step, int) { return step == "look" ? ENOTCONN : 0; };
         },
         NotWritten, kEarlier, 0444},
        {"connection lost at the look at the log",
         [](SeamSteps& s, const std::string&) {
             s.hook = [](const std::string& step, int) { return step == "lstat" ? ENOTCONN : 0; };
         },
         NotWritten, kEarlier, 0444},
        {"first line cannot be read (permission changed, input/output error)",
         [](SeamSteps& s, const std::string&) {
             s.hook = [](const std::string& step, int) { return step == "read" ? EIO : 0; };
         },
         NotWritten, kEarlier, 0444},
        {"connection lost at the write",
         [](SeamSteps& s, const std::string&) {
             s.hook = [](const std::string& step, int) { return step == "write" ? EIO : 0; };
         },
         NotWritten, kEarlier, 0444},
        {"disk full part way through the line: taken back",
         [](SeamSteps& s, const std::string&) {
             s.halfFirstWrite = true;
             s.hook = [](const std::string& step, int n) { return step == "write" && n == 2 ? ENOSPC : 0; };
         },
         NotWritten, kEarlier, 0444},
        {"sync fails, but the line reads back whole: written",
         [](SeamSteps& s, const std::string&) {
             s.hook = [](const std::string& step, int) { return step == "fsync" ? EIO : 0; };
         },
         Written, kEarlier + kLine, 0444},
        {"sync fails and the line does not read back: taken back and written again, once",
         [](SeamSteps& s, const std::string&) {
             s.hook = [](const std::string& step, int n) {
                 return (step == "fsync" && n == 1) || (step == "pread" && n == 2) ? EIO : 0;
             };
         },
         Written, kEarlier + kLine, 0444},
        {"the line never reads back: taken back each time, not written",
         [](SeamSteps& s, const std::string&) {
             s.hook = [](const std::string& step, int n) { return step == "pread" && n % 2 == 0 ? EIO : 0; };
         },
         NotWritten, kEarlier, 0444},
        {"the handle died at the final chmod and the server comes back: read-only through a new handle",
         [](SeamSteps& s, const std::string&) {
             // the first is the one that took the read-only state off
             s.hook = [](const std::string& step, int n) { return step == "fchmod" && n >= 2 && n <= 4 ? ENOTCONN : 0; };
         },
         Written, kEarlier + kLine, 0444},
        {"the server never allows the final chmod: written, left as it is",
         [](SeamSteps& s, const std::string&) {
             s.hook = [](const std::string& step, int n) {
                 return step == "fchmod" && n >= 2 ? EIO : 0;
             };
         },
         Written, kEarlier + kLine, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink((folder + "moved.log").c_str());
        ::unlink(log.c_str());
        qd::test::ForgetAllKeptRecords();
        ASSERT_TRUE(qd::fuzz::WriteWholeFile(log, kEarlier, 0444));
        auto steps = std::make_shared<SeamSteps>();
        c.arrange(*steps, folder);
        const LogAppendResult result = WriteLogLine(*steps, folder, "qd.log", kRecord);
        EXPECT_EQ(result.kind, c.expected);
        EXPECT_EQ(ReadAll(log), c.bytes);
        EXPECT_EQ(ModeOf(log), c.mode) << std::oct << ModeOf(log);
        EXPECT_EQ(ReadAll(folder + "moved.log"), c.movedBytes);
        EXPECT_LT(steps->paused.count(), long(kLogPatienceMs)) << "the tries again fit into the window's patience";
    }
}

TEST_F(LogServerSteps, TheWindowsReportOfAFailedStepIsTheDesignedMessageNeverASystemText)
{
    // Through the writer the window uses: each failure shows the one German message.
    std::vector<MessageBoxRequest> boxes;
    SetMessageHandler([&](const MessageBoxRequest& r) { boxes.push_back(r); });
    ASSERT_TRUE(qd::fuzz::WriteWholeFile(log, kEarlier, 0444));
    for (const char* failing : {"lstat", "open-read", "read", "open-append", "write", "fsync"}) {
        SCOPED_TRACE(failing);
        boxes.clear();
        auto steps = std::make_shared<SeamSteps>();
        const std::string step = failing;
        steps->hook = [step, seam = steps.get()](const std::string& s, int) {
            // a failing sync is only a failure when the line does not read back either
            if (step == "fsync" && s == "pread" && seam->counts["fsync"] > 0)
                return EIO;
            return s == step ? (step == "open-read" ? ENOENT : EIO) : 0;
        };
        const StepsInstalled installed(steps);
        AppendLogLineInBackground(folder, "qd.log", kRecord);
        ASSERT_TRUE(QTest::qWaitFor([] { return LogAppendsUnreported() == 0 && LogWritersRunning() == 0; }, 20000));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(ToAnsi(boxes[0].text), kWriteError);
        EXPECT_EQ(boxes[0].icon, QMessageBox::NoIcon);
        EXPECT_EQ(ReadAll(log), kEarlier);
        ::chmod(log.c_str(), 0444);
    }
    SetMessageHandler({});
}

// --- the log folder is a mount point ---------------------------------------------------------------

TEST(LogMount, MountTablesAreReadAsTheSystemWritesThem)
{
    const std::string mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "45 22 0:40 / /mnt/schul\\040server rw,nosuid shared:30 - fuse.sshfs lehrer@server:/ rw\n";
    EXPECT_EQ(MountPointsOf(mountinfo, 4), (std::vector<std::string>{"/", "/mnt/schul server"}));
    const std::string fstab = "# <file system> <mount point> <type>\n"
                              "UUID=1234 / ext4 errors=remount-ro 0 1\n"
                              "\n"
                              "server:/export/klassen /srv/klassen nfs soft,timeo=50,retrans=2 0 0\n"
                              "/swapfile none swap sw 0 0\n";
    EXPECT_EQ(MountPointsOf(fstab, 1), (std::vector<std::string>{"/", "/srv/klassen"}));
    EXPECT_EQ(PlainFolderPath("/srv/klassen/"), "/srv/klassen");
    EXPECT_EQ(PlainFolderPath("/srv/./x/../klassen//"), "/srv/klassen");
    EXPECT_EQ(PlainFolderPath("/"), "/");
}

TEST_F(LogServerSteps, NoRecordGoesIntoTheLocalFolderBeneathAMountThatIsGone)
{
    // A temporary folder plays the mount point: "mounted" gives it a device of its own (as a mounted
    // file system has) and lists it in the kernel's mount table; "gone" shows it as the local folder
    // beneath is after the mount went away: on its parent's device, in no mount table.
    using Arrange = std::function<void(SeamSteps&, const std::string& plain)>;
    struct stat real;
    ASSERT_EQ(::stat(folder.c_str(), &real), 0);
    auto mounted = [](dev_t device) -> Arrange {
        return [device](SeamSteps& s, const std::string& plain) {
            s.tables["/proc/self/mountinfo"] = "99 1 0:77 / " + plain + " rw - fuse.sshfs server:/ rw\n";
            s.adjustStat = [plain, device](const std::string& path, struct stat* st) {
                if (PlainFolderPath(path) == plain)
                    st->st_dev = device;
            };
        };
    };
    const Arrange gone = [](SeamSteps&, const std::string&) {};
    const Arrange inFstab = [](SeamSteps& s, const std::string& plain) {
        s.tables["/etc/fstab"] = "server:/klassen " + plain + " nfs soft,timeo=50,retrans=2 0 0\n";
    };
    const dev_t other = real.st_dev + 1000, third = real.st_dev + 2000;
    using K = LogAppendResult::Kind;
    struct Case {
        const char* name;
        Arrange atStart;
        std::vector<std::pair<Arrange, K>> appends;   // one after the other
    };
    const Case cases[] = {
        {"mounted at start, gone at the series end", mounted(other), {{gone, K::NotWritten}}},
        {"mounted at the first series, gone at the second", gone,
         {{mounted(other), K::Written}, {gone, K::NotWritten}}},
        {"named as a mount point in /etc/fstab and not mounted", gone, {{inFstab, K::NotWritten}}},
        {"mounted again, but another file system than the one written to", gone,
         {{mounted(other), K::Written}, {mounted(third), K::NotWritten}}},
        {"mounted all along", mounted(other), {{mounted(other), K::Written}, {mounted(other), K::Written}}},
        {"a plain local folder, never mounted", gone, {{gone, K::Written}, {gone, K::Written}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // a folder of its own for each case: what the run has seen is kept per folder
        QTemporaryDir caseDir(QString::fromStdString(folder + "caseXXXXXX"));
        ASSERT_TRUE(caseDir.isValid());
        const std::string caseFolder = QFile::encodeName(caseDir.path()).toStdString() + "/";
        const std::string plain = PlainFolderPath(caseFolder);
        {
            auto atStart = std::make_shared<SeamSteps>();
            c.atStart(*atStart, plain);
            const StepsInstalled installed(atStart);
            NoteLogFolderAtStart(caseFolder);
        }
        std::string expectedBytes = "<none>";
        for (size_t i = 0; i < c.appends.size(); ++i) {
            SCOPED_TRACE(i);
            auto steps = std::make_shared<SeamSteps>();
            c.appends[i].first(*steps, plain);
            EXPECT_EQ(WriteLogLine(*steps, caseFolder, "qd.log", kRecord).kind, c.appends[i].second);
            if (c.appends[i].second == K::Written)
                expectedBytes = (expectedBytes == "<none>" ? "" : expectedBytes) + kLine;
            EXPECT_EQ(ReadAll(caseFolder + "qd.log"), expectedBytes) << "nothing in the folder beneath";
        }
    }
}

// --- through the exercise window ------------------------------------------------------------------

class LogServerInASeries : public qd::test::SeriesWithLogFixture {
protected:
    // A series whose append hangs at its open (the steps stay installed), and the next series opened
    // as the patience runs out: the child is at an exercise when the message is due. Null if the
    // append never reached the open.
    std::shared_ptr<SeamSteps> StallAnAppendUntilTheNextSeries()
    {
        if (!qd::fuzz::WriteWholeFile(log, kEarlier, 0444))
            return nullptr;
        auto steps = std::make_shared<SeamSteps>();
        steps->BlockAt("open-append");
        SetLogFileSteps(steps);
        Open(101);
        AnswerRight();
        QTest::mouseClick(form->BEnde, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return steps->Reached(); }, 10000))
            return nullptr;
        QTest::mouseClick(form->BilanzOk, Qt::LeftButton);
        Open(101);
        ticks += kLogPatienceMs;
        QTest::qWait(200);
        return steps;
    }

    int WriteMessages() const
    {
        int n = 0;
        for (const MessageBoxRequest& b : boxes)
            n += ToAnsi(b.text) == kWriteError ? 1 : 100;
        return n;
    }
};

TEST_F(LogServerInASeries, StuckAppendLeavesTheWindowAnsweringAndIsReportedOnceAfterThePatience)
{
    struct Case {
        const char* name;
        const char* stuckAt;
        bool lineAdded;   // once released
    };
    const Case cases[] = {
        // the write had begun: it ends, the line is there once and the log read-only again
        {"a write that never returns", "write", true},
        // it had not begun: nothing is written, the read-only state taken off is put back
        {"an open that never returns", "open-append", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(log.c_str());
        ASSERT_TRUE(qd::fuzz::WriteWholeFile(log, kEarlier, 0444));
        auto steps = std::make_shared<SeamSteps>();
        steps->BlockAt(c.stuckAt);
        SetLogFileSteps(steps);
        boxes.clear();

        Open(101);
        AnswerRight();
        AnswerRight();
        QTest::mouseClick(form->BEnde, Qt::LeftButton);
        // the click is over, the summary is on screen while the append waits in the system
        EXPECT_TRUE(SummaryShown());
        ASSERT_TRUE(QTest::qWaitFor([&] { return steps->Reached(); }, 10000));

        // The window answers: events are handled, and nothing is said before the patience is over.
        ticks += kLogPatienceMs - 1;
        int handled = 0;
        QTimer::singleShot(0, [&] { ++handled; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return handled == 1; }, 5000));
        QTest::qWait(100);
        EXPECT_EQ(WriteMessages(), 0);
        EXPECT_EQ(LogAppendsUnreported(), 1);
        ticks += 1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.empty(); }, 5000));
        EXPECT_EQ(WriteMessages(), 1);
        EXPECT_EQ(LogAppendsUnreported(), 0);
        EXPECT_EQ(LogWritersRunning(), 1) << "the stuck append is left behind";

        // The child goes on: the summary closes by its own button.
        QTest::mouseClick(form->BilanzOk, Qt::LeftButton);
        EXPECT_FALSE(form->isVisible());

        // The server answers at last: the late end is not reported again, nothing is written twice.
        steps->Release();
        ASSERT_TRUE(QTest::qWaitFor([] { return LogWritersRunning() == 0; }, 10000));
        QTest::qWait(100);
        EXPECT_EQ(WriteMessages(), 1);
        const std::string bytes = ReadAll(log);
        EXPECT_EQ(bytes.substr(0, kEarlier.size()), kEarlier) << "the earlier record stays as it was";
        std::vector<std::string> lines;
        ASSERT_TRUE(ReadLogLines(folder, "qd.log", lines));
        if (c.lineAdded) {
            ASSERT_EQ(lines.size(), 2u) << "the series' record, once";
            EXPECT_NE(lines[1].find(" 2 ok   0 falsch  100%"), std::string::npos) << lines[1];
            EXPECT_NE(lines[1].find("Griechische Buchstaben"), std::string::npos) << lines[1];
            EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
        } else
            EXPECT_EQ(bytes, kEarlier);
        EXPECT_EQ(ModeOf(log), 0444u);
        EXPECT_EQ(KeptRecords(log).size(), c.lineAdded ? 0u : 1u) << "kept until it stands in the log";

        // The next series: a record that did not get in goes in before it; one that the late write
        // got in after all is not written again.
        SetLogFileSteps({});
        Open(101);
        AnswerRight();
        QTest::mouseClick(form->BEnde, Qt::LeftButton);
        ASSERT_TRUE(WaitForLog());
        EXPECT_EQ(WriteMessages(), 1);
        ASSERT_TRUE(ReadLogLines(folder, "qd.log", lines));
        ASSERT_EQ(lines.size(), 3u) << "the earlier record, the stalled series' once, the next one";
        EXPECT_NE(lines[1].find(" 2 ok   0 falsch  100%"), std::string::npos) << lines[1];
        EXPECT_NE(lines[2].find(" 1 ok   0 falsch  100%"), std::string::npos) << lines[2];
        EXPECT_TRUE(KeptRecords(log).empty());
        QTest::mouseClick(form->BilanzOk, Qt::LeftButton);
    }
}

TEST_F(LogServerInASeries, TheLateMessageWaitsUntilTheChildIsNoLongerAnswering)
{
    // The patience runs out while the child already answers the next series: the box would take
    // the Enter typed for an answer. It comes with that series' summary.
    const std::shared_ptr<SeamSteps> steps = StallAnAppendUntilTheNextSeries();
    ASSERT_TRUE(steps);
    EXPECT_EQ(WriteMessages(), 0) << "no box over an exercise";
    EXPECT_EQ(LogAppendsUnreported(), 1);
    AnswerRight();
    // the server answers again meanwhile: the stalled append, given up, writes nothing
    steps->Release();
    ASSERT_TRUE(QTest::qWaitFor([] { return LogWritersRunning() == 0; }, 10000));
    QTest::qWait(100);
    EXPECT_EQ(WriteMessages(), 0);
    QTest::mouseClick(form->BEnde, Qt::LeftButton);
    EXPECT_TRUE(SummaryShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return WriteMessages() == 1; }, 5000)) << "shown with the summary";
    ASSERT_TRUE(WaitForLog());
    SetLogFileSteps({});
    EXPECT_EQ(WriteMessages(), 1);
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadLogLines(folder, "qd.log", lines));
    EXPECT_EQ(lines.size(), 3u) << "the earlier record, the stalled series' (kept), this one";
}

TEST_F(LogServerInASeries, AFailureBeforeThePatienceIsReportedAtOnceAndTheNextSeriesLogsBothRecords)
{
    ASSERT_TRUE(qd::fuzz::WriteWholeFile(log, kEarlier, 0444));
    auto steps = std::make_shared<SeamSteps>();
    steps->hook = [](const std::string& step, int) { return step == "open-append" ? EACCES : 0; };
    SetLogFileSteps(steps);
    Open(101);
    AnswerRight();
    QTest::mouseClick(form->BEnde, Qt::LeftButton);
    ASSERT_TRUE(WaitForLog());   // the tick counter stands still: no patience ran out
    EXPECT_EQ(WriteMessages(), 1);
    EXPECT_EQ(steps->counts["open-append"], 6) << "tried again a few times";
    QTest::mouseClick(form->BilanzOk, Qt::LeftButton);

    SetLogFileSteps({});
    Open(101);
    AnswerRight();
    QTest::mouseClick(form->BEnde, Qt::LeftButton);
    ASSERT_TRUE(WaitForLog());
    EXPECT_EQ(WriteMessages(), 1);
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadLogLines(folder, "qd.log", lines));
    EXPECT_EQ(lines.size(), 3u) << "the earlier record, the kept one, this series'";
    EXPECT_EQ(ModeOf(log), 0444u);
    EXPECT_TRUE(KeptRecords(log).empty());
}

TEST_F(LogServerInASeries, AMessageHeldBackForAnExerciseIsShownWhenTheProgramEnds)
{
    // The event loop ends while an exercise window is still at an exercise (the session ends): the
    // message waits for nobody then, and the program's end does not wait for it for ever.
    const std::shared_ptr<SeamSteps> steps = StallAnAppendUntilTheNextSeries();
    ASSERT_TRUE(steps);
    ASSERT_EQ(WriteMessages(), 0);
    ReportLogAppendsBeforeEnd();
    EXPECT_EQ(WriteMessages(), 1);
    EXPECT_EQ(LogAppendsUnreported(), 0);
    steps->Release();
    ASSERT_TRUE(QTest::qWaitFor([] { return LogWritersRunning() == 0; }, 10000));
    SetLogFileSteps({});
}

// The child closes the program at once after a series: the append still under way is reported all
// the same, when it fails a moment later and when it is stuck past the patience.
TEST_F(LogServerInASeries, AnAppendUnderWayWhenTheProgramEndsIsStillReported)
{
    for (const bool stuck : {false, true}) {
        SCOPED_TRACE(stuck ? "stuck" : "failing");
        auto steps = std::make_shared<SeamSteps>();
        if (stuck)
            steps->BlockAt("write");
        else
            steps->hook = [](const std::string& step, int count) {
                if (step != "open-append")
                    return 0;
                if (count == 1)
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return EIO;
            };
        SetLogFileSteps(steps);
        boxes.clear();
        Open(101);
        AnswerRight();
        QTest::mouseClick(form->BEnde, Qt::LeftButton);
        QTest::mouseClick(form->BilanzOk, Qt::LeftButton);
        ASSERT_EQ(LogAppendsUnreported(), 1) << "the append is still under way as the program ends";
        if (stuck)
            QTimer::singleShot(50, [&] { ticks += kLogPatienceMs; });

        ReportLogAppendsBeforeEnd();
        EXPECT_EQ(LogAppendsUnreported(), 0);
        EXPECT_EQ(WriteMessages(), 1);

        steps->Release();
        ASSERT_TRUE(QTest::qWaitFor([] { return LogWritersRunning() == 0; }, 10000));
        SetLogFileSteps({});
    }
}

TEST_F(LogServerInASeries, TheProgramEndsWhileAnAppendIsStuck)
{
    // The stuck append is played in a fresh run of this test program; it ends the way the program
    // ends after its event loop, and must end although the append's thread never comes back.
    if (qEnvironmentVariableIsSet("QD_PLAY_HERE")) {
        auto steps = std::make_shared<SeamSteps>();
        steps->BlockAt("write");
        SetLogFileSteps(steps);
        Open(101);
        AnswerRight();
        QTest::mouseClick(form->BEnde, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return steps->Reached(); }, 10000));
        ticks += kLogPatienceMs;
        ASSERT_TRUE(QTest::qWaitFor([&] { return WriteMessages() == 1; }, 5000));
        QTest::mouseClick(form->BilanzOk, Qt::LeftButton);
        std::printf("[ stuck    ] ending with the append stuck\n");
        std::fflush(stdout);
        EndProgramIfLogWriterStuck(42);
        std::printf("[ stuck    ] still running\n");
        return;
    }
    const ::testing::TestInfo* me = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QD_PLAY_HERE", "1");
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QString("--gtest_filter=%1.%2").arg(me->test_suite_name(), me->name())});
    ASSERT_TRUE(child.waitForStarted(10000));
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        FAIL() << "the program did not end while the append was stuck";
    }
    const std::string output = child.readAll().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 42) << output;
    EXPECT_NE(output.find("ending with the append stuck"), std::string::npos) << output;
    EXPECT_EQ(output.find("still running"), std::string::npos) << output;
}

} // namespace
