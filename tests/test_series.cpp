// Whole series played through the real exercise window: exercises, judging, counting, feedback,
// the end of a series and its summary.
#include "SeriesFixture.h"

#include "exercise/SeriesRecord.h"
#include "log/LogFile.h"
#include "log/PracticeLog.h"
#include "rewards/TTimer.h"

#include <QTemporaryDir>

#include <QApplication>
#include <QClipboard>
#include <QExposeEvent>
#include <QLocale>
#include <set>

using namespace qd;
using qd::test::SeriesFixture;

namespace {
const std::vector<int> kAllModes = {101, 102, 103, 104, 105, 106, 109};

bool IsOneOf(const std::string& word, const auto& list)
{
    for (const char* w : list)
        if (word == w)
            return true;
    return false;
}

QString Decimal(const char* text)
{
    return QString(text).replace('.', QLocale::system().decimalPoint());
}

// The practice log on, in a folder of its own, for as long as it lives; the configuration is put
// back afterwards, also when a test stops early.
class LogInOwnFolder {
public:
    explicit LogInOwnFolder(int32_t minimumLog)
    {
        LogFolder = folder.path().toStdString() + "/";
        LogEnabled = true;
        MinimumLog = minimumLog;
    }
    ~LogInOwnFolder()
    {
        LogFolder = savedFolder;
        LogEnabled = savedEnabled;
        MinimumLog = savedMinimum;
    }
    QTemporaryDir folder;

private:
    const std::string savedFolder = LogFolder;
    const bool savedEnabled = LogEnabled;
    const int32_t savedMinimum = MinimumLog;
};
} // namespace

TEST_F(SeriesFixture, FirstExerciseComesWithTheFirstPaintAndRepaintsKeepIt)
{
    for (int mode : kAllModes) {
        SCOPED_TRACE(mode);
        Aufgabe.Mode = mode;
        form->WindowInit();
        Aufgabe.Key = "unchanged";
        EXPECT_TRUE(form->S.NextPending);
        QTest::qWait(5);
        EXPECT_EQ(Aufgabe.Key, "unchanged") << "no exercise before the window is painted";
        Open(mode);
        const std::string key = Aufgabe.Key;
        const int32_t startTick = form->S.StartTick;
        form->hide();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QTest::qWait(10);
        EXPECT_EQ(Aufgabe.Key, key);
        EXPECT_EQ(form->S.StartTick, startTick);
        EXPECT_TRUE(boxes.empty());
        form->close();
    }
}

TEST_F(SeriesFixture, NoExerciseKeyComesTwiceInARow)
{
    for (int mode : kAllModes) {
        SCOPED_TRACE(mode);
        Open(mode);
        std::set<std::string> seen;
        for (int i = 0; i < 300; ++i) {
            const std::string before = Aufgabe.Key;
            form->NeueAufgabe();
            ASSERT_NE(Aufgabe.Key, before) << "exercise " << i;
            seen.insert(Aufgabe.Key);
        }
        EXPECT_GE(seen.size(), mode == 101 ? 5u : 6u) << "keys vary";
        form->close();
    }
}

TEST(ChooseAngle, KindsComeWithTheirChancesAndSizesStayInRange)
{
    RandSeed(12345);
    SeriesState s;
    std::map<std::string, int> counts;
    std::set<int> turns;
    const int n = 60000;
    for (int i = 0; i < n; ++i) {
        std::string answer;
        ChooseAngle(s, answer);
        ++counts[answer];
        turns.insert(s.AngleTurn);
        const int a = s.Angle;
        if (answer == "1") EXPECT_TRUE(a >= 5 && a <= 89) << a;
        if (answer == "2") EXPECT_EQ(a, 90);
        if (answer == "3") EXPECT_TRUE(a >= 95 && a <= 179) << a;
        if (answer == "4") EXPECT_EQ(a, 180);
        if (answer == "5") EXPECT_TRUE(a >= 190 && a <= 358 && a % 2 == 0) << a;
        if (answer == "6") EXPECT_EQ(a, 360);
        EXPECT_EQ(s.AngleReal, a);
    }
    const std::pair<const char*, int> twelfths[] = {{"1", 4}, {"2", 2}, {"3", 3}, {"4", 1}, {"5", 1}, {"6", 1}};
    for (auto [kind, share] : twelfths)
        EXPECT_NEAR(counts[kind], n * share / 12.0, n * 0.01) << "kind " << kind;
    EXPECT_EQ(turns.size(), 8u);
}

TEST(ChooseSetSquare, AdaptsToTheScore)
{
    const struct { int right, wrong; bool allVariants, anyDegree; } cases[] = {
        {4, 0, false, false}, {9, 4, true, false}, {9, 0, true, false}, {10, 0, true, true}, {30, 20, true, true}};
    RandSeed(7);
    for (const auto& k : cases) {
        SeriesState s;
        s.RightCount = k.right;
        s.WrongCount = k.wrong;
        std::set<int> variants;
        bool offFive = false;
        for (int i = 0; i < 4000; ++i) {
            ChooseSetSquare(s);
            variants.insert(s.SetSquareVariant);
            ASSERT_TRUE(s.Angle >= 1 && s.Angle <= 180);
            offFive |= s.Angle % 5 != 0;
            if (!k.anyDegree)
                ASSERT_TRUE(s.Angle >= 5 && s.Angle % 5 == 0) << s.Angle;
        }
        EXPECT_EQ(variants.size(), k.allVariants ? 8u : 2u) << "d = " << k.right - k.wrong;
        EXPECT_EQ(offFive, k.anyDegree) << "d = " << k.right - k.wrong;
    }
}

TEST(SeriesTexts, GroupDigitsAndPluralForms)
{
    EXPECT_EQ(GroupDigits(35), "35");
    EXPECT_EQ(GroupDigits(180), "180");
    EXPECT_EQ(GroupDigits(1234), "1 234");
    EXPECT_EQ(GroupDigits(1234567), "1 234 567");
    EXPECT_EQ(PluralForm("ge&bogener"), "Ge&bogene");
    EXPECT_EQ(PluralForm("&linker"), "&linke");
    EXPECT_EQ(PluralForm("\xFC" "ber&spitzer"), "\xFC" "ber&spitze");
}

TEST_F(SeriesFixture, FalseKindsShowExactlyOneInventedCaption)
{
    Open(106);
    std::set<int> placeOfInvented;
    for (int i = 0; i < 200; ++i) {
        int invented = 0;
        std::set<std::string> real;
        for (int b = 1; b <= 6; ++b) {
            const std::string caption = ToAnsi(form->AnswerButton(b)->text());
            if (IsOneOf(caption, KindCaptions))
                real.insert(caption);
            else {
                EXPECT_EQ(caption, Aufgabe.Answer);
                ++invented;
                placeOfInvented.insert(b);
            }
            const QPoint p = form->AnswerButton(b)->pos();
            EXPECT_TRUE(p.x() >= (b <= 3 ? 15 : 215) && p.x() <= (b <= 3 ? 154 : 354)) << p.x();
        }
        ASSERT_EQ(invented, 1);
        EXPECT_EQ(real.size(), 5u);
        EXPECT_EQ(form->S.WrongMessage, "\"" + Aufgabe.Key + "\"  Winkel gibt es nicht!");
        form->NeueAufgabe();
    }
    EXPECT_EQ(placeOfInvented.size(), 6u) << "the invented caption can end up on any button";
}

// Mode 106 from a known seed, replayed draw by draw in the order the exercise makes them: the
// invented kind, the button it replaces, 100 passes of swaps between neighbouring captions, then
// each button's left and top. The same seed must give the same captions, places and answer with
// every compiler, and leave the generator where the replay leaves it (no draw more or less).
namespace {
struct FalseKindsDraws {
    std::array<std::string, 6> captions;
    std::array<QPoint, 6> places;
    std::string answer;
};

FalseKindsDraws ReplayFalseKinds(uint32_t seed, const std::string& prevKey)
{
    static const int tops[3] = {100, 181, 262};
    RandSeed(seed);
    FalseKindsDraws d;
    do {
        for (int i = 0; i < 6; ++i)
            d.captions[i] = KindCaptions[i];
        d.answer = FalseKinds[RandomRange(1, 12) - 1];
        d.captions[RandomRange(1, 6) - 1] = d.answer;
        for (int pass = 0; pass < 100; ++pass)
            for (int i = 0; i < 5; ++i)
                if (RandomReal() < 0.5)
                    std::swap(d.captions[i], d.captions[i + 1]);
        for (int i = 0; i < 6; ++i) {
            const int left = (i < 3 ? 15 : 215) + RandomRange(0, 139);
            const int top = tops[i % 3] + RandomRange(0, 59);
            d.places[i] = QPoint(left, top);
        }
    } while (PluralForm(d.answer) == prevKey);
    return d;
}
} // namespace

TEST_F(SeriesFixture, FalseKindsFromOneSeedAreTheSameEverywhere)
{
    Open(106);
    // Each seed twice: after whatever came before, and after the very kind its first pass deals, so
    // that the exercise is dealt again (the whole pass anew, with further draws).
    for (int minute : {0, 7, 31, 59})
        for (bool dealtAgain : {false, true}) {
            const QDateTime at(QDate(2026, 12, 7), QTime(9, minute, 13, 250 + minute));
            SetNowSource([at] { return at; });
            const uint32_t seed = at.time().msecsSinceStartOfDay();
            if (dealtAgain)
                form->S.PrevKey = PluralForm(ReplayFalseKinds(seed, "").answer);
            SCOPED_TRACE(at.toString(Qt::ISODateWithMs).toStdString() + (dealtAgain ? ", dealt again" : ""));
            const std::string prevKey = form->S.PrevKey;
            form->NeueAufgabe();
            const int nextDraw = Random(1 << 30);

            const FalseKindsDraws want = ReplayFalseKinds(seed, prevKey);
            for (int b = 1; b <= 6; ++b) {
                EXPECT_EQ(ToAnsi(form->AnswerButton(b)->text()), want.captions[b - 1]) << "But" << b;
                EXPECT_EQ(form->AnswerButton(b)->x(), want.places[b - 1].x()) << "But" << b << ": left drawn first";
                EXPECT_EQ(form->AnswerButton(b)->y(), want.places[b - 1].y()) << "But" << b << ": then the top";
            }
            EXPECT_EQ(Aufgabe.Answer, want.answer);
            if (dealtAgain)
                EXPECT_NE(Aufgabe.Key, prevKey);
            EXPECT_EQ(Random(1 << 30), nextDraw) << "the exercise made as many draws as the replay";
        }
}

TEST_F(SeriesFixture, MixedModeClearsTheDrawingForNumericExercises)
{
    Open(104);
    int numeric = 0;
    for (int i = 0; i < 60 && numeric < 5; ++i) {
        form->NeueAufgabe();
        if (!form->S.AngleDrawn) {
            ++numeric;
            const QImage img = form->PaintBox1->Image();
            const QRgb silver = qRgb(192, 192, 192);
            bool allSilver = true;
            for (int y = 0; y < img.height() && allSilver; y += 3)
                for (int x = 0; x < img.width(); x += 3)
                    if (img.pixel(x, y) != silver) { allSilver = false; break; }
            EXPECT_TRUE(allSilver) << "a numeric exercise shows no angle of an earlier one";
        }
    }
    EXPECT_EQ(numeric, 5);
}

TEST_F(SeriesFixture, EmptyAnswerChangesNothing)
{
    Open(105);
    const SeriesState before = form->S;
    form->Edit1->clear();
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    EXPECT_EQ(form->S.RightCount, before.RightCount);
    EXPECT_EQ(form->S.WrongCount, before.WrongCount);
    EXPECT_EQ(form->S.TotalThinkTime, 0.0);
    EXPECT_FALSE(form->ActionLabel->isVisible());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SeriesFixture, SetSquareWrongThenRightCountsTheExerciseAsWrongOnce)
{
    Open(105);
    const std::string key = Aufgabe.Key;
    for (int attempt = 0; attempt < 3; ++attempt)
        Type("7");   // never a multiple of 5
    ASSERT_EQ(boxes.size(), 3u) << "the message after every wrong answer";
    EXPECT_EQ(boxes[0].caption, "Information");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(boxes[0].text, FromAnsi("Der genaue Wert ist " + key + "\xB0\n\n\"Winkel mit dem Geodreieck ablesen\""));
    EXPECT_EQ(form->S.WrongCount, 1);
    EXPECT_EQ(Aufgabe.Key, key) << "the exercise stays";
    EXPECT_EQ(form->Edit1->selectedText(), "7") << "the wrong answer is selected for retyping";

    Type(FromAnsi(key));
    EXPECT_EQ(form->ActionLabel->Caption(), "Jetzt stimmt es!");
    EXPECT_EQ(form->S.RightCount, 0);
    EXPECT_EQ(form->S.WrongCount, 1);
    EXPECT_NE(Aufgabe.Key, key) << "the next exercise";
    EXPECT_TRUE(form->Timer1.Enabled()) << "the reward plays";
}

TEST_F(SeriesFixture, WrongAnswerInAButtonModeShowsTheGeneralMessage)
{
    Open(102);
    Click(WrongButton());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QString::fromUtf8("\nDas war leider falsch!\n\nVersuche eine andere Lösung.\n\n"
                                               "\"Winkelarten (grafisch)\""));
    EXPECT_TRUE(IsOneOf(form->ActionLabel->Caption(), FailureWords));
    EXPECT_FALSE(form->Timer1.Enabled());
    Click(RightButton());
    EXPECT_EQ(form->S.RightCount, 0);
    EXPECT_EQ(form->S.WrongCount, 1);
}

TEST_F(SeriesFixture, RightClickInEachButtonModeCountsAndEarnsPraise)
{
    // The clicked caption travels through the answer field; a kind with a letter beyond ASCII must
    // come out as the same bytes, or every right click on it would count as wrong.
    struct Case { int mode; const char* inventedKind; };   // UTF-8; forced through the clock-seeded generator
    const Case cases[] = {{102, nullptr}, {103, nullptr}, {104, nullptr}, {106, "über&spitzer"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Open(c.mode);
        int button = RightButton();
        if (c.inventedKind) {
            const QString kind = QString::fromUtf8(c.inventedKind);
            // Each exercise reseeds the generator from the time of day: on to the time that draws the kind.
            for (int ms = 0; ms < 2000 && FromAnsi(Aufgabe.Answer) != kind; ++ms) {
                now = QDateTime(now.date(), QTime::fromMSecsSinceStartOfDay(ms)).addMSecs(-1);
                form->NeueAufgabe();
            }
            ASSERT_EQ(FromAnsi(Aufgabe.Answer), kind);
            button = 0;
            for (int i = 1; i <= 6; ++i)
                if (form->AnswerButton(i)->text() == kind)
                    button = i;
        }
        ASSERT_NE(button, 0);
        const int right = form->S.RightCount, wrong = form->S.WrongCount;
        Click(button);
        EXPECT_EQ(form->S.RightCount, right + 1);
        EXPECT_EQ(form->S.WrongCount, wrong);
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(IsOneOf(form->ActionLabel->Caption(), PraiseWords)) << form->ActionLabel->Caption();
        form->close();
    }
}

TEST_F(SeriesFixture, EstimateWrongThenRightEarnsPraise)
{
    Open(109);
    AnswerWrong();
    EXPECT_EQ(form->ActionLabel->Caption(), "1. Versuch!");
    EXPECT_EQ(form->S.TriesLeft, 2);
    EXPECT_TRUE(boxes.empty());
    AnswerRight();
    EXPECT_EQ(form->S.RightCount, 1);
    EXPECT_EQ(form->S.WrongCount, 0);
    EXPECT_TRUE(IsOneOf(form->ActionLabel->Caption(), PraiseWords)) << form->ActionLabel->Caption();
}

TEST_F(SeriesFixture, AWrongTrySentByClickingOkayLeavesTheFieldReadyForTheNext)
{
    // Clicking "Okay" takes the focus to the button; the exercise stays, and the digits the child
    // types next must replace the try in the field, as after Enter.
    for (int mode : {109, 105}) {
        SCOPED_TRACE(mode);
        Open(mode);
        const QString wrong = Aufgabe.Answer == "7" ? "8" : "7";
        form->Edit1->clear();
        QTest::keyClicks(form->Edit1, wrong);
        QTest::mouseClick(form->BOk, Qt::LeftButton);
        ASSERT_EQ(form->S.WrongCount + form->S.TriesLeft, mode == 109 ? 2 : 1) << "judged as a wrong try";
        EXPECT_EQ(form->focusWidget(), form->Edit1);
        EXPECT_EQ(form->Edit1->selectedText(), wrong);
        QTest::keyClicks(form->focusWidget(), "12");
        EXPECT_EQ(form->Edit1->text(), "12");
        form->close();
        boxes.clear();
    }
}

TEST_F(SeriesFixture, FourWrongEstimatesGiveUpTheExercise)
{
    Open(109);
    const std::string answer = Aufgabe.Answer;
    const char* attempts[] = {"1. Versuch!", "2. Versuch!", "3. Versuch!"};
    for (const char* a : attempts) {
        AnswerWrong();
        EXPECT_EQ(form->ActionLabel->Caption(), a);
    }
    const QString last = Aufgabe.Answer == "7" ? "8" : "7";
    AnswerWrong();
    EXPECT_TRUE(IsOneOf(form->ActionLabel->Caption(), FailureWords));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, FromAnsi("Das waren zuviele Versuche!\nLetzte Sch\xE4tzung : ") + last
                                 + FromAnsi("\xB0\nDer genaue Wert : " + answer + "\xB0\n\n\"Winkel sch\xE4tzen\""));
    EXPECT_EQ(form->S.WrongCount, 1);
    EXPECT_EQ(form->S.TriesLeft, 3) << "a new exercise";
    EXPECT_FALSE(form->S.NextPending);
    EXPECT_EQ(form->Edit1->text(), "") << "the new exercise starts with an empty answer field";
}

TEST_F(SeriesFixture, FiftiethRightAnswerMakesANewExerciseThenTheSummary)
{
    Open(101);
    for (int i = 0; i < 49; ++i)
        AnswerRight();
    EXPECT_FALSE(SummaryShown());
    const std::string key = Aufgabe.Key;
    AnswerRight();
    EXPECT_EQ(form->S.RightCount, 50);
    EXPECT_NE(form->S.PrevKey, key) << "the next exercise was made before the summary";
    EXPECT_TRUE(SummaryShown());
    EXPECT_EQ(summaries, 1);
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(form->AnswerButton(i)->isVisible());
}

TEST_F(SeriesFixture, TwentyFiveWrongEndTheSeriesAndTheAverageDividesByOne)
{
    Open(103);
    ticks += 4000;
    for (int i = 0; i < 25; ++i) {
        AnswerWrong();
        if (i < 24)
            AnswerRight();   // moves on without counting
    }
    EXPECT_TRUE(SummaryShown());
    EXPECT_EQ(form->S.RightCount, 0);
    EXPECT_EQ(form->S.WrongCount, 25);
    const QStringList lines = form->BilanzText->text().split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[2], QString::fromUtf8("0 richtig gelöste Aufgaben"));
    EXPECT_EQ(lines[3], QString::fromUtf8("25 falsch gelöste Aufgaben"));
    // 24 exercises ended with a right answer (not counted) after 4 s in all: their times add up
    EXPECT_EQ(lines[4], Decimal("4.00") + " sec durchschnittliche Bedenkzeit");
    EXPECT_EQ(form->BilanzTitel->Caption(), "\"Winkelarten (numerisch)\"");
}

TEST_F(SeriesFixture, OnlyWrongAnswersTakeTheOpenExercisesTime)
{
    Open(105);
    Type("7");
    ticks += 12340;
    form->BEnde->click();
    ASSERT_TRUE(SummaryShown());
    EXPECT_TRUE(form->BilanzText->text().endsWith(Decimal("12.34") + " sec durchschnittliche Bedenkzeit"));
    EXPECT_TRUE(form->BilanzText->text().startsWith(
        "So hast du am " + QLocale::system().toString(QDate(2026, 12, 7), QLocale::ShortFormat) + " gerechnet:\n\n"));
}

TEST_F(SeriesFixture, EndingAtOnceClosesWithoutSummary)
{
    title.show();
    Open(102);
    form->BEnde->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(summaries, 0);
    EXPECT_TRUE(title.isVisible());
}

TEST_F(SeriesFixture, EscapeInTheAnswerFieldEndsTheSeries)
{
    Open(109);
    AnswerRight();
    form->Edit1->setFocus();
    QTest::keyClick(form->Edit1, Qt::Key_Escape);
    EXPECT_TRUE(SummaryShown());
    EXPECT_EQ(summaries, 1);
}

TEST_F(SeriesFixture, AverageThinkingTimeAfterTheFirstRightAnswer)
{
    Open(105);
    ticks += 4570;
    AnswerRight();
    EXPECT_EQ(form->ZeitLabel->text(), "Durchschnittliche Bedenkzeit: " + Decimal("4.57") + " sec ");
    ticks += 1430;
    AnswerRight();
    EXPECT_EQ(form->ZeitLabel->text(), "Durchschnittliche Bedenkzeit: " + Decimal("3.00") + " sec ");
}

TEST_F(SeriesFixture, LongTitleShrinksToFit)
{
    Open(101);
    form->SetCaption("Griechische Buchstaben und noch viel mehr, ein sehr langer Titel einer Reihe");
    AnswerRight();
    form->Finito();
    EXPECT_LE(form->BilanzTitel->width(), form->GroupBox1->width() - 5);
    EXPECT_LT(form->BilanzTitel->FontPixels(), 24);
}

TEST_F(SeriesFixture, SecondSeriesStartsFromZero)
{
    Open(106);
    AnswerRight();
    AnswerWrong();
    form->Finito();
    form->BilanzOk->click();
    EXPECT_FALSE(form->isVisible());
    Open(106);
    EXPECT_EQ(form->S.RightCount, 0);
    EXPECT_EQ(form->S.WrongCount, 0);
    EXPECT_FALSE(SummaryShown());
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(form->AnswerButton(i)->isVisible());
}

TEST_F(SeriesFixture, AnswerFieldTakesOnlyDigitsAndCommas)
{
    Open(109);
    form->Edit1->clear();
    QTest::keyClicks(form->Edit1, "a-1 2,5x");
    EXPECT_EQ(form->Edit1->text(), "12,5");
    form->Edit1->clear();
    QApplication::clipboard()->setText("4a5\n-6,7");
    form->Edit1->paste();
    EXPECT_EQ(form->Edit1->text(), "456,7");
    form->Edit1->clear();
    form->Edit1->insert(QString::fromUtf8("٣٤")); // other digits than 0-9 do not count
    EXPECT_EQ(form->Edit1->text(), "");
}

TEST_F(SeriesFixture, TwentySeriesLeaveTheWindowAsTheyFoundIt)
{
    const auto widgets = [&] { return form->findChildren<QObject*>().size(); };
    Open(101);
    form->close();
    const qsizetype before = widgets();
    const int modes[] = {101, 102, 103, 104, 105, 106, 109};
    for (int i = 0; i < 20; ++i) {
        Open(modes[i % 7]);
        for (int k = 0; k < 4; ++k) {
            AnswerRight();
            AnswerWrong();
        }
        form->Finito();
        form->BilanzOk->click();
        ASSERT_FALSE(form->isVisible());
        EXPECT_EQ(widgets(), before) << "series " << i;
    }
    EXPECT_EQ(summaries, 20);
}

TEST_F(SeriesFixture, FinishedSeriesIsWrittenToThePracticeLog)
{
    const LogInOwnFolder log(5);
    const QTemporaryDir& folder = log.folder;
    form->SeriesEnded = WriteSeriesRecord;

    Open(101);
    for (int i = 0; i < 4; ++i) {
        ticks += 3000;
        AnswerRight();
    }
    form->Finito();   // 4 counted: shown, not logged
    EXPECT_TRUE(SummaryShown());
    ASSERT_TRUE(WaitForLog());
    EXPECT_FALSE(QFile::exists(folder.filePath("qd.log")));
    form->BilanzOk->click();

    Open(101);
    for (int i = 0; i < 5; ++i) {
        ticks += 12000;
        AnswerRight();
    }
    QTest::keyClick(form->BEnde, Qt::Key_Space);
    ASSERT_TRUE(SummaryShown());
    ASSERT_TRUE(WaitForLog());
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadLogLines(LogFolder, "qd.log", lines));
    ASSERT_EQ(lines.size(), 1u);
    const std::string expected = "  5 ok   0 falsch  100% 12" + std::string(1, SystemDecimalSeparator())
        + "00 sec  Griechische Buchstaben";
    EXPECT_EQ(lines[0].substr(0, 9), "07.12.26 ");
    EXPECT_EQ(lines[0].substr(17), expected);
}

TEST_F(SeriesFixture, RepaintDuringTheWrongAnswerBoxMakesNoExerciseBehindItAndEndsTheSeriesOnce)
{
    // The fourth wrong estimate gives the exercise up and shows the box; the window is exposed while
    // the box is open (the box moved, another window passing over).
    const LogInOwnFolder log(0);
    form->SeriesEnded = WriteSeriesRecord;

    struct Case { const char* what; int wrongBefore; bool ends; };
    const Case cases[] = {{"in the middle of a series", 3, false}, {"at the 25th wrong exercise", 24, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(log.folder.filePath("qd.log"));
        Open(109);
        form->S.WrongCount = c.wrongBefore;
        for (int i = 0; i < 3; ++i)
            AnswerWrong();
        const std::string givenUp = Aufgabe.Answer;
        int paintsDuringBox = 0;
        bool sameExerciseDuringBox = false;
        QImage drawingBeforeExpose, drawingAfterExpose;
        SetMessageHandler([&](const MessageBoxRequest& r) {
            boxes.push_back(r);
            const int before = form->PaintCount();
            drawingBeforeExpose = form->PaintBox1->Image().copy();
            QExposeEvent expose{QRegion(form->rect())};
            QCoreApplication::sendEvent(form->windowHandle(), &expose);
            paintsDuringBox = form->PaintCount() - before;
            drawingAfterExpose = form->PaintBox1->Image().copy();
            sameExerciseDuringBox = Aufgabe.Answer == givenUp && form->S.NextPending && !SummaryShown();
        });
        boxes.clear();
        AnswerWrong();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(paintsDuringBox, 1) << "the expose repaints the window";
        EXPECT_TRUE(sameExerciseDuringBox) << "the box still speaks of the exercise on screen";
        // Behind the box the angle stays, with the estimates drawn over it.
        EXPECT_EQ(drawingAfterExpose, drawingBeforeExpose) << "the drawing stays while the box is open";
        int black = 0, red = 0;
        for (int y = 0; y < drawingAfterExpose.height(); ++y)
            for (int x = 0; x < drawingAfterExpose.width(); ++x) {
                const QRgb px = drawingAfterExpose.pixel(x, y);
                black += px == qRgb(0, 0, 0);
                red += px == qRgb(255, 0, 0);
            }
        EXPECT_GT(black, 300) << "the angle's legs and arc";
        EXPECT_GT(red, 100) << "the estimate's ray and sector";
        EXPECT_EQ(form->S.WrongCount, c.wrongBefore + 1);
        EXPECT_FALSE(form->S.NextPending);
        EXPECT_EQ(form->S.TriesLeft, 3) << "after the box one new exercise, not yet tried";
        EXPECT_EQ(SummaryShown(), c.ends);
        ASSERT_TRUE(WaitForLog());
        std::vector<std::string> lines;
        if (c.ends)
            ASSERT_TRUE(ReadLogLines(LogFolder, "qd.log", lines));
        EXPECT_EQ(lines.size(), c.ends ? 1u : 0u) << "one series, one record";
        form->close();
    }
}
