// The teacher's chart windows as a plugin: found beside the program file in the build folder and in
// the library folder of an installation (desktop/check-install.sh points this test at an installed
// tree through QD_CHARTS_PROGRAM_FOLDER), and a missing or damaged plugin gives a message box, not a
// crash. The windows themselves are tested through ChartWindows and TVerlauf, linked directly.
#include "base/Platform.h"
#include "base/WindowFrame.h"
#include "teacher/ChartWindows.h"
#include "teacher/TeacherCharts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <optional>

using namespace qd;

TEST(TeacherCharts, ThePluginIsFoundFromTheProgramsFolder)
{
    std::vector<MessageBoxRequest> boxes;
    SetMessageHandler([&](const MessageBoxRequest& r) { boxes.push_back(r); });
    const QByteArray installed = qgetenv("QD_CHARTS_PROGRAM_FOLDER");
    const QString programFolder = installed.isEmpty() ? QFileInfo(QD_PROGRAM).absolutePath()
                                                      : QString::fromLocal8Bit(installed);
    TeacherCharts* charts = LoadTeacherCharts(TeacherChartsFolders(programFolder), "Der Verlauf");
    SetMessageHandler({});
    EXPECT_NE(charts, nullptr) << programFolder.toStdString();
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text.toStdString());
}

TEST(TeacherCharts, TheInstalledFolderIsFoundFromTheInstalledProgramsFolder)
{
    const QStringList folders = TeacherChartsFolders("/usr/bin");
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0], "/usr/bin") << "a build folder: beside the program file";
    EXPECT_TRUE(folders[1].startsWith("/usr/lib")) << folders[1].toStdString();
    EXPECT_TRUE(folders[1].endsWith("/quindaro")) << folders[1].toStdString();
}

TEST(TeacherCharts, AMissingOrDamagedPluginGivesAGermanBoxAndNoWindow)
{
    QTemporaryDir empty, damaged;
    ASSERT_TRUE(empty.isValid() && damaged.isValid());
    QFile junk(QDir(damaged.path()).filePath(TeacherChartsFile));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("\x7f" "ELF but nothing after it");
    junk.close();
    const QString overview = QString::fromUtf8("Die Klassenübersicht");
    const struct { const char* what; QStringList folders; const char* reason; QString window; } cases[] = {
        {"missing", {empty.path()}, "(fehlt)", "Der Verlauf"},
        {"damaged", {damaged.path()}, "", "Der Verlauf"},
        {"neither", {empty.path(), damaged.path()}, "(fehlt)", overview},
    };
    for (const auto& c : cases) {
        std::vector<MessageBoxRequest> boxes;
        SetMessageHandler([&](const MessageBoxRequest& r) { boxes.push_back(r); });
        EXPECT_EQ(LoadTeacherCharts(c.folders, c.window), nullptr) << c.what;
        SetMessageHandler({});
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].caption, "Quindaro");
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(boxes[0].text.startsWith(c.window + QString::fromUtf8(" kann nicht gezeigt werden: Das Zusatzmodul "
                                                                          "für die Diagramme fehlt")))
            << boxes[0].text.toStdString();
        for (const QString& folder : c.folders)
            EXPECT_TRUE(boxes[0].text.contains(QDir::toNativeSeparators(QDir(folder).filePath(TeacherChartsFile))))
                << c.what << ": names where it looked";
        EXPECT_TRUE(boxes[0].text.contains(c.reason)) << c.what;
    }
}

namespace {

// Notes the size a window of that name has when it is first shown, and closes it then.
class FirstShowing : public QObject {
public:
    explicit FirstShowing(const char* name) : name(name) { qApp->installEventFilter(this); }
    std::optional<QSize> size;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->isWindow() && event->type() == QEvent::Show && w->objectName() == name && !size) {
            size = w->size();
            QTimer::singleShot(0, w, &QWidget::close);
        }
        return false;
    }

private:
    QString name;
};

} // namespace

// The progress window the program opens through the plugin is sized from the first by the frame the
// program has seen on the window it is opened from, before the window manager has framed it: program
// and plugin share one frame tracker and its seam. (A plugin with its own copy of the tracker found
// no frame on the program's window, came up too tall and jumped once framed.)
TEST(TeacherCharts, TheProgressWindowFromThePluginTakesTheFrameTheProgramSaw)
{
    const QMargins frame(0, 24, 0, 3);   // a caption bar and a border: 27 px, as the layout was made for
    SetFrameSource([&](const QWindow&) { return frame; });
    QWidget title;
    title.resize(608, 420);
    TrackFrame(&title);
    title.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&title));
    ASSERT_EQ(SeenFrame(&title), frame);

    TeacherCharts* charts = LoadTeacherCharts(TeacherChartsFolders(QFileInfo(QD_PROGRAM).absolutePath()), "Der Verlauf");
    ASSERT_NE(charts, nullptr);
    QTemporaryDir folder;   // no log yet: the window shows an empty chart
    ASSERT_TRUE(folder.isValid());
    FirstShowing verlauf("Verlauf");
    charts->ShowProgress(&title, QFile::encodeName(folder.path()).toStdString() + "/", "qd.log");
    SetFrameSource({});
    ASSERT_TRUE(verlauf.size.has_value()) << "the progress window was not shown";
    EXPECT_EQ(*verlauf.size, QSize(740, 520 - 27)) << "the designed outer size 740 x 520 inside the frame";
}
