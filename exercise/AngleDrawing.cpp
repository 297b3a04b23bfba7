#include "exercise/AngleDrawing.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace qd {

namespace {
const QColor kSilver(192, 192, 192);
const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);

constexpr int kLegLength = 150;       // second leg; half side of the first leg's square
constexpr int kArcRadius = 40;
constexpr int kEstimateRay = 100;
constexpr int kEstimateRadius = 25;

// 45 * turn in degrees, in a wide type so that no turn can overflow.
long double TurnBearing(int angleTurn) { return 45.0L * angleTurn; }
} // namespace

long double BearingToRadians(long double bearingDeg)
{
    constexpr long double pi = std::numbers::pi_v<long double>;
    return bearingDeg / 360 * 2 * pi - pi / 2;
}

int TruncToInt(long double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<long double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<long double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(std::trunc(v));
}

QPoint BearingPoint(int xc, int yc, long double bearingDeg, int r)
{
    const long double theta = BearingToRadians(bearingDeg);
    return {xc + TruncToInt(std::cos(theta) * r), yc + TruncToInt(std::sin(theta) * r)};
}

QPoint FirstLegEnd(int xc, int yc, int angleTurn)
{
    // Offsets for turn 8 (up), 1, ..., 7, clockwise in steps of 45 degrees.
    static constexpr int dx[8] = {0, 150, 150, 150, 0, -150, -150, -150};
    static constexpr int dy[8] = {-150, -150, 0, 150, 150, 150, 0, -150};
    const int i = ((angleTurn % 8) + 8) % 8;
    return {xc + dx[i], yc + dy[i]};
}

void ZeichneWinkelOn(Canvas& c, int width, int height, int angle, int angleTurn,
                     const QString& letterKey)
{
    const long double bearing2 = TurnBearing(angleTurn) + angle;
    const int xc = width / 2, yc = height / 2;
    const QPoint p1 = FirstLegEnd(xc, yc, angleTurn);

    c.SetBrushColor(kSilver);
    c.SetBrushStyle(BrushStyle::Solid);
    c.SetPenColor(kSilver);
    c.Rectangle(0, 0, width, height);

    c.SetPenColor(kBlack);
    c.SetBrushStyle(BrushStyle::Clear);
    c.SetFont("Symbol", 12);

    if (angle == 360)
        c.Ellipse(xc - kArcRadius, yc - kArcRadius, xc + kArcRadius, yc + kArcRadius);

    const QPoint p2 = BearingPoint(xc, yc, bearing2, kLegLength);
    c.SetPenWidth(1);
    c.Line(xc, yc, p2.x(), p2.y());
    c.Line(xc, yc, p1.x(), p1.y());

    // Counterclockwise from the second leg back to the first is the inside of the angle.
    c.SetPenWidth(1);
    c.Arc(xc - kArcRadius, yc - kArcRadius, xc + kArcRadius, yc + kArcRadius,
          p2.x(), p2.y(), p1.x(), p1.y());

    // From 90 degrees on the letter stands inside the arc, close to the vertex; acute angles
    // leave no room there, so their letter stands outside the arc.
    const int rho = angle >= 90 ? 13 : 45;
    const QPoint at = BearingPoint(xc, yc, TurnBearing(angleTurn) + angle / 2.0L, rho);
    c.TextOut(at.x() - 6, at.y() - 12, letterKey);

    if (angle % 180 == 0) {
        // A short stroke across the vertex, perpendicular to the first leg, marks where the
        // legs meet when they lie on one line.
        switch (((angleTurn % 4) + 4) % 4) {
        case 1: c.Line(xc - 3, yc - 3, xc + 3, yc + 3); break;
        case 2: c.Line(xc, yc - 3, xc, yc + 3); break;
        case 3: c.Line(xc + 3, yc - 3, xc - 3, yc + 3); break;
        default: c.Line(xc - 3, yc, xc + 3, yc); break;
        }
    }
}

int EstimateFromText(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    // The exact value while it fits, and its remainder modulo 360 all along, so that a value
    // that outgrows 32 bits can still be reduced without ever holding it whole.
    std::int64_t exact = 0;
    int remainder = 0;
    bool fits = true;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        remainder = (remainder * 10 + digit) % 360;
        if (fits) {
            exact = exact * 10 + digit;
            fits = exact <= INT32_MAX;
        }
    }
    return fits ? static_cast<int>(exact) : remainder;
}

void ZeichneSchaetzungOn(Canvas& c, int width, int height, int angleTurn,
                         const std::string& estimateText)
{
    const int e = EstimateFromText(estimateText);
    const long double bearing = TurnBearing(angleTurn) + e;
    const int xc = width / 2, yc = height / 2;
    // Only the direction of the first leg counts for the sector.
    const QPoint first = FirstLegEnd(xc, yc, angleTurn);

    c.SetBrushColor(kSilver);
    c.SetPenColor(kRed);
    c.SetBrushStyle(BrushStyle::DiagCross);
    c.SetBrushColor(kRed);

    const QPoint end = BearingPoint(xc, yc, bearing, kEstimateRay);
    c.Line(xc, yc, end.x(), end.y());
    c.Pie(xc - kEstimateRadius, yc - kEstimateRadius, xc + kEstimateRadius, yc + kEstimateRadius,
          end.x(), end.y(), first.x(), first.y());
}

} // namespace qd
