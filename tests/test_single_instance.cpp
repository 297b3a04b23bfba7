// One copy per program file, checked with real processes of the program: a second start of the same
// file says so and ends with 0, a copy of the file elsewhere runs, and a killed copy leaves no lock.
#include "app/NichtDoppelt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qd;

namespace {

// Whether some process holds an flock on the file (read from /proc/locks, without touching the lock).
bool IsLocked(const QString& file)
{
    struct stat st;
    if (stat(QFile::encodeName(file).constData(), &st) != 0)
        return false;
    QFile locks("/proc/locks");
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QString needle = QString(":%1 ").arg(qulonglong(st.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n'))
        if (line.contains("FLOCK") && (QString::fromLatin1(line) + ' ').contains(needle))
            return true;
    return false;
}

class SingleInstance : public ::testing::Test {
protected:
    QTemporaryDir runtime;
    QString messages;

    void SetUp() override { messages = runtime.filePath("messages.txt"); }

    std::unique_ptr<QProcess> Start(const QString& program)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("QD_MESSAGE_LOG", messages);
        p->setProcessEnvironment(env);
        // What the program says on stderr (a sanitizer's report among it) goes into this test's output,
        // which ctest shows when the test fails.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program, {});
        EXPECT_TRUE(p->waitForStarted(5000));
        return p;
    }

    QString LockOf(const QString& program)
    {
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        const QString f = QString::fromStdString(LockFileFor(QFileInfo(program).canonicalFilePath().toStdString()));
        qunsetenv("XDG_RUNTIME_DIR");
        return f;
    }

    bool WaitLocked(const QString& lock, bool want = true)
    {
        for (int i = 0; i < 200; ++i) {
            if (IsLocked(lock) == want)
                return true;
            QThread::msleep(25);
        }
        return false;
    }

    static void Stop(QProcess& p)
    {
        p.kill();
        p.waitForFinished(5000);
    }
};

} // namespace

TEST_F(SingleInstance, SecondStartOfTheSameFileIsRefusedWithExitCodeZero)
{
    const QString program = QD_PROGRAM;
    auto first = Start(program);
    ASSERT_TRUE(WaitLocked(LockOf(program))) << "the first copy must hold the lock";

    auto second = Start(program);
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    QFile f(messages);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QString::fromUtf8("qd|Das Programm läuft bereits!\n"));
    EXPECT_EQ(first->state(), QProcess::Running) << "the first copy goes on";
    Stop(*first);
}

TEST_F(SingleInstance, CopyInAnotherFolderRunsAndKilledHolderLeavesNoLock)
{
    const QString program = QD_PROGRAM;
    const QString copy = runtime.filePath("elsewhere/qd");
    ASSERT_TRUE(QDir().mkpath(runtime.filePath("elsewhere")));
    ASSERT_TRUE(QFile::copy(program, copy));
    // The program file finds its library beside it (as in the build folder).
    ASSERT_TRUE(QFile::copy(QD_LIBRARY, runtime.filePath("elsewhere/" + QFileInfo(QD_LIBRARY).fileName())));

    auto first = Start(program);
    ASSERT_TRUE(WaitLocked(LockOf(program)));
    auto other = Start(copy);
    ASSERT_TRUE(WaitLocked(LockOf(copy))) << "the copy elsewhere has a lock of its own";
    EXPECT_FALSE(other->waitForFinished(500));
    EXPECT_FALSE(QFile::exists(messages));
    Stop(*other);

    Stop(*first);   // killed: the system drops its lock
    ASSERT_TRUE(WaitLocked(LockOf(program), false));
    auto again = Start(program);
    EXPECT_TRUE(WaitLocked(LockOf(program))) << "a new start runs after the holder died";
    EXPECT_FALSE(QFile::exists(messages));
    Stop(*again);
}

TEST(SingleInstanceNames, LockFilesAndDefaultTitle)
{
    qputenv("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(LockFileFor("/usr/bin/qd"), "/run/user/1000/quindaro-%2Fusr%2Fbin%2Fqd.lock");
    EXPECT_NE(LockFileFor("/a/b_c"), LockFileFor("/a_b/c"));
    EXPECT_NE(LockFileFor("/a/b%2Fc"), LockFileFor("/a/b/c"));
    EXPECT_LT(LockFileFor("/" + std::string(400, 'x')).size(), 300u);
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(LockFileFor("/opt/qd"), "/tmp/quindaro-%2Fopt%2Fqd.lock");

    const std::pair<const char*, const char*> titles[] = {
        {"/usr/bin/qd", "qd"}, {"/x/QD.exe", "Qd"}, {"/x/QUINDARO.tar.gz", "Quindaro"}, {"/x/.hidden", ""}};
    for (auto [path, title] : titles)
        EXPECT_EQ(DefaultApplicationTitle(path), title) << path;
}
