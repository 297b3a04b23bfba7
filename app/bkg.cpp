#include "app/bkg.h"

#include "app/Main.h"
#include "base/Platform.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QTimer>

namespace qd {

// The background asks the window manager to keep it below all other windows: whatever raises it (a
// click on it, a task bar, a pager) can never put it over the title window or the windows opened
// from there. Naming the title window as its transient child would say the same, but Qt's X11
// platform tells the window manager of an owner only for windows of the dialog kind.
TBackGr::TBackGr() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint)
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
}

void TBackGr::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!activated) {
        activated = true;
        // Once the background is up, the title window goes modal on top of it.
        QTimer::singleShot(0, this, &TBackGr::FormActivate);
    }
}

void TBackGr::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit closed();
}

void TBackGr::FormActivate()
{
    if (!title)
        return;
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
