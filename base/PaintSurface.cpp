#include "base/PaintSurface.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <mutex>

namespace qd {

static const QColor kSilver(192, 192, 192);

// For assistive technology a drawing area is a picture: its name says what it is for, its
// description (set by whoever draws) what it shows.
static QAccessibleInterface* AccessibleSurface(const QString& className, QObject* object)
{
    if (className == QLatin1String("qd::PaintSurface") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    return nullptr;
}

PaintSurface::PaintSurface(QWidget* parent, const QString& name) : QWidget(parent)
{
    static std::once_flag registered;
    std::call_once(registered, [] { QAccessible::installFactory(AccessibleSurface); });
    setObjectName(name);
    setAttribute(Qt::WA_OpaquePaintEvent);
    Fit();
}

void PaintSurface::Fit()
{
    const qreal dpr = devicePixelRatioF();
    const QSize want(std::max(1, int(std::ceil(width() * dpr))), std::max(1, int(std::ceil(height() * dpr))));
    if (image.size() == want && image.devicePixelRatio() == dpr)
        return;
    QImage fresh(want, QImage::Format_RGB32);
    fresh.setDevicePixelRatio(dpr);
    fresh.fill(kSilver);
    if (!image.isNull()) {
        QPainter p(&fresh);
        p.drawImage(QPoint(0, 0), image);
    }
    image = fresh;
}

void PaintSurface::Erase()
{
    Fit();
    image.fill(kSilver);
    update();
}

void PaintSurface::resizeEvent(QResizeEvent*) { Fit(); }

void PaintSurface::paintEvent(QPaintEvent* e)
{
    Fit();
    QPainter p(this);
    p.drawImage(e->rect(), image, QRectF(e->rect().topLeft() * image.devicePixelRatio(),
                                         e->rect().size() * image.devicePixelRatio()));
}

void PaintSurface::mousePressEvent(QMouseEvent* e)
{
    pressed = e->button() == Qt::LeftButton;
}

void PaintSurface::mouseReleaseEvent(QMouseEvent* e)
{
    if (pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
    pressed = false;
}

} // namespace qd
