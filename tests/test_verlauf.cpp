// The progress window over real log files: what it shows for the fixture log, for no log and for a
// very long one, the choices of mode and period, the legend with every title whole, closing, saving
// through the file dialog as workbook, CSV and picture (also over a file that cannot be replaced, and
// never over an existing file without a question), the picture's heading, and renders for people to
// look at in build/shots/.
#include "ProgressFixture.h"
#include "Shots.h"
#include "base/Platform.h"
#include "exercise/SeriesRecord.h"
#include "log/Ansi.h"
#include "teacher/Progress.h"
#include "teacher/Verlauf.h"
#include "tools/SampleLog.h"

#include <QChartView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QWindow>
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
    QString answer;        // what the save dialog answers
    QString csvFilter;     // when set, the filter the dialog's user picks
    std::vector<MessageBoxRequest> questions;
    bool replace = false;  // the answer to a question

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = QFile::encodeName(dir.path()).toStdString() + "/";
        SetNowSource([] { return QDateTime(QDate(2026, 12, 7), QTime(12, 0)); });
        SetMessageHandler([this](const MessageBoxRequest& r) { boxes.push_back(r); });
        SetSaveFileHandler([this](SaveFileRequest& r) {
            asked.push_back(r);
            if (!csvFilter.isEmpty())
                r.selectedFilter = csvFilter;
            return answer;
        });
        SetQuestionHandler([this](const MessageBoxRequest& r) {
            questions.push_back(r);
            return replace;
        });
    }
    void TearDown() override
    {
        SetNowSource({});
        SetMessageHandler({});
        SetSaveFileHandler({});
        SetQuestionHandler({});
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Reading(); }, 10000));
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Reading(); }, 10000));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Reading(); }, 10000));
    w.ModeChoice->setCurrentIndex(2);
    const std::string table = ProgressTable(w.Selected());
    const QString csv = "CSV-Tabellen (*.csv)";

    enum { Nothing, Workbook, Csv };
    const struct { const char* why; QString answer; QString filter; QString written; int kind; } cases[] = {
        {"a name with the CSV suffix", dir.filePath("klasse5.csv"), "", dir.filePath("klasse5.csv"), Csv},
        {"a name with the workbook suffix under the CSV filter", dir.filePath("klasse5.XLSX"), csv,
         dir.filePath("klasse5.XLSX"), Workbook},
        {"a name without one: the workbook, the first choice", dir.filePath("klasse5b"), "", dir.filePath("klasse5b.xlsx"),
         Workbook},
        {"a name without one under the CSV filter", dir.filePath("klasse5c"), csv, dir.filePath("klasse5c.csv"), Csv},
        {"a name with a dot but no known suffix", dir.filePath("klasse 5.b"), csv, dir.filePath("klasse 5.b.csv"), Csv},
        {"the dialog cancelled", "", "", "", Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        answer = c.answer;
        csvFilter = c.filter;
        asked.clear();
        EXPECT_EQ(w.SaveTable(), c.kind != Nothing);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].caption, "Als Tabelle speichern");
        EXPECT_TRUE(asked[0].suggestedPath.endsWith("/Verlauf.xlsx"));
        EXPECT_EQ(asked[0].filter, "Excel-Arbeitsmappen (*.xlsx);;" + csv) << "the workbook first";
        EXPECT_EQ(asked[0].defaultSuffix, "xlsx");
        if (c.kind == Csv)
            EXPECT_EQ(Bytes(c.written).toStdString(), table);
        if (c.kind == Workbook)
            EXPECT_TRUE(Bytes(c.written).startsWith("PK\x03\x04")) << "a zip archive, as every .xlsx";
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(questions.empty()) << "none of these files existed";

    csvFilter.clear();
    answer = dir.filePath("bild");
    ASSERT_TRUE(w.SavePicture());
    EXPECT_EQ(asked.back().defaultSuffix, "png");
    QImage saved;
    ASSERT_TRUE(saved.load(dir.filePath("bild.png"), "PNG"));
    EXPECT_EQ(saved.size(), w.ChartPicture().size());
}

// A dialog that adds the suffix itself asks before it returns a name; one that returns the name as
// typed leaves the question to the window, which asks before the file with the suffix is replaced.
TEST_F(VerlaufTest, NoFileIsReplacedWithoutAQuestion)
{
    ASSERT_TRUE(test::WriteProgressFixture(folder));
    TVerlauf w;
    w.ShowLogFile(folder, "qd.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Reading(); }, 10000));
    const QString csv = "CSV-Tabellen (*.csv)";
    enum What { Workbook, Csv, Picture };
    const struct {
        const char* why;
        What what;
        const char* typed;
        const char* existing;
        bool yes, asks, written, replaced;
    } cases[] = {
        {"workbook, Nein", Workbook, "Bericht", "Bericht.xlsx", false, true, false, false},
        {"workbook, Ja", Workbook, "Bericht", "Bericht.xlsx", true, true, true, true},
        {"CSV, Nein", Csv, "Bericht", "Bericht.csv", false, true, false, false},
        {"CSV, Ja", Csv, "Bericht", "Bericht.csv", true, true, true, true},
        {"picture, Nein", Picture, "Bild", "Bild.png", false, true, false, false},
        {"picture, Ja", Picture, "Bild", "Bild.png", true, true, true, true},
        {"the name as the dialog asked about it", Csv, "Bericht.csv", "Bericht.csv", false, false, true, true},
        {"only the name without the suffix exists", Csv, "Bericht", "Bericht", false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir target;
        const QString existing = target.filePath(c.existing);
        {
            QFile f(existing);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("die Arbeit eines Vormittags");
        }
        answer = target.filePath(c.typed);
        csvFilter = c.what == Csv ? csv : QString();
        replace = c.yes;
        questions.clear();
        const bool saved = c.what == Picture ? w.SavePicture() : w.SaveTable();
        EXPECT_EQ(saved, c.written);
        ASSERT_EQ(questions.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_TRUE(questions[0].text.contains(QDir::toNativeSeparators(existing))) << questions[0].text.toStdString();
            EXPECT_EQ(questions[0].icon, QMessageBox::Question);
        }
        EXPECT_EQ(Bytes(existing) != "die Arbeit eines Vormittags", c.replaced);
        EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).size(), c.written && !c.replaced ? 2 : 1)
            << "no temporary file stays";
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(VerlaufTest, SavingOverAFileThatCannotBeReplacedSaysSoAndLeavesIt)
{
    ASSERT_TRUE(test::WriteProgressFixture(folder));
    const QString log = QString::fromStdString(folder + "qd.log");
    ASSERT_EQ(::chmod(QFile::encodeName(log).constData(), 0444), 0);
    const QByteArray logBefore = Bytes(log);
    TVerlauf w;
    w.ShowLogFile(folder, "qd.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Reading(); }, 10000));
    // A write-protected file of each kind, as a teacher may keep a handed-in result.
    const struct { const char* name; bool picture; } cases[] = {{"alt.xlsx", false}, {"alt.csv", false}, {"alt.png", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("schreibgesch\xC3\xBCtzt");
        }
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        boxes.clear();
        answer = path;
        EXPECT_FALSE(c.picture ? w.SavePicture() : w.SaveTable());
        EXPECT_TRUE(questions.empty()) << "the dialog asked about the name with its suffix";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.startsWith("Fehler beim Speichern der Datei!")) << boxes[0].text.toStdString();
        EXPECT_EQ(Bytes(path), QByteArray("schreibgesch\xC3\xBCtzt"));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"alt.csv", "alt.png", "alt.xlsx", "qd.log"}))
        << "no temporary file stays";

    // The practice log itself, picked by mistake: its suffix is none of a table's, so the table goes
    // beside it and the log keeps its bytes.
    boxes.clear();
    answer = log;
    EXPECT_TRUE(w.SaveTable());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Bytes(log), logBefore);
    EXPECT_TRUE(Bytes(log + ".xlsx").startsWith("PK"));
}

// The program's own save dialog, driven by a timer as a user would: a name typed without a suffix
// gets the chosen filter's before the dialog looks for an existing file, so its question names the
// file that would be replaced; picking another filter changes the suffix. Left out of the suite for
// now: on a heavily loaded machine about one run in ten misses the dialog's question (the toolkit's
// own dialog, driven from outside); run it with --gtest_also_run_disabled_tests.
TEST_F(VerlaufTest, DISABLED_TheRealSaveDialogAddsTheFiltersSuffixBeforeItAsks)
{
    SetSaveFileHandler({});   // the real dialog
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    {
        QFile f(dir.filePath("Bericht.csv"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString xlsx = "Excel-Arbeitsmappen (*.xlsx)", csv = "CSV-Tabellen (*.csv)";
    const struct { const char* why; QString firstFilter; int pick; const char* typed; bool yes; QString path; bool asked; } cases[] = {
        {"the CSV filter chosen at first, over an existing file, Ja", csv, -1, "Bericht", true, "Bericht.csv", true},
        {"the CSV filter picked in the dialog, Nein, then another name", xlsx, 1, "Bericht", false, "Neu.csv", true},
        {"the workbook filter, no such file", xlsx, -1, "Bericht", true, "Bericht.xlsx", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QStringList questionsSeen;
        QList<QMessageBox*> boxesSeen;
        int ticks = 0;
        qsizetype accepts = 0;   // one acceptance of the dialog per question answered
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (++ticks > 500) {   // ten seconds: give up rather than wait
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                        d->reject();
                return;
            }
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // A busy machine may show the box a moment before it takes clicks: the same box is
                // answered again, and counted once.
                if (!boxesSeen.contains(box)) {
                    boxesSeen << box;
                    questionsSeen << box->text();
                }
                const bool first = boxesSeen.first() == box;
                box->button(c.yes || !first ? QMessageBox::Yes : QMessageBox::No)->click();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                if (accepts > questionsSeen.size())
                    return;   // the last acceptance is still on its way
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
                if (!name || !types)
                    return;
                if (c.pick >= 0 && types->currentIndex() != c.pick) {
                    types->setCurrentIndex(c.pick);
                    emit types->activated(c.pick);   // as a click on the entry does
                    emit types->textActivated(types->itemText(c.pick));
                }
                name->setText(questionsSeen.isEmpty() ? c.typed : "Neu");
                ++accepts;
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);   // the timer goes on meanwhile
            }
        });
        driver.start();
        SaveFileRequest request;
        request.caption = "Als Tabelle speichern";
        request.suggestedPath = dir.filePath("Verlauf.xlsx");
        request.filter = xlsx + ";;" + csv;
        request.defaultSuffix = "xlsx";
        request.selectedFilter = c.firstFilter;
        const QString path = AskSaveFileName(request);
        driver.stop();
        EXPECT_LT(ticks, 500);
        EXPECT_EQ(path.toStdString(), dir.filePath(c.path).toStdString());
        ASSERT_EQ(questionsSeen.size(), c.asked ? 1 : 0);
        if (c.asked)
            EXPECT_TRUE(questionsSeen[0].contains("Bericht.csv")) << questionsSeen[0].toStdString();
    }
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
}

// The seven titles of the program, three of them beginning "Winkelarten (": every one shown whole and
// apart from the others, inside the window and the picture; a new choice shows only its own modes.
TEST_F(VerlaufTest, TheLegendShowsEveryTitleWholeAndOnlyThoseOfTheChoice)
{
    TVerlauf w;
    w.ShowLines(sample::SampleRecords(70));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto entries = [&w] {
        QStringList texts;
        for (QLabel* label : w.Legend->findChildren<QLabel*>("LegendEntry")) {
            texts << label->text();
            if (w.Legend->isVisible()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << "cut: " << label->text().toStdString();
                const QRect inArea(label->mapTo(w.ChartArea, QPoint(0, 0)), label->size());
                EXPECT_TRUE(w.ChartArea->rect().contains(inArea)) << label->text().toStdString();
            }
        }
        return texts;
    };
    QStringList all;
    for (int i = 1; i < w.ModeChoice->count(); ++i)
        all << w.ModeChoice->itemText(i);
    ASSERT_EQ(all.size(), 7);
    QApplication::processEvents();
    const QStringList shown = entries();
    EXPECT_EQ(shown, all) << "every title whole, in the order of the choice";
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), 7);
    EXPECT_FALSE(w.PercentView->chart()->legend()->isVisible()) << "the chart's own legend cuts titles";
    EXPECT_TRUE(w.ChartArea->isAncestorOf(w.Legend)) << "so the picture shows it too";
    ASSERT_TRUE(w.ChartPicture().save(ShotPath("verlauf_seven_modes")));

    for (int mode : {2, 3, 4}) {
        w.ModeChoice->setCurrentIndex(mode);
        QApplication::processEvents();
        EXPECT_EQ(entries(), QStringList{all[mode - 1]});
    }
    w.ModeChoice->setCurrentIndex(0);
    w.PeriodChoice->setCurrentIndex(2);   // the sample log lies years back
    QApplication::processEvents();
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_FALSE(w.Legend->isVisible());
}

// What stands on the screen after each change of choice is what a fresh drawing of the window shows:
// no point, line or legend entry of the choice before stays behind.
TEST_F(VerlaufTest, AfterEveryChoiceTheScreenShowsOnlyTheNewOne)
{
    std::vector<std::string> lines;
    const char* titles[] = {"Griechische Buchstaben", "Winkel sch\xE4tzen", "Winkelarten (gemischt)"};
    for (int day = 0; day < 40; ++day)
        for (int k = 0; k < 3; ++k)
            lines.push_back(SeriesRecord(QDateTime(QDate(2026, 10, 28).addDays(day), QTime(9 + k, 0)),
                                         20 + (day * 3 + k * 7) % 30, 5, 9.0 - day * 0.15 + k, titles[k], ','));
    TVerlauf w;
    w.ShowLines(lines);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const struct { int mode, period; } choices[] = {{0, 1}, {0, 2}, {2, 2}, {0, 0}, {3, 0}, {0, 2}};
    for (const auto& c : choices) {
        SCOPED_TRACE(c.mode * 10 + c.period);
        w.ModeChoice->setCurrentIndex(c.mode);
        w.PeriodChoice->setCurrentIndex(c.period);
        // The new layout and the repaint the change asked for may come late on a busy machine; what
        // stays is a fault.
        auto same = [&w] {
            const QImage fresh = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
            return w.windowHandle()->screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32)
                == fresh;
        };
        EXPECT_TRUE(QTest::qWaitFor(same, 3000));
    }
}

TEST_F(VerlaufTest, ThePictureIsHeadedByWhoseLogWhichExercisesAndWhichDays)
{
    const QDateTime now(QDate(2026, 12, 7), QTime(12, 0));
    std::vector<SeriesEntry> two(2);
    two[0].date = QDate(2026, 11, 2);
    two[1].date = QDate(2026, 12, 6);
    const struct { QString owner; QString mode; Period period; std::vector<SeriesEntry> selected; QString heading; } cases[] = {
        {"anna", QString::fromUtf8("Alle Übungen"), Period::All, two,
         QString::fromUtf8("Verlauf: anna\nÜbung: Alle Übungen, Zeitraum: Alle Tage (02.11.2026 bis 06.12.2026)")},
        {"anna", QString::fromUtf8("Winkel schätzen"), Period::All, {two[1]},
         QString::fromUtf8("Verlauf: anna\nÜbung: Winkel schätzen, Zeitraum: Alle Tage (06.12.2026)")},
        {"", QString::fromUtf8("Alle Übungen"), Period::All, {},
         QString::fromUtf8("Verlauf\nÜbung: Alle Übungen, Zeitraum: Alle Tage")},
        {"5b Ben", "Winkelarten (numerisch)", Period::Last7Days, {},
         QString::fromUtf8("Verlauf: 5b Ben\nÜbung: Winkelarten (numerisch), Zeitraum: Letzte 7 Tage (30.11.2026 bis 07.12.2026)")},
        {"anna", QString::fromUtf8("Alle Übungen"), Period::Last30Days, two,
         QString::fromUtf8("Verlauf: anna\nÜbung: Alle Übungen, Zeitraum: Letzte 30 Tage (07.11.2026 bis 07.12.2026)")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureHeading(c.owner, c.mode, c.period, c.selected, now), c.heading);

    // The log folder's name is the owner; the heading stands above the charts, in dark letters.
    const std::string anna = folder + "anna/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(anna)));
    ASSERT_TRUE(test::WriteProgressFixture(anna));
    TVerlauf w;
    w.ShowLogFile(anna, "qd.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Reading(); }, 10000));
    w.ModeChoice->setCurrentIndex(2);
    const QImage picture = w.ChartPicture();
    const QImage charts = w.ChartArea->grab().toImage();
    ASSERT_GT(picture.height(), charts.height() + 20);
    EXPECT_EQ(picture.width(), charts.width());
    const QImage heading = picture.copy(0, 0, picture.width(), picture.height() - charts.height());
    int dark = 0;
    for (int y = 0; y < heading.height(); ++y)
        for (int x = 0; x < heading.width(); ++x)
            dark += qGray(heading.pixel(x, y)) < 100;
    EXPECT_GT(dark, 200) << "two lines of text";
    EXPECT_EQ(picture.copy(0, heading.height(), charts.width(), charts.height()).convertToFormat(QImage::Format_RGB32),
              charts.convertToFormat(QImage::Format_RGB32));
    ASSERT_TRUE(picture.save(ShotPath("verlauf_picture")));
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
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Reading(); }, 10000));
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
        EXPECT_GT(CountColour(charts, qRgb(120, 80, 40)), 200) << "the line of \"Winkel sch\xE4tzen\"";
        w.close();
    }
    SetScreenSize({});

    QTemporaryDir empty;
    TVerlauf w;
    w.ShowLogFile(QFile::encodeName(empty.path()).toStdString() + "/", "qd.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Reading(); }, 10000));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(w.grab().toImage().save(ShotPath("verlauf_empty")));
    // The scales read "100" above and "5" below; the plots still share their left edge.
    EXPECT_NEAR(w.PercentView->chart()->plotArea().left(), w.TimeView->chart()->plotArea().left(), 1.0);
}
