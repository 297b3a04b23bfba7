// make_geo: draws the four set square pictures Geo1..Geo4 as placeable Windows metafiles.
//
//   build/make_geo [folder]      (default folder: resources/geo)
//
// The set square is drawn once, in units of 1/1000 inch around the protractor centre O (x along the
// long edge to the right, y into the body), and then turned and placed for each picture. Every tick,
// line piece and digit stroke is one polyline; with the outline as three edges that makes 720
// polylines per picture. Each file is read back with the program's own player before it is written.
//
// Record sequence: map mode anisotropic, window origin and extent = the bounding box, SaveDC, hollow
// brush and black pen of width 0 created and selected, the polylines, RestoreDC (which selects the
// default pen and brush again, so the created ones are no longer in use), both objects deleted, end.

#include "exercise/Metafile.h"
#include "exercise/SetSquare.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPointF>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Stroke = std::vector<QPointF>;
constexpr double kPi = 3.14159265358979323846;
constexpr int kPolylines = 720;

// --- a small stroke font for the digits --------------------------------------------------------
// Each digit on a grid 4 wide and 6 high, y upwards; each inner list is one pen stroke.
const std::vector<Stroke>& Glyph(char digit)
{
    static const std::vector<Stroke> glyphs[9] = {
        /*0*/ {{{1, 0}, {3, 0}, {4, 1}, {4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}}},
        /*1*/ {{{0.8, 4.8}, {2, 6}}, {{2, 6}, {2, 0}}, {{0.8, 0}, {3.2, 0}}},
        /*2*/ {{{0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 3.8}, {0, 0}}, {{0, 0}, {4, 0}}},
        /*3*/ {{{0, 6}, {4, 6}}, {{4, 6}, {1.6, 3.6}},
               {{1.6, 3.6}, {3, 3.6}, {4, 2.6}, {4, 1}, {3, 0}, {1, 0}, {0, 1}}},
        /*4*/ {{{3, 6}, {0, 1.8}}, {{0, 1.8}, {4, 1.8}}, {{3, 6}, {3, 0}}},
        /*5*/ {{{4, 6}, {0.3, 6}}, {{0.3, 6}, {0, 3.4}},
               {{0, 3.4}, {3, 3.8}, {4, 2.8}, {4, 1}, {3, 0}, {1, 0}, {0, 1}}},
        /*6*/ {{{3.8, 5.4}, {3, 6}, {1, 6}, {0, 5}, {0, 1}},
               {{0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2.6}, {3, 3.6}, {1, 3.6}, {0, 2.6}}},
        /*7*/ {{{0, 6}, {4, 6}}, {{4, 6}, {1.4, 0}}},
        /*8*/ {{{1, 3.4}, {0.3, 4.1}, {0.3, 5.3}, {1, 6}, {3, 6}, {3.7, 5.3}, {3.7, 4.1}, {3, 3.4}, {1, 3.4}},
               {{1, 3.4}, {0, 2.4}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 2.4}, {3, 3.4}}},
    };
    // 9 is 6 turned upside down.
    static const std::vector<Stroke> nine = [] {
        std::vector<Stroke> out;
        for (const Stroke& s : glyphs[6]) {
            Stroke t;
            for (const QPointF& p : s)
                t.emplace_back(4 - p.x(), 6 - p.y());
            out.push_back(t);
        }
        return out;
    }();
    return digit == '9' ? nine : glyphs[digit - '0'];
}

constexpr double kGlyphWidth = 4, kGlyphHeight = 6, kGlyphGap = 1.6;

// The strokes of a number of the given height, centred at c; right and up are unit vectors in the
// drawing (y into the body), up being where the top of the digits points.
void Numeral(std::vector<Stroke>& out, const std::string& text, QPointF c, QPointF right, QPointF up,
             double height)
{
    const double unit = height / kGlyphHeight;
    const double total = text.size() * kGlyphWidth + (text.size() - 1) * kGlyphGap;
    for (size_t i = 0; i < text.size(); ++i) {
        const double x0 = -total / 2 + i * (kGlyphWidth + kGlyphGap);
        for (const Stroke& s : Glyph(text[i])) {
            Stroke t;
            for (const QPointF& g : s) {
                const double gx = (x0 + g.x()) * unit, gy = (g.y() - kGlyphHeight / 2) * unit;
                t.push_back(c + gx * right + gy * up);
            }
            out.push_back(t);
        }
    }
}

// --- the set square, around O --------------------------------------------------------------------
constexpr double kHalfEdge = 2450, kCornerY = 2453;   // outline corners (-2450, 0), (2450, 0), (0, 2453)
constexpr double kCentimetre = 306.3;
constexpr double kDigitHeight = 56;
// The two rows of degree numerals share the ring between the inner scale's long ticks (radius 1440)
// and the rays of every tenth degree (from 1624). Digits of 46 units leave about 50 units between the
// rows (five pixels in the smallest drawing area) and over 20 on either side, so that "160" and "20"
// stay apart there, and neither row touches a tick or a ray.
constexpr double kDegreeDigitHeight = 46;
constexpr double kInnerRow = 1485, kOuterRow = 1580;

QPointF Ray(double d, double r)
{
    const double a = d * kPi / 180;
    return {r * std::cos(a), r * std::sin(a)};
}

// Distance from O along the ray d to the line parallel to the short edge that ray d meets, `inset`
// units inside the set square (inset 0: the edge itself).
double ToShortEdge(double d, double inset)
{
    const double a = d * kPi / 180;
    const double nx = d <= 90 ? kCornerY : -kCornerY, ny = kHalfEdge;   // normal of that edge
    const double c = kHalfEdge * kCornerY;
    return (c - inset * std::hypot(nx, ny)) / (nx * std::cos(a) + ny * std::sin(a));
}

std::vector<Stroke> SetSquare()
{
    std::vector<Stroke> out;
    auto line = [&](QPointF a, QPointF b) { out.push_back({a, b}); };
    const QPointF left(-kHalfEdge, 0), right(kHalfEdge, 0), corner(0, kCornerY);

    // Outline, edge by edge.
    line(left, right);
    line(right, corner);
    line(corner, left);

    // Millimetre ruler along the long edge.
    for (int k = -70; k <= 70; ++k) {
        const double x = kCentimetre / 10 * k;
        line({x, 0}, {x, k % 10 == 0 ? 92.0 : 62.0});
    }
    // Centimetre numerals, upright.
    for (int m = -7; m <= 7; ++m)
        Numeral(out, std::to_string(std::abs(m)), {kCentimetre * m, 135}, {1, 0}, {0, -1}, kDigitHeight);

    // Protractor base on the long edge.
    line({0, 0}, {-1363, 0});
    line({0, 0}, {1363, 0});

    // Inner degree scale.
    for (int d = 5; d <= 175; ++d)
        line(Ray(d, 1363), Ray(d, d % 5 == 0 ? 1440 : 1409));

    // Degree numerals: inner row d, outer row 180 - d, their tops towards O.
    for (int d = 10; d <= 170; d += 10) {
        const double a = d * kPi / 180;
        const QPointF r(std::sin(a), -std::cos(a)), up(-std::cos(a), -std::sin(a));
        Numeral(out, std::to_string(d), Ray(d, kInnerRow), r, up, kDegreeDigitHeight);
        Numeral(out, std::to_string(180 - d), Ray(d, kOuterRow), r, up, kDegreeDigitHeight);
    }

    // Outer degree ticks from the short edges inwards; every tenth a ray from radius 1624.
    for (int d = 1; d <= 179; ++d) {
        const double edge = ToShortEdge(d, 0);
        const double inner = d % 10 == 0 ? 1624 : ToShortEdge(d, d % 5 == 0 ? 90 : 60);
        line(Ray(d, inner), Ray(d, edge));
    }

    // Parallels to the long edge in half-centimetre steps, on both sides of the centre line.
    const double ys[] = {307, 460, 614, 767, 920, 1074, 1227};
    const double ends[] = {1225, 1201, 1131, 1033, 900, 711, 392};
    for (int i = 0; i < 7; ++i) {
        line({61, ys[i]}, {ends[i], ys[i]});
        line({-61, ys[i]}, {-ends[i], ys[i]});
    }

    // Centre line.
    line({0, 215}, {0, 1288});

    // Dashed diagonals at 45 and 135 degrees.
    const double dashes[][2] = {{455, 629}, {672, 845}, {889, 1062}, {1105, 1288}};
    for (int d : {45, 135})
        for (const auto& dash : dashes)
            line(Ray(d, dash[0]), Ray(d, dash[1]));
    return out;
}

// --- the metafile ------------------------------------------------------------------------------
class WmfWriter {
public:
    void Record(uint16_t function, const std::vector<uint16_t>& params)
    {
        const uint32_t words = uint32_t(3 + params.size());
        Word(words & 0xFFFF);
        Word(words >> 16);
        Word(function);
        for (uint16_t p : params)
            Word(p);
        maxRecord = std::max(maxRecord, words);
    }
    QByteArray Finish(const qd::GeoPictureInfo& info, int objects) const
    {
        QByteArray out;
        auto put = [&](uint16_t w) { out.append(char(w & 0xFF)).append(char(w >> 8)); };
        // Aldus placeable header.
        const uint16_t head[10] = {0xCDD7, 0x9AC6, 0, uint16_t(info.left), uint16_t(info.top),
                                   uint16_t(info.right), uint16_t(info.bottom), 1000, 0, 0};
        uint16_t sum = 0;
        for (uint16_t w : head) {
            put(w);
            sum ^= w;
        }
        put(sum);
        // METAHEADER: in-memory type, 9 header words, version 3.0, sizes in words.
        const uint32_t size = 9 + uint32_t(records.size() / 2);
        for (uint16_t w : {uint16_t(1), uint16_t(9), uint16_t(0x0300), uint16_t(size & 0xFFFF),
                           uint16_t(size >> 16), uint16_t(objects), uint16_t(maxRecord & 0xFFFF),
                           uint16_t(maxRecord >> 16), uint16_t(0)})
            put(w);
        out.append(records);
        return out;
    }

private:
    void Word(uint16_t w) { records.append(char(w & 0xFF)).append(char(w >> 8)); }
    QByteArray records;
    uint32_t maxRecord = 0;
};

QByteArray MakePicture(const qd::GeoPictureInfo& info, const std::vector<Stroke>& strokes)
{
    const double a = info.turn * kPi / 180;   // clockwise on the screen (y downwards)
    const double ca = std::cos(a), sa = std::sin(a);
    auto place = [&](QPointF p) {
        const double x = info.ox + p.x() * ca - p.y() * sa, y = info.oy + p.x() * sa + p.y() * ca;
        return std::pair<int, int>(int(std::lround(x)), int(std::lround(y)));
    };
    WmfWriter w;
    const int width = info.right - info.left, height = info.bottom - info.top;
    w.Record(0x0103, {8});                                            // SETMAPMODE anisotropic
    w.Record(0x020B, {uint16_t(info.top), uint16_t(info.left)});      // SETWINDOWORG y, x
    w.Record(0x020C, {uint16_t(height), uint16_t(width)});            // SETWINDOWEXT y, x
    w.Record(0x001E, {});                                             // SAVEDC
    w.Record(0x02FC, {1, 0, 0, 0});                                   // CREATEBRUSHINDIRECT hollow
    w.Record(0x012D, {0});                                            // SELECTOBJECT 0
    w.Record(0x02FA, {0, 0, 0, 0, 0});                                // CREATEPENINDIRECT solid 0 black
    w.Record(0x012D, {1});                                            // SELECTOBJECT 1
    for (const Stroke& s : strokes) {
        std::vector<uint16_t> params{uint16_t(s.size())};
        for (const QPointF& p : s) {
            const auto [x, y] = place(p);
            params.push_back(uint16_t(x));
            params.push_back(uint16_t(y));
        }
        w.Record(0x0325, params);                                     // POLYLINE
    }
    w.Record(0x0127, {0xFFFF});                                       // RESTOREDC -1
    w.Record(0x01F0, {0});                                            // DELETEOBJECT 0
    w.Record(0x01F0, {1});                                            // DELETEOBJECT 1
    w.Record(0x0000, {});                                             // EOF
    return w.Finish(info, 2);
}

} // namespace

int main(int argc, char** argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/geo");
    QDir().mkpath(folder);
    const std::vector<Stroke> strokes = SetSquare();
    if (strokes.size() != kPolylines) {
        std::fprintf(stderr, "make_geo: %zu polylines instead of %d\n", strokes.size(), kPolylines);
        return 1;
    }
    for (int picture = 1; picture <= 4; ++picture) {
        const qd::GeoPictureInfo& info = qd::GeoPictureTable(picture);
        const QByteArray data = MakePicture(info, strokes);
        qd::PlaceableMetafile check;
        if (!check.Load(data) || check.PolylineCount() != kPolylines) {
            std::fprintf(stderr, "make_geo: %s does not read back\n", info.name);
            return 1;
        }
        QFile file(folder + "/" + info.name + ".wmf");
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
            std::fprintf(stderr, "make_geo: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        std::printf("%s: %lld bytes, %d polylines\n", qPrintable(file.fileName()),
                    static_cast<long long>(data.size()), check.PolylineCount());
    }
    return 0;
}
