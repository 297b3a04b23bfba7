// Draws the title picture of the title window and writes it as a baseline colour JPEG:
// "QUINDARO" in big blue three-dimensional letters over thin line drawings of set squares on a
// yellow-to-orange background. Run by hand; its output is committed as resources/title/titel.jpg.
//
//   make_title [output.jpg]      (default: resources/title/titel.jpg below the current folder)

#include "tools/JpegEncode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 400;

void DrawBackground(QPainter& p)
{
    QLinearGradient g(0, 0, kWidth, kHeight);
    g.setColorAt(0.0, QColor(255, 241, 118));
    g.setColorAt(0.45, QColor(255, 205, 70));
    g.setColorAt(1.0, QColor(255, 140, 30));
    p.fillRect(0, 0, kWidth, kHeight, g);

    // A soft light spot behind the name lifts the middle of the picture.
    QRadialGradient glow(QPointF(kWidth / 2.0, kHeight / 2.0 - 10), 300);
    glow.setColorAt(0.0, QColor(255, 255, 220, 150));
    glow.setColorAt(1.0, QColor(255, 255, 220, 0));
    p.fillRect(0, 0, kWidth, kHeight, glow);
}

// One set square: an isosceles right triangle whose long side (the hypotenuse) carries a
// centimetre ruler and whose middle carries a semicircular degree scale, like a school
// "Geodreieck". `centre` is the middle of the long side, `length` its length in pixels,
// `turn` the rotation in degrees (clockwise on screen).
void DrawSetSquare(QPainter& p, QPointF centre, double length, double turn, QColor ink)
{
    p.save();
    p.translate(centre);
    p.rotate(turn);

    const double h = length / 2;   // apex height above the long side
    QPainterPath body;
    body.moveTo(-h, 0);
    body.lineTo(h, 0);
    body.lineTo(0, -h);
    body.closeSubpath();

    p.setBrush(QColor(255, 255, 255, 55));   // clear plastic
    p.setPen(QPen(ink, 1.3));
    p.drawPath(body);

    // Ruler along the long side: 16 cm on a real one, zero in the middle.
    const double mm = length / 160.0;
    QPen thin(ink, 0.8);
    p.setPen(thin);
    const int stepMm = mm >= 2.2 ? 1 : 5;
    for (int k = -70; k <= 70; k += stepMm) {
        const double x = k * mm;
        const double tick = (k % 10 == 0) ? 3.2 * mm : (k % 5 == 0 ? 2.2 * mm : 1.3 * mm);
        p.drawLine(QPointF(x, 0), QPointF(x, -std::max(tick, 3.0)));
    }
    QFont small("DejaVu Sans");
    small.setPixelSize(std::max(6, int(2.6 * mm)));
    p.setFont(small);
    const QFontMetricsF fm(small);
    if (mm >= 1.6) {
        for (int cm = -6; cm <= 6; ++cm) {
            const QString label = QString::number(std::abs(cm));
            const double x = cm * 10 * mm - fm.horizontalAdvance(label) / 2;
            p.drawText(QPointF(x, -3.6 * mm - fm.descent()), label);
        }
    }

    // Degree scale: a half circle around the zero point, ticks pointing inwards.
    const double r = 0.31 * length;   // inside the two short sides (0.35 * length away)
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 1.0));
    p.drawArc(QRectF(-r, -r, 2 * r, 2 * r), 0, 180 * 16);
    p.setPen(thin);
    const int stepDeg = r >= 70 ? 1 : 5;
    for (int d = 0; d <= 180; d += stepDeg) {
        const double a = d * M_PI / 180;
        const double tick = (d % 10 == 0) ? 0.09 * r : (d % 5 == 0 ? 0.06 * r : 0.035 * r);
        const QPointF dir(std::cos(a), -std::sin(a));
        p.drawLine(dir * r, dir * (r - tick));
    }
    if (r >= 70) {
        for (int d = 10; d <= 170; d += 10) {
            const double a = d * M_PI / 180;
            const QPointF at = QPointF(std::cos(a), -std::sin(a)) * (r - 0.09 * r - fm.height() * 0.8);
            const QString label = QString::number(d);
            p.save();
            p.translate(at);
            p.rotate(90 - d);
            p.drawText(QPointF(-fm.horizontalAdvance(label) / 2, fm.ascent() / 2), label);
            p.restore();
        }
    }
    // The upright line from the zero point to the apex and the small centre circle.
    p.setPen(QPen(ink, 0.8));
    p.drawLine(QPointF(0, -3.2 * mm), QPointF(0, -h * 0.33));
    p.drawEllipse(QPointF(0, 0), 1.4 * mm, 1.4 * mm);

    p.restore();
}

void DrawSetSquares(QPainter& p)
{
    const QColor ink(90, 55, 15, 190);
    DrawSetSquare(p, QPointF(130, 300), 300, -12, ink);
    DrawSetSquare(p, QPointF(470, 80), 280, 168, ink);
    DrawSetSquare(p, QPointF(500, 390), 230, -38, ink);
    DrawSetSquare(p, QPointF(95, 20), 190, 200, ink);
    DrawSetSquare(p, QPointF(300, 395), 170, 0, ink);
    DrawSetSquare(p, QPointF(585, 235), 160, -95, ink);
}

// The name in extruded blue capitals: a soft shadow, a stack of darker layers toward the lower
// right, the bright face with a gloss on its upper half, and a dark outline.
void DrawName(QPainter& p)
{
    const QString name = QStringLiteral("QUINDARO");
    QFont font("Liberation Sans");
    font.setBold(true);
    font.setPixelSize(100);
    font.setLetterSpacing(QFont::PercentageSpacing, 104);

    QPainterPath text;
    text.addText(0, 0, font, name);
    // Fit the name into the picture with room left for the extrusion.
    const QRectF box = text.boundingRect();
    const double scale = 520.0 / box.width();
    const double depth = 11;
    QTransform place;
    place.translate((kWidth - box.width() * scale - depth) / 2, (kHeight - box.height() * scale - depth) / 2);
    place.scale(scale, scale);
    place.translate(-box.left(), -box.top());
    const QPainterPath face = place.map(text);
    const QRectF faceBox = face.boundingRect();

    // A white halo keeps the letters clear of the set squares' lines.
    p.setPen(QPen(QColor(255, 255, 240, 170), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(face.translated(depth / 2, depth / 2));

    // Shadow on the background.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(120, 60, 0, 18));
        p.drawPath(face.translated(depth + 3 + i, depth + 5 + i));
    }

    // Extrusion, back to front, getting a little lighter toward the face.
    for (int i = int(depth); i >= 1; --i) {
        const double t = double(i) / depth;
        const QColor side(int(10 + 25 * (1 - t)), int(25 + 45 * (1 - t)), int(95 + 70 * (1 - t)));
        p.setBrush(side);
        p.setPen(QPen(side, 1.0));
        p.drawPath(face.translated(i, i));
    }

    // Face.
    QLinearGradient fill(0, faceBox.top(), 0, faceBox.bottom());
    fill.setColorAt(0.0, QColor(110, 190, 255));
    fill.setColorAt(0.5, QColor(30, 120, 240));
    fill.setColorAt(1.0, QColor(10, 70, 200));
    p.setBrush(fill);
    p.setPen(Qt::NoPen);
    p.drawPath(face);

    // Gloss: a white sheen on the upper part of each letter.
    p.save();
    p.setClipPath(face);
    QLinearGradient gloss(0, faceBox.top(), 0, faceBox.top() + faceBox.height() * 0.55);
    gloss.setColorAt(0.0, QColor(255, 255, 255, 150));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(faceBox, gloss);
    // A thin highlight along the upper-left edges.
    p.setPen(QPen(QColor(255, 255, 255, 200), 2.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(face.translated(1.5, 1.5));
    p.restore();

    p.setPen(QPen(QColor(5, 25, 90), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(face);
}

QImage DrawTitle()
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    DrawBackground(p);
    DrawSetSquares(p);
    DrawName(p);
    p.end();
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/title/titel.jpg");
    const QByteArray jpeg = qd::EncodeJpeg(DrawTitle(), 90);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (jpeg.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size()) {
        std::fprintf(stderr, "make_title: cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s: %lld bytes\n", qPrintable(path), static_cast<long long>(jpeg.size()));
    return 0;
}
