// The exercise window on a high-density screen (device pixel ratio 2, and 1.25 and 1.5 of scaled
// laptops): the layout keeps its designed sizes in logical pixels, and the drawing areas keep one
// image pixel per device pixel, so lines stay sharp instead of being scaled up. Runs as its own
// ctest entries with QT_SCALE_FACTOR set (the factor must be set before the application starts); in
// the ordinary run it is skipped. Renders of the window at the factor land in build/shots/.
#include "SeriesFixture.h"
#include "Shots.h"

#include <cmath>

namespace qd::test {
namespace {

class HighDensity : public SeriesFixture {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
            GTEST_SKIP() << "needs QT_SCALE_FACTOR (ctest entries HighDensity.ExerciseWindow*)";
        SeriesFixture::SetUp();
    }
};

// The widget as the screen shows it, at device resolution, against the image it keeps.
void ExpectShownOneToOne(PaintSurface* surface)
{
    const QImage& image = surface->Image();
    EXPECT_EQ(image.devicePixelRatio(), qApp->devicePixelRatio()) << surface->objectName().toStdString();
    EXPECT_EQ(image.size(), surface->size() * qApp->devicePixelRatio()) << surface->objectName().toStdString();
    const QImage shown = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), image.size());
    EXPECT_TRUE(shown == image.convertToFormat(QImage::Format_RGB32))
        << surface->objectName().toStdString() << " is not shown pixel for pixel";
}

TEST_F(HighDensity, LayoutInLogicalPixelsAndPicturesAtDevicePixels)
{
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    ASSERT_EQ(qApp->devicePixelRatio(), factor);
    const bool whole = factor == std::floor(factor);
    for (int mode : {ModeKindsDrawn, ModeSetSquare, ModeEstimate}) {
        SCOPED_TRACE(mode);
        form = std::make_unique<TForm2>(&title);
        Open(mode);
        EXPECT_EQ(form->devicePixelRatioF(), factor);
        ASSERT_TRUE(form->grab().toImage().save(
            qd::test::ShotPath(QString("window_%1_at%2").arg(mode).arg(std::lround(factor * 100)))));
        // The small layout of an 800 x 600 screen, as designed, whatever the pixel density.
        const int extra = mode == ModeSetSquare ? 50 : 0;
        EXPECT_EQ(form->GroupBox1->geometry(), QRect(5, 4, 425 + extra, 396));
        EXPECT_EQ(form->GroupBox3->geometry(), QRect(5, 403, 730, 105));
        EXPECT_EQ(form->Image1->size(), QSize(724, 56));
        if (mode == ModeSetSquare)
            EXPECT_EQ(form->PaintBox1->geometry(), QRect(2, 65, 471, 330));
        else
            EXPECT_EQ(form->PaintBox1->geometry(), QRect(6, 48, 413, 316));

        // (Between whole ratios the toolkit places a widget's pixels on the screen's own grid.)
        if (!whole) {
            const QSize logical = form->PaintBox1->size();
            EXPECT_EQ(form->PaintBox1->Image().size(),
                      QSize(int(std::ceil(logical.width() * factor)), int(std::ceil(logical.height() * factor))));
            form->close();
            continue;
        }
        ExpectShownOneToOne(form->PaintBox1);
        ExpectShownOneToOne(form->Image1);
        // Drawn at the finer resolution: the picture uses more colours at the edges than a
        // 1:1 picture scaled up by two would have in any 2 x 2 block.
        const QImage& img = form->PaintBox1->Image();
        int blocksWithDetail = 0;
        for (int y = 0; y + 1 < img.height(); y += 2)
            for (int x = 0; x + 1 < img.width(); x += 2) {
                const QRgb a = img.pixel(x, y);
                if (img.pixel(x + 1, y) != a || img.pixel(x, y + 1) != a || img.pixel(x + 1, y + 1) != a)
                    ++blocksWithDetail;
            }
        EXPECT_GT(blocksWithDetail, 20) << "the drawing has detail finer than a logical pixel";
        form->close();
    }
}

} // namespace
} // namespace qd::test
