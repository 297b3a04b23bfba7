// Long use: a thousand series played back to back in one process through the real exercise window,
// in all modes, with the fast clock of the series fixture (no real waiting), each summary writing its
// record to a practice log as the program does. Some series are played to their limit (50 right or 25
// wrong), most are ended early by "&Ende" or Escape; reward animations run to their end now and then.
// The millisecond counter wraps round early on, as after 49.7 days of running.
// Afterwards the window holds the same objects as after the first series, the memory in use has not
// grown with the number of series, and the log holds every record, whole and in order.
//
// QD_SOAK_SERIES sets the number of series (default 1000, in the sanitizer build 300). The memory
// figures are printed; QD_SOAK_CURVE=1 also prints the memory in use every 100 series.
#include "SeriesFixture.h"

#include "exercise/SeriesRecord.h"
#include "log/LogFile.h"
#include "log/PracticeLog.h"
#include "rewards/TTimer.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <iostream>
#include <random>

using namespace qd;

namespace {

struct Memory {
    long rssKb = 0, hwmKb = 0;   // resident now, and the peak so far
};

Memory ReadMemory()
{
    Memory m;
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            m.rssKb = line.mid(6).trimmed().split(' ').value(0).toLong();
        else if (line.startsWith("VmHWM:"))
            m.hwmKb = line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return m;
}

class Soak : public qd::test::SeriesFixture {
protected:
    // The log in memory where the system offers it: every append syncs the file to disk.
    QTemporaryDir logDir{QFile::exists("/dev/shm") ? "/dev/shm/qd-soak-XXXXXX" : QString()};
    std::vector<std::pair<int, int>> logged;   // right and wrong of every record written

    void SetUp() override
    {
        SeriesFixture::SetUp();
        ASSERT_TRUE(logDir.isValid());
        LogEnabled = true;
        LogFolder = QFile::encodeName(logDir.path()).toStdString() + "/";
        MinimumLog = 0;
        form->SeriesEnded = [this](const SeriesState& s, const std::string& title) {
            ++summaries;
            WriteSeriesRecord(s, title);   // as the program's start-up wires it
            logged.emplace_back(s.RightCount, s.WrongCount);
        };
    }
    void TearDown() override
    {
        LogEnabled = false;
        LogFolder.clear();
        SeriesFixture::TearDown();
    }

    std::mt19937 rng{20261207};
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    int closedEmpty = 0;   // series ended before anything was counted (no summary)

    // One whole series, from opening the window to "&Ok" of its summary.
    void PlaySeries(int mode)
    {
        Open(mode);
        const bool toTheLimit = Pick(10) == 0;
        const int answers = toTheLimit ? 1000 : 1 + Pick(20);
        const int rightShare = 20 + Pick(81);   // this child's chance of a right answer, in percent
        for (int i = 0; i < answers && !SummaryShown(); ++i) {
            ticks += uint32_t(500 + Pick(8000));
            if (Pick(100) < rightShare) {
                AnswerRight();
                // thinking times stay sane when the tick counter wraps (see the start of the soak)
                ASSERT_GE(form->S.LastThinkTime, 0.0);
                ASSERT_LT(form->S.LastThinkTime, 10000.0);
            } else
                AnswerWrong();
            if (Pick(8) == 0)   // a reward animation runs to its end
                for (int k = 0; k < 20 && form->Timer1.Fire(); ++k) {
                }
        }
        if (!SummaryShown()) {
            if (Pick(2) == 0)
                form->BEnde->click();
            else {
                form->Edit1->setFocus();
                QTest::keyClick(form->Edit1->isVisible() ? static_cast<QWidget*>(form->Edit1) : form.get(),
                                Qt::Key_Escape);
                if (!SummaryShown())   // Escape only ends a series in the answer field
                    form->BEnde->click();
            }
        }
        if (form->S.RightCount + form->S.WrongCount == 0) {   // nothing counted: no summary
            ASSERT_FALSE(form->isVisible()) << "mode " << mode;
            ++closedEmpty;
            boxes.clear();
            return;
        }
        ASSERT_TRUE(SummaryShown()) << "mode " << mode;
        if (toTheLimit)
            ASSERT_TRUE(form->S.RightCount == 50 || form->S.WrongCount == 25);
        form->BilanzOk->click();
        ASSERT_FALSE(form->isVisible());
        ASSERT_TRUE(WaitForLog());
        for (const MessageBoxRequest& box : boxes)
            ASSERT_NE(ToAnsi(box.text), "Fehler beim Schreiben der Logdatei!");
        boxes.clear();   // the fixture keeps every message box; only the program's memory counts here
    }
};

TEST_F(Soak, ThousandSeriesBackToBackKeepMemoryFlat)
{
#ifdef QD_SANITIZER_BUILD
    const int series = qEnvironmentVariableIsSet("QD_SOAK_SERIES") ? qEnvironmentVariableIntValue("QD_SOAK_SERIES") : 300;
#else
    const int series = qEnvironmentVariableIsSet("QD_SOAK_SERIES") ? qEnvironmentVariableIntValue("QD_SOAK_SERIES") : 1000;
#endif
    const int modes[] = {101, 102, 103, 104, 105, 106, 109};
    title.show();
    // The system's millisecond counter wraps after 49.7 days of running, which a school computer
    // left on reaches; here it wraps after a few series.
    ticks = 0xFFFFFFFFu - 3000000u;
    const Memory atStart = ReadMemory();

    // The first round of every mode loads what is loaded once (fonts, pictures, caches).
    const int warmUp = 14;
    for (int i = 0; i < warmUp; ++i) {
        PlaySeries(modes[i % 7]);
        if (HasFatalFailure())
            return;
    }
    QCoreApplication::processEvents();
    const Memory afterWarmUp = ReadMemory();
    const int objectsAfterWarmUp = int(form->findChildren<QObject*>().size());
    const int windowsAfterWarmUp = int(QApplication::topLevelWidgets().size());

    for (int i = warmUp; i < series; ++i) {
        if (qEnvironmentVariableIsSet("QD_SOAK_CURVE") && i % 100 == 0)
            std::cout << "[ soak     ] after " << i << " series VmRSS " << ReadMemory().rssKb << " kB" << std::endl;
        PlaySeries(modes[i % 7]);
        if (HasFatalFailure())
            return;
    }
    QCoreApplication::processEvents();   // objects released later by the event loop go now
    const Memory atEnd = ReadMemory();

    std::cout << "[ soak     ] " << series << " series, " << summaries << " summaries (" << closedEmpty << " ended before anything counted); VmRSS " << atStart.rssKb
              << " kB at start, " << afterWarmUp.rssKb << " kB after " << warmUp << " series, " << atEnd.rssKb
              << " kB at the end; VmHWM " << atStart.hwmKb << " kB at start, " << afterWarmUp.hwmKb << " kB after "
              << warmUp << " series, " << atEnd.hwmKb << " kB at the end" << std::endl;

    EXPECT_EQ(summaries + closedEmpty, series) << "every series with a counted exercise ends with its summary";
    EXPECT_EQ(int(form->findChildren<QObject*>().size()), objectsAfterWarmUp) << "the window gathers no objects";
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windowsAfterWarmUp) << "no window is left behind";
    // The log is whole: one record per summary, in order, each with its series' counts.
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadLogLines(LogFolder, "qd.log", lines));
    ASSERT_EQ(lines.size(), logged.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        char counts[32];
        std::snprintf(counts, sizeof counts, " %2d ok  %2d falsch  ", logged[i].first, logged[i].second);
        ASSERT_GE(lines[i].size(), 53u) << i;
        EXPECT_EQ(lines[i].substr(17, 19), counts) << "record " << i << ": " << lines[i];
        EXPECT_EQ(lines[i][2], '.') << "record " << i << ": " << lines[i];
    }
    std::cout << "[ soak     ] the log holds " << lines.size() << " records" << std::endl;

#ifndef QD_SANITIZER_BUILD
    // Flat: after all series the peak and the memory in use stay within 4 MB of what they were after
    // the first ones (a leak of 4 kB per series would exceed it). Not in the sanitizer build, whose
    // allocator holds freed memory back on purpose; its leak check at exit stands in there.
    EXPECT_LT(atEnd.hwmKb - afterWarmUp.hwmKb, 4 * 1024) << "peak memory grew with the number of series";
    EXPECT_LT(atEnd.rssKb - afterWarmUp.rssKb, 4 * 1024) << "memory in use grew with the number of series";
#endif
}

} // namespace
