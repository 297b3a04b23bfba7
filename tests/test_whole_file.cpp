// Saving a file whole or not at all: a file that cannot be replaced keeps every byte, and no
// temporary file stays behind, whatever stops the write. Limits and another user's rights are set in
// a child process, so that they touch nothing else of the test run.
#include "ChildProcess.h"
#include "base/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qd;
using qd::test::kNobody;

namespace {

enum Outcome { Saved = 10, NotSaved = 11, CannotDropRoot = 12, Hung = 13 };

// The folder's files with their bytes and permission bits.
std::map<std::string, std::pair<QByteArray, int>> Snapshot(const QString& folder)
{
    std::map<std::string, std::pair<QByteArray, int>> out;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile f(info.filePath());
        QByteArray bytes = info.isDir() ? QByteArray("<folder>") : (f.open(QIODevice::ReadOnly) ? f.readAll() : "<unreadable>");
        struct stat st {};
        ::lstat(QFile::encodeName(info.filePath()).constData(), &st);
        out[info.fileName().toStdString()] = {bytes, int(st.st_mode & 07777)};
    }
    return out;
}

int SaveInChild(bool asNobody, const std::function<void()>& limit, const QString& path, const QByteArray& bytes)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (asNobody && !test::BecomeNobody())
            ::_exit(CannotDropRoot);
        if (limit)
            limit();
        ::_exit(WriteFileWhole(path, bytes) ? Saved : NotSaved);
    }
    return test::WaitForChild(pid, Hung);
}

} // namespace

// A series record written on its own thread while a table is saved on the window's: each writer is
// guarded on its own, whichever guard ends first, and a write past a file size limit fails instead
// of ending the program; the program's handling of the signal is as it was afterwards.
TEST(WholeFile, TheFileSizeSignalIsHeldOffForEachWriterOnItsOwn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = QFile::encodeName(dir.filePath("big")).toStdString();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlimit small{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::atomic<int> step{0};
        std::thread other([&step] {
            const IgnoreFileSizeSignal guard;
            step = 1;
            while (step != 2)
                std::this_thread::yield();
        });   // its guard ends first
        while (step != 1)
            std::this_thread::yield();
        bool failed;
        {
            const IgnoreFileSizeSignal guard;
            step = 2;
            other.join();
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const char bytes[64] = {};
            failed = ::write(fd, bytes, 16) == 16 && ::write(fd, bytes, sizeof bytes) < 0 && errno == EFBIG;
            ::close(fd);
        }
        struct sigaction now {};
        ::sigaction(SIGXFSZ, nullptr, &now);
        ::_exit(failed && now.sa_handler == SIG_DFL ? 0 : 1);
    }
    EXPECT_EQ(test::WaitForChild(pid, Hung), 0) << "1000 + a signal: the program was ended by it";
}

TEST(WholeFile, AFileThatCannotBeReplacedKeepsItsBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);   // reachable for "nobody"
    const QString folder = dir.filePath("out");
    const QString target = folder + "/Verlauf.csv";
    const QByteArray before = "Datum;Uhrzeit\r\nthe teacher's earlier table\r\n";
    const QByteArray after(200000, 'x');
    const bool root = ::geteuid() == 0;

    struct Case {
        const char* why;
        mode_t fileMode, folderMode;
        bool asNobody;                    // root would write anyway; "nobody" is a child's account
        std::function<void()> limit;
        Outcome expected;
    };
    const Case cases[] = {
        {"the file is read-only (as the practice log between writes)", 0444, 0755, false, {}, NotSaved},
        {"the folder takes no new file", 0666, 0555, root, {}, NotSaved},
        {"the disk fills up part way",
         0644, 0755, false,
         [] {
             const rlimit small{4096, 4096};
             ::setrlimit(RLIMIT_FSIZE, &small);
         },
         NotSaved},
        {"nothing in the way", 0640, 0755, false, {}, Saved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.fileMode), 0);
        if (c.asNobody)
            ASSERT_EQ(::chown(QFile::encodeName(target).constData(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
        const auto snapshot = Snapshot(folder);

        const int outcome = SaveInChild(c.asNobody, c.limit, target, after);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        if (outcome == CannotDropRoot) {
            std::fprintf(stderr, "skipped \"%s\": cannot become user nobody here\n", c.why);
            continue;
        }
        EXPECT_EQ(outcome, c.expected);
        auto expected = snapshot;
        if (c.expected == Saved)
            expected["Verlauf.csv"].first = after;   // the permissions stay the file's own
        EXPECT_EQ(Snapshot(folder), expected);
    }
}

TEST(WholeFile, NoFolderAndFolderTargetsAreRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(WriteFileWhole(dir.filePath("no-such-folder/Verlauf.png"), "x"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("Verlauf.png"));
    EXPECT_FALSE(WriteFileWhole(dir.filePath("Verlauf.png"), "x"));
    EXPECT_TRUE(QFileInfo(dir.filePath("Verlauf.png")).isDir());
    EXPECT_FALSE(WriteFileWhole("", "x"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Verlauf.png"});
}
