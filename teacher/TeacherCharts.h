#pragma once
// The teacher's chart windows (the progress window TVerlauf and the class overview TKlassenuebersicht) live in a plugin of their own,
// "quindaro-charts.so": they need Qt Charts and its OpenGL libraries, which a child's practice never
// uses, so the program loads them only when a teacher first opens such a window, not at every start.
// The program reaches them only through the interface below; the plugin holds the windows and the
// plain functions only they use, and takes the practice log and the rest from the library it shares
// with the program file (libquindaro.so).

#include <QString>
#include <QStringList>
#include <QtPlugin>
#include <string>

class QWidget;

namespace qd {

class TeacherCharts {
public:
    virtual ~TeacherCharts() = default;
    // Shows the progress window of the practice log `fileName` in `folder` (a path ending with "/"),
    // modal on parent; returns when it has been closed.
    virtual void ShowProgress(QWidget* parent, const std::string& folder, const std::string& fileName) = 0;
    // Shows the class overview of `classFolder` (a path ending with "/"), modal on parent; returns
    // when it has been closed.
    virtual void ShowClassOverview(QWidget* parent, const std::string& classFolder) = 0;
};

// The file name of the plugin.
inline constexpr const char* TeacherChartsFile = "quindaro-charts.so";

// Where the program looks for the plugin, in this order: beside the program file (a build folder)
// and in the program's library folder as installed, found from the program's own folder.
QStringList TeacherChartsFolders(const QString& programFolder);

// Loads the plugin from the first of the folders that holds it. On failure a message box says so
// (in German, naming the window asked for, e.g. "Der Verlauf", and the folders) and the result is
// null; nothing is kept, so a later call tries again. A loaded plugin stays loaded.
TeacherCharts* LoadTeacherCharts(const QStringList& folders, const QString& window);

// The chart windows of the running program: loaded from TeacherChartsFolders of the program's folder
// on first use, then kept. Null (after the message box) when the plugin cannot be loaded.
TeacherCharts* TeacherChartWindows(const QString& window);

} // namespace qd

#define QD_TEACHER_CHARTS_IID "org.example.Quindaro.TeacherCharts/2"
Q_DECLARE_INTERFACE(qd::TeacherCharts, QD_TEACHER_CHARTS_IID)
