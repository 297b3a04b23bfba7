// The exercise window as WindowInit lays it out for each kind of mode, at both scales, and the
// score bar drawn into its picture.
#include "base/Platform.h"
#include "exercise/Aufgabe.h"
#include "exercise/ScoreBar.h"
#include "exercise/aufgaben.h"

#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

using namespace qd;

namespace {

struct Scaled {
    QSize screen;
    double scale;
};

QRect Geo(QWidget* w) { return w->geometry(); }

class ExerciseLayout : public ::testing::Test {
protected:
    QWidget title;
    std::unique_ptr<TForm2> form;
    void Open(int mode, QSize screen)
    {
        SetScreenSize(screen);
        Aufgabe.Mode = mode;
        if (!form)
            form = std::make_unique<TForm2>(&title);
        else
        {
            // as between two series: shown, then closed, which frees the answer buttons
            form->show();
            form->close();
            title.hide();
        }
        form->WindowInit();
    }
    void TearDown() override { SetScreenSize({}); }
};

} // namespace

TEST_F(ExerciseLayout, ResultingSizesAtBothScales)
{
    // mode, screen height -> the design's "resulting sizes"
    const struct {
        int mode;
        int screenHeight;
        QSize outer;
        QRect group1, group2, group3, paintBox;
        int image1Width;
    } cases[] = {
        {101, 600, {750, 540}, {5, 4, 425, 396}, {436, 4, 299, 396}, {5, 403, 730, 105}, {6, 48, 413, 316}, 724},
        // (A screen of 601 to 654 pixels has no room for the large window; ScreenFit tests it.)
        {102, 768, {952, 655}, {5, 4, 544, 507}, {558, 4, 383, 507}, {5, 516, 934, 105}, {6, 48, 532, 427}, 928},
        {105, 600, {750, 540}, {5, 4, 475, 396}, {486, 4, 249, 396}, {5, 403, 730, 105}, {2, 65, 471, 330}, 724},
        {105, 768, {952, 655}, {5, 4, 594, 507}, {608, 4, 333, 507}, {5, 516, 934, 105}, {2, 65, 590, 441}, 928},
        {109, 600, {750, 540}, {5, 4, 425, 396}, {436, 4, 299, 396}, {5, 403, 730, 105}, {6, 48, 413, 316}, 724},
        {109, 1080, {952, 655}, {5, 4, 544, 507}, {558, 4, 383, 507}, {5, 516, 934, 105}, {6, 48, 532, 427}, 928},
    };
    for (const auto& k : cases) {
        Open(k.mode, {1024, k.screenHeight});
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << ", screen height " << k.screenHeight);
        EXPECT_EQ(form->size(), k.outer);   // no window frame on the test platform
        EXPECT_EQ(form->pos(), QPoint(30, 30));
        EXPECT_EQ(Geo(form->GroupBox1), k.group1);
        EXPECT_EQ(Geo(form->GroupBox2), k.group2);
        EXPECT_EQ(Geo(form->GroupBox3), k.group3);
        EXPECT_EQ(Geo(form->PaintBox1), k.paintBox);
        EXPECT_EQ(form->Image1->width(), k.image1Width);
        EXPECT_EQ(Geo(form->ZeichenFlaeche), QRect(8, 72, 233, 201));
        EXPECT_EQ(form->BOk->y(), 216);
    }
}

TEST_F(ExerciseLayout, AnswerButtonsByModeAndScale)
{
    const struct {
        int mode;
        int screenHeight;
        std::vector<int> lefts;
        int top;
        QPoint ende;
        std::vector<const char*> captions;
    } cases[] = {
        {101, 600, {43, 113, 183, 253, 323}, 316, {175, 356}, {"&alpha", "&beta", "&gamma", "&delta", "&epsilon"}},
        {101, 800, {55, 145, 235, 325, 415}, 427, {235, 467}, {"&alpha", "&beta", "&gamma", "&delta", "&epsilon"}},
        {102, 600, {8, 78, 148, 218, 288, 358}, 316, {175, 356}, {}},
        {106, 800, {10, 100, 190, 280, 370, 460}, 427, {235, 467}, {}},
        {104, 600, {8, 78, 148, 218, 288, 358}, 316, {175, 356}, {}},
        {103, 800, {10, 100, 190, 280, 370, 460}, 427, {235, 467}, {}},
    };
    for (const auto& k : cases) {
        Open(k.mode, {1024, k.screenHeight});
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << ", screen height " << k.screenHeight);
        ASSERT_EQ(form->S.ButtonCount, int(k.lefts.size()));
        for (size_t i = 0; i < k.lefts.size(); ++i) {
            QPushButton* b = form->AnswerButton(int(i) + 1);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->parentWidget(), form.get()) << "buttons lie on the window itself";
            EXPECT_EQ(Geo(b), QRect(k.lefts[i], k.top, 69, 25));
            const QString want = k.captions.empty() ? QString::fromLatin1(KindCaptions[i]) : k.captions[i];
            if (i != 4 || !k.captions.empty())
                EXPECT_EQ(b->text(), want);
        }
        EXPECT_EQ(form->AnswerButton(int(k.lefts.size()) + 1), nullptr);
        EXPECT_EQ(form->BEnde->pos(), k.ende);
        EXPECT_FALSE(form->BOk->isVisibleTo(form.get()));
        EXPECT_FALSE(form->Edit1->isVisibleTo(form.get()));
        EXPECT_EQ(form->Edit1->width(), 0);
        EXPECT_EQ(form->Label1->FontName(), "Symbol");
        EXPECT_EQ(form->Label1->FontPixels(), 37);
    }
    EXPECT_EQ(form->AnswerButton(5)->text(), QString::fromUtf8("&überstumpfer"));
}

TEST_F(ExerciseLayout, TypedModesKeepTheAnswerFieldAndNoButtons)
{
    for (int mode : {105, 109}) {
        Open(mode, {800, 600});
        EXPECT_EQ(form->S.ButtonCount, 0);
        EXPECT_EQ(form->AnswerButton(1), nullptr);
        EXPECT_TRUE(form->Edit1->isVisibleTo(form.get()));
        EXPECT_TRUE(form->BOk->isVisibleTo(form.get()));
        EXPECT_EQ(form->Label1->FontName(), "Arial");
        EXPECT_EQ(form->Label1->FontPixels(), 19);
        EXPECT_EQ(form->Label1->y(), mode == 105 ? 28 : 128);
        EXPECT_EQ(form->ZeitLabel->Caption(), "Durchschnittliche Bedenkzeit:");
    }
}

TEST_F(ExerciseLayout, TypedModesPlaceTheAnswerFieldAndButtonsForEachExercise)
{
    // Set square: the field after the question with the degree sign after it, the buttons at the
    // right edge of the wider group. Estimate: the field at the right edge beside the question, the
    // buttons centred below. Widths of texts in the fonts the exercise names.
    const struct {
        int mode;
        int screenHeight;
        int groupWidth;
        QPoint label3, bOk, bEnde;
        int edit1Top;
    } cases[] = {
        {105, 600, 475, {120, 11}, {375, 316}, {375, 356}, 20},
        {105, 768, 594, {120, 11}, {494, 427}, {494, 467}, 20},
        {109, 600, 425, {8, 15}, {117, 356}, {232, 356}, 17},
        {109, 768, 544, {8, 15}, {177, 467}, {292, 467}, 17},
    };
    for (const auto& k : cases) {
        Open(k.mode, {1024, k.screenHeight});
        SCOPED_TRACE(testing::Message() << "mode " << k.mode << ", screen height " << k.screenHeight);
        for (int exercise = 0; exercise < 2; ++exercise) {
            form->NeueAufgabe();
            const int fieldWidth = QFontMetrics(form->Label3->font()).horizontalAdvance("999") + 20;
            EXPECT_EQ(form->Label3->pos(), k.label3);
            EXPECT_EQ(form->Edit1->y(), k.edit1Top);
            EXPECT_EQ(form->Edit1->width(), fieldWidth);
            if (k.mode == 105) {
                const int question =
                    QFontMetrics(form->font()).horizontalAdvance("Wie viele Grad misst der rote Winkel?");
                EXPECT_EQ(form->Edit1->x(), 120 + question + 20);
                EXPECT_EQ(form->Label1->geometry().topLeft(), QPoint(120 + question + 20 + fieldWidth + 5, 19));
                EXPECT_EQ(form->Label1->width(), 20);
            } else {
                EXPECT_EQ(form->Edit1->x(), k.groupWidth - fieldWidth - 10);
                EXPECT_EQ(form->Label1->geometry().topLeft(), QPoint(7, 15));
                EXPECT_EQ(form->Label1->width(), 40);
                EXPECT_FALSE(form->Label1->isVisibleTo(form.get()));
            }
            EXPECT_EQ(form->BOk->pos(), k.bOk);
            EXPECT_EQ(form->BEnde->pos(), k.bEnde);
        }
    }
}

TEST_F(ExerciseLayout, EveryOpeningResetsTheSeriesAndClosingFreesTheButtons)
{
    Open(101, {800, 600});
    form->S.RightCount = 7;
    form->S.WrongCount = 3;
    form->S.PrevKey = "g";
    form->S.NextPending = false;
    form->S.TotalThinkTime = 12.5;
    form->show();
    form->close();
    EXPECT_EQ(form->AnswerButton(1), nullptr) << "closing frees the answer buttons";
    Open(106, {800, 600});
    const SeriesState& s = form->S;
    EXPECT_EQ(s.RightCount, 0);
    EXPECT_EQ(s.WrongCount, 0);
    EXPECT_EQ(s.TriesLeft, 0);
    EXPECT_EQ(s.PrevKey, "");
    EXPECT_EQ(s.TotalThinkTime, 0.0);
    EXPECT_TRUE(s.NextPending);
    EXPECT_TRUE(s.LastAnswerRight);
    EXPECT_TRUE(s.TypedAnswer);
    EXPECT_FALSE(s.AngleDrawn);
    EXPECT_EQ(s.ButtonCount, 6);
    EXPECT_FALSE(form->BilanzOk->isVisibleTo(form.get()));
    EXPECT_FALSE(title.isVisible());
}

TEST_F(ExerciseLayout, PaintRunsOnShowNotWhenAChildChanges)
{
    Open(109, {800, 600});
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::qWait(20);
    const int painted = form->PaintCount();
    EXPECT_GE(painted, 1);
    form->ActionLabel->show();
    form->ZeitLabel->SetCaption("Durchschnittliche Bedenkzeit: 3,5 s");
    form->Label3->SetCaption("Wie gro\xDF ist der Winkel?");
    form->repaint();
    QTest::qWait(20);
    EXPECT_EQ(form->PaintCount(), painted);
    EXPECT_TRUE(form->ActionLabel->isVisible()) << "a label's new text must not hide the feedback";
    form->close();
}

TEST(ScoreBar, ScaleAndTally)
{
    for (int u : {11, 15}) {
        QImage img(u == 11 ? 724 : 928, 56, QImage::Format_RGB32);
        img.fill(Qt::white);
        Canvas c(img);
        DrawScoreScale(c, u);
        const QRgb silver = qRgb(192, 192, 192), black = qRgb(0, 0, 0);
        EXPECT_EQ(img.pixel(img.width() - 1, 55), silver);
        // ticks: short rows 22-26 and 42-46, middle from 20/40, long from 17/37
        EXPECT_EQ(img.pixel(166 + u, 22), black);
        EXPECT_EQ(img.pixel(166 + u, 26), black);
        EXPECT_EQ(img.pixel(166 + u, 27), silver);
        EXPECT_EQ(img.pixel(166 + u, 21), silver);
        EXPECT_EQ(img.pixel(166 + 5 * u, 20), black);
        EXPECT_EQ(img.pixel(166 + 5 * u, 19), silver);
        EXPECT_EQ(img.pixel(166 + 50 * u, 17), black);
        EXPECT_EQ(img.pixel(166 + 50 * u, 37), black);
        EXPECT_EQ(img.pixel(166 + 50 * u + 1, 22), silver);

        DrawScoreTally(c, u, 50, 25);
        const QRgb green = qRgb(0, 255, 0), red = qRgb(255, 0, 0);
        // block j covers x 164+ju .. 170+ju, rows 18..26 (right) and 38..46 (wrong)
        EXPECT_EQ(img.pixel(164 + u, 18), green);
        EXPECT_EQ(img.pixel(170 + 50 * u, 26), green);
        EXPECT_NE(img.pixel(171 + 50 * u, 22), green) << "the last block ends at 171 + 50u, exclusive";
        EXPECT_NE(img.pixel(170 + 50 * u, 27), green);
        EXPECT_LT(171 + 50 * u, img.width());
        EXPECT_EQ(img.pixel(170 + 25 * u, 46), red);
        EXPECT_NE(img.pixel(164 + 26 * u, 42), red);
        EXPECT_NE(img.pixel(164 + u, 47), red);
    }
}

TEST(ScoreBar, TallyIsDrawnFromTheCountsOverThePlaceholders)
{
    QImage once(724, 56, QImage::Format_RGB32), twice(724, 56, QImage::Format_RGB32);
    Canvas a(once), b(twice);
    DrawScoreScale(a, 11);
    DrawScoreScale(b, 11);
    const QImage empty = once.copy();
    DrawScoreTally(a, 11, 12, 3);
    DrawScoreTally(b, 11, 12, 3);
    DrawScoreTally(b, 11, 12, 3);
    EXPECT_EQ(once, twice) << "drawing the same counts again changes nothing";
    EXPECT_NE(empty.copy(118, 10, 40, 40), once.copy(118, 10, 40, 40)) << "the counts replace the zeros";
    EXPECT_EQ(empty.copy(0, 0, 110, 56), once.copy(0, 0, 110, 56)) << "labels untouched";
}

TEST(Labels, WrappedLabelBreaksBetweenWordsAndCutsNoWord)
{
    QWidget parent;
    TLabel label(&parent, "Label3");
    label.SetFontPixels("Arial", 19);
    label.SetWordWrap(true);
    label.setGeometry(15, 35, 58, 22);
    label.SetCaption("Wie hei\xDFt dieser\rBuchstabe?");
    const QFontMetrics fm(label.font());
    EXPECT_GE(label.width(), fm.horizontalAdvance("Buchstabe?")) << "the longest word fits";
    EXPECT_GE(label.height(), 3 * fm.height()) << "still wrapped into several lines";
    EXPECT_EQ(label.pos(), QPoint(15, 35));

    TLabel plain(&parent, "Label1");
    plain.SetFontPixels("Arial", 19);
    plain.SetCaption("Eine der Winkelarten gibt es nicht.");
    EXPECT_NEAR(plain.width(), fm.horizontalAdvance(plain.text()), 1) << "an unwrapped label is as wide as its text";
    EXPECT_EQ(plain.height(), 22) << "one line of Arial 19 px, as laid out";
}
