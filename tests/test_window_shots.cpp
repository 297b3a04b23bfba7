// Renders of the exercise window in every mode at both scales, for people to look at in
// build/shots/: the first exercise of each mode, an estimate over its angle, every set-square
// variant. Each render is also checked for what it must show.
#include "SeriesFixture.h"
#include "Shots.h"

#include <QDir>

using namespace qd;
using qd::test::CountColour;
using qd::test::SeriesFixture;
using qd::test::ShotPath;

namespace {

class WindowShots : public SeriesFixture, public ::testing::WithParamInterface<int> {};

} // namespace

TEST_P(WindowShots, EveryModeAtBothScales)
{
    const int screenHeight = GetParam();
    SetScreenSize({1024, screenHeight});
    const QString scale = screenHeight > 600 ? "128" : "100";
    for (int mode : {101, 102, 103, 104, 105, 106, 109}) {
        SCOPED_TRACE(mode);
        Open(mode);
        const QImage shot = form->grab().toImage();
        ASSERT_TRUE(shot.save(ShotPath(QString("window_%1_scale%2").arg(mode).arg(scale))));
        EXPECT_EQ(shot.size() / shot.devicePixelRatio(), form->size());
        const int black = CountColour(form->PaintBox1->Image(), qRgb(0, 0, 0));
        const int red = CountColour(form->PaintBox1->Image(), qRgb(255, 0, 0));
        if (mode == 102 || mode == 109)
            EXPECT_GT(black, 300) << "an angle is drawn";
        if (mode == 101 || mode == 103 || mode == 106)
            EXPECT_EQ(black, 0) << "nothing is drawn";
        if (mode == 105) {
            EXPECT_GT(black, 2000) << "the set square";
            EXPECT_GT(red, 200) << "the red angle";
        }
        if (mode == 109) {
            Type(Aufgabe.Answer == "7" ? "8" : "7");
            EXPECT_GT(CountColour(form->PaintBox1->Image(), qRgb(255, 0, 0)), 50) << "the estimate overlay";
            ASSERT_TRUE(form->grab().toImage().save(ShotPath("window_109_estimate_scale" + scale)));
        }
        if (mode == 105) {
            for (int variant = 1; variant <= 8; ++variant) {
                form->S.SetSquareVariant = variant;
                form->DrawGeo();
                ASSERT_TRUE(form->grab().toImage().save(
                    ShotPath(QString("window_105_variant%1_scale%2").arg(variant).arg(scale))));
            }
        }
        form->close();
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowShots, ::testing::Values(600, 768));
