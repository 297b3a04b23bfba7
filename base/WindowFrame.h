#pragma once
// The window manager's frame (border and caption bar) around a top-level window. The layout gives
// outer sizes and places, frame included, but a window manager that reparents draws the frame only
// once a window is up, and drops it as soon as the window is hidden: a hidden window has no frame
// the system could report, and one just shown has none yet. TrackFrame remembers the frame a window
// had when it was last on the screen, so that the window can be sized and placed by its outer edge
// also while it is hidden. Without a window manager, or with one that draws no frames, the frame is
// empty and outer and inner window are one.
// Nothing here resizes a window; the window itself decides what to do when its frame is known,
// with the rule of ClientSizeFor.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>

class QWidget;
class QWindow;

namespace qd {

// The layout's outer sizes were made for a frame this high (caption bar and borders): the exercise
// window's 750 x 540 hold a client area of 741 x 513.
constexpr int kLayoutFrameHeight = 540 - 513;

// The client size that gives a window its designed outer size inside this frame. Where the frame
// leaves less room than the content needs (a caption bar taller than the layout was made for), the
// client area keeps what the content needs and the window grows by the difference: nothing of the
// content is ever cut. An empty need asks for nothing; a frame larger than the window leaves no
// client area below the need.
QSize ClientSizeFor(QSize outer, QMargins frame, QSize contentNeed = {});

// Starts remembering the frame of the top-level window: whenever the window is on the screen
// (exposed), its frame is read; `changed` runs when it differs from the one seen before.
void TrackFrame(QWidget* window, std::function<void()> changed = {});

// The window's frame now if it is on the screen, else the one seen the last time it was; nothing
// before it has been on the screen (or when it is not tracked).
std::optional<QMargins> SeenFrame(const QWidget* window);
// The same, or an empty frame when none has been seen.
QMargins KnownFrame(const QWidget* window);
// The frame the window has or will have: its own as last seen, else that of `like` (a window the
// window manager frames alike) as last seen, else none.
QMargins ExpectedFrame(const QWidget* window, const QWidget* like);

// The screen position of the window's outer top-left corner, frame included (for a window never
// seen framed, as far as the toolkit knows it).
QPoint FramePosition(const QWidget* window);

// Where frames are read from: the window system's report for a window on the screen. A test gives
// frames of its own (an empty function: the window system's again); the program's windows and the
// teacher's windows read them alike.
void SetFrameSource(std::function<QMargins(const QWindow&)> source);

// Puts the window's outer top-left corner at the point, whether the window is shown or hidden.
// A window never seen framed is handed to the toolkit, which asks the window manager to put the
// frame there when the window first comes up. A tracked window's place is checked once it is
// framed on the screen and asked for again when the window manager put it elsewhere.
// A place at which part of the window would lie beside the screen's area (ScreenArea: off the
// screen, or under a panel) gives way to the nearest one at which the whole window lies in it; a
// window larger than the area keeps its top-left corner in it.
void MoveFrameTo(QWidget* window, QPoint topLeft);

// The top-left corner nearest to `wanted` at which a window of this outer size lies wholly in the
// area, or, where it is larger than the area, the area's own corner on that side.
QPoint PlaceWithin(QRect area, QSize outer, QPoint wanted);

} // namespace qd
