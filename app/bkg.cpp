#include "app/bkg.h"

#include "app/Main.h"
#include "base/Platform.h"
#include "base/X11Hints.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QTimer>

namespace qd {

// In background mode nothing of the desktop is to distract the child: the background covers the
// whole screen, panels included (full-screen), and stands above the windows of other programs. The
// program's own windows stand on it (the start-up makes them its transient windows), so that the
// window manager keeps them above it whatever raises the background: a click on it, a pager, another
// program. It has no entry of its own in task bars and pagers.
TBackGr::TBackGr() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("BackGr");
    setWindowTitle("BackGround");
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 128));   // the classic desktop teal
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f("MS Sans Serif");
    f.setPixelSize(11);
    setFont(f);
    // FormCreate
    const QSize screen = ScreenSize();
    resize(screen);
    move(0, 0);
    KeepOffTaskBar(this);
    StandAboveDocks(this);
}

void TBackGr::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!shown) {
        shown = true;
        // Full-screen only once it is on the screen: a window manager then keeps the layer of a
        // window that stays on top for it (xfwm4 remembers the layer a window had when it became
        // full-screen and puts it back there when it loses the keyboard; made full-screen before it
        // was mapped, that is the layer of ordinary windows, below the panels).
        // fluxbox is the exception: it takes a full-screen window down below its toolbar whenever
        // the keyboard is with a window that does not stand directly on it (a message box on the
        // exercise window, the log viewer on the title window), and the toolbar's workspace arrows
        // would take the child away from the program. There the layer above docks, which fluxbox
        // honours for every window standing on the background too, keeps the toolbar covered.
        if (WindowManagerName() != QLatin1String("Fluxbox"))
            QTimer::singleShot(0, this, [this] { setWindowState(windowState() | Qt::WindowFullScreen); });
        // Window managers lift a full-screen window over their panels once it has held the focus:
        // the title window comes up when the background has become active, or a moment later
        // should nothing make it active.
        activateWindow();
        QTimer::singleShot(kActivationWaitMs, this, &TBackGr::FormActivate);
    }
}

bool TBackGr::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && shown && !activated)
        QTimer::singleShot(0, this, &TBackGr::FormActivate);
    return QWidget::event(event);
}

void TBackGr::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit closed();
}

void TBackGr::FormActivate()
{
    if (activated || !title)
        return;
    activated = true;
    QEventLoop loop;
    connect(title, &TTitelBild::closed, &loop, &QEventLoop::quit);
    title->setWindowModality(Qt::ApplicationModal);
    title->show();
    title->raise();
    title->activateWindow();
    loop.exec();
    close();
}

} // namespace qd
