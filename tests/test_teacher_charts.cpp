// The teacher's chart windows as a plugin: found beside the program file in the build folder and in
// the library folder of an installation (desktop/check-install.sh points this test at an installed
// tree through QD_CHARTS_PROGRAM_FOLDER), and a missing or damaged plugin gives a message box, not a
// crash. The windows themselves are tested through ChartWindows and TVerlauf, linked directly.
#include "base/Platform.h"
#include "charts/ChartWindows.h"
#include "charts/TeacherCharts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
