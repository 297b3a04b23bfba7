#pragma once
// TForm2, the exercise window: one window, created once, reused for every series. It owns the
// controls of its layout, the series state and the off-screen pictures of its three drawing areas;
// WindowInit lays it out for a mode, FormPaint runs when the system shows or exposes it, FormClose
// hands the screen back to the title window. The rules of a series (making exercises, judging
// answers, the summary) are methods of this class too but live in their own source files.

#include "exercise/Aufgabe.h"
#include "exercise/PaintSurface.h"
#include "exercise/TLabel.h"

#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace qd {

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

    SeriesState S;
    double Scale = 1.0;

    // Caption of the window as program text (the series' name).
    void SetCaption(const std::string& caption);
    std::string Caption() const;

    void WindowInit();
    void FormPaint();
    // Answer button "But<i>", or null.
    QPushButton* AnswerButton(int i) const;

    // Drawing into the window's pictures.
    void DrawScoreScale();
    void DrawScoreTally();

    // Called by the system's show and expose events; tests count on it.
    int PaintCount() const { return paintCount; }

signals:
    void answerButtonClicked(int number);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormClose();
    void CheckClick();
    void SetOuterSize(int width, int height);

    QWidget* titleWindow;
    int paintCount = 0;
};

} // namespace qd
