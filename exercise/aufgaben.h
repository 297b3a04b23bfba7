#pragma once
// TForm2, the exercise window: one window, created once, reused for every series. It owns the
// controls of its layout, the series state and the off-screen pictures of its three drawing areas;
// WindowInit lays it out for a mode, FormPaint runs when the system shows or exposes it, FormClose
// hands the screen back to the title window. The rules of a series (making exercises, judging
// answers, the summary) are methods of this class too but live in their own source files.

#include "exercise/Aufgabe.h"
#include "base/PaintSurface.h"
#include "exercise/Spoken.h"
#include "exercise/TLabel.h"

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <functional>
#include <string>
#include <memory>

namespace qd {

class RewardAnimation;
class TTimer;

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* titleWindow);
    ~TForm2() override;

    // Controls, named as in the layout.
    QGroupBox* GroupBox1;
    TLabel* Label1;
    TLabel* Label3;
    TLabel* BilanzTitel;
    TLabel* BilanzText;
    PaintSurface* PaintBox1;
    QPushButton* BOk;
    QPushButton* BEnde;
    QLineEdit* Edit1;
    QPushButton* BilanzOk;
    QGroupBox* GroupBox2;
    TLabel* ActionLabel;
    PaintSurface* ZeichenFlaeche;
    QGroupBox* GroupBox3;
    TLabel* ErgebnisLabel;
    TLabel* ZeitLabel;
    PaintSurface* Image1;
    // What the screen reader is told to speak: the task, the feedback, the score, the summary.
    SpokenNote* Ansage;

    std::unique_ptr<TTimer> Timer1Owner;
    TTimer& Timer1;

    SeriesState S;
    double Scale = 1.0;

    // Called at the end of a summarised series with its state and the summary title (the mode title
    // in double quotes); the practice log hangs here.
    std::function<void(const SeriesState&, const std::string&)> SeriesEnded;

    // Caption of the window as program text (the series' name).
    void SetCaption(const std::string& caption);
    std::string Caption() const;

    void WindowInit();
    void FormPaint();
    // Answer button "But<i>", or null.
    QPushButton* AnswerButton(int i) const;

    // A series: each exercise, each answer, the step after it, the end.
    void NeueAufgabe();
    void AfterAnswer();
    void ButtonAuswertung(int n, QObject* sender);
    void BOkClick();
    void BEndeClick() { Finito(); }
    // The child is at an exercise of this window: shown, and its series not ended.
    bool Answering() const { return isVisible() && !seriesOver; }
    void Finito();
    void PaintBox1Click();

    // Drawing into the window's pictures.
    void DrawScoreScale();
    void DrawScoreTally();
    void ZeichneWinkel();
    void ZeichneSchaetzung();
    void DrawGeo();
    RewardAnimation& Reward();

    // Speech for a screen reader, gathered during one step (an answer, a new exercise) and said at
    // once, so that no part cuts off the one before.
    void Speak(const QString& text);
    void SpeakPending();
    void DropUnsaidSpeech() { pendingSpeech.clear(); }
    // The task of the exercise on screen: the texts of the question labels shown, top to bottom.
    QString TaskText() const;

    // Called by the system's show and expose events; tests count on it.
    int PaintCount() const { return paintCount; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormClose();
    void CheckClick();
    void MakeExercise(int mode);
    void PlaceSetSquareExercise();
    void PlaceEstimateButtons();
    void DealFalseKinds();
    bool Edit1KeyPress(QKeyEvent* event);
    void SetOuterSize(int width, int height);
    void FitOuterSize();
    QSize ContentSize() const;
    void SetUpAccessibility();

    QWidget* titleWindow;
    QSize designedOuter;   // set by WindowInit
    // AfterAnswer is under way (a repaint during its message box must not make the next exercise
    // behind the box), and the running series has been ended by Finito.
    bool inAfterAnswer = false;
    bool seriesOver = false;
    int paintCount = 0;
    bool exposeWatched = false;
    std::unique_ptr<RewardAnimation> reward;
    QStringList pendingSpeech;
    // Mode 106: the captions and places of the six answer buttons, as the exercise dealt them.
    std::array<std::string, 6> dealtCaptions;
    std::array<QPoint, 6> dealtPlaces;
};

} // namespace qd
