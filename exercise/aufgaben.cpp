#include "exercise/aufgaben.h"

#include "base/Platform.h"
#include "base/ProgramIcon.h"
#include "base/WindowFrame.h"
#include "exercise/Layouts.h"
#include "exercise/ScoreBar.h"
#include "exercise/Spoken.h"
#include "rewards/RewardPlayer.h"
#include "rewards/TTimer.h"
#include "log/Ansi.h"
#include "log/LogWriter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QValidator>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

namespace qd {
namespace {

const QColor kSilver(192, 192, 192);

// Rounded to the nearest integer, halves to the even neighbour.
int Rounded(double x) { return int(std::nearbyint(x)); }

QFont PixelFont(const QString& family, int pixels)
{
    QFont f(FamilyFor(family));
    f.setPixelSize(pixels);
    return f;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const std::string& caption, QRect r)
{
    auto* b = new QPushButton(FromAnsi(caption), parent);
    b->setObjectName(name);
    b->setFont(PixelFont("MS Sans Serif", 11));
    b->setGeometry(r);
    return b;
}

QGroupBox* MakeGroup(QWidget* parent, const QString& name, const QString& title, QRect r)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(name);
    g->setFont(PixelFont("Arial", 15));
    g->setGeometry(r);
    return g;
}

TLabel* MakeLabel(QWidget* parent, const QString& name, const std::string& caption, QRect r,
                  const QString& family, int pixels)
{
    auto* l = new TLabel(parent, name);
    l->setGeometry(r);
    l->SetFontPixels(family, pixels);
    l->SetCaption(caption);
    return l;
}

// What reaches the answer field by any way (typing, pasting, dropping, middle click) is cut down
// to digits and commas.
class AnswerValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        QString kept;
        int keptBeforePos = 0;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if ((c >= '0' && c <= '9') || c == ',') {
                kept += c;
                if (i < pos)
                    ++keptBeforePos;
            }
        }
        input = kept;
        pos = keptBeforePos;
        return Acceptable;
    }
};

// Whether an exercise window is at an exercise: the log's messages wait until none is.
bool AnyoneAnswering()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (const auto* form = qobject_cast<const TForm2*>(w); form && form->Answering())
            return true;
    return false;
}

} // namespace

TForm2::TForm2(QWidget* title)
    : QDialog(nullptr), Timer1Owner(std::make_unique<TTimer>()), Timer1(*Timer1Owner), titleWindow(title)
{
    setObjectName("Form2");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(PixelFont("MS Sans Serif", 11));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kSilver);
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(741, 513);

    GroupBox1 = MakeGroup(this, "GroupBox1", "Deine Aufgabe", {5, 4, 425, 397});
    Label1 = MakeLabel(GroupBox1, "Label1", "Label1", {20, 255, 58, 22}, "Arial", 19);
    Label3 = MakeLabel(GroupBox1, "Label3", "Label3", {80, 255, 58, 22}, "Arial", 19);
    Label3->SetWordWrap(true);
    BilanzTitel = MakeLabel(GroupBox1, "BilanzTitel", "", {16, 16, 93, 23}, "Times New Roman", 21);
    BilanzText = MakeLabel(GroupBox1, "BilanzText", "", {112, 16, 79, 21}, "Times New Roman", 19);
    PaintBox1 = new PaintSurface(GroupBox1, "PaintBox1");
    PaintBox1->setGeometry(16, 48, 225, 217);
    // The drawing area shows only what is drawn into it; texts and controls of the group that reach
    // into it stay readable above it.
    PaintBox1->lower();
    BOk = MakeButton(GroupBox1, "BOk", "&Okay", {336, 312, 75, 25});
    BOk->setDefault(true);
    BEnde = MakeButton(GroupBox1, "BEnde", "&Ende", {336, 352, 75, 25});
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(263, 172, 50, 34);
    Edit1->setFont(PixelFont("Arial", 19));
    BilanzOk = MakeButton(GroupBox1, "BilanzOk", "&Ok", {200, 12, 65, 25});

    GroupBox2 = MakeGroup(this, "GroupBox2", "Meine Antwort", {436, 4, 299, 397});
    ActionLabel = MakeLabel(GroupBox2, "ActionLabel", "- leer -", {8, 32, 79, 32}, "Arial", 27);
    ZeichenFlaeche = new PaintSurface(GroupBox2, "ZeichenFlaeche");
    ZeichenFlaeche->setGeometry(8, 72, 233, 201);

    GroupBox3 = MakeGroup(this, "GroupBox3", "Erfolgsbilanz", {5, 403, 730, 105});
    ErgebnisLabel = MakeLabel(GroupBox3, "ErgebnisLabel", "Dein Ergebnis:", {8, 24, 96, 17}, "Arial", 15);
    ZeitLabel = MakeLabel(GroupBox3, "ZeitLabel", "durchschnittliche Bedenkzeit:", {288, 24, 190, 17},
                          "Arial", 15);
    Image1 = new PaintSurface(GroupBox3, "Image1");
    Image1->setGeometry(2, 44, 723, 56);
    Ansage = new SpokenNote(this);

    // A button pressed by its access key clicks a moment later; by then the series may have ended
    // or the window closed (keys typed fast come first). A button no longer shown does nothing.
    connect(BilanzOk, &QPushButton::clicked, this, [this] {
        if (BilanzOk->isVisible())
            close();
    });
    connect(BOk, &QPushButton::clicked, this, [this] {
        if (BOk->isVisible())
            BOkClick();
    });
    connect(BEnde, &QPushButton::clicked, this, [this] {
        if (BEnde->isVisible())
            BEndeClick();
    });
    connect(PaintBox1, &PaintSurface::clicked, this, &TForm2::PaintBox1Click);
    Edit1->installEventFilter(this);
    Edit1->setValidator(new AnswerValidator(Edit1));
    SetUpAccessibility();
    Timer1.SetInterval(1);   // as laid out; every animation sets its own step time
    // FormCreate: the reward pictures live as long as the window
    reward = std::make_unique<RewardAnimation>(Timer1, ZeichenFlaeche, ActionLabel);
    TrackFrame(this, [this] { FitOuterSize(); });
    SetChildAnswering(AnyoneAnswering);
}

TForm2::~TForm2() = default;

void TForm2::SetUpAccessibility()
{
    // Labels, buttons and group boxes are named by the German text they show (kept current by the
    // toolkit); the controls without a text of their own get a name here.
    setWindowIcon(ProgramIcon());
    Edit1->setAccessibleName("Deine Antwort");
    Edit1->setAccessibleDescription(QString::fromUtf8("Zahl eintippen und mit der Eingabetaste bestätigen; "
                                                      "Escape beendet die Übung"));
    PaintBox1->setAccessibleName("Zeichnung");
    PaintBox1->setAccessibleDescription(NoDrawingText());
    ZeichenFlaeche->setAccessibleName("Belohnungsbild");
    Image1->setAccessibleName("Ergebnisbalken");
    Image1->setAccessibleDescription(ScoreText(0, 0));
    BOk->setAccessibleDescription(QString::fromUtf8("Antwort prüfen"));
    BEnde->setAccessibleDescription(QString::fromUtf8("Übung beenden"));
    BilanzOk->setAccessibleDescription(QString::fromUtf8("Fenster schließen"));
    // The feedback word, the task and the summary are spoken by a note that a screen reader reads
    // wherever the focus is; the hidden answer field of the button modes stays silent.
    ActionLabel->Announced = true;
    connect(ActionLabel, &TLabel::announced, this, &TForm2::Speak);
    KeepHiddenControlsQuiet();
    // Tab order as laid out from top to bottom; WindowInit puts the answer buttons after BOk.
    setTabOrder(Edit1, BOk);
    setTabOrder(BOk, BEnde);
    setTabOrder(BEnde, BilanzOk);
}

void TForm2::SetCaption(const std::string& caption) { setWindowTitle(FromAnsi(caption)); }

std::string TForm2::Caption() const { return ToAnsi(windowTitle()); }

QPushButton* TForm2::AnswerButton(int i) const
{
    return findChild<QPushButton*>("But" + QString::number(i), Qt::FindDirectChildrenOnly);
}

void TForm2::SetOuterSize(int width, int height)
{
    designedOuter = QSize(width, height);
    FitOuterSize();
}

QSize TForm2::ContentSize() const
{
    // Every control lies in one of the three groups (the answer buttons over the first).
    const QRect content = GroupBox1->geometry() | GroupBox2->geometry() | GroupBox3->geometry();
    return {content.right() + 1, content.bottom() + 1};
}

void TForm2::FitOuterSize()
{
    // The layout gives the outer size, frame and caption included. Until this window has been on
    // the screen, the window manager is taken to frame it as it frames the title window; a
    // frameless window (no window manager) gets it all as client area. Where the frame leaves the
    // groups too little room, the window grows: the score bar is never cut.
    if (designedOuter.isValid())
        setFixedSize(ClientSizeFor(designedOuter, ExpectedFrame(this, titleWindow), ContentSize()));
}

void TForm2::WindowInit()
{
    // Larger screens get the window scaled up, where it fits with the frame it will have.
    const QMargins frame = ExpectedFrame(this, titleWindow);
    const QSize frameExcess(0, frame.top() + frame.bottom() - kLayoutFrameHeight);
    Scale = LayoutScaleFor(ScreenArea().size(), frameExcess);
    const QSize outer = Scale == 1.0 ? kSmallLayoutOuter : kLargeLayoutOuter;
    SetOuterSize(outer.width(), outer.height());
    Randomize();
    Timer1.SetEnabled(false);
    unsetCursor();
    if (titleWindow)
        titleWindow->hide();
    // The typed answer's field and labels; button modes hide them again below.
    Edit1->setVisible(true);
    Edit1->move(Edit1->x(), Rounded(124 * Scale));
    Label1->setVisible(true);
    Label1->move(Rounded(64 * Scale), Rounded(128 * Scale));
    Label1->SetFontPoints("Arial", 14);
    Label3->setVisible(true);
    Label3->move(Label3->x(), Rounded(128 * Scale));
    Label3->SetFontSizePoints(14);
    ZeitLabel->SetCaption("Durchschnittliche Bedenkzeit:");
    // placed from the group box's size before it is scaled below
    BEnde->setVisible(true);
    BEnde->setText("&Ende");
    BEnde->move(GroupBox1->width() / 2 - BEnde->width() / 2, GroupBox1->height() - 40);
    // the three group boxes and the score bar, in the window's scale
    GroupBox1->resize(Rounded(425 * Scale), Rounded(396 * Scale));
    GroupBox2->setGeometry(Rounded(436 * Scale), GroupBox2->y(), Rounded(299 * Scale), Rounded(396 * Scale));
    GroupBox3->setGeometry(GroupBox3->x(), Rounded(403 * Scale), Rounded(730 * Scale), GroupBox3->height());
    Image1->resize(GroupBox3->width() - 6, Image1->height());
    // the drawing area and Ok are shown; the summary of an earlier series is cleared
    PaintBox1->setGeometry(6, 48, GroupBox1->width() - 12, GroupBox1->height() - 80);
    PaintBox1->setVisible(true);
    PaintBox1->clearMask();
    BOk->setVisible(true);
    BOk->move(BOk->x(), 216);
    BilanzTitel->setVisible(false);
    BilanzTitel->resize(0, BilanzTitel->height());
    BilanzTitel->SetCaption("");
    BilanzText->setVisible(false);
    BilanzText->resize(0, BilanzText->height());
    BilanzOk->setVisible(false);
    S.Reset();
    seriesOver = false;
    // The answer buttons of the button modes.
    const int mode = Aufgabe.Mode;
    if (mode == ModeGreek || mode == ModeKindsDrawn || mode == ModeKindsNumeric || mode == ModeKindsMixed
        || mode == ModeFalseKinds) {
        S.ButtonCount = mode == ModeGreek ? 5 : 6;
        const int start = Rounded((S.ButtonCount == 5 ? 43 : 8) * Scale);
        const int step = Rounded(70 * Scale);
        for (int i = 1; i <= S.ButtonCount; ++i) {
            const std::string caption = mode == ModeGreek ? GreekCaptions[i - 1] : KindCaptions[i - 1];
            QPushButton* b = MakeButton(this, "But" + QString::number(i), caption,
                                        {start + (i - 1) * step, GroupBox1->height() - 80, 69, 25});
            connect(b, &QPushButton::clicked, this, &TForm2::CheckClick);
            b->show();
            setTabOrder(i == 1 ? static_cast<QWidget*>(BOk) : AnswerButton(i - 1), b);
        }
        setTabOrder(AnswerButton(S.ButtonCount), BEnde);
        // The buttons stand over the lower part of the drawing area, and in the small layout a leg
        // of the angle reaches down past them to "Ende", showing between and below them as if it
        // crossed them out. The drawing area is seen down to the buttons only.
        const int buttonsTop = PaintBox1->mapFrom(this, QPoint(0, AnswerButton(1)->y())).y();
        PaintBox1->setMask(QRegion(0, 0, PaintBox1->width(), std::clamp(buttonsTop, 0, PaintBox1->height())));
        Label1->SetFontPoints("Symbol", 28);
        BOk->setVisible(false);
        BEnde->move(GroupBox1->width() / 2 - BEnde->width() / 2, GroupBox1->height() - 40);
        BEnde->setText("&Ende");
        Edit1->setVisible(false);
        Edit1->resize(0, Edit1->height());
    } else if (mode == ModeSetSquare) {
        Label1->move(Label1->x(), 28);
        Label3->move(Label3->x(), 28);
        GroupBox1->resize(GroupBox1->width() + 50, GroupBox1->height());
        GroupBox2->setGeometry(GroupBox2->x() + 50, GroupBox2->y(), GroupBox2->width() - 50, GroupBox2->height());
        PaintBox1->setGeometry(2, 65, GroupBox1->width() - 4, GroupBox1->height() - 66);
    }
    FitOuterSize();   // the groups in their scaled sizes
    // Placed in the size it now has: where the screen's area is too small for it at (30, 30), it
    // moves up or left as far as it must to lie wholly on the screen.
    MoveFrameTo(this, {30, 30});
}

void TForm2::FormPaint()
{
    ++paintCount;
    // The drawing area keeps nothing over a repaint of the window: what it shows afterwards is what
    // the steps below draw again (the angle or the set square, never an estimate). While the step
    // after an answer is under way (its message box open) the drawing stays as the answer left it:
    // the box speaks of the estimate drawn over the angle.
    const bool answerStepRunning = inAfterAnswer;
    if (!answerStepRunning)
        PaintBox1->Erase();
    if (titleWindow)
        titleWindow->hide();
    // The scale is drawn afresh, and the tally over it from the counts: after a message box or
    // behind the summary the bar still shows the series as it stands.
    DrawScoreScale();
    DrawScoreTally();
    Timer1.SetEnabled(false);
    ActionLabel->setVisible(false);
    if (S.NextPending)
        AfterAnswer();
    if (answerStepRunning)
        return;
    if (Aufgabe.Mode == ModeSetSquare && !S.NextPending)
        DrawGeo();
    if (S.AngleDrawn && !S.NextPending)
        ZeichneWinkel();
}

RewardAnimation& TForm2::Reward() { return *reward; }

void TForm2::DrawScoreScale()
{
    Canvas c = Image1->MakeCanvas();
    qd::DrawScoreScale(c, ScoreUnit(Scale));
    Image1->Changed();
}

void TForm2::DrawScoreTally()
{
    Canvas c = Image1->MakeCanvas();
    qd::DrawScoreTally(c, ScoreUnit(Scale), S.RightCount, S.WrongCount);
    Image1->Changed();
    Image1->setAccessibleDescription(ScoreText(S.RightCount, S.WrongCount));
}

void TForm2::Speak(const QString& text)
{
    const QString heard = SpeakableText(text);
    if (!heard.isEmpty())
        pendingSpeech << heard;
}

void TForm2::SpeakPending()
{
    // A screen reader presents the window it finds active, and on activation it speaks the window
    // and its focused control, cutting off what it was saying. What comes while the window is not
    // active (the first task as the window opens, the next one as a message box closes) waits for
    // the activation and follows it.
    if (pendingSpeech.isEmpty() || !isActiveWindow())
        return;
    Ansage->Say(pendingSpeech.join(' '));
    pendingSpeech.clear();
}

QString TForm2::TaskText() const
{
    std::vector<const TLabel*> shown;
    for (const TLabel* l : {Label1, Label3})
        if (l->isVisibleTo(GroupBox1) && !l->text().trimmed().isEmpty())
            shown.push_back(l);
    std::sort(shown.begin(), shown.end(), [](const TLabel* a, const TLabel* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    QStringList texts;
    for (const TLabel* l : shown)
        texts << l->text();
    return SpeakableText(texts.join(' '));
}

bool TForm2::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && !pendingSpeech.isEmpty())
        QMetaObject::invokeMethod(this, &TForm2::SpeakPending, Qt::QueuedConnection);
    return QDialog::event(event);
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress)
        return Edit1KeyPress(static_cast<QKeyEvent*>(event));
    if (watched == windowHandle() && event->type() == QEvent::Expose && isVisible()
        && windowHandle()->isExposed())
        FormPaint();
    return QDialog::eventFilter(watched, event);
}

void TForm2::showEvent(QShowEvent* event)
{
    // FormPaint belongs to the system's show and expose events of the window itself, not to the
    // toolkit repainting a child whose text changed. The native window exists from the first show
    // on; making it only then keeps start-up light.
    if (windowHandle() && !exposeWatched) {
        windowHandle()->installEventFilter(this);
        exposeWatched = true;
    }
    QDialog::showEvent(event);
}

bool TForm2::Edit1KeyPress(QKeyEvent* event)
{
    // Edit1KeyDown: Escape ends the series at once.
    if (event->key() == Qt::Key_Escape) {
        Finito();
        return true;
    }
    // Enter in the answer field is BOk's, the default button. Handled here because the toolkit's
    // default role wanders to the button that last had the focus and can stay with one that has
    // since been hidden (BilanzOk) or deleted (an answer button), and then Enter would do nothing.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && BOk->isVisible()) {
        BOk->click();
        return true;
    }
    // Edit1KeyPress: of the typed characters only digits, comma and backspace get through. Keys
    // without text (arrows, Delete) and shortcuts keep working; pasted text is filtered by
    // the validator.
    const QString text = event->text();
    if (text.isEmpty() || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Copy)
        || event->matches(QKeySequence::Cut) || event->matches(QKeySequence::SelectAll)
        || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
        return false;
    for (QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != ',' && c != '\b' && c != '\r' && c != '\n'
            && c != '\t')
            return true;
    return false;
}

void TForm2::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close the window: in the answer field it ends the series, elsewhere nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm2::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void TForm2::FormClose()
{
    // The title window comes back where this window stood, frame on frame.
    if (titleWindow) {
        MoveFrameTo(titleWindow, FramePosition(this));
        titleWindow->show();
        titleWindow->raise();   // also where no window manager keeps it above the background
    }
    for (int i = 1; i <= S.ButtonCount; ++i)
        delete AnswerButton(i);
    DropUnsaidSpeech();
}

} // namespace qd
