#pragma once
// Process start: the look of all windows (style, colours, fonts, German standard buttons) and the
// start-up sequence that creates the windows and runs the event loop.

#include "app/Main.h"
#include "app/bkg.h"

#include <memory>
#include <string>
#include <vector>

class QApplication;

namespace qd {

class TForm2;
class TLogbuch;

// The program's windows. The background (only in background mode) and the title window are made at
// once, in this order, and the first of them is the main window. The exercise window and the log
// viewer stay unseen until a menu item asks for them, so they are made then, once, and reused until
// the program ends; a start-up therefore pays only for what the child sees.
class ProgramWindows {
public:
    ProgramWindows(bool background, bool logEnabled);
    ~ProgramWindows();

    std::unique_ptr<TBackGr> BackGr;
    TTitelBild TitelBild;

    // The windows made when first needed (null until then); the title window's menu asks for them.
    TForm2* Form2() const { return form2.get(); }
    TLogbuch* Logbuch() const { return logbuch.get(); }

    // The main window shown: the background, or the title window when there is none.
    QWidget* MainWindow();

private:
    TForm2* ExerciseWindow();
    TLogbuch* LogViewer();

    // Declared after the title window: they go before it, as the exercise window leans on it.
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TLogbuch> logbuch;
};
// Qt's "Windows" style, silver palette, font substitutions and Qt's German translation.
void SetUpLookAndFeel(QApplication& app);

// Whether the arguments ask for the full-screen background: the first argument is exactly "-bkg".
bool IsBackgroundMode(int argc, const char* const* argv);

// The whole program: configuration, seeding, single-instance guard, windows, event loop.
// Returns the process exit code.
int RunProgram(int argc, char** argv);
} // namespace qd
