// The placeable metafile player: it refuses malformed files without crashing, and plays the records it
// knows so that the bounding box fills the target rectangle, with one-pixel lines for width-0 pens.
#include "exercise/Metafile.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace qd;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);

// Builds a placeable metafile record by record; words are little-endian 16-bit values.
struct Builder {
    int left = 100, top = 200, right = 300, bottom = 300;
    int objects = 2;
    std::vector<uint16_t> records;

    Builder& Record(uint16_t function, std::vector<uint16_t> params)
    {
        const uint32_t words = uint32_t(3 + params.size());
        records.insert(records.end(), {uint16_t(words & 0xFFFF), uint16_t(words >> 16), function});
        records.insert(records.end(), params.begin(), params.end());
        return *this;
    }
    Builder& Polyline(std::vector<std::pair<int, int>> pts)
    {
        std::vector<uint16_t> p{uint16_t(pts.size())};
        for (auto [x, y] : pts)
            p.insert(p.end(), {uint16_t(x), uint16_t(y)});
        return Record(0x0325, p);
    }
    QByteArray Bytes(bool withEof = true) const
    {
        std::vector<uint16_t> w{0xCDD7, 0x9AC6, 0, uint16_t(left), uint16_t(top), uint16_t(right),
                                uint16_t(bottom), 1000, 0, 0};
        uint16_t sum = 0;
        for (uint16_t x : w)
            sum ^= x;
        w.push_back(sum);
        std::vector<uint16_t> body = records;
        if (withEof)
            body.insert(body.end(), {3, 0, 0});
        const uint32_t size = 9 + uint32_t(body.size());
        w.insert(w.end(), {1, 9, 0x0300, uint16_t(size & 0xFFFF), uint16_t(size >> 16),
                           uint16_t(objects), 100, 0, 0});
        w.insert(w.end(), body.begin(), body.end());
        QByteArray out;
        for (uint16_t x : w)
            out.append(char(x & 0xFF)).append(char(x >> 8));
        return out;
    }
};

// A small valid picture: window = bounding box, a hollow brush and a black pen selected, two lines.
Builder ValidPicture()
{
    Builder b;
    b.Record(0x0103, {8})
        .Record(0x020B, {200, 100})
        .Record(0x020C, {100, 200})
        .Record(0x02FC, {1, 0, 0, 0})
        .Record(0x012D, {0})
        .Record(0x02FA, {0, 0, 0, 0, 0})
        .Record(0x012D, {1})
        .Polyline({{100, 200}, {300, 200}, {300, 300}})
        .Record(0x01F0, {0})
        .Record(0x01F0, {1});
    return b;
}

QImage White(int w, int h, qreal dpr = 1)
{
    QImage img(int(w * dpr), int(h * dpr), QImage::Format_RGB32);
    img.setDevicePixelRatio(dpr);
    img.fill(kWhite);
    return img;
}

void Play(const PlaceableMetafile& mf, QImage& img, const QRectF& target)
{
    QPainter p(&img);
    mf.Play(p, target);
}

} // namespace

TEST(Metafile, RejectsMalformedInputWithoutCrashing)
{
    PlaceableMetafile ok;
    ASSERT_TRUE(ok.Load(ValidPicture().Bytes()));
    EXPECT_EQ(ok.PolylineCount(), 1);

    const QByteArray valid = ValidPicture().Bytes();
    auto patched = [&](int offset, std::vector<uint8_t> bytes) {
        QByteArray d = valid;
        for (size_t i = 0; i < bytes.size(); ++i)
            d[offset + int(i)] = char(bytes[i]);
        return d;
    };
    const int firstRecord = 22 + 18;
    const int polyline = firstRecord + 8 + 10 + 10 + 14 + 8 + 16 + 8;   // offset of the POLYLINE record
    struct Case { const char* name; QByteArray data; } cases[] = {
        {"empty", QByteArray()},
        {"headers only, cut", valid.left(30)},
        {"bad key", patched(0, {0xD8})},
        {"handle not 0", [&] {   // checksum kept right, so only the handle is wrong
             QByteArray d = patched(4, {1});
             d[20] = char(d[20] ^ 1);
             return d;
         }()},
        {"bad checksum", patched(20, {uint8_t(valid[20] ^ 1)})},
        {"bounding box without width", [] { Builder b = ValidPicture(); b.right = b.left; return b.Bytes(); }()},
        {"metafile header size not 9", patched(22 + 2, {8})},
        {"unknown metafile version", patched(22 + 4, {0x00, 0x02})},
        {"truncated inside a record", valid.left(polyline + 9)},
        {"no end record", ValidPicture().Bytes(false)},
        {"record size 0", patched(firstRecord, {0, 0, 0, 0})},
        {"record size 2", patched(firstRecord, {2, 0, 0, 0})},
        {"record size past the end", patched(polyline, {0xFF, 0xFF, 0, 0})},
        {"record size 2^32 - 1", patched(polyline, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"polyline count beyond its record", patched(polyline + 6, {4, 0})},
        {"polyline count huge", patched(polyline + 6, {0xFF, 0x7F})},
        {"polyline count negative", patched(polyline + 6, {0xFF, 0xFF})},
        {"pen record too short", [] {
             Builder b;
             b.Record(0x02FA, {0, 0});
             return b.Bytes();
         }()},
        {"select an empty slot", [] {
             Builder b;
             b.Record(0x012D, {0});
             return b.Bytes();
         }()},
        {"select past the object table", [] {
             Builder b;
             b.Record(0x02FA, {0, 0, 0, 0, 0}).Record(0x012D, {7});
             return b.Bytes();
         }()},
        {"delete twice", [] {
             Builder b;
             b.Record(0x02FA, {0, 0, 0, 0, 0}).Record(0x01F0, {0}).Record(0x01F0, {0});
             return b.Bytes();
         }()},
        {"more objects than declared", [] {
             Builder b;
             b.objects = 1;
             b.Record(0x02FC, {1, 0, 0, 0}).Record(0x02FA, {0, 0, 0, 0, 0});
             return b.Bytes();
         }()},
    };
    for (const Case& c : cases) {
        PlaceableMetafile mf;
        ASSERT_TRUE(mf.Load(valid));
        EXPECT_FALSE(mf.Load(c.data)) << c.name;
        EXPECT_FALSE(mf.IsLoaded()) << c.name;
        EXPECT_EQ(mf.PolylineCount(), 0) << c.name << ": a refused file leaves nothing behind";
        QImage img = White(20, 20);
        Play(mf, img, QRectF(0, 0, 20, 20));   // playing an empty picture draws nothing
        EXPECT_EQ(img.pixel(10, 0), kWhite) << c.name;
    }
}

TEST(Metafile, SurvivesEveryCutAndRandomDamage)
{
    QFile f(":/geo/Geo1.wmf");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    PlaceableMetafile mf;
    for (int n = 0; n < good.size(); n += 5)
        EXPECT_FALSE(mf.Load(good.left(n))) << "cut at " << n;

    QRandomGenerator rng(20261212);
    int accepted = 0;
    for (int round = 0; round < 400; ++round) {
        QByteArray d = good;
        for (int k = 0; k < 4; ++k)
            d[rng.bounded(int(d.size()))] = char(rng.bounded(256));
        if (mf.Load(d)) {
            ++accepted;
            QImage img = White(60, 30);
            Play(mf, img, QRectF(0, 0, 60, 30));
        }
    }
    EXPECT_GT(accepted, 0) << "damage to point values alone still gives a playable picture";
}

TEST(Metafile, BoundingBoxFillsTheTargetScaledPerAxis)
{
    PlaceableMetafile mf;
    ASSERT_TRUE(mf.Load(ValidPicture().Bytes()));
    EXPECT_EQ(mf.BoundingBox().left(), 100);
    EXPECT_EQ(mf.BoundingBox().top(), 200);
    EXPECT_EQ(mf.BoundingBox().right(), 300);
    EXPECT_EQ(mf.BoundingBox().bottom(), 300);
    EXPECT_EQ(mf.UnitsPerInch(), 1000);

    // Box 200 x 100 units into 41 x 11 px: x and y scaled differently, corners on the corner pixels.
    QImage img = White(60, 40);
    Play(mf, img, QRectF(10, 20, 41, 11));
    for (int x = 10; x <= 50; ++x)
        EXPECT_EQ(img.pixel(x, 20), kBlack) << x;
    for (int y = 20; y <= 30; ++y)
        EXPECT_EQ(img.pixel(50, y), kBlack) << y;
    EXPECT_EQ(img.pixel(9, 20), kWhite);
    EXPECT_EQ(img.pixel(51, 20), kWhite);
    EXPECT_EQ(img.pixel(50, 31), kWhite);
    EXPECT_EQ(img.pixel(30, 25), kWhite);
    EXPECT_EQ(img.pixel(10, 21), kWhite) << "the lines are one pixel wide";
}

TEST(Metafile, WidthZeroPenIsOneLogicalPixelInWholeDevicePixelsOnDenseImages)
{
    // The pictures' lines of width 0 were one pixel of the screen they were made for: on an image
    // of two device pixels per pixel, two device pixels wide, from the points put on whole pixels.
    PlaceableMetafile mf;
    ASSERT_TRUE(mf.Load(ValidPicture().Bytes()));
    QImage img = White(30, 20, 2.0);
    Play(mf, img, QRectF(0, 0, 21, 11));   // 42 x 22 device pixels, corners on pixels 0 and 41, 0 and 21
    EXPECT_EQ(img.pixel(0, 0), kBlack);
    EXPECT_EQ(img.pixel(20, 1), kBlack) << "the top line, two device pixels high";
    EXPECT_EQ(img.pixel(20, 2), kWhite);
    EXPECT_EQ(img.pixel(41, 10), kBlack);
    EXPECT_EQ(img.pixel(42, 10), kBlack) << "the right line, two device pixels wide";
    EXPECT_EQ(img.pixel(40, 10), kWhite);
    EXPECT_EQ(img.pixel(43, 10), kWhite);
    EXPECT_EQ(img.pixel(41, 21), kBlack);
    EXPECT_EQ(img.pixel(40, 21), kWhite);
}

TEST(Metafile, PensBrushesPolygonsAndSavedStates)
{
    // Red pen and solid blue brush for a polygon; after RestoreDC the default black pen is back.
    Builder b;
    b.Record(0x001E, {})                                  // SaveDC
        .Record(0x02FA, {0, 0, 0, 0x00FF, 0})               // red pen, slot 0
        .Record(0x02FC, {0, 0x0000, 0x00FF, 0})             // solid blue brush, slot 1
        .Record(0x012D, {0})
        .Record(0x012D, {1})
        .Record(0x0324, {4, 120, 220, 180, 220, 180, 280, 120, 280})   // polygon
        .Record(0x0127, {0xFFFF})                           // RestoreDC -1
        .Record(0x0214, {300, 100})                         // MoveTo (y, x)
        .Record(0x0213, {300, 300})                         // LineTo (y, x)
        .Record(0x0626, {1, 2, 3})                          // an unknown record is skipped
        .Record(0x01F0, {0});
    PlaceableMetafile mf;
    ASSERT_TRUE(mf.Load(b.Bytes()));
    QImage img = White(201, 101);
    Play(mf, img, QRectF(0, 0, 201, 101));
    EXPECT_EQ(img.pixel(20, 20), qRgb(255, 0, 0)) << "polygon outline in the red pen";
    EXPECT_EQ(img.pixel(50, 50), qRgb(0, 0, 255)) << "polygon filled with the blue brush";
    EXPECT_EQ(img.pixel(150, 100), kBlack) << "line in the default pen after RestoreDC";
    EXPECT_EQ(img.pixel(150, 50), kWhite);
}

// MapPoint tells where Play puts a picture point, also for a picture whose window is not its
// bounding box (another origin and extent, or one scale for both axes): a vertex placed by it lands
// on the very pixel the picture's own line goes through.
TEST(Metafile, MapPointFollowsThePicturesOwnWindow)
{
    struct Case { const char* name; std::vector<uint16_t> window; };
    const Case cases[] = {
        {"window = bounding box", {}},
        {"window moved and larger", {0x0103, 8, 0x020B, 150, 50, 0x020C, 200, 400}},   // org (50, 150), ext (400, 200)
        {"isotropic", {0x0103, 7, 0x020B, 200, 100, 0x020C, 100, 400}},   // ext (400, 100): one scale, x's
    };
    for (const Case& c : cases) {
        Builder b;
        for (size_t i = 0; i < c.window.size();) {   // records: function, then its words
            const uint16_t f = c.window[i++];
            const size_t n = f == 0x0103 ? 1 : 2;
            b.Record(f, std::vector<uint16_t>(c.window.begin() + qsizetype(i), c.window.begin() + qsizetype(i + n)));
            i += n;
        }
        b.Polyline({{160, 240}, {200, 240}}).Polyline({{180, 220}, {180, 260}});   // a cross at (180, 240)
        PlaceableMetafile mf;
        ASSERT_TRUE(mf.Load(b.Bytes())) << c.name;
        for (qreal dpr : {1.0, 2.0}) {
            QImage img = White(201, 101, dpr);
            QPainter p(&img);
            const QRectF target(0, 0, 201, 101);
            const QPointF at = mf.MapPoint(p, target, {180, 240});
            mf.Play(p, target);
            p.end();
            const QPoint pixel = (at * dpr).toPoint();
            ASSERT_TRUE(img.rect().contains(pixel)) << c.name;
            EXPECT_EQ(img.pixel(pixel), kBlack) << c.name << " at " << pixel.x() << "," << pixel.y() << ", ratio " << dpr;
            // The cross's centre: both its lines pass through it.
            EXPECT_EQ(img.pixel(pixel + QPoint(0, int(dpr) * 3)), kBlack) << c.name << ", the vertical line";
            EXPECT_EQ(img.pixel(pixel + QPoint(int(dpr) * 3, 0)), kBlack) << c.name << ", the horizontal line";
        }
    }
}
