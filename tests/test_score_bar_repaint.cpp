// The score bar over a repaint of the exercise window (the system exposing it again after a message
// box, another window passing over, the summary): it keeps showing the series as it stands.
#include "SeriesFixture.h"
#include "exercise/ScoreBar.h"
#include "exercise/Spoken.h"

namespace qd::test {
namespace {

class ScoreBarRepaint : public SeriesFixture {
protected:
    // Hides and shows the window, as the system does when it exposes it anew, and waits for its paint.
    void Expose()
    {
        const int painted = form->PaintCount();
        form->hide();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->PaintCount() > painted; }, 2000));
    }

    // One block per answer in each row and none after the last; the counts as words for the reader.
    void ExpectTally(int right, int wrong)
    {
        const QImage& bar = form->Image1->Image();
        const int u = ScoreUnit(form->Scale);
        const QRgb green = qRgb(0, 255, 0), red = qRgb(255, 0, 0), silver = qRgb(192, 192, 192);
        for (int j = 1; j <= right; ++j)
            EXPECT_EQ(bar.pixel(167 + j * u, 22), green) << "right block " << j;
        EXPECT_EQ(bar.pixel(167 + (right + 1) * u, 19), silver) << "nothing after the last right block";
        for (int j = 1; j <= wrong; ++j)
            EXPECT_EQ(bar.pixel(167 + j * u, 42), red) << "wrong block " << j;
        EXPECT_EQ(bar.pixel(167 + (wrong + 1) * u, 39), silver) << "nothing after the last wrong block";
        EXPECT_EQ(form->Image1->accessibleDescription(), ScoreText(right, wrong));
    }
};

TEST_F(ScoreBarRepaint, ExposeKeepsCountsAndBlocksInButtonAndTypedModesAndAtTheSummary)
{
    for (int mode : {ModeKindsDrawn, ModeSetSquare}) {
        SCOPED_TRACE(mode);
        boxes.clear();
        Open(mode);
        for (int i = 0; i < 4; ++i)
            AnswerRight();
        AnswerWrong();   // counted wrong; the exercise stays
        AnswerRight();   // "Jetzt stimmt es!": moves on without counting
        AnswerWrong();
        ASSERT_EQ(form->S.RightCount, 4);
        ASSERT_EQ(form->S.WrongCount, 2);
        ASSERT_EQ(boxes.size(), 2u);
        const QImage answered = form->Image1->Image().copy();
        ExpectTally(4, 2);

        Expose();
        EXPECT_EQ(form->Image1->Image(), answered) << "the bar after the repaint is the bar before it";
        ExpectTally(4, 2);

        form->BEnde->click();
        ASSERT_TRUE(SummaryShown());
        Expose();
        ASSERT_TRUE(SummaryShown());
        EXPECT_EQ(form->Image1->Image(), answered) << "behind the summary";
        ExpectTally(4, 2);
        form->BilanzOk->click();
    }
}

} // namespace
} // namespace qd::test
