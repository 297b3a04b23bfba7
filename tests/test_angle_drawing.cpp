// The angle picture and the estimate overlay, checked on rendered images: legs, arc, letter place,
// the stroke of straight and full angles, the hatched estimate sector, and the reading of typed
// estimates (also absurdly long ones).
#include "exercise/AngleDrawing.h"

#include <gtest/gtest.h>

#include <QDir>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

using namespace qd;

namespace {
const QRgb kSilver = qRgb(192, 192, 192);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);

// A rendered drawing area with its vertex; coordinates are logical pixels.
struct Picture {
    QImage img;
    qreal dpr = 1.0;
    int xc = 0, yc = 0;

    QRgb At(int x, int y) const { return img.pixel(int(x * dpr), int(y * dpr)); }

    // Counts the device pixels of a colour whose logical centre, seen from the vertex, lies at a
    // distance and bearing (degrees clockwise from up, 0 to 360) accepted by `where`.
    int Count(QRgb colour, const std::function<bool(double dist, double bearing)>& where) const
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                if (img.pixel(x, y) != colour)
                    continue;
                const double dx = (x + 0.5) / dpr - (xc + 0.5), dy = (y + 0.5) / dpr - (yc + 0.5);
                double b = std::atan2(dx, -dy) * 180.0 / M_PI;
                if (b < 0)
                    b += 360.0;
                n += where(std::hypot(dx, dy), b) ? 1 : 0;
            }
        return n;
    }
};

QImage Blank(int w, int h, qreal dpr)
{
    QImage img(int(w * dpr), int(h * dpr), QImage::Format_RGB32);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::white);   // the drawing must clear it to silver itself
    return img;
}

Picture DrawAngle(int angle, int turn, const QString& letter = "a", int w = 413, int h = 316,
                  qreal dpr = 1.0)
{
    Picture p{Blank(w, h, dpr), dpr, w / 2, h / 2};
    Canvas c(p.img);
    ZeichneWinkelOn(c, c.width(), c.height(), angle, turn, letter);
    return p;
}

Picture DrawEstimate(int angle, int turn, const std::string& estimate, int w = 413, int h = 316,
                     qreal dpr = 1.0)
{
    Picture p = DrawAngle(angle, turn, "a", w, h, dpr);
    Canvas c(p.img);
    ZeichneSchaetzungOn(c, c.width(), c.height(), turn, estimate);
    return p;
}

// Is bearing b within [from, to] going clockwise (degrees, any turn count)?
bool Within(double b, double from, double to)
{
    const double span = std::fmod(std::fmod(to - from, 360.0) + 360.0, 360.0);
    const double off = std::fmod(std::fmod(b - from, 360.0) + 360.0, 360.0);
    return off <= span;
}

// Distance of a point (given by distance and bearing from the vertex) from the ray that leaves the
// vertex on bearing `ray`.
double DistToRay(double d, double b, double ray)
{
    const double diff = (b - ray) * M_PI / 180.0;
    return std::cos(diff) > 0 ? d * std::abs(std::sin(diff)) : d;
}

// Is the point inside the wedge swept clockwise from bearing `from` to `to`, or at most `tol` px
// from one of its two edges? (The sector's edges may lie half a pixel off the vertex.)
bool NearWedge(double d, double b, double from, double to, double tol)
{
    return Within(b, from, to) || DistToRay(d, b, from) <= tol || DistToRay(d, b, to) <= tol;
}

// The letter's own pixels: where the picture with the letter differs from the one without.
struct LetterInk {
    QRect box;          // logical bounding box of the changed pixels
    int changed = 0;
    int notFromSilver = 0;   // changed pixels that were not silver before (the letter hid something)
    int maxDist = 0, minDist = INT_MAX;   // logical distance of changed pixels from the vertex
};

LetterInk Letter(int angle, int turn, int w = 413, int h = 316, qreal dpr = 1.0)
{
    const Picture with = DrawAngle(angle, turn, "a", w, h, dpr);
    const Picture without = DrawAngle(angle, turn, "", w, h, dpr);
    LetterInk ink;
    for (int y = 0; y < with.img.height(); ++y)
        for (int x = 0; x < with.img.width(); ++x) {
            if (with.img.pixel(x, y) == without.img.pixel(x, y))
                continue;
            ++ink.changed;
            ink.notFromSilver += without.img.pixel(x, y) != kSilver;
            const int lx = int(x / dpr), ly = int(y / dpr);
            ink.box |= QRect(lx, ly, 1, 1);
            const int d = int(std::hypot(lx - with.xc, ly - with.yc));
            ink.maxDist = std::max(ink.maxDist, d);
            ink.minDist = std::min(ink.minDist, d);
        }
    return ink;
}

// Logical bounding box of the letter "a" in "Symbol" 12 pt as TextOut draws it with its top-left
// corner at (0, 0), found by drawing it alone.
QRect GlyphBox(qreal dpr)
{
    QImage img = Blank(60, 60, dpr);
    img.fill(kSilver);
    Canvas c(img);
    c.SetPenColor(Qt::black);
    c.SetBrushStyle(BrushStyle::Clear);
    c.SetFont("Symbol", 12);
    c.TextOut(20, 20, "a");
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != kSilver)
                box |= QRect(int(x / dpr), int(y / dpr), 1, 1);
    return box.translated(-20, -20);
}

QString ShotPath(const QString& name)
{
    QDir().mkpath(QD_SHOTS_DIR);
    return QString(QD_SHOTS_DIR) + "/" + name;
}
} // namespace

TEST(AngleGeometry, BearingPointCutsTowardZeroAfterTheMultiplication)
{
    struct Case { long double bearing; int r, dx, dy; } cases[] = {
        {0, 150, 0, -150},   {90, 150, 150, 0},    {180, 150, 0, 150},   {270, 150, -150, 0},
        {360, 150, 0, -150}, {45, 150, 106, -106}, {225, 150, -106, 106},
        {10, 100, 17, -98},      // -98.48 is cut to -98, not floored to -99
        {190, 100, -17, 98},     // -17.36 -> -17
        {405, 13, 9, -9},        {44.5L, 45, 31, -32},
    };
    for (const Case& k : cases)
        EXPECT_EQ(BearingPoint(206, 158, k.bearing, k.r), QPoint(206 + k.dx, 158 + k.dy))
            << "bearing " << double(k.bearing) << " r " << k.r;

    EXPECT_EQ(TruncToInt(3.9L), 3);
    EXPECT_EQ(TruncToInt(-3.9L), -3);
    EXPECT_EQ(TruncToInt(1e30L), INT_MAX);
    EXPECT_EQ(TruncToInt(-1e30L), INT_MIN);
    EXPECT_EQ(TruncToInt(std::numeric_limits<long double>::quiet_NaN()), 0);
}

TEST(AngleDrawing, FirstLegEndsOnTheSquareAndBothLegsAreDrawnUpToTheirEnds)
{
    struct Case { int turn, dx, dy; } cases[] = {
        {1, 150, -150}, {2, 150, 0}, {3, 150, 150}, {4, 0, 150},
        {5, -150, 150}, {6, -150, 0}, {7, -150, -150}, {8, 0, -150},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("turn " + std::to_string(k.turn));
        EXPECT_EQ(FirstLegEnd(206, 158, k.turn), QPoint(206 + k.dx, 158 + k.dy));
        EXPECT_EQ(FirstLegEnd(206, 158, k.turn + 8), QPoint(206 + k.dx, 158 + k.dy));

        // A right angle: the second leg lies 90 degrees clockwise, 150 px long (106 px on both
        // axes when diagonal, so a diagonal first leg is the longer one).
        const Picture p = DrawAngle(90, k.turn);
        const int sx = k.dx / 150, sy = k.dy / 150;     // unit steps along the first leg
        for (int i = 1; i < 150; ++i)
            ASSERT_EQ(p.At(p.xc + i * sx, p.yc + i * sy), kBlack) << "first leg, step " << i;
        EXPECT_EQ(p.At(p.xc + 150 * sx, p.yc + 150 * sy), kSilver) << "end point is left out";

        const int tx = -sy, ty = sx;                    // 90 degrees clockwise on the screen
        const int len2 = (tx != 0 && ty != 0) ? 106 : 150;
        for (int i = 1; i < len2; ++i)
            ASSERT_EQ(p.At(p.xc + i * tx, p.yc + i * ty), kBlack) << "second leg, step " << i;
        EXPECT_EQ(p.At(p.xc + len2 * tx, p.yc + len2 * ty), kSilver);
        EXPECT_EQ(p.At(0, 0), kSilver) << "the area is cleared to silver";
        EXPECT_EQ(p.At(412, 315), kSilver);
    }
}

TEST(AngleDrawing, RightAngleTurnedUpHasItsArcInTheUpperRightQuarter)
{
    const Picture p = DrawAngle(90, 8);
    for (int i = 1; i < 150; ++i) {
        ASSERT_EQ(p.At(p.xc, p.yc - i), kBlack) << "first leg straight up, " << i;
        ASSERT_EQ(p.At(p.xc + i, p.yc), kBlack) << "second leg straight right, " << i;
    }
    EXPECT_EQ(p.At(p.xc, p.yc + 1), kSilver);
    EXPECT_EQ(p.At(p.xc - 1, p.yc), kSilver);
    auto ring = [](double lo, double hi) {
        return [=](double d, double b) { return d > 35 && d < 45 && b > lo && b < hi; };
    };
    EXPECT_GT(p.Count(kBlack, ring(3, 87)), 40) << "arc in the upper right quarter";
    EXPECT_EQ(p.Count(kBlack, ring(93, 357)), 0) << "nothing of the arc elsewhere";
    EXPECT_EQ(p.At(p.xc - 3, p.yc), kSilver) << "no vertex stroke for a right angle";
}

TEST(AngleDrawing, StraightAngleHasHalfArcLegsOnOneLineAndAVertexStroke)
{
    // first leg unit step, its length, second leg length, a pixel of the stroke off both legs
    struct Case { int turn, sx, sy, len1, len2, strokeX, strokeY; } cases[] = {
        {1, 1, -1, 150, 106, -3, -3},   // odd turn: diagonal first leg of 212 px
        {2, 1, 0, 150, 150, 0, -3},
        {4, 0, 1, 150, 150, -3, 0},
        {7, -1, -1, 150, 106, 3, -3},
    };
    for (qreal dpr : {1.0, 2.0})
        for (const Case& k : cases) {
            SCOPED_TRACE("turn " + std::to_string(k.turn) + " dpr " + std::to_string(dpr));
            const Picture p = DrawAngle(180, k.turn, "a", 413, 316, dpr);
            EXPECT_EQ(p.At(p.xc + (k.len1 - 1) * k.sx, p.yc + (k.len1 - 1) * k.sy), kBlack);
            EXPECT_EQ(p.At(p.xc + k.len1 * k.sx, p.yc + k.len1 * k.sy), kSilver);
            EXPECT_EQ(p.At(p.xc - (k.len2 - 1) * k.sx, p.yc - (k.len2 - 1) * k.sy), kBlack);
            EXPECT_EQ(p.At(p.xc - k.len2 * k.sx, p.yc - k.len2 * k.sy), kSilver);
            EXPECT_EQ(p.At(p.xc + k.strokeX, p.yc + k.strokeY), kBlack) << "stroke";
            EXPECT_EQ(p.At(p.xc - k.strokeX, p.yc - k.strokeY), kSilver) << "stroke end left out";

            // The half circle swept clockwise from the first leg.
            const double b1 = 45.0 * k.turn;
            const int inside = p.Count(kBlack, [&](double d, double b) {
                return d > 35 && d < 45 && Within(b, b1 + 5, b1 + 175); });
            const int outside = p.Count(kBlack, [&](double d, double b) {
                return d > 35 && d < 45 && Within(b, b1 + 185, b1 + 355); });
            EXPECT_GT(inside, 80 * dpr);
            EXPECT_EQ(outside, 0);
        }
}

TEST(AngleDrawing, FullAngleHasCircleStrokeAndLetterOppositeTheLegs)
{
    for (qreal dpr : {1.0, 2.0})
        for (int turn : {2, 5}) {
            SCOPED_TRACE("turn " + std::to_string(turn) + " dpr " + std::to_string(dpr));
            const Picture p = DrawAngle(360, turn, "a", 532, 427, dpr);
            EXPECT_EQ(p.xc, 266);
            EXPECT_EQ(p.yc, 213);
            for (int sector = 0; sector < 12; ++sector)
                EXPECT_GT(p.Count(kBlack, [&](double d, double b) {
                              return d > 37 && d < 42 && Within(b, sector * 30 + 2, sector * 30 + 28); }),
                          5) << "circle, sector " << sector;
            const QPoint end = FirstLegEnd(p.xc, p.yc, turn);
            EXPECT_EQ(p.At((p.xc + end.x()) / 2, (p.yc + end.y()) / 2), kBlack) << "legs coincide";
            // Nothing on the opposite side but the circle and the letter.
            EXPECT_EQ(p.At(2 * p.xc - (p.xc + end.x()) / 2, 2 * p.yc - (p.yc + end.y()) / 2), kSilver);
            const QPoint strokeFrom = turn == 2 ? QPoint(0, -3) : QPoint(-3, -3);
            EXPECT_EQ(p.At(p.xc + strokeFrom.x(), p.yc + strokeFrom.y()), kBlack) << "stroke";

            // The letter 13 px from the vertex on the bearing opposite the legs (270 for turn 2,
            // 45 for turn 5), its text corner moved by (-6, -12).
            const QPoint at = turn == 2 ? QPoint(-13, 0) : QPoint(9, -9);
            const LetterInk ink = Letter(360, turn, 532, 427, dpr);
            ASSERT_GT(ink.changed, 10);
            EXPECT_EQ(ink.box, GlyphBox(dpr).translated(p.xc + at.x() - 6, p.yc + at.y() - 12));
            EXPECT_LT(ink.maxDist, 35) << "letter close to the vertex, inside the circle";
        }
}

TEST(AngleDrawing, LetterStandsInsideTheArcFromNinetyDegreesOn)
{
    // turn, angle, point on the bisector at 13 or 45 px (offset from the vertex)
    const struct Case { int turn, angle, px, py; bool inside; } cases[] = {
        {8, 90, 9, -9, true},    // bisector 45 degrees, 13 px
        {8, 89, 31, -32, false}, // bisector 44.5 degrees, 45 px
        {3, 120, -3, 12, true},  // bisector 195 degrees: (-3.36, 12.56) is cut to (-3, 12)
        {6, 30, -43, -11, false},
        // Half an odd angle is not rounded: 157.5 and 155.5 degrees, not 157 and 155.
        {1, 225, 4, 12, true},
        {3, 41, 18, 40, false},
    };
    for (qreal dpr : {1.0, 2.0})
        for (const Case& k : cases) {
            SCOPED_TRACE("angle " + std::to_string(k.angle) + " turn " + std::to_string(k.turn) +
                         " dpr " + std::to_string(dpr));
            const LetterInk ink = Letter(k.angle, k.turn, 413, 316, dpr);
            ASSERT_GT(ink.changed, 10);
            // The text's top-left corner is the bisector point moved by (-6, -12).
            const QRect expected = GlyphBox(dpr).translated(206 + k.px - 6, 158 + k.py - 12);
            EXPECT_EQ(ink.box, expected) << "ink at " << ink.box.x() << "," << ink.box.y()
                << ", expected at " << expected.x() << "," << expected.y();
            EXPECT_EQ(ink.notFromSilver, 0) << "the letter is drawn transparently";
            if (k.inside)
                EXPECT_LT(ink.maxDist, 30);
            else
                EXPECT_GT(ink.minDist, 28);
        }
}

TEST(AngleDrawing, VertexStrokeOnlyForMultiplesOf180)
{
    const std::pair<int, bool> cases[] = {{180, true}, {360, true}, {179, false}, {181, false}, {90, false}, {45, false}};
    for (auto [angle, stroke] : cases) {
        const Picture p = DrawAngle(angle, 8);
        EXPECT_EQ(p.At(p.xc - 3, p.yc) == kBlack, stroke) << angle;
        EXPECT_EQ(p.At(p.xc + 2, p.yc) == kBlack, stroke || angle == 90) << angle;
    }
}

TEST(EstimateFromText, ReadsLeadingDigitsAndReducesWhatDoesNotFit32Bits)
{
    const std::pair<std::string, int> cases[] = {
        {"30,5", 30}, {",5", 0}, {"", 0}, {"   42", 42}, {"007", 7}, {"360", 360}, {"400", 400},
        {"12a4", 12}, {"-5", 0}, {" ,", 0}, {"2147483647", 2147483647},
        {"2147483648", 128},                              // 2^31 = 5965232 * 360 + 128
        {"1" + std::string(49, '0'), 280},                // 10^k mod 360 is 280 for k >= 3
        {std::string(50, '9') + ",5", 279},               // 10^50 - 1
        {"00000000000000000000000000000000000000045", 45}, // many digits, small value
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(EstimateFromText(text), value) << '"' << text << '"';
}

TEST(EstimateOverlay, MultiplesOf360FillTheWholeSmallDiscWithATransparentHatch)
{
    for (qreal dpr : {1.0, 2.0})
        for (const char* estimate : {"0", "360", "720", ""}) {
            SCOPED_TRACE(std::string("estimate ") + estimate + " dpr " + std::to_string(dpr));
            const Picture p = DrawEstimate(120, 3, estimate, 413, 316, dpr);
            for (int oct = 0; oct < 8; ++oct) {
                EXPECT_GT(p.Count(kRed, [&](double d, double b) {
                              return d > 4 && d < 22 && Within(b, oct * 45 + 3, oct * 45 + 42); }),
                          8) << "hatch in octant " << oct;
                EXPECT_GT(p.Count(kRed, [&](double d, double b) {
                              return d > 23 && d < 27 && Within(b, oct * 45 + 3, oct * 45 + 42); }),
                          4) << "red outline in octant " << oct;
            }
            EXPECT_GT(p.Count(kSilver, [](double d, double) { return d < 22; }),
                      p.Count(kRed, [](double d, double) { return d < 22; }))
                << "between the hatch lines the picture stays visible";
            // The angle's second leg (bearing 255) stays visible under the hatch.
            EXPECT_GT(p.Count(kBlack, [](double d, double b) { return d > 3 && d < 22 && Within(b, 250, 260); }),
                      8 * dpr);
            // The ray of 100 px (70 px on both axes) lies on the first leg, which it covers red.
            EXPECT_EQ(p.At(p.xc + 69, p.yc + 69), kRed);
            EXPECT_EQ(p.At(p.xc + 70, p.yc + 70), kBlack) << "the ray ends at 100 px";
        }
}

TEST(EstimateOverlay, EstimateOf400ShowsASectorOf40DegreesFromTheFirstLeg)
{
    for (qreal dpr : {1.0, 2.0})
        for (int turn : {3, 8}) {
            SCOPED_TRACE("turn " + std::to_string(turn) + " dpr " + std::to_string(dpr));
            const Picture p = DrawEstimate(120, turn, "400", 532, 427, dpr);
            const double b1 = 45.0 * turn;
            EXPECT_GT(p.Count(kRed, [&](double d, double b) {
                          return d > 3 && d < 23 && Within(b, b1 + 4, b1 + 36); }),
                      20 * dpr * dpr) << "hatch inside the wedge";
            // (On the finer image the outline is a logical pixel wide, not a device pixel, and its
            // join at the vertex reaches half a logical pixel further.)
            const double tolerance = dpr > 1 ? 2.1 : 1.6;
            EXPECT_EQ(p.Count(kRed, [&](double d, double b) {
                          return !NearWedge(d, b, b1, b1 + 40, tolerance); }),
                      0) << "no red outside the wedge and its ray";
            EXPECT_EQ(p.Count(kRed, [&](double d, double b) {
                          return d > 27 && DistToRay(d, b, b1 + 40) > 1.5; }),
                      0) << "outside the sector only the ray is red";
            // The ray on bearing 45 * turn + 40, 100 px long (its end point cut to whole pixels);
            // one pixel per step along its main axis, at least cos 45 of the length.
            EXPECT_GT(p.Count(kRed, [&](double d, double b) {
                          return d > 30 && d < 99 && DistToRay(d, b, b1 + 40) <= 1.5; }),
                      45 * dpr);
            EXPECT_EQ(p.Count(kRed, [&](double d, double) { return d > 101.5; }), 0);
        }
}

TEST(EstimateOverlay, HugePastedEstimateDrawsLikeItsRemainder)
{
    const std::string huge = "1" + std::string(49, '0') + ",75";   // remainder 280
    for (int turn : {1, 6}) {
        const Picture a = DrawEstimate(45, turn, huge);
        const Picture b = DrawEstimate(45, turn, "280");
        EXPECT_TRUE(a.img == b.img) << "turn " << turn;
        const Picture c = DrawEstimate(45, turn, "2147483648");  // just beyond 32 bits: 128
        const Picture d = DrawEstimate(45, turn, "128");
        EXPECT_TRUE(c.img == d.img) << "turn " << turn;
    }
    // The largest value that fits is drawn unreduced, without overflow.
    const Picture e = DrawEstimate(45, 8, "2147483647");
    EXPECT_GT(e.Count(kRed, [](double d, double) { return d > 30; }), 50);
}

TEST(AngleDrawing, WritesRendersToLookAt)
{
    struct Shot { const char* name; int angle, turn; const char* estimate; int w, h; qreal dpr; } shots[] = {
        {"angle_045_turn3.png", 45, 3, nullptr, 413, 316, 1},
        {"angle_090_turn8.png", 90, 8, nullptr, 413, 316, 1},
        {"angle_180_turn1.png", 180, 1, nullptr, 413, 316, 1},
        {"angle_300_turn6.png", 300, 6, nullptr, 413, 316, 1},
        {"angle_360_turn2.png", 360, 2, nullptr, 532, 427, 1},
        {"estimate_120_turn3_400.png", 120, 3, "400", 413, 316, 1},
        {"estimate_060_turn5_0.png", 60, 5, "0", 413, 316, 1},
        {"estimate_200_turn7_150.png", 200, 7, "150", 532, 427, 2},
    };
    for (const Shot& s : shots) {
        const Picture p = s.estimate ? DrawEstimate(s.angle, s.turn, s.estimate, s.w, s.h, s.dpr)
                                     : DrawAngle(s.angle, s.turn, "a", s.w, s.h, s.dpr);
        const QString path = ShotPath(s.name);
        ASSERT_TRUE(p.img.save(path)) << path.toStdString();
        const QImage back(path);
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), p.img.convertToFormat(QImage::Format_RGB32))
            << s.name;
    }
}
