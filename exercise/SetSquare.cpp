#include "exercise/SetSquare.h"

#include <QDebug>
#include <array>
#include <cmath>
#include <stdexcept>

namespace qd {

namespace {

const QColor kSilver(192, 192, 192);
const QColor kRed(255, 0, 0);
constexpr long double kPi = 3.141592653589793238462643383279502884L;

int CheckedVariant(int variant)
{
    if (variant < 1 || variant > 8)
        throw std::out_of_range("set square variant out of range");
    return variant;
}

} // namespace

const GeoPictureInfo& GeoPictureTable(int picture)
{
    static const std::array<GeoPictureInfo, 4> table = {{
        {"Geo1", 1692, 4606, 6593, 7060, 4143, 4606, 0},
        {"Geo2", 1692, 4606, 6593, 7060, 4143, 7059, 180},
        {"Geo3", 3274, 3233, 6743, 6701, 5010.5, 4965.5, 45},
        {"Geo4", 2401, 4094, 5870, 7563, 4137.5, 5829.5, 135},
    }};
    if (picture < 1 || picture > 4)
        throw std::out_of_range("set square picture out of range");
    return table[size_t(picture - 1)];
}

const PlaceableMetafile& GeoPicture(int picture)
{
    static std::array<PlaceableMetafile, 4> pictures;
    static std::array<bool, 4> tried{};
    const GeoPictureInfo& info = GeoPictureTable(picture);
    const size_t i = size_t(picture - 1);
    if (!tried[i]) {
        tried[i] = true;
        if (!LoadMetafileResource(info.name, pictures[i]))
            qWarning("set square picture %s cannot be loaded", info.name);
    }
    return pictures[i];
}

GeoGeometry GeoLayout(int W, int H, int variant, long double s)
{
    CheckedVariant(variant);
    GeoGeometry g;
    const int S = std::min(W, H);
    const bool band = variant <= 4;
    g.target = band ? QRect(0, 0, W, W / 2) : QRect(0, 0, S, S);
    g.picture = (variant + 1) / 2;
    switch (g.picture) {
    case 1: g.vertex = {W / 2, 0}; break;
    case 2: g.vertex = {W / 2, W / 2}; break;
    default: g.vertex = {S / 2, S / 2}; break;
    }
    const int cx = g.vertex.x(), cy = g.vertex.y();

    static const long double phiOffset[] = {0, 0, 0, 0, -45, 45, -135, 135};
    const long double phi = s + phiOffset[variant - 1];
    const long double rad = phi / 360 * 2 * kPi;
    const int tc = int(std::trunc(300 * std::cos(rad)));   // std::cos on long double: extended
    const int ts = int(std::trunc(300 * std::sin(rad)));
    // Signs of the cosine and sine terms, then the first leg's end and the arc's two directions.
    static const int signX[] = {-1, 1, -1, 1, -1, 1, -1, 1};
    static const int signY[] = {1, 1, -1, -1, 1, 1, 1, 1};
    g.secondLegEnd = {cx + signX[variant - 1] * tc, cy + signY[variant - 1] * ts};
    const QPoint X = g.secondLegEnd;
    switch (variant) {
    case 1: g.firstLegEnd = {0, cy}; g.arcStart = {cx - 100, cy}; g.arcEnd = X; break;
    case 2: g.firstLegEnd = {W, cy}; g.arcStart = X; g.arcEnd = {cx + 100, cy}; break;
    case 3: g.firstLegEnd = {0, cy}; g.arcStart = X; g.arcEnd = {cx - 100, cy}; break;
    case 4: g.firstLegEnd = {W, cy}; g.arcStart = {cx + 100, cy}; g.arcEnd = X; break;
    case 5: g.firstLegEnd = {cx - 200, cy - 200}; g.arcStart = {cx - 100, cy - 100}; g.arcEnd = X; break;
    case 6: g.firstLegEnd = {cx + 200, cy + 200}; g.arcStart = X; g.arcEnd = {cx + 100, cy + 100}; break;
    case 7: g.firstLegEnd = {cx + 200, cy - 200}; g.arcStart = {cx + 100, cy - 100}; g.arcEnd = X; break;
    case 8: g.firstLegEnd = {cx - 200, cy + 200}; g.arcStart = X; g.arcEnd = {cx - 100, cy + 100}; break;
    }
    return g;
}

void DrawGeoOn(Canvas& c, int W, int H, int variant, long double s)
{
    const GeoGeometry g = GeoLayout(W, H, variant, s);
    const int cx = g.vertex.x(), cy = g.vertex.y();

    c.SetBrushColor(kSilver);
    c.SetBrushStyle(BrushStyle::Solid);
    c.FillRect(0, 0, std::max(W, c.width()), std::max(H, c.height()));

    // Stretched onto its target, the picture's protractor centre O falls up to a pixel away from the
    // vertex (its box's fractions are not whole pixels), and the long edge, which runs through O,
    // would run on the row or diagonal beside the red first leg, or with its pieces rounded to both.
    // The picture is moved by that fraction of a pixel, so that O lies on the vertex.
    const PlaceableMetafile& picture = GeoPicture(g.picture);
    const GeoPictureInfo& info = GeoPictureTable(g.picture);
    c.Paint([&](QPainter& p) {
        const QRectF target(g.target);
        const QPointF o = picture.MapPoint(p, target, {info.ox, info.oy});
        picture.Play(p, target.translated(QPointF(g.vertex) - o));
    });

    c.SetPenWidth(1);
    c.SetPenColor(kRed);
    c.MoveTo(cx, cy);
    c.LineTo(g.firstLegEnd.x(), g.firstLegEnd.y());
    c.Arc(cx - 49, cy - 49, cx + 50, cy + 50, g.arcStart.x(), g.arcStart.y(), g.arcEnd.x(), g.arcEnd.y());
    c.MoveTo(cx, cy);
    c.LineTo(g.secondLegEnd.x(), g.secondLegEnd.y());
}

} // namespace qd
