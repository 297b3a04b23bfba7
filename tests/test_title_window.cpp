// The title window: its menu tree, its place on the screen, the two information dialogs, the
// hand-over of each mode to the exercise window, and the windows its menu makes when first asked.
#include "app/Main.h"
#include "app/Startup.h"
#include "app/bkg.h"
#include "base/Platform.h"
#include "exercise/Aufgabe.h"
#include "exercise/aufgaben.h"
#include "log/Ansi.h"
#include "log/LogFile.h"
#include "log/Logbuch.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qd;

namespace {

struct ScreenSizeGuard {
    explicit ScreenSizeGuard(QSize s) { SetScreenSize(s); }
    ~ScreenSizeGuard() { SetScreenSize({}); }
};

struct MessageRecorder {
    std::vector<MessageBoxRequest> boxes;
    MessageRecorder() { SetMessageHandler([this](const MessageBoxRequest& r) { boxes.push_back(r); }); }
    ~MessageRecorder() { SetMessageHandler({}); }
};

QStringList Captions(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QString("-") : a->text() + (a->isVisible() ? "" : " (hidden)"));
    return out;
}

} // namespace

TEST(TitleWindow, MenuTreeHasTheDesignedCaptionsAndAccessKeys)
{
    TTitelBild w(false);
    QStringList top;
    for (QAction* a : w.menuBar()->actions())
        top << a->text();
    EXPECT_EQ(top, QStringList({"&Grundlagen", "&Winkelarten", "Pr&ogramm", "&Ende"}));
    EXPECT_EQ(Captions(w.Mal1), QStringList({"&griechische Buchstaben", "\"&falsche\" Winkelarten", "-",
                                             "Winkel &ablesen", QString::fromUtf8("Winkel &schätzen")}));
    EXPECT_EQ(Captions(w.Winkelarten1), QStringList({"&grafisch", "&numerisch", "ge&mischt"}));
    EXPECT_EQ(Captions(w.Verschiedenes1),
              QStringList({"&Info", QString::fromUtf8("&Tipps zum Üben"), "&Protokoll zeigen (hidden)",
                           "&Verlauf zeigen (hidden)", QString::fromUtf8("&Klassenübersicht (hidden)")}));
    EXPECT_EQ(w.Ende1->menu(), nullptr) << "\"&Ende\" is an item of the bar itself";
    EXPECT_EQ(w.windowTitle(), "Quindaro v1.0");
}

TEST(TitleWindow, LogItemsAreVisibleOnlyWithTheLogEnabled)
{
    for (bool logEnabled : {true, false}) {
        TTitelBild w(logEnabled);
        int log = 0, progress = 0;
        w.ShowLog = [&] { ++log; };
        w.ShowProgress = [&] { ++progress; };
        const struct { QAction* item; int& count; } items[] = {{w.Protokoll, log}, {w.Verlauf, progress}};
        for (const auto& i : items) {
            EXPECT_EQ(i.item->isVisible(), logEnabled) << i.item->text().toStdString();
            i.item->trigger();
            EXPECT_EQ(i.count, 1) << i.item->text().toStdString();
        }
        // The progress item comes right after the log item.
        const QList<QAction*> actions = w.Verschiedenes1->actions();
        EXPECT_EQ(actions.indexOf(w.Verlauf), actions.indexOf(w.Protokoll) + 1);
    }
}

TEST(TitleWindow, IsCentredOnTheScreen)
{
    const struct { QSize screen; QPoint place; } cases[] = {
        {{800, 600}, {96, 90}}, {{1024, 768}, {208, 174}}, {{1920, 1080}, {656, 330}}};
    for (const auto& k : cases) {
        ScreenSizeGuard g(k.screen);
        TTitelBild w(false);
        EXPECT_EQ(w.pos(), k.place) << k.screen.width();
        EXPECT_EQ(w.size(), QSize(608, 420));
        EXPECT_EQ(w.Image1->geometry(), QRect(0, 0, 608, 420));
        ASSERT_NE(w.Image1->pixmap().isNull(), true) << "title picture missing";
    }
}

// The picture is stretched over the whole control, 608 x 420, and the control shows the pixels it
// was given one to one: it has no reason to keep a stretched copy of its own.
TEST(TitleWindow, ShowsThePictureStretchedToTheControlPixelForPixel)
{
    TTitelBild w(false);
    const QPixmap shown = w.Image1->pixmap();
    ASSERT_EQ(shown.size(), w.Image1->size() * w.Image1->devicePixelRatio());
    const QImage picture = shown.toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(w.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32), picture);
    // Stretched, not placed: the yellow-to-orange background reaches the far corner.
    const QRgb corner = picture.pixel(picture.width() - 1, picture.height() - 1);
    EXPECT_GT(qRed(corner), 200);
    EXPECT_LT(qBlue(corner), 140);
}

TEST(TitleWindow, InformationDialogsShowTheirTextsAtTheDesignedPlace)
{
    MessageRecorder rec;
    TTitelBild w(false);
    w.findChild<QAction*>("Info1")->trigger();
    w.findChild<QAction*>("Ueben")->trigger();
    ASSERT_EQ(rec.boxes.size(), 2u);
    for (const MessageBoxRequest& b : rec.boxes) {
        EXPECT_EQ(b.caption, "Information");
        EXPECT_EQ(b.icon, QMessageBox::Information);
        EXPECT_EQ(b.topLeft, QPoint(50, 50));
    }
    const QStringList info = rec.boxes[0].text.split('\n');
    ASSERT_EQ(info.size(), 17);
    EXPECT_EQ(info[0], "Quindaro     Version 1.1");
    EXPECT_EQ(info[5], "Fehlermeldungen, Anregungen, Bemerkungen und Kommentare zu");
    EXPECT_TRUE(info[7].startsWith("       ") && info[7].contains("@example.org"));
    EXPECT_TRUE(info[10].startsWith("          ") && info[10].contains("example.org"));
    EXPECT_EQ(info[14], QString::fromUtf8("Viel Spaß beim Üben!"));

    const QStringList tips = rec.boxes[1].text.split('\n');
    ASSERT_EQ(tips.size(), 27) << "26 lines, each ended by a line break";
    EXPECT_EQ(tips[0], QString::fromUtf8("Wie du mit diesem Lernprogrammen üben kannst!"));
    EXPECT_EQ(tips[8], QString::fromUtf8("deine Ergebnisse! Du wirst feststellen, dass sich deine Leistungen "));
    EXPECT_EQ(tips[25], QString::fromUtf8("Es ist besser, täglich 20 Minuten zu üben, als einmal pro Woche zwei Stunden!"));
    EXPECT_EQ(tips[26], "");
}

TEST(TitleWindow, EndItemClosesTheWindow)
{
    TTitelBild w(false);
    w.show();
    int closed = 0;
    QObject::connect(&w, &TTitelBild::closed, [&] { ++closed; });
    w.Ende1->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(closed, 1);
}

TEST(TitleWindow, EachModeItemOpensTheExerciseWindowWithItsCaptionAndCode)
{
    ScreenSizeGuard g({1024, 768});
    const struct { const char* item; int mode; QString caption; } cases[] = {
        {"greek", 101, "Griechische Buchstaben"},
        {"grafisch2", 102, "Winkelarten (grafisch)"},
        {"grafisch1", 103, "Winkelarten (numerisch)"},
        {"gemischt1", 104, "Winkelarten (gemischt)"},
        {"WinkelAblesen", 105, "Winkel mit dem Geodreieck ablesen"},
        {"falscheWinkelarten1", 106, "falsche Winkelarten"},
        {"Schaetzen", 109, QString::fromUtf8("Winkel schätzen")},
    };
    TTitelBild title(false);
    TForm2 form(&title);
    title.SetExerciseWindow(&form);
    title.show();
    for (const auto& k : cases) {
        bool sawModal = false, titleHidden = false;
        QString caption;
        QTimer::singleShot(0, &form, [&] {
            sawModal = form.isVisible() && form.isModal();
            titleHidden = !title.isVisible();
            caption = form.windowTitle();
            form.move(40, 70);   // the child moved the window
            form.close();
        });
        title.findChild<QAction*>(k.item)->trigger();
        EXPECT_EQ(Aufgabe.Mode, k.mode) << k.item;
        EXPECT_EQ(caption, k.caption) << k.item;
        EXPECT_TRUE(sawModal) << k.item;
        EXPECT_TRUE(titleHidden) << k.item;
        EXPECT_TRUE(title.isVisible()) << "title window back after " << k.item;
        EXPECT_EQ(title.pos(), QPoint(40, 70)) << "title window stands where the exercise window stood";
    }
}

TEST(Background, OnlyAnExactFirstArgumentSelectsIt)
{
    const struct { std::vector<const char*> args; bool background; } cases[] = {
        {{"qd", "-bkg"}, true},
        {{"qd", "-bkg", "cfg=x.cfg"}, true},
        {{"qd", "cfg=x.cfg", "-bkg"}, false},
        {{"qd", "-BKG"}, false},
        {{"qd", "-bkg "}, false},
        {{"qd"}, false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(IsBackgroundMode(int(k.args.size()), k.args.data()), k.background) << k.args.back();
}

TEST(Background, CoversTheScreenShowsTheTitleModallyAndClosesWithIt)
{
    ScreenSizeGuard g({1024, 768});
    TBackGr background;
    TTitelBild title(false);
    background.SetTitleWindow(&title);
    int closed = 0;
    QObject::connect(&background, &TBackGr::closed, [&] { ++closed; });
    EXPECT_EQ(background.geometry(), QRect(0, 0, 1024, 768));
    EXPECT_TRUE(background.windowFlags() & Qt::FramelessWindowHint);
    // The title window comes up once the background is active (the test platform makes it so).
    bool modal = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &title, [&] {
        if (!title.isVisible())
            return;
        poll.stop();
        modal = title.isModal();
        title.Ende1->trigger();
    });
    poll.start(10);
    background.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed == 1; }, 5000));
    EXPECT_TRUE(modal) << "the title window stands modally on the background";
    EXPECT_FALSE(background.isVisible()) << "the background never stays behind alone";
}

TEST(ProgramWindows, TheExerciseWindowAndTheLogViewerAreMadeWhenFirstAskedForThenReused)
{
    ScreenSizeGuard g({1024, 768});
    MessageRecorder rec;
    QTemporaryDir logs;
    std::string folder = logs.path().toStdString() + "/";
    std::swap(LogFolder, folder);   // swapped back at the end

    ProgramWindows windows(false, true);
    EXPECT_EQ(windows.MainWindow(), &windows.TitelBild);
    EXPECT_EQ(windows.Form2(), nullptr);
    EXPECT_EQ(windows.Logbuch(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_TRUE(!qobject_cast<TForm2*>(w) && !qobject_cast<TLogbuch*>(w)) << "made before it was asked for";

    // Each time the modal window comes up it is closed again, as the child would.
    std::vector<QWidget*> opened;
    auto closeWhenUp = [&] {
        QTimer::singleShot(0, [&] {
            opened.push_back(QApplication::activeModalWidget());
            if (opened.back())
                opened.back()->close();
        });
    };
    windows.TitelBild.show();
    for (const char* item : {"greek", "Schaetzen"}) {
        closeWhenUp();
        windows.TitelBild.findChild<QAction*>(item)->trigger();
    }
    ASSERT_NE(windows.Form2(), nullptr);
    EXPECT_EQ(opened, (std::vector<QWidget*>{windows.Form2(), windows.Form2()})) << "one exercise window, reused";
    EXPECT_EQ(windows.Form2()->Caption(), "Winkel sch\xE4tzen");
    EXPECT_EQ(windows.Logbuch(), nullptr);

    opened.clear();
    for (int i = 0; i < 2; ++i) {
        closeWhenUp();
        windows.TitelBild.Protokoll->trigger();
        // The log is read off the window's thread; what the reading came to follows.
        EXPECT_TRUE(QTest::qWaitFor([&] { return rec.boxes.size() == size_t(i + 1); }, 10000));
    }
    ASSERT_NE(windows.Logbuch(), nullptr);
    EXPECT_EQ(opened, (std::vector<QWidget*>{windows.Logbuch(), windows.Logbuch()})) << "one viewer, reused";
    EXPECT_EQ(windows.Logbuch()->windowTitle(), "qd.log");
    ASSERT_EQ(rec.boxes.size(), 2u) << "each opening reads the log again";
    for (const MessageBoxRequest& b : rec.boxes)
        EXPECT_EQ(b.text, "Keine Protokolldatei vorhanden!");
    std::swap(LogFolder, folder);

    ProgramWindows background(true, false);
    ASSERT_NE(background.BackGr, nullptr);
    EXPECT_EQ(background.MainWindow(), background.BackGr.get());

    // The window manager keeps a window above the one it stands on (its owner, named for windows of
    // the dialog kind only). In background mode all stand on the background; otherwise the log
    // viewer stands on the title window, and the exercise window, up while the title window is
    // hidden, on no window at all.
    background.TitelBild.ExerciseWindow();
    const auto owner = [](const QWidget* w) -> const QWidget* {
        return w->windowType() == Qt::Dialog ? w->parentWidget() : nullptr;
    };
    EXPECT_EQ(owner(&background.TitelBild), background.BackGr.get());
    EXPECT_EQ(owner(background.Form2()), background.BackGr.get());
    EXPECT_EQ(owner(&windows.TitelBild), nullptr);
    EXPECT_EQ(owner(windows.Form2()), nullptr);
    EXPECT_EQ(owner(windows.Logbuch()), &windows.TitelBild);
    EXPECT_EQ(background.TitelBild.pos(), QPoint(208, 174)) << "still centred on its background";
}
