// The reward animation inside the exercise window: started by a right answer, ended by its last
// step, and cut short by a final wrong answer, a repaint of the window or a new series. Also writes
// a contact sheet of all reward pictures to build/shots/.
#include "SeriesFixture.h"

#include "rewards/Lernprog.h"
#include "rewards/RewardPlayer.h"
#include "rewards/TTimer.h"

#include <QDir>
#include <QPainter>

using namespace qd;
using qd::test::SeriesFixture;

namespace {
bool AllSilver(const QImage& img)
{
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (rgb.pixel(x, y) != qRgb(192, 192, 192))
                return false;
    return true;
}
} // namespace

TEST_F(SeriesFixture, RightAnswerPlaysTheRewardToItsEnd)
{
    Open(102);
    AnswerRight();
    EXPECT_TRUE(form->Timer1.Enabled());
    EXPECT_EQ(form->Timer1.Interval(), 125 + form->Reward().AnimDelay);
    EXPECT_TRUE(form->ActionLabel->isVisible());
    EXPECT_TRUE(AllSilver(form->ZeichenFlaeche->Image())) << "step 0 is wiped by the step after the answer";
    ASSERT_TRUE(form->Timer1.Fire());
    EXPECT_FALSE(AllSilver(form->ZeichenFlaeche->Image())) << "the first picture shows one step later";
    for (int step = 2; step <= 15; ++step)
        ASSERT_TRUE(form->Timer1.Fire()) << step;
    EXPECT_FALSE(form->Timer1.Enabled());
    EXPECT_FALSE(form->ZeichenFlaeche->isVisible());
    EXPECT_FALSE(form->ActionLabel->isVisible());
    EXPECT_TRUE(AllSilver(form->ZeichenFlaeche->Image()));
}

TEST_F(SeriesFixture, InterruptionsStopTheReward)
{
    Open(102);
    // a final wrong answer stops it
    AnswerRight();
    form->Timer1.Fire();
    AnswerWrong();
    EXPECT_FALSE(form->Timer1.Enabled());
    EXPECT_TRUE(AllSilver(form->ZeichenFlaeche->Image()));
    AnswerRight();   // moves on after the wrong answer

    // a repaint of the window stops it and hides the word, the picture stays
    AnswerRight();
    form->Timer1.Fire();
    const QImage shown = form->ZeichenFlaeche->Image().copy();
    form->hide();
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Timer1.Enabled(); }, 2000));
    EXPECT_FALSE(form->ActionLabel->isVisible());
    EXPECT_EQ(form->ZeichenFlaeche->Image(), shown);

    // a new series stops it
    AnswerRight();
    EXPECT_TRUE(form->Timer1.Enabled());
    form->close();
    form->WindowInit();
    EXPECT_FALSE(form->Timer1.Enabled());
}

TEST(RewardPictures, ContactSheet)
{
    const auto& pairs = RewardPairs();
    const int cellW = 280, cellH = 175;
    QImage sheet(cellW * 5, cellH * int((pairs.size() + 4) / 5), QImage::Format_RGB32);
    sheet.fill(QColor(230, 230, 230));
    QPainter p(&sheet);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const QPoint cell(int(i % 5) * cellW + 4, int(i / 5) * cellH + 16);
        const QImage a(RewardPicturePath(pairs[i].first)), b(RewardPicturePath(pairs[i].second));
        ASSERT_FALSE(a.isNull()) << pairs[i].first;
        ASSERT_FALSE(b.isNull()) << pairs[i].second;
        p.drawText(cell + QPoint(0, -4), QString("%1 / %2").arg(pairs[i].first, pairs[i].second));
        p.drawImage(cell, a);
        p.drawImage(cell + QPoint(a.width() + 6, 0), b);
    }
    p.end();
    QDir().mkpath(QD_SHOTS_DIR);
    EXPECT_TRUE(sheet.save(QString(QD_SHOTS_DIR) + "/rewards_sheet.png"));
}

TEST_F(SeriesFixture, ClickOnTheDrawingRedrawsOnlyADrawnAngle)
{
    const auto redPixels = [&] {
        int n = 0;
        const QImage img = form->PaintBox1->Image().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == qRgb(255, 0, 0);
        return n;
    };
    Open(103);
    QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_TRUE(AllSilver(form->PaintBox1->Image())) << "no angle drawn: a click draws nothing";
    form->close();

    Open(109);
    AnswerWrong();
    ASSERT_GT(redPixels(), 50) << "the estimate overlay";
    const QImage withEstimate = form->PaintBox1->Image().copy();
    QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(redPixels(), 0) << "the click wipes the estimate off";
    EXPECT_FALSE(AllSilver(form->PaintBox1->Image())) << "and draws the angle again";
    EXPECT_NE(form->PaintBox1->Image(), withEstimate);
}
