// The set square view: the four pictures as built, where the red angle goes for each of the eight
// variants (on the protractor centre, opening by the right amount into the set square's body), and
// what the drawing leaves on the drawing area.
#include "exercise/SetSquare.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace qd;

namespace {

const QRgb kSilver = qRgb(192, 192, 192);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlack = qRgb(0, 0, 0);
constexpr double kPi = 3.14159265358979323846;

// The pictures as designed: bounding box, protractor centre O and clockwise turn of the set square.
struct Pic { const char* name; int left, top, right, bottom; double ox, oy; int turn; };
const Pic kPics[4] = {
    {"Geo1", 1692, 4606, 6593, 7060, 4143, 4606, 0},
    {"Geo2", 1692, 4606, 6593, 7060, 4143, 7059, 180},
    {"Geo3", 3274, 3233, 6743, 6701, 5010.5, 4965.5, 45},
    {"Geo4", 2401, 4094, 5870, 7563, 4137.5, 5829.5, 135},
};
const Pic& PicOfVariant(int v) { return kPics[(v - 1) / 2]; }

// A point given around O in the drawing of "Geo1" (x along the long edge, y into the body), turned
// clockwise on the screen and placed in the picture.
QPointF InPicture(const Pic& p, QPointF q)
{
    const double a = p.turn * kPi / 180;
    return {p.ox + q.x() * std::cos(a) - q.y() * std::sin(a), p.oy + q.x() * std::sin(a) + q.y() * std::cos(a)};
}
QPointF Corner(const Pic& p) { return InPicture(p, {0, 2453}); }

// Where a picture point lands when the bounding box is stretched onto the target rectangle.
QPointF ToPixels(const Pic& p, const QRect& target, QPointF u)
{
    return {target.x() + (u.x() - p.left) / (p.right - p.left) * target.width(),
            target.y() + (u.y() - p.top) / (p.bottom - p.top) * target.height()};
}

// Distance of q from the ray that starts at a and runs through b. (At 590 x 441 the set square of
// variants 5 to 8 is larger than the 300 px leg, so the leg itself may end short of the corner.)
double DistanceToRay(QPointF a, QPointF b, QPointF q)
{
    const QPointF ab = b - a;
    const double t = std::max(0.0, QPointF::dotProduct(q - a, ab) / QPointF::dotProduct(ab, ab));
    const QPointF d = q - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

double AngleBetween(QPointF a, QPointF b)
{
    const double c = QPointF::dotProduct(a, b) / (std::hypot(a.x(), a.y()) * std::hypot(b.x(), b.y()));
    return std::acos(std::clamp(c, -1.0, 1.0)) * 180 / kPi;
}

const QSize kSizes[] = {{471, 330}, {590, 441}};

QImage Render(QSize size, int variant, long double s)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(kSilver);
    Canvas c(img);
    DrawGeoOn(c, size.width(), size.height(), variant, s);
    return img;
}

bool RedNear(const QImage& img, QPointF q)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p(int(std::lround(q.x())) + dx, int(std::lround(q.y())) + dy);
            if (img.rect().contains(p) && img.pixel(p) == kRed)
                return true;
        }
    return false;
}

} // namespace

TEST(SetSquarePictures, LoadWithTheirBoundingBoxesAndHeaders)
{
    for (const Pic& p : kPics) {
        SCOPED_TRACE(p.name);
        QFile f(QString(":/geo/") + p.name + ".wmf");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray d = f.readAll();
        ASSERT_GE(d.size(), 40);
        auto word = [&](int i) { return uint16_t(uchar(d[2 * i]) | (uchar(d[2 * i + 1]) << 8)); };
        EXPECT_EQ(word(0) | (uint32_t(word(1)) << 16), 0x9AC6CDD7u);
        uint16_t sum = 0;
        for (int i = 0; i < 10; ++i)
            sum ^= word(i);
        EXPECT_EQ(sum, word(10)) << "header checksum";
        EXPECT_EQ(word(7), 1000) << "units per inch";
        // Metafile header: 9 words, version 3.0, its size in words is the rest of the file, 2 objects.
        EXPECT_EQ(word(12), 9);
        EXPECT_EQ(word(13), 0x0300);
        EXPECT_EQ((word(14) | (uint32_t(word(15)) << 16)) * 2 + 22, uint32_t(d.size()));
        EXPECT_EQ(word(16), 2);

        PlaceableMetafile mf;
        ASSERT_TRUE(LoadMetafileResource(p.name, mf));
        const QRect box = mf.BoundingBox();
        EXPECT_EQ(box.left(), p.left);
        EXPECT_EQ(box.top(), p.top);
        EXPECT_EQ(box.right(), p.right);
        EXPECT_EQ(box.bottom(), p.bottom);
        EXPECT_EQ(mf.PolylineCount(), 720);
        EXPECT_TRUE(GeoPicture(int(&p - kPics) + 1).IsLoaded()) << "the cached copy the drawing uses";
    }
    PlaceableMetafile missing;
    EXPECT_FALSE(LoadMetafileResource("Geo5", missing));
}

TEST(SetSquarePictures, AreOneSetSquareTurnedAboutItsProtractorCentre)
{
    PlaceableMetafile geo1;
    ASSERT_TRUE(LoadMetafileResource("Geo1", geo1));
    const std::vector<QPolygon> base = geo1.Polylines();

    // The outline's corners are where the design puts them, inside the bounding box.
    auto hasPoint = [](const std::vector<QPolygon>& lines, QPointF q) {
        for (const QPolygon& l : lines)
            for (const QPoint& pt : l)
                if (std::hypot(pt.x() - q.x(), pt.y() - q.y()) < 1.5)
                    return true;
        return false;
    };
    for (const Pic& p : kPics) {
        SCOPED_TRACE(p.name);
        PlaceableMetafile mf;
        ASSERT_TRUE(LoadMetafileResource(p.name, mf));
        const std::vector<QPolygon> lines = mf.Polylines();
        ASSERT_EQ(lines.size(), base.size());
        EXPECT_TRUE(hasPoint(lines, Corner(p))) << "right-angle corner";
        EXPECT_TRUE(hasPoint(lines, InPicture(p, {2450, 0}))) << "right end of the long edge";
        EXPECT_TRUE(hasPoint(lines, InPicture(p, {-2450, 0}))) << "left end of the long edge";
        // Every point is the matching point of "Geo1" turned about O.
        int off = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].size(), base[i].size());
            for (int j = 0; j < lines[i].size(); ++j) {
                const QPointF want = InPicture(p, QPointF(base[i][j]) - QPointF(4143, 4606));
                if (std::hypot(lines[i][j].x() - want.x(), lines[i][j].y() - want.y()) > 1.5)
                    ++off;
                EXPECT_GE(lines[i][j].x(), p.left);
                EXPECT_LE(lines[i][j].x(), p.right);
                EXPECT_GE(lines[i][j].y(), p.top);
                EXPECT_LE(lines[i][j].y(), p.bottom);
            }
        }
        EXPECT_EQ(off, 0);
    }

    // The inner degree scale of "Geo1": a tick at every whole degree 5 to 175 from radius 1363,
    // longer at multiples of 5.
    for (int d = 5; d <= 175; ++d) {
        const double a = d * kPi / 180;
        const QPointF from(4143 + 1363 * std::cos(a), 4606 + 1363 * std::sin(a));
        const double to = d % 5 == 0 ? 1440 : 1409;
        const QPointF end(4143 + to * std::cos(a), 4606 + to * std::sin(a));
        bool found = false;
        for (const QPolygon& l : base)
            if (l.size() == 2 && std::hypot(l[0].x() - from.x(), l[0].y() - from.y()) < 1 &&
                std::hypot(l[1].x() - end.x(), l[1].y() - end.y()) < 1)
                found = true;
        EXPECT_TRUE(found) << "degree " << d;
    }
}

TEST(SetSquareLayout, VertexSitsOnTheProtractorCentre)
{
    for (QSize size : kSizes)
        for (int v = 1; v <= 8; ++v) {
            SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height() << " variant " << v);
            const GeoGeometry g = GeoLayout(size.width(), size.height(), v, 35);
            const Pic& p = PicOfVariant(v);
            EXPECT_EQ(g.picture, (v + 1) / 2);
            const int S = std::min(size.width(), size.height());
            EXPECT_EQ(g.target, v <= 4 ? QRect(0, 0, size.width(), size.width() / 2) : QRect(0, 0, S, S));
            const QPointF o = ToPixels(p, g.target, {p.ox, p.oy});
            EXPECT_LE(std::abs(g.vertex.x() - o.x()), 1.0);
            EXPECT_LE(std::abs(g.vertex.y() - o.y()), 1.0);
        }
    EXPECT_THROW(GeoLayout(471, 330, 0, 35), std::out_of_range);
    EXPECT_THROW(GeoLayout(471, 330, 9, 35), std::out_of_range);
}

TEST(SetSquareLayout, AngleOpensBySDegreesIntoTheBodyWithTheArcBetweenTheLegs)
{
    for (QSize size : kSizes)
        for (int v = 1; v <= 8; ++v)
            for (int s : {1, 35, 90, 137, 180}) {
                SCOPED_TRACE(::testing::Message() << size.width() << " variant " << v << " s " << s);
                const GeoGeometry g = GeoLayout(size.width(), size.height(), v, s);
                const Pic& p = PicOfVariant(v);
                const QPointF c = g.vertex;
                const QPointF first = g.firstLegEnd - c, second = g.secondLegEnd - c;
                const QPointF edge = InPicture(p, {1, 0}) - InPicture(p, {0, 0});
                const QPointF body = InPicture(p, {0, 1}) - InPicture(p, {0, 0});
                EXPECT_NEAR(std::abs(AngleBetween(first, edge) - 90), 90, 0.01)
                    << "first leg along the long edge";
                EXPECT_NEAR(std::hypot(second.x(), second.y()), 300, 1.5);
                EXPECT_NEAR(AngleBetween(first, second), s, 0.5);
                EXPECT_GT(QPointF::dotProduct(second, body) / 300, -0.01) << "second leg into the body";
                double start, span;
                Canvas::ArcAngles(c.x(), c.y(), g.arcStart.x(), g.arcStart.y(), g.arcEnd.x(), g.arcEnd.y(),
                                  start, span);
                EXPECT_NEAR(span, s, 0.5) << "the arc covers the angle, not the rest of the circle";
            }
}

TEST(SetSquareLayout, RightAndStraightAnglesMeetTheSetSquaresEdges)
{
    for (QSize size : kSizes)
        for (int v = 1; v <= 8; ++v) {
            SCOPED_TRACE(::testing::Message() << size.width() << " variant " << v);
            const Pic& p = PicOfVariant(v);
            const GeoGeometry right = GeoLayout(size.width(), size.height(), v, 90);
            const QPointF corner = ToPixels(p, right.target, Corner(p));
            EXPECT_LE(DistanceToRay(right.vertex, right.secondLegEnd, corner), 2.0)
                << "s = 90 passes through the right-angle corner";

            const GeoGeometry straight = GeoLayout(size.width(), size.height(), v, 180);
            const QPointF ends[] = {ToPixels(p, straight.target, InPicture(p, {2450, 0})),
                                    ToPixels(p, straight.target, InPicture(p, {-2450, 0}))};
            const QPointF c = straight.vertex;
            // The long edge's end on the first leg's side, and the other one.
            const bool firstIsZero = QPointF::dotProduct(ends[0] - c, straight.firstLegEnd - c) > 0;
            const QPointF other = ends[firstIsZero ? 1 : 0];
            EXPECT_LE(DistanceToRay(c, straight.secondLegEnd, other), 2.0)
                << "s = 180 lies on the long edge, on the other side of O";
        }
}

TEST(SetSquareDrawing, ClearsDrawsThePictureAndTheRedAngle)
{
    for (QSize size : kSizes)
        for (int v = 1; v <= 8; ++v) {
            SCOPED_TRACE(::testing::Message() << size.width() << " variant " << v);
            QImage img(size, QImage::Format_RGB32);
            img.fill(qRgb(0, 255, 0));   // whatever was there before
            Canvas c(img);
            DrawGeoOn(c, size.width(), size.height(), v, 35);
            const GeoGeometry g = GeoLayout(size.width(), size.height(), v, 35);

            // The rectangle with its closing lines: the box's right and bottom map onto x = W and
            // y = W div 2 (where the long edge of variants 3 and 4 meets the vertex).
            const QRect closed = g.target.adjusted(0, 0, 1, 1);
            int black = 0, strayOutside = 0, other = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QRgb px = img.pixel(x, y);
                    if (px == kBlack) {
                        (closed.contains(x, y) ? black : strayOutside) += 1;
                    } else if (px != kSilver && px != kRed) {
                        ++other;
                    }
                }
            EXPECT_EQ(other, 0) << "only silver, black and red";
            EXPECT_EQ(strayOutside, 0) << "outside the target only the red legs appear";
            EXPECT_GT(black, 3000) << "the scales are drawn";

            const QPointF cv = g.vertex;
            EXPECT_TRUE(RedNear(img, cv + (g.secondLegEnd - cv) * 0.5)) << "second leg";
            EXPECT_TRUE(RedNear(img, cv + (g.firstLegEnd - cv) * 0.3)) << "first leg";
            // The arc crosses the bisector of the angle at its radius, not the opposite direction.
            const QPointF a = g.firstLegEnd - cv, b = g.secondLegEnd - cv;
            QPointF mid = a / std::hypot(a.x(), a.y()) + b / std::hypot(b.x(), b.y());
            mid /= std::hypot(mid.x(), mid.y());
            const QPointF centre = cv + QPointF(0.5, 0.5);
            EXPECT_TRUE(RedNear(img, centre + mid * 49));
            EXPECT_FALSE(RedNear(img, centre - mid * 49));

            if (v >= 5) {   // the square at the left; the rest of the area is silver but for the legs
                for (int y = 0; y < img.height(); ++y)
                    for (int x = g.target.width(); x < img.width(); ++x)
                        ASSERT_NE(img.pixel(x, y), kBlack) << x << "," << y;
            }
            EXPECT_EQ(Render(size, v, 35), img) << "drawing again gives the same picture";
        }
}

TEST(SetSquareDrawing, FirstLegCoversTheLongEdge)
{
    // On the drawing itself: the black long edge runs on under the red first leg. Through the vertex
    // it goes on black in the leg's line, and beside the leg, one or two pixels off on either side,
    // runs no black line of its own (the ruler's ticks touch the leg from the body, a third of the way).
    for (QSize size : kSizes)
        for (int v = 1; v <= 8; ++v) {
            SCOPED_TRACE(::testing::Message() << size.width() << "x" << size.height() << " variant " << v);
            const QImage img = Render(size, v, 35);
            const GeoGeometry g = GeoLayout(size.width(), size.height(), v, 35);
            const QPoint c = g.vertex, toEnd = g.firstLegEnd - g.vertex;
            const QPoint step((toEnd.x() > 0) - (toEnd.x() < 0), (toEnd.y() > 0) - (toEnd.y() < 0));
            // A line beside a row lies in the next row; beside a diagonal, one pixel over.
            const QPoint side = step.y() == 0 ? QPoint(0, 1) : QPoint(1, 0);
            const int offsets[] = {-2, -1, 1, 2};
            int legPixels = 0, beside[4] = {};
            for (int k = 4; k < std::max(std::abs(toEnd.x()), std::abs(toEnd.y())); ++k) {
                const QPoint p = c + k * step;
                if (!img.rect().contains(p))
                    break;
                ASSERT_EQ(img.pixel(p), kRed) << "first leg at " << k;
                ++legPixels;
                for (int i = 0; i < 4; ++i) {
                    const QPoint q = p + offsets[i] * side;
                    beside[i] += img.rect().contains(q) && img.pixel(q) == kBlack;
                }
            }
            ASSERT_GT(legPixels, 100);
            for (int i = 0; i < 4; ++i)
                EXPECT_LT(beside[i] * 2, legPixels) << "black line " << offsets[i] << " px beside the first leg";
            int edge = 0;
            for (int k = 4; k <= 100; ++k)
                edge += img.pixel(c - k * step) == kBlack;
            EXPECT_EQ(edge, 97) << "the long edge goes on through the vertex in the first leg's line";
        }
}

TEST(SetSquareDrawing, DenseScreensGetThePictureInTheirFinerPixels)
{
    QImage img(942, 660, QImage::Format_RGB32);   // 471 x 330 at two device pixels per pixel
    img.setDevicePixelRatio(2);
    img.fill(kSilver);
    Canvas c(img);
    DrawGeoOn(c, 471, 330, 6, 35);
    int black = 0, outside = 0, isolated = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == kBlack) {
                ++black;
                if (x >= 660 || y >= 660)
                    ++outside;
                // A line one device pixel wide would have black pixels with silver on both sides.
                if (x > 0 && x + 1 < img.width() && img.pixel(x - 1, y) == kSilver && img.pixel(x + 1, y) == kSilver)
                    ++isolated;
            }
    EXPECT_GT(black, 12000);
    EXPECT_EQ(outside, 0);
    EXPECT_LT(isolated, black / 100) << "width-0 lines are one pixel of the layout: two device pixels wide";
    EXPECT_EQ(img.pixel(2 * 165 + 20, 2 * 165 + 20), kRed) << "first leg towards the lower right";
}

// Pictures of every variant for looking at: build/shots/geo_<variant>_<width>_<s>.png
TEST(SetSquareDrawing, WritesShots)
{
    const QString dir = QStringLiteral(QD_SHOTS_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    for (QSize size : kSizes)
        for (int v = 1; v <= 8; ++v)
            for (int s : {35, 90}) {
                const QString file = QString("%1/geo_%2_%3_%4.png").arg(dir).arg(v).arg(size.width()).arg(s);
                EXPECT_TRUE(Render(size, v, s).save(file)) << file.toStdString();
            }
}
