#pragma once
// What the program tells an X11 window manager beyond what Qt says for it. Each call does nothing
// on another window system (Wayland, the headless tests' offscreen screen).

#include <QString>

class QWidget;

namespace qd {

// Keeps the window out of task bars and pagers. Called before the window is first shown; the
// toolkit adds its own window states to these when it shows the window.
void KeepOffTaskBar(QWidget* window);

// Asks for the window's place in the layer above panels ("docks"), in the older GNOME hints that
// some window managers (icewm) still read and the others ignore. Called before the window is first
// shown.
void StandAboveDocks(QWidget* window);

// The name the running X11 window manager gives itself (_NET_WM_NAME of its check window, e.g.
// "Fluxbox"); empty without one, or on another window system.
QString WindowManagerName();

} // namespace qd
