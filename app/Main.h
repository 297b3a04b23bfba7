#pragma once
// TTitelBild, the title window: the title picture under a menu bar from which a series is started,
// the information and practice tips are read, the practice log is opened, or the program is ended.
// It hands a series over to the exercise window and gets the screen back when that closes; it knows
// nothing of what happens in a series.

#include <QMainWindow>
#include <functional>
#include <string>

class QLabel;
class QMenu;

namespace qd {

class TForm2;

class TTitelBild : public QMainWindow {
    Q_OBJECT
public:
    // classOverview: whether the configured class folder exists, which offers "&Klassenübersicht".
    explicit TTitelBild(bool logEnabled, bool classOverview = false);

    void SetExerciseWindow(TForm2* form) { ExerciseWindow = [form] { return form; }; }
    // The exercise window a series runs in; the start-up makes it when the first series starts.
    std::function<TForm2*()> ExerciseWindow;
    // What "&Protokoll zeigen" does: show the practice log (set by the start-up).
    std::function<void()> ShowLog;
    // What "&Verlauf zeigen" does: show the progress chart of the practice log (set by the start-up).
    std::function<void()> ShowProgress;
    // What "&Klassenübersicht" does: show the overview of the class folder (set by the start-up).
    std::function<void()> ShowClassOverview;

    void StartIt(const std::string& caption, int mode);

    QLabel* Image1 = nullptr;
    QMenu* Mal1 = nullptr;
    QMenu* Winkelarten1 = nullptr;
    QMenu* Verschiedenes1 = nullptr;
    QAction* Ende1 = nullptr;
    QAction* Protokoll = nullptr;
    QAction* Verlauf = nullptr;
    QAction* Klassenuebersicht = nullptr;

    void InfoClick();
    void UebenClick();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(bool logEnabled, bool classOverview);
    QAction* AddItem(QMenu* menu, const QString& name, const QString& caption, std::function<void()> f);
    void FitOuterSize();
};

// The texts of the two dialogs, Windows-1252, lines separated by "\r".
extern const char* const InfoText;
extern const char* const TipsText;

} // namespace qd
