// Every screen a child has: the exercise window's layout is chosen by what the screen holds in the
// units the windows are laid out in (after the desktop's scaling, without its panels), every window
// lies wholly on the screen and the score bar is always seen; where not even the small window fits,
// the program is scaled down as a whole.
// The rules without a screen, the window on screens with panels (through the screen seam), and the
// whole program's start on real screens of the offscreen platform, each in its own process: a
// screen's size and the desktop's scaling (its dots per inch, as Xft.dpi gives them on a desktop)
// are fixed when the application starts.
#include "SeriesFixture.h"
#include "Shots.h"

#include "base/WindowFrame.h"
#include "exercise/Layouts.h"
#include "log/Logbuch.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>

using namespace qd;

namespace {

QRect Outer(const QWidget* w) { return w->frameGeometry(); }

QRect InWindow(const QWidget* child, const QWidget* window)
{
    return QRect(child->mapTo(window, QPoint(0, 0)), child->size()).translated(window->geometry().topLeft());
}

} // namespace

TEST(ScreenFit, LayoutAndShrinkByTheAreaInLayoutUnits)
{
    const struct {
        QSize area;
        QSize frameExcess;
        double scale;
        double shrink;
    } cases[] = {
        {{800, 600}, {}, 1.0, 1.0},
        {{1024, 768}, {}, 1.28, 1.0},
        {{1366, 738}, {}, 1.28, 1.0},      // a panel of 30 at the bottom
        {{1093, 614}, {}, 1.0, 1.0},       // 1366 x 768 at 125 %: more than 600, too little for 655
        {{1024, 640}, {}, 1.0, 1.0},       // 1280 x 800 at 125 %
        {{1097, 617}, {}, 1.0, 1.0},       // 1920 x 1080 at 175 %
        {{952, 655}, {}, 1.28, 1.0},       // the large window exactly
        {{951, 700}, {}, 1.0, 1.0},
        {{1024, 660}, {0, 14}, 1.0, 1.0},  // a caption bar 14 taller than the layout's: 669 needed
        {{1024, 669}, {0, 14}, 1.28, 1.0},
        {{750, 540}, {}, 1.0, 1.0},        // the small window exactly
        {{960, 540}, {}, 1.0, 1.0},        // 1920 x 1080 at 200 %
        {{960, 516}, {}, 1.0, 0.95},       // the same with a panel: 516 / 540 = 0.9555
        {{911, 512}, {}, 1.0, 0.94},       // 1366 x 768 at 150 %
        {{819, 480}, {}, 1.0, 0.88},       // 1024 x 600 at 125 %
        {{600, 800}, {}, 1.0, 0.8},        // narrow: the width decides
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.area.width() << 'x' << k.area.height());
        EXPECT_EQ(LayoutScaleFor(k.area, k.frameExcess), k.scale);
        EXPECT_DOUBLE_EQ(ShrinkFactorFor(k.area), k.shrink);
        // scaled down by the factor, the area holds the small window
        const QSize shrunk(int(k.area.width() / k.shrink), int(k.area.height() / k.shrink));
        EXPECT_TRUE(shrunk.width() >= 750 && shrunk.height() >= 540) << shrunk.width() << 'x' << shrunk.height();
    }
}

TEST(ScreenFit, APlaceGivesWayOnlyAsFarAsTheAreaNeeds)
{
    const QRect area(0, 26, 1024, 742);   // a panel of 26 at the top
    EXPECT_EQ(PlaceWithin(area, {750, 540}, {30, 30}), QPoint(30, 30));
    EXPECT_EQ(PlaceWithin(area, {952, 740}, {30, 30}), QPoint(30, 28)) << "pulled up from the bottom";
    EXPECT_EQ(PlaceWithin(area, {952, 655}, {100, 0}), QPoint(72, 26)) << "off the panel, in from the right";
    EXPECT_EQ(PlaceWithin(area, {1100, 800}, {30, 30}), QPoint(0, 26)) << "too large: its corner in the area";
}

class ScreenFitWindow : public qd::test::SeriesFixture {
protected:
    void TearDown() override
    {
        SetScreenArea({});
        SeriesFixture::TearDown();
    }
};

TEST_F(ScreenFitWindow, TheExerciseWindowAndItsScoreBarLieInTheAreaBesidePanels)
{
    // Screens as tests see them (no window frame): the area the desktop leaves, and the layout.
    const struct {
        QSize screen;
        QRect area;
        double scale;
    } cases[] = {
        {{1024, 768}, {0, 0, 1024, 738}, 1.28},    // panel at the bottom
        {{1024, 768}, {0, 26, 1024, 742}, 1.28},   // panel at the top
        {{1093, 614}, {0, 0, 1093, 614}, 1.0},
        {{1280, 720}, {0, 0, 1280, 680}, 1.28},    // large, but not at (30, 30)
        {{1024, 600}, {0, 0, 1024, 560}, 1.0},     // small, but not at (30, 30)
        {{960, 540}, {0, 0, 960, 540}, 1.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.screen.width() << 'x' << k.screen.height() << " area "
                                        << k.area.y() << '+' << k.area.height());
        SetScreenSize(k.screen);
        SetScreenArea(k.area);
        for (int mode : {ModeKindsDrawn, ModeSetSquare}) {
            Open(mode);
            EXPECT_EQ(form->Scale, k.scale);
            EXPECT_TRUE(k.area.contains(Outer(form.get()))) << "window " << Outer(form.get()).y() << '+'
                                                            << Outer(form.get()).height();
            EXPECT_TRUE(k.area.contains(InWindow(form->Image1, form.get()))) << "the score bar";
            const QPoint designed(30, 30);
            if (k.area.contains(QRect(designed, Outer(form.get()).size())))
                EXPECT_EQ(Outer(form.get()).topLeft(), designed) << "the designed place where it fits";
            form->close();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The start on a real screen of the offscreen platform, in a process of its own. The child reports
// what it sees as "key value" lines into the file QD_SCREEN_FIT_REPORT names.

TEST_F(ScreenFitWindow, ReportOfAStartedProgram)
{
    const QString report = qEnvironmentVariable("QD_SCREEN_FIT_REPORT");
    if (report.isEmpty())
        GTEST_SKIP() << "runs in the processes of ScreenFit.EveryWindowOnEveryScreenAndScale";
    SetScreenSize({});   // the platform's own screen, not the fixture's
    QFile out(report);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    auto put = [&out](const char* key, const QString& value) { out.write(QString("%1 %2\n").arg(key, value).toUtf8()); };
    auto rect = [](QRect r) { return QString("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); };
    const QScreen* screen = QGuiApplication::primaryScreen();
    put("screen", rect(screen->availableGeometry()));
    put("dpr", QString::number(screen->devicePixelRatio(), 'g', 6));
    for (int mode : {ModeKindsDrawn, ModeSetSquare}) {
        Open(mode);
        const QByteArray m = QByteArray::number(mode);
        put(("scale" + m).constData(), QString::number(form->Scale));
        put(("window" + m).constData(), rect(Outer(form.get())));
        put(("scorebar" + m).constData(), rect(InWindow(form->Image1, form.get())));
        form->close();
    }
    TLogbuch viewer;
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    QTest::qWait(50);
    put("viewer", rect(Outer(&viewer)));
}

namespace {

struct StartedOn {
    std::map<std::string, std::vector<double>> values;
    QRect Rect(const std::string& key) const
    {
        const auto& v = values.at(key);
        return QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
    }
    double Number(const std::string& key) const { return values.at(key).at(0); }
};

} // namespace

TEST(ScreenFit, EveryWindowOnEveryScreenAndScale)
{
    // Screens in device pixels and the desktop's scaling: the layout, and for every window that it
    // lies on the screen down to its bottom edge in device pixels.
    const struct {
        int width, height;
        double scaling;            // the desktop's, as its dots per inch (96 x scaling)
        const char* userFactor;    // QT_SCALE_FACTOR, or null
        double layout;
        bool shrunk;               // the program made smaller than the desktop's scaling
    } cases[] = {
        {800, 600, 1.0, nullptr, 1.0, false},
        {1024, 600, 1.0, nullptr, 1.0, false},
        {1024, 768, 1.0, nullptr, 1.28, false},
        {1366, 768, 1.0, nullptr, 1.28, false},
        {1280, 800, 1.0, nullptr, 1.28, false},
        {1366, 768, 1.25, nullptr, 1.0, false},
        {1280, 800, 1.25, nullptr, 1.0, false},
        {1920, 1080, 1.25, nullptr, 1.28, false},
        {1920, 1080, 1.5, nullptr, 1.28, false},
        {1920, 1080, 1.75, nullptr, 1.0, false},
        {1920, 1080, 2.0, nullptr, 1.0, false},
        {2560, 1600, 2.0, nullptr, 1.28, false},
        {3840, 2160, 2.0, nullptr, 1.28, false},
        {1920, 1080, 1.0, "1.25", 1.28, false},
        {1366, 768, 1.5, nullptr, 1.0, true},
        {1024, 600, 1.25, nullptr, 1.0, true},
        {1920, 1080, 2.5, nullptr, 1.0, true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::ostringstream table;
    table << "screen     scaling  dpr    layout  exercise window (outer)  bottom edge (device px)  viewer bottom\n";
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.width << 'x' << k.height << " at " << k.scaling * 100 << " %"
                                        << (k.userFactor ? " with QT_SCALE_FACTOR " : "")
                                        << (k.userFactor ? k.userFactor : ""));
        const QString config = dir.filePath(QString("screen%1.json").arg(n));
        const QString report = dir.filePath(QString("report%1.txt").arg(n));
        ++n;
        QFile c(config);
        ASSERT_TRUE(c.open(QIODevice::WriteOnly));
        c.write(QString(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": %1, "height": %2, )"
                        R"("logicalDpi": %3, "logicalBaseDpi": 96}]})")
                    .arg(k.width).arg(k.height).arg(std::lround(96 * k.scaling)).toUtf8());
        c.close();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
        env.insert("QD_SCREEN_FIT_REPORT", report);
        env.remove("QT_SCALE_FACTOR");
        if (k.userFactor)
            env.insert("QT_SCALE_FACTOR", k.userFactor);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ScreenFitWindow.ReportOfAStartedProgram"});
        ASSERT_TRUE(child.waitForFinished(60000)) << "the child did not end";
        ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        QFile r(report);
        ASSERT_TRUE(r.open(QIODevice::ReadOnly | QIODevice::Text)) << child.readAll().toStdString();
        StartedOn seen;
        for (const QByteArray& line : r.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() < 2)
                continue;
            for (int i = 1; i < parts.size(); ++i)
                seen.values[parts[0].toStdString()].push_back(parts[i].toDouble());
        }
        ASSERT_TRUE(seen.values.count("viewer")) << "the child's report is incomplete";

        const QRect screen = seen.Rect("screen");
        const double dpr = seen.Number("dpr");
        const double desktop = k.scaling * (k.userFactor ? QByteArray(k.userFactor).toDouble() : 1.0);
        if (k.shrunk)
            EXPECT_LT(dpr, desktop - 0.005) << "scaled down as a whole";
        else
            EXPECT_DOUBLE_EQ(dpr, desktop) << "the desktop's scaling as it is";
        for (int mode : {ModeKindsDrawn, ModeSetSquare}) {
            const std::string m = std::to_string(mode);
            const QRect window = seen.Rect("window" + m);
            EXPECT_EQ(seen.Number("scale" + m), k.layout) << "mode " << m;
            EXPECT_TRUE(screen.contains(window)) << "mode " << m << ": window " << window.x() << ',' << window.y()
                                                 << ' ' << window.width() << 'x' << window.height();
            EXPECT_TRUE(screen.contains(seen.Rect("scorebar" + m))) << "mode " << m << ": the score bar";
            EXPECT_LE(std::lround((window.bottom() + 1) * dpr), k.height) << "mode " << m << ", in device pixels";
        }
        EXPECT_TRUE(screen.contains(seen.Rect("viewer"))) << "the log viewer";
        const QRect window = seen.Rect("window" + std::to_string(ModeSetSquare));
        const QRect viewer = seen.Rect("viewer");
        std::ostringstream name;
        name << k.width << 'x' << k.height;
        std::ostringstream scaling;
        scaling << std::lround(k.scaling * 100) << " %" << (k.userFactor ? " (Qt 1.25)" : "");
        table << std::left << std::setw(11) << name.str() << std::setw(9) << scaling.str() << std::setw(7)
              << dpr << std::setw(8) << (seen.Number("scale105") == 1.0 ? "small" : "large") << std::setw(25)
              << (std::to_string(window.width()) + "x" + std::to_string(window.height()) + " at "
                  + std::to_string(window.x()) + "," + std::to_string(window.y()))
              << std::setw(25)
              << (std::to_string(std::lround((window.bottom() + 1) * dpr)) + " of " + std::to_string(k.height))
              << std::lround((viewer.bottom() + 1) * dpr) << '\n';
    }
    std::cout << table.str();
}

TEST_F(ScreenFitWindow, InTheSmallLayoutNoLegIsSeenBetweenOrBelowTheAnswerButtons)
{
    // 1024 x 600: the small layout. A first leg straight down from the vertex reaches 150 pixels,
    // past the answer buttons (window rows 316 to 340) down to "Ende" (from row 360); its column
    // (window x 217) runs through the one-pixel gap between the third and the fourth button.
    SetScreenSize({1024, 600});
    Open(ModeKindsDrawn);
    ASSERT_EQ(form->Scale, 1.0);
    form->S.Angle = 90;
    form->S.AngleTurn = 4;
    form->ZeichneWinkel();
    const QImage shot = form->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal dpr = shot.devicePixelRatio();
    auto at = [&](int x, int y) { return shot.pixel(int(x * dpr), int(y * dpr)); };
    ASSERT_EQ(form->AnswerButton(3)->geometry().right() + 2, form->AnswerButton(4)->x()) << "the gap";
    EXPECT_EQ(at(217, 250), qRgb(0, 0, 0)) << "the leg above the buttons";
    EXPECT_EQ(at(217, 315), qRgb(0, 0, 0)) << "the leg down to the buttons";
    for (int y = 316; y < 360; ++y)
        EXPECT_NE(at(217, y), qRgb(0, 0, 0)) << "row " << y;
    ASSERT_TRUE(shot.save(qd::test::ShotPath("window_102_small_leg_down")));
}
