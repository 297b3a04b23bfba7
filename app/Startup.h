#pragma once
// Process start: the look of all windows (style, colours, fonts, German standard buttons) and the
// start-up sequence that creates the windows and runs the event loop.

#include <string>
#include <vector>

class QApplication;

namespace qd {
// Qt's "Windows" style, silver palette, font substitutions and Qt's German translation.
void SetUpLookAndFeel(QApplication& app);

// Whether the arguments ask for the full-screen background: the first argument is exactly "-bkg".
bool IsBackgroundMode(int argc, const char* const* argv);

// The whole program: configuration, seeding, single-instance guard, windows, event loop.
// Returns the process exit code.
int RunProgram(int argc, char** argv);
} // namespace qd
