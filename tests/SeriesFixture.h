#pragma once
// Plays series through the real exercise window, deterministically: a fixed screen, a clock and tick
// counter that only move when the test says so (plus one millisecond per reading, so that every
// reseeding of the random generator differs), and message boxes that are recorded and answered.

#include "base/Platform.h"
#include "exercise/Aufgabe.h"
#include "exercise/Serie.h"
#include "exercise/aufgaben.h"
#include "exercise/SeriesRecord.h"
#include "log/Ansi.h"
#include "log/LogFile.h"
#include "log/LogFileSteps.h"
#include "log/LogWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace qd::test {

class SeriesFixture : public ::testing::Test {
protected:
    QWidget title;
    std::unique_ptr<TForm2> form;
    std::vector<MessageBoxRequest> boxes;
    uint32_t ticks = 1000000;
    QDateTime now = QDateTime(QDate(2026, 12, 7), QTime(17, 5, 41));
    int summaries = 0;

    void SetUp() override
    {
        SetScreenSize({800, 600});
        SetTickSource([this] { return ticks; });
        SetNowSource([this] {
            now = now.addMSecs(1);
            return now;
        });
        SetMessageHandler([this](const MessageBoxRequest& r) { boxes.push_back(r); });
        form = std::make_unique<TForm2>(&title);
        form->SeriesEnded = [this](const SeriesState&, const std::string&) { ++summaries; };
    }

    void TearDown() override
    {
        form.reset();
        SetScreenSize({});
        SetTickSource({});
        SetNowSource({});
        SetMessageHandler({});
    }

    // Opens the window for a mode as the title window does and waits for its first paint.
    void Open(int mode)
    {
        Aufgabe.Mode = mode;
        form->WindowInit();
        form->SetCaption(ModeTitle(mode));
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->PaintCount() > 0; }, 2000));
        ASSERT_FALSE(form->S.NextPending) << "the first paint makes the first exercise";
    }

    // The number of the answer button that carries the right answer (button modes).
    int RightButton() const
    {
        const std::string& a = Aufgabe.Answer;
        for (int i = 1; i <= form->S.ButtonCount; ++i) {
            if (Aufgabe.Mode == ModeGreek && a == GreekKeys[i - 1])
                return i;
            if (Aufgabe.Mode == ModeFalseKinds && ToAnsi(form->AnswerButton(i)->text()) == a)
                return i;
            if (Aufgabe.Mode >= ModeKindsDrawn && Aufgabe.Mode <= ModeKindsMixed && a == std::to_string(i))
                return i;
        }
        return 0;
    }
    int WrongButton() const { return RightButton() == 1 ? 2 : 1; }

    void Click(int button) { QTest::mouseClick(form->AnswerButton(button), Qt::LeftButton); }

    // Types an answer into the answer field and presses Enter.
    void Type(const QString& text)
    {
        form->Edit1->clear();
        QTest::keyClicks(form->Edit1, text);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
    }

    void AnswerRight()
    {
        if (form->S.ButtonCount > 0)
            Click(RightButton());
        else
            Type(FromAnsi(Aufgabe.Answer));
    }
    void AnswerWrong()
    {
        if (form->S.ButtonCount > 0)
            Click(WrongButton());
        else
            Type(Aufgabe.Answer == "7" ? "8" : "7");
    }

    // Waits until every record handed to the log in the background is written and its outcome
    // reported (the tick counter does not move meanwhile, so no patience runs out).
    static bool WaitForLog()
    {
        return QTest::qWaitFor([] { return LogAppendsUnreported() == 0 && LogWritersRunning() == 0; }, 20000);
    }

    bool SummaryShown() const { return form->BilanzOk->isVisible() && form->BilanzText->isVisible(); }
};

// The same with the practice log on, in a folder of its own: every series end writes its record
// (MinimumLog 0), through the real file steps unless a test sets others.
class SeriesWithLogFixture : public SeriesFixture {
protected:
    QTemporaryDir dir;
    std::string folder, log;   // the log folder ending with "/", and the log in it
    int logged = 0;            // records handed to the log

    void SetUp() override
    {
        SeriesFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        folder = QFile::encodeName(dir.path()).toStdString() + "/";
        log = folder + "qd.log";
        form->SeriesEnded = [this](const SeriesState& s, const std::string& title) {
            ++summaries;
            WriteSeriesRecord(s, title);
            ++logged;
        };
        LogEnabled = true;
        LogFolder = folder;
        MinimumLog = 0;
    }
    void TearDown() override
    {
        LogEnabled = false;
        LogFolder.clear();
        SetLogFileSteps({});
        SeriesFixture::TearDown();
    }
};

} // namespace qd::test
