// The exercise window for a child who uses a screen reader or no mouse: every control it shows has a
// German name, the drawing area says what it shows, the score bar says the counts, feedback words are
// announced, and whole series can be played from the keyboard alone.
#include "SeriesFixture.h"

#include "app/Main.h"
#include "base/Canvas.h"
#include "log/Logbuch.h"
#include "teacher/Verlauf.h"

#include <QAccessible>
#include <QChartView>
#include <QApplication>
#include <QKeySequence>
#include <QWindow>

namespace qd::test {
namespace {

QString Describe(QAccessibleInterface* iface)
{
    const QObject* o = iface->object();
    return (o ? o->objectName() + " (" + o->metaObject()->className() + ")" : QString("?"))
        + " role " + QString::number(iface->role());
}

// Every visible node below `root` that is not a bare container must have a name. The toolkit's
// scroll bars are told by their role and orientation.
void ExpectNamesEverywhere(QAccessibleInterface* root, int* named)
{
    ASSERT_NE(root, nullptr);
    if (root->state().invisible || root->role() == QAccessible::ScrollBar)
        return;
    if (root->role() != QAccessible::Client) {
        EXPECT_FALSE(root->text(QAccessible::Name).trimmed().isEmpty()) << "no name: " << Describe(root).toStdString();
        ++*named;
    }
    for (int i = 0; i < root->childCount(); ++i)
        ExpectNamesEverywhere(root->child(i), named);
}

QAccessibleInterface* Of(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

class Accessibility : public SeriesFixture {
protected:
    QStringList announced;   // what the feedback label announced

    void SetUp() override
    {
        SeriesFixture::SetUp();
        QObject::connect(form->ActionLabel, &TLabel::announced, [this](const QString& t) { announced << t; });
    }

    QString DrawingDescription() { return Of(form->PaintBox1)->text(QAccessible::Description); }
    QString ScoreDescription() { return Of(form->Image1)->text(QAccessible::Description); }
};

// What a screen reader is told to speak, note by note, in a window that is active as on a desktop.
class Speech : public SeriesFixture {
protected:
    QStringList notes;

    void SetUp() override
    {
        SeriesFixture::SetUp();
        QObject::connect(form->Ansage, &SpokenNote::spoken, [this](const QString& t) { notes << t; });
    }

    void OpenActive(int mode)
    {
        Aufgabe.Mode = mode;
        form->WindowInit();
        form->SetCaption(ModeTitle(mode));
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !notes.isEmpty(); }, 2000)) << "the first task";
    }

    // The task as the child sees it, from what the exercise drew (letter, degrees).
    QString ExpectedTask() const
    {
        const QString letter = SymbolText(FromAnsi(form->Label1->Caption()));
        switch (Aufgabe.Mode) {
        case ModeGreek:
            return QString::fromUtf8("Wie heißt dieser Buchstabe? ") + letter;
        case ModeSetSquare:
            return QString::fromUtf8("Wie viele Grad misst der rote Winkel? °");
        case ModeFalseKinds:
            return "Eine der Winkelarten gibt es nicht. Klicke auf die falsche Winkelart!";
        case ModeEstimate:
            return QString::fromUtf8("Wie groß schätzt du diesen Winkel? Du hast vier Versuche!");
        default:   // the kinds of angle: drawn, or given in degrees
            return form->S.AngleDrawn ? letter + " ist ein ... Winkel."
                                      : letter + QString::fromUtf8(" = %1° ist ein ... Winkel.").arg(form->S.Angle);
        }
    }
    QString Score() const { return ScoreText(form->S.RightCount, form->S.WrongCount); }
    QString Feedback() const { return form->ActionLabel->text(); }
};

TEST_F(Accessibility, EveryModeNamesEveryControlAndDescribesTheDrawing)
{
    for (int mode : {ModeGreek, ModeKindsDrawn, ModeKindsNumeric, ModeKindsMixed, ModeSetSquare, ModeFalseKinds,
                     ModeEstimate}) {
        SCOPED_TRACE(mode);
        form = std::make_unique<TForm2>(&title);
        Open(mode);
        int named = 0;
        ExpectNamesEverywhere(Of(form.get()), &named);
        EXPECT_GE(named, 10) << "window, three groups, labels, buttons, pictures";

        QAccessibleInterface* drawing = Of(form->PaintBox1);
        EXPECT_EQ(drawing->role(), QAccessible::Graphic);
        EXPECT_EQ(drawing->text(QAccessible::Name), "Zeichnung");
        // What is drawn: an angle with its Greek letter, the set square, or nothing at all.
        const QString letter = form->Label1->text();
        QString expected = "Keine Zeichnung";
        if (mode == ModeSetSquare)
            expected = "Geodreieck mit rotem Winkel";
        else if (form->S.AngleDrawn)
            expected = "Winkel " + letter;
        EXPECT_EQ(DrawingDescription(), expected);
        if (expected.startsWith("Winkel"))
            EXPECT_TRUE(QString::fromUtf8("αβγδε").contains(letter) && letter.size() == 1) << letter.toStdString();
        EXPECT_EQ(Of(form->Image1)->role(), QAccessible::Graphic);
        EXPECT_EQ(ScoreDescription(), QString::fromUtf8("Richtige Lösungen: 0, Falsche Lösungen: 0"));

        // The summary shows other controls; they are named too.
        AnswerRight();
        form->BEndeClick();
        ASSERT_TRUE(SummaryShown());
        named = 0;
        ExpectNamesEverywhere(Of(form.get()), &named);
        EXPECT_FALSE(Of(form->BilanzText)->text(QAccessible::Name).isEmpty());
        form->close();
    }
}

TEST_F(Accessibility, ScoreBarSaysTheCountsAndFeedbackIsAnnounced)
{
    Open(ModeKindsDrawn);
    AnswerRight();
    EXPECT_EQ(ScoreDescription(), QString::fromUtf8("Richtige Lösungen: 1, Falsche Lösungen: 0"));
    const QString praise = Of(form->ActionLabel)->text(QAccessible::Name);
    EXPECT_FALSE(praise.isEmpty());
    EXPECT_EQ(announced, QStringList{praise});

    AnswerWrong();
    AnswerWrong();   // the same exercise: counted wrong once, but the child hears each failure word
    EXPECT_EQ(ScoreDescription(), QString::fromUtf8("Richtige Lösungen: 1, Falsche Lösungen: 1"));
    ASSERT_EQ(announced.size(), 3) << "also a failure word that repeats the one before";
    EXPECT_EQ(announced.last(), Of(form->ActionLabel)->text(QAccessible::Name));
    EXPECT_TRUE(std::find(FailureWords.begin(), FailureWords.end(), ToAnsi(announced.last())) != FailureWords.end());
}

TEST_F(Speech, EveryModeSpeaksItsTaskOnOpeningAndThePraiseScoreAndNextTaskAfterARightAnswer)
{
    for (int mode : {ModeGreek, ModeKindsDrawn, ModeKindsNumeric, ModeKindsMixed, ModeSetSquare, ModeFalseKinds,
                     ModeEstimate}) {
        SCOPED_TRACE(mode);
        notes.clear();
        OpenActive(mode);
        EXPECT_EQ(notes, QStringList{ExpectedTask()}) << "the task, once, as the window opens";
        for (int round = 0; round < 3; ++round) {
            AnswerRight();
            ASSERT_EQ(notes.size(), 2 + round) << "one note per answer";
            const QString praise = Feedback();
            EXPECT_TRUE(std::find(PraiseWords.begin(), PraiseWords.end(), ToAnsi(praise)) != PraiseWords.end())
                << praise.toStdString();
            EXPECT_EQ(notes.last(), praise + " " + Score() + " " + ExpectedTask());
        }
        form->close();
    }
}

TEST_F(Speech, AWrongAnswerIsHeardBeforeItsBoxAndTheBoxIsReadWithoutAccessKeys)
{
    // In "falsche Winkelarten" the message names the invented kind with its access-key mark.
    QStringList heardWhenTheBoxCame;
    SetMessageHandler([&](const MessageBoxRequest& r) {
        boxes.push_back(r);
        heardWhenTheBoxCame = notes;
    });
    OpenActive(ModeFalseKinds);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        AnswerWrong();
        ASSERT_EQ(boxes.size(), size_t(attempt));
        ASSERT_EQ(heardWhenTheBoxCame.size(), 2 * attempt) << "the failure word before the box";
        EXPECT_EQ(heardWhenTheBoxCame.last(), Feedback() + " " + Score());
        EXPECT_TRUE(std::find(FailureWords.begin(), FailureWords.end(), ToAnsi(Feedback())) != FailureWords.end());
        ASSERT_EQ(notes.size(), heardWhenTheBoxCame.size() + 1) << "the task again after the box";
        EXPECT_EQ(notes.last(), ExpectedTask()) << "the exercise stays";
    }
    EXPECT_EQ(Score(), QString::fromUtf8("Richtige Lösungen: 0, Falsche Lösungen: 1"));

    const MessageBoxRequest& box = boxes.back();
    const QString plural = FromAnsi(PluralForm(Aufgabe.Answer));
    ASSERT_TRUE(plural.contains('&'));
    EXPECT_TRUE(box.text.startsWith("\"" + plural + "\"  Winkel gibt es nicht!")) << "shown as designed";
    QString unmarked = plural;
    unmarked.remove('&');
    EXPECT_EQ(box.spoken, "\"" + unmarked + "\" Winkel gibt es nicht! \"falsche Winkelarten\"");
}

// The box takes the window's activation, and with it the screen reader; when the window is active
// again the child hears the task on screen, as after a right answer: the same exercise after a wrong
// answer, the next one after the last wrong estimate.
TEST_F(Speech, AfterTheWrongAnswerBoxTheTaskIsHeardWhenTheWindowIsActiveAgain)
{
    for (int mode : {ModeFalseKinds, ModeKindsDrawn, ModeEstimate}) {
        SCOPED_TRACE(mode);
        SetMessageHandler([this](const MessageBoxRequest&) {});
        OpenActive(mode);
        if (mode == ModeEstimate)
            for (int i = 0; i < 3; ++i)
                AnswerWrong();
        QWidget box;   // stands for the message box
        SetMessageHandler([&](const MessageBoxRequest& r) {
            boxes.push_back(r);
            box.show();
            box.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
            box.hide();
        });
        notes.clear();
        boxes.clear();
        AnswerWrong();
        ASSERT_EQ(boxes.size(), 1u);
        ASSERT_GE(notes.size(), 1);
        EXPECT_EQ(notes.first(), Feedback() + " " + Score()) << "the failure word and the score before the box";
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return notes.size() == 2; }, 2000)) << "the task after the box";
        EXPECT_EQ(notes.last(), ExpectedTask());
        QTest::qWait(20);
        EXPECT_EQ(notes.size(), 2) << "once";
        form->close();
    }
}

TEST_F(Speech, TheSummaryIsSpokenAsItAppears)
{
    OpenActive(ModeKindsNumeric);
    AnswerRight();
    AnswerWrong();
    AnswerRight();
    notes.clear();
    QTest::keyClick(form->BEnde, Qt::Key_Space);
    ASSERT_TRUE(SummaryShown());
    ASSERT_EQ(notes.size(), 1);
    const QString summary = notes.last();
    EXPECT_TRUE(summary.startsWith("\"Winkelarten (numerisch)\" So hast du am ")) << summary.toStdString();
    for (const char* line : {" 1 richtig gelöste Aufgaben 1 falsch gelöste Aufgaben ", " sec durchschnittliche Bedenkzeit"})
        EXPECT_TRUE(summary.contains(QString::fromUtf8(line))) << summary.toStdString();
    EXPECT_EQ(summary, SpeakableText(form->BilanzTitel->text() + " " + form->BilanzText->text()));
}

TEST_F(Speech, WhatComesWhileTheWindowIsNotActiveFollowsItsActivation)
{
    OpenActive(ModeKindsDrawn);
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    AnswerRight();
    QTest::qWait(20);
    EXPECT_EQ(notes.size(), 1) << "nothing said to a window the screen reader is not in";
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notes.size() == 2; }, 2000));
    EXPECT_EQ(notes.last(), Feedback() + " " + Score() + " " + ExpectedTask());

    // Answers given while the window stays inactive (a test or a script drives it) do not pile up:
    // on activation only the last answer's speech comes.
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    for (int i = 0; i < 5; ++i)
        AnswerRight();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return notes.size() == 3; }, 2000));
    QTest::qWait(20);
    EXPECT_EQ(notes.size(), 3);
    EXPECT_EQ(notes.last(), Feedback() + " " + Score() + " " + ExpectedTask());
}

TEST(SpokenText, AccessKeyMarksAndLineBreaksAreNotSpoken)
{
    const struct { const char* shown; const char* heard; } cases[] = {
        {"Schie&fe  Winkel gibt es nicht!", "Schiefe Winkel gibt es nicht!"},
        {"über&spitzer", "überspitzer"},
        {"&Ende", "Ende"},
        {"Salz && Pfeffer", "Salz & Pfeffer"},
        {"am Ende&", "am Ende"},
        {"Wie heißt dieser\nBuchstabe?", "Wie heißt dieser Buchstabe?"},
        {"\nDas war leider falsch!\n\nVersuche", "Das war leider falsch! Versuche"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpeakableText(QString::fromUtf8(c.shown)), QString::fromUtf8(c.heard)) << c.shown;
}

TEST_F(Speech, HiddenControlsSendNothingAScreenReaderReads)
{
    // In the button modes the hidden answer field carries the clicked caption, "&rechter" and the like.
    OpenActive(ModeFalseKinds);
    ASSERT_FALSE(form->Edit1->isVisible());
    const struct { QAccessible::Event type; bool heardWhenHidden; } cases[] = {
        {QAccessible::NameChanged, false},   {QAccessible::TextUpdated, false},
        {QAccessible::TextInserted, false},  {QAccessible::TextSelectionChanged, false},
        {QAccessible::TextCaretMoved, false}, {QAccessible::ValueChanged, false},
        {QAccessible::ObjectHide, true},     {QAccessible::ObjectDestroyed, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(PassedToScreenReader(QAccessibleEvent(form->Edit1, c.type)), c.heardWhenHidden);
        EXPECT_TRUE(PassedToScreenReader(QAccessibleEvent(form->BEnde, c.type))) << "a shown control";
    }
    // The spoken note is never on screen, yet it is what speaks.
    ASSERT_FALSE(form->Ansage->isVisible());
    EXPECT_TRUE(PassedToScreenReader(QAccessibleEvent(form->Ansage, QAccessible::NameChanged)));
    EXPECT_TRUE(PassedToScreenReader(QAccessibleEvent(form->Ansage, QAccessible::ObjectShow)));
    QAccessibleInterface* note = Of(form->Ansage);
    EXPECT_EQ(note->role(), QAccessible::Notification);
    EXPECT_EQ(note->text(QAccessible::Name), notes.last());
    EXPECT_EQ(form->Ansage->focusPolicy(), Qt::NoFocus) << "the tab order stays as it is";
}

TEST_F(Accessibility, EstimateOverlayIsDescribed)
{
    Open(ModeEstimate);
    const QString letter = SymbolText(FromAnsi(form->Label1->Caption()));
    EXPECT_EQ(DrawingDescription(), "Winkel " + letter);
    Type(Aufgabe.Answer == "40" ? "41" : "40");   // a wrong estimate costs an attempt and is drawn
    EXPECT_EQ(DrawingDescription(), QString::fromUtf8("Winkel %1 mit deiner Schätzung %2°")
                                        .arg(letter, Aufgabe.Answer == "40" ? "41" : "40"));
}

TEST_F(Accessibility, MixedModeDescriptionFollowsTheClearedDrawing)
{
    Open(ModeKindsMixed);
    // Until both kinds of exercise have come up, answer on; each one must describe its own drawing.
    bool sawDrawn = false, sawNumeric = false;
    for (int i = 0; i < 40 && !(sawDrawn && sawNumeric); ++i) {
        if (form->S.AngleDrawn) {
            sawDrawn = true;
            EXPECT_EQ(DrawingDescription(), "Winkel " + form->Label1->text());
        } else {
            sawNumeric = true;
            EXPECT_EQ(DrawingDescription(), "Keine Zeichnung");
        }
        AnswerRight();
    }
    EXPECT_TRUE(sawDrawn && sawNumeric);
}

TEST(AccessibilityOtherWindows, TitleLogAndProgressWindowsAreNamedAndHaveTheProgramIcon)
{
    TTitelBild t(true);
    t.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t));
    int named = 0;
    ExpectNamesEverywhere(Of(&t), &named);
    EXPECT_EQ(Of(t.Image1)->text(QAccessible::Name), "Titelbild");
    EXPECT_GE(named, 5) << "window, picture and the menu bar's items";
    EXPECT_FALSE(t.windowIcon().isNull());
    EXPECT_EQ(t.windowIcon().availableSizes().size(), 7);
    EXPECT_EQ(t.windowIcon().pixmap(128).size(), QSize(128, 128));

    TLogbuch log;
    log.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    named = 0;
    ExpectNamesEverywhere(Of(&log), &named);
    EXPECT_GE(named, 3) << "window, text area, button";
    EXPECT_EQ(log.windowIcon().cacheKey(), t.windowIcon().cacheKey()) << "the same picture";

    // The progress window, with two modes and a damaged line, and empty: its two charts are charts
    // for a screen reader, the upper one with the text of what it shows.
    for (bool empty : {false, true}) {
        TVerlauf progress;
        if (!empty)
            progress.ShowLines({"01.12.26 17:05:41 12 ok   3 falsch   80%  4,57 sec  Griechische Buchstaben",
                                "02.12.26 17:05:41  5 ok   0 falsch  100%  3,00 sec  Winkel sch\xE4tzen", "torn"});
        progress.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
        named = 0;
        ExpectNamesEverywhere(Of(&progress), &named);
        EXPECT_GE(named, 11) << "window, two choices with their labels, the note, two charts, three buttons";
        for (QChartView* chart : {progress.PercentView, progress.TimeView})
            EXPECT_EQ(Of(chart)->role(), QAccessible::Chart);
        EXPECT_EQ(Of(progress.PercentView)->text(QAccessible::Description),
                  empty ? QString::fromUtf8("Noch keine Übungsreihen im Protokoll.")
                        : QString::fromUtf8("Griechische Buchstaben: 1 Übungsreihe, zuerst 80 %, zuletzt 80 %, im "
                                            "Mittel 80 % richtig. Winkel schätzen: 1 Übungsreihe, zuerst 100 %, "
                                            "zuletzt 100 %, im Mittel 100 % richtig."));
        EXPECT_EQ(Of(progress.TimeView)->text(QAccessible::Description),
                  empty ? QString::fromUtf8("Noch keine Übungsreihen im Protokoll.")
                        : QString::fromUtf8("Griechische Buchstaben: Bedenkzeit zuerst 4,57 s, zuletzt 4,57 s, im "
                                            "Mittel 4,57 s. Winkel schätzen: Bedenkzeit zuerst 3,00 s, zuletzt "
                                            "3,00 s, im Mittel 3,00 s."));
        EXPECT_EQ(progress.windowIcon().cacheKey(), t.windowIcon().cacheKey());
    }
}

// --- keyboard only -------------------------------------------------------------------------------

class Keyboard : public SeriesFixture {
protected:
    QWindow* window = nullptr;

    void OpenActive(int mode)
    {
        Open(mode);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        window = form->windowHandle();
    }
    QWidget* Focus() const { return QApplication::focusWidget(); }

    // An access key, as the child presses it; the button answers a moment later.
    void Press(const QKeySequence& key) { QTest::keySequence(window, key); }
    bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 3000); }

    void TypeDigits(const std::string& text)
    {
        for (char c : text)
            QTest::keyClick(window, c);
    }
};

TEST_F(Keyboard, ButtonModeSeriesWithAccessKeysOnly)
{
    OpenActive(ModeKindsDrawn);
    for (int round = 0; round < 3; ++round) {
        const int before = form->S.RightCount;
        Press(QKeySequence::mnemonic(form->AnswerButton(RightButton())->text()));
        ASSERT_TRUE(WaitFor([&] { return form->S.RightCount == before + 1; })) << "round " << round;
        ASSERT_FALSE(form->S.NextPending);
    }
    Press(QKeySequence::mnemonic(form->AnswerButton(WrongButton())->text()));
    ASSERT_TRUE(WaitFor([&] { return form->S.WrongCount == 1; }));
    EXPECT_EQ(boxes.size(), 1u) << "the wrong answer's message";

    Press(QKeySequence::mnemonic(form->BEnde->text()));   // Alt+E ends the series
    ASSERT_TRUE(WaitFor([&] { return SummaryShown(); }));
    EXPECT_EQ(summaries, 1);
    EXPECT_EQ(Focus(), form->BilanzOk);
    Press(QKeySequence::mnemonic(form->BilanzOk->text()));
    EXPECT_TRUE(WaitFor([&] { return !form->isVisible(); }));
}

TEST_F(Keyboard, SharedAccessKeyMovesTheFocusAndSpaceAnswers)
{
    // In mode 101 "&epsilon" and "&Ende" share Alt+E: each press moves the focus between them.
    OpenActive(ModeGreek);
    QPushButton* epsilon = form->AnswerButton(5);
    for (int i = 0; i < 2 && Focus() != epsilon; ++i)
        Press(QKeySequence(Qt::AltModifier | Qt::Key_E));
    ASSERT_EQ(Focus(), epsilon);
    EXPECT_FALSE(SummaryShown());
    const bool epsilonIsRight = Aufgabe.Answer == "e";
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(WaitFor([&] { return form->S.RightCount + form->S.WrongCount == 1; }));
    EXPECT_EQ(form->S.RightCount, epsilonIsRight ? 1 : 0) << "the answer was epsilon";
}

TEST_F(Keyboard, TypedModesSeriesWithDigitsEnterAndEscape)
{
    // First a series in a button mode, whose answer buttons take the focus (and with it the
    // role of the default button) and are deleted when the window closes: Enter must still
    // confirm the typed answers of the next series in the same window.
    OpenActive(ModeKindsDrawn);
    Press(QKeySequence::mnemonic(form->AnswerButton(RightButton())->text()));
    ASSERT_TRUE(WaitFor([&] { return form->S.RightCount == 1; }));
    form->AnswerButton(RightButton())->setFocus(Qt::TabFocusReason);
    form->close();
    for (int mode : {ModeSetSquare, ModeEstimate}) {
        SCOPED_TRACE(mode);
        OpenActive(mode);
        ASSERT_EQ(Focus(), form->Edit1) << "the answer field waits for the digits";
        for (int round = 0; round < 2; ++round) {
            const int before = form->S.RightCount;
            TypeDigits(Aufgabe.Answer);
            QTest::keyClick(window, Qt::Key_Return);
            ASSERT_EQ(form->S.RightCount, before + 1) << "round " << round;
            ASSERT_EQ(Focus(), form->Edit1);
        }
        TypeDigits(Aufgabe.Answer == "7" ? "8" : "7");
        QTest::keyClick(window, Qt::Key_Return);
        EXPECT_EQ(form->S.RightCount, 2);
        if (mode == ModeSetSquare)
            EXPECT_EQ(form->S.WrongCount, 1);
        else
            EXPECT_EQ(form->S.TriesLeft, 2) << "a wrong estimate costs an attempt";

        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(SummaryShown());
        ASSERT_EQ(Focus(), form->BilanzOk);
        QTest::keyClick(window, Qt::Key_Space);
        EXPECT_TRUE(WaitFor([&] { return !form->isVisible(); }));
    }
}

TEST_F(Keyboard, TabOrderFollowsTheLayout)
{
    struct Case { int mode; std::vector<std::string> order; };
    const Case cases[] = {
        {ModeGreek, {"But1", "But2", "But3", "But4", "But5", "BEnde"}},
        {ModeKindsNumeric, {"But1", "But2", "But3", "But4", "But5", "But6", "BEnde"}},
        {ModeFalseKinds, {"But1", "But2", "But3", "But4", "But5", "But6", "BEnde"}},   // left column first
        {ModeSetSquare, {"Edit1", "BOk", "BEnde"}},
        {ModeEstimate, {"Edit1", "BOk", "BEnde"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        form = std::make_unique<TForm2>(&title);
        OpenActive(c.mode);
        form->findChild<QWidget*>(QString::fromStdString(c.order[0]))->setFocus(Qt::TabFocusReason);
        std::vector<std::string> seen;
        for (size_t i = 0; i <= c.order.size(); ++i) {
            seen.push_back(Focus() ? Focus()->objectName().toStdString() : "(none)");
            QTest::keyClick(window, Qt::Key_Tab);
        }
        std::vector<std::string> want = c.order;
        want.push_back(c.order[0]);   // and round again
        EXPECT_EQ(seen, want);
        form->close();
    }
}

} // namespace
} // namespace qd::test
