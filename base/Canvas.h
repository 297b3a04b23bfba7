#pragma once
// Canvas: drawing with the rules the exercise window's pictures were designed for, on top of a QImage
// that may have a device pixel ratio (coordinates are always logical pixels).
//  - a pen (colour, width; widths 0 and 1 are a thin line, ThinLineWidth below) and a brush (colour; solid, clear or diagonal
//    cross-hatch); the hatch leaves what lies beneath visible;
//  - rectangles and lines exclude their right/bottom edge and their end point;
//  - Arc and Pie run counterclockwise on the screen from the direction of a start point to the direction
//    of an end point, seen from the centre of the bounding box; equal directions give the whole
//    circle or disc;
//  - TextOut puts the text's top-left corner at a point; with a solid brush the text background is
//    the brush colour, otherwise transparent.
// A font named "Symbol" shows the letters a, b, g, d, e as the Greek letters alpha to epsilon.
// The Canvas does not own the image and keeps no state beyond its pen, brush and font.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

namespace qd {

enum class BrushStyle { Solid, Clear, DiagCross };

class Canvas {
public:
    explicit Canvas(QImage& image);

    QImage& image() { return img; }
    int width() const;    // logical size of the image
    int height() const;

    // pen
    void SetPenColor(QColor c) { penColor = c; }
    void SetPenWidth(int w) { penWidth = w; }
    QColor PenColor() const { return penColor; }
    int PenWidth() const { return penWidth; }
    // brush
    void SetBrushColor(QColor c) { brushColor = c; }
    void SetBrushStyle(BrushStyle s) { brushStyle = s; }
    // font: family as the program names it, size in points (at 96 dots per inch)
    void SetFont(const QString& family, int points, bool bold = false);
    QString FontFamily() const { return fontFamily; }

    void FillRect(int x1, int y1, int x2, int y2);           // brush only
    void Rectangle(int x1, int y1, int x2, int y2);          // pen outline, brush inside
    void MoveTo(int x, int y) { pos = {x, y}; }
    void LineTo(int x, int y);
    void Line(int x1, int y1, int x2, int y2) { MoveTo(x1, y1); LineTo(x2, y2); }
    void Ellipse(int x1, int y1, int x2, int y2);            // pen outline, brush inside
    void Arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye);
    void Pie(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye);
    void TextOut(int x, int y, const QString& text);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    // Draws a picture scaled into the rectangle [x1, x2) x [y1, y2).
    void StretchDraw(int x1, int y1, int x2, int y2, const QImage& picture);
    void Draw(int x, int y, const QImage& picture);          // opaque, unscaled
    // Direct painting for what the rules above do not cover (vector pictures): the painter is in
    // logical coordinates, without antialiasing.
    template <class F> void Paint(F&& f) { QPainter p(&img); f(p); }

    // The QFont that TextOut uses, and the text it really draws (Greek letters for "Symbol").
    QFont Font() const;
    QString DisplayText(const QString& text) const;

    // Start angle and counterclockwise span, in degrees, of an arc from the direction of (xs, ys) to
    // the direction of (xe, ye) around (cx, cy): span in (0, 360], 360 when the directions coincide.
    static void ArcAngles(double cx, double cy, double xs, double ys, double xe, double ye,
                          double& startDeg, double& spanDeg);

private:
    void Prepare(QPainter& p, bool withPen, bool withBrush) const;
    QBrush MakeBrush() const;
    void ArcOrPie(bool pie, int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye);

    QImage& img;
    QColor penColor = Qt::black;
    int penWidth = 1;
    QColor brushColor = Qt::white;
    BrushStyle brushStyle = BrushStyle::Solid;
    QString fontFamily = "MS Sans Serif";
    int fontPoints = 8;
    bool fontBold = false;
    QPoint pos;
};

// Thin lines on a high-density image. A line the pictures draw one pixel wide is one logical pixel
// wide at every device pixel ratio: the ratio rounded, in whole device pixels (1 at 1 and 1.25, 2 at
// 1.5 and 2), the same all along the line, never one pixel here and two there.
int ThinLineWidth(qreal devicePixelRatio);
// The device pixel of a logical coordinate: the coordinate scaled and rounded to a whole pixel, as
// vector pictures put their points.
int DevicePixel(int logical, qreal devicePixelRatio);
// Draws a thin line in device pixels on a painter whose coordinates are device pixels: every pixel
// of the line from `from` to `to` (both included) gets a square of width x width pixels, its
// top-left corner (width - 1) / 2 pixels above and left of the pixel, so that lines of different
// pictures through the same point cover the same pixels.
void StampLine(QPainter& devicePainter, QPoint from, QPoint to, int width, const QColor& colour);

// Character height in pixels of a font size in points on the 96 dots-per-inch screen the layout was
// made for (8 points -> 11 px, 10 -> 13, 12 -> 16, 14 -> 19, 28 -> 37).
int PointsToPixels(int points);

// The family that stands in for a name the program uses ("Symbol" -> a serif font with Greek letters).
QString FamilyFor(const QString& name);

// Greek letter for a key letter a, b, g, d, e (others unchanged), for texts in the "Symbol" font.
QString SymbolText(const QString& text);

} // namespace qd
