#include "base/WindowFrame.h"

#include "base/Platform.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace qd {
namespace {

std::function<QMargins(const QWindow&)>& FrameSource()
{
    static std::function<QMargins(const QWindow&)> source;
    return source;
}

QSize OuterSize(const QWidget* window, QMargins frame)
{
    return window->size().grownBy(frame);
}

} // namespace

QPoint PlaceWithin(QRect area, QSize outer, QPoint wanted)
{
    auto along = [](int want, int start, int length, int size) {
        return std::max(start, std::min(want, start + length - size));
    };
    return {along(wanted.x(), area.left(), area.width(), outer.width()),
            along(wanted.y(), area.top(), area.height(), outer.height())};
}

namespace {

// Where the window's outer top-left corner goes for the place wanted, in the frame it has.
QPoint OnScreen(const QWidget* window, QPoint wanted, QMargins frame)
{
    return PlaceWithin(ScreenArea(), OuterSize(window, frame), wanted);
}

// Lives as a child of the window it watches. The frame is read whenever the window is exposed, and
// when asked for while it is: a reparenting window manager puts a window into its frame before it
// lets it be seen.
class FrameTracker : public QObject {
    Q_OBJECT
public:
    FrameTracker(QWidget* window, std::function<void()> changed)
        : QObject(window), window(window), changed(std::move(changed))
    {
        window->installEventFilter(this);
        WatchNativeWindow();
    }

    std::optional<QMargins> Frame()
    {
        if (window->isVisible() && handle && handle->isExposed())
            Look();
        return seen;
    }

    // Where the outer top-left corner is to stand. Some window managers put a window shown again
    // a few pixels off the place asked for (by its border, or by its whole frame); so the place is
    // checked whenever the window is framed or moved in the two seconds after it came up, and asked
    // for again where it is not right (a few times at most). (KWin on a busy machine moves a window
    // back to the top edge more than a second after it came up.)
    void Want(QPoint topLeft)
    {
        wanted = topLeft;
        corrections = 0;
        ++generation;
        checking = false;   // a new place gets its own settling time, whatever an earlier one has left
        if (window->isVisible() && handle && handle->isExposed())
            Check();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange))
            WatchNativeWindow();
        else if (watched == handle && event->type() == QEvent::Expose && window->isVisible() && handle->isExposed())
            Look();
        // A window manager may move a window once more after it is up.
        else if (watched == handle && event->type() == QEvent::Move && window->isVisible() && handle->isExposed())
            Check();
        return false;
    }

private:
    // The native window exists from the first show on (or once someone asked for it).
    void WatchNativeWindow()
    {
        QWindow* h = window->windowHandle();
        if (!h || h == handle)
            return;
        if (handle)
            handle->removeEventFilter(this);
        handle = h;
        h->installEventFilter(this);
    }

    void Look()   // the window is on the screen
    {
        const QMargins frame = FrameSource() ? FrameSource()(*handle) : handle->frameMargins();
        // A window once framed keeps its frame: no frame at all is a reading taken while the
        // window manager has it out of its frame (fluxbox on a busy machine, as the window is hidden
        // or shown again), not a frame that went away.
        if (frame.isNull() && seen && !seen->isNull())
            return;
        if (seen != frame) {
            seen = frame;
            if (changed)
                changed();
        }
        Check();
    }

    void Check()
    {
        if (!wanted || !seen)
            return;
        if (!checking) {
            // The window manager has had its say a moment after the window came up; from then on
            // the window stands where the child puts it.
            checking = true;
            QTimer::singleShot(kSettleMs, this, [this, g = generation] {
                if (g != generation)
                    return;   // the time of an earlier place
                checking = false;
                wanted.reset();
            });
        }
        const QPoint frameTopLeft(seen->left(), seen->top());
        const QPoint place = OnScreen(window, *wanted, *seen);
        if (window->geometry().topLeft() - frameTopLeft == place || corrections >= kMaxCorrections)
            return;
        ++corrections;
        window->setGeometry(QRect(place + frameTopLeft, window->size()));
    }

    static constexpr int kSettleMs = 2000;
    static constexpr int kMaxCorrections = 3;

    QWidget* window;
    QPointer<QWindow> handle;
    std::function<void()> changed;
    std::optional<QMargins> seen;
    std::optional<QPoint> wanted;
    int corrections = 0;
    int generation = 0;
    bool checking = false;
};

FrameTracker* TrackerOf(const QWidget* window)
{
    return window ? window->findChild<FrameTracker*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void SetFrameSource(std::function<QMargins(const QWindow&)> source) { FrameSource() = std::move(source); }

void TrackFrame(QWidget* window, std::function<void()> changed)
{
    if (!TrackerOf(window))
        new FrameTracker(window, std::move(changed));
}

std::optional<QMargins> SeenFrame(const QWidget* window)
{
    FrameTracker* t = TrackerOf(window);
    return t ? t->Frame() : std::nullopt;
}

QMargins KnownFrame(const QWidget* window) { return SeenFrame(window).value_or(QMargins()); }

QMargins ExpectedFrame(const QWidget* window, const QWidget* like)
{
    if (const std::optional<QMargins> own = SeenFrame(window))
        return *own;
    return KnownFrame(like);
}

QSize ClientSizeFor(QSize outer, QMargins frame, QSize contentNeed)
{
    const int width = outer.width() - frame.left() - frame.right();
    const int height = outer.height() - frame.top() - frame.bottom();
    return {std::max({width, contentNeed.width(), 0}), std::max({height, contentNeed.height(), 0})};
}

QPoint FramePosition(const QWidget* window)
{
    if (const std::optional<QMargins> frame = SeenFrame(window))
        return window->geometry().topLeft() - QPoint(frame->left(), frame->top());
    return window->frameGeometry().topLeft();   // the toolkit's own idea, all there is yet
}

void MoveFrameTo(QWidget* window, QPoint topLeft)
{
    // The inner window is placed, so that the window manager keeps it where it is told and builds
    // the frame around it; the toolkit's own idea of the frame may be stale or empty by now.
    if (const std::optional<QMargins> frame = SeenFrame(window)) {
        const QPoint place = OnScreen(window, topLeft, *frame);
        window->setGeometry(QRect(place + QPoint(frame->left(), frame->top()), window->size()));
    } else {
        // Not framed yet: the toolkit's idea of the frame, all there is (none before the first show).
        const QRect outer = window->frameGeometry();
        window->move(OnScreen(window, topLeft,
                              QMargins(window->x() - outer.x(), window->y() - outer.y(),
                                       outer.right() - window->geometry().right(),
                                       outer.bottom() - window->geometry().bottom())));
    }
    if (FrameTracker* t = TrackerOf(window))
        t->Want(topLeft);
}

} // namespace qd

#include "WindowFrame.moc"
