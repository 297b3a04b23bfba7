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
#include "teacher/ClassReport.h"
#include "teacher/ClassWorkbook.h"
#include "teacher/Klassenuebersicht.h"
#include "teacher/Progress.h"
#include "tools/SampleLog.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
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

} // namespace

TEST_F(KlassenuebersichtTest, OpensAtOnceAndFillsAsTheLogsArrive)
{
    auto w = Open(450);   // a slow file server
    // Every child has its row at once, before any log is read.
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
    EXPECT_EQ(m->data(m->index(0, int(Column::Trend))).toString(), QString(QChar(0x2191))) << "Anna rises";
    EXPECT_EQ(m->data(m->index(1, int(Column::Trend))).toString(), QString(QChar(0x2193))) << "Ben falls";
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
    EXPECT_EQ(w->PeriodChoice->count(), 3);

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
    EXPECT_EQ(names, QStringList({QString::fromUtf8("Klassenübersicht"), "Anna", "Ben", "Clara", "David", "Emil"}));
    ASSERT_EQ(sheets.size(), 6);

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
    const QJsonObject anna = sheets[1].toObject();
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
    EXPECT_TRUE(sheets[3].toObject()["charts"].toArray().isEmpty()) << "Clara has no series to draw";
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
    EXPECT_EQ(names, QStringList({"A1", "Anna", "Be n", "Emil", QString::fromUtf8("Klassenübersicht"), "R1C1"}));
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
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 7)
        << "the class page and six children";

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
    ASSERT_EQ(pages.size(), 7);
    const QImage classPage(out.filePath(pages[0]));
    const QImage annaPage(out.filePath(pages[1]));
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
    // Anna's chart: her two modes' lines in their colours.
    EXPECT_GT(count(annaPage, [](QColor c) { return c.blue() > 150 && c.red() < 80 && c.green() < 140; }), 50);
    EXPECT_GT(count(annaPage, [](QColor c) { return c.red() > 180 && c.green() < 100 && c.blue() < 80; }), 50);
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
