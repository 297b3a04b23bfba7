// Faults that the monkey test (test_monkey.cpp) found in the exercise window, each kept as a plain
// case: presses that arrive after the series ended, and repaints under the summary.
#include "SeriesFixture.h"

#include <QTest>
#include <array>

using namespace qd;
namespace {

using qd::test::SeriesFixture;

class MonkeyFindings : public SeriesFixture {
protected:
    void OpenActive(int mode)
    {
        Open(mode);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // An access key (Alt + letter) presses its button a moment later, as the system shows the
    // button going down first; keys typed quickly enough come before that moment.
    void AccessKey(Qt::Key letter) { QTest::keyClick(form.get(), letter, Qt::AltModifier); }
    void LetAccessKeysFinish() { QTest::qWait(250); }
};

TEST_F(MonkeyFindings, AnswerPressedByAccessKeyJustBeforeTheSeriesEndsIsNotJudged)
{
    OpenActive(105);
    AnswerRight();
    form->Edit1->setText("7");
    AccessKey(Qt::Key_O);   // "&Okay"
    QTest::keyClick(form->Edit1, Qt::Key_Escape);
    ASSERT_TRUE(SummaryShown());
    const size_t before = boxes.size();
    LetAccessKeysFinish();
    EXPECT_EQ(form->S.RightCount, 1);
    EXPECT_EQ(form->S.WrongCount, 0) << "the answer came after the summary";
    EXPECT_EQ(boxes.size(), before);
    EXPECT_TRUE(SummaryShown());
    EXPECT_FALSE(form->Edit1->isVisible());
}

TEST_F(MonkeyFindings, EndPressedByAccessKeyJustBeforeTheSeriesEndsEndsItOnce)
{
    OpenActive(102);
    AnswerRight();
    AccessKey(Qt::Key_E);   // "&Ende"
    form->Finito();         // the series has just ended otherwise (Escape, or its 50th answer)
    ASSERT_EQ(summaries, 1);
    LetAccessKeysFinish();
    EXPECT_EQ(summaries, 1) << "one series, one summary, one log record";
}

TEST_F(MonkeyFindings, AnswerButtonPressedByAccessKeyJustBeforeTheSeriesEndsIsNotJudged)
{
    OpenActive(101);
    AnswerRight();
    const int wrong = WrongButton();
    AccessKey(std::array{Qt::Key_A, Qt::Key_B, Qt::Key_G, Qt::Key_D, Qt::Key_E}[size_t(wrong - 1)]);
    form->Finito();
    ASSERT_TRUE(SummaryShown());
    LetAccessKeysFinish();
    EXPECT_EQ(form->S.WrongCount, 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(SummaryShown());
}

TEST_F(MonkeyFindings, AnswerPressedByAccessKeyJustBeforeTheWindowClosesIsNotJudged)
{
    OpenActive(109);
    AnswerRight();
    form->Edit1->setText("7");
    AccessKey(Qt::Key_O);
    form->Finito();
    form->BilanzOk->click();
    ASSERT_FALSE(form->isVisible());
    LetAccessKeysFinish();
    EXPECT_EQ(form->S.TriesLeft, 3);
    EXPECT_TRUE(boxes.empty()) << "nothing of the closed series over the title window";
}

TEST_F(MonkeyFindings, RepaintUnderTheSummaryKeepsTheExerciseDrawingAway)
{
    for (int mode : {102, 104, 109}) {
        SCOPED_TRACE(mode);
        Open(mode);
        do   // mode 104 draws only its graphic exercises
            AnswerRight();
        while (!form->S.AngleDrawn);
        form->BEnde->click();
        ASSERT_TRUE(SummaryShown());
        form->hide();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QTest::qWait(10);
        EXPECT_FALSE(form->PaintBox1->isVisible()) << "the angle must not cover the summary";
        EXPECT_TRUE(SummaryShown());
        form->close();
    }
}

} // namespace
