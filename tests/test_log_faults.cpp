// Fault injection for the practice log: the folder missing or not writable, the log read-only and
// owned by another user, unreadable, the disk full (a file size limit), the "Old" name taken, the log
// replaced by a folder, a symbolic link or a FIFO in its place. Each append ends with the designed
// message ("Fehler beim Schreiben der Logdatei!") or the error handed to the caller, or is written
// where it may be, and no line that was there before is lost or changed: every file of the folder
// (and whatever a link points to) is compared before and after. Each append runs in a child process,
// so that a fault that would make the program wait shows as a failure, not as a stuck test run, and
// so that the cases of another user can drop root (tests run as root: the child becomes "nobody";
// without root those cases are left out).
//
// Then each way out of an append that ends after the log's read-only state was taken off, through a
// seam in the file steps: the log ends with the permission bits it had before, and whatever another
// machine put in its place meanwhile keeps its own.
//
// Then the same faults under a series played through the exercise window: the summary stands, the
// next series is logged once the fault is gone, and the earlier records are still all there.
#include "ChildProcess.h"
#include "LogSeamSteps.h"
#include "SeriesFixture.h"
#include "fuzz/Scratch.h"

#include "exercise/SeriesRecord.h"
#include "log/LogFile.h"
#include "log/KeptRecords.h"
#include "log/PracticeLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace qd;
using qd::test::kNobody;

namespace {

const std::string kWriteError = "Fehler beim Schreiben der Logdatei!";
const std::string kRecord = "07.12.26 17:05:41 12 ok   3 falsch   80%  4,57 sec  Winkel sch\xE4tzen";

std::string Scrambled(const std::vector<std::string>& records)
{
    std::string bytes;
    for (const std::string& r : records)
        bytes += ScrambleLogText(r) + "\r\n";
    return bytes;
}
const std::vector<std::string> kEarlier = {
    "05.12.26 09:00:00 10 ok   0 falsch  100%  2,00 sec  Griechische Buchstaben",
    "06.12.26 10:30:00  5 ok   5 falsch   50%  9,12 sec  Winkelarten (grafisch)"};

// Everything below a path, without following links: kind, bytes (or link target), mode, owner.
struct Entry {
    char kind;   // f file, d folder, l link, p fifo, ? other
    std::string bytes;
    mode_t mode;
    uid_t uid;
    bool operator==(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;

void PrintTo(const Entry& e, std::ostream* os)
{
    *os << e.kind << " mode " << std::oct << e.mode << std::dec << " uid " << e.uid << " " << e.bytes.size()
        << " bytes";
}

std::string ReadAll(const std::string& path) { return qd::fuzz::ReadWholeFile(path, "<unreadable>"); }

void Take(const std::string& path, const std::string& name, Snapshot& out)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return;
    Entry e{'?', {}, mode_t(st.st_mode & 07777), st.st_uid};
    if (S_ISREG(st.st_mode)) {
        e.kind = 'f';
        e.bytes = ReadAll(path);
    } else if (S_ISLNK(st.st_mode)) {
        e.kind = 'l';
        char target[4096];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        e.bytes.assign(target, size_t(std::max<ssize_t>(n, 0)));
    } else if (S_ISFIFO(st.st_mode)) {
        e.kind = 'p';
    } else if (S_ISDIR(st.st_mode)) {
        e.kind = 'd';
        if (DIR* d = ::opendir(path.c_str())) {
            while (dirent* de = ::readdir(d)) {
                const std::string child = de->d_name;
                if (child != "." && child != "..")
                    Take(path + "/" + child, name + "/" + child, out);
            }
            ::closedir(d);
        }
    }
    out[name] = e;
}

Snapshot TakeSnapshot(const std::string& path)
{
    Snapshot s;
    Take(path, ".", s);
    return s;
}

std::string Describe(const Snapshot& s)
{
    std::string out;
    for (const auto& [name, e] : s)
        out += "  " + name + " " + e.kind + " " + std::to_string(e.mode) + " uid " + std::to_string(e.uid) + " "
            + std::to_string(e.bytes.size()) + " bytes\n";
    return out;
}

// What an append ended with, as the child reports it.
enum Outcome { Message = 10, Error = 11, Written = 12, OtherMessage = 13, OtherException = 14,
               NoLogMessage = 15, CannotDropRoot = 77, Hung = 200 };

std::string OutcomeName(int code)
{
    switch (code) {
    case Message: return "the write message";
    case Error: return "an error handed to the caller";
    case Written: return "written without a message";
    case OtherMessage: return "some other message";
    case OtherException: return "some other exception";
    case NoLogMessage: return "the no-log message";
    case CannotDropRoot: return "could not become another user";
    case Hung: return "no end within 20 seconds";
    default: return "exit " + std::to_string(code);
    }
}

// Runs one append (or any body) in a child, as root or as "nobody", and waits at most 20 seconds.
int InChild(bool asNobody, const std::function<void()>& prepareInChild, const std::function<void()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (asNobody && !qd::test::BecomeNobody())
            ::_exit(CannotDropRoot);
        if (prepareInChild)
            prepareInChild();
        std::vector<std::string> shown;
        SetMessageHandler([&](const MessageBoxRequest& r) { shown.push_back(ToAnsi(r.text)); });
        int code;
        try {
            body();
            code = shown.empty()                                   ? Written
                : shown == std::vector<std::string>{kWriteError}     ? Message
                : shown == std::vector<std::string>{"Keine Protokolldatei vorhanden!"} ? NoLogMessage
                                                                     : OtherMessage;
        } catch (const std::system_error&) {
            code = shown.empty() ? Error : OtherMessage;
        } catch (...) {
            code = OtherException;
        }
        ::_exit(code);
    }
    if (pid < 0)
        return -1;
    return test::WaitForChild(pid, Hung);
}

class LogFaults : public ::testing::Test {
public:   // the fault table lays out its folders through these
    QTemporaryDir dir;
    QTemporaryDir elsewhere;   // what a link may point to
    std::string root, other;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid() && elsewhere.isValid());
        root = QFile::encodeName(dir.path()).toStdString();
        other = QFile::encodeName(elsewhere.path()).toStdString();
        // "nobody" must reach the folders, as a child's account reaches a class folder
        ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(other.c_str(), 0755), 0);
    }
    void TearDown() override
    {
        // give every folder back to root's reach, so that the temporary folders can go
        for (const auto& [name, e] : TakeSnapshot(root))
            if (e.kind == 'd')
                ::chmod((root + "/" + name).c_str(), 0755);
    }

    std::string Path(const std::string& name) const { return root + "/" + name; }

    static void Write(const std::string& path, const std::string& bytes, mode_t mode, uid_t owner = ::geteuid())
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << path;
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(fd);
        if (owner != ::geteuid())
            ASSERT_EQ(::chown(path.c_str(), owner, owner == 0 ? 0 : kNobody), 0);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }
    static void RemoveAll(const std::string& path)
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);   // links themselves, not what they point to
    }
    static void Folder(const std::string& path, mode_t mode)
    {
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }
};

// A fault, how it is made, who meets it, and how the append must end.
struct Fault {
    const char* name;
    bool asNobody;
    std::function<void(LogFaults&)> make;   // lays out the folder <root>/log/
    int expected;
    // What may differ afterwards in the folder (besides nothing): the log file's new state.
    enum { Unchanged, Appended } after;
    std::function<void()> inChild;          // a limit the child sets on itself
    mode_t modeAfter = 0;                   // Appended: the log's bits afterwards, if not its own
};

TEST_F(LogFaults, EachFaultEndsAsDesignedAndNoLineIsLost)
{
    const std::string earlier = Scrambled(kEarlier);
    auto log = [](LogFaults& t) { return t.Path("log"); };
    const Fault faults[] = {
        {"log folder missing", false, [](LogFaults&) {}, Message, Fault::Unchanged, {}},
        {"log folder not writable, no log yet", true,
         [&](LogFaults& t) { Folder(log(t), 0555); }, Message, Fault::Unchanged, {}},
        {"log folder not writable, the child's own log in it", true,
         [&](LogFaults& t) {
             Folder(log(t), 0755);
             Write(log(t) + "/qd.log", earlier, 0444, kNobody);
             ::chmod(log(t).c_str(), 0555);
         },
         Written, Fault::Appended, {}},
        {"log read-only and owned by another user", true,
         [&](LogFaults& t) {
             Folder(log(t), 0777);
             Write(log(t) + "/qd.log", earlier, 0444, 0);
         },
         Message, Fault::Unchanged, {}},
        // In a class share another account made the log, writable for all and setuid: nothing goes
        // into it, and its mode is not the child's to change.
        {"another account's log, writable for all and setuid", true,
         [&](LogFaults& t) {
             Folder(log(t), 0777);
             Write(log(t) + "/qd.log", earlier, 04777, 0);
         },
         Message, Fault::Unchanged, {}},
        {"the child's own log with setuid and sticky bits: read-only without them", false,
         [&](LogFaults& t) {
             Folder(log(t), 0755);
             Write(log(t) + "/qd.log", earlier, 05644);
         },
         Written, Fault::Appended, {}, 0444},
        {"log not even readable for the child", true,
         [&](LogFaults& t) {
             Folder(log(t), 0777);
             Write(log(t) + "/qd.log", earlier, 0600, 0);
         },
         Message, Fault::Unchanged, {}},
        {"disk full (file size limit) during the write", false,
         [&](LogFaults& t) {
             Folder(log(t), 0755);
             Write(log(t) + "/qd.log", earlier, 0444);
         },
         Message, Fault::Unchanged,
         [size = earlier.size()] {
             const rlimit limit{size + 20, size + 20};
             ::setrlimit(RLIMIT_FSIZE, &limit);
         }},
        {"disk full (file size limit) at the first byte", false,
         [&](LogFaults& t) {
             Folder(log(t), 0755);
             Write(log(t) + "/qd.log", earlier, 0444);
         },
         Message, Fault::Unchanged,
         [size = earlier.size()] {
             const rlimit limit{size, size};
             ::setrlimit(RLIMIT_FSIZE, &limit);
         }},
        {"old plain log, and the \"Old\" name already taken", false,
         [&](LogFaults& t) {
             Folder(log(t), 0755);
             Write(log(t) + "/qd.log", "07.12.26 17:05:41 plain\r\n", 0444);
             Write(log(t) + "/Oldqd.log", "06.12.26 an earlier old log\r\n", 0444);
         },
         Error, Fault::Unchanged, {}},
        {"log replaced by a folder", false,
         [&](LogFaults& t) {
             Folder(log(t), 0755);
             Folder(log(t) + "/qd.log", 0755);
             Write(log(t) + "/qd.log/inside", earlier, 0644);
         },
         Message, Fault::Unchanged, {}},
        {"symbolic link to another file in place of the log", false,
         [&](LogFaults& t) {
             Folder(log(t), 0755);
             Write(t.other + "/victim", "07.12.26 someone else's file\r\n", 0644);
             ASSERT_EQ(::symlink((t.other + "/victim").c_str(), (log(t) + "/qd.log").c_str()), 0);
         },
         Message, Fault::Unchanged, {}},
        {"symbolic link to nowhere in place of the log", false,
         [&](LogFaults& t) {
             Folder(log(t), 0755);
             ASSERT_EQ(::symlink((t.other + "/not-yet").c_str(), (log(t) + "/qd.log").c_str()), 0);
         },
         Message, Fault::Unchanged, {}},
        {"FIFO in place of the log", false,
         [&](LogFaults& t) {
             Folder(log(t), 0755);
             ASSERT_EQ(::mkfifo((log(t) + "/qd.log").c_str(), 0644), 0);
         },
         Message, Fault::Unchanged, {}},
    };

    int tried = 0;
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        if (f.asNobody && ::geteuid() != 0) {
            std::fprintf(stderr, "skipped \"%s\": preparing another user's files needs root\n", f.name);
            continue;
        }
        RemoveAll(Path("log"));
        for (const auto& entry : std::filesystem::directory_iterator(other))
            RemoveAll(entry.path().string());
        qd::test::ForgetAllKeptRecords();   // each fault's log starts without the earlier ones' records
        f.make(*this);
        if (HasFatalFailure())
            return;
        const Snapshot before = TakeSnapshot(root), beforeElsewhere = TakeSnapshot(other);

        const int outcome = InChild(f.asNobody, f.inChild, [&] { AppendLogLine(Path("log") + "/", "qd.log", kRecord); });
        if (outcome == CannotDropRoot) {
            std::fprintf(stderr, "skipped \"%s\": cannot become user nobody here\n", f.name);
            continue;
        }
        ++tried;
        EXPECT_EQ(OutcomeName(outcome), OutcomeName(f.expected));

        Snapshot expected = before;
        const std::string logName = "./log/qd.log";
        if (f.after == Fault::Appended)
            expected[logName].bytes += ScrambleLogText(kRecord) + "\r\n";
        if (f.modeAfter != 0)
            expected[logName].mode = f.modeAfter;
        const Snapshot after = TakeSnapshot(root);
        EXPECT_EQ(after, expected) << "before:\n" << Describe(before) << "after:\n" << Describe(after);
        EXPECT_EQ(TakeSnapshot(other), beforeElsewhere) << "nothing outside the log folder changes";
    }
    std::printf("[ faults   ] %d faults tried on the practice log\n", tried);
}

// Reading the log (the viewer) with faults in place of the file: never waiting, never changing it.
TEST_F(LogFaults, ReadingFaultsEndAsDesigned)
{
    struct Case {
        const char* name;
        std::function<void(LogFaults&)> make;
        int expected;
    };
    const std::string log = Path("log");
    const Case cases[] = {
        {"no log", [&](LogFaults&) { Folder(log, 0755); }, NoLogMessage},
        {"log replaced by a folder", [&](LogFaults&) { Folder(log, 0755); Folder(log + "/qd.log", 0755); }, Error},
        {"FIFO in place of the log", [&](LogFaults&) { Folder(log, 0755); ::mkfifo((log + "/qd.log").c_str(), 0644); },
         Written},
        {"log not readable", [&](LogFaults&) { Folder(log, 0755); Write(log + "/qd.log", Scrambled(kEarlier), 0000); },
         ::geteuid() == 0 ? Written : Error},   // root reads anyway
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveAll(log);
        c.make(*this);
        const Snapshot before = TakeSnapshot(root);
        const int outcome = InChild(false, {}, [&] {
            std::vector<std::string> lines;
            ReadLogLines(log + "/", "qd.log", lines);
        });
        EXPECT_EQ(OutcomeName(outcome), OutcomeName(c.expected));
        EXPECT_EQ(TakeSnapshot(root), before);
    }
}

// Each fault comes through the seam after the append took the log's read-only state off to open it
// for appending. Whichever step ends the append without the record, the log ends as it was: its
// bytes, and its permission bits without write bits. Also when another attempt follows the fault:
// that attempt must not take the writable bits it meets for the log's own.
TEST_F(LogFaults, EveryWayOutAfterTheReadOnlyStateWasTakenOffPutsItBack)
{
    using qd::test::SeamSteps;
    using Kind = LogAppendResult::Kind;
    constexpr Kind NotWritten = LogAppendResult::NotWritten, Failed = LogAppendResult::Failed;
    constexpr mode_t kFormer = 0440;   // not the usual 0444: the bits are put back, not made up
    const std::string scrambled = Scrambled(kEarlier), plain = "07.12.26 17:05:41 plain\r\n";
    using Arrange = std::function<void(SeamSteps&)>;
    auto failing = [](std::string step, int error) -> Arrange {
        return [=](SeamSteps& s) { s.hook = [=](const std::string& at, int) { return at == step ? error : 0; }; };
    };
    struct Case {
        const char* name;
        const std::string& bytes;
        bool oldNameTaken;
        Arrange arrange;
        Kind expected;
        bool anotherAttempt = false;   // the fault is one that is tried again
    };
    const Case cases[] = {
        {"the first line cannot be read", scrambled, false, failing("read", EIO), NotWritten},
        {"the log cannot be opened to read its first line", scrambled, false, failing("open-read", EIO), NotWritten},
        {"the open for appending fails for a reason that is not tried again", scrambled, false,
         failing("open-append", EIO), NotWritten},
        // (the handle opened for appending; the one the read-only state was taken off through is fine)
        {"fstat of the open log fails", scrambled, false,
         [](SeamSteps& s) {
             s.hook = [&s](const std::string& at, int) { return at == "fstat" && s.counts["open-append"] > 0 ? EIO : 0; };
         },
         NotWritten},
        {"the open log is not a regular file",
         scrambled, false,
         [](SeamSteps& s) {
             s.adjustFstat = [&s](struct stat* st) {
                 if (s.counts["open-append"] > 0)
                     st->st_mode = S_IFIFO | (st->st_mode & 07777);
             };
         },
         NotWritten},
        {"an old plain log cannot be moved aside (connection lost)", plain, false, failing("rename", EIO), NotWritten},
        {"an old plain log, and the \"Old\" name taken", plain, true, {}, Failed},
        // another attempt follows the fault
        {"gone for a moment at the open, then the write fails", scrambled, false,
         [](SeamSteps& s) {
             s.hook = [](const std::string& at, int n) {
                 return (at == "open-append" && n == 1) ? ENOENT : at == "write" ? EIO : 0;
             };
         },
         NotWritten, true},
        {"every open refused as if set read-only again meanwhile", scrambled, false,
         failing("open-append", EACCES), NotWritten, true},
        {"the first open refused and the read-only state cannot be put back at once, then the write fails",
         scrambled, false,
         [](SeamSteps& s) {
             s.hook = [](const std::string& at, int n) {
                 if (at == "open-append" && n == 1)
                     return EACCES;
                 // the put back through both handles, the one through a new handle working
                 return (at == "fchmod" && (n == 2 || n == 3)) || at == "write" ? EIO : 0;
             };
         },
         NotWritten, true},
    };
    const std::string folder = Path("log") + "/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveAll(Path("log"));
        Folder(Path("log"), 0755);
        Write(folder + "qd.log", c.bytes, kFormer);
        if (c.oldNameTaken)
            Write(folder + "Oldqd.log", "06.12.26 an earlier old log\r\n", 0444);
        if (HasFatalFailure())
            return;
        const Snapshot before = TakeSnapshot(root);
        auto steps = std::make_shared<SeamSteps>();
        if (c.arrange)
            c.arrange(*steps);

        const LogAppendResult result = WriteLogLine(*steps, folder, "qd.log", kRecord);
        EXPECT_GE(steps->counts["fchmod"], 1) << "the fault came after the read-only state was taken off";
        EXPECT_EQ(steps->counts["open-append"] > 1, c.anotherAttempt);
        EXPECT_EQ(result.kind, c.expected);
        if (c.expected == Failed) {
            EXPECT_EQ(result.error, EEXIST);
            EXPECT_EQ(result.path, folder + "Oldqd.log");
        }
        const Snapshot after = TakeSnapshot(root);
        EXPECT_EQ(after, before) << "before:\n" << Describe(before) << "after:\n" << Describe(after);
    }
}

// What another machine put in the log's place between this append's chmod and its open is not the
// log: the way out changes nothing of it (a chmod by the name would follow a link to another file).
// The log itself, moved away, is out of reach by its name.
TEST_F(LogFaults, PuttingBackTheReadOnlyStateLeavesAloneWhatTookTheLogsPlace)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& at)> put;
        mode_t mode;   // the bits it is made with (no umask takes them), to be kept
    };
    const std::string victim = other + "/victim";
    const Case cases[] = {
        {"a symbolic link to another file",
         [&](const std::string& at) { EXPECT_EQ(::symlink(victim.c_str(), at.c_str()), 0); },
         0777},
        {"a folder", [](const std::string& at) { ::mkdir(at.c_str(), 0700); }, 0700},
        {"a FIFO", [](const std::string& at) { ::mkfifo(at.c_str(), 0600); }, 0600},
    };
    const std::string folder = Path("log") + "/", log = folder + "qd.log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveAll(Path("log"));
        Folder(Path("log"), 0755);
        Write(log, Scrambled(kEarlier), 0440);
        Write(victim, "07.12.26 someone else's file\r\n", 0644);
        if (HasFatalFailure())
            return;
        const Snapshot elsewhere = TakeSnapshot(other);
        auto steps = std::make_shared<qd::test::SeamSteps>();
        steps->hook = [&](const std::string& at, int n) {
            if (at == "open-append" && n == 1) {
                ::rename(log.c_str(), (folder + "moved.log").c_str());
                c.put(log);
            }
            return 0;
        };

        EXPECT_EQ(WriteLogLine(*steps, folder, "qd.log", kRecord).kind, LogAppendResult::NotWritten);
        EXPECT_GE(steps->counts["fchmod"], 1) << "the read-only state had been taken off";
        struct stat st;
        ASSERT_EQ(::lstat(log.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << (st.st_mode & 07777);
        EXPECT_EQ(TakeSnapshot(other), elsewhere) << "nothing outside the log folder changes";
        EXPECT_EQ(ReadAll(folder + "moved.log"), Scrambled(kEarlier));
    }
}

// The handle appended through dies just as the log is to be read-only again, and a link to the
// child's private file has taken the log's name: the read-only state goes on through the handle once
// it answers again, never through the link.
TEST_F(LogFaults, TheFinalReadOnlyChangeNeverFollowsALinkThatTookTheLogsPlace)
{
    const std::string folder = Path("log") + "/", log = folder + "qd.log", privateFile = other + "/tagebuch";
    Folder(Path("log"), 0755);
    Write(log, Scrambled(kEarlier), 0440);
    Write(privateFile, "nur f\xFCr mich\r\n", 0600);
    if (HasFatalFailure())
        return;
    const Snapshot elsewhere = TakeSnapshot(other);
    qd::test::SeamSteps steps;
    steps.hook = [&](const std::string& at, int n) {
        if (at == "fchmod" && n == 2) {
            ::rename(log.c_str(), (folder + "moved.log").c_str());
            EXPECT_EQ(::symlink(privateFile.c_str(), log.c_str()), 0);
            return ENOTCONN;
        }
        return 0;
    };
    EXPECT_EQ(WriteLogLine(steps, folder, "qd.log", kRecord).kind, LogAppendResult::Written);
    EXPECT_EQ(TakeSnapshot(other), elsewhere) << "the private file keeps its mode";
    struct stat st;
    ASSERT_EQ(::stat((folder + "moved.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0440u) << "read-only again through the handle";
    EXPECT_EQ(ReadAll(folder + "moved.log"), Scrambled(kEarlier) + ScrambleLogText(kRecord) + "\r\n");
}

// The faults under a series of the exercise window: the summary stands whatever the log does, the
// program goes on, and once the fault is gone the next series is logged after the earlier ones.
class LogFaultsInASeries : public qd::test::SeriesWithLogFixture {
protected:
    void PlayEndeWithTheOldNameTaken();

    // Two right answers and "&Ende", as BEndeClick does; returns how the log's part ended.
    int PlayAndEnd()
    {
        Open(101);
        AnswerRight();
        AnswerRight();
        boxes.clear();
        form->Finito();
        EXPECT_TRUE(SummaryShown()) << "the summary stands at once";
        EXPECT_TRUE(WaitForLog());
        int outcome = Written;
        if (boxes.size() == 1 && boxes.front().icon == QMessageBox::Critical) {
            outcome = Error;
            EXPECT_TRUE(boxes.front().text.contains("qd.log")) << "the error names the file";
        } else if (!boxes.empty())
            outcome = boxes.size() == 1 && ToAnsi(boxes.front().text) == kWriteError ? Message : OtherMessage;
        EXPECT_TRUE(SummaryShown()) << "the summary stands";
        form->BilanzOk->click();
        EXPECT_FALSE(form->isVisible());
        return outcome;
    }
};

TEST_F(LogFaultsInASeries, TheSeriesEndsAndItsRecordGoesInWithTheNextOnceTheFaultIsGone)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& log)> make, mend;
        int expected;
    };
    const Case cases[] = {
        {"log folder missing",
         [](const std::string& log) { ::rename(log.c_str(), (log.substr(0, log.size() - 1) + "-away").c_str()); },
         [](const std::string& log) { ::rename((log.substr(0, log.size() - 1) + "-away").c_str(), log.c_str()); },
         Message},
        {"\"Old\" name already taken",
         [](const std::string& log) {
             ::rename((log + "qd.log").c_str(), (log + "keep").c_str());
             QFile plain(QString::fromStdString(log + "qd.log"));
             plain.open(QIODevice::WriteOnly);
             plain.write("07.12.26 plain\r\n");
             plain.close();
             QFile old(QString::fromStdString(log + "Oldqd.log"));
             old.open(QIODevice::WriteOnly);
             old.write("06.12.26 older\r\n");
         },
         [](const std::string& log) {
             ::unlink((log + "qd.log").c_str());
             ::unlink((log + "Oldqd.log").c_str());
             ::rename((log + "keep").c_str(), (log + "qd.log").c_str());
         },
         Error},
        {"log replaced by a folder",
         [](const std::string& log) {
             ::rename((log + "qd.log").c_str(), (log + "keep").c_str());
             ::mkdir((log + "qd.log").c_str(), 0755);
         },
         [](const std::string& log) {
             ::rmdir((log + "qd.log").c_str());
             ::rename((log + "keep").c_str(), (log + "qd.log").c_str());
         },
         Message},
        {"symbolic link in place of the log",
         [](const std::string& log) {
             ::rename((log + "qd.log").c_str(), (log + "keep").c_str());
             EXPECT_EQ(::symlink((log + "keep").c_str(), (log + "qd.log").c_str()), 0);
         },
         [](const std::string& log) {
             ::unlink((log + "qd.log").c_str());
             ::rename((log + "keep").c_str(), (log + "qd.log").c_str());
         },
         Message},
    };
    const std::string log = folder + "log/";
    ASSERT_EQ(::mkdir(log.c_str(), 0755), 0);
    LogFolder = log;
    ASSERT_EQ(PlayAndEnd(), Written);   // a first record, to be kept through all faults
    std::vector<std::string> first;
    ASSERT_TRUE(ReadLogLines(log, "qd.log", first));
    ASSERT_EQ(first.size(), 1u);

    size_t records = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(log);
        EXPECT_EQ(OutcomeName(PlayAndEnd()), OutcomeName(c.expected));
        const std::vector<std::string> kept = KeptRecords(log + "qd.log");
        ASSERT_EQ(kept.size(), 1u) << "the record that did not get in is kept";
        c.mend(log);
        EXPECT_EQ(PlayAndEnd(), Written) << "the program goes on and logs again";
        records += 2;
        std::vector<std::string> lines;
        ASSERT_TRUE(ReadLogLines(log, "qd.log", lines));
        ASSERT_EQ(lines.size(), records) << "the kept record, then the new one";
        EXPECT_EQ(lines[records - 2], kept.front());
        EXPECT_EQ(lines.front(), first.front()) << "the earlier records stay as they were";
        EXPECT_TRUE(KeptRecords(log + "qd.log").empty());
    }
}

TEST_F(LogFaultsInASeries, ErrorOfAClickOnEndeReachesTheErrorBoxAndTheProgramGoesOn)
{
    // "&Ende" clicked as the child clicks it, with an old plain log that cannot be moved aside: the
    // log's writer reports the error in the error box of unexpected errors, after the summary; the
    // click handler itself ends normally.
    PlayEndeWithTheOldNameTaken();
}

void LogFaultsInASeries::PlayEndeWithTheOldNameTaken()
{
    LogFolder = folder;
    ASSERT_TRUE(qd::fuzz::WriteWholeFile(folder + "qd.log", "07.12.26 plain\r\n", 0444));
    ASSERT_TRUE(qd::fuzz::WriteWholeFile(folder + "Oldqd.log", "06.12.26 older\r\n", 0444));
    Open(101);
    AnswerRight();
    AnswerRight();
    boxes.clear();
    QTest::mouseClick(form->BEnde, Qt::LeftButton);
    EXPECT_TRUE(SummaryShown());
    ASSERT_TRUE(WaitForLog());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QCoreApplication::applicationName());
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(boxes[0].text.startsWith(QString::fromStdString(folder + "Oldqd.log: ")))
        << boxes[0].text.toStdString();
    EXPECT_EQ(summaries, 1);
    EXPECT_EQ(logged, 1) << "the click handler itself ended normally";
    EXPECT_EQ(ReadAll(folder + "qd.log"), "07.12.26 plain\r\n");
    EXPECT_EQ(ReadAll(folder + "Oldqd.log"), "06.12.26 older\r\n");

    // The program goes on: the summary stands and closes by its own button, and the next series,
    // once the old name is free, is logged.
    EXPECT_TRUE(SummaryShown());
    QTest::mouseClick(form->BilanzOk, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(::unlink((folder + "Oldqd.log").c_str()), 0);
    Open(101);
    AnswerRight();
    QTest::mouseClick(form->BEnde, Qt::LeftButton);
    ASSERT_TRUE(WaitForLog());
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(logged, 2);
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadLogLines(folder, "qd.log", lines));
    EXPECT_EQ(lines.size(), 2u) << "the record kept when the name was taken, then this series'";
    EXPECT_EQ(ReadAll(folder + "Oldqd.log"), "07.12.26 plain\r\n");
}

} // namespace
