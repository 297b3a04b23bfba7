#pragma once
// Process start: the application object with its handling of errors in event handlers, the look of
// all windows (style, colours, fonts, German standard buttons) and the start-up sequence that
// creates the windows and runs the event loop.

#include <QApplication>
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
