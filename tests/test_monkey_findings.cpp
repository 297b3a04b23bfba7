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
