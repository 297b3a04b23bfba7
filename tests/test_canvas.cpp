// The canvas keeps the drawing rules the pictures were designed with: exclusive rectangle edges and
// line ends, counterclockwise arcs between two directions, whole circles for equal directions.
#include "base/Canvas.h"

#include <gtest/gtest.h>

using namespace qd;

namespace {
const QRgb kSilver = qRgb(192, 192, 192);

QImage Blank(int w, int h, qreal dpr = 1.0)
{
    QImage img(int(w * dpr), int(h * dpr), QImage::Format_RGB32);
    img.setDevicePixelRatio(dpr);
    img.fill(kSilver);
    return img;
}
} // namespace

TEST(Canvas, RectangleExcludesRightAndBottomEdge)
{
    for (qreal dpr : {1.0, 2.0}) {
        QImage img = Blank(40, 40, dpr);
        Canvas c(img);
        c.SetPenColor(Qt::green);
        c.SetBrushColor(Qt::green);
        c.Rectangle(10, 18, 17, 27);   // a 7 x 9 block
        auto at = [&](int x, int y) { return img.pixel(int(x * dpr), int(y * dpr)); };
        EXPECT_EQ(at(10, 18), qRgb(0, 255, 0));
        EXPECT_EQ(at(16, 26), qRgb(0, 255, 0));
        EXPECT_EQ(at(17, 20), kSilver) << "dpr " << dpr;
        EXPECT_EQ(at(12, 27), kSilver) << "dpr " << dpr;
        EXPECT_EQ(at(9, 20), kSilver);
        EXPECT_EQ(at(12, 17), kSilver);
    }
}

TEST(Canvas, ThinLineLeavesOutItsEndPoint)
{
    QImage img = Blank(40, 40);
    Canvas c(img);
    c.SetPenColor(Qt::black);
    c.Line(5, 22, 5, 27);
    for (int y = 22; y < 27; ++y)
        EXPECT_EQ(img.pixel(5, y), qRgb(0, 0, 0)) << y;
    EXPECT_EQ(img.pixel(5, 27), kSilver);
    EXPECT_EQ(img.pixel(5, 21), kSilver);
}

TEST(Canvas, ArcAnglesRunCounterclockwiseOnScreen)
{
    struct Case { int xs, ys, xe, ye; double start, span; } cases[] = {
        {10, 0, 0, -10, 0, 90},     // right to up: a quarter counterclockwise
        {0, -10, 10, 0, 90, 270},   // up to right: three quarters
        {10, 0, 20, 0, 0, 360},     // same direction, other distance: whole circle
        {-5, 0, 10, 0, 180, 180},
        {0, 10, -10, 0, -90, 270},  // down to left
    };
    for (const Case& k : cases) {
        double start, span;
        Canvas::ArcAngles(0, 0, k.xs, k.ys, k.xe, k.ye, start, span);
        EXPECT_NEAR(span, k.span, 1e-9) << k.xs << "," << k.ys << " -> " << k.xe << "," << k.ye;
        EXPECT_NEAR(std::fmod(start + 360.0, 360.0), std::fmod(k.start + 360.0, 360.0), 1e-9);
    }
}

TEST(Canvas, PieWithEqualDirectionsFillsTheDiscAndHatchKeepsBackground)
{
    QImage img = Blank(60, 60);
    Canvas c(img);
    c.SetPenColor(Qt::red);
    c.SetBrushColor(Qt::red);
    c.SetBrushStyle(BrushStyle::Solid);
    c.Pie(5, 5, 55, 55, 50, 30, 40, 30);   // both directions point right
    EXPECT_EQ(img.pixel(15, 30), qRgb(255, 0, 0)) << "left half must be filled too";
    EXPECT_EQ(img.pixel(30, 45), qRgb(255, 0, 0));

    QImage hatched = Blank(60, 60);
    Canvas h(hatched);
    h.SetPenColor(Qt::red);
    h.SetBrushColor(Qt::red);
    h.SetBrushStyle(BrushStyle::DiagCross);
    h.Pie(5, 5, 55, 55, 50, 30, 40, 30);
    int red = 0, silver = 0;
    for (int y = 15; y < 45; ++y)
        for (int x = 15; x < 45; ++x)
            (hatched.pixel(x, y) == qRgb(255, 0, 0) ? red : hatched.pixel(x, y) == kSilver ? silver : red) += 1;
    EXPECT_GT(red, 50);
    EXPECT_GT(silver, 300) << "the hatch must leave the background visible";
}

TEST(Canvas, SolidBrushGivesTextAnOpaqueBackground)
{
    QImage img = Blank(100, 30);
    img.fill(Qt::white);
    Canvas c(img);
    c.SetFont("Arial", 10);
    c.SetBrushColor(QColor(192, 192, 192));
    c.SetBrushStyle(BrushStyle::Solid);
    c.TextOut(2, 2, "0 ");
    EXPECT_EQ(img.pixel(2 + c.TextWidth("0 ") - 1, 4), kSilver);
    c.SetBrushStyle(BrushStyle::Clear);
    QImage clear(100, 30, QImage::Format_RGB32);
    clear.fill(Qt::white);
    Canvas c2(clear);
    c2.SetFont("Arial", 10);
    c2.SetBrushStyle(BrushStyle::Clear);
    c2.TextOut(2, 2, "0 ");
    EXPECT_EQ(clear.pixel(2 + c2.TextWidth("0 ") - 1, 4), qRgb(255, 255, 255));
}

TEST(Canvas, PointSizesGiveTheDesignedCharacterHeights)
{
    const std::pair<int, int> cases[] = {{8, 11}, {10, 13}, {12, 16}, {14, 19}, {28, 37}};
    for (auto [pt, px] : cases)
        EXPECT_EQ(PointsToPixels(pt), px) << pt;
    EXPECT_EQ(SymbolText("abgde"), QString::fromUtf8("αβγδε"));
}
