#pragma once
// What the program tells an X11 window manager beyond what Qt says for it. Each call does nothing
// on another window system (Wayland, the headless tests' offscreen screen).

class QWidget;

namespace qd {

// Keeps the window out of task bars and pagers. Called before the window is first shown; the
// toolkit adds its own window states to these when it shows the window.
void KeepOffTaskBar(QWidget* window);

} // namespace qd
