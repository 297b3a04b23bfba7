// The progress window over real log files: what it shows for the fixture log, for no log and for a
// very long one, the choices of mode and period, closing, saving
// through the file dialog (also over a file that cannot be replaced), and renders for people to look
// at in build/shots/.
#include "ProgressFixture.h"
#include "Shots.h"
#include "base/Platform.h"
#include "exercise/SeriesRecord.h"
#include "log/Ansi.h"
#include "log/Progress.h"
#include "log/Verlauf.h"

#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qd;
using qd::test::CountColour;
using qd::test::ShotPath;

namespace {

class VerlaufTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::string folder;
    std::vector<MessageBoxRequest> boxes;
    std::vector<SaveFileRequest> asked;
    QString answer;   // what the save dialog answers

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = QFile::encodeName(dir.path()).toStdString() + "/";
        SetNowSource([] { return QDateTime(QDate(2026, 12, 7), QTime(12, 0)); });
        SetMessageHandler([this](const MessageBoxRequest& r) { boxes.push_back(r); });
        SetSaveFileHandler([this](const SaveFileRequest& r) {
            asked.push_back(r);
            return answer;
        });
    }
    void TearDown() override
    {
        SetNowSource({});
        SetMessageHandler({});
        SetSaveFileHandler({});
    }

    static QStringList Items(QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    static QStringList SeriesNames(QChartView* view)
    {
        QStringList out;
        for (QAbstractSeries* s : view->chart()->series())
            out << s->name();
        return out;
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
};

} // namespace

TEST_F(VerlaufTest, ShowsTheFixtureLogByModeAndFollowsTheChoices)
{
    ASSERT_TRUE(test::WriteProgressFixture(folder));
    TVerlauf w;
    w.ShowLogFile(folder, "qd.log");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(w.windowTitle(), "Verlauf");
    EXPECT_EQ(Items(w.ModeChoice), QStringList({QString::fromUtf8("Alle Übungen"), "Griechische Buchstaben",
                                                QString::fromUtf8("Winkel schätzen")}));
    EXPECT_EQ(w.DamagedNote->text(), QString::fromUtf8("%1 beschädigte Zeilen übersprungen").arg(test::kFixtureDamaged));
    EXPECT_EQ(SeriesNames(w.PercentView), QStringList({"Griechische Buchstaben", QString::fromUtf8("Winkel schätzen")}));
    EXPECT_EQ(SeriesNames(w.TimeView), SeriesNames(w.PercentView));
    EXPECT_EQ(w.Selected().size(), 5u);
    EXPECT_FALSE(w.EmptyNote->isVisibleTo(&w));

    const ProgressLog log = ReadProgress(test::ProgressFixtureAsRead());
    const QDateTime now(QDate(2026, 12, 7), QTime(12, 0));
    const struct { int mode; int period; const char* title; Period p; } choices[] = {
        {2, 0, "Winkel sch\xE4tzen", Period::All},
        {2, 2, "Winkel sch\xE4tzen", Period::Last7Days},
        {1, 1, "Griechische Buchstaben", Period::Last30Days},
        {0, 2, "", Period::Last7Days},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.mode * 10 + c.period);
        w.ModeChoice->setCurrentIndex(c.mode);
        w.PeriodChoice->setCurrentIndex(c.period);
        const auto expected = SelectEntries(log.entries, c.title, c.p, now);
        EXPECT_EQ(w.Selected(), expected);
        EXPECT_EQ(w.ChartArea->accessibleDescription(), FromAnsi(DescribeProgress(expected)));
        const int lines = int(w.PercentView->chart()->series().size());
        EXPECT_EQ(lines, c.mode == 0 ? 2 : 1);
    }
}

TEST_F(VerlaufTest, NoLogOrAnEmptyOneShowsTheEmptyChartWithoutAMessage)
{
    for (bool present : {false, true}) {
        SCOPED_TRACE(present);
        if (present)
            QFile(QString::fromStdString(folder + "qd.log")).open(QIODevice::WriteOnly);
        TVerlauf w;
        w.ShowLogFile(folder, "qd.log");
        EXPECT_TRUE(boxes.empty()) << "no \"Keine Protokolldatei vorhanden!\" here";
        EXPECT_TRUE(w.EmptyNote->isVisibleTo(&w));
        EXPECT_EQ(w.EmptyNote->text(), QString::fromUtf8("Noch keine Übungsreihen im Protokoll."));
        EXPECT_TRUE(w.PercentView->chart()->series().isEmpty());
        EXPECT_EQ(w.DamagedNote->text(), "");
        EXPECT_EQ(Items(w.ModeChoice), QStringList{QString::fromUtf8("Alle Übungen")});
    }
}

TEST_F(VerlaufTest, EscapeAndTheCloseButtonCloseIt)
{
    for (int how : {0, 1}) {
        TVerlauf w;
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        if (how == 0)
            QTest::keyClick(w.ModeChoice, Qt::Key_Escape);
        else
            QTest::mouseClick(w.CloseButton, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 2000)) << how;
    }
}

TEST_F(VerlaufTest, SavesTheTableAndThePictureThroughTheFileDialog)
{
    ASSERT_TRUE(test::WriteProgressFixture(folder));
    TVerlauf w;
    w.ShowLogFile(folder, "qd.log");
    w.ModeChoice->setCurrentIndex(2);
    const std::string table = ProgressTable(w.Selected());

    const struct { const char* why; QString answer; QString written; bool saved; } cases[] = {
        {"a name with its suffix", dir.filePath("klasse5.csv"), dir.filePath("klasse5.csv"), true},
        {"a name without one", dir.filePath("klasse5b"), dir.filePath("klasse5b.csv"), true},
        {"the dialog cancelled", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        answer = c.answer;
        asked.clear();
        EXPECT_EQ(w.SaveTable(), c.saved);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].caption, "Als Tabelle speichern");
        EXPECT_TRUE(asked[0].suggestedPath.endsWith("/Verlauf.csv"));
        if (!c.written.isEmpty())
            EXPECT_EQ(Bytes(c.written).toStdString(), table);
    }
    EXPECT_TRUE(boxes.empty());

    answer = dir.filePath("bild");
    ASSERT_TRUE(w.SavePicture());
    QImage saved;
    ASSERT_TRUE(saved.load(dir.filePath("bild.png"), "PNG"));
    EXPECT_EQ(saved.size(), w.ChartPicture().size());
}

TEST_F(VerlaufTest, SavingOverAFileThatCannotBeReplacedSaysSoAndLeavesIt)
{
    // The practice log itself, read-only between writes, is the file a teacher might pick by mistake.
    ASSERT_TRUE(test::WriteProgressFixture(folder));
    const QString log = QString::fromStdString(folder + "qd.log");
    ASSERT_EQ(::chmod(QFile::encodeName(log).constData(), 0444), 0);
    const QByteArray before = Bytes(log);
    TVerlauf w;
    w.ShowLogFile(folder, "qd.log");
    for (bool picture : {false, true}) {
        boxes.clear();
        answer = log;
        EXPECT_FALSE(picture ? w.SavePicture() : w.SaveTable());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.startsWith("Fehler beim Speichern der Datei!")) << boxes[0].text.toStdString();
        EXPECT_EQ(Bytes(log), before);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"qd.log"});
}

TEST_F(VerlaufTest, AHundredThousandRecordsAreDrawnWithAboutAPointPerPixel)
{
    const char* titles[] = {"Griechische Buchstaben", "Winkel sch\xE4tzen", "falsche Winkelarten"};
    std::vector<std::string> lines;
    for (int i = 0; i < 100000; ++i) {
        const QDateTime when = QDateTime(QDate(2020, 1, 1), QTime(8, 0)).addSecs(qint64(i) * 1800);
        lines.push_back(SeriesRecord(when, i % 51, i % 26, (i % 900) / 10.0, titles[i % 3], ','));
    }
    TVerlauf w;
    w.ShowLines(lines);
    EXPECT_EQ(w.Selected().size(), 100000u) << "the table holds every record";
    for (QChartView* view : {w.PercentView, w.TimeView}) {
        ASSERT_EQ(view->chart()->series().size(), 3);
        for (QAbstractSeries* s : view->chart()->series()) {
            const int points = int(static_cast<QLineSeries*>(s)->count());
            EXPECT_GT(points, 100);
            EXPECT_LE(points, w.width() + 2) << s->name().toStdString();
        }
    }
}

// The window as it stands over the title window on screens of 800 x 600 and 1024 x 768.
TEST_F(VerlaufTest, RendersIntoShotsAtBothScreenSizes)
{
    ASSERT_TRUE(test::WriteProgressFixture(folder));
    // A few weeks of practice, so that the lines have a course to show.
    {
        QFile f(QString::fromStdString(folder + "qd.log"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        const char* titles[] = {"Griechische Buchstaben", "Winkel sch\xE4tzen", "Winkelarten (gemischt)"};
        for (int day = 0; day < 40; ++day)
            for (int k = 0; k < 3; ++k) {
                const int right = 20 + (day * 3 + k * 7) % 30, wrong = std::max(1, 12 - day / 4 - k);
                const std::string r = SeriesRecord(QDateTime(QDate(2026, 10, 28).addDays(day), QTime(9 + k, 0)), right,
                                                   wrong, 9.0 - day * 0.15 + k, titles[k], ',');
                f.write(QByteArray::fromStdString(ScrambleLogText(r) + "\r\n"));
            }
    }
    for (QSize screen : {QSize(800, 600), QSize(1024, 768)}) {
        SCOPED_TRACE(screen.width());
        SetScreenSize(screen);
        TVerlauf w;
        w.ShowLogFile(folder, "qd.log");
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // A window frame and a panel still fit around it.
        EXPECT_LE(w.width() + 20, screen.width());
        EXPECT_LE(w.height() + 60, screen.height());
        QImage shot(screen, QImage::Format_RGB32);
        shot.fill(QColor(0, 128, 128));
        {
            QPainter p(&shot);
            p.drawImage(QPoint((screen.width() - w.width()) / 2, (screen.height() - w.height()) / 2),
                        w.grab().toImage());
        }
        ASSERT_TRUE(shot.save(ShotPath(QString("verlauf_%1x%2").arg(screen.width()).arg(screen.height()))));
        const QImage charts = w.ChartPicture();
        EXPECT_GT(CountColour(charts, qRgb(0, 90, 200)), 200) << "the first mode's line";
        EXPECT_GT(CountColour(charts, qRgb(220, 50, 30)), 200) << "the second mode's line";
        w.close();
    }
    SetScreenSize({});

    QTemporaryDir empty;
    TVerlauf w;
    w.ShowLogFile(QFile::encodeName(empty.path()).toStdString() + "/", "qd.log");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.grab().toImage().save(ShotPath("verlauf_empty")));
    // The scales read "100" above and "5" below; the plots still share their left edge.
    EXPECT_NEAR(w.PercentView->chart()->plotArea().left(), w.TimeView->chart()->plotArea().left(), 1.0);
}
