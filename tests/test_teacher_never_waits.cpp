// The teacher's windows and the child's log viewer never wait on the file server: the class folder's
// check at the start, its listing and every log are read off the window's thread. Through the reader
// seams a read is stopped as a server that no longer answers would stop it: the window shows at
// once, fills the other rows, and closes without waiting; a stuck read holds no thread that a later
// reading needs.
#include "ClassFixture.h"
#include "app/Startup.h"
#include "base/Platform.h"
#include "log/Ansi.h"
#include "log/LogFile.h"
#include "log/Logbuch.h"
#include "teacher/Klassenuebersicht.h"
#include "teacher/Verlauf.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace qd;
using namespace qd::test;

namespace {

// A file server that does not answer until the test lets it (at the latest after a minute, so that
// no thread is left behind for good). Shared with the threads it holds, which may outlive the test.
struct Gate {
    std::mutex mutex;
    std::condition_variable wake;
    bool open = false;
    std::atomic<int> waiting{0}, passed{0};

    void Wait()
    {
        ++waiting;
        std::unique_lock<std::mutex> hold(mutex);
        wake.wait_for(hold, std::chrono::seconds(60), [this] { return open; });
        ++passed;
    }
    void Open()
    {
        {
            const std::lock_guard<std::mutex> hold(mutex);
            open = true;
        }
        wake.notify_all();
    }
};

class NeverWaitsTest : public ::testing::Test {
protected:
    ClassFixture fixture;
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::vector<MessageBoxRequest> boxes;

    void SetUp() override
    {
        SetNowSource([] { return kClassNow; });
        SetMessageHandler([this](const MessageBoxRequest& r) { boxes.push_back(r); });
    }
    void TearDown() override
    {
        gate->Open();
        SetNowSource({});
        SetMessageHandler({});
    }
    static std::vector<std::string> Hints(const TKlassenuebersicht& w)
    {
        std::vector<std::string> out;
        for (const ClassRow& r : w.Rows())
            out.push_back(r.name + ": " + HintText(r));
        return out;
    }
};

} // namespace

TEST_F(NeverWaitsTest, TheOverviewShowsAtOnceWhileTheClassFolderIsListed)
{
    auto w = std::make_unique<TKlassenuebersicht>();
    w->Lister = [g = gate](const std::string& folder) {
        g->Wait();
        return ChildFolders(folder);
    };
    w->ShowClassFolder(fixture.folder);
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting == 1; }, 10000));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->Reading());
    EXPECT_TRUE(w->Rows().empty());
    EXPECT_EQ(ToAnsi(w->Status->text()), "Klassenordner wird gelesen \x85");
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->StopButton->isVisible(); }, 5000)) << "a way to stop it";

    w.reset();   // closing does not wait for the listing
    EXPECT_EQ(gate->passed, 0);
    gate->Open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return gate->passed == 1; }, 10000));
    QTest::qWait(50);   // the listing's result, handed to no window, goes nowhere

    // Listed late, the window fills.
    auto later = std::make_shared<Gate>();
    TKlassenuebersicht v;
    v.Lister = [later](const std::string& folder) {
        later->Wait();
        return ChildFolders(folder);
    };
    v.ShowClassFolder(fixture.folder);
    EXPECT_TRUE(v.Rows().empty());
    later->Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !v.Reading(); }, 10000));
    EXPECT_EQ(v.Rows().size(), 6u);
}

TEST_F(NeverWaitsTest, AStuckReadCostsOnlyItsRowAndHoldsNoThreadALaterReadingNeeds)
{
    // The first window's reads of every child hang: more of them than any pool of readers has threads.
    for (int i = 0; i < 6; ++i)
        WriteClassLog(fixture.folder + "Kind " + std::to_string(i) + "/", {ClassRecord(QDate(2026, 12, 1), 8, 80, 2, kGreek)});
    {
        TKlassenuebersicht stuck;
        stuck.Reader = [g = gate](const std::string& folder, const std::string& name) {
            g->Wait();
            return ReadChild(folder, name);
        };
        stuck.ShowClassFolder(fixture.folder);
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting == 12; }, 10000)) << gate->waiting;
        EXPECT_TRUE(stuck.Reading());
    }   // closed without waiting
    EXPECT_EQ(gate->passed, 0);

    // A later overview reads all its children while those reads still hang; its own stuck child
    // costs only its row.
    TKlassenuebersicht w;
    auto emil = std::make_shared<Gate>();
    w.Reader = [emil](const std::string& folder, const std::string& name) {
        if (name == "Emil")
            emil->Wait();
        return ReadChild(folder, name);
    };
    w.ShowClassFolder(fixture.folder);
    w.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ToAnsi(w.Status->text()) == "11 von 12 Protokollen gelesen"; }, 10000))
        << w.Status->text().toStdString();
    const auto hints = Hints(w);
    EXPECT_NE(std::find(hints.begin(), hints.end(), "Emil: wird gelesen \x85"), hints.end());
    EXPECT_NE(std::find(hints.begin(), hints.end(), "Ben: Trend f\xE4llt"), hints.end());
    emil->Open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Reading(); }, 10000));
    EXPECT_EQ(ToAnsi(w.Status->text()), "12 Kinder");
}

// Enter on a child shows the entries the overview read, without reading again; what could not be
// read says so.
TEST_F(NeverWaitsTest, TheChildsProgressComesFromWhatTheOverviewRead)
{
    std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);
    TKlassenuebersicht w;
    w.Reader = [reads](const std::string& folder, const std::string& name) {
        ++*reads;
        if (name == "Frieda")
            return MakeChildLog(folder, ChildLines{name, false, {}});
        return ReadChild(folder, name);
    };
    w.ShowClassFolder(fixture.folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Reading(); }, 10000));
    ASSERT_EQ(*reads, 6);
    const ClassRow anna = w.Rows()[0];
    ASSERT_EQ(anna.name, "Anna");
    const std::unique_ptr<TVerlauf> verlauf = w.ProgressWindowFor(anna);
    ASSERT_TRUE(verlauf);
    EXPECT_FALSE(verlauf->Reading());
    verlauf->ModeChoice->setCurrentIndex(0);
    verlauf->PeriodChoice->setCurrentIndex(0);
    EXPECT_EQ(verlauf->Selected().size(), 14u);
    EXPECT_EQ(*reads, 6) << "the log was read again";

    w.Table->setCurrentIndex(w.Table->model()->index(5, 0));   // Frieda
    QTest::keyClick(w.Table, Qt::Key_Return);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(ToAnsi(boxes[0].text), "Das Protokoll von Frieda ist nicht lesbar.");
}

TEST_F(NeverWaitsTest, TheProgressWindowReadsOffItsThread)
{
    auto w = std::make_unique<TVerlauf>();
    w->Reader = [g = gate](const std::string& folder, const std::string& file) {
        g->Wait();
        return ReadLogQuietly(folder, file);
    };
    w->ShowLogFile(fixture.Child("Anna"), "qd.log");
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting == 1; }, 10000));
    EXPECT_TRUE(w->Reading());
    EXPECT_EQ(ToAnsi(w->EmptyNote->text()), "Das Protokoll wird gelesen \x85");
    w.reset();   // closing does not wait
    EXPECT_EQ(gate->passed, 0);

    TVerlauf read;
    read.ShowLogFile(fixture.Child("Anna"), "qd.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !read.Reading(); }, 10000));
    read.PeriodChoice->setCurrentIndex(0);
    EXPECT_EQ(read.Selected().size(), 14u);

    // A log that cannot be read says so, not that it holds no series.
    TVerlauf failed;
    failed.Reader = [](const std::string&, const std::string&) {
        LogReading r;
        r.result = LogReading::Failed;
        r.error = EIO;
        return r;
    };
    failed.ShowLogFile(fixture.Child("Anna"), "qd.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.Reading(); }, 10000));
    EXPECT_EQ(ToAnsi(failed.EmptyNote->text()), "Das Protokoll ist nicht lesbar.");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(NeverWaitsTest, TheLogViewerReadsOffItsThread)
{
    auto w = std::make_unique<TLogbuch>();
    w->Reader = [g = gate](const std::string& folder, const std::string& file) {
        g->Wait();
        return ReadLogQuietly(folder, file);
    };
    w->ShowLogFile(fixture.Child("Ben"), "qd.log");
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting == 1; }, 10000));
    EXPECT_TRUE(w->Reading());
    EXPECT_TRUE(w->ShownLines().empty());
    gate->Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->Reading(); }, 10000));
    EXPECT_EQ(w->ShownLines().size(), 10u);

    auto stuck = std::make_shared<Gate>();
    w->Reader = [stuck](const std::string& folder, const std::string& file) {
        stuck->Wait();
        return ReadLogQuietly(folder, file);
    };
    w->ShowLogFile(fixture.Child("Ben"), "qd.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return stuck->waiting == 1; }, 10000));
    w.reset();   // closing does not wait
    EXPECT_EQ(stuck->passed, 0);
    stuck->Open();
}

TEST_F(NeverWaitsTest, TheClassFolderIsCheckedOffTheWindowsThreadAtTheStart)
{
    const std::string before = ClassFolder;
    ClassFolder = fixture.folder;
    for (bool exists : {true, false}) {
        auto check = std::make_shared<Gate>();
        ProgramWindows windows(false, true, [check, exists](const std::string&) {
            check->Wait();
            return exists;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return check->waiting == 1; }, 10000));
        EXPECT_FALSE(windows.TitelBild.Klassenuebersicht->isVisible()) << "not before the folder is found";
        check->Open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return check->passed == 1; }, 10000));
        QTest::qWait(50);
        EXPECT_EQ(windows.TitelBild.Klassenuebersicht->isVisible(), exists);
    }
    {
        ProgramWindows windows(false, true, [g = gate](const std::string&) {
            g->Wait();
            return true;
        });
    }   // the program ends while the server does not answer
    ClassFolder = before;
}
