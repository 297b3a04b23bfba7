// TForm2's part of a series: making each exercise, judging answers, the step after each answer and
// the summary at the end.
#include "base/Platform.h"
#include "exercise/PraiseFont.h"
#include "exercise/Serie.h"
#include "exercise/SeriesRecord.h"
#include "exercise/Spoken.h"
#include "exercise/aufgaben.h"
#include "log/Ansi.h"
#include "rewards/Lernprog.h"
#include "rewards/RewardPlayer.h"
#include "rewards/TTimer.h"

#include <QFontMetrics>
#include <QLocale>
#include <QScopedValueRollback>
#include <QValidator>
#include <algorithm>
#include <array>

namespace qd {
namespace {

const QColor kSilver(192, 192, 192);

int TextWidthIn(const QFont& font, const std::string& text)
{
    return QFontMetrics(font).horizontalAdvance(FromAnsi(text));
}

// Two decimals with the system's decimal separator, as the log record has them.
std::string SecondsText(double seconds) { return TwoDecimals(seconds, SystemDecimalSeparator()); }

} // namespace

void TForm2::NeueAufgabe()
{
    S.AngleDrawn = false;
    S.WrongMessage.clear();
    Randomize();
    Aufgabe.Key.clear();
    Aufgabe.Text4.clear();
    // A mixed series draws one of the two kinds anew each time, over an emptied drawing area.
    int m = Aufgabe.Mode;
    if (m == ModeKindsMixed) {
        m = RandomRange(ModeKindsDrawn, ModeKindsNumeric);
        Canvas c = PaintBox1->MakeCanvas();
        c.SetBrushColor(kSilver);
        c.SetBrushStyle(BrushStyle::Solid);
        c.SetPenColor(kSilver);
        c.Rectangle(0, 0, PaintBox1->width(), PaintBox1->height());
        PaintBox1->Changed();
        PaintBox1->setAccessibleDescription(NoDrawingText());
    }
    // never the same exercise twice in a row
    Aufgabe.Counted = false;
    do {
        MakeExercise(m);
    } while (Aufgabe.Key == S.PrevKey);
    S.PrevKey = Aufgabe.Key;
    if (m == ModeSetSquare)
        PlaceSetSquareExercise();
    if (m == ModeEstimate)
        PlaceEstimateButtons();
    if (m == ModeFalseKinds)
        DealFalseKinds();
    if (S.TypedAnswer) {
        Aufgabe.Answer = Aufgabe.Key;
        Edit1->clear();
        if (isVisible())
            Edit1->setFocus();
    }
    Speak(TaskText());
    // The thinking time starts when the exercise is on screen.
    S.StartTick = start();
    S.NextPending = false;
}

void TForm2::MakeExercise(int m)
{
    const QFont windowFont = font();
    switch (m) {
    case ModeGreek: {
        S.TypedAnswer = false;
        const int n = RandomRange(1, 5);
        Aufgabe.Key = Aufgabe.Answer = GreekKeys[n - 1];
        Label1->SetCaption(Aufgabe.Key);
        Label1->resize(50, Label1->height());
        Label3->SetCaption("Wie hei\xDFt dieser\rBuchstabe?");
        Label3->move(15, 35);
        break;
    }
    case ModeKindsDrawn: {
        S.TypedAnswer = false;
        Aufgabe.Key = GreekKeys[RandomRange(1, 5) - 1];
        ChooseAngle(S, Aufgabe.Answer);
        Label1->SetFontSizePoints(22);
        Label1->SetCaption(Aufgabe.Key);
        Label1->setGeometry(7, 13, 40, Label1->height());
        Aufgabe.Key = Aufgabe.Answer;
        Label3->setGeometry(35, 25, 180, Label3->height());
        Label3->SetCaption(" ist ein ... Winkel.");
        ZeichneWinkel();
        break;
    }
    case ModeKindsNumeric: {
        S.TypedAnswer = false;
        Aufgabe.Key = GreekKeys[RandomRange(1, 5) - 1];
        Label1->SetFontPoints("Symbol", 22);
        Label1->SetCaption(Aufgabe.Key);
        Label1->setGeometry(7, 15, 40, Label1->height());
        Label1->setVisible(true);
        ChooseAngle(S, Aufgabe.Answer);
        const std::string caption = "= " + std::to_string(S.Angle) + "\xB0  ist ein ... Winkel.";
        Label3->move(35, 27);
        Label3->SetCaption(caption);
        Label3->resize(TextWidthIn(windowFont, caption), Label3->height());
        Label3->AdjustSize();
        Aufgabe.Key = Aufgabe.Answer;
        break;
    }
    case ModeSetSquare: {
        ChooseSetSquare(S);
        const std::string question = "Wie viele Grad misst der rote Winkel?";
        Label3->SetCaption(question);
        Label3->setGeometry(120, 11, TextWidthIn(windowFont, question), Label3->height());
        Label3->AdjustSize();
        Label1->SetCaption("\xB0");
        Label1->setGeometry(380, 19, 20, Label1->height());
        Aufgabe.Key = GroupDigits(S.Angle);
        S.WrongMessage = "Der genaue Wert ist " + Aufgabe.Key + "\xB0";
        break;
    }
    case ModeFalseKinds: {
        S.TypedAnswer = false;
        // The captions and places are dealt here and given to the buttons once, after the last pass
        // of the repetition loop (DealFalseKinds): every caption a button takes is announced to
        // assistive technology, and passing ones would keep a screen reader busy long after the
        // exercise is on screen.
        std::copy(KindCaptions.begin(), KindCaptions.end(), dealtCaptions.begin());
        const int k = RandomRange(1, 12);
        Aufgabe.Key = Aufgabe.Answer = FalseKinds[k - 1];
        dealtCaptions[RandomRange(1, 6) - 1] = Aufgabe.Answer;
        for (int pass = 0; pass < 100; ++pass)
            for (int i = 0; i < 5; ++i)
                if (RandomReal() < 0.5)
                    std::swap(dealtCaptions[i], dealtCaptions[i + 1]);
        Label1->SetFontPixels(Label3->FontName(), Label3->FontPixels());
        const std::string one = "Eine der Winkelarten gibt es nicht.";
        Label1->SetCaption(one);
        Label1->setGeometry(25, 35, TextWidthIn(Label3->font(), one), Label1->height());
        const std::string two = "Klicke auf die falsche Winkelart!";
        Label3->SetCaption(two);
        Label3->setGeometry(25, 70, TextWidthIn(Label3->font(), two), Label3->height());
        Label3->AdjustSize();
        Aufgabe.Key = PluralForm(Aufgabe.Key);
        S.WrongMessage = "\"" + Aufgabe.Key + "\"  Winkel gibt es nicht!";
        // Each button somewhere in its own cell of two columns and three rows. The left offset is
        // drawn before the top one, as separate statements: the order of a call's arguments is the
        // compiler's choice, and a seeded series must come out the same with every compiler.
        static const int tops[3] = {100, 181, 262};
        for (int i = 0; i < 6; ++i) {
            const int left = (i < 3 ? 15 : 215) + RandomRange(0, 139);
            const int top = tops[i % 3] + RandomRange(0, 59);
            dealtPlaces[i] = QPoint(left, top);
        }
        break;
    }
    case ModeEstimate: {
        S.TriesLeft = 3;
        Aufgabe.Key = GreekKeys[RandomRange(1, 5) - 1];
        Label1->SetFontPoints("Symbol", 22);
        Label1->SetCaption(Aufgabe.Key);
        Label1->setGeometry(7, 15, 40, Label1->height());
        Label1->setVisible(false);
        Label3->SetFontSizePoints(12);
        const std::string measure = "Wie gro\xDF sch\xE4tzt du diesen Winkel?";
        Label3->setGeometry(8, 15, TextWidthIn(Label3->font(), measure), 35);
        Label3->SetCaption(measure + "\rDu hast vier Versuche!");
        Label3->setVisible(true);
        std::string answer;
        ChooseAngle(S, answer);
        Aufgabe.Key = std::to_string(S.Angle);
        ZeichneWinkel();
        const int w = TextWidthIn(Label3->font(), "999") + 20;
        Edit1->setGeometry(GroupBox1->width() - w - 10, Label3->y() + 2, w, Edit1->height());
        break;
    }
    default:
        // no other mode is ever opened; an empty key would repeat forever, so make it unique
        Aufgabe.Key = S.PrevKey + "#";
        break;
    }
}

void TForm2::PlaceSetSquareExercise()
{
    DrawGeo();
    const int w = TextWidthIn(Label3->font(), "999") + 20;
    Edit1->setGeometry(Label3->x() + Label3->width() + 20, 20, w, Edit1->height());
    Label1->move(Edit1->x() + Edit1->width() + 5, Label1->y());
    BOk->move(GroupBox1->width() - 100, GroupBox1->height() - 80);
    BEnde->move(GroupBox1->width() - 100, GroupBox1->height() - 40);
}

void TForm2::DealFalseKinds()
{
    for (int i = 1; i <= 6; ++i)
        if (QPushButton* b = AnswerButton(i)) {
            b->setText(FromAnsi(dealtCaptions[i - 1]));
            b->move(dealtPlaces[i - 1]);
        }
}

void TForm2::PlaceEstimateButtons()
{
    BOk->move(GroupBox1->width() / 2 - 20 - BOk->width(), GroupBox1->height() - 40);
    BEnde->move(GroupBox1->width() / 2 + 20, GroupBox1->height() - 40);
}

void TForm2::AfterAnswer()
{
    // A repaint of the window while the message box below is open (the box moved, another window
    // passing over) comes here again from FormPaint: the series goes on after the box, once.
    if (inAfterAnswer)
        return;
    const QScopedValueRollback<bool> running(inAfterAnswer, true);
    // The reward's drawing area is emptied after every answer.
    {
        Canvas c = ZeichenFlaeche->MakeCanvas();
        c.SetPenColor(kSilver);
        c.SetBrushColor(kSilver);
        c.SetBrushStyle(BrushStyle::Solid);
        c.Rectangle(0, 0, ZeichenFlaeche->width(), ZeichenFlaeche->height());
        ZeichenFlaeche->Changed();
    }
    DrawScoreTally();
    if (S.WrongMessage.empty())
        S.WrongMessage = "\rDas war leider falsch!\r\rVersuche eine andere L\xF6sung.";
    // A wrong answer is explained in a box, which the child closes before anything goes on.
    const bool boxShown = !S.LastAnswerRight;
    if (boxShown) {
        if (Aufgabe.Mode == ModeEstimate) {
            S.WrongMessage = "Das waren zuviele Versuche!\rLetzte Sch\xE4tzung : " + ToAnsi(Edit1->text()) + "\xB0"
                + "\r" + "Der genaue Wert : " + Aufgabe.Answer + "\xB0";
            S.LastAnswerRight = true;
            S.NextPending = true;
        }
        // The failure word and the score are heard before the box speaks.
        SpeakPending();
        MessageBoxRequest r;
        r.caption = "Information";
        r.icon = QMessageBox::Information;
        r.text = FromAnsi(S.WrongMessage + "\r\r\"" + Caption() + "\"").replace('\r', '\n');
        r.spoken = SpeakableText(r.text);
        r.parent = this;
        ShowMessageBox(r);
    }
    // A series ends after 50 right or 25 wrong answers.
    const bool seriesEnds = S.RightCount == 50 || S.WrongCount == 25;
    if (S.NextPending) {
        NeueAufgabe();
    } else {
        // The exercise stays: the field takes the next try at once, its text selected to be typed
        // over, whether the answer came by Enter or by a click on "Okay", which took the focus.
        if (Edit1->isVisible())
            Edit1->setFocus(Qt::OtherFocusReason);
        Edit1->selectAll();
        // The box took the screen reader out of the window; back in it, the child hears the task
        // that stays, as a new one is heard (the next exercise after the last estimate says its own).
        if (boxShown && !seriesEnds)
            Speak(TaskText());
    }
    if (seriesEnds)
        Finito();
    SpeakPending();
}

void TForm2::CheckClick()
{
    auto* button = qobject_cast<QWidget*>(sender());
    if (!button || !button->isVisible())
        return;   // pressed by its access key just before the series ended (see the constructor)
    // the number is the name from its fourth character on, at most two characters
    const int n = button->objectName().mid(3, 2).toInt();
    ButtonAuswertung(n, button);
}

void TForm2::ButtonAuswertung(int n, QObject* /*sender*/)
{
    // The clicked answer travels through the hidden answer field; the field's filter is for what the
    // child types, not for the program's own answers (letters, captions).
    QLineEdit* field = Edit1;
    const QValidator* filter = field->validator();
    field->setValidator(nullptr);
    switch (Aufgabe.Mode) {
    case ModeGreek:
        if (n >= 1 && n <= 5)
            Edit1->setText(GreekKeys[n - 1]);
        break;
    case ModeKindsDrawn:
    case ModeKindsNumeric:
    case ModeKindsMixed:
        Edit1->setText(QString::number(n));
        break;
    case ModeFalseKinds:
        if (QPushButton* b = AnswerButton(n))
            Edit1->setText(b->text());
        break;
    default:
        break;
    }
    field->setValidator(filter);
    BOkClick();
}

void TForm2::BOkClick()
{
    const std::string answer = ToAnsi(Edit1->text());
    if (answer.empty())
        return;
    // What was never said because the window was not active is past now: this answer brings its own.
    DropUnsaidSpeech();
    ActionLabel->setVisible(true);
    ActionLabel->SetFontSizePoints(20);
    if (answer == Aufgabe.Answer) {
        if (!Aufgabe.Counted)
            ++S.RightCount;
        S.LastAnswerRight = true;
        S.NextPending = true;
        // The thinking time ends with the answer: the reward and the praise word's font that follow
        // take time the child does not see.
        S.LastThinkTime = stop(S.StartTick) / 1000.0;
        S.TotalThinkTime += S.LastThinkTime;
        Reward().Start();
        const int i = RandomRange(0, 20);
        const std::string word = Aufgabe.Counted ? "Jetzt stimmt es!" : PraiseWords[i];
        ActionLabel->SetCaption(word);
        ActionLabel->SetFontPoints(RandomReadableFont(FromAnsi(word), ActionLabel->FontPixels()),
                                   ActionLabel->FontPoints());
        ZeitLabel->SetCaption("Durchschnittliche Bedenkzeit: "
                              + SecondsText(S.TotalThinkTime / std::max(S.RightCount, 1)) + " sec ");
    } else {
        if (S.TriesLeft != 0) {
            --S.TriesLeft;
            ZeichneWinkel();
            ZeichneSchaetzung();
            ActionLabel->SetCaption(std::to_string(3 - S.TriesLeft) + ". Versuch!");
        } else {
            if (!Aufgabe.Counted)
                ++S.WrongCount;
            Aufgabe.Counted = true;
            Timer1.SetEnabled(false);
            S.LastAnswerRight = false;
            ActionLabel->SetCaption(FailureWords[RandomRange(0, 15)]);
        }
        S.NextPending = false;
    }
    // Shrink the word until it fits the answer group (never below size 1)
    while (ActionLabel->x() + ActionLabel->width() > GroupBox2->width() - 2 && ActionLabel->FontPoints() > 1)
        ActionLabel->SetFontSizePoints(ActionLabel->FontPoints() - 1);
    // The child hears the word (announced by its label) and the score after every answer.
    Speak(ScoreText(S.RightCount, S.WrongCount));
    AfterAnswer();
}

void TForm2::Finito()
{
    // A series ends once: one summary, one log record.
    if (seriesOver)
        return;
    seriesOver = true;
    for (int i = 1; i <= S.ButtonCount; ++i)
        if (QPushButton* b = AnswerButton(i))
            b->setVisible(false);
    // With no right answer the time thought so far still counts.
    if (S.TotalThinkTime == 0.0) {
        S.LastThinkTime = stop(S.StartTick) / 1000.0;
        S.TotalThinkTime += S.LastThinkTime;
    }
    // Nothing answered: no summary, the window just closes.
    if (S.RightCount + S.WrongCount == 0) {
        close();
        return;
    }
    // the summary: the mode's title, shrunk to fit, and the counts
    BilanzTitel->move(15, 29);
    BilanzTitel->SetFontSizePoints(18);
    BilanzTitel->SetCaption("\"" + Caption() + "\"");
    while (BilanzTitel->width() > GroupBox1->width() - 5 && BilanzTitel->FontPoints() > 1)
        BilanzTitel->SetFontSizePoints(BilanzTitel->FontPoints() - 1);
    const double average = S.TotalThinkTime / std::max(S.RightCount, 1);
    const std::string date = ToAnsi(QLocale::system().toString(Now().date(), QLocale::ShortFormat));
    BilanzText->SetCaption("So hast du am " + date + " gerechnet:" + "\r\r" + std::to_string(S.RightCount)
                           + " richtig gel\xF6ste Aufgaben" + "\r" + std::to_string(S.WrongCount)
                           + " falsch gel\xF6ste Aufgaben" + "\r" + SecondsText(average)
                           + " sec durchschnittliche Bedenkzeit");
    BilanzText->move(15, 80);
    BilanzOk->setVisible(true);
    BilanzOk->setFocus();
    BilanzOk->move(GroupBox1->width() / 2 - BEnde->width() / 2, GroupBox1->height() - 40);
    for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Label1, Label3, BOk, BEnde, PaintBox1})
        w->setVisible(false);
    // No exercise is on screen any more: a later repaint must not draw its angle again, which would
    // show the drawing area over the summary.
    S.AngleDrawn = false;
    BilanzTitel->setVisible(true);
    BilanzText->setVisible(true);
    // The summary is heard as it appears, after what the last answer brought.
    Speak(BilanzTitel->text());
    Speak(BilanzText->text());
    SpeakPending();
    if (SeriesEnded)
        SeriesEnded(S, BilanzTitel->Caption());
}

void TForm2::PaintBox1Click()
{
    if (S.AngleDrawn)
        ZeichneWinkel();
}

} // namespace qd
