#include "base/Canvas.h"

#include <QFontMetrics>
#include <QHash>
#include <cmath>
#include <cstdlib>

namespace qd {

int PointsToPixels(int points)
{
    // rounded points * 96 / 72, halves away from zero
    const int n = points * 96;
    return (n >= 0 ? n + 36 : n - 36) / 72;
}

QString FamilyFor(const QString& name)
{
    static const QHash<QString, QString> families = {
        {"Arial", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Symbol", "Liberation Serif"},
    };
    return families.value(name, name);
}

QString SymbolText(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        switch (c.unicode()) {
        case 'a': c = QChar(0x03B1); break;
        case 'b': c = QChar(0x03B2); break;
        case 'g': c = QChar(0x03B3); break;
        case 'd': c = QChar(0x03B4); break;
        case 'e': c = QChar(0x03B5); break;
        default: break;
        }
    }
    return out;
}

int ThinLineWidth(qreal devicePixelRatio)
{
    return std::max(1, int(std::lround(devicePixelRatio)));
}

int DevicePixel(int logical, qreal devicePixelRatio)
{
    return int(std::lround(logical * devicePixelRatio));
}

void StampLine(QPainter& p, QPoint from, QPoint to, int width, const QColor& colour)
{
    const int back = (width - 1) / 2;
    int x0 = from.x(), y0 = from.y();
    const int x1 = to.x(), y1 = to.y();
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        p.fillRect(QRect(x0 - back, y0 - back, width, width), colour);
        if (x0 == x1 && y0 == y1)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
}

Canvas::Canvas(QImage& image) : img(image) {}

int Canvas::width() const { return int(std::lround(img.width() / img.devicePixelRatio())); }
int Canvas::height() const { return int(std::lround(img.height() / img.devicePixelRatio())); }

void Canvas::SetFont(const QString& family, int points, bool bold)
{
    fontFamily = family;
    fontPoints = points;
    fontBold = bold;
}

QFont Canvas::Font() const
{
    QFont f(FamilyFor(fontFamily));
    f.setPixelSize(std::max(1, PointsToPixels(fontPoints)));
    f.setBold(fontBold);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

QString Canvas::DisplayText(const QString& text) const
{
    return fontFamily == "Symbol" ? SymbolText(text) : text;
}

QBrush Canvas::MakeBrush() const
{
    switch (brushStyle) {
    case BrushStyle::Solid: return QBrush(brushColor);
    case BrushStyle::DiagCross: return QBrush(brushColor, Qt::DiagCrossPattern);
    case BrushStyle::Clear: break;
    }
    return Qt::NoBrush;
}

void Canvas::Prepare(QPainter& p, bool withPen, bool withBrush) const
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBackgroundMode(Qt::TransparentMode);
    if (withPen) {
        QPen pen(penColor);
        if (penWidth <= 1) {
            // in device pixels, one logical pixel wide (0: Qt's own line of one device pixel)
            const int width = ThinLineWidth(img.devicePixelRatio());
            pen.setCosmetic(true);
            pen.setWidth(width == 1 ? 0 : width);
        } else {
            pen.setWidth(penWidth);
        }
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
    } else {
        p.setPen(Qt::NoPen);
    }
    p.setBrush(withBrush ? MakeBrush() : QBrush(Qt::NoBrush));
}

void Canvas::FillRect(int x1, int y1, int x2, int y2)
{
    if (brushStyle == BrushStyle::Clear)
        return;
    QPainter p(&img);
    Prepare(p, false, true);
    p.fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                     QSize(std::abs(x2 - x1), std::abs(y2 - y1))), MakeBrush());
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1)
        return;
    QPainter p(&img);
    Prepare(p, false, true);
    if (brushStyle != BrushStyle::Clear)
        p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), MakeBrush());
    // The outline runs along the inside of [x1, x2) x [y1, y2).
    Prepare(p, true, false);
    if (penWidth <= 1)
        p.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    else
        p.drawRect(QRectF(x1 + penWidth / 2.0, y1 + penWidth / 2.0, x2 - x1 - penWidth, y2 - y1 - penWidth));
}

void Canvas::LineTo(int x, int y)
{
    const QPoint from = pos;
    pos = {x, y};
    QPainter p(&img);
    if (penWidth > 1) {
        Prepare(p, true, false);
        p.drawLine(from, pos);
        return;
    }
    // Thin lines pixel by pixel (Bresenham), the end point left out, so that joined lines do not
    // paint their common point twice and a line from (x, 22) to (x, 27) covers rows 22 to 26.
    p.setRenderHint(QPainter::Antialiasing, false);
    int x0 = from.x(), y0 = from.y();
    const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    const qreal dpr = img.devicePixelRatio();
    QPoint last = from;
    while (x0 != x || y0 != y) {
        if (dpr == 1.0)
            p.fillRect(QRect(x0, y0, 1, 1), penColor);
        last = {x0, y0};
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
    if (dpr == 1.0 || from == pos)
        return;
    // On a finer image the line runs in device pixels, from its first pixel to its last one as the
    // logical line has them, one logical pixel wide: not logical squares scaled up, whose edges
    // fall between device pixels at 125 % and 150 % and come out one or two pixels wide.
    p.setWorldTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    StampLine(p, {DevicePixel(from.x(), dpr), DevicePixel(from.y(), dpr)},
              {DevicePixel(last.x(), dpr), DevicePixel(last.y(), dpr)}, ThinLineWidth(dpr), penColor);
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2)
{
    QPainter p(&img);
    Prepare(p, true, true);
    p.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void Canvas::ArcAngles(double cx, double cy, double xs, double ys, double xe, double ye,
                       double& startDeg, double& spanDeg)
{
    // Screen y grows downwards; angles are taken counterclockwise as seen on the screen.
    const double a1 = std::atan2(-(ys - cy), xs - cx) * 180.0 / M_PI;
    const double a2 = std::atan2(-(ye - cy), xe - cx) * 180.0 / M_PI;
    double span = std::fmod(a2 - a1, 360.0);
    if (span < 0)
        span += 360.0;
    if (span < 1e-9 || span > 360.0 - 1e-9)
        span = 360.0;
    startDeg = a1;
    spanDeg = span;
}

void Canvas::ArcOrPie(bool pie, int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye)
{
    double start, span;
    ArcAngles((x1 + x2) / 2.0, (y1 + y2) / 2.0, xs, ys, xe, ye, start, span);
    QPainter p(&img);
    Prepare(p, true, pie);
    const QRect box(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    const int a = int(std::lround(start * 16)), s = int(std::lround(span * 16));
    if (pie) {
        if (s >= 360 * 16)
            p.drawEllipse(box);
        else
            p.drawPie(box, a, s);
    } else {
        p.drawArc(box, a, s);
    }
}

void Canvas::Arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye)
{
    ArcOrPie(false, x1, y1, x2, y2, xs, ys, xe, ye);
}

void Canvas::Pie(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye)
{
    ArcOrPie(true, x1, y1, x2, y2, xs, ys, xe, ye);
}

void Canvas::TextOut(int x, int y, const QString& text)
{
    QPainter p(&img);
    const QFont f = Font();
    const QString shown = DisplayText(text);
    p.setFont(f);
    const QFontMetrics fm(f);
    if (brushStyle == BrushStyle::Solid)
        p.fillRect(QRect(x, y, fm.horizontalAdvance(shown), fm.height()), brushColor);
    p.setPen(penColor);
    p.drawText(QPoint(x, y + fm.ascent()), shown);
}

int Canvas::TextWidth(const QString& text) const
{
    return QFontMetrics(Font()).horizontalAdvance(DisplayText(text));
}

int Canvas::TextHeight(const QString& text) const
{
    (void)text;
    return QFontMetrics(Font()).height();
}

void Canvas::StretchDraw(int x1, int y1, int x2, int y2, const QImage& picture)
{
    QPainter p(&img);
    p.drawImage(QRect(x1, y1, x2 - x1, y2 - y1), picture);
}

void Canvas::Draw(int x, int y, const QImage& picture)
{
    QPainter p(&img);
    p.drawImage(QPoint(x, y), picture);
}

} // namespace qd
