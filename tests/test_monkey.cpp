// A monkey at the exercise window: in every mode, thousands of random events from a seeded generator
// (clicks anywhere in the window or on its controls, typed and pasted text, Enter, Escape, other keys
// and access keys, reward-timer ticks, repaints, time passing), and after every single event the
// series must still make sense: counts within 50 and 25, each exercise counted at most once, only
// digits and commas in the answer field of the typed modes, and the window showing either an
// exercise or the summary (or, closed, the title window). Message boxes are answered by the handler.
// No event loop runs between the events (reward-timer ticks come from the monkey, repaints are sent
// to the window directly), so that a seed replays the very same run.
//
// The number of events per mode comes from QD_MONKEY_EVENTS (default 3000, in the sanitizer build
// 2000), the seed from QD_MONKEY_SEED (default: a fresh one per run). The seed is printed, and a
// failure names it with the event and the command that replays it; QD_MONKEY_TRACE=1 prints what
// the window shows before every input.
#include "SeriesFixture.h"

#include "rewards/TTimer.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QRegularExpression>
#include <QExposeEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <iostream>
#include <random>
#include <sstream>

using namespace qd;

namespace {

int EnvInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

bool IsTypedMode(int mode) { return mode == ModeSetSquare || mode == ModeEstimate; }

// Everything a child's fingers (or a paste) might bring: digits, commas, letters, umlauts, signs,
// blanks, line breaks, a degree sign, Arabic-Indic digits.
const QString kTypePool = QString::fromUtf8("0123456789012345,,,.-+ aZxß°äÖ\t\n٣");

class Monkey : public qd::test::SeriesFixture, public ::testing::WithParamInterface<int> {
protected:
    std::mt19937 rng;
    uint32_t seed = 0;
    int mode = 0;

    // What the invariants need from the event before.
    int32_t prevRight = 0, prevWrong = 0;
    bool prevCounted = false;
    int32_t lastStartTick = 0;
    int exercisesMade = 0;
    bool summarySeen = false;

    // Figures for the report.
    int series = 0, at50 = 0, at25 = 0, closedEmpty = 0, contextMenus = 0;
    size_t boxesBefore = 0;
    std::map<std::string, int> eventCounts;

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    bool Chance(int percent) { return Pick(100) < percent; }

    QString RandomText(int maxLength)
    {
        QString s;
        const int n = Pick(maxLength + 1);
        for (int i = 0; i < n; ++i)
            s += kTypePool.at(Pick(int(kTypePool.size())));
        return s;
    }

    // Every single input (a key, a click) is followed by the check of the invariants; the first
    // fault found is kept. The tick counter moves on before each input, so that every exercise made
    // gets a stopwatch value of its own.
    std::string failure;
    bool trace = qEnvironmentVariableIsSet("QD_MONKEY_TRACE");
    int inputs = 0;
    void Input(const std::function<void()>& act)
    {
        if (!form->isVisible())
            return;   // the series ended during this event: the rest of it goes nowhere
        ticks += 1 + uint32_t(Pick(1500));
        if (trace)
            std::cout << "    input " << ++inputs << ": " << Shown() << std::endl;
        act();
        if (failure.empty())
            failure = Check();
        if (lateClicksIn >= 0 && lateClicksIn-- == 0)
            DeliverLateClicks();
    }

    // A button pressed by its access key goes down at once and clicks a tenth of a second later,
    // on a timer of its own. The monkey lets a few more inputs come first (fast fingers) and then
    // delivers that timer's tick itself, so the late click comes at a moment of the run, not of the
    // machine.
    int lateClicksIn = -1;
    void DeliverLateClicks()
    {
        lateClicksIn = -1;
        auto* dispatcher = QAbstractEventDispatcher::instance();
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
            for (const QAbstractEventDispatcher::TimerInfo& t : dispatcher->registeredTimers(b)) {
                if (t.interval == 100) {
                    ticks += 1 + uint32_t(Pick(1500));
                    QTimerEvent tick(t.timerId);
                    QCoreApplication::sendEvent(b, &tick);
                    if (failure.empty())
                        failure = Check();
                    break;
                }
            }
        }
    }
    void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Input([&] { QTest::keyClick(w, key, mods); });
    }

    // Typed character by character; characters without a key of their own come as text only.
    void TypeText(QWidget* w, const QString& text)
    {
        for (QChar c : text) {
            if (c == '\t')
                Key(w, Qt::Key_Tab);
            else if (c == '\n')
                Key(w, Qt::Key_Return);
            else if (c.unicode() >= 32 && c.unicode() < 127)
                Input([&] { QTest::keyClick(w, char(c.unicode())); });
            else
                Input([&] { QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier); });
        }
    }

    // Keys go where the keyboard focus is; a hidden control gets none.
    QWidget* KeyTarget()
    {
        QWidget* w = form->focusWidget();
        if (patient && w == form->BEnde)
            return form.get();
        return w && w->isVisible() ? w : form.get();
    }
    // The answer field when it can be typed into, else wherever the focus is.
    QWidget* Field() { return form->Edit1->isVisible() ? form->Edit1 : KeyTarget(); }

    // A click, a double click (press, release, double-click press, release, as the system sends
    // them) or a right click, which also asks for the control's context menu.
    void ClickAt(QWidget* w, QPoint local)
    {
        const int kind = Pick(10);
        if (kind < 7) {
            Input([&] { QTest::mouseClick(w, Qt::LeftButton, {}, local); });
        } else if (kind < 9) {
            Input([&] { QTest::mouseClick(w, Qt::LeftButton, {}, local); });
            QPointer<QWidget> still(w);
            if (still && still->isVisible())
                Input([&] {
                    QTest::mouseDClick(w, Qt::LeftButton, {}, local);
                    QTest::mouseRelease(w, Qt::LeftButton, {}, local);
                });
        } else {
            Input([&] { QTest::mouseClick(w, Qt::RightButton, {}, local); });
            if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->isVisible())
                Input([&] { ContextMenuChoice(edit); });
        }
    }

    // What the answer field's context menu offers (paste, delete, select all, undo, Unicode control
    // characters, ...): one entry chosen, as the menu would trigger it, without the menu's own event
    // loop (a real timer could then tick at any moment and the run would no longer replay exactly).
    void ContextMenuChoice(QLineEdit* edit)
    {
        std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
        QList<QAction*> usable;
        for (QAction* a : menu->actions()) {
            if (a->menu())
                for (QAction* sub : a->menu()->actions())
                    if (sub->isEnabled() && !sub->isSeparator())
                        usable << sub;
            if (a->isEnabled() && !a->isSeparator() && !a->menu())
                usable << a;
        }
        ++contextMenus;
        if (usable.isEmpty())
            return;
        if (Chance(50))
            QApplication::clipboard()->setText(RandomText(12));
        usable.at(Pick(int(usable.size())))->trigger();
    }

    // One random event, made of one or more inputs; returns its name for the report.
    std::string Event()
    {
        int roll = Pick(100);
        if (patient && Chance(10))
            roll = 50;   // the patient child also knows the answer more often
        if (roll < 28) {   // a click anywhere in the window
            QPoint p(Pick(form->width()), Pick(form->height()));
            while (patient && form->childAt(p) == form->BEnde)
                p = QPoint(Pick(form->width()), Pick(form->height()));
            QWidget* w = form->childAt(p);
            ClickAt(w ? w : form.get(), w ? w->mapFrom(form.get(), p) : p);
            return "click anywhere";
        }
        if (roll < 48) {   // a click somewhere on one of the controls
            std::vector<QWidget*> targets;
            for (QWidget* w : form->findChildren<QWidget*>())
                if (w->isVisible() && (qobject_cast<QPushButton*>(w) || w == form->Edit1 || w == form->PaintBox1
                                       || w == form->ZeichenFlaeche || w == form->Image1))
                    targets.push_back(w);
            if (targets.empty())
                return "click on control (none)";
            QWidget* w = targets[size_t(Pick(int(targets.size())))];
            while (patient && w == form->BEnde && targets.size() > 1)
                w = targets[size_t(Pick(int(targets.size())))];
            ClickAt(w, QPoint(Pick(w->width()), Pick(w->height())));
            return "click on control";
        }
        if (roll < 58) {   // the right answer, so that series also reach their end
            if (form->S.ButtonCount > 0) {
                if (const int b = RightButton(); b > 0 && form->AnswerButton(b)->isVisible())
                    Input([&] { Click(b); });
            } else if (form->Edit1->isVisible()) {
                Input([&] { form->Edit1->clear(); });
                TypeText(form->Edit1, FromAnsi(Aufgabe.Answer));
                Key(form->Edit1, Qt::Key_Return);
            }
            return "right answer";
        }
        if (roll < 68) {   // typed text
            TypeText(Chance(70) ? Field() : KeyTarget(), RandomText(6));
            return "typed text";
        }
        if (roll < 73) {   // pasted text
            QApplication::clipboard()->setText(RandomText(12));
            if (Chance(50))
                Key(Field(), Qt::Key_V, Qt::ControlModifier);
            else
                Key(Field(), Qt::Key_Insert, Qt::ShiftModifier);
            return "pasted text";
        }
        if (roll < 82) {   // Enter
            Key(Chance(60) ? Field() : KeyTarget(), Chance(80) ? Qt::Key_Return : Qt::Key_Enter);
            return "enter";
        }
        if (roll < 83 && !patient) {   // Escape
            Key(Chance(50) ? Field() : KeyTarget(), Qt::Key_Escape);
            return "escape";
        }
        if (roll < 90) {   // other keys: moving, deleting, pressing the focused button, access keys
            static const Qt::Key keys[] = {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Space, Qt::Key_Backspace,
                                           Qt::Key_Delete, Qt::Key_Left, Qt::Key_Home, Qt::Key_End};
            static const Qt::Key letters[] = {Qt::Key_O, Qt::Key_E, Qt::Key_A, Qt::Key_B, Qt::Key_G, Qt::Key_D,
                                              Qt::Key_P, Qt::Key_R, Qt::Key_S, Qt::Key_V, Qt::Key_L, Qt::Key_K};
            if (Chance(60))
                Key(KeyTarget(), keys[Pick(8)]);
            else {
                Qt::Key letter = letters[Pick(12)];
                while (patient && letter == Qt::Key_E)   // "&Ende" (and "&epsilon")
                    letter = letters[Pick(12)];
                Key(KeyTarget(), letter, Qt::AltModifier);
                if (lateClicksIn < 0)
                    lateClicksIn = Pick(4);
            }
            return "other key";
        }
        if (roll < 95) {   // a tick of the reward timer
            Input([&] { form->Timer1.Fire(); });
            return "timer tick";
        }
        if (roll < 98) {   // the window is uncovered: the system asks it to repaint itself
            Input([&] {
                QExposeEvent expose{QRegion(form->rect())};
                QCoreApplication::sendEvent(form->windowHandle(), &expose);
                form->repaint();
            });
            return "repaint";
        }
        Input([&] { ticks += uint32_t(Pick(200000)); });   // a long pause
        return "pause";
    }

    // What the window shows, for a failure message.
    std::string Shown() const
    {
        std::ostringstream out;
        out << "visible:";
        for (QWidget* w : form->findChildren<QWidget*>())
            if (w->isVisible() && !w->objectName().isEmpty())
                out << " " << w->objectName().toStdString();
        out << "; counts " << form->S.RightCount << "/" << form->S.WrongCount << ", answer \"" << Aufgabe.Answer
            << "\", field \"" << form->Edit1->text().toStdString() << "\"";
        return out.str();
    }

    bool ExerciseShown() const
    {
        if (!form->BEnde->isVisible() || !form->PaintBox1->isVisible() || form->BilanzOk->isVisible()
            || form->BilanzText->isVisible())
            return false;
        if (IsTypedMode(mode))
            return form->Edit1->isVisible() && form->BOk->isVisible();
        for (int i = 1; i <= form->S.ButtonCount; ++i)
            if (!form->AnswerButton(i) || !form->AnswerButton(i)->isVisible())
                return false;
        return form->S.ButtonCount == (mode == ModeGreek ? 5 : 6);
    }

    bool SummaryOnly() const
    {
        if (!SummaryShown() || !form->BilanzTitel->isVisible())
            return false;
        for (QWidget* w : {static_cast<QWidget*>(form->Edit1), static_cast<QWidget*>(form->BOk),
                           static_cast<QWidget*>(form->BEnde), static_cast<QWidget*>(form->PaintBox1)})
            if (w->isVisible())
                return false;
        for (int i = 1; i <= form->S.ButtonCount; ++i)
            if (form->AnswerButton(i) && form->AnswerButton(i)->isVisible())
                return false;
        return true;
    }

    // Most series are played by a patient child who never ends them early (no Escape, no "&Ende"),
    // so that series also reach 50 right or 25 wrong answers; the others soon end one way or another.
    bool patient = true;

    void StartSeries()
    {
        ++series;
        patient = Chance(70);
        // Between two series there is always time: a reward animation still running finishes and
        // keys pressed late click (both given here, so that nothing comes at a moment that depends
        // on the machine's speed), and the system finishes hiding the window.
        for (int i = 0; i < 32 && form->Timer1.Fire(); ++i) {
        }
        DeliverLateClicks();
        QTest::qWait(1);
        Open(mode);
        // Where the keyboard focus starts depends on when the system activates the window: wait
        // for that, so that the run does not depend on timing.
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QCoreApplication::processEvents();
        prevRight = prevWrong = 0;
        prevCounted = false;
        lastStartTick = form->S.StartTick;
        exercisesMade = 1;
        summarySeen = false;
    }

    // The invariants after one event; empty when all hold.
    std::string Check()
    {
        const SeriesState& s = form->S;
        std::ostringstream why;
        if (!form->isVisible()) {
            if (!title.isVisible())
                return "neither the exercise window nor the title window is shown";
            if (!summarySeen && s.RightCount + s.WrongCount != 0)
                return "the window closed with counted exercises but without a summary";
            return {};
        }
        const bool newExercise = s.StartTick != lastStartTick;
        if (newExercise)
            ++exercisesMade;
        lastStartTick = s.StartTick;
        const int dRight = s.RightCount - prevRight, dWrong = s.WrongCount - prevWrong;

        if (s.RightCount < 0 || s.RightCount > 50 || s.WrongCount < 0 || s.WrongCount > 25)
            why << "counts out of range: " << s.RightCount << " right, " << s.WrongCount << " wrong";
        else if (dRight < 0 || dWrong < 0 || dRight + dWrong > 1)
            why << "one event changed the counts by " << dRight << " right and " << dWrong << " wrong";
        else if (prevCounted && dRight + dWrong != 0)
            why << "an exercise already counted was counted again";
        else if (s.RightCount + s.WrongCount > exercisesMade)
            why << s.RightCount + s.WrongCount << " exercises counted, only " << exercisesMade << " made";
        else if (dRight == 1 && !newExercise)
            why << "a right answer was counted but no new exercise came";
        else if (dWrong == 1 && !Aufgabe.Counted && !newExercise)
            why << "a wrong answer was counted but the exercise is not marked as counted";
        else if (IsTypedMode(mode) && !QRegularExpression("^[0-9,]*$").match(form->Edit1->text()).hasMatch())
            why << "the answer field holds \"" << form->Edit1->text().toStdString() << "\"";
        else if (mode == ModeEstimate && (s.TriesLeft < 0 || s.TriesLeft > 3))
            why << "TriesLeft is " << s.TriesLeft;
        else if (SummaryOnly()) {
            const std::string text = form->BilanzText->Caption();
            if (s.RightCount + s.WrongCount == 0)
                why << "a summary of a series without counted exercises";
            else if (text.find("\r\r" + std::to_string(s.RightCount) + " richtig gel\xF6ste Aufgaben\r"
                               + std::to_string(s.WrongCount) + " falsch gel\xF6ste Aufgaben\r")
                     == std::string::npos)
                why << "the summary does not show the counts: " << text;
            else if (summarySeen && (dRight || dWrong))
                why << "counts changed under the summary";
            if (!summarySeen) {
                at50 += s.RightCount == 50;
                at25 += s.WrongCount == 25;
            }
            summarySeen = true;
        } else if (ExerciseShown()) {
            if (summarySeen)
                why << "an exercise came back after the summary";
            else if (s.RightCount == 50 || s.WrongCount == 25)
                why << "the series goes on at " << s.RightCount << " right and " << s.WrongCount << " wrong";
            else if (s.NextPending || Aufgabe.Answer.empty())
                why << "no exercise is pending an answer";
        } else {
            why << "the window shows neither an exercise nor the summary";
        }
        prevRight = s.RightCount;
        prevWrong = s.WrongCount;
        prevCounted = Aufgabe.Counted;
        return why.str();
    }

    // Nothing may wait for a person: a modal window that did not come through the message seam (it
    // could only show up inside an event loop, e.g. while a series opens) is closed and is a failure.
    void WatchForBlockingWindows(QTimer& watch, std::string& stray)
    {
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [this, &stray] {
            QWidget* w = QApplication::activePopupWidget();
            if (!w)
                w = QApplication::activeModalWidget();
            if (w && w != form.get()) {
                stray = std::string("a window that waits for a person: ") + w->metaObject()->className() + " "
                    + w->windowTitle().toStdString();
                w->close();
            }
        });
        watch.start();
    }
};

TEST_P(Monkey, RandomEventsKeepTheSeriesSound)
{
    mode = GetParam();
#ifdef QD_SANITIZER_BUILD
    const int events = EnvInt("QD_MONKEY_EVENTS", 2000);
#else
    const int events = EnvInt("QD_MONKEY_EVENTS", 3000);
#endif
    seed = uint32_t(EnvInt("QD_MONKEY_SEED", int(std::random_device{}() & 0x7FFFFFFF)));
    rng.seed(seed);
    std::cout << "[ monkey   ] mode " << mode << ", seed " << seed << ", " << events << " events" << std::endl;

    // Boxes are answered by the fixture's handler; each must name the series it belongs to.
    std::string badBox;
    SetMessageHandler([this, &badBox](const MessageBoxRequest& r) {
        boxes.push_back(r);
        const QString quoted = "\"" + form->windowTitle() + "\"";
        if (!r.text.endsWith(quoted) && badBox.empty())
            badBox = "message box without the series' title: " + r.text.toStdString();
        if (!form->isVisible() && badBox.empty())
            badBox = "message box with the exercise window closed: " + r.text.toStdString();
    });
    QTimer watch;
    std::string stray;
    WatchForBlockingWindows(watch, stray);

    title.show();
    StartSeries();
    int done = 0;
    for (int i = 0; i < events; ++i, ++done) {
        if (!form->isVisible())
            StartSeries();
        if (HasFatalFailure())
            break;
        failure.clear();
        const std::string what = Event();
        ++eventCounts[what];
        std::string why = failure;
        if (why.empty() && !badBox.empty())
            why = badBox;
        if (why.empty() && !stray.empty())
            why = stray;
        if (!why.empty()) {
            ADD_FAILURE() << "mode " << mode << ", event " << i << " (" << what << "): " << why << "\n"
                          << Shown() << "\nreplay: QD_MONKEY_SEED=" << seed << " QD_MONKEY_EVENTS=" << events
                          << " qd_tests --gtest_filter=Monkey/Monkey.RandomEventsKeepTheSeriesSound/Mode" << mode;
            break;
        }
    }
    if (form->isVisible())
        form->close();

    std::ostringstream report;
    report << "[ monkey   ] mode " << mode << " (seed " << seed << "): " << done << " events, " << series << " series ("
           << at50 << " ended at 50 right, " << at25 << " at 25 wrong, the rest by the child), "
           << boxes.size() << " message boxes, " << contextMenus << " context menu choices;";
    for (const auto& [name, n] : eventCounts)
        report << " " << name << " " << n << ",";
    std::cout << report.str() << std::endl;
    EXPECT_GT(series, 1) << "the monkey should get through more than one series";
}

INSTANTIATE_TEST_SUITE_P(Monkey, Monkey, ::testing::Values(101, 102, 103, 104, 105, 106, 109),
                         [](const ::testing::TestParamInfo<int>& info) { return "Mode" + std::to_string(info.param); });

} // namespace

