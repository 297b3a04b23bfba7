// The practice log shared by several machines on a file server: the lock file that lets one copy at
// a time append (taken, waited for, judged stale and broken, lost to another copy), the records kept
// on this machine when an append fails, and how they get into the log later: once, in their order,
// never twice. Through the file-step seam, whose clock runs only by the appends' own pauses.
#include "LogSeamSteps.h"
#include "fuzz/Scratch.h"

#include "log/KeptRecords.h"
#include "log/LogLock.h"
#include "log/PracticeLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qd;
using qd::test::SeamSteps;

namespace {

const std::string kRecord = "07.12.26 17:05:41 12 ok   3 falsch   80%  4,57 sec  Winkel sch\xE4tzen";
const std::string kOther = "07.12.26 17:09:02  4 ok   1 falsch   80%  6,10 sec  Winkelarten";
const std::string kEarlier = ScrambleLogText("06.12.26 10:30:00  5 ok   5 falsch   50%  9,12 sec  Winkelarten") + "\r\n";
std::string Line(const std::string& record) { return ScrambleLogText(record) + "\r\n"; }
std::string ReadAll(const std::string& path) { return qd::fuzz::ReadWholeFile(path, "<none>"); }

std::string ThisHost()
{
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return host;
}

// A process of this machine that has ended.
long long GonePid()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

class LogLockTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string folder, log, lock;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = QFile::encodeName(dir.path()).toStdString() + "/";
        log = folder + "qd.log";
        lock = log + ".lock";
        qd::test::ForgetAllKeptRecords();
        ASSERT_TRUE(qd::fuzz::WriteWholeFile(log, kEarlier, 0444));
    }
    void TearDown() override { qd::test::ForgetAllKeptRecords(); }
    LogAppendResult::Kind Append(SeamSteps& steps, const std::string& record = kRecord)
    {
        return WriteLogLine(steps, folder, "qd.log", record).kind;
    }
    static std::string Others(const LockHolder& h) { return LockFileText(h); }
    // Another copy's lock: its folder, and in it the file that names the holder (none: being made).
    bool PlaceLock(const std::string& text, bool withHolder = true)
    {
        std::error_code ignored;
        std::filesystem::remove_all(lock, ignored);
        return ::mkdir(lock.c_str(), 0755) == 0 && (!withHolder || qd::fuzz::WriteWholeFile(lock + "/holder", text, 0644));
    }
    // What names the lock's holder now; "<none>" without a lock.
    std::string LockText() const
    {
        struct stat st;
        return ::lstat(lock.c_str(), &st) != 0 ? "<none>" : ReadAll(lock + "/holder");
    }
    void ClearLock() const
    {
        std::error_code ignored;
        std::filesystem::remove_all(lock, ignored);
    }
};

TEST(LockFileText, OnlyAWholeLockFileNamesAHolder)
{
    const LockHolder h{"pc-12", 4711, 1765000000, "00ff00ff00ff00ff"};
    const std::string whole = LockFileText(h);
    const auto back = ParseLockFile(whole);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->host, "pc-12");
    EXPECT_EQ(back->pid, 4711);
    EXPECT_EQ(back->time, 1765000000);
    EXPECT_EQ(back->token, "00ff00ff00ff00ff");
    const struct {
        const char* what;
        std::string text;
    } partial[] = {
        {"empty: made, not written yet", ""},
        {"cut before its last line end", whole.substr(0, whole.size() - 1)},
        {"cut before the token", whole.substr(0, whole.find("token="))},
        {"not this program's", "lock\nhost=pc\npid=1\ntime=1\ntoken=a\n"},
        {"a number that is none", "quindaro-lock\nhost=pc\npid=x\ntime=1\ntoken=a\n"},
        {"a line without its equals sign", "quindaro-lock\nhost pc\npid=1\ntime=1\ntoken=a\n"},
    };
    for (const auto& p : partial)
        EXPECT_FALSE(ParseLockFile(p.text)) << p.what;
}

TEST_F(LogLockTest, AnAppendTakesTheLockAndGivesItBack)
{
    SeamSteps steps;
    std::string seen;
    steps.hook = [&](const std::string& step, int) {
        if (step == "write")
            seen = LockText();   // the lock while the line is written
        return 0;
    };
    EXPECT_EQ(Append(steps), LogAppendResult::Written);
    const auto holder = ParseLockFile(seen);
    ASSERT_TRUE(holder) << seen;
    EXPECT_EQ(holder->host, ThisHost());
    EXPECT_EQ(holder->pid, ::getpid());
    EXPECT_EQ(LockText(), "<none>") << "given back";
    EXPECT_EQ(ReadAll(log), kEarlier + Line(kRecord));
    EXPECT_TRUE(KeptRecords(log).empty());
}

TEST_F(LogLockTest, GivingTheLockBackIsTriedAgainWhileAnotherMachineReadsIt)
{
    // An SMB server refuses to delete a file that another machine has open: a copy that waits for
    // the lock reads its holder's file just then.
    SeamSteps steps;
    steps.hook = [](const std::string& step, int n) { return step == "lock-unlink" && n <= 2 ? EBUSY : 0; };
    EXPECT_EQ(Append(steps), LogAppendResult::Written);
    EXPECT_EQ(LockText(), "<none>") << "given back all the same";
    EXPECT_EQ(steps.counts["lock-unlink"], 3);
}

// A lock is broken only when its holder can no longer be at work; a live one is waited for until the
// patience is over, and then the record stays kept and the other's lock untouched.
TEST_F(LogLockTest, StaleLocksAreBrokenLiveOnesWaitedFor)
{
    const long long now = std::time(nullptr);
    const struct {
        const char* what;
        std::string lockText;
        bool stale;
    } cases[] = {
        {"this machine, its process gone", Others({ThisHost(), GonePid(), now, "1111111111111111"}), true},
        {"another machine, taken two days ago by its own clock", Others({"pc-07", 99, now - 2 * 86400, "2222"}), true},
        {"this machine, another process at work", Others({ThisHost(), ::getppid(), now, "3333333333333333"}), false},
        {"this process, but none of its appends holds it (left behind)",
         Others({ThisHost(), ::getpid(), now, "3434343434343434"}), true},
        {"another machine, just taken", Others({"pc-07", 99, now, "4444444444444444"}), false},
        {"a lock whose maker never named itself in it", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(qd::fuzz::WriteWholeFile(log, kEarlier, 0444));
        ASSERT_TRUE(PlaceLock(c.lockText));
        qd::test::ForgetAllKeptRecords();
        SeamSteps steps;
        EXPECT_EQ(Append(steps), c.stale ? LogAppendResult::Written : LogAppendResult::NotWritten);
        EXPECT_EQ(ReadAll(log), c.stale ? kEarlier + Line(kRecord) : kEarlier);
        EXPECT_EQ(LockText(), c.stale ? "<none>" : c.lockText);
        EXPECT_EQ(KeptRecords(log).size(), c.stale ? 0u : 1u);
        if (!c.stale) {
            EXPECT_GE(steps.paused, kLockPatience) << "waited for the patience";
            EXPECT_LT(steps.paused, kLockPatience + std::chrono::seconds(1));
        }
        ClearLock();
    }
}

TEST_F(LogLockTest, ALockSeenUnchangedLongerThanAnyAppendHoldsOneIsBrokenAtALaterSeries)
{
    // A machine that went down while it held the lock: each series waits its patience and keeps its
    // record, until this copy has seen the same lock for longer than an append may hold it.
    const std::string other = Others({"pc-07", 99, std::time(nullptr), "5555555555555555"});
    ASSERT_TRUE(PlaceLock(other));
    SeamSteps steps;   // one clock for the whole run
    EXPECT_EQ(Append(steps, kOther), LogAppendResult::NotWritten);
    // the second series waits its patience too, and ends still short of it
    steps.paused += kLockStale - 2 * kLockPatience - std::chrono::seconds(1);
    EXPECT_EQ(Append(steps, kOther + " 2"), LogAppendResult::NotWritten) << "seen for less than that";
    EXPECT_EQ(LockText(), other);
    steps.paused += std::chrono::seconds(1);
    EXPECT_EQ(Append(steps), LogAppendResult::Written);
    EXPECT_EQ(ReadAll(log), kEarlier + Line(kOther) + Line(kOther + " 2") + Line(kRecord)) << "in their order";
    EXPECT_EQ(LockText(), "<none>");
    EXPECT_TRUE(KeptRecords(log).empty());

    // A lock taken afresh after that (another token) is a lock of its own and waited for again.
    ASSERT_TRUE(PlaceLock(Others({"pc-07", 99, std::time(nullptr), "6666666666666666"})));
    EXPECT_EQ(Append(steps), LogAppendResult::NotWritten);
}

TEST_F(LogLockTest, ALiveLockThatTookTheStaleOnesPlaceIsPutBack)
{
    // Two copies judge the same lock stale; the first breaks it and takes the lock. The second moves
    // that live lock aside believing it the stale one, finds another token, and puts it back.
    ASSERT_TRUE(PlaceLock(Others({ThisHost(), GonePid(), std::time(nullptr), "7777"})));
    const std::string live = Others({"pc-07", 99, std::time(nullptr), "8888888888888888"});
    SeamSteps steps;
    steps.hook = [&](const std::string& step, int n) {
        if (step == "lock-rename" && n == 1)
            PlaceLock(live);
        return 0;
    };
    EXPECT_EQ(Append(steps), LogAppendResult::NotWritten);
    EXPECT_EQ(LockText(), live) << "the other copy's lock is back under its name";
    EXPECT_EQ(ReadAll(log), kEarlier);
    EXPECT_EQ(KeptRecords(log).size(), 1u);
}

TEST_F(LogLockTest, ACopyWhoseLockIsNoLongerItsOwnChangesNothing)
{
    // Between its steps, the lock was broken by another copy (this one stalled for longer than a lock
    // may be held): no line, the read-only state put back, the other's lock left alone. The lock is
    // looked at once more before the line is written.
    const std::string theirs = Others({"pc-07", 99, std::time(nullptr), "9999999999999999"});
    const struct {
        const char* what;
        int check;   // the lock's check (a read of it) before which it changes hands
    } cases[] = {{"before the line is written", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(qd::fuzz::WriteWholeFile(log, kEarlier, 0444));
        qd::test::ForgetAllKeptRecords();
        SeamSteps steps;
        bool done = false;
        steps.hook = [&](const std::string& step, int n) {
            if (step == "lock-read" && n == c.check) {
                done = PlaceLock(theirs);
            }
            return 0;
        };
        EXPECT_EQ(Append(steps), LogAppendResult::NotWritten);
        EXPECT_TRUE(done);
        EXPECT_EQ(ReadAll(log), kEarlier);
        struct stat st;
        ASSERT_EQ(::stat(log.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0444u);
        EXPECT_EQ(LockText(), theirs);
        EXPECT_EQ(KeptRecords(log).size(), 1u);
        ClearLock();
    }
}

TEST_F(LogLockTest, ALockFolderThatNamesNoHolderIsBrokenOnceItWasSeenSoForAMoment)
{
    // A copy that went down (or lost its server) between making the folder and naming itself in it.
    ASSERT_TRUE(PlaceLock("", false));
    SeamSteps steps;
    EXPECT_EQ(Append(steps), LogAppendResult::Written);
    EXPECT_GE(steps.paused, kLockBeingMade);
    EXPECT_LT(steps.paused, kLockPatience);
    EXPECT_EQ(LockText(), "<none>");
    EXPECT_EQ(ReadAll(log), kEarlier + Line(kRecord));
}

TEST_F(LogLockTest, AFolderThatTakesNoLockIsWrittenAsBeforeOneThatFailsIsNot)
{
    const struct {
        const char* what;
        int error;
        LogAppendResult::Kind expected;
    } cases[] = {
        {"a folder the child may not write in (the log itself writable)", EACCES, LogAppendResult::Written},
        {"a read-only file system", EROFS, LogAppendResult::Written},
        {"the server's input/output error", EIO, LogAppendResult::NotWritten},
        {"a full disk", ENOSPC, LogAppendResult::NotWritten},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(qd::fuzz::WriteWholeFile(log, kEarlier, 0444));
        qd::test::ForgetAllKeptRecords();
        SeamSteps steps;
        steps.hook = [&](const std::string& step, int) { return step == "lock-mkdir" ? c.error : 0; };
        EXPECT_EQ(Append(steps), c.expected);
        EXPECT_EQ(ReadAll(log), c.expected == LogAppendResult::Written ? kEarlier + Line(kRecord) : kEarlier);
    }
}

// After one failed request an smbnetfs mount fails every request to that server for 3 s with EIO,
// the look at the folder and the making of the lock alike: within the patience the append waits it
// out and writes the record, once; a server that keeps failing gets the message when the patience
// is over, with the record kept.
TEST_F(LogLockTest, AMountThatFailsEveryRequestForAWhileStillGetsTheRecord)
{
    const struct {
        const char* what;
        int lookFailures, mkdirFailures;
        LogAppendResult::Kind expected;
    } cases[] = {
        {"the folder's look fails for 2 s", 4, 0, LogAppendResult::Written},
        {"the lock's making fails for 1 s", 0, 20, LogAppendResult::Written},
        {"both, one after the other", 3, 30, LogAppendResult::Written},
        {"the folder's look fails for good", 1 << 30, 0, LogAppendResult::NotWritten},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(qd::fuzz::WriteWholeFile(log, kEarlier, 0444));
        qd::test::ForgetAllKeptRecords();
        SeamSteps steps;
        steps.hook = [&](const std::string& step, int n) {
            return (step == "look" && n <= c.lookFailures) || (step == "lock-mkdir" && n <= c.mkdirFailures) ? EIO : 0;
        };
        EXPECT_EQ(Append(steps), c.expected);
        const bool written = c.expected == LogAppendResult::Written;
        EXPECT_EQ(ReadAll(log), written ? kEarlier + Line(kRecord) : kEarlier);
        EXPECT_EQ(KeptRecords(log).size(), written ? 0u : 1u);
        if (written)
            EXPECT_LT(steps.paused, kLockPatience) << "waited out within the patience";
    }
}

TEST_F(LogLockTest, KeptRecordsGoInOnceAtTheNextStartAndNeverTwice)
{
    // A record kept at the end of the last run, another whose late write got in after all (the
    // program ended before it could forget it), and this machine's state folder as it is found.
    ASSERT_TRUE(KeepRecord(log, kOther));
    ASSERT_TRUE(KeepRecord(log, kRecord));
    ASSERT_TRUE(KeepRecord(folder + "elsewhere.log", "another log's record"));
    ASSERT_TRUE(qd::fuzz::WriteWholeFile(log, kEarlier + Line(kRecord), 0444));
    SeamSteps steps;
    EXPECT_EQ(WriteKeptLogLines(steps, folder, "qd.log").kind, LogAppendResult::Written);
    EXPECT_EQ(ReadAll(log), kEarlier + Line(kRecord) + Line(kOther));
    EXPECT_TRUE(KeptRecords(log).empty());
    EXPECT_EQ(KeptRecords(folder + "elsewhere.log"), std::vector<std::string>{"another log's record"});

    // Nothing kept: the folder is not even looked at.
    SeamSteps none;
    EXPECT_EQ(WriteKeptLogLines(none, folder, "qd.log").kind, LogAppendResult::Written);
    EXPECT_TRUE(none.counts.empty());
}

TEST_F(LogLockTest, TheKeptRecordsFileIsTheUsersAloneAndBounded)
{
    for (size_t i = 0; i < kMostKept + 5; ++i)
        ASSERT_TRUE(KeepRecord(log, "record " + std::to_string(i) + "\t\x01"));
    const std::vector<std::string> kept = KeptRecords(log);
    ASSERT_EQ(kept.size(), kMostKept);
    EXPECT_EQ(kept.front(), "record 5  ") << "the oldest dropped; control bytes are blanks, as in the log";
    struct stat st;
    ASSERT_EQ(::stat(KeptRecordsPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(KeepRecord(folder + "a\nb/qd.log", kRecord)) << "a path that would break the file's lines";
    ForgetKeptRecords(log, {kept.front(), "never kept"});
    EXPECT_EQ(KeptRecords(log).size(), kMostKept - 1);
}

} // namespace
