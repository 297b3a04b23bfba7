// Lines the pictures draw one pixel wide on screens of 100, 125, 150 and 200 %: one logical pixel,
// in whole device pixels, the same width all along (not one device pixel, faint at 200 %, nor one
// or two by turns at 125 and 150 %), and the set square's lines where the red angle's lines are, so
// that it reads the same at every scale. Renders for people to look at land in build/shots/.
#include "Shots.h"

#include "base/Canvas.h"
#include "exercise/AngleDrawing.h"
#include "exercise/ScoreBar.h"
#include "exercise/SetSquare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace qd;
using qd::test::CountColour;
using qd::test::ShotPath;

namespace {

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);
const double kRatios[] = {1.0, 1.25, 1.5, 2.0};

// An image of a logical size at a device pixel ratio, as a drawing area keeps it.
QImage Surface(QSize logical, double dpr)
{
    QImage img(int(std::ceil(logical.width() * dpr)), int(std::ceil(logical.height() * dpr)), QImage::Format_RGB32);
    img.setDevicePixelRatio(dpr);
    img.fill(qRgb(192, 192, 192));
    return img;
}

QString Percent(double dpr) { return QString::number(std::lround(dpr * 100)); }

// The widths of the runs of a colour along one row (or column) of device pixels.
std::multiset<int> Runs(const QImage& img, QRgb colour, int fixed, bool alongRow, int from, int to)
{
    std::multiset<int> runs;
    int run = 0;
    for (int i = from; i <= to; ++i) {
        const bool on = i < to && (alongRow ? img.pixel(i, fixed) : img.pixel(fixed, i)) == colour;
        if (on) {
            ++run;
        } else if (run) {
            runs.insert(run);
            run = 0;
        }
    }
    return runs;
}

} // namespace

TEST(ThinLines, WidthIsTheRatioInWholeDevicePixels)
{
    EXPECT_EQ(ThinLineWidth(1.0), 1);
    EXPECT_EQ(ThinLineWidth(1.25), 1);
    EXPECT_EQ(ThinLineWidth(1.5), 2);
    EXPECT_EQ(ThinLineWidth(1.75), 2);
    EXPECT_EQ(ThinLineWidth(2.0), 2);
    EXPECT_EQ(ThinLineWidth(3.0), 3);
    EXPECT_EQ(ThinLineWidth(0.9), 1);
}

TEST(ThinLines, ScoreBarTicksAreEvenAtEveryRatio)
{
    for (double dpr : kRatios) {
        SCOPED_TRACE(dpr);
        QImage img = Surface({724, 56}, dpr);
        Canvas c(img);
        DrawScoreScale(c, 11);
        DrawScoreTally(c, 11, 12, 3);
        ASSERT_TRUE(img.save(ShotPath("thin_scorebar_" + Percent(dpr))));
        // Across the short ticks of the wrong row (rows 42 to 46), right of the tally: every tick
        // as wide as every other.
        const int row = DevicePixel(44, dpr);
        const std::multiset<int> runs = Runs(img, kBlack, row, true, DevicePixel(166 + 4 * 11, dpr), img.width());
        ASSERT_EQ(runs.size(), 47u) << "ticks 4 to 50";
        EXPECT_EQ(*runs.begin(), ThinLineWidth(dpr));
        EXPECT_EQ(*runs.rbegin(), ThinLineWidth(dpr));
        // Down a tick: from row 22 to row 26 of the layout, no further.
        const int x = DevicePixel(166 + 40 * 11, dpr);
        const std::multiset<int> down = Runs(img, kBlack, x, false, DevicePixel(15, dpr), DevicePixel(30, dpr));
        ASSERT_EQ(down.size(), 1u);
        EXPECT_EQ(*down.begin(), DevicePixel(26, dpr) - DevicePixel(17, dpr) + ThinLineWidth(dpr))
            << "a long tick, rows 17 to 26";
    }
}

TEST(ThinLines, AngleLegsAreOneLogicalPixelWide)
{
    for (double dpr : kRatios) {
        SCOPED_TRACE(dpr);
        QImage img = Surface({413, 316}, dpr);
        Canvas c(img);
        ZeichneWinkelOn(c, 413, 316, 90, 8, "a");   // first leg up, second to the right
        ASSERT_TRUE(img.save(ShotPath("thin_angle_" + Percent(dpr))));
        // Across the upward leg and the rightward leg, well away from the arc and the vertex.
        const std::multiset<int> across = Runs(img, kBlack, DevicePixel(158 - 100, dpr), true, 0, img.width());
        ASSERT_EQ(across.size(), 1u);
        EXPECT_EQ(*across.begin(), ThinLineWidth(dpr));
        const std::multiset<int> down = Runs(img, kBlack, DevicePixel(206 + 100, dpr), false, 0, img.height());
        ASSERT_EQ(down.size(), 1u);
        EXPECT_EQ(*down.begin(), ThinLineWidth(dpr));
    }
}

TEST(ThinLines, SetSquareReadsTheSameAtEveryRatio)
{
    // Large and small drawing areas of the set square mode; the band variants 1 to 4 and a square
    // one. Per variant: the black of the picture grows with the pixels a line of it covers (its
    // length times its width in device pixels), and the long edge lies under the red first leg.
    const struct { QSize area; int variant; } cases[] = {
        {{590, 441}, 3}, {{471, 330}, 3}, {{590, 441}, 2}, {{471, 330}, 6},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.area.width() << " variant " << k.variant);
        int blackAtOne = 0;
        for (double dpr : kRatios) {
            SCOPED_TRACE(dpr);
            QImage img = Surface(k.area, dpr);
            Canvas c(img);
            DrawGeoOn(c, k.area.width(), k.area.height(), k.variant, 40);
            ASSERT_TRUE(img.save(ShotPath(QString("thin_setsquare_%1_variant%2_%3")
                                              .arg(k.area.width()).arg(k.variant).arg(Percent(dpr)))));
            const int black = CountColour(img, kBlack) + CountColour(img, kRed);
            if (dpr == 1.0)
                blackAtOne = black;
            const double expected = blackAtOne * dpr * ThinLineWidth(dpr);
            // (Where strokes of the numerals lie close, wider lines fill the gaps between them.)
            EXPECT_GT(black / expected, 0.8) << black << " lit pixels: lines thinner than a logical pixel";
            EXPECT_LT(black / expected, 1.3) << black << " lit pixels: lines wider than a logical pixel";

            const GeoGeometry g = GeoLayout(k.area.width(), k.area.height(), k.variant, 40);
            if (k.variant != 3)
                continue;
            // Variant 3: the long edge at the bottom of the set square, the first leg left along it.
            // Down a column of the first leg between two ruler ticks: the red leg, and no black
            // beside it on the side away from the body.
            const int x = DevicePixel(g.vertex.x() - 40, dpr) + 1;
            const int y = DevicePixel(g.vertex.y(), dpr);
            const int w = ThinLineWidth(dpr);
            for (int i = 0; i < w; ++i)
                EXPECT_EQ(img.pixel(x, y + i), kRed) << "row " << i << " of the leg";
            for (int i = w; i < w + 3; ++i)
                EXPECT_NE(img.pixel(x, y + i), kBlack) << "the long edge peeks out " << i << " below the leg";
        }
    }
}
