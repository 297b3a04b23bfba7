#pragma once
// Process start: the application object with its handling of errors in event handlers, the look of
// all windows (style, colours, fonts, German standard buttons) and the start-up sequence that
// creates the windows and runs the event loop.

#include "app/Main.h"
#include "app/bkg.h"
#include "log/LogFile.h"
#include "log/OffThread.h"

#include <QApplication>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qd {

// The program's application object. An error thrown inside an event handler ends that handler only:
// its message is shown in the error box (caption "Quindaro", error icon, one OK button) and the
// program goes on with the next event.
class QdApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// The application object on a screen that holds the program's windows: where the screen's area
// (without panels, in the units of the desktop's scaling) is smaller than the small exercise window,
// the application is made again with every size scaled down by the factor that makes it fit
// (QT_SCALE_FACTOR, multiplied into one the user set), so that every window lies wholly on the
// screen. Nothing may be made with the first application object before this returns.
std::unique_ptr<QdApplication> StartApplication(int& argc, char** argv);

class TForm2;
class TLogbuch;

// The program's windows. The background (only in background mode) and the title window are made at
// once, in this order, and the first of them is the main window. The exercise window and the log
// viewer stay unseen until a menu item asks for them, so they are made then, once, and reused until
// the program ends; a start-up therefore pays only for what the child sees.
class ProgramWindows {
public:
    // The menu item of the class overview appears once the class folder is found to exist; that is
    // looked at off the window's thread (with classFolderExists; tests stop it), so that a class
    // folder on a file server that does not answer cannot hold up the start or the menu.
    ProgramWindows(bool background, bool logEnabled,
                   std::function<bool(const std::string&)> classFolderExists = ClassFolderExists);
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
    OffThreadMail classFolderCheck{&TitelBild};
};

// Qt's "Windows" style, silver palette, font substitutions and Qt's German translation.
void SetUpLookAndFeel(QApplication& app);

// Whether the arguments ask for the full-screen background: the first argument is exactly "-bkg".
bool IsBackgroundMode(int argc, const char* const* argv);

// The window system to start on when the user has chosen none. Left to itself, Qt prefers Wayland
// on a Wayland desktop, where the window places the program relies on are ignored; every such
// desktop also offers X11 (through XWayland), so the program starts on X11 wherever there is an X
// display, with Wayland kept as the fallback should that display refuse the connection, and on
// Wayland only where there is no X display.
// Takes the values of QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY (null when unset) and the
// command line; returns the value for QT_QPA_PLATFORM, or "" to leave Qt's choice alone: when the
// user chose (QT_QPA_PLATFORM not empty, or a "-platform NAME" argument) or there is no display.
std::string ChoosePlatform(const char* qpaPlatform, const char* display, const char* waylandDisplay,
                           int argc, const char* const* argv);

// The whole program: configuration, seeding, single-instance guard, windows, event loop.
// Returns the process exit code.
int RunProgram(int argc, char** argv);
} // namespace qd
