// The class overview window on the fixture class folder (ClassFixture.h): it opens at once and fills
// as the logs arrive, shows its progress and can be stopped when reading is slow, follows the choices
// of mode, period and order (also by keyboard), opens a child's progress on Enter and double-click,
// names everything for screen readers, and saves the table and the PDF report whole. The report is
// rendered to pictures (pdftoppm) and, with the window at 1024 x 768, saved in build/shots/.
#include "ClassFixture.h"
#include "ReadWorkbook.h"
#include "Shots.h"
#include "app/Main.h"
#include "base/Platform.h"
#include "log/Ansi.h"
#include "teacher/ClassMatrix.h"
#include "teacher/ClassReport.h"
#include "teacher/ClassWorkbook.h"
#include "teacher/Klassenuebersicht.h"
#include "teacher/Progress.h"
#include "tools/SampleLog.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineSeries>
#include <QtCharts/QChartView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

using namespace qd;
using namespace qd::test;

namespace {

class KlassenuebersichtTest : public ::testing::Test {
protected:
    ClassFixture fixture;
    std::vector<MessageBoxRequest> boxes;
    std::vector<SaveFileRequest> asked;
    QString answer;
    std::vector<std::string> opened;

    void SetUp() override
    {
        ASSERT_TRUE(fixture.dir.isValid());
        SetNowSource([] { return kClassNow; });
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
        SetScreenSize(QSize());
    }

    // A window whose reading of Frieda fails as for a child's account (the tests may run as root).
    // delayMs: how long reading a log takes, for every child or only for those named in `slow`.
    std::unique_ptr<TKlassenuebersicht> Open(int delayMs = 0, std::vector<std::string> slow = {})
    {
        auto w = std::make_unique<TKlassenuebersicht>();
        w->OpenChild = [this](const ClassRow& row) { opened.push_back(row.name); };
        w->Reader = [delayMs, slow](const std::string& folder, const std::string& name) {
            if (delayMs && (slow.empty() || std::find(slow.begin(), slow.end(), name) != slow.end()))
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            ChildLog child = ReadChild(folder, name);
            if (name == "Frieda")
                child = MakeChildLog(folder, ChildLines{name, false, {}});
            return child;
        };
        w->ShowClassFolder(fixture.folder);
        return w;
    }
    static bool WaitRead(TKlassenuebersicht& w) { return QTest::qWaitFor([&] { return !w.Reading(); }, 10000); }

    static std::vector<std::string> Column(const TKlassenuebersicht& w, int column)
    {
        std::vector<std::string> out;
        const QAbstractItemModel* m = w.Table->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out.push_back(ToAnsi(m->data(m->index(r, column)).toString()));
        return out;
    }
    int RowOf(const TKlassenuebersicht& w, const std::string& name)
    {
        const auto names = Column(w, 0);
        return int(std::find(names.begin(), names.end(), name) - names.begin());
    }
};

using Names = std::vector<std::string>;

std::string ClassPageText(const QByteArray& pdf, int page)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bericht.pdf");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(pdf);
    f.close();
    QProcess text;
    text.start("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-layout", path, "-"});
    if (!text.waitForFinished(60000))
        return {};
    return text.readAllStandardOutput().toStdString();
}

int PdfPages(const QByteArray& pdf)
{
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "));
}

} // namespace

TEST_F(KlassenuebersichtTest, OpensAtOnceAndFillsAsTheLogsArrive)
{
    auto w = Open(450);   // a slow file server
    // Every child has its row once the folder is listed, before any log is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Rows().size() == 6; }, 5000));
    EXPECT_EQ(Column(*w, 0), (Names{"Anna", "Ben", "Clara", "David", "Emil", "Frieda"}));
    EXPECT_EQ(Column(*w, 7), Names(6, "wird gelesen \x85"));
    EXPECT_TRUE(w->Reading());
    EXPECT_FALSE(w->TableButton->isEnabled());
    EXPECT_EQ(ToAnsi(w->Status->text()), "0 von 6 Protokollen gelesen");
    EXPECT_TRUE(w->Progress->isHidden());

    w->show();
    // Reading takes longer than 0.3 s: the progress and the way to stop appear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Progress->isVisible(); }, 2000));
    EXPECT_TRUE(w->StopButton->isVisible());
    ASSERT_TRUE(WaitRead(*w));
    EXPECT_TRUE(w->Progress->isHidden());
    EXPECT_TRUE(w->StopButton->isHidden());
    EXPECT_EQ(ToAnsi(w->Status->text()), "6 Kinder");
    EXPECT_TRUE(w->TableButton->isEnabled());
    EXPECT_EQ(Column(*w, 7)[1], "Trend f\xE4llt");
    EXPECT_EQ(Column(*w, 7)[5], "nicht lesbar");
    const QAbstractItemModel* m = w->Table->model();
    EXPECT_TRUE(m->data(m->index(0, int(Column::Trend))).toString().startsWith(QChar(0x2191))) << "Anna rises";
    EXPECT_TRUE(m->data(m->index(1, int(Column::Trend))).toString().startsWith(QChar(0x2193))) << "Ben falls";
}

TEST_F(KlassenuebersichtTest, QuickReadingShowsNoProgress)
{
    auto w = Open();
    w->show();
    ASSERT_TRUE(WaitRead(*w));
    QTest::qWait(400);
    EXPECT_TRUE(w->Progress->isHidden());
    EXPECT_TRUE(w->StopButton->isHidden());
}

TEST_F(KlassenuebersichtTest, StoppingLeavesTheRestUnread)
{
    auto w = Open(2000, {"Emil", "Frieda"});   // their file server hangs
    w->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->StopButton->isVisible(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Column(*w, 7)[3] != "wird gelesen \x85"; }, 3000));
    QTest::mouseClick(w->StopButton, Qt::LeftButton);
    EXPECT_FALSE(w->Reading());
    EXPECT_EQ(Column(*w, 7), (Names{"", "Trend f\xE4llt", "noch nicht ge\xFC" "bt", "3 besch\xE4" "digte Zeilen \xFC" "bersprungen",
                                    "nicht gelesen", "nicht gelesen"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->StopButton->isHidden(); }, 5000));
    EXPECT_TRUE(w->Status->text().startsWith("Lesen abgebrochen:")) << w->Status->text().toStdString();
    EXPECT_TRUE(w->TableButton->isEnabled());
}

TEST_F(KlassenuebersichtTest, ModeAndPeriodChoices)
{
    auto w = Open();
    ASSERT_TRUE(WaitRead(*w));
    QStringList items;
    for (int i = 0; i < w->ModeChoice->count(); ++i)
        items << w->ModeChoice->itemText(i);
    EXPECT_EQ(items, QStringList({FromAnsi("Alle \xDC" "bungen"), FromAnsi(kGreek), FromAnsi(kEstimate)}));
    items.clear();
    for (int i = 0; i < w->PeriodChoice->count(); ++i)
        items << w->PeriodChoice->itemText(i);
    EXPECT_EQ(items, QStringList({"Alle Tage", "Letzte 30 Tage", "Letzte 7 Tage", FromAnsi("von \x85 bis \x85")}));

    w->ModeChoice->setCurrentIndex(2);
    w->PeriodChoice->setCurrentIndex(2);
    EXPECT_EQ(Column(*w, 1), (Names{"6", "6", "0", "4", "0", ""}));
    EXPECT_EQ(Column(*w, 7)[4], "noch nicht ge\xFC" "bt");
    w->ModeChoice->setCurrentIndex(0);
    w->PeriodChoice->setCurrentIndex(0);
    EXPECT_EQ(Column(*w, 1), (Names{"14", "10", "0", "4", "3", ""}));
}

TEST_F(KlassenuebersichtTest, SortingByHeaderAndByKeyboardAgree)
{
    auto w = Open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ASSERT_TRUE(WaitRead(*w));
    // The grade, best first, then worst first.
    w->SortChoice->setCurrentIndex(int(Column::Grade));
    EXPECT_EQ(Column(*w, 0), (Names{"Anna", "David", "Ben", "Emil", "Clara", "Frieda"}));
    EXPECT_EQ(w->Table->horizontalHeader()->sortIndicatorSection(), int(Column::Grade));
    QTest::keyClick(w.get(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Descending->isChecked(); }, 2000));
    EXPECT_EQ(Column(*w, 0), (Names{"Emil", "Ben", "David", "Anna", "Clara", "Frieda"}));
    // A click on a header shows in the choices.
    const QHeaderView* header = w->Table->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(int(Column::Seconds)) + 5, header->height() / 2));
    EXPECT_EQ(w->SortChoice->currentIndex(), int(Column::Seconds));
    EXPECT_EQ(Column(*w, 0).front(), w->Descending->isChecked() ? "Emil" : "Anna");
    // Alt+S reaches the choice of order; the arrow keys change it.
    QTest::keyClick(w.get(), Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->SortChoice->hasFocus(); }, 2000));
    w->Descending->setChecked(false);
    w->SortChoice->setCurrentIndex(int(Column::Name));
    QTest::keyClick(w->SortChoice, Qt::Key_Down);
    EXPECT_EQ(w->SortChoice->currentIndex(), int(Column::Series));
    EXPECT_EQ(Column(*w, 0), (Names{"Clara", "Emil", "David", "Ben", "Anna", "Frieda"}));
}

TEST_F(KlassenuebersichtTest, EnterAndDoubleClickOpenTheChildsProgress)
{
    auto w = Open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ASSERT_TRUE(WaitRead(*w));
    QTest::keyClick(w.get(), Qt::Key_K, Qt::AltModifier);   // "&Kinder:" leads to the table
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Table->hasFocus(); }, 2000));
    QTest::keyClick(w->Table, Qt::Key_Down);
    QTest::keyClick(w->Table, Qt::Key_Return);
    EXPECT_EQ(opened, (Names{"Ben"}));
    EXPECT_TRUE(w->isVisible()) << "Enter opens the child and presses no button";
    QTest::keyClick(w->Table, Qt::Key_Down);
    QTest::keyClick(w->Table, Qt::Key_Enter);
    EXPECT_EQ(opened, (Names{"Ben", "Clara"}));

    const QRect emil = w->Table->visualRect(w->Table->model()->index(4, 0));
    QTest::mouseClick(w->Table->viewport(), Qt::LeftButton, {}, emil.center());
    QTest::mouseDClick(w->Table->viewport(), Qt::LeftButton, {}, emil.center());
    EXPECT_EQ(opened.back(), "Emil");

    // The real progress window is not opened for a child that cannot be read: a box says why.
    TKlassenuebersicht other;
    other.Reader = [](const std::string& folder, const std::string& name) {
        return MakeChildLog(folder, ChildLines{name, false, {}});
    };
    other.ShowClassFolder(fixture.folder);
    ASSERT_TRUE(WaitRead(other));
    other.Table->setCurrentIndex(other.Table->model()->index(0, 0));
    QTest::keyClick(other.Table, Qt::Key_Return);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(ToAnsi(boxes[0].text), "Das Protokoll von Anna ist nicht lesbar.");
}

// Enter on a child shows what the overview read: the log is not read again on the window's thread,
// where a link to an endless file swapped in meanwhile would freeze the window (or a log gone would
// show as "no series").
TEST_F(KlassenuebersichtTest, TheProgressWindowShowsWhatTheOverviewRead)
{
    const size_t series = ReadChild(fixture.folder, "Anna").entries.size();
    ASSERT_GT(series, 0u);
    auto w = Open();
    ASSERT_TRUE(WaitRead(*w));
    const std::string log = fixture.folder + "Anna/qd.log";
    ASSERT_EQ(::unlink(log.c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", log.c_str()), 0);
    const auto anna = std::find_if(w->Rows().begin(), w->Rows().end(), [](const ClassRow& r) { return r.name == "Anna"; });
    ASSERT_NE(anna, w->Rows().end());
    const std::unique_ptr<TVerlauf> verlauf = w->ProgressWindowFor(*anna);
    ASSERT_TRUE(verlauf);
    verlauf->ModeChoice->setCurrentIndex(0);     // every mode
    verlauf->PeriodChoice->setCurrentIndex(0);   // every day
    EXPECT_EQ(verlauf->Selected().size(), series);
    EXPECT_EQ(ToAnsi(verlauf->windowTitle()), "Verlauf \x96 Anna");
    const auto frieda = std::find_if(w->Rows().begin(), w->Rows().end(), [](const ClassRow& r) { return r.name == "Frieda"; });
    ASSERT_NE(frieda, w->Rows().end());
    EXPECT_FALSE(w->ProgressWindowFor(*frieda)) << "a log that could not be read has no progress window";
}

// A reader that fails for one child (out of memory, say) costs only that child's row, and one stuck
// on a file server that stopped answering does not hold up the closing of the window.
TEST_F(KlassenuebersichtTest, AFailingOrStuckReaderCostsOnlyItsOwnChild)
{
    std::mutex mutex;
    std::condition_variable wake;
    bool answer = false;
    std::atomic<bool> back{false};
    auto w = std::make_unique<TKlassenuebersicht>();
    w->Reader = [&](const std::string& folder, const std::string& name) {
        if (name == "Ben")
            throw std::bad_alloc();
        if (name == "Emil") {
            std::unique_lock<std::mutex> hold(mutex);
            wake.wait_for(hold, std::chrono::seconds(30), [&] { return answer; });
            back = true;
        }
        return ReadChild(folder, name);
    };
    w->ShowClassFolder(fixture.folder);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ToAnsi(w->Status->text()) == "5 von 6 Protokollen gelesen"; }, 10000))
        << w->Status->text().toStdString();
    EXPECT_EQ(Column(*w, 7)[size_t(RowOf(*w, "Ben"))], "nicht lesbar");
    EXPECT_EQ(Column(*w, 7)[size_t(RowOf(*w, "Emil"))], "wird gelesen \x85");
    EXPECT_TRUE(w->Reading());

    w.reset();
    EXPECT_FALSE(back) << "the window waited for the stuck reader";
    {
        std::lock_guard<std::mutex> hold(mutex);
        answer = true;
    }
    wake.notify_all();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(back); }, 10000));
}

TEST_F(KlassenuebersichtTest, EverythingHasAGermanNameForScreenReaders)
{
    auto w = Open();
    w->show();
    ASSERT_TRUE(WaitRead(*w));
    for (QWidget* child : w->findChildren<QWidget*>()) {
        if (child->focusPolicy() == Qt::NoFocus || !child->isVisible() || child->parentWidget() == w->Table
            || child->parentWidget() == w->Table->horizontalHeader())
            continue;
        if (qobject_cast<QComboBox*>(child->parentWidget()))
            continue;   // the combo box's own inner parts
        EXPECT_FALSE(child->accessibleName().isEmpty()) << child->metaObject()->className() << " "
                                                          << child->objectName().toStdString();
    }
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w->Table);
    ASSERT_TRUE(table && table->tableInterface());
    QAccessibleInterface* trend = table->tableInterface()->cellAt(0, int(Column::Trend));
    ASSERT_TRUE(trend);
    EXPECT_EQ(trend->text(QAccessible::Name), "steigt");
    QAccessibleInterface* ben = table->tableInterface()->cellAt(1, int(Column::Trend));
    EXPECT_EQ(ben->text(QAccessible::Name), FromAnsi("f\xE4llt"));
    EXPECT_EQ(table->tableInterface()->columnDescription(int(Column::Hint)), "Hinweis");
}

TEST_F(KlassenuebersichtTest, TheOverviewIsSavedAsCsvWholeOrNotAtAll)
{
    auto w = Open();
    ASSERT_TRUE(WaitRead(*w));
    answer = "";
    EXPECT_FALSE(w->SaveTable()) << "cancelled";
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Als Tabelle speichern");
    EXPECT_EQ(asked[0].filter, "Excel-Arbeitsmappen (*.xlsx);;CSV-Tabellen (*.csv)");

    QTemporaryDir out;
    answer = out.filePath("klasse.csv");
    ASSERT_TRUE(w->SaveTable());
    QFile f(answer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), OverviewTable(w->Rows()));
    EXPECT_TRUE(boxes.empty());

    answer = out.filePath("fehlt/klasse.csv");
    EXPECT_FALSE(w->SaveTable());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith("Fehler beim Speichern der Datei!"));
    EXPECT_FALSE(QFile::exists(answer));
}

TEST_F(KlassenuebersichtTest, TheWorkbookHasTheOverviewAndASheetWithAChartPerChild)
{
    auto w = Open();
    ASSERT_TRUE(WaitRead(*w));
    QTemporaryDir out;
    answer = out.filePath("klasse");   // the first filter's suffix is added
    ASSERT_TRUE(w->SaveTable());
    const QJsonArray sheets = ReadBack(out.filePath("klasse.xlsx"))["sheets"].toArray();
    QStringList names;
    for (const QJsonValue& s : sheets)
        names << s.toObject()["name"].toString();
    // Frieda's log could not be read: her row on the overview says so, she has no sheet.
    EXPECT_EQ(names, QStringList({QString::fromUtf8("Klassenübersicht"), QString::fromUtf8("Noten je Übung"), "Anna", "Ben",
                                  "Clara", "David", "Emil"}));
    ASSERT_EQ(sheets.size(), 7);

    const QJsonArray rows = sheets[0].toObject()["rows"].toArray();
    ASSERT_EQ(rows.size(), 7);
    EXPECT_EQ(sheets[0].toObject()["freeze"].toString(), "A2");
    EXPECT_EQ(sheets[0].toObject()["autofilter"].toString(), "A1:H7");
    auto cell = [&](int r, int c) { return rows[r].toArray()[c].toObject(); };
    EXPECT_EQ(cell(0, 2)["value"].toString(), QString::fromUtf8("zuletzt geübt"));
    EXPECT_TRUE(cell(0, 0)["bold"].toBool());
    EXPECT_EQ(cell(1, 0)["value"].toString(), "Anna");
    EXPECT_EQ(cell(1, 1)["type"].toString(), "n");
    EXPECT_EQ(cell(1, 1)["value"].toDouble(), 14);
    EXPECT_TRUE(cell(1, 2)["isDate"].toBool());
    EXPECT_EQ(cell(1, 2)["value"].toString(), "2026-12-06T00:00:00");
    EXPECT_EQ(cell(1, 4)["value"].toString(), "steigt");
    EXPECT_DOUBLE_EQ(cell(1, 5)["value"].toDouble(), 2.86);
    EXPECT_EQ(cell(1, 6)["value"].toString(), "2+");
    EXPECT_EQ(cell(6, 7)["value"].toString(), "nicht lesbar");
    EXPECT_TRUE(cell(6, 1)["value"].isNull()) << "no number for a log that cannot be read";

    // Anna: her 14 series, each mode's together, and a line per mode over its rows.
    const QJsonObject anna = sheets[2].toObject();
    const QJsonArray annaRows = anna["rows"].toArray();
    ASSERT_EQ(annaRows.size(), 15);
    EXPECT_EQ(annaRows[1].toArray()[1].toObject()["value"].toString(), FromAnsi(kGreek));
    EXPECT_EQ(annaRows[3].toArray()[1].toObject()["value"].toString(), FromAnsi(kEstimate));
    EXPECT_EQ(annaRows[14].toArray()[4].toObject()["value"].toDouble(), 100);
    const QJsonArray charts = anna["charts"].toArray();
    ASSERT_EQ(charts.size(), 1);
    const QJsonArray lines = charts[0].toObject()["series"].toArray();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toObject()["y"].toString(), "'Anna'!$E$2:$E$3");
    EXPECT_EQ(lines[1].toObject()["y"].toString(), "'Anna'!$E$4:$E$15");
    EXPECT_TRUE(sheets[4].toObject()["charts"].toArray().isEmpty()) << "Clara has no series to draw";
}

// Folder names are the children's names; some are no sheet name as they stand. The workbook is
// saved all the same, and a spreadsheet program can read it.
TEST_F(KlassenuebersichtTest, FolderNamesThatAreNoSheetNamesStillGiveAWorkbook)
{
    ASSERT_EQ(::rename((fixture.folder + "Anna").c_str(), (fixture.folder + "Anna'").c_str()), 0);
    ASSERT_EQ(::rename((fixture.folder + "Ben").c_str(), (fixture.folder + "Be\x01n").c_str()), 0);
    // names that a formula would take for cells
    ASSERT_EQ(::rename((fixture.folder + "Clara").c_str(), (fixture.folder + "A1").c_str()), 0);
    ASSERT_EQ(::rename((fixture.folder + "David").c_str(), (fixture.folder + "R1C1").c_str()), 0);
    auto w = Open();
    ASSERT_TRUE(WaitRead(*w));
    QTemporaryDir out;
    answer = out.filePath("klasse.xlsx");
    ASSERT_TRUE(w->SaveTable());
    EXPECT_TRUE(boxes.empty());
    QStringList names;
    int references = 0;
    for (const QJsonValue& s : ReadBack(answer)["sheets"].toArray()) {
        names << s.toObject()["name"].toString();
        for (const QJsonValue& chart : s.toObject()["charts"].toArray())
            for (const QJsonValue& series : chart.toObject()["series"].toArray())
                for (const char* key : {"x", "y"}) {
                    const QString ref = series.toObject()[key].toString();
                    if (ref.isEmpty())
                        continue;
                    ++references;
                    EXPECT_TRUE(ref.startsWith('\'')) << "a sheet name quoted in a formula: " << ref.toStdString();
                }
    }
    EXPECT_GT(references, 0);
    names.sort();
    EXPECT_EQ(names, QStringList({"A1", "Anna", "Be n", "Emil", QString::fromUtf8("Klassenübersicht"),
                                  QString::fromUtf8("Noten je Übung"), "R1C1"}));
}

// A child who practised all seven modes: the legend of the report's chart takes as many rows as the
// chart's width needs and stays inside the chart; nothing is drawn into the page's margin.
TEST(ClassReportChart, TheLegendOfAllSevenModesStaysInsideTheChart)
{
    const ProgressLog log = ReadProgress(sample::SampleRecords(70));
    const std::vector<std::string> titles =
        ClassModeTitles({std::make_shared<const ChildLog>(ChildLog{"Kind", "/k/", true, 0, log.entries})});
    ASSERT_EQ(titles.size(), 7u);
    const QRectF area(10, 10, 600, 300);   // 180 mm by 90 mm, as on the page
    QImage picture(1000, 320, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        PaintProgressChart(p, area, log.entries, titles, QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
    }
    int outside = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = int(area.right()) + 2; x < picture.width(); ++x)
            outside += picture.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_EQ(outside, 0) << "pixels drawn right of the chart";
    ASSERT_TRUE(picture.copy(area.toRect()).save(ShotPath("report_chart_seven_modes")));
}

TEST(ClassWorkbook, SheetNamesAreCleanShortAndUnique)
{
    const std::string longName(40, 'x');
    EXPECT_EQ(SheetNames({"Klassen\xDC" "bersicht", "Anna", "anna", "ANNA", "A[b]c:d*e?f/g\\h", "[]", longName, longName}),
              (std::vector<std::string>{"Klassen\xC3\x9C" "bersicht", "Anna", "anna (2)", "ANNA (3)", "Abcdefgh", "Kind",
                                        std::string(31, 'x'), std::string(27, 'x') + " (2)"}));
    // What a folder name may hold and libxlsxwriter or the workbook's XML would not take: apostrophes
    // at either end (also where the cut at 31 characters leaves one), control characters.
    const std::string cutAtApostrophe = std::string(30, 'y') + "'z";
    EXPECT_EQ(SheetNames({"Anna'", "'Ben", "''", "Cl\x01" "ara\x7F", "O'Brien", cutAtApostrophe}),
              (std::vector<std::string>{"Anna", "Ben", "Kind", "Cl ara", "O'Brien", std::string(30, 'y')}));
    EXPECT_EQ(SheetNames({"History", "history"}), (std::vector<std::string>{"History (2)", "history (3)"}))
        << "a name that Excel keeps for itself";
}

TEST_F(KlassenuebersichtTest, ThePdfReportHasAClassPageAndOnePagePerChild)
{
    auto w = Open();
    ASSERT_TRUE(WaitRead(*w));
    QTemporaryDir out;
    answer = out.filePath("bericht");   // ".pdf" is added
    ASSERT_TRUE(w->SavePdf());
    EXPECT_EQ(asked.back().caption, "Als PDF speichern");
    QFile f(out.filePath("bericht.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(PdfPages(pdf), 6) << "the class page, the matrix and the four children with series (not Clara, nor Frieda)";

    // A file that cannot be replaced stays as it was.
    const QString locked = out.filePath("gesperrt.pdf");
    {
        QFile l(locked);
        ASSERT_TRUE(l.open(QIODevice::WriteOnly));
        l.write("alt");
    }
    QFile::setPermissions(locked, QFile::ReadOwner);
    answer = locked;
    EXPECT_FALSE(w->SavePdf());
    QFile l(locked);
    ASSERT_TRUE(l.open(QIODevice::ReadOnly));
    EXPECT_EQ(l.readAll(), "alt");

    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed: the report is not rendered";
    QProcess render;
    render.start(pdftoppm, {"-r", "90", "-png", out.filePath("bericht.pdf"), out.filePath("seite")});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    QStringList pages = QDir(out.path()).entryList({"seite*.png"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pages.size(), 6);
    const QImage classPage(out.filePath(pages[0]));
    const QImage matrixPage(out.filePath(pages[1]));
    const QImage annaPage(out.filePath(pages[2]));
    ASSERT_TRUE(matrixPage.save(ShotPath("klassenuebersicht_bericht_matrix")));
    // A4 at 90 dpi.
    EXPECT_NEAR(classPage.width(), 744, 2);
    EXPECT_NEAR(classPage.height(), 1053, 2);
    ASSERT_TRUE(classPage.save(ShotPath("klassenuebersicht_bericht_seite1")));
    ASSERT_TRUE(annaPage.save(ShotPath("klassenuebersicht_bericht_seite2")));
    auto count = [](const QImage& img, auto pred) {
        int n = 0;
        const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x)
                n += pred(QColor(rgb.pixel(x, y)));
        return n;
    };
    EXPECT_GT(count(classPage, [](QColor c) { return c.lightness() < 80; }), 2000) << "the table's text";
    EXPECT_GT(count(classPage, [](QColor c) { return c.red() > 120 && c.green() < 80 && c.blue() < 80; }), 50)
        << "hints in red";
    // Anna's chart: her two modes' lines in their colours, blue for "Griechische Buchstaben", brown
    // for "Winkel schätzen".
    EXPECT_GT(count(annaPage, [](QColor c) { return c.blue() > 150 && c.red() < 80 && c.green() < 140; }), 50);
    EXPECT_GT(count(annaPage, [](QColor c) {
                  return std::abs(c.red() - 120) < 25 && std::abs(c.green() - 80) < 25 && std::abs(c.blue() - 40) < 25;
              }),
              50);
}

TEST_F(KlassenuebersichtTest, ShotAt1024x768)
{
    SetScreenSize({1024, 768});
    auto w = Open();
    w->show();
    ASSERT_TRUE(WaitRead(*w));
    w->Table->setCurrentIndex(w->Table->model()->index(1, 0));
    EXPECT_LE(w->width(), 1024);
    EXPECT_LE(w->height(), 768);
    const QImage shot = w->grab().toImage();
    ASSERT_TRUE(shot.save(ShotPath("klassenuebersicht_1024x768")));
    // Every column can be read at this size.
    const QHeaderView* header = w->Table->horizontalHeader();
    EXPECT_LE(header->sectionViewportPosition(int(Column::Hint)) + 100, w->Table->viewport()->width());
}

TEST(KlassenuebersichtMenu, OfferedOnlyWithAClassFolder)
{
    for (bool classFolder : {false, true}) {
        TTitelBild w(false, classFolder);
        int shown = 0;
        w.ShowClassOverview = [&] { ++shown; };
        EXPECT_EQ(w.Klassenuebersicht->isVisible(), classFolder);
        EXPECT_EQ(w.Klassenuebersicht->text(), FromAnsi("&Klassen\xFC" "bersicht"));
        const QList<QAction*> actions = w.Verschiedenes1->actions();
        EXPECT_EQ(actions.indexOf(w.Klassenuebersicht), actions.indexOf(w.Verlauf) + 1);
        w.Klassenuebersicht->trigger();
        EXPECT_EQ(shown, 1);
    }
}

// --- what a teacher found trying the overview -----------------------------------------------------------

namespace {

// A class of 24 as the teacher had it: level, falling and weak children, long hints.
ClassReport ClassOf24()
{
    ClassReport report;
    report.className = "Klasse 5a";
    report.period = Period::Last30Days;
    report.now = kClassNow;
    for (int i = 0; i < 24; ++i) {
        ClassRow row;
        row.name = i == 3 ? "Anna-Lena M\xFCller-L\xFC" "denscheid" : "Kind " + std::to_string(i + 1);
        row.folder = "/k/" + row.name + "/";
        row.series = 12;
        row.lastDate = QDate(2026, 12, 6);
        row.latestPercent = 45;
        row.trend = i % 3 == 0 ? Trend::Level : i % 3 == 1 ? Trend::Down : Trend::None;
        row.meanCentiSeconds = 612;
        row.recentPercent = 45;
        row.grade = "5+";
        row.hints = HintLow | (row.trend == Trend::Down ? HintFalling : 0u) | (i % 4 == 0 ? HintDamaged : 0u);
        row.damaged = 3;
        report.rows.push_back(row);
        report.logs.push_back(nullptr);
    }
    return report;
}

} // namespace

TEST(ClassReportPage, WordsAreNeverBrokenAndTheLegendStaysWithTheTable)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const ClassReport report = ClassOf24();
    const QByteArray pdf = ClassReportPdf(report);
    int legendPage = 0;
    for (int page = 1; page <= PdfPages(pdf) && !legendPage; ++page)
        if (ClassPageText(pdf, page).find("Zu den Spalten und Hinweisen") != std::string::npos)
            legendPage = page;
    ASSERT_GT(legendPage, 0);
    const std::string withLegend = ClassPageText(pdf, legendPage);
    EXPECT_NE(withLegend.find("Kind 24"), std::string::npos) << "the legend alone on its page:\n" << withLegend;
    for (int page = 1; page <= legendPage; ++page) {
        const std::string text = ClassPageText(pdf, page);
        SCOPED_TRACE(text);
        // A broken word leaves its end on a line of its own; a number keeps its unit, a mark its word.
        for (const QString& line : QString::fromStdString(text).split('\n')) {
            const QString part = line.trimmed();
            EXPECT_FALSE(part == "%" || part == "s" || part == "d" || part == "eibend" || part == "gleichbleibend"
                         || part.endsWith("gleichbleiben") || part.endsWith(QChar(0x2192)))
                << line.toStdString();
        }
    }
    const std::string first = ClassPageText(pdf, 1);
    EXPECT_NE(first.find("gleichbleibend"), std::string::npos);
    EXPECT_NE(first.find("kein Trend"), std::string::npos);
    EXPECT_NE(first.find("Anna-Lena"), std::string::npos);

    // The class page as a picture, to look at.
    QTemporaryDir dir;
    QFile f(dir.filePath("bericht.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    QProcess render;
    render.start("pdftoppm", {"-r", "90", "-png", "-f", "1", "-l", QString::number(legendPage), f.fileName(), dir.filePath("seite")});
    ASSERT_TRUE(render.waitForFinished(60000));
    const QStringList pages = QDir(dir.path()).entryList({"seite*.png"}, QDir::Files, QDir::Name);
    for (int i = 0; i < pages.size(); ++i)
        ASSERT_TRUE(QImage(dir.filePath(pages[i])).save(ShotPath(QString("klassenbericht_24_kinder_seite%1").arg(i + 1))));
    EXPECT_NE(first.find("L\xC3\xBC" "denscheid"), std::string::npos);
}

TEST_F(KlassenuebersichtTest, ChildrenWithoutSeriesGetOneLineInsteadOfAPage)
{
    auto w = Open();
    ASSERT_TRUE(WaitRead(*w));
    w->ModeChoice->setCurrentIndex(2);     // Winkel schätzen
    w->PeriodChoice->setCurrentIndex(2);   // the last 7 days: Anna, Ben and David practised it
    QTemporaryDir out;
    answer = out.filePath("bericht.pdf");
    ASSERT_TRUE(w->SavePdf());
    QFile f(answer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_EQ(PdfPages(pdf), 5) << "the class page, the matrix and three children";
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    std::string text = ClassPageText(pdf, 1);
    // The line may wrap; what it says is read as one.
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    const std::string simple = QString::fromStdString(text).simplified().toStdString();
    EXPECT_NE(simple.find("Ohne eigene Seite, da ohne \xC3\x9C" "bungsreihen in dieser Auswahl: Clara (noch nicht ge\xC3\xBC" "bt), "
                          "Emil (noch nicht ge\xC3\xBC" "bt), Frieda (nicht lesbar)."),
              std::string::npos)
        << simple;
}

TEST_F(KlassenuebersichtTest, TheSelectionFollowsTheChildWhenSorted)
{
    auto w = Open();
    w->show();
    ASSERT_TRUE(WaitRead(*w));
    w->Table->setCurrentIndex(w->Table->model()->index(RowOf(*w, "Ben"), 0));
    for (int column : {int(Column::Grade), int(Column::Seconds), int(Column::Hint), int(Column::Name)})
        for (bool descending : {false, true}) {
            w->SortChoice->setCurrentIndex(column);
            w->Descending->setChecked(descending);
            ASSERT_TRUE(w->CurrentRow());
            EXPECT_EQ(w->CurrentRow()->name, "Ben") << ColumnTitle(qd::Column(column)) << (descending ? " absteigend" : "");
            const QModelIndexList selected = w->Table->selectionModel()->selectedRows();
            ASSERT_EQ(selected.size(), 1);
            EXPECT_EQ(selected[0].row(), RowOf(*w, "Ben"));
        }
    w->SortChoice->setCurrentIndex(int(Column::Grade));
    w->Descending->setChecked(true);
    QTest::keyClick(w->Table, Qt::Key_Return);
    EXPECT_EQ(opened, (Names{"Ben"}));
    // Shot of the window after a re-sort, the focus on Ben.
    ASSERT_TRUE(w->grab().save(ShotPath("klassenuebersicht_nach_sortieren")));
}

TEST_F(KlassenuebersichtTest, EveryHeaderIsReadableBesideItsSortArrow)
{
    auto w = Open();
    w->show();
    ASSERT_TRUE(WaitRead(*w));
    const QHeaderView* header = w->Table->horizontalHeader();
    for (int c = 0; c < int(Column::Count); ++c) {
        SCOPED_TRACE(ColumnTitle(qd::Column(c)));
        w->SortChoice->setCurrentIndex(c);   // the arrow stands in this column now
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c));
    }
}

TEST_F(KlassenuebersichtTest, AChildWithoutALogYetHasARow)
{
    QDir().mkpath(QString::fromStdString(fixture.folder + "Greta"));
    auto w = Open();
    ASSERT_TRUE(WaitRead(*w));
    EXPECT_EQ(Column(*w, 0), (Names{"Anna", "Ben", "Clara", "David", "Emil", "Frieda", "Greta"}));
    EXPECT_EQ(Column(*w, 7)[6], "noch nicht ge\xFC" "bt");
    EXPECT_EQ(ToAnsi(w->Status->text()), "7 Kinder");
    EXPECT_TRUE(w->Rows()[6].readable);
}

TEST_F(KlassenuebersichtTest, RefreshReadsAgainAndKeepsChoicesOrderAndChild)
{
    auto w = Open();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ASSERT_TRUE(WaitRead(*w));
    w->ModeChoice->setCurrentIndex(2);   // Winkel schätzen
    w->PeriodChoice->setCurrentIndex(1);
    w->SortChoice->setCurrentIndex(int(Column::Series));
    w->Descending->setChecked(true);
    w->Table->setCurrentIndex(w->Table->model()->index(RowOf(*w, "David"), 0));
    const int davidSeries = w->CurrentRow()->series;

    // Ben (10 series, Anna has 12) practises three times while the window is open.
    const std::string log = fixture.Child("Ben") + "qd.log";
    ::chmod(log.c_str(), 0644);
    QFile f(QString::fromStdString(log));
    ASSERT_TRUE(f.open(QIODevice::Append));
    for (int hour : {9, 10, 11})
        f.write(QByteArray::fromStdString(ScrambleLogText(ClassRecord(QDate(2026, 12, 7), hour, 90, 3, kEstimate)) + "\r\n"));
    f.close();
    QTest::keyClick(w->Table, Qt::Key_F5);
    EXPECT_TRUE(w->Reading()) << "F5 reads again";
    ASSERT_TRUE(WaitRead(*w));
    ASSERT_TRUE(w->CurrentRow());
    EXPECT_EQ(w->CurrentRow()->name, "David");
    EXPECT_EQ(w->CurrentRow()->series, davidSeries);
    EXPECT_EQ(w->Rows()[0].name, "Ben");
    EXPECT_EQ(w->Rows()[0].series, 13);
    EXPECT_EQ(w->ModeChoice->currentText(), FromAnsi(kEstimate));
    EXPECT_EQ(w->PeriodChoice->currentIndex(), 1);
    EXPECT_EQ(w->SortChoice->currentIndex(), int(Column::Series));
    EXPECT_TRUE(w->Descending->isChecked());

    // The next showing has the same choices and size.
    w->resize(700, 450);
    const QSize size = w->size();
    w->reject();
    w.reset();
    auto again = Open();
    ASSERT_TRUE(WaitRead(*again));
    EXPECT_EQ(again->ModeChoice->currentText(), FromAnsi(kEstimate));
    EXPECT_EQ(again->PeriodChoice->currentIndex(), 1);
    EXPECT_EQ(again->SortChoice->currentIndex(), int(Column::Series));
    EXPECT_TRUE(again->Descending->isChecked());
    EXPECT_EQ(again->size(), size);
    EXPECT_EQ(Column(*again, 0).front(), "Ben");
    // Back to the first choices for the other tests.
    again->ModeChoice->setCurrentIndex(0);
    again->PeriodChoice->setCurrentIndex(0);
    again->SortChoice->setCurrentIndex(0);
    again->Descending->setChecked(false);
    again->resize(920, 600);
    again->reject();
}

TEST_F(KlassenuebersichtTest, AModeHasOneColourInTheWindowThePdfAndTheWorkbook)
{
    // The progress window of a child who practised only "Winkel schätzen" ...
    TVerlauf verlauf;
    verlauf.ShowLogFile(fixture.Child("Ben"), "qd.log");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !verlauf.Reading(); }, 10000));
    verlauf.PeriodChoice->setCurrentIndex(0);
    const auto lines = verlauf.PercentView->chart()->series();
    ASSERT_EQ(lines.size(), 1);
    const QColor onScreen = static_cast<QLineSeries*>(lines[0])->pen().color();

    // ... and the class's workbook, where Anna also practised "Griechische Buchstaben".
    auto w = Open();
    ASSERT_TRUE(WaitRead(*w));
    QTemporaryDir out;
    answer = out.filePath("klasse.xlsx");
    ASSERT_TRUE(w->SaveTable());
    const QJsonArray sheets = ReadBack(answer)["sheets"].toArray();
    ASSERT_GE(sheets.size(), 3);
    const QJsonArray annaLines = sheets[2].toObject()["charts"].toArray()[0].toObject()["series"].toArray();
    ASSERT_EQ(annaLines.size(), 2);
    EXPECT_EQ(annaLines[1].toObject()["colour"].toString().toUpper(), onScreen.name().mid(1).toUpper())
        << "Winkel schätzen";
    EXPECT_NE(annaLines[0].toObject()["colour"].toString(), annaLines[1].toObject()["colour"].toString());

    // The PDF's chart draws the same colour.
    QImage picture(600, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        const auto ben = ReadChild(fixture.folder, "Ben");
        PaintProgressChart(p, QRectF(0, 0, 600, 300), ben.entries, {kGreek, kEstimate}, kClassNow);
    }
    int same = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            same += QColor(picture.pixel(x, y)) == onScreen;
    EXPECT_GT(same, 30);
}

TEST_F(KlassenuebersichtTest, EveryExportNamesModePeriodAndDayAndTheDialogStartsWhereTheLastSaveWent)
{
    auto w = Open();
    ASSERT_TRUE(WaitRead(*w));
    w->ModeChoice->setCurrentIndex(2);
    w->PeriodChoice->setCurrentIndex(1);
    QTemporaryDir out;
    QDir().mkpath(out.filePath("Berichte"));
    answer = out.filePath("Berichte/klasse.xlsx");
    ASSERT_TRUE(w->SaveTable());
    const QString expected = FromAnsi("Klassen\xFC" "bersicht Klasse 5a \x96 Winkel sch\xE4tzen \x96 Letzte 30 Tage \x96 2026-12-07");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(QFileInfo(asked[0].suggestedPath).fileName(), expected + ".xlsx");
    const QJsonObject book = ReadBack(answer);
    EXPECT_EQ(book["properties"].toObject()["title"].toString(), expected);
    EXPECT_EQ(book["properties"].toObject()["subject"].toString(),
              FromAnsi("\xDC" "bung: Winkel sch\xE4tzen \xB7 Zeitraum: Letzte 30 Tage \xB7 Stand: 07.12.2026"));
    EXPECT_TRUE(book["sheets"].toArray()[0].toObject()["print"].toObject()["header"].toString().contains(expected));

    answer = "";
    EXPECT_FALSE(w->SavePdf());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].suggestedPath, QDir(out.filePath("Berichte")).filePath(expected + ".pdf"))
        << "the dialog starts in the folder last used";
}

TEST_F(KlassenuebersichtTest, TheWorkbookPrintsLandscapeFittedToTheWidthWithItsHeaderRepeated)
{
    auto w = Open();
    ASSERT_TRUE(WaitRead(*w));
    QTemporaryDir out;
    answer = out.filePath("klasse.xlsx");
    ASSERT_TRUE(w->SaveTable());
    const QJsonArray sheets = ReadBack(answer)["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 7);
    for (const QJsonValue& s : sheets) {
        const QJsonObject sheet = s.toObject();
        SCOPED_TRACE(sheet["name"].toString().toStdString());
        const QJsonObject print = sheet["print"].toObject();
        EXPECT_EQ(print["orientation"].toString(), "landscape");
        EXPECT_EQ(print["paper"].toInt(), 9) << "A4";
        EXPECT_TRUE(print["fitToPage"].toBool());
        EXPECT_EQ(print["fitToWidth"].toInt(), 1);
        EXPECT_EQ(print["fitToHeight"].toInt(), 0) << "as many pages down as it takes";
        EXPECT_EQ(print["titleRows"].toString(), "$1:$1");
        // The print area takes in the chart, which stands right of the table.
        const QString area = print["area"].toString();
        for (const QJsonValue& chart : sheet["charts"].toArray()) {
            const QString lastColumn = area.section(':', 1).section('$', 1, 1);
            int column = 0;
            for (QChar c : lastColumn)
                column = column * 26 + (c.unicode() - 'A' + 1);
            EXPECT_GE(column - 1, chart.toObject()["column"].toInt() + 8) << area.toStdString();
        }
        EXPECT_GE(sheet["widths"].toObject()["A"].toDouble(), 10) << "the names";
    }
}

TEST_F(KlassenuebersichtTest, NoTrendAndLevelAreToldApartAndSaidAlikeEverywhere)
{
    auto w = Open();
    ASSERT_TRUE(WaitRead(*w));
    const QAbstractItemModel* m = w->Table->model();
    const auto trend = [&](const std::string& name) { return m->data(m->index(RowOf(*w, name), int(Column::Trend))).toString(); };
    EXPECT_EQ(trend("Anna"), QString(QChar(0x2191)) + QChar(0xA0) + "steigt");
    EXPECT_EQ(trend("Ben"), QString(QChar(0x2193)) + QChar(0xA0) + FromAnsi("f\xE4llt"));
    EXPECT_EQ(trend("David"), "kein Trend");
    EXPECT_EQ(trend("Frieda"), "") << "nothing read, nothing said";
    EXPECT_EQ(TrendShown(Trend::Level), QString(QChar(0x2192)) + QChar(0xA0) + "gleichbleibend");

    // The table for spreadsheets and the workbook say the same words.
    const std::string table = OverviewTable(w->Rows());
    EXPECT_NE(table.find("David;4;06.12.2026;80;kein Trend;"), std::string::npos) << table;
    QTemporaryDir out;
    answer = out.filePath("klasse.xlsx");
    ASSERT_TRUE(w->SaveTable());
    const QJsonArray rows = ReadBack(answer)["sheets"].toArray()[0].toObject()["rows"].toArray();
    EXPECT_EQ(rows[RowOf(*w, "David") + 1].toArray()[4].toObject()["value"].toString(), "kein Trend");
    EXPECT_TRUE(rows[RowOf(*w, "Frieda") + 1].toArray()[4].toObject()["value"].isNull());

    // Sorting by hint puts the children who need help first.
    w->SortChoice->setCurrentIndex(int(Column::Hint));
    EXPECT_EQ(Column(*w, 0), (Names{"Emil", "Ben", "Frieda", "Clara", "David", "Anna"}));
}

TEST_F(KlassenuebersichtTest, TheMatrixShowsEachChildsGradePerModeWhoNeedsHelpFirst)
{
    SetScreenSize({1024, 768});
    auto w = Open();
    w->show();
    ASSERT_TRUE(WaitRead(*w));
    w->Views->setCurrentIndex(1);
    const QAbstractItemModel* m = w->Matrix->model();
    const auto& titles = MatrixTitles();
    ASSERT_EQ(m->columnCount(), int(titles.size()) + 2);
    Names names;
    for (int r = 0; r < m->rowCount(); ++r)
        names.push_back(ToAnsi(m->data(m->index(r, 0)).toString()));
    EXPECT_EQ(names, (Names{"Emil", "Ben", "David", "Anna", "Clara", "Frieda"}));
    const int last = m->columnCount() - 1;
    EXPECT_EQ(m->data(m->index(0, last)).toString(),
              FromAnsi("im Mittel unter 50 %: Griechische Buchstaben; seit 36 Tagen nicht ge\xFC" "bt"));
    EXPECT_EQ(m->data(m->index(2, last)).toString(), "") << "David's damaged lines are no reason";

    // Each cell says what the list says for that mode alone.
    for (const std::string& title : {kGreek, kEstimate}) {
        SCOPED_TRACE(title);
        w->ModeChoice->setCurrentIndex(w->ModeChoice->findText(FromAnsi(title)));
        const int c = 1 + int(std::find(titles.begin(), titles.end(), title) - titles.begin());
        for (int r = 0; r < m->rowCount(); ++r) {
            const int listRow = RowOf(*w, names[size_t(r)]);
            EXPECT_EQ(m->data(m->index(r, c)).toString(),
                      w->Table->model()->data(w->Table->model()->index(listRow, int(Column::Grade))).toString())
                << names[size_t(r)];
        }
    }
    const int estimate = 1 + int(std::find(titles.begin(), titles.end(), kEstimate) - titles.begin());
    const QModelIndex annaEstimate = m->index(3, estimate);
    EXPECT_EQ(m->data(annaEstimate).toString(), "2+");
    EXPECT_EQ(m->data(annaEstimate, Qt::BackgroundRole).value<QColor>(), GradeColour("2+"));
    EXPECT_EQ(m->data(m->index(4, estimate)).toString(), "") << "Clara never practised";
    EXPECT_FALSE(m->data(m->index(4, estimate), Qt::BackgroundRole).isValid());

    // Reached cell by cell by keyboard, each cell named for screen readers.
    w->Matrix->setFocus();
    w->Matrix->setCurrentIndex(m->index(0, 0));
    for (int i = 0; i < estimate; ++i)
        QTest::keyClick(w->Matrix, Qt::Key_Right);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(w->Matrix, Qt::Key_Down);
    EXPECT_EQ(w->Matrix->currentIndex(), annaEstimate);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(w->Matrix);
    ASSERT_TRUE(table && table->tableInterface());
    EXPECT_EQ(table->tableInterface()->cellAt(3, estimate)->text(QAccessible::Name),
              FromAnsi("Anna, Winkel sch\xE4tzen, Note 2+, 12 Reihen"));
    EXPECT_EQ(table->tableInterface()->cellAt(4, estimate)->text(QAccessible::Name),
              FromAnsi("Clara, Winkel sch\xE4tzen, nicht ge\xFC" "bt"));
    EXPECT_EQ(table->tableInterface()->columnDescription(estimate), FromAnsi(kEstimate));
    QTest::keyClick(w->Matrix, Qt::Key_Return);
    EXPECT_EQ(opened, (std::vector<std::string>{"Anna"}));

    w->ModeChoice->setCurrentIndex(0);
    ASSERT_TRUE(w->grab().save(ShotPath("klassenuebersicht_matrix")));
    // By name, the focus stays on Anna's cell.
    w->MatrixOrderChoice->setCurrentIndex(1);
    EXPECT_EQ(ToAnsi(m->data(m->index(0, 0)).toString()), "Anna");
    EXPECT_EQ(w->Matrix->currentIndex(), m->index(0, estimate));
}

TEST_F(KlassenuebersichtTest, TheClassAsAWholeFollowsModeAndPeriod)
{
    SetScreenSize({1024, 768});
    auto w = Open();
    w->show();
    ASSERT_TRUE(WaitRead(*w));
    w->Views->setCurrentIndex(2);
    ASSERT_EQ(w->ClassChart->Means().size(), 2u);
    EXPECT_EQ(w->ClassChart->Means()[0].title, kGreek);
    EXPECT_EQ(w->ClassChart->Grades(), (std::array<int, 6>{0, 1, 1, 1, 1, 0}));
    EXPECT_EQ(w->ClassChart->accessibleDescription(),
              FromAnsi(DescribeClassMeans(w->ClassChart->Means()) + " " + DescribeGrades(w->ClassChart->Grades())));
    const QImage all = w->grab().toImage();
    ASSERT_TRUE(all.save(ShotPath("klassenuebersicht_klasse_als_ganzes")));
    // Each grade's bar in its colour.
    for (const char* grade : {"2", "3", "4", "5"})
        EXPECT_GT(CountColour(all, GradeColour(grade).rgb()), 200) << grade;

    w->ModeChoice->setCurrentIndex(w->ModeChoice->findText(FromAnsi(kEstimate)));
    w->PeriodChoice->setCurrentIndex(2);   // the last 7 days: Anna 2+, Ben 4, David 3+
    ASSERT_EQ(w->ClassChart->Means().size(), 1u);
    EXPECT_EQ(w->ClassChart->Means()[0].weeks.size(), 1u);
    EXPECT_EQ(w->ClassChart->Grades(), (std::array<int, 6>{0, 1, 1, 1, 0, 0}));
}

TEST_F(KlassenuebersichtTest, TheWorkbooksMatrixHasTheModesTitlesAndColouredGradesAsText)
{
    auto w = Open();
    ASSERT_TRUE(WaitRead(*w));
    QTemporaryDir out;
    answer = out.filePath("klasse.xlsx");
    ASSERT_TRUE(w->SaveTable());
    const QJsonArray sheets = ReadBack(answer)["sheets"].toArray();
    ASSERT_GE(sheets.size(), 2);
    const QJsonObject matrix = sheets[1].toObject();
    EXPECT_EQ(matrix["name"].toString(), QString::fromUtf8("Noten je Übung"));
    const QJsonArray rows = matrix["rows"].toArray();
    ASSERT_EQ(rows.size(), 7);
    auto cell = [&](int r, int c) { return rows[r].toArray()[c].toObject(); };
    const auto& titles = MatrixTitles();
    EXPECT_EQ(cell(0, 0)["value"].toString(), "Name");
    for (size_t c = 0; c < titles.size(); ++c)
        EXPECT_EQ(cell(0, int(c) + 1)["value"].toString(), FromAnsi(titles[c]));
    EXPECT_EQ(cell(0, int(titles.size()) + 1)["value"].toString(), "Warum?");
    // In the order of the window: who needs help first.
    EXPECT_EQ(cell(1, 0)["value"].toString(), "Emil");
    const int greek = 1 + int(std::find(titles.begin(), titles.end(), kGreek) - titles.begin());
    const int estimate = 1 + int(std::find(titles.begin(), titles.end(), kEstimate) - titles.begin());
    EXPECT_EQ(cell(1, greek)["value"].toString(), "5+");
    EXPECT_EQ(cell(1, greek)["type"].toString(), "s") << "a grade is text, not the number 5";
    EXPECT_TRUE(cell(1, estimate)["value"].isNull()) << "Emil never practised it";
    EXPECT_EQ(cell(4, estimate)["value"].toString(), "2+");   // Anna
    EXPECT_EQ(cell(6, int(titles.size()) + 1)["value"].toString(), "nicht lesbar");   // Frieda

    // One colour per grade's digit over the grade cells.
    const QJsonArray rules = matrix["conditional"].toArray();
    ASSERT_EQ(rules.size(), 6);
    for (int g = 1; g <= 6; ++g) {
        const QJsonObject rule = rules[g - 1].toObject();
        SCOPED_TRACE(g);
        EXPECT_EQ(rule["range"].toString(), "B2:H7");
        EXPECT_EQ(rule["type"].toString(), "beginsWith");
        EXPECT_EQ(rule["text"].toString(), QString::number(g));
        EXPECT_EQ(rule["fill"].toString().right(6).toUpper(), GradeColour(std::to_string(g)).name().mid(1).toUpper());
    }
}

TEST_F(KlassenuebersichtTest, ThePdfHasTheClassAsAWholeAndTheMatrixAfterTheClassPage)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    auto w = Open();
    ASSERT_TRUE(WaitRead(*w));
    QTemporaryDir out;
    answer = out.filePath("bericht.pdf");
    ASSERT_TRUE(w->SavePdf());
    QFile f(answer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    const QString first = QString::fromStdString(ClassPageText(pdf, 1)).simplified();
    EXPECT_TRUE(first.contains("Die Klasse als Ganzes")) << first.toStdString();
    EXPECT_TRUE(first.contains("Klassenmittel je Woche")) << first.toStdString();
    EXPECT_TRUE(first.contains("Notenverteilung")) << first.toStdString();
    const QString second = QString::fromStdString(ClassPageText(pdf, 2)).simplified();
    EXPECT_TRUE(second.contains(QString::fromUtf8("Noten je Kind und Übung"))) << second.toStdString();
    EXPECT_TRUE(second.contains("Warum?"));
    EXPECT_LT(second.indexOf("Emil"), second.indexOf("Ben")) << "who needs help first";
    EXPECT_LT(second.indexOf("Ben"), second.indexOf("Anna"));
    // The reason (its cell may wrap, and the text of wrapped cells comes out interleaved).
    EXPECT_TRUE(second.contains(QString::fromUtf8("Trend fällt:"))) << second.toStdString();
    EXPECT_TRUE(second.contains("Reihenfolge: Wer braucht Hilfe?"));
}

TEST_F(KlassenuebersichtTest, AFreePeriodAppliesToEveryViewAndIsNamedInTheExports)
{
    SetScreenSize({1024, 768});
    auto w = Open();
    w->show();
    ASSERT_TRUE(WaitRead(*w));
    EXPECT_FALSE(w->FromDate->isVisible());
    w->ModeChoice->setCurrentIndex(w->ModeChoice->findText(FromAnsi(kEstimate)));
    w->PeriodChoice->setCurrentIndex(3);
    EXPECT_EQ(w->PeriodChoice->currentText(), FromAnsi("von \x85 bis \x85"));
    ASSERT_TRUE(w->FromDate->isVisible() && w->ToDate->isVisible());
    EXPECT_TRUE(w->FromDate->calendarPopup());
    w->FromDate->setDate(QDate(2026, 11, 25));
    w->ToDate->setDate(QDate(2026, 11, 29));
    // The list: Anna 5 series (grade 4), Ben 3 (grade 2), David none in those days.
    EXPECT_EQ(Column(*w, int(Column::Series)), (Names{"5", "3", "0", "0", "0", ""}));
    EXPECT_EQ(Column(*w, int(Column::Grade)), (Names{"4", "2", "", "", "", ""}));
    // The matrix and the class as a whole too.
    const auto& matrix = w->MatrixRows();
    const auto ben = std::find_if(matrix.begin(), matrix.end(), [](const MatrixRow& r) { return r.name == "Ben"; });
    ASSERT_NE(ben, matrix.end());
    const auto& titles = MatrixTitles();
    EXPECT_EQ(ben->cells[size_t(std::find(titles.begin(), titles.end(), kEstimate) - titles.begin())].grade, "2");
    w->Views->setCurrentIndex(2);
    ASSERT_EQ(w->ClassChart->Means().size(), 1u);
    EXPECT_EQ(w->ClassChart->Means()[0].weeks.size(), 1u);
    ASSERT_TRUE(w->grab().save(ShotPath("klassenuebersicht_freier_zeitraum")));

    // Named in the exports.
    QTemporaryDir out;
    answer = out.filePath("bericht.pdf");
    ASSERT_TRUE(w->SavePdf());
    EXPECT_TRUE(asked.back().suggestedPath.contains("25.11.2026 bis 29.11.2026")) << asked.back().suggestedPath.toStdString();
    QFile f(answer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    if (!QStandardPaths::findExecutable("pdftotext").isEmpty())
        EXPECT_NE(ClassPageText(pdf, 1).find("Zeitraum: 25.11.2026 bis 29.11.2026"), std::string::npos);
}

TEST_F(KlassenuebersichtTest, PrintingGivesThePdfsPagesAndAChildHasAPdfOfItsOwn)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    auto w = Open();
    ASSERT_TRUE(WaitRead(*w));
    QTemporaryDir out;
    auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The print dialog's choice: a printer that writes a file.
    const QString printed = out.filePath("gedruckt.pdf");
    w->AskPrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    };
    ASSERT_TRUE(w->Print());
    answer = out.filePath("bericht.pdf");
    ASSERT_TRUE(w->SavePdf());
    const QByteArray print = bytesOf(printed), pdf = bytesOf(answer);
    ASSERT_EQ(PdfPages(print), PdfPages(pdf));
    for (int page = 1; page <= PdfPages(pdf); ++page)
        EXPECT_EQ(ClassPageText(print, page), ClassPageText(pdf, page)) << "page " << page;
    // Cancelled: nothing printed, no box.
    w->AskPrinter = [](QPrinter&) { return false; };
    EXPECT_FALSE(w->Print());
    EXPECT_TRUE(boxes.empty());

    // Ben's page alone, from his row.
    w->Table->setCurrentIndex(w->Table->model()->index(RowOf(*w, "Ben"), 0));
    answer = out.filePath("ben");
    ASSERT_TRUE(w->SaveChildPdf());
    EXPECT_TRUE(asked.back().suggestedPath.endsWith(FromAnsi("Ben \x96 Alle \xDC" "bungen \x96 Alle Tage \x96 2026-12-07.pdf")))
        << asked.back().suggestedPath.toStdString();
    const QByteArray ben = bytesOf(out.filePath("ben.pdf"));
    EXPECT_EQ(PdfPages(ben), 1);
    const QString text = QString::fromStdString(ClassPageText(ben, 1));
    EXPECT_TRUE(text.startsWith("Ben")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Trend ↓ fällt"))) << text.toStdString();
    EXPECT_FALSE(text.contains("Anna"));
    QProcess render;
    render.start("pdftoppm", {"-r", "90", "-png", "-singlefile", out.filePath("ben.pdf"), out.filePath("ben")});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_TRUE(QImage(out.filePath("ben.png")).save(ShotPath("klassenuebersicht_pdf_ein_kind")));
}
